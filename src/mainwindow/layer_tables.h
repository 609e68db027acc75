#pragma once
// The layer tables (state.layers) as the window shows them, below the layer
// commands and dialogs that change them: the slot a new layer or sub-layer
// takes, a layer's scale, the rescale of a layer's objects, and the layer
// menus' entries and the layer boxes kept in step with the tables.
//
//   first_free_layer, first_free_sub_layer     the slot a new one takes (0: none)
//   layer_scale_or_drawing                     a layer's scale, the drawing scale for 0
//   refresh_layer_combo, refresh_sublayer_combo   menus, boxes and sub-layer controls from the tables
//   refresh_layer_lists                        the layer and sub-layer boxes and the scale panel
//   clear_layer_menus                          every name emptied (before a reader fills them)
//   rescale_selection                          the selected objects keep their real size on a new scale
//   select_rescaled_layers                     what a rescaling of some layers moves, selected
//   rescale_stays_inside_drawing_range         whether such a rescaling keeps them inside the range
//   keep_construction_sizes                    fillet, chamfer and parallel distances keep their real size
//   let_go_of_hidden_objects                   the selection after the display hid layers

#include <cstdint>
#include <functional>

namespace zk {

uint8_t first_free_layer();
// In current_layer.
uint8_t first_free_sub_layer();
double layer_scale_or_drawing(uint8_t layer);

void refresh_layer_combo();
void refresh_sublayer_combo();
void refresh_layer_lists();
void clear_layer_menus();

// After the display has hidden layers or sub-layers: what the user no longer
// sees leaves the selection (with the groups that hold it, whole), so that
// no edit changes it unseen. The caller redraws.
void let_go_of_hidden_objects();

// The selected objects keep their real size when the scale they draw in
// goes from old_scale to new_scale: scaled by old / new about the sheet's
// top-left corner, inside the undo step of the scale change, which kept
// them. Nothing changes for equal or unusable scales.
void rescale_selection(double old_scale, double new_scale);
// Selects, and only that, what a rescaling of the layers `rescaled` picks
// moves: their objects, groups whole.
void select_rescaled_layers(const std::function<bool(uint8_t)>& rescaled);
// Whether what a rescaling of the layers `rescaled` picks moves stays inside
// the drawing's range once it keeps its real size from old_scale to
// new_scale about the sheet origin (ox, oy). Leaves nothing selected, as the
// rescaling does.
bool rescale_stays_inside_drawing_range(const std::function<bool(uint8_t)>& rescaled, double old_scale,
                                        double new_scale, double ox, double oy);

// The current layer now draws in new_scale instead of old_scale: the fillet
// radius, the chamfer length and the two parallel distances keep their real
// size (they are held in sheet units). Nothing happens for equal or unusable scales.
void keep_construction_sizes(double old_scale, double new_scale);

}  // namespace zk
