#pragma once
// Copies of the selection: the duplicate, the copy of a picture, and the
// multiple copies in a row and in a grid. A copy equals its source in every
// stored field and lies behind all objects; the copies become the selection.
//
//   copy_picture_object            a new picture with the source's corners, layers, mode and data
//   append_object_copy             a copy of one object, for the frame cut-outs too
//   append_copies_of_selection     the copies alone, for a command that has opened its step
//   duplicate_selection            "D&uplizieren": one undo step
//   copy_selection_linear          "&Linear...": count copies, each (dx, dy) further on
//   copy_selection_matrix          "&Matrix...": a grid of copies
//
// The multiple copies show their progress through the services' hooks and
// stop when abort_requested is set while the pending window messages run
// (Esc); the copies made until then stay, in the command's one undo step.

#include <cstdint>

namespace zk {

// A new picture object after the cursor with the source's three corners,
// sub-layer, layer and mode and a copy of its picture data, no decoded copy
// and 0 in the reserved field. Its position, or 0 when `position` holds no
// picture. The caller stamps the undo step.
int32_t copy_picture_object(int32_t position);

// A copy of the object at a position after the cursor, equal to it in every
// stored field (pictures by copy_picture_object; a spline that is not filled
// without hatch, border and texture), neither selected nor stamped. Its
// position, or 0 when the position holds no object that can be copied.
int32_t append_object_copy(int32_t position);

// Appends a copy of every selected object (a group end as a group end, so a
// selected group is copied as a group); each source is deselected, each copy
// selected and stamped with the current step. Returns the number of copies:
// they stand at object_count - n + 1 .. object_count.
int32_t append_copies_of_selection();

// The command: the copies in a step of their own, at the sources' place.
void duplicate_selection();

// count successive copies of the selection, copy k at k·(dx, dy) from its
// source; afterwards the sources are selected again. A count below 1, offsets
// that are no finite numbers or an empty selection change nothing.
void copy_selection_linear(int32_t count, double dx, double dy);

// y_count + 1 rows of x_count + 1 sets, the source included: the set in row
// r, column c lies (c·dx, r·dy) from the source. Afterwards the sources are
// selected again.
void copy_selection_matrix(int32_t x_count, int32_t y_count, double dx, double dy);

}  // namespace zk
