#include "exchange/mba_text.h"

#include <cmath>

#include "annotation/dimension_numbers.h"
#include "model/settings/list_helpers.h"
#include "platform/codepage.h"

namespace zk {

namespace {

bool is_ascii(std::string_view s) {
    for (char c : s)
        if (static_cast<unsigned char>(c) >= 0x80) return false;
    return true;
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
    if (!next(line)) throw MbaDefect("end of file");
    return line;
}

std::string MbaLines::text() {
    const std::string line = raw();
    return utf8_ || is_ascii(line) ? line : cp1252_to_utf8(line);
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
    const std::string line = raw();
    double v = 0;
    if (!try_convert_text_to_float(line, v) || !std::isfinite(v)) throw MbaDefect("no number");
    return v;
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

void MbaText::line(std::string_view utf8) {
    if (keep_utf8 || is_ascii(utf8))
        bytes.append(utf8);
    else
        bytes.append(utf8_to_cp1252(utf8));
    bytes.append("\r\n");
}

void MbaText::integer(int64_t v) { line(std::to_string(v)); }

void MbaText::boolean(bool v) { line(bool_to_text(v)); }

void MbaText::number(double v) { line(float_to_text(round_four_decimals(v))); }

void MbaText::exact(double v) { line(float_to_text(std::isfinite(v) ? v : 0.0)); }

}  // namespace zk
