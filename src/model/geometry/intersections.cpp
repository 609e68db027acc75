/*
 * Finds where a line or an arc crosses another arc by walking instead of solving equations. The
 * arc's parameter angle runs from start to end in short chords while a function that is zero on
 * the other shape is evaluated at each chord end. A change of sign is narrowed down by halving,
 * and the point found goes to a collector that drops duplicates. Angles are in degrees throughout,
 * and the point formula and its inverse must keep the same sign and rotation conventions.
 */
#include "model/geometry/intersections.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "model/store/accessors.h"

namespace zk {

namespace {

constexpr double deg = std::numbers::pi / 180.0;
// A full turn makes 1440 chords. A smaller step tells closer crossings apart but costs more
// evaluations.
constexpr double walk_step = 0.25;  // degrees per chord
constexpr int refine_rounds = 64;

struct ArcShape {
    double cx = 0, cy = 0, rx = 0, ry = 0, start = 0, end = 360, rotation = 0;
};

// Radii lose their sign. The negated comparisons also turn away NaN, which a plain "<= 0" would
// let through.
bool read_arc(int32_t p, ArcShape& a) {
    double cx, cy, rx, ry;
    float s, e, r;
    if (!get_arc_geometry(p, cx, cy, rx, ry, s, e, r)) return false;
    a = {cx, cy, std::fabs(rx), std::fabs(ry), double(s), double(e), double(r)};
    if (!(a.rx > 0) || !(a.ry > 0) || !std::isfinite(a.rx) || !std::isfinite(a.ry)) return false;
    // An arc running through zero gets one turn added, so 350..10 becomes 350..370 and the walk
    // can go upwards.
    if (!(a.end >= a.start)) a.end += 360;
    if (a.end - a.start > 360) a.end = a.start + 360;
    return std::isfinite(a.start) && std::isfinite(a.end);
}

TPointD point_at(const ArcShape& a, double t) {
    TPointD q;
    precise_ellipse_point(a.cx, a.cy, a.rx, a.ry, a.rotation, t, q.x, q.y);
    return q;
}

// Whether the parameter angle t lies within start..end (either way round the turn).
bool within_extent(const ArcShape& a, double t) {
    constexpr double eps = 1e-7;
    const double sweep = a.end - a.start;
    if (sweep >= 360 - eps) return true;
    // fmod keeps the sign of its first operand. For the arc 350..370 and t = 10, d is -340, then
    // 20, which equals the sweep and counts as inside. The last test below accepts an angle that
    // rounding put just before the start.
    double d = std::fmod(t - a.start, 360.0);
    if (d < 0) d += 360;
    return d <= sweep + eps || d >= 360 - eps;
}

// Collects distinct points: two closer than the tolerance are one crossing
// met at the shared end of two chords.
struct Collector {
    Collector(double tol, int32_t max_count) : tolerance(tol), limit(max_count) {}
    StepwiseIntersections result;
    double tolerance;
    int32_t limit;  // 0: no limit
    // Points after the fourth are kept here only so that later duplicates are recognised; the
    // count includes them.
    TPointD extra[64];
    int32_t extras = 0;

