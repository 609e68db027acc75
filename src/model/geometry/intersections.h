#pragma once
// Step-wise intersections of lines with arcs and of two arcs, shared by the
// trim constructions and object snapping. The arc is walked in small angle
// steps; each step whose chord crosses the other curve is refined on the
// curve itself, so that the points found lie on both curves to rounding.
//
//   StepwiseIntersections                      count and the points (two ellipses cross at most four times)
//   intersect_line_arc_stepwise                a line (taken as endless) with an arc, circle or ellipse
//   intersect_arcs_stepwise                    two arcs, circles or ellipses
//   arc_parameter_angle                        the parameter angle of a point on an ellipse
//   precise_ellipse_point                      the point of an ellipse at a parameter angle, double precision

#include <array>
#include <cstdint>

#include "model/store/records.h"

namespace zk {

struct StepwiseIntersections {
    int32_t count = 0;  // distinct crossings found (a line and an arc: at most 2; two arcs: at most 4)
    std::array<TPointD, 4> points{};  // the first min(count, 4), in the order found
    bool coincident = false;  // two arcs on one and the same ellipse: no crossings to speak of
    int32_t stored() const { return count < 4 ? count : 4; }
};

// The line's own extent is not checked: it counts as endless. With
// `whole_ellipse` the arc counts as its whole ellipse. Count 0 for positions
// of other kinds, a line of no length or an arc of no radius.
StepwiseIntersections intersect_line_arc_stepwise(int32_t line, int32_t arc, bool whole_ellipse = false);

// Crossings within both arcs' extents. Two arcs on the same ellipse give
// count 0 with `coincident` set.
StepwiseIntersections intersect_arcs_stepwise(int32_t a, int32_t b);

// Degrees, 0 along +x, anticlockwise on the screen; the convention of the
// stored arc angles (`rotation` turns the ellipse).
void precise_ellipse_point(double cx, double cy, double rx, double ry, double rotation, double t, double& x,
                           double& y);
// The parameter angle (0..360) at which the ellipse passes nearest the
// direction of (x, y) seen from its centre; on the ellipse, the exact one.
double arc_parameter_angle(double cx, double cy, double rx, double ry, double rotation, double x, double y);

}  // namespace zk
