/*
 * Computes where a dimension's number, tolerances and line ends lie in view pixels, and derives
 * number boxes, anchors and selection extents from that. The lay_out_* functions take a working
 * set, a canvas and pixel points: they compose the number, measure it in its font and place it by
 * the settings. The compute_laid_out_* functions take drawing units, convert them through a view,
 * run those layouts on the measuring canvas with the program's working set, and convert the result
 * back. They therefore need evaluate_dimension to have filled that set, and
 * remember_dimension_scale to have stored the layer's scale, for the same dimension.
 */
#include "annotation/dimension_layout.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "annotation/dimension_evaluation.h"
#include "annotation/layout_measures.h"
#include "model/geometry/curves.h"
#include "model/geometry/geometry.h"
#include "model/geometry/view_transform.h"
#include "model/selection/extents.h"
#include "model/state/services.h"
#include "model/state/state.h"
#include "model/store/attributes.h"
#include "model/store/object_store.h"
#include "platform/canvas.h"

namespace zk {

namespace {

// Font heights are 16-bit values, as stored drawings and settings hold them.
constexpr int32_t max_font_pixels = 32767;

struct DimensionLayoutState {
    // The own scale of the evaluated dimension's layer; 0: the drawing's.
    double layer_scale = 0;
};
// Written only by remember_dimension_scale and read through scale_in_force. The lay_out_*
// functions take their scale as an argument instead.
DimensionLayoutState dimension_layout;

TPointD operator+(TPointD a, TPointD b) { return {a.x + b.x, a.y + b.y}; }
TPointD operator-(TPointD a, TPointD b) { return {a.x - b.x, a.y - b.y}; }
TPointD operator*(TPointD a, double k) { return {a.x * k, a.y * k}; }

// The screen vector of direction angle a: (cos a, -sin a).
TPointD dir(double a) { return {double(cos_deg(float(a))), -double(sin_deg(float(a)))}; }
// Rounds to whole pixels but stays in double, so that vector arithmetic can go on with the result.
TPointD pxd(TPointD p) { return {double(round_px(p.x)), double(round_px(p.y))}; }
double length_of(TPointD v) { return std::hypot(v.x, v.y); }
float angle_of(TPointD from, TPointD to) { return compute_line_angle(from.x, from.y, to.x, to.y); }

// Measures in the dimension's face and gives the canvas its font back.
class Measure {
public:
    // Keeps a reference to the face name, so the string must outlive the object. The canvas font
    // is saved here, before the first font() call changes it.
    Measure(Canvas& canvas, const std::string& face) : canvas_(canvas), face_(face), saved_(canvas.font()) {}
    ~Measure() { canvas_.set_font(saved_); }
    // A copy would set the saved font back a second time, possibly over a font chosen since.
    Measure(const Measure&) = delete;
    Measure& operator=(const Measure&) = delete;

