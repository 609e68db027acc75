// Dimension settings files (".zkb") and the number and boolean texts they are
// written with: the round trip under either decimal separator, the checks
// that make a file defective, and the writes that replace a file whole or
// not at all.

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <string>
#include <vector>

#include "annotation/dimension_numbers.h"
#include "files/dimension_settings_file.h"
#include "model/settings/list_helpers.h"
#include "platform/codepage.h"

using namespace zk;

namespace {

// Keeps the global list_helpers.decimal_separator and puts it back in the destructor. A failed
// ASSERT leaves the test at once, and the next test must still find the separator it would have
// had.
class SeparatorScope {
public:
    explicit SeparatorScope(char separator) : saved_(list_helpers.decimal_separator) {
        list_helpers.decimal_separator = separator;
    }
    ~SeparatorScope() { list_helpers.decimal_separator = saved_; }

private:
    char saved_;
};

// The values land on known lines, counted from 0: numbers on 25 to 32, the tolerances on 33 and
// 34, the colours on 35 and 36, list_indices on 37 to 40 and check_box_13 on 41. The other tests
// address lines by these places, so a changed value here needs a look at their expectations.
DimensionDialogValues sample() {
    DimensionDialogValues v;
    v.option_buttons[3] = true;   // "ohne"
    v.option_buttons[5] = true;   // "auf der Maßlinie"
    v.option_buttons[10] = true;  // two decimals
    v.check_boxes[0] = v.check_boxes[9] = v.check_boxes[11] = true;
    v.numbers = {1.5, 10, 2.5, 2.25, 1.414, 20, 3.46, 0.001};
    v.upper_tolerance = "+0,1 \xC2\xB5m";  // "µ" travels as Windows-1252
    v.lower_tolerance = "";
    v.colour = 0x123456;
    v.edit_colour = 8421504;
    // 24 is the last pen place accepted and -1 stands for no choice. The font place 1 is valid
    // because the tests read with 5 as the second argument.
    v.list_indices = {3, 1, -1, 24};
    v.check_box_13 = true;
    return v;
}

// Splits at CRLF and keeps empty lines between others. A final line end adds no empty line, since
// start then equals the size: "a\r\n\r\n" gives "a" and "". A rest without a line end becomes the
// last line.
std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < text.size()) {
        const size_t end = text.find("\r\n", start);
        lines.push_back(text.substr(start, end - start));
        if (end == std::string::npos) break;
        start = end + 2;
    }
    return lines;
}

TEST(NumberAndBooleanTextsTest, BooleansAndNumbersUnderEitherLocale) {
    EXPECT_EQ(bool_to_text(true), "-1");
    EXPECT_EQ(bool_to_text(false), "0");
    for (const char* t : {"-1", "1", "7", " 2"}) EXPECT_TRUE(text_to_bool(t)) << t;
    EXPECT_FALSE(text_to_bool("0"));
    // Both separators are refused in a boolean whichever one is set, and an empty text raises the
    // error here, while parse_float_either_separator takes it as 0.
    for (const char* t : {"", "wahr", "1,0", "1.0"}) EXPECT_THROW(text_to_bool(t), ConversionError) << t;

    // A single point or comma is the decimal sign under either setting. Two separators in one text
    // are an error, so "1.234,5" is not read as a number with its thousands set apart.
    const struct {
        const char* text;
        double value;  // NAN: raises the conversion error
    } table[] = {{"2,5", 2.5}, {"2.5", 2.5}, {"", 0}, {"-0,125", -0.125}, {"1,5,5", NAN}, {"1.234,5", NAN},
                 {"abc", NAN}};
    for (const char separator : {'.', ','}) {
        SeparatorScope scope(separator);
        for (const auto& row : table) {
            // NAN is unequal to itself, so the rows that must throw can be told apart only with
            // isnan, not with a comparison.
            if (std::isnan(row.value))
                EXPECT_THROW(parse_float_either_separator(row.text), ConversionError) << row.text << separator;
            else
                EXPECT_DOUBLE_EQ(parse_float_either_separator(row.text), row.value) << row.text << separator;
        }
    }
}

