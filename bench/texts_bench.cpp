// What texts cost: 100,000 one-line texts opened from the drawing file and
// imported from DXF, each in the started program, with the resident memory
// they take above the empty program and the time they take; and a macro that
// makes one-character texts in an endless loop, with the memory the program
// holds after ten seconds and when the run's budget ends it; and one MTEXT
// of 10 MB imported, with the memory it takes.
//
// The benchmark writes the files once, then launches itself as the program
// (the same start-up the executable runs, offscreen) for each measurement.
// The launched copy reports its resident memory whenever its event loop is
// first about to wait with the work done and its surface painted.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <random>
#include <string>

#include <sys/wait.h>
#include <unistd.h>

#include <QAbstractEventDispatcher>
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>

#include "creator_attributes.h"
#include "empty_drawing.h"
#include "process_figures.h"
#include "started_program.h"
#include "exchange/import_scale_dialog.h"
#include "files/drawing_writer.h"
#include "macro/macro_editor.h"
#include "macro/macro_runner.h"
#include "mainwindow/fenster.h"
#include "mainwindow/guarded_application.h"
#include "mainwindow/startup.h"
#include "model/edits/creators.h"
#include "model/state/state.h"
#include "model/store/object_store.h"
#include "platform/codepage.h"
#include "platform/desktop.h"
#include "platform/message.h"

using namespace zk;

namespace {

constexpr int32_t text_count = 100'000;
constexpr int rounds = 3;
const char* const show_loop = "1000000 { 0 0 MOVETO (a) SHOW }";
constexpr double macro_watch_s = 10, macro_end_s = 120;

using bench::seconds_since;

// The resident memory of this process now, MB.
double resident_mb() { return bench::status_mb("VmRSS:"); }

// The text of the n-th point number.
std::string point_text(int32_t n) { return std::string(1, 'P').append(std::to_string(n)); }

// ---- the files

// 100,000 one-line flowing texts (point numbers), as an import of TEXT
// entities leaves them, scattered over an A3 sheet.
bool write_native(const std::string& path) {
    bench::start_empty_drawing();
    state.layers.layer_names[1] = "Ebene 1";
    bench::place_a3_sheet();
    std::mt19937 random(4711);
    auto uniform = [&](double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(random); };
    for (int32_t i = 0; i < text_count; ++i) {
        const std::string text = point_text(i + 1);
        state.text.text_lines[1] = text;
        state.text.text_line_styles[1] = std::string(text.size(), '0');
        const int32_t p = add_flowing_text_object(
            bench::current_in(rgb(0, 0, 0)), "Arial", 1, state.sheet.sheet_origin_x + uniform(0, 420),
            state.sheet.sheet_origin_y + uniform(0, 297), float(1.5 * text.size()), 2.5f, 0, 0, 0, 0, 0, 0, 100);
        stamp_new_object(p);
    }
    return write_drawing_file(path);
}

// The same point numbers as TEXT entities of a DXF file, on one layer.
void write_dxf(const std::string& path) {
    std::ofstream out(path);
    std::mt19937 random(4711);
    auto uniform = [&](double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(random); };
    out << "0\nSECTION\n2\nENTITIES\n";
    for (int32_t i = 0; i < text_count; ++i)
        out << "0\nTEXT\n8\nPunkte\n10\n" << uniform(0, 420) << "\n20\n" << uniform(0, 297) << "\n40\n2.5\n1\n"
            << point_text(i + 1) << "\n";
    out << "0\nENDSEC\n0\nEOF\n";
}

// One MTEXT of 10 MB in one paragraph (words of a few letters) with a
// reference width of 100: the import breaks it into lines at that width
// and carries them on in flowing texts of 255 lines each.
constexpr size_t mtext_bytes = 10'000'000;
void write_mtext_dxf(const std::string& path) {
    std::string content;
    content.reserve(mtext_bytes + 16);
    for (int i = 0; content.size() < mtext_bytes; ++i) content += "Wort" + std::to_string(i % 1000) + " ";
    std::ofstream out(path);
    out << "0\nSECTION\n2\nENTITIES\n0\nMTEXT\n8\n0\n10\n0\n20\n0\n30\n0\n40\n2.5\n41\n100\n71\n1\n";
    size_t at = 0;
    for (; content.size() - at > 250; at += 250) out << "3\n" << content.substr(at, 250) << "\n";
    out << "1\n" << content.substr(at) << "\n0\nENDSEC\n0\nEOF\n";
}

// ---- the launched program

enum class Work { none, open, import, macro };

// Reports (one line on standard output) when the event loop is first about
// to wait with the work done and the surface painted since.
class IdleWatch : public QObject {
public:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint && armed_) painted_ = true;
        return QObject::eventFilter(watched, event);
    }
    // The next report comes once the surface has been painted after this.
    void arm(std::function<void()> report) {
        armed_ = true;
        painted_ = false;
        report_ = std::move(report);
    }
    void about_to_block() {
        if (!armed_ || !painted_ || !report_ || (ready_ && !ready_())) return;
        armed_ = false;
        auto report = std::move(report_);
        report_ = nullptr;
        report();
    }

