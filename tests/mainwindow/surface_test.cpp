#include <gtest/gtest.h>

#include <cmath>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include <QImage>
#include <QPixmap>
#include <QScrollBar>
#include <QTimer>

#include "main_window_fixture.h"
#include "mainwindow/surface.h"
#include "model/edits/creators.h"
#include "model/edits/undo.h"
#include "render/printing.h"
#include "render/view.h"
#include "view_lines.h"

using namespace zk;
using zk::test::MainWindowTest;

namespace {

constexpr TColor red = 255;           // Windows colour values: red in the low byte
constexpr TColor blue = 0xFF0000;
constexpr QRgb qt_red = 0xFFFF0000;
constexpr QRgb qt_blue = 0xFF0000FF;

class SurfaceTest : public MainWindowTest {
protected:
    void SetUp() override {
        MainWindowTest::SetUp();
        ASSERT_NE(start(), nullptr);
        zf = window->Zeichenflaeche;
        w = zf->width();
        h = zf->height();
        ASSERT_GT(w, 300);
        ASSERT_GT(h, 200);
        begin_undo_step();  // objects made from here on are live
    }

    // Pixels of that colour in the picture's row y between x0 and x1.
    static int count_in_row(const QImage& image, int y, int x0, int x1, QRgb colour) {
        int n = 0;
        for (int x = x0; x < x1; ++x) n += image.pixel(x, y) == colour ? 1 : 0;
        return n;
    }
    static bool colour_near(const QImage& image, int x, int y, QRgb colour) {
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx)
                if (image.pixel(x + dx, y + dy) == colour) return true;
        return false;
    }
    QImage surface() const { return zf->surface_image().copy(); }
    QImage drawing() const { return zf->back_buffer().copy(0, 0, w, h); }

    TZeichenflaeche* zf = nullptr;
    int w = 0, h = 0;
};

TEST_F(SurfaceTest, ObjectsOfTheFullRedrawAreOnTheSurfaceAndOnTheScreen) {
    stamp_new_object(test::add_view_line(red, 40, 60, w - 40, 60));
    stamp_new_object(test::add_view_arc(blue, w / 2.0, h / 2.0, 40, 40, 0, 0, 0));
    window->Figurzeichnen();

    // Most of the line's pixels are red (grid dots may lie on it).
    EXPECT_GT(count_in_row(surface(), 60, 40, w - 40, qt_red), (w - 80) * 9 / 10);
    EXPECT_TRUE(colour_near(surface(), w / 2 + 40, h / 2, qt_blue));
    EXPECT_TRUE(colour_near(surface(), w / 2 - 40, h / 2, qt_blue));
    EXPECT_FALSE(colour_near(surface(), w / 2, h / 2, qt_blue));
    // The back buffer holds the same drawing, and the window shows it.
    EXPECT_EQ(surface(), drawing());
    const QImage screen = zf->grab().toImage().convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(screen.size(), zf->size());
    EXPECT_GT(count_in_row(screen, 60, 40, w - 40, qt_red), (w - 80) * 9 / 10);
    EXPECT_EQ(state.view.last_redraw_size.x, w);
    EXPECT_EQ(state.view.last_redraw_size.y, h);
    EXPECT_EQ(state.ops.redraw_running, 0);
}

TEST_F(SurfaceTest, TheSheetViewDrawsTheSheetAndTheObjectsWithoutAPrinter) {
    ASSERT_EQ(state.view.sheet_view_on, 1);
    stamp_new_object(test::add_view_line(red, 40, 60, w - 40, 60));
    window->Figurzeichnen();
    EXPECT_GT(count_in_row(surface(), 60, 40, w - 40, qt_red), 0);
    // Outside the sheet the surface is grey, inside it white.
    const int left = int((state.sheet.sheet_origin_x - state.view.view_origin.x) / state.view.zoom_factor);
    const int top = int((state.sheet.sheet_origin_y - state.view.view_origin.y) / state.view.zoom_factor);
    ASSERT_GT(left, 3);
    EXPECT_EQ(surface().pixel(left - 3, h / 2 + 1), qRgb(232, 232, 232));
    EXPECT_EQ(surface().pixel(left + 3, top + 3), qRgb(255, 255, 255));

    state.view.sheet_view_on = 0;
    window->Figurzeichnen();
    EXPECT_EQ(surface().pixel(left - 3, h / 2 + 1), qRgb(255, 255, 255));
}

