#include "annotation/dimension_reach.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <string>
#include <unordered_map>

#include "annotation/dimension_evaluation.h"
#include "annotation/dimension_layout.h"
#include "annotation/layout_measures.h"
#include "model/geometry/geometry.h"
#include "model/state/state.h"
#include "model/store/attributes.h"
#include "model/store/object_store.h"
#include "platform/canvas.h"

namespace zk {

namespace {

// A length at a zoom z: `units` drawing units plus `px` view pixels, that
// is units + px × z. Sums and differences of bounds add both parts.
struct Len {
    double units = 0, px = 0;
};
Len operator+(Len a, Len b) { return {a.units + b.units, a.px + b.px}; }
Len operator*(double k, Len a) { return {std::fabs(k) * a.units, std::fabs(k) * a.px}; }
// A bound of the larger of two lengths at every zoom.
Len larger(Len a, Len b) { return {std::max(a.units, b.units), std::max(a.px, b.px)}; }
// A bound of the distance of a point a along and b across a direction.
Len across_of(Len a, Len b) { return {std::hypot(a.units, b.units), std::hypot(a.px, b.px)}; }

// Font sizes at which texts are measured for their widths per pixel of size.
constexpr int32_t reference_font_pixels = 256;

// A face's advances and line height per pixel of font size, measured at the
// reference size (each rounded up by the half pixel text_width rounds).
struct FaceMeasures {
    std::array<double, 128> advance{};
    double height = 0;
    double smallest_height = 0;  // the line height of the one-pixel font, in pixels
};

class FaceTable {
public:
    const FaceMeasures& of(const std::string& face) {
        // Most dimensions of a drawing share one face.
        if (last_ && face == last_face_) return *last_;
        const auto at = faces_.find(face);
        if (at != faces_.end()) return remember(at->first, at->second);
        FaceMeasures& m = faces_[face];
        Canvas& canvas = measuring_canvas();
        const CanvasFont saved = canvas.font();
        canvas.set_font(reference_font(face));
        for (int c = 32; c < 127; ++c) {
            const char text[1] = {char(c)};
            m.advance[size_t(c)] = (double(canvas.text_width(std::string_view(text, 1))) + 1) / reference_font_pixels;
        }
        m.height = (double(canvas.text_height("0")) + 1) / reference_font_pixels;
        canvas.set_font(canvas_font_from_logfont(text_logfont_of(1, 0, 0, false, false, false, face)));
        m.smallest_height = canvas.text_height("0");
        canvas.set_font(saved);
        return remember(face, m);
    }

    // The width per pixel of font size of `text` in `face`.
    double width(const std::string& face, const std::string& text) {
        const FaceMeasures& m = of(face);
        double w = 0;
        for (const char ch : text) {
            const auto c = static_cast<unsigned char>(ch);
            if (c < 32 || c >= 127) return measured_width(face, text);
            w += m.advance[c];
        }
        // Advances are kept in 64ths of a pixel: one 64th per character.
        return w + double(text.size()) / 64;
    }

private:
    static CanvasFont reference_font(const std::string& face) {
        return canvas_font_from_logfont(text_logfont_of(reference_font_pixels, 0, 0, false, false, false, face));
    }
    // Texts beyond printable ASCII are measured whole, as the canvas sets them.
    static double measured_width(const std::string& face, const std::string& text) {
        Canvas& canvas = measuring_canvas();
        const CanvasFont saved = canvas.font();
        canvas.set_font(reference_font(face));
        const double w = (double(canvas.text_width(text)) + 1) / reference_font_pixels;
        canvas.set_font(saved);
        return w + double(text.size()) / 64;
    }

    const FaceMeasures& remember(const std::string& face, const FaceMeasures& m) {
        last_face_ = face;
        last_ = &m;
        return m;
    }

