// The dimension dialog of a height mark (kinds 12 and 13) or a leader arrow
// (kinds 7 to 9) whose number was never moved shows where the number stands
// in its two offset fields, as it does for the linear kinds: the place the
// surface shows the number's ink.
// A value typed into the dialog then is one undo step, undone and redone.

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

#include <functional>
#include <string>

#include "../mainwindow/surface_input_fixture.h"
#include "model/geometry/user_coordinates.h"
#include "model/geometry/view_transform.h"
#include "model/settings/dimension_settings.h"
#include "model/store/accessors.h"
#include "model/store/object_store.h"
#include "platform/qt_canvas.h"
#include "platform/recording_canvas.h"
#include "render_pass.h"
#include "tools/dimension/dimension_dialog.h"

namespace zk::test {
namespace {

// The renderer's calls recorded, its texts measured as on the surface.
class MeasuringRecorder : public RecordingCanvas {
public:
    MeasuringRecorder(int32_t w, int32_t h) : RecordingCanvas(w, h), image_(1, 1, QImage::Format_RGB32), real_(image_, DrawTarget::other) {}
    int32_t text_width(std::string_view utf8) override {
        real_.set_font(font());
        return real_.text_width(utf8);
    }
    int32_t text_height(std::string_view utf8) override {
        real_.set_font(font());
        return real_.text_height(utf8);
    }

private:
    QImage image_;
    QtCanvas real_;
};

class HeightMarkDialogTest : public SurfaceInputTest {
protected:
    void SetUp() override {
        SurfaceInputTest::SetUp();
        start_with_plain_surface();
        if (HasFatalFailure()) return;
        state.display.show_reference_point = 0;
        state.view.sheet_view_on = 0;
        state.snap.snap_to_grid = 0;
        state.view.zoom_factor = 0.5;
        state.sheet.drawing_scale = 1;
        set_unit(1, "mm", 1);
        state.attributes.dimension_settings.text_height = 5;
        window->Figurzeichnen();
    }

