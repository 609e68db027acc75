// A point request on the started window: the coordinate-entry panel takes
// the point typed for GETCURSOR, its "Abbrechen" answers with button 2, and
// a run that waited for a click is taken back by one undo.

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>

#include "../mainwindow/surface_input_fixture.h"
#include "macro/macro_editor.h"
#include "macro/macro_runner.h"
#include "macro_test_support.h"
#include "mainwindow/main_menu.h"
#include "model/edits/undo.h"
#include "model/geometry/user_coordinates.h"
#include "model/state/tool_numbers.h"
#include "model/store/accessors.h"
#include "tools/coordinate_entry/coord_entry_panel.h"

namespace zk::test {
namespace {

// Every test gets a started window with a plain surface. The runner, the coordinate panel and the
// decimal separator outlive a single test, so TearDown puts them back even when a test stops
// halfway through a wait.
class MacroPointRequestEntry : public SurfaceInputTest {
protected:
    void SetUp() override {
        SurfaceInputTest::SetUp();
        QFile::remove(to_qstring(program_home() + "/standard.zkm"));
        start_with_plain_surface();
        // A failed ASSERT in a called function leaves only that function, so SetUp has to ask
        // before it uses the window.
        if (HasFatalFailure()) return;
        window->Figurzeichnen();
        ASSERT_NE(Makroeditor, nullptr);
        // The tests type and compare numbers with a point, whatever the system's locale uses;
        // TearDown restores the system's separator.
        list_helpers.decimal_separator = '.';
    }
    void TearDown() override {
        // The run ends before the base class takes down the window, as a test that failed early
        // may leave it waiting for a point.
        macro_runner().end_now();
        if (coord_entry_panel_shown()) window->action("Tastatureingabeanaus1")->trigger();
        SurfaceInputTest::TearDown();
        list_helpers.decimal_separator = system_decimal_separator();
    }
    // The click only starts the run, which is why it must still be active right afterwards.
    // settle() then carries it on until it has ended or waits for a point; the caller checks which
    // of the two it is.
    void run_in_editor(const char* source) {
        window->action("Editor1")->trigger();
        ASSERT_TRUE(Makroeditor->isVisible());
        Makroeditor->Quelltext->setPlainText(QString::fromUtf8(source));
        Makroeditor->Button1->click();
        ASSERT_TRUE(macro_runner().active());
        ASSERT_TRUE(macro_runner().settle());
    }
    static std::string variable(const char* name) {
        return macro_runner().interpreter.variable(name).value_or("<none>");
    }
    QLineEdit* field(const char* name) { return window->findChild<QLineEdit*>(name); }
    // Sends real key events instead of calling setText(), so the field reacts as it does to a
    // user; setText() would not emit textEdited. Selecting everything and pressing Backspace first
    // removes the old content.
    void type(const char* name, const std::string& text) {
        QLineEdit* e = field(name);
        ASSERT_NE(e, nullptr) << name;
        ASSERT_TRUE(e->isEnabled()) << name;
        e->setFocus();
        e->selectAll();
        QKeyEvent del(QEvent::KeyPress, Qt::Key_Backspace, Qt::NoModifier);
        QCoreApplication::sendEvent(e, &del);
        for (const QChar c : QString::fromStdString(text)) {
            QKeyEvent k(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
            QCoreApplication::sendEvent(e, &k);
        }
    }
    // The action toggles the panel, so it is triggered only while the panel is hidden; otherwise
    // it would close it.
    void show_panel() {
        if (!coord_entry_panel_shown()) window->action("Tastatureingabeanaus1")->trigger();
        ASSERT_TRUE(coord_entry_panel_shown());
        settle();
    }
};

TEST_F(MacroPointRequestEntry, ATypedPointAnswersTheRequest) {
    // With the unit factor and the layer scale both 1, the typed numbers can be compared directly
    // with those the macro leaves on the stack.
    set_unit(1, "mm", 1);
    state.layers.layer_scales[state.layers.current_layer] = 1;
    run_in_editor("GETCURSOR cursorx cursory");
    ASSERT_TRUE(macro_runner().waiting());
    ASSERT_EQ(state.tool.tool_state, tool_macro_point);
    show_panel();
    auto* group = window->findChild<QGroupBox*>("GroupBox1");
    ASSERT_NE(group, nullptr);
    EXPECT_FALSE(group->isHidden());
    EXPECT_EQ(group->title().toStdString(), "1.) Punkt setzen");
    type("x1eingabe", "12.5");
    type("y1eingabe", "-4");
    window->findChild<QPushButton*>("Button2")->click();
    ASSERT_TRUE(macro_runner().settle());
    EXPECT_FALSE(macro_runner().active());
    EXPECT_EQ(variable("mousebutton"), "1");
    // The words after GETCURSOR run only once the point is there: cursorx puts 12.5 at the bottom,
    // cursory puts -4 above it. The size is asserted first because the next lines index the stack.
    ASSERT_EQ(macro_runner().interpreter.stack().size(), 2u);
    EXPECT_NEAR(MacroInterpreter::number(macro_runner().interpreter.stack()[0]), 12.5, 1e-6);
    EXPECT_NEAR(MacroInterpreter::number(macro_runner().interpreter.stack()[1]), -4, 1e-6);
    EXPECT_NE(state.tool.tool_state, tool_macro_point);
    EXPECT_TRUE(take_shown_messages().empty());
}

TEST_F(MacroPointRequestEntry, ThePanelsCancelAnswersWithButtonTwo) {
    run_in_editor("GETCURSOR 7");
    ASSERT_TRUE(macro_runner().waiting());
    show_panel();
    auto* cancel = window->findChild<QPushButton*>("BitBtn2");
    ASSERT_NE(cancel, nullptr);
    cancel->click();
    ASSERT_TRUE(macro_runner().settle());
    EXPECT_FALSE(macro_runner().active());
    // A cancelled request gives 2 where a typed point gives 1, so a macro can tell the two apart
    // by mousebutton.
    EXPECT_EQ(variable("mousebutton"), "2");
    EXPECT_NE(state.tool.tool_state, tool_macro_point);
    // No crosshair of the request is left behind.
    const QImage shown = surface();
    // The picture was taken before this redraw. Leftover pixels that do not belong to the drawing
    // would vanish now and make the two pictures differ.
    window->Figurzeichnen();
    EXPECT_EQ(surface(), shown);
}

TEST_F(MacroPointRequestEntry, ARunThatWaitedForAClickIsOneUndo) {
    const int8_t step = store.undo_step_current;
    // One line is drawn before the wait and one after it. The click does not move the current
    // point: the second line starts at 10,0, where the first ended.
    run_in_editor("0 0 MOVETO 10 0 LINETO GETCURSOR 20 0 LINETO");
    ASSERT_TRUE(macro_runner().waiting());
    click({200, 150});
    ASSERT_TRUE(macro_runner().settle());
    EXPECT_FALSE(macro_runner().active());
    EXPECT_EQ(store_text(), "L 0,0 10,0 s1; L 10,0 20,0 s1");
    // The sum is an int, so it is cast back to the counter's own type before comparing.
    EXPECT_EQ(store.undo_step_current, int8_t(step + 1));
    Makroeditor->hide();
    window->action("Undo1")->trigger();
    settle();
    EXPECT_EQ(store_text(), "");
    // One undo removed both lines and brought the counter back to its start, so the wait did not
    // split the run into two steps.
    EXPECT_EQ(store.undo_step_current, step);
    // The surface shows what a clean redraw shows.
    const QImage undone = surface();
    window->Figurzeichnen();
    EXPECT_EQ(surface(), undone);
}

}  // namespace
}  // namespace zk::test
