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
    // Variants chosen by the tool buttons, read by the tool families.
    uint8_t multi_line_closed = 0;          // multiple polylines closed
    uint8_t line_trim_mode = 0;             // tool 101: 0 first line, 1 both
    uint8_t circle_trim_mode = 0;           // tool 105: 0 first circle, 1 both
    uint8_t fillet_trim_mode = 0;           // tool 102: 0 none, 1 first line, 2 both
    uint8_t chamfer_trim_mode = 0;          // tool 103: 0 none, 1 first line, 2 both
    uint8_t dim_chain_horizontal = 0, dim_chain_vertical = 0;  // tool 311; both off: true distances
    uint8_t zoom_tool_mode = 0;             // tool 107: 0 window, 1 centred window, 2 in, 3 out
    uint8_t origin_sets_user_origin = 1, origin_sets_grid_origin = 0;  // tool 132
    uint8_t niche_mode = 0;                 // tool 703: 1 niche, 0 slot
    uint8_t door_hinge_right = 0;           // tool 704
};
extern ToolWorkState tool_work;

}  // namespace zk
