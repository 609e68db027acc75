#pragma once
// Dimension settings files (".zkb"): 42 lines of one value each, the
// controls of the dimension dialog in a fixed order.
//
//   lines  1..13  option buttons RadioButton1..13 ("-1" checked, "0" not)
//   lines 14..25  check boxes CheckBox1..12
//   lines 26..33  numbers: edit1, FSpinEdit2, edit2, edit3, edit4, edit5,
//                 mastexthoehe, toleranztexthoehe (written with ".", read with "." or ",")
//   lines 34, 35  upper and lower tolerance text
//   lines 36, 37  the colours of Shape1 and Shape2 (RGB as decimal integers)
//   lines 38..41  item numbers of ComboBox1, ComboBox3 (font), Combobox4,
//                 ComboBox7 (-1: no selection)
//   line  42      CheckBox13
//
//   DimensionDialogValues                 the 42 values
//   format_dimension_settings_file        the file's text
//   parse_dimension_settings_file         all 42 values or nothing
//   write_dimension_settings_file         replaced whole or not at all
//   read_dimension_settings_file          missing, defective or read

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace zk {

inline constexpr int dimension_settings_file_lines = 42;
inline constexpr int dimension_pen_list_items = 25;  // pens 0..24

struct DimensionDialogValues {
    std::array<bool, 13> option_buttons{};
    std::array<bool, 12> check_boxes{};
    std::array<double, 8> numbers{};
    std::string upper_tolerance, lower_tolerance;  // UTF-8
    int32_t colour = 0, edit_colour = 0;
    // terminator pen, font, extension-line pen, dimension-line pen
    std::array<int32_t, 4> list_indices{-1, -1, -1, -1};
    bool check_box_13 = false;
    bool operator==(const DimensionDialogValues&) const = default;
};

// The file's text: 42 lines closed by CR LF, the texts in Windows-1252.
std::string format_dimension_settings_file(const DimensionDialogValues& values);

// Reads the 42 lines (CR LF or LF). A line that is no boolean, number or
// integer where one belongs, a colour outside 0..0xFFFFFF, a pen item outside
// -1..24 or a file that ends early makes it defective: false, and `out` is
// left as it was. A font item outside 0..font_count - 1 reads as -1 (none).
bool parse_dimension_settings_file(std::string_view text, int font_count, DimensionDialogValues& out);

// False when the file could not be written; an existing file is then kept.
bool write_dimension_settings_file(const std::string& path, const DimensionDialogValues& values,
                                   int* error = nullptr);

enum class DimensionFileRead { read, missing, defective };
DimensionFileRead read_dimension_settings_file(const std::string& path, int font_count, DimensionDialogValues& out);

}  // namespace zk
