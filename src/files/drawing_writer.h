#pragma once
// Writing the whole drawing as a native drawing file: "ZEI.01" with format
// word 4, the 168 × 168 preview, the settings sections, the data records and
// one record for every live object, then the end tag. The file is streamed
// in pieces to a temporary file renamed over the target when complete, so a
// failed save leaves the old file as it was and a save needs little memory
// whatever the drawing's size (it is also the emergency save).
//
//   write_drawing_file               to a file; false (after the message) when it failed
//   save_failure_cause               why a file could not be written there
//   with_write_cause, save_failed_text_of   a failed write's message with its cause
//   sync_folder_of                   the folder entry of a renamed file to the disk
//   encode_drawing                   the file's bytes in memory; the number of objects that could not be written
//   render_preview_picture           the preview as BMP file bytes
//   preview_or_none                  the same, empty when it cannot be made
//   show_save_started, show_save_progress   the status line and progress bar of a save
//   install_drawing_file_services    hooks of the model that this writer serves (emergency save)

#include <cstdint>
#include <string>

#include "model/settings/message_texts.h"

namespace zk {

// The failure is reported with its cause; the flags the save sets are back as
// they were on every way out, so the next save runs as if none had failed.
bool write_drawing_file(const std::string& path);

// Why writing path failed, from the system's error number of the failed call
// (0 when none is known) and the state of its folder: a missing folder, a
// read-only file system, folder or file, a full disk.
SaveFailure save_failure_cause(const std::string& path, int error);
// A route's own sentence for a failed write of path, and on its own line
// the cause where the system tells one (the text alone where it does not).
std::string with_write_cause(const std::string& text, const std::string& path, int error);
// The save's message for a failed write of path (save_failed_text), for the
// routes that write another format with the save's words.
std::string save_failed_text_of(const std::string& path, int error, bool old_file_exists);

// Flushes the entry of the file's folder to the disk (after the rename of a
// saved file); false when the folder cannot be opened or synced.
bool sync_folder_of(const std::string& path);

// With skip_preview_picture set no preview is embedded; at undo step 0 it
// then writes every object of the store.
std::string encode_drawing(int& failed_objects);

std::string render_preview_picture();
// The fault goes to the diagnostics log under `where`.
std::string preview_or_none(const char* where);

// "Zeichnung speichern..." in the status line, the progress bar at 0.
void show_save_started();
// The progress bar at `position` among the store's objects, when its
// percentage changed from last_percent (-1 at the start).
void show_save_progress(int32_t position, int& last_percent);

// Called by the main window at start-up: the emergency save of the integrity
// check writes through write_drawing_file.
void install_drawing_file_services();

}  // namespace zk
