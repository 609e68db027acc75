#pragma once
// Raster pictures held as PNG data.

#include <string>

#include <QImage>

namespace zk {

// PNG data of an image at the given zlib compression level (0..9).
std::string encode_png(const QImage& image, int compression_level);
// The decoded image, or a null image when the data is no picture.
QImage decode_picture(const std::string& data);

}  // namespace zk
