// A new position comes whole or not at all: it names no record and no step
// of an object that stood there before, and the spatial index's journal, a
// hint it can do without, never makes an insertion fail half-way.

#include <gtest/gtest.h>

#include "model/edits/creators.h"
#include "model/edits/undo.h"
#include "model/store/object_store.h"
#include "platform/message.h"
#include "creator_attributes.h"
#include "test_support.h"

namespace zk {
namespace {

class InsertAllOrNothing : public ::testing::Test {
protected:
    void SetUp() override {
        test::reset_model();
        reset_undo_history();
        take_shown_messages();
        begin_undo_step();
    }
    void TearDown() override { test::reset_model(); }
};

// After a deletion the arrays beyond the last position still hold what the
// objects there held: a new position must not take that over.
TEST_F(InsertAllOrNothing, ANewPositionNamesNoRecordOfAnEarlierObject) {
    const int32_t a = add_line_object(test::line_in(0), 0, 0, 10, 0);
    const int32_t b = add_line_object(test::line_in(0), 0, 5, 10, 5);
    stamp_new_object(a);
    stamp_new_object(b);
    const int32_t slot_b = store.object_record_index[size_t(b)];
    delete_object_at(a);  // b moves down to position 1
    ASSERT_EQ(store.object_count, 1);
    ASSERT_EQ(store.object_record_index[1], slot_b);

    const int32_t p = insert_position(kind_line);
    ASSERT_EQ(p, 2);
    EXPECT_EQ(store.object_record_index[2], 0);
    EXPECT_EQ(record_at<TLineData>(2), nullptr);
    EXPECT_EQ(get_object_step(2), 0);
    EXPECT_EQ(get_object_prev_step(2), 0);
    EXPECT_FALSE(is_object_live(2));
    EXPECT_NE(store.object_index_ids[2], store.object_index_ids[1]);
}

// In the middle of the store (the cursor below the last position) the same
// holds, and the objects above move up whole.
TEST_F(InsertAllOrNothing, ANewPositionMidStoreMovesTheOthersWhole) {
    for (int i = 0; i < 4; ++i) stamp_new_object(add_line_object(test::line_in(0), i, 0, i, 10));
    const int32_t slot_3 = store.object_record_index[3], slot_4 = store.object_record_index[4];
    const int32_t id_3 = store.object_index_ids[3];
    store.object_count = 2;  // the cursor after the second object
    const int32_t p = insert_position(kind_arc);
    store.object_count = store.object_positions_used;
    ASSERT_EQ(p, 3);
    EXPECT_EQ(store.object_positions_used, 5);
    EXPECT_EQ(get_object_kind(3), kind_arc);
    EXPECT_EQ(store.object_record_index[3], 0);
    EXPECT_EQ(get_object_step(3), 0);
    EXPECT_EQ(store.object_record_index[4], slot_3);
    EXPECT_EQ(store.object_record_index[5], slot_4);
    EXPECT_EQ(store.object_index_ids[4], id_3);
    EXPECT_TRUE(is_object_live(4));
    EXPECT_TRUE(is_object_live(5));
}

}  // namespace
}  // namespace zk
