#pragma once
// Working state that the tool families share beyond the program-wide state
// (the tool buttons of the window set it, the tool families read it):
// the point of the latest first or second click (the centre of the angle
// grid), the corner count of the regular polygon and the tool-button flags
// that choose a tool's variant.
//
//   ToolWorkState, tool_work
//   GradientToolSettings, gradient_tool_settings   the gradient bar's colour model, hue sense, transparency
//   remember_tool_before_zoom   the tool the zoom tool returns to, before the zoom tool starts

#include <cstdint>
#include <vector>

#include "model/store/records.h"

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
    // Vertices collected by the polylines and the spline (drawing units, so
    // that a zoom between clicks leaves them where they were clicked), the
    // first click's point first. Kept apart from the shared point buffer,
    // which every redraw uses as scratch space.
    std::vector<TPointD> collected_points;
    // Variants chosen by the tool buttons, read by the tool families.
    // (the trim modes of tools 101, 105, 102 and 103 are the settings'
    // trim_both_lines, trim_both_circles, fillet_trim_mode, chamfer_trim_mode)
    uint8_t dim_chain_horizontal = 0, dim_chain_vertical = 0;  // tool 311; both off: true distances
    uint8_t zoom_tool_mode = 0;             // tool 107: 0 window, 1 centred window, 2 in, 3 out
    uint16_t tool_before_zoom = 100;        // tool 107 returns to it when it ends
    uint8_t origin_sets_user_origin = 1, origin_sets_grid_origin = 0;  // tool 132
    uint8_t niche_mode = 0;                 // tool 703: 1 niche, 0 slot
    uint8_t door_hinge_right = 0;           // tool 704
    // Lengths typed into the parameter fields, kept in sheet millimetres.
    double parallel_distance = 0;   // tool 807
    double parallel_distance2 = 0;  // tool 208
    double number_input_value = 0;  // the distance typed last
    // The rotation tool writes the angle field while the user drags.
    uint8_t axes_angle_field_updating = 0;
};
extern ToolWorkState tool_work;

// What the gradient bar sets for the gradient tools, which store it with
// every new gradient.
struct GradientToolSettings {
    uint8_t gradient_hls_mode = 0;              // "RGB" 0, "HLS" 1
    uint8_t gradient_hue_counterclockwise = 0;  // "Farbkreis im Gegenuhrzeigersinn"
    int transparency_position = 0;              // 0..20, 5 percent a step
};
extern GradientToolSettings gradient_tool_settings;

// Every start of the zoom tool calls this while the tool before it is still
// in tool_state (the zoom tool itself and no tool are not returned to).
void remember_tool_before_zoom();

}  // namespace zk
