#pragma once
// DVG files, the exchange drawings of the earlier product "Quarvel": a text
// header of one value per line (magic, fonts, paper, margins, scale, unit,
// pens, 250 layer names) followed by binary element records up to the end of
// the file. Read only, into the drawing (opening or merging).
//
// Coordinates are three bytes of micrometres; elements land at the sheet's
// corner plus their values. A file that ends inside the header or a record
// keeps what was read before, with a message.
//
//   is_dvg_file       whether the first line is one of the two magic lines
//   import_dvg_bytes  from bytes
//   import_dvg_file   from a file
//   dvg_font_name     a font file name of the header as the face it stands for

#include <string>
#include <string_view>

#include "exchange/import_run.h"

namespace zk {

bool is_dvg_file(std::string_view bytes);

ImportOutcome import_dvg_bytes(std::string_view bytes);
ImportOutcome import_dvg_file(const std::string& path);

// "STANDARD.FNT" → "Arial", "TIMES.FNT" → "Times New Roman", …; a name
// without "." gives "", any other stays as cut before its ".".
std::string dvg_font_name(std::string_view file_name);

}  // namespace zk
