#include "model/store/fresh_start.h"

#include <algorithm>
#include <optional>
#include <vector>

#include "model/edits/step_tables.h"
#include "model/state/state.h"
#include "model/store/object_store.h"

namespace zk {

void reset_program_state() {
    // Copying over the live state keeps the capacity of its strings and
    // buffers; building a fresh state allocates and clears them all anew.
    // Value-initialised with (): the brace form builds the aggregate member by
    // member, and GCC 12 then warns about the clean-up path of its strings.
    static const ProgramState fresh = ProgramState();
    state = fresh;
}

namespace {

// Storage beyond what a fresh store holds is given back; the usual amount is
// kept (reset_object_store empties the slots of the first step as it grows).
template <class T>
void restore_fresh_table(RecordTable<T>& table) {
    if (table.storage_bytes() > RecordTable<T>::step_bytes()) table = RecordTable<T>{};
}

template <class V>
void restore_fresh_array(V& v) {
    if (v.capacity() > size_t(position_growth_step) + 1)
        v = V{};
    else
        std::fill(v.begin(), v.end(), typename V::value_type{});
}

template <class V>
void restore_fresh_buffer(V& v) {
    v.resize(point_buffer_capacity);
    std::fill(v.begin(), v.end(), 0.0);
}

}  // namespace

void restore_fresh_store() {
    // Every member of the store has its line below: a new member needs one
    // too. (The size is the store's on x86-64 with libstdc++.)
    static_assert(sizeof(void*) != 8 || sizeof(ObjectStore) == 1440,
                  "restore_fresh_store must restore every member of the store");
    ObjectStore& s = store;
    restore_fresh_table(s.line_records);
    restore_fresh_table(s.arc_records);
    restore_fresh_table(s.polygon_records);
    restore_fresh_table(s.bezier_records);
    restore_fresh_table(s.dimension_records);
    restore_fresh_table(s.group_records);
    restore_fresh_table(s.text_records);
    restore_fresh_table(s.flowing_text_records);
    restore_fresh_table(s.bitmap_records);
    restore_fresh_table(s.metafile_records);
    restore_fresh_array(s.object_kinds);
    restore_fresh_array(s.object_record_index);
    restore_fresh_array(s.object_selected);
    restore_fresh_array(s.object_step);
    restore_fresh_array(s.object_prev_step);
    restore_fresh_array(s.object_saved_selection);
    restore_fresh_array(s.object_mark);
    restore_fresh_array(s.object_fixed);
    restore_fresh_array(s.object_drawn);
    restore_fresh_array(s.object_snap_candidate);
    restore_fresh_array(s.object_selection_scratch);
    restore_fresh_array(s.object_index_ids);
    restore_fresh_buffer(s.point_buffer_x);
    restore_fresh_buffer(s.point_buffer_y);
    restore_fresh_buffer(s.point_buffer_2_x);
    restore_fresh_buffer(s.point_buffer_2_y);
    s.point_count = 0;
    s.undo_step_newest = 0;
    reset_object_store();  // capacities, counters, the current undo step, its floor and the step under way, named views
    forget_table_changes();
}

}  // namespace zk
