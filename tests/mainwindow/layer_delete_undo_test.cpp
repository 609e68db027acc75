// Layer and sub-layer deletion against the history: a random run of edits,
// new layers, deletions, undos and redos, checked after every step against a
// model that keeps each state of the drawing as a list of object versions
// with the layer table it stood in.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <cmath>
#include <random>
#include <string>
#include <tuple>
#include <vector>

#include <QAction>
#include <QToolButton>

#include "mainwindow/command_enabling.h"
#include "mainwindow/document_commands.h"
#include "mainwindow/layer_commands.h"
#include "mainwindow/tool_dispatch.h"
#include "model/edits/attribute_edits.h"
#include "model/edits/creators.h"
#include "model/edits/edit_scope.h"
#include "model/edits/transform_edits.h"
#include "model/edits/undo.h"
#include "model/edits/undo_commands.h"
#include "model/selection/selection.h"
#include "model/store/accessors.h"
#include "model/store/object_store.h"
#include "model/store/records.h"
#include "platform/message.h"
#include "creator_attributes.h"
#include "surface_input_fixture.h"
#include "view_lines.h"

using namespace zk;

namespace {

// One version of an object: an edit makes a new version, the old one lives on
// in the history. `id` is the object (a line's x1), never changed by an edit.
struct Version {
    int uid = 0;
    int id = 0;
    double y = 0;
    int layer = 1, sub = 1;
};
using Drawn = std::tuple<int, double, int, int>;  // id, y, layer, sub-layer

class LayerDeleteUndoTest : public zk::test::SurfaceInputTest {
protected:
    void SetUp() override {
        SurfaceInputTest::SetUp();
        start_with_plain_surface();
        state.settings.undo_depth_setting = 100;
        clear_layer_menus();
    }

    // --- the model: each state of the drawing, by undo step
    struct DrawingState {
        std::vector<Version> objects;
        std::vector<int> sub_counts{0};  // [layer] used sub-layers; [0] unused
    };
    std::vector<DrawingState> states{{}};
    int current = 0;
    int next_uid = 1, next_id = 1;

    DrawingState& now() { return states[size_t(current)]; }
    std::vector<int>& sub_counts() { return now().sub_counts; }
    void push(DrawingState next) {
        states.resize(size_t(current) + 1);
        states.push_back(std::move(next));
        ++current;
    }
    int layers() { return int(sub_counts().size()) - 1; }

    // --- the store
    // A new layer of `subs` sub-layers, as the new layer command makes it: a step.
    void add_layer(int subs) {
        const int n = layers() + 1;
        {
            EditScope scope(EditKind::new_objects, false, Tables::kept);
            state.layers.layer_names[size_t(n)] = "E" + std::to_string(n);
            for (int k = 1; k <= subs; ++k)
                state.layers.sub_layer_names[size_t(n)][size_t(k)] = "U" + std::to_string(k);
            state.layers.layer_active_sub_layer[size_t(n)] = 1;
            state.layers.layer_visible[size_t(n)] = 1;
        }
        DrawingState next = now();
        next.sub_counts.push_back(subs);
        push(next);
        refresh_layer_combo();
    }
    int32_t position_of(int id) const {
        for (int32_t p = 1; p <= store.object_count; ++p)
            if (is_object_live(p) && int(std::lround(record_at<TLineData>(p)->x1)) == id) return p;
        return 0;
    }
    void select(int id) {
        deselect_all_quiet();
        const int32_t p = position_of(id);
        ASSERT_NE(p, 0) << id;
        set_object_selected(p, 1);
        state.selection.something_selected = 1;
    }
    static std::vector<Drawn> sorted(std::vector<Drawn> v) {
        std::sort(v.begin(), v.end());
        return v;
    }
    std::vector<Drawn> live_in_store() const {
        std::vector<Drawn> v;
        for (int32_t p = 1; p <= store.object_count; ++p)
            if (is_object_live(p)) {
                const TLineData* r = record_at<TLineData>(p);
                v.emplace_back(int(std::lround(r->x1)), r->y1, std::max(1, int(r->layer)), std::max(1, int(r->sub_layer)));
            }
        return sorted(v);
    }
    std::vector<Drawn> live_in_model() {
        std::vector<Drawn> v;
        for (const Version& o : now().objects) v.emplace_back(o.id, o.y, o.layer, o.sub);
        return sorted(v);
    }
    // The store forgets its oldest steps: so does the model.
    void follow_forgotten_steps() {
        const int lost = current - int(store.undo_step_current);
        if (lost > 0) {
            states.erase(states.begin(), states.begin() + lost);
            current -= lost;
        }
    }

