/*
 * Computes the plane geometry with which wall ends are closed and wall bodies cut against each
 * other. LayerMerge crosses the faces of two walls with line_crossing and hands both results to
 * mitre_wall_end, which moves the corners of the end it is given. For outlines it collects split
 * parameters with segment_breaks and then tests the pieces between them against the wall bodies.
 * Nothing is kept between calls: results are returned, or written to the end or vector the caller
 * passes in.
 */
#include "architecture/wall_geometry.h"
#include "model/geometry/geometry.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace zk::arch {

double length(TPointD a) { return std::hypot(a.x, a.y); }
double distance(TPointD a, TPointD b) { return length(a - b); }
TPointD midpoint(TPointD a, TPointD b) { return {(a.x + b.x) / 2, (a.y + b.y) / 2}; }

std::optional<TPointD> line_crossing(TPointD a1, TPointD a2, TPointD b1, TPointD b2) {
    const TPointD da = a2 - a1, db = b2 - b1;
    const double la = length(da), lb = length(db);
    // Written as a negated comparison so that NaN lengths are rejected along with zero.
    if (!(la > 0) || !(lb > 0)) return std::nullopt;
    const double d = cross(da, db);
    // Parallel within a few units of the last place: no crossing.
    if (std::fabs(d) <= 1e-12 * la * lb) return std::nullopt;
    // s is the position along a1 -> a2 and may lie outside 0..1. For (0,0)-(10,0) and
    // (4,-5)-(4,5), d is 100 and s is 40 / 100, giving (4,0).
    const double s = cross(b1 - a1, db) / d;
    const TPointD p = a1 + s * da;
    if (!std::isfinite(p.x) || !std::isfinite(p.y)) return std::nullopt;
    return p;
}

TPointD foot_on_line(TPointD a, TPointD b, TPointD p) {
    const TPointD d = b - a;
    const double l2 = dot(d, d);
    if (!(l2 > 0)) return a;
    return a + (dot(p - a, d) / l2) * d;
}

double screen_angle(TPointD a, TPointD b) {
    if (a == b) return 0;
    // Negating y turns the downward axis into an anticlockwise angle: from (0,0) to (0,-10) gives
    // 90.
    double deg = std::atan2(-(b.y - a.y), b.x - a.x) * 180.0 / std::numbers::pi;
    if (deg < 0) deg += 360;
    // Adding 360 to a tiny negative angle can round to exactly 360, which must become 0.
    if (deg >= 360) deg -= 360;
    return deg;
}

WallFaces wall_faces_of(TPointD p1, TPointD p2, double h, WallSide side) {
    const TPointD d = p2 - p1;
    const double l = length(d);
    // The right of the direction as seen on the screen (y down).
    const TPointD n = l > 0 ? TPointD{-d.y / l, d.x / l} : TPointD{0, 1};
    // Offsets along n. With h = 5 a centred wall gets 5, -5 and 0, a right one 10, 0 and 5; the
    // faces stay 2h apart.
    double right = h, left = -h, middle = 0;
    if (side == WallSide::right) right = 2 * h, left = 0, middle = h;
    if (side == WallSide::left) right = 0, left = -2 * h, middle = -h;
    const auto offset = [&](double k) { return Segment{p1 + k * n, p2 + k * n}; };
    return {offset(right), offset(left), offset(middle)};
}

void mitre_wall_end(WallEnd& end, std::optional<TPointD> i1, std::optional<TPointD> i2, double t, bool long_mitres,
                    const std::vector<TPointD>& keep) {
    // Faces without a crossing (a straight continuation): the end stays open.
    if (!i1) return;
    // Distances from the crossing to the far and near end of face 1, and the length of that face.
    const double u = distance(end.f1, *i1), v = distance(end.e1, *i1), w = distance(end.e1, end.f1);
    // The crossing lies at the other end of the face: nothing to close here.
    if (u < v || v > w) return;
    if (!i2) return;
    const double d = distance(*i1, *i2);
    // The inner crossing is the one nearer its own face's far end; the cut is measured from there
    // towards the outer one.
    const bool face1_inner = distance(end.f1, *i1) < distance(end.f2, *i2);
    const TPointD from = face1_inner ? *i1 : *i2, to = face1_inner ? *i2 : *i1;
    const TPointD dir = d > 0 ? (1.0 / d) * (to - from) : TPointD{0, 0};
    // At a sharp corner the cut at 2t would pass through the walls
    // themselves; it moves out until every corner lies behind it.
    double cut = 2 * t;
    for (TPointD p : keep) cut = std::max(cut, dot(p - from, dir));
    // A cut at or beyond the outer crossing would remove nothing, so the full mitre is used. With
    // t = 10 and d = 25, a kept corner 26 out has this effect.
    if (d < 2 * t || !long_mitres || cut >= d) {
        end.e1 = *i1;
        end.e2 = *i2;
        end.mid = midpoint(*i1, *i2);
        return;
    }
    // A long, acute mitre is cut off square to it.
    const TPointD r = from + cut * dir;
    // r2 only gives the cutting line its direction, as line_crossing treats lines as infinite.
    const TPointD r2 = r + (2 * t) * TPointD{dir.y, -dir.x};
    if (face1_inner) {
        const std::optional<TPointD> s = line_crossing(r, r2, end.e2, end.f2);
        // No field has been written yet, so the end stays as it was.
        if (!s) return;
        end.e1 = *i1;
        end.e2 = *s;
    } else {
        const std::optional<TPointD> s = line_crossing(r, r2, end.e1, end.f1);
        if (!s) return;
        end.e2 = *i2;
        end.e1 = *s;
    }
    // The fill follows the mitre line from the inner crossing to r, then the square cut to the
    // other face.
    end.mid = r;
}

