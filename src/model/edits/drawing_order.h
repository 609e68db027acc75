#pragma once
// Drawing order: later positions are drawn on top. The selection moves to the
// top or the bottom of the order as whole runs, each object keeping its
// flags and undo step bytes; and the layer and sub-layer numbers close up
// after a layer or sub-layer has been deleted.
//
//   bring_selection_to_front, send_selection_to_back     the moves inside a command's undo step
//   bring_selection_to_front_command, send_selection_to_back_command
//                                                         one undo step each ("Nach vorne bringen",
//                                                         "Nach hinten bringen")
//   renumber_layers_after_delete, renumber_sublayers_after_delete

#include <cstdint>

namespace zk {

// Every selected object goes behind all others, keeping the order of the
// selected objects among themselves. With `grouping`, the last position (the
// group start just inserted) stays where it is and guide lines stay in place.
void bring_selection_to_front(bool grouping = false);
// Every selected object goes before all others, keeping its order.
void send_selection_to_back();

// The commands: one undo step that keeps the old order; false, and no step,
// when the selection already stands at the end (start) or nothing is selected.
bool bring_selection_to_front_command();
bool send_selection_to_back_command();

// Both run inside the edit scope of the layer deletion that took out the
// layer's objects, before the name tables close their gap.
// After layer n has been deleted (its live objects removed): every object on
// a layer above n moves down one number, objects of the history included.
// Objects of the history that still name layer n are kept, so that undo
// brings back every object the user had; they go to the layer that takes
// number n (the new last layer when n was the last), and so does a group
// start the deletion left standing because its group kept members.
void renumber_layers_after_delete(uint8_t n);
// The same for sub-layer n of current_layer.
void renumber_sublayers_after_delete(uint8_t n);

}  // namespace zk
