// Text is typed in the text editor's window, whose field has its own cut,
// copy, paste and delete. The surface offers no menu of its own for typed
// text: a right press there while a text is being typed opens nothing and
// changes nothing.

#include <gtest/gtest.h>

#include <QMenu>

#include "mainwindow/context_menus.h"
#include "model/state/state.h"
#include "model/store/object_store.h"
#include "platform/popup_menu.h"
#include "surface_input_fixture.h"

namespace zk::test {
namespace {

class TypedTextPopup : public SurfaceInputTest {
protected:
    void SetUp() override {
        SurfaceInputTest::SetUp();
        start_with_plain_surface();
    }
    void TearDown() override {
        state.tool.text_typing_active = 0;
        SurfaceInputTest::TearDown();
    }
};

TEST_F(TypedTextPopup, ARightPressWhileTypingOpensNoMenu) {
    EXPECT_EQ(window->findChild<QMenu*>("TextPopUp"), nullptr);
    line(10, 10, 200, 100);
    take_popup_requests();
    const int32_t count = store.object_count;
    const uint16_t tool = state.tool.tool_state;
    state.tool.text_typing_active = 1;
    right_click({100, 55});
    EXPECT_TRUE(take_popup_requests().empty());
    EXPECT_EQ(store.object_count, count);
    EXPECT_EQ(state.tool.tool_state, tool);
    // Outside typing the surface's own menus still open.
    state.tool.text_typing_active = 0;
    right_click({100, 55});
    EXPECT_FALSE(take_popup_requests().empty());
}

}  // namespace
}  // namespace zk::test
