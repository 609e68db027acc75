#pragma once
// Whether a point of the drawing surface lies "on" an object. Every test works
// in pixels with the pick radius snap_radius_px as tolerance, so what can be
// hit does not change with the zoom. View pixels are those of the
// ViewTransform passed in; absolute pixels leave its origin out.
//
//   HitTestState, hit_test_state      last_hit_distance
//   pick_radius                       snap_radius_px read as a signed byte
//   is_point_near_segment             segment test (distance <= r)
//   is_point_in_buffer_polygon        even-odd polygon test over the point buffer
//   arc_walk_step, arc_walk_point     the walk along arcs, circles and ellipses
//   for_each_arc_sample               start, steps and end of that walk
//   clip_guide_line_to_view           endless guide lines cut to the surface
//   compute_bezier_curve_points, compute_spline_curve_points
//                                     curve points of curves, computing only
//   evaluate_dimension_points         the stored points of a dimension
//   compute_dimension_number_box      the box of a dimension's number
//   HitProbe                          the search's quick reject
//   PickSink, test_object_at_point    the per-kind test of the object search
//   test_arc_at_point                 the test of the arc search
//   hit_test_object                   one object, absolute pixels

#include <cstdint>

#include "model/geometry/curves.h"
#include "model/geometry/view_transform.h"
#include "model/store/records.h"

namespace zk {

struct HitTestState {
    // Distance in pixels of the last successful segment test; every segment
    // test first sets it to twice the pick radius.
    double last_hit_distance = 0;
};
extern HitTestState hit_test_state;

double pick_radius();

// Point and segment in pixels (the ends doubles holding whole pixels). The
// foot of the perpendicular must lie within the segment's box widened by one
// pixel; a segment of no length is hit when x lies within a pixel of it.
bool is_point_near_segment(double x, double y, double x1, double y1, double x2, double y2);

// The closed ring of the first n point-buffer points (drawing units, each
// rounded to a view pixel) against the view pixel (x, y), even-odd rule. As
// the window system's polygon regions do, a pixel on a left or top edge lies
// inside and one on a right or bottom edge outside.
bool is_point_in_buffer_polygon(const ViewTransform& view, int n, int32_t x, int32_t y);

// About 5 units between successive points, 1 to 18 degrees.
double arc_walk_step(double radius_x, double radius_y);
void arc_walk_point(double cx, double cy, double rx, double ry, float rotation, double angle, double& x, double& y);
// Calls add(x, y) at the start angle, at start + step, + 2 step, ... while
// the angle stays below the end, and at the end.
template <class F>
void for_each_arc_sample(double cx, double cy, double rx, double ry, float start, float end, float rotation, F&& add);

// For lines of style 60..69 (endless guide lines) the end points become the
// piece of their line that crosses the drawing surface (unless
// guide_lines_unclipped is set), and guide_line_clipped is set when they
// changed; guide_line_flag tells styles of 50 and above, endless_guide_line_flag
// 60..69. Other lines stay as they are. Drawing units.
void clip_guide_line_to_view(const ViewTransform& view, int32_t position, double& x1, double& y1, double& x2,
                             double& y2);

// The curve points (curve_points_x / _y, 1..curve_point_count) of a Bezier
// curve over the four given control points, in their unit, and of a spline
// over its stored control points (drawing units). Nothing is drawn. False
// when the object gives no curve.
bool compute_bezier_curve_points(const TPointD control[4], int8_t line_style,
                                 const CurveSteps& rule = display_curve_steps());
bool compute_spline_curve_points(int32_t position, const CurveSteps& rule = display_curve_steps());

// The dimension at a position evaluated as the renderer evaluates it (the
// services' evaluate_dimension, else its stored points); text_offset is the
// hand-placed number position less the view origin, (0, 0) when automatic.
bool evaluate_dimension_points(const ViewTransform& view, int32_t position, TPointD& p1, TPointD& p2, TPointD& p3,
                               TPointD& p4, uint8_t& dimension_kind, TPointD& text_offset);

// The five corners of the number box of the dimension just evaluated (kinds
// 2..6) into point-buffer entries 0..4, drawing units. False without one.
bool compute_dimension_number_box(uint8_t kind, TPointD p1, TPointD p2, TPointD p3, TPointD p4);

// The search's side of a per-kind test.
class PickSink {
public:
    virtual ~PickSink() = default;
    // A hit of the object under test scoring `score` pixels (its distance, or
    // half the pick radius inside an area). True once the object has become
    // the search's best candidate: its walk along an outline may stop there.
    virtual bool hit(double score) = 0;
};

// The search's quick reject at one view pixel. may_hit is a cheap necessary
// condition of test_object_at_point, without side effects: false when the
// object at a position cannot be hit there whatever the pick rules say.
class HitProbe {
public:
    HitProbe(const ViewTransform& view, int32_t x, int32_t y);
    bool may_hit(int32_t position) const;
    // The pixel in drawing units and the reach around it: may_hit is false
    // for every object whose points all lie farther off on either axis.
    bool usable() const { return usable_; }
    double unit_x() const { return ux_; }
    double unit_y() const { return uy_; }
    double reach() const { return reach_; }

private:
    double ux_ = 0, uy_ = 0, reach_ = 0;  // the pixel in drawing units, the reach of a hit
    bool usable_ = false;
};

enum class PickTestResult { done, number_box };

// The per-kind test of find_object_at_point at the view pixel (x, y). Returns
// number_box, with the box's corners in point-buffer entries 0..4, when the
// pixel lies in the number of a dimension of kinds 2..6 on current_layer
// (not tested while shift_held).
PickTestResult test_object_at_point(const ViewTransform& view, int32_t position, int32_t x, int32_t y, PickSink& sink);

// The test of find_arc_at_point for one arc, circle or ellipse at the view
// pixel (x, y): filled, inside its outline grown by the pick radius; else
// within the radius of a chord of its outline.
bool test_arc_at_point(const ViewTransform& view, int32_t position, int32_t x, int32_t y);

// One object at a point in absolute pixels: no pick rules, no groups, no
// number box; segments hit strictly within the radius.
bool hit_test_object(const ViewTransform& view, double x, double y, int32_t position);

// ---- template definitions

template <class F>
void for_each_arc_sample(double cx, double cy, double rx, double ry, float start, float end, float rotation,
                         F&& add) {
    const double step = arc_walk_step(rx, ry);
    double x = 0, y = 0;
    arc_walk_point(cx, cy, rx, ry, rotation, start, x, y);
    add(x, y);
    // No sample beyond the end: an arc shorter than a step is its two ends.
    // Bad angles in a file cannot make the walk endless: two turns at most.
    const int limit = int(720 / step) + 2;
    double a = start;
    for (int n = 0; a + step < double(end) && n < limit; ++n) {
        a += step;
        arc_walk_point(cx, cy, rx, ry, rotation, a, x, y);
        add(x, y);
    }
    arc_walk_point(cx, cy, rx, ry, rotation, end, x, y);
    add(x, y);
}

}  // namespace zk
