/*
 * Turns boxes in drawing units into whole view pixels and merges them into the shared repaint
 * rectangle, so several calls add up to one bounding area.
 */
#include "selection/select_tool_state.h"

#include <algorithm>
#include <cmath>

#include "model/state/state.h"

namespace zk {

SelectToolState select_tool;

namespace {

// The clamp before the cast keeps a huge coordinate within int32_t, with room left for the 10
// pixel margin; NaN and infinity become 0.
int32_t px(double v) {
    if (!std::isfinite(v)) return 0;
    return static_cast<int32_t>(std::nearbyint(std::clamp(v, -1.0e9, 1.0e9)));
}

// The surface view, its zoom usable.
ViewTransform view() { return current_view().guarded(); }

}  // namespace

// ---- repaint area: drawing units divided by the zoom, grown by 10 pixels

TRectI repaint_box(const TBox& b) {
    const ViewTransform v = view();
    return {px(v.pixels(b.min_x)) - 10, px(v.pixels(b.min_y)) - 10, px(v.pixels(b.max_x)) + 10,
            px(v.pixels(b.max_y)) + 10};
}

TBox ordered(const TBox& b) {
    return {std::min(b.min_x, b.max_x), std::min(b.min_y, b.max_y), std::max(b.min_x, b.max_x),
            std::max(b.min_y, b.max_y)};
}

void grow_repaint_rect(const TBox& b) {
    if (!(b.min_x <= b.max_x && b.min_y <= b.max_y)) return;
    const TRectI r = repaint_box(b);
    TRectI& a = state.view.repaint_rect;
    a.left = std::min(a.left, r.left);
    a.top = std::min(a.top, r.top);
    a.right = std::max(a.right, r.right);
    a.bottom = std::max(a.bottom, r.bottom);
}

void grow_repaint_rect_by_selection() {
    grow_repaint_rect(state.selection.selection_box);
    if (state.display.show_selection_window) {
        // stretch_window keeps its corners as dragged, so after a drag to the left min_x exceeds
        // max_x and the box would be skipped as empty.
        grow_repaint_rect(ordered(state.selection.stretch_window));
        if (state.selection.marked_objects_present) grow_repaint_rect(state.selection.secondary_box);
    }
}

}  // namespace zk
