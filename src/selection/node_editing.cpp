/*
 * Turns the defining points of the picked object into grips, lets one grip be dragged and writes
 * the result back in one edit step. Data runs from the stored record through load_nodes into
 * grip_points and returns through nodes_to_store and store_nodes, so loading and storing must
 * agree on the node order of each kind. node_editing and state.selection are shared by all steps.
 * begin_node_editing has to come first, because start_node_drag compares what it reloads with the
 * kind and closing point kept there. The feedback itself moves the grabbed grip, and the release
 * then stores whatever the grips hold.
 */
#include "selection/node_editing.h"

#include <algorithm>
#include <cmath>

#include "mainwindow/command_enabling.h"
#include "mainwindow/tool_dispatch.h"
#include "mainwindow/window_calls.h"
#include "model/edits/edit_scope.h"
#include "model/geometry/geometry.h"
#include "model/geometry/view_transform.h"
#include "model/selection/extents.h"
#include "model/selection/selection.h"
#include "model/settings/dimension_settings.h"
#include "model/state/state.h"
#include "model/state/tool_numbers.h"
#include "model/store/accessors.h"
#include "model/store/attributes.h"
#include "model/store/object_store.h"
#include "platform/diagnostics.h"
#include "render/overlays.h"
#include "render/strokes.h"
#include "selection/select_tool_state.h"
#include "tools/element/working_values.h"