private:
    bool armed_ = false;
    bool painted_ = false;
    std::function<void()> report_;

public:
    std::function<bool()> ready_;  // besides the paint, what the report waits for
};

void say(const char* format, double a, double b = 0, double c = 0) {
    std::printf(format, a, b, c);
    std::printf("\n");
    std::fflush(stdout);
}

// Clicks "&OK" of the import-scale dialog once it shows.
void confirm_import_dialog() {
    auto* poll = new QTimer;
    poll->setInterval(5);
    QObject::connect(poll, &QTimer::timeout, [poll] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            auto* d = dynamic_cast<Timportformat*>(w);
            if (d && d->isVisible()) {
                poll->stop();
                poll->deleteLater();
                d->BitBtn1->click();
                return;
            }
        }
    });
    poll->start();
}

int run_program(char* program, Work work, const char* file) {
    int argc = 1;
    char* argv[] = {program, nullptr};
    GuardedApplication app(argc, argv);
    bench::set_up_application();
    const StartOptions options =
        work == Work::open ? bench::start_options(program, {file}) : bench::start_options(program);
    IdleWatch watch;
    QObject::connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock, &watch,
                     [&watch] { watch.about_to_block(); });
    const auto t0 = std::chrono::steady_clock::now();
    std::unique_ptr<TFenster> window(start_program(options));
    if (!window) return 1;
    if (QWidget* surface = window->findChild<QWidget*>("Zeichenflaeche")) surface->installEventFilter(&watch);
    TFenster* w = window.get();
    const std::string path = file;
    if (work == Work::open) watch.ready_ = [] { return store.object_count >= text_count; };
    watch.arm([&, w, t0] {
        const double empty_mb = resident_mb();
        say("idle %.1f %.3f %.0f", empty_mb, seconds_since(t0), double(store.object_count));
        if (work == Work::none || work == Work::open) {
            QCoreApplication::exit(0);
            return;
        }
        QTimer::singleShot(0, [&, w, empty_mb] {
            const auto t1 = std::chrono::steady_clock::now();
            if (work == Work::import) {
                watch.arm([t1] {
                    say("done %.1f %.3f %.0f", resident_mb(), seconds_since(t1), double(store.object_count));
                    QCoreApplication::exit(0);
                });
                script_file_dialog_answers({path});
                confirm_import_dialog();
                w->action("DXFDWG1")->trigger();
                return;
            }
            // The macro: typed into the editor and run from its button; its
            // memory watched every 50 ms, reported after ten seconds and
            // when it ends (or after two minutes).
            w->action("Editor1")->trigger();
            Makroeditor->Quelltext->setPlainText(QString::fromUtf8(show_loop));
            auto* poll = new QTimer;
            auto peak = std::make_shared<double>(empty_mb);
            auto reported = std::make_shared<bool>(false);
            poll->setInterval(50);
            QObject::connect(poll, &QTimer::timeout, [poll, peak, reported, t1] {
                *peak = std::max(*peak, resident_mb());
                const double s = seconds_since(t1);
                if (!*reported && (s >= macro_watch_s || !macro_runner().active())) {
                    *reported = true;
                    say("watched %.1f %.3f %.0f", *peak, s, double(store.object_count));
                }
                if (macro_runner().active() && s < macro_end_s) return;
                poll->stop();
                const int code = macro_runner().interpreter.last_error().code;
                say("done %.1f %.3f %.0f", *peak, s, double(store.object_count));
                say("error %.0f", double(code));
                macro_runner().end_now();
                QCoreApplication::exit(0);
            });
            poll->start();
            Makroeditor->Button1->click();
        });
    });
    const int rc = QApplication::exec();
    window.reset();
    return rc;
}

