/*
 * Checks the geometry of the drawing: line angles, arc points and step counts, intersections,
 * projections, circles through three points, B-splines and polygon areas. The y axis grows
 * downwards, so a smaller y is higher on the screen, and angles run anticlockwise as seen there.
 * Some functions work on their arguments alone; others read the global sheet, layer or tool values
 * or the store's point buffers, so the fixture resets these before each test. A B-spline point
 * takes three calls in a fixed order, for knots, basis and point, which hand their results on
 * through geometry_state.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <iterator>
#include <limits>
#include <optional>
#include <random>
#include <vector>

#include "model/edits/creators.h"
#include "model/geometry/curves.h"
#include "model/geometry/geometry.h"
#include "model/state/state.h"
#include "model/store/object_store.h"
#include "test_support.h"
#include "tools/element/working_values.h"
#include "view_lines.h"

using namespace zk;

namespace {

class GeometryTest : public ::testing::Test {
protected:
    void SetUp() override {
        test::reset_model();
        // Without this, basis values from an earlier test could still be there when a B-spline
        // step is refused.
        geometry_state = GeometryState{};
    }
};

TEST_F(GeometryTest, LineAngleFollowsTheScreenConvention) {
    struct Case { double x2, y2; float want; };
    // (0, -10) lies above the start and gives 90. Results stay from 0 up to below 360, so (10, 10)
    // gives 315 and not -45, and two equal points give 0.
    for (Case c : {Case{0, 0, 0}, Case{10, 0, 0}, Case{-10, 0, 180}, Case{0, -10, 90}, Case{0, 10, 270},
                   Case{10, -10, 45}, Case{-10, -10, 135}, Case{-10, 10, 225}, Case{10, 10, 315}}) {
        EXPECT_NEAR(compute_line_angle(0, 0, c.x2, c.y2), c.want, 1e-4) << c.x2 << "," << c.y2;
    }
}

TEST_F(GeometryTest, LineAngleInEllipticArcToolsIsTheParameterAngle) {
    element_work().radius_x = 20;
    element_work().radius_y = 10;
    state.tool.tool_state = 6;
    // The parameter angle t satisfies 20 cos t = 10 and 10 sin t = 10 up to a common factor, so
    // tan t = 2 and t is about 63.43 degrees. In tool state 1 the same radii are still set but
    // have no effect, and the plain 45 comes out.
    EXPECT_NEAR(compute_line_angle(0, 0, 10, -10, line_angle_stretch()), std::atan(2.0) * 180 / M_PI, 1e-4);
    state.tool.tool_state = 1;
    EXPECT_NEAR(compute_line_angle(0, 0, 10, -10, line_angle_stretch()), 45, 1e-4);
}

TEST_F(GeometryTest, UserLineAngleIsMeasuredFromTheTurnedAxes) {
    // With the axes turned by 30, a line to the right lies at 0 - 30, which is given as 330, and a
    // line straight up at 90 - 30 = 60.
    state.sheet.user_axes_angle = 30;
    EXPECT_NEAR(compute_user_line_angle(0, 0, 10, 0), 330, 1e-3);
    // The user origin does not change a direction.
    state.sheet.user_origin_x = 500;
    state.sheet.user_origin_y = -70;
    state.view.zoom_factor = 2;
    EXPECT_NEAR(compute_user_line_angle(0, 0, 10, 0), 330, 1e-3);
    EXPECT_NEAR(compute_user_line_angle(0, 0, 0, -10), 60, 1e-3);
}

// The points of an arc and the number of its steps are those of the plain
// rule: the sine and cosine of the angle in single precision, and the inner
// steps counted one by one (also where rounding decides the last step).
TEST_F(GeometryTest, ArcPointsAndStepCountsFollowThePlainRule) {
    // Reference count, done step by step. For 0 to 360 by 20, m rises while (m + 1) * 20 < 340 and
    // stops at 16. A step that reaches the end at once gives 0, as do limits that are not finite.
    // Writing !(s > 0) refuses a step that is not a number as well as zero and negative ones.
    const auto counted = [](double start, double end, double s) {
        if (!(s > 0) || !std::isfinite(start) || !std::isfinite(end) || !(start + s < end)) return 0;
        // Bounds the loop for huge spans and tiny steps: a span of 1e9 by 0.5 stops at 720 / 0.5 +
        // 2 = 1442, and a step of 1e-7 stops at one million.
        const double cap = std::min(720.0 / s + 2, 1e6);
        int32_t m = 1;
        while (m < cap && start + (m + 1) * s < end - s) ++m;
        return m;
    };
    struct Case { double start, end, s; };
    std::vector<Case> cases = {{0, 360, 20}, {0, 270, 20}, {10, 30, 10}, {0, 60, 20}, {0, 59.999, 20},
                               {0.1f, 0.7f, 0.1f}, {-45, 45, 1}, {0, 1e9, 0.5}, {0, 1e-9, 1}, {5, 5, 1},
                               {0, 360, 1e-7}, {-1e30, 1e30, 1}, {0, 10, -1}};
    // The fixed seed gives the same random cases on each run, so a failure can be repeated.
    std::mt19937 random(7);
    std::uniform_real_distribution<float> angle(-400, 400), step(0.01f, 25);
    for (int i = 0; i < 2000; ++i) {
        const float a = angle(random), b = angle(random);
        cases.push_back({std::min(a, b), std::max(a, b), step(random)});
    }
    for (const Case& c : cases) EXPECT_EQ(arc_step_count(c.start, c.end, c.s), counted(c.start, c.end, c.s)) << c.start << " " << c.end << " " << c.s;

    for (double t : {0.0, 30.0, 90.0, 123.456, 359.9, 720.5, -45.0, 1e7}) {
        double x = 0, y = 0;
        ellipse_point(10, 20, 8, 4, 30, t, x, y);
        // The angle is narrowed to float before sine and cosine are taken, and v is negative
        // because y grows downwards. The results are compared exactly, so changing the precision
        // or the order of the arithmetic in ellipse_point can fail here. At t = 0, u is 8 and the
        // point is about (16.93, 16), up and to the right of the centre.
        const double u = 8 * cos_deg(float(t)), v = -4 * sin_deg(float(t));
        EXPECT_EQ(x, 10 + v * sin_deg(30) + u * cos_deg(30)) << t;
        EXPECT_EQ(y, 20 + v * cos_deg(30) - u * sin_deg(30)) << t;
    }
}

TEST_F(GeometryTest, IntersectLinesTable) {
    struct Case {
        const char* what;
        // Both ends of line A, then both ends of line B.
        double l[8];
        bool found;
        double x, y;
    };
    // The lines count as endless: in "A vertical" they meet at (3, 7), beyond the ends of both.
    // Two crossings at the origin are included because a pair without a crossing also gives (0,
    // 0), and only the return value tells these apart. In the last case the crossing would be at x
    // = -1e9, beyond the accepted 1e8.
    const Case cases[] = {
        {"A end = B start", {0, 0, 3, 4, 3, 4, 9, 1}, true, 3, 4},
        {"A start = B start", {3, 4, 0, 0, 3, 4, 9, 1}, true, 3, 4},
        {"A start = B end", {3, 4, 0, 0, 9, 1, 3, 4}, true, 3, 4},
        {"A end = B end", {0, 0, 3, 4, 9, 1, 3, 4}, true, 3, 4},
        {"crossing", {0, 0, 10, 10, 0, 10, 10, 0}, true, 5, 5},
        {"real crossing at the origin", {-1, -1, 1, 1, -1, 1, 1, -1}, true, 0, 0},
        {"shared end point at the origin", {-5, 2, 0, 0, 0, 0, 4, 4}, true, 0, 0},
        {"vertical and horizontal", {5, 0, 5, 20, 0, 7, 30, 7}, true, 5, 7},
        {"horizontal and vertical", {0, 7, 30, 7, 5, 0, 5, 20}, true, 5, 7},
        {"A vertical", {3, 0, 3, 1, 0, 1, 1, 3}, true, 3, 7},
        {"B vertical", {0, 1, 1, 3, 3, 0, 3, 1}, true, 3, 7},
        {"parallel", {0, 0, 10, 5, 0, 1, 10, 6}, false, 0, 0},
        {"collinear", {0, 0, 1, 1, 2, 2, 3, 3}, false, 0, 0},
        {"two verticals", {1, 0, 1, 5, 2, 0, 2, 5}, false, 0, 0},
        {"two horizontals", {0, 1, 5, 1, 0, 2, 5, 2}, false, 0, 0},
        {"beyond 1e8", {0, 0, 1, 1e-9, 0, 1, 1, 1 + 2e-9}, false, 0, 0},
    };
    for (const Case& c : cases) {
        // Starting from -99 shows that x and y are set to 0 when there is no crossing, rather than
        // left as they were.
        double x = -99, y = -99;
        const bool found = intersect_lines(c.l[0], c.l[1], c.l[2], c.l[3], c.l[4], c.l[5], c.l[6], c.l[7], x, y);
        EXPECT_EQ(found, c.found) << c.what;
        EXPECT_NEAR(x, c.x, 1e-9) << c.what;
        EXPECT_NEAR(y, c.y, 1e-9) << c.what;
    }
}

TEST_F(GeometryTest, ProjectPointOnLine) {
    struct Case { double l[4]; double px, py, x, y; };
    // The foot may lie past the end of the line, as x = 10 does on a line from 0 to 9. A line
    // without length is treated as a horizontal one, giving (10, 5). In the last case the share
    // along the line is (0 * 10 + 10 * 5) / 125 = 0.4, hence (4, 2).
    for (Case c : {Case{{3, 0, 3, 9}, 10, 4, 3, 4}, Case{{0, 2, 9, 2}, 10, 4, 10, 2},
                   Case{{5, 5, 5, 5}, 10, 4, 10, 5}, Case{{0, 0, 10, 10}, 10, 0, 5, 5},
                   Case{{0, 0, 10, 5}, 0, 10, 4, 2}}) {
        double x = 0, y = 0;
        project_point_on_line(c.l[0], c.l[1], c.l[2], c.l[3], c.px, c.py, x, y);
        EXPECT_NEAR(x, c.x, 1e-9);
        EXPECT_NEAR(y, c.y, 1e-9);
    }
}

// The circle and the arc through three points are values: the tools'
// working state stays as it was, whichever tool is active.
TEST_F(GeometryTest, CircleThroughThreePointsLeavesTheToolStateAlone) {
    state.tool.tool_state = 14;
    // Values the calculation would not produce, so that any write to the tool's working state is
    // noticed below.
    element_work().arc_centre = {1, 2};
    element_work().radius = 3;
    element_work().angles = {1, 2, 3};
    const std::optional<CircleThroughPoints> c = compute_circle_through_points({0, 0}, {10, 10}, {20, 0});
    ASSERT_TRUE(c);
    EXPECT_NEAR(c->centre.x, 10, 1e-9);
    EXPECT_NEAR(c->centre.y, 0, 1e-9);
    EXPECT_NEAR(c->radius, 10, 1e-9);
    EXPECT_EQ(element_work().arc_centre, (TPointD{1, 2}));
    EXPECT_EQ(element_work().radius, 3);
    EXPECT_EQ(element_work().angles, (std::array<float, 3>{1, 2, 3}));
}

// Points with no circle through them, or none within the limit, give none;
// nearly collinear points within the limit give the exact far circle.
TEST_F(GeometryTest, CircleThroughPointsRefusesWhatHasNoSoundCircle) {
    struct Case {
        const char* what;
        TPointD a, via, b;
        // The largest radius accepted; a radius equal to it still counts, as the case "on the
        // limit" shows.
        double limit;
        std::optional<double> radius;  // none: refused
    };
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // For the hair off the chord, half the chord is 10 and the height 0.001, so the radius is (10
    // * 10 + 0.001 * 0.001) / (2 * 0.001) = 50000.0005. The same points are refused when the limit
    // is 40000.
    const Case cases[] = {
        {"one vertical line", {5, 0}, {5, 10}, {5, 30}, 1e8, {}},
        {"one horizontal line", {0, 5}, {10, 5}, {30, 5}, 1e8, {}},
        {"one slanted line", {0, 0}, {10, 10}, {20, 20}, 1e8, {}},
        {"the middle point beyond the ends", {0, 0}, {30, 30}, {10, 10}, 1e8, {}},
        {"two points coincide", {3, 0}, {3, 0}, {8, 2}, 1e8, {}},
        {"the ends coincide", {3, 4}, {8, 2}, {3, 4}, 1e8, {}},
        {"all three coincide", {7, 7}, {7, 7}, {7, 7}, 1e8, {}},
        {"tiny and on one line", {0, 0}, {1e-9, 0}, {2e-9, 0}, 1e8, {}},
        {"a hair off the chord", {0, 0}, {10, 0.001}, {20, 0}, 1e8, 50000.0005},
        {"a hair off, beyond the limit", {0, 0}, {10, 0.001}, {20, 0}, 40000, {}},
        {"far off the origin", {1e7, 1e7}, {1e7 + 10, 1e7 + 10}, {1e7 + 20, 1e7}, 1e8, 10},
        {"on the limit", {0, 0}, {10, 10}, {20, 0}, 10, 10},
        {"an endless coordinate", {0, 0}, {inf, 10}, {20, 0}, 1e8, {}},
        {"no number", {0, 0}, {nan, 10}, {20, 0}, 1e8, {}},
    };
    for (const Case& c : cases) {
        const std::optional<CircleThroughPoints> circle = compute_circle_through_points(c.a, c.via, c.b, c.limit);
        ASSERT_EQ(circle.has_value(), c.radius.has_value()) << c.what;
        if (!circle) continue;
        // The radius may be off by a millionth of itself, 0.05 for the largest circle here, but
        // the distance from each point to the centre has to match it within 1e-6. Centre and
        // radius must therefore fit each other more closely than they fit the expected value.
        EXPECT_NEAR(circle->radius, *c.radius, 1e-6 * *c.radius) << c.what;
        for (const TPointD p : {c.a, c.via, c.b})
            EXPECT_NEAR(std::hypot(p.x - circle->centre.x, p.y - circle->centre.y), circle->radius, 1e-6) << c.what;
    }
}

TEST_F(GeometryTest, FarCentreKeepsItsSide) {
    // The middle point lies a hair below the chord (y grows downwards): the
    // centre is far above it, and the other way round.
    std::optional<CircleThroughPoints> c = compute_circle_through_points({0, 0}, {10, 0.001}, {20, 0});
    ASSERT_TRUE(c);
    // The radius of 50000.0005 is measured from the middle point at y = 0.001, which puts the
    // centre at 0.001 - 50000.0005 = -49999.9995.
    EXPECT_NEAR(c->centre.y, -49999.9995, 1e-6);
    EXPECT_NEAR(c->centre.x, 10, 1e-6);
    c = compute_circle_through_points({0, 0}, {10, -0.001}, {20, 0});
    ASSERT_TRUE(c);
    EXPECT_NEAR(c->centre.y, 49999.9995, 1e-6);
}

TEST_F(GeometryTest, ArcAnglesRunAnticlockwiseThroughTheMiddlePoint) {
    // The ends are passed from left to right, yet the angles start at the right end: anticlockwise
    // from there the arc passes the top, as the middle point demands. The point straight above the
    // centre comes out as the arctangent of 100, about 89.43 degrees, and not as 90.
    const std::array<float, 3> a = compute_arc_angles_through_points({10, 0}, 0, 0, 10, -10, 20, 0);
    EXPECT_NEAR(a[0], 0, 1e-4);
    EXPECT_NEAR(a[1], std::atan(100.0) * 180 / M_PI, 1e-3);
    EXPECT_NEAR(a[2], 180, 1e-4);

    // Through the circle: the upper half circle, and the lower one the other
    // way round with the end raised by 360.
    std::optional<CircleThroughPoints> c = compute_circle_through_points({0, 0}, {10, -10}, {20, 0});
    ASSERT_TRUE(c);
    EXPECT_NEAR(c->angles[0], 0, 1e-4);
    EXPECT_NEAR(c->angles[2], 180, 1e-4);
    c = compute_circle_through_points({20, 0}, {10, 10}, {0, 0});
    ASSERT_TRUE(c);
    EXPECT_NEAR(c->angles[0], 180, 1e-4);
    // The wide tolerance leaves room for the middle angle to miss 270, as the one above misses 90
    // by about 0.57.
    EXPECT_NEAR(c->angles[1], 270, 1);
    EXPECT_NEAR(c->angles[2], 360, 1e-4);
}

// Tenths of a degree within one turn; what is no finite number gives 0.
TEST_F(GeometryTest, AngleTenthsStayWithinOneTurn) {
    struct Case { double degrees; int32_t want; };
    const double inf = std::numeric_limits<double>::infinity();
    // The sign is kept and whole turns are dropped: 725.3 leaves 5.3, hence 53. For 1e300 the
    // turns have to go before the conversion, because the value would not fit into an int32_t.
    for (Case c : {Case{0, 0}, Case{45.04, 450}, Case{-30, -300}, Case{725.3, 53}, Case{-725.3, -53},
                   Case{1e300, int32_t(std::nearbyint(std::fmod(1e300, 360.0) * 10))},
                   Case{std::numeric_limits<double>::quiet_NaN(), 0}, Case{inf, 0}, Case{-inf, 0}}) {
        const int32_t got = angle_tenths_in_turn(c.degrees);
        EXPECT_EQ(got, c.want) << c.degrees;
        // 3600 itself is allowed, since an angle just below a full turn can round up to it.
        EXPECT_LE(std::abs(got), 3600) << c.degrees;
    }
}

// One curve point through the three steps.
bool bspline_point(int n, int k, long double t, double& x, double& y) {
    return build_bspline_knots(n, k, t) && compute_bspline_basis(n, k, t) && evaluate_bspline_point(n, k, t, x, y);
}

// Writes from entry 0 on and leaves point_count alone; entries past the given points keep what
// they had.
void set_control_points(std::initializer_list<TPointD> points) {
    int i = 0;
    for (TPointD p : points) {
        store.point_buffer_x[size_t(i)] = p.x;
        store.point_buffer_y[size_t(i)] = p.y;
        ++i;
    }
}

TEST_F(GeometryTest, BsplineOfOrderTwoIsThePolyline) {
    set_control_points({{0, 0}, {10, 0}, {10, 10}});
    struct Case { long double t; double x, y; };
    // The parameter runs from 0 to n - k + 2 = 2, one unit for each leg, so 1.5 is halfway along
    // the second leg.
    for (Case c : {Case{0, 0, 0}, Case{0.5L, 5, 0}, Case{1, 10, 0}, Case{1.5L, 10, 5}, Case{2, 10, 10}}) {
        double x = -1, y = -1;
        ASSERT_TRUE(bspline_point(2, 2, c.t, x, y));
        EXPECT_NEAR(x, c.x, 1e-12);
        EXPECT_NEAR(y, c.y, 1e-12);
    }
}

TEST_F(GeometryTest, BsplineStartsAndEndsAtTheEndPoints) {
    set_control_points({{0, 0}, {10, 20}, {30, -5}, {40, 40}, {60, 10}, {70, 0}});
    const int n = 5;
    for (int k = 2; k <= 6; ++k) {
        double x = 0, y = 0;
        ASSERT_TRUE(bspline_point(n, k, 0, x, y)) << k;
        EXPECT_NEAR(x, 0, 1e-12);
        EXPECT_NEAR(y, 0, 1e-12);
        // The end of the parameter range, from 5 for order 2 down to 1 for order 6. The end itself
        // is accepted and gives the last control point.
        ASSERT_TRUE(bspline_point(n, k, n - k + 2, x, y)) << k;
        EXPECT_NEAR(x, 70, 1e-9) << k;
        EXPECT_NEAR(y, 0, 1e-9) << k;
        // The basis is a partition of unity inside the parameter range.
        for (long double t = 0.25L; t < n - k + 2; t += 0.5L) {
            ASSERT_TRUE(build_bspline_knots(n, k, t));
            ASSERT_TRUE(compute_bspline_basis(n, k, t));
            long double sum = 0;
            // The first k entries make up the basis at t. They have to add up to 1 for the curve
            // point to be a weighted mean of its control points.
            for (int i = 0; i < k; ++i) sum += geometry_state.bspline_basis[size_t(i)];
            EXPECT_NEAR(double(sum), 1.0, 1e-12) << k << " " << double(t);
        }
    }
}

TEST_F(GeometryTest, QuadraticBsplineAtAnInnerKnotIsTheMidpointOfTwoControlPoints) {
    set_control_points({{0, 0}, {10, 0}, {20, 10}, {30, 0}});
    double x = 0, y = 0;
    // With n = 3 and k = 3 the range is 0 to 2 and its inner knot is 1. The point is halfway
    // between (10, 0) and (20, 10).
    ASSERT_TRUE(bspline_point(3, 3, 1, x, y));
    EXPECT_NEAR(x, 15, 1e-12);
    EXPECT_NEAR(y, 5, 1e-12);
}

TEST_F(GeometryTest, BsplineRefusesWhatDoesNotFitItsTables) {
    double x = 0, y = 0;
    // Only the return value matters here: order 512 is the highest accepted. For n = 5 and k = 3
    // the range ends at 4, so 4.5 is refused just like a negative parameter or an order of 0.
    EXPECT_FALSE(bspline_point(600, 513, 0, x, y));
    EXPECT_TRUE(bspline_point(600, 512, 0, x, y));
    EXPECT_FALSE(bspline_point(5, 3, 4.5L, x, y));
    EXPECT_FALSE(bspline_point(5, 3, -0.1L, x, y));
    EXPECT_FALSE(bspline_point(5, 0, 0, x, y));
}

TEST_F(GeometryTest, CurvePointsAlongOneCurveEqualTheThreeSteps) {
    set_control_points({{0, 0}, {10, 20}, {30, -5}, {40, 40}, {60, 10}, {70, 0}, {75, 30}});
    const int n = 6;
    // Up and back down again, so that a span's knots must be built anew when
    // the parameter returns to it; 9 lies past the end and is refused.
    const long double ts[] = {0.0L, 0.3L, 1.0L, 2.7L, 3.1L, 1.5L, 0.2L, 9.0L, 2.0L};
    for (int k : {2, 3, 4, 7}) {
        struct Point { bool ok; double x, y; };
        // The expected points are worked out in a pass of their own. Both ways write to
        // geometry_state, and mixing them would replace the knots that knots_for says are there.
        std::vector<Point> expected;
        for (long double t : ts) {
            Point p{false, -1, -1};
            p.ok = bspline_point(n, k, t, p.x, p.y);
            expected.push_back(p);
        }
        // Remembers across calls which knots are currently built; -1 stands for none. It starts
        // anew for each order, since knots built for one k do not serve another.
        int knots_for = -1;
        for (size_t i = 0; i < std::size(ts); ++i) {
            double x = -1, y = -1;
            EXPECT_EQ(bspline_curve_point(n, k, ts[i], knots_for, x, y), expected[i].ok) << k << " " << i;
            // For order 7 the range ends at 1, so most of the parameters are refused there, not
            // just 9. The two ways have to agree on that as well.
            if (!expected[i].ok) continue;
            EXPECT_EQ(x, expected[i].x) << k << " " << i;
            EXPECT_EQ(y, expected[i].y) << k << " " << i;
        }
    }
}

// Also sets point_count, which set_control_points leaves alone.
void set_buffer(std::initializer_list<TPointD> points) {
    set_control_points(points);
    store.point_count = uint16_t(points.size());
}

TEST_F(GeometryTest, PolygonAreaOfTheUnitSquare) {
    state.sheet.drawing_scale = 1;
    state.sheet.display_unit_factor = 1;
    set_buffer({{0, 0}, {1, 0}, {1, 1}, {0, 1}});
    // The area function writes the first point again behind the last one, so the buffer needs room
    // for n + 1 points, while point_count stays as it was.
    EXPECT_DOUBLE_EQ(compute_polygon_area(0, 4), 1);
    EXPECT_EQ(store.point_buffer_x[4], 0);  // closed into entry n
    EXPECT_EQ(store.point_count, 4);
    // An outline that is already closed gives the same area, as the added closing edge has no
    // length. The next case runs the other way round and must still be positive.
    set_buffer({{0, 0}, {1, 0}, {1, 1}, {0, 1}, {0, 0}});
    EXPECT_DOUBLE_EQ(compute_polygon_area(0, 5), 1);
    set_buffer({{0, 0}, {0, 1}, {1, 1}, {1, 0}});
    EXPECT_DOUBLE_EQ(compute_polygon_area(0, 4), 1);
}

TEST_F(GeometryTest, PolygonAreaInUnitsOfMeasureAtTheLayerScale) {
    state.sheet.drawing_scale = 100;
    state.sheet.display_unit_factor = 0.001;  // metres
    set_buffer({{0, 0}, {10, 0}, {10, 10}, {0, 10}});
    // Each side is 10 * 100 * 0.001 = 1 in the unit of measure.
    EXPECT_DOUBLE_EQ(compute_polygon_area(0, 4), 1);

    // A polygon object on a layer with its own scale.
    state.layers.layer_scales[2] = 50;
    state.layers.current_layer = 2;
    set_buffer({{0, 0}, {10, 0}, {10, 10}});
    const int32_t p = test::add_view_polygon();
    // Back to layer 1, so that the scale of 50 can only come from the polygon's own layer.
    state.layers.current_layer = 1;
    set_buffer({{0, 0}, {10, 0}, {10, 10}, {0, 10}});
    // The object supplies the scale and the buffer supplies the points: the square now in the
    // buffer has sides of 10 * 50 * 0.001 = 0.5. The triangle stored in the object would give
    // 0.125. With 0 instead of an object the sheet's scale of 100 applies.
    EXPECT_DOUBLE_EQ(compute_polygon_area(p, 4), 0.25);
    EXPECT_DOUBLE_EQ(compute_polygon_area(0, 4), 1);

    // Three decimals.
    state.sheet.drawing_scale = 1;
    state.sheet.display_unit_factor = 1;
    set_buffer({{0, 0}, {1, 0}, {0, 2.0 / 3}});
    // The triangle's area is 1 * (2 / 3) / 2 = 0.3333..., which is rounded to 0.333.
    EXPECT_DOUBLE_EQ(compute_polygon_area(0, 3), 0.333);
    EXPECT_EQ(compute_polygon_area(0, 1), 0);
}

}  // namespace
