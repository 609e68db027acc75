// Catalogue archives: packed and unpacked, never outside their folder.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "files/drawing_format.h"
#include "platform/codepage.h"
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

}  // namespace
}  // namespace zk
