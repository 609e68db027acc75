#pragma once
// Pictures and metafiles placed by three corners, on every target, and the
// small raster helpers other parts share.
//
//   Hsl, convert_rgb_to_hsl, convert_hsl_to_rgb   HSL colours (hue 0..360: blue 0, red 120, green 240)
//   tint_bitmap_for_selection                      the marking-colour ramp of selected pictures
//   print_bitmap                                   a whole picture stretched into a printer rectangle
//   PictureDrawingState                            what the printer takes
//   draw_bitmap_object                             a picture through its corners A, B, C
//   draw_metafile_object                           a metafile through its corners A, B, C

#include <cstdint>
#include <string_view>

#include <QImage>

#include "model/store/records.h"
#include "platform/canvas.h"

namespace zk {

struct Hsl {
    int hue = 0, lightness = 0, saturation = 0;
    bool operator==(const Hsl&) const = default;
};
Hsl convert_rgb_to_hsl(uint8_t red, uint8_t green, uint8_t blue);
// Hue above 360 has 360 taken off once.
TColor convert_hsl_to_rgb(int hue, int lightness, int saturation);

// Recolours the picture in place by marked_colour_choice (0 red, 1 green,
// 2 blue; others leave it). Alpha is kept.
void tint_bitmap_for_selection(QImage& picture);

// The whole picture stretched into (left, top)-(right, bottom) of the canvas.
void print_bitmap(Canvas& canvas, const QImage& picture, int32_t left, int32_t top, int32_t right, int32_t bottom);

struct PictureDrawingState {
    // Printers that cannot take a bitmap of more than 64 KB get axis-parallel
    // pictures in tiles of 128 by 128 pixels.
    bool printer_takes_large_bitmaps = true;
};
extern PictureDrawingState picture_drawing;
inline constexpr int32_t printer_tile_size = 128;

// Draws the picture with its top-left, top-right and bottom-left pixels at
// A, B, C (view pixels). Mode 0 opaque; mode 1 leaves the colour of the
// picture's bottom-left pixel transparent. `position` is the object's (0 for
// a picture that is no object): a selected picture among other selected
// objects is tinted on the screen targets. The picture may be changed.
void draw_bitmap_object(Canvas& canvas, int32_t position, TColor transparent_colour, uint8_t mode, QImage& picture,
                        TPointD a, TPointD b, TPointD c);

// Draws metafile bytes through corners A, B, C (view pixels); rotated ones
// go through a white picture whose white stays transparent.
void draw_metafile_object(Canvas& canvas, int32_t position, std::string_view metafile, TPointD a, TPointD b,
                          TPointD c);

}  // namespace zk
