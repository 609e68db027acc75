// A drawing whose one one-line text is very long: opened in the started
// window from the drawing file and from QRX (the time from launching the
// program until its window shows the drawing and waits for input, and the
// peak resident memory), and saved (the time and how far the resident memory
// rises above the drawing the program holds).
//
// The benchmark writes the files once, then launches itself as the program
// (the same start-up the executable runs, offscreen) for each round.
//   long_text_bench                      every figure
//   long_text_bench --write DIR          only the files (to profile the program on them)
//   long_text_bench --program FILE       the launched program: opens FILE, reports when idle
//   long_text_bench --save FILE          the launched program: opens FILE, saves it, reports

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>

#include "creator_attributes.h"
#include "empty_drawing.h"
#include "exchange/qrx_file.h"
#include "files/drawing_writer.h"
#include "mainwindow/document_commands.h"
#include "mainwindow/fenster.h"
#include "mainwindow/guarded_application.h"
#include "mainwindow/startup.h"
#include "model/edits/creators.h"
#include "model/edits/undo.h"
#include "model/state/state.h"
#include "model/store/object_store.h"
#include "platform/codepage.h"
#include "platform/message.h"
#include "process_figures.h"
#include "started_program.h"

using namespace zk;

namespace {

constexpr int rounds = 3;

// One text of `bytes` bytes of words, on an A3 sheet.
void make_long_text(size_t bytes) {
    bench::start_empty_drawing();
    bench::place_a3_sheet();
    std::string text;
    text.reserve(bytes);
    static constexpr std::string_view word = "Wand ";
    while (text.size() + word.size() <= bytes) text += word;
    text.append(bytes - text.size(), 'a');
    begin_undo_step();
    stamp_new_object(add_text_object(bench::current_in(0), text, "Arial", state.sheet.sheet_origin_x + 20,
                                     state.sheet.sheet_origin_y + 100, 3.5f, 0, 0, TextStyleBytes{}));
    end_undo_step(store.undo_step_current);
}

double file_mb(const std::string& path) { return double(QFile(QString::fromStdString(path)).size()) / 1e6; }

// ---- the launched program

double peak_mb() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_maxrss) / 1024.0;
}

// The first moment the event loop is about to wait with the drawing loaded
// and the surface painted since.
class IdleWatch : public QObject {
public:
    std::function<void()> on_idle;
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint && store.object_count > 0) painted_ = true;
        return QObject::eventFilter(watched, event);
    }
    void about_to_block() {
        if (reported_ || !painted_ || store.object_count == 0) return;
        reported_ = true;
        // Out of the dispatcher's signal: the save runs a loop of its own.
        QTimer::singleShot(0, [this] { on_idle(); });
    }

private:
    bool painted_ = false;
    bool reported_ = false;
};

int run_program(char* program, const char* file, bool save) {
    int argc = 1;
    char* argv[] = {program, nullptr};
    GuardedApplication app(argc, argv);
    bench::set_up_application();
    const StartOptions options = bench::start_options(program, {file});
    IdleWatch watch;
    QObject::connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock, &watch,
                     [&watch] { watch.about_to_block(); });
    std::unique_ptr<TFenster> window(start_program(options));
    if (!window) return 1;
    watch.on_idle = [&] {
        if (!save) {
            std::printf("idle %.1f\n", peak_mb());
        } else {
            // The peak starts again from what is resident with the drawing held.
            if (QFile clear("/proc/self/clear_refs"); clear.open(QIODevice::WriteOnly)) clear.write("5");
            const double before = bench::status_mb("VmRSS:");
            const auto t0 = std::chrono::steady_clock::now();
            const bool ok = save_drawing_file(*window);
            const double seconds = bench::seconds_since(t0);
            std::printf("saved %d %.3f %.1f %.1f\n", ok ? 1 : 0, seconds, before, bench::status_mb("VmHWM:") - before);
        }
        std::fflush(stdout);
        QCoreApplication::exit(0);
    };
    if (QWidget* surface = window->findChild<QWidget*>("Zeichenflaeche")) surface->installEventFilter(&watch);
    const int rc = QApplication::exec();
    window.reset();
    return rc;
}

// ---- the benchmark

// Starts this program in `mode` on the file; its report line.
std::string launch(const char* self, const char* mode, const std::string& file, double& seconds) {
    return bench::launch_self(self, {mode, file}, seconds);
}

struct Files {
    std::string zkz20, zkz40, qrx20, qrx40, zkz104;
};

