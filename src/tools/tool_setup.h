#pragma once
// The tool families on the started main window: their registration with the
// dispatcher, the windows of the tools made at start-up, the test-menu
// command of the snap engine, the options commands of the tools, and the
// commands that start a tool by its number, which the tool buttons run.
//
//   tool_start_commands          tool number, objectName and caption of each command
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
    int32_t help_topic;   // the tool button's help topic
};
extern const std::array<ToolStartCommand, 7> tool_start_commands;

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
// families and adds the start commands to the window's menu table as rows
// without a menu entry (the tool buttons run them), and "&Freihandlinien..."
// and "&Bemaßung..." to "&Optionen"; uninstall_tools undoes it.

}  // namespace zk
