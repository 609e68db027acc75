#include <gtest/gtest.h>

#include "model/edits/creators.h"
#include "model/selection/selection.h"
#include "model/state/state.h"
#include "model/store/object_store.h"
#include "test_support.h"
#include "view_lines.h"

using namespace zk;

namespace {

class ObjectStoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        test::reset_model();
        state.layers.current_layer = 1;
        state.layers.current_sub_layer = 1;
    }

    // A line whose x1 identifies it, stamped live and optionally selected.
    int32_t line(double id, bool selected = false) {
        int32_t p = test::add_view_line(0, id, 0, id + 1, 1);
        stamp_new_object(p);
        if (selected) {
            set_object_selected(p, 1);
            state.selection.something_selected = 1;
        }
        return p;
    }

    double id_at(int32_t p) { return record_at<TLineData>(p)->x1; }

    std::vector<double> ids() {
        std::vector<double> v;
        for (int32_t p = 1; p <= store.object_count; ++p) v.push_back(id_at(p));
        return v;
    }
};

TEST_F(ObjectStoreTest, FirstObjectTakesPositionAndSlotOne) {
    EXPECT_EQ(store.object_capacity, position_growth_step);
    EXPECT_EQ(store.line_records.capacity(), 32767);
    EXPECT_EQ(store.group_records.capacity(), 4095);
    int32_t p = line(7);
    EXPECT_EQ(p, 1);
    EXPECT_EQ(store.object_record_index[1], 1);
    EXPECT_EQ(get_object_kind(1), kind_line);
}

TEST_F(ObjectStoreTest, MidInsertionMovesEveryLaterPositionWithItsState) {
    for (int i = 1; i <= 5; ++i) line(i);
    set_object_selected(3, 1);
    set_object_fixed(4, 1);
    set_object_step(5, 9);
    set_object_prev_step(5, -2);
    store.object_saved_selection[3] = 1;

    store.object_count = 2;  // insert after position 2
    int32_t p = test::add_view_arc(0, 10, 10, 5, 5, 0, 360, 0);
    store.object_count = store.object_positions_used;

    EXPECT_EQ(p, 3);
    EXPECT_EQ(store.object_count, 6);
    EXPECT_EQ(get_object_kind(3), kind_arc);
    EXPECT_FALSE(is_object_selected(3));
    EXPECT_FALSE(is_object_fixed(3));
    EXPECT_EQ(get_object_mark(3), 0);
    EXPECT_EQ(store.object_saved_selection[3], 0);
    EXPECT_EQ(id_at(4), 3);
    EXPECT_TRUE(is_object_selected(4));
    EXPECT_EQ(store.object_saved_selection[4], 1);
    EXPECT_TRUE(is_object_fixed(5));
    EXPECT_EQ(get_object_step(6), 9);
    EXPECT_EQ(get_object_prev_step(6), -2);
    EXPECT_EQ(id_at(6), 5);
    EXPECT_EQ(record_at<tbogendaten>(3)->radius_x, 5);
}

TEST_F(ObjectStoreTest, PositionArraysGrowPastTheirCapacityWithClearFlags) {
    // The 65535th object fills the first step and grows the arrays.
    for (int32_t i = 0; i < position_growth_step; ++i) line(i);
    EXPECT_EQ(store.object_capacity, 2 * position_growth_step);
    int32_t p = line(99999);
    EXPECT_EQ(p, position_growth_step + 1);
    for (int32_t q = p + 1; q <= store.object_capacity; q += 4099) {
        EXPECT_FALSE(is_object_selected(q));
        EXPECT_FALSE(is_object_fixed(q));
        EXPECT_EQ(get_object_mark(q), 0);
        EXPECT_FALSE(is_object_drawn(q));
        EXPECT_FALSE(is_snap_candidate(q));
    }
    EXPECT_EQ(id_at(1), 0);
    EXPECT_EQ(id_at(p), 99999);
}

