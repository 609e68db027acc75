/*
 * Groups objects by placing a start and an end marker round them in the store, takes such pairs
 * away again, and keeps a group's box in its start record. No member list exists: what lies
 * between two markers belongs to the group, and nesting depth tells which markers pair up. The two
 * _command functions check the selection and open an EditScope before they call the plain
 * versions. Selection flags and the selection box in `state` are shared working data here, so the
 * box must be up to date before a group is made.
 */
#include "model/store/groups.h"

#include <algorithm>

#include "model/edits/drawing_order.h"
#include "model/edits/edit_scope.h"
#include "model/geometry/view_transform.h"
#include "model/selection/extents.h"
#include "model/selection/selection.h"
#include "model/state/services.h"
#include "model/state/state.h"
#include "model/store/accessors.h"
#include "model/store/object_store.h"

namespace zk {

int32_t insert_group_start() { return insert_group_start(state.layers.current_layer, state.layers.current_sub_layer); }

int32_t insert_group_start(uint8_t layer, uint8_t sub_layer) {
    // Everything that takes memory comes before the position: a start in the
    // store that its caller has not stamped yet would stand without an end.
    std::string name = state.attributes.next_group_name;
    const int32_t slot = find_free_slot(store.group_records, 1);
    const int32_t p = insert_position(kind_group_start);
    tgruppendaten& g = store.group_records.emplace(slot);
    store.object_record_index[size_t(p)] = slot;
    // The group's box is copied from the selection box as it stands, so callers compute the
    // extents first, as group_selection_command does.
    g.min_x = state.selection.selection_box.min_x;
    g.min_y = state.selection.selection_box.min_y;
    g.max_x = state.selection.selection_box.max_x;
    g.max_y = state.selection.selection_box.max_y;
    g.sub_layer = sub_layer;
    g.layer = layer;
    // Moved, not copied: the memory for the name was taken before the position went in.
    g.name = std::move(name);
    return p;
}

int32_t insert_group_end() {
    const int32_t p = insert_position(kind_group_end);
    // An end marker has no record of its own; name, layer and box are found in the matching start.
    store.object_record_index[size_t(p)] = 0;
    return p;
}

namespace {

// False for an empty selection as well as for one made up of guide lines alone, so neither can
// become a group.
bool selection_has_non_guide_line() {
    for (int32_t p = 1; p <= store.object_count; ++p)
        if (is_object_selected(p) && !is_line_guide_line(p)) return true;
    return false;
}

bool selection_has_group_start() {
    for (int32_t p = 1; p <= store.object_count; ++p)
        if (is_object_selected(p) && get_object_kind(p) == kind_group_start) return true;
    return false;
}

void stamp_marker(int32_t p) {
    set_object_step(p, store.undo_step_current);
    set_object_prev_step(p, 0);
}

}  // namespace

bool group_selection(bool leave_start_unselected) {
    if (!selection_has_non_guide_line()) return false;
    const int32_t start = insert_group_start();
    set_object_selected(start, leave_start_unselected ? 0 : 1);
    stamp_marker(start);
    bring_selection_to_front(true);
    // Inserted only after the selection has been moved, so that the end marker follows the
    // members.
    const int32_t end = insert_group_end();
    set_object_selected(end, 1);
    stamp_marker(end);
    return true;
}

void ungroup_selection() {
    ObjectStore& s = store;
    if (state.selection.something_selected != 1 || s.object_count <= 0) return;
    const int32_t count = s.object_count;
    const int32_t used = s.object_positions_used;
    int32_t level = 0, kept = 0;
    for (int32_t r = 1; r <= used; ++r) {
        bool remove = false;
        if (r <= count && is_object_selected(r)) {
            switch (get_object_kind(r)) {
                case kind_group_start:
                    // Tested before the level rises, while the end is tested before it falls, so
                    // both pick the outermost pair. Start, start, end, end meet levels 0, 1, 2, 1:
                    // the first and last go, and the inner group survives.
                    remove = level == 0;
                    ++level;
                    break;
                case kind_group_end:
                    remove = level == 1;
                    --level;
                    break;
                // Level 1 means directly inside the group being dissolved: its auxiliary lines go
                // and its wall lines become plain lines. Those of a nested group, at level 2 or
                // deeper, stay as they are.
                case kind_wall_aux_line: remove = level == 1; break;
                case kind_wall_line:
                    if (level == 1) set_object_kind(r, kind_line);
                    break;
                default: break;
            }
        }
        if (remove) {
            // The record is released while position r still refers to it; a later object may then
            // be copied over the position.
            free_object_record(r);
            continue;
        }
        ++kept;
        // Closes the gaps. `kept` never passes r, so a copy overwrites only positions already
        // dealt with.
        if (kept != r) {
            copy_lasting_state(r, kept);
            s.object_mark[size_t(kept)] = s.object_mark[size_t(r)];
            s.object_drawn[size_t(kept)] = s.object_drawn[size_t(r)];
            s.object_snap_candidate[size_t(kept)] = s.object_snap_candidate[size_t(r)];
        }
    }
    // Only positions up to `count` can be removed, so both counters drop by the same number: count
    // 8 and used 10 with two removed give 6 and 8.
    s.object_count = count - (used - kept);
    s.object_positions_used = kept;
    deselect_all();
    call_hook(services.erase_selection_frame);
}

bool group_selection_command() {
    if (!selection_has_non_guide_line()) return false;
    // insert_group_start copies the selection box, so it has to be current before the group is
    // made.
    compute_selection_extents();
    EditScope scope(EditKind::in_place);
    if (scope.abandoned()) return false;
    group_selection();
    compute_selection_extents();
    return true;
}

bool ungroup_selection_command() {
    if (state.selection.something_selected != 1 || !selection_has_group_start()) return false;
    EditScope scope(EditKind::in_place);
    if (scope.abandoned()) return false;
    ungroup_selection();
    return true;
}

// ---- group box

void update_group_box(int32_t p) { update_group_box(p, current_view()); }

void update_group_box(int32_t p, const ViewTransform& view) {
    state.ops.group_box_update_running = 1;
    const int32_t used = store.object_positions_used;
    // The extents are computed from the selection flags, so the user's selection is set aside here
    // and the members are selected in its place.
    for (int32_t i = 1; i <= used; ++i) store.object_selection_scratch[size_t(i)] = store.object_selected[size_t(i)];
    deselect_all();

    const bool importing = state.ops.import_group_closing != 0;
    int32_t group_start = 0;
    // Starts at 1 for the end marker at p, from which the walk goes back. A nested end raises it
    // to 2 and its start lowers it to 1, so only the matching start reaches 0.
    int depth = 1;
    for (int32_t i = std::min(p - 1, used); i >= 1; --i) {
        const bool live = is_object_live(i);
        const TObjectKind k = get_object_kind(i);
        if (live && k == kind_group_start) {
            if (--depth == 0) {
                group_start = i;
                break;
            }
        } else if (live && k == kind_group_end) {
            ++depth;
        } else if (live) {
            store.object_selected[size_t(i)] = 1;
        }
        // While importing, markers and objects that are not live are selected too. That selection
        // is left standing for the caller: no box is written and the saved flags are not put back.
        if (importing) store.object_selected[size_t(i)] = 1;
    }

    compute_selection_extents(view);

    if (!importing) {
        // Only a group start takes the box: a walk that ran out at position 1
        // without closing the group leaves every record alone.
        if (group_start != 0) {
            if (auto* g = record_at<tgruppendaten>(group_start)) {
                g->min_x = state.selection.selection_box.min_x;
                g->min_y = state.selection.selection_box.min_y;
                g->max_x = state.selection.selection_box.max_x;
                g->max_y = state.selection.selection_box.max_y;
            }
        }
        for (int32_t i = 1; i <= used; ++i)
            store.object_selected[size_t(i)] = store.object_selection_scratch[size_t(i)];
    }
    state.ops.group_box_update_running = 0;
    // Cleared on each call, so a request for the import behaviour holds for one call only.
    state.ops.import_group_closing = 0;
}

}  // namespace zk
