#pragma once
// What texts and dimensions are laid out with before any target is at hand:
// the logical font a rotated or styled text is made in, its canvas font, a
// canvas to measure on, and the pixel width of a pen at a zoom. The layouts
// of this floor and the drawers above measure alike through these.
//
//   text_font_factor                   text heights in millimetres as font pixels
//   text_logfont_of                    the logical font of a size, angle, style and face
//   canvas_font_from_logfont           its canvas font
//   measuring_canvas                   a canvas for measuring without a target
//   scaled_pen_width                   a pen's width in pixels at a zoom

#include <cstdint>
#include <string>

#include "platform/canvas.h"

namespace zk {

struct TLogFont;

// Text heights in millimetres become pixel font sizes as height × this / zoom.
inline constexpr double text_font_factor = 1.38;

// The logical font: height −size, the width, escapement and orientation
// angle_tenths, weight 700 or 400, italic, underline, clip precision 2,
// quality 2, pitch and family 2, the face cut to 31 characters.
TLogFont text_logfont_of(int32_t size, int32_t width, int32_t angle_tenths, bool bold, bool italic, bool underline,
                         const std::string& face_name);
CanvasFont canvas_font_from_logfont(const TLogFont& f);

// A canvas on a small picture, for measuring where no target is at hand. Its
// text widths are those of every picture canvas.
Canvas& measuring_canvas();

// Pen n's width in pixels at `zoom` (drawing units per pixel): its width in
// ten-thousandths of a millimetre over the zoom, rounded, held to 0..32767;
// pen 0 (and a pen outside 1..24) is one pixel.
int32_t scaled_pen_width(int pen, double zoom);

}  // namespace zk
