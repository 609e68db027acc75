/*
 * Turns clicks into filled areas: circles, ellipses and their arcs become arc objects, while
 * rectangles, rings, segments and regular polygons become point outlines. click() branches by
 * phase to second_click, third_click and fourth_click, which either set the phase that follows or
 * return to phase 1 and create the shape; figure() draws the band of the same phase with the same
 * helpers. Bezier and spline input is passed to the curve tools, and only the closed object is
 * made here. Radii and angles are shared through element_work: point 2 sets the size, point 3 the
 * start angle, and the end angle is measured against that start.
 */
#include "tools/shapes/shape_family.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "mainwindow/fenster.h"
#include "mainwindow/spin_edit.h"
#include "mainwindow/tool_dispatch.h"
#include "mainwindow/tool_work.h"
#include "model/edits/creators.h"
#include "model/geometry/geometry.h"
#include "model/geometry/user_coordinates.h"
#include "model/geometry/view_transform.h"
#include "model/state/state.h"
#include "model/state/tool_numbers.h"
#include "model/store/object_store.h"
#include "tools/coordinate_entry/coordinate_replay.h"
#include "tools/element/element_common.h"
#include "tools/element/element_family.h"
#include "tools/element/working_values.h"
#include "tools/shapes/shape_fill.h"

