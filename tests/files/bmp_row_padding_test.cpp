// The 24-bit bitmap at widths whose rows need each amount of padding: every
// header field and a pixel in the middle of a middle row, bottom-up, blue
// first.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>

#include <QImage>

#include "files/bmp_writer.h"

using namespace zk;

namespace {

uint32_t u32(const std::string& s, size_t at) {
    uint32_t v = 0;
    std::memcpy(&v, s.data() + at, 4);
    return v;
}
uint16_t u16(const std::string& s, size_t at) {
    uint16_t v = 0;
    std::memcpy(&v, s.data() + at, 2);
    return v;
}

TEST(BmpRowPadding, EveryWidthPadsItsRowsToFourBytes) {
    struct Case {
        int width;
        uint32_t row;  // bytes per row with padding
    };
    const Case cases[] = {{1, 4}, {2, 8}, {3, 12}, {4, 12}, {5, 16}, {7, 24}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.width);
        const int height = 5;
        QImage image(c.width, height, QImage::Format_RGB32);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < c.width; ++x) image.setPixel(x, y, qRgb(10 * x + 1, 20 * y + 2, 3 + x + y));
        const std::string bmp = encode_bmp24(image);
        ASSERT_EQ(bmp.size(), 54 + c.row * height);
        EXPECT_EQ(bmp.substr(0, 2), "BM");
        EXPECT_EQ(u32(bmp, 2), bmp.size());
        EXPECT_EQ(u32(bmp, 10), 54u);
        EXPECT_EQ(u32(bmp, 14), 40u);
        EXPECT_EQ(int32_t(u32(bmp, 18)), c.width);
        EXPECT_EQ(int32_t(u32(bmp, 22)), height);  // positive: bottom-up
        EXPECT_EQ(u16(bmp, 26), 1);
        EXPECT_EQ(u16(bmp, 28), 24);
        EXPECT_EQ(u32(bmp, 30), 0u);  // no compression
        // Row 1 from the top is row 3 from the bottom; its last pixel.
        const int x = c.width - 1, y = 1;
        const size_t at = 54 + size_t(height - 1 - y) * c.row + size_t(x) * 3;
        EXPECT_EQ(uint8_t(bmp[at]), 3 + x + y);
        EXPECT_EQ(uint8_t(bmp[at + 1]), 20 * y + 2);
        EXPECT_EQ(uint8_t(bmp[at + 2]), 10 * x + 1);
        // The padding bytes are zero.
        for (size_t p = size_t(c.width) * 3; p < c.row; ++p) EXPECT_EQ(bmp[54 + p], 0) << p;
        // And Qt reads it back as it was.
        const QImage back = QImage::fromData(reinterpret_cast<const uchar*>(bmp.data()), int(bmp.size()), "BMP");
        ASSERT_EQ(back.size(), image.size());
        EXPECT_EQ(back.convertToFormat(QImage::Format_RGB32), image);
    }
}

}  // namespace
