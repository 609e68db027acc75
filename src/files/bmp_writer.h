#pragma once
// Windows bitmap files of 24 bits per pixel, as the drawing file embeds its
// preview: 54 header bytes, then the rows bottom-up, blue-green-red, each
// padded to a multiple of four bytes, no palette.

#include <string>

class QImage;

namespace zk {

// Empty for a null image.
std::string encode_bmp24(const QImage& image);

}  // namespace zk
