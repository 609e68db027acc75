/*
 * Turns mouse input on the drawing surface into calls on the tool family that serves the current
 * tool. An event filter hands Qt events to the surface handlers, which confine the position, run
 * under a guard and look up the tool's row in a routing table by number and phase. A move snaps
 * the pointer and stores the point for its phase; the press that follows reuses that point if
 * tool, phase and position still agree. The tool number lives in the shared `state`, the phase and
 * press memory in `tool_dispatch`, so clearing must come before a change of tool number.
 */
#include "mainwindow/tool_dispatch.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <optional>

#include <QApplication>
#include <QEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QWidget>

#include "mainwindow/command_enabling.h"
#include "mainwindow/command_guard.h"
#include "mainwindow/context_menus.h"
#include "mainwindow/fenster.h"
#include "mainwindow/keyboard_focus.h"
#include "model/geometry/view_transform.h"
#include "model/selection/extents.h"
#include "model/selection/pick_search.h"
#include "model/selection/picking.h"
#include "model/selection/selection.h"
#include "model/state/services.h"
#include "model/state/state.h"
#include "model/state/tool_numbers.h"
#include "model/store/accessors.h"
#include "model/store/attributes.h"
#include "model/store/store_check.h"
#include "model/store/object_store.h"
#include "platform/clipboard.h"
#include "platform/clock.h"
#include "platform/diagnostics.h"
#include "platform/popup_menu.h"
#include "render/overlays.h"

