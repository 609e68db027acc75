#pragma once
// The tool families on the started main window: their registration with the
// dispatcher, the windows of the tools made at start-up, the test-menu
// command of the snap engine, and the commands that start a tool by its
// number until the tool palettes exist.
//
//   tool_start_commands          tool number, objectName, caption and shortcut of each command
//   element_start_commands       the curve and polyline tools' commands and start routines
//   install_tools, uninstall_tools

#include <array>
#include <cstdint>

#include "mainwindow/tool_families.h"

namespace zk {

class TFenster;

struct ToolStartCommand {
    uint16_t tool;
    const char* object_name;
    const char* caption;  // the tool button's hint
    const char* shortcut;
    uint8_t guide_line_mode;  // 0 segments, 1 endless, 2 left as it is
    uint8_t rotate_grid_with_axes;
    int32_t help_topic;       // the tool button's help topic
};
extern const std::array<ToolStartCommand, 9> tool_start_commands;

// The polyline, multiple-line, circle, ellipse, arc and curve tools: each row
// runs the tool's start routine (which sets its variant flags).
struct ElementStartCommand {
    uint16_t tool;
    const char* object_name;
    const char* caption;  // the tool button's hint
    int32_t help_topic;   // the tool button's help topic
    void (*start)();
};
extern const std::array<ElementStartCommand, 16> element_start_commands;

// install_tools (declared in mainwindow/tool_families.h) registers the
// families and adds the start commands to the window's menu table, in the
// "Test" menu (their shortcuts work while the menu is hidden); uninstall_tools
// undoes it.

}  // namespace zk
