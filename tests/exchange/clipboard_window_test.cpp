// Cut, copy and paste on the started window through its keys: the own
// format carried by the clipboard from one started window to a second one
// (the first ended, the second started in the same test process: the
// offscreen clipboard belongs to the process), rescaled to the target
// layer's scale and placed at the last point; the bitmap copy rendered
// through a view of its own (the objects never move) at a bounded size; the
// metafile copy pasted as a metafile object; and the cut as one undo step.

#include <gtest/gtest.h>

#include <array>
#include <cmath>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>

#include <vector>

#include "../mainwindow/main_window_fixture.h"
#include "exchange/clipboard_commands.h"
#include "files/drawing_format.h"
#include "model/edits/creators.h"
#include "model/edits/edit_scope.h"
#include "model/edits/undo.h"
#include "model/edits/undo_commands.h"
#include "model/geometry/drawing_range.h"
#include "model/selection/extents.h"
#include "model/selection/selection.h"
#include "model/settings/settings.h"
#include "model/store/accessors.h"
#include "model/store/accessors.h"
#include "model/store/object_store.h"
#include "platform/clipboard.h"
#include "platform/metafile_player.h"
#include "platform/metafile_writer.h"
#include "view_lines.h"

namespace zk {
namespace {

using test::MainWindowTest;

// A placeable Windows metafile as other programs put it on the clipboard:
// the placeable header with its box in units per inch, the metafile header,
// the window, one rectangle and the end record.
std::string placeable_wmf(int16_t left, int16_t top, int16_t right, int16_t bottom, uint16_t inch) {
    std::string out;
    auto w16 = [&](uint16_t v) {
        out.push_back(char(v & 0xFF));
        out.push_back(char(v >> 8));
    };
    auto w32 = [&](uint32_t v) {
        w16(uint16_t(v & 0xFFFF));
        w16(uint16_t(v >> 16));
    };
    w32(0x9AC6CDD7u);
    w16(0);  // handle
    w16(uint16_t(left));
    w16(uint16_t(top));
    w16(uint16_t(right));
    w16(uint16_t(bottom));
    w16(inch);
    w32(0);  // reserved
    uint16_t checksum = 0;
    for (size_t i = 0; i + 1 < out.size(); i += 2) checksum ^= uint16_t(uint8_t(out[i]) | (uint8_t(out[i + 1]) << 8));
    w16(checksum);
    // records: window origin (5 words), window extent (5), rectangle (7), end (3)
    const uint32_t records = 5 + 5 + 7 + 3;
    w16(1);       // in memory
    w16(9);       // header words
    w16(0x0300);  // version
    w32(9 + records);
    w16(0);  // objects
    w32(7);  // the largest record
    w16(0);
    w32(5), w16(0x020B), w16(uint16_t(top)), w16(uint16_t(left));
    w32(5), w16(0x020C), w16(uint16_t(bottom - top)), w16(uint16_t(right - left));
    w32(7), w16(0x041B), w16(uint16_t(bottom)), w16(uint16_t(right)), w16(uint16_t(top)), w16(uint16_t(left));
    w32(3), w16(0);
    return out;
}

// Data of one format on the clipboard, as another program leaves it.
void put_on_clipboard(const char* mime, const std::string& bytes) {
    auto* data = new QMimeData;
    data->setData(mime, QByteArray(bytes.data(), qsizetype(bytes.size())));
    set_clipboard_data(data);
}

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

// The range's bound itself lies outside it: pasted so that the copy's ends
// land exactly on +1e7 (or its corner on -1e7), the lines are left out and
// counted; landing on the largest value inside, they are pasted.
TEST_F(ClipboardWindow, APasteLandingOnTheRangesBoundIsLeftOut) {
    settings.clipboard_export_mode = clipboard_own_format;
    draw_and_select();
    key(Qt::Key_C);
    deselect_all();
    const double largest = std::nextafter(drawing_range, 0.0);
    struct Case {
        const char* what;
        TPointD corner;  // where the copy's top-left corner (10, 20) lands
        int pasted;
    };
    // The copy spans 100 to the right and 50 down from its corner.
    const Case cases[] = {{"the right ends on +1e7", {drawing_range - 100, 300}, 0},
                          {"the right ends on the largest value inside", {largest - 100, 300}, 2},
                          {"the top on -1e7", {300, -drawing_range}, 0},
                          {"the top on the smallest value inside", {300, -largest}, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(c.corner.x + 100 == drawing_range || c.corner.y == -drawing_range, c.pasted == 0);
        const int before = live_count();
        state.view.zoom_factor = 1;
        state.tool.last_point = c.corner;
        key(Qt::Key_V);
        EXPECT_EQ(live_count(), before + c.pasted);
        const std::vector<std::string> shown = take_shown_messages();
        if (c.pasted == 0)
            EXPECT_EQ(shown, std::vector<std::string>{"2 Objekte außerhalb des Zeichenbereichs wurden nicht eingefügt."});
        else
            EXPECT_EQ(shown, std::vector<std::string>{});
        for (const Line& l : live_lines())
            for (double v : {l.x1, l.y1, l.x2, l.y2}) EXPECT_TRUE(inside_drawing_range(v)) << v;
        deselect_all();
    }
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

// ---- content of other programs ----------------------------------------------------------

TEST_F(ClipboardWindow, APlaceableWmfOfAnotherProgramPastesAtItsSizeInUnitsPerInch) {
    struct Case {
        const char* what;
        int16_t left, top, right, bottom;
        uint16_t inch;
        double width_mm, height_mm;
    };
    const Case cases[] = {
        {"two by one inch at 1440 units", 0, 0, 2880, 1440, 1440, 50.8, 25.4},
        {"a box away from the origin at 576 units", 100, 50, 1540, 770, 576, 63.5, 31.75},
        {"a small one at 96 units", -20, -10, 76, 38, 96, 25.4, 12.7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string wmf = placeable_wmf(c.left, c.top, c.right, c.bottom, c.inch);
        ASSERT_EQ(metafile_kind(wmf), MetafileKind::wmf);
        put_on_clipboard("image/x-wmf", wmf);
        const int32_t before = store.object_count;
        key(Qt::Key_V);
        ASSERT_EQ(store.object_count, before + 1) << "nothing pasted";
        const int32_t p = store.object_count;
        ASSERT_EQ(get_object_kind(p), kind_metafile);
        std::string data;
        TPointD a, b, corner_c;
        ASSERT_TRUE(get_metafile_object(p, data, a, b, corner_c));
        EXPECT_EQ(data, wmf);
        // At the sheet's top-left corner, its width along x, its height along y.
        EXPECT_NEAR(a.x, state.sheet.sheet_origin_x, 1e-9);
        EXPECT_NEAR(a.y, state.sheet.sheet_origin_y, 1e-9);
        EXPECT_NEAR(b.x - a.x, c.width_mm, 1e-9);
        EXPECT_NEAR(b.y - a.y, 0, 1e-9);
        EXPECT_NEAR(corner_c.x - a.x, 0, 1e-9);
        EXPECT_NEAR(corner_c.y - a.y, c.height_mm, 1e-9);
        EXPECT_TRUE(is_object_selected(p));
        EXPECT_EQ(state.selection.something_selected, 1);
    }
}

TEST_F(ClipboardWindow, AnEnhancedMetafileOfAnotherProgramPastesAtItsFrame) {
    // 40 by 20 mm in its frame, as any program writes it.
    MetafileCanvas canvas(MetafileKind::emf, {400, 200, 200, 100, 4000, 2000});
    const CanvasPoint line[2] = {{0, 100}, {400, 100}};
    canvas.polyline(line);
    const std::string emf = canvas.finish();
    put_on_clipboard(emf_clipboard_mime, emf);
    state.sheet.sheet_origin_x = 12;
    state.sheet.sheet_origin_y = 7;
    key(Qt::Key_V);
    const int32_t p = store.object_count;
    ASSERT_EQ(get_object_kind(p), kind_metafile) << "nothing pasted";
    std::string data;
    TPointD a, b, c;
    ASSERT_TRUE(get_metafile_object(p, data, a, b, c));
    EXPECT_EQ(data, emf);
    EXPECT_NEAR(a.x, 12, 1e-9);
    EXPECT_NEAR(a.y, 7, 1e-9);
    EXPECT_NEAR(b.x, 52, 1e-9);
    EXPECT_NEAR(b.y, 7, 1e-9);
    EXPECT_NEAR(c.x, 12, 1e-9);
    EXPECT_NEAR(c.y, 27, 1e-9);
}

TEST_F(ClipboardWindow, APictureOfAnotherProgramPastesOnePixelPerScreenPixelAtTheLastPoint) {
    QImage image(30, 20, QImage::Format_RGB32);
    image.fill(Qt::green);
    auto* data = new QMimeData;
    data->setImageData(image);
    set_clipboard_data(data);
    state.view.zoom_factor = 0.5;
    state.view.view_origin = {0, 0};
    state.tool.last_point = {40, 60};
    key(Qt::Key_V);
    const int32_t p = store.object_count;
    ASSERT_EQ(get_object_kind(p), kind_bitmap) << "nothing pasted";
    TPointD a, b, c;
    ASSERT_TRUE(get_bitmap_corners(p, a, b, c));
    // The last point is in drawing units over the zoom: (40, 60) at 0.5 is (20, 30).
    EXPECT_NEAR(a.x, 20, 1e-9);
    EXPECT_NEAR(a.y, 30, 1e-9);
    EXPECT_NEAR(b.x, 20 + 15, 1e-9);
    EXPECT_NEAR(b.y, 30, 1e-9);
    EXPECT_NEAR(c.x, 20, 1e-9);
    EXPECT_NEAR(c.y, 30 + 10, 1e-9);
    EXPECT_TRUE(is_object_selected(p));
}

TEST_F(ClipboardWindow, PasteIsEnabledTheMomentAnotherProgramFillsTheClipboard) {
    clear_clipboard();
    EXPECT_FALSE(window->action("Einfgen1")->isEnabled());
    put_on_clipboard("image/x-wmf", placeable_wmf(0, 0, 1440, 1440, 1440));
    EXPECT_TRUE(window->action("Einfgen1")->isEnabled());
    set_clipboard_text("nur Text");
    EXPECT_FALSE(window->action("Einfgen1")->isEnabled());
}

TEST_F(ClipboardWindow, TheOlderProgramsFormatPastesRescaledFromItsScaleAtTheLastPoint) {
    // A symbol of the older program at 1:50, its coordinates from its top-left corner: two lines.
    ByteWriter out;
    out.u8(13);
    out.raw("Ombrix Detail");
    out.u8(2);
    out.f64(0.25);
    out.f64(0.5);
    out.f64(50);
    out.u8('L');
    for (double v : {0.0, 0.0, 100.0, 40.0}) out.f64(v);
    out.u8('L');
    for (double v : {20.0, 20.0, 40.0, 0.0}) out.f64(v);
    out.u8('Z');
    put_on_clipboard(qrx_clipboard_mime, out.bytes);
    state.layers.layer_scales[state.layers.current_layer] = 100;
    const double z = state.view.zoom_factor;
    state.tool.last_point = {200 / z, 300 / z};
    key(Qt::Key_V);
    const std::vector<Line> pasted = live_lines();
    ASSERT_EQ(pasted.size(), 2u) << "nothing pasted";
    // Drawn at 1:50, placed on a 1:100 layer: half the size, the top-left corner on the last point.
    const Line expected[] = {{200, 300, 250, 320}, {210, 310, 220, 300}};
    for (size_t i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        EXPECT_NEAR(pasted[i].x1, expected[i].x1, 1e-6);
        EXPECT_NEAR(pasted[i].y1, expected[i].y1, 1e-6);
        EXPECT_NEAR(pasted[i].x2, expected[i].x2, 1e-6);
        EXPECT_NEAR(pasted[i].y2, expected[i].y2, 1e-6);
    }
    EXPECT_EQ(state.selection.something_selected, 1);
}

TEST_F(ClipboardWindow, APasteLeavesOutWhatWouldLieBeyondTheDrawingsRangeAndSaysHowMuch) {
    // A symbol of the older program at 1:50 with one line inside and two far
    // out: one that pasted at twice its size (on a 1:25 layer) lies beyond
    // the drawing's range, one that comes from no drawing.
    ByteWriter out;
    out.u8(13);
    out.raw("Ombrix Detail");
    out.u8(2);
    out.f64(0.25);
    out.f64(0.5);
    out.f64(50);
    for (const std::array<double, 4>& l : {std::array<double, 4>{0, 0, 1.99e7, 0}, std::array<double, 4>{0, 0, 100, 40},
                                          std::array<double, 4>{0, 0, 1e300, 1e300}}) {
        out.u8('L');
        for (double v : l) out.f64(v);
    }
    out.u8('Z');
    put_on_clipboard(qrx_clipboard_mime, out.bytes);
    state.layers.layer_scales[state.layers.current_layer] = 25;
    const double z = state.view.zoom_factor;
    state.tool.last_point = {200 / z, 300 / z};
    const int8_t step = store.undo_step_current;
    take_shown_messages();
    key(Qt::Key_V);
    EXPECT_EQ(take_shown_messages(),
              std::vector<std::string>{"2 Objekte außerhalb des Zeichenbereichs wurden nicht eingefügt."});
    const std::vector<Line> pasted = live_lines();
    ASSERT_EQ(pasted.size(), 1u);
    EXPECT_NEAR(pasted[0].x2, 400, 1e-6);
    EXPECT_EQ(store.undo_step_current, step + 1);
    // One undo takes back the paste whole.
    key(Qt::Key_Z);
    EXPECT_EQ(live_count(), 0);
    EXPECT_EQ(take_shown_messages(), std::vector<std::string>{});
    // The same paste again, with the undone one still held for redo: the
    // same objects are left out.
    key(Qt::Key_V);
    EXPECT_EQ(take_shown_messages(),
              std::vector<std::string>{"2 Objekte außerhalb des Zeichenbereichs wurden nicht eingefügt."});
    ASSERT_EQ(live_lines().size(), 1u);
    EXPECT_NEAR(live_lines()[0].x2, 400, 1e-6);
    EXPECT_EQ(store.undo_step_current, step + 1);
}

}  // namespace
}  // namespace zk
