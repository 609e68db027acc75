// The snap engine: which point each snap kind finds, the priority between
// kinds, the scope rules, the angle grid, the guards against zero steps and
// the time box of the intersection search.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <random>
#include <string>

#include "mainwindow/tool_dispatch.h"
#include "mainwindow/tool_work.h"
#include "model/edits/creators.h"
#include "model/edits/undo.h"
#include "model/edits/undo_commands.h"
#include "model/settings/settings.h"
#include "model/state/services.h"
#include "model/state/state.h"
#include "model/store/accessors.h"
#include "model/store/groups.h"
#include "model/store/object_store.h"
#include "platform/clock.h"
#include "test_support.h"
#include "tools/snapping/snap_engine.h"
#include "view_lines.h"

using namespace zk;

namespace {

// The code under test reads and writes globals (state, settings, services, tool_work, snap_state),
// so the fixture holds no data of its own. The helpers build objects in view coordinates and mark
// them drawn. Each test turns on the snap kinds it needs before it calls snap().
class SnapTest : public ::testing::Test {
protected:
    // Besides gtest, the table test calls this once per row, so it must bring back every global
    // that a row may change. A new row that touches another global needs its reset here or in
    // reset_model.
    void SetUp() override {
        test::reset_model();
        settings = SettingsStore{};
        services = Services{};
        tool_work = ToolWorkState{};
        // With zoom 1 and origin (0, 0), view and world coordinates have the same numbers, so
        // cursor, object and expected point can be compared directly.
        state.view.zoom_factor = 1;
        state.view.view_origin = {0, 0};
        state.layers.current_layer = 1;
        state.layers.current_sub_layer = 1;
        state.layers.layer_visible[1] = 1;
        state.layers.sub_layer_visible[1][1] = 1;
        state.tool.tool_state = 1;
        set_only_phase(1);
        // Grid and rulers stay off by default because they round a cursor however far it is from
        // any object. Left on, they would hide whether an object point was found.
        state.snap.snap_to_grid = 0;
        state.display.rulers_on = 0;
        // Many rows are measured against this radius. From (100, 100), the cursor (103, 104) is
        // exactly 5 away and snaps, while (104, 104) is about 5.66 away and does not.
        state.snap.snap_radius_px = 5;
        // The previous point and, below, the user origin can themselves be snapped to, so both are
        // parked far outside the radius. Rows about them move them next to the cursor, for example
        // to 247 or 403.
        state.tool.last_point = {-1000, -1000};
        state.sheet.user_origin_x = state.sheet.user_origin_y = -5000;
        // Objects made by a test belong to this open step. A test that wants to undo only some of
        // them must begin another step first.
        begin_undo_step();
    }
    // Only the settings are put back here. The scripted clock and a pointer callback that refers
    // to locals must be released by the test that installed them.
    void TearDown() override {
        settings = SettingsStore{};
    }

    // Objects as the renderer leaves them after painting: drawn.
    static int32_t shown(int32_t p) {
        // Zero means that no object was made, so the drawn flag is skipped for it. The position is
        // returned so that a call can be nested, as in set_object_selected(line(...), 1).
        stamp_new_object(p);
        if (p) set_object_drawn(p, 1);
        return p;
    }
    static int32_t line(double x1, double y1, double x2, double y2) { return shown(test::add_view_line(0, x1, y1, x2, y2)); }
    // A circle is an arc with equal radii running the full 0 to 360 degrees, which is why it has
    // quadrant points and a centre but no end points.
    static int32_t circle(double cx, double cy, double r) { return shown(test::add_view_arc(0, cx, cy, r, r, 0, 360, 0)); }
    static int32_t arc(double cx, double cy, double r, float from, float to) {
        return shown(test::add_view_arc(0, cx, cy, r, r, from, to, 0));
    }

