// Macros on the started window: the editor and the macro menus reached
// through the menu bar, a run drawing on the surface in one undo step, point
// requests answered by synthetic clicks, Esc and the abort button stopping a
// run, errors with their messages, and the menu file.

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QTableWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTextBlock>
#include <QTimer>
#include <QToolButton>

#include "../mainwindow/surface_input_fixture.h"
#include "macro/macro_dialogs.h"
#include "macro/macro_editor.h"
#include "macro/macro_menus.h"
#include "macro/macro_runner.h"
#include "macro_test_support.h"
#include "mainwindow/context_menus.h"
#include "mainwindow/main_menu.h"
#include "mainwindow/spin_edit.h"
#include "model/edits/undo.h"
#include "model/state/tool_numbers.h"
#include "model/store/accessors.h"
#include "platform/folders.h"

namespace zk::test {
namespace {

// Fixture for runs on the real window. A test starts a source through run_in_editor, which comes
// back when the run has ended or waits for a point, and then looks at the store, the surface and
// the editor. The runner, the store and the settings are globals, so a test that leaves a run
// going relies on TearDown to end it.
class MacroWindowTest : public SurfaceInputTest {
protected:
    void SetUp() override {
        SurfaceInputTest::SetUp();
        // Removed before the window starts, so that a macro menu file left by an earlier test is
        // not there when the window comes up.
        QFile::remove(to_qstring(program_home() + "/standard.zkm"));
        start_with_plain_surface();
        // A failed ASSERT in a called function leaves that function alone, so without this check
        // the lines below would go on with a window that may not have started.
        if (HasFatalFailure()) return;
        window->Figurzeichnen();
        ASSERT_NE(Makroeditor, nullptr);
        list_helpers.decimal_separator = '.';
    }
    void TearDown() override {
        // The run is ended while the window it draws into still exists; the base class takes that
        // down next.
        macro_runner().end_now();
        SurfaceInputTest::TearDown();
        list_helpers.decimal_separator = system_decimal_separator();
    }

