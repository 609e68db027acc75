#pragma once
// Working state that the tool families share beyond the program-wide state:
// the point of the latest first or second click (the centre of the angle
// grid), the corner count of the regular polygon and the tool-button flags
// that choose a tool's variant.
//
//   ToolWorkState, tool_work

#include <cstdint>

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
};
extern ToolWorkState tool_work;

}  // namespace zk
