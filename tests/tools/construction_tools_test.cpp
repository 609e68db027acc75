// The construction tools on the started window: the palette buttons, the
// picks and points by synthetic clicks on the drawing surface, what lands in
// the store (one undo step each), refused cases that leave the store as it
// was, and bands that Esc and the right button take off the surface.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QLineEdit>
#include <QTimer>

#include <cmath>
#include <numbers>
#include <vector>

#include "mainwindow/parameter_fields.h"
#include "mainwindow/spin_edit.h"
#include "mainwindow/tool_dispatch.h"
#include "mainwindow/tool_work.h"
#include "model/edits/creators.h"
#include "model/edits/undo.h"
#include "model/edits/undo_commands.h"
#include "model/settings/settings.h"
#include "model/state/tool_numbers.h"
#include "model/store/accessors.h"
#include "model/store/attributes.h"
#include "model/store/object_store.h"
#include "pick_tools_fixture.h"
#include "tools/common/number_input_dialog.h"
#include "tools/constructions/construct_family.h"
#include "tools/coordinate_entry/coordinate_replay.h"
#include "tools/element/working_values.h"
#include "tools/snapping/snap_engine.h"

using namespace zk;

namespace {

constexpr double pi = std::numbers::pi;

// Adds the checks that the construction tests share. expect_segment and angle_of only read a
// segment, while expect_one_step runs an undo and a redo, so counts and step numbers have to be
// taken before the click that finishes the construction.
class ConstructionToolsTest : public test::PickToolsTest {
protected:
    // The same segment in drawing units, its ends in either order; view pixels expected.
    static void expect_segment(int32_t p, TPointD a, TPointD b, double tol = 1e-6) {
        // seg gives the ends in drawing units, so the expected view pixels go through world first
        // and the tolerance is in drawing units too. Which end comes first depends on the tool,
        // hence the two comparisons; one end matching alone is not enough.
        const Seg s = seg(p);
        const TPointD wa = world(a.x, a.y), wb = world(b.x, b.y);
        const bool same = std::hypot(s.a.x - wa.x, s.a.y - wa.y) < tol && std::hypot(s.b.x - wb.x, s.b.y - wb.y) < tol;
        const bool swapped =
            std::hypot(s.a.x - wb.x, s.a.y - wb.y) < tol && std::hypot(s.b.x - wa.x, s.b.y - wa.y) < tol;
        EXPECT_TRUE(same || swapped) << "got (" << s.a.x << ", " << s.a.y << ") - (" << s.b.x << ", " << s.b.y
                                     << "), expected (" << wa.x << ", " << wa.y << ") - (" << wb.x << ", " << wb.y
                                     << ")";
    }
    // The construction made `added` objects in one undo step that undo removes.
    void expect_one_step(int32_t count_before, int8_t step_before, int added) {
        EXPECT_EQ(store.object_count, count_before + added);
        EXPECT_EQ(store.undo_step_current, step_before + 1);
        // The tool has to be waiting for its first pick again, so this check fits only after the
        // last click of a construction, not between two of its phases.
        EXPECT_EQ(current_phase(), 1);
        const size_t before_undo = live().size();
        // Live objects are counted here, not object_count: one undo has to take away all the added
        // objects together. The redo afterwards brings the construction back, so the test can go
        // on with the drawing as it was.
        undo_step();
        EXPECT_EQ(live().size(), before_undo - size_t(added));
        redo_step();
    }
    static double angle_of(const Seg& s) {
        // Pixel y grows downwards, so the y difference is negated to get the usual
        // counter-clockwise angle.
        double a = std::atan2(-(s.b.y - s.a.y), s.b.x - s.a.x) * 180 / pi;
        // Adding 360 first keeps fmod's argument positive. A segment at 22.5 degrees gives 382.5
        // and then 22.5; drawn from its other end it has -157.5, gives 202.5 and again 22.5. The
        // result is at least 0 and below 180.
        a = std::fmod(a + 360, 180);  // a line's direction either way
        return a;
    }
};

TEST_F(ConstructionToolsTest, ThePaletteButtonsStartTheConstructionFamily) {
    // The addresses are compared: the tool table has to hand out the same family object that
    // construct_family returns, not an equal one.
    EXPECT_EQ(tool_family(ToolFamilyId::construct), &construct_family());
    press_button("ToolButton53");
    EXPECT_EQ(state.tool.tool_state, tool_perpendicular);
    press_button("ToolButton116");
    EXPECT_EQ(state.tool.tool_state, tool_angle_bisector);
    EXPECT_EQ(current_phase(), 1);
}

TEST_F(ConstructionToolsTest, LineConstructionsOfTwoClicks) {
    struct Case {
        const char* what;
        const char* button;
        // The pick lies on the reference line, point2 is where the second click goes.
        QPoint pick, point2;
        TPointD a, b;  // the new line, view pixels
    };
    // All three start from the level line at y 300. The perpendicular takes only the height 200
    // from the pointer and keeps x 200 of its foot. The parallel has the reference line's length,
    // 100 to 400, with the clicked point in its middle. For the last case pick and pointer are 100
    // apart both ways, so the line at 45 degrees joins them exactly.
    const std::vector<Case> cases = {
        // The pointer far along the line: the end stays on the perpendicular through the foot.
        {"perpendicular", "ToolButton53", {200, 300}, {350, 200}, {200, 200}, {200, 300}},
        {"parallel through a point", "ToolButton54", {200, 300}, {250, 200}, {100, 200}, {400, 200}},
        {"line at 45 degrees", "ToolButton121", {200, 300}, {300, 200}, {300, 200}, {200, 300}},
    };
    // The angle for the third case; it is set once, as the loop leaves the field alone.
    set_field("FSpinEdit6", 45);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts with an empty drawing. The perpendicular of the first case ends at
        // (200, 300), just where the next one picks its reference line, and would lie under that
        // click. The undo history goes too, so no step refers to objects of the case before.
        store.object_count = 0;
        reset_undo_history();
        line(100, 300, 400, 300);
        press_button(c.button);
        click(c.pick);
        ASSERT_EQ(current_phase(), 2);
        const int32_t count = store.object_count;
        const int8_t step = store.undo_step_current;
        // The pointer stops 20 pixels left of point2 and 10 below it first. A construction that
        // used the last move instead of the click would miss the expected segment, for example by
        // ending the perpendicular at y 210.
        move({c.point2.x() - 20, c.point2.y() + 10});
        click(c.point2);
        ASSERT_EQ(store.object_count, count + 1);
        expect_segment(store.object_count, c.a, c.b);
        expect_one_step(count, step, 1);
    }
}

