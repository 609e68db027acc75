/*
 * Clicks on small drawings and checks which object is found and what the click does besides. Most
 * tests go through pick(), which runs find_object_at_point and hands back the position it reports,
 * then read the selection flags, the candidate list, the layer state or the calls recorded by
 * service hooks. Others ask is_object_pickable directly, which tests the rules for layers, display
 * switches and scope without a click. A successful click toggles the selection and the globals
 * keep their values between clicks, so the order of the steps inside a test matters.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

#include "model/selection/selection.h"
#include "pick_fixtures.h"
#include "platform/diagnostics.h"
#include "view_lines.h"

using namespace zk;

namespace {

class Picking : public test::PickFixture {
protected:
    static int32_t pick(int32_t x, int32_t y) {
        // Starts at -1, which no test expects, so a search that failed to write its result would
        // not pass for the 0 that means nothing was picked.
        int32_t result = -1;
        find_object_at_point(current_view(), x, y, result);
        return result;
    }
    static std::vector<int32_t> candidates() {
        std::vector<int32_t> v;
        // Entries start at index 1 and the count is one past the last of them: a count of 3 means
        // two candidates, a count of 1 or 0 means none.
        for (int i = 1; i < picking_state.pick_candidate_count; ++i)
            v.push_back(picking_state.pick_candidates[size_t(i)]);
        return v;
    }
};

TEST_F(Picking, EmptySpotPicksNothingAndKeepsTheSelection) {
    const int32_t a = line(0, 0, 100, 0);
    set_object_selected(a, 1);
    // Plants a stale count, so the empty list below shows that the search itself clears the
    // candidates of an earlier click.
    picking_state.pick_candidate_count = 3;
    EXPECT_EQ(pick(50, 50), 0);
    EXPECT_TRUE(is_object_selected(a));
    EXPECT_TRUE(candidates().empty());
    EXPECT_EQ(picking_state.pick_with_arrow_tool, 0);
}

TEST_F(Picking, AClickTogglesTheObjectAndRepaintsIt) {
    const int32_t a = line(0, 0, 100, 0);
    std::vector<int32_t> painted;
    services.paint_object = [&](int32_t p, bool final) {
        EXPECT_TRUE(final);
        painted.push_back(p);
    };
    // The click is 2 pixels off the line, inside the snap radius of 5 from SetUp. The second click
    // at the same spot takes the selection back, and both are painted.
    EXPECT_EQ(pick(50, 2), a);
    EXPECT_TRUE(is_object_selected(a));
    EXPECT_EQ(pick(50, 2), a);
    EXPECT_FALSE(is_object_selected(a));
    EXPECT_EQ(painted, (std::vector<int32_t>{a, a}));
    // A texture drop neither repaints nor sees groups.
    picking_state.drop_pick_active = 1;
    EXPECT_EQ(pick(50, 2), a);
    // Still the two repaints of the clicks above, so the third pick added none.
    EXPECT_EQ(painted.size(), 2u);
}

TEST_F(Picking, TheUpperOfEqualScoresWinsAndAreasScoreHalfTheRadius) {
    const int32_t lower = line(0, 0, 100, 0);
    const int32_t upper = line(0, 0, 100, 0);
    // Both lines are 1 pixel from the click, so only their order decides. The later position lies
    // on top and wins, and the candidates are listed from the top down.
    EXPECT_EQ(pick(50, 1), upper);
    EXPECT_EQ(candidates(), (std::vector<int32_t>{upper, lower}));

    // A line 3 pixels away loses against a filled area under the pointer
    // (2.5); one 2 pixels away wins.
    test::reset_model();
    // The reset also wiped the undo step, layer and radius, so SetUp runs again before the second
    // drawing is built.
    SetUp();
    const int32_t near_line = line(0, 53, 100, 53);
    const int32_t area = polygon({{0, 0}, {100, 0}, {100, 100}, {0, 100}}, -1);
    // The line at y = 53 scores 3 here, more than the 2.5 an area gets from half of the radius 5.
    // At y = 51 the line scores 2 and beats it.
    EXPECT_EQ(pick(50, 50), area);
    deselect_all_quiet();
    EXPECT_EQ(pick(50, 51), near_line);
}

TEST_F(Picking, GroupsArePickedWhole) {
    const int32_t before = line(0, 100, 100, 100);
    const int32_t outer = group_start("outer");
    const int32_t a = line(0, 0, 100, 0);
    const int32_t inner = group_start("inner");
    const int32_t b = line(0, 20, 100, 20);
    const int32_t inner_end = group_end();
    const int32_t outer_end = group_end();
    const int32_t after = line(0, 200, 100, 200);
    // The result is the line that was hit, not its group, while the selection spreads to the
    // outermost group: all six positions from outer to outer_end, both ends of the inner group
    // included. The lines before and after stay out.
    EXPECT_EQ(pick(50, 21), b);
    EXPECT_EQ(selected_positions(), (std::vector<int32_t>{outer, a, inner, b, inner_end, outer_end}));
    // Inside groups nothing becomes a candidate of the next-object command.
    EXPECT_TRUE(candidates().empty());
    // Hitting a different member still toggles the group as a whole, so the second click clears
    // what the first one selected.
    EXPECT_EQ(pick(50, 1), a);
    EXPECT_TRUE(selected_positions().empty());
    (void)before;
    (void)after;

    // With groups hidden, their members cannot be picked, except by a drop
    // or the colour pick, which ignore groups.
    state.display.show_symbols_groups = 0;
    EXPECT_EQ(pick(50, 1), 0);
    state.tool.tool_state = 130;
    EXPECT_EQ(pick(50, 1), a);
    // With groups ignored the line is selected alone, without the rest of its group.
    EXPECT_EQ(selected_positions(), (std::vector<int32_t>{a}));
}

TEST_F(Picking, HiddenProtectedFixedAndUndoneObjectsAreSkipped) {
    state.layers.layer_display_mode = 2;
    const int32_t below = line(0, 0, 100, 0);
    const int32_t top = line(0, 0, 100, 0);
    // The lambdas have to be plain function pointers and cannot capture, so the position is passed
    // in as an argument.
    struct Case {
        const char* what;
        void (*hide)(int32_t);
        void (*show)(int32_t);
    };
    const Case cases[] = {
        {"protected layer", [](int32_t) { state.layers.layer_protect[1][0] = 1; },
         [](int32_t) { state.layers.layer_protect[1][0] = 0; }},
        {"protected sub-layer", [](int32_t) { state.layers.layer_protect[1][1] = 1; },
         [](int32_t) { state.layers.layer_protect[1][1] = 0; }},
        {"fixed", [](int32_t p) { set_object_fixed(p, 1); }, [](int32_t p) { set_object_fixed(p, 0); }},
        {"undone", [](int32_t p) { undo_object(p); }, [](int32_t p) { set_object_step(p, 1); }},
        {"lines switched off", [](int32_t) { state.display.show_lines = 0; }, [](int32_t) { state.display.show_lines = 1; }},
        {"sub-layer hidden", [](int32_t p) { move_to_layer(p, 1, 2); },
         [](int32_t p) { move_to_layer(p, 1, 1); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.hide(top);
        const int32_t got = pick(50, 0);
        // Only the top line is ruled out, as the cases differ in what remains: fixing it leaves
        // the lower line to be found, while a protected layer or lines switched off hide both.
        EXPECT_NE(got, top);
        // Each case is undone before the next, otherwise a later one could pass because of an
        // earlier one. The deselection likewise removes what the click may have selected on the
        // lower line.
        c.show(top);
        deselect_all_quiet();
    }
    // Objects on another layer that is hidden are never found, even with the arrow tool.
    move_to_layer(top, 2);
    move_to_layer(below, 2);
    EXPECT_EQ(pick(50, 0), 0);
}

TEST_F(Picking, AnotherLayerSwitchesLayersOrNothing) {
    state.layers.layer_display_mode = 2;
    state.layers.layer_visible[2] = 1;
    const int32_t other = line(0, 0, 100, 0);
    move_to_layer(other, 2, 3);
    state.layers.layer_visible[2] = 1;
    // The object is on sub-layer 3, while SetUp made sub-layer 1 the active one. This display mode
    // lets the other sub-layers of layer 2 take part as well.
    state.layers.sub_layer_display_modes[2] = 1;
    std::vector<uint8_t> activated;
    // The hook only records the layer and leaves current_layer at 1, so the later clicks still
    // meet an object on a layer that is not current. The flag is read inside the hook because it
    // matters while the switch is under way.
    services.activate_layer = [&](uint8_t l) {
        activated.push_back(l);
        EXPECT_EQ(picking_state.skip_layer_switch_redraw, 1);
    };
    // Arrow tool, activation on: the click switches to layer 2, remembers the
    // sub-layer and selects nothing.
    EXPECT_EQ(pick(50, 0), 0);
    EXPECT_EQ(activated, std::vector<uint8_t>{2});
    EXPECT_EQ(state.layers.layer_active_sub_layer[2], 3);
    EXPECT_TRUE(selected_positions().empty());
    // Activation off: nothing happens.
    settings.pick_activates_layer = false;
    EXPECT_EQ(pick(50, 0), 0);
    // The count is still the one switch from the first click.
    EXPECT_EQ(activated.size(), 1u);
    // Another tool: not pickable at all.
    state.tool.tool_state = 1;
    EXPECT_FALSE(is_object_pickable(other, 0));
    // "allen sichtbaren Ebenen": picked and selected like one of the current layer.
    settings.selection_scope[3] = true;
    // The tool state is still 1, with which the object was not pickable a moment ago, so the scope
    // setting alone makes the difference.
    EXPECT_EQ(pick(50, 0), other);
    EXPECT_TRUE(is_object_selected(other));
}

TEST_F(Picking, MovingALayerSelectsTheClickedObjectsLayer) {
    state.layers.layer_display_mode = 1;
    state.layers.sub_layer_display_modes[2] = 1;
    const int32_t mine = line(0, 50, 100, 50);
    const int32_t a = line(0, 0, 100, 0);
    const int32_t b = line(0, 20, 100, 20);
    move_to_layer(a, 2);
    move_to_layer(b, 2);
    int arrows = 0, redraws = 0;
    services.activate_arrow_tool = [&] { ++arrows; };
    services.redraw = [&] { ++redraws; };
    state.layers.layer_move_mode = 1;
    EXPECT_EQ(pick(50, 1), a);
    // One click on a takes b along, since both are on layer 2. The line on layer 1 is left out
    // although it is on the current layer.
    EXPECT_EQ(selected_positions(), (std::vector<int32_t>{a, b}));
    EXPECT_EQ(state.layers.layer_move_mode, 1);
    EXPECT_EQ(arrows, 1);
    EXPECT_EQ(redraws, 1);
    EXPECT_EQ(state.view.partial_redraw_pending, 1);
    // The two lines span x from 0 to 100 and y from 0 to 20, and the repaint area reaches 10
    // pixels further: left is 0 - 10 and bottom is 20 + 10.
    EXPECT_EQ(state.view.repaint_rect.left, -10);
    EXPECT_EQ(state.view.repaint_rect.bottom, 30);
    (void)mine;
}

TEST_F(Picking, GuideLinesFollowTheirOwnLayerRule) {
    const int32_t guide = line(0, 0, 100, 0, 55);
    move_to_layer(guide, 5);  // hidden, unprotected, its sub-layer 1 the active one
    // With this tool state an ordinary line on another layer is not pickable, so the result below
    // comes from the rule for guide lines.
    state.tool.tool_state = 1;
    EXPECT_TRUE(is_object_pickable(guide, 0));
    state.layers.guide_lines_on_layers = 1;
    EXPECT_FALSE(is_object_pickable(guide, 0));
    // Kept on layers, it needs its sub-layer shown as well; off the layers it
    // is drawn on every sub-layer and so can be picked there.
    move_to_layer(guide, 5, 2);
    // Making layer 5 current removes the layer as an obstacle. What remains is the sub-layer: the
    // guide is on 2 and the active one is 1.
    state.layers.current_layer = 5;
    EXPECT_FALSE(is_object_pickable(guide, 0));
    state.layers.guide_lines_on_layers = 0;
    EXPECT_TRUE(is_object_pickable(guide, 0));
    move_to_layer(guide, 5, 1);
    // The guide is back on the active sub-layer of the current layer, so the switch is the only
    // thing left to refuse it.
    state.display.show_guide_lines = 0;
    EXPECT_FALSE(is_object_pickable(guide, 0));
}

TEST_F(Picking, DisplaySwitchesDecideByKind) {
    struct Case {
        const char* what;
        int32_t (*make)();
        // A pointer to member lets each row name the display switch it depends on. A kind that
        // needs two switches gets two rows, as the Bezier does with curves and lines.
        uint8_t DisplayPart::*sw;
    };
    const Case cases[] = {
        {"dimension", [] { return dimension(2, {0, 0}, {10, 0}, {0, 5}, {10, 5}); }, &DisplayPart::show_dimensions},
        {"Bezier", [] { return bezier({0, 0}, {1, 1}, {2, 1}, {3, 0}); }, &DisplayPart::show_curves},
        {"Bezier outline", [] { return bezier({0, 0}, {1, 1}, {2, 1}, {3, 0}); }, &DisplayPart::show_lines},
        {"spline", [] { return spline({{0, 0}, {5, 5}, {10, 0}}); }, &DisplayPart::show_curves},
        {"picture", [] { return picture({0, 0}, {10, 0}, {0, 10}); }, &DisplayPart::show_bitmaps},
        {"metafile", [] { return metafile({0, 0}, {10, 0}, {0, 10}); }, &DisplayPart::show_bitmaps},
        {"text", [] { return text("a", 0, 0, 3); }, &DisplayPart::show_texts},
        {"gradient", [] { return gradient({{0, 0}, {10, 0}, {10, 10}}, 1); }, &DisplayPart::show_gradients},
        {"hatch line", [] { return stamped(test::add_view_hatch_line(0, 0, 0, 10, 0)); }, &DisplayPart::show_hatches},
        {"filled arc", [] { return arc(0, 0, 5, 5, 0, 360, -1); }, &DisplayPart::show_fills},
        {"outline arc", [] { return arc(0, 0, 5, 5, 0, 360); }, &DisplayPart::show_lines},
        {"filled polygon", [] { return polygon({{0, 0}, {10, 0}, {10, 10}}, -1); }, &DisplayPart::show_fills},
        {"guide line", [] { return line(0, 0, 10, 0, 50); }, &DisplayPart::show_guide_lines},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const int32_t p = c.make();
        // Checked before the switch is turned off, so that the refusal afterwards can only come
        // from that switch. It is turned on again for the next row.
        EXPECT_TRUE(is_object_pickable(p, 0));
        state.display.*c.sw = 0;
        EXPECT_FALSE(is_object_pickable(p, 0));
        state.display.*c.sw = 1;
    }
    // A hatched shape needs the hatches, not the fills.
    const int32_t hatched = arc(0, 0, 5, 5, 0, 360, -101);
    // The builder takes no pattern name, so it is written straight into the record.
    record_at<tbogendaten>(hatched)->hatch_name = "Ziegel";
    state.display.show_fills = 0;
    EXPECT_TRUE(is_object_pickable(hatched, 0));
    state.display.show_hatches = 0;
    EXPECT_FALSE(is_object_pickable(hatched, 0));
}

TEST_F(Picking, SelectionScopeOfTheCurrentLayer) {
    state.layers.sub_layer_display_modes[1] = 1;
    const int32_t here = line(0, 0, 10, 0);
    const int32_t beside = line(0, 0, 10, 0);
    move_to_layer(beside, 1, 2);
    // Entry 2 of the scope admits the other sub-layers of the current layer and entry 1 the
    // current sub-layer. With one of them set alone, exactly one of the two lines is pickable.
    settings.selection_scope = {false, false, true, false};
    EXPECT_FALSE(is_object_pickable(here, 0));
    EXPECT_TRUE(is_object_pickable(beside, 0));
    settings.selection_scope = {false, true, false, false};
    EXPECT_TRUE(is_object_pickable(here, 0));
    EXPECT_FALSE(is_object_pickable(beside, 0));
}

TEST_F(Picking, ADimensionNumberStartsItsDrag) {
    services.dimension_number_box = [](uint8_t, TPointD, TPointD, TPointD, TPointD) {
        // Stands in for the text layout: the outline of the number goes into the shared point
        // buffer, closed by repeating its first point. The click at (50, -15) falls inside its
        // range of x 40 to 60 and y -20 to -8.
        fill_buffer({{40, -20}, {60, -20}, {60, -8}, {40, -8}, {40, -20}});
        return true;
    };
    int cancelled = 0, frames = 0;
    services.cancel_construction = [&] { ++cancelled; };
    services.draw_selection_frame = [&] { ++frames; };
    // Selected beforehand to show that starting the drag drops an earlier selection.
    const int32_t other = line(0, 100, 100, 100);
    set_object_selected(other, 1);
    state.selection.something_selected = 1;
    const int32_t d = dimension(2, {0, 0}, {100, 0}, {0, 20}, {100, 20});
    // Reports 0 although the number was hit. The dimension is handed on through first_picked_pos
    // instead.
    EXPECT_EQ(pick(50, -15), 0);
    EXPECT_EQ(state.selection.dimension_text_drag, 1);
    EXPECT_EQ(state.selection.first_picked_pos, d);
    EXPECT_TRUE(selected_positions().empty());
    // During the drag something_selected is 1 while no position carries the selection flag, so the
    // one must not be taken as proof of the other.
    EXPECT_EQ(state.selection.something_selected, 1);
    EXPECT_EQ(state.layers.layer_move_mode, 1);
    EXPECT_EQ(state.selection.selection_box.min_x, 40);
    EXPECT_EQ(state.selection.selection_box.max_y, -8);
    EXPECT_EQ(picking_state.dimension_number_box[2].x, 60);
    EXPECT_EQ(cancelled, 1);
    EXPECT_EQ(frames, 1);
    // The next search ends the drag.
    EXPECT_EQ(pick(500, 500), 0);
    EXPECT_EQ(state.selection.dimension_text_drag, 0);
    // Dropping that selection, which has no extent, repaints the whole surface.
    state.view.partial_redraw_pending = 0;
    deselect_all();
    EXPECT_EQ(state.view.partial_redraw_pending, 0);
    EXPECT_EQ(state.selection.something_selected, 0);
}

TEST_F(Picking, FindArcAtPoint) {
    const int32_t filled = arc(100, 100, 50, 50, 0, 360, -1);
    const int32_t ring = arc(300, 100, 50, 50, 0, 360);
    // Runs through the three clicks at y = 100, so a search that also counted lines would return
    // it.
    line(0, 100, 400, 100);
    int32_t result = -1;
    // A click up to the radius outside a filled circle still hits it.
    find_arc_at_point(current_view(), 154, 60, result);
    // This point is about 67 units from the centre, 17 outside the circle. The next one, at x =
    // 154, is only 4 beyond the edge at 150 and within the radius of 5.
    EXPECT_EQ(result, 0);
    find_arc_at_point(current_view(), 154, 100, result);
    EXPECT_EQ(result, filled);
    find_arc_at_point(current_view(), 300, 100, result);
    // The centre of an unfilled circle is no hit, as only its outline counts. At x = 347 the click
    // is 47 from the centre, 3 short of the outline, and finds it.
    EXPECT_EQ(result, 0);
    find_arc_at_point(current_view(), 347, 100, result);
    EXPECT_EQ(result, ring);
    EXPECT_TRUE(selected_positions().empty());
}

TEST_F(Picking, AFaultTestingALineLetsTheWindowBreatheAndGoesOn) {
    const int32_t good = line(0, 0, 100, 0);
    line(0, 0, 100, 0, 60);  // endless: asks the surface size, which fails here
    int pauses = 0;
    // The return type has to be spelled out, because a body that only throws would be deduced as
    // void and would not fit the hook.
    services.surface_size = []() -> SurfaceSize { throw std::runtime_error("no surface"); };
    services.pause = [&](int32_t ms) {
        EXPECT_EQ(ms, 1);
        ++pauses;
    };
    // The exception does not leave the search: the faulty line is passed over and the good one
    // below it is still found. One fault gives one pause and one diagnostic entry, made of the
    // function's name and the exception's text.
    EXPECT_EQ(pick(50, 1), good);
    EXPECT_EQ(pauses, 1);
    EXPECT_EQ(take_diagnostic_entries(), (std::vector<DiagnosticEntry>{{"find_object_at_point", "no surface"}}));
}

}  // namespace
