/*
 * Holds the tools' shared state and picks the tool that follows a zoom.
 */
#include "mainwindow/tool_work.h"

#include "model/state/state.h"
#include "model/state/tool_numbers.h"

namespace zk {

ToolWorkState tool_work;
GradientToolSettings gradient_tool_settings;

void remember_tool_before_zoom() {
    // A repeated zoom start keeps the tool saved by the first.
    if (state.tool.tool_state == tool_zoom) return;
    tool_work.tool_before_zoom = state.tool.tool_state != tool_none ? state.tool.tool_state : tool_select;
}

}  // namespace zk