TEST_F(ConstructionToolsTest, AnAngleAlongTheReferenceLineIsRefused) {
    line(100, 300, 400, 300);
    // Multiples of 180 in either sign all give the direction of the reference line itself, so the
    // new line would have no single point in common with it.
    for (float angle : {0.0f, 180.0f, -180.0f, 360.0f, -360.0f}) {
        SCOPED_TRACE(angle);
        set_field("FSpinEdit6", angle);
        press_button("ToolButton121");
        // Counted before the first click, so neither of the two may add anything.
        const int32_t count = store.object_count;
        click({200, 300});
        EXPECT_EQ(current_phase(), 1);
        // No line lies under this second click. It would finish the construction if the refused
        // pick had been kept after all.
        click({300, 200});
        EXPECT_EQ(store.object_count, count);
    }
    // The angled guide segment likewise.
    state.attributes.guide_line_mode = 0;
    // This is the guide bar's own angle field; the construction's angle in FSpinEdit6 still holds
    // the last value of the loop and plays no part here.
    set_field("FSpinEdit1", 180);
    press_button("ToolButton51");
    const int32_t count = store.object_count;
    click({200, 300});
    EXPECT_EQ(current_phase(), 1);
    click({300, 200});
    EXPECT_EQ(store.object_count, count);
}

