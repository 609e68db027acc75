#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include <QFont>
#include <QFontMetrics>
#include <QString>

#include "model/state/state.h"
#include "render/text_line_buffer.h"
#include "test_support.h"

using namespace zk;

namespace {

constexpr int font_px = 20;

// Width of a text as the canvas draws it, independently of the measuring code.
int plain_width(const std::string& text, bool bold = false, bool italic = false) {
    QFont f(QStringLiteral("Arial"));
    f.setStyleStrategy(QFont::PreferMatch);
    f.setPixelSize(font_px);
    f.setBold(bold);
    f.setItalic(italic);
    return QFontMetrics(f).horizontalAdvance(QString::fromStdString(text));
}

int widened(int sum) { return int(std::nearbyint(sum * 1.02)); }

class TextLineBufferTest : public ::testing::Test {
protected:
    void SetUp() override {
        test::reset_model();
        state.text.text_face_name = "Arial";
        state.text.text_font_name = "Arial";
        state.text.text_font_height_px = font_px;
    }

    void set_lines(const std::vector<std::string>& lines, const std::vector<std::string>& styles = {}) {
        for (size_t i = 0; i < lines.size(); ++i) {
            state.text.text_lines[i + 1] = lines[i];
            state.text.text_line_styles[i + 1] = i < styles.size() ? styles[i] : std::string(lines[i].size(), '0');
        }
        state.text.text_line_count = uint8_t(lines.size());
    }
    std::vector<std::string> lines() const {
        std::vector<std::string> out;
        for (int i = 1; i <= state.text.text_line_count; ++i) out.push_back(state.text.text_lines[size_t(i)]);
        return out;
    }
    std::vector<std::string> styles() const {
        std::vector<std::string> out;
        for (int i = 1; i <= state.text.text_line_count; ++i) out.push_back(state.text.text_line_styles[size_t(i)]);
        return out;
    }
    bool rewrap(int width) {
        state.text.text_wrap_width = width;
        return set_text_font_and_rewrap(font_px, "Arial");
    }
};

// ---- measuring

TEST_F(TextLineBufferTest, StyledWidthIsTheSumOfItsRunsPlusTwoPercent) {
    set_lines({"Hello"});
    EXPECT_EQ(measure_buffer_line(1, 5), widened(plain_width("Hello")));
    EXPECT_EQ(measure_buffer_line(1, 2), widened(plain_width("He")));
    EXPECT_EQ(measure_styled_text("Hello", ""), widened(plain_width("Hello")));

    // A style string shorter than the line: the rest is plain.
    set_lines({"AB"}, {"1"});
    EXPECT_EQ(measure_buffer_line(1, 2), widened(plain_width("A", true) + plain_width("B")));

    // One digit per character, not per byte.
    set_lines({"Größe"}, {"00200"});
    EXPECT_EQ(measure_buffer_line(1, 5),
              widened(plain_width("Gr") + plain_width("ö", false, true) + plain_width("ße")));

    // Bold is measured bold.
    EXPECT_GT(measure_styled_text("rrrr", "1111"), measure_styled_text("rrrr", "0000"));
}

TEST_F(TextLineBufferTest, CarriageReturnsAndOddStyleCharactersAreHarmless) {
    EXPECT_EQ(measure_styled_text("ab\r", "000"), measure_styled_text("ab", "00"));
    // 8, 9 and characters that are no digits count as plain and never throw.
    const int plain = measure_styled_text("WWWW", "0000");
    for (const char* s : {"8888", "9999", "x?-\xff", "\r\n "}) EXPECT_EQ(measure_styled_text("WWWW", s), plain) << s;
}

TEST_F(TextLineBufferTest, EmptyLinesCountsAndIndexesOutsideTheBufferMeasureZero) {
    set_lines({"", "abc"});
    EXPECT_EQ(measure_buffer_line(1, 5), 0);
    EXPECT_EQ(measure_buffer_line(2, 0), 0);
    EXPECT_EQ(measure_buffer_line(0, 3), 0);
    EXPECT_EQ(measure_buffer_line(256, 3), 0);
    EXPECT_EQ(measure_buffer_line(-1, 3), 0);
    EXPECT_EQ(measure_styled_text("", ""), 0);
}

// ---- re-wrap

TEST_F(TextLineBufferTest, WordsFlowAtTheWidthAndNeverBreakInside) {
    struct Case {
        const char* text;
        int width;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {"eins zwei drei", 1, {"eins ", "zwei ", "drei"}},  // narrower than any word
        {"eins zwei drei", widened(plain_width("eins zwei ")) + 1, {"eins zwei ", "drei"}},
        {"eins zwei drei", widened(plain_width("eins zwei drei")) + 1, {"eins zwei drei"}},
        // a line exactly as wide as the width does not fit
        {"eins zwei", widened(plain_width("eins zwei")), {"eins ", "zwei"}},
        // a word wider than the width stands alone
        {"a Donaudampfschifffahrt b", widened(plain_width("a b ")), {"a ", "Donaudampfschifffahrt ", "b"}},
    };
    for (const Case& c : cases) {
        set_lines({c.text});
        EXPECT_TRUE(rewrap(c.width)) << c.text << " at " << c.width;
        EXPECT_EQ(lines(), c.expected) << c.text << " at " << c.width;
    }
    EXPECT_EQ(state.text.text_font_height_px, font_px);
    EXPECT_EQ(state.text.text_face_name, "Arial");
}

TEST_F(TextLineBufferTest, WrappedLinesFlowTogetherAgainButStoredLineEndsStay) {
    const int wide = 10000;
    // Lines the re-wrap made end with a blank and join again at a wider width.
    set_lines({"eins ", "zwei ", "drei"});
    ASSERT_TRUE(rewrap(wide));
    EXPECT_EQ(lines(), (std::vector<std::string>{"eins zwei drei"}));

    // Line ends of a stored text are kept: no "Zeile1Zeile2".
    set_lines({"Zeile1", "Zeile2"});
    ASSERT_TRUE(rewrap(wide));
    EXPECT_EQ(lines(), (std::vector<std::string>{"Zeile1", "Zeile2"}));

    // An empty line between paragraphs stays.
    set_lines({"A", "", "B"});
    ASSERT_TRUE(rewrap(wide));
    EXPECT_EQ(lines(), (std::vector<std::string>{"A", "", "B"}));

    // A carriage return ends its paragraph and stays at the end of its line;
    // the next paragraph starts a new line although it would fit.
    set_lines({"a b\rc d"});
    ASSERT_TRUE(rewrap(wide));
    EXPECT_EQ(lines(), (std::vector<std::string>{"a b\r", "c d"}));
}

TEST_F(TextLineBufferTest, StyleDigitsStayWithTheirCharacters) {
    // The first line's style string is short: its missing digits are plain and
    // the second line's digits stay with the second line.
    set_lines({"ab cd", "éf gh"}, {"01", "44422"});
    ASSERT_TRUE(rewrap(1));
    EXPECT_EQ(lines(), (std::vector<std::string>{"ab ", "cd", "éf ", "gh"}));
    EXPECT_EQ(styles(), (std::vector<std::string>{"010", "00", "444", "22"}));
    for (int i = 1; i <= state.text.text_line_count; ++i) {
        const QString text = QString::fromStdString(state.text.text_lines[size_t(i)]);
        EXPECT_EQ(size_t(text.size()), state.text.text_line_styles[size_t(i)].size()) << i;
    }
}

TEST_F(TextLineBufferTest, LinesAboveTheNewCountAreEmptied) {
    set_lines({"a ", "b ", "c ", "d ", "e"});
    state.text.text_lines[6] = "untouched";
    ASSERT_TRUE(rewrap(10000));
    EXPECT_EQ(state.text.text_line_count, 1);
    EXPECT_EQ(state.text.text_lines[1], "a b c d e");
    for (int i = 2; i <= 5; ++i) {
        EXPECT_EQ(state.text.text_lines[size_t(i)], "") << i;
        EXPECT_EQ(state.text.text_line_styles[size_t(i)], "") << i;
    }
    EXPECT_EQ(state.text.text_lines[6], "untouched");
}

TEST_F(TextLineBufferTest, ReWrapStaysWithinTheBuffersLines) {
    // 255 words at a width narrower than any word: 255 lines, the last entry.
    std::string text;
    for (int i = 0; i < 255; ++i) text += "w ";
    set_lines({text});
    ASSERT_TRUE(rewrap(1));
    EXPECT_EQ(state.text.text_line_count, 255);
    EXPECT_EQ(state.text.text_lines[255], "w ");

    // 300 words would need 300 lines: refused, the buffer as it was.
    text.clear();
    for (int i = 0; i < 300; ++i) text += "x ";
    set_lines({text, "second"});
    EXPECT_FALSE(rewrap(1));
    EXPECT_EQ(state.text.text_line_count, 2);
    EXPECT_EQ(state.text.text_lines[1], text);
    EXPECT_EQ(state.text.text_lines[2], "second");

    // So are 254 words followed by two paragraphs.
    text.clear();
    for (int i = 0; i < 254; ++i) text += "y ";
    set_lines({text + "y", "z1", "z2"});
    EXPECT_FALSE(rewrap(1));
    EXPECT_EQ(state.text.text_line_count, 3);
}

TEST_F(TextLineBufferTest, EmptyBufferGivesOneEmptyLine) {
    state.text.text_line_count = 0;
    ASSERT_TRUE(rewrap(100));
    EXPECT_EQ(state.text.text_line_count, 1);
    EXPECT_EQ(state.text.text_lines[1], "");
}

TEST_F(TextLineBufferTest, CurrentStyleDigit) {
    struct Case {
        uint8_t bold, italic, underline;
        const char* digit;
    };
    const Case cases[] = {{0, 0, 0, "0"}, {1, 0, 0, "1"}, {0, 1, 0, "2"}, {1, 1, 1, "7"}, {0, 1, 1, "6"}, {2, 0, 0, "0"}};
    for (const Case& c : cases) {
        state.text.text_style_bold = c.bold;
        state.text.text_style_italic = c.italic;
        state.text.text_style_underline = c.underline;
        EXPECT_EQ(get_text_style_digit(), c.digit);
    }
}

}  // namespace
