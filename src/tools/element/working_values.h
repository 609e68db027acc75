#pragma once
// The working geometry of the construction the element family runs, for its
// own tool groups and for those it serves (the shape and gradient tools):
// the radii, the angles and the arc's centre, in drawing units. The groups'
// bands and clicks write them, the coordinate entry types into them and the
// status line shows them. A zoom or scroll carries them over unchanged: the
// view takes them before it changes and puts them back after its redraw.
//
//   WorkingValues, element_work    the values of the running construction
//   line_angle_stretch             how the elliptic-arc tools stretch a direction

#include <array>

#include "model/store/records.h"

namespace zk {

struct WorkingValues {
    double radius_x = 0, radius_y = 0, radius = 0;
    double radius2 = 0;  // second radius of the ring and the ring segment
    std::array<float, 3> angles{};
    TPointD arc_centre;
};

// One set for the family and every group it serves: one tool runs at a time.
WorkingValues& element_work();

// In the elliptic-arc tool states a direction is the parameter angle of the
// ellipse of radius_x, radius_y: the factor for compute_line_angle's
// y_stretch; 1 in every other state and while a radius is 0.
double line_angle_stretch();

}  // namespace zk
