/*
 * Checks where the program and temporary folders lie, how shipped files reach the program folder,
 * and how a file is replaced as a whole. The tests build their inputs with put_file, mostly in
 * temporary folders of their own, and compare results through file_bytes. The install tests write
 * into the real program folder of the test run, so their files carry distinct names that keep them
 * apart. The environment and the umask belong to the whole process, so tests that change them put
 * the old values back.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <optional>

#include <sys/stat.h>

#include "platform/codepage.h"
#include "platform/folders.h"
#include "test_support.h"

namespace zk {
namespace {

// Creates missing parent folders and overwrites an existing file. A failed ASSERT_TRUE leaves only
// this helper, not the calling test.
void put_file(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// The marker keeps a file that cannot be opened apart from an empty one, so a comparison shows
// which it was.
QByteArray file_bytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// Sets or unsets an environment variable for one scope.
class EnvironmentOverride {
public:
    // The old value is saved before the change. Passing nullopt removes the variable, which is not
    // the same as setting it to an empty value.
    EnvironmentOverride(const char* name, std::optional<QByteArray> value) : name_(name) {
        if (qEnvironmentVariableIsSet(name)) old_ = qgetenv(name);
        if (value)
            qputenv(name, *value);
        else
            qunsetenv(name);
    }
    // Overrides in one scope are undone in reverse order, so even nested ones for the same name
    // end at the first value.
    ~EnvironmentOverride() {
        if (old_)
            qputenv(name_, *old_);
        else
            qunsetenv(name_);
    }

private:
    // Only the pointer is kept, so the name must outlive the object; the callers pass literals.
    const char* name_;
    // Empty if the variable was not set before, in which case the destructor unsets it.
    std::optional<QByteArray> old_;
};

TEST(Folders, ProgramFolderIsZelkoraHome) {
    // cleanPath removes things like a trailing slash from the expected path, so only the folder
    // itself is compared.
    EXPECT_EQ(program_folder(), from_qstring(QDir::cleanPath(to_qstring(test::program_home()))));
}

TEST(Folders, ProgramFolderFallsBackToTheConfigFolderAndIsCreated) {
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    const std::string base = from_qstring(root.path());
    // With this variable set the fallbacks would not be reached, so it stays unset for the whole
    // test.
    EnvironmentOverride home_override("ZELKORA_HOME", std::nullopt);
    {
        // The trailing slash is deliberate: the result must still have a single slash before
        // "zelkora".
        EnvironmentOverride config("XDG_CONFIG_HOME", QByteArray((base + "/config/").c_str()));
        EXPECT_EQ(program_folder(), base + "/config/zelkora");
    }
    {
        // Without XDG_CONFIG_HOME the folder is looked for in ".config" under HOME.
        EnvironmentOverride config("XDG_CONFIG_HOME", std::nullopt);
        EnvironmentOverride home("HOME", QByteArray((base + "/home").c_str()));
        EXPECT_EQ(program_folder(), base + "/home/.config/zelkora");
    }
    // The temporary folder started out empty, so it was the calls to program_folder that made both
    // folders.
    EXPECT_TRUE(QFileInfo(root.path() + "/config/zelkora").isDir());
    EXPECT_TRUE(QFileInfo(root.path() + "/home/.config/zelkora").isDir());
}

TEST(Folders, InstallShippedDataCopiesOnlyMissingFiles) {
    QTemporaryDir shipped;
    ASSERT_TRUE(shipped.isValid());
    put_file(shipped.path() + "/install_test_mine.ini", "shipped");
    put_file(shipped.path() + "/install_test_new.ini", "shipped new");
    put_file(shipped.path() + "/install_test_catalogue/parts.txt", "parts");
    const QString home = to_qstring(program_folder());
    // This file exists in both places with different contents, so an overwrite would show.
    put_file(home + "/install_test_mine.ini", "changed by the user");

    EXPECT_TRUE(install_shipped_data(from_qstring(shipped.path())));

    EXPECT_EQ(file_bytes(home + "/install_test_mine.ini"), "changed by the user");
    EXPECT_EQ(file_bytes(home + "/install_test_new.ini"), "shipped new");
    EXPECT_EQ(file_bytes(home + "/install_test_catalogue/parts.txt"), "parts");
}

TEST(Folders, InstallShippedDataReportsAFailedCopy) {
    QTemporaryDir shipped;
    ASSERT_TRUE(shipped.isValid());
    put_file(shipped.path() + "/install_fail_blocked/a.txt", "a");
    put_file(shipped.path() + "/install_fail_ok.txt", "ok");
    // A file where the subfolder should go: its contents cannot be copied.
    put_file(to_qstring(program_folder()) + "/install_fail_blocked", "in the way");

    // One blocked entry makes the result false, yet the other file is still copied.
    EXPECT_FALSE(install_shipped_data(from_qstring(shipped.path())));
    EXPECT_EQ(file_bytes(to_qstring(program_folder()) + "/install_fail_ok.txt"), "ok");
}

TEST(Folders, TempFolderIsPrivate) {
    const QString folder = to_qstring(temp_folder());
    ASSERT_FALSE(folder.isEmpty());
    EXPECT_TRUE(QFileInfo(folder).isDir());
    // No bit for group or others may be set: mode 0700 passes, 0750 does not.
    EXPECT_EQ(QFileInfo(folder).permissions() & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteGroup |
                                                 QFile::WriteOther | QFile::ExeGroup | QFile::ExeOther),
              QFile::Permissions{});
    EXPECT_EQ(temp_file_path("zkclip.tmp"), temp_folder() + "/zkclip.tmp");
}

// A file written in place of another keeps what the user set up: a link
// stays a link to the file written, the mode of the file replaced stays; a
// new file gets the mode of the user's umask; a file never completed leaves
// the old one and no scratch file.
TEST(Folders, AReplacedFileKeepsItsLinkAndModeAndAnUnfinishedOneLeavesNothing) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString file = dir.filePath("plan.dat"), link = dir.filePath("verweis.dat"), fresh = dir.filePath("neu.dat");
    put_file(file, "alt");
    ASSERT_TRUE(QFile::link(file, link));
    // A mode no new file would get under the umask in force.
    ASSERT_EQ(::chmod(QFile::encodeName(file).constData(), 0604), 0);
    // A fixed umask makes the mode expected of the new file independent of the environment the
    // tests run in.
    const mode_t kept = ::umask(022);
    ASSERT_TRUE(write_file_atomically(from_qstring(link), "über den Verweis"));
    ASSERT_TRUE(write_file_atomically(from_qstring(fresh), "neu"));
    ::umask(kept);
    // Had the link itself been replaced, it would now be a plain file and plan.dat would still
    // hold "alt".
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_EQ(file_bytes(file), "über den Verweis");
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(file).constData(), &st), 0);
    // A newly made file would have 0644 here, so 0604 shows that the old mode was carried over.
    EXPECT_EQ(st.st_mode & 07777, 0604u);
    ASSERT_EQ(::stat(QFile::encodeName(fresh).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0644u);  // 0666 less 022
    {
        // The object goes out of scope without being completed, so the half-written text must be
        // dropped.
        ReplacingFile unfinished(from_qstring(file));
        ASSERT_TRUE(unfinished.is_open());
        EXPECT_TRUE(unfinished.write("halb"));
    }
    EXPECT_EQ(file_bytes(file), "über den Verweis");
    // Hidden entries are listed too, so that a scratch file with a leading dot would be noticed.
    QStringList files = QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System);
    files.sort();
    EXPECT_EQ(files, (QStringList{"neu.dat", "plan.dat", "verweis.dat"}));
}

}  // namespace
}  // namespace zk
