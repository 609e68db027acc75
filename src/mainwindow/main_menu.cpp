#include "mainwindow/main_menu.h"

#include <array>
#include <deque>

#include <QAction>
#include <QPointer>
#include <QKeySequence>
#include <QMenu>

#include "mainwindow/command_guard.h"
#include "mainwindow/fenster.h"
#include "mainwindow/help.h"
#include "mainwindow/view_commands.h"

namespace zk {

namespace {

constexpr std::array menus = {
    MenuHeading{"Datei1", "&Datei"},
    MenuHeading{"Bearbeiten1", "&Bearbeiten"},
    MenuHeading{"Planteile1", "&Ebenen"},
    MenuHeading{"Ebenen1", "&Unterebenen"},
    MenuHeading{"Auswahl1", "Auswahl"},
    MenuHeading{"Anzeige1", "A&nsicht"},
    MenuHeading{"Symbole1", "&Symbole"},
    MenuHeading{"Bitmap1", "B&itmaps"},
    MenuHeading{"Optionen1", "&Optionen"},
    // The macro menu and the user's five macro menus, hidden until named (src/macro).
    MenuHeading{"Makros1", "&Makros"},
    MenuHeading{"M11", "M1"},
    MenuHeading{"M21", "M2"},
    MenuHeading{"M31", "M3"},
    MenuHeading{"M41", "M4"},
    MenuHeading{"M51", "M5"},
    MenuHeading{"Hilfe1", "&Hilfe"},
    MenuHeading{"Test1", "Test"},
};

constexpr std::array popups = {
    MenuHeading{"Kontextmenu", ""},   // over a picked object or a selection
    MenuHeading{"Kontextmenu2", ""},  // elsewhere: paste only
    MenuHeading{"bereichpopup", ""},  // the frame cut-out
    MenuHeading{"Quelltextmenu", ""},  // the macro editor's source
};

using F = TFenster;
const std::array commands = {
    MenuCommand{"Datei1", "Beenden1", "&Beenden", "", &F::Beenden1Click, 10114},
    // The document commands put it above "&Beenden".
    MenuCommand{"Datei1", "Schlieen1", "Sch&ließen", "", &F::Schlieen1Click, 10114},
    // The second "Beenden" is the platform's quit key.
    MenuCommand{nullptr, "Beenden2", "Beenden", "Ctrl+Q", &F::Beenden2Click, 10114},
    // ---- printing (install_view_commands puts them above the recent files)
    MenuCommand{"Datei1", "Drucken1", "&Drucken...", "Ctrl+P", [](F& w) { Drucken1Click(w, false); }, 10112},
    MenuCommand{"Datei1", "Angepastdrucken1", "An&gepasst drucken...", "", [](F& w) { Drucken1Click(w, true); },
                10115},
    MenuCommand{"Datei1", "DruckerInstallation1", "Drucker &einrichten...", "", &DruckerInstallation1Click, 10113},
    MenuCommand{"Anzeige1", "Bildschirmrefresh1", "Bildschirmrefresh", "F5", &F::Bildschirmrefresh1Click, 10720},
    // ---- view and zoom
    MenuCommand{"Anzeige1", "Layoutansicht1", "&Blatt darstellen", "", &Layoutansicht1Click, 10702, true},
    MenuCommand{nullptr, "Normalansicht1", "&Normalansicht", "", &Normalansicht1Click, 1},
    MenuCommand{"Anzeige1", "Vergrern1", "Vergr&ößern", "Ctrl++", &Vergrern1Click, 10703, true},
    MenuCommand{"Anzeige1", "Verkleinern1", "Ver&kleinern", "Ctrl+-", &Verkleinern1Click, 10704},
    MenuCommand{"Anzeige1", "AllesZeigen1", "Aktuelle &Ebene zeigen", "", &AllesZeigen1Click, 10705},
    MenuCommand{"Anzeige1", "Alleszeigen2", "&Alles zeigen", "", &Alleszeigen2Click, 10705},
    MenuCommand{nullptr, "GesamteZeichnung2", "Gesamte Zeichnung", "", &GesamteZeichnung2Click, 1},
    MenuCommand{"Anzeige1", "GesamtesBlatt1", "&Gesamtes Blatt", "Home", &GesamtesBlatt1Click, 10706},
    MenuCommand{"Hilfe1", "Hilfethemen1", "&Hilfethemen", "", &F::Hilfethemen1Click, 1},
    MenuCommand{"Hilfe1", "Tastenbelegung1", "&Tastenbelegung", "", &F::Tastenbelegung1Click, 2},
    MenuCommand{nullptr, "Kontexthilfe1", "Kontexthilfe", "F1", &F::Kontexthilfe1Click, 10903},
    MenuCommand{"Hilfe1", "Info1", "&Info...", "", &F::Info1Click, 10904, true},
    MenuCommand{"Test1", "Debugger1", "Debugger", "Ctrl+Shift+F7", &F::Debugger1Click, 11001},
    MenuCommand{"Test1", "SchnellerRefresh1", "Schneller Refresh", "Ctrl+Shift+F5", &F::SchnellerRefresh1Click,
                11003},
    MenuCommand{nullptr, "LangsamerRefresh1", "Langsamer Refresh", "Ctrl+Shift+F6", &F::LangsamerRefresh1Click,
                11004},
    MenuCommand{"Test1", "AlternativeDruckroutineeinschalten1", "Alternative Druckroutine einschalten",
                "Ctrl+Shift+F1", &AlternativeDruckroutineeinschalten1Click, 11005},
};

}  // namespace

std::span<const MenuHeading> main_menus() { return menus; }

std::span<const MenuHeading> popup_menus() { return popups; }

bool is_popup_row(const MenuCommand& command) {
    if (!command.menu) return false;
    for (const MenuHeading& p : popups)
        if (std::string_view(command.menu) == p.name) return true;
    return false;
}

// A deque keeps the rows where they are: their actions refer to them.
std::deque<MenuCommand>& added_commands() {
    static std::deque<MenuCommand> rows;
    return rows;
}

std::vector<const MenuCommand*> main_menu_commands() {
    std::vector<const MenuCommand*> all;
    all.reserve(commands.size() + added_commands().size());
    for (const MenuCommand& c : commands) all.push_back(&c);
    for (const MenuCommand& c : added_commands()) all.push_back(&c);
    return all;
}

const MenuCommand* find_menu_command(std::string_view name) {
    for (const MenuCommand* c : main_menu_commands())
        if (name == c->name) return c;
    return nullptr;
}

void add_menu_commands(TFenster& window, std::span<const MenuCommand> rows) {
    for (const MenuCommand& row : rows) {
        if (find_menu_command(row.name)) continue;
        make_menu_action(window, added_commands().emplace_back(row));
    }
}

void remove_added_menu_commands() { added_commands().clear(); }

namespace {

// A shown menu (or one it hangs in) is disabled: its entries cannot be
// chosen, and their shortcuts, which work through the window, must not reach
// them either. A hidden menu (whose action Qt reports disabled too) keeps its
// shortcuts.
bool is_menu_locked(TFenster& window, const char* menu_name) {
    if (!menu_name) return false;
    for (QMenu* m = window.findChild<QMenu*>(QString::fromUtf8(menu_name)); m;
         m = qobject_cast<QMenu*>(m->parentWidget())) {
        const QAction* a = m->menuAction();
        if (a->isVisible() && !a->isEnabled()) return true;
    }
    return false;
}

}  // namespace

void make_menu_action(TFenster& window, const MenuCommand& command) {
    const auto q = [](const char* text) { return QString::fromUtf8(text); };
    auto* a = new QAction(q(command.caption), &window);
    a->setObjectName(q(command.name));
    a->setShortcut(QKeySequence(q(command.shortcut), QKeySequence::PortableText));
    QObject::connect(a, &QAction::triggered, &window, [&window, &command, a] {
        // All of it one command: what it asks before it runs (the menu's
        // lock, help mode) takes memory too.
        run_guarded(command.name, [&] {
            // Help mode runs nothing: it only shows the command's topic, and a
            // switch keeps the check its state gives it.
            if (is_help_mode() && a->isCheckable()) a->setChecked(!a->isChecked());
            if (!is_help_mode() && is_menu_locked(window, command.menu)) return;
            run_menu_command(window, command);
        });
    });
    // The action's guard, which Qt takes at every trigger before the command
    // runs, made now: its first taking would otherwise ask for memory outside
    // the command, where a shortage could not be told as the command's.
    { const QPointer<QAction> warm(a); }
    if (command.menu) {
        if (QMenu* menu = window.findChild<QMenu*>(q(command.menu))) {
            if (command.separator_before) {
                QAction* separator = menu->addSeparator();
                if (command.separator_name) separator->setObjectName(q(command.separator_name));
            }
            menu->addAction(a);
        }
    }
    // Shortcuts of hidden items and of the hidden menu work through the window.
    window.addAction(a);
}

void run_menu_command(TFenster& window, const MenuCommand& command) {
    // Asked about in help mode, a command changes nothing: a row without a
    // page of its own shows the contents.
    if (is_help_mode()) {
        show_help_topic(command.help_topic != no_help_topic ? command.help_topic : 1);
        end_help_mode();
        return;
    }
    if (command.handler) run_guarded(command.name, [&] { command.handler(window); });
}

}  // namespace zk
