#pragma once
// Undo and redo. The history lives in the store: every object carries two
// signed step bytes (s, t); an object is live while 1 <= s <= the current
// step. Undo and redo move the current step and swap the bytes of the objects
// concerned; an edit in place keeps a dead copy of the object as it was.
//
//   clamp_undo_depth              a depth setting brought to an offered one (10, 50, 100)
//   reset_undo_history            new drawing: no steps
//   begin_undo_step               opens a step (drops the redo branch, forgets old steps, purges)
//   undo_step, redo_step          the commands "Schritt zurück" and "Schritt vor"
//   delete_selection_undoably     removes the selection in a new step (an edit scope of its own)
//   snapshot_selection_for_undo   keeps copies of the selection before an edit in place
//   purge_removed_objects         physical removal of forgotten and abandoned objects
//   drop_redo_branch              forgets the steps that were undone
//   roll_back_current_step        the current step undone, for the emergency save
//   abandon_current_step          the current step undone and forgotten (a command that changed nothing)
//   UndoState, undo_state         whether the undo and redo commands are enabled

#include <cstdint>

namespace zk {

struct UndoState {
    bool undo_enabled = false;
    bool redo_enabled = false;
};
extern UndoState undo_state;

// The depths the options offer are 10, 50 and 100 steps; any other setting
// goes up to the next of them (beyond 100 to 100). The store keeps up to
// depth + 10 steps, which must fit a signed step byte.
uint8_t clamp_undo_depth(int depth);

void reset_undo_history();
void begin_undo_step();
void undo_step();
void redo_step();
void delete_selection_undoably();
void snapshot_selection_for_undo();
void purge_removed_objects();
void drop_redo_branch();

// Lowers the current step by one and swaps the step bytes of its objects as
// undo does, without touching the command states. Nothing at step 0.
void roll_back_current_step();

// Undoes the current step and forgets it, as if it had never been opened.
void abandon_current_step();

}  // namespace zk
