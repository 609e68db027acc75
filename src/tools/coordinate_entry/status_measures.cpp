/*
 * Turns the click phase and tool state into texts for the status line's five fields.
 * install_status_measures hangs the formatters into status_line_hooks; the measure hooks pass a
 * phase from 1 to 4 to format_status_measures, which asks the tool's coordinate-entry row first
 * and otherwise runs standard_status_measures. From there one function per phase picks the fields
 * by tool number, reading construction points in view pixels and element_work() for values the
 * tool has already computed. The position formatters fill fields 1 and 2 from status_point.
 */
#include "tools/coordinate_entry/status_measures.h"

#include <algorithm>
#include <cmath>
#include <string>

#include <QApplication>
#include <QWidget>

#include "mainwindow/spin_edit.h"
#include "mainwindow/tool_dispatch.h"
#include "mainwindow/tool_work.h"
#include "model/geometry/geometry.h"
#include "model/geometry/user_coordinates.h"
#include "model/geometry/view_transform.h"
#include "model/settings/message_texts.h"
#include "model/state/state.h"
#include "model/state/tool_numbers.h"
#include "render/overlays.h"
#include "tools/coordinate_entry/coordinate_replay.h"
#include "tools/dimension/dimension_family.h"
#include "tools/element/working_values.h"

