// What the drawing files do for the drawing's safety: the stray copies of
// interrupted saves go at the next save or open (only the program's own, and
// none in use), a file that ends early is reported as incomplete, and a
// picture too large to be shown is kept but not decoded.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>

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

// A name that leaves no room for the copy's ".XXXXXX" within 255 bytes is
// cut between characters before it.
TEST_F(FileSafetyTest, OnlyTheProgramsOwnCopiesAreStray) {
    const std::string at_limit = umlauts(125) + "a.zkz";  // 255 bytes: the copy is named after 248 of them
    const std::string odd = "a" + umlauts(127);           // 255 bytes: byte 248 is inside a character
    const std::string fits = umlauts(120) + "a.zkz";      // 245 bytes: the whole name stays
    struct Case {
        std::string file, copy;
        bool stray;
    };
    const Case cases[] = {
        {"Plan.zkz", "Plan.zkz.AbCdEf", true},  {"Plan.zkz", "Plan.zkz.a1B2c3", true},
        {"Plan.zkz", "Plan.zkz.AbCdE", false},  {"Plan.zkz", "Plan.zkz.AbCdEfG", false},
        {"Plan.zkz", "Plan.zkz.AbC-Ef", false}, {"Plan.zkz", "Plan.zkzXAbCdEf", false},
        {"Plan.zkz", "plan.zkz.AbCdEf", false}, {"Plan.zkz", "Plan.zkz.äbcdef", false},
        {at_limit, umlauts(124) + ".AbCdEf", true},
        {at_limit, umlauts(125) + ".AbCdEf", false},
        {at_limit, umlauts(123) + ".AbCdEf", false},
        {odd, "a" + umlauts(123) + ".AbCdEf", true},
        {odd, "a" + umlauts(124) + ".AbCdEf", false},
        {fits, fits + ".AbCdEf", true},
        {fits, umlauts(120) + ".AbCdEf", false},
    };
    for (const Case& c : cases) EXPECT_EQ(is_stray_save_copy_name(c.file, c.copy), c.stray) << c.copy;
}

// A copy some program still has open belongs to a save that is running: it
// stays. The others go at the save and at the open of the drawing.
TEST_F(FileSafetyTest, StrayCopiesGoAtTheNextSaveAndOpenButNotOneInUse) {
    test::add_view_line(0, 1, 2, 3, 4);
    put("Plan.zkz.Xyz123", "alt");
    put("Plan.zkz.InUse1", "offen");
    put("Plan.zkz.notice", "fremd");
    QFile in_use(to_qstring(path("Plan.zkz.InUse1")));
    ASSERT_TRUE(in_use.open(QIODevice::ReadOnly));

    ASSERT_TRUE(write_drawing_file(path("Plan.zkz")));
    EXPECT_FALSE(exists("Plan.zkz.Xyz123"));
    EXPECT_TRUE(exists("Plan.zkz.InUse1"));
    EXPECT_FALSE(exists("Plan.zkz.notice"));  // six letters: one of ours
    in_use.close();

    put("Plan.zkz.Again1", "alt");
    test::fresh_drawing();
    ASSERT_TRUE(read_drawing_file(path("Plan.zkz")));
    EXPECT_FALSE(exists("Plan.zkz.Again1"));
    EXPECT_FALSE(exists("Plan.zkz.InUse1"));
    EXPECT_TRUE(exists("Plan.zkz"));
    EXPECT_TRUE(take_shown_messages().empty());

    // The copy of a name at the file system's limit, named after its start.
    const std::string at_limit = umlauts(125) + "a.zkz";
    put(umlauts(124) + ".Xyz123", "alt");
    ASSERT_TRUE(write_drawing_file(path(at_limit)));
    EXPECT_FALSE(exists(umlauts(124) + ".Xyz123"));
    EXPECT_TRUE(exists(at_limit));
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
