/*
 * Draws a small picture of the sheet or the drawing space and turns mouse drags in it into
 * scrolling or zooming of the main view. PaintBox1Paint computes the fit, keeps its zoom and
 * origin in `overview` and renders into back_; surface_ is the copy put on screen, where
 * rubber_band adds the drag outline. The child widgets have no paint or mouse code of their own:
 * eventFilter does it for them. The mouse handlers, the rulers and objektzeichnen all convert with
 * the stored fit, so it has to match the picture last painted.
 */
#include "pictures/overview_window.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include <QAction>
#include <QEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QToolButton>

#include "annotation/dimension_numbers.h"
#include "mainwindow/fenster.h"
#include "mainwindow/tool_dispatch.h"
#include "mainwindow/window_calls.h"
#include "model/geometry/view_transform.h"
#include "model/store/object_store.h"
#include "platform/diagnostics.h"
#include "platform/qt_canvas.h"
#include "render/overlays.h"
#include "render/render_context.h"
#include "render/renderer.h"
#include "render/view.h"

namespace zk {

namespace {

// The window is a child of Fenster, which would delete it too; free_overview has to run before
// that, or this pointer would be left dangling.
TUebersicht* instance = nullptr;

// A paint box that hands its events to the window.
class Box : public QWidget {
public:
    Box(QWidget* parent, const char* name) : QWidget(parent) { setObjectName(name); }
};

SurfaceSize main_surface_size() { return main_window_surface_size(); }

}  // namespace

OverviewFit fit_overview(int W, int H, int client_width, int client_height, int ruler) {
    OverviewFit fit;
    fit.client_width = client_width;
    fit.client_height = client_height;
    if (W < 1 || H < 1) return fit;
    // Outside the sheet view the space shown is 10000 units square; the span of 10100 adds a
    // margin of one percent to the scale.
    double w = 10000, h = 10000, span_w = 10100, span_h = 10100;
    if (state.view.sheet_view_on) {
        w = span_w = state.sheet.sheet_width;
        h = span_h = state.sheet.sheet_height;
        fit.origin = {double(state.sheet.sheet_origin_x), double(state.sheet.sheet_origin_y)};
    }
    // A sheet without a positive size keeps zoom 1 and the client size passed in, which also
    // avoids dividing by a zero zoom below.
    if (!(w > 0) || !(h > 0)) return fit;
    // The smaller scale wins, and the other side of the window is resized to suit it. A paint box
    // of 296 x 256 gives fx = 34.12 and fy = 39.45, so zoom is 34.12 and the client height becomes
    // 293 + 23 = 316. Fitting the resulting 296 x 293 box again gives the same zoom and height, so
    // repeated paints do not make the window creep.
    const double fy = span_h / H, fx = span_w / W;
    if (fy > fx) {
        fit.zoom = fx;
        fit.client_height = int(std::lround(h / fx)) + ruler;
    } else {
        fit.zoom = fy;
        fit.client_width = int(std::lround(w / fy)) + ruler;
    }
    return fit;
}

OverviewRect overview_view_rectangle(double z, TPointD origin) {
    const SurfaceSize s = main_surface_size();
    const ViewTransform view = current_view();
    const double z0 = view.zoom;
    const double ox = view.origin_x, oy = view.origin_y;
    const double left = (ox - origin.x) / z, top = (oy - origin.y) / z;
    // Surface pixels times z0 are drawing units, and those divided by z are overview pixels: 1000
    // pixels at z0 = 2 cover 2000 units, which at z = 40 are 50 overview pixels.
    return {left, top, s.width * z0 / z + left, s.height * z0 / z + top};
}

RulerSpacings ruler_spacings(double z) {
    RulerSpacings r;
    const double s = state.sheet.drawing_scale > 0 ? state.sheet.drawing_scale : 1;
    if (!(z > 0)) return r;
    // The overview counts feet and yards as 305 and 914 mm.
    static constexpr double lengths[] = {25.4, 305, 914, 1609000, 1852000};
    const uint8_t unit = state.sheet.display_unit;
    // Units 5 to 9 pick the five lengths in order, so 6 gives 305; any other unit is passed on as
    // 25.4, which also keeps the index inside the table.
    const double u = unit >= 5 && unit <= 9 ? lengths[unit - 5] : 25.4;
    const RulerSteps steps = ruler_steps_for(z * s, u, 2);
    r.minor = steps.minor;
    r.middle = steps.mid;
    r.label = steps.label;
    r.value_step = steps.value_step;
    if (r.minor > 0) {
        // Whole counts let paint_ruler classify ticks by remainder: a label spacing of 50 over a
        // minor one of 5 gives 10. The lower bound of 1 keeps that remainder from dividing by
        // zero.
        r.minors_per_label = std::max(1, int(std::lround(r.label / r.minor)));
        r.minors_per_middle = std::max(1, int(std::lround(r.middle / r.minor)));
    }
    return r;
}

std::string overview_ruler_label(double value) {
    if (std::fabs(value) < 1e-7) return "0";
    if (state.sheet.display_unit >= 5) {
        if (state.dimension.current_dimension_settings.decimal_imperial != 1)
            return format_imperial_fraction(round_ten_thousandths(value));
        // Rounds to three decimals, 1.23456 to 1.235. A value such as -0.0004 rounds to negative
        // zero, and adding 0.0 turns that into plain zero, so no minus sign is left.
        return float_to_text(std::nearbyint(value * 1000) / 1000 + 0.0);
    }
    char text[64];
    // Ten significant digits drop the noise of binary arithmetic: 0.1 * 3 prints as 0.3.
    std::snprintf(text, sizeof text, "%.10g", value);
    return text;
}

TUebersicht::TUebersicht(QWidget* parent) : QWidget(parent, Qt::Tool | Qt::WindowStaysOnTopHint) {
    setObjectName("Uebersicht");
    setWindowTitle(QString::fromUtf8("Zeichnungsübersicht"));
    resize(319, 279);
    Image1 = new Box(this, "Image1");
    linealoben = new Box(this, "linealoben");
    lineallinks = new Box(this, "lineallinks");
    PaintBox1 = new Box(this, "PaintBox1");
    PaintBox1->setMouseTracking(true);
    // All four boxes are painted from eventFilter; without the filter they would stay blank and
    // the mouse would do nothing.
    for (QWidget* w : {PaintBox1, linealoben, lineallinks, Image1}) w->installEventFilter(this);
}

void TUebersicht::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    const int w = width(), h = height();
    Image1->setGeometry(0, 0, ruler, ruler);
    linealoben->setGeometry(0, 0, w, ruler);
    lineallinks->setGeometry(0, ruler, ruler, std::max(0, h - ruler));
    // At least one pixel each way, so that the fit and the image made from this size are never
    // empty.
    PaintBox1->setGeometry(ruler, ruler, std::max(1, w - ruler), std::max(1, h - ruler));
    // linealoben starts at 0 and covers the corner as well, so Image1 has to lie above it.
    Image1->raise();
    set_surface_moves_resting(true);
    // PaintBox1Paint resizes the window itself; fitting_ keeps that resize from starting a second
    // paint inside the first.
    if (!fitting_ && isVisible()) PaintBox1Paint();
}

