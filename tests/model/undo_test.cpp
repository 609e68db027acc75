#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "model/edits/creators.h"
#include "model/edits/edit_scope.h"
#include "model/edits/undo.h"
#include "model/edits/undo_commands.h"
#include "model/selection/selection.h"
#include "model/state/services.h"
#include "model/state/state.h"
#include "model/store/object_store.h"
#include "test_support.h"
#include "view_lines.h"

using namespace zk;

namespace {

class UndoTest : public ::testing::Test {
protected:
    void SetUp() override {
        test::reset_model();
        services = Services{};
        undo_state = UndoState{};
        reset_undo_history();
        state.layers.current_layer = 1;
        state.layers.current_sub_layer = 1;
    }
    void TearDown() override { services = Services{}; }

    // A line whose x1 is its id, stamped with the current step.
    int32_t line(int id) {
        const int32_t p = test::add_view_line(0, id, 0, id + 1, 1);
        stamp_new_object(p);
        return p;
    }
    static int id_at(int32_t p) { return int(record_at<TLineData>(p)->x1); }

    void select_live(int id) {
        for (int32_t p = 1; p <= store.object_count; ++p)
            if (is_object_live(p) && id_at(p) == id) {
                set_object_selected(p, 1);
                state.selection.something_selected = 1;
            }
    }
    void deselect() {
        for (int32_t p = 1; p <= store.object_count; ++p) set_object_selected(p, 0);
        state.selection.something_selected = 0;
    }

    std::vector<int> live_ids() {
        std::vector<int> v;
        for (int32_t p = 1; p <= store.object_count; ++p)
            if (is_object_live(p)) v.push_back(id_at(p));
        return v;
    }

    // One edit of the script: Cn creates line n in a new step, Mn:m edits
    // line n in place to m, Dn deletes line n, E opens an empty step, U undoes,
    // R redoes.
    void run(const std::string& op) {
        switch (op[0]) {
            case 'C':
                begin_undo_step();
                line(std::stoi(op.substr(1)));
                break;
            case 'M': {
                const auto colon = op.find(':');
                select_live(std::stoi(op.substr(1, colon - 1)));
                snapshot_selection_for_undo();
                for (int32_t p = 1; p <= store.object_count; ++p)
                    if (is_object_selected(p)) record_at<TLineData>(p)->x1 = std::stoi(op.substr(colon + 1));
                deselect();
                break;
            }
            case 'D':
                select_live(std::stoi(op.substr(1)));
                delete_selection_undoably();
                state.selection.something_selected = 0;
                break;
            case 'E': begin_undo_step(); break;
            case 'U': undo_step(); break;
            case 'R': redo_step(); break;
            default: FAIL() << op;
        }
    }
    // The edit op on line n ("C", 7 is "C7").
    void run(char op, int n) {
        std::string text(1, op);
        text += std::to_string(n);
        run(text);
    }
};

struct Sequence {
    const char* name;
    std::vector<std::string> ops;
    std::vector<std::vector<int>> live_after;  // after each op
};

TEST_F(UndoTest, EditSequencesLeaveTheRightObjectsLive) {
    using V = std::vector<int>;
    const std::vector<Sequence> sequences = {
        {"create", {"C1", "U", "R"}, {V{1}, V{}, V{1}}},
        {"change",
         {"C1", "M1:2", "U", "R", "U", "U", "R", "R"},
         {V{1}, V{2}, V{1}, V{2}, V{1}, V{}, V{1}, V{2}}},
        {"change twice", {"C1", "M1:2", "M2:3", "U", "U", "R", "R"}, {V{1}, V{2}, V{3}, V{2}, V{1}, V{2}, V{3}}},
        {"delete", {"C1", "C2", "D1", "U", "R", "U"}, {V{1}, V{1, 2}, V{2}, V{1, 2}, V{2}, V{1, 2}}},
        {"change then delete", {"C1", "M1:2", "D2", "U", "U", "R", "R"}, {V{1}, V{2}, V{}, V{2}, V{1}, V{2}, V{}}},
        {"new edit after undo drops the redo branch",
         {"C1", "C2", "U", "C3", "R", "U"},
         {V{1}, V{1, 2}, V{1}, V{1, 3}, V{1, 3}, V{1}}},
        {"new edit after undoing a deletion keeps the object",
         {"C1", "D1", "U", "C2", "R", "U"},
         {V{1}, V{}, V{1}, V{1, 2}, V{1, 2}, V{1}}},
        {"new edit after undoing two changes",
         {"C1", "M1:2", "M2:3", "U", "U", "C4", "R", "U"},
         {V{1}, V{2}, V{3}, V{2}, V{1}, V{1, 4}, V{1, 4}, V{1}}},
        {"undo and redo at the ends change nothing", {"U", "R", "C1", "R", "U", "U"}, {V{}, V{}, V{1}, V{1}, V{}, V{}}},
    };
    for (const auto& seq : sequences) {
        SetUp();
        ASSERT_EQ(seq.ops.size(), seq.live_after.size()) << seq.name;
        for (size_t i = 0; i < seq.ops.size(); ++i) {
            run(seq.ops[i]);
            EXPECT_EQ(live_ids(), seq.live_after[i]) << seq.name << ", after " << seq.ops[i] << " (#" << i << ")";
        }
    }
}

TEST_F(UndoTest, HistoryOverflowKeepsDepthStepsAndTheDrawing) {
    state.settings.undo_depth_setting = 10;
    std::vector<int> all;
    for (int k = 1; k <= 25; ++k) {
        run('C', k);
        all.push_back(k);
        EXPECT_EQ(live_ids(), all) << "after step " << k;
        EXPECT_LE(store.undo_step_current, 20);
    }
    // 21 steps shrank to 11; four more make 15.
    EXPECT_EQ(store.undo_step_current, 15);
    EXPECT_EQ(store.undo_step_newest, 15);
    // Undo goes back to step 1 and no further: the first eleven lines were
    // merged into the oldest kept step.
    int undos = 0;
    while (undo_state.undo_enabled) {
        undo_step();
        ++undos;
    }
    EXPECT_EQ(undos, 14);
    EXPECT_EQ(live_ids(), (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}));
    while (undo_state.redo_enabled) redo_step();
    EXPECT_EQ(live_ids(), all);
}