TEST_F(ConstructionToolsTest, TheParallelogramsThreeLinesUndoTogether) {
    line(100, 300, 300, 300);
    press_button("ToolButton56");
    click({200, 300});
    const int32_t count = store.object_count;
    const int8_t step = store.undo_step_current;
    click({150, 200});
    // Only three sides are new, the picked line serves as the fourth. The click moves its end
    // (100, 300) to (150, 200), a shift of 50 right and 100 up, and the same shift takes (300,
    // 300) to (350, 200).
    ASSERT_EQ(store.object_count, count + 3);
    expect_segment(count + 1, {100, 300}, {150, 200});
    expect_segment(count + 2, {150, 200}, {350, 200});
    expect_segment(count + 3, {350, 200}, {300, 300});
    expect_one_step(count, step, 3);
}

TEST_F(ConstructionToolsTest, TheParallelAtATypedDistanceLiesOnThePointersSide) {
    line(100, 300, 400, 300);
    // The click is above the line in all three rounds, so only the sign of the typed value can
    // change the side.
    for (const float typed : {20.0f, -20.0f, 0.0f}) {
        SCOPED_TRACE(typed);
        press_button("ToolButton55");
        set_field("FSpinEdit5", typed);
        click({200, 300});
        const int32_t count = store.object_count;
        click({250, 200});
        // A distance of zero would put the parallel onto the line itself. The second click is then
        // refused and the tool waits for a new reference line.
        if (typed == 0) {
            EXPECT_EQ(store.object_count, count);
            EXPECT_EQ(current_phase(), 1);
            continue;
        }
        ASSERT_EQ(store.object_count, count + 1);
        const Seg s = seg(store.object_count);
        // The typed number is in displayed units; dividing by the unit factor and by the length
        // scale gives drawing units. The sign is kept, so -20 gives a negative distance and the
        // check below expects a larger y.
        const double distance = typed / state.sheet.display_unit_factor / length_scale();
        EXPECT_NEAR(s.a.y, s.b.y, 1e-9);
        // Above the line (smaller y) for a positive distance, below for a negative one.
        EXPECT_NEAR(world(0, 300).y - s.a.y, distance, 1e-6);
        // The parallel is as long as its reference line: 300 view pixels, times the zoom factor in
        // drawing units.
        EXPECT_NEAR(std::fabs(s.b.x - s.a.x), 300 * state.view.zoom_factor, 1e-6);
    }
}

TEST_F(ConstructionToolsTest, TheDivisionPerpendicularAndEveryWayOfCancellingIt) {
    // The field is a percentage of the segment: 25 of the 200 pixels from (100, 100) to (300, 100)
    // puts the foot at x 150. The click at (250, 50) then gives only the height, so the
    // perpendicular runs from y 100 to y 50.
    set_field("FSpinEdit7", 25);
    press_button("ToolButton120");
    click({100, 100});
    click({300, 100});
    // The tool works under two numbers: tool_middle_line while the two points of the segment are
    // given, tool_construct_211 while the perpendicular hangs on the pointer. Finishing it has to
    // lead back to the first number, or the next click would be taken for another perpendicular.
    EXPECT_EQ(state.tool.tool_state, tool_construct_211);
    EXPECT_EQ(current_phase(), 2);
    const int32_t count = store.object_count;
    const int8_t step = store.undo_step_current;
    move({240, 60});
    click({250, 50});
    ASSERT_EQ(store.object_count, count + 1);
    expect_segment(store.object_count, {150, 50}, {150, 100});
    EXPECT_EQ(state.tool.tool_state, tool_middle_line);
    expect_one_step(count, step, 1);

    // Esc, the right button and an abort all go back to waiting for a segment:
    // the next two clicks give a new segment, not a perpendicular to the old one.
    for (int how = 0; how < 3; ++how) {
        SCOPED_TRACE(how);
        press_button("ToolButton120");
        click({100, 100});
        click({300, 100});
        ASSERT_EQ(state.tool.tool_state, tool_construct_211);
        move({200, 200});
        if (how == 0) escape();
        if (how == 1) right_click({200, 200});
        if (how == 2) funktionsabbruch();
        EXPECT_EQ(state.tool.tool_state, tool_middle_line);
        // The check above does not end the test, so a way of cancelling that fails is put right
        // here and the remaining ways still start from a known state.
        if (state.tool.tool_state != tool_middle_line) press_button("ToolButton120");
        move({110, 200});
        // Counted before both clicks: with the old segment still in force the first of them would
        // already make a perpendicular.
        const int32_t before = store.object_count;
        click({100, 200});
        click({100, 300});
        EXPECT_EQ(store.object_count, before) << "the two clicks are a new segment";
        EXPECT_EQ(state.tool.tool_state, tool_construct_211);
        // The round ends inside the perpendicular's phase, so the right button leaves it before
        // the next button is pressed.
        right_click({0, 0});
    }
}

