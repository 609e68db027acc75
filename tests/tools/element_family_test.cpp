// The straight-line tools on the started window, driven by synthetic mouse
// and key events on the drawing surface: what lands in the store, the undo
// step of each construction, and that no rubber band outlives a click, Esc
// or the right button.

#include <gtest/gtest.h>

#include <QAbstractButton>

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>

#include <cmath>
#include <vector>

#include "../mainwindow/surface_input_fixture.h"
#include "mainwindow/keyboard.h"
#include "mainwindow/surface.h"
#include "mainwindow/tool_dispatch.h"
#include "mainwindow/tool_work.h"
#include "model/edits/creators.h"
#include "model/edits/undo.h"
#include "model/edits/undo_commands.h"
#include "model/store/accessors.h"
#include "model/store/attributes.h"
#include "tools/common/number_input_dialog.h"
#include "tools/coordinate_entry/coord_entry_panel.h"
#include "tools/element/element_family.h"
#include "tools/snapping/snap_engine.h"
#include "tools/tool_setup.h"
#include "view_lines.h"

using namespace zk;

namespace {

class LineToolsTest : public test::SurfaceInputTest {
protected:
    void SetUp() override {
        SurfaceInputTest::SetUp();
        tool_work = ToolWorkState{};
        // Only what a test turns on snaps.
        start_with_plain_surface();
        if (HasFatalFailure()) return;
        window->Figurzeichnen();
    }
    void TearDown() override {
        SurfaceInputTest::TearDown();
    }

    void start_tool_by_command(const char* name) {
        QAction* a = window->action(name);
        ASSERT_NE(a, nullptr) << name;
        a->trigger();
    }
    // The free guide-line tool, then "Hilfstrecken" on the guide-line bar.
    void start_guide_segments() {
        start_tool_by_command("Werkzeug_BeliebigeHilfslinie");
        click_button("RadioButton1");
    }
    void click_button(const char* name) {
        auto* b = window->findChild<QAbstractButton*>(name);
        ASSERT_NE(b, nullptr) << name;
        b->click();
    }


