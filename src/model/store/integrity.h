#pragma once
// The emergency save (the integrity check of the store, which ends in it on
// a defect: model/store/store_check.h).
//
//   emergency_save_and_quit    saves the live drawing as "Notsicherung.zkz" and closes the program
//   emergency_save             the same after a failure in the middle of an edit: that step is rolled back
//   emergency_save_at_unexpected_end   the same at an end the program did not choose (std::terminate, a fatal signal)
//   emergency_file_name        where the emergency copy goes

#include <string>

namespace zk {

// For faults found between edits: the drawing is saved as it stands. A second
// call while an emergency save has run does nothing.
void emergency_save_and_quit();

// For faults in the middle of an edit (the store cannot grow, an undo
// snapshot fails): the step under way (current_step_under_way) is rolled
// back first, with what it changed of the layer table and the sheet, unless
// it is the drawing's first step, whose objects are all the drawing has. A
// finished step is never taken back: a command that fails before its step
// opens leaves the user's last edit in the copy.
void emergency_save();

// For an end the program did not choose (std::terminate, a fatal signal):
// every finished step is in the copy; only a step that a command has opened
// and not ended (current_step_under_way) is taken back, as emergency_save
// takes it back. quiet: from a signal handler, which can neither show a
// box nor close a window: the messages go to stderr only, and the caller
// ends the program. A second call while an emergency save has run does
// nothing.
void emergency_save_at_unexpected_end(bool quiet);

// "Notsicherung.zkz" in the folder of the open drawing (the working folder
// for a drawing never saved); when that folder cannot be written, in the
// drawing folder of the settings, else in the home folder. Never in a
// temporary folder, which goes with the program.
std::string emergency_file_name();

}  // namespace zk
