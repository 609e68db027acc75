// A group that holds a member on a closed layer stays whole, whatever put
// its members into the selection: every selection route of the window (a
// click, a window, "Alles", the active layer and sub-layer, a kind, the
// inverted selection, a selection kept from before the layer closed) times
// every command that changes the selection's objects, for a protected
// layer, a protected sub-layer, a hidden layer, the display of the current
// layer only and a sub-layer the display leaves out, with the closed member
// in the group itself, in a group inside it, or standing after two groups
// nested inside it (whose start lies on the closed layer itself). The group
// and what lies on protected layers stay as they were, byte for byte (no
// marker goes, nothing is copied onto a closed layer), a click or a window
// takes nothing of the group, and the command lets go of whatever of them
// it was given; a command that changed what was open is undone and redone
// to the same records; the drawing saved after each command opens without
// a word about broken groups. What the display leaves
// out keeps its groups whole; a loose object it hides may still be carried
// along by a selection kept from before (the layer switch does so).

#include <gtest/gtest.h>

#include <QAction>
#include <QComboBox>
#include <QTemporaryDir>

#include <array>
#include <functional>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "layer_group_fixture.h"
#include "mainwindow/command_enabling.h"
#include "mainwindow/document_commands.h"
#include "model/edits/attribute_edits.h"
#include "model/edits/duplicate_search.h"
#include "model/edits/frame_cut.h"
#include "model/edits/rotate_mirror.h"
#include "model/edits/transform_edits.h"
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

// One live object as the drawing file keeps it: its kind and every field of
// its record (a line's ends, colour, style, pen, layer and sub-layer; a
// group start's box, layer, sub-layer and name), as bytes.
using Item = std::string;

struct Closing {
    const char* what;
    std::function<void()> close;
    std::array<uint8_t, 2> closed_layers;  // the layers whose lines nothing may add or take
    // Protection keeps every object; what the display leaves out only keeps
    // its groups whole (a loose object it hides may be carried along).
    bool protects = true;
};

const Closing closings[] = {
    {"protected_layer", [] { state.layers.layer_protect[2][0] = 1; }, {2, 2}},
    {"protected_sub_layer", [] { state.layers.layer_protect[2][1] = 1; }, {2, 2}},
    {"hidden_layer",
     [] {
         state.layers.layer_visible[2] = 0;
         state.layers.layer_display_mode = 2;
     },
     {2, 2},
     false},
    {"current_layer_only", [] { state.layers.layer_display_mode = 0; }, {1, 2}, false},
    // Layer 2 shows only its active sub-layer, as every new layer does, and
    // that is its second one now.
    {"hidden_sub_layer",
     [] {
         state.layers.sub_layer_names[2][2] = "Unterebene 2";
         state.layers.layer_active_sub_layer[2] = 2;
         state.layers.sub_layer_display_modes[2] = 0;
     },
     {2, 2},
     false},
};

// Where the closed member (the layer-2 box) stands in the group "G".
enum class Shape {
    flat,              // beside the layer-1 and layer-3 boxes
    group_in_a_group,  // in the group "H" inside "G", with a layer-3 line
    // After the group "H" inside "G" that holds the group "I" with the
    // layer-3 box and then a layer-3 line; "G" starts on the closed layer.
    after_nested_groups,
};
constexpr std::array<const char*, 3> shape_names = {"flat_group", "group_in_a_group", "closed_member_after_nested_groups"};

// A row group: the closing (an index into closings) and the group's shape.
using Rows = std::tuple<size_t, Shape>;

class ClosedGroupRoutesTest : public test::LayerGroupTest, public ::testing::WithParamInterface<Rows> {
public:
    // For the tables' routes and commands.
    using SurfaceInputTest::click;
    using SurfaceInputTest::drag;
    // The events a command posts, without waiting for the repaint timer.
    static void settle() {
        for (int round = 0; round < 3; ++round) QApplication::processEvents();
        state.tool.dialog_just_closed = 0;
    }
    using SurfaceInputTest::window;

    void SetUp() override {
        LayerGroupTest::SetUp();
        if (HasFatalFailure()) return;
        fixture_layers = state.layers;
        reset();
        if (HasFatalFailure()) return;
        fixture_group = group_items();
        fixture_items = live_items();
        fixture_markers = live_markers();
    }

    // The menu's action, found once (a search of the window's children is
    // the slowest part of a row).
    void trigger(const char* name) {
        QAction*& a = actions[name];
        if (!a) a = window->action(name);
        ASSERT_NE(a, nullptr) << name;
        a->setEnabled(true);
        a->trigger();
        settle();
    }

