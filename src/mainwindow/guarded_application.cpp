#include "mainwindow/guarded_application.h"

#include <QEvent>
#include <QMouseEvent>
#include <QThread>

#include "mainwindow/command_guard.h"

namespace zk {

namespace {

// What the user does: each such event begins a command. What Qt delivers of
// its own (a paint, a layout, the window shown, a timer's event, whose tick
// begins a command of its own where the program runs one) begins none.
bool users_input(const QEvent* event) {
    switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseMove:
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::ShortcutOverride:
        case QEvent::Shortcut:
        case QEvent::Wheel:
        case QEvent::ContextMenu:
        case QEvent::Drop:
        case QEvent::Close:
        case QEvent::TouchBegin:
        case QEvent::TouchUpdate:
        case QEvent::TouchEnd:
        case QEvent::TabletPress:
        case QEvent::TabletMove:
        case QEvent::TabletRelease: return true;
        default: return false;
    }
}

}  // namespace

bool GuardedApplication::notify(QObject* receiver, QEvent* event) {
    // Every event the program handles ends as a command does: a failure is
    // told and goes no further, and a shortage the reserve covered is told
    // when the outermost event ends, not at some later tick. Only on the
    // interface thread: Qt's own threads deliver events here too, and the
    // command count and the message belong to the interface.
    if (QThread::currentThread() == thread()) {
        bool handled = false;
        run_guarded(
            "event",
            [&] {
                handled = QApplication::notify(receiver, event);
                // The last button let go ends a gesture wherever the release
                // went: a popup or a dialog the press opened takes it from
                // the surface, and a shortage would wait for a release that
                // never comes there.
                if (event->type() == QEvent::MouseButtonRelease &&
                    static_cast<const QMouseEvent*>(event)->buttons() == Qt::NoButton)
                    gesture_released();
            },
            [] {}, users_input(event));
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
