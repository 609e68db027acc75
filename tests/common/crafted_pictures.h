#pragma once
// Picture files made byte by byte for the tests of sizes read from files.

#include <cstdint>
#include <string>

namespace zk::test {

inline uint32_t png_crc32(const std::string& bytes) {
    uint32_t crc = 0xFFFFFFFFu;
    for (unsigned char b : bytes) {
        crc ^= b;
        for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

// A PNG file of about 60 bytes whose header claims width by height pixels
// (RGBA, 8 bits); its one data chunk holds next to nothing.
inline std::string png_claiming(uint32_t width, uint32_t height) {
    const auto put_u32_be = [](std::string& s, uint32_t v) {
        for (int k = 3; k >= 0; --k) s.push_back(char((v >> (8 * k)) & 0xFF));
    };
    const auto chunk = [&](std::string& png, const std::string& type_and_data) {
        put_u32_be(png, uint32_t(type_and_data.size() - 4));
        png += type_and_data;
        put_u32_be(png, png_crc32(type_and_data));
    };
    std::string png = "\x89PNG\r\n\x1a\n";
    std::string ihdr = "IHDR";
    put_u32_be(ihdr, width);
    put_u32_be(ihdr, height);
    ihdr += std::string("\x08\x06\x00\x00\x00", 5);
    chunk(png, ihdr);
    chunk(png, "IDAT" + std::string("\x78\x9c\x63\x00\x00\x00\x01\x00\x01", 9));
    chunk(png, "IEND");
    return png;
}

// A placeable Windows metafile written by hand: a box of one inch (1000
// units per inch), a solid blue brush and a rectangle from (100, 100) to
// (500, 400) drawn with the default black pen.
inline std::string one_inch_wmf() {
    std::string d;
    auto u16 = [&](uint16_t v) {
        d.push_back(char(v & 0xFF));
        d.push_back(char(v >> 8));
    };
    auto u32 = [&](uint32_t v) {
        u16(uint16_t(v & 0xFFFF));
        u16(uint16_t(v >> 16));
    };
    // Placeable header: key, handle, box 0,0,1000,1000, 1000 units per inch.
    u32(0x9AC6CDD7);
    u16(0);
    u16(0), u16(0), u16(1000), u16(1000);
    u16(1000);
    u32(0);
    u16(0);
    // Header.
    u16(1), u16(9), u16(0x300), u32(0), u16(1), u32(0), u16(0);
    // CreateBrushIndirect: solid blue; SelectObject 0.
    u32(7), u16(0x02FC), u16(0), u32(0x00FF0000), u16(0);
    u32(4), u16(0x012D), u16(0);
    // Rectangle(100, 100, 500, 400): parameters bottom, right, top, left.
    u32(7), u16(0x041B), u16(400), u16(500), u16(100), u16(100);
    // EOF.
    u32(3), u16(0);
    return d;
}

}  // namespace zk::test