    // --- the operations, each on store and model
    void op_create(std::mt19937& rng) {
        const int layer = std::uniform_int_distribution<int>(1, layers())(rng);
        const int sub = std::uniform_int_distribution<int>(1, sub_counts()[size_t(layer)])(rng);
        const int id = 10 * next_id++;
        state.layers.current_layer = uint8_t(layer);
        state.layers.current_sub_layer = uint8_t(sub);
        {
            EditScope scope(EditKind::new_objects);
            stamp_new_object(add_line_object(test::line_in(0), id, 100, id + 5, 100));
        }
        DrawingState next = now();
        next.objects.push_back({next_uid++, id, 100, layer, sub});
        push(next);
    }
    void op_move(std::mt19937& rng) {
        if (now().objects.empty()) return;
        const size_t k = std::uniform_int_distribution<size_t>(0, now().objects.size() - 1)(rng);
        Version v = now().objects[k];
        select(v.id);
        if (std::uniform_int_distribution<int>(0, 1)(rng) == 0) {
            ASSERT_TRUE(edit_move_selection(0, 0.5));
            v.y += 0.5;
        } else {
            const int layer = std::uniform_int_distribution<int>(1, layers())(rng);
            const int sub = std::uniform_int_distribution<int>(1, sub_counts()[size_t(layer)])(rng);
            if (layer == v.layer && sub == v.sub) return deselect_all_quiet();
            ASSERT_TRUE(move_selection_to_layer(uint8_t(layer), uint8_t(sub), false));
            v.layer = layer;
            v.sub = sub;
        }
        deselect_all_quiet();
        v.uid = next_uid++;
        DrawingState next = now();
        next.objects[k] = v;
        push(next);
    }
    void op_remove(std::mt19937& rng) {
        if (now().objects.empty()) return;
        const size_t k = std::uniform_int_distribution<size_t>(0, now().objects.size() - 1)(rng);
        select(now().objects[k].id);
        delete_selection_undoably();
        deselect_all_quiet();
        DrawingState next = now();
        next.objects.erase(next.objects.begin() + std::ptrdiff_t(k));
        push(next);
    }
    // What a deletion does: one step, in which the versions standing on the
    // deleted number leave the drawing and those above it move down one
    // number; the layer table closes its gap. The states before it stay as
    // they were, with their own table: undo brings them back whole.
    template <class On, class Renumber>
    void delete_in_model(On on_deleted, Renumber renumber, const std::function<void(std::vector<int>&)>& table) {
        DrawingState next;
        for (const Version& v : now().objects)
            if (!on_deleted(v)) next.objects.push_back(v);
        for (Version& v : next.objects) renumber(v);
        next.sub_counts = now().sub_counts;
        table(next.sub_counts);
        push(next);
    }
    void delete_layer(int layer) {
        state.layers.current_layer = uint8_t(layer);
        state.layers.current_sub_layer = 1;
        delete_current_layer(false);
        layer_deleted_in_model(layer);
    }
    void layer_deleted_in_model(int layer) {
        delete_in_model([layer](const Version& v) { return v.layer == layer; },
                        [layer](Version& v) {
                            if (v.layer > layer) --v.layer;
                        },
                        [layer](std::vector<int>& subs) { subs.erase(subs.begin() + layer); });
    }
    void delete_sub_layer(int layer, int sub) {
        state.layers.current_layer = uint8_t(layer);
        state.layers.current_sub_layer = uint8_t(sub);
        const int subs = sub_counts()[size_t(layer)];
        script_message_answers({MessageResult::Yes});
        delete_current_sub_layer();
        if (subs == 1) {
            // The layer's only sub-layer: the layer goes too, in the same step.
            layer_deleted_in_model(layer);
            return;
        }
        delete_in_model([layer, sub](const Version& v) { return v.layer == layer && v.sub == sub; },
                        [layer, sub](Version& v) {
                            if (v.layer == layer && v.sub > sub) --v.sub;
                        },
                        [layer](std::vector<int>& subs) { --subs[size_t(layer)]; });
    }

