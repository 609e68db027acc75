#include "model/edits/drawing_order.h"

#include <algorithm>
#include <array>
#include <functional>
#include <vector>

#include "model/edits/edit_scope.h"
#include "model/selection/selection.h"
#include "model/state/state.h"
#include "model/store/accessors.h"
#include "model/store/attributes.h"
#include "model/store/object_store.h"
#include "model/store/record_visit.h"

namespace zk {

namespace {

// Everything a position carries for its object.
struct PositionEntry {
    TObjectKind kind;
    int32_t record;
    uint8_t selected, saved_selection, mark, fixed, drawn, snap, scratch;
    int8_t step, prev_step;
    int32_t index_id;
};

PositionEntry take(int32_t p) {
    const ObjectStore& s = store;
    const size_t i = size_t(p);
    return {s.object_kinds[i],       s.object_record_index[i], s.object_selected[i], s.object_saved_selection[i],
            s.object_mark[i],        s.object_fixed[i],        s.object_drawn[i],    s.object_snap_candidate[i],
            s.object_selection_scratch[i], s.object_step[i],   s.object_prev_step[i], s.object_index_ids[i]};
}

void put(int32_t p, const PositionEntry& e) {
    note_position_moved(p);
    ObjectStore& s = store;
    const size_t i = size_t(p);
    s.object_kinds[i] = e.kind;
    s.object_record_index[i] = e.record;
    s.object_selected[i] = e.selected;
    s.object_saved_selection[i] = e.saved_selection;
    s.object_mark[i] = e.mark;
    s.object_fixed[i] = e.fixed;
    s.object_drawn[i] = e.drawn;
    s.object_snap_candidate[i] = e.snap;
    s.object_selection_scratch[i] = e.scratch;
    s.object_step[i] = e.step;
    s.object_prev_step[i] = e.prev_step;
    s.object_index_ids[i] = e.index_id;
}

// Positions 1..limit: those for which `moves` holds go to the end of the
// range in their order, the others close up in theirs. One pass.
template <class Pred>
void move_to_end(int32_t limit, Pred moves) {
    std::vector<PositionEntry> moved;
    int32_t w = 1;
    for (int32_t r = 1; r <= limit; ++r) {
        if (moves(r)) {
            moved.push_back(take(r));
        } else {
            if (w != r) put(w, take(r));
            ++w;
        }
    }
    for (const PositionEntry& e : moved) put(w++, e);
}

template <class Pred>
void move_to_start(int32_t limit, Pred moves) {
    std::vector<PositionEntry> moved;  // in reverse order
    int32_t w = limit;
    for (int32_t r = limit; r >= 1; --r) {
        if (moves(r)) {
            moved.push_back(take(r));
        } else {
            if (w != r) put(w, take(r));
            --w;
        }
    }
    int32_t p = 1;
    for (auto it = moved.rbegin(); it != moved.rend(); ++it) put(p++, *it);
}

// How many slots of a name table are in use (they form the run 1..k).
template <class Names>
int used_names(const Names& names) {
    int k = 0;
    for (size_t i = 1; i < names.size() && !names[i].empty(); ++i) ++k;
    return k;
}

// Where an object the deletion of number n leaves standing goes: the number
// that takes n's place, or the new last one when n was the last.
uint8_t landing_number(uint8_t n, int used_before) {
    const int after = used_before - 1;
    return uint8_t(std::max(1, std::min(int(n), after)));
}

uint8_t record_layer(uint8_t layer) { return layer == 0 ? 1 : layer; }

// The number a deletion closes: layer n, or sub-layer n of `layer`.
struct DeletedNumber {
    uint8_t layer = 0;  // the layer deleted, or the layer of the sub-layer deleted
    uint8_t sub_layer = 0;  // 0: the whole layer

