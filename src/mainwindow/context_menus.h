#pragma once
// The popup menus of the drawing surface: the edit menu over a picked object
// or a selection (`Kontextmenu`), the paste-only menu elsewhere
// (`Kontextmenu2`), the menu of text typed on the surface (`TextPopUp`) and
// the frame cut-out menu (`bereichpopup`). Their entries carry objectNames
// and hand their command to one hook; the commands are the edit and
// clipboard commands of the main window.
//
//   ContextMenus, context_menus     the four menus and the command hook
//   create_context_menus            builds them as children of a widget
//   build_kontextmenu, build_kontextmenu2, build_text_popup, build_bereichpopup
//   prepare_edit_popup              captions and enabling of Kontextmenu before it opens
//   prepare_text_popup              enabling of TextPopUp before it opens
//   menu_item                       an entry of a menu by objectName

#include <functional>
#include <string>

#include <QPointer>

#include "model/services.h"

class QAction;
class QMenu;
class QWidget;

namespace zk {

struct ContextMenus {
    QPointer<QMenu> Kontextmenu, Kontextmenu2, TextPopUp, bereichpopup;
    // Runs the command of an entry, by the entry's objectName. The entries of
    // Kontextmenu and Kontextmenu2 clear context_menu_open before.
    std::function<void(const std::string& item)> command;

    // Calls visit(name, installed) for every hook above.
    void for_each_hook(const HookVisitor& visit) const;
};
extern ContextMenus context_menus;

QMenu* build_kontextmenu(QWidget* parent);
QMenu* build_kontextmenu2(QWidget* parent);
QMenu* build_text_popup(QWidget* parent);
QMenu* build_bereichpopup(QWidget* parent);
// Builds the four menus (unless built) and keeps them in context_menus.
void create_context_menus(QWidget* parent);

// From the picked object (first_picked_pos) and the selection count.
void prepare_edit_popup(QMenu& menu);
void prepare_text_popup(QMenu& menu, bool text_marked, bool clipboard_has_text);

QAction* menu_item(const QMenu& menu, const char* object_name);

}  // namespace zk
