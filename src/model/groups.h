#pragma once
// Group markers: a group start (kind 8, with its box, layers and name) and a
// group end (kind 9, no record), made at the insertion cursor like every
// creation. The undo step bytes are left to the caller.

#include <cstdint>

namespace zk {

// Box = selection_box, layers = the current ones, name = next_group_name.
// Returns the new position.
int32_t insert_group_start();
int32_t insert_group_end();

}  // namespace zk
