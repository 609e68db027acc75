// Names, backup, recent-files ring and preview picture of the document
// commands, without a window.

#include <gtest/gtest.h>

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include "file_test_support.h"
#include "files/document_files.h"
#include "files/drawing_format.h"
#include "platform/codepage.h"
#include "platform/folders.h"

using namespace zk;

namespace {

TEST(DocumentFiles, NamesFollowTheRealSuffixOfTheFileName) {
    // The suffix and the save name come from the path, the autosave and backup names from the save
    // name: "/d/x.dxf" is saved as "/d/x.ZKZ", whose copies are "/d/x_autosave.ZKZ" and
    // "/d/x.BAK".
    struct Case {
        std::string path, suffix, save, autosave, backup;
    };
    // Each of these characters takes two bytes in the path, so a cut at a byte limit can fall
    // inside one.
    const auto umlauts = [](int n) { return from_qstring(QString(n, QChar(0xE4))); };
    // A drawing's name that leaves no room for "_autosave" within 255 bytes:
    // the copy's name is cut between characters to 255 bytes or one less.
    const std::string long_stem = "/d/" + umlauts(123) + "a";  // 247 bytes of name
    // "_autosave.ZKZ" takes 13 of the 255 bytes and leaves 242 for the stem. 121 umlauts fill that
    // exactly; "x" with 121 umlauts is 243 bytes, and a cut at 242 would split the last one, so
    // 120 stay and the name has 254. 242 times "p" fits uncut. A dot in a folder name, as in
    // "/v1.2/plan", starts no suffix.
    const std::vector<Case> cases = {
        {long_stem + ".ZKZ", "ZKZ", long_stem + ".ZKZ", "/d/" + umlauts(121) + "_autosave.ZKZ", long_stem + ".BAK"},
        {"/d/x" + umlauts(121) + ".ZKZ", "ZKZ", "/d/x" + umlauts(121) + ".ZKZ", "/d/x" + umlauts(120) + "_autosave.ZKZ",
         "/d/x" + umlauts(121) + ".BAK"},
        {"/d/" + std::string(242, 'p') + ".ZKZ", "ZKZ", "/d/" + std::string(242, 'p') + ".ZKZ",
         "/d/" + std::string(242, 'p') + "_autosave.ZKZ", "/d/" + std::string(242, 'p') + ".BAK"},
        {"/d/plan.ZKZ", "ZKZ", "/d/plan.ZKZ", "/d/plan_autosave.ZKZ", "/d/plan.BAK"},
        {"/d/plan.zkz", "ZKZ", "/d/plan.zkz", "/d/plan_autosave.ZKZ", "/d/plan.BAK"},
        {"/d/x.dxf", "DXF", "/d/x.ZKZ", "/d/x_autosave.ZKZ", "/d/x.BAK"},
        {"/d/plan", "", "/d/plan.ZKZ", "/d/plan_autosave.ZKZ", "/d/plan.BAK"},
        {"/v1.2/plan", "", "/v1.2/plan.ZKZ", "/v1.2/plan_autosave.ZKZ", "/v1.2/plan.BAK"},
        {"/v1.2/plan.ZKZ", "ZKZ", "/v1.2/plan.ZKZ", "/v1.2/plan_autosave.ZKZ", "/v1.2/plan.BAK"},
        {"/d/haus.v2.ZKZ", "ZKZ", "/d/haus.v2.ZKZ", "/d/haus.v2_autosave.ZKZ", "/d/haus.v2.BAK"},
        {"/d/a.json", "JSON", "/d/a.ZKZ", "/d/a_autosave.ZKZ", "/d/a.BAK"},
        {"/d/a.dwfx", "DWFX", "/d/a.ZKZ", "/d/a_autosave.ZKZ", "/d/a.BAK"},
        {"/d/a.c", "C", "/d/a.ZKZ", "/d/a_autosave.ZKZ", "/d/a.BAK"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(upper_suffix(c.path), c.suffix);
        EXPECT_EQ(drawing_save_name(c.path), c.save);
        EXPECT_EQ(autosave_name_for(drawing_save_name(c.path)), c.autosave);
        EXPECT_EQ(backup_name_for(drawing_save_name(c.path)), c.backup);
    }
}

TEST(DocumentFiles, TheRecentRingMovesANameToTheFrontAndKeepsSix) {
    std::array<std::string, 6> ring = {"a", "b", "plan.zkz", "d", "e", "f"};
    // The name is already at index 2, so only "a" and "b" move back by one; "d", "e" and "f" keep
    // their places and nothing drops out.
    push_recent_file(ring, "plan.zkz");
    EXPECT_EQ(ring, (std::array<std::string, 6>{"plan.zkz", "a", "b", "d", "e", "f"}));
    push_recent_file(ring, "Plan.ZKZ");  // another file here: the oldest drops out
    EXPECT_EQ(ring, (std::array<std::string, 6>{"Plan.ZKZ", "plan.zkz", "a", "b", "d", "e"}));
    // Pushing the name that is already in front must not enter it a second time, or "plan.zkz"
    // would leave index 1.
    push_recent_file(ring, "Plan.ZKZ");
    EXPECT_EQ(ring[0], "Plan.ZKZ");
    EXPECT_EQ(ring[1], "plan.zkz");
    // An empty name, as from a command without a file, must not take the front place.
    push_recent_file(ring, "");
    EXPECT_EQ(ring[0], "Plan.ZKZ");
}

// Builds small drawing files byte by byte in a temporary folder of its own for each test, so that
// a single part can be wrong while the rest stays valid.
class PreviewPicture : public ::testing::Test {
protected:
    // A fatal failure in SetUp keeps the test body from running, so no test writes to a folder
    // that could not be made.
    void SetUp() override { ASSERT_TRUE(folder.isValid()); }
    std::string write(const std::string& name, const QByteArray& bytes) {
        const std::string path = from_qstring(folder.path()) + "/" + name;
        QFile f(to_qstring(path));
        // EXPECT and not ASSERT, because gtest's fatal checks return without a value and this
        // method returns the path. The file is closed when f goes out of scope, so the bytes are
        // on disk when the caller gets the path.
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return path;
    }
    // A header of the given magic with two pens, then the picture block.
    static QByteArray header(const char* magic, const QByteArray& picture_block) {
        QByteArray h;
        // The magic is stored as a length byte and a field of 8 bytes filled up with zeros:
        // "ZEI.01" gives 6, its six characters and two zeros.
        h.append(char(std::strlen(magic)));
        h.append(QByteArray(magic).leftJustified(8, '\0'));
        // The length 7 has to be given, since the second byte is zero and would otherwise end the
        // array there.
        h.append(QByteArray("\x04\x00\x01\xa4\x01\x29\x01", 7));  // format word, sheet flag, width, height
        h.append(char(2));
        // Eight bytes for each of the two pens counted in the byte before; the picture block must
        // follow directly after them.
        h.append(QByteArray(16, '\0'));
        h.append(picture_block);
        h.append("{|}");
        h.append('Z');
        return h;
    }
    // Puts s in front of the data as four bytes, lowest first: 200 becomes C8 00 00 00. The size
    // is a parameter of its own so that a case can state one that does not match the data.
    static QByteArray sized(uint32_t s, const QByteArray& data) {
        QByteArray b(4, '\0');
        for (int i = 0; i < 4; ++i) b[i] = char((s >> (8 * i)) & 0xff);
        return b + data;
    }
    static QByteArray bmp(int side) {
        QImage image(side, side, QImage::Format_RGB32);
        image.fill(Qt::red);
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        // The format has to be named, because a buffer has no file name from which Qt could take
        // it.
        image.save(&buffer, "BMP");
        return bytes;
    }
    QTemporaryDir folder;
};

TEST_F(PreviewPicture, OnlyAWholePictureOfAKnownMagicIsShown) {
    const QByteArray picture = bmp(40);
    struct Case {
        std::string name;
        QByteArray bytes;
        bool shown;
    };
    // Case d states the full size but holds only 100 bytes of the picture. Case g has the same
    // bytes as a.ZKZ and is refused for its suffix alone. Case h ends inside the magic, with three
    // of the six characters announced, and case i has no header at all.
    const std::vector<Case> cases = {
        {"a.ZKZ", header("ZEI.01", sized(uint32_t(picture.size()), picture)), true},
        {"a.PLA", header("NB1.00", sized(uint32_t(picture.size()), picture)), true},
        {"b.zkz", header("oM1.02", sized(uint32_t(picture.size()), picture)), false},
        {"c.ZKZ", header("ZEI.01", QByteArray()), false},  // pens followed by the marker
        {"d.ZKZ", header("ZEI.01", sized(uint32_t(picture.size()), picture.left(100))), false},
        // Sizes beyond the file, and beyond any picture, are refused before reading.
        {"e.ZKZ", header("ZEI.01", sized(0xFFFFFFF0u, picture)), false},
        {"f.ZKZ", header("ZEI.01", sized(max_preview_picture_bytes + 1, picture)), false},
        {"g.txt", header("ZEI.01", sized(uint32_t(picture.size()), picture)), false},
        {"h.ZKZ", QByteArray("\x06ZEI", 4), false},
        {"i.ZKZ", sized(200, QByteArray(200, 'x')), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<QImage> image = read_preview_picture(write(c.name, c.bytes));
        EXPECT_EQ(image.has_value(), c.shown);
        if (image) { EXPECT_EQ(image->size(), QSize(40, 40)); }
    }
}

TEST_F(PreviewPicture, TheWritersPreviewIsRead) {
    test::fresh_drawing();
    state.ops.skip_preview_picture = 0;
    ByteWriter out;
    DrawingHeader h;
    // toStdString copies by length, so the zero bytes inside the bitmap do not cut it short.
    h.preview = bmp(168).toStdString();
    h.pen_widths = {0.25, 0.5, 0.7};
    write_header(out, h);
    // is_good_drawing_file below needs a complete file, and the end tag directly after the header
    // is enough for that; no object records are needed.
    out.u8(tag::end);
    const std::string path =
        write("w.ZKZ", QByteArray(out.bytes.data(), qsizetype(out.bytes.size())));
    const std::optional<QImage> image = read_preview_picture(path);
    ASSERT_TRUE(image.has_value());
    EXPECT_EQ(image->size(), QSize(168, 168));
    EXPECT_TRUE(is_good_drawing_file(path));
}

TEST_F(PreviewPicture, ABackupIsCopiedOnlyFromACompleteFile) {
    ByteWriter out;
    write_header(out, DrawingHeader{});
    out.u8(tag::end);
    const QByteArray good(out.bytes.data(), qsizetype(out.bytes.size()));
    const std::string backup = from_qstring(folder.path()) + "/k.BAK";
    // Without its last byte the file lacks the end tag. The two refusals come before the copy that
    // succeeds, as all three use the same backup path and the check that no backup exists would
    // fail after it.
    EXPECT_FALSE(make_backup_copy(write("cut.ZKZ", good.left(good.size() - 1)), backup));
    EXPECT_FALSE(QFile::exists(to_qstring(backup)));
    EXPECT_FALSE(make_backup_copy(from_qstring(folder.path()) + "/none.ZKZ", backup));
    EXPECT_TRUE(make_backup_copy(write("k.ZKZ", good), backup));
    QFile f(to_qstring(backup));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), good);
}

}  // namespace
