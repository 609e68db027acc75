#pragma once
// Constructions on two picked objects: trim two lines at their crossing,
// round or bevel their corner, trim a line at an arc, circles at each other
// and an arc at a line, the tangent point from a point to a circle, the outer
// tangent and the joining half circle of two circles.
//
// The tool has picked the objects and recorded where the user clicked on
// each: the side of an object on which its click lies is the side that stays.
// Coordinates are drawing units. Each routine is one undo step; one that
// finds the construction impossible changes nothing and says so in its
// result (parallel lines also with the message box).
//
//   TwoObjectPick, ConstructionResult
//   trim_lines_to_intersection, fillet_lines, chamfer_lines
//   trim_line_at_arc, trim_arcs_at_intersection, trim_arc_at_line
//   compute_tangent_point, add_tangent_line_to_circles, add_tangent_arc_to_circles
//   add_arc_through_points
//   divide_line, close_arc, cut_line_piece, cut_circle_piece
//   direction_angle

#include <cstdint>
#include <optional>

#include "model/store/records.h"

namespace zk {

struct TwoObjectPick {
    int32_t first = 0, second = 0;  // positions
    TPointD first_click, second_click;
};

enum class ConstructionResult {
    done,
    parallel_lines,  // the message has been shown
    impossible,      // no crossing, wrong kinds, one circle inside the other, ...
};

// The first line (and the second with `trim_both`) is cut at the crossing of
// the endless lines.
ConstructionResult trim_lines_to_intersection(const TwoObjectPick& pick, bool trim_both);

// trim_mode: 0 no line trimmed, 1 the first, 2 both. The new arc (fillet) or
// line (chamfer) takes `colour`.
ConstructionResult fillet_lines(const TwoObjectPick& pick, double radius, uint8_t trim_mode, TColor colour);
ConstructionResult chamfer_lines(const TwoObjectPick& pick, double length, uint8_t trim_mode, TColor colour);

// first: a line, second: an arc, circle or ellipse.
ConstructionResult trim_line_at_arc(const TwoObjectPick& pick);
// Two circles crossing twice: each keeps the part between the crossings on
// which its click lies (the second only with `trim_both`).
ConstructionResult trim_arcs_at_intersection(const TwoObjectPick& pick, bool trim_both);
// first: an arc, circle or ellipse, taken whole; second: a line crossing it twice.
ConstructionResult trim_arc_at_line(const TwoObjectPick& pick);

// The tangent point from P to the circle nearer to `near` (the second of the
// two when both are as near); none while P lies on or inside the circle.
std::optional<TPointD> compute_tangent_point(double cx, double cy, double r, double px, double py, TPointD near);

// first, second: circles. Adds the outer tangent whose point on the first
// circle is nearer to the first click.
ConstructionResult add_tangent_line_to_circles(const TwoObjectPick& pick, TColor colour);
// Adds the half circle from the first circle's point facing the second to the
// second's point facing the first.
ConstructionResult add_tangent_arc_to_circles(const TwoObjectPick& pick, TColor colour);

// The arc from a through b to c, stamped with the current step (the caller
// has opened it). Its position; 0 for three points on one line.
int32_t add_arc_through_points(TPointD a, TPointD b, TPointD c, TColor colour);

// The direction of `to` seen from `from` as on the screen: degrees 0..360,
// 0 along +x, anticlockwise (y grows downwards), in double precision. The
// same in view pixels and drawing units, whatever the turn of the user axes.
double direction_angle(TPointD from, TPointD to);

// ---- pieces of one object: every piece takes the object's colour, pen, line
// style, layer and sub-layer, and the whole change is one undo step. Each
// answers false, and changes nothing, when there is nothing to do.

// The line replaced by n >= 2 equal lines end to end.
bool divide_line(int32_t line, int n);
// The arc (circle, ellipse, elliptic arc) made its whole circle or ellipse,
// keeping centre, radii and rotation.
bool close_arc(int32_t arc);
// The piece of the line between the feet of a and b (drawing units) cut out.
// Feet beyond an end count as that end, so what is left never reaches past
// the old line; feet that coincide cut nothing.
bool cut_line_piece(int32_t line, TPointD a, TPointD b);
// A circle or circular arc (equal radii, no rotation) loses the piece
// between the directions of a and b seen from its centre: a full circle the
// piece from a anticlockwise to b, an arc the piece between them. Refused
// for an ellipse, a rotated figure, a direction outside the arc's range and
// both directions alike.
bool cut_circle_piece(int32_t arc, TPointD a, TPointD b);

}  // namespace zk