void TUebersicht::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    overview.overview_visible = true;
    overview.overview_skip_activation_paint = true;
    PaintBox1Paint();
}

void TUebersicht::FormActivate() {
    toolboxcursor();
    // What changed while the window was in the background: deleted objects, the view.
    if (!overview.overview_skip_activation_paint) PaintBox1Paint();
}

void TUebersicht::FormDeactivate() {
    // The click that gives the focus back to the surface is no drawing input.
    set_next_surface_press_ignored(true);
    overview.overview_skip_activation_paint = false;
}

void TUebersicht::FormKeyDown(Qt::KeyboardModifiers modifiers) {
    // The main window's key handling clears them again.
    const Qt::KeyboardModifiers held = modifiers & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
    // The comparisons are exact, so two modifiers held together, such as Shift with Ctrl, set none
    // of the flags.
    if (held == Qt::ShiftModifier) hold_modifier(shift_flag);
    if (held == Qt::ControlModifier) hold_modifier(ctrl_flag);
    if (held == Qt::AltModifier) hold_modifier(alt_flag);
}

bool TUebersicht::event(QEvent* event) {
    switch (event->type()) {
        case QEvent::WindowActivate: FormActivate(); break;
        case QEvent::WindowDeactivate: FormDeactivate(); break;
        case QEvent::KeyPress: {
            // Qt leaves a modifier key's own modifier out of its press.
            const auto* k = static_cast<QKeyEvent*>(event);
            Qt::KeyboardModifiers m = k->modifiers();
            if (k->key() == Qt::Key_Shift) m |= Qt::ShiftModifier;
            if (k->key() == Qt::Key_Control) m |= Qt::ControlModifier;
            if (k->key() == Qt::Key_Alt) m |= Qt::AltModifier;
            FormKeyDown(m);
            break;
        }
        // A window moved over the surface: the press that follows may be the move's.
        case QEvent::Move: set_surface_moves_resting(true); break;
        // The pointer left the surface for this window: a running capture ends.
        case QEvent::Enter: toolboxcursor(); break;
        default: break;
    }
    return QWidget::event(event);
}

