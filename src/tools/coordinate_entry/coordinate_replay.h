#pragma once
// What the coordinate-entry panel and the status line know of each tool
// state, kept in one table that the tool groups fill at start-up:
//
// - the panel: for each of its three groups (point 1, point 2, point 3 and
//   later) what the group takes (a point, a radius, two radii, the start and
//   end angle, a length along the construction, or nothing: "Eingabe nur mit
//   der Maus"), whether it is shown and its caption;
// - the replay: in which click phases OK hands the typed point to the family
//   that serves the state as a press, and typing hands it as a move; an
//   optional step between the typed value and the family's entry, or an entry
//   of its own;
// - the status line: the measures of the construction, per click phase.
//
// A tool state without a row shows the panel with "Funktion ausführen" and
// no field to type in; OK then only moves last_point to the typed point.
//
// How a tool group registers (in its install function, after
// install_coordinate_entry has run):
//
//     register_standard_coord_entries(tool_area_circle, tool_area_circle);
//
// or, where the state needs more than the standard row gives:
//
//     CoordEntryRow row = standard_coord_entry_row(tool_perpendicular);
//     row.prepare = [](int phase, bool preview) { ... point 2 from coord_entry_typed.length ... };
//     row.measures = [](int phase) {
//         if (phase == 2) set_status_field(3, "Länge: ", status_view_length(...));
//     };
//     register_coord_entry(tool_perpendicular, tool_perpendicular, std::move(row));
//
// A state without a row of its own measures gets the program's standard
// measures of the status line.
//
// The replay puts the typed value where the group's field says (below), then
// calls row.prepare (if set), then row.press / row.move (if set) or else the
// press / track entry of the family serving the state (tool_dispatch's
// routing table) with the phase and the point's view position. Throughout
// the call state.tool.typed_point_replay is 1 for a press; for a move the snap
// engine is held off (state.tool.snap_suspended), so the band shows the typed
// point exactly.
//
//   EntryField, EntryGroup, CoordEntryRow     one row of the table
//   CoordEntryTyped, coord_entry_typed        the typed values of the replay in progress
//   register_coord_entry, find_coord_entry, coord_entry_rows
//   standard_coord_entry_row, register_standard_coord_entries   the program's row of a state
//   set_status_field                          a status field of at most status_field_chars characters
//   status_precision, status_number, status_length_value   the number forms of the status line
//   status_view_length, status_drawing_length, status_angle

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace zk {

// What one group of the panel takes. The typed value goes to:
enum class EntryField : uint8_t {
    point,       // "x:"/"y:" with the relative and polar boxes: point n of the construction
    radius,      // one field "r:": radius = radius_x = radius_y of element_work() = typed radius (drawing units)
    radii,       // "xr:", "yr:": radius_x, radius_y of element_work() (drawing units)
    angles,      // "w1:", "w2:" (degrees): angles[0] in phase 3, angles[0..1] in phase 4;
                 // the point handed on is the arc point of the angle about point 1
    length,      // one field "L: ": coord_entry_typed.length (drawing units); prepare must set point 2
    mouse_only,  // "Eingabe nur mit der Maus": nothing to type, OK and Cancel hidden in this phase
};

struct EntryGroup {
    EntryField field = EntryField::point;
    bool shown = true;
    std::string caption;  // empty: the group keeps the caption of an earlier layout
};

struct CoordEntryRow {
    uint16_t first = 0, last = 0;  // the tool states the row serves (set by register_coord_entry)
    // Group 1 serves phase 1, group 2 phase 2, group 3 phases 3 and later.
    std::array<EntryGroup, 3> groups;
    // phase_bit(n) (tool_dispatch.h): OK replays point n as a press; typing
    // replays it as a move. A phase not listed takes the point as last_point only.
    uint8_t press_phases = 0, move_phases = 0;
    // Runs after the typed value is in the state and before the entry; for
    // a press (preview false) or a move (preview true).
    std::function<void(int phase, bool preview)> prepare;
    // Stand in for the family's press and track entries when set.
    std::function<void(int phase)> press;
    std::function<void(int phase)> move;
    // Fills the two texts the panel's fields of this phase show while the
    // pointer moves; false: the point's own coordinates (or the radius,
    // radii, angles by the group's field) are shown.
    std::function<bool(int phase, std::string& x_text, std::string& y_text)> fill_fields;
    // The status line's measures in click phase 1..4 (phase 1: before the
    // first point): write fields 3 to 5 with set_status_field; fields 1 and 2
    // already hold the coordinates and may be cleared.
    std::function<void(int phase)> measures;
};

// The typed values of the replay in progress, for prepare, press and move.
struct CoordEntryTyped {
    double x = 0, y = 0;       // the two fields' values as typed (display units or degrees)
    double length = 0;         // EntryField::length: the typed length in drawing units
    bool relative = false, polar = false;
};
extern CoordEntryTyped coord_entry_typed;

// The table: later rows win over earlier ones for the states they share.
struct CoordEntryRows {
    std::vector<CoordEntryRow> rows;
};
extern CoordEntryRows coord_entry_rows;

void register_coord_entry(uint16_t first, uint16_t last, CoordEntryRow row);
// The row serving the tool state, nullptr for none.
const CoordEntryRow* find_coord_entry(uint16_t tool);

// The program's layout and replay phases for a tool state: its groups with
// captions and fields, the phases that replay as presses and as moves. A
// tool group registers this row for its states once they are built, adding
// prepare, press, move, fill_fields or measures where its state needs them.
CoordEntryRow standard_coord_entry_row(uint16_t tool);
// Registers standard_coord_entry_row(n) for every n of first..last.
void register_standard_coord_entries(uint16_t first, uint16_t last);

// ---- status-line field texts

// Writes status field n (1..5) as label + value, never longer than
// status_field_chars characters: a label that does not fit is shortened, the
// value never.
void set_status_field(int n, std::string_view label, std::string_view value);

// Decimals of the status line and the panel's fields by the unit's name:
// "mm" 1, "cm" and "in" 2, any other 3. Kept apart from display_precision,
// which the dimension texts follow.
int status_precision();
// v with status_precision() decimals and a point as separator.
std::string status_number(double v);
// A length in display units: status_number, or the fraction form of English
// units unless the dimension settings in force write them as decimals.
std::string status_length_value(double display_units);
// A length in view pixels or drawing units at the current scale and unit,
// followed by " " and the unit name when with_unit.
std::string status_view_length(double view_pixels, bool with_unit = true);
std::string status_drawing_length(double drawing_units, bool with_unit = true);
// Degrees with status_precision() decimals and "°".
std::string status_angle(double degrees);

}  // namespace zk
