#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <vector>

#include <QImage>

#include "model/state/state.h"
#include "model/store/object_store.h"
#include "platform/qt_canvas.h"
#include "platform/recording_canvas.h"
#include "render/gradient_fills.h"
#include "render_pass.h"
#include "test_support.h"

namespace zk {
namespace {

constexpr TColor black = rgb(0, 0, 0);
constexpr TColor white = rgb(255, 255, 255);
constexpr TColor red = rgb(255, 0, 0);
constexpr TColor green = rgb(0, 255, 0);
constexpr TColor blue = rgb(0, 0, 255);

class GradientTest : public ::testing::Test {
protected:
    void SetUp() override {
        test::reset_model();
        image_ = QImage(300, 300, QImage::Format_RGB32);
        image_.fill(Qt::white);
    }

    static void points(std::initializer_list<TPointD> list) {
        point_buffer_clear();
        for (const TPointD& p : list) point_buffer_append(p.x, p.y);
    }
    // A regular polygon of n points about (cx, cy).
    static void ring(double cx, double cy, double r, int n) {
        for (int k = 0; k < n; ++k) {
            const double a = 2 * M_PI * k / n;
            point_buffer_append(cx + r * std::cos(a), cy - r * std::sin(a));
        }
    }

    template <class F>
    void paint(F&& f, DrawTarget target = DrawTarget::other) {
        QtCanvas canvas(image_, target);
        f(passes.on(canvas));
    }
    RenderContext& on(Canvas& canvas) { return passes.on(canvas); }
    TColor at(int x, int y) const {
        const QRgb c = image_.pixel(x, y);
        return rgb(uint8_t(qRed(c)), uint8_t(qGreen(c)), uint8_t(qBlue(c)));
    }
    static int grey(TColor c) { return colour_red(c); }

