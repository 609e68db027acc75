// "Wände berechnen" is reached from the architecture bar: its button merges
// walls that were never merged (as read from a file) in one undo step, and
// the hidden row of the test menu stays as it was, without a shortcut.

#include <gtest/gtest.h>

#include <QAction>
#include <QMenu>
#include <QToolButton>

#include <vector>

#include "../mainwindow/surface_input_fixture.h"
#include "architecture/wall_family.h"
#include "architecture/wall_geometry.h"
#include "architecture/wall_objects.h"
#include "mainwindow/help.h"
#include "mainwindow/main_menu.h"
#include "mainwindow/tool_work.h"
#include "model/edits/edit_scope.h"
#include "model/edits/undo.h"
#include "model/edits/undo_commands.h"
#include "model/store/object_store.h"

using namespace zk;

namespace {

class WallsRecomputeButton : public test::SurfaceInputTest {
protected:
    void SetUp() override {
        SurfaceInputTest::SetUp();
        tool_work = ToolWorkState{};
        arch::wall_tool = arch::WallToolState{};
        start_with_plain_surface();
        if (HasFatalFailure()) return;
        state.view.zoom_factor = 0.5;
        state.view.view_origin = {double(state.sheet.sheet_origin_x), double(state.sheet.sheet_origin_y)};
        state.sheet.drawing_scale = 20;
        state.layers.layer_scales[state.layers.current_layer] = 0;
        window->Figurzeichnen();
    }
    static TPointD world(double x, double y) {
        return {x * state.view.zoom_factor + state.view.view_origin.x, y * state.view.zoom_factor + state.view.view_origin.y};
    }
    static size_t outline_count() {
        size_t n = 0;
        for (int32_t p = 1; p <= store.object_count; ++p)
            if (const auto g = arch::read_wall_group(p); g && is_object_live(p)) n += g->outlines.size();
        return n;
    }
};

TEST_F(WallsRecomputeButton, TheArchitectureBarMergesWallsThatWereNeverMerged) {
    auto* bar = window->findChild<QWidget*>("Architekturpanel");
    ASSERT_NE(bar, nullptr);
    auto* button = bar->findChild<QToolButton*>("ToolButtonWaende");
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->toolTip(), "Wände berechnen");
    EXPECT_TRUE(button->isEnabled());
    // Two walls made without the tools' merge: the corner is crossed by caps.
    {
        EditScope scope(EditKind::new_objects, false);
        const arch::WallAttributes a = arch::current_wall_attributes(false);
        arch::build_wall_group(arch::wall_faces_of(world(100, 100), world(300, 100), 6, arch::WallSide::centred), a);
        arch::build_wall_group(arch::wall_faces_of(world(300, 100), world(300, 300), 6, arch::WallSide::centred), a);
    }
    ASSERT_EQ(outline_count(), 8u);
    const int8_t step = store.undo_step_current;
    button->click();
    settle();
    EXPECT_EQ(store.undo_step_current, step + 1);
    EXPECT_EQ(outline_count(), 6u);
    undo_step();
    EXPECT_EQ(outline_count(), 8u);
    // In help mode the button shows the command's topic, as the bar's other
    // buttons do, and merges nothing.
    take_shown_help_pages();
    window->ToolButton50->click();
    ASSERT_TRUE(is_help_mode());
    button->click();
    settle();
    EXPECT_EQ(take_shown_help_pages(), std::vector<std::string>{help_topic_page(1708)});
    EXPECT_EQ(outline_count(), 8u);
    end_help_mode();
    // The hidden row stays, in the test menu, without a shortcut.
    QAction* row = window->action("Wndeberechnen1");
    ASSERT_NE(row, nullptr);
    EXPECT_TRUE(row->shortcut().isEmpty());
    auto* test_menu = window->findChild<QMenu*>("Test1");
    ASSERT_NE(test_menu, nullptr);
    EXPECT_TRUE(test_menu->actions().contains(row));
    EXPECT_TRUE(take_shown_messages().empty());
}

}  // namespace
