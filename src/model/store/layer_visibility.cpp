/*
 * Decides from the layer tables in state whether a layer and a sub-layer show; neither test
 * consults the other.
 */
#include "model/store/layer_visibility.h"

#include "model/state/state.h"

namespace zk {

bool layer_shown(uint8_t layer, bool guide) {
    const LayersPart& t = state.layers;
    if (layer == t.current_layer) return true;
    if (guide && !t.guide_lines_on_layers) return true;
    switch (t.layer_display_mode) {
        case 1: return true;
        // The bound is tested first, so a layer past layer_count is hidden without a table lookup.
        case 2: return layer <= layer_count && t.layer_visible[layer] != 0;
        default: return false;
    }
}

bool sub_layer_shown(uint8_t layer, uint8_t sub_layer, bool guide) {
    const LayersPart& t = state.layers;
    // Guide lines kept off the layers ("Hilfslinien auf Ebenen" off) show on every sub-layer.
    const bool free_guide = guide && !t.guide_lines_on_layers;
    // Must come before the lookups below, which index the tables by layer.
    if (layer > layer_count) return free_guide;
    if (free_guide || sub_layer == t.layer_active_sub_layer[layer]) return true;
    switch (t.sub_layer_display_modes[layer]) {
        case 1: return true;
        case 2: return sub_layer <= sub_layer_count && t.sub_layer_visible[layer][sub_layer] != 0;
        // In other modes the active sub-layer has already passed above.
        default: return false;
    }
}

}  // namespace zk
