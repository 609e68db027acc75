/*
 * Draws lines, arcs and curves with numeric style codes and checks what reaches the canvas. A test
 * wraps a canvas in a render context through the fixture, calls a draw function with a code, then
 * looks at the result in one of two ways: RecordingCanvas keeps the calls with the pen and brush
 * in force, while QtCanvas paints an image whose pixels are sampled. The drawing code also reads
 * global model objects (strokes, line_styles, state, store), so the fixture resets them before a
 * test, and settings such as pen widths must be made before the draw they should affect.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include <QImage>

#include "model/settings/line_styles_file.h"
#include "model/state/state.h"
#include "model/store/object_store.h"
#include "platform/qt_canvas.h"
#include "platform/recording_canvas.h"
#include "render/renderer.h"
#include "render/strokes.h"
#include "render_pass.h"
#include "test_support.h"

using namespace zk;

namespace {

constexpr TColor red = rgb(255, 0, 0);

class StrokesTest : public ::testing::Test {
protected:
    // The globals outlive a test, so line styles or freehand settings changed by one would
    // otherwise reach the next. With use_pen_widths at 0 strokes are one pixel wide; tests that
    // need wider ones set it to 1 and fill passes.pen_widths.
    void SetUp() override {
        test::reset_model();
        strokes = StrokesState{};
        line_styles = LineStylesState{};
        state.display.use_pen_widths = 0;
        passes.target_width = 220;
        passes.target_height = 60;
    }
    RenderContext& on(Canvas& canvas) { return passes.on(canvas); }

    test::RenderPasses passes;

    static QImage white_image(int w = 220, int h = 60) {
        QImage img(w, h, QImage::Format_RGB32);
        img.fill(Qt::white);
        return img;
    }
    // Anything but pure white counts as ink, so a faint or blended pixel is enough.
    static bool inked(const QImage& img, int x, int y) { return img.pixel(x, y) != qRgb(255, 255, 255); }

    // The dash intervals [start, end] of a segment of length L in pixels, as
    // the line-style table and the dash walk give them.
    static std::vector<std::pair<int, int>> expected_dashes(int code, int w, int L) {
        const TLineStyleEntry& e = line_styles.line_style_table[size_t(code)];
        // n is the divisor of the index step below, so the code must name an entry that has
        // lengths.
        const int n = int(e.length_count);
        std::vector<std::pair<int, int>> out;
        int d = 0, i = 0;
        bool dash = true;
        // The walk alternates dash and gap and cuts the last dash at L. With 8 on, 6 off, w = 1
        // and L = 200 it gives [0, 8], [14, 22] and so on up to [196, 200], the last one shortened
        // from 204.
        while (d < L) {
            const int len = int(e.lengths[size_t(i)]) * w;
            // The index wraps by itself while dash flips separately. With an odd number of
            // lengths, an entry that was a dash in one round would be a gap in the next.
            i = (i + 1) % n;
            if (dash) {
                const int a = d;
                d += len;
                out.push_back({a, std::min(d, L)});
                if (d > L) break;
                dash = false;
            } else {
                d += len;
                if (d > L) break;
                dash = true;
            }
        }
        return out;
    }

    // Draws a horizontal segment from x = 10 to 210 at y = 30 and checks
    // every dash start inked and every gap of three pixels or more white.
    void check_dash_pattern(int code) {
        QImage img = white_image();
        {
            QtCanvas canvas(img, DrawTarget::back_buffer);
            draw_styled_line(on(canvas), 0, 10, 30, 210, 30, int8_t(code), red);
        }
        // 200 is the segment's length, 210 - 10. Width 1 holds only while use_pen_widths is 0, so
        // call this helper before switching pen widths on.
        const auto dashes = expected_dashes(code, 1, 200);
        // A failed ASSERT leaves this helper but not the calling test, so the remaining codes are
        // still checked.
        ASSERT_GT(dashes.size(), 2u) << "code " << code;
        for (size_t k = 0; k < dashes.size(); ++k) {
            EXPECT_TRUE(inked(img, 10 + dashes[k].first, 30)) << "code " << code << " dash " << k;
            if (k + 1 < dashes.size() && dashes[k + 1].first - dashes[k].second >= 3) {
                // The scan starts one past the dash's end, because the end pixel itself may be
                // inked. For a dash ending at 8 and the next starting at 14, offsets 9 to 13 must
                // be white.
                for (int x = dashes[k].second + 1; x < dashes[k + 1].first; ++x) {
                    EXPECT_FALSE(inked(img, 10 + x, 30)) << "code " << code << " gap after dash " << k;
                }
            }
        }
    }
};

TEST_F(StrokesTest, BuiltInDashPatterns) {
    // Codes 10 and 11 are left out here: they give freehand strokes and chains of discs, which
    // have tests of their own.
    for (int code = 2; code <= 9; ++code) check_dash_pattern(code);
}

TEST_F(StrokesTest, UserLineStylesComeFromTheLinesFile) {
    UserLineStyles styles = start_user_line_styles();
    styles[1].name = "Lang-kurz";
    styles[1].lengths = {10, 3, 2, 3, 6, 3};
    styles[2].name = "Einser";
    styles[2].lengths = {1, 1, 1, 1, 1, 1};
    // The styles reach the table only by way of the file, since init_line_type_table takes no
    // argument. It must therefore run after the write.
    ASSERT_TRUE(write_line_styles_file(styles));
    init_line_type_table();
    EXPECT_EQ(line_styles.user_line_style_names[1], "Lang-kurz");
    // User style k has line code k + 11, so style 1 is entry 12 and style 20 is entry 31. The
    // total is 10 + 3 + 2 + 3 + 6 + 3 = 27.
    EXPECT_EQ(line_styles.line_style_table[12].lengths[0], 10);
    EXPECT_EQ(line_styles.line_style_table[12].total_length, 27);
    EXPECT_EQ(line_styles.user_line_style_names[20], "Selbstdefiniert 20");
    EXPECT_EQ(line_styles.line_style_table[8].lengths[5], 6);  // built-ins stay
    // Code 13 passes although it is drawn solid at this width: its gaps of one pixel are below the
    // three that the helper checks.
    for (int code = 12; code <= 31; ++code) check_dash_pattern(code);

    // Six lengths of 1: solid at pen width 1, dashed at width 2; code 4 (1, 3)
    // dashed at every width.
    auto ops = [this](int code) {
        RecordingCanvas canvas(220, 60);
        draw_styled_line(on(canvas), 3, 10, 30, 210, 30, int8_t(code), red);
        return std::make_pair(canvas.count(CanvasOp::polyline), canvas.count(CanvasOp::segments));
    };
    EXPECT_EQ(ops(13), std::make_pair(size_t(1), size_t(0)));
    EXPECT_EQ(ops(4), std::make_pair(size_t(0), size_t(1)));
    state.display.use_pen_widths = 1;
    passes.pen_widths[3] = 2;
    EXPECT_EQ(ops(13), std::make_pair(size_t(0), size_t(1)));
}

TEST_F(StrokesTest, CodesWithoutAPatternOrWithoutADrawing) {
    struct Case {
        int code;
        size_t calls;
    };
    // The count covers every kind of call, so 0 means that nothing at all was drawn. Lines and
    // arcs differ here: code 40 gives no line, but an arc with it is drawn solid.
    for (const Case c : {Case{32, 1}, Case{1, 1}, Case{0, 0}, Case{40, 0}, Case{-5, 0}, Case{70, 0}}) {
        RecordingCanvas canvas(220, 60);
        draw_styled_line(on(canvas), 0, 10, 30, 210, 30, int8_t(c.code), red);
        EXPECT_EQ(canvas.calls.size(), c.calls) << "code " << c.code;
    }
}

TEST_F(StrokesTest, GuideLineDrawsInCopyModeAndLeavesTheBrushSolid) {
    RecordingCanvas canvas(220, 60);
    // The canvas starts in xor mode so that the copy mode in the recorded call must have been set
    // by the drawing itself.
    canvas.set_pen_mode(PenMode::xor_pen);
    canvas.set_brush_style(BrushStyle::clear);
    draw_styled_line(on(canvas), 0, 10, 30, 210, 30, 62, red);
    ASSERT_EQ(canvas.calls.size(), 1u);
    EXPECT_EQ(canvas.calls[0].pen_style, PenStyle::dash);
    EXPECT_EQ(canvas.calls[0].pen_mode, PenMode::copy);
    EXPECT_EQ(canvas.calls[0].brush_style, BrushStyle::clear);
    // The brush was clear both before and during the call, so solid here shows that drawing ends
    // by setting it, not by putting back the caller's brush.
    EXPECT_EQ(canvas.brush_style(), BrushStyle::solid);
    EXPECT_EQ(canvas.pen_style(), PenStyle::solid);
}

// At the highest zoom a dashed line can be millions of pixels long: only the
// dashes that can show are made, and they keep the places they have on the
// whole line.
TEST_F(StrokesTest, HugeDashedLineWalksOnlyTheVisiblePart) {
    {
        RecordingCanvas canvas(200, 60);
        draw_styled_line(on(canvas), 0, -1e7, 30, 1e7, 30, 2, red);
        ASSERT_EQ(canvas.count(CanvasOp::segments), 1u);
        // The whole line would hold about 1.4 million dashes of period 14; 200 pixels show about
        // 15, which leaves ample room below 100 points.
        EXPECT_LT(canvas.calls[0].points.size(), 100u);
    }
    QImage img = white_image(200, 60);
    {
        QtCanvas canvas(img, DrawTarget::back_buffer);
        draw_styled_line(on(canvas), 0, -1e7, 30, 1e7, 30, 2, red);
    }
    // Dashes of 8 every 14 pixels from x = -1e7: phase (x + 1e7) mod 14.
    for (int x = 0; x < 200; ++x) {
        // At x = 0 the phase is 10, inside a gap, and the first full dash starts at x = 4. Phases
        // 0, 8, 9 and 13 lie at the edges and are not checked, which leaves room for rounding.
        const int phase = int((int64_t(x) + 10000000) % 14);
        if (phase >= 1 && phase <= 7) {
            EXPECT_TRUE(inked(img, x, 30)) << x;
        }
        if (phase >= 10 && phase <= 12) {
            EXPECT_FALSE(inked(img, x, 30)) << x;
        }
    }
    // The same for the bitmap brush: discs only where they show.
    RecordingCanvas canvas(200, 60);
    draw_styled_line(on(canvas), 0, -1e7, 30, 1e7, 30, 11, red);
    // The lower bound shows that the visible stretch is covered, the upper one that the 20 million
    // pixels outside it are not walked.
    EXPECT_GT(canvas.count(CanvasOp::ellipse), 100u);
    EXPECT_LT(canvas.count(CanvasOp::ellipse), 400u);
}

TEST_F(StrokesTest, ArcsEndAtTheirEndPoints) {
    for (int code : {1, 2, 6, 40, 60}) {  // solid, dashed, and codes beyond the table drawn solid
        RecordingCanvas canvas(220, 220);
        // Centre (100, 100), radii 50, from 0 to 90 degrees. Angles run anticlockwise while y
        // grows downwards, so the arc goes from (150, 100) up to (100, 50).
        draw_styled_arc(on(canvas), 0, 100, 100, 50, 50, 0, 90, 0, int8_t(code), red);
        ASSERT_FALSE(canvas.calls.empty()) << code;
        const CanvasCall& first = canvas.calls.front();
        const CanvasCall& last = canvas.calls.back();
        EXPECT_EQ(first.points.front(), (CanvasPoint{150, 100})) << code;
        EXPECT_EQ(last.points.back(), (CanvasPoint{100, 50})) << code;
        if (code != 2 && code != 6) {
            EXPECT_EQ(canvas.calls.size(), 1u) << code;
        }
    }
    QImage img = white_image(220, 220);
    {
        QtCanvas canvas(img, DrawTarget::back_buffer);
        draw_styled_arc(on(canvas), 0, 100, 100, 50, 50, 0, 90, 0, 1, red);
    }
    // Allows one pixel of rounding in each direction. The middle of the quarter lies at 100 + 35.4
    // and 100 - 35.4, hence the check at (135, 65).
    auto near = [&](int x, int y) {
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx)
                if (inked(img, x + dx, y + dy)) return true;
        return false;
    };
    EXPECT_TRUE(near(150, 100));
    EXPECT_TRUE(near(100, 50));
    EXPECT_TRUE(near(135, 65));   // on the quarter between them
    EXPECT_FALSE(near(50, 100));  // angle 180 is not part of it
    EXPECT_FALSE(near(100, 150));
    EXPECT_FALSE(near(100, 100));

    // Code 0 leaves an arc undrawn, while the same code makes a Bézier curve solid.
    RecordingCanvas nothing(220, 220);
    draw_styled_arc(on(nothing), 0, 100, 100, 50, 50, 0, 90, 0, 0, red);
    EXPECT_TRUE(nothing.calls.empty());
}

TEST_F(StrokesTest, FilledCirclesAndSectors) {
    RecordingCanvas plain(220, 220);
    draw_styled_arc(on(plain), 0, 100, 100, 50, 50, 0, 360, 0, -1, red);
    ASSERT_EQ(plain.calls.size(), 1u);
    EXPECT_EQ(plain.calls[0].op, CanvasOp::ellipse);
    EXPECT_EQ(plain.calls[0].rect, (CanvasRect{50, 50, 150, 150}));
    EXPECT_EQ(plain.calls[0].brush_colour, red);

    RecordingCanvas turned(220, 220);
    // The turn alone decides the call: even with equal radii, where turning changes nothing
    // visible, a polygon replaces the ellipse, whose rectangle cannot express a rotation.
    draw_styled_arc(on(turned), 0, 100, 100, 50, 50, 0, 360, 10, -1, red);
    ASSERT_EQ(turned.calls.size(), 1u);
    EXPECT_EQ(turned.calls[0].op, CanvasOp::polygon);

    RecordingCanvas sector(220, 220);
    // A filled sector is a closed polygon: centre, the arc from its start point, centre again.
    draw_styled_arc(on(sector), 0, 100, 100, 50, 50, 0, 90, 0, -1, red);
    ASSERT_EQ(sector.calls.size(), 1u);
    EXPECT_EQ(sector.calls[0].points.front(), (CanvasPoint{100, 100}));
    EXPECT_EQ(sector.calls[0].points.back(), (CanvasPoint{100, 100}));
    EXPECT_EQ(sector.calls[0].points[1], (CanvasPoint{150, 100}));
}

TEST_F(StrokesTest, CurvesDrawnSolidDashedAndFilled) {
    RecordingCanvas solid(220, 220);
    draw_bezier_curve(on(solid), 0, 10, 10, 60, 200, 140, -50, 190, 90, 0, red);  // code 0 is solid
    ASSERT_EQ(solid.calls.size(), 1u);
    EXPECT_EQ(solid.calls[0].op, CanvasOp::polyline);
    EXPECT_EQ(solid.calls[0].points.front(), (CanvasPoint{10, 10}));
    EXPECT_EQ(solid.calls[0].points.back(), (CanvasPoint{190, 90}));

    RecordingCanvas dashed(220, 220);
    draw_bezier_curve(on(dashed), 0, 10, 10, 60, 200, 140, -50, 190, 90, 2, red);
    // This value is left in global state by the draw, so it is read before the next curve is
    // drawn.
    EXPECT_EQ(state.curve.curve_point_count, 1026);
    ASSERT_EQ(dashed.calls.size(), 1u);
    // Dashes of a curve go out as one poly_polyline with an entry in counts for each dash, since a
    // bent dash needs more points than the two of a straight segment.
    EXPECT_EQ(dashed.calls[0].op, CanvasOp::poly_polyline);
    EXPECT_GT(dashed.calls[0].counts.size(), 5u);
    EXPECT_EQ(dashed.calls[0].points.back(), (CanvasPoint{190, 90}));


    RecordingCanvas filled(220, 220);
    draw_bezier_curve(on(filled), 0, 10, 10, 60, 200, 140, -50, 190, 90, -1, red);
    EXPECT_EQ(filled.count(CanvasOp::polygon), 1u);
}

TEST_F(StrokesTest, FreehandStrokesDifferEachTime) {
    RecordingCanvas a(220, 60), b(220, 60);
    draw_styled_line(on(a), 0, 10, 30, 210, 30, 10, red);
    draw_styled_line(on(b), 0, 10, 30, 210, 30, 10, red);
    ASSERT_EQ(a.calls.size(), 1u);
    ASSERT_EQ(b.calls.size(), 1u);
    EXPECT_NE(a.calls[0].points, b.calls[0].points);

    // Silly settings stay bounded: the curve's order fits the B-spline tables.
    line_styles.freehand.deflection = 1e9;
    line_styles.freehand.factor = -4;
    RecordingCanvas c(220, 60);
    // Nothing is checked on this canvas; the call only has to return with the extreme settings.
    draw_styled_line(on(c), 0, 10, 30, 210, 30, 10, red);
    RecordingCanvas arc(220, 220);
    draw_styled_arc(on(arc), 0, 100, 100, 50, 30, 0, 270, 15, 10, red);
    EXPECT_EQ(arc.calls.size(), 1u);
}

TEST_F(StrokesTest, ToolPreviewsAreOnePixelSolidStrokesInTheCanvasPen) {
    state.display.use_pen_widths = 1;
    // The previews take the bare canvas and no render context. A width of 6 for every pen makes it
    // visible if one of these widths were used after all.
    passes.pen_widths.fill(6);
    RecordingCanvas canvas(220, 220);
    set_xor_pen(canvas);
    canvas.set_pen_colour(canvas_white);
    draw_preview_arc(canvas, 100, 100, 50, 30, 0, 270, 15);
    // draw_preview_bspline is given no points; it takes them from this shared buffer, which must
    // be filled first.
    store.point_buffer_x[0] = 10, store.point_buffer_y[0] = 10;
    store.point_buffer_x[1] = 60, store.point_buffer_y[1] = 200;
    store.point_buffer_x[2] = 190, store.point_buffer_y[2] = 90;
    draw_preview_bspline(canvas, 3, 3);
    draw_preview_bezier(canvas, {10, 10}, {60, 200}, {140, -50}, {190, 90});
    ASSERT_EQ(canvas.calls.size(), 3u);
    for (const CanvasCall& c : canvas.calls) {
        EXPECT_EQ(c.op, CanvasOp::polyline);
        EXPECT_EQ(c.pen_mode, PenMode::xor_pen);
        EXPECT_EQ(c.pen_colour, canvas_white);
        EXPECT_EQ(c.pen_width, 1);
        EXPECT_EQ(c.pen_style, PenStyle::solid);
    }
    // Calls are recorded in drawing order, so index 2 is the Bézier curve, which must end at its
    // last control point.
    EXPECT_EQ(canvas.calls[2].points.back(), (CanvasPoint{190, 90}));
}

TEST_F(StrokesTest, BrushSegmentIsAChainOfPatternedDiscs) {
    state.display.use_pen_widths = 1;
    passes.pen_widths[2] = 4;
    RecordingCanvas canvas(220, 60);
    draw_styled_line(on(canvas), 2, 10, 30, 110, 30, 11, red);
    ASSERT_EQ(canvas.count(CanvasOp::ellipse), 51u);  // 2 × (100 div 4) + 1, 2 pixels apart
    // Width 4 puts the rectangle 2 pixels to each side of the centre: (10, 30) gives 8 to 12 and
    // 28 to 32.
    EXPECT_EQ(canvas.calls.front().rect, (CanvasRect{8, 28, 12, 32}));
    EXPECT_EQ(canvas.calls.back().rect, (CanvasRect{108, 28, 112, 32}));
    EXPECT_EQ(canvas.calls.front().brush_style, BrushStyle::pattern);
    EXPECT_EQ(canvas.calls.front().pen_style, PenStyle::clear);
    EXPECT_EQ(canvas.pen_style(), PenStyle::solid);
    EXPECT_EQ(canvas.brush_style(), BrushStyle::solid);

    const QImage& brush = brush_bitmap_2();
    ASSERT_EQ(brush.size(), QSize(8, 8));
    EXPECT_EQ(brush.pixel(0, 0), qRgb(255, 255, 255));
    EXPECT_EQ(brush.pixel(1, 1), qRgb(96, 96, 255));
    EXPECT_EQ(brush.pixel(1, 3), qRgb(0, 0, 0));
    EXPECT_EQ(brush.pixel(7, 7), qRgb(64, 64, 0));

    RecordingCanvas arc(220, 220);
    draw_styled_arc(on(arc), 2, 100, 100, 50, 50, 0, 90, 0, 11, red);
    EXPECT_GT(arc.count(CanvasOp::ellipse), 10u);
    // On an arc the end point is the rectangle's top-left corner, whereas the discs of a line are
    // centred on their points.
    EXPECT_EQ(arc.calls.back().rect.left, 100);  // the last disc at the end point
    EXPECT_EQ(arc.calls.back().rect.top, 50);
}

}  // namespace
