// The modify tools on the started window: the tool buttons, two picks by
// synthetic clicks on the drawing surface, the result in the store, one undo
// step per operation, and refused picks that leave the store as it was.

#include <gtest/gtest.h>

#include <QAbstractButton>

#include <cmath>
#include <numbers>
#include <vector>

#include "mainwindow/spin_edit.h"
#include "mainwindow/tool_dispatch.h"
#include "model/edits/creators.h"
#include "model/edits/undo.h"
#include "model/edits/undo_commands.h"
#include "model/settings/settings.h"
#include "model/state/tool_numbers.h"
#include "model/store/accessors.h"
#include "model/store/attributes.h"
#include "model/store/object_store.h"
#include "pick_tools_fixture.h"
#include "platform/message.h"
#include "tools/modify/modify_family.h"
#include "tools/snapping/snap_engine.h"

using namespace zk;

namespace {

// Draws objects in view pixels, starts a tool from its palette button, sends clicks and reads the
// outcome back through the store. The tests follow current_phase(): 1 waits for the first pick, 2
// for the second, and a finished or refused operation is back at 1. Where the undo step is
// checked, a change raises it by one and undo_step() must bring the old objects back, while a
// refusal must leave the Picture equal. Clicks are in pixels but settings and store hold drawing
// units, so expected sizes are multiplied by the zoom factor.
class ModifyToolsTest : public test::PickToolsTest {
protected:
    static std::vector<Seg> live_lines() {
        std::vector<Seg> r;
        for (int32_t p : live())
            if (get_object_kind(p) == kind_line) r.push_back(seg(p));
        return r;
    }
    static void expect_lines_again(const std::vector<Seg>& before) {
        // The order of live_lines() is the drawing order, so both lists can be compared index by
        // index. The ends must match exactly, without a tolerance: undo has to bring back the old
        // values, not recomputed ones.
        const std::vector<Seg> now = live_lines();
        ASSERT_EQ(now.size(), before.size());
        EXPECT_EQ(live().size(), before.size()) << "nothing but the lines";
        for (size_t i = 0; i < now.size(); ++i) {
            EXPECT_EQ(now[i].a.x, before[i].a.x);
            EXPECT_EQ(now[i].a.y, before[i].a.y);
            EXPECT_EQ(now[i].b.x, before[i].b.x);
            EXPECT_EQ(now[i].b.y, before[i].b.y);
        }
    }
    // A snapshot of the store to compare a refused operation with.
    struct Picture {
        // The undo step is part of the picture so that a refused operation which changes no object
        // but still opens an undo step is noticed as well.
        int32_t count;
        int8_t step;
        std::vector<int32_t> live;
        bool operator==(const Picture&) const = default;
    };
    static Picture picture() { return {store.object_count, store.undo_step_current, live()}; }
};

TEST_F(ModifyToolsTest, TheModifyButtonsStartTheirToolsInTheModifyFamily) {
    EXPECT_EQ(tool_family(ToolFamilyId::modify), &modify_family());
    press_button("ToolButton97");
    EXPECT_EQ(state.tool.tool_state, tool_fillet);
    EXPECT_EQ(settings.fillet_trim_mode, 2);
    press_button("ToolButton93");
    EXPECT_EQ(state.tool.tool_state, tool_chamfer);
    EXPECT_EQ(settings.chamfer_trim_mode, 1);
    EXPECT_EQ(current_phase(), 1);
}

TEST_F(ModifyToolsTest, AFilletArcIsTangentToBothTrimmedLinesInOneUndoStep) {
    line(100, 300, 400, 300);
    line(300, 100, 300, 400);
    const std::vector<Seg> before = live_lines();
    // The radius is 40 view pixels turned into drawing units, small enough for both lines to reach
    // their tangent points.
    settings.fillet_radius = 40 * state.view.zoom_factor;
    press_button("ToolButton97");
    // Read after the button press, so that the difference counts just what the two clicks do.
    const int8_t step = store.undo_step_current;
    click({150, 300});
    EXPECT_EQ(current_phase(), 2);
    // The horizontal line was drawn first and sits at position 1; positions in the store count
    // from 1.
    EXPECT_EQ(state.selection.first_picked_pos, 1);
    click({300, 150});
    EXPECT_EQ(current_phase(), 1);
    EXPECT_EQ(store.undo_step_current, step + 1);

    const std::vector<int32_t> now = live();
    ASSERT_EQ(now.size(), 3u);
    int32_t fillet = 0;
    std::vector<Seg> lines;
    // The arc is found by its kind, so the test does not depend on where the operation stores the
    // arc and the trimmed lines.
    for (int32_t p : now) {
        if (get_object_kind(p) == kind_arc) fillet = p;
        else lines.push_back(seg(p));
    }
    ASSERT_NE(fillet, 0);
    ASSERT_EQ(lines.size(), 2u);
    double cx, cy, rx, ry;
    float s, e, rot;
    ASSERT_TRUE(get_arc_geometry(fillet, cx, cy, rx, ry, s, e, rot));
    const double r = settings.fillet_radius;
    EXPECT_NEAR(rx, r, 1e-6);
    for (const Seg& l : lines) {
        EXPECT_NEAR(distance_to_line(l, {cx, cy}), r, 1e-6) << "tangent to each line";
        // Each trimmed line ends where the arc touches it.
        const double ea = std::hypot(l.a.x - cx, l.a.y - cy), eb = std::hypot(l.b.x - cx, l.b.y - cy);
        EXPECT_NEAR(std::min(ea, eb), r, 1e-6);
    }
    // The kept parts lie towards the clicks: left of the corner and above it.
    const TPointD corner = world(300, 300);
    // Drawing y grows downwards like view y, so "above the corner" means a y no larger than the
    // corner's.
    for (const Seg& l : lines) {
        EXPECT_LE(std::max(l.a.x, l.b.x), corner.x + 1e-6);
        EXPECT_LE(std::max(l.a.y, l.b.y), corner.y + 1e-6);
    }
    undo_step();
    expect_lines_again(before);
}

TEST_F(ModifyToolsTest, AChamferHasTheTypedLengthAndTrimmingTheFirstLineLeavesTheSecond) {
    line(100, 300, 400, 300);
    const Seg second_before = seg(line(300, 100, 300, 400));
    const std::vector<Seg> before = live_lines();
    // The setting is the length of the chamfer line itself, here 50 pixels in drawing units, and
    // not the distance cut from the corner; the check on lines.back() measures it directly.
    settings.chamfer_length = 50 * state.view.zoom_factor;
    press_button("ToolButton93");
    const int8_t step = store.undo_step_current;
    click({150, 300});
    click({300, 150});
    EXPECT_EQ(store.undo_step_current, step + 1);
    const std::vector<Seg> lines = live_lines();
    ASSERT_EQ(lines.size(), 3u);
    // Relies on the chamfer being the last live line in drawing order, after both original lines
    // or their replacements.
    EXPECT_NEAR(length(lines.back()), settings.chamfer_length, 1e-6);
    // Counts the lines whose four coordinates equal the untouched second line bit for bit. The
    // trimmed first line and the chamfer cannot match, so the sum must be 1.
    int unchanged = 0;
    for (const Seg& l : lines)
        unchanged += l.a.x == second_before.a.x && l.a.y == second_before.a.y && l.b.x == second_before.b.x &&
                     l.b.y == second_before.b.y;
    EXPECT_EQ(unchanged, 1) << "the second line stays whole";
    undo_step();
    expect_lines_again(before);
}

TEST_F(ModifyToolsTest, TrimmingTheFirstLineCutsItAtTheCrossing) {
    const int32_t l1 = line(100, 300, 400, 300);
    const int32_t l2 = line(300, 100, 300, 400);
    const Seg second_before = seg(l2);
    press_button("ToolButton88");
    click({150, 300});
    // The second pick lies below the crossing, on the other side from the picks of the tests
    // above; it names the cutting line, which must stay whole on both sides.
    click({300, 350});
    const std::vector<int32_t> now = live();
    ASSERT_EQ(now.size(), 2u);
    bool trimmed = false, kept = false;
    for (int32_t p : now) {
        const Seg s = seg(p);
        // The level line is the trimmed one. It ran from 100 to 400 and the click at 150 keeps the
        // part left of the crossing at 300, so 200 pixels must remain.
        if (std::fabs(s.a.y - s.b.y) < 1e-9) {
            trimmed = std::fabs(length(s) - 200 * state.view.zoom_factor) < 1e-6;
        } else {
            kept = s.a.x == second_before.a.x && s.b.y == second_before.b.y;
        }
    }
    EXPECT_TRUE(trimmed);
    EXPECT_TRUE(kept);
    (void)l1;
}

TEST_F(ModifyToolsTest, DividingALineGivesTheRoundedNumberOfEqualPiecesWithItsAttributes) {
    struct Case {
        float field;
        size_t pieces;  // 0: nothing happens
    };
    // The fractional counts pin the rounding: 2.5 goes to the even 2, not up to 3, and 3.6 goes to
    // 4.
    for (const Case c : {Case{4, 4}, Case{2.5f, 2}, Case{3.6f, 4}}) {
        SCOPED_TRACE(c.field);
        // Each case starts from an empty store. The undo history is reset with it, as its steps
        // belong to the objects just dropped.
        store.object_count = 0;
        reset_undo_history();
        state.attributes.current_pen = 3;
        state.attributes.current_line_style = 2;
        const int32_t l = line(100, 200, 400, 200);
        // The current attributes now differ from those the line was drawn with, so a piece that
        // took the current pen or style instead of the line's own would show 1 here.
        state.attributes.current_pen = 1;
        state.attributes.current_line_style = 1;
        press_button("ToolButton132");
        set_field("FSpinEdit10", c.field);
        const int8_t step = store.undo_step_current;
        click({250, 200});
        EXPECT_EQ(current_phase(), 1);
        const std::vector<int32_t> now = live();
        ASSERT_EQ(now.size(), c.pieces);
        EXPECT_EQ(store.undo_step_current, step + 1);
        // The divided line is no longer live, but its record can still be read at its old position
        // and gives the original ends.
        const Seg whole = seg(l);
        TPointD at = whole.a;
        for (int32_t p : now) {
            const Seg s = seg(p);
            // Compared exactly, so neighbouring pieces share the very same point and leave no gap.
            // Four pieces of the 300 pixel line are 75 pixels each.
            EXPECT_EQ(s.a.x, at.x) << "each piece starts where the last ended";
            EXPECT_EQ(s.a.y, at.y);
            EXPECT_NEAR(length(s), length(whole) / double(c.pieces), 1e-9);
            EXPECT_EQ(get_object_pen(p), 3);
            EXPECT_EQ(get_object_line_style(p), 2);
            EXPECT_EQ(get_object_layer(p), get_object_layer(l));
            at = s.b;
        }
        // The last piece has to end exactly on the old end, with no rounding left over from adding
        // up the steps.
        EXPECT_EQ(at.x, whole.b.x);
        EXPECT_EQ(state.attributes.current_pen, 1) << "the current attributes come back";
        undo_step();
        EXPECT_EQ(live(), std::vector<int32_t>{l});
    }
}

TEST_F(ModifyToolsTest, RefusedPicksLeaveTheStoreUnchanged) {
    line(100, 300, 400, 300);
    line(300, 100, 300, 400);
    line(100, 350, 200, 450);
    const Picture before = picture();
    // The first click on nothing: still waiting for the first line.
    press_button("ToolButton95");
    click({50, 50});
    EXPECT_EQ(current_phase(), 1);
    // The second click on nothing, then on the first line again.
    click({150, 300});
    EXPECT_EQ(current_phase(), 2);
    // A failed second pick also drops the first one, so the next click starts again with the first
    // line.
    click({50, 50});
    EXPECT_EQ(current_phase(), 1);
    click({150, 300});
    click({160, 300});
    EXPECT_EQ(current_phase(), 1);
    EXPECT_TRUE(picture() == before);
    // Parallel lines: the message, no change.
    const int32_t p1 = line(100, 100, 200, 100);
    const int32_t p2 = line(100, 150, 200, 150);
    (void)p1, (void)p2;
    // Drawing the parallels changed the store, so the refusal needs a new picture to compare with.
    const Picture with_parallels = picture();
    // Empties the collected messages, so that the one counted below comes from this refusal.
    take_shown_messages();
    click({150, 100});
    click({150, 150});
    const std::vector<std::string> shown = take_shown_messages();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0], "Die gewählte Funktion kann bei parallel verlaufenden Linien nicht angewendet werden.");
    EXPECT_TRUE(picture() == with_parallels);
}