TEST(DimensionSettingsFileTest, FortyTwoLinesWrittenWithAPointAndReadUnderEitherSeparator) {
    const DimensionDialogValues v = sample();
    for (const char writer : {'.', ','}) {
        std::string text;
        {
            // The inner block ends this scope before the reading loop opens its own, so each of
            // the four pairs of writer and reader sets its separator from the original state.
            SeparatorScope scope(writer);
            text = format_dimension_settings_file(v);
        }
        const std::vector<std::string> lines = lines_of(text);
        // An ASSERT, because the checks below index up to lines[41].
        ASSERT_EQ(lines.size(), 42u);
        EXPECT_EQ(lines[3], "-1");
        EXPECT_EQ(lines[0], "0");
        EXPECT_EQ(lines[25], "1.5") << "written with a point whatever the locale";
        EXPECT_EQ(lines[33], "+0,1 \xB5m") << "Windows-1252";
        EXPECT_EQ(lines[35], std::to_string(0x123456));
        EXPECT_EQ(lines[38], "1");
        EXPECT_EQ(lines[39], "-1");
        EXPECT_EQ(lines[41], "-1");
        for (const char reader : {'.', ','}) {
            SeparatorScope scope(reader);
            DimensionDialogValues back;
            ASSERT_TRUE(parse_dimension_settings_file(text, 5, back)) << writer << reader;
            EXPECT_EQ(back, v) << writer << reader;
        }
    }
    // A file of another program's locale, with LF line ends.
    std::string comma = format_dimension_settings_file(v);
    std::string lf;
    for (char c : comma)
        if (c != '\r') lf += c;
    const size_t at = lf.find("1.414");
    ASSERT_NE(at, std::string::npos);
    lf.replace(at, 5, "1,414");
    DimensionDialogValues back;
    ASSERT_TRUE(parse_dimension_settings_file(lf, 5, back));
    EXPECT_DOUBLE_EQ(back.numbers[4], 1.414);
}

TEST(DimensionSettingsFileTest, ADefectiveFileLeavesTheValuesAlone) {
    const std::string good = format_dimension_settings_file(sample());
    const std::vector<std::string> lines = lines_of(good);
    // Builds the file again with line n, counted from 0, swapped for the given value. The count
    // stays at 42, so a refusal comes from the value and not from the length.
    const auto with_line = [&](size_t n, const std::string& value) {
        std::string text;
        for (size_t i = 0; i < lines.size(); ++i) text += (i == n ? value : lines[i]) + "\r\n";
        return text;
    };
    const struct {
        std::string text;
        const char* what;
    } cases[] = {
        {good.substr(0, good.find("\r\n1.414")), "ends early"},
        {"", "empty"},
        {with_line(2, "ja"), "a boolean that is no integer"},
        {with_line(14, "1.0"), "a boolean with a separator"},
        {with_line(27, "zwei"), "a number that is none"},
        {with_line(35, "-5"), "a colour below 0"},
        {with_line(36, "16777216"), "a colour beyond RGB"},
        {with_line(37, "25"), "a pen beyond the list"},
        {with_line(40, "-2"), "a pen below none"},
        {with_line(38, "keine"), "a font place that is no integer"},
        {with_line(41, ""), "the last boolean empty"},
    };
    for (const auto& c : cases) {
        DimensionDialogValues out;
        out.colour = 77;
        const DimensionDialogValues before = out;
        EXPECT_FALSE(parse_dimension_settings_file(c.text, 5, out)) << c.what;
        EXPECT_EQ(out, before) << c.what;
    }
}

// An integer outside the font list is no defect, unlike a pen outside its list: with 5 fonts,
// places 5, 400 and -7 become -1 and the rest is taken. A text that is no integer still makes the
// file defective.
TEST(DimensionSettingsFileTest, AFontPlaceThisListDoesNotHaveChoosesNoFont) {
    const std::vector<std::string> lines = lines_of(format_dimension_settings_file(sample()));
    for (const char* place : {"5", "400", "-7"}) {
        std::string text;
        for (size_t i = 0; i < lines.size(); ++i) text += (i == 38 ? std::string(place) : lines[i]) + "\r\n";
        DimensionDialogValues out;
        ASSERT_TRUE(parse_dimension_settings_file(text, 5, out)) << place;
        EXPECT_EQ(out.list_indices[1], -1) << place;
        EXPECT_EQ(out.list_indices[0], sample().list_indices[0]) << place;
    }
}

TEST(DimensionSettingsFileTest, WritesReplaceTheFileWholeOrNotAtAll) {
    QTemporaryDir dir;
    const std::string path = from_qstring(dir.filePath("m.zkb"));
    DimensionDialogValues v = sample();
    ASSERT_TRUE(write_dimension_settings_file(path, v));
    DimensionDialogValues back;
    EXPECT_EQ(read_dimension_settings_file(path, 5, back), DimensionFileRead::read);
    EXPECT_EQ(back, v);

    // The folder "missing" does not exist, so the write has to report failure through its result.
    EXPECT_FALSE(write_dimension_settings_file(from_qstring(dir.filePath("missing/m.zkb")), v));
    EXPECT_EQ(read_dimension_settings_file(from_qstring(dir.filePath("none.zkb")), 5, back), DimensionFileRead::missing);

    QFile damaged(dir.filePath("bad.zkb"));
    ASSERT_TRUE(damaged.open(QIODevice::WriteOnly));
    // Two valid booleans out of 42 lines: the file exists and opens, so the answer must be
    // defective and not missing.
    damaged.write("0\r\n0\r\n");
    // Closing flushes the bytes to disk before the reader opens the file by its path.
    damaged.close();
    const DimensionDialogValues kept = back;
    EXPECT_EQ(read_dimension_settings_file(from_qstring(dir.filePath("bad.zkb")), 5, back), DimensionFileRead::defective);
    EXPECT_EQ(back, kept);
}

}  // namespace
