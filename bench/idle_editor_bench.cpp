// The text editor on the started window, holding one line of 3 million
// characters, left alone for 10 seconds: the processor time the program
// takes meanwhile (the user does nothing, so it should take none).
//   idle_editor_bench [characters]

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include <sys/resource.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QTimer>

#include "mainwindow/fenster.h"
#include "mainwindow/guarded_application.h"
#include "mainwindow/startup.h"
#include "platform/codepage.h"
#include "platform/message.h"
#include "started_program.h"
#include "tools/text/text_editor.h"

using namespace zk;

namespace {

double cpu_seconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

}  // namespace

int main(int argc, char** argv) {
    const size_t characters = argc > 1 ? size_t(std::atol(argv[1])) : 3'000'000;
    bench::ProgramInHome program(argv[0]);
    std::unique_ptr<TFenster>& window = program.window;
    if (!window) return 1;
    auto editor_owned = std::make_unique<TfTextEditor>(window.get());
    TfTextEditor& editor = *editor_owned;
    std::string line;
    line.reserve(characters);
    static constexpr std::string_view word = "Wand ";
    while (line.size() + word.size() <= characters) line += word;
    line.append(characters - line.size(), 'a');
    editor.clear();
    editor.SetLine(0, line);
    editor.show();
    editor.RichEdit1->setFocus();
    editor.activateWindow();
    double before = 0;
    // Settled first: the layout of the line is the open's, not the idle's.
    QTimer::singleShot(3000, [&] { before = cpu_seconds(); });
    QTimer::singleShot(13000, [&] {
        const double used = cpu_seconds() - before;
        std::printf("figure: idle_editor_%zu_characters_cpu_s = %.3f s (over 10 s idle)\n", characters, used);
        std::printf("figure: idle_editor_cpu_percent = %.1f %%\n", used / 10 * 100);
        std::printf("goal: idle_editor_cpu_percent <= 3\n");
        std::fflush(stdout);
        QCoreApplication::exit(0);
    });
    const int rc = QApplication::exec();
    editor_owned.reset();
    window.reset();
    return rc;
}
