#pragma once
// The status line's five fields while a tool runs: where the current point
// is (cartesian or polar user coordinates in the current unit at the
// layer's scale) and the measures of the construction in progress, by tool
// state and click phase. A tool state's row in the coordinate-entry table
// may bring measures of its own (CoordEntryRow::measures); the others get
// the standard ones here. Every field keeps to 20 characters by shortening
// its label, never its digits.
//
//   status_point                          the current point of the phase, view pixels
//   status_length_label, status_distance_label, status_angle_label   measure labels
//   format_status_absolute_position       fields 1, 2: "X: ", "Y: "
//   format_status_relative_position       fields 1, 2: "Abstand: ", "Winkel: " from the user origin
//   format_status_measures                fields 3..5 in click phase 1..4
//   standard_status_measures              the program's measures of a phase
//   install_status_measures               the status line's formatter hooks

#include <string>

#include "model/store/records.h"

namespace zk {

TPointD status_point();

// The measure labels "Länge: ", "Abstand: " and "Winkel: " as the message texts give them.
std::string status_length_label();
std::string status_distance_label();
std::string status_angle_label();

void format_status_absolute_position();
void format_status_relative_position();
void format_status_measures(int phase);
void standard_status_measures(int phase);

void install_status_measures();
void uninstall_status_measures();

}  // namespace zk
