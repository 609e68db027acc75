#pragma once
// The drawing the layout and index-box tests start each case from.

#include "model/selection/picking.h"
#include "model/state/services.h"
#include "model/state/state.h"
#include "model/store/object_store.h"
#include "test_support.h"

namespace zk::test {

// An empty drawing with layer 1 current and shown, the first undo step open,
// no tool running and none of the renderer's hooks in the model: a test
// installs the hooks it measures with, so that a case never sees those of
// the case before.
inline void start_fresh_drawing() {
    reset_model();
    services = Services{};
    picking_state = PickingState{};
    store.undo_step_current = 1;
    store.undo_step_newest = 1;
    state.layers.current_layer = 1;
    state.layers.current_sub_layer = 1;
    state.layers.layer_active_sub_layer[1] = 1;
    state.layers.layer_visible[1] = 1;
    state.layers.layer_display_mode = 1;
    state.snap.snap_radius_px = 5;
    state.tool.tool_state = 100;
}

}  // namespace zk::test
