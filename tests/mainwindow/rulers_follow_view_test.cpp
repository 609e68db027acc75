// The rulers on the started window follow every change of the view: after a
// scroll and then an open, a new drawing, the whole sheet or a named view,
// both rulers show what the status line says at their pixels, and what they
// show is what a paint for the present view shows.

#include <gtest/gtest.h>

#include <QAction>
#include <QScrollBar>
#include <QWheelEvent>
#include <QTemporaryDir>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "files/drawing_writer.h"
#include "mainwindow/named_views.h"
#include "platform/desktop.h"
#include "platform/recording_canvas.h"
#include "render/overlays.h"
#include "surface_input_fixture.h"
#include "test_paths.h"

namespace zk::test {
namespace {

// Where two pictures differ: the first and last column and row, or nothing.
std::string differing_columns(const QImage& a, const QImage& b) {
    if (a.size() != b.size()) return "another size";
    int left = a.width(), right = -1, top = a.height(), bottom = -1;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if (a.pixel(x, y) != b.pixel(x, y)) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
    if (right < 0) return "";
    return "(" + std::to_string(left) + ", " + std::to_string(top) + ") - (" + std::to_string(right) + ", " +
           std::to_string(bottom) + ")";
}

// A label a ruler shows: where along the ruler (its own pixels) and its value.
struct Label {
    int32_t at = 0;
    double value = 0;
};

class RulersFollowViewTest : public SurfaceInputTest {
protected:
    void SetUp() override {
        fresh_window = true;
        SurfaceInputTest::SetUp();
        start_with_plain_surface();
        if (HasFatalFailure()) return;
        ASSERT_TRUE(folder.isValid());
        state.display.coordinate_display = 1;  // "&Kartesisch"
        if (!state.display.rulers_on) trigger("Lineal1");
        ASSERT_EQ(state.display.rulers_on, 1);
        ASSERT_NE(overlay_targets.ruler_top, nullptr);
        ASSERT_NE(overlay_targets.ruler_left, nullptr);
        // A drawing on file to open: a few lines on the sheet.
        drawing = folder.filePath("plan.ZKZ").toStdString();
        line(100, 100, 300, 250);
        ASSERT_TRUE(write_drawing_file(drawing));
        take_shown_messages();
    }

    // One click on each scroll bar's track, beside its handle.
    void scroll() {
        window->hscrollbar->triggerAction(QAbstractSlider::SliderPageStepAdd);
        window->vscrollbar->triggerAction(QAbstractSlider::SliderPageStepAdd);
        settle();
    }

    // The labels a paint of the present view puts on a ruler, as the
    // window's ruler paints them.
    // What a paint of the present view puts on a ruler, recorded.
    static std::vector<CanvasCall> painted(bool top) {
        const QImage& picture = top ? *overlay_targets.ruler_top : *overlay_targets.ruler_left;
        RecordingCanvas c(picture.width(), picture.height());
        if (top)
            paint_top_ruler_on(c, picture.width(), picture.height());
        else
            paint_left_ruler_on(c, picture.width(), picture.height());
        return c.calls;
    }
    static std::vector<Label> labels(bool top) {
        std::vector<Label> out;
        for (const CanvasCall& call : painted(top)) {
            if (call.op != CanvasOp::text_out || call.text == state.sheet.display_unit_name) continue;
            bool number = false;
            const double v = QString::fromStdString(call.text).toDouble(&number);
            if (!number) continue;
            const int32_t along = top ? call.points[0].x - overlay_targets.ruler_top_origin : call.points[0].y;
            out.push_back({along, v});
        }
        return out;
    }

    // The status line's value of field k (1: X, 2: Y) with the pointer at p.
    double status_at(QPoint p, int k) {
        move(p);
        const std::string field = state.window.status_fields[size_t(k - 1)];
        const size_t colon = field.find(':');
        bool number = false;
        const double v = QString::fromStdString(field.substr(colon + 1)).split(' ', Qt::SkipEmptyParts).value(0).toDouble(&number);
        EXPECT_TRUE(number) << field;
        return v;
    }

    // Both rulers show what a paint of the present view shows, and at
    // three of their labels what the status line says there (within a
    // pixel's worth of the ruler's own scale).
    void expect_rulers_follow(const char* after) {
        SCOPED_TRACE(after);
        settle();
        // Painted over copies: the two columns left of the unit's corner are no ruler's.
        QImage top = overlay_targets.ruler_top->copy();
        QImage left = overlay_targets.ruler_left->copy();
        paint_ruler_pictures(top, left);
        EXPECT_EQ(differing_columns(top, *overlay_targets.ruler_top), "") << "the top ruler shows another view";
        EXPECT_EQ(differing_columns(left, *overlay_targets.ruler_left), "") << "the left ruler shows another view";
        for (const bool is_top : {true, false}) {
            const std::vector<Label> shown = labels(is_top);
            // Labels on the surface, away from its edges.
            std::vector<Label> inside;
            const int32_t offset = is_top ? overlay_targets.surface_offset_x : overlay_targets.surface_offset_y;
            const int32_t length = is_top ? zf->width() : zf->height();
            for (const Label& l : shown)
                if (l.at - offset > 20 && l.at - offset < length - 20) inside.push_back(l);
            ASSERT_GE(inside.size(), 2u) << (is_top ? "top" : "left");
            const double per_pixel =
                std::fabs((inside.back().value - inside.front().value) / double(inside.back().at - inside.front().at));
            for (const size_t k : {size_t(0), inside.size() / 2, inside.size() - 1}) {
                const Label& l = inside[k];
                const int32_t pixel = l.at - offset;
                const QPoint p = is_top ? QPoint(pixel, zf->height() / 2) : QPoint(zf->width() / 2, pixel);
                // The left ruler counts up the page: its labels are the status line's Y.
                const double status = status_at(p, is_top ? 1 : 2);
                EXPECT_NEAR(status, l.value, per_pixel + 0.051)
                    << (is_top ? "top" : "left") << " ruler at pixel " << pixel;
            }
        }
    }

