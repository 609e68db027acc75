// Named views, the colour palette and gradient bar, the display switches and
// the small windows on the started window.

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QTabBar>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

#include "main_window_fixture.h"
#include "mainwindow/colour_palette.h"
#include "mainwindow/document_commands.h"
#include "mainwindow/named_views.h"
#include "mainwindow/tool_work.h"
#include "model/edits/creators.h"
#include "model/edits/edit_scope.h"
#include "model/edits/undo.h"
#include "model/selection/selection.h"
#include "model/settings/settings.h"
#include "model/store/attributes.h"
#include "model/store/object_store.h"
#include "platform/diagnostics.h"
#include "view_lines.h"

namespace zk::test {
namespace {

// Drives the started window from outside: a test finds menu commands and controls by their object
// names, triggers or clicks them, then compares the global state, the object store and the widgets
// with what it expects. Each test here starts its own window through start(), so names, colours or
// views set by one test do not reach the next. File and colour dialogs answer from a script, which
// has to be filled before the click that opens them. Palette files are built byte by byte, to
// reach the limits of the reader.
class WindowPartsTest : public MainWindowTest {
protected:
    void SetUp() override {
        // The base set-up clears model, settings and scripted answers, so it has to run before the
        // start fills them. A failed assertion here keeps the test body from running.
        MainWindowTest::SetUp();
        ASSERT_NE(start(), nullptr);
    }
    void trigger(const char* action) {
        QAction* a = window->action(action);
        // ASSERT leaves just this helper: a missing command is reported by name, and the calling
        // test goes on.
        ASSERT_NE(a, nullptr) << action;
        a->trigger();
    }
    template <class W>
    W* child(const char* name) {
        W* w = window->findChild<W*>(name);
        // EXPECT and not ASSERT, because ASSERT returns without a value and cannot stand in a
        // function that returns a pointer.
        EXPECT_NE(w, nullptr) << name;
        return w;
    }
    static void press(QWidget* w, Qt::MouseButton button) {
        QMouseEvent e(QEvent::MouseButtonPress, QPointF(2, 2), w->mapToGlobal(QPointF(2, 2)), button, button,
                      Qt::NoModifier);
        // sendEvent delivers the press before it returns, so the caller can check the result on
        // its next line. No release follows: the palette has to act on the press alone.
        QApplication::sendEvent(w, &e);
    }
    static int32_t line() {
        // The scope lasts until the function returns, so adding the line and stamping it both
        // happen inside it.
        EditScope scope(EditKind::new_objects);
        const int32_t p = test::add_view_line(0, 10, 10, 50, 10);
        stamp_new_object(p);
        return p;
    }
    // Names view n in the dialog "Ansicht definieren" and stores the view in force.
    void define_view(int n, const char* name) {
        trigger("Ansichtmerken1");
        ASSERT_NE(Projektmanager, nullptr);
        // The index is the view number itself: radio n and edit n belong to view_names[n].
        // Button25 takes over what was chosen and typed.
        Projektmanager->radios[size_t(n)]->click();
        Projektmanager->edits[size_t(n)]->setText(QString::fromUtf8(name));
        Projektmanager->Button25->click();
    }
};

// ---- named views

TEST_F(WindowPartsTest, ANamedViewIsDefinedRecalledAndSurvivesSaveAndLoad) {
    auto* tabs = child<QTabBar>("ansichtencontrol");
    auto* row = child<QToolBar>("Ansichtenpanel");
    EXPECT_FALSE(row->isVisibleTo(window.get()));  // no named view: no tab row
    // Values set by hand before the view is stored, so that the recall below can be told from a
    // view that merely stayed as it was.
    state.view.zoom_factor = 0.5;
    state.view.view_origin = {1000, 2000};
    state.display.show_fills = 0;
    define_view(1, "Grundriss");
    EXPECT_EQ(state.document.view_names[1], "Grundriss");
    EXPECT_TRUE(row->isVisibleTo(window.get()));
    // One named view gives two tabs, since tab 0 is the free view.
    ASSERT_EQ(tabs->count(), 2);
    EXPECT_EQ(tabs->tabText(0), "Freie Ansicht");
    EXPECT_EQ(tabs->tabText(1), "Grundriss");
    QAction* item = window->action("Ansicht1aufrufen1");
    EXPECT_TRUE(item->isVisible());
    EXPECT_EQ(item->text(), "Grundriss");
    EXPECT_EQ(item->shortcut(), QKeySequence("Shift+F1"));

    // Elsewhere, then recalled by its menu item (Shift+F1).
    state.view.zoom_factor = 2;
    // Zoom, origin and fills all differ from the stored view now, so each of the checks after the
    // recall proves a value was brought back.
    state.view.view_origin = {0, 0};
    state.display.show_fills = 1;
    item->trigger();
    EXPECT_EQ(state.view.zoom_factor, 0.5);
    EXPECT_EQ(state.view.view_origin.x, 1000);
    EXPECT_EQ(state.view.view_origin.y, 2000);
    EXPECT_EQ(state.display.show_fills, 0);
    EXPECT_FALSE(window->action("Flchen1")->isChecked());
    EXPECT_EQ(tabs->currentIndex(), 1);

    // Saved with the drawing and read back: the same view comes back.
    const std::string path = from_qstring(QDir::temp().filePath("zk_named_views_test.zkz"));
    window->drawing_file_name = path;
    window->save_command_enabled = true;
    ASSERT_TRUE(save_drawing_file(*window));
    // The new drawing empties the names and hides the tab row; what shows after the opening must
    // therefore come from the file.
    new_drawing(*window);
    EXPECT_TRUE(state.document.view_names[1].empty());
    EXPECT_FALSE(row->isVisibleTo(window.get()));
    ASSERT_TRUE(open_drawing_by_name(*window, path));
    EXPECT_EQ(state.document.view_names[1], "Grundriss");
    EXPECT_EQ(tabs->count(), 2);
    state.view.zoom_factor = 3;
    state.display.show_fills = 1;
    // QTabBar signals a change of index, not a repeated one. This recall thus also needs the
    // opening to leave a tab other than 1 current.
    tabs->setCurrentIndex(1);
    EXPECT_EQ(state.view.zoom_factor, 0.5);
    EXPECT_EQ(state.view.view_origin.x, 1000);
    EXPECT_EQ(state.display.show_fills, 0);
    QFile::remove(to_qstring(path));
}

// Tabs follow the named views in number order; an emptied name removes its view.
TEST_F(WindowPartsTest, TabsFollowTheNamesAndAnEmptiedNameRemovesItsView) {
    define_view(1, "Eins");
    state.view.zoom_factor = 0.25;
    // View 3 lands on tab 2: tabs are packed without gaps, so a tab index is not a view number.
    define_view(3, "Drei");
    auto* tabs = child<QTabBar>("ansichtencontrol");
    ASSERT_EQ(tabs->count(), 3);
    EXPECT_EQ(tabs->tabText(2), "Drei");
    state.view.zoom_factor = 4;
    tabs->setCurrentIndex(2);
    EXPECT_EQ(state.view.zoom_factor, 0.25);
    // The dialog opens on the first free number; emptying view 1 removes it.
    trigger("Ansichtmerken1");
    // Views 1 and 3 are taken, which makes 2 the first free number.
    EXPECT_TRUE(Projektmanager->radios[2]->isChecked());
    Projektmanager->edits[2]->setText("Zwei");
    Projektmanager->edits[1]->setText("");
    Projektmanager->Button25->click();
    EXPECT_TRUE(state.document.view_names[1].empty());
    EXPECT_FALSE(window->action("Ansicht1aufrufen1")->isVisible());
    // Views 2 and 3 remain beside the free view, so the count is still three, but tab 1 now stands
    // for view 2.
    ASSERT_EQ(tabs->count(), 3);
    EXPECT_EQ(tabs->tabText(1), "Zwei");
}

// ---- colour palette

TEST_F(WindowPartsTest, APaletteClickColoursTheSelectionInOneStepAndSwapExchangesTheColours) {
    // Nothing selected: only the current colour changes.
    const int8_t steps_before = store.undo_step_current;
    press(child<QWidget>("color9a"), Qt::LeftButton);
    EXPECT_EQ(state.attributes.current_colour, 0x0000FFu);
    EXPECT_EQ(store.undo_step_current, steps_before);

    line();
    line();
    select_all();
    // Read after the two lines were made, because making them may move the step counter too.
    // Colouring both lines must then add exactly one step.
    const int8_t before = store.undo_step_current;
    press(child<QWidget>("color22a"), Qt::LeftButton);  // green
    EXPECT_EQ(state.attributes.current_colour, 0x00FF00u);
    EXPECT_EQ(store.undo_step_current, before + 1);
    // Object numbers start at 1 and run up to and including object_count. Numbers no longer live,
    // and objects that give no colour, are passed over.
    for (int32_t p = 1; p <= store.object_count; ++p) {
        TColor c = 0;
        if (is_object_live(p) && get_object_colour(p, c)) {
            EXPECT_EQ(c, 0x00FF00u);
        }
    }
    EXPECT_EQ(state.window.primary_swatch_shown, 1);

    state.attributes.secondary_colour = 0xFF0000;
    child<QToolButton>("SpeedButton3")->click();
    EXPECT_EQ(state.attributes.current_colour, 0xFF0000u);
    EXPECT_EQ(state.attributes.secondary_colour, 0x00FF00u);
}

// A right click edits the entry in the colour dialog.
TEST_F(WindowPartsTest, ARightClickEditsThePaletteEntry) {
    // The answer is queued first, because the press opens the dialog and reads the answer within
    // the same call.
    script_colour_answers({0x123456});
    press(child<QWidget>("color5a"), Qt::RightButton);
    EXPECT_EQ(state.document.palette_colours[5], 0x123456u);
    // Exactly one request was made, and it holds 0xFFFFFF rather than the colour answered.
    EXPECT_EQ(take_colour_requests(), std::vector<uint32_t>{0xFFFFFF});
}

std::string palette_file(const QByteArray& bytes) {
    const std::string path = from_qstring(QDir::temp().filePath("zk_palette_test.zkp"));
    QFile f(to_qstring(path));
    // Opening for writing empties the file, so a short case keeps no bytes of a longer one before
    // it. The file is closed when f goes out of scope, before the caller loads it.
    f.open(QIODevice::WriteOnly);
    f.write(bytes);
    return path;
}

QByteArray header(uint8_t count) {
    QByteArray b;
    // Nine bytes: the length 5, the five letters, two filler bytes and the count. The filler can
    // be anything, as the files with "xy" load. A count of 0 is still appended as one byte, and
    // 200 keeps its bit pattern even where char is signed.
    b.append(char(5)).append("NBPAL").append("xy").append(char(count));
    return b;
}

TEST_F(WindowPartsTest, PaletteFilesAreSavedAndLoadedAndBadOnesChangeNothing) {
    const std::string path = from_qstring(QDir::temp().filePath("zk_saved_palette.zkp"));
    state.document.palette_colours[7] = 0xABCDEF;
    script_file_dialog_answers({path});
    child<QToolButton>("SpeedButton2")->click();
    // 9 header bytes and 45 colours of 4 bytes each: 9 + 180 = 189.
    EXPECT_EQ(QFileInfo(to_qstring(path)).size(), 189);
    state.document.palette_colours[7] = 0;
    script_file_dialog_answers({path});
    child<QToolButton>("SpeedButton1")->click();
    EXPECT_EQ(state.document.palette_colours[7], 0xABCDEFu);
    QFile::remove(to_qstring(path));

    struct Case {
        const char* what;
        QByteArray bytes;
        bool message;
        TColor first;  // entry 1 afterwards
    };
    QByteArray two = header(2);
    // The length is given because the data holds zero bytes, at which a plain string would end.
    // The lowest byte comes first: 11 22 33 00 reads as 0x332211.
    two.append("\x11\x22\x33\x00\x44\x55\x66\x00", 8);
    QByteArray many = header(200);
    // 60 colours are more than the palette's 45 entries, so the file does not run out and the
    // limit on the count alone decides where reading stops.
    for (int i = 0; i < 60; ++i) many.append("\x01\x02\x03\x00", 4);
    QByteArray short_file = header(3);
    // Three colours announced, one present. Entry 1 must stay 0 although its bytes could be read:
    // nothing is taken over until all the colours are there.
    short_file.append("\x11\x22\x33\x00", 4);
    const std::vector<Case> cases = {
        {"count 0", header(0), false, 0},
        {"two colours", two, false, 0x332211},
        {"count 200 reads 45", many, false, 0x030201},
        {"bad header", QByteArray("\x05NBPAX\0\0\x01\x01\x01\x01\x00", 13), true, 0},
        {"ends before its colours", short_file, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        state.document.palette_colours[1] = 0;
        // A marker in the last entry: just the file with count 200 reaches it, while the others
        // must leave 0x999999 standing.
        state.document.palette_colours[45] = 0x999999;
        script_file_dialog_answers({palette_file(c.bytes)});
        child<QToolButton>("SpeedButton1")->click();
        EXPECT_EQ(state.document.palette_colours[1], c.first);
        // Taking the messages also empties the list, so each case counts its own.
        EXPECT_EQ(take_shown_messages().size(), c.message ? 1u : 0u);
        EXPECT_EQ(state.document.palette_colours[45], c.first == 0x030201 ? 0x030201u : 0x999999u);
    }
}

// ---- gradient bar

TEST_F(WindowPartsTest, TheGradientBarSettingsReachTheGradientTools) {
    child<QToolButton>("Toolbutton164")->click();  // the gradient group
    auto* reverse = child<QCheckBox>("CheckBox9");
    // isVisibleTo asks whether the box would show with the window, so the result does not depend
    // on the window being on screen.
    EXPECT_FALSE(reverse->isVisibleTo(window.get()));
    child<QRadioButton>("vHLS")->click();
    EXPECT_EQ(gradient_tool_settings.gradient_hls_mode, 1);
    EXPECT_TRUE(reverse->isVisibleTo(window.get()));
    reverse->click();
    EXPECT_EQ(gradient_tool_settings.gradient_hue_counterclockwise, 1);
    auto* slider = child<QSlider>("TrackBar3");
    slider->setValue(7);
    EXPECT_EQ(gradient_tool_settings.transparency_position, 7);
    // Each slider step stands for 5 percent: position 7 gives 35.
    EXPECT_EQ(slider->toolTip(), "Transparenz 35%");
    child<QRadioButton>("vRGB")->click();
    EXPECT_EQ(gradient_tool_settings.gradient_hls_mode, 0);
    EXPECT_FALSE(reverse->isVisibleTo(window.get()));
}


// ---- display switches


// ---- small windows

TEST_F(WindowPartsTest, TheDiagnosticsWindowListsTheStoreAndShowsTheLog) {
    line();
    record_fault("Testfall", "ein Fehler");
    trigger("Debugger1");
    auto* debugger = window->findChild<QDialog*>("sysdebugger");
    ASSERT_NE(debugger, nullptr);
    EXPECT_TRUE(debugger->isVisible());
    auto* list = debugger->findChild<QListWidget*>("Objektliste");
    // ASSERT, because item(0) is read next and is null in an empty list.
    ASSERT_EQ(list->count(), 1);
    EXPECT_TRUE(list->item(0)->text().startsWith("1    1    "));
    EXPECT_EQ(debugger->findChild<QLabel*>("Label3")->text(), "0");
    EXPECT_TRUE(debugger->findChild<QPlainTextEdit*>("Protokoll")->toPlainText().contains("Testfall: ein Fehler"));
    // The recorded fault has been checked and is dropped here, so it does not stay in the log.
    clear_diagnostics();
    // "Ändern" sets the scale and marks the drawing changed.
    state.document.drawing_modified = 0;
    // Typing alone is not enough; the scale is taken over by the button's click.
    debugger->findChild<QLineEdit*>("Edit1")->setText("25");
    debugger->findChild<QPushButton*>("Button1")->click();
    EXPECT_EQ(state.sheet.drawing_scale, 25);
    EXPECT_EQ(state.document.drawing_modified, 1);
    // The window stays open beside the drawing, so its switches count from the click.
    debugger->findChild<QCheckBox*>("CheckBox1")->click();
    EXPECT_EQ(state.ops.stop_reading_at_damage, 1);
    debugger->findChild<QCheckBox*>("CheckBox1")->click();
    EXPECT_EQ(state.ops.stop_reading_at_damage, 0);
    debugger->close();
}



}  // namespace
}  // namespace zk::test
