#pragma once
// The texts of the DXF import: where a TEXT, an attribute and an MTEXT
// stand, which way they run and what they read.
//
//   TextLayoutCodes         a TEXT's generation flags and horizontal alignment
//   font_of                 the face a text style's font file stands for
//   single_line_placement   a TEXT's or an attribute's anchor, alignment and direction

#include <string>

#include <dxflib/dl_entities.h>

#include "exchange/cad_entity.h"
#include "exchange/dxf_block_transforms.h"

namespace zk {

// A TEXT's or an attribute's generation flags (71) and horizontal
// alignment (72) as its text part gives them: an attribute's own part
// uses the same codes for its multi-line flag and its lock.
struct TextLayoutCodes {
    int flags = 0, horizontal = 0;
    bool attribute_part = false;
};

std::string font_of(const std::string& file);

// Where a TEXT or an attribute stands and which way it runs. Left-aligned
// on the base line its first point counts, otherwise its second;
// "aligned" and "fit" span the line from the first point to the second,
// centred between them on the base line and turned along them. Set
// backward or upside down, its glyphs are mirrored along or across the
// base line: the text is kept readable in the place the mirrored one
// takes (see orient_text in dxf_block_transforms).
void single_line_placement(CadEntity& e, const DL_TextData& d, const TextLayoutCodes& codes);


}  // namespace zk
