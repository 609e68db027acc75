// A group across three layers, one of them protected or hidden: no click,
// window or "Alles" takes it; hiding the layer lets go of it, and, protected,
// however it came into the selection, neither Delete nor a drag nor a change
// of pen alters any of it, nor takes an undo step. What the user may change beside it is changed, undone and
// redone as always, and the drawing saved and opened again keeps the group
// and the layer as they were.

#include <gtest/gtest.h>

#include <QAction>
#include <QAbstractButton>
#include <QComboBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>

#include <algorithm>
#include <array>
#include <functional>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "layer_group_fixture.h"
#include "mainwindow/command_enabling.h"
#include "mainwindow/document_commands.h"
#include "mainwindow/layer_commands.h"
#include "mainwindow/layer_tables.h"
#include "model/edits/attribute_edits.h"
#include "model/edits/creators.h"
#include "model/edits/undo.h"
#include "model/geometry/view_transform.h"
#include "model/selection/extents.h"
#include "model/selection/selection.h"
#include "model/store/accessors.h"
#include "model/store/attributes.h"
#include "model/store/groups.h"
#include "model/store/object_store.h"
#include "platform/message.h"

using namespace zk;

namespace {

// A live line as the file keeps it: its layer, pen and ends.
using Line = std::tuple<int, int, double, double, double, double>;

class ClosedLayerGroupTest;

struct Closing {
    const char* what;
    // As the user closes the layer: its protection set (as its dialog sets
    // it), or the display switched to leave it out.
    std::function<void(ClosedLayerGroupTest&)> close;
    bool closed = true;
    bool hidden = false;
};

void PrintTo(const Closing& c, std::ostream* os) { *os << c.what; }

class ClosedLayerGroupTest : public test::LayerGroupTest, public ::testing::WithParamInterface<Closing> {
public:
    using LayerGroupTest::trigger;  // the closings below choose their commands
    void SetUp() override {
        LayerGroupTest::SetUp();
        if (HasFatalFailure()) return;
        window->Figurzeichnen();
    }

    // A box of four lines, view pixels, on a layer.
    static void box(double x1, double y1, double x2, double y2, uint8_t layer) { test::add_view_box(x1, y1, x2, y2, layer); }

    // The group: a box on each of the layers 1, 2 and 3; beside it a free
    // line on layer 1.
    void draw() {
        begin_undo_step();
        const int32_t first = store.object_count + 1;
        box(100, 100, 200, 160, 1);
        box(240, 130, 320, 210, 2);
        box(360, 100, 440, 160, 3);
        ASSERT_TRUE(group_positions(first, store.object_count, "G"));
        deselect_all_quiet();
        begin_undo_step();
        const ViewTransform v = current_view();
        stamp_new_object(add_line_object(current_line_attributes(), v.drawing_x(100), v.drawing_y(300),
                                         v.drawing_x(200), v.drawing_y(300)));
        compute_selection_extents();
        window->Figurzeichnen();
    }