    // Opens the editor from the menu, types the source and presses "Makro ausführen".
    void run_in_editor(const char* source) {
        window->action("Editor1")->trigger();
        ASSERT_TRUE(Makroeditor->isVisible());
        Makroeditor->Quelltext->setPlainText(QString::fromUtf8(source));
        Makroeditor->Button1->click();
        ASSERT_TRUE(macro_runner().active());
        // settle comes back both when the run has ended and when it waits for a point. The caller
        // tells the two apart with active() and waiting().
        ASSERT_TRUE(macro_runner().settle());
    }
    static std::string variable(const char* name) {
        return macro_runner().interpreter.variable(name).value_or("<none>");
    }
    // Undone objects stay within object_count, so the number of visible objects has to be counted
    // one by one.
    static int live_count() {
        int n = 0;
        for (int32_t p = 1; p <= store.object_count; ++p) n += is_object_live(p) ? 1 : 0;
        return n;
    }
    // The user point of a surface pixel.
    static std::string user_at(QPoint p) {
        // zoom_factor is world units per pixel. With a factor of 0.5 and a view origin of (10,
        // 20), pixel (200, 150) is the world point (110, 95), which user_point then converts and
        // rounds to six digits.
        return user_point(p.x() * state.view.zoom_factor + state.view.view_origin.x,
                          p.y() * state.view.zoom_factor + state.view.view_origin.y);
    }
    // The file holds the compiled program, not the source text. A failed write is reported but the
    // path still comes back, so the test goes on to its own checks.
    std::string write_macro(const char* name, const char* source) {
        const std::string path = program_home() + "/" + name;
        EXPECT_TRUE(write_macro_program_file(path, compile_macro_source(QString::fromUtf8(source))));
        return path;
    }
    // Answers the next modal input window with the text.
    static void answer_input(const QString& text) {
        // Call this before triggering the command: trigger blocks in the modal window's own event
        // loop, and the timer fires there. The text is captured by value because this function has
        // returned by then.
        QTimer::singleShot(0, [text] {
            // The timer fires once. If the input window is not up at that moment, the answer is
            // dropped and not tried again.
            if (!Dateneingabe || !Dateneingabe->isVisible()) return;
            Dateneingabe->Antwort->setText(text);
            Dateneingabe->OK->click();
        });
    }
};

TEST_F(MacroWindowTest, AnEditorRunDrawsOnTheSurfaceAsOneUndoStep) {
    const QImage before = surface();
    const int8_t step_before = store.undo_step_current;
    run_in_editor("0 0 MOVETO 40 0 RLINETO 0 30 RLINETO 20 CIRCLE\n(Ende) SHOWHINT");
    EXPECT_FALSE(macro_runner().active());
    EXPECT_TRUE(take_shown_messages().empty());
    // The radius in drawing units: 20 at the sheet's unit and scale.
    double scale = state.layers.layer_scales[state.layers.current_layer];
    // A layer scale of 0 means that the layer has none of its own and the sheet's scale counts.
    // With a unit factor of 1 and a scale of 2, the radius 20 would be stored as 10.
    if (scale == 0) scale = state.sheet.drawing_scale;
    const std::string r = num(20 / (state.sheet.display_unit_factor * scale));
    EXPECT_EQ(store_text(), "L 0,0 40,0 s1; L 40,0 40,30 s1; A 40,30 r" + r + "," + r + " 0..360 s1");
    // One step for the run, the drawing modified, the editor back with the run's grids.
    EXPECT_EQ(store.undo_step_current, int8_t(step_before + 1));
    // Each object carries the number of its undo step. The single undo further down takes back the
    // whole run because the three objects share the current number.
    for (int32_t p = 1; p <= store.object_count; ++p) EXPECT_EQ(store.object_step[size_t(p)], store.undo_step_current);
    EXPECT_EQ(state.document.drawing_modified, 1);
    EXPECT_TRUE(Makroeditor->isVisible());
    EXPECT_FALSE(macro_panels.Makropanel->isVisible());
    EXPECT_FALSE(macro_panels.Hintpanel->isVisible());
    // The surface shows the objects, exactly as a clean redraw does.
    const QImage after = surface();
    EXPECT_NE(after, before);
    window->Figurzeichnen();
    EXPECT_EQ(surface(), after);
    // One undo takes the whole run back.
    Makroeditor->hide();
    window->action("Undo1")->trigger();
    EXPECT_EQ(live_count(), 0);
    const QImage undone = surface();
    EXPECT_NE(undone, after);
    // A full redraw that changes no pixel shows that the undo itself had already cleared the
    // objects from the surface.
    window->Figurzeichnen();
    EXPECT_EQ(surface(), undone);
}

// The first line leaves 1 and 2, the second adds 3 and 0 and fails in DIV. The LINETO on the third
// line is not reached, which is why no object may be live at the end.
TEST_F(MacroWindowTest, AnErrorShowsItsMessageAndNumberAndMarksItsLine) {
    run_in_editor("1 2\n3 0 DIV\n5 5 LINETO");
    EXPECT_EQ(take_shown_messages(), std::vector<std::string>{"Divison durch 0 bei DIV"});
    EXPECT_EQ(macro_runner().interpreter.last_error().code, 9);
    EXPECT_EQ(Makroeditor->Statuspanel->text().toStdString(), " Fehler 9 in Zeile 2: Divison durch 0 bei DIV");
    // Block numbers count from 0, so block 1 is the line that the status text calls 2.
    EXPECT_EQ(Makroeditor->Quelltext->textCursor().blockNumber(), 1);
    EXPECT_EQ(live_count(), 0);
    // The stack as the error left it, in the debug grid.
    ASSERT_EQ(Makroeditor->Stack->rowCount(), 4);
    // The failed DIV leaves its operands in place: the rows are 1, 2, 3, 0, with the top of the
    // stack in the last one.
    EXPECT_EQ(Makroeditor->Stack->item(3, 0)->text(), "0");
}

TEST_F(MacroWindowTest, EscStopsAnEndlessLoop) {
    window->action("Editor1")->trigger();
    // Each round pushes a number and pops it again, so the stack does not grow while the loop runs
    // far longer than the test.
    Makroeditor->Quelltext->setPlainText("0 0 MOVETO 1 0 LINETO 2000000000 { 1 POP }\n5 5 LINETO");
    Makroeditor->Button1->click();
    // settle would wait for the end of the loop. A few short rounds of the event loop give the run
    // time to draw its first line and still be busy afterwards.
    for (int i = 0; i < 20; ++i) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    ASSERT_TRUE(macro_runner().active());
    EXPECT_TRUE(macro_panels.Makropanel->isVisible());
    // Input other than Esc goes nowhere while the run goes on.
    click({200, 200});
    // The one object is the macro's own line; the click has added none.
    EXPECT_EQ(live_count(), 1);
    escape();
    ASSERT_TRUE(macro_runner().settle());
    EXPECT_FALSE(macro_runner().active());
    EXPECT_TRUE(take_shown_messages().empty());
    // What was drawn before the stop stays, one step.
    EXPECT_EQ(store_text(), "L 0,0 1,0 s1");
    EXPECT_FALSE(macro_panels.Makropanel->isVisible());
    EXPECT_TRUE(Makroeditor->isVisible());
}

TEST_F(MacroWindowTest, TheAbortButtonStopsARun) {
    window->action("Editor1")->trigger();
    Makroeditor->Quelltext->setPlainText("2000000000 { 1 POP }");
    Makroeditor->Button1->click();
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    ASSERT_TRUE(macro_runner().active());
    macro_panels.MakroAbbruchbutton->click();
    // The checks for the stop come after settle, so the run need not be over at the moment the
    // button's click returns.
    ASSERT_TRUE(macro_runner().settle());
    EXPECT_FALSE(macro_runner().active());
}

// GETCURSOR and GETLINE answered by the surface: the click's point in user
// coordinates, the button, the picked line; the tool of before comes back
// and the click makes nothing of its own.
TEST_F(MacroWindowTest, PointRequestsAreAnsweredOnTheSurface) {
    // The object number returned here is the first value GETLINE is expected to push, followed by
    // the line's two end points.
    const int32_t existing = line(100, 300, 400, 300);
    const std::string line_start = user_at({100, 300}), line_end = user_at({400, 300});
    struct Case {
        const char* source;
        const char* answer;  // "click", "right", "escape", "abort"
        QPoint at;
        const char* stack;
        const char* mousebutton;
    };
    const std::string picked = std::to_string(existing);
    // The 7 stands after GETCURSOR and so shows whether the run went on: a right click and Esc
    // answer the request and it is pushed, while the abort button ends the run with an empty
    // stack. For GETLINE, (250, 301) is one pixel off the line at y 300 and picks it; (250, 200)
    // is a hundred pixels away and gives five zeros.
    const Case cases[] = {
        {"GETCURSOR cursorx cursory", "click", {200, 150}, "", "1"},
        {"GETCURSOR 7", "right", {200, 150}, "7", "2"},
        {"GETCURSOR 7", "escape", {0, 0}, "7", "2"},
        {"GETCURSOR 7", "abort", {0, 0}, "", "2"},
        {"GETLINE linex1 liney1 linex2 liney2", "click", {250, 301}, "", "1"},
        {"GETLINE linex1 liney1 linex2 liney2", "click", {250, 200}, "0 0 0 0 0", "1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.source) + " " + c.answer);
        // A drawing tool is active before the run, so the end of the case can check both that it
        // comes back and that the answering click did not start a line with it.
        window->action("Werkzeug_Linie")->trigger();
        ASSERT_EQ(state.tool.tool_state, 1);
        const int32_t count = store.object_count;
        run_in_editor(c.source);
        ASSERT_TRUE(macro_runner().waiting());
        EXPECT_EQ(state.tool.tool_state, tool_macro_point);
        EXPECT_FALSE(Makroeditor->isVisible());
        const std::string answer = c.answer;
        if (answer == "click") {
            // The pointer first moves to a spot three pixels off, so the request has followed the
            // mouse before it is answered, and the answer must be the click's point and not the
            // earlier one.
            move({c.at.x() + 3, c.at.y() + 3});
            click(c.at);
        } else if (answer == "right") {
            right_click(c.at);
        } else if (answer == "escape") {
            escape();
        } else {
            macro_panels.MakroAbbruchbutton->click();
        }
        ASSERT_TRUE(macro_runner().settle());
        EXPECT_FALSE(macro_runner().active());
        EXPECT_EQ(variable("mousebutton"), c.mousebutton);
        std::string expected = c.stack;
        if (std::string(c.source) == "GETCURSOR cursorx cursory" && answer == "click") {
            const std::string p = user_at(c.at);
            // user_at joins the two numbers with a comma, the stack text with a space: "12,5"
            // becomes "12 5".
            expected = p.substr(0, p.find(',')) + " " + p.substr(p.find(',') + 1);
        }
        if (std::string(c.source).starts_with("GETLINE") && c.at.y() == 301) {
            const auto split = [](const std::string& p) { return p.substr(0, p.find(',')) + " " + p.substr(p.find(',') + 1); };
            expected = picked + " " + split(line_start) + " " + split(line_end);
        }
        std::string values;
        // The stack holds strings, so each is read as a number and printed by num. Both sides then
        // have the same six-digit rounding.
        for (const std::string& v : macro_runner().interpreter.stack())
            values += std::string(values.empty() ? "" : " ") + num(MacroInterpreter::number(v));
        EXPECT_EQ(values, expected);
        // The line tool is back and its click made no line.
        EXPECT_EQ(state.tool.tool_state, 1);
        EXPECT_EQ(store.object_count, count);
        EXPECT_TRUE(take_shown_messages().empty());
        // No crosshair of the request is left on the surface.
        const QImage shown = surface();
        // If a full redraw changed a pixel, something that belongs to no object would have been
        // left on the surface.
        window->Figurzeichnen();
        EXPECT_EQ(surface(), shown);
        Makroeditor->hide();
    }
}

// With the grid snap on, GETLINE takes the line under the pointer, though the
// press snaps to a grid point beyond the pick radius, and answers with that
// grid point.
TEST_F(MacroWindowTest, GetlineTakesTheLineUnderThePointerAndAnswersTheSnappedPoint) {
    // The line falls one pixel for every two across. At x 246 it is at 300 - 146 / 2 = 227,
    // exactly where the click goes. The nearest grid point is (240, 220), where the line is at y
    // 230: 10 pixels below it, or 8.9 measured at right angles.
    const int32_t existing = line(100, 300, 400, 150);
    state.snap.snap_to_grid = 1;
    state.snap.grid_angle = 0;
    // With its origin at the view's corner, the grid has its points at pixel multiples of 20,
    // which lets the expected point be written in pixels.
    state.snap.grid_origin_x = state.view.view_origin.x;
    state.snap.grid_origin_y = state.view.view_origin.y;
    // The spacing is kept in world units, hence the factor from pixels.
    state.snap.grid_spacing_x = state.snap.grid_spacing_y = 20 * state.view.zoom_factor;  // 20 pixels
    run_in_editor("GETLINE linex1 liney1 linex2 liney2");
    ASSERT_TRUE(macro_runner().waiting());
    // On the line; the grid point (240, 220) lies 8.9 pixels from it.
    click({246, 227});
    ASSERT_TRUE(macro_runner().settle());
    const auto split = [](const std::string& p) { return p.substr(0, p.find(',')) + " " + p.substr(p.find(',') + 1); };
    std::string values;
    for (const std::string& v : macro_runner().interpreter.stack())
        values += std::string(values.empty() ? "" : " ") + num(MacroInterpreter::number(v));
    EXPECT_EQ(values, std::to_string(existing) + " " + split(user_at({100, 300})) + " " + split(user_at({400, 150})));
    // The line's stored end points go on the stack, while cursorx and cursory hold the snapped
    // point. The two answers come from different places and are checked separately.
    EXPECT_EQ(num(MacroInterpreter::number(variable("cursorx"))) + " " + num(MacroInterpreter::number(variable("cursory"))),
              split(user_at({240, 220})));
    EXPECT_TRUE(take_shown_messages().empty());
    Makroeditor->hide();
}

// The first settle after a click runs only as far as the second GETCURSOR. By then MOVETO has used
// the first point, so the second click supplies the line's end.
TEST_F(MacroWindowTest, TwoRequestsInARowWaitTwice) {
    run_in_editor("GETCURSOR cursorx cursory MOVETO GETCURSOR cursorx cursory LINETO");
    ASSERT_TRUE(macro_runner().waiting());
    click({100, 100});
    ASSERT_TRUE(macro_runner().settle());
    ASSERT_TRUE(macro_runner().waiting());
    EXPECT_EQ(state.tool.tool_state, tool_macro_point);
    click({300, 100});
    ASSERT_TRUE(macro_runner().settle());
    EXPECT_FALSE(macro_runner().active());
    const auto split = [](const std::string& p) { return p.substr(0, p.find(',')) + "," + p.substr(p.find(',') + 1); };
    EXPECT_EQ(store_text(), "L " + split(user_at({100, 100})) + " " + split(user_at({300, 100})) + " s1");
}

// ---- the macro menus

TEST_F(MacroWindowTest, AMenuEntryRunsItsMacroFileAndTheEditorKeepsItsOwnList) {
    const std::string mak = write_macro("quadrat.mak", "0 0 MOVETO 10 10 RBOX");
    // The menu made as the user makes it: a menu, a submenu, an entry with its file.
    answer_input("Eigene");
    window->action("NeuesMenerstellen1")->trigger();
    auto* m1 = window->findChild<QMenu*>("M11");
    ASSERT_NE(m1, nullptr);
    EXPECT_TRUE(m1->menuAction()->isVisible());
    EXPECT_EQ(m1->title(), "Eigene");
    answer_input("Formen");
    window->findChild<QAction*>("NeueGruppeerstellen1")->trigger();
    ASSERT_EQ(macro_menus.menus[0].submenus.size(), 1u);
    QMenu* sub = macro_menus.menus[0].submenus[0].menu;
    ASSERT_NE(sub, nullptr);
    answer_input("Quadrat");
    // The entry's command asks for a name and then for a file, so both answers are laid ready
    // before it is triggered.
    script_file_dialog_answers({mak});
    macro_menus.menus[0].submenus[0].add_action->trigger();
    ASSERT_EQ(macro_menus.menus[0].submenus[0].entries.size(), 1u);
    EXPECT_EQ(take_file_dialog_requests().at(0).caption, "Makro einbinden");

    // The editor's own program stays its own.
    Makroeditor->Quelltext->setPlainText("1 2 ADD");
    // Compiled and listed but not run: the list gets its entries while the stack grid stays empty.
    // Both are compared again after the menu's macro has run.
    Makroeditor->show_program(Makroeditor->compile());
    const int own_rows = Makroeditor->Programm->count();
    // A folder that is not the macro's own, so that a run that changed the setting would be
    // noticed.
    settings.paths.macro_folder = "/elsewhere";
    QAction* entry = nullptr;
    for (QAction* a : sub->actions())
        if (a->text() == "Quadrat") entry = a;
    ASSERT_NE(entry, nullptr);
    const QImage before = surface();
    const int8_t step_before = store.undo_step_current;
    entry->trigger();
    ASSERT_TRUE(macro_runner().settle());
    // RBOX takes its corner relative to the current point: from 0,0 with 10 10 it draws four lines
    // by way of 10,0 and 10,10 and 0,10 back to the start.
    EXPECT_EQ(store_text(), "L 0,0 10,0 s1; L 10,0 10,10 s1; L 10,10 0,10 s1; L 0,10 0,0 s1");
    EXPECT_EQ(store.undo_step_current, int8_t(step_before + 1));
    const QImage after = surface();
    EXPECT_NE(after, before);
    window->Figurzeichnen();
    EXPECT_EQ(surface(), after);
    EXPECT_FALSE(Makroeditor->isVisible());
    EXPECT_EQ(Makroeditor->Programm->count(), own_rows);
    EXPECT_EQ(Makroeditor->Programm->item(0)->text(), "1");
    EXPECT_EQ(settings.paths.macro_folder, "/elsewhere");
    EXPECT_EQ(Makroeditor->Stack->rowCount(), 0);
    // "&Editor..." shows it on screen again.
    window->action("Editor1")->trigger();
    EXPECT_TRUE(Makroeditor->isVisible());
}

// The file is a nested list in which an empty line ends each level. In the example with one menu,
// the entry C and its path are followed by six empty lines: one ends B's entries, one ends A's
// submenus, and four stand for the unused menus of the five.
TEST_F(MacroWindowTest, TheMenuFileIsWrittenAndReadBack) {
    const std::string mak = write_macro("a.mak", "1");
    const std::string file = state.settings.macro_menu_file;
    const auto read = [&] {
        QFile f(to_qstring(file));
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        return f.readAll().toStdString();
    };
    // No menus: "ZKM" and five empty lines.
    window->action("Menspeichern1")->trigger();
    EXPECT_EQ(read(), "ZKM\r\n\r\n\r\n\r\n\r\n\r\n");
    // One menu A, submenu B, entry C for the file.
    const std::string one = "ZKM\r\nA\r\nB\r\nC\r\n" + mak + "\r\n\r\n\r\n\r\n\r\n\r\n\r\n";
    {
        // The block ends the file object's life before the load, which closes the file and writes
        // out what was buffered.
        QFile f(to_qstring(file));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray::fromStdString(one));
    }
    window->action("Menstrukturladen1")->trigger();
    // Loading again replaces the menus instead of adding a second set.
    window->action("Menstrukturladen1")->trigger();
    EXPECT_EQ(macro_menus.menu_count, 1);
    window->action("Menspeichern1")->trigger();
    EXPECT_EQ(read(), one);
    // An entry whose macro is gone is dropped.
    QFile::remove(to_qstring(mak));
    // The missing macro is noticed on loading, and saving then writes what is left. Submenu B
    // stays although it has no entries any more.
    window->action("Menstrukturladen1")->trigger();
    window->action("Menspeichern1")->trigger();
    EXPECT_EQ(read(), "ZKM\r\nA\r\nB\r\n\r\n\r\n\r\n\r\n\r\n\r\n");
}

TEST_F(MacroWindowTest, FiveMenusDisableTheNewMenuCommand) {
    std::string text = "ZKM\r\n";
    // A title followed directly by an empty line is a menu without submenus, so five such pairs
    // fill all five places.
    for (const char* name : {"A", "B", "C", "D", "E"}) text += std::string(name) + "\r\n\r\n";
    QFile f(to_qstring(state.settings.macro_menu_file));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QByteArray::fromStdString(text));
    // Closed by hand because the file object lives to the end of the test, and the load below must
    // find the whole text on disk.
    f.close();
    window->action("Menstrukturladen1")->trigger();
    EXPECT_EQ(macro_menus.menu_count, 5);
    EXPECT_FALSE(window->action("NeuesMenerstellen1")->isEnabled());
    // M51 belongs to the fifth menu as M11 does to the first, so the title also shows that the
    // order of the file was kept.
    EXPECT_EQ(window->findChild<QMenu*>("M51")->title(), "E");
}

// The text lacks the "ZKM" line that a menu file starts with. The load has to come first, since
// the save that follows must leave the file alone on account of it.
TEST_F(MacroWindowTest, AFileThatIsNoMenuFileIsNotOverwrittenWhenTheWindowCloses) {
    const std::string file = state.settings.macro_menu_file;
    {
        QFile f(to_qstring(file));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("Notizen\r\n");
    }
    window->action("Menstrukturladen1")->trigger();
    Menspeichern1Click();  // as the window's closing calls it
    QFile f(to_qstring(file));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), "Notizen\r\n");
}

