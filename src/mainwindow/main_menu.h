#pragma once
// The main window's menus and menu commands as one table: each row names the
// action (its objectName), its caption, its shortcut, its handler and its help
// topic. The window builds its menu bar from the table, and every command runs
// through run_menu_command, so that in help mode each one shows its topic and
// ends help mode instead of running.
//
//   MenuSpec, main_menus              the top-level menus in their order
//   MenuCommand, main_menu_commands   the commands in menu order
//   find_menu_command                 a row by objectName
//   run_menu_command                  help mode or the handler

#include <cstdint>
#include <span>
#include <string_view>

namespace zk {

class TFenster;

struct MenuSpec {
    const char* name;     // objectName of the QMenu; its QAction is name + "_action"
    const char* caption;  // "&" marks the mnemonic
};

struct MenuCommand {
    const char* menu;      // objectName of its menu; nullptr: no menu entry, only the shortcut
    const char* name;      // objectName of the QAction
    const char* caption;   // German, "&" marks the mnemonic
    const char* shortcut;  // QKeySequence portable text ("Ctrl+Shift+F7"), "" for none
    void (TFenster::*handler)();
    int32_t help_topic;    // the page data/help/<topic>.html
    bool separator_before = false;
};

std::span<const MenuSpec> main_menus();
std::span<const MenuCommand> main_menu_commands();
// The row of that objectName, nullptr when none.
const MenuCommand* find_menu_command(std::string_view name);

// In help mode: shows the command's topic and ends help mode. Otherwise runs
// the handler on the window.
void run_menu_command(TFenster& window, const MenuCommand& command);

}  // namespace zk
