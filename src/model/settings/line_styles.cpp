/*
 * Keeps the one shared line-style table and moves the user styles in and out of it.
 * init_line_type_table builds the fixed patterns, takes start values for the user styles, lets the
 * INI reader overwrite them and stores the result through set_user_line_styles. User slots 1..20
 * map to codes 12..31, so both directions of the copy shift by 11.
 */
#include "model/settings/line_styles.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>

#include "model/state/state.h"

namespace zk {

LineStylesState line_styles;

// ---- line-style table -------------------------------------------------------

namespace {

// Takes at most six lengths, since the loop writes into a six-element array unchecked. {4, 3, 1,
// 3} gives a total of 11 and a count of 4, with the last two lengths left at 0.
TLineStyleEntry style_entry(std::initializer_list<double> lengths) {
    TLineStyleEntry e;
    size_t i = 0;
    for (double v : lengths) {
        e.lengths[i++] = v;
        e.total_length += v;
    }
    e.length_count = double(lengths.size());
    return e;
}

}  // namespace

// Codes 0, 1, 10, 11 and 32 keep an empty entry with a count of 0.
std::array<TLineStyleEntry, line_style_code_count + 1> built_in_line_style_table() {
    std::array<TLineStyleEntry, line_style_code_count + 1> t{};
    t[2] = style_entry({8, 6});
    t[3] = style_entry({4, 3});
    t[4] = style_entry({1, 3});
    t[5] = style_entry({12, 9});
    t[6] = style_entry({4, 3, 1, 3});
    t[7] = style_entry({8, 6, 1, 6});
    t[8] = style_entry({4, 6, 1, 6, 1, 6});
    t[9] = style_entry({8, 9, 1, 9, 1, 9});
    for (int code = 12; code <= 31; ++code) t[size_t(code)] = style_entry({2, 2, 2, 2, 2, 2});
    return t;
}

void set_user_line_styles(const UserLineStyles& styles) {
    for (int s = 1; s <= user_line_style_count; ++s) {
        const TUserLineStyle& u = styles[size_t(s)];
        TLineStyleEntry e;
        for (size_t i = 0; i < 6; ++i) {
            // The dialog's range; a hand-edited file may hold anything.
            const double v = std::isfinite(u.lengths[i]) ? std::clamp(std::nearbyint(u.lengths[i]), 0.0, 100.0) : 0;
            e.lengths[i] = v;
            // Summed from the cleaned values instead of copying u.total_length, so the total
            // matches what is stored: 140 counts as 100, -3 and NaN as 0.
            e.total_length += v;
        }
        e.length_count = 6;
        line_styles.line_style_table[size_t(s + 11)] = e;
        line_styles.user_line_style_names[size_t(s)] = u.name;
    }
}

UserLineStyles current_user_line_styles() {
    UserLineStyles styles;
    for (int s = 1; s <= user_line_style_count; ++s) {
        const TLineStyleEntry& e = line_styles.line_style_table[size_t(s + 11)];
        TUserLineStyle& u = styles[size_t(s)];
        u.name = line_styles.user_line_style_names[size_t(s)];
        u.lengths = e.lengths;
        u.total_length = e.total_length;
        u.length_count = e.length_count;
    }
    return styles;
}

void init_line_type_table() {
    state.attributes.current_line_style = 1;
    line_styles.line_style_table = built_in_line_style_table();
    // Start values must come first: the reader's result is ignored, and slots it does not fill
    // keep these.
    UserLineStyles styles = start_user_line_styles();
    read_line_styles_file(styles);
    set_user_line_styles(styles);
}

// ---- freehand settings ------------------------------------------------------

double get_freehand_deflection_count() { return line_styles.freehand.deflection; }
double get_freehand_deflection_factor() { return line_styles.freehand.factor; }
double get_freehand_overhang() {
    return line_styles.freehand.overhang_relative ? line_styles.freehand.relative_overhang
                                              : line_styles.freehand.absolute_overhang;
}
bool is_freehand_overhang_relative() { return line_styles.freehand.overhang_relative; }

}  // namespace zk
