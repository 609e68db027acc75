#pragma once
// Popup menus run at a point of the screen, and their headless side: headless
// (the switch of message.h) no menu runs; the menu's name is recorded and the
// call returns at once with nothing chosen, so a test never waits in a modal
// menu loop.
//
//   run_popup_menu, take_shown_popup_menus

#include <string>
#include <vector>

class QMenu;
class QPoint;

namespace zk {

// Runs the menu at the global point and returns when it closed.
void run_popup_menu(QMenu* menu, const QPoint& global);

// The objectNames of the menus run headless since the last call.
std::vector<std::string> take_shown_popup_menus();

}  // namespace zk
