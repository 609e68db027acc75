// A macro run on the started window always ends when the user says so: a
// box, the input window or a run-time dialog shown again and again in a loop
// ends the run on Esc or its close box; a text dropped on the surface while
// the run waits for a point is refused; the abort button ends a waiting run
// whatever tool was started meanwhile. Afterwards the drawing is intact and
// can be saved, and the next macro runs.

#include <gtest/gtest.h>

#include <QApplication>
#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>

#include "files/drawing_writer.h"
#include "macro/macro_dialogs.h"
#include "macro/macro_editor.h"
#include "macro/macro_runner.h"
#include "macro_test_support.h"
#include "macro_window_fixture.h"
#include "model/selection/extents.h"
#include "model/selection/selection.h"
#include "model/state/tool_numbers.h"
#include "platform/folders.h"
#include "symbols/symbol_commands.h"
#include "symbols/symbol_file.h"

namespace zk::test {
namespace {

class MacroRunStopWindowTest : public MacroWindowTest {
protected:
    void SetUp() override {
        MacroWindowTest::SetUp();
        if (HasFatalFailure()) return;
        window->Figurzeichnen();
    }

    void run_in_editor(const char* source) {
        start_in_editor(source);
        if (HasFatalFailure()) return;
        ASSERT_TRUE(macro_runner().settle());
    }

    // The user at the keyboard: each 20 ms, while a window of the run is
    // open, one Esc to it (or a click on its close box); presses counts them.
    void press_in_run_windows(bool close_box) {
        auto* timer = new QTimer(window.get());
        timer->setInterval(20);
        QObject::connect(timer, &QTimer::timeout, timer, [this, timer, close_box] {
            QWidget* modal = QApplication::activeModalWidget();
            if (!macro_runner().active()) {
                timer->deleteLater();
                return;
            }
            if (!modal || modal == Makroeditor) return;
            ++presses;
            if (close_box) {
                QCloseEvent close;
                QCoreApplication::sendEvent(modal, &close);
            } else {
                QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
                QCoreApplication::sendEvent(modal, &esc);
            }
        });
        timer->start();
    }

    // The drawing as the run left it, saved and the save complete.
    void expect_intact_and_savable(const std::string& drawing) {
        EXPECT_EQ(store_text(), drawing);
        EXPECT_EQ(state.ops.file_io_active, 0);
        EXPECT_FALSE(macro_runner().active());
        const std::string path = program_home() + "/nach_dem_makro.zkz";
        QFile::remove(to_qstring(path));
        EXPECT_TRUE(write_drawing_file(path));
        EXPECT_GT(QFileInfo(to_qstring(path)).size(), 0);
        // What the surface shows is what a clean redraw shows.
        const QImage shown = surface();
        window->Figurzeichnen();
        EXPECT_EQ(surface(), shown);
    }

    // The next macro starts and draws.
    void expect_next_macro_runs() {
        const int32_t before = store.object_count;
        run_in_editor("20 20 MOVETO 30 30 LINETO");
        EXPECT_FALSE(macro_runner().active());
        EXPECT_EQ(macro_runner().interpreter.last_error().code, 0);
        EXPECT_EQ(store.object_count, before + 1);
        Makroeditor->hide();
    }

    void empty_drawing() {
        new_drawing(*window);
        window->Figurzeichnen();
    }

