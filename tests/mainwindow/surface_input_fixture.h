#pragma once
// A started window driven through its drawing surface: mouse events with
// rising time stamps, Esc to the focused widget, and the surface image as
// the user sees it. The fixture's SetUp starts the window and sets `zf`.

#include <QApplication>
#include <QImage>
#include <QKeyEvent>
#include <QMouseEvent>

#include "main_window_fixture.h"
#include "mainwindow/surface.h"

namespace zk::test {

class SurfaceInputTest : public MainWindowTest {
protected:
    void mouse(QEvent::Type type, QPoint p, Qt::MouseButton button, Qt::MouseButtons buttons) {
        state.dialog_just_closed = 0;
        QMouseEvent e(type, QPointF(p), QPointF(zf->mapToGlobal(p)), button, buttons, Qt::NoModifier);
        e.setTimestamp(ulong(time += 5000));
        QCoreApplication::sendEvent(zf, &e);
    }
    void move(QPoint p) { mouse(QEvent::MouseMove, p, Qt::NoButton, Qt::NoButton); }
    // A click where the pointer went: move, press, release.
    void click(QPoint p) {
        move(p);
        mouse(QEvent::MouseButtonPress, p, Qt::LeftButton, Qt::LeftButton);
        mouse(QEvent::MouseButtonRelease, p, Qt::LeftButton, Qt::NoButton);
    }
    void right_click(QPoint p) {
        mouse(QEvent::MouseButtonPress, p, Qt::RightButton, Qt::RightButton);
        mouse(QEvent::MouseButtonRelease, p, Qt::RightButton, Qt::NoButton);
    }
    void escape() {
        QWidget* focus = QApplication::focusWidget() ? QApplication::focusWidget() : window.get();
        QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QCoreApplication::sendEvent(focus, &esc);
    }
    QImage surface() const { return zf->surface_image().copy(); }

    TZeichenflaeche* zf = nullptr;
    ulong time = 0;
};

}  // namespace zk::test
