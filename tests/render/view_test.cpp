/*
 * Checks how zooming changes the view's scale, origin and scroll bars, and that a construction in
 * progress stays at its place on the drawing meanwhile. The tests work through globals: they set
 * state.view, call a zoom or sync function, then read back the view and what the installed service
 * callbacks recorded. Zoom is in drawing units per pixel, so zooming in makes the number smaller.
 * The redraw callback overwrites the working values, so finding them intact after a zoom shows
 * that they were carried over the redraw. The fixture resets the globals first, because state left
 * by one test would otherwise reach the next.
 */
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "mainwindow/tool_dispatch.h"
#include "model/edits/creators.h"
#include "model/geometry/curves.h"
#include "model/geometry/view_transform.h"
#include "model/state/services.h"
#include "model/state/state.h"
#include "model/store/object_store.h"
#include "render/view.h"
#include "test_support.h"
#include "tools/element/working_values.h"
#include "view_lines.h"

using namespace zk;

namespace {

// Gives each test an 800 by 600 surface at zoom 1 with the origin at (1000, 1000), so the view
// shows 1000..1800 by 1000..1600 and its centre is (1400, 1300). Many expected values below are
// worked out from these numbers. The counters need no reset, since gtest builds a new fixture
// object for each test.
class ViewTest : public ::testing::Test {
protected:
    void SetUp() override {
        test::reset_model();
        services = Services{};
        view_state = ViewState{};
        // Reads the member at each call, so a test can resize the surface halfway just by
        // assigning to it.
        services.surface_size = [this] { return surface; };
        services.set_scroll_bars = [this](const ScrollBarSetting& h, const ScrollBarSetting& v) {
            // Sampled inside the callback because the flag is back at 0 once the sync returns;
            // afterwards there would be nothing left to see.
            bars_set_while_syncing = view_state.scroll_bars_syncing == 1;
            hbar = h;
            vbar = v;
        };
        services.redraw = [this] {
            ++redraws;
            // The redraw reads every arc it draws into the working values.
            element_work().radius_x = element_work().radius_y = element_work().radius = 999;
            element_work().angles = {11, 22, 33};
        };
        services.show_first_named_view = [this] { ++first_tab_shown; };
        state.view.zoom_factor = 1.0;
        state.view.view_origin = {1000, 1000};
        store.undo_step_current = 1;  // created objects are live
    }
    // The callbacks capture this, and some tests add ones that capture their own locals by
    // reference. The global must let go of them before the fixture is destroyed, or a later call
    // would reach dead objects.
    void TearDown() override { services = Services{}; }

