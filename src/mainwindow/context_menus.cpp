#include "mainwindow/context_menus.h"

#include <QAction>
#include <QMenu>

#include "mainwindow/command_guard.h"
#include "model/accessors.h"
#include "model/object_store.h"
#include "model/state.h"

namespace zk {

ContextMenus context_menus;

namespace {

QString q(const char* utf8) { return QString::fromUtf8(utf8); }

void run_command(const std::string& item, bool clears_context_menu_flag) {
    if (clears_context_menu_flag) state.tool.context_menu_open = 0;
    if (context_menus.command) context_menus.command(item);
}

QAction* add_item(QMenu* menu, const char* name, const char* caption, bool clears_flag) {
    QAction* a = menu->addAction(q(caption));
    a->setObjectName(name);
    const std::string item = name;
    QObject::connect(a, &QAction::triggered, menu, [item, clears_flag] {
        run_guarded(item.c_str(), [&] { run_command(item, clears_flag); });
    });
    return a;
}

QAction* add_separator(QMenu* menu, const char* name) {
    QAction* a = menu->addSeparator();
    a->setObjectName(name);
    return a;
}

QMenu* new_menu(QWidget* parent, const char* name) {
    auto* menu = new QMenu(parent);
    menu->setObjectName(name);
    return menu;
}

// The picked object's position and kind; 0 for none.
int32_t picked_position() {
    const int32_t p = state.tool.first_picked_pos;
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

QMenu* build_kontextmenu(QWidget* parent) {
    QMenu* m = new_menu(parent, "Kontextmenu");
    add_item(m, "Ausschneiden2", "Ausschneiden", true);
    add_item(m, "Kopieren2", "Kopieren", true);
    add_item(m, "Einfgen2", "Einfügen", true)->setVisible(false);
    add_separator(m, "N_Kontext1");
    add_item(m, "Drehen2", "Drehen", true);
    add_item(m, "SpiegelnmitKopie1", "Spiegeln mit Kopie", true);
    add_item(m, "SpiegelnohneKopie1", "Spiegeln ohne Kopie", true);
    add_item(m, "Duplizieren2", "Duplizieren", true);
    add_item(m, "Lschen2", "Löschen", true);
    add_separator(m, "N_Kontext2");
    add_item(m, "Information1", "Information...", true);
    add_item(m, "Gruppieren2", "Gruppieren...", true);
    add_item(m, "Gruppeauflsen2", "Gruppe auflösen", true);
    add_separator(m, "N_Texteditieren");
    add_item(m, "Texteditieren1", "Text editieren", true);
    return m;
}

QMenu* build_kontextmenu2(QWidget* parent) {
    QMenu* m = new_menu(parent, "Kontextmenu2");
    add_item(m, "Einfgen3", "Einfügen", true);
    return m;
}

QMenu* build_text_popup(QWidget* parent) {
    QMenu* m = new_menu(parent, "TextPopUp");
    add_item(m, "Lschen3", "Löschen", false);
    add_item(m, "Ausschneiden3", "Ausschneiden", false);
    add_item(m, "Kopieren3", "Kopieren", false);
    add_item(m, "Einfgen4", "Einfügen", false);
    add_separator(m, "N_Text1");
    add_item(m, "Eigenschaften1", "Eigenschaften", false);
    return m;
}

QMenu* build_bereichpopup(QWidget* parent) {
    QMenu* m = new_menu(parent, "bereichpopup");
    add_item(m, "Ausschneiden4", "&Ausschneiden", false);
    add_item(m, "Kopieren4", "&Kopieren", false);
    return m;
}

void create_context_menus(QWidget* parent) {
    if (!context_menus.Kontextmenu) context_menus.Kontextmenu = build_kontextmenu(parent);
    if (!context_menus.Kontextmenu2) context_menus.Kontextmenu2 = build_kontextmenu2(parent);
    if (!context_menus.TextPopUp) context_menus.TextPopUp = build_text_popup(parent);
    if (!context_menus.bereichpopup) context_menus.bereichpopup = build_bereichpopup(parent);
}

void prepare_edit_popup(QMenu& menu) {
    const int32_t picked = picked_position();
    const TObjectKind kind = picked ? get_object_kind(picked) : 0;
    const int32_t items = state.selection.selected_item_count;

    set_caption(menu, "Gruppeauflsen2", "Gruppe auflösen");
    if (items < 2) {
        set_enabled(menu, "Information1", picked != 0);
        set_enabled(menu, "Gruppieren2", false);
    } else {
        set_enabled(menu, "Gruppieren2", true);
        set_enabled(menu, "Information1", kind == kind_group_start);
    }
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
        if (edit_text) set_enabled(menu, "Information1", false);
        transform = kind != kind_metafile;
    }
    for (const char* name : {"Drehen2", "SpiegelnohneKopie1", "SpiegelnmitKopie1"}) set_enabled(menu, name, transform);
}

void prepare_text_popup(QMenu& menu, bool text_marked, bool clipboard_has_text) {
    for (const char* name : {"Lschen3", "Ausschneiden3", "Kopieren3"}) set_enabled(menu, name, text_marked);
    set_enabled(menu, "Einfgen4", clipboard_has_text);
}

void ContextMenus::for_each_hook(const HookVisitor& visit) const {
    visit("command", bool(command));
}

}  // namespace zk
