// The document commands on the started window, with scripted answers for the
// save question, the file dialogs and the load-abort dialog.

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <tuple>

#include <QAction>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QMenu>
#include <QProcess>
#include <QTemporaryDir>

#include <sys/xattr.h>

#include "platform/clock.h"
#include "platform/diagnostics.h"

#include "files/document_files.h"
#include "files/drawing_format.h"
#include "main_window_fixture.h"
#include "mainwindow/command_guard.h"
#include "mainwindow/document_commands.h"
#include "mainwindow/load_abort_dialog.h"
#include "mainwindow/open_dialog.h"
#include "model/edits/creators.h"
#include "model/edits/edit_scope.h"
#include "model/edits/undo.h"
#include "platform/large_block.h"
#include "render/text_rendering.h"
#include "view_lines.h"
#include "test_paths.h"

using namespace zk;
using zk::test::MainWindowTest;

namespace {

using Line = std::tuple<double, double, double, double>;

QByteArray file_bytes(const std::string& path) {
    QFile f(to_qstring(path));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool exists(const std::string& path) { return QFileInfo::exists(to_qstring(path)); }

class DocumentCommandsTest : public MainWindowTest {
protected:
    void SetUp() override {
        MainWindowTest::SetUp();
        script_load_abort_answers({});
        ASSERT_NE(start(), nullptr);
        ASSERT_TRUE(folder.isValid());
    }
    void TearDown() override {
        script_load_abort_answers({});
        set_large_block_limit(0);
        MainWindowTest::TearDown();
    }

    std::string path(const std::string& name) const { return from_qstring(folder.path()) + "/" + name; }

    void run(const char* action) {
        QAction* a = window->action(action);
        ASSERT_NE(a, nullptr) << action;
        a->trigger();
    }

    // Lines drawn through the model, as a tool makes them.
    void draw_lines(int n, double offset = 0) {
        begin_undo_step();
        for (int i = 0; i < n; ++i) stamp_new_object(test::add_view_line(0, offset + i, 10, offset + i + 50, 80));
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

    // Saves the drawing under name through "Zeichnung speichern unter...".
    void save_as(const std::string& name) {
        script_file_dialog_answers({name});
        run("Sichernunter1");
        take_file_dialog_requests();
    }

    void open(const std::string& name) {
        script_file_dialog_answers({name});
        run("ffnen1");
        take_file_dialog_requests();
    }

    QTemporaryDir folder;
};

TEST_F(DocumentCommandsTest, NewDrawSaveAndReopenGivesTheSameObjects) {
    run("Neu1");
    EXPECT_TRUE(take_shown_messages().empty());  // nothing changed: no question
    EXPECT_FALSE(window->action("Sichern1")->isEnabled());
    EXPECT_EQ(window->windowTitle(), "Zelkora - <Neue Zeichnung>");
    EXPECT_EQ(drawing_info_cell(10, 1), QDate::currentDate().toString("dd.MM.yyyy").toStdString());  // "$ProjDatum"
    draw_lines(3);
    const std::vector<Line> drawn = lines();
    ASSERT_EQ(drawn.size(), 3u);

    save_as(path("plan"));
    const std::string saved = path("plan.ZKZ");
    EXPECT_TRUE(exists(saved));
    EXPECT_EQ(window->drawing_file_name, saved);
    EXPECT_EQ(window->windowTitle(), to_qstring("Zelkora - " + saved));
    EXPECT_TRUE(window->action("Sichern1")->isEnabled());
    EXPECT_EQ(state.document.drawing_modified, 0);
    EXPECT_EQ(settings.recent_files[0], saved);
    EXPECT_EQ(drawing_info_cell(11, 1), "plan.ZKZ");  // "$ProjDateiName"

    run("Neu1");
    EXPECT_TRUE(lines().empty());
    EXPECT_TRUE(window->drawing_file_name.empty());

    open(saved);
    EXPECT_TRUE(take_shown_messages().empty());
    EXPECT_EQ(lines(), drawn);
    EXPECT_EQ(window->drawing_file_name, saved);
    EXPECT_TRUE(window->action("Sichern1")->isEnabled());
    EXPECT_EQ(state.document.drawing_modified, 0);
    EXPECT_EQ(drawing_info_cell(11, 1), "plan.ZKZ");
    // The recent-file item opens it as well.
    EXPECT_TRUE(window->action("Datei11")->isVisible());
    EXPECT_EQ(window->action("Datei11")->text(), to_qstring(saved));
    run("Neu1");
    run("Datei11");
    EXPECT_EQ(lines(), drawn);
}

TEST_F(DocumentCommandsTest, SaveAsKeepsATypedEndingAndAddsTheDrawingSuffixAfterIt) {
    ASSERT_TRUE(QDir(folder.path()).mkpath("v1.2"));
    struct Case {
        std::string chosen, written;
    };
    for (const Case& c : {Case{"x.dxf", "x.dxf.ZKZ"}, Case{"y", "y.ZKZ"}, Case{"v1.2/z", "v1.2/z.ZKZ"},
                          Case{"w.json", "w.json.ZKZ"}, Case{"k.zkz", "k.zkz"}}) {
        SCOPED_TRACE(c.chosen);
        draw_lines(1);
        save_as(path(c.chosen));
        EXPECT_TRUE(exists(path(c.written)));
        EXPECT_EQ(window->drawing_file_name, path(c.written));
    }
    // A cancelled dialog saves nothing and keeps the drawing changed.
    draw_lines(1);
    script_file_dialog_answers({});
    run("Sichernunter1");
    EXPECT_TRUE(window->save_cancelled);
    EXPECT_EQ(state.document.drawing_modified, 1);
}

// A drawing read from a file of the older format is saved as ".ZKZ" beside
// it; another drawing of that name is replaced only after "Ja".
TEST_F(DocumentCommandsTest, SavingADrawingOfTheOlderFormatAsksBeforeItReplacesAnotherDrawing) {
    draw_lines(2);
    save_as(path("quelle"));
    ASSERT_TRUE(QFile::copy(to_qstring(path("quelle.ZKZ")), to_qstring(path("Haus.ZEI"))));
    open(path("Haus.ZEI"));
    ASSERT_EQ(window->drawing_file_name, path("Haus.ZEI"));
    const QByteArray other("eine andere Zeichnung");
    {
        QFile f(to_qstring(path("Haus.ZKZ")));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(other);
    }
    const std::string question = path("Haus.ZKZ") + " existiert bereits. Ersetzen?";
    draw_lines(1, 200);
    script_message_answers({MessageResult::No});
    run("Sichern1");
    EXPECT_EQ(take_shown_messages(), std::vector<std::string>{question});
    QFile kept(to_qstring(path("Haus.ZKZ")));
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_TRUE(kept.readAll() == other);
    EXPECT_EQ(window->drawing_file_name, path("Haus.ZEI"));
    EXPECT_EQ(state.document.drawing_modified, 1);

    script_message_answers({MessageResult::Yes});
    run("Sichern1");
    EXPECT_EQ(take_shown_messages(), std::vector<std::string>{question});
    EXPECT_TRUE(is_good_drawing_file(path("Haus.ZKZ")));
    EXPECT_EQ(window->drawing_file_name, path("Haus.ZKZ"));
    EXPECT_EQ(state.document.drawing_modified, 0);
    // The drawing's own file from now on: no more questions.
    draw_lines(1, 300);
    run("Sichern1");
    EXPECT_TRUE(take_shown_messages().empty());
    EXPECT_EQ(state.document.drawing_modified, 0);
}

TEST_F(DocumentCommandsTest, TheSaveQuestionOfNewCloseOpenAndRecentFilesAnswersYesNoCancel) {
    const std::string named = path("named.ZKZ");
    // The drawing that open and the recent file would bring: three lines.
    const std::string other = path("other.ZKZ");
    draw_lines(3, 500);
    save_as(other);
    ASSERT_EQ(settings.recent_files[0], other);
    struct Case {
        const char* command;
        MessageResult answer;
        std::vector<std::string> dialog;  // the save dialog of an unnamed drawing, or the open dialog
        bool drawing_kept;
        bool file_written;
    };
    const std::vector<Case> cases = {
        // Cancel keeps the changed drawing, and nothing opens.
        {"ffnen1", MessageResult::Cancel, {other}, true, false},
        {"Datei11", MessageResult::Cancel, {}, true, false},
        {"Neu1", MessageResult::Cancel, {}, true, false},
        {"Neu1", MessageResult::No, {}, false, false},
        {"Neu1", MessageResult::Yes, {named}, false, true},
        {"Neu1", MessageResult::Yes, {}, true, false},  // save dialog cancelled
        {"PlanSchlieen1", MessageResult::Cancel, {}, true, false},
        {"PlanSchlieen1", MessageResult::No, {}, false, false},
        {"PlanSchlieen1", MessageResult::Yes, {named}, false, true},
        {"PlanSchlieen1", MessageResult::Yes, {}, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.command) + " " + std::to_string(int(c.answer)) + " " +
                     std::to_string(c.dialog.size()));
        QFile::remove(to_qstring(named));
        state.document.drawing_modified = 0;
        run("Neu1");
        draw_lines(2);
        script_message_answers({c.answer});
        script_file_dialog_answers(c.dialog);
        run(c.command);
        EXPECT_EQ(take_shown_messages(), std::vector<std::string>{"Wollen Sie die aktuelle Zeichnung jetzt speichern?"});
        EXPECT_EQ(lines().size(), c.drawing_kept ? 2u : 0u);
        EXPECT_EQ(state.document.drawing_modified, c.drawing_kept ? 1 : 0);
        EXPECT_EQ(exists(named), c.file_written);
        EXPECT_TRUE(window->drawing_file_name.empty() || c.file_written);
        take_file_dialog_requests();
    }
}

TEST_F(DocumentCommandsTest, MergeAddsTheObjectsAndKeepsTheDrawingsOwnName) {
    draw_lines(3, 500);
    save_as(path("other.ZKZ"));
    const QByteArray other = file_bytes(path("other.ZKZ"));
    run("Neu1");
    draw_lines(2);
    save_as(path("main.ZKZ"));

    script_file_dialog_answers({path("other.ZKZ")});
    run("Zuladen1");
    EXPECT_EQ(take_file_dialog_requests().size(), 1u);
    EXPECT_TRUE(take_shown_messages().empty());  // no save question
    EXPECT_EQ(lines().size(), 5u);
    EXPECT_EQ(window->drawing_file_name, path("main.ZKZ"));
    EXPECT_EQ(state.document.drawing_modified, 1);
    EXPECT_EQ(state.ops.insert_mode, 0);
    // "Zeichnung speichern" writes the drawing, never the merged file.
    run("Sichern1");
    EXPECT_EQ(file_bytes(path("other.ZKZ")), other);
    run("Neu1");
    open(path("main.ZKZ"));
    EXPECT_EQ(lines().size(), 5u);
}

TEST_F(DocumentCommandsTest, EscapeDuringALoadContinuesOrDiscards) {
    draw_lines(1500);
    save_as(path("big.ZKZ"));
    const std::vector<Line> all = lines();
    run("Neu1");
    draw_lines(2, 9000);
    save_as(path("small.ZKZ"));
    const std::vector<Line> small = lines();

    // Esc is pressed once the reader has made some objects.
    const auto inner = drawing_file_hooks.process_events;
    bool pressed = false;
    drawing_file_hooks.process_events = [&] {
        if (!pressed && state.ops.loading_objects && lines().size() >= small.size() + 100) {
            state.ops.escape_key_down = 1;
            pressed = true;
        }
        if (inner) inner();
    };
    struct Case {
        const char* command;
        LoadAbortChoice choice;
    };
    for (const Case& c : {Case{"ffnen1", LoadAbortChoice::continue_loading}, Case{"ffnen1", LoadAbortChoice::discard_rest},
                          Case{"ffnen1", LoadAbortChoice::discard_all}, Case{"Zuladen1", LoadAbortChoice::discard_all}}) {
        SCOPED_TRACE(std::string(c.command) + " " + std::to_string(int(c.choice)));
        run("PlanSchlieen1");
        open(path("small.ZKZ"));
        ASSERT_EQ(lines(), small);
        pressed = false;
        script_load_abort_answers({c.choice});
        script_file_dialog_answers({path("big.ZKZ")});
        run(c.command);
        EXPECT_TRUE(pressed);
        EXPECT_TRUE(take_shown_messages().empty());
        const size_t n = lines().size();
        const bool merge = std::string(c.command) == "Zuladen1";
        switch (c.choice) {
            case LoadAbortChoice::continue_loading: EXPECT_EQ(lines(), all); break;
            case LoadAbortChoice::discard_rest:
                EXPECT_GE(n, 100u);
                EXPECT_LT(n, all.size());
                EXPECT_EQ(window->drawing_file_name, path("big.ZKZ"));
                break;
            case LoadAbortChoice::discard_all:
                // The merge takes back what it read; the open leaves an empty drawing.
                if (merge) {
                    EXPECT_EQ(lines(), small);
                    EXPECT_EQ(window->drawing_file_name, path("small.ZKZ"));
                } else {
                    EXPECT_EQ(n, 0u);
                    EXPECT_TRUE(window->drawing_file_name.empty());
                }
                break;
        }
    }
    drawing_file_hooks.process_events = inner;
}

TEST_F(DocumentCommandsTest, AutosaveWritesItsFileOnceTheIntervalHasPassed) {
    draw_lines(2);
    save_as(path("a.ZKZ"));
    const QByteArray saved = file_bytes(path("a.ZKZ"));
    draw_lines(1, 100);
    state.settings.autosave_enabled = 1;
    state.settings.autosave_interval = 60000;
    set_only_phase(1);
    state.tool.drag_in_progress = 0;
    const auto tool_start = [] { call_hook(services.autosave); };

    // Not yet due; then due but in the middle of a construction.
    state.document.autosave_start_tick = tick_ms();
    tool_start();
    EXPECT_FALSE(exists(path("a_autosave.ZKZ")));
    state.document.autosave_start_tick = tick_ms() - 61000;
    set_only_phase(0);
    tool_start();
    EXPECT_FALSE(exists(path("a_autosave.ZKZ")));

    set_only_phase(1);
    tool_start();
    ASSERT_TRUE(exists(path("a_autosave.ZKZ")));
    EXPECT_EQ(state.document.autosave_file_name, path("a_autosave.ZKZ"));
    EXPECT_EQ(window->drawing_file_name, path("a.ZKZ"));
    EXPECT_EQ(state.document.drawing_modified, 1);
    EXPECT_EQ(state.document.autosave_count, 1);
    EXPECT_EQ(file_bytes(path("a.ZKZ")), saved);
    EXPECT_GT(state.document.autosave_start_tick, tick_ms() - 5000);
    // The next one waits for the interval again.
    tool_start();
    EXPECT_EQ(state.document.autosave_count, 1);

    // The autosave file reads as the drawing.
    const std::vector<Line> drawn = lines();
    state.document.drawing_modified = 0;
    open(path("a_autosave.ZKZ"));
    EXPECT_EQ(lines(), drawn);
}

// A drawing whose name the file system just takes leaves no room for
// "_autosave": the copy's name is cut between characters, and it is written.
TEST_F(DocumentCommandsTest, AutosaveOfADrawingWithALongNameIsWrittenUnderAShorterName) {
    const std::string drawing = from_qstring(QString(125, QChar(0xE4))) + "a.ZKZ";        // 255 bytes
    const std::string copy = from_qstring(QString(121, QChar(0xE4))) + "_autosave.ZKZ";  // 255 bytes
    draw_lines(2);
    save_as(path(drawing));
    ASSERT_TRUE(exists(path(drawing)));
    draw_lines(1, 100);
    state.settings.autosave_enabled = 1;
    state.settings.autosave_interval = 1000;
    set_only_phase(1);
    state.tool.drag_in_progress = 0;
    state.document.autosave_start_tick = tick_ms() - 2000;
    call_hook(services.autosave);
    EXPECT_TRUE(take_shown_messages().empty());
    ASSERT_TRUE(exists(path(copy)));
    EXPECT_EQ(state.document.autosave_file_name, path(copy));
    const std::vector<Line> drawn = lines();
    state.document.drawing_modified = 0;
    open(path(copy));
    EXPECT_EQ(lines(), drawn);
}

TEST_F(DocumentCommandsTest, AutosaveOfAnUnnamedDrawingAsksForAName) {
    draw_lines(2);
    state.settings.autosave_enabled = 1;
    state.settings.autosave_interval = 1000;
    set_only_phase(1);
    struct Case {
        std::vector<std::string> answers;
        bool written;
    };
    for (const Case& c : {Case{{}, false}, Case{{path("u")}, true}}) {
        SCOPED_TRACE(c.written);
        state.document.autosave_start_tick = tick_ms() - 2000;
        script_file_dialog_answers(c.answers);
        call_hook(services.autosave);
        const std::vector<FileDialogRequest> asked = take_file_dialog_requests();
        ASSERT_EQ(asked.size(), 1u);
        EXPECT_EQ(asked[0].caption, "Automatisches Speichern...");
        // A name chosen here makes an ordinary save; the drawing stays marked as changed.
        EXPECT_EQ(exists(path("u.ZKZ")), c.written);
        EXPECT_FALSE(exists(path("u_autosave.ZKZ")));
        EXPECT_EQ(state.document.drawing_modified, 1);
        EXPECT_GT(state.document.autosave_start_tick, tick_ms() - 1000);
    }
    EXPECT_EQ(window->drawing_file_name, path("u.ZKZ"));
}

TEST_F(DocumentCommandsTest, AFailedSaveIsReportedKeepsTheDrawingAndTheOldFile) {
    ASSERT_TRUE(QDir(folder.path()).mkpath("locked"));
    const std::string target = path("locked/plan.ZKZ");
    draw_lines(2);
    save_as(target);
    const QByteArray old_file = file_bytes(target);
    ASSERT_FALSE(old_file.isEmpty());

    const QString locked = to_qstring(path("locked"));
    QFile::setPermissions(locked, QFile::ReadOwner | QFile::ExeOwner);
    bool immutable = false;
    if (QFile probe(locked + "/probe"); probe.open(QIODevice::WriteOnly)) {
        // Permissions do not hold the super-user back.
        probe.close();
        probe.remove();
        immutable = QProcess::execute("chattr", {"+i", locked}) == 0;
        if (!immutable) GTEST_SKIP() << "no way to make a folder unwritable here";
    }
    draw_lines(1, 300);
    run("Sichern1");
    EXPECT_EQ(take_shown_messages(),
              std::vector<std::string>{"Fehler beim Speichern aufgetreten!\r\n\r\nDer Ordner \"" + path("locked") +
                                       "\" ist schreibgeschützt.\r\n\r\nDie bisherige Datei ist unverändert."});
    EXPECT_EQ(state.document.drawing_modified, 1);
    EXPECT_EQ(file_bytes(target), old_file);
    // New with "Yes" keeps the drawing whose save failed.
    script_message_answers({MessageResult::Yes});
    run("Neu1");
    EXPECT_EQ(lines().size(), 3u);
    EXPECT_EQ(state.document.drawing_modified, 1);
    // And the window stays open.
    state.settings.save_on_exit = 1;
    script_message_answers({MessageResult::Yes});
    EXPECT_FALSE(window->close());
    take_shown_messages();
    // Each of the three failed saves noted that its backup could not be made.
    const auto faults = take_diagnostic_entries();
    EXPECT_EQ(faults.size(), 3u);
    for (const DiagnosticEntry& f : faults) EXPECT_EQ(f.where, "backup copy");

    if (immutable) QProcess::execute("chattr", {"-i", locked});
    QFile::setPermissions(locked, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    state.document.drawing_modified = 0;
}

TEST_F(DocumentCommandsTest, ABackupIsMadeOnlyFromAGoodPreviousFile) {
    state.settings.make_backup = 1;
    const std::string target = path("b.ZKZ");
    const std::string backup = path("b.BAK");
    draw_lines(1);
    save_as(target);
    EXPECT_FALSE(exists(backup));  // nothing to keep yet
    const QByteArray first = file_bytes(target);
    draw_lines(1, 50);
    run("Sichern1");
    EXPECT_EQ(file_bytes(backup), first);
    EXPECT_EQ(state.document.backup_file_name, backup);

    // A damaged file on the disk is not kept as backup: the good one stays.
    for (const QByteArray& junk : {QByteArray("not a drawing"), first.left(first.size() / 2)}) {
        QFile f(to_qstring(target));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(junk);
        f.close();
        draw_lines(1, 70);
        run("Sichern1");
        EXPECT_EQ(file_bytes(backup), first);
        EXPECT_TRUE(is_good_drawing_file(target));
    }

    // Without backups none is made.
    QFile::remove(to_qstring(backup));
    state.settings.make_backup = 0;
    draw_lines(1, 90);
    run("Sichern1");
    EXPECT_FALSE(exists(backup));
}

TEST_F(DocumentCommandsTest, AnOpenedBackupIsSavedOnlyUnderANewName) {
    state.settings.make_backup = 1;
    draw_lines(2);
    save_as(path("c.ZKZ"));
    draw_lines(1, 40);
    run("Sichern1");
    run("Neu1");
    open(path("c.BAK"));
    EXPECT_EQ(lines().size(), 2u);
    EXPECT_FALSE(window->action("Sichern1")->isEnabled());
}

TEST_F(DocumentCommandsTest, AFileThatCannotBeReadLeavesTheDrawingAsItWas) {
    draw_lines(2);
    save_as(path("d.ZKZ"));
    const QByteArray good = file_bytes(path("d.ZKZ"));
    // Where the settings sections begin: a file cut there has a whole header.
    ByteReader header_reader(std::string_view(good.constData(), size_t(good.size())));
    DrawingHeader header;
    bool fields_read = false;
    ASSERT_EQ(read_header(header_reader, header, fields_read), HeaderStatus::ok);
    const qsizetype sections_start = qsizetype(header_reader.pos());
    struct Case {
        std::string file;
        std::optional<QByteArray> bytes;  // none: the file does not exist
        std::string message;
    };
    const std::string no_drawing = "Datei enthält keine gültige Zeichnung oder ist defekt!";
    const std::string damaged = "Die gewählte Datei ist defekt und kann nicht verwendet werden.";
    const std::vector<Case> cases = {
        {"broken.ZKZ", QByteArray("garbage"), no_drawing},
        {"cut.ZKZ", good.left(12), damaged},
        {"sections.ZKZ", good.left(sections_start + 4), damaged},
        {"gone.ZKZ", std::nullopt, damaged},
        {"notes.txt", QByteArray("text"), no_drawing},
    };
    for (bool by_recent_list : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.file + (by_recent_list ? " (recent files)" : " (open dialog)"));
            QFile::remove(to_qstring(path(c.file)));
            if (c.bytes) {
                QFile f(to_qstring(path(c.file)));
                ASSERT_TRUE(f.open(QIODevice::WriteOnly));
                f.write(*c.bytes);
            }
            state.document.drawing_modified = 0;
            open(path("d.ZKZ"));
            // An unsaved change, which the user chose not to save.
            draw_lines(1, 100);
            script_message_answers({MessageResult::No});
            if (by_recent_list) {
                settings.recent_files[1] = path(c.file);
                run("Datei21");
            } else {
                open(path(c.file));
            }
            const std::vector<std::string> shown = take_shown_messages();
            ASSERT_EQ(shown.size(), 2u) << testing::PrintToString(shown);
            EXPECT_EQ(shown[1], c.message);
            EXPECT_EQ(lines().size(), 3u);
            EXPECT_EQ(state.document.drawing_modified, 1);
            EXPECT_EQ(window->drawing_file_name, path("d.ZKZ"));
            EXPECT_EQ(window->windowTitle(), to_qstring("Zelkora - " + path("d.ZKZ")));
            EXPECT_TRUE(window->action("Sichern1")->isEnabled());
            EXPECT_EQ(settings.recent_files[0], path("d.ZKZ"));
        }
    }
}

TEST_F(DocumentCommandsTest, RecentFilesMoveToTheFrontAndCompareCaseSensitively) {
    for (const char* name : {"f1.ZKZ", "f2.ZKZ", "f3.ZKZ", "plan.zkz"}) {
        draw_lines(1);
        save_as(path(name));
    }
    draw_lines(1);
    save_as(path("Plan.ZKZ"));  // another file on this system
    EXPECT_EQ(settings.recent_files[0], path("Plan.ZKZ"));
    EXPECT_EQ(settings.recent_files[1], path("plan.zkz"));
    open(path("f2.ZKZ"));
    const std::array<std::string, 6> expected = {path("f2.ZKZ"), path("Plan.ZKZ"), path("plan.zkz"),
                                                 path("f3.ZKZ"), path("f1.ZKZ"), ""};
    EXPECT_EQ(settings.recent_files, expected);
    EXPECT_TRUE(window->action("N2")->isVisible());
    EXPECT_TRUE(window->action("Datei51")->isVisible());
    EXPECT_FALSE(window->action("Datei61")->isVisible());
    EXPECT_EQ(window->action("Datei31")->text(), to_qstring(path("plan.zkz")));
}

TEST_F(DocumentCommandsTest, ExitCleanUpDeletesOnlyTheProgramsScratchFiles) {
    const std::vector<std::string> scratch = exit_scratch_file_names();
    ASSERT_FALSE(scratch.empty());
    const std::string beside = path("zelkora_1.png");
    for (const std::string& f : scratch) ASSERT_TRUE(write_file_atomically(f, "x"));
    ASSERT_TRUE(write_file_atomically(beside, "x"));
    for (const std::string& f : scratch) EXPECT_EQ(QFileInfo(to_qstring(f)).absolutePath(), to_qstring(temp_folder()));
    delete_temp_files_at_exit();
    for (const std::string& f : scratch) EXPECT_FALSE(exists(f));
    EXPECT_TRUE(exists(beside));
}

TEST_F(DocumentCommandsTest, PlaceholderTextsShowTheDrawingInformationAfterLoad) {
    set_drawing_info_value(9, "Neubau Lindenweg");  // "$ProjName"
    draw_lines(1);
    save_as(path("info.ZKZ"));
    run("Neu1");
    EXPECT_EQ(drawing_info_cell(9, 1), "");
    open(path("info.ZKZ"));
    state.display.resolve_placeholders = 1;
    state.text.text_lines[1] = "$ProjName";
    resolve_placeholder_line(measuring_canvas());
    EXPECT_EQ(state.text.text_lines[1], "Neubau Lindenweg");
    state.text.text_lines[1] = "$DateiName";
    resolve_placeholder_line(measuring_canvas());
    EXPECT_EQ(state.text.text_lines[1], "info.ZKZ");
}

// ---- the open dialog

TEST_F(DocumentCommandsTest, ThePreviewPanelShowsTheStoredPicture) {
    draw_lines(4);
    save_as(path("preview.ZKZ"));
    const std::string fixtures = std::string(ZK_FIXTURES_DIR) + "/drawings/";
    TOpenPLADialog dialog(window.get());
    EXPECT_EQ(dialog.testOption(QFileDialog::DontUseNativeDialog), true);
    EXPECT_EQ(dialog.PicturePanel->objectName(), "PicturePanel");
    struct Case {
        std::string file;
        bool picture;
    };
    for (const Case& c : {Case{path("preview.ZKZ"), true}, Case{fixtures + "old_version.zkz", false},
                          Case{fixtures + "corrupt_before_good.zkz", bool(read_preview_picture(fixtures + "corrupt_before_good.zkz"))},
                          Case{path("missing.ZKZ"), false}}) {
        SCOPED_TRACE(c.file);
        EXPECT_EQ(dialog.show_preview_of(to_qstring(c.file)), c.picture);
        EXPECT_EQ(dialog.preview_image->isVisibleTo(&dialog), c.picture);
        EXPECT_EQ(dialog.preview_caption->text(), c.picture ? QString() : QString("Kein Vorschaubild"));
    }
    EXPECT_FALSE(dialog.PrevievDataButton->isVisibleTo(&dialog));
}

TEST_F(DocumentCommandsTest, TheOpenCommandAsksThroughTheOpenDialogAtTheDrawingFolder) {
    settings.paths.path_drawings = from_qstring(folder.path()) + "/";
    draw_lines(1);
    save_as(path("e.ZKZ"));
    run("Neu1");
    script_file_dialog_answers({path("e.ZKZ")});
    run("ffnen1");
    const std::vector<FileDialogRequest> asked = take_file_dialog_requests();
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].kind, FileDialogKind::Open);
    EXPECT_EQ(asked[0].start_name, from_qstring(folder.path()) + "/");
    EXPECT_EQ(asked[0].filter, drawing_open_filter);
    EXPECT_EQ(settings.paths.path_drawings, from_qstring(folder.path()) + "/");
}

