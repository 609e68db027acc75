#pragma once
// Where the program keeps its files: the per-user program folder, the data
// shipped beside the executable, the private temporary folder, and the one
// way every file is written.

#include <cstdint>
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

// Writes to a temporary file beside path and renames it over path when
// complete, synced to the disk; on failure the old file stays as it was.
bool write_file_atomically(const std::string& path, const std::string& bytes);

// Many files written as one batch (the entries of an archive): each goes to
// a temporary file beside its target and is renamed over it at commit, and
// the batch reaches the disk with one sync of its file system at the end,
// not one per file. A failed add leaves its target as it was.
class FileBatch {
public:
    FileBatch() = default;
    FileBatch(const FileBatch&) = delete;
    FileBatch& operator=(const FileBatch&) = delete;
    ~FileBatch();  // removes the temporary files of a batch never committed

    bool add(const std::string& path, std::string_view bytes);
    // Renames every file into place, then syncs once; false when a rename
    // or the sync failed.
    bool commit();

private:
    struct Pending {
        std::string temporary, target;
    };
    std::vector<Pending> pending_;
    std::string folder_;  // of the first file: where the one sync is done
};

// The syncs the program's file writes asked for since it started: one per
// atomic write, one per committed batch.
uint64_t file_sync_count();

// Gives a file written private (a temporary file, mode 0600) the mode the
// user's umask gives new files. A file system that cannot hold modes refuses
// it; that never fails the write: the diagnostics log notes it, nothing more.
void give_new_file_mode(const std::string& path);
// Tests: while on, give_new_file_mode is refused as by such a file system.
void script_refused_file_modes(bool on);

}  // namespace zk
