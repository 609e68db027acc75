// The measure and dimension tools on the started window, driven by clicks on
// the drawing surface: the dimension objects they store, the number each one
// shows when it is drawn, the numbers placed by hand, the area text, and that
// no band outlives a click, Esc or the right button. Then the "Bemaßung"
// dialog: Cancel, the undecided controls of a selection, and ".zkb" files.

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "../mainwindow/surface_input_fixture.h"
#include "annotation/dimension_numbers.h"
#include "files/dimension_settings_file.h"
#include "mainwindow/main_menu.h"
#include "mainwindow/tool_dispatch.h"
#include "mainwindow/tool_work.h"
#include "model/edits/creators.h"
#include "model/edits/undo.h"
#include "model/geometry/user_coordinates.h"
#include "model/selection/extents.h"
#include "model/selection/selection.h"
#include "model/settings/message_texts.h"
#include "model/store/accessors.h"
#include "model/store/object_store.h"
#include "platform/codepage.h"
#include "platform/recording_canvas.h"
#include "render/renderer.h"
#include "render_pass.h"
#include "tools/coordinate_entry/coordinate_replay.h"
#include "tools/dimension/dimension_dialog.h"
#include "tools/dimension/dimension_family.h"
#include "tools/snapping/snap_engine.h"

using namespace zk;

namespace {

// Fixture for driving the tools by pixel clicks. Positions are given in surface pixels and checked
// in drawing units through world(). The settings, the store and the tool state are globals that
// the tools and dialogs read, so a test changes a setting directly in state before it clicks.
class DimensionToolsTest : public test::SurfaceInputTest {
protected:
    void SetUp() override {
        SurfaceInputTest::SetUp();
        // The tool states are globals that outlive a test, so they are reset here; otherwise a
        // phase or a picked point left by the previous test would still be in force.
        tool_work = ToolWorkState{};
        dimension_tool = DimensionToolState{};
        start_with_plain_surface();
        // A failed ASSERT inside start_with_plain_surface() returns only from that function, so
        // the fatal failure has to be asked for here before the window is used.
        if (HasFatalFailure()) return;
        state.display.show_reference_point = 0;
        ASSERT_GT(zf->width(), 500);
        ASSERT_GT(zf->height(), 400);
        // Half a millimetre per pixel at 1:1, numbers with two decimals.
        state.view.zoom_factor = 0.5;
        // With the view origin on the sheet origin, pixel (100, 200) lies 50 mm right of and 100
        // mm below that origin. The tests' millimetre values all rest on this and on the zoom of
        // 0.5.
        state.view.view_origin = {double(state.sheet.sheet_origin_x), double(state.sheet.sheet_origin_y)};
        state.sheet.drawing_scale = 1;
        set_unit(1, "mm", 1);
        state.attributes.dimension_settings.number_format = 2;
        // With 0 the number gets its place automatically and the press that places the dimension
        // line stores the object. With 1 the tools go to phase 5 first and store only after
        // another press for the number.
        state.attributes.dimension_settings.auto_text_position = 0;
        // Redraws with the view and settings just made, so that pictures taken by surface() later
        // start from a matching state.
        window->Figurzeichnen();
    }

    // The ASSERT ends only this helper when a button is missing; the calling test runs on with
    // whatever tool was active, and the name in the message tells which button it was.
    void press_button(const char* name) {
        auto* b = window->findChild<QToolButton*>(name);
        ASSERT_NE(b, nullptr) << name;
        b->click();
    }

