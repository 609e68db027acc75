#pragma once
// Plays Windows metafiles (WMF, with or without the placeable header) and
// enhanced metafiles (EMF) onto a Canvas: what the records say about pens,
// brushes, lines, areas, ellipses, arcs, text, bitmaps, transforms and
// clipping. Records are checked against the data before they are read
// (EMF records also by libuemf's record check); a record that is unknown or
// damaged is skipped, and a record that runs past the end ends the play with
// what was drawn so far.
//
//   MetafileKind, metafile_kind       which of the two formats the bytes are
//   metafile_frame                    the picture's frame in its own units
//   metafile_size_mm                  the picture's own size in millimetres
//   play_metafile                     the metafile stretched into a rectangle of the canvas

#include <string_view>

#include "platform/canvas.h"

namespace zk {

enum class MetafileKind : uint8_t { none, wmf, emf };

MetafileKind metafile_kind(std::string_view data);

// The rectangle the picture fills in its device units (EMF: the frame
// converted with the reference device's resolution, or the bounds; WMF: the
// placeable header's box or the first window origin and extent). False when
// the data is no metafile or has no usable frame.
bool metafile_frame(std::string_view data, double& left, double& top, double& right, double& bottom);

// Width and height in millimetres: the placeable header's box, the EMF
// frame, or else the frame's units taken as screen pixels (96 per inch).
// False when the data has no usable size.
bool metafile_size_mm(std::string_view data, double& width, double& height);

// Draws the metafile into dest (right < left or bottom < top mirror it),
// clipped to dest. Pen, brush, font and clip of the canvas are put back
// afterwards. Returns the number of records drawn or applied; 0 when the
// data is no metafile.
int play_metafile(Canvas& canvas, std::string_view data, const CanvasRect& dest);

}  // namespace zk
