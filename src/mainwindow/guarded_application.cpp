#include "mainwindow/guarded_application.h"

#include <QThread>

#include "mainwindow/command_guard.h"

namespace zk {

bool GuardedApplication::notify(QObject* receiver, QEvent* event) {
    // Every event the program handles ends as a command does: a failure is
    // told and goes no further, and a shortage the reserve covered is told
    // when the outermost event ends, not at some later tick. Only on the
    // interface thread: Qt's own threads deliver events here too, and the
    // command count and the message belong to the interface.
    if (QThread::currentThread() == thread()) {
        bool handled = false;
        run_guarded("event", [&] { handled = QApplication::notify(receiver, event); });
        return handled;
    }
    const unsigned long saves_before = drawings_saved();
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        report_command_failure("event", saves_before);
        return false;
    }
}

}  // namespace zk
