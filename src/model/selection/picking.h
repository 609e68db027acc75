#pragma once
// Picking existing objects with a click: which objects may be picked at all,
// the search for the object under a view pixel and what a click then does to
// the selection, and the search for the arc under a pixel.
//
//   PickingState, picking_state    the search's own state
//   is_object_pickable             layer, sub-layer, scope, group and display rules
//   (the search itself: model/selection/pick_search.h)

#include <array>
#include <cstdint>

#include "model/geometry/view_transform.h"
#include "model/state/state.h"
#include "model/store/records.h"

namespace zk {

inline constexpr int max_pick_candidates = 100;

struct PickingState {
    // 1 during a search started with the arrow tool (tool state 100); it
    // widens the layer rules.
    uint8_t pick_with_arrow_tool = 0;
    // Set by the main window while a texture or hatch pattern is dropped: the
    // search ignores groups and repaints nothing.
    uint8_t drop_pick_active = 0;
    // The objects outside groups that the last search hit, topmost first,
    // entries 1..pick_candidate_count - 1.
    std::array<int32_t, max_pick_candidates + 1> pick_candidates{};
    uint16_t pick_candidate_count = 1;
    TPointI last_pick_point;  // the pixel of the last search
    // The number of groups around the object the last search picked (0: none
    // picked, or one outside groups): above 0 the click took its whole group.
    int32_t picked_group_depth = 0;
    // The corners of the dimension number being dragged, drawing units.
    std::array<TPointD, 5> dimension_number_box{};
    // Set while the search runs a layer's menu command: the command leaves
    // its full redraw out.
    uint8_t skip_layer_switch_redraw = 0;
};
extern PickingState picking_state;

// group_depth: the number of groups that enclose the position.
bool is_object_pickable(int32_t position, int32_t group_depth);

}  // namespace zk
