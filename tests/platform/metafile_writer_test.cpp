// The metafile canvas: what is drawn on it comes back through the metafile
// player (which checks every record with libuemf) in the same place, as EMF
// and as placeable WMF, with the frame and logical size of the layout.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

#include <QImage>

#include "platform/metafile_player.h"
#include "platform/metafile_writer.h"
#include "platform/qt_canvas.h"

using namespace zk;

namespace {

// 400 by 200 logical units, 0.5 device pixels each, 40 by 20 mm.
MetafileLayout layout() { return {400, 200, 200, 100, 4000, 2000}; }

std::string drawing(MetafileKind kind) {
    MetafileCanvas c(kind, layout());
    c.set_pen_colour(canvas_rgb(255, 0, 0));
    c.set_pen_width(4);
    const CanvasPoint line[2] = {{0, 100}, {400, 100}};
    c.polyline(line);
    c.set_pen_style(PenStyle::clear);
    c.set_brush_colour(canvas_rgb(0, 0, 255));
    c.fill_rect({300, 0, 400, 50});
    // A clip that leaves out the right half: the second rectangle shows only on the left.
    c.set_clip_rect({0, 0, 200, 200});
    c.set_brush_colour(canvas_rgb(0, 160, 0));
    c.fill_rect({0, 150, 400, 200});
    c.clear_clip();
    QImage picture(2, 2, QImage::Format_RGB32);
    picture.fill(qRgb(255, 255, 0));
    c.draw_picture(picture, {0, 0, 40, 40});
    c.set_font_colour(canvas_black);
    c.text_out(100, 10, "Zelkora äöü");
    return c.finish();
}

QImage played(const std::string& data) {
    QImage image(200, 100, QImage::Format_RGB32);
    image.fill(Qt::white);
    QtCanvas canvas(image, DrawTarget::other);
    EXPECT_GT(play_metafile(canvas, data, {0, 0, 200, 100}), 0);
    return image;
}

TEST(MetafileWriter, WhatIsDrawnComesBackThroughThePlayer) {
    for (MetafileKind kind : {MetafileKind::emf, MetafileKind::wmf}) {
        SCOPED_TRACE(kind == MetafileKind::emf ? "EMF" : "WMF");
        const std::string data = drawing(kind);
        ASSERT_EQ(metafile_kind(data), kind);
        const QImage image = played(data);
        EXPECT_EQ(image.pixel(100, 50), qRgb(255, 0, 0));     // the line across the middle
        EXPECT_EQ(image.pixel(180, 10), qRgb(0, 0, 255));     // the rectangle top right
        EXPECT_EQ(image.pixel(50, 90), qRgb(0, 160, 0));      // the clipped band, left half
        EXPECT_EQ(image.pixel(150, 90), qRgb(255, 255, 255));  // ... not the right half
        // The picture (the player plays bitmaps of enhanced metafiles only).
        if (kind == MetafileKind::emf) {
            EXPECT_EQ(image.pixel(10, 10), qRgb(255, 255, 0));
        }
        // Some text was drawn between x 50 and 150 in the top rows.
        bool ink = false;
        for (int y = 3; y < 20 && !ink; ++y)
            for (int x = 50; x < 150 && !ink; ++x) ink = qGray(image.pixel(x, y)) < 128;
        EXPECT_TRUE(ink);
    }
}

TEST(MetafileWriter, TheFrameAndTheHeadersCarryTheLayout) {
    const std::string emf = drawing(MetafileKind::emf);
    int32_t frame[4];
    std::memcpy(frame, emf.data() + 24, 16);
    // 40 by 20 mm, the right and bottom hundredth included.
    EXPECT_EQ(frame[2] - frame[0], 3999);
    EXPECT_EQ(frame[3] - frame[1], 1999);
    double width_mm = 0, height_mm = 0;
    ASSERT_TRUE(metafile_size_mm(emf, width_mm, height_mm));
    EXPECT_DOUBLE_EQ(width_mm, 40);
    EXPECT_DOUBLE_EQ(height_mm, 20);
    uint32_t bytes = 0;
    std::memcpy(&bytes, emf.data() + 48, 4);
    EXPECT_EQ(bytes, emf.size());
    double l, t, r, b;
    ASSERT_TRUE(metafile_frame(emf, l, t, r, b));
    EXPECT_NEAR(r - l, 200, 1);
    EXPECT_NEAR(b - t, 100, 1);

    const std::string wmf = drawing(MetafileKind::wmf);
    int16_t box[4];
    std::memcpy(box, wmf.data() + 6, 8);
    EXPECT_EQ(box[2], 400);
    EXPECT_EQ(box[3], 200);
    uint16_t inch = 0;
    std::memcpy(&inch, wmf.data() + 14, 2);
    EXPECT_EQ(inch, 254);  // 400 units over 40 mm
    uint32_t words = 0;
    std::memcpy(&words, wmf.data() + 22 + 6, 4);
    EXPECT_EQ(words * 2, wmf.size() - 22);
}

// The picture's box, outlined on its outermost pixels and filled inside,
// plays onto the whole destination: its last column and row are reached and
// nothing beyond is touched, at half, once and twice the size it was drawn.
// A file written before, whose frame ends one hundredth further out, still
// plays within the destination.
TEST(MetafileWriter, ABoxToTheFramesEdgeReachesTheDestinationsLastPixel) {
    // One logical unit, one device pixel and one hundredth of a millimetre
    // alike: a frame one hundredth too large plays a pixel short.
    MetafileCanvas c(MetafileKind::emf, {400, 200, 400, 200, 400, 200});
    c.set_pen_style(PenStyle::clear);
    c.set_brush_colour(canvas_rgb(0, 0, 255));
    c.fill_rect({0, 0, 399, 199});
    c.set_pen_style(PenStyle::solid);
    c.set_pen_colour(canvas_rgb(255, 0, 0));
    const CanvasPoint border[5] = {{0, 0}, {399, 0}, {399, 199}, {0, 199}, {0, 0}};
    c.polyline(border);
    const std::string ours = c.finish();
    int32_t frame[4];
    std::memcpy(frame, ours.data() + 24, 16);
    EXPECT_EQ(frame[2], 399);
    EXPECT_EQ(frame[3], 199);
    std::string before = ours;
    const int32_t exclusive[2] = {400, 200};
    std::memcpy(before.data() + 32, exclusive, 8);

    for (const auto& [data, name] : {std::pair{ours, "ours"}, std::pair{before, "written before"}}) {
        for (const CanvasRect dest : {CanvasRect{5, 5, 205, 105}, CanvasRect{5, 5, 405, 205}, CanvasRect{5, 5, 805, 405}}) {
            SCOPED_TRACE(testing::Message() << name << ", " << dest.right - dest.left << " wide");
            QImage image(dest.right + 5, dest.bottom + 5, QImage::Format_RGB32);
            image.fill(Qt::white);
            QtCanvas canvas(image, DrawTarget::other);
            ASSERT_GT(play_metafile(canvas, data, dest), 0);
            int left = image.width(), top = image.height(), right = -1, bottom = -1;
            for (int y = 0; y < image.height(); ++y)
                for (int x = 0; x < image.width(); ++x)
                    if (image.pixel(x, y) != qRgb(255, 255, 255)) {
                        left = std::min(left, x);
                        top = std::min(top, y);
                        right = std::max(right, x);
                        bottom = std::max(bottom, y);
                    }
            EXPECT_EQ(left, dest.left);
            EXPECT_EQ(top, dest.top);
            EXPECT_LE(right, dest.right - 1);
            EXPECT_LE(bottom, dest.bottom - 1);
            if (data == ours) {
                EXPECT_EQ(right, dest.right - 1);
                EXPECT_EQ(bottom, dest.bottom - 1);
                EXPECT_EQ(image.pixel(dest.right - 1, dest.bottom - 1), qRgb(255, 0, 0));
            }
        }
    }
}

TEST(MetafileWriter, WmfCoordinatesStayWithinSixteenBits) {
    MetafileCanvas c(MetafileKind::wmf, {100000, 50000, 100, 50, 1000, 500});
    EXPECT_EQ(c.width(), 32767);
    EXPECT_EQ(c.height(), 32767);
    // A long polyline goes in pieces: the file stays readable.
    std::vector<CanvasPoint> points(40000);
    for (size_t i = 0; i < points.size(); ++i) points[i] = {int32_t(i % 30000), int32_t(i / 2)};
    c.polyline(points);
    QImage image(10, 10, QImage::Format_RGB32);
    QtCanvas on(image, DrawTarget::other);
    EXPECT_GT(play_metafile(on, c.finish(), {0, 0, 10, 10}), 0);
}

}  // namespace
