#pragma once
// The object store: every object of the open drawing, addressed by position
// 1..object_count in drawing order, with parallel per-position arrays and one
// record table per record type.
//
//   ObjectStore, store            the one store
//   per-position accessors        get_/set_object_kind, _step, _prev_step, selected, fixed, mark, drawn, snap
//   record_at<T>(pos)             the record of a position
//   find_free_slot, insert_position, grow_object_arrays, grow_record_table
//   reserve_object_storage        room for a load of a known size
//   free_object_record, shift_lasting_state, delete_object_at
//   clear_all_objects, reset_object_store
//   point buffer                  point_buffer_append, point_buffer_set, point_buffer_clear
//   is_object_live
//   object_held_bytes             the memory an object holds, for budgets
//   swap_step_bytes, roll_back_current_step   the step bytes of undo; the current step undone, for the emergency save

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <type_traits>
#include <vector>

#include "model/store/per_thread.h"
#include "model/store/record_table.h"
#include "model/store/records.h"
#include "platform/large_block.h"

namespace zk {

inline constexpr int32_t position_growth_step = 65535;

template <class T>
using PositionArray = std::vector<T, LargeBlockAllocator<T>>;

// Zeroes the first `n` entries of a position array in one call: the flag
// arrays span the whole capacity, and an element loop over them costs a
// check per byte in sanitized builds.
template <class T>
inline void zero_positions(PositionArray<T>& v, size_t n) {
    static_assert(std::is_trivially_copyable_v<T>);
    n = std::min(n, v.size());
    if (n > 0) std::memset(v.data(), 0, n * sizeof(T));
}
inline constexpr int point_buffer_capacity = 32768;

template <> struct RecordTableStep<TLineData> { static constexpr int32_t value = 32767; };
template <> struct RecordTableStep<tbogendaten> { static constexpr int32_t value = 2047; };
template <> struct RecordTableStep<Tpolygondaten> { static constexpr int32_t value = 1023; };
template <> struct RecordTableStep<Tbezierdaten> { static constexpr int32_t value = 2047; };
template <> struct RecordTableStep<tmessdaten> { static constexpr int32_t value = 1023; };
template <> struct RecordTableStep<tgruppendaten> { static constexpr int32_t value = 4095; };
template <> struct RecordTableStep<Ttextdaten> { static constexpr int32_t value = 1023; };
template <> struct RecordTableStep<Tfliestextdaten> { static constexpr int32_t value = 1023; };
template <> struct RecordTableStep<TBitmapData> { static constexpr int32_t value = 1023; };
template <> struct RecordTableStep<TMetafileData> { static constexpr int32_t value = 1023; };

struct ObjectStore {
    int32_t object_count = 0;           // objects, and the insertion cursor
    int32_t object_positions_used = 0;  // equals object_count between operations
    int32_t object_capacity = 0;

    // Per-position arrays, object_capacity + 1 entries each (index 0 is no object).
    PositionArray<TObjectKind> object_kinds;
    PositionArray<int32_t> object_record_index;
    PositionArray<uint8_t> object_selected;
    PositionArray<int8_t> object_step;
    PositionArray<int8_t> object_prev_step;
    PositionArray<uint8_t> object_saved_selection;
    PositionArray<uint8_t> object_mark;
    PositionArray<uint8_t> object_fixed;
    PositionArray<uint8_t> object_drawn;
    PositionArray<uint8_t> object_snap_candidate;
    PositionArray<uint8_t> object_selection_scratch;
    // The object's identity for the spatial index: it travels with the
    // object's lasting state when positions move, and a new object gets a new one.
    PositionArray<int32_t> object_index_ids;

    RecordTable<TLineData> line_records;
    RecordTable<tbogendaten> arc_records;
    RecordTable<Tpolygondaten> polygon_records;
    RecordTable<Tbezierdaten> bezier_records;
    RecordTable<tmessdaten> dimension_records;
    RecordTable<tgruppendaten> group_records;
    RecordTable<Ttextdaten> text_records;
    RecordTable<Tfliestextdaten> flowing_text_records;
    RecordTable<TBitmapData> bitmap_records;
    RecordTable<TMetafileData> metafile_records;

    // Undo step counters; an object is live while 1 <= its step <= undo_step_current.
    int8_t undo_step_current = 0;
    int8_t undo_step_newest = 0;
    // The step that holds the drawing as it came in (0: none); undo goes no
    // lower than it.
    int8_t undo_step_floor = 0;
    // The step a command has opened and not yet ended (0: none): the only
    // step an unexpected end of the program takes back from its copy.
    int8_t step_under_way = 0;

