#include "mainwindow/guarded_application.h"

#include "mainwindow/command_guard.h"

namespace zk {

bool GuardedApplication::notify(QObject* receiver, QEvent* event) {
    // Every event the program handles ends as a command does: a failure is
    // told and goes no further, and a shortage the reserve covered is told
    // when the outermost event ends, not at some later tick.
    bool handled = false;
    run_guarded("event", [&] { handled = QApplication::notify(receiver, event); });
    return handled;
}

}  // namespace zk
