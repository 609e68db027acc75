// Zelkora: the program's entry.

#include <QApplication>

#include <memory>

#include "mainwindow/command_guard.h"
#include "mainwindow/fenster.h"
#include "mainwindow/guarded_application.h"
#include "mainwindow/startup.h"
#include "platform/folders.h"

int main(int argc, char** argv) {
    // Whatever way main ends is the program's own end; an exit() before it
    // is a library's, which leaves the emergency copy.
    struct OwnEnd {
        ~OwnEnd() { zk::note_program_ending(); }
    } own_end;
    zk::GuardedApplication app(argc, argv);
    QApplication::setApplicationName("Zelkora");
    QApplication::setStyle("Fusion");

    zk::StartOptions options;
    options.shipped_data = zk::shipped_data_folder();
    options.arguments = QApplication::arguments();
    std::unique_ptr<zk::TFenster> window(zk::start_program(options));
    if (!window) return 1;
    const int rc = app.exec();
    window.reset();
    return rc;
}
