// The HPGL plot import on the started window: a plot file chosen through
// "HPGL-Plotdateien..." lands as one metafile object at the sheet's top-left
// corner, fitted to the sheet, selected, in one undo step; files that hold no
// plot are refused with a message and change nothing. The hidden "DXF
// importieren..." runs the CAD import.

#include <gtest/gtest.h>

#include <QAction>
#include <QFile>
#include <QImage>
#include <QMenu>
#include <QTemporaryDir>

#include "../mainwindow/main_window_fixture.h"
#include "exchange/plot_import.h"
#include "model/edits/undo.h"
#include "model/edits/undo_commands.h"
#include "model/selection/selection.h"
#include "model/settings/settings.h"
#include "model/state/state.h"
#include "model/state/tool_numbers.h"
#include "model/store/accessors.h"
#include "model/store/object_store.h"
#include "platform/desktop.h"
#include "platform/message.h"
#include "platform/metafile_player.h"
#include "platform/qt_canvas.h"

namespace zk {
namespace {

using test::MainWindowTest;

// A rectangle of 100 by 50 mm (plotter units of 0.025 mm) in pen 1.
const char* const rectangle_plot = "IN;SP1;PU0,0;PD4000,0,4000,2000,0,2000,0,0;PU;SP0;";

class PlotImportWindow : public MainWindowTest {
protected:
    void SetUp() override {
        MainWindowTest::SetUp();
        ASSERT_NE(start(), nullptr);
        ASSERT_TRUE(folder.isValid());
        state.sheet.sheet_width = 390;
        state.sheet.sheet_height = 270;
    }
    std::string plot_file(const char* name, const std::string& bytes) {
        const QString path = folder.filePath(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes.data(), qint64(bytes.size()));
        return path.toStdString();
    }
    void import(const std::string& path) {
        script_file_dialog_answers({path});
        QAction* a = window->action("HPGLPlotdatei1");
        ASSERT_NE(a, nullptr);
        a->trigger();
    }
    static std::vector<int32_t> live_metafiles() {
        std::vector<int32_t> found;
        for (int32_t p = 1; p <= store.object_count; ++p)
            if (is_object_live(p) && get_object_kind(p) == kind_metafile) found.push_back(p);
        return found;
    }
    QTemporaryDir folder;
};

TEST_F(PlotImportWindow, TheEntriesStandInTheImportMenu) {
    auto* menu = window->findChild<QMenu*>("Importieren1");
    ASSERT_NE(menu, nullptr);
    QAction* plot = window->action("HPGLPlotdatei1");
    QAction* dxf = window->action("DXF3");
    ASSERT_NE(plot, nullptr);
    ASSERT_NE(dxf, nullptr);
    EXPECT_TRUE(menu->actions().contains(plot));
    EXPECT_TRUE(plot->isVisible());
    EXPECT_EQ(plot->text(), QString("HPGL-Plotdateien..."));
    EXPECT_TRUE(menu->actions().contains(dxf));
    EXPECT_FALSE(dxf->isVisible());
    EXPECT_EQ(dxf->text(), QString("DXF importieren..."));
}

TEST_F(PlotImportWindow, APlotLandsAsOneMetafileFittedToTheSheetInOneUndoStep) {
    const int8_t step = store.undo_step_current;
    import(plot_file("plan.plt", rectangle_plot));
    const auto requests = take_file_dialog_requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].caption, "HPGL-Plotdateien importieren");
    EXPECT_TRUE(take_shown_messages().empty());

    const std::vector<int32_t> made = live_metafiles();
    ASSERT_EQ(made.size(), 1u);
    const int32_t p = made[0];
    std::string data;
    TPointD a, b, c;
    ASSERT_TRUE(get_metafile_object(p, data, a, b, c));
    // 800000 by 404000 units (the plot's 792000 by 396000 and a margin of
    // 4000 around it) at 96 per inch, shrunk as a picture of that many pixels
    // would be: 390 mm × 3 × 25.4 / 96 wide.
    const TPointD corner{double(state.sheet.sheet_origin_x), double(state.sheet.sheet_origin_y)};
    EXPECT_NEAR(a.x, corner.x, 1e-9);
    EXPECT_NEAR(a.y, corner.y, 1e-9);
    EXPECT_NEAR(b.x - a.x, 309.5625, 1e-6);
    EXPECT_NEAR(b.y, a.y, 1e-9);
    EXPECT_NEAR(c.x, a.x, 1e-9);
    EXPECT_NEAR(c.y - a.y, 156.3290625, 1e-6);
    EXPECT_EQ(store.undo_step_current, step + 1);
    EXPECT_TRUE(is_object_selected(p));
    EXPECT_EQ(state.selection.first_picked_pos, p);
    EXPECT_EQ(state.tool.tool_state, tool_select);
    EXPECT_EQ(state.ops.operation_busy, 0);
    EXPECT_EQ(settings.paths.path_bitmaps, folder.path().toStdString() + "/");

