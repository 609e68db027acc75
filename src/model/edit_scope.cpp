#include "model/edit_scope.h"

#include "model/object_store.h"
#include "model/services.h"
#include "model/state.h"
#include "model/undo.h"

namespace zk {

EditScope::EditScope(EditKind kind, bool redraw)
    : kind_(kind), redraw_(redraw), modified_before_(state.document.drawing_modified) {
    if (kind == EditKind::in_place) {
        snapshot_selection_for_undo();
    } else if (kind == EditKind::new_objects) {
        begin_undo_step();
        if (store.object_count == store.object_positions_used) appended_after_ = store.object_count;
    }
}

void EditScope::abandon() {
    if (abandoned_) return;
    abandoned_ = true;
    // A scope without a step of its own cannot take back the step it joined.
    if (kind_ == EditKind::in_place || kind_ == EditKind::new_objects) abandon_current_step();
    state.document.drawing_modified = modified_before_;
}

EditScope::~EditScope() {
    // A command that failed with an exception leaves its step to the
    // emergency path; marking or redrawing a half-done edit helps nobody.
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
    if (failed) return;
    state.document.drawing_modified = 1;
    ++state.document.store_change_count;
    if (named) ++geometry_journal.scoped_changes;
    if (redraw_) call_hook(services.redraw);
}

}  // namespace zk
