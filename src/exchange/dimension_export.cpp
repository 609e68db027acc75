/*
 * Breaks a dimension object into plain lines, arcs and texts and hands them to an MBA record sink.
 * The entry point evaluates the dimension into four points and a kind, builds one exporter for it
 * and runs either the linear or the angle layout. Both layouts take sizes, pens and signs from the
 * current dimension settings in the shared state. The number they print is made once, when the
 * exporter is built, and a measure text in the tool state replaces the computed value. In the
 * linear layout the order of texts and lines matters, because the line's gap depends on a width
 * measured while the texts are written.
 */
#include "exchange/dimension_export.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <numbers>

#include "annotation/dimension_evaluation.h"
#include "annotation/dimension_numbers.h"
#include "model/geometry/geometry.h"
#include "model/settings/dimension_settings.h"
#include "model/state/state.h"
#include "model/store/attributes.h"
#include "model/store/object_store.h"
#include "platform/canvas.h"
#include "platform/message.h"
#include "render/text_rendering.h"

namespace zk {

namespace {

constexpr double deg = std::numbers::pi / 180.0;
constexpr const char* diameter_sign = "\xC3\x98";  // Ø
constexpr const char* degree_sign = "\xC2\xBA";    // º, as the dimensions draw it

// What stops a linear dimension: its line has no length, an infinite one,
// or one too short for any direction to be taken from it.
constexpr const char* msg_overflow = "Overflow beim Exportieren von Vermassungslinien aufgetreten: Objekt ";
constexpr const char* msg_underflow = "Underflow  beim Exportieren von Vermassungslinien aufgetreten: Objekt ";
constexpr const char* msg_division = "Teilungsfehler beim Exportieren von Vermassungslinien aufgetreten: Objekt ";

struct V2 {
    double x = 0, y = 0;
};
V2 operator+(V2 a, V2 b) { return {a.x + b.x, a.y + b.y}; }
V2 operator-(V2 a, V2 b) { return {a.x - b.x, a.y - b.y}; }
V2 operator*(V2 a, double k) { return {a.x * k, a.y * k}; }
V2 of(TPointD p) { return {p.x, p.y}; }
double length(V2 a) { return std::hypot(a.x, a.y); }
// The direction of an angle in degrees, anticlockwise on the screen (y grows downward).
V2 direction(double angle) { return {std::cos(angle * deg), -std::sin(angle * deg)}; }
double angle_of(V2 from, V2 to) { return compute_line_angle(from.x, from.y, to.x, to.y); }

// Gives an empty text for a decimal count outside 0..3.
std::string fixed(double value, int decimals) {
    if (decimals < 0 || decimals > 3) return {};
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.*f", decimals, value);
    return buffer;
}

// Rounds to four decimals: 12.34567 becomes 123456.7, then 123457, then 12.3457.
double round4(double v) { return std::nearbyint(v * 10000.0) / 10000.0; }

// Width and height of a text on the measuring canvas in the font of the
// given size (hundredths of the height) and angle, divided by 100.
struct TextSize {
    double w = 0, h = 0;
};
TextSize measure(const std::string& text, const std::string& font, double height_mm, double angle) {
    // Measuring at a hundred times the size keeps fractions that whole pixels would lose: a height
    // of 3 gives a font of 471, and a measured width of 1200 counts as 12.0.
    const double size = std::nearbyint(height_mm * 1.57 * 100.0);
    CanvasFont f;
    f.face = font;
    // The clamp and the finite test keep the conversion to int32_t defined; a size that is not
    // finite falls back to 1.
    f.height = -int32_t(std::isfinite(size) ? std::clamp(size, 1.0, 1e6) : 1.0);
    f.escapement = angle_tenths_in_turn(angle);
    Canvas& canvas = measuring_canvas();
    canvas.set_font(f);
    // An empty text takes its height from "0", so it still has a line height.
    return {canvas.text_width(text) / 100.0, canvas.text_height(text.empty() ? std::string("0") : text) / 100.0};
}

// Brings an angle into one turn; fmod keeps the sign, hence the correction: -90 gives 270, 450
// gives 90.
double normalised(double a) {
    a = std::fmod(a, 360.0);
    return a < 0 ? a + 360 : a;
}

class DimensionExport {
public:
    DimensionExport(MbaRecordSink& w, int32_t p, uint8_t kind, TPointD p1, TPointD p2, TPointD p3, TPointD p4)
        : w_(w), position_(p), kind_(kind), p1_(of(p1)), p2_(of(p2)), p3_(of(p3)), p4_(of(p4)), pen_(get_object_pen(p)),
          s_(state.dimension.current_dimension_settings) {
        // The number is computed at the scale of the dimension's layer.
        number_ = dimension_number_text(kind, p1, p2, p3, dimension_layer_scale(get_object_layer(p)));
    }
    void linear();
    void angle();

private:
    void line(uint8_t pen, V2 a, V2 b) { w_.write_mba_line(pen, a.x, a.y, b.x, b.y); }
    void text(const std::string& t, V2 at, double height, double angle) {
        w_.write_mba_text(t, s_.font_name, at.x, at.y, height, angle);
    }
    void terminator(V2 end, V2 toward_other, bool radius_arrow);
    void extension_line(V2 end, V2 measured, V2 across);

