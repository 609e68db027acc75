#pragma once
// Arithmetic expressions typed into numeric fields.
//
//   TMathParser                  table-driven shift-reduce evaluator: numbers, + - * / ^ MOD,
//                                parentheses, unary minus, ten functions, variables by event
//   ParserFault                  internal fault of the tables ("Bad token state", "Invalid reduction")
//   evaluate_expression_text     a text evaluated and written back as the main window's fields show it
//   normalise_number_text        the text a plain numeric field shows after it is left
//   format_general_number        general float text, 15 significant digits, locale separator

#include <array>
#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>

namespace zk {

class ParserFault : public std::logic_error {
public:
    using std::logic_error::logic_error;
};

class TMathParser {
public:
    // Asked for every identifier that is neither a function name nor MOD.
    using TGetVarEvent = std::function<void(TMathParser& sender, const std::string& var_name, long double& value,
                                            bool& found)>;
    // Told the error code when the text is malformed.
    using TParseErrorEvent = std::function<void(TMathParser& sender, int parse_error)>;

    std::string ParseString;
    TGetVarEvent OnGetVar;
    TParseErrorEvent OnParseError;

    // Evaluates ParseString. Raises only ParserFault and what OnGetVar raises.
    void parse_math_expression();

    // ---- results of the last evaluation
    long double expression_value = 0;  // 0 when the evaluation failed
    bool expression_failed = false;    // malformed text or invalid calculation
    uint8_t error_code = 0;            // 0 or 1, 3, 4, 5, 6, 7
    uint16_t scan_position = 0;        // 1-based; after an error where it was found
    bool math_error = false;           // invalid calculation (no error code)

    static constexpr int stack_capacity = 15;

private:
    struct ParseEntry {
        uint8_t state = 0;
        long double value = 0;
        std::string function_name;  // at most 5 characters
    };

    void scan_expression_token();
    bool match_function_name(const std::string& identifier);
    bool read_variable(const std::string& identifier);
    bool push_parse_entry();
    ParseEntry pop_parse_entry();
    void shift_token(uint8_t new_state);
    void reduce_rule(int rule);
    uint8_t goto_state(int rule) const;

    std::array<ParseEntry, stack_capacity> stack_{};
    uint8_t stack_top_ = 0;  // 0 = empty
    uint8_t lookahead_ = 0;
    uint16_t token_length_ = 0;
    size_t scan_index_ = 1;  // scan_position without its 16-bit limit
    ParseEntry current_;
};

// ---- numeric field texts

// The value in general format with 15 significant digits, exponent form only
// where needed with at least two exponent digits, and the locale's decimal
// separator ("12,5", "3", "1E-05").
std::string format_general_number(long double value);

// The text evaluated as an arithmetic expression and replaced by its result
// as format_general_number writes it, or by "0" when it cannot be evaluated.
std::string evaluate_expression_text(const std::string& text);

// What a plain numeric field shows once it is left: unless the text is empty,
// "0" or "-", every "," becomes "." and the text is evaluated; the decimal
// separator is made the locale's; an empty text becomes "0"; a value outside
// [minimum, maximum] becomes the nearer bound; a text that is still no number
// becomes "0".
std::string normalise_number_text(const std::string& text, double minimum, double maximum);

}  // namespace zk
