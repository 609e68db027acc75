/*
 * Leads the element tools through their click phases: moves become bands, presses become
 * construction points, and the last click creates the objects. Lines, rectangles, polygons, guide
 * lines and the turning of the axes are handled here, while the tools of a group get their figure,
 * click and end called. Bands are XOR drawings, and state.view.crosshair_pos records where the
 * present one stands, with no_point for none. A band must therefore be drawn again at that point,
 * in the same phase, before the phase or the earlier points change. A point may also be held by
 * the coordinate-entry panel, in which case the phase does not advance.
 */
#include "tools/element/element_family.h"
#include "tools/element/element_common.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <numbers>

#include "mainwindow/tool_dispatch.h"
#include "mainwindow/tool_work.h"
#include "mainwindow/window_calls.h"
#include "model/edits/creators.h"
#include "model/edits/edit_scope.h"
#include "model/geometry/clipping.h"
#include "model/geometry/geometry.h"
#include "model/geometry/view_transform.h"
#include "model/settings/settings.h"
#include "model/state/services.h"
#include "model/state/state.h"
#include "model/state/tool_numbers.h"
#include "model/store/groups.h"
#include "model/store/object_store.h"
#include "platform/canvas.h"
#include "render/overlays.h"
#include "tools/coordinate_entry/coord_entry_panel.h"
#include "tools/element/working_values.h"
#include "tools/snapping/snap_engine.h"

