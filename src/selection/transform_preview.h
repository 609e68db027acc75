#pragma once
// Outlines of the selection as a pending transformation will leave it,
// drawn in XOR on the surface picture: a second call with the same
// parameters erases what the first drew, bit for bit.
//
//   PreviewTransform                   which transformation and its parameters
//   draw_transform_preview             every selected (and, stretching, partly marked) object
//   mirror_arc_angles                  an arc's angles after a mirror about an axis

#include <cstdint>

#include "model/state/state.h"
#include "model/store/records.h"

namespace zk {

struct PreviewTransform {
    enum Kind : uint8_t { move, mirror, scale, rotate } kind = move;
    // Mirror: the axis through (x1, y1) and (x2, y2), drawing units.
    TBox mirror_axis{};
    // Scale: about the fixed point by the factors.
    TPointD scale_fix_point{};
    TPointD scale_factors{1, 1};
    // Rotate: about the centre by the angle (degrees, anticlockwise on the screen).
    TPointD rotation_centre{};
    double rotation_angle = 0;
    // Stretch: objects with the secondary mark take part; their points
    // strictly inside stretch_window follow the offset, the rest stays.
    bool stretch = false;
};

// dx, dy: view pixels added to every point after the conversion to the view.
void draw_transform_preview(const PreviewTransform& t, double dx, double dy);

// The angles of an arc (degrees) mirrored about an axis of screen angle
// alpha (degrees, as compute_line_angle measures it): the arc runs the
// other way round.
void mirror_arc_angles(float alpha, float& start, float& end, float& rotation);

}  // namespace zk
