#pragma once
// How far a dimension reaches at any zoom, for the spatial index: a box in
// drawing units and the view pixels beyond it that the parts of a pixel size
// may reach (whole-pixel rounding, pixel pens, fonts rounded to whole pixels
// and never smaller than one).
//
// The layouts work in view pixels: every length of the record is divided by
// the zoom, except the font sizes, which are rounded to whole pixels (at
// least one), and the pens. A text of font size th pixels is at most
// th × w + 1/2 pixels wide and th × h + 1 high, w and h its width and height
// per pixel of font size (advances scale with the size); th is at most the
// nominal size plus half a pixel. So every text lies within its nominal size
// in drawing units plus a few pixels, and so does every point placed by it.
//
//   compute_dimension_reach            the reach of the dimension at a position (IndexReach)

#include <cstdint>

#include "model/state/services.h"

namespace zk {

// False when the position holds no dimension, or one drawn relative to the
// view (an angle whose vertex is the view's origin): it may show anywhere.
bool compute_dimension_reach(int32_t position, IndexReach& out);

}  // namespace zk
