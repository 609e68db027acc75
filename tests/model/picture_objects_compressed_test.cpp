// Picture objects keep their pixels as compressed PNG data: a plain screen
// sized picture takes a few kilobytes in the store (and so in the drawing
// file), not the megabytes of its raw pixels, and reads back unchanged.

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include <string>

#include "model/edits/creators.h"
#include "model/store/accessors.h"
#include "model/store/object_store.h"
#include "platform/picture.h"
#include "test_support.h"

namespace zk::test {
namespace {

class PictureObjectsCompressed : public ::testing::Test {
protected:
    void SetUp() override { reset_model(); }
    void TearDown() override { reset_model(); }
    static std::string stored(int32_t p) {
        std::string png;
        TPointD a, b, c;
        uint8_t mode = 0;
        EXPECT_TRUE(get_bitmap_object_stream(p, png, a, b, c, mode));
        return png;
    }
};

TEST_F(PictureObjectsCompressed, APlainPictureTakesAFewKilobytesAndReadsBackEqual) {
    QImage white(1024, 768, QImage::Format_RGB32);
    white.fill(Qt::white);
    const int32_t p = add_bitmap_object(current_object_attributes(), 0, white, {0, 0}, {1024, 0}, {0, 768}, 0);
    ASSERT_GT(p, 0);
    const std::string png = stored(p);
    EXPECT_LT(png.size(), 16u * 1024);  // 2.36 MB of pixels
    EXPECT_EQ(decode_picture(png).convertToFormat(QImage::Format_RGB32), white);

    // A new picture given to the object is stored the same way.
    QImage drawn(800, 600, QImage::Format_RGB32);
    drawn.fill(Qt::white);
    QPainter painter(&drawn);
    for (int i = 0; i < 600; i += 9) painter.drawLine(0, i, 800, 600 - i);
    painter.end();
    set_bitmap_image(p, drawn);
    const std::string again = stored(p);
    EXPECT_LT(again.size(), size_t(800) * 600 * 3 / 8);
    EXPECT_EQ(decode_picture(again).convertToFormat(QImage::Format_RGB32), drawn);
}

}  // namespace
}  // namespace zk::test
