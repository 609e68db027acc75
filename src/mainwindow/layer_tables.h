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
//   rescale_layer_objects                      a layer's objects keep their real size (one undo step)
//   select_rescaled_layers                     what a rescaling of some layers moves, selected
//   rescale_stays_inside_drawing_range         whether such a rescaling keeps them inside the range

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

// The objects of `layer` scaled by old_scale / new_scale about the sheet's
// top-left corner, in one undo step. False (nothing changed) when the
// scales are equal or not usable numbers, or the layer holds no object.
bool rescale_layer_objects(uint8_t layer, double old_scale, double new_scale);
// Selects, and only that, what a rescaling of the layers `rescaled` picks
// moves: their objects, groups whole.
void select_rescaled_layers(const std::function<bool(uint8_t)>& rescaled);
// Whether what a rescaling of the layers `rescaled` picks moves stays inside
// the drawing's range once it keeps its real size from old_scale to
// new_scale about the sheet origin (ox, oy). Leaves nothing selected, as the
// rescaling does.
bool rescale_stays_inside_drawing_range(const std::function<bool(uint8_t)>& rescaled, double old_scale,
                                        double new_scale, double ox, double oy);

}  // namespace zk
