#include "render/dimension_drawing.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "model/geometry.h"
#include "model/services.h"
#include "model/state.h"
#include "platform/canvas.h"
#include "render/curves.h"
#include "render/dimension_evaluation.h"
#include "render/renderer.h"
#include "render/strokes.h"
#include "render/text_rendering.h"

namespace zk {

namespace {

constexpr TColor white = rgb(255, 255, 255);
// Font heights are 16-bit values, as the fonts of the design's toolkit hold them.
constexpr int32_t max_font_pixels = 32767;

// ---- vectors in view pixels

TPointD operator+(TPointD a, TPointD b) { return {a.x + b.x, a.y + b.y}; }
TPointD operator-(TPointD a, TPointD b) { return {a.x - b.x, a.y - b.y}; }
TPointD operator*(TPointD a, double k) { return {a.x * k, a.y * k}; }

// The screen vector of direction angle a: (cos a, -sin a).
TPointD dir(double a) { return {double(cos_deg(float(a))), -double(sin_deg(float(a)))}; }
CanvasPoint px(TPointD p) { return {round_px(p.x), round_px(p.y)}; }
TPointD pxd(TPointD p) { return {double(round_px(p.x)), double(round_px(p.y))}; }
double length_of(TPointD v) { return std::hypot(v.x, v.y); }
float angle_of(TPointD from, TPointD to) { return compute_line_angle(from.x, from.y, to.x, to.y); }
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

int32_t scaled_pen_width(int pen) {
    if (!state.use_pen_widths) return 1;
    if (pen < 0 || pen >= pen_count) pen = 0;
    return render_state.scaled_pen_widths[size_t(pen)];
}

// What every drawer works with: colours, pens and sizes in pixels.
struct DimensionFrame {
    Canvas& canvas;
    TColor colour;         // white while an object is erased
    TColor number_colour;  // the edit colour for edited numbers
    double zoom;
    int32_t line_width, ext_width, terminator_width, object_width;
    double ov, eov, elen, ts;
    int32_t th, th2;
    CanvasFont saved_font;

    DimensionFrame(Canvas& c, TColor object_colour, uint8_t pen, double z)
        : canvas(c), zoom(z > 0 && std::isfinite(z) ? z : 1) {
        const TCurrentDimensionSettings& s = state.current_dimension_settings;
        colour = state.erase_mode ? white : object_colour;
        const TVermassOpt& in_force = state.dimension_settings;
        if (state.erase_mode)
            number_colour = white;
        else if (state.dimension_number_edited_shown &&
                 !(!in_force.edit_print && canvas.target() == DrawTarget::printer))
            number_colour = TColor(in_force.edit_colour);
        else
            number_colour = colour;
        line_width = scaled_pen_width(s.line_pen);
        ext_width = scaled_pen_width(s.ext_line_pen);
        terminator_width = scaled_pen_width(s.terminator_pen);
        object_width = scaled_pen_width(pen);
        ov = s.line_overshoot / zoom;
        eov = s.ext_line_overshoot / zoom;
        elen = s.ext_line_length / zoom;
        ts = s.terminator_size / zoom;
        th = std::min(round_px(s.text_height * text_font_factor / zoom), max_font_pixels);
        th2 = std::min(round_px(s.tolerance_text_height * text_font_factor / zoom), max_font_pixels);
        saved_font = canvas.font();
    }
    ~DimensionFrame() {
        canvas.set_font(saved_font);
        canvas.set_brush_style(BrushStyle::solid);
        state.current_dimension_settings.measure_value = 0;
    }
    DimensionFrame(const DimensionFrame&) = delete;
    DimensionFrame& operator=(const DimensionFrame&) = delete;

    // A font of the dimension's face, `size` pixels, turned by `angle` degrees.
    void font(int32_t size, double angle) {
        set_text_logfont(std::max(size, 1), 0, int32_t(std::nearbyint(angle * 10)), false, false, false,
                         state.current_dimension_settings.font_name);
        canvas.set_font(canvas_font_from_logfont(state.text_logfont));
    }
    double width(const std::string& text) { return text.empty() ? 0 : canvas.text_width(text); }
    double height(const std::string& text) { return canvas.text_height(text); }

    // Texts go onto the drawing with a transparent background.
    void text(TPointD top_left, const std::string& text) {
        if (text.empty()) return;
        canvas.set_brush_style(BrushStyle::clear);
        canvas.set_font_colour(number_colour);
        const CanvasPoint p = px(top_left);
        canvas.text_out(p.x, p.y, text);
        canvas.set_brush_style(BrushStyle::solid);
    }

