#pragma once
// The colour choice of the main window: the palette strip `farbPanel` of 45
// entries (two halves per cell: primary left, secondary right), the swatches
// of the current and the second colour with the swap button, palette files
// (".ZKP") and the gradient bar's preview, colour model, hue sense and
// transparency slider. A colour chosen while something is selected is
// applied to the selection as one undo step.
//
//   color1aClick, color1aMouseDown            a palette half: take its colour / edit the entry
//   primaerfarbeMouseDown, sekundaerfarbeMouseDown, SpeedButton3Click
//   read_palette_file, write_palette_file     the ".ZKP" format (byte 5, "NBPAL", 2 filler, count, colours)
//   SpeedButton1Click, SpeedButton2Click      load / save through the file dialogs
//   gradient_preview_colours, verlaufberechnen   the preview's line colours / its repaint
//   show_current_colours                      swatches and cells from the state in force
//   install_colour_palette

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "model/store/records.h"

class QWidget;

namespace zk {

class TFenster;

// The cell half of entry n (1..45); nullptr when the window has none.
QWidget* palette_half(int n, bool secondary);

void color1aClick(int n, bool secondary);
void color1aMouseDown(int n, bool secondary);
void primaerfarbeMouseDown();
void sekundaerfarbeMouseDown();
void SpeedButton3Click();

// The colours a palette file carries (entries 1..count, at most 45); nothing
// when the file is no palette or ends before its colours.
std::optional<std::vector<TColor>> read_palette_file(const std::string& path);
bool write_palette_file(const std::string& path, const std::array<TColor, 46>& colours, int* error = nullptr);
void SpeedButton1Click();
void SpeedButton2Click();

// The colour of each of `width` preview lines from `start` to `end`.
std::vector<TColor> gradient_preview_colours(TColor start, TColor end, int width, bool hls, bool hue_reverse);
void verlaufberechnen();

// The swatches, the palette cells and the gradient bar show the state in force.
void show_current_colours();

void install_colour_palette(TFenster& window);
void uninstall_colour_palette();

}  // namespace zk
