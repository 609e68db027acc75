#pragma once
// The commands of the menus "&Bearbeiten" and "Auswahl", the context menus of
// the drawing surface, "Texteigenschaften..." and the two shortcut-only
// entries F9 and Ctrl+M. Each is a row of the menu table; the handlers call
// the store's operations and redraw.
//
//   (the commands' kept values: selection/edit_command_state.h)
//   remove_grabbed_node, duplicate_grabbed_node   the node commands of node editing (on a NodeList)
//   delete_selection_command            "&Löschen" outside node editing (also the context menu's)
//   select_kind_commands                the kind table of "Löschen aller" and "A&uswahl aller"
//   toggle_partial_move, frame_cut      "&Verschieben teilmarkierter Objekte", "&Rahmen heraustrennen"
//   next_picked_object                  F9
//   change_wall_side                    Ctrl+M
//   install_edit_commands               the menus and rows on the started window, with the entries
//                                       of the popup menus Kontextmenu, Kontextmenu2 and bereichpopup

#include <cstdint>
#include <span>
#include <string>

#include "model/state/state.h"
#include "selection/edit_command_state.h"
#include "selection/node_editing.h"

namespace zk {

class TFenster;

// Removes the grabbed node when more than 3 remain; false when nothing changed.
bool remove_grabbed_node(NodeList& nodes);
// Inserts a copy of the grabbed node after it; false on a full list.
bool duplicate_grabbed_node(NodeList& nodes);

void delete_selection_command();
// The 13 kinds of "Löschen aller" / "A&uswahl aller": objectName suffix and selector.
struct KindCommand {
    const char* suffix;   // "Bemaungen" gives Lschenaller<suffix>1 and Auswahlaller<suffix>1 (kind_menu_item)
    const char* caption;
    void (*select)();
};
std::span<const KindCommand> select_kind_commands();
void toggle_partial_move(TFenster& window);
void frame_cut(TFenster& window, bool cut);
void next_picked_object(TFenster& window);
void change_wall_side();

void install_edit_commands(TFenster& window);
void uninstall_edit_commands();

}  // namespace zk
