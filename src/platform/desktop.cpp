/*
 * Shows Qt's file, colour, print and page dialogs and hands paths and URLs to the desktop. While
 * message_headless() holds, nothing is shown: file, colour and print requests are recorded in one
 * shared script and take the next queued answer, an empty queue counting as a cancel. Without a
 * QApplication the dialogs count as cancelled too. A choice from ask_file_choice can go on to
 * confirmed_save_name, which refuses names without a stem, adds the chosen filter's suffix where
 * needed and asks before a different existing file is replaced.
 */
#include "platform/desktop.h"

#include <QApplication>
#include <QColorDialog>
#include <QDesktopServices>
#include <QFileDialog>
#include <QFileInfo>
#include <QPageSetupDialog>
#include <QPageSize>
#include <QPrintDialog>
#include <QPrinter>
#include <QUrl>

#include <algorithm>
#include <deque>

#include "platform/codepage.h"
#include "platform/message.h"

namespace zk {

namespace {

// The deques hold answers still to be given, used from the front; the vectors keep what was asked
// until a take function empties them. Scripting new answers replaces those left over but leaves
// the recorded requests alone.
struct DesktopScript {
    std::deque<FileDialogChoice> answers;
    std::vector<FileDialogRequest> requests;
    std::vector<std::string> opened;
    bool refuse_opening = false;
    // An empty optional plays a dialog the user cancelled.
    std::deque<std::optional<uint32_t>> colours;
    std::vector<uint32_t> colour_requests;
    std::deque<PrintAnswer> prints;
    std::vector<bool> print_requests;
};

// The dialogs are widgets, so a QGuiApplication or QCoreApplication is not enough. With no
// application at all the cast of null gives null.
bool widgets_running() { return qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr; }

DesktopScript script;

// The ";;"-separated entries of a filter text.
std::vector<std::string> filter_entries(const std::string& filter) {
    std::vector<std::string> entries;
    size_t from = 0;
    // Each separator adds one entry, so an empty filter still gives one empty entry and the result
    // is never empty.
    while (true) {
        const size_t at = filter.find(";;", from);
        entries.push_back(filter.substr(from, at == std::string::npos ? std::string::npos : at - from));
        if (at == std::string::npos) break;
        from = at + 2;
    }
    return entries;
}

}  // namespace

FileDialogChoice ask_file_choice(FileDialogKind kind, const std::string& caption, const std::string& start_name,
                                 const std::string& filter) {
    // A folder dialog offers no filters, so 1 is the only index it can answer with.
    const int entries = kind == FileDialogKind::Folder ? 1 : int(filter_entries(filter).size());
    if (message_headless()) {
        script.requests.push_back({kind, caption, start_name, filter});
        if (script.answers.empty()) return {};
        FileDialogChoice answer = std::move(script.answers.front());
        script.answers.pop_front();
        // A script naming a filter the dialog does not offer is a script error:
        // the dialog could only have answered with one of its own.
        if (answer.filter_index < 1 || answer.filter_index > entries) answer.filter_index = 1;
        return answer;
    }
    // Without a widget application there is nothing to show a dialog on.
    if (!widgets_running()) return {};
    QWidget* parent = QApplication::activeWindow();
    if (kind == FileDialogKind::Folder)
        return {from_qstring(QFileDialog::getExistingDirectory(parent, to_qstring(caption), to_qstring(start_name))), 1};
    QString selected;
    const QString chosen =
        kind == FileDialogKind::Save
            ? QFileDialog::getSaveFileName(parent, to_qstring(caption), to_qstring(start_name), to_qstring(filter), &selected)
            : QFileDialog::getOpenFileName(parent, to_qstring(caption), to_qstring(start_name), to_qstring(filter), &selected);
    const std::vector<std::string> list = filter_entries(filter);
    // Qt reports the selected filter as text, so its index is found by comparing entries. Of two
    // equal entries the first wins, and a text not in the list counts as filter 1.
    const auto at = std::find(list.begin(), list.end(), from_qstring(selected));
    return {from_qstring(chosen), at == list.end() ? 1 : int(at - list.begin()) + 1};
}

std::string ask_file_name(FileDialogKind kind, const std::string& caption, const std::string& start_name,
                          const std::string& filter) {
    return ask_file_choice(kind, caption, start_name, filter).path;
}

namespace {

// The suffixes one filter entry's patterns name, in order, as written
// ("Autocad (*.DXF *.dxf)": "DXF", "dxf"; "Alle (*.*)": "*"). The patterns
// stand in the entry's last parentheses.
std::vector<std::string> entry_suffixes(const std::string& entry) {
    // The last opening parenthesis counts, so a description may have parentheses of its own.
    // Without one the whole entry is searched, and an unclosed one runs to the end.
    const size_t open = entry.rfind('(');
    const size_t close = entry.find(')', open == std::string::npos ? 0 : open);
    const std::string patterns =
        open == std::string::npos ? entry : entry.substr(open + 1, close == std::string::npos ? std::string::npos : close - open - 1);
    std::vector<std::string> out;
    for (size_t star = patterns.find("*."); star != std::string::npos;) {
        // In "*.DXF *.dxf" the first star is at 0 and the end stops at the space at 5, which gives
        // "DXF"; the next search starts there and finds the star at 6.
        size_t end = star + 2;
        while (end < patterns.size() && patterns[end] != ' ' && patterns[end] != ';' && patterns[end] != ',' &&
               patterns[end] != ')')
            ++end;
        out.push_back(patterns.substr(star + 2, end - star - 2));
        star = patterns.find("*.", end);
    }
    return out;
}

bool is_pattern(const std::string& suffix) { return suffix.find_first_of("*?[") != std::string::npos; }

}  // namespace

std::string filter_suffix(const std::string& filter, int filter_index) {
    const std::vector<std::string> list = filter_entries(filter);
    // Indices count from 1. One out of range gives an empty suffix, which with_added_suffix takes
    // as nothing to add.
    if (filter_index < 1 || filter_index > int(list.size())) return {};
    const std::vector<std::string> suffixes = entry_suffixes(list[size_t(filter_index - 1)]);
    // Only the entry's first pattern decides: "Autocad (*.DXF *.dxf)" gives "DXF", while "Alle
    // (*.*)" gives none, as a wildcard cannot be written as an ending.
    if (suffixes.empty() || is_pattern(suffixes.front())) return {};
    return suffixes.front();
}

namespace {

// Where the ending of the path's file name starts (its dot), npos for none:
// "plan." and ".plan" have none.
size_t ending_dot(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    const size_t name_start = slash == std::string::npos ? 0 : slash + 1;
    const size_t dot = path.rfind('.');
    // A dot at or before the start of the name belongs to a folder or begins the name. In
    // "a.b/plan" the last dot is at 1 and the name starts at 4, so there is no ending.
    if (dot == std::string::npos || dot <= name_start || dot + 1 >= path.size()) return std::string::npos;
    return dot;
}

bool same_suffix(const std::string& a, const std::string& b) {
    // Compared as QString, not as UTF-8 bytes, so that case is also ignored for letters beyond
    // ASCII.
    return QString::compare(to_qstring(a), to_qstring(b), Qt::CaseInsensitive) == 0;
}

// Every suffix the filter's entries name ("PSQ", "psq", "MAK", "mak").
std::vector<std::string> filter_suffixes(const std::string& filter) {
    std::vector<std::string> out;
    for (const std::string& entry : filter_entries(filter))
        for (std::string& suffix : entry_suffixes(entry))
            if (!suffix.empty() && !is_pattern(suffix)) out.push_back(std::move(suffix));
    return out;
}

}  // namespace

// Adds the suffix unless the path already ends in it, in any case. With "DXF", "plan.dxf" stays,
// "plan.v2" becomes "plan.v2.DXF", and "plan." becomes "plan.DXF" because its bare dot is dropped
// first.
std::string with_added_suffix(const std::string& path, const std::string& suffix) {
    if (path.empty() || suffix.empty()) return path;
    const size_t dot = ending_dot(path);
    if (dot != std::string::npos && same_suffix(path.substr(dot + 1), suffix)) return path;
    std::string out = path;
    if (out.back() == '.') out.pop_back();
    return out + "." + suffix;
}

std::string with_chosen_suffix(const std::string& path, const std::string& filter, int filter_index) {
    if (path.empty()) return path;
    // A typed ending that any entry of the filter names is kept, even when another entry was
    // chosen: "a.mak" stays as it is while the PSQ entry is selected. Any other ending counts as
    // part of the name and gets the suffix after it.
    if (const size_t dot = ending_dot(path); dot != std::string::npos) {
        const std::string typed = path.substr(dot + 1);
        for (const std::string& own : filter_suffixes(filter))
            if (same_suffix(typed, own)) return path;
    }
    return with_added_suffix(path, filter_suffix(filter, filter_index));
}

bool may_replace_file(const std::string& confirmed, const std::string& name) {
    // A folder of that name is nothing to replace, and nothing can be written there.
    if (QFileInfo(to_qstring(name)).isDir()) {
        show_message(folder_at_target_text(name), MessageKind::Error);
        return false;
    }
    // The save dialog has already asked about the name it returned. Only a name changed since then
    // needs the question: "plan" was confirmed, but "plan.DXF" may be another existing file. The
    // folder test comes first because exists() is true for folders as well.
    if (name == confirmed || !QFileInfo::exists(to_qstring(name))) return true;
    return show_message(name + " existiert bereits. Ersetzen?", MessageKind::Confirmation, MessageButtons::YesNo) ==
           MessageResult::Yes;
}

std::string folder_at_target_text(const std::string& path) {
    return "\"" + path + "\" ist ein Ordner. Bitte einen Dateinamen angeben.";
}

namespace {

// The text after the dot of a file name that is a dot and an ending only
// (".DXF"); empty for any other name.
std::string typed_ending_only(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    const std::string name = path.substr(slash == std::string::npos ? 0 : slash + 1);
    // A second dot means there is a stem before the ending, as in ".a.DXF", and a lone "." has no
    // ending to report.
    if (name.size() < 2 || name[0] != '.' || name.find('.', 1) != std::string::npos) return {};
    return name.substr(1);
}

// Dots and white space of any script only: a file system takes "." and
// ".." for folders, and a name of spaces (a no-break or an ideographic
// space too) shows as none.
bool no_name_characters(const std::string& stem) {
    const QString text = to_qstring(stem);
    // all_of is true for an empty text, so emptiness is tested apart. The empty stem of ".DXF" is
    // thus not blank here and is left to typed_ending_only.
    return !text.isEmpty() &&
           std::all_of(text.begin(), text.end(), [](QChar c) { return c == QLatin1Char('.') || c.isSpace(); });
}

// The last part of the path when it holds nothing but dots and white
// space, before one of the endings or without one ("   .ZKZ", ".", ". ");
// empty for any other.
std::string blank_name(const std::string& path, const std::vector<std::string>& suffixes) {
    const size_t slash = path.find_last_of('/');
    const std::string name = path.substr(slash == std::string::npos ? 0 : slash + 1);
    std::string stem = name;
    const size_t dot = name.rfind('.');
    // Only a listed ending is cut off. With "ZKZ" listed, "   .ZKZ" leaves three spaces and is
    // blank; with an unlisted ending the letters stay in the stem and the name passes. The whole
    // name is returned, so the message can quote it as typed.
    if (dot != std::string::npos)
        for (const std::string& suffix : suffixes)
            if (same_suffix(name.substr(dot + 1), suffix)) stem = name.substr(0, dot);
    return no_name_characters(stem) ? name : std::string();
}

}  // namespace

// True means the name was refused and the user has already been told, so the caller only has to
// stop. Blank names are tested before bare endings; a name such as ".profile" passes unless its
// ending is among the suffixes.
bool refuse_name_of_only_an_ending(const std::string& path, const std::vector<std::string>& suffixes) {
    const std::string blanks = blank_name(path, suffixes);
    if (!blanks.empty()) {
        show_message("\"" + blanks + "\" ist kein Dateiname. Bitte einen Dateinamen angeben.", MessageKind::Error);
        return true;
    }
    const std::string ending = typed_ending_only(path);
    if (ending.empty()) return false;
    for (const std::string& suffix : suffixes) {
        if (!same_suffix(ending, suffix)) continue;
        show_message("\"." + ending + "\" ist nur eine Dateiendung. Bitte einen Dateinamen angeben.",
                     MessageKind::Error);
        return true;
    }
    return false;
}

std::string confirmed_save_name(const FileDialogChoice& chosen, const std::string& filter) {
    if (chosen.path.empty()) return {};
    // ".DXF" names no file: it would be written as the hidden ".DXF.DXF".
    if (refuse_name_of_only_an_ending(chosen.path, filter_suffixes(filter))) return {};
    const std::string name = with_chosen_suffix(chosen.path, filter, chosen.filter_index);
    return may_replace_file(chosen.path, name) ? name : std::string();
}

std::string ask_file_name_with(const FileDialogRunner& runner, FileDialogKind kind, const std::string& caption,
                               const std::string& start_name, const std::string& filter) {
    // The headless test comes before the runner, so scripted answers also reach callers that bring
    // a dialog of their own. An empty runner falls back to the standard dialog.
    if (message_headless() || !runner) return ask_file_name(kind, caption, start_name, filter);
    if (!widgets_running()) return {};
    return runner({kind, caption, start_name, filter});
}

void script_file_dialog_answers(std::vector<std::string> answers) {
    script.answers.clear();
    // A bare path answers as if the first filter had been selected.
    for (std::string& a : answers) script.answers.push_back({std::move(a), 1});
}

void script_file_dialog_choices(std::vector<FileDialogChoice> answers) {
    script.answers.assign(answers.begin(), answers.end());
}

std::vector<FileDialogRequest> take_file_dialog_requests() {
    std::vector<FileDialogRequest> out;
    // The swap leaves the record empty, so the next call returns only requests made after this
    // one.
    out.swap(script.requests);
    return out;
}

// Colours are packed with red in the lowest byte: 0x336699 is red 0x99, green 0x66 and blue 0x33.
// A cancel gives an empty optional, which keeps it apart from black, whose value is 0.
std::optional<uint32_t> ask_colour(uint32_t initial) {
    if (message_headless()) {
        script.colour_requests.push_back(initial);
        if (script.colours.empty()) return std::nullopt;
        const std::optional<uint32_t> answer = script.colours.front();
        script.colours.pop_front();
        return answer;
    }
    if (!widgets_running()) return std::nullopt;
    const QColor c = QColorDialog::getColor(QColor(int(initial & 0xFF), int((initial >> 8) & 0xFF),
                                                   int((initial >> 16) & 0xFF)),
                                            QApplication::activeWindow());
    if (!c.isValid()) return std::nullopt;
    return uint32_t(c.red()) | (uint32_t(c.green()) << 8) | (uint32_t(c.blue()) << 16);
}

void script_colour_answers(std::vector<std::optional<uint32_t>> answers) {
    script.colours.assign(answers.begin(), answers.end());
}

std::vector<uint32_t> take_colour_requests() {
    std::vector<uint32_t> out;
    out.swap(script.colour_requests);
    return out;
}

// On entry `selection` says whether there is a selection to print, on return whether only that is
// to be printed. It can go from true to false but never the other way, in the scripted branch as
// in the dialog.
bool ask_print(QPrinter& printer, bool& selection) {
    if (message_headless()) {
        script.print_requests.push_back(selection);
        if (script.prints.empty()) return false;
        const PrintAnswer answer = script.prints.front();
        script.prints.pop_front();
        // A scripted refusal leaves the printer and `selection` untouched.
        if (!answer.print) return false;
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setResolution(answer.resolution);
        printer.setPageSize(QPageSize(QPageSize::A4));
        // Puts the origin at the corner of the paper instead of the printable area, so positions
        // do not depend on margins.
        printer.setFullPage(true);
        printer.setOutputFileName(QString::fromStdString(answer.pdf_file));
        selection = selection && answer.selection;
        return true;
    }
    if (!widgets_running()) return false;
    QPrintDialog dialog(&printer, QApplication::activeWindow());
    dialog.setOption(QAbstractPrintDialog::PrintToFile, true);
    dialog.setOption(QAbstractPrintDialog::PrintSelection, selection);
    dialog.setPrintRange(QAbstractPrintDialog::AllPages);
    const bool accepted = dialog.exec() == QDialog::Accepted;
    selection = selection && dialog.printRange() == QAbstractPrintDialog::Selection;
    return accepted;
}

void script_print_answers(std::vector<PrintAnswer> answers) { script.prints.assign(answers.begin(), answers.end()); }

std::vector<bool> take_print_requests() {
    std::vector<bool> out;
    out.swap(script.print_requests);
    return out;
}

void ask_page_setup(QPrinter& printer) {
    // A headless run leaves the printer as it is and records no request, unlike ask_print.
    if (message_headless() || !widgets_running()) return;
    QPageSetupDialog dialog(&printer, QApplication::activeWindow());
    dialog.exec();
}

bool open_with_desktop(const std::string& path) {
    if (message_headless()) {
        script.opened.push_back(path);
        // The path is recorded even when opening is refused, so a test can see the attempt. Files
        // and URLs share the one list, in the order they were opened.
        return !script.refuse_opening;
    }
    // fromLocalFile keeps characters such as '#' and '%' as part of the file name, where parsing
    // the path as a URL would give them a meaning.
    return QDesktopServices::openUrl(QUrl::fromLocalFile(to_qstring(path)));
}

bool open_url_with_desktop(const std::string& url) {
    if (message_headless()) {
        script.opened.push_back(url);
        return !script.refuse_opening;
    }
    return QDesktopServices::openUrl(QUrl(to_qstring(url)));
}

// Stays in force for files and URLs until it is called again; taking the opened list does not
// reset it.
void refuse_desktop_opening(bool refuse) { script.refuse_opening = refuse; }

std::vector<std::string> take_opened_files() {
    std::vector<std::string> out;
    out.swap(script.opened);
    return out;
}

}  // namespace zk