namespace zk {

// Calls out of the dispatcher into other parts of the program. They go through `call_hook` here,
// and `for_each_hook` reports which of them are set.
DispatchHooks dispatch_hooks;
// Holds what must last between events: the phase, the last tracked position, the times used to
// tell a double click, the pointer shape and the widgets. Uninstalling resets all of it but the
// phase.
ToolDispatchState tool_dispatch;

namespace {

// ---- the routing table

// "1235" -> the bits of phases 1, 2, 3 and 5.
constexpr uint8_t ph(const char* phases) {
    // Each character must be a digit, since its distance from '0' is the phase number. An empty
    // string gives no bits, so such a tool would take nothing in any phase.
    uint8_t bits = 0;
    for (const char* c = phases; *c; ++c) bits |= phase_bit(*c - '0');
    return bits;
}

// Columns as letters: r right press ends, c clr clears, a funktionsabbruch
// ends, e Esc ends, x the coordinate panel's Cancel ends.
constexpr ToolRoute R(uint16_t first, uint16_t last, ToolFamilyId family, const char* press, const char* move,
                      const char* columns) {
    // Flags not named by a letter keep the defaults of `ToolRoute`. A letter outside the five is
    // passed over silently, so a typing slip in a row drops that column without an error.
    ToolRoute r;
    r.first = first;
    r.last = last;
    r.family = family;
    r.press_phases = ph(press);
    r.move_phases = ph(move);
    for (const char* c = columns; *c; ++c) {
        switch (*c) {
            case 'r': r.right_press_ends = true; break;
            case 'c': r.clr_clears = true; break;
            case 'a': r.abort_ends = true; break;
            case 'e': r.esc_ends = true; break;
            case 'x': r.cancel_ends = true; break;
            default: break;
        }
    }
    return r;
}

// Short names that keep a table row on one line. They shadow nothing outside this unnamed
// namespace.
constexpr ToolFamilyId E = ToolFamilyId::element, S = ToolFamilyId::shape, Sel = ToolFamilyId::select,
                       M = ToolFamilyId::modify, C = ToolFamilyId::construct, Me = ToolFamilyId::measure,
                       G = ToolFamilyId::gradient, P = ToolFamilyId::picture, T = ToolFamilyId::text,
                       W = ToolFamilyId::wall, Mac = ToolFamilyId::macro;

// A row covers the tool numbers from first to last, both included, and the lookup takes the first
// row that matches; where ranges overlap, the earlier row wins. Press and move phases are
// separate: `tool_select` has presses "1" and moves "12", so in phase 2 it follows the pointer but
// a press does not reach its family.
constexpr std::array routes = {
    // element
    R(tool_line, tool_ellipse_centre_radii, E, "12", "12", "rcax"),
    R(tool_element_7, tool_polyline, E, "12", "12", "rcax"),
    R(tool_spline, tool_spline, E, "12", "12", "rcaex"),
    R(tool_circle_two_points, tool_circle_two_points, E, "12", "12", "rcax"),
    R(tool_ellipse_in_rectangle, tool_ellipse_in_rectangle, E, "12", "12", "rcax"),
    R(tool_n_gon, tool_n_gon, E, "12", "12", "rcax"),
    R(tool_rotate_axes, tool_rotate_axes, E, "12", "12", "rcax"),
    R(tool_horizontal_guide, tool_free_guide, E, "12", "12", "rcax"),
    R(tool_arc_ccw, tool_elliptic_arc_ccw, E, "1234", "1234", "rcax"),
    R(tool_bezier_curve, tool_elliptic_arc_cw, E, "1234", "1234", "rcax"),
    R(tool_arc_three_points, tool_circle_three_points, E, "123", "123", "rcax"),
    R(tool_element_29, tool_element_29, E, "123", "123", "rcax"),
    R(tool_macro_point, tool_macro_point, Mac, "1", "1", "rex"),
    // shape
    R(tool_area_polygon, tool_area_polygon, S, "12", "12", "rcaex"),
    R(tool_area_rectangle, tool_area_ellipse, S, "12", "12", "rcax"),
    R(tool_shape_32, tool_shape_32, S, "12", "12", "rcax"),
    R(tool_area_spline, tool_area_spline, S, "12", "12", "rcaex"),
    R(tool_area_n_gon, tool_area_n_gon, S, "12", "12", "rcax"),
    R(tool_area_arc, tool_shape_22, S, "1234", "1234", "rcax"),
    R(tool_area_ring_segment, tool_area_ring_segment, S, "1234", "1234", "rcax"),
    R(tool_area_bezier_curve, tool_area_bezier_curve, S, "1234", "1234", "rcax"),
    R(tool_area_ring, tool_area_ring, S, "123", "123", "rcax"),
    R(tool_area_circle_three_points, tool_area_arc_three_points, S, "123", "123", "rcax"),
    R(tool_shape_33, tool_shape_33, S, "123", "123", "rcax"),
    R(tool_area_segment_three_points, tool_area_segment_three_points, S, "123", "123", "rcax"),
    // select: its phase-2 press entry is the mouse-up entry. Esc ends a
    // grip, move or node drag: discarding it would leave the drag state in
    // phase 1, where no press reaches the family.
    R(tool_select, tool_select, Sel, "1", "12", "rca"),
    R(tool_zoom, tool_zoom, Sel, "12", "12", "rcaex"),
    R(tool_select_108, tool_select_108, Sel, "1", "1", "rax"),
    R(tool_grip_drag_first, tool_grip_drag_112, Sel, "2", "2", "rcaex"),
    R(tool_grip_drag_114, tool_move_selection, Sel, "2", "2", "rcaex"),
    R(tool_information_pick, tool_information_pick, Sel, "1", "1", "a"),
    R(tool_colour_pick, tool_property_pick, Sel, "1", "1", "ra"),
    R(tool_origin, tool_origin, Sel, "1", "1", "rc"),
    R(tool_select_133, tool_reference_point, Sel, "1", "1", "r"),
    R(tool_rotate, tool_rotate, Sel, "12", "1", "cax"),
    R(tool_mirror_first, tool_mirror_second, Sel, "12", "12", "rcax"),
    R(tool_radial_copy, tool_radial_rotate, Sel, "1", "1", "rca"),
    R(tool_node_drag, tool_node_drag, Sel, "2", "2", "rcaex"),
    // modify
    R(tool_trim_lines, tool_trim_circle_at_line, M, "12", "12", "rcax"),
    R(tool_delete_line_piece, tool_modify_129, M, "12", "12", "rcax"),
    R(tool_modify_121, tool_complete_circle, M, "1", "1", "rcax"),
    // construct
    R(tool_perpendicular, tool_parallelogram, C, "12", "12", "rcax"),
    R(tool_concentric, tool_concentric, C, "12", "12", "rcax"),
    R(tool_parallel_at_distance, tool_construct_211, C, "12", "12", "rcax"),
    R(tool_perpendicular_guide, tool_angled_guide, C, "12", "12", "rcax"),
    R(tool_middle_guide, tool_middle_guide, C, "12", "12", "rcax"),
    R(tool_guide_808, tool_guide_808, C, "12", "12", "rcax"),
    R(tool_tangent_arc, tool_tangent_arc, C, "12", "12", "rcx"),
    R(tool_construct_207, tool_construct_207, C, "12", "1", "rcax"),
    R(tool_angle_bisector, tool_angle_bisector, C, "1234", "1234", "rcax"),
    R(tool_parallel_guide, tool_parallel_guide, C, "123", "123", "rcax"),
    R(tool_parallel_guide_at_distance, tool_parallel_guide_at_distance, C, "123", "123", "rcax"),
    // measure: never aborted
    R(tool_measure_first, tool_measure_first, Me, "1235", "125", "rcx"),
    R(tool_measure_area, tool_measure_area, Me, "1235", "125", "rcx"),
    R(tool_measure_distance, tool_measure_303, Me, "1235", "1235", "rcx"),
    R(tool_arc_length_dimension, tool_angle_dimension, Me, "1235", "1235", "rcx"),
    R(tool_measure_314, tool_measure_last, Me, "1235", "1235", "rcx"),
    R(tool_diameter_dimension, tool_radius_dimension, Me, "125", "125", "rcx"),
    R(tool_dimension_chain, tool_dimension_chain, Me, "12345", "12345", "rcex"),
    R(tool_multiple_dimension, tool_multiple_dimension, Me, "12345", "12345", "rcx"),
    // gradient
    R(tool_linear_gradient, tool_linear_gradient, G, "123", "1234", "rcax"),
    R(tool_polygon_gradient, tool_spline_gradient, G, "123", "1234", "rcax"),
    R(tool_rectangular_gradient, tool_rectangular_gradient, G, "1234", "1234", "rcax"),
    R(tool_radial_gradient, tool_radial_gradient, G, "1234", "1234", "rcax"),
    R(tool_circular_gradient, tool_circular_gradient, G, "12", "1234", "rcax"),
    R(tool_n_gon_gradient, tool_n_gon_gradient, G, "12", "1234", "rcax"),
    // picture: no clear entry
    R(tool_picture_fit, tool_picture_fit, P, "1234", "1234", "rax"),
    R(tool_picture_crop, tool_picture_crop, P, "12", "12", "rax"),
    // text
    R(tool_flowing_text, tool_flowing_text, T, "1", "1", "rcax"),
    R(tool_surface_text, tool_surface_text, T, "12", "12", "rcax"),
    // wall: never aborted, no Cancel
    R(tool_room, tool_window, W, "12", "12", "rc"),
};

// Where the pointer may go while no area confines it.
constexpr TRectI whole_screen_area{std::numeric_limits<int32_t>::min() / 2, std::numeric_limits<int32_t>::min() / 2,
                                   std::numeric_limits<int32_t>::max() / 2, std::numeric_limits<int32_t>::max() / 2};

// Decides two things in this dispatcher: where the tracked points are kept and whether phase 5
// exists. It goes by number range alone, so it also holds for a number in the range that has no
// row.
bool is_measure_tool(uint16_t tool) { return tool >= tool_measure_first && tool <= tool_measure_last; }


// The point the last move left for a phase (view pixels): the measure tools
// keep theirs as view positions, the others in the construction's points.
TPointD tracked_point(int phase) {
    // The measure points are indexed directly by phase number, 1 to 5, so the phase is forced into
    // that range first: a 0 would read the point of phase 1 and a 7 that of phase 5.
    if (is_measure_tool(state.tool.tool_state)) return measure_phase_points()[size_t(std::clamp(phase, 1, 5))];
    return construction_point(phase);
}

void set_tracked_point(int phase, TPointD pixel) {
    // Must choose the same storage as `tracked_point`, or a press would read a point that no move
    // has written.
    if (is_measure_tool(state.tool.tool_state))
        measure_phase_points()[size_t(std::clamp(phase, 1, 5))] = pixel;
    else
        set_construction_point(phase, pixel);
}

// The modifiers are those of the event and those the key handler saw go down
// (a key pressed on the surface before the event reached it).
ToolInput input_at(TPointD pixel, ShiftState shift) {
    // The mask drops the button bits of the event before the held keys are added, so a family sees
    // modifiers only. A key counts as down if either source says so.
    return ToolInput::of_pixel(pixel, ShiftState((shift & modifier_flags) | held_modifiers()), current_view());
}

// A move handed to a family; the point it snapped to is the one the next
// press takes, and the status line shows it.
void track_with(TToolFamily& family, int phase, int x, int y, ShiftState shift) {
    // A family that returns no point leaves the stored one as it was, and the status line is not
    // refreshed.
    if (const std::optional<TPointD> snapped = family.track(phase, input_at({double(x), double(y)}, shift))) {
        set_tracked_point(phase, *snapped);
        koordinaten();
    }
}

// The point of the phase at the pointer, as the family snaps it (or the
// pixel itself in a first phase the family does not track); a phase after
// the first that takes no moves keeps its point.
void track_pointer(int phase, int x, int y, ShiftState shift) {
    // Phase 1 yields a point even without a family, because a press there moves the reference
    // point in any case. Later phases depend on the route: with moves "1" and phase 2 the function
    // returns early, keeping both the point and the tracking record.
    const uint16_t tool = state.tool.tool_state;
    const ToolRoute* route = nullptr;
    TToolFamily* family = family_for_tool(tool, &route);
    if (phase == 1) {
        if (family && route->moves_in(1)) {
            track_with(*family, 1, x, y, shift);
        } else {
            set_tracked_point(1, {double(x), double(y)});
            koordinaten();
        }
    } else if (phase >= 2 && family && route->moves_in(phase)) {
        track_with(*family, phase, x, y, shift);
    } else {
        return;
    }
    // This record lets `left_press` skip a second snap at the same spot. It notes the tool and
    // phase from before the call, together with the position, and lifts a hold: once the pointer
    // has moved, a point the tool set itself no longer has priority.
    tool_dispatch.tracked_tool = tool;
    tool_dispatch.tracked_phase = phase;
    tool_dispatch.tracked_x = x;
    tool_dispatch.tracked_y = y;
    tool_dispatch.tracked_point_held = false;
}

// Puts the stored crosshair position at negative coordinates, which no position on the surface
// has. Called wherever the construction or the tool changes, so that an old position is not
// carried on.
void forget_crosshair() { state.view.crosshair_pos = {-1, -1}; }

// last_point is the view point in units of the whole drawing space.
void set_last_point(TPointD view_point) {
    // Without a usable view there is no way back from pixels to drawing units, so the old point
    // stays rather than taking a meaningless value.
    const ViewTransform view = current_view();
    if (!view.usable()) return;
    state.tool.last_point = view.absolute_of_pixel(view_point);
}

void move_last_point_with_marker(TPointD view_point) {
    // The marker routine runs once before the point changes and once after it. The new point must
    // therefore be set between the two calls, not before or after both.
    draw_reference_point_marker();
    set_last_point(view_point);
    draw_reference_point_marker();
}

// Called after a tool start and after a right press in the first phase, so that the previews drawn
// next find the surface in XOR mode.
void surface_pen_to_xor() { xor_surface(); }

// Without the service a default size comes back. `move` tests its upper limits only for sizes
// above zero, so an unknown size does not block moves.
SurfaceSize surface_size() { return services.surface_size ? services.surface_size() : SurfaceSize{}; }

QWidget* window_widget(const char* name) {
    // Gives null before installation and for a name the window does not have, so callers must test
    // the result.
    if (!tool_dispatch.main_window) return nullptr;
    return tool_dispatch.main_window->findChild<QWidget*>(QString::fromUtf8(name));
}

// The edited object's box becomes the repaint area; the grips go.
void drop_grip_editing() {
    // The box has to be taken while the object is still selected; after `deselect_all` there would
    // be no selection to measure. The redraw comes last, when the repaint area is set and the
    // grips are gone.
    compute_edited_object_bounds();
    set_repaint_rect_to_selection_box();
    state.view.partial_redraw_pending = 1;
    call_hook(services.erase_grip_marks);
    deselect_all();
    call_hook(services.redraw);
}

}  // namespace

// A picked group start: the group with every member.
void select_group_from_start(int32_t start) {
    // Depth counts the open groups, so an inner end does not stop the walk. For start, line,
    // start, line, end, end it runs 1, 1, 2, 2, 1, 0 and stops at the last one. Objects that are
    // not live are passed over and do not count. The argument must be a group start; if its end is
    // missing, the marking runs on to the object count.
    int32_t depth = 0;
    for (int32_t q = start; q <= store.object_count; ++q) {
        if (!is_object_live(q)) continue;
        set_object_selected(q, 1);
        const TObjectKind k = get_object_kind(q);
        if (k == kind_group_start)
            ++depth;
        else if (k == kind_group_end && --depth == 0)
            break;
    }
}

namespace {

void open_popup(QMenu* menu, int x, int y) { run_popup_menu(menu, tool_dispatch.surface, x, y); }

// A failure in the middle of a press or release: the store is checked and
// the construction the family had begun is dropped, so no half-built state
// outlives it.
void recover_from_failed_input() noexcept {
    // Runs as the recovery step of a guarded handler and is `noexcept`, so an exception leaving it
    // would end the program. A second failure is therefore caught and only noted.
    try {
        check_store_integrity();
        clr();
        set_only_phase(1);
    } catch (...) {
        note_current_exception("recover_from_failed_input");
    }
}

bool double_click(int64_t timestamp) {
    // Two spans must be short: first press to release, and release to the next press. With a press
    // at 1000, a release at 1080 and a press at 1200, held is 80 and gap is 120, each compared
    // with its own limit. Negative spans, as from a clock that jumped, do not count. The first
    // limit is exclusive, the second inclusive.
    const ToolDispatchState& d = tool_dispatch;
    if (!d.left_press_with_select_tool || !d.left_released_since_press) return false;
    const int64_t held = d.left_release_time - d.left_press_time;
    const int64_t gap = timestamp - d.left_release_time;
    return held >= 0 && held < double_click_release_ms && gap >= 0 && gap <= double_click_repress_ms;
}

void run_double_click(int x, int y, ShiftState shift) {
    // The first click of the pair has already acted as an ordinary press, so what it began or
    // selected is undone before the object is looked up.
    clr();
    if (state.selection.something_selected) {
        call_hook(services.erase_selection_frame);
        deselect_all();
    }
    if (state.selection.grip_edit_active) {
        compute_edited_object_bounds();
        state.selection.something_selected = 1;
        deselect_all();
    }
    forget_crosshair();
    // The information pick is borrowed for one press: the select family goes by the tool number,
    // so it must be set before the call.
    state.tool.tool_state = tool_information_pick;
    state.layers.layer_move_mode = 0;
    if (TToolFamily* select = tool_family(ToolFamilyId::select)) select->press(1, input_at({double(x), double(y)}, shift));
    // The select tool returns only if the press left the borrowed number in place. If the press
    // switched to another tool, that choice stands.
    if (state.tool.tool_state == tool_information_pick) state.tool.tool_state = tool_select;
}

void left_press(int phase, int x, int y, ShiftState shift) {
    // While the flag of an open context menu is set, this press only clears it and does not draw.
    // The request to ignore one press works the same way: each flag uses up one press.
    if (state.tool.context_menu_open) {
        state.tool.context_menu_open = 0;
        return;
    }
    if (state.tool.ignore_next_surface_press) {
        state.tool.ignore_next_surface_press = 0;
        return;
    }
    if (phase == 0) return;
    // The press takes its own position, snapped as a move there would snap
    // it (and confined as a move is): not the point the last move, another
    // phase or another tool left behind. A move that tracked this tool and
    // phase at this very position has snapped it already; a point the tool
    // set itself stands until the pointer moves.
    int at_x = x, at_y = y;
    // The copies are confined here because the press handler, unlike those for move and release,
    // passes on the raw position. Comparing raw values with the tracked ones would miss a match at
    // the border of the area.
    clamp_to_cursor_area(at_x, at_y);
    const ToolDispatchState& d = tool_dispatch;
    const bool snapped_here = d.tracked_phase == phase && d.tracked_tool == state.tool.tool_state &&
                              (d.tracked_point_held || (d.tracked_x == at_x && d.tracked_y == at_y));
    if (!snapped_here) track_pointer(phase, at_x, at_y, shift);
    // The record is used up by this press. A second press at the same spot without a move between
    // them snaps afresh, which matters because the first press may have changed the drawing or the
    // phase.
    tool_dispatch.tracked_phase = 0;
    tool_dispatch.tracked_point_held = false;
    const TPointD point = tracked_point(phase);
    const ToolRoute* route = nullptr;
    TToolFamily* family = family_for_tool(state.tool.tool_state, &route);
    // The colour pick keeps the reference point; a press during a rotation
    // only cancels it (the marker, drawn through the back buffer, would
    // repaint the surface under the rotation's preview and the frame).
    const bool keeps_marker = phase == 1 && (state.tool.tool_state == tool_colour_pick || state.tool.tool_state == tool_rotate);
    if (!keeps_marker) move_last_point_with_marker(point);
    if (!family || !route->presses_in(phase)) return;
    // The family gets both positions: the input is built from the snapped point, while `pointer`
    // keeps where the pointer really was. If the pointer is at 103, 50 and the snap at 100, 50,
    // the first is 100 and the second 103.
    ToolInput in = input_at(point, shift);
    in.pointer = {double(at_x), double(at_y)};
    family->press(phase, in);
}

void right_press_first_phase(int x, int y) {
    // Clearing comes first, while the old tool number still selects the family to clear. The
    // origin, reference point and macro point tools then simply end, without a menu; for other
    // tools the object under the pointer is selected and the menu follows.
    clr();
    forget_crosshair();
    if (state.selection.grip_marks_shown) drop_grip_editing();
    const uint16_t tool = state.tool.tool_state;
    if (tool == tool_origin || tool == tool_reference_point) {
        if (TToolFamily* select = tool_family(ToolFamilyId::select)) select->end();
        return;
    }
    if (tool == tool_macro_point) {
        if (TToolFamily* macro = tool_family(ToolFamilyId::macro)) macro->end();
        return;
    }
    // `clr` above has already reset the flag that keeps a tool on leaving, so if the pointer was
    // confined this also aborts a tool whose route allows it.
    toolboxcursor();
    int32_t picked = 0;
    // An existing selection is kept and the menu applies to it. Only when nothing is selected does
    // the press pick an object itself.
    if (!state.selection.something_selected) {
        deselect_all();
        find_object_at_point(current_view(), x, y, picked);
        // Positions start at 1. Anything outside the used range counts as no hit and is set to 0,
        // which the choice of menu below relies on.
        if (picked >= 1 && picked <= store.object_positions_used) {
            state.selection.first_picked_pos = picked;
            const TObjectKind kind = get_object_kind(picked);
            set_object_selected(picked, 1);
            if (kind == kind_group_start) {
                select_group_from_start(picked);
                call_hook(services.redraw);
            }
            if (picking_state.picked_group_depth > 0) {
                // A member stands for its group, which the pick selected
                // whole: the group is marked as a selection, by its frame.
                compute_selection_extents();
                set_repaint_rect_to_selection_box();
                state.view.partial_redraw_pending = 1;
                call_hook(services.redraw);
                // The frame is drawn after the redraw, as the redraw would otherwise paint over
                // it.
                call_hook(services.draw_selection_frame);
            } else if (enters_node_editing(picked)) {
                call_hook(dispatch_hooks.begin_node_editing);
            } else {
                compute_selection_extents();
                call_hook(services.draw_selection_frame);
            }
        } else {
            picked = 0;
        }
    }
    // Keeps the place of the right press as the first point, unsnapped, before the menu opens.
    set_construction_point(1, {double(x), double(y)});
    // Set before the menu runs, so that the next left press on the surface is taken as closing the
    // menu unless `close_surface_context_menu` has cleared the flag by then.
    state.tool.context_menu_open = 1;
    const bool crosshair = state.display.crosshair_mode == 1;
    // In crosshair mode the pointer may be confined and hidden. Both are lifted for the time of
    // the menu call and set up again afterwards.
    if (crosshair) cursorclip(false);
    if (picked != 0 || state.selection.something_selected) {
        if (context_menus.Kontextmenu) prepare_edit_popup(*context_menus.Kontextmenu);
        open_popup(context_menus.Kontextmenu, x, y);
    } else {
        open_popup(context_menus.Kontextmenu2, x, y);
    }
    if (crosshair) cursorclip(true);
}

void right_press(int phase, int x, int y) {
    // During a construction the right button ends the tool without raising the abort flag, and
    // opens no menu. A family whose route lacks that column ignores the press.
    if (phase >= 2) {
        const ToolRoute* route = nullptr;
        TToolFamily* family = family_for_tool(state.tool.tool_state, &route);
        if (family && route->right_press_ends) {
            state.tool.tool_abort_flag = 0;
            family->end();
        }
        return;
    }
    right_press_first_phase(x, y);
    surface_pen_to_xor();
}

// Conditions under which neither a press nor a move may reach a tool. A release does not ask this,
// so a drag already begun can still be finished.
bool input_blocked() {
    return progress_gauge_visible() || state.tool.snap_suspended || state.ops.operation_busy || state.ops.file_io_active ||
           state.window.main_window_active != 1;
}

void press(MouseButton button, ShiftState shift, int x, int y, int64_t timestamp) {
    state.tool.pick_cycle_counter = 1;
    focus_after_surface_press();

    if (button == MouseButton::right && command_enabled("Rahmenheraustrennen1")) {
        toolboxcursor();
        open_popup(context_menus.bereichpopup, x, y);
    }
    // Typed text has its menu in the text editor's window.
    if (button == MouseButton::right && state.tool.text_typing_active) return;
    state.selection.cad_import_pending = 0;
    if (state.layers.current_layer == 0) return;

    if (button == MouseButton::left) {
        const bool select_tool = state.tool.tool_state == tool_select && state.ops.file_io_active == 0;
        // Both marks are cleared and the function returns before recording this press. A quick
        // third click therefore starts a new pair instead of making a second double click with the
        // second one.
        if (select_tool && double_click(timestamp)) {
            tool_dispatch.left_press_with_select_tool = false;
            tool_dispatch.left_released_since_press = false;
            run_double_click(x, y, shift);
            return;
        }
        // Noted before the blocking tests below, so a press that is swallowed can still be the
        // first half of a double click.
        tool_dispatch.left_press_time = timestamp;
        tool_dispatch.left_press_with_select_tool = select_tool;
        tool_dispatch.left_released_since_press = false;
    }

    if (input_blocked()) return;
    // The press that follows a dialog's close is the rest of the click that
    // closed it, no drawing input. A window switch or a scroll key only rests
    // the moves (dialog_just_closed): the user's first click after them lands.
    if (tool_dispatch.dialog_close_press_pending) {
        // The pending flag is cleared by the press it swallows, whichever button that was; the
        // next press counts again. A press turned away by `input_blocked` does not use it up.
        tool_dispatch.dialog_close_press_pending = false;
        return;
    }

    // Read only now, because the menu and focus calls above may have changed the phase.
    const int phase = current_phase();
    switch (button) {
        case MouseButton::middle: return;
        case MouseButton::left: left_press(phase, x, y, shift); return;
        case MouseButton::right: right_press(phase, x, y); return;
    }
}

// Tools that work on the selection or leave it alone. With any other tool, the first move in phase
// 1 drops what is selected, so a new tool that needs the selection must be added here.
bool keeps_selection_while_tracking(uint16_t tool) {
    switch (tool) {
        case tool_select:
        case tool_zoom:
        case tool_unrouted_109:
        case tool_origin:
        case tool_reference_point:
        case tool_rotate:
        case tool_mirror_first:
        case tool_mirror_second:
        case tool_radial_copy:
        case tool_radial_rotate: return true;
        default: return false;
    }
}

// True within 2 pixels of an edge, on either side, but only along the edge's own length. With left
// 100 and top 50, the point 98, 60 is near the left edge; 98, 49 is not, because it lies outside
// both spans.
bool near_sheet_edge(int x, int y) {
    const ViewTransform view = current_view();
    if (!view.usable()) return false;
    const double left = view.pixel_x(state.sheet.sheet_origin_x);
    const double top = view.pixel_y(state.sheet.sheet_origin_y);
    const double right = view.pixel_x(state.sheet.sheet_origin_x + state.sheet.sheet_width);
    const double bottom = view.pixel_y(state.sheet.sheet_origin_y + state.sheet.sheet_height);
    const bool between_top_and_bottom = y >= top && y <= bottom;
    const bool between_left_and_right = x >= left && x <= right;
    return ((std::abs(x - left) <= 2 || std::abs(x - right) <= 2) && between_top_and_bottom) ||
           ((std::abs(y - top) <= 2 || std::abs(y - bottom) <= 2) && between_left_and_right);
}

// While the pointer is hidden only `surface_cursor` is kept up to date by the move;
// `set_pointer_hidden` applies it when the pointer returns.
void apply_surface_cursor(SurfaceCursor cursor) {
    if (!tool_dispatch.pointer_hidden) set_pointer_shape(tool_dispatch.surface, cursor);
}

void set_pointer_hidden(bool hidden) {
    if (tool_dispatch.pointer_hidden == hidden) return;
    tool_dispatch.pointer_hidden = hidden;
    if (hidden)
        set_pointer_shape(tool_dispatch.surface, PointerShape::hidden);
    else
        apply_surface_cursor(tool_dispatch.surface_cursor);
}

// The crosshair replaces the pointer except for four tools, which keep it visible. `cursorclip`
// asks this both when it sets and when it lifts the confinement.
bool hides_pointer_under_crosshair() {
    const uint16_t t = state.tool.tool_state;
    return state.display.crosshair_mode == 1 && t != tool_colour_pick && t != tool_property_pick && t != tool_origin && t != tool_surface_text;
}

void symbol_drop() {
    // The undo steps are noted before clearing and inserting, since both may add steps. After the
    // insertion the state from before the drop could no longer be read here.
    state.tool.symbol_drag_undo_current = store.undo_step_current;
    state.tool.symbol_drag_undo_newest = store.undo_step_newest;
    clr();
    state.tool.drag_in_progress = 1;
    call_hook(dispatch_hooks.insert_dragged_symbol);
    // Phase 2 with the move tool is the state of a selection drag under way: moves now go to the
    // select family, and the next release finishes the drag.
    set_only_phase(2);
    forget_crosshair();
    state.tool.tool_state = tool_move_selection;
    state.tool.select_drag_moved = 0;
    // The symbol hangs at the pointer: the drag starts there.
    const TPointI at = state.view.last_mouse_pos;
    // Must follow the change of tool number, because the point is stored with the family that
    // serves the current tool. Set earlier, it would go to the points of the old one.
    set_construction_point(1, {double(at.x), double(at.y)});
    state.tool.symbol_drag_inserted = 1;
    // `move` starts a drop while a file name is set and a button is down. Without this line the
    // next move would insert the symbol again.
    state.tool.dragged_symbol_file.clear();
    focus_after_surface_press();
}

void move(ShiftState shift, int x, int y) {
    const uint16_t tool = state.tool.tool_state;
    // The transform panel tools take no moves from the surface, not even for the cursor shape or
    // the last position.
    if (tool >= tool_move_panel && tool <= tool_mirror_panel) return;
    const SurfaceSize size = surface_size();
    if (x < 1 || y < 1) return;
    if (size.width > 0 && x >= size.width) return;
    if (size.height > 0 && y >= size.height) return;

    // A waiting symbol is inserted at the first move over the surface with the left or right
    // button down. This comes before `last_mouse_pos` is updated, so the drop starts from the
    // position noted earlier.
    if (!state.tool.dragged_symbol_file.empty() && (shift & (left_flag | right_flag))) {
        symbol_drop();
        return;
    }

    const SurfaceCursor cursor = surface_cursor_for(x, y);
    // The shape is set only on a change, which spares the widget a call at each move.
    if (cursor != tool_dispatch.surface_cursor) {
        tool_dispatch.surface_cursor = cursor;
        apply_surface_cursor(cursor);
    }

    if (state.layers.current_layer == 0) return;
    // As long as one typed field is pending, the move must not shift the focus away from what the
    // user is typing.
    const bool typing_point = std::any_of(state.tool.typed_entry_pending.begin(), state.tool.typed_entry_pending.end(),
                                          [](uint8_t f) { return f != 0; });
    if (state.window.main_window_active && !typing_point) setdummyfocus();
    // Stored before the blocking test, so the position stays current while moves are resting or an
    // operation runs.
    state.view.last_mouse_pos = {x, y};

    if (input_blocked() || state.tool.dialog_just_closed) return;

    const int phase = current_phase();
    if (phase == 1 && state.selection.something_selected && !keeps_selection_while_tracking(state.tool.tool_state)) {
        deselect_all();
        call_hook(services.erase_selection_frame);
        forget_crosshair();
    }
    track_pointer(phase, x, y, shift);
}

void release(ShiftState shift, int x, int y) {
    // A press may have switched the phase to 2; only then does letting go mean anything. In the
    // other phases the tool waits for its next press.
    if (current_phase() != 2) return;
    const uint16_t tool = state.tool.tool_state;
    TToolFamily* select = tool_family(ToolFamilyId::select);
    if (!select) return;
    const ToolInput in = input_at({double(x), double(y)}, shift);
    if (tool == tool_select || tool == tool_zoom || tool == tool_node_drag) select->release(in);
    // The release above may have ended the drag or changed the tool. Phase and tool number are
    // therefore read again instead of using the copy from the start.
    if (current_phase() != 2) return;
    if (state.tool.tool_state >= tool_grip_drag_first && state.tool.tool_state <= tool_move_selection) {
        // A drag that moved is completed at its second point, with the reference point taken
        // there. A press and release without movement ends the tool instead, so a mere click does
        // not shift the object.
        if (state.tool.select_drag_moved) {
            move_last_point_with_marker(construction_point(2));
            select->release(in);
        } else {
            select->end();
        }
    }
}

// Only switches on, never off, and redraws only on a change, so starting the same tool again costs
// no redraw.
void show_display_switch(uint8_t& flag) {
    if (flag) return;
    flag = 1;
    call_hook(services.redraw);
}

// The tool parameter panels shown only while their tool runs.
struct ParameterPanel {
    const char* name;
    uint16_t tool_a, tool_b;
};
// The two numbers are alternatives, not a range. The size is fixed at 11: a surplus row does not
// compile, but a row too few leaves one with a null name, which would be passed on to the widget
// search.
constexpr std::array<ParameterPanel, 11> parameter_panels = {{
    {"winkelpanel", 804, 804},
    {"Winkelpanel2", 209, 209},
    {"Teilerpanel", 806, 806},
    {"Teilerpanel2", 210, 210},
    {"Abstandpanel", 807, 807},
    {"Abstandpanel2", 208, 208},
    {"fasenpanel", 103, 103},
    {"Abrundenpanel", 102, 102},
    {"teilerpanel3", 123, 123},
    {"ComboBox10", 102, 103},
    {"ComboBox11", 102, 103},
}};

void show_parameter_panels() {
    const uint16_t tool = state.tool.tool_state;
    // Walks the whole table, so panels of the previous tool are hidden in the same pass. For tool
    // 102 `Abrundenpanel` and the two combo boxes are shown and the other eight rows hidden. The
    // hook prepares a panel before it becomes visible.
    for (const ParameterPanel& panel : parameter_panels) {
        const bool show = tool == panel.tool_a || tool == panel.tool_b;
        if (show) call_hook(dispatch_hooks.prepare_parameter_panel, panel.name);
        if (QWidget* w = window_widget(panel.name)) w->setVisible(show);
    }
}

// A tool must not draw something that is switched off in the display, so starting one switches its
// kind on. The tests are independent of each other. For group 2 the fill mode decides: 1 and 4
// show the fills, 2 and 3 the hatches, other values change nothing.
void force_display_switches() {
    const int tool = state.tool.tool_state;
    const auto& last = state.tool.last_tool_per_group;
    if (tool == last[9]) show_display_switch(state.display.show_guide_lines);
    if (tool == last[3]) show_display_switch(state.display.show_gradients);
    if (tool == last[7]) show_display_switch(state.display.show_texts);
    if (tool == last[8]) show_display_switch(state.display.show_dimensions);
    if (tool == last[4]) show_display_switch(state.display.show_bitmaps);
    if (tool == last[2]) {
        if (state.attributes.fill_mode == 1 || state.attributes.fill_mode == 4)
            show_display_switch(state.display.show_fills);
        else if (state.attributes.fill_mode == 2 || state.attributes.fill_mode == 3)
            show_display_switch(state.display.show_hatches);
    }
}

// Mouse events of the surface widget to the handlers.
class SurfaceInputFilter : public QObject {
public:
    using QObject::QObject;

protected:
    // Returns false on all paths, so the surface still gets the event. Qt's double-click event is
    // treated as a plain press: the program times double clicks itself and would miss the second
    // press otherwise.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched != tool_dispatch.surface) return false;
        switch (event->type()) {
            case QEvent::MouseButtonPress:
            case QEvent::MouseButtonDblClick:
            case QEvent::MouseButtonRelease:
            case QEvent::MouseMove: break;
            default: return false;
        }
        // The switch above lets only the four mouse event types through; the cast depends on that.
        auto* e = static_cast<QMouseEvent*>(event);
        const QPoint p = e->position().toPoint();
        const ShiftState shift = shift_state_from_qt(e->modifiers(), e->buttons());
        const auto timestamp = static_cast<int64_t>(e->timestamp());
        const auto button = [e]() -> std::optional<MouseButton> {
            switch (e->button()) {
                case Qt::LeftButton: return MouseButton::left;
                case Qt::RightButton: return MouseButton::right;
                case Qt::MiddleButton: return MouseButton::middle;
                default: return std::nullopt;
            }
        }();
        switch (event->type()) {
            case QEvent::MouseMove: ZeichenflaecheMouseMove(shift, p.x(), p.y()); break;
            case QEvent::MouseButtonRelease:
                // The handler runs before the gesture is closed. In a release event `buttons()` no
                // longer contains the button let go, so with two buttons down only the second
                // release ends the gesture.
                if (button) ZeichenflaecheMouseUp(*button, shift, p.x(), p.y(), timestamp);
                // The last button let go ends the gesture its press began.
                if (e->buttons() == Qt::NoButton) gesture_released();
                break;
            default:
                // The gesture is opened even for a button the handlers do not know, to match the
                // release, which also closes it without looking at the button.
                gesture_pressed();
                if (button) ZeichenflaecheMouseDown(*button, shift, p.x(), p.y(), timestamp);
                break;
        }
        // The surface's own handlers (its click) still run.
        return false;
    }
};

}  // namespace

