#pragma once
// Evaluation of a dimension before it is drawn, hit-tested, measured or
// written, and the number texts the dimension drawers compose.
//
// evaluate_dimension loads the dimension's settings snapshot into a working
// set (settings, number format) and prepares its number text: an edited
// number in the current unit and scale, or the architects' number with its
// raised "5". The program's working set (state.dimension.current_dimension_settings,
// display_precision, state.tool.measure_text …) is the one the hit tests,
// writers and dialogs share; a redraw evaluates into a working set of its
// own for each dimension, so that dimensions draw on several threads at once
// and no redraw changes what the program's working set holds.
//
//   DimensionInForce                   a working set: the program's, or a DimensionWorkingSet
//   DimensionWorkingSet                a working set of one's own, started as a copy of the program's
//   evaluate_dimension                 snapshot, edited number, architect style
//   format_architect_number            the architects' text of a value in metres
//   compose_dimension_number           the number text a drawer shows (measure_text or composed)
//   apply_plus_minus_sign              "±" before a lone upper tolerance
//   dimension_unit                     centimetres for a dimension of format 5..8, else the program's unit
//   dimension_layer_scale              the scale a dimension on a layer is measured at

#include <cstdint>
#include <string>
#include <tuple>

#include "model/state/state.h"
#include "model/store/records.h"

namespace zk {

// The values one evaluated dimension is drawn with, where they are kept.
struct DimensionInForce {
    TCurrentDimensionSettings& settings;  // snapshot, tolerances, number position, pens
    uint8_t& number_format;               // the number format in force (display_precision)
    std::string& number_text;             // edited or architect number; empty: composed (measure_text)
    TPointD& stored_text_offset;          // the record's number position as stored
    std::string& stored_number;           // the record's number_text as stored
    std::string& edited_value_text;       // edited number in the current unit and scale
    uint8_t& has_edited_number;
    uint8_t& number_edited_shown;         // drawn in the edit colour

    // The values, as one tuple of references: assigning one to another
    // copies a working set's values.
    auto values() const {
        return std::tie(settings, number_format, number_text, stored_text_offset, stored_number, edited_value_text,
                        has_edited_number, number_edited_shown);
    }
};

// The program's working set.
DimensionInForce program_dimension_in_force();

// A working set of one's own: a copy of the program's when made.
struct DimensionWorkingSet {
    TCurrentDimensionSettings settings;
    uint8_t number_format = 2;
    std::string number_text;
    TPointD stored_text_offset;
    std::string stored_number;
    std::string edited_value_text;
    uint8_t has_edited_number = 0;
    uint8_t number_edited_shown = 0;

    DimensionWorkingSet();
    DimensionInForce in_force();
};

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
// The same into the working set `w`.
bool evaluate_dimension(const DimensionInForce& w, int32_t position, double view_offset_x, double view_offset_y,
                        TPointD& p1, TPointD& p2, TPointD& p3, TPointD& p4, uint8_t& kind);

// The architects' number of v metres: whole centimetres below 1 m, metres with
// two decimals above; a remainder of a quarter to three quarters of a
// centimetre puts "5" into the upper tolerance in force, three quarters and
// more round up. Height kinds (12, 13) get "+" or "-" in front. Negative
// values are written as their magnitude with a minus sign.
std::string format_architect_number(double v, uint8_t kind);
std::string format_architect_number(TCurrentDimensionSettings& in_force, double v, uint8_t kind);

// The unit a dimension's number is written in: centimetres (with format - 5
// decimals) for number formats 5..8 of kinds 2..6, 12 and 13; else the
// program's display unit. The program's unit itself never changes for it.
UnitOfMeasure dimension_unit(uint8_t kind);
// The same for the number format `number_format`.
UnitOfMeasure dimension_unit(uint8_t kind, int number_format);

// The number a drawer shows for the evaluated dimension: its number text when it
// is not empty, else the value measured from the view points (pixels; zoom in
// drawing units per pixel, scale the layer's), with the prefixes, signs and
// unit the kind takes. Kinds 7..11 with a centimetre format give an empty
// text. The number is written in dimension_unit(kind).
std::string compose_dimension_number(uint8_t kind, TPointD p1, TPointD p2, TPointD p3, TPointD p4, double zoom,
                                     double scale);
std::string compose_dimension_number(const DimensionInForce& w, uint8_t kind, TPointD p1, TPointD p2, TPointD p3,
                                     TPointD p4, double zoom, double scale);

// "±" in front of the upper tolerance in force when it stands alone and the
// dimension asks for the sign (once per evaluation).
void apply_plus_minus_sign();
void apply_plus_minus_sign(TCurrentDimensionSettings& in_force);

}  // namespace zk
