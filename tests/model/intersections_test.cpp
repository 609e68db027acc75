/*
 * Checks where a straight line meets an elliptical arc and where two arcs meet, against crossings
 * worked out by hand. Each test puts lines and arcs into a freshly reset model, hands their object
 * numbers to the intersection functions and looks at the returned count, points and coincident
 * flag. The order of the returned points is left open, since has_point searches for each expected
 * one. Angles are in degrees with y pointing down, so 0 to 180 covers the half with negative y.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "model/edits/creators.h"
#include "model/geometry/intersections.h"
#include "model/state/state.h"
#include "model/store/object_store.h"
#include "test_support.h"
#include "view_lines.h"

using namespace zk;

namespace {

class Intersections : public ::testing::Test {
protected:
    void SetUp() override { test::reset_model(); }
    int32_t line(double x1, double y1, double x2, double y2) { return test::add_view_line(0, x1, y1, x2, y2); }
    int32_t arc(double cx, double cy, double rx, double ry, float s = 0, float e = 360, float rot = 0) {
        return test::add_view_arc(0, cx, cy, rx, ry, s, e, rot);
    }
};

// Looks through the stored() points only and accepts one whose distance from q is at most tol.
bool has_point(const StepwiseIntersections& r, TPointD q, double tol = 1e-9) {
    for (int32_t k = 0; k < r.stored(); ++k)
        if (std::hypot(r.points[size_t(k)].x - q.x, r.points[size_t(k)].y - q.y) <= tol) return true;
    return false;
}

TEST_F(Intersections, LineAndArc) {
    struct Case {
        const char* name;
        double x1, y1, x2, y2;                     // the line, taken as endless
        double cx, cy, rx, ry, start, end, rot;   // the arc
        bool whole;
        std::vector<TPointD> expected;
    };
    const double h = std::sqrt(100.0 - 36.0);  // 8
    // In the turned ellipse row the line runs along the long half axis of 10, turned by 45
    // degrees. The crossings therefore lie 10 / sqrt(2), about 7.07, from the centre in both x and
    // y, whatever the short half axis.
    const std::vector<Case> cases = {
        {"through a circle", -20, 6, 20, 6, 0, 0, 10, 10, 0, 360, 0, false, {{-h, 6}, {h, 6}}},
        {"short line, endless all the same", -1, 6, 1, 6, 0, 0, 10, 10, 0, 360, 0, false, {{-h, 6}, {h, 6}}},
        {"on the axis x = 0", 0, -20, 0, 20, 0, 0, 10, 10, 0, 360, 0, false, {{0, -10}, {0, 10}}},
        {"a small circle, both crossings", -1, 0, 1, 0, 0, 0, 0.4, 0.4, 0, 360, 0, false, {{-0.4, 0}, {0.4, 0}}},
        {"the upper half only", -20, -6, 20, -6, 0, 0, 10, 10, 0, 180, 0, false, {{-h, -6}, {h, -6}}},
        {"the lower half missed", -20, -6, 20, -6, 0, 0, 10, 10, 180, 360, 0, false, {}},
        {"the lower half taken whole", -20, -6, 20, -6, 0, 0, 10, 10, 180, 360, 0, true, {{-h, -6}, {h, -6}}},
        {"a turned ellipse along its axis", 0, 0, 1, -1, 0, 0, 10, 5, 0, 360, 45, false,
         {{10 / std::sqrt(2.0), -10 / std::sqrt(2.0)}, {-10 / std::sqrt(2.0), 10 / std::sqrt(2.0)}}},
        {"missing", -20, 20, 20, 20, 0, 0, 10, 10, 0, 360, 0, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int32_t l = line(c.x1, c.y1, c.x2, c.y2);
        const int32_t a = arc(c.cx, c.cy, c.rx, c.ry, float(c.start), float(c.end), float(c.rot));
        const StepwiseIntersections r = intersect_line_arc_stepwise(l, a, c.whole);
        // The equal count rules out surplus points, which the search for the expected ones alone
        // would let through.
        EXPECT_EQ(r.count, int32_t(c.expected.size()));
        for (TPointD q : c.expected) EXPECT_TRUE(has_point(r, q, 1e-7)) << q.x << ',' << q.y;
    }
    // Other kinds: nothing.
    const int32_t l = line(0, 0, 1, 0);
    // A line given in place of the arc must yield a count of 0.
    EXPECT_EQ(intersect_line_arc_stepwise(l, l).count, 0);
}

TEST_F(Intersections, TwoArcs) {
    // Two circles of radius 10 with centres 10 apart cross midway at x = 5, at the height 10 *
    // sin(60°), about 8.66.
    const double h = 10 * std::sin(M_PI / 3);
    const int32_t a = arc(0, 0, 10, 10), b = arc(10, 0, 10, 10);
    StepwiseIntersections r = intersect_arcs_stepwise(a, b);
    EXPECT_EQ(r.count, 2);
    EXPECT_TRUE(has_point(r, {5, h}, 1e-7));
    EXPECT_TRUE(has_point(r, {5, -h}, 1e-7));
    // Only the crossings within both arcs' extents.
    const int32_t upper = arc(10, 0, 10, 10, 0, 180);
    r = intersect_arcs_stepwise(a, upper);
    // The second arc now has only its half with negative y, so (5, h) drops out and (5, -h) stays.
    EXPECT_EQ(r.count, 1);
    EXPECT_TRUE(has_point(r, {5, -h}, 1e-7));
    // The same circle twice: coincident, no crossings.
    const int32_t same = arc(0, 0, 10, 10, 90, 200);
    // The extents differ, 0 to 360 against 90 to 200, yet sharing one ellipse is enough for
    // coincident.
    r = intersect_arcs_stepwise(a, same);
    EXPECT_EQ(r.count, 0);
    EXPECT_TRUE(r.coincident);
    // A circle and an ellipse crossing four times: all four are given.
    const int32_t e = arc(0, 0, 14, 6);
    r = intersect_arcs_stepwise(a, e);
    EXPECT_EQ(r.count, 4);
    EXPECT_FALSE(r.coincident);
    // x^2 + y^2 = 100 and x^2 / 196 + y^2 / 36 = 1: y^2 = 21.6, x^2 = 78.4.
    const double x = std::sqrt(78.4), y = std::sqrt(21.6);
    for (TPointD q : {TPointD{x, y}, {-x, y}, {-x, -y}, {x, -y}}) EXPECT_TRUE(has_point(r, q, 1e-7)) << q.x << ',' << q.y;
}

}  // namespace