TEST_F(SurfaceTest, CrosshairDrawnTwiceLeavesTheSurfaceAsItWas) {
    stamp_new_object(test::add_view_line(red, 40, 60, w - 40, 60));
    window->Figurzeichnen();
    for (const uint8_t mode : {uint8_t(0), uint8_t(1)}) {
        state.display.crosshair_mode = mode;
        const QImage before = surface();
        draw_xor_crosshair(w / 2.0, 60);
        EXPECT_NE(surface(), before);
        draw_xor_crosshair(w / 2.0, 60);
        EXPECT_EQ(surface(), before);
        EXPECT_EQ(zf->grab().toImage().convertToFormat(QImage::Format_RGB32), before);
    }
}

TEST_F(SurfaceTest, OneObjectIsPaintedWithoutAFullRedraw) {
    window->Figurzeichnen();
    state.view.last_redraw_size = {1, 1};  // a full redraw would set it again
    const int32_t line = test::add_view_line(red, 40, 80, w - 40, 80);
    stamp_new_object(line);
    window->objektzeichnen(line, true);
    EXPECT_GT(count_in_row(surface(), 80, 40, w - 40, qt_red), (w - 80) * 9 / 10);
    EXPECT_GT(count_in_row(drawing(), 80, 40, w - 40, qt_red), (w - 80) * 9 / 10);
    EXPECT_EQ(state.view.last_redraw_size.x, 1);

    // Erasing paints it white.
    ObjectPaint erase;
    erase.options.erase = true;
    window->objektzeichnen(line, true, erase);
    EXPECT_EQ(count_in_row(surface(), 80, 40, w - 40, qt_red), 0);
}

TEST_F(SurfaceTest, PartialRepaintPaintsOnlyTheGivenRegionOnce) {
    window->Figurzeichnen();
    Canvas& back = zf->back_buffer_canvas();
    back.set_brush_style(BrushStyle::solid);
    back.set_brush_colour(red);
    back.set_pen_mode(PenMode::copy);
    back.fill_rect({100, 100, 110, 110});
    back.fill_rect({250, 100, 260, 110});
    // The region in pixels counted from the drawing origin, grown by 10.
    const int ox = int(std::nearbyint(state.view.view_origin.x / state.view.zoom_factor));
    const int oy = int(std::nearbyint(state.view.view_origin.y / state.view.zoom_factor));
    state.view.repaint_rect = {90 + ox, 90 + oy, 120 + ox, 120 + oy};
    state.view.partial_redraw_pending = 1;
    window->Figurzeichnen();
    EXPECT_EQ(state.view.partial_redraw_pending, 0);
    EXPECT_NE(drawing().pixel(105, 105), qt_red);
    EXPECT_EQ(drawing().pixel(255, 105), qt_red);
    // The clip of that repaint is gone with it: the next redraw paints all.
    window->Figurzeichnen();
    EXPECT_NE(drawing().pixel(255, 105), qt_red);
}

TEST_F(SurfaceTest, SlowRefreshKeepsTheCrosshairThroughAPaintFastRefreshForgetsIt) {
    window->LangsamerRefresh1Click();
    EXPECT_EQ(state.view.draw_to_back_buffer, 0);
    stamp_new_object(test::add_view_line(red, 40, 60, w - 40, 60));
    window->Figurzeichnen();
    EXPECT_GT(count_in_row(surface(), 60, 40, w - 40, qt_red), 0);
    draw_xor_crosshair(200, 120);
    state.view.crosshair_pos = {200, 120};
    const QImage with_cross = surface();
    window->ZeichenflaechePaint();
    EXPECT_EQ(surface(), with_cross);
    EXPECT_EQ(state.view.crosshair_pos.x, 200);

    window->SchnellerRefresh1Click();
    EXPECT_EQ(state.view.draw_to_back_buffer, 1);
    draw_xor_crosshair(200, 120);
    state.view.crosshair_pos = {200, 120};
    window->ZeichenflaechePaint();
    EXPECT_EQ(state.view.crosshair_pos.x, -1);
    EXPECT_TRUE(window->repainttimer->isActive());
    window->repainttimerTimer();  // the copy wipes the cross
    EXPECT_EQ(surface(), drawing());
    EXPECT_FALSE(window->repainttimer->isActive());
}

