/*
 * Turns measured geometry into the text a dimension shows, and finds the pixel size of such a
 * text. Lengths are scaled by unit factor and drawing scale and held as 64-bit ten-thousandths, so
 * that rounding and carrying are integer work; length_form then picks decimals or a binary
 * fraction. Angles take the same integer path but stay decimal. Composing reads the working set in
 * state.dimension and state.sheet, measuring reads the settings of new dimensions, and
 * load_new_dimension_settings brings the two together. Results besides the string are left in
 * dimension_numbers and state.dimension.measure_distance.
 */
#include "annotation/dimension_numbers.h"

#include <cmath>
#include <numbers>

#include "model/geometry/geometry.h"
#include "model/geometry/view_transform.h"
#include "model/settings/list_helpers.h"
#include "model/state/state.h"
#include "platform/canvas.h"

namespace zk {

// Shared by successive calls: the next angle text or measurement overwrites what the last one left
// here, so read it before composing again.
DimensionNumbersState dimension_numbers;

namespace {

// Holds rounded values well inside the 64-bit range, so that a rounding to
// whole units and back cannot overflow.
constexpr double value_limit = 9e18;

constexpr const char* diameter_sign_text = "\xC3\x98";  // Ø
constexpr const char* degree_sign_text = "\xC2\xBA";    // º, the degree sign of Windows-1252 texts

// NaN is tested first because it fails both limit comparisons and would reach the cast, which is
// undefined for NaN and for values outside the integer's range.
int64_t round_to_int64(double v) {
    if (std::isnan(v)) return 0;
    if (v > value_limit) return int64_t(value_limit);
    if (v < -value_limit) return -int64_t(value_limit);
    return int64_t(std::nearbyint(v));  // the default rounding mode: halves to even
}

bool decimal_form() { return state.sheet.display_unit < 5 || state.dimension.current_dimension_settings.decimal_imperial == 1; }

// The decimal or the fraction form of a length in ten-thousandths.
std::string length_form(int64_t value) {
    // Only the decimal form is rounded to decimals here. The fraction form gets the full value,
    // because display_precision picks its denominator instead and rounding twice could shift the
    // fraction.
    if (decimal_form()) return format_decimal_value(round_by_precision(value, state.sheet.display_precision));
    return format_imperial_fraction(value);
}

// N/D of a fraction in ten-thousandths, reduced by halving; 0 when it rounds
// to nothing, and n == d == 1 when it rounds up to a whole.
struct Fraction {
    int64_t n = 0, d = 1;
};
// Expects 0..10000 and a power of two as denominator; n then never exceeds d, so both halve
// without remainder. 5000 over 16 gives 8/16 and reduces to 1/2, while 9900 over 16 rounds to
// 16/16 and ends as 1/1, the caller's signal to carry. Zero must skip the loop, as it stays even
// forever.
Fraction binary_fraction(int64_t ten_thousandths, int64_t denominator) {
    Fraction f;
    f.d = denominator;
    f.n = round_to_int64(double(denominator) * double(ten_thousandths) / 10000.0);
    if (f.n > 0)
        while (f.n % 2 == 0) {
            f.n /= 2;
            f.d /= 2;
        }
    return f;
}

std::string fraction_text(const Fraction& f) {
    std::string text = " ";
    text += std::to_string(f.n);
    text += '/';
    text += std::to_string(f.d);
    return text;
}

std::string format_imperial_magnitude(int64_t v, int precision) {
    int64_t whole = v / 10000;
    int64_t fraction = v % 10000;
    // 29995 splits into 2 and 9995 and becomes 3 with no fraction; the test for fractions under 10
    // below drops the same small remainder on the other side.
    if (10000 - fraction < 10) {  // within 0.001 of the next whole unit
        fraction = 0;
        ++whole;
    }
    if (fraction < 10) fraction = 0;

    // Precision 0 and values outside 1..3 keep quarters. A new denominator has to be a power of
    // two for the halving in binary_fraction.
    int64_t denominator = 4;
    switch (precision) {
        case 1: denominator = 16; break;
        case 2: denominator = 64; break;
        case 3: denominator = 256; break;
        default: break;
    }

    std::string text;
    if (state.sheet.display_unit != 6) {
        const Fraction f = binary_fraction(fraction, denominator);
        if (f.n == 1 && f.d == 1) {
            text = std::to_string(whole + 1);
        } else {
            if (whole >= 1) text = std::to_string(whole);
            if (f.n > 0) text += fraction_text(f);
        }
    } else {
        // Feet and inches. Inches that round up to 12 are a whole foot more,
        // and an inch part that rounds to nothing is left out with its sign:
        // 5.999 ft reads 6'- as 6 ft does, never 5'-12" nor a lone ".
        int64_t whole_inches = 0;
        Fraction f;
        if (fraction > 0) {
            // 55417 leaves 5417 after 5 feet; times 12 that is 65004, so 6 inches and 5004, which
            // in quarters is 2/4: 5'-6 1/2".
            const int64_t inches = fraction * 12;  // ten-thousandths of an inch
            whole_inches = inches / 10000;
            f = binary_fraction(inches % 10000, denominator);
            // The carry runs upwards: a full fraction must enter the inches before they are tested
            // for 12, and the fraction is cleared so that no 1/1 is written.
            if (f.n == 1 && f.d == 1) {
                ++whole_inches;
                f = Fraction{};
            }
            if (whole_inches >= 12) {
                ++whole;
                whole_inches = 0;
                f = Fraction{};
            }
        }
        if (whole >= 1) text = std::to_string(whole) + "'-";
        if (whole_inches > 0 || f.n > 0) {
            if (whole_inches > 0) text += std::to_string(whole_inches);
            if (f.n > 0) text += fraction_text(f);
            text += '"';
        }
    }
    // format_imperial_fraction compares with exactly this "0" to leave out the minus sign.
    if (text.empty()) text.push_back('0');
    return text;
}

// Signs are put in front one after another, so the last one applied stands leftmost: kind 5 with
// all its switches on turns 12 into ~MØD12.
std::string with_prefixes(uint8_t kind, std::string text) {
    const TCurrentDimensionSettings& c = state.dimension.current_dimension_settings;
    if ((kind == 6 || kind == 8) && c.radius_prefix == 1) text = "R" + text;
    if ((kind == 5 || kind == 9) && c.diameter_d_prefix == 1) text = "D" + text;
    if ((kind == 5 || kind == 9) && c.diameter_sign == 1) text = diameter_sign_text + text;
    if (c.m_prefix == 1) text = "M" + text;
    if (c.approx_sign != 0) text = "~" + text;
    return text;
}

}  // namespace

int64_t round_ten_thousandths(double v) { return round_to_int64(v * 10000.0); }

// With precision 2 the unit is 100: 12345 becomes 12300, and the ties 12250 and 12350 go to the
// even 12200 and 12400.
int64_t round_by_precision(int64_t value, int precision) {
    int64_t unit = 0;
    switch (precision) {
        case 0: unit = 10000; break;
        case 1: unit = 1000; break;
        case 2: unit = 100; break;
        case 3: unit = 10; break;
        default: return value;
    }
    return round_to_int64(double(value) / double(unit)) * unit;
}

std::string format_decimal_value(int64_t value) { return float_to_text(double(value) / 10000.0); }

std::string format_imperial_fraction(int64_t value) { return format_imperial_fraction(value, state.sheet.display_precision); }

// The magnitude is capped before the sign is changed, since negating the lowest 64-bit integer
// would overflow. A small negative such as -5 rounds away and reads "0", not "-0".
std::string format_imperial_fraction(int64_t value, int precision) {
    if (value >= 0) return format_imperial_magnitude(value, precision);
    // Negative coordinates of the rulers and the status line read as their
    // magnitude with a minus sign.
    const int64_t magnitude = value < -int64_t(value_limit) ? int64_t(value_limit) : -value;
    std::string text = format_imperial_magnitude(magnitude, precision);
    return text == "0" ? text : "-" + text;
}

std::string compose_dimension_text(uint8_t kind, double x1, double y1, double x2, double y2) {
    const double length =
        std::hypot(x1 - x2, y1 - y2) * state.sheet.display_unit_factor * state.sheet.drawing_scale;
    std::string text = with_prefixes(kind, length_form(round_ten_thousandths(length)));
    if (state.dimension.current_dimension_settings.show_unit == 1) text += " " + state.sheet.display_unit_name;
    return text;
}

std::string compose_angle_text(uint8_t, double vx, double vy, double ax, double ay, double bx, double by, double,
                               double, Canvas* surface) {
    float start = compute_line_angle(vx, vy, ax, ay);
    float end = compute_line_angle(vx, vy, bx, by);
    // Keeps the sweep positive across the zero direction: rays at 350 and 20 give an end of 380, a
    // sweep of 30 and a middle of 365, so the stored end and middle can exceed 360.
    if (end < start) end += 360;
    dimension_numbers.measure_angle_start = start;
    dimension_numbers.measure_angle_end = end;
    dimension_numbers.measure_angle_mid = (start + end) / 2;
    const int64_t angle = round_ten_thousandths(double(end) - double(start));
    std::string text = format_decimal_value(round_by_precision(angle, state.sheet.display_precision));
    const TCurrentDimensionSettings& c = state.dimension.current_dimension_settings;
    if (c.degree_sign == 1) text += degree_sign_text;
    if (c.approx_sign != 0) text = "~" + text;
    if (surface) surface->set_brush_style(BrushStyle::clear);
    return text;
}

std::string compose_arc_length_text(uint8_t, double p1x, double p1y, double p2x, double p2y, double p3x,
                                    double p3y, double p4x, double p4y) {
    double cx = 0, cy = 0;
    double length = 0;
    // Cleared before the intersection test, so lines that do not cross leave no radius from an
    // earlier call; their length is then formatted as zero.
    state.dimension.measure_distance = 0;
    if (intersect_lines(p1x, p1y, p2x, p2y, p3x, p3y, p4x, p4y, cx, cy)) {
        const float a1 = compute_line_angle(cx, cy, p1x, p1y);
        float a2 = compute_line_angle(cx, cy, p3x, p3y);
        if (a2 < a1) a2 += 360;
        const double r = std::hypot(cx - p1x, cy - p1y);
        state.dimension.measure_distance = r;
        // Already in ten-thousandths, which is why the length is later rounded without another
        // factor of 10000. Radius 10 gives 628319, and a 90 degree sweep at factor and scale 1
        // gives 157079.75, rounded to 157080, or 15.708.
        const double circumference = double(round_ten_thousandths(2 * std::numbers::pi * r));
        length = (double(a2) - double(a1)) * (circumference / 360) * state.sheet.display_unit_factor * state.sheet.drawing_scale;
    }
    std::string text = length_form(round_to_int64(length));
    const TCurrentDimensionSettings& c = state.dimension.current_dimension_settings;
    if (c.show_unit == 1) text += state.sheet.display_unit_name;
    if (c.approx_sign != 0) text = "~" + text;
    return text;
}

// The caller must put the text into state.tool.measure_text first. The cell height is held to
// 1..32767 before the cast, so a zero, invalid or huge zoom still yields a usable font.
void measure_dimension_text_size(Canvas& surface, uint8_t) {
    double cell = std::nearbyint(current_view().pixels(double(state.attributes.dimension_settings.text_height) * 1.57));
    if (!(cell >= 1)) cell = 1;  // also NaN from a zoom of 0
    if (cell > 32767) cell = 32767;
    CanvasFont font;
    font.face = state.attributes.dimension_settings.font_name;
    font.height = int32_t(cell);  // positive: cell height
    font.escapement = 0;
    font.weight = 400;
    const CanvasFont previous = surface.font();
    surface.set_font(font);
    surface.set_font_colour(state.attributes.current_polygon_colour);
    dimension_numbers.measure_text_width = surface.text_width(state.tool.measure_text);
    dimension_numbers.measure_text_height = surface.text_height(state.tool.measure_text);
    surface.set_font(previous);
}

void load_new_dimension_settings() {
    copy_dimension_snapshot(state.attributes.dimension_settings, state.dimension.current_dimension_settings);
    // The precision is kept in state.sheet, apart from the working set, and the composing
    // functions read it there; without this line new dimensions would be previewed with the
    // previous dimension's decimals.
    state.sheet.display_precision = state.attributes.dimension_settings.number_format;
}

std::string bool_to_text(bool flag) { return flag ? "-1" : "0"; }

bool text_to_bool(std::string_view text) { return convert_text_to_int(text) != 0; }

}  // namespace zk
