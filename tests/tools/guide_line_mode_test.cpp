// The guide-line constructions around their mode and distance: the guide
// mode switched between the presses of 803/804 or while the endless preview
// shows, the distance typed with Ctrl for 208 offered to 807, the bar's
// distance field on either side of the line, and the distance 0.

#include <gtest/gtest.h>

#include <QRadioButton>
#include <QTimer>

#include <cmath>

#include "mainwindow/parameter_fields.h"
#include "mainwindow/spin_edit.h"
#include "mainwindow/tool_dispatch.h"
#include "mainwindow/tool_work.h"
#include "model/settings/settings.h"
#include "model/state/tool_numbers.h"
#include "model/store/accessors.h"
#include "model/store/attributes.h"
#include "model/store/object_store.h"
#include "pick_tools_fixture.h"
#include "platform/message.h"
#include "tools/common/number_input_dialog.h"
#include "tools/constructions/construct_family.h"

using namespace zk;

namespace {

// Drives the guide-line tools through the window's own buttons, fields and pointer. Each test
// starts with a fresh tool_work, guide_line_kind 1 and no messages left from the start, then picks
// a line with a first press and makes the guide with a second one.
class GuideLineModeTest : public test::PickToolsTest {
protected:
    void SetUp() override {
        PickToolsTest::SetUp();
        // A fatal failure in the base SetUp only returns from that function, so without this check
        // the set-up would go on with a window that may not have started.
        if (HasFatalFailure()) return;
        tool_work = ToolWorkState{};
        settings.guide_line_kind = 1;
        take_shown_messages();
    }
    // The bar's radio buttons, as the user switches them.
    void switch_mode(bool endless) {
        const QString caption = endless ? QStringLiteral("Hilfsgeraden") : QStringLiteral("Hilfstrecken");
        for (QRadioButton* b : window->findChildren<QRadioButton*>())
            if (b->text() == caption) {
                b->click();
                // A failed ASSERT leaves only this helper; the calling test carries on with the
                // old mode.
                ASSERT_EQ(state.attributes.guide_line_mode, endless ? 1 : 0);
                return;
            }
        ADD_FAILURE() << "no radio button " << caption.toStdString();
    }
    // ASSERT needs a void function, so a missing field is reported here and null is still
    // returned.
    TFSpinEdit* field(const char* name) {
        auto* f = window->findChild<TFSpinEdit*>(name);
        EXPECT_NE(f, nullptr) << name;
        return f;
    }
    // Display units per world unit: a distance shown in a field, divided by this, is the distance
    // in the model.
    double f_s() const { return state.sheet.display_unit_factor * length_scale(); }
};

TEST_F(GuideLineModeTest, SwitchingTheModeBetweenTwoPressesKeepsTheSecondPress) {
    struct Case {
        const char* button;
        uint16_t tool;
        int8_t style;  // of the line the second press makes, in endless mode by then
    };
    // At 90 both tools are expected to give the same upright line on the horizontal one, so one
    // set of expectations serves both cases.
    set_field("FSpinEdit1", 90);
    for (const Case& c : {Case{"ToolButton43", tool_perpendicular_guide, 61}, Case{"ToolButton51", tool_angled_guide, 51}}) {
        SCOPED_TRACE(c.button);
        // Empties the drawing so that the second case does not meet the first one's lines.
        store.object_count = 0;
        line(100, 300, 400, 300);
        switch_mode(false);
        press_button(c.button);
        ASSERT_EQ(state.tool.tool_state, c.tool);
        move({200, 300});
        click({200, 300});
        ASSERT_EQ(current_phase(), 2);
        move({260, 210});
        // The switch falls between two moves, so a preview begun in one mode is continued in the
        // other.
        switch_mode(true);
        move({250, 200});
        const int32_t count = store.object_count;
        click({250, 200});
        ASSERT_EQ(store.object_count, count + 1);
        const Seg s = seg(store.object_count);
        // The perpendicular through the foot, up to the pointer's height.
        EXPECT_NEAR(s.a.x, world(200, 0).x, 1e-6);
        EXPECT_NEAR(s.b.x, world(200, 0).x, 1e-6);
        // The pointer is at y 200 and the line at y 300, so the length is 100 pixels, turned into
        // world units by the zoom factor.
        EXPECT_NEAR(std::fabs(s.b.y - s.a.y), 100 * state.view.zoom_factor, 1e-6);
        EXPECT_EQ(get_object_line_style(store.object_count), c.style);
        EXPECT_EQ(current_phase(), 1);
        expect_no_litter("the second press after the mode switch");
        escape();
    }
}

TEST_F(GuideLineModeTest, TheEndlessPreviewIsErasedAsItWasDrawnAfterTheModeSwitch) {
    line(100, 300, 400, 300);
    // 0 moves the pointer after the switch, 1 presses on the line, 2 escapes at once; all three
    // share the one line drawn above.
    for (const int how : {0, 1, 2}) {
        SCOPED_TRACE(how);
        switch_mode(true);
        press_button("ToolButton43");
        move({180, 300});
        move({200, 300});
        // The preview is still showing here, so erasing it must follow the mode it was drawn in,
        // not the one now set.
        switch_mode(false);
        if (how == 0) {
            // The next move erases the preview and shows none.
            move({250, 200});
            escape();
        } else if (how == 1) {
            // A press there picks the line for a segment.
            click({200, 300});
            EXPECT_EQ(current_phase(), 2);
            escape();
        } else {
            escape();
        }
        expect_no_litter("the preview after the mode switch");
    }
}

TEST_F(GuideLineModeTest, ADistanceTypedWithCtrlForTheParallelShowsInTheFixedDistanceGuideTool) {
    ASSERT_NE(Eingabefenster, nullptr);
    line(100, 300, 400, 300);
    press_button("ToolButton55");
    click({200, 300});
    // Queued before the click, because the modal dialog holds up click() until it closes; the
    // timer fires in the dialog's own event loop.
    QTimer::singleShot(0, Eingabefenster, [] {
        Eingabefenster->edit1->setText("25");
        Eingabefenster->Button1Click();
    });
    state.tool.ctrl_held = 1;
    click({250, 200});
    press_button("ToolButton42");
    ASSERT_EQ(state.tool.tool_state, tool_parallel_guide_at_distance);
    EXPECT_FLOAT_EQ(field("FSpinEdit3")->Value(), 25.0f);
    switch_mode(true);
    // The press right after the number dialog closed is the rest of its click.
    tool_dispatch.dialog_close_press_pending = false;
    state.window.main_window_active = 1;
    click({200, 300});
    EXPECT_EQ(current_phase(), 2);
    const int32_t count = store.object_count;
    click({250, 200});
    EXPECT_EQ(take_shown_messages(), std::vector<std::string>{});
    ASSERT_EQ(store.object_count, count + 1);
    // World y grows downwards like pixel y, so a positive difference puts the parallel above the
    // line, on the pointer's side.
    EXPECT_NEAR(world(0, 300).y - seg(store.object_count).a.y, 25 / f_s(), 1e-6);
}

TEST_F(GuideLineModeTest, TheBarsDistanceFieldTakesNegativeDistancesWithinItsRange) {
    line(100, 300, 400, 300);
    switch_mode(true);
    press_button("ToolButton42");
    TFSpinEdit* distance = field("FSpinEdit3");
    ASSERT_NE(distance, nullptr);
    struct Case {
        const char* typed;
        double kept;  // display units at the layer's scale
    };
    // The range is 100000 world units either way, so its ends in display units shift with the unit
    // and the layer's scale.
    const double limit = 100000 * f_s();
    for (const Case& c : {Case{"-30", -30}, Case{"-1e9", -limit}, Case{"1e9", limit}, Case{"30", 30}}) {
        SCOPED_TRACE(c.typed);
        distance->setText(c.typed);
        ASSERT_TRUE(distance->OnExit);
        // Called directly in place of the user leaving the field; the typed text is brought into
        // range by then.
        distance->OnExit();
        // The tolerance grows with the value: 3e-5 for 30, but a tenth of a world unit at the
        // limits.
        EXPECT_NEAR(distance->Value(), c.kept, std::fabs(c.kept) * 1e-6);
    }
    // A negative distance puts the parallel on the side away from the pointer.
    distance->setText("-30");
    distance->OnExit();
    click({150, 300});
    const int32_t count = store.object_count;
    // The pointer is below the line, where a distance of 30 would go; -30 is expected 30 / f_s()
    // above it.
    click({250, 380});
    ASSERT_EQ(store.object_count, count + 1);
    const Seg s = seg(store.object_count);
    EXPECT_NEAR(s.a.y - world(0, 300).y, -30 / f_s(), 1e-6);
    EXPECT_NEAR(s.b.y - world(0, 300).y, -30 / f_s(), 1e-6);
    expect_no_litter("the parallel on the other side");
}

TEST_F(GuideLineModeTest, DistanceZeroSaysSoAndWaitsForTheNextLine) {
    line(100, 300, 400, 300);
    for (const bool endless : {true, false}) {
        SCOPED_TRACE(endless);
        switch_mode(endless);
        press_button("ToolButton42");
        set_field("FSpinEdit3", 0);
        click({150, 300});
        // The line is still accepted with distance 0; the refusal comes with the second press.
        ASSERT_EQ(current_phase(), 2);
        const int32_t count = store.object_count;
        // The move runs the preview at distance 0 too, which must add no message and leave nothing
        // drawn.
        move({250, 380});
        click({250, 380});
        EXPECT_EQ(store.object_count, count);
        EXPECT_EQ(current_phase(), 1);
        // Taking the messages also empties the list, so the second round again counts exactly one.
        const std::vector<std::string> shown = take_shown_messages();
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_NE(shown[0].find("Abstand"), std::string::npos) << shown[0];
        expect_no_litter("the refused parallel");
    }
}

}  // namespace