TEST_F(ObjectStoreTest, RecordTablesGrowByTheirOwnStep) {
    for (int i = 0; i < 32767; ++i) line(i);
    EXPECT_EQ(store.line_records.capacity(), 32767);
    line(1);
    EXPECT_EQ(store.line_records.capacity(), 2 * 32767);
    EXPECT_EQ(store.object_record_index[size_t(store.object_count)], 32768);

    for (int i = 0; i < 1024; ++i) {
        store.point_count = 0;
        point_buffer_append(0, 0);
        point_buffer_append(1, 1);
        stamp_new_object(test::add_view_polygon());
    }
    EXPECT_EQ(store.polygon_records.capacity(), 2 * 1023);
}

// Which slots hold a record is kept apart from the records: slots on both
// sides of a 64-slot word and at a chunk's end, records with storage of
// their own (under the sanitizers a record not destroyed is a leak), and a
// chunk taken again after a reset starts empty.
TEST(RecordTableTest, SlotsHoldRecordsUntilFreedAcrossWordsAndChunks) {
    RecordTable<Ttextdaten> table;
    const int32_t step = table.step();
    table.grow();
    table.grow();
    const std::string long_text(100, 'x');  // beyond the string's inline room
    for (const int32_t slot : {1, 64, 65, step, step + 1, 2 * step}) {
        ASSERT_FALSE(table.occupied(slot)) << slot;
        EXPECT_EQ(table.get(slot), nullptr);
        table.emplace(slot).text = long_text + std::to_string(slot);
        ASSERT_TRUE(table.occupied(slot)) << slot;
        EXPECT_EQ(table.get(slot)->text, long_text + std::to_string(slot));
    }
    EXPECT_FALSE(table.occupied(63));
    EXPECT_FALSE(table.occupied(66));
    EXPECT_FALSE(table.occupied(0));
    EXPECT_FALSE(table.occupied(2 * step + 1));

    table.emplace(64).text = "neu";  // a record put over one replaces it
    EXPECT_EQ(table.get(64)->text, "neu");
    EXPECT_EQ(table.get(64)->height, Ttextdaten{}.height);
    table.free(65);
    EXPECT_FALSE(table.occupied(65));
    EXPECT_EQ(table.lowest_free_hint(), 1);
    table.free(65);  // freeing an empty slot changes nothing
    EXPECT_TRUE(table.occupied(64));

    table.reset_capacity();
    EXPECT_EQ(table.capacity(), 0);
    table.grow();
    for (int32_t slot = 1; slot <= step; ++slot) ASSERT_FALSE(table.occupied(slot)) << slot;
    table.emplace(3).text = long_text;
    table.free_all();
    EXPECT_FALSE(table.occupied(3));
    table.emplace(step).text = long_text;  // left for the table's destructor
}

// A table growing chunk after chunk takes chunks made ready beside it: each
// starts empty, holds its records at both of its ends, and counts as the
// table's storage once taken; after a reset the chunks held come first.
TEST(RecordTableTest, ChunksMadeReadyAheadStartEmptyAndKeepTheirRecords) {
    RecordTable<Ttextdaten> table;
    const int32_t step = table.step();
    constexpr int32_t chunks = 6;
    for (int32_t c = 0; c < chunks; ++c) {
        table.grow();
        ASSERT_EQ(table.capacity(), (c + 1) * step);
        EXPECT_EQ(table.storage_bytes(), size_t(c + 1) * RecordTable<Ttextdaten>::step_bytes());
        for (const int32_t slot : {c * step + 1, c * step + 64, (c + 1) * step}) {
            ASSERT_FALSE(table.occupied(slot)) << slot;
            table.emplace(slot).text = std::string(40, 'a' + char(c)) + std::to_string(slot);
        }
        for (int32_t slot = c * step + 2; slot < (c + 1) * step; ++slot)
            if (slot != c * step + 64) ASSERT_FALSE(table.occupied(slot)) << slot;
    }
    for (int32_t c = 0; c < chunks; ++c)
        for (const int32_t slot : {c * step + 1, c * step + 64, (c + 1) * step}) {
            ASSERT_NE(table.get(slot), nullptr) << slot;
            EXPECT_EQ(table.get(slot)->text, std::string(40, 'a' + char(c)) + std::to_string(slot));
        }

    table.reset_capacity();
    for (int32_t c = 0; c < chunks + 3; ++c) table.grow();
    EXPECT_EQ(table.storage_bytes(), size_t(chunks + 3) * RecordTable<Ttextdaten>::step_bytes());
    for (int32_t slot = 1; slot <= (chunks + 3) * step; ++slot) ASSERT_FALSE(table.occupied(slot)) << slot;
    table.emplace((chunks + 3) * step).text = std::string(100, 'z');  // left for the table's destructor
}

