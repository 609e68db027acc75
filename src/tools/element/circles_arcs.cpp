#include "tools/element/circles_arcs.h"

#include <cmath>
#include <optional>
#include <numbers>

#include "model/edits/creators.h"
#include "model/edits/edit_scope.h"
#include "model/geometry/geometry.h"
#include "model/geometry/view_transform.h"
#include "model/state/state.h"
#include "model/state/tool_numbers.h"
#include "render/strokes.h"
#include "tools/element/element_common.h"
#include "tools/element/element_family.h"

namespace zk {

namespace {

using namespace element;

constexpr double deg = std::numbers::pi / 180.0;

bool serves(uint16_t tool) {
    switch (tool) {
        case tool_circle_centre_radius:
        case tool_ellipse_centre_radii:
        case tool_arc_ccw:
        case tool_elliptic_arc_ccw:
        case tool_arc_cw:
        case tool_elliptic_arc_cw:
        case tool_arc_three_points:
        case tool_circle_three_points:
        case tool_circle_two_points:
        case tool_ellipse_in_rectangle: return true;
        default: return false;
    }
}

bool is_arc_tool(uint16_t tool) { return tool == tool_arc_ccw || tool == tool_elliptic_arc_ccw || tool == tool_arc_cw || tool == tool_elliptic_arc_cw; }
bool is_elliptic(uint16_t tool) { return tool == tool_ellipse_centre_radii || tool == tool_elliptic_arc_ccw || tool == tool_elliptic_arc_cw; }
bool is_three_point(uint16_t tool) { return tool == tool_arc_three_points || tool == tool_circle_three_points; }

TPointD midpoint(TPointD a, TPointD b) { return {(a.x + b.x) / 2, (a.y + b.y) / 2}; }

// The radii and centre of the band after point 1 with the pointer at `at`
// (drawing units, as the radii and the centre are held).
void size_from_second_point(TPointD at) {
    const TPointD p1 = construction()[1];
    switch (state.tool.tool_state) {
        case tool_ellipse_centre_radii:
        case tool_elliptic_arc_ccw:
        case tool_elliptic_arc_cw: ellipse_semi_axes(p1, at, state.tool.work_radius_x, state.tool.work_radius_y); break;
        case tool_circle_two_points: {
            state.tool.arc_centre = midpoint(p1, at);
            state.tool.work_radius = std::hypot(at.x - state.tool.arc_centre.x, at.y - state.tool.arc_centre.y);
            state.tool.work_radius_x = state.tool.work_radius_y = state.tool.work_radius;
            break;
        }
        case tool_ellipse_in_rectangle: {
            state.tool.arc_centre = midpoint(p1, at);
            state.tool.work_radius_x = std::fabs(at.x - state.tool.arc_centre.x);
            state.tool.work_radius_y = std::fabs(at.y - state.tool.arc_centre.y);
            break;
        }
        default:
            state.tool.work_radius = std::hypot(at.x - p1.x, at.y - p1.y);
            state.tool.work_radius_x = state.tool.work_radius_y = state.tool.work_radius;
            break;
    }
}

// The circle through P1, P2 and `at`; for the arc also its angles, the arc
// running counter-clockwise from one end through P2 to the other.
bool three_point_circle(TPointD at) { return arc_through_points(construction()[1], construction()[2], at); }

// The end angle of the band after point 3: above the start angle for the
// counter-clockwise tools, below it for the clockwise ones.
float arc_end_angle(TPointD at) {
    const TPointD p1 = construction()[1];
    float a = compute_user_line_angle(p1.x, p1.y, at.x, at.y);
    const float a0 = state.tool.work_angles[0];
    if (state.tool.tool_state == tool_arc_ccw || state.tool.tool_state == tool_elliptic_arc_ccw) {
        if (a < a0) a += 360;
    } else if (a > a0) {
        a -= 360;
    }
    return a;
}

float rotation() { return state.sheet.user_axes_angle; }

// `pointer` is the moving point as a view pixel; the construction is worked
// out in drawing units and only the marks are drawn in pixels.
void figure(Canvas& c, int phase, TPointD pointer) {
    const uint16_t tool = state.tool.tool_state;
    const TPointD p1 = construction()[1], at = drawing_at(pointer);
    if (phase == 2) {
        if (is_three_point(tool)) {
            x_mark(c, pixel_at(p1));
            return;
        }
        size_from_second_point(at);
        const bool centred_on_p1 = tool != tool_circle_two_points && tool != tool_ellipse_in_rectangle;
        const TPointD centre = centred_on_p1 ? p1 : state.tool.arc_centre;
        preview_arc(c, centre, state.tool.work_radius_x, state.tool.work_radius_y, 0, 360,
                    is_elliptic(tool) ? rotation() : 0);
        return;
    }
    if (phase == 3) {
        if (is_three_point(tool)) {
            x_mark(c, pixel_at(p1));
            x_mark(c, pixel_at(construction()[2]));
            if (!three_point_circle(at)) return;
            if (tool == tool_circle_three_points)
                preview_arc(c, state.tool.arc_centre, state.tool.work_radius, state.tool.work_radius, 0, 360, 0);
            else
                preview_arc(c, state.tool.arc_centre, state.tool.work_radius, state.tool.work_radius, state.tool.work_angles[0],
                            state.tool.work_angles[2], 0);
            return;
        }
        if (!is_arc_tool(tool)) return;
        state.tool.work_angles[0] = compute_user_line_angle(p1.x, p1.y, at.x, at.y);
        preview_arc(c, p1, state.tool.work_radius_x, state.tool.work_radius_y, 0, 360, rotation());
        segment(c, pixel_at(p1), pointer);
        return;
    }
    if (phase == 4 && is_arc_tool(tool)) {
        const float a1 = arc_end_angle(at);
        state.tool.work_angles[1] = a1;
        const bool ccw = tool == tool_arc_ccw || tool == tool_elliptic_arc_ccw;
        double start = ccw ? state.tool.work_angles[0] : a1, end = ccw ? a1 : state.tool.work_angles[0];
        if (start < 0) start += 360, end += 360;
        preview_arc(c, p1, state.tool.work_radius_x, state.tool.work_radius_y, start, end, rotation());
        segment(c, pixel_at(p1), pixel_at(construction()[3]));
        segment(c, pixel_at(p1), pointer);
    }
}

// One arc object (drawing units) in one undo step; nothing (and no step) for
// a zero radius.
void create_arc(TPointD centre, double rx, double ry, float start, float end, float turn) {
    if (!(rx > 0) || !(ry > 0) || !std::isfinite(rx) || !std::isfinite(ry)) return;
    // A clockwise arc's end ray may lie a turn below: the same arc from 0 up.
    if (start < 0) {
        start += 360;
        end += 360;
    }
    EditScope scope(EditKind::new_objects, false);
    const int32_t p = add_arc_object(current_object_attributes(), centre.x, centre.y, rx, ry, start, end, turn);
    if (p == 0) {
        scope.abandon();
        return;
    }
    stamp_new_object(p);
    paint(p, true);
}

void click(int phase) {
    const uint16_t tool = state.tool.tool_state;
    const TToolPoints& at = construction();
    const TPointD p1 = at[1];
    if (phase == 2) {
        if (is_arc_tool(tool) || is_three_point(tool)) {
            if (!is_three_point(tool)) size_from_second_point(at[2]);
            set_only_phase(3);
            return;
        }
        set_only_phase(1);
        size_from_second_point(at[2]);
        switch (tool) {
            case tool_circle_centre_radius: create_arc(p1, state.tool.work_radius, state.tool.work_radius, 0, 360, rotation()); break;
            case tool_ellipse_centre_radii: create_arc(p1, state.tool.work_radius_x, state.tool.work_radius_y, 0, 360, rotation()); break;
            case tool_circle_two_points: create_arc(state.tool.arc_centre, state.tool.work_radius, state.tool.work_radius, 0, 360, 0); break;
            case tool_ellipse_in_rectangle: create_arc(state.tool.arc_centre, state.tool.work_radius_x, state.tool.work_radius_y, 0, 360, 0); break;
            default: break;
        }
        return;
    }
    if (phase == 3) {
        const TPointD p3 = at[3];
        if (is_three_point(tool)) {
            set_only_phase(1);
            // Points on one line make no circle, and no earlier one is taken instead.
            if (!three_point_circle(p3)) return;
            if (tool == tool_circle_three_points) {
                create_arc(state.tool.arc_centre, state.tool.work_radius, state.tool.work_radius, 0, 360, 0);
            } else {
                state.tool.work_angles[1] = state.tool.work_angles[2];
                create_arc(state.tool.arc_centre, state.tool.work_radius, state.tool.work_radius, state.tool.work_angles[0],
                           state.tool.work_angles[2], 0);
            }
            return;
        }
        state.tool.work_angles[0] = compute_user_line_angle(p1.x, p1.y, p3.x, p3.y);
        set_only_phase(4);
        return;
    }
    if (phase == 4) {
        set_only_phase(1);
        const float a1 = arc_end_angle(at[4]);
        state.tool.work_angles[1] = a1;
        if (tool == tool_arc_ccw || tool == tool_elliptic_arc_ccw)
            create_arc(p1, state.tool.work_radius_x, state.tool.work_radius_y, state.tool.work_angles[0], a1, rotation());
        else
            create_arc(p1, state.tool.work_radius_x, state.tool.work_radius_y, a1, state.tool.work_angles[0], rotation());
    }
}

void end(bool) {}

}  // namespace

void ellipse_semi_axes(TPointD p1, TPointD p2, double& radius_x, double& radius_y) {
    const double dx = p2.x - p1.x, dy = p2.y - p1.y;
    const double a = double(state.sheet.user_axes_angle);
    if (a == 0) {
        radius_x = std::fabs(dx);
        radius_y = std::fabs(dy);
        return;
    }
    // The user x axis runs (cos a, -sin a) on the screen, the user y axis (-sin a, -cos a).
    const double s = std::sin(a * deg), co = std::cos(a * deg);
    radius_x = std::fabs(dx * co - dy * s);
    radius_y = std::fabs(-dx * s - dy * co);
}

void start_circle_arc_tool(uint16_t tool) { start_tool(tool); }

namespace element {

void preview_arc(Canvas& c, TPointD centre, double rx, double ry, double start, double end, double rotation) {
    const ViewTransform view = current_view().guarded();
    const TPointD at = view.pixel(centre);
    draw_preview_arc(c, at.x, at.y, view.pixels(rx), view.pixels(ry), float(start), float(end), float(rotation));
}

bool arc_through_points(TPointD a, TPointD via_point, TPointD b) {
    const std::optional<CircleThroughPoints> circle = compute_circle_through_points(a, via_point, b);
    if (!circle) return false;
    state.tool.arc_centre = circle->centre;
    state.tool.work_radius = state.tool.work_radius_x = state.tool.work_radius_y = circle->radius;
    state.tool.work_angles[0] = float(circle->angles[0]);
    state.tool.work_angles[2] = float(circle->angles[2]);
    return true;
}

const ElementToolGroup& circle_arc_tools() {
    static const ElementToolGroup group{&serves, &figure, &click, &end};
    return group;
}

}  // namespace element

}  // namespace zk
