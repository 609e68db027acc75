#pragma once
// Reading an MBA text drawing ("MB", "V 2.00", the sheet, the pens, the
// layer block, the dimension switches, then one-letter records up to "Z")
// into the drawing: opening (the caller has emptied it) or merging
// (`insert_mode`). Coordinates in the file are millimetres from the sheet's
// top-left corner; every object lands at the sheet's corner plus its values.
//
// A value that cannot be read stops the reading with a message naming the
// record; what was read before it stays and groups left open are closed.
//
//   is_mba_file      whether the bytes start like an MBA file (first line "MB")
//   read_mba_bytes   from bytes; folder: where the file lay (picture files)
//   read_mba_file    from a file
//   mba_version_text the version line of the file read last

#include <string>
#include <string_view>

#include "exchange/import_run.h"

namespace zk {

bool is_mba_file(std::string_view bytes);

ImportOutcome read_mba_bytes(std::string_view bytes, const std::string& folder);
ImportOutcome read_mba_file(const std::string& path);

// The second line of the last file read ("V 2.00" from this program's writer).
const std::string& mba_version_text();

}  // namespace zk
