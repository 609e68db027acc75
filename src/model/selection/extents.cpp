/*
 * Measures bounding boxes of stored objects and sets the selection flags that follow from their
 * kinds. The walks hand positions to extend_by_object, whose rule picks the box to grow and what
 * counts; add_object then reads the geometry by kind and feeds points to a plain function pointer.
 * Such a function carries no context, so results collect in the shared state.selection boxes: a
 * caller resets the box first, reads it afterwards, and must save it before measuring something
 * else in between. GroupBoxes does just that for nested groups, keeping a stack whose inner boxes
 * are folded into the outer ones as they close.
 */
#include "model/selection/extents.h"

#include <algorithm>
#include <cmath>

#include "model/geometry/geometry.h"
#include "model/geometry/hit_tests.h"
#include "model/selection/picking.h"
#include "model/state/services.h"
#include "model/state/state.h"
#include "model/store/accessors.h"
#include "model/store/attributes.h"
#include "model/store/object_store.h"

namespace zk {

namespace {

using AddPoint = void (*)(double, double);

void add_point(AddPoint add, TPointD p) { add(p.x, p.y); }

// The points where an arc (or elliptic arc) reaches furthest left, right, up
// and down, those of them that lie on it: with its two ends they give its box
// exactly, however few steps its samples take.
void add_arc_extremes(AddPoint add, double cx, double cy, double rx, double ry, float start, float end,
                      float rotation) {
    // Written as a negated comparison so that NaN angles leave here too, not just an empty or
    // backward sweep.
    if (!(double(end) > double(start))) return;
    constexpr double deg = 180.0 / 3.14159265358979323846;
    const double sr = std::sin(double(rotation) / deg), cr = std::cos(double(rotation) / deg);
    // The angles where the derivative of x, and of y, along the turned ellipse is zero; the
    // opposite extreme lies 180 degrees on. With rotation 0 and positive radii, x_turn is 0 and
    // y_turn is 90, so the loop tries 0, 180, 90 and 270.
    const double x_turn = std::atan2(-ry * sr, rx * cr) * deg, y_turn = std::atan2(ry * cr, rx * sr) * deg;
    for (double a : {x_turn, x_turn + 180, y_turn, y_turn + 180}) {
        if (!std::isfinite(a)) continue;
        // Folds the angle into the turn that begins at start, because end may lie past 360. The
        // inner fmod can be negative, hence the added 360 and the second fmod. For an arc from 350
        // to 370, angle 0 becomes 360 and is kept, while 90 becomes 450 and is dropped.
        const double at = double(start) + std::fmod(std::fmod(a - double(start), 360.0) + 360.0, 360.0);
        if (at > double(end)) continue;
        double x = 0, y = 0;
        arc_walk_point(cx, cy, rx, ry, rotation, at, x, y);
        add(x, y);
    }
}

// The arc of an arc-length dimension in one-degree steps from its first
// direction plus `from` degrees while below its last direction less `short_of`.
void add_arc_length_arc(AddPoint add, TPointD p1, TPointD p2, TPointD p3, TPointD p4, double from,
                        double short_of) {
    // The centre is where the line p1-p2 meets the line p3-p4. Without a crossing there is no arc
    // to follow and nothing is added.
    double mx = 0, my = 0;
    if (!intersect_lines(p1.x, p1.y, p2.x, p2.y, p3.x, p3.y, p4.x, p4.y, mx, my)) return;
    // The radius comes from p4 alone; p1 and p3 give just the two directions.
    const double w = std::hypot(p4.x - mx, p4.y - my);
    const double a1 = compute_line_angle(mx, my, p1.x, p1.y);
    double a2 = compute_line_angle(mx, my, p3.x, p3.y);
    // Keeps the sweep running forward across 0 degrees: directions 300 and 40 become 300 and 400.
    // With from and short_of at 0 the loop then steps from 300 to 399, with both at 1 from 301 to
    // 398. The bound of a1 + 721 limits the number of steps whatever the angles are.
    if (a2 < a1) a2 += 360;
    for (double a = a1 + from; a < a2 - short_of && a < a1 + 721; a += 1)
        add(mx + w * cos_deg(float(a)), my - w * sin_deg(float(a)));
}

// Chooses the points by dimension kind, and adds nothing when the points can't be evaluated. `add`
// must be extend_selection_bounds: the two compute_..._dimension_extents helpers don't receive it,
// and their own fallbacks write straight to the selection box. add_object keeps to this by
// returning before its dimension case under the secondary rule.
void add_dimension(const ViewTransform& view, AddPoint add, int32_t p, ExtentRule rule) {
    TPointD p1, p2, p3, p4, offset;
    uint8_t kind = 0;
    if (!evaluate_dimension_points(view, p, p1, p2, p3, p4, kind, offset)) return;
    const TPointD mid{(p1.x + p2.x) / 2, (p1.y + p2.y) / 2};
    switch (kind) {
        case 7:
            add_point(add, mid);
            add_point(add, p3);
            add_point(add, p4);
            return;
        case 8:
        case 9:
            add_point(add, p2);
            add_point(add, p3);
            add_point(add, p4);
            return;
        case 10: compute_angle_dimension_extents(view, kind, p1, p2, p3, p4); return;
        case 11:
            if (rule == ExtentRule::window)
                add_arc_length_arc(add, p1, p2, p3, p4, 1, 1);
            else
                add_arc_length_arc(add, p1, p2, p3, p4, 0, 0);
            // Added separately because the arc's steps stop before the last direction, and because
            // the arc adds nothing when its two lines don't meet.
            for (TPointD q : {p1, p2, p3, p4}) add_point(add, q);
            return;
        default: break;
    }
    // The window rule takes just p1 and p2 for the remaining kinds and doesn't ask the layout
    // service, so its box can differ from the one the other rules get.
    if (rule == ExtentRule::window) {
        add_point(add, p1);
        add_point(add, p2);
    } else if (kind == 12 || kind == 13) {
        // These two kinds are boxed by p1, p3 and the corner that has the x of p4 and the y of p3;
        // p2 isn't used.
        add_point(add, p1);
        add_point(add, p3);
        add(p4.x, p3.y);
    } else {
        compute_linear_dimension_extents(view, kind, p1, p2, p3, p4);
    }
}

void add_corners(AddPoint add, const TTextCorners& c) {
    for (const TPointD& q : c) add_point(add, q);
}

// Three corners are enough because the picture is a parallelogram: the fourth is b + c - a. With a
// (1,1), b (5,1) and c (1,4) it is (5,4), and this holds for a turned or skewed picture as well.
void add_picture(AddPoint add, TPointD a, TPointD b, TPointD c) {
    add_point(add, a);
    add_point(add, b);
    add_point(add, c);
    add(b.x + c.x - a.x, b.y + c.y - a.y);
}

// Reads the shared curve buffer, which counts from 1. It must follow directly on a successful
// compute_..._curve_points call, since the next curve uses the same buffer.
void add_curve_points(AddPoint add) {
    for (int32_t i = 1; i <= state.curve.curve_point_count; ++i)
        add(state.curve.curve_points_x[size_t(i)], state.curve.curve_points_y[size_t(i)]);
}

// Works in two stages: lines, arcs, filled shapes and curves count under every rule, while the
// kinds in the second switch are skipped for the secondary box. A kind that neither switch names
// adds nothing, and neither does an object whose geometry can't be read.
void add_object(const ViewTransform& view, AddPoint add, int32_t p, ExtentRule rule) {
    const bool whole = rule != ExtentRule::secondary;  // texts, pictures and the rest count too
    switch (get_object_kind(p)) {
        case kind_line:
        case kind_wall_aux_line:
        case kind_wall_line:
        case kind_hatch_line:
        case kind_line_variant: {
            double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
            if (!get_line_points(p, x1, y1, x2, y2)) return;
            clip_guide_line_to_view(view, p, x1, y1, x2, y2);
            // Under the drawing rule a line adds nothing while guide_line_flag is set; the other
            // rules add its ends after the clip call.
            if (rule == ExtentRule::drawing && state.render.guide_line_flag) return;
            add(x1, y1);
            add(x2, y2);
            return;
        }
        case kind_arc: {
            double cx = 0, cy = 0, rx = 0, ry = 0;
            float start = 0, end = 0, rotation = 0;
            if (!get_arc_geometry(p, cx, cy, rx, ry, start, end, rotation)) return;
            for_each_arc_sample(cx, cy, rx, ry, start, end, rotation, add);
            add_arc_extremes(add, cx, cy, rx, ry, start, end, rotation);
            // A negative line style is what the selection walks count as fillable for an arc; here
            // it also brings the centre into the box, which matters for a short arc whose centre
            // lies well outside its samples.
            if (get_object_line_style(p) < 0) add(cx, cy);
            return;
        }
        case kind_polygon:
        case kind_gradient: {
            const Tpolygondaten* r = record_at<Tpolygondaten>(p);
            if (!r) return;
            // The smallest of the three sizes bounds the loop, so a count larger than the
            // coordinate arrays can't read past them. A negative count turns into a huge size_t
            // and the array sizes decide.
            const size_t n = std::min({size_t(r->count), r->x.size(), r->y.size()});
            for (size_t i = 0; i < n; ++i) add(r->x[i], r->y[i]);
            return;
        }
        case kind_bezier: {
            TPointD c[4];
            if (get_bezier_points(p, c[0], c[1], c[2], c[3]) && compute_bezier_curve_points(c, get_object_line_style(p)))
                add_curve_points(add);
            return;
        }
        case kind_spline:
            if (compute_spline_curve_points(p)) add_curve_points(add);
            return;
        default: break;
    }
    if (!whole) return;
    switch (get_object_kind(p)) {
        case kind_bitmap: {
            TPointD a, b, c;
            if (get_bitmap_corners(p, a, b, c)) add_picture(add, a, b, c);
            return;
        }
        case kind_metafile: {
            TPointD a, b, c;
            if (get_metafile_corners(p, a, b, c)) add_picture(add, a, b, c);
            return;
        }
        case kind_text: {
            // A text adds its corners everywhere: a selection of texts alone
            // has a box to frame, move and align.
            TTextCorners c;
            if (get_text_corners(p, c)) add_corners(add, c);
            return;
        }
        case kind_flowing_text: {
            TTextCorners c;
            if (get_flowing_text_corners(p, c)) add_corners(add, c);
            return;
        }
        case kind_group_start:
            // Only the window rule lets the start marker stand for its whole group. Under the
            // other rules the marker adds nothing, and the walks reach the members at their own
            // positions.
            if (rule == ExtentRule::window) {
                TBox box;
                if (get_group_box(p, box)) {
                    add(box.min_x, box.min_y);
                    add(box.max_x, box.max_y);
                }
            }
            return;
        case kind_dimension: add_dimension(view, add, p, rule); return;
        default: return;
    }
}

// While one of these holds, compute_selection_extents leaves the menu state of its guarded block
// untouched. The delete shortcut and the partial move branch there don't ask it.
bool guards_keep_menus() {
    return state.ops.operation_busy || state.selection.cad_import_pending || state.ops.import_group_closing ||
           state.ops.group_box_update_running || picking_state.drop_pick_active;
}

}  // namespace

// The four tests are independent, not else-if, because the first point into an empty, inverted box
// has to set both its minimum and its maximum. A NaN coordinate fails each comparison and leaves
// the box as it was.
void extend_selection_bounds(double x, double y) {
    TBox& b = state.selection.selection_box;
    if (x < b.min_x) b.min_x = x;
    if (y < b.min_y) b.min_y = y;
    if (x > b.max_x) b.max_x = x;
    if (y > b.max_y) b.max_y = y;
}

void extend_secondary_bounds(double x, double y) {
    TBox& b = state.selection.secondary_box;
    if (x < b.min_x) b.min_x = x;
    if (y < b.min_y) b.min_y = y;
    if (x > b.max_x) b.max_x = x;
    if (y > b.max_y) b.max_y = y;
}

// The secondary rule grows secondary_box and the other rules grow selection_box. The box isn't
// reset here, so calls add up until the caller clears it.
void extend_by_object(const ViewTransform& view, int32_t position, ExtentRule rule) {
    if (position < 1 || position > store.object_positions_used) return;
    add_object(view, rule == ExtentRule::secondary ? extend_secondary_bounds : extend_selection_bounds, position, rule);
}

void compute_selection_extents() { compute_selection_extents(current_view()); }

// One walk gathers boxes, counts and kind flags together. Selected positions go to the selection
// box; a position that is marked but not selected goes to the secondary box and isn't counted. The
// flags are cleared first because the walk can only raise them.
void compute_selection_extents(const ViewTransform& view) {
    state.selection.fillable_in_selection = 0;
    state.selection.gradient_in_selection = 0;
    state.selection.metafile_in_selection = 0;
    state.selection.flowing_text_in_selection = 0;
    state.selection.something_selected = 0;
    state.selection.selected_single_group = 0;
    state.render.guide_line_clipped = 0;
    state.selection.selection_box = TBox{};
    state.selection.secondary_box = TBox{};
    int32_t count = 0, items = 0, depth = 0, first = 0;
    bool picture = false;
    {
        for (int32_t p = 1; p <= store.object_count; ++p) {
            const TObjectKind kind = get_object_kind(p);
            if (is_object_selected(p)) {
                if (first == 0) first = p;
                ++count;
                // Must run before the switch changes depth. A group of two lines followed by a
                // loose line gives count 5, markers included, but items 2: the start marker is met
                // at depth 0, the members and the end marker at depth 1, and the loose line at
                // depth 0 again.
                if (depth == 0) ++items;
                state.selection.something_selected = 1;
                // Reset for each selected object, so after the walk it describes the last one; it
                // means something only together with count == 1.
                picture = false;
                switch (kind) {
                    case kind_group_start:
                        ++depth;
                        state.selection.selected_single_group = items == 1 ? p : 0;
                        break;
                    case kind_group_end: --depth; break;
                    case kind_arc:
                    case kind_bezier:
                    case kind_spline:
                        if (get_object_line_style(p) < 0) state.selection.fillable_in_selection = 1;
                        break;
                    case kind_polygon: state.selection.fillable_in_selection = 1; break;
                    case kind_gradient: state.selection.gradient_in_selection = 1; break;
                    case kind_bitmap:
                    case kind_metafile:
                        state.selection.selected_bitmap_object = p;
                        // The picture commands change pixels: a metafile has none.
                        picture = kind == kind_bitmap;
                        break;
                    case kind_flowing_text: state.selection.flowing_text_in_selection = 1; break;
                    default: break;
                }
                extend_by_object(view, p, ExtentRule::selection);
            } else if (get_object_mark(p)) {
                state.selection.marked_objects_present = 1;
                extend_by_object(view, p, ExtentRule::secondary);
            }
        }
        state.selection.selected_item_count = items;
        state.selection.first_picked_pos = first;
    }
    if (!guards_keep_menus()) {
        if (state.selection.something_selected && state.layers.layer_move_mode == 0)
            call_hook(services.selection_commands_enabled, true);
        // `picture` tells whether the one selected object is a picture.
        call_hook(services.bitmap_commands_enabled, count == 1 && picture);
    }
    if (state.selection.something_selected) call_hook(services.set_delete_shortcut);
    state.selection.selected_count = count;
    // Counts positions, group markers included: 1000 leaves the setting alone, 1001 sets it.
    // Nothing here takes it back for a smaller selection.
    if (count > 1000) state.selection.large_selection_previews = {1, 1, 1};
    // In partial move mode marked objects alone count as a selection. This comes after the
    // shortcut hook, so that hook sees the value from the walk, and selected_count stays at 0 when
    // nothing but marks exists.
    if (state.selection.marked_objects_present && state.selection.partial_move_mode) {
        state.selection.something_selected = 1;
        call_hook(services.selection_commands_enabled, true);
    }
}

// The same walk under the drawing rule, without counts or menu hooks: first_picked_pos,
// selected_count and selected_item_count keep their earlier values.
void compute_drawing_extents() {
    state.selection.metafile_in_selection = 0;
    state.selection.something_selected = 0;
    state.selection.selection_box = TBox{};
    state.selection.secondary_box = TBox{};
    const ViewTransform view = current_view();
    for (int32_t p = 1; p <= store.object_count; ++p) {
        const TObjectKind kind = get_object_kind(p);
        if (is_object_selected(p)) {
            state.selection.something_selected = 1;
            switch (kind) {
                case kind_arc:
                case kind_bezier:
                case kind_spline:
                    if (get_object_line_style(p) < 0) state.selection.fillable_in_selection = 1;
                    break;
                case kind_polygon: state.selection.fillable_in_selection = 1; break;
                case kind_gradient: state.selection.gradient_in_selection = 1; break;
                case kind_bitmap: state.selection.selected_bitmap_object = p; break;
                case kind_metafile:
                    state.selection.selected_bitmap_object = p;
                    state.selection.metafile_in_selection = 1;
                    break;
                case kind_flowing_text: state.selection.flowing_text_in_selection = 1; break;
                default: break;
            }
            extend_by_object(view, p, ExtentRule::drawing);
        } else if (get_object_mark(p)) {
            state.selection.marked_objects_present = 1;
            extend_by_object(view, p, ExtentRule::secondary);
        }
    }
}

// Builds the box from the grips, converted by view.units, then adds what the grips don't supply
// for the object at first_picked_pos. With no grips and no such object the box stays inverted, its
// minimum above its maximum.
void compute_edited_object_bounds() {
    state.selection.selection_box = TBox{1e6, 1e6, -1e6, -1e6};
    state.selection.gradient_in_selection = 0;
    state.selection.fillable_in_selection = 0;
    const ViewTransform view = current_view();
    // The clamp keeps the loop inside grip_points when the count exceeds the array, and turns a
    // negative count into no grips.
    const int32_t n = std::clamp<int32_t>(state.selection.grip_count, 0, int32_t(state.selection.grip_points.size()));
    for (int32_t i = 0; i < n; ++i)
        extend_selection_bounds(view.units(state.selection.grip_points[size_t(i)].x),
                                view.units(state.selection.grip_points[size_t(i)].y));

    const int32_t p = state.selection.first_picked_pos;
    if (p < 1 || p > store.object_count) return;
    const TObjectKind kind = get_object_kind(p);
    switch (kind) {
        case kind_bitmap: state.selection.selected_bitmap_object = p; break;
        case kind_gradient: state.selection.gradient_in_selection = 1; break;
        case kind_polygon: state.selection.fillable_in_selection = 1; break;
        case kind_bezier:
        case kind_spline:
            if (get_object_line_style(p) < 0) state.selection.fillable_in_selection = 1;
            break;
        case kind_dimension: {
            TPointD p1, p2, p3, p4, offset;
            uint8_t dim = 0;
            if (!evaluate_dimension_points(view, p, p1, p2, p3, p4, dim, offset)) break;
            // Adds points beyond the grips, by the same kind numbers as add_dimension but with
            // fewer points for kinds 7 to 9.
            switch (dim) {
                case 7: extend_selection_bounds((p1.x + p2.x) / 2, (p1.y + p2.y) / 2); break;
                case 8:
                case 9: extend_selection_bounds(p2.x, p2.y); break;
                case 10: compute_angle_dimension_extents(view, dim, p1, p2, p3, p4); break;
                case 11:
                    add_arc_length_arc(extend_selection_bounds, p1, p2, p3, p4, 0, 0);
                    for (TPointD q : {p1, p2, p3, p4}) extend_selection_bounds(q.x, q.y);
                    break;
                default: compute_linear_dimension_extents(view, dim, p1, p2, p3, p4); break;
            }
            break;
        }
        default:
            if (is_line_kind(kind)) {
                double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
                if (!get_line_points(p, x1, y1, x2, y2)) break;
                clip_guide_line_to_view(view, p, x1, y1, x2, y2);
                // Ends are added just for a line with the endless flag set; the box of another
                // line rests on its grips.
                if (state.render.endless_guide_line_flag) {
                    extend_selection_bounds(x1, y1);
                    extend_selection_bounds(x2, y2);
                }
            }
            break;
    }
}

void compute_linear_dimension_extents(const ViewTransform& view, uint8_t kind, TPointD p1, TPointD p2, TPointD p3,
                                      TPointD p4) {
    // The service, when set, replaces the fallback entirely; p3, p4 and kind matter to it alone.
    if (services.dimension_extents) {
        services.dimension_extents(view, kind, p1, p2, p3, p4);
        return;
    }
    // Without the dimension drawing's layout: the dimension line.
    extend_selection_bounds(p1.x, p1.y);
    extend_selection_bounds(p2.x, p2.y);
}

void compute_angle_dimension_extents(const ViewTransform& view, uint8_t kind, TPointD p1, TPointD p2, TPointD p3,
                                     TPointD p4) {
    if (services.dimension_extents) {
        services.dimension_extents(view, kind, p1, p2, p3, p4);
        return;
    }
    // Without the dimension drawing's layout: the vertex and the legs.
    const TPointD o = state.dimension.current_dimension_settings.text_offset;
    // The vertex comes from the shared current dimension settings, not from a parameter, so those
    // settings have to belong to the dimension being measured.
    const TPointD v{o.x + view.origin_x, o.y + view.origin_y};
    extend_selection_bounds(v.x, v.y);
    // p1 serves only to give the directions towards p2 and p3, and p4.x is a leg length, not a
    // coordinate. With the vertex at (10,10) and a length of 5, a leg at 0 degrees ends at (15,10)
    // and one at 90 degrees at (10,5), because y is subtracted.
    for (double a : {double(compute_line_angle(p1.x, p1.y, p2.x, p2.y)),
                     double(compute_line_angle(p1.x, p1.y, p3.x, p3.y))})
        extend_selection_bounds(v.x + p4.x * cos_deg(float(a)), v.y - p4.x * sin_deg(float(a)));
}

// ---- group boxes

void GroupBoxes::make_room() {
    // Grows ahead of time, from 0 to 8, 16, 32 and so on, so that one following open() needs no
    // allocation. A second open() needs its own call.
    if (open_.size() == open_.capacity()) open_.reserve(std::max<size_t>(8, 2 * open_.capacity()));
}

// Groups must be opened and closed in nesting order. stored_open_ counts the open groups whose
// start record may receive a box, and close() takes the same amount off again.
void GroupBoxes::open(int32_t start, bool stored) {
    open_.push_back({start, TBox{}, stored});
    stored_open_ += stored ? 1 : 0;
}

// The object goes to the innermost open group alone; the outer ones get it through close().
// Outside every group the call does nothing.
void GroupBoxes::add(const ViewTransform& view, int32_t p) {
    if (open_.empty()) return;
    // The points accumulate in the selection box, which is left as it was.
    TBox& accumulator = state.selection.selection_box;
    // extend_by_object can write only to the shared box, so the group's box is swapped in for the
    // call and the caller's box put back after it.
    const TBox kept = accumulator;
    accumulator = open_.back().box;
    extend_by_object(view, p, ExtentRule::selection);
    open_.back().box = accumulator;
    accumulator = kept;
}

// Returns the box of the innermost group, or an empty one when none is open. The parameter hides
// the global object store inside this method. The record is written only if both the group and the
// caller ask for it, but the outer group receives the box either way.
TBox GroupBoxes::close(bool store) {
    if (open_.empty()) return TBox{};
    // A copy, not a reference: pop_back destroys the entry, and its box is still needed below.
    const Open g = open_.back();
    open_.pop_back();
    stored_open_ -= g.stored ? 1 : 0;
    if (g.stored && store) {
        if (auto* r = record_at<tgruppendaten>(g.start)) {
            r->min_x = g.box.min_x;
            r->min_y = g.box.min_y;
            r->max_x = g.box.max_x;
            r->max_y = g.box.max_y;
        }
    }
    if (!open_.empty()) {
        // Minimum and maximum over the union: the same as measuring the
        // inner group's members again (an empty box changes nothing).
        TBox& outer = open_.back().box;
        // An inner box from (2,2) to (5,5) and an outer one from (4,0) to (9,3) give (2,0) to
        // (9,5).
        outer.min_x = std::min(outer.min_x, g.box.min_x);
        outer.min_y = std::min(outer.min_y, g.box.min_y);
        outer.max_x = std::max(outer.max_x, g.box.max_x);
        outer.max_y = std::max(outer.max_y, g.box.max_y);
    }
    return g.box;
}

}  // namespace zk