TEST_F(ConstructionToolsTest, TheBisectorSegmentRunsAlongTheBisectorOnEitherSideOfTheVertex) {
    line(100, 300, 400, 300);
    // The second line climbs 300 over 300 pixels, so it meets the level one at 45 degrees in (100,
    // 300) and the bisector runs at 22.5 degrees. Its pixel (300, 100) is the second pick below.
    line(100, 300, 400, 0);
    press_button("ToolButton116");
    click({300, 300});
    EXPECT_EQ(current_phase(), 2);
    click({300, 100});
    EXPECT_EQ(current_phase(), 3);
    // The third click gives the start of the segment and the fourth its end. Neither click has to
    // lie on the bisector, which passes x 300 at about y 217.
    click({300, 240});
    EXPECT_EQ(current_phase(), 4);
    const int32_t count = store.object_count;
    const int8_t step = store.undo_step_current;
    // Through the vertex to the other side.
    move({60, 320});
    click({50, 330});
    ASSERT_EQ(store.object_count, count + 1);
    // The two clicks (300, 240) and (50, 330) are themselves joined at only about 19.8 degrees, 90
    // over 250. An angle of 22.5 therefore shows that the ends were put onto the bisector.
    EXPECT_NEAR(angle_of(seg(store.object_count)), 22.5, 1e-6);
    expect_one_step(count, step, 1);

    // Parallel lines, or the first line again: back to phase 1, nothing made.
    line(100, 350, 400, 350);
    const int32_t with_parallel = store.object_count;
    click({300, 300});
    click({300, 350});
    // The refusal throws away the first pick as well, so the next click counts as a first line
    // again. The pair after it picks the same line at two different places.
    EXPECT_EQ(current_phase(), 1);
    click({300, 300});
    click({200, 300});
    EXPECT_EQ(current_phase(), 1);
    EXPECT_EQ(store.object_count, with_parallel);
}

TEST_F(ConstructionToolsTest, TheRightButtonTakesTheBisectorBandOffTheSurface) {
    line(100, 300, 400, 300);
    line(100, 300, 400, 0);
    press_button("ToolButton116");
    click({300, 300});
    click({300, 100});
    click({300, 240});
    move({350, 250});
    const QImage with_band = surface();
    right_click({350, 250});
    EXPECT_EQ(current_phase(), 1);
    EXPECT_NE(current_phase(), 4);
    const QImage after = surface();
    // Without this check the test would also pass if no band had been drawn at all.
    EXPECT_NE(after, with_band);
    // Figurzeichnen draws the surface anew from the drawing. Any pixel of the band that the
    // cancelling left would be gone afterwards, and the two pictures would differ.
    window->Figurzeichnen();
    EXPECT_EQ(surface(), after) << "no band left behind";
}

TEST_F(ConstructionToolsTest, TheTangentFromAPointTouchesItsCircleAndAPointInsideMakesNone) {
    const int32_t circle = arc(250, 250, 50);
    press_button("ToolButton57");
    click({250, 200});  // the top of the circle: the tangent touching the upper side
    ASSERT_EQ(current_phase(), 2);
    const int32_t count = store.object_count;
    const int8_t step = store.undo_step_current;
    move({390, 240});
    // The point is 150 from the centre and the radius is 50, so the tangent touches at a third of
    // the radius to the right, near (266.7, 202.9). The mirrored one touches below the centre; the
    // first press on the top of the circle chooses between them.
    click({400, 250});
    ASSERT_EQ(store.object_count, count + 1);
    const Seg s = seg(store.object_count);
    double cx, cy, rx, ry;
    float st, en, rot;
    ASSERT_TRUE(get_arc_geometry(circle, cx, cy, rx, ry, st, en, rot));
    // The distance to the centre shows that the line is a tangent, the next check that its second
    // end is the touching point and not somewhere further along.
    EXPECT_NEAR(distance_to_line(s, {cx, cy}), rx, 1e-6);
    EXPECT_NEAR(std::hypot(s.b.x - cx, s.b.y - cy), rx, 1e-6) << "it ends where it touches";
    EXPECT_LT(s.b.y, cy) << "on the side of the first press";
    expect_one_step(count, step, 1);

    click({250, 200});
    const int32_t before = store.object_count;
    move({255, 245});
    // Ten pixels from the centre is well inside the radius of 50, where no tangent exists. The
    // click makes nothing and ends the construction.
    click({260, 250});
    EXPECT_EQ(store.object_count, before);
    EXPECT_EQ(current_phase(), 1);
}

