#pragma once
// The layers and sub-layers of the drawing as the user meets them: the menus
// "&Ebenen" and "&Unterebenen" with the 64 generated entries each, the layer
// and sub-layer boxes kept in step with the tables (layer_tables.h, which
// comes with this header), and the commands that create, activate, delete,
// move, step through and show layers. The layer tables (state.layers) are
// written here, by the dialogs of layer_dialogs and by the file readers.
//
//   install_layer_commands, uninstall_layer_commands
//   PlanteilaktivierenClick, folieaktivierenClick   layer and sub-layer activation
//   delete_current_layer, delete_current_sub_layer
//   move_current_layer                         the layer or sub-layer move mode

#include <cstdint>

#include "mainwindow/layer_tables.h"

namespace zk {

class TFenster;

void install_layer_commands(TFenster& window);
void uninstall_layer_commands();

// from_pick: a pick activates the picked object's layer; it handles its own
// selection and redraw.
void PlanteilaktivierenClick(uint8_t layer, bool from_pick = false);
void folieaktivierenClick(uint8_t sub_layer);

// ask: the question first (the menu command); the last sub-layer's delete
// runs it without.
void delete_current_layer(bool ask);
void delete_current_sub_layer();
void move_current_layer(bool sub_layer_only);

}  // namespace zk
