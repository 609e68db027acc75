// The layer table and the sheet that an undo step holds beside its objects:
// undo puts back what the step changed as it stood before, redo as it stood
// after, through every way the history moves (forgetting old steps, a new
// step after undo, a command taken back, a command inside a command).

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "model/edits/creators.h"
#include "model/edits/edit_scope.h"
#include "model/edits/step_tables.h"
#include "model/edits/undo.h"
#include "model/edits/undo_commands.h"
#include "model/state/services.h"
#include "model/state/state.h"
#include "model/store/object_store.h"
#include "test_support.h"
#include "view_lines.h"

using namespace zk;

namespace {

class StepTablesTest : public ::testing::Test {
protected:
    void SetUp() override {
        test::reset_model();
        services = Services{};
        undo_state = UndoState{};
        reset_undo_history();
        name_layer(1, "Grundriss", {"U1"});
        state.layers.current_layer = 1;
        state.layers.current_sub_layer = 1;
        state.sheet.drawing_scale = 100;
    }
    void TearDown() override {
        services = Services{};
        test::reset_model();
    }

    static void name_layer(int l, const std::string& name, const std::vector<std::string>& subs) {
        state.layers.layer_names[size_t(l)] = name;
        for (size_t s = 0; s < subs.size(); ++s) state.layers.sub_layer_names[size_t(l)][s + 1] = subs[s];
        state.layers.layer_active_sub_layer[size_t(l)] = 1;
    }
    // A step that draws one line.
    static void draw() {
        EditScope scope(EditKind::new_objects, false);
        stamp_new_object(test::add_view_line(0, 1, 2, 3, 4));
    }
    // A step that adds layer l with two sub-layers, a scale and a protected
    // second sub-layer, makes it current and changes the drawing's scale.
    static void add_layer_step(int l, const std::string& name, double scale) {
        EditScope scope(EditKind::new_objects, false, Tables::kept);
        name_layer(l, name, {"Wand", "Tür"});
        state.layers.layer_scales[size_t(l)] = scale;
        state.layers.layer_protect[size_t(l)][2] = 1;
        state.layers.layer_visible[size_t(l)] = 1;
        state.layers.current_layer = uint8_t(l);
        state.layers.current_sub_layer = 2;
        state.sheet.drawing_scale = scale * 2;
    }
    static std::string tables() {
        const DrawingTables t = take_drawing_tables();
        std::string s = std::to_string(t.head.current_layer) + "/" + std::to_string(t.head.current_sub_layer) + " 1:" +
                        std::to_string(int(t.head.drawing_scale));
        for (int l = 1; l <= 4; ++l) {
            const LayerSlot& e = t.layers[size_t(l)];
            s += " [" + e.name + " " + std::to_string(int(e.scale)) + " " + e.sub_names[1] + "," + e.sub_names[2] +
                 (e.protect[2] ? " p" : "") + "]";
        }
        return s;
    }
};

TEST_F(StepTablesTest, UndoPutsBackTheTablesAsTheyStoodAndRedoAsTheyWereLeft) {
    draw();
    const std::string before = tables();
    add_layer_step(2, "Elektro", 50);
    const std::string after = tables();
    ASSERT_NE(before, after);
    draw();
    EXPECT_EQ(table_changes_held(), 1);

    undo_step();  // the line: the tables stay
    EXPECT_EQ(tables(), after);
    undo_step();  // the layer's step
    EXPECT_EQ(tables(), before);
    EXPECT_EQ(state.sheet.drawing_scale, 100);
    redo_step();
    EXPECT_EQ(tables(), after);
    EXPECT_EQ(state.layers.current_layer, 2);
    EXPECT_EQ(state.layers.current_sub_layer, 2);
    redo_step();
    EXPECT_EQ(tables(), after);
}

TEST_F(StepTablesTest, WhatTheStepDidNotChangeStaysAsTheUserLeftIt) {
    name_layer(2, "Möbel", {"U1"});
    add_layer_step(3, "Elektro", 50);
    // Without a step of their own: layer 2 shown, layer 1 chosen.
    state.layers.layer_visible[2] = 1;
    state.layers.current_layer = 1;
    state.layers.current_sub_layer = 1;
    undo_step();
    EXPECT_TRUE(state.layers.layer_names[3].empty());
    EXPECT_EQ(state.layers.layer_visible[2], 1);
    // The step made layer 3 current: its undo puts back the current layer of before.
    EXPECT_EQ(state.layers.current_layer, 1);
}

TEST_F(StepTablesTest, AStepThatForgetsTheOldestOnesKeepsTheLaterChanges) {
    state.settings.undo_depth_setting = 10;
    for (int k = 1; k <= 3; ++k) draw();
    add_layer_step(2, "Alt", 20);  // step 4: forgotten later
    for (int k = 5; k <= 14; ++k) draw();
    const std::string before = tables();
    add_layer_step(3, "Neu", 40);  // step 15
    const std::string after = tables();
    for (int k = 16; k <= 20; ++k) draw();
    ASSERT_EQ(store.undo_step_current, 20);
    draw();  // step 21: steps 1..10 go, 15 becomes 5
    ASSERT_EQ(store.undo_step_current, 11);
    EXPECT_EQ(table_changes_held(), 1);
    while (store.undo_step_current > 5) undo_step();
    EXPECT_EQ(tables(), after);
    undo_step();
    EXPECT_EQ(tables(), before);
    redo_step();
    EXPECT_EQ(tables(), after);
}

TEST_F(StepTablesTest, ANewStepAfterUndoDropsTheChangeOfTheUndoneStep) {
    add_layer_step(2, "Elektro", 50);
    undo_step();
    const std::string undone = tables();
    draw();  // the undone step goes
    EXPECT_EQ(table_changes_held(), 0);
    redo_step();
    EXPECT_EQ(tables(), undone);
    undo_step();
    EXPECT_EQ(tables(), undone);
}

TEST_F(StepTablesTest, ACommandTakenBackLeavesTheTablesAsTheyWere) {
    draw();
    const std::string before = tables();
    const int8_t step = store.undo_step_current;
    {
        EditScope scope(EditKind::new_objects, false, Tables::kept);
        name_layer(2, "Verworfen", {"U1"});
        state.sheet.drawing_scale = 20;
        scope.abandon();
    }
    EXPECT_EQ(tables(), before);
    EXPECT_EQ(store.undo_step_current, step);
    // A command that fails half-way: its step and its tables go.
    const auto half_way = [] {
        EditScope scope(EditKind::in_place, false, Tables::kept);
        state.layers.layer_names[1] = "Halb";
        state.sheet.drawing_scale = 1;
        throw std::runtime_error("half-way");
    };
    EXPECT_THROW(half_way(), std::runtime_error);
    EXPECT_EQ(tables(), before);
    EXPECT_EQ(store.undo_step_current, step);
    EXPECT_EQ(table_changes_held(), 0);
}

TEST_F(StepTablesTest, AnEmptyDrawingStillGetsAStepForItsTables) {
    ASSERT_EQ(store.object_count, 0);
    {
        // An edit in place with nothing to copy opens no step of its own.
        EditScope scope(EditKind::in_place, false, Tables::kept);
        state.sheet.drawing_scale = 50;
    }
    EXPECT_EQ(store.undo_step_current, 1);
    EXPECT_TRUE(undo_state.undo_enabled);
    undo_step();
    EXPECT_EQ(state.sheet.drawing_scale, 100);
    redo_step();
    EXPECT_EQ(state.sheet.drawing_scale, 50);
}

TEST_F(StepTablesTest, ACommandInsideACommandIsOneChangeFromTheOuterStart) {
    const std::string before = tables();
    {
        TablesKept outer;
        name_layer(2, "Import", {"0"});  // before the step opens
        state.layers.current_layer = 2;
        {
            EditScope scope(EditKind::new_objects, false, Tables::kept);
            stamp_new_object(test::add_view_line(0, 5, 5, 9, 9));
            state.layers.sub_layer_names[2][2] = "Wand";
        }
        state.layers.layer_scales[2] = 25;  // after it closed
        outer.hold();
    }
    const std::string after = tables();
    EXPECT_EQ(table_changes_held(), 1);
    undo_step();
    EXPECT_EQ(tables(), before);
    redo_step();
    EXPECT_EQ(tables(), after);
}

TEST_F(StepTablesTest, KeptTablesWithoutAStepOfTheirOwnGoBack) {
    draw();
    const std::string before = tables();
    {
        TablesKept kept;
        name_layer(2, "Kein Schritt", {"U1"});
    }
    EXPECT_EQ(tables(), before);
}

TEST_F(StepTablesTest, NoUndoTakesAwayTheDrawingAsItCameIn) {
    begin_undo_step();
    stamp_new_object(test::add_view_line(0, 1, 1, 5, 5));
    make_history_base();
    EXPECT_FALSE(undo_state.undo_enabled);
    EXPECT_FALSE(undo_state.redo_enabled);
    undo_step();
    EXPECT_EQ(store.undo_step_current, 1);
    EXPECT_TRUE(is_object_live(1));
    EXPECT_FALSE(undo_state.undo_enabled);
    draw();
    EXPECT_TRUE(undo_state.undo_enabled);
    undo_step();
    undo_step();
    EXPECT_TRUE(is_object_live(1));
    EXPECT_EQ(store.undo_step_current, 1);
    EXPECT_FALSE(undo_state.undo_enabled);
    EXPECT_TRUE(undo_state.redo_enabled);
}

}  // namespace
