#pragma once
// Turning and mirroring objects in place.
//
// As with the moves (transform_edits.h) there are two levels: the operations
// change the geometry of the selected objects only (the boxes of selected
// groups follow at their end markers); the edit_* commands check their input,
// open one undo step, refresh the selection box and redraw once, and return
// false, changing nothing, when there is nothing to do.
//
// Angles are degrees, positive turning anticlockwise on the screen (whose y
// axis points down). Points are turned and mirrored in double precision, and
// quarter turns are exact.
//
//   TTurn, make_turn, turn_point      a turn about a centre
//   rotate_selection, rotate_object   turn the selection / one selected object
//   mirror_point_about_line           the image of a point
//   mirror_selection                  mirror the selection about a line
//   edit_rotate_selection, edit_rotate_object, edit_mirror_selection
//                                     the commands

#include <cstdint>

namespace zk {

struct TTurn {
    double cx = 0, cy = 0;
    double s = 0, c = 1;  // sine and cosine of the angle
};
// The angle is taken modulo 360; multiples of 90 give exact sines and cosines.
TTurn make_turn(double cx, double cy, double angle);
inline void turn_point(const TTurn& t, double& x, double& y) {
    const double dx = x - t.cx, dy = y - t.cy;
    x = t.cx + t.s * dy + t.c * dx;
    y = t.cy + t.c * dy - t.s * dx;
}

// Turns every selected object about (cx, cy); a selected group's box is
// recomputed from its turned members. Shown grip marks turn along (not in the
// radial and rotation commands, which keep their own).
void rotate_selection(double cx, double cy, double angle);
// The same for the object at `position` when it is selected; pictures and
// metafiles are left alone.
void rotate_object(int32_t position, double cx, double cy, double angle);

// (x, y) becomes its image about the line through (x1, y1) and (x2, y2); two
// equal points stand for the vertical line through them.
void mirror_point_about_line(double& x, double& y, double x1, double y1, double x2, double y2);
// Mirrors every selected object about that line. Arcs run the other way
// round; a text is placed at the image of its box and turned by the mirror,
// and a flowing text along or across an axis-parallel line keeps its angle
// so that it stays readable.
void mirror_selection(double x1, double y1, double x2, double y2);

// ---- the commands: one undo step each

bool edit_rotate_selection(double cx, double cy, double angle);
bool edit_rotate_object(int32_t position, double cx, double cy, double angle);
bool edit_mirror_selection(double x1, double y1, double x2, double y2);

}  // namespace zk
