/*
 * Keeps the user's macro menus in three matching forms: the Qt menus of the window, the record
 * macro_menus, and the text of the menu file. Naming commands and the file reader both go through
 * make_menu, make_submenu and make_entry, which change record and widgets together; saving copies
 * the record into plain structures and formats those. A click on an entry reaches makroexecute by
 * three indexes, which hands the entry's file to the editor to start. install_macro_menus has to
 * run before anything else here, because the submenu and entry makers do nothing without the QMenu
 * pointers it looks up.
 */
#include "macro/macro_menus.h"

#include <array>

#include <QAction>
#include <QFile>
#include <QFileInfo>
#include <QListWidget>
#include <QMenu>

#include "macro/macro_dialogs.h"
#include "macro/macro_editor.h"
#include "macro/macro_language.h"
#include "macro/macro_runner.h"
#include "mainwindow/fenster.h"
#include "mainwindow/help.h"
#include "mainwindow/main_menu.h"
#include "model/settings/settings.h"
#include "model/state/state.h"
#include "platform/codepage.h"
#include "platform/desktop.h"
#include "platform/folders.h"
#include "platform/message.h"

namespace zk {

// The first menu_count elements of menus are the made ones, without gaps; the handlers check their
// menu index against that count, not against the size of the array.
MacroMenus macro_menus;

namespace {

constexpr int topic_run = 19997, topic_menus = 19998, topic_editor = 19999;

// A menu file larger than this is not one the program wrote.
constexpr qint64 largest_menu_file = 16 << 20;

QString q(const std::string& utf8) { return to_qstring(utf8); }

// In help mode a macro menu item shows its topic and runs nothing.
bool answered_by_help(int topic) {
    // Help mode ends with the one topic shown, so the next click on the same item acts normally
    // again.
    if (!is_help_mode()) return false;
    show_help_topic(topic);
    end_help_mode();
    return true;
}

// Index 0 gives "M11" and index 4 gives "M51", the object names under which install_macro_menus
// finds the menus.
std::string menu_name(int i) { return std::string("M") + std::to_string(i + 1) + "1"; }

// Has to follow each change of menu_count, so that the command for a new menu is greyed at five
// menus and usable again after clearing.
void refresh_new_menu_command() {
    if (Fenster)
        if (QAction* a = Fenster->action("NeuesMenerstellen1")) a->setEnabled(macro_menus.menu_count < macro_menu_count);
}

// ---- making the menus, as the naming commands and the reader do

void make_menu(const std::string& caption) {
    // A sixth menu is dropped silently; the file reader notices it by menu_count not having moved.
    if (macro_menus.menu_count >= macro_menu_count) return;
    MacroMenu& m = macro_menus.menus[macro_menus.menu_count++];
    m.caption = caption;
    // Without a QMenu the caption still counts as a made menu and is saved, but make_submenu
    // refuses to add to it.
    if (m.menu) {
        m.menu->setTitle(q(caption));
        m.menu->menuAction()->setVisible(true);
    }
    refresh_new_menu_command();
}

// The index i is not checked here, so callers must pass one of a made menu. The new submenu always
// goes to the end of the list.
void make_submenu(int i, const std::string& caption) {
    MacroMenu& m = macro_menus.menus[i];
    if (!m.menu || int(m.submenus.size()) >= max_macro_submenus) return;
    // The separator comes once, before the first submenu, and divides the submenus from the add
    // command above them.
    if (m.submenus.empty()) m.menu->addSeparator();
    const int j = int(m.submenus.size());
    MacroSubmenu& s = m.submenus.emplace_back();
    s.caption = caption;
    s.menu = m.menu->addMenu(q(caption));
    s.add_action = s.menu->addAction(QStringLiteral("Makro hinzufügen..."));
    // The handler keeps the indexes and not the reference s, which the next emplace_back may leave
    // dangling when the vector grows. Indexes stay right because submenus are only appended or all
    // cleared at once. With s.menu as context, the connection goes when that menu is deleted.
    QObject::connect(s.add_action, &QAction::triggered, s.menu, [i, j] { Neuesmakroclick(i, j); });
    if (m.add_action) m.add_action->setEnabled(int(m.submenus.size()) < max_macro_submenus);
}

// Both i and j must already exist; only the limit of entries and the presence of the QMenu are
// tested. As with submenus, the action remembers its position, so entries must not be reordered or
// removed singly.
void make_entry(int i, int j, const std::string& caption, const std::string& path) {
    MacroSubmenu& s = macro_menus.menus[i].submenus[size_t(j)];
    if (!s.menu || int(s.entries.size()) >= max_macro_entries) return;
    if (s.entries.empty()) s.menu->addSeparator();
    const int k = int(s.entries.size());
    MacroMenuEntry& e = s.entries.emplace_back();
    e.caption = caption;
    e.path = path;
    e.action = s.menu->addAction(q(caption));
    QObject::connect(e.action, &QAction::triggered, s.menu, [i, j, k] { makroexecute(i, j, k); });
    if (s.add_action) s.add_action->setEnabled(int(s.entries.size()) < max_macro_entries);
}

// Takes every made menu down again; the five menus stay, hidden.
void clear_menus() {
    for (int i = 0; i < macro_menu_count; ++i) {
        MacroMenu& m = macro_menus.menus[i];
        // Deleting the QMenu also deletes the actions it owns and their connections, so this must
        // come before the submenu records are cleared and the pointers lost.
        for (MacroSubmenu& s : m.submenus) delete s.menu.data();
        m.submenus.clear();
        m.caption.clear();
        if (!m.menu) continue;
        // actions() returns a list by value, so removing actions inside the loop does not disturb
        // the iteration. The add command has to survive, since only install_macro_menus creates
        // it.
        for (QAction* a : m.menu->actions())
            if (a != m.add_action) m.menu->removeAction(a);
        // The first two characters of "M11" are the neutral title "M1".
        m.menu->setTitle(q(menu_name(i).substr(0, 2)));
        m.menu->menuAction()->setVisible(false);
        if (m.add_action) m.add_action->setEnabled(true);
    }
    macro_menus.menu_count = 0;
    refresh_new_menu_command();
}

// The result has five elements whatever menu_count is; those past it keep an empty caption, which
// the file format reads as no menu.
std::vector<MacroMenuFileMenu> file_structure() {
    std::vector<MacroMenuFileMenu> out(macro_menu_count);
    for (int i = 0; i < macro_menus.menu_count; ++i) {
        const MacroMenu& m = macro_menus.menus[i];
        out[size_t(i)].caption = m.caption;
        for (const MacroSubmenu& s : m.submenus) {
            MacroMenuFileSubmenu& fs = out[size_t(i)].submenus.emplace_back();
            fs.caption = s.caption;
            for (const MacroMenuEntry& e : s.entries) fs.entries.push_back({e.caption, e.path});
        }
    }
    return out;
}

void save_menus() {
    const std::string& path = state.settings.macro_menu_file;
    if (path.empty()) return;
    if (!write_file_atomically(path, utf8_to_cp1252(format_macro_menu_file(file_structure())))) {
        show_message("Die Menüstruktur konnte nicht gespeichert werden:\r" + path, MessageKind::Error,
                     MessageButtons::Ok);
        return;
    }
    // Reached only after a successful write: the file is now a menu file, so closing the window
    // may save to it again.
    macro_menus.foreign_file = false;
}

}  // namespace

// ---- the file

std::string format_macro_menu_file(const std::vector<MacroMenuFileMenu>& menus) {
    // A menu "A" with one submenu "B" holding the entry "C" with path "D" gives the lines ZKM, A,
    // B, C, D, then two empty ones that end submenu and menu, then four empty ones for the other
    // menus. Captions must therefore not be empty or contain line breaks.
    std::string out = "ZKM\r\n";
    for (int i = 0; i < macro_menu_count; ++i) {
        if (size_t(i) >= menus.size() || menus[size_t(i)].caption.empty()) {
            out += "\r\n";
            continue;
        }
        const MacroMenuFileMenu& m = menus[size_t(i)];
        out += m.caption + "\r\n";
        for (const MacroMenuFileSubmenu& s : m.submenus) {
            out += s.caption + "\r\n";
            for (const MacroMenuFileEntry& e : s.entries) out += e.caption + "\r\n" + e.path + "\r\n";
            out += "\r\n";
        }
        out += "\r\n";
    }
    return out;
}

// On false, menus is left untouched; on true it has exactly five elements, and lines after the
// fifth block are ignored.
bool parse_macro_menu_file(const std::string& text, std::vector<MacroMenuFileMenu>& menus) {
    std::vector<std::string> lines = split_lines(text);
    // An editor's byte order mark before "ZKM" is no reason to give the file up.
    if (!lines.empty() && lines[0].rfind("\xEF\xBB\xBF", 0) == 0) lines[0].erase(0, 3);
    if (lines.empty() || lines[0] != "ZKM") return false;
    size_t at = 1;
    // Past the last line this yields empty strings, which end each open block. A file cut short
    // thus still parses, and the loops below cannot run on.
    const auto next = [&]() -> std::string { return at < lines.size() ? lines[at++] : std::string(); };
    menus.assign(macro_menu_count, {});
    for (MacroMenuFileMenu& m : menus) {
        m.caption = next();
        if (m.caption.empty()) continue;
        // Submenus and entries beyond the limits are read past and dropped.
        for (std::string sub = next(); !sub.empty(); sub = next()) {
            MacroMenuFileSubmenu s;
            s.caption = sub;
            for (std::string caption = next(); !caption.empty(); caption = next()) {
                // The path is read even when the entry will be dropped, because otherwise the next
                // path would be taken for a caption.
                std::string path = next();
                if (int(s.entries.size()) < max_macro_entries) s.entries.push_back({caption, path});
            }
            if (int(m.submenus.size()) < max_macro_submenus) m.submenus.push_back(std::move(s));
        }
    }
    return true;
}

// ---- the handlers

void Editor1Click() {
    macro_editor.macro_file_to_run.clear();
    if (!Makroeditor) return;
    Makroeditor->show();
    Makroeditor->raise();
    Makroeditor->activateWindow();
}

void NeuesMenerstellen1Click() {
    // Tested before asking, so that nobody types a name make_menu would then discard.
    if (macro_menus.menu_count >= macro_menu_count) return;
    const std::string name =
        ask_text("Neues Menü für Makros erstellen", "Bitte geben Sie den Namen für das neue Menü ein");
    if (!name.empty()) make_menu(name);
}

void NeueGruppeerstellen1Click(int menu) {
    if (answered_by_help(topic_menus) || menu < 0 || menu >= macro_menus.menu_count) return;
    if (int(macro_menus.menus[menu].submenus.size()) >= max_macro_submenus) return;
    const std::string name = ask_text("Neues Untermenü erstellen", "Bitte geben Sie den Namen für das neue Untermenü ein");
    if (!name.empty()) make_submenu(menu, name);
}

void Neuesmakroclick(int menu, int submenu) {
    if (answered_by_help(topic_menus) || menu < 0 || menu >= macro_menus.menu_count) return;
    MacroMenu& m = macro_menus.menus[menu];
    if (submenu < 0 || submenu >= int(m.submenus.size())) return;
    if (int(m.submenus[size_t(submenu)].entries.size()) >= max_macro_entries) return;
    const std::string name = ask_text("Neues Makro einbinden", "Bitte geben Sie den Namen für das Makro ein");
    if (name.empty()) return;
    const std::string start =
        settings.paths.macro_folder.empty() ? program_folder() : settings.paths.macro_folder;
    const std::string path = ask_file_name(FileDialogKind::Open, "Makro einbinden", start, "Makros (*.mak *.MAK)");
    if (path.empty() || !QFileInfo(q(path)).isFile()) return;
    // The absolute path is stored, so the entry does not depend on the current directory when it
    // is run or saved.
    make_entry(menu, submenu, name, from_qstring(QFileInfo(q(path)).absoluteFilePath()));
}

void makroexecute(int menu, int submenu, int entry) {
    if (answered_by_help(topic_run)) return;
    if (menu < 0 || menu >= macro_menus.menu_count) return;
    const MacroMenu& m = macro_menus.menus[menu];
    if (submenu < 0 || submenu >= int(m.submenus.size())) return;
    const MacroSubmenu& s = m.submenus[size_t(submenu)];
    // A running macro must be refused before the lines below, which replace the macro folder and
    // the backup of the program list.
    if (entry < 0 || entry >= int(s.entries.size()) || !Makroeditor || macro_runner().active()) return;
    // This is a copy because the setting is overwritten three lines on; the old value goes to
    // Button1Click and serves to undo the change if no run starts.
    const std::string folder = settings.paths.macro_folder;
    const std::string path = s.entries[size_t(entry)].path;
    macro_editor.macro_file_to_run = path;
    settings.paths.macro_folder = from_qstring(QFileInfo(q(path)).absolutePath());
    macro_editor.Programmbackup.clear();
    for (int i = 0; i < Makroeditor->Programm->count(); ++i)
        macro_editor.Programmbackup << Makroeditor->Programm->item(i)->text();
    Makroeditor->Button1Click(false, &folder);
    // The runner is marked active as soon as it starts and runs its first slice later from the
    // message loop, so even a very short macro counts as started here.
    if (!macro_runner().active()) {
        // Nothing runs (the file is gone): all is as before.
        settings.paths.macro_folder = folder;
        macro_editor.macro_file_to_run.clear();
    }
}

void Menspeichern1Click() {
    // A file of something else that lies under the menu file's name is not
    // overwritten when the window closes; the command itself writes.
    if (macro_menus.foreign_file) return;
    save_menus();
}

void Menstrukturladen1Click() {
    const QString path = q(state.settings.macro_menu_file);
    const QFileInfo info(path);
    if (path.isEmpty() || !info.isFile()) return;
    QFile f(path);
    std::vector<MacroMenuFileMenu> menus;
    // An oversized or unopenable file is flagged like one of foreign content, and the menus at
    // hand stay as they are.
    if (info.size() > largest_menu_file || !f.open(QIODevice::ReadOnly)) {
        macro_menus.foreign_file = true;
        return;
    }
    const QByteArray bytes = f.readAll();
    if (!parse_macro_menu_file(cp1252_to_utf8(std::string_view(bytes.constData(), size_t(bytes.size()))), menus)) {
        macro_menus.foreign_file = true;
        return;
    }
    macro_menus.foreign_file = false;
    // Reading again replaces the menus instead of adding to them.
    clear_menus();
    for (const MacroMenuFileMenu& fm : menus) {
        if (fm.caption.empty()) continue;
        // Menus close up on loading: if the file's first block is empty and its second is named,
        // the second becomes index 0.
        const int i = macro_menus.menu_count;
        make_menu(fm.caption);
        if (macro_menus.menu_count == i) break;
        for (const MacroMenuFileSubmenu& fs : fm.submenus) {
            make_submenu(i, fs.caption);
            // make_submenu reports nothing, so the last submenu is taken as the new one. That
            // holds because the parser has already cut the list to the limit; -1 means the menu
            // has no QMenu.
            const int j = int(macro_menus.menus[i].submenus.size()) - 1;
            if (j < 0) break;
            // Entries whose macro is gone are left out, and so from the next save too.
            for (const MacroMenuFileEntry& fe : fs.entries)
                if (QFileInfo(q(fe.path)).isFile()) make_entry(i, j, fe.caption, fe.path);
        }
    }
}

std::span<const MenuCommand> macro_menu_commands() {
    using F = TFenster;
    // The rows are static because the returned span only points at them.
    static const std::array<MenuCommand, 4> rows = {
        MenuCommand{"Makros1", "Editor1", "&Editor...", "", [](F&) { Editor1Click(); }, topic_editor},
        MenuCommand{"Makros1", "NeuesMenerstellen1", "Neues Menü erstellen...", "",
                    [](F&) { NeuesMenerstellen1Click(); }, topic_menus, true},
        MenuCommand{"Makros1", "Menspeichern1", "Menüstruktur speichern", "",
                    [](F&) {
                        macro_menus.foreign_file = false;
                        save_menus();
                    },
                    topic_menus, true},
        MenuCommand{"Makros1", "Menstrukturladen1", "Menüstruktur laden", "", [](F&) { Menstrukturladen1Click(); },
                    topic_menus},
    };
    return rows;
}

void install_macro_menus(TFenster& window) {
    // Starts from an empty record, so pointers and counts of an earlier window do not carry over.
    macro_menus = MacroMenus{};
    add_menu_commands(window, macro_menu_commands());
    for (int i = 0; i < macro_menu_count; ++i) {
        MacroMenu& m = macro_menus.menus[i];
        m.menu = window.findChild<QMenu*>(q(menu_name(i)));
        if (!m.menu) continue;
        m.menu->menuAction()->setVisible(false);
        m.add_action = m.menu->addAction(QStringLiteral("Neues Untermenü erstellen..."));
        m.add_action->setObjectName(q("NeueGruppeerstellen" + std::to_string(i + 1)));
        QObject::connect(m.add_action, &QAction::triggered, m.menu, [i] { NeueGruppeerstellen1Click(i); });
    }
}

// Only the record is emptied; the pointers are QPointers that own nothing, so the widgets are left
// to their Qt parents.
void uninstall_macro_menus() { macro_menus = MacroMenus{}; }

}  // namespace zk
