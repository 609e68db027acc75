/*
 * Checks that the global store and program state can be put back to what a newly started program
 * has. For the store, one helper fills it with objects, flags, undo steps and buffer points,
 * restore_fresh_store clears it, and another helper compares the result with a store built from
 * scratch. For the program state, fields of different kinds are changed, reset and compared with a
 * newly constructed ProgramState. The last test covers copying the table of sub-layer names by
 * assignment.
 */
#include <gtest/gtest.h>

#include <iterator>
#include <memory>
#include <vector>

#include "model/edits/creators.h"
#include "model/state/state.h"
#include "model/store/fresh_start.h"
#include "model/store/object_store.h"
#include "test_support.h"
#include "view_lines.h"

using namespace zk;

namespace {

// Compares capacity, the hint for the lowest free slot and which slots are occupied, but not what
// the records contain.
template <class T>
void expect_same_table(const RecordTable<T>& restored, const RecordTable<T>& fresh, const char* name) {
    SCOPED_TRACE(name);
    // The loop below asks both tables about slots up to the fresh capacity, so the capacities have
    // to agree first. A failed ASSERT leaves just this function, and the caller goes on with the
    // next table.
    ASSERT_EQ(restored.capacity(), fresh.capacity());
    EXPECT_EQ(restored.lowest_free_hint(), fresh.lowest_free_hint());
    for (int32_t slot = 1; slot <= fresh.capacity(); ++slot)
        ASSERT_EQ(restored.occupied(slot), fresh.occupied(slot)) << "slot " << slot;
}

// Everything a caller of the store can see.
void expect_same_store(const ObjectStore& restored, const ObjectStore& fresh) {
    EXPECT_EQ(restored.object_count, fresh.object_count);
    EXPECT_EQ(restored.object_positions_used, fresh.object_positions_used);
    EXPECT_EQ(restored.object_capacity, fresh.object_capacity);
    // Comparing inside EXPECT_TRUE makes a failure name the field without printing its contents.
    EXPECT_TRUE(restored.object_kinds == fresh.object_kinds);
    EXPECT_TRUE(restored.object_record_index == fresh.object_record_index);
    EXPECT_TRUE(restored.object_selected == fresh.object_selected);
    EXPECT_TRUE(restored.object_step == fresh.object_step);
    EXPECT_TRUE(restored.object_prev_step == fresh.object_prev_step);
    EXPECT_TRUE(restored.object_saved_selection == fresh.object_saved_selection);
    EXPECT_TRUE(restored.object_mark == fresh.object_mark);
    EXPECT_TRUE(restored.object_fixed == fresh.object_fixed);
    EXPECT_TRUE(restored.object_drawn == fresh.object_drawn);
    EXPECT_TRUE(restored.object_snap_candidate == fresh.object_snap_candidate);
    EXPECT_TRUE(restored.object_selection_scratch == fresh.object_selection_scratch);
    expect_same_table(restored.line_records, fresh.line_records, "lines");
    expect_same_table(restored.arc_records, fresh.arc_records, "arcs");
    expect_same_table(restored.polygon_records, fresh.polygon_records, "polygons");
    expect_same_table(restored.bezier_records, fresh.bezier_records, "beziers");
    expect_same_table(restored.dimension_records, fresh.dimension_records, "dimensions");
    expect_same_table(restored.group_records, fresh.group_records, "groups");
    expect_same_table(restored.text_records, fresh.text_records, "texts");
    expect_same_table(restored.flowing_text_records, fresh.flowing_text_records, "flowing texts");
    expect_same_table(restored.bitmap_records, fresh.bitmap_records, "bitmaps");
    expect_same_table(restored.metafile_records, fresh.metafile_records, "metafiles");
    EXPECT_EQ(restored.undo_step_current, fresh.undo_step_current);
    EXPECT_EQ(restored.undo_step_newest, fresh.undo_step_newest);
}

// The point buffers are each thread's own, outside the store's copies: as a
// fresh start leaves them, empty and all zeros.
void expect_fresh_point_buffers() {
    const std::vector<double> zeros(point_buffer_capacity, 0.0);
    EXPECT_EQ(int(store.point_count), 0);
    // The casts reach the vector behind each buffer, so the comparison covers its size as well as
    // its values.
    for (const std::vector<double>* b : {&static_cast<std::vector<double>&>(store.point_buffer_x),
                                        &static_cast<std::vector<double>&>(store.point_buffer_y),
                                        &static_cast<std::vector<double>&>(store.point_buffer_2_x),
                                        &static_cast<std::vector<double>&>(store.point_buffer_2_y)})
        EXPECT_TRUE(*b == zeros);
}

// The store as a fresh start builds it, compared with the global one.
void expect_store_as_at_start() {
    // Checked first, while nothing has touched the buffers since the restore; moving the store
    // aside would not keep them.
    expect_fresh_point_buffers();
    // reset_object_store works on the global store, so the restored one is moved into a local
    // first. The global is then assigned a new ObjectStore, because a moved-from object cannot be
    // relied on to be empty.
    ObjectStore restored = std::move(store);
    store = ObjectStore{};
    reset_object_store();
    expect_same_store(restored, store);
}

// A used store: objects of several kinds with flags and undo steps, filled
// point buffers, and (when `beyond_one_step`) more positions and line records
// than a fresh store holds.
void use_the_store(bool beyond_one_step) {
    state.layers.current_layer = 1;
    state.layers.current_sub_layer = 1;
    const int lines = beyond_one_step ? 70000 : 5;
    // At least five lines are needed so that positions 1 to 5, which get the flags and steps
    // below, are lines in both modes.
    for (int i = 0; i < lines; ++i) test::add_view_line(0, i, 0, i + 1, 1);
    test::add_view_arc(0, 0, 0, 5, 5, 0, 90, 0);
    test::add_view_bezier(0, {0, 0}, {1, 1}, {2, 1}, {3, 0});
    set_object_selected(1, 1);
    set_object_fixed(2, 1);
    set_object_mark(3, 7);
    set_object_drawn(4, 1);
    set_snap_candidate(5, 1);
    set_object_step(1, 3);
    set_object_prev_step(2, 2);
    // Set directly, without real edits; the object steps 3 and 2 given above stay below the
    // current step 4.
    store.undo_step_current = store.undo_step_newest = 4;
    point_buffer_append(1.5, 2.5);
    // These writes go by index and do not change point_count, so a leftover here shows up only in
    // the comparison with all zeros.
    store.point_buffer_2_x[9] = 3;
    store.point_buffer_2_y[9] = 4;
}

TEST(FreshStartTest, RestoredStoreIsTheStoreOfAFreshStart) {
    for (bool beyond_one_step : {false, true}) {
        SCOPED_TRACE(beyond_one_step ? "grown beyond one step" : "within one step");
        // The second round has to start from an empty model, since use_the_store addresses its
        // objects by fixed positions.
        test::reset_model();
        use_the_store(beyond_one_step);
        restore_fresh_store();
        expect_store_as_at_start();
        // And the restored store serves like a fresh one.
        EXPECT_EQ(test::add_view_line(0, 0, 0, 1, 1), 1);
        EXPECT_EQ(store.object_record_index[1], 1);
    }
}

TEST(FreshStartTest, ResetProgramStateUndoesEveryKindOfField) {
    const auto fresh_state = std::make_unique<ProgramState>();
    const ProgramState& fresh = *fresh_state;
    // One change for each kind of field: a plain number, a string with memory of its own, an entry
    // in a nested table, a list that was resized and a list that was appended to.
    state.layers.current_layer = 9;
    state.sheet.display_unit_name = "a text longer than the short-string buffer of the library";
    state.layers.sub_layer_names[3][4] = "Teil";
    state.selection.grip_points.resize(40000);
    state.selection.grip_points[100] = TPointD{5, 6};
    state.document.texture_names.push_back("holz.bmp");
    reset_program_state();
    EXPECT_EQ(state.layers.current_layer, fresh.layers.current_layer);
    EXPECT_EQ(state.sheet.display_unit_name, fresh.sheet.display_unit_name);
    EXPECT_EQ(state.layers.sub_layer_names, fresh.layers.sub_layer_names);
    EXPECT_EQ(state.selection.grip_points.size(), fresh.selection.grip_points.size());
    // The comparison of sizes would also pass if both lists had the same entries; this shows that
    // a fresh one has none.
    EXPECT_TRUE(state.selection.grip_points.empty());
    EXPECT_TRUE(state.document.texture_names.empty());
}

}  // namespace

TEST(FreshStartTest, SubLayerNamesCopyEveryPairOfNames) {
    // A copy leaves pairs of empty names alone: every other pair must still
    // come out as the source has it.
    struct Case { const char* to; const char* from; };
    // A name over an empty entry, an empty entry over a name, a name over another name, and two
    // empty ones. The second is the delicate one: a copy that skipped every empty source name
    // would leave "Alt" standing.
    const Case cases[] = {{"", "Teil"}, {"Alt", ""}, {"Alt", "Neu"}, {"", ""}};
    SubLayerNames to, from;
    for (size_t i = 0; i < std::size(cases); ++i) {
        // Each case has its own row and column, [1][2] up to [4][5], so a name copied to a wrong
        // place is noticed.
        to[i + 1][i + 2] = cases[i].to;
        from[i + 1][i + 2] = cases[i].from;
    }
    to = from;
    for (size_t i = 0; i < std::size(cases); ++i) EXPECT_EQ(to[i + 1][i + 2], cases[i].from) << i;
    EXPECT_EQ(to, from);
}
