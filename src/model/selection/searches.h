#pragma once
// Narrow searches of the tools that act on one kind of object: the picture or
// metafile under a pixel, the nearest line, the two outline lines of a wall,
// and the wall construction lines near up to three points. None of them
// changes the selection; each sets its results to 0 before it searches.
//
//   find_bitmap_at_point, find_metafile_at_point
//   find_nearest_line, find_nearest_line_except
//   find_wall_line_pair
//   find_wall_aux_line_near_point
//   is_same_wall_point                 the wall tools' coincidence of two points

#include <cstdint>

#include "model/geometry/view_transform.h"
#include "model/store/records.h"

namespace zk {

// x, y: pixels of the view.
void find_bitmap_at_point(const ViewTransform& view, int32_t x, int32_t y, int32_t& result);
void find_metafile_at_point(const ViewTransform& view, int32_t x, int32_t y, int32_t& result);

// Lines of kinds 1 and 12 within the pick radius; the nearest wins, the upper
// of equally near ones.
void find_nearest_line(const ViewTransform& view, int32_t x, int32_t y, int32_t& result);
// Plain lines (kind 1) only, never the position skip.
void find_nearest_line_except(const ViewTransform& view, int32_t x, int32_t y, int32_t& result, int32_t skip);

// hit: the wall outline line (kind 12) under the pixel; opposite: the outline
// line of the same wall (same group) running the same way beside it.
void find_wall_line_pair(const ViewTransform& view, int32_t x, int32_t y, int32_t& opposite, int32_t& hit);

// For each of the points (drawing units) a live wall construction line
// (kind 11) of the layer that ends at the point, else the nearest one passing
// within a third of current_wall_thickness; 0 when none. Lines at the six
// skipped positions take no part.
void find_wall_aux_line_near_point(uint8_t layer, int32_t skip1, int32_t skip2, int32_t skip3, int32_t skip4,
                                   int32_t skip5, int32_t skip6, TPointD p1, TPointD p2, TPointD p3, int32_t& r1,
                                   int32_t& r2, int32_t& r3);

// Both coordinate differences below half of current_wall_thickness, all four
// values within -200000 ... 200000.
bool is_same_wall_point(double x1, double y1, double x2, double y2);

}  // namespace zk
