/*
 * Checks rounding to whole numbers and the mapping between drawing units and screen pixels. A
 * pixel is the drawing coordinate minus the view origin, divided by the zoom, so the zoom counts
 * drawing units per pixel. Most tests build a ViewTransform by hand as zoom, origin x, origin y
 * and angle; two go through the global program state and must restore it.
 */
#include <cmath>
#include <cstdint>
#include <limits>

#include <gtest/gtest.h>

#include "model/geometry/view_transform.h"
#include "model/state/state.h"

namespace zk {
namespace {

constexpr int32_t i32_max = std::numeric_limits<int32_t>::max();
constexpr int32_t i32_min = std::numeric_limits<int32_t>::min();
constexpr double inf = std::numeric_limits<double>::infinity();

TEST(RoundI32, FollowsTheOneRule) {
    // Rounding comes before the range check matters: 2147483646.6 rounds up to exactly the largest
    // value, while 2147483648.0 is one too many and is held there.
    struct Case {
        double in;
        int32_t out;
    } cases[] = {
        // finite values
        {0.0, 0}, {-0.0, 0}, {1.2, 1}, {-1.2, -1}, {1.7, 2}, {-1.7, -2}, {123456.49, 123456},
        // halves go to the even neighbour
        {0.5, 0}, {1.5, 2}, {2.5, 2}, {-0.5, 0}, {-1.5, -2}, {-2.5, -2},
        // the ends of the range and beyond
        {2147483646.6, i32_max}, {2147483647.0, i32_max}, {2147483648.0, i32_max}, {1e12, i32_max},
        {-2147483647.4, -2147483647}, {-2147483648.0, i32_min}, {-2147483649.0, i32_min}, {-1e12, i32_min},
        {std::numeric_limits<double>::max(), i32_max}, {std::numeric_limits<double>::lowest(), i32_min},
        // infinities saturate, NaN has a defined value
        {inf, i32_max}, {-inf, i32_min}, {std::nan(""), 0}, {-std::nan(""), 0},
    };
    for (const Case& c : cases) EXPECT_EQ(round_i32(c.in), c.out) << "input " << c.in;
}

TEST(RoundCanvasPx, HoldsTheRuleInsideTheCanvasRange) {
    // The limit here is one thousand million either way, tighter than the 32-bit range, so 5e9
    // gives 1000000000.
    struct Case {
        double in;
        int32_t out;
    } cases[] = {
        {2.5, 2}, {-3.5, -4}, {999999999.4, 999999999}, {1e9, 1000000000}, {5e9, 1000000000},
        {-5e9, -1000000000}, {inf, 1000000000}, {-inf, -1000000000}, {std::nan(""), 0},
    };
    for (const Case& c : cases) EXPECT_EQ(round_canvas_px(c.in), c.out) << "input " << c.in;
}

TEST(ViewTransform, ConvertsBetweenPixelsAndDrawingUnits) {
    const ViewTransform v{2.5, 100, -40, 30};
    // (125 - 100) / 2.5 = 10, and back 10 * 2.5 + 100 = 125. The angle of 30 plays no part in
    // these results.
    EXPECT_DOUBLE_EQ(v.pixel_x(125), 10);
    EXPECT_DOUBLE_EQ(v.pixel_y(-40), 0);
    EXPECT_DOUBLE_EQ(v.drawing_x(10), 125);
    EXPECT_DOUBLE_EQ(v.drawing_y(-4), -50);
    const TPointD p = v.drawing(v.pixel({333, 777}));
    EXPECT_DOUBLE_EQ(p.x, 333);
    EXPECT_DOUBLE_EQ(p.y, 777);
    // Plain lengths are only scaled; the origin is not subtracted.
    EXPECT_DOUBLE_EQ(v.pixels(25), 10);
    EXPECT_DOUBLE_EQ(v.units(10), 25);
    EXPECT_DOUBLE_EQ(v.origin_pixels_x(), 40);
    EXPECT_DOUBLE_EQ(v.origin_pixels_y(), -16);
}

TEST(ViewTransform, UsableOnlyWithAPositiveFiniteZoom) {
    // The extra parentheses keep the macro from splitting its argument at the commas inside the
    // braces.
    for (double z : {0.0, -1.0, inf, std::nan("")}) EXPECT_FALSE((ViewTransform{z, 0, 0, 0}.usable())) << z;
    EXPECT_TRUE((ViewTransform{1e-9, 0, 0, 0}.usable()));
}

TEST(ViewTransform, CurrentViewReadsTheSurfaceView) {
    // The whole state is copied and put back at the end. The checks are EXPECT, not ASSERT, so a
    // failed one still reaches the restore.
    const ProgramState saved = state;
    state.view.zoom_factor = 4;
    state.view.view_origin = {-20, 300};
    state.sheet.user_axes_angle = 12.5f;
    EXPECT_EQ(current_view(), (ViewTransform{4, -20, 300, 12.5f}));
    state = saved;
}

TEST(ViewTransform, SetCurrentViewWritesZoomAndOriginOnly) {
    const ProgramState saved = state;
    // The angle is set beforehand to show that it survives the call unchanged.
    state.sheet.user_axes_angle = 7;
    set_current_view(0.25, {10.5, -3.25});
    EXPECT_EQ(current_view(), (ViewTransform{0.25, 10.5, -3.25, 7}));
    state = saved;
}

TEST(ViewTransform, GuardedConversionsNeverDivideByNothing) {
    for (double z : {0.0, -2.0, inf, std::nan("")}) {
        const ViewTransform v{z, 100, 50, 0};
        EXPECT_EQ(v.safe_zoom(), 1) << z;
        // An unusable zoom is replaced by 1 and the origin kept, so (130 - 100) / 1 = 30.
        EXPECT_DOUBLE_EQ(v.guarded().pixel_x(130), 30) << z;
        EXPECT_DOUBLE_EQ(v.guarded().origin_y, 50) << z;
    }
    EXPECT_EQ((ViewTransform{2.5, 0, 0, 0}.safe_zoom()), 2.5);
}

TEST(ViewTransform, AbsolutePixelsAreDrawingUnitsOverTheZoom) {
    // Grip points and last_point are held this way: a zoom rescales them,
    // a scroll leaves them.
    const ViewTransform v{0.5, 1000, 200.5, 0};
    // Absolute x is 1010 / 0.5 = 2020; taking off the origin's 1000 / 0.5 = 2000 leaves pixel 20.
    // A zoom of 0.5 and these coordinates are exact in binary, which allows comparing with
    // EXPECT_EQ.
    const TPointD drawing{1010, 205.5};
    EXPECT_EQ(v.absolute(drawing), (TPointD{2020, 411}));
    EXPECT_EQ(v.pixel_of_absolute(v.absolute(drawing)), v.pixel(drawing));
    EXPECT_EQ(v.absolute_of_pixel(v.pixel(drawing)), v.absolute(drawing));
    EXPECT_EQ(v.whole_pixel_x(1010.3), 21);  // 20.6
    EXPECT_EQ(v.whole_pixel_y(201.75), 2);   // 2.5, halves to even
}

}  // namespace
}  // namespace zk