    // Converts surface pixels to drawing units with the zoom and origin of this moment. After a
    // test changes the view, the same pixel gives another point, so points from before the change
    // must be computed before it.
    static TPointD world(double x, double y) {
        return {x * state.view.zoom_factor + state.view.view_origin.x, y * state.view.zoom_factor + state.view.view_origin.y};
    }
    // Object numbers start at 1. For a number outside the store or an object of another kind an
    // empty record comes back, so a wrong result shows as failed expectations instead of a read
    // past the store. Otherwise the reference is to the stored record itself: a test that needs
    // the state from before an edit must copy it.
    static const tmessdaten& dimension(int32_t p) {
        static const tmessdaten none;
        if (p < 1 || p > store.object_count || get_object_kind(p) != kind_dimension) return none;
        return *record_at<tmessdaten>(p);
    }
    static void expect_point(TPointD actual, TPointD expected, const std::string& what) {
        EXPECT_NEAR(actual.x, expected.x, 1e-6) << what;
        EXPECT_NEAR(actual.y, expected.y, 1e-6) << what;
    }
    // The texts drawing the object writes onto a canvas of the surface's size.
    std::vector<std::string> drawn_texts(int32_t p) {
        RecordingCanvas canvas(zf->width(), zf->height());
        // Both ends of the object range are p, so no other object's text can get into the result.
        test::draw_pass(canvas, p, p, current_view(), zf->width(), zf->height(), {0, 0, zf->width(), zf->height()},
                        state.sheet.drawing_scale);
        std::vector<std::string> texts;
        for (const CanvasCall& c : canvas.calls)
            if (c.op == CanvasOp::text_out && !c.text.empty()) texts.push_back(c.text);
        return texts;
    }
    void expect_drawn_number(int32_t p, const std::string& literal, const std::string& what) {
        // Only the first text drawn is compared, so further texts such as tolerances would not
        // disturb the check, but the number has to come first.
        const std::vector<std::string> texts = drawn_texts(p);
        ASSERT_FALSE(texts.empty()) << what;
        EXPECT_EQ(texts.front(), dec(literal)) << what;
    }
    // The decimal separator of the number texts.
    static std::string dec(const std::string& number) {
        // Expected numbers are written with a point and adapted to the separator in force.
        // Applying this twice does no harm: after "39.27" has become "39,27" there is no point
        // left to replace.
        std::string s = number;
        for (char& c : s)
            if (c == '.') c = list_helpers.decimal_separator;
        return s;
    }
};

TEST_F(DimensionToolsTest, TheMeasureButtonsStartTheirToolsAndTheFamilyServesThem) {
    EXPECT_EQ(tool_family(ToolFamilyId::measure), &dimension_family());
    // Pairs each button with the tool number it must set. The buttons are pressed one after
    // another without leaving the tool before, so this also shows that a new tool starts in phase
    // 1 whatever was active.
    const struct {
        const char* button;
        uint16_t tool;
    } buttons[] = {{"ToolButton92", tool_measure_distance},     {"ToolButton98", tool_dimension_chain},
                   {"ToolButton32", tool_multiple_dimension},   {"ToolButton101", tool_radius_dimension},
                   {"ToolButton102", tool_diameter_dimension},  {"ToolButton69", tool_arc_length_dimension},
                   {"ToolButton70", tool_length_arrow},         {"ToolButton71", tool_radius_arrow},
                   {"ToolButton80", tool_diameter_arrow},       {"ToolButton103", tool_angle_dimension},
                   {"ToolButton156", tool_measure_area}};
    for (const auto& b : buttons) {
        press_button(b.button);
        EXPECT_EQ(state.tool.tool_state, b.tool) << b.button;
        EXPECT_EQ(current_phase(), 1) << b.button;
    }
}

TEST_F(DimensionToolsTest, ALinearDimensionLiesAtAWholeDistanceAndShowsItsLength) {
    press_button("ToolButton92");
    const int8_t step = store.undo_step_current;
    click({100, 200});
    click({300, 200});
    EXPECT_EQ(current_phase(), 3);
    // 24.8 px = 12.4 mm from the measured line: the dimension line lies at 12 mm.
    click({200, 175});
    ASSERT_EQ(store.object_count, 1);
    // One finished dimension is exactly one undo step, and the new object carries that step's
    // number, which ties the object to its undo step.
    EXPECT_EQ(store.undo_step_current, step + 1);
    EXPECT_EQ(get_object_step(1), store.undo_step_current);
    const tmessdaten& d = dimension(1);
    EXPECT_EQ(d.dimension_kind, dim_kind_linear);
    expect_point(d.p3, world(100, 200), "first measured point");
    expect_point(d.p4, world(300, 200), "second measured point");
    // The third press is 25 px, or 12.5 mm, above the measured points, and the line is expected at
    // the whole distance 12. The distance is subtracted because y grows downwards; the x of that
    // press plays no part.
    expect_point(d.p1, {world(100, 200).x, world(100, 200).y - 12}, "dimension line start");
    expect_point(d.p2, {world(300, 200).x, world(300, 200).y - 12}, "dimension line end");
    // An offset of (0, 0) stands for a number placed automatically; the object dialog relies on
    // the same rule to set its option button.
    expect_point(d.text_offset, {0, 0}, "number placed automatically");
    // number_text holds only a number typed in by the user. Left empty, the number is worked out
    // from the points when drawing: 200 px * 0.5 = 100 mm, with two decimals "100.00".
    EXPECT_TRUE(d.number_text.empty());
    EXPECT_EQ(current_phase(), 1);
    expect_drawn_number(1, "100.00", "200 px at half a millimetre");
}

TEST_F(DimensionToolsTest, ADimensionWhosePointsCoincideCreatesNothingAndStampsNothing) {
    // A line is drawn first so that the store is not empty: a stamp put on the last object without
    // creating one would then hit this line and show in its step number.
    line(50, 50, 60, 60);
    const int32_t count = store.object_count;
    // Both counters are kept, because opening a step and taking it back could leave the current
    // one right and the newest one changed.
    const int8_t step = store.undo_step_current, newest = store.undo_step_newest;
    press_button("ToolButton92");
    click({100, 200});
    click({100, 200});
    click({150, 170});
    EXPECT_EQ(store.object_count, count);
    EXPECT_EQ(store.undo_step_current, step);
    EXPECT_EQ(store.undo_step_newest, newest);
    EXPECT_EQ(get_object_step(count), step) << "the object before keeps its step";
    EXPECT_EQ(current_phase(), 1);
}

TEST_F(DimensionToolsTest, RadiusAndDiameterTakeTheClickDirectionInStepsOf15Degrees) {
    arc(300, 300, 50);  // radius 25 mm
    const TPointD c = world(300, 300);
    const double r = 25;
    // The sine is subtracted because angles run counter-clockwise on the screen while y grows
    // downwards.
    const auto rim = [&](double deg, double radius) {
        const double a = deg * M_PI / 180;
        return TPointD{c.x + radius * std::cos(a), c.y - radius * std::sin(a)};
    };
    // The same rim in whole pixels for clicking. Rounding turns the angle slightly: 53 degrees
    // becomes pixel (330, 260), about 53.1 degrees, still above the limit of 52.5 between 45 and
    // 60.
    const auto rim_px = [&](double deg) {
        const double a = deg * M_PI / 180;
        return QPoint(int(std::lround(300 + 50 * std::cos(a))), int(std::lround(300 - 50 * std::sin(a))));
    };
    // Radius: one press at 50 degrees gives 45 degrees.
    press_button("ToolButton101");
    // In steps of 15 degrees, 50 is nearer to 45 than to 60. The radius needs no second press
    // while numbers are placed automatically.
    click(rim_px(50));
    ASSERT_EQ(store.object_count, 2);
    const tmessdaten& radius = dimension(2);
    EXPECT_EQ(radius.dimension_kind, dim_kind_radius);
    expect_point(radius.p1, c, "centre");
    EXPECT_NEAR(radius.p2.x, rim(45, r).x, 1e-4);
    EXPECT_NEAR(radius.p2.y, rim(45, r).y, 1e-4);
    expect_drawn_number(2, "25.00", "radius");

    // Diameter: at 52.5 degrees the direction is 60; the second press places the line.
    press_button("ToolButton102");
    click(rim_px(53));
    EXPECT_EQ(current_phase(), 2);
    click({300, 300});
    ASSERT_EQ(store.object_count, 3);
    const tmessdaten& diameter = dimension(3);
    EXPECT_EQ(diameter.dimension_kind, dim_kind_diameter);
    // The two ends lie opposite each other on the circle: p4 in the rounded click direction of 60
    // degrees, p3 at 60 + 180 = 240.
    EXPECT_NEAR(diameter.p4.x, rim(60, r).x, 1e-4);
    EXPECT_NEAR(diameter.p4.y, rim(60, r).y, 1e-4);
    EXPECT_NEAR(diameter.p3.x, rim(240, r).x, 1e-4);
    expect_drawn_number(3, "50.00", "diameter");

    // Nothing under the click: the tool stays in phase 1.
    press_button("ToolButton101");
    click({50, 50});
    EXPECT_EQ(store.object_count, 3);
    EXPECT_EQ(current_phase(), 1);
}

TEST_F(DimensionToolsTest, AnArcLengthDimensionMeasuresThePickedArcAndRefusesAFullCircle) {
    arc(300, 300, 50, 0, 90);
    press_button("ToolButton69");
    // The pick is hypot(35, 35) = 49.5 px from the centre, half a pixel off the arc of 50 px, so
    // it is close enough to be caught.
    click({335, 265});  // on the arc at 45 degrees
    EXPECT_EQ(current_phase(), 2);
    click({360, 240});  // outside: the dimension arc's radius grows by whole units
    ASSERT_EQ(store.object_count, 2);
    const tmessdaten& d = dimension(2);
    EXPECT_EQ(d.dimension_kind, dim_kind_arc_length);
    const TPointD c = world(300, 300);
    expect_point(d.p1, {c.x + 25, c.y}, "arc start");
    // p2 lies on the dimension arc, so its distance from the centre is that arc's radius. The
    // press is about 84.9 px, or 42.4 mm, from the centre; the test asks for a whole radius larger
    // than the measured arc's 25 mm.
    const double arc_radius = std::hypot(d.p2.x - c.x, d.p2.y - c.y);
    EXPECT_EQ(arc_radius, std::nearbyint(arc_radius));
    EXPECT_GT(arc_radius, 25);
    // The measured arc counts, not the larger dimension arc: 25 mm * pi / 2 = 39.27 mm.
    expect_drawn_number(2, dec("39.27"), "a quarter of a 25 mm circle");

    arc(150, 150, 40);
    const int32_t count = store.object_count;
    // The tool is still active after the first dimension, so no button is pressed again. The pick
    // lies on the circle's rim, so it is the full circle that is refused and not a miss.
    click({190, 150});
    EXPECT_EQ(current_phase(), 1) << "a full circle has no arc length";
    EXPECT_EQ(store.object_count, count);
}

TEST_F(DimensionToolsTest, ArrowLeadersEndOnWholeTensFromTheirKnee) {
    line(100, 300, 300, 300);
    arc(500, 300, 40);
    const struct {
        const char* button;
        QPoint pick;
        uint8_t kind;
    } cases[] = {{"ToolButton70", {200, 300}, dim_kind_arrow},
                 {"ToolButton71", {540, 300}, dim_kind_radius_arrow},
                 {"ToolButton80", {540, 300}, dim_kind_diameter_arrow}};
    for (const auto& k : cases) {
        press_button(k.button);
        // Taken anew for each case, because every leader stays in the store and the next one gets
        // the following number.
        const int32_t count = store.object_count;
        click(k.pick);
        click({400, 150});  // knee
        // 46 px = 23 mm right of the knee: moved to 20.
        click({446, 170});
        ASSERT_EQ(store.object_count, count + 1) << k.button;
        const tmessdaten& d = dimension(count + 1);
        EXPECT_EQ(d.dimension_kind, k.kind) << k.button;
        expect_point(d.p3, world(400, 150), std::string(k.button) + " knee");
        // The end keeps the knee's y although the press was 20 px lower: the last piece of a
        // leader is horizontal and only the x distance is rounded to tens.
        expect_point(d.p4, {world(400, 150).x + 20, world(400, 150).y}, std::string(k.button) + " end");
        // The number measures the picked object and not the leader: the line is 200 px = 100 mm
        // long, the circle has a radius of 40 px = 20 mm and so a diameter of 40 mm.
        expect_drawn_number(count + 1, k.kind == dim_kind_arrow ? "100.00" : k.kind == dim_kind_radius_arrow ? "20.00" : "40.00",
                            k.button);
    }
    // 54 px = 27 mm left: moved to -30.
    press_button("ToolButton70");
    click({200, 300});
    click({400, 150});
    click({346, 170});
    expect_point(dimension(store.object_count).p4, {world(400, 150).x - 30, world(400, 150).y}, "left");
}

TEST_F(DimensionToolsTest, AnAngleDimensionBetweenTwoLinesAndParallelLinesRefused) {
    state.attributes.dimension_settings.degree_sign = 1;
    // The first two lines share the corner (100, 400), which becomes the vertex; the third line
    // serves only the refusal at the end.
    line(100, 400, 400, 400);
    line(100, 400, 100, 100);
    line(100, 350, 400, 350);  // parallel to the first
    press_button("ToolButton103");
    click({300, 400});
    click({100, 200});
    EXPECT_EQ(current_phase(), 3);
    click({200, 300});
    ASSERT_EQ(store.object_count, 4);
    const tmessdaten& d = dimension(4);
    EXPECT_EQ(d.dimension_kind, dim_kind_angle);
    expect_point(d.p1, world(100, 400), "vertex");
    // The rays run to the far ends of the picked lines, not to the points clicked: the picks were
    // at (300, 400) and (100, 200).
    expect_point(d.p2, world(400, 400), "ray on the first line");
    expect_point(d.p3, world(100, 100), "ray on the second line");
    // For an angle p4 is not a point: its x carries the symbol length, so code that moves or
    // scales points must not treat it like p1 to p3.
    EXPECT_NEAR(d.p4.x, state.attributes.dimension_settings.symbol_length, 1e-6) << "symbol length";
    // Despite its name the field holds a position in drawing units here, not a distance from the
    // automatic place. An angle's number is placed by the third press even with automatic placing
    // switched on.
    expect_point(d.text_offset, world(200, 300), "the third press places the number");
    expect_drawn_number(4, "90.00\xC2\xBA", "right angle with degree sign");

    click({300, 400});
    // The lines at y 400 and y 350 never meet, so there is no vertex; the second pick throws away
    // the first as well and the tool is back in phase 1.
    click({300, 350});
    EXPECT_EQ(current_phase(), 1) << "parallel lines are refused";
    EXPECT_EQ(store.object_count, 4);
}

TEST_F(DimensionToolsTest, AHorizontalChainWithNumbersPlacedByHand) {
    state.attributes.dimension_settings.auto_text_position = 1;
    press_button("ToolButton98");
    EXPECT_EQ(tool_work.dim_chain_horizontal, 1);
    click({100, 300});
    click({250, 320});  // projected onto the horizontal through the first point
    // Only the height of this press matters for the line; with numbers placed by hand it does not
    // store anything yet but leads to phase 5.
    click({175, 260});  // dimension line 40 px = 20 mm above
    EXPECT_EQ(current_phase(), 5) << "the number waits for its place";
    EXPECT_EQ(store.object_count, 0);
    const int8_t step = store.undo_step_current;
    click({160, 240});
    ASSERT_EQ(store.object_count, 1);
    // The undo step is opened by the press that places the number, not by the earlier ones, so a
    // chain left in phase 5 leaves no empty step behind.
    EXPECT_EQ(store.undo_step_current, step + 1);
    EXPECT_EQ(current_phase(), 4) << "the chain goes on";
    const tmessdaten& first = dimension(1);
    expect_point(first.p3, world(100, 300), "first point");
    expect_point(first.p4, world(250, 300), "second point, y of the first");
    expect_point(first.p1, {world(100, 300).x, world(100, 300).y - 20}, "dimension line");
    expect_point(first.text_offset, world(160, 240), "hand-placed number");
    expect_drawn_number(1, "75.00", "first segment");

    // A further segment needs only its end point: the line's distance of 20 mm is kept, so phase 4
    // goes straight to phase 5. The y of 350 is dropped in favour of the first point's 300.
    click({400, 350});  // next point: only its x counts
    EXPECT_EQ(current_phase(), 5);
    click({320, 240});
    ASSERT_EQ(store.object_count, 2);
    const tmessdaten& second = dimension(2);
    expect_point(second.p3, world(250, 300), "continues at the previous point");
    expect_point(second.p4, world(400, 300), "the new point's foot");
    expect_point(second.p1, {world(250, 300).x, world(250, 300).y - 20}, "same dimension line");
    expect_point(second.text_offset, world(320, 240), "hand-placed number");
    expect_drawn_number(2, "75.00", "second segment");
    EXPECT_EQ(current_phase(), 4);

    // The right button leaves the chain; the dimensions made stay.
    const QImage before_end = surface();
    move({450, 300});
    right_click({450, 300});
    EXPECT_EQ(current_phase(), 1);
    EXPECT_EQ(store.object_count, 2);
    EXPECT_EQ(surface(), before_end);
}

TEST_F(DimensionToolsTest, MultipleDimensionsStepOutwardsBySpacing) {
    state.attributes.dimension_settings.line_spacing = 10;
    press_button("ToolButton32");
    click({100, 300});
    click({200, 300});
    click({150, 260});  // 20 mm
    // From the second dimension on, one press is enough: the start point is kept and the line's
    // distance follows from the spacing.
    click({300, 300});
    click({400, 300});
    ASSERT_EQ(store.object_count, 3);
    const double base_y = world(100, 300).y;
    const double ext = state.attributes.dimension_settings.ext_line_length;
    for (int32_t p = 1; p <= 3; ++p) {
        const tmessdaten& d = dimension(p);
        expect_point(d.p3, world(100, 300), "all start at the first point");
        // The lines lie 20, 30 and 40 mm above the measured points.
        EXPECT_NEAR(d.p1.y, base_y - 20 - 10 * (p - 1), 1e-6) << p;
        // The extension lines grow by the same 10 mm per dimension as the distance of the line, so
        // the second has 10 mm and the third 20 mm more than the setting.
        EXPECT_NEAR(d.ext_line_length, ext + 10 * (p - 1), 1e-4) << p;
    }
    expect_drawn_number(3, "150.00", "third");
    right_click({400, 300});
}

TEST_F(DimensionToolsTest, TheAreaOfARectangleTracedWithAZoomBetweenClicks) {
    press_button("ToolButton156");
    click({100, 100});
    click({300, 100});  // 100 mm
    // Zoomed in and scrolled between two corners: the corners already taken stay.
    state.view.zoom_factor = 0.25;
    state.view.view_origin = {state.view.view_origin.x + 20, state.view.view_origin.y + 10};
    window->Figurzeichnen();
    const TPointD third = {world(300, 100).x, world(300, 100).y};
    (void)third;
    // The point (x, y) in drawing units of 200 mm and 50 mm from the start, now at the new zoom.
    const auto at = [&](double x, double y) {
        // The reverse of world() for the view now in force, rounded to whole pixels because a
        // click can hit nothing finer.
        return QPoint(int(std::lround((x - state.view.view_origin.x) / state.view.zoom_factor)),
                      int(std::lround((y - state.view.view_origin.y) / state.view.zoom_factor)));
    };
    // The first corner was clicked at zoom 0.5 with the origin on the sheet origin, so both are
    // written out here; world() would already use the new view and give another point.
    const double x0 = 100 * 0.5 + state.sheet.sheet_origin_x, y0 = 100 * 0.5 + state.sheet.sheet_origin_y;
    // The third corner lies 100 mm right of and 50 mm below the first, the fourth straight below
    // the first. The first two were clicked under the old view, so the area comes out right only
    // if corners are kept in drawing units and not in pixels.
    click(at(x0 + 100, y0 + 50));
    click(at(x0, y0 + 50));
    EXPECT_EQ(current_phase(), 2);
    // The right button closes the area here instead of dropping it; the text then waits in phase 5
    // for a press that places it.
    right_click(at(x0, y0 + 50));
    EXPECT_EQ(current_phase(), 5);
    const int32_t count = store.object_count;
    click({250, 300});
    ASSERT_EQ(store.object_count, count + 1);
    EXPECT_EQ(get_object_kind(count + 1), kind_flowing_text);
    int lines = 0;
    double x = 0, y = 0;
    get_flowing_text_lines(count + 1, x, y, lines);
    ASSERT_EQ(lines, 1);
    // The text lines are counted from 1. The rectangle is 100 mm * 50 mm = 5000 mm².
    EXPECT_EQ(state.text.text_lines[1], "5000 mm\xC2\xB2");
    EXPECT_EQ(current_phase(), 1);

    // The right button while the text is being placed drops it.
    click({100, 100});
    click({200, 100});
    click({200, 200});
    right_click({200, 200});
    EXPECT_EQ(current_phase(), 5);
    // A second right click, with the text still on the cursor, ends the tool; only the text placed
    // before remains in the store.
    right_click({250, 250});
    EXPECT_EQ(current_phase(), 1);
    EXPECT_EQ(store.object_count, count + 1);
}

TEST_F(DimensionToolsTest, TheRightButtonWhileTheNumberIsPlacedCreatesNothing) {
    state.attributes.dimension_settings.auto_text_position = 1;
    press_button("ToolButton92");
    const int8_t step = store.undo_step_current;
    click({100, 200});
    click({300, 200});
    click({200, 160});
    EXPECT_EQ(current_phase(), 5);
    move({220, 150});
    right_click({220, 150});
    EXPECT_EQ(store.object_count, 0);
    // No undo step has been opened by the three presses, so dropping the number needs nothing to
    // be taken back.
    EXPECT_EQ(store.undo_step_current, step);
    EXPECT_EQ(current_phase(), 1);
}

TEST_F(DimensionToolsTest, NoBandOutlivesAMoveEscOrTheRightButton) {
    line(100, 400, 400, 400);
    line(100, 400, 100, 100);
    // Half a circle, because the arc length tool in the table refuses a full one; the radius and
    // diameter tools pick the same arc at (550, 250).
    arc(500, 250, 50, 0, 180);
    // The clicks bring each tool to a phase in which a band follows the cursor, one press short of
    // storing anything with automatic numbers. One click more in a row would change the object
    // count and spoil the later cases.
    const struct {
        const char* button;
        std::vector<QPoint> clicks;
    } cases[] = {
        {"ToolButton92", {{150, 200}, {300, 220}}},
        {"ToolButton98", {{150, 200}, {300, 220}}},
        {"ToolButton32", {{150, 200}, {300, 220}}},
        {"ToolButton102", {{550, 250}}},
        {"ToolButton69", {{550, 250}}},
        {"ToolButton70", {{300, 400}, {350, 300}}},
        {"ToolButton71", {{550, 250}, {600, 150}}},
        {"ToolButton103", {{300, 400}, {100, 200}}},
        {"ToolButton156", {{150, 150}, {250, 150}}},
    };
    for (const bool hand_placed : {false, true}) {
        state.attributes.dimension_settings.auto_text_position = hand_placed ? 1 : 0;
        for (const auto& k : cases) {
            for (const bool by_escape : {true, false}) {
                press_button(k.button);
                window->Figurzeichnen();
                // Taken after the button is pressed and the surface redrawn, so the comparison at
                // the end concerns only what the clicks and moves of this case have drawn.
                const QImage clean = surface();
                const int32_t count = store.object_count;
                for (const QPoint& p : k.clicks) click(p);
                move({260, 170});
                // The second move has to erase the band of the first before it draws its own. A
                // piece left over from the first would still be there after the tool is ended and
                // make the pictures differ.
                move({270, 180});
                EXPECT_NE(surface(), clean) << k.button << ": a band is shown";
                if (by_escape)
                    escape();
                else
                    right_click({270, 180});
                const std::string what = std::string(k.button) + (by_escape ? " Esc" : " right button") +
                                         (hand_placed ? " hand-placed" : "");
                // For the area the right button has two stages: the first closes the outline, the
                // second drops the text. Esc ends the tool at once, so only the right button needs
                // the extra step.
                if (std::string(k.button) == "ToolButton156" && !by_escape) {
                    // The right button closes the area: its text follows the cursor.
                    EXPECT_EQ(current_phase(), 5) << what;
                    move({280, 190});
                    right_click({280, 190});
                }
                EXPECT_EQ(surface(), clean) << what;
                EXPECT_EQ(store.object_count, count) << what;
                EXPECT_EQ(state.view.crosshair_pos, (TPointD{-1, -1})) << what;
            }
        }
    }
}

TEST_F(DimensionToolsTest, ThePhaseFiveBandIsErasedByTheNextMoveAndThePress) {
    state.attributes.dimension_settings.auto_text_position = 1;
    press_button("ToolButton92");
    const QImage clean = surface();
    click({100, 200});
    click({300, 200});
    click({200, 160});
    ASSERT_EQ(current_phase(), 5);
    // The three places lie far apart, so remains of a band at one of them are not covered by the
    // next.
    for (const QPoint p : {QPoint(150, 120), QPoint(350, 180), QPoint(50, 250)}) move(p);
    // Shows that the number's width was really measured for the band; without that the comparison
    // below could pass simply because nothing had been drawn.
    EXPECT_GT(dimension_numbers.measure_text_width, 0);
    escape();
    EXPECT_EQ(surface(), clean);
}

// ---- the "Bemaßung" dialog

class DimensionDialogTest : public DimensionToolsTest {
protected:
    // Runs the menu command; `act` works the modal dialog while it is shown.
    void run_command(const std::function<void(TVermassung&)>& act) {
        TVermassung* f = dimension_dialog();
        ASSERT_NE(f, nullptr);
        // Queued before the command is triggered: trigger() does not return until the modal dialog
        // closes, so the timer has to fire inside the dialog's own event loop.
        QTimer::singleShot(0, f, [f, act] {
            EXPECT_TRUE(f->isVisible());
            act(*f);
            // If act leaves the dialog open, it is cancelled here; otherwise trigger() would never
            // return and the test would hang.
            if (f->isVisible()) f->reject();
        });
        QAction* a = window->action("Vermaung2");
        ASSERT_NE(a, nullptr);
        a->trigger();
        EXPECT_FALSE(f->isVisible());
    }
    QTemporaryDir dir;
    std::string path(const char* name) const { return from_qstring(dir.filePath(QString::fromUtf8(name))); }
};

TEST_F(DimensionDialogTest, TheMenuCommandAndCancelThatChangesNothing) {
    const MenuCommand* row = find_menu_command("Vermaung2");
    ASSERT_NE(row, nullptr);
    EXPECT_STREQ(row->caption, "&Bemaßung...");
    EXPECT_EQ(row->help_topic, 534);
    // A copy of the whole record, so the comparison at the end covers every setting and not only
    // the three controls touched.
    const TVermassOpt before = state.attributes.dimension_settings;
    run_command([](TVermassung& f) {
        EXPECT_EQ(f.windowTitle(), QString::fromUtf8("Bemaßungseinstellungen"));
        // The option buttons 11, 12 and 13 stand for the number formats 2, 3 and 4, so the format
        // 2 from SetUp() checks button 11.
        EXPECT_TRUE(f.RadioButton[11]->isChecked()) << "two decimals";
        EXPECT_TRUE(f.RadioButton[1]->isChecked()) << "arrow";
        EXPECT_FALSE(f.Uebertragen->isEnabled()) << "nothing selected";
        f.RadioButton[3]->click();  // "Kreis"
        f.RadioButton[8]->click();  // "manuell positioniert"
        f.mastexthoehe->setText("7");
        f.BitBtn2->click();
    });
    EXPECT_EQ(state.attributes.dimension_settings, before) << "Cancel changes nothing, option buttons included";
}

TEST_F(DimensionDialogTest, OkStoresTheControlsAsTheStandard) {
    run_command([](TVermassung& f) {
        // Buttons 1 to 4 choose the terminator kinds 0 to 3, so button 3 stores 2.
        f.RadioButton[3]->click();   // circle
        f.RadioButton[13]->click();  // architects' style
        f.Edit7->setText("+1");
        // The height is kept with two decimals: 3.456 becomes 3.46.
        f.mastexthoehe->setText("3.456");
        f.CheckBox[6]->setChecked(true);
        f.BitBtn1->click();
    });
    const TVermassOpt& o = state.attributes.dimension_settings;
    EXPECT_EQ(o.terminator_kind, 2);
    EXPECT_EQ(o.number_format, 4);
    EXPECT_FLOAT_EQ(o.text_height, 3.46f);
    EXPECT_TRUE(o.upper_tolerance.empty()) << "architects' style keeps no tolerances";
    EXPECT_EQ(o.radius_prefix, 1);
    TVermassOpt read;
    // OK also writes the settings to the ini file. They are read into a fresh record, so the
    // values can only come from there and not from the settings in memory.
    ASSERT_TRUE(read_ini_dimension_settings(read));
    EXPECT_EQ(read.terminator_kind, 2);
    EXPECT_FLOAT_EQ(read.text_height, 3.46f);
}

TEST_F(DimensionDialogTest, WithASelectionOnlyTheDecidedControlsReachTheDimensions) {
    press_button("ToolButton92");
    click({100, 200});
    click({300, 200});
    click({200, 180});
    state.attributes.dimension_settings.terminator_kind = 0;
    state.attributes.dimension_settings.font_name = "Courier New";
    state.attributes.dimension_settings.auto_text_position = 0;
    click({100, 300});
    click({300, 300});
    click({200, 280});
    ASSERT_EQ(store.object_count, 2);
    // Copies, because dimension() returns references into the store and would show the changed
    // values after OK.
    const std::vector<tmessdaten> before = {dimension(1), dimension(2)};
    select_all();
    compute_selection_extents();
    ASSERT_TRUE(state.selection.something_selected);
    const TVermassOpt standard_before = state.attributes.dimension_settings;
    run_command([](TVermassung& f) {
        EXPECT_TRUE(f.Uebertragen->isEnabled());
        // With a selection the dialog does not show the standard's values: no option is checked,
        // check boxes are partially checked, combo boxes have no entry and fields count as
        // undecided. Whatever is still like that at OK must not be written.
        for (int i = 1; i <= 13; ++i) EXPECT_FALSE(f.RadioButton[size_t(i)]->isChecked()) << i;
        EXPECT_EQ(f.CheckBox[6]->checkState(), Qt::PartiallyChecked);
        EXPECT_EQ(f.ComboBox3->currentIndex(), -1);
        EXPECT_EQ(f.ComboBox7->currentIndex(), -1);
        EXPECT_FALSE(f.field_decided(f.mastexthoehe));
        f.RadioButton[3]->click();  // only "Kreis"
        f.BitBtn1->click();
    });
    for (int32_t p = 1; p <= 2; ++p) {
        const tmessdaten& d = dimension(p);
        const tmessdaten& b = before[size_t(p - 1)];
        EXPECT_EQ(d.terminator_kind, 2) << p;
        // Each dimension is compared with its own copy, so a value carried from one to the other,
        // or from the standard to both, would be noticed.
        EXPECT_EQ(d.font_name, b.font_name) << p;
        EXPECT_EQ(d.line_pen, b.line_pen) << p;
        EXPECT_FLOAT_EQ(d.text_height, b.text_height) << p;
        EXPECT_EQ(d.number_format, b.number_format) << p;
    }
    // The standard takes the decision and keeps everything undecided.
    TVermassOpt expected = standard_before;
    expected.terminator_kind = 2;
    EXPECT_EQ(state.attributes.dimension_settings, expected);
}

TEST_F(DimensionDialogTest, ZkbFilesRoundTripAndACorruptOneChangesNothing) {
    const TVermassOpt before = state.attributes.dimension_settings;
    // The answer is set beforehand because the file dialog opens in the middle of SpeichernClick()
    // and nobody is there to operate it.
    script_file_dialog_answers({path("a.zkb")});
    run_command([](TVermassung& f) {
        f.RadioButton[4]->click();   // "ohne"
        f.RadioButton[11]->click();  // two decimals
        f.SpeichernClick();
        // Saving takes the values from the controls and not from the settings, so the file is
        // complete although the dialog is cancelled and the settings stay as they were.
        f.BitBtn2->click();
    });
    QFile saved(QString::fromStdString(path("a.zkb")));
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = saved.readAll().split('\n');
    ASSERT_GE(lines.size(), 42);
    // The file begins with the option buttons in order, one per line, -1 for checked and 0 for
    // not. Index i belongs to button i + 1: index 3 is button 4 and index 10 is button 11.
    EXPECT_EQ(lines[3].trimmed(), "-1");
    EXPECT_EQ(lines[10].trimmed(), "-1");
    for (int i : {0, 1, 2, 8, 9, 11, 12}) EXPECT_EQ(lines[i].trimmed(), "0") << "line " << i + 1;
    EXPECT_EQ(state.attributes.dimension_settings, before);

    // Loaded into the dialog and taken with OK.
    script_file_dialog_answers({path("a.zkb")});
    run_command([](TVermassung& f) {
        // Another button is checked first, so that button 4 can only be checked afterwards if the
        // file was really loaded.
        f.RadioButton[1]->click();
        f.LadenClick();
        EXPECT_TRUE(f.RadioButton[4]->isChecked());
        f.BitBtn1->click();
    });
    EXPECT_EQ(state.attributes.dimension_settings.terminator_kind, 3);
    EXPECT_EQ(take_shown_messages(), std::vector<std::string>{});

    // A corrupt file: a clear message, the controls and the settings unchanged.
    const std::string bad = path("bad.zkb");
    {
        QFile f(QString::fromStdString(bad));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // The damage comes in the third line, after two valid ones. The first would check button
        // 1, so a loader that set controls while still reading would be caught by the check of
        // button 4.
        f.write("-1\r\n0\r\nkaputt\r\n");
    }
    const TVermassOpt loaded = state.attributes.dimension_settings;
    script_file_dialog_answers({bad});
    run_command([](TVermassung& f) {
        f.LadenClick();
        EXPECT_TRUE(f.RadioButton[4]->isChecked()) << "controls unchanged";
        // OK stores the controls as they stand, so settings equal to those before also prove that
        // no control was changed by the failed load.
        f.BitBtn1->click();
    });
    EXPECT_EQ(take_shown_messages(), std::vector<std::string>{system_texts.msg_file_damaged});
    EXPECT_EQ(state.attributes.dimension_settings, loaded);
}

TEST_F(DimensionDialogTest, AFailedWriteIsReported) {
    script_file_dialog_answers({path("no/such/folder/x.zkb")});
    run_command([](TVermassung& f) {
        f.SpeichernClick();
        f.BitBtn2->click();
    });
    const std::vector<std::string> shown = take_shown_messages();
    ASSERT_EQ(shown.size(), 1u);
    // Tests that the message begins with this text; something may follow it, such as the reason or
    // the file name.
    EXPECT_EQ(shown[0].rfind(system_texts.msg_file_not_saved, 0), 0u);
}

TEST_F(DimensionDialogTest, ObjectModeChangesTheDimensionAndLeavesTheSettings) {
    press_button("ToolButton92");
    click({100, 200});
    click({300, 200});
    click({200, 180});
    ASSERT_EQ(store.object_count, 1);
    const TVermassOpt before = state.attributes.dimension_settings;
    TVermassung* f = dimension_dialog();
    QTimer::singleShot(0, f, [f] {
        EXPECT_EQ(f->windowTitle(), QString::fromUtf8("Streckenbemaßung"));
        EXPECT_FALSE(f->Laden->isVisible());
        f->RadioButton[3]->click();
        f->RadioButton[12]->click();
        EXPECT_EQ(f->Edit6->text(), "") << "no edited number yet";
        f->Edit6->setText("150");
        f->BitBtn1->click();
    });
    // The timer is already queued but runs only once the dialog is shown, so the dialog sees the
    // scale 1:2.
    state.sheet.drawing_scale = 2;
    ASSERT_TRUE(show_dimension_object_dialog(1));
    EXPECT_EQ(dimension(1).terminator_kind, 2);
    EXPECT_EQ(dimension(1).number_format, 3);
    // The typed 150 is a real length at 1:2 and is divided by the scale before it is stored: 150 /
    // 2 = 75.
    EXPECT_EQ(dimension(1).number_text, "75") << "typed at 1:2, kept in sheet millimetres";
    EXPECT_EQ(state.attributes.dimension_settings, before);
    // There is no object 5, so the call returns false without showing a dialog; no timer is needed
    // to close one.
    EXPECT_FALSE(show_dimension_object_dialog(5));
}

TEST_F(DimensionDialogTest, AHandPlacedNumberKeepsItsPlaceThroughOkWhateverItsCoordinates) {
    press_button("ToolButton92");
    click({100, 200});
    click({300, 200});
    click({200, 180});
    ASSERT_EQ(store.object_count, 1);
    // The first two cases have one coordinate of zero. Only both together mean automatic placing,
    // so a check of x alone or y alone would take a number placed by hand for an automatic one.
    const struct {
        TPointD offset;
        bool by_hand;
    } cases[] = {{{250, 0}, true}, {{0, 170}, true}, {{250, 170}, true}, {{0, 0}, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.offset.x << ", " << c.offset.y);
        record_at<tmessdaten>(1)->text_offset = c.offset;
        TVermassung* f = dimension_dialog();
        bool checked = false;
        // checked may be captured by reference because the lambda runs while
        // show_dimension_object_dialog() is still waiting, within the same pass of the loop.
        QTimer::singleShot(0, f, [f, &checked] {
            checked = f->RadioButton[8]->isChecked();
            f->BitBtn1->click();
        });
        ASSERT_TRUE(show_dimension_object_dialog(1));
        EXPECT_EQ(checked, c.by_hand) << "manuell positioniert";
        // Nothing was edited, so OK must write back the same position, without a shift from
        // turning it into text and back.
        expect_point(dimension(1).text_offset, c.offset, "the number's place after OK");
    }
}

}  // namespace