TEST_F(UndoTest, ForgettingStepsPurgesOldRemovalsAndKeepsRecentOnes) {
    state.settings.undo_depth_setting = 10;
    begin_undo_step();  // step 1: X1, X2, Y, W
    for (int id : {1, 2, 3, 4}) line(id);
    begin_undo_step();  // step 2: nothing
    run("M4:40");       // step 3: W edited in place
    select_live(1);
    select_live(2);
    delete_selection_undoably();  // step 4: X1, X2 removed
    deselect();
    for (int k = 5; k <= 14; ++k) run('C', 100 + k);
    run("D3");  // step 15: Y removed
    for (int k = 16; k <= 20; ++k) run('C', 100 + k);
    ASSERT_EQ(store.undo_step_current, 20);
    ASSERT_EQ(store.object_count, 20);  // X1 X2 Y W W' and 15 lines

    run("C121");  // step 21 > 10 + 10: the ten oldest steps go
    EXPECT_EQ(store.undo_step_current, 11);
    EXPECT_EQ(store.undo_step_newest, 11);
    // X1, X2 (removed in step 4) and W's old copy (from step 3) are gone;
    // Y, removed in step 15, follows them directly and stays.
    ASSERT_EQ(store.object_count, 18);
    EXPECT_EQ(id_at(1), 3);
    EXPECT_EQ(get_object_step(1), -5);
    EXPECT_EQ(get_object_prev_step(1), 1);
    EXPECT_EQ(id_at(2), 40);
    EXPECT_EQ(get_object_step(2), 1);
    EXPECT_EQ(get_object_prev_step(2), 0);  // its swap step is forgotten

    for (int k = 0; k < 7; ++k) undo_step();  // back to step 4: step 5 (was 15) undone
    EXPECT_EQ(store.undo_step_current, 4);
    std::vector<int> expected{3, 40};
    for (int k = 105; k <= 114; ++k) expected.push_back(k);
    EXPECT_EQ(live_ids(), expected);
}

