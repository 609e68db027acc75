// A symbol dropped as text onto the surface is placed by the drop itself:
// the arrow tool is back, the symbol stands at the drop point selected, one
// undo step takes it away, and the next move of the pointer leaves it where
// it is.

#include <gtest/gtest.h>

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>

#include "../mainwindow/surface_input_fixture.h"
#include "model/edits/undo.h"
#include "model/edits/undo_commands.h"
#include "model/selection/extents.h"
#include "model/selection/selection.h"
#include "model/state/tool_numbers.h"
#include "model/store/object_store.h"
#include "symbols/symbol_commands.h"
#include "symbols/symbol_file.h"

namespace zk::test {
namespace {

class SymbolTextDropPlaces : public SurfaceInputTest {
protected:
    void SetUp() override {
        SurfaceInputTest::SetUp();
        start_with_plain_surface();
    }
    void TearDown() override {
        symbol_drag = SymbolDragOptions{};
        SurfaceInputTest::TearDown();
    }
    bool drop_text(const QString& text, QPoint at) {
        QMimeData data;
        data.setText(text);
        QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(window->Zeichenflaeche, &enter);
        QDragMoveEvent over(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(window->Zeichenflaeche, &over);
        QDropEvent drop(QPointF(at), Qt::CopyAction, &data, Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(window->Zeichenflaeche, &drop);
        settle();
        return drop.isAccepted();
    }
    // A symbol 40 wide and 10 high, written beside the drawing, which is emptied again.
    std::string bar_symbol() {
        line(0, 0, 40, 0);
        line(0, 10, 40, 10);
        select_all();
        compute_selection_extents();
        const std::string path = program_home() + "/balken.zks";
        EXPECT_TRUE(write_symbol_file(path, current_symbol_scale()));
        deselect_all();
        return path;
    }
};

TEST_F(SymbolTextDropPlaces, TheDropPlacesTheSymbolAndTheArrowToolIsBack) {
    const std::string path = bar_symbol();
    const int32_t count = store.object_count;
    const int8_t step = store.undo_step_current;
    // Its top-left corner (reference 2) at the drop point, turned by 0 degrees.
    ASSERT_TRUE(drop_text(QString::fromStdString(path) + "\r\n2\r\n0\r", {200, 150}));
    EXPECT_GT(store.object_count, count);
    EXPECT_EQ(state.tool.tool_state, tool_select);
    EXPECT_EQ(state.tool.drag_in_progress, 0);
    EXPECT_EQ(state.tool.symbol_drag_inserted, 0);
    EXPECT_TRUE(state.tool.dragged_symbol_file.empty());
    EXPECT_EQ(store.undo_step_current, step + 1);
    compute_selection_extents();
    const TBox placed = state.selection.selection_box;
    const ViewTransform view = current_view();
    EXPECT_NEAR(placed.min_x, view.drawing_x(200), 1e-6);
    EXPECT_NEAR(placed.min_y, view.drawing_y(150), 1e-6);
    // What the surface shows is the drawing with the selection's frame, as a redraw shows it.
    const QImage shown = surface();
    window->Figurzeichnen();
    EXPECT_EQ(surface(), shown);

    // The pointer moving on drags nothing along.
    move({260, 200});
    move({300, 250});
    compute_selection_extents();
    EXPECT_NEAR(state.selection.selection_box.min_x, placed.min_x, 1e-9);
    EXPECT_NEAR(state.selection.selection_box.min_y, placed.min_y, 1e-9);
    EXPECT_EQ(state.tool.tool_state, tool_select);

    undo_step();
    EXPECT_EQ(store.undo_step_current, step);
    for (int32_t p = count + 1; p <= store.object_count; ++p) EXPECT_FALSE(is_object_live(p)) << p;
}

TEST_F(SymbolTextDropPlaces, TwoDropsInARowPlaceTwoSymbols) {
    const std::string path = bar_symbol();
    const int32_t count = store.object_count;
    ASSERT_TRUE(drop_text(QString::fromStdString(path), {150, 120}));
    const int32_t after_one = store.object_count;
    ASSERT_TRUE(drop_text(QString::fromStdString(path), {300, 220}));
    EXPECT_EQ(store.object_count - after_one, after_one - count);
    EXPECT_EQ(state.tool.tool_state, tool_select);
    int live = 0;
    for (int32_t p = count + 1; p <= store.object_count; ++p) live += is_object_live(p) ? 1 : 0;
    EXPECT_EQ(live, 2 * (after_one - count));
}

}  // namespace
}  // namespace zk::test
