// Reading damaged and crafted files on the started window, beside a whole
// file of the same size: the time of the command (open, "Laden" of a
// symbol, Ctrl+V of the same bytes) and how far the resident memory rises
// above what the program held before it.
//
//   - a drawing file whose one text of 100,000 and of 10,000,000 characters
//     has 49 bytes zeroed inside its addition;
//   - symbol files of a damaged line, a run of "1," of 100, 200, 400 and
//     800 KB and a few whole lines, inserted and pasted;
//   - a symbol of 100,000 lines with 62 colour records after each;
//   - symbols of 1,000,000 lines whose coordinates are all no number, and
//     whose tags are all hit.
//
// Each beside a whole file of its size (the same drawing undamaged; lines
// only for the symbols), and the runs of "1," as their size doubles.
//   damaged_read_bench                        every figure
//   damaged_read_bench --write DIR            only the files
//   damaged_read_bench --run MODE FILE        the launched program: MODE open, insert or paste

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

#include <QAbstractEventDispatcher>
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMimeData>
#include <QTemporaryDir>
#include <QTimer>

#include "creator_attributes.h"
#include "empty_drawing.h"
#include "exchange/clipboard_commands.h"
#include "files/drawing_format.h"
#include "files/drawing_writer.h"
#include "mainwindow/fenster.h"
#include "mainwindow/guarded_application.h"
#include "mainwindow/startup.h"
#include "model/edits/creators.h"
#include "model/edits/undo.h"
#include "model/selection/selection.h"
#include "model/state/state.h"
#include "model/store/object_store.h"
#include "platform/clipboard.h"
#include "platform/codepage.h"
#include "platform/desktop.h"
#include "platform/message.h"
#include "process_figures.h"
#include "started_program.h"
#include "symbols/symbol_file.h"

using namespace zk;

