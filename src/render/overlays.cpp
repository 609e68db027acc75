/*
 * Paints the rulers, grid, origin and reference point markers, selection frame, grip squares and
 * crosshair over the drawing, and composes the status line text. Each painter takes the present
 * view from current_view, reads the shared state, draws on a canvas from overlay_targets and, when
 * that canvas is the surface, calls the surface_changed hook. Grid, origin and reference point
 * marks can go to the back buffer instead. Frame, crosshair and reference point are inverting
 * marks: a second identical drawing removes them, so what they depend on must stay unchanged
 * between the two. Flags in state.selection record whether frame and grips are on screen, and a
 * snapshot of inputs tells whether the rulers need repainting.
 */
#include "platform/diagnostics.h"
#include "render/overlays.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include <QGuiApplication>
#include <QImage>
#include <QPalette>
#include <QString>

#include "annotation/dimension_numbers.h"
#include "model/geometry/geometry.h"
#include "model/geometry/view_transform.h"
#include "model/settings/list_helpers.h"
#include "model/settings/settings.h"
#include "model/state/services.h"
#include "model/state/state.h"
#include "model/store/attributes.h"
#include "model/store/layer_visibility.h"
#include "model/store/object_store.h"
#include "platform/codepage.h"
#include "platform/qt_canvas.h"

