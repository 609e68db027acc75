/*
 * Puts the start and end markers of a group into the object store and flags the drawing as
 * modified.
 */
#include "model/groups.h"

#include "model/object_store.h"
#include "model/state.h"

namespace zk {

int32_t insert_group_start() {
    const int32_t slot = find_free_slot(store.group_records, 1);
    const int32_t p = insert_position(kind_group_start);
    tgruppendaten& g = store.group_records.emplace(slot);
    store.object_record_index[size_t(p)] = slot;
    // The box is copied from selection_box as it stands, so that must be up to date before the
    // call.
    g.min_x = state.selection_box.min_x;
    g.min_y = state.selection_box.min_y;
    g.max_x = state.selection_box.max_x;
    g.max_y = state.selection_box.max_y;
    g.sub_layer = state.current_sub_layer;
    g.layer = state.current_layer;
    g.name = state.next_group_name;
    state.drawing_modified = 1;
    return p;
}

int32_t insert_group_end() {
    const int32_t p = insert_position(kind_group_end);
    // Record slots count from 1, so 0 refers to no record.
    store.object_record_index[size_t(p)] = 0;
    state.drawing_modified = 1;
    return p;
}

}  // namespace zk
