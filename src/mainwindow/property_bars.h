#pragma once
// The property controls on the tool bars: the current pen (five boxes that
// always show the same pen), the current line style (three boxes), the fill
// mode with its border, the text bar, the layer and sub-layer boxes, the undo
// depth, and on the select bar the pen, line style and transparency of the
// selection. Changing one sets the current attribute of new objects; the
// select bar's controls (and the text bar) change the selection through the
// attribute edits (one undo step each).
//
//   pen_box_names, line_style_box_names
//   pen_item_text                 "Haarlinie" / "Stift n   w mm"
//   choose_pen, choose_line_style, fill_mode_changed
//   give_selection_pen, give_selection_line_style   the select bar's selectors
//   transparency_byte             the byte a percentage assigns
//   line_style_image, refresh_line_style_lists   the line styles' pictures
//   refresh_pen_lists             (refresh_layer_lists: layer_tables.h, which comes with this header)
//   show_current_attributes       every box shows the current pen, style, layer, sub-layer
//   show_text_attributes          the text bar shows a picked text's attributes
//   install_property_bars         builds the controls on the palettes' bars

#include <array>
#include <cstdint>
#include <string>

#include <QImage>

#include "mainwindow/layer_tables.h"

namespace zk {

class TFenster;

inline constexpr std::array<const char*, 5> pen_box_names = {"ComboBox9", "ComboBox3", "ComboBox4", "ComboBox10",
                                                             "ComboBox15"};
inline constexpr std::array<const char*, 3> line_style_box_names = {"ComboBox6", "ComboBox7", "ComboBox11"};
// Codes 1..11 and the 20 user line styles 12..31: the line-type table's codes.
inline constexpr int line_style_item_count = 31;

std::string pen_item_text(int pen);
// Sets current_pen and shows it in every pen box.
void choose_pen(int pen);
// Item i: current_line_style i + 1, shown in every box.
void choose_line_style(int item);
// "Zeichenstift ändern" and "Linienstil ändern": the selection takes the pen
// (line style of item i + 1) in one undo step; the current ones stay.
void give_selection_pen(int pen);
void give_selection_line_style(int item);
// The fill-mode box or "Rand" changed.
void fill_mode_changed();
// round(256 - p * 2.55), halves to even, its low 8 bits.
uint8_t transparency_byte(int percent);
// The picture of a line-style code: one hairline across at half the height,
// dashed as the line-style table says.
QImage line_style_image(int code, int width, int height);
// The user styles' items (codes 12..31) of every line-style box show their
// present pictures and names.
void refresh_line_style_lists();
void refresh_pen_lists();
void show_current_attributes();
// A single-line text gives height, angle, style and font; a flowing text its
// height and font, and its formatting to the new flowing texts.
void show_text_attributes(int32_t position);

void install_property_bars(TFenster& window);

}  // namespace zk
