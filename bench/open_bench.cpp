// Opening a drawing of a million short thin lines from the command line: the
// time from launching the program until its window shows the drawing and the
// program waits for input, and the memory the program held at its peak.
//
// The benchmark writes the drawing once, then launches itself as the program
// (the same start-up the executable runs, offscreen) for each round; the
// launched copy reports when its event loop is first about to wait with the
// drawing loaded and its surface painted, and its peak resident memory.

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <random>
#include <string>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QDir>
#include <QEvent>
#include <QTemporaryDir>
#include <QWidget>

#include "empty_drawing.h"
#include "files/drawing_writer.h"
#include "mainwindow/fenster.h"
#include "mainwindow/guarded_application.h"
#include "mainwindow/startup.h"
#include "model/edits/creators.h"
#include "model/state/state.h"
#include "model/store/object_store.h"
#include "platform/codepage.h"
#include "platform/message.h"
#include "started_program.h"
#include "sheet_lines.h"

using namespace zk;

namespace {

constexpr int32_t open_lines = 1'000'000;
constexpr int rounds = 3;

// A million lines of 1 to 10 mm in eight colours, thin and solid, scattered
// over an A3 sheet: the same drawing every run.
void make_lines() {
    bench::start_empty_drawing();
    bench::place_a3_sheet();
    std::mt19937 random(4711);
    bench::scatter_lines(random, open_lines, 1, 10, [](int32_t p) { stamp_new_object(p); });
}

// ---- the launched program

// Watches for the first moment the event loop is about to wait with the
// drawing loaded and the surface painted since.
class IdleWatch : public QObject {
public:
    IdleWatch(int32_t expected) : expected_(expected) {}
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint && store.object_count == expected_) painted_ = true;
        return QObject::eventFilter(watched, event);
    }
    void about_to_block() {
        if (reported_ || !painted_ || store.object_count != expected_) return;
        reported_ = true;
        rusage usage{};
        getrusage(RUSAGE_SELF, &usage);
        std::printf("idle %ld\n", long(usage.ru_maxrss));
        std::fflush(stdout);
        QCoreApplication::exit(0);
    }

private:
    int32_t expected_;
    bool painted_ = false;
    bool reported_ = false;
};

int run_program(char* program, const char* file, int32_t expected) {
    int argc = 1;
    char* argv[] = {program, nullptr};
    GuardedApplication app(argc, argv);
    QApplication::setApplicationName("Zelkora");
    QApplication::setStyle("Fusion");
    set_message_headless(true);  // a message box would wait for ever; none is expected
    StartOptions options;
    options.shipped_data = from_qstring(QDir::cleanPath(QCoreApplication::applicationDirPath() + "/../data"));
    options.arguments = {QString::fromLocal8Bit(program), QString::fromLocal8Bit(file)};
    IdleWatch watch(expected);
    QObject::connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock, &watch,
                     [&watch] { watch.about_to_block(); });
    std::unique_ptr<TFenster> window(start_program(options));
    if (!window) return 1;
    if (QWidget* surface = window->findChild<QWidget*>("Zeichenflaeche")) surface->installEventFilter(&watch);
    const int rc = QApplication::exec();
    window.reset();
    return rc;
}

// ---- the benchmark

struct Launch {
    double seconds = 0;
    double peak_mb = 0;
    bool ok = false;
};

// Starts this program on the file and waits for its report.
Launch launch(const char* self, const std::string& file) {
    Launch result;
    double seconds = 0;
    const std::string line = bench::launch_self(self, {"--program", file, std::to_string(open_lines)}, seconds);
    long kb = 0;
    if (std::sscanf(line.c_str(), "idle %ld", &kb) == 1) {
        result.ok = true;
        result.seconds = seconds;
        result.peak_mb = double(kb) / 1024.0;
    }
    return result;
}

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    if (argc == 4 && std::strcmp(argv[1], "--program") == 0) return run_program(argv[0], argv[2], std::atoi(argv[3]));

    // "--write FILE" only writes the drawing (to profile the program on it:
    // "--program FILE 1000000").
    const bool write_only = argc == 3 && std::strcmp(argv[1], "--write") == 0;
    QTemporaryDir home;
    if (!write_only) qputenv("ZELKORA_HOME", home.path().toLocal8Bit());
    const std::string file = write_only ? std::string(argv[2]) : home.filePath("lines.zkz").toStdString();
    {
        int app_argc = 1;
        QApplication app(app_argc, argv);
        set_message_headless(true);
        make_lines();
        if (!write_drawing_file(file)) {
            std::fprintf(stderr, "the drawing could not be written\n");
            return 1;
        }
    }
    if (write_only) return 0;

    // The first launch fills the program folder; the rounds after it start
    // as a user's program does.
    if (!launch(argv[0], file).ok) {
        std::fprintf(stderr, "the program did not report\n");
        return 1;
    }
    Launch best;
    best.seconds = 1e9;
    double peak_mb = 0;
    for (int round = 0; round < rounds; ++round) {
        const Launch l = launch(argv[0], file);
        if (!l.ok) {
            std::fprintf(stderr, "the program did not report\n");
            return 1;
        }
        std::printf("round %d: %.3f s, %.0f MB\n", round + 1, l.seconds, l.peak_mb);
        best.seconds = std::min(best.seconds, l.seconds);
        peak_mb = std::max(peak_mb, l.peak_mb);
    }
    std::printf("figure: open_1m_s = %.3f s (launch to drawn and idle, best of %d)\n", best.seconds, rounds);
    std::printf("figure: open_1m_peak_mb = %.0f MB (the largest of the rounds)\n", peak_mb);
    std::printf("goal: open_1m_s <= 0.7\n");
    std::printf("goal: open_1m_peak_mb <= 200\n");
    return 0;
}
