// What the drawing files do for the drawing's safety: the scratch copies of
// killed saves go at the next save or open (only the program's own, and
// none in use), a file that ends early is reported as incomplete, and a
// picture too large to be shown is kept but not decoded.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>

#include <sys/xattr.h>

#include <cerrno>

#include <string>
#include <vector>

#include "crafted_pictures.h"
#include "file_test_support.h"
#include "files/document_files.h"
#include "files/drawing_reader.h"
#include "files/drawing_records.h"
#include "files/drawing_writer.h"
#include "model/edits/creators.h"
#include "model/edits/undo.h"
#include "model/store/accessors.h"
#include "platform/codepage.h"
#include "platform/message.h"
#include "platform/folders.h"
#include "platform/picture.h"
#include "view_lines.h"

using namespace zk;

namespace {

class FileSafetyTest : public ::testing::Test {
protected:
    void SetUp() override {
        test::fresh_drawing();
        take_shown_messages();
        ASSERT_TRUE(dir.isValid());
    }
    std::string path(const std::string& name) const { return dir.filePath(to_qstring(name)).toStdString(); }
    void put(const std::string& name, const std::string& bytes) const {
        QFile f(to_qstring(path(name)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes.data(), qint64(bytes.size()));
    }
    bool exists(const std::string& name) const { return QFileInfo::exists(to_qstring(path(name))); }

    QTemporaryDir dir;
};

std::string umlauts(int n) { return from_qstring(QString(n, QChar(0xE4))); }

// A scratch copy's name: the target's, hidden, with ".zk~", six letters or
// digits and "~" after it. A name that leaves no room for that within 255
// bytes is cut between characters before it. Copies people make (".backup",
// ".Kopie1", six letters after a dot) are never the program's.
TEST_F(FileSafetyTest, OnlyTheProgramsOwnCopiesAreScratch) {
    const std::string at_limit = umlauts(125) + "a.zkz";  // 255 bytes: the copy is named after 242 of them
    const std::string odd = "a" + umlauts(127);           // 255 bytes: byte 243 is inside a character
    const std::string fits = umlauts(120) + "a.zkz";      // 245 bytes: 243 stay
    const std::string short_fits = umlauts(118) + "a.zkz";  // 241 bytes: the whole name stays
    struct Case {
        std::string file, copy;
        bool scratch;
    };
    const Case cases[] = {
        {"Plan.zkz", ".Plan.zkz.zk~AbCdEf~", true},  {"Plan.zkz", ".Plan.zkz.zk~a1B2c3~", true},
        {"Plan.zkz", ".Plan.zkz.zk~AbCdE~", false},  {"Plan.zkz", ".Plan.zkz.zk~AbCdEfG~", false},
        {"Plan.zkz", ".Plan.zkz.zk~AbC-Ef~", false}, {"Plan.zkz", ".Plan.zkz.zk~AbCdEf", false},
        {"Plan.zkz", "Plan.zkz.zk~AbCdEf~", false},  {"Plan.zkz", ".plan.zkz.zk~AbCdEf~", false},
        {"Plan.zkz", ".Plan.zkz.zk~äbcdef~", false},
        {"Plan.zkz", "Plan.zkz.AbCdEf", false},      {"Plan.zkz", "Plan.zkz.backup", false},
        {"Plan.zkz", "Plan.zkz.Kopie1", false},      {"Plan.zkz", ".Plan.zkz.AbCdEf", false},
        {at_limit, "." + umlauts(121) + ".zk~AbCdEf~", true},
        {at_limit, "." + umlauts(122) + ".zk~AbCdEf~", false},
        {at_limit, "." + umlauts(120) + ".zk~AbCdEf~", false},
        {at_limit, "." + umlauts(125) + "a.zkz.zk~AbCdEf~", false},
        {odd, ".a" + umlauts(121) + ".zk~AbCdEf~", true},
        {odd, ".a" + umlauts(122) + ".zk~AbCdEf~", false},
        {fits, "." + umlauts(120) + "a.z.zk~AbCdEf~", true},
        {short_fits, "." + short_fits + ".zk~AbCdEf~", true},
        {short_fits, "." + umlauts(118) + ".zk~AbCdEf~", false},
    };
    for (const Case& c : cases) EXPECT_EQ(is_scratch_copy_name(c.file, c.copy), c.scratch) << c.copy;
}

// What a killed write leaves: a scratch copy under the program's name and
// with its attribute. It goes at the next save and open, unless some
// program still has it open (a save running elsewhere). A file of that name
// without the attribute is the user's, and stays.
TEST_F(FileSafetyTest, ScratchCopiesGoAtTheNextSaveAndOpenButNotOneInUseNorTheUsers) {
    const auto scratch = [this](const std::string& name) {
        put(name, "alt");
        ::setxattr(path(name).c_str(), "user.zelkora", "scratch", 7, 0);
    };
    char probe[16];
    put("probe", "x");
    const bool attributes_kept = ::setxattr(path("probe").c_str(), "user.zelkora", "x", 1, 0) == 0 ||
                                 (errno != ENOTSUP && ::getxattr(path("probe").c_str(), "user.zelkora", probe, 16) >= 0);
    QFile::remove(to_qstring(path("probe")));
    test::add_view_line(0, 1, 2, 3, 4);
    scratch(".Plan.zkz.zk~Xyz123~");
    scratch(".Plan.zkz.zk~InUse1~");
    put(".Plan.zkz.zk~Meins1~", "fremd");  // typed by hand: no attribute
    QFile in_use(to_qstring(path(".Plan.zkz.zk~InUse1~")));
    ASSERT_TRUE(in_use.open(QIODevice::ReadOnly));

    ASSERT_TRUE(write_drawing_file(path("Plan.zkz")));
    EXPECT_FALSE(exists(".Plan.zkz.zk~Xyz123~"));
    EXPECT_TRUE(exists(".Plan.zkz.zk~InUse1~"));
    EXPECT_EQ(exists(".Plan.zkz.zk~Meins1~"), attributes_kept);
    in_use.close();

    scratch(".Plan.zkz.zk~Again1~");
    test::fresh_drawing();
    ASSERT_TRUE(read_drawing_file(path("Plan.zkz")));
    EXPECT_FALSE(exists(".Plan.zkz.zk~Again1~"));
    EXPECT_FALSE(exists(".Plan.zkz.zk~InUse1~"));
    EXPECT_TRUE(exists("Plan.zkz"));
    EXPECT_TRUE(take_shown_messages().empty());

    // The copy of a name at the file system's limit, named after its start.
    const std::string at_limit = umlauts(125) + "a.zkz";
    scratch("." + umlauts(121) + ".zk~Xyz123~");
    ASSERT_TRUE(write_drawing_file(path(at_limit)));
    EXPECT_FALSE(exists("." + umlauts(121) + ".zk~Xyz123~"));
    EXPECT_TRUE(exists(at_limit));
    // A save leaves nothing but the drawing (and the user's own file).
    QStringList expected{"Plan.zkz", to_qstring(at_limit)};
    if (attributes_kept) expected << ".Plan.zkz.zk~Meins1~";
    expected.sort();
    QStringList all = QDir(dir.path()).entryList(QDir::Files | QDir::Hidden);
    all.sort();
    EXPECT_EQ(all, expected);
}

// Cut after the header, or in the middle of a record: what came before is
// loaded, the user is told, and the file stays as it was.
TEST_F(FileSafetyTest, ADrawingThatEndsEarlyIsReportedIncomplete) {
    const std::string whole = test::minimal_file(test::line_record(1, 2, 3, 4) + test::line_record(5, 6, 7, 8) + "Z");
    const std::string after_header = test::minimal_file("");
    const std::string mid_record =
        test::minimal_file(test::line_record(1, 2, 3, 4) + test::line_record(5, 6, 7, 8).substr(0, 12));
    struct Case {
        const std::string* bytes;
        int lines;
        bool incomplete;
    };
    for (const Case& c : {Case{&whole, 2, false}, Case{&after_header, 0, true}, Case{&mid_record, 1, true}}) {
        test::fresh_drawing();
        put("plan.zkz", *c.bytes);
        read_drawing_file(path("plan.zkz"));
        EXPECT_EQ(test::live_objects(), c.lines);
        EXPECT_EQ(drawing_read_was_incomplete(), c.incomplete);
        const auto shown = take_shown_messages();
        if (c.incomplete) {
            ASSERT_EQ(shown.size(), 1u);
            EXPECT_EQ(shown[0].rfind("Die Zeichnung ist unvollständig", 0), 0u) << shown[0];
        } else {
            EXPECT_TRUE(shown.empty());
        }
        QFile f(to_qstring(path("plan.zkz")));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll().toStdString(), *c.bytes);
    }
}

// A picture whose header claims 30000 by 30000 pixels: kept in the drawing
// (and so in the next save), never decoded, and the user learns why it does
// not show.
TEST_F(FileSafetyTest, APictureTooLargeToShowIsKeptButNotDecoded) {
    const std::string png = test::png_claiming(30000, 30000);
    ASSERT_TRUE(picture_too_large(png));
    ByteWriter r;
    PictureRecord p;
    p.a = {10, 10};
    p.b = {50, 10};
    p.c = {10, 40};
    p.data = png;
    write_picture_record(r, p, FileFormat{});
    r.marker();
    put("bild.zkz", test::minimal_file(r.bytes + "Z"));

    ASSERT_TRUE(read_drawing_file(path("bild.zkz")));
    ASSERT_EQ(test::live_objects(), 1);
    const auto shown = take_shown_messages();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_NE(shown[0].find("zu groß für den Arbeitsspeicher"), std::string::npos) << shown[0];
    QImage image;
    uint8_t mode = 0;
    ASSERT_TRUE(get_bitmap_image(1, image, mode));
    EXPECT_TRUE(image.isNull());
    std::string kept;
    TPointD a, b, c;
    ASSERT_TRUE(get_bitmap_object_stream(1, kept, a, b, c, mode));
    EXPECT_EQ(kept, png);
}

}  // namespace
