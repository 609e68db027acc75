/*
 * Tests moving objects to the front or back of the drawing order, grouping and ungrouping, and
 * deleting layers, with undo and redo of these. The order is the position in the store: position 1
 * is the back, the highest position the front. The fixture builds small drawings with line, start
 * and end, selects by id or by position, runs one operation and compares lists of ids in store
 * order. Some tests call the plain operation and look at all positions; those that call a command
 * look at the live objects and step through the undo history.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include <string>
#include <vector>

#include "model/edits/creators.h"
#include "model/edits/drawing_order.h"
#include "model/edits/undo.h"
#include "model/edits/undo_commands.h"
#include "model/selection/selection.h"
#include "model/state/services.h"
#include "model/state/state.h"
#include "model/store/accessors.h"
#include "model/store/groups.h"
#include "model/store/object_store.h"
#include "test_support.h"
#include "view_lines.h"

using namespace zk;

namespace {

// Objects are told apart by an id: a line's x1, a group start's name "S<id>",
// a group end shows as -1.
class DrawingOrder : public ::testing::Test {
protected:
    // The model is reset before its settings are changed, and the undo step is opened last, so
    // that the objects a test adds are stamped within an open step.
    void SetUp() override {
        test::reset_model();
        services = Services{};
        undo_state = UndoState{};
        reset_undo_history();
        state.layers.current_layer = 1;
        state.layers.current_sub_layer = 1;
        // Every layer shows its first sub-layer, as the program's layers do.
        state.layers.layer_active_sub_layer.fill(1);
        begin_undo_step();
    }
    void TearDown() override { services = Services{}; }

    // A new object takes its layer, sub-layer and line style from the current settings, so these
    // are set first and put back to 1 afterwards. Line id runs from x = id to x = id + 1, which
    // lets x1 serve as the id and gives the boxes their known widths.
    int32_t line(int id, uint8_t layer = 1, uint8_t sub_layer = 1, int8_t style = 1) {
        state.layers.current_layer = layer;
        state.layers.current_sub_layer = sub_layer;
        state.attributes.current_line_style = style;
        const int32_t p = test::add_view_line(0, id, 0, id + 1, 1);
        stamp_new_object(p);
        state.layers.current_layer = 1;
        state.layers.current_sub_layer = 1;
        state.attributes.current_line_style = 1;
        return p;
    }
    // The name carries the id: start(7) makes "S7", which id_at turns into 1007. The sub-layer is
    // left as it is currently set.
    int32_t start(int id, uint8_t layer = 1) {
        state.attributes.next_group_name = "S" + std::to_string(id);
        state.layers.current_layer = layer;
        const int32_t p = insert_group_start();
        stamp_new_object(p);
        state.layers.current_layer = 1;
        return p;
    }
    int32_t end() {
        const int32_t p = insert_group_end();
        stamp_new_object(p);
        return p;
    }

    static int id_at(int32_t p) {
        switch (get_object_kind(p)) {
            case kind_group_start: return 1000 + std::stoi(record_at<tgruppendaten>(p)->name.substr(1));
            case kind_group_end: return -1;
            default: return int(record_at<TLineData>(p)->x1);
        }
    }
    std::vector<int> live_ids() {
        std::vector<int> v;
        for (int32_t p = 1; p <= store.object_count; ++p)
            if (is_object_live(p)) v.push_back(id_at(p));
        return v;
    }
    // Unlike live_ids, this takes in positions whose object is no longer live, so it also shows
    // whether an operation left something behind in the store.
    std::vector<int> all_ids() {
        std::vector<int> v;
        for (int32_t p = 1; p <= store.object_count; ++p) v.push_back(id_at(p));
        return v;
    }
    std::vector<int> selected_ids() {
        std::vector<int> v;
        for (int32_t p = 1; p <= store.object_count; ++p)
            if (is_object_selected(p)) v.push_back(id_at(p));
        return v;
    }
    // Adds to the selection and clears nothing, so a test that wants a new selection calls
    // deselect first. An id of -1 would select all live end markers at once.
    void select_ids(std::vector<int> ids) {
        for (int32_t p = 1; p <= store.object_count; ++p)
            if (is_object_live(p))
                for (int id : ids)
                    if (id_at(p) == id) set_object_selected(p, 1);
        state.selection.something_selected = 1;
    }
    // Gives the first live match, or 0 if there is none. Positions count from 1, so 0 is not an
    // object. Look an id up again after each operation that reorders the store.
    int32_t position_of(int id) {
        for (int32_t p = 1; p <= store.object_count; ++p)
            if (is_object_live(p) && id_at(p) == id) return p;
        return 0;
    }
    void deselect() { deselect_all_quiet(); }
    // Counts the records in use, those held by the undo history included. Slots count from 1 up to
    // and including the capacity.
    int32_t occupied_slots(auto& table) {
        int32_t n = 0;
        for (int32_t s = 1; s <= table.capacity(); ++s) n += table.occupied(s) ? 1 : 0;
        return n;
    }
    // Runs to object_positions_used and not to object_count, so that the result can be set against
    // the records in use in the whole store.
    int32_t count_kind(TObjectKind k) {
        int32_t n = 0;
        for (int32_t p = 1; p <= store.object_positions_used; ++p) n += get_object_kind(p) == k ? 1 : 0;
        return n;
    }
    uint8_t layer_of(int id) { return record_at<TLineData>(position_of(id))->layer; }
    // Group markers pair up over every position, the history's included.
    static bool markers_balanced() {
        int balance = 0;
        for (int32_t p = 1; p <= store.object_count; ++p) {
            if (get_object_kind(p) == kind_group_start) ++balance;
            // An end before its start takes the balance below zero. The final count alone would
            // miss this: an end followed by a start also adds up to 0.
            if (get_object_kind(p) == kind_group_end && --balance < 0) return false;
        }
        return balance == 0;
    }
    uint8_t sub_layer_of(int id) { return record_at<TLineData>(position_of(id))->sub_layer; }
};

TEST_F(DrawingOrder, RunsMoveToTheFrontOrBackInTheirOrderWithTheirFlags) {
    struct Case {
        const char* name;
        std::vector<int> selected;
        bool front;
        std::vector<int> expected;
    };
    const std::vector<Case> cases = {
        {"scattered runs to front", {2, 3, 6, 9}, true, {1, 4, 5, 7, 8, 10, 2, 3, 6, 9}},
        {"scattered runs to back", {2, 3, 6, 9}, false, {2, 3, 6, 9, 1, 4, 5, 7, 8, 10}},
        {"first one to front", {1}, true, {2, 3, 4, 5, 6, 7, 8, 9, 10, 1}},
        {"last one to back", {10}, false, {10, 1, 2, 3, 4, 5, 6, 7, 8, 9}},
        {"all to front", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, true, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}},
    };
    // SetUp ran once for the whole test, so each case resets the model and the history itself and
    // opens a new step before it adds lines.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::reset_model();
        reset_undo_history();
        begin_undo_step();
        for (int id = 1; id <= 10; ++id) line(id);
        select_ids(c.selected);
        for (int id : c.selected) {
            set_object_fixed(position_of(id), 1);
            set_object_mark(position_of(id), 2);
        }
        set_object_step(position_of(c.selected[0]), 1);
        // The previous step has to travel with the object: -7 is looked up by id at the new
        // position after the move.
        set_object_prev_step(position_of(c.selected[0]), -7);
        if (c.front)
            bring_selection_to_front();
        else
            send_selection_to_back();
        EXPECT_EQ(all_ids(), c.expected);
        EXPECT_EQ(selected_ids().size(), c.selected.size());
        for (int id : c.selected) {
            EXPECT_TRUE(is_object_fixed(position_of(id)));
            EXPECT_EQ(get_object_mark(position_of(id)), 2);
        }
        EXPECT_EQ(get_object_prev_step(position_of(c.selected[0])), -7);
        for (int id = 1; id <= 10; ++id) {
            const bool sel = std::find(c.selected.begin(), c.selected.end(), id) != c.selected.end();
            EXPECT_EQ(is_object_fixed(position_of(id)), sel) << id;
        }
    }
}

TEST_F(DrawingOrder, ALongRunKeepsItsOrder) {
    for (int id = 1; id <= 3000; ++id) line(id);
    for (int32_t p = 100; p < 2600; ++p) set_object_selected(p, 1);
    state.selection.something_selected = 1;
    bring_selection_to_front();
    const std::vector<int> ids = all_ids();
    ASSERT_EQ(ids.size(), 3000u);
    for (int i = 0; i < 99; ++i) EXPECT_EQ(ids[size_t(i)], i + 1);
    for (int i = 99; i < 500; ++i) ASSERT_EQ(ids[size_t(i)], i + 2500 + 1);
    for (int i = 500; i < 3000; ++i) ASSERT_EQ(ids[size_t(i)], i - 500 + 100);
}

TEST_F(DrawingOrder, CommandsAreOneUndoStepAndNothingWhenAlreadyInPlace) {
    for (int id = 1; id <= 5; ++id) line(id);
    state.document.drawing_modified = 0;
    const int8_t step = store.undo_step_current;
    select_ids({4, 5});
    EXPECT_FALSE(bring_selection_to_front_command());
    deselect();
    select_ids({1, 2});
    EXPECT_FALSE(send_selection_to_back_command());
    EXPECT_EQ(store.undo_step_current, step);
    EXPECT_EQ(state.document.drawing_modified, 0);

    EXPECT_TRUE(bring_selection_to_front_command());
    deselect();
    EXPECT_EQ(live_ids(), (std::vector<int>{3, 4, 5, 1, 2}));
    EXPECT_EQ(state.document.drawing_modified, 1);
    select_ids({5});
    EXPECT_TRUE(send_selection_to_back_command());
    deselect();
    EXPECT_EQ(live_ids(), (std::vector<int>{5, 3, 4, 1, 2}));
    undo_step();
    EXPECT_EQ(live_ids(), (std::vector<int>{3, 4, 5, 1, 2}));
    undo_step();
    EXPECT_EQ(live_ids(), (std::vector<int>{1, 2, 3, 4, 5}));
    redo_step();
    redo_step();
    EXPECT_EQ(live_ids(), (std::vector<int>{5, 3, 4, 1, 2}));
}

TEST_F(DrawingOrder, WholeGroupsMoveAcrossOtherGroupsIntact) {
    // 1 [S7 2 [S8 3 E] E] 4 [S9 5 E] 6
    line(1);
    start(7);
    line(2);
    start(8);
    line(3);
    end();
    end();
    line(4);
    start(9);
    line(5);
    end();
    line(6);
    const int32_t n = store.object_count;
    // The outer group 7 and line 6 to the front; group 9 stays between.
    for (int32_t p = 2; p <= 7; ++p) set_object_selected(p, 1);
    set_object_selected(n, 1);
    state.selection.something_selected = 1;
    bring_selection_to_front();
    EXPECT_EQ(all_ids(), (std::vector<int>{1, 4, 1009, 5, -1, 1007, 2, 1008, 3, -1, -1, 6}));
    // The selection moved along with the objects and has to go before the next one is made by
    // position. Group 9 now stands on positions 3 to 5.
    deselect();
    // Group 9 to the back, in front of everything.
    for (int32_t p = 3; p <= 5; ++p) set_object_selected(p, 1);
    state.selection.something_selected = 1;
    send_selection_to_back();
    EXPECT_EQ(all_ids(), (std::vector<int>{1009, 5, -1, 1, 4, 1007, 2, 1008, 3, -1, -1, 6}));
    deselect();
    // A member inside a group moves within the order as it stands: the
    // command's undo step brings the old order back.
    select_ids({3});
    ASSERT_TRUE(bring_selection_to_front_command());
    deselect();
    EXPECT_EQ(live_ids(), (std::vector<int>{1009, 5, -1, 1, 4, 1007, 2, 1008, -1, -1, 6, 3}));
    undo_step();
    EXPECT_EQ(live_ids(), (std::vector<int>{1009, 5, -1, 1, 4, 1007, 2, 1008, 3, -1, -1, 6}));
}

TEST_F(DrawingOrder, GroupThenUngroupRoundTrip) {
    for (int id = 1; id <= 4; ++id) line(id);
    // Baseline for the record count at the end, taken before the first marker of this test exists.
    const int32_t groups_before = occupied_slots(store.group_records);
    select_ids({2, 3});
    state.attributes.next_group_name = "S5";
    ASSERT_TRUE(group_selection_command());
    EXPECT_EQ(live_ids(), (std::vector<int>{1, 4, 1005, 2, 3, -1}));
    EXPECT_EQ(selected_ids(), (std::vector<int>{1005, 2, 3, -1}));
    // The group's box is the selection's box.
    const tgruppendaten* g = record_at<tgruppendaten>(position_of(1005));
    EXPECT_DOUBLE_EQ(g->min_x, 2);
    EXPECT_DOUBLE_EQ(g->max_x, 4);

    ASSERT_TRUE(ungroup_selection_command());
    // Ungrouping takes the markers away but does not put the lines back where they stood before
    // the grouping; undo does that.
    EXPECT_EQ(live_ids(), (std::vector<int>{1, 4, 2, 3}));
    EXPECT_EQ(state.selection.something_selected, 0);

    undo_step();
    EXPECT_EQ(live_ids(), (std::vector<int>{1, 4, 1005, 2, 3, -1}));
    undo_step();
    EXPECT_EQ(live_ids(), (std::vector<int>{1, 2, 3, 4}));
    redo_step();
    redo_step();
    EXPECT_EQ(live_ids(), (std::vector<int>{1, 4, 2, 3}));
    // Every record belongs to a position: none was left behind by the markers
    // that went.
    EXPECT_EQ(occupied_slots(store.group_records), groups_before + count_kind(kind_group_start));
    EXPECT_EQ(occupied_slots(store.line_records), count_kind(kind_line));
}

TEST_F(DrawingOrder, GroupingLeavesGuideLinesOutAndCanLeaveItsStartUnselected) {
    line(1);
    line(2, 1, 1, 55);  // guide line
    line(3);
    line(4, 1, 1, 60);
    select_ids({2, 4});
    EXPECT_FALSE(group_selection());
    EXPECT_EQ(all_ids(), (std::vector<int>{1, 2, 3, 4}));

    select_ids({1, 2, 3});
    state.attributes.next_group_name = "S9";
    ASSERT_TRUE(group_selection(true));
    EXPECT_EQ(all_ids(), (std::vector<int>{2, 4, 1009, 1, 3, -1}));
    EXPECT_EQ(selected_ids(), (std::vector<int>{2, 4, 1, 3, -1}));
    // New markers have to carry the current step, or undo could not tell that they came with it.
    // There is one end marker, so -1 finds the right one.
    EXPECT_EQ(get_object_step(position_of(1009)), store.undo_step_current);
    EXPECT_EQ(get_object_step(position_of(-1)), store.undo_step_current);
}

TEST_F(DrawingOrder, UngroupDissolvesTheOuterLevelOnly) {
    // [S1 10 [S2 11 E] wall: aux line 12, wall line 13 E]
    start(1);
    line(10);
    start(2);
    line(11);
    end();
    const int32_t aux = line(12);
    // The line is added as an ordinary one and its kind changed afterwards. The record remains a
    // line record, which is why id_at can still read it.
    set_object_kind(aux, kind_wall_aux_line);
    const int32_t wall = line(13);
    set_object_kind(wall, kind_wall_line);
    end();
    const int32_t lines_before = occupied_slots(store.line_records);
    const int32_t groups_before = occupied_slots(store.group_records);
    for (int32_t p = 1; p <= store.object_count; ++p) set_object_selected(p, 1);
    state.selection.something_selected = 1;
    ungroup_selection();
    // Of eight objects five remain: the outer start, its end and the auxiliary line are gone. The
    // inner group stays whole, and the wall line becomes an ordinary line.
    EXPECT_EQ(all_ids(), (std::vector<int>{10, 1002, 11, -1, 13}));
    EXPECT_EQ(get_object_kind(position_of(13)), kind_line);
    EXPECT_EQ(selected_ids(), std::vector<int>{});
    // The records of the removed group start and auxiliary line are freed.
    EXPECT_EQ(occupied_slots(store.line_records), lines_before - 1);
    EXPECT_EQ(occupied_slots(store.group_records), groups_before - 1);
}

TEST_F(DrawingOrder, RenumberingMovesTheSelectedObjectsOnly) {
    for (int k = 1; k <= 6; ++k) state.layers.layer_names[size_t(k)] = "E" + std::to_string(k);
    state.layers.layer_names[64] = "E64";
    // Line n stands on layer n and sub-layer n, so each expected number below can be read off its
    // id.
    for (int layer = 1; layer <= 6; ++layer) line(layer, uint8_t(layer), uint8_t(layer));
    line(20, 64, 64);
    line(30, 5, 6);  // not selected: it keeps its numbers
    select_ids({1, 2, 3, 4, 5, 6, 20});
    // Numbers above 3 go down by one: 4 becomes 3, 6 becomes 5, and 64 becomes 63. Numbers up to 3
    // stay.
    renumber_layers_after_delete(3);
    EXPECT_EQ(layer_of(1), 1);
    EXPECT_EQ(layer_of(2), 2);
    EXPECT_EQ(layer_of(3), 3);  // left standing on the deleted number: on the layer that takes it
    EXPECT_EQ(layer_of(4), 3);
    EXPECT_EQ(layer_of(6), 5);
    EXPECT_EQ(layer_of(20), 63);
    EXPECT_EQ(layer_of(30), 5);
    deselect();

    state.layers.current_layer = 5;
    select_ids({5, 6});
    renumber_sublayers_after_delete(2);
    EXPECT_EQ(sub_layer_of(6), 5);  // layer 5 now, sub-layer 6 -> 5
    EXPECT_EQ(sub_layer_of(5), 5);  // layer 4: untouched
    EXPECT_EQ(layer_of(6), 5);
    EXPECT_EQ(sub_layer_of(30), 6);
}

// The deletion as one step: undo brings back every object on the number it
// had, the history's objects included, once the layer table is back.
TEST_F(DrawingOrder, DeletingALayerIsOneStepThatUndoTakesBackWhole) {
    for (int k = 1; k <= 3; ++k) {
        state.layers.layer_names[size_t(k)] = "E" + std::to_string(k);
        state.layers.sub_layer_names[size_t(k)][1] = "U1";
    }
    line(1, 1);
    line(2, 2);
    line(3, 3);
    // A group on layer 2 around a member on layer 1 stays, without its layer.
    start(7, 2);
    line(4, 1);
    end();
    // A group whose members all stand on layer 2 goes with them.
    start(8, 1);
    line(5, 2);
    end();
    // Line 3 moved in a step of its own: its old version is history.
    const double y_before = record_at<TLineData>(position_of(3))->y1;
    select_ids({3});
    // The snapshot has to come before the change to y1, as the second undo below returns to the
    // state it kept.
    snapshot_selection_for_undo();
    record_at<TLineData>(position_of(3))->y1 = 7;
    deselect();
    const int8_t before = store.undo_step_current;

    // A sub-layer argument of 0 deletes the whole layer. The callback changes the layer names
    // within the same step, so that one undo brings back names and objects together.
    delete_layer_number(2, 0, [] {
        state.layers.layer_names[2] = state.layers.layer_names[3];
        state.layers.layer_names[3].clear();
    });
    EXPECT_EQ(store.undo_step_current, before + 1);
    EXPECT_EQ(live_ids(), (std::vector<int>{1, 3, 1007, 4, -1}));
    EXPECT_EQ(layer_of(3), 2);
    EXPECT_EQ(record_at<tgruppendaten>(position_of(1007))->layer, 2);  // landed on the next layer
    EXPECT_EQ(state.layers.layer_names[2], "E3");
    EXPECT_TRUE(markers_balanced());

    undo_step();
    EXPECT_EQ(live_ids(), (std::vector<int>{1, 2, 3, 1007, 4, -1, 1008, 5, -1}));
    EXPECT_EQ(layer_of(2), 2);
    EXPECT_EQ(layer_of(3), 3);
    EXPECT_EQ(layer_of(5), 2);
    EXPECT_EQ(record_at<tgruppendaten>(position_of(1007))->layer, 2);
    EXPECT_EQ(state.layers.layer_names[2], "E2");
    EXPECT_EQ(state.layers.layer_names[3], "E3");
    // The move before it: line 3's old version, on its own number.
    undo_step();
    EXPECT_EQ(layer_of(3), 3);
    EXPECT_EQ(record_at<TLineData>(position_of(3))->y1, y_before);
    redo_step();
    redo_step();
    EXPECT_EQ(live_ids(), (std::vector<int>{1, 3, 1007, 4, -1}));
    EXPECT_EQ(layer_of(3), 2);
    EXPECT_EQ(record_at<TLineData>(position_of(3))->y1, 7);
    EXPECT_EQ(state.layers.layer_names[2], "E3");
}

TEST_F(DrawingOrder, WhatADeletionLeavesOnTheLastNumberLandsOnTheNewLastOne) {
    for (int k = 1; k <= 3; ++k) state.layers.layer_names[size_t(k)] = "E" + std::to_string(k);
    state.layers.sub_layer_names[2][1] = "U1";
    state.layers.sub_layer_names[2][2] = "U2";
    state.layers.sub_layer_names[3][1] = "U1";
    state.layers.sub_layer_names[3][2] = "U2";
    state.layers.sub_layer_names[3][3] = "U3";
    line(1, 3, 3);
    line(2, 2, 2);
    // A guide line belongs to no layer while guide lines are not on layers: it stays.
    line(3, 3, 3, 55);
    state.layers.guide_lines_on_layers = 0;
    // Layer 3 is the last one, so no layer moves up to take its number. The remaining guide line
    // goes down to layer 2, and its sub-layer 3 becomes 2.
    delete_layer_number(3, 0, [] { state.layers.layer_names[3].clear(); });
    EXPECT_EQ(live_ids(), (std::vector<int>{2, 3}));
    EXPECT_EQ(layer_of(3), 2);
    EXPECT_EQ(sub_layer_of(3), 2);  // layer 2 has two sub-layers
    undo_step();
    EXPECT_EQ(live_ids(), (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(layer_of(3), 3);
    EXPECT_EQ(sub_layer_of(3), 3);

    state.layers.current_layer = 2;
    delete_layer_number(2, 2, [] { state.layers.sub_layer_names[2][2].clear(); });
    EXPECT_EQ(live_ids(), (std::vector<int>{1, 3}));
    undo_step();
    EXPECT_EQ(live_ids(), (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(sub_layer_of(2), 2);
    EXPECT_EQ(state.layers.sub_layer_names[2][2], "U2");
}

}  // namespace
