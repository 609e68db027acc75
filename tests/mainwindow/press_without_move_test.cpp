// A press that comes with no mouse move of its own since the last press or
// phase change (a click where the pointer already rested, a second click
// without moving) takes its own position, snapped as a move there would be,
// for every tool: not the point another phase or the last construction left.

#include <gtest/gtest.h>

#include <QComboBox>
#include <QToolButton>

#include <cmath>
#include <vector>

#include "architecture/wall_family.h"
#include "architecture/wall_objects.h"
#include "mainwindow/tool_work.h"
#include "model/store/accessors.h"
#include "model/store/object_store.h"
#include "surface_input_fixture.h"

using namespace zk;

namespace {

class PressWithoutMove : public test::SurfaceInputTest {
protected:
    void SetUp() override {
        SurfaceInputTest::SetUp();
        tool_work = ToolWorkState{};
        arch::wall_tool = arch::WallToolState{};
        start_with_plain_surface();
        if (HasFatalFailure()) return;
        state.display.show_reference_point = 0;
        state.view.zoom_factor = 0.5;
        state.view.view_origin = {double(state.sheet.sheet_origin_x), double(state.sheet.sheet_origin_y)};
        state.sheet.drawing_scale = 20;
        state.layers.layer_scales[state.layers.current_layer] = 0;
        auto* thickness = window->findChild<QComboBox*>("ComboBox14");
        ASSERT_NE(thickness, nullptr);
        thickness->setEditText(QStringLiteral("24"));
        window->Figurzeichnen();
    }

    // Press and release where the pointer is said to be, with no move before.
    void click_in_place(QPoint p) {
        mouse(QEvent::MouseButtonPress, p, Qt::LeftButton, Qt::LeftButton);
        mouse(QEvent::MouseButtonRelease, p, Qt::LeftButton, Qt::NoButton);
    }
    static TPointD world(QPoint p) {
        return {p.x() * state.view.zoom_factor + state.view.view_origin.x,
                p.y() * state.view.zoom_factor + state.view.view_origin.y};
    }
    static bool near(TPointD a, TPointD b) { return std::fabs(a.x - b.x) <= 1e-6 && std::fabs(a.y - b.y) <= 1e-6; }
    static std::vector<arch::WallGroup> walls() {
        std::vector<arch::WallGroup> out;
        for (int32_t p = 1; p <= store.object_count; ++p)
            if (auto g = arch::read_wall_group(p); g && is_object_live(p)) out.push_back(*g);
        return out;
    }
    static std::vector<int32_t> live_lines() {
        std::vector<int32_t> out;
        for (int32_t p = 1; p <= store.object_count; ++p)
            if (get_object_kind(p) == kind_line && is_object_live(p)) out.push_back(p);
        return out;
    }
};

TEST_F(PressWithoutMove, ANewWallStartsWhereItsFirstClickWasNotAtTheLastWallsStart) {
    press_button("ToolButton135");
    click({100, 150});
    click({300, 150});
    // The pointer rests; the next wall is begun with a click in place.
    click_in_place({120, 300});
    click({320, 300});
    settle();
    const std::vector<arch::WallGroup> g = walls();
    ASSERT_EQ(g.size(), 2u);
    EXPECT_TRUE(near(g[0].mid.a, world({100, 150})));
    EXPECT_TRUE(near(g[0].mid.b, world({300, 150})));
    EXPECT_TRUE(near(g[1].mid.a, world({120, 300}))) << g[1].mid.a.x << ", " << g[1].mid.a.y;
    EXPECT_TRUE(near(g[1].mid.b, world({320, 300})));
    expect_no_litter("two walls");
}

TEST_F(PressWithoutMove, ALineDrawnWithTwoClicksInPlaceRunsBetweenThem) {
    press_button("Toolbutton161");
    press_button("ToolButton119");
    click({150, 250});
    click({300, 250});
    ASSERT_EQ(live_lines().size(), 1u);
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    ASSERT_TRUE(get_line_points(live_lines()[0], x1, y1, x2, y2));
    EXPECT_TRUE(near({x1, y1}, world({150, 250})));
    EXPECT_TRUE(near({x2, y2}, world({300, 250})));
    // The next line with two clicks where the pointer rests each time.
    click_in_place({100, 100});
    click_in_place({260, 180});
    const std::vector<int32_t> lines = live_lines();
    ASSERT_EQ(lines.size(), 2u);
    ASSERT_TRUE(get_line_points(lines[1], x1, y1, x2, y2));
    EXPECT_TRUE(near({x1, y1}, world({100, 100}))) << x1 << ", " << y1;
    EXPECT_TRUE(near({x2, y2}, world({260, 180}))) << x2 << ", " << y2;
    expect_no_litter("the lines");
}

}  // namespace
