// The program killed (SIGKILL) at random moments of a write: the save, the
// save as over an existing file, the automatic save and the DXF export over
// an existing file. The program is this test program started again as the
// window (the child below), which writes a drawing large enough that the
// kill falls inside the write. After every kill the file written stays
// whole (the old one or the new one), and once the same file is opened,
// saved or exported again the folder holds the user's files and the routes'
// results only: nothing of the killed write stays. And the same on a file
// system without nameless files that refuses the program's attribute (a
// stand-in library preloaded into the window): after every kill, the next
// open of the drawing leaves nothing of the killed write, the automatic
// copy's and the backup's included.
//
// ZK_KILLS sets the kills a route (default 8, 3 under the sanitizers; 50
// is the whole count).

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QThread>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <initializer_list>
#include <random>
#include <string>

#include "../files/file_test_support.h"
#include "child_program.h"
#include "exchange/dxf_writer.h"
#include "files/document_files.h"
#include "files/drawing_reader.h"
#include "files/drawing_writer.h"
#include "main_window_fixture.h"
#include "model/edits/creators.h"
#include "model/edits/undo.h"
#include "platform/large_block.h"
#include "view_lines.h"

namespace zk::test {
namespace {

constexpr const char* route_variable = "ZK_KILLED_WRITE_ROUTE";
constexpr const char* folder_variable = "ZK_KILLED_WRITE_FOLDER";
constexpr const char* home_variable = "ZK_KILLED_WRITE_HOME";

// Lines enough that a write takes a good part of a second.
constexpr int child_lines = 120000;

QString in(const QString& folder, const char* name) { return QDir(folder).filePath(name); }

// ---- the child: the started window, one write

class KilledWriteChild : public MainWindowTest {};

TEST_F(KilledWriteChild, WritesOnceWhenStartedByTheTest) {
    const QByteArray route = qgetenv(route_variable);
    if (route.isEmpty()) GTEST_SKIP() << "started by KilledWrites only";
    const QString folder = QString::fromLocal8Bit(qgetenv(folder_variable));
    ASSERT_NE(start(), nullptr);
    state.settings.make_backup = 1;
    // The drawing as the user has it: opened, then drawn on.
    ASSERT_TRUE(open_drawing_by_name(*window, from_qstring(in(folder, "plan.ZKZ"))));
    begin_undo_step();
    for (int i = 0; i < child_lines; ++i)
        stamp_new_object(add_view_line(0, i % 400, 10 + i / 400, i % 400 + 30, 40 + i / 400));
    state.document.drawing_modified = 1;
    // The user's program folder is the test's: a user has one, whichever
    // program started last.
    qputenv("ZELKORA_HOME", qgetenv(home_variable));
    std::fputs("begin\n", stdout);
    std::fflush(stdout);
    if (route == "save") {
        window->action("Sichern1")->trigger();
    } else if (route == "save as") {
        script_file_dialog_answers({from_qstring(in(folder, "plan.ZKZ"))});
        script_message_answers({MessageResult::Yes});
        window->action("Sichernunter1")->trigger();
    } else if (route == "autosave") {
        state.settings.autosave_enabled = 1;
        state.settings.autosave_interval = 1000;
        state.document.autosave_start_tick = tick_ms() - 5000;
        call_hook(services.autosave);
    } else if (route == "dxf") {
        script_file_dialog_answers({from_qstring(in(folder, "plan.DXF"))});
        window->action("DXF2")->trigger();
    }
    std::fputs("end\n", stdout);
    std::fflush(stdout);
}

// ---- the test

struct Route {
    const char* name;
    const char* result;  // the file the route writes
};

// Whole: a drawing the reader takes as complete, a DXF with its end.
bool whole(const QString& path) {
    if (path.endsWith(".DXF")) {
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly)) return false;
        const QByteArray bytes = f.readAll();
        return bytes.contains("  0\nSECTION\n  2\nENTITIES\n") && bytes.endsWith("  0\nEOF\n");
    }
    return is_good_drawing_file(from_qstring(path));
}

// The names the program's scratch copies have in the folder.
QStringList scratch_names(const QString& folder) {
    QStringList out;
    for (const QString& name : QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System))
        if (name.startsWith('.') && name.contains(".zk~")) out << name;
    return out;
}