    // Returns the point that find_snap_point writes through its last two arguments. When nothing
    // is caught, that is the cursor itself, so rows expecting no snap repeat X and Y as x and y.
    static TPointD snap(int32_t X, int32_t Y) {
        TPointD p;
        find_snap_point(X, Y, p.x, p.y);
        return p;
    }
};

// One table row: setup runs on a freshly reset model, X and Y are the whole-pixel cursor, and x
// and y are the expected point. The name appears in the failure message and is the only way to
// tell rows apart.
struct SnapCase {
    const char* name;
    std::function<void()> setup;
    int32_t X, Y;
    double x, y;
};

// Every row is independent of the others. To test a priority, a row places two rival points within
// reach of one cursor. To test a refusal, it places a point within the radius and expects the
// cursor back.
TEST_F(SnapTest, EachKindFindsItsPointAndThePriorityHolds) {
    const std::vector<SnapCase> cases = {
        {"end point", [] { state.snap.snap_end_points = 1; line(100, 100, 200, 100); }, 103, 102, 100, 100},
        {"mid point", [] { state.snap.snap_mid_points = 1; line(100, 100, 200, 100); }, 151, 98, 150, 100},
        {"mid point of a slanted line", [] { state.snap.snap_mid_points = 1; line(100, 100, 200, 160); }, 152, 128, 150,
         130},
        {"an end point exactly at the capture radius is taken",
         [] { state.snap.snap_end_points = 1; line(100, 100, 200, 100); }, 103, 104, 100, 100},
        {"an end point just outside the capture radius is not",
         [] { state.snap.snap_end_points = 1; line(100, 100, 200, 100); }, 104, 104, 104, 104},
        {"no end point without its switch", [] { state.snap.snap_mid_points = 1; line(100, 100, 200, 100); }, 103, 102,
         103, 102},
        {"quadrant point (y downward)", [] { state.snap.snap_quadrant_points = 1; circle(300, 300, 50); }, 301, 253, 300,
         250},
        {"centre of a circle", [] { state.snap.snap_mid_points = 1; circle(300, 300, 50); }, 302, 299, 300, 300},
        {"end of an arc", [] { state.snap.snap_end_points = 1; arc(300, 300, 50, 0, 90); }, 349, 302, 350, 300},
        {"a full circle has no end points", [] { state.snap.snap_end_points = 1; circle(300, 300, 50); }, 349, 302, 349,
         302},
        {"quadrant points also where the arc is not drawn",
         [] { state.snap.snap_quadrant_points = 1; arc(300, 300, 50, 0, 90); }, 252, 301, 250, 300},
        {"nearest point on an edge", [] { state.snap.snap_nearest_on_edge = 1; line(100, 100, 200, 100); }, 150, 103, 150,
         100},
        {"an end point nearer than radius - 1 beats a nearer edge point",
         [] {
             // The edge point (150, 100) is 2 away from the cursor and the end point (152, 104)
             // about 2.83. The end point still wins, because 2.83 is below radius - 1, which is 4.
             state.snap.snap_nearest_on_edge = state.snap.snap_end_points = 1;
             line(100, 100, 200, 100);
             line(152, 104, 190, 140);
         },
         150, 102, 152, 104},
        {"the nearer of two end points", [] { state.snap.snap_end_points = 1; line(100, 100, 200, 100); line(104, 104, 300, 300); },
         103, 103, 104, 104},
        {"line/line intersection",
         [] { state.snap.snap_line_intersections = 1; line(100, 100, 200, 200); line(100, 200, 200, 100); }, 152, 149, 150,
         150},
        {"line/line intersection needs its switch",
         [] { state.snap.snap_line_circle_intersections = 1; line(100, 100, 200, 200); line(100, 200, 200, 100); }, 152,
         149, 152, 149},
        {"line/arc intersection",
         [] { state.snap.snap_line_circle_intersections = 1; line(150, 300, 400, 300); circle(300, 300, 50); }, 252, 302,
         250, 300},
        {"arc/line intersection (arc first)",
         [] { state.snap.snap_line_circle_intersections = 1; circle(300, 300, 50); line(150, 300, 400, 300); }, 348, 298,
         350, 300},
        {"a line/arc crossing beyond the line's end is none",
         [] { state.snap.snap_line_circle_intersections = 1; line(150, 300, 245, 300); circle(300, 300, 50); }, 252, 302,
         252, 302},
        {"arc/arc intersection",
         [] { state.snap.snap_circle_intersections = 1; circle(300, 300, 50); circle(360, 300, 50); }, 331, 262, 330, 260},
        {"the fourth crossing of a circle and an ellipse",
         [] {
             // Circle and ellipse share a centre. With x² + y² = 2500 and x²/4900 + y²/900 = 1, y²
             // is 540 and x² is 1960, giving four mirrored crossings. Only the one at about
             // (344.27, 323.24) lies near the cursor, so a search that stopped after fewer
             // crossings could miss it.
             state.snap.snap_circle_intersections = 1;
             circle(300, 300, 50);
             shown(test::add_view_arc(0, 300, 300, 70, 30, 0, 360, 0));
         },
         343, 322, 300 + std::sqrt(1960.0), 300 + std::sqrt(540.0)},
        {"a crossing at world x = 0 is kept",
         [] {
             // The expected point is in view coordinates: world x 0 less the origin -100 gives
             // 100. If a zero coordinate were taken to mean no crossing, the cursor (101, 401)
             // would come back instead.
             state.view.view_origin = {-100, -100};
             state.snap.snap_line_circle_intersections = 1;
             line(0, 400, 300, 400);  // world y 300
             circle(150, 400, 50);    // world centre (50, 300): crosses at world x 0
         },
         101, 401, 100, 400},
        {"user origin within the radius", [] { state.snap.snap_end_points = 1; state.sheet.user_origin_x = state.sheet.user_origin_y = 403; },
         405, 405, 403, 403},
        {"grid alone, however far", [] { state.snap.snap_to_grid = 1; }, 123, 456, 120, 460},
        {"grid halves away from the origin", [] { state.snap.snap_to_grid = 1; }, 115, 95, 120, 100},
        {"user origin beats a grid point farther than radius - 1",
         [] { state.snap.snap_to_grid = 1; state.sheet.user_origin_x = state.sheet.user_origin_y = 403; }, 405, 405, 403, 403},
        {"a grid point nearer than radius - 1 beats the user origin",
         [] { state.snap.snap_to_grid = 1; state.sheet.user_origin_x = state.sheet.user_origin_y = 403; }, 401, 401, 400, 400},
        {"previous point beats a grid point farther away",
         [] { state.snap.snap_to_grid = 1; state.tool.last_point = {247, 247}; }, 246, 246, 247, 247},
        {"a grid point nearer than the previous point wins",
         [] { state.snap.snap_to_grid = 1; state.tool.last_point = {247, 247}; }, 249, 249, 250, 250},
        {"rotated grid",
         [] {
             // A quarter turn maps a square grid onto itself, so the result equals that of the
             // unrotated row. Turning (123, 456) gives (-456, 123), rounding gives (-460, 120),
             // and turning back gives (120, 460). Leaving out the turn back would land far away.
             state.snap.snap_to_grid = 1;
             state.snap.grid_angle = 90;
         },
         123, 456, 120, 460},
        {"zero grid spacing leaves the cursor",
         [] { state.snap.snap_to_grid = 1; state.snap.grid_spacing_x = state.snap.grid_spacing_y = 0; }, 123, 456, 123, 456},
        {"no switch: the cursor unchanged", [] {}, 123, 456, 123, 456},
        {"ruler rounding without object snapping",
         [] { state.display.rulers_on = 1; state.view.ruler_minor_step = 25; state.sheet.user_origin_x = state.sheet.user_origin_y = 0; }, 123,
         456, 122.5, 455},
        {"a ruler not painted yet rounds nothing", [] { state.display.rulers_on = 1; state.view.ruler_minor_step = 0; }, 123, 456,
         123, 456},
        {"select tool without a selection snaps nothing",
         [] {
             // The line's end at (100, 100) is within the radius and its switch is on, so only the
             // tool state can keep the point from being taken.
             state.tool.tool_state = 100;
             state.snap.snap_end_points = 1;
             state.display.rulers_on = 1;
             // In the ruler row above, a minor step of 25 rounds to multiples of 2.5. Here that
             // would turn (103, 102) into (102.5, 102.5), so the unchanged cursor shows that ruler
             // rounding is off as well.
             state.view.ruler_minor_step = 25;
             line(100, 100, 200, 100);
         },
         103, 102, 103, 102},
        {"selection grips with the select tool",
         [] {
             // There is no object in the model, so the point can come only from the selection box:
             // (100, 150) is the middle of its left side.
             state.tool.tool_state = 100;
             state.snap.snap_end_points = 1;
             state.selection.something_selected = 1;
             state.selection.selection_box = {100, 100, 200, 200};
         },
         102, 151, 100, 150},
        {"the moved selection offers no points",
         [] {
             // The line's end is about 3.6 from the cursor and would be caught if the line were
             // not selected. Otherwise a selection being moved could snap to itself.
             state.tool.tool_state = 119;
             state.snap.snap_end_points = 1;
             set_object_selected(line(100, 100, 200, 100), 1);
         },
         103, 102, 103, 102},
        {"a group whose box misses the capture square offers nothing",
         [] {
             // The group takes its box from selection_box, which must therefore be set before
             // insert_group_start. The box is put far from the member line on purpose: the line's
             // end is in reach, so only the group's box can rule it out.
             state.snap.snap_end_points = 1;
             state.selection.selection_box = {500, 500, 600, 600};
             shown(insert_group_start());
             line(100, 100, 200, 100);
             shown(insert_group_end());
         },
         103, 102, 103, 102},
        {"a group whose box meets the square offers its members",
         [] {
             // This box has no height, yet it must count as meeting the capture square, which
             // spans 98 to 108 in x and 97 to 107 in y around the cursor.
             state.snap.snap_end_points = 1;
             state.selection.selection_box = {100, 100, 200, 100};
             shown(insert_group_start());
             line(100, 100, 200, 100);
             shown(insert_group_end());
         },
         103, 102, 100, 100},
        {"another layer is out of scope while only the current one is shown",
         [] {
             // New objects go to the current layer, so it is switched to 2 only while the line is
             // made and then set back before the snap.
             state.snap.snap_end_points = 1;
             state.layers.current_layer = 2;
             line(100, 100, 200, 100);
             state.layers.current_layer = 1;
         },
         103, 102, 103, 102},
        {"an undone object offers nothing",
         [] {
             // A second step is begun so that the undo takes back the line and leaves the step
             // opened by SetUp alone.
             state.snap.snap_end_points = 1;
             begin_undo_step();
             line(100, 100, 200, 100);
             undo_step();
         },
         103, 102, 103, 102},
        {"angle grid from the previous point",
         [] {
             // From (100, 100) the cursor lies 100 to the right and 57 up, at about 29.7 degrees.
             // A step of 15 turns that to 30 and keeps the distance of about 115.1, giving roughly
             // (199.68, 42.45). The sine part is subtracted because y runs downward.
             settings.angle_grid_on = true;
             settings.angle_grid_step = 15;
             state.snap.snap_end_points = 1;  // nothing found: the angle grid turns the cursor
             set_only_phase(2);
             state.tool.last_point = {100, 100};
         },
         200, 100 - 57, 100 + std::hypot(100.0, 57.0) * std::cos(M_PI / 6), 100 - std::hypot(100.0, 57.0) * 0.5},
        {"after the plain path the angle grid needs its always switch",
         [] {
             // No snap kind is on here, unlike in the rows before and after. That alone makes the
             // difference: with angle_grid_on set, the cursor is still left where it is.
             settings.angle_grid_on = true;
             settings.angle_grid_step = 90;
             set_only_phase(2);
             state.tool.last_point = {100, 100};
         },
         124, 102, 124, 102},
        {"length grid rounds the distance",
         [] {
             // The cursor is about 24.08 from the previous point at nearly 5 degrees. The angle
             // goes to 0 and the length to the nearest multiple of ten, 20, which gives (120,
             // 100).
             settings.angle_grid_on = true;
             settings.angle_grid_step = 90;
             settings.length_grid_on = true;
             state.snap.snap_end_points = 1;
             set_only_phase(2);
             state.tool.last_point = {100, 100};
         },
         124, 102, 120, 100},
    };
    // gtest runs SetUp and TearDown once per test, not per row, so the loop calls them itself.
    // Without that, objects and switches of earlier rows would still be there. EXPECT rather than
    // ASSERT lets the remaining rows run after a failure.
    for (const SnapCase& c : cases) {
        SetUp();
        c.setup();
        const TPointD p = snap(c.X, c.Y);
        EXPECT_NEAR(p.x, c.x, 1e-3) << c.name;
        EXPECT_NEAR(p.y, c.y, 1e-3) << c.name;
        TearDown();
    }
}

// snapped_to_dimension records that a dimension's point was caught at some time during a call, not
// that it won. Three calls in a row show it being set, kept although another point wins, and
// cleared.
TEST_F(SnapTest, ADimensionPointLeavesItsMarkEvenWhenBeaten) {
    state.snap.snap_end_points = 1;
    // The first measured point (100, 100) is about 3.6 from the cursor used below, which is within
    // the radius of 5 but leaves room for a nearer rival.
    const int32_t dim = shown(test::add_view_dimension(1, 0, {100, 100}, {200, 100}, {100, 80}, {200, 80}, {0, 0}));
    ASSERT_GT(dim, 0);
    TPointD p = snap(103, 102);
    EXPECT_EQ(p, (TPointD{100, 100}));
    EXPECT_EQ(snap_state.snapped_to_dimension, 1);
    // A nearer end point drawn later wins; the mark stays for the call.
    line(104, 103, 300, 300);
    // The new line's end is about 1.41 from the cursor against 3.6 for the dimension's point, so
    // the result changes while the mark does not.
    p = snap(103, 102);
    EXPECT_EQ(p, (TPointD{104, 103}));
    EXPECT_EQ(snap_state.snapped_to_dimension, 1);
    // The next call starts without it.
    p = snap(250, 250);
    EXPECT_EQ(snap_state.snapped_to_dimension, 0);
}

TEST_F(SnapTest, BoxTestsFollowTheirEdges) {
    // The snap box and the pick window get the same square from 10 to 20, so one table of segments
    // can serve both functions.
    snap_state.snap_box_min_x = snap_state.pick_window_min_x = 10;
    snap_state.snap_box_max_x = snap_state.pick_window_max_x = 20;
    snap_state.snap_box_min_y = snap_state.pick_window_min_y = 10;
    snap_state.snap_box_max_y = snap_state.pick_window_max_y = 20;
    // The first flag asks whether the segment's bounding box overlaps the square, the second
    // whether the segment itself meets it. The second can hold only where the first does. Only the
    // row from (0, 18) to (18, 0) separates them: along it x + y is 18, while the square's nearest
    // corner has 20.
    struct Case {
        double x1, y1, x2, y2;
        bool box, segment;
    } cases[] = {
        {0, 0, 5, 5, false, false},      // beyond the same corner
        {15, 15, 100, 100, true, true},  // an end inside
        {0, 15, 30, 15, true, true},     // horizontal through
        {15, 0, 15, 30, true, true},     // vertical through
        {0, 5, 30, 35, true, true},      // diagonal through
        {0, 25, 8, 35, false, false},    // beyond x min
        {0, 18, 18, 0, true, false},     // the box of the segment overlaps, the segment passes the corner
        {10, 20, 20, 10, true, true},    // the window's diagonal, corner to corner
        {21, 0, 30, 40, false, false},   // beyond x max
    };
    for (const Case& c : cases) {
        EXPECT_EQ(box_touches_snap_box(c.x1, c.y1, c.x2, c.y2), c.box) << c.x1 << "," << c.y1;
        EXPECT_EQ(segment_crosses_snap_box(c.x1, c.y1, c.x2, c.y2), c.segment) << c.x1 << "," << c.y1;
    }
}

// The arguments are value, origin and step. The distance from the origin is rounded to whole
// steps, and a half goes away from the origin on either side: 15 gives 20 and -15 gives -20.
TEST_F(SnapTest, RoundToGridTakesTheNearestMultipleHalvesAwayFromTheOrigin) {
    EXPECT_DOUBLE_EQ(round_to_grid(14, 0, 10), 10);
    EXPECT_DOUBLE_EQ(round_to_grid(15, 0, 10), 20);
    EXPECT_DOUBLE_EQ(round_to_grid(-15, 0, 10), -20);
    // The offset 4 is 1.6 steps of 2.5, which rounds to 2 steps, and 3 + 5 gives 8. The multiples
    // count from the origin 3, not from zero.
    EXPECT_DOUBLE_EQ(round_to_grid(7, 3, 2.5), 8);
    EXPECT_DOUBLE_EQ(round_to_grid(7, 3, 0), 7);
    EXPECT_DOUBLE_EQ(round_to_grid(7, 3, -1), 7);
    // NaN fails every ordered comparison, so a guard written as step <= 0 would let it through and
    // the result would be NaN too.
    EXPECT_DOUBLE_EQ(round_to_grid(7, 3, std::nan("")), 7);
}

// An object must pass several conditions at once: candidate flag, layer scope and display
// switches. The test changes them step by step, so the order of the lines matters, as later checks
// build on the state left by earlier ones.
TEST_F(SnapTest, ScopeAndDisplaySwitchesDecide) {
    state.snap.snap_end_points = 1;
    const int32_t plain = line(100, 100, 200, 100);
    // The line style is taken from the current attributes when the line is made. Style 55 makes
    // this a line that show_guide_lines governs, and the style is set back before the next line is
    // made.
    state.attributes.current_line_style = 55;
    const int32_t guide = line(100, 200, 200, 200);
    state.attributes.current_line_style = 1;
    state.layers.current_sub_layer = 2;
    const int32_t other_sub = line(100, 300, 200, 300);
    state.layers.current_sub_layer = 1;
    // is_object_snappable is called directly, with no snap call before it, so the candidate flags
    // have to be set by hand.
    for (int32_t p : {plain, guide, other_sub}) set_snap_candidate(p, 1);
    EXPECT_TRUE(is_object_snappable(plain));
    EXPECT_TRUE(is_object_snappable(guide));
    // A sub-layer that is not shown is out of the layer's scope.
    EXPECT_FALSE(is_object_snappable(other_sub));
    // Its chosen flag counts only while the layer shows the chosen sub-layers,
    // as on the screen.
    state.layers.sub_layer_visible[1][2] = 1;
    EXPECT_FALSE(is_object_snappable(other_sub));
    // Mode 2 is what makes the visible flag of sub-layer 2 count. The flag set just before was not
    // enough while the mode was unchanged.
    state.layers.sub_layer_display_modes[1] = 2;
    EXPECT_TRUE(is_object_snappable(other_sub));

    state.display.show_guide_lines = 0;
    EXPECT_FALSE(is_object_snappable(guide));
    EXPECT_TRUE(is_object_snappable(plain));
    state.display.show_lines = 0;
    EXPECT_FALSE(is_object_snappable(plain));
    // Lines are shown again so that the next refusal comes from the three scope switches being off
    // and not from the display switch.
    state.display.show_lines = 1;
    settings.snap_scope_sublayer = settings.snap_scope_layer = settings.snap_scope_all_layers = false;
    EXPECT_FALSE(is_object_snappable(plain));
    settings.snap_scope_sublayer = true;
    // One scope switch is on again and lines are shown, so this last refusal rests on the cleared
    // candidate flag.
    set_snap_candidate(plain, 0);
    EXPECT_FALSE(is_object_snappable(plain));
}

// Among many crossing lines the search gives up once the pointer has moved
// on, and keeps the best it had.
TEST_F(SnapTest, TheIntersectionSearchGivesUpWhenThePointerMovesOn) {
    state.snap.snap_line_intersections = 1;
    // Forty rising and forty falling lines, each shifted by 0.05, give 1600 crossings. Rising line
    // i and falling line j meet at x = 105 + 0.025(i + j), y = 105 + 0.025(j - i), so all of them
    // lie within 2 of the cursor and inside the radius.
    for (int i = 0; i < 40; ++i) {
        line(100 + i * 0.05, 100, 110 + i * 0.05, 110);
        line(100 + i * 0.05, 110, 110 + i * 0.05, 100);
    }
    // Every reading of the clock is 6 ms on.
    set_scripted_clock(6, 6);
    // The pointer stays on the cursor position. Running over time alone must not stop the search,
    // so it goes on to the end and the abandoned flag stays false.
    services.pointer_surface_pos = [&](int32_t& x, int32_t& y) {
        x = 105;
        y = 105;
        return true;
    };
    TPointD p = snap(105, 105);
    EXPECT_FALSE(snap_state.intersection_search_abandoned);
    EXPECT_NEAR(p.y, 105, 1e-9);

    // The pointer is read first at the call's start, then far away.
    int reads = 0;
    services.pointer_surface_pos = [&](int32_t& x, int32_t& y) {
        // The post-increment makes only the first reading return 105. Later ones return 200, which
        // is 95 pixels away from the position the search was started for.
        x = reads++ == 0 ? 105 : 200;
        y = 105;
        return true;
    };
    p = snap(105, 105);
    EXPECT_TRUE(snap_state.intersection_search_abandoned);
    // Which crossing was best when the search stopped depends on how far it got, so the test asks
    // only for finite coordinates.
    EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y));
    release_clock();
    // The callback captures the local counter by reference and must not stay installed after the
    // test returns.
    services.pointer_surface_pos = nullptr;
}

