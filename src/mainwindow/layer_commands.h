#pragma once
// The layers and sub-layers of the drawing as the user meets them: the menus
// "&Ebenen" and "&Unterebenen" with the 64 generated entries each, the layer
// and sub-layer boxes kept in step with the tables, and the commands that
// create, activate, delete, move, step through and show layers. The layer
// tables (state.layers) are written here, by the dialogs of layer_dialogs and
// by the file readers.
//
//   install_layer_commands, uninstall_layer_commands
//   first_free_layer, first_free_sub_layer     the slot a new one takes (0: none)
//   layer_scale_or_drawing                     a layer's scale, the drawing scale for 0
//   refresh_layer_combo, refresh_sublayer_combo   menus, boxes and sub-layer controls from the tables
//   clear_layer_menus                          every name emptied (before a reader fills them)
//   PlanteilaktivierenClick, folieaktivierenClick   layer and sub-layer activation
//   delete_current_layer, delete_current_sub_layer
//   move_current_layer                         the layer or sub-layer move mode
//   rescale_layer_objects                      a layer's objects keep their real size (one undo step)

#include <cstdint>

namespace zk {

class TFenster;

void install_layer_commands(TFenster& window);
void uninstall_layer_commands();

uint8_t first_free_layer();
// In current_layer.
uint8_t first_free_sub_layer();
double layer_scale_or_drawing(uint8_t layer);

void refresh_layer_combo();
void refresh_sublayer_combo();
void clear_layer_menus();

// from_pick: a pick activates the picked object's layer; it handles its own
// selection and redraw.
void PlanteilaktivierenClick(uint8_t layer, bool from_pick = false);
void folieaktivierenClick(uint8_t sub_layer);

// ask: the question first (the menu command); the last sub-layer's delete
// runs it without.
void delete_current_layer(bool ask);
void delete_current_sub_layer();
void move_current_layer(bool sub_layer_only);

// The objects of `layer` scaled by old_scale / new_scale about the sheet's
// top-left corner, in one undo step. False (nothing changed) when the
// scales are equal or not usable numbers, or the layer holds no object.
bool rescale_layer_objects(uint8_t layer, double old_scale, double new_scale);

}  // namespace zk