    static std::vector<Line> live_lines() {
        std::vector<Line> out;
        for (int32_t p = 1; p <= store.object_count; ++p) {
            double x1, y1, x2, y2;
            if (!is_object_live(p) || get_object_kind(p) != kind_line || !get_line_points(p, x1, y1, x2, y2)) continue;
            out.emplace_back(get_object_layer(p), get_object_pen(p), x1, y1, x2, y2);
        }
        return out;
    }
    static int selected_live_count() {
        int n = 0;
        for (int32_t p = 1; p <= store.object_count; ++p) n += is_object_live(p) && is_object_selected(p) ? 1 : 0;
        return n;
    }
    // Every object of the group in the selection again, as a selection
    // made before the layer closed would hold it (a command that found the
    // group closed let go of it).
    void select_the_group() {
        deselect_all_quiet();
        for (int32_t p = 1; p <= store.object_count; ++p)
            if (is_object_live(p) && !(get_object_kind(p) == kind_line && p == free_line())) set_object_selected(p, 1);
        compute_selection_extents();
        window->Figurzeichnen();
        window->rahmenzeichnen();
    }
    static int32_t free_line() {
        int32_t last = 0;
        for (int32_t p = 1; p <= store.object_count; ++p)
            if (is_object_live(p) && get_object_kind(p) == kind_line) last = p;
        return last;
    }
};

TEST_P(ClosedLayerGroupTest, NoGestureOrCommandChangesTheGroup) {
    const Closing c = GetParam();
    draw();
    if (HasFatalFailure()) return;
    const std::vector<Line> drawn = live_lines();
    ASSERT_EQ(drawn.size(), 13u);
    const QPoint member(150, 100);  // on the layer-1 box, the current layer

    // Taken into the selection while every layer is open, then a layer is
    // protected or hidden (as its dialog does, with the selection left).
    click(member);
    ASSERT_EQ(selected_live_count(), 14) << "the whole group";
    c.close(*this);
    window->Figurzeichnen();
    // What the display hides leaves the selection; what is protected may stay
    // selected (protection is for the edits to keep).
    if (c.hidden) EXPECT_EQ(selected_live_count(), 0) << "the group hidden in part";
    const int8_t step = store.undo_step_current;
    const uint8_t modified = state.document.drawing_modified;

    if (c.closed) {
        // A change of pen on the select bar, a drag, Delete: nothing changes,
        // and no step is taken.
        auto* pen = window->findChild<QComboBox*>("ComboBox12");
        ASSERT_NE(pen, nullptr);
        pen->activated(5);
        settle();
        EXPECT_EQ(live_lines(), drawn) << "the change of pen";
        if (!c.hidden) select_the_group();
        drag(member, member + QPoint(40, 30));
        EXPECT_EQ(live_lines(), drawn) << "the drag";
        if (!c.hidden) select_the_group();
        trigger("MarkiertenBereich1");
        EXPECT_EQ(live_lines(), drawn) << "Delete";
        EXPECT_EQ(live_markers(), 2);
        EXPECT_EQ(store.undo_step_current, step);
        EXPECT_EQ(state.document.drawing_modified, modified);
        expect_no_litter("the commands on the closed group");

        // No click, window or "Alles" takes the group now.
        click(QPoint(600, 420));
        click(member);
        EXPECT_EQ(selected_live_count(), 0) << "a click on a member";
        drag({80, 80}, {470, 330});
        EXPECT_EQ(selected_live_count(), 1) << "a window around everything takes the free line only";
        trigger("Alles1");
        EXPECT_EQ(selected_live_count(), 1) << "\"&Alles\" takes the free line only";
    } else {
        // Open layers: the same commands act on the whole group.
        trigger("MarkiertenBereich1");
        EXPECT_EQ(live_lines().size(), 1u);
        EXPECT_EQ(live_markers(), 0);
        trigger("Undo1");
        ASSERT_EQ(live_lines(), drawn);
        trigger("Alles1");
        EXPECT_EQ(selected_live_count(), 15);
    }

    // "&Alles" and Delete: what is open goes, and comes back with undo and
    // goes again with redo; the closed group stays through all of it.
    trigger("Alles1");
    trigger("MarkiertenBereich1");
    const std::vector<Line> after_delete = live_lines();
    EXPECT_EQ(after_delete.size(), c.closed ? 12u : 0u);
    for (const Line& l : after_delete) EXPECT_NE(std::find(drawn.begin(), drawn.end(), l), drawn.end());
    EXPECT_EQ(store.undo_step_current, step + 1);
    trigger("Undo1");
    EXPECT_EQ(live_lines(), drawn);
    trigger("Redo1");
    EXPECT_EQ(live_lines(), after_delete);
    expect_no_litter("undo and redo");

    // Saved and opened again: the group and the layers as they were.
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const std::string plan = from_qstring(folder.path()) + "/plan.ZKZ";
    script_file_dialog_answers({plan});
    trigger("Sichernunter1");
    take_file_dialog_requests();
    const LayersPart layers = state.layers;
    ASSERT_TRUE(open_drawing_by_name(*window, plan));
    take_shown_messages();
    EXPECT_EQ(live_lines(), after_delete);
    EXPECT_EQ(live_markers(), c.closed ? 2 : 0);
    EXPECT_EQ(state.layers.layer_protect, layers.layer_protect);
    EXPECT_EQ(state.layers.layer_visible, layers.layer_visible);
    if (c.closed) {
        pfeilaktiv();
        click(member);
        EXPECT_EQ(selected_live_count(), 0) << "a click on a member of the opened drawing";
    }
}

// A new scale is no change of the objects: they keep their real size, on
// protected and hidden layers as everywhere, the group whole.
TEST_P(ClosedLayerGroupTest, ANewScaleRescalesTheClosedLayersToo) {
    const Closing c = GetParam();
    state.sheet.drawing_scale = 100;
    for (uint8_t l = 1; l <= 3; ++l) state.layers.layer_scales[l] = 0;  // the drawing's scale
    draw();
    if (HasFatalFailure()) return;
    c.close(*this);
    const std::vector<Line> drawn = live_lines();
    const double ox = state.sheet.sheet_origin_x, oy = state.sheet.sheet_origin_y;
    std::vector<Line> doubled;
    for (const auto& [layer, pen, x1, y1, x2, y2] : drawn)
        doubled.emplace_back(layer, pen, ox + (x1 - ox) * 2, oy + (y1 - oy) * 2, ox + (x2 - ox) * 2, oy + (y2 - oy) * 2);
    on_dialog([](QWidget* d) {
        d->findChild<QRadioButton*>("RadioButton2")->click();  // 1:50
        d->findChild<QAbstractButton*>("Button1")->click();
    });
    trigger("Projektoptionen1");
    ASSERT_EQ(state.sheet.drawing_scale, 50);
    std::vector<Line> now = live_lines();
    std::sort(now.begin(), now.end());
    std::sort(doubled.begin(), doubled.end());
    EXPECT_EQ(now, doubled);
}

INSTANTIATE_TEST_SUITE_P(
    Layers, ClosedLayerGroupTest,
    ::testing::Values(Closing{"layer_2_protected", [](ClosedLayerGroupTest&) { state.layers.layer_protect[2][0] = 1; }},
                      Closing{"layer_3_hidden",
                              [](ClosedLayerGroupTest& t) {
                                  // Left out of the visible layers, then "Sichtbarkeit wechseln"
                                  // (Ctrl+H) to the layers marked visible.
                                  state.layers.layer_visible[3] = 0;
                                  t.trigger("Sichtbarkeitwechseln1");
                                  ASSERT_EQ(state.layers.layer_display_mode, 2);
                              },
                              true, true},
                      Closing{"sub_layer_of_layer_2_protected",
                              [](ClosedLayerGroupTest&) { state.layers.layer_protect[2][1] = 1; }},
                      Closing{"every_layer_open", [](ClosedLayerGroupTest&) {}, false}),
    [](const ::testing::TestParamInfo<Closing>& info) { return std::string(info.param.what); });

}  // namespace