bool write_files(const QString& folder, Files& f) {
    f.zkz20 = QDir(folder).filePath("text10.zkz").toStdString();
    f.zkz40 = QDir(folder).filePath("text20.zkz").toStdString();
    f.qrx20 = QDir(folder).filePath("text10.qrx").toStdString();
    f.qrx40 = QDir(folder).filePath("text20.qrx").toStdString();
    f.zkz104 = QDir(folder).filePath("text52.zkz").toStdString();
    int app_argc = 1;
    char name[] = "long_text_bench";
    char* app_argv[] = {name, nullptr};
    QApplication app(app_argc, app_argv);
    set_message_headless(true);
    const auto both = [](size_t bytes, const std::string& zkz, const std::string& qrx) {
        make_long_text(bytes);
        return write_drawing_file(zkz) && (qrx.empty() || write_qrx_file(qrx));
    };
    return both(size_t(10) << 20, f.zkz20, f.qrx20) && both(size_t(20) << 20, f.zkz40, f.qrx40) &&
           both(size_t(52) << 20, f.zkz104, {});
}

// The best time and the largest peak of `rounds` opens.
bool open_figures(const char* self, const std::string& file, const char* name) {
    double best = 1e9, peak = 0;
    for (int round = 0; round < rounds; ++round) {
        double seconds = 0;
        const std::string line = launch(self, "--program", file, seconds);
        double mb = 0;
        if (std::sscanf(line.c_str(), "idle %lf", &mb) != 1) {
            std::fprintf(stderr, "%s: the program did not report\n", name);
            return false;
        }
        std::printf("%s round %d: %.3f s, %.0f MB\n", name, round + 1, seconds, mb);
        best = std::min(best, seconds);
        peak = std::max(peak, mb);
    }
    std::printf("figure: %s_s = %.3f s (%.0f MB file, launch to drawn and idle, best of %d)\n", name, best,
                file_mb(file), rounds);
    std::printf("figure: %s_peak_mb = %.0f MB (the largest of the rounds)\n", name, peak);
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    if (argc == 3 && std::strcmp(argv[1], "--program") == 0) return run_program(argv[0], argv[2], false);
    if (argc == 3 && std::strcmp(argv[1], "--save") == 0) return run_program(argv[0], argv[2], true);
    const bool write_only = argc == 3 && std::strcmp(argv[1], "--write") == 0;
    QTemporaryDir home;
    if (!write_only) qputenv("ZELKORA_HOME", home.path().toLocal8Bit());
    Files f;
    if (!write_files(write_only ? QString::fromLocal8Bit(argv[2]) : home.path(), f)) {
        std::fprintf(stderr, "the drawings could not be written\n");
        return 1;
    }
    if (write_only) return 0;
    double seconds = 0;
    launch(argv[0], "--program", f.zkz20, seconds);  // fills the program folder
    const bool opened = open_figures(argv[0], f.zkz20, "long_text_open_zkz_20mb") &&
                        open_figures(argv[0], f.zkz40, "long_text_open_zkz_40mb") &&
                        open_figures(argv[0], f.qrx20, "long_text_open_qrx_20mb") &&
                        open_figures(argv[0], f.qrx40, "long_text_open_qrx_40mb");
    if (!opened) return 1;
    double best = 1e9, rise = 0, held = 0;
    for (int round = 0; round < rounds; ++round) {
        const std::string line = launch(argv[0], "--save", f.zkz104, seconds);
        int ok = 0;
        double s = 0, before = 0, r = 0;
        if (std::sscanf(line.c_str(), "saved %d %lf %lf %lf", &ok, &s, &before, &r) != 4 || ok != 1) {
            std::fprintf(stderr, "the save did not report: %s\n", line.c_str());
            return 1;
        }
        std::printf("save round %d: %.3f s, %.0f MB held, +%.0f MB at its peak\n", round + 1, s, before, r);
        best = std::min(best, s);
        rise = std::max(rise, r);
        held = before;
    }
    std::printf("figure: long_text_save_52mb_s = %.3f s (a %.0f MB file, best of %d)\n", best, file_mb(f.zkz104),
                rounds);
    std::printf("figure: long_text_save_52mb_peak_rise_mb = %.0f MB (above the %.0f MB the program held)\n", rise,
                held);
    std::printf("figure: long_text_save_52mb_peak_bytes_per_text_byte = %.2f\n", rise / 52.0 / 1.048576);
    std::printf("goal: long_text_open_zkz_20mb_s <= 1.5\n");
    std::printf("goal: long_text_open_qrx_20mb_s <= 1.5\n");
    std::printf("goal: long_text_open_zkz_20mb_peak_mb <= 200\n");
    std::printf("goal: long_text_open_qrx_20mb_peak_mb <= 200\n");
    std::printf("goal: long_text_save_52mb_peak_bytes_per_text_byte <= 3\n");
    return 0;
}
