#pragma once
// The element tools that draw one arc object (kind 2): circles about a centre,
// over a diameter and through three points, ellipses about a centre and in a
// bounding box, circular and elliptic arcs in both senses (a clockwise arc is
// stored as the counter-clockwise arc from its end ray to its start ray) and
// the arc through three points.
//
//   start_circle_arc_tool     what the tool buttons do

#include <cstdint>

namespace zk {

// Tool numbers 2, 4, 5, 6, 11, 12, 14, 15, 26, 28.
void start_circle_arc_tool(uint16_t tool);

}  // namespace zk
