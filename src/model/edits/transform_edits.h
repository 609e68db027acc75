#pragma once
// Moving, stretching, scaling and aligning objects in place.
//
// Two levels. The operations named after what they do (move_selection, ...)
// change the geometry of the selected objects and nothing else: no undo step,
// no redraw, no selection box. Paste, symbol insertion and the importers call
// them on what they have just appended, inside their own step. The edit_*
// commands are what the user's commands call: each checks its input, opens
// one undo step around the operation, refreshes the selection box and asks
// for one redraw; each returns false and changes nothing when there is
// nothing to do or its input is no usable number. Move and scale also
// refuse, saying so, when the selection would leave the drawing's range.
//
//   move_object                  adds an offset to the points of one object
//   move_selection               the selection (and, in layer_move_mode, the current layer)
//   move_whole_drawing           every stored object, history copies too (the sheet drag), inside the range
//   move_points_in_window        stretch: points inside stretch_window move, the rest stays
//   set_dimension_text_offset    hand-placed dimension number
//   scale_selection              about the origin; turned arcs become splines, texts reshaped
//   align_selection              to a side or the centre of the selection box
//   edit_move_selection, edit_stretch_selection, edit_set_dimension_text_offset,
//   edit_scale_selection, edit_align_selection      the commands

#include <cstdint>

namespace zk {

// Adds (dx, dy) to the points of the object at position p: line ends, arc
// centre, outline points, Bezier points, dimension points (p4 of an angle
// dimension is a length and stays; a hand-placed number moves along), a
// group start's stored box, text anchors, picture and metafile corners.
// Group ends and positions out of range are left alone.
void move_object(int32_t p, double dx, double dy);

// Every selected object and, while layer_move_mode is 1, every live object of
// current_layer (of current_sub_layer only with layer_move_sub_layer_only).
// Guide lines move only when the setting allows it and not in layer_move_mode.
// stretch_window follows the offset.
void move_selection(double dx, double dy);

// Every stored object, live or kept by the undo history, so that undoing or
// redoing an earlier step puts its objects where they belong in the moved
// drawing; guide lines as in move_selection. No undo step is taken: the
// drawing is marked modified and the change counted. The sheet drag.
// False, with the message, when it would leave an object beyond the range.
bool move_whole_drawing(double dx, double dy);

// The selected or marked pickable objects: line ends and outline points
// strictly inside stretch_window move, other kinds move whole.
// stretch_window follows the offset.
void move_points_in_window(double dx, double dy);

// A dimension's number is placed at (x, y); other kinds are left alone.
void set_dimension_text_offset(int32_t position, double x, double y);

// Multiplies the coordinates of the selected objects by (sx, sy) about (0, 0).
// Arcs with a rotation become splines; radii and text heights stay positive.
void scale_selection(double sx, double sy);

// Codes of align_selection: the side or centre of the selection box that
// each object (each selected group as one piece) is brought to.
enum AlignCode : uint8_t {
    align_left = 1,
    align_top = 2,
    align_right = 3,
    align_bottom = 4,
    align_horizontal_centre = 5,
    align_vertical_centre = 6,
};
// selection_box must be current. Objects without a box stay where they are.
void align_selection(uint8_t code);

// ---- the commands: one undo step each

bool edit_move_selection(double dx, double dy);
bool edit_stretch_selection(double dx, double dy);
bool edit_set_dimension_text_offset(int32_t position, double x, double y);
bool edit_scale_selection(double sx, double sy);
bool edit_align_selection(uint8_t code);

}  // namespace zk
