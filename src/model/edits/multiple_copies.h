#pragma once
// The multiple copies round a centre: "&Radial..." moves each copy round the
// centre keeping its orientation, "R&otation..." turns each copy about it.
// The linear and matrix copies are in copy_edits.h.
//
//   copy_selection_radial      count copies, each turned by `angle` further round (cx, cy)
//
// All copies of one run are one undo step; the progress and the stop through
// abort_requested are those of the other multiple copies.

#include <cstdint>

namespace zk {

// count copies of the selection, copy k turned by k·angle (degrees,
// anticlockwise on the screen) round (cx, cy). With `rotate` each copy is
// turned; otherwise only its box centre goes round and the copy keeps its
// orientation, except where that centre lies on (cx, cy) (copies about the
// selection's own centre): there the copy turns, since moving it would
// stack it on its source. Afterwards the sources are selected again. A count
// below 1, an angle that is not above 0 or not finite, or an empty selection
// change nothing.
void copy_selection_radial(int32_t count, double angle, double cx, double cy, bool rotate);

}  // namespace zk
