#pragma once
// Text conversions of the whole program: inside it every text is UTF-8, the
// program's own files and settings hold Windows-1252, Qt wants QString.

#include <string>
#include <string_view>

class QString;

namespace zk {

// Windows-1252 bytes to UTF-8; every one of the 256 bytes has a character.
std::string cp1252_to_utf8(std::string_view cp1252);

// UTF-8 to Windows-1252; characters outside the code page and bytes that are
// not valid UTF-8 become '?'.
std::string utf8_to_cp1252(std::string_view utf8);

// Whether the UTF-8 text comes back unchanged through Windows-1252 (every
// character has a byte there), as cp1252_to_utf8(utf8_to_cp1252(text)) == text.
bool fits_cp1252(std::string_view utf8);

// The one pair of conversions at the Qt boundary.
QString to_qstring(const std::string& utf8);
std::string from_qstring(const QString& text);

// Bytes of the UTF-8 sequence led by c; a stray byte counts as one character.
inline size_t utf8_sequence_length(unsigned char c) {
    if (c < 0x80) return 1;
    if ((c >> 5) == 0x6) return 2;
    if ((c >> 4) == 0xE) return 3;
    if ((c >> 3) == 0x1E) return 4;
    return 1;
}

}  // namespace zk
