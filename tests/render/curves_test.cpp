#include <gtest/gtest.h>

#include <cmath>

#include "model/geometry/curves.h"
#include "model/state/state.h"
#include "model/store/object_store.h"
#include "render/renderer.h"
#include "test_support.h"

using namespace zk;

namespace {

class CurvesTest : public ::testing::Test {
protected:
    void SetUp() override {
        test::reset_model();
    }
    static void put(int i, double x, double y) {
        store.point_buffer_x[size_t(i)] = x;
        store.point_buffer_y[size_t(i)] = y;
    }
};

TEST_F(CurvesTest, RoundingIsHalfEvenAndHeldInRange) {
    EXPECT_EQ(round_px(2.5), 2);
    EXPECT_EQ(round_px(3.5), 4);
    EXPECT_EQ(round_px(-2.5), -2);
    EXPECT_EQ(round_px(1e300), INT32_MAX);
    EXPECT_EQ(round_px(-1e300), INT32_MIN);
    EXPECT_EQ(round_px(std::nan("")), 0);
}

TEST_F(CurvesTest, EllipsePointsRunAnticlockwiseOnTheScreen) {
    double x, y;
    ellipse_point(100, 100, 50, 20, 0, 0, x, y);
    EXPECT_NEAR(x, 150, 1e-4);
    EXPECT_NEAR(y, 100, 1e-4);
    ellipse_point(100, 100, 50, 20, 0, 90, x, y);  // up on the screen
    EXPECT_NEAR(x, 100, 1e-4);
    EXPECT_NEAR(y, 80, 1e-4);
    ellipse_point(100, 100, 50, 20, 90, 0, x, y);  // turned a quarter: the x radius points up
    EXPECT_NEAR(x, 100, 1e-4);
    EXPECT_NEAR(y, 50, 1e-4);
}

TEST_F(CurvesTest, ArcStepsFollowTheSizeWithinLimits) {
    // P = 2·100·π; solid arcs take about 3 pixels per step.
    EXPECT_NEAR(arc_angle_step(100, 100, 3, 1, 20), 360 / (200 * M_PI / 3), 1e-9);
    EXPECT_EQ(arc_angle_step(1000, 1000, 3, 1, 20), 1);   // held at the lower limit
    EXPECT_EQ(arc_angle_step(0.1, 0.1, 3, 1, 20), 20);    // P < 1: 360, held at 20
    // Steps start + s ... while t < end - s; the first only before the end.
    EXPECT_EQ(arc_step_count(0, 90, 10), 7);  // 10 .. 70, then the end
    EXPECT_EQ(arc_step_count(0, 5, 10), 0);
    EXPECT_EQ(arc_step_count(0, 15, 10), 1);
    EXPECT_LE(arc_step_count(0, 1e30, 1), 722);  // bad angles stay bounded
}

TEST_F(CurvesTest, BezierRunsFromFirstToFourthControlPoint) {
    put(0, 10, 10);
    put(1, 60, 200);
    put(2, 140, -50);
    put(3, 190, 90);
    ASSERT_TRUE(compute_bspline_curve(4, 3, bspline_step_count(4, false), false));
    const int n = state.curve.curve_point_count;
    ASSERT_GT(n, 8);
    EXPECT_EQ(state.curve.curve_points_x[1], 10);
    EXPECT_EQ(state.curve.curve_points_y[1], 10);
    EXPECT_EQ(state.curve.curve_points_x[size_t(n)], 190);
    EXPECT_EQ(state.curve.curve_points_y[size_t(n)], 90);
    // The curve moves on from the start and nears the end smoothly.
    EXPECT_NEAR(state.curve.curve_points_x[size_t(n - 1)], 190, 25);
}

TEST_F(CurvesTest, OrderTwoIsThePolylineThroughTheControlPoints) {
    put(0, 0, 0.5);
    put(1, 100, 0.5);
    put(2, 100, 100);
    ASSERT_TRUE(compute_bspline_curve(3, 2, 20, false));
    for (int i = 1; i <= state.curve.curve_point_count; ++i) {
        const double x = state.curve.curve_points_x[size_t(i)], y = state.curve.curve_points_y[size_t(i)];
        const bool on_first = std::fabs(y - 0.5) < 1e-9 && x >= -1e-9 && x <= 100 + 1e-9;
        const bool on_second = std::fabs(x - 100) < 1e-9 && y >= 0.5 - 1e-9 && y <= 100 + 1e-9;
        EXPECT_TRUE(on_first || on_second) << i << ": " << x << ", " << y;
    }
}

TEST_F(CurvesTest, StepCounts) {
    for (int i = 0; i < 4; ++i) put(i, i * 400.0, 0);  // control polygon 1200 pixels
    EXPECT_EQ(bspline_step_count(4, false), 150);      // one step per 8 pixels
    state.display.full_resolution_curves = 1;
    EXPECT_EQ(bspline_step_count(4, false), 1000);  // at most 1000
    state.display.full_resolution_curves = 0;
    CurveSteps rule;
    rule.preview_limit = true;
    EXPECT_EQ(bspline_step_count(4, false, rule), 100);  // the spline tool's preview
    EXPECT_EQ(bspline_step_count(4, true), 1024);        // dashed curves
    rule = {};
    rule.adaptive = false;
    EXPECT_EQ(bspline_step_count(4, false, rule), 4);  // fast freehand display: one per control point
    for (int i = 0; i < 4; ++i) put(i, i, 0);
    EXPECT_EQ(bspline_step_count(4, false), 8);  // at least twice the control points
    put(1, 1e78, 0);  // one control point of a damaged file, far beyond any integer
    EXPECT_EQ(bspline_step_count(4, false), 1000);
}

// A dashed curve takes 1026 points and a curve of many control points twice
// their number: the buffers grow instead of being written past.
TEST_F(CurvesTest, LongCurvesNeverOverrunTheCurveBuffers) {
    for (int i = 0; i < 4; ++i) put(i, 10 + i * 50.0, 10 + (i % 2) * 80.0);
    ASSERT_TRUE(compute_bspline_curve(4, 3, bspline_step_count(4, true), false));
    EXPECT_GT(state.curve.curve_point_count, curve_point_capacity);
    EXPECT_LT(size_t(state.curve.curve_point_count), state.curve.curve_points_x.size());

    const int count = 5000;
    for (int i = 0; i < count; ++i) put(i, 1 + i * 0.5, 1 + (i % 7));
    ASSERT_TRUE(compute_bspline_curve(count, 3, bspline_step_count(count, false), true));
    EXPECT_GE(state.curve.curve_point_count, 2 * count);
    EXPECT_EQ(state.curve.curve_points_x[size_t(state.curve.curve_point_count)], store.point_buffer_x[size_t(state.curve.curve_point_count - 1)]);

    // A curve whose doubled last point has no room is refused.
    EXPECT_FALSE(compute_bspline_curve(point_buffer_capacity, 3, 10, false));
    EXPECT_EQ(state.curve.curve_point_count, 0);
}

}  // namespace
