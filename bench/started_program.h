#pragma once
// The program as its executable starts it, inside a benchmark's own
// process (offscreen): the application's set-up and the start options; and
// the benchmark started again as such a program, its first line of output
// read back.
//
//   set_up_application   the names, style and headless messages the program's start takes
//   start_options        the shipped data beside the benchmark, the program's name and files
//   launch_self          this benchmark started again with arguments: its report line and time

#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <initializer_list>
#include <string>
#include <vector>

#include <QApplication>
#include <QDir>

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
