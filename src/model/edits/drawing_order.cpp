#include "model/edits/drawing_order.h"

#include <algorithm>
#include <array>
#include <vector>

#include "model/edits/edit_scope.h"
#include "model/state/state.h"
#include "model/store/accessors.h"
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

// Where the objects of the history that still name the deleted number n go:
// the number that takes n's place, or the new last one when n was the last.
// Undo brings them back there: they are kept rather than lost with the step
// that would restore them.
uint8_t landing_number(uint8_t n, int used_before) {
    const int after = used_before - 1;
    return uint8_t(std::max(1, std::min(int(n), after)));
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
    const int used = used_names(state.layers.layer_names);
    const uint8_t landing = landing_number(n, used);
    // The landing layer's sub-layers (its number before the gap closes): a
    // landing object keeps its sub-layer where that exists, else takes the last.
    const int landing_before = landing == n ? n + 1 : landing;
    const int landing_subs = used > 1 && landing_before <= layer_count
                                 ? std::max(1, used_names(state.layers.sub_layer_names[size_t(landing_before)]))
                                 : sub_layer_count;
    for (int32_t p = 1; p <= store.object_positions_used; ++p) {
        // A group start the deletion left standing (its group kept members
        // on other layers) lands with the history.
        const bool history = !is_object_live(p) || get_object_kind(p) == kind_group_start;
        visit_record(p, [n, landing, landing_subs, history](auto& rec) {
            const uint8_t layer = rec.layer == 0 ? 1 : rec.layer;
            if (layer > n) {
                rec.layer = uint8_t(layer - 1);
            } else if (layer == n && history) {
                rec.layer = landing;
                if (rec.sub_layer > landing_subs) rec.sub_layer = uint8_t(landing_subs);
            }
        });
    }
}

void renumber_sublayers_after_delete(uint8_t n) {
    if (store.object_positions_used < 1) return;
    const uint8_t current = state.layers.current_layer == 0 ? 1 : state.layers.current_layer;
    const uint8_t landing =
        current <= layer_count ? landing_number(n, used_names(state.layers.sub_layer_names[current])) : n;
    for (int32_t p = 1; p <= store.object_positions_used; ++p) {
        const bool history = !is_object_live(p) || get_object_kind(p) == kind_group_start;
        visit_record(p, [n, current, landing, history](auto& rec) {
            const uint8_t layer = rec.layer == 0 ? 1 : rec.layer;
            if (layer != current) return;
            const uint8_t sub_layer = rec.sub_layer == 0 ? 1 : rec.sub_layer;
            if (sub_layer > n)
                rec.sub_layer = uint8_t(sub_layer - 1);
            else if (sub_layer == n && history)
                rec.sub_layer = landing;
        });
    }
}

}  // namespace zk
