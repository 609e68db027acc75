// Closed objects and the groups that hold one (declared in picking.h): the
// outermost live groups as the spatial index's markers give them, each
// judged once for what it holds, until the index moves on (any change of
// the store) or the layers' protection or display change.

#include <algorithm>
#include <array>
#include <cstddef>

#include "model/selection/closed_objects.h"
#include "model/selection/picking.h"
#include "model/state/state.h"
#include "model/store/attributes.h"
#include "model/store/layer_visibility.h"
#include "model/store/object_layer.h"
#include "model/store/object_store.h"
#include "model/store/spatial_index.h"

namespace zk {

namespace {

// Everything of the layer tables that decides whether an object is closed.
struct LayerView {
    uint8_t current_layer = 0, layer_display_mode = 0, guide_lines_on_layers = 0;
    std::array<uint8_t, layer_count + 1> layer_visible{}, layer_active_sub_layer{}, sub_layer_display_modes{};
    std::array<std::array<uint8_t, sub_layer_count + 1>, layer_count + 1> sub_layer_visible{};
    std::array<std::array<uint8_t, 65>, 65> layer_protect{};
    bool operator==(const LayerView&) const = default;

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

constexpr uint8_t not_judged = 0x80;
// Beside closed_when_protected and closed_when_hidden: a member on a layer
// the display leaves out (its sub-layer aside).
constexpr uint8_t closed_by_layer_display = 4;

// The live outermost groups, ascending, and what each holds.
struct OutermostGroups {
    bool valid = false;
    uint64_t generation = 0;
    LayerView view;
    std::vector<int32_t> starts, ends;  // an end past object_count: the group is not closed by a marker
    std::vector<uint8_t> closure;       // per group: closed_when_* bits, or not_judged
};
OutermostGroups groups;

bool is_marker(TObjectKind k) { return k == kind_group_start || k == kind_group_end; }

// From the markers (positions of group starts and ends, ascending).
template <class Markers>
void count_outermost_groups(OutermostGroups& g, const Markers& markers) {
    g.starts.clear();
    g.ends.clear();
    int32_t nesting = 0;
    for (const int32_t m : markers) {
        if (m > store.object_count || !is_object_live(m)) continue;
        if (get_object_kind(m) == kind_group_start) {
            if (nesting++ == 0) g.starts.push_back(m);
        } else if (nesting > 0 && --nesting == 0) {
            g.ends.push_back(m);
        }
    }
    if (g.ends.size() < g.starts.size()) g.ends.push_back(store.object_count + 1);
}

// The markers as a walk over the store's kinds meets them.
struct StoreMarkers {
    struct It {
        int32_t p;
        int32_t operator*() const { return p; }
        bool operator!=(const It& o) const { return p != o.p; }
        It& operator++() {
            while (++p <= store.object_count && !is_marker(get_object_kind(p))) {
            }
            return *this;
        }
    };
    It begin() const { return ++It{0}; }
    It end() const { return It{store.object_count + 1}; }
};

// Brings the groups in step with the store and the layer tables; the
// groups are judged again only as they are asked for.
void bring_groups_in_step() {
    refresh_spatial_index();
    OutermostGroups& g = groups;
    const uint64_t generation = spatial_index_generation();
    const bool moved = !g.valid || g.generation != generation;
    const bool reviewed = !g.valid || !g.view.same_as(state.layers);
    if (moved) count_outermost_groups(g, group_marker_positions());
    if (moved || reviewed) g.closure.assign(g.starts.size(), not_judged);
    if (reviewed) g.view.take(state.layers);
    g.generation = generation;
    g.valid = true;
}

// The group (index into groups) around or starting at a position; -1 for none.
std::ptrdiff_t group_around(const OutermostGroups& g, int32_t position) {
    const auto after = std::upper_bound(g.starts.begin(), g.starts.end(), position);
    if (after == g.starts.begin()) return -1;
    const std::ptrdiff_t i = after - g.starts.begin() - 1;
    return position <= g.ends[size_t(i)] ? i : -1;
}

uint8_t judge_group(OutermostGroups& g, size_t i) {
    uint8_t& c = g.closure[i];
    if (c != not_judged) return c;
    c = 0;
    const int32_t last = std::min(g.ends[i], store.object_count);
    for (int32_t q = g.starts[i] + 1; q <= last; ++q) {
        if (!is_object_live(q) || is_marker(get_object_kind(q))) continue;
        const uint8_t q_closure = object_closure(q);
        c |= q_closure;
        if (q_closure & closed_when_hidden) {
            const int8_t style = get_object_line_style(q);
            const bool guide = get_object_kind(q) == kind_line && style >= 50 && style <= 69;
            if (!layer_shown(get_object_layer(q), guide)) c |= closed_by_layer_display;
        }
        if (c & closed_when_protected) break;  // closed every way
    }
    return c;
}

}  // namespace

ClosedJudge::ClosedJudge(Closed by) : by_(by), any_(store.object_count > 0 && any_closed_layer(by)) {
    if (any_) bring_groups_in_step();
}

bool ClosedJudge::in_closed_group(int32_t position) const {
    if (!any_) return false;
    const std::ptrdiff_t i = group_around(groups, position);
    return i >= 0 && (judge_group(groups, size_t(i)) & closure_bit(by_)) != 0;
}

bool ClosedJudge::closed(int32_t position) const {
    if (!any_) return false;
    return (object_closure(position) & closure_bit(by_)) != 0 || in_closed_group(position);
}

int32_t ClosedJudge::outermost_group_start(int32_t position) {
    bring_groups_in_step();
    const std::ptrdiff_t i = group_around(groups, position);
    return i >= 0 ? groups.starts[size_t(i)] : 0;
}

bool group_holds_closed_member(int32_t start, Closed by) {
    if (start < 1 || start > store.object_count || get_object_kind(start) != kind_group_start) return false;
    int32_t count = 1;
    for (int32_t q = start + 1; q <= store.object_count && count > 0; ++q) {
        if (!is_object_live(q)) continue;
        const TObjectKind k = get_object_kind(q);
        if (k == kind_group_start) {
            ++count;
        } else if (k == kind_group_end) {
            --count;
        } else if (object_on_closed_layer(q, by)) {
            return true;
        }
    }
    return false;
}

namespace {

// The selected positions a rule closes leave the selection; whether any did.
template <class Rule>
bool release_where(Rule&& closed) {
    bool released = false;
    const int32_t n = store.object_count;
    for (int32_t p = 1; p <= n; ++p) {
        if (!store.object_selected[size_t(p)] || !closed(p)) continue;
        set_object_selected(p, 0);
        released = true;
    }
    return released;
}

// Entry p (1..object_count) is 1 where the rule closes the live position p.
template <class Rule>
std::vector<uint8_t> positions_where(Rule&& closed) {
    const int32_t n = store.object_count;
    std::vector<uint8_t> out(size_t(n) + 1, 0);
    for (int32_t p = 1; p <= n; ++p)
        if (is_object_live(p)) out[size_t(p)] = closed(p) ? 1 : 0;
    return out;
}

}  // namespace

bool release_closed_objects_from_selection(Closed by) {
    const ClosedJudge judge(by);
    return judge.any() && release_where([&](int32_t p) { return judge.closed(p); });
}

namespace {

// The edit scope's rule, on groups counted from the store's kinds: a
// command's gathering brings no index in step and takes no memory beyond
// its groups (it may run when memory is short).
struct EditRule {
    bool any = store.object_count > 0 && any_closed_layer(Closed::protected_or_hidden);
    OutermostGroups g;
    EditRule() {
        if (!any) return;
        count_outermost_groups(g, StoreMarkers{});
        g.closure.assign(g.starts.size(), not_judged);
    }
    bool closed(int32_t p) {
        if (!any) return false;
        if (object_closure(p) & closed_when_protected) return true;
        const std::ptrdiff_t i = group_around(g, p);
        return i >= 0 && (judge_group(g, size_t(i)) & (closed_when_protected | closed_by_layer_display)) != 0;
    }
};

}  // namespace

bool release_closed_to_edits() {
    EditRule rule;
    return rule.any && release_where([&](int32_t p) { return rule.closed(p); });
}

std::vector<uint8_t> closed_to_edits() {
    EditRule rule;
    if (!rule.any) return {};
    return positions_where([&](int32_t p) { return rule.closed(p); });
}

std::vector<uint8_t> closed_positions(Closed by) {
    const ClosedJudge judge(by);
    if (!judge.any()) return {};
    return positions_where([&](int32_t p) { return judge.closed(p); });
}

}  // namespace zk
