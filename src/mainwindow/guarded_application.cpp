#include "mainwindow/guarded_application.h"

#include "mainwindow/command_guard.h"

namespace zk {

bool GuardedApplication::notify(QObject* receiver, QEvent* event) {
    const unsigned long saves_before = drawings_saved();
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        report_command_failure("event", saves_before);
        return false;
    }
}

}  // namespace zk
