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
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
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

// ---- escapes

constexpr std::size_t escape_length = 7;  // "\U+XXXX"

int hex_digit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

bool is_escape_lead(std::string_view text, std::size_t pos) {
    return text.size() - pos >= 3 && text[pos] == '\\' && (text[pos + 1] == 'U' || text[pos + 1] == 'u') &&
           text[pos + 2] == '+';
}

// The code unit of the escape at text[pos], or -1 when no escape stands there.
long escape_at(std::string_view text, std::size_t pos) {
    if (pos >= text.size() || text.size() - pos < escape_length || !is_escape_lead(text, pos)) return -1;
    long unit = 0;
    for (std::size_t k = 3; k < escape_length; ++k) {
        const int h = hex_digit(text[pos + k]);
        if (h < 0) return -1;
        unit = unit * 16 + h;
    }
    return unit;
}

void append_escape(std::string& out, unsigned unit) {
    static constexpr char hex[] = "0123456789ABCDEF";
    out += "\\U+";
    for (int shift = 12; shift >= 0; shift -= 4) out += hex[(unit >> shift) & 0xF];
}

// Nothing to convert: ASCII without a backslash or a line break reads the
// same both ways.
bool plain_ascii(std::string_view text) {
    return ascii_run_end(text, 0) == text.size() && text.find_first_of("\\\r\n") == std::string_view::npos;
}

// Walks the UTF-8 text character by character; `piece` gets each one's file
// bytes and its index (the character number) and returns false to stop.
// `end` learns where in the UTF-8 text the last character taken ends.
template <class Piece>
void encode_file_text(std::string_view utf8, TextEscapes escapes, Piece&& piece, std::size_t* end = nullptr) {
    std::string bytes;
    std::size_t index = 0;
    for (std::size_t pos = 0; pos < utf8.size(); ++index) {
        bytes.clear();
        const auto c = static_cast<unsigned char>(utf8[pos]);
        std::size_t used = 1;
        if (c == '\\') {
            if (escapes == TextEscapes::doubled_backslashes) {
                bytes += '\\';
            } else if (is_escape_lead(utf8, pos)) {
                append_escape(bytes, '\\');
            } else {
                bytes += '\\';
            }
        } else if (c == '\r' || c == '\n') {
            // A line break inside a value would end the line of a file that
            // keeps one value per line: it goes as its escape.
            append_escape(bytes, c);
        } else if (c < 0x80) {
            bytes += static_cast<char>(c);
        } else {
            char32_t cp = 0;
            const std::size_t length = decode_utf8(utf8, pos, cp);
            if (length == 0) {
                append_escape(bytes, 0xFFFD);  // a byte that is no character of UTF-8
            } else {
                used = length;
                const char b = byte_of(cp);
                if (b != '?') {
                    bytes += b;
                } else if (cp < 0x10000) {
                    append_escape(bytes, unsigned(cp));
                } else {
                    const unsigned v = unsigned(cp) - 0x10000;
                    append_escape(bytes, 0xD800 + (v >> 10));
                    append_escape(bytes, 0xDC00 + (v & 0x3FF));
                }
            }
        }
        if (!piece(std::string_view(bytes), index)) return;
        pos += used;
        if (end) *end = pos;
    }
}

