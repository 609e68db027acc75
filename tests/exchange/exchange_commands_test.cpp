// The exchange formats on the started window: open, merge and the recent
// files reach QRX, DVG and MBA files; a file that is no such file or a
// damaged one never loses the drawing; "Plan..." writes PLA and QRX files.

#include <gtest/gtest.h>

#include <QAction>
#include <QFile>
#include <QMenu>
#include <QTemporaryDir>

#include "../mainwindow/main_window_fixture.h"
#include "exchange/exchange_commands.h"
#include "exchange/qrx_file.h"
#include "exchange_test_support.h"
#include "files/drawing_reader.h"
#include "mainwindow/load_abort_dialog.h"
#include "platform/ini_file.h"
#include "view_lines.h"

namespace zk {
namespace {

using test::MainWindowTest;

// Drives a started main window: SetUp() starts it, copy() lays a fixture file into a temporary
// folder, and run() triggers a menu action with the file dialog already answered. The tests then
// judge the shared state, store and settings, and the messages that take_shown_messages() hands
// out. Those have to be taken before the next step whose messages are to be checked on their own.
class ExchangeCommands : public MainWindowTest {
protected:
    void SetUp() override {
        MainWindowTest::SetUp();
        // Cleared here and again in TearDown(), so that an answer scripted by one test cannot
        // reach the next.
        script_load_abort_answers({});
        // A fatal failure in SetUp() keeps the test body from running, so the tests may use window
        // and folder without checks.
        ASSERT_NE(start(), nullptr);
        ASSERT_TRUE(folder.isValid());
    }
    void TearDown() override {
        script_load_abort_answers({});
        MainWindowTest::TearDown();
    }
    std::string copy(const std::string& fixture, const std::string& name) {
        const std::string to = from_qstring(folder.path()) + "/" + name;
        // QFile::copy() refuses to overwrite, and the loops copy the same picture name more than
        // once.
        QFile::remove(to_qstring(to));
        EXPECT_TRUE(QFile::copy(to_qstring(test::exchange_fixture(fixture)), to_qstring(to)));
        return to;
    }
    // An empty answer scripts no dialog, as for "Undo1" or the recent files. The assertion leaves
    // run() alone, not the calling test, which goes on after an unknown action name.
    void run(const char* action, const std::string& answer = std::string()) {
        if (!answer.empty()) script_file_dialog_answers({answer});
        QAction* a = window->action(action);
        ASSERT_NE(a, nullptr) << action;
        a->trigger();
    }
    // A drawing of two lines in two steps.
    void draw_two_lines() {
        // One undo step per line, so in a new drawing object 1 belongs to step 1 and object 2 to
        // step 2; the merge test checks these numbers.
        for (int i = 0; i < 2; ++i) {
            begin_undo_step();
            stamp_new_object(test::add_view_line(0, 10 + i, 20, 30, 40));
        }
        // Back to unmodified, so that a later 1 is the mark of the command under test and not of
        // this drawing.
        state.document.drawing_modified = 0;
    }
    QTemporaryDir folder;
};

TEST_F(ExchangeCommands, OpenReachesEachForeignFormat) {
    struct Case {
        const char* fixture;
        const char* name;
        size_t objects;
    };
    // The first name ends in capitals, so opening must not depend on the case of the ending.
    for (const Case& c : {Case{"every_record.qrx", "plan.QRX", 21}, Case{"every_element.dvg", "plan.dvg", 19},
                          Case{"every_record.mba", "plan.mba", 24}}) {
        SCOPED_TRACE(c.name);
        const std::string file = copy(c.fixture, c.name);
        copy("punkt.png", "punkt.png");
        run("ffnen1", file);
        EXPECT_TRUE(take_shown_messages().empty());
        EXPECT_EQ(test::live_kinds().size(), c.objects);
        EXPECT_EQ(window->windowTitle(), to_qstring("Zelkora - " + file));
        EXPECT_EQ(settings.recent_files[0], file);
        // The foreign file is never overwritten by the plain save.
        EXPECT_FALSE(window->action("Sichern1")->isEnabled());
        EXPECT_EQ(state.document.drawing_modified, 0);
        EXPECT_EQ(store.undo_step_current, 1);
    }
    // The recent file opens by name.
    const std::string first = settings.recent_files[2];
    run("Datei31");
    EXPECT_EQ(test::live_kinds().size(), 21u);
    EXPECT_EQ(window->drawing_file_name, first);
}

TEST_F(ExchangeCommands, FileThatIsNoneOfThemLeavesTheDrawingAsItWas) {
    draw_two_lines();
    // MBA content under a QRX name: the ending alone must not be enough to replace the drawing.
    const std::string file = copy("every_record.mba", "falsch.qrx");
    run("ffnen1", file);
    EXPECT_EQ(take_shown_messages(), std::vector<std::string>{"Datei enthält keine gültige Zeichnung oder ist defekt!"});
    EXPECT_EQ(test::live_kinds(), (std::vector<int>{kind_line, kind_line}));
    EXPECT_NE(window->drawing_file_name, file);
    // The same from the recent files, and a file that is gone.
    for (const std::string& name : {file, from_qstring(folder.path()) + "/weg.dvg"}) {
        SCOPED_TRACE(name);
        // "Datei11" opens entry 0, so the entry is set anew for both names; the second one does
        // not exist on disk.
        settings.recent_files[0] = name;
        run("Datei11");
        // Just the number of messages is compared, since the two causes need not share one
        // wording.
        EXPECT_EQ(take_shown_messages().size(), 1u);
        EXPECT_EQ(test::live_kinds(), (std::vector<int>{kind_line, kind_line}));
        EXPECT_NE(window->drawing_file_name, name);
    }
}

TEST_F(ExchangeCommands, DamagedFileOpensWhatItCanWithAMessage) {
    // The QRX and DVG files are cut off inside an object.
    const std::string cut =
        "Die Datei ist unvollständig: Sie endet, bevor die Zeichnung zu Ende ist. Importiert wurde, was bis dahin "
        "lesbar war.\r1 Objekt am Ende der unvollständigen Datei wurde nicht importiert.";
    const std::string exchange = "Die gewählte Austauschdatei ist fehlerhaft und kann nicht verwendet werden. CodeFeld: L";
    for (const auto& [name, message] : {std::pair{"damaged.qrx", cut}, std::pair{"damaged.dvg", cut},
                                        std::pair{"damaged.mba", exchange}}) {
        SCOPED_TRACE(name);
        run("ffnen1", copy(name, name));
        EXPECT_EQ(take_shown_messages(), std::vector<std::string>{message});
        EXPECT_FALSE(test::live_kinds().empty());
        // The flag has to be released after a failed read as well.
        EXPECT_EQ(state.ops.file_io_active, 0);
    }
}

TEST_F(ExchangeCommands, MergeKeepsTheDrawingItsHistoryAndItsName) {
    // Starts from a new drawing, on which the expected step numbers 1 and 2 of the two lines rest.
    run("Neu1");
    window->drawing_file_name = "mein.ZKZ";
    draw_two_lines();
    const std::vector<std::string> before = test::describe_drawing();
    const int32_t width = state.sheet.sheet_width;
    for (const char* name : {"every_record.qrx", "every_element.dvg", "every_record.mba", "damaged.mba"}) {
        SCOPED_TRACE(name);
        // Read before the merge, because the whole file has to add exactly one step whatever it
        // holds.
        const int8_t step = store.undo_step_current;
        copy("punkt.png", "punkt.png");
        run("Zuladen1", copy(name, name));
        take_shown_messages();
        EXPECT_EQ(state.ops.insert_mode, 0);
        EXPECT_EQ(window->drawing_file_name, "mein.ZKZ");
        EXPECT_EQ(state.sheet.sheet_width, width);
        // No pass sets this back to 0, so the first merge is the one that shows the change.
        EXPECT_EQ(state.document.drawing_modified, 1);
        EXPECT_EQ(store.undo_step_current, step + 1);
        EXPECT_EQ(get_object_step(1), 1);
        EXPECT_EQ(get_object_step(2), 2);
        std::vector<std::string> now = test::describe_drawing();
        // Merged objects come after the two lines, so cutting the description to two entries
        // leaves what must equal the state before.
        now.resize(2);
        EXPECT_EQ(now, before);
    }
    // Each merge is one step: taking them back leaves the drawing.
    for (int i = 0; i < 4; ++i) run("Undo1");
    EXPECT_EQ(test::describe_drawing(), before);
}

TEST_F(ExchangeCommands, DiscardingEverythingInAMergeTakesItBack) {
    draw_two_lines();
    std::string big = test::file_bytes(test::exchange_fixture("every_record.mba"));
    std::string records;
    for (int i = 0; i < 3000; ++i) records += "L\r\n0\r\n0\r\n" + std::to_string(i) + "\r\n1\r\n";
    // "***Daten***" and its line end are 13 characters, so the 3000 lines go in directly before
    // the first record of the fixture.
    big.insert(big.find("***Daten***\r\n") + 13, records);
    const std::string file = from_qstring(folder.path()) + "/gross.mba";
    QFile f(to_qstring(file));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(big.data(), qint64(big.size()));
    f.close();
    script_load_abort_answers({LoadAbortChoice::discard_all});
    // Stands for a pressed Escape key. The 3000 extra records make the read long enough for this
    // hook to be called before it ends; the scripted answer then discards everything.
    drawing_file_hooks.process_events = [] { state.ops.escape_key_down = 1; };
    run("Zuladen1", file);
    // The hook is global; left in place, it would press Escape in later reads too.
    drawing_file_hooks.process_events = nullptr;
    EXPECT_TRUE(take_shown_messages().empty());
    EXPECT_EQ(test::live_kinds(), (std::vector<int>{kind_line, kind_line}));
}

TEST_F(ExchangeCommands, PlanExportIsShownByItsTestSwitchAndWritesByTheName) {
    QAction* plan = window->action("Pla1");
    ASSERT_NE(plan, nullptr);
    EXPECT_FALSE(plan->isVisible());
    EXPECT_EQ(plan->text(), "Plan...");
    // Its place in the "Datei" menu: after "Zeichnung speichern unter...".
    const QList<QAction*> items = window->Datei1->actions();
    EXPECT_EQ(items.indexOf(plan), items.indexOf(window->action("Sichernunter1")) + 1);
    run("Planspeicherneinschalten1");
    EXPECT_TRUE(plan->isVisible());
    // Read through a fresh IniFile, so the value is proven to be on disk, where the restart at the
    // end of the test finds it.
    EXPECT_TRUE(IniFile(program_ini_path()).read_bool("PLA-Export", "aktiv", false));
    EXPECT_EQ(window->action("Planspeicherneinschalten1")->shortcut(), QKeySequence("Ctrl+Shift+F8"));

    draw_two_lines();
    window->drawing_file_name = "mein.ZKZ";
    const std::string base = from_qstring(folder.path()) + "/plan";
    run("Pla1", base + ".txt");
    EXPECT_TRUE(QFile::exists(to_qstring(base + ".txt.PLA")));
    // Takes the request of the first export before the second one asks again, hence exactly one.
    const std::vector<FileDialogRequest> asked = take_file_dialog_requests();
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].caption, "Als Plan exportieren");
    run("Pla1", base + ".qrx");
    EXPECT_TRUE(is_qrx_file(test::file_bytes(base + ".qrx")));
    // An export must not rename the drawing, unlike an open.
    EXPECT_EQ(window->drawing_file_name, "mein.ZKZ");
    EXPECT_EQ(state.ops.operation_busy, 0);
    // The plan opens as a drawing.
    run("ffnen1", base + ".PLA");
    EXPECT_EQ(test::live_kinds(), (std::vector<int>{kind_line, kind_line}));
    // At the next start the command is shown.
    stop();
    ASSERT_NE(start(), nullptr);
    EXPECT_TRUE(window->action("Pla1")->isVisible());
}

// The ending is appended, not exchanged: "Bau.alt" becomes "Bau.alt.PLA". The names ending in
// ".qrx" and ".Pla" stay as they are, so case does not matter for the latter.
TEST(PlanExportName, OtherEndingsStayAndPlaFollows) {
    EXPECT_EQ(plan_export_file_name("/a/plan.txt"), "/a/plan.txt.PLA");
    EXPECT_EQ(plan_export_file_name("/a/Bau.alt"), "/a/Bau.alt.PLA");
    EXPECT_EQ(plan_export_file_name("/a/plan"), "/a/plan.PLA");
    EXPECT_EQ(plan_export_file_name("/a/plan.qrx"), "/a/plan.qrx");
    EXPECT_EQ(plan_export_file_name("/a/plan.Pla"), "/a/plan.Pla");
}

}  // namespace
}  // namespace zk
