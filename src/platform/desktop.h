#pragma once
// The desktop's side of the program: the file dialogs and opening a file with
// the desktop's handler (a web page in the browser). Headless (the switch of
// message.h) nothing opens: file dialogs answer from a script and opened files
// are recorded, so tests drive the same path the program runs.
//
//   FileDialogKind, ask_file_name            the open and save dialogs
//   script_file_dialog_answers, take_file_dialog_requests
//   open_with_desktop, take_opened_files

#include <functional>
#include <string>
#include <vector>

namespace zk {

enum class FileDialogKind { Open, Save, Folder };  // Folder: a folder picker, filter unused

struct FileDialogRequest {
    FileDialogKind kind = FileDialogKind::Open;
    std::string caption;
    std::string start_name;  // the name or folder the dialog starts with
    std::string filter;      // Qt filter text, "Zelkora Zeichnung (*.ZKZ)"
    bool operator==(const FileDialogRequest&) const = default;
};

// The chosen file's path, empty when the user cancelled.
std::string ask_file_name(FileDialogKind kind, const std::string& caption, const std::string& start_name,
                          const std::string& filter);

// The same with a dialog of the caller's own (an open dialog with a preview
// panel): runner shows it and returns the chosen path, empty on cancel.
// Headless the script answers and the runner is not called.
using FileDialogRunner = std::function<std::string(const FileDialogRequest& request)>;
std::string ask_file_name_with(const FileDialogRunner& runner, FileDialogKind kind, const std::string& caption,
                               const std::string& start_name, const std::string& filter);

// Headless: the answers the next file dialogs give, in order; an empty answer
// or a used-up script is a cancel.
void script_file_dialog_answers(std::vector<std::string> answers);
// The file dialogs asked headless since the last call.
std::vector<FileDialogRequest> take_file_dialog_requests();

// Opens the file with the desktop's handler; false when none took it.
// Headless: records the path and reports success.
bool open_with_desktop(const std::string& path);
// The paths opened headless since the last call.
std::vector<std::string> take_opened_files();

}  // namespace zk
