/*
 * Looks up an object's layer, with the current layer as fallback.
 */
#include "model/store/object_layer.h"

#include "model/state/state.h"
#include "model/store/record_visit.h"

namespace zk {

uint8_t get_object_layer(int32_t p) {
    uint8_t layer = state.layers.current_layer;
    // Only a record's 0 becomes 1.
    if (visit_record(p, [&](auto& r) { layer = r.layer; }) && layer == 0) layer = 1;
    return layer;
}

}  // namespace zk
