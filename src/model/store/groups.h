#pragma once
// Groups: a group start (kind 8, with its box, layers and name), the members
// behind it and a group end (kind 9, no record). Groups nest; their structure
// is only the order of the markers.
//
//   insert_group_start, insert_group_end   markers at the insertion cursor (undo step bytes left to the caller)
//   group_selection, ungroup_selection     inside a command's undo step (tools, readers, macros)
//   group_selection_command, ungroup_selection_command
//                                          "Gruppieren", "Gruppe auflösen": one undo step each
//   update_group_box                       a group start's box from its live members

#include <cstdint>

#include "model/geometry/view_transform.h"

namespace zk {

// p is the position of a group end: the box of the live members before it is
// stored in the group start that opens the group. The selection is restored;
// with import_group_closing the members stay selected and no box is stored.
// The box is measured in the surface's view, or in the view given (a reader's).
void update_group_box(int32_t p);
void update_group_box(int32_t p, const ViewTransform& view);

// Box = selection_box, layers = the current ones, name = next_group_name.
// Returns the new position.
int32_t insert_group_start();
// The same on the given layer and sub-layer (a reader's own).
int32_t insert_group_start(uint8_t layer, uint8_t sub_layer);
int32_t insert_group_end();

// A group start at the end, the selection behind it (guide lines excepted:
// they stay where they are, still selected), a group end after it; both
// markers are stamped with the current step and selected (the start not when
// `leave_start_unselected`, as the element and wall tools ask). The group's
// box is selection_box as it stands. False, and nothing made, when the
// selection holds nothing but guide lines.
bool group_selection(bool leave_start_unselected = false);

// Dissolves the outermost group level within the selection: its markers go,
// the walls among its members lose their auxiliary lines and their wall lines
// become plain lines; nested groups keep their markers. The records of the
// removed objects are freed. Drops the selection afterwards.
void ungroup_selection();

// The commands: the selection's extents are taken for the group's box; the
// old order (and the old markers) come back with undo. False, and no step,
// when there is nothing to group or no group in the selection.
bool group_selection_command();
bool ungroup_selection_command();

}  // namespace zk
