#pragma once
// The tool palettes: the column of thirteen group buttons, one tool bar per
// tool group with its tool buttons, the file bar's command buttons, undo and
// redo, and the zoom and select bars. Every button is a row of one table; a
// left click runs one protocol (help mode, cancel, sub-modes, tool number,
// startparameter, the group's remembered tool).
//
//   ToolButtonRow, tool_button_rows        the tool buttons
//   ToolGroupRow, tool_group_rows          the group buttons and their bars
//   CommandButtonRow, command_button_rows  buttons that run a menu command
//   press_tool_button, press_group_button  the click protocols
//   SwitchButtonRow, display_switch_rows, snap_switch_rows
//                                          the drawing-aid, display and snap switches
//   undo_button_click, redo_button_click   "Schritt zurück" / "Schritt vor"
//   set_icon_folder, icon_file_path, button_icon
//                                          the buttons' SVG icons in data/icons
//   make_icon_button                       one look for every icon button
//   open_command_on_right_click            a settings command on a button's right click
//   install_tool_palettes, uninstall_tool_palettes

#include <cstdint>
#include <span>
#include <string>

#include <QIcon>

class QToolButton;
class QWidget;

namespace zk {

class TFenster;

enum ToolButtonFlag : uint16_t {
    tb_tool_after_start = 2,    // startparameter runs first, then the tool number is written
    tb_keep_selection = 4,      // keep_selection_on_tool_start raised around startparameter
    tb_zoom = 8,                // keep_selection_for_zoom raised around the start
    tb_empty_points = 16,       // the point buffer is emptied
    tb_ends_help = 32,          // in help mode the topic is shown and help mode ends
    tb_no_action = 64,          // the button does nothing but its help step
};

struct ToolButtonRow {
    const char* panel;    // the tool bar panel holding the button
    const char* name;     // objectName
    const char* icon;     // its icon file in data/icons
    const char* hint;     // German tooltip
    int32_t help;         // Tag: the help topic
    uint16_t tool;        // 0 for a button without tool
    int8_t slot;          // entry of last_tool_per_group, -1 none
    uint16_t flags;
    void (*sub_modes)();  // before the tool number is written; nullptr none
    const char* corner_field;  // "Eckenpanel1".."3" shown, nullptr hides them
    // objectName of the menu command whose handler is the tool's one start
    // routine; nullptr: the button starts the tool itself.
    const char* start_command = nullptr;
};
std::span<const ToolButtonRow> tool_button_rows();
const ToolButtonRow* find_tool_button_row(const char* name);

struct ToolGroupRow {
    const char* name;   // the group button
    const char* icon;
    const char* hint;
    int32_t help;
    const char* panel;  // the tool bar it shows
    uint16_t fixed_tool;  // 100 or 107; 0: the remembered tool of `slot`
    int8_t slot;
};
std::span<const ToolGroupRow> tool_group_rows();

struct CommandButtonRow {
    const char* panel;
    const char* name;
    const char* icon;
    const char* hint;
    int32_t help;
    const char* command;      // caption of the menu command it runs
    const char* fallback;     // a second caption tried when the first is disabled or missing
    const char* right_click;  // name of the settings command of a right click, nullptr none
};
std::span<const CommandButtonRow> command_button_rows();

// The switches of the drawing aids, the display and the snap modes: check
// buttons whose down state is the switch.
struct SwitchButtonRow {
    const char* bar;  // the tool bar holding the button
    const char* name;
    const char* icon;
    const char* hint;
    int32_t help;
};
// ToolButton10, 11 (ToolBar2_raster), 12, 14, 15, 16, 17, 18, 19, 152
// (ToolBar2) in the order of their settings keys "Button0".."Button9".
std::span<const SwitchButtonRow> display_switch_rows();
// ToolButton24, 25, 26, 44, 45, 46, 47 (ToolBar5_fangen), keys "Button0".."Button6".
std::span<const SwitchButtonRow> snap_switch_rows();

void press_tool_button(const ToolButtonRow& row);
void press_group_button(const ToolGroupRow& row);
void undo_button_click();
void redo_button_click();

// The folder of the icon files: the start-up sets it to "icons" in the
// shipped data folder; until then that folder beside the executable. A file
// missing there is taken from the program folder's copy.
void set_icon_folder(const std::string& folder);
std::string icon_file_path(const char* file);
// The icon of a file of the folder, drawn from the SVG at every size; Qt
// derives the disabled look from it.
QIcon button_icon(const char* file);

// The icon size of every icon button.
inline constexpr int tool_icon_size = 24;
// A flat tool button with the file's icon and the German hint as tooltip; its
// property "icon_file" names the file.
QToolButton* make_icon_button(QWidget* parent, const char* name, const char* icon, const char* hint);

// A right click on the button runs the menu command of that name (a
// settings dialog) instead of the button.
void open_command_on_right_click(QWidget* button, const char* command);

// Builds the bars on the window and installs press_select_button.
void install_tool_palettes(TFenster& window);
void uninstall_tool_palettes();

}  // namespace zk
