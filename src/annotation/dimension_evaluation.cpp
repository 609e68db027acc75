/*
 * Turns a stored dimension record into the values it is drawn with, and those into its number
 * text. evaluate_dimension fills a working set from the record: an edited number is rescaled into
 * number_text, architect style leaves a finished text there unless the evaluation is raw, and an
 * empty number_text means the value is still to be measured. compose_dimension_number then reads
 * the same set, so an evaluation has to come first. A DimensionInForce holds only references; the
 * overloads that take none work on the global state and overwrite that one shared set.
 */
#include "annotation/dimension_evaluation.h"

#include <charconv>
#include <cmath>
#include <numbers>

#include "annotation/dimension_numbers.h"
#include "model/geometry/geometry.h"
#include "model/settings/list_helpers.h"
#include "model/settings/settings.h"
#include "model/state/state.h"
#include "model/store/attributes.h"
#include "model/store/object_store.h"

namespace zk {

namespace {

constexpr const char* diameter_sign_text = "\xC3\x98";  // Ø
constexpr const char* degree_sign_text = "\xC2\xBA";    // º
constexpr const char* plus_minus_text = "\xC2\xB1";     // ±

// A value above this many metres is taken as this many (architect style).
constexpr double architect_value_limit = 1000000;

// These range tests rely on the kind constants of a family being numbered without gaps.
bool is_linear_kind(uint8_t k) { return k >= dim_kind_linear && k <= dim_kind_radius; }
bool is_arrow_kind(uint8_t k) { return k >= dim_kind_arrow && k <= dim_kind_diameter_arrow; }
bool is_height_kind(uint8_t k) { return k == dim_kind_height || k == dim_kind_height_filled; }

// Number formats 5..8 write centimetres with 0..3 decimals.
bool is_centimetre_format(int format) { return format >= 5 && format <= 8; }

// Takes a value in ten-thousandths: 12345 with 2 decimals gives "1.23". An int64 divided by 10000
// has at most 15 digits before the point, so 64 bytes hold it with the 0 to 3 decimals used here.
// std::to_chars ignores the locale and writes a point.
std::string fixed_text(int64_t ten_thousandths, int decimals) {
    char buffer[64];
    const auto r = std::to_chars(buffer, buffer + sizeof buffer, double(ten_thousandths) / 10000.0,
                                 std::chars_format::fixed, decimals);
    return std::string(buffer, r.ptr);
}

// Up to 15 significant digits without trailing zeros: 12500 gives "1.25".
std::string general_point_text(int64_t ten_thousandths) {
    char buffer[64];
    const auto r = std::to_chars(buffer, buffer + sizeof buffer, double(ten_thousandths) / 10000.0,
                                 std::chars_format::general, 15);
    return std::string(buffer, r.ptr);
}

// The first foreign separator of a composed number becomes the locale's.
void adapt_separator(std::string& text) {
    // A configured separator other than ',' counts as '.'. With ',' in force "1.25" becomes
    // "1,25".
    const char own = list_helpers.decimal_separator == ',' ? ',' : '.';
    const char foreign = own == ',' ? '.' : ',';
    if (const auto at = text.find(foreign); at != std::string::npos) text[at] = own;
}

// The measured value of the evaluated dimension in display units (degrees
// for angles), from view points.
double measured_value(const UnitOfMeasure& unit, uint8_t kind, TPointD p1, TPointD p2, TPointD p3, TPointD p4,
                      double zoom, double scale) {
    // The angle runs from leg p1-p2 to leg p1-p3 in the direction of growing angles. Legs at 350
    // and 20 degrees give -330, which wraps to 30. Zoom, unit and scale play no part.
    if (kind == dim_kind_angle) {
        double a = double(compute_line_angle(p1.x, p1.y, p3.x, p3.y)) -
                   double(compute_line_angle(p1.x, p1.y, p2.x, p2.y));
        if (a < 0) a += 360;
        return a;
    }
    if (kind == dim_kind_arc_length) {
        double cx = 0, cy = 0;
        // The arc's centre is where the lines p1-p2 and p3-p4 meet. Lines without an intersection
        // have no centre, and the length is then 0.
        if (!intersect_lines(p1.x, p1.y, p2.x, p2.y, p3.x, p3.y, p4.x, p4.y, cx, cy)) return 0;
        double sweep = double(compute_line_angle(cx, cy, p3.x, p3.y)) - double(compute_line_angle(cx, cy, p1.x, p1.y));
        if (sweep < 0) sweep += 360;
        const double radius = std::hypot(cx - p1.x, cy - p1.y);
        // The share of the full circle, then pixels to drawing units by zoom. A sweep of 90 at a
        // radius of 100 pixels is 157.08 pixels, or 78.54 drawing units at zoom 0.5, before unit
        // and scale.
        return sweep / 360 * 2 * std::numbers::pi * radius * zoom * unit.factor * scale;
    }
    return std::hypot(p1.x - p2.x, p1.y - p2.y) * zoom * unit.factor * scale;
}

std::string composed_number(const DimensionInForce& w, const UnitOfMeasure& unit, uint8_t kind, TPointD p1,
                            TPointD p2, TPointD p3, TPointD p4, double zoom, double scale) {
    int format = w.number_format;
    if (is_centimetre_format(format)) {
        if (!is_linear_kind(kind) && !is_height_kind(kind)) return {};
        format -= 5;  // in centimetres (dimension_unit)
    }
    // From here the value is a whole number of ten-thousandths of the unit. The fraction branch
    // below can pass w.number_format as it stands, because a centimetre format comes with unit
    // code 2 and never gets there.
    const int64_t value = round_ten_thousandths(measured_value(unit, kind, p1, p2, p3, p4, zoom, scale));
    std::string text;
    // Angles are degrees and never take the fraction form of English units.
    if (kind != dim_kind_angle && unit.code >= 5 && w.settings.decimal_imperial == 0)
        text = format_imperial_fraction(value, w.number_format);
    else if (format >= 0 && format <= 3)
        text = fixed_text(round_by_precision(value, format), format);
    else
        text = general_point_text(value);
    // Arrow, arc length and height numbers keep the separator they were composed with.
    if (is_linear_kind(kind) || kind == dim_kind_angle) adapt_separator(text);
    return text;
}

}  // namespace

// ---- working sets

DimensionInForce program_dimension_in_force() {
    // The initialisers must follow the member order of DimensionInForce. Three of the members are
    // strings and three are uint8_t, so a swapped pair would still compile.
    return {state.dimension.current_dimension_settings,
            state.sheet.display_precision,
            state.tool.measure_text,
            state.dimension.dim_text_offset,
            state.dimension.dimension_stored_number,
            state.dimension.dimension_edited_value_text,
            state.dimension.dimension_has_edited_number,
            state.dimension.dimension_number_edited_shown};
}

// Assigning one tuple of references to another copies the values behind them, member by member. A
// DimensionInForce itself cannot be assigned, since its members are references. The default format
// 2 is overwritten here.
DimensionWorkingSet::DimensionWorkingSet() { in_force().values() = program_dimension_in_force().values(); }

// The result refers to this object's own members, so it must not outlive the set, and a copy of
// the set needs its own call.
DimensionInForce DimensionWorkingSet::in_force() {
    return {settings,          number_format,     number_text,       stored_text_offset,
            stored_number,     edited_value_text, has_edited_number, number_edited_shown};
}

// ---- evaluation

double dimension_layer_scale(uint8_t layer) {
    // The range test comes first because layer indexes the array. A stored scale of 0 means that
    // the layer has none of its own.
    return layer >= 1 && layer <= layer_count && state.layers.layer_scales[layer] != 0 ? state.layers.layer_scales[layer]
                                                                                       : state.sheet.drawing_scale;
}

bool evaluate_dimension(int32_t position, double view_offset_x, double view_offset_y, TPointD& p1, TPointD& p2,
                        TPointD& p3, TPointD& p4, uint8_t& kind) {
    return evaluate_dimension(program_dimension_in_force(), position, view_offset_x, view_offset_y, p1, p2, p3, p4,
                              kind);
}

bool evaluate_dimension(const DimensionInForce& w, int32_t position, double view_offset_x, double view_offset_y,
                        TPointD& p1, TPointD& p2, TPointD& p3, TPointD& p4, uint8_t& kind) {
    // Both early returns come before the first write, which keeps the working set and the output
    // arguments untouched on failure. The const on w covers only the references; what they refer
    // to is written below.
    if (position < 1 || position > store.object_positions_used || get_object_kind(position) != kind_dimension)
        return false;
    const tmessdaten* d = record_at<tmessdaten>(position);
    if (!d) return false;

    const double scale = dimension_layer_scale(get_object_layer(position));
    TCurrentDimensionSettings& c = w.settings;
    // Raw evaluation keeps the edited number even when edited numbers are not shown, and skips the
    // architect text at the end.
    const bool raw = state.dimension.dimension_raw_evaluation != 0;
    const bool show_edited = settings.show_edited_dimensions;

    p1 = d->p1;
    p2 = d->p2;
    p3 = d->p3;
    p4 = d->p4;
    kind = d->dimension_kind;
    c.measure_value = 0;

    // An angle's symbol always has a place; any other number without one is
    // placed by its drawer.
    c.text_offset = kind == dim_kind_angle ? angle_symbol_place(*d) : d->text_offset;
    // (0, 0) marks a number without a place. Subtracting the view offset from it would turn it
    // into a hand-placed one.
    if (kind == dim_kind_angle || c.text_offset.x != 0 || c.text_offset.y != 0) {
        c.text_offset.x -= view_offset_x;
        c.text_offset.y -= view_offset_y;
    }
    // The dimension dialog writes this back into the record, so it stays as stored.
    w.stored_text_offset = d->text_offset;

    w.number_text = d->number_text;
    w.stored_number = d->number_text;
    // Clearing number_text makes the dimension fall back to its measured value, while
    // stored_number still holds the record's text.
    if (!raw && !show_edited) w.number_text.clear();

    copy_dimension_snapshot(*d, c);
    w.number_format = d->number_format;

    w.edited_value_text.clear();
    double edited = 0;
    if (!w.number_text.empty()) {
        // An edited number that is no number counts as not edited: the
        // dimension shows its measured value and every caller goes on.
        if (try_convert_text_to_float(d->number_text, edited) && std::isfinite(edited * state.sheet.display_unit_factor * scale)) {
            // The edited number goes through unit factor and scale and is rounded to four
            // decimals: 12.5 with factor 0.1 and scale 2 becomes 2.5. A product that overflows has
            // already been turned away by the isfinite test.
            const double v = double(round_ten_thousandths(edited * state.sheet.display_unit_factor * scale)) / 10000.0;
            w.edited_value_text = float_to_text(v);
            // In architect style number_text keeps the stored text for now. It only has to be
            // non-empty, so that the last block takes `edited` instead of measuring.
            if (!(w.number_format == 4 && !raw)) w.number_text = w.edited_value_text;
        } else {
            w.number_text.clear();
        }
    }
    // Both flags must be set before the architect block, which fills number_text for measured
    // values too and would make each of them look edited.
    w.has_edited_number = !w.number_text.empty();
    w.number_edited_shown = !w.number_text.empty() && show_edited;

    // Angles and arc lengths have no architect form. Changing the format to 2 here makes them skip
    // the block below.
    if ((kind == dim_kind_angle || kind == dim_kind_arc_length) && w.number_format == 4) w.number_format = 2;

    if (w.number_format == 4 && !raw) {
        double v = 0;
        if (w.number_text.empty()) {
            // Drawing units times scale are millimetres, and 0.001 makes them metres: a distance
            // of 50 at scale 100 gives 5.
            v = std::hypot(p1.x - p2.x, p1.y - p2.y) * scale * 0.001;
        } else {
            // The edited number is converted like a measured length, without the display unit
            // factor.
            v = edited * scale * 0.001;
            if (v > architect_value_limit) v = architect_value_limit;
            if (v < -architect_value_limit) v = -architect_value_limit;
        }
        w.number_text = format_architect_number(c, v, kind);
    }
    return true;
}

std::string format_architect_number(double v, uint8_t kind) {
    return format_architect_number(state.dimension.current_dimension_settings, v, kind);
}

// Writes whole centimetres and leaves a raised "5" in c for a remainder near half a centimetre.
// 2.375 m is 2375 mm: tenths 5, centimetres 237, so the text is "2.37" (with the separator in
// force) and the upper tolerance "5". 0.118 m has tenths 8 and rounds up to "12" with no
// tolerance.
std::string format_architect_number(TCurrentDimensionSettings& c, double v, uint8_t kind) {
    c.tolerance_text_height = c.text_height * 3 / 4;

    // v rounded to whole millimetres; the last digit is the fraction of a centimetre.
    const double magnitude = std::fabs(v) < architect_value_limit * 1000 ? std::fabs(v) * 1000 : 0;
    // A magnitude of 1e9 metres or more, or NaN, has become 0 above, so the cast stays within
    // int64.
    const int64_t mm = int64_t(std::nearbyint(magnitude));
    // A value that rounds to nothing gets no minus: -0.0004 gives mm 0 and "0", or "+0" for a
    // height.
    const bool negative = v < 0 && mm > 0;
    const int64_t tenths = mm % 10;
    const int64_t centimetres = mm / 10 + (tenths >= 8 ? 1 : 0);  // three quarters and more round up

    std::string text;
    if (mm >= 1000) {
        // The two digits are written one by one to keep a leading zero: 105 centimetres give "1",
        // the separator, "05".
        const int64_t cents = centimetres % 100;
        text = std::to_string(centimetres / 100) + list_helpers.decimal_separator + char('0' + cents / 10) +
               char('0' + cents % 10);
    } else {
        text = std::to_string(centimetres);
    }
    // The architect digit replaces whatever upper tolerance the snapshot brought. A remainder of 1
    // or 2 millimetres is dropped.
    c.upper_tolerance.clear();
    if (tenths >= 3 && tenths <= 7) c.upper_tolerance.push_back('5');
    if (is_height_kind(kind)) return (negative ? "-" : "+") + text;
    return negative ? "-" + text : text;
}

// ---- the unit of the number

UnitOfMeasure dimension_unit(uint8_t kind) { return dimension_unit(kind, state.sheet.display_precision); }

UnitOfMeasure dimension_unit(uint8_t kind, int number_format) {
    // The factor 0.1 turns millimetres into centimetres: 25 drawing units at scale 1 read as 2.5.
    // Other kinds get the program's unit even with a centimetre format.
    if (is_centimetre_format(number_format) && (is_linear_kind(kind) || is_height_kind(kind)))
        return {2, 0.1, "cm"};
    return current_unit();
}

// ---- number texts

std::string compose_dimension_number(uint8_t kind, TPointD p1, TPointD p2, TPointD p3, TPointD p4, double zoom,
                                     double scale) {
    return compose_dimension_number(program_dimension_in_force(), kind, p1, p2, p3, p4, zoom, scale);
}

std::string compose_dimension_number(const DimensionInForce& w, uint8_t kind, TPointD p1, TPointD p2, TPointD p3,
                                     TPointD p4, double zoom, double scale) {
    const TCurrentDimensionSettings& c = w.settings;
    // Decides whether text is measured here or was finished by the evaluation.
    const bool composed = w.number_text.empty();
    const UnitOfMeasure unit = dimension_unit(kind, w.number_format);
    // Arrows, angles and arc lengths have no centimetre form: no text at all.
    if (composed && is_centimetre_format(w.number_format) && !is_linear_kind(kind) && !is_height_kind(kind))
        return {};
    std::string text = composed ? composed_number(w, unit, kind, p1, p2, p3, p4, zoom, scale) : w.number_text;

    // Linear kinds decorate an edited number as well as a measured one. Each sign goes in front of
    // the one before, so a diameter with D, diameter sign and "~" reads "~ØD25.00". Architect
    // numbers (format 4) carry no unit.
    if (is_linear_kind(kind)) {
        if (kind == dim_kind_radius && c.radius_prefix) text = "R" + text;
        if (kind == dim_kind_diameter && c.diameter_d_prefix) text = "D" + text;
        if (kind == dim_kind_diameter && c.diameter_sign) text = diameter_sign_text + text;
        if (c.m_prefix) text = "M" + text;
        if (c.approx_sign) text = "~" + text;
        if (c.show_unit && w.number_format != 4) text += " " + unit.name;
        return text;
    }
    // For the remaining kinds an edited or architect number is final. An architect height already
    // has its sign from format_architect_number, so the height branch below must not add another.
    if (!composed) return text;
    if (is_arrow_kind(kind)) {
        if (kind == dim_kind_radius_arrow && c.radius_prefix) text = "R" + text;
        if (kind == dim_kind_diameter_arrow && c.diameter_d_prefix) text = "D" + text;
        if (kind == dim_kind_diameter_arrow && c.diameter_sign) text = diameter_sign_text + text;
        if (c.m_prefix) text = "M" + text;
        if (c.show_unit) text += " " + unit.name;
        if (c.approx_sign) text = "~" + text;
    } else if (kind == dim_kind_angle) {
        if (c.degree_sign) text += degree_sign_text;
        if (c.approx_sign) text = "~" + text;
    } else if (kind == dim_kind_arc_length) {
        if (c.show_unit) text += unit.name;
        if (c.approx_sign) text = "~" + text;
    } else if (is_height_kind(kind)) {
        // Screen y grows downwards: p2 below p1 reads as a depth.
        if (p2.y > p1.y)
            text = "-" + text;
        else if (p2.y < p1.y)
            text = "+" + text;
    }
    return text;
}

void apply_plus_minus_sign() { apply_plus_minus_sign(state.dimension.current_dimension_settings); }

void apply_plus_minus_sign(TCurrentDimensionSettings& c) {
    // The test for a leading sign makes repeated calls harmless. Laying out the same working set
    // twice would otherwise give two signs.
    if (c.plus_minus_sign && !c.upper_tolerance.empty() && c.lower_tolerance.empty() &&
        c.upper_tolerance.rfind(plus_minus_text, 0) != 0)
        c.upper_tolerance = plus_minus_text + c.upper_tolerance;
}

}  // namespace zk