    QTemporaryDir folder;
    std::string drawing;
};

TEST_F(RulersFollowViewTest, AfterAScrollEveryChangeOfTheViewShowsOnBothRulers) {
    expect_rulers_follow("the start");
    scroll();
    expect_rulers_follow("a scroll");

    // Opened twice: the second open of the same file was the one left behind.
    for (int round = 1; round <= 2; ++round) {
        scroll();
        script_file_dialog_answers({drawing});
        trigger("ffnen1");
        take_file_dialog_requests();
        expect_rulers_follow(round == 1 ? "an open" : "the second open");
    }

    scroll();
    trigger("Neu1");
    expect_rulers_follow("a new drawing");

    scroll();
    trigger("GesamtesBlatt1");
    expect_rulers_follow("the whole sheet");

    // A named view stored at the whole sheet, recalled after a scroll.
    state.document.view_names[1] = "Blatt";
    store_named_view(1);
    refresh_view_tabs();
    scroll();
    // "Ansicht aufrufen" -> "Blatt" (Shift+F1).
    QAction* recall = window->action("Ansicht1aufrufen1");
    ASSERT_NE(recall, nullptr);
    ASSERT_EQ(recall->text(), "Blatt");
    recall->trigger();
    settle();
    expect_rulers_follow("a named view");
    EXPECT_EQ(take_shown_messages(), std::vector<std::string>{});
}

// The other ways the view changes: the wheel over the surface, the zoom
// commands, the zoom tool's frame, the overview's click; each shows on both
// rulers.
TEST_F(RulersFollowViewTest, TheWheelTheZoomCommandsAndTheZoomToolShowOnBothRulers) {
    expect_rulers_follow("the start");
    const QPoint middle(zf->width() / 2, zf->height() / 2);
    QWheelEvent wheel(QPointF(middle), QPointF(zf->mapToGlobal(middle)), QPoint(), QPoint(0, 120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(zf, &wheel);
    expect_rulers_follow("the wheel");
    trigger("Vergrern1");
    expect_rulers_follow("Vergrößern");
    trigger("Verkleinern1");
    expect_rulers_follow("Verkleinern");
    // The zoom tool: a frame drawn on the surface.
    press_button("ToolButton7");
    drag(middle - QPoint(80, 60), middle + QPoint(80, 60));
    expect_rulers_follow("the zoom tool");
    EXPECT_EQ(take_shown_messages(), std::vector<std::string>{});
}

// Values from a file far beyond any drawing: a QRX damaged as users met
// it (the fixture as the program writes it, with "|" put in at byte 390 and
// "~" at byte 1173, which reads its unit's factor as 1.5e-282), and drawings
// whose user origin lies 1e20 and 1e300 millimetres away. Each opens, and
// both rulers are drawn as a paint of the view draws them, their ticks along
// the surface's whole length (a tick's place depends on how far the origin
// lies only within one step).
TEST_F(RulersFollowViewTest, ValuesFarBeyondAnyDrawingLeaveTheRulersDrawn) {
    const QString fixture = folder.filePath("every_record.qrx");
    ASSERT_TRUE(QFile::copy(QString(ZK_FIXTURES_DIR) + "/exchange/every_record.qrx", fixture));
    script_file_dialog_answers({fixture.toStdString()});
    trigger("ffnen1");
    const QString written = folder.filePath("wie_geschrieben.qrx");
    script_file_dialog_answers({written.toStdString()});
    trigger("Pla1");
    QFile file(written);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    QByteArray bytes = file.readAll();
    file.close();
    ASSERT_GT(bytes.size(), 1173);
    bytes.insert(390, '|');
    bytes.insert(1173, '~');
    QFile out(folder.filePath("beschaedigt.qrx"));
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(bytes);
    out.close();
    // The drawings: the user origin as the file's origins record holds it.
    const auto far_origin = [&](const char* name, double x, double y) {
        trigger("Neu1");
        line(100, 100, 300, 250);
        state.sheet.user_origin_x = x;
        state.sheet.user_origin_y = y;
        const std::string path = folder.filePath(name).toStdString();
        EXPECT_TRUE(write_drawing_file(path));
        return path;
    };
    const std::string files[] = {out.fileName().toStdString(), far_origin("weit.ZKZ", 1e20, -1e20),
                                 far_origin("sehr_weit.ZKZ", -1e300, 1e300)};
    for (const std::string& f : files) {
        SCOPED_TRACE(f);
        trigger("Neu1");
        take_shown_messages();
        script_file_dialog_answers({f});
        trigger("ffnen1");
        take_file_dialog_requests();
        settle();
        EXPECT_GT(store.object_count, 0);
        QImage top = overlay_targets.ruler_top->copy();
        QImage left = overlay_targets.ruler_left->copy();
        paint_ruler_pictures(top, left);
        EXPECT_EQ(differing_columns(top, *overlay_targets.ruler_top), "");
        EXPECT_EQ(differing_columns(left, *overlay_targets.ruler_left), "");
        for (const bool is_top : {true, false}) {
            int ticks = 0;
            for (const CanvasCall& call : painted(is_top)) ticks += call.op == CanvasOp::line_to ? 1 : 0;
            EXPECT_GT(ticks, (is_top ? zf->width() : zf->height()) / 40) << (is_top ? "top" : "left");
        }
    }
}

}  // namespace
}  // namespace zk::test
