// Objects imported at the sheet's corner cross the sheet's frame: after the
// import, its undo and its redo, the surface is what a clean redraw shows,
// the frame's pixels over the objects included.

#include <gtest/gtest.h>

#include <QAction>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include "../mainwindow/surface_input_fixture.h"
#include "model/store/accessors.h"
#include "model/store/object_store.h"

namespace zk::test {
namespace {

class ImportSheetFrameTest : public SurfaceInputTest {
protected:
    void SetUp() override {
        SurfaceInputTest::SetUp();
        start_with_plain_surface();
        if (HasFatalFailure()) return;
        ASSERT_TRUE(folder.isValid());
        ASSERT_TRUE(state.view.sheet_view_on && state.display.sheet_border_shown) << "the sheet and its frame shown";
        window->Figurzeichnen();
    }
    static int live_count() {
        int n = 0;
        for (int32_t p = 1; p <= store.object_count; ++p) n += is_object_live(p) ? 1 : 0;
        return n;
    }
    QTemporaryDir folder;
};

TEST_F(ImportSheetFrameTest, APlotOrPictureAtTheSheetsCornerLeavesTheFrameAsARedrawDraws) {
    struct Case {
        const char* what;
        const char* command;
        const char* file;
        std::string bytes;  // empty: a picture
    };
    const Case cases[] = {
        // Red outlines wider and taller than the frame's margin (pen 1).
        {"a landscape plot", "HPGLPlotdatei1", "quer.plt", "IN;SP1;PU0,0;PD4000,0,4000,2000,0,2000,0,0;PU;SP0;"},
        {"a portrait plot", "HPGLPlotdatei1", "hoch.plt", "IN;SP1;PU0,0;PD2000,0,2000,4000,0,4000,0,0;PU;SP0;"},
        {"a slanted line", "HPGLPlotdatei1", "schraeg.plt", "IN;SP1;PU100,100;PD300,900;PU;SP0;"},
        {"a picture", "Bitmap2", "bild.png", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString path = folder.filePath(c.file);
        if (c.bytes.empty()) {
            QImage image(600, 300, QImage::Format_RGB32);
            image.fill(Qt::red);
            ASSERT_TRUE(image.save(path));
        } else {
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(c.bytes.data(), qint64(c.bytes.size()));
        }
        const int before = live_count();
        script_file_dialog_answers({path.toStdString()});
        window->action(c.command)->trigger();
        take_file_dialog_requests();
        ASSERT_EQ(live_count(), before + 1);
        ASSERT_TRUE(state.selection.something_selected);
        expect_no_litter("the import");
        window->action("Undo1")->trigger();
        EXPECT_EQ(live_count(), before);
        expect_no_litter("undo of the import");
        window->action("Redo1")->trigger();
        EXPECT_EQ(live_count(), before + 1);
        expect_no_litter("redo of the import");
        escape();
        click({5, 5});
    }
    EXPECT_TRUE(take_shown_messages().empty());
}

}  // namespace
}  // namespace zk::test

namespace zk::test {
namespace {

// A line drawn with the line tool across the frame's top edge: the frame
// stays above it, as a redraw draws it.
TEST_F(ImportSheetFrameTest, ALineDrawnAcrossTheFrameLeavesItAsARedrawDraws) {
    window->action("Werkzeug_Linie")->trigger();
    settle();
    click({300, 60});
    click({340, 200});
    escape();
    ASSERT_EQ(live_count(), 1);
    expect_no_litter("the line");
    window->action("Undo1")->trigger();
    expect_no_litter("undo of the line");
    window->action("Redo1")->trigger();
    expect_no_litter("redo of the line");
}

}  // namespace
}  // namespace zk::test
