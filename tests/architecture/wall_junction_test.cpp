// Walls of two thicknesses (24 and 11.5 cm) meeting at every angle from 10
// to 170 degrees, placed with the wall tool on the started window: a wall
// branching off at the joint where a straight run changes its thickness, one
// branching off the run beside that joint, and two walls of different
// thickness meeting at a corner. Every outline closes (each end of an
// outline line meets the end of another) and runs nowhere through the
// inside of a wall, the surface equals a clean redraw, and undo and redo of
// the last wall give back the outlines before and after it.

#include <cmath>
#include <string>
#include <vector>

#include "wall_window_fixture.h"

using namespace zk;
using arch::Segment;
using test::describe;

namespace {

class WallJunctionTest : public test::WallWindowTest {
protected:
    // The outlines of the last wall placed: closed, nowhere inside a wall;
    // the surface a clean redraw; undo gives back `before`, redo them again.
    void expect_closed_and_undoable(const std::vector<Segment>& before) {
        const std::vector<Segment> after = all_outlines();
        const std::vector<TPointD> open = test::open_ends(after);
        EXPECT_TRUE(open.empty()) << "open ends " << describe(open) << "\n" << describe(after);
        const std::string inside = test::lines_inside(after);
        EXPECT_TRUE(inside.empty()) << "inside a wall: " << inside << "\n" << describe(after);
        expect_no_litter("the wall");
        expect_undo_and_redo(before, after);
    }
};

TEST_F(WallJunctionTest, EveryJunctionOfTwoThicknessesClosesAtEveryAngle) {
    enum Family { at_step, beside_step, corner };
    struct Kind {
        const char* what;
        Family family;
        const char* left;    // thickness of the wall between x 70 and 250 (y 200)
        const char* right;   // of the wall between x 250 and 430, none for a corner
        const char* branch;  // of the wall leaving the run at the angle
        int from_x;          // where the branch starts on the run
        int up;              // 1: the branch leaves upwards (the angle anticlockwise), -1 downwards
        bool run_leftwards;  // the run drawn from x 430 towards x 70
    };
    const Kind kinds[] = {
        {"thin branch at the step", at_step, "24", "11.5", "11.5", 250, 1, false},
        {"thick branch at the step", at_step, "24", "11.5", "24", 250, 1, false},
        {"thin branch at the step, downwards, run drawn leftwards", at_step, "11.5", "24", "11.5", 250, -1, true},
        {"thin branch beside the step, on the thick wall", beside_step, "24", "11.5", "11.5", 210, 1, false},
        {"thick branch beside the step, on the thin wall", beside_step, "24", "11.5", "24", 290, 1, false},
        {"thick branch beside the step, downwards, run drawn leftwards", beside_step, "11.5", "24", "24", 220, -1,
         true},
        {"thin wall at the end of a thick one", corner, "24", nullptr, "11.5", 250, 1, false},
        {"thick wall at the end of a thin one", corner, "11.5", nullptr, "24", 250, 1, false},
    };
    for (const Kind& k : kinds) {
        for (int angle = 10; angle <= 170; angle += 10) {
            SCOPED_TRACE(std::string(k.what) + ", " + std::to_string(angle) + " degrees");
            fresh();
            if (k.run_leftwards) {
                if (k.right) wall(k.right, {430, 200}, {250, 200});
                wall(k.left, {250, 200}, {70, 200});
            } else {
                wall(k.left, {70, 200}, {250, 200});
                if (k.right) wall(k.right, {250, 200}, {430, 200});
            }
            const std::vector<Segment> before = all_outlines();
            ASSERT_EQ(before.size(), k.right ? 8u : 4u) << describe(before);
            const double a = angle * M_PI / 180;
            const QPoint to(k.from_x + int(std::lround(110 * std::cos(a))),
                            200 - k.up * int(std::lround(110 * std::sin(a))));
            wall(k.branch, {k.from_x, 200}, to);
            expect_closed_and_undoable(before);
        }
    }
}

// The two junctions as they were reported, at their own coordinates.
TEST_F(WallJunctionTest, TheReportedJunctionsClose) {
    // A thin wall leaving the step of a run at 45 degrees.
    fresh();
    wall("24", {100, 200}, {250, 200});
    wall("11.5", {250, 200}, {400, 200});
    std::vector<Segment> before = all_outlines();
    wall("11.5", {250, 200}, {350, 100});
    expect_closed_and_undoable(before);
    // A thin wall turning back at 20 degrees from the end of a thick one;
    // the thick wall's faces run on to the corner.
    fresh();
    wall("24", {100, 200}, {400, 200});
    before = all_outlines();
    wall("11.5", {400, 200}, {118, 97});
    expect_closed_and_undoable(before);
    double reach = 0;
    for (const Segment& s : all_outlines())
        if (std::fabs(s.a.y - s.b.y) < 1e-9) reach = std::max({reach, s.a.x, s.b.x});
    EXPECT_GT(reach, world(390, 200).x) << describe(all_outlines());
}

}  // namespace
