#include "selection/select_family.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "mainwindow/colour_palette.h"
#include "mainwindow/command_enabling.h"
#include "mainwindow/property_bars.h"
#include "mainwindow/tool_dispatch.h"
#include "mainwindow/tool_work.h"
#include "mainwindow/window_calls.h"
#include "model/edits/copy_edits.h"
#include "model/edits/edit_scope.h"
#include "model/edits/rotate_mirror.h"
#include "model/edits/transform_edits.h"
#include "model/geometry/drawing_range.h"
#include "model/geometry/hit_tests.h"
#include "model/geometry/view_transform.h"
#include "model/selection/extents.h"
#include "model/selection/pick_search.h"
#include "model/selection/closed_objects.h"
#include "model/selection/picking.h"
#include "model/selection/selection.h"
#include "model/state/services.h"
#include "model/state/state.h"
#include "model/state/tool_numbers.h"
#include "model/store/accessors.h"
#include "model/store/attributes.h"
#include "model/store/object_store.h"
#include "platform/canvas.h"
#include "platform/message.h"
#include "render/overlays.h"
#include "render/view.h"
#include "selection/node_editing.h"
#include "selection/object_info/object_info.h"
#include "selection/transform_panels.h"
#include "selection/transform_preview.h"
#include "tools/coordinate_entry/coord_entry_panel.h"
#include "tools/dimension/dimension_family.h"
#include "tools/element/element_common.h"
#include "tools/snapping/snap_engine.h"

