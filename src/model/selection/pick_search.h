#pragma once
// The search for the object under a view pixel and what a click then does to
// the selection, and the search for the arc under a pixel; the pick rules and
// the search's state are in model/selection/picking.h.
//
//   find_object_at_point           picks, toggles, switches layers, drags dimension numbers
//   find_arc_at_point              topmost arc, circle or ellipse under a pixel

#include <cstdint>

#include "model/geometry/view_transform.h"

namespace zk {

// x, y: view pixels. result: the picked object or 0.
void find_object_at_point(const ViewTransform& view, int32_t x, int32_t y, int32_t& result);
void find_arc_at_point(const ViewTransform& view, int32_t x, int32_t y, int32_t& result);

}  // namespace zk
