#pragma once
// A started window driven through its drawing surface: mouse events with
// rising time stamps, Esc to the focused widget, and the surface image as
// the user sees it. The fixture's SetUp starts the window and sets `zf`.

#include <algorithm>

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTimer>

#include "main_window_fixture.h"
#include "mainwindow/surface.h"
#include "model/edits/creators.h"
#include "model/edits/undo.h"
#include "view_lines.h"

namespace zk::test {

class SurfaceInputTest : public MainWindowTest {
protected:
    void mouse(QEvent::Type type, QPoint p, Qt::MouseButton button, Qt::MouseButtons buttons) {
        state.tool.dialog_just_closed = 0;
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

    // The message loop runs as it does between the user's gestures: a bar or
    // panel shown or hidden lays the window out again, and the surface
    // repaints what a resize uncovered.
    void settle() {
        QElapsedTimer waited;
        waited.start();
        // A few rounds: a layout posts the resize, the resize a repaint.
        for (int round = 0; round < 3 || (window->repainttimer->isActive() && waited.elapsed() < 2000); ++round)
            QApplication::processEvents();
        state.tool.dialog_just_closed = 0;
    }

    // A palette button or a menu command as the user takes it, and the
    // message loop after it.
    void press_button(const char* name) {
        auto* b = window->findChild<QAbstractButton*>(name);
        ASSERT_NE(b, nullptr) << name;
        b->click();
        settle();
    }
    void trigger(const char* name) {
        QAction* a = window->action(name);
        ASSERT_NE(a, nullptr) << name;
        a->trigger();
        settle();
    }

    // Press at `from`, move in a few steps to `to`, release there.
    void drag(QPoint from, QPoint to, bool release = true) {
        move(from);
        mouse(QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
        for (int i = 1; i <= 3; ++i) mouse(QEvent::MouseMove, from + (to - from) * i / 3, Qt::NoButton, Qt::LeftButton);
        if (release) mouse(QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton);
    }

    // The surface as it is, once the message loop has run, equals the
    // surface after a full redraw: no XOR mark left, nothing of the drawing
    // missing.
    void expect_no_litter(const char* what) {
        settle();
        const QImage now = surface();
        window->Figurzeichnen();
        // The redrawn surface is compared where it lies; only a difference
        // is looked for pixel by pixel, to name its place.
        const QImage& clean = zf->surface_image();
        if (now == clean) return;
        int left = 1 << 30, top = 1 << 30, right = -1, bottom = -1;
        if (now.size() == clean.size())
            for (int y = 0; y < now.height(); ++y)
                for (int x = 0; x < now.width(); ++x)
                    if (now.pixel(x, y) != clean.pixel(x, y)) {
                        left = std::min(left, x);
                        top = std::min(top, y);
                        right = std::max(right, x);
                        bottom = std::max(bottom, y);
                    }
        ADD_FAILURE() << "marks left after " << what << " in (" << left << ", " << top << ") - (" << right << ", "
                      << bottom << ")";
    }

    // Takes the program's started window (see start_shared), or with
    // fresh_window a window of its own, its surface, and leaves snapping to
    // what a test turns on.
    void start_with_plain_surface() {
        ASSERT_NE(fresh_window ? start() : start_shared(), nullptr);
        zf = window->Zeichenflaeche;
        ASSERT_GT(zf->width(), 400);
        ASSERT_GT(zf->height(), 300);
        ASSERT_GE(state.layers.current_layer, 1);
        state.window.main_window_active = 1;
        state.tool.dialog_just_closed = 0;
        state.snap.snap_to_grid = 0;
        state.display.rulers_on = 0;
        state.snap.snap_end_points = state.snap.snap_mid_points = state.snap.snap_quadrant_points = 0;
        state.snap.snap_line_intersections = state.snap.snap_line_circle_intersections = state.snap.snap_circle_intersections = 0;
        state.snap.snap_nearest_on_edge = 0;
        settings.angle_grid_on = false;
    }

    // A line or an arc of the drawing, view pixels, in an undo step of its own.
    int32_t line(double x1, double y1, double x2, double y2) {
        begin_undo_step();
        const int32_t p = test::add_view_line(0, x1, y1, x2, y2);
        stamp_new_object(p);
        window->Figurzeichnen();
        return p;
    }
    int32_t arc(double cx, double cy, double r, float start = 0, float end = 360) {
        begin_undo_step();
        const int32_t p = test::add_view_arc(0, cx, cy, r, r, start, end, 0);
        stamp_new_object(p);
        window->Figurzeichnen();
        return p;
    }

    TZeichenflaeche* zf = nullptr;
    ulong time = 0;
    bool fresh_window = false;
};

}  // namespace zk::test
