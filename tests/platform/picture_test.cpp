// Pictures decoded from data whose sizes come from files: a picture larger
// than the limit is never decoded, and the decoded copies the program keeps
// share one budget, the least recently used giving way.

#include <gtest/gtest.h>

#include <QImage>

#include <cstdint>
#include <string>

#include "crafted_pictures.h"
#include "platform/picture.h"

using namespace zk;

namespace {

std::string png_of(int w, int h, QColor colour) {
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(colour);
    return encode_png(image, 1);
}

class PictureBudgetTest : public ::testing::Test {
protected:
    void TearDown() override { set_decoded_picture_budget(default_decoded_picture_budget); }
};

TEST(PictureTest, APictureLargerThanTheLimitIsNeverDecoded) {
    const std::string huge = test::png_claiming(30000, 30000);  // 3.6 GB of pixels in 70 bytes
    EXPECT_LT(huge.size(), 100u);
    EXPECT_EQ(picture_header_size(huge), QSize(30000, 30000));
    EXPECT_TRUE(picture_too_large(huge));
    EXPECT_TRUE(decode_picture(huge).isNull());
    QImage through_qt;
    EXPECT_FALSE(through_qt.loadFromData(QByteArray::fromStdString(huge)));  // Qt's own readers keep the limit

    const std::string small = png_of(4, 3, Qt::red);
    EXPECT_FALSE(picture_too_large(small));
    EXPECT_EQ(decode_picture(small).size(), QSize(4, 3));
    EXPECT_FALSE(picture_too_large("no picture"));
    EXPECT_TRUE(decode_picture("no picture").isNull());
}

// A chunk after the pixels that claims 1.6 GB in a picture of a few hundred
// bytes: the decoder would allocate and clear it all before noticing the end.
TEST(PictureTest, AChunkLongerThanTheDataRefusesThePicture) {
    const std::string good = png_of(16, 16, Qt::blue);
    const std::size_t end = good.size() - 12;  // the IEND chunk
    std::string damaged = good.substr(0, end);
    damaged += std::string("\x64\x61\x74\x25" "tEXt" "date:modify", 19);
    damaged += good.substr(end);
    EXPECT_TRUE(decode_picture(damaged).isNull());
    EXPECT_EQ(decode_picture(good).size(), QSize(16, 16));
    EXPECT_TRUE(decode_picture(good.substr(0, good.size() - 4)).isNull());  // cut inside the last chunk

    // Before the pixels, where reading the header alone passes it too.
    constexpr std::size_t after_header = 8 + 25;  // signature, IHDR chunk
    const std::string early = good.substr(0, after_header) + std::string("\x64\x61\x74\x25" "tEXt" "date:modify", 19) +
                              good.substr(after_header);
    EXPECT_FALSE(picture_header_size(early).isValid());
    EXPECT_FALSE(picture_too_large(early));
    EXPECT_TRUE(decode_picture(early).isNull());
    EXPECT_EQ(picture_header_size(good), QSize(16, 16));
}

// A GIF of a 6 by 32774 screen whose picture claims far more (its header
// calls it too large): decoding refuses it as well.
TEST(PictureTest, AGifWhosePictureClaimsMoreThanTheLimitIsNotDecoded) {
    const std::string gif("GIF89a\x06\x00\x06\x80\x00\x00\x00,\x02\x00\x00\xf9\xf9\xff\xff\x02\x00\x05\xfa\xc4", 26);
    set_picture_allocation_limit_mb(1);
    EXPECT_TRUE(picture_too_large(gif));
    EXPECT_TRUE(decode_picture(gif, "GIF").isNull());
    set_picture_allocation_limit_mb(0);
}

// The limit is one rule at any size: under a limit of one megabyte a picture
// of 600 by 600 pixels (1.4 MB) is too large for Qt's readers too.
TEST(PictureTest, TheLimitHoldsAtAnySize) {
    const std::string picture = png_of(600, 600, Qt::red);
    set_picture_allocation_limit_mb(1);
    EXPECT_TRUE(picture_too_large(picture));
    EXPECT_TRUE(decode_picture(picture).isNull());
    QImage through_qt;
    EXPECT_FALSE(through_qt.loadFromData(QByteArray::fromStdString(picture)));
    set_picture_allocation_limit_mb(0);
    EXPECT_EQ(picture_allocation_limit_mb(), default_picture_allocation_limit_mb);
    EXPECT_FALSE(picture_too_large(picture));
    EXPECT_EQ(decode_picture(picture).size(), QSize(600, 600));
}

TEST_F(PictureBudgetTest, TheLeastRecentlyUsedCopyGivesWayToTheBudget) {
    const std::string a = png_of(100, 100, Qt::red), b = png_of(100, 100, Qt::green), c = png_of(100, 100, Qt::blue);
    const size_t one = 100 * 100 * 4;
    const size_t before = decoded_picture_bytes();
    set_decoded_picture_budget(before + 2 * one + one / 2);  // room for two
    DecodedPicture pa, pb, pc;
    EXPECT_EQ(pa.image(a).pixelColor(0, 0), QColor(Qt::red));
    EXPECT_EQ(pb.image(b).pixelColor(0, 0), QColor(Qt::green));
    EXPECT_EQ(pa.image(a).size(), QSize(100, 100));  // a used again: b is now the oldest
    EXPECT_EQ(pc.image(c).pixelColor(0, 0), QColor(Qt::blue));
    EXPECT_TRUE(pa.held());
    EXPECT_FALSE(pb.held());
    EXPECT_TRUE(pc.held());
    EXPECT_EQ(decoded_picture_bytes(), before + 2 * one);
    // Given way, decoded again when asked for.
    EXPECT_EQ(pb.image(b).pixelColor(0, 0), QColor(Qt::green));
    EXPECT_FALSE(pa.held());
    // A copy of a kept picture starts empty; a cleared one gives its memory back.
    const DecodedPicture copy = pc;
    EXPECT_FALSE(copy.held());
    pc.clear();
    pb.clear();
    EXPECT_EQ(decoded_picture_bytes(), before);
}

}  // namespace
