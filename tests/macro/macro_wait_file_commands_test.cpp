// While a macro waits for a point, the drawing it works in stays on the
// screen and unwritten: "Neu", "Zeichnung öffnen...", "Zeichnung speichern",
// "Zeichnung speichern unter..." and the recent files are disabled, and
// reached anyway (a shortcut, a button, a call by name) they change nothing,
// ask nothing and say why in the status line. The run still waits, its click
// finishes it as one undo step, and afterwards the commands work again.

#include <gtest/gtest.h>

#include <QAction>
#include <QFileInfo>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShortcutEvent>
#include <QTemporaryDir>
#include <QToolButton>

#include <functional>

#include "files/drawing_writer.h"
#include "macro/macro_editor.h"
#include "macro/macro_runner.h"
#include "macro_test_support.h"
#include "macro_window_fixture.h"
#include "mainwindow/document_commands.h"
#include "model/edits/edit_scope.h"
#include "model/state/tool_numbers.h"

namespace zk::test {
namespace {

const char* const refusal = "Während ein Makro läuft, kann keine Zeichnung angelegt, geöffnet oder gespeichert werden.";

class MacroWaitFileCommandsTest : public MacroWindowTest {
protected:
    void SetUp() override {
        MacroWindowTest::SetUp();
        if (HasFatalFailure()) return;
        ASSERT_TRUE(folder.isValid());
    }

    // A drawing of one circle saved beside the test and made the first
    // recent file; the window then shows a new, empty drawing.
    std::string circle_drawing() {
        const std::string path = folder.filePath("kreis.zkz").toStdString();
        new_drawing(*window);
        {
            EditScope scope(EditKind::new_objects);
            stamp_new_object(test::add_view_arc(0, 300, 250, 40, 40, 0, 360, 0));
        }
        EXPECT_TRUE(write_drawing_file(path));
        ringspeicher(*window, path);
        new_drawing(*window);
        window->Figurzeichnen();
        return path;
    }

    void start_waiting_run() {
        start_in_editor("0 0 MOVETO 5 5 LINETO GETCURSOR 10 10 LINETO");
        if (HasFatalFailure()) return;
        ASSERT_TRUE(macro_runner().settle());
        settle();
        ASSERT_TRUE(macro_runner().waiting());
        ASSERT_EQ(state.tool.tool_state, tool_macro_point);
    }

    static void shortcut(QAction* a) {
        QShortcutEvent e(a->shortcut(), 0);
        QCoreApplication::sendEvent(a, &e);
    }

