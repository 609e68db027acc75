#pragma once
// Curve evaluation shared by the strokes, the hit tests and the extents: the
// points of ellipses and arcs, the angle steps that arcs are walked in, and
// B-spline (and Bezier) curves evaluated into the curve-point buffers
// `curve_points_x` / `curve_points_y` / `curve_point_count` of the program
// state. Nothing here draws.
//
//   round_px                      pixel rounding (nearest, halves to even, held in range)
//   ellipse_point                 point of a turned ellipse at a parameter angle
//   arc_angle_step                step angle that follows the ellipse's size
//   arc_step_count                how many inner steps an arc from start to end takes
//   CurveSteps, display_curve_steps  how finely curves are stepped
//   bspline_step_count            steps of a curve over its control polygon
//   compute_bspline_curve         the curve's points into the curve-point buffers
//   compute_quadratic_curve_within  the same curve of order 3, each arc stepped by its own bend
//   ensure_curve_point_room       grows the curve-point buffers

#include <cstdint>

#include "model/geometry/view_transform.h"

namespace zk {

// Pixel rounding: the one rule of round_i32 under the name the drawing code
// knows it by.
inline int32_t round_px(double v) { return round_i32(v); }

// The point of the ellipse with centre (cx, cy), radii rx, ry, turned by
// `rotation` degrees, at the parameter angle t (degrees; increasing t runs
// anticlockwise on the screen).
void ellipse_point(double cx, double cy, double rx, double ry, float rotation, double t, double& x, double& y);

// 360 / (P / pixels_per_step) with P = (|rx| + |ry|)·π when P >= 1, else 360;
// held between lo and hi degrees.
double arc_angle_step(double rx, double ry, double pixels_per_step, double lo, double hi);

// Arcs are walked at start + s, start + 2s, ... : the first step whenever it
// lies before the end, further ones while t < end - s; the end point follows
// separately. Returns the number of those inner steps (bounded).
int32_t arc_step_count(double start, double end, double s);

// How finely a curve is stepped; passed by whoever computes the curve.
struct CurveSteps {
    // Steps follow the length of the control polygon; otherwise one step
    // per control point (the fast look of freehand strokes).
    bool adaptive = true;
    // One step per pixel of the control polygon instead of one per 8.
    bool full_resolution = false;
    // At most 100 steps: the spline tool's rubber band.
    bool preview_limit = false;
};
// The display's rule: adaptive, full resolution as full_resolution_curves says.
CurveSteps display_curve_steps();

// The number of parameter steps of a curve over control points 0..count-1 of
// the point buffer: about one per 8 pixels of the control polygon (all of
// them at full resolution), at most 1000 (100 with the preview limit), at
// least twice the control points; one per control point when not adaptive;
// 1024 for dashed curves.
int32_t bspline_step_count(int32_t count, bool dashed, const CurveSteps& rule = display_curve_steps());

// Evaluates the B-spline of `order` over control points 0..count-1 of the
// point buffer, the last one doubled into entry `count`, in `steps` steps.
// Afterwards element 1 of the curve-point buffers is the first control point,
// elements 2.. the evaluated points (points exactly at (0, 0) left out) and
// element curve_point_count the last control point. With `to_point_buffer`
// the points 1..curve_point_count are also copied to point-buffer entries
// 0 onwards (the outline of a filled curve). False, with curve_point_count 0,
// when count does not fit the point buffer.
bool compute_bspline_curve(int32_t count, int32_t order, int32_t steps, bool to_point_buffer);

// The curve compute_bspline_curve gives for order 3 over control points
// 0..count-1 of the point buffer, each of its quadratic arcs stepped by its
// own bend: in as few equal steps as keep every chord within `share` of the
// curve's size from the arc it stands for, a straight arc in one. The
// points into the curve-point buffers as compute_bspline_curve leaves them:
// element 1 the first control point, then the arcs' points (each joint
// once), element curve_point_count the last control point, where the curve
// ends. False, with curve_point_count 0, when count does not fit the point
// buffer.
bool compute_quadratic_curve_within(int32_t count, double share);

// Makes the curve-point buffers hold at least elements 0..last.
void ensure_curve_point_room(int32_t last);

}  // namespace zk
