/*
 * Turns single numbers and ';' lists into values and back, in the text forms of the settings
 * files. Reading goes through the two try_ functions: the throwing variants wrap them, and the
 * list readers hand walk_list a store step that converts one entry by a throwing variant. Writing
 * goes the other way, with to_chars giving the digits and small helpers giving the exponent form
 * and the separator. The shared list_helpers record holds the decimal separator. It is looked at
 * on each conversion of a float, so a change there acts on the next call.
 */
#include "model/settings/list_helpers.h"

#include <QLocale>
#include <QString>

#include <charconv>
#include <cmath>
#include <limits>
#include <system_error>

namespace zk {

// Maps whatever the locale reports to one of two characters, so that the code below has only the
// cases ',' and '.' to deal with.
char system_decimal_separator() {
    const QString point = QLocale::system().decimalPoint();
    return point == QStringLiteral(",") ? ',' : '.';
}

// Filled during static initialisation, before main runs. A static initialiser in another source
// file that converts numbers may run earlier and would then find '.', the member's constant
// initial value, or nothing set yet.
ListHelpersSettings list_helpers{system_decimal_separator()};

namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

std::string_view trim_blanks(std::string_view text) {
    const auto first = text.find_first_not_of(' ');
    if (first == std::string_view::npos) return {};
    const auto last = text.find_last_not_of(' ');
    return text.substr(first, last - first + 1);
}

// The text with only the first foreign separator turned into the locale's;
// the strict reading below then refuses any second one.
std::string with_locale_separator(std::string_view text, char separator) {
    // With ',' as separator "1.5" becomes "1,5" and reads as 1.5. "1.234,5" becomes "1,234,5" and
    // is refused, so a thousands separator is not taken for a decimal one.
    std::string out(text);
    const char foreign = separator == ',' ? '.' : ',';
    if (const auto at = out.find(foreign); at != std::string::npos) out[at] = separator;
    return out;
}

// Strict float with `separator` as the only decimal separator.
bool read_strict_float(std::string_view text, char separator, double& out) {
    // Rebuilds the number in `normal`, in the form from_chars takes: no leading plus, '.' as
    // separator and digits on both sides of it. With ',' as separator ",5" becomes "0.5" and "5,"
    // becomes "5.0". The minus sign is kept apart and applied at the end.
    text = trim_blanks(text);
    bool negative = false;
    if (!text.empty() && (text[0] == '+' || text[0] == '-')) {
        negative = text[0] == '-';
        text.remove_prefix(1);
    }
    std::size_t i = 0;
    std::string normal;
    while (i < text.size() && is_digit(text[i])) normal += text[i++];
    const bool has_integer_digits = !normal.empty();
    if (normal.empty()) normal.push_back('0');
    bool has_fraction_digits = false;
    if (i < text.size() && text[i] == separator) {
        ++i;
        normal += '.';
        while (i < text.size() && is_digit(text[i])) {
            normal += text[i++];
            has_fraction_digits = true;
        }
        if (!has_fraction_digits) normal += '0';
    }
    // `normal` has been padded with zeros by now, so it can no longer tell that there were no
    // digits. The two flags do, and they refuse a lone sign or a lone separator.
    if (!has_integer_digits && !has_fraction_digits) return false;
    bool negative_exponent = false;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        normal += 'e';
        if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
            negative_exponent = text[i] == '-';
            normal += text[i++];
        }
        const std::size_t exponent_start = i;
        while (i < text.size() && is_digit(text[i])) normal += text[i++];
        // An "e" without digits after it, as in "1e" or "1e+", makes the whole text no number.
        if (i == exponent_start) return false;
    }
    // Whatever stands behind the number ends the reading here: a second separator, a unit, or a
    // blank inside the text.
    if (i != text.size()) return false;

    double value = 0;
    const auto [end, error] = std::from_chars(normal.data(), normal.data() + normal.size(), value);
    if (end != normal.data() + normal.size()) return false;
    // from_chars reports too large and too small with the same error and leaves the value alone,
    // so the sign of the exponent has to tell them apart: "1e-400" gives 0, "1e400" is refused.
    if (error == std::errc::result_out_of_range) {
        // Too small to hold is as good as zero; too large is no usable number.
        if (!negative_exponent) return false;
        value = 0;
    } else if (error != std::errc{}) {
        return false;
    }
    out = negative ? -value : value;
    return true;
}

