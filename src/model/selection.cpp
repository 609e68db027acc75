/*
 * Clears the selection: the per-object flags in the store and the state fields that go with them
 * are reset together.
 */
#include "model/selection.h"

#include <algorithm>

#include "model/object_store.h"
#include "model/services.h"
#include "model/state.h"

namespace zk {

void deselect_all_quiet() {
    if (state.grip_marks_shown) {
        state.grip_edit_active = 0;
        state.grip_marks_shown = 0;
    }
    state.first_picked_pos = 0;
    state.second_picked_pos = 0;
    // Every position up to the capacity, so no stale flag survives a later insertion.
    std::fill(store.object_selected.begin(), store.object_selected.end(), 0);
    std::fill(store.object_mark.begin(), store.object_mark.end(), 0);
    state.something_selected = 0;
    state.marked_objects_present = 0;
    state.grip_count = 0;
    state.large_selection_previews = {};
    state.last_snapshot_state = -1;
    // While one of these four flags is set, the hooks are skipped and only the data above is
    // cleared.
    if (!state.operation_busy && !state.cad_import_pending && !state.import_group_closing &&
        !state.group_box_update_running) {
        call_hook(services.selection_commands_enabled, false);
        call_hook(services.bitmap_commands_enabled, false);
    }
}

// Also ends layer move mode, which the quiet variant leaves as it is.
void deselect_all() {
    deselect_all_quiet();
    state.layer_move_mode = 0;
}

}  // namespace zk
