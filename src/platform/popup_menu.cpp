/*
 * Runs a popup menu either as a real, blocking Qt menu or, headless, against a script. Headless,
 * the request is recorded first and then the front choice picks the action to trigger, so choices
 * must be queued before the menu runs.
 */
#include "platform/popup_menu.h"

#include <QAction>
#include <QCursor>
#include <QMenu>
#include <QWidget>

#include <deque>

#include "platform/message.h"

namespace zk {

namespace {

struct PopupScript {
    std::deque<std::string> choices;
    std::vector<PopupRequest> requests;
};

PopupScript script;

}  // namespace

void run_popup_menu(QMenu* menu, QWidget* over, int x, int y) {
    if (!menu) return;
    if (message_headless()) {
        script.requests.push_back({menu->objectName().toStdString(), x, y});
        if (script.choices.empty()) return;
        const QString chosen = QString::fromStdString(script.choices.front());
        // Used up even when no action matches, so the next popup gets the next entry.
        script.choices.pop_front();
        for (QAction* a : menu->actions())
            if (!chosen.isEmpty() && a->objectName() == chosen && a->isEnabled() && a->isVisible()) {
                a->trigger();
                break;
            }
        return;
    }
    menu->exec(over ? over->mapToGlobal(QPoint(x, y)) : QCursor::pos());
}

std::vector<PopupRequest> take_popup_requests() {
    std::vector<PopupRequest> out;
    // The swap empties the record, so a request is handed out once.
    out.swap(script.requests);
    return out;
}

void script_popup_choices(std::vector<std::string> entries) { script.choices.assign(entries.begin(), entries.end()); }

}  // namespace zk
