#pragma once
// Where the program keeps its files: the per-user program folder, the data
// shipped beside the executable, the private temporary folder, and the one
// way every file is written.

#include <string>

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
// complete; on failure the old file stays as it was.
bool write_file_atomically(const std::string& path, const std::string& bytes);

}  // namespace zk
