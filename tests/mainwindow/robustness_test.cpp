// The started program when memory runs out in the middle of a command, when
// a drawing's file ends early, when an interrupted save left its temporary
// copy behind, and when the save question is cancelled.

#include <gtest/gtest.h>

#include <new>
#include <string>
#include <tuple>
#include <vector>

#include <QAction>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include "files/drawing_writer.h"
#include "main_window_fixture.h"
#include "mainwindow/command_guard.h"
#include "model/creators.h"
#include "model/edit_scope.h"
#include "model/undo.h"
#include "platform/diagnostics.h"
#include "platform/large_block.h"

using namespace zk;
using zk::test::MainWindowTest;

namespace {

using Line = std::tuple<double, double, double, double>;

QByteArray file_bytes(const std::string& path) {
    QFile f(to_qstring(path));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool exists(const std::string& path) { return QFileInfo::exists(to_qstring(path)); }

class RobustnessTest : public MainWindowTest {
protected:
    void SetUp() override {
        MainWindowTest::SetUp();
        ASSERT_NE(start(), nullptr);
        ASSERT_TRUE(folder.isValid());
    }
    void TearDown() override {
        set_large_block_limit(0);
        MainWindowTest::TearDown();
    }

    std::string path(const std::string& name) const { return from_qstring(folder.path()) + "/" + name; }

    void run(const char* action) {
        QAction* a = window->action(action);
        ASSERT_NE(a, nullptr) << action;
        a->trigger();
    }

    void draw_lines(int n) {
        begin_undo_step();
        for (int i = 0; i < n; ++i) stamp_new_object(add_line_object(0, i, 10, i + 50, 80));
        state.document.drawing_modified = 1;
    }

    static std::vector<Line> lines() {
        std::vector<Line> out;
        for (int32_t p = 1; p <= store.object_count; ++p) {
            if (!is_object_live(p) || get_object_kind(p) != kind_line) continue;
            const TLineData* l = record_at<TLineData>(p);
            out.emplace_back(l->x1, l->y1, l->x2, l->y2);
        }
        return out;
    }

    QTemporaryDir folder;
};

// "D&uplizieren" on more lines than the store has room for, with no memory
// left for it to grow: the command ends without taking the program down,
// the drawing is the one from before the command (also in the emergency
// copy), and the user reads what happened.
TEST_F(RobustnessTest, DuplicateThatCannotGrowTheStoreLeavesTheDrawingAsItWas) {
    window->drawing_file_name = path("plan.zkz");
    draw_lines(20000);  // the copies pass the line table's first growth step
    run("Alles1");
    const std::vector<Line> before = lines();
    ASSERT_EQ(before.size(), 20000u);
    take_shown_messages();
    set_large_block_limit(large_block_bytes() + memory_reserve_bytes());

    run("Duplizieren1");
    set_large_block_limit(0);

    EXPECT_EQ(lines(), before);
    // No redo brings the half-made copies back: they are gone from the store.
    EXPECT_EQ(store.undo_step_newest, store.undo_step_current);
    EXPECT_EQ(store.object_positions_used, 20000);
    EXPECT_EQ(take_shown_messages(),
              std::vector<std::string>{"Schwerwiegender Systemfehler! Der Plan wird unter " + path("Notsicherung.zkz") +
                                       " gespeichert und das Programm beendet!"});
    EXPECT_EQ(take_diagnostic_entries(),
              (std::vector<DiagnosticEntry>{{"Duplizieren1", "Arbeitsspeicher erschöpft"}}));
    EXPECT_TRUE(exists(path("Notsicherung.zkz")));
    EXPECT_EQ(state.document.drawing_modified, 0);  // the copy holds it: closing asks nothing
}

// A command that runs out of memory anywhere else: its half-done edit is
// taken back, the drawing stays as it was and the program goes on.
TEST_F(RobustnessTest, ACommandThatRunsOutOfMemoryIsTakenBackWhole) {
    draw_lines(3);
    set_object_selected(2, 1);
    state.selection.something_selected = 1;
    state.document.drawing_modified = 0;
    const std::vector<Line> before = lines();
    const int8_t step = store.undo_step_current;

    run_guarded("new objects", [] {
        EditScope scope(EditKind::new_objects);
        stamp_new_object(add_line_object(0, 1, 2, 3, 4));
        throw std::bad_alloc();
    });
    run_guarded("in place", [] {
        EditScope scope(EditKind::in_place);
        for (int32_t p = 1; p <= store.object_count; ++p)
            if (is_object_live(p) && is_object_selected(p)) record_at<TLineData>(p)->x1 = 999;
        throw std::bad_alloc();
    });

    EXPECT_EQ(lines(), before);
    EXPECT_EQ(store.undo_step_current, step);
    EXPECT_EQ(store.undo_step_newest, step);
    EXPECT_EQ(state.document.drawing_modified, 0);
    EXPECT_EQ(take_shown_messages(), std::vector<std::string>(2, msg_out_of_memory));
    EXPECT_EQ(take_diagnostic_entries(),
              (std::vector<DiagnosticEntry>{{"new objects", "Arbeitsspeicher erschöpft"},
                                            {"in place", "Arbeitsspeicher erschöpft"}}));
    EXPECT_TRUE(window->isVisible());
}

// A save killed between writing its temporary copy and renaming it leaves
// "plan.ZKZ.XXXXXX" beside the drawing; the next save removes it, and
// nothing else.
TEST_F(RobustnessTest, TheNextSaveRemovesTheCopyAnInterruptedSaveLeft) {
    draw_lines(2);
    script_file_dialog_answers({path("plan.ZKZ")});
    run("Sichernunter1");
    const std::vector<std::string> strays = {path("plan.ZKZ.qWeRt9"), path("plan.ZKZ.AbCdEf")};
    const std::vector<std::string> kept = {path("plan.ZKZ.bak"), path("plan.ZKZ.AbC_Ef"), path("other.ZKZ.AbCdEf"),
                                           path("plan.ZKZ.AbCdEfG")};
    for (const std::string& f : strays) ASSERT_TRUE(QFile::copy(to_qstring(path("plan.ZKZ")), to_qstring(f)));
    for (const std::string& f : kept) ASSERT_TRUE(QFile::copy(to_qstring(path("plan.ZKZ")), to_qstring(f)));

    stamp_new_object(add_line_object(0, 7, 7, 8, 8));
    state.document.drawing_modified = 1;
    run("Sichern1");

    EXPECT_EQ(state.document.drawing_modified, 0);
    for (const std::string& f : strays) EXPECT_FALSE(exists(f)) << f;
    for (const std::string& f : kept) EXPECT_TRUE(exists(f)) << f;
}

// A drawing whose file ends after its header and a few records: what was
// there is loaded, the user is told that the drawing is incomplete, and
// "Zeichnung speichern" cannot write the part over the whole.
TEST_F(RobustnessTest, ADrawingCutOffIsLoadedAsFarAsItGoesAndItsFileStays) {
    draw_lines(5);
    script_file_dialog_answers({path("whole.ZKZ")});
    run("Sichernunter1");
    const QByteArray whole = file_bytes(path("whole.ZKZ"));
    // Cut in the middle of the fourth line's record.
    const std::string cut = path("cut.ZKZ");
    int markers = 0;
    qsizetype at = whole.size();
    for (qsizetype i = whole.size() - 1; i > 0; --i) {
        if (whole.mid(i, 3) == "{|}" && ++markers == 4) {
            at = i - 10;
            break;
        }
    }
    {
        QFile f(to_qstring(cut));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(whole.left(at));
    }
    const QByteArray cut_bytes = file_bytes(cut);
    run("Neu1");
    take_shown_messages();

    script_file_dialog_answers({cut});
    run("ffnen1");

    const auto shown = take_shown_messages();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_NE(shown[0].find("Die Zeichnung ist unvollständig"), std::string::npos) << shown[0];
    EXPECT_GE(lines().size(), 1u);
    EXPECT_LT(lines().size(), 5u);
    EXPECT_FALSE(window->action("Sichern1")->isEnabled());
    run("Sichern1");
    EXPECT_EQ(file_bytes(cut), cut_bytes);
}

// With "Autosave loeschen" on, the recent-files command deletes the open
// drawing's autosave only after a save or a deliberate "Nein"; after
// "Abbrechen" the drawing stays modified and keeps its autosave.
TEST_F(RobustnessTest, TheAutosaveStaysWhenTheSaveQuestionIsCancelled) {
    draw_lines(1);
    script_file_dialog_answers({path("other.ZKZ")});
    run("Sichernunter1");
    const std::string autosave = path("a_autosave.ZKZ");
    ASSERT_TRUE(QFile::copy(to_qstring(path("other.ZKZ")), to_qstring(autosave)));
    state.settings.autosave_delete_on_close = 1;
    state.document.autosave_file_name = autosave;
    stamp_new_object(add_line_object(0, 3, 3, 4, 4));
    state.document.drawing_modified = 1;

    script_message_answers({MessageResult::Cancel});
    run("Datei11");
    EXPECT_TRUE(exists(autosave));
    EXPECT_EQ(state.document.drawing_modified, 1);

    script_message_answers({MessageResult::No});
    run("Datei11");
    EXPECT_FALSE(exists(autosave));
    take_shown_messages();
}

}  // namespace
