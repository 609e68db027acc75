/*
 * Holds the table that tells the panel and the replay what each tool state accepts, and builds the
 * texts of the status line. A standard row joins the group layout of a state with the phases whose
 * typed points are replayed as presses or moves; tool groups register such rows, changed or not,
 * and lookups take the latest match. The layout and the phase lists are separate, and a typed
 * value reaches the tool only when both allow it. The status functions form a chain from view
 * pixels through drawing units to display units and text, and set_status_field fits the text to
 * its width.
 */
#include "tools/coordinate_entry/coordinate_replay.h"

#include <charconv>
#include <cmath>

#include "annotation/dimension_numbers.h"
#include "mainwindow/tool_dispatch.h"
#include "model/geometry/user_coordinates.h"
#include "model/geometry/view_transform.h"
#include "model/state/state.h"
#include "model/state/tool_numbers.h"
#include "render/overlays.h"

namespace zk {

CoordEntryTyped coord_entry_typed;
// The order of the rows carries meaning: find_coord_entry searches from the back, so sorting them
// would change which row wins.
CoordEntryRows coord_entry_rows;

namespace {

// Both ends are included, so a single state is written with the same number twice.
struct Range {
    uint16_t first, last;
};

// Any match is enough, so the ranges need no order and may overlap.
bool in(uint16_t tool, std::initializer_list<Range> ranges) {
    for (const Range& r : ranges)
        if (tool >= r.first && tool <= r.last) return true;
    return false;
}

// The tool states whose family takes a typed point of the phase as a press
// and as a move.
bool replays_press(uint16_t t, int phase) {
    // The lists differ from those of replays_move on purpose of the phase bits: 802 is here in
    // phases 1 and 2 but not there, so it takes a press without a preview, while 135 is only
    // there. A new state has to be entered in each list that applies.
    switch (phase) {
        case 1:
            return in(t, {{1, 8}, {10, 12}, {14, 15}, {25, 26}, {28, 29}, {36, 36}, {802, 802}, {9, 9}, {16, 24},
                          {30, 35}, {37, 38}, {100, 100}, {107, 108}, {120, 120}, {132, 132}, {600, 602},
                          {101, 106}, {121, 129}, {200, 207}, {805, 805}, {300, 312}, {400, 406}, {500, 501}});
        case 2:
            return in(t, {{1, 8}, {10, 12}, {14, 15}, {25, 26}, {28, 29}, {36, 36}, {802, 802}, {9, 9}, {16, 24},
                          {30, 35}, {37, 38}, {101, 106}, {126, 129}, {107, 107}, {110, 112}, {114, 119},
                          {600, 602}, {606, 606}, {200, 207}, {805, 805}, {300, 312}, {400, 406}, {501, 501}});
        case 3:
        case 4:
            // Phases 3 and 4 share one list here, whereas replays_move keeps two.
            return in(t, {{5, 6}, {11, 12}, {19, 19}, {21, 21}, {10, 10}, {14, 15}, {29, 29}, {20, 20}, {22, 24},
                          {30, 31}, {33, 34}, {38, 38}, {300, 303}, {306, 312}, {400, 406}});
        default: return false;
    }
}

bool replays_move(uint16_t t, int phase) {
    switch (phase) {
        case 1:
            return in(t, {{1, 8}, {10, 12}, {14, 15}, {25, 26}, {28, 29}, {36, 36}, {135, 135}, {9, 9}, {16, 24},
                          {30, 35}, {37, 38}, {100, 100}, {107, 108}, {120, 120}, {132, 132}, {134, 134},
                          {600, 602}, {101, 106}, {121, 129}, {200, 207}, {805, 805}, {300, 312}, {400, 406},
                          {500, 501}});
        case 2:
            return in(t, {{1, 8}, {10, 12}, {14, 15}, {25, 26}, {28, 29}, {36, 36}, {135, 135}, {9, 9}, {16, 24},
                          {30, 35}, {37, 38}, {101, 106}, {126, 129}, {107, 107}, {110, 112}, {114, 119},
                          {600, 602}, {606, 606}, {200, 207}, {805, 805}, {300, 312}, {400, 406}, {501, 501}});
        case 3:
            // States 14 and 15 are previewed in phase 3 but are absent from the list of phase 4.
            return in(t, {{5, 6}, {11, 12}, {14, 15}, {29, 29}, {19, 19}, {21, 21}, {23, 24}, {30, 31}, {33, 34},
                          {38, 38}, {400, 406}});
        case 4:
            return in(t, {{5, 6}, {11, 12}, {29, 29}, {19, 19}, {21, 21}, {23, 24}, {30, 31}, {33, 34}, {38, 38},
                          {400, 406}});
        default: return false;
    }
}

using F = EntryField;

EntryGroup group(F field, const char* caption, bool shown = true) { return EntryGroup{field, shown, caption}; }
// A hidden group still has a field kind, and apply_typed_coordinates looks at that kind, not at
// shown. Pass mouse_only where the phase must take nothing typed.
EntryGroup hidden(F field = F::point) { return EntryGroup{field, false, ""}; }

// The groups of the panel for a tool state.
std::array<EntryGroup, 3> standard_groups(uint16_t t) {
    // The state lists below do not overlap, so the order of the tests does not matter now; a state
    // put into two of them would get the earlier layout.
    if (in(t, {{1, 1}, {8, 9}, {802, 802}}))
        return {group(F::point, "1.) Startpunkt"), group(F::point, "2.) Endpunkt"), hidden()};
    if (in(t, {{3, 3}, {16, 16}, {28, 28}}))
        return {group(F::point, "1.) Erster Eckpunkt"), group(F::point, "2.) Zweiter Eckpunkt"), hidden()};
    if (in(t, {{2, 2}, {17, 17}, {404, 404}}))
        return {group(F::point, "1.) Mittelpunkt"), group(F::radius, "2.) Radius"), hidden()};
    // mouse_only outweighs the phase bits: replays_press lists 206 for phase 1, yet nothing typed
    // is taken until the radius in phase 2.
    if (t == 206) return {group(F::mouse_only, "1.) Kreis wählen"), group(F::radius, "2.) Radius"), hidden()};
    if (t == 202 || t == 204)
        return {group(F::mouse_only, t == 202 ? "1.) Kreis wählen" : "1.) Linie wählen"),
                group(F::point, "2.) Punkt setzen"), hidden()};
    // The length field fills only coord_entry_typed.length, so a row for these states needs a
    // prepare that sets point 2.
    if (t == 200 || t == 209)
        return {group(F::mouse_only, "1.) Linie wählen"), group(F::length, "Länge bestimmen"), hidden()};
    if (in(t, {{5, 5}, {11, 11}, {19, 19}}))
        return {group(F::point, "1.) Mittelpunkt"), group(F::radius, "2.) Radius"), group(F::angles, "3.) Winkel")};
    if (in(t, {{14, 15}, {26, 26}, {30, 31}, {36, 38}, {400, 400}, {406, 406}})) {
        const bool centred = t == 36 || t == 37 || t == 406;
        // Leaves the third group to 14, 15, 30, 31, 38 and 400; state 26 and the three centred
        // ones end with the second point.
        const bool third = !(t == 26 || centred);
        return {group(F::point, centred ? "1.) Mittelpunkt" : "1.) Erster Punkt"),
                group(F::point, "2.) Zweiter Punkt"), group(F::point, "3.) Dritter Punkt", third)};
    }
    if (t == 4 || t == 18) return {group(F::point, "1.) Mittelpunkt"), group(F::radii, "2.) Radius"), hidden()};
    if (in(t, {{6, 6}, {12, 12}, {21, 21}}))
        return {group(F::point, "1.) Mittelpunkt"), group(F::radii, "2.) Radien"), group(F::angles, "3.) Winkel")};
    if (in(t, {{101, 106}, {203, 203}, {205, 205}})) {
        // The first test relies on the enclosing condition, which lets in nothing below 101. What
        // falls through to the last caption is 105, 203 and 205, where both picks are circles.
        const char* first = t <= 103 ? "1.) Erste Linie wählen"
                            : t == 104 ? "1.) Linie wählen"
                            : t == 106 ? "1.) Kreis wählen"
                                       : "1.) Ersten Kreis wählen";
        const char* second = t <= 103 ? "2.) Zweite Linie wählen"
                             : t == 104 ? "2.) Kreis wählen"
                             : t == 106 ? "2.) Linie wählen"
                                        : "2.) Zweiten Kreis wählen";
        return {group(F::mouse_only, first), group(F::mouse_only, second), hidden()};
    }
    if (t == 10 || t == 34)
        return {group(F::point, "1.) Startpunkt"), group(F::point, "2.) Endpunkt"),
                group(F::mouse_only, "3. Stützpunkte setzen")};
    if (t == 25 || t == 35) return {group(F::point, "1.) Startpunkt"), group(F::point, "2.) Stützpunkt"), hidden()};
    if (t == 100) return {group(F::mouse_only, "Selektieren"), hidden(F::mouse_only), hidden()};
    if (t == 119 || t == 606)
        return {group(F::mouse_only, "1.) Selektieren"),
                group(F::point, t == 119 ? "2.) Verschieben" : "2.) Punkt Verschieben"), hidden()};
    // The origin tools' caption says which origin they set; the layout writes it.
    if (t == 132 || t == 134) return {group(F::point, ""), hidden(), hidden()};
    // States in the phase lists can end up here too: 7 has press and move bits for phases 1 and 2
    // but gets mouse_only groups, so its row must be given other groups before typed points reach
    // the tool.
    return {group(F::mouse_only, "Funktion ausführen"), hidden(F::mouse_only), hidden()};
}

}  // namespace

void register_coord_entry(uint16_t first, uint16_t last, CoordEntryRow row) {
    // The range in the row is overwritten, so a row built by standard_coord_entry_row for one
    // state can be registered for several.
    row.first = first;
    row.last = last;
    coord_entry_rows.rows.push_back(std::move(row));
}

CoordEntryRow standard_coord_entry_row(uint16_t tool) {
    CoordEntryRow row;
    row.first = row.last = tool;
    row.groups = standard_groups(tool);
    // State 135, for example, gets move bits for phases 1 and 2 and no press bit. The hooks stay
    // empty, which leaves the replay to the tool family.
    for (int phase = 1; phase <= 4; ++phase) {
        if (replays_press(tool, phase)) row.press_phases |= phase_bit(phase);
        if (replays_move(tool, phase)) row.move_phases |= phase_bit(phase);
    }
    return row;
}

void register_standard_coord_entries(uint16_t first, uint16_t last) {
    // The counter is wider than the state numbers: a 16-bit one would wrap from 65535 to 0 and
    // never pass a last of 65535. Each state gets a row of its own because the layouts differ
    // within a range.
    for (uint32_t t = first; t <= last; ++t) register_coord_entry(uint16_t(t), uint16_t(t), standard_coord_entry_row(uint16_t(t)));
}

const CoordEntryRow* find_coord_entry(uint16_t tool) {
    const auto& rows = coord_entry_rows.rows;
    // Backwards, so that a later registration replaces an earlier one. The returned pointer leads
    // into the vector and may dangle after the next register_coord_entry, so it should not be
    // kept.
    for (auto it = rows.rbegin(); it != rows.rend(); ++it)
        if (tool >= it->first && tool <= it->last) return &*it;
    return nullptr;
}

namespace {

constexpr size_t status_field_width = status_field_chars;

// Characters, not bytes: "ö" and "°" count once.
size_t utf8_length(std::string_view s) {
    // UTF-8 continuation bytes have the form 10xxxxxx and are skipped: "ö" is C3 B6, and only C3
    // counts.
    size_t n = 0;
    for (unsigned char c : s)
        if ((c & 0xC0) != 0x80) ++n;
    return n;
}

// The first `chars` characters of s.
std::string_view utf8_prefix(std::string_view s, size_t chars) {
    size_t i = 0;
    for (; i < s.size(); ++i) {
        if ((static_cast<unsigned char>(s[i]) & 0xC0) != 0x80) {
            // Stops at the first byte of the character after the last one wanted, so no character
            // is split: two characters of "Länge" are three bytes. A shorter text comes back
            // whole.
            if (chars == 0) break;
            --chars;
        }
    }
    return s.substr(0, i);
}

}  // namespace

void set_status_field(int n, std::string_view label, std::string_view value) {
    // Field numbers start at 1; a number outside the fields is ignored.
    if (n < 1 || n > int(state.window.status_fields.size())) return;
    const size_t value_chars = utf8_length(value);
    std::string text;
    if (utf8_length(label) + value_chars <= status_field_width) {
        text.assign(label);
    } else if (value_chars < status_field_width) {
        // The label gives way, down to its first letters and a blank.
        const size_t room = status_field_width - value_chars;
        // With room for four characters "Länge: " shrinks to "Län "; with room for one, a single
        // letter stays without a blank. A value that fills the field or exceeds it stands alone
        // and uncut.
        if (room >= 2) text = std::string(utf8_prefix(label, room - 1)) + " ";
        else text = std::string(utf8_prefix(label, room));
    }
    text.append(value);
    state.window.status_fields[size_t(n - 1)] = std::move(text);
}

int status_precision() {
    const std::string& unit = state.sheet.display_unit_name;
    if (unit == "mm") return 1;
    if (unit == "cm" || unit == "in") return 2;
    return 3;
}

std::string status_number(double v) {
    const int precision = status_precision();
    // Infinity and NaN are shown as zero, with the usual decimals.
    if (!std::isfinite(v)) v = 0;
    // The largest double has 309 digits before the point, so sign, point and three decimals still
    // fit.
    char buffer[400];
    const auto r = std::to_chars(buffer, buffer + sizeof buffer, v, std::chars_format::fixed, precision);
    // to_chars writes no terminating null, so r.ptr marks the end. In mm, -0.04 gives "-0.0" here
    // and loses its sign below, while -0.06 stays "-0.1".
    std::string text = r.ec == std::errc{} ? std::string(buffer, r.ptr) : std::string("0");
    // No "-0.0" for a value that rounds to nothing.
    if (text[0] == '-' && text.find_first_not_of("-0.") == std::string::npos) text.erase(0, 1);
    return text;
}

std::string status_length_value(double display_units) {
    // Units numbered below 5 are written as decimals whatever the dimension settings say; from 5
    // on, decimal_imperial decides.
    if (state.sheet.display_unit < 5 || state.dimension.current_dimension_settings.decimal_imperial == 1)
        return status_number(display_units);
    // Rounded to ten-thousandths first, so tiny arithmetic remainders do not reach the fraction
    // form.
    return format_imperial_fraction(round_ten_thousandths(display_units));
}

std::string status_drawing_length(double drawing_units, bool with_unit) {
    // Multiplying by the factor reverses the division applied to typed lengths, so a typed length
    // is shown with the same value apart from rounding.
    std::string text = status_length_value(drawing_units * user_length_factor());
    if (with_unit) text += " " + state.sheet.display_unit_name;
    return text;
}

std::string status_view_length(double view_pixels, bool with_unit) {
    return status_drawing_length(current_view().units(view_pixels), with_unit);
}

// The decimals follow the length unit for angles as well: 45 degrees reads "45.0°" in mm and
// "45.00°" in cm.
std::string status_angle(double degrees) { return status_number(degrees) + "°"; }

}  // namespace zk
