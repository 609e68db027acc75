/*
 * Fills areas with draw_filled_polygon and checks what comes out, either as pixels of a QImage
 * behind a QtCanvas or as the calls kept by a RecordingCanvas. The corners travel through the
 * shared point buffer of store, so a test writes them with outline or square before it draws and
 * passes their number separately. The line style argument selects the mode: -1 and -100 fill, 1
 * draws the outline, -101 hatches with the named pattern. Hatch patterns go through an ini file in
 * the program folder, and filled_areas keeps the one last read until reload_hatch_pattern asks for
 * it again.
 */
#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <utility>

#include <QImage>

#include "annotation/hatch_patterns.h"
#include "model/state/state.h"
#include "model/store/object_store.h"
#include "platform/folders.h"
#include "platform/qt_canvas.h"
#include "platform/recording_canvas.h"
#include "render/filled_areas.h"
#include "render/renderer.h"
#include "render/strokes.h"
#include "render_pass.h"
#include "test_support.h"

using namespace zk;

namespace {

constexpr TColor red = rgb(255, 0, 0);
constexpr TColor white = rgb(255, 255, 255);

// The renderer's state is global, so SetUp puts it back before each test; a hatch pattern kept
// from an earlier test could otherwise stand in for the file just written.
class FilledAreasTest : public ::testing::Test {
protected:
    void SetUp() override {
        test::reset_model();
        filled_areas = FilledAreasState{};
        strokes = StrokesState{};
        line_styles = LineStylesState{};
        state.display.use_pen_widths = 0;
        passes.view = ViewTransform{0.5};
        passes.target_width = 200;
        passes.target_height = 200;
    }
    RenderContext& on(Canvas& canvas) { return passes.on(canvas); }

    test::RenderPasses passes;

    // Writes the corners from index 0 in pixels, not millimetres: the square reaches from 10 to 90
    // and pixel 95 stays untouched although the zoom is 0.5. The ring is not closed here, so a
    // caller that wants it closed repeats the first point, which makes a square five points.
    static void outline(std::initializer_list<std::pair<double, double>> pts) {
        int i = 0;
        for (auto [x, y] : pts) {
            store.point_buffer_x[size_t(i)] = x;
            store.point_buffer_y[size_t(i)] = y;
            ++i;
        }
        store.point_count = uint16_t(i);
    }
    static void square() { outline({{10, 10}, {90, 10}, {90, 90}, {10, 90}, {10, 10}}); }
    static QImage image(QRgb fill, int w = 100, int h = 100) {
        QImage img(w, h, QImage::Format_RGB32);
        img.fill(fill);
        return img;
    }
    void fill(QImage& img, TColor colour, uint8_t transparency) {
        QtCanvas canvas(img, DrawTarget::back_buffer);
        square();
        draw_filled_polygon(on(canvas), 5, 0, -1, colour, "", 0, 0, transparency);
    }

    // One pattern of one active direction at `angle`, lines 5 mm apart.
    static void write_pattern(const std::string& name, int angle) {
        TMBSchraffur p = create_hatch_pattern();
        set_hatch_ini_file(p, program_folder() + "/Schraffur.ini");
        reset_hatch_pattern(p, name);
        p.Richtung[1].Winkel = angle;
        p.Richtung[1].Linien[1] = {1, 5.0, 0, 0};
        ASSERT_TRUE(save_hatch_pattern(p));
    }
};

// The weights of the blend add up to 255: white over white stays white, and a
// white area is blended where it covers (it is not taken for background).
TEST_F(FilledAreasTest, TransparentBlend) {
    struct Case {
        QRgb under;
        TColor colour;
        uint8_t t;
        QRgb inside;
    };
    // The weights are t for the colour and 255 - t for what lies under it. Red over white at 128
    // leaves green at 255 * 127 / 255 = 127, and white over white gives 255 again; a divisor of
    // 256 would drop that to 254.
    const Case cases[] = {
        {qRgb(255, 255, 255), white, 128, qRgb(255, 255, 255)},
        {qRgb(255, 255, 255), white, 255, qRgb(255, 255, 255)},
        {qRgb(255, 255, 255), red, 128, qRgb(255, 127, 127)},
        {qRgb(255, 255, 255), red, 255, qRgb(255, 0, 0)},
        {qRgb(255, 255, 255), red, 1, qRgb(255, 254, 254)},
        {qRgb(0, 0, 0), white, 255, qRgb(255, 255, 255)},
        {qRgb(0, 0, 0), white, 128, qRgb(128, 128, 128)},
    };
    for (const Case& c : cases) {
        QImage img = image(c.under);
        fill(img, c.colour, c.t);
        EXPECT_EQ(img.pixel(50, 50), c.inside) << int(c.t);
        EXPECT_EQ(img.pixel(5, 5), c.under);
        EXPECT_EQ(img.pixel(95, 50), c.under);
    }
    // White over white everywhere: the whole picture stays pure white.
    QImage img = image(qRgb(255, 255, 255));
    fill(img, white, 77);
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 100; ++x) ASSERT_EQ(img.pixel(x, y), qRgb(255, 255, 255));
}

