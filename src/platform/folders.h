#pragma once
// Where the program keeps its files: the per-user program folder, the data
// shipped beside the executable, the private temporary folder, and the one
// way every file is written.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace zk {

// $ZELKORA_HOME, else $XDG_CONFIG_HOME/zelkora, else ~/.config/zelkora;
// created when missing; no trailing slash.
std::string program_folder();

// The "data" folder beside the executable.
std::string shipped_data_folder();

// Copies every file of from_folder (subfolders included) that the program
// folder lacks; the user's own files are never overwritten. False when a copy
// failed.
bool install_shipped_data(const std::string& from_folder = shipped_data_folder());

// One private per-user temporary folder, created on first use and removed at
// program end; empty when it cannot be created.
std::string temp_folder();
std::string temp_file_path(const std::string& name);

// The program's INI in the program folder.
std::string program_ini_path();

class ScratchNote;

// A file written whole or not at all: its bytes go to a scratch file in the
// target's folder, which is synced and put in the target's place once
// complete; until then the target stays as it was. Where the file system
// has them, the scratch file has no name while it is written (a write
// killed half way leaves nothing) and is named only for the moment of its
// rename; elsewhere it is named from the start. Either name carries the
// program's mark, which no one types: the target's name (cut between
// characters where the longest name the file system takes leaves no room),
// hidden, with ".zk~", six letters or digits and "~" after it, and the
// file carries the attribute "user.zelkora" where attributes are kept; a
// scratch name is noted in the program folder before it is given, and the
// note goes once the copy is the target or gone. So every name the file
// system takes for the target can be written (and written over), a copy a
// kill left is known as the program's own also where the attribute is
// refused, and the clean-up (remove_scratch_copies, run first by every
// replacement of the same file) never takes a file of the user's. A target
// that is a symbolic link is written where the link leads. The file keeps
// the mode, the group (where the system lets the user give it) and the
// extended attributes (the access control lists among them) of the file it
// replaces, never the program's mark; a new one gets the mode the user's
// umask gives new files. A file of several hard links is replaced under the
// name written: the other names keep the file as it was.
class ReplacingFile {
public:
    explicit ReplacingFile(const std::string& path);
    ReplacingFile(const ReplacingFile&) = delete;
    ReplacingFile& operator=(const ReplacingFile&) = delete;
    ~ReplacingFile();  // a scratch file never committed goes

    bool is_open() const { return fd_ >= 0; }
    // The system's error number of the first step that failed (0: none).
    // ENAMETOOLONG: the target's name is longer than the file system takes.
    int error() const { return error_; }
    bool write(std::string_view bytes);
    // Writes over bytes already written; the next write goes on at the end.
    bool write_at(int64_t at, std::string_view bytes);
    // False when the file could not be completed or put in place: the
    // target is then as it was, and the scratch file is gone.
    bool commit();
    void cancel();

private:
    bool fail(int error);
    bool put(int64_t at, std::string_view bytes);
    // The unnamed scratch file linked into the folder: as the target where
    // it is new, else under a marked name (scratch_) to be renamed over it.
    bool link_scratch();
    std::unique_ptr<ScratchNote> note_;  // the scratch copy's name noted while it has one
    std::string target_, scratch_;
    std::string stem_, leaf_stem_;  // the folder with its slash; the target's name as scratch names begin
    int fd_ = -1;
    int error_ = 0;
    int64_t end_ = 0;
    unsigned kept_mode_ = 0;   // the mode of the file replaced
    unsigned kept_group_ = 0;  // and its group
    bool replaces_ = false;
    bool users_file_ = true;  // outside the program folder: a command's product (outputs_made)
};

// Whether copy_name is a name ReplacingFile gives a scratch copy of
// file_name, in a folder whose names take at most name_limit bytes.
bool is_scratch_copy_name(const std::string& file_name, const std::string& copy_name, size_t name_limit = 255);
// Removes what killed writes of the file at path left: the scratch copies
// of its name that carry the program's mark and that no process has open,
// and every copy noted by a process that is gone. How many went.
int remove_scratch_copies(const std::string& path);

// The longest file name, in bytes, the file system of `folder` takes.
size_t file_name_limit(const std::string& folder);
// The file name, cut between characters where needed to leave `room` bytes
// for what follows it within name_limit bytes.
std::string name_leaving_room(const std::string& file_name, size_t room, size_t name_limit);

// What commands made beside the drawing, counted: every file of the user's
// written whole (each ReplacingFile committed outside the program folder)
// and every print, so that a command that
// met a shortage after its file was written is not told as taken back.
unsigned long outputs_made() noexcept;
void note_output_made() noexcept;

// The bytes as the file at path (a ReplacingFile); on failure the old file
// stays as it was, and `error` learns the system's error number.
bool write_file_atomically(const std::string& path, std::string_view bytes, int* error = nullptr);

// Many files written into one folder as one batch (the entries of an
// archive). Each is written into a private folder made for the batch inside
// the target folder (so that no name in the target folder, however it is
// spelt, meets a temporary file, and the renames stay on one file system)
// and renamed over its target at commit; the batch reaches the disk with one
// sync of its file system at the end, not one per file. A failed add leaves
// its target as it was. The caller adds each target once.
//
// The private folder is made anew under a name that no entry of the target
// folder has and that `avoid` does not hold (the names the batch will
// write), and it carries a mark: only a folder with that mark and nothing
// but a batch's numbered files in it is ever taken for what a batch left,
// so a folder of the user's, whatever its name, is never touched.
class FileBatch {
public:
    // prefix: how the private folder's name begins. What earlier batches of
    // this prefix left (the program killed while it wrote) is removed first.
    FileBatch(const std::string& folder, const std::string& prefix, const std::vector<std::string>& avoid = {});
    FileBatch(const FileBatch&) = delete;
    FileBatch& operator=(const FileBatch&) = delete;
    ~FileBatch();  // removes what it made and never committed, and its private folder

    // False when the private folder could not be made.
    bool ready() const { return !private_folder_.empty(); }
    // What failed and why, in order: the entry's name (empty for the
    // batch's own folder and the sync), the path the system refused and its
    // error number.
    struct Failure {
        std::string name, path;
        int error = 0;
    };
    const std::vector<Failure>& failures() const { return failures_; }
    // name: a plain file name inside the folder.
    bool add(const std::string& name, std::string_view bytes);
    // Renames every file into place, then syncs once; false when a rename
    // or the sync failed. placed: how many came into place.
    bool commit(size_t* placed = nullptr);

private:
    struct Pending {
        std::string temporary, target, name;
    };
    std::vector<Pending> pending_;
    std::vector<Failure> failures_;
    std::string folder_, private_folder_;
    size_t made_ = 0;  // temporary files numbered 0..made_-1
};

// Tests: while on, every ReplacingFile's mode is refused as by a file
// system that holds no modes.
void script_refused_file_modes(bool on);
// Tests: while not 0, every file a FileBatch writes fails with this error
// number, as on a full disk (ENOSPC) or a read-only folder (EACCES, EROFS).
void script_batch_write_error(int error);

}  // namespace zk