namespace {

// A layer that shows only its active sub-layer, as every new layer does: a
// new sub-layer becomes the active one and hides the old one. What the
// selection held there goes with it, so that no command after it changes
// what the user no longer sees; a switch of the sub-layer carries a group
// over whole while the group is still shown.
class HiddenSubLayerTest : public test::LayerGroupTest {
public:
    // A live object: kind, layer, sub-layer, line ends.
    using Item = std::tuple<int, int, int, double, double, double, double>;

    // The group "G" of a box on each of the layers 1, 2 and 3, then two
    // lines on layer 2 and one on layer 3; every object on its layer's
    // first sub-layer, layer 2 current.
    void draw() {
        begin_undo_step();
        const int32_t first = store.object_count + 1;
        test::add_view_box(100, 100, 160, 160, 1);
        test::add_view_box(200, 100, 260, 160, 2);
        test::add_view_box(300, 100, 360, 160, 3);
        ASSERT_TRUE(group_positions(first, store.object_count, "G"));
        deselect_all_quiet();
        begin_undo_step();
        const ViewTransform v = current_view();
        for (const auto& [layer, y] : {std::pair<uint8_t, double>{2, 250}, {2, 280}, {3, 310}}) {
            NewObjectAttributes a = current_line_attributes();
            a.layer = layer;
            a.sub_layer = 1;
            stamp_new_object(add_line_object(a, v.drawing_x(100), v.drawing_y(y), v.drawing_x(300), v.drawing_y(y)));
        }
        state.layers.current_layer = 2;
        state.layers.current_sub_layer = 1;
        compute_selection_extents();
        window->Figurzeichnen();
    }

