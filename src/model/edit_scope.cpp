#include "model/edit_scope.h"

#include "model/object_store.h"
#include "model/services.h"
#include "model/state.h"
#include "model/undo.h"
#include "platform/diagnostics.h"

namespace zk {

EditScope::EditScope(EditKind kind, bool redraw)
    : kind_(kind), redraw_(redraw), modified_before_(state.document.drawing_modified) {
    const int8_t before = store.undo_step_current;
    if (kind == EditKind::in_place) {
        snapshot_selection_for_undo();
    } else if (kind == EditKind::new_objects) {
        begin_undo_step();
        if (store.object_count == store.object_positions_used) appended_after_ = store.object_count;
    }
    // A snapshot of nothing, or one that continues a drag, opens no step.
    if (store.undo_step_current != before) step_ = store.undo_step_current;
}

void EditScope::abandon() {
    if (abandoned_) return;
    abandoned_ = true;
    // A scope without a step of its own cannot take back the step it joined.
    if (kind_ == EditKind::in_place || kind_ == EditKind::new_objects) abandon_current_step();
    state.document.drawing_modified = modified_before_;
}

// The command's step goes with what it had done of it. The emergency save
// may have taken it back already (the store could not grow); then the step
// is forgotten as abandon() forgets it, so that no redo brings the half-done
// edit back.
void EditScope::take_back_failed_edit() noexcept {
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
    const bool failed = abandoned_ || std::uncaught_exceptions() > uncaught_;
    // A step that only added objects at the end (and took others out by their
    // step bytes, which say so themselves), and undo and redo, which only
    // swap step bytes, name what the spatial index must look at; whatever
    // else a command did, also when it failed half-way, has the index look
    // at the whole store again.
    const bool only_appended = !failed && appended_after_ >= 0 &&
                               store.object_count == store.object_positions_used &&
                               store.object_count >= appended_after_;
    const bool named = only_appended || (!failed && kind_ == EditKind::history);
    if (only_appended)
        for (int32_t p = appended_after_ + 1; p <= store.object_count; ++p) note_geometry_changed(p);
    else if (!named)
        note_geometry_changed();
    if (failed) {
        if (!abandoned_) take_back_failed_edit();
        return;
    }
    state.document.drawing_modified = 1;
    ++state.document.store_change_count;
    if (named) ++geometry_journal.scoped_changes;
    if (redraw_) call_hook(services.redraw);
}

}  // namespace zk
