// Pictures placed by three corners on raster, printer and metafile targets,
// the selection tint and the HSL conversions.

#include <gtest/gtest.h>

#include <QImage>

#include "model/edits/creators.h"
#include "model/state/state.h"
#include "model/store/object_store.h"
#include "platform/qt_canvas.h"
#include "platform/recording_canvas.h"
#include "render/picture_drawing.h"
#include "test_support.h"
#include "view_lines.h"

using namespace zk;

namespace {

// Checks picture drawing in two ways: by reading back the pixels a QtCanvas leaves on a small
// image, and by listing the transfers a RecordingCanvas received. The fixture resets the model and
// the shared picture_drawing settings around its tests. Its draw() paints a picture through the
// corners A, B and C, and at_pixel() uses the same corners to find where a given picture pixel
// must have landed. Tests that draw several times refill the target or clear the recorded calls in
// between, so that no case passes on the result of an earlier one.
constexpr QRgb background = qRgb(0, 0, 0);
constexpr QRgb key_colour = qRgb(137, 129, 253);

// A 4 by 2 picture whose pixels all differ; pixel (0, 1), the bottom-left, white.
QImage numbered_picture() {
    // Red rises with x and green with y, so a swapped, mirrored or shifted pixel shows up as a
    // wrong colour. Pixel (3, 1), for example, is (190, 130, 80). Red is at least 40, so no pixel
    // can be mistaken for the black background.
    QImage img(4, 2, QImage::Format_RGB32);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 4; ++x) img.setPixel(x, y, qRgb(40 + x * 50, 30 + y * 100, 200 - x * 40));
    // Set after the loop, which would otherwise leave (40, 130, 200) here. The transparency test
    // relies on this corner being white.
    img.setPixel(0, 1, qRgb(255, 255, 255));
    return img;
}

class PictureDrawingTest : public ::testing::Test {
protected:
    void SetUp() override {
        test::reset_model();
        picture_drawing = PictureDrawingState{};
        target = QImage(100, 100, QImage::Format_RGB32);
        target.fill(background);
    }
    // picture_drawing outlives the fixture, so a test that changes the printer setting would
    // otherwise pass it on to later tests.
    void TearDown() override { picture_drawing = PictureDrawingState{}; }

    // Draws the picture onto the black target through A, B, C.
    void draw(QImage picture, TPointD a, TPointD b, TPointD c, uint8_t mode = 0, int32_t position = 0,
              DrawTarget kind = DrawTarget::back_buffer) {
        // The picture arrives by value, so whatever the drawing does to it, the caller's copy
        // still holds the expected colours. Mode 0 draws opaque and mode 1 transparent; position
        // ties the drawing to an object in the store.
        QtCanvas canvas(target, kind);
        draw_bitmap_object(canvas, position, 0, mode, picture, a, b, c);
    }
    // The target's colour at the centre of picture pixel (i, j) placed through A, B, C.
    QRgb at_pixel(int i, int j, TPointD a, TPointD b, TPointD c, int w = 4, int h = 2) const {
        // A is the picture's origin, A to B spans its width and A to C its height; the added 0.5
        // aims at the middle of the pixel, away from edges where rounding decides. With A (60,
        // 10), B (60, 50), C (40, 10), pixel (2, 0) gives x = 60 - 0.5 * 20 / 2 = 55 and y = 10 +
        // 2.5 * 40 / 4 = 35.
        const double x = a.x + (i + 0.5) * (b.x - a.x) / w + (j + 0.5) * (c.x - a.x) / h;
        const double y = a.y + (i + 0.5) * (b.y - a.y) / w + (j + 0.5) * (c.y - a.y) / h;
        // The mask drops the alpha byte, so expected values must be masked in the same way.
        return target.pixel(int(x), int(y)) & 0xFFFFFF;
    }

    QImage target;
};