// Mixing needs the pixels below, which this canvas does not offer, so the weight of 100 is dropped
// and the brush gets the unmixed red.
TEST_F(FilledAreasTest, TransparentFillOnATargetWithoutPixelsIsOneFill) {
    RecordingCanvas canvas(100, 100, DrawTarget::printer);
    square();
    draw_filled_polygon(on(canvas), 5, 0, -1, red, "", 0, 0, 100);
    ASSERT_EQ(canvas.calls.size(), 1u);
    EXPECT_EQ(canvas.calls[0].op, CanvasOp::polygon);
    EXPECT_EQ(canvas.calls[0].brush_colour, red);
}

TEST_F(FilledAreasTest, ModesByLineStyle) {
    {  // -100 is filled, not hatched
        RecordingCanvas canvas(100, 100);
        square();
        // A pattern name is given but -100 does not use it: hatching would give many line calls
        // instead of one polygon.
        draw_filled_polygon(on(canvas), 5, 0, -100, red, "Windows-Standard 1", 0, 0, 0);
        ASSERT_EQ(canvas.calls.size(), 1u);
        EXPECT_EQ(canvas.calls[0].op, CanvasOp::polygon);
    }
    {  // with a border: pen of the border colour
        RecordingCanvas canvas(100, 100);
        square();
        // The buffer still holds the square; the count of 0 in the argument alone makes this draw
        // nothing.
        draw_filled_polygon(on(canvas), 0, 0, -1, red, "", 1, rgb(0, 0, 255), 0);
        EXPECT_TRUE(canvas.calls.empty());  // no points
        square();
        draw_filled_polygon(on(canvas), 5, 0, -1, red, "", 1, rgb(0, 0, 255), 0);
        ASSERT_EQ(canvas.calls.size(), 1u);
        EXPECT_EQ(canvas.calls[0].pen_colour, rgb(0, 0, 255));
        EXPECT_EQ(canvas.calls[0].pen_style, PenStyle::solid);
    }
    {  // outline only: an open polyline stays open, first point included
        RecordingCanvas canvas(100, 100);
        outline({{10, 10}, {90, 10}, {90, 90}});
        // With the border flag at 0 the pen takes the area's colour. Three points go in and the
        // same three come out, so no closing edge back to 10, 10 is added.
        draw_filled_polygon(on(canvas), 3, 0, 1, red, "", 0, 0, 0);
        ASSERT_EQ(canvas.calls.size(), 1u);
        EXPECT_EQ(canvas.calls[0].op, CanvasOp::polyline);
        EXPECT_EQ(canvas.calls[0].points,
                  (std::vector<CanvasPoint>{{10, 10}, {90, 10}, {90, 90}}));
        EXPECT_EQ(canvas.calls[0].pen_colour, red);
    }
}

TEST_F(FilledAreasTest, FarReachingPolygonIsClipped50PixelsOutside) {
    RecordingCanvas canvas(200, 200);
    // All four corners lie far outside, yet the area covers the canvas, so clipping has to make
    // new corners. On 200 by 200 pixels the 50 pixel margin allows -50 to 250.
    outline({{-5000, 100}, {100, -7000}, {9000, 100}, {100, 8000}});  // not closed
    draw_filled_polygon(on(canvas), 4, 0, -1, red, "", 0, 0, 0);
    ASSERT_EQ(canvas.calls.size(), 1u);
    for (const CanvasPoint& p : canvas.calls[0].points) {
        EXPECT_GE(p.x, -50);
        EXPECT_LE(p.x, 250);
        EXPECT_GE(p.y, -50);
        EXPECT_LE(p.y, 250);
    }
    EXPECT_EQ(canvas.calls[0].points.front(), canvas.calls[0].points.back());
}

