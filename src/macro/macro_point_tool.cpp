#include "macro/macro_point_tool.h"

#include <cmath>

#include "macro/macro_runner.h"
#include "mainwindow/tool_dispatch.h"
#include "mainwindow/tool_work.h"
#include "model/geometry/view_transform.h"
#include "model/selection/searches.h"
#include "model/state/state.h"
#include "model/state/tool_numbers.h"
#include "render/overlays.h"
#include "tools/element/element_common.h"
#include "tools/snapping/snap_engine.h"

namespace zk {

namespace {

using element::erase_crosshair;

}  // namespace

std::optional<TPointD> MacroPointFamily::track(int phase, const ToolInput& in) {
    if (phase != 1) return std::nullopt;
    return element::track_crosshair_before_click(in, false);
}

void MacroPointFamily::press(int phase, const ToolInput& in) {
    if (phase != 1 || !macro_runner().waiting()) return;
    erase_crosshair();
    cursorclip(false);
    macro_wait.macro_mouse_button = 1;
    int32_t picked = 0;
    // The line is the one under the pointer; the point answered is the snapped one.
    if (macro_wait.macro_waiting_line) {
        find_nearest_line(in.view, element::px(in.pointer.x), element::px(in.pointer.y), picked);
        state.selection.first_picked_pos = picked;
    }
    macro_runner().answer_point(1, in.pixel, picked);
    // The click does nothing more, whichever tool the run goes on with.
    set_only_phase(1);
    cursorclip(true);
    tool_work.last_click_point = in.pixel;
}

void MacroPointFamily::end() {
    erase_crosshair();
    set_only_phase(1);
    macro_wait.macro_mouse_button = 2;
    if (macro_wait.macro_waiting_line) state.selection.first_picked_pos = 0;
    // A right press answers with the point the pointer was last tracked to.
    macro_runner().answer_point(2, construction_point(1), 0);
    cursorclip(false);
}

void MacroPointFamily::clear() { erase_crosshair(); }

MacroPointFamily& macro_point_family() {
    static MacroPointFamily family;
    return family;
}

}  // namespace zk
