// Sizes in a metafile are the file's word: a bitmap record that asks for a
// source far larger than its bitmap takes only what the bitmap holds, and an
// object slot far beyond the objects made needs no table of that size.

#include <gtest/gtest.h>

#include <QImage>

#include <climits>
#include <cstdint>
#include <cstring>
#include <string>

#include "emf_records.h"
#include "platform/metafile_player.h"
#include "platform/qt_canvas.h"

using namespace zk;

namespace {

using test::emf;
using test::put32;

// EMR_STRETCHDIBITS of a bitmap of 2 by 1 pixels (red, blue) whose source
// rectangle (x, y, w, h) the record names, stretched into dest.
std::string stretch_dibits(int32_t sx, int32_t sy, int32_t sw, int32_t sh, int32_t dx, int32_t dy, int32_t dw,
                           int32_t dh) {
    std::string r;
    put32(r, 81);
    put32(r, 80 + 40 + 8);
    for (uint32_t v : {0u, 0u, 99u, 99u}) put32(r, v);
    for (int32_t v : {dx, dy, sx, sy, sw, sh}) put32(r, uint32_t(v));
    for (uint32_t v : {80u, 40u, 120u, 8u, 0u, 0x00CC0020u}) put32(r, v);
    put32(r, uint32_t(dw));
    put32(r, uint32_t(dh));
    for (uint32_t v : {40u, 2u, 1u}) put32(r, v);
    r += std::string("\x01\x00\x18\x00", 4);  // planes, 24 bits
    for (uint32_t v : {0u, 8u, 0u, 0u, 0u, 0u}) put32(r, v);
    r += std::string("\x00\x00\xFF\xFF\x00\x00\x00\x00", 8);  // red, blue (BGR), padding
    return r;
}

QImage play(const std::string& data) {
    QImage img(100, 100, QImage::Format_RGB32);
    img.fill(Qt::white);
    QtCanvas canvas(img, DrawTarget::other);
    play_metafile(canvas, data, {0, 0, 100, 100});
    return img;
}

QRgb at(const QImage& img, int x, int y) { return img.pixel(x, y) | 0xFF000000; }

TEST(MetafileBoundsTest, ABitmapRecordTakesOnlyThePartOfItsSourceTheBitmapHolds) {
    // The whole bitmap: red left, blue right.
    QImage img = play(emf(stretch_dibits(0, 0, 2, 1, 0, 0, 100, 100)));
    EXPECT_EQ(at(img, 25, 50), qRgb(255, 0, 0));
    EXPECT_EQ(at(img, 75, 50), qRgb(0, 0, 255));
    // A source of two pixels from the second: its first pixel (blue) fills
    // the left half, the part beyond the bitmap draws nothing.
    img = play(emf(stretch_dibits(1, 0, 2, 1, 0, 0, 100, 100)));
    EXPECT_EQ(at(img, 25, 50), qRgb(0, 0, 255));
    EXPECT_EQ(at(img, 75, 50), qRgb(255, 255, 255));
    // 20000 by 20000 asked of a bitmap of 2 by 1: only the bitmap is drawn,
    // at the size it has in the source (here 10 by 10 pixels at the corner).
    img = play(emf(stretch_dibits(0, 0, 20000, 20000, 0, 0, 100000, 2000000)));
    EXPECT_EQ(at(img, 2, 2), qRgb(255, 0, 0));
    EXPECT_EQ(at(img, 7, 2), qRgb(0, 0, 255));
    EXPECT_EQ(at(img, 50, 50), qRgb(255, 255, 255));
    // A source outside the bitmap, or one of no size, draws nothing.
    for (const std::string& r : {stretch_dibits(5, 0, 20000, 20000, 0, 0, 100, 100),
                                 stretch_dibits(0, 0, 0, 1, 0, 0, 100, 100),
                                 stretch_dibits(0, 0, -20000, 1, 0, 0, 100, 100)}) {
        img = play(emf(r));
        EXPECT_EQ(at(img, 25, 50), qRgb(255, 255, 255));
    }
}

TEST(MetafileBoundsTest, AnObjectSlotFarOutNeedsNoTableOfItsSize) {
    // A red brush put into slot 4,000,000 (beyond any table) and slot 60,000,
    // then selected and used for a rectangle.
    std::string records;
    for (uint32_t slot : {4000000u, 60000u}) {
        put32(records, 39);
        put32(records, 24);
        for (uint32_t v : {slot, 0u, 0x0000FFu, 0u}) put32(records, v);
    }
    for (uint32_t v : {37u, 12u, 60000u}) put32(records, v);
    for (uint32_t v : {43u, 24u, 10u, 10u, 90u, 90u}) put32(records, v);
    const QImage img = play(emf(records));
    EXPECT_EQ(at(img, 50, 50), qRgb(255, 0, 0));
}

// A metafile object far out gives a destination wider than an int holds.
TEST(MetafileBoundsTest, ADestinationWiderThanAnIntIsNoOverflow) {
    QImage img(100, 100, QImage::Format_RGB32);
    img.fill(Qt::white);
    QtCanvas canvas(img, DrawTarget::other);
    const std::string data = emf(stretch_dibits(0, 0, 2, 1, 0, 0, 100, 100));
    EXPECT_GT(play_metafile(canvas, data, {-200, -200, INT32_MAX, INT32_MAX}), 0);
    EXPECT_GT(play_metafile(canvas, data, {INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN}), 0);
}

}  // namespace