    QImage image_;
    test::RenderPasses passes;
};

TEST_F(GradientTest, LinearRunsAcrossTheParallelogram) {
    points({{0, 0}, {200, 0}, {200, 100}});
    paint([](RenderContext& c) { draw_linear_gradient(c, 3, black, white); });
    EXPECT_LT(grey(at(2, 50)), 10);
    EXPECT_GT(grey(at(197, 50)), 245);
    EXPECT_NEAR(grey(at(100, 50)), 128, 3);
    EXPECT_EQ(at(100, 150), white);  // outside the parallelogram
    EXPECT_EQ(store.point_count, 3);  // the outline stays in the buffer
}

TEST_F(GradientTest, StepCounts) {
    RecordingCanvas canvas(2000, 200);
    points({{0, 0}, {1000, 0}, {1000, 100}});
    draw_linear_gradient(on(canvas), 3, black, white);
    EXPECT_EQ(canvas.count(CanvasOp::polygon), 255u);
    canvas.calls.clear();
    points({{0, 0}, {100, 0}, {100, 100}});
    draw_linear_gradient(on(canvas), 3, black, white);
    EXPECT_EQ(canvas.count(CanvasOp::polygon), 100u);
    canvas.calls.clear();
    draw_linear_gradient(on(canvas), 3, red, red);  // equal colours still paint two strips
    EXPECT_EQ(canvas.count(CanvasOp::polygon), 2u);
    canvas.calls.clear();
    // Polygon steps follow the size of the vertices, at most 255.
    points({{0, 0}, {40, 0}, {40, 30}, {0, 30}, {20, 15}});
    draw_polygon_gradient(on(canvas), 5, red, red);
    EXPECT_EQ(canvas.count(CanvasOp::polygon), 40u);
    canvas.calls.clear();
    points({{-900, 0}, {900, 0}, {0, 10}, {0, 5}});
    draw_polygon_gradient(on(canvas), 4, red, blue);
    EXPECT_EQ(canvas.count(CanvasOp::polygon), 255u);
    // Too few points for the type: nothing, no fault.
    canvas.calls.clear();
    points({{0, 0}, {10, 0}});
    draw_linear_gradient(on(canvas), 2, red, blue);
    draw_rectangular_gradient(on(canvas), 7, red, blue);
    draw_ring_gradient(on(canvas), 71, red, blue);
    draw_polygon_gradient(on(canvas), -3, red, blue);
    draw_gradient_of_type(on(canvas), 9, 2, red, blue);
    EXPECT_TRUE(canvas.calls.empty());
}

TEST_F(GradientTest, RectangularEndsInTheInnerQuadrilateral) {
    points({{0, 0}, {200, 0}, {200, 200}, {0, 200}, {80, 80}, {120, 80}, {120, 120}, {80, 120}});
    paint([](RenderContext& c) { draw_rectangular_gradient(c, 8, red, blue); });
    EXPECT_GT(colour_red(at(2, 2)), 245);
    EXPECT_LT(colour_blue(at(2, 2)), 10);
    EXPECT_GT(colour_blue(at(100, 100)), 245);  // the inner region takes the last step
    EXPECT_LT(colour_red(at(100, 100)), 10);
}

TEST_F(GradientTest, PolygonAndCircularShrinkTowardsTheCentre) {
    points({{20, 20}, {180, 20}, {180, 180}, {20, 180}, {100, 100}});
    paint([](RenderContext& c) { draw_gradient_of_type(c, 3, 5, white, black); });
    EXPECT_GT(grey(at(22, 100)), 245);
    EXPECT_LT(grey(at(100, 100)), 10);
    EXPECT_NEAR(grey(at(60, 100)), 128, 5);  // half way to the centre

    image_.fill(Qt::white);
    point_buffer_clear();
    ring(150, 150, 100, 72);
    point_buffer_append(150, 150);
    paint([](RenderContext& c) { draw_gradient_of_type(c, 5, 73, white, black); });
    EXPECT_GT(grey(at(248, 150)), 240);
    EXPECT_LT(grey(at(150, 150)), 10);
    EXPECT_EQ(at(150, 255), white);
}

TEST_F(GradientTest, SplineStepsAreFilledCurves) {
    points({{20, 20}, {180, 20}, {180, 180}, {20, 180}, {20, 20}, {100, 100}});
    paint([](RenderContext& c) { draw_spline_gradient(c, 6, white, black); });
    EXPECT_LT(grey(at(100, 100)), 10);
    EXPECT_GT(grey(at(100, 28)), 200);
    EXPECT_EQ(at(3, 3), white);  // the curve lies inside its control polygon
    EXPECT_EQ(store.point_buffer_x[5], 100);  // the outline is put back
}

TEST_F(GradientTest, RadialFromOuterToInnerRing) {
    point_buffer_clear();
    ring(150, 150, 120, 36);
    ring(150, 150, 20, 36);
    paint([](RenderContext& c) { draw_gradient_of_type(c, 6, 72, red, blue); });
    EXPECT_GT(colour_red(at(267, 150)), 240);
    EXPECT_GT(colour_blue(at(150 + 22, 150)), 220);
    EXPECT_GT(colour_blue(at(150, 150)), 220);  // the inner ring ends in the colour nearest c2
    const TColor middle = at(150 + 70, 150);
    EXPECT_NEAR(colour_red(middle), colour_blue(middle), 40);

    // 121 + 121 points: the step count follows the colours.
    RecordingCanvas canvas(300, 300);
    point_buffer_clear();
    ring(150, 150, 120, 121);
    ring(150, 150, 20, 121);
    draw_ring_gradient(on(canvas), 242, rgb(0, 0, 0), rgb(0, 60, 0));
    EXPECT_EQ(canvas.count(CanvasOp::polygon), 60u);
    EXPECT_EQ(canvas.calls.back().points.size(), 121u);
}

TEST_F(GradientTest, HlsStepsRoundTheColourCircle) {
    // Hues: blue 0, red 120, green 240.
    const GradientColourSteps direct(red, green, true, false);
    const GradientColourSteps wrapped(red, green, true, true);
    auto near = [](TColor c, int r, int g, int b) {
        return std::abs(colour_red(c) - r) < 6 && std::abs(colour_green(c) - g) < 6 && std::abs(colour_blue(c) - b) < 6;
    };
    EXPECT_TRUE(near(direct.colour(0, 4), 255, 0, 0));
    // Half way: hue 180 between red and green, or 360 (blue) the other way round.
    EXPECT_TRUE(near(direct.colour(2, 4), 255, 255, 0));
    EXPECT_TRUE(near(wrapped.colour(2, 4), 0, 0, 255));
    // A quarter of the way the other way round: hue 420, that is 60, between
    // blue and red.
    EXPECT_TRUE(near(wrapped.colour(1, 4), 255, 0, 255));
    // The hue wraps from 360 to 0 without a jump.
    for (int i = 1; i < 240; ++i) {
        const TColor c = wrapped.colour(i, 240), p = wrapped.colour(i - 1, 240);
        const int change = std::abs(colour_red(c) - colour_red(p)) + std::abs(colour_green(c) - colour_green(p)) +
                           std::abs(colour_blue(c) - colour_blue(p));
        EXPECT_LE(change, 12) << i;
    }

    // HLS steps in the area: the middle of a red-to-green linear gradient is yellowish.
    points({{0, 0}, {240, 0}, {240, 100}});
    paint([](RenderContext& c) {
        c.gradient_in_hls = true;
        draw_linear_gradient(c, 3, red, green);
    });
    const TColor mid = at(120, 50);
    EXPECT_GT(colour_red(mid), 200);
    EXPECT_GT(colour_green(mid), 200);
    paint([](RenderContext& c) {
        c.gradient_in_hls = c.gradient_hue_wrap = true;
        draw_linear_gradient(c, 3, red, green);
    });
    EXPECT_GT(colour_blue(at(120, 50)), 200);
}

TEST_F(GradientTest, TransparentGradientBlendsIntoTheTarget) {
    points({{10, 10}, {110, 10}, {110, 60}});
    paint([](RenderContext& c) { draw_transparent_gradient(c, 1, 3, black, black, 128); }, DrawTarget::back_buffer);
    EXPECT_NEAR(grey(at(50, 30)), 127, 1);  // about the mean of white and black
    EXPECT_EQ(at(50, 80), white);
    EXPECT_EQ(at(5, 30), white);

    // On a coloured target, any canvas.
    image_.fill(QColor(0, 0, 255));
    points({{10, 10}, {110, 10}, {110, 60}});
    paint([](RenderContext& c) { draw_transparent_gradient(c, 1, 3, red, red, 255); });
    EXPECT_EQ(at(50, 30), red);  // full weight
    EXPECT_EQ(at(50, 80), blue);
    paint([](RenderContext& c) { draw_transparent_gradient(c, 1, 3, red, red, 1); }, DrawTarget::back_buffer);
    EXPECT_EQ(at(50, 80), blue);
}

}  // namespace
}  // namespace zk