namespace zk {

// The canvases and pictures in here may be null, and the code below tests them before use; a
// missing canvas means that nothing is painted.
OverlayTargets overlay_targets;
StatusLineHooks status_line_hooks;

namespace {

int32_t px(double v) { return round_canvas_px(v); }

// The canvas of the marks that belong to the drawing (grid, origin and
// reference point markers): the back buffer in fast refresh.
Canvas* drawing_canvas() {
    // May be null in either case, so callers test the result. They also compare it with the
    // surface, because surface_changed is called just for marks painted there directly.
    return state.view.draw_to_back_buffer ? overlay_targets.back_buffer : overlay_targets.surface;
}

// The hook's answer wins as long as both sides are positive; otherwise the surface canvas gives
// its own size, and without a canvas the result is a default SurfaceSize.
SurfaceSize surface_extent() {
    if (services.surface_size) {
        const SurfaceSize s = services.surface_size();
        if (s.width > 0 && s.height > 0) return s;
    }
    if (overlay_targets.surface) return {overlay_targets.surface->width(), overlay_targets.surface->height()};
    return {};
}

// Called by the painters once their marks are on the surface; painting that reached the back
// buffer alone does not call it.
void surface_changed() { call_hook(overlay_targets.surface_changed); }

void line(Canvas& c, int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    c.move_to(x1, y1);
    c.line_to(x2, y2);
}

// ---- rulers

// Millimetres per imperial unit. The foot and the yard are the exact
// international values: 305 and 914 would put the rulers off by about 20 mm
// per 100 ft.
double millimetres_per_unit(uint8_t unit) {
    switch (unit) {
        case 5: return 25.4;
        case 6: return 304.8;
        case 7: return 914.4;
        case 8: return 1609000;
        // Metric units (below 5) end up here too, but ruler_steps_for does not use the value for
        // them.
        default: return 1852000;
    }
}

// Ticks or labels of one kind along a ruler: positions s0 + i × step for
// whole i, the ones within 0..length painted; s0 lies within one step before
// 0, or after it where the ruler's zero does. `user` is the user origin's position (its label value is 0). A user
// origin any distance away (a file may give one far beyond the drawing)
// leaves the ticks where they are: only the phase of the steps counts, and
// fmod gives it exactly however far the origin lies.
struct TickRun {
    double s0 = 0;
    double user = 0;
};

// Works out where the ticks of one step size begin. With the user origin at pixel 130 and a step
// of 50, fmod gives 30 and s0 becomes -20, so the visible ticks are 30, 80, 130 and so on, counted
// -2, -1, 0. An origin at -130 gives s0 = -30, and the first visible tick, at 20, counts as 3.
TickRun tick_start(const ViewTransform& view, double zero_px, double user_origin, double step) {
    TickRun run{zero_px, zero_px};
    if (!(step > 0) || !std::isfinite(step)) return run;
    // An origin so far off that its pixel position is not finite is ignored, and the counting
    // stays at the ruler's zero.
    if (user_origin != 0 && std::isfinite(zero_px + view.pixels(user_origin))) run.user += view.pixels(user_origin);
    // From the user origin the ticks run both ways; from the ruler's zero
    // only onwards.
    run.s0 = run.user;
    // Without a user origin and with the ruler's zero on the ruler, s0 stays at zero: a zero at
    // pixel 40 gives no ticks before 40.
    if (user_origin != 0 || run.s0 < 0) {
        const double phase = std::fmod(run.user, step);
        run.s0 = phase > 0 ? phase - step : phase;
    }
    // Only s0 was moved; run.user keeps the full distance, because for_each_tick needs it to
    // number the steps.
    return run;
}

// Calls f(s, k) for every position s = s0 + i × step with 0 <= s <= length;
// k counts the steps from the user origin.
template <class F>
void for_each_tick(const TickRun& run, double step, double length, F f) {
    // The tests are written so that a NaN step or length also ends here. The bound of a million
    // steps keeps a tiny step from looping for very long.
    if (!(step > 0) || !std::isfinite(step) || !std::isfinite(run.s0) || !(length / step < 1e6)) return;
    // Two steps more than fit in the length: one because s0 may lie up to a step before 0, one for
    // the fraction cut off by the conversion.
    const int64_t limit = static_cast<int64_t>(length / step) + 2;
    for (int64_t i = 0; i <= limit; ++i) {
        // Multiplied out from s0 instead of added up, so rounding errors do not gather along the
        // ruler.
        const double s = run.s0 + double(i) * step;
        if (s > length) break;
        // The quotient is a whole number but for rounding error; nearbyint removes that, so labels
        // become exact multiples of the value step.
        if (s >= 0) f(s, std::nearbyint((s - run.user) / step));
    }
}

CanvasColor button_face_colour() {
    const QColor c = QGuiApplication::palette().color(QPalette::Button);
    return canvas_rgb(uint8_t(c.red()), uint8_t(c.green()), uint8_t(c.blue()));
}

constexpr CanvasColor ruler_background = canvas_rgb(238, 255, 255);

// The top ruler on `c`, `width` × `height` pixels; its own x 0 lies
// `origin` pixels right of the canvas's (the unit name's corner left of it).
void paint_top_ruler(Canvas& c, int32_t width, int32_t height, int32_t origin, const RulerSteps& steps,
                     const ViewTransform& view) {
    // The length of the ruler proper, without the corner on its left. Tick positions count from
    // the ruler's own zero, and `at` shifts them to canvas pixels.
    const int32_t w = width - origin;
    const int32_t h = height;
    const auto at = [origin](int32_t x) { return x + origin; };

    c.set_pen_mode(PenMode::copy);
    c.set_pen_style(PenStyle::solid);
    c.set_pen_width(1);
    c.set_pen_colour(button_face_colour());
    c.set_brush_style(BrushStyle::solid);
    c.set_brush_colour(ruler_background);
    c.rectangle({at(-24), 0, at(w), h});
    c.set_pen_colour(canvas_black);

    // The ruler position of the drawing's zero: the surface's offset along the ruler less the
    // view's origin in pixels. It may lie far outside the ruler, which tick_start allows for.
    const double zero = overlay_targets.surface_offset_x - view.origin_pixels_x();
    const double user = state.sheet.user_origin_x;
    // Minor ticks three pixels apart or closer would run into a grey band and are left out; the
    // middle and label ticks are still drawn.
    if (steps.minor > 3)
        for_each_tick(tick_start(view, zero, user, steps.minor), steps.minor, w,
                      [&](double s, double) { line(c, at(px(s)), h - 4, at(px(s)), h); });
    for_each_tick(tick_start(view, zero, user, steps.mid), steps.mid, w,
                  [&](double s, double) { line(c, at(px(s)), h - 8, at(px(s)), h); });

    CanvasFont font;
    font.face = "Arial";
    font.height = 14;
    font.weight = 400;
    c.set_font(font);
    c.set_font_colour(canvas_black);
    c.set_brush_style(BrushStyle::clear);
    c.text_out(at(-22), h - 20, state.sheet.display_unit_name);
    const TickRun labels = tick_start(view, zero, user, steps.label);
    for_each_tick(labels, steps.label, w, [&](double s, double k) {
        double v = k * steps.value_step;
        // Takes away rounding residue at the origin and also turns a negative zero into plain 0
        // before the value becomes text.
        if (std::fabs(v) < 1e-7) v = 0;
        line(c, at(px(s)), h - 12, at(px(s)), h);
        c.text_out(at(px(s)), h - 23, ruler_label_text(v, steps, false));
    });
}

// The counterpart of paint_top_ruler for the y axis, with no corner to leave free, so tick
// positions are canvas rows as they stand. Values are counted downwards here like the pixels;
// ruler_label_text turns their sign, so that labels grow upwards.
void paint_left_ruler(Canvas& c, int32_t width, int32_t height, const RulerSteps& steps, const ViewTransform& view) {
    const int32_t w = width;
    const int32_t h = height;

    c.set_pen_mode(PenMode::copy);
    c.set_pen_style(PenStyle::solid);
    c.set_pen_width(1);
    c.set_pen_colour(button_face_colour());
    c.set_brush_style(BrushStyle::solid);
    c.set_brush_colour(ruler_background);
    c.rectangle({0, 0, w, h});
    c.set_pen_colour(canvas_black);

    const double zero = overlay_targets.surface_offset_y - view.origin_pixels_y();
    const double user = state.sheet.user_origin_y;
    if (steps.minor > 3)
        for_each_tick(tick_start(view, zero, user, steps.minor), steps.minor, h,
                      [&](double s, double) { line(c, w - 4, px(s), w, px(s)); });
    for_each_tick(tick_start(view, zero, user, steps.mid), steps.mid, h,
                  [&](double s, double) { line(c, w - 8, px(s), w, px(s)); });

    CanvasFont font;
    font.face = "Arial";
    font.height = 12;
    font.weight = 400;
    font.escapement = 900;
    c.set_font(font);
    c.set_font_colour(canvas_black);
    c.set_brush_style(BrushStyle::clear);
    const TickRun labels = tick_start(view, zero, user, steps.label);
    for_each_tick(labels, steps.label, h, [&](double s, double k) {
        double v = k * steps.value_step;
        if (std::fabs(v) < 1e-7) v = 0;
        line(c, w - 12, px(s), w, px(s));
        c.text_out(w - 23, px(s), ruler_label_text(v, steps, true));
    });
}

// ---- selection frame

bool box_is_set(const TBox& b) {
    // Tells a real box from one still holding huge starting limits: minima of 10000000 or more, or
    // maxima of -10000000 or less, mean that nothing has been added yet.
    return b.min_x < 10000000.0 && b.min_y < 10000000.0 && b.max_x > -10000000.0 && b.max_y > -10000000.0;
}

void handle(Canvas& c, int32_t x, int32_t y) { c.rectangle({x - 3, y - 3, x + 4, y + 4}); }

// The frame of the selection as draw_selection_frame draws it, in NOT mode:
// drawing it twice gives back the pixels under it.
void paint_selection_figure(Canvas& c, const ViewTransform& view) {
    // The figure depends on this choice, on layer_move_mode, on the box and on the view. If one of
    // them changes while the frame is shown, the second drawing inverts other pixels and leaves
    // remains, so the frame has to be erased first.
    const TBox& box = state.display.show_selection_window ? state.selection.stretch_window : state.selection.selection_box;
    if (!box_is_set(box)) return;
    const int32_t x1 = px(view.pixel_x(box.min_x));
    const int32_t y1 = px(view.pixel_y(box.min_y));
    const int32_t x2 = px(view.pixel_x(box.max_x));
    const int32_t y2 = px(view.pixel_y(box.max_y));
    // Summed as doubles, since two large pixel positions could overflow an int32_t when the view
    // is zoomed in far.
    const int32_t mx = px((double(x1) + double(x2)) / 2.0);
    const int32_t my = px((double(y1) + double(y2)) / 2.0);

    c.set_pen_colour(canvas_black);
    c.set_pen_mode(PenMode::not_dest);
    c.set_brush_style(BrushStyle::clear);
    if (state.display.show_selection_window) {
        c.set_pen_style(PenStyle::dot);
        c.set_pen_width(1);
        c.rectangle({x1 - 1, y1 - 1, x2 + 2, y2 + 2});
        return;
    }
    c.set_pen_style(PenStyle::solid);
    if (state.layers.layer_move_mode) {
        c.set_pen_width(3);
        c.rectangle({x1 - 1, y1 - 1, x2 + 2, y2 + 2});
        return;
    }
    c.set_pen_width(1);
    // Compared in drawing units, not pixels: a thin box whose sides round to the same pixel still
    // counts as having a width. A box that is a single point gets no handles at all.
    const bool has_width = box.min_x != box.max_x;
    const bool has_height = box.min_y != box.max_y;
    if (has_width && has_height) {
        handle(c, x1, y1);
        handle(c, x2, y1);
        handle(c, x1, y2);
        handle(c, x2, y2);
        c.set_pen_style(PenStyle::dot);
        // The dotted sides leave gaps where the corner and middle handles sit. In NOT mode a pixel
        // crossed by both a line and a handle would be inverted twice and vanish.
        for (const int32_t y : {y1, y2}) {
            line(c, x1 + 4, y, mx - 3, y);
            line(c, mx + 4, y, x2 - 3, y);
        }
        for (const int32_t x : {x1, x2}) {
            line(c, x, y1 + 4, x, my - 3);
            line(c, x, my + 4, x, y2 - 3);
        }
        c.set_pen_style(PenStyle::solid);
        line(c, mx - 5, my, mx + 6, my);
        line(c, mx, my - 5, mx, my + 6);
        c.ellipse({mx - 2, my - 2, mx + 3, my + 3});
    }
    // Middle handles are left out for flowing texts. A flat box has passed over the corner handles
    // above, so a horizontal line gets just the two at its ends, where my equals y1 and y2.
    if (!state.selection.flowing_text_in_selection) {
        if (has_width) {
            handle(c, x1, my);
            handle(c, x2, my);
        }
        if (has_height) {
            handle(c, mx, y1);
            handle(c, mx, y2);
        }
    }
}

// Pixel of a grip point or of last_point (drawing units divided by the zoom).
CanvasPoint scaled_point_pixel(const ViewTransform& view, const TPointD& p) {
    const TPointD q = view.pixel_of_absolute(p);
    return {px(q.x), px(q.y)};
}

void paint_grip_squares(Canvas& c, const ViewTransform& view) {
    // The count is clamped to the array, so a stale or negative grip_count cannot index outside
    // grip_points.
    const int32_t n = std::clamp<int32_t>(state.selection.grip_count, 0, int32_t(state.selection.grip_points.size()));
    for (int32_t i = 0; i < n; ++i) {
        const CanvasPoint p = scaled_point_pixel(view, state.selection.grip_points[size_t(i)]);
        c.fill_rect({p.x - 4, p.y - 4, p.x + 5, p.y + 5});
    }
}

// The back buffer's pixels of every grip square copied onto the surface;
// false when the drawing is not kept there or the pictures are no rasters.
bool restore_grip_squares(Canvas& surface) {
    auto* target = dynamic_cast<QtCanvas*>(&surface);
    Canvas* back = overlay_targets.back_buffer;
    const QImage* source = back ? back->raster_image() : nullptr;
    // Needs the drawing in the back buffer, a Qt surface to paint on and a raster to copy from. On
    // false nothing has been touched, and erase_grip_marks falls back to inverting.
    if (!state.view.draw_to_back_buffer || !target || !source) return false;
    QPainter& p = target->painter();
    // The clip, transform and composition mode set below are for this copy alone; restore() gives
    // the painter back as the canvas had it.
    p.save();
    p.setClipping(false);
    p.resetTransform();
    // Source mode replaces the pixels outright, without blending them over the black squares.
    p.setCompositionMode(QPainter::CompositionMode_Source);
    const ViewTransform view = current_view();
    const int32_t n = std::clamp<int32_t>(state.selection.grip_count, 0, int32_t(state.selection.grip_points.size()));
    for (int32_t i = 0; i < n; ++i) {
        const CanvasPoint c = scaled_point_pixel(view, state.selection.grip_points[size_t(i)]);
        // Nine pixels each way, the same square that paint_grip_squares fills from -4 up to +5.
        // The one rectangle serves as source and target, so back buffer and surface must share
        // their pixel coordinates.
        const QRect r(c.x - 4, c.y - 4, 9, 9);
        p.drawImage(r.topLeft(), *source, r);
    }
    p.restore();
    return true;
}

// Whole j with lo <= a + j × b <= hi, widened by one step each side.
struct JRange {
    // The defaults form an empty range, hi below lo, so a loop over it does not run.
    int64_t lo = 0, hi = -1;
};
// With a = 10, b = 5 and limits -2 and 102 the exact bounds are -2.4 and 18.4, which widen to -4
// and 20. The spare steps absorb rounding at the edges; the caller draws a few dots just off the
// surface at worst.
JRange j_range(double a, double b, double lo, double hi) {
    constexpr double big = 4.0e12;
    // With practically no step all j give the same place: either the whole range fits or none of
    // it.
    if (std::fabs(b) < 1e-12) return (a >= lo && a <= hi) ? JRange{-int64_t(big), int64_t(big)} : JRange{};
    double j1 = (lo - a) / b, j2 = (hi - a) / b;
    if (j1 > j2) std::swap(j1, j2);
    // Clamped before the conversion, because a double beyond the range of int64_t must not be
    // converted to it.
    j1 = std::clamp(std::floor(j1) - 1, -big, big);
    j2 = std::clamp(std::ceil(j2) + 1, -big, big);
    return {int64_t(j1), int64_t(j2)};
}

// A status field cut at `limit` characters.
QString cut(const QString& text, int limit) { return text.size() > limit ? text.left(limit) : text; }

}  // namespace

// Meant for XOR drawing, where the colour seen differs from the one set: over white, 0,255,255
// leaves 255,0,0, which is red, and the default white leaves black.
CanvasColor mark_colour(uint8_t choice) {
    switch (choice) {
        case 0: return canvas_rgb(0, 255, 255);
        case 1: return canvas_rgb(255, 0, 255);
        case 2: return canvas_rgb(255, 255, 0);
        default: return canvas_rgb(255, 255, 255);
    }
}

RulerSteps compute_ruler_steps(const ViewTransform& view) {
    // With rulers at scale a pixel stands for zoom times drawing_scale millimetres, so the labels
    // show real sizes instead of sizes on paper.
    const double z = settings.rulers_at_scale ? view.zoom * state.sheet.drawing_scale : view.zoom;
    return ruler_steps_for(z, millimetres_per_unit(state.sheet.display_unit), 4);
}

// Finds tick distances in pixels, and the value between two labels, for z millimetres per pixel.
// Each branch starts from a tiny step and enlarges all distances together with value_step until
// the ticks are far enough apart, so distances and label values stay in proportion. The guards end
// the loops when z is so large that the wanted distance is never reached.
RulerSteps ruler_steps_for(double z, double unit_mm, double metric_minor_min) {
    RulerSteps r;
    if (!(z > 0) || !std::isfinite(z)) return r;
    if (state.sheet.display_unit < 5) {
        // With z = 0.1 and a minimum of 4, minor starts at 0.001 pixels and reaches 10 after four
        // rounds. That is one millimetre, so labels stand 100 pixels apart and value_step is 10
        // times the unit factor.
        r.minor = 0.0001 / z;
        r.value_step = 0.001 * state.sheet.display_unit_factor;
        for (int guard = 0; r.minor < metric_minor_min && guard < 40; ++guard) {
            r.minor *= 10;
            r.value_step *= 10;
        }
        r.label = 10 * r.minor;
        r.mid = 5 * r.minor;
        return r;
    }
    const double u = unit_mm;
    if (state.dimension.current_dimension_settings.decimal_imperial == 1) {
        // For inches at z = 0.1, label starts at 0.0254 pixels; three rounds bring minor to 2.54
        // and label to 25.4, with value_step at 0.1. The ruler painters then skip the minor ticks,
        // as they draw them just above 3 pixels.
        r.label = u / z / 10000;
        r.minor = r.label / 10;
        r.mid = r.label / 2;
        r.value_step = 0.0001;
        for (int guard = 0; r.minor < 2 && guard < 40; ++guard) {
            r.label *= 10;
            r.minor *= 10;
            r.mid *= 10;
            r.value_step *= 10;
        }
        return r;
    }
    // Starts at 1/2048 of a unit and doubles, so labels fall on binary fractions. For inches at z
    // = 0.1, nine doublings give 63.5 pixels per label and a value_step of 1/4.
    r.label = u / z / 2048;
    r.minor = r.label / 16;
    r.mid = r.label / 2;
    r.value_step = 1.0 / 2048;
    const bool miles = state.sheet.display_unit >= 8;
    for (int guard = 0; r.label < 36 && guard < 200; ++guard) {
        // From one whole unit on, units 8 and above go up in tens instead of doublings. Eleven
        // doublings of 1/2048 give exactly 1, so the comparison is not upset by rounding.
        const double f = (miles && r.value_step >= 1) ? 10 : 2;
        r.label *= f;
        r.minor *= f;
        r.mid *= f;
        r.value_step *= f;
    }
    return r;
}

std::string ruler_label_text(double v, const RulerSteps& steps, bool left_ruler) {
    const bool metric = state.sheet.display_unit < 5;
    const bool fractions = !metric && state.dimension.current_dimension_settings.decimal_imperial != 1;
    // Imperial values are written as fractions unless decimal_imperial is 1. The sign is turned
    // for the left ruler before formatting, as its values arrive counted downwards.
    if (fractions) return format_imperial_fraction(round_ten_thousandths(left_ruler ? -v : v));
    // + 0.0: a label of -0 reads 0.
    if (left_ruler) return float_to_text(-std::nearbyint(v * 1000) / 1000 + 0.0);
    if (metric && steps.value_step >= 1) return float_to_text(v + 0.0);
    if (metric) return float_to_text(std::nearbyint(v * 100) / 100 + 0.0);
    return float_to_text(std::nearbyint(v * 1000) / 1000 + 0.0);
}

namespace {

// Everything a ruler paint reads: rulers painted for other inputs than the
// present ones are stale.
struct RulerInputs {
    // A setting that newly affects the rulers needs a field here and a line in ruler_inputs.
    // Without both, the comparison finds no difference and draw_rulers_if_stale leaves the old
    // picture standing.
    ViewTransform view;
    double drawing_scale = 0, unit_factor = 0, user_origin_x = 0, user_origin_y = 0;
    uint8_t unit = 0, at_scale = 0, decimal_imperial = 0;
    std::string unit_name;
    int32_t top_origin = 0, offset_x = 0, offset_y = 0;
    int32_t top_width = 0, top_height = 0, left_width = 0, left_height = 0;
    bool operator==(const RulerInputs&) const = default;
};

RulerInputs ruler_inputs() {
    RulerInputs r;
    r.view = current_view();
    r.drawing_scale = state.sheet.drawing_scale;
    r.unit_factor = state.sheet.display_unit_factor;
    r.user_origin_x = state.sheet.user_origin_x;
    r.user_origin_y = state.sheet.user_origin_y;
    r.unit = state.sheet.display_unit;
    r.at_scale = settings.rulers_at_scale ? 1 : 0;
    r.decimal_imperial = state.dimension.current_dimension_settings.decimal_imperial;
    r.unit_name = state.sheet.display_unit_name;
    r.top_origin = overlay_targets.ruler_top_origin;
    r.offset_x = overlay_targets.surface_offset_x;
    r.offset_y = overlay_targets.surface_offset_y;
    // A missing picture counts as size 0, so adding, removing or resizing a ruler picture makes
    // the rulers stale.
    if (overlay_targets.ruler_top) {
        r.top_width = overlay_targets.ruler_top->width();
        r.top_height = overlay_targets.ruler_top->height();
    }
    if (overlay_targets.ruler_left) {
        r.left_width = overlay_targets.ruler_left->width();
        r.left_height = overlay_targets.ruler_left->height();
    }
    return r;
}

// What the rulers were last painted for; none while a paint was skipped.
std::optional<RulerInputs> rulers_painted_for;

}  // namespace

// Paints whichever of the two pictures is not null, from the state as it is now. It does not note
// what was painted; draw_rulers does that for the pictures in overlay_targets.
void paint_ruler_pictures(QImage& top, QImage& left) {
    const ViewTransform view = current_view();
    const RulerSteps steps = compute_ruler_steps(view);
    if (!top.isNull()) {
        QtCanvas c(top, DrawTarget::other);
        paint_top_ruler(c, top.width(), top.height(), overlay_targets.ruler_top_origin, steps, view);
    }
    if (!left.isNull()) {
        QtCanvas c(left, DrawTarget::other);
        paint_left_ruler(c, left.width(), left.height(), steps, view);
    }
}

// Paints straight onto a given canvas at a given size, leaving the stored ruler steps and the
// record of the last paint alone.
void paint_top_ruler_on(Canvas& c, int32_t width, int32_t height) {
    const ViewTransform view = current_view();
    paint_top_ruler(c, width, height, overlay_targets.ruler_top_origin, compute_ruler_steps(view), view);
}

void paint_left_ruler_on(Canvas& c, int32_t width, int32_t height) {
    const ViewTransform view = current_view();
    paint_left_ruler(c, width, height, compute_ruler_steps(view), view);
}

void draw_rulers() {
    if (state.ops.operation_busy) {
        // Painted once the operation is over (draw_rulers_if_stale).
        rulers_painted_for.reset();
        return;
    }
    try {
        // Cleared first and set again after the painting: if an exception comes in between, the
        // rulers remain stale and the next draw_rulers_if_stale tries again.
        rulers_painted_for.reset();
        const ViewTransform view = current_view();
        const RulerSteps steps = compute_ruler_steps(view);
        state.view.ruler_minor_step = steps.minor;
        state.view.ruler_mid_step = steps.mid;
        state.view.ruler_label_step = steps.label;
        QImage none;
        // An empty picture stands in for a ruler that has none, and paint_ruler_pictures skips it.
        // Both arguments may refer to the same empty one, since nothing is written to it.
        paint_ruler_pictures(overlay_targets.ruler_top ? *overlay_targets.ruler_top : none,
                             overlay_targets.ruler_left ? *overlay_targets.ruler_left : none);
        rulers_painted_for = ruler_inputs();
    } catch (...) {
        record_current_exception("linealzeichnen");
        // A ruler that cannot be painted stays as it was.
    }
    // Reached after a failed paint as well, but not when a busy operation put the painting off.
    call_hook(overlay_targets.rulers_changed);
}

bool rulers_stale() { return !rulers_painted_for || !(*rulers_painted_for == ruler_inputs()); }

void draw_rulers_if_stale() {
    if (!state.display.rulers_on || state.ops.operation_busy || !rulers_stale()) return;
    draw_rulers();
}

void draw_grid() {
    Canvas* canvas = drawing_canvas();
    if (!canvas) return;
    Canvas& c = *canvas;
    const ViewTransform view = current_view();
    const double sx = view.pixels(state.snap.grid_spacing_x);
    const double sy = view.pixels(state.snap.grid_spacing_y);
    const SurfaceSize size = surface_extent();
    const double w = size.width, h = size.height;

    float angle = state.snap.grid_angle;
    // Brings the angle into -90..90, keeping the right angle itself: 135 becomes 45, 180 becomes
    // 90 and -135 becomes -45. An angle that is not finite counts as 0.
    if (std::isfinite(angle)) {
        if (angle > 90) angle = std::fmod(angle, 90.0f) == 0 ? 90 : std::fmod(angle, 90.0f);
        if (angle < -90) angle = std::fmod(angle, 90.0f) == 0 ? -90 : std::fmod(angle, 90.0f);
    } else {
        angle = 0;
    }
    // Dots five pixels apart or closer are not drawn, nor is a grid with a NaN or infinite
    // spacing. The pen is left in the same mode as after a full drawing.
    if (!(sx > 5) || !(sy > 5) || !std::isfinite(sx) || !std::isfinite(sy)) {
        c.set_pen_mode(PenMode::black);
        return;
    }
    const double gx = view.pixel_x(state.snap.grid_origin_x);
    const double gy = view.pixel_y(state.snap.grid_origin_y);

    if (angle == 0) {
        // The first row or column before the surface: the last one below 0.
        const auto first_before = [](double g, double step) {
            // With g = 130 and a step of 50 this gives 130 - 3 × 50 = -20. A negative g is
            // returned as it is, however far before the surface it lies; the starting i and j
            // below skip that distance.
            return g >= 0 ? g - (std::floor(g / step) + 1) * step : g;
        };
        double y0 = first_before(gy, sy);
        while (y0 >= 0) y0 -= sy;
        double x0 = first_before(gx, sx);
        while (x0 >= 0) x0 -= sx;
        // Rows y0 + i × sy for i >= 1 while y0 + (i - 1) × sy + sy <= H.
        int64_t i = std::max<int64_t>(1, static_cast<int64_t>(std::floor(-y0 / sy)));
        for (;; ++i) {
            const double y = y0 + double(i) * sy;
            if (y > h) break;
            // Dots exactly on the border of the surface are left out, so a row at 0 or at the full
            // height is passed over.
            if (!(y > 0 && y < h)) continue;
            int64_t j = std::max<int64_t>(1, static_cast<int64_t>(std::floor(-x0 / sx)));
            for (;; ++j) {
                const double x = x0 + double(j) * sx;
                if (x > w) break;
                if (x > 0 && x < w) c.set_pixel(px(x), px(y), canvas_black);
            }
        }
    } else {
        const double s = sin_deg(angle), co = cos_deg(angle);
        double y0 = gy, x0 = gx;
        // A turned grid needs rows and columns from well outside to fill the corners, so it runs
        // from just below -H to 2H. With gy = 130, H = 100 and sy = 50 the start is 130 - 250 =
        // -120.
        if (y0 >= -h) y0 -= (std::floor((y0 + h) / sy) + 1) * sy;
        while (y0 >= -h) y0 -= sy;
        if (x0 >= -w) x0 -= (std::floor((x0 + w) / sx) + 1) * sx;
        while (x0 >= -w) x0 -= sx;
        for (int64_t i = 1;; ++i) {
            const double y = y0 + double(i) * sy;
            if (y > 2 * h) break;
            // A dot dx, dy away from the grid origin is turned to gx + dx·co + dy·s and gy + dy·co
            // - dx·s, with pixel y running down. At 90 degrees each step along a row therefore
            // moves straight up by sx.
            const double dy = y - gy;
            // Dot j of the row lies at (ax + j × bx, ay + j × by). Its columns
            // run from j = 1 and stop at the first x beyond 2W or dot beyond W.
            const double ax = gx + dy * s + (x0 - gx) * co, bx = sx * co;
            const double ay = gy + dy * co - (x0 - gx) * s, by = -sx * s;
            if (px(ax + bx) > w && bx < 0) continue;  // the first dot already stops the row
            // Only the dots that can land on the surface are visited.
            const JRange on_x = j_range(ax, bx, -2, w + 2);
            const JRange on_y = j_range(ay, by, -2, h + 2);
            // A dot must meet both ranges. At least one of them is narrow: sx is above 5 and sine
            // and cosine are not both near 0, so bx and by cannot both fall into the no-step case
            // of j_range.
            const int64_t lo = std::max<int64_t>({1, on_x.lo, on_y.lo});
            const int64_t hi = std::min(on_x.hi, on_y.hi);
            for (int64_t j = lo; j <= hi; ++j) {
                const double x = x0 + double(j) * sx;
                const int32_t pxx = px(ax + double(j) * bx);
                if (x > 2 * w || pxx > w) break;
                c.set_pixel(pxx, px(ay + double(j) * by), canvas_black);
            }
        }
    }
    c.set_pen_mode(PenMode::black);
    if (&c == overlay_targets.surface) surface_changed();
}

void refresh_status_line(int phase) {
    // With both displays off the status text is not touched, and what it showed before stays.
    if (state.display.coordinate_display != 0 || state.display.show_sizes == 1) {
        // The hooks fill status_fields. Clearing the fields first keeps old text out of those that
        // no hook writes this time, such as the sizes in a phase outside 1 to 4.
        for (std::string& f : state.window.status_fields) f.clear();
        if (state.display.coordinate_display == 1)
            call_hook(status_line_hooks.format_status_absolute_position);
        else if (state.display.coordinate_display == 2)
            call_hook(status_line_hooks.format_status_relative_position);
        if (state.display.show_sizes == 1) {
            if (phase == 1)
                call_hook(status_line_hooks.format_status_measures_before_first);
            else if (phase == 2)
                call_hook(status_line_hooks.format_status_measures_after_first);
            else if (phase == 3)
                call_hook(status_line_hooks.format_status_measures_after_second);
            else if (phase == 4)
                call_hook(status_line_hooks.format_status_measures_after_third);
        }
        QString text = "  ";
        // The greatest length the text may have so far: 2 for the indent, then status_field_chars
        // per field and 3 per gap. Short fields are not padded, so the ones after them move left.
        int limit = 2;
        for (size_t k = 0; k < state.window.status_fields.size(); ++k) {
            if (k > 0) {
                limit += 3;
                text = cut(text + "   ", limit);
            }
            limit += status_field_chars;
            text = cut(text + cut(to_qstring(state.window.status_fields[k]), status_field_chars), limit);
        }
        if (overlay_targets.set_status_text) overlay_targets.set_status_text(from_qstring(text));
    }
    // The panel shows the point a click would give, whatever the switches say.
    if (overlay_targets.coord_entry_visible && overlay_targets.coord_entry_visible())
        call_hook(status_line_hooks.fill_coord_entry_fields);
}

void draw_selection_frame() {
    // A second drawing would invert the frame away again, so the flag has to stay in step with
    // what is on the surface.
    if (state.selection.selection_frame_shown) return;
    if (Canvas* c = overlay_targets.surface) {
        paint_selection_figure(*c, current_view());
        // Drawing the figure left the pen in NOT mode; what draws on the surface next finds the
        // XOR pen.
        set_xor_pen(*c);
        surface_changed();
    }
    state.selection.selection_frame_shown = 1;
}

void erase_selection_frame() {
    // With a back buffer the frame is wiped by copying the drawing over the surface, whether or
    // not a frame was shown. Without one it is inverted a second time, and just when the flag says
    // it is there.
    if (state.view.draw_to_back_buffer) call_hook(services.copy_back_buffer_to_surface);
    Canvas* c = overlay_targets.surface;
    if (!state.view.draw_to_back_buffer && state.selection.selection_frame_shown && c) {
        paint_selection_figure(*c, current_view());
        c->set_pen_style(PenStyle::solid);
        surface_changed();
    }
    state.selection.selection_frame_shown = 0;
    if (c) c->set_pen_width(1);
}

void draw_grip_marks() {
    // In back buffer mode the squares are painted again even when flagged as shown, since a copy
    // of the buffer may have covered them. Solid black can be painted twice without harm, unlike
    // an inverting mark.
    if (state.selection.grip_marks_shown && !state.view.draw_to_back_buffer) return;
    if (Canvas* c = overlay_targets.surface) {
        c->set_pen_style(PenStyle::clear);
        c->set_pen_mode(PenMode::black);
        c->set_brush_style(BrushStyle::solid);
        c->set_brush_colour(canvas_black);
        paint_grip_squares(*c, current_view());
        set_xor_pen(*c);
        surface_changed();
    }
    state.selection.grip_marks_shown = 1;
}

void erase_grip_marks() {
    if (!state.selection.grip_marks_shown) return;
    if (Canvas* c = overlay_targets.surface) {
        // The drawing under the squares is in the back buffer: it comes back
        // as it was, not as white holes.
        if (restore_grip_squares(*c)) {
            c->set_pen_mode(PenMode::not_dest);
            c->set_brush_style(BrushStyle::solid);
            surface_changed();
            state.selection.grip_marks_shown = 0;
            return;
        }
        // Without a usable back buffer the black squares are inverted to white. The grip points
        // and the view must still be those used for drawing, or other places get inverted.
        c->set_pen_style(PenStyle::clear);
        c->set_brush_style(BrushStyle::solid);
        c->set_pen_colour(canvas_black);
        c->set_pen_mode(PenMode::not_dest);
        paint_grip_squares(*c, current_view());
        c->set_pen_style(PenStyle::solid);
        surface_changed();
    }
    state.selection.grip_marks_shown = 0;
}

// Calling this again with the same position, mode, colour choice and surface size takes the
// crosshair away.
void draw_xor_crosshair(double x, double y) {
    if (state.tool.dialog_just_closed) {
        // Nothing is drawn, and -1, -1 replaces the stored position, so the old one no longer
        // stands for a crosshair on the surface.
        state.view.crosshair_pos = {-1, -1};
        return;
    }
    Canvas* canvas = overlay_targets.surface;
    if (!canvas) return;
    Canvas& c = *canvas;
    const int32_t cx = px(x), cy = px(y);
    set_xor_pen(c);
    c.set_pen_colour(mark_colour(state.display.crosshair_colour_choice));
    if (state.display.crosshair_mode == 1) {
        const SurfaceSize size = surface_extent();
        line(c, 0, cy, size.width, cy);
        line(c, cx, 0, cx, size.height);
    } else {
        line(c, cx - 5, cy, cx + 6, cy);
        line(c, cx, cy - 5, cx, cy + 6);
    }
    // The pen goes back to the colour used for drawing, since the same surface canvas serves the
    // other XOR marks.
    c.set_pen_colour(mark_colour(state.display.drawing_colour_choice));
    surface_changed();
}

void draw_origin_marker() {
    Canvas* canvas = drawing_canvas();
    if (!canvas) return;
    Canvas& c = *canvas;
    // Copy mode, so this marker becomes part of the picture: painting it twice changes nothing,
    // and it goes away by redrawing the drawing.
    c.set_pen_mode(PenMode::copy);
    c.set_pen_style(PenStyle::solid);
    c.set_pen_colour(canvas_black);
    c.set_pen_width(1);
    c.set_brush_style(BrushStyle::clear);
    const ViewTransform view = current_view();
    const double x = view.pixel_x(state.sheet.user_origin_x);
    const double y = view.pixel_y(state.sheet.user_origin_y);
    line(c, px(x - 10), px(y), px(x + 11), px(y));
    line(c, px(x), px(y - 10), px(x), px(y + 11));
    c.ellipse({px(x - 6), px(y - 6), px(x + 7), px(y + 7)});

    constexpr double deg = 3.14159265358979323846 / 180.0;
    for (const float a : {view.axes_angle, view.axes_angle + 90.0f}) {
        const CanvasPoint tip{px(x + 30 * cos_deg(a)), px(y - 30 * sin_deg(a))};
        line(c, px(x), px(y), tip.x, tip.y);
        // Direction from the tip back to the base of the arrowhead. For axis angle 0 the tip lies
        // at x + 30, phi is -90 degrees and the base is 10 pixels to the left; the corners lie 5
        // pixels above and below it, at x + 20.
        const double phi = (double(a) - 90) * deg;
        const CanvasPoint base{px(tip.x + 10 * std::sin(phi)), px(tip.y + 10 * std::cos(phi))};
        const CanvasPoint head[3] = {
            {base.x + px(5 * std::sin(phi + 90 * deg)), base.y + px(5 * std::cos(phi + 90 * deg))},
            tip,
            {base.x + px(5 * std::sin(phi + 270 * deg)), base.y + px(5 * std::cos(phi + 270 * deg))},
        };
        c.set_brush_style(BrushStyle::solid);
        c.set_brush_colour(canvas_black);
        c.polygon(head);
        c.set_brush_style(BrushStyle::clear);
    }
    set_xor_pen(c);
    if (&c == overlay_targets.surface) surface_changed();
}

void draw_reference_point_marker(bool on_surface) {
    if (state.display.show_reference_point != 1) return;
    // The caller can force the surface with on_surface. The XOR drawing removes the marker on a
    // second call, provided that last_point, the view, the colour choice and the target canvas are
    // the same.
    const bool to_back_buffer = !on_surface && state.view.draw_to_back_buffer;
    Canvas* canvas = to_back_buffer ? overlay_targets.back_buffer : overlay_targets.surface;
    if (!canvas) return;
    Canvas& c = *canvas;
    const CanvasColor colour = mark_colour(state.display.ref_point_colour_choice);
    set_xor_pen(c);
    c.set_pen_colour(colour);
    // The surface (when the marker goes to the back buffer) keeps the same pen.
    if (overlay_targets.surface && overlay_targets.surface != &c) xor_surface(colour);
    const CanvasPoint r = scaled_point_pixel(current_view(), state.tool.last_point);
    line(c, r.x - 4, r.y - 4, r.x + 5, r.y + 5);
    line(c, r.x + 5, r.y - 4, r.x - 4, r.y + 5);
    c.set_pen_colour(mark_colour(state.display.drawing_colour_choice));
    if (to_back_buffer) {
        try {
            // Brings the marker onto the screen. A failing copy is recorded and not passed on, so
            // the crosshair position below is reset in either case.
            call_hook(services.copy_back_buffer_to_surface);
        } catch (...) {
            record_current_exception("draw_reference_point_marker");
        }
        // The copy has replaced the surface's pixels and any crosshair with them; XORing at the
        // old position would draw one instead of erasing it.
        state.view.crosshair_pos = {-1, -1};
    } else {
        surface_changed();
    }
}

// Gives the surface with the XOR pen set, or null without a surface, which callers have to test.
// The colour is set after the pen mode, so a requested colour is the one that stays.
Canvas* xor_surface(std::optional<CanvasColor> colour) {
    Canvas* c = overlay_targets.surface;
    if (!c) return nullptr;
    set_xor_pen(*c);
    if (colour) c->set_pen_colour(*colour);
    return c;
}

// Decides whether object n is shown, by tests that must all pass: a number in use, a step that the
// current undo position includes, a visible layer and sub-layer, and the display switch of its
// kind.
bool is_object_displayable(int32_t n) {
    if (n < 1 || n > store.object_positions_used) return false;
    const int8_t step = get_object_step(n);
    // An object whose step is above undo_step_current does not exist at the present undo position,
    // and one with a step below 1 is not shown at any.
    if (step < 1 || step > store.undo_step_current) return false;
    const bool guide = is_guide_line(n);
    if (!layer_and_sub_layer_shown(get_object_layer(n), get_object_sub_layer(n), guide)) return false;
    const TObjectKind kind = get_object_kind(n);
    const int8_t style = get_object_line_style(n);
    switch (kind) {
        case kind_dimension: return state.display.show_dimensions;
        case kind_bitmap: return state.display.show_bitmaps;
        case kind_gradient: return state.display.show_gradients;
        case kind_text:
        case kind_flowing_text: return state.display.show_texts;
        case kind_line: return (style >= 50 && style <= 69) ? state.display.show_guide_lines : state.display.show_lines;
        case kind_bezier:
        case kind_spline:
            // Curves have to pass their own switch first and then the same style test as arcs and
            // polygons: a hatched spline needs both show_curves and show_hatches.
            if (!state.display.show_curves) return false;
            [[fallthrough]];
        case kind_arc:
        case kind_polygon:
            // A negative style marks a filled shape, and the hatch entry decides between the two
            // switches: empty means a plain fill. A positive style follows the line switch, and
            // style 0 is shown whatever the switches say.
            if (style < 0) return get_shape_hatch(n).empty() ? state.display.show_fills : state.display.show_hatches;
            if (style > 0) return state.display.show_lines;
            return true;
        default: return true;
    }
}

// Hands each hook's name to the visitor, with true when a function is set, so a caller can find
// the hooks that are still empty.
void StatusLineHooks::for_each_hook(const HookVisitor& visit) const {
    visit("format_status_absolute_position", bool(format_status_absolute_position));
    visit("format_status_relative_position", bool(format_status_relative_position));
    visit("format_status_measures_before_first", bool(format_status_measures_before_first));
    visit("format_status_measures_after_first", bool(format_status_measures_after_first));
    visit("format_status_measures_after_second", bool(format_status_measures_after_second));
    visit("format_status_measures_after_third", bool(format_status_measures_after_third));
    visit("fill_coord_entry_fields", bool(fill_coord_entry_fields));
}
// Every member is a hook: one added without its line above fails here.
static_assert(sizeof(StatusLineHooks) == 7 * sizeof(std::function<void()>));

// The struct also holds canvases, pictures and offsets, so its size does not give the number of
// hooks as it does above; a new hook needs its line added here by hand.
void OverlayTargets::for_each_hook(const HookVisitor& visit) const {
    visit("surface_changed", bool(surface_changed));
    visit("rulers_changed", bool(rulers_changed));
    visit("set_status_text", bool(set_status_text));
    visit("coord_entry_visible", bool(coord_entry_visible));
}

}  // namespace zk