    void add(TPointD q) {
        if (limit > 0 && result.count >= limit) return;
        auto same = [&](TPointD o) { return std::hypot(o.x - q.x, o.y - q.y) <= tolerance; };
        for (int32_t i = 0; i < result.stored(); ++i)
            if (same(result.points[size_t(i)])) return;
        for (int32_t i = 0; i < extras; ++i)
            if (same(extra[i])) return;
        if (result.count < 4)
            result.points[size_t(result.count)] = q;
        else if (extras < 64)
            extra[extras++] = q;
        ++result.count;
    }
};

// Walks the arc's parameter from start to end; wherever f changes sign the
// crossing is refined by halving the step, and its point offered to `accept`.
template <class F, class Accept>
void walk_sign_changes(const ArcShape& a, F f, Accept accept) {
    // The small subtraction stops rounding from adding a chord: a sweep of 90 gives 360. At least
    // one chord is walked even when start equals end.
    const int steps = std::max(1, int(std::ceil((a.end - a.start) / walk_step - 1e-9)));
    double t0 = a.start;
    double f0 = f(t0);
    if (f0 == 0) accept(t0);
    for (int k = 1; k <= steps; ++k) {
        // Computed from k rather than summed, so errors do not build up, and the last chord ends
        // exactly at the arc's end.
        const double t1 = k == steps ? a.end : a.start + k * walk_step;
        const double f1 = f(t1);
        if (f1 == 0) {
            // A zero at a chord end is accepted here once; the next chord then has f0 == 0 and is
            // not searched again.
            accept(t1);
        } else if (f0 != 0 && (f0 < 0) != (f1 < 0)) {
            double lo = t0, hi = t1, flo = f0, mid = t0;
            for (int i = 0; i < refine_rounds; ++i) {
                mid = (lo + hi) / 2;
                const double fm = f(mid);
                if (fm == 0) break;
                // lo always keeps the sign of flo, so the crossing stays between lo and hi.
                if ((fm < 0) == (flo < 0)) {
                    lo = mid;
                    flo = fm;
                } else {
                    hi = mid;
                }
            }
            accept(mid);
        }
        t0 = t1;
        f0 = f1;
    }
}

}  // namespace

// The minus in v makes angles grow towards smaller y: without rotation, t = 90 gives (cx, cy -
// ry).
void precise_ellipse_point(double cx, double cy, double rx, double ry, double rotation, double t, double& x,
                           double& y) {
    const double u = rx * std::cos(t * deg);
    const double v = -ry * std::sin(t * deg);
    const double sr = std::sin(rotation * deg);
    const double cr = std::cos(rotation * deg);
    x = cx + v * sr + u * cr;
    y = cy + v * cr - u * sr;
}

// Inverse of precise_ellipse_point: undoes the rotation, then divides by the radii, since the
// parameter is not the direction seen from the centre. With radii 2 and 1, the point at t = 45
// lies in direction 26.6 degrees.
double arc_parameter_angle(double cx, double cy, double rx, double ry, double rotation, double x, double y) {
    const double sr = std::sin(rotation * deg);
    const double cr = std::cos(rotation * deg);
    const double dx = x - cx, dy = y - cy;
    const double u = dx * cr - dy * sr;
    const double v = dx * sr + dy * cr;
    if (!(rx > 0) || !(ry > 0)) return 0;
    double t = std::atan2(-v / ry, u / rx) / deg;
    if (t < 0) t += 360;
    // Adding 360 to a tiny negative angle can round to exactly 360.
    if (t >= 360) t -= 360;
    return t;
}

StepwiseIntersections intersect_line_arc_stepwise(int32_t line, int32_t arc, bool whole_ellipse) {
    double x1, y1, x2, y2;
    ArcShape a;
    if (!get_line_points(line, x1, y1, x2, y2) || !read_arc(arc, a)) return {};
    const double dx = x2 - x1, dy = y2 - y1;
    const double len = std::hypot(dx, dy);
    if (!(len > 0) || !std::isfinite(len)) return {};
    if (whole_ellipse) {
        a.start = 0;
        a.end = 360;
    }
    // A full turn meets its starting point again at the end; the tolerance, scaled to the radii,
    // merges the two. A line crosses an ellipse at most twice, hence the limit.
    Collector c(1e-9 * (a.rx + a.ry), 2);
    // Signed distance of the arc's point from the endless line.
    auto f = [&](double t) {
        const TPointD q = point_at(a, t);
        return (dx * (q.y - y1) - dy * (q.x - x1)) / len;
    };
    walk_sign_changes(a, f, [&](double t) { c.add(point_at(a, t)); });
    return c.result;
}

StepwiseIntersections intersect_arcs_stepwise(int32_t pa, int32_t pb) {
    ArcShape a, b;
    if (!read_arc(pa, a) || !read_arc(pb, b)) return {};
    const double tol = 1e-9 * (a.rx + a.ry + b.rx + b.ry);
    const bool same_centre = std::hypot(a.cx - b.cx, a.cy - b.cy) <= tol;
    if (same_centre) {
        const bool circles = std::fabs(a.rx - a.ry) <= tol && std::fabs(b.rx - b.ry) <= tol;
        // An ellipse looks the same after half a turn, so rotations 10 and 190 agree. Circles need
        // no such test.
        const double turn = std::fmod(std::fabs(a.rotation - b.rotation), 180.0);
        const bool same_turn = turn < 1e-6 || turn > 180 - 1e-6;
        const bool same_radii = std::fabs(a.rx - b.rx) <= tol && std::fabs(a.ry - b.ry) <= tol;
        // Start and end angles play no part here: two arcs of one ellipse count as coincident even
        // when their extents are apart.
        if (same_radii && (circles || same_turn)) {
            StepwiseIntersections r;
            r.coincident = true;
            return r;
        }
    }
    // Where a's point lies against b's ellipse: negative inside, positive outside.
    const double sr = std::sin(b.rotation * deg), cr = std::cos(b.rotation * deg);
    auto g = [&](double t) {
        const TPointD q = point_at(a, t);
        const double dx = q.x - b.cx, dy = q.y - b.cy;
        const double u = (dx * cr - dy * sr) / b.rx;
        const double v = (dx * sr + dy * cr) / b.ry;
        return u * u + v * v - 1;
    };
    Collector c(tol, 0);
    walk_sign_changes(a, g, [&](double t) {
        const TPointD q = point_at(a, t);
        // The walk already keeps to a's extent, so only b's remains to be checked.
        if (within_extent(b, arc_parameter_angle(b.cx, b.cy, b.rx, b.ry, b.rotation, q.x, q.y))) c.add(q);
    });
    return c.result;
}

}  // namespace zk