TEST_F(FilledAreasTest, TextureTilesFollowTheZoom) {
    QImage texture(16, 16, QImage::Format_RGB32);
    texture.fill(Qt::green);
    state.document.texture_pictures = {texture};
    passes.texture = 1;
    passes.texture_percent = 100;
    struct Case {
        double zoom;
        int tile;
    };
    // At 100 percent the tile is 64 / zoom pixels, held between 2 and 1024: zoom 2 gives 32, zoom
    // 1000 would give 0.064 and becomes 2, zoom 0.01 would give 6400 and becomes 1024.
    for (const Case c : {Case{1, 64}, Case{2, 32}, Case{1000, 2}, Case{0.01, 1024}}) {
        passes.view.zoom = c.zoom;  // the tile follows the zoom of the pass
        RecordingCanvas canvas(100, 100);
        square();
        draw_filled_polygon(on(canvas), 5, 0, -1, red, "", 0, 0, 128);
        ASSERT_EQ(canvas.calls.size(), 1u);
        EXPECT_EQ(canvas.calls[0].brush_style, BrushStyle::pattern);
        EXPECT_EQ(canvas.calls[0].pen_style, PenStyle::clear);
        EXPECT_EQ(fill_storage.tile_size, c.tile) << c.zoom;
        // The canvas gets its solid brush back, or the next fill on it would carry the texture as
        // well.
        EXPECT_EQ(canvas.brush_style(), BrushStyle::solid);
    }
    // A texture number without a picture fills plainly.
    passes.texture = 7;
    RecordingCanvas canvas(100, 100);
    square();
    draw_filled_polygon(on(canvas), 5, 0, -1, red, "", 0, 0, 0);
    ASSERT_EQ(canvas.calls.size(), 1u);
    EXPECT_EQ(canvas.calls[0].brush_style, BrushStyle::solid);
}

// Concave outlines hatched at 0, 90 and 270 degrees: the lines lie inside the
// shape only, never across its notch, whatever the order of the edges.
TEST_F(FilledAreasTest, HatchedConcavePolygonOnlyInside) {
    struct Case {
        int angle;
        // The notch (outside the shape) and the outline.
        int nl, nt, nr, nb;
        std::initializer_list<std::pair<double, double>> pts;
    };
    // A U open at the top; a U open to the right, starting where the
    // crossings of a vertical line come in edge order 180, 20, 60, 140.
    const std::initializer_list<std::pair<double, double>> top_u = {
        {140, 20}, {180, 20}, {180, 180}, {20, 180}, {20, 20}, {60, 20}, {60, 140}, {140, 140}, {140, 20}};
    // Sorted, the crossings pair up as 20 to 60 and 140 to 180, the two arms; taken in edge order,
    // 180 to 20 and 60 to 140 would ink the notch.
    const std::initializer_list<std::pair<double, double>> side_u = {
        {180, 140}, {180, 180}, {20, 180}, {20, 20}, {180, 20}, {180, 60}, {60, 60}, {60, 140}, {180, 140}};
    const Case cases[] = {
        {0, 60, 20, 140, 140, top_u},
        {90, 60, 60, 180, 140, side_u},
        {270, 60, 60, 180, 140, side_u},
        {0, 60, 60, 180, 140, side_u},
    };
    for (const Case& c : cases) {
        const std::string name = "Test " + std::to_string(c.angle);
        write_pattern(name, c.angle);
        // Angle 0 comes up twice with the same name, and the file has just been written anew, so a
        // pattern kept from before must not be used.
        filled_areas.reload_hatch_pattern = 1;
        QImage img = image(qRgb(255, 255, 255), 200, 200);
        {
            QtCanvas canvas(img, DrawTarget::back_buffer);
            outline(c.pts);
            draw_filled_polygon(on(canvas), uint16_t(c.pts.size()), 0, -101, red, name, 0, 0, 0);
        }
        int inked = 0;
        for (int y = 0; y < 200; ++y)
            for (int x = 0; x < 200; ++x) {
                if (img.pixel(x, y) == qRgb(255, 255, 255)) continue;
                ++inked;
                // One pixel of slack on both limits allows for the width and rounding of a line:
                // 19 to 181 for the outline, and 62 to 138 across the notch of the first case.
                const bool in_outer = x >= 19 && x <= 181 && y >= 19 && y <= 181;
                const bool in_notch = x > c.nl + 1 && x < c.nr - 1 && y > c.nt + 1 && y < c.nb - 1;
                ASSERT_TRUE(in_outer && !in_notch) << c.angle << "°: " << x << ", " << y;
            }
        // An empty picture would pass the loop above. The shape covers 16000 pixels, so one line
        // in ten inks about 1600.
        EXPECT_GT(inked, 500) << c.angle;
        // Lines every 10 pixels (5 mm at 0.5 mm per pixel).
        if (c.angle == 0) {
            EXPECT_NE(img.pixel(100, 160), qRgb(255, 255, 255));
        }
        if (c.angle == 90) {
            EXPECT_NE(img.pixel(100, 40), qRgb(255, 255, 255));
        }
    }
}

