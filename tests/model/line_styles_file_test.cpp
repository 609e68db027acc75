/*
 * Checks reading and writing the user's line styles as an INI file in a temporary folder. A test
 * puts a file on disk, reads it into a table of styles whose slots count from 1 to 20, or writes
 * the table and compares the bytes on disk. Reading depends on the exact version entry, and
 * writing is refused as a whole when a name would not survive in the file. The decimal separator
 * and the list of shown messages are shared by the whole program, so the fixture sets them up for
 * each test.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <string>

#include "model/settings/line_styles_file.h"
#include "model/settings/list_helpers.h"
#include "platform/codepage.h"
#include "platform/folders.h"
#include "platform/ini_file.h"
#include "platform/message.h"

namespace zk {
namespace {

class LineStylesFileTest : public ::testing::Test {
protected:
    // The comma is fixed here because written numbers follow the separator. Taking the messages
    // empties the list, so later counts cover only this test's own.
    void SetUp() override {
        list_helpers.decimal_separator = ',';
        take_shown_messages();
    }
    void TearDown() override { list_helpers.decimal_separator = system_decimal_separator(); }
    // The text is stored as cp1252, as the reader expects. A failed ASSERT leaves only this
    // helper, and the calling test runs on.
    void put(const std::string& text) { ASSERT_TRUE(write_file_atomically(path, utf8_to_cp1252(text))); }
    // Gives the raw bytes, so line ends and encoding can be compared. The marker text keeps an
    // unreadable file distinct from an empty one.
    QByteArray on_disk() const {
        QFile file(to_qstring(path));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
    }

    QTemporaryDir dir;
    // Members are initialised in the order of declaration, so dir has to stay above path.
    std::string path = from_qstring(dir.path()) + "/Linien.ini";
    UserLineStyles styles = start_user_line_styles();
};

TEST_F(LineStylesFileTest, StartValues) {
    EXPECT_EQ(styles[1].name, "Selbstdefiniert 1");
    EXPECT_EQ(styles[20].name, "Selbstdefiniert 20");
    EXPECT_EQ(styles[7].lengths, (std::array<double, 6>{2, 2, 2, 2, 2, 2}));
    EXPECT_EQ(styles[7].total_length, 12);
    EXPECT_EQ(styles[7].length_count, 6);
    EXPECT_EQ(line_styles_file_path(), program_folder() + "/Linien.ini");
}

TEST_F(LineStylesFileTest, WithoutTheRightVersionNothingIsRead) {
    const UserLineStyles before = styles;
    EXPECT_FALSE(read_line_styles_file(styles, path));  // no file
    // A lower version, no version and a version with a letter added are each refused. The style
    // that follows would change slot 1 if it were read, which the comparison with before would
    // show.
    for (const char* header : {"[Linien]\nVersion=1.02\n", "[Linien]\n", "[Linien]\nVersion=1.03a\n"}) {
        put(std::string(header) + "[Namen]\nStrich=\n[Strich]\nAbstand=5;5;5;5;5;5;\n");
        EXPECT_FALSE(read_line_styles_file(styles, path)) << header;
    }
    EXPECT_EQ(styles, before);
    EXPECT_TRUE(check_ini_version(path, "Linien", "Version", "1.02") == false);
    // Section and key match regardless of case, while the value is compared as text: 1.030 is not
    // 1.03.
    put("[linien]\nversion=1.03\n");
    EXPECT_TRUE(check_ini_version(path, "Linien", "Version", "1.03"));
    EXPECT_FALSE(check_ini_version(path, "Linien", "Version", "1.030"));
    EXPECT_FALSE(check_ini_version("", "Linien", "Version", "keine Version"));
    // A missing key in an existing file counts as the text "keine Version".
    EXPECT_TRUE(check_ini_version(path, "Linien", "Fehlt", "keine Version"));
}

TEST_F(LineStylesFileTest, NamedStylesFillTheFirstSlotsOnly) {
    put("[Linien]\nVersion=1.03\n[Namen]\nStrich=\nPunkt=\nOhne Abschnitt=\n"
        "[Strich]\nAbstand=2,6;1.5;3,5;0,4;1;2;\n[Punkt]\nAbstand=1;4;\n");
    ASSERT_TRUE(read_line_styles_file(styles, path));
    EXPECT_EQ(styles[1].name, "Strich");
    // Rounded to whole numbers, halves to the even one, in any locale.
    EXPECT_EQ(styles[1].lengths, (std::array<double, 6>{3, 2, 4, 0, 1, 2}));
    // The total adds the rounded lengths, 3 + 2 + 4 + 0 + 1 + 2 = 12; the lengths as written would
    // give 11.
    EXPECT_EQ(styles[1].total_length, 12);
    // A short list leaves its missing lengths at 0.
    EXPECT_EQ(styles[2].lengths, (std::array<double, 6>{1, 4, 0, 0, 0, 0}));
    EXPECT_EQ(styles[2].total_length, 5);
    // A named style without its own section takes 2 to 7.
    EXPECT_EQ(styles[3].name, "Ohne Abschnitt");
    EXPECT_EQ(styles[3].lengths, (std::array<double, 6>{2, 3, 4, 5, 6, 7}));
    EXPECT_EQ(styles[3].total_length, 27);
    // Slots beyond the named styles keep the values they had before reading.
    EXPECT_EQ(styles[4], start_user_line_styles()[4]);
    EXPECT_EQ(styles[20], start_user_line_styles()[20]);
}

TEST_F(LineStylesFileTest, BadListsAndTooManyNames) {
    put("[Linien]\nVersion=1.03\n[Namen]\nA=\nB=\n[A]\nAbstand=1;x;3;\n[B]\nAbstand=9;9;9;9;9;9;\n");
    ASSERT_TRUE(read_line_styles_file(styles, path));
    // One bad entry discards the whole list, including the 1 read before it, and the slot takes 2
    // to 7. The next style is still read, with 6 * 9 = 54.
    EXPECT_EQ(styles[1].lengths, (std::array<double, 6>{2, 3, 4, 5, 6, 7}));
    EXPECT_EQ(styles[2].total_length, 54);

    std::string many = "[Linien]\nVersion=1.03\n[Namen]\n";
    // 21 names are one more than the slots hold. Reading still reports success but takes none of
    // them, not even the first 20.
    for (int i = 1; i <= 21; ++i) many += "Stil " + std::to_string(i) + "=\n";
    put(many);
    UserLineStyles fresh = start_user_line_styles();
    EXPECT_TRUE(read_line_styles_file(fresh, path));
    EXPECT_EQ(fresh, start_user_line_styles());
}

TEST_F(LineStylesFileTest, WrittenStylesReadBackEqualUnderEitherSeparator) {
    put("[Linien]\nVersion=1.03\n[Namen]\nAlt=\n[Alt]\nAbstand=1;1;1;1;1;1;\n");
    styles[1].name = "Strichpunkt Äußere";
    styles[1].lengths = {8, 3, 1, 3, 0, 0};
    // The total has to equal the sum of the lengths, 8 + 3 + 1 + 3, because the comparison after
    // reading back includes it.
    styles[1].total_length = 15;
    styles[20].name = "Linien";  // the same name as the version section does no harm
    styles[20].lengths = {100, 50, 25, 12, 6, 3};
    styles[20].total_length = 196;
    ASSERT_TRUE(write_line_styles_file(styles, path));
    EXPECT_TRUE(take_shown_messages().empty());
    EXPECT_TRUE(on_disk().contains("Abstand=8,00;3,00;1,00;3,00;0,00;0,00;\r\n"));
    // The bytes C4 and DF are Ä and ß in cp1252. The literal is split because the e after DF would
    // otherwise be read as a further hex digit.
    EXPECT_TRUE(on_disk().contains("[Strichpunkt \xC4u\xDF" "ere]"));
    // The old style's section is gone.
    EXPECT_FALSE(IniFile(path).section_exists("Alt"));

    for (char separator : {',', '.'}) {
        list_helpers.decimal_separator = separator;
        UserLineStyles back = start_user_line_styles();
        // A changed name in the target shows that reading replaces slot 5 too, as the written file
        // names all 20 slots.
        back[5].name = "anders";
        ASSERT_TRUE(read_line_styles_file(back, path));
        EXPECT_EQ(back, styles);
    }
}

TEST_F(LineStylesFileTest, NamesTheFileCannotHoldAreRefusedAndTheOldFileStays) {
    put("[Linien]\nVersion=1.03\n[Namen]\nAlt=\n");
    const QByteArray before = on_disk();
    // Refused are blank names, the name of the list section in any case, characters with a meaning
    // in INI syntax, line breaks, and an arrow that cp1252 cannot encode.
    for (const std::string bad : {"", "   ", "Namen", "NAMEN", "a=b", "[x", ";x", "x]y", "x\ny", "Pfeil →"}) {
        SCOPED_TRACE(bad);
        UserLineStyles s = start_user_line_styles();
        s[4].name = bad;
        EXPECT_FALSE(write_line_styles_file(s, path));
        const auto shown = take_shown_messages();
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_NE(shown[0].find("Die Linienstile wurden nicht gespeichert."), std::string::npos);
        EXPECT_EQ(on_disk(), before);
    }
    // Two slots of one name, apart from case, would share one key and section.
    styles[3].name = "Strich";
    styles[9].name = "sTRICH";
    EXPECT_FALSE(write_line_styles_file(styles, path));
    ASSERT_EQ(take_shown_messages().size(), 1u);
    // A trailing blank does not make a name different, and the next pair shows that case is
    // ignored for umlauts too.
    styles[9].name = "Strich ";
    EXPECT_FALSE(write_line_styles_file(styles, path));
    styles[3].name = "Öl";
    styles[9].name = "öL";
    EXPECT_FALSE(write_line_styles_file(styles, path));
    take_shown_messages();
    EXPECT_EQ(on_disk(), before);
}

}  // namespace
}  // namespace zk
