// A text dropped onto the started window's surface: line 1 an existing
// symbol file, line 2 the digit of the reference point, line 3 the angle
// ("," or "."; unreadable: 0). A text naming no symbol file inserts nothing.

#include <gtest/gtest.h>

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>

#include "../mainwindow/surface_input_fixture.h"
#include "model/selection/extents.h"
#include "model/selection/selection.h"
#include "model/state/tool_numbers.h"
#include "model/store/object_store.h"
#include "symbols/symbol_commands.h"
#include "symbols/symbol_file.h"

namespace zk::test {
namespace {

TEST(SymbolDropText, TheThreeLinesGiveFileReferenceAndAngle) {
    const struct {
        const char* text;
        bool names_file;
        bool reference;
        int mode;
        float angle;
    } cases[] = {
        {"/s/tisch.zks  \r\n2\r\n90\r", true, true, 2, 90},
        {"/s/tisch.zks\n5\n12,5\n", true, true, 5, 12.5f},
        {"/s/tisch.zks\n3\nschief", true, true, 3, 0},  // an unreadable angle counts as 0
        {"/s/tisch.zks\nweitere Zeile", true, false, 0, 0},
        {"/s/tisch.zks", true, false, 0, 0},
        {"\n2\n90", false, false, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        SymbolDropText d;
        EXPECT_EQ(parse_symbol_drop_text(c.text, d), c.names_file);
        if (!c.names_file) continue;
        EXPECT_EQ(d.path, "/s/tisch.zks");
        EXPECT_EQ(d.has_reference, c.reference);
        EXPECT_EQ(d.reference_mode, c.mode);
        EXPECT_FLOAT_EQ(d.angle, c.angle);
    }
}

class SymbolDropWindow : public SurfaceInputTest {
protected:
    void SetUp() override {
        SurfaceInputTest::SetUp();
        start_with_plain_surface();
    }
    void TearDown() override {
        symbol_drag = SymbolDragOptions{};
        SurfaceInputTest::TearDown();
    }
    // The text dropped onto the surface as another application drops it.
    bool drop_text(const QString& text, QPoint at) {
        QMimeData data;
        data.setText(text);
        QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(window->Zeichenflaeche, &enter);
        QDropEvent drop(QPointF(at), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(window->Zeichenflaeche, &drop);
        return drop.isAccepted();
    }
};

TEST_F(SymbolDropWindow, ADroppedTextInsertsTheNamedSymbolTurnedAtItsCorner) {
    // A symbol 40 wide and 10 high.
    line(0, 0, 40, 0);
    line(0, 10, 40, 10);
    select_all();
    compute_selection_extents();
    const std::string path = program_home() + "/balken.zks";
    ASSERT_TRUE(write_symbol_file(path, current_symbol_scale()));
    deselect_all();
    const int32_t count = store.object_count;

    EXPECT_FALSE(drop_text(QString::fromStdString(program_home() + "/fehlt.zks\n2\n90"), {200, 150}));
    EXPECT_EQ(store.object_count, count);

    ASSERT_TRUE(drop_text(QString::fromStdString(path) + "\r\n2\r\n90\r", {200, 150}));
    EXPECT_GT(store.object_count, count);
    EXPECT_EQ(symbol_drag.symbol_reference_mode, 2);
    EXPECT_FLOAT_EQ(symbol_drag.symbol_drop_angle, 90);
    // The drop places it: the arrow tool is back.
    EXPECT_EQ(state.tool.tool_state, tool_select);
    compute_selection_extents();
    const TBox b = state.selection.selection_box;
    // Turned by 90 degrees: 10 wide and 40 high (at the view's zoom).
    EXPECT_NEAR((b.max_x - b.min_x) * 4, b.max_y - b.min_y, 1e-6 * (b.max_y - b.min_y + 1));
    escape();

    // A text without the two lines: by its centre, unturned, nothing of the last drop kept.
    ASSERT_TRUE(drop_text(QString::fromStdString(path), {200, 150}));
    EXPECT_EQ(symbol_drag.symbol_reference_mode, 0);
    EXPECT_FLOAT_EQ(symbol_drag.symbol_drop_angle, 0);
    compute_selection_extents();
    const TBox c = state.selection.selection_box;
    EXPECT_NEAR(c.max_x - c.min_x, 4 * (c.max_y - c.min_y), 1e-6 * (c.max_x - c.min_x + 1));
}

}  // namespace
}  // namespace zk::test
