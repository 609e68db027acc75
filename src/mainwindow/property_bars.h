#pragma once
// The property controls on the tool bars: the current pen (five boxes that
// always show the same pen), the current line style (three boxes), the fill
// mode with its border, the text bar, the layer and sub-layer boxes, the undo
// depth and the transparency of the selection. Changing one sets the current
// attribute of new objects and, where something is selected, changes the
// selection through the attribute edits (one undo step each).
//
//   pen_box_names, line_style_box_names
//   pen_item_text                 "Haarlinie" / "Stift n   w mm"
//   choose_pen, choose_line_style, fill_mode_changed
//   transparency_byte             the byte a percentage assigns
//   refresh_pen_lists, refresh_layer_lists
//   install_property_bars         builds the controls on the palettes' bars

#include <array>
#include <cstdint>
#include <string>

namespace zk {

class TFenster;

inline constexpr std::array<const char*, 5> pen_box_names = {"ComboBox9", "ComboBox3", "ComboBox4", "ComboBox10",
                                                             "ComboBox15"};
inline constexpr std::array<const char*, 3> line_style_box_names = {"ComboBox6", "ComboBox7", "ComboBox11"};
// Codes 1..11 and the 20 user line styles 12..31: the line-type table's codes.
inline constexpr int line_style_item_count = 31;

std::string pen_item_text(int pen);
// Sets current_pen, shows it in every pen box, gives it to the selection.
void choose_pen(int pen);
// Item i: current_line_style i + 1 in every box, and the selection's style.
void choose_line_style(int item);
// The fill-mode box or "Rand" changed.
void fill_mode_changed();
// round(256 - p * 2.55), halves to even, its low 8 bits.
uint8_t transparency_byte(int percent);
void refresh_pen_lists();
void refresh_layer_lists();

void install_property_bars(TFenster& window);

}  // namespace zk
