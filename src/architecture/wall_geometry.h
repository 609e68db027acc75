#pragma once
// Plane geometry of walls, in drawing units (y grows down the screen):
// vectors, the crossing of two lines with a found flag, the faces of a wall
// from its clicked line, the mitre of a wall end, and the cutting of a
// segment by the body of another wall. Pure functions; the store is never
// read here.
//
//   Vec helpers                  +, -, *, dot, cross, length
//   Segment                      two end points
//   line_crossing                infinite lines, std::nullopt when parallel
//   WallSide, WallFaces, wall_faces_of   right face, left face, middle line of a clicked line
//   screen_angle                 direction angle as seen on the screen, degrees 0..360
//   WallEnd, mitre_wall_end      closing one wall end against the faces of another
//   convex_cut                   the part of a segment inside a convex polygon
//   inside_polygon, distance_to_segment, segment_breaks   a segment against any simple polygon

#include <optional>
#include <vector>

#include "model/store/records.h"

namespace zk::arch {

inline TPointD operator+(TPointD a, TPointD b) { return {a.x + b.x, a.y + b.y}; }
inline TPointD operator-(TPointD a, TPointD b) { return {a.x - b.x, a.y - b.y}; }
inline TPointD operator*(double k, TPointD a) { return {k * a.x, k * a.y}; }
inline double dot(TPointD a, TPointD b) { return a.x * b.x + a.y * b.y; }
inline double cross(TPointD a, TPointD b) { return a.x * b.y - a.y * b.x; }
double length(TPointD a);
double distance(TPointD a, TPointD b);
TPointD midpoint(TPointD a, TPointD b);

struct Segment {
    TPointD a, b;
};

// The crossing of the line through a1, a2 with the line through b1, b2;
// nothing when they are parallel (or a line has no direction).
std::optional<TPointD> line_crossing(TPointD a1, TPointD a2, TPointD b1, TPointD b2);

// The foot of the perpendicular from p onto the line through a, b (a itself
// when a equals b).
TPointD foot_on_line(TPointD a, TPointD b, TPointD p);

// Direction angle of a -> b in degrees as seen on the screen: anticlockwise,
// 0 pointing right, 0 <= angle < 360; 0 for equal points.
double screen_angle(TPointD a, TPointD b);

// Where a new wall lies relative to its clicked line.
enum class WallSide : uint8_t { centred = 0, right = 1, left = 2 };

// The three lines of a wall segment, each from its end beside the first
// clicked point to its end beside the second.
struct WallFaces {
    Segment right, left, middle;
};

// The wall of half thickness h (drawing units) along p1 -> p2. The right
// face lies on the right of the direction as seen on the screen.
WallFaces wall_faces_of(TPointD p1, TPointD p2, double h, WallSide side);

// One end of a wall being closed against another wall. e1, e2: the ends of
// face 1 and face 2 at this end (moved by the closing); f1, f2: the ends at
// the other end. `mid` is the point of the fill polygon between them (moved
// when a long mitre is cut off).
struct WallEnd {
    TPointD e1, e2, f1, f2;
    TPointD mid;
};

// Closes the end with i1, i2 (the crossings of face 1 and face 2 with the
// faces of the other wall). When the crossing lies at the far end of face
// 1, or face 2 has no crossing, the end stays open and unchanged; when i1
// and i2 lie 2t or more apart and long mitres are allowed, the mitre is cut
// off square to it at 2t from the inner crossing, or further out where the
// cut would otherwise pass inside one of the points `keep` (the corners the
// two walls have at the joint, so that the cut never runs through them).
void mitre_wall_end(WallEnd& end, std::optional<TPointD> i1, std::optional<TPointD> i2, double t,
                    bool long_mitres, const std::vector<TPointD>& keep = {});

// The parameter interval [s0, s1] (0..1 along a -> b) of the segment that
// lies inside the convex polygon, a polygon edge along the segment's own
// line (within `tolerance`) counting as inside; nothing when the segment
// only touches it or misses it.
std::optional<std::pair<double, double>> convex_cut(const Segment& s, const std::vector<TPointD>& polygon,
                                                    double tolerance);

// The pieces of the segment left when the intervals (parameters 0..1) are
// taken out; pieces shorter than min_length are dropped.
std::vector<Segment> segment_less_intervals(const Segment& s, std::vector<std::pair<double, double>> cuts,
                                            double min_length);

// Whether p lies inside the polygon (even-odd rule; the polygon given by its
// corners, not closed by a repeat). A point on an edge may count either way.
bool inside_polygon(const std::vector<TPointD>& polygon, TPointD p);

double distance_to_segment(TPointD p, const Segment& s);

// Adds to `at` the parameters (strictly between 0 and 1 along a -> b) where
// the segment crosses an edge of the polygon, and where a corner of the
// polygon lies within `tolerance` of the segment: the places where the
// segment may pass into or out of the polygon, or onto one of its edges.
void segment_breaks(const Segment& s, const std::vector<TPointD>& polygon, double tolerance, std::vector<double>& at);

}  // namespace zk::arch
