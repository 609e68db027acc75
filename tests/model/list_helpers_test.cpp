#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "model/settings/list_helpers.h"

namespace zk {
namespace {

// Runs each test under one decimal separator and puts the system's back.
class UnderSeparator : public ::testing::TestWithParam<char> {
protected:
    void SetUp() override { list_helpers.decimal_separator = GetParam(); }
    void TearDown() override { list_helpers.decimal_separator = system_decimal_separator(); }
    bool german() const { return GetParam() == ','; }
};

INSTANTIATE_TEST_SUITE_P(Separators, UnderSeparator, ::testing::Values(',', '.'),
                         [](const auto& info) { return info.param == ',' ? "Comma" : "Point"; });

TEST_P(UnderSeparator, FloatsReadWithEitherSeparator) {
    struct Case {
        const char* text;
        double value;
    };
    for (const Case& c : {Case{"2,5", 2.5}, Case{"2.5", 2.5}, Case{"", 0}, Case{"-0,125", -0.125},
                          Case{"+3", 3}, Case{"1e3", 1000}, Case{"2,5E-2", 0.025}, Case{" 7.5 ", 7.5},
                          Case{".5", 0.5}, Case{"4,", 4}, Case{"1e-400", 0}}) {
        SCOPED_TRACE(c.text);
        EXPECT_DOUBLE_EQ(convert_text_to_float(c.text), c.value);
        EXPECT_DOUBLE_EQ(parse_float_any_separator(c.text), c.value);
    }
}

TEST_P(UnderSeparator, TextsThatAreNoNumberRaiseTheConversionError) {
    // Only the first foreign separator is exchanged, so a thousands separator
    // or a second separator leaves no number.
    const std::vector<std::string> bad = {german() ? "1.234,5" : "1,2,3", "1.2.3", "1,2,3", "abc", "1e", "-",
                                          "  ", "2,5x", "nan", "inf", "1e999", ",", "1 2"};
    for (const std::string& text : bad) {
        SCOPED_TRACE(text);
        EXPECT_THROW(convert_text_to_float(text), ConversionError);
        double out = 42;
        EXPECT_FALSE(try_convert_text_to_float(text, out));
        EXPECT_EQ(out, 42);
    }
    // The error is a runtime_error for callers that catch broadly.
    EXPECT_THROW(convert_text_to_float("x"), std::runtime_error);
}

TEST_P(UnderSeparator, FloatListsUseTheLocaleSeparatorAndTwoDecimals) {
    const std::array<double, 2> values{2, 3.456};
    EXPECT_EQ(format_float_list(values), german() ? "2,00;3,46;" : "2.00;3.46;");
    // Halves of the exact decimal value round away from zero.
    const std::array<double, 5> more{0.125, -0.125, 2.675, 9.999, -0.001};
    EXPECT_EQ(format_float_list(more), german() ? "0,13;-0,13;2,67;10,00;0,00;" : "0.13;-0.13;2.67;10.00;0.00;");
    // Beyond seven digits before the separator the exponent form is written.
    const std::array<double, 1> large{123456789};
    EXPECT_EQ(format_float_list(large), german() ? "1,234568E+08;" : "1.234568E+08;");
    EXPECT_EQ(format_float_list(std::span<const double>{}), "");
    // The format follows the rounded value: what rounds up to seven digits
    // and more is written in the exponent form at once, and stays so.
    const std::array<double, 2> rounding_up{9999999.9999, -9999999.996};
    const std::string once = format_float_list(rounding_up);
    EXPECT_EQ(once, "1E+07;-1E+07;");
    std::array<double, 2> back{};
    ASSERT_EQ(parse_float_list(once, back), 2u);
    EXPECT_EQ(format_float_list(back), once);
    const std::array<double, 1> just_below{9999999.994};
    EXPECT_EQ(format_float_list(just_below), german() ? "9999999,99;" : "9999999.99;");

    // What was written reads back, in this locale and in the other.
    const std::array<double, 4> row{0, 5, -12.5, 123456789};
    const std::string text = format_float_list(row);
    for (char separator : {',', '.'}) {
        list_helpers.decimal_separator = separator;
        std::array<double, 4> back{};
        EXPECT_EQ(parse_float_list(text, back), 4u);
        EXPECT_DOUBLE_EQ(back[2], -12.5);
        EXPECT_DOUBLE_EQ(back[3], 123456800);
    }
}

TEST_P(UnderSeparator, FloatToTextIsTheGeneralFormat) {
    const char s = GetParam();
    const auto with = [s](std::string text) {
        for (char& c : text)
            if (c == '.') c = s;
        return text;
    };
    EXPECT_EQ(float_to_text(2.5), with("2.5"));
    EXPECT_EQ(float_to_text(100), "100");
    EXPECT_EQ(float_to_text(0.001), with("0.001"));
    EXPECT_EQ(float_to_text(0.0001), with("0.0001"));
    EXPECT_EQ(float_to_text(0.00001), "1E-5");
    EXPECT_EQ(float_to_text(1e20), "1E20");
    EXPECT_EQ(float_to_text(0.18), with("0.18"));
    EXPECT_EQ(float_to_text(-1.5), with("-1.5"));
    EXPECT_DOUBLE_EQ(convert_text_to_float(float_to_text(1.0 / 3)), 0.333333333333333);
}

TEST(ListHelpers, FloatListReadingRules) {
    list_helpers.decimal_separator = ',';
    std::array<double, 6> out{};
    // The lone last character is not read.
    EXPECT_EQ(parse_float_list("1;2;3", out), 2u);
    EXPECT_EQ(out[0], 1);
    EXPECT_EQ(out[1], 2);
    // An empty entry is 0; an unclosed last entry of two characters is read.
    out.fill(9);
    EXPECT_EQ(parse_float_list(";;1,5;22", out), 4u);
    EXPECT_EQ(out[0], 0);
    EXPECT_EQ(out[1], 0);
    EXPECT_EQ(out[2], 1.5);
    EXPECT_EQ(out[3], 22);
    EXPECT_EQ(out[4], 9);
    // Elements before a bad entry keep their new values.
    out.fill(9);
    EXPECT_THROW(parse_float_list("1;x;3;", out), ConversionError);
    EXPECT_EQ(out[0], 1);
    EXPECT_EQ(out[1], 9);
    list_helpers.decimal_separator = system_decimal_separator();
}

TEST(ListHelpers, ReadersNeverWritePastTheCallersArray) {
    std::array<uint8_t, 4> guarded{7, 7, 7, 7};
    EXPECT_EQ(parse_byte_list("1;2;3;4;5;6;7;", std::span<uint8_t>(guarded).first(2)), 2u);
    EXPECT_EQ(guarded, (std::array<uint8_t, 4>{1, 2, 7, 7}));
    std::array<double, 3> floats{};
    EXPECT_EQ(parse_float_list("1;2;3;4;5;6;", floats), 3u);
    // Entries beyond the array are not even converted.
    std::array<int32_t, 2> ints{};
    EXPECT_EQ(parse_int_list("1;2;x;", ints), 2u);
    EXPECT_EQ(parse_int_list("5;", std::span<int32_t>{}), 0u);
}

TEST(ListHelpers, IntegerByteAndFlagLists) {
    std::array<int32_t, 6> ints{};
    EXPECT_EQ(parse_int_list("1;-2;$FF;0x10; 3;", ints), 5u);
    EXPECT_EQ(ints, (std::array<int32_t, 6>{1, -2, 255, 16, 3, 0}));

    std::array<uint8_t, 6> flags{};
    EXPECT_EQ(parse_flag_list("1;0;2;1;", flags), 4u);
    EXPECT_EQ(flags, (std::array<uint8_t, 6>{1, 0, 0, 1, 0, 0}));

    std::array<uint8_t, 6> bytes{};
    EXPECT_EQ(parse_byte_list("1;257;", bytes), 2u);
    EXPECT_EQ(bytes[0], 1);
    EXPECT_EQ(bytes[1], 1);
    EXPECT_EQ(parse_byte_list("1;1;2;3;4;5;", bytes), 6u);
    EXPECT_EQ(bytes, (std::array<uint8_t, 6>{1, 1, 2, 3, 4, 5}));
    EXPECT_EQ(parse_byte_list("1", bytes), 0u);
    EXPECT_EQ(parse_byte_list("", bytes), 0u);

    std::array<uint32_t, 2> colours{};
    EXPECT_EQ(parse_colour_list("16711680;-1;", colours), 2u);
    EXPECT_EQ(colours[0], 16711680u);
    EXPECT_EQ(colours[1], 0xFFFFFFFFu);

    // Empty, unclosed, fractional and out-of-range entries are no integer.
    for (const char* text : {";;", "1;22", "1,5;", "2147483648;", "x;", "1 ;"}) {
        SCOPED_TRACE(text);
        EXPECT_THROW(parse_int_list(text, ints), ConversionError);
        EXPECT_THROW(parse_flag_list(text, flags), ConversionError);
    }
}

TEST(ListHelpers, IntegerListsWriteWhatTheReadersTakeBack) {
    const std::array<int32_t, 3> ints{1, 0, 255};
    EXPECT_EQ(format_int_list(ints), "1;0;255;");
    const std::array<uint8_t, 2> bytes{0, 200};
    EXPECT_EQ(format_int_list(bytes), "0;200;");
    const std::array<uint32_t, 2> colours{16711680, 0xFFFFFFFF};
    const std::string text = format_int_list(colours);
    EXPECT_EQ(text, "16711680;-1;");
    std::array<uint32_t, 2> back{};
    EXPECT_EQ(parse_colour_list(text, back), 2u);
    EXPECT_EQ(back, colours);
}

TEST(ListHelpers, StrictIntegers) {
    int32_t v = 0;
    EXPECT_TRUE(try_convert_text_to_int("-2147483648", v));
    EXPECT_EQ(v, INT32_MIN);
    EXPECT_TRUE(try_convert_text_to_int("$FFFFFFFF", v));
    EXPECT_EQ(v, -1);
    for (const char* text : {"", " ", "2147483648", "12a", "1.0", "--1", "+-1", "$", "0x", "1 "}) {
        SCOPED_TRACE(text);
        EXPECT_FALSE(try_convert_text_to_int(text, v));
        EXPECT_THROW(convert_text_to_int(text), ConversionError);
    }
}

}  // namespace
}  // namespace zk
