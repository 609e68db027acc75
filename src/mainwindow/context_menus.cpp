/*
 * Makes the surface's popup menus as empty, named children of a widget and, before the edit popup
 * opens, fits its entries to the picked object and the selection count. The menus outlive a single
 * opening, so captions and states set for one selection are still there at the next and must be
 * set anew. Entries are found by objectName, and one that is not in the menu is passed over.
 */
#include "mainwindow/context_menus.h"

#include <QAction>
#include <QMenu>

#include <iterator>

#include "mainwindow/main_menu.h"

#include "model/state/state.h"
#include "model/store/accessors.h"
#include "model/store/object_store.h"

namespace zk {

ContextMenus context_menus;

namespace {

QString q(const char* utf8) { return QString::fromUtf8(utf8); }

// The picked object's position and kind; 0 for none.
int32_t picked_position() {
    const int32_t p = state.selection.first_picked_pos;
    // Positions count from 1, so 0 can stand for none; a position past the used part of the store
    // also gives 0 and its kind is never asked for.
    return p >= 1 && p <= store.object_positions_used ? p : 0;
}

void set_enabled(QMenu& menu, const char* name, bool on) {
    if (QAction* a = menu_item(menu, name)) a->setEnabled(on);
}
void set_visible(QMenu& menu, const char* name, bool on) {
    if (QAction* a = menu_item(menu, name)) a->setVisible(on);
}
void set_caption(QMenu& menu, const char* name, const char* caption) {
    if (QAction* a = menu_item(menu, name)) a->setText(q(caption));
}

}  // namespace

QAction* menu_item(const QMenu& menu, const char* object_name) {
    const QString name = q(object_name);
    for (QAction* a : menu.actions())
        if (a->objectName() == name) return a;
    return nullptr;
}

void create_context_menus(QWidget* parent) {
    // The order must match popup_menus(): heading i names the menu kept in pointer i.
    QPointer<QMenu>* const kept[] = {&context_menus.Kontextmenu, &context_menus.Kontextmenu2,
                                     &context_menus.bereichpopup, &context_menus.Quelltextmenu};
    const std::span<const MenuHeading> popups = popup_menus();
    for (size_t i = 0; i < popups.size() && i < std::size(kept); ++i) {
        QPointer<QMenu>& menu = *kept[i];
        // A QPointer turns null when its menu is deleted with its parent, so a new window gets new
        // menus, while a second call for the same parent keeps the filled ones.
        if (menu && menu->parent() == parent) continue;
        menu = new QMenu(parent);
        menu->setObjectName(q(popups[i].name));
    }
}

void prepare_edit_popup(QMenu& menu) {
    const int32_t picked = picked_position();
    const TObjectKind kind = picked ? get_object_kind(picked) : 0;
    const int32_t items = state.selection.selected_item_count;

    // Put back first, because a wall group picked earlier may have left "Wand auflösen" here.
    set_caption(menu, "Gruppeauflsen2", "Gruppe auflösen");
    if (items < 2) {
        set_enabled(menu, "Information1", picked != 0);
        set_enabled(menu, "Gruppieren2", false);
    } else {
        set_enabled(menu, "Gruppieren2", true);
        set_enabled(menu, "Information1", kind == kind_group_start);
    }
    // One flowing text alone gives "Position spiegeln mit Kopie"; the same text picked with a
    // second item gives "Spiegeln mit Kopie".
    const bool position_mirror = items == 1 && kind == kind_flowing_text;
    set_caption(menu, "SpiegelnmitKopie1", position_mirror ? "Position spiegeln mit Kopie" : "Spiegeln mit Kopie");
    set_caption(menu, "SpiegelnohneKopie1", position_mirror ? "Position spiegeln ohne Kopie" : "Spiegeln ohne Kopie");

    bool transform = true;
    if (picked == 0) {
        set_visible(menu, "Texteditieren1", false);
        set_visible(menu, "N_Texteditieren", false);
        set_enabled(menu, "Gruppeauflsen2", false);
    } else {
        if (kind == kind_group_start) {
            set_enabled(menu, "Gruppeauflsen2", true);
            if (get_group_name(picked) == "Mauerlinien") set_caption(menu, "Gruppeauflsen2", "Wand auflösen");
        } else {
            set_enabled(menu, "Gruppeauflsen2", false);
        }
        const bool edit_text = kind == kind_flowing_text && items == 1;
        set_visible(menu, "Texteditieren1", edit_text);
        set_visible(menu, "N_Texteditieren", edit_text);
        // Must come after the count's branch above, which has just enabled the entry for a single
        // picked object.
        if (edit_text) set_enabled(menu, "Information1", false);
        transform = kind != kind_metafile;
    }
    for (const char* name : {"Drehen2", "SpiegelnohneKopie1", "SpiegelnmitKopie1"}) set_enabled(menu, name, transform);
}

}  // namespace zk
