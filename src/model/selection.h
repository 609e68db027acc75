#pragma once
// Selection state and selection commands.

namespace zk {

// Drops the selection of every position, transient marks included.
void deselect_all();
// The same without repaint area and redraw.
void deselect_all_quiet();

}  // namespace zk
