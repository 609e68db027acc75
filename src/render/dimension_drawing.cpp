/*
 * Draws dimensions of each kind onto a canvas: number, tolerances, lines and terminators. A drawer
 * first builds a DimensionFrame, which converts the settings to pixels and puts the canvas back at
 * the end, then has the layout functions place the number, and finally strokes around it.
 * draw_dimension_of_kind picks the drawer. The working set of settings is shared and changed on
 * the way: prepare_dimension_drawing scales its text offset in place and must run once between
 * evaluation and drawing, and the frame clears its measure value afterwards.
 */
#include "render/dimension_drawing.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "annotation/dimension_evaluation.h"
#include "annotation/dimension_layout.h"
#include "model/geometry/geometry.h"
#include "model/state/state.h"
#include "platform/canvas.h"
#include "render/curves.h"
#include "render/render_context.h"
#include "render/strokes.h"
#include "render/text_rendering.h"

namespace zk {

namespace {

constexpr TColor white = rgb(255, 255, 255);

// ---- vectors in view pixels

TPointD operator+(TPointD a, TPointD b) { return {a.x + b.x, a.y + b.y}; }
TPointD operator-(TPointD a, TPointD b) { return {a.x - b.x, a.y - b.y}; }
TPointD operator*(TPointD a, double k) { return {a.x * k, a.y * k}; }

// The screen vector of direction angle a: (cos a, -sin a).
TPointD dir(double a) { return {double(cos_deg(float(a))), -double(sin_deg(float(a)))}; }
// Geometry stays fractional until it passes through here, so rounding errors do not add up from
// step to step.
CanvasPoint px(TPointD p) { return {round_px(p.x), round_px(p.y)}; }
double length_of(TPointD v) { return std::hypot(v.x, v.y); }
float angle_of(TPointD from, TPointD to) { return compute_line_angle(from.x, from.y, to.x, to.y); }
// Also the guard before dividing by a length: two points on different pixels cannot have distance
// 0.
bool same_pixel(TPointD a, TPointD b) { return px(a) == px(b); }

void line(Canvas& canvas, TPointD a, TPointD b) {
    const CanvasPoint pa = px(a), pb = px(b);
    canvas.move_to(pa.x, pa.y);
    canvas.line_to(pb.x, pb.y);
}

void set_pen(Canvas& canvas, int32_t width, TColor colour) {
    canvas.set_pen_width(width);
    canvas.set_pen_style(PenStyle::solid);
    canvas.set_pen_colour(colour);
}

// What every drawer works with: colours, pens and sizes in pixels.
struct DimensionFrame {
    Canvas& canvas;
    bool erase;            // the pass erases: everything white
    // Follows the pass as well: the constructor makes it white when erase is set.
    TColor colour;         // white while an object is erased
    TColor number_colour;  // the edit colour for edited numbers
    double zoom;
    int32_t line_width, ext_width, terminator_width, object_width;
    // Line overshoot, extension line overshoot, extension line length and terminator size, each
    // divided by the zoom to give pixels: a setting of 2 at zoom 0.5 is 4 pixels.
    double ov, eov, elen, ts;
    // Font sizes of the number and of the tolerances.
    int32_t th, th2;
    // A reference into the working set, not a copy: what a drawer changes here stays changed for
    // the caller.
    TCurrentDimensionSettings& s;
    CanvasFont saved_font;

