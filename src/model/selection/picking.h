#pragma once
// Picking existing objects with a click: which objects may be picked at all,
// the search for the object under a view pixel and what a click then does to
// the selection, and the search for the arc under a pixel.
//
//   PickingState, picking_state    the search's own state
//   is_object_pickable             layer, sub-layer, scope, group and display rules
//   Closed, object_on_closed_layer   protected (no edit changes it) or hidden (no selection takes it)
//   any_closed_layer               whether any object can be closed at all
//   object_closure                 both ways at once
//   ClosedJudge                    closed objects and the groups that hold one, for a command or search
//   release_closed_objects_from_selection   what may not be changed or taken leaves the selection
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
// The same for both ways at once: closed_when_protected set for an object on
// a protected layer or sub-layer (with closed_when_hidden), closed_when_hidden
// alone for one the display leaves out.
inline constexpr uint8_t closed_when_protected = 1, closed_when_hidden = 2;
constexpr uint8_t closure_bit(Closed by) { return by == Closed::protected_only ? closed_when_protected : closed_when_hidden; }
uint8_t object_closure(int32_t position);
// False only when no object can be closed `by` this.
bool any_closed_layer(Closed by);

// (model/selection/closed_objects.cpp)
// What a command or a search may not take: a closed object, and every
// position of an outermost group that holds one at any depth, its markers
// included. A group is one thing to the user: one that holds a closed member
// is taken and changed whole or not at all, never split, whatever selected
// its members. A judge finds only the outermost groups it is asked about
// (inside the spatial index's outermost groups by kind, from their live
// markers), each judged once until the store or the layers' protection or
// display change, so that a pick after an edit walks no more than the
// groups it meets. Markers that do not pair up (a fault) leave the
// positions after them to the edit scope's walk.
// A judge lives for one command or search: the store must not change while
// it answers.
class ClosedJudge {
public:
    explicit ClosedJudge(Closed by);
    // Whether anything can be closed at all.
    bool any() const { return any_; }
    // The object itself closed, or inside a closed group.
    bool closed(int32_t position) const;
    // Inside (or a marker of) an outermost group that holds a closed member.
    bool in_closed_group(int32_t position) const { return closed_group_end(position) != 0; }
    // The end of the closed outermost group around or starting at a position
    // (past object_count when no marker ends it); 0 when the position lies in
    // no closed group.
    int32_t closed_group_end(int32_t position) const;

private:
    Closed by_;
    bool any_ = false;
};

// Takes out of the selection every closed object and every selected object
// of a closed group (markers and members alike, whether or not its start was
// selected). The selection commands and the display switches run it with
// protected_or_hidden; the edit scope has a rule of its own
// (model/selection/closed_objects.h). These walk the store's kinds and need
// no spatial index. True when it took anything out.
bool release_closed_objects_from_selection(Closed by);

// Entry p (1..object_count) is 1 where a judge would find p closed; empty
// when no object can be closed.
std::vector<uint8_t> closed_positions(Closed by);

}  // namespace zk
