// A press takes its own position: snapped by the family's track entry as a
// move there would snap it, whatever point the last move left; a point the
// tool holds until the pointer moves is the exception.

#include <gtest/gtest.h>

#include <vector>

#include "dispatch_test_support.h"
#include "mainwindow/tool_dispatch.h"
#include "model/state/state.h"

using namespace zk;
using namespace zk::test;

namespace {

constexpr ToolFamilyId E = ToolFamilyId::element, S = ToolFamilyId::shape, Sel = ToolFamilyId::select,
                       Me = ToolFamilyId::measure, C = ToolFamilyId::construct;

struct PressCase {
    uint16_t tool;
    int phase;
    ToolFamilyId family;
};

TEST_F(DispatchTest, APressAwayFromTheLastMoveSnapsItsOwnPosition) {
    // Families that track in the phase and take the press there; the measure
    // tools keep their points as view positions of their own.
    const PressCase cases[] = {
        {1, 1, E}, {1, 2, E}, {5, 4, E}, {9, 2, S}, {23, 3, S}, {100, 1, Sel}, {107, 2, Sel}, {212, 4, C},
        {301, 5, Me}, {311, 4, Me},
    };
    for (const PressCase& c : cases) {
        SCOPED_TRACE("tool " + std::to_string(c.tool) + " phase " + std::to_string(c.phase));
        tool_in_phase(c.tool, c.phase);
        move(200, 150);
        take_calls();
        left_press(310, 245);
        const std::vector<FamilyCall> expected{
            {c.family, "track", c.phase, 310, 245, c.tool, 0},
            {c.family, "press", c.phase, 310 + FakeFamily::snap_dx, 245 + FakeFamily::snap_dy, c.tool, 0}};
        EXPECT_EQ(take_calls(), expected);
        // The reference point follows the press, not the move before it:
        // view point plus view origin over the zoom.
        EXPECT_EQ(state.tool.last_point, (TPointD{310.25 + 200, 245.5 + 80}));
    }
}

TEST_F(DispatchTest, APressWhereTheLastMoveWasSnapsOnceAndASecondPressSnapsAgain) {
    tool_in_phase(1, 2);
    move(120, 90);
    left_press(120, 90);
    EXPECT_EQ(take_calls(), (std::vector<FamilyCall>{{E, "track", 2, 120, 90, 1, 0},
                                                     {E, "press", 2, 120.25, 90.5, 1, 0}}));
    // The move's point is used up by that press: another press at the same
    // place (the phase unchanged) snaps the place anew.
    left_press(120, 90);
    EXPECT_EQ(take_calls(), (std::vector<FamilyCall>{{E, "track", 2, 120, 90, 1, 0},
                                                     {E, "press", 2, 120.25, 90.5, 1, 0}}));
}

TEST_F(DispatchTest, APressInsideTheCursorAreaTakesThePointAMoveThereWouldConfineTo) {
    tool_in_phase(1, 1);
    state.tool.cursor_area_active = 1;
    state.tool.cursor_area = {10, 20, 400, 300};
    left_press(450, 5);
    EXPECT_EQ(take_calls(), (std::vector<FamilyCall>{{E, "track", 1, 399, 20, 1, 0},
                                                     {E, "press", 1, 399.25, 20.5, 1, 0}}));
}

TEST_F(DispatchTest, APointTheToolHoldsStandsForAPressAnywhereUntilThePointerMoves) {
    // As the Bezier tool's mirrored handle in its fourth phase.
    tool_in_phase(5, 4);
    move(200, 150);
    set_construction_point(4, {50, 60});
    hold_point_until_move(4);
    take_calls();
    left_press(310, 245);
    EXPECT_EQ(take_calls(), (std::vector<FamilyCall>{{E, "press", 4, 50, 60, 5, 0}}));

    // Held again, then a move: the press snaps its own position.
    tool_in_phase(5, 4);
    set_construction_point(4, {50, 60});
    hold_point_until_move(4);
    move(220, 160);
    left_press(310, 245);
    EXPECT_EQ(take_calls(), (std::vector<FamilyCall>{{E, "track", 4, 220, 160, 5, 0},
                                                     {E, "track", 4, 310, 245, 5, 0},
                                                     {E, "press", 4, 310.25, 245.5, 5, 0}}));
}

}  // namespace
