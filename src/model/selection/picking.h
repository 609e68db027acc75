#pragma once
// Picking existing objects with a click: which objects may be picked at all,
// the search for the object under a view pixel and what a click then does to
// the selection, and the search for the arc under a pixel.
//
//   PickingState, picking_state    the search's own state
//   is_object_pickable             layer, sub-layer, scope, group and display rules
//   Closed, object_on_closed_layer   protected (no edit changes it) or hidden (no selection takes it)
//   any_closed_layer               whether any object can be closed at all
//   group_holds_closed_member      a group taken or changed whole or not at all, for one closed member
//   release_closed_objects_from_selection   what may not be changed or taken leaves the selection
//   outermost_group_start          the group a click takes for an object inside groups
//   closed_positions               every closed object and every object of a group that holds one
//   (the search itself: model/selection/pick_search.h)

#include <array>
#include <cstdint>
#include <vector>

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

// What keeps an object from the user's hands. Protection is the drawing's
// own: no edit ever changes an object on a protected layer or sub-layer,
// however it came into the selection. Hidden is the view's: what the display
// does not show (a layer or sub-layer it leaves out) is taken by no click,
// window or selection command, and leaves the selection when the display
// hides it (while it stays selected, an edit may still change it: a layer
// switch hides the old layer's selected objects while they are carried over
// to the new one).
enum class Closed { protected_only, protected_or_hidden };

// Group markers are never closed themselves; a group is closed by its
// members. Guide lines kept off the layers are shown everywhere.
bool object_on_closed_layer(int32_t position, Closed by);
// False only when no object can be closed `by` this.
bool any_closed_layer(Closed by);
// Whether a live member of the group that starts at `start`, nested groups
// included, is closed. A group is one thing to the user: one that holds a
// closed member is taken and changed whole or not at all, never split.
bool group_holds_closed_member(int32_t start, Closed by);

// Takes out of the selection the closed objects and every selected group
// that holds one, whole (its markers and all its members). Every edit of
// the selection (Delete, moves, transformations, property changes) runs it
// with protected_only before it acts; the selection commands and the
// display switches with protected_or_hidden. True when it took anything out.
bool release_closed_objects_from_selection(Closed by);

// The start of the group `depth` levels out around `position` (depth 1: the
// innermost), counting live markers; 0 when there is none.
int32_t outermost_group_start(int32_t position, int32_t depth);

// Entry p (1..object_count) is 1 for a closed object and for every live
// position of an outermost group that holds one; empty when no object can
// be closed.
std::vector<uint8_t> closed_positions(Closed by);

}  // namespace zk
