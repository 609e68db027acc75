#include "exchange/dxf_codes.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <limits>


#include "platform/codepage.h"

namespace zk {

namespace {

// The 256 colours of the AutoCAD colour index as 0xRRGGBB.
constexpr std::array<uint32_t, 256> aci_rgb = {
    0x000000, 0xFF0000, 0xFFFF00, 0x00FF00, 0x00FFFF, 0x0000FF, 0xFF00FF, 0xFFFFFF,
    0x808080, 0xC0C0C0, 0xFF0000, 0xFF7F7F, 0xA50000, 0xA55252, 0x7F0000, 0x7F3F3F,
    0x4C0000, 0x4C2626, 0x260000, 0x261313, 0xFF3F00, 0xFF9F7F, 0xA52900, 0xA56752,
    0x7F1F00, 0x7F4F3F, 0x4C1300, 0x4C2F26, 0x260900, 0x261713, 0xFF7F00, 0xFFBF7F,
    0xA55200, 0xA57C52, 0x7F3F00, 0x7F5F3F, 0x4C2600, 0x4C3926, 0x261300, 0x261C13,
    0xFFBF00, 0xFFDF7F, 0xA57C00, 0xA59152, 0x7F5F00, 0x7F6F3F, 0x4C3900, 0x4C4226,
    0x261C00, 0x262113, 0xFFFF00, 0xFFFF7F, 0xA5A500, 0xA5A552, 0x7F7F00, 0x7F7F3F,
    0x4C4C00, 0x4C4C26, 0x262600, 0x262613, 0xBFFF00, 0xDFFF7F, 0x7CA500, 0x91A552,
    0x5F7F00, 0x6F7F3F, 0x394C00, 0x424C26, 0x1C2600, 0x212613, 0x7FFF00, 0xBFFF7F,
    0x52A500, 0x7CA552, 0x3F7F00, 0x5F7F3F, 0x264C00, 0x394C26, 0x132600, 0x1C2613,
    0x3FFF00, 0x9FFF7F, 0x29A500, 0x67A552, 0x1F7F00, 0x4F7F3F, 0x134C00, 0x2F4C26,
    0x092600, 0x172613, 0x00FF00, 0x7FFF7F, 0x00A500, 0x52A552, 0x007F00, 0x3F7F3F,
    0x004C00, 0x264C26, 0x002600, 0x132613, 0x00FF3F, 0x7FFF9F, 0x00A529, 0x52A567,
    0x007F1F, 0x3F7F4F, 0x004C13, 0x264C2F, 0x002609, 0x135817, 0x00FF7F, 0x7FFFBF,
    0x00A552, 0x52A57C, 0x007F3F, 0x3F7F5F, 0x004C26, 0x264C39, 0x002613, 0x13581C,
    0x00FFBF, 0x7FFFDF, 0x00A57C, 0x52A591, 0x007F5F, 0x3F7F6F, 0x004C39, 0x264C42,
    0x00261C, 0x135858, 0x00FFFF, 0x7FFFFF, 0x00A5A5, 0x52A5A5, 0x007F7F, 0x3F7F7F,
    0x004C4C, 0x264C4C, 0x002626, 0x135858, 0x00BFFF, 0x7FDFFF, 0x007CA5, 0x5291A5,
    0x005F7F, 0x3F6F7F, 0x00394C, 0x26427E, 0x001C26, 0x135858, 0x007FFF, 0x7FBFFF,
    0x0052A5, 0x527CA5, 0x003F7F, 0x3F5F7F, 0x00264C, 0x26397E, 0x001326, 0x131C58,
    0x003FFF, 0x7F9FFF, 0x0029A5, 0x5267A5, 0x001F7F, 0x3F4F7F, 0x00134C, 0x262F7E,
    0x000926, 0x131758, 0x0000FF, 0x7F7FFF, 0x0000A5, 0x5252A5, 0x00007F, 0x3F3F7F,
    0x00004C, 0x26267E, 0x000026, 0x131358, 0x3F00FF, 0x9F7FFF, 0x2900A5, 0x6752A5,
    0x1F007F, 0x4F3F7F, 0x13004C, 0x2F267E, 0x090026, 0x171358, 0x7F00FF, 0xBF7FFF,
    0x5200A5, 0x7C52A5, 0x3F007F, 0x5F3F7F, 0x26004C, 0x39267E, 0x130026, 0x1C1358,
    0xBF00FF, 0xDF7FFF, 0x7C00A5, 0x9152A5, 0x5F007F, 0x6F3F7F, 0x39004C, 0x42264C,
    0x1C0026, 0x581358, 0xFF00FF, 0xFF7FFF, 0xA500A5, 0xA552A5, 0x7F007F, 0x7F3F7F,
    0x4C004C, 0x4C264C, 0x260026, 0x581358, 0xFF00BF, 0xFF7FDF, 0xA5007C, 0xA55291,
    0x7F005F, 0x7F3F6F, 0x4C0039, 0x4C2642, 0x26001C, 0x581358, 0xFF007F, 0xFF7FBF,
    0xA50052, 0xA5527C, 0x7F003F, 0x7F3F5F, 0x4C0026, 0x4C2639, 0x260013, 0x58131C,
    0xFF003F, 0xFF7F9F, 0xA50029, 0xA55267, 0x7F001F, 0x7F3F4F, 0x4C0013, 0x4C262F,
    0x260009, 0x581317, 0x000000, 0x656565, 0x666666, 0x999999, 0xCCCCCC, 0xFFFFFF,
};

bool valid_utf8(std::string_view s) {
    size_t i = 0;
    while (i < s.size()) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        size_t n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
        if (n == 0 || i + n > s.size()) return false;
        for (size_t k = 1; k < n; ++k)
            if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return false;
        i += n;
    }
    return true;
}

}  // namespace

