// Byte coding of the drawing file: the marker scan and the style digits of
// text lines.

#include <gtest/gtest.h>

#include "files/drawing_format.h"

namespace zk {
namespace {

TEST(DrawingFormat, MarkerScanConsumesBytesThatDoNotContinueTheMarker) {
    ByteReader none(std::string_view("{{|}", 4));
    EXPECT_FALSE(scan_for_marker(none));
    EXPECT_TRUE(none.at_end());
    ByteReader found("ab{|}cd");
    EXPECT_TRUE(scan_for_marker(found));
    EXPECT_EQ(found.pos(), 5u);
    ByteReader split("{|{|}");
    EXPECT_FALSE(scan_for_marker(split));  // the second '{' was taken as the third byte
}

TEST(DrawingFormat, ReaderNeverReadsPastTheEnd) {
    ByteReader in(std::string_view("\x05" "abc", 4));
    EXPECT_EQ(in.short_string(), "");
    EXPECT_TRUE(in.failed);
    ByteReader blob(std::string_view("\xFF\xFF\xFF\xFF" "x", 5));
    EXPECT_TRUE(blob.blob().empty());
    EXPECT_TRUE(blob.failed);
    EXPECT_EQ(blob.f64(), 0.0);
}

TEST(DrawingFormat, StyleDigitsFollowTheCharactersNotTheBytes) {
    // One digit per character here; in the file one per byte of the file
    // text: ß and ² one byte each there, Ж the seven of its escape.
    struct Case {
        std::string line, styles, file, file_styles;
    };
    const Case cases[] = {
        {"Maß 3 m²", "12345670", "Ma\xDF 3 m\xB2", "12345670"},
        {"Жa", "31", "\\U+0416a", "33333331"},
        {"Жa", "3", "\\U+0416a", "3333333"},  // digits that run out stay out
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        ByteWriter out;
        out.styled_line(c.line, c.styles);
        ByteReader file(out.bytes);
        EXPECT_EQ(file.short_bytes(), c.file);
        EXPECT_EQ(file.short_bytes(), c.file_styles);
        ByteReader in(out.bytes);
        std::string line, styles;
        in.styled_line(line, styles);
        EXPECT_EQ(line, c.line);
        EXPECT_EQ(styles, c.styles);
    }
}

TEST(DrawingFormat, NamedViewBlockHas4320Bytes) {
    TNamedView v;
    v.origin = {-5, 7};
    v.zoom = 0.25;
    v.switches[10] = 1;
    v.sub_layer_visible[64][64] = 1;
    v.current_layer = 3;
    const std::string block = encode_named_view(v);
    ASSERT_EQ(block.size(), 4320u);
    EXPECT_EQ(uint8_t(block[4317]), 3);
    EXPECT_EQ(uint8_t(block[91 + 64 * 64 - 1]), 1);
    TNamedView back;
    ASSERT_TRUE(decode_named_view(block, back));
    EXPECT_EQ(back, v);
    EXPECT_FALSE(decode_named_view(block.substr(1), back));
}

}  // namespace
}  // namespace zk
