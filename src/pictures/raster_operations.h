#pragma once
// The pixel rules of the raster commands on a working copy of a picture
// (32-bit pixels, alpha kept as it is). Each walks the rows from the top and
// asks `row` before each one whether to go on: the command shows its
// progress there and lets the abort through; false stops the walk and the
// copy is to be thrown away.
//
//   RowStep                                   progress and abort of one walk
//   to_working_copy                           the picture as 32-bit pixels
//   convert_bitmap_to_grey, reduce_bitmap_levels, invert_bitmap
//   shift_bitmap_hsl, shift_bitmap_rgb        the point rules
//   remove_single_pixels, convert_areas_to_outlines
//                                             the neighbour filters (border pixels stay)
//   reduced_size, scale_bitmap_percent        the lower resolution
//   level_of                                  one channel of reduce_bitmap_levels

#include <cstdint>
#include <functional>

#include <QImage>
#include <QSize>

namespace zk::pictures {

// row: the row about to be worked on, counted as the rule counts it for its
// percentage (from 0 for the point rules, from 1 for the filters); height:
// the picture's height. False: stop.
using RowStep = std::function<bool(int row, int height)>;

// ARGB32 (not premultiplied); a null image stays null.
QImage to_working_copy(const QImage& picture);

uint8_t level_of(uint8_t channel);

// Each returns false when `row` stopped it; the image is then half done.
bool convert_bitmap_to_grey(QImage& image, const RowStep& row);
bool reduce_bitmap_levels(QImage& image, const RowStep& row);
bool invert_bitmap(QImage& image, const RowStep& row);
// hue in degrees, lightness and saturation on 0..255.
bool shift_bitmap_hsl(QImage& image, float hue, float lightness, float saturation, const RowStep& row);
bool shift_bitmap_rgb(QImage& image, float red, float green, float blue, const RowStep& row);
bool remove_single_pixels(QImage& image, const RowStep& row);
bool convert_areas_to_outlines(QImage& image, const RowStep& row);

// The picture's size at percent, at least one pixel each way.
QSize reduced_size(QSize size, int percent);
QImage scale_bitmap_percent(const QImage& image, int percent);

}  // namespace zk::pictures
