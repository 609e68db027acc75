#pragma once
// Whether the objects of a layer and sub-layer are shown under the display
// modes of the layer tables: the one rule that the renderer, the surface
// marks, picking and snapping apply alike (each adds its own scope on top).
//
//   layer_shown       the current layer; every layer in mode 1; the chosen
//                     ones in mode 2
//   sub_layer_shown   the layer's active sub-layer; every sub-layer in mode 1;
//                     the chosen ones in mode 2
// Guide lines pass both while "Hilfslinien auf Ebenen" is off (they belong to
// no layer then); with it on they follow both rules like every object.

#include <cstdint>

namespace zk {

bool layer_shown(uint8_t layer, bool guide);
bool sub_layer_shown(uint8_t layer, uint8_t sub_layer, bool guide);
inline bool layer_and_sub_layer_shown(uint8_t layer, uint8_t sub_layer, bool guide) {
    return layer_shown(layer, guide) && sub_layer_shown(layer, sub_layer, guide);
}

}  // namespace zk