// Splits "d.ddde+XX" as to_chars writes it into a mantissa without trailing
// zeros and an exponent of at least `min_digits` digits.
std::string delphi_exponent_form(std::string_view scientific, bool always_sign, int min_digits) {
    // "1.250000e+07" with a forced sign and two digits becomes "1.25E+07"; "1e-05" without them
    // becomes "1E-5". The exponent first loses its leading zeros and is then padded to the digits
    // asked for.
    const auto e = scientific.find('e');
    std::string mantissa(scientific.substr(0, e));
    // Zeros are cut only behind a point, because in a whole mantissa they would count.
    if (mantissa.find('.') != std::string::npos) {
        while (mantissa.ends_with('0')) mantissa.pop_back();
        if (mantissa.ends_with('.')) mantissa.pop_back();
    }
    if (e == std::string_view::npos) return mantissa;
    std::string_view exponent = scientific.substr(e + 1);
    char sign = '+';
    if (!exponent.empty() && (exponent[0] == '+' || exponent[0] == '-')) {
        sign = exponent[0];
        exponent.remove_prefix(1);
    }
    while (exponent.size() > 1 && exponent[0] == '0') exponent.remove_prefix(1);
    std::string out = mantissa + "E";
    if (sign == '-' || always_sign) out += sign;
    for (int pad = min_digits - static_cast<int>(exponent.size()); pad > 0; --pad) out += '0';
    out += exponent;
    return out;
}

// NaN is asked for first, since it compares false with 0 and would come out as "INF". The float
// reader refuses these three words, as they hold no digits where it looks for them.
std::string non_finite_text(double value) {
    if (std::isnan(value)) return "NAN";
    return value < 0 ? "-INF" : "INF";
}

// One replacement is enough, as the number texts passed in hold one point at most.
std::string localised(std::string text) {
    if (list_helpers.decimal_separator != '.')
        if (const auto at = text.find('.'); at != std::string::npos) text[at] = list_helpers.decimal_separator;
    return text;
}

// Despite the name the mantissa gets up to six decimals: 12345678.9 is written as "1.234568E+07",
// with the locale's separator.
std::string scientific_two_decimals(double value) {
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific, 6);
    return localised(delphi_exponent_form(std::string_view(buffer, result.ptr), true, 2));
}

// Fixed notation with two decimals, halves rounded away from zero on the
// exact decimal value of the double. The format follows the rounded value:
// what rounds up to 10,000,000 is written as that number is, so that a
// value written once reads back and writes again as the same text.
std::string fixed_two_decimals(double value) {
    if (!std::isfinite(value)) return non_finite_text(value);
    const double magnitude = std::fabs(value);
    if (magnitude >= 1e7) return scientific_two_decimals(value);
    char buffer[64];
    // Twenty decimals are asked for so that the third one is not itself a rounded digit. With
    // three, 0.0049996 would come out as "0.005" and then be raised to 0.01; so it stays 0.00.
    // Below 1e7 the text has at most 28 characters and fits the buffer.
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, magnitude, std::chars_format::fixed, 20);
    const std::string_view exact(buffer, result.ptr);
    const auto point = exact.find('.');
    // The digits are handled without the point, so that a carry can run from the decimals into the
    // whole part. 0.125 gives "012", its next digit 5 raises that to "013", and the result is
    // "0.13".
    std::string digits = std::string(exact.substr(0, point)) + std::string(exact.substr(point + 1, 2));
    if (exact[point + 3] >= '5') {
        // Trailing nines turn to zero until a digit can be raised. 9.996 gives "999", which
        // becomes "000" and, with nothing left to raise, gets a 1 in front: "1000", written as
        // "10.00".
        std::size_t k = digits.size();
        while (k > 0 && digits[k - 1] == '9') digits[--k] = '0';
        if (k == 0)
            digits.insert(digits.begin(), '1');
        else
            ++digits[k - 1];
    }
    // 9999999.996 has carried into an eighth digit before the separator here, so it is written
    // like 1e7 itself, as "1E+07".
    if (digits.size() - 2 > 7) return scientific_two_decimals(value < 0 ? -1e7 : 1e7);
    std::string out = digits.substr(0, digits.size() - 2) + "." + digits.substr(digits.size() - 2);
    // The minus sign is left off when only zeros remain, so -0.001 is written as "0.00" and not as
    // "-0.00".
    if (value < 0 && digits.find_first_not_of('0') != std::string::npos) out.insert(out.begin(), '-');
    return localised(out);
}

