// The arrow tool on the started window, driven by synthetic mouse events on
// the drawing surface: picking, Shift toggling, window selection, moving and
// copying by drag, the eight grips and the zoom tool; every edit one undo
// step, and after every gesture the surface equals a clean redraw.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTimer>

#include <cmath>

#include "../mainwindow/surface_input_fixture.h"
#include "mainwindow/form_factory.h"
#include "mainwindow/surface.h"
#include "mainwindow/tool_dispatch.h"
#include "model/edits/creators.h"
#include "model/geometry/drawing_range.h"
#include "model/edits/transform_edits.h"
#include "model/edits/undo.h"
#include "model/edits/undo_commands.h"
#include "model/selection/extents.h"
#include "model/selection/picking.h"
#include "model/selection/selection.h"
#include "model/settings/dimension_settings.h"
#include "model/store/accessors.h"
#include "model/store/attributes.h"
#include "model/store/object_store.h"
#include "selection/object_info/object_info.h"
#include "selection/select_family.h"
#include "selection/transform_preview.h"
#include "tools/snapping/snap_engine.h"
#include "view_lines.h"

using namespace zk;

namespace {

// ---- the frame's zones and the grip factors, no window needed

TEST(SelectFrameZones, GripsAreHitStrictlyInsideTheirZonesInTableOrder) {
    // The frame is 200 wide and 100 high, and those two numbers go into the calls below as the
    // fourth and fifth arguments. A flat selection passes 0 for the height.
    const FrameRect f{100, 100, 300, 200};  // M = 200, N = 150
    struct Case {
        double x, y;
        uint16_t expected;
        const char* what;
    };
    // Each zone ends between 3 and 4 pixels from its centre: 103 still hits the corner at 100, 104
    // falls through to the move state 119. The zones are not symmetric: (97, 100) and (200, 97)
    // give 0, while (200, 197) belongs to the bottom middle. A corner also reaches outside the
    // rectangle, so (301, 201) is 112.
    const Case cases[] = {
        {100, 100, 111, "top left centre"},
        {97, 100, 0, "3 left of a corner is outside"},
        {103, 103, 111, "3 right and below a corner is inside"},
        {104, 100, 119, "4 right of the top left corner: inside the frame"},
        {300, 100, 114, "top right"},
        {100, 200, 110, "bottom left"},
        {300, 200, 112, "bottom right"},
        {200, 100, 115, "top middle"},
        {200, 200, 116, "bottom middle"},
        {200, 197, 116, "bottom middle takes 3 above its line"},
        {200, 97, 0, "top middle does not take 3 above"},
        {100, 150, 117, "left middle"},
        {300, 150, 118, "right middle"},
        {280, 150, 119, "20 inside the right edge moves"},
        {301, 201, 112, "the corner wins over the inside"},
        {150, 130, 119, "inside"},
        {305, 150, 0, "outside"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(frame_grip_state(f, c.x, c.y, 200, 100, false), c.expected) << c.what;
    // The middle grips switched off: the right middle is a move.
    EXPECT_EQ(frame_grip_state(f, 300, 150, 200, 100, true), 119);
    // The switch covers the top middle as well: the point that gave 115 in the table is now a
    // move.
    EXPECT_EQ(frame_grip_state(f, 200, 100, 200, 100, true), 119);
    // A horizontal line: only the left and right middle grips, on its ends.
    const FrameRect flat{100, 150, 300, 150};
    // Both left corners fall on this point too, yet the middle grip 117 must answer. A corner
    // would scale a height of 0.
    EXPECT_EQ(frame_grip_state(flat, 100, 150, 200, 0, false), 117);
    EXPECT_EQ(frame_grip_state(flat, 300, 150, 200, 0, false), 118);
    EXPECT_EQ(frame_grip_state(flat, 200, 150, 200, 0, false), 119);
}

// A factor is the distance from the fixed side to the pointer divided by the distance from the
// fixed side to the dragged side. Both distances carry a sign, so crossing the fixed side gives a
// negative factor.
TEST(SelectFrameZones, GripFactorsFollowTheFixedSide) {
    const TBox b{0, 0, 100, 50};
    // A corner takes its factor from x alone: the left side at 0 is fixed, (50 - 0) / (100 - 0) =
    // 0.5, and the pointer's y of 0 does not count.
    EXPECT_DOUBLE_EQ(scale_factor_for_grip(112, b, 50, 0), 0.5);
    // The fixed side is now the right one: (50 - 100) / (0 - 100) = 0.5.
    EXPECT_DOUBLE_EQ(scale_factor_for_grip(110, b, 50, 0), 0.5);
    // The pointer lies beyond the fixed right side: (200 - 100) / (0 - 100) = -1, a mirror image
    // of the same width.
    EXPECT_DOUBLE_EQ(scale_factor_for_grip(117, b, 200, 0), -1.0);
    // The top grip keeps the bottom at 50, and the pointer is on it: (50 - 50) / (0 - 50) = 0.
    EXPECT_DOUBLE_EQ(scale_factor_for_grip(115, b, 0, 50), 0.0);
    // The bottom grip keeps the top at 0: (100 - 0) / (50 - 0) = 2.
    EXPECT_DOUBLE_EQ(scale_factor_for_grip(116, b, 0, 100), 2.0);
    // A box without width has nothing to divide by, so the result must be 0 and not an infinity.
    EXPECT_DOUBLE_EQ(scale_factor_for_grip(118, TBox{5, 0, 5, 50}, 10, 0), 0.0);
}

// ---- on the started window

class ArrowToolTest : public test::SurfaceInputTest {
protected:
    void SetUp() override {
        SurfaceInputTest::SetUp();
        start_with_plain_surface();
        // A failed ASSERT inside a helper returns from that helper only, so SetUp has to look for
        // it before it touches the window.
        if (HasFatalFailure()) return;
        // The sheet's top edge runs through the test lines' grips; its own test turns it on.
        state.view.sheet_view_on = 0;
        pfeilaktiv();
        // The creators take view pixels.
        begin_undo_step();
        // Line a falls from (100, 100) to (200, 150), with its midpoint at (150, 125). Nearly
        // every gesture below is laid out around these pixels, so moving the line means moving
        // them too.
        a = test::add_view_line(0, 100, 100, 200, 150);
        stamp_new_object(a);
        // Line b lies clear of a to the lower right, so a window around one leaves the other out.
        // Its midpoint is (340, 255).
        b = test::add_view_line(0, 300, 250, 380, 260);
        stamp_new_object(b);
        // The lines were put straight into the store, so they must be drawn before a gesture is
        // compared with the surface.
        window->Figurzeichnen();
    }
    void TearDown() override {
        SurfaceInputTest::TearDown();
    }

    // Turns a view pixel into a drawing coordinate. The zoom factor is drawing units per pixel, so
    // a larger factor shows more of the drawing: at 0.5, pixel 150 lies 75 units right of the view
    // origin.
    static double wx(double x) { return x * state.view.zoom_factor + state.view.view_origin.x; }
    static double wy(double y) { return y * state.view.zoom_factor + state.view.view_origin.y; }

    // The ends are sorted, so the box is the same whichever end came first, also after a flip. The
    // direction of the slope is lost: both diagonals of a rectangle give one box.
    static TBox line_box(int32_t p) {
        double x1, y1, x2, y2;
        EXPECT_TRUE(get_line_points(p, x1, y1, x2, y2));
        return {std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2)};
    }
    // Compares with a tolerance, because the expected values pass through pixel and zoom
    // arithmetic. The text names the gesture in a failure.
    static void expect_box(const TBox& got, const TBox& want, const char* what) {
        EXPECT_NEAR(got.min_x, want.min_x, 1e-6) << what;
        EXPECT_NEAR(got.min_y, want.min_y, 1e-6) << what;
        EXPECT_NEAR(got.max_x, want.max_x, 1e-6) << what;
        EXPECT_NEAR(got.max_y, want.max_y, 1e-6) << what;
    }
    // The edits keep their undo copies in the store, so objects are found
    // by what they are, not by the position they had.
    static bool has_live_line(const TBox& want) {
        // Store positions count from 1, and object_count itself is a valid one.
        for (int32_t p = 1; p <= store.object_count; ++p) {
            // Records that are not live are skipped. Otherwise an undo copy at the old place would
            // make a moved line seem to be still there.
            if (!is_object_live(p) || get_object_kind(p) != kind_line) continue;
            const TBox g = line_box(p);
            if (std::abs(g.min_x - want.min_x) < 1e-6 && std::abs(g.min_y - want.min_y) < 1e-6 &&
                std::abs(g.max_x - want.max_x) < 1e-6 && std::abs(g.max_y - want.max_y) < 1e-6)
                return true;
        }
        return false;
    }
    // Finds the one live selected object and is itself a check that there is exactly one. The
    // checks do not stop the test: with none selected the caller gets 0, with several the last.
    static int32_t only_selected_line() {
        int32_t found = 0;
        for (int32_t p = 1; p <= store.object_count; ++p) {
            if (!is_object_live(p) || !is_object_selected(p)) continue;
            EXPECT_EQ(found, 0) << "more than one selected";
            found = p;
        }
        EXPECT_NE(found, 0) << "nothing selected";
        return found;
    }
    static TBox shifted(const TBox& b, double dx, double dy) {
        return {b.min_x + dx, b.min_y + dy, b.max_x + dx, b.max_y + dy};
    }
    // Counts live records only, so the copies kept for undo do not show. A move must leave the
    // number as it was, a copying gesture must raise it by one.
    static int live_count() {
        int n = 0;
        for (int32_t p = 1; p <= store.object_count; ++p) n += is_object_live(p) ? 1 : 0;
        return n;
    }
    // Selects line a with its frame: by a window around it (a click on a
    // line edits its nodes instead).
    void pick_a() {
        // The window clears line a by 10 pixels on each side and ends 90 pixels short of b. A
        // failed ASSERT here leaves pick_a but not the test that called it.
        drag({90, 90}, {210, 160});
        // Node editing must be off. With it on, a press near an end of the line would take a node
        // and not a grip of the frame.
        ASSERT_EQ(state.selection.grip_edit_active, 0);
        ASSERT_EQ(state.selection.selected_count, 1);
        ASSERT_EQ(state.selection.something_selected, 1);
    }

    // Store positions from SetUp. Once an edit has run, the tests look for the line by its box or
    // by its selection instead of trusting these.
    int32_t a = 0, b = 0;
};

TEST_F(ArrowToolTest, TheArrowToolIsRegisteredAndTheDefault) {
    // Compares addresses: the dispatcher must hand out the very same family object, not an equal
    // one.
    EXPECT_EQ(tool_family(ToolFamilyId::select), &select_family());
    EXPECT_EQ(state.tool.tool_state, 100);
    EXPECT_EQ(current_phase(), 1);
}

TEST_F(ArrowToolTest, AClickPicksTheObjectAndAClickOnEmptySpaceDropsIt) {
    pick_a();
    EXPECT_FALSE(is_object_selected(b));
    EXPECT_EQ(state.selection.selection_frame_shown, 1);
    expect_no_litter("a pick");
    // This point is outside the frame of a (y 100 to 150) and away from b, so the press can
    // neither start a move nor pick anything.
    click({150, 300});
    EXPECT_FALSE(is_object_selected(a));
    EXPECT_EQ(state.selection.something_selected, 0);
    expect_no_litter("a click on empty space");
    // A release one pixel away in both axes is still a click.
    move({150, 125});
    // Press and release are sent one by one because they differ by a pixel. The press is on the
    // midpoint of line a, and the jitter must not turn the pick into a window selection.
    mouse(QEvent::MouseButtonPress, {150, 125}, Qt::LeftButton, Qt::LeftButton);
    mouse(QEvent::MouseButtonRelease, {151, 126}, Qt::LeftButton, Qt::NoButton);
    EXPECT_TRUE(is_object_selected(a));
    expect_no_litter("a click with a jitter");
}

// Builds the selection up and down with Shift held throughout: a, then a and b, then b alone, then
// nothing.
TEST_F(ArrowToolTest, ShiftTogglesTheObjectUnderThePointer) {
    pick_a();
    // Sets the held state directly, without a key event. It stays on for the following clicks
    // until the test clears it.
    state.tool.shift_held = 1;
    // The midpoint of line b, well outside the frame of a.
    click({340, 255});
    EXPECT_TRUE(is_object_selected(a));
    EXPECT_TRUE(is_object_selected(b));
    EXPECT_EQ(current_phase(), 1);
    expect_no_litter("a Shift pick");
    // This point is on line a but also inside the frame that now spans both lines. Without Shift
    // such a press would start a move, so Shift has to be looked at first.
    click({150, 125});
    EXPECT_FALSE(is_object_selected(a));
    EXPECT_TRUE(is_object_selected(b));
    expect_no_litter("a Shift unpick");
    // Shift on empty space clears the selection.
    click({50, 300});
    EXPECT_FALSE(is_object_selected(b));
    EXPECT_EQ(state.selection.something_selected, 0);
    state.tool.shift_held = 0;
    expect_no_litter("a Shift press on empty space");
}

TEST_F(ArrowToolTest, AWindowSelectsWhatLiesWhollyInsideAndShiftAddsToIt) {
    // Line b begins at x = 300, 50 pixels beyond this window.
    drag({90, 90}, {250, 200});
    EXPECT_TRUE(is_object_selected(a));
    EXPECT_FALSE(is_object_selected(b));
    EXPECT_EQ(state.tool.tool_state, 100);
    // The window's corners in the order dragged.
    EXPECT_NEAR(state.selection.stretch_window.min_x, wx(90), 1e-9);
    // Corners are kept as drawing coordinates, so the pixels go through wx before they are
    // compared.
    EXPECT_NEAR(state.selection.stretch_window.max_x, wx(250), 1e-9);
    expect_no_litter("a window selection");
    // A window dragged leftwards and upwards, Shift held at the release: b joins.
    drag({390, 270}, {290, 240}, false);
    // Shift goes down only after the window has been dragged out, so it is its state at the
    // release that decides between adding and replacing.
    state.tool.shift_held = 1;
    mouse(QEvent::MouseButtonRelease, {290, 240}, Qt::LeftButton, Qt::NoButton);
    state.tool.shift_held = 0;
    EXPECT_TRUE(is_object_selected(a));
    EXPECT_TRUE(is_object_selected(b));
    // min_x holds the corner where the drag began, here the larger x of 390. Code that reads this
    // window must not take min for the smaller value.
    EXPECT_NEAR(state.selection.stretch_window.min_x, wx(390), 1e-9);
    expect_no_litter("a Shift window");
    // Without Shift a window over nothing drops the selection.
    drag({20, 300}, {60, 340});
    // The window covers empty ground, and an empty result still replaces the old selection.
    EXPECT_FALSE(is_object_selected(a));
    EXPECT_FALSE(is_object_selected(b));
    EXPECT_EQ(state.selection.something_selected, 0);
    expect_no_litter("an empty window");
}

// The button is still down when the right click ends the window. The release that follows belongs
// to a gesture already over and must not draw or erase the band again.
TEST_F(ArrowToolTest, RightButtonDuringAWindowLeavesNoBand) {
    drag({90, 90}, {250, 200}, false);
    right_click({250, 200});
    mouse(QEvent::MouseButtonRelease, {250, 200}, Qt::LeftButton, Qt::NoButton);
    expect_no_litter("a window ended by the right button");
}

TEST_F(ArrowToolTest, ADragInsideTheFrameMovesTheSelectionInOneUndoStep) {
    pick_a();
    // Both boxes are taken before the drag, since the positions in the store say nothing reliable
    // about the lines afterwards.
    const TBox before = line_box(a);
    const TBox other = line_box(b);
    const int count = live_count();
    // The press is on the midpoint of a, inside the frame and away from its grips, so it starts a
    // move of 30 by 20 pixels.
    drag({150, 125}, {180, 145});
    EXPECT_EQ(state.tool.tool_state, 100);
    // Pixels become drawing units by the zoom factor alone. The view origin cancels out of a
    // distance.
    const double dx = 30 * state.view.zoom_factor, dy = 20 * state.view.zoom_factor;
    EXPECT_EQ(live_count(), count);
    expect_box(line_box(only_selected_line()), shifted(before, dx, dy), "moved and still selected");
    EXPECT_TRUE(has_live_line(other)) << "the other line stays";
    EXPECT_FALSE(has_live_line(before));
    EXPECT_EQ(state.document.drawing_modified, 1);
    expect_no_litter("a move");
    // A second drag is an undo step of its own.
    drag({180, 145}, {190, 145});
    // Both drags add up to 40 by 20 pixels. The second began at (180, 145), where the first had
    // carried the midpoint of the line.
    EXPECT_TRUE(has_live_line(shifted(before, dx + 10 * state.view.zoom_factor, dy)));
    undo_step();
    EXPECT_TRUE(has_live_line(shifted(before, dx, dy))) << "the first undo takes back the second drag only";
    undo_step();
    EXPECT_TRUE(has_live_line(before)) << "the second undo takes back the first drag";
    EXPECT_TRUE(has_live_line(other));
    EXPECT_EQ(live_count(), count);
    // undo_step is called directly on the model, so the window is redrawn here before the surface
    // is checked.
    window->Figurzeichnen();
    expect_no_litter("undo");
}

TEST_F(ArrowToolTest, ADragOrAGripThatWouldCarryTheSelectionBeyondTheDrawingsRangeChangesNothing) {
    // Zoomed far out: one pixel is 40 m; the line spans x 4,000,000..8,000,000.
    state.view.zoom_factor = 40000;
    // With the origin at 0 a pixel times 40000 is the drawing coordinate, which keeps the numbers
    // easy to follow: pixel 200 is 8,000,000.
    state.view.view_origin = {0, 0};
    begin_undo_step();
    const int32_t far = test::add_view_line(0, 100, 100, 200, 150);
    stamp_new_object(far);
    window->Figurzeichnen();
    drag({90, 90}, {210, 160});
    // Also proves that a and b, still in the store at their old coordinates, were not caught by
    // the window.
    ASSERT_EQ(only_selected_line(), far);
    const TBox before = line_box(far);
    // A refused gesture must not open an undo step. If it did, the next undo would appear to do
    // nothing.
    const int8_t step = store.undo_step_current;
    // Empties the list of messages, so that the comparison below sees only what the drag itself
    // reports.
    take_shown_messages();
    // 100 pixels to the right: its end would lie at 12,000,000.
    drag({150, 125}, {250, 125});
    EXPECT_EQ(take_shown_messages(), std::vector<std::string>{msg_beyond_drawing_range});
    expect_box(line_box(far), before, "left where it was");
    EXPECT_EQ(store.undo_step_current, step);
    EXPECT_EQ(state.tool.tool_state, 100);
    // The selection survives the refusal, and the next drag relies on that.
    EXPECT_TRUE(is_object_selected(far));
    expect_no_litter("a refused drag");
    // The right middle grip dragged to 300: twice as wide about the left side, to 12,000,000.
    drag({200, 125}, {300, 125});
    EXPECT_EQ(take_shown_messages(), std::vector<std::string>{msg_beyond_drawing_range});
    expect_box(line_box(far), before, "not scaled");
    EXPECT_EQ(store.undo_step_current, step);
    expect_no_litter("a refused grip drag");
    // 30 pixels stay inside: the next drag moves it.
    drag({150, 125}, {180, 125});
    EXPECT_EQ(take_shown_messages(), std::vector<std::string>{});
    // 30 pixels times 40000 are 1,200,000 units. The right end comes to 9,200,000 and is accepted,
    // where 12,000,000 was refused.
    expect_box(line_box(only_selected_line()), shifted(before, 1200000, 0), "moved");
    expect_no_litter("the next drag");
}

TEST_F(ArrowToolTest, CtrlAtTheReleaseMovesACopyAndKeepsTheOriginal) {
    pick_a();
    const TBox before = line_box(a);
    const int count = live_count();
    // The flag is up from before the press until after the release, so the release finds Ctrl
    // held.
    state.tool.ctrl_held = 1;
    drag({150, 125}, {150, 175});
    state.tool.ctrl_held = 0;
    EXPECT_EQ(live_count(), count + 1);
    EXPECT_TRUE(has_live_line(before)) << "the original stays";
    const double dy = 50 * state.view.zoom_factor;
    // The selection has passed from the original to the copy, so a further drag would move the
    // copy.
    expect_box(line_box(only_selected_line()), shifted(before, 0, dy), "the copy moved and is the selection");
    expect_no_litter("a Ctrl copy");
    // Creating the copy and moving it are one step: a single undo removes the copy altogether.
    undo_step();
    EXPECT_EQ(live_count(), count);
    EXPECT_TRUE(has_live_line(before));
}

TEST_F(ArrowToolTest, APressAndReleaseOnTheFrameWithoutMovingChangesNothing) {
    pick_a();
    const TBox before = line_box(a);
    // The flag is compared with its value before the clicks, because creating the lines may
    // already have set it.
    const uint8_t modified = state.document.drawing_modified;
    // The first point starts a move, the second is the bottom right corner and starts a scaling.
    // Both end at distance zero, and neither may count as an edit.
    for (QPoint p : {QPoint(150, 125), QPoint(200, 150)}) {
        click(p);
        EXPECT_EQ(state.tool.tool_state, 100);
        expect_box(line_box(a), before, "unchanged");
        EXPECT_EQ(state.document.drawing_modified, modified);
        expect_no_litter("a press without a drag");
    }
}

TEST_F(ArrowToolTest, EachGripScalesAboutItsOppositeCornerOrSide) {
    // Line a spans view (100, 100) - (200, 150): L 100, T 100, R 200, B 150.
    struct Case {
        // Press and release points in view pixels. They turn into drawing coordinates only when
        // the result is compared.
        QPoint grip, to;
        TBox want;  // view pixels
        const char* what;
    };
    // Corners use one factor for both axes, taken from x. Bottom left dragged to x = 10 gives (10
    // - 200) / (100 - 200) = 1.9, so the height of 50 becomes 95 and the bottom goes from 150 to
    // 195. The left middle dragged to 300 gives -1: the line lands on the other side of x = 200 at
    // the same width.
    const Case cases[] = {
        {{200, 150}, {150, 150}, {100, 100, 150, 125}, "bottom right to half width: half both"},
        {{100, 100}, {150, 100}, {150, 125, 200, 150}, "top left: bottom right stays"},
        {{100, 150}, {10, 150}, {10, 100, 200, 195}, "bottom left: top right stays"},
        {{200, 100}, {300, 100}, {100, 50, 300, 150}, "top right: bottom left stays"},
        {{150, 100}, {150, 50}, {100, 50, 200, 150}, "top middle: y only"},
        {{150, 150}, {150, 175}, {100, 100, 200, 175}, "bottom middle: y only"},
        {{100, 125}, {300, 125}, {200, 100, 300, 150}, "left middle past the right side flips"},
        {{200, 125}, {250, 125}, {100, 100, 250, 150}, "right middle: x only"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Every round selects the line afresh, because the round before ended with an empty
        // selection.
        pick_a();
        // Asks for the selected line and not for a, as earlier rounds have scaled and undone it.
        const TBox before = line_box(only_selected_line());
        drag(c.grip, c.to);
        EXPECT_EQ(state.tool.tool_state, 100);
        expect_box(line_box(only_selected_line()), {wx(c.want.min_x), wy(c.want.min_y), wx(c.want.max_x), wy(c.want.max_y)},
                   c.what);
        expect_no_litter(c.what);
        // Puts the line back to (100, 100) - (200, 150), which the next row of the table counts
        // on.
        undo_step();
        EXPECT_TRUE(has_live_line(before)) << "one undo step";
        window->Figurzeichnen();
        // A click on empty ground, which drops the selection and its frame before the next round.
        click({50, 300});
    }
}

TEST_F(ArrowToolTest, AGripDraggedOntoItsFixedSideChangesNothing) {
    pick_a();
    const TBox before = line_box(a);
    const int8_t step = store.undo_step_current;
    drag({150, 100}, {150, 150});  // top middle onto the bottom line: factor 0
    expect_box(line_box(a), before, "factor 0");
    // Scaling by 0 would flatten the line for good, so the drag has to be turned down before an
    // undo step is opened.
    EXPECT_EQ(store.undo_step_current, step);
    expect_no_litter("a factor 0");
}

TEST_F(ArrowToolTest, TheRightButtonDuringAGripDragLeavesTheDrawingAndTheSurfaceAsTheyWere) {
    pick_a();
    const TBox before = line_box(a);
    const int8_t step = store.undo_step_current;
    // The last argument leaves the button down, so the test can act in the middle of the drag.
    // Each such drag needs its release sent by hand later.
    drag({200, 150}, {260, 180}, false);
    EXPECT_EQ(state.tool.tool_state, 112);
    right_click({260, 180});
    EXPECT_EQ(state.tool.tool_state, 100);
    // The release arrives when the arrow tool is back in its resting state. It must neither finish
    // the scaling nor count as a click.
    mouse(QEvent::MouseButtonRelease, {260, 180}, Qt::LeftButton, Qt::NoButton);
    expect_box(line_box(a), before, "nothing scaled");
    EXPECT_EQ(store.undo_step_current, step);
    expect_no_litter("the right button in a grip drag");
}

// With both lines selected the frame spans (100, 100) to (380, 260). The press at (250, 200) is
// inside it but on neither line, so it moves the marker without picking or dropping anything.
TEST_F(ArrowToolTest, APressThatMovesTheReferenceMarkerKeepsTheSelectionFrame) {
    state.display.show_reference_point = 1;
    state.view.draw_to_back_buffer = 1;
    window->action("Alles1")->trigger();
    ASSERT_TRUE(state.selection.something_selected);
    window->Figurzeichnen();
    ASSERT_EQ(state.selection.selection_frame_shown, 1);
    // A press and release inside the frame without a move.
    click({250, 200});
    EXPECT_EQ(state.tool.tool_state, tool_select);
    expect_no_litter("a press that moved the reference marker");
    state.display.show_reference_point = 0;
}

TEST_F(ArrowToolTest, EachOriginButtonSetsItsOriginsWithTheNextPress) {
    // The two flags say which pair of origins the button is to set. The pair without a flag must
    // stay untouched.
    struct Case {
        const char* button;
        bool user, grid;
    };
    const Case cases[] = {
        {"ToolButton105", true, false},
        {"ToolButton106", false, true},
        {"ToolButton108", true, true},
    };
    int i = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        // -7 is a mark that none of the presses produces. An origin that still holds it was not
        // set, and resetting it each round keeps one button's result from passing for the next
        // one's.
        state.sheet.user_origin_x = state.sheet.user_origin_y = state.snap.grid_origin_x = state.snap.grid_origin_y = -7;
        auto* button = window->findChild<QAbstractButton*>(c.button);
        ASSERT_NE(button, nullptr);
        button->click();
        ASSERT_EQ(state.tool.tool_state, 132);
        // The rounds press at (200, 220), (210, 210) and (220, 200), so a position left over from
        // an earlier round would show.
        const QPoint at(200 + 10 * i, 220 - 10 * i);
        ++i;
        click(at);
        EXPECT_NEAR(state.sheet.user_origin_x, c.user ? wx(at.x()) : -7, 1e-9);
        EXPECT_NEAR(state.sheet.user_origin_y, c.user ? wy(at.y()) : -7, 1e-9);
        EXPECT_NEAR(state.snap.grid_origin_x, c.grid ? wx(at.x()) : -7, 1e-9);
        EXPECT_NEAR(state.snap.grid_origin_y, c.grid ? wy(at.y()) : -7, 1e-9);
        // The origin tool stays active after a press, so the right button has to end it before the
        // next button is tried.
        right_click(at);
    }
}

TEST_F(ArrowToolTest, TheZoomToolZoomsToTheWindowAndReturnsToThePreviousTool) {
    const double zoom = state.view.zoom_factor;
    auto* button = window->findChild<QAbstractButton*>("ToolButton7");
    ASSERT_NE(button, nullptr);
    button->click();
    EXPECT_EQ(state.tool.tool_state, 107);
    drag({100, 100}, {300, 250});
    EXPECT_EQ(state.tool.tool_state, 107) << "the zoom tool stays for the next window";
    // A smaller factor means fewer drawing units per pixel, that is, a closer view.
    EXPECT_LT(state.view.zoom_factor, zoom);
    expect_no_litter("a zoom window");
    // Ended, it returns to the tool before it.
    drag({50, 50}, {100, 100}, false);
    // Esc comes while the zoom window is still open, with the button down. It has to drop the
    // window and leave the tool as well.
    escape();
    EXPECT_EQ(state.tool.tool_state, 100);
    mouse(QEvent::MouseButtonRelease, {100, 100}, Qt::LeftButton, Qt::NoButton);
    expect_no_litter("Esc in a zoom window");
}

// Interrupts the line tool and not the arrow tool. Returning to the arrow tool by default would
// otherwise look the same as returning to the right one.
TEST_F(ArrowToolTest, TheZoomButtonsReturnToTheToolTheyInterrupted) {
    for (const char* zoom : {"ToolButton7", "Toolbutton23"}) {
        SCOPED_TRACE(zoom);
        auto* line_button = window->findChild<QAbstractButton*>("ToolButton119");
        ASSERT_NE(line_button, nullptr);
        line_button->click();
        // Remembers whatever state the button has set, so the test does not depend on the line
        // tool's number.
        const uint16_t line_tool = state.tool.tool_state;
        ASSERT_NE(line_tool, tool_select);
        auto* button = window->findChild<QAbstractButton*>(zoom);
        ASSERT_NE(button, nullptr);
        button->click();
        ASSERT_EQ(state.tool.tool_state, tool_zoom);
        // Esc during a zoom window ends the zoom tool.
        drag({50, 50}, {100, 100}, false);
        escape();
        EXPECT_EQ(state.tool.tool_state, line_tool);
        // The release of the press that Esc cut off. It reaches the line tool, and the next round
        // starts by choosing that tool again.
        mouse(QEvent::MouseButtonRelease, {100, 100}, Qt::LeftButton, Qt::NoButton);
    }
}

// The first press fixes one end of the axis and leads to phase 2, the second fixes the other end,
// mirrors and returns to the arrow tool. The moves in between make the tool draw and replace its
// preview.
TEST_F(ArrowToolTest, TwoPressesMirrorTheSelectionAboutTheAxisInOneUndoStep) {
    pick_a();
    const TBox before = line_box(a);
    const int count = live_count();
    // The argument chooses whether the original is kept: false moves the line itself, true leaves
    // it and mirrors a copy.
    start_mirror_tool(false);
    EXPECT_EQ(state.tool.tool_state, 601);
    click({150, 200});
    EXPECT_EQ(current_phase(), 2);
    move({200, 200});
    move({250, 200});
    click({250, 200});
    EXPECT_EQ(state.tool.tool_state, 100);
    EXPECT_EQ(live_count(), count);
    // About the line y = 200: (100, 100)-(200, 150) goes to (100, 250)-(200, 300).
    EXPECT_TRUE(has_live_line({wx(100), wy(250), wx(200), wy(300)}));
    // Mirroring about y = 200 takes y to 400 - y: 100 becomes 300 and 150 becomes 250, while x
    // stays. The old and the new box do not overlap.
    EXPECT_FALSE(has_live_line(before));
    expect_no_litter("a mirror");
    undo_step();
    EXPECT_TRUE(has_live_line(before));
    EXPECT_EQ(live_count(), count);
}

TEST_F(ArrowToolTest, AMirrorWithCopyKeepsTheOriginal) {
    pick_a();
    const TBox before = line_box(a);
    const int count = live_count();
    start_mirror_tool(true);
    click({150, 200});
    move({250, 200});
    click({250, 200});
    EXPECT_EQ(live_count(), count + 1);
    EXPECT_TRUE(has_live_line(before));
    expect_box(line_box(only_selected_line()), {wx(100), wy(250), wx(200), wy(300)}, "the copy is mirrored");
    expect_no_litter("a mirrored copy");
    undo_step();
    EXPECT_EQ(live_count(), count);
}

// Two presses on one point give an axis without direction, about which nothing can be mirrored.
// The tool still has to end, and no undo step may be taken.
TEST_F(ArrowToolTest, TwoMirrorPressesOnOnePointChangeNothing) {
    pick_a();
    const TBox before = line_box(a);
    const int8_t step = store.undo_step_current;
    start_mirror_tool(false);
    click({150, 200});
    click({150, 200});
    EXPECT_EQ(state.tool.tool_state, 100);
    EXPECT_EQ(store.undo_step_current, step);
    EXPECT_TRUE(has_live_line(before));
    expect_no_litter("a zero axis");
}

TEST_F(ArrowToolTest, TheRightButtonBetweenTheMirrorPressesChangesNothing) {
    pick_a();
    const TBox before = line_box(a);
    start_mirror_tool(false);
    click({150, 200});
    // Moves the pointer in phase 2, so that there is a preview on the surface for the right button
    // to clear away.
    move({260, 230});
    right_click({260, 230});
    EXPECT_EQ(state.tool.tool_state, 100);
    EXPECT_TRUE(has_live_line(before));
    expect_no_litter("the right button between the presses");
}

// The preview has no eraser of its own: a second call with equal parameters must restore every
// pixel. A caller therefore has to repeat the exact values of the last call before it draws the
// next preview.
TEST_F(ArrowToolTest, ASecondPreviewWithTheSameParametersErasesTheFirst) {
    // Lines, an arc, a rotated ellipse arc, a polygon, a Bezier curve.
    begin_undo_step();
    stamp_new_object(test::add_view_arc(0, 250, 120, 40, 40, 0, 360, 0));
    stamp_new_object(test::add_view_arc(0, 320, 150, 50, 20, 30, 250, 20));
    // add_view_polygon has no parameters and takes its corners from this shared buffer. Without
    // the reset, points left by an earlier use would join the polygon.
    store.point_count = 0;
    for (TPointD q : {TPointD{50, 200}, TPointD{120, 210}, TPointD{90, 280}}) {
        store.point_buffer_x[store.point_count] = q.x;
        store.point_buffer_y[store.point_count] = q.y;
        ++store.point_count;
    }
    stamp_new_object(test::add_view_polygon());
    stamp_new_object(test::add_view_bezier(0, {400, 50}, {450, 20}, {480, 120}, {520, 60}));
    select_all();
    // Selecting changes only the marks on the objects. The extents are computed before the frame
    // is drawn from them.
    compute_selection_extents();
    window->Figurzeichnen();
    const QImage clean = surface();
    // The first case stays as constructed, a plain move by the offset given in the call.
    PreviewTransform cases[3];
    cases[1].kind = PreviewTransform::mirror;
    cases[1].mirror_axis = {wx(100), wy(300), wx(400), wy(180)};
    cases[2].kind = PreviewTransform::scale;
    cases[2].scale_fix_point = {wx(100), wy(100)};
    // A negative x factor flips the shapes, and the unequal sizes stretch them: the full circle
    // turns into an ellipse.
    cases[2].scale_factors = {-1.5, 0.5};
    for (const PreviewTransform& t : cases) {
        // Offsets with fractions, so the erasing call has to round each point exactly as the
        // drawing call did.
        draw_transform_preview(t, 7.5, -3.25);
        // Guards the check after the second call, which would also hold if neither call drew
        // anything.
        EXPECT_FALSE(surface() == clean) << "the preview draws something";
        draw_transform_preview(t, 7.5, -3.25);
        EXPECT_TRUE(surface() == clean) << "the second call erases the first";
    }
}

TEST_F(ArrowToolTest, DimensionsShowInTheMovePreviewAndTheSecondCallErasesThem) {
    const struct {
        uint8_t kind;
        TPointD p1, p2, p3, p4, number;
    } cases[] = {
        {dim_kind_linear, {100, 300}, {250, 300}, {100, 300}, {250, 300}, {0, 0}},
        {dim_kind_arrow, {100, 300}, {180, 300}, {220, 260}, {300, 260}, {0, 0}},
        {dim_kind_angle, {150, 300}, {250, 300}, {150, 200}, {60, 0}, {170, 280}},
        {dim_kind_arc_length, {100, 300}, {120, 300}, {200, 200}, {200, 220}, {0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.kind));
        // Leaves only the new dimension in the selection, so a change on the surface can come from
        // nothing else.
        deselect_all();
        // Each dimension gets a step of its own, so the undo at the end of the round removes just
        // this one.
        begin_undo_step();
        const int32_t d = test::add_view_dimension(c.kind, 0, c.p1, c.p2, c.p3, c.p4, c.number);
        ASSERT_GT(d, 0);
        stamp_new_object(d);
        // Marks the object directly, without a pick, so the extents must be brought up to date by
        // hand on the next line.
        set_object_selected(d, 1);
        compute_selection_extents();
        window->Figurzeichnen();
        const QImage clean = surface();
        PreviewTransform t;
        draw_transform_preview(t, 7.5, -3.25);
        EXPECT_FALSE(surface() == clean) << "the dimension shows in the preview";
        draw_transform_preview(t, 7.5, -3.25);
        EXPECT_TRUE(surface() == clean) << "the second call erases the first";
        undo_step();
    }
}

// Holds a move open and steps its base point with F8. The first press goes to the top left corner
// of the frame, and after ten presses the base point is back where the mouse was pressed.
TEST_F(ArrowToolTest, F8RunsTheBasePointThroughTheFrameAndBack) {
    pick_a();
    drag({150, 125}, {170, 135}, false);
    ASSERT_EQ(state.tool.tool_state, 119);
    const TPointD press = construction_point(1);
    const auto f8 = [this] {
        // Keys go to the widget with the focus. Where the platform gives none, the window takes
        // them, and the test skips itself if that has no effect.
        QWidget* focus = QApplication::focusWidget() ? QApplication::focusWidget() : window.get();
        QKeyEvent key(QEvent::KeyPress, Qt::Key_F8, Qt::NoModifier);
        // sendEvent delivers before it returns, so the event may live on the stack.
        QCoreApplication::sendEvent(focus, &key);
    };
    f8();
    if (construction_point(1) == press) GTEST_SKIP() << "the surface's key target has no focus here";
    // Construction points are compared in view pixels, so the corner of line a is simply 100 and
    // needs no wx.
    EXPECT_NEAR(construction_point(1).x, 100, 1e-9);
    EXPECT_NEAR(construction_point(1).y, 100, 1e-9);
    // Nine more presses after the one above make ten.
    for (int i = 0; i < 9; ++i) f8();
    EXPECT_EQ(construction_point(1), press);
    mouse(QEvent::MouseButtonRelease, {170, 135}, Qt::LeftButton, Qt::NoButton);
    expect_no_litter("a move with F8");
}

// The frame of a flowing text shows no side-middle grips, and a press where
// one would be moves the text instead of scaling it in one axis.
TEST_F(ArrowToolTest, AFlowingTextsHiddenMiddleGripsDoNotReact) {
    state.text.text_lines[1] = "Fliesstext";
    state.text.text_line_styles[1] = "";
    begin_undo_step();
    const int32_t t = test::add_view_flowing_text("Arial", 1, 400, 300, 60, 5, 0, 0, 0, 0, 0, 0, 0, 100);
    stamp_new_object(t);
    window->Figurzeichnen();
    struct Case {
        bool text;  // the selection holds the flowing text
        uint16_t expected;
    };
    // Does the same press for both selections. On the text it falls where a grip is missing and
    // must give a move, on line a it takes the right middle grip.
    for (const Case& c : {Case{true, tool_move_selection}, Case{false, tool_grip_drag_last}}) {
        SCOPED_TRACE(c.text ? "flowing text" : "line");
        // Empty ground far from all objects: drops what the previous round had selected.
        click({600, 500});
        set_object_selected(c.text ? t : a, 1);
        compute_selection_extents();
        // The grips belong to the frame, so it is drawn for the new selection before its rectangle
        // is asked for.
        window->rahmenzeichnen();
        ASSERT_EQ(state.selection.flowing_text_in_selection, c.text ? 1 : 0);
        const FrameRect f = selection_frame_rect();
        // The right side is cut to a whole pixel and the middle is rounded. Both are off by less
        // than one pixel, well within a grip's zone.
        const QPoint right_middle(int(f.right), int(std::lround((f.top + f.bottom) / 2)));
        move(right_middle);
        mouse(QEvent::MouseButtonPress, right_middle, Qt::LeftButton, Qt::LeftButton);
        EXPECT_EQ(state.tool.tool_state, c.expected);
        // Ends the move or scaling while the button is down, so the round leaves both objects as
        // they were.
        escape();
        mouse(QEvent::MouseButtonRelease, right_middle, Qt::LeftButton, Qt::NoButton);
        EXPECT_EQ(state.tool.tool_state, tool_select);
        expect_no_litter("a press on the right middle grip");
    }
}

TEST_F(ArrowToolTest, F8DuringNodeEditingRunsTheBasePointThroughTheNodesAndBack) {
    // A click on the line itself opens node editing, unlike the window in pick_a. The line's two
    // ends are its nodes.
    click({150, 125});
    ASSERT_EQ(state.selection.grip_edit_active, 1);
    ASSERT_EQ(state.selection.grip_count, 2);
    // Alt moves the edited object instead of taking a grip.
    state.tool.alt_held = 1;
    drag({150, 125}, {170, 135}, false);
    state.tool.alt_held = 0;
    ASSERT_EQ(state.tool.tool_state, 119);
    const TPointD press = construction_point(1);
    const auto f8 = [this] {
        QWidget* focus = QApplication::focusWidget() ? QApplication::focusWidget() : window.get();
        QKeyEvent key(QEvent::KeyPress, Qt::Key_F8, Qt::NoModifier);
        QCoreApplication::sendEvent(focus, &key);
    };
    f8();
    if (construction_point(1) == press) GTEST_SKIP() << "the surface's key target has no focus here";
    EXPECT_EQ(construction_point(1), (TPointD{100, 100})) << "node 1";
    f8();
    EXPECT_EQ(construction_point(1), (TPointD{200, 150})) << "node 2";
    f8();
    // Two nodes and the press point make a cycle of three.
    EXPECT_EQ(construction_point(1), press) << "back at the press point after grip_count + 1 steps";
    mouse(QEvent::MouseButtonRelease, {170, 135}, Qt::LeftButton, Qt::NoButton);
    expect_no_litter("a node-editing move with F8");
}

// A drag of the sheet's edge moves the drawing, the named views and the user
// origin the other way. No undo step is taken: undo takes none of it back,
// and the earlier steps it undoes bring their objects back where they belong
// in the moved drawing.
TEST_F(ArrowToolTest, ASheetDragMovesTheDrawingAndItsHistoryTheOtherWay) {
    // Half a unit per pixel: the sheet corner 75 units right of the view origin shows at pixel
    // 150, and a drag of 100 pixels is 50 units.
    const double z = 0.5;
    state.view.zoom_factor = z;
    // The sheet's left edge at pixel 150, its top at pixel 50.
    state.view.view_origin = {state.sheet.sheet_origin_x - 75.0, state.sheet.sheet_origin_y - 25.0};
    state.view.sheet_view_on = 1;
    const TBox a_was = line_box(a), b_was = line_box(b);
    // The history: b moved 10 units right, then a deleted.
    deselect_all_quiet();
    // Two edits of different kinds are put on the undo stack, so the drag has to carry along both
    // the moved line's old state and the deleted line.
    set_object_selected(b, 1);
    compute_selection_extents();
    ASSERT_TRUE(edit_move_selection(10, 0));
    deselect_all_quiet();
    set_object_selected(a, 1);
    compute_selection_extents();
    delete_selection_undoably();
    deselect_all_quiet();
    compute_selection_extents();
    window->Figurzeichnen();
    ASSERT_FALSE(has_live_line(a_was));
    // The name is what makes entry 3 a view. An origin without a name is not moved.
    state.document.view_names[3] = "Plan";
    state.document.named_views[3].origin = {1000, 2000};
    state.sheet.user_origin_x = 300;
    state.sheet.user_origin_y = 400;
    // Cleared so that only the sheet drag can set it again.
    state.document.drawing_modified = 0;
    const int8_t step = store.undo_step_current;
    // The drag takes no undo step, so this counter is what shows that the store has changed.
    const uint32_t changes = state.document.store_change_count;

    // Pressed and released on the edge without moving: nothing changes.
    click({150, 200});
    EXPECT_EQ(state.tool.tool_state, tool_select);
    // Line b is still at the 10 units of its own earlier move.
    EXPECT_TRUE(has_live_line(shifted(b_was, 10, 0)));
    EXPECT_EQ(state.sheet.user_origin_x, 300);
    EXPECT_EQ(state.document.drawing_modified, 0);

    // The left edge dragged 100 pixels right: everything 50 units left.
    drag({150, 200}, {250, 200});
    EXPECT_EQ(state.tool.tool_state, tool_select);
    // b had moved 10 to the right and now goes 50 to the left, so it stands 40 left of where it
    // began.
    EXPECT_TRUE(has_live_line(shifted(b_was, 10 - 50, 0)));
    EXPECT_EQ(state.document.named_views[3].origin, (TPointI{950, 2000}));
    EXPECT_DOUBLE_EQ(state.sheet.user_origin_x, 250);
    EXPECT_EQ(store.undo_step_current, step) << "no undo step";
    EXPECT_EQ(state.document.drawing_modified, 1);
    EXPECT_NE(state.document.store_change_count, changes);
    expect_no_litter("the sheet drag");

    // Undo brings back a, then takes back b's move, both in the moved drawing;
    // the origins stay where the drag put them.
    undo_step();
    // The deleted line comes back 50 units further left, although it was not live while the sheet
    // was dragged.
    EXPECT_TRUE(has_live_line(shifted(a_was, -50, 0)));
    EXPECT_FALSE(has_live_line(a_was));
    undo_step();
    EXPECT_TRUE(has_live_line(shifted(b_was, -50, 0)));
    EXPECT_FALSE(has_live_line(b_was));
    EXPECT_DOUBLE_EQ(state.sheet.user_origin_x, 250);
    EXPECT_EQ(state.document.named_views[3].origin, (TPointI{950, 2000}));
    // Repeats the move of b, then the deletion of a. The copies kept for redo must also fit the
    // moved drawing.
    redo_step();
    redo_step();
    EXPECT_TRUE(has_live_line(shifted(b_was, 10 - 50, 0)));
    EXPECT_FALSE(has_live_line(shifted(a_was, -50, 0)));
}

// The right edge's zone reaches 2 pixels outside; outside the sheet view no
// press drags the sheet, and a node grip on an edge is taken as the grip.
TEST_F(ArrowToolTest, ASheetDragStartsOnlyOnAnEdgeOfTheShownSheet) {
    // The sheet 400 pixels wide, its left edge at pixel 150.
    const double z = state.sheet.sheet_width / 400.0;
    state.view.zoom_factor = z;
    // The origin is rounded to whole units, so the edge may miss pixel 150 by a fraction. That is
    // why left is worked out again from the stored origin.
    state.view.view_origin = {double(state.sheet.sheet_origin_x - int32_t(std::lround(150 * z))),
                              double(state.sheet.sheet_origin_y - int32_t(std::lround(50 * z)))};
    const double left = (state.sheet.sheet_origin_x - state.view.view_origin.x) / z, right = left + 400;
    ASSERT_LT(right + 10, zf->width()) << "the right edge is on the surface";
    struct Case {
        bool sheet_view;
        QPoint at;
        bool starts;
    };
    const auto at = [](double x) { return QPoint(int(std::lround(x)), 200); };
    // One press just outside the right edge with the sheet shown, then two at the left edge with
    // it hidden. The same places near the left edge would start a drag if the sheet view were on.
    const Case cases[] = {{true, at(right + 1), true}, {false, at(left), false}, {false, at(left - 4), false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.at.x());
        state.view.sheet_view_on = c.sheet_view;
        window->Figurzeichnen();
        move(c.at);
        mouse(QEvent::MouseButtonPress, c.at, Qt::LeftButton, Qt::LeftButton);
        // Looked at between press and release, because the release clears it again.
        EXPECT_EQ(select_tool.sheet_drag, c.starts ? 1 : 0);
        mouse(QEvent::MouseButtonRelease, c.at, Qt::LeftButton, Qt::NoButton);
        EXPECT_EQ(select_tool.sheet_drag, 0);
        EXPECT_EQ(state.tool.tool_state, tool_select);
    }
    state.view.sheet_view_on = 1;
    // The line begins exactly on the left edge, which puts its first node inside the zone of the
    // sheet drag.
    const int32_t edged = line(left, 300, left + 100, 300);
    // at() fixes y at 200, so 100 is added to reach the line at y = 300. The click in its middle
    // opens node editing.
    click(at(left + 50) + QPoint(0, 100));
    ASSERT_EQ(state.selection.grip_edit_active, 1);
    ASSERT_EQ(state.selection.first_picked_pos, edged);
    const QPoint node = at(left) + QPoint(0, 100);
    move(node);
    mouse(QEvent::MouseButtonPress, node, Qt::LeftButton, Qt::LeftButton);
    // Both the edge and the node claim this press, and the node has to win. Otherwise a node on
    // the edge could not be dragged.
    EXPECT_EQ(select_tool.sheet_drag, 0);
    EXPECT_EQ(state.tool.tool_state, tool_node_drag);
    escape();
    mouse(QEvent::MouseButtonRelease, node, Qt::LeftButton, Qt::NoButton);
    expect_no_litter("a press on a node grip on the sheet's edge");
}

TEST_F(ArrowToolTest, EscWhileHoveringLeavesNoCrosshair) {
    pick_a();
    // Two moves without a button, outside the frame of a: the second has to replace what the first
    // drew, and Esc has to remove the rest without dropping the selection.
    move({300, 200});
    move({310, 205});
    escape();
    EXPECT_EQ(state.tool.tool_state, 100);
    EXPECT_TRUE(is_object_selected(a));
    expect_no_litter("Esc while hovering");
}

TEST_F(ArrowToolTest, ThePickModesTakeWhatTheyPickAndStayOrReturnAsTheyShould) {
    TColor colour = 0;
    ASSERT_TRUE(get_object_colour(a, colour));
    const uint8_t pen = get_object_pen(a);
    const int8_t style = get_object_line_style(a);

    // Colour pick: one pick, then back to the arrow tool.
    state.attributes.current_colour = colour ^ 0x123456;
    state.tool.tool_state = 130;
    click({150, 125});
    EXPECT_EQ(state.attributes.current_colour, colour);
    EXPECT_EQ(state.tool.tool_state, 100);
    // The pick reads the line's colour but must not select the line.
    EXPECT_FALSE(is_object_selected(a));
    expect_no_litter("a colour pick");

    // Property pick: stays for the next pick.
    state.attributes.current_pen = uint8_t(pen + 1);
    state.attributes.current_line_style = int8_t(style + 1);
    state.tool.tool_state = 131;
    click({150, 125});
    EXPECT_EQ(state.attributes.current_pen, pen);
    EXPECT_EQ(state.attributes.current_line_style, style);
    EXPECT_EQ(state.tool.tool_state, 131);
    EXPECT_EQ(current_phase(), 1);

    // Information pick: the object's dialog opens, the object selected in it.
    int32_t shown = 0;
    // Puts a watched dialog in place of the usual one. The lambda refers to shown on this test's
    // stack, so it must not be called once the test has ended.
    register_dialog_factory("linieninformation", [&](QWidget* parent) {
        auto* form = new TLinieninformation(parent, false);
        // A timer of 0 fires as soon as the dialog's event loop runs, looks at the form and closes
        // it. Otherwise the click below would wait for a user. With form as context the timer dies
        // with the dialog.
        QTimer::singleShot(0, form, [this, &shown, form] {
            // Three outcomes can be told apart: 0 if no dialog opened, -1 if it opened without a
            // selected, otherwise the object it shows.
            shown = is_object_selected(a) ? form->info_object : -1;
            form->reject();
        });
        return form;
    });
    state.tool.tool_state = 120;
    click({150, 125});
    EXPECT_EQ(shown, a);
    EXPECT_EQ(state.tool.tool_state, 120);
    install_object_info();
    // The window active again and the timer's tick after a closed dialog.
    state.window.main_window_active = 1;
    window->Timer1Timer();

    // Origin tool: the user origin goes to the press; the right button ends it.
    pfeilaktiv();
    // Drops the selection on empty ground, so that no frame takes part in the surface checks of
    // the origin tool.
    click({50, 300});
    state.tool.tool_state = 132;
    click({200, 220});
    EXPECT_NEAR(state.sheet.user_origin_x, wx(200), 1e-9);
    EXPECT_NEAR(state.sheet.user_origin_y, wy(220), 1e-9);
    EXPECT_EQ(state.tool.tool_state, 132);
    // Its marker follows the pointer and goes with the tool.
    const QImage before_hover = surface();
    move({250, 250});
    EXPECT_FALSE(surface() == before_hover);
    // The marker must leave its first place when it is drawn at the second. A trace of it would
    // show in the last check.
    move({260, 255});
    right_click({260, 255});
    EXPECT_EQ(state.tool.tool_state, 100);
    expect_no_litter("the origin tool");
}

TEST_F(ArrowToolTest, DraggingTheSheetEdgeMovesTheDrawingTheViewsAndTheOriginTheOtherWay) {
    state.view.sheet_view_on = 1;
    window->Figurzeichnen();
    const double z = state.view.zoom_factor;
    // The reverse of wx and wy: drawing coordinate minus view origin, divided by the zoom factor,
    // gives the pixel of the sheet's edge.
    const int sl = int(std::lround((state.sheet.sheet_origin_x - state.view.view_origin.x) / z));
    const int st = int(std::lround((state.sheet.sheet_origin_y - state.view.view_origin.y) / z));
    const int sr = int(std::lround((state.sheet.sheet_origin_x + state.sheet.sheet_width - state.view.view_origin.x) / z));
    // The presses outside the edges need room on the surface, so the test stops here if the sheet
    // fills it.
    ASSERT_GT(sl, 10);
    ASSERT_LT(sr + 10, zf->width());
    pick_a();
    const TBox before_a = line_box(a), before_b = line_box(b);
    state.document.view_names[3] = "Ansicht";
    state.document.named_views[3].origin = {1000, 2000};
    state.document.named_views[4].origin = {1000, 2000};  // no name: no view
    const double ux = state.sheet.user_origin_x, uy = state.sheet.user_origin_y;
    const int count = live_count();
    const int8_t step = store.undo_step_current;

    // 4 pixels outside the right edge is no edge: a window selection.
    drag({sr + 4, st + 50}, {sr + 40, st + 80});
    EXPECT_TRUE(has_live_line(before_a));
    // The window over empty ground has dropped the selection, and the sheet drag is to be tried
    // with one in place.
    pick_a();
    // 4 pixels outside the left edge is.
    drag({sl - 4, st + 50}, {sl + 96, st + 50});
    EXPECT_EQ(state.tool.tool_state, 100);
    // From sl - 4 to sl + 96 are 100 pixels. The distance counts from the press, so starting 4
    // pixels beside the edge adds nothing.
    const double d = 100 * z;
    EXPECT_TRUE(has_live_line(shifted(before_a, -d, 0)));
    EXPECT_TRUE(has_live_line(shifted(before_b, -d, 0)));
    EXPECT_EQ(live_count(), count);
    EXPECT_TRUE(is_object_selected(only_selected_line())) << "the selection stays";
    // View origins are whole numbers, so the expected value is rounded. The user origin below
    // keeps its fraction.
    EXPECT_EQ(state.document.named_views[3].origin, (TPointI{int32_t(std::lround(1000 - d)), 2000}));
    EXPECT_EQ(state.document.named_views[4].origin, (TPointI{1000, 2000}));
    EXPECT_NEAR(state.sheet.user_origin_x, ux - d, 1e-9);
    // The drag was level, so nothing may change in y.
    EXPECT_NEAR(state.sheet.user_origin_y, uy, 1e-9);
    expect_no_litter("a sheet drag");
    EXPECT_EQ(store.undo_step_current, step) << "no undo step";
}

}  // namespace
