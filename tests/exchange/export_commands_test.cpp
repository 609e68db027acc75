// The export commands on the started window: "&Windows Metafile..." writes
// the sheet as a placeable WMF (its box 32000 units on the longer side) that
// the metafile player reads back; a name of another extension takes the
// command's; the current-layer export writes only that layer's objects; the
// drawing keeps its own file name.

#include <gtest/gtest.h>

#include <QAction>
#include <QFile>
#include <QImage>
#include <QMenu>
#include <QTemporaryDir>

#include <cstring>

#include "../mainwindow/main_window_fixture.h"
#include "exchange/export_commands.h"
#include "model/edits/creators.h"
#include "model/edits/edit_scope.h"
#include "model/store/object_store.h"
#include "platform/metafile_player.h"
#include "platform/qt_canvas.h"
#include "view_lines.h"

namespace zk {
namespace {

using test::MainWindowTest;

class ExportCommands : public MainWindowTest {
protected:
    void SetUp() override {
        MainWindowTest::SetUp();
        // A fatal failure here makes the test framework skip the test body, so the tests may use
        // the window without checking it again.
        ASSERT_NE(start(), nullptr);
    }
    std::string path(const char* name) const { return from_qstring(folder.path()) + "/" + name; }
    static std::string read(const std::string& file) {
        QFile f(to_qstring(file));
        if (!f.open(QIODevice::ReadOnly)) return {};
        const QByteArray b = f.readAll();
        return std::string(b.constData(), size_t(b.size()));
    }
    static int count_of(const std::string& text, const std::string& what) {
        int n = 0;
        // The search resumes one character further on, not after the whole match, because
        // neighbouring matches may share a line break: "\nLINE\nLINE\n" counts as 2.
        for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
        return n;
    }
    QTemporaryDir folder;
};

TEST_F(ExportCommands, TheMetafileExportWritesTheSheetAsAPlaceableWmf) {
    state.view.zoom_factor = 1;
    state.view.view_origin = {0, 0};
    state.sheet.sheet_width = 210;
    state.sheet.sheet_height = 297;
    const double left = state.sheet.sheet_origin_x, top = state.sheet.sheet_origin_y;
    {
        EditScope scope(EditKind::new_objects, false);
        // The colour value has blue in its high byte, so 0xFF0000 is the blue looked for in the
        // played image. 148.5 is half the sheet height of 297.
        stamp_new_object(test::add_view_line(0xFF0000, left, top + 148.5, left + 210, top + 148.5));  // across the middle
    }
    const std::string own_name = window->drawing_file_name;
    ASSERT_NE(window->action("WMF3"), nullptr);
    EXPECT_TRUE(window->findChild<QMenu*>("Exportieren1")->actions().contains(window->action("WMF3")));
    // The answer must be queued before the action is triggered, since the command asks for the
    // file name while it runs.
    script_file_dialog_answers({path("plan.txt")});
    window->action("WMF3")->trigger();
    const std::string wmf = read(path("plan.txt.WMF"));
    // Stops the test here if the file is missing or of another kind, so the copy from the header
    // below has bytes to read.
    ASSERT_EQ(metafile_kind(wmf), MetafileKind::wmf);
    int16_t box[4];
    // In a placeable WMF the box follows a four-byte key and a two-byte handle, hence offset 6. It
    // holds left, top, right and bottom as 16-bit numbers, so indices 2 and 3 are right and
    // bottom.
    std::memcpy(box, wmf.data() + 6, 8);
    // d = 297 / 32000: 22626 by 32000 logical units.
    EXPECT_EQ(box[2], 22626);
    EXPECT_EQ(box[3], 32000);
    // Half the sheet's size in pixels, with 148.5 rounded up to 149. The line at mid-height falls
    // near row 74, so rows 70 to 79 are searched in the middle column, which leaves room for
    // rounding.
    QImage image(105, 149, QImage::Format_RGB32);
    // A new QImage has undefined pixels; the white ground keeps chance values from passing as the
    // line.
    image.fill(Qt::white);
    QtCanvas canvas(image, DrawTarget::other);
    EXPECT_GT(play_metafile(canvas, wmf, {0, 0, 105, 149}), 0);
    bool blue_row = false;
    for (int y = 70; y < 80 && !blue_row; ++y) blue_row = image.pixel(52, y) == qRgb(0, 0, 255);
    EXPECT_TRUE(blue_row);
    EXPECT_EQ(window->drawing_file_name, own_name);
    EXPECT_EQ(state.ops.operation_busy, 0);
    EXPECT_EQ(state.ops.metafile_export_running, 0);
}

TEST_F(ExportCommands, TheCurrentLayerExportWritesOnlyThatLayer) {
    for (uint8_t layer : {1, 2, 3}) {
        state.layers.layer_names[layer] = "Ebene " + std::to_string(layer);
        // Set before the line is stamped, so that each line goes to its own layer. The lines also
        // differ in x, starting at 10, 20 and 30.
        state.layers.current_layer = layer;
        EditScope scope(EditKind::new_objects, false);
        stamp_new_object(test::add_view_line(0, 10 * layer, 10, 10 * layer + 5, 20));
    }
    state.layers.current_layer = 2;
    script_file_dialog_answers({path("teil.txt")});
    window->action("AktuellenPlanteilspeichern1")->trigger();
    const std::vector<FileDialogRequest> asked = take_file_dialog_requests();
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].caption, "Aktuelle Ebene exportieren");
    const std::string dxf = read(path("teil.txt.DXF"));
    ASSERT_FALSE(dxf.empty());
    // Either entity type may carry the line, so the two counts are added. The line breaks around
    // the name keep "LINE" from matching inside "LWPOLYLINE". A sum of 1 also rules out the line
    // of layer 3, whose name is not searched for.
    EXPECT_EQ(count_of(dxf, "\nLINE\n") + count_of(dxf, "\nLWPOLYLINE\n"), 1);
    EXPECT_NE(dxf.find("Ebene 2"), std::string::npos);
    EXPECT_EQ(dxf.find("Ebene 1"), std::string::npos);
}

TEST(ExportFileName, AnotherEndingStaysAndTheFiltersSuffixFollows) {
    // Filter 1 adds .DXF and filter 2 adds .WMF. A name already ending in either one stays
    // unchanged in upper or lower case, even when the other filter is chosen, as "/p/plan.wmf"
    // with filter 1 shows.
    const struct {
        const char* chosen;
        int filter;
        const char* written;
    } cases[] = {{"/p/plan.txt", 1, "/p/plan.txt.DXF"}, {"/p/plan.txt", 2, "/p/plan.txt.WMF"}, {"/p/plan.wmf", 1, "/p/plan.wmf"},
                 {"/p/plan.DXF", 2, "/p/plan.DXF"}, {"/p/plan", 2, "/p/plan.WMF"}};
    for (const auto& c : cases) EXPECT_EQ(export_file_name(c.chosen, c.filter), c.written) << c.chosen;
}

}  // namespace
}  // namespace zk
