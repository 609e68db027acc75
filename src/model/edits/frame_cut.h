#pragma once
// Frame cut-outs: what lies inside a rectangle, copied or cut out.
//
// Plain lines, polygons, splines, Bezier curves and arcs are cut at the
// frame's edges; pictures, metafiles, dimensions, texts and flowing texts are
// copied whole when they are selected; the other kinds take no part. Only
// pickable objects take part. A piece of a line is a line with the source's
// record; a piece of a shape is a polygon with the source's colour, line
// style, pen, layer, sub-layer and transparency, and when it is filled also
// its hatch, border and texture. Outlines that are not filled are cut as open
// paths; filled ones as closed areas. An object the frame contains whole is
// copied whole, kind and all.
//
//   copy_inside_frame         "&Kopieren": the parts inside are appended and become the selection
//   cut_inside_frame          "&Ausschneiden": what the frame cuts is split into parts inside and outside
//   clip_open_path_to_rect    the pieces of an open path inside a rectangle

#include <cstdint>
#include <vector>

#include "model/store/records.h"

namespace zk {

// x1, y1, x2, y2: the frame's minimum and maximum corners in drawing units.
// One undo step; nothing happens (and no step stays) when no part is made or
// a coordinate is no finite number.
void copy_inside_frame(double x1, double y1, double x2, double y2);

// Each object the frame cuts is replaced by its parts below, above, right and
// left of the frame (unselected) and inside it (selected); selected pictures,
// metafiles, dimensions and texts are replaced by selected copies. Pieces
// beyond the drawing space are kept. One undo step.
void cut_inside_frame(double x1, double y1, double x2, double y2);

// The runs of the open path through the n points that lie in the rectangle
// (a point on an edge lies inside), each of at least two points; parts of no
// length are left out. With `ring` (the path ends where it starts) a run
// through the start point is one piece.
std::vector<std::vector<TPointD>> clip_open_path_to_rect(const double* xs, const double* ys, int n, double xmin,
                                                         double ymin, double xmax, double ymax, bool ring = false);

}  // namespace zk
