// Metafiles of other programs: a placeable WMF whose box and window do not
// start at the origin, at a resolution other than ours, played straight and
// mirrored; its size and frame from the placeable header; an EMF's size from
// its frame. Pictures written beyond one block: a GIF whose codes overflow
// one code table, played back pixel for pixel.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include <QImage>

#include "platform/gif_writer.h"
#include "platform/metafile_player.h"
#include "platform/metafile_writer.h"
#include "platform/qt_canvas.h"

using namespace zk;

namespace {

// Placeable header, metafile header, window origin and extent, one
// rectangle in the default pen and brush (black outline, white inside), end.
std::string placeable_wmf(int16_t left, int16_t top, int16_t right, int16_t bottom, uint16_t inch, int16_t rl,
                          int16_t rt, int16_t rr, int16_t rb) {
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
    w16(0);
    w16(uint16_t(left));
    w16(uint16_t(top));
    w16(uint16_t(right));
    w16(uint16_t(bottom));
    w16(inch);
    w32(0);
    uint16_t checksum = 0;
    for (size_t i = 0; i + 1 < out.size(); i += 2) checksum ^= uint16_t(uint8_t(out[i]) | (uint8_t(out[i + 1]) << 8));
    w16(checksum);
    w16(1);
    w16(9);
    w16(0x0300);
    w32(9 + 5 + 5 + 7 + 3);
    w16(0);
    w32(7);
    w16(0);
    w32(5), w16(0x020B), w16(uint16_t(top)), w16(uint16_t(left));
    w32(5), w16(0x020C), w16(uint16_t(bottom - top)), w16(uint16_t(right - left));
    w32(7), w16(0x041B), w16(uint16_t(rb)), w16(uint16_t(rr)), w16(uint16_t(rt)), w16(uint16_t(rl));
    w32(3), w16(0);
    return out;
}

constexpr QRgb grey = 0xFFC8C8C8;

QImage played(const std::string& data, const CanvasRect& dest) {
    QImage image(144, 72, QImage::Format_RGB32);
    image.fill(grey);
    QtCanvas canvas(image, DrawTarget::other);
    EXPECT_GT(play_metafile(canvas, data, dest), 0);
    return image;
}

TEST(MetafileForeign, APlaceableWmfAwayFromTheOriginKeepsItsBoxSizeAndPlace) {
    // Box and window (100, 50) to (1540, 770) at 576 units per inch: 63.5 by 31.75 mm.
    const std::string wmf = placeable_wmf(100, 50, 1540, 770, 576, 400, 200, 1000, 500);
    ASSERT_EQ(metafile_kind(wmf), MetafileKind::wmf);
    double w = 0, h = 0;
    ASSERT_TRUE(metafile_size_mm(wmf, w, h));
    EXPECT_NEAR(w, 63.5, 1e-9);
    EXPECT_NEAR(h, 31.75, 1e-9);
    double l = 0, t = 0, r = 0, b = 0;
    ASSERT_TRUE(metafile_frame(wmf, l, t, r, b));
    EXPECT_EQ(l, 100);
    EXPECT_EQ(t, 50);
    EXPECT_EQ(r, 1540);
    EXPECT_EQ(b, 770);

    // A tenth of the size: the rectangle fills x 30..90, y 15..45.
    struct Case {
        const char* what;
        CanvasRect dest;
        int inside_x, outside_left_x, outside_right_x;
    };
    const Case cases[] = {
        {"straight", {0, 0, 144, 72}, 60, 20, 100},
        {"mirrored left to right", {144, 0, 0, 72}, 84, 44, 124},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QImage image = played(wmf, c.dest);
        EXPECT_EQ(image.pixel(c.inside_x, 30), qRgb(255, 255, 255));
        EXPECT_EQ(image.pixel(c.outside_left_x, 30), grey);
        EXPECT_EQ(image.pixel(c.outside_right_x, 30), grey);
        EXPECT_EQ(image.pixel(c.inside_x, 8), grey);   // above
        EXPECT_EQ(image.pixel(c.inside_x, 52), grey);  // below
    }
}

TEST(MetafileForeign, AnEnhancedMetafilesSizeIsItsFrame) {
    MetafileCanvas canvas(MetafileKind::emf, {400, 200, 200, 100, 4000, 2000});
    const CanvasPoint line[2] = {{0, 100}, {400, 100}};
    canvas.polyline(line);
    const std::string emf = canvas.finish();
    double w = 0, h = 0;
    ASSERT_TRUE(metafile_size_mm(emf, w, h));
    EXPECT_NEAR(w, 40, 0.02);
    EXPECT_NEAR(h, 20, 0.02);
}

TEST(GifWriter, AnImageBeyondOneCodeTableComesBackPixelForPixel) {
    // 200 colours in a pattern without long runs: the codes overflow the
    // 4096 entries of one table many times over.
    QImage image(257, 199, QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const int k = (x * 7 + y * 13 + (x * y) % 5) % 200;
            image.setPixel(x, y, qRgb(k, (k * 3) % 256, 255 - k));
        }
    const std::string gif = encode_gif(image);
    ASSERT_FALSE(gif.empty());
    const QImage back = QImage::fromData(reinterpret_cast<const uchar*>(gif.data()), int(gif.size()), "GIF");
    ASSERT_FALSE(back.isNull());
    ASSERT_EQ(back.size(), image.size());
    int differing = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) differing += back.pixel(x, y) != image.pixel(x, y) ? 1 : 0;
    EXPECT_EQ(differing, 0);
    // The last pixel, the one a lost code at a table's end would take.
    EXPECT_EQ(back.pixel(256, 198), image.pixel(256, 198));
}

}  // namespace
