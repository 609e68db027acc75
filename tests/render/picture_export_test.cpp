// The picture export's render and encoders: every format and colour choice
// written in memory and read back by Qt's reader with the chosen size and
// depth (the bit count of BMP files from their header), the JPEG and PNG
// options, the export view's zoom, and the refused sizes.

#include <gtest/gtest.h>

#include <QBuffer>
#include <QImageReader>

#include "model/edits/creators.h"
#include "model/edits/edit_scope.h"
#include "model/state/state.h"
#include "model/store/object_store.h"
#include "platform/picture.h"
#include "render/picture_export.h"
#include "test_support.h"
#include "view_lines.h"

using namespace zk;

namespace {

class PictureExportTest : public ::testing::Test {
protected:
    void SetUp() override {
        test::reset_model();
        state.layers.current_layer = 1;
        state.layers.current_sub_layer = 1;
        state.layers.layer_active_sub_layer[1] = 1;
        state.attributes.current_line_style = 1;
        state.attributes.current_pen = 0;
        // A red diagonal and a blue line across a 300 by 200 view at zoom 0.5.
        {
            EditScope scope(EditKind::new_objects, false);
            stamp_new_object(test::add_view_line(0x0000FF, 10, 10, 140, 90));
            stamp_new_object(test::add_view_line(0xFF0000, 0, 50, 150, 50));
        }
        view = ViewTransform{0.5, 0, 0, 0};
        picture = render_drawing_to_bitmap(view, 300, 200);
    }
    void TearDown() override { test::reset_model(); }

    static QImage read_back(const std::string& bytes, QByteArray* format = nullptr) {
        QByteArray data(bytes.data(), qsizetype(bytes.size()));
        QBuffer buffer(&data);
        buffer.open(QIODevice::ReadOnly);
        QImageReader reader(&buffer);
        if (format) *format = reader.format();
        return reader.read();
    }
    static int bmp_bits(const std::string& bytes) {
        return bytes.size() > 30 ? uint8_t(bytes[28]) | (uint8_t(bytes[29]) << 8) : -1;
    }

