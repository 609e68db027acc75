// Deleting a layer or a sub-layer takes the objects of that number and
// nothing else: a group whose start stands on it keeps its members on the
// numbers the user keeps, a group left without a member loses its markers,
// and the deletion is one undo step that brings every object back on its
// layer, with the layer's entry in the table.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <tuple>
#include <vector>

#include <QAction>

#include "mainwindow/command_enabling.h"
#include "mainwindow/layer_commands.h"
#include "model/edits/creators.h"
#include "model/edits/edit_scope.h"
#include "model/selection/selection.h"
#include "model/store/accessors.h"
#include "model/store/attributes.h"
#include "model/store/groups.h"
#include "model/store/object_layer.h"
#include "model/store/object_store.h"
#include "model/store/records.h"
#include "model/store/store_check.h"
#include "platform/message.h"
#include "creator_attributes.h"
#include "surface_input_fixture.h"

namespace zk::test {
namespace {

// One live object as the test names it: a line by its x1 (a whole number),
// a group start as 1000 + its group's number, a group end as -1; with its
// layer and sub-layer (0 for an end).
using Seen = std::tuple<int, int, int>;

class LayerDeleteGroups : public SurfaceInputTest {
protected:
    void SetUp() override {
        SurfaceInputTest::SetUp();
        start_with_plain_surface();
        state.settings.undo_depth_setting = 100;
        clear_layer_menus();
    }
    void name_layers(std::initializer_list<const char*> names) {
        int l = 1;
        for (const char* n : names) {
            state.layers.layer_names[size_t(l)] = n;
            state.layers.sub_layer_names[size_t(l)][1] = std::string(n) + "/1";
            state.layers.layer_visible[size_t(l)] = 1;
            state.layers.sub_layer_visible[size_t(l)][1] = 1;
            state.layers.layer_active_sub_layer[size_t(l)] = 1;
            ++l;
        }
        refresh_layer_combo();
    }
    static void on(uint8_t layer, uint8_t sub) {
        state.layers.current_layer = layer;
        state.layers.current_sub_layer = sub;
    }
    // Lines at x1 = id; each y different, none mirrored by another.
    static void line(int id, uint8_t layer, uint8_t sub = 1) {
        on(layer, sub);
        stamp_new_object(add_line_object(line_in(0x123456), id, 10 + 3 * id, id + 7 + id % 5, 40 + id));
    }
    static void start(int group, uint8_t layer, uint8_t sub = 1) {
        state.attributes.next_group_name = "G" + std::to_string(group);
        state.selection.selection_box = TBox{double(group), 1, double(group) + 50, 80};
        stamp_new_object(insert_group_start(layer, sub));
    }
    static void end() { stamp_new_object(insert_group_end()); }