    template <class Rec>
    bool on(const Rec& r) const {
        return sub_layer == 0 ? record_layer(r.layer) == layer
                              : record_layer(r.layer) == layer && record_layer(r.sub_layer) == sub_layer;
    }
    template <class Rec>
    bool above(const Rec& r) const {
        return sub_layer == 0 ? record_layer(r.layer) > layer
                              : record_layer(r.layer) == layer && record_layer(r.sub_layer) > sub_layer;
    }
    // Guide lines that belong to no layer stay where the layer selection leaves them.
    bool guide_line_stays(int32_t p) const {
        const bool kept = sub_layer == 0 ? !state.layers.guide_lines_on_layers : state.layers.exclude_guide_lines == 1;
        return kept && get_object_kind(p) == kind_line && get_object_line_style(p) >= 50;
    }
    bool on_number(int32_t p) const {
        bool yes = false;
        visit_record(p, [&](const auto& r) { yes = on(r); });
        return yes;
    }
    bool above_number(int32_t p) const {
        bool yes = false;
        visit_record(p, [&](const auto& r) { yes = above(r); });
        return yes;
    }
    // A live object (no group marker) the deletion takes out.
    bool goes(int32_t p) const {
        const TObjectKind k = get_object_kind(p);
        return k != kind_group_start && k != kind_group_end && on_number(p) && !guide_line_stays(p);
    }
};

// Per position 1..object_count, 1 where the object goes: the live objects
// the deletion takes, and the markers of every group it leaves without a
// member. A group that keeps a member, or had none, stays whole.
std::vector<uint8_t> objects_that_go(const DeletedNumber& d) {
    const int32_t n = store.object_count;
    std::vector<uint8_t> out(size_t(n) + 1, 0);
    struct OpenGroup {
        int32_t start;
        bool kept = false;  // a member stays
        bool lost = false;  // a member goes
    };
    std::vector<OpenGroup> open;
    for (int32_t p = 1; p <= n; ++p) {
        if (!is_object_live(p)) continue;
        const TObjectKind k = get_object_kind(p);
        if (k == kind_group_start) {
            open.push_back({p});
        } else if (k == kind_group_end) {
            if (open.empty()) continue;
            const OpenGroup g = open.back();
            open.pop_back();
            const bool goes = !g.kept && g.lost;
            if (goes) out[size_t(g.start)] = out[size_t(p)] = 1;
            if (!open.empty()) (goes ? open.back().lost : open.back().kept) = true;
        } else {
            const bool goes = d.goes(p);
            out[size_t(p)] = goes ? 1 : 0;
            if (!open.empty()) (goes ? open.back().lost : open.back().kept) = true;
        }
    }
    return out;
}

bool selection_stands_at_end(bool at_end) {
    const int32_t n = store.object_count;
    bool seen_selected = false, seen_other = false;
    for (int32_t i = 1; i <= n; ++i) {
        const int32_t p = at_end ? i : n + 1 - i;
        if (is_object_selected(p))
            seen_selected = true;
        else if (seen_selected)
            seen_other = true;
    }
    return !seen_selected || !seen_other;
}

}  // namespace

void bring_selection_to_front(bool grouping) {
    // While grouping, the new group start at the end is not moved: the
    // selection lands behind it.
    const int32_t n = store.object_count;
    if (n < 1) return;
    move_to_end(n, [grouping, n](int32_t p) {
        return is_object_selected(p) && !(grouping && (p == n || is_line_guide_line(p)));
    });
}

void send_selection_to_back() {
    if (store.object_count < 1) return;
    move_to_start(store.object_count, [](int32_t p) { return is_object_selected(p); });
}

bool bring_selection_to_front_command() {
    if (selection_stands_at_end(true)) return false;
    EditScope scope(EditKind::in_place);
    if (scope.abandoned()) return false;
    bring_selection_to_front();
    return true;
}

bool send_selection_to_back_command() {
    if (selection_stands_at_end(false)) return false;
    EditScope scope(EditKind::in_place);
    if (scope.abandoned()) return false;
    send_selection_to_back();
    return true;
}

void renumber_layers_after_delete(uint8_t n) {
    const uint8_t landing = landing_number(n, used_names(state.layers.layer_names));
    // The landing layer's sub-layers (its number before the gap closes): an
    // object that lands keeps its sub-layer where that exists, else takes the last.
    const int used = used_names(state.layers.layer_names);
    const int landing_before = landing == n ? n + 1 : landing;
    const int landing_subs = used > 1 && landing_before <= layer_count
                                 ? std::max(1, used_names(state.layers.sub_layer_names[size_t(landing_before)]))
                                 : sub_layer_count;
    for (int32_t p = 1; p <= store.object_count; ++p) {
        if (!is_object_selected(p) || !is_object_live(p)) continue;
        visit_record(p, [n, landing, landing_subs](auto& rec) {
            const uint8_t layer = record_layer(rec.layer);
            if (layer > n) {
                rec.layer = uint8_t(layer - 1);
            } else if (layer == n) {
                rec.layer = landing;
                if (rec.sub_layer > landing_subs) rec.sub_layer = uint8_t(landing_subs);
            }
        });
    }
}

void renumber_sublayers_after_delete(uint8_t n) {
    const uint8_t current = record_layer(state.layers.current_layer);
    const uint8_t landing =
        current <= layer_count ? landing_number(n, used_names(state.layers.sub_layer_names[current])) : n;
    for (int32_t p = 1; p <= store.object_count; ++p) {
        if (!is_object_selected(p) || !is_object_live(p)) continue;
        visit_record(p, [n, current, landing](auto& rec) {
            if (record_layer(rec.layer) != current) return;
            const uint8_t sub_layer = record_layer(rec.sub_layer);
            if (sub_layer > n)
                rec.sub_layer = uint8_t(sub_layer - 1);
            else if (sub_layer == n)
                rec.sub_layer = landing;
        });
    }
}

void delete_layer_number(uint8_t layer, uint8_t sub_layer, const std::function<void()>& close_tables) {
    const DeletedNumber d{layer, sub_layer};
    deselect_all_quiet();
    {
        // What stays but changes its number is kept for undo: the objects
        // above the deleted number, and those the deletion leaves on it.
        const std::vector<uint8_t> out = objects_that_go(d);
        // A group start kept for undo takes its end along, so that the
        // history's copies form whole groups too.
        std::vector<int32_t> open_starts;
        for (int32_t p = 1; p <= store.object_count; ++p) {
            if (!is_object_live(p)) continue;
            const TObjectKind k = get_object_kind(p);
            const bool kept = !out[size_t(p)] && (d.above_number(p) || d.on_number(p));
            if (k == kind_group_start) {
                open_starts.push_back(kept ? p : 0);
            } else if (k == kind_group_end) {
                if (open_starts.empty()) continue;
                if (open_starts.back() != 0) store.object_selected[size_t(p)] = 1;
                open_starts.pop_back();
            }
            if (kept) store.object_selected[size_t(p)] = 1;
        }
    }
    EditScope scope(EditKind::in_place, false, Tables::kept);
    // The copies the step keeps moved the positions: what goes is found again.
    const std::vector<uint8_t> out = objects_that_go(d);
    if (sub_layer == 0)
        renumber_layers_after_delete(layer);
    else
        renumber_sublayers_after_delete(sub_layer);
    const int8_t c = store.undo_step_current;
    for (int32_t p = 1; p <= store.object_count; ++p) {
        if (!out[size_t(p)]) continue;
        set_object_prev_step(p, get_object_step(p));
        set_object_step(p, int8_t(-c));
    }
    deselect_all_quiet();
    close_tables();
}

}  // namespace zk