void drop_dragged_symbol() { symbol_drop(); }

// ---- routing table

std::span<const ToolRoute> tool_routes() { return routes; }

// Walks the rows in order and returns a pointer into the table, which stays valid for the whole
// run. Null means the tool has no row.
const ToolRoute* find_tool_route(uint16_t tool) {
    for (const ToolRoute& r : routes)
        if (tool >= r.first && tool <= r.last) return &r;
    return nullptr;
}

// The route is written even when no row is found, then as null. If the returned family is not
// null, the route is not null either; callers test the family first and rely on this.
TToolFamily* family_for_tool(uint16_t tool, const ToolRoute** route) {
    const ToolRoute* r = find_tool_route(tool);
    if (route) *route = r;
    return r ? tool_family(r->family) : nullptr;
}

// The points of the family serving the current tool, or the dispatcher's own
// for a family that keeps none.
TToolPoints& construction_points() {
    // Chosen anew at each call from the current tool number. A reference kept across a change of
    // tool may point to the points of another family.
    TToolFamily* family = family_for_tool(state.tool.tool_state);
    if (TToolPoints* points = family ? family->points() : nullptr) return *points;
    return tool_dispatch.points;
}

// Points are stored independently of the view and turned into pixels here, so the result changes
// with zoom and scrolling. Use `construction_at` for the stored value itself.
TPointD construction_point(int n) { return construction_points().pixel(n, current_view().guarded()); }

