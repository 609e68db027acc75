#include "mainwindow/guarded_application.h"

#include "mainwindow/command_guard.h"

namespace zk {

bool GuardedApplication::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        report_command_failure("event");
        return false;
    }
}

}  // namespace zk