    DimensionFrame(RenderContext& rc, const DimensionInForce& w, TColor object_colour, uint8_t pen)
        : canvas(rc.canvas), erase(rc.options.erase), zoom(rc.view.safe_zoom()), s(w.settings) {
        colour = erase ? white : object_colour;
        // An edited number gets the edit colour, but on a printer only if edit_print is set. An
        // erasing pass is white before either is looked at.
        const TVermassOpt& in_force = state.attributes.dimension_settings;
        if (erase)
            number_colour = white;
        else if (w.number_edited_shown &&
                 !(!in_force.edit_print && canvas.target() == DrawTarget::printer))
            number_colour = TColor(in_force.edit_colour);
        else
            number_colour = colour;
        line_width = dimension_pen_pixels(s.line_pen, zoom);
        ext_width = dimension_pen_pixels(s.ext_line_pen, zoom);
        terminator_width = dimension_pen_pixels(s.terminator_pen, zoom);
        object_width = dimension_pen_pixels(pen, zoom);
        ov = s.line_overshoot / zoom;
        eov = s.ext_line_overshoot / zoom;
        elen = s.ext_line_length / zoom;
        ts = s.terminator_size / zoom;
        th = dimension_font_pixels(s.text_height, zoom);
        th2 = dimension_font_pixels(s.tolerance_text_height, zoom);
        saved_font = canvas.font();
    }
    // Runs on every way out of a drawer, also when the arc drawer finds nothing to draw, so the
    // promised canvas state and the zero measure value hold there too.
    ~DimensionFrame() {
        canvas.set_font(saved_font);
        canvas.set_brush_style(BrushStyle::solid);
        s.measure_value = 0;
    }
    DimensionFrame(const DimensionFrame&) = delete;
    DimensionFrame& operator=(const DimensionFrame&) = delete;

    // A font of the dimension's face, `size` pixels, turned by `angle` degrees.
    void font(int32_t size, double angle) {
        // A leg of no direction has no angle: its number is set level.
        canvas.set_font(canvas_font_from_logfont(text_logfont_of(
            std::max(size, 1), 0, angle_tenths_in_turn(angle), false, false, false, s.font_name)));
    }
    double width(const std::string& text) { return text.empty() ? 0 : canvas.text_width(text); }
    double height(const std::string& text) { return canvas.text_height(text); }

    // Texts go onto the drawing with a transparent background.
    void text(TPointD top_left, const std::string& text) {
        if (text.empty()) return;
        // A solid brush would paint a box behind the letters and cover lines already drawn. It is
        // solid again afterwards because filled shapes rely on it.
        canvas.set_brush_style(BrushStyle::clear);
        canvas.set_font_colour(number_colour);
        const CanvasPoint p = px(top_left);
        canvas.text_out(p.x, p.y, text);
        canvas.set_brush_style(BrushStyle::solid);
    }