TEST_F(SurfaceTest, RepaintTimerRedrawsFullyWhenTheSurfaceGrew) {
    window->Figurzeichnen();
    state.view.last_redraw_size = {w - 10, h};
    window->repainttimerTimer();
    EXPECT_EQ(state.view.last_redraw_size.x, w);
}

TEST_F(SurfaceTest, SelectionFrameIsDrawnOnTheSurfaceOnlyAndErasedByTheCopy) {
    stamp_new_object(test::add_view_line(red, 40, 60, 200, 160));
    state.selection.something_selected = 1;
    state.selection.selection_box = TBox{state.view.view_origin.x + 40 * state.view.zoom_factor, state.view.view_origin.y + 60 * state.view.zoom_factor,
                               state.view.view_origin.x + 200 * state.view.zoom_factor,
                               state.view.view_origin.y + 160 * state.view.zoom_factor};
    window->Figurzeichnen();
    EXPECT_EQ(state.selection.selection_frame_shown, 1);
    EXPECT_NE(surface(), drawing());
    window->rahmenloeschen();
    EXPECT_EQ(state.selection.selection_frame_shown, 0);
    EXPECT_EQ(surface(), drawing());
    // The wall tools draw no frame.
    state.tool.tool_state = 701;
    window->rahmenzeichnen();
    EXPECT_EQ(surface(), drawing());
}

TEST_F(SurfaceTest, PickedObjectBlinksAndComesBack) {
    const int32_t line = test::add_view_line(red, 40, 60, w - 40, 60);
    stamp_new_object(line);
    window->Figurzeichnen();
    settings.picked_blink_mode = true;
    state.selection.first_picked_pos = line;
    state.window.blink_stop_request = 1;  // left over from a cancel while nothing blinked
    window->start_picked_blink();
    window->Timer5Timer();  // phase 1: hidden
    EXPECT_EQ(count_in_row(surface(), 60, 40, w - 40, qt_red), 0);
    EXPECT_EQ(window->Timer5->interval(), 50);
    EXPECT_EQ(state.view.draw_to_back_buffer, 1);
    window->Timer5Timer();  // phase 0: shown
    EXPECT_GT(count_in_row(surface(), 60, 40, w - 40, qt_red), 0);
    EXPECT_EQ(window->Timer5->interval(), 350);
    window->Timer5Timer();
    state.window.blink_stop_request = 1;
    window->Timer5Timer();  // the stop shows it again
    EXPECT_GT(count_in_row(surface(), 60, 40, w - 40, qt_red), 0);
    EXPECT_FALSE(window->Timer5->isActive());
}

TEST(SheetFrame, BindingEdge) {
    EXPECT_TRUE(binding_edge_left(210, 297));   // A4 portrait
    EXPECT_FALSE(binding_edge_left(297, 210));  // A4 landscape
    EXPECT_TRUE(binding_edge_left(420, 297));   // A3 landscape
    EXPECT_FALSE(binding_edge_left(297, 420));  // A3 portrait
}

}  // namespace

namespace {

TEST_F(SurfaceTest, AClickBesideTheScrollBarHandleMovesByTheLargeStep) {
    state.view.zoom_factor = 2.0;
    state.view.view_origin = {3000, 2000};
    sync_scroll_bars();
    struct BarCase {
        QScrollBar* bar;
        int32_t extent_px;
        double TPointD::*axis;
    };
    for (const BarCase& c : {BarCase{window->hscrollbar, w, &TPointD::x}, BarCase{window->vscrollbar, h, &TPointD::y}}) {
        // Halves round to even, as the view rounds.
        const int32_t page = int32_t(std::nearbyint(c.extent_px * 2.0));
        const int32_t large = int32_t(std::nearbyint(page / 4.0));
        const double before = state.view.view_origin.*c.axis;
        // The handle still shows a page.
        EXPECT_EQ(c.bar->pageStep(), page);
        c.bar->triggerAction(QAbstractSlider::SliderPageStepAdd);
        EXPECT_EQ(state.view.view_origin.*c.axis, before + large);
        c.bar->triggerAction(QAbstractSlider::SliderPageStepSub);
        c.bar->triggerAction(QAbstractSlider::SliderPageStepSub);
        EXPECT_EQ(state.view.view_origin.*c.axis, before - large);
        // At the end of the range the step stops there.
        c.bar->setValue(c.bar->maximum() - 1);
        c.bar->triggerAction(QAbstractSlider::SliderPageStepAdd);
        EXPECT_EQ(state.view.view_origin.*c.axis, c.bar->maximum());
    }
}

}  // namespace

