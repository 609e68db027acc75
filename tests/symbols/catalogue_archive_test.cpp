// Catalogue archives: packed and unpacked, never outside their folder.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <sys/mount.h>
#include <sys/resource.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "files/drawing_format.h"
#include "platform/codepage.h"
#include "platform/folders.h"
#include "symbols/catalogue_archive.h"

namespace zk {
namespace {

void put(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

QByteArray get(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

TEST(CatalogueArchive, PacksAndUnpacksAFolder) {
    QTemporaryDir dir;
    put(dir.filePath("a.zks"), QByteArray(10, 'a'));
    put(dir.filePath("b.zks"), QByteArray(250, 'b'));
    put(dir.filePath("c.jpg"), QByteArray(5, 'c'));
    const ArchiveResult packed = pack_catalogue(0, from_qstring(dir.path()));
    ASSERT_TRUE(packed.ok) << packed.message;
    EXPECT_EQ(packed.entries, 2);
    EXPECT_EQ(QFileInfo(dir.filePath("Symbole.zkk")).size(), 280);
    EXPECT_FALSE(QFile::exists(dir.filePath("a.zks")));
    EXPECT_FALSE(QFile::exists(dir.filePath("b.zks")));
    EXPECT_TRUE(QFile::exists(dir.filePath("c.jpg")));  // not of this kind

    const ArchiveResult unpacked = auspacken(0, from_qstring(dir.path()));
    ASSERT_TRUE(unpacked.ok) << unpacked.message;
    EXPECT_EQ(get(dir.filePath("a.zks")), QByteArray(10, 'a'));
    EXPECT_EQ(get(dir.filePath("b.zks")), QByteArray(250, 'b'));
    EXPECT_FALSE(QFile::exists(dir.filePath("Symbole.zkk")));

    // An empty archive unpacks to nothing and goes.
    put(dir.filePath("Texturen.zkk"), QByteArray());
    EXPECT_TRUE(auspacken(1, from_qstring(dir.path())).ok);
    EXPECT_FALSE(QFile::exists(dir.filePath("Texturen.zkk")));
}

// Must show: an archive with "../x" and absolute entry names unpacks nothing
// outside its folder and says so.
TEST(CatalogueArchive, EntryNamesThatLeaveTheFolderAreRefused) {
    QTemporaryDir root;
    ASSERT_TRUE(QDir(root.path()).mkpath("katalog"));
    const QString folder = root.filePath("katalog");
    const std::string outside = from_qstring(root.filePath("x"));
    ByteWriter out;
    auto entry = [&](const std::string& name, const std::string& contents) {
        out.u8(uint8_t(name.size()));
        out.raw(name);
        out.u32(uint32_t(contents.size()));
        out.raw(contents);
    };
    entry("../x", "böse");
    entry(outside, "böse");
    entry("..\\x", "böse");
    entry("unter/y.zks", "böse");
    entry("gut.zks", "gut");
    put(folder + "/Symbole.zkk", QByteArray(out.bytes.data(), qsizetype(out.bytes.size())));

    const ArchiveResult r = auspacken(0, from_qstring(folder));
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.entries, 1);
    EXPECT_EQ(r.refused.size(), 4u);
    EXPECT_NE(r.message.find("außerhalb des Verzeichnisses"), std::string::npos);
    EXPECT_NE(r.message.find("../x"), std::string::npos);
    EXPECT_FALSE(QFile::exists(root.filePath("x")));
    EXPECT_FALSE(QFile::exists(folder + "/unter/y.zks"));
    EXPECT_EQ(QDir(root.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{"katalog"});
    EXPECT_EQ(get(folder + "/gut.zks"), "gut");
    // The archive keeps what was not unpacked.
    EXPECT_TRUE(QFile::exists(folder + "/Symbole.zkk"));
}

TEST(CatalogueArchive, DamagedArchiveStaysAndMissingOneIsReported) {
    QTemporaryDir dir;
    ByteWriter out;
    out.u8(5);
    out.raw("a.zks");
    out.u32(100);  // only 3 bytes follow
    out.raw("abc");
    put(dir.filePath("Symbole.zkk"), QByteArray(out.bytes.data(), qsizetype(out.bytes.size())));
    const ArchiveResult r = auspacken(0, from_qstring(dir.path()));
    EXPECT_FALSE(r.ok);
    EXPECT_NE(r.message.find("beschädigt"), std::string::npos);
    EXPECT_TRUE(QFile::exists(dir.filePath("Symbole.zkk")));
    EXPECT_FALSE(QFile::exists(dir.filePath("a.zks")));
    EXPECT_FALSE(auspacken(1, from_qstring(dir.path())).message.empty());
}

ByteWriter archive_of(const std::vector<std::pair<std::string, std::string>>& entries) {
    ByteWriter out;
    for (const auto& [name, contents] : entries) {
        out.u8(uint8_t(name.size()));
        out.raw(name);
        out.u32(uint32_t(contents.size()));
        out.raw(contents);
    }
    return out;
}

QByteArray bytes_of(const ByteWriter& out) { return QByteArray(out.bytes.data(), qsizetype(out.bytes.size())); }

// Every file of the folder, hidden ones and folders included, sorted.
QStringList everything_in(const QString& folder) {
    QStringList names = QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    names.sort();
    return names;
}

// 600 small entries, one of them replacing an older, longer file: each comes
// out whole, and nothing but the entries is left in the folder.
std::vector<std::pair<std::string, std::string>> many_entries(size_t large_at = 0, size_t large = 0) {
    std::vector<std::pair<std::string, std::string>> entries;
    for (int i = 0; i < 600; ++i) {
        const std::string contents = size_t(i) == large_at && large > 0
                                         ? std::string(large, 'L')
                                         : std::string(size_t(i % 7), char('a' + i % 26));
        entries.emplace_back("s" + std::to_string(i) + ".zks", contents);
    }
    return entries;
}

TEST(CatalogueArchive, ManyEntriesUnpackWhole) {
    QTemporaryDir dir;
    const auto entries = many_entries();
    put(dir.filePath("s599.zks"), QByteArray("alt und länger als der Eintrag"));
    put(dir.filePath("Symbole.zkk"), bytes_of(archive_of(entries)));

    const ArchiveResult r = auspacken(0, from_qstring(dir.path()));
    ASSERT_TRUE(r.ok) << r.message;
    EXPECT_EQ(r.entries, 600);
    for (const auto& [name, contents] : entries)
        EXPECT_EQ(get(dir.filePath(to_qstring(name))), QByteArray::fromStdString(contents)) << name;
    EXPECT_FALSE(QFile::exists(dir.filePath("Symbole.zkk")));
    EXPECT_EQ(everything_in(dir.path()).size(), 600);
}

// The folder a death test's child works in: made by the test, and named to
// the child through the environment, since the child runs the test again
// from its start.
class SharedFolder {
public:
    explicit SharedFolder(const char* key) : key_(key) {
        path_ = qEnvironmentVariable(key);
        if (!path_.isEmpty()) return;
        made_ = std::make_unique<QTemporaryDir>();
        path_ = made_->path();
        qputenv(key, path_.toUtf8());
    }
    ~SharedFolder() {
        if (made_) qunsetenv(key_);
    }
    const QString& path() const { return path_; }

private:
    const char* key_;
    QString path_;
    std::unique_ptr<QTemporaryDir> made_;
};

// Unpacks in a process whose files may grow only to `limit` bytes: writing
// past it ends the process (SIGXFSZ), as a kill would, in the middle.
[[noreturn]] void unpack_with_files_up_to(rlim_t limit, const std::string& folder) {
    const rlimit no_core{0, 0};
    setrlimit(RLIMIT_CORE, &no_core);
    const rlimit file_size{limit, limit};
    setrlimit(RLIMIT_FSIZE, &file_size);
    auspacken(0, folder);
    std::_Exit(0);
}

// An unpack that ends half-way, the program killed while it writes (here by
// the file size limit, at the one large entry in the middle): every file in
// the folder is as it was or whole, the archive stays as it was, and the
// next unpack brings every entry and leaves nothing of the first behind.
TEST(CatalogueArchiveDeathTest, AnInterruptedUnpackLeavesEveryFileWholeAndTheArchive) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const SharedFolder dir("ZK_TEST_INTERRUPTED_UNPACK");
    const auto entries = many_entries(300, size_t(1) << 20);
    const QByteArray old = "alt und länger als der Eintrag";
    const QByteArray archive = bytes_of(archive_of(entries));
    put(dir.path() + "/s599.zks", old);
    put(dir.path() + "/Symbole.zkk", archive);
    const std::string folder = from_qstring(dir.path());
    EXPECT_EXIT(unpack_with_files_up_to(64 * 1024, folder), ::testing::KilledBySignal(SIGXFSZ), "");

    EXPECT_EQ(get(dir.path() + "/Symbole.zkk"), archive);
    for (const auto& [name, contents] : entries) {
        const QString path = dir.path() + "/" + to_qstring(name);
        if (!QFileInfo::exists(path)) continue;
        const QByteArray now = get(path);
        EXPECT_TRUE(now == QByteArray::fromStdString(contents) || (name == "s599.zks" && now == old)) << name;
    }

    const ArchiveResult r = auspacken(0, folder);
    ASSERT_TRUE(r.ok) << r.message;
    for (const auto& [name, contents] : entries)
        EXPECT_EQ(get(dir.path() + "/" + to_qstring(name)), QByteArray::fromStdString(contents)) << name;
    EXPECT_EQ(everything_in(dir.path()).size(), 600);
}

// Entry names are the archive's, whatever they look like: one spelt like a
// temporary file of the unpacking comes out as itself and leaves the others
// alone; entries that share one name give one file, the last of them, as
// writing them one after the other would.
TEST(CatalogueArchive, EntriesNamedLikeTemporariesOrSharingANameComeOutAsTheFormatReadsThem) {
    QTemporaryDir dir;
    std::vector<std::pair<std::string, std::string>> entries = {
        {".s1.zks.0.part", "fremd"}, {"..s1.zks.0.part.0.part", "ganz fremd"}, {"s1.zks", "eins"},
        {".Symbole.zkk.teil", "teil"}};
    for (int i = 0; i < 2000; ++i) entries.emplace_back("d.zks", "d" + std::to_string(i));
    entries.emplace_back("s2.zks", "zwei");
    put(dir.filePath("Symbole.zkk"), bytes_of(archive_of(entries)));

    const ArchiveResult r = auspacken(0, from_qstring(dir.path()));
    ASSERT_TRUE(r.ok) << r.message;
    EXPECT_EQ(get(dir.filePath(".s1.zks.0.part")), "fremd");
    EXPECT_EQ(get(dir.filePath("..s1.zks.0.part.0.part")), "ganz fremd");
    EXPECT_EQ(get(dir.filePath("s1.zks")), "eins");
    EXPECT_EQ(get(dir.filePath(".Symbole.zkk.teil")), "teil");
    EXPECT_EQ(get(dir.filePath("d.zks")), "d1999");
    EXPECT_EQ(get(dir.filePath("s2.zks")), "zwei");
    EXPECT_EQ(everything_in(dir.path()), (QStringList{"..s1.zks.0.part.0.part", ".Symbole.zkk.teil",
                                                      ".s1.zks.0.part", "d.zks", "s1.zks", "s2.zks"}));
}

// An entry that cannot take its place (a folder holds its name) keeps the
// archive; the other entries come out, and nothing temporary is left.
TEST(CatalogueArchive, AnEntryThatCannotBePlacedKeepsTheArchive) {
    QTemporaryDir dir;
    ASSERT_TRUE(QDir(dir.path()).mkdir("ordner.zks"));
    ByteWriter out;
    for (const std::string name : {"eins.zks", "ordner.zks", "zwei.zks"}) {
        out.u8(uint8_t(name.size()));
        out.raw(name);
        out.u32(3);
        out.raw(name.substr(0, 3));
    }
    put(dir.filePath("Symbole.zkk"), QByteArray(out.bytes.data(), qsizetype(out.bytes.size())));
    const ArchiveResult r = auspacken(0, from_qstring(dir.path()));
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.message, "Das Archiv wurde nicht vollständig ausgepackt und bleibt erhalten:\r" +
                             from_qstring(dir.path()) + "/Symbole.zkk\rEin Ordner trägt diesen Namen:\rordner.zks");
    EXPECT_TRUE(QFile::exists(dir.filePath("Symbole.zkk")));
    EXPECT_EQ(get(dir.filePath("eins.zks")), "ein");
    EXPECT_EQ(get(dir.filePath("zwei.zks")), "zwe");
    EXPECT_TRUE(QFileInfo(dir.filePath("ordner.zks")).isDir());
    QStringList files = QDir(dir.path()).entryList(QDir::Files | QDir::Hidden);
    files.sort();
    EXPECT_EQ(files, (QStringList{"Symbole.zkk", "eins.zks", "zwei.zks"}));
}

// The unpacking removes only what it made: a folder of the user's named as
// the unpacking once named its own stays with what it holds, and an entry
// that bears the archive's own name is refused with a message, the archive
// kept (written, it would have been deleted with the archive).
TEST(CatalogueArchive, WhatTheUnpackingDidNotMakeStays) {
    struct Case {
        const char* what;
        std::vector<std::pair<std::string, std::string>> entries;
        bool ok;
        int unpacked;
        std::string message;
        QStringList left;  // the folder afterwards, the user's folder included
    };
    const std::vector<Case> cases = {
        {"the user's folder beside an archive", {{"a.zks", "aaa"}, {"b.zks", "bb"}}, true, 2, "",
         {".Symbole.zkk.auspacken", "a.zks", "b.zks"}},
        {"an entry named as the archive", {{"a.zks", "aaa"}, {"Symbole.zkk", "xx"}, {"b.zks", "bb"}}, false, 2,
         "Ein Eintrag mit dem Namen des Archivs selbst wurde nicht ausgepackt; das Archiv bleibt erhalten:\r"
         "Symbole.zkk",
         {".Symbole.zkk.auspacken", "Symbole.zkk", "a.zks", "b.zks"}},
        {"an entry named as the archive in other case", {{"symbole.ZKK", "xx"}}, false, 0,
         "Ein Eintrag mit dem Namen des Archivs selbst wurde nicht ausgepackt; das Archiv bleibt erhalten:\r"
         "symbole.ZKK",
         {".Symbole.zkk.auspacken", "Symbole.zkk"}},
        {"an entry named as the user's folder", {{".Symbole.zkk.auspacken", "x"}, {"a.zks", "aaa"}}, false, 1, "",
         {".Symbole.zkk.auspacken", "Symbole.zkk", "a.zks"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir dir;
        ASSERT_TRUE(QDir(dir.path()).mkdir(".Symbole.zkk.auspacken"));
        put(dir.filePath(".Symbole.zkk.auspacken/meins.txt"), "meine Notizen");
        put(dir.filePath(".Symbole.zkk.auspacken/0"), "auch meins");
        const QByteArray archive = bytes_of(archive_of(c.entries));
        put(dir.filePath("Symbole.zkk"), archive);

        const ArchiveResult r = auspacken(0, from_qstring(dir.path()));
        EXPECT_EQ(r.ok, c.ok);
        EXPECT_EQ(r.entries, c.unpacked);
        if (!c.message.empty()) EXPECT_EQ(r.message, c.message);
        EXPECT_EQ(everything_in(dir.path()), c.left);
        EXPECT_EQ(get(dir.filePath(".Symbole.zkk.auspacken/meins.txt")), "meine Notizen");
        EXPECT_EQ(get(dir.filePath(".Symbole.zkk.auspacken/0")), "auch meins");
        if (!c.ok) EXPECT_EQ(get(dir.filePath("Symbole.zkk")), archive);
        for (const auto& [name, contents] : c.entries)
            if (name.find(".zks") != std::string::npos && name != ".Symbole.zkk.auspacken")
                EXPECT_EQ(get(dir.filePath(to_qstring(name))), QByteArray::fromStdString(contents)) << name;
    }
}

// An unpacking that the disk or the folder stops says that, not that the
// archive is damaged: the archive stays byte for byte, a file of the user's
// that an entry would replace stays as it was, nothing of the unpacking is
// left, and the next unpacking, the cause gone, brings every entry.
TEST(CatalogueArchive, AnUnpackingTheDiskOrTheFolderStopsSaysWhy) {
    const struct {
        const char* what;
        int error;
        const char* why;  // "%" stands for the folder
    } cases[] = {
        {"a full disk", ENOSPC, "Der Datenträger ist voll."},
        {"a full quota", EDQUOT, "Der Datenträger ist voll."},
        {"a read-only folder", EACCES, "Der Ordner \"%\" ist schreibgeschützt."},
        {"a folder the user may not change", EPERM, "Der Ordner \"%\" ist schreibgeschützt."},
        {"a read-only disk", EROFS, "Der Datenträger des Ordners \"%\" ist schreibgeschützt."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir dir;
        const std::string folder = from_qstring(dir.path());
        put(dir.filePath("a.zks"), "meins");
        const QByteArray archive = bytes_of(archive_of({{"a.zks", "neu"}, {"b.zks", "bbb"}}));
        put(dir.filePath("Symbole.zkk"), archive);
        std::string why = c.why;
        if (const size_t at = why.find('%'); at != std::string::npos) why.replace(at, 1, folder);

        script_batch_write_error(c.error);
        const ArchiveResult r = auspacken(0, folder);
        script_batch_write_error(0);
        EXPECT_FALSE(r.ok);
        EXPECT_EQ(r.entries, 0);
        EXPECT_EQ(r.message, "Das Archiv wurde nicht vollständig ausgepackt und bleibt erhalten:\r" + folder +
                                 "/Symbole.zkk\r" + why);
        EXPECT_EQ(get(dir.filePath("Symbole.zkk")), archive);
        EXPECT_EQ(get(dir.filePath("a.zks")), "meins");
        EXPECT_EQ(everything_in(dir.path()), (QStringList{"Symbole.zkk", "a.zks"}));

        const ArchiveResult again = auspacken(0, folder);
        EXPECT_TRUE(again.ok) << again.message;
        EXPECT_EQ(get(dir.filePath("a.zks")), "neu");
        EXPECT_EQ(get(dir.filePath("b.zks")), "bbb");
        EXPECT_EQ(everything_in(dir.path()), (QStringList{"a.zks", "b.zks"}));
    }
    // A cut archive on a full disk: both are said.
    QTemporaryDir dir;
    const std::string folder = from_qstring(dir.path());
    ByteWriter cut = archive_of({{"a.zks", "aaa"}});
    cut.u8(5);
    cut.raw("b.zks");
    cut.u32(100);
    cut.raw("bb");
    put(dir.filePath("Symbole.zkk"), bytes_of(cut));
    script_batch_write_error(ENOSPC);
    const ArchiveResult r = auspacken(0, folder);
    script_batch_write_error(0);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.message, "Das Archiv ist beschädigt und bleibt erhalten:\r" + folder +
                             "/Symbole.zkk\rDas Archiv wurde nicht vollständig ausgepackt und bleibt erhalten:\r" +
                             folder + "/Symbole.zkk\rDer Datenträger ist voll.");
    EXPECT_EQ(everything_in(dir.path()), QStringList{"Symbole.zkk"});
}

// The same on a file system that is really full, as small as the test
// mounts it (which only root may): the write stops part way through the
// entry with the system's own reason. The next unpacking, with room made,
// brings the entry.
TEST(CatalogueArchive, AnUnpackingOnAFullFileSystemSaysTheDiskIsFull) {
    QTemporaryDir dir;
    ASSERT_TRUE(QDir(dir.path()).mkdir("klein"));
    const std::string folder = from_qstring(dir.filePath("klein"));
    const auto room = [&](const char* size, unsigned long flags) {
        return ::mount("tmpfs", folder.c_str(), "tmpfs", flags, size) == 0;
    };
    if (!room("size=256k", 0))
        GTEST_SKIP() << "no small file system could be mounted (" << std::strerror(errno)
                     << "); the seam of AnUnpackingTheDiskOrTheFolderStopsSaysWhy stands in for it";
    const struct Unmount {
        const std::string& folder;
        ~Unmount() { ::umount2(folder.c_str(), MNT_DETACH); }
    } unmount{folder};
    // 160 KB: the archive fits, its entry beside it does not.
    const std::string big(160 * 1024, 'g');
    put(to_qstring(folder + "/a.zks"), "meins");
    const QByteArray archive = bytes_of(archive_of({{"a.zks", big}}));
    put(to_qstring(folder + "/Symbole.zkk"), archive);

    const ArchiveResult r = auspacken(0, folder);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.entries, 0);
    EXPECT_EQ(r.message, "Das Archiv wurde nicht vollständig ausgepackt und bleibt erhalten:\r" + folder +
                             "/Symbole.zkk\rDer Datenträger ist voll.");
    EXPECT_EQ(get(to_qstring(folder + "/Symbole.zkk")), archive);
    EXPECT_EQ(get(to_qstring(folder + "/a.zks")), "meins");
    EXPECT_EQ(everything_in(to_qstring(folder)), (QStringList{"Symbole.zkk", "a.zks"}));

    ASSERT_TRUE(room("size=1m", MS_REMOUNT));
    const ArchiveResult again = auspacken(0, folder);
    EXPECT_TRUE(again.ok) << again.message;
    EXPECT_EQ(get(to_qstring(folder + "/a.zks")), QByteArray::fromStdString(big));
}

// An entry whose name the file system does not take (more than 255 bytes
// once written in UTF-8, though the archive holds it in one byte a letter)
// is named with that cause, in the singular for one name and the plural for
// several, as are entries a folder stands in the way of; the other entries
// come out and the archive stays. A name of 255 bytes, the file system's
// limit, comes out.
TEST(CatalogueArchive, ANameTooLongForTheFileSystemIsNamedAsSuch) {
    const std::string umlauts(150, '\xE4');  // 150 "ä": 300 bytes
    const std::string euros(100, '\x80');    // 100 "€": 300 bytes
    const std::string one_beyond(128, '\xE4');  // 256 bytes
    const std::string at_limit(251, 'x');
    std::string u, e, b;
    for (int i = 0; i < 150; ++i) u += "ä";
    for (int i = 0; i < 100; ++i) e += "€";
    for (int i = 0; i < 128; ++i) b += "ä";
    const struct {
        std::vector<std::pair<std::string, std::string>> entries;
        std::vector<const char*> folders;
        int written;
        std::string causes;
        QStringList left;
    } cases[] = {
        {{{umlauts, "ä"}, {"gut.zks", "gut"}, {euros, "€"}, {one_beyond, "ä"}, {at_limit + ".zks", "genau"}},
         {},
         2,
         "Diese Namen sind zu lang für das Dateisystem:\r" + u + "\r" + e + "\r" + b,
         {"Symbole.zkk", "gut.zks", to_qstring(at_limit + ".zks")}},
        {{{"gut.zks", "gut"}, {one_beyond, "ä"}, {"o1.zks", "o1"}, {"o2.zks", "o2"}},
         {"o1.zks", "o2.zks"},
         1,
         "Dieser Name ist zu lang für das Dateisystem:\r" + b + "\rOrdner tragen diese Namen:\ro1.zks\ro2.zks",
         {"Symbole.zkk", "gut.zks"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.causes);
        QTemporaryDir dir;
        const std::string folder = from_qstring(dir.path());
        for (const char* f : c.folders) ASSERT_TRUE(QDir(dir.path()).mkdir(f));
        const QByteArray archive = bytes_of(archive_of(c.entries));
        put(dir.filePath("Symbole.zkk"), archive);
        const ArchiveResult r = auspacken(0, folder);
        EXPECT_FALSE(r.ok);
        EXPECT_EQ(r.entries, c.written);
        EXPECT_EQ(r.message, "Das Archiv wurde nicht vollständig ausgepackt und bleibt erhalten:\r" + folder +
                                 "/Symbole.zkk\r" + c.causes);
        EXPECT_EQ(get(dir.filePath("Symbole.zkk")), archive);
        EXPECT_EQ(get(dir.filePath("gut.zks")), "gut");
        QStringList files = QDir(dir.path()).entryList(QDir::Files | QDir::Hidden);
        files.sort();
        EXPECT_EQ(files, c.left);
    }
}

}  // namespace
}  // namespace zk
