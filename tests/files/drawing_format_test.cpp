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
    const std::string line = "Maß 3 m²";  // ß and ² take two bytes each here, one in the file
    const std::string styles = "1122344566";
    ASSERT_EQ(styles.size(), line.size());
    const std::string file = styles_to_file(line, styles);
    EXPECT_EQ(file, "11234456");
    EXPECT_EQ(styles_from_file(line, file), styles);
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