    QTemporaryDir folder;
};

TEST_F(MacroWaitFileCommandsTest, NewOpenSaveAndRecentFilesWaitForTheRunsEnd) {
    const std::string path = circle_drawing();
    const QDateTime written = QFileInfo(QString::fromStdString(path)).lastModified();
    start_waiting_run();
    ASSERT_EQ(store_text(), "L 0,0 5,5 s1");
    const QString title = window->windowTitle();

    // What the user sees: the commands and their buttons disabled.
    for (const char* name : {"Neu1", "ffnen1", "Sichern1", "Sichernunter1", "Datei11"})
        EXPECT_FALSE(window->action(name)->isEnabled()) << name;
    EXPECT_TRUE(window->action("Datei11")->isVisible());
    for (const char* name : {"ToolButton1", "ToolButton2", "toolbutton3"})
        EXPECT_FALSE(window->findChild<QToolButton*>(name)->isEnabled()) << name;

    // Reached anyway, each changes nothing and says why.
    struct Attempt {
        const char* what;
        std::function<void()> run;
        bool says_why;
    };
    TFenster& w = *window;
    const Attempt attempts[] = {
        {"Ctrl+N", [&] { shortcut(w.action("Neu1")); }, false},
        {"Ctrl+O", [&] { shortcut(w.action("ffnen1")); }, false},
        {"Ctrl+S", [&] { shortcut(w.action("Sichern1")); }, false},
        {"the save button", [&] { w.findChild<QToolButton*>("toolbutton3")->click(); }, false},
        {"Neu", [&] { Neu1Click(w); }, true},
        {"Zeichnung öffnen", [&] { ffnen1Click(w); }, true},
        {"Zeichnung speichern", [&] {
             w.save_command_enabled = true;
             w.drawing_file_name = path;
             Sichern1Click(w);
             w.save_command_enabled = false;
             w.drawing_file_name.clear();
         }, true},
        {"Zeichnung speichern unter", [&] { Sichernunter1Click(w); }, true},
        {"the first recent file", [&] { open_recent_file(w, 1); }, true},
        {"a drawing by name", [&] { EXPECT_FALSE(open_drawing_by_name(w, path)); }, true},
    };
    for (const Attempt& a : attempts) {
        SCOPED_TRACE(a.what);
        window->statusanzeige->clear();
        script_file_dialog_answers({path});
        script_message_answers({MessageResult::No});
        a.run();
        settle();
        EXPECT_EQ(store_text(), "L 0,0 5,5 s1");
        EXPECT_EQ(window->windowTitle(), title);
        EXPECT_TRUE(take_file_dialog_requests().empty());
        EXPECT_TRUE(take_shown_messages().empty());
        if (a.says_why) {
            EXPECT_EQ(window->statusanzeige->text().toStdString(), refusal);
        }
        EXPECT_TRUE(macro_runner().waiting());
        EXPECT_EQ(state.tool.tool_state, tool_macro_point);
        EXPECT_EQ(QFileInfo(QString::fromStdString(path)).lastModified(), written);
    }
    script_file_dialog_answers({});
    script_message_answers({});

    // The click still answers the request; the run draws into its own drawing.
    click({200, 200});
    ASSERT_TRUE(macro_runner().settle());
    EXPECT_FALSE(macro_runner().active());
    Makroeditor->hide();
    EXPECT_EQ(store_text(), "L 0,0 5,5 s1; L 5,5 10,10 s1");
    expect_no_litter("the run's end");
    window->action("Undo1")->trigger();
    EXPECT_EQ(store_text(), "");
    expect_no_litter("undo of the run");
    window->action("Redo1")->trigger();
    EXPECT_EQ(store_text(), "L 0,0 5,5 s1; L 5,5 10,10 s1");
    expect_no_litter("redo of the run");

    // With the run over the commands are back, and the recent file opens.
    for (const char* name : {"Neu1", "ffnen1", "Sichernunter1", "Datei11"})
        EXPECT_TRUE(window->action(name)->isEnabled()) << name;
    EXPECT_EQ(window->action("Sichern1")->isEnabled(), window->save_command_enabled);
    for (const char* name : {"ToolButton1", "ToolButton2", "toolbutton3"})
        EXPECT_TRUE(window->findChild<QToolButton*>(name)->isEnabled()) << name;
    script_message_answers({MessageResult::No});
    open_recent_file(*window, 1);
    take_shown_messages();
    EXPECT_EQ(window->drawing_file_name, path);
    EXPECT_EQ(store_text().substr(0, 2), "A ");
    EXPECT_EQ(state.tool.tool_state, tool_select);
}

// The colour palette beside the surface keeps showing its colours while a
// run goes on and while it waits for a point: each cell its entry, as before
// the run.
TEST_F(MacroWaitFileCommandsTest, ThePaletteShowsItsColoursWhileARunGoesOnAndWaits) {
    const auto cell_colours = [this] {
        std::vector<QRgb> out;
        for (int n = 1; n <= 45; ++n) {
            QWidget* half = window->findChild<QWidget*>(QString("color%1a").arg(n));
            if (!half || !half->isVisible()) continue;
            const QImage shown = half->grab().toImage();
            out.push_back(shown.pixel(shown.width() / 2, shown.height() / 2));
        }
        return out;
    };
    const std::vector<QRgb> before = cell_colours();
    ASSERT_EQ(before.size(), 44u);
    for (size_t i = 0; i < before.size(); ++i) {
        const TColor entry = state.document.palette_colours[i < 40 ? i + 1 : i + 2];
        EXPECT_EQ(before[i], qRgb(int(entry & 0xFF), int((entry >> 8) & 0xFF), int((entry >> 16) & 0xFF))) << i;
    }
    for (const char* source : {"0 0 MOVETO 5 5 LINETO 2000000000 { 1 POP }", "GETCURSOR 0 0 MOVETO 5 5 LINETO"}) {
        SCOPED_TRACE(source);
        window->action("Editor1")->trigger();
        Makroeditor->Quelltext->setPlainText(QString::fromUtf8(source));
        Makroeditor->Button1->click();
        for (int i = 0; i < 20; ++i) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        ASSERT_TRUE(macro_runner().active());
        EXPECT_EQ(cell_colours(), before);
        macro_panels.MakroAbbruchbutton->click();
        ASSERT_TRUE(macro_runner().settle());
        EXPECT_FALSE(macro_runner().active());
        Makroeditor->hide();
    }
    EXPECT_EQ(cell_colours(), before);
}

}  // namespace
}  // namespace zk::test
