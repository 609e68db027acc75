#include "exchange/mba_text.h"

#include <cctype>
#include <charconv>
#include <cmath>

#include "annotation/dimension_numbers.h"
#include "model/geometry/drawing_range.h"
#include "model/settings/list_helpers.h"
#include "platform/codepage.h"

namespace zk {

namespace {

// A number the way programs write one that is NaN or infinite: "nan",
// "inf", "infinity" in any case and with a sign, the Windows forms "1.#INF",
// "-1.#IND", "1.#QNAN", or digits too large for a double ("1e999").
bool is_non_finite_number(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
    std::string t;
    for (char c : text) t += c == ',' ? '.' : char(std::tolower(static_cast<unsigned char>(c)));
    if (!t.empty() && (t[0] == '+' || t[0] == '-')) t.erase(0, 1);
    for (const char* windows : {"1.#inf", "1.#ind", "1.#qnan", "1.#snan"})
        if (t.rfind(windows, 0) == 0 && t.find_first_not_of('0', std::string_view(windows).size()) == std::string::npos)
            return true;
    double v = 0;
    const auto [end, error] = std::from_chars(t.data(), t.data() + t.size(), v);
    if (t.empty() || end != t.data() + t.size()) return false;
    if (error == std::errc::result_out_of_range) {
        // Too large, not too small: the exponent is positive.
        const size_t e = t.find('e');
        return e != std::string::npos && e + 1 < t.size() && t[e + 1] != '-';
    }
    return error == std::errc{} && !std::isfinite(v);
}

// UTF-8 text kept as it is, but for what would end its line (CR, LF) and a
// backslash that would be read as the start of an escape: those go as their
// escapes, as in the file text of the code page.
std::string utf8_line_text(std::string_view utf8) {
    if (utf8.find_first_of("\r\n\\") == std::string_view::npos) return std::string(utf8);
    std::string out;
    out.reserve(utf8.size() + 14);
    for (size_t i = 0; i < utf8.size(); ++i) {
        const char c = utf8[i];
        const bool escape_lead = c == '\\' && i + 2 < utf8.size() && (utf8[i + 1] == 'U' || utf8[i + 1] == 'u') &&
                                 utf8[i + 2] == '+';
        if (c == '\r') out += "\\U+000D";
        else if (c == '\n') out += "\\U+000A";
        else if (escape_lead) out += "\\U+005C";
        else out += c;
    }
    return out;
}

}  // namespace

// ---- reading --------------------------------------------------------------------------

bool MbaLines::next(std::string& line) {
    if (has_pushed_) {
        has_pushed_ = false;
        line = std::move(pushed_);
        return true;
    }
    if (pos_ >= data_.size()) return false;
    size_t end = pos_;
    while (end < data_.size() && data_[end] != '\r' && data_[end] != '\n') ++end;
    // A last line without its line end was cut off by the end of the file:
    // "297" may have been "2975". It is no line of the file; only the end
    // record "Z" stands whole without it.
    if (whole_lines_only_ && end == data_.size() && data_.substr(pos_) != "Z") {
        pos_ = end;
        return false;
    }
    line.assign(data_.substr(pos_, end - pos_));
    pos_ = end;
    if (pos_ < data_.size() && data_[pos_] == '\r') ++pos_;
    if (pos_ < data_.size() && data_[pos_] == '\n') ++pos_;
    return true;
}

void MbaLines::push_back(std::string line) {
    pushed_ = std::move(line);
    has_pushed_ = true;
}

std::string MbaLines::raw() {
    std::string line;
    if (!next(line)) throw MbaFileEnds();
    return line;
}

std::string MbaLines::text() {
    const std::string line = raw();
    return from_file_text(line, TextEscapes::plain, utf8_);
}

std::string MbaLines::styled_text(std::string_view line, std::string& style) const {
    return utf8_ ? from_file_text(line, TextEscapes::plain, true) : from_file_text(line, style);
}

int32_t MbaLines::integer() {
    const std::string line = raw();
    int32_t v = 0;
    if (!try_convert_text_to_int(line, v)) throw MbaDefect("no integer");
    return v;
}

bool MbaLines::boolean() {
    const std::string line = raw();
    try {
        return text_to_bool(line);
    } catch (const ConversionError&) {
        throw MbaDefect("no boolean");
    }
}

double MbaLines::number() {
    double v = 0;
    if (number(v) != MbaNumber::finite) throw MbaDefect("no number");
    return v;
}

MbaNumber MbaLines::number(double& v) {
    const std::string line = raw();
    v = 0;
    if (try_convert_text_to_float(line, v) && std::isfinite(v)) return MbaNumber::finite;
    v = 0;
    if (is_non_finite_number(line)) return MbaNumber::not_finite;
    throw MbaDefect("no number");
}

int64_t MbaLines::leading_integer() {
    const std::string line = raw();
    size_t i = 0;
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
    bool negative = false;
    if (i < line.size() && (line[i] == '+' || line[i] == '-')) negative = line[i++] == '-';
    const size_t digits = i;
    int64_t v = 0;
    for (; i < line.size() && line[i] >= '0' && line[i] <= '9'; ++i) {
        v = v * 10 + (line[i] - '0');
        if (v > int64_t(1) << 40) throw MbaDefect("integer too large");
    }
    if (i == digits) throw MbaDefect("no integer");
    return negative ? -v : v;
}

// ---- writing ------------------------------------------------------------------------

double round_four_decimals(double v) {
    if (!std::isfinite(v)) return 0;
    // Beyond 2^53 / 10^4 a double holds no ten-thousandths to round, and
    // the product could overflow.
    if (std::fabs(v) >= 9e11) return v;
    return std::nearbyint(v * 10000.0) / 10000.0;
}

double four_decimals_inside(double v, double origin) {
    const double r = round_four_decimals(v - origin);
    if (!inside_drawing_range(v) || inside_drawing_range(r + origin)) return r;
    // Toward the inside: the ten-thousandth below (above, at the lower
    // bound), and one more where adding the origin rounds onto the bound.
    double k = v > 0 ? std::floor((v - origin) * 10000.0) : std::ceil((v - origin) * 10000.0);
    for (int i = 0; i < 4 && !inside_drawing_range(k / 10000.0 + origin); ++i) k += v > 0 ? -1 : 1;
    return k / 10000.0;
}

void MbaText::line(std::string_view utf8) {
    if (keep_utf8)
        bytes.append(utf8_line_text(utf8));
    else
        bytes.append(to_file_text(utf8));
    bytes.append("\r\n");
}

void MbaText::styled_line(std::string_view utf8, std::string style) {
    if (keep_utf8) {
        line(utf8);
    } else {
        bytes.append(to_file_text(utf8, style));
        bytes.append("\r\n");
    }
    bytes.append(style);
    bytes.append("\r\n");
}

void MbaText::integer(int64_t v) { line(std::to_string(v)); }

void MbaText::boolean(bool v) { line(bool_to_text(v)); }

void MbaText::number(double v) { line(float_to_text(round_four_decimals(v))); }

void MbaText::exact(double v) { line(float_to_text(std::isfinite(v) ? v : 0.0)); }

}  // namespace zk
