// The diagnostics window's scale commands on the started window: the scale
// label "M 1:n" beside the layer box follows "Ändern" and "Alle Ebenen mit
// Zeichnungsmasstab" at once, and a scale that is no number changes neither
// the drawing nor the label.

#include <gtest/gtest.h>

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <string>

#include "../mainwindow/main_window_fixture.h"
#include "model/state/state.h"
#include "selection/small_dialogs.h"

using namespace zk;

namespace {

class DiagnosticsWindowTest : public test::MainWindowTest {
protected:
    void SetUp() override {
        MainWindowTest::SetUp();
        ASSERT_NE(start_shared(), nullptr);
        ASSERT_GE(state.layers.current_layer, 1);
        QAction* open = window->action("Debugger1");
        ASSERT_NE(open, nullptr);
        open->trigger();
        ASSERT_NE(sysdebugger, nullptr);
        ASSERT_TRUE(sysdebugger->isVisible());
        label = window->findChild<QLabel*>("Panel1");
        ASSERT_NE(label, nullptr);
    }
    void TearDown() override {
        if (sysdebugger) sysdebugger->hide();
        MainWindowTest::TearDown();
    }
    void press(const char* button) {
        auto* b = sysdebugger->findChild<QPushButton*>(button);
        ASSERT_NE(b, nullptr) << button;
        b->click();
    }
    std::string shown() const { return label->text().toStdString(); }

    QLabel* label = nullptr;
};

TEST_F(DiagnosticsWindowTest, TheScaleLabelFollowsTheScaleCommandsAtOnce) {
    const uint8_t layer = state.layers.current_layer;
    state.sheet.drawing_scale = 100;
    state.layers.layer_scales[layer] = 0;
    // The layer follows the drawing: "Ändern" changes what it draws in.
    sysdebugger->Edit1->setText("250");
    press("Button1");
    EXPECT_EQ(state.sheet.drawing_scale, 250);
    EXPECT_EQ(shown(), "M 1:250");
    EXPECT_EQ(state.document.drawing_modified, 1);

    // A layer of its own scale keeps it through "Ändern" ...
    state.layers.layer_scales[layer] = 50;
    sysdebugger->Edit1->setText("20");
    press("Button1");
    EXPECT_EQ(shown(), "M 1:50");
    // ... and follows the drawing after "Alle Ebenen mit Zeichnungsmasstab".
    press("Button2");
    EXPECT_EQ(state.layers.layer_scales[layer], 0);
    EXPECT_EQ(shown(), "M 1:20");

    // A text that is no number: the message, nothing changed.
    script_message_answers({MessageResult::Ok});
    sysdebugger->Edit1->setText("zwanzig");
    press("Button1");
    EXPECT_EQ(take_shown_messages().size(), 1u);
    EXPECT_EQ(state.sheet.drawing_scale, 20);
    EXPECT_EQ(shown(), "M 1:20");
}

}  // namespace
