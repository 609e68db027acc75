// The interaction commands (messages, input, point requests, hints, clock,
// drawing information) and the run-time dialog commands. The dialog is
// described here control by control; the host shows it and hands back what
// its closing button set, which becomes the result variables.

#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QTime>

#include "macro/macro_commands.h"
#include "macro/macro_interpreter.h"
#include "model/settings/settings.h"
#include "model/state/state.h"
#include "platform/codepage.h"
#include "platform/folders.h"

namespace zk {

std::string macro_files_folder() {
    return settings.paths.macro_folder.empty() ? program_folder() : settings.paths.macro_folder;
}

std::string macro_folder_file(const std::string& name) {
    std::string folder = macro_files_folder();
    if (!folder.empty() && folder.back() != '/') folder += '/';
    return folder + name;
}

namespace {

using M = MacroInterpreter;
using Kind = MacroDialogControl::Kind;

// Texts for a window are cut before the window sees them: laying out a
// megabyte of text would hold the program up.
void alert(M& m, const std::string& t) {
    if (!m.need(1, t)) return;
    m.host().alert(readable_text(m.pop()));
}

void input(M& m, const std::string& t) {
    if (!m.need(1, t)) return;
    m.replace(1, m.host().input(readable_text(m.top())));
}

void getcursor(M& m, const std::string&) { m.begin_point_request(false); }
void getline(M& m, const std::string&) { m.begin_point_request(true); }

void getpinfo(M& m, const std::string& t) {
    if (!m.need(2, t)) return;
    int32_t row = 0, selector = 0;
    const bool ok = M::try_integer(m.top(1), row) && M::try_integer(m.top(0), selector);
    m.drop(2);
    if (!ok) {
        m.fail(MacroErrorCode::invalid_parameter, t);
        return;
    }
    m.push(drawing_info_cell(row, selector >= 1 ? 0 : 1));
}

void showhint(M& m, const std::string& t) {
    if (!m.need(1, t)) return;
    m.host().show_hint(readable_text(m.pop()));
}

void hidehint(M& m, const std::string&) { m.host().hide_hint(); }

void timer(M& m, const std::string&) { m.push(std::to_string(m.host().tick_ms())); }

void getdate(M& m, const std::string&) {
    m.push(from_qstring(QLocale::system().toString(QDate::currentDate(), QLocale::ShortFormat)));
}

void gettime(M& m, const std::string&) {
    // The long format without the time zone Qt adds to it.
    QString format = QLocale::system().timeFormat(QLocale::LongFormat);
    format.remove(QLatin1Char('t'));
    m.push(from_qstring(QLocale::system().toString(QTime::currentTime(), format.trimmed())));
}

// ---- run-time dialogs

int count_of(const MacroDialog& d, Kind kind) {
    int n = 0;
    for (const MacroDialogControl& c : d.controls) n += c.kind == kind ? 1 : 0;
    return n;
}

int limit_of(Kind kind) {
    switch (kind) {
        case Kind::image: return M::max_dialog_images;
        case Kind::combo_box: return M::max_dialog_combo_boxes;
        default: return M::max_dialog_controls;
    }
}

// The operands are there and a dialog is being defined; else the error.
bool defining(M& m, const std::string& t, size_t operands) {
    if (!m.need(operands, t)) return false;
    if (m.dialog_open) return true;
    m.fail(MacroErrorCode::outside_dialog, t);
    return false;
}

// What a control holds against the run's budget.
size_t control_bytes(const std::string& text, const std::vector<std::string>& entries = {}) {
    size_t n = sizeof(MacroDialogControl) + text.size();
    for (const std::string& e : entries) n += M::entry_bytes(e);
    return n;
}

// A new control of the kind, numbered after those before it, that holds
// `bytes`; nullptr after error 12 when the dialog holds as many as it may or
// the bytes do not fit the run's budget.
MacroDialogControl* add_control(M& m, const std::string& t, Kind kind, size_t bytes) {
    const int n = count_of(m.dialog, kind);
    if (n >= limit_of(kind)) {
        m.fail(MacroErrorCode::limit_reached, t);
        return nullptr;
    }
    if (!m.charge_dialog(bytes)) return nullptr;
    MacroDialogControl& c = m.dialog.controls.emplace_back();
    c.kind = kind;
    c.number = n + 1;
    // A colour set inside the definition is that of the controls made after it.
    c.colour = m.dialog_colour;
    return &c;
}

// text left top: labels, buttons, radio buttons, check boxes, the help button.
void text_control(M& m, const std::string& t, Kind kind) {
    if (!defining(m, t, 3)) return;
    // A file name as a file name, any other text as much as a window shows.
    const std::string text = kind == Kind::help_button ? file_name_text(m.top(2)) : readable_text(m.top(2));
    const int32_t left = M::integer(m.top(1)), top = M::integer(m.top(0));
    m.drop(3);
    MacroDialogControl* c = nullptr;
    if (kind == Kind::help_button) {
        // One help button: a second one moves it and names the file anew.
        for (MacroDialogControl& existing : m.dialog.controls)
            if (existing.kind == Kind::help_button) c = &existing;
        if (!c) c = add_control(m, t, kind, control_bytes("&Hilfe"));
        if (!c || !m.charge_dialog(text.size())) return;
        m.dialog.help_file = text;
        c->text = "&Hilfe";
    } else {
        c = add_control(m, t, kind, control_bytes(text));
        if (!c) return;
        c->text = text;
        c->checked = kind == Kind::radio_button && c->number == 1;
    }
    c->left = left;
    c->top = top;
}

void begindialog(M& m, const std::string& t) {
    if (!m.need(3, t)) return;
    if (m.dialog_open) {
        m.fail(MacroErrorCode::inside_dialog, t);
        return;
    }
    MacroDialog d;
    d.caption = readable_text(m.top(2));
    d.width = M::integer(m.top(1));
    d.height = M::integer(m.top(0));
    d.colour = m.dialog_colour;
    m.drop(3);
    if (!m.charge_dialog(sizeof(MacroDialog) + d.caption.size())) return;
    m.dialog = std::move(d);
    m.dialog_open = true;
}

void edit(M& m, const std::string& t) {
    if (!defining(m, t, 3)) return;
    const int32_t width = M::integer(m.top(2)), left = M::integer(m.top(1)), top = M::integer(m.top(0));
    m.drop(3);
    if (MacroDialogControl* c = add_control(m, t, Kind::edit, control_bytes({}))) {
        c->width = width;
        c->left = left;
        c->top = top;
    }
}

void spinedit(M& m, const std::string& t) {
    if (!defining(m, t, 6)) return;
    const int32_t width = M::integer(m.top(5)), left = M::integer(m.top(4)), top = M::integer(m.top(3));
    const double value = M::number(m.top(2)), minimum = M::number(m.top(1)), maximum = M::number(m.top(0));
    m.drop(6);
    if (MacroDialogControl* c = add_control(m, t, Kind::spin_edit, control_bytes({}))) {
        c->width = width;
        c->left = left;
        c->top = top;
        c->value = value;
        c->minimum = minimum;
        c->maximum = maximum;
    }
}

void combobox(M& m, const std::string& t) {
    if (!defining(m, t, 1)) return;
    const int32_t n = M::integer(m.top());
    if (n < 0) {
        m.fail(MacroErrorCode::invalid_parameter, t);
        return;
    }
    if (!m.need(size_t(n) + 4, t)) return;
    const int32_t width = M::integer(m.top(3)), left = M::integer(m.top(2)), top = M::integer(m.top(1));
    std::vector<std::string> entries;
    entries.reserve(size_t(n));
    for (int32_t i = 0; i < n; ++i) entries.push_back(readable_text(m.top(size_t(4 + i))));
    m.drop(size_t(n) + 4);
    if (MacroDialogControl* c = add_control(m, t, Kind::combo_box, control_bytes({}, entries))) {
        c->width = width;
        c->left = left;
        c->top = top;
        c->entries = std::move(entries);
    }
}

void image(M& m, const std::string& t) {
    if (!defining(m, t, 6)) return;
    const std::string path = macro_folder_file(m.top(5));
    const int32_t left = M::integer(m.top(4)), top = M::integer(m.top(3)), width = M::integer(m.top(2)),
                  height = M::integer(m.top(1)), stretch = M::integer(m.top(0));
    m.drop(6);
    // A macro shows pictures of its own folder only.
    const QString folder = QFileInfo(to_qstring(macro_files_folder())).canonicalFilePath();
    const QString found = QFileInfo(to_qstring(path)).canonicalFilePath();
    if (folder.isEmpty() || !found.startsWith(folder + QLatin1Char('/')) || !QFileInfo(found).isFile()) {
        m.fail(MacroErrorCode::missing_file, path);
        return;
    }
    if (MacroDialogControl* c = add_control(m, t, Kind::image, control_bytes(path))) {
        c->text = path;
        c->left = left;
        c->top = top;
        c->width = width;
        c->height = height;
        c->stretch = stretch == 1;
    }
}

void enddialog(M& m, const std::string& t) {
    if (!m.dialog_open) {
        m.fail(MacroErrorCode::outside_dialog, t);
        return;
    }
    m.set_variable("psbutton", "0");
    m.set_variable("psradiobutton", "0");
    const MacroDialog d = std::move(m.dialog);
    m.dialog = MacroDialog{};
    m.dialog_open = false;
    const MacroDialogResult r = m.host().show_dialog(d);
    // The dialog's bytes go with it; its answers count as variables.
    m.drop_dialog();
    if (r.button <= 0) return;
    m.set_variable("psbutton", std::to_string(r.button));
    if (count_of(d, Kind::radio_button) > 0) m.set_variable("psradiobutton", std::to_string(r.radio_button));
    for (const MacroDialogControl& c : d.controls) {
        const size_t i = size_t(c.number - 1);
        const std::string n = std::to_string(c.number);
        switch (c.kind) {
            case Kind::edit:
                m.set_variable("psedit" + n, i < r.edits.size() ? r.edits[i] : std::string());
                break;
            case Kind::spin_edit:
                m.set_variable("psspinedit" + n, M::format(i < r.spin_edits.size() ? r.spin_edits[i] : 0.0));
                break;
            case Kind::check_box:
                m.set_variable("pscheck" + n, i < r.check_boxes.size() && r.check_boxes[i] ? "-1" : "0");
                break;
            case Kind::combo_box:
                m.set_variable("pscombobox" + n, std::to_string(i < r.combo_boxes.size() ? r.combo_boxes[i] : 0));
                break;
            default: break;
        }
    }
}

void setdialogcolor(M& m, const std::string& t) {
    if (!m.need(3, t)) return;
    int32_t r = 0, g = 0, b = 0;
    const bool ok = M::try_integer(m.top(2), r) && M::try_integer(m.top(1), g) && M::try_integer(m.top(0), b);
    m.drop(3);
    if (!ok) {
        m.fail(MacroErrorCode::invalid_parameter, t);
        return;
    }
    m.dialog_colour = TColor(uint32_t(r) & 0xFF) | (TColor(uint32_t(g) & 0xFF) << 8) | (TColor(uint32_t(b) & 0xFF) << 16);
}

}  // namespace

void add_interaction_commands(MacroCommandTable& table) {
    const std::pair<const char*, MacroCommand> rows[] = {
        {"ALERT", alert},
        {"INPUT", input},
        {"GETCURSOR", getcursor},
        {"GETLINE", getline},
        {"GETPINFO", getpinfo},
        {"SHOWHINT", showhint},
        {"HIDEHINT", hidehint},
        {"TIMER", timer},
        {"GETDATE", getdate},
        {"GETTIME", gettime},
        {"BEGINDIALOG", begindialog},
        {"ENDDIALOG", enddialog},
        {"LABEL", [](M& m, const std::string& t) { text_control(m, t, Kind::label); }},
        {"BUTTON", [](M& m, const std::string& t) { text_control(m, t, Kind::button); }},
        {"HELPBUTTON", [](M& m, const std::string& t) { text_control(m, t, Kind::help_button); }},
        {"RADIOBUTTON", [](M& m, const std::string& t) { text_control(m, t, Kind::radio_button); }},
        {"CHECKBOX", [](M& m, const std::string& t) { text_control(m, t, Kind::check_box); }},
        {"EDIT", edit},
        {"SPINEDIT", spinedit},
        {"COMBOBOX", combobox},
        {"IMAGE", image},
        {"SETDIALOGCOLOR", setdialogcolor},
    };
    for (const auto& [keyword, command] : rows) set_macro_command(table, keyword, command);
}

}  // namespace zk