std::optional<std::pair<double, double>> convex_cut(const Segment& s, const std::vector<TPointD>& polygon,
                                                    double tolerance) {
    const size_t n = polygon.size();
    if (n < 3) return std::nullopt;
    const TPointD ds = s.b - s.a;
    const double ls = length(ds);
    if (!(ls > 0)) return std::nullopt;
    double area = 0;
    // Twice the signed area; its sign lets corners be listed in either direction.
    for (size_t i = 0; i < n; ++i) area += cross(polygon[i], polygon[(i + 1) % n]);
    if (std::fabs(area) <= 0) return std::nullopt;
    const double orient = area > 0 ? 1.0 : -1.0;
    double s0 = 0, s1 = 1;
    for (size_t i = 0; i < n; ++i) {
        const TPointD p = polygon[i], q = polygon[(i + 1) % n];
        const TPointD e = q - p;
        const double le = length(e);
        if (!(le > 0)) continue;
        // Inside: on the left of a counter-clockwise edge.
        const double f0 = orient * cross(e, s.a - p) / le;
        const double fd = orient * cross(e, ds) / le;
        // Parallel to this edge: the segment is outside it along its whole length, or the edge
        // sets no bound.
        if (std::fabs(fd) <= 1e-9 * ls) {
            if (f0 < -tolerance) return std::nullopt;
            continue;
        }
        // The signed distance f0 + k * fd is zero here. For (-10,5)-(30,5) and a square from (0,0)
        // to (20,20), the left edge gives 10 / 40 = 0.25 and the right 30 / 40 = 0.75.
        const double bound = -f0 / fd;
        if (fd > 0)
            s0 = std::max(s0, bound);
        else
            s1 = std::min(s1, bound);
        if (s0 >= s1) return std::nullopt;
    }
    if ((s1 - s0) * ls <= 1e-9 * std::max(1.0, ls)) return std::nullopt;
    return std::make_pair(s0, s1);
}

std::vector<Segment> segment_less_intervals(const Segment& s, std::vector<std::pair<double, double>> cuts,
                                            double min_length) {
    std::sort(cuts.begin(), cuts.end());
    std::vector<Segment> pieces;
    const TPointD d = s.b - s.a;
    const double l = length(d);
    double from = 0;
    // Returns the stored end points at 0 and 1, free of rounding.
    const auto at = [&](double k) { return k <= 0 ? s.a : k >= 1 ? s.b : s.a + k * d; };
    for (const auto& [c0, c1] : cuts) {
        if (c0 > from && (c0 - from) * l > min_length) pieces.push_back({at(from), at(c0)});
        // The maximum handles overlapping and nested cuts: (0.2, 0.5) and (0.4, 0.7) leave 0..0.2
        // and 0.7..1.
        from = std::max(from, c1);
    }
    if (from < 1 && (1 - from) * l > min_length) pieces.push_back({at(from), s.b});
    return pieces;
}

bool inside_polygon(const std::vector<TPointD>& polygon, TPointD p) { return inside_outline(p, polygon); }

double distance_to_segment(TPointD p, const Segment& s) { return distance_to_segment(p, s.a, s.b); }

void segment_breaks(const Segment& s, const std::vector<TPointD>& polygon, double tolerance, std::vector<double>& at) {
    const TPointD ds = s.b - s.a;
    const double l2 = dot(ds, ds);
    if (!(l2 > 0)) return;
    const double ls = std::sqrt(l2);
    // Parameters are appended unsorted and may repeat; the caller adds 0 and 1 itself and sorts.
    const auto add = [&](double k) {
        if (k > 0 && k < 1) at.push_back(k);
    };
    const size_t n = polygon.size();
    for (size_t i = 0; i < n; ++i) {
        const TPointD p = polygon[i], q = polygon[(i + 1) % n];
        // A corner on (or within the tolerance of) the segment.
        const double k = dot(p - s.a, ds) / l2;
        if (std::fabs(cross(ds, p - s.a)) / ls <= tolerance) add(k);
        const TPointD e = q - p;
        const double d = cross(ds, e);
        // A parallel edge has no single crossing; its corners are covered by the test above.
        if (std::fabs(d) <= 1e-12 * ls * length(e)) continue;
        // Where the edge's line crosses the segment, when it does so within the edge.
        const double ke = cross(p - s.a, ds) / d;  // along the edge
        if (ke < 0 || ke > 1) continue;
        add(cross(p - s.a, e) / d);
    }
}

}  // namespace zk::arch
