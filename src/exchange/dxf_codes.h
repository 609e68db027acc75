#pragma once
// The DXF side of the CAD import and of the DXF export: the AutoCAD colour
// index, line-type dash classes, and the text coding of DXF strings.
//
//   aci_colour           the RGB of an AutoCAD colour index as a Windows colour value
//   nearest_aci          the index whose colour lies nearest to a Windows colour value
//   classify_dashes      a line type's dash lengths as dash class 0..3
//   dxf_text             a DXF string as UTF-8 (cp1252 files and \U+ escapes decoded)
//   dxf_code_page_text   UTF-8 as a DXF string in Windows-1252 with \U+ escapes
//   dxf_single_line_text the same for a TEXT, a backslash before "U+" escaped itself
//   mtext_lines          a multi-line text's content without its format codes, cut into lines
//   special_characters   "%%c", "%%d", "%%p" as the characters they stand for
//   dxf_layer_key        what two layer names share when DXF takes them for one layer

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "model/store/records.h"

namespace zk {

// Index 1..255; 0 and 256 (by block, by layer) and 7 (black or white) give black.
TColor aci_colour(int index);
int nearest_aci(TColor colour);

// Lengths as a line type lists them: positive dashes, negative gaps, 0 dots.
uint8_t classify_dashes(const std::vector<double>& dashes);

// mtext: a doubled backslash stays two backslashes for mtext_lines, so that
// "\\U+0416" in an MTEXT is the text's backslash and no escape.
std::string dxf_text(std::string_view raw, bool mtext = false);
// An MTEXT's content (its own backslashes doubled) or a name in the code
// page of the files the export writes, every character the code page lacks
// as its "\U+XXXX" escape (to_file_text).
std::string dxf_code_page_text(std::string_view utf8);
// A TEXT has no escape of its own for a backslash: one that readers would
// take for the start of a "\U+" escape is written as the escape of a
// backslash, so that a typed "\U+0041" reads back as typed.
std::string dxf_single_line_text(std::string_view utf8);
// Lines for special_characters: a percent sign that a group keeps apart
// from the next ("%{}%c") comes as "%%%", the code of the sign itself.
std::vector<std::string> mtext_lines(std::string_view text);
std::string special_characters(std::string_view text);

// DXF compares layer names without regard to case; every other character,
// blanks at either end included, tells two names apart. The export numbers
// names of one key apart, the import brings names of one key to one sub-layer.
std::string dxf_layer_key(std::string_view utf8);

}  // namespace zk
