#include "model/store/object_store.h"

#include <algorithm>
#include <new>
#include <string>
#include <type_traits>
#include <vector>

#include "model/state/services.h"
#include "model/state/state.h"
#include "model/store/integrity.h"

namespace zk {

ObjectStore store;
uint64_t store_geometry_epoch = 0;
GeometryJournal geometry_journal;

// The journal only spares the index a rebuild: a change it has no memory to
// name makes the index look at the whole store instead, and the store's own
// operation goes on undisturbed.
void note_geometry_changed(int32_t p) noexcept {
    ++store_geometry_epoch;
    GeometryJournal& j = geometry_journal;
    if (j.unnamed) return;
    const int32_t id = store.object_index_ids[size_t(p)];
    if (!j.ids.empty() && j.ids.back() == id) return;
    // Past this many the index is better rebuilt than caught up.
    if (j.ids.size() >= 4096 + size_t(std::max(store.object_count, 0)) / 32) {
        j.unnamed = true;
        j.ids.clear();
        return;
    }
    try {
        j.ids.push_back(id);
    } catch (const std::bad_alloc&) {
        j.unnamed = true;
        j.ids.clear();
    }
}

void note_object_removed(int32_t p) noexcept {
    ++store_geometry_epoch;
    GeometryJournal& j = geometry_journal;
    if (j.unnamed) return;
    if (j.removed_ids.size() >= 4096 + size_t(std::max(store.object_count, 0)) / 32) {
        note_geometry_changed();
        return;
    }
    try {
        j.removed_ids.push_back(store.object_index_ids[size_t(p)]);
    } catch (const std::bad_alloc&) {
        note_geometry_changed();
    }
}

void give_new_index_id(int32_t p) noexcept {
    GeometryJournal& j = geometry_journal;
    int32_t id;
    if (!j.free_ids.empty()) {
        id = j.free_ids.back();
        j.free_ids.pop_back();
    } else {
        // Far past any store's size: the index numbers the objects afresh.
        if (j.next_id >= (1 << 30)) note_geometry_changed();
        id = j.next_id++;
    }
    store.object_index_ids[size_t(p)] = id;
    note_position_moved(p);
    note_geometry_changed(p);
}

void set_object_selected(int32_t p, uint8_t on) {
    store.object_selected[size_t(p)] = on;
    state.document.last_snapshot_state = -1;
}

void swap_step_bytes(int32_t p) {
    const int8_t s = get_object_step(p);
    set_object_step(p, get_object_prev_step(p));
    set_object_prev_step(p, s);
}

void roll_back_current_step() {
    ObjectStore& s = store;
    if (s.undo_step_current <= 0) return;
    s.step_under_way = 0;
    s.undo_step_current = int8_t(s.undo_step_current - 1);
    const int8_t undone = int8_t(-(s.undo_step_current + 1));
    for (int32_t p = 1; p <= s.object_positions_used; ++p)
        if (get_object_step(p) == undone || get_object_prev_step(p) == undone) swap_step_bytes(p);
}

namespace {

// A reservation beyond this is left to the growth steps.
constexpr int32_t max_reserved_positions = 16'000'000;

// Growth that runs out of memory ends in the emergency copy; the failed growth
// is not retried.
[[noreturn]] void growth_failed() {
    emergency_save();
    throw std::bad_alloc();
}

// The logical capacity grows by fixed steps; the storage underneath grows by
// half again, so that loading a large drawing does not copy the arrays once
// per step.
// Every array indexed by position, so that growing and reserving never miss one.
template <class F>
void for_each_position_array(ObjectStore& s, F&& f) {
    f(s.object_kinds);
    f(s.object_record_index);
    f(s.object_selected);
    f(s.object_step);
    f(s.object_prev_step);
    f(s.object_saved_selection);
    f(s.object_mark);
    f(s.object_fixed);
    f(s.object_drawn);
    f(s.object_snap_candidate);
    f(s.object_selection_scratch);
    f(s.object_index_ids);
}

template <class V>
void resize_storage(V& v, size_t n) {
    if (n > v.capacity()) v.reserve(std::max(n, v.capacity() + v.capacity() / 2));
    v.resize(n);
}

}  // namespace

template <class T>
void grow_record_table(RecordTable<T>& table) {
    try {
        table.grow();
    } catch (const std::bad_alloc&) {
        growth_failed();
    }
}

template <class T>
int32_t find_free_slot(RecordTable<T>& table, int32_t start) {
    // Slots below the table's hint are known to be taken, so starting there
    // finds the same slot without rescanning a full table on every creation.
    const bool from_hint = start <= table.lowest_free_hint();
    int32_t slot = std::max({start, 1, table.lowest_free_hint()});
    for (;;) {
        while (slot > table.capacity()) grow_record_table(table);
        if (!table.occupied(slot)) break;
        ++slot;
    }
    if (from_hint) table.raise_lowest_free_hint(slot);
    return slot;
}

#define ZK_INSTANTIATE(T)                                          \
    template void grow_record_table<T>(RecordTable<T>&);           \
    template int32_t find_free_slot<T>(RecordTable<T>&, int32_t);
ZK_INSTANTIATE(TLineData)
ZK_INSTANTIATE(tbogendaten)
ZK_INSTANTIATE(Tpolygondaten)
ZK_INSTANTIATE(Tbezierdaten)
ZK_INSTANTIATE(tmessdaten)
ZK_INSTANTIATE(tgruppendaten)
ZK_INSTANTIATE(Ttextdaten)
ZK_INSTANTIATE(Tfliestextdaten)
ZK_INSTANTIATE(TBitmapData)
ZK_INSTANTIATE(TMetafileData)
#undef ZK_INSTANTIATE

void grow_object_arrays() {
    ObjectStore& s = store;
    const size_t old_size = s.object_kinds.size();
    const int32_t new_capacity = s.object_capacity + position_growth_step;
    const size_t n = size_t(new_capacity) + 1;
    // Growth moves the arrays but changes no object: the spatial index may
    // follow the move as long as nothing else replaced them.
    GeometryJournal& j = geometry_journal;
    if (!j.kinds_before_growth) j.kinds_before_growth = s.object_kinds.data();
    try {
        for_each_position_array(s, [n](auto& v) { resize_storage(v, n); });
    } catch (const std::bad_alloc&) {
        growth_failed();
    }
    // After a reset the arrays keep their storage; the positions beyond the old
    // capacity start with clear flags either way.
    const size_t from = std::min(old_size, size_t(s.object_capacity) + 1);
    for (size_t i = from; i < n; ++i) {
        s.object_selected[i] = 0;
        s.object_saved_selection[i] = 0;
        s.object_mark[i] = 0;
        s.object_selection_scratch[i] = 0;
        s.object_fixed[i] = 0;
        s.object_drawn[i] = 0;
        s.object_snap_candidate[i] = 0;
    }
    j.kinds_after_growth = s.object_kinds.data();
    s.object_capacity = new_capacity;
}

void copy_lasting_state(int32_t from, int32_t to) {
    note_position_moved(to);
    ObjectStore& s = store;
    const size_t f = size_t(from), t = size_t(to);
    s.object_kinds[t] = s.object_kinds[f];
    s.object_record_index[t] = s.object_record_index[f];
    s.object_selected[t] = s.object_selected[f];
    s.object_saved_selection[t] = s.object_saved_selection[f];
    s.object_fixed[t] = s.object_fixed[f];
    s.object_step[t] = s.object_step[f];
    s.object_prev_step[t] = s.object_prev_step[f];
    s.object_index_ids[t] = s.object_index_ids[f];
}

// Moves the lasting state of positions [first, used] by `shift` (negative:
// down), as whole blocks.
void shift_lasting_state(int32_t first, int32_t last, int32_t to) {
    if (last < first) return;
    note_position_moved(std::min(first, to));
    ObjectStore& s = store;
    auto move = [&](auto& v) {
        std::copy(v.begin() + first, v.begin() + last + 1, v.begin() + to);
    };
    auto move_up = [&](auto& v) {
        std::copy_backward(v.begin() + first, v.begin() + last + 1, v.begin() + to + (last - first + 1));
    };
    if (to < first) {
        move(s.object_kinds); move(s.object_record_index); move(s.object_selected);
        move(s.object_saved_selection); move(s.object_fixed); move(s.object_step); move(s.object_prev_step);
        move(s.object_index_ids);
    } else {
        move_up(s.object_kinds); move_up(s.object_record_index); move_up(s.object_selected);
        move_up(s.object_saved_selection); move_up(s.object_fixed); move_up(s.object_step);
        move_up(s.object_prev_step); move_up(s.object_index_ids);
    }
}

void reserve_object_storage(int32_t positions) noexcept {
    ObjectStore& s = store;
    // A whole growth step more: the arrays are one step ahead of the last position.
    const size_t n = size_t(std::clamp<int32_t>(positions, 0, max_reserved_positions)) + position_growth_step + 1;
    if (n <= s.object_kinds.capacity()) return;
    GeometryJournal& j = geometry_journal;
    if (!j.kinds_before_growth) j.kinds_before_growth = s.object_kinds.data();
    try {
        for_each_position_array(s, [n](auto& v) { v.reserve(n); });
    } catch (const std::bad_alloc&) {
        // The arrays that could not be reserved grow step by step as before.
    }
    j.kinds_after_growth = s.object_kinds.data();
}

int32_t insert_position(TObjectKind kind) {
    ObjectStore& s = store;
    // All or nothing: the arrays grow first (that alone may fail), and only
    // then does anything of the new position appear. What follows takes no
    // memory, so a failure never leaves a position without its record.
    if (s.object_positions_used + 1 >= s.object_capacity) grow_object_arrays();
    if (s.object_count == s.object_positions_used) {
        ++s.object_count;
        ++s.object_positions_used;
    } else {
        ++s.object_positions_used;
        ++s.object_count;
        // Positions count..used-1 move up by one.
        shift_lasting_state(s.object_count, s.object_positions_used - 1, s.object_count + 1);
    }
    const size_t p = size_t(s.object_count);
    s.object_kinds[p] = kind;
    // No record yet and no step: the caller names its record, and stamps it
    // live, right after.
    s.object_record_index[p] = 0;
    s.object_step[p] = 0;
    s.object_prev_step[p] = 0;
    s.object_selected[p] = 0;
    s.object_saved_selection[p] = 0;
    s.object_mark[p] = 0;
    s.object_fixed[p] = 0;
    give_new_index_id(s.object_count);
    return s.object_count;
}

void free_object_record(int32_t p) {
    note_object_removed(p);
    free_record_slot(store.object_kinds[size_t(p)], store.object_record_index[size_t(p)]);
}

void delete_object_at(int32_t p) {
    ObjectStore& s = store;
    if (p <= 0 || s.object_count <= 0 || p > s.object_count) return;
    free_object_record(p);
    shift_lasting_state(p + 1, s.object_positions_used, p);
    --s.object_count;
    --s.object_positions_used;
}

void clear_all_objects() {
    note_geometry_changed();
    // A drawing opened in its place may hold the same counts: the change
    // counter tells what was derived from the old one (command states) apart.
    ++state.document.store_change_count;
    ObjectStore& s = store;
    for (int32_t p = 1; p <= s.object_positions_used; ++p) {
        free_object_record(p);
        s.object_selected[size_t(p)] = 0;
        s.object_saved_selection[size_t(p)] = 0;
        s.object_mark[size_t(p)] = 0;
        s.object_fixed[size_t(p)] = 0;
    }
    s.object_count = 0;
    s.object_positions_used = 0;
    state.selection.something_selected = 0;
}

void reset_object_store() {
    note_geometry_changed();
    ++state.document.store_change_count;
    ObjectStore& s = store;
    s.object_capacity = 0;
    s.line_records.reset_capacity();
    s.arc_records.reset_capacity();
    s.polygon_records.reset_capacity();
    s.bezier_records.reset_capacity();
    s.dimension_records.reset_capacity();
    s.group_records.reset_capacity();
    s.text_records.reset_capacity();
    s.flowing_text_records.reset_capacity();
    s.bitmap_records.reset_capacity();
    s.metafile_records.reset_capacity();
    grow_object_arrays();
    grow_record_table(s.line_records);
    grow_record_table(s.arc_records);
    grow_record_table(s.polygon_records);
    grow_record_table(s.bezier_records);
    grow_record_table(s.dimension_records);
    grow_record_table(s.group_records);
    grow_record_table(s.text_records);
    grow_record_table(s.flowing_text_records);
    grow_record_table(s.bitmap_records);
    grow_record_table(s.metafile_records);
    s.object_count = 0;
    s.object_positions_used = 0;
    s.undo_step_current = 0;
    s.undo_step_floor = 0;
    s.step_under_way = 0;
    call_hook(services.clear_named_views);
}

namespace {

template <class T>
int32_t clone_record(int32_t from, int32_t start_slot) {
    RecordTable<T>& table = record_table<T>();
    const T* source = table.get(store.object_record_index[size_t(from)]);
    if (!source) return 0;
    T copy = *source;
    const int32_t slot = find_free_slot(table, start_slot);
    table.emplace(slot) = std::move(copy);
    return slot;
}

}  // namespace

int32_t clone_object_record(int32_t from, int32_t start_slot) {
    switch (store.object_kinds[size_t(from)]) {
        case kind_line:
        case kind_wall_aux_line:
        case kind_wall_line:
        case kind_hatch_line:
        case kind_line_variant: return clone_record<TLineData>(from, start_slot);
        case kind_arc: return clone_record<tbogendaten>(from, start_slot);
        case kind_polygon:
        case kind_spline:
        case kind_gradient: return clone_record<Tpolygondaten>(from, start_slot);
        case kind_bezier: return clone_record<Tbezierdaten>(from, start_slot);
        case kind_dimension: return clone_record<tmessdaten>(from, start_slot);
        case kind_group_start: return clone_record<tgruppendaten>(from, start_slot);
        case kind_text: return clone_record<Ttextdaten>(from, start_slot);
        case kind_flowing_text: return clone_record<Tfliestextdaten>(from, start_slot);
        case kind_bitmap: return clone_record<TBitmapData>(from, start_slot);
        case kind_metafile: return clone_record<TMetafileData>(from, start_slot);
        default: return 0;
    }
}

void free_record_slot(TObjectKind kind, int32_t slot) {
    switch (kind) {
        case kind_line:
        case kind_wall_aux_line:
        case kind_wall_line:
        case kind_hatch_line:
        case kind_line_variant: store.line_records.free(slot); break;
        case kind_arc: store.arc_records.free(slot); break;
        case kind_polygon:
        case kind_spline:
        case kind_gradient: store.polygon_records.free(slot); break;
        case kind_bezier: store.bezier_records.free(slot); break;
        case kind_dimension: store.dimension_records.free(slot); break;
        case kind_group_start: store.group_records.free(slot); break;
        case kind_text: store.text_records.free(slot); break;
        case kind_flowing_text: store.flowing_text_records.free(slot); break;
        case kind_bitmap: store.bitmap_records.free(slot); break;
        case kind_metafile: store.metafile_records.free(slot); break;
        default: break;
    }
}

void clone_object_into(int32_t from, int32_t to) {
    ObjectStore& s = store;
    const int32_t slot = clone_object_record(from, 1);
    const size_t t = size_t(to), f = size_t(from);
    s.object_kinds[t] = s.object_kinds[f];
    s.object_record_index[t] = slot;
    s.object_fixed[t] = s.object_fixed[f];
    s.object_selected[t] = 0;
    s.object_saved_selection[t] = 0;
    s.object_mark[t] = 0;
    give_new_index_id(to);
}

// ---- memory

namespace {

// What the allocator takes for a block of n bytes: a header word, rounded
// to its 16-byte granules, never less than its smallest chunk.
size_t allocated_bytes(size_t n) { return n == 0 ? 0 : std::max<size_t>(32, (n + sizeof(size_t) + 15) & ~size_t(15)); }

// A string's characters, when they do not fit in the string itself.
size_t heap_bytes(const std::string& s) {
    const std::string empty;
    return s.capacity() > empty.capacity() ? allocated_bytes(s.capacity() + 1) : 0;
}
template <class T>
size_t heap_bytes(const std::vector<T>& v) {
    size_t n = allocated_bytes(v.capacity() * sizeof(T));
    if constexpr (std::is_same_v<T, std::string>)
        for (const std::string& s : v) n += heap_bytes(s);
    return n;
}

// An object's entries in the per-position arrays and in the spatial index
// (its box, place, identity and cell entries, and its share of a question's
// answer), counted with the headroom of their growth.
constexpr size_t position_bytes = 2 * (12 + 2 * sizeof(int32_t));
constexpr size_t index_bytes = 2 * (16 + 2 + 4 * sizeof(int32_t));

template <class T>
size_t record_bytes(const T& r) {
    size_t n = sizeof(T);
    if constexpr (std::is_same_v<T, tbogendaten> || std::is_same_v<T, Tbezierdaten>) {
        n += heap_bytes(r.hatch_name);
    } else if constexpr (std::is_same_v<T, Tpolygondaten>) {
        n += heap_bytes(r.x) + heap_bytes(r.y) + heap_bytes(r.point_bytes) + heap_bytes(r.hatch_name);
    } else if constexpr (std::is_same_v<T, tmessdaten>) {
        n += heap_bytes(r.number_text) + heap_bytes(r.upper_tolerance) + heap_bytes(r.lower_tolerance) +
             heap_bytes(r.font_name);
    } else if constexpr (std::is_same_v<T, tgruppendaten>) {
        n += heap_bytes(r.name);
    } else if constexpr (std::is_same_v<T, Ttextdaten>) {
        n += heap_bytes(r.text) + heap_bytes(r.font_name);
    } else if constexpr (std::is_same_v<T, Tfliestextdaten>) {
        n += heap_bytes(r.lines) + heap_bytes(r.styles) + heap_bytes(r.font_name);
    } else if constexpr (std::is_same_v<T, TBitmapData>) {
        n += heap_bytes(r.png_data);
    } else if constexpr (std::is_same_v<T, TMetafileData>) {
        n += heap_bytes(r.metafile_data);
    }
    return n;
}

template <class T>
size_t record_bytes_at(int32_t p) {
    const T* r = record_at<T>(p);
    return r ? record_bytes(*r) : 0;
}

}  // namespace

size_t object_held_bytes(int32_t p) {
    size_t n = position_bytes + index_bytes;
    if (p < 1 || p > store.object_positions_used) return n;
    switch (get_object_kind(p)) {
        case kind_line:
        case kind_wall_aux_line:
        case kind_wall_line:
        case kind_hatch_line:
        case kind_line_variant: return n + record_bytes_at<TLineData>(p);
        case kind_arc: return n + record_bytes_at<tbogendaten>(p);
        case kind_polygon:
        case kind_spline:
        case kind_gradient: return n + record_bytes_at<Tpolygondaten>(p);
        case kind_bezier: return n + record_bytes_at<Tbezierdaten>(p);
        case kind_dimension: return n + record_bytes_at<tmessdaten>(p);
        case kind_group_start: return n + record_bytes_at<tgruppendaten>(p);
        case kind_text: return n + record_bytes_at<Ttextdaten>(p);
        case kind_flowing_text: return n + record_bytes_at<Tfliestextdaten>(p);
        case kind_bitmap: return n + record_bytes_at<TBitmapData>(p);
        case kind_metafile: return n + record_bytes_at<TMetafileData>(p);
        default: return n;
    }
}

}  // namespace zk
