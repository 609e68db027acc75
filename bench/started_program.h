#pragma once
// The program as its executable starts it, inside a benchmark's own
// process (offscreen): the application's set-up and the start options; and
// the benchmark started again as such a program, its first line of output
// read back.
//
//   set_up_application   the names, style and headless messages the program's start takes
//   start_options        the shipped data beside the benchmark, the program's name and files
//   launch_self          this benchmark started again with arguments: its report line and time
//   ProgramInHome        the program started in this process over a home folder of its own

#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>

#include "mainwindow/fenster.h"
#include "mainwindow/guarded_application.h"

#include "mainwindow/startup.h"
#include "platform/codepage.h"
#include "platform/message.h"
#include "process_figures.h"

namespace zk::bench {

inline void set_up_application() {
    QApplication::setApplicationName("Zelkora");
    QApplication::setStyle("Fusion");
    set_message_headless(true);
}

inline StartOptions start_options(const char* program, std::initializer_list<std::string> files = {}) {
    StartOptions options;
    options.shipped_data = from_qstring(QDir::cleanPath(QCoreApplication::applicationDirPath() + "/../data"));
    options.arguments = {QString::fromLocal8Bit(program)};
    for (const std::string& f : files) options.arguments.push_back(QString::fromLocal8Bit(f.c_str()));
    return options;
}

// The program started offscreen in this process, as its executable starts
// it, with a temporary folder for its settings and data: the window goes
// before the application, the folder last. `window` is empty where the
// start failed.
struct ProgramInHome {
    explicit ProgramInHome(char* program) : argv_{program, nullptr} {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        qputenv("ZELKORA_HOME", home.path().toLocal8Bit());
        app = std::make_unique<GuardedApplication>(argc_, argv_);
        set_up_application();
        window.reset(start_program(start_options(program)));
    }
    QTemporaryDir home;

private:
    int argc_ = 1;
    char* argv_[2];

public:
    std::unique_ptr<GuardedApplication> app;
    std::unique_ptr<TFenster> window;
};

// The first line the program writes to its standard output, and the time
// from its start until then.
inline std::string launch_self(const char* self, const std::vector<std::string>& arguments, double& seconds) {
    int out[2];
    if (pipe(out) != 0) return {};
    std::vector<char*> argv{const_cast<char*>(self)};
    for (const std::string& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    const auto t0 = std::chrono::steady_clock::now();
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(out[1], STDOUT_FILENO);
        close(out[0]);
        close(out[1]);
        execv(self, argv.data());
        _exit(127);
    }
    close(out[1]);
    std::string line;
    char c = 0;
    while (read(out[0], &c, 1) == 1 && c != '\n') line += c;
    seconds = seconds_since(t0);
    close(out[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    return line;
}

}  // namespace zk::bench