    int presses = 0;
};

// Each loop ends within a few presses of Esc, whichever window it shows.
TEST_F(MacroRunStopWindowTest, EscInAWindowOfTheRunEndsTheLoopThatShowsIt) {
    struct Case {
        const char* source;
        bool close_box;
    };
    const Case cases[] = {
        {"0 0 MOVETO 5 5 LINETO 100000 { (Frage) INPUT POP }", false},
        {"0 0 MOVETO 5 5 LINETO 100000 { (Frage) 200 80 BEGINDIALOG (Weiter) 10 10 BUTTON ENDDIALOG }", false},
        {"0 0 MOVETO 5 5 LINETO 100000 { (Frage) INPUT POP }", true},
        {"0 0 MOVETO 5 5 LINETO 100000 { (Frage) 200 80 BEGINDIALOG (Weiter) 10 10 BUTTON ENDDIALOG }", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.source) + (c.close_box ? " (close box)" : " (Esc)"));
        state.document.drawing_modified = 0;
        empty_drawing();
        presses = 0;
        press_in_run_windows(c.close_box);
        run_in_editor(c.source);
        EXPECT_FALSE(macro_runner().active());
        EXPECT_GE(presses, 1);
        EXPECT_LE(presses, 2);
        EXPECT_EQ(macro_runner().interpreter.last_error().code, 0);
        EXPECT_TRUE(take_shown_messages().empty());
        Makroeditor->hide();
        expect_intact_and_savable("L 0,0 5,5 s1");
        expect_next_macro_runs();
    }
}

// ALERT's box offers "Abbrechen" beside "OK": OK goes on, Esc (the box's
// "Abbrechen", also what closing it gives) ends the loop.
TEST_F(MacroRunStopWindowTest, EscInAnAlertBoxEndsTheLoop) {
    script_message_answers({MessageResult::Ok, MessageResult::Ok, MessageResult::Cancel});
    run_in_editor("0 0 MOVETO 5 5 LINETO 100000 { (Hallo) ALERT }");
    EXPECT_FALSE(macro_runner().active());
    EXPECT_EQ(take_shown_messages(), (std::vector<std::string>{"Hallo", "Hallo", "Hallo"}));
    EXPECT_EQ(macro_runner().interpreter.last_error().code, 0);
    Makroeditor->hide();
    expect_intact_and_savable("L 0,0 5,5 s1");
    expect_next_macro_runs();
}

// A megabyte of text reaches the box cut to a readable length, so the box
// is laid out at once; the run goes on after "OK".
TEST_F(MacroRunStopWindowTest, AHugeAlertTextReachesTheBoxCut) {
    script_message_answers({MessageResult::Ok});
    run_in_editor("(x) 20 { DUP STRADD } ALERT 0 0 MOVETO 5 5 LINETO");
    EXPECT_FALSE(macro_runner().active());
    const std::vector<std::string> shown = take_shown_messages();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0], std::string(max_readable_chars, 'x') + "\xE2\x80\xA6");
    Makroeditor->hide();
    expect_intact_and_savable("L 0,0 5,5 s1");
}

// ---- the point request

class MacroWaitWindowTest : public MacroRunStopWindowTest {
protected:
    // A symbol of two lines written beside the drawing, which is emptied again.
    std::string symbol_file() {
        line(0, 0, 40, 0);
        line(0, 10, 40, 10);
        select_all();
        compute_selection_extents();
        const std::string path = program_home() + "/balken.zks";
        EXPECT_TRUE(write_symbol_file(path, current_symbol_scale()));
        deselect_all();
        empty_drawing();
        window->Figurzeichnen();
        return path;
    }
    bool drop_text(const QString& text, QPoint at) {
        QMimeData data;
        data.setText(text);
        QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(window->Zeichenflaeche, &enter);
        QDropEvent drop(QPointF(at), Qt::CopyAction, &data, Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(window->Zeichenflaeche, &drop);
        settle();
        return enter.isAccepted() || drop.isAccepted();
    }
};

// A symbol named by a dropped text stays out while the run waits; the
// request is still there, and the click answers it.
TEST_F(MacroWaitWindowTest, ADropWhileTheRunWaitsIsRefused) {
    const std::string path = symbol_file();
    run_in_editor("GETCURSOR 0 0 MOVETO 5 5 LINETO");
    ASSERT_TRUE(macro_runner().waiting());
    settle();
    const QImage before = surface();
    EXPECT_FALSE(drop_text(QString::fromStdString(path) + "\r\n2\r\n0\r", {200, 150}));
    EXPECT_EQ(store_text(), "");
    EXPECT_EQ(surface(), before);
    EXPECT_TRUE(macro_runner().waiting());
    EXPECT_EQ(state.tool.tool_state, tool_macro_point);
    click({100, 100});
    ASSERT_TRUE(macro_runner().settle());
    EXPECT_FALSE(macro_runner().active());
    Makroeditor->hide();
    expect_intact_and_savable("L 0,0 5,5 s1");
    expect_next_macro_runs();
    // With the run over, the same drop places the symbol.
    EXPECT_TRUE(drop_text(QString::fromStdString(path) + "\r\n2\r\n0\r", {200, 150}));
}

// A tool started by its command while the run waits takes the surface from
// the request; the abort button still ends the run, and the tool stays.
TEST_F(MacroWaitWindowTest, TheAbortButtonEndsAWaitWhateverToolWasStarted) {
    for (const char* source : {"GETCURSOR 0 0 MOVETO 5 5 LINETO", "GETLINE POP 0 0 MOVETO 5 5 LINETO"}) {
        SCOPED_TRACE(source);
        empty_drawing();
        run_in_editor(source);
        ASSERT_TRUE(macro_runner().waiting());
        window->action("Werkzeug_Linie")->trigger();
        EXPECT_EQ(state.tool.tool_state, tool_line);
        macro_panels.MakroAbbruchbutton->click();
        ASSERT_TRUE(macro_runner().settle());
        EXPECT_FALSE(macro_runner().active());
        EXPECT_EQ(macro_runner().interpreter.variable("mousebutton"), "2");
        EXPECT_EQ(state.tool.tool_state, tool_line);
        Makroeditor->hide();
        expect_intact_and_savable("");
        expect_next_macro_runs();
    }
}

}  // namespace
}  // namespace zk::test