TColor aci_colour(int index) {
    if (index <= 0 || index >= 256 || index == 7) return 0;
    const uint32_t v = aci_rgb[size_t(index)];
    return rgb(uint8_t(v >> 16), uint8_t(v >> 8), uint8_t(v));
}

int nearest_aci(TColor colour) {
    const int r = int(colour & 0xFF), g = int((colour >> 8) & 0xFF), b = int((colour >> 16) & 0xFF);
    if (r == 0 && g == 0 && b == 0) return 7;  // black stands for "black or white"
    int best = 1;
    int best_distance = std::numeric_limits<int>::max();
    for (int i = 1; i < 256; ++i) {
        if (i == 7) continue;
        const uint32_t v = aci_rgb[size_t(i)];
        const int dr = int(v >> 16) - r, dg = int((v >> 8) & 0xFF) - g, db = int(v & 0xFF) - b;
        const int d = dr * dr + dg * dg + db * db;
        if (d < best_distance) {
            best_distance = d;
            best = i;
        }
    }
    return best;
}

uint8_t classify_dashes(const std::vector<double>& dashes) {
    bool dash = false, dot = false;
    for (double d : dashes) {
        if (!std::isfinite(d) || d < 0) continue;
        if (d == 0)
            dot = true;
        else
            dash = true;
    }
    if (dash && dot) return 3;
    if (dot) return 2;
    return dash ? 1 : 0;
}

std::string dxf_text(std::string_view raw, bool mtext) {
    // Files before AutoCAD 2007 are in the ANSI code page, later ones UTF-8;
    // a string that is no valid UTF-8 can only be the former.
    return from_file_text(raw, mtext ? TextEscapes::doubled_backslashes : TextEscapes::plain, valid_utf8(raw));
}

std::string dxf_code_page_text(std::string_view utf8) { return to_file_text(utf8, TextEscapes::doubled_backslashes); }

std::string dxf_single_line_text(std::string_view utf8) { return to_file_text(utf8); }

std::string special_characters(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 2 < text.size() && text[i + 1] == '%') {
            const char c = text[i + 2];
            if (c == 'c' || c == 'C') {
                out += "\u00D8";
                i += 2;
                continue;
            }
            if (c == 'd' || c == 'D') {
                out += "\u00B0";
                i += 2;
                continue;
            }
            if (c == 'p' || c == 'P') {
                out += "\u00B1";
                i += 2;
                continue;
            }
            if (c == '%') {
                out += '%';
                i += 2;
                continue;
            }
            if (c == 'u' || c == 'U' || c == 'o' || c == 'O') {  // underline and overline switches
                i += 2;
                continue;
            }
        }
        out += text[i];
    }
    return out;
}

