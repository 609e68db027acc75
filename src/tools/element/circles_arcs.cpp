/*
 * Draws the rubber bands of the circle, ellipse and arc tools and turns their clicks into arc
 * objects. The family calls figure for the moving point and click once a point is taken; both work
 * from construction() in drawing units and leave centre, radii and angles in element_work(), where
 * later phases read what earlier ones stored. Figures fixed by two points are created at the
 * second click, three-point figures at the third. Arcs about a centre take four: centre, radius,
 * start ray and end ray. Creation goes through create_arc, which expects the arc counter-clockwise
 * from start to end.
 */
#include "tools/element/circles_arcs.h"

#include <cmath>
#include <optional>

#include "model/edits/creators.h"
#include "model/edits/edit_scope.h"
#include "model/geometry/geometry.h"
#include "model/geometry/user_coordinates.h"
#include "model/geometry/view_transform.h"
#include "model/state/state.h"
#include "model/state/tool_numbers.h"
#include "render/strokes.h"
#include "tools/element/element_common.h"
#include "tools/element/element_family.h"
#include "tools/element/working_values.h"

namespace zk {

namespace {

using namespace element;

// The family routes a tool to this group by this list. A tool added here also needs its branch in
// size_from_second_point, figure and click, whose default branches treat it as centred on point 1
// and create nothing.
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

// The arcs about a centre, which need a third and a fourth click. The three-point arc is left out,
// since its angles come out of the circle computation.
bool is_arc_tool(uint16_t tool) { return tool == tool_arc_ccw || tool == tool_elliptic_arc_ccw || tool == tool_arc_cw || tool == tool_elliptic_arc_cw; }
// Decides whether the phase 2 band is turned with the user axes. A circle looks the same at any
// turn, and the ellipse in a rectangle keeps turn 0 in band and object alike.
bool is_elliptic(uint16_t tool) { return tool == tool_ellipse_centre_radii || tool == tool_elliptic_arc_ccw || tool == tool_elliptic_arc_cw; }
bool is_three_point(uint16_t tool) { return tool == tool_arc_three_points || tool == tool_circle_three_points; }

TPointD midpoint(TPointD a, TPointD b) { return {(a.x + b.x) / 2, (a.y + b.y) / 2}; }

// The radii and centre of the band after point 1 with the pointer at `at`
// (drawing units, as the radii and the centre are held).
void size_from_second_point(TPointD at) {
    const TPointD p1 = construction()[1];
    switch (state.tool.tool_state) {
        // Here radius itself is not set, so the elliptic tools must read radius_x and radius_y.
        case tool_ellipse_centre_radii:
        case tool_elliptic_arc_ccw:
        case tool_elliptic_arc_cw: ellipse_semi_axes(p1, at, element_work().radius_x, element_work().radius_y); break;
        // The two points are the ends of a diameter: (0, 0) and (6, 8) give the centre (3, 4) and
        // the radius 5.
        case tool_circle_two_points: {
            element_work().arc_centre = midpoint(p1, at);
            element_work().radius = std::hypot(at.x - element_work().arc_centre.x, at.y - element_work().arc_centre.y);
            element_work().radius_x = element_work().radius_y = element_work().radius;
            break;
        }
        // The two points are opposite corners: (0, 0) and (10, 4) give the centre (5, 2) and the
        // radii 5 and 2. The absolute values let the box be dragged in any direction.
        case tool_ellipse_in_rectangle: {
            element_work().arc_centre = midpoint(p1, at);
            element_work().radius_x = std::fabs(at.x - element_work().arc_centre.x);
            element_work().radius_y = std::fabs(at.y - element_work().arc_centre.y);
            break;
        }
        default:
            element_work().radius = std::hypot(at.x - p1.x, at.y - p1.y);
            element_work().radius_x = element_work().radius_y = element_work().radius;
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
    // The angle is counted from the user axes, so whoever draws or stores it must pass rotation()
    // along.
    float a = compute_user_line_angle(p1.x, p1.y, at.x, at.y, line_angle_stretch());
    const float a0 = element_work().angles[0];
    if (state.tool.tool_state == tool_arc_ccw || state.tool.tool_state == tool_elliptic_arc_ccw) {
        // With a start of 300 a counter-clockwise end at 20 becomes 380, a sweep of 80; with a
        // start of 20 a clockwise end at 300 becomes -60, again 80. An end equal to the start is
        // left as it is.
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
        // size_from_second_point sets arc_centre just for the diameter and rectangle tools. For
        // the others it may still hold the centre of an earlier figure, so point 1 is taken.
        const bool centred_on_p1 = tool != tool_circle_two_points && tool != tool_ellipse_in_rectangle;
        const TPointD centre = centred_on_p1 ? p1 : element_work().arc_centre;
        preview_arc(c, centre, element_work().radius_x, element_work().radius_y, 0, 360,
                    is_elliptic(tool) ? rotation() : 0);
        return;
    }
    if (phase == 3) {
        if (is_three_point(tool)) {
            x_mark(c, pixel_at(p1));
            x_mark(c, pixel_at(construction()[2]));
            // Points on one line show the two marks alone. The same pointer gives the same answer
            // again, so the second drawing still erases the first.
            if (!three_point_circle(at)) return;
            if (tool == tool_circle_three_points)
                preview_arc(c, element_work().arc_centre, element_work().radius, element_work().radius, 0, 360, 0);
            else
                preview_arc(c, element_work().arc_centre, element_work().radius, element_work().radius,
                            element_work().angles[0], element_work().angles[2], 0);
            return;
        }
        if (!is_arc_tool(tool)) return;
        // The radii were fixed by the second click; this phase only looks for the start ray. The
        // full outline stays visible as a guide while the segment from the centre follows the
        // pointer.
        element_work().angles[0] = compute_user_line_angle(p1.x, p1.y, at.x, at.y, line_angle_stretch());
        preview_arc(c, p1, element_work().radius_x, element_work().radius_y, 0, 360, rotation());
        segment(c, pixel_at(p1), pointer);
        return;
    }
    if (phase == 4 && is_arc_tool(tool)) {
        const float a1 = arc_end_angle(at);
        element_work().angles[1] = a1;
        const bool ccw = tool == tool_arc_ccw || tool == tool_elliptic_arc_ccw;
        // preview_arc is given the counter-clockwise arc, so the clockwise tools swap the ends.
        // With a start ray at 20 and an end at -60 the pair is -60 to 20, which the next line
        // lifts to 300 to 380 with the sweep unchanged.
        double start = ccw ? element_work().angles[0] : a1, end = ccw ? a1 : element_work().angles[0];
        if (start < 0) start += 360, end += 360;
        preview_arc(c, p1, element_work().radius_x, element_work().radius_y, start, end, rotation());
        segment(c, pixel_at(p1), pixel_at(construction()[3]));
        segment(c, pixel_at(p1), pointer);
    }
}

// One arc object (drawing units) in one undo step; nothing (and no step) for
// a zero radius.
void create_arc(TPointD centre, double rx, double ry, float start, float end, float turn) {
    // Written as !(r > 0) so that NaN is refused too. The test stands before the EditScope, so a
    // refused size opens no step.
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
            // The radii are stored now because phases 3 and 4 add only angles. For three points
            // nothing is sized yet, as point 1 is not a centre.
            if (!is_three_point(tool)) size_from_second_point(at[2]);
            set_only_phase(3);
            return;
        }
        set_only_phase(1);
        // Sized again from the point taken, not from wherever the last band was drawn.
        size_from_second_point(at[2]);
        switch (tool) {
            case tool_circle_centre_radius:
                create_arc(p1, element_work().radius, element_work().radius, 0, 360, rotation());
                break;
            case tool_ellipse_centre_radii:
                create_arc(p1, element_work().radius_x, element_work().radius_y, 0, 360, rotation());
                break;
            case tool_circle_two_points:
                create_arc(element_work().arc_centre, element_work().radius, element_work().radius, 0, 360, 0);
                break;
            case tool_ellipse_in_rectangle:
                create_arc(element_work().arc_centre, element_work().radius_x, element_work().radius_y, 0, 360, 0);
                break;
            default: break;
        }
        return;
    }
    if (phase == 3) {
        const TPointD p3 = at[3];
        if (is_three_point(tool)) {
            // The phase goes back before the circle is tried, so points on one line also start the
            // construction over.
            set_only_phase(1);
            // Points on one line make no circle, and no earlier one is taken instead.
            if (!three_point_circle(p3)) return;
            if (tool == tool_circle_three_points) {
                create_arc(element_work().arc_centre, element_work().radius, element_work().radius, 0, 360, 0);
            } else {
                // Puts the end angle into slot 1, where the four-click arcs leave theirs.
                element_work().angles[1] = element_work().angles[2];
                create_arc(element_work().arc_centre, element_work().radius, element_work().radius,
                           element_work().angles[0], element_work().angles[2], 0);
            }
            return;
        }
        element_work().angles[0] = compute_user_line_angle(p1.x, p1.y, p3.x, p3.y, line_angle_stretch());
        set_only_phase(4);
        return;
    }
    if (phase == 4) {
        set_only_phase(1);
        const float a1 = arc_end_angle(at[4]);
        element_work().angles[1] = a1;
        // A clockwise arc is handed over with its ends exchanged: start ray 20 and end -60 go in
        // as -60 to 20, and create_arc stores 300 to 380.
        if (tool == tool_arc_ccw || tool == tool_elliptic_arc_ccw)
            create_arc(p1, element_work().radius_x, element_work().radius_y, element_work().angles[0], a1, rotation());
        else
            create_arc(p1, element_work().radius_x, element_work().radius_y, a1, element_work().angles[0], rotation());
    }
}

// Nothing is collected outside the construction's points, and the family itself returns to phase
// 1.
void end(bool) {}

}  // namespace

