#pragma once
// Reading a native drawing file into the current drawing: opening (the caller
// has emptied the drawing) or merging, as its load session says. Every version of the
// format is read; damaged parts are skipped by the marker scan, broken groups
// repaired, and everything that was readable is kept.
//
//   read_drawing_file      from a file, within the caller's load session or one of its own;
//                          sets load_failed, load_discard_all, load_discard_rest
//   read_drawing_bytes     the same from bytes in memory (the file's folder for old picture files)
//   drawing_read_was_incomplete   the last read ended before the drawing's end
//   check_drawing_bytes, check_drawing_file
//                          whether reading could begin, before the drawing is touched
//
// A file is streamed: only a window of it is held while its records are read.

#include <optional>
#include <string>
#include <string_view>

#include "files/load_session.h"

namespace zk {

// False when nothing usable was loaded (state.ops.load_failed is then set).
bool read_drawing_file(const std::string& path, LoadSession& session);
bool read_drawing_file(const std::string& path, ReadMode mode = ReadMode::open);
bool read_drawing_bytes(std::string_view bytes, const std::string& folder = std::string(),
                        ReadMode mode = ReadMode::open);
// The last read met the end of the data before the drawing's end tag: what
// came before was loaded and the user was told so. Saving it over the file
// it came from would lose the rest for good.
bool drawing_read_was_incomplete();

// Reads the header and the settings sections without applying anything: a
// readable file has them whole, so that its reading can only lose records.
enum class DrawingCheck { readable, not_a_drawing, damaged };
DrawingCheck check_drawing_bytes(std::string_view bytes);
// The same for a file; nothing when it cannot be opened.
std::optional<DrawingCheck> check_drawing_file(const std::string& path);

}  // namespace zk
