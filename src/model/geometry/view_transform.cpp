/*
 * Copies zoom and origin between the shared state and ViewTransform values; a view already taken
 * does not follow later state changes.
 */
#include "model/geometry/view_transform.h"

#include "model/state/state.h"

namespace zk {

ViewTransform current_view() {
    return {state.view.zoom_factor, state.view.view_origin.x, state.view.view_origin.y, state.sheet.user_axes_angle};
}

ViewTransform unit_view() { return {1, 0, 0, state.sheet.user_axes_angle}; }

void set_current_view(double zoom, TPointD origin) {
    state.view.zoom_factor = zoom;
    state.view.view_origin = origin;
}

}  // namespace zk