namespace {

TEST_F(DimensionToolsTest, TheStatusLineMeasuresPointsThreeAndFourAsViewPositions) {
    const CoordEntryRow* row = find_coord_entry(tool_dimension_chain);
    ASSERT_NE(row, nullptr);
    ASSERT_TRUE(bool(row->measures));
    EXPECT_NE(row->press_phases & phase_bit(3), 0);
    EXPECT_EQ(find_coord_entry(tool_measure_303), nullptr);
    press_button("ToolButton100");  // diagonal chain
    click({100, 300});
    click({300, 300});
    // The measured points are 200 px = 100 mm apart, and the pointer is 40 px = 20 mm from the
    // line through them.
    move({200, 260});  // 40 px = 20 mm
    EXPECT_EQ(state.window.status_fields[2], "Länge: 100.0 mm") << "the status line while the pointer moves";
    EXPECT_EQ(state.window.status_fields[3], "Abstand: 20.0 mm");
    // The position fields show the point of phase 3 itself, a view position as every measure point.
    double ux = 0, uy = 0;
    const TPointD at = world(200, 260);
    world_to_user_coords(at.x, at.y, ux, uy);
    EXPECT_EQ(state.window.status_fields[0], "X: " + status_length_value(ux) + " mm");
    EXPECT_EQ(state.window.status_fields[1], "Y: " + status_length_value(uy) + " mm");
    // Emptied so that the values below must come from the direct call of measures() and cannot be
    // left over from the move.
    state.window.status_fields = {};
    row->measures(3);
    EXPECT_EQ(state.window.status_fields[2], "Länge: 100.0 mm");
    EXPECT_EQ(state.window.status_fields[3], "Abstand: 20.0 mm");
    click({200, 260});
    ASSERT_EQ(current_phase(), 4);
    // The third press has fixed the line at 20 mm. Now the length runs from the previous point at
    // x 300 to the foot at x 450: 150 px = 75 mm, while the pointer's own height no longer changes
    // the distance.
    move({450, 330});
    state.window.status_fields = {};
    row->measures(4);
    EXPECT_EQ(state.window.status_fields[2], "Länge: 75.0 mm") << "from the previous point to the new foot";
    EXPECT_EQ(state.window.status_fields[3], "Abstand: 20.0 mm");
    right_click({450, 330});
}

}  // namespace

