#pragma once
// Text drawing: flowing texts (kind 17) with their style runs, alignment, line
// spacing, 3D fan, gradient glyphs and placeholders; single-line texts (kind
// 10); the measurement of styled lines that agrees with what is drawn; and the
// shared font description every rotated or styled font is made from.
//
//   set_text_logfont                             the shared font description (layout_measures: its canvas font)
//   char_style_at, for_each_style_run            style digits and runs of equal style
//   styled_text_width, measure_styled_text_line  widths of styled text
//   decode_text_gradient_code                    the flowing text's gradient code
//   resolve_placeholder_line                     drawing-information variables in line 1
//   placeholder_line_shown                       what a first line naming a variable shows
//   FlowingTextLook, draw_flowing_text           one flowing text from its lines
//   draw_single_line_text                        one single-line text

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "annotation/layout_measures.h"
#include "model/store/accessors.h"
#include "model/store/records.h"
#include "platform/canvas.h"

namespace zk {

struct RenderContext;
struct TLogFont;

// text_logfont_of into the shared text_logfont.
void set_text_logfont(int32_t size, int32_t width, int32_t angle_tenths, bool bold, bool italic, bool underline,
                      const std::string& face_name);

// The style of character `index` (0-based): 0..7; 0 past the end of the
// style string and for 8, 9 and anything that is not a digit.
uint8_t char_style_at(std::string_view styles, size_t index);

// Calls run(text, style) for every run of equal style among the first
// max_chars characters (code points) of the UTF-8 text; carriage returns are
// left out of the runs. Runs of one style are never split.
void for_each_style_run(std::string_view text, std::string_view styles, size_t max_chars,
                        const std::function<void(std::string_view run, uint8_t style)>& run);

// Sum of the widths of the runs, each measured on the canvas in the font of
// its style (set_text_logfont with size, angle_tenths and the face). The
// canvas keeps the font it had.
int32_t styled_text_width(Canvas& canvas, std::string_view text, std::string_view styles, size_t max_chars,
                          const std::string& face_name, int32_t size, int32_t angle_tenths);

// The width of line line_index (1..255) of text_lines with its style digits;
// 0 for an empty line or an index outside the buffer.
int32_t measure_styled_text_line(Canvas& canvas, int line_index, const std::string& face_name, int32_t size,
                                 int32_t angle_tenths);

// The gradient kind of a flowing text's gradient code (0 none, 1 along, 2
// across the lines), and its colour model: steps in HLS, the hue the other way.
uint8_t decode_text_gradient_code(uint8_t code, bool& hls, bool& hue_wrap);

// A first line that names a drawing-information variable as the canvas's
// target shows it: its value (or the date, file name, layer name, scale) when
// values are shown, else "$" + its description + "$". Any other line as it is.
std::string placeholder_line_shown(std::string_view line, const Canvas& canvas);
// The same for line 1 of text_lines, in place.
void resolve_placeholder_line(const Canvas& canvas);

// How a flowing text's lines are set: line spacing in per cent, the 3D fan's
// direction code (0 none, 1..8) and depth.
struct FlowingTextLook {
    uint8_t line_spacing = 100;
    uint8_t direction_3d = 0;
    uint8_t depth_3d = 0;
};

// Draws lines 1..count of `text` (line 1 with its placeholder shown).
// Positions in view pixels: (x, y) the top-left corner of the first line,
// p0..p3 the text box corners; box_width in pixels; height the text height
// divided by the zoom; angle in degrees anticlockwise.
void draw_flowing_text(RenderContext& rc, const FlowingTextLines& text, const FlowingTextLook& look, double x,
                       double y, TPointD p0, TPointD p1, TPointD p2, TPointD p3, double box_width, uint8_t alignment,
                       const std::string& face_name, double height, double angle, TColor text_colour,
                       TColor second_colour, uint8_t gradient_code);

// A single-line text: its string with (x, y) the top-left corner of the
// unrotated text, height divided by the zoom, angle in degrees.
void draw_single_line_text(Canvas& canvas, double x, double y, const std::string& text, const std::string& face_name,
                           double height, double angle, bool bold, bool italic, bool underline, TColor colour);

}  // namespace zk
