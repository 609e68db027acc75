// Which point a press hands its family: the one the last move tracked in the
// same phase of the same tool, or, when nothing was tracked since the last
// press or phase change, its own position snapped by the family first.

#include <gtest/gtest.h>

#include <vector>

#include "dispatch_test_support.h"
#include "mainwindow/tool_dispatch.h"

using namespace zk;
using zk::test::DispatchTest;
using zk::test::FamilyCall;

namespace {

constexpr ToolFamilyId E = ToolFamilyId::element, Me = ToolFamilyId::measure, Sel = ToolFamilyId::select;


TEST_F(DispatchTest, APressWithNoMoveOfItsOwnTracksItsPositionFirst) {
    // A move, then the press: the press takes the point the move tracked.
    tool_in_phase(1, 1);
    move(200, 150);
    left_press(200, 150);
    EXPECT_EQ(take_calls(), (std::vector<FamilyCall>{{E, "track", 1, 200, 150, 1, 0}, {E, "press", 1, 200.25, 150.5, 1, 0}}));
    // The next phase with no move: the press tracks where it is.
    tool_in_phase(1, 2);
    left_press(300, 250);
    EXPECT_EQ(take_calls(), (std::vector<FamilyCall>{{E, "track", 2, 300, 250, 1, 0}, {E, "press", 2, 300.25, 250.5, 1, 0}}));
    // A second press in the same phase with no move between.
    left_press(320, 260);
    EXPECT_EQ(take_calls(), (std::vector<FamilyCall>{{E, "track", 2, 320, 260, 1, 0}, {E, "press", 2, 320.25, 260.5, 1, 0}}));
    // A move of another tool does not count for this one.
    tool_in_phase(5, 1);
    move(50, 60);
    take_calls();
    tool_in_phase(8, 1);
    left_press(70, 80);
    EXPECT_EQ(take_calls(), (std::vector<FamilyCall>{{E, "track", 1, 70, 80, 8, 0}, {E, "press", 1, 70.25, 80.5, 8, 0}}));
    // The last point follows the press's own point.
    EXPECT_EQ(state.tool.last_point, (TPointD{70.25 + 200, 80.5 + 80}));
}

TEST_F(DispatchTest, AMeasurePressWithNoMoveMeasuresFromItsOwnPosition) {
    tool_in_phase(301, 1);
    left_press(40, 30);
    EXPECT_EQ(take_calls(), (std::vector<FamilyCall>{{Me, "track", 1, 40, 30, 301, 0}, {Me, "press", 1, 40.25, 30.5, 301, 0}}));
    EXPECT_EQ(measure_phase_points()[1], (TPointD{40.25, 30.5}));
}

TEST_F(DispatchTest, APhaseThatTakesNoMovesKeepsItsPoint) {
    // The rotation takes no moves in its second phase: its press keeps the
    // point it has, as after a move.
    tool_in_phase(600, 2);
    set_construction_point(2, {12, 34});
    left_press(70, 80);
    EXPECT_EQ(take_calls(), (std::vector<FamilyCall>{{Sel, "press", 2, 12, 34, 600, 0}}));
    EXPECT_EQ(construction_point(2), (TPointD{12, 34}));
}

}  // namespace
