// A save that fails says why, leaves the old file as it was and leaves
// nothing set that would keep the next save from running.

#include <gtest/gtest.h>

#include <cerrno>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include "file_test_support.h"
#include "files/document_files.h"
#include "files/drawing_reader.h"
#include "files/drawing_writer.h"
#include "model/edits/creators.h"
#include "model/edits/undo.h"
#include "platform/message.h"
#include "view_lines.h"

namespace zk {
namespace {

QByteArray file_bytes(const std::string& path) {
    QFile f(QString::fromStdString(path));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

std::string failed_text(const std::string& cause, bool old_file) {
    return "Fehler beim Speichern aufgetreten!\r\n\r\n" + cause + "\r\n\r\n" +
           (old_file ? "Die bisherige Datei ist unverändert." : "Es wurde keine Datei angelegt.");
}

bool run(const QString& program, const QStringList& args) { return QProcess::execute(program, args) == 0; }

class FailedSave : public ::testing::Test {
protected:
    void SetUp() override {
        test::fresh_drawing();
        take_shown_messages();
        begin_undo_step();
        ASSERT_TRUE(dir.isValid());
    }
    void TearDown() override {
        if (!mounted.empty()) run("umount", {QString::fromStdString(mounted)});
        if (!immutable.isEmpty()) run("chattr", {"-i", immutable});
    }
    void draw(int lines, int from = 0) {
        for (int i = from; i < from + lines; ++i) stamp_new_object(test::add_view_line(0, i, 1, i + 5, 2));
    }
    // A small file system of its own at dir/name, or none (no rights to mount here).
    std::string mount_small_disk(const char* name, int kilobytes) {
        const QString at = dir.filePath(name);
        QDir().mkpath(at);
        if (!run("mount", {"-t", "tmpfs", "-o", QString("size=%1k").arg(kilobytes), "tmpfs", at})) return {};
        mounted = at.toStdString();
        return mounted;
    }
    // After the failure: the flags are down and a save elsewhere works.
    void expect_next_save_works() {
        EXPECT_EQ(state.ops.file_io_active, 0);
        const std::string elsewhere = dir.filePath("elsewhere.zkz").toStdString();
        EXPECT_TRUE(write_drawing_file(elsewhere));
        EXPECT_TRUE(take_shown_messages().empty());
        EXPECT_TRUE(is_good_drawing_file(elsewhere));
    }

    QTemporaryDir dir;
    std::string mounted;
    QString immutable;
};

TEST_F(FailedSave, AMissingFolderIsNamed) {
    draw(3);
    const std::string folder = dir.filePath("nicht da").toStdString();
    EXPECT_FALSE(write_drawing_file(folder + "/plan.zkz"));
    EXPECT_EQ(take_shown_messages(),
              std::vector<std::string>{failed_text("Der Ordner \"" + folder + "\" existiert nicht.", false)});
    EXPECT_FALSE(QDir(QString::fromStdString(folder)).exists());
    expect_next_save_works();
}

TEST_F(FailedSave, AReadOnlyFolderIsNamedAndTheOldFileStays) {
    draw(2);
    const QString folder = dir.filePath("gesperrt");
    ASSERT_TRUE(QDir().mkpath(folder));
    const std::string target = (folder + "/plan.zkz").toStdString();
    ASSERT_TRUE(write_drawing_file(target));
    const QByteArray old_file = file_bytes(target);
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner);
    if (QFile probe(folder + "/probe"); probe.open(QIODevice::WriteOnly)) {
        // Permissions do not hold the super-user back; the immutable flag does.
        probe.close();
        probe.remove();
        if (!run("chattr", {"+i", folder})) GTEST_SKIP() << "no way to make a folder unwritable here";
        immutable = folder;
    }
    draw(50, 10);
    EXPECT_FALSE(write_drawing_file(target));
    EXPECT_EQ(take_shown_messages(), std::vector<std::string>{failed_text(
                                         "Der Ordner \"" + folder.toStdString() + "\" ist schreibgeschützt.", true)});
    EXPECT_EQ(file_bytes(target), old_file);
    expect_next_save_works();
}

TEST_F(FailedSave, AReadOnlyFileSystemIsNamedAndTheOldFileStays) {
    const std::string disk = mount_small_disk("nurlesen", 1024);
    if (disk.empty()) GTEST_SKIP() << "no file system can be mounted here";
    const std::string target = disk + "/plan.zkz";
    draw(2);
    ASSERT_TRUE(write_drawing_file(target));
    const QByteArray old_file = file_bytes(target);
    ASSERT_TRUE(run("mount", {"-o", "remount,ro", QString::fromStdString(disk)}));
    draw(5, 10);
    EXPECT_FALSE(write_drawing_file(target));
    EXPECT_EQ(take_shown_messages(), std::vector<std::string>{failed_text(
                                         "Der Datenträger des Ordners \"" + disk + "\" ist schreibgeschützt.", true)});
    EXPECT_EQ(file_bytes(target), old_file);
    expect_next_save_works();
}

TEST_F(FailedSave, AFullDiskIsNamedAndTheOldFileStays) {
    const std::string disk = mount_small_disk("voll", 256);
    if (disk.empty()) GTEST_SKIP() << "no file system can be mounted here";
    const std::string target = disk + "/plan.zkz";
    draw(2);
    ASSERT_TRUE(write_drawing_file(target));
    const QByteArray old_file = file_bytes(target);
    {
        // What is left of the disk is taken up.
        QFile filler(QString::fromStdString(disk + "/filler"));
        ASSERT_TRUE(filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
        const QByteArray block(4096, 'x');
        while (filler.write(block) == block.size()) {
        }
    }
    draw(2000, 10);  // far more than a few free bytes
    EXPECT_FALSE(write_drawing_file(target));
    EXPECT_EQ(take_shown_messages(), std::vector<std::string>{failed_text("Der Datenträger ist voll.", true)});
    EXPECT_EQ(file_bytes(target), old_file);
    EXPECT_EQ(QDir(QString::fromStdString(disk)).entryList(QDir::Files | QDir::Hidden),
              (QStringList{"filler", "plan.zkz"}));
    expect_next_save_works();
    // With room again the same file is saved.
    QFile::remove(QString::fromStdString(disk + "/filler"));
    EXPECT_TRUE(write_drawing_file(target));
    EXPECT_TRUE(take_shown_messages().empty());
    EXPECT_NE(file_bytes(target), old_file);
}

// The cause as the system reports it, where the folder itself gives no sign.
TEST_F(FailedSave, TheSystemsErrorNumberNamesTheCause) {
    const std::string target = dir.filePath("plan.zkz").toStdString();
    const struct {
        int error;
        SaveFailure cause;
    } cases[] = {
        {ENOSPC, SaveFailure::disk_full},      {EDQUOT, SaveFailure::disk_full},
        {EROFS, SaveFailure::read_only_file_system}, {EACCES, SaveFailure::read_only_folder},
        {EPERM, SaveFailure::read_only_folder}, {ENOMEM, SaveFailure::out_of_memory},
        {EIO, SaveFailure::unknown},            {0, SaveFailure::unknown},
    };
    for (const auto& c : cases) EXPECT_EQ(save_failure_cause(target, c.error), c.cause) << c.error;
    // A missing folder is one whatever the number says.
    EXPECT_EQ(save_failure_cause(dir.filePath("weg/plan.zkz").toStdString(), ENOSPC), SaveFailure::missing_folder);
}

// Save, Save as and the automatic save all go through the writer: a failure
// of one leaves nothing set, and a later save of the same drawing works.
TEST_F(FailedSave, AfterAFailedSaveTheNextSaveWorks) {
    draw(4);
    state.ops.skip_preview_picture = 0;  // written beside the preview, as the window saves
    const std::string target = dir.filePath("plan.zkz").toStdString();
    for (int round = 0; round < 3; ++round) {
        EXPECT_FALSE(write_drawing_file(dir.filePath("weg/plan.zkz").toStdString()));
        EXPECT_EQ(take_shown_messages().size(), 1u);
        EXPECT_EQ(state.ops.file_io_active, 0);
        EXPECT_EQ(state.ops.operation_busy, 0);
        EXPECT_TRUE(write_drawing_file(target));
        EXPECT_TRUE(take_shown_messages().empty());
    }
    test::fresh_drawing();
    ASSERT_TRUE(read_drawing_file(target));
    EXPECT_EQ(test::live_objects(), 4);
}

}  // namespace
}  // namespace zk
