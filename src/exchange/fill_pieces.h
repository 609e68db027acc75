#pragma once
// A filled area bounded by several closed outlines, as plain filled
// polygons: the area covers what lies inside an odd number of the outlines
// (islands within stay empty, islands within those are filled again). A
// polygon object fills one outline only, and an outline that ran out to an
// island and back would be drawn along that way, so the area is cut into
// pieces without holes: by lines across each island, which then lies at
// the border of the pieces above and below it.
//
//   even_odd_pieces   the pieces of such an area

#include <vector>

#include "model/store/records.h"

namespace zk {

// Outlines with fewer than three points are left out. Outlines that lie
// apart from each other come back as they are; pieces that touch along a
// cut meet on the same line.
std::vector<std::vector<TPointD>> even_odd_pieces(const std::vector<std::vector<TPointD>>& outlines);

}  // namespace zk