namespace {

// A value of an MTEXT format code such as \H2.5x; or \C1; : a number (with
// an "x" for a factor) and the ";" that ends it, which some writers leave
// out; what follows is text again.
size_t skip_code_value(std::string_view text, size_t i) {
    while (i < text.size() && (std::isdigit(static_cast<unsigned char>(text[i])) || text[i] == '.' ||
                               text[i] == '-' || text[i] == '+' || text[i] == 'e' || text[i] == 'E'))
        ++i;
    if (i < text.size() && (text[i] == 'x' || text[i] == 'X')) ++i;
    if (i < text.size() && text[i] == ';') ++i;
    return i;
}

// A stacked fraction's text up to its ";" ("1/2", "1^ 2", "1#2") as "1/2".
void stacked_fraction(std::string_view stack, std::string& line) {
    bool divided = false;
    for (size_t k = 0; k < stack.size(); ++k) {
        const char s = stack[k];
        if (s == '\\' && k + 1 < stack.size()) {  // an escaped character stands for itself
            line += stack[++k];
            continue;
        }
        if (!divided && (s == '/' || s == '^' || s == '#')) {
            divided = true;
            line += '/';
            // "^ " is how a caret is written
            if (s == '^' && k + 1 < stack.size() && stack[k + 1] == ' ') ++k;
            continue;
        }
        line += s;
    }
}

}  // namespace

std::vector<std::string> mtext_lines(std::string_view text) {
    std::vector<std::string> lines(1);
    // The first ";" at or after the reading position: a code with a value
    // (a height, a font, a fraction, ...) ends there. One that no ";" ends
    // is no code: its backslash and letter stand as the text they are, and
    // what follows them is read on (a paragraph break after them too), as
    // ezdxf's MText.plain_text() shows it. Found by one pass over the text.
    size_t semicolon = text.find(';');
    const auto ended = [&](size_t from) {
        if (semicolon != std::string_view::npos && semicolon < from) semicolon = text.find(';', from);
        return semicolon != std::string_view::npos;
    };
    size_t i = 0;
    while (i < text.size()) {
        const char c = text[i];
        if (c == '{' || c == '}') {  // a group: its text stays
            // Groups keep two percent signs apart ("%{}%c" is no diameter
            // sign): the sign before them goes as "%%%", the code of one
            // percent sign, so that special_characters leaves the two apart.
            const size_t next = text.find_first_not_of("{}", i);
            if (!lines.back().empty() && lines.back().back() == '%' && next != std::string_view::npos &&
                text[next] == '%')
                lines.back() += "%%";
            i = next == std::string_view::npos ? text.size() : next;
            continue;
        }
        if (c == '^' && i + 1 < text.size()) {
            // Caret notation of a control character; "^ " is the caret itself.
            const char n = text[i + 1];
            if (n == ' ') {
                lines.back() += '^';
                i += 2;
                continue;
            }
            if (n >= '@' && n <= '_' && n != '\\') {
                if (n == 'J')
                    lines.emplace_back();
                else if (n != 'M')  // a carriage return goes with its line feed
                    lines.back() += ' ';  // a tab (^I) and the other control characters: a blank
                i += 2;
                continue;
            }
        }
        if (c != '\\' || i + 1 >= text.size()) {
            lines.back() += c;
            ++i;
            continue;
        }
        const char code = text[i + 1];
        i += 2;
        switch (code) {
            case 'P':  // a new paragraph
            case 'X':  // the break between the text above and below a dimension line
            case 'N':  // a column break: the next column's text follows as the next lines
                lines.emplace_back();
                break;
            case '\\':
            case '{':
            case '}':
                lines.back() += code;
                break;
            case '~':  // a blank that does not break
                lines.back() += ' ';
                break;
            case 'L':
            case 'l':
            case 'O':
            case 'o':
            case 'K':
            case 'k':
                break;  // under-, over- and strike-through lines on and off
            case 'H':  // height
            case 'W':  // width factor
            case 'Q':  // slant
            case 'T':  // tracking
            case 'C':  // colour index
            case 'c':  // true colour
            case 'A':  // alignment
            case 'f':  // font
            case 'F':
            case 'p':  // paragraph settings
            case 'S':  // a stacked fraction
                if (!ended(i)) {
                    lines.back() += '\\';
                    lines.back() += code;
                    break;
                }
                if (code == 'A') {  // one digit
                    if (i < text.size() && text[i] != ';' && text[i] != '\\') ++i;
                    if (i < text.size() && text[i] == ';') ++i;
                } else if (code == 'f' || code == 'F' || code == 'p') {
                    i = semicolon + 1;
                } else if (code == 'S') {
                    stacked_fraction(text.substr(i, semicolon - i), lines.back());
                    i = semicolon + 1;
                } else {
                    i = skip_code_value(text, i);
                }
                break;
            default:  // a code this reader does not know: its text as it stands
                lines.back() += '\\';
                lines.back() += code;
                break;
        }
    }
    return lines;
}

std::string dxf_layer_key(std::string_view utf8) {
    return from_qstring(QString::fromUtf8(utf8.data(), qsizetype(utf8.size())).toUpper());
}

}  // namespace zk