    // Pen of the terminators: their pen's width when widths are shown,
    // otherwise that pen's screen colour; the brush in the object's colour.
    void terminator_pen() {
        const uint8_t pen = state.current_dimension_settings.terminator_pen;
        if (state.use_pen_widths) {
            set_pen(canvas, terminator_width, colour);
        } else {
            const TColor pen_colour = state.erase_mode ? white : state.pen_colours[pen < pen_count ? pen : 0];
            set_pen(canvas, 1, pen_colour);
        }
        canvas.set_brush_colour(colour);
    }
};

bool has_tolerances() {
    const TCurrentDimensionSettings& s = state.current_dimension_settings;
    return !s.upper_tolerance.empty() || !s.lower_tolerance.empty();
}

// Two lines of tolerances, or a single one that is raised.
bool raised_tolerances() {
    const TCurrentDimensionSettings& s = state.current_dimension_settings;
    return (!s.upper_tolerance.empty() && !s.lower_tolerance.empty()) || !s.tolerance_not_raised;
}

// The terminator geometry; an open arrow leaves out the arrow's back.
void terminator(Canvas& canvas, uint8_t kind, double x, double y, double angle, double size, bool open_arrow) {
    const bool filled = state.current_dimension_settings.filled_terminators != 0;
    const double phi = angle + 90;
    switch (kind) {
        case 0: {
            const TPointD b{double(round_px(x + size * sin_deg(float(phi)))),
                            double(round_px(y + size * cos_deg(float(phi))))};
            const CanvasPoint w1{round_px(b.x) + round_px(size / 4 * sin_deg(float(phi + 90))),
                                 round_px(b.y) + round_px(size / 4 * cos_deg(float(phi + 90)))};
            const CanvasPoint w2{round_px(b.x) + round_px(size / 4 * sin_deg(float(phi + 270))),
                                 round_px(b.y) + round_px(size / 4 * cos_deg(float(phi + 270)))};
            const CanvasPoint tip{round_px(x), round_px(y)};
            if (filled) {
                canvas.set_brush_style(BrushStyle::solid);
                const CanvasPoint triangle[] = {w1, tip, w2};
                canvas.polygon(triangle);
            } else if (open_arrow) {
                const CanvasPoint wings[] = {w1, tip, w2};
                canvas.polyline(wings);
            } else {
                const CanvasPoint outline[] = {w1, tip, w2, w1};
                canvas.polyline(outline);
            }
            break;
        }
        case 1: {
            const double psi = angle - 45;
            const double dx = size / 2 * sin_deg(float(psi)), dy = size / 2 * cos_deg(float(psi));
            line(canvas, {x + dx, y + dy}, {x - dx, y - dy});
            break;
        }
        case 2:
            canvas.set_brush_style(filled ? BrushStyle::solid : BrushStyle::clear);
            canvas.ellipse({round_px(x - size / 2), round_px(y - size / 2), round_px(x + size / 2),
                            round_px(y + size / 2)});
            canvas.set_brush_style(BrushStyle::solid);
            break;
        default: break;
    }
}

// Text offsets are stored as (0, 0) for an automatic number.
bool hand_placed() {
    const TPointD o = state.current_dimension_settings.text_offset;
    return o.x != 0 || o.y != 0;
}

}  // namespace

void draw_terminator(Canvas& canvas, uint8_t terminator_kind, double x, double y, double angle, double size) {
    terminator(canvas, terminator_kind, x, y, angle, size, false);
}

// ---- linear family (kinds 2..6)

void draw_linear_dimension(Canvas& canvas, uint8_t kind, TPointD p1, TPointD p2, TPointD p3, TPointD p4, uint8_t pen,
                           TColor colour, double scale, double zoom) {
    const DimensionUnitSwitch unit_switch(kind);
    DimensionFrame f(canvas, colour, pen, zoom);
    TCurrentDimensionSettings& s = state.current_dimension_settings;
    const bool radius = kind == dim_kind_radius;
    const bool arrows = s.terminator_kind == 0;
    const bool hand = hand_placed();

    const TPointD P1 = pxd(p1), P2 = pxd(p2);
    const double L = std::nearbyint(length_of(P2 - P1));
    const TPointD m = (P1 + P2) * 0.5;
    const double a = angle_of(P1, P2);
    const TPointD d = dir(a);
    const std::string number = compose_dimension_number(kind, p1, p2, p3, p4, f.zoom, scale);

    // The text never reads upside down.
    const double a0 = (a > 91 && a < 271) ? a + 180 : a;
    const TPointD u = dir(a0), n = dir(a0 + 90);
    const bool flipped = a0 != a;

    // Sizes first: the placement of every text depends on all of them.
    const bool number_drawn = f.th > 3;
    double tw = 0, tht = 0;
    if (number_drawn) {
        f.font(f.th, a0);
        tw = f.width(number);
        tht = f.height(number);
    }
    apply_plus_minus_sign();
    const bool tolerances = has_tolerances();
    double tw2 = 0, th2t = 0, tolerance_width = 0;
    if (tolerances) {
        f.font(f.th2, a0);
        tw2 = f.width(s.upper_tolerance);
        th2t = f.height(s.upper_tolerance.empty() ? s.lower_tolerance : s.upper_tolerance);
        tolerance_width = std::max(tw2, f.width(s.lower_tolerance));
    }

    // A number too small to be drawn, and a hand-placed one, count as inside.
    const bool outside = number_drawn && !hand && (arrows ? tw >= L - 3 * f.ts : tw >= L - 1.5 * f.ts);
    const double pw = f.line_width;
    TPointD S = m - u * (tw / 2);
    if (outside) {
        if (radius && a > 90 && a < 271)
            // Beyond the arc, with the tolerances between number and terminator.
            S = m - u * (L / 2 + f.ts + tw + tolerance_width);
        else if (s.text_position == 1)
            S = m + u * (L / 2 + (arrows ? 2 * f.ts : f.ts) + 1.5 * pw);
        else
            S = m + u * (L / 2 + 1.5 * pw);
    }
    const double lift = s.text_position == 1 ? 0.5 : s.text_position == 2 ? -0.1 : 1.1;
    const TPointD number_corner = hand ? s.text_offset : S + n * (lift * tht);

    const TPointD S2 = hand ? s.text_offset + u * tw : outside ? S + u * tw : m + u * (tw / 2);
    TPointD upper_corner, lower_corner;
    if (hand)
        upper_corner = S2 + n * (0.25 * th2t);
    else if (raised_tolerances())
        upper_corner = s.text_position == 1   ? S2 + n * (0.75 * th2t)
                       : s.text_position == 2 ? S2 - n * (0.6 * tht) + n * (0.75 * th2t)
                                              : S2 + n * (0.7 * tht) + n * (0.75 * th2t);
    else
        upper_corner = S2 + n * (lift * tht);
    lower_corner = s.text_position == 1 ? S2 : s.text_position == 2 ? S2 - n * (0.6 * tht) : S2 + n * (0.7 * tht);

    auto draw_texts = [&] {
        if (number_drawn) {
            f.font(f.th, a0);
            f.text(number_corner, number);
        }
        if (tolerances) {
            f.font(f.th2, a0);
            f.text(upper_corner, s.upper_tolerance);
            f.text(lower_corner, s.lower_tolerance);
        }
    };

    auto draw_lines = [&] {
        set_pen(canvas, f.line_width, f.colour);
        if (!(radius && outside)) {
            if (!hand && !outside && number_drawn && s.text_position == 1) {
                // The line is open where the number stands; the tolerance
                // widens the gap on the side it follows the number.
                const double w = tw + 1 / f.zoom;
                const double before = w / 2 + (flipped ? tw2 : 0), after = w / 2 + (flipped ? 0 : tw2);
                line(canvas, P1, m - d * before);
                line(canvas, P2, m + d * after);
            } else {
                line(canvas, P1, P2);
            }
        }
        const double overshoot = (outside && arrows) ? 2 * f.ts : f.ov;
        if (!radius && (!hand || f.ov > 0)) {
            line(canvas, P1 - d * overshoot, P1);
            line(canvas, P2 + d * overshoot, P2);
        }
        if (radius && outside) line(canvas, P2 + d * (2 * f.ts), P2);

        f.terminator_pen();
        if (!radius) {
            const bool reversed = outside && arrows;
            terminator(canvas, s.terminator_kind, P1.x, P1.y, reversed ? a + 180 : a, f.ts, false);
            terminator(canvas, s.terminator_kind, P2.x, P2.y, reversed ? a : a + 180, f.ts, false);
        } else {
            terminator(canvas, s.terminator_kind, P2.x, P2.y, outside ? a : a + 180, f.ts, false);
        }

        if (!radius) {
            set_pen(canvas, f.ext_width, f.colour);
            const TPointD across{-d.y, d.x};  // d a quarter turn clockwise on the screen
            auto extension = [&](TPointD end, TPointD measured) {
                TPointD e = across;
                if (!same_pixel(measured, end)) e = (end - measured) * (1 / length_of(end - measured));
                line(canvas, end + e * f.eov, end - e * f.elen);
            };
            extension(P1, p3);
            extension(P2, p4);
        }
    };

    if (hand) {
        draw_lines();
        draw_texts();
    } else {
        draw_texts();
        draw_lines();
    }
}

// ---- dimension arrows (kinds 7..9)

void draw_dimension_arrow(Canvas& canvas, uint8_t kind, TPointD p1, TPointD p2, TPointD p3, TPointD p4, uint8_t pen,
                          TColor colour, double scale, double zoom) {
    DimensionFrame f(canvas, colour, pen, zoom);
    TCurrentDimensionSettings& s = state.current_dimension_settings;
    const TPointD tip = kind == dim_kind_arrow ? (p1 + p2) * 0.5 : p2;
    const std::string number = compose_dimension_number(kind, p1, p2, p3, p4, f.zoom, scale);

    f.font(f.th, 0);
    const double tw = f.width(number), tht = f.height(number);
    const double x = p3.x < p4.x ? p4.x - tw : p4.x;
    const bool on_or_below = s.text_position != 0;
    f.text({x, on_or_below ? p3.y - 0.5 * tht : p3.y - 1.1 * tht}, number);

    apply_plus_minus_sign();
    double tolerance_width = 0;
    if (has_tolerances()) {
        f.font(f.th2, 0);
        const double th2t = f.height(s.upper_tolerance.empty() ? s.lower_tolerance : s.upper_tolerance);
        tolerance_width = std::max(f.width(s.upper_tolerance), f.width(s.lower_tolerance));
        double upper_top = 0;
        if (raised_tolerances())
            upper_top = on_or_below ? p3.y - 0.9 * th2t : p3.y - 0.7 * tht - 0.9 * th2t;
        else
            upper_top = on_or_below ? p3.y - 0.7 * tht : p3.y - 1.1 * tht;
        f.text({x + tw, upper_top}, s.upper_tolerance);
        f.text({x + tw, on_or_below ? p3.y : p3.y - 0.7 * tht}, s.lower_tolerance);
    }

    set_pen(canvas, f.object_width, f.colour);
    canvas.set_brush_colour(f.colour);
    TPointD start = tip;
    const double gap = std::nearbyint(s.dimension_leader_gap / f.zoom);
    if (gap != 0 && !same_pixel(tip, p3)) start = tip + (p3 - tip) * (gap / length_of(p3 - tip));
    line(canvas, start, p3);
    if (s.text_position != 1) {
        line(canvas, p3, p4);
    } else {
        // The shoulder is open where the number and its tolerances stand.
        const double lo = std::min(p3.x, p4.x), hi = std::max(p3.x, p4.x);
        const double t0 = x, t1 = x + tw + tolerance_width;
        if (t1 <= lo || t0 >= hi) {
            line(canvas, p3, p4);
        } else {
            if (t0 > lo) line(canvas, {lo, p3.y}, {t0, p3.y});
            if (t1 < hi) line(canvas, {t1, p3.y}, {hi, p3.y});
        }
    }
    terminator(canvas, s.terminator_kind, start.x, start.y, angle_of(start, p3), f.ts, true);
}

// ---- height marks (kinds 12, 13)

void draw_height_dimension(Canvas& canvas, uint8_t kind, TPointD p1, TPointD p2, TPointD p3, TPointD p4, uint8_t pen,
                           TColor colour, double scale, double zoom) {
    const DimensionUnitSwitch unit_switch(kind);
    DimensionFrame f(canvas, colour, pen, zoom);
    TCurrentDimensionSettings& s = state.current_dimension_settings;
    const std::string number = compose_dimension_number(kind, p1, p2, p3, p4, f.zoom, scale);

    const double a = angle_of(p1, p2);
    const TPointD along_reference = p3 + dir(a + 90);
    TPointD foot;
    project_point_on_line(p3.x, p3.y, along_reference.x, along_reference.y, p4.x, p4.y, foot.x, foot.y);
    const double b = same_pixel(foot, p4) ? a : angle_of(foot, p4);
    const TPointD base = foot + dir(b) * (4 / f.zoom);
    const TPointD corner1 = base + dir(b + 90) * (2 / f.zoom), corner2 = base + dir(b - 90) * (2 / f.zoom);

    set_pen(canvas, f.object_width, f.colour);
    canvas.set_brush_colour(f.colour);
    line(canvas, p3, foot);
    if (kind == dim_kind_height_filled) {
        canvas.set_brush_style(BrushStyle::solid);
        const CanvasPoint triangle[] = {px(foot), px(corner1), px(corner2)};
        canvas.polygon(triangle);
    } else {
        const CanvasPoint outline[] = {px(foot), px(corner1), px(corner2), px(foot)};
        canvas.polyline(outline);
    }

    f.font(f.th, 0);
    const double tw = f.width(number), tht = f.height(number);
    const TPointD corner = p3.y < p4.y ? corner2 : corner1;
    const TPointD number_corner{corner.x, p3.y < p4.y ? corner.y + 0.1 * tht : corner.y - 1.1 * tht};
    f.text(number_corner, number);

    apply_plus_minus_sign();
    if (has_tolerances()) {
        f.font(f.th2, 0);
        const double th2t = f.height(s.upper_tolerance.empty() ? s.lower_tolerance : s.upper_tolerance);
        const double x = number_corner.x + tw;
        const double upper_top = raised_tolerances() ? number_corner.y + 0.5 * tht - 0.9 * th2t : number_corner.y;
        f.text({x, upper_top}, s.upper_tolerance);
        f.text({x, number_corner.y + 0.5 * tht - 0.1 * th2t}, s.lower_tolerance);
    }
}

// ---- angles (kind 10)

void draw_angle_dimension(Canvas& canvas, uint8_t kind, TPointD p1, TPointD p2, TPointD p3, TPointD p4, uint8_t pen,
                          TColor colour, double scale, double zoom) {
    DimensionFrame f(canvas, colour, pen, zoom);
    const TCurrentDimensionSettings& s = state.current_dimension_settings;
    const std::string number = compose_dimension_number(kind, p1, p2, p3, p4, f.zoom, scale);
    const double a1 = angle_of(p1, p2);
    double a2 = angle_of(p1, p3);
    if (a2 < a1) a2 += 360;
    const TPointD V = s.text_offset;
    const double R = p4.x;

    set_pen(canvas, f.object_width, f.colour);
    line(canvas, V, V + dir(a1) * R);
    line(canvas, V, V + dir(a2) * R);
    // The arc shows the angle that is measured, also above 180 degrees.
    if (a2 > a1) draw_styled_arc(canvas, pen, V.x, V.y, R / 2, R / 2, float(a1), float(a2), 0, 1, f.colour);

    const bool turned = a1 >= 90 && a1 <= 270;
    f.font(f.th, turned ? a1 + 180 : a1);
    const double tw = f.width(number), tht = f.height(number);
    const TPointD B = V + dir(a1) * (0.6 * R);
    TPointD corner = B;
    if (turned)
        corner = B + dir(a1) * tw;
    else if (a2 > a1)
        corner = B + dir(a1 + 90) * tht;
    f.text(corner, number);
}

// ---- arc lengths (kind 11)

void draw_arc_length_dimension(Canvas& canvas, uint8_t kind, TPointD p1, TPointD p2, TPointD p3, TPointD p4,
                               uint8_t pen, TColor colour, double scale, double zoom) {
    DimensionFrame f(canvas, colour, pen, zoom);
    TCurrentDimensionSettings& s = state.current_dimension_settings;
    TPointD C;
    // Radial lines that do not cross give no arc to draw.
    if (!intersect_lines(p1.x, p1.y, p2.x, p2.y, p3.x, p3.y, p4.x, p4.y, C.x, C.y)) return;
    const std::string number = compose_dimension_number(kind, p1, p2, p3, p4, f.zoom, scale);
    const double a1 = angle_of(C, p1);
    double a2 = angle_of(C, p3);
    if (a2 < a1) a2 += 360;
    const double am = (a1 + a2) / 2;
    const double W = std::nearbyint(length_of(p4 - C));

    double t = am + 270;
    if (t > 360) t -= 360;
    const bool flipped = t > 135 && t < 315;
    if (flipped) t += 180;
    const double side = flipped ? -1 : 1;  // radial sign of "above the arc"
    const bool on_line = s.text_position == 1;

    f.font(f.th, t);
    const double tw = f.width(number), tht = f.height(number);
    auto radial_corner = [&](double distance, double along) {
        return C + dir(am) * (W + side * distance) + dir(t) * along;
    };
    f.text(radial_corner(on_line ? 0.5 * tht : 1.1 * tht, -tw / 2), number);

    apply_plus_minus_sign();
    double tw2 = 0;
    if (has_tolerances()) {
        f.font(f.th2, t);
        tw2 = f.width(s.upper_tolerance);
        const double th2t = f.height(s.upper_tolerance.empty() ? s.lower_tolerance : s.upper_tolerance);
        double upper = 0;
        if (raised_tolerances())
            upper = on_line ? 0.9 * th2t : 0.7 * tht + 0.9 * th2t;
        else
            upper = on_line ? 0.5 * tht : 1.1 * tht;
        f.text(radial_corner(upper, tw / 2), s.upper_tolerance);
        f.text(radial_corner(0.7 * tht, tw / 2), s.lower_tolerance);
    }

    // The dimension arc as a polyline with a tangent overshoot at each end.
    const double circumference = 2 * std::numbers::pi * W;
    const double step = std::clamp(circumference > 0 ? 360 / circumference : 20.0, 1.0, 20.0);
    double gap_lo = a2, gap_hi = a2;  // none
    if (on_line && am > a1 && am < a2) {
        const double k = std::max(circumference / 360, 1.0);
        const double g = 0.6 * tw / k, widen = 0.6 * tw2 / k;
        const double lo = std::max(a1, am - g - (flipped ? 0 : widen));
        const double hi = std::min(a2, am + g + (flipped ? widen : 0));
        if (hi > lo) gap_lo = lo, gap_hi = hi;
    }
    auto on_arc = [&](double angle) { return px(C + dir(angle) * W); };
    std::vector<CanvasPoint> piece;
    set_pen(canvas, f.line_width, f.colour);
    piece.push_back(px(C + dir(a1) * W + dir(a1 - 90) * f.ov));
    for (double angle = a1; angle < gap_lo; angle += step) piece.push_back(on_arc(angle));
    piece.push_back(on_arc(gap_lo));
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
    terminator(canvas, s.terminator_kind, end1.x, end1.y, a1 + 90, f.ts, false);
    terminator(canvas, s.terminator_kind, end2.x, end2.y, a2 + 270, f.ts, false);

    set_pen(canvas, f.ext_width, f.colour);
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

void draw_dimension_of_kind(Canvas& canvas, uint8_t kind, TPointD p1, TPointD p2, TPointD p3, TPointD p4,
                            uint8_t pen, TColor colour, double scale, double zoom) {
    if (kind < dim_kind_arrow)
        draw_linear_dimension(canvas, kind, p1, p2, p3, p4, pen, colour, scale, zoom);
    else if (kind <= dim_kind_diameter_arrow)
        draw_dimension_arrow(canvas, kind, p1, p2, p3, p4, pen, colour, scale, zoom);
    else if (kind == dim_kind_angle)
        draw_angle_dimension(canvas, kind, p1, p2, p3, p4, pen, colour, scale, zoom);
    else if (kind == dim_kind_arc_length)
        draw_arc_length_dimension(canvas, kind, p1, p2, p3, p4, pen, colour, scale, zoom);
    else
        draw_height_dimension(canvas, kind, p1, p2, p3, p4, pen, colour, scale, zoom);
}

void prepare_dimension_drawing(double zoom, double pen_width_mm, double pen) {
    TCurrentDimensionSettings& s = state.current_dimension_settings;
    if (zoom > 0 && std::isfinite(zoom)) {
        s.text_offset.x /= zoom;
        s.text_offset.y /= zoom;
    }
    s.pen_width_mm = pen_width_mm;
    s.line_pen_in_force = pen;
}

void install_dimension_drawers() {
    auto evaluate = [](int32_t position, int32_t origin_x, int32_t origin_y, TPointD& p1, TPointD& p2, TPointD& p3,
                       TPointD& p4, uint8_t& kind) {
        return evaluate_dimension(position, origin_x, origin_y, p1, p2, p3, p4, kind);
    };
    render_hooks.evaluate_dimension = evaluate;
    services.evaluate_dimension = evaluate;  // hit tests and extents of the model
    render_hooks.prepare_dimension_drawing = prepare_dimension_drawing;
    render_hooks.draw_dimension = draw_dimension_of_kind;
}

}  // namespace zk
