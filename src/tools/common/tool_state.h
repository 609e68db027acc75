#pragma once
// Working state that the tool families share beyond the program-wide state:
// the point of the latest first or second click (the centre of the angle
// grid), the corner count of the regular polygon and the tool-button flags
// that choose a tool's variant.
//
//   ToolWorkState, tool_work

#include <cstdint>
#include <vector>

#include "model/records.h"

namespace zk {

struct ToolWorkState {
    // View position of the point taken by the latest first or second click.
    TPointD last_click_point;
    // Corners of the regular polygon, 3..99 ("Ecken:").
    uint8_t polygon_corner_count = 6;
    // Line tool draws multiple lines (set by the "Mehrfachlinie" button).
    uint8_t multi_line_mode = 0;
    // The coordinate-system rotation turns the grid with the axes.
    uint8_t rotate_grid_with_axes = 0;
    // The polyline tool closes its path (set by the polyline buttons).
    uint8_t multi_line_closed = 0;
    // Vertices collected by the polylines and the spline (view pixels), the
    // first click's point first. Kept apart from the shared point buffer,
    // which every redraw uses as scratch space.
    std::vector<TPointD> collected_points;
};
extern ToolWorkState tool_work;

}  // namespace zk
