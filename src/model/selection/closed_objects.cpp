// Closed objects and the groups that hold one (declared in picking.h and
// closed_objects.h). Two ways to the same rule: a walk of the store's kinds
// for the commands that go over every position (it needs no spatial index
// and no memory beyond its groups), and a judge that finds only the
// outermost group around the positions it is asked about (a pick or a
// window meets a few groups: it must not walk them all after every edit).

#include <algorithm>
#include <array>
#include <climits>
#include <cstddef>
#include <iterator>
#include <optional>
#include <vector>

#include "model/selection/closed_objects.h"
#include "model/selection/picking.h"
#include "model/state/state.h"
#include "model/store/object_store.h"
#include "model/store/spatial_index.h"

namespace zk {

namespace {

bool is_marker(TObjectKind k) { return k == kind_group_start || k == kind_group_end; }
bool is_live_marker(int32_t p, TObjectKind k) { return is_marker(k) && is_object_live(p); }

// What closes an object alone, and what closes the outermost group that
// holds it (every member of it, markers included): closure bits of
// object_closure.
struct Masks {
    uint8_t object, group;
};
constexpr Masks masks_of(Closed by) { return {closure_bit(by), closure_bit(by)}; }
// The edit scope's rule: no edit changes a protected object, nor any part of
// a group that holds one or one the display leaves out; a loose object the
// display hides may still be carried along (the layer switch carries the
// selection it hid over to the new layer).
constexpr Masks edit_masks{closed_when_protected, closed_when_hidden};

// What the members between two positions hold, markers and dead positions
// left out: the closure bits of all of them (a protected member closes every
// way, so the walk stops there).
uint8_t members_closure(int32_t first, int32_t last) {
    uint8_t c = 0;
    last = std::min(last, store.object_count);
    for (int32_t q = first; q <= last; ++q) {
        if (is_marker(get_object_kind(q)) || !is_object_live(q)) continue;
        c |= object_closure(q);
        if (c & closed_when_protected) break;
    }
    return c;
}

// ---- the walk over every position

// The live outermost groups, ascending, counted from the store's kinds.
struct OutermostGroups {
    std::vector<int32_t> starts, ends;  // an end past object_count: the group is not closed by a marker
    std::vector<uint8_t> closure;       // per group: closure bits, or not_judged
    static constexpr uint8_t not_judged = 0x80;

    void count() {
        int32_t nesting = 0;
        const int32_t n = store.object_count;
        for (int32_t p = 1; p <= n; ++p) {
            const TObjectKind k = get_object_kind(p);
            if (!is_live_marker(p, k)) continue;
            if (k == kind_group_start) {
                if (nesting++ == 0) starts.push_back(p);
            } else if (nesting > 0 && --nesting == 0) {
                ends.push_back(p);
            }
        }
        if (ends.size() < starts.size()) ends.push_back(n + 1);
        closure.assign(starts.size(), not_judged);
    }
    // The closure bits of the group around or starting at a position; 0
    // outside every group.
    uint8_t group_closure(int32_t position) {
        const auto after = std::upper_bound(starts.begin(), starts.end(), position);
        if (after == starts.begin()) return 0;
        const size_t i = size_t(after - starts.begin() - 1);
        if (position > ends[i]) return 0;
        if (closure[i] == not_judged) closure[i] = members_closure(starts[i] + 1, ends[i]);
        return closure[i];
    }
};

// The rule over every position, judging each group once as the walk meets it.
struct StoreRule {
    Masks masks;
    bool any;
    OutermostGroups groups;
    StoreRule(Masks m, bool any_closed) : masks(m), any(any_closed && store.object_count > 0) {
        if (any) groups.count();
    }
    bool closed(int32_t p) {
        if (!any) return false;
        return (object_closure(p) & masks.object) != 0 || (groups.group_closure(p) & masks.group) != 0;
    }
};

// The selected positions a rule closes leave the selection; whether any did.
bool release_where(StoreRule& rule) {
    if (!rule.any) return false;
    bool released = false;
    const int32_t n = store.object_count;
    for (int32_t p = 1; p <= n; ++p) {
        if (!store.object_selected[size_t(p)] || !rule.closed(p)) continue;
        set_object_selected(p, 0);
        released = true;
    }
    return released;
}

// Entry p (1..object_count) is 1 where the rule closes the live position p.
std::vector<uint8_t> positions_where(StoreRule& rule) {
    if (!rule.any) return {};
    const int32_t n = store.object_count;
    std::vector<uint8_t> out(size_t(n) + 1, 0);
    for (int32_t p = 1; p <= n; ++p)
        if (is_object_live(p)) out[size_t(p)] = rule.closed(p) ? 1 : 0;
    return out;
}

// ---- the judge's groups, found one at a time

// Everything of the layer tables that decides whether an object is closed.
struct LayerView {
    uint8_t current_layer = 0, layer_display_mode = 0, guide_lines_on_layers = 0;
    std::array<uint8_t, layer_count + 1> layer_visible{}, layer_active_sub_layer{}, sub_layer_display_modes{};
    std::array<std::array<uint8_t, sub_layer_count + 1>, layer_count + 1> sub_layer_visible{};
    std::array<std::array<uint8_t, 65>, 65> layer_protect{};

