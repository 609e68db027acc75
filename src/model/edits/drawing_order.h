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
//   delete_layer_number           the objects' side of deleting a layer or sub-layer, one undo step

#include <cstdint>
#include <functional>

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

// Both run inside the undo step of a layer deletion, which kept the selected
// objects for undo first, and before the name tables close their gap.
// After layer n has been deleted: every selected object on a layer above n
// moves down one number; a selected object on n (one the deletion leaves
// standing: a group start whose group kept members on other layers, a guide
// line that belongs to no layer) goes to the layer that takes number n (the
// new last one when n was the last). The history's objects keep their
// numbers: they belong to the layer table their steps stood in, which the
// step holds and undo puts back.
void renumber_layers_after_delete(uint8_t n);
// The same for sub-layer n of current_layer.
void renumber_sublayers_after_delete(uint8_t n);

// Deletes layer `layer` (sub_layer 0) or sub-layer `sub_layer` of it (the
// current layer) as one undo step: its objects go, a group left without a
// member loses its markers, the objects above its number move down one, and
// `close_tables` closes the gap in the layer table. The step holds the
// objects' old numbers and the layer table as it stood: undo brings the
// layer back with every object on it, redo deletes it again.
void delete_layer_number(uint8_t layer, uint8_t sub_layer, const std::function<void()>& close_tables);

}  // namespace zk
