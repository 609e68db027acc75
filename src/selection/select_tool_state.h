#pragma once
// The arrow tool's own working variables and the area a change of its
// selection repaints, shared by the select family and the node editing.
//
//   SelectToolState, select_tool       the tool's own working variables
//   repaint_box, ordered               a box in view pixels grown by 10; a box with its corners in order
//   grow_repaint_rect, grow_repaint_rect_by_selection   widen the area a change repaints

#include <cstdint>

#include "model/geometry/view_transform.h"
#include "model/state/state.h"
#include "model/store/records.h"

namespace zk {

struct SelectToolState {
    TPointI drag_start;            // raw surface pixel of the last press
    uint8_t sheet_drag = 0;        // the running drag moves the sheet
    int32_t dragged_grip = 0;      // 1-based node grip taken by the press, 0 = none
    uint8_t move_frame_only = 0;   // the move feedback is the frame alone
    int32_t base_point_cycle = 0;
    // The view before the last zoom window.
    ViewTransform previous_view;
    TPointD saved_base_point;  // the press point while F8 runs through the frame
};
extern SelectToolState select_tool;

// A box in drawing units divided by the zoom, grown by 10 pixels each side.
TRectI repaint_box(const TBox& b);
// The box with min and max of each axis in order.
TBox ordered(const TBox& b);

// repaint_rect grown (never shrunk) to a box in drawing units, taken to view
// pixels and 10 pixels wider each side; an empty box adds nothing.
void grow_repaint_rect(const TBox& b);
// The same by the selection box, and with the window frame shown by the
// window and the box of the objects it caught in part.
void grow_repaint_rect_by_selection();

}  // namespace zk
