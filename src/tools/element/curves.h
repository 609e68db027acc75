#pragma once
// The element tools that draw free curves: the cubic Bezier curve (start, end,
// first handle; the second handle starts mirrored through the chord's
// midpoint) and the spline through the clicked control points, completed by
// the right button or Esc.
//
//   start_bezier_tool, start_spline_tool    what the tool buttons do

namespace zk {

void start_bezier_tool();
void start_spline_tool();

}  // namespace zk
