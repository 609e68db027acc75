#include "model/edit_scope.h"

#include "model/object_store.h"
#include "model/services.h"
#include "model/state.h"
#include "model/undo.h"

namespace zk {

EditScope::EditScope(EditKind kind, bool redraw) : redraw_(redraw), modified_before_(state.drawing_modified) {
    if (kind == EditKind::in_place)
        snapshot_selection_for_undo();
    else
        begin_undo_step();
}

void EditScope::abandon() {
    if (abandoned_) return;
    abandoned_ = true;
    abandon_current_step();
    state.drawing_modified = modified_before_;
}

EditScope::~EditScope() {
    // Whatever the command did, also when it failed half-way, the spatial
    // index looks at the store again.
    note_geometry_changed();
    // A command that failed with an exception leaves its step to the
    // emergency path; marking or redrawing a half-done edit helps nobody.
    if (abandoned_ || std::uncaught_exceptions() > uncaught_) return;
    state.drawing_modified = 1;
    ++state.store_change_count;
    if (redraw_) call_hook(services.redraw);
}

}  // namespace zk