// Walks a ';' list: calls store(entry, index) for each entry read, at most
// `capacity` times. `unclosed_last_is_entry` decides whether a last entry
// of two or more characters without its ";" is itself read, or read as
// an empty entry.
template <class Store>
std::size_t walk_list(std::string_view text, std::size_t capacity, bool unclosed_last_is_entry, Store store) {
    std::size_t filled = 0;
    // Each round removes at least one character, so the loop ends. A single character left over is
    // not an entry: "5;;" gives one element, while "5;;6;" gives three.
    while (text.size() >= 2 && filled < capacity) {
        const auto end = text.find(';');
        std::string_view entry;
        if (end == std::string_view::npos) {
            // For "1;2;34" the float list gets 34 as its third entry. The integer lists get an
            // empty text instead, which their conversion refuses with an exception.
            entry = unclosed_last_is_entry ? text : std::string_view{};
            text = {};
        } else {
            entry = text.substr(0, end);
            text.remove_prefix(end + 1);
        }
        store(entry, filled);
        ++filled;
    }
    return filled;
}

}  // namespace

double convert_text_to_float(std::string_view text) {
    double value = 0;
    if (!try_convert_text_to_float(text, value))
        throw ConversionError("'" + std::string(text) + "' ist kein gültiger Gleitkommawert");
    return value;
}

bool try_convert_text_to_float(std::string_view text, double& out) {
    // Reduced to the two known characters, so that the exchange of the separator and the strict
    // reading work with the same one.
    const char separator = list_helpers.decimal_separator == ',' ? ',' : '.';
    // Only a text without characters counts as 0. One of blanks goes on to the strict reading and
    // is refused there.
    if (text.empty()) {
        out = 0;
        return true;
    }
    return read_strict_float(with_locale_separator(text, separator), separator, out);
}

int32_t convert_text_to_int(std::string_view text) {
    int32_t value = 0;
    if (!try_convert_text_to_int(text, value))
        throw ConversionError("'" + std::string(text) + "' ist kein gültiger Integerwert");
    return value;
}

// Blanks are skipped in front only; one behind the number stops from_chars early and the text is
// refused. The sign comes before the hexadecimal mark, so "-$10" reads as -16.
bool try_convert_text_to_int(std::string_view text, int32_t& out) {
    while (!text.empty() && text[0] == ' ') text.remove_prefix(1);
    bool negative = false;
    if (!text.empty() && (text[0] == '+' || text[0] == '-')) {
        negative = text[0] == '-';
        text.remove_prefix(1);
    }
    int base = 10;
    if (text.starts_with('$')) {
        base = 16;
        text.remove_prefix(1);
    } else if (text.starts_with("0x") || text.starts_with("0X")) {
        base = 16;
        text.remove_prefix(2);
    }
    // One sign has been taken already, so "--5" and "$-1" are refused here, as is a mark with
    // nothing behind it.
    if (text.empty() || text[0] == '+' || text[0] == '-') return false;
    // Read into 64 bits so that a value just beyond 32 bits can still be compared with the limit
    // below; beyond 64 bits from_chars itself reports the error.
    uint64_t magnitude = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), magnitude, base);
    if (error != std::errc{} || end != text.data() + text.size()) return false;
    // Hexadecimal texts cover the whole 32 bits, as colours are written.
    const uint64_t limit = base == 16 ? 0xFFFFFFFFull : (negative ? 0x80000000ull : 0x7FFFFFFFull);
    if (magnitude > limit) return false;
    // The subtraction is done unsigned, where wrapping is defined. "-2147483648" thus reaches the
    // smallest int32_t without overflow, and "$FFFFFFFF" gives -1.
    const auto bits = static_cast<uint32_t>(negative ? 0 - magnitude : magnitude);
    out = static_cast<int32_t>(bits);
    return true;
}

