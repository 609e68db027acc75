// The blink timer of a picked object: a blink stopped while the main window
// is inactive stays off when the window is activated again, whatever state
// the timer was in when the tool was left; and a stop asked for while
// nothing is picked ends the timer at its next tick.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QTimer>

#include <functional>

#include "model/state/tool_numbers.h"
#include "surface_input_fixture.h"

namespace zk::test {
namespace {

class BlinkTimerTest : public SurfaceInputTest {
protected:
    void SetUp() override {
        SurfaceInputTest::SetUp();
        start_with_plain_surface();
        if (HasFatalFailure()) return;
        state.view.sheet_view_on = 0;
        state.display.show_reference_point = 0;
        window->Figurzeichnen();
    }
    void TearDown() override {
        if (window) window->Timer5->stop();
        SurfaceInputTest::TearDown();
    }
    void click_button(const char* name) {
        auto* b = window->findChild<QAbstractButton*>(name);
        ASSERT_NE(b, nullptr) << name;
        ASSERT_TRUE(b->isEnabled()) << name;
        b->click();
        settle();
    }
    // The trim tool's first pick on the line at y = 100: it blinks.
    void pick_with_the_trim_tool(int32_t line) {
        click_button("Toolbutton166");
        click_button("ToolButton88");
        ASSERT_EQ(state.tool.tool_state, tool_trim_lines);
        click({200, 100});
        ASSERT_EQ(state.selection.first_picked_pos, line);
        ASSERT_TRUE(window->Timer5->isActive()) << "the pick blinks";
    }
};

TEST_F(BlinkTimerTest, ABlinkStoppedWhileTheWindowIsInactiveStaysOffAfterItsActivation) {
    const int32_t p = line(100, 100, 300, 100);
    struct Case {
        const char* what;
        bool erased_phases;
        // What became of the running timer while the window was inactive,
        // before the user left the tool: nothing, or it had stopped.
        std::function<void()> meanwhile;
    };
    const Case cases[] = {
        {"the timer running, erased phases", true, [] {}},
        {"the timer running, highlighted", false, [] {}},
        {"the timer stopped meanwhile", true, [this] { window->Timer5->stop(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        settings.picked_blink_mode = c.erased_phases;
        pick_with_the_trim_tool(p);
        window->Timer5Timer();
        // Another window takes the focus, the pointer off the surface: the
        // tool stays, and the deactivation notes the timer running.
        state.tool.cursor_area_active = 0;
        window->FormDeactivate();
        c.meanwhile();
        // Esc leaves the tool while the window is inactive.
        escape();
        if (state.tool.tool_state != tool_select) escape();
        ASSERT_EQ(state.tool.tool_state, tool_select);
        EXPECT_FALSE(window->Timer5->isActive());
        // The window comes back: the blink stays off, and no later tick paints.
        window->ApplicationActivate();
        EXPECT_FALSE(window->Timer5->isActive()) << "the activation started the ended blink again";
        expect_no_litter("the activation");
    }
}

TEST_F(BlinkTimerTest, AStopAskedForWithNothingPickedEndsTheTimerAtItsNextTick) {
    const int32_t p = line(100, 100, 300, 100);
    struct Case {
        const char* what;
        int32_t picked;
    };
    const Case cases[] = {{"nothing picked", 0}, {"the line picked", p}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        settings.picked_blink_mode = true;
        state.selection.first_picked_pos = c.picked;
        window->start_picked_blink();
        window->Timer5Timer();
        window->Timer5Timer();
        ASSERT_TRUE(window->Timer5->isActive());
        state.window.blink_stop_request = 1;
        window->Timer5Timer();
        EXPECT_FALSE(window->Timer5->isActive());
        EXPECT_EQ(state.window.blink_stop_request, 0);
        // The pick, if any, is drawn normally again: the surface is a clean redraw.
        expect_no_litter("the last tick");
        state.selection.first_picked_pos = 0;
    }
}

}  // namespace
}  // namespace zk::test
