/*
 * Turns the texts of the current phase's fields into construction points or working values and
 * runs the tool with them. OK and typing share one path: read the fields within bounds, convert
 * display units to drawing units, store the result where the table row's field says, then call the
 * row's own entry or the tool family's. OK ends in a press, typing in a move, and only a point
 * taken with OK becomes the new base of relative entry. The entries read shared tool state, so the
 * values must be placed before they run, and the replay flags have to be put back afterwards.
 */
#include "tools/coordinate_entry/coordinate_entry.h"

#include <cmath>

#include <QCheckBox>
#include <QLineEdit>

#include "mainwindow/spin_edit.h"
#include "mainwindow/tool_dispatch.h"
#include "model/geometry/expression.h"
#include "model/geometry/geometry.h"
#include "model/geometry/user_coordinates.h"
#include "model/geometry/view_transform.h"
#include "model/settings/list_helpers.h"
#include "model/state/state.h"
#include "model/state/tool_numbers.h"
#include "platform/diagnostics.h"
#include "render/overlays.h"
#include "tools/coordinate_entry/coord_entry_panel.h"
#include "tools/coordinate_entry/coordinate_replay.h"
#include "tools/element/working_values.h"

namespace zk {

namespace {

constexpr TPointD no_point{-1, -1};

// The surface view, its zoom usable.
ViewTransform view() { return current_view().guarded(); }

// Phase 1 gives 0, phase 2 gives 1, phases 3 and 4 share 2. Phase 0 would give -1, so callers
// check the phase before they index with the result.
int group_of(int phase) { return phase >= 3 ? 2 : phase - 1; }

// A typed length in display units as drawing units.
double typed_length(double v) { return v / user_length_factor(); }

// The user axes on the screen: x along (cos a, -sin a), y (upwards) along (-sin a, -cos a).
TPointD user_x_axis() {
    // The sine is negated because y grows downwards on the screen: at 90 degrees the x axis is (0,
    // -1), straight up.
    const double a = state.sheet.user_axes_angle;
    return {cos_deg(float(a)), -sin_deg(float(a))};
}
TPointD user_y_axis() {
    const double a = state.sheet.user_axes_angle;
    return {-sin_deg(float(a)), -cos_deg(float(a))};
}

std::string text_of(const QLineEdit* edit) { return edit ? edit->text().toStdString() : std::string(); }

// isHidden tells the widget's own hide flag, so a field still counts as used while merely the
// panel around it is out of sight.
bool visible_in_group(const QWidget* w) { return w && !w->isHidden(); }

// The point moves the reference marker and becomes the base of relative entry.
void take_point(int phase) {
    // The marker call stands on both sides of the change, so the first one sees the old last_point
    // and the second the new one. Keep the pair around the assignment.
    draw_reference_point_marker();
    const TPointD p = construction_point(phase);
    // Stored as an absolute position, not in drawing units; convert_typed_point_to_world turns it
    // back with drawing_of_absolute when the relative box is checked.
    state.tool.last_point = view().absolute_of_pixel(p);
    draw_reference_point_marker();
}

struct Typed {
    double x = 0, y = 0;
    bool relative = false, polar = false;
};

// Puts the typed values of the phase where the row's field says; false when
// the field takes nothing typed.
bool place_typed_values(const CoordEntryRow& row, int phase, const Typed& t, bool preview) {
    const EntryField field = row.groups[size_t(group_of(phase))].field;
    const uint16_t tool = state.tool.tool_state;
    const TPointD p1 = construction_at(1);
    // Set before the field is looked at and with length 0, so the row's hooks see the values of
    // this replay and no length left over from an earlier one.
    coord_entry_typed = CoordEntryTyped{t.x, t.y, 0, t.relative, t.polar};
    switch (field) {
        case EntryField::mouse_only: return false;
        case EntryField::point: {
            set_construction_point(phase, view().pixel(convert_typed_point_to_world(t.x, t.y, t.polar, t.relative)));
            // A rectangle typed as width and height along turned axes keeps
            // its turned corner beside the typed one.
            if (phase == 2 && t.relative && !t.polar && state.sheet.user_axes_angle != 0 &&
                (tool == tool_rectangle || tool == tool_area_rectangle || tool == tool_ellipse_in_rectangle)) {
                element_work().radius_x = typed_length(t.x);
                element_work().radius_y = typed_length(t.y);
                const TPointD ux = user_x_axis();
                // Point 3 lies the typed width along the user x axis from point 1. With point 1 at
                // (100, 100), axes turned by 90 degrees and a width of 10 drawing units it is
                // (100, 90).
                set_construction_at(3, {p1.x + element_work().radius_x * ux.x, p1.y + element_work().radius_x * ux.y});
            }
            // A preview must leave last_point alone: otherwise each keystroke would shift the base
            // from which the next relative value is measured.
            if (!preview) take_point(phase);
            return true;
        }
        case EntryField::radius: {
            const double r = typed_length(t.x);
            element_work().radius = element_work().radius_x = element_work().radius_y = r;
            const TPointD ux = user_x_axis();
            // Point 2 goes on the user x axis at the typed distance, so code that works from the
            // two points finds the same radius as code that reads element_work().
            set_construction_at(2, {p1.x + r * ux.x, p1.y + r * ux.y});
            return true;
        }
        case EntryField::radii: {
            element_work().radius_x = typed_length(t.x);
            element_work().radius_y = typed_length(t.y);
            const TPointD ux = user_x_axis(), uy = user_y_axis();
            // Point 2 is the corner reached by xr along the x axis and yr along the upward y axis.
            // With unturned axes, 30 and 20 drawing units put it at point 1 plus (30, -20).
            set_construction_at(2, {p1.x + element_work().radius_x * ux.x + element_work().radius_y * uy.x,
                                       p1.y + element_work().radius_x * ux.y + element_work().radius_y * uy.y});
            return true;
        }
        case EntryField::angles: {
            float start = float(t.x), end = float(t.y);
            // The end angle is not typed yet in phase 3, so the preview runs the arc up to 360.
            if (phase == 3 && preview) end = 360;
            // An end before the start moves on by one turn: 270 and 90 become 270 and 450, an arc
            // of 180 degrees across zero.
            if (end < start) end += 360;
            element_work().angles[0] = start;
            element_work().angles[1] = end;
            // Phase 3 hands on the start of the arc, phase 4 its end. The radii must already be in
            // element_work() from phase 2.
            set_construction_at(phase, typed_arc_point(phase == 3 ? start : end));
            return true;
        }
        case EntryField::length:
            coord_entry_typed.length = t.x / user_length_factor();
            return true;
    }
    return false;
}

// Calls the entry with typed_point_replay raised (a press) or the snap
// engine held off (a move), lowered again whatever happens.
void replay(const CoordEntryRow& row, int phase, bool press) {
    const ToolRoute* route = nullptr;
    TToolFamily* family = family_for_tool(state.tool.tool_state, &route);
    // The snap setting may already be on when a replay starts, so its old value is kept and put
    // back; typed_point_replay simply returns to 0.
    const uint8_t saved_snap = state.tool.snap_suspended;
    if (press)
        state.tool.typed_point_replay = 1;
    else
        state.tool.snap_suspended = 1;
    // Exceptions are recorded and stop here, so the two resets below are reached in every case.
    // prepare is inside as well: if it throws, the entry is not called.
    try {
        if (row.prepare) row.prepare(phase, !press);
        // The typed point as it is, after the row has placed it: a whole
        // pixel would cut what was typed.
        const ToolInput in = ToolInput::of_pixel(construction_point(phase), held_modifiers(), current_view());
        if (press) {
            if (row.press)
                row.press(phase);
            else if (family)
                family->press(phase, in);
        } else {
            // A row's own move has to store its point itself. Only the family's track result is
            // written back as the construction point and followed by koordinaten().
            if (row.move)
                row.move(phase);
            else if (family)
                if (const std::optional<TPointD> shown = family->track(phase, in)) {
                    set_construction_point(phase, *shown);
                    koordinaten();
                }
        }
    } catch (...) {
        record_current_exception(press ? "coordinate entry: typed point" : "coordinate entry: preview");
    }
    state.tool.typed_point_replay = 0;
    state.tool.snap_suspended = saved_snap;
}

}  // namespace

// The factor leads from drawing to display units, so the bound follows unit and scale: with a
// factor of 0.1 it is 500.
double coordinate_range() { return 5000 * user_length_factor(); }

double read_coord_entry_number(const std::string& text, double minimum, double maximum) {
    // These early exits skip the clamp, so the bounds passed in should include 0, as those of both
    // callers here do.
    if (text.empty() || text == "0" || text == "-") return 0;
    double v = 0;
    if (!try_convert_text_to_float(normalise_number_text(text, minimum, maximum), v) || !std::isfinite(v)) return 0;
    return std::clamp(v, minimum, maximum);
}

TPointD convert_typed_point_to_world(double x, double y, bool polar, bool relative) {
    // The base is in drawing units in both cases: the last point for relative entry, the user
    // origin otherwise.
    const TPointD base = relative ? view().drawing_of_absolute(state.tool.last_point)
                                  : TPointD{state.sheet.user_origin_x, state.sheet.user_origin_y};
    if (polar) {
        const double r = x / user_length_factor();
        // The typed angle counts from the turned user x axis. With a factor of 1, unturned axes
        // and a base of (100, 100), distance 10 at 90 degrees gives (100, 90), as y points down.
        const double phi = (y + double(state.sheet.user_axes_angle)) * 3.14159265358979323846 / 180.0;
        return {base.x + r * std::cos(phi), base.y - r * std::sin(phi)};
    }
    TPointD w;
    // x and y go in as typed, in display units; only the polar branch divides by the length factor
    // itself.
    user_offset_to_world(x, y, base.x, base.y, w.x, w.y);
    return w;
}

TPointD typed_arc_point(double degrees) {
    const double a = state.sheet.user_axes_angle * 3.14159265358979323846 / 180.0;
    const double t = degrees * 3.14159265358979323846 / 180.0;
    // On an ellipse the angle is the curve's parameter, not the direction seen from the centre:
    // radii 20 and 10 at 45 degrees give (14.1, -7.1), which lies at about 27 degrees.
    const double dx = element_work().radius_x * std::cos(t), dy = -element_work().radius_y * std::sin(t);
    const TPointD p1 = construction_at(1);
    return {p1.x + dx * std::cos(a) + dy * std::sin(a), p1.y + dy * std::cos(a) - dx * std::sin(a)};
}

void apply_typed_coordinates() {
    const int phase = current_phase();
    const CoordEntryRow* row = find_coord_entry(state.tool.tool_state);
    CoordEntryPanel& p = coord_entry_panel;
    if (phase >= 1 && phase <= 4 && row) {
        const int g = group_of(phase);
        const EntryField field = row->groups[size_t(g)].field;
        QLineEdit* xe = p.x[size_t(g)];
        QLineEdit* ye = p.y[size_t(g)];
        if (field != EntryField::mouse_only && xe && ye) {
            const bool angles = field == EntryField::angles;
            Typed t;
            // Group 3's boxes serve point 4 as well as point 3.
            t.relative = p.relative[size_t(g)] && p.relative[size_t(g)]->isChecked();
            t.polar = p.polar[size_t(g)] && p.polar[size_t(g)]->isChecked();
            const double hi = angles ? 360 : coordinate_range();
            // A start angle is held to 0..360, an end angle may be negative down to -360, and
            // lengths are bounded alike on both sides.
            const double lo = angles ? (phase == 3 ? 0 : -360) : -hi;
            // A polar angle is no length: the coordinate range would cut it.
            const double y_hi = t.polar && field == EntryField::point ? 360 : hi;
            const double y_lo = t.polar && field == EntryField::point ? -360 : lo;
            // A hidden y field may still hold text from another layout, so it is neither checked
            // nor read and counts as 0.
            const bool y_used = visible_in_group(ye);
            check_edit_number(xe, lo, hi);
            if (y_used) check_edit_number(ye, y_lo, y_hi);
            t.x = read_coord_entry_number(text_of(xe), lo, hi);
            t.y = y_used ? read_coord_entry_number(text_of(ye), y_lo, y_hi) : 0;
            if (phase >= 2) {
                // The band of the tracked point goes before the typed one is taken.
                if (state.layers.layer_move_mode) state.tool.typed_point_replay = 1;
                // The replay flag is up during this call in layer move mode only. It is lowered
                // before the values are placed, and replay raises it again for the press.
                clr();
                state.tool.typed_point_replay = 0;
                state.view.crosshair_pos = no_point;
            }
            // The values are placed even when the phase has no press bit; the tool is then not
            // called, but a typed point has still become last_point.
            if (place_typed_values(*row, phase, t, false) && (row->press_phases & phase_bit(phase)))
                replay(*row, phase, true);
        }
    }
    // Runs without a row or a valid phase too. It comes last because the press may have changed
    // the phase or tool state for which the panel is laid out.
    layout_coord_entry_panel();
}

void preview_typed_coordinates(int changed_group) {
    const int phase = current_phase();
    // The range test comes first because group_of is meaningful from phase 1 on. A change in a
    // group other than the current phase's moves nothing.
    if (phase < 1 || phase > 4 || group_of(phase) != changed_group) return;
    const CoordEntryRow* row = find_coord_entry(state.tool.tool_state);
    if (!row || !(row->move_phases & phase_bit(phase))) return;
    CoordEntryPanel& p = coord_entry_panel;
    const size_t g = size_t(changed_group);
    const EntryField field = row->groups[g].field;
    QLineEdit* xe = p.x[g];
    QLineEdit* ye = p.y[g];
    if (field == EntryField::mouse_only || !xe || !ye) return;
    const std::string xt = text_of(xe), yt = text_of(ye);
    // Nothing moves while a needed field is still empty.
    const bool y_needed = phase == 1 || phase == 4 || (phase == 2 && visible_in_group(ye)) ||
                          (phase == 3 && field != EntryField::angles);
    // A radius in phase 2 previews from x alone when y is hidden, as does a start angle in phase
    // 3; a point needs both texts.
    if (xt.empty() || (y_needed && yt.empty())) return;
    const bool angles = field == EntryField::angles;
    Typed t;
    t.relative = p.relative[g] && p.relative[g]->isChecked();
    t.polar = p.polar[g] && p.polar[g]->isChecked();
    const double hi = angles ? 360 : coordinate_range();
    const double y_hi = t.polar && field == EntryField::point ? 360 : hi;
    // Unlike OK, typing reads the text without check_edit_number on the field.
    t.x = read_coord_entry_number(xt, -hi, hi);
    t.y = visible_in_group(ye) ? read_coord_entry_number(yt, -y_hi, y_hi) : 0;
    if (place_typed_values(*row, phase, t, true)) replay(*row, phase, false);
}

}  // namespace zk
