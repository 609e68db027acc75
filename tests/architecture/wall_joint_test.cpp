// A wall started at the joint of two walls that continue each other in a
// straight run meets the run as a plain T does: only the near face opens,
// over the new wall's width; the far face runs on unbroken and no line
// crosses the joint. The walls are placed with the tools on the started
// window, the outlines compared with what a T gives.

#include "mainwindow/document_commands.h"
#include "wall_window_fixture.h"

using namespace zk;
using arch::Segment;
using test::describe;
using test::has_segment;

namespace {

class WallJointTest : public test::WallWindowTest {
protected:
    void single_wall(QPoint a, QPoint b) { wall("24", a, b); }

    const double h = 6;  // half of 12 mm
};

TEST_F(WallJointTest, AWallStartedAtTheJointOfAStraightRunOpensOnlyTheNearFace) {
    const struct {
        const char* what;
        QPoint a_from, a_to, b_from, b_to;
        int branch_y;  // the new wall runs from the joint (250, 200) to (250, branch_y)
    } cases[] = {
        {"run left to right, wall downwards", {100, 200}, {250, 200}, {250, 200}, {400, 200}, 350},
        {"run left to right, wall upwards", {100, 200}, {250, 200}, {250, 200}, {400, 200}, 60},
        {"both run walls start at the joint", {250, 200}, {100, 200}, {250, 200}, {400, 200}, 350},
        {"run right to left, wall upwards", {400, 200}, {250, 200}, {250, 200}, {100, 200}, 60},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        new_drawing(*window);
        set_view();
        window->Figurzeichnen();
        settle();
        single_wall(c.a_from, c.a_to);
        single_wall(c.b_from, c.b_to);
        single_wall({250, 200}, {250, c.branch_y});
        const std::vector<Segment> all = all_outlines();
        const TPointD left = world(100, 200), right = world(400, 200), joint = world(250, 200), end = world(250, c.branch_y);
        // The side of the run the new wall leaves from.
        const double side = c.branch_y > 200 ? 1 : -1;
        const double near_y = left.y + side * h, far_y = left.y - side * h;
        // The far face: unbroken from one end of the run to the other.
        EXPECT_TRUE(has_segment(all, {left.x, far_y}, {joint.x, far_y})) << describe(all);
        EXPECT_TRUE(has_segment(all, {joint.x, far_y}, {right.x, far_y})) << describe(all);
        // The near face: open over the new wall's width, exactly.
        EXPECT_TRUE(has_segment(all, {left.x, near_y}, {joint.x - h, near_y})) << describe(all);
        EXPECT_TRUE(has_segment(all, {joint.x + h, near_y}, {right.x, near_y})) << describe(all);
        // The new wall's faces end on the near face; its far end has a cap.
        EXPECT_TRUE(has_segment(all, {joint.x - h, near_y}, {joint.x - h, end.y})) << describe(all);
        EXPECT_TRUE(has_segment(all, {joint.x + h, near_y}, {joint.x + h, end.y})) << describe(all);
        EXPECT_TRUE(has_segment(all, {joint.x - h, end.y}, {joint.x + h, end.y})) << describe(all);
        // Nothing across the joint: the run's two caps, three pieces of face
        // for each run wall, and the new wall's two faces and cap.
        EXPECT_FALSE(has_segment(all, {joint.x, far_y}, {joint.x, near_y})) << describe(all);
        EXPECT_EQ(all.size(), 9u) << describe(all);
    }
    expect_no_litter("the walls");
}

}  // namespace
