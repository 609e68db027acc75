#pragma once
// Help mode and the help file. While the context-help button ToolButton50 is
// down, commands show their help topic instead of running. There is no viewer
// for the compiled help file here: a topic opens the file with the desktop's
// handler, or tells that the file is missing.
//
//   HelpState, help_state     the help file and how it is opened
//   is_help_mode, end_help_mode
//   show_help_topic

#include <cstdint>
#include <functional>
#include <string>

namespace zk {

struct HelpState {
    // "Zelkora_II.chm" in the program folder, set at start-up.
    std::string help_file;
    // Opens the file for a topic; the desktop's handler unless a test sets
    // its own. False when the file could not be opened.
    std::function<bool(const std::string& file, int32_t topic)> open_help_file;
};
extern HelpState help_state;

// ToolButton50 is down.
bool is_help_mode();
// ToolButton50 up, the main window's cursor the arrow.
void end_help_mode();
// Shows the topic, or "Hilfe-Datei nicht gefunden" with the file's path.
void show_help_topic(int32_t topic);

}  // namespace zk
