/*
 * Builds gradient areas from two to four clicks, or from a run of collected vertices. click()
 * reads the construction points and either sets the next phase or computes an outline and passes
 * it to create_gradient; figure() draws the band that belongs to the current phase. Linear and
 * rectangular outlines are worked out in view pixels and then converted, the others directly in
 * drawing units. The radius in element_work, the local `work` values and the collected vertices
 * carry over from one phase to the next, so a later phase relies on the earlier ones having run.
 */
#include "tools/shapes/gradient_family.h"

#include <algorithm>
#include <cmath>

#include "mainwindow/fenster.h"
#include "mainwindow/spin_edit.h"
#include "mainwindow/tool_dispatch.h"
#include "mainwindow/tool_work.h"
#include "model/edits/creators.h"
#include "model/edits/edit_scope.h"
#include "model/geometry/geometry.h"
#include "model/state/state.h"
#include "model/state/tool_numbers.h"
#include "model/store/attributes.h"
#include "model/store/object_store.h"
#include "render/strokes.h"
#include "tools/element/element_common.h"
#include "tools/element/element_family.h"
#include "tools/element/working_values.h"
#include "tools/shapes/shape_fill.h"

namespace zk {


namespace {

using namespace element;

// A range test, so it holds only while the gradient tool numbers stay consecutive from linear to
// n-corner.
bool serves(uint16_t tool) { return tool >= tool_linear_gradient && tool <= tool_n_gon_gradient; }
// These two take a variable number of vertices: their second click repeats in phase 2, and phase 3
// is the closing press.
bool collects(uint16_t tool) { return tool == tool_polygon_gradient || tool == tool_spline_gradient; }

double distance(TPointD a, TPointD b) { return std::hypot(b.x - a.x, b.y - a.y); }
TPointD plus(TPointD a, TPointD b) { return {a.x + b.x, a.y + b.y}; }
TPointD minus(TPointD a, TPointD b) { return {a.x - b.x, a.y - b.y}; }

// The working values of the gradient tools beyond the shared ones.
struct GradientWork {
    // Written by both the phase 4 band and the fourth click, so the created area uses the clicked
    // point and not the last band.
    double inner_radius = 0;             // tool 405: point 3 to point 4 (drawing units)
    TPointD offset_a{}, offset_b{};      // tool 400: points 1 and 2 less the foot of point 3
    TPointD foot{};
};
GradientWork work;

// The foot of `p` on the line through points 1 and 2, and the offsets to them.
void linear_offsets(TPointD p) {
    // Everything here is in view pixels, so `p` must be too. With point 1 at (0,0), point 2 at
    // (100,0) and p at (30,40), the foot is (30,0) and the offsets are (-30,0) and (70,0); added
    // to p they give (0,40) and (100,40), the far edge of the rectangle.
    const TPointD p1 = point_px(1), p2 = point_px(2);
    project_point_on_line(p1.x, p1.y, p2.x, p2.y, p.x, p.y, work.foot.x, work.foot.y);
    work.offset_a = minus(p1, work.foot);
    work.offset_b = minus(p2, work.foot);
}

void rectangle(Canvas& c, TPointD a, TPointD b) { path(c, {a, {b.x, a.y}, b, {a.x, b.y}, a}); }

// A circle band about a centre with a radius in drawing units.
void circle(Canvas& c, TPointD centre, double r) { preview_arc(c, centre, r, r, 0, 360, 0); }

// The spline of the collected vertices (drawing units) on to the pointer.
void spline_band(Canvas& c, const std::vector<TPointD>& points, const TPointD& at) {
    // The curve is drawn from the point buffer, which is why the buffer is filled first and only
    // the count is passed on. The pointer goes in as the last control point.
    const int32_t n = fill_point_buffer(pixels_of(points), &at);
    draw_preview_bspline(c, n, 3);
}

// `at` and p1 to p3 are view pixels for lines and paths, whereas circle() wants its centre and
// radius in drawing units and therefore takes construction() and drawing_at().
void figure(Canvas& c, int phase, TPointD at) {
    const uint16_t tool = state.tool.tool_state;
    const TPointD p1 = point_px(1), p2 = point_px(2), p3 = point_px(3);
    const auto& points = tool_work.collected_points;
    if (phase == 2) {
        switch (tool) {
            case tool_linear_gradient: segment(c, p1, at); break;
            case tool_rectangular_gradient: rectangle(c, p1, at); break;
            case tool_polygon_gradient: {
                // The pointer is appended to a pixel copy; the collected vertices themselves
                // change only on a click.
                std::vector<TPointD> open = pixels_of(points);
                open.push_back(at);
                path(c, open);
                break;
            }
            case tool_spline_gradient:
                // A single vertex and the pointer make just two points, so a straight line stands
                // in for the curve.
                if (points.size() < 2)
                    segment(c, p1, at);
                else
                    spline_band(c, points, at);
                break;
            case tool_circular_gradient:
            case tool_radial_gradient:
                // For the radial tool this radius is drawn again in phases 3 and 4, after the
                // second click has set it from the clicked point.
                element_work().radius = element_work().radius_x = element_work().radius_y =
                    distance(construction()[1], drawing_at(at));
                circle(c, construction()[1], element_work().radius);
                break;
            case tool_n_gon_gradient: path(c, gradient_outline_n_gon(p1, at, tool_work.polygon_corner_count)); break;
            default: break;
        }
        return;
    }
    if (phase == 3) {
        switch (tool) {
            case tool_linear_gradient:
                // The offsets depend on the pointer, so they are renewed before the four edges are
                // drawn from them.
                linear_offsets(at);
                segment(c, plus(at, work.offset_a), plus(at, work.offset_b));
                segment(c, p1, plus(at, work.offset_a));
                segment(c, p2, plus(at, work.offset_b));
                segment(c, p1, p2);
                break;
            case tool_rectangular_gradient:
                rectangle(c, p1, p2);
                segment(c, p1, at);
                break;
            case tool_radial_gradient:
                circle(c, construction()[1], element_work().radius);
                segment(c, p1, at);
                break;
            case tool_polygon_gradient:
            case tool_spline_gradient: {
                // The outline closed by the right button, waiting for its last point.
                if (points.empty()) break;
                const std::vector<TPointD> shown = pixels_of(points);
                if (tool == tool_polygon_gradient)
                    path(c, shown);
                else
                    spline_band(c, points, at);
                // Two edges from the first and last vertex to the pointer show how the next press
                // will close the outline.
                path(c, {shown.front(), at, shown.back()});
                break;
            }
            default: break;
        }
        return;
    }
    if (phase == 4) {
        if (tool == tool_rectangular_gradient) {
            rectangle(c, p1, p2);
            rectangle(c, p3, at);
            // The two connecting lines join matching corners of the outer and inner rectangle.
            segment(c, p1, p3);
            segment(c, p2, at);
        } else if (tool == tool_radial_gradient) {
            circle(c, construction()[1], element_work().radius);
            work.inner_radius = distance(construction()[3], drawing_at(at));
            circle(c, construction()[3], work.inner_radius);
            segment(c, p1, p3);
        }
    }
}

// The outline (drawing units) into the point buffer and one gradient area in one undo step.
void create_gradient(const std::vector<TPointD>& outline, uint8_t kind) {
    // The phase goes back to 1 before anything can fail, so a refused object also leaves the tool
    // ready for a new first click.
    set_only_phase(1);
    EditScope scope(EditKind::new_objects, false);
    const GradientToolSettings& s = gradient_tool_settings;
    // The object is built from the point buffer, so the buffer and its count must be set before
    // add_gradient_object; the count is cleared straight after, on success and failure alike.
    store.point_count = uint16_t(fill_point_buffer(outline, nullptr));
    const int32_t p = add_gradient_object(current_object_attributes(), kind, state.attributes.current_colour,
                                          state.attributes.secondary_colour, s.gradient_hls_mode != 0,
                                          s.gradient_hue_counterclockwise != 0);
    store.point_count = 0;
    // No object was made, so the edit is abandoned and the transparency, stamping and painting
    // below, which need a valid object, are skipped.
    if (p <= 0) {
        scope.abandon();
        return;
    }
    set_shape_transparency(p, shape_transparency_for_position(s.transparency_position));
    stamp_new_object(p);
    paint(p, true);
    cursorclip(false);
}

void read_corner_count() {
    // The value is clamped before it is narrowed to a byte: 300 becomes 99, where a bare cast
    // would give 44. Without the window or the field the earlier count stays, and the last line
    // still forces it into 3..99.
    if (Fenster)
        if (auto* field = Fenster->findChild<TFSpinEdit*>("FSpinEdit19"))
            tool_work.polygon_corner_count = uint8_t(std::clamp<long>(std::lround(field->Value()), 3, 99));
    tool_work.polygon_corner_count = std::clamp<uint8_t>(tool_work.polygon_corner_count, 3, 99);
}

// Adds a vertex of the polygon or spline outline; the point buffer's room is
// its limit, further vertices are not taken.
void add_vertex(TPointD p) {
    auto& points = tool_work.collected_points;
    // Accepts a vertex only while the list stays at least three entries short of the buffer, which
    // leaves room for a point added later, such as the pointer in spline_band.
    if (points.size() + 3 < size_t(point_buffer_capacity)) points.push_back(p);
}

void click(int phase) {
    const uint16_t tool = state.tool.tool_state;
    const TPointD p1 = point_px(1), p2 = point_px(2), p3 = point_px(3),
                  p4 = point_px(4);
    const TToolPoints& at = construction();
    auto& points = tool_work.collected_points;
    switch (phase) {
        case 1:
            read_corner_count();
            // assign drops vertices left from an earlier outline and starts the list with point 1.
            if (collects(tool)) points.assign(1, construction()[1]);
            return;
        case 2:
            switch (tool) {
                case tool_polygon_gradient:
                case tool_spline_gradient:
                    // Vertices are collected in phase 2 while the closing press of phase 3 waits underneath.
                    add_vertex(construction()[2]);
                    // Point 1 moves to the vertex just taken, and the phase is held at 2 so that
                    // the next click comes back here.
                    construction()[1] = construction()[2];
                    set_only_phase(2);
                    return;
                case tool_circular_gradient:
                    element_work().radius = element_work().radius_x = element_work().radius_y = distance(at[1], at[2]);
                    create_gradient(gradient_outline_circular(at[1], element_work().radius), 5);
                    return;
                case tool_n_gon_gradient:
                    element_work().radius = element_work().radius_x = element_work().radius_y = distance(at[1], at[2]);
                    create_gradient(gradient_outline_n_gon(at[1], at[2], tool_work.polygon_corner_count), 3);
                    return;
                default:
                    if (tool == tool_radial_gradient)
                        element_work().radius = element_work().radius_x = element_work().radius_y =
                            distance(at[1], at[2]);
                    // Linear, rectangular and radial go on to a third point; of these only the
                    // radial tool has a size to fix now.
                    set_only_phase(3);
                    return;
            }
        case 3:
            switch (tool) {
                case tool_linear_gradient:
                    linear_offsets(p3);
                    // Computed from pixel points, so drawing_of has to convert the outline before
                    // it is stored.
                    create_gradient(drawing_of(gradient_outline_linear(p1, p2, p3)), 1);
                    return;
                case tool_polygon_gradient:
                case tool_spline_gradient: {
                    add_vertex(construction()[3]);
                    // `points` refers to the shared list, so the outline is copied before the list
                    // is emptied.
                    const std::vector<TPointD> outline = points;
                    points.clear();
                    create_gradient(outline, tool == tool_polygon_gradient ? 3 : 4);
                    return;
                }
                default: set_only_phase(4); return;
            }
        case 4:
            if (tool == tool_rectangular_gradient) {
                create_gradient(drawing_of(gradient_outline_rectangular(p1, p2, p3, p4)), 2);
            } else if (tool == tool_radial_gradient) {
                work.inner_radius = distance(at[3], at[4]);
                // Centres and radii are all in drawing units here, so this outline needs no
                // conversion.
                create_gradient(gradient_outline_radial(at[1], element_work().radius, at[3], work.inner_radius), 6);
            }
            return;
        default: return;
    }
}

// The right button while a polygon or spline outline collects vertices adds
// the pointer's point and waits for the last press; everything else (and an
// abort, which never closes an outline) discards the construction.
void end(bool aborted) {
    // In phase 2 the right button adds a point and moves to phase 3. A second one in phase 3 fails
    // the phase test and falls through to the discard below.
    auto& points = tool_work.collected_points;
    if (!aborted && collects(state.tool.tool_state) && current_phase() == 2 && !points.empty()) {
        add_vertex(construction()[2]);
        set_only_phase(3);
        return;
    }
    points.clear();
    store.point_count = 0;
}

}  // namespace

std::vector<TPointD> gradient_outline_linear(TPointD p1, TPointD p2, TPointD p3) {
    // The result is always a rectangle, however far p3 lies along the edge: with p1 (0,0), p2
    // (100,0) and p3 (30,40) it runs (0,0), (100,0), (100,40), (0,40), (0,0).
    TPointD foot;
    project_point_on_line(p1.x, p1.y, p2.x, p2.y, p3.x, p3.y, foot.x, foot.y);
    const TPointD a = minus(p1, foot), b = minus(p2, foot);
    return {p1, p2, plus(p3, b), plus(p3, a), p1};
}

std::vector<TPointD> gradient_outline_rectangular(TPointD p1, TPointD p2, TPointD p3, TPointD p4) {
    // Both rectangles start at their first given corner and turn by the same rule, so entry k and
    // entry k + 4 are matching corners. No closing point is added.
    return {p1, {p2.x, p1.y}, p2, {p1.x, p2.y}, p3, {p4.x, p3.y}, p4, {p3.x, p4.y}};
}

std::vector<TPointD> gradient_outline_circular(TPointD p1, double radius) {
    std::vector<TPointD> v;
    v.reserve(37);
    for (int k = 0; k < 36; ++k) {
        // With y growing downwards, centre (0,0) and radius 10 give (0,10) for k = 0, (10,0) for k
        // = 9 and (0,-10) for k = 18.
        const float a = float(10 * k);
        v.push_back({p1.x + radius * double(sin_deg(a)), p1.y + radius * double(cos_deg(a))});
    }
    v.push_back(p1);
    return v;
}

std::vector<TPointD> gradient_outline_radial(TPointD p1, double outer, TPointD p3, double inner) {
    std::vector<TPointD> v = gradient_outline_circular(p1, outer);
    // The trailing centre point of each circle is left out, here and through end() - 1 below;
    // otherwise the inner points would not start at index 36.
    v.pop_back();
    std::vector<TPointD> in = gradient_outline_circular(p3, inner);
    v.insert(v.end(), in.begin(), in.end() - 1);
    return v;
}

std::vector<TPointD> gradient_outline_n_gon(TPointD p1, TPointD p2, int corners) {
    std::vector<TPointD> v = regular_polygon_vertices(p1, p2, corners);
    v.push_back(p1);
    return v;
}

const element::ElementToolGroup& gradient_tool_group() {
    // Static, so the returned reference stays valid for the whole run.
    static const ElementToolGroup group{&serves, &figure, &click, &end};
    return group;
}

TToolFamily& gradient_tools_family() {
    static ElementFamily family;
    return family;
}

}  // namespace zk
