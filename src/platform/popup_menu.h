#pragma once
// Popup menus opened at a point of a widget. Headless (the switch of
// message.h) nothing opens and nothing blocks: the request is recorded and
// the scripted entry, if any, is chosen, so tests drive the program's own
// path through the menu.
//
//   run_popup_menu                      opens the menu and returns when it closed
//   script_popup_choices, take_popup_requests

#include <string>
#include <vector>

class QMenu;
class QWidget;

namespace zk {

// Opens the menu at (x, y) of `over` (the pointer's position without a
// widget) and returns when it closed.
void run_popup_menu(QMenu* menu, QWidget* over, int x, int y);

struct PopupRequest {
    std::string menu;  // the menu's objectName
    int x = 0, y = 0;
    bool operator==(const PopupRequest&) const = default;
};
// The popups asked for headless since the last call.
std::vector<PopupRequest> take_popup_requests();

// Headless: the objectName of the entry each next popup chooses; an empty
// name or a used-up script closes the popup with nothing chosen.
void script_popup_choices(std::vector<std::string> entries);

}  // namespace zk