    void take(const LayersPart& t) {
        current_layer = t.current_layer;
        layer_display_mode = t.layer_display_mode;
        guide_lines_on_layers = t.guide_lines_on_layers;
        layer_visible = t.layer_visible;
        layer_active_sub_layer = t.layer_active_sub_layer;
        sub_layer_display_modes = t.sub_layer_display_modes;
        sub_layer_visible = t.sub_layer_visible;
        layer_protect = t.layer_protect;
    }
    bool same_as(const LayersPart& t) const {
        return current_layer == t.current_layer && layer_display_mode == t.layer_display_mode &&
               guide_lines_on_layers == t.guide_lines_on_layers && layer_visible == t.layer_visible &&
               layer_active_sub_layer == t.layer_active_sub_layer &&
               sub_layer_display_modes == t.sub_layer_display_modes && sub_layer_visible == t.sub_layer_visible &&
               layer_protect == t.layer_protect;
    }
};

struct JudgedGroup {
    int32_t start, end;  // an end past object_count: the group is not closed by a marker
    uint8_t closure;     // closure bits, or not_judged
};
constexpr uint8_t not_judged = 0x80;

// The live outermost groups found so far, ascending, and the outermost
// groups by kind (the spatial index's) whose markers were walked for them,
// until the index moves on (any change of the store) or the layers'
// protection or display change.
struct JudgedGroups {
    bool valid = false;
    uint64_t generation = 0;
    LayerView view;
    std::vector<JudgedGroup> groups;
    std::vector<int32_t> walked;  // starts of the outermost groups by kind, ascending
};
JudgedGroups judged;

void forget_judged_groups_unless(uint64_t generation) {
    if (judged.valid && judged.generation == generation) return;
    judged.groups.clear();
    judged.walked.clear();
    judged.generation = generation;
    judged.valid = true;
}

// The live outermost groups inside the outermost group by kind that runs
// from `first` to `last` (a group taken back by undo keeps its markers in
// the store, dead, and its members may stand loose), counted from the live
// markers: only that group's markers are walked.
void find_live_groups(int32_t first, int32_t top_end) {
    const int32_t last = std::min(top_end, store.object_count);
    std::vector<JudgedGroup> found;
    int32_t nesting = 0, start = 0;
    // The index's markers of the group, not every position of it.
    const std::vector<int32_t>& markers = group_marker_positions();
    const auto from = std::lower_bound(markers.begin(), markers.end(), first);
    const auto to = std::upper_bound(from, markers.end(), last);
    for (auto m = from; m != to; ++m) {
        const int32_t q = *m;
        const TObjectKind k = get_object_kind(q);
        if (!is_live_marker(q, k)) continue;
        if (k == kind_group_start) {
            if (nesting++ == 0) start = q;
        } else if (nesting > 0 && --nesting == 0) {
            found.push_back({start, q, not_judged});
        }
    }
    // A group left open ends with the group by kind it stands in.
    if (nesting > 0) found.push_back({start, top_end, not_judged});
    std::vector<JudgedGroup>& groups = judged.groups;
    const auto at = std::lower_bound(groups.begin(), groups.end(), first,
                                     [](const JudgedGroup& g, int32_t p) { return g.start < p; });
    groups.insert(at, found.begin(), found.end());
    judged.walked.insert(std::lower_bound(judged.walked.begin(), judged.walked.end(), first), first);
}

// The judged live outermost group around or starting at a position; nullopt
// outside every group.
std::optional<JudgedGroup> judged_group_at(int32_t position) {
    // The index catches up only where the store changed under a judge.
    refresh_spatial_index();
    forget_judged_groups_unless(spatial_index_generation());
    if (position < 1 || position > store.object_count) return std::nullopt;
    // The outermost group by kind around the position.
    const std::vector<std::pair<int32_t, int32_t>>& tops = top_level_groups();
    const auto top = std::upper_bound(tops.begin(), tops.end(), std::pair<int32_t, int32_t>{position, INT32_MAX});
    if (top == tops.begin() || position > std::prev(top)->second) return std::nullopt;
    const auto [first, last] = *std::prev(top);
    // Markers that do not pair up (only a fault leaves them) open a group by
    // kind that no marker closes: its positions are judged loose here, and
    // the edit scope's walk keeps them whole; walking it at every pick after
    // an edit would walk the store.
    if (last > store.object_count) return std::nullopt;
    if (!std::binary_search(judged.walked.begin(), judged.walked.end(), first)) find_live_groups(first, last);
    std::vector<JudgedGroup>& groups = judged.groups;
    const auto after = std::upper_bound(groups.begin(), groups.end(), position,
                                        [](int32_t p, const JudgedGroup& g) { return p < g.start; });
    if (after == groups.begin() || position > std::prev(after)->end) return std::nullopt;
    JudgedGroup& g = *std::prev(after);
    if (g.closure == not_judged) g.closure = members_closure(g.start + 1, g.end);
    return g;
}

}  // namespace

ClosedJudge::ClosedJudge(Closed by) : by_(by), any_(store.object_count > 0 && any_closed_layer(by)) {
    if (!any_) return;
    refresh_spatial_index();
    if (judged.valid && !judged.view.same_as(state.layers)) judged.valid = false;
    if (!judged.valid) judged.view.take(state.layers);
    forget_judged_groups_unless(spatial_index_generation());
}

int32_t ClosedJudge::closed_group_end(int32_t position) const {
    if (!any_) return 0;
    const std::optional<JudgedGroup> g = judged_group_at(position);
    return g && (g->closure & closure_bit(by_)) != 0 ? g->end : 0;
}

bool ClosedJudge::closed(int32_t position) const {
    if (!any_) return false;
    return (object_closure(position) & closure_bit(by_)) != 0 || in_closed_group(position);
}

bool release_closed_objects_from_selection(Closed by) {
    StoreRule rule(masks_of(by), any_closed_layer(by));
    return release_where(rule);
}

std::vector<uint8_t> closed_positions(Closed by) {
    StoreRule rule(masks_of(by), any_closed_layer(by));
    return positions_where(rule);
}

bool release_closed_to_edits() {
    StoreRule rule(edit_masks, any_closed_layer(Closed::protected_or_hidden));
    return release_where(rule);
}

std::vector<uint8_t> closed_to_edits() {
    StoreRule rule(edit_masks, any_closed_layer(Closed::protected_or_hidden));
    return positions_where(rule);
}

}  // namespace zk
