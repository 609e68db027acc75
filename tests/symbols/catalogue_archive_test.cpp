// Catalogue archives: packed and unpacked, never outside their folder.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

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

// An archive of many small entries reaches the disk with one sync at the
// end, not one per entry; a file of an entry's name is replaced whole, and
// no temporary file stays behind.
TEST(CatalogueArchive, ManyEntriesUnpackWithOneSync) {
    QTemporaryDir dir;
    ByteWriter out;
    constexpr int count = 600;
    for (int i = 0; i < count; ++i) {
        const std::string name = "s" + std::to_string(i) + ".zks";
        const std::string contents(size_t(i % 7), char('a' + i % 26));
        out.u8(uint8_t(name.size()));
        out.raw(name);
        out.u32(uint32_t(contents.size()));
        out.raw(contents);
    }
    put(dir.filePath("s599.zks"), QByteArray("alt und länger als der Eintrag"));
    put(dir.filePath("Symbole.zkk"), QByteArray(out.bytes.data(), qsizetype(out.bytes.size())));

    const uint64_t syncs = file_sync_count();
    const ArchiveResult r = auspacken(0, from_qstring(dir.path()));
    EXPECT_EQ(file_sync_count() - syncs, 1u);
    ASSERT_TRUE(r.ok) << r.message;
    EXPECT_EQ(r.entries, count);
    EXPECT_EQ(get(dir.filePath("s0.zks")), QByteArray());
    EXPECT_EQ(get(dir.filePath("s598.zks")), QByteArray(598 % 7, char('a' + 598 % 26)));
    EXPECT_EQ(get(dir.filePath("s599.zks")), QByteArray(599 % 7, char('a' + 599 % 26)));
    EXPECT_FALSE(QFile::exists(dir.filePath("Symbole.zkk")));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), count);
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
    EXPECT_FALSE(r.message.empty());
    EXPECT_TRUE(QFile::exists(dir.filePath("Symbole.zkk")));
    EXPECT_EQ(get(dir.filePath("eins.zks")), "ein");
    EXPECT_EQ(get(dir.filePath("zwei.zks")), "zwe");
    EXPECT_TRUE(QFileInfo(dir.filePath("ordner.zks")).isDir());
    QStringList files = QDir(dir.path()).entryList(QDir::Files | QDir::Hidden);
    files.sort();
    EXPECT_EQ(files, (QStringList{"Symbole.zkk", "eins.zks", "zwei.zks"}));
}

}  // namespace
}  // namespace zk