TEST_F(ConstructionToolsTest, TwoCircleConstructionsAndTheConcentricCopy) {
    arc(150, 250, 40);
    arc(350, 250, 40);
    // The outer tangent of equal circles runs parallel to the centres' line.
    press_button("ToolButton58");
    click({150, 210});
    int32_t count = store.object_count;
    int8_t step = store.undo_step_current;
    click({350, 210});
    ASSERT_EQ(store.object_count, count + 1);
    // Both picks are at the tops of the circles, which selects the upper of the two outer
    // tangents.
    expect_segment(store.object_count, {150, 210}, {350, 210});
    expect_one_step(count, step, 1);

    // The joining half circle spans the gap.
    press_button("ToolButton59");
    click({150, 290});
    count = store.object_count;
    step = store.undo_step_current;
    // The circles end at x 190 and x 310 on the side facing each other. The gap of 120 gives a
    // half circle around x 250 with radius 60.
    click({350, 290});
    ASSERT_EQ(store.object_count, count + 1);
    double cx, cy, rx, ry;
    float s, e, rot;
    ASSERT_TRUE(get_arc_geometry(store.object_count, cx, cy, rx, ry, s, e, rot));
    EXPECT_NEAR(cx, world(250, 0).x, 1e-6);
    EXPECT_NEAR(rx, 60 * state.view.zoom_factor, 1e-6);
    EXPECT_NEAR(e - s, 180, 1e-4);
    expect_one_step(count, step, 1);

    // The same circle twice: nothing.
    click({150, 210});
    count = store.object_count;
    // Top and bottom of one circle: the places differ, but the object is the same, and that is
    // what counts.
    click({150, 290});
    EXPECT_EQ(store.object_count, count);

    // A concentric copy of an arc keeps its angles.
    arc(250, 100, 30, 0, 90);
    press_button("ToolButton61");
    // 21 right and 21 up is 29.7 from the centre, so the click hits the quarter arc near its
    // middle at 45 degrees. A click on the missing part of the circle would have nothing to pick.
    click({250 + 21, 100 - 21});
    ASSERT_EQ(current_phase(), 2);
    count = store.object_count;
    step = store.undo_step_current;
    move({250, 40});
    click({250, 40});
    ASSERT_EQ(store.object_count, count + 1);
    ASSERT_TRUE(get_arc_geometry(store.object_count, cx, cy, rx, ry, s, e, rot));
    EXPECT_NEAR(rx, 60 * state.view.zoom_factor, 1e-6);
    EXPECT_EQ(rx, ry);
    // The angles are compared exactly, as the copy has to take them over and not work them out
    // again from points.
    EXPECT_EQ(s, 0);
    EXPECT_EQ(e, 90);
    expect_one_step(count, step, 1);
}

