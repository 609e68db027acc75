/*
 * Finds lines and arcs of the current view at a pixel, blinks the first pick and moves the XOR
 * crosshair with the pointer. Each pick function starts its result at 0 and returns what the
 * search leaves there. Tracking keeps one rule: state.view.crosshair_pos is the point of the band
 * now on the surface, or no_point when none is drawn.
 */
#include "tools/constructions/pick_tools.h"

#include <cmath>

#include "mainwindow/fenster.h"
#include "mainwindow/tool_dispatch.h"
#include "model/geometry/view_transform.h"
#include "model/selection/pick_search.h"
#include "model/selection/picking.h"
#include "model/selection/searches.h"
#include "model/state/state.h"
#include "tools/element/element_common.h"
#include "tools/snapping/snap_engine.h"

namespace zk::picks {

TPointI pick_pixel(const ToolInput& in) { return {element::px(in.pointer.x), element::px(in.pointer.y)}; }

int32_t picked_line(TPointI at) {
    int32_t r = 0;
    find_nearest_line(current_view(), at.x, at.y, r);
    return r;
}

int32_t picked_line_except(TPointI at, int32_t skip) {
    int32_t r = 0;
    find_nearest_line_except(current_view(), at.x, at.y, r, skip);
    return r;
}

int32_t picked_arc(TPointI at) {
    int32_t r = 0;
    find_arc_at_point(current_view(), at.x, at.y, r);
    return r;
}

void start_blink() {
    if (Fenster) Fenster->start_picked_blink();
}

void stop_blink() {
    state.window.blink_stop_request = 1;
    // Drawn normally once now, before any change: later the timer could find
    // the pick gone or moved and paint another object.
    if (Fenster) Fenster->stop_picked_blink();
}

Phase1Track track_crosshair_phase1(const ToolInput& in, void (*band)(TPointD at), void (*update)(int32_t x, int32_t y, TPointD at)) {
    const int32_t x = element::px(in.pixel.x), y = element::px(in.pixel.y);
    Phase1Track t{element::snapped_point(in), false};
    if (!(state.view.crosshair_pos == element::no_point)) band(state.view.crosshair_pos);
    // Forgotten at once, because the return below draws no new band; a position left here would
    // make the next call paint a band instead of erasing one.
    state.view.crosshair_pos = element::no_point;
    if (!state.tool.cursor_area_active) cursorclip(true);
    if (!element::inside_cursor_area(x, y)) {
        cursorclip(false);
        return t;
    }
    if (update) update(x, y, t.at);
    band(t.at);
    state.view.crosshair_pos = t.at;
    t.shown = true;
    return t;
}

}  // namespace zk::picks