void TUebersicht::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    overview.overview_visible = false;
    // Withdraws what FormDeactivate may have asked for, so that a hidden overview does not cost
    // the surface a press.
    set_next_surface_press_ignored(false);
    set_surface_moves_resting(true);
    // The window can also be closed by its own frame, without GesamterPlan1Click, so the menu
    // entry and the button are cleared here too.
    if (Fenster) {
        if (QAction* a = Fenster->action("GesamterPlan1")) {
            a->setCheckable(true);
            a->setChecked(false);
        }
        if (auto* b = Fenster->findChild<QToolButton*>("ToolButton143")) {
            // A button that is not checkable ignores setChecked, hence the order.
            b->setCheckable(true);
            b->setChecked(false);
        }
    }
}

void TUebersicht::PaintBox1Paint() {
    try {
        // Fitted here, outside any paint handler: the window takes the proportions of what it shows.
        const int W = PaintBox1->width(), H = PaintBox1->height();
        // The fit depends on the paint box alone for its scale; the client size goes in so that
        // the side that is not replaced comes back unchanged.
        const OverviewFit fit = fit_overview(W, H, width(), height(), ruler);
        overview.overview_zoom = fit.zoom;
        overview.overview_origin = fit.origin;
        if (isVisible() && (fit.client_width != width() || fit.client_height != height())) {
            fitting_ = true;
            resize(fit.client_width, fit.client_height);
            fitting_ = false;
        }
        // Read again because the resize above has run resizeEvent, which gave PaintBox1 a new
        // size.
        const int w = PaintBox1->width(), h = PaintBox1->height();
        back_ = QImage(w, h, QImage::Format_RGB32);
        back_.fill(Qt::white);
        {
            QtCanvas canvas(back_, DrawTarget::overview);
            const OverviewRect r = overview_view_rectangle(fit.zoom, fit.origin);
            const CanvasRect view_rect{round_i32(r.left), round_i32(r.top), round_i32(r.right), round_i32(r.bottom)};
            canvas.set_pen_colour(rgb(255, 0, 0));
            canvas.set_brush_style(BrushStyle::clear);
            canvas.rectangle(view_rect);
            canvas.set_pen_colour(rgb(0, 0, 0));
            if (store.object_count > 0) {
                // The axes angle is passed as 0, so the overview does not take over the user axes
                // of the main view.
                RenderContext rc(canvas, ViewTransform{fit.zoom, fit.origin.x, fit.origin.y, 0}, w, h, {0, 0, w, h},
                                 state.sheet.drawing_scale);
                draw_objects(rc, 1, store.object_count);
            }
            // Drawn once more after the objects, which may have covered the first rectangle.
            canvas.set_pen_colour(rgb(255, 0, 0));
            canvas.set_brush_style(BrushStyle::clear);
            canvas.rectangle(view_rect);
        }
        // Reached only when the drawing succeeded; after an exception the previous picture stays
        // on screen.
        surface_ = back_;
        // The new surface_ carries no rubber band. Without this reset the next mouse move would
        // try to erase the old one and so draw it.
        overview.overview_drag_last = {-1, -1};
    } catch (...) {
        record_current_exception("overview paint");
    }
    PaintBox1->update();
    linealoben->update();
    lineallinks->update();
}

