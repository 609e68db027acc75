// libFuzzer target: arithmetic expressions typed into numeric fields. A
// result written back into the field must evaluate to itself.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz_support.h"
#include "model/geometry/expression.h"
#include "model/settings/list_helpers.h"

using namespace zk;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    list_helpers.decimal_separator = (data[0] & 1) ? ',' : '.';
    const std::string text(fuzz::as_text(data + 1, size - 1));

    TMathParser parser;
    parser.ParseString = text;
    parser.OnGetVar = [](TMathParser&, const std::string& name, long double& value, bool& found) {
        found = name == "x" || name == "X";
        if (found) value = 2.5L;
    };
    parser.OnParseError = [](TMathParser&, int) {};
    try {
        parser.parse_math_expression();
    } catch (const ParserFault&) {
        // A fault of the parser's own tables; the field shows "0" then.
    }

    // The result is shown with the locale's separator; evaluated again, as a
    // field does when it is left, it reads with ".".
    const std::string shown = evaluate_expression_text(text);
    std::string typed = shown;
    std::replace(typed.begin(), typed.end(), ',', '.');
    fuzz::require(evaluate_expression_text(typed) == shown, "an evaluated result does not evaluate to itself");
    const std::string left = normalise_number_text(text, -1e9, 1e9);
    fuzz::require(normalise_number_text(left, -1e9, 1e9) == left, "a normalised field text changes again");
    return 0;
}