namespace zk {

namespace {

using namespace element;

// Radians per degree; angles are kept in degrees and multiplied by this just before a
// trigonometric call.
constexpr double deg = std::numbers::pi / 180.0;

// The tools are listed one by one, so a new area tool has to be added here as well as to the click
// and figure branches.
bool serves(uint16_t tool) {
    switch (tool) {
        case tool_area_polygon:
        case tool_area_rectangle:
        case tool_area_circle:
        case tool_area_ellipse:
        case tool_area_arc:
        case tool_area_elliptic_arc:
        case tool_area_ring:
        case tool_area_ring_segment:
        case tool_area_circle_three_points:
        case tool_area_arc_three_points:
        case tool_area_bezier_curve:
        case tool_area_spline:
        case tool_area_n_gon:
        case tool_area_segment_three_points: return true;
        default: return false;
    }
}

// Elliptic tools have two separate semi-axes, and their phase 2 band is turned with the user axes;
// a full circle needs no turn.
bool is_elliptic(uint16_t tool) { return tool == tool_area_ellipse || tool == tool_area_elliptic_arc; }
bool is_three_point(uint16_t tool) {
    return tool == tool_area_circle_three_points || tool == tool_area_arc_three_points ||
           tool == tool_area_segment_three_points;
}

// The turn of the user axes in degrees. Angles from direction_angle are relative to it, so it must
// be added, or passed as the turn, whenever they are drawn or stored.
float axes() { return state.sheet.user_axes_angle; }

double distance(TPointD a, TPointD b) { return std::hypot(b.x - a.x, b.y - a.y); }

// The radius or semi-axes set by point 2 (or the pointer after point 1),
// drawing units.
void size_from_second_point(TPointD at) {
    // Circular tools write the same length to radius, radius_x and radius_y, so later code may
    // read any of them. The elliptic branch sets only the two semi-axes and leaves `radius` as it
    // was.
    const TPointD p1 = construction()[1];
    if (is_elliptic(state.tool.tool_state)) {
        ellipse_semi_axes(p1, at, element_work().radius_x, element_work().radius_y);
        return;
    }
    element_work().radius = element_work().radius_x = element_work().radius_y = distance(p1, at);
}

// The direction of `at` from point 1 in the user coordinate system; for the
// elliptic arc the ellipse's own angle (the vertical part scaled by rx / ry).
float direction_angle(TPointD at) {
    // For other tools, or when radius_y is not above zero and could not be divided by, the plain
    // user angle is taken.
    const TPointD p1 = construction()[1];
    if (state.tool.tool_state != tool_area_elliptic_arc || !(element_work().radius_y > 0))
        return compute_user_line_angle(p1.x, p1.y, at.x, at.y, line_angle_stretch());
    const double t = double(axes()) * deg;
    // dy is reversed because y grows downwards; angles then count counter-clockwise on the screen.
    const double dx = at.x - p1.x, dy = p1.y - at.y;
    // Rotates the offset into the user axes, so that ux runs along the ellipse's first semi-axis.
    const double ux = dx * std::cos(t) + dy * std::sin(t), uy = -dx * std::sin(t) + dy * std::cos(t);
    // With axes at 0, rx 20, ry 10 and a pointer 10 to the right and 10 up, the plain angle is 45,
    // but atan2(20, 10) gives about 63.4, the ellipse's own parameter angle.
    double a = std::atan2(uy * element_work().radius_x / element_work().radius_y, ux) / deg;
    if (a < 0) a += 360;
    // A tiny negative angle plus 360 can round to exactly 360, which is returned as 0.
    return a >= 360 ? 0.0f : float(a);
}

// The end angle, not below the start.
float end_angle(TPointD at) {
    // With a start of 300 and a pointer at 20 degrees the result is 380, an arc of 80 degrees
    // through zero. An end equal to the start is left alone and gives an empty sweep. angles[0]
    // must already be set by point 3.
    float a = direction_angle(at);
    if (a < element_work().angles[0]) a += 360;
    return a;
}

// The ring's second radius (drawing units): whole pixels of the surface's
// view, halves to even.
double inner_radius(TPointD at) {
    const ViewTransform view = current_view().guarded();
    // 2.5 pixels become 2 and 3.5 become 4, converted back to drawing units. Half a pixel or less
    // gives 0, which is why the bands test radius2 before drawing the inner circle.
    return view.units(std::nearbyint(view.pixels(distance(construction()[1], at))));
}

TPointD around(TPointD centre, double radius, double screen_degrees) {
    // Zero degrees points right and positive angles turn upwards: centre (0,0), radius 10 and 90
    // degrees give (0,-10). The angle is a screen angle, so callers add the user axes' turn
    // themselves.
    return {centre.x + radius * std::cos(screen_degrees * deg), centre.y - radius * std::sin(screen_degrees * deg)};
}

// ---- bands

// `at` is the pointer's view pixel.
void ring_segment_band(Canvas& c, TPointD at, double start, double end, double radial_at) {
    // The arcs take the axes' turn as a separate argument, while the radial edge goes through
    // around() and needs it added to radial_at. With an inner radius of 0 the inner arc is left
    // out and the radial edge runs to the centre.
    const TPointD p1 = construction()[1];
    preview_arc(c, p1, element_work().radius, element_work().radius, start, end, axes());
    if (element_work().radius2 > 0)
        preview_arc(c, p1, element_work().radius2, element_work().radius2, start, end, axes());
    const double radial = radial_at + double(axes());
    segment(c, pixel_at(around(p1, element_work().radius, radial)),
            pixel_at(around(p1, element_work().radius2, radial)));
    segment(c, pixel_at(p1), at);
}

// `at` is the pointer's view pixel; the radii, angles and the centre are
// worked out in drawing units (`d1`, `d_at`), the marks drawn in pixels.
void figure(Canvas& c, int phase, TPointD at) {
    const uint16_t tool = state.tool.tool_state;
    const TPointD p1 = point_px(1);
    const TPointD d1 = construction()[1], d_at = drawing_at(at);
    // Bezier and spline areas are picked like the open curves, so the curve tools draw their bands
    // in every phase.
    if (tool == tool_area_bezier_curve || tool == tool_area_spline) {
        curve_tools().figure(c, phase, at);
        return;
    }
    if (phase == 2) {
        switch (tool) {
            case tool_area_polygon: {
                std::vector<TPointD> open = pixels_of(tool_work.collected_points);
                // The pointer extends a copy, so the collected vertices are unchanged.
                open.push_back(at);
                path(c, open);
                return;
            }
            case tool_area_rectangle: {
                TPointD a, b;
                // rectangle_corners supplies the two missing corners; a comes between p1 and the
                // pointer and b after it, so the path goes round without crossing.
                rectangle_corners(p1, at, a, b);
                path(c, {p1, a, at, b, p1});
                return;
            }
            case tool_area_n_gon:
                // The stored radius is in drawing units although the polygon itself is drawn from
                // pixel points.
                element_work().radius = element_work().radius_x = element_work().radius_y = distance(d1, d_at);
                path(c, regular_polygon_vertices(p1, at, tool_work.polygon_corner_count));
                return;
            // Two points do not fix a circle yet, so only the first pick is marked.
            case tool_area_circle_three_points:
            case tool_area_arc_three_points: x_mark(c, p1); return;
            case tool_area_segment_three_points:
                x_mark(c, p1);
                segment(c, p1, at);
                return;
            default:
                // Circle, ring, arc, ring segment and both elliptic tools arrive here. All show
                // the full figure first, as start and end angles come with later points.
                size_from_second_point(d_at);
                preview_arc(c, d1, element_work().radius_x, element_work().radius_y, 0, 360,
                            is_elliptic(tool) ? axes() : 0);
                return;
        }
    }
    if (phase == 3) {
        if (is_three_point(tool)) {
            const TPointD p2 = point_px(2);
            x_mark(c, p1);
            x_mark(c, p2);
            const TPointD d2 = construction()[2];
            // The middle argument is the point the arc passes through. For the segment tool points
            // 1 and 2 are the ends of the chord and the pointer lies between them; for the others
            // the pointer is the end.
            if (tool == tool_area_segment_three_points) {
                if (!arc_through_points(d1, d_at, d2)) return;
            } else if (!arc_through_points(d1, d2, d_at)) {
                return;
            }
            // Centre, radius and angles are results that arc_through_points left in element_work,
            // so they are read only after it reported success.
            const TPointD centre = element_work().arc_centre;
            const double r = element_work().radius;
            if (tool == tool_area_circle_three_points) {
                preview_arc(c, centre, r, r, 0, 360, 0);
            } else {
                preview_arc(c, centre, r, r, element_work().angles[0], element_work().angles[2], 0);
                // An arc area is bounded by two lines to the centre, a segment by the chord
                // between points 1 and 2.
                if (tool == tool_area_arc_three_points)
                    path(c, {p1, pixel_at(centre), at});
                else
                    segment(c, p1, p2);
            }
            return;
        }
        switch (tool) {
            case tool_area_arc:
            case tool_area_elliptic_arc:
                construction()[4] = {d1.x + element_work().radius_x, d1.y};
                // The start angle follows the pointer for the band only; third_click measures it
                // again from the clicked point.
                element_work().angles[0] = direction_angle(d_at);
                preview_arc(c, d1, element_work().radius_x, element_work().radius_y, 0, 360, axes());
                segment(c, p1, at);
                return;
            case tool_area_ring:
                element_work().radius2 = inner_radius(d_at);
                preview_arc(c, d1, element_work().radius, element_work().radius, 0, 360, 0);
                if (element_work().radius2 > 0)
                    preview_arc(c, d1, element_work().radius2, element_work().radius2, 0, 360, 0);
                return;
            case tool_area_ring_segment:
                construction()[4] = {d1.x + element_work().radius, d1.y};
                element_work().angles[0] = direction_angle(d_at);
                element_work().radius2 = inner_radius(d_at);
                // The end is still open, so the band runs from the start to 360 with its radial
                // edge at 0. A start of 90 shows the remaining 270 degrees.
                ring_segment_band(c, at, element_work().angles[0], 360, 0);
                return;
            default: return;
        }
    }
    if (phase == 4) {
        // Measured against the start angle that the third click fixed, so the band always runs
        // forward from it.
        const float a1 = end_angle(d_at);
        element_work().angles[1] = a1;
        if (tool == tool_area_ring_segment) {
            // The radial edge now stands at the fixed start angle, while the line from the centre
            // to the pointer marks the moving end.
            ring_segment_band(c, at, element_work().angles[0], a1, element_work().angles[0]);
            return;
        }
        preview_arc(c, d1, element_work().radius_x, element_work().radius_y, element_work().angles[0], a1, axes());
        segment(c, p1, point_px(3));
        segment(c, p1, at);
    }
}

// ---- creation

// One polygon area of the outline (drawing units).
int32_t polygon_of(const std::vector<TPointD>& outline) {
    // The buffer is filled inside the callback, directly before add_polygon_object, which receives
    // only the attributes and takes its points from the buffer.
    return finish_new_closed_shape([&](const NewObjectAttributes& a) {
        store.point_count = uint16_t(fill_point_buffer(outline, nullptr));
        return add_polygon_object(a);
    });
}

// One closed arc about a centre with radii in drawing units.
int32_t arc_of(TPointD centre, double rx, double ry, float start, float end, float turn) {
    return finish_new_closed_shape([&](const NewObjectAttributes& a) {
        // Written as !(rx > 0) so that a NaN is refused along with zero and negative radii;
        // isfinite catches infinity. The 0 means no object, and its cast keeps both returns of the
        // lambda the same type.
        if (!(rx > 0) || !(ry > 0) || !std::isfinite(rx) || !std::isfinite(ry)) return int32_t(0);
        return add_arc_object(a, centre.x, centre.y, rx, ry, start, end, turn);
    });
}

void read_corner_count() {
    // Shares polygon_corner_count with the gradient tools but reads another field, so the count is
    // read afresh at each first click. Values are rounded and then limited to 3..99.
    if (Fenster)
        if (auto* field = Fenster->findChild<TFSpinEdit*>("FSpinEdit17"))
            tool_work.polygon_corner_count = uint8_t(std::clamp<long>(std::lround(field->Value()), 3, 99));
    tool_work.polygon_corner_count = std::clamp<uint8_t>(tool_work.polygon_corner_count, 3, 99);
}

void second_click() {
    const uint16_t tool = state.tool.tool_state;
    const TPointD p1 = point_px(1), p2 = point_px(2);
    const TToolPoints& at = construction();
    switch (tool) {
        case tool_area_polygon: {
            auto& points = tool_work.collected_points;
            // Set before the room check, so a vertex that is not taken still leaves the tool
            // collecting and the outline can be ended normally.
            set_only_phase(2);
            // The point buffer's room is the outline's limit: further vertices are not taken.
            if (points.size() + 3 >= size_t(point_buffer_capacity)) return;
            points.push_back(construction()[2]);
            // The new vertex becomes point 1, the start for the next edge.
            construction()[1] = construction()[2];
            return;
        }
        case tool_area_rectangle: {
            // Phase 1 is restored before the shape is created, so the next click starts a new
            // construction whatever the creation returns. The other finishing branches do the
            // same.
            set_only_phase(1);
            TPointD a, b;
            rectangle_corners(p1, p2, a, b);
            // The computed corners are also kept as points 3 and 4. All four are pixels, so the
            // outline is converted by drawing_of.
            set_point_px(3, a);
            set_point_px(4, b);
            polygon_of(drawing_of({p1, a, p2, b, p1}));
            return;
        }
        case tool_area_circle:
        case tool_area_ellipse:
            set_only_phase(1);
            // Taken again from the clicked point, because the radii left by the last band may
            // belong to another pointer position.
            size_from_second_point(at[2]);
            arc_of(at[1], element_work().radius_x, element_work().radius_y, 0, 360, axes());
            return;
        case tool_area_n_gon:
            set_only_phase(1);
            element_work().radius = element_work().radius_x = element_work().radius_y = distance(at[1], at[2]);
            polygon_of(regular_polygon_vertices(at[1], at[2], tool_work.polygon_corner_count));
            return;
        default:
            // Three-point tools get their radius only from the third point. The others need
            // positive lengths from here on: direction_angle divides by radius_y and arc_of
            // refuses anything not above zero.
            if (!is_three_point(tool)) size_from_second_point(at[2]);
            element_work().radius = std::fabs(element_work().radius);
            element_work().radius_x = std::fabs(element_work().radius_x);
            element_work().radius_y = std::fabs(element_work().radius_y);
            set_only_phase(3);
            return;
    }
}

void third_click() {
    const uint16_t tool = state.tool.tool_state;
    const TToolPoints& at = construction();
    const TPointD p1 = at[1], p2 = at[2], p3 = at[3];
    switch (tool) {
        case tool_area_arc:
        case tool_area_elliptic_arc:
        case tool_area_ring_segment:
            // For a ring segment this one click gives two values: its direction is the start angle
            // and its distance from the centre the second radius.
            element_work().angles[0] = direction_angle(p3);
            if (tool == tool_area_ring_segment) element_work().radius2 = inner_radius(p3);
            set_only_phase(4);
            return;
        case tool_area_ring:
            // A ring is complete with the third point, so unlike the ring segment it does not go
            // on to phase 4.
            set_only_phase(1);
            element_work().radius2 = inner_radius(p3);
            polygon_of(ring_outline(p1, element_work().radius, element_work().radius2));
            return;
        default: break;
    }
    // Reached only by the three-point tools. The phase is reset before the circle is tried, so
    // points on one line simply start the construction over.
    set_only_phase(1);
    // Points on one line make no circle, and no earlier circle is taken instead.
    const bool found = tool == tool_area_segment_three_points ? arc_through_points(p1, p3, p2)
                                                              : arc_through_points(p1, p2, p3);
    if (!found) return;
    const TPointD centre = element_work().arc_centre;
    const double r = element_work().radius;
    // arc_through_points leaves the end angle in angles[2], while the centre-based arcs keep
    // theirs in angles[1]; copying it gives both kinds of tool the same end value.
    element_work().angles[1] = element_work().angles[2];
    switch (tool) {
        case tool_area_circle_three_points: arc_of(centre, r, r, 0, 360, 0); break;
        case tool_area_arc_three_points:
            // The turn is 0 here because these angles already come from the points on the screen
            // and not from the user axes.
            arc_of(centre, r, r, element_work().angles[0], element_work().angles[2], 0);
            break;
        case tool_area_segment_three_points:
            polygon_of(circle_segment_outline(centre, r, element_work().angles[0], element_work().angles[2]));
            break;
        default: break;
    }
}

void fourth_click() {
    const uint16_t tool = state.tool.tool_state;
    const TPointD p1 = construction()[1];
    set_only_phase(1);
    // Uses the start angle from the third click. An end direction below it gains 360, which the
    // outline loops rely on, as they only count upwards from the start.
    const float a1 = end_angle(construction()[4]);
    element_work().angles[1] = a1;
    switch (tool) {
        case tool_area_arc:
        case tool_area_elliptic_arc:
            arc_of(p1, element_work().radius_x, element_work().radius_y, element_work().angles[0], a1, axes());
            break;
        case tool_area_ring_segment:
            // Radii and angles are passed separately from the axes' turn; the outline adds the
            // turn to each point.
            polygon_of(ring_segment_outline(p1, element_work().radius, element_work().radius2, element_work().angles[0],
                                            a1, axes()));
            break;
        default: break;
    }
}

void click(int phase) {
    const uint16_t tool = state.tool.tool_state;
    if (phase == 1) {
        read_corner_count();
        // Replaces vertices of an earlier outline with the new first point.
        if (tool == tool_area_polygon) tool_work.collected_points.assign(1, construction()[1]);
        // The spline's first click also goes to the curve tools, which handle all of its later
        // clicks.
        if (tool == tool_area_spline) curve_tools().click(1);
        return;
    }
    // The Bezier tool leaves the curve tools before its fourth click, since that click would
    // finish the shape and here it must become a closed area.
    if (tool == tool_area_spline || (tool == tool_area_bezier_curve && phase < 4)) {
        curve_tools().click(phase);
        return;
    }
    if (tool == tool_area_bezier_curve) {
        set_only_phase(1);
        finish_new_closed_shape([](const NewObjectAttributes& a) {
            const TToolPoints& at = construction();
            // The points go in as 1, 3, 4, 2: the second click is passed last, not in click order.
            return add_bezier_object(a, at[1], at[3], at[4], at[2]);
        });
        return;
    }
    switch (phase) {
        case 2: second_click(); break;
        case 3: third_click(); break;
        case 4: fourth_click(); break;
        default: break;
    }
}

// Right button, Esc, the panel's Cancel: an open polygon or spline area is
// completed; an abort discards it.
void end(bool aborted) {
    auto& points = tool_work.collected_points;
    const uint16_t tool = state.tool.tool_state;
    // An area needs at least three clicked vertices. The pointer's position is not added, unlike
    // for the spline below.
    if (!aborted && tool == tool_area_polygon && points.size() > 2) {
        polygon_of(points);
    } else if (!aborted && tool == tool_area_spline && points.size() > 1) {
        // The pointer's last position is the last control point.
        const TPointD last = construction()[2];
        finish_new_closed_shape([&](const NewObjectAttributes& a) {
            // With two collected points and `last` the spline has at least three control points.
            store.point_count = uint16_t(fill_point_buffer(points, &last));
            return add_spline_object(a);
        });
    }
    // Runs in every case and only after the shape is built, since both creations above read this
    // list.
    points.clear();
}

}  // namespace

std::vector<TPointD> ring_outline(TPointD centre, double outer, double inner) {
    std::vector<TPointD> v;
    // 361 outer points, 361 inner points and the closing one make 723.
    v.reserve(723);
    // The seam lies straight below the centre.
    for (int a = 0; a <= 360; ++a)
        v.push_back({centre.x + outer * double(sin_deg(float(a))), centre.y + outer * double(cos_deg(float(a)))});
    // The inner rim is walked backwards, so a single outline encloses just the band. With centre
    // (0,0) and radii 10 and 5 it leaves the outer rim at (0,10), steps to (0,5), goes round and
    // closes at (0,10).
    for (int a = 360; a >= 0; --a)
        v.push_back({centre.x + inner * double(sin_deg(float(a))), centre.y + inner * double(cos_deg(float(a)))});
    v.push_back(v.front());
    return v;
}

std::vector<TPointD> ring_segment_outline(TPointD centre, double outer, double inner, double start, double end,
                                          double turn) {
    std::vector<TPointD> v;
    // Steps of one degree rarely hit the end, so it is added exactly. From 10 to 12.5 the outer
    // points lie at 10, 11, 12 and 12.5.
    for (double a = start; a <= end; a += 1) v.push_back(around(centre, outer, a + turn));
    v.push_back(around(centre, outer, end + turn));
    // Back along the inner rim from the end: 12.5, 11.5, 10.5 and then exactly 10. A whole-degree
    // span repeats the limit point, and an inner radius of 0 puts all of these on the centre.
    for (double a = end; a >= start; a -= 1) v.push_back(around(centre, inner, a + turn));
    v.push_back(around(centre, inner, start + turn));
    v.push_back(v.front());
    return v;
}

std::vector<TPointD> circle_segment_outline(TPointD centre, double radius, double start, double end) {
    std::vector<TPointD> v;
    // Only the arc is sampled; the closing point after it forms the chord. Start must not exceed
    // end, or the loop is skipped and just the end point remains, twice.
    for (double a = start; a <= end; a += 1) v.push_back(around(centre, radius, a));
    v.push_back(around(centre, radius, end));
    v.push_back(v.front());
    return v;
}

const element::ElementToolGroup& shape_tool_group() {
    // The four functions are the whole link to the element family, which picks the group by
    // serves.
    static const ElementToolGroup group{&serves, &figure, &click, &end};
    return group;
}

TToolFamily& shape_tools_family() {
    // The element family's conduct serves the shape tools through their group.
    static ElementFamily family;
    return family;
}

}  // namespace zk

