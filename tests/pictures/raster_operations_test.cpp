// The pixel rules of the raster commands on small pictures: one pixel per
// case for the point rules, small figures for the neighbour filters, and
// the sizes of the lower resolution.

#include <gtest/gtest.h>

#include <QImage>

#include "pictures/raster_operations.h"

using namespace zk::pictures;

namespace {

// Runs the raster commands on tiny pictures and compares the resulting pixels with worked values.
// Point rules go through a one-pixel picture that is changed in place and read back, while the
// neighbour filters start from a white picture with a few black pixels set. An empty row step lets
// a command run to its end and return true; a step that returns false stops it, and the command
// then returns false.
QImage one_pixel(QRgb colour) {
    QImage image(1, 1, QImage::Format_ARGB32);
    image.setPixel(0, 0, colour);
    return image;
}

// The check on the rule's result is not fatal, so the pixel is still returned and compared when a
// command reports failure.
QRgb after(QRgb colour, const std::function<bool(QImage&)>& rule) {
    QImage image = one_pixel(colour);
    EXPECT_TRUE(rule(image));
    return image.pixel(0, 0);
}

QImage white_picture(int w, int h) {
    QImage image(w, h, QImage::Format_ARGB32);
    // A new QImage of a given size holds uninitialised pixels, so the fill is needed before
    // anything is compared.
    image.fill(Qt::white);
    return image;
}

// Compares the whole value including alpha, so black that is not fully opaque is not counted.
int black_pixels(const QImage& image) {
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) == qRgb(0, 0, 0)) ++n;
    return n;
}

}  // namespace

TEST(RasterRules, PointRulesOnOnePixel) {
    struct Case {
        const char* what;
        QRgb in, out;
        std::function<bool(QImage&)> rule;
    };
    // The shifts are in channel units, 25.5 being 10% of 255: red 100 becomes 125.5 and rounds to
    // 126, 250 would pass 255 and is clamped. Pure red under more saturation is expected as 255,
    // 1, 1, not unchanged.
    const Case cases[] = {
        {"grey of white", qRgb(255, 255, 255), qRgb(255, 255, 255), [](QImage& i) { return convert_bitmap_to_grey(i, {}); }},
        {"grey of red", qRgb(255, 0, 0), qRgb(76, 76, 76), [](QImage& i) { return convert_bitmap_to_grey(i, {}); }},
        {"invert", qRgb(10, 200, 255), qRgb(245, 55, 0), [](QImage& i) { return invert_bitmap(i, {}); }},
        {"levels", qRgb(0, 8, 16), qRgb(0, 16, 32), [](QImage& i) { return reduce_bitmap_levels(i, {}); }},
        {"levels at the top", qRgb(250, 240, 32), qRgb(255, 255, 32), [](QImage& i) { return reduce_bitmap_levels(i, {}); }},
        {"red +10%", qRgb(100, 250, 0), qRgb(126, 250, 0), [](QImage& i) { return shift_bitmap_rgb(i, 25.5f, 0, 0, {}); }},
        {"red clamped", qRgb(250, 0, 0), qRgb(255, 0, 0), [](QImage& i) { return shift_bitmap_rgb(i, 25.5f, 0, 0, {}); }},
        {"blue -10% clamped", qRgb(0, 0, 10), qRgb(0, 0, 0), [](QImage& i) { return shift_bitmap_rgb(i, 0, 0, -25.5f, {}); }},
        {"lightness on white", qRgb(255, 255, 255), qRgb(255, 255, 255), [](QImage& i) { return shift_bitmap_hsl(i, 0, 25.5f, 0, {}); }},
        {"saturation on pure red", qRgb(255, 0, 0), qRgb(255, 1, 1), [](QImage& i) { return shift_bitmap_hsl(i, 0, 0, 25.5f, {}); }},
    };
    for (const Case& c : cases) {
        const QRgb got = after(c.in, c.rule);
        // Channels are compared one by one so that a failure names the channel; alpha is left to
        // its own test.
        EXPECT_EQ(qRed(got), qRed(c.out)) << c.what;
        EXPECT_EQ(qGreen(got), qGreen(c.out)) << c.what;
        EXPECT_EQ(qBlue(got), qBlue(c.out)) << c.what;
    }
}

