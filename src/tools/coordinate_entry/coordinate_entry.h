#pragma once
// Typed points: the panel's texts read as numbers, turned into drawing
// points (cartesian or polar, absolute from the user origin or relative to
// the last point, in the current unit at the layer's scale: the exact
// inverse of what the status line shows), and handed to the running tool as
// the press of the current phase (OK) or as a move (while typing).
//
//   coordinate_range                     the bound of typed coordinates, ±5000 mm at unit and scale
//   read_coord_entry_number              a field's text as a number
//   convert_typed_point_to_world         a typed pair as a drawing point
//   typed_arc_point                      the point of an arc angle about point 1 (drawing units)
//   apply_typed_coordinates              OK: the typed point as a press
//   preview_typed_coordinates            typing: the typed point as a move

#include <string>

#include "model/store/records.h"

namespace zk {

double coordinate_range();

// Empty, "0" and "-" read as 0; otherwise the text is evaluated as an
// expression ("," or "." as separator), a text that is no number gives 0,
// and the value is held within [minimum, maximum].
double read_coord_entry_number(const std::string& text, double minimum, double maximum);

// x, y: the typed values (display units; polar: distance and degrees).
TPointD convert_typed_point_to_world(double x, double y, bool polar, bool relative);

// The point at the angle (degrees, user axes) on the circle or ellipse of
// element_work()'s radius_x, radius_y about point 1 of the construction (drawing units).
TPointD typed_arc_point(double degrees);

void apply_typed_coordinates();
// phase_group: the group (0..2) whose field changed.
void preview_typed_coordinates(int phase_group);

}  // namespace zk
