// A wall started at the joint of two walls that continue each other in a
// straight run meets the run as a plain T does: only the near face opens,
// over the new wall's width; the far face runs on unbroken and no line
// crosses the joint. The walls are placed with the tools on the started
// window, the outlines compared with what a T gives.

#include <gtest/gtest.h>

#include <QComboBox>
#include <QToolButton>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "../mainwindow/surface_input_fixture.h"
#include "architecture/wall_family.h"
#include "architecture/wall_geometry.h"
#include "architecture/wall_objects.h"
#include "mainwindow/document_commands.h"
#include "mainwindow/tool_work.h"
#include "model/store/accessors.h"
#include "model/store/object_store.h"

using namespace zk;
using arch::Segment;

namespace {

class WallJointTest : public test::SurfaceInputTest {
protected:
    void SetUp() override {
        SurfaceInputTest::SetUp();
        tool_work = ToolWorkState{};
        arch::wall_tool = arch::WallToolState{};
        start_with_plain_surface();
        if (HasFatalFailure()) return;
        set_view();
        auto* thickness = window->findChild<QComboBox*>("ComboBox14");
        ASSERT_NE(thickness, nullptr);
        thickness->setEditText(QStringLiteral("24"));
        window->Figurzeichnen();
    }

    static void set_view() {
        state.display.show_reference_point = 0;
        // Half a millimetre per pixel; at 1:20 a wall of 24 cm is 12 mm (24 pixels) thick.
        state.view.zoom_factor = 0.5;
        state.view.view_origin = {double(state.sheet.sheet_origin_x), double(state.sheet.sheet_origin_y)};
        state.sheet.drawing_scale = 20;
        state.layers.layer_scales[state.layers.current_layer] = 0;
    }

    static TPointD world(double x, double y) {
        return {x * state.view.zoom_factor + state.view.view_origin.x, y * state.view.zoom_factor + state.view.view_origin.y};
    }
    static std::vector<Segment> all_outlines() {
        std::vector<Segment> result;
        for (int32_t p = 1; p <= store.object_count; ++p) {
            const auto g = arch::read_wall_group(p);
            if (!g) continue;
            for (int32_t q : g->outlines) {
                Segment s;
                get_line_points(q, s.a.x, s.a.y, s.b.x, s.b.y);
                result.push_back(s);
            }
        }
        return result;
    }
    static bool near(TPointD a, TPointD b) { return std::fabs(a.x - b.x) <= 1e-6 && std::fabs(a.y - b.y) <= 1e-6; }
    static bool has_segment(const std::vector<Segment>& all, TPointD a, TPointD b) {
        return std::any_of(all.begin(), all.end(), [&](const Segment& s) {
            return (near(s.a, a) && near(s.b, b)) || (near(s.a, b) && near(s.b, a));
        });
    }
    static std::string describe(const std::vector<Segment>& all) {
        std::string text;
        for (const Segment& s : all)
            text += "(" + std::to_string(s.a.x) + "," + std::to_string(s.a.y) + ")-(" + std::to_string(s.b.x) + "," +
                    std::to_string(s.b.y) + ") ";
        return text;
    }
    void single_wall(QPoint a, QPoint b) {
        auto* button = window->findChild<QToolButton*>("ToolButton135");
        ASSERT_NE(button, nullptr);
        button->click();
        settle();
        click(a);
        click(b);
        settle();
    }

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
