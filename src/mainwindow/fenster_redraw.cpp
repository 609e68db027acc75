// The main window's redraw: the full redraw of the drawing surface, the
// painting of one object, the blink of the picked object and the refresh
// modes. It draws onto the surface widget (surface.h) and lives apart from it,
// since it takes part in the tools' work, which the widget stays below.

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include <QFrame>
#include <QLabel>
#include <QTimer>

#include "mainwindow/fenster.h"
#include "mainwindow/surface.h"
#include "mainwindow/tool_dispatch.h"
#include "model/geometry/clipping.h"
#include "model/settings/list_helpers.h"
#include "model/settings/settings.h"
#include "model/state/state.h"
#include "model/state/tool_numbers.h"
#include "model/store/object_store.h"
#include "platform/clock.h"
#include "platform/diagnostics.h"
#include "platform/qt_canvas.h"
#include "render/filled_areas.h"
#include "render/overlays.h"
#include "render/printing.h"
#include "render/renderer.h"

namespace zk {

namespace {

int32_t rnd(double v) { return round_canvas_px(v); }

constexpr CanvasColor band_grey = canvas_rgb(232, 232, 232);

}  // namespace

// ---- the redraw of the main window

namespace {

struct SheetPixels {
    int32_t left, top, right, bottom;
};

SheetPixels sheet_pixels(const ViewTransform& view) {
    const double left = view.pixel_x(state.sheet.sheet_origin_x);
    const double top = view.pixel_y(state.sheet.sheet_origin_y);
    return {rnd(left), rnd(top), rnd(left + view.pixels(state.sheet.sheet_width)),
            rnd(top + view.pixels(state.sheet.sheet_height))};
}

// Step 8 of the full redraw: white surface, or the sheet on grey with the
// printer's unprintable margins.
void paint_background(Canvas& c, const ViewTransform& view, int32_t w, int32_t h) {
    c.set_pen_mode(PenMode::copy);
    c.set_pen_style(PenStyle::solid);
    c.set_pen_width(1);
    c.set_brush_style(BrushStyle::solid);
    if (!state.view.sheet_view_on) {
        c.set_pen_colour(canvas_black);
        c.set_brush_colour(canvas_white);
        c.rectangle({0, 0, w, h});
        return;
    }
    const SheetPixels s = sheet_pixels(view);
    c.set_pen_colour(band_grey);
    c.set_brush_colour(band_grey);
    if (s.top > 0) c.rectangle({0, 0, w, s.top});
    if (s.left > 0) c.rectangle({0, 0, s.left, h});
    if (h > s.bottom) c.rectangle({0, s.bottom, w, h});
    if (w > s.right) c.rectangle({s.right, 0, w, h});
    c.set_brush_colour(canvas_white);
    c.set_pen_colour(canvas_black);
    if (s.left >= 0 || s.right <= w || s.top >= 0 || s.bottom <= h) {
        c.rectangle({s.left, s.top, s.right, s.bottom});
        c.move_to(s.left + 1, s.bottom + 1);
        c.line_to(s.right + 1, s.bottom + 1);
        c.line_to(s.right + 1, s.top + 1);
        c.move_to(s.left, s.bottom);
        c.line_to(s.left, s.top);
        c.line_to(s.right, s.top);
    } else {
        c.rectangle({0, 0, w, h});
    }

    // Without a printer there are no margins to show; the objects are drawn
    // all the same.
    PrinterPage page;
    if (!query_printer_page(state.sheet.sheet_width > state.sheet.sheet_height, page)) return;
    if (page.paper_width < state.sheet.sheet_width || page.paper_height < state.sheet.sheet_height) return;
    if (page.printable_width == state.sheet.sheet_width + 2 && page.printable_height == state.sheet.sheet_height + 2) {
        state.settings.ignore_printer_offsets = 1;
    } else {
        const int32_t ox = rnd(view.pixels(page.offset_x)), oy = rnd(view.pixels(page.offset_y));
        const int32_t mr = rnd(view.pixels(state.sheet.sheet_width - page.printable_width - page.offset_x));
        const int32_t mb = rnd(view.pixels(state.sheet.sheet_height - page.printable_height - page.offset_y));
        c.set_brush_colour(band_grey);
        c.set_brush_style(BrushStyle::solid);
        const auto band = [&](CanvasRect r) {
            if (r.right > r.left && r.bottom > r.top) c.fill_rect(r);
        };
        band({s.left + 1, s.top + 1, s.right, s.top + oy});
        band({s.left + 1, s.top + 1, s.left + ox, s.bottom});
        band({s.left + 1, s.bottom - mb, s.right, s.bottom});
        band({s.right - mr, s.top + 1, s.right, s.bottom});
        state.settings.ignore_printer_offsets = 0;
    }
    c.set_pen_style(PenStyle::solid);
    c.set_pen_colour(canvas_black);
    c.set_brush_style(BrushStyle::clear);
    c.rectangle({0, 0, w, h});
}

// Step 11: the frame 5 mm inside the sheet, 20 mm on the binding side.
void paint_sheet_frame(Canvas& c, const ViewTransform& view) {
    c.set_pen_mode(PenMode::copy);
    c.set_pen_style(PenStyle::solid);
    c.set_pen_colour(canvas_black);
    c.set_pen_width(rnd(view.pixels(0.25)));
    const double x = state.sheet.sheet_origin_x, y = state.sheet.sheet_origin_y;
    const double w = state.sheet.sheet_width, h = state.sheet.sheet_height;
    const bool binding_left = binding_edge_left(state.sheet.sheet_width, state.sheet.sheet_height);
    const double corners[4][2] = {
        {binding_left ? x + 20 : x + 5, binding_left ? y + 5 : y + 20},
        {binding_left ? x + 20 : x + 5, y + h - 5},
        {x + w - 5, y + h - 5},
        {x + w - 5, binding_left ? y + 5 : y + 20},
    };
    CanvasPoint p[5];
    for (int i = 0; i < 5; ++i)
        p[i] = {view.whole_pixel_x(corners[i % 4][0]), view.whole_pixel_y(corners[i % 4][1])};
    c.polyline(p);
    c.set_pen_width(1);
}

}  // namespace

void TFenster::rahmenzeichnen() {
    if (state.tool.tool_state != tool_single_wall && state.tool.tool_state != tool_wall_chain) draw_selection_frame();
}

void TFenster::rahmenloeschen() { erase_selection_frame(); }

void TFenster::rasterzeichnen() { draw_grid(); }

void TFenster::linealzeichnen() { draw_rulers(); }

namespace {

// Step 14 of the full redraw: selection frame and grip squares on the surface.
void frame_and_grips(TFenster& w) {
    state.selection.selection_frame_shown = 0;
    if (state.selection.something_selected == 1 && state.tool.tool_state != tool_information_pick && !state.selection.cad_import_pending) w.rahmenzeichnen();
    state.selection.grip_marks_shown = 0;
    if (state.selection.grip_edit_active == 1) draw_grip_marks();
}

}  // namespace

void TFenster::Figurzeichnen() { full_redraw(false); }

void TFenster::full_redraw(bool from_paint) {
    if (!Zeichenflaeche) return;
    TZeichenflaeche& zf = *Zeichenflaeche;
    zf.ensure_pictures();
    const TZeichenflaeche::PaintScope scope(zf);
    const int32_t w = zf.surface_image().width(), h = zf.surface_image().height();
    Canvas& target = zf.target_canvas();
    Canvas& surface = zf.surface_canvas();
    const bool to_back_buffer = state.view.draw_to_back_buffer != 0;

    // The renderer uses the point buffer as scratch space.
    const uint16_t saved_count = store.point_count;
    const size_t kept = std::min<size_t>(size_t(saved_count) + 1, store.point_buffer_x.size());
    const std::vector<double> saved_x(store.point_buffer_x.begin(), store.point_buffer_x.begin() + long(kept));
    const std::vector<double> saved_y(store.point_buffer_y.begin(), store.point_buffer_y.begin() + long(kept));
    const ViewTransform view = current_view();
    state.ops.redraw_running = 1;

    try {
        Timer1->stop();
        Timer2->stop();

        // A clip of an earlier partial repaint does not outlive its redraw.
        target.clear_clip();
        if (state.view.partial_redraw_pending) {
            const int32_t ox = rnd(view.origin_pixels_x());
            const int32_t oy = rnd(view.origin_pixels_y());
            TRectI& r = state.view.repaint_rect;
            r = {r.left - 20 - ox, r.top - 20 - oy, r.right + 20 - ox, r.bottom + 20 - oy};
            if (check_gdi_coord_range(r.left, r.top, r.right, r.bottom)) {
                target.set_clip_rect({r.left, r.top, r.right, r.bottom});
                state.view.partial_redraw_pending = 0;
            }
        }

        paint_background(target, view, w, h);

        target.set_pen_colour(canvas_black);

        const int32_t n = state.selection.cad_import_pending ? state.selection.count_before_cad_import : store.object_count;
        int64_t render_ms = 0;
        if (n > 0) {
            const int64_t start = tick_ms();
            filled_areas.reload_hatch_pattern = 1;
            if (!state.view.partial_redraw_pending) {
                const int32_t last = std::min(n, store.object_positions_used);
                for (int32_t p = 1; p <= last; ++p) set_object_drawn(p, 0);
            }
            // The whole surface in pixels, also when a repaint rectangle could
            // not be clipped: the redraw then stays complete.
            RenderContext rc(target, view, w, h, {0, 0, w, h}, state.sheet.drawing_scale);
            draw_objects(rc, 0, n);
            render_ms = tick_ms() - start;
        }

        if (state.view.sheet_view_on && state.display.sheet_border_shown) paint_sheet_frame(target, view);
        if (state.snap.snap_to_grid) rasterzeichnen();
        if (state.display.show_render_time && statusanzeige)
            statusanzeige->setText(QString::fromStdString(float_to_text(double(render_ms) / 1000.0) + " s"));
        if (!to_back_buffer) frame_and_grips(*this);
        set_xor_pen(surface);
        if (from_paint && !to_back_buffer && !(state.view.crosshair_pos.x == -1 && state.view.crosshair_pos.y == -1))
            draw_xor_crosshair(state.view.crosshair_pos.x, state.view.crosshair_pos.y);
        else
            state.view.crosshair_pos = {-1, -1};
        if (state.display.rulers_on) linealzeichnen();
        if (settings.show_user_origin) draw_origin_marker();
        draw_reference_point_marker();
        set_surface_moves_resting(false);
        Timer1->start();
        Timer2->start();
    } catch (...) {
        record_current_exception("Figurzeichnen");
        // A redraw that fails leaves what it painted; the flags below are reset.
    }
    state.ops.redraw_running = 0;

    try {
        if (to_back_buffer) {
            zf.copy_back_buffer_to_surface();
            frame_and_grips(*this);
            set_xor_pen(surface);
        }
    } catch (...) {
        record_current_exception("Figurzeichnen: marks");
    }

    target.clear_clip();
    state.view.last_redraw_size = {w, h};
    store.point_count = saved_count;
    std::copy(saved_x.begin(), saved_x.end(), store.point_buffer_x.begin());
    std::copy(saved_y.begin(), saved_y.end(), store.point_buffer_y.begin());
    state.view.partial_redraw_pending = 0;
    if (!to_back_buffer) zf.show_surface();
}

void TFenster::objektzeichnen(int32_t position, bool final, const ObjectPaint& how) {
    if (!Zeichenflaeche) return;
    TZeichenflaeche& zf = *Zeichenflaeche;
    zf.ensure_pictures();
    const TZeichenflaeche::PaintScope scope(zf);
    const int32_t w = zf.surface_image().width(), h = zf.surface_image().height();
    const bool to_back_buffer = !how.on_surface && state.view.draw_to_back_buffer;
    Canvas& target = to_back_buffer ? zf.back_buffer_canvas() : zf.surface_canvas();
    Canvas& surface = zf.surface_canvas();

    target.set_clip_rect({0, 0, w, h});
    // The XOR marker is taken off around every object painted, not only the
    // last of a group: an object painted over it would otherwise turn the
    // marker's later erase into a mark of its own.
    draw_reference_point_marker(how.on_surface);
    state.ops.redraw_running = 1;
    target.set_pen_colour(canvas_black);
    target.set_pen_width(1);
    target.set_pen_style(PenStyle::solid);
    target.set_brush_colour(canvas_white);
    target.set_brush_style(BrushStyle::solid);
    target.set_pen_mode(how.options.erase ? PenMode::white : PenMode::copy);
    try {
        RenderContext rc(target, current_view(), w, h, {0, 0, w, h}, state.sheet.drawing_scale);
        rc.options = how.options;
        draw_objects(rc, position, position);
    } catch (...) {
        record_current_exception("objektzeichnen");
        // The object stays as far as it was painted.
    }
    // The sheet's frame lies above the objects, as a full redraw leaves it:
    // an object crossing it (an import placed at the sheet's corner) would
    // otherwise cover the frame's pixels until the next redraw.
    if (final && !how.on_surface && state.view.sheet_view_on && state.display.sheet_border_shown)
        paint_sheet_frame(target, current_view());
    // So are the grid's dots: an object that covers them (a picture brought
    // in, a filled shape) would hide them until the next redraw.
    if (final && !how.on_surface && state.snap.snap_to_grid) rasterzeichnen();
    if (!Timer5->isActive()) state.view.crosshair_pos = {-1, -1};
    if (dispatch_hooks.paint_object_in_overview) dispatch_hooks.paint_object_in_overview(position, how.options.erase);
    set_xor_pen(surface);
    state.ops.redraw_running = 0;
    // The user origin's marker stands above the objects, as a full redraw leaves it.
    if (final && !how.on_surface && settings.show_user_origin) draw_origin_marker();
    draw_reference_point_marker(how.on_surface);
    if (final && to_back_buffer) {
        zf.copy_back_buffer_to_surface();
        state.view.crosshair_pos = {-1, -1};
        frame_and_grips(*this);
    }
    if (!to_back_buffer) zf.show_surface();
}

void TFenster::ZeichenflaechePaint() {
    if (state.view.draw_to_back_buffer) {
        repainttimer->start();
        state.view.crosshair_pos = {-1, -1};
        if (state.display.rulers_on) linealzeichnen();
        return;
    }
    full_redraw(true);
}

void TFenster::repainttimerTimer() {
    repainttimer->stop();
    if (!Zeichenflaeche) return;
    TZeichenflaeche& zf = *Zeichenflaeche;
    // The back buffer serves only at the size it was drawn for: without the
    // sheet view its frame runs along the surface's edges.
    if (state.view.last_redraw_size.x == zf.width() && state.view.last_redraw_size.y == zf.height()) {
        zf.copy_back_buffer_to_surface();
        state.view.crosshair_pos = {-1, -1};
        frame_and_grips(*this);
    } else {
        Figurzeichnen();
    }
}

void TFenster::Timer5Timer() {
    state.window.blink_phase = state.window.blink_phase ? 0 : 1;
    // The blink is painted straight onto the surface, whatever the refresh mode.
    const auto paint_picked = [this](RenderOptions options) {
        const ObjectPaint how{true, options};
        objektzeichnen(state.selection.first_picked_pos, true, how);
        if (state.tool.tool_state == tool_angle_bisector && state.selection.second_picked_pos != 0)
            objektzeichnen(state.selection.second_picked_pos, true, how);
    };
    if (state.selection.first_picked_pos != 0) {
        if (settings.picked_blink_mode) {
            RenderOptions phase;
            phase.erase = state.window.blink_phase == 1;
            paint_picked(phase);
            Timer5->setInterval(phase.erase ? 50 : 350);
        } else {
            RenderOptions highlighted;
            highlighted.highlight_picked = true;
            paint_picked(highlighted);
        }
        if (state.window.blink_stop_request) {
            paint_picked({});
            end_blink_timer();
        }
    } else if (state.window.blink_stop_request) {
        // Nothing blinks: the timer ends here rather than waiting for the
        // next pick of any tool to paint.
        end_blink_timer();
    }
}

void TFenster::start_picked_blink() {
    state.window.blink_stop_request = 0;
    if (Timer5) Timer5->start();
}

void TFenster::end_blink_timer() {
    if (Timer5) Timer5->stop();
    state.window.blink_stop_request = 0;
    saved_timer_states_[2] = false;
}

void TFenster::stop_picked_blink() {
    // A blink that ended while the window was inactive stays ended.
    saved_timer_states_[2] = false;
    if (!Timer5 || !Timer5->isActive()) return;
    end_blink_timer();
    // Through the back buffer where the drawing is kept: the surface gets back
    // what a blink phase erased, with the frame and the grips over it.
    const auto shown = [](int32_t p) { return p >= 1 && p <= store.object_count && is_object_live(p); };
    const int32_t first = state.selection.first_picked_pos, second = state.selection.second_picked_pos;
    if (shown(first)) objektzeichnen(first, true);
    if (state.tool.tool_state == tool_angle_bisector && second != first && shown(second)) objektzeichnen(second, true);
}

void TFenster::marker(double x, double y) {
    if (!Zeichenflaeche) return;
    Canvas& c = Zeichenflaeche->surface_canvas();
    const ViewTransform view = current_view();
    const int32_t px = rnd(view.pixels(x)), py = rnd(view.pixels(y));
    c.move_to(px - 5, py - 5);
    c.line_to(px + 6, py + 6);
    c.move_to(px + 6, py - 5);
    c.line_to(px - 5, py + 6);
    Zeichenflaeche->show_surface();
}

void TFenster::Bildschirmrefresh1Click() {
    state.view.partial_redraw_pending = 0;
    Figurzeichnen();
}

void TFenster::SchnellerRefresh1Click() {
    state.view.draw_to_back_buffer = 1;
    Figurzeichnen();
    if (Eckpanel) {
        QPalette p = Eckpanel->palette();
        p.setColor(QPalette::Window, p.color(QPalette::Button));
        Eckpanel->setPalette(p);
    }
}

void TFenster::LangsamerRefresh1Click() {
    state.view.draw_to_back_buffer = 0;
    Figurzeichnen();
    if (Eckpanel) {
        QPalette p = Eckpanel->palette();
        p.setColor(QPalette::Window, QColor(0, 0, 255));
        Eckpanel->setPalette(p);
    }
}

}  // namespace zk