class KilledWrites : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(folder.isValid());
        kills = std::getenv("ZK_KILLS") ? std::atoi(std::getenv("ZK_KILLS")) : (system_allocations_watched() ? 8 : 3);
        // The drawing and the files of the routes there before, and the user's own.
        fresh_drawing();
        begin_undo_step();
        stamp_new_object(add_view_line(0, 1, 2, 3, 4));
        ASSERT_TRUE(write_drawing_file(path("plan.ZKZ")));
        ASSERT_TRUE(write_drawing_file(path("plan_autosave.ZKZ")));
        ASSERT_TRUE(export_dxf_file(path("plan.DXF")));
        for (const char* own : {"plan.ZKZ.backup", "plan.ZKZ.AbC123", "plan.DXF.Kopie1"}) {
            QFile f(in(folder.path(), own));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write("meins");
        }
        fresh_drawing();
    }

    std::string path(const char* name) const { return from_qstring(in(folder.path(), name)); }

    // Starts the child for `route`; its stdout is read line by line.
    // `preload`: a library in front of the C library.
    void start_child(QProcess& child, const char* route, const char* preload = "") {
        set_up_child(child, "KilledWriteChild.*",
                     {QString(route_variable) + "=" + route, QString(folder_variable) + "=" + folder.path(),
                      QString(home_variable) + "=" + to_qstring(program_home())},
                     preload);
        child.setProcessChannelMode(QProcess::SeparateChannels);
        child.start();
        ASSERT_TRUE(child.waitForStarted(30000));
    }
    // Until the child printed `line`; false when it ended first.
    static bool wait_for(QProcess& child, const char* line, int ms) {
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < ms) {
            if (child.canReadLine()) {
                if (child.readLine().trimmed() == line) return true;
                continue;
            }
            if (child.state() != QProcess::Running) return false;
            child.waitForReadyRead(50);
        }
        return false;
    }

    // What the next save, open or export of the same file does first: the
    // replacement's clean-up (and the open's).
    void next_write_of(const Route& r) {
        const std::string target = path(r.result);
        if (QString(r.result).endsWith(".DXF")) {
            ASSERT_TRUE(export_dxf_file(target));
        } else {
            ASSERT_TRUE(read_drawing_file(target));
            ASSERT_TRUE(write_drawing_file(target));
            ASSERT_TRUE(make_backup_copy(target, from_qstring(QString::fromStdString(target).replace(".ZKZ", ".BAK"))));
        }
        fresh_drawing();
    }

    // How long one write of the route takes to its end.
    qint64 write_time(const Route& r, const char* preload = "") {
        QProcess child;
        start_child(child, r.name, preload);
        EXPECT_TRUE(wait_for(child, "begin", 120000)) << child.readAllStandardError().toStdString();
        QElapsedTimer t;
        t.start();
        EXPECT_TRUE(wait_for(child, "end", 120000)) << child.readAllStandardError().toStdString();
        const qint64 ms = t.elapsed();
        child.waitForFinished(120000);
        return ms;
    }
    // Kills the child of the route at a random moment of its write: whether
    // it had ended.
    bool kill_within(const Route& r, qint64 write_ms, std::mt19937& random, const char* preload = "") {
        QProcess child;
        start_child(child, r.name, preload);
        EXPECT_TRUE(wait_for(child, "begin", 120000)) << child.readAllStandardError().toStdString();
        QThread::msleep(std::uniform_int_distribution<qint64>(0, write_ms)(random));
        const bool finished = child.canReadLine() && child.readLine().trimmed() == "end";
        ::kill(pid_t(child.processId()), SIGKILL);
        child.waitForFinished(30000);
        return finished;
    }

    void kill_routes(std::initializer_list<Route> routes, unsigned series, const char* preload, const char* after_name,
                     const std::function<void(const Route&)>& after);

    QTemporaryDir folder;
    int kills = 8;
};

// Each route killed `kills` times at random moments of its write, `after`
// running after each kill: no torn file, and no scratch copy once it ran.
void KilledWrites::kill_routes(std::initializer_list<Route> routes, unsigned series, const char* preload,
                               const char* after_name, const std::function<void(const Route&)>& after) {
    std::mt19937 random(series);
    for (const Route& r : routes) {
        SCOPED_TRACE(r.name);
        // One write to its end: how long the route takes.
        const qint64 write_ms = write_time(r, preload);
        ASSERT_TRUE(whole(in(folder.path(), r.result)));
        int left_behind = 0, torn = 0, finished = 0;
        for (int k = 0; k < kills; ++k) {
            finished += kill_within(r, write_ms, random, preload) ? 1 : 0;
            if (!whole(in(folder.path(), r.result))) ++torn;
            left_behind += int(scratch_names(folder.path()).size());
            after(r);
            EXPECT_EQ(scratch_names(folder.path()), QStringList{}) << "after kill " << k;
        }
        std::printf("%s%s: %d kills within %lld ms of the write's start (%d after its end), %d torn files, "
                    "%d scratch copies left by a kill, none after the next %s\n",
                    r.name, *preload ? " without nameless files or the attribute" : "", kills,
                    static_cast<long long>(write_ms), finished, torn, left_behind, after_name);
        EXPECT_EQ(torn, 0);
    }
    // The user's own files are there as they were; beside them only the routes' results.
    QStringList all = QDir(folder.path()).entryList(QDir::Files | QDir::Hidden | QDir::System);
    all.sort();
    EXPECT_EQ(all.join(" | ").toStdString(),
              "plan.BAK | plan.DXF | plan.DXF.Kopie1 | plan.ZKZ | plan.ZKZ.AbC123 | plan.ZKZ.backup | "
              "plan_autosave.BAK | plan_autosave.ZKZ");
    for (const char* own : {"plan.ZKZ.backup", "plan.ZKZ.AbC123", "plan.DXF.Kopie1"}) {
        QFile f(in(folder.path(), own));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll(), "meins") << own;
    }
}

TEST_F(KilledWrites, EveryRouteLeavesAWholeFileAndNothingOfItsOwnAfterTheNextWrite) {
    kill_routes({{"save", "plan.ZKZ"}, {"save as", "plan.ZKZ"}, {"autosave", "plan_autosave.ZKZ"}, {"dxf", "plan.DXF"}},
                20261217, "", "write", [this](const Route& r) { next_write_of(r); });
}

TEST_F(KilledWrites, WithoutNamelessFilesOrTheAttributeTheNextOpenLeavesNothing) {
    const std::string stand_in = ZK_NO_NAMELESS_FILES;
    if (stand_in.empty()) GTEST_SKIP() << "the sanitizer's runtime must come first: nothing is preloaded";
    // The drawing opened again: nothing of any of its copies stays.
    kill_routes({{"save", "plan.ZKZ"}, {"autosave", "plan_autosave.ZKZ"}, {"save as", "plan.ZKZ"}}, 20261218,
                stand_in.c_str(), "open", [this](const Route&) {
                    ASSERT_TRUE(read_drawing_file(path("plan.ZKZ")));
                    fresh_drawing();
                });
}

}  // namespace
}  // namespace zk::test