TEST_F(ConstructionToolsTest, GuideLineConstructions) {
    settings.guide_line_kind = 5;
    line(100, 300, 400, 300);
    // Endless perpendicular: one press on the line.
    state.attributes.guide_line_mode = 1;
    press_button("ToolButton43");
    move({195, 300});
    int32_t count = store.object_count;
    click({200, 300});
    ASSERT_EQ(store.object_count, count + 1);
    Seg s = seg(store.object_count);
    EXPECT_NEAR(s.a.x, world(200, 0).x, 1e-6);
    EXPECT_NEAR(s.b.x, world(200, 0).x, 1e-6);
    // The line style tells the kind of guide line and its form: an endless one has 60 plus
    // guide_line_kind, a segment 50 plus it. Kind 5 thus gives 65 here and 55 for the segment
    // further down.
    EXPECT_EQ(get_object_line_style(store.object_count), 65);
    EXPECT_EQ(get_object_pen(store.object_count), 0);
    EXPECT_EQ(current_phase(), 1);
    // Away from any line (the new guide line included): nothing.
    move({120, 100});
    count = store.object_count;
    click({120, 100});
    EXPECT_EQ(store.object_count, count);

    // The parallel guide segment of three presses.
    state.attributes.guide_line_mode = 0;
    press_button("ToolButton41");
    click({300, 300});
    click({250, 200});
    EXPECT_EQ(current_phase(), 3);
    count = store.object_count;
    const int8_t step = store.undo_step_current;
    move({150, 190});
    click({150, 180});
    ASSERT_EQ(store.object_count, count + 1);
    s = seg(store.object_count);
    EXPECT_NEAR(s.a.y, world(0, 200).y, 1e-6);
    EXPECT_NEAR(s.b.y, world(0, 200).y, 1e-6);
    // The length is the full distance from the second press to the third, 100 across and 20 up,
    // about 102 pixels. Only the direction comes from the reference line, so the segment does not
    // end under the pointer.
    EXPECT_NEAR(std::fabs(s.b.x - s.a.x), std::hypot(100, 20) * state.view.zoom_factor, 1e-6);
    EXPECT_LT(std::min(s.a.x, s.b.x), world(250, 0).x) << "towards the third press";
    EXPECT_EQ(get_object_line_style(store.object_count), 55);
    expect_one_step(count, step, 1);
}

}  // namespace

namespace {

// Every band of phase 2 goes with Esc and with the right button: the surface
// is then exactly a clean redraw of the drawing.
TEST_F(ConstructionToolsTest, EscAndTheRightButtonLeaveNoBandBehind) {
    line(100, 300, 400, 300);
    arc(250, 150, 50);
    struct Case {
        const char* button;
        QPoint first;
    };
    // An angle that is no multiple of 180, as ToolButton121 would otherwise refuse the pick and
    // show no band.
    set_field("FSpinEdit6", 30);
    // The first clicks go to the line at y 300 or to the top of the circle. ToolButton120 needs no
    // object: (150, 250) is a free point, and its phase 2 waits for the other end of the segment.
    for (const Case& c : {Case{"ToolButton53", {200, 300}}, Case{"ToolButton54", {200, 300}},
                          Case{"ToolButton56", {200, 300}}, Case{"ToolButton121", {200, 300}},
                          Case{"ToolButton120", {150, 250}}, Case{"ToolButton57", {250, 100}},
                          Case{"ToolButton61", {250, 100}}}) {
        for (const bool by_escape : {true, false}) {
            SCOPED_TRACE(std::string(c.button) + (by_escape ? " Esc" : " right button"));
            press_button(c.button);
            const int32_t count = store.object_count;
            move(c.first);
            click(c.first);
            ASSERT_EQ(current_phase(), 2);
            // Two moves, so that the band is replaced once before it is cancelled; a remnant of
            // the first position would show up in the comparison as well.
            move({330, 230});
            move({340, 220});
            const QImage with_band = surface();
            if (by_escape)
                escape();
            else
                right_click({340, 220});
            const QImage after = surface();
            EXPECT_NE(after, with_band);
            window->Figurzeichnen();
            EXPECT_EQ(surface(), after);
            EXPECT_EQ(store.object_count, count);
            // Cancelling also has to take back the crosshair's remembered position; (-1, -1) lies
            // outside the surface.
            EXPECT_EQ(state.view.crosshair_pos, (TPointD{-1, -1}));
        }
    }
}

}  // namespace