// ---- a macro may open only what the user agrees to

TEST_F(MacroWindowTest, TheDialogHelpButtonOpensOnlyDocumentsInTheMacroFolderAfterAsking) {
    settings.paths.macro_folder = program_home();
    {
        QFile f(to_qstring(program_home() + "/hilfe.html"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("<p>Hilfe</p>");
    }
    {
        QFile f(to_qstring(program_home() + "/tool.sh"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // The script really exists in the macro folder, so its refusal below comes from the kind
        // of file and not from a missing one.
        f.write("#!/bin/sh\n");
    }
    {
        QFile f(to_qstring(program_home() + "/hilfe.pdf"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("%PDF-1.4\n");
    }
    // The opened files are compared by canonical path, so a link or a ".." inside the program's
    // folder makes no difference to the result.
    const std::string page = QFileInfo(to_qstring(program_home() + "/hilfe.html")).canonicalFilePath().toStdString();
    const std::string pdf = QFileInfo(to_qstring(program_home() + "/hilfe.pdf")).canonicalFilePath().toStdString();
    // A page shows in the program's help window; a PDF goes to the desktop,
    // and a desktop without a program for it is said.
    struct Case {
        const char* name;
        MessageResult answer;
        bool refused_by_desktop;
        std::vector<std::string> shown;
        std::vector<std::string> on_desktop;
        size_t messages;  // the question or the refusal, and the desktop's failure
    };
    // The last three names are scripted with Yes and must still open nothing, so agreement alone
    // is not enough. The first case has the desktop refusing and still shows its page, which
    // proves that a page does not go by way of the desktop. A refused PDF counts as handed over
    // and adds a second message.
    const Case cases[] = {
        {"hilfe.html", MessageResult::Yes, true, {page}, {}, 1},
        {"hilfe.html", MessageResult::No, false, {}, {}, 1},
        {"hilfe.pdf", MessageResult::Yes, false, {}, {pdf}, 1},
        {"hilfe.pdf", MessageResult::Yes, true, {}, {pdf}, 2},
        {"tool.sh", MessageResult::Yes, false, {}, {}, 1},
        {"../hilfe.html", MessageResult::Yes, false, {}, {}, 1},
        {"/etc/hostname", MessageResult::Yes, false, {}, {}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        script_message_answers({c.answer});
        refuse_desktop_opening(c.refused_by_desktop);
        // Taking the records empties them, so each case sees only what its own call opened.
        take_opened_files();
        take_shown_help_pages();
        open_macro_help_file(c.name);
        EXPECT_EQ(take_shown_help_pages(), c.shown);
        EXPECT_EQ(take_opened_files(), c.on_desktop);
        const std::vector<std::string> messages = take_shown_messages();
        EXPECT_EQ(messages.size(), c.messages);
        if (c.messages == 2)
            EXPECT_EQ(messages.back(), "Die Hilfedatei \"" + pdf +
                                           "\" kann nicht geöffnet werden: kein Programm zum Öffnen gefunden.");
        // An answer the call did not use must not be left for the next case.
        script_message_answers({});
    }
    // The refusal is a switch outside the fixture and would otherwise stay on for later tests.
    refuse_desktop_opening(false);
}

TEST_F(MacroWindowTest, TheSourcePopupIsMadeOfMenuTableRows) {
    window->action("Editor1")->trigger();
    ASSERT_TRUE(Makroeditor->isVisible());
    QMenu* popup = Makroeditor->Kontextmenu();
    ASSERT_NE(popup, nullptr);
    // The editor's popup and the one found under the window by name must be the same object, so a
    // change to the menu's rows reaches both ways of getting at it.
    EXPECT_EQ(popup, window->findChild<QMenu*>("Quelltextmenu"));
    const char* const rows[] = {"QuelltextAusschneiden1", "QuelltextKopieren1", "QuelltextEinfgen1"};
    for (const char* name : rows) {
        const MenuCommand* row = find_menu_command(name);
        ASSERT_NE(row, nullptr) << name;
        EXPECT_TRUE(is_popup_row(*row)) << name;
        EXPECT_NE(menu_item(*popup, name), nullptr) << name;
    }
    QPlainTextEdit* source = Makroeditor->Quelltext;
    source->setPlainText("10 20 MOVETO");
    // Emptied so that the text found there later can only have come from the copy command.
    QGuiApplication::clipboard()->clear();
    // Opening the popup over an unmarked source: cut and copy wait for a marking.
    emit source->customContextMenuRequested(QPoint(5, 5));
    EXPECT_FALSE(menu_item(*popup, "QuelltextKopieren1")->isEnabled());
    EXPECT_FALSE(menu_item(*popup, "QuelltextAusschneiden1")->isEnabled());
    popup->hide();
    // "&Kopieren" copies the marked text, "&Einfügen" puts it in at the cursor.
    source->selectAll();
    emit source->customContextMenuRequested(QPoint(5, 5));
    ASSERT_TRUE(menu_item(*popup, "QuelltextKopieren1")->isEnabled());
    menu_item(*popup, "QuelltextKopieren1")->trigger();
    popup->hide();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QString("10 20 MOVETO"));
    // The text is still marked from the copy, and pasting would replace it with itself. With the
    // cursor at the end and nothing marked, the text is doubled, which proves that the paste took
    // place.
    QTextCursor end = source->textCursor();
    end.movePosition(QTextCursor::End);
    source->setTextCursor(end);
    emit source->customContextMenuRequested(QPoint(5, 5));
    ASSERT_TRUE(menu_item(*popup, "QuelltextEinfgen1")->isEnabled());
    menu_item(*popup, "QuelltextEinfgen1")->trigger();
    popup->hide();
    EXPECT_EQ(source->toPlainText(), QString("10 20 MOVETO10 20 MOVETO"));
}

TEST_F(MacroWindowTest, TheRunTimeDialogHandsBackWhatItsFieldsHold) {
    using Kind = MacroDialogControl::Kind;
    MacroDialog d;
    d.caption = "Eingaben";
    d.width = 300;
    d.height = 260;
    // The reference points into the vector and is valid only until the next call adds a control.
    // Finish setting one control, as with spin below, before making another.
    const auto control = [&](Kind kind, int number) -> MacroDialogControl& {
        MacroDialogControl c;
        c.kind = kind;
        c.number = number;
        c.text = "Feld";
        c.width = 80;
        // The count is taken before the control is added, so the tops run 0, 22, 44 and so on and
        // the controls do not share a row.
        c.top = int(d.controls.size()) * 22;
        d.controls.push_back(c);
        return d.controls.back();
    };
    control(Kind::radio_button, 1).checked = true;
    control(Kind::radio_button, 2);
    control(Kind::edit, 1);
    MacroDialogControl& spin = control(Kind::spin_edit, 1);
    spin.value = 3;
    spin.minimum = 1;
    spin.maximum = 5;
    control(Kind::check_box, 1);
    control(Kind::combo_box, 1).entries = {"eins", "zwei", "drei"};
    control(Kind::button, 1);
    control(Kind::button, 2);

    TMakrodialog dialog(d, window.get());
    auto* first = dialog.findChild<QRadioButton*>("RadioButton1");
    auto* second = dialog.findChild<QRadioButton*>("RadioButton2");
    auto* field = dialog.findChild<TFSpinEdit*>("SpinEdit1");
    ASSERT_TRUE(first && second && field);
    // The fields start as described.
    EXPECT_TRUE(first->isChecked());
    // The field starts with the described value 3, within its limits 1 to 5; the 4 typed later
    // also fits, so no limit interferes with the result.
    EXPECT_EQ(field->Value(), 3.0f);
    EXPECT_EQ(dialog.findChild<QComboBox*>("ComboBox1")->currentIndex(), 0);
    // Radio buttons exclude one another, so checking the second also takes the mark from the
    // first, and the result holds a single number.
    second->setChecked(true);
    dialog.findChild<QLineEdit*>("Edit1")->setText("Wand");
    field->setText("4");
    dialog.findChild<QCheckBox*>("CheckBox1")->setChecked(true);
    dialog.findChild<QComboBox*>("ComboBox1")->setCurrentIndex(2);
    // Pressing one of the dialog's buttons is what fills the result; the fields are therefore
    // changed before this click.
    dialog.findChild<QPushButton*>("Button2")->click();
    EXPECT_EQ(dialog.result.button, 2);
    EXPECT_EQ(dialog.result.radio_button, 2);
    EXPECT_EQ(dialog.result.edits, std::vector<std::string>{"Wand"});
    EXPECT_EQ(dialog.result.spin_edits, std::vector<double>{4});
    EXPECT_EQ(dialog.result.check_boxes, std::vector<bool>{true});
    // The result counts entries from 1 while the combo box counts from 0: index 2, "drei", is
    // handed back as 3.
    EXPECT_EQ(dialog.result.combo_boxes, std::vector<int>{3});

    // Closed otherwise, nothing is taken.
    TMakrodialog closed(d, window.get());
    // A field is changed first, so that the empty result shows that reject discards input and not
    // merely that there was none. Button 0 tells the caller that no button was pressed.
    closed.findChild<QLineEdit*>("Edit1")->setText("nichts");
    closed.reject();
    EXPECT_EQ(closed.result.button, 0);
    EXPECT_TRUE(closed.result.edits.empty());
}

}  // namespace
}  // namespace zk::test
