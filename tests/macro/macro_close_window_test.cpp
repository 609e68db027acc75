// Closing the main window while a macro computes: the run ends first, what
// it drew marks the drawing, and the save question comes as always. The
// drawing was unchanged before the run, so the question is the run's own.
// Afterwards the run's objects are one undo step, and a save and an open
// keep them.

#include <gtest/gtest.h>

#include <QApplication>
#include <QCloseEvent>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>

#include "macro/macro_editor.h"
#include "mainwindow/command_enabling.h"
#include "macro/macro_runner.h"
#include "macro_test_support.h"
#include "macro_window_fixture.h"
#include "model/settings/message_texts.h"

namespace zk::test {
namespace {

class MacroCloseWindowTest : public MacroWindowTest {
protected:
    // Some cases close the window: each has a window of its own.
    MacroCloseWindowTest() { fresh_window = true; }
    void SetUp() override {
        MacroWindowTest::SetUp();
        if (HasFatalFailure()) return;
        ASSERT_TRUE(folder.isValid());
        state.settings.save_on_exit = 1;
        state.document.drawing_modified = 0;
    }

    std::string path(const std::string& leaf) const { return from_qstring(folder.path()) + "/" + leaf; }

    static int live_lines() {
        int n = 0;
        for (int32_t p = 1; p <= store.object_count; ++p)
            n += is_object_live(p) && get_object_kind(p) == kind_line ? 1 : 0;
        return n;
    }

    // Starts the source from the editor and lets the message loop run until
    // the run has drawn a few lines; it is still computing then.
    void start_drawing_run(const char* source) {
        start_in_editor(source);
        if (HasFatalFailure()) return;
        QElapsedTimer waited;
        waited.start();
        while (live_lines() < 3 && waited.elapsed() < 10000) QApplication::processEvents(QEventLoop::AllEvents, 5);
        ASSERT_GE(live_lines(), 3);
        ASSERT_TRUE(macro_runner().active());
        ASSERT_FALSE(macro_runner().waiting());
    }

    void trigger(const char* name) {
        QAction* a = window->action(name);
        ASSERT_NE(a, nullptr) << name;
        command_state_pass();
        ASSERT_TRUE(a->isEnabled()) << name;
        a->trigger();
        settle();
    }

    QTemporaryDir folder;
};

const char* const computing = "100000 { 10 10 MOVETO 20 20 LINETO }";

// "Abbrechen" keeps the window open: the run has ended, its lines are one
// step, and a save and an open keep them.
TEST_F(MacroCloseWindowTest, CancelKeepsTheRunsLinesAsOneStepThatSavesAndOpens) {
    start_drawing_run(computing);
    if (HasFatalFailure()) return;
    script_message_answers({MessageResult::Cancel});
    EXPECT_FALSE(window->close());
    EXPECT_EQ(take_shown_messages(), std::vector<std::string>{system_texts.msg_save_drawing_question});
    EXPECT_FALSE(macro_runner().active());
    EXPECT_EQ(state.document.drawing_modified, 1);
    const int drawn = live_lines();
    ASSERT_GE(drawn, 3);
    // Nothing goes on drawing once the run has ended.
    settle();
    EXPECT_EQ(live_lines(), drawn);

    trigger("Undo1");
    EXPECT_EQ(live_lines(), 0);
    trigger("Redo1");
    EXPECT_EQ(live_lines(), drawn);
    script_file_dialog_answers({path("makro.ZKZ")});
    trigger("Sichernunter1");
    take_file_dialog_requests();
    EXPECT_EQ(state.document.drawing_modified, 0);
    script_message_answers({});
    trigger("Neu1");
    EXPECT_EQ(live_lines(), 0);
    ASSERT_TRUE(open_drawing_by_name(*window, path("makro.ZKZ")));
    EXPECT_EQ(live_lines(), drawn);
    EXPECT_TRUE(take_shown_messages().empty());
}

// "Ja" saves what the run drew and closes; "Nein" closes without it. Either
// way the question is asked, once the run has ended.
TEST_F(MacroCloseWindowTest, YesSavesTheRunsLinesAndNoClosesAfterTheQuestion) {
    struct Case {
        MessageResult answer;
        bool saved;
    };
    for (const Case c : {Case{MessageResult::Yes, true}, Case{MessageResult::No, false}}) {
        SCOPED_TRACE(c.saved ? "Ja" : "Nein");
        if (!window) start_with_plain_surface();
        state.settings.save_on_exit = 1;
        state.document.drawing_modified = 0;
        const std::string file = path(c.saved ? "ja.ZKZ" : "nein.ZKZ");
        start_drawing_run(computing);
        if (HasFatalFailure()) return;
        script_message_answers({c.answer});
        script_file_dialog_answers({file});
        EXPECT_TRUE(window->close());
        take_file_dialog_requests();
        EXPECT_EQ(take_shown_messages(), std::vector<std::string>{system_texts.msg_save_drawing_question});
        EXPECT_FALSE(macro_runner().active());
        const int drawn = live_lines();
        EXPECT_EQ(QFileInfo::exists(to_qstring(file)), c.saved);
        stop();
        if (!c.saved) continue;
        start_with_plain_surface();
        ASSERT_TRUE(open_drawing_by_name(*window, file));
        EXPECT_EQ(live_lines(), drawn);
        stop();
    }
}

// A close that reaches the window while the run shows a dialog of its own
// (inside a slice, with the window's messages running) cannot end the run
// there: the run stops at its next item, then the window asks.
TEST_F(MacroCloseWindowTest, ACloseArrivingWhileTheRunShowsItsDialogAsksOnceTheRunHasEnded) {
    int dialogs = 0;
    QTimer answer;
    answer.setInterval(5);
    QObject::connect(&answer, &QTimer::timeout, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || modal == Makroeditor || !macro_runner().active()) return;
        for (QPushButton* b : modal->findChildren<QPushButton*>())
            if (b->text() == "Weiter") {
                // The third time, the window is asked to close meanwhile.
                if (++dialogs == 3) QCoreApplication::postEvent(window.get(), new QCloseEvent);
                QApplication::processEvents();
                b->click();
                return;
            }
    });
    answer.start();
    script_message_answers({MessageResult::Cancel});
    window->action("Editor1")->trigger();
    Makroeditor->Quelltext->setPlainText(
        "1000 { 10 10 MOVETO 20 20 LINETO (Frage) 200 80 BEGINDIALOG (Weiter) 10 10 BUTTON ENDDIALOG }");
    Makroeditor->Button1->click();
    QElapsedTimer waited;
    waited.start();
    std::vector<std::string> shown;
    while (waited.elapsed() < 10000 && shown.empty()) {
        QApplication::processEvents(QEventLoop::AllEvents, 5);
        shown = take_shown_messages();
    }
    answer.stop();
    settle();
    EXPECT_EQ(dialogs, 3);
    EXPECT_FALSE(macro_runner().active());
    EXPECT_EQ(shown, std::vector<std::string>{system_texts.msg_save_drawing_question});
    EXPECT_TRUE(take_shown_messages().empty());
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(state.document.drawing_modified, 1);
    const int drawn = live_lines();
    EXPECT_EQ(drawn, 3);
    trigger("Undo1");
    EXPECT_EQ(live_lines(), 0);
    trigger("Redo1");
    EXPECT_EQ(live_lines(), drawn);
}

}  // namespace
}  // namespace zk::test
