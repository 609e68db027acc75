#pragma once
// The shared text-line buffer (text_lines, text_line_styles, text_line_count in
// the program-wide state) through which multi-line texts travel: one style
// digit per character (1 bold + 2 italic + 4 underline; a missing digit, 8, 9
// or any other character is plain), styled width measurement and the re-wrap
// of the buffer at a width. A carriage return ends a paragraph and is never
// measured.
//
//   measure_buffer_line        width of the first characters of a buffer line
//   measure_styled_text        width of a text with its style string
//   set_text_font_and_rewrap   flow the buffer's words into lines below text_wrap_width
//   get_text_style_digit       the current character style as one digit
//   install_text_services      the model's text re-wrap hook

#include <cstdint>
#include <string>

namespace zk {

// Pixel width of the first `count` characters of buffer line `line` (1..255)
// in text_face_name at text_font_height_px, 2 % added: round(sum × 1.02).
// 0 for an empty line, a count of 0 or a line outside the buffer.
int32_t measure_buffer_line(int line, int count);

// The same for a whole text in text_font_name.
int32_t measure_styled_text(const std::string& text, const std::string& styles);

// Re-flows lines 1..text_line_count at text_wrap_width with fonts of
// height_px pixels in `face`: a word (up to and including its blank) stays on
// its line while the line is narrower than the width, else it starts the next
// line; a word wider than the width stands alone. A carriage return and a
// stored line end that does not follow a blank (a line end the re-wrap did
// not make) end a paragraph; each paragraph starts a new line. Sets
// text_font_height_px and text_face_name. A result of more than 255 lines is
// refused: the buffer stays as it was and the result is false.
bool set_text_font_and_rewrap(int16_t height_px, const std::string& face);

// "0".."7" from text_style_bold, text_style_italic and text_style_underline.
std::string get_text_style_digit();

// Installs the model's rewrap_text_buffer hook. Called once at start-up.
void install_text_services();

}  // namespace zk