    // Pen of the terminators: their pen's width when widths are shown,
    // otherwise that pen's screen colour; the brush in the object's colour.
    void terminator_pen() {
        const uint8_t pen = s.terminator_pen;
        if (state.display.use_pen_widths) {
            set_pen(canvas, terminator_width, colour);
        } else {
            // A pen number beyond the table falls back to the colour of pen 0.
            const TColor pen_colour = erase ? white : state.sheet.pen_colours[pen < pen_count ? pen : 0];
            set_pen(canvas, 1, pen_colour);
        }
        canvas.set_brush_colour(colour);
    }
};

// The terminator geometry; an open arrow leaves out the arrow's back.
void terminator(Canvas& canvas, uint8_t kind, double x, double y, double angle, double size, bool open_arrow,
                bool filled) {
    // Sine and cosine of the angle turned by 90 degrees give the same screen vector as dir(angle).
    // An arrow of size 12 at angle 0 with its tip at (0, 0) has its back at x = 12 and its wings
    // at y = -3 and y = 3, so it is half as wide as it is long.
    const double phi = angle + 90;
    switch (kind) {
        case 0: {
            const TPointD b{double(round_canvas_px(x + size * sin_deg(float(phi)))),
                            double(round_canvas_px(y + size * cos_deg(float(phi))))};
            const CanvasPoint w1{round_canvas_px(b.x) + round_canvas_px(size / 4 * sin_deg(float(phi + 90))),
                                 round_canvas_px(b.y) + round_canvas_px(size / 4 * cos_deg(float(phi + 90)))};
            const CanvasPoint w2{round_canvas_px(b.x) + round_canvas_px(size / 4 * sin_deg(float(phi + 270))),
                                 round_canvas_px(b.y) + round_canvas_px(size / 4 * cos_deg(float(phi + 270)))};
            const CanvasPoint tip{round_canvas_px(x), round_canvas_px(y)};
            // Filling wins over open_arrow, which only matters for an unfilled arrow.
            if (filled) {
                canvas.set_brush_style(BrushStyle::solid);
                const CanvasPoint triangle[] = {w1, tip, w2};
                canvas.polygon(triangle);
            } else if (open_arrow) {
                const CanvasPoint wings[] = {w1, tip, w2};
                canvas.polyline(wings);
            } else {
                // The first wing is repeated to close the outline, as a polyline does not close
                // itself.
                const CanvasPoint outline[] = {w1, tip, w2, w1};
                canvas.polyline(outline);
            }
            break;
        }
        case 1: {
            // The slash is centred on the point and 45 degrees off the line: at angle 0 it rises
            // from lower left to upper right. Turning the angle by 180 degrees only swaps its
            // ends.
            const double psi = angle - 45;
            const double dx = size / 2 * sin_deg(float(psi)), dy = size / 2 * cos_deg(float(psi));
            line(canvas, {x + dx, y + dy}, {x - dx, y - dy});
            break;
        }
        case 2:
            // Unfilled, the circle must let the lines beneath show through, so the brush is
            // cleared for it and set solid again after.
            canvas.set_brush_style(filled ? BrushStyle::solid : BrushStyle::clear);
            canvas.ellipse({round_canvas_px(x - size / 2), round_canvas_px(y - size / 2), round_canvas_px(x + size / 2),
                            round_canvas_px(y + size / 2)});
            canvas.set_brush_style(BrushStyle::solid);
            break;
        default: break;
    }
}

}  // namespace

void draw_terminator(Canvas& canvas, uint8_t terminator_kind, double x, double y, double angle, double size) {
    // With open_arrow false, an unfilled arrow is drawn here with its back.
    terminator(canvas, terminator_kind, x, y, angle, size, false,
               state.dimension.current_dimension_settings.filled_terminators != 0);
}

// ---- linear family (kinds 2..6)

void draw_linear_dimension(RenderContext& rc, const DimensionInForce& w, uint8_t kind, TPointD p1, TPointD p2, TPointD p3, TPointD p4, uint8_t pen, TColor colour, double scale) {
    Canvas& canvas = rc.canvas;
    // Built before the layout is given the canvas, so the font it saves is the caller's own.
    DimensionFrame f(rc, w, colour, pen);
    const TCurrentDimensionSettings& s = w.settings;
    const bool radius = kind == dim_kind_radius;
    // The hit tests and extents lay the number out with the same routine.
    const LinearNumberLayout l = lay_out_linear_number(w, canvas, kind, p1, p2, p3, p4, f.zoom, scale, s.text_offset);
    const TPointD P1 = l.P1, P2 = l.P2, m = l.m, d = l.d;
    const double a = l.a;

    // The number and both tolerances share the angle a0 but not the font size, so the font is set
    // anew for the tolerances.
    auto draw_texts = [&] {
        if (l.number_drawn) {
            f.font(l.th, l.a0);
            f.text(l.number_corner, l.number);
        }
        if (l.tolerances) {
            f.font(l.th2, l.a0);
            f.text(l.upper_corner, s.upper_tolerance);
            f.text(l.lower_corner, s.lower_tolerance);
        }
    };

    auto draw_lines = [&] {
        set_pen(canvas, f.line_width, f.colour);
        // A radius with its number outside gets no line between P1 and P2, only the tail beyond P2
        // further down.
        if (!(radius && l.outside)) {
            if (!l.hand && !l.outside && l.number_drawn && s.text_position == 1) {
                // The line is open where the number stands; the tolerance
                // widens the gap on the side it follows the number.
                const double w = l.tw + 1 / f.zoom;
                // The gap is measured from m, with one drawing unit of air added to the number's
                // width. With tw 40, tw2 10 and zoom 0.5, w is 42: unflipped the line stops 21
                // pixels before m and resumes 31 after it; flipped the two change places.
                const double before = w / 2 + (l.flipped ? l.tw2 : 0), after = w / 2 + (l.flipped ? 0 : l.tw2);
                line(canvas, P1, m - d * before);
                line(canvas, P2, m + d * after);
            } else {
                line(canvas, P1, P2);
            }
        }
        // Both overshoots point away from the dimension: against d at P1, along d at P2.
        if (l.overshoot_drawn) {
            line(canvas, P1 - d * l.overshoot, P1);
            line(canvas, P2 + d * l.overshoot, P2);
        }
        // The tail is two terminator lengths long, so it shows behind an arrow that lies on it.
        if (radius && l.outside) line(canvas, P2 + d * (2 * l.ts), P2);

        f.terminator_pen();
        if (!radius) {
            // Arrows inside have their bodies between P1 and P2; outside they turn round and point
            // inwards from beyond the ends. With a = 0 the body at P1 runs right when inside and
            // left when outside. Slash and circle look the same turned by 180 degrees and need no
            // reversal.
            const bool reversed = l.outside && l.arrows;
            terminator(canvas, s.terminator_kind, P1.x, P1.y, reversed ? a + 180 : a, l.ts, false, s.filled_terminators != 0);
            terminator(canvas, s.terminator_kind, P2.x, P2.y, reversed ? a : a + 180, l.ts, false, s.filled_terminators != 0);
        } else {
            // A radius has a terminator at P2 only. Its body lies towards P1, or along the tail
            // when the number is outside.
            terminator(canvas, s.terminator_kind, P2.x, P2.y, l.outside ? a : a + 180, l.ts, false, s.filled_terminators != 0);
        }

        if (!radius) {
            set_pen(canvas, f.ext_width, f.colour);
            TPointD from, to;
            // Each end of the dimension line pairs with its own measured point: P1 with p3, P2
            // with p4.
            extension_line_ends(l, P1, p3, from, to);
            line(canvas, from, to);
            extension_line_ends(l, P2, p4, from, to);
            line(canvas, from, to);
        }
    };

    // Whatever comes later lies on top where the two meet: a number placed by hand covers the
    // lines, otherwise the lines cover the number.
    if (l.hand) {
        draw_lines();
        draw_texts();
    } else {
        draw_texts();
        draw_lines();
    }
}

// ---- dimension arrows (kinds 7..9)

void draw_dimension_arrow(RenderContext& rc, const DimensionInForce& w, uint8_t kind, TPointD p1, TPointD p2, TPointD p3, TPointD p4, uint8_t pen, TColor colour, double scale) {
    Canvas& canvas = rc.canvas;
    DimensionFrame f(rc, w, colour, pen);
    TCurrentDimensionSettings& s = w.settings;
    // The plain arrow points at the middle between p1 and p2, so (0, 0) and (10, 4) give (5, 2);
    // the other kinds point at p2 itself.
    const TPointD tip = kind == dim_kind_arrow ? (p1 + p2) * 0.5 : p2;
    const ArrowNumberLayout l = lay_out_arrow_number(w, canvas, kind, p1, p2, p3, p4, f.zoom, scale);

    f.font(f.th, 0);
    const double tw = l.tw, tht = l.tht;
    const double x = l.corner.x;
    const bool on_or_below = s.text_position != 0;
    f.text(l.corner, l.number);

    // Comes before the tolerances are tested and measured, so that the widths used for the
    // shoulder's gap belong to the texts really drawn.
    apply_plus_minus_sign(s);
    double tolerance_width = 0;
    if (dimension_has_tolerances(s)) {
        f.font(f.th2, 0);
        const double th2t = f.height(s.upper_tolerance.empty() ? s.lower_tolerance : s.upper_tolerance);
        tolerance_width = std::max(f.width(s.upper_tolerance), f.width(s.lower_tolerance));
        // Heights are counted up from the shoulder at p3.y. With p3.y 100, tht 20 and th2t 10, the
        // upper text starts at 91 when raised and 86 when not, for a number on or below the
        // shoulder; for one above it, at 77 and 78.
        double upper_top = 0;
        if (dimension_tolerances_raised(s))
            upper_top = on_or_below ? p3.y - 0.9 * th2t : p3.y - 0.7 * tht - 0.9 * th2t;
        else
            upper_top = on_or_below ? p3.y - 0.7 * tht : p3.y - 1.1 * tht;
        f.text({x + tw, upper_top}, s.upper_tolerance);
        f.text({x + tw, on_or_below ? p3.y : p3.y - 0.7 * tht}, s.lower_tolerance);
    }

    set_pen(canvas, f.object_width, f.colour);
    canvas.set_brush_colour(f.colour);
    TPointD start = tip;
    // The leader starts this many whole pixels short of the tip, and the terminator moves with it.
    // A tip at (0, 0), p3 at (100, 0) and a gap of 5 give a start at (5, 0). When tip and p3 share
    // a pixel there is no direction to move in, and the start stays at the tip.
    const double gap = std::nearbyint(s.dimension_leader_gap / f.zoom);
    if (gap != 0 && !same_pixel(tip, p3)) start = tip + (p3 - tip) * (gap / length_of(p3 - tip));
    line(canvas, start, p3);
    if (s.text_position != 1) {
        line(canvas, p3, p4);
    } else {
        // The shoulder is open where the number and its tolerances stand.
        const double lo = std::min(p3.x, p4.x), hi = std::max(p3.x, p4.x);
        // Left and right edge of the texts. For a shoulder from 100 to 200 with texts from 120 to
        // 170, the pieces 100 to 120 and 170 to 200 remain. Texts wholly beside the shoulder leave
        // it in one piece, and an end the texts cover gets no piece.
        const double t0 = x, t1 = x + tw + tolerance_width;
        if (t1 <= lo || t0 >= hi) {
            line(canvas, p3, p4);
        } else {
            if (t0 > lo) line(canvas, {lo, p3.y}, {t0, p3.y});
            if (t1 < hi) line(canvas, {t1, p3.y}, {hi, p3.y});
        }
    }
    // The body runs along the leader towards p3. An unfilled arrow stays open at the back here,
    // unlike in the linear and arc dimensions.
    terminator(canvas, s.terminator_kind, start.x, start.y, angle_of(start, p3), f.ts, true, s.filled_terminators != 0);
}

// ---- height marks (kinds 12, 13)

void draw_height_dimension(RenderContext& rc, const DimensionInForce& w, uint8_t kind, TPointD p1, TPointD p2, TPointD p3, TPointD p4, uint8_t pen, TColor colour, double scale) {
    Canvas& canvas = rc.canvas;
    DimensionFrame f(rc, w, colour, pen);
    TCurrentDimensionSettings& s = w.settings;
    const HeightNumberLayout l = lay_out_height_number(w, canvas, kind, p1, p2, p3, p4, f.zoom, scale);

    set_pen(canvas, f.object_width, f.colour);
    canvas.set_brush_colour(f.colour);
    line(canvas, p3, l.foot);
    if (kind == dim_kind_height_filled) {
        canvas.set_brush_style(BrushStyle::solid);
        const CanvasPoint triangle[] = {px(l.foot), px(l.corner1), px(l.corner2)};
        canvas.polygon(triangle);
    } else {
        // The foot stands at both ends of the list to close the triangle.
        const CanvasPoint outline[] = {px(l.foot), px(l.corner1), px(l.corner2), px(l.foot)};
        canvas.polyline(outline);
    }

    f.font(f.th, 0);
    const double tw = l.tw, tht = l.tht;
    const TPointD number_corner = l.corner;
    f.text(number_corner, l.number);

    apply_plus_minus_sign(s);
    if (dimension_has_tolerances(s)) {
        f.font(f.th2, 0);
        const double th2t = f.height(s.upper_tolerance.empty() ? s.lower_tolerance : s.upper_tolerance);
        const double x = number_corner.x + tw;
        // Placed from the number's top edge downwards. With that edge at 100, tht 20 and th2t 10,
        // the upper text starts at 101 when raised and at 100 otherwise, the lower one at 109.
        const double upper_top =
            dimension_tolerances_raised(s) ? number_corner.y + 0.5 * tht - 0.9 * th2t : number_corner.y;
        f.text({x, upper_top}, s.upper_tolerance);
        f.text({x, number_corner.y + 0.5 * tht - 0.1 * th2t}, s.lower_tolerance);
    }
}

// ---- angles (kind 10)

void draw_angle_dimension(RenderContext& rc, const DimensionInForce& w, uint8_t kind, TPointD p1, TPointD p2, TPointD p3, TPointD p4, uint8_t pen, TColor colour, double scale) {
    Canvas& canvas = rc.canvas;
    DimensionFrame f(rc, w, colour, pen);
    const TCurrentDimensionSettings& s = w.settings;
    const AngleNumberLayout l = lay_out_angle_number(w, canvas, kind, p1, p2, p3, p4, f.zoom, scale, s.text_offset);
    const double a1 = l.a1, a2 = l.a2, R = l.R;
    const TPointD V = l.V;

    // The legs and the arc use the object's pen, not the pen of dimension lines. The arc has half
    // the legs' radius and is left out unless a2 is greater than a1.
    set_pen(canvas, f.object_width, f.colour);
    line(canvas, V, V + dir(a1) * R);
    line(canvas, V, V + dir(a2) * R);
    // The arc shows the angle that is measured, also above 180 degrees.
    if (a2 > a1) draw_styled_arc(rc, pen, V.x, V.y, R / 2, R / 2, float(a1), float(a2), 0, 1, f.colour);

    f.font(l.th, l.text_angle);
    f.text(l.corner, l.number);
}

// ---- arc lengths (kind 11)

void draw_arc_length_dimension(RenderContext& rc, const DimensionInForce& w, uint8_t kind, TPointD p1, TPointD p2, TPointD p3, TPointD p4, uint8_t pen, TColor colour, double scale) {
    Canvas& canvas = rc.canvas;
    DimensionFrame f(rc, w, colour, pen);
    TCurrentDimensionSettings& s = w.settings;
    // Filled by the layout, and used only if that reports success.
    ArcLengthNumberLayout l;
    // Radial lines that do not cross give no arc to draw.
    if (!lay_out_arc_length_number(w, canvas, kind, p1, p2, p3, p4, f.zoom, scale, l)) return;
    const TPointD C = l.C;
    const double a1 = l.a1, a2 = l.a2, am = l.am, W = l.W, t = l.text_angle;
    const bool flipped = l.flipped, on_line = l.on_line;
    const double side = flipped ? -1 : 1;  // radial sign of "above the arc"
    const double tw = l.tw, tht = l.tht;
    // A corner point found in two steps: out from the arc on its middle radius, then along the
    // text direction. Flipped text counts towards the centre: with W 100, a distance of 14 lands
    // 86 from C instead of 114.
    auto radial_corner = [&](double distance, double along) {
        return C + dir(am) * (W + side * distance) + dir(t) * along;
    };
    f.font(l.th, t);
    f.text(l.corner, l.number);

    apply_plus_minus_sign(s);
    double tw2 = 0;
    if (dimension_has_tolerances(s)) {
        f.font(f.th2, t);
        tw2 = f.width(s.upper_tolerance);
        const double th2t = f.height(s.upper_tolerance.empty() ? s.lower_tolerance : s.upper_tolerance);
        double upper = 0;
        if (dimension_tolerances_raised(s))
            upper = on_line ? 0.9 * th2t : 0.7 * tht + 0.9 * th2t;
        else
            upper = on_line ? 0.5 * tht : 1.1 * tht;
        f.text(radial_corner(upper, tw / 2), s.upper_tolerance);
        f.text(radial_corner(0.7 * tht, tw / 2), s.lower_tolerance);
    }

    // The dimension arc as a polyline with a tangent overshoot at each end.
    const double circumference = 2 * std::numbers::pi * W;
    // About one pixel of arc for each step, kept between 1 and 20 degrees. A radius of 10 gives
    // 5.7 degrees; a radius of 100 would give 0.57 and is held at 1. The test avoids dividing by a
    // circumference of 0.
    const double step = std::clamp(circumference > 0 ? 360 / circumference : 20.0, 1.0, 20.0);
    // An empty gap at a2 lets the first loop below draw the whole arc.
    double gap_lo = a2, gap_hi = a2;  // none
    if (on_line && am > a1 && am < a2) {
        // Pixels in one degree of arc, at least 1, to turn text widths into angles. With k 2, tw
        // 40 and tw2 10, g is 12 degrees and widen 3, so unflipped the gap runs from am - 15 to am
        // + 12.
        const double k = std::max(circumference / 360, 1.0);
        const double g = 0.6 * tw / k, widen = 0.6 * tw2 / k;
        // Angles grow anticlockwise, so unflipped text runs towards smaller angles and its
        // tolerance widens the gap on that side. The gap is cut to the arc's own ends.
        const double lo = std::max(a1, am - g - (flipped ? 0 : widen));
        const double hi = std::min(a2, am + g + (flipped ? widen : 0));
        if (hi > lo) gap_lo = lo, gap_hi = hi;
    }
    auto on_arc = [&](double angle) { return px(C + dir(angle) * W); };
    std::vector<CanvasPoint> piece;
    set_pen(canvas, f.line_width, f.colour);
    // The overshoot leaves the arc on its tangent: clockwise at a1, and anticlockwise at a2 below.
    piece.push_back(px(C + dir(a1) * W + dir(a1 - 90) * f.ov));
    for (double angle = a1; angle < gap_lo; angle += step) piece.push_back(on_arc(angle));
    // The loop stops short of gap_lo, so the exact end is added by hand; otherwise the arc would
    // end up to one step early.
    piece.push_back(on_arc(gap_lo));
    // With a gap, the first piece is drawn now and a second begins behind the gap. Without one,
    // the piece already reaches a2 and only the overshoot is still to come.
    if (gap_hi > gap_lo) {
        canvas.polyline(piece);
        piece.clear();
        piece.push_back(on_arc(gap_hi));
        for (double angle = gap_hi + step; angle < a2; angle += step) piece.push_back(on_arc(angle));
        piece.push_back(on_arc(a2));
    }
    piece.push_back(px(C + dir(a2) * W + dir(a2 + 90) * f.ov));
    canvas.polyline(piece);

    f.terminator_pen();
    const TPointD end1 = C + dir(a1) * W, end2 = C + dir(a2) * W;
    // Both bodies lie along the arc, not outside it: a1 + 90 leads into it from the start, a2 +
    // 270 back into it from the end.
    terminator(canvas, s.terminator_kind, end1.x, end1.y, a1 + 90, f.ts, false, s.filled_terminators != 0);
    terminator(canvas, s.terminator_kind, end2.x, end2.y, a2 + 270, f.ts, false, s.filled_terminators != 0);

    set_pen(canvas, f.ext_width, f.colour);
    // The line passes the end by eov and reaches back towards the inner point by elen: with inner
    // at 0, end at 100, eov 3 and elen 20 it runs from 103 to 80. Coinciding points have no
    // direction and are left out before the division.
    auto extension = [&](TPointD end, TPointD inner) {
        if (same_pixel(end, inner)) return;
        const TPointD e = (end - inner) * (1 / length_of(end - inner));
        const TPointD from = end + e * f.eov, to = end - e * f.elen;
        if (!same_pixel(from, to)) line(canvas, from, to);
    };
    extension(p2, p1);
    extension(p4, p3);
}

// ---- dispatch

void draw_dimension_of_kind(RenderContext& rc, const DimensionInForce& w, uint8_t kind, TPointD p1, TPointD p2, TPointD p3, TPointD p4, uint8_t pen, TColor colour, double scale) {
    // The order matters: the second test is only an upper bound and would also catch the linear
    // kinds if they had not gone before.
    if (kind < dim_kind_arrow)
        draw_linear_dimension(rc, w, kind, p1, p2, p3, p4, pen, colour, scale);
    else if (kind <= dim_kind_diameter_arrow)
        draw_dimension_arrow(rc, w, kind, p1, p2, p3, p4, pen, colour, scale);
    else if (kind == dim_kind_angle)
        draw_angle_dimension(rc, w, kind, p1, p2, p3, p4, pen, colour, scale);
    else if (kind == dim_kind_arc_length)
        draw_arc_length_dimension(rc, w, kind, p1, p2, p3, p4, pen, colour, scale);
    else
        draw_height_dimension(rc, w, kind, p1, p2, p3, p4, pen, colour, scale);
}

void prepare_dimension_drawing(double zoom, double pen_width_mm, double pen) {
    prepare_dimension_drawing(state.dimension.current_dimension_settings, zoom, pen_width_mm, pen);
}

void prepare_dimension_drawing(TCurrentDimensionSettings& s, double zoom, double pen_width_mm, double pen) {
    // A zoom of zero, below zero, infinite or not a number leaves the offset as it is, while the
    // pens are still set. The division is done in place, so a second call would scale the offset
    // again: 3 at zoom 0.5 becomes 6, then 12.
    if (zoom > 0 && std::isfinite(zoom)) {
        s.text_offset.x /= zoom;
        s.text_offset.y /= zoom;
    }
    s.pen_width_mm = pen_width_mm;
    s.line_pen_in_force = pen;
}

}  // namespace zk
