#pragma once
// The commands "Schritt zurück" and "Schritt vor": each changes the drawing
// inside an edit scope of its own, over the history kept in model/edits/undo.h.
//
//   undo_step, redo_step          the commands "Schritt zurück" and "Schritt vor"

namespace zk {

void undo_step();
void redo_step();

}  // namespace zk
