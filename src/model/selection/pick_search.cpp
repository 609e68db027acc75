#include "model/selection/pick_search.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <optional>
#include <utility>
#include <vector>

#include "model/geometry/hit_tests.h"
#include "model/selection/extents.h"
#include "model/selection/picking.h"
#include "model/selection/selection.h"
#include "model/settings/settings.h"
#include "model/state/services.h"
#include "model/state/state.h"
#include "model/state/tool_numbers.h"
#include "model/store/attributes.h"
#include "model/store/object_store.h"
#include "model/store/spatial_index.h"
#include "platform/diagnostics.h"

namespace zk {

namespace {

constexpr uint16_t colour_pick_tool = tool_colour_pick;
constexpr uint16_t arrow_tool = tool_select;

// The search's side of the per-kind tests: the best score and the list of
// candidates outside groups.
class SearchSink : public PickSink {
public:
    explicit SearchSink(double r) : best_(r), r_(r) {}

    void examine(int32_t position, int32_t depth) {
        position_ = position;
        depth_ = depth;
    }

    bool hit(double score) override {
        bool became_best = false;
        if (score < best_ && score <= r_) {
            best_ = score;
            result = position_;
            winner_depth = depth_;
            became_best = true;
        }
        if (depth_ == 0) add_candidate(position_);
        return became_best;
    }

    int32_t result = 0;
    int32_t winner_depth = 0;

private:
    static void add_candidate(int32_t p) {
        PickingState& s = picking_state;
        const int n = s.pick_candidate_count - 1;
        if (n >= max_pick_candidates) return;
        for (int i = 1; i <= n; ++i)
            if (s.pick_candidates[size_t(i)] == p) return;
        s.pick_candidates[size_t(n + 1)] = p;
        ++s.pick_candidate_count;
    }

