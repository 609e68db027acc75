/*
 * Takes a snapshot of the shared view state that later changes leave alone.
 */
#include "model/view_transform.h"

#include "model/state.h"

namespace zk {

ViewTransform current_view() {
    return {state.view.zoom_factor, double(state.view.view_origin.x), double(state.view.view_origin.y), state.sheet.user_axes_angle};
}

}  // namespace zk
