#pragma once
// Enhanced metafiles written byte by byte for the player's tests.

#include <cstdint>
#include <string>

namespace zk::test {

// A little-endian 32-bit word.
inline void put32(std::string& s, uint32_t v) {
    for (int k = 0; k < 4; ++k) s.push_back(char((v >> (8 * k)) & 0xFF));
}

// An enhanced metafile of 100 by 100 pixels (frame and bounds) around the
// records, ended by EMR_EOF.
inline std::string emf(const std::string& records) {
    std::string h;
    put32(h, 1);
    put32(h, 88);
    for (uint32_t v : {0u, 0u, 99u, 99u, 0u, 0u, 1000u, 1000u}) put32(h, v);
    put32(h, 0x464D4520);
    put32(h, 0x10000);
    put32(h, uint32_t(88 + records.size() + 20));
    put32(h, 3);
    put32(h, 4);  // handles, reserved
    for (uint32_t v : {0u, 0u, 0u, 1000u, 1000u, 100u, 100u}) put32(h, v);
    std::string eof;
    for (uint32_t v : {14u, 20u, 0u, 16u, 20u}) put32(eof, v);
    return h + records + eof;
}

}  // namespace zk::test