    static std::vector<Seen> live() {
        std::vector<Seen> out;
        for (int32_t p = 1; p <= store.object_count; ++p) {
            if (!is_object_live(p)) continue;
            switch (get_object_kind(p)) {
                case kind_line: {
                    const TLineData* r = record_at<TLineData>(p);
                    out.emplace_back(int(std::lround(r->x1)), r->layer, r->sub_layer);
                    break;
                }
                case kind_group_start: {
                    const tgruppendaten* g = record_at<tgruppendaten>(p);
                    out.emplace_back(1000 + std::stoi(g->name.substr(1)), g->layer, g->sub_layer);
                    break;
                }
                case kind_group_end: out.emplace_back(-1, 0, 0); break;
                default: out.emplace_back(-99, 0, 0);
            }
        }
        return out;
    }
    void trigger(const char* action) {
        QAction* a = window->action(action);
        ASSERT_NE(a, nullptr) << action;
        command_state_pass();
        ASSERT_TRUE(a->isEnabled()) << action;
        a->trigger();
        settle();
    }
};

TEST_F(LayerDeleteGroups, AGroupOverThreeLayersKeepsItsMembersWhenTheMiddleLayerGoes) {
    name_layers({"Rohbau", "Moebel", "Elektro"});
    {
        EditScope scope(EditKind::new_objects);
        line(11, 1);
        // Group 1 starts on the middle layer, its members stand on all three.
        start(1, 2);
        line(21, 1);
        line(32, 2);
        line(43, 3);
        // A nested group whose only member goes: its markers go with it.
        start(2, 1);
        line(54, 2);
        end();
        end();
        // Group 3 entirely on the middle layer.
        start(3, 2);
        line(65, 2);
        line(76, 2);
        end();
        line(87, 2);
        line(98, 3);
        // An empty group (as a file may bring one) is none of the deletion's business.
        start(9, 3);
        end();
    }
    const std::vector<Seen> before = live();
    const int8_t step_before = store.undo_step_current;
    deselect_all_quiet();
    PlanteilaktivierenClick(2);
    script_message_answers({MessageResult::Yes});
    trigger("AktuelleEbenelschen1");
    EXPECT_EQ(take_shown_messages().size(), 1u);  // the question

    // The objects of the middle layer went, and the group of the middle layer
    // with them; group 1 keeps its members on the kept layers around them.
    // "Elektro" is number 2 now, and the start of group 1 stands on it.
    const std::vector<Seen> after = {{11, 1, 1}, {1001, 2, 1}, {21, 1, 1}, {43, 2, 1}, {-1, 0, 0},
                                     {98, 2, 1}, {1009, 2, 1}, {-1, 0, 0}};
    EXPECT_EQ(live(), after);
    EXPECT_EQ(state.layers.layer_names[1], "Rohbau");
    EXPECT_EQ(state.layers.layer_names[2], "Elektro");
    EXPECT_EQ(state.layers.layer_names[3], "");
    EXPECT_EQ(store.undo_step_current, step_before + 1);  // one step
    check_store_integrity();  // a defect would end in the emergency copy and a logged fault
    EXPECT_EQ(state.ops.store_defect_reported, 0);
    expect_no_litter("the layer deletion");

    // One undo brings every object back on its layer, and the layer back at
    // its number.
    trigger("Undo1");
    EXPECT_EQ(live(), before);
    EXPECT_EQ(state.layers.layer_names[2], "Moebel");
    EXPECT_EQ(state.layers.layer_names[3], "Elektro");
    EXPECT_EQ(state.layers.current_layer, 2);
    check_store_integrity();  // a defect would end in the emergency copy and a logged fault
    EXPECT_EQ(state.ops.store_defect_reported, 0);
    expect_no_litter("undo");
    trigger("Redo1");
    EXPECT_EQ(live(), after);

    // The next deletion works on what stayed.
    PlanteilaktivierenClick(1);
    script_message_answers({MessageResult::Yes});
    trigger("AktuelleEbenelschen1");
    // Layer 1 goes too: only group 1's member on it leaves the group.
    EXPECT_EQ(live(), (std::vector<Seen>{{1001, 1, 1}, {43, 1, 1}, {-1, 0, 0}, {98, 1, 1}, {1009, 1, 1}, {-1, 0, 0}}));
    EXPECT_EQ(state.layers.layer_names[1], "Elektro");
    // Two undos: every object is back on its layer, and so are the three layers.
    trigger("Undo1");
    trigger("Undo1");
    EXPECT_EQ(live(), before);
    EXPECT_EQ(state.layers.layer_names[1], "Rohbau");
    EXPECT_EQ(state.layers.layer_names[2], "Moebel");
    EXPECT_EQ(state.layers.layer_names[3], "Elektro");
    check_store_integrity();
    EXPECT_EQ(state.ops.store_defect_reported, 0);
}

TEST_F(LayerDeleteGroups, TheLastOfSixtyFourSubLayersGoesWithoutTheMembersOfOthers) {
    name_layers({"Plan", "Nachbar"});
    for (int s = 1; s <= sub_layer_count; ++s) {
        state.layers.sub_layer_names[1][size_t(s)] = "Folie " + std::to_string(s);
        state.layers.sub_layer_visible[1][size_t(s)] = 1;
    }
    {
        EditScope scope(EditKind::new_objects);
        line(12, 1, 1);
        // The group starts on sub-layer 64 and holds members on 1, 63, 64
        // and on the other layer's sub-layer 1.
        start(5, 1, 64);
        line(23, 1, 63);
        line(34, 1, 64);
        line(45, 2, 1);
        line(56, 1, 1);
        end();
        // A group of sub-layer 64 alone, and one of sub-layer 63 alone.
        start(6, 1, 64);
        line(67, 1, 64);
        end();
        start(7, 1, 63);
        line(78, 1, 63);
        end();
        line(89, 1, 64);
    }
    const std::vector<Seen> before = live();
    deselect_all_quiet();
    PlanteilaktivierenClick(1);
    folieaktivierenClick(64);
    ASSERT_EQ(state.layers.current_sub_layer, 64);
    script_message_answers({MessageResult::Yes});
    trigger("AktuelleUnterebenelschen1");
    EXPECT_EQ(take_shown_messages().size(), 1u);
    const std::vector<Seen> after = {{12, 1, 1},   {1005, 1, 63}, {23, 1, 63}, {45, 2, 1}, {56, 1, 1},
                                     {-1, 0, 0},   {1007, 1, 63}, {78, 1, 63}, {-1, 0, 0}};
    EXPECT_EQ(live(), after);
    EXPECT_EQ(state.layers.sub_layer_names[1][63], "Folie 63");
    EXPECT_EQ(state.layers.sub_layer_names[1][64], "");
    EXPECT_EQ(state.layers.current_sub_layer, 63);
    EXPECT_EQ(state.layers.layer_names[2], "Nachbar");
    check_store_integrity();  // a defect would end in the emergency copy and a logged fault
    EXPECT_EQ(state.ops.store_defect_reported, 0);

    trigger("Undo1");
    EXPECT_EQ(live(), before);
    EXPECT_EQ(state.layers.sub_layer_names[1][64], "Folie 64");
    EXPECT_EQ(state.layers.current_sub_layer, 64);
    check_store_integrity();  // a defect would end in the emergency copy and a logged fault
    EXPECT_EQ(state.ops.store_defect_reported, 0);
    trigger("Redo1");
    EXPECT_EQ(live(), after);
    expect_no_litter("redo");
}

}  // namespace
}  // namespace zk::test
