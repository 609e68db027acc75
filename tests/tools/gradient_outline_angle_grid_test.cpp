// The angle grid while the polygon and spline gradients collect their
// outline: from the second vertex on it turns the pointer about the last
// click, as in the third and fourth phases; before it, and for the other
// tools collecting points in their second phase, about the reference point.

#include <gtest/gtest.h>

#include <vector>

#include "mainwindow/tool_dispatch.h"
#include "mainwindow/tool_work.h"
#include "model/settings/settings.h"
#include "model/state/services.h"
#include "model/state/state.h"
#include "model/state/tool_numbers.h"
#include "test_support.h"
#include "tools/snapping/snap_engine.h"

using namespace zk;

namespace {

struct GridCase {
    const char* what;
    uint16_t tool;
    int phase;
    size_t collected;  // outline points collected so far
    TPointD expected;  // where the pointer at (124, 102) goes
};

TEST(GradientOutlineAngleGrid, TurnsAboutTheLastClickFromTheSecondVertexOn) {
    // Reference point (100, 100) with the length grid (10 pixels); last
    // click (50, 100) without it.
    const TPointD about_reference{120, 100}, about_last_click{50 + 74.027022, 100};
    const GridCase cases[] = {
        {"polygon gradient, first segment", tool_polygon_gradient, 2, 1, about_reference},
        {"polygon gradient, later segments", tool_polygon_gradient, 2, 2, about_last_click},
        {"spline gradient, later segments", tool_spline_gradient, 2, 5, about_last_click},
        {"polygon gradient, closing point", tool_polygon_gradient, 3, 4, about_last_click},
        {"area polygon, later segments", tool_area_polygon, 2, 3, about_reference},
        {"rectangular gradient, second point", tool_rectangular_gradient, 2, 2, about_reference},
    };
    for (const GridCase& c : cases) {
        SCOPED_TRACE(c.what);
        test::reset_model();
        settings = SettingsStore{};
        services = Services{};
        tool_work = ToolWorkState{};
        state.view.zoom_factor = 1;
        state.view.view_origin = {0, 0};
        state.layers.current_layer = 1;
        state.layers.current_sub_layer = 1;
        state.snap.snap_to_grid = 0;
        state.display.rulers_on = 0;
        state.snap.snap_end_points = 1;  // nothing found: the angle grid turns the pointer
        settings.angle_grid_on = true;
        settings.angle_grid_step = 90;
        settings.length_grid_on = true;
        state.tool.tool_state = c.tool;
        set_only_phase(c.phase);
        state.tool.last_point = {100, 100};
        tool_work.last_click_point = {50, 100};
        tool_work.collected_points.assign(c.collected, TPointD{1, 1});
        TPointD p;
        find_snap_point(124, 102, p.x, p.y);
        EXPECT_NEAR(p.x, c.expected.x, 1e-3);
        EXPECT_NEAR(p.y, c.expected.y, 1e-3);
    }
    settings = SettingsStore{};
    tool_work = ToolWorkState{};
    set_only_phase(0);
}

}  // namespace