TEST(HslTest, ConversionsMatchTheColourModelOfThePictureCommands) {
    struct Case {
        uint8_t r, g, b;
        Hsl hsl;
    };
    // The Hsl fields run hue, lightness, saturation. Hue is in degrees with blue at 0, red at 120
    // and green at 240; the other two go up to 255. Pure red has lightness (255 + 0) / 2, rounded
    // up to 128.
    const Case cases[] = {
        {255, 0, 0, {120, 128, 255}},    // pure red
        {0, 0, 255, {0, 128, 255}},      // pure blue
        {0, 255, 0, {240, 128, 255}},    // pure green
        {128, 128, 128, {0, 128, 0}},    // grey: hue and saturation 0
        {0, 0, 0, {0, 0, 0}},
        {255, 255, 255, {0, 255, 0}},
    };
    for (const Case& c : cases) {
        // The casts make the trace print numbers; a uint8_t would be streamed as a character.
        SCOPED_TRACE(testing::Message() << int(c.r) << "," << int(c.g) << "," << int(c.b));
        EXPECT_EQ(convert_rgb_to_hsl(c.r, c.g, c.b), c.hsl);
    }
    // Not quite pure red: the rounded lightness 128 puts the smallest channel at 2 * 128 - 255 =
    // 1.
    EXPECT_EQ(convert_hsl_to_rgb(120, 128, 255), rgb(255, 1, 1));
    EXPECT_EQ(convert_hsl_to_rgb(0, 100, 0), rgb(100, 100, 100));
    // A hue above 360 goes once round the circle.
    EXPECT_EQ(convert_hsl_to_rgb(480, 128, 255), convert_hsl_to_rgb(120, 128, 255));
    // Round trip of saturated colours keeps them within a step of rounding.
    for (TColor c : {rgb(200, 40, 10), rgb(30, 160, 90), rgb(70, 70, 220)}) {
        const Hsl h = convert_rgb_to_hsl(colour_red(c), colour_green(c), colour_blue(c));
        const TColor back = convert_hsl_to_rgb(h.hue, h.lightness, h.saturation);
        EXPECT_NEAR(colour_red(back), colour_red(c), 3);
        EXPECT_NEAR(colour_green(back), colour_green(c), 3);
        EXPECT_NEAR(colour_blue(back), colour_blue(c), 3);
    }
}

