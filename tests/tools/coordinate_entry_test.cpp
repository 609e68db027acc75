// The coordinate-entry panel and the status-line measures: the per-state
// table, the status field texts, the typed-point conversions and, on the
// started window, typed points replayed into the running tool.

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include <QAction>
#include <QCheckBox>
#include <QDockWidget>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

#include "../mainwindow/surface_input_fixture.h"
#include "mainwindow/keyboard.h"
#include "mainwindow/spin_edit.h"
#include "mainwindow/tool_dispatch.h"
#include "mainwindow/tool_work.h"
#include "model/geometry/geometry.h"
#include "model/geometry/user_coordinates.h"
#include "model/settings/settings.h"
#include "model/state/state.h"
#include "model/state/tool_numbers.h"
#include "model/store/accessors.h"
#include "render/overlays.h"
#include "test_support.h"
#include "tools/coordinate_entry/coord_entry_panel.h"
#include "tools/coordinate_entry/coordinate_entry.h"
#include "tools/coordinate_entry/coordinate_replay.h"
#include "tools/coordinate_entry/status_measures.h"
#include "tools/element/element_family.h"
#include "tools/element/working_values.h"
#include "tools/snapping/snap_engine.h"

using namespace zk;

namespace {

// Keeps the process-wide row table out of the tests' way. SetUp copies coord_entry_rows and puts
// an empty table in its place, and TearDown puts the copy back, so a row registered in a test is
// gone before the next one. Tests that need the tools' own rows ask standard_coord_entry_row for
// them.
class CoordEntryTableTest : public ::testing::Test {
protected:
    void SetUp() override {
        test::reset_model();
        // The copy has to be taken before the table is emptied on the next line, since TearDown
        // restores from it. The other order would save an empty table.
        saved_rows = coord_entry_rows;
        coord_entry_rows = CoordEntryRows{};
    }
    void TearDown() override {
        coord_entry_rows = saved_rows;
        test::reset_model();
    }
    CoordEntryRows saved_rows;
};

// Two overlapping ranges are registered: 1 to 10 with caption "a", then 3 to 3 with "b". State 1
// lies in the first range alone and gives "a". State 3 lies in both and gives "b", the later one.
// State 11 lies in neither and gives null, as does a lookup in the still empty table.
TEST_F(CoordEntryTableTest, TheLatestRowForAStateWins) {
    EXPECT_EQ(find_coord_entry(tool_line), nullptr);
    CoordEntryRow a;
    a.groups[0].caption = "a";
    register_coord_entry(1, 10, a);
    CoordEntryRow b;
    b.groups[0].caption = "b";
    register_coord_entry(3, 3, b);
    ASSERT_NE(find_coord_entry(1), nullptr);
    EXPECT_EQ(find_coord_entry(1)->groups[0].caption, "a");
    EXPECT_EQ(find_coord_entry(3)->groups[0].caption, "b");
    // The test never sets `first` on the row itself, so the 3 read here comes from the range
    // passed to register_coord_entry.
    EXPECT_EQ(find_coord_entry(3)->first, 3);
    EXPECT_EQ(find_coord_entry(11), nullptr);
}

// Holds the standard rows to what the panel needs for a tool: the kind of entry in groups 1 to 3,
// whether groups 2 and 3 are shown, and the phases in which a press or a move is handed on. Field
// kinds are compared for hidden groups too, so a hidden group 3 still has to read F::point, for
// instance for tool_line.
TEST_F(CoordEntryTableTest, StandardRowsFollowTheToolsSteps) {
    struct Case {
        uint16_t tool;
        EntryField field1, field2, field3;
        bool shown2, shown3;
        // Sets of phases, one bit per phase as phase_bit gives it. The free guide has p1 | p2 for
        // presses and 0 for moves, so it takes two points and no moves, while the Bézier curve
        // takes presses in four phases and moves in the first two.
        uint8_t press, move;
        const char* caption1;
    };
    using F = EntryField;
    const uint8_t p1 = phase_bit(1), p2 = phase_bit(2), p3 = phase_bit(3), p4 = phase_bit(4);
    const Case cases[] = {
        {tool_line, F::point, F::point, F::point, true, false, p1 | p2, p1 | p2, "1.) Startpunkt"},
        {tool_circle_centre_radius, F::point, F::radius, F::point, true, false, p1 | p2, p1 | p2, "1.) Mittelpunkt"},
        {tool_arc_ccw, F::point, F::radius, F::angles, true, true, p1 | p2 | p3 | p4, p1 | p2 | p3 | p4,
         "1.) Mittelpunkt"},
        {tool_elliptic_arc_cw, F::point, F::radii, F::angles, true, true, p1 | p2 | p3 | p4, p1 | p2 | p3 | p4,
         "1.) Mittelpunkt"},
        {tool_bezier_curve, F::point, F::point, F::mouse_only, true, true, p1 | p2 | p3 | p4, p1 | p2,
         "1.) Startpunkt"},
        {tool_n_gon, F::point, F::point, F::point, true, false, p1 | p2, p1 | p2, "1.) Mittelpunkt"},
        {tool_rotate_axes, F::mouse_only, F::mouse_only, F::point, false, false, 0, p1 | p2, "Funktion ausführen"},
        {tool_free_guide, F::point, F::point, F::point, true, false, p1 | p2, 0, "1.) Startpunkt"},
        {tool_trim_lines, F::mouse_only, F::mouse_only, F::point, true, false, p1 | p2, p1 | p2,
         "1.) Erste Linie wählen"},
        {tool_perpendicular, F::mouse_only, F::length, F::point, true, false, p1 | p2, p1 | p2, "1.) Linie wählen"},
        {tool_select, F::mouse_only, F::mouse_only, F::point, false, false, p1, p1, "Selektieren"},
    };
    for (const Case& c : cases) {
        const CoordEntryRow row = standard_coord_entry_row(c.tool);
        // Adds the tool number to a failure message, as the expectations below don't name the tool
        // they failed for.
        SCOPED_TRACE(c.tool);
        EXPECT_EQ(row.groups[0].field, c.field1);
        EXPECT_EQ(row.groups[1].field, c.field2);
        EXPECT_EQ(row.groups[2].field, c.field3);
        EXPECT_EQ(row.groups[1].shown, c.shown2);
        EXPECT_EQ(row.groups[2].shown, c.shown3);
        EXPECT_EQ(row.press_phases, c.press);
        EXPECT_EQ(row.move_phases, c.move);
        EXPECT_EQ(row.groups[0].caption, c.caption1);
    }
}

// The expected texts fit 28 characters, with the degree sign counted as one. "Anfangswinkel: "
// with "-12345678.690°" would be 15 + 14 = 29, so the colon goes. A value of 25 characters leaves
// room for "Ra" and a space. A value that fills all 28 drops its label, and the number itself is
// not cut in any of the cases.
TEST_F(CoordEntryTableTest, AStatusFieldShortensItsLabelNeverTheDigits) {
    struct Case {
        const char* label;
        const char* value;
        const char* expected;
    };
    const Case cases[] = {
        {"X: ", "12.3 mm", "X: 12.3 mm"},
        {"Anfangswinkel: ", "123.690°", "Anfangswinkel: 123.690°"},  // label and number in full
        {"Anfangswinkel: ", "-12345678.690°", "Anfangswinkel -12345678.690°"},  // the label gives way first
        {"Länge: ", "12345678901234567890123.4 mm", "12345678901234567890123.4 mm"},  // no room left for a label
        {"Radius: ", "123456789012345678.123 mm", "Ra 123456789012345678.123 mm"},
    };
    for (const Case& c : cases) {
        set_status_field(3, c.label, c.value);
        // Fields are numbered from 1 in set_status_field but stored from index 0, so field 3 is
        // read at index 2.
        EXPECT_EQ(state.window.status_fields[2], c.expected) << c.label << c.value;
    }
}

// The decimals follow the unit: one for mm, two for cm, three for m. A value that rounds to zero
// loses its minus sign, so -0.01 mm reads "0.0" and not "-0.0". The angle has one decimal, with
// 123.456 rounded up to 123.5.
TEST_F(CoordEntryTableTest, NumberFormsFollowTheUnitsName) {
    set_unit(1, "mm", 1);
    EXPECT_EQ(status_number(12.34), "12.3");
    EXPECT_EQ(status_number(-0.01), "0.0");
    EXPECT_EQ(status_angle(123.456), "123.5°");
    set_unit(2, "cm", 0.1);
    EXPECT_EQ(status_number(2.5), "2.50");
    set_unit(3, "m", 0.001);
    EXPECT_EQ(status_number(-2.5), "-2.500");
    // The dimension texts' precision is left alone.
    EXPECT_EQ(state.sheet.display_precision, ProgramState().sheet.display_precision);
}

// The reader gives a number for whatever is typed. An empty field, a lone minus and plain letters
// read as 0, arithmetic is worked out, and a decimal comma counts as a point. Results outside the
// limits are pulled to the nearer one, so 6000 becomes 5000 and -7000 becomes -5000.
TEST_F(CoordEntryTableTest, TypedTextsReadAsNumbers) {
    struct Case {
        const char* text;
        double expected;
    };
    const Case cases[] = {{"", 0},     {"0", 0},      {"-", 0},       {"3*4", 12},       {"2,5", 2.5},
                          {"2.5", 2.5}, {"abc", 0},    {"6000", 5000}, {"-7000", -5000},  {"(1+2)/4", 0.75}};
    for (const Case& c : cases) EXPECT_DOUBLE_EQ(read_coord_entry_number(c.text, -5000, 5000), c.expected) << c.text;
}

// Covers the way from typed numbers to a drawing point. The user y axis points up while drawing y
// grows downwards, so a typed height is subtracted: 50 above an origin at y = 200 gives 150. The
// range for typed coordinates grows with the layer scale, from 5000 at scale 1 to 500000 at scale
// 100.
TEST_F(CoordEntryTableTest, TypedPairsBecomeDrawingPoints) {
    set_unit(1, "mm", 1);
    state.layers.current_layer = 1;
    state.layers.layer_scales[1] = 1;
    EXPECT_DOUBLE_EQ(coordinate_range(), 5000);
    state.layers.layer_scales[1] = 100;
    EXPECT_DOUBLE_EQ(coordinate_range(), 500000);
    state.layers.layer_scales[1] = 1;
    state.view.zoom_factor = 2;
    state.sheet.user_origin_x = 100;
    state.sheet.user_origin_y = 200;
    state.tool.last_point = {30, 40};  // drawing point (60, 80)
    struct Case {
        const char* what;
        float axes;
        double x, y;
        bool polar, relative;
        TPointD expected;
    };
    const Case cases[] = {
        {"absolute: right and up of the origin", 0, 100, 50, false, false, {200, 150}},
        {"relative polar straight up", 0, 10, 90, true, true, {60, 70}},
        {"relative polar under axes turned by 30", 30, 10, 90, true, true,
         {60 + 10 * std::cos(120 * M_PI / 180), 80 - 10 * std::sin(120 * M_PI / 180)}},
        {"relative cartesian under axes turned by 90", 90, 10, 0, false, true, {60, 70}},
    };
    for (const Case& c : cases) {
        state.sheet.user_axes_angle = c.axes;
        const TPointD p = convert_typed_point_to_world(c.x, c.y, c.polar, c.relative);
        EXPECT_NEAR(p.x, c.expected.x, 1e-4) << c.what;
        EXPECT_NEAR(p.y, c.expected.y, 1e-4) << c.what;
    }
}

// ---- the status line

class StatusLineTest : public CoordEntryTableTest {
protected:
    void SetUp() override {
        // The base SetUp has to run first because it resets the model, which would wipe the unit,
        // scale, view and origin set below.
        CoordEntryTableTest::SetUp();
        set_unit(1, "mm", 1);
        state.layers.current_layer = 1;
        state.layers.layer_scales[1] = 1;
        state.view.zoom_factor = 2;
        state.view.view_origin = {100, 50};
        state.sheet.user_origin_x = 300;
        state.sheet.user_origin_y = 200;
    }
    // The view point of a drawing point.
    static TPointD view(double x, double y) {
        // The inverse of the view transform, drawing = view * zoom + view origin. With this
        // fixture's zoom of 2 and view origin (100, 50), drawing point (300, 200) becomes view
        // point (100, 75). Construction points are held in these view coordinates.
        return {(x - state.view.view_origin.x) / state.view.zoom_factor, (y - state.view.view_origin.y) / state.view.zoom_factor};
    }
    // Puts the tool into one phase with that phase's point set. Points of other phases are left as
    // they are, so two calls in a row, for phase 1 and then phase 2, build up a construction.
    static void at(uint16_t tool, int phase, TPointD p) {
        state.tool.tool_state = tool;
        set_only_phase(phase);
        set_construction_point(phase, p);
    }
    // Takes the field number as the status line counts it, from 1.
    static const std::string& field(int n) { return state.window.status_fields[size_t(n - 1)]; }
};

// The shown value is the offset from the user origin times the layer scale times the unit factor,
// with y turned to point up. In the cm case 3 drawing units at scale 50 and factor 0.1 give 3 * 50
// * 0.1 = 15.00 cm.
TEST_F(StatusLineTest, CoordinatesInUserTerms) {
    struct Case {
        const char* what;
        uint8_t unit;
        const char* name;
        double factor;
        double layer_scale;
        float axes;
        double dx, dy;  // drawing units from the user origin (y down)
        const char* x;
        const char* y;
    };
    const Case cases[] = {
        {"mm", 1, "mm", 1, 1, 0, 12.34, -5, "X: 12.3 mm", "Y: 5.0 mm"},
        {"a layer scale of 0 takes the drawing scale", 1, "mm", 1, 0, 0, 1, 2, "X: 100.0 mm", "Y: -200.0 mm"},
        {"cm at scale 1:50", 2, "cm", 0.1, 50, 0, 3, 0, "X: 15.00 cm", "Y: 0.00 cm"},
        {"axes turned by 90: straight up is X", 1, "mm", 1, 1, 90, 0, -7, "X: 7.0 mm", "Y: 0.0 mm"},
        {"feet and inches", 6, "ft", 1 / 304.8, 1, 0, 457.2, 0, "X: 1'-6\" ft", "Y: 0 ft"},
    };
    for (const Case& c : cases) {
        set_unit(c.unit, c.name, c.factor);
        state.layers.layer_scales[1] = c.layer_scale;
        state.sheet.user_axes_angle = c.axes;
        at(tool_line, 1, view(state.sheet.user_origin_x + c.dx, state.sheet.user_origin_y + c.dy));
        format_status_absolute_position();
        EXPECT_EQ(field(1), c.x) << c.what;
        EXPECT_EQ(field(2), c.y) << c.what;
    }
}

// At the origin itself there is no direction to measure, and the angle has to read 0.0. A point 20
// drawing units higher on the sheet, at a smaller y, reads as 90 degrees.
TEST_F(StatusLineTest, PolarFromTheUserOrigin) {
    at(tool_line, 1, view(state.sheet.user_origin_x, state.sheet.user_origin_y));
    format_status_relative_position();
    EXPECT_EQ(field(1), "Abstand: 0.0 mm");
    EXPECT_EQ(field(2), "Winkel: 0.0°");
    at(tool_line, 1, view(state.sheet.user_origin_x, state.sheet.user_origin_y - 20));
    format_status_relative_position();
    EXPECT_EQ(field(1), "Abstand: 20.0 mm");
    EXPECT_EQ(field(2), "Winkel: 90.0°");
}

// Walks through tools and phases in one go, with each step building on the points set before it.
// The fields are cleared ahead of most calls so that a text left by the previous tool can't pass
// for a new one.
TEST_F(StatusLineTest, MeasuresByToolAndPhase) {
    const TPointD p1 = view(300, 200);
    // A line 30 mm long, straight up.
    at(tool_line, 1, p1);
    at(tool_line, 2, view(300, 170));
    state.window.status_fields = {};
    format_status_measures(2);
    EXPECT_EQ(field(3), "Länge: 30.0 mm");
    EXPECT_EQ(field(4), "Winkel: 90.0°");
    // A rectangle 40 wide and 10 high.
    at(tool_rectangle, 2, view(340, 190));
    state.window.status_fields = {};
    format_status_measures(2);
    EXPECT_EQ(field(3), "Breite: 40.0 mm");
    EXPECT_EQ(field(4), "Höhe: 10.0 mm");
    // An arc's start angle shows its label and all its digits.
    at(tool_arc_ccw, 3, p1);
    element_work().angles = {123.4f, 200.0f, 0};
    state.window.status_fields = {};
    format_status_measures(3);
    EXPECT_EQ(field(3), "Anfangswinkel: 123.4°");
    // The phase to be measured is passed in, so the end angle can be asked for while the tool is
    // still set to phase 3. Both angles come from element_work().angles, the start angle first.
    format_status_measures(4);
    EXPECT_EQ(field(4), "Endwinkel: 200.0°");
    // A grip drag of a selection without width scales by 0.
    state.selection.selection_box = TBox{300, 200, 300, 260};
    at(tool_grip_drag_first, 2, view(310, 230));
    set_construction_point(3, view(310, 230));
    state.window.status_fields = {};
    format_status_measures(2);
    EXPECT_EQ(field(5), "Größe: 0.0%");
    // A registered row brings its own measures.
    CoordEntryRow row = standard_coord_entry_row(tool_line);
    // Replaces just the measures of a copy of the standard row. Field 3 then reads "Eigen: 2" and
    // not the length, which shows that a registered row goes before the built-in measures and is
    // given the phase.
    row.measures = [](int phase) { set_status_field(3, "Eigen: ", std::to_string(phase)); };
    register_coord_entry(tool_line, tool_line, row);
    at(tool_line, 2, p1);
    format_status_measures(2);
    EXPECT_EQ(field(3), "Eigen: 2");
}

// ---- on the started window

class CoordEntryWindowTest : public test::SurfaceInputTest {
protected:
    // Prepares a running window with the drawing tools' working values cleared. The reference
    // point is switched off before the redraw, so the pictures compared later don't contain it.
    void SetUp() override {
        SurfaceInputTest::SetUp();
        tool_work = ToolWorkState{};
        start_with_plain_surface();
        // A fatal assertion in a called helper ends that helper and not its caller. Without this
        // check the set-up would go on with a window that may not have started.
        if (HasFatalFailure()) return;
        state.display.show_reference_point = 0;
        window->activateWindow();
        window->Figurzeichnen();
    }
    void TearDown() override {
        SurfaceInputTest::TearDown();
    }

