// Cut, copy and paste on the started window through its keys: the own
// format carried by the clipboard from one started window to a second one
// (the first ended, the second started in the same test process: the
// offscreen clipboard belongs to the process), rescaled to the target
// layer's scale and placed at the last point; the bitmap copy rendered
// through a view of its own (the objects never move) at a bounded size; the
// metafile copy pasted as a metafile object; and the cut as one undo step.

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>

#include <vector>

#include "../mainwindow/main_window_fixture.h"
#include "exchange/clipboard_commands.h"
#include "model/accessors.h"
#include "model/creators.h"
#include "model/edit_scope.h"
#include "model/extents.h"
#include "model/object_store.h"
#include "model/selection.h"
#include "model/settings.h"
#include "model/undo.h"
#include "platform/metafile_player.h"
#include "view_lines.h"

namespace zk {
namespace {

using test::MainWindowTest;

struct Line {
    double x1, y1, x2, y2;
};

class ClipboardWindow : public MainWindowTest {
protected:
    void SetUp() override {
        MainWindowTest::SetUp();
        ASSERT_NE(start(), nullptr);
        QGuiApplication::clipboard()->clear();
    }
    // Two lines spanning x 10..110 and y 20..70, selected.
    void draw_and_select() {
        // View pixels are drawing units while the objects are made.
        state.view.zoom_factor = 1;
        state.view.view_origin = {0, 0};
        {
            EditScope scope(EditKind::new_objects);
            stamp_new_object(test::add_view_line(0, 10, 20, 110, 20));
            stamp_new_object(test::add_view_line(0x0000FF, 10, 20, 110, 70));
        }
        select_all();
        compute_selection_extents();
    }
    // A key as the user presses it on the started window.
    void key(Qt::Key k, Qt::KeyboardModifiers m = Qt::ControlModifier) {
        QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : window.get();
        QKeyEvent press(QEvent::KeyPress, k, m);
        QCoreApplication::sendEvent(target, &press);
        QKeyEvent release(QEvent::KeyRelease, k, m);
        QCoreApplication::sendEvent(target, &release);
        QApplication::processEvents();
    }
    static std::vector<Line> live_lines() {
        std::vector<Line> lines;
        for (int32_t p = 1; p <= store.object_count; ++p) {
            Line l;
            if (is_object_live(p) && get_line_points(p, l.x1, l.y1, l.x2, l.y2)) lines.push_back(l);
        }
        return lines;
    }
    static int live_count() {
        int n = 0;
        for (int32_t p = 1; p <= store.object_count; ++p) n += is_object_live(p) ? 1 : 0;
        return n;
    }
};

TEST_F(ClipboardWindow, CopyInOneWindowPasteInASecondGivesTheSameObjects) {
    settings.clipboard_export_mode = clipboard_own_format;
    draw_and_select();
    key(Qt::Key_C);
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    ASSERT_NE(data, nullptr);
    ASSERT_TRUE(data->hasFormat(own_clipboard_mime));
    const std::vector<Line> copied = live_lines();

    // The first window ends; a second one starts with an empty drawing.
    stop();
    ASSERT_NE(start(), nullptr);
    ASSERT_EQ(live_count(), 0);
    const double z = state.view.zoom_factor;
    state.tool.last_point = {200 / z, 300 / z};
    key(Qt::Key_V);

    const std::vector<Line> pasted = live_lines();
    ASSERT_EQ(pasted.size(), copied.size());
    for (size_t i = 0; i < pasted.size(); ++i) {
        SCOPED_TRACE(i);
        // The top-left corner (10, 20) of the copy lands on the last point.
        EXPECT_NEAR(pasted[i].x1, copied[i].x1 - 10 + 200, 1e-6);
        EXPECT_NEAR(pasted[i].y1, copied[i].y1 - 20 + 300, 1e-6);
        EXPECT_NEAR(pasted[i].x2, copied[i].x2 - 10 + 200, 1e-6);
        EXPECT_NEAR(pasted[i].y2, copied[i].y2 - 20 + 300, 1e-6);
    }
    EXPECT_EQ(state.selection.something_selected, 1);
    EXPECT_EQ(state.document.drawing_modified, 1);
    // One undo step takes the paste back.
    undo_step();
    EXPECT_EQ(live_count(), 0);
}

TEST_F(ClipboardWindow, ThePasteKeepsTheRealSizeOnALayerOfAnotherScale) {
    settings.clipboard_export_mode = clipboard_own_format;
    state.layers.layer_scales[state.layers.current_layer] = 100;
    draw_and_select();
    key(Qt::Key_C);
    stop();
    ASSERT_NE(start(), nullptr);
    state.layers.layer_scales[state.layers.current_layer] = 50;
    state.tool.last_point = {0, 0};  // a zero coordinate: the sheet's top-left corner
    key(Qt::Key_V);
    compute_selection_extents();
    const TBox b = state.selection.selection_box;
    EXPECT_NEAR(b.max_x - b.min_x, 200, 1e-6);  // 100 units drawn at 1:100 are 200 at 1:50
    EXPECT_NEAR(b.max_y - b.min_y, 100, 1e-6);
    EXPECT_NEAR(b.min_x, state.sheet.sheet_origin_x, 1e-6);
    EXPECT_NEAR(b.min_y, state.sheet.sheet_origin_y, 1e-6);
}

TEST_F(ClipboardWindow, TheBitmapCopyDrawsThroughItsOwnViewAndNeverMovesTheObjects) {
    settings.clipboard_export_mode = clipboard_bitmap;
    draw_and_select();
    state.view.zoom_factor = 0.5;
    const std::vector<Line> before = live_lines();
    const int8_t step = store.undo_step_current;
    state.document.drawing_modified = 0;
    key(Qt::Key_C);
    const QImage image = QGuiApplication::clipboard()->image();
    // 100 by 50 units at zoom 0.5, two pixels around: 204 by 104.
    EXPECT_EQ(image.size(), QSize(204, 104));
    // The horizontal line at y 20 lies two pixels in from the top.
    EXPECT_LT(qGray(image.pixel(100, 2)), 128);
    EXPECT_EQ(image.pixel(100, 50), qRgb(255, 255, 255));
    const std::vector<Line> after = live_lines();
    ASSERT_EQ(after.size(), before.size());
    for (size_t i = 0; i < after.size(); ++i) EXPECT_EQ(after[i].x1, before[i].x1);
    EXPECT_EQ(store.undo_step_current, step);
    EXPECT_EQ(state.document.drawing_modified, 0);
    EXPECT_EQ(state.view.zoom_factor, 0.5);

    // Pasted back: a picture object of one screen pixel per bitmap pixel at the last point.
    state.tool.last_point = {40, 60};
    key(Qt::Key_V);
    ASSERT_EQ(get_object_kind(store.object_count), kind_bitmap);
    EXPECT_TRUE(is_object_selected(store.object_count));
}

TEST_F(ClipboardWindow, AHugeBitmapIsRefusedWithAMessageAndTheClipboardStays) {
    settings.clipboard_export_mode = clipboard_bitmap;
    draw_and_select();
    state.view.zoom_factor = 0.001;  // 100000 pixels wide
    QGuiApplication::clipboard()->setText("vorher");
    key(Qt::Key_C);
    const std::vector<std::string> shown = take_shown_messages();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_NE(shown[0].find("kleineren Bitmapgröße"), std::string::npos);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "vorher");
    EXPECT_EQ(state.view.zoom_factor, 0.001);
}

TEST_F(ClipboardWindow, TheMetafileCopyPastesAsAMetafileAtItsPhysicalSize) {
    settings.clipboard_export_mode = clipboard_metafile;
    draw_and_select();
    key(Qt::Key_C);
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    ASSERT_TRUE(data && data->hasFormat(emf_clipboard_mime));
    const QByteArray emf = data->data(emf_clipboard_mime);
    EXPECT_EQ(metafile_kind(std::string_view(emf.constData(), size_t(emf.size()))), MetafileKind::emf);
    deselect_all();
    key(Qt::Key_V);
    const int32_t p = store.object_count;
    ASSERT_EQ(get_object_kind(p), kind_metafile);
    compute_selection_extents();
    // The box plus 4 mm: 104 by 54 drawing units.
    const TBox b = state.selection.selection_box;
    EXPECT_NEAR(b.max_x - b.min_x, 104, 0.01);
    EXPECT_NEAR(b.max_y - b.min_y, 54, 0.01);
}

TEST_F(ClipboardWindow, TheCutIsOneUndoStepAndTheMenuHoldsTheThreeCommands) {
    for (const char* name : {"Ausschneiden1", "Kopieren1", "Einfgen1"}) {
        QAction* a = window->action(name);
        ASSERT_NE(a, nullptr) << name;
        EXPECT_TRUE(window->findChild<QMenu*>("Bearbeiten1")->actions().contains(a)) << name;
    }
    EXPECT_EQ(window->action("Kopieren1")->shortcut(), QKeySequence("Ctrl+C"));
    settings.clipboard_export_mode = clipboard_own_format;
    draw_and_select();
    key(Qt::Key_X);
    EXPECT_EQ(live_count(), 0);
    EXPECT_TRUE(QGuiApplication::clipboard()->mimeData()->hasFormat(own_clipboard_mime));
    undo_step();
    EXPECT_EQ(live_count(), 2);
}

}  // namespace
}  // namespace zk