namespace {

// The coordinate-entry table's rows: a typed length puts point 2 of the
// perpendicular that far from the foot; a typed radius sizes the copy.
TEST_F(ConstructionToolsTest, TypedLengthsAndRadiiReachTheConstructions) {
    line(100, 300, 400, 300);
    const CoordEntryRow* row = find_coord_entry(tool_perpendicular);
    ASSERT_NE(row, nullptr);
    ASSERT_TRUE(row->prepare);
    press_button("ToolButton53");
    click({200, 300});
    ASSERT_EQ(current_phase(), 2);
    // The typed length is kept in drawing units, so 80 view pixels are multiplied by the zoom
    // factor.
    coord_entry_typed.length = 80 * state.view.zoom_factor;
    row->prepare(2, false);
    state.tool.typed_point_replay = 1;
    // The press goes straight to the family with the point that prepare worked out, without a
    // click on the surface. The replay flag is raised around this call only, so that later clicks
    // are ordinary ones again.
    construct_family().press(2, ToolInput::of_pixel(construction_point(2), 0, current_view()));
    state.tool.typed_point_replay = 0;
    const int32_t count = store.object_count;
    // 80 pixels up from the foot at y 300 is y 220.
    expect_segment(count, {200, 220}, {200, 300});

    arc(250, 100, 30);
    const CoordEntryRow* concentric = find_coord_entry(tool_concentric);
    ASSERT_NE(concentric, nullptr);
    ASSERT_TRUE(concentric->prepare);
    press_button("ToolButton61");
    click({280, 100});
    ASSERT_EQ(current_phase(), 2);
    // 45 is unlike the 30 of the picked arc, so a copy that ignored the typed radius would be
    // noticed.
    const double typed_radius = current_view().units(45);  // the typed radius, drawing units
    element_work().radius_x = element_work().radius_y = typed_radius;
    concentric->prepare(2, false);
    state.tool.typed_point_replay = 1;
    construct_family().press(2, ToolInput::of_pixel(construction_point(2), 0, current_view()));
    state.tool.typed_point_replay = 0;
    double cx, cy, rx, ry;
    float s, e, rot;
    ASSERT_TRUE(get_arc_geometry(store.object_count, cx, cy, rx, ry, s, e, rot));
    EXPECT_NEAR(rx, typed_radius, 1e-6);
}

}  // namespace

namespace {

TEST_F(ConstructionToolsTest, MiddleAndFixedDistanceGuideLines) {
    settings.guide_line_kind = 2;
    line(100, 300, 400, 300);
    // Segment mode: the division point, then the perpendicular guide segment.
    state.attributes.guide_line_mode = 0;
    set_field("FSpinEdit2", 50);
    press_button("ToolButton78");
    click({100, 100});
    click({300, 100});
    EXPECT_EQ(state.tool.tool_state, tool_guide_808);
    // Counted after the two clicks, since in segment mode they only fix the foot, at 50 percent of
    // the way from x 100 to x 300.
    int32_t count = store.object_count;
    move({260, 40});
    click({250, 50});
    ASSERT_EQ(store.object_count, count + 1);
    expect_segment(store.object_count, {200, 50}, {200, 100});
    EXPECT_EQ(get_object_line_style(store.object_count), 52);
    EXPECT_EQ(state.tool.tool_state, tool_middle_guide);
    // Endless mode: the perpendicular across the surface at once.
    state.attributes.guide_line_mode = 1;
    // Counted before the two clicks this time: in endless mode the second one already makes the
    // line, with no further phase in between.
    count = store.object_count;
    click({100, 150});
    click({300, 150});
    ASSERT_EQ(store.object_count, count + 1);
    Seg s = seg(store.object_count);
    EXPECT_NEAR(s.a.x, world(200, 0).x, 1e-6);
    EXPECT_NEAR(s.b.x, world(200, 0).x, 1e-6);
    EXPECT_EQ(get_object_line_style(store.object_count), 62);
    EXPECT_EQ(state.tool.tool_state, tool_middle_guide);

    // The endless parallel at the guide bar's fixed distance, on the pointer's side.
    press_button("ToolButton42");
    set_field("FSpinEdit3", 30);
    // The pick keeps 50 pixels away from the endless guide line at x 200, which crosses the
    // reference line.
    click({150, 300});
    count = store.object_count;
    click({250, 380});
    ASSERT_EQ(store.object_count, count + 1);
    s = seg(store.object_count);
    const double distance = 30 / state.sheet.display_unit_factor / length_scale();
    // The click at y 380 is below the line, so the difference is taken the other way round and
    // comes out positive.
    EXPECT_NEAR(s.a.y - world(0, 300).y, distance, 1e-6);
    EXPECT_NEAR(s.b.y - world(0, 300).y, distance, 1e-6);
    EXPECT_EQ(get_object_line_style(store.object_count), 62);
    EXPECT_EQ(get_object_pen(store.object_count), 0);
}

TEST_F(ConstructionToolsTest, TheEndlessGuidePreviewFollowsThePointerAndEscTakesItOff) {
    line(100, 300, 400, 300);
    state.attributes.guide_line_mode = 1;
    press_button("ToolButton43");
    window->Figurzeichnen();
    const QImage clean = surface();
    move({200, 300});
    const QImage at_200 = surface();
    move({250, 300});
    EXPECT_NE(surface(), at_200) << "the preview moves along the line";
    move({200, 300});
    // Going away and back has to give the very same picture. Anything left of the preview at x 250
    // would make it differ.
    EXPECT_EQ(surface(), at_200);
    escape();
    const QImage after = surface();
    window->Figurzeichnen();
    EXPECT_EQ(surface(), after);
    EXPECT_NE(after, at_200);
    (void)clean;
}

}  // namespace