namespace {

TEST_F(DimensionToolsTest, AFullRedrawBetweenMoveAndPressLeavesNoBandBehind) {
    for (const char* button : {"ToolButton92", "ToolButton156"}) {
        press_button(button);
        click({100, 300});
        move({300, 320});
        window->Figurzeichnen();  // a redraw takes the band away
        const QImage redrawn = surface();
        // Press and release are sent singly, with no move after the redraw. The tool must know
        // that its band is already gone; trying to remove it again would alter the redrawn
        // picture.
        mouse(QEvent::MouseButtonPress, {300, 320}, Qt::LeftButton, Qt::LeftButton);
        mouse(QEvent::MouseButtonRelease, {300, 320}, Qt::LeftButton, Qt::NoButton);
        EXPECT_EQ(surface(), redrawn) << button;
        move({200, 250});
        escape();
        EXPECT_EQ(surface(), redrawn) << button;
    }
}

}  // namespace

namespace {

TEST_F(DimensionToolsTest, ARadiusPlacedByHandNeedsASecondPress) {
    state.attributes.dimension_settings.auto_text_position = 1;
    arc(300, 300, 50);
    press_button("ToolButton101");
    click({350, 300});
    EXPECT_EQ(current_phase(), 5);
    // The one object is the circle itself: the first press has only fixed the radius.
    EXPECT_EQ(store.object_count, 1);
    move({420, 250});
    click({420, 250});
    ASSERT_EQ(store.object_count, 2);
    expect_point(dimension(2).text_offset, world(420, 250), "the number where the second press put it");
    EXPECT_EQ(current_phase(), 1);
}

TEST_F(DimensionDialogTest, FieldsOutsideTheirRangeOrNoNumberAreHeldInIt) {
    run_command([](TVermassung& f) {
        // Here OK refuses nothing: text that is no number ends as the height 1, and 99 is cut to
        // 25, the upper limit of the overshoot.
        f.mastexthoehe->setText("abc");
        f.edit1->setText("99");
        f.BitBtn1->click();
    });
    EXPECT_FLOAT_EQ(state.attributes.dimension_settings.text_height, 1.0f);
    EXPECT_FLOAT_EQ(state.attributes.dimension_settings.line_overshoot, 25.0f);
}

}  // namespace