void set_construction_point(int n, TPointD pixel) { construction_points().set_pixel(n, pixel, current_view().guarded()); }

// For a tool that sets its next point itself. The hold makes `left_press` accept that point
// wherever the pointer is, but only for this tool and phase; the next tracked move or press lifts
// it.
void hold_point_until_move(int phase) {
    tool_dispatch.tracked_tool = state.tool.tool_state;
    tool_dispatch.tracked_phase = phase;
    tool_dispatch.tracked_point_held = true;
}

TPointD construction_at(int n) { return construction_points()[n]; }

void set_construction_at(int n, TPointD at) { construction_points()[n] = at; }

// Values outside 1 to 5 become 0, the state in which a left press does nothing and a release is
// ignored.
void set_only_phase(int phase) { tool_dispatch.phase = phase >= 1 && phase <= 5 ? uint8_t(phase) : 0; }

int current_phase() {
    const int phase = tool_dispatch.phase;
    // Phase 5 belongs to the measure tools. If another tool takes over while it is set, the caller
    // sees 0 instead of a phase that tool has no entry for.
    if (phase == 5 && !is_measure_tool(state.tool.tool_state)) return 0;
    return phase;
}

void end_tool_for_panel_cancel() {
    const ToolRoute* route = nullptr;
    TToolFamily* family = family_for_tool(state.tool.tool_state, &route);
    if (family && route->cancel_ends) {
        state.tool.tool_abort_flag = 0;
        family->end();
    }
    // Typed entries are dropped and the shortcuts come back even if the tool has no Cancel column,
    // since the panel closes either way.
    state.tool.typed_entry_pending = {};
    shortcutsein();
}

