#include <gtest/gtest.h>

#include <QString>

#include "platform/codepage.h"

namespace zk {
namespace {

TEST(Codepage, EveryByteSurvivesTheRoundTrip) {
    std::string all;
    for (int b = 0; b < 256; ++b) all += static_cast<char>(b);
    const std::string utf8 = cp1252_to_utf8(all);
    EXPECT_EQ(utf8_to_cp1252(utf8), all);
    // Valid UTF-8 throughout: Qt reads back all 256 characters.
    EXPECT_EQ(to_qstring(utf8).size(), 256);
}

TEST(Codepage, CharactersOfTheCodePage) {
    const struct {
        char byte;
        std::string utf8;
    } cases[] = {
        {'\x80', "€"}, {'\x8A', "Š"}, {'\x9F', "Ÿ"}, {'\x96', "–"},
        {'\x81', "\u0081"}, {'\x9D', "\u009D"}, {'\xA0', "\u00A0"}, {'\xE4', "ä"}, {'\xFF', "ÿ"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.utf8);
        EXPECT_EQ(cp1252_to_utf8(std::string(1, c.byte)), c.utf8);
        EXPECT_EQ(utf8_to_cp1252(c.utf8), std::string(1, c.byte));
        EXPECT_TRUE(fits_cp1252("Text " + c.utf8 + " Text"));
    }
}

TEST(Codepage, UnmappableAndInvalidInputBecomesQuestionMarks) {
    const struct {
        std::string utf8;
        std::string cp1252;
    } cases[] = {
        {"a\u03B1b", "a?b"},         // Greek alpha
        {"\u0080", "?"},             // C1 control that the code page gives to "€"
        {"\U0001F600!", "?!"},       // outside the Basic Multilingual Plane
        {"\xFF" "a", "?a"},          // never a UTF-8 byte
        {"\xE2\x82", "??"},          // "€" cut short
        {"\xC3", "?"},               // lead byte at the end
        {"\xC0\xAF", "??"},          // overlong "/"
        {"\xED\xA0\x80", "???"},     // surrogate
        {"\x80" "\xE4", "??"},       // stray continuation, Windows-1252 bytes mistaken for UTF-8
        {"abcdefghijklmnop\u03B1qrstuvw", "abcdefghijklmnop?qrstuvw"},  // inside long ASCII runs
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.cp1252);
        EXPECT_EQ(utf8_to_cp1252(c.utf8), c.cp1252);
        EXPECT_FALSE(fits_cp1252(c.utf8));
    }
}

TEST(Codepage, QStringBoundary) {
    const std::string text = "Größe: 5 € – \U0001F600";
    const QString q = to_qstring(text);
    EXPECT_EQ(q, QString::fromUtf8("Größe: 5 € – \U0001F600"));
    EXPECT_EQ(from_qstring(q), text);
    EXPECT_EQ(to_qstring(std::string("a\0b", 3)).size(), 3);
}

}  // namespace
}  // namespace zk
