/*
 * Checks how objects enter and leave the selection: by window, layer, sublayer, category, group
 * name, inversion, saved copy, and as a whole or the last one. The selection is a flag on each
 * object, with something_selected in the shared state as its summary, so tests that set flags by
 * hand set the summary too where the command relies on it. Window selection also leaves marks on
 * lines it meets partly and on polygons with a corner inside; marks are separate from the
 * selection. Groups are stored as a start, members and an end, and most rules here concern keeping
 * those together. Dropping the selection also resets the state tied to it and tells the user
 * interface through the services callbacks.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "model/selection/extents.h"
#include "model/selection/selection.h"
#include "model/store/attributes.h"
#include "pick_fixtures.h"
#include "view_lines.h"

using namespace zk;

namespace {

using Positions = std::vector<int32_t>;

class Selection : public test::PickFixture {};

TEST_F(Selection, WindowWholeAndPartial) {
    // The objects are made in the order in which selected_positions and marked_positions are
    // expected to list them, so a new object has to be entered at its place in those lists.
    const int32_t inside = line(10, 10, 50, 50);
    const int32_t touching = line(0, 20, 50, 20);  // on the window's edge: not wholly inside
    const int32_t crossing = line(-10, 60, 110, 60);
    const int32_t outside = line(200, 200, 300, 300);
    const int32_t poly_in = polygon({{20, 20}, {40, 20}, {30, 40}});
    // This polygon surrounds the window: no corner is inside and no edge crosses it, so it is
    // neither selected nor marked.
    const int32_t poly_around = polygon({{-50, 50}, {50, -60}, {160, 50}, {50, 160}});
    const int32_t circle = arc(70, 70, 10, 10, 0, 360);
    const int32_t big_circle = arc(50, 50, 80, 80, 0, 360);
    const int32_t label = text("ab", 60, 80, 3);
    const int32_t dead = line(20, 30, 30, 30);
    undo_object(dead);
    select_objects_in_window(current_view(), 100, 100, 0, 0);  // corners in either order
    // The big circle is absent because it reaches from -30 to 130, well beyond the window on all
    // sides.
    EXPECT_EQ(selected_positions(), (Positions{inside, poly_in, circle, label}));
    // The polygon inside is marked as well as selected, since its corners lie in the window; a
    // line wholly inside gets no mark.
    EXPECT_EQ(marked_positions(), (Positions{touching, crossing, poly_in}));
    (void)outside;
    (void)poly_around;
    (void)big_circle;
}

// Each edge of the window on its own: an object must lie strictly inside to
// be selected, and a point exactly on an edge is not inside (no mark).
TEST_F(Selection, WindowEdgesOneByOne) {
    struct Case {
        const char* what;
        int32_t (*make)();
        bool selected, marked;
    };
    // Lines and polygons differ on the edge itself: a line lying on the edge is marked as partly
    // met, but a polygon that only touches the edge with one corner is not. The half-unit cases
    // show that the smallest step inwards is enough for selection.
    const Case cases[] = {
        {"on the top edge", [] { return line(10, 0, 50, 0); }, false, true},
        {"below the top edge", [] { return line(10, 0.5, 50, 0.5); }, true, false},
        {"across the top edge", [] { return line(10, -10, 50, 20); }, false, true},
        {"above the top edge", [] { return line(10, -20, 50, -5); }, false, false},
        {"corner on the top edge", [] { return polygon({{40, 0}, {60, -10}, {50, -20}}); }, false, false},
        {"on the bottom edge", [] { return line(10, 100, 50, 100); }, false, true},
        {"above the bottom edge", [] { return line(10, 99.5, 50, 99.5); }, true, false},
        {"across the bottom edge", [] { return line(10, 90, 50, 120); }, false, true},
        {"corner on the bottom edge", [] { return polygon({{40, 100}, {60, 110}, {50, 120}}); }, false, false},
        {"on the left edge", [] { return line(0, 10, 0, 50); }, false, true},
        {"right of the left edge", [] { return line(0.5, 10, 0.5, 50); }, true, false},
        {"across the left edge", [] { return line(-10, 10, 20, 50); }, false, true},
        {"corner on the left edge", [] { return polygon({{0, 40}, {-10, 60}, {-20, 50}}); }, false, false},
        {"on the right edge", [] { return line(100, 10, 100, 50); }, false, true},
        {"left of the right edge", [] { return line(99.5, 10, 99.5, 50); }, true, false},
        {"across the right edge", [] { return line(90, 10, 120, 50); }, false, true},
        {"corner on the right edge", [] { return polygon({{100, 40}, {110, 60}, {120, 50}}); }, false, false},
        {"polygon inside", [] { return polygon({{1, 1}, {99, 1}, {99, 99}}); }, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Clearing keeps an object of an earlier case, and its mark, out of the next one.
        clear_all_objects();
        const int32_t p = c.make();
        select_objects_in_window(current_view(), 0, 0, 100, 100);
        EXPECT_EQ(is_object_selected(p), c.selected);
        EXPECT_EQ(get_object_mark(p) != 0, c.marked);
    }
}

// An object whose record yields no point has no box: it is nowhere, so no
// window selects it, however large.
TEST_F(Selection, WindowLeavesObjectsWithoutExtent) {
    const int32_t empty_polygon = polygon({{10, 10}, {20, 10}, {20, 20}});
    // The polygon is made with valid points and only then emptied in its record. Its old points
    // lie well inside the window, so they must not be used once the count is 0.
    record_at<Tpolygondaten>(empty_polygon)->count = 0;
    const int32_t empty_spline = spline({{10, 10}, {20, 10}, {20, 20}});
    record_at<Tpolygondaten>(empty_spline)->count = 0;
    const int32_t inside = line(10, 10, 20, 20);
    select_objects_in_window(current_view(), -1e6, -1e6, 1e6, 1e6);
    EXPECT_EQ(selected_positions(), Positions{inside});
    EXPECT_TRUE(marked_positions().empty());
    (void)empty_polygon, (void)empty_spline;
}

TEST_F(Selection, WindowInViewPixels) {
    state.view.zoom_factor = 2;
    state.view.view_origin = {1000, 500};
    const int32_t a = line(10, 10, 20, 20);  // drawing (1020, 520)-(1040, 540)
    const int32_t b = line(60, 10, 70, 20);
    // The window is given in view pixels and the objects are stored in drawing units. Taken as
    // drawing units, the window would end at 50 and miss the object at 1020 altogether.
    select_objects_in_window(current_view(), 0, 0, 50, 50);
    EXPECT_EQ(selected_positions(), Positions{a});
    (void)b;
}

TEST_F(Selection, WindowTakesGroupsWholeOrNotAtAll) {
    // A group whose stored box lies inside: all of it.
    const int32_t g = group_start("in", {10, 10, 40, 40});
    const int32_t a = line(10, 10, 40, 40);
    const int32_t inner = group_start("inner", {20, 20, 30, 30});
    const int32_t b = line(20, 20, 30, 30);
    const int32_t inner_end = group_end();
    const int32_t g_end = group_end();
    // A group reaching out of the window: none of it, not even the member inside.
    const int32_t h = group_start("out", {50, 50, 300, 300});
    const int32_t c = line(60, 60, 70, 70);
    const int32_t h_end = group_end();
    // A group inside whose members cannot be picked.
    const int32_t k = group_start("locked", {60, 10, 90, 40});
    const int32_t d = line(60, 10, 90, 40);
    // The box of this group fits in the window, but its only member is moved to sublayer 7, where
    // it cannot be picked, so the start and end are not selected alone.
    move_to_layer(d, 1, 7);
    const int32_t k_end = group_end();
    select_objects_in_window(current_view(), 0, 0, 100, 100);
    EXPECT_EQ(selected_positions(), (Positions{g, a, inner, b, inner_end, g_end}));
    EXPECT_TRUE(marked_positions().empty());
    (void)h, (void)c, (void)h_end, (void)k, (void)k_end;
}

TEST_F(Selection, WindowJudgesMembersOfAnUnclosedGroupOneByOne) {
    // Without an end object the group has no known extent in the store, so its stored box up to
    // 500 may not exclude the members. The start object itself stays unselected.
    group_start("broken", {0, 0, 500, 500});
    const int32_t a = line(10, 10, 20, 20);
    const int32_t b = line(10, 10, 200, 20);
    select_objects_in_window(current_view(), 0, 0, 100, 100);
    EXPECT_EQ(selected_positions(), Positions{a});
    EXPECT_EQ(marked_positions(), Positions{b});
}

TEST_F(Selection, ByLayerAddsWholeGroupsAndDropsGuideLines) {
    state.layers.sub_layer_display_modes[2] = 1;
    const int32_t kept = line(0, 0, 1, 1);
    set_object_selected(kept, 1);
    const int32_t a = line(0, 0, 1, 1);
    const int32_t g = group_start();
    const int32_t m = line(0, 0, 1, 1);
    const int32_t g_end = group_end();
    const int32_t guide = line(0, 0, 1, 1, 55);
    const int32_t dead = line(0, 0, 1, 1);
    const int32_t other_guide = line(0, 0, 1, 1, 60);
    for (int32_t p : {a, m, guide, dead}) move_to_layer(p, 2);
    // The start and the member go to layer 2 while the end stays on its old layer. The end is
    // still expected in the selection, because a group is taken whole.
    move_to_layer(g, 2);
    undo_object(dead);
    // This guide line is on another layer and selected beforehand, to show that the command also
    // drops guide lines it would not have picked.
    set_object_selected(other_guide, 1);
    select_objects_on_layer(2);
    // Guide lines go, here and on other layers, while "Hilfslinien auf Ebenen" is off.
    EXPECT_EQ(selected_positions(), (Positions{kept, a, g, m, g_end}));
    EXPECT_EQ(state.selection.something_selected, 1);

    // With the setting on, the same call adds the guide line of layer 2 and leaves the other one
    // selected. Earlier selections are kept in both cases.
    state.layers.guide_lines_on_layers = 1;
    set_object_selected(other_guide, 1);
    select_objects_on_layer(2);
    EXPECT_EQ(selected_positions(), (Positions{kept, a, g, m, g_end, guide, other_guide}));
}

TEST_F(Selection, BySubLayerOfTheCurrentLayer) {
    const int32_t before = line(0, 0, 1, 1);
    set_object_selected(before, 1);
    const int32_t a = line(0, 0, 1, 1);
    const int32_t elsewhere = line(0, 0, 1, 1);
    const int32_t guide = line(0, 0, 1, 1, 50);
    const int32_t dead = line(0, 0, 1, 1);
    for (int32_t p : {before, a, guide, dead}) move_to_layer(p, 1, 4);
    // The same sublayer number on a different layer must not match: only the current layer counts.
    move_to_layer(elsewhere, 2, 4);
    undo_object(dead);
    state.selection.something_selected = 1;
    select_objects_on_sublayer(4);
    EXPECT_EQ(selected_positions(), (Positions{before, a, guide}));
    // The guide line is still selected from the first call, so this setting has to take it out
    // again and not merely skip it.
    state.layers.exclude_guide_lines = 1;
    select_objects_on_sublayer(4);
    EXPECT_EQ(selected_positions(), (Positions{before, a}));
    // A group whose end is dead: the live members only.
    test::reset_model();
    // After reset_model the fixture's own settings are gone and have to be made again before new
    // objects are added.
    SetUp();
    const int32_t g = group_start();
    const int32_t m = line(0, 0, 1, 1);
    const int32_t m_dead = line(0, 0, 1, 1);
    const int32_t g_end = group_end();
    undo_object(m_dead);
    // With its end dead the group cannot be selected as a whole, yet its live start and member are
    // still found by their sublayer.
    undo_object(g_end);
    select_objects_on_sublayer(1);
    EXPECT_EQ(selected_positions(), (Positions{g, m}));
    // No object is on sublayer 9, so the summary has to fall back to 0 although the call before
    // had found some.
    select_objects_on_sublayer(9);
    EXPECT_EQ(state.selection.something_selected, 0);
}

TEST_F(Selection, Categories) {
    const int32_t plain = line(0, 0, 1, 1);
    const int32_t guide = line(0, 0, 1, 1, 70);
    const int32_t wall = wall_line(0, 0, 1, 1);
    const int32_t circle = arc(0, 0, 5, 5, 0, 360);
    const int32_t filled = arc(0, 0, 5, 5, 0, 360, -1);
    // Fill numbers alone do not separate the categories: the hatch name and the texture set on the
    // records below make these shapes hatched and textured.
    const int32_t hatched = arc(0, 0, 5, 5, 0, 360, -101);
    record_at<tbogendaten>(hatched)->hatch_name = "Ziegel";
    const int32_t textured = polygon({{0, 0}, {1, 0}, {1, 1}}, -2);
    record_at<Tpolygondaten>(textured)->texture = 3;
    const int32_t curve = bezier({0, 0}, {1, 1}, {2, 1}, {3, 0});
    const int32_t spl = spline({{0, 0}, {1, 1}, {2, 0}});
    const int32_t flow = stamped(test::add_view_flowing_text("Arial", 0, 0, 0, 10, 3, 0, 0, 0, 0, 0, 0, 0, 100));
    const int32_t single = text("t", 0, 0, 3);
    const int32_t dim = dimension(2, {0, 0}, {1, 0}, {0, 1}, {1, 1});
    const int32_t pic = picture({0, 0}, {1, 0}, {0, 1});
    const int32_t meta = metafile({0, 0}, {1, 0}, {0, 1});
    const int32_t grad = gradient({{0, 0}, {1, 0}, {1, 1}}, 1);
    set_shape_transparency(grad, 100);
    const int32_t g = group_start();
    const int32_t in_group = line(0, 0, 1, 1);
    group_end();
    const int32_t dead = line(0, 0, 1, 1);
    undo_object(dead);
    struct Case {
        const char* what;
        void (*command)();
        Positions expected;
    };
    // Some expectations are narrower than the titles: a single text does not count among the
    // flowing texts, a hatched arc or a gradient not among the filled shapes. The plain line in
    // the group is taken alone, without start and end, unlike the selection by layer.
    const Case cases[] = {
        {"Hilfslinien", select_construction_lines, {guide}},
        {"Linien", select_plain_lines, {plain, in_group}},
        {"Kreise", select_arcs, {circle, filled, hatched}},
        {"Kurven", select_curves, {curve, spl}},
        {"Texte", select_flowing_texts, {flow}},
        {"Bemaßungen", select_dimensions, {dim}},
        {"Bitmaps", select_bitmaps, {pic}},
        {"Metafiles", select_metafiles, {meta}},
        {"Verläufe", select_gradients, {grad}},
        {"Schraffuren", select_hatched_shapes, {hatched}},
        {"Texturen", select_textured_shapes, {textured}},
        {"Transparenzen", select_transparent_shapes, {grad}},
        {"Flächen", select_filled_shapes, {filled, textured}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The wall line belongs to none of the categories. Selecting it before each command shows
        // that the command replaces the selection instead of adding to it.
        set_object_selected(wall, 1);
        state.selection.something_selected = 1;
        c.command();
        EXPECT_EQ(selected_positions(), c.expected);
        EXPECT_EQ(state.selection.something_selected, c.expected.empty() ? 0 : 1);
    }
    (void)single, (void)g;
}

TEST_F(Selection, InvertOnTheCurrentLayer) {
    const int32_t a = line(0, 0, 1, 1);
    const int32_t b = line(0, 0, 1, 1);
    const int32_t other = line(0, 0, 1, 1);
    // An object on another layer takes no part in either inversion, and neither does the dead
    // group member.
    move_to_layer(other, 2);
    const int32_t g = group_start();
    const int32_t m = line(0, 0, 1, 1);
    const int32_t m_dead = line(0, 0, 1, 1);
    const int32_t g_end = group_end();
    undo_object(m_dead);
    set_object_selected(a, 1);
    invert_selection();
    EXPECT_EQ(selected_positions(), (Positions{b, g, m, g_end}));
    EXPECT_EQ(state.selection.something_selected, 1);
    // Inverting twice gives back the first selection; that works only because no object outside
    // the current layer was touched.
    invert_selection();
    EXPECT_EQ(selected_positions(), Positions{a});
}

TEST_F(Selection, FixSaveAndRestore) {
    const int32_t a = line(0, 0, 100, 0);
    const int32_t b = line(0, 50, 100, 50);
    set_object_selected(a, 1);
    state.selection.something_selected = 1;
    // The copy is taken while the line is selected; it must outlive the fixing, the drop and the
    // window selection that follow.
    save_selection();
    fix_selection();
    EXPECT_TRUE(is_object_fixed(a));
    EXPECT_FALSE(is_object_fixed(b));
    EXPECT_TRUE(is_object_selected(a));  // until the selection is dropped
    deselect_all_quiet();
    int32_t result = -1;
    // The point is 1 unit from the fixed line and would hit it otherwise. Fixed objects are out of
    // reach for the point search as well as for the window.
    find_object_at_point(current_view(), 50, 1, result);
    EXPECT_EQ(result, 0);
    select_objects_in_window(current_view(), -10, -10, 200, 200);
    EXPECT_EQ(selected_positions(), Positions{b});
    unfix_all_objects();
    EXPECT_FALSE(is_object_fixed(a));

    // One saved copy: a second save replaces the first.
    restore_selection();
    EXPECT_EQ(selected_positions(), Positions{a});
    EXPECT_EQ(state.selection.something_selected, 1);
    deselect_all_quiet();
    // The second save happens with nothing selected, so the copy is now empty. Restoring it must
    // clear the line selected in between: a restore replaces the selection and does not add to it.
    save_selection();
    set_object_selected(b, 1);
    restore_selection();
    EXPECT_TRUE(selected_positions().empty());
    EXPECT_EQ(state.selection.something_selected, 0);
}

TEST_F(Selection, GroupsByName) {
    // The names differ in their blanks on purpose: those at either end are ignored, both in the
    // stored name and in the one asked for. Upper and lower case do matter, so the group in small
    // letters is not found.
    const int32_t g1 = group_start("  Tür ");
    const int32_t m1 = line(0, 0, 1, 1);
    const int32_t nested = group_start("Tür");
    const int32_t nested_end = group_end();
    const int32_t g1_end = group_end();
    const int32_t lower = group_start("tür");
    group_end();
    const int32_t undrawn = group_start("Tür");
    group_end();
    const int32_t elsewhere = group_start("Tür");
    group_end();
    move_to_layer(elsewhere, 2);
    const int32_t dead_group = group_start("Tür");
    const int32_t dead_end = group_end();
    undo_object(dead_group);
    undo_object(dead_end);
    // Positions count from 1 up to and including object_count. All objects are set to drawn first,
    // so that the one cleared afterwards is the only live group on this layer left out for not
    // being drawn.
    for (int32_t p = 1; p <= store.object_count; ++p) set_object_drawn(p, 1);
    set_object_drawn(undrawn, 0);
    select_group_by_name("Tür  ");
    EXPECT_EQ(selected_positions(), (Positions{g1, m1, nested, nested_end, g1_end}));
    (void)lower;
}

TEST_F(Selection, LastObject) {
    const int32_t first = line(0, 0, 1, 1);
    const int32_t g = group_start();
    const int32_t a = line(0, 0, 1, 1);
    const int32_t inner = group_start();
    const int32_t b = line(0, 0, 1, 1);
    const int32_t inner_end = group_end();
    const int32_t g_end = group_end();
    // The last object in the store is the end of the outer group, and it stands for the whole
    // group, nested group included.
    select_last_object();
    EXPECT_EQ(selected_positions(), (Positions{g, a, inner, b, inner_end, g_end}));
    // An undone object at the end is not the last object of the drawing.
    const int32_t undone = line(0, 0, 1, 1);
    const int32_t last = line(0, 0, 1, 1);
    // The line in last dies here, so the search has to step back over it to the live line before
    // it.
    undo_object(last);
    select_last_object();
    EXPECT_EQ(selected_positions(), Positions{undone});
    (void)first;
}

TEST_F(Selection, SelectAll) {
    const int32_t a = line(0, 0, 1, 1);
    const int32_t dead = line(0, 0, 1, 1);
    const int32_t b = line(0, 0, 1, 1);
    undo_object(dead);
    select_all();
    EXPECT_EQ(selected_positions(), (Positions{a, b}));
    EXPECT_EQ(state.selection.something_selected, 1);

    // During a CAD import only the appended objects join the selection.
    deselect_all_quiet();
    set_object_selected(a, 1);
    state.selection.cad_import_pending = 1;
    // Positions up to this count were there before the import and are not added. The line selected
    // by hand stays, so the selection is not dropped first either.
    state.selection.count_before_cad_import = store.object_count;
    select_all();
    EXPECT_EQ(selected_positions(), Positions{a});
    const int32_t imported = line(0, 0, 1, 1);
    // Only the position above the stored count joins; b remains unselected although it is live.
    select_all();
    EXPECT_EQ(selected_positions(), (Positions{a, imported}));
    state.selection.cad_import_pending = 0;

    // While a file is read the selection is not dropped first.
    deselect_all_quiet();
    int redraws = 0;
    services.redraw = [&] { ++redraws; };
    state.ops.file_reading = 1;
    // A real selection is present, so a drop would reach the redraw callback. The count staying at
    // 0 is the proof that no drop took place.
    set_object_selected(a, 1);
    state.selection.something_selected = 1;
    select_all();
    EXPECT_EQ(redraws, 0);
    EXPECT_EQ(selected_positions(), (Positions{a, b, imported}));
}

TEST_F(Selection, RepaintRectOfAFarSelectionBoxStaysInRange) {
    // Far beyond the 32-bit range, its margin included: no overflow.
    state.view.zoom_factor = 1e-3;
    // Divided by the zoom factor of 0.001, even 5e9 becomes 5e12, far beyond a 32-bit integer. The
    // values are limited to 1000000000 in size before the margin of 10 is added, which leaves the
    // sum in range.
    state.selection.selection_box = TBox{-1e300, -5e9, 1e300, 5e9};
    set_repaint_rect_to_selection_box();
    EXPECT_EQ(state.view.repaint_rect.left, -1000000010);
    EXPECT_EQ(state.view.repaint_rect.top, -1000000010);
    EXPECT_EQ(state.view.repaint_rect.right, 1000000010);
    EXPECT_EQ(state.view.repaint_rect.bottom, 1000000010);
}

TEST_F(Selection, DroppingTheSelection) {
    std::vector<bool> selection_calls, bitmap_calls;
    int redraws = 0, grips_erased = 0;
    services.redraw = [&] { ++redraws; };
    services.selection_commands_enabled = [&](bool on) { selection_calls.push_back(on); };
    services.bitmap_commands_enabled = [&](bool on) { bitmap_calls.push_back(on); };
    services.erase_grip_marks = [&] { ++grips_erased; };
    state.view.zoom_factor = 2;
    const int32_t a = line(10, 20, 50, 40);  // drawing (20, 40)-(100, 80)
    set_object_selected(a, 1);
    // A marked but unselected object: its mark has to go, but its place near the origin adds
    // nothing to the repaint area below.
    set_object_mark(line(0, 0, 1, 1), 1);
    state.selection.something_selected = 1;
    state.selection.grip_marks_shown = 1;
    state.selection.grip_count = 4;
    state.layers.layer_move_mode = 1;
    state.document.last_snapshot_state = 7;
    state.selection.first_picked_pos = a;
    deselect_all();
    EXPECT_TRUE(selected_positions().empty());
    EXPECT_TRUE(marked_positions().empty());
    // The area is the selected line's box in view units, (10, 20) to (50, 40), widened by 10 on
    // each side: 0, 10, 60, 50.
    EXPECT_EQ(state.view.repaint_rect.left, 0);
    EXPECT_EQ(state.view.repaint_rect.top, 10);
    EXPECT_EQ(state.view.repaint_rect.right, 60);
    EXPECT_EQ(state.view.repaint_rect.bottom, 50);
    EXPECT_EQ(state.view.partial_redraw_pending, 1);
    EXPECT_EQ(redraws, 1);
    EXPECT_EQ(grips_erased, 1);
    // Only the last value received counts here, so further calls before it are allowed.
    EXPECT_EQ(selection_calls.back(), false);
    EXPECT_EQ(bitmap_calls.back(), false);
    EXPECT_EQ(state.selection.grip_count, 0);
    EXPECT_EQ(state.layers.layer_move_mode, 0);
    // The values -1 and 0 stand for none in these two fields; a store position starts at 1.
    EXPECT_EQ(state.document.last_snapshot_state, -1);
    EXPECT_EQ(state.selection.first_picked_pos, 0);

    // An empty selection: no repaint area, no redraw, the commands still disabled.
    state.view.partial_redraw_pending = 0;
    // Emptied so that the next comparison sees the calls of this drop alone, exactly one.
    selection_calls.clear();
    state.selection.grip_count = 3;
    deselect_all();
    EXPECT_EQ(state.view.partial_redraw_pending, 0);
    EXPECT_EQ(redraws, 1);
    EXPECT_EQ(selection_calls, std::vector<bool>{false});
    EXPECT_EQ(state.selection.grip_count, 0);

    // Some tools keep the drawing as it is.
    set_object_selected(a, 1);
    state.selection.something_selected = 1;
    // In tool state 705 the drop runs without calling redraw, so the counter stays at 1 although a
    // line is selected.
    state.tool.tool_state = 705;
    deselect_all();
    EXPECT_EQ(redraws, 1);

    // The quiet drop keeps the layer move.
    state.layers.layer_move_mode = 1;
    set_object_selected(a, 1);
    state.selection.something_selected = 1;
    deselect_all_quiet();
    EXPECT_EQ(state.layers.layer_move_mode, 1);
    EXPECT_TRUE(selected_positions().empty());
}

}  // namespace
