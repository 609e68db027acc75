#pragma once
// The shape tools: filled polygons, rectangles, n-gons, full circles,
// ellipses, arcs, rings, ring segments, the circle, arc and circle segment
// through three points, Bezier and spline areas. They follow the conduct of
// the element tools (clicks, bands, coordinate-entry hand-off, end and clear)
// as a tool group of that family; every shape is created and filled by
// finish_new_closed_shape. Points are view pixels; angles degrees,
// counter-clockwise as seen on the screen.
//
//   shape_tool_group, shape_tools_family    the group and the family object the dispatcher calls
//   ring_outline, ring_segment_outline, circle_segment_outline   outlines of the polygon shapes

#include <cstdint>
#include <vector>

#include "model/store/records.h"

namespace zk {

class TToolFamily;
namespace element {
struct ElementToolGroup;
}

const element::ElementToolGroup& shape_tool_group();
TToolFamily& shape_tools_family();

// The ring about `centre`: the outer circle from straight below the centre
// counter-clockwise in steps of one degree, the inner one back, closed: 723 points.
std::vector<TPointD> ring_outline(TPointD centre, double outer, double inner);
// The ring segment from angle `start` to `end` (end >= start) turned by `turn`:
// outer arc up, inner arc down, closed.
std::vector<TPointD> ring_segment_outline(TPointD centre, double outer, double inner, double start, double end,
                                          double turn);
// The arc about `centre` from `start` to `end` and its chord, closed.
std::vector<TPointD> circle_segment_outline(TPointD centre, double radius, double start, double end);

}  // namespace zk

namespace zk {

// The coordinate-entry rows of the shape and gradient tools: typed points,
// and the typed radius or semi-axes turned into point 2.
void register_shape_coord_entries();

}  // namespace zk