void TUebersicht::objektzeichnen(int32_t index, bool erase) {
    // Object numbers start at 1. Before the first paint back_ is null and there is no fit to draw
    // with.
    if (!overview.overview_visible || back_.isNull() || index < 1 || index > store.object_count) return;
    try {
        const int w = back_.width(), h = back_.height();
        QtCanvas canvas(back_, DrawTarget::overview);
        canvas.set_pen_colour(rgb(0, 0, 0));
        canvas.set_pen_width(1);
        canvas.set_brush_colour(rgb(255, 255, 255));
        canvas.set_brush_style(BrushStyle::solid);
        canvas.set_pen_mode(erase ? PenMode::white : PenMode::copy);
        const TPointD o = overview.overview_origin;
        RenderContext rc(canvas, ViewTransform{overview.overview_zoom, o.x, o.y, 0}, w, h, {0, 0, w, h},
                         state.sheet.drawing_scale);
        rc.options.erase = erase;
        draw_objects(rc, index, index);
    } catch (...) {
        record_current_exception("overview objektzeichnen");
    }
    // A rubber band being drawn stays on top.
    surface_ = back_;
    if (!(overview.overview_drag_last == TPointI{-1, -1})) rubber_band(overview.overview_drag_last);
    PaintBox1->update();
}

// Drawing the same outline twice restores the pixels, since the pen is combined by exclusive or;
// callers erase a band by repeating the call with the same point. The cyan pen (0, 255, 255) shows
// as red (255, 0, 0) on white and as cyan on black.
void TUebersicht::rubber_band(TPointI to) {
    const TPointI s = overview.overview_drag_start;
    QPainter p(&surface_);
    p.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
    QPen pen(QColor(0, 255, 255));
    pen.setStyle(Qt::DotLine);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    if (overview.overview_dragging_view) {
        const OverviewRect& r = overview.overview_view_rect;
        // The whole rectangle taken at the press moves by the pointer's distance from the start:
        // pressed at 50 and now at 60, it is drawn 10 pixels further right.
        const double dx = to.x - s.x, dy = to.y - s.y;
        p.drawRect(QRectF(QPointF(r.left + dx, r.top + dy), QPointF(r.right + dx, r.bottom + dy)).toRect());
    } else {
        // normalized() lets the span run up or left of its starting point.
        p.drawRect(QRect(QPoint(s.x, s.y), QPoint(to.x, to.y)).normalized());
    }
    PaintBox1->update();
}

void TUebersicht::PaintBox1MouseDown(int x, int y, Qt::MouseButton button, Qt::KeyboardModifiers modifiers,
                                     Qt::MouseButtons buttons) {
    // Taken anew rather than from the last paint, because the main view may have changed since. It
    // then stays fixed for the whole drag, as the base for rubber_band and the release.
    overview.overview_view_rect = overview_view_rectangle(overview.overview_zoom, overview.overview_origin);
    const OverviewRect& r = overview.overview_view_rect;
    const bool inside = r.left < x && x < r.right && r.top < y && y < r.bottom;
    // {-1, -1} stands for no band on surface_ yet, so the first move has nothing to erase.
    overview.overview_drag_last = {-1, -1};
    overview.overview_drag_start = {x, y};
    const bool right_alone = button == Qt::RightButton && !(buttons & ~Qt::MouseButtons(Qt::RightButton)) &&
                             !(modifiers & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier));
    if (inside && right_alone) {
        overview.overview_dragging_view = true;
        PaintBox1->setCursor(Qt::ClosedHandCursor);
    } else {
        overview.overview_spanning = true;
    }
}

