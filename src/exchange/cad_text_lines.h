#pragma once
// The lines of a text the CAD import brings in: each paragraph of the file
// broken into lines where the file's reference width ends, as CAD programs
// set a multi-line text, and a paragraph without one held to what one line
// of a flowing text carries in the program's files. Every character of the
// paragraphs is kept: a line ends after the blank it breaks at, and a
// paragraph's lines read together give the paragraph.
//
//   max_cad_text_line_bytes  what one line of a flowing text holds in the files
//   cad_text_lines           the paragraphs as the lines a flowing text shows

#include <string>
#include <vector>

namespace zk {

// Bytes in the files' code page, a character it lacks counted as its escape.
// The files carry a longer line whole (its rest in an addition record); the
// limit keeps a paragraph without a reference width from becoming one line
// whose drawing costs far more than its characters.
inline constexpr size_t max_cad_text_line_bytes = 65535;

// The paragraphs' lines, every paragraph's last line but the text's last
// ending in '\r'. width: the reference width in drawing units, where alone
// a paragraph breaks (0 or less: none, a paragraph breaks only where a line
// would pass the line limit);
// height: the text's height; lines are measured in the font the flowing
// text draws them in. A word wider than the width is broken where the width
// ends, as it cannot be set otherwise.
std::vector<std::string> cad_text_lines(const std::vector<std::string>& paragraphs, double width, double height,
                                        const std::string& font_name);

}  // namespace zk
