#include "model/edits/edit_scope.h"

#include "model/edits/undo.h"
#include "model/geometry/drawing_range.h"
#include "model/selection/closed_objects.h"
#include "model/selection/extents.h"
#include "model/state/services.h"
#include "model/state/state.h"
#include "model/store/object_store.h"
#include "platform/diagnostics.h"
#include "platform/large_block.h"
#include "platform/message.h"

namespace zk {

namespace {

bool nothing_selected() {
    for (int32_t p = 1; p <= store.object_positions_used; ++p)
        if (store.object_selected[size_t(p)]) return false;
    return true;
}

void name_stamped_objects() {
    const ObjectStore& s = store;
    const int8_t c = s.undo_step_current;
    const int32_t n = s.object_positions_used;
    for (int32_t p = 1; p <= n; ++p) {
        const int8_t step = s.object_step[size_t(p)];
        if (step == c || step == -c || s.object_selected[size_t(p)]) note_geometry_changed(p);
    }
}

unsigned long steps_taken_back = 0;

}  // namespace

unsigned long edit_steps_taken_back() noexcept { return steps_taken_back; }

EditScope::EditScope(EditKind kind, bool redraw, Tables tables, Gather gather)
    : kind_(kind), redraw_(redraw), modified_before_(state.document.drawing_modified) {
    const int8_t before = store.undo_step_current;
    const bool own_step = kind == EditKind::in_place || kind == EditKind::new_objects;
    if (tables == Tables::kept && own_step) {
        tables_.emplace();
        // Never the continuation of a drag's step: the command's step is its own.
        state.document.last_snapshot_state = -1;
    }
    if (kind == EditKind::in_place && state.selection.grip_marks_shown == 1) grips_before_ = state.selection.grip_points;
    // Only a change of the tables (a new scale, a layer deleted) takes every
    // object it concerns along, unless it says what it gathers: they follow
    // their layer.
    const bool gathers = own_step && !state.ops.rescaling_for_scale_change &&
                         (gather != Gather::by_kind || (kind == EditKind::in_place && tables != Tables::kept));
    if (gathers && release_closed_to_edits()) {
        compute_selection_extents();
        if (nothing_selected()) {
            // Nothing is left to change: no step, and the drawing stays unmodified.
            abandoned_ = true;
            return;
        }
    }
    if (kind == EditKind::in_place) {
        snapshot_selection_for_undo();
    } else if (kind == EditKind::new_objects) {
        begin_undo_step();
        if (store.object_count == store.object_positions_used) appended_after_ = store.object_count;
    }
    // A snapshot of nothing, or one that continues a drag, opens no step;
    // the tables are held by one all the same.
    if (tables_ && store.undo_step_current == before) begin_undo_step();
    if (store.undo_step_current != before) step_ = store.undo_step_current;
}

void EditScope::abandon() {
    if (abandoned_) return;
    abandoned_ = true;
    // A scope without a step of its own cannot take back the step it joined.
    if (kind_ == EditKind::in_place || kind_ == EditKind::new_objects) abandon_current_step();
    if (tables_) tables_->put_back();
    state.document.drawing_modified = modified_before_;
}

bool EditScope::kept_inside_drawing_range() {
    if (abandoned_ || !range_checked_ || step_ == 0 || store.undo_step_current != step_) return !abandoned_;
    // Objects only appended are the ones past the count the step began with.
    const int32_t first = appended_after_ >= 0 && store.object_count == store.object_positions_used &&
                                  store.object_count >= appended_after_
                              ? appended_after_ + 1
                              : 1;
    if (step_objects_inside_drawing_range(first)) {
        range_checked_ = false;  // asked for as the command ends: closing need not look again
        return true;
    }
    take_back_whole_step();
    show_message(msg_beyond_drawing_range, MessageKind::Warning);
    return false;
}

void EditScope::take_back_whole_step() {
    // An edit in place changed the selected objects and kept their old
    // state for undo: that comes back, and stays selected for the next try
    // (the mark moves with it as the step's positions close up).
    if (kind_ == EditKind::in_place) {
        const int8_t kept = int8_t(-step_);
        for (int32_t p = 1; p <= store.object_positions_used; ++p)
            if (get_object_step(p) == kept) set_object_selected(p, 1);
    }
    abandon();
    if (grips_before_) state.selection.grip_points = std::move(*grips_before_);
    compute_selection_extents();
    // The command may have shown its change already.
    if (redraw_) {
        try {
            call_hook(services.redraw);
        } catch (...) {
            note_current_exception("edit: redraw");
        }
    }
}

// The command's step goes with what it had done of it. The emergency save
// may have taken it back already (the store could not grow); then the step
// is forgotten as abandon() forgets it, so that no redo brings the half-done
// edit back.
void EditScope::take_back_failed_edit() noexcept {
    ++steps_taken_back;
    try {
        ObjectStore& s = store;
        if (step_ != 0 && s.undo_step_current == step_) {
            abandon();
        } else if (step_ != 0 && s.undo_step_current == step_ - 1 && s.undo_step_newest >= step_) {
            s.undo_step_current = step_;
            drop_redo_branch();
            s.undo_step_current = int8_t(step_ - 1);
            s.undo_step_newest = s.undo_step_current;
        }
    } catch (...) {
        record_current_exception("edit: taking back a failed command");
    }
}

EditScope::~EditScope() {
    // A command that failed with an exception is taken back below; marking
    // or redrawing a half-done edit helps nobody.
    const bool thrown = std::uncaught_exceptions() > uncaught_;
    // An allocation refused while the step was under way, and let through
    // on the new handler's part of the memory reserve, stops the command all
    // the same: its step is taken back as a step under way is when memory
    // runs out, and the end of the command tells the user.
    if (!thrown && !abandoned_ && step_ != 0 && store.undo_step_current == step_ &&
        memory_shortages_covered() != shortages_at_open_ && !state.ops.skip_preview_picture) {
        ++steps_taken_back;
        try {
            take_back_whole_step();
        } catch (...) {
            note_current_exception("edit: taken back for the shortage of memory");
            take_back_failed_edit();
            return;
        }
    }
    if (!thrown && !abandoned_) {
        try {
            kept_inside_drawing_range();
        } catch (...) {
            note_current_exception("edit: drawing range");
        }
    }
    const bool failed = abandoned_ || thrown;
    // The step holds what the command changed of the tables; a command
    // taken back leaves them as they were.
    if (tables_) {
        try {
            if (failed)
                tables_->put_back();
            else
                tables_->hold();
        } catch (...) {
            // A change the step cannot hold is not kept: the command is taken back.
            note_current_exception("edit: the layer table and sheet");
            take_back_failed_edit();
            return;
        }
    }
    // What a command changed is what its step carries: the objects it added
    // (named as they were given their identities), the objects it stamped
    // with its step (the originals an edit in place changes, their copies,
    // the objects it took out) and the selection it worked on. Those are
    // named for the spatial index, and undo and redo name the step bytes
    // they swap. A change without a step of its own (a layer rescaled, the
    // whole drawing shifted), and a command that failed half-way, have the
    // index look at the whole store again. A command abandoned took its step
    // back through the step bytes and the removals, which name themselves.
    const bool only_appended = !failed && appended_after_ >= 0 &&
                               store.object_count == store.object_positions_used &&
                               store.object_count >= appended_after_;
    const bool named = !thrown && kind_ != EditKind::no_step;
    if (named && !only_appended && kind_ != EditKind::history) name_stamped_objects();
    if (!named) note_geometry_changed();
    // The edit has ended, done or taken back: an unexpected end from here on
    // keeps what it did.
    if (step_ != 0) end_undo_step(step_);
    if (failed) {
        if (!abandoned_) take_back_failed_edit();
        return;
    }
    state.document.drawing_modified = 1;
    ++state.document.store_change_count;
    if (named) ++geometry_journal.scoped_changes;
    // The edit is done and marked: a redraw that finds no memory is recorded
    // (the next one shows the drawing), it must not end the program here.
    if (redraw_) {
        try {
            call_hook(services.redraw);
        } catch (...) {
            note_current_exception("edit: redraw");
        }
    }
}

}  // namespace zk
