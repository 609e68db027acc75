#pragma once
// Number texts of the dimension being placed: lengths, angles and arc
// lengths with their prefixes and unit, the fraction form of English units
// (the program's only writer of it) and the pixel size of a number.
//
// The texts follow the dimension settings in force for the dimension last
// evaluated (current_dimension_settings and display_precision of the program
// state), not those new dimensions copy; load_new_dimension_settings makes
// the two agree before a preview.
//
//   round_ten_thousandths          value × 10000 as a 64-bit integer, ties to even
//   round_by_precision             rounding of such a value to the decimals in force
//   format_decimal_value           such a value in the general decimal form
//   format_imperial_fraction       English units as whole units and a binary fraction
//   compose_dimension_text         the length text of a distance
//   compose_angle_text             the angle text between two rays
//   compose_arc_length_text        the arc length text between two radial lines
//   measure_dimension_text_size    pixel width and height of measure_text
//   load_new_dimension_settings    the settings of new dimensions into the working set
//   bool_to_text, text_to_bool     booleans of the text files: "-1" and "0", any integer read
//   parse_float_either_separator   a number written with "." or ","

#include <cstdint>
#include <string>
#include <string_view>

#include "model/settings/list_helpers.h"

namespace zk {

class Canvas;

struct DimensionNumbersState {
    // Ray directions of the last angle text and their mean, degrees.
    float measure_angle_start = 0, measure_angle_end = 0, measure_angle_mid = 0;
    // Pixel size of measure_text in the dimension font.
    int32_t measure_text_width = 0, measure_text_height = 0;
};
extern DimensionNumbersState dimension_numbers;

// round(v × 10000), ties to even; NaN gives 0 and values beyond ±9e18 are held there.
int64_t round_ten_thousandths(double v);

// A value in ten-thousandths rounded to 0..3 decimals; any other precision
// leaves it as it is.
int64_t round_by_precision(int64_t value, int precision);

// value / 10000 in the shortest general form (at most 15 significant digits,
// no trailing zeros) with the locale's decimal separator.
std::string format_decimal_value(int64_t value);

// value: a length in display units × 10000. Whole units, then " N/D" with D
// chosen by display_precision and reduced by halving; feet as 5'-6 1/2".
// A negative value is written as its magnitude with a leading minus.
std::string format_imperial_fraction(int64_t value);
// The same with D chosen by `precision` in place of display_precision.
std::string format_imperial_fraction(int64_t value, int precision);

// Points in drawing units. kind: the dimension kind (2..13) of the dimension
// being made; it chooses the "R", "D" and "Ø" prefixes.
std::string compose_dimension_text(uint8_t kind, double x1, double y1, double x2, double y2);

// Vertex V, a point A on the first ray, B on the second (drawing units); the
// cursor point C is not used. Leaves the ray directions in dimension_numbers.
// When a surface is given its brush is made clear, as the tools' previews expect.
std::string compose_angle_text(uint8_t kind, double vx, double vy, double ax, double ay, double bx, double by,
                               double cx, double cy, Canvas* surface = nullptr);

// Lines P1-P2 and P3-P4 through the arc's centre, P1 and P3 on the arc. The
// radius goes to state.dimension.measure_distance (0 when the lines do not cross).
std::string compose_arc_length_text(uint8_t kind, double p1x, double p1y, double p2x, double p2y, double p3x,
                                    double p3y, double p4x, double p4y);

// Sets measure_text_width and measure_text_height for state.tool.measure_text in
// the font of new dimensions at the current zoom; the canvas keeps its font.
void measure_dimension_text_size(Canvas& surface, uint8_t kind);

// Copies the settings new dimensions take (state.attributes.dimension_settings) into the
// working set, so that a text composed while placing matches the result.
void load_new_dimension_settings();

// ---- number and boolean texts of the program's text files

// "-1" for true, "0" for false; true is never written "1".
std::string bool_to_text(bool flag);
// Any integer text, non-zero meaning true; a text that is no integer (an
// empty line, a word, a number with a decimal separator) throws ConversionError.
bool text_to_bool(std::string_view text);
// A number written with "." or "," whatever the locale; only the first
// foreign separator is exchanged. Empty reads as 0; no number throws ConversionError.
inline double parse_float_either_separator(std::string_view text) { return convert_text_to_float(text); }

}  // namespace zk