TEST_F(FilledAreasTest, HiddenHatchesShowOnlyTheirBorderExceptOnPaper) {
    write_pattern("Quer", 0);
    auto draw = [this](DrawTarget target, uint8_t border) {
        RecordingCanvas canvas(200, 200, target);
        outline({{20, 20}, {180, 20}, {180, 180}, {20, 180}, {20, 20}});
        draw_filled_polygon(on(canvas), 5, 0, -101, red, "Quer", border, rgb(0, 0, 255), 0);
        return canvas.calls.size();
    };
    EXPECT_GT(draw(DrawTarget::back_buffer, 0), 10u);  // hatch lines
    state.display.show_hatches = 0;
    EXPECT_EQ(draw(DrawTarget::back_buffer, 1), 0u);
    EXPECT_GT(draw(DrawTarget::printer, 0), 10u);
    state.display.show_borders_of_hidden_hatches = 1;
    EXPECT_EQ(draw(DrawTarget::back_buffer, 1), 1u);  // the border alone
    EXPECT_EQ(draw(DrawTarget::back_buffer, 0), 0u);
    // Current pen and line style survive the fill.
    state.display.show_hatches = 1;
    // Distinctive values, so that a pen or style left behind by the hatching is noticed.
    state.attributes.current_pen = 7;
    state.attributes.current_line_style = -3;
    draw(DrawTarget::back_buffer, 0);
    EXPECT_EQ(state.attributes.current_pen, 7);
    EXPECT_EQ(state.attributes.current_line_style, -3);
}

TEST_F(FilledAreasTest, HatchPatternIsReadOnceAndAgainAfterARedraw) {
    write_pattern("Quer", 0);
    auto lines = [this] {
        RecordingCanvas canvas(200, 200);
        outline({{20, 20}, {180, 20}, {180, 180}, {20, 180}, {20, 20}});
        draw_filled_polygon(on(canvas), 5, 0, -101, red, "Quer", 0, 0, 0);
        return canvas.calls.size();
    };
    const size_t before = lines();
    ASSERT_TRUE(filled_areas.hatch_pattern_of_renderer);
    EXPECT_EQ(filled_areas.hatch_pattern_of_renderer->Name, "Quer");
    // The file changes: lines twice as far apart, seen only after a redraw.
    TMBSchraffur p = create_hatch_pattern();
    set_hatch_ini_file(p, program_folder() + "/Schraffur.ini");
    ASSERT_TRUE(load_hatch_pattern(p, "Quer"));
    // At 0.5 mm per pixel the step grows from 10 to 20 pixels, which leaves about half the lines.
    // The renderer still holds its own copy, so the next count stays the same.
    p.Richtung[1].Linien[1].Abstand = 10;
    ASSERT_TRUE(save_hatch_pattern(p));
    EXPECT_EQ(lines(), before);
    filled_areas.reload_hatch_pattern = 1;
    EXPECT_LT(lines(), before);
    EXPECT_EQ(filled_areas.reload_hatch_pattern, 0);
}

}  // namespace
