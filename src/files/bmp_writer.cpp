/*
 * Builds an uncompressed 24-bit bitmap in memory from a QImage, which is first brought to three
 * bytes per pixel so that the copying loop meets one layout.
 */
#include "files/bmp_writer.h"

#include <QImage>

#include "files/drawing_format.h"

namespace zk {

std::string encode_bmp24(const QImage& source) {
    if (source.isNull()) return {};
    const QImage image = source.convertToFormat(QImage::Format_RGB888);
    const uint32_t w = uint32_t(image.width()), h = uint32_t(image.height());
    // Rounded up to whole groups of four bytes: a width of 5 has 15 pixel bytes and a row of 16.
    const uint32_t row = (w * 3 + 3) / 4 * 4;
    const uint32_t pixel_bytes = row * h;
    ByteWriter out;
    out.bytes.reserve(54 + pixel_bytes);
    // BITMAPFILEHEADER
    out.u8('B');
    out.u8('M');
    out.u32(54 + pixel_bytes);
    out.u16(0);
    out.u16(0);
    out.u32(54);
    // BITMAPINFOHEADER
    out.u32(40);
    out.i32(int32_t(w));
    out.i32(int32_t(h));
    out.u16(1);
    out.u16(24);
    out.u32(0);
    out.u32(pixel_bytes);
    out.i32(0);
    out.i32(0);
    out.u32(0);
    out.u32(0);
    // One buffer serves all rows; its padding bytes stay zero because the loop writes just the
    // first 3 * w.
    std::string line(row, '\0');
    for (int y = int(h) - 1; y >= 0; --y) {
        const uchar* rgb = image.constScanLine(y);
        for (uint32_t x = 0; x < w; ++x) {
            line[3 * x] = char(rgb[3 * x + 2]);
            line[3 * x + 1] = char(rgb[3 * x + 1]);
            line[3 * x + 2] = char(rgb[3 * x]);
        }
        out.raw(line);
    }
    return std::move(out.bytes);
}

}  // namespace zk