    ViewTransform view;
    QImage picture;
};

TEST_F(PictureExportTest, TheRenderDrawsTheViewOnWhiteAndLeavesTheViewAlone) {
    ASSERT_FALSE(picture.isNull());
    EXPECT_EQ(picture.size(), QSize(300, 200));
    EXPECT_EQ(picture.pixel(299, 199), qRgb(255, 255, 255));
    // The blue line at y 50 lies on pixel row 100.
    EXPECT_EQ(picture.pixel(150, 100), qRgb(0, 0, 255));
    EXPECT_EQ(state.view.zoom_factor, 1.0);
}

TEST_F(PictureExportTest, EveryFormatReadsBackWithItsSizeAndDepth) {
    struct Case {
        const char* what;
        PictureEncoding encoding;
        const char* format;
        int bmp_bits;                // -1: not a BMP
        QImage::Format read_format;  // Invalid: any
        bool grey;
    };
    const Case cases[] = {
        {"BMP Truecolor", {PictureFormat::bmp, 0, 0}, "bmp", 24, QImage::Format_Invalid, false},
        {"BMP 256 Farben", {PictureFormat::bmp, 1, 0}, "bmp", 8, QImage::Format_Indexed8, false},
        {"BMP 16 Farben", {PictureFormat::bmp, 2, 0}, "bmp", 4, QImage::Format_Indexed8, false},
        {"BMP Monochrom", {PictureFormat::bmp, 3, 0}, "bmp", 1, QImage::Format_Mono, false},
        {"GIF", {PictureFormat::gif, 0, 0}, "gif", -1, QImage::Format_Invalid, false},
        {"JPG Truecolor", {PictureFormat::jpg, 0, 0}, "jpeg", -1, QImage::Format_RGB32, false},
        {"JPG Graustufen", {PictureFormat::jpg, 1, 2}, "jpeg", -1, QImage::Format_Grayscale8, true},
        {"PNG Hoch", {PictureFormat::png, 0, 2}, "png", -1, QImage::Format_Invalid, false},
        {"TIFF", {PictureFormat::tif, 0, 0}, "tiff", -1, QImage::Format_Invalid, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string bytes = encode_export_picture(picture, c.encoding);
        ASSERT_FALSE(bytes.empty());
        QByteArray format;
        const QImage back = read_back(bytes, &format);
        ASSERT_FALSE(back.isNull());
        EXPECT_EQ(format, QByteArray(c.format));
        EXPECT_EQ(back.size(), QSize(300, 200));
        if (c.bmp_bits > 0) {
            EXPECT_EQ(bmp_bits(bytes), c.bmp_bits);
        }
        if (c.read_format != QImage::Format_Invalid) {
            EXPECT_EQ(back.format(), c.read_format);
        }
        EXPECT_EQ(back.isGrayscale(), c.grey);
        // A GIF's colour table: 8 bits at most (the packed field of its screen descriptor).
        if (c.encoding.format == PictureFormat::gif) {
            EXPECT_EQ(bytes.substr(0, 6), "GIF89a");
            EXPECT_LE((uint8_t(bytes[10]) & 7) + 1, 8);
        }
        // White stays white and the blue line stays dark in every format.
        EXPECT_GT(qGray(back.pixel(290, 190)), 240);
        EXPECT_LT(qGray(back.pixel(150, 100)), 140);
    }
}

TEST_F(PictureExportTest, AMonochromeBitmapHoldsBlackThenWhite) {
    const std::string bytes = encode_export_picture(picture, {PictureFormat::bmp, 3, 0});
    ASSERT_GT(bytes.size(), 62u);
    // Two palette entries after the 40-byte header: blue, green, red, reserved.
    EXPECT_EQ(bytes.substr(54, 8), std::string("\0\0\0\0\xff\xff\xff\0", 8));
    const QImage back = read_back(bytes);
    ASSERT_EQ(back.colorCount(), 2);
    EXPECT_TRUE(back.colorTable().contains(qRgb(0, 0, 0)));
    EXPECT_TRUE(back.colorTable().contains(qRgb(255, 255, 255)));
}

TEST_F(PictureExportTest, JpegQualityAndPngLevelsFollowTheLists) {
    EXPECT_EQ(jpeg_quality_of(0), 100);
    EXPECT_EQ(jpeg_quality_of(4), 30);
    EXPECT_EQ(png_level_of(0), 1);
    EXPECT_EQ(png_level_of(1), 5);
    EXPECT_EQ(png_level_of(2), 9);
    const std::string finest = encode_export_picture(picture, {PictureFormat::jpg, 0, 0});
    const std::string coarsest = encode_export_picture(picture, {PictureFormat::jpg, 0, 4});
    EXPECT_GT(finest.size(), coarsest.size());
    // The PNG levels are those of the encoder: the same bytes as level 1 and 9 straight from it.
    EXPECT_EQ(encode_export_picture(picture, {PictureFormat::png, 0, 0}), encode_png(picture, 1));
    EXPECT_EQ(encode_export_picture(picture, {PictureFormat::png, 0, 2}), encode_png(picture, 9));
}

TEST(PictureExportView, AnotherSizeFitsTheWholeViewFromItsCorner) {
    const ViewTransform v{2, 100, 50, 0};
    // 1000 by 500 pixels into 640 by 480: max(500 z / 480, 1000 z / 640) = 1.5625 z.
    const ViewTransform e = export_picture_view(v, 1000, 500, 640, 480);
    EXPECT_DOUBLE_EQ(e.zoom, 2 * 1.5625);
    EXPECT_EQ(e.origin_x, 100);
    EXPECT_EQ(e.origin_y, 50);
    // 800 by 600 into 1280 by 1024: 0.625 z.
    EXPECT_DOUBLE_EQ(export_picture_view(v, 800, 600, 1280, 1024).zoom, 2 * 0.625);
    // "wie Ansicht" keeps the view.
    EXPECT_DOUBLE_EQ(export_picture_view(v, 800, 600, 0, 0).zoom, 2);
}

TEST(PictureExportSize, HugeAndEmptySizesAreRefusedAndNeverRenderANullPictureIntoAFile) {
    const struct {
        int64_t w, h;
        bool allowed;
    } cases[] = {{1, 1, true}, {4800, 4800, true}, {0, 480, false}, {640, -1, false},
                 {max_picture_side + 1, 10, false}, {16000, 16000, false}};
    for (const auto& c : cases) EXPECT_EQ(picture_size_allowed(c.w, c.h), c.allowed) << c.w << " x " << c.h;
    EXPECT_TRUE(render_drawing_to_bitmap(ViewTransform{}, 0, 100).isNull());
    EXPECT_TRUE(encode_export_picture(QImage(), {PictureFormat::png, 0, 0}).empty());
}

TEST(PictureExportFormat, TheExtensionNamesTheFormat) {
    const struct {
        const char* name;
        PictureFormat format;
    } cases[] = {{"/a/b.bmp", PictureFormat::bmp}, {"x.GIF", PictureFormat::gif}, {"x.jpg", PictureFormat::jpg},
                 {"x.jpeg", PictureFormat::jpg}, {"x.Png", PictureFormat::png}, {"x.tif", PictureFormat::tif},
                 {"x.txt", PictureFormat::none}, {"/a.b/x", PictureFormat::none}, {"x", PictureFormat::none}};
    for (const auto& c : cases) EXPECT_EQ(picture_format_of_name(c.name), c.format) << c.name;
}

}  // namespace