namespace zk {

namespace {

// Drawing units of a view point, and the view point of a drawing point.
TPointD to_drawing(TPointD p) { return current_view().drawing(p); }
TPointD to_view(TPointD q) { return current_view().pixel(q); }

double distance(TPointD a, TPointD b) { return std::hypot(b.x - a.x, b.y - a.y); }

// The line runs from a to b, so swapping the arguments turns the result by half a circle; both
// points must be in the same units.
float user_angle(TPointD a, TPointD b) { return compute_user_line_angle(a.x, a.y, b.x, b.y, line_angle_stretch()); }

bool one_of(uint16_t t, std::initializer_list<uint16_t> tools) {
    return std::find(tools.begin(), tools.end(), t) != tools.end();
}
bool between(uint16_t t, uint16_t first, uint16_t last) { return t >= first && t <= last; }

// The fallback covers a message text that is empty, so a field still gets a readable label.
std::string label(const std::string& text, const char* fallback) { return text.empty() ? fallback : text; }

// The labels of the 60000 series, as start-up loaded them.
std::string length_label() { return status_length_label(); }
std::string angle_label() { return status_angle_label(); }
std::string width_label() { return label(system_texts.label_width, "Breite: "); }
std::string height_label() { return label(system_texts.label_height, "Höhe: "); }
std::string distance_label() { return status_distance_label(); }
std::string radius_label() { return label(system_texts.label_radius, "Radius: "); }
std::string start_angle_label() { return label(system_texts.label_start_angle, "Anfangswinkel: "); }
std::string end_angle_label() { return label(system_texts.label_end_angle, "Endwinkel: "); }

// A value stored in millimetres shown as it is, with "mm".
std::string stored_mm(double v) { return status_number(v) + " mm"; }

// Fields are numbered from 1 as in set_status_field, while the array starts at 0; n must therefore
// be at least 1.
void clear_field(int n) { state.window.status_fields[size_t(n - 1)].clear(); }

// The turned axes of the rotation tool echo into the axes-angle field
// without being applied by it.
void echo_axes_angle(float angle) {
    // Angles above 180 are shown as negative turns: 270 becomes -90, while 180 itself stays 180.
    const float shown = angle <= 180 ? angle : angle - 360;
    for (QWidget* top : QApplication::topLevelWidgets()) {
        if (auto* field = top->findChild<TFSpinEdit*>(QStringLiteral("FSpinEdit4"))) {
            // The flag has to be up before set_spin_value and down right after it, so that the
            // change can be told from one typed by the user. The search ends at the first
            // top-level window that holds the field.
            tool_work.axes_angle_field_updating = 1;
            field->set_spin_value(shown);
            tool_work.axes_angle_field_updating = 0;
            return;
        }
    }
}

void width_and_height(uint16_t t) {
    const TPointD p1 = construction_point(1), p2 = construction_point(2), p3 = construction_point(3);
    double w = 0, h = 0;
    // For these tools the sides run parallel to the view's axes, so plain coordinate differences
    // between points 1 and 3 suffice.
    if (between(t, 110, 119)) {
        w = std::fabs(p3.x - p1.x);
        h = std::fabs(p3.y - p1.y);
    } else {
        // Along the user axes, as the rectangle's turned corners lie.
        ellipse_semi_axes(p1, p2, w, h);
    }
    if (t == tool_move_selection) {
        set_status_field(3, "dx: ", status_view_length(w));
        set_status_field(4, "dy: ", status_view_length(h));
    } else if (t == 700) {
        set_status_field(3, "L: ", status_view_length(w, false));
        set_status_field(4, "B: ", status_view_length(h, false));
    } else {
        set_status_field(3, width_label(), status_view_length(w));
        set_status_field(4, height_label(), status_view_length(h));
    }
    if (between(t, 110, 118) && t != 113) {
        // The size is the pointer's distance from the edge opposite the dragged one, relative to
        // the box's extent, with both taken in view pixels. With the box from x = 100 to 300 and
        // tool 110, a pointer at x = 50 gives (300 - 50) / (300 - 100) = 1.25, shown as 125%. A
        // pointer beyond the opposite edge gives a negative percentage.
        const TBox& b = state.selection.selection_box;
        const TPointD lt = to_view({b.min_x, b.min_y}), rb = to_view({b.max_x, b.max_y});
        // A box without extent in the measured direction yields 0% instead of a division by zero.
        const auto ratio = [](double num, double den) { return den == 0 ? 0.0 : num / den; };
        double k = 1;
        if (one_of(t, {110, 111, 117})) k = ratio(rb.x - p2.x, rb.x - lt.x);
        else if (one_of(t, {112, 114, 118})) k = ratio(p2.x - lt.x, rb.x - lt.x);
        else if (t == 115) k = ratio(rb.y - p2.y, rb.y - lt.y);
        else if (t == 116) k = ratio(p2.y - lt.y, rb.y - lt.y);
        set_status_field(5, "Größe: ", status_number(100 * k) + "%");
    }
}

void measures_after_first(uint16_t t) {
    const TPointD p1 = construction_point(1), p2 = construction_point(2);
    // Here the radius is already in millimetres and goes out through stored_mm, unlike the element
    // tools below, whose radii pass through status_drawing_length. Fields 1 and 2 are emptied
    // because the position means nothing for this measure.
    if (t == tool_arc_length_dimension) {
        set_status_field(3, distance_label(), stored_mm(element_work().radius));
        clear_field(1);
        clear_field(2);
    } else if (one_of(t, {1, 7, 8, 9, 29, 33, 135, 209, 210, 701, 800, 801, 802, 803, 804})) {
        const double length = distance(p1, p2);
        if (t == 29 || t == 33) set_status_field(3, "R1: ", status_view_length(length, false));
        else if (t != tool_rotate_axes) set_status_field(3, length_label(), status_view_length(length));
        const float angle = user_angle(p1, p2);
        set_status_field(4, angle_label(), status_angle(angle));
        if (t == tool_rotate_axes) echo_axes_angle(angle);
    } else if (one_of(t, {3, 16, 700}) || (between(t, 110, 119) && t != 113)) {
        width_and_height(t);
    } else if (one_of(t, {2, 5, 11, 17, 19, 20, 23, 24, 26, 206, 404})) {
        set_status_field(3, radius_label(), status_drawing_length(element_work().radius));
    } else if (one_of(t, {4, 6, 12, 18, 21, 22, 28, 32})) {
        set_status_field(3, "X-" + radius_label(), status_drawing_length(element_work().radius_x));
        set_status_field(4, "Y-" + radius_label(), status_drawing_length(element_work().radius_y));
    } else if (t == 300 || t == 304) {
        set_status_field(3, distance_label(), status_drawing_length(element_work().radius));
    }
    // These two lines must follow the chain above, which has just filled the fields: they take
    // back the angle of three tools, and the length of the guide line tools while guide_line_mode
    // is on.
    if (one_of(t, {209, 803, 804})) clear_field(4);
    if (one_of(t, {802, 803, 804}) && state.attributes.guide_line_mode) clear_field(3);
}

void measures_after_second(uint16_t t) {
    if (one_of(t, {5, 6, 11, 12, 19, 20, 21, 22})) {
        set_status_field(3, start_angle_label(), status_angle(element_work().angles[0]));
    } else if (t == 805 || t == 807) {
        set_status_field(3, length_label(), status_view_length(distance(construction_point(3), construction_point(4))));
        clear_field(4);
    } else if (one_of(t, {301, 311, 312})) {
        set_status_field(3, distance_label(), stored_mm(element_work().radius));
        clear_field(1);
        clear_field(2);
    } else if (one_of(t, {23, 24, 29, 33})) {
        set_status_field(3, "X-" + radius_label(), status_drawing_length(element_work().radius));
        if (t == 24) set_status_field(5, start_angle_label(), status_angle(element_work().angles[0]));
    }
}

void measures_after_third(uint16_t t) {
    if (one_of(t, {5, 6, 11, 12, 19, 20, 21, 22, 24})) {
        // One full turn is added or taken off to bring the end angle into 0 to 360: -30 becomes
        // 330 and 400 becomes 40, while 360 stays as it is. element_work() keeps its own value,
        // since e is a copy.
        double e = element_work().angles[1];
        if (e < 0) e += 360;
        if (e > 360) e -= 360;
        set_status_field(3, start_angle_label(), status_angle(element_work().angles[0]));
        set_status_field(4, end_angle_label(), status_angle(e));
    } else if (t == tool_angle_bisector) {
        set_status_field(3, length_label(), status_view_length(distance(construction_point(3), construction_point(4))));
        clear_field(4);
    }
}

}  // namespace

std::string status_length_label() { return label(system_texts.label_length, "Länge: "); }
std::string status_distance_label() { return label(system_texts.label_distance, "Abstand: "); }
std::string status_angle_label() { return label(system_texts.label_angle, "Winkel: "); }

// Both sources are indexed by the phase itself, counted from 1. A phase outside the range of its
// source gives the point (0, 0), not an error.
TPointD status_point() {
    const uint16_t t = state.tool.tool_state;
    const int phase = current_phase();
    if (between(t, tool_measure_first, tool_measure_block_last)) {
        // The measure tools keep every point of the construction as a view position.
        if (phase >= 1 && phase <= 5) return dimension_tool.measure_points[size_t(phase)];
        return {};
    }
    if (phase >= 1 && phase <= 4) return construction_point(phase);
    return {};
}

void format_status_absolute_position() {
    // The point takes two steps: from view pixels to drawing units, then into the user's
    // coordinate system, whose results world_to_user_coords writes to x and y.
    const TPointD w = to_drawing(status_point());
    double x = 0, y = 0;
    world_to_user_coords(w.x, w.y, x, y);
    const std::string unit = " " + state.sheet.display_unit_name;
    set_status_field(1, "X: ", status_length_value(x) + unit);
    set_status_field(2, "Y: ", status_length_value(y) + unit);
}

void format_status_relative_position() {
    const TPointD p = status_point();
    const ViewTransform v = current_view();
    // Adding the view's pixel origin frees the point from the scroll position, so that it can be
    // measured against the user origin, which pixels() merely scales. Leaving it out would make
    // distance and angle change while scrolling.
    const TPointD q{p.x + v.origin_pixels_x(), p.y + v.origin_pixels_y()};
    const TPointD r{v.pixels(state.sheet.user_origin_x), v.pixels(state.sheet.user_origin_y)};
    set_status_field(1, distance_label(), status_view_length(distance(q, r)));
    set_status_field(2, angle_label(), status_angle(user_angle(r, q)));
}

void standard_status_measures(int phase) {
    const uint16_t t = state.tool.tool_state;
    switch (phase) {
        case 1:
            if (t == tool_rotate) {
                // The selection box is kept in drawing units, so the view point is converted
                // before the angle from the box's centre to it is taken.
                const TBox& b = state.selection.selection_box;
                const TPointD c{(b.min_x + b.max_x) / 2, (b.min_y + b.max_y) / 2};
                set_status_field(3, angle_label(), status_angle(user_angle(c, to_drawing(construction_point(1)))));
            }
            break;
        case 2: measures_after_first(t); break;
        case 3: measures_after_second(t); break;
        case 4: measures_after_third(t); break;
        default: break;
    }
}

void format_status_measures(int phase) {
    // A row's own function replaces the standard measures rather than adding to them; one that
    // wants both has to call standard_status_measures itself.
    const CoordEntryRow* row = find_coord_entry(state.tool.tool_state);
    if (row && row->measures)
        row->measures(phase);
    else
        standard_status_measures(phase);
}

void install_status_measures() {
    status_line_hooks.format_status_absolute_position = format_status_absolute_position;
    status_line_hooks.format_status_relative_position = format_status_relative_position;
    // The hooks carry no phase, so each lambda fixes its own: the phase is one more than the
    // number of clicks made.
    status_line_hooks.format_status_measures_before_first = [] { format_status_measures(1); };
    status_line_hooks.format_status_measures_after_first = [] { format_status_measures(2); };
    status_line_hooks.format_status_measures_after_second = [] { format_status_measures(3); };
    status_line_hooks.format_status_measures_after_third = [] { format_status_measures(4); };
}

// Resets the whole structure to its defaults, including hooks that install_status_measures did not
// set.
void uninstall_status_measures() { status_line_hooks = StatusLineHooks{}; }

}  // namespace zk
