#pragma once
// Numbers in text as the settings files hold them: ';' lists (every entry
// closed by ";", the last one too) and floats written with the locale's
// decimal separator and read with either one.

#include <cstddef>
#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>

namespace zk {

// A text that should be a number and is not.
class ConversionError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct ListHelpersSettings {
    // The locale's decimal separator: ',' or '.'. Taken from the system
    // locale at start; tests set it to run under either one.
    char decimal_separator = '.';
};
extern ListHelpersSettings list_helpers;

// ',' or '.' as the system locale writes 9.9; '.' for any other separator.
char system_decimal_separator();

// ---- single numbers

// Reads a float written with "," or "." as decimal separator (only the first
// one is exchanged for the locale's); exponent forms are accepted, blanks
// around the number too. An empty text reads as 0. Throws ConversionError
// when the text is no number.
double convert_text_to_float(std::string_view text);
// The same routine under its second name.
inline double parse_float_any_separator(std::string_view text) { return convert_text_to_float(text); }
// As convert_text_to_float; false instead of throwing, out unchanged then.
bool try_convert_text_to_float(std::string_view text, double& out);

// Strict 32-bit integer: decimal, or hexadecimal after "$" or "0x", with an
// optional sign and leading blanks; anything else, the empty text too, is no
// integer. Throws ConversionError / returns false.
int32_t convert_text_to_int(std::string_view text);
bool try_convert_text_to_int(std::string_view text, int32_t& out);

// A float as the settings write it: general format with 15 significant
// digits and the locale's separator ("2,5", "0,001", "1E-5").
std::string float_to_text(double value);

// ---- ';' lists
// The readers fill out[0], out[1], ... one element per entry and return how
// many they filled; entries beyond out.size() are ignored. A lone last
// character is not read ("1;2;3" gives 1 and 2). They throw ConversionError
// at an entry that is no number, keeping the elements stored before it.

// An empty entry reads as 0; an unclosed last entry is read as the last element.
std::size_t parse_float_list(std::string_view text, std::span<double> out);
// Empty and unclosed entries are no integer.
std::size_t parse_int_list(std::string_view text, std::span<int32_t> out);
// Colours are integers of the same list form.
std::size_t parse_colour_list(std::string_view text, std::span<uint32_t> out);
// Stores the low byte of each integer.
std::size_t parse_byte_list(std::string_view text, std::span<uint8_t> out);
// An integer 1 stores 1, any other integer 0.
std::size_t parse_flag_list(std::string_view text, std::span<uint8_t> out);

// Each value in fixed notation with two decimals and the locale's separator
// (exponent form beyond seven digits before the separator), then ";".
std::string format_float_list(std::span<const double> values);
// Each value as a decimal integer, then ";".
std::string format_int_list(std::span<const int32_t> values);
std::string format_int_list(std::span<const uint32_t> values);
std::string format_int_list(std::span<const uint8_t> values);

}  // namespace zk
