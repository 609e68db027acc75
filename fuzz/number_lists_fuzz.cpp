// libFuzzer target: the ';' number lists and single numbers of the settings
// files. A list or number written must read back as what was written.

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "fuzz_support.h"
#include "model/settings/list_helpers.h"

using namespace zk;

namespace {

// Five list parsers and two single-number converters get the same text, so one input tries them
// all. Text that a parser refuses ends that check alone; text it accepts is formatted, parsed
// again and compared. Integers are compared by value, floats by their written form, because
// writing may round them. The decimal separator is shared state in list_helpers and is set before
// the first parse.
template <class T, class Parse>
void check_integer_list(std::string_view text, Parse parse) {
    // The parser fills this fixed room and returns the count; n must stay within 64, since the
    // span and the comparison below take it unchecked.
    std::array<T, 64> values{};
    size_t n = 0;
    try {
        n = parse(text, std::span<T>(values));
    } catch (const ConversionError&) {
        // Refused text is a normal outcome: only this check ends, and the caller goes on to the
        // next parser.
        return;
    }
    const std::string written = format_int_list(std::span<const T>(values.data(), n));
    std::array<T, 64> again{};
    size_t m = 0;
    try {
        m = parse(written, std::span<T>(again));
    } catch (const ConversionError&) {
        fuzz::require(false, "a written integer list does not read");
    }
    // The counts are compared first, so std::equal looks at n entries that both parses filled.
    fuzz::require(m == n && std::equal(values.begin(), values.begin() + long(n), again.begin()),
                  "a written integer list reads back different");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    list_helpers.decimal_separator = (data[0] & 1) ? ',' : '.';
    const std::string_view text = fuzz::as_text(data + 1, size - 1);

    check_integer_list<int32_t>(text, [](std::string_view t, std::span<int32_t> o) { return parse_int_list(t, o); });
    check_integer_list<uint32_t>(text,
                                 [](std::string_view t, std::span<uint32_t> o) { return parse_colour_list(t, o); });
    check_integer_list<uint8_t>(text, [](std::string_view t, std::span<uint8_t> o) { return parse_byte_list(t, o); });
    check_integer_list<uint8_t>(text, [](std::string_view t, std::span<uint8_t> o) { return parse_flag_list(t, o); });

    // Floats are written with two decimals: a list written once reads back as
    // itself from then on.
    std::array<double, 64> values{};
    size_t n = 0;
    // A flag rather than a return, so that the single-number checks below still run on text that
    // is no float list.
    bool read = true;
    try {
        n = parse_float_list(text, values);
    } catch (const ConversionError&) {
        read = false;
    }
    if (read) {
        const std::string written = format_float_list(std::span<const double>(values.data(), n));
        std::array<double, 64> again{};
        size_t m = 0;
        try {
            m = parse_float_list(written, again);
        } catch (const ConversionError&) {
            fuzz::require(false, "a written float list does not read");
        }
        fuzz::require(m == n, "a written float list reads back with another count");
        // Comparing the doubles would fail on the first rounding: 1.234 is written as 1.23 and
        // read back as 1.23, so the texts agree though the values differ.
        fuzz::require(format_float_list(std::span<const double>(again.data(), m)) == written,
                      "a written float list reads back different");
    }

    double value = 0;
    if (try_convert_text_to_float(text, value)) {
        const std::string written = float_to_text(value);
        double again = 0;
        fuzz::require(try_convert_text_to_float(written, again), "a written number does not read");
        fuzz::require(float_to_text(again) == written, "a written number reads back different");
    }
    int32_t integer = 0;
    if (try_convert_text_to_int(text, integer)) {
        int32_t again = 0;
        fuzz::require(try_convert_text_to_int(std::to_string(integer), again) && again == integer,
                      "a written integer reads back different");
    }
    return 0;
}