    void font(int32_t size, double angle) {
        // A leg of no direction has no angle: its number is set level.
        canvas_.set_font(canvas_font_from_logfont(
            text_logfont_of(std::max(size, 1), 0, angle_tenths_in_turn(angle), false, false, false, face_)));
    }
    // An empty text has width 0 without asking the canvas. height() does ask, so an empty number
    // still gets the canvas's answer for its height.
    double width(const std::string& text) { return text.empty() ? 0 : canvas_.text_width(text); }
    double height(const std::string& text) { return canvas_.text_height(text); }

private:
    Canvas& canvas_;
    const std::string& face_;
    CanvasFont saved_;
};

// The hand-placed number position of the working set (drawing units less
// the origin) in view pixels; (0, 0) stays automatic.
TPointD text_offset_pixels(const ViewTransform& v) {
    const TPointD o = state.dimension.current_dimension_settings.text_offset;
    return {v.pixels(o.x), v.pixels(o.y)};
}

double scale_in_force() {
    // 0 stands for "no scale of its own", as in dimension_layer_scale.
    return dimension_layout.layer_scale != 0 ? dimension_layout.layer_scale : state.sheet.drawing_scale;
}

void extend(TPointD units) { extend_selection_bounds(units.x, units.y); }

// The box of a text whose top-left corner is drawn at the view pixel `corner`
// (rounded, as the text is drawn) with direction u and top n: sides 1.1 × the
// width and height, corners rounded to whole absolute pixels (the view pixel
// plus the origin in pixels), in drawing units.
std::array<TPointD, 5> text_box(const ViewTransform& v, TPointD corner, TPointD u, TPointD n, double w, double h) {
    // Adding the origin in pixels before rounding ties the box to the drawing rather than to the
    // window. A text of 100 by 20 pixels gets a box of 110 by 22.
    const TPointD A = pxd(corner) + TPointD{v.origin_pixels_x(), v.origin_pixels_y()};
    const TPointD B = A + u * (1.1 * w);
    const TPointD down = n * (-1.1 * h);
    // A closed outline: the fifth point repeats the first. Point 0 is the text's first corner,
    // which callers use as the number's anchor.
    const TPointD ring[5] = {A, B, B + down, A + down, A};
    std::array<TPointD, 5> box;
    for (int i = 0; i < 5; ++i)
        box[size_t(i)] = {v.units(double(round_px(ring[i].x))), v.units(double(round_px(ring[i].y)))};
    return box;
}

// A linear dimension laid out on the measuring canvas, with its number box.
struct LaidOutLinear {
    LinearNumberLayout l;
    std::array<TPointD, 5> box;
};

LaidOutLinear lay_out_linear(const ViewTransform& v, uint8_t kind, TPointD p1, TPointD p2, TPointD p3, TPointD p4) {
    Canvas& canvas = measuring_canvas();
    LaidOutLinear r;
    // Points go through v.pixel, and the hand-placed offset, which is already relative to the
    // origin, through v.pixels.
    r.l = lay_out_linear_number(program_dimension_in_force(), canvas, kind, v.pixel(p1), v.pixel(p2), v.pixel(p3),
                                v.pixel(p4), v.zoom, scale_in_force(), text_offset_pixels(v));
    // The box covers the number with its upper tolerance following it, both
    // measured in the number's font.
    Measure measure(canvas, state.dimension.current_dimension_settings.font_name);
    // The layout gave the canvas its old font back when it returned, so the number's font has to
    // be set again. The upper tolerance already carries its plus-minus sign, which the layout put
    // into the working set.
    measure.font(r.l.th, r.l.a0);
    const std::string text = r.l.number + state.dimension.current_dimension_settings.upper_tolerance;
    const double w = measure.width(text), h = measure.height(text);
    r.box = text_box(v, r.l.number_corner, r.l.u, r.l.n, w, h);
    // A side effect on the program's state: both the number box and the linear extents leave the
    // anchor of the last dimension laid out here.
    state.dimension.dimension_number_anchor = r.box[0];
    return r;
}

bool is_linear_kind(uint8_t kind) { return kind >= dim_kind_linear && kind <= dim_kind_radius; }

// The number's height in pixels and its size in its font, turned by `angle`.
template <class Layout>
void measure_number(Layout& l, const DimensionInForce& w, Canvas& canvas, double zoom, double angle) {
    // l.number must be composed before this call. The callers place the corner afterwards, because
    // it depends on tw and tht.
    l.th = dimension_font_pixels(w.settings.text_height, zoom);
    Measure measure(canvas, w.settings.font_name);
    measure.font(l.th, angle);
    l.tw = measure.width(l.number);
    l.tht = measure.height(l.number);
}

// The first corner of a number laid out in view pixels at `corner`, turned
// by `angle`, in drawing units as the surface's view draws it.
bool number_anchor(const ViewTransform& v, TPointD corner, double angle, double tw, double tht, TPointD& anchor) {
    // Element 0 is the corner itself, rounded to absolute pixels; tw and tht affect only the other
    // points of the box.
    anchor = text_box(v, corner, dir(angle), dir(angle + 90), tw, tht)[0];
    // Extreme coordinates or zooms can give infinity or NaN, and the caller then gets false
    // instead of a usable anchor.
    return std::isfinite(anchor.x) && std::isfinite(anchor.y);
}

}  // namespace

int32_t dimension_font_pixels(double height_mm, double zoom) {
    // zoom is drawing units per pixel and must not be 0: a scaled height of 10 at zoom 0.5 gives
    // 20 pixels. Only the upper end is limited. The result can be 0, which Measure::font raises to
    // 1.
    return std::min(round_px(height_mm * text_font_factor / zoom), max_font_pixels);
}

int32_t dimension_pen_pixels(int pen, double zoom) {
    // With pen widths switched off a line is one pixel wide at any zoom.
    if (!state.display.use_pen_widths) return 1;
    return scaled_pen_width(pen, zoom);
}

bool dimension_has_tolerances(const TCurrentDimensionSettings& s) {
    return !s.upper_tolerance.empty() || !s.lower_tolerance.empty();
}

bool dimension_tolerances_raised(const TCurrentDimensionSettings& s) {
    // An upper and a lower tolerance together are raised whatever the setting says, since they are
    // set one above the other. The setting decides only for a single one.
    return (!s.upper_tolerance.empty() && !s.lower_tolerance.empty()) || !s.tolerance_not_raised;
}

// ---- linear family

LinearNumberLayout lay_out_linear_number(const DimensionInForce& w, Canvas& canvas, uint8_t kind, TPointD p1,
                                         TPointD p2, TPointD p3, TPointD p4, double zoom, double scale,
                                         TPointD text_offset) {
    // Not const, because apply_plus_minus_sign below changes the upper tolerance of the working
    // set. Everything the caller reads after the layout, such as that text, is the changed value.
    TCurrentDimensionSettings& s = w.settings;
    LinearNumberLayout l;
    const bool radius = kind == dim_kind_radius;
    l.arrows = s.terminator_kind == 0;
    // (0, 0) means automatic placement, as in the working set.
    l.hand = text_offset.x != 0 || text_offset.y != 0;
    l.th = dimension_font_pixels(s.text_height, zoom);
    l.th2 = dimension_font_pixels(s.tolerance_text_height, zoom);
    // Lengths from the settings become pixels by dividing by zoom, unrounded: a terminator of 2.5
    // at zoom 0.5 is 5 pixels.
    l.ts = s.terminator_size / zoom;
    l.ov = s.line_overshoot / zoom;
    l.eov = s.ext_line_overshoot / zoom;
    l.elen = s.ext_line_length / zoom;
    l.pw = dimension_pen_pixels(s.line_pen, zoom);

    // Length, middle and direction come from the rounded ends, so the layout follows the line as
    // it lies on whole pixels.
    l.P1 = pxd(p1);
    l.P2 = pxd(p2);
    l.L = std::nearbyint(length_of(l.P2 - l.P1));
    l.m = (l.P1 + l.P2) * 0.5;
    l.a = angle_of(l.P1, l.P2);
    l.d = dir(l.a);
    // The number is composed from the unrounded points. Measuring between the rounded ends would
    // make its value change with the zoom.
    l.number = compose_dimension_number(w, kind, p1, p2, p3, p4, zoom, scale);

    // The text never reads upside down.
    l.a0 = (l.a > 91 && l.a < 271) ? l.a + 180 : l.a;
    // u is the reading direction and n points to the top of the text. For a line at 180 degrees a0
    // is 360, which gives u = (1, 0) and n = (0, -1), up on the screen.
    l.u = dir(l.a0);
    l.n = dir(l.a0 + 90);
    l.flipped = l.a0 != l.a;

    // Sizes first: the placement of every text depends on all of them.
    Measure measure(canvas, s.font_name);
    // A number of 3 pixels or less is not measured, and tw and tht keep their initial values.
    l.number_drawn = l.th > 3;
    if (l.number_drawn) {
        measure.font(l.th, l.a0);
        l.tw = measure.width(l.number);
        l.tht = measure.height(l.number);
    }
    // Must come before the tolerances are measured, because the added sign widens the upper one.
    apply_plus_minus_sign(s);
    l.tolerances = dimension_has_tolerances(s);
    if (l.tolerances) {
        measure.font(l.th2, l.a0);
        l.tw2 = measure.width(s.upper_tolerance);
        // The upper text gives the height for both tolerances; the lower one is measured only when
        // it stands alone.
        l.th2t = measure.height(s.upper_tolerance.empty() ? s.lower_tolerance : s.upper_tolerance);
        l.tolerance_width = std::max(l.tw2, measure.width(s.lower_tolerance));
    }

    // A number too small to be drawn, and a hand-placed one, count as inside.
    const double tw = l.tw, tht = l.tht, ts = l.ts;
    // The number needs room beside the terminators. With L 100 and ts 8 it moves outside from a
    // width of 76 with arrows, and from 88 with other terminators.
    l.outside = l.number_drawn && !l.hand && (l.arrows ? tw >= l.L - 3 * ts : tw >= l.L - 1.5 * ts);
    const TPointD m = l.m, u = l.u, n = l.n;
    // S is the start of the number along the dimension line, before it is lifted off the line.
    // This centres it on the middle.
    l.S = m - u * (tw / 2);
    // In the radius case with the line at 180 degrees, u runs against d, so going back along u
    // leads beyond P2. With L 40, ts 5, tw 30 and no tolerances, S lies 55 from the middle and the
    // number ends at 25, which is 5 beyond P2 at 20. The other cases start past the end that lies
    // in reading direction, clear of the pen width.
    if (l.outside) {
        if (radius && l.a > 90 && l.a < 271)
            // Beyond the arc, with the tolerances between number and terminator.
            l.S = m - u * (l.L / 2 + ts + tw + l.tolerance_width);
        else if (s.text_position == 1)
            l.S = m + u * (l.L / 2 + (l.arrows ? 2 * ts : ts) + 1.5 * l.pw);
        else
            l.S = m + u * (l.L / 2 + 1.5 * l.pw);
    }
    // The height of the number's top edge over the line, in number heights. With tht 20 the top
    // lies 10 above the line for position 1 (centred), 2 below it for position 2, and 22 above it
    // otherwise, which leaves a gap of 2 under the number. A hand-placed corner is taken as it is.
    const double lift = s.text_position == 1 ? 0.5 : s.text_position == 2 ? -0.1 : 1.1;
    l.number_corner = l.hand ? text_offset : l.S + n * (lift * tht);

    // S2 is the end of the number along the line, where the tolerances begin. For a hand-placed
    // number it starts from the given corner, not from the line.
    const TPointD S2 = l.hand ? text_offset + u * tw : l.outside ? l.S + u * tw : m + u * (tw / 2);
    const double th2t = l.th2t;
    // With tht 20 and th2t 16 a raised tolerance above the line has its top at 14 + 12 = 26, 4
    // pixels over the number's top at 22. A tolerance that is not raised shares the number's top
    // edge.
    if (l.hand)
        l.upper_corner = S2 + n * (0.25 * th2t);
    else if (dimension_tolerances_raised(s))
        l.upper_corner = s.text_position == 1   ? S2 + n * (0.75 * th2t)
                         : s.text_position == 2 ? S2 - n * (0.6 * tht) + n * (0.75 * th2t)
                                                : S2 + n * (0.7 * tht) + n * (0.75 * th2t);
    else
        l.upper_corner = S2 + n * (lift * tht);
    // For an automatically placed number this is 0.75 of the tolerance height below the raised
    // upper corner in each position, which keeps the pair apart.
    l.lower_corner = s.text_position == 1 ? S2 : s.text_position == 2 ? S2 - n * (0.6 * tht) : S2 + n * (0.7 * tht);

    // With the number outside and arrows as terminators, the line runs on for two terminator
    // lengths at each end instead of the overshoot from the settings.
    l.overshoot = (l.outside && l.arrows) ? 2 * ts : l.ov;
    // A hand-placed number never counts as outside, so its overshoot is the one from the settings,
    // and at 0 there is nothing to draw.
    l.overshoot_drawn = !radius && (!l.hand || l.ov > 0);
    return l;
}

void extension_line_ends(const LinearNumberLayout& l, TPointD end, TPointD measured, TPointD& from, TPointD& to) {
    TPointD e{-l.d.y, l.d.x};  // d a quarter turn clockwise on the screen
    // A direction exists only when the two points fall on different pixels. The test also keeps
    // the division by their distance away from zero.
    if (pxd(measured).x != pxd(end).x || pxd(measured).y != pxd(end).y)
        e = (end - measured) * (1 / length_of(end - measured));
    // e points away from the measured point. With the end at (100, 100), the measured point at
    // (100, 40), eov 3 and elen 20, the line runs from (100, 103) to (100, 80). Its length is
    // fixed and need not reach the measured point.
    from = end + e * l.eov;
    to = end - e * l.elen;
}

// ---- angles

AngleNumberLayout lay_out_angle_number(const DimensionInForce& w, Canvas& canvas, uint8_t kind, TPointD p1,
                                       TPointD p2, TPointD p3, TPointD p4, double zoom, double scale, TPointD V) {
    AngleNumberLayout l;
    l.number = compose_dimension_number(w, kind, p1, p2, p3, p4, zoom, scale);
    l.a1 = angle_of(p1, p2);
    l.a2 = angle_of(p1, p3);
    // Keeps a2 at or after a1, so the sweep is never negative: legs at 350 and 20 become 350 and
    // 380.
    if (l.a2 < l.a1) l.a2 += 360;
    l.V = V;
    // p4 is no point here: its x holds the radius in pixels.
    l.R = p4.x;

    // Text along a leg pointing left would be upside down, so it is turned by half a circle.
    const bool turned = l.a1 >= 90 && l.a1 <= 270;
    l.text_angle = turned ? l.a1 + 180 : l.a1;
    measure_number(l, w, canvas, zoom, l.text_angle);
    // The number sits along the first leg, starting 0.6 of the radius out from the vertex.
    const TPointD B = V + dir(l.a1) * (0.6 * l.R);
    l.corner = B;
    // Turned text reads back towards the vertex, so it starts tw further out and ends at B. Its
    // body then hangs on the side towards the second leg. Unturned text gets to that same side by
    // having its top edge moved up by tht.
    if (turned)
        l.corner = B + dir(l.a1) * l.tw;
    else if (l.a2 > l.a1)
        l.corner = B + dir(l.a1 + 90) * l.tht;
    return l;
}

// ---- arc lengths

bool lay_out_arc_length_number(const DimensionInForce& w, Canvas& canvas, uint8_t kind, TPointD p1, TPointD p2,
                               TPointD p3, TPointD p4, double zoom, double scale, ArcLengthNumberLayout& l) {
    TPointD C;
    // Legs without an intersection have no centre; l is left untouched then.
    if (!intersect_lines(p1.x, p1.y, p2.x, p2.y, p3.x, p3.y, p4.x, p4.y, C.x, C.y)) return false;
    l.C = C;
    l.number = compose_dimension_number(w, kind, p1, p2, p3, p4, zoom, scale);
    l.a1 = angle_of(C, p1);
    l.a2 = angle_of(C, p3);
    if (l.a2 < l.a1) l.a2 += 360;
    // The mean is the middle of the arc only because a2 was raised above: 350 and 380 give 365,
    // where 350 and 20 would give 185, on the opposite side.
    l.am = (l.a1 + l.a2) / 2;
    // The radius at which the number is set comes from p4, while the measured length uses the
    // distance of p1.
    l.W = std::nearbyint(length_of(p4 - C));
    // The tangent at the middle of the arc, am - 90 written without going negative. At am 90 it is
    // 360 and the text lies level; at am 270 it is 180, counts as flipped and is turned to 360.
    double t = l.am + 270;
    if (t > 360) t -= 360;
    l.flipped = t > 135 && t < 315;
    if (l.flipped) t += 180;
    l.text_angle = t;
    l.on_line = w.settings.text_position == 1;
    measure_number(l, w, canvas, zoom, t);
    const double side = l.flipped ? -1 : 1;  // radial sign of "above the arc"
    // With W 200 and tht 20 the top edge of a number above the line lies at radius 222, or at 178
    // when flipped, where the text's top faces the centre. The last term moves the start back by
    // half the width to centre the number on am.
    const double distance = l.on_line ? 0.5 * l.tht : 1.1 * l.tht;
    l.corner = C + dir(l.am) * (l.W + side * distance) + dir(t) * (-l.tw / 2);
    return true;
}

bool compute_laid_out_arc_length_anchor(TPointD p1, TPointD p2, TPointD p3, TPointD p4, TPointD& anchor) {
    const ViewTransform v = current_view();
    if (!v.usable()) return false;
    ArcLengthNumberLayout l;
    if (!lay_out_arc_length_number(program_dimension_in_force(), measuring_canvas(), dim_kind_arc_length, v.pixel(p1),
                                   v.pixel(p2), v.pixel(p3), v.pixel(p4), v.zoom, scale_in_force(), l))
        return false;
    return number_anchor(v, l.corner, l.text_angle, l.tw, l.tht, anchor);
}

// ---- leader arrows

ArrowNumberLayout lay_out_arrow_number(const DimensionInForce& w, Canvas& canvas, uint8_t kind, TPointD p1,
                                       TPointD p2, TPointD p3, TPointD p4, double zoom, double scale) {
    ArrowNumberLayout l;
    l.number = compose_dimension_number(w, kind, p1, p2, p3, p4, zoom, scale);
    measure_number(l, w, canvas, zoom, 0);
    // A leader going right ends its number at p4, one going left starts it there, so the text
    // extends from p4 back in the direction of p3.
    const double x = p3.x < p4.x ? p4.x - l.tw : p4.x;
    // Positions 1 and 2 are treated alike: the number is centred on the height of p3. Position 0
    // puts it above, with a gap of a tenth of its height.
    const bool on_or_below = w.settings.text_position != 0;
    l.corner = {x, on_or_below ? p3.y - 0.5 * l.tht : p3.y - 1.1 * l.tht};
    return l;
}

bool compute_laid_out_arrow_anchor(uint8_t kind, TPointD p1, TPointD p2, TPointD p3, TPointD p4, TPointD& anchor) {
    const ViewTransform v = current_view();
    if (!v.usable()) return false;
    const ArrowNumberLayout l = lay_out_arrow_number(program_dimension_in_force(), measuring_canvas(), kind,
                                                     v.pixel(p1), v.pixel(p2), v.pixel(p3), v.pixel(p4), v.zoom,
                                                     scale_in_force());
    return number_anchor(v, l.corner, 0, l.tw, l.tht, anchor);
}

// ---- height marks

HeightNumberLayout lay_out_height_number(const DimensionInForce& w, Canvas& canvas, uint8_t kind, TPointD p1,
                                         TPointD p2, TPointD p3, TPointD p4, double zoom, double scale) {
    HeightNumberLayout l;
    l.number = compose_dimension_number(w, kind, p1, p2, p3, p4, zoom, scale);
    const double a = angle_of(p1, p2);
    const TPointD along_reference = p3 + dir(a + 90);
    // The line passes through p3 at right angles to p1-p2. The foot is p4 dropped onto it.
    project_point_on_line(p3.x, p3.y, along_reference.x, along_reference.y, p4.x, p4.y, l.foot.x, l.foot.y);
    const bool one_pixel = pxd(l.foot).x == pxd(p4).x && pxd(l.foot).y == pxd(p4).y;
    // With foot and p4 on one pixel there is no direction between them, and that of p1-p2 stands
    // in.
    const double b = one_pixel ? a : angle_of(l.foot, p4);
    // 4 and 2 are drawing units: at zoom 0.5 the corners lie 8 pixels on from the foot and 4
    // pixels to either side.
    const TPointD base = l.foot + dir(b) * (4 / zoom);
    l.corner1 = base + dir(b + 90) * (2 / zoom);
    l.corner2 = base + dir(b - 90) * (2 / zoom);

    measure_number(l, w, canvas, zoom, 0);
    const TPointD corner = p3.y < p4.y ? l.corner2 : l.corner1;
    // y grows downwards. With p3 above p4 the number hangs a tenth of its height below its corner;
    // otherwise its bottom edge stays a tenth above it.
    l.corner = {corner.x, p3.y < p4.y ? corner.y + 0.1 * l.tht : corner.y - 1.1 * l.tht};
    return l;
}

bool compute_laid_out_height_anchor(uint8_t kind, TPointD p1, TPointD p2, TPointD p3, TPointD p4, TPointD& anchor) {
    const ViewTransform v = current_view();
    if (!v.usable()) return false;
    const HeightNumberLayout l = lay_out_height_number(program_dimension_in_force(), measuring_canvas(), kind,
                                                       v.pixel(p1), v.pixel(p2), v.pixel(p3), v.pixel(p4), v.zoom,
                                                       scale_in_force());
    return number_anchor(v, l.corner, 0, l.tw, l.tht, anchor);
}

// ---- the model's hooks

void remember_dimension_scale(int32_t position) {
    const uint8_t layer = get_object_layer(position);
    // Layers outside the range store 0, so the drawing's scale applies.
    dimension_layout.layer_scale = layer >= 1 && layer <= layer_count ? state.layers.layer_scales[layer] : 0;
    // scale_in_force only compares with 0, and NaN or infinity would pass that test and spoil each
    // measured number.
    if (!std::isfinite(dimension_layout.layer_scale)) dimension_layout.layer_scale = 0;
}

bool compute_laid_out_number_box(uint8_t kind, TPointD p1, TPointD p2, TPointD p3, TPointD p4) {
    const ViewTransform v = current_view();
    if (!is_linear_kind(kind) || !v.usable()) return false;
    const LaidOutLinear r = lay_out_linear(v, kind, p1, p2, p3, p4);
    // The buffer is cleared only after the checks, so a false result leaves its contents as they
    // were. On success it holds the closed outline of five points.
    point_buffer_clear();
    for (const TPointD& q : r.box) point_buffer_append(q.x, q.y);
    return true;
}

void compute_laid_out_linear_extents(const ViewTransform& v, uint8_t kind, TPointD p1, TPointD p2, TPointD p3,
                                     TPointD p4) {
    const bool radius = kind == dim_kind_radius;
    // A radius adds its exact ends in drawing units and goes on to the layout. Other kinds, and a
    // view that cannot convert, stop with the two points.
    if (radius || !is_linear_kind(kind) || !v.usable()) {
        extend(p1);
        extend(p2);
        if (!is_linear_kind(kind) || !v.usable()) return;
    }
    const LaidOutLinear r = lay_out_linear(v, kind, p1, p2, p3, p4);
    const LinearNumberLayout& l = r.l;
    for (int i = 0; i < 4; ++i) extend(r.box[size_t(i)]);

    auto add = [&](TPointD view_point) { extend(v.drawing(view_point)); };
    add(l.P1);
    add(l.P2);
    if (l.overshoot_drawn) {
        add(l.P1 - l.d * l.overshoot);
        add(l.P2 + l.d * l.overshoot);
    }
    // overshoot_drawn is false for a radius, so the room beyond P2 for a number set outside is
    // added here.
    if (radius && l.outside) add(l.P2 + l.d * (2 * l.ts));
    // A radius has no extension lines. For the others p3 and p4 are the measured points that give
    // those lines their direction.
    if (!radius) {
        TPointD from, to;
        extension_line_ends(l, l.P1, v.pixel(p3), from, to);
        add(from);
        add(to);
        extension_line_ends(l, l.P2, v.pixel(p4), from, to);
        add(from);
        add(to);
    }
}

void compute_laid_out_angle_extents(const ViewTransform& v, uint8_t kind, TPointD p1, TPointD p2, TPointD p3,
                                    TPointD p4) {
    const TPointD offset = state.dimension.current_dimension_settings.text_offset;
    // For an angle text_offset holds the symbol's place less the view offset, so adding the origin
    // gives the vertex in drawing units. That requires an evaluation with this view's origin.
    const TPointD vertex{offset.x + v.origin_x, offset.y + v.origin_y};
    extend(vertex);
    if (!v.usable()) {
        // Without a usable view nothing can be measured in pixels. The leg ends follow from the
        // stored points and the radius in p4.x, and the number's box is left out.
        for (double a : {double(angle_of(p1, p2)), double(angle_of(p1, p3))}) extend(vertex + dir(a) * p4.x);
        state.dimension.current_dimension_settings.measure_value = 0;
        return;
    }
    // p4 is converted as a length with v.pixels; v.pixel would shift the radius by the origin.
    const AngleNumberLayout l = lay_out_angle_number(program_dimension_in_force(), measuring_canvas(), kind, v.pixel(p1), v.pixel(p2), v.pixel(p3),
                                                     {v.pixels(p4.x), v.pixels(p4.y)}, v.zoom, scale_in_force(),
                                                     text_offset_pixels(v));
    extend(v.drawing(l.V + dir(l.a1) * l.R));
    extend(v.drawing(l.V + dir(l.a2) * l.R));
    const std::array<TPointD, 5> box =
        text_box(v, l.corner, dir(l.text_angle), dir(l.text_angle + 90), l.tw, l.tht);
    for (int i = 0; i < 4; ++i) extend(box[size_t(i)]);
    state.dimension.current_dimension_settings.measure_value = 0;
}

}  // namespace zk
