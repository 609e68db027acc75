#pragma once
// What the edit scope lets go of before a command acts on the selection
// (the judges themselves: model/selection/picking.h).
//
//   release_closed_to_edits   protected objects, and every selected object of a group closed to edits
//   closed_to_edits           the same rule for every position, for commands that find their objects themselves

#include <cstdint>
#include <vector>

namespace zk {

// Takes out of the selection every object on a protected layer or
// sub-layer, and every selected object (markers and members alike) of an
// outermost group that holds, at any depth, a member on a protected layer
// or sub-layer or on a layer or sub-layer the display leaves out. A loose
// object the display hides stays: the layer switch that hid it carries it
// over to the new layer; a group is never carried apart. True when it took
// anything out.
bool release_closed_to_edits();

// Entry p (1..object_count) is 1 where release_closed_to_edits would let go
// of p; empty when nothing can be closed.
std::vector<uint8_t> closed_to_edits();

}  // namespace zk