TEST_F(UndoTest, LoneObjectOfAnUndoneStepIsPurged) {
    for (int k = 0; k < 4; ++k) begin_undo_step();  // four steps that made nothing
    run("C5");
    run("U");
    EXPECT_EQ(store.object_count, 1);
    begin_undo_step();  // step 5 again: the undone line must not come back
    EXPECT_EQ(store.object_count, 0);
    EXPECT_EQ(store.object_positions_used, 0);
    EXPECT_EQ(store.line_records.get(1), nullptr);
    EXPECT_TRUE(live_ids().empty());
}

TEST_F(UndoTest, CommandStatesFollowTheSteps) {
    std::vector<std::pair<bool, bool>> told;
    services.undo_commands_enabled = [&](bool u, bool r) { told.emplace_back(u, r); };
    run("C1");
    EXPECT_TRUE(undo_state.undo_enabled);
    EXPECT_FALSE(undo_state.redo_enabled);
    run("U");  // step 1 with newest 1: current 0
    EXPECT_EQ(store.undo_step_current, 0);
    EXPECT_FALSE(undo_state.undo_enabled);
    EXPECT_TRUE(undo_state.redo_enabled);
    run("R");
    EXPECT_TRUE(undo_state.undo_enabled);
    EXPECT_FALSE(undo_state.redo_enabled);
    run("C2");
    run("C3");
    run("U");
    EXPECT_TRUE(undo_state.undo_enabled);
    run("U");  // step 2 with newest 3: current 1, the oldest step stays
    EXPECT_EQ(store.undo_step_current, 1);
    EXPECT_FALSE(undo_state.undo_enabled);
    EXPECT_TRUE(undo_state.redo_enabled);
    EXPECT_EQ(told.back(), std::make_pair(false, true));
    reset_undo_history();
    EXPECT_EQ(told.back(), std::make_pair(false, false));
    EXPECT_EQ(store.undo_step_newest, 0);
}

TEST_F(UndoTest, DepthSettingIsClampedToTheOfferedValues) {
    EXPECT_EQ(clamp_undo_depth(0), 10);
    EXPECT_EQ(clamp_undo_depth(10), 10);
    EXPECT_EQ(clamp_undo_depth(50), 50);
    EXPECT_EQ(clamp_undo_depth(11), 50);
    EXPECT_EQ(clamp_undo_depth(60), 100);
    EXPECT_EQ(clamp_undo_depth(100), 100);
    EXPECT_EQ(clamp_undo_depth(200), 100);
    EXPECT_EQ(clamp_undo_depth(-5), 10);
    // A setting of 255 would run the signed step byte over; the history
    // still stops at 110 steps.
    state.settings.undo_depth_setting = 255;
    for (int k = 1; k <= 140; ++k) run('C', k);
    EXPECT_GT(store.undo_step_current, 0);
    EXPECT_LE(store.undo_step_current, 110);
    EXPECT_EQ(live_ids().size(), 140u);
}

TEST_F(UndoTest, SnapshotCopiesEachRunBehindItself) {
    begin_undo_step();
    for (int id : {1, 2, 3, 4, 5}) line(id);
    set_object_fixed(4, 1);
    select_live(1);
    select_live(3);
    select_live(4);
    state.selection.first_picked_pos = 4;
    state.selection.second_picked_pos = 3;
    state.attributes.current_colour = 77;
    snapshot_selection_for_undo();

    ASSERT_EQ(store.object_count, 8);
    EXPECT_EQ(store.object_positions_used, 8);
    const std::vector<int> order{1, 1, 2, 3, 4, 3, 4, 5};
    const std::vector<int> steps{2, -2, 1, 2, 2, -2, -2, 1};
    const std::vector<int> prev_steps{-2, 1, 0, -2, -2, 1, 1, 0};
    const std::vector<int> selected{1, 0, 0, 1, 1, 0, 0, 0};
    const std::vector<int> fixed{0, 0, 0, 0, 1, 0, 1, 0};
    for (int32_t p = 1; p <= 8; ++p) {
        EXPECT_EQ(id_at(p), order[size_t(p - 1)]) << p;
        EXPECT_EQ(get_object_step(p), steps[size_t(p - 1)]) << p;
        EXPECT_EQ(get_object_prev_step(p), prev_steps[size_t(p - 1)]) << p;
        EXPECT_EQ(is_object_selected(p), selected[size_t(p - 1)] == 1) << p;
        EXPECT_EQ(is_object_fixed(p), fixed[size_t(p - 1)] == 1) << p;
    }
    // Every copy has a record of its own.
    EXPECT_NE(store.object_record_index[1], store.object_record_index[2]);
    EXPECT_NE(store.object_record_index[5], store.object_record_index[7]);
    // The picked positions followed the objects (second before first stays so).
    EXPECT_EQ(state.selection.second_picked_pos, 1);
    EXPECT_EQ(state.selection.first_picked_pos, 4);
    EXPECT_EQ(state.attributes.current_colour, 77u);
    EXPECT_EQ(state.document.last_snapshot_state, state.tool.tool_state);
}