TEST_F(ModifyToolsTest, CuttingALinePieceNeverReachesPastTheOldLine) {
    struct Case {
        const char* what;
        QPoint first, second;
        std::vector<std::pair<double, double>> left;  // x ranges of the pieces left, view pixels
    };
    // The order of the two clicks must not matter. A cut up to the end leaves one piece and no
    // empty second one, and clicks 3 pixels off the line on either side count by their place along
    // it, x 150 and 250.
    const std::vector<Case> cases = {
        {"between the clicks", {200, 200}, {300, 200}, {{100, 200}, {300, 400}}},
        {"clicks in the other order", {300, 200}, {200, 200}, {{100, 200}, {300, 400}}},
        {"up to the end", {300, 200}, {400, 200}, {{100, 300}}},
        {"beside the line", {150, 203}, {250, 197}, {{100, 150}, {250, 400}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        store.object_count = 0;
        reset_undo_history();
        const int32_t l = line(100, 200, 400, 200);
        press_button("ToolButton131");
        click(c.first);
        ASSERT_EQ(current_phase(), 2);
        const int8_t step = store.undo_step_current;
        click(c.second);
        ASSERT_EQ(store.undo_step_current, step + 1);
        const std::vector<Seg> lines = live_lines();
        ASSERT_EQ(lines.size(), c.left.size());
        for (size_t i = 0; i < lines.size(); ++i) {
            // A piece may run in either direction, so its x range is sorted before comparing; the
            // order of the pieces, however, must follow the table.
            const double lo = std::min(lines[i].a.x, lines[i].b.x), hi = std::max(lines[i].a.x, lines[i].b.x);
            EXPECT_NEAR(lo, world(c.left[i].first, 0).x, 1e-6);
            EXPECT_NEAR(hi, world(c.left[i].second, 0).x, 1e-6);
        }
        undo_step();
        EXPECT_EQ(live(), std::vector<int32_t>{l});
    }
}

TEST_F(ModifyToolsTest, CuttingACirclePieceKeepsTheRestAndRefusesWhatLiesOutside) {
    constexpr double pi = std::numbers::pi;
    // Gives the pixel on the circle at an angle counted anticlockwise. View y grows downwards,
    // hence the minus: 30 degrees lands on (337, 200).
    const auto at = [](double degrees, double r = 100) {
        return QPoint(int(std::lround(250 + r * std::cos(degrees * pi / 180))),
                      int(std::lround(250 - r * std::sin(degrees * pi / 180))));
    };
    struct Case {
        const char* what;
        float start, end;
        double first, second;
        std::vector<std::pair<double, double>> left;  // empty: refused
    };
    // On a full circle the order of the clicks counts: the part from the first angle anticlockwise
    // to the second goes. 10 then 50 leaves 50 to 370, the end passing 360 instead of wrapping to
    // 10; 50 then 10 leaves 10 to 50. On an open arc the part between the clicks goes in either
    // order.
    const std::vector<Case> cases = {
        {"full circle, 10 then 50", 0, 360, 10, 50, {{50, 370}}},
        {"full circle, 50 then 10", 0, 360, 50, 10, {{10, 50}}},
        {"full circle, one angle twice", 0, 360, 30, 30, {}},
        {"arc 0..180, 30 and 120", 0, 180, 120, 30, {{0, 30}, {120, 180}}},
        {"arc 0..180, a click outside", 0, 180, 30, 270, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        store.object_count = 0;
        reset_undo_history();
        const int32_t a = arc(250, 250, 100, c.start, c.end);
        const Picture before = picture();
        press_button("ToolButton133");
        click(at(c.first));
        // Also holds for the refused cases: the first click is accepted on its own, and the
        // refusal comes with the second.
        ASSERT_EQ(current_phase(), 2);
        click(at(c.second));
        EXPECT_EQ(current_phase(), 1);
        if (c.left.empty()) {
            EXPECT_TRUE(picture() == before);
            continue;
        }
        const std::vector<int32_t> now = live();
        ASSERT_EQ(now.size(), c.left.size());
        for (size_t i = 0; i < now.size(); ++i) {
            double cx, cy, rx, ry;
            float s, e, rot;
            ASSERT_TRUE(get_arc_geometry(now[i], cx, cy, rx, ry, s, e, rot));
            // The clicks land on whole pixels: the angles within a degree.
            EXPECT_NEAR(s, c.left[i].first, 1.0);
            EXPECT_NEAR(e, c.left[i].second, 1.0);
            EXPECT_NEAR(rx, 100 * state.view.zoom_factor, 1e-6);
        }
        undo_step();
        EXPECT_EQ(live(), std::vector<int32_t>{a});
    }
}

TEST_F(ModifyToolsTest, ClosingAnArcMakesItsCircleInOneUndoStep) {
    const int32_t a = arc(250, 250, 100, 0, 90);
    press_button("ToolButton60");
    EXPECT_EQ(state.tool.tool_state, tool_complete_circle);
    const int8_t step = store.undo_step_current;
    // 71 is about 100 times the sine of 45 degrees, so the click meets the middle of the quarter
    // arc.
    click({250 + 71, 250 - 71});
    EXPECT_EQ(store.undo_step_current, step + 1);
    const std::vector<int32_t> now = live();
    // The circle takes the arc's place; a circle added beside it would make two live objects.
    ASSERT_EQ(now.size(), 1u);
    double cx, cy, rx, ry;
    float s, e, rot;
    ASSERT_TRUE(get_arc_geometry(now[0], cx, cy, rx, ry, s, e, rot));
    EXPECT_EQ(s, 0);
    EXPECT_EQ(e, 360);
    undo_step();
    const std::vector<int32_t> again = live();
    ASSERT_EQ(again.size(), 1u);
    ASSERT_TRUE(get_arc_geometry(again[0], cx, cy, rx, ry, s, e, rot));
    EXPECT_EQ(e, 90);
    (void)a;
}

TEST_F(ModifyToolsTest, TheRightButtonAndEscEndThePickAndLeaveNoCrosshair) {
    line(100, 300, 400, 300);
    line(300, 100, 300, 400);
    window->Figurzeichnen();
    press_button("ToolButton88");
    // The button is pressed once before the loop, so the second round also shows that the tool is
    // still running after the right button ended the first pick.
    for (int how = 0; how < 2; ++how) {
        click({150, 300});
        ASSERT_EQ(current_phase(), 2);
        move({200, 200});
        if (how == 0)
            right_click({200, 200});
        else
            escape();
        EXPECT_EQ(current_phase(), 1) << how;
        EXPECT_EQ(state.view.crosshair_pos, (TPointD{-1, -1}));
        move({210, 210});
        // A later move must not revive the dropped pick.
        EXPECT_NE(current_phase(), 2);
    }
}

}  // namespace
