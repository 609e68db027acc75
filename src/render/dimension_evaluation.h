#pragma once
// Evaluation of a dimension before it is drawn, hit-tested, measured or
// written, and the number texts the dimension drawers compose.
//
// evaluate_dimension loads the dimension's settings snapshot into the working
// set (state.dimension.current_dimension_settings, display_precision for the number
// format) and prepares state.tool.measure_text: an edited number in the current
// unit and scale, or the architects' number with its raised "5".
//
//   evaluate_dimension                 snapshot, edited number, architect style
//   format_architect_number            the architects' text of a value in metres
//   compose_dimension_number           the number text a drawer shows (measure_text or composed)
//   apply_plus_minus_sign              "±" before a lone upper tolerance
//   dimension_unit                     centimetres for a dimension of format 5..8, else the program's unit
//   dimension_layer_scale              the scale a dimension on a layer is measured at

#include <cstdint>
#include <string>

#include "model/records.h"
#include "model/state.h"

namespace zk {

// The layer's own scale where it has one, else the drawing scale.
double dimension_layer_scale(uint8_t layer);

// Loads the dimension at `position` (kind 7) into the working set and
// returns its points as stored (drawing units; for dimension kinds 10 and 11
// p4 is a vector) and its dimension kind. The view offset is subtracted from
// a hand-placed number position (0, 0 for file writers and hit tests). An
// edited number that is no number counts as not edited. False, and nothing
// changed, for a position that holds no dimension.
bool evaluate_dimension(int32_t position, double view_offset_x, double view_offset_y, TPointD& p1, TPointD& p2,
                        TPointD& p3, TPointD& p4, uint8_t& kind);

// The architects' number of v metres: whole centimetres below 1 m, metres with
// two decimals above; a remainder of a quarter to three quarters of a
// centimetre puts "5" into the upper tolerance in force, three quarters and
// more round up. Height kinds (12, 13) get "+" or "-" in front. Negative
// values are written as their magnitude with a minus sign.
std::string format_architect_number(double v, uint8_t kind);

// The unit a dimension's number is written in: centimetres (with format - 5
// decimals) for number formats 5..8 of kinds 2..6, 12 and 13; else the
// program's display unit. The program's unit itself never changes for it.
UnitOfMeasure dimension_unit(uint8_t kind);

// The number a drawer shows for the evaluated dimension: measure_text when it
// is not empty, else the value measured from the view points (pixels; zoom in
// drawing units per pixel, scale the layer's), with the prefixes, signs and
// unit the kind takes. Kinds 7..11 with a centimetre format give an empty
// text. The number is written in dimension_unit(kind).
std::string compose_dimension_number(uint8_t kind, TPointD p1, TPointD p2, TPointD p3, TPointD p4, double zoom,
                                     double scale);

// "±" in front of the upper tolerance in force when it stands alone and the
// dimension asks for the sign (once per evaluation).
void apply_plus_minus_sign();

}  // namespace zk
