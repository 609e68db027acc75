#pragma once
// The file side of the document commands, free of any window: names derived
// from a drawing's name by its real suffix, the backup copy, the recent-files
// ring, the preview picture stored in a drawing's header and the scratch files
// removed at exit.
//
//   upper_suffix, with_suffix             the real suffix of a file name (never a dot in a folder)
//   drawing_save_name                     a name brought to ".ZKZ"
//   autosave_name_for, backup_name_for    "x_autosave.ZKZ", "x.BAK" beside x.ZKZ
//   remove_scratch_copies_of_drawing      what killed writes of a drawing's files left
//   is_good_drawing_file                  a complete drawing file worth keeping as backup
//   make_backup_copy                      the backup written atomically from a good file
//   push_recent_file                      the six-entry ring, names compared case-sensitively
//   read_preview_picture                  the header's picture, sizes checked before reading
//   exit_scratch_file_names, delete_exit_scratch_files

#include <array>
#include <optional>
#include <string>
#include <vector>

#include <QImage>

namespace zk {

// The suffix after the last "." of the file name itself, upper-cased; empty
// when the file name has none ("a.b/plan" has none).
std::string upper_suffix(const std::string& path);
// The path with its real suffix (if any) replaced by new_suffix ("ZKZ").
std::string with_suffix(const std::string& path, const std::string& new_suffix);
// ".ZKZ" kept as written; another suffix replaced, none appended.
std::string drawing_save_name(const std::string& path);
// "x_autosave.ZKZ" beside x.ZKZ; where the drawing's name leaves no room for
// "_autosave.ZKZ" within the longest name the file system takes, its stem
// is cut between characters, so that the copy can be written.
std::string autosave_name_for(const std::string& path);
std::string backup_name_for(const std::string& path);
// The program's own scratch copies that killed writes left of the drawing
// at path, of its backup, of its automatic copy and of that copy's backup:
// the open and the save of a drawing clear every copy that belongs to it.
void remove_scratch_copies_of_drawing(const std::string& path);

// The header reads and the file ends with the end tag: a file that was
// written completely.
bool is_good_drawing_file(const std::string& path);
// Copies a good file to backup (atomically); false when the file is not good
// or the copy failed (the backup then stays as it was).
bool make_backup_copy(const std::string& file, const std::string& backup);

// The recent-files ring: the name moves to the front, the oldest entry drops
// out when it is new. Names compare case-sensitively (files "Plan.zkz" and
// "plan.zkz" differ here).
void push_recent_file(std::array<std::string, 6>& ring, const std::string& name);

// Upper bound of a stored preview picture; larger sizes are treated as damage.
inline constexpr uint32_t max_preview_picture_bytes = 16u * 1024u * 1024u;
// The preview picture of a ".ZKZ", ".PLA" or ".ZEI" file of the magics
// "NB1.00" and "ZEI.01"; none when the file has none, is cut short or other.
std::optional<QImage> read_preview_picture(const std::string& path);

// The scratch files that picture and plan exports leave in the program's
// private temporary folder; the clean-up at exit removes exactly these.
std::vector<std::string> exit_scratch_file_names();
void delete_exit_scratch_files();

}  // namespace zk
