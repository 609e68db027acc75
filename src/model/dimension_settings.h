#pragma once
// The dimension settings record: one copy is in force for new dimensions,
// and every dimension keeps a snapshot of it.

#include <cstdint>
#include <string>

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
    double line_spacing = 10;
    uint8_t text_position = 0;  // 0 above, 1 on, 2 below the dimension line
    std::string upper_tolerance;
    std::string lower_tolerance;
    uint8_t terminator_kind = 0;  // 0 arrow, 1 slash, 2 circle, 3 none
    // The flag bits, each held as a byte of its own.
    uint8_t show_unit = 0, decimal_imperial = 0, radius_prefix = 0, diameter_d_prefix = 0,
            diameter_sign = 0, degree_sign = 0, m_prefix = 0, filled_terminators = 0;
    uint8_t plus_minus_sign = 0, tolerance_not_raised = 0, approx_sign = 0;
};

}  // namespace zk
