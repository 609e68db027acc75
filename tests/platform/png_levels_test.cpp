// PNG data carries its zlib level: the levels of the picture export and the
// default of pictures, textures and symbol files reach the encoder, a higher
// level never gives more bytes, and every level reads back pixel for pixel.

#include <gtest/gtest.h>

#include <QBuffer>
#include <QImage>
#include <QImageReader>
#include <QPainter>

#include <string>

#include "platform/picture.h"

using namespace zk;

namespace {

// Lines, an ellipse and a soft gradient: enough structure that the zlib
// levels part, and no noise that no level could compress.
QImage drawn_picture(int w, int h) {
    QImage image(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) image.setPixel(x, y, qRgb(255 - x * 40 / w, 255 - y * 40 / h, 230));
    QPainter p(&image);
    p.setPen(QPen(Qt::darkBlue, 2));
    p.drawEllipse(10, 10, w - 100, h - 100);
    for (int i = 0; i < h; i += 7) p.drawLine(0, i, w, h - i);
    p.setPen(Qt::red);
    for (int i = 0; i < w; i += 13) p.drawLine(i, 0, w - i, h);
    p.end();
    return image;
}

QImage read_back(const std::string& bytes) {
    QByteArray data(bytes.data(), qsizetype(bytes.size()));
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, "png");
    return reader.read().convertToFormat(QImage::Format_RGB32);
}

}  // namespace

TEST(PngLevels, HigherLevelsGiveFewerBytesAndEveryLevelReadsBackEqual) {
    const QImage picture = drawn_picture(400, 300);
    const size_t raw = size_t(400) * 300 * 3;
    const std::string stored = encode_png(picture, 0);
    const std::string low = encode_png(picture, 1);
    const std::string middle = encode_png(picture, 5);
    const std::string high = encode_png(picture, 9);
    EXPECT_GE(stored.size(), raw);  // level 0 stores
    EXPECT_LT(low.size(), raw / 4);
    EXPECT_LT(middle.size(), low.size());
    EXPECT_LT(high.size(), middle.size());
    for (const std::string* bytes : {&stored, &low, &middle, &high}) EXPECT_EQ(read_back(*bytes), picture);
}

TEST(PngLevels, APlainPictureShrinksToAFewKilobytesAtEveryLevel) {
    QImage white(1024, 768, QImage::Format_RGB32);
    white.fill(Qt::white);
    for (int level : {1, 5, 9, png_default_level}) {
        const std::string bytes = encode_png(white, level);
        EXPECT_LT(bytes.size(), 16u * 1024) << "level " << level;
        EXPECT_EQ(read_back(bytes), white) << "level " << level;
    }
}

TEST(PngLevels, LevelsOutsideZlibsRangeAreHeldToIt) {
    const QImage picture = drawn_picture(200, 150);
    EXPECT_EQ(encode_png(picture, -3), encode_png(picture, png_default_level));
    EXPECT_EQ(encode_png(picture, 42), encode_png(picture, 9));
    EXPECT_EQ(read_back(encode_png(picture, 42)), picture);
}
