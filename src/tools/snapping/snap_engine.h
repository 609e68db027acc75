#pragma once
// Object snapping: every point a tool takes from the mouse passes through
// find_snap_point, which looks within the capture radius for characteristic
// points of the visible drawing (end and mid points, centres, quadrant points,
// intersections, the nearest point on an edge, the user origin, the previous
// point, the selection's grips) and for grid points, keeps the best by its
// scoring rules and then applies the angle and length grid.
//
//   SnapState, snap_state            the engine's working variables (scratch between calls)
//   find_snap_point                  the snapped point of a cursor position, view pixels
//   snap_to_intersections            the intersection part, world units
//   is_object_snappable              scope, undo step and display switches of one object
//   box_touches_snap_box, segment_crosses_snap_box   the two box tests
//   round_to_grid                    a coordinate to the nearest grid line, halves away from the origin
//   create_test_objects              fills the drawing with crossing lines to load the engine

#include <cstdint>
#include <vector>

#include "model/store/records.h"

namespace zk {

struct SnapState {
    // Score of the best candidate: view pixels, during the intersection
    // search world units; 1e7 when nothing was found.
    double snap_best_distance = 0;
    double snap_radius_world = 0;
    int32_t snap_cursor_at_start_x = 0, snap_cursor_at_start_y = 0;
    bool snap_cursor_known = false;
    // Capture square in world units.
    double snap_box_min_x = 0, snap_box_max_x = 0, snap_box_min_y = 0, snap_box_max_y = 0;
    // The same square as the window of the intersection search.
    double pick_window_min_x = 0, pick_window_max_x = 0, pick_window_min_y = 0, pick_window_max_y = 0;
    // Set when a dimension point was accepted during the call, even if a
    // later candidate won.
    uint8_t snapped_to_dimension = 0;
    // The intersection search gave up because the pointer moved on.
    bool intersection_search_abandoned = false;
    // Positions that passed the candidate pass, in drawing order (kept
    // between calls only for its capacity).
    std::vector<int32_t> candidates;
    // From this many objects on, the candidates come through a grid of the
    // objects' boxes instead of a walk over every position.
    int32_t index_threshold = 20000;
};
extern SnapState snap_state;

// The intersection search looks at the pointer again after this long.
inline constexpr int64_t snap_time_box_ms = 10;
inline constexpr double snap_nothing_found = 1e7;

// X, Y: the cursor in whole view pixels; x, y receive the snapped point in
// view pixels. Both outputs are always written.
void find_snap_point(int32_t X, int32_t Y, double& x, double& y);

// The intersection part: (Xw, Yw) is the cursor in world units; x, y (view
// pixels) are replaced only when an intersection is accepted. Uses and
// lowers snap_best_distance (world units).
void snap_to_intersections(double& x, double& y, double Xw, double Yw);

bool is_object_snappable(int32_t position);

// The box spanned by two points overlaps the capture square (world units).
bool box_touches_snap_box(double x1, double y1, double x2, double y2);
// The segment meets the intersection search's window (world units).
bool segment_crosses_snap_box(double x1, double y1, double x2, double y2);

// c rounded to the step g counted from o: the nearest multiple, halves away
// from o. A step that is not a positive number leaves c as it is.
double round_to_grid(double c, double o, double g);

// One undo step of rows × columns pairs of short crossing lines (view
// pixels (j, i)-(j + 7, i + 5) and (j, i + 5)-(j + 7, i)); the message loop
// runs after each row.
void create_test_objects(int32_t rows = 2000, int32_t columns = 2500);

}  // namespace zk