void start_circle_arc_tool(uint16_t tool) { start_tool(tool); }

namespace element {

void preview_arc(Canvas& c, TPointD centre, double rx, double ry, double start, double end, double rotation) {
    // Centre and radii go through one and the same view, so the band keeps its proportions; the
    // angles need no conversion.
    const ViewTransform view = current_view().guarded();
    const TPointD at = view.pixel(centre);
    draw_preview_arc(c, at.x, at.y, view.pixels(rx), view.pixels(ry), float(start), float(end), float(rotation));
}

bool arc_through_points(TPointD a, TPointD via_point, TPointD b) {
    const std::optional<CircleThroughPoints> circle = compute_circle_through_points(a, via_point, b);
    // Returns before the first write, so a caller that goes on after false would read the values
    // of an earlier figure. On success angles[1] is left alone.
    if (!circle) return false;
    element_work().arc_centre = circle->centre;
    element_work().radius = element_work().radius_x = element_work().radius_y = circle->radius;
    element_work().angles[0] = float(circle->angles[0]);
    element_work().angles[2] = float(circle->angles[2]);
    return true;
}

const ElementToolGroup& circle_arc_tools() {
    // Static because group_for hands out its address.
    static const ElementToolGroup group{&serves, &figure, &click, &end};
    return group;
}

}  // namespace element

}  // namespace zk