// ---- the printer's page, asked ahead

namespace {

// A printer whose page is larger than the usual sheets, with unprintable
// margins on the left and at the top; it notes the threads that ask it and,
// while its gate is closed, keeps them waiting.
struct TestPrinter {
    std::mutex mutex;
    std::condition_variable opened;
    bool gate_open = true;
    std::vector<std::thread::id> asked_on;

    PrinterPageSource source() {
        return [this](bool landscape, PrinterPage& page) {
            std::unique_lock lock(mutex);
            opened.wait(lock, [this] { return gate_open; });
            asked_on.push_back(std::this_thread::get_id());
            page.paper_width = page.paper_height = 500;
            page.printable_width = landscape ? 480 : 470;
            page.printable_height = landscape ? 470 : 480;
            page.offset_x = 12;
            page.offset_y = 9;
            return true;
        };
    }
    void set_gate(bool open) {
        {
            const std::lock_guard lock(mutex);
            gate_open = open;
        }
        opened.notify_all();
    }
};

class PrinterMarginsTest : public MainWindowTest {
protected:
    void TearDown() override {
        printer.set_gate(true);
        set_printer_page_source({});
        MainWindowTest::TearDown();
    }
    // The sheet view redrawn with the answers asked on this thread.
    QImage asked_at_once() {
        set_printer_page_source(printer.source());
        window->Figurzeichnen();
        return window->Zeichenflaeche->surface_image().copy();
    }
    TestPrinter printer;
};

// The print support is asked on the interface thread only (its libraries
// are loaded beside the window): a shortage on a helper thread can never
// leave it half set up.
TEST_F(PrinterMarginsTest, TheStartAsksThePrinterOnTheInterfaceThreadAndDrawsItsMargins) {
    set_printer_page_source(printer.source());
    ASSERT_NE(start(), nullptr);
    ASSERT_EQ(state.view.sheet_view_on, 1);
    window->Figurzeichnen();
    const QImage drawn = window->Zeichenflaeche->surface_image().copy();
    {
        const std::lock_guard lock(printer.mutex);
        ASSERT_GE(printer.asked_on.size(), 1u);
        for (const std::thread::id id : printer.asked_on) EXPECT_EQ(id, std::this_thread::get_id());
    }
    EXPECT_EQ(drawn, asked_at_once());

    // The margins are there: without a printer the picture differs.
    set_printer_page_source([](bool, PrinterPage&) { return false; });
    window->Figurzeichnen();
    EXPECT_NE(window->Zeichenflaeche->surface_image(), drawn);
}

TEST_F(PrinterMarginsTest, AnAnswerThatComesAfterTheRedrawBeganIsWaitedForAndDrawnTheSame) {
    ASSERT_NE(start(), nullptr);
    begin_undo_step();  // the line below is live
    for (const bool landscape : {false, true}) {
        SCOPED_TRACE(landscape ? "landscape" : "portrait");
        state.sheet.sheet_width = landscape ? 420 : 297;
        state.sheet.sheet_height = landscape ? 297 : 420;
        printer.set_gate(false);
        set_printer_page_source(printer.source());
        start_printer_page_query();
        stamp_new_object(test::add_view_line(red, 40, 60, 300, 60));
        // The helper cannot have answered before the redraw was asked for.
        printer.set_gate(true);
        window->Figurzeichnen();
        const QImage late = window->Zeichenflaeche->surface_image().copy();
        EXPECT_EQ(late, asked_at_once());
    }
}

}  // namespace