    static TPointD world(double x, double y) {
        return {x * state.view.zoom_factor + state.view.view_origin.x, y * state.view.zoom_factor + state.view.view_origin.y};
    }
    static void expect_line(int32_t p, TPointD a, TPointD b, const char* what) {
        double x1, y1, x2, y2;
        ASSERT_TRUE(get_line_points(p, x1, y1, x2, y2)) << what;
        EXPECT_NEAR(x1, a.x, 1e-6) << what;
        EXPECT_NEAR(y1, a.y, 1e-6) << what;
        EXPECT_NEAR(x2, b.x, 1e-6) << what;
        EXPECT_NEAR(y2, b.y, 1e-6) << what;
    }
    static int live_count() {
        int n = 0;
        for (int32_t p = 1; p <= store.object_count; ++p) n += is_object_live(p) ? 1 : 0;
        return n;
    }

};

TEST_F(LineToolsTest, TheStartedWindowHasTheToolsAndTheirCommands) {
    EXPECT_EQ(tool_family(ToolFamilyId::element), &element_family());
    EXPECT_NE(Eingabefenster, nullptr);
    EXPECT_NE(window->action("Testobjekteerzeugen1"), nullptr);
    for (const ToolStartCommand& c : tool_start_commands) {
        QAction* a = window->action(c.object_name);
        ASSERT_NE(a, nullptr) << c.object_name;
        a->trigger();
        EXPECT_EQ(state.tool.tool_state, c.tool) << c.object_name;
        EXPECT_EQ(current_phase(), 1) << c.object_name;
    }
}

TEST_F(LineToolsTest, ALineOfTwoClicksTakesTheCurrentAttributesAndSnapsToAnEndPoint) {
    // An existing line whose end point lies near the second click.
    state.layers.current_sub_layer = 2;
    state.layers.layer_active_sub_layer[state.layers.current_layer] = 2;
    begin_undo_step();
    const int32_t existing = test::add_view_line(0, 300, 200, 400, 200);
    stamp_new_object(existing);
    window->Figurzeichnen();
    state.snap.snap_end_points = 1;

    state.attributes.current_pen = 3;
    state.attributes.current_line_style = 2;
    state.attributes.current_colour = rgb(10, 20, 30);
    state.layers.current_sub_layer = 2;
    start_tool_by_command("Werkzeug_Linie");
    EXPECT_EQ(state.tool.tool_state, 1);
    const int8_t step_before = store.undo_step_current;

    click({100, 100});
    EXPECT_EQ(store.object_count, existing);
    EXPECT_EQ(current_phase(), 2);
    move({200, 150});
    click({298, 202});

    ASSERT_EQ(store.object_count, existing + 1);
    const int32_t p = store.object_count;
    EXPECT_EQ(get_object_kind(p), kind_line);
    expect_line(p, world(100, 100), world(300, 200), "the line, its end on the end point");
    EXPECT_EQ(get_object_pen(p), 3);
    EXPECT_EQ(get_object_line_style(p), 2);
    TColor colour = 0;
    ASSERT_TRUE(get_object_colour(p, colour));
    EXPECT_EQ(colour, rgb(10, 20, 30));
    EXPECT_EQ(get_object_layer(p), state.layers.current_layer);
    EXPECT_EQ(get_object_sub_layer(p), 2);
    EXPECT_EQ(store.undo_step_current, step_before + 1);
    EXPECT_EQ(get_object_step(p), store.undo_step_current);
    EXPECT_EQ(state.document.drawing_modified, 1);
    // Back in phase 1 with the tool still chosen; the band is gone.
    EXPECT_EQ(state.tool.tool_state, 1);
    EXPECT_EQ(current_phase(), 1);
    EXPECT_EQ(state.view.crosshair_pos, (TPointD{-1, -1}));

    undo_step();
    EXPECT_FALSE(is_object_live(p));
    EXPECT_TRUE(is_object_live(existing));
}

TEST_F(LineToolsTest, ASecondClickOnTheFirstPointIsIgnored) {
    start_tool_by_command("Werkzeug_Linie");
    const int32_t before = store.object_count;
    click({120, 120});
    click({120, 120});
    EXPECT_EQ(store.object_count, before);
    EXPECT_EQ(current_phase(), 2);
    click({180, 140});
    EXPECT_EQ(store.object_count, before + 1);
    expect_line(store.object_count, world(120, 120), world(180, 140), "third click completes");
}

TEST_F(LineToolsTest, ARectangleIsOneGroupOfFourLinesInOneUndoStep) {
    start_tool_by_command("Werkzeug_Rechteck");
    const int32_t before = store.object_count;
    const int live_before = live_count();
    click({10 + 100, 10 + 100});
    move({130, 120});
    click({50 + 100, 30 + 100});

    ASSERT_EQ(store.object_count, before + 6);
    EXPECT_EQ(get_object_kind(before + 1), kind_group_start);
    EXPECT_EQ(get_object_kind(before + 6), kind_group_end);
    const TPointD c[] = {world(110, 110), world(150, 110), world(150, 130), world(110, 130)};
    for (int i = 0; i < 4; ++i) {
        const int32_t p = before + 2 + i;
        EXPECT_EQ(get_object_kind(p), kind_line);
        expect_line(p, c[i], c[(i + 1) % 4], "side");
        EXPECT_FALSE(is_object_selected(p));
    }
    TBox box;
    ASSERT_TRUE(get_group_box(before + 1, box));
    EXPECT_NEAR(box.min_x, c[0].x, 1e-6);
    EXPECT_NEAR(box.max_y, c[2].y, 1e-6);
    for (int32_t p = before + 1; p <= before + 6; ++p) EXPECT_EQ(get_object_step(p), store.undo_step_current);

    undo_step();
    EXPECT_EQ(live_count(), live_before);
}

TEST_F(LineToolsTest, ARegularPolygonHasNSidesClosingOnTheSecondPoint) {
    for (const int n : {3, 6, 12}) {
        tool_work.polygon_corner_count = uint8_t(n);
        start_tool_by_command("Werkzeug_Vieleck");
        const int live_before = live_count();
        click({300, 200});
        click({360, 200});
        // Undone objects make room for new ones: count from the end.
        ASSERT_EQ(live_count(), live_before + n + 2) << n;
        const int32_t before = store.object_count - (n + 2);
        EXPECT_EQ(get_object_kind(before + 1), kind_group_start);
        EXPECT_EQ(get_object_kind(before + n + 2), kind_group_end);
        const TPointD centre = world(300, 200), start = world(360, 200);
        double x1, y1, x2, y2;
        for (int i = 0; i < n; ++i) {
            ASSERT_TRUE(get_line_points(before + 2 + i, x1, y1, x2, y2));
            // Every vertex lies on the circle through the second point.
            EXPECT_NEAR(std::hypot(x2 - centre.x, y2 - centre.y), 60 * state.view.zoom_factor, 1e-3) << n;
        }
        // The first side starts on P2 and turns counter-clockwise (upwards on the screen).
        ASSERT_TRUE(get_line_points(before + 2, x1, y1, x2, y2));
        EXPECT_NEAR(x1, start.x, 1e-9);
        EXPECT_LT(y2, start.y);
        EXPECT_NEAR(std::atan2(centre.y - y2, x2 - centre.x) * 180 / M_PI, 360.0 / n, 1e-3) << n;
        ASSERT_TRUE(get_line_points(before + n + 1, x1, y1, x2, y2));
        EXPECT_EQ(x2, start.x);
        EXPECT_EQ(y2, start.y);
        undo_step();
        EXPECT_EQ(live_count(), live_before) << n;
    }
}

// Esc and the right button in the middle of a construction take every mark
// off the surface: it is exactly as it was before the pointer came.
TEST_F(LineToolsTest, EscAndTheRightButtonLeaveNoBandBehind) {
    // The reference point marker moves with every press: it is looked at below.
    state.display.show_reference_point = 0;
    begin_undo_step();
    stamp_new_object(test::add_view_line(rgb(255, 0, 0), 50, 60, 400, 60));
    window->Figurzeichnen();
    for (const char* tool : {"Werkzeug_Linie", "Werkzeug_Rechteck", "Werkzeug_Vieleck", "Werkzeug_BeliebigeHilfslinie"}) {
        for (const bool by_escape : {true, false}) {
            start_tool_by_command(tool);
            const QImage before = surface();
            const int32_t count = store.object_count;
            move({100, 100});
            EXPECT_NE(surface(), before) << tool << ": the crosshair is shown";
            click({110, 90});
            move({180, 140});
            move({200, 160});
            EXPECT_NE(surface(), before) << tool << ": the band is shown";
            if (by_escape)
                escape();
            else
                right_click({200, 160});
            EXPECT_EQ(surface(), before) << tool << (by_escape ? " Esc" : " right button");
            EXPECT_EQ(store.object_count, count) << tool;
            EXPECT_EQ(state.view.crosshair_pos, (TPointD{-1, -1})) << tool;
            // The window may have gone to the select tool (Esc) or stayed: a
            // new line starts cleanly either way.
        }
    }
    // Another tool chosen mid-construction, or Esc right after a dialog
    // closed, leave nothing either.
    {
        start_tool_by_command("Werkzeug_BeliebigeHilfslinie");
        const QImage clean_surface = surface();
        move({100, 100});
        click({110, 90});
        move({200, 160});
        start_guide_segments();
        EXPECT_EQ(surface(), clean_surface) << "tool changed";
        move({100, 100});
        click({110, 90});
        move({200, 160});
        state.tool.dialog_just_closed = 1;
        escape();
        EXPECT_EQ(surface(), clean_surface) << "Esc after a dialog";
        state.tool.dialog_just_closed = 0;
    }

    // With the reference point marker shown, a press draws it into the
    // drawing's picture; what the surface shows beyond that is only that picture.
    state.display.show_reference_point = 1;
    for (const bool by_escape : {true, false}) {
        start_tool_by_command("Werkzeug_Rechteck");
        move({100, 100});
        click({110, 90});
        move({200, 160});
        if (by_escape)
            escape();
        else
            right_click({200, 160});
        EXPECT_EQ(surface(), zf->back_buffer().copy(0, 0, zf->width(), zf->height()));
    }

    // After a right-button end the next clicks make a line again.
    start_tool_by_command("Werkzeug_Linie");
    const QImage clean = surface();
    click({110, 90});
    move({200, 160});
    right_click({200, 160});
    EXPECT_EQ(surface(), clean);
    const int32_t count = store.object_count;
    click({120, 90});
    click({220, 170});
    EXPECT_EQ(store.object_count, count + 1);
}

TEST_F(LineToolsTest, TheStatusLineShowsThePointUnderThePointerFromTheFirstMove) {
    state.display.coordinate_display = 1;
    set_construction_point(1, {-500, 400});  // what an earlier tool left behind
    start_tool_by_command("Werkzeug_Linie");
    for (QPoint at : {QPoint{100, 100}, QPoint{180, 60}}) {
        move(at);
        const auto shown = state.window.status_fields;
        EXPECT_EQ(construction_point(1), (TPointD{double(at.x()), double(at.y())}));
        koordinaten();  // a fresh refresh at the point the move left
        EXPECT_EQ(state.window.status_fields, shown) << at.x();
        EXPECT_FALSE(shown[0].empty());
    }
}

TEST_F(LineToolsTest, ThePointerOnTheOutermostPixelTakesTheCrosshairAway) {
    start_tool_by_command("Werkzeug_Linie");
    const QImage before = surface();
    move({100, 100});
    EXPECT_NE(surface(), before);
    move({zf->width() - 1, 100});
    EXPECT_EQ(surface(), before);
    EXPECT_EQ(state.view.crosshair_pos, (TPointD{-1, -1}));
    move({120, 100});
    move({zf->width() - 1, 120});
    EXPECT_EQ(surface(), before);
}

TEST_F(LineToolsTest, GuideLinesTakeTheirOwnStyleAndPenAndLeaveTheCurrentOnes) {
    settings.guide_line_kind = 3;
    settings.guide_line_colour = rgb(0, 128, 0);
    state.attributes.current_pen = 4;
    state.attributes.current_line_style = 2;

    // Endless horizontal guide line: one click.
    start_tool_by_command("Werkzeug_HorizontaleHilfslinie");
    ASSERT_EQ(state.attributes.guide_line_mode, 1);
    int32_t before = store.object_count;
    const QImage clean = surface();
    click({150, 120});
    ASSERT_EQ(store.object_count, before + 1);
    EXPECT_EQ(get_object_line_style(before + 1), 63);
    EXPECT_EQ(get_object_pen(before + 1), 0);
    TColor colour = 0;
    ASSERT_TRUE(get_object_colour(before + 1, colour));
    EXPECT_EQ(colour, rgb(0, 128, 0));
    EXPECT_EQ(current_phase(), 1);
    EXPECT_EQ(state.attributes.current_pen, 4);
    EXPECT_EQ(state.attributes.current_line_style, 2);

    // Guide segments: the vertical one ends straight below its first point.
    start_guide_segments();
    EXPECT_EQ(state.attributes.guide_line_mode, 0);
    state.tool.tool_state = 801;
    before = store.object_count;
    click({150, 120});
    move({260, 200});
    click({260, 220});
    ASSERT_EQ(store.object_count, before + 1);
    expect_line(before + 1, world(150, 120), world(150, 220), "vertical guide segment");
    EXPECT_EQ(get_object_line_style(before + 1), 53);
    EXPECT_EQ(state.attributes.current_line_style, 2);
}

TEST_F(LineToolsTest, TwoReferenceLinesRotateTheUserAxesAndTheGridFollowsWhenAsked) {
    state.sheet.user_axes_angle = 0;
    state.snap.grid_angle = 0;
    start_tool_by_command("Werkzeug_Koordinatensystem");
    const int32_t count = store.object_count;
    const double d = 100;
    click({100, 300});
    click({int(std::lround(100 + d * std::cos(M_PI / 6))), int(std::lround(300 - d * std::sin(M_PI / 6)))});
    EXPECT_NEAR(state.sheet.user_axes_angle, 30, 0.5);
    EXPECT_EQ(state.snap.grid_angle, 0);
    // The second reference line is measured in the turned system.
    click_button("ToolButton111");
    click({100, 300});
    click({int(std::lround(100 + d * std::cos(M_PI / 3))), int(std::lround(300 - d * std::sin(M_PI / 3)))});
    EXPECT_NEAR(state.sheet.user_axes_angle, 60, 1);
    EXPECT_EQ(state.snap.grid_angle, state.sheet.user_axes_angle);
    EXPECT_EQ(store.object_count, count);
}

TEST_F(LineToolsTest, ARectangleFollowsTurnedUserAxes) {
    state.sheet.user_axes_angle = 90;
    TPointD a, b;
    rectangle_corners({100, 100}, {150, 130}, a, b);
    // Sides parallel to the turned axes are still horizontal and vertical.
    EXPECT_NEAR(a.x, 150, 1e-9);
    EXPECT_NEAR(a.y, 100, 1e-9);
    EXPECT_NEAR(b.x, 100, 1e-9);
    EXPECT_NEAR(b.y, 130, 1e-9);
    state.sheet.user_axes_angle = 45;
    rectangle_corners({0, 0}, {100, 0}, a, b);
    // A and B lie on the circle over the diagonal (right angles at the corners).
    EXPECT_NEAR(std::hypot(a.x - 50, a.y), 50, 1e-9);
    EXPECT_NEAR(std::hypot(b.x - 50, b.y), 50, 1e-9);
    EXPECT_NEAR((a.x - 0) * (a.x - 100) + a.y * a.y, 0, 1e-9);
}

// The coordinate-entry panel takes the click: no object until it replays the point.
TEST_F(LineToolsTest, AClickHandedToTheCoordinatePanelCreatesNothing) {
    // F2 shows the panel.
    toggle_coord_entry_panel();
    ASSERT_TRUE(coord_entry_panel_shown());
    start_tool_by_command("Werkzeug_Linie");
    const int32_t count = store.object_count;
    click({100, 100});
    EXPECT_EQ(current_phase(), 1);
    EXPECT_EQ(state.tool.typed_entry_pending[0], 1);
    // The panel's OK replays the point as a press.
    state.tool.typed_point_replay = 1;
    element_family().press(1, ToolInput::of_pixel({100, 100}, 0, current_view()));
    state.tool.typed_point_replay = 0;
    EXPECT_EQ(current_phase(), 2);
    EXPECT_EQ(store.object_count, count);
}

}  // namespace