    // Boxes on layers 1, 2 and 3 in the group "G", shaped as given. Beside
    // the group: a line on layer 3 and its duplicate, and on layer 2 the
    // duplicate of a line of the layer-2 box.
    void draw(Shape shape) {
        state.layers.current_layer = 1;
        state.layers.current_sub_layer = 1;
        begin_undo_step();
        const int32_t first = store.object_count + 1;
        test::add_view_box(100, 100, 160, 160, 1);
        if (shape == Shape::after_nested_groups) {
            const int32_t inner_first = store.object_count + 1;
            test::add_view_box(300, 100, 360, 160, 3);
            const int32_t line = test::add_view_line(0, 200, 200, 260, 200);
            set_object_layer(line, 3);
            stamp_new_object(line);
            ASSERT_TRUE(group_positions(inner_first, store.object_count - 1, "I"));
            ASSERT_TRUE(group_positions(inner_first, store.object_count, "H"));
            test::add_view_box(200, 100, 260, 160, 2);
        } else {
            const int32_t inner_first = store.object_count + 1;
            test::add_view_box(200, 100, 260, 160, 2);
            if (shape == Shape::group_in_a_group) {
                const int32_t line = test::add_view_line(0, 200, 200, 260, 200);
                set_object_layer(line, 3);
                stamp_new_object(line);
                ASSERT_TRUE(group_positions(inner_first, store.object_count, "H"));
            }
            test::add_view_box(300, 100, 360, 160, 3);
        }
        ASSERT_TRUE(group_positions(first, store.object_count, "G"));
        if (shape == Shape::after_nested_groups)
            if (tgruppendaten* g = record_at<tgruppendaten>(group_start_named("G"))) g->layer = 2, g->sub_layer = 1;
        deselect_all_quiet();
        begin_undo_step();
        const int32_t loose = store.object_count + 1;
        test::add_view_line(0, 100, 300, 200, 300);
        test::add_view_line(0, 100, 300, 200, 300);
        test::add_view_line(0, 200, 100, 260, 100);
        set_object_layer(loose, 3);
        set_object_layer(loose + 1, 3);
        set_object_layer(loose + 2, 2);
        for (int32_t p = loose; p <= store.object_count; ++p) stamp_new_object(p);
        state.layers.current_layer = 3;
        state.attributes.next_group_name = "neu";
        compute_selection_extents();
    }

    static int32_t group_start_named(const char* name) {
        for (int32_t p = 1; p <= store.object_count; ++p) {
            const tgruppendaten* g = is_object_live(p) && get_object_kind(p) == kind_group_start ? record_at<tgruppendaten>(p) : nullptr;
            if (g && g->name == name) return p;
        }
        return 0;
    }

    static void set_object_layer(int32_t p, uint8_t layer) {
        if (TLineData* r = record_at<TLineData>(p)) r->layer = layer;
        note_geometry_changed(p);
    }

    static Item item(int32_t p) {
        std::string bytes;
        const auto put = [&](const auto& v) { bytes.append(reinterpret_cast<const char*>(&v), sizeof v); };
        put(get_object_kind(p));
        if (const TLineData* r = get_object_kind(p) == kind_line ? record_at<TLineData>(p) : nullptr) {
            put(r->x1), put(r->y1), put(r->x2), put(r->y2), put(r->colour), put(r->line_style), put(r->pen);
            put(r->layer), put(r->sub_layer);
        } else if (const tgruppendaten* g = get_object_kind(p) == kind_group_start ? record_at<tgruppendaten>(p) : nullptr) {
            put(g->min_x), put(g->min_y), put(g->max_x), put(g->max_y), put(g->layer), put(g->sub_layer);
            bytes += g->name;
        }
        return bytes;
    }
    // Whether a live line lies on a layer a protecting closing closes.
    static bool on_closed_layer(const Closing& c, int32_t p) {
        const uint8_t l = get_object_layer(p);
        return get_object_kind(p) == kind_line && (l == c.closed_layers[0] || l == c.closed_layers[1]);
    }
    // The live objects of the group "G", markers included, in order.
    static std::vector<Item> group_items() {
        std::vector<Item> out;
        int32_t depth = 0;
        for (int32_t p = 1; p <= store.object_count; ++p) {
            if (!is_object_live(p)) continue;
            const TObjectKind k = get_object_kind(p);
            if (depth == 0) {
                const tgruppendaten* g = k == kind_group_start ? record_at<tgruppendaten>(p) : nullptr;
                if (!g || g->name != "G") continue;
            }
            out.push_back(item(p));
            if (k == kind_group_start) ++depth;
            if (k == kind_group_end && --depth == 0) break;
        }
        return out;
    }
    static std::vector<Item> live_items() {
        std::vector<Item> out;
        for (int32_t p = 1; p <= store.object_count; ++p)
            if (is_object_live(p)) out.push_back(item(p));
        return out;
    }
    static std::vector<Item> lines_on(const Closing& c) {
        std::vector<Item> out;
        for (int32_t p = 1; p <= store.object_count; ++p)
            if (is_object_live(p) && on_closed_layer(c, p)) out.push_back(item(p));
        return out;
    }
    // The live positions of the group "G", markers included.
    static std::vector<int32_t> group_positions_now() {
        std::vector<int32_t> out;
        const int32_t start = group_start_named("G");
        int32_t depth = 0;
        for (int32_t p = start; start > 0 && p <= store.object_count; ++p) {
            if (!is_object_live(p)) continue;
            out.push_back(p);
            const TObjectKind k = get_object_kind(p);
            if (k == kind_group_start) ++depth;
            if (k == kind_group_end && --depth == 0) break;
        }
        return out;
    }

