#pragma once
// Integrity check of the object store and the emergency save.

namespace zk {

// Saves the drawing as an emergency copy after a fault of the store and asks
// the main window to close the program.
void emergency_save();

}  // namespace zk
