#pragma once
// Lengths and points in the user's terms: the current unit of measure at the
// scale of the current layer, points measured from the user origin along the
// turned user axes with the user y axis pointing up. The texts carry no unit
// name and read as the numeric fields show them.
//
//   user_length_factor        display units per stored millimetre (unit factor times scale)
//   format_length_text        a stored length as text
//   format_user_coords_text   a stored point as two texts
//   world_to_user_coords      a stored point in user coordinates
//   parse_user_coords_text    two texts back to a stored point (the exact inverse)
//   world_to_user_offset, user_offset_to_world   the same about any base point, numbers only
//   ellipse_semi_axes         semi-axes of the ellipse about p1 with corner p2, along the user axes

#include <string>

#include "model/store/records.h"

namespace zk {

// display_unit_factor times the current layer's scale, or the drawing scale
// when the layer has none.
double user_length_factor();

// Rounded to millionths, then shown as a numeric field shows it within
// -2e9..2e9 ("12,5" under a German locale, "3" for 3.000).
std::string format_length_text(double length);

void format_user_coords_text(double x, double y, std::string& x_text, std::string& y_text);

void world_to_user_coords(double x, double y, double& ux, double& uy);

// A stored point as its user-unit offset from the stored base point (x along
// the turned user x axis, y up), and back: each the exact inverse of the other.
void world_to_user_offset(double x, double y, double base_x, double base_y, double& ux, double& uy);
void user_offset_to_world(double ux, double uy, double base_x, double base_y, double& x, double& y);

// Either decimal separator; an empty text reads as 0. Throws ConversionError
// (list_helpers.h) for a text that is no number; x and y are then unchanged.
void parse_user_coords_text(const std::string& x_text, const std::string& y_text, double& x, double& y);

// The semi-axes of the ellipse about p1 whose box, turned with the user axes,
// has a corner at p2.
void ellipse_semi_axes(TPointD p1, TPointD p2, double& radius_x, double& radius_y);

}  // namespace zk