// Walks the file text character by character; `piece` gets each one's UTF-8
// bytes, where its file bytes start and how many it took.
template <class Piece>
void decode_file_text(std::string_view bytes, TextEscapes escapes, bool utf8, Piece&& piece) {
    std::string chars;
    for (std::size_t pos = 0; pos < bytes.size();) {
        chars.clear();
        const auto c = static_cast<unsigned char>(bytes[pos]);
        std::size_t used = 1;
        if (c == '\\') {
            const long unit = escape_at(bytes, pos);
            if (escapes == TextEscapes::doubled_backslashes && pos + 1 < bytes.size() && bytes[pos + 1] == '\\' &&
                escape_at(bytes, pos + 1) != '\\') {
                // A backslash of the text, doubled: both stay, and what follows is no escape.
                // (Doubled as "\\U+005C", its second half is the escape of a backslash.)
                chars += "\\\\";
                used = 2;
            } else if (unit < 0) {
                chars += '\\';
            } else if (unit >= 0xD800 && unit <= 0xDBFF) {
                const long low = escape_at(bytes, pos + escape_length);
                if (low >= 0xDC00 && low <= 0xDFFF) {
                    append_utf8(chars, char32_t(0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00)));
                    used = 2 * escape_length;
                } else {
                    chars += '\\';  // a lone surrogate: the escape stays text
                }
            } else if (unit >= 0xDC00 && unit <= 0xDFFF) {
                chars += '\\';
            } else {
                append_utf8(chars, char32_t(unit));
                used = escape_length;
            }
        } else if (c < 0x80) {
            chars += static_cast<char>(c);
        } else if (utf8) {
            used = std::min(utf8_sequence_length(c), bytes.size() - pos);
            chars.append(bytes.substr(pos, used));
        } else {
            append_utf8(chars, code_point_of(c));
        }
        piece(std::string_view(chars), pos, used);
        pos += used;
    }
}

}  // namespace

std::string to_file_text(std::string_view utf8, TextEscapes escapes, size_t max_bytes) {
    if (plain_ascii(utf8)) return std::string(utf8.substr(0, std::min(max_bytes, utf8.size())));
    std::string out;
    out.reserve(utf8.size());
    encode_file_text(utf8, escapes, [&](std::string_view bytes, std::size_t) {
        if (bytes.size() > max_bytes - out.size()) return false;
        out.append(bytes);
        return true;
    });
    return out;
}

size_t append_file_text_piece(std::string& out, std::string_view utf8, size_t max_bytes, TextEscapes escapes) {
    const std::string_view window = utf8.substr(0, std::min(max_bytes, utf8.size()));
    if (plain_ascii(window)) {
        out.append(window);
        return window.size();
    }
    size_t written = 0, end = 0;
    encode_file_text(
        utf8, escapes,
        [&](std::string_view bytes, std::size_t) {
            if (written > 0 && bytes.size() > max_bytes - std::min(max_bytes, written)) return false;
            out.append(bytes);
            written += bytes.size();
            return true;
        },
        &end);
    return end;
}

size_t file_text_prefix(std::string_view utf8, size_t max_bytes, TextEscapes escapes) {
    if (plain_ascii(utf8)) return std::min(max_bytes, utf8.size());
    size_t written = 0, end = 0;
    encode_file_text(
        utf8, escapes,
        [&](std::string_view bytes, std::size_t) {
            if (bytes.size() > max_bytes - written) return false;
            written += bytes.size();
            return true;
        },
        &end);
    return end;
}

std::string to_file_text(std::string_view utf8, std::string& styles, size_t max_bytes) {
    std::string out, file_styles;
    out.reserve(utf8.size());
    file_styles.reserve(styles.size());
    encode_file_text(utf8, TextEscapes::plain, [&](std::string_view bytes, std::size_t index) {
        if (bytes.size() > max_bytes - out.size()) return false;
        out.append(bytes);
        if (index < styles.size() && file_styles.size() == out.size() - bytes.size())
            file_styles.append(bytes.size(), styles[index]);
        return true;
    });
    styles = std::move(file_styles);
    return out;
}

std::string from_file_text(std::string_view bytes, TextEscapes escapes, bool utf8) {
    if (plain_ascii(bytes)) return std::string(bytes);
    std::string out;
    out.reserve(bytes.size() + bytes.size() / 8);
    decode_file_text(bytes, escapes, utf8, [&](std::string_view chars, std::size_t, std::size_t) { out.append(chars); });
    return out;
}

std::string from_file_text(std::string_view bytes, std::string& styles) {
    std::string out, char_styles;
    out.reserve(bytes.size());
    char_styles.reserve(styles.size());
    bool styled = true;
    decode_file_text(bytes, TextEscapes::plain, false, [&](std::string_view chars, std::size_t at, std::size_t) {
        out.append(chars);
        // The digit of the character's first byte; none once the digits ran out.
        styled = styled && at < styles.size();
        if (styled) char_styles += styles[at];
    });
    styles = std::move(char_styles);
    return out;
}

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
