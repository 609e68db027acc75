/*
 * Computes trims, fillets, chamfers, tangents and cuts on lines and arcs and writes the results to
 * the object store. An edit first reads its objects into plain Segment or Circle values and does
 * all the geometry and refusals on those, so a refusal comes before anything is written. Only then
 * does it open an EditScope. Edits of existing objects go through select_for_snapshot, the scope
 * and refind_after_snapshot in that order, because positions change while the scope opens. Edits
 * that replace an object mark the old one removed and add pieces with its attributes.
 */
#include "model/edits/constructions.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <utility>
#include <vector>

#include "model/edits/creators.h"
#include "model/edits/edit_scope.h"
#include "model/geometry/geometry.h"
#include "model/geometry/intersections.h"
#include "model/geometry/view_transform.h"
#include "model/selection/selection.h"
#include "model/settings/message_texts.h"
#include "model/state/state.h"
#include "model/store/accessors.h"
#include "model/store/attributes.h"
#include "model/store/object_store.h"
#include "platform/message.h"

namespace zk {

namespace {

// Radians in one degree: multiply degrees by it before a sine or cosine, divide radians by it to
// get degrees. Angles in this code are degrees unless a line says otherwise.
constexpr double deg = std::numbers::pi / 180.0;
// Far enough for any drawing; beyond it a construction point is nonsense.
constexpr double coordinate_limit = 1e8;

struct Segment {
    TPointD p1, p2;
};

struct Circle {
    TPointD c;
    double r = 0;
};

TPointD operator+(TPointD a, TPointD b) { return {a.x + b.x, a.y + b.y}; }
TPointD operator-(TPointD a, TPointD b) { return {a.x - b.x, a.y - b.y}; }
TPointD operator*(double k, TPointD a) { return {k * a.x, k * a.y}; }
double dot(TPointD a, TPointD b) { return a.x * b.x + a.y * b.y; }
double cross(TPointD a, TPointD b) { return a.x * b.y - a.y * b.x; }
double length(TPointD a) { return std::hypot(a.x, a.y); }
double distance(TPointD a, TPointD b) { return length(b - a); }

// The direction of `to` seen from `from`: degrees 0..360, 0 along +x,
// anticlockwise on the screen (y grows downwards).
double angle_of(TPointD from, TPointD to) {
    double a = std::atan2(-(to.y - from.y), to.x - from.x) / deg;
    if (a < 0) a += 360;
    // A tiny negative angle such as -1e-15 plus 360 rounds to exactly 360, so this second test
    // brings it back to 0 and keeps the result below 360.
    if (a >= 360) a -= 360;
    return a;
}
// The inverse of angle_of: a unit vector with y negated for the downward axis, so 90 degrees gives
// (0, -1), which is up on the screen.
TPointD direction(double angle) { return {std::cos(angle * deg), -std::sin(angle * deg)}; }

// NaN and infinity are refused as well as far points, so a failed division earlier in a
// construction is caught here before its result reaches the store.
bool sound(TPointD p) {
    return std::isfinite(p.x) && std::isfinite(p.y) && std::fabs(p.x) <= coordinate_limit &&
           std::fabs(p.y) <= coordinate_limit;
}

// Positions count from 1, so 0 can stand for "no object". The range is tested before the store is
// asked about the position.
bool picked(int32_t p) { return p >= 1 && p <= store.object_count && is_object_live(p); }

// Refuses a line of zero length. The later divisions by the line's length or its square, in
// click_on_first_side and along, depend on this.
bool read_segment(int32_t p, Segment& s) {
    if (!picked(p) || !is_line_kind(get_object_kind(p))) return false;
    if (!get_line_points(p, s.p1.x, s.p1.y, s.p2.x, s.p2.y)) return false;
    return sound(s.p1) && sound(s.p2) && distance(s.p1, s.p2) > 0;
}

// Accepts an arc object only when its two radii agree to one part in 1e9; at radius 100 they may
// differ by 1e-7. The sign of the radii is dropped, and the comparison also fails for a NaN
// radius. The start and end angles are not looked at, so a partial arc passes too. After a false
// answer the contents of c must not be used.
bool read_circle(int32_t p, Circle& c) {
    if (!picked(p) || get_object_kind(p) != kind_arc) return false;
    double rx, ry;
    float s, e, rot;
    if (!get_arc_geometry(p, c.c.x, c.c.y, rx, ry, s, e, rot)) return false;
    rx = std::fabs(rx);
    ry = std::fabs(ry);
    c.r = rx;
    return sound(c.c) && rx > 0 && std::isfinite(rx) && std::fabs(rx - ry) <= 1e-9 * rx;
}

// Unlike read_circle this lets ellipses and rotated arcs through, for the edits that work on
// parameter angles.
bool is_arc(int32_t p) { return picked(p) && get_object_kind(p) == kind_arc; }

// Parallel or collinear, whether or not the lines share an end point.
bool parallel(const Segment& a, const Segment& b) {
    const TPointD da = a.p2 - a.p1, db = b.p2 - b.p1;
    // The cross product divided by both lengths is the sine of the angle between the lines, so the
    // limit of 1e-10 does not depend on how long they are.
    return std::fabs(cross(da, db)) <= 1e-10 * length(da) * length(db);
}

ConstructionResult report_parallel() {
    show_message(system_texts.msg_parallel_lines);
    return ConstructionResult::parallel_lines;
}

// Whether the click lies on the side of the cut X towards P1: measured along
// the line, so that a click a little beside a slanting line counts as well.
bool click_on_first_side(const Segment& s, TPointD x, TPointD k) {
    const TPointD d = s.p2 - s.p1;
    const double dd = dot(d, d);
    const double sk = dot(k - s.p1, d) / dd;
    const double sx = dot(x - s.p1, d) / dd;
    // Positions along the line run from 0 at P1 to 1 at P2, and the product is positive when the
    // click and P1 lie on the same side of X. With the cut at 0.6, a click at 0.2 gives (-0.4) *
    // (-0.6) = 0.24, so true; a click at 0.9 gives -0.18, so false. A click exactly at the cut
    // counts as P2's side.
    return (sk - sx) * (0 - sx) > 0;
}

Segment kept_part(const Segment& s, TPointD x, TPointD k) {
    return click_on_first_side(s, x, k) ? Segment{s.p1, x} : Segment{x, s.p2};
}

TPointD kept_end(const Segment& s, TPointD x, TPointD k) { return click_on_first_side(s, x, k) ? s.p1 : s.p2; }

// The crossing of the two endless lines; none for parallel lines.
bool crossing(const Segment& a, const Segment& b, TPointD& x) {
    // A crossing farther out than the coordinate limit is treated like none at all, so nearly
    // parallel lines end in the same message as parallel ones.
    if (!intersect_lines(a.p1.x, a.p1.y, a.p2.x, a.p2.y, b.p1.x, b.p1.y, b.p2.x, b.p2.y, x.x, x.y)) return false;
    return sound(x);
}

// An edit of existing objects: the picked objects alone are selected while
// the undo step keeps their copies; afterwards their positions (which the
// copies moved) are found again and the selection is dropped.
void select_for_snapshot(int32_t a, int32_t b) {
    // An older selection has to go first: refind_after_snapshot takes the first selected objects
    // it meets, so a leftover one would be mistaken for a picked object.
    if (state.selection.something_selected) deselect_all_quiet();
    set_object_selected(a, 1);
    if (b) set_object_selected(b, 1);
    state.selection.something_selected = 1;
}

// Relies on the selection flags to recognise the objects and on their keeping their relative
// order. The scan meets the lower position first, so with a = 7 and b = 3 the first hit belongs to
// b and the second to a. When b is 0 just one object was selected, and b stays 0 so the caller
// leaves the second object alone.
void refind_after_snapshot(int32_t& a, int32_t& b) {
    int32_t found[2] = {0, 0};
    int n = 0;
    for (int32_t p = 1; p <= store.object_count && n < 2; ++p)
        if (is_object_selected(p)) found[n++] = p;
    if (b == 0) {
        a = found[0];
    } else if (a < b) {
        a = found[0];
        b = found[1];
    } else {
        a = found[1];
        b = found[0];
    }
    set_object_selected(a, 0);
    if (b) set_object_selected(b, 0);
    state.selection.something_selected = 0;
}

void write_segment(int32_t p, const Segment& s) { set_line_points(p, s.p1.x, s.p1.y, s.p2.x, s.p2.y); }

// Adds and stamps in one go, so an undo step must already be open. Returns the new position, or 0
// when no object was added, in which case nothing is stamped.
int32_t add_line(const Segment& s, const NewObjectAttributes& attributes) {
    const int32_t p = add_line_object(attributes, s.p1.x, s.p1.y, s.p2.x, s.p2.y);
    if (p) stamp_new_object(p);
    return p;
}

int32_t add_arc(TPointD c, double r, double start, double end, const NewObjectAttributes& attributes) {
    const int32_t p = add_arc_object(attributes, c.x, c.y, r, r, float(start), float(end), 0);
    if (p) stamp_new_object(p);
    return p;
}

// The current attributes in the given colour: what a construction adds.
NewObjectAttributes current_in(TColor colour) {
    NewObjectAttributes a = current_object_attributes();
    a.colour = colour;
    return a;
}
int32_t add_current_line(const Segment& s, TColor colour) {
    NewObjectAttributes a = current_line_attributes();
    a.colour = colour;
    return add_line(s, a);
}
int32_t add_current_arc(TPointD c, double r, double start, double end, TColor colour) {
    return add_arc(c, r, start, end, current_in(colour));
}

// The arc between the crossings x1 and x2 on which the click k lies, as
// start and end parameter angles of the arc's ellipse.
void arc_part_with_click(int32_t p, TPointD x1, TPointD x2, TPointD k, float& start, float& end, float& rotation) {
    double cx, cy, rx, ry;
    float s, e;
    get_arc_geometry(p, cx, cy, rx, ry, s, e, rotation);
    const double a = arc_parameter_angle(cx, cy, rx, ry, rotation, x1.x, x1.y);
    const double b = arc_parameter_angle(cx, cy, rx, ry, rotation, x2.x, x2.y);
    const double w = arc_parameter_angle(cx, cy, rx, ry, rotation, k.x, k.y);
    // The turn from one angle to another in the direction of growing angles, at least 0; fmod
    // keeps the sign of its first operand, hence the correction.
    auto sweep = [](double from, double to) {
        double d = std::fmod(to - from, 360.0);
        return d < 0 ? d + 360 : d;
    };
    double from = a, to = b;
    // The click is on the part from x1 to x2 when it is reached no later than x2; otherwise the
    // other part is meant and the ends swap. Crossings at 30 and 200 with a click at 300 give
    // sweeps of 270 and 170, so the part becomes 200 to 30, and the next line turns that into 200
    // to 390 so that the end is never below the start.
    if (!(sweep(a, w) <= sweep(a, b))) std::swap(from, to);
    if (to < from) to += 360;
    start = float(from);
    end = float(to);
}

// Fillet and chamfer share the corner: the crossing, the kept ends and the
// unit directions from the crossing towards them.
struct Corner {
    Segment l1, l2;
    TPointD x, f1, f2, u1, u2;
    double opening = 0;  // degrees, 0 < opening < 180
};

// Fills the corner or returns the reason it cannot. The kinds are tested first, then parallel
// lines, which also bring up the message, and last the case where the crossing falls on a kept end
// and leaves no direction to work with. The members of c are valid only when the result is done.
ConstructionResult read_corner(const TwoObjectPick& pick, Corner& c) {
    if (pick.first == pick.second || !read_segment(pick.first, c.l1) || !read_segment(pick.second, c.l2))
        return ConstructionResult::impossible;
    if (parallel(c.l1, c.l2) || !crossing(c.l1, c.l2, c.x)) return report_parallel();
    c.f1 = kept_end(c.l1, c.x, pick.first_click);
    c.f2 = kept_end(c.l2, c.x, pick.second_click);
    const double d1 = distance(c.x, c.f1), d2 = distance(c.x, c.f2);
    if (!(d1 > 0) || !(d2 > 0)) return ConstructionResult::impossible;
    c.u1 = (1 / d1) * (c.f1 - c.x);
    c.u2 = (1 / d2) * (c.f2 - c.x);
    // Rounding can push the dot product of two unit vectors just past 1, where acos gives NaN,
    // hence the clamp.
    c.opening = std::acos(std::clamp(dot(c.u1, c.u2), -1.0, 1.0)) / deg;
    // Keeps the half angle's sine away from 0 and the sum of the unit directions away from the
    // zero vector; the fillet divides by both and the chamfer by the first.
    if (!(c.opening > 1e-9 && c.opening < 180 - 1e-9)) return report_parallel();
    return ConstructionResult::done;
}

// Trims the corner's lines by the mode (1 the first, 2 both) to t1, t2 and
// adds the connecting object, all in one undo step.
template <class AddConnection>
void finish_corner(const TwoObjectPick& pick, const Corner& c, uint8_t trim_mode, TPointD t1, TPointD t2,
                   AddConnection add_connection) {
    if (trim_mode == 0) {
        EditScope scope(EditKind::new_objects);
        add_connection();
        return;
    }
    int32_t a = pick.first, b = trim_mode == 2 ? pick.second : 0;
    select_for_snapshot(a, b);
    EditScope scope(EditKind::in_place);
    refind_after_snapshot(a, b);
    // The line is written from its kept end to the trimmed end, so it runs the other way round
    // than before when the kept end was P2.
    write_segment(a, {c.f1, t1});
    if (b) write_segment(b, {c.f2, t2});
    add_connection();
}

}  // namespace

ConstructionResult trim_lines_to_intersection(const TwoObjectPick& pick, bool trim_both) {
    Segment l1, l2;
    if (pick.first == pick.second || !read_segment(pick.first, l1) || !read_segment(pick.second, l2))
        return ConstructionResult::impossible;
    TPointD x;
    if (parallel(l1, l2) || !crossing(l1, l2, x)) return report_parallel();
    // Both new segments are worked out before the snapshot, since pick.first and pick.second may
    // no longer be the right positions once the scope is open.
    const Segment n1 = kept_part(l1, x, pick.first_click);
    const Segment n2 = kept_part(l2, x, pick.second_click);
    int32_t a = pick.first, b = trim_both ? pick.second : 0;
    select_for_snapshot(a, b);
    EditScope scope(EditKind::in_place);
    refind_after_snapshot(a, b);
    write_segment(a, n1);
    if (b) write_segment(b, n2);
    return ConstructionResult::done;
}

ConstructionResult fillet_lines(const TwoObjectPick& pick, double radius, uint8_t trim_mode, TColor colour) {
    Corner c;
    if (!(radius > 0) || !std::isfinite(radius)) {
        // The lines are still checked first: parallel lines say so whatever the radius.
        const ConstructionResult r = read_corner(pick, c);
        return r == ConstructionResult::done ? ConstructionResult::impossible : r;
    }
    if (const ConstructionResult r = read_corner(pick, c); r != ConstructionResult::done) return r;
    const double h = c.opening / 2 * deg;  // half the opening
    const TPointD bisector = (1 / length(c.u1 + c.u2)) * (c.u1 + c.u2);
    // The centre, the crossing and a tangent point form a right triangle with the radius opposite
    // the half angle. For a right-angled corner and radius 10 the centre lies 14.14 from the
    // crossing and the tangent points 10 along each line. The arc's middle point m is then 4.14
    // along the bisector, and the three points t1, m, t2 fix the arc.
    const double dc = radius / std::sin(h);                  // crossing to the arc's centre
    const double dt = radius * std::cos(h) / std::sin(h);    // crossing to each tangent point
    const TPointD t1 = c.x + dt * c.u1, t2 = c.x + dt * c.u2;
    const TPointD m = c.x + (dc - radius) * bisector;
    if (!sound(t1) || !sound(t2) || !sound(m) || !(distance(t1, t2) > 0)) return ConstructionResult::impossible;
    finish_corner(pick, c, trim_mode, t1, t2, [&] { add_arc_through_points(t1, m, t2, colour); });
    return ConstructionResult::done;
}

ConstructionResult chamfer_lines(const TwoObjectPick& pick, double chamfer_length, uint8_t trim_mode,
                                 TColor colour) {
    Corner c;
    const ConstructionResult r = read_corner(pick, c);
    if (r != ConstructionResult::done) return r;
    if (!(chamfer_length > 0) || !std::isfinite(chamfer_length)) return ConstructionResult::impossible;
    // The length is that of the new line itself, not the distance cut from each side. Both ends
    // lie d from the crossing, and the half angle splits their triangle into two right ones, so
    // half the length equals d times the sine. A right-angled corner with length 10 gives d = 5 /
    // 0.7071 = 7.07.
    const double d = (chamfer_length / 2) / std::sin(c.opening / 2 * deg);
    const TPointD c1 = c.x + d * c.u1, c2 = c.x + d * c.u2;
    if (!sound(c1) || !sound(c2)) return ConstructionResult::impossible;
    finish_corner(pick, c, trim_mode, c1, c2, [&] { add_current_line({c1, c2}, colour); });
    return ConstructionResult::done;
}

ConstructionResult trim_line_at_arc(const TwoObjectPick& pick) {
    Segment l;
    if (!read_segment(pick.first, l) || !is_arc(pick.second)) return ConstructionResult::impossible;
    const StepwiseIntersections xs = intersect_line_arc_stepwise(pick.first, pick.second);
    if (xs.count == 0) return ConstructionResult::impossible;
    const TPointD k = pick.first_click;
    Segment n;
    if (xs.count == 1) {
        n = kept_part(l, xs.points[0], k);
    } else {
        const TPointD d = l.p2 - l.p1;
        // These are dot products not divided by the squared length, which is enough because they
        // are only compared with each other. The two crossings may come in either order, hence min
        // and max below.
        const double sk = dot(k - l.p1, d), s1 = dot(xs.points[0] - l.p1, d), s2 = dot(xs.points[1] - l.p1, d);
        if (sk >= std::min(s1, s2) && sk <= std::max(s1, s2)) {
            n = {xs.points[0], xs.points[1]};
        } else {
            // A click outside the crossings cuts at the nearer one. On a line from 0 to 100
            // crossed at 30 and 70, a click at 10 keeps 0 to 30, a click at 90 keeps 70 to 100,
            // and a click at 50 has kept the middle piece above.
            const TPointD cut = distance(k, xs.points[0]) < distance(k, xs.points[1]) ? xs.points[0] : xs.points[1];
            n = kept_part(l, cut, k);
        }
    }
    // A cut that falls on the kept end would leave a line of no length, so it is refused before
    // anything is selected or written.
    if (!(distance(n.p1, n.p2) > 0)) return ConstructionResult::impossible;
    int32_t a = pick.first, b = 0;
    select_for_snapshot(a, b);
    EditScope scope(EditKind::in_place);
    refind_after_snapshot(a, b);
    write_segment(a, n);
    return ConstructionResult::done;
}

ConstructionResult trim_arcs_at_intersection(const TwoObjectPick& pick, bool trim_both) {
    Circle c1, c2;
    if (pick.first == pick.second || !read_circle(pick.first, c1) || !read_circle(pick.second, c2))
        return ConstructionResult::impossible;
    const StepwiseIntersections xs = intersect_arcs_stepwise(pick.first, pick.second);
    if (xs.count != 2) return ConstructionResult::impossible;
    float s1, e1, r1, s2 = 0, e2 = 0, r2 = 0;
    // The new angles are read from the objects at their picked positions, so this has to happen
    // before the snapshot moves them. The second set is left at 0 and never written unless both
    // are trimmed.
    arc_part_with_click(pick.first, xs.points[0], xs.points[1], pick.first_click, s1, e1, r1);
    if (trim_both) arc_part_with_click(pick.second, xs.points[0], xs.points[1], pick.second_click, s2, e2, r2);
    int32_t a = pick.first, b = trim_both ? pick.second : 0;
    select_for_snapshot(a, b);
    EditScope scope(EditKind::in_place);
    refind_after_snapshot(a, b);
    set_arc_angles(a, s1, e1, r1);
    if (b) set_arc_angles(b, s2, e2, r2);
    return ConstructionResult::done;
}

ConstructionResult trim_arc_at_line(const TwoObjectPick& pick) {
    Segment l;
    if (!is_arc(pick.first) || !read_segment(pick.second, l)) return ConstructionResult::impossible;
    const StepwiseIntersections xs = intersect_line_arc_stepwise(pick.second, pick.first, true);
    // A single crossing cannot divide a closed curve into two parts, so a line that only touches
    // is refused.
    if (xs.count != 2) return ConstructionResult::impossible;
    float s, e, r;
    arc_part_with_click(pick.first, xs.points[0], xs.points[1], pick.first_click, s, e, r);
    int32_t a = pick.first, b = 0;
    select_for_snapshot(a, b);
    EditScope scope(EditKind::in_place);
    refind_after_snapshot(a, b);
    set_arc_angles(a, s, e, r);
    return ConstructionResult::done;
}

std::optional<TPointD> compute_tangent_point(double cx, double cy, double r, double px, double py, TPointD near) {
    const TPointD c{cx, cy}, p{px, py};
    const double m = distance(p, c);
    if (!(r > 0) || !(m > r) || !sound(c) || !sound(p)) return std::nullopt;
    // P, the centre and the tangent point form a right triangle with the right angle at the
    // tangent point. With radius 3 and P at distance 5 the tangent is 4 long and leaves the
    // direction to the centre by asin(3/5) = 36.87 degrees on either side. The earlier test that m
    // exceeds r keeps the square root real.
    const double t = std::sqrt(m * m - r * r);
    const double a = angle_of(p, c);
    const double beta = std::asin(r / m) / deg;
    const TPointD t1 = p + t * direction(a + beta), t2 = p + t * direction(a - beta);
    return distance(near, t1) < distance(near, t2) ? t1 : t2;
}

ConstructionResult add_tangent_line_to_circles(const TwoObjectPick& pick, TColor colour) {
    Circle first, second;
    if (pick.first == pick.second || !read_circle(pick.first, first) || !read_circle(pick.second, second))
        return ConstructionResult::impossible;
    const bool first_small = first.r <= second.r;
    const Circle& small = first_small ? first : second;
    const Circle& big = first_small ? second : first;
    const double d = distance(small.c, big.c);
    // Concentric circles, or one inside the other (touching included): no outer tangent.
    if (!(d > 1e-9 * (small.r + big.r)) || !(big.r - small.r < d)) return ConstructionResult::impossible;
    const double a = angle_of(small.c, big.c);
    // An outer tangent meets both radii at a right angle, so its two ends lie in the same
    // direction from their centres. That direction is 90 degrees plus beta away from the line of
    // centres, on either side. Radii 2 and 5 with centres 6 apart give beta = asin(3/6) = 30,
    // hence a + 120 and a - 120. Equal radii give beta = 0. The earlier test keeps the ratio below
    // 1.
    const double beta = std::asin((big.r - small.r) / d) / deg;
    const double side[2] = {a + beta + 90, a - beta - 90};
    Segment tangent[2];
    for (int i = 0; i < 2; ++i)
        tangent[i] = {small.c + small.r * direction(side[i]), big.c + big.r * direction(side[i])};
    // Each tangent starts on the smaller circle, which need not be the one picked first, so the
    // end to compare with the click depends on the swap above.
    auto on_first = [&](const Segment& s) { return first_small ? s.p1 : s.p2; };
    const int chosen =
        distance(pick.first_click, on_first(tangent[0])) < distance(pick.first_click, on_first(tangent[1])) ? 0 : 1;
    if (!sound(tangent[chosen].p1) || !sound(tangent[chosen].p2)) return ConstructionResult::impossible;
    EditScope scope(EditKind::new_objects);
    add_current_line(tangent[chosen], colour);
    return ConstructionResult::done;
}

ConstructionResult add_tangent_arc_to_circles(const TwoObjectPick& pick, TColor colour) {
    Circle c1, c2;
    if (pick.first == pick.second || !read_circle(pick.first, c1) || !read_circle(pick.second, c2))
        return ConstructionResult::impossible;
    const double d = distance(c1.c, c2.c);
    if (!(d > 1e-9 * (c1.r + c2.r)) || std::fabs(c1.r - c2.r) > d) return ConstructionResult::impossible;
    const TPointD u = (1 / d) * (c2.c - c1.c);
    // Each circle's point facing the other, on the line of centres. Radii 3 and 2 with centres 10
    // apart put them at 3 and 8, so the half circle has its centre at 5.5 and radius 2.5.
    const TPointD q1 = c1.c + c1.r * u, q2 = c2.c - c2.r * u;
    const TPointD centre = 0.5 * (q1 + q2);
    const double radius = distance(q1, q2) / 2;
    // Circles that touch from outside leave no room for a half circle.
    if (!(radius > 1e-9 * (c1.r + c2.r)) || !sound(centre)) return ConstructionResult::impossible;
    double start = angle_of(centre, q1), end = angle_of(centre, q2);
    // Angles grow anticlockwise and the arc runs from q1 to q2, so the pick order decides its
    // side: with the second circle to the right it goes from 180 to 360, below the line of
    // centres, and with the picks swapped from 0 to 180, above it.
    if (end < start) end += 360;
    EditScope scope(EditKind::new_objects);
    add_current_arc(centre, radius, start, end, colour);
    return ConstructionResult::done;
}

int32_t add_arc_through_points(TPointD a, TPointD b, TPointD c, TColor colour) {
    const std::optional<CircleThroughPoints> circle = compute_circle_through_points(a, b, c, coordinate_limit);
    if (!circle || !sound(circle->centre)) return 0;
    return add_current_arc(circle->centre, circle->radius, circle->angles[0], circle->angles[2], colour);
}

namespace {

// The pieces of an object take its attributes (the current colour for an
// object without one).
NewObjectAttributes attributes_of(int32_t p) {
    NewObjectAttributes a = current_object_attributes();
    get_object_colour(p, a.colour);
    a.line_style = get_object_line_style(p);
    a.pen = get_object_pen(p);
    a.layer = get_object_layer(p);
    a.sub_layer = get_object_sub_layer(p);
    return a;
}

// Removed in the undo step already open (as a deletion would).
void remove_in_current_step(int32_t p) {
    // The old step is saved before it is overwritten. The negated number of the current step marks
    // the removal, so step 5 gives -5, and the object keeps its position and record. The scope
    // must be open already, or the mark would carry the wrong step.
    set_object_prev_step(p, get_object_step(p));
    set_object_step(p, int8_t(-store.undo_step_current));
}

// Where the foot of k lies along s: 0 at p1, 1 at p2.
double along(const Segment& s, TPointD k) {
    const TPointD d = s.p2 - s.p1;
    return dot(k - s.p1, d) / dot(d, d);
}

}  // namespace

double direction_angle(TPointD from, TPointD to) { return angle_of(from, to); }

bool divide_line(int32_t line, int n) {
    Segment l;
    if (n < 2 || !read_segment(line, l)) return false;
    EditScope scope(EditKind::new_objects);
    // The attributes are taken while the line is still unmarked. Each division point is then
    // computed from the line's start rather than by adding up steps, so rounding does not build
    // up, and a piece starts with the very value its neighbour ended on.
    const NewObjectAttributes attributes = attributes_of(line);
    remove_in_current_step(line);
    const TPointD step = (1.0 / n) * (l.p2 - l.p1);
    TPointD from = l.p1;
    for (int i = 1; i <= n; ++i) {
        // The last piece ends exactly where the line ended.
        const TPointD to = i == n ? l.p2 : l.p1 + double(i) * step;
        add_line({from, to}, attributes);
        from = to;
    }
    return true;
}

bool close_arc(int32_t arc) {
    if (!is_arc(arc)) return false;
    double cx, cy, rx, ry;
    float s, e, rotation;
    // Read only for the rotation, which has to be passed on unchanged with the new angles. A
    // failure here comes before the selection is touched.
    if (!get_arc_geometry(arc, cx, cy, rx, ry, s, e, rotation)) return false;
    int32_t a = arc, b = 0;
    select_for_snapshot(a, b);
    EditScope scope(EditKind::in_place);
    refind_after_snapshot(a, b);
    set_arc_angles(a, 0, 360, rotation);
    return true;
}

bool cut_line_piece(int32_t line, TPointD a, TPointD b) {
    Segment l;
    if (!read_segment(line, l) || !sound(a) || !sound(b)) return false;
    // Clamping turns feet beyond an end into that end, so two feet past the same end become equal
    // and the cut is refused. Feet at 30 and 130 on a line of 100 give 0.3 and 1, which leaves
    // only the piece from 0 to 30.
    double t1 = std::clamp(along(l, a), 0.0, 1.0), t2 = std::clamp(along(l, b), 0.0, 1.0);
    if (t1 > t2) std::swap(t1, t2);
    if (!(t2 > t1)) return false;
    const TPointD d = l.p2 - l.p1;
    const TPointD f1 = l.p1 + t1 * d, f2 = l.p1 + t2 * d;
    EditScope scope(EditKind::new_objects);
    const NewObjectAttributes attributes = attributes_of(line);
    remove_in_current_step(line);
    // A piece is added only where something is left; a cut that covers the whole line just removes
    // it.
    if (t1 > 0) add_line({l.p1, f1}, attributes);
    if (t2 < 1) add_line({f2, l.p2}, attributes);
    return true;
}

bool cut_circle_piece(int32_t arc, TPointD a, TPointD b) {
    Circle c;
    if (!read_circle(arc, c) || !sound(a) || !sound(b)) return false;
    double rx, ry, cx, cy;
    float s, e, rotation;
    get_arc_geometry(arc, cx, cy, rx, ry, s, e, rotation);
    // The directions of a and b are compared with the arc's own angles, which only works when the
    // figure is not rotated. A point at the centre has no direction.
    if (rotation != 0 || !(distance(c.c, a) > 0) || !(distance(c.c, b) > 0)) return false;
    const bool full = e - s >= 360;
    double a1 = angle_of(c.c, a), a2 = angle_of(c.c, b);
    std::vector<std::pair<double, double>> pieces;
    if (full) {
        if (a1 == a2) return false;
        // What stays runs from b anticlockwise to a. With a at 30 and b at 100 it is 100 to 390;
        // with a at 300 and b at 60 it is 60 to 300.
        if (a1 < a2) a1 += 360;
        pieces.emplace_back(a2, a1);
    } else {
        // Both directions are taken within the arc's turn s .. s + 360.
        const auto within = [&](double t) { return s + std::fmod(t - s + 720.0, 360.0); };
        // An arc from 300 to 400 sees a direction of 20 as 380, which is inside, and one of 100 as
        // 460, which is past the end and refused below. Without this step an arc running through 0
        // would reject valid directions.
        a1 = within(a1);
        a2 = within(a2);
        if (a1 > e || a2 > e) return false;
        if (a1 > a2) std::swap(a1, a2);
        if (a1 == a2) return false;
        // A cut that begins or ends exactly at an end of the arc leaves no piece there; one from
        // end to end leaves no piece at all and the arc is only removed.
        if (a1 != s) pieces.emplace_back(s, a1);
        if (a2 != e) pieces.emplace_back(a2, e);
    }
    EditScope scope(EditKind::new_objects);
    const NewObjectAttributes attributes = attributes_of(arc);
    remove_in_current_step(arc);
    for (const auto& [from, to] : pieces) add_arc(c.c, c.r, from, to, attributes);
    return true;
}

}  // namespace zk