bool progress_gauge_visible() {
    for (const char* name : {"Fortschrittsanzeige", "Fortschrittsanzeige2"})
        if (QWidget* w = window_widget(name); w && w->isVisible()) return true;
    return false;
}

ShiftState shift_state_from_qt(Qt::KeyboardModifiers modifiers, Qt::MouseButtons buttons) {
    ShiftState s = 0;
    if (modifiers & Qt::ShiftModifier) s |= shift_flag;
    if (modifiers & Qt::AltModifier) s |= alt_flag;
    if (modifiers & Qt::ControlModifier) s |= ctrl_flag;
    if (buttons & Qt::LeftButton) s |= left_flag;
    if (buttons & Qt::RightButton) s |= right_flag;
    if (buttons & Qt::MiddleButton) s |= middle_flag;
    return s;
}

// Built from the keys the key handler noted, not from the event; `input_at` joins the two.
ShiftState held_modifiers() {
    ShiftState s = 0;
    if (state.tool.shift_held) s |= shift_flag;
    if (state.tool.ctrl_held) s |= ctrl_flag;
    if (state.tool.alt_held) s |= alt_flag;
    return s;
}

// ---- the surface's handlers

void ZeichenflaecheMouseDown(MouseButton button, ShiftState shift, int x, int y, int64_t timestamp) {
    // A gesture's failure ends with its event, and a shortage the reserve
    // covered is told there, as for a key or a menu command.
    run_guarded("ZeichenflaecheMouseDown", [&] { press(button, shift, x, y, timestamp); }, recover_from_failed_input);
}

