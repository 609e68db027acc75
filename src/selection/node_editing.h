#pragma once
// Node editing: the defining points of one object (first_picked_pos) shown
// as grips, one of which the arrow tool drags at a time (tool state 606).
//
// Where the node selection lives:
//   state.selection.grip_points, state.selection.grip_count   the nodes, drawing units divided by
//                                         the zoom, entries 0..grip_count-1
//   select_tool.dragged_grip              the grabbed node, 1-based, 0 = none
//   state.selection.first_picked_pos                the edited object
//   node_editing                          how the nodes map onto the stored
//                                         points, and what the press saw
// A command that adds or removes nodes while one is grabbed changes
// grip_points and grip_count (at most node_capacity()); the release stores
// the nodes as they then are. The edit commands borrow them through
// lend_node_list.
//
//   NodeEditing, node_editing     the mapping and the press snapshot
//   begin_node_editing            loads the nodes of first_picked_pos and shows their grips
//   node_capacity                 the most nodes the edited object can store
//   node_grip_at                  the grip a press hits (the last one wins)
//   start_node_drag               state 606 with a grabbed grip
//   place_dragged_node            the grabbed node at a point
//   draw_node_drag_feedback       the XOR figure of the drag, the node at a point
//   cancel_node_drag              the drag ended without storing: the nodes as they were
//   finish_node_drag              the release: the nodes stored in one undo step
//   NodeList                      the nodes as the edit commands see them
//   lend_node_list, take_back_node_list   the node list of the edit commands' "D&uplizieren" and "&Löschen"

#include <cstdint>
#include <vector>

#include "model/state/state.h"
#include "model/store/records.h"
#include "platform/canvas.h"

namespace zk {

// The node list of the object under node editing: 1-based nodes xs[1..count]
// (room for `capacity` entries, index 0 unused) and the grabbed node.
struct NodeList {
    double* xs = nullptr;
    double* ys = nullptr;
    int32_t* count = nullptr;
    int32_t capacity = 0;
    int32_t grabbed = 0;
};

struct NodeEditing {
    int32_t object = 0;       // the position the nodes were loaded from
    TObjectKind kind = 0;     // its kind then
    uint8_t dimension_kind = 0;
    // The stored outline repeats its first point at its end; that point is
    // no node of its own and is stored again after the last node.
    uint8_t closing_point = 0;
    double dimension_line_distance = 0;      // view pixels, dimensions of kinds up to 9
    float dimension_line_angle_offset = 0;   // degrees: direction of the line less that of node 1 to node 2
    // At the press: the nodes and the stored points they stand for (drawing
    // units), so that every node the drag leaves alone is stored as it was.
    std::vector<TPointD> nodes_at_press, points_at_press;
    TBox box_at_press;
    // The node list lent to an edit command, 1-based, copied back when it
    // reports a change.
    std::vector<double> lent_xs, lent_ys;
    int32_t lent_count = 0;
};
extern NodeEditing node_editing;

// Loads the nodes of first_picked_pos, switches node editing on, enables the
// commands for one object and draws the grips. Angle and arc-length
// dimensions repaint their selection with the frame instead; other kinds
// only get the selection extents.
void begin_node_editing();

// The nodes a polygon, spline or gradient area may have: its outline with
// the closing point must fit the point buffer.
int32_t node_capacity();

// The 1-based node whose 9 x 9 pixel grip holds the view point (x, y); of
// several the last; 0 for none.
int32_t node_grip_at(double x, double y);

void start_node_drag(int32_t grip);
// The grabbed node at the view point (a picture's fourth corner follows).
void place_dragged_node(TPointD at);
void draw_node_drag_feedback(Canvas& canvas, TPointD at);
void cancel_node_drag();
void finish_node_drag();

// While node editing runs: the edited object's kind and its nodes lent out
// to a node command; false when no node editing runs.
bool lend_node_list(int32_t& kind, NodeList& nodes);
// The lent nodes, as the command left them, become the grips again.
void take_back_node_list();

}  // namespace zk
