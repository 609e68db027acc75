#pragma once
// The desktop's side of the program: the common dialogs (files and folders,
// colours, printing) and opening a file with the desktop's handler (a web
// page in the browser). Headless (the switch of message.h) nothing opens:
// the dialogs answer from a script and opened files are recorded, so tests
// drive the same path the program runs.
//
//   FileDialogKind, ask_file_name            the open and save dialogs
//   FileDialogChoice, ask_file_choice        the same with the filter the user chose
//   filter_suffix, with_chosen_suffix        the suffix a chosen filter stands for
//   with_added_suffix                        a suffix added after the typed name
//   may_replace_file, confirmed_save_name    the question before a save writes over another file
//   folder_at_target_text, refuse_name_of_only_an_ending   names a save cannot write
//   script_file_dialog_answers, script_file_dialog_choices, take_file_dialog_requests
//   ask_colour, script_colour_answers, take_colour_requests
//   ask_print, ask_page_setup, script_print_answers, take_print_requests
//   open_with_desktop, open_url_with_desktop, take_opened_files

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

class QPrinter;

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

// A file dialog's answer: the path (empty when the user cancelled) and the
// entry of the filter text (its ";;"-separated entries counted from 1) that
// was chosen when the user confirmed.
struct FileDialogChoice {
    std::string path;
    int filter_index = 1;
    bool operator==(const FileDialogChoice&) const = default;
};
FileDialogChoice ask_file_choice(FileDialogKind kind, const std::string& caption, const std::string& start_name,
                                 const std::string& filter);

// The suffix of the filter entry's first pattern without its dot ("MAK" for
// entry 2 of "Quelltext (*.PSQ *.psq);;Makro (*.MAK *.mak)"); empty when the
// entry is missing or its pattern names no suffix ("*", "*.*").
std::string filter_suffix(const std::string& filter, int filter_index);
// The name a save writes for a typed name: its ending stays, and `suffix`
// is added after it unless the name already ends in that suffix (any case):
// "Haus.neu" -> "Haus.neu.DXF", "Haus.dxf" stays, "Haus." -> "Haus.DXF".
// A dot in a folder or a name's leading dot is no ending.
std::string with_added_suffix(const std::string& path, const std::string& suffix);
// The path with the chosen filter's suffix added (with_added_suffix), unless
// its file name already ends in a suffix that one of the filter's entries
// names: a dialog offering two formats tells them apart by that ending. An
// entry naming no suffix ("*") adds nothing.
std::string with_chosen_suffix(const std::string& path, const std::string& filter, int filter_index);

// Before a save writes `name` where its dialog confirmed `confirmed` (the
// name as typed, before a suffix was added): true when both are the same,
// when no file `name` exists, or when the user answers "Ja" to
// "<name> existiert bereits. Ersetzen?". A folder `name` is refused with
// folder_at_target_text and no question.
bool may_replace_file(const std::string& confirmed, const std::string& name);
// "\"<path>\" ist ein Ordner. Bitte einen Dateinamen angeben."
std::string folder_at_target_text(const std::string& path);
// A typed file name that is only a dot and one of `suffixes` (any case:
// ".DXF"), or only dots and white space with or without one of them (".",
// " .DXF", a no-break space), names no file: says so in an error box and
// gives true.
bool refuse_name_of_only_an_ending(const std::string& path, const std::vector<std::string>& suffixes);
// The file a save dialog's answer stands for (with_chosen_suffix), asked
// about by may_replace_file; empty when the dialog was cancelled, the typed
// name is only one of the filter's endings, the name is a folder, or the
// user kept the existing file.
std::string confirmed_save_name(const FileDialogChoice& chosen, const std::string& filter);

// The same with a dialog of the caller's own (an open dialog with a preview
// panel): runner shows it and returns the chosen path, empty on cancel.
// Headless the script answers and the runner is not called.
using FileDialogRunner = std::function<std::string(const FileDialogRequest& request)>;
std::string ask_file_name_with(const FileDialogRunner& runner, FileDialogKind kind, const std::string& caption,
                               const std::string& start_name, const std::string& filter);

// Headless: the answers the next file dialogs give, in order; an empty answer
// or a used-up script is a cancel.
void script_file_dialog_answers(std::vector<std::string> answers);
// Headless: answers that also name the filter chosen. A plain answer above
// chooses the first filter, as a dialog that was left at its start does.
void script_file_dialog_choices(std::vector<FileDialogChoice> answers);
// The file dialogs asked headless since the last call.
std::vector<FileDialogRequest> take_file_dialog_requests();

// The colour dialog preset to `initial` (0x00BBGGRR); the colour chosen, none
// on cancel. Headless the script answers; a used-up script cancels.
std::optional<uint32_t> ask_colour(uint32_t initial);
void script_colour_answers(std::vector<std::optional<uint32_t>> answers);
// The initial colours of the colour dialogs asked headless since the last call.
std::vector<uint32_t> take_colour_requests();

// The print dialog over `printer`: true to print; `selection` in: whether a
// selection range is offered, out: whether it was chosen. Headless the script
// answers; an answer to print sends the pages to its PDF file (A4, full page,
// at its resolution). A used-up script cancels.
struct PrintAnswer {
    bool print = false;
    bool selection = false;
    std::string pdf_file;
    int resolution = 150;
};
bool ask_print(QPrinter& printer, bool& selection);
void script_print_answers(std::vector<PrintAnswer> answers);
// The selection offered by each print dialog asked headless since the last call.
std::vector<bool> take_print_requests();
// The printer set-up dialog; headless nothing.
void ask_page_setup(QPrinter& printer);

// Opens the file with the desktop's handler; false when none took it.
// Headless: records the path and reports success.
bool open_with_desktop(const std::string& path);
// The paths opened headless since the last call.
std::vector<std::string> take_opened_files();
// Opens an address (a web page, a file URL) with the desktop's handler;
// false when none took it. Headless: records the address and reports
// success, or failure after refuse_desktop_opening(true).
bool open_url_with_desktop(const std::string& url);
void refuse_desktop_opening(bool refuse);

}  // namespace zk
