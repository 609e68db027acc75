#pragma once
// The drawing's line styles and freehand settings: what the strokes draw
// with, and what the drawing file and "Linien.ini" carry.
//
//   TLineStyleEntry, built_in_line_style_table   one entry; the built-in table
//   LineStylesState, line_styles   the table (codes 1..32), the user styles' names, the freehand settings
//   init_line_type_table, set_user_line_styles, current_user_line_styles
//   get_freehand_deflection_count, ..._factor, get_freehand_overhang, is_freehand_overhang_relative

#include <array>
#include <string>

#include "model/settings/line_styles_file.h"
#include "model/settings/settings.h"

namespace zk {

// One entry of the line-style table: up to six lengths in pen widths, read
// alternately as dash and gap, starting with a dash.
struct TLineStyleEntry {
    double total_length = 0;  // sum of the lengths (not used by the drawing)
    double length_count = 0;  // 0..6
    std::array<double, 6> lengths{};
    bool operator==(const TLineStyleEntry&) const = default;
};

inline constexpr int line_style_code_count = 32;

// Codes 2..9 built in, 12..31 the user styles (start values: six lengths of 2).
std::array<TLineStyleEntry, line_style_code_count + 1> built_in_line_style_table();

struct LineStylesState {
    // Entries 1..32 by line-style code; 0 unused.
    std::array<TLineStyleEntry, line_style_code_count + 1> line_style_table = built_in_line_style_table();
    // Names of the user styles, slots 1..20 (codes 12..31).
    std::array<std::string, user_line_style_count + 1> user_line_style_names{};
    // The freehand settings in force; the freehand dialog keeps them (read at
    // start-up from "FreihandLinien").
    TFreehandOpt freehand;
};
extern LineStylesState line_styles;

// Makes line style 1 the current one, fills the table with the built-in
// patterns and the user styles' start values, then reads "Linien.ini" into
// codes 12..31 and their names. At start-up and for every new or opened drawing.
void init_line_type_table();
// Copies the 20 user styles (lengths rounded to whole numbers and held
// within 0..100) into codes 12..31 and their names into user_line_style_names.
void set_user_line_styles(const UserLineStyles& styles);
// The 20 user styles as the table holds them now.
UserLineStyles current_user_line_styles();

double get_freehand_deflection_count();
double get_freehand_deflection_factor();
double get_freehand_overhang();  // pixels divisor when relative, else drawing units
bool is_freehand_overhang_relative();

}  // namespace zk