    void expect_group_whole(const Closing& c, const std::vector<Item>& closed_lines, const char* when) {
        EXPECT_EQ(group_items(), fixture_group) << when;
        EXPECT_GE(live_markers(), fixture_markers) << when;
        if (c.protects) {
            EXPECT_EQ(lines_on(c), closed_lines) << when << ": lines on the closed layers";
        }
    }
    // What the command was given of the closed group, and of the protected
    // lines, it let go of.
    static void expect_closed_let_go(const Closing& c) {
        for (const int32_t p : group_positions_now()) EXPECT_FALSE(is_object_selected(p)) << "group position " << p;
        if (!c.protects) return;
        for (int32_t p = 1; p <= store.object_count; ++p)
            if (is_object_live(p) && on_closed_layer(c, p)) {
                EXPECT_FALSE(is_object_selected(p)) << "protected line " << p;
            }
    }

    // The fixture drawn anew in an empty store, every layer open.
    void reset() {
        deselect_all_quiet();
        clear_all_objects();
        reset_object_store();
        reset_undo_history();
        note_geometry_changed();
        state.layers = fixture_layers;
        draw(std::get<1>(GetParam()));
        if (HasFatalFailure()) return;
        state.selection.partial_move_mode = 0;
        state.display.show_selection_window = 0;
        pfeilaktiv();
    }

    LayersPart fixture_layers;
    std::map<std::string, QAction*> actions;
    std::vector<Item> fixture_group, fixture_items;
    int fixture_markers = 0;
};

struct Route {
    const char* what;
    std::function<void(ClosedGroupRoutesTest&)> select;
    // A click and a window judge the group as they take it: nothing of a
    // closed group enters the selection, before any command lets go of it.
    bool judges_as_it_takes = false;
};

struct Command {
    const char* what;
    std::function<void(ClosedGroupRoutesTest&)> run;
};

