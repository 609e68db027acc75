#include "model/selection/selection.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <limits>
#include <vector>

#include "model/edits/edit_scope.h"
#include "model/geometry/clipping.h"
#include "model/geometry/hit_tests.h"
#include "model/geometry/view_transform.h"
#include "model/selection/extents.h"
#include "model/selection/picking.h"
#include "model/state/services.h"
#include "model/state/state.h"
#include "model/state/tool_numbers.h"
#include "model/store/accessors.h"
#include "model/store/attributes.h"
#include "model/store/store_check.h"
#include "model/store/object_store.h"
#include "model/store/spatial_index.h"
#include "platform/diagnostics.h"

namespace zk {

namespace {

// A rectangle side in drawing-space pixels, held where the margin of ten
// pixels added to it cannot overflow.
int32_t space_pixel(double v) { return round_canvas_px(current_view().pixels(v)); }

void widen_repaint_rect(const TBox& b) {
    TRectI& r = state.view.repaint_rect;
    r.left = std::min(r.left, space_pixel(b.min_x) - 10);
    r.top = std::min(r.top, space_pixel(b.min_y) - 10);
    r.right = std::max(r.right, space_pixel(b.max_x) + 10);
    r.bottom = std::max(r.bottom, space_pixel(b.max_y) + 10);
}

bool guards_keep_menus() {
    return state.ops.operation_busy || state.selection.cad_import_pending || state.ops.import_group_closing ||
           state.ops.group_box_update_running;
}

void clear_selection_flags() {
    if (state.selection.grip_marks_shown) {
        call_hook(services.erase_grip_marks);
        state.selection.grip_edit_active = 0;
        state.selection.grip_marks_shown = 0;
    }
    state.selection.first_picked_pos = 0;
    state.selection.second_picked_pos = 0;
    // Every position up to the capacity, so no stale flag survives a later insertion.
    zero_positions(store.object_selected, store.object_selected.size());
    zero_positions(store.object_mark, store.object_mark.size());
    state.selection.something_selected = 0;
    state.selection.marked_objects_present = 0;
}

void disable_selection_commands() {
    if (guards_keep_menus()) return;
    call_hook(services.selection_commands_enabled, false);
    call_hook(services.bitmap_commands_enabled, false);
}

void reset_grip_and_preview_flags() {
    state.selection.grip_marks_shown = 0;
    state.selection.grip_edit_active = 0;
    state.selection.grip_count = 0;
    state.selection.large_selection_previews = {};
    state.document.last_snapshot_state = -1;
}

bool redraw_allowed_for_tool() {
    const uint16_t t = state.tool.tool_state;
    return t != tool_line && t != tool_rectangle && t != tool_polyline && t != tool_n_gon && !(t >= tool_room && t <= tool_wall_block_last);
}

bool is_group_marker(TObjectKind k) { return k == kind_group_start || k == kind_group_end; }

void select_live(int32_t p) {
    if (is_object_live(p)) set_object_selected(p, 1);
}

// The end of the group starting at `start`, counting live markers only; 0
// when the group is not closed.
int32_t matching_live_group_end(int32_t start) {
    int32_t count = 1;
    for (int32_t q = start + 1; q <= store.object_count; ++q) {
        if (!is_object_live(q)) continue;
        const TObjectKind k = get_object_kind(q);
        if (k == kind_group_start) {
            ++count;
        } else if (k == kind_group_end && --count == 0) {
            return q;
        }
    }
    return 0;
}

// The end of the group starting at `start`, counting markers by kind whether
// live or not; the position the count stops at (past object_count when the
// group is not closed).
int32_t matching_group_end_by_kind(int32_t start) {
    int32_t count = 1;
    int32_t q = start;
    while (++q <= store.object_count) {
        const TObjectKind k = get_object_kind(q);
        if (k == kind_group_start)
            ++count;
        else if (k == kind_group_end && --count == 0)
            break;
    }
    return q;
}

// Whether the group starting at `start` has a member that may be picked.
bool has_pickable_member(int32_t start) {
    int32_t count = 1;
    for (int32_t q = start + 1; q <= store.object_count && count > 0; ++q) {
        const TObjectKind k = get_object_kind(q);
        if (is_group_marker(k)) {
            if (is_object_live(q)) count += k == kind_group_start ? 1 : -1;
            continue;
        }
        if (is_object_pickable(q, 0)) return true;
    }
    return false;
}

// The scan of the layer and sub-layer selections: live matches other than
// group markers are selected; a matching group start takes its whole group.
template <class Match>
void select_matching(Match&& match) {
    for (int32_t p = 1; p <= store.object_count; ++p) {
        if (!is_object_live(p) || !match(p)) continue;
        const TObjectKind k = get_object_kind(p);
        if (k == kind_group_start) {
            const int32_t end = matching_group_end_by_kind(p);
            const int32_t last = std::min(end, store.object_count);
            for (int32_t q = p; q <= last; ++q) select_live(q);
            state.selection.something_selected = 1;
            p = end;
        } else if (k != kind_group_end) {
            set_object_selected(p, 1);
            state.selection.something_selected = 1;
        }
    }
}

void deselect_guide_lines() {
    for (int32_t p = 1; p <= store.object_count; ++p)
        if (is_object_selected(p) && get_object_kind(p) == kind_line && get_object_line_style(p) >= 50)
            set_object_selected(p, 0);
}

template <class Test>
void select_category(Test&& test) {
    state.selection.something_selected = 0;
    if (store.object_count <= 0) return;
    deselect_all();
    call_hook(services.erase_selection_frame);
    for (int32_t p = 1; p <= store.object_count; ++p) {
        if (!is_object_live(p) || is_group_marker(get_object_kind(p)) || !test(p)) continue;
        set_object_selected(p, 1);
        state.selection.something_selected = 1;
    }
}

bool kind_in(int32_t p, TObjectKind lo, TObjectKind hi) {
    const TObjectKind k = get_object_kind(p);
    return k >= lo && k <= hi;
}

std::string trimmed(const std::string& s) {
    size_t a = 0, b = s.size();
    while (a < b && static_cast<unsigned char>(s[a]) <= ' ') ++a;
    while (b > a && static_cast<unsigned char>(s[b - 1]) <= ' ') --b;
    return s.substr(a, b - a);
}

// ---- the window selection

struct Window {
    double min_x, min_y, max_x, max_y;
    bool inside(double x, double y) const { return x > min_x && x < max_x && y > min_y && y < max_y; }
    // The working box of the object; an object without extent points is
    // nowhere, not inside.
    bool holds_selection_box() const {
        const TBox& b = state.selection.selection_box;
        return b.min_x <= b.max_x && b.min_y <= b.max_y && b.min_x > min_x && b.max_x < max_x &&
               b.min_y > min_y && b.max_y < max_y;
    }
};

// The positions the window selection must judge, ascending: whatever the
// window can select or mark meets it (the index finds those); a live group
// start whose stored box meets the window or that holds such a position,
// since a group is taken or passed over as one; and the last position with
// the groups around it, which decide the box the scan leaves behind.
// Judging any other position changes nothing.
// The kinds whose window extent has a point whenever the spatial index
// keeps a box for them: a Bezier curve always starts at its first point;
// splines are left out, whose points may overrun the point buffer.
bool has_points_wherever_boxed(TObjectKind k) {
    return is_line_kind(k) || k == kind_arc || k == kind_polygon || k == kind_gradient || k == kind_bezier ||
           k == kind_text || k == kind_bitmap || k == kind_metafile;
}

std::vector<int32_t> window_scan_order(double ax, double ay, double bx, double by) {
    std::vector<int32_t> found = spatial_candidates(ax, ay, bx, by);
    if (store.object_count > 0 && (found.empty() || found.back() != store.object_count))
        found.push_back(store.object_count);
    return with_enclosing_groups(std::move(found), false, [&](int32_t start) {
        TBox box;
        return get_group_box(start, box) && box.min_x <= bx && box.max_x >= ax && box.min_y <= by && box.max_y >= ay;
    });
}

void judge_line(const ViewTransform& view, const Window& w, int32_t p) {
    if (w.holds_selection_box()) {
        set_object_selected(p, 1);
        return;
    }
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    if (!get_line_points(p, x1, y1, x2, y2)) return;
    clip_guide_line_to_view(view, p, x1, y1, x2, y2);
    if (w.inside(x1, y1) || w.inside(x2, y2) || clip_segment_to_rect(x1, y1, w.min_x, w.min_y, w.max_x, w.max_y, x2, y2))
        set_object_mark(p, 1);
}

void judge_polygon(const Window& w, int32_t p) {
    if (const Tpolygondaten* r = record_at<Tpolygondaten>(p)) {
        const size_t n = std::min({size_t(r->count), r->x.size(), r->y.size()});
        for (size_t i = 0; i < n; ++i)
            if (w.inside(r->x[i], r->y[i])) {
                set_object_mark(p, 1);
                break;
            }
    }
    if (w.holds_selection_box()) set_object_selected(p, 1);
}

// A group is taken whole when its stored box lies inside and one of its
// members may be picked; its members are never judged alone. Returns the
// position the scan goes on after, or 0 when the group is not closed (its
// members are then judged one by one). The scan has passed over every group
// that holds a closed member already.
int32_t judge_group(const Window& w, int32_t start) {
    const int32_t end = matching_live_group_end(start);
    if (end == 0) return 0;
    if (w.holds_selection_box() && has_pickable_member(start))
        for (int32_t q = start; q <= end; ++q) select_live(q);
    return end;
}

}  // namespace

void set_repaint_rect_to_selection_box() {
    const TBox& b = state.selection.selection_box;
    state.view.repaint_rect = {space_pixel(b.min_x) - 10, space_pixel(b.min_y) - 10, space_pixel(b.max_x) + 10,
                          space_pixel(b.max_y) + 10};
}

void delete_selection_undoably() {
    // Nothing selected: no empty step, and the drawing stays as it was.
    if (!anything_selected()) return;
    // The caller redraws what the objects leave.
    EditScope scope(EditKind::new_objects, false, Tables::untouched, Gather::selection);
    if (scope.abandoned()) return;
    const int8_t c = store.undo_step_current;
    for (int32_t p = 1; p <= store.object_positions_used; ++p) {
        if (!is_object_selected(p)) continue;
        set_object_prev_step(p, get_object_step(p));
        set_object_step(p, int8_t(-c));
        set_object_selected(p, 0);
    }
}

void delete_selected_objects() {
    ObjectStore& s = store;
    state.document.symbol_just_inserted = 0;
    if (state.selection.something_selected == 1 && s.object_count > 0) {
        const OperationFlag busy(state.ops.operation_busy);
        int32_t i = 1;
        while (i <= s.object_count) {
            if (!s.object_selected[size_t(i)]) {
                ++i;
                continue;
            }
            int32_t n = 0;
            while (i + n <= s.object_count && s.object_selected[size_t(i + n)]) {
                free_object_record(i + n);
                ++n;
            }
            shift_lasting_state(i + n, s.object_positions_used, i);
            s.object_count -= n;
            s.object_positions_used -= n;
        }
    }
    state.selection.something_selected = 0;
    state.selection.selection_box = TBox{1000000, 1000000, -1000000, -1000000};
    deselect_all();
}

void deselect_all() {
    bool was_selected = false;
    if (state.selection.something_selected) {
        compute_selection_extents();
        if (!state.ops.group_box_update_running) {
            set_repaint_rect_to_selection_box();
            if (state.display.show_selection_window && state.selection.partial_move_mode) {
                widen_repaint_rect(state.selection.secondary_box);
                widen_repaint_rect(state.selection.stretch_window);
            }
            // A selection without extent (a dragged dimension number leaves
            // one behind) gives an empty area: the redraw then repaints all,
            // so that no frame is left standing.
            const TRectI& r = state.view.repaint_rect;
            if (r.left <= r.right && r.top <= r.bottom) state.view.partial_redraw_pending = 1;
        }
        was_selected = true;
    }
    clear_selection_flags();
    if (was_selected && !state.ops.wall_merge_running && !state.selection.cad_import_pending && !state.ops.group_box_update_running &&
        state.display.marked_colour_choice < 3 && redraw_allowed_for_tool())
        call_hook(services.redraw);
    else if (was_selected)
        // Not redrawn here: the area must not turn the caller's later full
        // redraw (after a wall, a door, a paste) into one of that area alone.
        state.view.partial_redraw_pending = 0;
    disable_selection_commands();
    reset_grip_and_preview_flags();
    state.layers.layer_move_mode = 0;
    state.window.primary_swatch_shown = 0;
    state.window.secondary_swatch_shown = 0;
}

void deselect_all_quiet() {
    clear_selection_flags();
    disable_selection_commands();
    reset_grip_and_preview_flags();
}

bool anything_selected() {
    for (int32_t p = 1; p <= store.object_count; ++p)
        if (is_object_selected(p)) return true;
    return false;
}

void select_all() {
    if (state.selection.cad_import_pending) {
        // Only the objects the import appended; the selection stays.
        for (int32_t p = std::max(state.selection.count_before_cad_import, 0) + 1; p <= store.object_count; ++p) {
            if (!is_object_live(p)) continue;
            set_object_selected(p, 1);
            state.selection.something_selected = 1;
        }
        return;
    }
    if (store.object_count <= 0) return;
    if (!state.ops.file_reading) {
        deselect_all();
        call_hook(services.erase_selection_frame);
    }
    for (int32_t p = 1; p <= store.object_count; ++p) {
        if (!is_object_live(p)) continue;
        set_object_selected(p, 1);
        state.selection.something_selected = 1;
    }
}

void select_objects_in_window(const ViewTransform& view, double x1, double y1, double x2, double y2) {
    double ax = view.drawing_x(x1), ay = view.drawing_y(y1);
    double bx = view.drawing_x(x2), by = view.drawing_y(y2);
    if (ax >= bx) std::swap(ax, bx);
    if (ay >= by) std::swap(ay, by);
    const Window w{ax, ay, bx, by};
    state.selection.first_picked_pos = 0;
    if (store.object_count <= 0) return;
    try {
        const std::vector<int32_t> order = window_scan_order(ax, ay, bx, by);
        // The order holds the start of every group around what it holds,
        // the outermost first: a group that holds a closed member at any
        // depth is passed over whole there, whether its start may be picked
        // or not, and none of its members is judged alone.
        const ClosedJudge closed(Closed::protected_or_hidden);
        int32_t passed = 0;  // the end of the last group taken or passed over as one
        for (const int32_t p : order) {
            if (p <= passed) continue;
            state.selection.selection_box = TBox{1e7, 1e7, -1e7, -1e7};
            const TObjectKind k = get_object_kind(p);
            if (k == kind_group_start && closed.any()) {
                if (const int32_t end = closed.closed_group_end(p)) {
                    passed = end;
                    continue;
                }
            }
            if (!is_object_pickable(p, 0)) continue;
            if (k == kind_group_start) {
                int32_t end = 0;
                try {
                    extend_by_object(view, p, ExtentRule::window);
                    end = judge_group(w, p);
                } catch (const std::exception&) {
                    record_current_exception("window selection: group");
                    end = 0;
                }
                if (end != 0) passed = end;
                continue;
            }
            // An object whose whole box lies inside is taken (an outline also
            // marked) without working out its points, which all lie inside;
            // the last position's box is what the scan leaves behind.
            if (p != store.object_count && has_points_wherever_boxed(k) &&
                index_box_strictly_inside(p, ax, ay, bx, by)) {
                set_object_selected(p, 1);
                if (k == kind_polygon || k == kind_gradient) set_object_mark(p, 1);
                continue;
            }
            extend_by_object(view, p, ExtentRule::window);
            if (is_line_kind(k))
                judge_line(view, w, p);
            else if (k == kind_polygon || k == kind_gradient)
                judge_polygon(w, p);
            else if (w.holds_selection_box())
                set_object_selected(p, 1);
        }
    } catch (const std::exception&) {
        record_current_exception("window selection");
        check_store_integrity();
    }
}

namespace {

// The fixed flags go into the drawing file but not into the history: a
// change marks the drawing modified without an undo step; the caller redraws.
template <class Pred>
void set_fixed_where(uint8_t value, Pred chosen) {
    const auto differs = [&](int32_t p) { return chosen(p) && uint8_t(is_object_fixed(p) ? 1 : 0) != value; };
    int32_t p = 1;
    while (p <= store.object_positions_used && !differs(p)) ++p;
    if (p > store.object_positions_used) return;
    EditScope scope(EditKind::no_step, false);
    for (; p <= store.object_positions_used; ++p)
        if (chosen(p)) set_object_fixed(p, value);
}

}  // namespace

void fix_selection() {
    set_fixed_where(1, [](int32_t p) { return is_object_selected(p); });
}

void unfix_all_objects() {
    set_fixed_where(0, [](int32_t) { return true; });
}

void select_objects_on_sublayer(uint8_t sub_layer) {
    state.selection.something_selected = 0;
    if (store.object_count <= 0) return;
    deselect_all();
    call_hook(services.erase_selection_frame);
    select_matching([sub_layer](int32_t p) {
        return get_object_sub_layer(p) == sub_layer && get_object_layer(p) == state.layers.current_layer;
    });
    if (state.layers.exclude_guide_lines == 1) deselect_guide_lines();
}

void select_objects_on_layer(uint8_t layer) {
    if (store.object_count <= 0) return;
    call_hook(services.erase_selection_frame);
    select_matching([layer](int32_t p) { return get_object_layer(p) == layer; });
    if (!state.layers.guide_lines_on_layers) deselect_guide_lines();
}

void select_construction_lines() {
    select_category([](int32_t p) {
        const int8_t s = get_object_line_style(p);
        return get_object_kind(p) == kind_line && s >= 50 && s <= 70;
    });
}

void select_plain_lines() {
    select_category([](int32_t p) { return get_object_kind(p) == kind_line && get_object_line_style(p) < 50; });
}

void select_arcs() {
    select_category([](int32_t p) { return get_object_kind(p) == kind_arc; });
}

void select_curves() {
    select_category([](int32_t p) { return kind_in(p, kind_bezier, kind_spline); });
}

void select_flowing_texts() {
    select_category([](int32_t p) { return get_object_kind(p) == kind_flowing_text; });
}

void select_dimensions() {
    select_category([](int32_t p) { return get_object_kind(p) == kind_dimension; });
}

void select_bitmaps() {
    select_category([](int32_t p) { return get_object_kind(p) == kind_bitmap; });
}

void select_metafiles() {
    select_category([](int32_t p) { return get_object_kind(p) == kind_metafile; });
}

void select_gradients() {
    select_category([](int32_t p) { return get_object_kind(p) == kind_gradient; });
}

void select_hatched_shapes() {
    select_category([](int32_t p) {
        return kind_in(p, kind_arc, kind_spline) && get_object_line_style(p) < -100 && !get_shape_hatch(p).empty();
    });
}

void select_textured_shapes() {
    select_category([](int32_t p) {
        if (!kind_in(p, kind_arc, kind_spline)) return false;
        const int8_t s = get_object_line_style(p);
        if (s < -99 || s > -1) return false;
        int16_t texture = 0;
        uint8_t percent = 0;
        get_shape_texture(p, texture, percent);
        return texture > 0;
    });
}

void select_transparent_shapes() {
    select_category([](int32_t p) { return kind_in(p, kind_arc, kind_gradient) && get_shape_transparency(p) > 0; });
}

void select_filled_shapes() {
    select_category([](int32_t p) {
        return kind_in(p, kind_arc, kind_spline) && get_object_line_style(p) < 0 && get_shape_hatch(p).empty();
    });
}

void invert_selection() {
    if (store.object_count <= 0) return;
    call_hook(services.erase_selection_frame);
    auto invert = [](int32_t q) {
        // A dead position (undone, or a copy kept for undo) is never selected.
        set_object_selected(q, is_object_live(q) && !is_object_selected(q) ? 1 : 0);
    };
    for (int32_t p = 1; p <= store.object_count; ++p) {
        if (!is_object_live(p) || get_object_layer(p) != state.layers.current_layer) continue;
        const TObjectKind k = get_object_kind(p);
        if (k == kind_group_end) continue;
        if (k == kind_group_start) {
            const int32_t end = matching_group_end_by_kind(p);
            const int32_t last = std::min(end, store.object_count);
            for (int32_t q = p; q <= last; ++q) invert(q);
            state.selection.something_selected = 1;
            p = end;
            continue;
        }
        invert(p);
        state.selection.something_selected = 1;
    }
}

void save_selection() {
    for (int32_t p = 1; p <= store.object_positions_used; ++p)
        store.object_saved_selection[size_t(p)] = store.object_selected[size_t(p)];
    state.selection.saved_something_selected = state.selection.something_selected;
}

void restore_selection() {
    for (int32_t p = 1; p <= store.object_positions_used; ++p)
        store.object_selected[size_t(p)] = store.object_saved_selection[size_t(p)];
    state.selection.something_selected = state.selection.saved_something_selected;
    state.document.last_snapshot_state = -1;
}

namespace {

// A group "&Gruppe..." offers: one outside every other group, drawn in the
// last redraw, on the current layer.
bool is_offered_group(int32_t p, int32_t depth) {
    return depth == 0 && is_object_drawn(p) && get_object_layer(p) == state.layers.current_layer;
}

// Calls f(position, depth) for every position; the depth is counted before
// the position (a group start raises it after itself, a group end lowers it).
template <class F>
void walk_with_group_depth(F f) {
    int32_t depth = 0;
    for (int32_t p = 1; p <= store.object_count; ++p) {
        f(p, depth);
        const TObjectKind k = get_object_kind(p);
        if (k == kind_group_start)
            ++depth;
        else if (k == kind_group_end)
            --depth;
    }
}

}  // namespace

std::vector<std::string> offered_group_names() {
    std::vector<std::string> names;
    walk_with_group_depth([&](int32_t p, int32_t depth) {
        if (get_object_kind(p) != kind_group_start || !is_offered_group(p, depth)) return;
        const std::string name = trimmed(get_group_name(p));
        // Wall groups are the walls' own, not the user's.
        if (name.empty() || name == "Mauerlinien") return;
        if (std::find(names.begin(), names.end(), name) == names.end()) names.push_back(name);
    });
    return names;
}

void select_group_by_name(const std::string& name) {
    if (store.object_count <= 0) return;
    deselect_all();
    call_hook(services.erase_selection_frame);
    const std::string wanted = trimmed(name);
    bool taking = false;
    walk_with_group_depth([&](int32_t p, int32_t depth) {
        const TObjectKind k = get_object_kind(p);
        if (k == kind_group_start && depth == 0)
            taking = is_offered_group(p, depth) && trimmed(get_group_name(p)) == wanted;
        if (taking) select_live(p);
        // The group's end closes it.
        if (k == kind_group_end && depth == 1) taking = false;
    });
}

void select_last_object() {
    if (store.object_count <= 0) return;
    deselect_all();
    call_hook(services.erase_selection_frame);
    // The last live object: an undone one at the end of the drawing order is
    // not part of the drawing any more.
    int32_t p = store.object_count;
    while (p >= 1 && !is_object_live(p)) --p;
    if (p < 1) return;
    set_object_selected(p, 1);
    if (get_object_kind(p) == kind_group_end) {
        int32_t start = 0;
        set_group_members_selected(p, 1, start, 1);
    }
}

void set_group_members_selected(int32_t position, int32_t count, int32_t& start, uint8_t value) {
    const int32_t last = store.object_count;
    int32_t n = count;
    for (int32_t q = std::min(position - 1, last); q >= 1; --q) {
        if (!is_object_live(q)) continue;
        store.object_selected[size_t(q)] = value;
        const TObjectKind k = get_object_kind(q);
        if (k == kind_group_start) {
            if (--n == 0) {
                start = q;
                break;
            }
        } else if (k == kind_group_end) {
            ++n;
        }
    }
    if (position >= 1 && position < last) {
        n = count;
        for (int32_t q = position + 1; q <= last; ++q) {
            if (!is_object_live(q)) continue;
            store.object_selected[size_t(q)] = value;
            const TObjectKind k = get_object_kind(q);
            if (k == kind_group_start)
                ++n;
            else if (k == kind_group_end && --n == 0)
                break;
        }
    }
    state.document.last_snapshot_state = -1;
}

}  // namespace zk
