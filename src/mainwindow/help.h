#pragma once
// Help mode and the help pages. While the context-help button ToolButton50 is
// down, commands show their help topic instead of running. The help is a
// folder of HTML pages shipped with the program ("help" in the program
// folder): "index.html", the contents, and one page "<topic>.html" per help
// topic; a topic opens its page in the program's own help window
// (help_window.h), which needs no desktop program.
//
//   HelpState, help_state     where the pages lie
//   help_topic_page           the page of a topic
//   is_help_mode, end_help_mode
//   show_help_topic

#include <cstdint>
#include <string>

namespace zk {

struct HelpState {
    // The help folder and its contents page "index.html", set at start-up.
    std::string help_folder;
    std::string help_file;
};
extern HelpState help_state;

// ToolButton50 is down.
bool is_help_mode();
// ToolButton50 up, the main window's cursor the arrow.
void end_help_mode();
// "<topic>.html" in the help folder; topic 1, the contents, is "index.html".
std::string help_topic_page(int32_t topic);
// Shows the topic's page in the help window; a page that is missing, cannot
// be read or lies outside the help folder is said, as a link to it is, and
// the contents are shown instead. "Hilfe-Datei nicht gefunden" with the
// contents page's path when the help is missing.
void show_help_topic(int32_t topic);

}  // namespace zk