TEST_F(ObjectStoreTest, DeleteSelectedRemovesSeparateRunsAndKeepsOrder) {
    for (int i = 1; i <= 8; ++i) line(i, i == 2 || i == 3 || i == 6 || i == 8);
    set_object_fixed(4, 1);
    delete_selected_objects();
    EXPECT_EQ(ids(), (std::vector<double>{1, 4, 5, 7}));
    EXPECT_EQ(store.object_positions_used, 4);
    EXPECT_TRUE(is_object_fixed(2));
    EXPECT_EQ(state.selection.something_selected, 0);
    EXPECT_EQ(state.selection.selection_box.min_x, 1000000);
    // The freed slots are empty and reused.
    EXPECT_EQ(store.line_records.get(2), nullptr);
    EXPECT_EQ(store.line_records.get(8), nullptr);
    for (int32_t p = 1; p <= 4; ++p) EXPECT_FALSE(is_object_selected(p));
    // A line searches from the slot of the line before it: the last one
    // holds slot 7, so the next line takes freed slot 8, and the one after
    // it (searching from 8) the first slot never used.
    EXPECT_EQ(store.object_record_index[size_t(store.object_count)], 7);
    const int32_t reused = line(20);
    EXPECT_EQ(store.object_record_index[size_t(reused)], 8);
    EXPECT_EQ(id_at(reused), 20);
    EXPECT_EQ(store.object_record_index[size_t(line(21))], 9);
    EXPECT_EQ(store.line_records.capacity(), 32767);
}

TEST_F(ObjectStoreTest, FreedSlotsAreTakenAgainLowestFirst) {
    // Arcs search from slot 1: the first empty slot wins, however many
    // slots after it were used or freed.
    for (int i = 1; i <= 6; ++i) stamp_new_object(test::add_view_arc(0, i, 0, 1, 1, 0, 360, 0));
    for (int32_t p : {5, 2, 4}) set_object_selected(p, 1);
    state.selection.something_selected = 1;
    delete_selected_objects();
    ASSERT_EQ(store.object_count, 3);
    for (int32_t freed : {2, 4, 5}) EXPECT_FALSE(store.arc_records.occupied(freed)) << freed;

    for (int32_t want : {2, 4, 5, 7}) {
        const int32_t p = test::add_view_arc(0, 100 + want, 0, 1, 1, 0, 360, 0);
        stamp_new_object(p);
        ASSERT_GT(p, 0);
        EXPECT_EQ(store.object_record_index[size_t(p)], want);
        EXPECT_EQ(record_at<tbogendaten>(p)->centre_x, 100 + want);  // a fresh record in the old slot
    }
    // The same after removing a single object.
    delete_object_at(1);
    const int32_t p = test::add_view_arc(0, 200, 0, 1, 1, 0, 360, 0);
    EXPECT_EQ(store.object_record_index[size_t(p)], 1);
    EXPECT_EQ(store.arc_records.capacity(), store.arc_records.step());
}