// Large drawings take their candidates through a grid of boxes: every query
// gives the same point and the same candidates as the walk over all positions,
// also after objects are added, undone and moved.
TEST_F(SnapTest, TheIndexOfLargeDrawingsAgreesWithTheFullWalk) {
    // The fixed seed repeats the same drawing and cursors on each run with the same standard
    // library, so a failure can be reproduced.
    std::mt19937 rng(5);
    std::uniform_real_distribution<double> pos(0, 600), size(2, 60);
    std::uniform_int_distribution<int> pick(0, 9);
    const auto add_some = [&](int count) {
        for (int i = 0; i < count; ++i) {
            const double x = pos(rng), y = pos(rng), d = size(rng);
            // Of the ten values, 0 to 4 make a line, 5 and 6 an arc starting at 150 or 180
            // degrees, 7 a group with two lines, and 8 and 9 a three-point polygon.
            const int k = pick(rng);
            if (k < 5) {
                line(x, y, x + d, y + d / 2);
            } else if (k < 7) {
                arc(x, y, d / 2, float(k * 30), 360);
            } else if (k < 8) {
                // As in the table above, the group's box comes from selection_box, here chosen to
                // enclose both member lines.
                state.selection.selection_box = {x, y, x + d, y + d};
                shown(insert_group_start());
                line(x, y, x + d, y);
                line(x, y, x, y + d);
                shown(insert_group_end());
            } else {
                // The point buffer is shared, so it is emptied first. Otherwise the polygon would
                // also take the points of the one before.
                point_buffer_clear();
                point_buffer_append(x, y);
                point_buffer_append(x + d, y);
                point_buffer_append(x + d, y + d);
                shown(test::add_view_polygon());
            }
        }
    };
    state.snap.snap_end_points = state.snap.snap_mid_points = state.snap.snap_quadrant_points = state.snap.snap_nearest_on_edge = 1;
    state.snap.snap_line_intersections = state.snap.snap_line_circle_intersections = state.snap.snap_circle_intersections = 1;
    state.attributes.current_line_style = 61;
    line(0, 300, 10, 310);  // an endless guide line: in the view wherever it was drawn
    state.attributes.current_line_style = 1;
    add_some(400);
    std::uniform_int_distribution<int32_t> cursor(0, 620);
    const auto compare = [&](const char* when) {
        for (int i = 0; i < 150; ++i) {
            const int32_t X = cursor(rng), Y = cursor(rng);
            // The largest threshold forces the walk over all positions, and 0 further down forces
            // the index. Both calls use the same cursor and the same model.
            snap_state.index_threshold = std::numeric_limits<int32_t>::max();
            const TPointD walk = snap(X, Y);
            // The flags are copied before the second call because it sets them anew. The extra
            // element is there because positions count from 1.
            std::vector<uint8_t> walk_flags(size_t(store.object_count) + 1);
            for (int32_t p = 1; p <= store.object_count; ++p) walk_flags[size_t(p)] = is_snap_candidate(p);
            snap_state.index_threshold = 0;
            const TPointD indexed = snap(X, Y);
            // The points are compared exactly, without a tolerance, so a tie settled differently
            // by the two ways would show too. A failed ASSERT leaves only this lambda, and the
            // later compare calls still run.
            ASSERT_EQ(indexed, walk) << when << " at " << X << "," << Y;
            for (int32_t p = 1; p <= store.object_count; ++p)
                ASSERT_EQ(is_snap_candidate(p), walk_flags[size_t(p)] != 0)
                    << when << " position " << p;
        }
    };
    compare("first");
    // The new step keeps the next objects apart from the first 400 additions, so the undo below
    // removes only these.
    begin_undo_step();
    add_some(50);
    compare("after adding");
    undo_step();
    compare("after undo");
    // An edit command moves a line and counts the change.
    set_line_points(2, 100, 100, 140, 120);
    ++state.document.store_change_count;
    compare("after a move");
    // SetUp does not assign this threshold itself. Left at 0, it would send later snaps in the
    // same process through the index whatever the size of the drawing.
    snap_state.index_threshold = 20000;
}

TEST_F(SnapTest, TestObjectsAreOneUndoStepOfCrossingLines) {
    const int8_t before = store.undo_step_current;
    create_test_objects(3, 4);
    // The count is twice 3 times 4.
    EXPECT_EQ(store.object_count, 24);
    EXPECT_EQ(store.undo_step_current, before + 1);
    // Each object carries the number of the current step, which is what lets the single undo_step
    // below take all of them back together.
    for (int32_t p = 1; p <= store.object_count; ++p) EXPECT_EQ(get_object_step(p), store.undo_step_current);
    undo_step();
    for (int32_t p = 1; p <= store.object_count; ++p) EXPECT_FALSE(is_object_live(p));
}

}  // namespace