namespace {

// With Ctrl held the distance of the parallel is asked for in the number
// dialog, which shows the one remembered; Cancel creates nothing.
TEST_F(ConstructionToolsTest, CtrlAsksForTheParallelsDistance) {
    ASSERT_NE(Eingabefenster, nullptr);
    line(100, 300, 400, 300);
    const double f = state.sheet.display_unit_factor, scale = length_scale();
    // The remembered distance is in drawing units; 12 displayed units are converted so that the
    // dialog should show exactly "12".
    tool_work.parallel_distance2 = 12 / f / scale;
    press_button("ToolButton55");
    click({200, 300});
    QString shown;
    // The answer is queued before the click, because the click does not come back until the dialog
    // is closed. The dialog's own event loop then runs this function, which notes the text shown,
    // types 25 and confirms.
    QTimer::singleShot(0, Eingabefenster, [&shown] {
        shown = Eingabefenster->edit1->text();
        Eingabefenster->edit1->setText("25");
        Eingabefenster->Button1Click();
    });
    state.tool.ctrl_held = 1;
    int32_t count = store.object_count;
    click({250, 200});
    EXPECT_EQ(shown, "12");
    EXPECT_EQ(Eingabefenster->windowTitle(), QString::fromUtf8("Abstand paralleler Linien"));
    ASSERT_EQ(store.object_count, count + 1);
    EXPECT_NEAR(world(0, 300).y - seg(store.object_count).a.y, 25 / f / scale, 1e-6);
    // The confirmed number replaces the remembered one, so the next dialog would offer 25.
    EXPECT_NEAR(tool_work.parallel_distance2, 25 / f / scale, 1e-9);

    click({200, 300});
    // This time the queued answer is Cancel. The construction is given up as a whole: no object,
    // and the tool is back at its first phase.
    QTimer::singleShot(0, Eingabefenster, [] { Eingabefenster->BitBtn2Click(); });
    state.tool.ctrl_held = 1;
    count = store.object_count;
    click({250, 200});
    EXPECT_EQ(store.object_count, count);
    EXPECT_EQ(current_phase(), 1);
}

}  // namespace

namespace {

// Another button of the palette while a band is shown: the band goes with
// the old tool, though the new tool number is set before the clear.
TEST_F(ConstructionToolsTest, SwitchingToolsInTheMiddleLeavesNoBand) {
    line(100, 300, 400, 300);
    // One follower is a tool of the same family, the other is another button. The band of
    // ToolButton54 has to go in both cases, without Esc or the right button.
    for (const char* next : {"ToolButton53", "ToolButton88"}) {
        SCOPED_TRACE(next);
        press_button("ToolButton54");
        click({200, 300});
        move({250, 200});
        move({260, 190});
        const QImage with_band = surface();
        press_button(next);
        const QImage after = surface();
        // The picture has to change with the press itself; the redraw below then only confirms
        // that nothing of the band was left for it to remove.
        EXPECT_NE(after, with_band);
        window->Figurzeichnen();
        EXPECT_EQ(surface(), after);
    }
}

}  // namespace