TEST_F(UndoTest, SnapshotCopiesEveryFieldOfAHatchedPolygon) {
    begin_undo_step();
    state.attributes.current_pen = 5;
    state.attributes.current_line_style = -105;
    for (auto [x, y] : {std::pair{0.0, 0.0}, {10.0, 0.0}, {10.0, 10.0}}) point_buffer_append(x, y);
    const int32_t p = test::add_view_polygon();
    stamp_new_object(p);
    Tpolygondaten& original = *record_at<Tpolygondaten>(p);
    original.hatch_name = "ANSI31";
    original.border = 1;
    original.texture = 3;
    original.texture_percent = 40;
    original.transparency = 60;
    const uint16_t count = original.count;
    set_object_selected(p, 1);
    state.selection.something_selected = 1;
    snapshot_selection_for_undo();

    ASSERT_EQ(store.object_count, 2);
    const Tpolygondaten& copy = *record_at<Tpolygondaten>(2);
    const Tpolygondaten& kept = *record_at<Tpolygondaten>(1);
    EXPECT_NE(&copy, &kept);
    EXPECT_EQ(copy.hatch_name, "ANSI31");
    EXPECT_EQ(copy.border, 1);
    EXPECT_EQ(copy.texture, 3);
    EXPECT_EQ(copy.texture_percent, 40);
    EXPECT_EQ(copy.transparency, 60);
    EXPECT_EQ(copy.pen, 5);
    EXPECT_EQ(copy.line_style, -105);
    EXPECT_EQ(copy.count, count);
    EXPECT_EQ(copy.x, kept.x);
    EXPECT_EQ(get_object_kind(2), kind_polygon);
}

TEST_F(UndoTest, DragOfTheSameSelectionSnapshotsOnce) {
    run("C1");
    select_live(1);
    state.tool.tool_state = 119;
    snapshot_selection_for_undo();
    EXPECT_EQ(store.object_count, 2);
    snapshot_selection_for_undo();
    EXPECT_EQ(store.object_count, 2);
    EXPECT_EQ(store.undo_step_current, 2);
    state.tool.ctrl_held = 1;  // a drag that copies snapshots again
    snapshot_selection_for_undo();
    EXPECT_EQ(store.object_count, 3);
    state.tool.ctrl_held = 0;
    set_object_selected(1, 1);  // any change of the selection ends the drag's step
    snapshot_selection_for_undo();
    EXPECT_EQ(store.object_count, 4);
}

// The mark, drawn and snap flags belong to the object, not to its position:
// when the undo operations shift positions they go along.
TEST_F(UndoTest, TransientFlagsTravelWithTheirObjects) {
    struct Flags {
        uint8_t mark;
        bool drawn, snap;
        bool operator==(const Flags&) const = default;
    };
    const Flags by_id[] = {{}, {1, false, false}, {2, true, true}, {3, true, false}, {4, false, true}, {5, false, true}};
    auto flags_at = [](int32_t p) { return Flags{get_object_mark(p), is_object_drawn(p), is_snap_candidate(p)}; };
    begin_undo_step();
    for (int id = 1; id <= 5; ++id) {
        const int32_t p = line(id);
        set_object_mark(p, by_id[id].mark);
        set_object_drawn(p, by_id[id].drawn);
        set_snap_candidate(p, by_id[id].snap);
    }

    // The snapshot puts the copy of line 2 behind it and moves 3..5 up.
    select_live(2);
    snapshot_selection_for_undo();
    ASSERT_EQ(store.object_count, 6);
    const std::vector<int> ids_after_snapshot{1, 2, 2, 3, 4, 5};
    for (int32_t p = 1; p <= 6; ++p) {
        const int id = ids_after_snapshot[size_t(p - 1)];
        ASSERT_EQ(id_at(p), id) << p;
        // The copy (position 3) is not marked; drawn and snap are the original's.
        const Flags want = p == 3 ? Flags{0, by_id[id].drawn, by_id[id].snap} : by_id[id];
        EXPECT_EQ(flags_at(p), want) << "position " << p;
    }

    // Undone and overwritten by a new step: the edited original goes and
    // 3..5 move down again, their flags with them.
    deselect();
    undo_step();
    begin_undo_step();
    ASSERT_EQ(store.object_count, 5);
    for (int32_t p = 1; p <= 5; ++p) {
        ASSERT_EQ(id_at(p), p);
        const Flags want = p == 2 ? Flags{0, by_id[2].drawn, by_id[2].snap} : by_id[p];
        EXPECT_EQ(flags_at(p), want) << "position " << p;
    }
}

