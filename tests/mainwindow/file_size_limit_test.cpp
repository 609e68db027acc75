// The started program under a file size limit (ulimit -f) below the size of
// its drawing: the save, the save as, the automatic save and the DXF export
// each fail with the cause said, the old file stays as it was, and the
// program goes on (the system's signal for a write past the limit would end
// it). The program is this test program started again as the window (the
// child below), its limit set before it starts, as the shell's ulimit sets
// it.

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <csignal>
#include <cstdio>
#include <string>

#include "../files/file_test_support.h"
#include "child_program.h"
#include "exchange/dxf_writer.h"
#include "files/drawing_writer.h"
#include "main_window_fixture.h"
#include "model/edits/creators.h"
#include "model/edits/undo.h"
#include "model/state/services.h"
#include "platform/clock.h"
#include "view_lines.h"

namespace zk::test {
namespace {

constexpr const char* folder_variable = "ZK_FILE_SIZE_LIMIT_FOLDER";
// The limit, in bytes: a drawing of the child's lines takes ten times more.
constexpr rlim_t limit_bytes = 256 * 1024;

QString in(const QString& folder, const char* name) { return QDir(folder).filePath(name); }

// ---- the child: the started window under the limit

class FileSizeLimitChild : public MainWindowTest {};

TEST_F(FileSizeLimitChild, WritesEveryRouteWhenStartedByTheTest) {
    const QString folder = QString::fromLocal8Bit(qgetenv(folder_variable));
    if (folder.isEmpty()) GTEST_SKIP() << "started by FileSizeLimit only";
    ASSERT_NE(start(), nullptr);
    ASSERT_TRUE(open_drawing_by_name(*window, from_qstring(in(folder, "plan.ZKZ"))));
    begin_undo_step();
    for (int i = 0; i < 60000; ++i)
        stamp_new_object(add_view_line(0, i % 400, 10 + i / 400, i % 400 + 30, 40 + i / 400));
    state.document.drawing_modified = 1;
    const auto said = [](const char* route) {
        for (std::string m : take_shown_messages()) {
            for (char& c : m)
                if (c == '\r' || c == '\n') c = '|';
            std::printf("%s: %s\n", route, m.c_str());
        }
        std::fflush(stdout);
    };
    window->action("Sichern1")->trigger();
    said("save");
    script_file_dialog_answers({from_qstring(in(folder, "plan.ZKZ"))});
    script_message_answers({MessageResult::Yes});
    window->action("Sichernunter1")->trigger();
    said("save as");
    state.settings.autosave_enabled = 1;
    state.settings.autosave_interval = 1000;
    state.document.autosave_start_tick = tick_ms() - 5000;
    call_hook(services.autosave);
    said("autosave");
    script_file_dialog_answers({from_qstring(in(folder, "plan.DXF"))});
    script_message_answers({MessageResult::Yes});
    window->action("DXF2")->trigger();
    said("dxf");
    std::printf("goes on, %d objects\n", store.object_count);
    std::fflush(stdout);
}

// ---- the test

TEST(FileSizeLimit, EveryWriteSaysTheCauseKeepsTheOldFileAndTheProgramGoesOn) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    // The drawing's files as they were before: small, within the limit.
    fresh_drawing();
    begin_undo_step();
    stamp_new_object(add_view_line(0, 1, 2, 3, 4));
    for (const char* name : {"plan.ZKZ", "plan_autosave.ZKZ"}) ASSERT_TRUE(write_drawing_file(from_qstring(in(folder.path(), name))));
    ASSERT_TRUE(export_dxf_file(from_qstring(in(folder.path(), "plan.DXF"))));
    const auto bytes = [&](const char* name) {
        QFile f(in(folder.path(), name));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    const QByteArray drawing = bytes("plan.ZKZ"), autosave = bytes("plan_autosave.ZKZ"), dxf = bytes("plan.DXF");

    QProcess child;
    set_up_child(child, "FileSizeLimitChild.*", {QString(folder_variable) + "=" + folder.path()});
    child.setProcessChannelMode(QProcess::SeparateChannels);
    // As "ulimit -f" sets it: the child starts with it, its signal at its default.
    child.setChildProcessModifier([] {
        rlimit limit{};
        getrlimit(RLIMIT_FSIZE, &limit);
        limit.rlim_cur = limit_bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
        std::signal(SIGXFSZ, SIG_DFL);
    });
    child.start();
    ASSERT_TRUE(child.waitForStarted(30000));
    ASSERT_TRUE(child.waitForFinished(240000));
    const QString out = QString::fromUtf8(child.readAllStandardOutput());
    EXPECT_EQ(child.exitStatus(), QProcess::NormalExit) << child.readAllStandardError().toStdString();
    EXPECT_EQ(child.exitCode(), 0) << out.toStdString();
    EXPECT_TRUE(out.contains("goes on, ")) << out.toStdString();
    const std::string cause = "Die Datei wäre größer, als dieses System dem Programm zu schreiben erlaubt.";
    for (const char* route : {"save", "save as", "autosave"}) {
        const std::string line = std::string(route) +
                                 ": Fehler beim Speichern aufgetreten!||||" + cause + "||||Die bisherige Datei ist unverändert.";
        EXPECT_TRUE(out.contains(QString::fromStdString(line))) << route << "\n" << out.toStdString();
    }
    EXPECT_TRUE(out.contains(QString::fromStdString("dxf: DXF-Export-Error 3|" + cause))) << out.toStdString();
    EXPECT_EQ(bytes("plan.ZKZ"), drawing);
    EXPECT_EQ(bytes("plan_autosave.ZKZ"), autosave);
    EXPECT_EQ(bytes("plan.DXF"), dxf);
    // Nothing of the writes stays beside them: the backups of the old files only.
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden).join(" | ").toStdString(),
              "plan.BAK | plan.DXF | plan.ZKZ | plan_autosave.BAK | plan_autosave.ZKZ");
}

}  // namespace
}  // namespace zk::test
