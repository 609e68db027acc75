#pragma once
// Raster pictures of the drawing: the off-screen render, the view an export
// of another size than the surface takes, and the encoders of the picture
// export (BMP 24/8/4/1 bits, GIF, JPEG with quality or grey, PNG levels,
// TIFF), all in memory.
//
//   render_drawing_to_bitmap      a view painted into a new picture on white (selected objects only on request)
//   export_picture_view           the view that fits the surface's view into a picture of another size
//   picture_size_allowed          a picture size the export and the clipboard may allocate
//   PictureFormat, picture_format_of_name
//   PictureEncoding               format, colours and quality as the export dialog's lists index them
//   encode_export_picture         the file's bytes; empty when it cannot be encoded

#include <cstdint>
#include <string>
#include <string_view>

#include <QImage>

#include "model/geometry/view_transform.h"

namespace zk {

// The largest side of an exported or copied picture, in pixels.
inline constexpr int32_t max_picture_side = 16000;

// Width and height are 1..max_picture_side and the picture stays within the
// decoded-picture limit (32 bits per pixel).
bool picture_size_allowed(int64_t width, int64_t height);

// The drawing seen through `view`, `width` by `height` pixels, on white; a
// null image when the size is not allowed or cannot be allocated.
QImage render_drawing_to_bitmap(const ViewTransform& view, int32_t width, int32_t height,
                                bool selection_only = false);

// The view of an export picture of picture_w by picture_h pixels: the
// surface's view (surface_w by surface_h pixels) fits it with its
// proportions kept, from the same top-left corner. A size of 0 keeps the view.
ViewTransform export_picture_view(const ViewTransform& view, int32_t surface_w, int32_t surface_h,
                                  int32_t picture_w, int32_t picture_h);

enum class PictureFormat : uint8_t { bmp, gif, jpg, png, tif, none };

// By the name's upper-cased extension (".BMP", ".GIF", ".JPG"/".JPEG",
// ".PNG", ".TIF"/".TIFF"); none for any other.
PictureFormat picture_format_of_name(std::string_view name);

struct PictureEncoding {
    PictureFormat format = PictureFormat::bmp;
    // BMP: 0 24 bits, 1 8 bits, 2 4 bits, 3 1 bit (black, white); JPG: 0 colour, else grey.
    int colours = 0;
    // JPG: 0..4 quality 100, 90, 80, 60, 30; PNG: 0..2 level 1, 5, 9.
    int quality = 0;
};

int jpeg_quality_of(int quality_index);
int png_level_of(int quality_index);

std::string encode_export_picture(const QImage& picture, const PictureEncoding& encoding);

}  // namespace zk