TEST_F(UndoTest, CloneIntoAHoleCopiesRecordAndKind) {
    begin_undo_step();
    state.layers.current_layer = 7;
    const int32_t a = line(9);
    set_object_fixed(a, 1);
    store.object_count = 0;  // cursor before the line: the new position 1 is the hole
    const int32_t hole = insert_position(kind_group_end);
    store.object_count = store.object_positions_used;
    ASSERT_EQ(hole, 1);
    clone_object_into(2, 1);
    EXPECT_EQ(get_object_kind(1), kind_line);
    EXPECT_TRUE(is_object_fixed(1));
    EXPECT_FALSE(is_object_selected(1));
    ASSERT_NE(store.object_record_index[1], store.object_record_index[2]);
    EXPECT_EQ(record_at<TLineData>(1)->x1, 9);
    EXPECT_EQ(record_at<TLineData>(1)->layer, 7);
}

}  // namespace

// ---- the edit scope every command opens

TEST_F(UndoTest, EditScopeMarksCountsAndRedrawsOnceAndUndoesWhole) {
    int redraws = 0;
    services.redraw = [&] { ++redraws; };
    run("C1");
    run("C2");
    state.document.drawing_modified = 0;
    const uint32_t changes = state.document.store_change_count;
    select_live(1);
    select_live(2);
    {
        EditScope scope(EditKind::in_place);
        for (int32_t p = 1; p <= store.object_count; ++p)
            if (is_object_selected(p)) record_at<TLineData>(p)->x1 += 10;
    }
    deselect();
    EXPECT_EQ(state.document.drawing_modified, 1);
    EXPECT_EQ(state.document.store_change_count, changes + 1);
    EXPECT_EQ(redraws, 1);
    EXPECT_EQ(live_ids(), (std::vector<int>{11, 12}));
    undo_step();
    EXPECT_EQ(live_ids(), (std::vector<int>{1, 2}));
    redo_step();
    EXPECT_EQ(live_ids(), (std::vector<int>{11, 12}));
}

TEST_F(UndoTest, AnAbandonedEditScopeLeavesStoreHistoryAndFlagsAsTheyWere) {
    int redraws = 0;
    services.redraw = [&] { ++redraws; };
    run("C1");
    run("C2");
    run("U");  // a redo branch that the abandoned step must not eat silently twice
    state.document.drawing_modified = 0;
    const int8_t current = store.undo_step_current;
    for (EditKind kind : {EditKind::new_objects, EditKind::in_place}) {
        select_live(1);
        {
            EditScope scope(kind);
            if (kind == EditKind::new_objects) line(7);
            scope.abandon();
        }
        deselect();
        EXPECT_EQ(live_ids(), (std::vector<int>{1}));
        EXPECT_EQ(store.undo_step_current, current);
        EXPECT_EQ(store.undo_step_newest, current);
        EXPECT_EQ(state.document.drawing_modified, 0);
        EXPECT_EQ(redraws, 0);
        EXPECT_TRUE(undo_state.undo_enabled);
        EXPECT_FALSE(undo_state.redo_enabled);
    }
    undo_step();
    EXPECT_EQ(live_ids(), std::vector<int>{});
    redo_step();
    EXPECT_EQ(live_ids(), (std::vector<int>{1}));
}

