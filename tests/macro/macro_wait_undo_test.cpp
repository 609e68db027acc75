// A run that waits for a click is still one undo step: what it drew before
// the wait and what it draws after the answer go back with one undo, unless
// the user changed the drawing while the run waited.

#include <gtest/gtest.h>

#include <string>

#include "macro_test_support.h"
#include "model/edits/creators.h"
#include "model/edits/edit_scope.h"
#include "model/edits/undo.h"
#include "model/edits/undo_commands.h"
#include "view_lines.h"

namespace zk::test {
namespace {

class MacroWaitUndoTest : public ::testing::Test {
protected:
    void SetUp() override {
        reset_macro_model();
        take_shown_messages();
    }
    void TearDown() override {
        m.finish();
        EXPECT_TRUE(take_shown_messages().empty());
        list_helpers.decimal_separator = system_decimal_separator();
    }
    void click() {
        MacroPointAnswer a;
        a.button = 1;
        a.view_point = {50, 60};
        m.resume(a);
    }
    MacroInterpreter m;
};

TEST_F(MacroWaitUndoTest, DrawingBeforeAndAfterTheWaitIsOneStep) {
    const int8_t before = store.undo_step_current;
    ASSERT_EQ(run_source(m, "0 0 MOVETO 10 0 LINETO GETCURSOR 20 0 LINETO"), MacroRunStatus::waiting);
    EXPECT_EQ(store_text(), "L 0,0 10,0 s1");
    click();
    EXPECT_EQ(m.run(1000), MacroRunStatus::ended);
    EXPECT_EQ(store_text(), "L 0,0 10,0 s1; L 10,0 20,0 s1");
    EXPECT_EQ(store.undo_step_current, before + 1);
    for (int32_t p = 1; p <= store.object_count; ++p) EXPECT_EQ(get_object_step(p), store.undo_step_current);
    undo_step();
    EXPECT_EQ(store_text(), "");
    EXPECT_EQ(store.undo_step_current, before);
    redo_step();
    EXPECT_EQ(store_text(), "L 0,0 10,0 s1; L 10,0 20,0 s1");
}

TEST_F(MacroWaitUndoTest, TwoWaitsAndDrawingOnlyAfterThemStillMakeOneStep) {
    const int8_t before = store.undo_step_current;
    ASSERT_EQ(run_source(m, "GETCURSOR 0 0 MOVETO 5 0 LINETO GETCURSOR 5 5 LINETO GETCURSOR"), MacroRunStatus::waiting);
    EXPECT_EQ(store.undo_step_current, before) << "no step before the first object";
    click();
    ASSERT_EQ(m.run(1000), MacroRunStatus::waiting);
    click();
    ASSERT_EQ(m.run(1000), MacroRunStatus::waiting);
    click();
    EXPECT_EQ(m.run(1000), MacroRunStatus::ended);
    EXPECT_EQ(store.undo_step_current, before + 1);
    undo_step();
    EXPECT_EQ(store_text(), "");
}

// The user's own edit while the run waits keeps its step; what the run draws
// after it gets a step of its own rather than swallowing the user's.
TEST_F(MacroWaitUndoTest, AnEditWhileTheRunWaitsSplitsTheRunsStep) {
    const int8_t before = store.undo_step_current;
    ASSERT_EQ(run_source(m, "0 0 MOVETO 10 0 LINETO GETCURSOR 20 0 LINETO"), MacroRunStatus::waiting);
    {
        EditScope scope(EditKind::new_objects, false);
        stamp_new_object(test::add_view_line(0, 0, 0, 50, 50));
    }
    click();
    EXPECT_EQ(m.run(1000), MacroRunStatus::ended);
    EXPECT_EQ(store.undo_step_current, before + 3);
    undo_step();
    ASSERT_EQ(store.object_count, 3);
    EXPECT_FALSE(is_object_live(3));
    EXPECT_TRUE(is_object_live(2));
    undo_step();
    EXPECT_FALSE(is_object_live(2));
    EXPECT_TRUE(is_object_live(1));
}

// Undone while the run waited: the rest of the run starts a new step and
// the undone one stays undone (redo may bring it back).
TEST_F(MacroWaitUndoTest, AnUndoWhileTheRunWaitsIsNotJoined) {
    const int8_t before = store.undo_step_current;
    ASSERT_EQ(run_source(m, "0 0 MOVETO 10 0 LINETO GETCURSOR 20 0 LINETO"), MacroRunStatus::waiting);
    undo_step();
    EXPECT_EQ(store_text(), "");
    click();
    EXPECT_EQ(m.run(1000), MacroRunStatus::ended);
    EXPECT_EQ(store_text(), "L 10,0 20,0 s1");
    EXPECT_EQ(store.undo_step_current, before + 1);
    undo_step();
    EXPECT_EQ(store_text(), "");
}

}  // namespace
}  // namespace zk::test
