/*
 * Runs the editing tools that change existing lines and arcs by one or two clicks: trimming,
 * fillet, chamfer, dividing, closing and cutting out a piece. The first click picks an object; the
 * one-click tools act at once and fall back to phase 1, while the others keep the pick in
 * state.selection and the click points in work until the second click. That click picks the
 * partner, chooses the operation by tool number and clears the picks. The crosshair is drawn in
 * XOR between clicks, so it has to be erased at its recorded position before that position is
 * changed or forgotten.
 */
#include "tools/modify/modify_family.h"

#include <cmath>

#include "mainwindow/fenster.h"
#include "mainwindow/spin_edit.h"
#include "mainwindow/tool_dispatch.h"
#include "model/edits/constructions.h"
#include "model/settings/settings.h"
#include "model/state/state.h"
#include "model/state/tool_numbers.h"
#include "tools/constructions/pick_tools.h"
#include "tools/coordinate_entry/coordinate_replay.h"
#include "tools/element/element_common.h"
#include "tools/snapping/snap_engine.h"

namespace zk {

namespace {

using namespace picks;
using element::no_point;
using element::xor_crosshair;

// The clicks of the running operation: the first in drawing units (tools
// 101..106 trim towards where it lies), and for the cut tools both snapped
// points, in view pixels (where they pick) and in drawing units (where they cut).
struct ModifyWork {
    TPointD first_click;
    TPointD cut_point1, cut_point2;
    TPointD cut_at1, cut_at2;
};
ModifyWork work;

// Decides only the first pick. Trimming a circle at a line is absent because it starts with the
// arc and picks its line in second_click.
bool picks_lines_first(uint16_t tool) {
    return tool == tool_trim_lines || tool == tool_fillet || tool == tool_chamfer || tool == tool_trim_line_at_circle ||
           tool == tool_delete_line_piece || tool == tool_divide_line;
}

// The modify tools draw no band but the crosshair.
void crosshair_band(TPointD at) { xor_crosshair(at); }

// Drawing in XOR a second time erases the crosshair. The recorded position stays as it was, so the
// caller must set it anew, or the next call would draw the crosshair again.
void toggle_crosshair() {
    if (!(state.view.crosshair_pos == no_point)) xor_crosshair(state.view.crosshair_pos);
}

// Returns 0 for an unusable count, which the caller takes as no division. Without the window or
// the field the count is 2; an entry of 1.4 rounds to 1 and gives 0, while 3.5 gives 4.
int piece_count() {
    double value = 2;
    if (Fenster)
        if (auto* field = Fenster->findChild<TFSpinEdit*>("FSpinEdit10")) value = field->Value();
    // Halves go to the even neighbour: 2.5 pieces are 2.
    const double n = std::nearbyint(value);
    return std::isfinite(n) && n >= 2 && n <= 100000 ? int(n) : 0;
}

// Forgets the crosshair without erasing it, so toggle_crosshair has to run first where one may be
// on the screen.
void back_to_phase1() {
    set_only_phase(1);
    state.view.crosshair_pos = no_point;
}

void first_click(const ToolInput& in) {
    toggle_crosshair();
    state.selection.first_picked_pos = 0;
    state.selection.second_picked_pos = 0;
    set_only_phase(2);
    state.view.crosshair_pos = no_point;
    element::band_canvas();
    const uint16_t tool = state.tool.tool_state;
    const TPointI at = pick_pixel(in);
    state.selection.first_picked_pos = picks_lines_first(tool) ? picked_line(at) : picked_arc(at);
    work.first_click = in.at;
    work.cut_point1 = in.pixel;
    work.cut_at1 = in.at;
    // A copy, since the one-click tools clear the selection before they edit.
    const int32_t picked = state.selection.first_picked_pos;
    if (tool == tool_divide_line) {
        back_to_phase1();
        state.selection.first_picked_pos = 0;
        if (picked == 0) return;
        if (const int n = piece_count(); n >= 2) divide_line(picked, n);
        return;
    }
    if (tool == tool_complete_circle) {
        back_to_phase1();
        state.selection.first_picked_pos = 0;
        if (picked != 0) close_arc(picked);
        return;
    }
    // A miss returns to phase 1, so phase 2 is kept only with a nonzero first pick and the next
    // click counts as a first one again.
    if (picked == 0) {
        back_to_phase1();
        return;
    }
    // For the line piece the first pick is provisional: line_to_cut may settle on a different line
    // after the second click.
    if (tool != tool_delete_line_piece) start_blink();
    cursorclip(true);
}

// The line that tool 126 cuts: the one both clicks lie on.
int32_t line_to_cut(int32_t first, int32_t second) {
    if (first == second) return first;
    const auto pixel = [](TPointD p) { return TPointI{element::px(p.x), element::px(p.y)}; };
    const int32_t a = picked_line_except(pixel(work.cut_point1), first);
    if (a != 0 && a == second) return second;
    const int32_t b = picked_line_except(pixel(work.cut_point2), second);
    if (b != 0 && b == first) return first;
    // Neither pick fits both clicks, but the same third line lies under both points.
    if (b != 0 && b == a) return a;
    return 0;
}

void second_click(const ToolInput& in) {
    toggle_crosshair();
    back_to_phase1();
    const uint16_t tool = state.tool.tool_state;
    const TPointI at = pick_pixel(in);
    work.cut_point2 = in.pixel;
    work.cut_at2 = in.at;
    stop_blink();
    // Still set from the first click, because back_to_phase1 resets the phase and the crosshair
    // but not the picks.
    const int32_t first = state.selection.first_picked_pos;
    TwoObjectPick pick;
    pick.first = first;
    pick.first_click = work.first_click;
    pick.second_click = in.view.drawing({double(at.x), double(at.y)});
    switch (tool) {
        case tool_trim_lines:
        case tool_fillet:
        case tool_chamfer:
        case tool_trim_circle_at_line: pick.second = picked_line(at); break;
        case tool_delete_line_piece: pick.second = picked_line(at); break;
        default: pick.second = picked_arc(at); break;
    }
    state.selection.second_picked_pos = pick.second;
    // Two objects of one kind must differ, or a second click on the same line would pair it with
    // itself. The tools that pair a line with an arc test only for a hit.
    const bool other = pick.second != 0 && pick.second != first;
    switch (tool) {
        case tool_trim_lines:
            if (other) trim_lines_to_intersection(pick, settings.trim_both_lines != 0);
            break;
        case tool_fillet:
            if (other) fillet_lines(pick, settings.fillet_radius, settings.fillet_trim_mode, state.attributes.current_colour);
            break;
        case tool_chamfer:
            if (other) chamfer_lines(pick, settings.chamfer_length, settings.chamfer_trim_mode, state.attributes.current_colour);
            break;
        case tool_trim_line_at_circle:
            if (pick.second != 0) trim_line_at_arc(pick);
            break;
        case tool_trim_circles:
            if (other) trim_arcs_at_intersection(pick, settings.trim_both_circles != 0);
            break;
        case tool_trim_circle_at_line:
            if (pick.second != 0) trim_arc_at_line(pick);
            break;
        case tool_delete_line_piece:
            if (pick.second != 0)
                if (const int32_t line = line_to_cut(first, pick.second))
                    cut_line_piece(line, work.cut_at1, work.cut_at2);
            break;
        case tool_delete_circle_piece:
            // Both clicks must pick the same arc. A missed second click gives 0, which never
            // equals the nonzero first pick, so nothing is cut.
            if (pick.second == first) cut_circle_piece(first, work.cut_at1, work.cut_at2);
            break;
        default: break;
    }
    state.selection.first_picked_pos = 0;
    state.selection.second_picked_pos = 0;
    state.view.crosshair_pos = no_point;
    element::band_canvas();
    cursorclip(false);
}

// The old crosshair is erased before the new one is drawn, and the position is recorded last so
// that the next call erases the right one.
TPointD track_after_first_click(const ToolInput& in) {
    const TPointD at = element::snapped_point(in);
    toggle_crosshair();
    xor_crosshair(at);
    state.view.crosshair_pos = at;
    return at;
}

}  // namespace

void ModifyFamily::press(int phase, const ToolInput& in) {
    if (phase == 1)
        first_click(in);
    else if (phase == 2)
        second_click(in);
}

std::optional<TPointD> ModifyFamily::track(int phase, const ToolInput& in) {
    if (phase == 1) {
        // A return to phase 1 that left the second flag set is made whole here.
        set_only_phase(1);
        return track_crosshair_phase1(in, crosshair_band).at;
    }
    if (phase == 2) return track_after_first_click(in);
    return std::nullopt;
}

// The crosshair is erased before back_to_phase1 discards its position; the cursor clip and the
// blinking of a half-finished operation are ended too.
void ModifyFamily::end() {
    toggle_crosshair();
    back_to_phase1();
    cursorclip(false);
    stop_blink();
    state.selection.first_picked_pos = 0;
}

// Removes only the crosshair: phase and first pick stay, so a running operation can go on with its
// second click.
void ModifyFamily::clear() {
    toggle_crosshair();
    state.view.crosshair_pos = no_point;
}

void register_modify_coord_entries() {
    register_standard_coord_entries(tool_trim_lines, tool_trim_circle_at_line);
    register_standard_coord_entries(tool_divide_line, tool_divide_line);
    register_standard_coord_entries(tool_complete_circle, tool_delete_circle_piece);
}

ModifyFamily& modify_family() {
    static ModifyFamily family;
    return family;
}

}  // namespace zk