namespace {

// Every kind of scope marks the drawing and counts the change once when it
// closes, opens at most one step, and asks for the redraw only when told.
// The operations inside mark nothing themselves.
TEST_F(UndoTest, EveryKindOfScopeMarksAndCountsOnceAndOpensAtMostOneStep) {
    struct Case {
        const char* name;
        EditKind kind;
        std::function<void()> change;
        int step_change;  // of undo_step_current
        std::vector<int> live_after;
    };
    const Case cases[] = {
        {"new objects", EditKind::new_objects, [this] { line(3); }, 1, {1, 2, 3}},
        {"edit in place", EditKind::in_place,
         [] {
             for (int32_t p = 1; p <= store.object_count; ++p)
                 if (is_object_selected(p)) record_at<TLineData>(p)->x1 = 9;
         },
         1, {9, 2}},
        {"the history", EditKind::history, [] { roll_back_current_step(); }, -1, {1}},
        {"no step of its own", EditKind::no_step, [] { set_object_fixed(1, 1); }, 0, {1, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        run("C1");
        run("C2");
        select_live(1);
        for (bool redraw : {true, false}) {
            int redraws = 0;
            services.redraw = [&] { ++redraws; };
            state.document.drawing_modified = 0;
            const uint32_t changes = state.document.store_change_count;
            const int8_t step = store.undo_step_current;
            {
                EditScope scope(c.kind, redraw);
                c.change();
                EXPECT_EQ(state.document.drawing_modified, 0) << "marked only when the scope closes";
            }
            EXPECT_EQ(state.document.drawing_modified, 1);
            EXPECT_EQ(state.document.store_change_count, changes + 1);
            EXPECT_EQ(redraws, redraw ? 1 : 0);
            EXPECT_EQ(store.undo_step_current, step + c.step_change);
            EXPECT_EQ(store.undo_step_newest, std::max(store.undo_step_current, step));
            if (redraw) {
                EXPECT_EQ(live_ids(), c.live_after);
            }
            if (c.kind == EditKind::history) redo_step();
        }
    }
}

// A scope that joins the open step and finds nothing to do leaves that step
// as it was: abandoning cannot take back what came before it.
TEST_F(UndoTest, AnAbandonedScopeWithoutAStepOfItsOwnKeepsTheStepItJoined) {
    run("C1");
    run("C2");
    state.document.drawing_modified = 0;
    const uint32_t changes = state.document.store_change_count;
    {
        EditScope scope(EditKind::no_step);
        scope.abandon();
    }
    EXPECT_EQ(live_ids(), (std::vector<int>{1, 2}));
    EXPECT_EQ(store.undo_step_current, 2);
    EXPECT_EQ(store.undo_step_newest, 2);
    EXPECT_EQ(state.document.drawing_modified, 0);
    EXPECT_EQ(state.document.store_change_count, changes);
}

// Undo, redo and the undoable delete are commands: they mark the drawing
// (a drawing saved and then undone must be saved again); at the ends of the
// history and with nothing selected they change nothing and mark nothing.
TEST_F(UndoTest, UndoRedoAndDeleteMarkTheDrawingOnlyWhenTheyChangeIt) {
    struct Case {
        const char* name;
        std::vector<std::string> before;
        std::function<void()> command;
        bool changes;
    };
    const Case cases[] = {
        {"undo", {"C1"}, [] { undo_step(); }, true},
        {"undo at step 0", {"C1", "U"}, [] { undo_step(); }, false},
        {"redo", {"C1", "U"}, [] { redo_step(); }, true},
        {"redo at the newest step", {"C1"}, [] { redo_step(); }, false},
        {"delete", {"C1"}, [this] {
             select_live(1);
             delete_selection_undoably();
         }, true},
        {"delete with nothing selected", {"C1"}, [] { delete_selection_undoably(); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        for (const std::string& op : c.before) run(op);
        state.document.drawing_modified = 0;
        const uint32_t changes = state.document.store_change_count;
        const int8_t newest = store.undo_step_newest;
        c.command();
        EXPECT_EQ(state.document.drawing_modified, c.changes ? 1 : 0);
        EXPECT_EQ(state.document.store_change_count, changes + (c.changes ? 1 : 0));
        if (!c.changes) {
            EXPECT_EQ(store.undo_step_newest, newest) << "no empty step";
        }
    }
}

}  // namespace
