#include "model/edits/undo.h"

#include <algorithm>
#include <exception>
#include <vector>

#include "model/edits/step_tables.h"
#include "model/state/services.h"
#include "model/state/state.h"
#include "model/state/tool_numbers.h"
#include "model/store/integrity.h"
#include "model/store/object_store.h"
#include "platform/diagnostics.h"

namespace zk {

UndoState undo_state;

void set_command_states(bool undo, bool redo) {
    undo_state.undo_enabled = undo;
    undo_state.redo_enabled = redo;
    call_hook(services.undo_commands_enabled, undo, redo);
}

namespace {

// Moves every per-position entry that travels with an object in the undo
// operations (the transient drawn and snap flags too).
void move_position(int32_t from, int32_t to) {
    copy_lasting_state(from, to);
    ObjectStore& s = store;
    const size_t f = size_t(from), t = size_t(to);
    s.object_mark[t] = s.object_mark[f];
    s.object_drawn[t] = s.object_drawn[f];
    s.object_snap_candidate[t] = s.object_snap_candidate[f];
}

// Removes every position 1..object_positions_used for which `doomed` holds,
// freeing its record and closing the gap; the others keep their order. One
// pass, however many runs are removed.
template <class Pred>
void remove_positions_if(Pred doomed) {
    ObjectStore& s = store;
    const int32_t used = s.object_positions_used;
    int32_t kept = 0;
    for (int32_t r = 1; r <= used; ++r) {
        if (doomed(r)) {
            free_object_record(r);
            continue;
        }
        ++kept;
        if (kept != r) move_position(r, kept);
    }
    const int32_t removed = used - kept;
    s.object_positions_used = kept;
    s.object_count = std::clamp(s.object_count - removed, 0, kept);
}

// operation_busy while positions move, as it was before (a long edit around
// stays busy).
struct BusyWhileMoving {
    uint8_t before = state.ops.operation_busy;
    BusyWhileMoving() { state.ops.operation_busy = 1; }
    ~BusyWhileMoving() { state.ops.operation_busy = before; }
};

// Record tables, for the slot search hints of the snapshot.
int table_of_kind(TObjectKind k) {
    if (is_line_kind(k)) return 0;
    if (is_polygon_record_kind(k)) return 1;
    switch (k) {
        case kind_arc: return 2;
        case kind_bezier: return 3;
        case kind_dimension: return 4;
        case kind_group_start: return 5;
        case kind_text: return 6;
        case kind_flowing_text: return 7;
        case kind_bitmap: return 8;
        case kind_metafile: return 9;
        default: return 10;
    }
}

// Inserts a copy of every selected object right after the run of selected
// objects it belongs to, and stamps originals and copies with the current
// step. The records are copied before any position moves, so a failure
// leaves the positions as they were.
void copy_selected_runs() {
    ObjectStore& s = store;
    const int32_t count = s.object_count;
    const int32_t used = s.object_positions_used;
    int32_t selected = 0;
    for (int32_t p = 1; p <= count; ++p)
        if (s.object_selected[size_t(p)]) ++selected;
    if (selected == 0) return;

    while (used + selected >= s.object_capacity) grow_object_arrays();

    std::vector<int32_t> copy_slots;
    copy_slots.reserve(size_t(selected));
    int32_t hints[11] = {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1};
    try {
        for (int32_t p = 1; p <= count; ++p) {
            if (!s.object_selected[size_t(p)]) continue;
            int32_t& hint = hints[table_of_kind(get_object_kind(p))];
            const int32_t slot = clone_object_record(p, hint);
            if (slot > 0) hint = slot + 1;
            copy_slots.push_back(slot);
        }
    } catch (...) {
        int32_t k = 0;
        for (int32_t p = 1; p <= count && k < int32_t(copy_slots.size()); ++p) {
            if (!s.object_selected[size_t(p)]) continue;
            if (copy_slots[size_t(k)] > 0) free_record_slot(get_object_kind(p), copy_slots[size_t(k)]);
            ++k;
        }
        throw;
    }

    const int8_t step = s.undo_step_current;
    // From the top down: every position moves up by the number of selected
    // positions below it (itself excluded), each copy lands right after its run.
    int32_t dst = used + selected;
    int32_t k = selected;  // copies still to place
    for (int32_t r = used; r >= 1;) {
        if (r > count || !s.object_selected[size_t(r)]) {
            move_position(r, dst);
            --dst;
            --r;
            continue;
        }
        int32_t first = r;
        while (first > 1 && s.object_selected[size_t(first - 1)]) --first;
        const int32_t n = r - first + 1;
        // Copies of first..r at dst-n+1..dst.
        for (int32_t o = r; o >= first; --o) {
            const size_t c = size_t(dst - (r - o));
            const size_t src = size_t(o);
            --k;
            s.object_kinds[c] = s.object_kinds[src];
            s.object_record_index[c] = copy_slots[size_t(k)];
            s.object_fixed[c] = s.object_fixed[src];
            s.object_selected[c] = 0;
            s.object_saved_selection[c] = 0;
            s.object_mark[c] = 0;
            s.object_drawn[c] = s.object_drawn[src];
            s.object_snap_candidate[c] = s.object_snap_candidate[src];
            s.object_prev_step[c] = s.object_step[src];
            s.object_step[c] = int8_t(-step);
            give_new_index_id(int32_t(c));
        }
        dst -= n;
        // The originals, moved up from the top so none is overwritten unread.
        for (int32_t o = r; o >= first; --o) {
            move_position(o, dst);
            s.object_step[size_t(dst)] = step;
            s.object_prev_step[size_t(dst)] = int8_t(-step);
            --dst;
        }
        r = first - 1;
    }
    s.object_positions_used = used + selected;
    s.object_count = count + selected;
}

int32_t next_selected_after(int32_t p) {
    for (int32_t q = p + 1; q <= store.object_count; ++q)
        if (is_object_selected(q)) return q;
    return 0;
}

// The picked positions moved with the copies: find them again by their
// selected flags.
void refind_picked_positions() {
    if (state.selection.first_picked_pos != 0 || state.selection.second_picked_pos != 0) {
        const int32_t a = next_selected_after(0);
        const int32_t b = a != 0 ? next_selected_after(a) : 0;
        if (state.selection.first_picked_pos < state.selection.second_picked_pos ||
            state.selection.second_picked_pos == 0) {
            if (a != 0) state.selection.first_picked_pos = a;
            if (b != 0) state.selection.second_picked_pos = b;
        } else {
            if (a != 0) state.selection.second_picked_pos = a;
            if (b != 0) state.selection.first_picked_pos = b;
        }
    }
    if (state.selection.selected_bitmap_object != 0) {
        if (const int32_t a = next_selected_after(0); a != 0) state.selection.selected_bitmap_object = a;
    }
}

// Forgets the ten oldest steps: all step numbers move down by ten; objects
// removed in a forgotten step are marked -1 for the purge.
void forget_oldest_steps() {
    // Every object stays live or not as it was (the current step moves down
    // with the others): the spatial index has nothing to catch up but the
    // counters, which it compares itself.
    ObjectStore& s = store;
    for (int32_t p = 1; p <= s.object_positions_used; ++p) {
        int step = s.object_step[size_t(p)];
        if (step > 0) {
            step = std::max(step - 10, 1);
        } else if (step < 0) {
            step += 10;
            if (step >= 0) step = -1;
        }
        s.object_step[size_t(p)] = int8_t(step);
        int prev = s.object_prev_step[size_t(p)];
        if (prev > 0) {
            prev = std::max(prev - 10, 1);
        } else if (prev < 0) {
            prev += 10;
            if (prev >= 0) prev = 0;
        }
        s.object_prev_step[size_t(p)] = int8_t(prev);
    }
    s.undo_step_current = int8_t(s.undo_step_current - 10);
    s.undo_step_newest = int8_t(s.undo_step_newest - 10);
    // The drawing as it came in lies in the oldest steps: it stays below undo.
    s.undo_step_floor = int8_t(s.undo_step_floor > 10 ? s.undo_step_floor - 10 : std::min<int>(s.undo_step_floor, 1));
    tables_steps_forgotten(10);
}

}  // namespace

uint8_t clamp_undo_depth(int depth) {
    // As the settings reader does: up to the next offered depth, and beyond
    // the deepest to it.
    if (depth <= 10) return 10;
    if (depth <= 50) return 50;
    return 100;
}

void reset_undo_history() {
    ObjectStore& s = store;
    const size_t n = std::min(s.object_step.size(), size_t(s.object_capacity) + 1);
    zero_positions(s.object_step, n);
    zero_positions(s.object_prev_step, n);
    s.undo_step_current = 0;
    s.undo_step_newest = 0;
    s.undo_step_floor = 0;
    forget_table_changes();
    s.step_under_way = 0;
    set_command_states(false, false);
}

void begin_undo_step() {
    ObjectStore& s = store;
    const int depth = clamp_undo_depth(state.settings.undo_depth_setting);
    s.undo_step_current = int8_t(s.undo_step_current + 1);
    if (s.undo_step_current <= s.undo_step_newest) drop_redo_branch();
    s.undo_step_newest = s.undo_step_current;
    if (s.undo_step_current > depth + 10) forget_oldest_steps();
    tables_step_begun(s.undo_step_current);
    // Under way from here until its command ends it (end_undo_step).
    s.step_under_way = s.undo_step_current;
    purge_removed_objects();
    set_command_states(true, false);
}

void end_undo_step(int8_t step) {
    if (store.step_under_way == step) store.step_under_way = 0;
}

void purge_removed_objects() {
    // A lone object of an abandoned step is purged too: left in place it would
    // come back to life as soon as the new step reaches its number.
    if (store.object_positions_used < 1) return;
    const BusyWhileMoving busy;
    const int8_t newest = store.undo_step_newest;
    remove_positions_if([newest](int32_t p) {
        const int8_t s = get_object_step(p);
        return s == -1 || s >= newest;
    });
}

void drop_redo_branch() {
    ObjectStore& s = store;
    if (s.object_positions_used <= 0) return;
    const BusyWhileMoving busy;
    const int8_t c = s.undo_step_current;
    if (s.object_count == 1 && s.object_positions_used == 1 && s.undo_step_newest == 1) {
        free_object_record(1);
        s.object_count = 0;
        s.object_positions_used = 0;
    } else {
        // A swap that belonged to an undone step is forgotten; objects edited
        // in place in an undone step go.
        remove_positions_if([c](int32_t p) {
            if (get_object_prev_step(p) <= -c) set_object_prev_step(p, 0);
            return get_object_prev_step(p) >= c;
        });
    }
}

void abandon_current_step() {
    ObjectStore& s = store;
    if (s.undo_step_current <= 0) return;
    tables_step_abandoned(s.undo_step_current);
    roll_back_current_step();
    // The step is dropped as a new step drops an undone one: with the current
    // step standing at its number while the branch goes.
    s.undo_step_current = int8_t(s.undo_step_current + 1);
    const int8_t abandoned = s.undo_step_current;
    drop_redo_branch();
    // The objects the step added go now rather than at the next step: a
    // command that failed half-way may have added half a group, and its
    // start without its end would read as a broken group structure.
    if (s.object_positions_used > 0) {
        const BusyWhileMoving busy;
        remove_positions_if([abandoned](int32_t p) { return get_object_step(p) >= abandoned; });
    }
    s.undo_step_current = int8_t(s.undo_step_current - 1);
    s.undo_step_newest = s.undo_step_current;
    set_command_states(s.undo_step_current > s.undo_step_floor, false);
}

void make_history_base() {
    ObjectStore& s = store;
    s.undo_step_floor = s.undo_step_current;
    set_command_states(false, s.undo_step_newest > s.undo_step_current);
}

void show_history_command_states() {
    const ObjectStore& s = store;
    const bool undo = s.undo_step_current > s.undo_step_floor && !(s.undo_step_current == 1 && s.undo_step_newest > 1);
    set_command_states(undo, s.undo_step_newest > s.undo_step_current);
}

void snapshot_selection_for_undo() {
    call_hook(services.wait_cursor, true);
    try {
        const bool same_drag = state.tool.tool_state == tool_move_selection && state.document.last_snapshot_state == tool_move_selection && state.tool.ctrl_held != 1;
        if (!same_drag) {
            if (store.object_count > 0) {
                begin_undo_step();
                copy_selected_runs();
            }
            refind_picked_positions();
        }
        state.document.last_snapshot_state = state.tool.tool_state;
    } catch (const std::exception&) {
        record_current_exception("snapshot");
        // The step that was opened is rolled back in the copy.
        emergency_save();
    }
    call_hook(services.wait_cursor, false);
}

}  // namespace zk
