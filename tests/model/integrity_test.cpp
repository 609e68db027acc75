/*
 * Checks how damage in the object store is found and how the drawing is then rescued.
 * check_store_integrity looks at group nesting and records; on damage the drawing is written to an
 * emergency file, the user is told and the program is closed. The fixture replaces the services
 * for writing, closing and the corner panel with lambdas that record what happened. The later
 * tests call the emergency save directly, to show which undo step the copy contains and which
 * folders are tried. Store, state, settings and services are global, so the order of set-up and
 * clean-up matters.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

#include <algorithm>
#include <optional>

#include <stdexcept>
#include <string>
#include <vector>

#include "model/edits/creators.h"
#include "model/edits/edit_scope.h"
#include "model/edits/step_tables.h"
#include "model/edits/undo.h"
#include "model/settings/settings.h"
#include "model/state/services.h"
#include "model/state/state.h"
#include "model/store/integrity.h"
#include "model/store/store_check.h"
#include "model/store/object_store.h"
#include "platform/diagnostics.h"
#include "platform/folders.h"
#include "platform/message.h"
#include "test_support.h"
#include "view_lines.h"

using namespace zk;

namespace {

class IntegrityTest : public ::testing::Test {
protected:
    // Some tests call this again for each row of a table, so it sets the recording members itself
    // instead of relying on their initial values.
    void SetUp() override {
        test::reset_model();
        services = Services{};
        reset_undo_history();
        take_shown_messages();
        written.clear();
        writer_succeeds = true;
        // -1 means the writer never ran; 0 would mean that it ran and found no live object.
        live_when_written = -1;
        closed = 0;
        // A text that is not empty, so that a hint that was cleared can be told from one that was
        // never touched.
        hint = "alt";
        red = false;
        ASSERT_TRUE(folder.isValid());
        drawing = folder.path().toStdString() + "/plan.zkz";
        services.drawing_file_name = [this] { return drawing; };
        services.write_emergency_file = [this](const std::string& path) {
            // Noted before the outcome is known, so failed attempts are listed too.
            written.push_back(path);
            live_when_written = 0;
            // Counted while the writer runs, because only the store at that moment shows what the
            // copy would contain. Positions start at 1.
            for (int32_t p = 1; p <= store.object_count; ++p)
                if (is_object_live(p)) ++live_when_written;
            return writer_succeeds;
        };
        services.close_program = [this] { ++closed; };
        services.corner_panel_hint = [this](const std::string& h) { hint = h; };
        services.corner_panel_red = [this] { red = true; };
        // Objects stamped by the helpers need a step to belong to; this opens step 1.
        begin_undo_step();
    }
    // The lambdas hold a pointer to this fixture, which is destroyed after the test, so they must
    // not stay in the global services.
    void TearDown() override { services = Services{}; }

    void line() { stamp_new_object(test::add_view_line(0, 1, 1, 2, 2)); }
    // Builds the marker by hand. insert_position leaves the record index at 0, so the slot has to
    // be entered before the object is stamped; without it the position would have no record.
    void group_start() {
        const int32_t slot = find_free_slot(store.group_records, 1);
        const int32_t p = insert_position(kind_group_start);
        store.group_records.emplace(slot);
        store.object_record_index[size_t(p)] = slot;
        stamp_new_object(p);
    }
    // An end marker gets a position and a step here but no record of its own.
    void group_end() { stamp_new_object(insert_position(kind_group_end)); }

    QTemporaryDir folder;
    std::string drawing;
    std::vector<std::string> written;
    bool writer_succeeds = true;
    int live_when_written = -1;
    int closed = 0;
    std::string hint = "alt";
    bool red = false;
};

TEST_F(IntegrityTest, SoundStoreOnlyClearsTheHint) {
    group_start();
    line();
    group_start();
    group_end();
    group_end();
    check_store_integrity();
    EXPECT_TRUE(written.empty());
    EXPECT_TRUE(take_shown_messages().empty());
    EXPECT_EQ(hint, "");
    EXPECT_FALSE(red);
    EXPECT_EQ(state.ops.integrity_check_running, 0);
}

TEST_F(IntegrityTest, UnbalancedGroupEndsInTheEmergencySave) {
    struct Case {
        const char* name;
        std::vector<char> layout;  // '(' group start, ')' group end, 'l' line
    };
    // The second row has as many starts as ends, so comparing totals would not find it; the
    // running depth has to be followed, and it falls to -1 at the first object. In the third row
    // it goes 1, 0, -1.
    const std::vector<Case> cases = {
        {"start without end", {'l', '(', 'l'}},
        {"end before any start", {')', 'l', '('}},
        {"one end too many", {'(', ')', ')'}},
    };
    for (const auto& c : cases) {
        // Each row needs a fresh store and fresh flags: after one emergency save a second one does
        // nothing.
        SetUp();
        for (char k : c.layout) k == '(' ? group_start() : k == ')' ? group_end() : line();
        check_store_integrity();
        const std::string expected = folder.path().toStdString() + "/Notsicherung.zkz";
        EXPECT_EQ(written, std::vector<std::string>{expected}) << c.name;
        EXPECT_EQ(take_shown_messages(),
                  std::vector<std::string>{"Die Gruppenstruktur der Zeichnung ist defekt! Die Zeichnung wird unter " +
                                           expected + " gespeichert und das Programm beendet"})
            << c.name;
        EXPECT_EQ(hint, "Störung: Gruppenstruktur defekt") << c.name;
        EXPECT_TRUE(red) << c.name;
        EXPECT_EQ(closed, 1) << c.name;
        EXPECT_EQ(state.ops.store_defect_reported, 1) << c.name;
        EXPECT_EQ(state.ops.skip_preview_picture, 1) << c.name;
        EXPECT_EQ(state.document.drawing_modified, 0) << c.name;
        // The finished edit is part of the copy: nothing was undone.
        EXPECT_EQ(store.undo_step_current, 1) << c.name;
        // Group markers count as live objects too, so each row expects 3.
        EXPECT_EQ(live_when_written, int(c.layout.size())) << c.name;
    }
}

TEST_F(IntegrityTest, MissingRecordIsSevereDamage) {
    line();
    line();
    // Position 2 stays live and still names the slot just freed. The groups are in order, so only
    // the look at the records can find this.
    store.line_records.free(store.object_record_index[2]);
    check_store_integrity();
    const std::string expected = folder.path().toStdString() + "/Notsicherung.zkz";
    EXPECT_EQ(take_shown_messages(),
              std::vector<std::string>{"Schwerer Fehler in der Datenstruktur! Der Plan wird unter " + expected +
                                       " gespeichert und das Programm beendet"});
    EXPECT_EQ(hint, "Störung: schwerer Fehler in der Datenstruktur");
    EXPECT_EQ(written.size(), 1u);
}

TEST_F(IntegrityTest, SkippedWhileBusyOrEmpty) {
    // A start without an end, which would be reported if one of the two checks below really ran.
    group_start();
    state.ops.file_io_active = 1;
    check_store_integrity();
    state.ops.file_io_active = 0;
    // The first flag is already cleared, so this one has to stop the check by itself.
    state.ops.operation_busy = 1;
    check_store_integrity();
    state.ops.operation_busy = 0;
    EXPECT_TRUE(written.empty());
    // The old hint "alt" is gone although the check was skipped.
    EXPECT_EQ(hint, "");
    clear_all_objects();
    check_store_integrity();
    EXPECT_TRUE(written.empty());
    EXPECT_TRUE(take_shown_messages().empty());
}

TEST_F(IntegrityTest, SecondEmergencySaveDoesNothing) {
    line();
    // Opens step 2, so that a step taken back would show in the number checked at the end.
    begin_undo_step();
    line();
    emergency_save_and_quit();
    EXPECT_EQ(written.size(), 1u);
    EXPECT_EQ(take_shown_messages().size(), 1u);
    emergency_save();
    emergency_save_and_quit();
    EXPECT_EQ(written.size(), 1u);
    EXPECT_EQ(closed, 1);
    // emergency_save_and_quit leaves step 2 in place although it was never ended, and the calls
    // after it change nothing either.
    EXPECT_EQ(store.undo_step_current, 2);
    EXPECT_TRUE(take_shown_messages().empty());
}

TEST_F(IntegrityTest, FailureInsideAnEditRollsThatStepBack) {
    line();  // step 1
    // The snapshot works on the selection, so the line is marked and the general flag set before
    // it is taken.
    set_object_selected(1, 1);
    state.selection.something_selected = 1;
    snapshot_selection_for_undo();  // step 2: the line is edited in place ...
    record_at<TLineData>(1)->x1 = 50;
    emergency_save();  // ... when the store fails
    EXPECT_EQ(store.undo_step_current, 1);
    // The store may hold the line both as it was and as edited, but only one of the two may be
    // live.
    EXPECT_EQ(live_when_written, 1);
    // The line as it was before the edit is the live one.
    for (int32_t p = 1; p <= store.object_count; ++p) {
        if (is_object_live(p)) {
            EXPECT_EQ(record_at<TLineData>(p)->x1, 1);
        }
    }
    const auto shown = take_shown_messages();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0], "Schwerwiegender Systemfehler! Der Plan wird unter " + folder.path().toStdString() +
                            "/Notsicherung.zkz gespeichert und das Programm beendet!");
}

TEST_F(IntegrityTest, FirstStepIsNotRolledBack) {
    line();
    // Step 1 is still open, yet there is no earlier step to go back to, so its line stays in the
    // copy.
    emergency_save();
    EXPECT_EQ(store.undo_step_current, 1);
    EXPECT_EQ(live_when_written, 1);
}

// Only a step under way goes from the copy, and with it what it changed of
// the layer table and the sheet; a finished step stays, tables and all.
TEST_F(IntegrityTest, OnlyTheStepUnderWayIsTakenBackWithItsTables) {
    struct Case {
        const char* name;
        bool under_way;    // a command that changes the tables has its step open
        bool kept_before;  // a command kept the tables before the finished edit
    };
    const Case cases[] = {
        {"a finished edit, nothing under way", false, false},
        {"a change of the tables under way", true, false},
        {"under way, tables kept since before the finished edit", true, true},
    };
    for (const Case& c : cases) {
        SetUp();
        line();
        end_undo_step(store.undo_step_current);
        // Optionals let the row decide whether these objects exist and when they end. The outer
        // one starts before the finished edit and is ended last, after the open scope.
        std::optional<TablesKept> outer;
        if (c.kept_before) outer.emplace();
        {
            // The user's last finished edit: layer 2 named, a line on it.
            EditScope scope(EditKind::new_objects, false, Tables::kept);
            // In the third row the outer copy of the tables was made before this name was set.
            // Going back to that copy would lose "Elektro", which belongs to the finished step.
            state.layers.layer_names[2] = "Elektro";
            line();
        }
        ASSERT_EQ(store.undo_step_current, 2) << c.name;
        std::optional<EditScope> open;
        if (c.under_way) {
            // Starts step 3 and leaves it open while the emergency save runs.
            open.emplace(EditKind::new_objects, false, Tables::kept);
            state.layers.layer_names[2] = "Moebel";
            state.layers.layer_names[3] = "Neu";
            state.layers.layer_protect[2][0] = 1;
            state.sheet.drawing_scale = 50;
            line();
        }
        emergency_save();
        EXPECT_EQ(store.undo_step_current, 2) << c.name;
        // The lines of steps 1 and 2; the one from step 3 went with its step.
        EXPECT_EQ(live_when_written, 2) << c.name;
        EXPECT_EQ(state.layers.layer_names[2], "Elektro") << c.name;
        EXPECT_EQ(state.layers.layer_names[3], "") << c.name;
        EXPECT_EQ(state.layers.layer_protect[2][0], 0) << c.name;
        EXPECT_EQ(state.sheet.drawing_scale, 100) << c.name;
        // The command's end after the copy changes nothing of it.
        open.reset();
        EXPECT_EQ(state.layers.layer_names[2], "Elektro") << c.name;
        EXPECT_EQ(state.sheet.drawing_scale, 100) << c.name;
        outer.reset();
        take_shown_messages();
        // SetUp does not empty the diagnostic entries itself, and a later test counts them.
        take_diagnostic_entries();
    }
}

// The copy must outlive the program: after the drawing's folder come the
// drawing folder of the settings and then the home folder, never the
// private temporary folder.
TEST_F(IntegrityTest, WriterFailureFallsBackToFoldersThatSurvive) {
    QTemporaryDir drawings;
    ASSERT_TRUE(drawings.isValid());
    // The slash at the end must not appear twice in the expected path; another test sets the
    // folder without one.
    settings.paths.path_drawings = drawings.path().toStdString() + "/";
    const std::string first = folder.path().toStdString() + "/Notsicherung.zkz";
    const std::string in_settings = drawings.path().toStdString() + "/Notsicherung.zkz";
    const std::string in_home = QDir::homePath().toStdString() + "/Notsicherung.zkz";
    struct Case {
        std::vector<std::string> failing;
        std::vector<std::string> tried;
        std::string saved;
    };
    const Case cases[] = {
        {{first}, {first, in_settings}, in_settings},
        {{first, in_settings}, {first, in_settings, in_home}, in_home},
    };
    for (const Case& c : cases) {
        // An emergency save leaves this at 1 and a second save does nothing, so it is put back for
        // the next row.
        state.ops.skip_preview_picture = 0;
        closed = 0;
        line();
        written.clear();
        services.write_emergency_file = [&](const std::string& path) -> bool {
            written.push_back(path);
            // The writer fails by throwing here, where another test returns false. Either way the
            // save has to go on to the next folder, and a thrown text ends up in the diagnostic
            // entries.
            if (std::find(c.failing.begin(), c.failing.end(), path) != c.failing.end())
                throw std::runtime_error("disk full");
            return true;
        };
        emergency_save_and_quit();
        EXPECT_EQ(written, c.tried);
        const auto faults = take_diagnostic_entries();
        EXPECT_EQ(faults.size(), c.failing.size());
        for (const DiagnosticEntry& f : faults) EXPECT_EQ(f, (DiagnosticEntry{"emergency save: writer", "disk full"}));
        // rfind with position 0 matches only at the start, so npos means that the path does not
        // begin with the temporary folder.
        for (const std::string& w : written) EXPECT_EQ(w.rfind(temp_folder(), 0), std::string::npos) << w;
        const auto shown = take_shown_messages();
        ASSERT_EQ(shown.size(), 2u);
        // The message names the first path tried and the one that worked. In the second row the
        // failed folder of the settings is not mentioned.
        EXPECT_EQ(shown[1], "Die Notsicherung konnte nicht unter " + first + " gespeichert werden. Sie wurde unter " +
                                c.saved + " gespeichert.");
        EXPECT_EQ(closed, 1);
    }
    // The settings are global, and other tests here expect no drawing folder to be set.
    settings.paths.path_drawings.clear();
}

TEST_F(IntegrityTest, FailedEmergencySaveIsReported) {
    line();
    writer_succeeds = false;
    emergency_save_and_quit();
    // Two attempts, the drawing's folder and the home folder: with no drawing folder in the
    // settings that step is left out.
    EXPECT_EQ(written.size(), 2u);
    const auto shown = take_shown_messages();
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_NE(shown[1].find("Die Notsicherung der Zeichnung ist fehlgeschlagen!"), std::string::npos);
}

TEST_F(IntegrityTest, EmergencyFileNameFollowsTheDrawing) {
    EXPECT_EQ(emergency_file_name(), folder.path().toStdString() + "/Notsicherung.zkz");
    // The folder does not exist. With no drawing folder in the settings the home folder is next,
    // and once one is set it comes before home.
    drawing = folder.path().toStdString() + "/no such folder/plan.zkz";
    EXPECT_EQ(emergency_file_name(), QDir::homePath().toStdString() + "/Notsicherung.zkz");
    settings.paths.path_drawings = folder.path().toStdString();
    EXPECT_EQ(emergency_file_name(), folder.path().toStdString() + "/Notsicherung.zkz");
    settings.paths.path_drawings.clear();
    drawing.clear();  // never saved: the working folder
    EXPECT_EQ(emergency_file_name(), "Notsicherung.zkz");
}

}  // namespace
