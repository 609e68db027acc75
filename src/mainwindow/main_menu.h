#pragma once
// The main window's menus, the popup menus of its drawing surface and their
// commands as one table: each row names the action (its objectName), its
// menu, its caption, its shortcut, its handler and its help topic. The window
// builds its menu bar and its popup menus from the table, and every command
// runs through run_menu_command, so that in help mode each one, switches and
// shortcut-only commands too, shows its topic and ends help mode instead of
// running.
//
//   MenuHeading, main_menus           the top-level menus in their order
//   popup_menus, is_popup_row         the popup menus (the surface's Kontextmenu, Kontextmenu2,
//                                     bereichpopup; the macro editor's Quelltextmenu),
//                                     built hidden on the window
//   MenuCommand, main_menu_commands   the commands in menu order
//   add_menu_commands                 rows a tool group adds to the started window
//   find_menu_command                 a row by objectName
//   make_menu_action                  the window's action of one row
//   run_menu_command                  help mode or the handler

#include <cstdint>
#include <functional>
#include <span>
#include <string_view>
#include <vector>

namespace zk {

class TFenster;

struct MenuHeading {
    const char* name;     // objectName of the QMenu; its QAction is name + "_action"
    const char* caption;  // "&" marks the mnemonic
};

inline constexpr int32_t no_help_topic = 0;

struct MenuCommand {
    const char* menu;      // objectName of its menu; nullptr: no menu entry, only the shortcut
    const char* name;      // objectName of the QAction
    const char* caption;   // German, "&" marks the mnemonic
    const char* shortcut;  // QKeySequence portable text ("Ctrl+Shift+F7"), "" for none
    std::function<void(TFenster&)> handler;
    int32_t help_topic;    // the page data/help/<topic>.html; no_help_topic: none
    bool separator_before = false;
    const char* separator_name = nullptr;  // objectName of that separator
};

std::span<const MenuHeading> main_menus();
// The popup menus: QMenus of the window outside its menu bar.
std::span<const MenuHeading> popup_menus();
// The row is an entry of a popup menu.
bool is_popup_row(const MenuCommand& command);
// The window's own rows, then those added by the tool groups, in the order added.
std::vector<const MenuCommand*> main_menu_commands();
// Rows of a tool group: kept for the window's lifetime and given their
// actions at once; a row whose name is taken already is left out.
void add_menu_commands(TFenster& window, std::span<const MenuCommand> rows);
// Forgets the added rows (the window that held their actions is gone).
void remove_added_menu_commands();
// The row of that objectName, nullptr when none.
const MenuCommand* find_menu_command(std::string_view name);

// Creates the row's action on the window (menu entry when it has a menu;
// its shortcut works through the window either way).
void make_menu_action(TFenster& window, const MenuCommand& command);

// In help mode: shows the command's topic (the contents when it has none)
// and ends help mode, running nothing. Otherwise runs the handler on the window.
void run_menu_command(TFenster& window, const MenuCommand& command);

}  // namespace zk
