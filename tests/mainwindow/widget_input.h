#pragma once
// Mouse and keys as the window system delivers them to any widget of the
// window (a button, a box, the help window's text), not only the surface.

#include <QCoreApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWidget>

namespace zk::test {

inline void send_mouse(QWidget* w, QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::MouseButtons buttons) {
    QMouseEvent e(type, QPointF(at), QPointF(w->mapToGlobal(at)), button, buttons, Qt::NoModifier);
    QCoreApplication::sendEvent(w, &e);
}
// A press and release at `at`, by default the widget's middle.
inline void mouse_click(QWidget* w, QPoint at = QPoint(-1, -1), Qt::MouseButton button = Qt::LeftButton) {
    if (at == QPoint(-1, -1)) at = w->rect().center();
    send_mouse(w, QEvent::MouseButtonPress, at, button, button);
    send_mouse(w, QEvent::MouseButtonRelease, at, button, Qt::NoButton);
}
inline void key_click(QWidget* w, int key) {
    QKeyEvent down(QEvent::KeyPress, key, Qt::NoModifier);
    QCoreApplication::sendEvent(w, &down);
    QKeyEvent up(QEvent::KeyRelease, key, Qt::NoModifier);
    QCoreApplication::sendEvent(w, &up);
}

}  // namespace zk::test
