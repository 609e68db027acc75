/*
 * Starts the main window with different program folders, command lines and settings, and checks
 * what the user sees, what the global state holds and which files are left on disk. Most tests
 * follow one path: prepare files or arguments, call `start`, act on the window or the shared
 * `state` and `settings`, then close. Messages and file dialogs are answered from scripted lists,
 * which have to be filled before the action that asks. `window->close()` runs the program's own
 * close logic and may be refused, whereas `stop()` ends the run so that another `start` can follow
 * in the same test.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QKeySequence>
#include <QPushButton>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>

#include "files/drawing_writer.h"
#include "main_window_fixture.h"
#include "mainwindow/command_enabling.h"
#include "mainwindow/surface.h"
#include "mainwindow/tool_dispatch.h"
#include "model/edits/creators.h"
#include "model/edits/undo.h"
#include "render/strokes.h"
#include "view_lines.h"
#include "test_paths.h"

using namespace zk;
using zk::test::MainWindowTest;

namespace {

// A fatal assertion returns only from the function it stands in, so after a failed write the
// calling test runs on. It also requires this helper to return void.
void write_text(const std::string& path, const std::string& text) { ASSERT_TRUE(write_file_atomically(path, text)); }

class StartupTest : public MainWindowTest {};

TEST_F(StartupTest, MissingHatchFileEndsTheStartWithItsMessage) {
    StartOptions options;  // nothing shipped: the program folder has no hatch file
    options.arguments = {"zelkora"};
    // A refused start gives null and leaves the global `Fenster` null too, so code that reaches
    // the window through the global finds none.
    EXPECT_EQ(start_with(options), nullptr);
    EXPECT_EQ(Fenster, nullptr);
    // The whole list is compared, so a second message after the first would fail as well.
    EXPECT_EQ(take_shown_messages(),
              std::vector<std::string>{"Die Datei \"schraffur.ini\" fehlt im Programmverzeichnis von Zelkora.\r\r"
                                       "Das Programm kann deshalb nicht ausgeführt werden."});
}

TEST_F(StartupTest, HatchFileOfAnotherVersionEndsTheStart) {
    const std::string incompatible =
        "Die Schraffur.ini ist nicht kompatibel zu diesem Programm.\rBitte durch die richtige Datei ersetzen.\r"
        "Das Programm wird beendet!";
    // Three ways to miss the expected version: another number, a section without the version key,
    // and an empty file. All of them have to end in the same message, so an absent key counts as
    // incompatible and not as a default.
    for (const char* content : {"[Schraffuren]\r\nVersion=3\r\n", "[Schraffuren]\r\nStandard=0\r\n", ""}) {
        write_text(hatch_file_path(), content);
        StartOptions options;
        EXPECT_EQ(start_with(options), nullptr) << content;
        // Each pass expects exactly one entry, which holds only if taking the messages also
        // empties the list for the next pass.
        EXPECT_EQ(take_shown_messages(), std::vector<std::string>{incompatible}) << content;
    }
}

TEST_F(StartupTest, NormalStartShowsTheMainWindowWithAnEmptyDrawing) {
    ASSERT_NE(start(), nullptr);
    EXPECT_EQ(Fenster, window.get());
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->windowTitle(), QString::fromUtf8("Zelkora - <Neue Zeichnung>"));
    // At least one, not exactly one: how many activations a window receives while it is being
    // shown is left open.
    EXPECT_GE(window->activation_count, 1);
    // The help ships with the program: the start shows no message.
    EXPECT_TRUE(start_messages.empty());
    EXPECT_EQ(store.object_count, 0);
    EXPECT_EQ(state.layers.current_layer, 1);
    EXPECT_EQ(state.layers.current_sub_layer, 1);
    // Layers and sub-layers count from 1, so the first name is at index 1, not 0.
    EXPECT_EQ(state.layers.layer_names[1], "Ebene 1");
    EXPECT_EQ(state.layers.sub_layer_names[1][1], "Unterebene 1");
    EXPECT_EQ(state.document.drawing_modified, 0);
    EXPECT_EQ(state.tool.tool_state, 100);
    // The defaults of a first start: sheet 390 × 270 at 1:100 in metres,
    // centred in the drawing space, rulers and grid on.
    EXPECT_EQ(state.sheet.sheet_width, 390);
    EXPECT_EQ(state.sheet.sheet_height, 270);
    // Centred means 4805 on the left, 390 of sheet and 4805 on the right, together a drawing space
    // 10000 wide.
    EXPECT_EQ(state.sheet.sheet_origin_x, 4805);
    EXPECT_EQ(state.sheet.drawing_scale, 100);
    EXPECT_EQ(state.sheet.display_unit_name, "m");
    EXPECT_EQ(state.display.rulers_on, 1);
    EXPECT_EQ(state.snap.snap_to_grid, 1);
    EXPECT_TRUE(window->Linealoben->isVisible());
    EXPECT_EQ(state.document.palette_colours[9], TColor(255));  // cell 9 is pure red
    // Scratch files live in the private temporary folder.
    EXPECT_EQ(QFileInfo(to_qstring(state.settings.clipboard_temp_file)).fileName(), "zkclip.tmp");
    EXPECT_EQ(QFileInfo(to_qstring(state.settings.clipboard_temp_file)).path(), to_qstring(temp_folder()));
    // The data folders come from the working folder.
    // The user's macro menus are kept in the program folder.
    EXPECT_EQ(state.settings.macro_menu_file, program_folder() + "/standard.zkm");
    // The expected path is built from the working folder at the time of the check, so nothing
    // between the start and this line may change that folder. The closing slash is part of the
    // stored value.
    EXPECT_EQ(settings.paths.path_textures, QDir::currentPath().toStdString() + "/Texturen/");
    // The shipped files were copied into the program folder.
    EXPECT_TRUE(QFileInfo::exists(to_qstring(program_folder() + "/Linien.ini")));
}

// Before any event ran: the window never shows a command the drawing does not
// allow, not even until the first pass of the command-state timer.
TEST_F(StartupTest, TheStartedWindowShowsOnlyTheCommandsTheEmptyDrawingAllows) {
    // The folder is filled and the window created step by step here, and the test itself runs no
    // event loop before its checks. A call to `processEvents` in between would let the
    // command-state timer repair a wrong first state and hide it.
    zk::test::fill_program_home();
    StartOptions options;
    // Without shipped data the start would end at the hatch file, as in the first test.
    options.shipped_data = ZK_DATA_DIR;
    options.arguments = {"zelkora"};
    window.reset(start_with(options));
    ASSERT_NE(window, nullptr);
    std::vector<std::string> off = {"Undo1", "Redo1", "ToolButton21", "ToolButton22", "Einfgen1", "ToolButton140",
                                    "AktuelleEbenelschen1", "AktuelleUnterebenelschen1", "DoppeltenLinien1",
                                    "DoppeltenKreiseEllipsen1"};
    // Each of the 13 kinds is added once per menu, 26 names on top of the 10 above. The strings
    // are looked up as object names and must match letter for letter; a respelled one finds
    // nothing and stops the test at the assertion below.
    for (const char* kind : {"Transparenzen", "Texturen", "Bitmaps", "Flchen", "Bemaungen", "Metafiles", "Verlufe",
                             "Schraffuren", "Texte", "Hilfslinien", "Linien", "KreiseEllipsen", "SplinesBezerkurven"})
        for (bool select_menu : {false, true}) off.push_back(kind_menu_item(select_menu, kind));
    for (const std::string& name : off) {
        SCOPED_TRACE(name);
        // A name may belong to a menu action or to a tool button. The widget search runs only when
        // no action has the name, so exactly one of the two pointers is used below.
        QAction* a = window->action(name.c_str());
        QWidget* w = a ? nullptr : window->findChild<QWidget*>(QString::fromStdString(name));
        ASSERT_TRUE(a || w);
        EXPECT_FALSE(a ? a->isEnabled() : w->isEnabled());
    }
}

TEST_F(StartupTest, ExitSettingsReadBackAtTheNextStart) {
    ASSERT_NE(start(), nullptr);
    // Switched through the buttons, not the state, so the test also covers the way from a button
    // to the flag that is stored at exit.
    window->display_buttons[0]->setChecked(false);  // rulers
    window->display_buttons[4]->setChecked(false);  // hatches
    window->snap_buttons[2]->setChecked(true);      // quadrant points
    state.snap.grid_spacing_x = 12.5;
    // Set to show what does not carry over: unlike the spacing, the angle is expected back at 0
    // after the second start.
    state.snap.grid_angle = 30;
    state.display.coordinate_display = 2;
    state.settings.undo_depth_setting = 10;
    state.layers.grey_inactive_layers = 1;
    settings.guide_line_kind = 3;
    settings.guide_line_angle = 22.5;
    settings.text_settings.default_font = "Courier New";
    settings.architecture.wall_thickness = "24";
    settings.paths.path_drawings = "/somewhere/plans/";
    const std::string recent = program_folder() + "/recent.zkz";
    // The recent entry names a file that exists, so the test says nothing about entries whose file
    // is gone.
    write_text(recent, "x");
    settings.recent_files[0] = recent;
    // The settings are written by the close, so it has to come before `stop()`; the second start
    // can then read them from disk.
    EXPECT_TRUE(window->close());
    stop();

    ASSERT_NE(start(), nullptr);
    EXPECT_FALSE(window->display_buttons[0]->isChecked());
    EXPECT_EQ(state.display.rulers_on, 0);
    EXPECT_FALSE(window->Linealoben->isVisible());
    EXPECT_EQ(state.display.show_hatches, 0);
    // Fills and end points were not touched above. Checking them beside hatches and quadrant
    // points shows up a flag that was stored or read under its neighbour's place.
    EXPECT_EQ(state.display.show_fills, 1);
    EXPECT_TRUE(window->snap_buttons[2]->isChecked());
    EXPECT_EQ(state.snap.snap_quadrant_points, 1);
    EXPECT_EQ(state.snap.snap_end_points, 0);
    EXPECT_DOUBLE_EQ(state.snap.grid_spacing_x, 12.5);
    EXPECT_FLOAT_EQ(state.snap.grid_angle, 0);  // the new drawing turns the grid back
    EXPECT_EQ(state.display.coordinate_display, 2);
    EXPECT_EQ(state.settings.undo_depth_setting, 10);
    EXPECT_EQ(state.layers.grey_inactive_layers, 1);
    EXPECT_EQ(settings.guide_line_kind, 3);
    EXPECT_DOUBLE_EQ(settings.guide_line_angle, 22.5);
    EXPECT_EQ(settings.text_settings.default_font, "Courier New");
    EXPECT_EQ(settings.architecture.wall_thickness, "24");
    EXPECT_EQ(settings.paths.path_drawings, "/somewhere/plans/");
    EXPECT_EQ(settings.recent_files[0], recent);
}

// ---- the close

struct CloseCase {
    // 0 saves without asking, 1 asks first, 2 closes without saving.
    uint8_t save_on_exit;
    bool modified;
    // One answer for each question the case expects; empty where the close must not ask.
    std::vector<MessageResult> answers;
    // False sends the save into a folder that does not exist. It has no effect on a case whose
    // dialog is cancelled, since no write is tried there.
    bool save_succeeds;
    bool cancel_save_dialog;
    bool closes;
    // Counts the file dialogs asked for, not the files written: a cancelled or failed save still
    // counts as 1.
    int saves;
    // Counts only the question whether to save; the message about a failed write is added
    // separately in the test.
    int questions;
};

TEST_F(StartupTest, CloseAsksToSaveByTheCloseBehaviourAndStaysOpenWhenTheSaveFails) {
    // Example, the fifth row: mode 1 with a changed drawing asks once, Yes opens one file dialog,
    // and the write fails. So two messages are shown, no drawing and no settings file appear, and
    // the window stays open.
    const CloseCase cases[] = {
        {1, false, {}, true, false, true, 0, 0},                       // unchanged: no question
        {1, true, {MessageResult::Cancel}, true, false, false, 0, 1},  // cancelled
        {1, true, {MessageResult::No}, true, false, true, 0, 1},
        {1, true, {MessageResult::Yes}, true, false, true, 1, 1},
        {1, true, {MessageResult::Yes}, false, false, false, 1, 1},  // a failed save keeps the drawing
        {1, true, {MessageResult::Yes}, false, true, false, 1, 1},   // the save dialog was cancelled
        {2, true, {}, true, false, true, 0, 0},                      // never save
        {0, true, {}, true, false, true, 1, 0},                      // save without asking
        {0, true, {}, false, false, false, 1, 0},
    };
    for (const CloseCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << int(c.save_on_exit) << " modified " << c.modified
                                        << " saves " << c.save_succeeds);
        ASSERT_NE(start(), nullptr);
        // The new drawing has no name: its save asks for one. A folder that
        // does not exist makes the write fail; an empty answer cancels.
        QTemporaryDir folder;
        const std::string into = folder.path().toStdString() + (c.save_succeeds ? "" : "/no such folder");
        // Rows that save nothing leave this answer unused.
        script_file_dialog_answers({c.cancel_save_dialog ? std::string() : into + "/plan.zkz"});
        state.settings.save_on_exit = c.save_on_exit;
        // Has to follow the start, because the new drawing sets the flag to 0.
        state.document.drawing_modified = c.modified;
        script_message_answers(c.answers);
        // An earlier pass that closed has left this file behind. Only with it removed does its
        // presence further down tell something about this close.
        QFile::remove(to_qstring(program_ini_path()));
        EXPECT_EQ(window->close(), c.closes);
        EXPECT_EQ(window->isVisible(), !c.closes);
        EXPECT_EQ(int(take_file_dialog_requests().size()), c.saves);
        EXPECT_EQ(QFileInfo::exists(to_qstring(into + "/plan.zkz")), c.saves && c.save_succeeds && !c.cancel_save_dialog);
        const std::vector<std::string> asked = take_shown_messages();
        // A cancelled dialog is left out: nothing was tried, so there is no failure to report.
        const bool write_failed = c.saves && !c.save_succeeds && !c.cancel_save_dialog;
        // Mode 1 with a failed write gives 1 + 1 = 2 messages, mode 0 gives 0 + 1 = 1, and a
        // cancelled dialog in mode 1 gives just the question.
        EXPECT_EQ(int(asked.size()), c.questions + (write_failed ? 1 : 0));  // a failed write says so
        if (c.questions) {
            EXPECT_EQ(asked[0], "Wollen Sie die aktuelle Zeichnung jetzt speichern?");
        }
        // The exit settings are written only when the program really ends.
        EXPECT_EQ(QFileInfo::exists(to_qstring(program_ini_path())), c.closes);
        // Needed after refused closes too: their window is still open and has to go before the
        // next pass starts another.
        stop();
    }
}

TEST_F(StartupTest, CloseWithSavingWritesTheDrawingUnderItsName) {
    ASSERT_NE(start(), nullptr);
    QTemporaryDir folder;
    const std::string name = folder.path().toStdString() + "/plan.zkz";
    // The undo step comes before the object and the stamp after it, so that the line counts as a
    // live object of this step.
    begin_undo_step();
    stamp_new_object(test::add_view_line(0, 10, 10, 100, 80));
    // With a name already set, the save has no need to ask for one, and so no file dialog answer
    // is scripted here.
    window->drawing_file_name = name;
    window->save_command_enabled = true;
    state.document.drawing_modified = 1;
    // Mode 0 saves without a question, so no message answer is needed either.
    state.settings.save_on_exit = 0;
    EXPECT_TRUE(window->close());
    EXPECT_TRUE(QFileInfo::exists(folder.path() + "/plan.zkz"));
    EXPECT_EQ(state.document.drawing_modified, 0);
}

TEST_F(StartupTest, DeletesTheAutosaveFilesOnCloseWhenAsked) {
    ASSERT_NE(start(), nullptr);
    QTemporaryDir folder;
    const std::string autosave = folder.path().toStdString() + "/plan_autosave.ZKZ";
    const std::string backup = folder.path().toStdString() + "/plan.BAK";
    write_text(autosave, "a");
    write_text(backup, "b");
    // The close learns which files to delete from these two names, so they are set by hand to
    // match the files just written. One setting covers both the autosave and the backup.
    state.document.autosave_file_name = autosave;
    state.document.backup_file_name = backup;
    state.settings.autosave_delete_on_close = 1;
    EXPECT_TRUE(window->close());
    EXPECT_FALSE(QFileInfo::exists(to_qstring(autosave)));
    EXPECT_FALSE(QFileInfo::exists(to_qstring(backup)));
}

// ---- the command line

TEST_F(StartupTest, CommandLineFileIsOpenedOnTheFirstActivationOnly) {
    const QString drawing = QString(ZK_FIXTURES_DIR) + "/drawings/all_kinds.zkz";
    // The first activation has already happened when `start` returns, so the drawing is open at
    // once. The autosave test further down passes false to hold that activation back.
    ASSERT_NE(start({"zelkora", drawing}), nullptr);
    EXPECT_GT(store.object_count, 0);
    EXPECT_EQ(window->windowTitle(), "Zelkora - " + drawing);
    EXPECT_EQ(window->drawing_file_name, drawing.toStdString());
    EXPECT_EQ(settings.recent_files[0], drawing.toStdString());
    const int32_t count = store.object_count;
    // Objects added by a second reading would raise the count taken just before.
    window->FormActivate();  // a later activation reads nothing again
    EXPECT_EQ(store.object_count, count);
    // The result is the position among the arguments: 0 is the program name, 1 the drawing. That
    // is why "not found" is -1 and not 0.
    EXPECT_EQ(window->IsInCommandLine(drawing.toStdString()), 1);
    EXPECT_EQ(window->IsInCommandLine("-s"), -1);
}

TEST_F(StartupTest, CommandLineWithOtherExtensionsOpensNothingAndMissingFilesEndTheProgram) {
    QTemporaryDir folder;
    const QString mba = folder.path() + "/plan.MBA";
    // The file really exists, which sets this case apart from the missing files below: it is
    // passed over quietly, without a message and without ending the program.
    write_text(mba.toStdString(), "MB\r\nV 2.00\r\nZ\r\n");
    ASSERT_NE(start({"zelkora", mba}), nullptr);
    EXPECT_FALSE(window->termination_requested);
    EXPECT_EQ(window->windowTitle(), QString::fromUtf8("Zelkora - <Neue Zeichnung>"));
    EXPECT_TRUE(start_messages.empty());
    stop();

    const std::string missing =
        "Eine angegebene Datei existiert nicht oder ein Pfad ist fehlerhaft.\rDas Programm wird beendet!";
    // In order: a drawing that is missing; a target whose template is missing; a target in a
    // missing folder although the template exists; and the option without its two paths. Both
    // spellings, -a and -A, are covered.
    const QStringList broken[] = {
        {"zelkora", folder.path() + "/none.zkz"},
        {"zelkora", "-a", folder.path() + "/new.zkz", folder.path() + "/no_template.zkz"},
        {"zelkora", "-A", folder.path() + "/no_folder/new.zkz", mba},
        {"zelkora", "-a"},
    };
    for (const QStringList& arguments : broken) {
        SCOPED_TRACE(arguments.join(' ').toStdString());
        ASSERT_NE(start(arguments), nullptr);
        // Unlike the missing hatch file, a bad path does not make the start return null. The
        // window exists and the end is only requested through this flag.
        EXPECT_TRUE(window->termination_requested);
        EXPECT_EQ(start_messages, std::vector<std::string>{missing});
        stop();
    }
}

TEST_F(StartupTest, CommandLineTemplateOpensUnderTheTargetsName) {
    QTemporaryDir folder;
    const QString templ = QString(ZK_FIXTURES_DIR) + "/drawings/all_kinds.zkz";
    const QString target = folder.path() + "/new_plan.zkz";
    // The target comes first and the template second. The target does not exist yet; only its
    // folder does.
    ASSERT_NE(start({"zelkora", "-A", target, templ}), nullptr);
    EXPECT_FALSE(window->termination_requested);
    EXPECT_GT(store.object_count, 0);
    EXPECT_EQ(window->windowTitle(), "Zelkora - " + target);
    // The name a later save writes to is the target, so the template is not overwritten by saving.
    EXPECT_EQ(window->drawing_file_name, target.toStdString());
    // Opening a template must not list it among the recent files, in whatever place.
    for (const std::string& recent : settings.recent_files) EXPECT_NE(recent, templ.toStdString());
}

// ---- activation

TEST_F(StartupTest, DeactivationRemembersTheTimersAndActivationRestoresThem) {
    ASSERT_NE(start(), nullptr);
    // The two timers are put in opposite states, so both a running and a stopped one have to be
    // remembered.
    window->Timer5->start();
    window->Timer2->stop();
    window->FormDeactivate();
    EXPECT_EQ(state.window.main_window_active, 0);
    EXPECT_EQ(state.tool.dialog_just_closed, 1);
    // Both are turned round while the window is inactive. Activation then has to start one and
    // stop the other; leaving them alone would fail.
    window->Timer5->stop();
    window->Timer2->start();
    state.view.crosshair_pos = {10, 10};
    window->ApplicationActivate();
    EXPECT_EQ(state.window.main_window_active, 1);
    EXPECT_TRUE(window->Timer5->isActive());
    EXPECT_FALSE(window->Timer2->isActive());
    // -1 means that no crosshair is on the surface, so the old position is not used to erase one.
    EXPECT_EQ(state.view.crosshair_pos.x, -1);
    // The handler is called directly, without waiting for the timer. It ends the rest that the
    // deactivation began.
    window->Timer1Timer();
    EXPECT_EQ(state.tool.dialog_just_closed, 0);
}

// Another window taking the focus rests the moves over the surface, and a
// dialog's close leaves its click pending, while the window is the
// program's; a window that no longer is (one kept after the program moved
// on) changes neither.
TEST_F(StartupTest, OnlyTheProgramsWindowActsOnActivationsAndDialogCloses) {
    ASSERT_NE(start(), nullptr);
    // Its timer would end the rest before it is looked at.
    window->Timer1->stop();
    QApplication::setActiveWindow(window.get());
    QApplication::processEvents();
    for (const bool programs : {true, false}) {
        SCOPED_TRACE(programs ? "the program's window" : "a window kept after it");
        // Null makes the still existing window one that is no longer the program's, without
        // destroying it.
        Fenster = programs ? window.get() : nullptr;
        state.tool.dialog_just_closed = 0;
        tool_dispatch.dialog_close_press_pending = false;
        QWidget other;
        other.show();
        QApplication::setActiveWindow(&other);
        QApplication::processEvents();
        EXPECT_EQ(state.tool.dialog_just_closed, programs ? 1 : 0);
        // Cleared again so that the check after the dialog cannot pass on what the focus change
        // left behind.
        state.tool.dialog_just_closed = 0;
        {
            // The inner block destroys the dialog before the checks. Events run after both the
            // show and the hide, because the window learns of them through the event loop.
            QDialog dialog;
            dialog.show();
            QApplication::processEvents();
            dialog.hide();
            QApplication::processEvents();
        }
        EXPECT_EQ(state.tool.dialog_just_closed, programs ? 1 : 0);
        EXPECT_EQ(tool_dispatch.dialog_close_press_pending, programs);
        // The focus goes back, so that the next pass again has an activation to lose.
        QApplication::setActiveWindow(window.get());
        QApplication::processEvents();
    }
    // The last pass left the global null; it is restored before the fixture tears down.
    Fenster = window.get();
}

// The user line styles of "Linien.ini" and the freehand settings of the INI
// are in force from the start.
TEST_F(StartupTest, LineStylesAndFreehandSettingsAreReadAtStart) {
    // Both globals outlive a single test. Emptied here, they can get the expected values only from
    // the files written below.
    strokes = StrokesState{};
    line_styles = LineStylesState{};
    const std::string lines = program_folder() + "/Linien.ini";
    // Written before the start, which has to keep a file that is already there; if it copied the
    // shipped one over it, the names below would be missing.
    write_text(lines,
               "[Linien]\r\nVersion=1.03\r\n\r\n[Namen]\r\nStrichpunkt lang=\r\nPunkte=\r\n\r\n"
               "[Strichpunkt lang]\r\nAbstand=8,00;2,00;1,00;2,00;8,00;2,00;\r\n\r\n"
               "[Punkte]\r\nAbstand=1;3;1;3;1;3;\r\n");
    // The INI is in Windows-1252.
    write_text(program_ini_path(),
               "[FreihandLinien]\r\nFaktor=5,5\r\nAuslenkung=12\r\nRelativer \xDC"
               "berstand=1\r\n");
    ASSERT_NE(start(), nullptr);
    EXPECT_EQ(line_styles.user_line_style_names[1], "Strichpunkt lang");
    EXPECT_EQ(line_styles.user_line_style_names[2], "Punkte");
    // The file names only two styles, so the third place keeps its numbered default.
    EXPECT_EQ(line_styles.user_line_style_names[3], "Selbstdefiniert 3");
    // The user styles sit in the table 11 places behind their number: style 1 at 12, style 2 at
    // 13. Decimal commas are accepted, and the semicolon at the end adds no seventh length.
    EXPECT_EQ(line_styles.line_style_table[12].lengths, (std::array<double, 6>{8, 2, 1, 2, 8, 2}));
    // 8 + 2 + 1 + 2 + 8 + 2 = 23.
    EXPECT_EQ(line_styles.line_style_table[12].total_length, 23);
    EXPECT_EQ(line_styles.line_style_table[13].lengths, (std::array<double, 6>{1, 3, 1, 3, 1, 3}));
    EXPECT_EQ(line_styles.freehand.factor, 5.5);
    EXPECT_EQ(line_styles.freehand.deflection, 12);
    // The key contains the byte DC, which is Ü in Windows-1252, so it is found only if the file is
    // read in that encoding. The literal above is split after the escape because the b and e that
    // follow are hex digits and would be taken into it.
    EXPECT_TRUE(line_styles.freehand.overhang_relative);
    stop();
    QFile::remove(to_qstring(lines));  // the next start copies the shipped file again
    // Later tests would otherwise begin with the styles of this one.
    strokes = StrokesState{};
    line_styles = LineStylesState{};
}

// The count of automatic saves starts again with every drawing opened and
// with the empty drawing that follows a close.
TEST_F(StartupTest, AutosaveCountStartsAgainOnOpenAndClose) {
    const QString drawing = QString(ZK_FIXTURES_DIR) + "/drawings/all_kinds.zkz";
    // False holds the first activation back, which leaves room to set the count before the drawing
    // is opened.
    ASSERT_NE(start({"zelkora", drawing}, false), nullptr);
    state.document.autosave_count = 4;
    window->FormActivate();  // the first activation opens the drawing of the command line
    // Shows that the drawing was opened by this activation, so the reset is tied to the opening.
    EXPECT_GT(store.object_count, 0);
    EXPECT_EQ(state.document.autosave_count, 0);
    stop();

    // Set while no window is running, so the 0 below has to come from the start's empty drawing.
    state.document.autosave_count = 4;
    ASSERT_NE(start(), nullptr);  // the empty drawing of the start
    EXPECT_EQ(state.document.autosave_count, 0);
}

TEST_F(StartupTest, QtsOwnDialogsAndKeyNamesSpeakGerman) {
    ASSERT_NE(start(), nullptr);
    EXPECT_TRUE(load_qt_translations()) << "installed once, kept";
    // Made after the start, since the standard buttons take their texts from the translator
    // installed by then.
    QDialogButtonBox box(QDialogButtonBox::Save | QDialogButtonBox::Cancel | QDialogButtonBox::Open);
    // The ampersand marks the access key, and its place within the word does not matter here.
    EXPECT_EQ(box.button(QDialogButtonBox::Save)->text().remove('&').toStdString(), "Speichern");
    EXPECT_EQ(box.button(QDialogButtonBox::Cancel)->text().remove('&').toStdString(), "Abbrechen");
    EXPECT_EQ(box.button(QDialogButtonBox::Open)->text().remove('&').toStdString(), "Öffnen");
    // The menus name their keys as a German keyboard does.
    QAction* save = window->action("Sichern1");
    ASSERT_NE(save, nullptr);
    // The native form is the translated one; the portable form would give Ctrl in every language.
    EXPECT_EQ(save->shortcut().toString(QKeySequence::NativeText).toStdString(), "Strg+S");
    EXPECT_EQ(QKeySequence(Qt::Key_Delete).toString(QKeySequence::NativeText).toStdString(), "Entf");
    // The shortcuts still take the names they are written with.
    EXPECT_EQ(QKeySequence("Ctrl+S"), QKeySequence(Qt::CTRL | Qt::Key_S));
}

}  // namespace