    // What the dialog shows for the dimension at p; `act` may work it
    // before it is cancelled.
    struct Shown {
        std::string x, y;
        bool manual = true, enabled = true;
    };
    static Shown open(int32_t p, const std::function<void(TVermassung&)>& act = {}) {
        Shown shown;
        TVermassung* f = dimension_dialog();
        EXPECT_NE(f, nullptr);
        QTimer::singleShot(0, f, [f, act, &shown] {
            shown.x = f->HorVerschiebung_edit->text().toStdString();
            shown.y = f->VertVerschiebung_edit->text().toStdString();
            shown.manual = f->RadioButton[8]->isChecked();
            shown.enabled = f->HorVerschiebung_edit->isEnabled();
            if (act) act(*f);
            if (f->isVisible()) f->reject();
        });
        EXPECT_TRUE(show_dimension_object_dialog(p));
        return shown;
    }
    // The top-left of the dark pixels inside `area` of the surface.
    QPoint ink_corner(QRect area) const {
        const QImage s = surface();
        int left = 1 << 30, top = 1 << 30;
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x)
                if (qGray(s.pixel(x, y)) < 128) {
                    left = std::min(left, x);
                    top = std::min(top, y);
                }
        return {left, top};
    }
    static const tmessdaten& dimension(int32_t p) { return *record_at<tmessdaten>(p); }
    // A dimension made as the tools make it, points in view pixels, its
    // number never moved, in an undo step of its own.
    static int32_t add_dimension(uint8_t kind, TPointD p1, TPointD p2, TPointD p3, TPointD p4) {
        begin_undo_step();
        const int32_t p = add_view_dimension(kind, 0, p1, p2, p3, p4, {0, 0});
        stamp_new_object(p);
        return p;
    }
    // The same alone in a new drawing, at the zoom of the set-up.
    int32_t add_dimension_alone(uint8_t kind, TPointD p1, TPointD p2, TPointD p3, TPointD p4) const {
        new_drawing(*window);
        state.view.zoom_factor = 0.5;
        return add_dimension(kind, p1, p2, p3, p4);
    }
    // The place both offset fields show, in view pixels; neither is empty.
    static void shown_place(const Shown& shown, TPointD& at) {
        ASSERT_FALSE(shown.x.empty());
        ASSERT_FALSE(shown.y.empty());
        double x = 0, y = 0;
        parse_user_coords_text(shown.x, shown.y, x, y);
        at = current_view().pixel({x, y});
    }
};

TEST_F(HeightMarkDialogTest, ANumberNeverMovedShowsWhereItStands) {
    // Numbers above their lines, so that no line runs through them.
    state.attributes.dimension_settings.text_position = 0;
    struct Case {
        const char* what;
        uint8_t kind;
        TPointD p1, p2, p3, p4;
        QRect number_area;  // where the number's ink lies, clear of every line of the dimension
    };
    // A height mark's reference line runs along y = 300 from x = 100 to 400,
    // its measured point on it at x = 250; the triangle lies on its side with
    // its tip at the mark (x 250 to 258, 4 pixels either side of the tip's
    // height), and the number stands on it above the line, under it below.
    // A leader arrow's shoulder runs from (260, 220) to (360, 220), its
    // number above the shoulder's far end.
    const Case cases[] = {
        {"an open mark above the line", dim_kind_height, {100, 300}, {400, 300}, {250, 300}, {250, 240},
         {256, 150, 130, 84}},
        {"a filled mark above the line", dim_kind_height_filled, {100, 300}, {400, 300}, {250, 300}, {250, 240},
         {256, 150, 130, 84}},
        {"an open mark below the line", dim_kind_height, {100, 300}, {400, 300}, {250, 300}, {250, 360},
         {256, 366, 130, 60}},
        {"a filled mark below the line", dim_kind_height_filled, {100, 300}, {400, 300}, {250, 300}, {250, 360},
         {256, 366, 130, 60}},
        {"a leader arrow", dim_kind_arrow, {100, 300}, {200, 300}, {260, 220}, {360, 220}, {262, 150, 110, 68}},
        {"a radius arrow", dim_kind_radius_arrow, {100, 300}, {200, 300}, {260, 220}, {360, 220}, {262, 150, 110, 68}},
        {"a diameter arrow, shoulder to the left", dim_kind_diameter_arrow, {400, 300}, {300, 300}, {260, 220},
         {160, 220}, {150, 150, 108, 68}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const int32_t p = add_dimension_alone(c.kind, c.p1, c.p2, c.p3, c.p4);
        ASSERT_EQ(dimension(p).dimension_kind, c.kind);
        ASSERT_EQ(dimension(p).text_offset.x, 0.0);
        window->Figurzeichnen();
        const QPoint ink = ink_corner(c.number_area);
        ASSERT_LT(ink.x(), 1 << 30) << "no number drawn where it was looked for";

        const Shown shown = open(p);
        EXPECT_FALSE(shown.manual);
        EXPECT_FALSE(shown.enabled);
        // The number's corner, in view pixels: at the ink's left edge and a
        // little above its top (the font's own room above the digits).
        TPointD corner;
        ASSERT_NO_FATAL_FAILURE(shown_place(shown, corner));
        EXPECT_NEAR(corner.x, ink.x(), 3);
        EXPECT_LE(corner.y, ink.y() + 1);
        EXPECT_GE(corner.y, ink.y() - 6);
        // Cancel changed nothing.
        EXPECT_EQ(dimension(p).text_offset.x, 0.0);
        EXPECT_EQ(dimension(p).text_offset.y, 0.0);
        expect_no_litter("the dialog cancelled");
    }
}

// Every kind, its number never moved: the fields show where the renderer
// draws the number (the top-left corner it writes the text from), for an
// angle where its symbol stands (the point its legs start from).
TEST_F(HeightMarkDialogTest, EveryKindNeverMovedShowsWhereTheRendererDrawsItsNumber) {
    struct Case {
        uint8_t kind;
        TPointD p1, p2, p3, p4;  // view pixels; an angle's p4 is its legs' length
    };
    const Case cases[] = {
        {dim_kind_linear, {100, 300}, {400, 300}, {100, 340}, {400, 340}},
        {dim_kind_horizontal, {100, 300}, {400, 300}, {100, 340}, {400, 360}},
        {dim_kind_vertical, {300, 100}, {300, 400}, {340, 100}, {360, 400}},
        {dim_kind_diameter, {100, 250}, {400, 350}, {100, 250}, {400, 350}},
        {dim_kind_radius, {250, 300}, {400, 200}, {250, 300}, {400, 200}},
        {dim_kind_arrow, {100, 300}, {200, 300}, {260, 220}, {360, 220}},
        {dim_kind_radius_arrow, {100, 300}, {200, 300}, {260, 220}, {360, 220}},
        {dim_kind_diameter_arrow, {400, 300}, {300, 300}, {260, 220}, {160, 220}},
        {dim_kind_angle, {200, 300}, {400, 300}, {200, 100}, {80, 0}},
        {dim_kind_arc_length, {400, 300}, {450, 300}, {200, 100}, {200, 50}},
        {dim_kind_height, {100, 300}, {400, 300}, {250, 300}, {250, 240}},
        {dim_kind_height_filled, {100, 300}, {400, 300}, {250, 300}, {250, 360}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("kind " + std::to_string(c.kind));
        const int32_t p = add_dimension_alone(c.kind, c.p1, c.p2, c.p3, c.p4);
        ASSERT_EQ(dimension(p).dimension_kind, c.kind);
        ASSERT_EQ(dimension(p).text_offset, TPointD{});
        window->Figurzeichnen();

        MeasuringRecorder canvas(1000, 800);
        draw_pass(canvas, p, p, current_view(), 1000, 800, {0, 0, 999, 799}, state.sheet.drawing_scale);
        std::vector<CanvasPoint> texts, line_starts;
        for (const CanvasCall& call : canvas.calls) {
            if (call.op == CanvasOp::text_out) texts.push_back(call.points[0]);
            if (call.op == CanvasOp::line_to) line_starts.push_back(call.points[0]);
        }
        ASSERT_EQ(texts.size(), 1u) << "the number alone is written";
        CanvasPoint drawn = texts[0];
        if (c.kind == dim_kind_angle) {
            ASSERT_GE(line_starts.size(), 2u);
            EXPECT_EQ(line_starts[0], line_starts[1]) << "both legs start at the symbol";
            drawn = line_starts[0];
            EXPECT_EQ(drawn, (CanvasPoint{200, 300})) << "at the vertex";
        }

        const Shown shown = open(p);
        EXPECT_FALSE(shown.manual);
        TPointD at;
        ASSERT_NO_FATAL_FAILURE(shown_place(shown, at));
        EXPECT_NEAR(at.x, drawn.x, 1);
        EXPECT_NEAR(at.y, drawn.y, 1);
        EXPECT_EQ(dimension(p).text_offset, TPointD{}) << "cancelled";
    }
}

// A value typed into the dialog of a height mark is one step: undone, the
// mark and the fields are as before; redone, the value is back.
TEST_F(HeightMarkDialogTest, AValueTypedForAHeightMarkIsUndoneAndRedone) {
    const int32_t p = add_dimension(dim_kind_height, {100, 300}, {400, 300}, {250, 300}, {250, 240});
    window->Figurzeichnen();
    const std::string before = dimension(p).number_text;
    const Shown first = open(p, [](TVermassung& f) {
        f.Edit6->setText("12,5");
        f.BitBtn1->click();
    });
    ASSERT_FALSE(first.x.empty());
    auto live_number = [] {
        for (int32_t q = 1; q <= store.object_count; ++q)
            if (is_object_live(q) && get_object_kind(q) == kind_dimension) return dimension(q).number_text;
        return std::string("<none>");
    };
    EXPECT_EQ(live_number(), "12.5");
    expect_no_litter("the value taken");
    window->action("Undo1")->trigger();
    EXPECT_EQ(live_number(), before);
    expect_no_litter("undo of the value");
    window->action("Redo1")->trigger();
    EXPECT_EQ(live_number(), "12.5");
    expect_no_litter("redo of the value");
    // Still never moved: the fields show the place again.
    for (int32_t q = 1; q <= store.object_count; ++q)
        if (is_object_live(q) && get_object_kind(q) == kind_dimension) {
            const Shown again = open(q);
            EXPECT_FALSE(again.x.empty());
            EXPECT_FALSE(again.manual);
        }
}

}  // namespace
}  // namespace zk::test