namespace zk {


namespace {

constexpr TPointD no_point{-1, -1};

bool has_mark() { return !(state.view.crosshair_pos.x < 0 && state.view.crosshair_pos.y < 0); }

int32_t px(double v) {
    if (!std::isfinite(v)) return 0;
    return static_cast<int32_t>(std::nearbyint(std::clamp(v, -1.0e9, 1.0e9)));
}

// The surface view, its zoom usable.
ViewTransform view() { return current_view().guarded(); }


Canvas* xor_canvas() { return xor_surface(canvas_white); }

void surface_pen_to_xor() { xor_canvas(); }

void surface_changed() { call_hook(overlay_targets.surface_changed); }

bool picks_without_crosshair(uint16_t tool) { return tool == tool_colour_pick || tool == tool_origin || tool == tool_reference_point; }

using element::inside_cursor_area;
// The crosshair as a mark of this family.
void crosshair(TPointD at) { element::xor_crosshair(at); }

void outline(Canvas& c, double x1, double y1, double x2, double y2) {
    const CanvasPoint p[5] = {{px(x1), px(y1)}, {px(x2), px(y1)}, {px(x2), px(y2)}, {px(x1), px(y2)}, {px(x1), px(y1)}};
    c.polyline(p);
}

// The frame of the drag feedback: the selection box in view pixels, unrounded.
FrameRect drag_frame() {
    const ViewTransform v = view();
    const TBox& b = state.selection.selection_box;
    return {v.pixel_x(b.min_x), v.pixel_y(b.min_y), v.pixel_x(b.max_x), v.pixel_y(b.max_y)};
}

// y' of the corner grips: the new y of the dragged corner from the mouse x alone.
double corner_y(uint16_t tool, const FrameRect& f, double mx) {
    const double w = f.right - f.left, h = f.bottom - f.top;
    const bool flat = w == 0 || mx == f.left;
    switch (tool) {
        case tool_grip_drag_first: return flat ? f.bottom : f.bottom - h * (mx - f.left) / w;
        case tool_grip_drag_111: return flat ? f.bottom : f.top + h * (mx - f.left) / w;
        case tool_grip_drag_112: return flat ? f.top : f.top + h * (mx - f.left) / w;
        default: return flat ? f.bottom : f.bottom - h * (mx - f.left) / w;  // 114
    }
}

// The sheet in view pixels, unrounded.
FrameRect sheet_frame() {
    const ViewTransform v = view();
    return {v.pixel_x(state.sheet.sheet_origin_x), v.pixel_y(state.sheet.sheet_origin_y),
            v.pixel_x(state.sheet.sheet_origin_x + state.sheet.sheet_width),
            v.pixel_y(state.sheet.sheet_origin_y + state.sheet.sheet_height)};
}

bool move_frame_only() { return select_tool.move_frame_only || state.selection.large_selection_previews[0]; }

// Stretch: the frame lies on the last window and the stretch switch is on.
bool stretching() { return state.display.show_selection_window && state.selection.partial_move_mode && !state.document.symbol_just_inserted; }

// The feedback of the running drag with the pointer at `at`: the crosshair
// and the state's figure. Drawn twice it leaves the surface as it was.
// The points of the running press or drag, drawing units: 1 where it began
// (or the base point F8 chose), 2 where the pointer is, 3 where it was at
// the move before.
TToolPoints drag_points;
TPointD point_px(int n) { return drag_points.pixel(n, current_view().guarded()); }
void set_point_px(int n, TPointD pixel) { drag_points.set_pixel(n, pixel, current_view().guarded()); }

void draw_drag_feedback(TPointD at) {
    crosshair(at);
    Canvas* c = xor_canvas();
    if (!c) return;
    const uint16_t tool = state.tool.tool_state;
    const TPointD p1 = point_px(1);
    const FrameRect f = drag_frame();
    switch (tool) {
        case tool_select: outline(*c, p1.x, p1.y, at.x, at.y); break;
        case tool_zoom:
            if (tool_work.zoom_tool_mode == 1)
                outline(*c, 2 * p1.x - at.x, 2 * p1.y - at.y, at.x, at.y);
            else if (tool_work.zoom_tool_mode == 0)
                outline(*c, p1.x, p1.y, at.x, at.y);
            break;
        case tool_grip_drag_first:
        case tool_grip_drag_111:
        case tool_grip_drag_112:
        case tool_grip_drag_114: {
            const double fx = tool == tool_grip_drag_first || tool == tool_grip_drag_111 ? f.right : f.left;
            const double fy = tool == tool_grip_drag_111 || tool == tool_grip_drag_114 ? f.bottom : f.top;
            outline(*c, fx, fy, at.x, corner_y(tool, f, at.x));
            break;
        }
        case tool_grip_drag_115: outline(*c, f.right, f.bottom, f.left, at.y); break;
        case tool_grip_drag_116: outline(*c, f.left, f.top, f.right, at.y); break;
        case tool_grip_drag_117: outline(*c, f.right, f.top, at.x, f.bottom); break;
        case tool_grip_drag_last: outline(*c, f.left, f.top, at.x, f.bottom); break;
        case tool_node_drag: draw_node_drag_feedback(*c, at); break;
        case tool_move_selection: {
            const double dx = at.x - p1.x, dy = at.y - p1.y;
            if (select_tool.sheet_drag) {
                const FrameRect s = sheet_frame();
                outline(*c, s.left + dx, s.top + dy, s.right + dx, s.bottom + dy);
            } else if (move_frame_only()) {
                outline(*c, f.left + dx, f.top + dy, f.right + dx, f.bottom + dy);
            } else {
                PreviewTransform t;
                t.stretch = stretching();
                draw_transform_preview(t, dx, dy);
            }
            break;
        }
        case tool_mirror_first:
        case tool_mirror_second: {
            if (state.selection.large_selection_previews[1]) {
                // The frame's corners reflected about the axis.
                const double xs[4] = {f.left, f.right, f.right, f.left}, ys[4] = {f.top, f.top, f.bottom, f.bottom};
                CanvasPoint q[5];
                for (int i = 0; i < 4; ++i) {
                    double x = xs[i], y = ys[i];
                    if (!(p1 == at)) mirror_point_about_line(x, y, p1.x, p1.y, at.x, at.y);
                    q[i] = {px(x), px(y)};
                }
                q[4] = q[0];
                c->polyline(q);
            } else {
                PreviewTransform t;
                t.kind = PreviewTransform::mirror;
                const TPointD a = current_view().drawing(p1), b = current_view().drawing(at);
                t.mirror_axis = {a.x, a.y, b.x, b.y};
                draw_transform_preview(t, 0, 0);
                xor_canvas();
            }
            c->move_to(px(p1.x), px(p1.y));
            c->line_to(px(at.x), px(at.y));
            break;
        }
        default: break;
    }
    surface_changed();
}

// toggle_select_drag_band
void toggle_drag_band() {
    if (!has_mark()) return;
    draw_drag_feedback(state.view.crosshair_pos);
}

// The origin tool's marker (132) and the reference-point tool's (134) at a
// view point: a cross and a circle, in the colour the drawing colour choice
// gives.
void origin_marker(TPointD at) {
    Canvas* c = xor_canvas();
    if (!c) return;
    c->set_pen_colour(mark_colour(state.display.drawing_colour_choice));
    const int32_t x = px(at.x), y = px(at.y);
    const int32_t arm = state.tool.tool_state == tool_origin ? 10 : 7, ring = state.tool.tool_state == tool_origin ? 6 : 3;
    c->move_to(x - arm, y);
    c->line_to(x + arm + 1, y);
    c->move_to(x, y - arm);
    c->line_to(x, y + arm + 1);
    c->ellipse({x - ring, y - ring, x + ring + 1, y + ring + 1});
}

// toggle_select_markers
void toggle_markers() {
    if (!has_mark()) return;
    const uint16_t tool = state.tool.tool_state;
    if (!picks_without_crosshair(tool)) crosshair(state.view.crosshair_pos);
    if (tool == tool_origin || tool == tool_reference_point) origin_marker(state.view.crosshair_pos);
    surface_changed();
}

// Repaints the area the change touched; the frame comes back with it.
void repaint_changed_area() {
    state.view.partial_redraw_pending = 1;
    redraw_main_window();
    draw_main_selection_frame();
}

// ---- press

void shift_pick(TPointI raw) {
    if (state.selection.grip_marks_shown) {
        erase_grip_marks();
        state.selection.grip_edit_active = 0;
        einzelelementfunktionen_inaktiv();
    }
    erase_main_selection_frame();
    int32_t found = 0;
    find_object_at_point(current_view(), raw.x, raw.y, found);
    state.selection.first_picked_pos = found;
    // The release after a Shift press does nothing.
    set_only_phase(1);
    if (found != 0) {
        compute_selection_extents();
        if (state.selection.something_selected) {
            set_repaint_rect_to_selection_box();
            grow_repaint_rect_by_selection();
        }
        repaint_changed_area();
    } else {
        deselect_all();
        erase_main_selection_frame();
    }
    surface_pen_to_xor();
}

// The edge zones of the sheet: 2 pixels either side of each edge, the left
// one reaching 5 pixels outside; each runs 2 pixels past its neighbours.
bool on_sheet_edge(int32_t x, int32_t y) {
    const FrameRect s = sheet_frame();
    const bool rows = s.top - 2 < y && y < s.bottom + 2, columns = s.left - 2 < x && x < s.right + 2;
    return (s.left - 5 < x && x < s.left + 2 && rows) || (s.right - 2 < x && x < s.right + 2 && rows) ||
           (s.top - 2 < y && y < s.top + 2 && columns) || (s.bottom - 2 < y && y < s.bottom + 2 && columns);
}

// The snapped press point (view pixels) lies on the object in node editing.
bool on_edited_object(double x, double y) {
    const int32_t edited = state.selection.first_picked_pos;
    if (edited < 1 || edited > store.object_positions_used || !is_object_live(edited)) return false;
    const TPointD a = view().absolute_of_pixel({x, y});
    const double ax = std::nearbyint(a.x), ay = std::nearbyint(a.y);
    return hit_test_object(current_view(), ax, ay, edited);
}

void press_at_rest(double x, double y, TPointI raw) {
    dimension_tool.measure_points[1] = {x, y};
    select_tool.sheet_drag = 0;
    // A node grip on the sheet's edge is taken as the grip.
    const bool on_grip = state.selection.grip_edit_active && node_grip_at(x, y) != 0;
    if (state.view.sheet_view_on && on_sheet_edge(raw.x, raw.y) && !on_grip) {
        select_tool.sheet_drag = 1;
        state.tool.tool_state = tool_move_selection;
        return;
    }
    if (state.tool.shift_held) {
        shift_pick(raw);
        return;
    }
    if (state.selection.grip_edit_active) {
        select_tool.dragged_grip = 0;
        // Alt skips the node grips and moves the edited object.
        if (!state.tool.alt_held) {
            if (const int32_t grip = node_grip_at(x, y); grip != 0) {
                start_node_drag(grip);
                return;
            }
        }
        state.render.guide_line_clipped = 0;
        // Alt, or a press on the edited object itself away from its grips,
        // moves it; a press elsewhere begins a window selection.
        if (state.tool.alt_held || on_edited_object(x, y)) state.tool.tool_state = tool_move_selection;
        return;
    }
    if (!state.selection.something_selected) return;
    const FrameRect f = selection_frame_rect();
    if (state.layers.layer_move_mode) {
        if (state.tool.alt_held ||
            (x >= f.left - 1 && x <= f.right + 1 && y >= f.top - 1 && y <= f.bottom + 1)) {
            state.tool.tool_state = tool_move_selection;
            return;
        }
        erase_main_selection_frame();
        if (!state.selection.dimension_text_drag) deselect_all();
        state.layers.layer_move_mode = 0;
        state.selection.dimension_text_drag = 0;
        surface_pen_to_xor();
        cursorclip(false);
        return;
    }
    if (state.tool.alt_held) {
        state.tool.tool_state = tool_move_selection;
        return;
    }
    const TBox& b = state.selection.selection_box;
    const uint16_t s =
        frame_grip_state(f, x, y, b.max_x - b.min_x, b.max_y - b.min_y, state.selection.flowing_text_in_selection != 0);
    if (s != 0) {
        state.tool.tool_state = s;
        return;
    }
    // Outside: the flag only; the objects stay selected until the release.
    state.selection.something_selected = 0;
    surface_pen_to_xor();
    cursorclip(false);
}

void zoom_press() {
    if (tool_work.zoom_tool_mode == 2 || tool_work.zoom_tool_mode == 3) {
        if (tool_work.zoom_tool_mode == 2)
            zoom_in_at_cursor(2);
        else
            zoom_out_at_cursor(2);
        set_only_phase(1);
    }
}

// ---- the one-press modes

void information_pick(TPointI raw) {
    state.text.edited_text_object = 0;
    int32_t found = 0;
    find_object_at_point(current_view(), raw.x, raw.y, found);
    state.selection.first_picked_pos = found;
    if (found != 0) {
        set_object_selected(found, 1);
        compute_selection_extents();
        show_object_info_by_pick(found);
    }
    set_only_phase(1);
}

void colour_pick(TPointI raw) {
    int32_t found = 0;
    find_object_at_point(current_view(), raw.x, raw.y, found);
    if (found != 0) {
        const TObjectKind kind = get_object_kind(found);
        if (kind == kind_bitmap || kind == kind_metafile || kind == kind_gradient) {
            // What is shown there: the drawing under the marks.
            if (Canvas* c = overlay_targets.back_buffer) state.attributes.current_colour = TColor(c->pixel(raw.x, raw.y));
        } else {
            TColor colour = 0;
            if (get_object_colour(found, colour)) state.attributes.current_colour = colour;
        }
        show_current_colours();
        set_object_selected(found, 0);
    }
    state.selection.first_picked_pos = 0;
    pfeilaktiv();
    set_only_phase(1);
}

void property_pick(TPointI raw) {
    int32_t found = 0;
    find_object_at_point(current_view(), raw.x, raw.y, found);
    if (found != 0) {
        TColor colour = 0;
        if (get_object_colour(found, colour)) state.attributes.current_colour = colour;
        const TObjectKind kind = get_object_kind(found);
        if (kind == kind_text || kind == kind_flowing_text) {
            show_text_attributes(found);
        } else if (kind != kind_bitmap) {
            state.layers.current_sub_layer = get_object_sub_layer(found);
            state.attributes.current_line_style = get_object_line_style(found);
            state.attributes.current_pen = get_object_pen(found);
            show_current_attributes();
        }
        show_current_colours();
        // The pick takes attributes; the object does not stay selected.
        set_object_selected(found, 0);
    }
    set_only_phase(1);
}

void origin_pick(double x, double y) {
    const TPointD p = current_view().drawing({x, y});
    if (tool_work.origin_sets_user_origin) {
        state.sheet.user_origin_x = p.x;
        state.sheet.user_origin_y = p.y;
    }
    if (tool_work.origin_sets_grid_origin) {
        state.snap.grid_origin_x = p.x;
        state.snap.grid_origin_y = p.y;
    }
    if (state.tool.tool_state == tool_reference_point) {
        draw_reference_point_marker();
        state.tool.last_point = view().absolute_of_pixel({double(x), double(y)});
        draw_reference_point_marker();
    }
    set_only_phase(1);
    // The origin marker and the rulers move: the whole drawing.
    state.view.partial_redraw_pending = 0;
    redraw_main_window();
    const uint16_t tool = state.tool.tool_state;
    state.tool.keep_selection_on_tool_start = 1;
    startparameter();
    state.tool.keep_selection_on_tool_start = 0;
    state.tool.tool_state = tool;
}

// x, y: the snapped press point, for the grips; raw: where the user
// pressed, for the picks and the sheet's edges.
void mouse_down(double x, double y, TPointI raw) {
    const uint16_t tool = state.tool.tool_state;
    if (tool == tool_rotate) {
        // A press on the surface cancels the pending rotation ("Drehung
        // abbrechen"): its preview goes with the panel, the crosshair too.
        toggle_markers();
        state.view.crosshair_pos = no_point;
        if (transform_panel_state.open != TransformPanel::none)
            cancel_transform_panel();
        else
            pfeilaktiv();
        return;
    }
    state.tool.select_drag_moved = 0;
    select_tool.move_frame_only = 0;
    toggle_markers();
    set_only_phase(2);
    state.view.crosshair_pos = no_point;
    select_tool.drag_start = raw;
    surface_pen_to_xor();
    if (!(tool >= tool_colour_pick && tool <= tool_reference_point)) cursorclip(true);
    switch (tool) {
        case tool_select: press_at_rest(x, y, raw); break;
        case tool_zoom: zoom_press(); break;
        case tool_information_pick: information_pick(raw); break;
        case tool_colour_pick: colour_pick(raw); break;
        case tool_property_pick: property_pick(raw); break;
        case tool_origin:
        case tool_reference_point: origin_pick(x, y); break;
        case tool_mirror_first:
        case tool_mirror_second:
            // The axis runs from here to the second press.
            set_point_px(2, point_px(1));
            break;
        default:
            // The pick modes act on the press and wait for the next.
            set_only_phase(1);
            break;
    }
    if (state.layers.layer_move_mode || select_tool.sheet_drag) select_tool.move_frame_only = 1;
    select_tool.base_point_cycle = 0;
    if (state.view.draw_to_back_buffer) {
        show_main_back_buffer();
        state.view.crosshair_pos = no_point;
        state.selection.selection_frame_shown = 0;
        if (state.selection.something_selected && state.tool.tool_state != tool_information_pick && !state.selection.cad_import_pending)
            draw_main_selection_frame();
        state.selection.grip_marks_shown = 0;
        if (state.selection.grip_edit_active) draw_grip_marks();
        surface_changed();
    }
    // Each drag is an undo step of its own.
    if (state.tool.tool_state == tool_move_selection) state.document.last_snapshot_state = -1;
}

// ---- release

void click_pick(int32_t x, int32_t y) {
    compute_selection_extents();
    // deselect_all sets the repaint area from a selection it drops.
    const bool area_set = state.selection.something_selected != 0;
    deselect_all();
    erase_main_selection_frame();
    int32_t found = 0;
    find_object_at_point(current_view(), x, y, found);
    state.selection.first_picked_pos = found;
    if (state.layers.layer_move_mode || found == 0) return;
    const TObjectKind kind = get_object_kind(found);
    // A member of a group stands for its group: the pick selected the whole
    // group, which is marked and edited as a selection, by its frame. Node
    // editing of the one member would mark, delete and move that member
    // while the commands act on the group.
    const bool group = picking_state.picked_group_depth > 0;
    if (!group) {
        // Picture commands only for what is a picture: any other kind would
        // leave them acting on a stale picture, and a metafile has no pixels.
        if (kind == kind_bitmap) bitmapfunktionen_aktiv();
        if (enters_node_editing(found)) {
            begin_node_editing();
            return;
        }
    }
    compute_selection_extents();
    if (group && !area_set) set_repaint_rect_to_selection_box();
    grow_repaint_rect_by_selection();
    repaint_changed_area();
}

void window_selection(int32_t x, int32_t y) {
    bool old_area = false;
    if (state.selection.something_selected) {
        set_repaint_rect_to_selection_box();
        grow_repaint_rect_by_selection();
        old_area = true;
    }
    if (state.selection.grip_edit_active) {
        compute_edited_object_bounds();
        set_repaint_rect_to_selection_box();
        state.selection.something_selected = 1;
        state.selection.grip_edit_active = 0;
        old_area = true;
    }
    if (!state.tool.shift_held) deselect_all_quiet();
    const TPointD a = drag_points[1], b = drag_points[2];
    state.selection.stretch_window = {a.x, a.y, b.x, b.y};
    select_objects_in_window(current_view(), point_px(1).x, point_px(1).y, x, y);
    compute_selection_extents();
    if (state.selection.something_selected || old_area) {
        if (!old_area) state.view.repaint_rect = repaint_box(state.selection.selection_box);
        grow_repaint_rect_by_selection();
        repaint_changed_area();
    }
    if (!state.selection.something_selected) {
        bereichsfunktionen_inaktiv();
        bitmapfunktionen_inaktiv();
    }
}

void release_at_rest(int32_t x, int32_t y) {
    set_point_px(2, {double(x), double(y)});
    const TPointI s = select_tool.drag_start;
    if (std::abs(x - s.x) < 2 && std::abs(y - s.y) < 2 && !state.layers.layer_move_mode && !select_tool.sheet_drag)
        click_pick(x, y);
    else
        window_selection(x, y);
}

// A drag that would carry objects beyond the drawing's range: the drawing
// as it stands, without the drag's preview, and the message.
void refuse_beyond_range() {
    state.view.partial_redraw_pending = 0;
    redraw_main_window();
    draw_main_selection_frame();
    show_message(msg_beyond_drawing_range, MessageKind::Warning);
}

// Grip scaling: factor, then re-anchoring so that the fixed corner or side
// stays; a negative factor flips the selection, which is then anchored by
// its opposite side.
void scale_release() {
    const uint16_t tool = state.tool.tool_state;
    const TBox b = state.selection.selection_box;
    set_repaint_rect_to_selection_box();
    erase_main_selection_frame();
    state.tool.tool_state = tool_select;
    const TPointD target = drag_points[2];
    const double s = scale_factor_for_grip(tool, b, target.x, target.y);
    if (s == 0 || !std::isfinite(s)) {
        draw_main_selection_frame();
        return;
    }
    const bool x_axis = tool != tool_grip_drag_115 && tool != tool_grip_drag_116;
    const bool y_axis = tool != tool_grip_drag_117 && tool != tool_grip_drag_last;
    // The fixed side in each axis: max (true) or min (false) of the old box.
    const bool fixed_max_x = tool == tool_grip_drag_first || tool == tool_grip_drag_111 || tool == tool_grip_drag_117;
    const bool fixed_max_y = tool == tool_grip_drag_111 || tool == tool_grip_drag_114 || tool == tool_grip_drag_115;
    // About the fixed side f: x goes to x * s + f * (1 - s).
    const double sx = x_axis ? s : 1.0, sy = y_axis ? s : 1.0;
    const double fx = fixed_max_x ? b.max_x : b.min_x, fy = fixed_max_y ? b.max_y : b.min_y;
    if (!selection_stays_inside_drawing_range(sx, fx - sx * fx, sy, fy - sy * fy)) {
        refuse_beyond_range();
        return;
    }
    {
        EditScope scope(EditKind::in_place, false);
        scale_selection(sx, sy);
        compute_selection_extents();
        const TBox n = state.selection.selection_box;
        const bool flip = s < 0;
        double dx = 0, dy = 0;
        if (x_axis) dx = fx - (fixed_max_x != flip ? n.max_x : n.min_x);
        if (y_axis) dy = fy - (fixed_max_y != flip ? n.max_y : n.min_y);
        move_selection(dx, dy);
        compute_selection_extents();
    }
    grow_repaint_rect_by_selection();
    repaint_changed_area();
}

// The sheet stays centred in the drawing space: the drawing, the named
// views and the user origin move the other way. No undo step is taken, so
// none of it comes back with undo; the objects the history keeps move along,
// so undoing an earlier step puts them where they belong in the moved drawing.
void sheet_release(double dx, double dy) {
    select_tool.sheet_drag = 0;
    state.tool.tool_state = tool_select;
    if (dx == 0 && dy == 0) return;
    if (!move_whole_drawing(-dx, -dy)) {
        // Refused: the sheet's frame drawn while dragging goes.
        redraw_main_window();
        return;
    }
    if (state.selection.grip_edit_active) {
        const ViewTransform v = view();
        for (int32_t i = 0; i < state.selection.grip_count && size_t(i) < state.selection.grip_points.size(); ++i)
            state.selection.grip_points[size_t(i)] = {state.selection.grip_points[size_t(i)].x - v.pixels(dx),
                                            state.selection.grip_points[size_t(i)].y - v.pixels(dy)};
    }
    for (size_t v = 1; v < state.document.named_views.size(); ++v) {
        if (state.document.view_names[v].empty()) continue;
        TNamedView& view = state.document.named_views[v];
        view.origin = {int32_t(std::nearbyint(view.origin.x - dx)), int32_t(std::nearbyint(view.origin.y - dy))};
    }
    state.sheet.user_origin_x -= dx;
    state.sheet.user_origin_y -= dy;
    if (state.selection.grip_edit_active) {
        state.selection.something_selected = 0;
        state.selection.selection_box = TBox{1e6, 1e6, -1e6, -1e6};
    } else {
        compute_selection_extents();
    }
    state.selection.cad_import_pending = 0;
    state.view.partial_redraw_pending = 0;
    redraw_main_window();
}

void move_release() {
    const double dx = drag_points[2].x - drag_points[1].x;
    const double dy = drag_points[2].y - drag_points[1].y;
    if (select_tool.sheet_drag) {
        sheet_release(dx, dy);
        return;
    }
    if (dx == 0 && dy == 0) {
        // Back where it started: nothing moves and no undo step is taken.
        state.tool.tool_state = tool_select;
        draw_main_selection_frame();
        return;
    }
    if (state.selection.dimension_text_drag && state.selection.first_picked_pos > 0) {
        const TPointD corner = picking_state.dimension_number_box[0];
        state.tool.tool_state = tool_select;
        edit_set_dimension_text_offset(state.selection.first_picked_pos, corner.x + dx, corner.y + dy);
        for (TPointD& p : picking_state.dimension_number_box) p = {p.x + dx, p.y + dy};
        return;
    }
    const bool stretch = stretching();
    const bool copy = state.tool.ctrl_held != 0;
    // A drag across a view zoomed far out could carry objects beyond the
    // drawing's range (a stretch is judged as if its objects moved whole).
    if (!selection_stays_inside_drawing_range(1, dx, 1, dy)) {
        state.tool.tool_state = tool_select;
        erase_main_selection_frame();
        refuse_beyond_range();
        return;
    }
    std::optional<EditScope> scope;
    if (copy && !stretch) {
        scope.emplace(EditKind::new_objects, false, Tables::untouched, Gather::selection);
    } else if (copy || !state.document.symbol_just_inserted) {
        // A stretch moves the points of the partly marked objects too (also
        // under a copy, where the originals stretch): they are kept for undo
        // with the selection (a copy needs no copies of its sources).
        if (stretch) {
            save_selection();
            for (int32_t p = 1; p <= store.object_positions_used; ++p)
                if (get_object_mark(p))
                    set_object_selected(p, 1);
                else if (copy)
                    set_object_selected(p, 0);
        }
        scope.emplace(EditKind::in_place, false);
        if (stretch) {
            // The selection as it was, less what the scope let go of (by
            // the scope's own rule).
            restore_selection();
            release_closed_to_edits();
        }
    } else {
        // The symbol just inserted moves within its insertion's step.
        scope.emplace(EditKind::no_step, false);
    }
    if (scope->abandoned()) {
        // Everything the drag would have moved is closed: nothing moves.
        state.tool.tool_state = tool_select;
        erase_main_selection_frame();
        compute_selection_extents();
        redraw_main_window();
        return;
    }
    if (copy) {
        append_copies_of_selection();
        compute_selection_extents();
    }
    set_repaint_rect_to_selection_box();
    if (stretch) state.view.repaint_rect = repaint_box(state.selection.secondary_box);
    if (state.display.show_selection_window) grow_repaint_rect(ordered(state.selection.stretch_window));
    erase_main_selection_frame();
    state.tool.tool_state = tool_select;
    if (stretch)
        move_points_in_window(dx, dy);
    else
        move_selection(dx, dy);
    compute_selection_extents();
    grow_repaint_rect_by_selection();
    if (state.document.symbol_just_inserted) {
        state.view.repaint_rect = repaint_box(state.selection.selection_box);
        state.document.symbol_just_inserted = 0;
    }
    scope.reset();
    // The object in node editing moved (Alt drag): its grips go with it.
    if (state.selection.grip_edit_active) begin_node_editing();
    repaint_changed_area();
}

// The second press of a mirror axis: the selection, or a copy of it, is
// mirrored about the axis in one undo step. An axis of no length is no
// axis: the mirror is cancelled.
void mirror_release() {
    const bool copy = state.tool.tool_state == tool_mirror_second;
    const TPointD a = drag_points[1], b = drag_points[2];
    pfeilaktiv();
    if (px(point_px(1).x) == px(point_px(2).x) && px(point_px(1).y) == px(point_px(2).y)) {
        redraw_main_window();
        return;
    }
    if (state.selection.grip_marks_shown) compute_edited_object_bounds();
    set_repaint_rect_to_selection_box();
    {
        EditScope scope(copy ? EditKind::new_objects : EditKind::in_place, false, Tables::untouched, Gather::selection);
        if (copy && !scope.abandoned()) append_copies_of_selection();
        mirror_selection(a.x, a.y, b.x, b.y);
        if (state.selection.grip_marks_shown)
            compute_edited_object_bounds();
        else
            compute_selection_extents();
    }
    state.view.partial_redraw_pending = 0;
    redraw_main_window();
    if (copy && state.selection.something_selected) draw_main_selection_frame();
}

void zoom_release(int32_t x, int32_t y) {
    const ViewTransform before = current_view();
    select_tool.previous_view = before;
    TPointD p1 = point_px(1), p2{double(x), double(y)};
    if (tool_work.zoom_tool_mode == 1) p1 = {2 * p1.x - p2.x, 2 * p1.y - p2.y};
    if (p2.x == p1.x) p2.x += 1;
    if (p2.y == p1.y) p2.y += 1;
    if (state.tool.ctrl_held) {
        const SurfaceSize size = main_window_surface_size();
        if (size.width > 0 && size.height > 0) {
            const double rx = std::abs(p2.x - p1.x) / size.width, ry = std::abs(p2.y - p1.y) / size.height;
            const double r = rx > ry ? rx : ry;
            if (r > 0) set_current_view(before.zoom / r, before.origin());
            redraw_main_window();
        }
    } else {
        const TPointD a = before.drawing(p1), b = before.drawing(p2);
        zoom_to_rectangle(a.x, a.y, b.x, b.y);
    }
}

// A move or node drag released while the coordinate-entry panel is shown
// ends at a typed point: the release parks its point in the panel and the
// feedback stays until the panel's OK replays the typed target here.
bool hold_release_for_typed_point() {
    const uint16_t tool = state.tool.tool_state;
    if (tool != tool_move_selection && tool != tool_node_drag) return false;
    if (!coord_entry_panel_shown() || state.tool.typed_point_replay) return false;
    draw_reference_point_marker();
    state.tool.last_point = view().absolute_of_pixel(point_px(2));
    draw_reference_point_marker();
    state.tool.typed_entry_pending[1] = 1;
    hold_point_in_coord_entry(2);
    surface_changed();
    return true;
}

void mouse_up(int32_t x, int32_t y) {
    if (hold_release_for_typed_point()) return;
    state.tool.typed_entry_pending[1] = 0;
    toggle_drag_band();
    // The feedback is gone: nothing below may draw it again.
    state.view.crosshair_pos = no_point;
    // The typed target of a node drag: the node goes there, as the pointer would take it.
    if (state.tool.tool_state == tool_node_drag && state.tool.typed_point_replay) place_dragged_node(point_px(2));
    set_only_phase(1);
    switch (state.tool.tool_state) {
        case tool_select: release_at_rest(x, y); break;
        case tool_zoom: zoom_release(x, y); break;
        case tool_grip_drag_first:
        case tool_grip_drag_111:
        case tool_grip_drag_112:
        case tool_grip_drag_114:
        case tool_grip_drag_115:
        case tool_grip_drag_116:
        case tool_grip_drag_117:
        case tool_grip_drag_last: scale_release(); break;
        case tool_move_selection: move_release(); break;
        case tool_mirror_first:
        case tool_mirror_second: mirror_release(); break;
        case tool_node_drag: finish_node_drag(); break;
        default: pfeilaktiv(); break;
    }
    surface_pen_to_xor();
    cursorclip(false);
    state.view.crosshair_pos = no_point;
    surface_changed();
}

// ---- moves

void hover(const ToolInput& in) {
    const int32_t X = px(in.pixel.x), Y = px(in.pixel.y);
    set_point_px(1, element::snapped_point(in));
    toggle_markers();
    if (!state.tool.cursor_area_active) cursorclip(true);
    surface_pen_to_xor();
    if (inside_cursor_area(X, Y)) {
        if (!picks_without_crosshair(state.tool.tool_state)) crosshair(point_px(1));
        if (state.tool.tool_state == tool_origin || state.tool.tool_state == tool_reference_point) origin_marker(point_px(1));
        surface_changed();
        state.view.crosshair_pos = point_px(1);
    } else {
        state.view.crosshair_pos = no_point;
        cursorclip(false);
    }
    koordinaten();
}

// F8 during a move: the base point runs through the node grips during node
// editing, else through the frame's corners, side middles and centre; the
// step after the last brings back the press point.
void next_base_point() {
    state.tool.select_drag_refresh = 0;
    state.tool.ctrl_held = 0;
    int32_t& k = select_tool.base_point_cycle;
    if (state.selection.grip_edit_active) {
        const int32_t n =
            std::clamp<int32_t>(state.selection.grip_count, 0, int32_t(state.selection.grip_points.size()));
        if (k < 0 || k > n) k = 0;
        if (k == 0) select_tool.saved_base_point = point_px(1);
        if (k == n) {
            set_point_px(1, select_tool.saved_base_point);
            k = 0;
        } else {
            // The grip in view pixels, on a whole pixel.
            const TPointD g = state.selection.grip_points[size_t(k)];
            const TPointD at = view().pixel_of_absolute(g);
            set_point_px(1, {std::nearbyint(at.x), std::nearbyint(at.y)});
            ++k;
        }
        return;
    }
    const FrameRect f = drag_frame();
    const double M = (f.left + f.right) / 2, N = (f.top + f.bottom) / 2;
    const TPointD places[9] = {{f.left, f.top},    {M, f.top},  {f.right, f.top}, {f.right, N}, {f.right, f.bottom},
                               {M, f.bottom},       {f.left, f.bottom}, {f.left, N}, {M, N}};
    if (k < 0 || k > 9) k = 0;
    if (k == 0) select_tool.saved_base_point = point_px(1);
    if (k == 9) {
        set_point_px(1, select_tool.saved_base_point);
        k = 0;
    } else {
        set_point_px(1, places[k]);
        ++k;
    }
}

void drag(const ToolInput& in) {
    state.tool.select_drag_moved = 1;
    drag_points[3] = drag_points[2];
    set_point_px(2, element::snapped_point(in));
    toggle_drag_band();
    if (state.tool.tool_state == tool_move_selection && state.tool.select_drag_refresh && !select_tool.sheet_drag) next_base_point();
    draw_drag_feedback(point_px(2));
    koordinaten();
    state.view.crosshair_pos = point_px(2);
}

}  // namespace

// ---- the family

void SelectFamily::press(int phase, const ToolInput& in) {
    if (phase == 1) {
        drag_points[1] = in.at;
        mouse_down(in.pixel.x, in.pixel.y, {px(in.pointer.x), px(in.pointer.y)});
        return;
    }
    // A second press while a drag runs ends it as a release there would.
    mouse_up(px(in.pointer.x), px(in.pointer.y));
}

std::optional<TPointD> SelectFamily::track(int phase, const ToolInput& in) {
    if (phase == 1)
        hover(in);
    else
        drag(in);
    // The point is kept in the drag's points, where the press finds it.
    return std::nullopt;
}

void SelectFamily::release(const ToolInput& in) {
    if (current_phase() != 2) return;
    mouse_up(px(in.pixel.x), px(in.pixel.y));
}

TToolPoints* SelectFamily::points() { return &drag_points; }

void SelectFamily::end() {
    state.selection.cad_import_pending = 0;
    if (current_phase() == 2)
        toggle_drag_band();
    else
        toggle_markers();
    state.view.crosshair_pos = no_point;
    cursorclip(false);
    const uint16_t tool = state.tool.tool_state;
    // The grabbed node goes back to where the press found it.
    if (tool == tool_node_drag) cancel_node_drag();
    if (tool != tool_select) {
        set_only_phase(1);
        if (tool == tool_zoom) {
            state.tool.tool_state = tool_work.tool_before_zoom;
            startparameter();
        } else {
            pfeilaktiv();
        }
        // A drag ended here changed nothing; its frame is back as it was.
        if (state.selection.something_selected) draw_main_selection_frame();
    }
    select_tool.sheet_drag = 0;
    // A target the panel waited for goes with the drag.
    if (coord_entry_panel_shown()) {
        state.tool.typed_entry_pending = {};
        layout_coord_entry_panel();
    }
    surface_changed();
}

void SelectFamily::clear() {
    if (current_phase() == 2)
        toggle_drag_band();
    else
        toggle_markers();
    state.view.crosshair_pos = no_point;
    surface_changed();
}

SelectFamily& select_family() {
    static SelectFamily family;
    return family;
}

// ---- geometry of the frame

FrameRect selection_frame_rect() {
    const ViewTransform v = view();
    const TBox& b = state.display.show_selection_window ? state.selection.stretch_window : state.selection.selection_box;
    const auto r = [](double d) { return std::nearbyint(d); };
    return {r(v.pixel_x(b.min_x)), r(v.pixel_y(b.min_y)), r(v.pixel_x(b.max_x)), r(v.pixel_y(b.max_y))};
}

uint16_t frame_grip_state(const FrameRect& f, double x, double y, double box_width, double box_height,
                          bool middle_grips_off) {
    const double L = f.left, T = f.top, R = f.right, B = f.bottom;
    const double M = (L + R) / 2, N = (T + B) / 2;
    const auto in = [](double v, double centre, double below) { return centre - below < v && v < centre + 4; };
    const bool wide = box_width != 0, high = box_height != 0;
    struct Grip {
        bool offered;
        double cx, cy, below_y;
        uint16_t tool;
    };
    const Grip grips[8] = {
        {wide && high, L, T, 3, tool_grip_drag_111},
        {wide && high, R, T, 3, tool_grip_drag_114},
        {wide && high, L, B, 3, tool_grip_drag_first},
        {wide && high, R, B, 3, tool_grip_drag_112},
        {high && !middle_grips_off, M, T, 3, tool_grip_drag_115},
        {high && !middle_grips_off, M, B, 4, tool_grip_drag_116},
        {wide && !middle_grips_off, L, N, 3, tool_grip_drag_117},
        {wide && !middle_grips_off, R, N, 3, tool_grip_drag_last},
    };
    for (const Grip& g : grips)
        if (g.offered && in(x, g.cx, 3) && in(y, g.cy, g.below_y)) return g.tool;
    if (x >= L && x <= R + 1 && y >= T && y <= B + 1) return tool_move_selection;
    return tool_none;
}

double scale_factor_for_grip(uint16_t grip_state, const TBox& b, double X, double Y) {
    const double w = b.max_x - b.min_x, h = b.max_y - b.min_y;
    switch (grip_state) {
        case tool_grip_drag_first:
        case tool_grip_drag_111:
        case tool_grip_drag_117: return w == 0 ? 0 : (b.max_x - X) / w;
        case tool_grip_drag_112:
        case tool_grip_drag_114:
        case tool_grip_drag_last: return w == 0 ? 0 : (X - b.min_x) / w;
        case tool_grip_drag_115: return h == 0 ? 0 : (b.max_y - Y) / h;
        case tool_grip_drag_116: return h == 0 ? 0 : (Y - b.min_y) / h;
        default: return 0;
    }
}

void start_mirror_tool(bool copy) {
    clr();
    state.tool.tool_state = copy ? 602 : 601;
    startparameter();
}

void start_zoom_tool(uint8_t mode) {
    clr();
    remember_tool_before_zoom();
    tool_work.zoom_tool_mode = mode <= 3 ? mode : 0;
    state.view.keep_selection_for_zoom = 1;
    state.tool.tool_state = tool_zoom;
    startparameter();
    state.view.keep_selection_for_zoom = 0;
}

void install_select_family() {
    select_tool = SelectToolState{};
    register_tool_family(ToolFamilyId::select, &select_family());
    dispatch_hooks.toggle_select_drag_band = [] { toggle_drag_band(); };
    dispatch_hooks.cancel_transform_panel = [](bool back_to_select_tool) {
        cancel_open_transform_panel(back_to_select_tool);
    };
    node_editing = NodeEditing{};
    dispatch_hooks.begin_node_editing = begin_node_editing;
}

void uninstall_select_family() {
    if (tool_family(ToolFamilyId::select) == &select_family()) register_tool_family(ToolFamilyId::select, nullptr);
    dispatch_hooks.toggle_select_drag_band = nullptr;
    dispatch_hooks.cancel_transform_panel = nullptr;
    dispatch_hooks.begin_node_editing = nullptr;
}

}  // namespace zk
