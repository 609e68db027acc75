#pragma once
// Plane geometry shared by the tools, the store's queries and the renderer.
//
// Angles are degrees, 0 along +x, counted anticlockwise as seen on the screen
// where y grows downwards: 90 points to smaller y.
//
//   sin_deg, cos_deg                       degree sine and cosine in single precision
//   compute_line_angle                     direction angle of point 1 -> point 2
//   compute_user_line_angle                the same relative to the turned user axes
//   angle_tenths_in_turn                   an angle as a font's escapement (tenths, one turn)
//   intersect_lines                        crossing of two infinite lines (found flag)
//   project_point_on_line                  foot of the perpendicular
//   CircleThroughPoints, compute_circle_through_points   circle and arc through three points (exact)
//   compute_arc_angles_through_points      start, middle and end angle about a centre
//   build_bspline_knots, compute_bspline_basis, evaluate_bspline_point, bspline_curve_point
//                                          B-spline curve points over the point buffer
//   compute_polygon_area, edge_area_term   area in square units of measure
//   distance_to_segment, inside_outline    a point against a segment, and against a closed outline (even-odd)

#include <array>
#include <cstdint>
#include <optional>

#include "model/store/records.h"

namespace zk {

float sin_deg(float angle);
float cos_deg(float angle);

// 0 for equal points; otherwise an angle of 0 to 360. With a y_stretch other
// than 1 the direction is taken as the parameter angle of an ellipse whose x
// radius is y_stretch times its y radius (the elliptic-arc tools).
float compute_line_angle(double x1, double y1, double x2, double y2, double y_stretch = 1);
float compute_user_line_angle(double x1, double y1, double x2, double y2, double y_stretch = 1);

// Degrees as tenths of a degree within one turn (-3600..3600), the form of a
// font's escapement; 0 for an angle that is no finite number. An angle from a
// damaged drawing thus never reaches an integer conversion out of its range.
int32_t angle_tenths_in_turn(double degrees);

// Crossing of the infinite lines through (x1, y1)-(x2, y2) and (x3, y3)-(x4, y4).
// False (and x = y = 0) for parallel lines, a crossing beyond 1e8 and
// arithmetic faults. Lines sharing an end point cross exactly there.
bool intersect_lines(double x1, double y1, double x2, double y2, double x3, double y3, double x4, double y4,
                     double& x, double& y);

void project_point_on_line(double x1, double y1, double x2, double y2, double px, double py, double& x, double& y);

// The circle through three points and the arc on it that runs anticlockwise
// (as seen on the screen, y growing downwards) from one end through the
// middle point to the other: angles start, middle, end in degrees,
// 0 <= start < 360 and start < end < start + 360.
struct CircleThroughPoints {
    TPointD centre;
    double radius = 0;
    std::array<double, 3> angles{};
};
// The exact circumcircle of a, via and b, worked out about a so that far
// coordinates keep their precision. Nothing for points on one line or points
// that coincide, and for a radius beyond radius_limit. A pure value: callers
// that keep it (a tool's working state) write it themselves.
std::optional<CircleThroughPoints> compute_circle_through_points(TPointD a, TPointD via, TPointD b,
                                                                 double radius_limit = 1e8);
// The angles of the three points about the centre: start, middle, end, the
// ends exchanged when the middle point is not on the anticlockwise sweep.
std::array<float, 3> compute_arc_angles_through_points(TPointD centre, double x1, double y1, double x2, double y2,
                                                       double x3, double y3);

// ---- B-splines of order k over the control points 0..n of the point buffer,
// open uniform knots, parameter 0 <= t <= n - k + 2. Called in this order for
// each parameter value; each refuses (false) what does not fit its tables.
inline constexpr int bspline_table_size = 1025;
inline constexpr int bspline_max_order = 512;

bool build_bspline_knots(int n, int k, long double t);
bool compute_bspline_basis(int n, int k, long double t);
bool evaluate_bspline_point(int n, int k, long double t, double& x, double& y);
// The three above in one, for a run of points along one curve: `knots_for`
// starts at -1 for the curve and remembers the span whose knots are built.
bool bspline_curve_point(int n, int k, long double t, int& knots_for, double& x, double& y);

struct GeometryState {
    std::array<int32_t, bspline_table_size> bspline_knots{};
    std::array<long double, bspline_table_size> bspline_basis{};
};
// Each thread steps its own curves.
extern thread_local GeometryState geometry_state;

// ---- areas: drawing units in, square units of measure (layer scale and
// display unit applied) out.

// Points 0..n-1 of the point buffer; an open outline is closed into entry n.
double compute_polygon_area(int32_t position, int n);
// Trapezoid between the edge and y = 0, at the scale of the object's layer
// (position 0: the current layer).
double edge_area_term(int32_t position, double x1, double y1, double x2, double y2);

// The distance from p to the nearest point of the segment a-b.
double distance_to_segment(TPointD p, TPointD a, TPointD b);

// Whether p lies inside the closed outline of the points (anything with x
// and y; given by its corners, not closed by a repeat), by the even-odd rule.
// A point on an edge may count either way.
template <class Points>
bool inside_outline(TPointD p, const Points& outline) {
    bool in = false;
    const size_t n = outline.size();
    for (size_t i = 0, j = n - 1; i < n; j = i++) {
        const double ax = outline[i].x, ay = outline[i].y, bx = outline[j].x, by = outline[j].y;
        if ((ay > p.y) != (by > p.y) && p.x < (bx - ax) * (p.y - ay) / (by - ay) + ax) in = !in;
    }
    return in;
}

}  // namespace zk