// ---- the benchmark

struct Report {
    bool ok = false;
    double idle_mb = 0, idle_s = 0;
    double watched_mb = 0, watched_s = 0;
    int watched_objects = 0;
    double done_mb = 0, done_s = 0;
    int objects = 0;
    int error = -1;
};

Report launch(const char* self, const char* work, const std::string& file) {
    Report r;
    int out[2];
    if (pipe(out) != 0) return r;
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(out[1], STDOUT_FILENO);
        close(out[0]);
        close(out[1]);
        execl(self, self, "--program", work, file.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    close(out[1]);
    std::string text;
    char buffer[256];
    for (ssize_t n; (n = read(out[0], buffer, sizeof buffer)) > 0;) text.append(buffer, size_t(n));
    close(out[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    size_t at = 0;
    while (at < text.size()) {
        const size_t end = std::min(text.find('\n', at), text.size());
        const std::string line = text.substr(at, end - at);
        at = end + 1;
        double a = 0, b = 0, c = 0;
        if (std::sscanf(line.c_str(), "idle %lf %lf %lf", &a, &b, &c) == 3) {
            r.idle_mb = a, r.idle_s = b, r.objects = int(c);
            r.ok = std::strcmp(work, "none") == 0 || std::strcmp(work, "open") == 0;
        } else if (std::sscanf(line.c_str(), "watched %lf %lf %lf", &a, &b, &c) == 3) {
            r.watched_mb = a, r.watched_s = b, r.watched_objects = int(c);
        } else if (std::sscanf(line.c_str(), "done %lf %lf %lf", &a, &b, &c) == 3) {
            r.done_mb = a, r.done_s = b, r.objects = int(c);
            r.ok = true;
        } else if (std::sscanf(line.c_str(), "error %lf", &a) == 1) {
            r.error = int(a);
        }
    }
    return r;
}

Work work_of(const char* name) {
    if (std::strcmp(name, "open") == 0) return Work::open;
    if (std::strcmp(name, "import") == 0) return Work::import;
    if (std::strcmp(name, "macro") == 0) return Work::macro;
    return Work::none;
}

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    if (argc == 4 && std::strcmp(argv[1], "--program") == 0) return run_program(argv[0], work_of(argv[2]), argv[3]);

    QTemporaryDir home;
    qputenv("ZELKORA_HOME", home.path().toLocal8Bit());
    const std::string native = home.filePath("texts.zkz").toStdString();
    const std::string dxf = home.filePath("texts.dxf").toStdString();
    {
        int app_argc = 1;
        QApplication app(app_argc, argv);
        set_message_headless(true);
        if (!write_native(native)) {
            std::fprintf(stderr, "the drawing could not be written\n");
            return 1;
        }
    }
    write_dxf(dxf);
    std::printf("native file: %.1f MB, DXF file: %.1f MB, %d texts\n",
                double(QFile(QString::fromStdString(native)).size()) / 1e6,
                double(QFile(QString::fromStdString(dxf)).size()) / 1e6, text_count);

    // The first launch fills the program folder; the rounds after it start
    // as a user's program does.
    if (!launch(argv[0], "none", "-").ok) {
        std::fprintf(stderr, "the program did not report\n");
        return 1;
    }
    double empty_mb = 1e9, open_mb = 0, open_s = 1e9, empty_s = 1e9, import_mb = 0, import_s = 1e9;
    for (int round = 0; round < rounds; ++round) {
        const Report e = launch(argv[0], "none", "-");
        const Report o = launch(argv[0], "open", native);
        const Report i = launch(argv[0], "import", dxf);
        if (!e.ok || !o.ok || !i.ok || o.objects < text_count || i.objects < text_count) {
            std::fprintf(stderr, "the program did not report (or lost texts): empty %d, open %d (%d), import %d (%d)\n",
                         e.ok, o.ok, o.objects, i.ok, i.objects);
            return 1;
        }
        std::printf("round %d: empty %.1f MB %.3f s; opened %.1f MB %.3f s; imported %.1f MB above %.1f MB, %.3f s\n",
                    round + 1, e.idle_mb, e.idle_s, o.idle_mb, o.idle_s, i.done_mb, i.idle_mb, i.done_s);
        empty_mb = std::min(empty_mb, e.idle_mb);
        empty_s = std::min(empty_s, e.idle_s);
        open_mb = std::max(open_mb, o.idle_mb - e.idle_mb);
        open_s = std::min(open_s, o.idle_s);
        import_mb = std::max(import_mb, i.done_mb - i.idle_mb);
        import_s = std::min(import_s, i.done_s);
    }
    std::printf("figure: texts_empty_program_mb = %.1f MB\n", empty_mb);
    std::printf("figure: texts_open_100k_mb = %.1f MB (resident above the empty program, the largest of %d)\n", open_mb,
                rounds);
    std::printf("figure: texts_open_bytes_per_text = %.0f B\n", open_mb * 1024 * 1024 / text_count);
    std::printf("figure: texts_open_100k_s = %.3f s (launch to drawn and idle, best of %d; empty: %.3f s)\n", open_s,
                rounds, empty_s);
    std::printf("figure: texts_dxf_import_100k_mb = %.1f MB (resident above the program before it, the largest of %d)\n",
                import_mb, rounds);
    std::printf("figure: texts_dxf_import_bytes_per_text = %.0f B\n", import_mb * 1024 * 1024 / text_count);
    std::printf("figure: texts_dxf_import_100k_s = %.3f s (command to drawn and idle, best of %d)\n", import_s, rounds);

    // The 10 MB MTEXT, imported once.
    const std::string mtext = home.filePath("mtext.dxf").toStdString();
    write_mtext_dxf(mtext);
    const Report t = launch(argv[0], "import", mtext);
    if (!t.ok || t.objects < 1) {
        std::fprintf(stderr, "the MTEXT import did not report\n");
        return 1;
    }
    std::printf("figure: texts_mtext_10mb_import_mb = %.1f MB (resident above the program before it, %d flowing texts)\n",
                t.done_mb - t.idle_mb, t.objects);
    std::printf("figure: texts_mtext_10mb_import_bytes_per_character = %.1f B\n",
                (t.done_mb - t.idle_mb) * 1024 * 1024 / double(mtext_bytes));
    std::printf("figure: texts_mtext_10mb_import_s = %.3f s (command to drawn and idle)\n", t.done_s);

    const Report m = launch(argv[0], "macro", "-");
    if (!m.ok) {
        std::fprintf(stderr, "the macro run did not report\n");
        return 1;
    }
    std::printf("figure: texts_macro_show_loop_10s_mb = %.1f MB (the program's peak resident memory, %d texts in %.1f s)\n",
                m.watched_mb, m.watched_objects, m.watched_s);
    std::printf("figure: texts_macro_show_loop_peak_mb = %.1f MB (%s: %d texts in %.1f s, error %d)\n", m.done_mb,
                m.error == 12 ? "ended by the budget" : "still running", m.objects, m.done_s, m.error);
    std::printf("goal: texts_open_100k_mb <= 150\n");
    std::printf("goal: texts_dxf_import_100k_mb <= 150\n");
    std::printf("goal: texts_macro_show_loop_peak_mb <= 256\n");
    std::printf("goal: texts_mtext_10mb_import_bytes_per_character <= 16\n");
    return 0;
}
