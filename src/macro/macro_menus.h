#pragma once
// The user's macro menus: up to five menus "M1" to "M5" of the main window,
// each with up to 50 submenus of up to 50 entries, each entry a compiled
// macro (".MAK") it runs; kept in the menu file "standard.zkm" of the
// program folder. The menu "&Makros" holds the editor and the commands that
// make and keep them.
//
// The menu file ("ZKM", then five blocks, Windows-1252, CR LF):
//   caption of menu 1 (empty line: no menu), then per submenu its caption,
//   its entries as caption and macro path, an empty line; after the last
//   submenu one more empty line; then menus 2 to 5 alike.
//
//   macro_menu_commands                     the rows of "&Makros" in the menu table
//   MacroMenus, macro_menus                 what the five menus hold
//   Editor1Click, NeuesMenerstellen1Click, NeueGruppeerstellen1Click, Neuesmakroclick, makroexecute
//   Menspeichern1Click, Menstrukturladen1Click (declared with the window)
//   install_macro_menus, uninstall_macro_menus
//   format_macro_menu_file, parse_macro_menu_file   the file's text

#include <span>
#include <string>
#include <vector>

#include <QPointer>

class QAction;
class QMenu;

namespace zk {

class TFenster;
struct MenuCommand;

inline constexpr int macro_menu_count = 5;
inline constexpr int max_macro_submenus = 50;
inline constexpr int max_macro_entries = 50;

struct MacroMenuEntry {
    std::string caption;
    std::string path;
    QPointer<QAction> action;
};

struct MacroSubmenu {
    std::string caption;
    QPointer<QMenu> menu;
    QPointer<QAction> add_action;  // "Makro hinzufügen..."
    std::vector<MacroMenuEntry> entries;
};

struct MacroMenu {
    std::string caption;  // empty: not made
    QPointer<QMenu> menu;  // M11 .. M51
    QPointer<QAction> add_action;  // "Neues Untermenü erstellen..."
    std::vector<MacroSubmenu> submenus;
};

struct MacroMenus {
    int menu_count = 0;
    MacroMenu menus[macro_menu_count];
    // The menu file was there but is no menu file: closing the window leaves it alone.
    bool foreign_file = false;
};
extern MacroMenus macro_menus;

std::span<const MenuCommand> macro_menu_commands();

void Editor1Click();
void NeuesMenerstellen1Click();
void NeueGruppeerstellen1Click(int menu);
void Neuesmakroclick(int menu, int submenu);
void makroexecute(int menu, int submenu, int entry);

// The structure of the file: captions and paths only.
struct MacroMenuFileEntry {
    std::string caption, path;
};
struct MacroMenuFileSubmenu {
    std::string caption;
    std::vector<MacroMenuFileEntry> entries;
};
struct MacroMenuFileMenu {
    std::string caption;
    std::vector<MacroMenuFileSubmenu> submenus;
};
std::string format_macro_menu_file(const std::vector<MacroMenuFileMenu>& menus);
// False when the text is no menu file (its first line is not "ZKM").
bool parse_macro_menu_file(const std::string& text, std::vector<MacroMenuFileMenu>& menus);

void install_macro_menus(TFenster& window);
void uninstall_macro_menus();

}  // namespace zk
