// The grip set of node editing holds exactly the nodes of the edited object:
// picking a larger object and then a smaller one leaves no stale grips
// behind, and each grip is the node as drawing units divided by the zoom.

#include <gtest/gtest.h>

#include <vector>

#include "../mainwindow/surface_input_fixture.h"
#include "model/edits/undo.h"
#include "model/state/state.h"
#include "model/store/object_store.h"
#include "selection/select_family.h"
#include "view_lines.h"

using namespace zk;

namespace {

class GripSetTest : public test::SurfaceInputTest {
protected:
    void SetUp() override {
        SurfaceInputTest::SetUp();
        start_with_plain_surface();
        if (HasFatalFailure()) return;
        state.view.sheet_view_on = 0;
        pfeilaktiv();
    }
    // A view pixel as a grip: drawing units divided by the zoom.
    static TPointD grip_at(double x, double y) {
        return {x + state.view.view_origin.x / state.view.zoom_factor, y + state.view.view_origin.y / state.view.zoom_factor};
    }
};

TEST_F(GripSetTest, TheGripsHoldTheNodesOfThePickedObjectAndNoMore) {
    struct Case {
        const char* what;
        QPoint pick;
        std::vector<TPointD> grips;  // view pixels
    };
    begin_undo_step();
    point_buffer_clear();
    for (const TPointD p : {TPointD{300, 100}, {400, 100}, {400, 200}, {300, 200}, {350, 250}})
        point_buffer_append(p.x, p.y);
    stamp_new_object(test::add_view_polygon());
    stamp_new_object(test::add_view_line(0, 100, 100, 200, 150));
    window->Figurzeichnen();

    const Case cases[] = {
        {"open polyline of five vertices", {350, 100}, {{300, 100}, {400, 100}, {400, 200}, {300, 200}, {350, 250}}},
        {"line after the polyline", {150, 125}, {{100, 100}, {200, 150}}},
        {"the polyline again", {400, 150}, {{300, 100}, {400, 100}, {400, 200}, {300, 200}, {350, 250}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        click(c.pick);
        ASSERT_EQ(state.selection.grip_edit_active, 1);
        ASSERT_EQ(state.selection.grip_count, int32_t(c.grips.size()));
        ASSERT_EQ(state.selection.grip_points.size(), c.grips.size());
        for (size_t i = 0; i < c.grips.size(); ++i) {
            const TPointD want = grip_at(c.grips[i].x, c.grips[i].y);
            EXPECT_NEAR(state.selection.grip_points[i].x, want.x, 1e-9) << "grip " << i + 1;
            EXPECT_NEAR(state.selection.grip_points[i].y, want.y, 1e-9) << "grip " << i + 1;
        }
        expect_no_litter(c.what);
    }
}

}  // namespace