TEST_F(PictureDrawingTest, RotatedAndShearedPicturesLandOnTheirPixels) {
    const QImage picture = numbered_picture();
    struct Case {
        const char* what;
        TPointD a, b, c;
    };
    // A to B stays 40 long and, but for the shear, A to C 20, so a picture pixel covers 10 by 10
    // target pixels. For 30 degrees, B is A + (40 cos 30, 40 sin 30) = (64.64, 30) and C is A +
    // (-20 sin 30, 20 cos 30) = (20, 27.32).
    const Case cases[] = {
        {"upright", {10, 10}, {50, 10}, {10, 30}},
        {"turned by 90 degrees", {60, 10}, {60, 50}, {40, 10}},
        {"sheared", {10, 10}, {50, 10}, {30, 30}},
        {"turned by 30 degrees", {30, 10}, {64.64, 30}, {20, 27.32}},
        {"mirrored about a vertical axis", {50, 60}, {10, 60}, {50, 80}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The placements overlap, so pixels left from the previous case could hide a missing one.
        target.fill(background);
        draw(picture, c.a, c.b, c.c);
        for (int j = 0; j < 2; ++j)
            for (int i = 0; i < 4; ++i)
                EXPECT_EQ(at_pixel(i, j, c.a, c.b, c.c), picture.pixel(i, j) & 0xFFFFFF) << i << "," << j;
    }
}

TEST_F(PictureDrawingTest, UprightAndMirroredPicturesStretchTurnedOnesTransform) {
    struct Case {
        TPointD a, b, c;
        CanvasOp op;
    };
    // Sides parallel to the axes are not enough for a plain stretch: A to B must also run
    // horizontally. The 90 degree case still fills an upright rectangle, but its rows have become
    // columns.
    const Case cases[] = {
        {{10, 10}, {50, 10}, {10, 30}, CanvasOp::draw_picture},
        {{50, 10}, {10, 10}, {50, 30}, CanvasOp::draw_picture},   // mirrored about a vertical axis
        {{10, 30}, {50, 30}, {10, 10}, CanvasOp::draw_picture},   // mirrored about a horizontal axis
        {{60, 10}, {60, 50}, {40, 10}, CanvasOp::draw_picture_parallelogram},  // 90 degrees
    };
    for (const Case& c : cases) {
        RecordingCanvas canvas(100, 100, DrawTarget::back_buffer);
        QImage picture = numbered_picture();
        draw_bitmap_object(canvas, 0, 0, 0, picture, c.a, c.b, c.c);
        // Stops the test before calls[0] is read from an empty list.
        ASSERT_EQ(canvas.calls.size(), 1u);
        EXPECT_EQ(canvas.calls[0].op, c.op);
    }
}

TEST_F(PictureDrawingTest, AnOpaquePictureShowsTheOldKeyColourInEveryPath) {
    QImage picture = numbered_picture();
    // Lies away from the bottom-left corner, which stays white, and must come out like an ordinary
    // colour.
    picture.setPixel(2, 0, key_colour);
    // These two placements reach both drawing paths: the upright one is stretched, the turned one
    // goes through the parallelogram transfer.
    const TPointD upright[3] = {{10, 10}, {50, 10}, {10, 30}};
    const TPointD turned[3] = {{60, 10}, {60, 50}, {40, 10}};
    for (const TPointD* corners : {upright, turned}) {
        target.fill(background);
        draw(picture, corners[0], corners[1], corners[2]);
        EXPECT_EQ(at_pixel(2, 0, corners[0], corners[1], corners[2]), key_colour & 0xFFFFFF);
    }
}

TEST_F(PictureDrawingTest, ATransparentPictureLeavesItsBottomLeftColourOutInEveryPath) {
    QImage picture = numbered_picture();
    // Sits in the opposite corner, so the test fails if only the bottom-left pixel itself is left
    // out and not its colour throughout the picture.
    picture.setPixel(3, 0, qRgb(255, 255, 255));  // a second white pixel
    const TPointD upright[3] = {{10, 10}, {50, 10}, {10, 30}};
    const TPointD turned[3] = {{60, 10}, {60, 50}, {40, 10}};
    for (const TPointD* corners : {upright, turned}) {
        target.fill(background);
        draw(picture, corners[0], corners[1], corners[2], 1);
        EXPECT_EQ(at_pixel(0, 1, corners[0], corners[1], corners[2]), background & 0xFFFFFF);
        EXPECT_EQ(at_pixel(3, 0, corners[0], corners[1], corners[2]), background & 0xFFFFFF);
        EXPECT_EQ(at_pixel(1, 0, corners[0], corners[1], corners[2]), picture.pixel(1, 0) & 0xFFFFFF);
    }
}

TEST_F(PictureDrawingTest, APrinterWithoutLargeBitmapsGetsTilesOf128Pixels) {
    QImage picture(300, 200, QImage::Format_RGB32);
    picture.fill(Qt::darkCyan);
    RecordingCanvas printer(1000, 1000, DrawTarget::printer);
    picture_drawing.printer_takes_large_bitmaps = false;
    draw_bitmap_object(printer, 0, 0, 0, picture, {10, 20}, {610, 20}, {10, 420});
    // The 300 by 200 picture is drawn at twice its size, so a full tile of 128 pixels covers 256
    // units: 10, 266, 522. The last column holds 300 - 256 = 44 pixels, or 88 units, and ends at
    // 610; the last row holds 72 pixels, or 144 units, and ends at 420. Tiles come row by row and
    // share their edges, leaving neither gap nor overlap.
    const CanvasRect expected[] = {
        {10, 20, 266, 276},  {266, 20, 522, 276},  {522, 20, 610, 276},
        {10, 276, 266, 420}, {266, 276, 522, 420}, {522, 276, 610, 420},
    };
    ASSERT_EQ(printer.calls.size(), 6u);
    for (size_t i = 0; i < 6; ++i) {
        EXPECT_EQ(printer.calls[i].op, CanvasOp::draw_picture);
        EXPECT_EQ(printer.calls[i].rect, expected[i]) << i;
    }
    // With large bitmaps, and for a turned picture, one transfer.
    picture_drawing.printer_takes_large_bitmaps = true;
    // The canvas keeps adding to its list, so the six tiles must go before the next count.
    printer.calls.clear();
    draw_bitmap_object(printer, 0, 0, 0, picture, {10, 20}, {610, 20}, {10, 420});
    ASSERT_EQ(printer.calls.size(), 1u);
    // The parentheses keep the macro from splitting the braced list at its commas.
    EXPECT_EQ(printer.calls[0].rect, (CanvasRect{10, 20, 610, 420}));
}

TEST_F(PictureDrawingTest, APictureAmongOtherSelectedObjectsShowsTheMarkingRamp) {
    QImage grey(2, 1, QImage::Format_RGB32);
    grey.setPixel(0, 0, qRgb(50, 50, 50));     // dark: g = 50
    grey.setPixel(1, 0, qRgb(200, 200, 200));  // bright: g = 200
    store.undo_step_current = 1;
    const int32_t pic = test::add_view_bitmap(0, grey, {0, 0}, {2, 0}, {0, 1}, 0);
    const int32_t other = test::add_view_line(0, 0, 0, 10, 10);
    for (int32_t p : {pic, other}) {
        stamp_new_object(p);
        store.object_selected[size_t(p)] = 1;
    }
    state.selection.something_selected = 1;
    struct Case {
        int selected_items;
        uint8_t choice;
        QRgb dark, bright;
    };
    // Choices 0, 1 and 2 tint red, green and blue. Dark grey 50 doubles the chosen channel to 100
    // and clears the others; bright grey 200 fills the chosen channel to 255 and lifts the others
    // to 144, which is 2 * 200 - 256.
    const Case cases[] = {
        {2, 0, qRgb(100, 0, 0), qRgb(255, 144, 144)},
        {2, 1, qRgb(0, 100, 0), qRgb(144, 255, 144)},
        {2, 2, qRgb(0, 0, 100), qRgb(144, 144, 255)},
        {2, 3, qRgb(50, 50, 50), qRgb(200, 200, 200)},  // "Nicht einfärben"
        {1, 0, qRgb(50, 50, 50), qRgb(200, 200, 200)},  // the picture alone: raster commands on
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.selected_items << " items, choice " << int(c.choice));
        // Only the count changes between cases; both objects keep their selected flags, so the
        // last case shows that a count of 1 is enough to switch the tint off.
        state.selection.selected_item_count = c.selected_items;
        state.selection.first_picked_pos = pic;
        state.display.marked_colour_choice = c.choice;
        target.fill(background);
        // Passing pic links the drawing to the selected object. Each grey pixel covers 10 by 10
        // target pixels, so (5, 5) and (15, 5) are their centres.
        draw(grey, {0, 0}, {20, 0}, {0, 10}, 0, pic);
        EXPECT_EQ(target.pixel(5, 5), c.dark);
        EXPECT_EQ(target.pixel(15, 5), c.bright);
        // Other targets keep the picture's colours.
        target.fill(background);
        draw(grey, {0, 0}, {20, 0}, {0, 10}, 0, pic, DrawTarget::export_picture);
        EXPECT_EQ(target.pixel(5, 5), qRgb(50, 50, 50));
    }
    EXPECT_EQ(state.ops.operation_busy, 0);
}

TEST_F(PictureDrawingTest, TheVectorExportGetsOneUntintedTransfer) {
    RecordingCanvas metafile(100, 100, DrawTarget::metafile);
    QImage picture = numbered_picture();
    draw_bitmap_object(metafile, 0, 0, 1, picture, {10, 10}, {50, 10}, {10, 30});
    ASSERT_EQ(metafile.calls.size(), 1u);
    // On a metafile even upright corners go out as a parallelogram, where the raster target uses
    // the plain stretch, and a transparent picture (mode 1) still takes a single call with its
    // three corners unchanged.
    EXPECT_EQ(metafile.calls[0].op, CanvasOp::draw_picture_parallelogram);
    EXPECT_EQ(metafile.calls[0].points, (std::vector<CanvasPoint>{{10, 10}, {50, 10}, {10, 30}}));
}

}  // namespace