TEST_F(ObjectStoreTest, DeleteSelectedWithNothingSelectedOnlyResetsTheBox) {
    line(1);
    line(2);
    set_object_selected(2, 1);  // flag set but something_selected is 0
    state.selection.selection_box = TBox{1, 2, 3, 4};
    delete_selected_objects();
    EXPECT_EQ(store.object_count, 2);
    EXPECT_EQ(state.selection.selection_box.max_x, -1000000);
    EXPECT_FALSE(is_object_selected(2));  // dropped by deselect_all
}

TEST_F(ObjectStoreTest, DeleteObjectAt) {
    delete_object_at(1);  // empty store
    EXPECT_EQ(store.object_count, 0);
    for (int i = 1; i <= 3; ++i) line(i);
    delete_object_at(0);
    EXPECT_EQ(store.object_count, 3);
    delete_object_at(2);
    EXPECT_EQ(ids(), (std::vector<double>{1, 3}));
    delete_object_at(2);  // last position
    EXPECT_EQ(ids(), (std::vector<double>{1}));
    EXPECT_EQ(store.object_positions_used, 1);
}

TEST_F(ObjectStoreTest, GroupEndHasNoRecordToFree) {
    line(1);
    int32_t p = insert_position(kind_group_end);
    store.object_record_index[size_t(p)] = 1;  // must not free line slot 1
    free_object_record(p);
    EXPECT_NE(store.line_records.get(1), nullptr);
}

TEST_F(ObjectStoreTest, ClearFreesEveryRecordOfEveryKind) {
    line(1);
    test::add_view_arc(0, 0, 0, 1, 1, 0, 90, 0);
    test::add_view_bezier(0, {0, 0}, {1, 1}, {2, 2}, {3, 3});
    test::add_view_dimension(2, 0, {0, 0}, {5, 0}, {0, 1}, {0, 0}, {0, 0});
    test::add_view_text("a", "Arial", 1, 1, 3.5f, 0, 0, {}, 0);
    state.text.text_lines[1] = "x";
    test::add_view_flowing_text("Arial", 1, 0, 0, 10, 3, 0, 0, 0, 0, 0, 0, 0, 100);
    test::add_view_metafile(0, "EMF", {0, 0}, {1, 0}, {0, 1});
    point_buffer_append(0, 0);
    test::add_view_spline();
    for (int32_t p = 1; p <= store.object_count; ++p) set_object_selected(p, 1);
    state.selection.something_selected = 1;
    clear_all_objects();
    EXPECT_EQ(store.object_count, 0);
    EXPECT_EQ(state.selection.something_selected, 0);
    EXPECT_FALSE(store.line_records.occupied(1));
    EXPECT_FALSE(store.arc_records.occupied(1));
    EXPECT_FALSE(store.bezier_records.occupied(1));
    EXPECT_FALSE(store.dimension_records.occupied(1));
    EXPECT_FALSE(store.text_records.occupied(1));
    EXPECT_FALSE(store.flowing_text_records.occupied(1));
    EXPECT_FALSE(store.metafile_records.occupied(1));
    EXPECT_FALSE(store.polygon_records.occupied(1));
    EXPECT_FALSE(is_object_selected(1));

    reset_object_store();
    EXPECT_EQ(line(5), 1);
    EXPECT_EQ(store.object_record_index[1], 1);
    EXPECT_EQ(store.undo_step_current, 0);
}

TEST_F(ObjectStoreTest, PointBufferRefusesPastItsCapacity) {
    for (int i = 0; i < point_buffer_capacity; ++i) ASSERT_TRUE(point_buffer_append(i, i));
    EXPECT_FALSE(point_buffer_append(1, 1));
    EXPECT_EQ(store.point_count, point_buffer_capacity);
    state.attributes.current_line_style = -1;  // a filled outline gets its closing point in the spare entry
    int32_t p = test::add_view_polygon();
    ASSERT_GT(p, 0);
    EXPECT_EQ(record_at<Tpolygondaten>(p)->count, point_buffer_capacity + 1);
}

}  // namespace
