// The keyword list, the line tokeniser with its colour spans, the compiler
// and the ".PSQ" and ".MAK" files.

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include <QFile>

#include "macro/macro_language.h"
#include "platform/codepage.h"
#include "test_support.h"

namespace zk::test {
namespace {

using K = MacroSpanKind;

// Each listed word is looked up again and must give back its own position, so the list and the
// lookup can only change together. The set exposes duplicates: one repeated word would leave it
// with 118 entries.
TEST(MacroKeywords, OneHundredNineteenSortedWordsRecognisedWholeInAnyCase) {
    const auto words = macro_keywords();
    ASSERT_EQ(words.size(), 119u);
    EXPECT_STREQ(words[0], "!");  // help topic 20000
    EXPECT_EQ(std::set<std::string>(words.begin(), words.end()).size(), 119u);
    for (size_t i = 0; i < words.size(); ++i) EXPECT_EQ(macro_keyword_index(words[i]), int(i));
    EXPECT_TRUE(is_macro_keyword("moveto"));
    EXPECT_TRUE(is_macro_keyword("MoveTo"));
    EXPECT_TRUE(is_macro_keyword("{"));
    // Only whole words: neither parts of a keyword nor runs of keywords.
    for (const char* no : {"MOVE", "MOVETOX", "ADD$&&$ALERT", "", "#", "LOG1", "moveto#"})
        EXPECT_FALSE(is_macro_keyword(no)) << no;
}

// One source line and the tokens it must give. A literal is expected without its outer
// parentheses, so a token alone no longer tells whether it was a word or a literal.
struct LineCase {
    const char* line;
    std::vector<std::string> tokens;
};

// "(" opens a literal only where a token begins: "(a)b" gives "a" and "b", but "ab(cd)" stays one
// word. Inner pairs are counted, so "(a (b) c)" ends at its last ")" and keeps the inner ones.
// "()" still yields an empty token, and a literal that is never closed runs to the end of the
// line.
TEST(MacroTokeniser, LinesBecomeTokens) {
    const LineCase cases[] = {
        {"", {}},
        {"   ", {}},
        {"  10   20  MOVETO ", {"10", "20", "MOVETO"}},
        {"(Hallo Welt) SHOW", {"Hallo Welt", "SHOW"}},
        {"(a (b) c)", {"a (b) c"}},
        {"(wort)", {"wort"}},
        {"() 1", {"", "1"}},
        {"(offen bis zum Ende", {"offen bis zum Ende"}},
        {"(a)(b) c", {"a", "b", "c"}},
        {"(a)b c", {"a", "b", "c"}},
        {"%", {}},
        {"% Kommentar", {}},
        {"%Kommentar (x) y", {}},
        {"1 2 % Rest (a b)", {"1", "2"}},
        {"1 2 %", {"1", "2"}},
        // "%" inside a word starts no comment, wherever blanks and "(" stand
        {"a%b c", {"a%b", "c"}},
        {"x%y (lit eral) z", {"x%y", "lit eral", "z"}},
        {"ab(cd) e", {"ab(cd)", "e"}},
        // only the space is a blank
        {"a\tb", {"a\tb"}},
        {"(ä ö) ß", {"ä ö", "ß"}},
    };
    for (const LineCase& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(tokenise_macro_line(QString::fromUtf8(c.line)).tokens, c.tokens);
    }
}

TEST(MacroTokeniser, SpansColourKeywordsLiteralsAndComments) {
    const QString line = "10 moveto (Text) SHOW x % Rest";
    // Each span is start, length and kind, with the start counted from 0: "moveto" begins at 3 and
    // has 6 characters, and the comment runs from "%" at 24 to the end of the line. The number 10
    // and the unknown word x get no span.
    const std::vector<MacroSpan> expected = {
        {3, 6, K::keyword},        {10, 1, K::literal_paren}, {11, 4, K::literal_text},
        {15, 1, K::literal_paren}, {17, 4, K::keyword},       {24, 6, K::comment},
    };
    EXPECT_EQ(tokenise_macro_line(line).spans, expected);
    // A literal without its ")": only the "(" is bold, the rest is blue.
    EXPECT_EQ(tokenise_macro_line(QStringLiteral("(ab")).spans,
              (std::vector<MacroSpan>{{0, 1, K::literal_paren}, {1, 2, K::literal_text}}));
    // An empty literal gives its two parentheses only; no text span of length 0 stands between
    // them.
    EXPECT_EQ(tokenise_macro_line(QStringLiteral("()")).spans,
              (std::vector<MacroSpan>{{0, 1, K::literal_paren}, {1, 1, K::literal_paren}}));
}

TEST(MacroCompiler, TheProgramListEndsWithTwoMarkersAndKnowsItsLines) {
    const MacroProgram p = compile_macro_source("1 2 ADD\r\n\n% nur Kommentar\n(x y) ALERT");
    EXPECT_EQ(p.items, (std::vector<std::string>{"1", "2", "ADD", "x y", "ALERT", "#", "#"}));
    // The length leaves out the two "#" markers: 7 items, of which 5 are the program's.
    EXPECT_EQ(p.length, 5);
    EXPECT_EQ(p.source_lines, (std::vector<int32_t>{0, 0, 0, 3, 3, -1, -1}));
    const MacroProgram empty = compile_macro_source("");
    EXPECT_EQ(empty.items, (std::vector<std::string>{"#", "#"}));
    EXPECT_EQ(empty.length, 0);
}

TEST(MacroFiles, CompiledFilesKeepOneItemPerLine) {
    const std::string path = program_home() + "/probe.mak";
    const MacroProgram p = compile_macro_source(QString::fromUtf8("(Größe in mm) ALERT\n1 2"));
    ASSERT_TRUE(write_macro_program_file(path, p));
    QFile f(QString::fromStdString(path));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The file holds one byte per character (ö is F6, ß is DF) and the literal without its
    // parentheses; its blanks survive because an item ends only at the line break. The expected
    // string is split after \xDF, since the hex escape would otherwise take in the "e" that
    // follows.
    EXPECT_EQ(f.readAll(), QByteArray("Gr\xF6\xDF" "e in mm\r\nALERT\r\n1\r\n2\r\n#\r\n#\r\n"));
    f.close();
    MacroProgram back;
    ASSERT_TRUE(read_macro_program_file(path, back));
    EXPECT_EQ(back.items, p.items);
    // A loaded list counts every line, the end markers too.
    EXPECT_EQ(back.length, 6);
    // A failed read returns false and leaves the caller's program as it was.
    EXPECT_FALSE(read_macro_program_file(program_home() + "/nowhere.mak", back));
    EXPECT_EQ(back.items, p.items);
    QFile::remove(QString::fromStdString(path));
}

TEST(MacroFiles, SourcesRoundTripAsWindowsLines) {
    const std::string path = program_home() + "/probe.psq";
    const QString source = QString::fromUtf8("% Maße\n10 20 MOVETO\n\n(ä) SHOW");
    ASSERT_TRUE(write_macro_source_file(path, source));
    QFile f(QString::fromStdString(path));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // Each "\n" becomes "\r\n", the empty line stays, and the last line gets a line break that the
    // source did not have.
    EXPECT_EQ(f.readAll(), QByteArray("% Ma\xDF" "e\r\n10 20 MOVETO\r\n\r\n(\xE4) SHOW\r\n"));
    f.close();
    QString back;
    ASSERT_TRUE(read_macro_source_file(path, back));
    // Reading takes back what writing added: the text has plain "\n" again and no line break at
    // its end.
    EXPECT_EQ(back, source);
    QFile::remove(QString::fromStdString(path));
}

}  // namespace
}  // namespace zk::test