// The expected values fit v / 16 + 0.5, rounded half to even, times 16 and capped at 255. So 16
// gives 1.5, then 2 and 32; 32 gives 2.5, also 2 and 32; 240 gives 15.5, then 16 and 256, capped
// to 255.
TEST(RasterRules, LevelsRoundHalvesToEven) {
    EXPECT_EQ(level_of(0), 0);
    EXPECT_EQ(level_of(1), 16);
    EXPECT_EQ(level_of(15), 16);
    EXPECT_EQ(level_of(16), 32);
    EXPECT_EQ(level_of(17), 32);
    EXPECT_EQ(level_of(32), 32);
    EXPECT_EQ(level_of(240), 255);
    EXPECT_EQ(level_of(255), 255);
}

TEST(RasterRules, AlphaIsKept) {
    const QRgb got = after(qRgba(255, 0, 0, 128), [](QImage& i) { return invert_bitmap(i, {}); });
    EXPECT_EQ(qAlpha(got), 128);
    EXPECT_EQ(qRed(got), 0);
}

TEST(RasterRules, SinglePixelsGoPairsAndBordersStay) {
    QImage image = white_picture(10, 8);
    image.setPixel(3, 3, qRgb(0, 0, 0));                                     // alone
    image.setPixel(6, 4, qRgb(0, 0, 0));                                     // a pair
    image.setPixel(7, 4, qRgb(0, 0, 0));
    image.setPixel(0, 2, qRgb(0, 0, 0));                                     // on the border
    ASSERT_TRUE(remove_single_pixels(image, {}));
    EXPECT_EQ(image.pixel(3, 3), qRgb(255, 255, 255));
    EXPECT_EQ(image.pixel(6, 4), qRgb(0, 0, 0));
    EXPECT_EQ(image.pixel(7, 4), qRgb(0, 0, 0));
    // This pixel has no black neighbour either, so it is its place in column 0 that keeps it.
    EXPECT_EQ(image.pixel(0, 2), qRgb(0, 0, 0));
}

TEST(RasterRules, AFilledSquareKeepsItsOutline) {
    QImage image = white_picture(11, 11);
    for (int y = 3; y < 8; ++y)
        for (int x = 3; x < 8; ++x) image.setPixel(x, y, qRgb(0, 0, 0));
    ASSERT_TRUE(convert_areas_to_outlines(image, {}));
    // The square has 25 pixels and its inside 9, which leaves 16 for the outline.
    EXPECT_EQ(black_pixels(image), 16);
    for (int y = 4; y < 7; ++y)
        for (int x = 4; x < 7; ++x) EXPECT_EQ(image.pixel(x, y), qRgb(255, 255, 255)) << x << "," << y;
}

TEST(RasterRules, TheRowStepStopsTheWalk) {
    QImage image = white_picture(4, 10);
    int rows = 0;
    EXPECT_FALSE(invert_bitmap(image, [&](int row, int height) {
        EXPECT_EQ(height, 10);
        ++rows;
        // Rows 0 to 3 go on and row 4 refuses, which makes five calls.
        return row < 4;
    }));
    EXPECT_EQ(rows, 5);
    // The filters count their rows from 1.
    int first = -1;
    remove_single_pixels(image, [&](int row, int) {
        if (first < 0) first = row;
        return true;
    });
    EXPECT_EQ(first, 1);
}

// The second argument is a percentage. For the tiny picture 20% of 2 is 0.4, which would round to
// 0, so the size is held at 1.
TEST(RasterRules, LowerResolution) {
    EXPECT_EQ(reduced_size({100, 50}, 33), QSize(33, 16));  // 16.5 rounds to even
    EXPECT_EQ(reduced_size({100, 50}, 20), QSize(20, 10));
    // A tiny picture keeps a pixel each way.
    EXPECT_EQ(reduced_size({2, 2}, 20), QSize(1, 1));
    EXPECT_EQ(scale_bitmap_percent(white_picture(100, 50), 50).size(), QSize(50, 25));
}
