#pragma once
// The gradient tools 400..406: linear, rectangular, polygon, spline,
// circular, radial and n-corner gradient areas. They follow the conduct of
// the element tools as a tool group of that family; each builds its outline
// in the point buffer at its last press and hands it to the store as one
// gradient area (kind 6) in one undo step. Points are view pixels.
//
//   gradient_tool_settings (mainwindow/tool_work.h)  colour model, hue sense, transparency of the gradient bar
//   gradient_outline_*                             the outlines of the kinds
//   gradient_tool_group, gradient_tools_family

#include <cstdint>
#include <vector>

#include "mainwindow/tool_work.h"
#include "model/store/records.h"

namespace zk {

class TToolFamily;
namespace element {
struct ElementToolGroup;
}


// Kind 1: the rectangle over the edge p1 -> p2 reaching to the parallel through p3 (5 points).
std::vector<TPointD> gradient_outline_linear(TPointD p1, TPointD p2, TPointD p3);
// Kind 2: the outer rectangle p1, p2 and the inner rectangle p3, p4 (8 points).
std::vector<TPointD> gradient_outline_rectangular(TPointD p1, TPointD p2, TPointD p3, TPointD p4);
// Kind 5: 36 points on the circle about p1 of the radius, from straight below
// p1 counter-clockwise on the screen, then p1 (37 points).
std::vector<TPointD> gradient_outline_circular(TPointD p1, double radius);
// Kind 6: 36 points on the outer circle about p1, 36 on the inner about p3 (72 points).
std::vector<TPointD> gradient_outline_radial(TPointD p1, double outer, TPointD p3, double inner);
// Kind 3 of tool 406: p2, the corners of the regular polygon about p1 through p2, then p1.
std::vector<TPointD> gradient_outline_n_gon(TPointD p1, TPointD p2, int corners);

const element::ElementToolGroup& gradient_tool_group();
TToolFamily& gradient_tools_family();

}  // namespace zk
