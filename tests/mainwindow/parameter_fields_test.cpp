// The tools' number fields on the started window: unit and layer scale,
// the leave checks, the coordinate rotation and the guide-line options.

#include <QComboBox>
#include <QLabel>
#include <QRadioButton>
#include <QToolButton>

#include "main_window_fixture.h"
#include "mainwindow/parameter_fields.h"
#include "mainwindow/spin_edit.h"
#include "mainwindow/tool_work.h"
#include "model/settings/list_helpers.h"

namespace zk::test {
namespace {

// Drives the tool panels' number fields by setting their text and calling their leave handler,
// then compares the fields with the settings and tool state behind them. Lengths are stored in
// millimetres on the sheet but shown in the display unit at the scale in force, so both directions
// of that conversion are checked. SetUp fixes scale, unit and decimal separator, which the
// expected texts rely on. Tests press a tool button first where a panel or a tool's start matters.
// The tool state and list helpers are globals, so TearDown resets them for the next test.
class ParameterFieldTest : public MainWindowTest {
protected:
    void SetUp() override {
        MainWindowTest::SetUp();
        tool_work = ToolWorkState{};
        ASSERT_NE(start(), nullptr);
        list_helpers.decimal_separator = ',';
        state.sheet.drawing_scale = 100;
        // With scale 100 one sheet millimetre shows as 1 * 100 * 0.001 = 0.1 m.
        state.sheet.display_unit_factor = 0.001;
        state.sheet.display_unit_name = "m";
        // A layer scale of 0 lets the drawing scale of 100 apply.
        state.layers.layer_scales[state.layers.current_layer] = 0;
    }
    void TearDown() override {
        tool_work = ToolWorkState{};
        list_helpers = ListHelpersSettings{};
        MainWindowTest::TearDown();
    }
    TFSpinEdit* spin(const char* name) {
        auto* s = window->findChild<TFSpinEdit*>(name);
        // EXPECT, because a gtest ASSERT cannot stand in a function that returns a value; callers
        // use the result unchecked, so the name must exist.
        EXPECT_NE(s, nullptr) << name;
        return s;
    }
    void type_and_leave(const char* name, const char* text) {
        TFSpinEdit* s = spin(name);
        s->setText(QString::fromUtf8(text));
        // setText moves no focus, so the leave check is called directly.
        s->OnExit();
    }
    void press(const char* button) { window->findChild<QToolButton*>(button)->click(); }
};

TEST_F(ParameterFieldTest, ChamferShowsAndStoresAtUnitAndScale) {
    settings.chamfer_length = 5;
    press("Toolbutton166");
    press("ToolButton90");
    EXPECT_TRUE(window->findChild<QWidget*>("fasenpanel")->isVisible());
    // 5 mm * 100 * 0.001 = 0.50 m; typing 1 goes back the other way, 1 / 0.1 = 10 mm.
    EXPECT_EQ(spin("FSpinEdit8")->text().toStdString(), "0,50");
    EXPECT_EQ(window->findChild<QLabel*>("FSpinEdit8_unit")->text().toStdString(), "m");
    type_and_leave("FSpinEdit8", "1");
    EXPECT_DOUBLE_EQ(settings.chamfer_length, 10);
    // The layer's own scale: shown and checked at that scale.
    state.layers.layer_scales[state.layers.current_layer] = 50;
    settings.fillet_radius = 5;
    press("ToolButton95");
    EXPECT_EQ(spin("FSpinEdit9")->text().toStdString(), "0,25");
    // The field evaluates arithmetic: 2*0,5 is 1 m, and 1 / (50 * 0.001) = 20 mm.
    type_and_leave("FSpinEdit9", "2*0,5");
    EXPECT_DOUBLE_EQ(settings.fillet_radius, 20);
    type_and_leave("FSpinEdit9", "500");  // above 1000 mm at 1:50
    // The entry is cut to the limit: 1000 mm * 50 * 0.001 = 50 m.
    EXPECT_EQ(spin("FSpinEdit9")->text().toStdString(), "50,00");
}

TEST_F(ParameterFieldTest, DistanceFieldsCheckThemselves) {
    press("Toolbutton160");
    press("ToolButton42");
    // 50 is a marker: leaving FSpinEdit3 with a negative number must not change this field.
    spin("FSpinEdit2")->set_spin_value(50);
    // A negative guide distance puts the parallel on the other side.
    type_and_leave("FSpinEdit3", "-3");
    EXPECT_EQ(spin("FSpinEdit3")->Value(), -3.0f);
    EXPECT_EQ(spin("FSpinEdit2")->Value(), 50.0f);
    // No leave here: the change of text alone already updates the tool state.
    spin("FSpinEdit3")->setText("2");  // 2 m at 1:100 is 20 mm on the sheet
    EXPECT_DOUBLE_EQ(tool_work.parallel_distance, 20);
    EXPECT_DOUBLE_EQ(tool_work.number_input_value, 2);
    // A distance of 0 leaves the field's number when the tool starts again.
    tool_work.parallel_distance = 0;
    spin("FSpinEdit3")->setText("7");
    // Typing 7 has just stored a distance, so it is cleared again before the restart.
    tool_work.parallel_distance = 0;
    press("ToolButton40");
    press("ToolButton42");
    EXPECT_EQ(spin("FSpinEdit3")->text().toStdString(), "7");
}

TEST_F(ParameterFieldTest, CountsAnglesAndRanges) {
    struct Case {
        const char* field;
        const char* typed;
        float value;
    };
    // Out-of-range entries land on the nearest limit, such as 200 on 180, and the count 7,6 is
    // rounded to 8.
    const Case cases[] = {
        {"FSpinEdit10", "0", 2},   {"FSpinEdit10", "7,6", 8}, {"FSpinEdit1", "200", 180},
        {"FSpinEdit16", "2", 3},   {"FSpinEdit17", "120", 99}, {"FSpinEdit7", "150", 100},
    };
    for (const Case& c : cases) {
        type_and_leave(c.field, c.typed);
        EXPECT_EQ(spin(c.field)->Value(), c.value) << c.field << " " << c.typed;
    }
    // Left by the FSpinEdit1 row above, whose 200 became 180.
    EXPECT_DOUBLE_EQ(settings.guide_line_angle, 180);
    EXPECT_EQ(tool_work.polygon_corner_count, 3);  // the regular polygon reads the line bar's field
}

TEST_F(ParameterFieldTest, RotatingTheAxesTurnsTheRulersOff) {
    QToolButton* rulers = window->findChild<QToolButton*>("ToolButton10");
    // A click toggles, so it is made only when the rulers are off.
    if (!rulers->isChecked()) rulers->click();
    ASSERT_TRUE(state.display.rulers_on);
    press("Toolbutton159");
    press("ToolButton111");
    EXPECT_TRUE(window->findChild<QWidget*>("kdrehpanel")->isVisible());
    press("kdreh_30");
    EXPECT_FLOAT_EQ(state.sheet.user_axes_angle, 30);
    EXPECT_FLOAT_EQ(state.snap.grid_angle, 30);
    EXPECT_FALSE(state.display.rulers_on);
    EXPECT_FALSE(rulers->isEnabled());
    press("kdreh_0");
    EXPECT_TRUE(rulers->isEnabled());
    // Going back to 0 degrees frees the button but does not switch the rulers on again.
    EXPECT_FALSE(state.display.rulers_on);
    state.sheet.user_axes_angle = state.snap.grid_angle = 0;
}

TEST_F(ParameterFieldTest, GuideLineOptions) {
    auto* kind = window->findChild<QComboBox*>("ComboBox2");
    kind->setCurrentIndex(1);
    // Qt emits activated only for a user's choice, not for setCurrentIndex, so the test emits it;
    // index 1 is stored as kind 2.
    emit kind->activated(1);
    EXPECT_EQ(settings.guide_line_kind, 2);
    window->findChild<QRadioButton*>("RadioButton1")->click();
    EXPECT_EQ(state.attributes.guide_line_mode, 0);
    window->findChild<QRadioButton*>("RadioButton2")->click();
    EXPECT_EQ(state.attributes.guide_line_mode, 1);
    auto* wall = window->findChild<QComboBox*>("ComboBox14");
    wall->setEditText("24 ");
    // The trailing blank is dropped before the text is stored.
    EXPECT_EQ(settings.architecture.wall_thickness, "24");
}

}  // namespace
}  // namespace zk::test
