#pragma once
// The picture tools: "Bitmap einpassen" (450) fits a picture or metafile by
// two reference points and the two places they belong; "Bitmap bescheiden"
// (451) keeps the part of a picture between two opposite corners, its edges
// along the picture's own. Each change is one undo step.
//
//   PictureToolState, picture_tool      what the tools collected
//   picture_pixel_of, picture_point_at  picture pixels <-> drawing positions through the corners A, B, C
//   fit_factors                         the two scale factors of a fit
//   fit_picture_corners                 the corners after a fit
//   crop_picture                        the crop of a picture between two drawing positions
//   picture_tool_family                 the tool family of 450 and 451

#include <array>
#include <cstdint>
#include <optional>

#include "model/store/records.h"

namespace zk {

class TToolFamily;

namespace pictures {

struct PictureToolState {
    std::array<TPointD, 3> bitmap_tool_corners{};  // A, B, C of the picked object
    int32_t selected_metafile_object = 0;
    QSize picture_size;  // pixels of the picked picture
};
inline PictureToolState picture_tool;

// Pixel coordinates (u to the right, v down, fractional) of a drawing
// position on the picture with corners a, b, c and w by h pixels; none when
// the corners span no area.
std::optional<TPointD> picture_pixel_of(TPointD p, TPointD a, TPointD b, TPointD c, int w, int h);
TPointD picture_point_at(double u, double v, TPointD a, TPointD b, TPointD c, int w, int h);

// fx, fy from the points P1..P4 (drawing units or view pixels alike: only
// their ratios count).
TPointD fit_factors(TPointD p1, TPointD p2, TPointD p3, TPointD p4);
// The corners scaled about A by 1/f and moved so that P1 lands on P3 (drawing units).
std::array<TPointD, 3> fit_picture_corners(const std::array<TPointD, 3>& corners, TPointD factors, TPointD p1,
                                           TPointD p3);
// Crops picture p between the drawing positions from and to (any two
// opposite corners); false, nothing changed, when less than a pixel remains.
bool crop_picture(int32_t p, TPointD from, TPointD to);

TToolFamily& picture_tool_family();

}  // namespace pictures
}  // namespace zk
