#include "platform/popup_menu.h"

#include <QMenu>

#include "platform/message.h"

namespace zk {

namespace {
std::vector<std::string> shown_menus;
}

void run_popup_menu(QMenu* menu, const QPoint& global) {
    if (!menu) return;
    if (message_headless()) {
        shown_menus.push_back(menu->objectName().toStdString());
        return;
    }
    menu->exec(global);
}

std::vector<std::string> take_shown_popup_menus() {
    std::vector<std::string> out;
    out.swap(shown_menus);
    return out;
}

}  // namespace zk