TEST_P(ClosedGroupRoutesTest, EveryRouteEveryCommandLeavesTheGroupWhole) {
    using T = ClosedGroupRoutesTest;
    const ViewTransform v = current_view();
    const auto x = [&](double px) { return v.drawing_x(px); };
    const auto y = [&](double py) { return v.drawing_y(py); };
    const Route routes[] = {
        {"kept_from_before", [](T&) {}},  // selected before the layer closed: below
        {"click", [](T& t) { t.click(QPoint(300, 130)); }, true},
        {"window", [](T& t) { t.drag({80, 80}, {480, 340}); }, true},
        {"Alles", [](T& t) { t.trigger("Alles1"); }},
        {"Aktive_Ebene", [](T& t) { t.trigger("AktiveEbene1"); }},
        {"Aktive_Unterebene", [](T& t) { t.trigger("AktiveUnterebene1"); }},
        {"Auswahl_aller_Linien", [](T& t) { t.trigger(kind_menu_item(true, "Linien").c_str()); }},
        {"Auswahl_umkehren", [](T& t) { t.trigger("Auswahlumkehren1"); }},
    };
    const Command commands[] = {
        {"Loeschen", [](T& t) { t.trigger("MarkiertenBereich1"); }},
        {"Ausschneiden", [](T& t) { t.trigger("Ausschneiden1"); }},
        {"Duplizieren", [](T& t) { t.trigger("Duplizieren1"); }},
        {"move", [&](T&) { edit_move_selection(v.units(30), v.units(20)); }},
        {"drag", [](T& t) { t.drag({150, 300}, {190, 340}); }},
        {"turn", [&](T&) { edit_rotate_selection(x(200), y(150), 30); }},
        {"mirror", [&](T&) { edit_mirror_selection(x(0), y(400), x(600), y(400)); }},
        {"scale", [](T&) { edit_scale_selection(1.5, 1.25); }},
        {"pen", [](T& t) {
             auto* pen = t.window->findChild<QComboBox*>("ComboBox12");
             ASSERT_NE(pen, nullptr);
             pen->activated(5);
             t.settle();
         }},
        // To the current layer's second sub-layer, as the transfer after a layer switch does.
        {"layer_change", [](T&) { move_selection_to_layer(3, 2, false); }},
        {"layer_change_keeping_sub_layer_names", [](T&) { move_selection_to_layer(3, 2, true); }},
        {"Rahmen_heraustrennen_Ausschneiden", [&](T& t) {
             t.trigger("Verschiebenteilmarkierter1");
             cut_inside_frame(x(130), y(50), x(420), y(350));
         }},
        {"Doppelte_Linien", [](T&) {
             script_message_answers({MessageResult::Yes});
             find_duplicate_lines(duplicate_scope_drawing);
             take_shown_messages();
         }},
        // What "Gruppieren" runs once its name dialog is answered.
        {"Gruppieren", [](T&) { group_selection_command(); }},
        {"Gruppe_aufloesen", [](T& t) { t.trigger("Gruppeauflsen1"); }},
    };

    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const std::string plan = from_qstring(folder.path()) + "/plan.ZKZ";
    {
        const Closing& c = closings[std::get<0>(GetParam())];
        reset();
        c.close();
        window->Figurzeichnen();
        const std::vector<Item> closed_lines = lines_on(c);
        for (const Command& command : commands) {
            for (const Route& route : routes) {
                SCOPED_TRACE(std::string(c.what) + " / " + route.what + " / " + command.what);
                reset();
                if (std::string(route.what) == "kept_from_before") select_positions(1, store.object_count);
                // The routes and commands act on the drawing, not on the
                // surface's pixels: no redraw before them.
                c.close();
                route.select(*this);
                if (route.judges_as_it_takes)
                    for (const int32_t p : group_positions_now())
                        EXPECT_FALSE(is_object_selected(p)) << "taken by the " << route.what << ": " << p;
                const int8_t step = store.undo_step_current;
                command.run(*this);
                settle();
                if (HasFatalFailure()) return;
                expect_group_whole(c, closed_lines, "after the command");
                if (store.undo_step_current == step) {
                    EXPECT_EQ(live_items(), fixture_items) << "no step, no change";
                } else {
                    // A command that changed anything let go of what it was
                    // given of the closed group.
                    expect_closed_let_go(c);
                    const std::vector<Item> done = live_items();
                    trigger("Undo1");
                    EXPECT_EQ(live_items(), fixture_items) << "undone";
                    trigger("Redo1");
                    EXPECT_EQ(live_items(), done) << "redone";
                    expect_group_whole(c, closed_lines, "after redo");
                }
                if (HasFailure()) return;  // one row's story is enough
            }
            // The last row's drawing, saved and opened again.
            script_file_dialog_answers({plan});
            trigger("Sichernunter1");
            take_file_dialog_requests();
            take_shown_messages();
            ASSERT_TRUE(open_drawing_by_name(*window, plan));
            for (const std::string& m : take_shown_messages())
                EXPECT_NE(m, "Es sind defekte Gruppen enthalten!") << c.what << " / " << command.what;
            EXPECT_EQ(group_items(), fixture_group) << c.what << " / " << command.what << ": opened again";
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Groups, ClosedGroupRoutesTest,
                         ::testing::Combine(::testing::Range(size_t(0), std::size(closings)),
                                            ::testing::Values(Shape::flat, Shape::group_in_a_group,
                                                              Shape::after_nested_groups)),
                         [](const ::testing::TestParamInfo<Rows>& info) {
                             return std::string(closings[std::get<0>(info.param)].what) + "_" +
                                    shape_names[size_t(std::get<1>(info.param))];
                         });

}  // namespace
