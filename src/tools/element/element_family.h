#pragma once
// The element tools' family: the common conduct of clicks, tracking, rubber
// bands, end and clear, and the straight-line tools built on it (line,
// rectangle, regular polygon, guide lines, coordinate-system rotation).
// Points are view pixels; every band is drawn in XOR on the surface picture
// and erased by drawing it again from the recorded moving point
// (state.view.crosshair_pos), so no band outlives a click, Esc, the right button
// or an abort. The polylines, circles and arcs, and curves are tool groups
// of their own (element_common.h) to which the family hands clicks, bands and
// the end.
//
//   ElementFamily, element_family      the TToolFamily of tool numbers 1..39, 135, 800..802
//   element_tool_built                 tool numbers this family draws today
//   start_tool                         the common start of a tool by its number
//   line_band_figure helpers           rectangle_corners, regular_polygon_vertices

#include <cstdint>
#include <vector>

#include "mainwindow/tool_families.h"
#include "model/store/records.h"

namespace zk {

class ElementFamily : public TToolFamily {
public:
    void press(int phase, const ToolInput& in) override;
    std::optional<TPointD> track(int phase, const ToolInput& in) override;
    void end() override;
    void clear() override;
    TToolPoints* points() override;
};
ElementFamily& element_family();

bool element_tool_built(uint16_t tool);

// As a tool button does it: the running construction is cancelled, the tool
// number set and the tool started (phase 1).
void start_tool(uint16_t tool);

// The corners A and B of the rectangle over the opposite corners p1, p2 with
// sides parallel to the user axes; the outline runs p1, A, p2, B.
void rectangle_corners(TPointD p1, TPointD p2, TPointD& a, TPointD& b);
// The n + 1 vertices V0 = p2 .. Vn = p2 of the regular polygon about p1.
std::vector<TPointD> regular_polygon_vertices(TPointD p1, TPointD p2, int corners);

}  // namespace zk