    std::unordered_map<std::string, FaceMeasures> faces_;  // nodes stay where they are
    std::string last_face_;
    const FaceMeasures* last_ = nullptr;
};

FaceTable& face_table() {
    static FaceTable table;
    return table;
}

// The size of a text drawn in a font of `font_units` drawing units (text
// height × 1.38). The font is rounded to whole pixels: at least one pixel,
// at most half a pixel above the nominal size where that is half a pixel or
// more. So a text is at most (nominal + ½ px) × its width per pixel of size
// + ½ px wide, or one pixel's width + ½ px below half a pixel; as high as
// (nominal + ½ px) × its height per pixel + 1 px, or the one-pixel font's
// line. Glyphs may reach a tenth of the size beyond their advances.
struct TextSize {
    Len width, height;
};
Len text_line_height(const std::string& face, double font_units) {
    const FaceMeasures& m = face_table().of(face);
    const double f = std::fabs(font_units);
    return {f * (m.height + 0.1), std::max(0.5 * m.height + 1, m.smallest_height)};
}
TextSize text_size(const std::string& face, const std::string& text, double font_units) {
    if (text.empty()) return {};
    const double w = face_table().width(face, text), f = std::fabs(font_units);
    return {{f * (w + 0.1), w + 0.5}, text_line_height(face, font_units)};
}

// The box being gathered and the pixels beyond it.
struct Reach {
    double min_x = std::numeric_limits<double>::infinity(), min_y = min_x;
    double max_x = -min_x, max_y = -min_x;
    double px = 0;
    void add(double x, double y, Len r = {}) {
        min_x = std::min(min_x, x - r.units);
        min_y = std::min(min_y, y - r.units);
        max_x = std::max(max_x, x + r.units);
        max_y = std::max(max_y, y + r.units);
        px = std::max(px, r.px);
    }
    void add(TPointD p, Len r = {}) { add(p.x, p.y, r); }
    // The box [x0, x1] × [y0, y1], each side with its own pixels.
    void add_box(double x0, Len left, double x1, Len right, double y0, Len up, double y1, Len down) {
        add(x0 - left.units, y0 - up.units);
        add(x1 + right.units, y1 + down.units);
        px = std::max({px, left.px, right.px, up.px, down.px});
    }
};

TPointD mid(TPointD a, TPointD b) { return {(a.x + b.x) / 2, (a.y + b.y) / 2}; }
double dist(TPointD a, TPointD b) { return std::hypot(b.x - a.x, b.y - a.y); }

// The width of pen n where widths are shown (held at least to one pixel).
Len pen_width(uint8_t pen) {
    if (!state.display.use_pen_widths || pen < 1 || pen >= pen_count) return {0, 1};
    return {double(state.sheet.pen_widths[pen]) / 10000.0, 1};
}

struct Measures {
    TextSize number, upper_in_number_font;
    Len line_height, tolerance_width, tolerance_height;
    double ts = 0, ov = 0, eov = 0, elen = 0, gap = 0;
    Len pw;
};

Measures measure(const DimensionInForce& w, uint8_t kind, TPointD p1, TPointD p2, TPointD p3, TPointD p4,
                 double scale) {
    TCurrentDimensionSettings& s = w.settings;
    Measures m;
    const double f = text_font_factor * double(s.text_height);
    const double f2 = text_font_factor * double(s.tolerance_text_height);
    // At zoom 1 the view pixels are drawing units: the number as it is
    // composed at any zoom, but for the rounding of its last place. With a
    // fixed number of decimals that is one digit more at most; the general
    // form and the fractions of English units may take a few more.
    const bool composed = w.number_text.empty();
    std::string number = compose_dimension_number(w, kind, p1, p2, p3, p4, 1.0, scale);
    const int format = w.number_format;
    const bool fixed = (format >= 0 && format <= 3) || (format >= 5 && format <= 8);
    if (!number.empty() && composed) number += fixed && dimension_unit(kind, format).code < 5 ? "0" : "0000000";
    m.number = text_size(s.font_name, number, f);
    m.line_height = text_line_height(s.font_name, f);
    apply_plus_minus_sign(s);
    if (dimension_has_tolerances(s)) {
        const TextSize upper = text_size(s.font_name, s.upper_tolerance, f2);
        const TextSize lower = text_size(s.font_name, s.lower_tolerance, f2);
        m.tolerance_width = larger(upper.width, lower.width);
        m.tolerance_height = text_line_height(s.font_name, f2);
        m.upper_in_number_font = text_size(s.font_name, s.upper_tolerance, f);
    }
    m.ts = std::fabs(double(s.terminator_size));
    m.ov = std::fabs(double(s.line_overshoot));
    m.eov = std::fabs(double(s.ext_line_overshoot));
    m.elen = std::fabs(double(s.ext_line_length));
    m.gap = std::fabs(s.dimension_leader_gap);
    m.pw = pen_width(s.line_pen);
    return m;
}

// Terminators reach their size (an arrow's wings a little more) from their
// point; a pixel more for their rounding.
Len terminator_reach(const Measures& m) { return {1.05 * m.ts, 2}; }

// Kinds 2..6 (and the unnamed 0, 1, which draw alike).
void linear(Reach& r, const Measures& m, uint8_t kind, TPointD p1, TPointD p2, TPointD offset) {
    // Overshoots, terminators and extension lines lie around the line's ends
    // (their directions follow the line as the view rounds its ends).
    const Len ends{std::max({m.ov, 2 * m.ts, 1.05 * m.ts, m.eov, m.elen}), 2};
    r.add(p1, ends);
    r.add(p2, ends);
    // The number, its tolerances and its box lie along the line from where
    // the number starts: its middle, a line's end (beyond the terminator and
    // the pen; a flipped radius puts the number and tolerances before it) or
    // a hand-placed corner; and across it by the lifts and the heights.
    const Len texts = larger(m.number.width + m.tolerance_width,
                             1.1 * (m.number.width + m.upper_in_number_font.width));
    const Len across = 1.2 * m.line_height + 1.75 * m.tolerance_height;
    const Len rounding{0, 1};
    if (offset.x != 0 || offset.y != 0) {
        r.add(offset, across_of(texts, across) + rounding);
        return;
    }
    r.add(mid(p1, p2), across_of(texts, across) + rounding);
    Len beyond = Len{2 * m.ts, 0.5} + 1.5 * m.pw + texts;
    if (kind == dim_kind_radius) beyond = beyond + m.number.width + m.tolerance_width;
    r.add(p1, across_of(beyond, across) + rounding);
    r.add(p2, across_of(beyond, across) + rounding);
}

// Kinds 7..9: leader from the tip to p3, shoulder p3-p4, the number over
// or on the shoulder at p4, level.
void arrow(Reach& r, const Measures& m, uint8_t kind, TPointD p1, TPointD p2, TPointD p3, TPointD p4) {
    const TPointD tip = kind == dim_kind_arrow ? mid(p1, p2) : p2;
    r.add(tip, Len{m.gap, 1} + terminator_reach(m));
    const Len& tw = m.number.width;
    const Len& tht = m.line_height;
    r.add_box(p4.x, tw + Len{0, 1}, p4.x, tw + m.tolerance_width + Len{0, 1}, p3.y,
              1.1 * tht + 0.9 * m.tolerance_height + Len{0, 1}, p3.y, 0.5 * tht + m.tolerance_height + Len{0, 1});
}

// Kinds 12, 13: the foot of p4 on the line through p3 across p1-p2 lies on
// the circle over p3-p4; the mark reaches 4.5 units from it, the number
// and its tolerances lie beside the mark's corner.
void height(Reach& r, const Measures& m, TPointD p3, TPointD p4) {
    const TPointD c = mid(p3, p4);
    const double k = dist(p3, p4) / 2 + 4.5;
    const Len& tht = m.line_height;
    const Len vertical = 1.1 * tht + 0.9 * m.tolerance_height + Len{0, 1};
    r.add_box(c.x - k, Len{0, 1}, c.x + k, m.number.width + m.tolerance_width + Len{0, 1}, c.y - k, vertical, c.y + k,
              vertical);
    r.add(p4.x, p3.y);
}

// Kind 10: legs of p4.x from the vertex, the arc at half of it, the number
// turned along the first leg from 0.6 of it.
void angle(Reach& r, const Measures& m, TPointD vertex, TPointD p1, TPointD p4) {
    const double leg = std::fabs(p4.x);
    const Len text = 2.2 * (m.number.width + m.line_height);
    r.add(vertex, larger(Len{leg, 2}, Len{0.6 * leg, 2} + text));
    // The pick of the whole object walks an arc about p1 through p4.
    r.add(p1, Len{dist(p1, p4), 1});
}

// Kind 11: the arc about the crossing of p1-p2 and p3-p4 through p4 with its
// overshoots and terminators, the number beside its middle, the extension
// lines at p2 and p4.
void arc_length(Reach& r, const Measures& m, TPointD p1, TPointD p2, TPointD p3, TPointD p4) {
    TPointD c;
    if (!intersect_lines(p1.x, p1.y, p2.x, p2.y, p3.x, p3.y, p4.x, p4.y, c.x, c.y)) return;
    const double w = dist(c, p4);
    const Len& tw = m.number.width;
    const Len& tht = m.line_height;
    const Len text = 2.1 * tht + 1.9 * m.tolerance_height + 1.5 * tw + m.tolerance_width;
    r.add(c, Len{w, 1} + larger(Len{std::max(m.ov, 1.05 * m.ts), 2}, text));
    const Len ext{std::max(m.eov, m.elen), 1};
    r.add(p2, ext);
    r.add(p4, ext);
}

}  // namespace

bool compute_dimension_reach(int32_t position, IndexReach& out) {
    if (position < 1 || position > store.object_positions_used || get_object_kind(position) != kind_dimension)
        return false;
    // A working set of its own, so that the program's stays as it was; the
    // leader gap is the one setting a record does not carry.
    static DimensionWorkingSet own;
    own.settings.dimension_leader_gap = state.dimension.current_dimension_settings.dimension_leader_gap;
    const DimensionInForce w = own.in_force();
    TPointD p1, p2, p3, p4;
    uint8_t kind = 0;
    if (!evaluate_dimension(w, position, 0, 0, p1, p2, p3, p4, kind)) return false;
    const TPointD offset = w.settings.text_offset;
    const double scale = dimension_layer_scale(get_object_layer(position));
    const Measures m = measure(w, kind, p1, p2, p3, p4, scale);

    Reach r;
    for (const TPointD& q : {p1, p2, p3}) r.add(q);
    if (kind != dim_kind_angle) r.add(p4);
    if (kind < dim_kind_arrow)
        linear(r, m, kind, p1, p2, offset);
    else if (kind <= dim_kind_diameter_arrow)
        arrow(r, m, kind, p1, p2, p3, p4);
    else if (kind == dim_kind_angle)
        angle(r, m, offset, p1, p4);
    else if (kind == dim_kind_arc_length)
        arc_length(r, m, p1, p2, p3, p4);
    else
        height(r, m, p3, p4);
    if (!(r.min_x <= r.max_x && r.min_y <= r.max_y)) return false;
    // Lines and texts are drawn smoothed, a pixel beyond where they run.
    out = {r.min_x, r.min_y, r.max_x, r.max_y, r.px + 1};
    w.settings.measure_value = 0;
    return true;
}

}  // namespace zk