namespace zk {

// The ranges cover the area tools and also the gradient tools. Tools with a typed size then get a
// copy of their standard row in which only `prepare` differs.
void register_shape_coord_entries() {
    register_standard_coord_entries(tool_area_polygon, tool_area_polygon);
    register_standard_coord_entries(tool_area_rectangle, tool_area_ring_segment);
    register_standard_coord_entries(tool_area_circle_three_points, tool_area_arc_three_points);
    register_standard_coord_entries(tool_area_bezier_curve, tool_area_spline);
    register_standard_coord_entries(tool_area_n_gon, tool_area_segment_three_points);
    register_standard_coord_entries(tool_linear_gradient, tool_n_gon_gradient);
    // A typed radius: point 2 lies that far from the centre along the user x axis.
    for (const uint16_t t : {tool_area_circle, tool_area_arc, tool_circular_gradient}) {
        CoordEntryRow row = standard_coord_entry_row(t);
        row.prepare = [](int phase, bool) {
            if (phase != 2) return;
            // A radius of 50 with axes at 30 degrees puts point 2 about 43.3 to the right of the
            // centre and 25 above it. Its distance is again 50, so the second click measures the
            // typed radius back.
            const double r = std::fabs(element_work().radius_x), a = double(axes()) * deg;
            const TPointD p1 = construction_at(1);
            set_construction_at(2, {p1.x + r * std::cos(a), p1.y - r * std::sin(a)});
        };
        register_coord_entry(t, t, std::move(row));
    }
    // Typed semi-axes: point 2 is the corner of the ellipse's box, turned with the user axes.
    for (const uint16_t t : {tool_area_ellipse, tool_area_elliptic_arc}) {
        CoordEntryRow row = standard_coord_entry_row(t);
        row.prepare = [](int phase, bool) {
            if (phase != 2) return;
            // Semi-axes 30 and 10 put point 2 at (+30, -10) from the centre with axes at 0, and at
            // (-10, -30) with axes at 90. The absolute values let a negative entry count as a
            // length.
            const double rx = std::fabs(element_work().radius_x), ry = std::fabs(element_work().radius_y);
            const double a = double(axes()) * deg, s = std::sin(a), co = std::cos(a);
            const TPointD p1 = construction_at(1);
            set_construction_at(2, {p1.x + rx * co - ry * s, p1.y - rx * s - ry * co});
        };
        register_coord_entry(t, t, std::move(row));
    }
}

}  // namespace zk
