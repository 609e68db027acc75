// An outline of more points than a polygon holds, thinned to the polygon's
// size: it still goes all the way round, in its own order, and bounds the
// area it bounded; one that fits comes back as it is.

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "exchange/outline_thinning.h"

namespace zk {
namespace {

double area(const std::vector<TPointD>& v) {
    double a = 0;
    for (size_t i = 0; i < v.size(); ++i) {
        const TPointD& p = v[i];
        const TPointD& q = v[(i + 1) % v.size()];
        a += p.x * q.y - q.x * p.y;
    }
    return std::fabs(a / 2);
}

TEST(OutlineThinning, ATooLongOutlineKeepsItsOrderAndItsArea) {
    struct Case {
        const char* name;
        double turns, inner, outer;  // radius from inner to outer over the turns
    } cases[] = {
        {"circle", 1, 1000, 1000},
        // A spiral closed by the straight line back to its start: the shape
        // that peels one point
        // per pass off a rule that splits at the farthest point.
        {"spiral", 50, 10, 1000},
    };
    constexpr size_t n = 60000, capacity = 4096;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<TPointD> v(n);
        for (size_t i = 0; i < n; ++i) {
            const double t = double(i) / double(n);
            const double r = c.inner + (c.outer - c.inner) * t, a = 2 * M_PI * c.turns * t;
            v[i] = {r * std::cos(a), r * std::sin(a)};
        }
        const std::vector<TPointD> out = thin_outline(v, capacity);
        ASSERT_EQ(out.size(), capacity);
        // A subsequence of the outline: every point kept is one of it, in order.
        size_t at = 0;
        for (const TPointD& p : out) {
            while (at < n && (v[at].x != p.x || v[at].y != p.y)) ++at;
            ASSERT_LT(at, n) << "a point out of order or not of the outline";
            ++at;
        }
        EXPECT_NEAR(area(out), area(v), 0.001 * area(v));
    }
}

TEST(OutlineThinning, AnOutlineThatFitsComesBackAsItIs) {
    const std::vector<TPointD> v = {{0, 0}, {10, 0}, {10, 10}, {5, 10.000001}, {0, 10}};
    EXPECT_EQ(thin_outline(v, 5).size(), 5u);
    EXPECT_EQ(thin_outline(v, 4).size(), 4u);
    // The point that changes the area least is the one that goes.
    const std::vector<TPointD> four = thin_outline(v, 4);
    EXPECT_EQ(four[3].x, 0);
    EXPECT_EQ(four[3].y, 10);
}

}  // namespace
}  // namespace zk