    // Working storage for outlines being built, loaded or written; each
    // thread has its own (the redraw draws outlines on several at once).
    PerThreadVector<double, struct PointBufferX, point_buffer_capacity> point_buffer_x;
    PerThreadVector<double, struct PointBufferY, point_buffer_capacity> point_buffer_y;
    PerThreadValue<uint16_t, struct PointCount> point_count;
    PerThreadVector<double, struct PointBuffer2X, point_buffer_capacity> point_buffer_2_x;
    PerThreadVector<double, struct PointBuffer2Y, point_buffer_capacity> point_buffer_2_y;
};

extern ObjectStore store;

// Counts every change of positions or geometry, for the spatial index; never
// reset, so that a store put back by assignment still counts as changed.
extern uint64_t store_geometry_epoch;

// What changed since the spatial index last caught up, as far as the
// changes could name it: the identities (object_index_ids) of the objects
// whose geometry, kind or step changed, and the lowest position whose
// identity changed (objects moved, inserted or removed there). `unnamed` once
// something changed that named nothing (or too much was named); the index
// then rebuilds. `scoped_changes` counts the store_change_count increments
// of closing edits that named what they changed.
struct GeometryJournal {
    std::vector<int32_t> ids;
    std::vector<int32_t> removed_ids;  // objects taken out of the store
    int32_t first_moved = INT32_MAX;
    bool unnamed = true;
    uint32_t scoped_changes = 0;
    const void* kinds_before_growth = nullptr;  // the object arrays before they last grew
    const void* kinds_after_growth = nullptr;
    // Identities: the next never given, and those the index found gone.
    int32_t next_id = 1;
    std::vector<int32_t> free_ids;
};
extern GeometryJournal geometry_journal;

inline void note_geometry_changed() {
    ++store_geometry_epoch;
    geometry_journal.unnamed = true;
}
// A change of the object at a known position.
void note_geometry_changed(int32_t p) noexcept;
// The object at position p is another one than before (moved there, or new).
inline void note_position_moved(int32_t p) {
    ++store_geometry_epoch;
    if (p < geometry_journal.first_moved) geometry_journal.first_moved = p;
}
// Gives the object at position p a new identity: it is a new object.
void give_new_index_id(int32_t p) noexcept;
// The object at position p leaves the store.
void note_object_removed(int32_t p) noexcept;

// ---- per-position accessors (positions 1..object_positions_used, unchecked)

inline TObjectKind get_object_kind(int32_t p) { return store.object_kinds[size_t(p)]; }
inline void set_object_kind(int32_t p, TObjectKind k) {
    note_geometry_changed(p);
    store.object_kinds[size_t(p)] = k;
}
inline int8_t get_object_step(int32_t p) { return store.object_step[size_t(p)]; }
inline void set_object_step(int32_t p, int8_t s) {
    note_geometry_changed(p);  // group markers coming and going change the group depths
    store.object_step[size_t(p)] = s;
}
inline int8_t get_object_prev_step(int32_t p) { return store.object_prev_step[size_t(p)]; }
inline void set_object_prev_step(int32_t p, int8_t s) { store.object_prev_step[size_t(p)] = s; }
inline bool is_object_selected(int32_t p) { return store.object_selected[size_t(p)] != 0; }
void set_object_selected(int32_t p, uint8_t on);  // also invalidates the last undo snapshot
inline bool is_object_fixed(int32_t p) { return store.object_fixed[size_t(p)] != 0; }
inline void set_object_fixed(int32_t p, uint8_t on) { store.object_fixed[size_t(p)] = on; }
inline uint8_t get_object_mark(int32_t p) { return store.object_mark[size_t(p)]; }
inline void set_object_mark(int32_t p, uint8_t m) { store.object_mark[size_t(p)] = m; }
inline bool is_object_drawn(int32_t p) { return store.object_drawn[size_t(p)] != 0; }
inline void set_object_drawn(int32_t p, uint8_t on) { store.object_drawn[size_t(p)] = on; }
inline bool is_snap_candidate(int32_t p) { return store.object_snap_candidate[size_t(p)] != 0; }
inline void set_snap_candidate(int32_t p, uint8_t on) { store.object_snap_candidate[size_t(p)] = on; }

inline bool is_object_live(int32_t p) {
    int8_t s = store.object_step[size_t(p)];
    return s >= 1 && s <= store.undo_step_current;
}

// Exchanges the two step bytes of a position, as undo and redo do.
void swap_step_bytes(int32_t p);
// Lowers the current step by one and swaps the step bytes of its objects as
// undo does, without touching the command states. Nothing at step 0.
void roll_back_current_step();
// Whether the current step is one a command opened and has not ended.
inline bool current_step_under_way() {
    return store.step_under_way != 0 && store.step_under_way == store.undo_step_current;
}

// ---- records

template <class T> RecordTable<T>& record_table();
template <> inline RecordTable<TLineData>& record_table<TLineData>() { return store.line_records; }
template <> inline RecordTable<tbogendaten>& record_table<tbogendaten>() { return store.arc_records; }
template <> inline RecordTable<Tpolygondaten>& record_table<Tpolygondaten>() { return store.polygon_records; }
template <> inline RecordTable<Tbezierdaten>& record_table<Tbezierdaten>() { return store.bezier_records; }
template <> inline RecordTable<tmessdaten>& record_table<tmessdaten>() { return store.dimension_records; }
template <> inline RecordTable<tgruppendaten>& record_table<tgruppendaten>() { return store.group_records; }
template <> inline RecordTable<Ttextdaten>& record_table<Ttextdaten>() { return store.text_records; }
template <> inline RecordTable<Tfliestextdaten>& record_table<Tfliestextdaten>() {
    return store.flowing_text_records;
}
template <> inline RecordTable<TBitmapData>& record_table<TBitmapData>() { return store.bitmap_records; }
template <> inline RecordTable<TMetafileData>& record_table<TMetafileData>() { return store.metafile_records; }

// The record of the object at a position, or nullptr when the position's slot
// holds no record of that type. The caller knows the kind.
template <class T>
T* record_at(int32_t p) {
    return record_table<T>().get(store.object_record_index[size_t(p)]);
}

// ---- store operations

// The first empty slot at or after `start`, growing the table while the search
// runs past its capacity.
template <class T>
int32_t find_free_slot(RecordTable<T>& table, int32_t start);

// Makes room for one new object after the cursor, sets its kind and returns
// its position (the new object_count), with no record (slot 0) and step 0.
// All or nothing: when it throws (the arrays could not grow) the store is as
// it was.
int32_t insert_position(TObjectKind kind);

void grow_object_arrays();
// Storage for about this many positions in the per-position arrays, taken
// before a load of a known size so that its growth steps do not move them;
// the capacity stays as it is. Only a hint: nothing when memory is short.
void reserve_object_storage(int32_t positions) noexcept;
template <class T>
void grow_record_table(RecordTable<T>& table);

void free_object_record(int32_t p);
// Moves the lasting state of positions [first, last] to start at `to`, as
// whole blocks.
void shift_lasting_state(int32_t first, int32_t last, int32_t to);
void delete_object_at(int32_t p);
void clear_all_objects();
void reset_object_store();

// Copies the lasting state (kind, slot, selected, saved selection, fixed, both
// step bytes) of one position to another.
void copy_lasting_state(int32_t from, int32_t to);

// ---- memory

// The memory the object at a position holds while it stays in the drawing:
// its record, the texts, names, points and data the record owns as they are
// allocated, and its entries in the per-position arrays and the spatial
// index. What a budget of live bytes (a macro run's) counts for an object.
size_t object_held_bytes(int32_t p);

// ---- point buffer: refuses points past its capacity

inline bool point_buffer_append(double x, double y) {
    if (store.point_count >= point_buffer_capacity) return false;
    store.point_buffer_x[store.point_count] = x;
    store.point_buffer_y[store.point_count] = y;
    ++store.point_count;
    return true;
}
inline void point_buffer_clear() { store.point_count = 0; }

// ---- copies for the undo history

// A copy of the record of the object at `from` (strings, point arrays and
// picture data duplicated) in the first free slot of its table at or after
// `start_slot`. Returns the slot; 0 for a kind without a record (group end)
// or when `from` names no record.
int32_t clone_object_record(int32_t from, int32_t start_slot = 1);
// Empties one slot of the record table that holds the records of `kind`.
void free_record_slot(TObjectKind kind, int32_t slot);
// Puts a copy of the object at `from` into position `to`, which the caller has
// made free (nothing is shifted): kind, a copied record, the fixed flag; its
// selected, saved-selection and mark flags are 0, its step bytes untouched.
void clone_object_into(int32_t from, int32_t to);

}  // namespace zk
