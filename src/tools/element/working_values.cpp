#include "tools/element/working_values.h"

#include <functional>

#include "model/state/state.h"
#include "model/state/tool_numbers.h"
#include "render/view.h"

namespace zk {

namespace {

bool is_elliptic_arc_tool(uint16_t tool) {
    return tool == tool_elliptic_arc_ccw || tool == tool_elliptic_arc_cw || tool == tool_area_elliptic_arc ||
           tool == tool_shape_22;
}

// The values are drawing units: a change of the view leaves them as they are,
// whatever the redraw it runs drew into them meanwhile.
[[maybe_unused]] const bool kept_across_view_changes = [] {
    add_view_change_keeper([] {
        const WorkingValues kept = element_work();
        return std::function<void()>([kept] { element_work() = kept; });
    });
    return true;
}();

}  // namespace

WorkingValues& element_work() {
    static WorkingValues values;
    return values;
}

double line_angle_stretch() {
    const WorkingValues& w = element_work();
    const bool stretched = is_elliptic_arc_tool(state.tool.tool_state) && w.radius_y != 0 && w.radius_x != 0;
    return stretched ? w.radius_x / w.radius_y : 1;
}

}  // namespace zk
