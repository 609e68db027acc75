#pragma once
// Integrity check of the object store and the emergency save.
//
//   check_store_integrity      group balance and record reachability; a defect ends in the emergency save
//   set_spatial_index_check    the check also holds the spatial index against a recomputation
//   emergency_save_and_quit    saves the live drawing as "Notsicherung.zkz" and closes the program
//   emergency_save             the same after a failure in the middle of an edit: that step is rolled back
//   emergency_file_name        where the emergency copy goes

#include <string>

namespace zk {

// Tests the group structure and that every object's record can be reached.
// Skipped while positions are moving or a file is read or written.
void check_store_integrity();

// On: the check also compares the spatial index with a full recomputation
// and records a change of the store that the index missed as a fault. A full
// walk per check, so off unless switched on (the tests switch it on).
void set_spatial_index_check(bool on);

// For faults found between edits: the drawing is saved as it stands. A second
// call while an emergency save has run does nothing.
void emergency_save_and_quit();

// For faults in the middle of an edit (the store cannot grow, an undo
// snapshot fails): the step under way is rolled back first, unless it is the
// drawing's first step, whose objects are all the drawing has.
void emergency_save();

// "Notsicherung.zkz" in the folder of the open drawing (the working folder
// for a drawing never saved); when that folder cannot be written, in the
// drawing folder of the settings, else in the home folder. Never in a
// temporary folder, which goes with the program.
std::string emergency_file_name();

}  // namespace zk
