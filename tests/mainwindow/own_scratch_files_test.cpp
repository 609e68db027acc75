// Files the user made beside a drawing, whatever their names, stay as they
// are through every route that writes or reads the drawing's files: the
// open, the save, the save as, the automatic save with its backup and the
// DXF export. Only the program's own scratch copies are ever removed. And
// the causes of a failed write on the routes that lacked them: the DXF
// export onto a full disk, the automatic save onto a folder.

#include <gtest/gtest.h>

#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <QAction>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "file_size_limit.h"
#include "main_window_fixture.h"
#include "mainwindow/document_commands.h"
#include "model/edits/creators.h"
#include "model/edits/undo.h"
#include "model/state/services.h"
#include "platform/clock.h"
#include "platform/codepage.h"
#include "platform/desktop.h"
#include "platform/message.h"
#include "view_lines.h"

namespace zk::test {
namespace {

QByteArray bytes_of(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

std::string umlauts(int n) { return from_qstring(QString(n, QChar(0xE4))); }

class OwnScratchFilesTest : public MainWindowTest {
protected:
    void SetUp() override {
        MainWindowTest::SetUp();
        ASSERT_NE(start(), nullptr);
        ASSERT_TRUE(folder.isValid());
        state.settings.make_backup = 1;
    }

    std::string path(const std::string& name) const { return from_qstring(folder.path()) + "/" + name; }
    void put(const std::string& name, const QByteArray& bytes) {
        QFile f(to_qstring(path(name)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    void run(const char* action) {
        QAction* a = window->action(action);
        ASSERT_NE(a, nullptr) << action;
        a->trigger();
    }
    void draw_line(double offset) {
        begin_undo_step();
        stamp_new_object(add_view_line(0, offset, 10, offset + 50, 80));
        state.document.drawing_modified = 1;
    }
    void save_as(const std::string& name) {
        script_file_dialog_answers({name});
        run("Sichernunter1");
        take_file_dialog_requests();
    }
    void automatic_save() {
        state.settings.autosave_enabled = 1;
        state.settings.autosave_interval = 1000;
        state.document.autosave_start_tick = tick_ms() - 5000;
        state.document.drawing_modified = 1;
        call_hook(services.autosave);
    }
    void export_dxf(const std::string& name) {
        script_file_dialog_answers({name});
        run("DXF2");
        take_file_dialog_requests();
    }

    QTemporaryDir folder;
};

TEST_F(OwnScratchFilesTest, FilesOfTheUsersOwnStayThroughEveryRoute) {
    // A drawing whose name leaves no room for a scratch name after it: the
    // program's copies of it are named after its first bytes.
    const std::string long_name = umlauts(123) + "xlang.ZKZ";
    ASSERT_EQ(long_name.size(), 255u);
    draw_line(0);
    save_as(path("plan.ZKZ"));
    ASSERT_TRUE(QFileInfo::exists(to_qstring(path("plan.ZKZ"))));
    save_as(path(long_name));
    ASSERT_TRUE(QFileInfo::exists(to_qstring(path(long_name))));
    take_shown_messages();

    // Copies the user made, named as copies are: some of them six letters or
    // digits after a dot, as the program's scratch copies once were.
    std::map<std::string, QByteArray> own = {
        {"plan.ZKZ.backup", "Sicherung von Hand"},
        {"plan.ZKZ.Kopie1", bytes_of(to_qstring(path("plan.ZKZ")))},
        {"plan.ZKZ.AbC123", "Notizen zum Plan"},
        {"plan.BAK.backup", "alt"},
        {"plan_autosave.ZKZ.backup", "auch alt"},
        {"plan.DXF.Kopie1", "0\nEOF\n"},
        {long_name.substr(0, 248) + ".Kopie1", "ein anderer Plan"},
        {long_name.substr(0, 248) + ".AbC123", "noch einer"},
    };
    for (const auto& [name, bytes] : own) put(name, bytes);

    // Every route once.
    script_file_dialog_answers({path("plan.ZKZ")});
    run("ffnen1");
    take_file_dialog_requests();
    ASSERT_EQ(window->drawing_file_name, path("plan.ZKZ"));
    draw_line(100);
    run("Sichern1");
    script_message_answers({MessageResult::Yes});  // replace the file there
    save_as(path("plan.ZKZ"));
    automatic_save();
    ASSERT_TRUE(QFileInfo::exists(to_qstring(path("plan_autosave.ZKZ"))));
    automatic_save();  // once more: its backup
    export_dxf(path("plan.DXF"));
    export_dxf(path("plan.DXF"));  // over the one there
    ASSERT_TRUE(QFileInfo::exists(to_qstring(path("plan.DXF"))));
    script_file_dialog_answers({path(long_name)});
    run("ffnen1");
    take_file_dialog_requests();
    draw_line(200);
    run("Sichern1");
    take_shown_messages();

    for (const auto& [name, bytes] : own) {
        EXPECT_TRUE(QFileInfo::exists(to_qstring(path(name)))) << name << " is gone";
        EXPECT_EQ(bytes_of(to_qstring(path(name))), bytes) << name;
    }
    // Beside them only what the routes wrote.
    QStringList expected{"plan.ZKZ", "plan.BAK", "plan_autosave.ZKZ", "plan_autosave.BAK", "plan.DXF", to_qstring(long_name),
                         to_qstring(long_name.substr(0, long_name.size() - 3) + "BAK")};
    for (const auto& [name, bytes] : own) expected << to_qstring(name);
    expected.sort();
    QStringList all = QDir(folder.path()).entryList(QDir::Files | QDir::Hidden);
    all.sort();
    EXPECT_EQ(all.join(" | ").toStdString(), expected.join(" | ").toStdString());
}

// The export's own write says why it failed: on a disk that is full, the
// old DXF stays and the cause stands on the line below the error.
TEST_F(OwnScratchFilesTest, ADxfExportOntoAFullDiskSaysTheDiskIsFull) {
    ASSERT_TRUE(QDir(folder.path()).mkdir("klein"));
    const std::string disk = path("klein");
    if (::mount("tmpfs", disk.c_str(), "tmpfs", 0, "size=128k") != 0)
        GTEST_SKIP() << "no small file system could be mounted (" << std::strerror(errno) << ")";
    const struct Unmount {
        const std::string& disk;
        ~Unmount() { ::umount2(disk.c_str(), MNT_DETACH); }
    } unmount{disk};
    draw_line(0);
    const std::string target = disk + "/plan.DXF";
    export_dxf(target);
    ASSERT_EQ(take_shown_messages(), std::vector<std::string>{});
    const QByteArray old_file = bytes_of(to_qstring(target));
    ASSERT_FALSE(old_file.isEmpty());
    // Far more than the disk holds.
    begin_undo_step();
    for (int i = 0; i < 3000; ++i) stamp_new_object(add_view_line(0, i % 300, 10, i % 300 + 50, 80 + i / 300));
    export_dxf(target);
    EXPECT_EQ(take_shown_messages(), std::vector<std::string>{"DXF-Export-Error 3\rDer Datenträger ist voll."});
    EXPECT_EQ(bytes_of(to_qstring(target)), old_file);
    EXPECT_EQ(QDir(to_qstring(disk)).entryList(QDir::Files | QDir::Hidden), QStringList{"plan.DXF"});
}

// A folder where the automatic copy would go is named.
TEST_F(OwnScratchFilesTest, AnAutomaticSaveOntoAFolderNamesTheFolder) {
    draw_line(0);
    save_as(path("plan.ZKZ"));
    ASSERT_TRUE(QDir(folder.path()).mkdir("plan_autosave.ZKZ"));
    take_shown_messages();
    automatic_save();
    EXPECT_EQ(take_shown_messages(),
              std::vector<std::string>{"Fehler beim Speichern aufgetreten!\r\n\r\n\"" + path("plan_autosave.ZKZ") +
                                       "\" ist ein Ordner. Bitte einen Dateinamen angeben.\r\n\r\n"
                                       "Die bisherige Datei ist unverändert."});
    EXPECT_TRUE(QFileInfo(to_qstring(path("plan_autosave.ZKZ"))).isDir());
}

// An access control list as the system keeps it in "system.posix_acl_access":
// the owner, one named user (reading), the owning group, the mask, the others.
std::string access_list(uint32_t named_user) {
    std::string acl;
    const auto put32 = [&acl](uint32_t v) { acl.append(reinterpret_cast<const char*>(&v), 4); };
    const auto entry = [&](uint16_t tag, uint16_t perm, uint32_t id) {
        acl.append(reinterpret_cast<const char*>(&tag), 2);
        acl.append(reinterpret_cast<const char*>(&perm), 2);
        put32(id);
    };
    put32(2);  // the version
    entry(0x01, 6, uint32_t(-1));
    entry(0x02, 4, named_user);
    entry(0x04, 4, uint32_t(-1));
    entry(0x10, 4, uint32_t(-1));
    entry(0x20, 4, uint32_t(-1));
    return acl;
}

std::string attribute(const std::string& path, const char* name) {
    std::string value(65536, '\0');
    const ssize_t n = ::getxattr(path.c_str(), name, value.data(), value.size());
    return n < 0 ? std::string() : value.substr(0, size_t(n));
}

// A replaced drawing, its replaced backup and a replaced DXF file keep what
// the user gave the old files beyond their bytes: the group, the user's own
// attribute, the access control list. None of them carries the program's
// mark once written.
TEST_F(OwnScratchFilesTest, AReplacedFileKeepsItsGroupAndAttributesAndNoneCarriesTheMark) {
    draw_line(0);
    save_as(path("plan.ZKZ"));
    draw_line(10);
    save_as(path("plan.ZKZ"));  // the backup too
    export_dxf(path("plan.DXF"));
    take_shown_messages();
    const char* const files[] = {"plan.ZKZ", "plan.BAK", "plan.DXF"};
    for (const char* name : files) ASSERT_TRUE(QFileInfo::exists(to_qstring(path(name)))) << name;
    // A group to give them: another of the user's groups, any as the superuser.
    gid_t group = 0;
    std::vector<gid_t> groups(size_t(std::max(0, ::getgroups(0, nullptr))));
    if (!groups.empty()) groups.resize(size_t(std::max(0, ::getgroups(int(groups.size()), groups.data()))));
    for (const gid_t g : groups)
        if (g != ::getegid()) group = g;
    if (group == 0 && ::geteuid() == 0) group = 100;
    std::map<std::string, std::string> comments;
    bool attributes = true, lists = true;
    for (const char* name : files) {
        const std::string file = path(name);
        if (group != 0) {
            ASSERT_EQ(::chown(file.c_str(), uid_t(-1), group), 0) << std::strerror(errno);
        }
        comments[name] = "Plan vom " + std::string(name);
        if (::setxattr(file.c_str(), "user.comment", comments[name].data(), comments[name].size(), 0) != 0)
            attributes = false;
        const std::string acl = access_list(4321);
        if (::setxattr(file.c_str(), "system.posix_acl_access", acl.data(), acl.size(), 0) != 0) lists = false;
    }
    const std::string acl_set = attribute(path("plan.ZKZ"), "system.posix_acl_access");
    draw_line(20);
    run("Sichern1");
    export_dxf(path("plan.DXF"));
    EXPECT_EQ(take_shown_messages(), std::vector<std::string>{});
    for (const char* name : files) {
        SCOPED_TRACE(name);
        const std::string file = path(name);
        struct stat st {};
        ASSERT_EQ(::stat(file.c_str(), &st), 0);
        if (group != 0) {
            EXPECT_EQ(st.st_gid, group);
        }
        if (attributes) {
            EXPECT_EQ(attribute(file, "user.comment"), comments[name]);
        }
        if (lists) {
            EXPECT_EQ(attribute(file, "system.posix_acl_access"), acl_set);
        }
        // The program's mark: on no file it wrote.
        errno = 0;
        EXPECT_LT(::getxattr(file.c_str(), "user.zelkora", nullptr, 0), 0);
        EXPECT_EQ(errno, attributes ? ENODATA : errno);
    }
    if (!attributes || !lists || group == 0)
        std::printf("here: %s%s%s\n", attributes ? "" : "no user attributes; ", lists ? "" : "no access lists; ",
                    group == 0 ? "no other group to give" : "");
}

}  // namespace
}  // namespace zk::test