void ZeichenflaecheMouseMove(ShiftState shift, int x, int y) {
    // Confined first, so that cursor shape, last position and tracking all see the same point. A
    // failed move gets no recovery step, unlike a press or a release.
    clamp_to_cursor_area(x, y);
    run_guarded("ZeichenflaecheMouseMove", [&] { move(shift, x, y); });
}

void ZeichenflaecheMouseUp(MouseButton button, ShiftState shift, int x, int y, int64_t timestamp) {
    // Recorded before anything can return early, otherwise a release without a current layer would
    // be missing and the next press could not complete a double click.
    if (button == MouseButton::left) {
        tool_dispatch.left_release_time = timestamp;
        tool_dispatch.left_released_since_press = true;
    }
    if (state.layers.current_layer == 0) return;
    clamp_to_cursor_area(x, y);
    run_guarded("ZeichenflaecheMouseUp", [&] { release(shift, x, y); }, recover_from_failed_input);
}

// ---- tool operations

void startparameter() {
    state.layers.layer_move_mode = 0;
    // A tool starting closes an open transform panel: its preview would
    // stay on the surface and the command surface locked.
    try {
        // Each part of the start has its own `try`, so a failure in the panel does not stop the
        // tool from being set up, and a failure there does not stop the parameter panels from
        // being shown.
        call_hook(dispatch_hooks.cancel_transform_panel, false);
    } catch (...) {
        record_current_exception("startparameter: transform panel");
    }
    try {
        const uint16_t tool = state.tool.tool_state;
        // Grips belong to the object being edited and go when an unrelated tool starts. The select
        // and mirror tools, the last tool of group 12 and two flags for keeping the selection are
        // exempt.
        if (state.selection.grip_edit_active && tool != tool_select && tool != tool_mirror_first && tool != tool_mirror_second &&
            int(tool) != state.tool.last_tool_per_group[12] && !state.tool.keep_selection_on_tool_start &&
            !state.view.keep_selection_for_zoom)
            drop_grip_editing();
        // The mirror tools start without clearing, so what was set up before them is kept.
        if (tool != tool_mirror_first && tool != tool_mirror_second) {
            clr();
            toolboxcursor();
        }
        set_only_phase(1);
        forget_crosshair();
        surface_pen_to_xor();
        const int64_t now = tick_ms();
        // The check runs here at most once per interval, and the time is noted only after it has
        // finished; if it throws, the next start tries again.
        if (now - state.document.last_integrity_check_tick > integrity_check_interval_ms) {
            check_store_integrity();
            state.document.last_integrity_check_tick = now;
        }
        // No automatic save in the middle of a move, with an import still pending or during a
        // running operation.
        if (state.tool.tool_state != tool_move_selection && !state.selection.cad_import_pending && !state.ops.operation_busy)
            call_hook(services.autosave);
    } catch (...) {
        record_current_exception("startparameter");
        check_store_integrity();
    }
    try {
        show_parameter_panels();
        force_display_switches();
        call_hook(dispatch_hooks.layout_coord_entry_panel);
    } catch (...) {
        record_current_exception("startparameter: panels");
        check_store_integrity();
    }
}