std::string float_to_text(double value) {
    if (!std::isfinite(value)) return non_finite_text(value);
    char buffer[64];
    // Fifteen digits hide the rounding noise of binary sums: 0.1 + 0.2 is written as 0.3. From
    // 1e15 on the exponent form is used, written "1E15" without a plus sign.
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 15);
    std::string_view text(buffer, result.ptr);
    if (text.find('e') == std::string_view::npos) return localised(std::string(text));
    return localised(delphi_exponent_form(text, false, 0));
}

std::size_t parse_float_list(std::string_view text, std::span<double> out) {
    return walk_list(text, out.size(), true,
                     [&](std::string_view entry, std::size_t i) { out[i] = convert_text_to_float(entry); });
}

std::size_t parse_int_list(std::string_view text, std::span<int32_t> out) {
    return walk_list(text, out.size(), false,
                     [&](std::string_view entry, std::size_t i) { out[i] = convert_text_to_int(entry); });
}

std::size_t parse_colour_list(std::string_view text, std::span<uint32_t> out) {
    return walk_list(text, out.size(), false, [&](std::string_view entry, std::size_t i) {
        // The cast keeps the 32 bits, so "-1" and "$FFFFFFFF" store the same colour.
        out[i] = static_cast<uint32_t>(convert_text_to_int(entry));
    });
}

std::size_t parse_byte_list(std::string_view text, std::span<uint8_t> out) {
    return walk_list(text, out.size(), false, [&](std::string_view entry, std::size_t i) {
        // The cast to unsigned comes before the mask, so -1 stores 255; 257 stores 1.
        out[i] = static_cast<uint8_t>(static_cast<uint32_t>(convert_text_to_int(entry)) & 0xFF);
    });
}

std::size_t parse_flag_list(std::string_view text, std::span<uint8_t> out) {
    return walk_list(text, out.size(), false,
                     [&](std::string_view entry, std::size_t i) { out[i] = convert_text_to_int(entry) == 1 ? 1 : 0; });
}

// Two decimals are kept, so a value with more does not come back as it was: 0.125 is written as
// "0,13;" or "0.13;".
std::string format_float_list(std::span<const double> values) {
    std::string out;
    for (const double v : values) {
        out += fixed_two_decimals(v);
        out += ';';
    }
    return out;
}

std::string format_int_list(std::span<const int32_t> values) {
    std::string out;
    for (const int32_t v : values) {
        out += std::to_string(v);
        out += ';';
    }
    return out;
}

std::string format_int_list(std::span<const uint32_t> values) {
    std::string out;
    // Written as the signed integers that the readers take back.
    for (const uint32_t v : values) {
        // 4294967295 is written as -1, because the decimal reader refuses numbers above
        // 2147483647.
        out += std::to_string(static_cast<int32_t>(v));
        out += ';';
    }
    return out;
}

std::string format_int_list(std::span<const uint8_t> values) {
    std::string out;
    for (const uint8_t v : values) {
        // to_string takes the byte as a number, so 65 gives "65"; appending the byte itself would
        // add the character "A".
        out += std::to_string(v);
        out += ';';
    }
    return out;
}

}  // namespace zk
