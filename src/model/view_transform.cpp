#include "model/view_transform.h"

#include "model/state.h"

namespace zk {

ViewTransform current_view() {
    return {state.zoom_factor, double(state.view_origin.x), double(state.view_origin.y), state.user_axes_angle};
}

}  // namespace zk