namespace zk {

namespace element {

// NaN and infinity become 0, and the clamp keeps the value within int32_t, so the cast is defined.
// In the default rounding mode halves go to the even number: 2.5 gives 2 and 3.5 gives 4.
int32_t px(double v) {
    if (!std::isfinite(v)) return 0;
    return static_cast<int32_t>(std::nearbyint(std::clamp(v, -1.0e9, 1.0e9)));
}

Canvas* band_canvas() { return xor_surface(canvas_white); }

void segment(Canvas& c, TPointD a, TPointD b) {
    c.move_to(px(a.x), px(a.y));
    c.line_to(px(b.x), px(b.y));
}

void path(Canvas& c, const std::vector<TPointD>& points) {
    if (points.empty()) return;
    c.move_to(px(points[0].x), px(points[0].y));
    for (size_t i = 1; i < points.size(); ++i) c.line_to(px(points[i].x), px(points[i].y));
}

void x_mark(Canvas& c, TPointD at) {
    const int32_t x = px(at.x), y = px(at.y);
    // Strokes start 5 pixels out and aim at 6, since the end pixel of a line is not drawn: offsets
    // -5 to 5 make the 11 pixels.
    c.move_to(x - 5, y - 5);
    c.line_to(x + 6, y + 6);
    c.move_to(x + 5, y - 5);
    c.line_to(x - 6, y + 6);
}


void xor_crosshair(TPointD at) {
    // Both fields are saved because the drawing call reads the one and may overwrite the other.
    // Callers set crosshair_pos themselves once the crosshair is where they want it.
    const uint8_t dialog_closed = state.tool.dialog_just_closed;
    const TPointD recorded = state.view.crosshair_pos;
    state.tool.dialog_just_closed = 0;
    draw_xor_crosshair(at.x, at.y);
    state.tool.dialog_just_closed = dialog_closed;
    state.view.crosshair_pos = recorded;
}

bool inside_cursor_area(int32_t x, int32_t y) {
    const TRectI& a = state.tool.cursor_area;
    // For an area from 0 to 100 the pointer counts as inside from 1 to 98.
    return x > a.left && y > a.top && x < a.right - 1 && y < a.bottom - 1;
}

void erase_crosshair() {
    if (!(state.view.crosshair_pos == no_point)) xor_crosshair(state.view.crosshair_pos);
    state.view.crosshair_pos = no_point;
    call_hook(overlay_targets.surface_changed);
}

TToolPoints& construction() {
    static TToolPoints points;
    return points;
}

// Converted at each call, so the pixel follows the view when it changes between two clicks.
TPointD point_px(int n) { return construction().pixel(n, current_view().guarded()); }

void set_point_px(int n, TPointD pixel) { construction().set_pixel(n, pixel, current_view().guarded()); }

TPointD snapped_point(const ToolInput& in) {
    // Starts from the raw pointer, which is what comes back while snapping is suspended.
    TPointD p = in.pixel;
    if (!state.tool.snap_suspended) find_snap_point(px(in.pixel.x), px(in.pixel.y), p.x, p.y);
    return p;
}

TPointD track_crosshair_before_click(const ToolInput& in, bool whole_units) {
    const int32_t X = px(in.pixel.x), Y = px(in.pixel.y);
    const TPointD p = snapped_point(in);
    // The old crosshair goes first, before the branch for a pointer outside, so that both ways
    // leave none behind.
    if (!(state.view.crosshair_pos == no_point)) xor_crosshair(state.view.crosshair_pos);
    if (!state.tool.cursor_area_active) cursorclip(true);
    // The raw pointer decides, not the snapped point, which may lie on the other side of the
    // border.
    if (!inside_cursor_area(X, Y)) {
        state.view.crosshair_pos = no_point;
        cursorclip(false);
        call_hook(overlay_targets.surface_changed);
        return p;
    }
    const TPointD at = whole_units ? TPointD{std::round(p.x), std::round(p.y)} : p;
    xor_crosshair(at);
    // Records the point as drawn, rounded or not, because erasing needs the very same position.
    // The caller gets the unrounded p.
    state.view.crosshair_pos = at;
    call_hook(overlay_targets.surface_changed);
    return p;
}

SurfaceSize surface_size() {
    if (services.surface_size) {
        const SurfaceSize s = services.surface_size();
        // A size of zero or less counts as no answer, and the surface picture's own size is used.
        if (s.width > 0 && s.height > 0) return s;
    }
    if (Canvas* c = overlay_targets.surface) return {c->width(), c->height()};
    return {};
}

int32_t add_drawn_line(const NewObjectAttributes& attributes, TPointD a, TPointD b) {
    const ViewTransform view = current_view();
    const TPointD da = view.drawing(a), db = view.drawing(b);
    return add_line_object(attributes, da.x, da.y, db.x, db.y);
}

std::vector<TPointD> pixels_of(const std::vector<TPointD>& drawing) {
    const ViewTransform view = current_view().guarded();
    std::vector<TPointD> out;
    out.reserve(drawing.size());
    for (const TPointD& p : drawing) out.push_back(view.pixel(p));
    return out;
}

TPointD pixel_at(TPointD drawing) { return current_view().guarded().pixel(drawing); }

TPointD drawing_at(TPointD pixel) { return current_view().guarded().drawing(pixel); }

std::vector<TPointD> drawing_of(const std::vector<TPointD>& pixels) {
    const ViewTransform view = current_view().guarded();
    std::vector<TPointD> out;
    out.reserve(pixels.size());
    for (const TPointD& p : pixels) out.push_back(view.drawing(p));
    return out;
}

void paint(int32_t position, bool final) {
    // Position 0 stands for an object that was not made.
    if (position > 0) paint_object_on_main_window(position, final);
}

bool hand_off_to_coord_entry(int phase) {
    // A replayed typed point must reach the tool, or it would go back to the panel. The phase
    // limits also keep the index into typed_entry_pending within 0 to 3.
    if (state.tool.typed_point_replay || phase < 1 || phase > 4) return false;
    if (!coord_entry_takes_point(phase)) return false;
    // The marker is drawn on both sides of the change, once with the old last_point and once with
    // the new one.
    draw_reference_point_marker();
    state.tool.last_point = current_view().guarded().absolute_of_pixel(construction_point(phase));
    draw_reference_point_marker();
    refresh_status_line(current_phase());
    state.tool.typed_entry_pending[size_t(phase - 1)] = 1;
    hold_point_in_coord_entry(phase);
    return true;
}

}  // namespace element

namespace {

constexpr double deg = std::numbers::pi / 180.0;
using element::no_point;
using namespace element;

bool has_band() { return !(state.view.crosshair_pos == no_point); }

// The tool group that serves the tool beyond the straight lines, nullptr for none.
std::vector<const ElementToolGroup*>& registered_groups() {
    static std::vector<const ElementToolGroup*> groups;
    return groups;
}

const ElementToolGroup* group_for(uint16_t tool) {
    // The built-in groups are asked first and the first match wins, so a registered group cannot
    // take over a tool they serve. nullptr sends the caller to the straight-line code.
    for (const ElementToolGroup* g : {&polyline_tools(), &circle_arc_tools(), &curve_tools()})
        if (g->serves(tool)) return g;
    for (const ElementToolGroup* g : registered_groups())
        if (g->serves(tool)) return g;
    return nullptr;
}

bool endless_guide_mode() { return state.attributes.guide_line_mode == 1; }
// An endless horizontal or vertical guide line has its direction from the tool, so one point fixes
// it. The free guide line still needs a second point.
bool one_click_tool(uint16_t tool) { return (tool == tool_horizontal_guide || tool == tool_vertical_guide) && endless_guide_mode(); }

void surface_changed() { call_hook(overlay_targets.surface_changed); }

// The endless guide line through p1 in the direction of p1 -> p2, cut to the surface.
bool endless_guide_segment(TPointD p1, TPointD p2, TPointD& a, TPointD& b) {
    const float angle = compute_user_line_angle(p1.x, p1.y, p2.x, p2.y, line_angle_stretch());
    const double shown = (double(angle) + double(state.sheet.user_axes_angle)) * deg;
    // The line reaches 2000 pixels to either side of p1 before it is cut. Pixel y grows downwards,
    // hence the minus: at a shown angle of 90, a lies straight above p1.
    const double dx = 2000 * std::cos(shown), dy = -2000 * std::sin(shown);
    a = {p1.x + dx, p1.y + dy};
    b = {p1.x - dx, p1.y - dy};
    const SurfaceSize size = surface_size();
    return clip_segment_to_rect(a.x, a.y, 0, 0, size.width, size.height, b.x, b.y);
}

// The figure of phase 1: the preview line of the endless horizontal or vertical guide line.
void draw_phase1_figure(Canvas& c, TPointD at) {
    const uint16_t tool = state.tool.tool_state;
    if (!one_click_tool(tool)) return;
    const SurfaceSize size = surface_size();
    if (tool == tool_horizontal_guide)
        segment(c, {0, at.y}, {double(size.width), at.y});
    else
        segment(c, {at.x, 0}, {at.x, double(size.height)});
}

// The figure of phase 2 with `at` as the moving point.
void draw_phase2_figure(Canvas& c, TPointD at) {
    const TPointD p1 = point_px(1);
    switch (state.tool.tool_state) {
        case tool_rectangle: {
            TPointD a, b;
            rectangle_corners(p1, at, a, b);
            path(c, {p1, a, at, b, p1});
            break;
        }
        case tool_n_gon: {
            std::vector<TPointD> v = regular_polygon_vertices(p1, at, tool_work.polygon_corner_count);
            path(c, v);
            break;
        }
        case tool_free_guide:
            if (endless_guide_mode()) {
                TPointD a, b;
                if (endless_guide_segment(p1, at, a, b)) segment(c, a, b);
                break;
            }
            segment(c, p1, at);
            break;
        default: segment(c, p1, at); break;
    }
}

// Draws (or, drawn again, erases) the band of the phase at the point.
void draw_band(int phase, TPointD at) {
    // Drawn and erased alike whatever happened in between: the crosshair's
    // own skip after a closed dialog would leave half a band behind.
    xor_crosshair(at);
    // The crosshair has its own drawing call, so it is already toggled when there is no surface
    // for the figure.
    Canvas* c = band_canvas();
    if (!c) return;
    if (phase == 1)
        draw_phase1_figure(*c, at);
    else
        if (const ElementToolGroup* g = group_for(state.tool.tool_state))
            g->figure(*c, phase, at);
        else
            draw_phase2_figure(*c, at);
    surface_changed();
}

// Erases the band on the screen by drawing it a second time. `phase` must be the one it was drawn
// in. The figures take the moving point from crosshair_pos, so the current phase's own point may
// already have been replaced.
void toggle_band(int phase) {
    if (!has_band()) return;
    draw_band(phase, state.view.crosshair_pos);
}

bool hand_off(int phase) { return hand_off_to_coord_entry(phase); }

// ---- creation

// One line between drawing positions in the current attributes (or the guide-line attributes).
void create_line(TPointD a, TPointD b) {
    EditScope scope(EditKind::new_objects, false);
    const int32_t p = add_line_object(current_line_attributes(), a.x, a.y, b.x, b.y);
    if (p == 0) {
        scope.abandon();
        return;
    }
    stamp_new_object(p);
    paint(p, true);
}

void create_guide_line(TPointD a, TPointD b, bool endless) {
    const int kind = std::clamp<int>(settings.guide_line_kind, 1, 5);
    EditScope scope(EditKind::new_objects, false);
    NewObjectAttributes guide = current_object_attributes();
    guide.colour = settings.guide_line_colour;
    // The kind is held to 1 to 5, so styles run from 51 to 55 for a bounded guide line and from 61
    // to 65 for an endless one; kind 3 gives 53 or 63.
    guide.line_style = int8_t(kind + (endless ? 60 : 50));
    guide.pen = 0;
    const int32_t p = add_line_object(guide, a.x, a.y, b.x, b.y);
    if (p == 0) {
        scope.abandon();
        return;
    }
    stamp_new_object(p);
    paint(p, true);
}

}  // namespace

// The pointer itself is kept, so the group must live until it is unregistered. Null and a group
// already present are ignored.
void element::register_element_tool_group(const ElementToolGroup* group) {
    auto& groups = registered_groups();
    if (group && std::find(groups.begin(), groups.end(), group) == groups.end()) groups.push_back(group);
}

void element::unregister_element_tool_group(const ElementToolGroup* group) {
    auto& groups = registered_groups();
    groups.erase(std::remove(groups.begin(), groups.end(), group), groups.end());
}

// `corners` are view pixels and serve only the box; make_line creates the lines in whatever way
// the caller needs. The scope spans group start, lines and group end, which makes them one step.
void element::create_line_group_of(const std::vector<TPointD>& corners, size_t count,
                                   const std::function<int32_t(size_t i)>& make_line) {
    if (count == 0) return;
    EditScope scope(EditKind::new_objects, false);
    // The group's box in drawing units.
    TBox box{std::numeric_limits<double>::max(), std::numeric_limits<double>::max(),
             std::numeric_limits<double>::lowest(), std::numeric_limits<double>::lowest()};
    const ViewTransform view = current_view();
    for (const TPointD& v : corners) {
        // The box starts inside out, with the largest value as minimum and the lowest as maximum,
        // so the first corner sets its four sides.
        const TPointD w = view.drawing(v);
        box.min_x = std::min(box.min_x, w.x);
        box.min_y = std::min(box.min_y, w.y);
        box.max_x = std::max(box.max_x, w.x);
        box.max_y = std::max(box.max_y, w.y);
    }
    const TBox saved_box = state.selection.selection_box;
    // insert_group_start takes no arguments, so the box is lent to it through the selection's box
    // and the user's own is put back right after.
    state.selection.selection_box = box;
    state.attributes.next_group_name.clear();
    stamp_new_object(insert_group_start());
    state.selection.selection_box = saved_box;
    std::vector<int32_t> made;
    made.reserve(count);
    for (size_t i = 0; i < count; ++i) {
        const int32_t p = make_line(i);
        stamp_new_object(p);
        if (p) made.push_back(p);
    }
    stamp_new_object(insert_group_end());
    // Painting waits until the group is closed. Only the last line made carries the final flag,
    // even if later calls of make_line gave 0.
    for (size_t i = 0; i < made.size(); ++i) paint(made[i], i + 1 == made.size());
}

namespace {

// The lines along the outline, one group in one undo step.
void create_line_group(const std::vector<TPointD>& outline) {
    if (outline.size() < 2) return;
    // Lines join neighbouring points, so a closed outline repeats its first point at the end: the
    // rectangle's 5 points give 4 lines.
    create_line_group_of(outline, outline.size() - 1, [&](size_t i) {
        return add_drawn_line(current_line_attributes(), outline[i], outline[i + 1]);
    });
}

void rotate_user_axes(TPointD p1, TPointD p2) {
    const float b = compute_user_line_angle(p1.x, p1.y, p2.x, p2.y, line_angle_stretch());
    // The clicked direction is measured from the present axes, so it is added to their angle: axes
    // at 30 and a direction of 350 give 380, kept as 20. fmod keeps the sign, so a negative rest
    // is lifted by a turn.
    float a = std::fmod(state.sheet.user_axes_angle + b, 360.0f);
    if (a < 0) a += 360;
    state.sheet.user_axes_angle = a;
    if (tool_work.rotate_grid_with_axes) state.snap.grid_angle = a;
    redraw_main_window();
}

// ---- entry points

void track_before_first_click(const ToolInput& in) {
    const int32_t X = px(in.pixel.x), Y = px(in.pixel.y);
    set_point_px(1, snapped_point(in));
    // After the snap: the status line shows the point a click would take now.
    koordinaten();
    // Point 1 has already moved, but the phase 1 figure uses only the recorded position, so the
    // old band still erases exactly.
    toggle_band(1);
    if (!state.tool.cursor_area_active) cursorclip(true);
    // Outside the area no band is shown and the pointer is set free; the next move inside draws it
    // anew.
    if (!inside_cursor_area(X, Y)) {
        state.view.crosshair_pos = no_point;
        cursorclip(false);
        return;
    }
    const TPointD p1 = point_px(1);
    draw_band(1, p1);
    state.view.crosshair_pos = p1;
}

void track_after_click(int phase, const ToolInput& in) {
    const int32_t X = px(in.pixel.x), Y = px(in.pixel.y);
    TPointD p = snapped_point(in);
    if (!endless_guide_mode()) {
        // A bounded horizontal guide line keeps the row of point 1 and a vertical one its column,
        // whatever the snap found.
        if (state.tool.tool_state == tool_horizontal_guide) p.y = point_px(1).y;
        if (state.tool.tool_state == tool_vertical_guide) p.x = point_px(1).x;
    }
    set_point_px(phase, p);
    // Read back after the trip through drawing units, so the band stands on the same value that
    // later calls of point_px give.
    p = point_px(phase);
    toggle_band(phase);
    if (!state.tool.cursor_area_active) cursorclip(true);
    // Unlike before the first click, the band is still drawn outside the area, so a figure can be
    // followed beyond it.
    if (!inside_cursor_area(X, Y)) cursorclip(false);
    draw_band(phase, p);
    koordinaten();
    state.view.crosshair_pos = p;
}

void first_click() {
    // Held to the range regular_polygon_vertices accepts before a band or an outline uses it.
    tool_work.polygon_corner_count = std::clamp<uint8_t>(tool_work.polygon_corner_count, 3, 99);
    cursorclip(false);
    // When the panel takes the point, the phase stays at 1 and the band stays up; the replay comes
    // through here again.
    if (hand_off(1)) {
        tool_work.last_click_point = point_px(1);
        return;
    }
    state.tool.typed_entry_pending[0] = 0;
    // Erased while phase 1 is still in force, because the phase selects the figure to draw again.
    toggle_band(1);
    set_only_phase(2);
    state.view.crosshair_pos = no_point;
    band_canvas();
    const uint16_t tool = state.tool.tool_state;
    if (one_click_tool(tool)) {
        // The direction is what counts: a second point 100 pixels away.
        const TPointD p1 = construction()[1];
        // The 100 pixels are turned into drawing units, as both points go to the object in those.
        const double step = current_view().units(100);
        const TPointD p2 = tool == tool_horizontal_guide ? TPointD{p1.x + step, p1.y} : TPointD{p1.x, p1.y + step};
        set_only_phase(1);
        create_guide_line(p1, p2, true);
    } else {
        cursorclip(true);
    }
    tool_work.last_click_point = point_px(1);
}

void second_click() {
    const TPointD p1 = point_px(1), p2 = point_px(2);
    // Leaves before anything changes, so a double click on the first point keeps band and phase.
    if (p1 == p2) return;
    cursorclip(false);
    const uint16_t tool = state.tool.tool_state;
    // The second point for turning the axes always goes straight to the tool.
    if (tool != tool_rotate_axes && hand_off(2)) return;
    state.tool.typed_entry_pending[1] = 0;
    // From here the phase 2 band is gone and the tool is ready for a new first click; the
    // creations below work from the points, which the phase change leaves in place for them.
    toggle_band(2);
    set_only_phase(1);
    state.view.crosshair_pos = no_point;
    switch (tool) {
        case tool_line: create_line(construction()[1], construction()[2]); break;
        case tool_rectangle: {
            TPointD a, b;
            rectangle_corners(p1, p2, a, b);
            // The computed corners are kept as points 3 and 4 of the construction.
            set_point_px(3, a);
            set_point_px(4, b);
            create_line_group({p1, a, p2, b, p1});
            break;
        }
        case tool_n_gon: {
            // The working radius is in drawing units, while the outline is built from pixels and
            // converted line by line in add_drawn_line.
            const double r = std::hypot(construction()[2].x - construction()[1].x, construction()[2].y - construction()[1].y);
            element_work().radius = element_work().radius_x = element_work().radius_y = r;
            create_line_group(regular_polygon_vertices(p1, p2, tool_work.polygon_corner_count));
            break;
        }
        case tool_rotate_axes: rotate_user_axes(p1, p2); break;
        case tool_horizontal_guide:
        case tool_vertical_guide:
        case tool_free_guide: create_guide_line(construction()[1], construction()[2], endless_guide_mode()); break;
        default: break;
    }
    tool_work.last_click_point = point_px(1);
}

// A later click of a group's tool: the common part, then the group's.
void group_click(const ElementToolGroup& g, int phase) {
    // Matters for tools that stay in phase 2: the spline moves point 1 to its last point, so a
    // repeated click there adds no duplicate.
    if (phase == 2 && point_px(1) == point_px(2)) return;
    cursorclip(false);
    if (hand_off(phase)) return;
    state.tool.typed_entry_pending[size_t(phase - 1)] = 0;
    // The band must be erased before g.click, which changes the phase, the points and the working
    // values the figure is drawn from.
    toggle_band(phase);
    state.view.crosshair_pos = no_point;
    band_canvas();
    g.click(phase);
    tool_work.last_click_point = point_px(1);
}

}  // namespace

// Presses and moves of a tool that fails this test are ignored. The plain line passes here only
// with multi_line_mode at 0, unless a group serves it.
bool element_tool_built(uint16_t tool) {
    if (group_for(tool)) return true;
    switch (tool) {
        case tool_line: return tool_work.multi_line_mode == 0;
        case tool_rectangle:
        case tool_n_gon:
        case tool_rotate_axes:
        case tool_horizontal_guide:
        case tool_vertical_guide:
        case tool_free_guide: return true;
        default: return false;
    }
}

// Finds the two corners beside p1 and p2, so that p1, a, p2, b, p1 runs round the rectangle. With
// unturned axes (1, 2) and (5, 8) give (5, 2) and (1, 8); otherwise lines through both points
// along the user axes are intersected.
void rectangle_corners(TPointD p1, TPointD p2, TPointD& a, TPointD& b) {
    const double angle = state.sheet.user_axes_angle;
    if (angle == 0) {
        a = {p2.x, p1.y};
        b = {p1.x, p2.y};
        return;
    }
    // Sine and cosine change places because pixel y points down: dir(angle + 90) runs along the
    // turned x axis and dir(angle) across it.
    const auto dir = [](double degrees) { return TPointD{std::sin(degrees * deg), std::cos(degrees * deg)}; };
    const auto meet = [](TPointD p, TPointD dp, TPointD q, TPointD dq, TPointD fallback) {
        TPointD r;
        // The factor 100 only supplies a second point on each line. Should the lines not meet, the
        // corner falls on a given point and the outline stays drawable.
        if (!intersect_lines(p.x, p.y, p.x + 100 * dp.x, p.y + 100 * dp.y, q.x, q.y, q.x + 100 * dq.x,
                             q.y + 100 * dq.y, r.x, r.y))
            return fallback;
        return r;
    };
    a = meet(p1, dir(angle), p2, dir(angle - 90), p1);
    b = meet(p1, dir(angle + 90), p2, dir(angle + 180), p2);
}

// p1 is the centre and p2 the first vertex. The result holds one entry more than there are
// corners, with p2 at both ends: 6 corners give a step of 60 and 7 entries. The start angle and
// the step also go into the working angles, during band drawing as well.
std::vector<TPointD> regular_polygon_vertices(TPointD p1, TPointD p2, int corners) {
    const int n = std::clamp(corners, 3, 99);
    const double r = std::hypot(p2.x - p1.x, p2.y - p1.y);
    const float a0 = compute_user_line_angle(p1.x, p1.y, p2.x, p2.y, line_angle_stretch());
    const float step = 360.0f / float(n);
    element_work().angles[0] = a0;
    element_work().angles[1] = step;
    std::vector<TPointD> v(size_t(n) + 1);
    v[0] = p2;
    for (int i = 1; i < n; ++i) {
        // a0 is measured from the user axes, so their angle is added back for the screen; each
        // vertex is computed from a0 rather than from its neighbour, so rounding does not build
        // up.
        const double a = (double(a0) + double(state.sheet.user_axes_angle) + i * double(step)) * deg;
        v[size_t(i)] = {p1.x + r * std::cos(a), p1.y - r * std::sin(a)};
    }
    // The last side closes exactly on the start.
    v[size_t(n)] = p2;
    return v;
}

void ElementFamily::press(int phase, const ToolInput& in) {
    if (!element_tool_built(state.tool.tool_state)) return;
    if (phase >= 1 && phase <= 4) construction()[phase] = in.at;
    if (const ElementToolGroup* g = group_for(state.tool.tool_state)) {
        if (phase == 1) {
            first_click();
            // The group hears of the first click only if the phase really moved on; a point held
            // by the panel leaves it at 1.
            if (current_phase() == 2) g->click(1);
        } else if (phase >= 2 && phase <= 4) {
            group_click(*g, phase);
        }
        return;
    }
    if (phase == 1)
        first_click();
    else if (phase == 2)
        second_click();
}

// Answers nullopt on every path, so the caller gets no point from here.
std::optional<TPointD> ElementFamily::track(int phase, const ToolInput& in) {
    if (!element_tool_built(state.tool.tool_state)) return std::nullopt;
    if (phase == 1) {
        // A return to phase 1 that left a later flag set is made whole here.
        set_only_phase(1);
        track_before_first_click(in);
    }
    else if (phase >= 2 && phase <= 4)
        track_after_click(phase, in);
    // The point is kept in the construction's points, where the press finds it.
    return std::nullopt;
}

void ElementFamily::end() {
    // One band at most is on the screen, that of the phase in force; a flag
    // of a later phase left set by a return to phase 1 has none.
    const int phase = current_phase();
    if (phase >= 1 && phase <= 4) toggle_band(phase);
    state.view.crosshair_pos = no_point;
    // Nothing of the straight-line tools stays open to be completed; the
    // groups complete or discard what they collected.
    bool group_moved_phase = false;
    // In phase 1 no construction is open, so the group is not asked to finish one.
    if (const ElementToolGroup* g = group_for(state.tool.tool_state); g && phase >= 2) {
        const int before = current_phase();
        // The abort flag decides whether the group completes what it collected or drops it.
        g->end(state.tool.tool_abort_flag != 0);
        // A group may wait for one more point after its end. Comparing the phase before and after
        // shows this, and its choice is then kept.
        group_moved_phase = current_phase() != before;
    }
    if (!group_moved_phase) set_only_phase(1);
    state.view.crosshair_pos = no_point;
    cursorclip(false);
    // A point held in the coordinate-entry panel goes with the construction;
    // the panel's new layout lifts the hold it put on the surface.
    if (overlay_targets.coord_entry_visible && overlay_targets.coord_entry_visible()) {
        // The pending marks are cleared before the layout hook runs, so the panel is laid out with
        // no point waiting.
        state.tool.typed_entry_pending = {};
        call_hook(dispatch_hooks.layout_coord_entry_panel);
    }
}

TToolPoints* ElementFamily::points() { return &element::construction(); }

// Takes the band off the screen but leaves phase and points alone, so the construction goes on and
// the next move draws the band again.
void ElementFamily::clear() {
    const int phase = current_phase();
    if (phase >= 1 && phase <= 4) toggle_band(phase);
    state.view.crosshair_pos = no_point;
}

ElementFamily& element_family() {
    static ElementFamily family;
    return family;
}

void start_tool(uint16_t tool) {
    // The order counts: clr runs while tool_state still names the previous tool, and the new tool
    // and phase 1 are in place before startparameter.
    clr();
    tool_work.collected_points.clear();
    state.tool.tool_state = tool;
    set_only_phase(1);
    startparameter();
}

}  // namespace zk
