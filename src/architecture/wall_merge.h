#pragma once
// The wall outline merge: recomputes the outline lines (and fill polygons)
// of every wall of one layer from the walls' construction lines, so that
// walls join where they meet. Corners of walls sharing an end are mitred
// (long acute mitres cut off at twice the thickness), a wall ending on the
// side of another opens that wall's face over its own width, walls that
// cross cut each other's outlines, a straight continuation gets no line
// across the joint (only the step where its thickness changes), and a free
// end gets a cap line.
// The ends decide each wall's body (its fill polygon); the outline is then
// what of the bodies' sides bounds the walls together, so that it closes
// around them whatever way two ends were joined. A mitre of walls of
// different thickness cuts a corner off the thicker wall as it was clicked
// (the thinner wall's face runs across it near the joint): that is the
// joint as drawn. Where the ends as closed would leave more of a wall
// outside every body (a part farther than the thicker wall's thickness from
// where the walls meet, or one cut off by a cap: a sharp corner or a slight
// bend of walls of different thickness, a wall shorter than the mitre,
// walls drawn over each other), the ends bordering it stay square: the
// walls overlap as clicked and the outline runs around them.
//
// The merge works inside the undo step of the command that runs it: the
// outlines and polygons it replaces are removed in that step and the new
// ones belong to it, so that undoing the command gives every other wall
// back the outline it had. Everything is computed before the store is
// touched; a failure changes nothing.
//
//   merge_layer_walls                 one layer; true when something changed
//   merge_walls_of_flagged_layers     every layer whose walls_changed flag is set, flags cleared
//   mark_walls_changed, walls_changed the flags

#include <array>
#include <cstdint>

namespace zk::arch {

// Outline lines and polygons of the layer's walls recomputed. Call inside an
// EditScope (its undo step takes the changes). False when nothing changed
// or the merge failed (then the store is as it was and the fault recorded).
bool merge_layer_walls(uint8_t layer);

// Layers 1..64 whose walls need merging.
extern std::array<bool, 65> walls_changed;
// Marks every layer that holds a live wall group.
void mark_layers_with_walls();
// Merges each flagged layer and clears every flag; true when something changed.
bool merge_walls_of_flagged_layers();

}  // namespace zk::arch
