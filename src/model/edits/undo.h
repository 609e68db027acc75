#pragma once
// Undo and redo. The history lives in the store: every object carries two
// signed step bytes (s, t); an object is live while 1 <= s <= the current
// step. Undo and redo move the current step and swap the bytes of the objects
// concerned; an edit in place keeps a dead copy of the object as it was.
//
//   clamp_undo_depth              a depth setting brought to an offered one (10, 50, 100)
//   reset_undo_history            new drawing: no steps
//   begin_undo_step               opens a step (drops the redo branch, forgets old steps, purges)
//   end_undo_step                 the command that opened it has ended: the step is finished
//   (the commands undo_step, redo_step: model/edits/undo_commands.h)
//   snapshot_selection_for_undo   keeps copies of the selection before an edit in place
//   purge_removed_objects         physical removal of forgotten and abandoned objects
//   drop_redo_branch              forgets the steps that were undone
//   abandon_current_step          the current step undone and forgotten (a command that changed nothing)
//   make_history_base             the drawing as it stands came in whole: undo goes no lower
//   show_history_command_states   the undo and redo commands as the history stands
//   UndoState, undo_state         whether the undo and redo commands are enabled
//   set_command_states            sets them and tells the window

#include <cstdint>

namespace zk {

struct UndoState {
    bool undo_enabled = false;
    bool redo_enabled = false;
};
extern UndoState undo_state;

// Sets undo_state and tells the window which of the two commands it offers.
void set_command_states(bool undo, bool redo);

// The depths the options offer are 10, 50 and 100 steps; any other setting
// goes up to the next of them (beyond 100 to 100). The store keeps up to
// depth + 10 steps, which must fit a signed step byte.
uint8_t clamp_undo_depth(int depth);

void reset_undo_history();
// The step opened here is under way (store.step_under_way) until its
// command calls end_undo_step: an unexpected end of the program takes back a
// step under way, never a finished one.
void begin_undo_step();
void end_undo_step(int8_t step);
void snapshot_selection_for_undo();
void purge_removed_objects();
void drop_redo_branch();

// Undoes the current step and forgets it, as if it had never been opened.
void abandon_current_step();

// The drawing as it now stands came in whole (opened by any way there is):
// it is the history's base, below which undo does not go. Undo is off, and
// redo while nothing lies above the current step.
void make_history_base();
// Enables undo and redo as the history stands: undo above the base (and not
// at step 1 once later steps exist), redo while undone steps lie above.
void show_history_command_states();

}  // namespace zk