// ---- memory, stray copies, cut-off files, the autosave

// "D&uplizieren" on more lines than the store has room for, with no memory
// left for it to grow: the command ends without taking the program down,
// the drawing is the one from before the command (also in the emergency
// copy), and the user reads what happened.
TEST_F(DocumentCommandsTest, DuplicateThatCannotGrowTheStoreLeavesTheDrawingAsItWas) {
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
    // No redo brings the half-made copies back (the next step purges them).
    EXPECT_EQ(store.undo_step_newest, store.undo_step_current);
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
TEST_F(DocumentCommandsTest, ACommandThatRunsOutOfMemoryIsTakenBackWhole) {
    draw_lines(3);
    set_object_selected(2, 1);
    state.selection.something_selected = 1;
    state.document.drawing_modified = 0;
    const std::vector<Line> before = lines();
    const int8_t step = store.undo_step_current;

    run_guarded("new objects", [] {
        EditScope scope(EditKind::new_objects);
        stamp_new_object(test::add_view_line(0, 1, 2, 3, 4));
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
TEST_F(DocumentCommandsTest, TheNextSaveRemovesTheCopyAnInterruptedSaveLeft) {
    draw_lines(2);
    script_file_dialog_answers({path("plan.ZKZ")});
    run("Sichernunter1");
    // What a killed save leaves: the program's name and mark.
    const std::vector<std::string> strays = {path(".plan.ZKZ.zk~qWeRt9~"), path(".plan.ZKZ.zk~AbCdEf~")};
    // Copies of the user's (or an earlier version's), another drawing's
    // scratch copy, and a name that is none of the program's.
    const std::vector<std::string> kept = {path("plan.ZKZ.bak"), path("plan.ZKZ.qWeRt9"), path("plan.ZKZ.AbCdEf"),
                                           path(".other.ZKZ.zk~AbCdEf~"), path(".plan.ZKZ.zk~AbCdEfG~")};
    for (const std::string& f : strays) {
        ASSERT_TRUE(QFile::copy(to_qstring(path("plan.ZKZ")), to_qstring(f)));
        ::setxattr(f.c_str(), "user.zelkora", "scratch", 7, 0);
    }
    for (const std::string& f : kept) {
        ASSERT_TRUE(QFile::copy(to_qstring(path("plan.ZKZ")), to_qstring(f)));
        ::setxattr(f.c_str(), "user.zelkora", "scratch", 7, 0);
    }

    stamp_new_object(test::add_view_line(0, 7, 7, 8, 8));
    state.document.drawing_modified = 1;
    run("Sichern1");

    EXPECT_EQ(state.document.drawing_modified, 0);
    for (const std::string& f : strays) EXPECT_FALSE(exists(f)) << f;
    for (const std::string& f : kept) EXPECT_TRUE(exists(f)) << f;
}

// A drawing whose file ends after its header and a few records: what was
// there is loaded, the user is told that the drawing is incomplete, and
// "Zeichnung speichern" cannot write the part over the whole.
TEST_F(DocumentCommandsTest, ADrawingCutOffIsLoadedAsFarAsItGoesAndItsFileStays) {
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
TEST_F(DocumentCommandsTest, TheAutosaveStaysWhenTheSaveQuestionIsCancelled) {
    draw_lines(1);
    script_file_dialog_answers({path("other.ZKZ")});
    run("Sichernunter1");
    const std::string autosave = path("a_autosave.ZKZ");
    ASSERT_TRUE(QFile::copy(to_qstring(path("other.ZKZ")), to_qstring(autosave)));
    state.settings.autosave_delete_on_close = 1;
    state.document.autosave_file_name = autosave;
    stamp_new_object(test::add_view_line(0, 3, 3, 4, 4));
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