    SurfaceSize surface{800, 600};
    ScrollBarSetting hbar, vbar;
    bool bars_set_while_syncing = false;
    int redraws = 0;
    int first_tab_shown = 0;
};

// ---- the transform

TEST_F(ViewTest, PixelAndDrawingPositionsRoundTripAtSeveralZoomsAndOrigins) {
    // The first and last zooms are the two limits for an 800-pixel-wide surface. Negative origins
    // and pixels outside the surface belong here too: the transform itself clamps nothing. For
    // zoom 1.25, origin (2345, 4567) and pixel (400.5, 17.25) the drawing position is (2845.625,
    // 4588.5625).
    const double zooms[] = {0.0125, 0.5, 1.0, 1.25, 7.3, 12.5};
    const TPointD origins[] = {{0, 0}, {2345, 4567}, {-10, 9000}};
    const TPointD pixels[] = {{0, 0}, {799, 599}, {400.5, 17.25}, {-3, 1e4}};
    for (double z : zooms)
        for (TPointD o : origins)
            for (TPointD p : pixels) {
                state.view.zoom_factor = z;
                state.view.view_origin = o;
                TPointD w = view_to_drawing(p);
                EXPECT_DOUBLE_EQ(w.x, p.x * z + o.x);
                EXPECT_DOUBLE_EQ(w.y, p.y * z + o.y);
                TPointD back = drawing_to_view(w);
                // The tolerance grows with the coordinate, as the rounding error does: about 1e-9
                // at pixel 0 but 1e-5 at pixel 10000.
                EXPECT_NEAR(back.x, p.x, 1e-9 * (1 + std::fabs(p.x))) << "zoom " << z;
                EXPECT_NEAR(back.y, p.y, 1e-9 * (1 + std::fabs(p.y))) << "zoom " << z;
            }
}

// ---- rectangle zoom and zoom to the sheet

TEST_F(ViewTest, RectangleZoomFitsTheRectangleAndCentresTheOtherDirection) {
    struct Case {
        double x1, y1, x2, y2;
        double zoom;
        TPointD origin;
    };
    // The zoom is the larger of width / 800 and height / 600, so that both sides fit. For 400 by
    // 600 units that is max(0.5, 1.0) = 1.0, and the spare 400 pixels are split evenly, which
    // moves x from 100 to -100. The origin may go negative here, unlike in the stepwise zooms.
    const Case cases[] = {
        // fills the width, centred vertically: (600 - 8) / 2 × 1.25 above it
        {0, 0, 1000, 10, 1.25, {0, -370}},
        {1000, 10, 0, 0, 1.25, {0, -370}},  // corners right-to-left, bottom-to-top
        {0, 10, 1000, 0, 1.25, {0, -370}},
        // fills the height, centred horizontally
        {100, 200, 500, 800, 1.0, {-100, 200}},
        // below the zoom-in limit: 0.0125 and the origin rounded half to even (-3.5 -> -4)
        {0, 0, 3, 3, 0.0125, {-4, 0}},
    };
    for (const Case& c : cases) {
        state.view.zoom_factor = 1.0;
        state.view.view_origin = {1000, 1000};
        zoom_to_rectangle(c.x1, c.y1, c.x2, c.y2);
        EXPECT_DOUBLE_EQ(state.view.zoom_factor, c.zoom) << c.x1 << "," << c.y1 << "," << c.x2 << "," << c.y2;
        EXPECT_EQ(state.view.view_origin, c.origin) << c.x1 << "," << c.y1 << "," << c.x2 << "," << c.y2;
    }
    // One redraw and one call for the first named view per case, including the case held at the
    // zoom limit.
    EXPECT_EQ(redraws, 5);
    EXPECT_EQ(first_tab_shown, 5);
}

// A side of 2 units or less, in either direction, leaves zoom and origin alone, yet the redraw
// still happens once per call.
TEST_F(ViewTest, DegenerateRectangleKeepsTheViewButRedraws) {
    state.view.zoom_factor = 3.0;
    zoom_to_rectangle(10, 10, 12, 500);  // 2 units wide
    EXPECT_DOUBLE_EQ(state.view.zoom_factor, 3.0);
    EXPECT_EQ(state.view.view_origin, (TPointD{1000, 1000}));
    zoom_to_rectangle(10, 10, 500, 11);  // 1 unit high
    EXPECT_DOUBLE_EQ(state.view.zoom_factor, 3.0);
    EXPECT_EQ(redraws, 2);
}

// The margins are 15 units left and right and 10 above and below: 420 + 30 = 450 and 297 + 20 =
// 317. The origin is therefore 4790 - 15 = 4775 in x, while y also takes half of the spare height.
TEST_F(ViewTest, ZoomToSheetShowsTheSheetWithItsMargins) {
    state.sheet.sheet_width = 420;
    state.sheet.sheet_height = 297;
    state.sheet.sheet_origin_x = 4790;
    state.sheet.sheet_origin_y = 4852;
    zoom_to_sheet();
    // 450 by 317 units: the width decides.
    EXPECT_DOUBLE_EQ(state.view.zoom_factor, 450.0 / 800);
    EXPECT_EQ(state.view.view_origin.x, 4775);
    EXPECT_EQ(state.view.view_origin.y, 4832);  // 4842 - (600 - 317 / z) / 2 × z = 4831.75
    EXPECT_LE(view_to_drawing({0, 0}).x, 4790 - 15);
    EXPECT_GE(view_to_drawing({800, 600}).x, 4790 + 435);
}

// ---- zoom steps

TEST_F(ViewTest, CentredStepsKeepTheCentreAndRememberThePreviousZoom) {
    // centre (1400, 1300)
    zoom_in_centred();
    const double z_in = double(1.0f) / 1.414;
    EXPECT_DOUBLE_EQ(state.view.zoom_factor, z_in);
    EXPECT_DOUBLE_EQ(state.view.previous_zoom, 1.0);
    // The origin is rounded to whole units after a centred step: 1400 - 400 / 1.414 = 1117.1
    // becomes 1117. The centre can thus shift by up to half a unit per step.
    EXPECT_EQ(state.view.view_origin.x, std::lround(1400 - 400 * z_in));
    EXPECT_EQ(state.view.view_origin.y, std::lround(1300 - 300 * z_in));

    // Back to the starting view, so that the step out begins from the same centre and
    // previous_zoom is again expected to be 1.0.
    state.view.zoom_factor = 1.0;
    state.view.view_origin = {1000, 1000};
    zoom_out_centred();
    EXPECT_DOUBLE_EQ(state.view.zoom_factor, 1.414);
    EXPECT_DOUBLE_EQ(state.view.previous_zoom, 1.0);
    EXPECT_EQ(state.view.view_origin.x, std::lround(1400 - 400 * 1.414));
    EXPECT_EQ(state.view.view_origin.y, std::lround(1300 - 300 * 1.414));
    EXPECT_EQ(redraws, 2);
}

TEST_F(ViewTest, CentredZoomKeepsTheOriginInsideTheDrawingSpace) {
    state.view.view_origin = {0, 0};
    zoom_out_centred();  // the centre (400, 300) would put the origin below 0
    EXPECT_EQ(state.view.view_origin, (TPointD{0, 0}));
    // The view now ends exactly at 10000 in both directions. Keeping the centre (9600, 9700) would
    // give x = 9034.4 and a right edge of 10165.6, so the origin is pulled back to 10000 - 1131.2,
    // rounded to 8869.
    state.view.view_origin = {9200, 9400};
    state.view.zoom_factor = 1.0;
    zoom_out_centred();
    EXPECT_EQ(state.view.view_origin.x, std::lround(10000 - 800 * 1.414));
    EXPECT_EQ(state.view.view_origin.y, std::lround(10000 - 600 * 1.414));
}

TEST_F(ViewTest, ZoomStepsStopAtTheirLimits) {
    // Forty steps are more than enough: the whole range from 12.5 down to 0.0125 is a factor of
    // 1000, which takes about 20 steps of 1.414.
    for (int i = 0; i < 40; ++i) zoom_in_centred();
    EXPECT_DOUBLE_EQ(state.view.zoom_factor, 0.0125);  // 10000 units span 800000 pixels
    zoom_in_at_cursor(2);
    EXPECT_DOUBLE_EQ(state.view.zoom_factor, 0.0125);

    for (int i = 0; i < 40; ++i) zoom_out_centred();
    EXPECT_DOUBLE_EQ(state.view.zoom_factor, 12.5);  // 10000 units fill the 800-pixel width
    const TPointD origin = state.view.view_origin;
    const int before = redraws;
    zoom_out_centred();
    zoom_out_at_cursor(2);
    EXPECT_DOUBLE_EQ(state.view.zoom_factor, 12.5);
    EXPECT_EQ(state.view.view_origin, origin);
    EXPECT_EQ(redraws, before);  // at the limit nothing is redrawn

    // A surface higher than wide reaches the limit by its height.
    surface = {300, 500};
    // The limit is the smaller of 10000 / width and 10000 / height, here min(33.3, 20). It is
    // worked out from the current surface, so the zoom can leave 12.5 again: one step gives 17.675
    // and the next is cut to 20.
    for (int i = 0; i < 5; ++i) zoom_out_centred();
    EXPECT_DOUBLE_EQ(state.view.zoom_factor, 20.0);
}

// The pointer is never moved here: a step at the pointer keeps the drawing
// position under it, to the pixel, however often the wheel turns.
TEST_F(ViewTest, CursorStepsKeepThePointUnderThePointer) {
    services.pointer_surface_pos = [](int32_t& x, int32_t& y) {
        x = 213;
        y = 151;
        return true;
    };
    const TPointD under{1213, 1151};
    zoom_in_at_cursor(2);
    EXPECT_DOUBLE_EQ(state.view.zoom_factor, 0.5);
    EXPECT_DOUBLE_EQ(state.view.previous_zoom, 1.0);
    // Unlike a centred step, a step at the pointer leaves the origin unrounded, here (1106.5,
    // 1075.5). Rounding it would move the point under the pointer and add up to a drift over many
    // wheel turns.
    EXPECT_EQ(state.view.view_origin, (TPointD{1213 - 213 * 0.5, 1151 - 151 * 0.5}));
    EXPECT_EQ(state.view.last_mouse_pos, (TPointI{213, 151}));
    EXPECT_EQ(redraws, 1);

    // In and out, by the wheel's and the keyboard's factors: no drift.
    for (double factor : {2.0, 1.414, 2.0}) {
        // Three steps in from 0.5 by factor 2 reach 0.0625, still above the 0.0125 limit. A step
        // cut short there would not be undone by the matching step out, and the comparison below
        // would fail.
        for (int i = 0; i < 3; ++i) zoom_in_at_cursor(factor);
        for (int i = 0; i < 3; ++i) zoom_out_at_cursor(factor);
        const TPointD at = view_to_drawing({213, 151});
        EXPECT_NEAR(at.x, under.x, 1e-9) << factor;
        EXPECT_NEAR(at.y, under.y, 1e-9) << factor;
        const TPointD pixel = drawing_to_view(under);
        EXPECT_EQ(round_px(pixel.x), 213);
        EXPECT_EQ(round_px(pixel.y), 151);
    }
    // The scroll bars show the origin in whole units.
    EXPECT_EQ(hbar.position, round_i32(state.view.view_origin.x));
}

TEST_F(ViewTest, CursorStepsStayInsideTheDrawingSpace) {
    services.pointer_surface_pos = [](int32_t& x, int32_t& y) {
        x = 700;
        y = 500;
        return true;
    };
    state.view.view_origin = {0, 0};  // the pointer over (700, 500)
    zoom_out_at_cursor(2);            // would put the origin at -700, -500
    EXPECT_DOUBLE_EQ(state.view.zoom_factor, 2.0);
    // Staying inside the drawing space wins over holding the point: (700, 500) is now at pixel
    // (350, 250) instead of under the pointer.
    EXPECT_EQ(state.view.view_origin, (TPointD{0, 0}));
}

// SetUp installs no pointer callback, so the step falls back on last_mouse_pos. Pixel (0, 0) lies
// on the origin itself, which is why the origin stays the same at any zoom.
TEST_F(ViewTest, CursorStepWithoutPointerUsesTheLastKnownPosition) {
    state.view.last_mouse_pos = {0, 0};
    zoom_in_at_cursor(2);  // (1000, 1000) stays at the top-left pixel
    EXPECT_EQ(state.view.view_origin, (TPointD{1000, 1000}));
}

// ---- scroll bars

TEST_F(ViewTest, ScrollBarsFollowTheViewWithStepsRoundedHalfToEven) {
    state.view.zoom_factor = 1.25;
    state.view.view_origin = {123, 456};
    sync_scroll_bars();
    EXPECT_TRUE(bars_set_while_syncing);
    EXPECT_EQ(view_state.scroll_bars_syncing, 0);
    // The page is the visible width in drawing units, 800 × 1.25, and the large step is a quarter
    // of it. The small step comes from the large step after rounding: vertically 188 / 8 + 1 =
    // 24.5, which goes to the even 24.
    EXPECT_EQ(hbar.page_size, 1000);
    EXPECT_EQ(hbar.large_step, 250);
    EXPECT_EQ(hbar.small_step, 32);  // 250 / 8 + 1 = 32.25
    EXPECT_EQ(hbar.position, 123);
    EXPECT_EQ(vbar.page_size, 750);
    EXPECT_EQ(vbar.large_step, 188);  // 187.5
    EXPECT_EQ(vbar.small_step, 24);   // 24.5
    EXPECT_EQ(vbar.position, 456);
    EXPECT_EQ(redraws, 1);

    state.view.redraw_suppressed = 1;
    sync_scroll_bars();
    EXPECT_EQ(redraws, 1);
}

// ---- the construction in progress

struct Snapshot {
    TPointD points[4];
    std::vector<TPointD> buffer;
    double radius_x, radius_y, radius, radius2;
};

// Converts the four input points and the point buffer with the view in force at the call, so one
// snapshot must be taken before the zoom and one after. The radii are copied as they are, being in
// drawing units already.
Snapshot snapshot_in_drawing_units() {
    Snapshot s;
    s.points[0] = view_to_drawing(construction_point(1));
    s.points[1] = view_to_drawing(construction_point(2));
    s.points[2] = view_to_drawing(construction_point(3));
    s.points[3] = view_to_drawing(construction_point(4));
    for (int i = 0; i < store.point_count; ++i)
        s.buffer.push_back(view_to_drawing({store.point_buffer_x[size_t(i)], store.point_buffer_y[size_t(i)]}));
    s.radius_x = element_work().radius_x;
    s.radius_y = element_work().radius_y;
    s.radius = element_work().radius;
    s.radius2 = element_work().radius2;
    return s;
}

void expect_same_place(const Snapshot& a, const Snapshot& b, const char* what) {
    for (int i = 0; i < 4; ++i) {
        EXPECT_NEAR(a.points[i].x, b.points[i].x, 1e-6) << what << " input point " << i + 1;
        EXPECT_NEAR(a.points[i].y, b.points[i].y, 1e-6) << what << " input point " << i + 1;
    }
    // The sizes must match before the loop indexes both buffers. A failed ASSERT returns from this
    // helper only, so the calling test goes on with its next operation.
    ASSERT_EQ(a.buffer.size(), b.buffer.size());
    for (size_t i = 0; i < a.buffer.size(); ++i) {
        EXPECT_NEAR(a.buffer[i].x, b.buffer[i].x, 1e-6) << what << " buffer point " << i;
        EXPECT_NEAR(a.buffer[i].y, b.buffer[i].y, 1e-6) << what << " buffer point " << i;
    }
    EXPECT_NEAR(a.radius_x, b.radius_x, 1e-6) << what;
    EXPECT_NEAR(a.radius_y, b.radius_y, 1e-6) << what;
    EXPECT_NEAR(a.radius, b.radius, 1e-6) << what;
    EXPECT_NEAR(a.radius2, b.radius2, 1e-6) << what;
}

// The points are held in pixels, so each zoom has to recompute them. With zoom_to_rectangle the
// view becomes zoom 0.75 with origin (4700, 4725), and point 1 must move from pixel (10.5, 20.25)
// to (14, 127) to remain at (4710.5, 4820.25).
TEST_F(ViewTest, EveryZoomKeepsTheConstructionAtItsDrawingPosition) {
    services.pointer_surface_pos = [](int32_t& x, int32_t& y) {
        x = 100;
        y = 500;
        return true;
    };
    state.sheet.sheet_width = 420;
    state.sheet.sheet_height = 297;
    state.sheet.sheet_origin_x = 4790;
    state.sheet.sheet_origin_y = 4852;
    state.view.zoom_factor = 1.0;
    // At zoom 1 and origin 0 pixel and drawing coordinates are the same, so the line lies where
    // its numbers say. It is needed for zoom_to_extents, which does nothing on an empty store.
    state.view.view_origin = {0, 0};
    stamp_new_object(test::add_view_line(0, 4800, 4900, 5000, 5000));
    state.view.view_origin = {4700, 4800};

    struct Op {
        const char* name;
        void (*run)();
    };
    const Op ops[] = {
        {"zoom_in_centred", [] { zoom_in_centred(); }},
        {"zoom_out_centred", [] { zoom_out_centred(); }},
        {"zoom_in_at_cursor", [] { zoom_in_at_cursor(2); }},
        {"zoom_out_at_cursor", [] { zoom_out_at_cursor(2); }},
        {"zoom_to_rectangle", [] { zoom_to_rectangle(4700, 4800, 5300, 5100); }},
        {"zoom_to_sheet", [] { zoom_to_sheet(); }},
        {"zoom_to_extents", [] { zoom_to_extents(false); }},
    };
    for (const Op& op : ops) {
        state.tool.tool_state = 3;  // a polygon in progress, a rubber band from point 1
        set_construction_point(1, {10.5, 20.25});
        set_construction_point(2, {300, 200});
        set_construction_point(3, {-5, 7});
        set_construction_point(4, {799, 599});
        point_buffer_clear();
        point_buffer_append(1, 2);
        point_buffer_append(50.5, 60.5);
        point_buffer_append(700, 10);
        element_work().radius_x = 12;
        element_work().radius_y = 8;
        element_work().radius = 5;
        element_work().radius2 = 3;
        element_work().angles = {30, 120, 0};
        const Snapshot before = snapshot_in_drawing_units();
        const double zoom_before = state.view.zoom_factor;
        op.run();
        // Without a real change of zoom the comparison below would hold trivially.
        EXPECT_NE(state.view.zoom_factor, zoom_before) << op.name;
        expect_same_place(before, snapshot_in_drawing_units(), op.name);
        // the working angles and radii (drawing units) survive the redraw unchanged
        EXPECT_EQ(element_work().angles, (std::array<float, 3>{30, 120, 0})) << op.name;
        EXPECT_EQ(element_work().radius, 5) << op.name;
        state.view.zoom_factor = 1.0;
        state.view.view_origin = {4700, 4800};
    }
}

// The redraw during the zoom writes 11, 22, 33 and 999 into these values, so the exact comparison
// also shows that they are put back for this tool state.
TEST_F(ViewTest, AngleDimensionToolKeepsItsValuesUnconverted) {
    state.tool.tool_state = 310;
    element_work().angles = {45, 135, 0};
    element_work().radius = 7;
    zoom_in_centred();
    EXPECT_EQ(element_work().angles, (std::array<float, 3>{45, 135, 0}));
    EXPECT_EQ(element_work().radius, 7);
}

// These positions scale by old zoom / new zoom alone, with no origin involved. The mouse position
// is also rounded to whole pixels: (70.72, 35.36) becomes (71, 35).
TEST_F(ViewTest, HeldPointsAndGripsFollowTheZoomRatio) {
    state.tool.last_point = {100, 200};  // drawing units / zoom
    state.selection.grip_edit_active = 1;
    state.selection.grip_count = 2;
    state.selection.grip_points = {{10, 20}, {30, 40}, {50, 60}};  // the last beyond grip_count
    state.view.last_mouse_pos = {100, 50};
    zoom_out_centred();  // ratio 1 / 1.414
    EXPECT_NEAR(state.tool.last_point.x, 100 / 1.414, 1e-9);
    EXPECT_NEAR(state.tool.last_point.y, 200 / 1.414, 1e-9);
    EXPECT_NEAR(state.selection.grip_points[0].x, 10 / 1.414, 1e-4);
    EXPECT_NEAR(state.selection.grip_points[1].y, 40 / 1.414, 1e-4);
    EXPECT_EQ(state.selection.grip_points[2], (TPointD{50, 60}));
    EXPECT_EQ(state.view.last_mouse_pos, (TPointI{71, 35}));

    // Grip points follow the zoom only while grip_edit_active is set; otherwise a zoom leaves them
    // as they are.
    state.selection.grip_edit_active = 0;
    state.selection.grip_points[0] = {10, 20};
    zoom_in_centred();
    EXPECT_EQ(state.selection.grip_points[0], (TPointD{10, 20}));

    state.selection.grip_count = 1 << 30;  // a count beyond the table is held to it
    rescale_grip_points(2);
    EXPECT_EQ(state.selection.grip_points[0], (TPointD{20, 40}));
}

// ---- zoom to the extents

TEST_F(ViewTest, ExtentsOfTheDrawingOrOfTheCurrentLayer) {
    state.view.zoom_factor = 1.0;
    // With this view the lines' coordinates are drawing units as well, so the boxes below can be
    // read off the numbers, plus a margin of 10 on each side.
    state.view.view_origin = {0, 0};
    state.layers.current_layer = 1;
    stamp_new_object(test::add_view_line(0, 100, 200, 900, 250));
    state.layers.current_layer = 2;
    stamp_new_object(test::add_view_line(0, 5000, 5000, 5100, 5100));
    // The current layer at the time of the call decides what the layer-only zoom covers. Object 2
    // is selected but lies on the other layer, so it must neither widen the box nor lose its
    // selection.
    state.layers.current_layer = 1;
    set_object_selected(2, 1);

    zoom_to_extents(true);  // 90..910 by 190..260: the width decides
    EXPECT_DOUBLE_EQ(state.view.zoom_factor, 820.0 / 800);
    EXPECT_EQ(state.view.view_origin.x, 90);
    EXPECT_TRUE(is_object_selected(2));  // the selection is left as it was
    EXPECT_FALSE(is_object_selected(1));

    zoom_to_extents(false);  // 90..5110 by 190..5110
    // Now the height decides: 4920 / 600 = 8.2 against 5020 / 800 = 6.275.
    EXPECT_DOUBLE_EQ(state.view.zoom_factor, 4920.0 / 600);
    EXPECT_EQ(state.view.view_origin.y, 190);
}

TEST_F(ViewTest, ExtentsOfAnEmptyLayerShowTheSheetAndAnEmptyStoreDoesNothing) {
    state.sheet.sheet_width = 420;
    state.sheet.sheet_height = 297;
    state.sheet.sheet_origin_x = 4790;
    state.sheet.sheet_origin_y = 4852;
    zoom_to_extents(false);
    EXPECT_DOUBLE_EQ(state.view.zoom_factor, 1.0);
    EXPECT_EQ(redraws, 0);

    state.layers.current_layer = 1;
    stamp_new_object(test::add_view_line(0, 1, 1, 5, 5));
    // No object is on layer 3 although the store is not empty, so the sheet is shown instead. Its
    // side margin here is 10 units, not the 15 of zoom_to_sheet.
    state.layers.current_layer = 3;
    zoom_to_extents(true);
    EXPECT_DOUBLE_EQ(state.view.zoom_factor, 440.0 / 800);  // 4780..5220
    EXPECT_EQ(state.view.view_origin.x, 4780);
}

// When zoom_extents_box is installed, its box, ordered left, top, right, bottom, replaces the
// built-in search. With the margin, 1000..1780 becomes 990..1790, exactly 800 units. The grip
// count and first picked position are saved around the call, since the callback clears both.
TEST_F(ViewTest, ExtentsFromTheInstalledSelectionRoutine) {
    stamp_new_object(test::add_view_line(0, 1, 1, 5, 5));
    state.selection.grip_count = 4;
    state.selection.first_picked_pos = 1;
    state.selection.grip_marks_shown = 0;
    bool asked_layer_only = false, asked_recompute = false;
    services.zoom_extents_box = [&](bool layer_only, bool recompute, double box[4]) {
        asked_layer_only = layer_only;
        asked_recompute = recompute;
        state.selection.grip_count = 0;  // selecting drops the grips
        state.selection.first_picked_pos = 0;
        box[0] = 1000;
        box[1] = 2000;
        box[2] = 1780;
        box[3] = 2100;
        return true;
    };
    bool enabled = true;
    services.selection_commands_enabled = [&](bool on) { enabled = on; };
    zoom_to_extents(true);
    EXPECT_TRUE(asked_layer_only);
    EXPECT_TRUE(asked_recompute);
    EXPECT_FALSE(enabled);
    EXPECT_DOUBLE_EQ(state.view.zoom_factor, 1.0);  // 800 by 120
    EXPECT_EQ(state.view.view_origin.x, 990);
    EXPECT_EQ(state.selection.grip_count, 4);
    EXPECT_EQ(state.selection.first_picked_pos, 1);

    // Selected objects that add nothing to the box (single-line texts): the sheet.
    state.sheet.sheet_width = 420;
    state.sheet.sheet_height = 297;
    state.sheet.sheet_origin_x = 4790;
    state.sheet.sheet_origin_y = 4852;
    // The callback reports success but leaves the box inside out, with its minimum above its
    // maximum. That has to be recognised as empty, or the zoom would be worked out from a negative
    // width.
    services.zoom_extents_box = [](bool, bool, double box[4]) {
        box[0] = box[1] = 1e9;
        box[2] = box[3] = -1e9;
        return true;
    };
    zoom_to_extents(false);
    EXPECT_DOUBLE_EQ(state.view.zoom_factor, 440.0 / 800);
    EXPECT_EQ(state.view.view_origin.x, 4780);
}

}  // namespace
