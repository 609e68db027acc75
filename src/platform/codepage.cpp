#include "platform/codepage.h"

#include <QString>

#include <array>
#include <cstdint>
#include <cstring>

namespace zk {

namespace {

// Characters of the bytes 0x80 to 0x9F. The five bytes Windows leaves
// undefined keep their C1 control code so that every byte survives a round trip.
constexpr std::array<char32_t, 32> high_block = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

char32_t code_point_of(unsigned char byte) {
    if (byte >= 0x80 && byte <= 0x9F) return high_block[byte - 0x80];
    return byte;
}

void append_utf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        // The code page reaches no further than the Basic Multilingual Plane.
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

char byte_of(char32_t cp) {
    if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF)) return static_cast<char>(cp);
    for (std::size_t i = 0; i < high_block.size(); ++i)
        if (high_block[i] == cp) return static_cast<char>(0x80 + i);
    return '?';
}

bool is_continuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

// Decodes one well-formed UTF-8 sequence at text[pos]; returns its length, or 0
// when the bytes there do not form one (overlong forms and surrogates included).
std::size_t decode_utf8(std::string_view text, std::size_t pos, char32_t& cp) {
    const auto lead = static_cast<unsigned char>(text[pos]);
    std::size_t length;
    char32_t minimum;
    if (lead < 0x80) {
        cp = lead;
        return 1;
    } else if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        minimum = 0x80;
        cp = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        minimum = 0x800;
        cp = lead & 0x0F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        minimum = 0x10000;
        cp = lead & 0x07;
    } else {
        return 0;
    }
    if (text.size() - pos < length) return 0;
    for (std::size_t i = 1; i < length; ++i) {
        const auto byte = static_cast<unsigned char>(text[pos + i]);
        if (!is_continuation(byte)) return 0;
        cp = (cp << 6) | (byte & 0x3F);
    }
    if (cp < minimum || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
    return length;
}

// Where the run of ASCII bytes from text[pos] on ends: those bytes are the same
// in both encodings and are copied as they stand, eight at a time where they can.
std::size_t ascii_run_end(std::string_view text, std::size_t pos) {
    constexpr std::uint64_t high_bits = 0x8080808080808080ull;
    std::uint64_t word = 0;
    while (text.size() - pos >= sizeof word) {
        std::memcpy(&word, text.data() + pos, sizeof word);
        if ((word & high_bits) != 0) break;
        pos += sizeof word;
    }
    while (pos < text.size() && static_cast<unsigned char>(text[pos]) < 0x80) ++pos;
    return pos;
}

}  // namespace

std::string cp1252_to_utf8(std::string_view cp1252) {
    std::string out;
    out.reserve(cp1252.size() + cp1252.size() / 8);
    for (std::size_t pos = 0; pos < cp1252.size();) {
        const std::size_t end = ascii_run_end(cp1252, pos);
        out.append(cp1252.substr(pos, end - pos));
        if (end == cp1252.size()) break;
        append_utf8(out, code_point_of(static_cast<unsigned char>(cp1252[end])));
        pos = end + 1;
    }
    return out;
}

std::string utf8_to_cp1252(std::string_view utf8) {
    std::string out;
    out.reserve(utf8.size());
    std::size_t pos = 0;
    while (pos < utf8.size()) {
        const std::size_t end = ascii_run_end(utf8, pos);
        out.append(utf8.substr(pos, end - pos));
        pos = end;
        if (pos == utf8.size()) break;
        char32_t cp = 0;
        const std::size_t length = decode_utf8(utf8, pos, cp);
        if (length == 0) {
            out += '?';
            ++pos;
        } else {
            out += byte_of(cp);
            pos += length;
        }
    }
    return out;
}

bool fits_cp1252(std::string_view utf8) {
    // Well-formed sequences re-encode to the same bytes: what decodes and has a
    // byte in the code page comes back as it was.
    for (std::size_t pos = ascii_run_end(utf8, 0); pos < utf8.size(); pos = ascii_run_end(utf8, pos)) {
        char32_t cp = 0;
        const std::size_t length = decode_utf8(utf8, pos, cp);
        if (length == 0 || byte_of(cp) == '?') return false;
        pos += length;
    }
    return true;
}

QString to_qstring(const std::string& utf8) {
    return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

std::string from_qstring(const QString& text) { return text.toUtf8().toStdString(); }

}  // namespace zk
