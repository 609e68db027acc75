#pragma once
// The empty drawing every benchmark builds on: no objects, undo at its first
// step, the view at zoom 1 and origin (0, 0) (creator arguments are view
// pixels), layer 1 and its first sub-layer current.

#include "model/state/state.h"
#include "model/store/object_store.h"

namespace zk::bench {

inline void start_empty_drawing() {
    clear_all_objects();
    reset_object_store();
    store.undo_step_current = 1;
    store.undo_step_newest = 1;
    state.view.zoom_factor = 1;
    state.view.view_origin = {0, 0};
    state.layers.current_layer = 1;
    state.layers.current_sub_layer = 1;
    state.layers.layer_active_sub_layer[1] = 1;
}

// An A3 sheet in the middle of the drawing space.
inline void place_a3_sheet() {
    state.sheet.sheet_width = 420;
    state.sheet.sheet_height = 297;
    state.sheet.sheet_origin_x = (10000 - 420) / 2;
    state.sheet.sheet_origin_y = (10000 - 297) / 2;
}

}  // namespace zk::bench