namespace zk {

NodeEditing node_editing;

namespace {

TPointD operator+(TPointD a, TPointD b) { return {a.x + b.x, a.y + b.y}; }
TPointD operator-(TPointD a, TPointD b) { return {a.x - b.x, a.y - b.y}; }

CanvasPoint pixel(TPointD p) {
    // A value that is not finite becomes 0, and the clamp to 1.0e9 either way keeps the rounded
    // result inside the int32 range, which ends near 2.147e9.
    const auto r = [](double v) { return std::isfinite(v) ? round_i32(std::clamp(v, -1.0e9, 1.0e9)) : 0; };
    return {r(p.x), r(p.y)};
}

float angle_of(TPointD a, TPointD b) { return compute_line_angle(a.x, a.y, b.x, b.y); }

// Open upwards: each kind number from dim_kind_height on counts. load_nodes therefore asks this
// before its own open comparison with dim_kind_arrow.
bool is_height_dimension(uint8_t kind) { return kind >= dim_kind_height; }
bool is_angle_dimension(uint8_t kind) { return kind == dim_kind_angle || kind == dim_kind_arc_length; }

// Positions count from 1. The range test stands first, so is_object_live is not asked about a
// position outside the used range.
bool valid_position(int32_t p) { return p >= 1 && p <= store.object_positions_used && is_object_live(p); }

// The stored points of p in node order (drawing units), with the mapping in
// `e`; false when p has no nodes to edit.
bool load_nodes(int32_t p, std::vector<TPointD>& out, NodeEditing& e) {
    out.clear();
    // Object and kind are filled in before anything can fail, because begin_node_editing reads
    // them even after a false return to pick out the angle dimensions.
    e.object = p;
    e.kind = get_object_kind(p);
    e.dimension_kind = 0;
    e.closing_point = 0;
    switch (e.kind) {
        case kind_line: {
            double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
            if (!get_line_points(p, x1, y1, x2, y2)) return false;
            // An endless guide line has no ends to drag.
            const int8_t style = get_object_line_style(p);
            // Styles 60 to 69 still return true, but with an empty list: node editing starts with
            // no grips, and store_nodes writes nothing for fewer than two nodes.
            if (!(style >= 60 && style <= 69)) out = {{x1, y1}, {x2, y2}};
            return true;
        }
        case kind_bezier: {
            TPointD p1, p2, p3, p4;
            if (!get_bezier_points(p, p1, p2, p3, p4)) return false;
            // The two ends become nodes 1 and 2, the two control points nodes 3 and 4. store_nodes
            // has to undo exactly this order.
            out = {p1, p4, p2, p3};
            return true;
        }
        case kind_bitmap:
        case kind_metafile: {
            TPointD a, b, c;
            if (!(e.kind == kind_bitmap ? get_bitmap_corners(p, a, b, c) : get_metafile_corners(p, a, b, c)))
                return false;
            // The fourth corner is not stored but derived: a = (0,0), b = (10,0) and c = (0,5)
            // give (10,5), opposite a.
            out = {a, b, c, b - a + c};
            return true;
        }
        case kind_gradient:
            if (!enters_node_editing(p)) return false;  // gradient types 3, 4 and 5 only
            [[fallthrough]];
        case kind_polygon:
        case kind_spline: {
            // The count bounds the reads from the fixed point buffer, so it is held between 0 and
            // the buffer's capacity.
            const int n = std::clamp(load_polygon_to_point_buffer(p), 0, point_buffer_capacity);
            out.reserve(size_t(n));
            for (int i = 0; i < n; ++i) out.push_back({store.point_buffer_x[size_t(i)], store.point_buffer_y[size_t(i)]});
            // Only an outline that really ends on its start repeats a point;
            // an open polyline keeps its last vertex as a node.
            if (e.kind != kind_spline && out.size() >= 2 && out.front() == out.back()) {
                // A square stored as five points, the last equal to the first, gives four nodes
                // and closing_point 1; store_outline appends the fifth again. The comparison is
                // exact, so ends that merely lie close together stay two nodes.
                out.pop_back();
                e.closing_point = 1;
            }
            return true;
        }
        case kind_dimension: {
            const tmessdaten* r = record_at<tmessdaten>(p);
            if (!r) return false;
            // Set before the angle test below, since the caller needs the dimension kind to tell
            // this refusal from others.
            e.dimension_kind = r->dimension_kind;
            if (is_angle_dimension(e.dimension_kind)) return false;
            if (is_height_dimension(e.dimension_kind))
                out = {r->p1, r->p3, r->p4};
            else if (e.dimension_kind >= dim_kind_arrow)
                out = {r->p3, r->p4};
            else
                out = {r->p3, r->p4, r->p1};
            return true;
        }
        default: return false;
    }
}

// The dimension line of a dimension of kind 9 or below: its distance from
// the measured points and its direction against theirs, so that dragging a
// measured point carries the line along as it lies.
void take_dimension_line(int32_t p, NodeEditing& e) {
    const tmessdaten* r = record_at<tmessdaten>(p);
    if (!r) return;
    // Both directions start at P3. If the measured points lie at 0 degrees and P1 lies at 90
    // degrees from P3, the offset kept is 90, and the line turns along when a measured point is
    // dragged.
    const float measured = angle_of(r->p3, r->p4), line = angle_of(r->p3, r->p1);
    // Kept in view pixels because the drag feedback draws in pixels. store_dimension computes its
    // own distance in drawing units when the line itself was moved.
    e.dimension_line_distance = current_view().guarded().pixels(std::hypot(r->p1.x - r->p3.x, r->p1.y - r->p3.y));
    e.dimension_line_angle_offset = line - measured;
    element_work().angles[0] = measured;
    element_work().angles[1] = line;
}

void surface_pen_to_xor() { xor_surface(); }

// Angle and arc-length dimensions keep the frame: their selection is
// repainted with it.
void show_selection_instead() {
    compute_selection_extents();
    if (state.selection.something_selected) {
        set_repaint_rect_to_selection_box();
        grow_repaint_rect_by_selection();
        state.view.partial_redraw_pending = 1;
        redraw_main_window();
    }
    draw_main_selection_frame();
}

// A number outside the list yields the pixel of the zero point instead of reading past the vector.
// The grips hold drawing units divided by the zoom, so a conversion to view pixels is needed on
// each call.
TPointD node_pixel(int32_t i) {  // 1-based
    const std::vector<TPointD>& grips = state.selection.grip_points;
    const TPointD g = i >= 1 && size_t(i) <= grips.size() ? grips[size_t(i - 1)] : TPointD{};
    return current_view().guarded().pixel_of_absolute(g);
}

void segment(Canvas& c, TPointD a, TPointD b) {
    const CanvasPoint p[2] = {pixel(a), pixel(b)};
    c.polyline(p);
}

// The y part is subtracted because view y runs downwards: 10 pixels at 90 degrees lead from (0,0)
// to (0,-10).
TPointD along(TPointD p, double d, float angle) { return {p.x + d * cos_deg(angle), p.y - d * sin_deg(angle)}; }

// Draws the part of the dimension that follows grip g, with the cursor at `at`. In a height
// dimension grip 1 gives an upright line at the x of node 2, grip 2 a line to node 1, and grip 3
// draws nothing.
void dimension_feedback(Canvas& c, int32_t g, TPointD at) {
    const uint8_t k = node_editing.dimension_kind;
    if (is_height_dimension(k)) {
        if (g == 1) {
            const TPointD base = node_pixel(2);
            segment(c, base, {base.x, at.y});
        } else if (g == 2) {
            segment(c, at, node_pixel(1));
        }
        return;
    }
    if (g == 3) {
        // The dimension line itself: it runs through the node, parallel to
        // the measured points.
        segment(c, at, node_pixel(2) + (at - node_pixel(1)));
        return;
    }
    const double d = node_editing.dimension_line_distance;
    if (g == 1) {
        const TPointD other = node_pixel(2);
        // The direction is taken from node 1 to node 2 here and in the branch below, whichever of
        // them is dragged. Swapping the arguments would turn it by 180 degrees and put the line on
        // the other side.
        const float phi = angle_of(at, other) + node_editing.dimension_line_angle_offset;
        segment(c, along(at, d, phi), along(other, d, phi));
    } else {
        const TPointD other = node_pixel(1);
        const float phi = angle_of(other, at) + node_editing.dimension_line_angle_offset;
        segment(c, along(at, d, phi), along(other, d, phi));
    }
}

// The nodes to store, drawing units: a node the drag left where the press
// found it keeps its stored value bit for bit. False when none moved.
bool nodes_to_store(std::vector<TPointD>& out) {
    const int32_t n = std::clamp<int32_t>(state.selection.grip_count, 0, int32_t(state.selection.grip_points.size()));
    const NodeEditing& e = node_editing;
    // Both snapshots must match the present number of nodes. After a command added or removed a
    // node during the drag, indices no longer pair up, so each grip is converted afresh and the
    // edit counts as a change.
    const bool same_count = e.nodes_at_press.size() == size_t(n) && e.points_at_press.size() == size_t(n);
    bool moved = !same_count;
    out.resize(size_t(n));
    const ViewTransform view = current_view().guarded();
    for (int32_t i = 0; i < n; ++i) {
        const TPointD g = state.selection.grip_points[size_t(i)];
        // Exact equality is enough: an untouched grip still holds the very value copied at the
        // press. Taking the stored point avoids the rounding of a trip to grip units and back.
        if (same_count && g == e.nodes_at_press[size_t(i)]) {
            out[size_t(i)] = e.points_at_press[size_t(i)];
        } else {
            out[size_t(i)] = view.drawing_of_absolute(g);
            moved = true;
        }
    }
    return moved;
}

// Takes a 0-based index, unlike the grip numbers. An index that the press snapshot or the present
// grips do not cover counts as moved.
bool node_moved(size_t i) {
    const NodeEditing& e = node_editing;
    return i >= e.nodes_at_press.size() || i >= size_t(state.selection.grip_count) ||
           i >= state.selection.grip_points.size() || !(state.selection.grip_points[i] == e.nodes_at_press[i]);
}

void store_dimension(int32_t p, const std::vector<TPointD>& v) {
    const uint8_t k = node_editing.dimension_kind;
    if (is_height_dimension(k)) {
        // Each node is one stored point of its own: P1, P3, P4.
        const tmessdaten* r = record_at<tmessdaten>(p);
        if (!r || v.size() < 3) return;
        // P2 is no node, so it is passed through from the record unchanged.
        set_dimension_points(p, v[0], r->p2, v[1], v[2]);
        return;
    }
    if (v.size() < 2) return;
    // Node 3 exists only for dimensions that show their line as a node; those with two nodes go
    // straight to the last call. node_moved compares with the press snapshot, which must therefore
    // still be filled while storing.
    if (v.size() >= 3 && node_moved(2)) {
        // The dimension line was dragged: new distance and direction.
        const double d = std::hypot(v[2].x - v[0].x, v[2].y - v[0].y);
        const float offset = angle_of(v[0], v[2]) - angle_of(v[0], v[1]);
        move_dimension_base_points(p, v[0].x, v[0].y, v[1].x, v[1].y, offset, d);
        return;
    }
    // Only measured points moved: the offset kept since node editing began is handed on, so the
    // line keeps its direction relative to them.
    move_dimension_base_points(p, v[0].x, v[0].y, v[1].x, v[1].y, node_editing.dimension_line_angle_offset);
}

// Polygon, spline, gradient area: the nodes, and for a closed outline its
// first point once more. False when they would not fit the point buffer.
bool store_outline(int32_t p, const std::vector<TPointD>& v) {
    const bool close = node_editing.closing_point != 0 && !v.empty();
    const size_t total = v.size() + (close ? 1 : 0);
    // Checked with the closing point included and before the first write, so a refused outline
    // leaves the point buffer untouched. Four nodes of a closed outline need five entries.
    if (total == 0 || total > size_t(point_buffer_capacity)) return false;
    for (size_t i = 0; i < v.size(); ++i) {
        store.point_buffer_x[i] = v[i].x;
        store.point_buffer_y[i] = v[i].y;
    }
    if (close) {
        store.point_buffer_x[v.size()] = v[0].x;
        store.point_buffer_y[v.size()] = v[0].y;
    }
    set_polygon_points_from_buffer(p, int(total));
    return true;
}

// The counterpart of load_nodes, driven by the kind recorded when editing began. A list too short
// for its kind writes nothing.
void store_nodes(int32_t p, const std::vector<TPointD>& v) {
    switch (node_editing.kind) {
        case kind_line:
            if (v.size() >= 2) set_line_points(p, v[0].x, v[0].y, v[1].x, v[1].y);
            break;
        case kind_bitmap:
            // Three corners define the picture; node 4 is left out because place_dragged_node
            // keeps it in line with the others.
            if (v.size() >= 3) set_bitmap_corners(p, v[0], v[1], v[2]);
            break;
        case kind_metafile:
            if (v.size() >= 3) set_metafile_corners(p, v[0], v[1], v[2]);
            break;
        case kind_bezier:
            // Back from node order (start, end, control, control) to stored order (start, control,
            // control, end).
            if (v.size() >= 4) set_bezier_points(p, v[0], v[2], v[3], v[1]);
            break;
        case kind_dimension: store_dimension(p, v); break;
        case kind_polygon:
        case kind_spline:
        case kind_gradient: store_outline(p, v); break;
        default: break;
    }
}

}  // namespace

void begin_node_editing() {
    const int32_t p = state.selection.first_picked_pos;
    if (!valid_position(p)) {
        compute_selection_extents();
        return;
    }
    std::vector<TPointD> points;
    NodeEditing e;
    if (!load_nodes(p, points, e)) {
        if (e.kind == kind_dimension && is_angle_dimension(e.dimension_kind))
            show_selection_instead();
        else
            compute_selection_extents();
        return;
    }
    // Grips still shown belong to the nodes they were drawn from.
    erase_grip_marks();
    const size_t n = std::min(points.size(), size_t(grip_capacity));
    const ViewTransform view = current_view().guarded();
    state.selection.grip_points.resize(n);
    for (size_t i = 0; i < n; ++i) state.selection.grip_points[i] = view.absolute(points[i]);
    state.selection.grip_count = int32_t(n);
    if (e.kind == kind_dimension && !is_height_dimension(e.dimension_kind)) {
        take_dimension_line(p, e);
    } else {
        // The whole struct is replaced just below. Without these two copies the last dimension
        // line values would fall back to 0 whenever another kind of object is opened.
        e.dimension_line_distance = node_editing.dimension_line_distance;
        e.dimension_line_angle_offset = node_editing.dimension_line_angle_offset;
    }
    // This also drops the press snapshot and any lent arrays of the object edited before.
    node_editing = std::move(e);
    state.selection.grip_edit_active = 1;
    compute_edited_object_bounds();
    einzelelementfunktionen_aktiv();
    draw_grip_marks();
    surface_pen_to_xor();
}

// Outlines may gain nodes, but a closed one keeps an entry free for its repeated point: a buffer
// of 100 entries would allow 99 nodes. Other kinds have a fixed number of nodes, so their present
// count is the limit.
int32_t node_capacity() {
    const int32_t grips = grip_capacity;
    switch (node_editing.kind) {
        case kind_polygon:
        case kind_spline:
        case kind_gradient:
            return std::min(grips, point_buffer_capacity - (node_editing.closing_point ? 1 : 0));
        default: return std::clamp(state.selection.grip_count, 0, grips);
    }
}

int32_t node_grip_at(double x, double y) {
    const int32_t n = std::clamp<int32_t>(state.selection.grip_count, 0, int32_t(state.selection.grip_points.size()));
    int32_t hit = 0;
    for (int32_t i = 1; i <= n; ++i) {
        const CanvasPoint g = pixel(node_pixel(i));
        // Four pixels to each side of the centre: a grip at x = 100 takes 96 to 104. The loop runs
        // on after a hit, which is why the higher number wins where grips overlap.
        if (g.x - 4 <= x && x <= g.x + 4 && g.y - 4 <= y && y <= g.y + 4) hit = i;
    }
    return hit;
}

void start_node_drag(int32_t grip) {
    select_tool.dragged_grip = grip;
    compute_edited_object_bounds();
    // Kept for the release, which must also repaint the area the object leaves.
    node_editing.box_at_press = state.selection.selection_box;
    set_repaint_rect_to_selection_box();
    const int32_t n = std::clamp<int32_t>(state.selection.grip_count, 0, int32_t(state.selection.grip_points.size()));
    node_editing.nodes_at_press.assign(state.selection.grip_points.begin(), state.selection.grip_points.begin() + n);
    NodeEditing now;
    std::vector<TPointD> points;
    // The stored points are read again at the press. If they no longer fit the kind or closing
    // point being edited, the snapshot stays empty, and nodes_to_store then converts all grips.
    if (load_nodes(state.selection.first_picked_pos, points, now) && now.kind == node_editing.kind &&
        now.closing_point == node_editing.closing_point)
        node_editing.points_at_press = std::move(points);
    else
        node_editing.points_at_press.clear();
    set_running_tool(tool_node_drag);
}

void place_dragged_node(TPointD at) {
    const int32_t n = std::clamp<int32_t>(state.selection.grip_count, 0, int32_t(state.selection.grip_points.size()));
    const int32_t g = select_tool.dragged_grip;
    if (g < 1 || g > n) return;
    auto& grips = state.selection.grip_points;
    grips[size_t(g - 1)] = current_view().guarded().absolute_of_pixel(at);
    // A picture stays a parallelogram: corner 4 lies opposite corner 1.
    if ((node_editing.kind == kind_bitmap || node_editing.kind == kind_metafile) && n >= 4) {
        // Dragging corner 1, 2 or 3 moves corner 4 along. Dragging corner 4 moves corner 1 and
        // leaves 2 and 3: from (0,0), (10,0), (0,5), (10,5), pulling corner 4 to (12,6) puts
        // corner 1 at (-2,-1).
        if (g <= 3)
            grips[3] = grips[1] - grips[0] + grips[2];
        else
            grips[0] = grips[1] + grips[2] - grips[3];
    }
}

void draw_node_drag_feedback(Canvas& c, TPointD at) {
    const int32_t n = std::clamp<int32_t>(state.selection.grip_count, 0, int32_t(state.selection.grip_points.size()));
    const int32_t g = select_tool.dragged_grip;
    if (g < 1 || g > n) return;
    // The grip is moved before drawing, so node_pixel already returns the new place, including the
    // corner of a picture that follows.
    place_dragged_node(at);
    switch (node_editing.kind) {
        case kind_line:
            if (n >= 2) segment(c, at, node_pixel(g == 1 ? 2 : 1));
            break;
        case kind_dimension: dimension_feedback(c, g, at); break;
        case kind_bezier:
            if (n >= 4) {
                draw_preview_bezier(c, node_pixel(1), node_pixel(3), node_pixel(4), node_pixel(2));
            }
            break;
        case kind_polygon:
        case kind_gradient: {
            // Neighbours wrap round: with five nodes, dragging node 1 draws from node 5 over the
            // cursor to node 2.
            const CanvasPoint p[3] = {pixel(node_pixel(g == 1 ? n : g - 1)), pixel(at), pixel(node_pixel(g == n ? 1 : g + 1))};
            c.polyline(p);
            break;
        }
        case kind_bitmap:
        case kind_metafile: {
            if (n < 4) break;
            // Corner 4 lies opposite corner 1, so the outline goes 1, 2, 4, 3, 1; plain number
            // order would cross itself.
            const CanvasPoint p[5] = {pixel(node_pixel(1)), pixel(node_pixel(2)), pixel(node_pixel(4)),
                                      pixel(node_pixel(3)), pixel(node_pixel(1))};
            c.polyline(p);
            break;
        }
        case kind_spline: {
            const int32_t m = std::min(n, point_buffer_capacity);
            for (int32_t i = 1; i <= m; ++i) {
                const TPointD q = node_pixel(i);
                // The preview fills the shared point buffer with pixel values, so its earlier
                // content is lost. store_outline writes the nodes in again before it stores.
                store.point_buffer_x[size_t(i - 1)] = q.x;
                store.point_buffer_y[size_t(i - 1)] = q.y;
            }
            draw_preview_bspline(c, m, 3);
            break;
        }
        default: break;
    }
}

bool lend_node_list(int32_t& kind, NodeList& nodes) {
    if (!state.selection.grip_edit_active) return false;
    NodeEditing& e = node_editing;
    const int32_t n = std::clamp<int32_t>(state.selection.grip_count, 0, int32_t(state.selection.grip_points.size()));
    // One entry more than the object can store, and the arrays get a further one for the unused
    // index 0: a capacity of 100 nodes gives 101 here and 102 elements.
    const int32_t capacity = std::max(node_capacity(), n) + 1;
    e.lent_xs.assign(size_t(capacity) + 1, 0.0);
    e.lent_ys.assign(size_t(capacity) + 1, 0.0);
    for (int32_t i = 1; i <= n; ++i) {
        e.lent_xs[size_t(i)] = state.selection.grip_points[size_t(i - 1)].x;
        e.lent_ys[size_t(i)] = state.selection.grip_points[size_t(i - 1)].y;
    }
    e.lent_count = n;
    // The pointers lead into node_editing's own arrays. They hold until take_back_node_list clears
    // them or the next lending refills them.
    nodes = {e.lent_xs.data(), e.lent_ys.data(), &e.lent_count, capacity, select_tool.dragged_grip};
    kind = e.kind;
    return true;
}

void take_back_node_list() {
    NodeEditing& e = node_editing;
    // Call this only after a successful lend_node_list, whose arrays set the upper bound. The
    // count left by the command is limited to the lent room before it is used as an index, and
    // node_capacity is asked before grip_count changes because for some kinds it depends on it.
    const int32_t n = std::clamp<int32_t>(e.lent_count, 0, std::min(node_capacity() + 1, int32_t(e.lent_xs.size()) - 1));
    const int32_t kept = std::min<int32_t>(n, grip_capacity);
    state.selection.grip_points.resize(size_t(kept));
    for (int32_t i = 1; i <= kept; ++i)
        state.selection.grip_points[size_t(i - 1)] = {e.lent_xs[size_t(i)], e.lent_ys[size_t(i)]};
    state.selection.grip_count = kept;
    e.lent_xs.clear();
    e.lent_ys.clear();
}

void cancel_node_drag() {
    const std::vector<TPointD>& saved = node_editing.nodes_at_press;
    // Restores only when the number of nodes is still that of the press; after an added or removed
    // node the grips stay as they are. The running tool is left to the caller.
    if (saved.size() ==
        size_t(std::clamp<int32_t>(state.selection.grip_count, 0, int32_t(state.selection.grip_points.size()))))
        std::copy(saved.begin(), saved.end(), state.selection.grip_points.begin());
    select_tool.dragged_grip = 0;
}

void finish_node_drag() {
    // Done first, so that each early return below also leaves the arrow tool running with no grip
    // held.
    set_running_tool(tool_select);
    select_tool.dragged_grip = 0;
    std::vector<TPointD> nodes;
    // A press and release that moved nothing leaves the drawing as it was:
    // no undo step, no change.
    if (!nodes_to_store(nodes)) return;
    const int32_t p = state.selection.first_picked_pos;
    if (!valid_position(p) || get_object_kind(p) != node_editing.kind) {
        record_fault("node drag", "the edited object is gone");
        cancel_node_drag();
        return;
    }
    // Outlines that have outgrown their room are turned away before the edit scope opens, so
    // nothing has been changed when the grips are put back.
    if ((node_editing.kind == kind_polygon || node_editing.kind == kind_spline || node_editing.kind == kind_gradient) &&
        (nodes.empty() || int32_t(nodes.size()) > node_capacity())) {
        record_fault("node drag", "more nodes than the point buffer holds");
        cancel_node_drag();
        return;
    }
    const TBox before = node_editing.box_at_press;
    if (!is_object_selected(p)) set_object_selected(p, 1);
    {
        EditScope scope(EditKind::in_place, false);
        // The undo copy may have moved the edited object's position. A
        // closed object (or one of a closed group) keeps its nodes.
        if (!scope.abandoned()) store_nodes(state.selection.first_picked_pos, nodes);
    }
    // Follows a position that changed when the scope opened.
    node_editing.object = state.selection.first_picked_pos;
    // Cleared only after storing, since store_dimension still compares with the press through
    // node_moved.
    node_editing.nodes_at_press.clear();
    node_editing.points_at_press.clear();
    // The repaint starts from the box at the press and then grows by the new bounds, so both the
    // place left and the place taken are redrawn. With the new box alone, remains of the old
    // figure could stay visible.
    state.selection.selection_box = before;
    set_repaint_rect_to_selection_box();
    compute_edited_object_bounds();
    grow_repaint_rect(state.selection.selection_box);
    state.view.partial_redraw_pending = 1;
    redraw_main_window();
}

}  // namespace zk