    double best_, r_;
    int32_t position_ = 0, depth_ = 0;
};

// The positions whose box comes within the probe's reach, ascending; none
// when the view cannot be tested in.
std::vector<int32_t> pick_candidates_near(const ViewTransform& view, const HitProbe& probe) {
    if (!probe.usable() || store.object_count <= 0) return {};
    const double r = probe.reach();  // the pick radius and two pixels
    return spatial_candidates(probe.unit_x() - r, probe.unit_y() - r, probe.unit_x() + r, probe.unit_y() + r,
                              std::fabs(view.zoom), std::max(pick_radius(), 0.0) + 2);
}

// A click in a dimension's number: the number is dragged with the selection
// tool; the dimension itself stays unselected.
void start_number_drag(int32_t position) {
    for (int i = 0; i < 5; ++i)
        picking_state.dimension_number_box[size_t(i)] = {store.point_buffer_x[size_t(i)],
                                                         store.point_buffer_y[size_t(i)]};
    call_hook(services.cancel_construction);
    state.view.crosshair_pos = {-1, -1};
    deselect_all();
    // After the drop of the selection, which clears it: the selection tool
    // moves this dimension's number.
    state.selection.first_picked_pos = position;
    state.selection.selection_box = TBox{1e6, 1e6, -1e6, -1e6};
    for (int i = 0; i < 4; ++i)
        extend_selection_bounds(picking_state.dimension_number_box[size_t(i)].x,
                                picking_state.dimension_number_box[size_t(i)].y);
    state.selection.something_selected = 1;
    set_repaint_rect_to_selection_box();
    state.view.partial_redraw_pending = 1;
    state.layers.layer_move_mode = 1;
    state.selection.dimension_text_drag = 1;
    call_hook(services.redraw);
    call_hook(services.draw_selection_frame);
}

void act_on_winner(int32_t& result, int32_t winner_depth, uint8_t remembered_move_mode) {
    const uint8_t layer = get_object_layer(result);
    const uint8_t sub_layer = get_object_sub_layer(result);
    const bool drop = picking_state.drop_pick_active != 0;
    if (layer == state.layers.current_layer || settings.selection_scope[3] || is_guide_line(result)) {
        const uint8_t now = is_object_selected(result) ? 0 : 1;
        set_object_selected(result, now);
        if (!drop && state.tool.tool_state != colour_pick_tool && state.display.marked_colour_choice < 3)
            call_hook(services.paint_object, result, true);
        // The outermost group around the object goes with it.
        if (winner_depth > 0) {
            int32_t start = 0;
            set_group_members_selected(result, winner_depth, start, now);
        }
        return;
    }
    if (remembered_move_mode == 0) {
        if (settings.pick_activates_layer && layer >= 1 && layer <= layer_count) {
            picking_state.skip_layer_switch_redraw = state.layers.grey_inactive_layers ? 0 : 1;
            state.layers.layer_active_sub_layer[layer] = sub_layer;
            call_hook(services.activate_layer, layer);
            picking_state.skip_layer_switch_redraw = 0;
        }
        result = 0;
        return;
    }
    // Moving a layer: the click selects the whole layer of the object.
    state.view.crosshair_pos = {-1, -1};
    select_objects_on_layer(layer);
    // What lies on its protected or hidden sub-layers stays where it is.
    release_closed_objects_from_selection(Closed::protected_or_hidden);
    compute_selection_extents();
    if (state.selection.something_selected) {
        set_repaint_rect_to_selection_box();
        state.view.partial_redraw_pending = 1;
        state.layers.layer_move_mode = 1;
        call_hook(services.redraw);
        call_hook(services.draw_selection_frame);
    }
    if (!drop && state.tool.tool_state != colour_pick_tool) {
        call_hook(services.activate_arrow_tool);
    }
}

}  // namespace

void find_object_at_point(const ViewTransform& view, int32_t x, int32_t y, int32_t& result) {
    result = 0;
    PickingState& ps = picking_state;
    ps.pick_candidate_count = 1;
    ps.last_pick_point = {x, y};
    ps.picked_group_depth = 0;
    const uint8_t remembered_move_mode = state.layers.layer_move_mode;
    state.layers.layer_move_mode = 0;
    state.selection.dimension_text_drag = 0;
    if (store.object_count <= 0) return;

    ps.pick_with_arrow_tool = state.tool.tool_state == arrow_tool ? 1 : 0;
    const bool count_groups = !ps.drop_pick_active && state.tool.tool_state != colour_pick_tool;
    SearchSink sink(pick_radius());
    const HitProbe probe(view, x, y);
    int32_t number_of = 0;
    // Only what the index finds near the pixel can pass may_hit; the walk
    // keeps the order from the top and the group depth of the full walk.
    const std::vector<int32_t> candidates = pick_candidates_near(view, probe);
    // The click takes a member's outermost group whole: a group that holds a
    // member on a protected or hidden layer is not taken, and nothing in it
    // is picked.
    std::optional<ClosedJudge> judge;
    if (count_groups) judge.emplace(Closed::protected_or_hidden);
    for (auto at = candidates.rbegin(); at != candidates.rend(); ++at) {
        const int32_t p = *at;
        const int32_t depth = count_groups ? group_depth_at(p) : 0;
        if (!probe.may_hit(p) || !is_object_pickable(p, depth)) continue;
        if (depth > 0 && judge && judge->in_closed_group(p)) continue;
        sink.examine(p, depth);
        const TObjectKind kind = get_object_kind(p);
        try {
            if (test_object_at_point(view, p, x, y, sink) == PickTestResult::number_box) {
                number_of = p;
                break;
            }
        } catch (const std::exception&) {
            record_current_exception("find_object_at_point");
            // A line that cannot be tested is passed over after letting the
            // window breathe; any other fault ends the walk with what it found.
            if (kind == kind_line || kind == kind_wall_line || kind == kind_hatch_line) {
                call_hook(services.pause, 1);
                continue;
            }
            break;
        }
    }
    result = sink.result;
    if (result != 0) ps.picked_group_depth = sink.winner_depth;
    if (number_of != 0)
        start_number_drag(number_of);
    else if (result != 0)
        act_on_winner(result, sink.winner_depth, remembered_move_mode);
    ps.pick_with_arrow_tool = 0;
}

void find_arc_at_point(const ViewTransform& view, int32_t x, int32_t y, int32_t& result) {
    result = 0;
    const std::vector<int32_t> candidates = pick_candidates_near(view, HitProbe(view, x, y));
    for (auto at = candidates.rbegin(); at != candidates.rend(); ++at) {
        const int32_t p = *at;
        if (get_object_kind(p) != kind_arc || !is_object_pickable(p, group_depth_at(p))) continue;
        if (test_arc_at_point(view, p, x, y)) {
            result = p;
            return;
        }
    }
}

}  // namespace zk