    MbaRecordSink& w_;
    int32_t position_;
    uint8_t kind_;
    // For linear kinds p1 and p2 are the ends of the dimension line, p3 and p4 the points their
    // extension lines come from. For an angle p1 is the vertex, p2 and p3 lie on the legs, and
    // p4.x carries the leg length.
    V2 p1_, p2_, p3_, p4_;
    uint8_t pen_;
    const TCurrentDimensionSettings& s_;
    std::string number_;
};

// Draws the mark at one end. toward_other must be a unit vector pointing from this end into the
// dimension line, as all lengths here are multiples of it. A radius gets an arrowhead whatever
// kind is set.
void DimensionExport::terminator(V2 end, V2 toward_other, bool radius_arrow) {
    const double t = s_.terminator_size;
    const uint8_t kind = radius_arrow ? 0 : s_.terminator_kind;
    const uint8_t pen = s_.terminator_pen;
    const V2 across{-toward_other.y, toward_other.x};
    switch (kind) {
        case 1: {
            // A slash of length T at 45 degrees through the end.
            const V2 e = (toward_other + across) * (std::sqrt(0.5) * t / 2);
            // The sum of two perpendicular unit vectors is √2 long, so the factor makes e half the
            // terminator size, and the stroke from -e to +e has the full size.
            line(pen, end - e, end + e);
            break;
        }
        case 2: w_.write_mba_arc(pen, false, end.x, end.y, t / 2, t / 2, 0, 360, 0); break;
        case 0: {
            // Both heads alike: the base T from the tip, inwards, or outwards
            // beyond the end when the dimension line overshoots.
            const V2 base = end + toward_other * (s_.line_overshoot == 0 ? t : -t);
            // The head is half as wide as it is long: at size 4 its strokes start 4 from the tip
            // and 1 to either side.
            line(pen, base + across * (0.25 * t), end);
            line(pen, base - across * (0.25 * t), end);
            break;
        }
        default: break;
    }
}

// Draws a line of set length, not one reaching back to the measured point. With that point at
// (0,0), the end at (0,-10), overshoot 2 and length 8, it runs from (0,-12) to (0,-2). When both
// points coincide there is no direction to take, and across is used.
void DimensionExport::extension_line(V2 end, V2 measured, V2 across) {
    V2 e = end - measured;
    const double l = length(e);
    e = l > 0 ? e * (1 / l) : across;
    line(pen_, end + e * s_.ext_line_overshoot, end - e * s_.ext_line_length);
}

void DimensionExport::linear() {
    const double len = length(p2_ - p1_);
    // The direction of the line divides by its length. A length that is no
    // number ends the dimension without a word.
    const char* fault = nullptr;
    const char* cause = nullptr;
    if (len == 0) {
        fault = msg_division;
        cause = "Gleitkommadivision durch Null";
    } else if (std::isinf(len)) {
        fault = msg_overflow;
        cause = "Gleitkommaüberlauf";
    } else if (len > 0 && len < std::numeric_limits<double>::min()) {
        // Below the smallest normal double, 1 / len can itself become infinite, as it does for
        // 1e-320.
        fault = msg_underflow;
        cause = "Gleitkommaunterlauf";
    }
    if (fault) {
        show_message(fault + std::to_string(position_) + "\r" + cause, MessageKind::Error);
        return;
    }
    if (!(len > 0)) return;
    const V2 d = (p2_ - p1_) * (1 / len);
    const double a = angle_of(p1_, p2_);
    // Keeps the text readable by turning it half round on lines pointing left: 180 becomes 0 and
    // 120 becomes 300, while 91 and 271 stay.
    const double ta = a > 91 && a < 271 ? normalised(a + 180) : a;
    // u is the reading direction and up is perpendicular to it. On a turned text u runs against d,
    // the direction from p1 to p2, so the two cannot be exchanged.
    const V2 u = direction(ta);
    const V2 up = direction(ta + 90);
    const TextSize ts = measure(number_, s_.font_name, s_.text_height, ta);
    const double w = ts.w, h = ts.h, t = s_.terminator_size;
    const double mv = s_.measure_value;
    const bool radius = kind_ == dim_kind_radius;
    const bool hand = s_.text_offset.x != 0 || s_.text_offset.y != 0;
    // Decides whether the number fits between the terminators. With a length of 20 and size 3,
    // arrowheads leave room for a width below 11, other terminators below 15.5. A nonzero
    // measure_value shifts the text along the line and counts as inside regardless of room.
    const bool inside = mv != 0 || (s_.terminator_kind == 0 ? len - 3 * t > w : len - 1.5 * t > w);
    const V2 m = (p1_ + p2_) * 0.5;
    // How far the text point lies above the line, in text heights: for a height of 5 that is 5.5
    // or 2.5 above, or 0.5 below. Positions past 2 are held to 2 so that the arrays are not
    // overrun.
    const double across[3] = {1.1, 0.5, -0.1};
    const uint8_t position = std::min<uint8_t>(s_.text_position, 2);

    V2 at;
    if (inside) {
        at = m - u * (w / 2 - mv);
    } else {
        const bool backwards = radius && a > 90 && a < 271;
        at = m + u * ((backwards ? -1 : 1) * (4 * t + w) / 2);
    }
    at = at + up * (across[position] * h);
    // The text offset is an absolute position here and replaces the computed one entirely.
    if (hand) at = of(s_.text_offset);

    // Width of the tolerance text, set by write_texts and read by write_lines for the gap; it
    // stays 0 without tolerances.
    double wt = 0;
    auto write_texts = [&] {
        text(number_, at, s_.text_height, ta);
        if (s_.upper_tolerance.empty() && s_.lower_tolerance.empty()) return;
        std::string upper = s_.upper_tolerance;
        // The sign is added only when the upper value stands alone.
        if (s_.lower_tolerance.empty() && s_.plus_minus_sign && !upper.empty()) upper = "\xC2\xB1" + upper;  // ±
        const double th = s_.tolerance_text_height;
        const TextSize tol = measure(upper, s_.font_name, th, ta);
        wt = tol.w;
        if (upper.empty()) return;
        // The tolerance starts 0.15 of the number's width behind the number. For a centred number
        // 10 wide, that is 6.5 from the middle, the number ending at 5.
        V2 base;
        if (hand)
            base = of(s_.text_offset) + u * (1.15 * w);
        else if (inside)
            base = m + u * (1.3 * w / 2 + mv);
        else
            base = at - up * (across[position] * h) + u * (1.15 * w);
        double lift = 0;
        if (s_.lower_tolerance.empty() && s_.tolerance_not_raised) {
            lift = across[position] * h;
        } else {
            const double offset[3] = {0.7, 0.0, -0.6};
            lift = offset[position] * h + 0.75 * tol.h;
        }
        text(upper, base + up * lift, th, ta);
    };
    auto write_lines = [&] {
        const bool outside_radius = radius && !inside && !hand;
        if (!outside_radius) {
            // A number centred on the line interrupts it. With w 9, wt 4 and no shift, a line read
            // from p1 to p2 stops 5 before the middle and resumes 9 after it.
            if (!hand && inside && position == 1) {
                line(pen_, p1_, m - d * ((w + 1) / 2 - mv));
                line(pen_, m + d * ((w + 1) / 2 + mv + wt), p2_);
            } else {
                line(pen_, p1_, p2_);
            }
        }
        if (outside_radius) {
            // A radius whose number lies outside gets only this tail beyond p2; the line from p1
            // to p2 is left out.
            line(pen_, p2_, p2_ + d * (2 * t));
        } else if (s_.line_overshoot > 0 && !radius) {
            line(pen_, p1_ - d * s_.line_overshoot, p1_);
            line(pen_, p2_, p2_ + d * s_.line_overshoot);
        }
        if (radius) {
            terminator(p2_, d * -1, true);
        } else {
            terminator(p1_, d, false);
            terminator(p2_, d * -1, false);
        }
        extension_line(p1_, p3_, up);
        extension_line(p2_, p4_, up);
    };
    if (hand) {
        write_lines();
        write_texts();
    } else {
        // Texts must come first here, or wt would still be 0 when the gap is cut. A text placed by
        // hand cuts no gap, so the reverse order above does no harm.
        write_texts();
        write_lines();
    }
}

void DimensionExport::angle() {
    const double a1 = angle_of(p1_, p2_);
    double a2 = angle_of(p1_, p3_);
    const double r = p4_.x;
    // For an angle the text offset holds the centre the legs and arc are drawn around; p1 serves
    // only to find the directions.
    const V2 c = of(s_.text_offset);
    line(pen_, c, c + direction(a1) * r);
    line(pen_, c, c + direction(a2) * r);
    while (a2 < a1) a2 += 360;
    double start = a1, end = a2;
    // Picks the smaller of the two arcs: legs at 10 and 300 are 290 apart, so the arc runs from
    // 300 to 370.
    if (a2 - a1 > 180) std::swap(start, end);
    if (end < start) end += 360;
    w_.write_mba_arc(pen_, false, c.x, c.y, r / 2, r / 2, start, end, 0);
    const bool turned = a1 >= 90 && a1 <= 270;
    const double ta = turned ? normalised(a1 + 180) : a1;
    const TextSize ts = measure(number_, s_.font_name, s_.text_height, ta);
    // The number lies along the first leg. A turned one reads back toward the centre, so its start
    // moves out by its width and it ends at 0.6 of the leg length.
    V2 at = c + direction(a1) * (0.6 * r);
    if (turned)
        at = at + direction(a1) * ts.w;
    else if (a2 > a1)
        at = at + direction(a1 + 90) * ts.h;
    text(number_, at, s_.text_height, ta);
}

}  // namespace

// Signs are put in front one after another, so the last one added stands first: a diameter can
// read "~ØD12.50", followed by the unit. They are added to a given measure text too.
std::string dimension_number_text(uint8_t kind, TPointD p1, TPointD p2, TPointD p3, double scale) {
    const TCurrentDimensionSettings& c = state.dimension.current_dimension_settings;
    const int precision = state.sheet.display_precision;
    if (kind == dim_kind_angle) {
        std::string text = state.tool.measure_text;
        if (text.empty()) {
            const double a1 = compute_line_angle(p1.x, p1.y, p2.x, p2.y);
            double a2 = compute_line_angle(p1.x, p1.y, p3.x, p3.y);
            double v = round4(std::fabs(a2 - a1));
            // Handles a second leg past the zero direction: 350 and 20 differ by 330, and adding a
            // turn to the 20 gives 30.
            if (v > 180 && a2 < a1) {
                a2 += 360;
                v = round4(std::fabs(a2 - a1));
            }
            text = fixed(v, precision);
        }
        if (c.degree_sign) text += degree_sign;
        if (c.approx_sign) text = "~" + text;
        return text;
    }
    // Centimetre formats write centimetres with precision - 5 decimals.
    const UnitOfMeasure unit = dimension_unit(kind);
    const int decimals = precision >= 5 ? precision - 5 : precision;
    std::string text = state.tool.measure_text;
    if (text.empty()) {
        const double v = round4(std::hypot(p2.x - p1.x, p2.y - p1.y) * unit.factor * scale);
        // Unit codes from 5 up are written as fractions unless decimal_imperial is set.
        if (unit.code < 5 || c.decimal_imperial)
            text = fixed(v, decimals);
        else
            text = format_imperial_fraction(round_ten_thousandths(v));
    }
    if (kind == dim_kind_radius && c.radius_prefix) text = "R" + text;
    if (kind == dim_kind_diameter && c.diameter_d_prefix) text = "D" + text;
    if (kind == dim_kind_diameter && c.diameter_sign) text = diameter_sign + text;
    if (c.approx_sign) text = "~" + text;
    if (c.show_unit) text += " " + unit.name;
    return text;
}

// False means only that the dimension could not be evaluated. Kinds that are neither below
// dim_kind_arrow nor an angle write nothing and still give true, as does a linear one stopped by
// its length.
bool write_dimension_mba(MbaRecordSink& writer, int32_t position) {
    TPointD p1, p2, p3, p4;
    uint8_t kind = 0;
    if (!evaluate_dimension(position, 0, 0, p1, p2, p3, p4, kind)) return false;
    if (kind < dim_kind_arrow) {
        DimensionExport(writer, position, kind, p1, p2, p3, p4).linear();
    } else if (kind == dim_kind_angle) {
        DimensionExport(writer, position, kind, p1, p2, p3, p4).angle();
    }
    return true;
}

}  // namespace zk
