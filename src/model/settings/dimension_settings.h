#pragma once
// The dimension settings record: one copy is in force for new dimensions,
// and every dimension keeps a snapshot of it. Beside it the working set of
// the dimension being evaluated or drawn, which evaluate_dimension fills from
// that snapshot and the number formatters and dimension drawers read.

#include <cstdint>
#include <string>

#include "model/store/records.h"

namespace zk {

struct TVermassOpt {
    uint8_t number_format = 4;        // 0..3 decimals, 4 architect style, 5..8 centimetres
    uint8_t auto_text_position = 0;   // 1: the number is placed by hand
    float line_overshoot = 1.5f;
    uint8_t line_pen = 3;
    uint8_t ext_line_pen = 3;
    float ext_line_length = 2.5f;
    float ext_line_overshoot = 2.5f;
    float terminator_size = 1.414f;
    uint8_t terminator_pen = 3;
    double symbol_length = 20;
    float text_height = 3.5f;
    float tolerance_text_height = 2.5f;
    std::string font_name = "Arial";
    int32_t edit_colour = 8421504;
    bool edit_print = false;
    bool text_height_scaled = false;
    double line_spacing = 10;   // "Masslinienabstand", overwritten by "mlabstand"
    uint8_t text_position = 0;  // 0 above, 1 on, 2 below the dimension line
    std::string upper_tolerance;
    std::string lower_tolerance;
    uint8_t terminator_kind = 0;  // 0 arrow, 1 slash, 2 circle, 3 none
    // The flag bits, each held as a byte of its own.
    uint8_t show_unit = 0, decimal_imperial = 0, radius_prefix = 0, diameter_d_prefix = 0,
            diameter_sign = 0, degree_sign = 0, m_prefix = 0, filled_terminators = 0;
    uint8_t plus_minus_sign = 0, tolerance_not_raised = 0, approx_sign = 0;
    bool operator==(const TVermassOpt&) const = default;
};

// Dimension kinds (`TDimensionKind`, the record's dimension_kind).
inline constexpr uint8_t dim_kind_linear = 2;
inline constexpr uint8_t dim_kind_horizontal = 3;
inline constexpr uint8_t dim_kind_vertical = 4;
inline constexpr uint8_t dim_kind_diameter = 5;
inline constexpr uint8_t dim_kind_radius = 6;
inline constexpr uint8_t dim_kind_arrow = 7;
inline constexpr uint8_t dim_kind_radius_arrow = 8;
inline constexpr uint8_t dim_kind_diameter_arrow = 9;
inline constexpr uint8_t dim_kind_angle = 10;
inline constexpr uint8_t dim_kind_arc_length = 11;
inline constexpr uint8_t dim_kind_height = 12;
inline constexpr uint8_t dim_kind_height_filled = 13;

// Where an angle dimension's symbol stands, its legs and number with it: the
// place the record holds, or, never placed by hand ((0, 0), as a file that
// cannot hold the place leaves it), the vertex, where the legs meet.
inline TPointD angle_symbol_place(const tmessdaten& d) {
    return d.text_offset.x != 0 || d.text_offset.y != 0 ? d.text_offset : d.p1;
}

// The settings in force for the dimension last evaluated (the snapshot fields
// of its record and what the renderer adds for its drawers). The number format
// in force is display_precision of the program state. Start values as the
// program sets them before any dimension was evaluated.
struct TCurrentDimensionSettings {
    uint8_t terminator_kind = 0;
    uint8_t text_position = 0;
    std::string font_name = "Arial";
    float text_height = 3.5f;
    float tolerance_text_height = 2.5f;
    uint8_t line_pen = 3, ext_line_pen = 3;
    float terminator_size = 2.5f;
    uint8_t terminator_pen = 3;
    float line_overshoot = 1.5f, ext_line_overshoot = 2.5f, ext_line_length = 2.5f;
    uint8_t filled_terminators = 0, radius_prefix = 0, diameter_d_prefix = 0, m_prefix = 0, diameter_sign = 0,
            show_unit = 0, degree_sign = 0, plus_minus_sign = 0, tolerance_not_raised = 0, approx_sign = 0,
            decimal_imperial = 0;
    // The tolerance texts in force; in architect style the upper one holds the raised "5".
    std::string upper_tolerance, lower_tolerance;
    // The hand-placed number position less the view offset; (0, 0) automatic.
    TPointD text_offset;
    double measure_value = 0;
    // Set by the renderer before it calls a drawer: the object pen's width in
    // millimetres and the pen of the dimension's lines.
    double pen_width_mm = 0.35;
    double line_pen_in_force = 0;
    // Gap between a dimension arrow's tip and the start of its leader, mm.
    double dimension_leader_gap = 0;
};

// Copies the snapshot fields of a dimension record or of a settings record
// (both carry them under the same names) into the working set.
template <class Snapshot>
void copy_dimension_snapshot(const Snapshot& s, TCurrentDimensionSettings& c) {
    c.terminator_kind = s.terminator_kind;
    c.text_position = s.text_position;
    c.font_name = s.font_name;
    c.text_height = s.text_height;
    c.tolerance_text_height = s.tolerance_text_height;
    c.line_pen = s.line_pen;
    c.ext_line_pen = s.ext_line_pen;
    c.terminator_size = s.terminator_size;
    c.terminator_pen = s.terminator_pen;
    c.line_overshoot = s.line_overshoot;
    c.ext_line_overshoot = s.ext_line_overshoot;
    c.ext_line_length = s.ext_line_length;
    c.filled_terminators = s.filled_terminators;
    c.radius_prefix = s.radius_prefix;
    c.diameter_d_prefix = s.diameter_d_prefix;
    c.m_prefix = s.m_prefix;
    c.diameter_sign = s.diameter_sign;
    c.show_unit = s.show_unit;
    c.degree_sign = s.degree_sign;
    c.plus_minus_sign = s.plus_minus_sign;
    c.tolerance_not_raised = s.tolerance_not_raised;
    c.approx_sign = s.approx_sign;
    c.decimal_imperial = s.decimal_imperial;
    c.upper_tolerance = s.upper_tolerance;
    c.lower_tolerance = s.lower_tolerance;
}

}  // namespace zk