    // The metafile draws the rectangle's outline along its edges.
    EXPECT_EQ(metafile_kind(data), MetafileKind::emf);
    QImage image(200, 100, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        QtCanvas canvas(image, DrawTarget::other);
        ASSERT_GT(play_metafile(canvas, data, {0, 0, 200, 100}), 0);
    }
    const auto dark = [&](int x, int y) { return qGray(image.pixel(x, y)) < 128; };
    // Each edge of the outline lies within the outer two pixels, all four drawn.
    const auto dark_near = [&](int x, int y) {
        for (int dy = -2; dy <= 2; ++dy)
            for (int dx = -2; dx <= 2; ++dx)
                if (x + dx >= 0 && x + dx < 200 && y + dy >= 0 && y + dy < 100 && dark(x + dx, y + dy)) return true;
        return false;
    };
    EXPECT_TRUE(dark_near(100, 0));
    EXPECT_TRUE(dark_near(100, 99));
    EXPECT_TRUE(dark_near(0, 50));
    EXPECT_TRUE(dark_near(199, 50));
    EXPECT_FALSE(dark(100, 50));
    EXPECT_FALSE(dark(100, 5));

    undo_step();
    EXPECT_TRUE(live_metafiles().empty());
}

TEST_F(PlotImportWindow, PlotSizesFollowTheLongerSideAndTheSheet) {
    struct Case {
        int32_t w, h;
        double mm_w, mm_h;
    };
    for (const Case& k : {Case{800000, 400000, 309.5625, 154.78125}, Case{400000, 800000, 107.15625, 214.3125}}) {
        const TPointD s = plot_object_size(k.w, k.h, 390, 270);
        EXPECT_NEAR(s.x, k.mm_w, 1e-6) << k.w << "x" << k.h;
        EXPECT_NEAR(s.y, k.mm_h, 1e-6) << k.w << "x" << k.h;
    }
    // A portrait plot (25 by 100 mm) gets the 800000 units in its height,
    // the margin of 4000 units included.
    bool empty = true;
    const PlotMetafile m = render_plot_metafile("IN;PU0,0;PD1000,0,1000,4000;", empty);
    EXPECT_FALSE(empty);
    EXPECT_EQ(m.width, 206000);
    EXPECT_EQ(m.height, 800000);
}

TEST_F(PlotImportWindow, AnArcOfCountlessTurnsIsMeasuredAsAFullCircle) {
    // A line to (100, 0), then an arc about the origin whose sweep no count
    // of steps reaches: the plot's extent is the circle's square.
    for (const char* plot : {"IN;PU0,0;PD100,0;AA0,0,1e300;", "IN;PU0,0;PD100,0;AA0,0,-1e300;"}) {
        bool empty = true;
        const PlotMetafile m = render_plot_metafile(plot, empty);
        EXPECT_FALSE(empty) << plot;
        EXPECT_EQ(m.width, m.height) << plot;
    }
}

TEST_F(PlotImportWindow, FilesWithoutAPlotAreRefusedAndChangeNothing) {
    struct Case {
        const char* name;
        std::string bytes;
        const char* message;
    };
    const Case cases[] = {
        {"leer.plt", "", "Die Plotdatei kann nicht gelesen werden:\r"},
        {"binaer.plt", std::string("\x01\x02\x03\x00\x04", 5), "Die Plotdatei kann nicht gelesen werden:\r"},
        {"ohne_striche.plt", "IN;SP1;PU100,100;", "Die Plotdatei enthält keine Zeichnung:\r"},
    };
    for (const Case& k : cases) {
        state.document.drawing_modified = 0;
        const int32_t count = store.object_count;
        const int8_t step = store.undo_step_current;
        const std::string path = plot_file(k.name, k.bytes);
        import(path);
        EXPECT_EQ(store.object_count, count) << k.name;
        EXPECT_EQ(store.undo_step_current, step) << k.name;
        EXPECT_EQ(state.document.drawing_modified, 0) << k.name;
        EXPECT_EQ(state.ops.operation_busy, 0) << k.name;
        const auto shown = take_shown_messages();
        ASSERT_EQ(shown.size(), 1u) << k.name;
        EXPECT_EQ(shown[0], std::string(k.message) + path) << k.name;
    }
    // A file that is gone says so.
    import(folder.filePath("fehlt.plt").toStdString());
    const auto shown = take_shown_messages();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].rfind("Die Plotdatei kann nicht gelesen werden:\r", 0), 0u);
    EXPECT_TRUE(live_metafiles().empty());
}

TEST_F(PlotImportWindow, TheHiddenDxfEntryRunsTheCadImport) {
    script_file_dialog_answers({""});
    QAction* a = window->action("DXF3");
    ASSERT_NE(a, nullptr);
    a->trigger();
    const auto requests = take_file_dialog_requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].caption, "DXF importieren");
}

}  // namespace
}  // namespace zk
