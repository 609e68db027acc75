#include "model/drawing_order.h"

#include <array>
#include <vector>

#include "model/accessors.h"
#include "model/edit_scope.h"
#include "model/object_store.h"
#include "model/record_visit.h"
#include "model/state.h"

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

// The layer and sub-layer of an object with a record; a stored 0 counts as 1.
bool object_layers(int32_t p, uint8_t& layer, uint8_t& sub_layer) {
    return visit_record(p, [&](auto& rec) {
        layer = rec.layer == 0 ? 1 : rec.layer;
        sub_layer = rec.sub_layer == 0 ? 1 : rec.sub_layer;
    });
}

// Removes every object of the history (not live) for which `doomed` holds,
// and with a group start also the end that closes it among the objects of the
// same step, so that no group end comes back alone. One pass to decide, one
// to close the gaps.
template <class Pred>
void purge_history_objects(Pred doomed) {
    ObjectStore& s = store;
    const int32_t used = s.object_positions_used;
    std::vector<uint8_t> gone(size_t(used) + 1, 0);
    // Open group starts of the history, by step byte: whether each is doomed.
    std::array<std::vector<uint8_t>, 256> open;
    bool any = false;
    for (int32_t p = 1; p <= used; ++p) {
        if (is_object_live(p)) continue;
        auto& stack = open[size_t(uint8_t(get_object_step(p)))];
        const TObjectKind k = get_object_kind(p);
        if (k == kind_group_end) {
            if (!stack.empty()) {
                gone[size_t(p)] = stack.back();
                stack.pop_back();
            }
        } else {
            gone[size_t(p)] = doomed(p) ? 1 : 0;
            if (k == kind_group_start) stack.push_back(gone[size_t(p)]);
        }
        any = any || gone[size_t(p)];
    }
    if (!any) return;
    int32_t kept = 0;
    for (int32_t r = 1; r <= used; ++r) {
        if (gone[size_t(r)]) {
            free_object_record(r);
            continue;
        }
        ++kept;
        if (kept != r) put(kept, take(r));
    }
    s.object_count -= used - kept;
    if (s.object_count < 0) s.object_count = 0;
    s.object_positions_used = kept;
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
    bring_selection_to_front();
    return true;
}

bool send_selection_to_back_command() {
    if (selection_stands_at_end(false)) return false;
    EditScope scope(EditKind::in_place);
    send_selection_to_back();
    return true;
}

void renumber_layers_after_delete(uint8_t n) {
    if (store.object_positions_used < 1) return;
    purge_history_objects([n](int32_t p) {
        uint8_t layer = 0, sub_layer = 0;
        return object_layers(p, layer, sub_layer) && layer == n;
    });
    for (int32_t p = 1; p <= store.object_positions_used; ++p)
        visit_record(p, [n](auto& rec) {
            if (rec.layer > n) --rec.layer;
        });
}

void renumber_sublayers_after_delete(uint8_t n) {
    if (store.object_positions_used < 1) return;
    const uint8_t current = state.layers.current_layer == 0 ? 1 : state.layers.current_layer;
    purge_history_objects([n, current](int32_t p) {
        uint8_t layer = 0, sub_layer = 0;
        return object_layers(p, layer, sub_layer) && layer == current && sub_layer == n;
    });
    for (int32_t p = 1; p <= store.object_positions_used; ++p)
        visit_record(p, [n, current](auto& rec) {
            const uint8_t layer = rec.layer == 0 ? 1 : rec.layer;
            if (layer == current && rec.sub_layer > n) --rec.sub_layer;
        });
}

}  // namespace zk
