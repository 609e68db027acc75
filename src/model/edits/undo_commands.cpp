#include "model/edits/undo_commands.h"

#include "model/edits/edit_scope.h"
#include "model/edits/step_tables.h"
#include "model/edits/undo.h"
#include "model/store/object_store.h"

namespace zk {

void undo_step() {
    ObjectStore& s = store;
    // The drawing as it came in (opened, read from the command line, ...) is
    // the history's base: no undo takes it away.
    if (s.undo_step_current > s.undo_step_floor) {
        // Undo changes the drawing as any edit does; the caller redraws.
        EditScope scope(EditKind::history, false);
        const int8_t undone = s.undo_step_current;
        roll_back_current_step();
        tables_step_undone(undone);
    }
    const bool undo_off = s.undo_step_current <= s.undo_step_floor ||
                          (s.undo_step_current == 1 && s.undo_step_newest > 1);
    set_command_states(undo_off ? false : undo_state.undo_enabled, true);
}

void redo_step() {
    ObjectStore& s = store;
    bool undo = undo_state.undo_enabled;
    if (s.undo_step_current < s.undo_step_newest) {
        EditScope scope(EditKind::history, false);
        s.undo_step_current = int8_t(s.undo_step_current + 1);
        const int8_t redone = int8_t(-s.undo_step_current);
        for (int32_t p = 1; p <= s.object_positions_used; ++p)
            if (get_object_prev_step(p) == redone || get_object_step(p) == redone) swap_step_bytes(p);
        tables_step_redone(s.undo_step_current);
        undo = true;
    }
    const bool redo = s.undo_step_current == s.undo_step_newest ? false : undo_state.redo_enabled;
    set_command_states(undo, redo);
}

}  // namespace zk
