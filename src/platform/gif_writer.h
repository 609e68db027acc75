#pragma once
// GIF files written with giflib: the picture reduced to at most 256 colours
// (by Qt's palette conversion) and encoded in memory.
//
//   encode_gif    the GIF file's bytes of an image; empty when it cannot be encoded

#include <string>

class QImage;

namespace zk {

std::string encode_gif(const QImage& image);

}  // namespace zk