void clr() {
    state.tool.construction_cleared = 1;
    state.tool.keep_tool_on_leave = 0;
    // A picked object that blinks (trim, fillet, divide) is drawn normally
    // once more and the blinking stops; else it would blink on after the
    // cancel. The stop is done below, once the tool's band is off: left to
    // the timer's next tick, it would paint the pick of whatever tool runs by
    // then onto the surface, under a slow machine's late tick too.
    state.window.blink_stop_request = 1;
    try {
        const ToolRoute* route = nullptr;
        TToolFamily* family = family_for_tool(state.tool.tool_state, &route);
        if (family && route->clr_clears) family->clear();
        if (state.tool.text_typing_active) {
            menuein();
            call_hook(dispatch_hooks.commit_typed_text);
            // Must be zero before `pfeilaktiv`, which calls `clr` again. With the flag still set,
            // that inner call would commit the text a second time and call itself without end.
            state.tool.text_typing_active = 0;
            if (state.tool.typing_returns_to_select) pfeilaktiv();
            call_hook(services.redraw);
        }
        state.tool.typed_entry_pending = {};
        forget_crosshair();
        if (Fenster) Fenster->stop_picked_blink();
        // Ends the moving of a whole layer. The selection goes with it unless a zoom asked to keep
        // it; while typed points are replayed, the mode stays on.
        if (state.layers.layer_move_mode && !state.tool.typed_point_replay) {
            if (!state.view.keep_selection_for_zoom) {
                call_hook(services.erase_selection_frame);
                deselect_all();
            }
            state.layers.layer_move_mode = 0;
        }
    } catch (...) {
        record_current_exception("clr");
        check_store_integrity();
    }
}

void funktionsabbruch() {
    const ToolRoute* route = nullptr;
    TToolFamily* family = family_for_tool(state.tool.tool_state, &route);
    if (!family || !route->abort_ends) return;
    // The flag is up only while `end` runs, so the family can tell an abort from a normal end. It
    // is taken down on the failing path as well, or the next normal end would look like an abort.
    state.tool.tool_abort_flag = 1;
    try {
        family->end();
    } catch (...) {
        record_current_exception("funktionsabbruch");
        state.tool.tool_abort_flag = 0;
        check_store_integrity();
        return;
    }
    state.tool.tool_abort_flag = 0;
}

void toolboxcursor() {
    // Does nothing unless the pointer is confined, so repeated calls do not abort a tool twice.
    // With `keep_tool_on_leave` the confinement is lifted but the tool goes on.
    if (!state.tool.cursor_area_active) return;
    cursorclip(false);
    if (!state.tool.keep_tool_on_leave) {
        funktionsabbruch();
        forget_crosshair();
    }
}

void cursorclip(bool on) {
    // Switching to the state already in force changes neither the active flag nor the pointer.
    // Right and bottom are the surface's width and height and lie one past the last pixel, as
    // `clamp_to_cursor_area` expects.
    if (on && !state.tool.cursor_area_active) {
        const SurfaceSize size = surface_size();
        state.tool.cursor_area = {0, 0, size.width, size.height};
        state.tool.cursor_area_active = 1;
        if (hides_pointer_under_crosshair()) set_pointer_hidden(true);
    } else if (!on && state.tool.cursor_area_active) {
        state.tool.cursor_area = whole_screen_area;
        state.tool.cursor_area_active = 0;
        if (hides_pointer_under_crosshair()) set_pointer_hidden(false);
    }
    // Runs on each call, even when nothing was switched: while snapping is suspended the stored
    // area never confines the pointer.
    if (state.tool.snap_suspended) state.tool.cursor_area = whole_screen_area;
}

// As the edit group button: the running tool erases what it shows while its
// number is still set, then the select tool starts as every tool does, which
// also lays out the coordinate-entry panel afresh and so lifts a hold that
// the old tool's point left (the surface would otherwise refuse every press).
// A picked whole layer keeps its selection: only the tool number changes.
void pfeilaktiv() {
    call_hook(dispatch_hooks.press_select_button);
    const bool whole_layer = state.layers.layer_move_mode != 0;
    if (!whole_layer) clr();
    state.tool.tool_state = tool_select;
    set_only_phase(1);
    if (!whole_layer) startparameter();
    state.tool.typing_returns_to_select = 1;
}

// Changes the number and nothing else: no clearing, no phase, no panels. Whoever needs those must
// call `clr` before and `startparameter` after. The same holds for `set_running_tool`.
void funktionaus() { state.tool.tool_state = tool_none; }