    // A group end has no layer of its own.
    static Item item(int32_t p) {
        double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
        get_line_points(p, x1, y1, x2, y2);
        if (get_object_kind(p) == kind_group_end) return {int(kind_group_end), 0, 0, 0, 0, 0, 0};
        return {int(get_object_kind(p)), get_object_layer(p), get_object_sub_layer(p), x1, y1, x2, y2};
    }
    // What the new sub-layer hides: every live object on layer 2's first
    // sub-layer, and the group that holds some of them, markers included.
    static std::vector<Item> hidden_items() {
        std::vector<Item> out;
        int32_t depth = 0;
        for (int32_t p = 1; p <= store.object_count; ++p) {
            if (!is_object_live(p)) continue;
            const TObjectKind k = get_object_kind(p);
            if (k == kind_group_start) ++depth;
            if (depth > 0 || (get_object_layer(p) == 2 && get_object_sub_layer(p) == 1)) out.push_back(item(p));
            if (k == kind_group_end) --depth;
        }
        return out;
    }
    static int live_lines_on(uint8_t layer) {
        int n = 0;
        for (int32_t p = 1; p <= store.object_count; ++p)
            n += is_object_live(p) && get_object_kind(p) == kind_line && get_object_layer(p) == layer ? 1 : 0;
        return n;
    }
};

TEST_F(HiddenSubLayerTest, TheCommandsAfterANewSubLayerChangeNothingItHid) {
    struct Case {
        const char* command;
        int layer_3_lines;  // after the command: the free line deleted, copied, or left
    };
    for (const Case c : {Case{"MarkiertenBereich1", 4}, Case{"Duplizieren1", 6}, Case{"Gruppeauflsen1", 5}}) {
        SCOPED_TRACE(c.command);
        deselect_all_quiet();
        clear_all_objects();
        reset_object_store();
        reset_undo_history();
        note_geometry_changed();
        state.layers.sub_layer_names[2][2].clear();
        state.layers.layer_active_sub_layer[2] = 1;
        state.layers.current_layer = 1;
        state.layers.current_sub_layer = 1;
        draw();
        if (HasFatalFailure()) return;
        ASSERT_EQ(state.layers.sub_layer_display_modes[2], 0) << "the default: the active sub-layer only";
        trigger("Alles1");
        const std::vector<Item> hidden = hidden_items();
        ASSERT_EQ(hidden.size(), 16u);  // the group's 12 lines and 2 markers, the 2 free lines

        on_dialog([](QWidget* d) { d->findChild<QPushButton*>("BitBtn1")->click(); });
        trigger("NeueUnterebene1");
        ASSERT_EQ(state.layers.current_sub_layer, 2);
        ASSERT_EQ(state.layers.layer_active_sub_layer[2], 2);
        // Only the free line on layer 3 stays selected.
        for (int32_t p = 1; p <= store.object_count; ++p) {
            if (!is_object_live(p) || !is_object_selected(p)) continue;
            EXPECT_TRUE(get_object_kind(p) == kind_line && get_object_layer(p) == 3 && hidden_items().size() == 16 &&
                        std::find(hidden.begin(), hidden.end(), item(p)) == hidden.end())
                << "still selected: " << p;
        }

        trigger(c.command);
        EXPECT_EQ(hidden_items(), hidden);
        EXPECT_EQ(live_markers(), 2);
        EXPECT_EQ(live_lines_on(3), c.layer_3_lines) << "what is shown is changed as always";
        expect_no_litter(c.command);
    }
}

// What a click or a window found a group to be is found again after every
// change that can close or open it: a sub-layer's own display switch (its
// layer showing the sub-layers marked visible), and a member moved onto a
// protected sub-layer and back by undo, which changes the drawing but no
// layer table.
TEST_F(HiddenSubLayerTest, AClickAndAWindowJudgeTheGroupAgainAfterEachChangeThatClosesOrOpensIt) {
    draw();
    if (HasFatalFailure()) return;
    state.layers.current_layer = 1;
    state.layers.sub_layer_names[2][2] = "Unterebene 2";
    state.layers.layer_active_sub_layer[2] = 2;
    state.layers.sub_layer_display_modes[2] = 2;  // the sub-layers marked visible
    state.layers.sub_layer_visible[2][1] = 1;
    state.layers.sub_layer_visible[2][2] = 1;
    struct Step {
        const char* what;
        std::function<void()> change;
        int taken;  // live positions a click on a member and a window around the group take
    };
    const Step steps[] = {
        {"every sub-layer shown", [] {}, 14},
        {"the first sub-layer of layer 2 switched off",
         [] {
             state.layers.sub_layer_visible[2][1] = 0;
             let_go_of_hidden_objects();
         },
         0},
        {"switched on again", [] { state.layers.sub_layer_visible[2][1] = 1; }, 14},
        {"the second sub-layer of layer 2 protected", [] { state.layers.layer_protect[2][2] = 1; }, 14},
        {"the group's layer-2 box moved onto it",
         [] {
             deselect_all_quiet();
             int moved = 0, depth = 0;
             for (int32_t p = 1; p <= store.object_count; ++p) {
                 if (!is_object_live(p)) continue;
                 const TObjectKind k = get_object_kind(p);
                 depth += k == kind_group_start ? 1 : k == kind_group_end ? -1 : 0;
                 if (depth > 0 && k == kind_line && get_object_layer(p) == 2) set_object_selected(p, 1), ++moved;
             }
             ASSERT_EQ(moved, 4);
             compute_selection_extents();
             ASSERT_TRUE(apply_sublayer_to_selection(2));
         },
         0},
        {"that undone", [this] { trigger("Undo1"); }, 14},
        {"and redone", [this] { trigger("Redo1"); }, 0},
    };
    const auto taken = [] {
        int n = 0;
        for (int32_t p = 1; p <= store.object_count; ++p) n += is_object_live(p) && is_object_selected(p) ? 1 : 0;
        return n;
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        s.change();
        if (HasFatalFailure()) return;
        click(QPoint(600, 420));
        click(QPoint(130, 100));  // on the layer-1 box
        EXPECT_EQ(taken(), s.taken) << "a click on a member";
        click(QPoint(600, 420));
        drag({80, 80}, {380, 180});
        EXPECT_EQ(taken(), s.taken) << "a window around the group";
    }
}

TEST_F(HiddenSubLayerTest, ASubLayerSwitchCarriesASelectedGroupOverWhole) {
    draw();
    if (HasFatalFailure()) return;
    state.layers.sub_layer_names[2][2] = "Unterebene 2";
    refresh_sublayer_combo();
    // The group and the first free line, as a click and a shift-click take them.
    deselect_all_quiet();
    int32_t depth = 0, free_line = 0;
    for (int32_t p = 1; p <= store.object_count && free_line == 0; ++p) {
        if (!is_object_live(p)) continue;
        const TObjectKind k = get_object_kind(p);
        if (k == kind_group_start) ++depth;
        if (depth == 0 && k == kind_line) free_line = p;
        if (depth > 0 || p == free_line) set_object_selected(p, 1);
        if (k == kind_group_end) --depth;
    }
    compute_selection_extents();
    script_message_answers({MessageResult::Yes});
    folieaktivierenClick(2);
    EXPECT_EQ(take_shown_messages(),
              std::vector<std::string>{"Sollen die markierten Objekte auf die neu gewählte Unterebene verschoben werden?"});
    EXPECT_EQ(state.layers.current_sub_layer, 2);
    int on_new = 0, on_old = 0;
    for (int32_t p = 1; p <= store.object_count; ++p)
        if (is_object_live(p) && get_object_kind(p) != kind_group_end) (get_object_sub_layer(p) == 2 ? on_new : on_old) += 1;
    EXPECT_EQ(on_new, 14) << "the group's 12 lines and its start, and the free line";
    EXPECT_EQ(on_old, 2) << "the free lines left out of the selection";
    EXPECT_EQ(live_markers(), 2);
}

}  // namespace