namespace {

constexpr int rounds = 3;

// ---- the launched program

int run_program(char* program, const std::string& mode, const std::string& file) {
    int argc = 1;
    char* argv[] = {program, nullptr};
    GuardedApplication app(argc, argv);
    bench::set_up_application();
    std::unique_ptr<TFenster> window(start_program(bench::start_options(program)));
    if (!window) return 1;
    QTimer::singleShot(0, [&] {
        QByteArray bytes;
        if (mode == "paste") {
            QFile f(to_qstring(file));
            if (f.open(QIODevice::ReadOnly)) bytes = f.readAll();
        }
        take_shown_messages();
        if (QFile clear("/proc/self/clear_refs"); clear.open(QIODevice::WriteOnly)) clear.write("5");
        const double before = bench::status_mb("VmRSS:");
        const auto t0 = std::chrono::steady_clock::now();
        if (mode == "open") {
            script_file_dialog_answers({file});
            window->action("ffnen1")->trigger();
        } else if (mode == "insert") {
            script_file_dialog_answers({file});
            window->action("Laden1")->trigger();
        } else {
            auto* data = new QMimeData;
            data->setData(own_clipboard_mime, bytes);
            set_clipboard_data(data);
            window->action("Einfgen1")->trigger();
        }
        const double seconds = bench::seconds_since(t0);
        const double rise = bench::status_mb("VmHWM:") - before;
        int32_t live = 0;
        for (int32_t p = 1; p <= store.object_count; ++p) live += is_object_live(p) ? 1 : 0;
        std::string said;
        for (const std::string& m : take_shown_messages()) said += (said.empty() ? "" : " | ") + m;
        std::replace(said.begin(), said.end(), '\r', ' ');
        std::printf("done %.4f %.1f %d %s\n", seconds, rise, live, said.substr(0, 160).c_str());
        std::fflush(stdout);
        QCoreApplication::exit(0);
    });
    const int rc = QApplication::exec();
    window.reset();
    return rc;
}

// ---- the files

void write(const std::string& path, const std::string& bytes) {
    QFile f(to_qstring(path));
    if (f.open(QIODevice::WriteOnly)) f.write(bytes.data(), qint64(bytes.size()));
}

// The program's own symbol header (its preview, pens and scale) over one
// line, and the records that follow it.
struct SymbolParts {
    std::string header;
};

SymbolParts symbol_parts() {
    bench::start_empty_drawing();
    begin_undo_step();
    stamp_new_object(add_line_object(bench::current_in(0), 0, 0, 100, 40));
    end_undo_step(store.undo_step_current);
    select_all();
    const std::string bytes = symbol_bytes_of_selection(100);
    SymbolHeader h;
    read_symbol_header(bytes, ".ZKS", h);
    return {bytes.substr(0, h.records_at)};
}

std::string line_record(double x, double y) {
    ByteWriter w;
    w.u8(tag::line);
    w.f64(x);
    w.f64(y);
    w.f64(x + 10);
    w.f64(y + 5);
    return w.bytes;
}

// Whole lines up to `bytes` bytes in all (pen records, two bytes each,
// fill what is left), then the end.
std::string whole_symbol(const SymbolParts& s, size_t bytes) {
    std::string out = s.header;
    const size_t room = bytes - 1 - out.size();
    size_t lines = room / 33, rest = room - lines * 33;
    if (rest % 2 == 1 && lines > 0) {
        --lines;
        rest += 33;
    }
    out.reserve(bytes);
    for (size_t k = 0; k < lines; ++k)
        out += line_record(double(k % 1000), double(k / 1000));
    for (size_t k = 0; k + 1 < rest; k += 2) {
        out += char(tag::pen);
        out += char(1);
    }
    out += char(tag::end);
    return out;
}

// A damaged line, a run of "1," of `run` bytes (two bytes of no known kind
// after it, so that no record reads whole where the run ends), a few whole
// lines: every place of the run reads as an addition whose tag was hit.
std::string run_symbol(const SymbolParts& s, size_t run) {
    std::string out = s.header;
    out += line_record(0, 0).substr(0, 1 + 8 * 3);
    for (size_t k = 0; k < run; k += 2)
        out += "1,";
    out += "\xFF\xFF";
    for (int k = 0; k < 5; ++k)
        out += line_record(k, k);
    out += char(tag::end);
    return out;
}

std::string colour_symbol(const SymbolParts& s, int lines, int colours) {
    std::string out = s.header;
    ByteWriter w;
    for (int k = 0; k < lines; ++k) {
        w.raw(line_record(k % 1000, k / 1000));
        for (int c = 0; c < colours; ++c) {
            w.u8(tag::colour);
            w.u32(uint32_t(c * 4099));
        }
    }
    out += w.bytes;
    out += char(tag::end);
    return out;
}

// 1,000,000 lines, each whole, or with its coordinates no number, or its tag hit.
enum class LineFault { none, no_number, tag_hit };
std::string lines_symbol(const SymbolParts& s, int lines, LineFault fault) {
    std::string out = s.header;
    out.reserve(out.size() + size_t(lines) * 33 + 1);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    for (int k = 0; k < lines; ++k) {
        std::string r = fault == LineFault::no_number ? [&] {
            ByteWriter w;
            w.u8(tag::line);
            for (int i = 0; i < 4; ++i) w.f64(nan);
            return w.bytes;
        }()
                                                      : line_record(k % 1000, k / 1000);
        if (fault == LineFault::tag_hit) r[0] = '\x01';
        out += r;
    }
    out += char(tag::end);
    return out;
}

// A drawing of one text of `characters` letters; its bytes, and where its addition stands.
std::string long_text_drawing(size_t characters, size_t& addition) {
    bench::start_empty_drawing();
    bench::place_a3_sheet();
    begin_undo_step();
    stamp_new_object(add_text_object(bench::current_in(0), std::string(characters, 'a'), "Arial",
                                     state.sheet.sheet_origin_x + 20, state.sheet.sheet_origin_y + 100, 3.5f, 0, 0,
                                     TextStyleBytes{}));
    end_undo_step(store.undo_step_current);
    int failed = 0;
    std::string bytes = encode_drawing(failed);
    addition = bytes.find("~0,1,0,");
    return bytes;
}

struct Case {
    std::string name, mode, damaged, whole;
};

std::vector<Case> write_files(const QString& folder) {
    int app_argc = 1;
    char name[] = "damaged_read_bench";
    char* app_argv[] = {name, nullptr};
    QApplication app(app_argc, app_argv);
    set_message_headless(true);
    std::vector<Case> cases;
    const auto path = [&](const std::string& n) { return QDir(folder).filePath(to_qstring(n)).toStdString(); };
    for (const size_t characters : {size_t(100'000), size_t(10'000'000)}) {
        size_t addition = 0;
        const std::string whole = long_text_drawing(characters, addition);
        std::string damaged = whole;
        std::fill_n(damaged.begin() + std::ptrdiff_t(addition + characters), 49, '\0');
        const std::string n = "text_" + std::to_string(characters);
        write(path(n + "_zeroed.zkz"), damaged);
        write(path(n + "_whole.zkz"), whole);
        cases.push_back({n + "_zeroed_open", "open", path(n + "_zeroed.zkz"), path(n + "_whole.zkz")});
    }
    const SymbolParts parts = symbol_parts();
    for (const size_t kb : {100, 200, 400, 800}) {
        const std::string damaged = run_symbol(parts, kb * 1024);
        const std::string n = "run_" + std::to_string(kb) + "kb";
        write(path(n + ".zks"), damaged);
        write(path(n + "_whole.zks"), whole_symbol(parts, damaged.size()));
        for (const char* mode : {"insert", "paste"})
            cases.push_back({n + "_" + mode, mode, path(n + ".zks"), path(n + "_whole.zks")});
    }
    const std::string colours = colour_symbol(parts, 100'000, 62);
    write(path("colours.zks"), colours);
    write(path("colours_whole.zks"), whole_symbol(parts, colours.size()));
    cases.push_back({"colours_100k_lines_62_each_insert", "insert", path("colours.zks"), path("colours_whole.zks")});
    write(path("lines_1m.zks"), lines_symbol(parts, 1'000'000, LineFault::none));
    write(path("lines_1m_no_number.zks"), lines_symbol(parts, 1'000'000, LineFault::no_number));
    write(path("lines_1m_tag_hit.zks"), lines_symbol(parts, 1'000'000, LineFault::tag_hit));
    cases.push_back({"lines_1m_no_number_insert", "insert", path("lines_1m_no_number.zks"), path("lines_1m.zks")});
    cases.push_back({"lines_1m_tag_hit_insert", "insert", path("lines_1m_tag_hit.zks"), path("lines_1m.zks")});
    return cases;
}

// ---- the benchmark

struct Figures {
    double seconds = 1e9, peak_mb = 0;
    int objects = 0;
    std::string said;
};

// The launched program's best time and largest rise over the rounds.
bool measure(const char* self, const std::string& mode, const std::string& file, Figures& f) {
    for (int round = 0; round < rounds; ++round) {
        double took = 0;
        const std::string line = bench::launch_self(self, {"--run", mode, file}, took);
        double s = 0, mb = 0;
        int objects = 0, used = 0;
        if (std::sscanf(line.c_str(), "done %lf %lf %d %n", &s, &mb, &objects, &used) < 3) {
            std::fprintf(stderr, "%s %s: the program did not report (%s)\n", mode.c_str(), file.c_str(), line.c_str());
            return false;
        }
        f.seconds = std::min(f.seconds, s);
        f.peak_mb = std::max(f.peak_mb, mb);
        f.objects = objects;
        f.said = line.substr(size_t(used));
    }
    return true;
}

double file_mb(const std::string& path) { return double(QFile(to_qstring(path)).size()) / 1e6; }

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    if (argc == 4 && std::strcmp(argv[1], "--run") == 0) return run_program(argv[0], argv[2], argv[3]);
    const bool write_only = argc == 3 && std::strcmp(argv[1], "--write") == 0;
    QTemporaryDir home;
    if (!write_only) qputenv("ZELKORA_HOME", home.path().toLocal8Bit());
    const QString folder = write_only ? QString::fromLocal8Bit(argv[2]) : home.path();
    const std::vector<Case> cases = write_files(folder);
    if (write_only) return 0;
    std::vector<double> run_insert, run_paste;
    for (const Case& c : cases) {
        Figures damaged, whole;
        if (!measure(argv[0], c.mode, c.damaged, damaged) || !measure(argv[0], c.mode, c.whole, whole)) return 1;
        std::printf("%s: %.2f MB file: %.3f s, +%.0f MB, %d objects; whole: %.3f s, +%.0f MB, %d objects\n",
                    c.name.c_str(), file_mb(c.damaged), damaged.seconds, damaged.peak_mb, damaged.objects,
                    whole.seconds, whole.peak_mb, whole.objects);
        if (!damaged.said.empty()) std::printf("  said: %s\n", damaged.said.c_str());
        std::printf("figure: damaged_%s_s = %.3f s\n", c.name.c_str(), damaged.seconds);
        std::printf("figure: damaged_%s_peak_mb = %.0f MB\n", c.name.c_str(), damaged.peak_mb);
        std::printf("figure: damaged_%s_times_whole = %.2f\n", c.name.c_str(), damaged.seconds / whole.seconds);
        std::printf("goal: damaged_%s_times_whole <= 3\n", c.name.c_str());
        if (c.name.rfind("run_", 0) == 0) (c.mode == "insert" ? run_insert : run_paste).push_back(damaged.seconds);
    }
    for (const auto& [mode, times] : {std::pair{"insert", &run_insert}, std::pair{"paste", &run_paste}})
        for (size_t k = 1; k < times->size(); ++k) {
            const double growth = (*times)[k] / (*times)[k - 1];
            std::printf("figure: damaged_run_%s_growth_%zu = %.2f (the run doubled)\n", mode, k, growth);
            std::printf("goal: damaged_run_%s_growth_%zu <= 2.2\n", mode, k);
        }
    return 0;
}