void TUebersicht::PaintBox1MouseMove(int x, int y) {
    if (!overview.overview_dragging_view && !overview.overview_spanning) return;
    // The order matters: the old band is erased at its stored point, then the new one is drawn and
    // its point stored for the next call.
    if (!(overview.overview_drag_last == TPointI{-1, -1})) rubber_band(overview.overview_drag_last);
    rubber_band({x, y});
    overview.overview_drag_last = {x, y};
}

void TUebersicht::PaintBox1MouseUp(int x, int y) {
    PaintBox1->setCursor(Qt::ArrowCursor);
    const double z = overview.overview_zoom;
    const TPointD o = overview.overview_origin;
    const TPointI s = overview.overview_drag_start;
    if (overview.overview_dragging_view) {
        if (!(overview.overview_drag_last == TPointI{-1, -1})) rubber_band(overview.overview_drag_last);
        // The drag ends at the last point moved to, not at the release position. A press without a
        // move takes the start itself, giving dx = dy = 0.
        const TPointI last = overview.overview_drag_last == TPointI{-1, -1} ? s : overview.overview_drag_last;
        // Start minus end, hence subtracted again below: pressed at 50 and dragged to 60, dx is
        // -10, so a left edge of 20 becomes 30, and at z = 40 with origin 0 the view starts at
        // 1200.
        const double dx = s.x - last.x, dy = s.y - last.y;
        const OverviewRect& r = overview.overview_view_rect;
        wartecursor(true);
        set_current_view(current_view().zoom, {double(round_i32((r.left - dx) * z + o.x)),
                                               double(round_i32((r.top - dy) * z + o.y))});
        sync_scroll_bars();
        wartecursor(false);
    } else if (overview.overview_spanning && std::abs(x - s.x) >= 2 && std::abs(y - s.y) >= 2) {
        // A span of less than 2 pixels in either direction does not get here, so a plain click
        // leaves the zoom alone.
        wartecursor(true);
        // The corners go in as pressed and released, so the second may lie left of or above the
        // first.
        zoom_to_rectangle(s.x * z + o.x, s.y * z + o.y, x * z + o.x, y * z + o.y);
        wartecursor(false);
    }
    overview.overview_dragging_view = false;
    overview.overview_spanning = false;
}

void TUebersicht::paint_ruler(QWidget* w, bool top) {
    QPainter p(w);
    p.fillRect(w->rect(), palette().color(QPalette::Button));
    p.setPen(Qt::black);
    const RulerSpacings r = ruler_spacings(overview.overview_zoom);
    const double z = overview.overview_zoom;
    const int length = top ? w->width() : w->height(), breadth = top ? w->height() : w->width();
    if (top)
        p.drawLine(ruler, breadth - 1, length, breadth - 1);
    else
        p.drawLine(breadth - 1, 0, breadth - 1, length);
    // Spacings of 0, as ruler_spacings returns for an unusable zoom, leave the ruler with its edge
    // line alone; going on would divide by them.
    if (!(r.minor > 0) || !(z > 0)) return;
    // The top ruler spans the corner too, so its scale begins where the paint box does; the left
    // one is already placed below the corner.
    const double start = top ? ruler : 0;
    const double user = top ? state.sheet.user_origin_x : state.sheet.user_origin_y;
    const double origin = top ? overview.overview_origin.x : overview.overview_origin.y;
    // The pixel of the user's zero point, which may lie far outside the ruler on either side.
    double anchor = start + ((user != 0 ? user : 0) - origin) / z;
    // Back to the first tick at or before the ruler's start.
    const double ticks_back = std::ceil((anchor - start) / r.minor);
    anchor -= ticks_back * r.minor;
    QFont f(QStringLiteral("Arial"));
    f.setPixelSize(top ? 14 : 12);
    p.setFont(f);
    for (int i = 0; i < 100000; ++i) {
        const double pos = anchor + i * r.minor;
        if (pos > length) break;
        if (pos < start) continue;
        const long n = std::lround(ticks_back) - i;  // ticks from the zero point, negative ahead of it
        const int at = int(std::lround(pos));
        // The remainder of a negative n is also 0 at its multiples, so both sides of the zero
        // point are marked alike.
        const bool label = n % r.minors_per_label == 0, middle = n % r.minors_per_middle == 0;
        const int tick = label ? 12 : middle ? 8 : 4;
        // With minor ticks 3 pixels apart or closer, the plain ones are left out, as they would
        // run together.
        if (!label && !middle && r.minor <= 3) continue;
        if (top)
            p.drawLine(at, breadth - tick, at, breadth);
        else
            p.drawLine(breadth - tick, at, breadth, at);
        if (label) {
            // n falls along the ruler, hence the minus: n = 20 with 10 minors per label and a
            // value step of 5 is -10 on the top ruler. The left ruler negates it again, so values
            // grow upwards there.
            const double value = -double(n / r.minors_per_label) * r.value_step;
            const QString text = QString::fromStdString(overview_ruler_label(top ? value : -value));
            if (top) {
                p.drawText(at + 2, 12, text);
            } else {
                p.save();
                // The turned painter writes the label upwards beside its tick; restore() brings
                // the plain coordinates back for the next one.
                p.translate(11, at - 2);
                p.rotate(-90);
                p.drawText(0, 0, text);
                p.restore();
            }
        }
    }
}