    // findChild gives null when no line edit has that name. type() checks for this before it uses
    // the field, while tests that call field() directly rely on the name being there.
    QLineEdit* field(const char* name) { return window->findChild<QLineEdit*>(name); }
    QCheckBox* box(const char* name) { return window->findChild<QCheckBox*>(name); }

    void show_panel() {
        QAction* f2 = window->action("Tastatureingabeanaus1");
        ASSERT_NE(f2, nullptr);
        // The action toggles the panel, so it is triggered only when the panel is hidden. That
        // makes repeated calls in one test harmless, as in a loop over several angles.
        if (!coord_entry_panel_shown()) f2->trigger();
        ASSERT_TRUE(coord_entry_panel_shown());
        settle();
    }
    // Types the text into the field as keys, as the user does.
    void type(const char* name, const std::string& text) {
        QLineEdit* e = field(name);
        ASSERT_NE(e, nullptr) << name;
        // A field is enabled while its step is due. Typing into a field of another phase therefore
        // fails here, with the field's name, and not later with a wrong point.
        ASSERT_TRUE(e->isEnabled()) << name;
        e->setFocus();
        // The old text is selected and removed with one Backspace, so the typed text replaces it
        // and is not added to what the panel had filled in.
        e->selectAll();
        QKeyEvent del(QEvent::KeyPress, Qt::Key_Backspace, Qt::NoModifier);
        QCoreApplication::sendEvent(e, &del);
        for (const QChar c : QString::fromStdString(text)) {
            // The key code is 0 and the character travels as the event's text, which is what a
            // line edit inserts. sendEvent delivers at once and doesn't take ownership, so the
            // event can live on the stack.
            QKeyEvent k(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
            QCoreApplication::sendEvent(e, &k);
        }
        // Fails when the field refused or changed a character, so later checks can rely on the
        // text really standing in the field.
        EXPECT_EQ(e->text().toStdString(), text);
    }
    // Enter in the focused field confirms the point.
    void enter() {
        // The key goes to whatever has the focus, so this depends on type() or the panel having
        // put the focus into a field first.
        QWidget* focus = QApplication::focusWidget();
        ASSERT_NE(focus, nullptr);
        QKeyEvent k(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QCoreApplication::sendEvent(focus, &k);
    }
    // n is the panel's group, not the phase: group 1 has x1eingabe and y1eingabe. The focus is in
    // the y field when Enter is sent. Steps with a single value, such as a radius, hide the y
    // field and are typed with type() and enter() instead.
    void type_point(int n, const std::string& x, const std::string& y) {
        const std::string i = std::to_string(n);
        type(("x" + i + "eingabe").c_str(), x);
        type(("y" + i + "eingabe").c_str(), y);
        enter();
    }
    // Reads the end points in drawing coordinates, in stored order. The kind is checked first so
    // that a wrong object is reported as such. The assertions need a function returning void,
    // hence the results through references.
    static void line_points(int32_t p, TPointD& a, TPointD& b) {
        ASSERT_EQ(get_object_kind(p), kind_line);
        ASSERT_TRUE(get_line_points(p, a.x, a.y, b.x, b.y));
    }
    // The stored point of a user offset from a base, as the status line reads it back.
    static TPointD user_point(double ux, double uy, TPointD base = {state.sheet.user_origin_x, state.sheet.user_origin_y}) {
        TPointD w;
        user_offset_to_world(ux, uy, base.x, base.y, w.x, w.y);
        return w;
    }
};

// Follows the panel through tools with different rows: two points, a centre with a radius, and a
// mouse-only step. Group 3 stays hidden for the line because its row doesn't show it.
TEST_F(CoordEntryWindowTest, F2ShowsTheLaidOutPanelAndHidesItAgain) {
    start_tool(tool_line);
    EXPECT_FALSE(coord_entry_panel_shown());
    show_panel();
    EXPECT_EQ(window->findChild<QGroupBox*>("GroupBox1")->title().toStdString(), "1.) Startpunkt");
    EXPECT_EQ(window->findChild<QGroupBox*>("GroupBox2")->title().toStdString(), "2.) Endpunkt");
    EXPECT_TRUE(window->findChild<QGroupBox*>("GroupBox3")->isHidden());
    EXPECT_TRUE(field("x1eingabe")->isEnabled());
    EXPECT_FALSE(field("x2eingabe")->isEnabled());
    // A circle about its centre takes one radius in phase 2.
    // A click while the panel is shown waits there for OK.
    start_tool(tool_circle_centre_radius);
    // The click fills in the point but doesn't advance the tool: the phase stays 1 and
    // snap_suspended becomes 1 until Enter confirms. Without the panel the click itself would be
    // the confirmation.
    click({200, 200});
    EXPECT_EQ(current_phase(), 1);
    EXPECT_EQ(state.tool.snap_suspended, 1);
    enter();
    ASSERT_EQ(current_phase(), 2);
    EXPECT_EQ(window->findChild<QGroupBox*>("GroupBox2")->title().toStdString(), "2.) Radius");
    EXPECT_EQ(window->findChild<QLabel*>("Label19")->text().toStdString(), "r:");
    EXPECT_TRUE(field("y2eingabe")->isHidden());
    EXPECT_TRUE(field("x2eingabe")->isEnabled());
    // Ends the half-built circle before the next tool starts.
    escape();
    // A tool whose step is mouse-only hides OK and Cancel.
    start_tool(tool_rotate_axes);
    EXPECT_EQ(window->findChild<QGroupBox*>("GroupBox1")->title().toStdString(), "Funktion ausführen");
    EXPECT_FALSE(window->findChild<QLabel*>("Label3")->isHidden());
    EXPECT_TRUE(window->findChild<QPushButton*>("Button2")->isHidden());
    // Relative and polar change the labels.
    start_tool(tool_line);
    box("CheckBox1")->click();
    box("CheckBox3")->click();
    EXPECT_EQ(window->findChild<QLabel*>("Label17")->text().toStdString(), "d:");
    EXPECT_EQ(window->findChild<QLabel*>("Label18")->text().toStdString(), "phi:");
    // The second click on the two boxes takes the choice back, so they end as they began.
    box("CheckBox1")->click();
    box("CheckBox3")->click();
    window->action("Tastatureingabeanaus1")->trigger();
    EXPECT_FALSE(coord_entry_panel_shown());
    EXPECT_EQ(state.tool.snap_suspended, 0);
}

// The button and F2 must act on the same shown state. Two clicks show the panel and hide it again.
TEST_F(CoordEntryWindowTest, TheKeyboardBarsButtonShowsAndHidesThePanelAsF2Does) {
    start_tool(tool_line);
    auto* button = window->findChild<QToolButton*>("ToolButton83");
    ASSERT_NE(button, nullptr);
    EXPECT_TRUE(button->isEnabled());
    EXPECT_FALSE(coord_entry_panel_shown());
    button->click();
    EXPECT_TRUE(coord_entry_panel_shown());
    button->click();
    EXPECT_FALSE(coord_entry_panel_shown());
}

// With unit factor 1 and layer scale 1 a typed number equals drawing units. The end point is 50
// long at 30 degrees from the start, so it lies 43.30 to the right and 25 higher, which is a
// smaller drawing y.
TEST_F(CoordEntryWindowTest, ALineTypedAsStartPointAndPolarLengthAndAngle) {
    set_unit(1, "mm", 1);
    state.layers.layer_scales[state.layers.current_layer] = 1;
    start_tool(tool_line);
    show_panel();
    const int32_t before = store.object_count;
    type_point(1, "10", "20");
    EXPECT_EQ(current_phase(), 2);
    // The confirmed point moves the focus to the next group's first field, so the user can go on
    // typing. After the last point it returns to x1eingabe for the next line.
    EXPECT_EQ(QApplication::focusWidget(), field("x2eingabe"));
    box("CheckBox4")->click();  // relative
    box("CheckBox5")->click();  // polar
    type_point(2, "50", "30");
    ASSERT_EQ(store.object_count, before + 1);
    TPointD a, b;
    // Objects are numbered from 1, so the newest one has the number object_count.
    line_points(store.object_count, a, b);
    const TPointD start = user_point(10, 20);
    EXPECT_NEAR(a.x, start.x, 1e-6);
    EXPECT_NEAR(a.y, start.y, 1e-6);
    EXPECT_NEAR(b.x, start.x + 50 * std::cos(M_PI / 6), 1e-6);
    EXPECT_NEAR(b.y, start.y - 50 * std::sin(M_PI / 6), 1e-6);
    EXPECT_EQ(current_phase(), 1);
    EXPECT_EQ(QApplication::focusWidget(), field("x1eingabe"));
}

TEST_F(CoordEntryWindowTest, ARelativePointAndAnExpression) {
    set_unit(2, "cm", 0.1);
    state.layers.layer_scales[state.layers.current_layer] = 1;
    start_tool(tool_line);
    show_panel();
    // "3*4" evaluates to 12 and a decimal comma reads as a point.
    type_point(1, "3*4", "2,5");
    // After the confirmation the field holds the result and no longer the expression.
    EXPECT_EQ(field("x1eingabe")->text().toStdString(), "12");
    box("CheckBox4")->click();  // relative, cartesian
    type_point(2, "-3", "1.5");
    TPointD a, b;
    line_points(store.object_count, a, b);
    const TPointD start = user_point(12, 2.5);
    EXPECT_NEAR(a.x, start.x, 1e-6);
    EXPECT_NEAR(a.y, start.y, 1e-6);
    // A typed centimetre is 1 / 0.1 = 10 drawing units at layer scale 1, hence 30 for the typed -3
    // and 15 for 1.5.
    EXPECT_NEAR(b.x, start.x - 30, 1e-6);  // 3 cm to the left
    EXPECT_NEAR(b.y, start.y - 15, 1e-6);  // 1.5 cm up
}

TEST_F(CoordEntryWindowTest, APreviewWhileTypingThenEscLeavesTheSurfaceAsItWas) {
    // Typed millimetres are surface pixels times the zoom from the view's corner.
    set_unit(1, "mm", 1);
    state.layers.layer_scales[state.layers.current_layer] = 1;
    // With the user origin in the view's corner, a typed value is a pixel distance times the zoom.
    // The y values are negative because the user y axis points up: mm(-80) lies 80 pixels below
    // the top edge.
    state.sheet.user_origin_x = state.view.view_origin.x;
    state.sheet.user_origin_y = state.view.view_origin.y;
    const auto mm = [](double pixels) { return std::to_string(pixels * state.view.zoom_factor); };
    start_tool(tool_line);
    show_panel();
    window->Figurzeichnen();
    // Taken after the panel is shown and the figure redrawn, so the comparison after Esc sees
    // nothing but what the typing added and left behind.
    const QImage clean = surface();
    type("x1eingabe", mm(100));
    type("y1eingabe", mm(-80));
    EXPECT_NE(surface(), clean) << "the typed point is shown";
    enter();
    ASSERT_EQ(current_phase(), 2);
    type("x2eingabe", mm(300));
    // Taken after x2 is typed and before y2, so a difference below must come from the second
    // field.
    const QImage one_field = surface();
    type("y2eingabe", mm(-200));
    EXPECT_NE(surface(), one_field) << "the band follows the typing";
    escape();
    EXPECT_EQ(surface(), clean);
    EXPECT_EQ(state.view.crosshair_pos, (TPointD{-1, -1}));
}

// Typed lengths are divided by the layer scale of 2, so a radius of 25 is stored as 12.5 and one
// of 20 as 10. Angles are not scaled. The circle is stored as an arc object, which is why both are
// read with get_arc_geometry.
TEST_F(CoordEntryWindowTest, ATypedRadiusAndArcAnglesAreUsed) {
    set_unit(1, "mm", 1);
    state.layers.layer_scales[state.layers.current_layer] = 2;
    start_tool(tool_circle_centre_radius);
    show_panel();
    type_point(1, "0", "0");
    type("x2eingabe", "25");
    enter();
    const int32_t circle = store.object_count;
    ASSERT_EQ(get_object_kind(circle), kind_arc);
    struct Arc {
        double cx = 0, cy = 0, radius_x = 0, radius_y = 0;
        float start_angle = 0, end_angle = 0, rotation = 0;
    } arc;
    const auto read_arc = [&arc](int32_t p) {
        return get_arc_geometry(p, arc.cx, arc.cy, arc.radius_x, arc.radius_y, arc.start_angle, arc.end_angle,
                                arc.rotation);
    };
    ASSERT_TRUE(read_arc(circle));
    EXPECT_NEAR(arc.radius_x, 12.5, 1e-6);  // 25 mm at scale 2

    start_tool(tool_arc_ccw);
    type_point(1, "10", "10");
    type("x2eingabe", "20");
    enter();
    ASSERT_EQ(current_phase(), 3);
    // Group 3 serves two phases: the start angle is typed into x3eingabe in phase 3 and the end
    // angle into y3eingabe in phase 4. Each is confirmed on its own, so type_point doesn't fit
    // here.
    type("x3eingabe", "30");
    enter();
    ASSERT_EQ(current_phase(), 4);
    EXPECT_EQ(QApplication::focusWidget(), field("y3eingabe"));
    type("y3eingabe", "120");
    enter();
    ASSERT_TRUE(read_arc(store.object_count));
    EXPECT_NEAR(arc.radius_x, 10, 1e-6);
    EXPECT_NEAR(arc.start_angle, 30, 1e-3);
    EXPECT_NEAR(arc.end_angle, 120, 1e-3);
}

// At 30 degrees the typed 40 and 25 don't match the drawing's axes. P2 lies 40 * cos 30 - 25 * sin
// 30 = 22.14 to the right of P1 and 40 * sin 30 + 25 * cos 30 = 41.65 above it.
TEST_F(CoordEntryWindowTest, ARectangleTypedUnderTurnedAxesKeepsItsHeightsSign) {
    set_unit(1, "mm", 1);
    state.layers.layer_scales[state.layers.current_layer] = 1;
    for (const float angle : {0.0f, 30.0f}) {
        state.sheet.user_axes_angle = angle;
        start_tool(tool_rectangle);
        show_panel();
        type_point(1, "5", "5");
        box("CheckBox4")->setChecked(true);
        box("CheckBox5")->setChecked(false);
        // setChecked sends no clicked signal, unlike click() in the other tests, so the layout is
        // run by hand to bring the panel in line with the boxes.
        layout_coord_entry_panel();
        type_point(2, "40", "25");
        // The group's lines run P1, A, P2, B: P2 lies 40 along the user x
        // axis and 25 up the user y axis from P1.
        const int32_t second_side = store.object_count - 3;
        TPointD a, b;
        line_points(second_side, a, b);
        const TPointD p1 = user_point(5, 5);
        const TPointD p2 = user_point(40, 25, p1);
        EXPECT_NEAR(b.x, p2.x, 1e-6) << angle;
        EXPECT_NEAR(b.y, p2.y, 1e-6) << angle;
        double ux = 0, uy = 0;
        // Turns the stored corner back into user coordinates. A height with the wrong sign would
        // come out as -25 here.
        world_to_user_offset(b.x, b.y, p1.x, p1.y, ux, uy);
        EXPECT_NEAR(uy, 25, 1e-6) << angle << ": the height points up the user y axis";
        box("CheckBox4")->setChecked(false);
    }
}

// The axes' direction is drawn at 200 degrees, and the field shows it as 200 - 360 = -160. The
// refresh writes to the field alone: user_axes_angle has to stay 0 while the turn is not
// confirmed.
TEST_F(CoordEntryWindowTest, TurningTheAxesEchoesTheAngleWithoutApplyingIt) {
    start_tool(tool_rotate_axes);
    auto* field4 = window->findChild<TFSpinEdit*>("FSpinEdit4");
    ASSERT_NE(field4, nullptr);
    state.display.show_sizes = 1;
    set_construction_point(1, {300, 200});
    set_only_phase(2);
    // 200 degrees on the screen: left and down.
    set_construction_point(2, {300 + 100 * std::cos(200 * M_PI / 180), 200 - 100 * std::sin(200 * M_PI / 180)});
    refresh_status_line(current_phase());
    EXPECT_NEAR(field4->Value(), -160, 1e-3);
    EXPECT_EQ(state.sheet.user_axes_angle, 0);
    escape();
}

// Pointer moves write their position into the fields, until the user has started typing there. The
// typed 77 must then survive a move that would otherwise overwrite it.
TEST_F(CoordEntryWindowTest, TheFocusedFieldsKeepWhatIsTyped) {
    start_tool(tool_line);
    show_panel();
    move({150, 150});
    const QString shown = field("x1eingabe")->text();
    move({250, 120});
    EXPECT_NE(field("x1eingabe")->text(), shown) << "the fields follow the pointer";
    type("x1eingabe", "77");
    state.tool.typed_entry_pending[0] = 1;  // typing: moves leave the focus in the panel
    move({260, 130});
    EXPECT_EQ(field("x1eingabe")->text().toStdString(), "77");
    escape();
}

TEST_F(CoordEntryWindowTest, ATypedOriginMovesTheUserOriginToThePointTyped) {
    set_unit(1, "mm", 1);
    state.layers.layer_scales[state.layers.current_layer] = 1;
    start_tool(tool_origin);
    show_panel();
    EXPECT_EQ(window->findChild<QGroupBox*>("GroupBox1")->title().toStdString(), "Koordinatennullpunkt");
    // Has to be worked out before the point is typed. user_point measures from the current user
    // origin, and that is exactly what the tool moves.
    const TPointD target = user_point(12.3, -4.5);
    type_point(1, "12.3", "-4.5");
    EXPECT_NEAR(state.sheet.user_origin_x, target.x, 1e-6);
    EXPECT_NEAR(state.sheet.user_origin_y, target.y, 1e-6);
}

TEST_F(CoordEntryWindowTest, QConfirmsTheFirstPointAndCancelEndsTheConstruction) {
    start_tool(tool_line);
    show_panel();
    window->Figurzeichnen();
    const QImage clean = surface();
    type("x1eingabe", "1");
    type("y1eingabe", "2");
    // Typing left the focus in y1eingabe. Q is sent to x1eingabe to show that it confirms from
    // there without being added to the "1".
    field("x1eingabe")->setFocus();
    QKeyEvent q(QEvent::KeyPress, Qt::Key_Q, Qt::ShiftModifier, QStringLiteral("Q"));
    QCoreApplication::sendEvent(field("x1eingabe"), &q);
    EXPECT_EQ(field("x1eingabe")->text().toStdString(), "1") << "Q is no character of the field";
    ASSERT_EQ(current_phase(), 2);
    type("x2eingabe", "3");
    type("y2eingabe", "4");
    // Counted in phase 2 with the second point typed but not confirmed, so an unchanged count
    // after Cancel means that no line was stored.
    const int32_t count = store.object_count;
    window->findChild<QPushButton*>("BitBtn2")->click();
    EXPECT_EQ(current_phase(), 1);
    EXPECT_EQ(store.object_count, count);
    EXPECT_EQ(surface(), clean);
    EXPECT_TRUE(field("x1eingabe")->isEnabled());
}

// A point typed into the panel lands where the status line shows what was typed.
TEST_F(CoordEntryWindowTest, TypedPointsRoundTripThroughTheStatusLine) {
    struct Unit {
        uint8_t code;
        const char* name;
        double factor;
        const char* x;
        const char* y;
    };
    const Unit units[] = {{1, "mm", 1, "123.4", "-56.7"},       {2, "cm", 0.1, "12.34", "-5.67"},
                          {3, "m", 0.001, "1.234", "-0.567"},   {4, "km", 0.000001, "0.0042", "-0.0031"},
                          {5, "in", 1 / 25.4, "4.25", "-2.5"},  {6, "ft", 1 / 304.8, "1.5", "-0.25"},
                          {7, "yd", 1 / 914.4, "0.75", "-0.5"}, {8, "mls", 1 / 1609344.0, "0.001", "-0.002"}};
    // An origin away from zero makes a conversion that forgets the origin fail.
    state.sheet.user_origin_x = 1234.5;
    state.sheet.user_origin_y = 987.25;
    start_tool(tool_line);
    show_panel();
    for (const Unit& u : units) {
        for (const double scale : {1.0, 250.0}) {
            for (const float angle : {0.0f, 30.0f, 247.5f}) {
                SCOPED_TRACE(std::string(u.name) + " scale " + std::to_string(scale) + " angle " +
                             std::to_string(angle));
                set_unit(u.code, u.name, u.factor);
                state.layers.layer_scales[state.layers.current_layer] = scale;
                state.sheet.user_axes_angle = angle;
                // The typed value grows with the scale so that the distance on the sheet stays the
                // same. In mm, 123.4 is typed at scale 1 and 30850 at scale 250, and both lie
                // 123.4 drawing units from the origin.
                const double tx = std::stod(u.x) * scale, ty = std::stod(u.y) * scale;
                char xs[64], ys[64];
                // Six significant digits hold the products in full and hide rounding noise from
                // the multiplication. They run from 0.001 to 30850 in size, a range in which %g
                // writes no exponent, so the field gets plain digits.
                std::snprintf(xs, sizeof xs, "%.6g", tx);
                std::snprintf(ys, sizeof ys, "%.6g", ty);
                const int32_t before = store.object_count;
                type_point(1, xs, ys);
                // The end point polar from the origin: distance and angle.
                box("CheckBox5")->setChecked(true);
                layout_coord_entry_panel();
                // Relative stays off, so the distance and the angle count from the user origin,
                // which is also what the relative status text measures from. The x values in the
                // table are positive and can serve as a distance.
                type_point(2, xs, "33");
                box("CheckBox5")->setChecked(false);
                ASSERT_EQ(store.object_count, before + 1);
                TPointD a, b;
                line_points(store.object_count, a, b);
                const std::string unit = " " + state.sheet.display_unit_name;
                // The status line at the stored start point.
                set_only_phase(1);
                set_construction_point(1, {(a.x - state.view.view_origin.x) / state.view.zoom_factor,
                                      (a.y - state.view.view_origin.y) / state.view.zoom_factor});
                format_status_absolute_position();
                // The expected text uses the same number format as the status line, so what is
                // tested is the value after the way there and back, not its decimals.
                EXPECT_EQ(state.window.status_fields[0], "X: " + status_length_value(tx) + unit);
                EXPECT_EQ(state.window.status_fields[1], "Y: " + status_length_value(ty) + unit);
                set_construction_point(1, {(b.x - state.view.view_origin.x) / state.view.zoom_factor,
                                      (b.y - state.view.view_origin.y) / state.view.zoom_factor});
                format_status_relative_position();
                EXPECT_EQ(state.window.status_fields[0], "Abstand: " + status_length_value(tx) + unit);
                EXPECT_EQ(state.window.status_fields[1], "Winkel: " + status_angle(33));
            }
        }
    }
    state.sheet.user_axes_angle = 0;
}

// ---- typed targets of the arrow tool's drags and of the constructions

class TypedTargetTest : public CoordEntryWindowTest {
protected:
    // Adds what the exact comparisons need: at factor 1 and layer scale 1 a typed unit is one
    // drawing unit. The redraw comes last so the surface matches the changed view.
    void SetUp() override {
        CoordEntryWindowTest::SetUp();
        if (HasFatalFailure()) return;
        set_unit(1, "mm", 1);
        state.layers.layer_scales[state.layers.current_layer] = 1;
        // A press near the sheet's edges would drag the sheet.
        state.view.sheet_view_on = 0;
        window->Figurzeichnen();
    }
    // The drawing point under a surface pixel, pixel * zoom + view origin. Expected positions are
    // built with it because the mouse helpers take pixels.
    static TPointD world(QPoint p) {
        return {p.x() * state.view.zoom_factor + state.view.view_origin.x,
                p.y() * state.view.zoom_factor + state.view.view_origin.y};
    }
    static void expect_point(TPointD got, TPointD want, const char* what) {
        EXPECT_NEAR(got.x, want.x, 1e-6) << what;
        EXPECT_NEAR(got.y, want.y, 1e-6) << what;
    }
};

// With the panel shown, the release of a move waits for the typed target:
// here 5 mm right of and 10 mm above the release point.
TEST_F(TypedTargetTest, AMoveEndsAtTheTypedTarget) {
    const int32_t l = line(100, 100, 300, 100);
    pfeilaktiv();
    // The frame from (80, 80) to (320, 120) encloses the line and selects it. The panel is shown
    // after this step.
    drag({80, 80}, {320, 120});
    ASSERT_EQ(state.selection.something_selected, 1);
    show_panel();
    drag({200, 100}, {240, 140});
    EXPECT_EQ(state.tool.tool_state, tool_move_selection) << "the move waits";
    EXPECT_EQ(current_phase(), 2);
    EXPECT_EQ(state.tool.snap_suspended, 1);
    EXPECT_EQ(QApplication::focusWidget(), field("x2eingabe"));
    TPointD a, b;
    line_points(l, a, b);
    expect_point(a, world({100, 100}), "nothing moved yet");
    box("CheckBox4")->click();  // relative to the release point
    type_point(2, "5", "10");
    EXPECT_EQ(state.tool.tool_state, tool_select);
    EXPECT_EQ(state.tool.snap_suspended, 0);
    // The shift is the typed target minus the point where the drag began: 40 pixels in drawing
    // units plus 5 to the right, and 40 pixels in drawing units minus 10 downwards.
    const TPointD d{world({240, 140}).x + 5 - world({200, 100}).x, world({240, 140}).y - 10 - world({200, 100}).y};
    int live = 0;
    // Looks through the objects for live lines instead of relying on the number l, as the moved
    // line may be stored under another one. Exactly one may be left, so a move that also kept the
    // original would be noticed.
    for (int32_t p = 1; p <= store.object_count; ++p) {
        if (!is_object_live(p) || get_object_kind(p) != kind_line) continue;
        ++live;
        line_points(p, a, b);
        expect_point(a, {world({100, 100}).x + d.x, world({100, 100}).y + d.y}, "moved by the typed target");
        expect_point(b, {world({300, 100}).x + d.x, world({300, 100}).y + d.y}, "moved by the typed target");
    }
    EXPECT_EQ(live, 1);
    expect_no_litter("a move to a typed target");
}

// A node drag ends at the typed point, and Esc while it waits changes nothing.
TEST_F(TypedTargetTest, ANodeDragEndsAtTheTypedPointOrNotAtAllWithEsc) {
    const int32_t l = line(100, 100, 300, 100);
    pfeilaktiv();
    show_panel();
    click({200, 100});
    ASSERT_EQ(state.selection.grip_edit_active, 1);
    drag({100, 100}, {120, 130});
    EXPECT_EQ(state.tool.tool_state, tool_node_drag) << "the node drag waits";
    // Esc during the wait has to drop the held release, go back to the arrow tool and lift the
    // snap suspension. The same drag is then repeated to show that the node can still be taken.
    escape();
    EXPECT_EQ(state.tool.tool_state, tool_select);
    EXPECT_EQ(state.tool.snap_suspended, 0);
    TPointD a, b;
    line_points(l, a, b);
    expect_point(a, world({100, 100}), "Esc keeps the node");
    expect_no_litter("Esc while a node drag waits");

    drag({100, 100}, {120, 130});
    ASSERT_EQ(state.tool.tool_state, tool_node_drag);
    box("CheckBox4")->click();  // relative to the release point
    type_point(2, "0", "10");
    EXPECT_EQ(state.tool.tool_state, tool_select);
    // The edited line may have a new number, so the last live line is taken. 0 is no object number
    // and stands for none found.
    int32_t edited = 0;
    for (int32_t p = 1; p <= store.object_count; ++p)
        if (is_object_live(p) && get_object_kind(p) == kind_line) edited = p;
    ASSERT_NE(edited, 0);
    line_points(edited, a, b);
    expect_point(a, {world({120, 130}).x, world({120, 130}).y - 10}, "the node at the typed point");
    expect_point(b, world({300, 100}), "the other node stays");
    expect_no_litter("a node drag to a typed point");
}

// A construction's second point waits in the panel: the perpendicular takes
// a typed length; the status line names what it measures.
TEST_F(TypedTargetTest, APerpendicularTakesItsTypedLength) {
    line(100, 120, 300, 120);
    show_panel();
    start_tool(tool_parallel);
    click({160, 120});
    ASSERT_EQ(current_phase(), 2);
    move({160, 200});
    move({170, 200});
    // rfind with start position 0 can match only at the beginning, so this checks the label and
    // leaves the measured number open.
    EXPECT_EQ(state.window.status_fields[2].rfind("Abstand: ", 0), 0u) << state.window.status_fields[2];
    escape();
    start_tool(tool_perpendicular);
    click({160, 120});
    ASSERT_EQ(current_phase(), 2) << "the line is picked; the first point is for the mouse";
    move({160, 200});
    move({165, 200});
    EXPECT_EQ(state.window.status_fields[2].rfind("Länge: ", 0), 0u) << state.window.status_fields[2];
    const int before = store.object_count;
    // The click lies below the picked line. It is held like the other second points, so the object
    // count stays the same until the length is confirmed.
    click({160, 200});
    EXPECT_EQ(store.object_count, before) << "the point waits for the typed length";
    EXPECT_EQ(state.tool.snap_suspended, 1);
    EXPECT_EQ(field("x2eingabe")->isHidden(), false);
    type("x2eingabe", "30");
    enter();
    ASSERT_EQ(store.object_count, before + 1);
    TPointD a, b;
    line_points(store.object_count, a, b);
    // From 30 mm above the foot down to the foot (the typed length goes up).
    expect_point(a, {world({160, 120}).x, world({160, 120}).y - 30}, "the typed end");
    expect_point(b, world({160, 120}), "the foot");
    EXPECT_EQ(current_phase(), 1);
    EXPECT_EQ(state.tool.snap_suspended, 0);
    expect_no_litter("a typed perpendicular");
}

// A typed point 4 is relative or polar as group 3's boxes say.
TEST_F(TypedTargetTest, ATypedFourthPointHonoursTheBoxes) {
    CoordEntryRow row = standard_coord_entry_row(tool_bezier_curve);
    // The standard row has group 3 as mouse-only for this tool. Making it a point entry lets phase
    // 4 be typed, and the press handler below notes the point that arrives.
    row.groups[2] = EntryGroup{EntryField::point, true, "3.) Punkt"};
    TPointD taken{-1, -1};
    // The check for phase 4 keeps presses of other phases from overwriting the result. The start
    // value (-1, -1) remains if no press of phase 4 comes in.
    row.press = [&taken](int phase) {
        if (phase == 4) taken = construction_point(4);
    };
    register_coord_entry(tool_bezier_curve, tool_bezier_curve, row);
    start_tool(tool_bezier_curve);
    show_panel();
    set_only_phase(4);
    // last_point is a drawing point divided by the zoom, without taking off the view origin. That
    // differs from a construction point, which is counted from the view's corner.
    state.tool.last_point = {world({200, 150}).x / state.view.zoom_factor, world({200, 150}).y / state.view.zoom_factor};
    layout_coord_entry_panel();
    struct Case {
        bool relative, polar;
        const char* x;
        const char* y;
        TPointD want;  // drawing units
    };
    const TPointD base = world({200, 150});
    const Case cases[] = {
        {true, false, "10", "5", {base.x + 10, base.y - 5}},
        {true, true, "20", "90", {base.x, base.y - 20}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.x) + " " + c.y);
        box("CheckBox6")->setChecked(c.relative);
        box("CheckBox7")->setChecked(c.polar);
        // Phase and base point are set again for each case, so the second one doesn't depend on
        // where the first confirmation left the tool.
        set_only_phase(4);
        state.tool.last_point = {base.x / state.view.zoom_factor, base.y / state.view.zoom_factor};
        layout_coord_entry_panel();
        // Point 4 has no fields of its own and is typed into group 3, so the relative and polar
        // boxes of that group, CheckBox6 and CheckBox7, apply to it.
        type_point(3, c.x, c.y);
        // The point taken is a view point, so it is brought back to drawing units, with the view
        // origin added, before it is compared.
        expect_point({taken.x * state.view.zoom_factor + state.view.view_origin.x,
                      taken.y * state.view.zoom_factor + state.view.view_origin.y},
                     c.want, "point 4");
    }
    box("CheckBox6")->setChecked(false);
    box("CheckBox7")->setChecked(false);
}

}  // namespace
