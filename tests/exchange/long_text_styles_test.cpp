// A flowing-text line longer than its field keeps the style of every
// character (bold, italic, underline and their mixtures) through every
// format that carries styles: the digits of the part that fits and of the
// rest that goes on in an addition come back in their places.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "text_carriers.h"

using namespace zk;
using namespace zk::test;

namespace {

// The characters of a UTF-8 text, one string each.
std::vector<std::string> characters_of(std::string_view text) {
    std::vector<std::string> out;
    for (size_t i = 0; i < text.size();) {
        const size_t k = utf8_sequence_length(static_cast<unsigned char>(text[i]));
        out.emplace_back(text.substr(i, k));
        i += k;
    }
    return out;
}

// n characters taken in turn from those of `pieces`.
std::string repeated(std::string_view pieces, size_t n) {
    const std::vector<std::string> chars = characters_of(pieces);
    std::string out;
    for (size_t i = 0; i < n; ++i) out += chars[i % chars.size()];
    return out;
}

// Style digits along a line of n characters: runs of bold, italic,
// underline and their mixtures of changing lengths, no period that a
// shifted or restarted rest could match.
std::string mixed_digits(size_t n) {
    std::string out;
    uint32_t x = 12345;
    while (out.size() < n) {
        x = x * 1103515245u + 12345u;
        const char digit = char('0' + (x >> 16) % 8);
        const size_t run = 1 + (x >> 8) % 4;
        for (size_t k = 0; k < run && out.size() < n; ++k) out += digit;
        if (!out.empty() && out.size() < n) out += char('0' + (digit - '0' + 1 + (x >> 24) % 7) % 8);
    }
    return out;
}

struct Line {
    const char* name;
    std::string text;
};

// Lines at and beyond the field of 255 bytes, their length counted in
// bytes of the file: a character outside the code page takes 7 bytes ("\U+"
// and four digits), one beyond U+FFFF 14, an umlaut one (two in UTF-8).
const std::vector<Line>& lines() {
    static const std::vector<Line> l = {
        {"255 Latin letters", repeated("abcdefghijklmnopqrstuvwxyz", 255)},
        {"256 Latin letters", repeated("ABCDEFGHIJKLMNOPQRSTUVWXYZ", 256)},
        {"510 Latin letters", repeated("Wand Decke Boden ", 510)},
        {"2550 Latin letters", repeated("Grundriss 1:50 ", 2550)},
        {"256 umlauts", repeated("äöüßÄÖÜ", 256)},
        {"36 Cyrillic, 252 bytes", repeated("Стенаокно", 36)},
        {"37 Cyrillic, 259 bytes", repeated("Стенаокно", 37)},
        {"73 Cyrillic, 511 bytes", repeated("Ландшафт", 73)},
        {"365 Cyrillic, 2555 bytes", repeated("Ландшафт", 365)},
        {"19 emoji, 266 bytes", repeated("😀🏠🚪", 19)},
        {"183 emoji, 2562 bytes", repeated("😀🏠🚪🪟📐", 183)},
        {"an escape across byte 255", repeated("x", 249) + repeated("Жa", 30)},
        {"an escape ending at byte 255", repeated("x", 248) + repeated("Жb", 30)},
        {"a pair across byte 255", repeated("y", 245) + repeated("😀c", 30)},
        {"mixed scripts, 2550 characters", repeated("Wand Ж ω 図 😀 ä € 5% ", 2550)},
    };
    return l;
}

class LongTextStyles : public TextCarriersTest {};

TEST_F(LongTextStyles, EveryCharactersStyleComesBackInItsPlaceFromEveryFormat) {
    struct Format {
        const char* name;
        std::function<void()> round_trip;
    };
    const std::string file = path("stile.zkz");
    const Format formats[] = {
        {"drawing file",
         [] {
             int failed = 0;
             through_native(failed);
             EXPECT_EQ(failed, 0);
         }},
        {"drawing file saved and opened",
         [&] {
             ASSERT_TRUE(write_drawing_file(file));
             fresh_drawing();
             ASSERT_TRUE(read_drawing_file(file));
         }},
        {"PLA", through_pla},
        {"QRX", through_qrx},
        {"MBA", through_mba},
        {"symbol file and clipboard", through_symbol_bytes},
    };
    for (const Format& format : formats) {
        SCOPED_TRACE(format.name);
        fresh_drawing();
        const double ox = state.sheet.sheet_origin_x, oy = state.sheet.sheet_origin_y;
        begin_undo_step();
        // Each line as the first of a flowing text of three, the digits of
        // the others shifted, so that no line's digits stand for another's.
        for (size_t i = 0; i < lines().size(); ++i) {
            const std::string& t = lines()[i].text;
            const size_t n = utf8_character_count(t);
            state.text.text_lines[1] = t;
            state.text.text_line_styles[1] = mixed_digits(n);
            state.text.text_lines[2] = "zwei";
            state.text.text_line_styles[2] = "7531";
            state.text.text_lines[3] = t;
            state.text.text_line_styles[3] = mixed_digits(n + 1).substr(1);
            stamp_new_object(add_flowing_text_object(test::current_in(0), "Arial", 3, ox + 10, oy + 10 + 20 * double(i),
                                                     80, 3.5f, 0, 0, 0, 0, 0, 0, 100));
        }
        format.round_trip();
        EXPECT_EQ(take_shown_messages(), std::vector<std::string>{});
        const std::vector<int32_t> texts = positions_of(kind_flowing_text);
        ASSERT_EQ(texts.size(), lines().size());
        for (size_t i = 0; i < lines().size(); ++i) {
            SCOPED_TRACE(lines()[i].name);
            const Tfliestextdaten& r = *record_at<Tfliestextdaten>(texts[i]);
            const std::string& t = lines()[i].text;
            const size_t n = utf8_character_count(t);
            ASSERT_EQ(r.count, 3);
            EXPECT_EQ(std::string(r.line(1)), t);
            EXPECT_EQ(std::string(r.style(1)), mixed_digits(n));
            EXPECT_EQ(std::string(r.line(2)), "zwei");
            EXPECT_EQ(std::string(r.style(2)), "7531");
            EXPECT_EQ(std::string(r.line(3)), t);
            EXPECT_EQ(std::string(r.style(3)), mixed_digits(n + 1).substr(1));
        }
    }
}

}  // namespace
