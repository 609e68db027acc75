#pragma once
// Clipping against an axis-parallel rectangle (xmin, ymin, xmax, ymax in the
// caller's unit); a point on an edge lies inside.
//
//   compute_clip_outcode          8 y > ymax, else 4 y < ymin; plus 2 x > xmax, else 1 x < xmin
//   clip_segment_to_rect          Cohen-Sutherland
//   extend_line_to_rect           the segment's infinite line across the rectangle
//   clip_polygon_to_rect          Liang-Barsky with turning vertices, into a vector
//   clip_buffer_polygon_to_rect   the same on the shared point buffer
//   check_gdi_coord_range         coordinates the 16-bit drawing calls can take

#include <cstdint>
#include <vector>

#include "model/store/records.h"

namespace zk {

uint8_t compute_clip_outcode(double x, double y, double xmin, double ymin, double xmax, double ymax);

// True when a part of the segment lies in the rectangle; the end points are
// then moved onto that part. On false the points may have been moved already.
bool clip_segment_to_rect(double& x1, double& y1, double xmin, double ymin, double xmax, double ymax, double& x2,
                          double& y2);

// Moves the end points to where the line through them crosses the interiors of
// the rectangle's edges; a line through no edge interior (or a point) stays.
void extend_line_to_rect(double& x1, double& y1, double xmin, double ymin, double xmax, double ymax, double& x2,
                         double& y2);

// The closed polygon of the n points (edges i -> i + 1, the caller repeats the
// first point at the end) clipped to the rectangle; no closing vertex.
std::vector<TPointD> clip_polygon_to_rect(const double* xs, const double* ys, int n, double xmin, double ymin,
                                          double xmax, double ymax);

// Replaces point buffer entries 0..n-1 by the clipped outline with its first
// vertex repeated after the last (point_count = count + 1). False, with count 0
// and the buffer unchanged, when the outline does not fit the point buffer.
bool clip_buffer_polygon_to_rect(int n, int& count, double xmin, double ymin, double xmax, double ymax);

// True when every value lies in -32767..32766.
bool check_gdi_coord_range(int32_t a, int32_t b, int32_t c, int32_t d);

}  // namespace zk
