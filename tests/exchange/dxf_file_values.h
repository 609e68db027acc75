#pragma once
// A DXF file as the tests read it without the program's own routines: its
// group codes and values as they stand in the file's bytes, and a decoder of
// the "\U+XXXX" escapes (and of an MTEXT's codes) that reads one value on its
// own, as a reader that decodes chunk by chunk does.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zk::test {

struct DxfPair {
    int code = 0;
    std::string value;  // the file's bytes
};

// Every group code and value of a DXF text file, in order.
inline std::vector<DxfPair> dxf_pairs(const std::string& bytes) {
    std::vector<std::string> lines;
    for (size_t at = 0; at < bytes.size();) {
        size_t end = bytes.find('\n', at);
        if (end == std::string::npos) end = bytes.size();
        std::string line = bytes.substr(at, end - at);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(std::move(line));
        at = end + 1;
    }
    std::vector<DxfPair> out;
    for (size_t i = 0; i + 1 < lines.size(); i += 2) {
        size_t first = lines[i].find_first_not_of(' ');
        out.push_back({std::stoi(lines[i].substr(first == std::string::npos ? 0 : first)), lines[i + 1]});
    }
    return out;
}

// The values of the given codes of every entity (or table entry) of one type,
// one list per entity in the file's order.
inline std::vector<std::vector<DxfPair>> dxf_entities(const std::vector<DxfPair>& pairs, const std::string& type,
                                                      std::initializer_list<int> codes) {
    std::vector<std::vector<DxfPair>> out;
    bool inside = false;
    for (const DxfPair& p : pairs) {
        if (p.code == 0) {
            inside = p.value == type;
            if (inside) out.emplace_back();
            continue;
        }
        if (!inside) continue;
        for (int c : codes)
            if (c == p.code) out.back().push_back(p);
    }
    return out;
}

inline void put_code_point(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += char(c);
    } else if (c < 0x800) {
        out += char(0xC0 | (c >> 6));
        out += char(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += char(0xE0 | (c >> 12));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    } else {
        out += char(0xF0 | (c >> 18));
        out += char(0x80 | ((c >> 12) & 0x3F));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    }
}

// One value of the file decoded on its own, for values whose characters are
// ASCII or escapes: "\U+XXXX" (a character beyond U+FFFF as the escapes of
// its two surrogates, both in the value); in an MTEXT also "\P" (a line
// break), "\\", "\{", "\}", the braces of a group and "^ " (a caret). None
// when the value holds something a reader could not decode on its own: a
// cut escape, a lone surrogate, a lone backslash or caret at its end, a
// byte outside ASCII.
inline std::optional<std::string> decode_dxf_value(std::string_view v, bool mtext) {
    const auto hex4 = [&](size_t at) -> std::optional<char32_t> {
        if (at + 4 > v.size()) return std::nullopt;
        char32_t c = 0;
        for (size_t k = at; k < at + 4; ++k) {
            const char h = v[k];
            int d = h >= '0' && h <= '9' ? h - '0' : h >= 'A' && h <= 'F' ? h - 'A' + 10 : h >= 'a' && h <= 'f' ? h - 'a' + 10 : -1;
            if (d < 0) return std::nullopt;
            c = c * 16 + char32_t(d);
        }
        return c;
    };
    const auto escape_at = [&](size_t at) -> std::optional<char32_t> {
        if (at + 3 > v.size() || v[at] != '\\' || v[at + 1] != 'U' || v[at + 2] != '+') return std::nullopt;
        return hex4(at + 3);
    };
    std::string out;
    for (size_t i = 0; i < v.size();) {
        const auto b = static_cast<unsigned char>(v[i]);
        if (b >= 0x80 || b < 0x20) return std::nullopt;
        if (v[i] == '\\') {
            if (const auto c = escape_at(i)) {
                if (*c >= 0xDC00 && *c <= 0xDFFF) return std::nullopt;  // a second half without its first
                if (*c >= 0xD800 && *c <= 0xDBFF) {
                    const auto low = escape_at(i + 7);
                    if (!low || *low < 0xDC00 || *low > 0xDFFF) return std::nullopt;  // a first half without its second
                    put_code_point(out, 0x10000 + ((*c - 0xD800) << 10) + (*low - 0xDC00));
                    i += 14;
                    continue;
                }
                put_code_point(out, *c);
                i += 7;
                continue;
            }
            if (!mtext || i + 1 >= v.size()) return std::nullopt;
            const char next = v[i + 1];
            if (next == 'P') out += '\n';
            else if (next == '\\' || next == '{' || next == '}') out += next;
            else return std::nullopt;
            i += 2;
            continue;
        }
        if (mtext && (v[i] == '{' || v[i] == '}')) {
            ++i;
            continue;
        }
        if (mtext && v[i] == '^') {
            if (i + 1 >= v.size() || v[i + 1] != ' ') return std::nullopt;
            out += '^';
            i += 2;
            continue;
        }
        out += v[i++];
    }
    return out;
}

}  // namespace zk::test
