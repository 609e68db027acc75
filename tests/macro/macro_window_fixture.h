#pragma once
// The started window with its macro editor, for runs started from the
// editor as a user starts them. A run still going when the test ends is
// ended, and what it said or left scripted goes with it.

#include <gtest/gtest.h>

#include <QAction>
#include <QPlainTextEdit>
#include <QToolButton>

#include "../mainwindow/surface_input_fixture.h"
#include "macro/macro_editor.h"
#include "macro/macro_runner.h"
#include "macro_test_support.h"

namespace zk::test {

class MacroWindowTest : public SurfaceInputTest {
protected:
    void SetUp() override {
        SurfaceInputTest::SetUp();
        start_with_plain_surface();
        if (HasFatalFailure()) return;
        ASSERT_NE(Makroeditor, nullptr);
        list_helpers.decimal_separator = '.';
        take_shown_messages();
    }
    void TearDown() override {
        macro_runner().end_now();
        take_shown_messages();
        script_message_answers({});
        SurfaceInputTest::TearDown();
        list_helpers.decimal_separator = system_decimal_separator();
    }

    // Starts the source from the editor; the run goes on from the message loop.
    void start_in_editor(const char* source) {
        window->action("Editor1")->trigger();
        ASSERT_TRUE(Makroeditor->isVisible());
        Makroeditor->Quelltext->setPlainText(QString::fromUtf8(source));
        Makroeditor->Button1->click();
        ASSERT_TRUE(macro_runner().active());
    }
};

}  // namespace zk::test
