// The rich-text reader and writer of the text editor: what is written reads
// back run for run, what word processors add is skipped, and damaged input
// gives what could be read without running away.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "files/rtf_text.h"

using namespace zk;

namespace {

// The defaults keep the expected runs short: Arial at 20 half-points, which is 10 points, and no
// colour of its own. An empty optional is different from black, which is a colour that was set.
RtfRun run(std::string text, uint8_t style, std::string font = "Arial", int half_points = 20,
           std::optional<TColor> colour = std::nullopt) {
    return RtfRun{std::move(text), style, std::move(font), half_points, colour};
}

// The texts of the paragraphs with "|" between runs.
std::string shape(const RtfText& t) {
    std::string out;
    for (const RtfParagraph& p : t.paragraphs) {
        // The line break goes in only once something has been written, so empty paragraphs at the
        // start leave no trace in the result, and a text without paragraphs gives an empty string.
        if (!out.empty()) out += "\n";
        // A run is its text, "#" and its style number, so a plain "zwei " before a bold "dr"
        // becomes "zwei #0|dr#1".
        for (size_t k = 0; k < p.runs.size(); ++k) out += (k ? "|" : "") + p.runs[k].text + "#" + std::to_string(p.runs[k].style);
    }
    return out;
}

TEST(RtfTextTest, WrittenTextReadsBackRunForRun) {
    RtfText text;
    RtfParagraph first;
    // The style is a set of three bits, 1 for bold, 2 for italic and 4 for underlined, so 0 to 7
    // covers all their combinations. Neighbouring runs differ in style and therefore must not be
    // merged on reading.
    for (uint8_t s = 0; s < 8; ++s) first.runs.push_back(run("Stil" + std::to_string(s) + " ", s));
    text.paragraphs.push_back(first);
    RtfParagraph second;
    second.alignment = 1;
    second.runs = {run("Größe € {a} \\b\\ ", 1, "Times New Roman", 28, rgb(200, 10, 20)),
                   run("\xF0\x9F\x98\x80 und \xE2\x80\x9Czitiert\xE2\x80\x9D", 4, "Courier New", 17, rgb(0, 0, 0))};
    text.paragraphs.push_back(second);
    text.paragraphs.push_back(RtfParagraph{});  // an empty line between
    RtfParagraph last;
    last.alignment = 2;
    // An empty font and size 0 mean that the run states neither, and they have to come back like
    // that instead of as some default.
    last.runs = {run("rechts\tmit Tab", 2, "", 0)};
    text.paragraphs.push_back(last);

    const std::string written = write_rtf_text(text);
    EXPECT_TRUE(looks_like_rtf(written));
    RtfText back;
    ASSERT_TRUE(read_rtf_text(written, back)) << written;
    EXPECT_EQ(back, text) << written;
    // Only ASCII goes into the file.
    for (char c : written) EXPECT_LT(static_cast<unsigned char>(c), 0x80);
}

TEST(RtfTextTest, WhatWordProcessorsAddIsSkipped) {
    const std::string wordpad =
        "{\\rtf1\\ansi\\ansicpg1252\\deff0\\nouicompat\\deflang1031"
        "{\\fonttbl{\\f0\\fnil\\fcharset0 Calibri;}{\\f1\\froman\\fprq2{\\*\\panose 02020603050405020304}Times New Roman;}}\r\n"
        "{\\colortbl ;\\red255\\green0\\blue0;}\r\n"
        "{\\stylesheet{\\s0 Normal;}}{\\info{\\author Jemand}{\\title Titel}}"
        "{\\*\\generator Riched20 10.0.19041}\\viewkind4\\uc1 \r\n"
        "\\pard\\sa200\\sl276\\slmult1\\qc\\f0\\fs22\\lang7 Hallo \\b fett\\b0  und \\i kursiv\\i0 .\\par\r\n"
        "\\pard\\cf1\\ul rot\\ulnone  \\u8364?\\'e4{\\field{\\*\\fldinst HYPERLINK \"x\"}{\\fldrslt Verweis}}"
        "{\\pict\\pngblip\\bin4 {}}}x}\\par\r\n"
        "}\r\n";
    RtfText t;
    ASSERT_TRUE(read_rtf_text(wordpad, t));
    // The space, the euro sign, the umlaut and the field's result come from four different
    // constructs but share their formatting, so they form one run.
    EXPECT_EQ(shape(t), "Hallo #0|fett#1| und #0|kursiv#2|.#0\nrot#4| €äVerweis#0");
    // The line break after the last \par must not open a third paragraph. This is an ASSERT
    // because the lines below index both paragraphs.
    ASSERT_EQ(t.paragraphs.size(), 2u);
    EXPECT_EQ(t.paragraphs[0].alignment, 1);
    EXPECT_EQ(t.paragraphs[1].alignment, 0) << "\\pard resets the alignment";
    EXPECT_EQ(t.paragraphs[0].runs[0].font, "Calibri");
    EXPECT_EQ(t.paragraphs[0].runs[0].half_points, 22);
    // The colour table begins with an empty entry, number 0, so \cf1 is the red one after it.
    EXPECT_EQ(t.paragraphs[1].runs[0].colour, rgb(255, 0, 0));
}

TEST(RtfTextTest, FontTablesAsWordProcessorsWriteThemGiveTheFaceNames) {
    // Each entry may carry a panose number and an alternative face in
    // optional groups of its own, and the old form has no entry groups.
    const std::string word =
        "{\\rtf1\\ansi\\ansicpg1252\\deff0\\deflang1031"
        "{\\fonttbl{\\f0\\fswiss\\fcharset0\\fprq2{\\*\\panose 020b0604020202020204}Arial;}"
        "{\\f1\\froman\\fcharset0\\fprq2{\\*\\panose 02020603050405020304}Times New Roman"
        "{\\*\\falt Liberation Serif};}"
        "{\\f2\\fmodern\\fcharset0\\fprq1{\\*\\panose 02070309020205020404}Courier New{\\*\\falt Courier};}}"
        "{\\colortbl;\\red0\\green0\\blue0;}"
        "\\pard\\f0 eins \\f1 zwei \\f2 drei\\par}";
    // Here the semicolon alone separates the entries, as they all sit directly in the font table's
    // group.
    const std::string old_form =
        "{\\rtf1\\ansi{\\fonttbl\\f0\\fswiss Helvetica;\\f1\\froman Times;}\\f0 eins \\f1 zwei\\par}";
    // The data member is a reference, so the strings must be named variables that outlive the
    // table; a temporary put in here would be gone before the loop runs.
    const struct {
        const char* what;
        const std::string& data;
        std::vector<std::string> fonts;
    } cases[] = {
        {"word processor", word, {"Arial", "Times New Roman", "Courier New"}},
        {"old form", old_form, {"Helvetica", "Times"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        RtfText t;
        ASSERT_TRUE(read_rtf_text(c.data, t));
        ASSERT_EQ(t.paragraphs.size(), 1u);
        // A change of font starts a new run, so the fonts of the runs, in order, show which face
        // each \f number was given.
        std::vector<std::string> fonts;
        for (const RtfRun& r : t.paragraphs[0].runs) fonts.push_back(r.font);
        EXPECT_EQ(fonts, c.fonts);
    }
}

TEST(RtfTextTest, DamagedInputGivesWhatCouldBeRead) {
    // The return value and the text are checked apart: a file can be reported as damaged and still
    // give all the text before the damage.
    struct Case {
        const char* name;
        std::string data;
        std::string expected;  // shape() of what is read
        bool whole = false;    // read as undamaged
    };
    // The space at the end finishes \f0, so a case's own text starts right away and its first
    // letter isn't taken for part of the control word.
    const std::string head = "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0 ";
    // Cases marked true are odd but complete: unknown words, huge numbers and anything after the
    // outermost closing brace do no harm. A huge number still counts as not zero, so \b with it
    // turns bold on. Text nested too deep is dropped, yet the "b" behind it is read once the
    // groups have closed.
    const Case cases[] = {
        {"cut off in a run", head + "eins\\par zwei \\b dr", "eins#0\nzwei #0|dr#1"},
        {"cut off in a control word", head + "eins\\par zwei\\fs", "eins#0\nzwei#0"},
        {"cut off in a hex escape", head + "a\\'e", "a#0"},
        {"bad hex escape", head + "a\\'zzb\\par}", "azzb#0"},
        {"closing braces after the end", head + "a\\par}}}b", "a#0", true},
        {"unclosed inner group", head + "a{\\b b\\par c", "a#0|b#1\nc#1"},
        {"number out of range", head + "\\fs99999999999999999999 a\\b-99999999999999 b\\par}", "a#0|b#1", true},
        {"endless control word", head + "\\" + std::string(5000, 'x') + " a\\par}", "a#0", true},
        {"binary beyond the end", head + "a\\bin999999999 ", "a#0"},
        {"groups nested far too deep", head + std::string(100000, '{') + "tief" + std::string(100000, '}') + "b\\par}",
         "b#0"},
        {"no rich text at all", "Hallo Welt", ""},
        {"empty", "", ""},
    };
    for (const Case& c : cases) {
        // A new text for each case, so nothing read earlier can pass for a result.
        RtfText t;
        EXPECT_EQ(read_rtf_text(c.data, t), c.whole) << c.name;
        EXPECT_EQ(shape(t), c.expected) << c.name;
    }
}

TEST(RtfTextTest, ReadingStopsAfterTheParagraphsAsked) {
    std::string data = "{\\rtf1 ";
    for (int k = 0; k < 1000; ++k) data += "Zeile " + std::to_string(k) + "\\par ";
    data += "}";
    RtfText t;
    // Stopping at the limit counts as success although 744 paragraphs remain unread. Numbering
    // starts at 0, so the last one kept is "Zeile 255".
    EXPECT_TRUE(read_rtf_text(data, t, 256));
    ASSERT_EQ(t.paragraphs.size(), 256u);
    EXPECT_EQ(t.paragraphs.back().runs[0].text, "Zeile 255");
    // The same object is read into again: 1256 paragraphs here would mean that the reader appends.
    EXPECT_TRUE(read_rtf_text(data, t));
    EXPECT_EQ(t.paragraphs.size(), 1000u) << "the text before is replaced";
}

}  // namespace

namespace {

// Whatever a damaged file gives, written again it reads back the same (the
// property the fuzz target checks, here on a fixed set of damaged files).
TEST(RtfTextTest, WhatADamagedFileGivesSurvivesARoundTrip) {
    RtfText sample;
    RtfParagraph p;
    p.alignment = 1;
    p.runs = {run("Größe ", 1, "Arial", 24, rgb(1, 2, 3)), run("\xF0\x9F\x98\x80 x{y}", 6, "Times New Roman", 20),
              run("\tz", 4, "", 0)};
    sample.paragraphs = {p, RtfParagraph{}, p};
    const std::string base =
        write_rtf_text(sample) + "{\\*\\x y}{\\fldinst a}\\u-10179?\\u-8704?\\'80\\~\\_\\emdash\\line\\uc2\\u8364 ab}";
    // The same damage every run.
    uint32_t lcg = 12345;
    // The unsigned arithmetic wraps at 32 bits by definition. The low bits of such a generator
    // repeat after very few steps, so they are shifted out before the callers take small
    // remainders.
    const auto next = [&lcg] {
        lcg = lcg * 1103515245u + 12345u;
        return lcg >> 8;
    };
    // Mostly characters with a meaning in rich text, so that a replacement tends to make or break
    // syntax. The "-" is a plain character, not a range.
    const std::string alphabet = "{}\\'; \r\nab0-9uc*";
    for (int k = 0; k < 3000; ++k) {
        std::string damaged = base;
        const int edits = 1 + int(next() % 4);
        // An edit can remove everything, and the remainder by a size of 0 below would be
        // undefined, so the loop ends on an empty string.
        for (int e = 0; e < edits && !damaged.empty(); ++e) {
            const size_t at = next() % damaged.size();
            // Replace one byte, remove one to eight, or cut off the rest. The position is always
            // inside the string, and erase stops at its end by itself.
            switch (next() % 3) {
                case 0: damaged[at] = alphabet[next() % alphabet.size()]; break;
                case 1: damaged.erase(at, 1 + next() % 8); break;
                default: damaged.resize(at); break;
            }
        }
        RtfText t;
        // The result is ignored because damage is expected here. What counts is that the text
        // obtained, once written, reads as undamaged and equal.
        read_rtf_text(damaged, t, 300);
        RtfText again;
        const std::string written = write_rtf_text(t);
        ASSERT_TRUE(read_rtf_text(written, again)) << damaged;
        ASSERT_EQ(again, t) << damaged << "\n" << written;
    }
}

// A face name is kept to 256 bytes; where the limit falls inside a
// character, the whole character goes, and what was read writes and reads
// back as itself.
TEST(RtfTextTest, AFontNameCutAtItsLimitEndsOnAWholeCharacter) {
    // Each escape becomes two bytes in UTF-8. The first umlaut would fill bytes 256 and 257, one
    // beyond the limit, so it goes entirely and 255 letters remain.
    const std::string face = std::string(255, 'A') + "\\'e4\\'e4";  // ... "ää" in Windows-1252
    const std::string data = "{\\rtf1\\ansi{\\fonttbl{\\f0 " + face + ";}}\\f0 Text\\par}";
    RtfText text;
    ASSERT_TRUE(read_rtf_text(data, text));
    ASSERT_EQ(text.paragraphs.size(), 1u);
    ASSERT_EQ(text.paragraphs[0].runs.size(), 1u);
    EXPECT_EQ(text.paragraphs[0].runs[0].font, std::string(255, 'A'));
    RtfText again;
    ASSERT_TRUE(read_rtf_text(write_rtf_text(text), again));
    EXPECT_EQ(again, text);
}

}  // namespace