    void check(const std::string& what) {
        follow_forgotten_steps();
        ASSERT_EQ(int(store.undo_step_current), current) << what;
        ASSERT_EQ(live_in_store(), live_in_model()) << what;
        // The layer table is the one of this state, and every object stands
        // on a layer and a sub-layer in use.
        for (int l = 1; l <= layer_count; ++l) {
            const int subs = l <= layers() ? sub_counts()[size_t(l)] : 0;
            ASSERT_EQ(state.layers.layer_names[size_t(l)].empty(), l > layers()) << what << " layer " << l;
            for (int k = 1; k <= sub_layer_count; ++k)
                ASSERT_EQ(state.layers.sub_layer_names[size_t(l)][size_t(k)].empty(), k > subs)
                    << what << " layer " << l << " sub-layer " << k;
        }
        for (const auto& [id, y, layer, sub] : live_in_store()) {
            ASSERT_LE(layer, layers()) << what << " line " << id;
            ASSERT_LE(sub, sub_counts()[size_t(layer)]) << what << " line " << id;
        }
    }
};

TEST_F(LayerDeleteUndoTest, AMovedObjectComesBackAfterItsOldLayerWentAndTwoUndos) {
    add_layer(1);
    add_layer(1);
    add_layer(1);
    state.layers.current_layer = 2;
    state.layers.current_sub_layer = 1;
    {
        EditScope scope(EditKind::new_objects);
        stamp_new_object(add_line_object(test::line_in(0), 10, 100, 15, 100));
    }
    select(10);
    ASSERT_TRUE(move_selection_to_layer(3, 1, false));
    deselect_all_quiet();
    delete_layer(2);
    EXPECT_EQ(live_in_store(), (std::vector<Drawn>{{10, 100, 2, 1}}));  // the former layer 3
    undo_step();
    // The deletion undone: the line stands on layer 3 again, which is back
    // at its number with layer 2 before it.
    EXPECT_EQ(live_in_store(), (std::vector<Drawn>{{10, 100, 3, 1}}));
    EXPECT_EQ(state.layers.layer_names[2], "E2");
    EXPECT_EQ(state.layers.layer_names[3], "E3");
    undo_step();
    // The line is back as it stood before the move, on its own layer.
    EXPECT_EQ(live_in_store(), (std::vector<Drawn>{{10, 100, 2, 1}}));
    EXPECT_EQ(state.layers.layer_names[2], "E2");
    redo_step();
    redo_step();
    EXPECT_EQ(live_in_store(), (std::vector<Drawn>{{10, 100, 2, 1}}));
    // The next edit keeps it.
    select(10);
    ASSERT_TRUE(edit_move_selection(0, 1));
    undo_step();
    EXPECT_EQ(live_in_store(), (std::vector<Drawn>{{10, 100, 2, 1}}));
}

// Around the layer deletion the everyday gestures work as before: draw,
// undo, redo, drag, Esc half-way, delete and close; the surface is always a
// clean redraw of the store.
TEST_F(LayerDeleteUndoTest, EverydayGesturesAroundALayerDeletion) {
    add_layer(1);
    add_layer(2);
    state.layers.current_layer = 2;
    state.layers.current_sub_layer = 1;
    int32_t p = 0;
    {
        EditScope scope(EditKind::new_objects);
        p = test::add_view_line(0, 100, 300, 400, 300);
        stamp_new_object(p);
    }
    const int id = int(std::lround(record_at<TLineData>(p)->x1));
    const double y0 = record_at<TLineData>(p)->y1;
    select(id);
    ASSERT_TRUE(edit_move_selection(0, 10));
    deselect_all_quiet();
    PlanteilaktivierenClick(2);
    script_message_answers({MessageResult::Yes});
    window->action("AktuelleEbenelschen1")->trigger();
    EXPECT_EQ(take_shown_messages().size(), 1u);
    EXPECT_EQ(live_in_store(), std::vector<Drawn>{});
    expect_no_litter("the layer deletion");
    window->action("Undo1")->trigger();
    window->action("Undo1")->trigger();
    // Back on its own layer, which came back with the undo.
    EXPECT_EQ(live_in_store(), (std::vector<Drawn>{{id, y0, 2, 1}}));
    EXPECT_EQ(state.layers.layer_names[2], "E2");
    expect_no_litter("undo");

    // Draw a line with the line tool.
    window->findChild<QToolButton*>("Toolbutton161")->click();
    window->findChild<QToolButton*>("ToolButton119")->click();
    const int32_t live_before = int32_t(live_in_store().size());
    click({150, 100});
    click({350, 150});
    settle();
    EXPECT_EQ(int32_t(live_in_store().size()), live_before + 1);
    expect_no_litter("drawing a line");
    window->action("Undo1")->trigger();
    EXPECT_EQ(int32_t(live_in_store().size()), live_before);
    expect_no_litter("undoing the line");
    window->action("Redo1")->trigger();
    EXPECT_EQ(int32_t(live_in_store().size()), live_before + 1);
    expect_no_litter("redoing the line");
    // Esc half-way leaves nothing.
    click({150, 250});
    move({300, 260});
    escape();
    EXPECT_EQ(int32_t(live_in_store().size()), live_before + 1);
    expect_no_litter("Esc half-way");

    // Drag the line the undo brought back by its body.
    pfeilaktiv();
    settle();
    click({250, 300});
    ASSERT_EQ(state.selection.grip_edit_active, 1);
    drag({200, 300}, {200, 340});
    settle();
    bool moved = false;
    for (const auto& [line_id, y, layer, sub] : live_in_store()) moved = moved || (line_id == id && y != y0);
    EXPECT_TRUE(moved);
    expect_no_litter("the drag");

    // Delete the picked line, then close.
    const size_t before_delete = live_in_store().size();
    command_state_pass();
    window->action("MarkiertenBereich1")->trigger();
    EXPECT_EQ(live_in_store().size(), before_delete - 1);
    expect_no_litter("the delete");
    script_message_answers({MessageResult::No});
    PlanSchlieen1Click(*window);
    EXPECT_EQ(take_shown_messages().size(), 1u);  // the save question
    EXPECT_EQ(store.object_count, 0);
}

TEST_F(LayerDeleteUndoTest, RandomEditsDeletionsUndosAndRedosMatchTheModel) {
    for (unsigned run = 1; run <= 6; ++run) {
        SCOPED_TRACE("run " + std::to_string(run));
        std::mt19937 rng(run);
        add_layer(3);
        add_layer(1);
        add_layer(2);
        add_layer(2);
        for (int k = 0; k < 6; ++k) op_create(rng);
        check("start");
        for (int step = 0; step < 160; ++step) {
            const int op = std::uniform_int_distribution<int>(0, 99)(rng);
            std::string what;
            if (op < 20) {
                what = "create";
                op_create(rng);
            } else if (op < 45) {
                what = "move";
                op_move(rng);
            } else if (op < 52) {
                what = "remove";
                op_remove(rng);
            } else if (op < 57 && layers() > 1) {
                const int layer = std::uniform_int_distribution<int>(1, layers())(rng);
                what = "delete layer " + std::to_string(layer);
                delete_layer(layer);
            } else if (op < 62 && layers() > 1) {
                const int layer = std::uniform_int_distribution<int>(1, layers())(rng);
                const int sub = std::uniform_int_distribution<int>(1, sub_counts()[size_t(layer)])(rng);
                what = "delete sub-layer " + std::to_string(layer) + "/" + std::to_string(sub);
                delete_sub_layer(layer, sub);
            } else if (op < 66 && layers() < 8) {
                what = "new layer";
                add_layer(std::uniform_int_distribution<int>(1, 3)(rng));
            } else if (op < 86) {
                what = "undo";
                if (current > 0) {
                    undo_step();
                    --current;
                }
            } else {
                what = "redo";
                if (current + 1 < int(states.size())) {
                    redo_step();
                    ++current;
                }
            }
            check("after " + what + " at " + std::to_string(step));
            if (HasFatalFailure()) return;
        }
        // However far back the user goes, the drawing is one the model had.
        while (current > 0) {
            undo_step();
            --current;
            check("undo to the start");
            if (HasFatalFailure()) return;
        }
        // Next run: a new drawing without layers.
        restore_fresh_store();
        new_drawing(*window);
        clear_layer_menus();
        states = {{}};
        current = 0;
    }
}

}  // namespace