void set_running_tool(uint16_t tool) { state.tool.tool_state = tool; }

void set_surface_moves_resting(bool resting) { state.tool.dialog_just_closed = resting ? 1 : 0; }

void set_next_surface_press_ignored(bool ignored) { state.tool.ignore_next_surface_press = ignored ? 1 : 0; }

// Only adds a key to those held; the others stay as they are.
void hold_modifier(ShiftFlag key) {
    if (key == shift_flag) state.tool.shift_held = 1;
    if (key == ctrl_flag) state.tool.ctrl_held = 1;
    if (key == alt_flag) state.tool.alt_held = 1;
}

void close_surface_context_menu() { state.tool.context_menu_open = 0; }

// Compares for equality, not by bits: with shift alone, shift is held and the others are released,
// but with shift and ctrl together none of the three is held.
void hold_only_modifier(ShiftState modifiers) {
    state.tool.shift_held = modifiers == shift_flag ? 1 : 0;
    state.tool.ctrl_held = modifiers == ctrl_flag ? 1 : 0;
    state.tool.alt_held = modifiers == alt_flag ? 1 : 0;
}

// Only releases. If shift alone remains, ctrl and alt go and shift keeps its old value; if two
// keys remain, no comparison matches and all three are released.
void release_modifiers_except(ShiftState remaining) {
    if (remaining != shift_flag) state.tool.shift_held = 0;
    if (remaining != ctrl_flag) state.tool.ctrl_held = 0;
    if (remaining != alt_flag) state.tool.alt_held = 0;
}

// Takes the abort flag down first, so the family treats this as a regular end.
void end_tool_without_abort(TToolFamily& family) {
    state.tool.tool_abort_flag = 0;
    family.end();
}

void request_select_drag_refresh() { state.tool.select_drag_refresh = 1; }

void keep_tool_on_leaving_surface() { state.tool.keep_tool_on_leave = 1; }

void set_tool_help_context(int32_t id) { state.tool.help_context_id = id; }

// Takes the start values from a fresh `ToolPart`, so they are defined in one place only.
void reset_last_tools_per_group() { state.tool.last_tool_per_group = ToolPart{}.last_tool_per_group; }

void end_typed_point_replay() { state.tool.typed_point_replay = 0; }

void set_dragged_symbol_file(const std::string& file) { state.tool.dragged_symbol_file = file; }

void end_symbol_drop() {
    state.tool.drag_in_progress = 0;
    state.tool.symbol_drag_inserted = 0;
}

void koordinaten() { refresh_status_line(current_phase()); }

void pause(int32_t milliseconds) { call_hook(services.pause, milliseconds); }

void wartecursor(bool on) { call_hook(services.wait_cursor, on); }

void clamp_to_cursor_area(int& x, int& y) {
    if (!state.tool.cursor_area_active || state.tool.snap_suspended) return;
    const TRectI& a = state.tool.cursor_area;
    // An empty area, as from a surface not yet sized, leaves the point alone; `std::clamp` with
    // its upper bound below the lower one is undefined. With an area from 0 to 800, an x of 800
    // becomes 799 and -5 becomes 0.
    if (a.right <= a.left || a.bottom <= a.top) return;
    x = std::clamp(x, int(a.left), int(a.right) - 1);
    y = std::clamp(y, int(a.top), int(a.bottom) - 1);
}

SurfaceCursor surface_cursor_for(int x, int y) {
    // The order is the priority: a help or wait pointer on the main window wins over the surface's
    // own shapes, then comes the no-entry sign, then zoom. The sheet edge shows only with the
    // select tool in sheet view.
    const PointerShape main = pointer_shape(tool_dispatch.main_window);
    if (main == PointerShape::help || main == PointerShape::hourglass) return main;
    if (state.tool.snap_suspended) return SurfaceCursor::no_entry;
    if (state.tool.tool_state == tool_zoom) return SurfaceCursor::zoom;
    if (state.view.sheet_view_on && state.tool.tool_state == tool_select && near_sheet_edge(x, y)) return SurfaceCursor::sheet_edge;
    return SurfaceCursor::arrow;
}

void adjust_entered_point(double& x, double& y) {
    (void)x;
    (void)y;
}
void note_modify_first_phase() {}
void note_modify_second_phase() {}

void install_tool_dispatch(QWidget* main_window) {
    // Removing an earlier installation first keeps a second call from leaving two filters on the
    // surface, which would handle each event twice.
    uninstall_tool_dispatch();
    if (!main_window) return;
    tool_dispatch.main_window = main_window;
    QWidget* surface = main_window->objectName() == QLatin1String("Zeichenflaeche")
                           ? main_window
                           : main_window->findChild<QWidget*>(QStringLiteral("Zeichenflaeche"));
    tool_dispatch.surface = surface;
    if (surface) {
        // Without tracking, Qt sends moves only while a button is down, and tools could not follow
        // the pointer between clicks.
        surface->setMouseTracking(true);
        auto* filter = new SurfaceInputFilter(surface);
        surface->installEventFilter(filter);
        tool_dispatch.surface_filter = filter;
    }
    create_context_menus(main_window);
}

void uninstall_tool_dispatch() {
    if (QObject* filter = tool_dispatch.surface_filter) {
        if (QWidget* surface = tool_dispatch.surface) surface->removeEventFilter(filter);
        delete filter;
    }
    // The phase outlives the reset, so taking the dispatcher off its widgets and putting it on
    // again does not disturb the construction state.
    const uint8_t phase = tool_dispatch.phase;
    tool_dispatch = ToolDispatchState{};
    tool_dispatch.phase = phase;
}

void DispatchHooks::for_each_hook(const HookVisitor& visit) const {
    // Reports a name and whether the hook is set, without calling it. A new hook needs a line here
    // and a higher count in the assertion below.
    visit("commit_typed_text", bool(commit_typed_text));
    visit("begin_node_editing", bool(begin_node_editing));
    visit("toggle_select_drag_band", bool(toggle_select_drag_band));
    visit("insert_dragged_symbol", bool(insert_dragged_symbol));
    visit("press_select_button", bool(press_select_button));
    visit("prepare_parameter_panel", bool(prepare_parameter_panel));
    visit("layout_coord_entry_panel", bool(layout_coord_entry_panel));
    visit("cancel_transform_panel", bool(cancel_transform_panel));
    visit("render_line_previews", bool(render_line_previews));
    visit("paint_object_in_overview", bool(paint_object_in_overview));
    visit("end_macro_run", bool(end_macro_run));
}
// Every member is a hook: one added without its line above fails here.
static_assert(sizeof(DispatchHooks) == 11 * sizeof(std::function<void()>));

// Decides for a right press whether the picked object opens its nodes or gets a selection frame.
// Positions out of range and objects no longer live give false. A gradient qualifies only if its
// data can be read and its type is 3, 4 or 5.
bool enters_node_editing(int32_t position) {
    if (position < 1 || position > store.object_positions_used || !is_object_live(position)) return false;
    switch (get_object_kind(position)) {
        case kind_line:
        case kind_polygon:
        case kind_bezier:
        case kind_spline:
        case kind_dimension:
        case kind_bitmap:
        case kind_metafile: return true;
        case kind_gradient: {
            TGradientKind g;
            return get_gradient_kind(position, g) && g.type >= 3 && g.type <= 5;
        }
        default: return false;
    }
}

}  // namespace zk
