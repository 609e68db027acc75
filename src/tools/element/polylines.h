#pragma once
// The element tools that collect several points along a path: the plain
// polyline (open or closed, one line per segment), the multiple line and the
// multiple polyline (a middle line and up to five parallels per segment,
// joined where consecutive parallels meet, one group), after the settings of
// "Mehrfachlinien".
//
//   MultiLineSegment, multi_polyline_lines    the lines of a multiple path, in creation order
//   start_multi_line_tool, start_polyline_tool   what the tool buttons do

#include <cstdint>
#include <vector>

#include "model/store/records.h"

namespace zk {

struct MultiLineSegment {
    TPointD a, b;  // view pixels
    int entry;     // 0 the middle line, 1..5 the parallels
};

// The lines of the multiple path through the vertices (view pixels), only of
// the entries shown: per segment the middle line, then each parallel joined
// to its neighbours; a closed path (three vertices or more) adds its closing
// middle line and parallels after the last segment. Consecutive parallels
// that do not cross (collinear segments, a U-turn) keep their unjoined ends.
std::vector<MultiLineSegment> multi_polyline_lines(const std::vector<TPointD>& vertices, bool closed);

// "Mehrfachlinie": the line tool drawing multiple lines.
void start_multi_line_tool();
// "Polygonzug " (plain, open), "Mehrfachpolygonzug offen" (multi, open),
// "Mehrfachpolygonzug geschlossen" (multi, closed).
void start_polyline_tool(bool multi, bool closed);

}  // namespace zk