bool TUebersicht::eventFilter(QObject* watched, QEvent* event) {
    if (watched == PaintBox1) {
        switch (event->type()) {
            case QEvent::Paint: {
                QPainter p(PaintBox1);
                // Painting just copies the finished picture, so uncovering the window does not
                // redraw any objects.
                p.drawImage(0, 0, surface_);
                return true;
            }
            case QEvent::MouseButtonPress: {
                auto* m = static_cast<QMouseEvent*>(event);
                PaintBox1MouseDown(m->position().toPoint().x(), m->position().toPoint().y(), m->button(), m->modifiers(),
                                   m->buttons());
                // Returning true ends the handling here, so the box's own handler does not see the
                // event.
                return true;
            }
            case QEvent::MouseMove: {
                auto* m = static_cast<QMouseEvent*>(event);
                PaintBox1MouseMove(m->position().toPoint().x(), m->position().toPoint().y());
                return true;
            }
            case QEvent::MouseButtonRelease: {
                auto* m = static_cast<QMouseEvent*>(event);
                PaintBox1MouseUp(m->position().toPoint().x(), m->position().toPoint().y());
                return true;
            }
            default: break;
        }
    } else if (event->type() == QEvent::Paint && (watched == linealoben || watched == lineallinks)) {
        // A QPainter on a widget is valid only during its paint event, so paint_ruler must not be
        // called from elsewhere; use update() to refresh a ruler.
        paint_ruler(static_cast<QWidget*>(watched), watched == linealoben);
        return true;
    } else if (event->type() == QEvent::Paint && watched == Image1) {
        QPainter p(Image1);
        p.fillRect(Image1->rect(), palette().color(QPalette::Button));
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

TUebersicht* uebersicht() {
    if (!instance) instance = new TUebersicht(Fenster);
    return instance;
}

void free_overview() {
    delete instance;
    instance = nullptr;
    // The state outlives the window, so it is reset here; otherwise the next window would start
    // with an old fit or a half-finished drag.
    overview = OverviewState{};
}

void GesamterPlan1Click(TFenster& window) {
    TUebersicht* w = uebersicht();
    // Read before the change, since isVisible() gives the opposite afterwards and the check marks
    // below need the new state.
    const bool show = !w->isVisible();
    if (show) {
        w->show();
        w->raise();
    } else {
        w->close();
    }
    if (QAction* a = window.action("GesamterPlan1")) {
        a->setCheckable(true);
        a->setChecked(show);
    }
    if (auto* b = window.findChild<QToolButton*>("ToolButton143")) {
        b->setCheckable(true);
        b->setChecked(show);
    }
}

}  // namespace zk
