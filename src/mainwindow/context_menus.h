#pragma once
// The popup menus of the drawing surface: the edit menu over a picked object
// or a selection (`Kontextmenu`), the paste-only menu elsewhere
// (`Kontextmenu2`) and the frame cut-out menu (`bereichpopup`). They are
// menus of the window's menu table (main_menu.h): their entries are rows of
// it, added with their commands by the parts that own those commands.
// Text is typed in the text editor's window, whose field brings its own
// cut, copy, paste and delete: the surface has no menu for typed text.
//
//   ContextMenus, context_menus     the three menus, and the macro editor's (`Quelltextmenu`)
//   create_context_menus            makes them (empty) as children of a widget
//   prepare_edit_popup              captions and enabling of Kontextmenu before it opens
//   menu_item                       an entry of a menu by objectName

#include <QPointer>

class QAction;
class QMenu;
class QWidget;

namespace zk {

struct ContextMenus {
    QPointer<QMenu> Kontextmenu, Kontextmenu2, bereichpopup;
    // The macro editor's source: cut, copy, paste.
    QPointer<QMenu> Quelltextmenu;
};
extern ContextMenus context_menus;

// Makes the menus (unless made) and keeps them in context_menus.
void create_context_menus(QWidget* parent);

// From the picked object (first_picked_pos) and the selection count.
void prepare_edit_popup(QMenu& menu);

QAction* menu_item(const QMenu& menu, const char* object_name);

}  // namespace zk
