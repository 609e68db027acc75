/*
 * Evaluates arithmetic typed as text and formats the result for numeric fields. The parser is a
 * shift-reduce machine: scan_expression_token supplies one lookahead token, action_for picks the
 * step from the state on top of the stack, and shift_token or reduce_rule carries it out until the
 * expression is accepted or fails. current_ is the shared hand-over slot: the tokenizer leaves a
 * number or function name in it, a reduction leaves its result there, and push_parse_entry copies
 * it to the stack. Syntax errors end the loop through error_code, while math errors only set a
 * flag and let parsing go on. evaluate_expression_text and normalise_number_text wrap this for
 * callers that want a text back whatever happens.
 */
#include "model/geometry/expression.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

#include "model/settings/list_helpers.h"
#include "platform/diagnostics.h"

namespace zk {

namespace {

// Tokens.
constexpr uint8_t tok_plus = 0;
constexpr uint8_t tok_minus = 1;
constexpr uint8_t tok_times = 2;
constexpr uint8_t tok_divide = 3;
constexpr uint8_t tok_power = 4;
constexpr uint8_t tok_open = 5;
constexpr uint8_t tok_close = 6;
constexpr uint8_t tok_number = 7;
constexpr uint8_t tok_function = 8;
constexpr uint8_t tok_end = 9;
constexpr uint8_t tok_bad = 10;
constexpr uint8_t tok_bang = 11;
constexpr uint8_t tok_mod = 12;

// Stop ends the parse as a math failure without an error code, so OnParseError is not called for
// it; Error ends it with a code and a position.
enum class Act { Shift, Reduce, Error, Accept, Stop };
struct Action {
    // The next state for Shift, the rule number for Reduce, the error code for Error; Accept and
    // Stop leave it at 0.
    Act kind;
    int arg = 0;
};

// States in which an operand must come next: the start, after '(' or a function's '(', and after a
// binary operator or MOD. None of them reduces, so the number or function name just scanned into
// current_ is still there when it is shifted.
bool is_operand_state(uint8_t s) {
    return s == 0 || s == 9 || (s >= 12 && s <= 16) || s == 20 || s == 40;
}

Action shift(int s) { return {Act::Shift, s}; }
Action reduce(int r) { return {Act::Reduce, r}; }
Action error(int code) { return {Act::Error, code}; }

// The parse table written as code. Many states reduce without looking at the token, so a wrong
// token is often noticed only once the operand before it has been folded up: in "2 3" the second
// number is refused in state 1, with code 4.
Action action_for(uint8_t state, uint8_t token) {
    if (is_operand_state(state)) {
        switch (token) {
            case tok_number: return shift(10);
            case tok_function: return shift(11);
            case tok_minus: return shift(5);
            case tok_open: return shift(9);
            case tok_bang: return {Act::Stop};
            default: return error(3);
        }
    }
    switch (state) {
        case 1:
            if (token == tok_end) return {Act::Accept};
            if (token == tok_plus) return shift(12);
            if (token == tok_minus) return shift(13);
            return error(4);
        // A finished term takes '*' and '/' before it is folded into a sum. States 21 and 22 do
        // the same for the right side of '+' and '-', so 1+2*3 multiplies first and gives 7.
        case 2:
            if (token == tok_times) return shift(14);
            if (token == tok_divide) return shift(15);
            return reduce(3);
        // MOD binds tighter than '+', and state 80 reduces at once, so a chain groups from the
        // left: 17 MOD 10 MOD 4 is 7 MOD 4, which is 3.
        case 3: return token == tok_mod ? shift(40) : reduce(6);
        // Shifting '^' before the left operand is folded groups powers from the right: 2^3^2 is
        // 2^9, which is 512.
        case 4: return token == tok_power ? shift(16) : reduce(8);
        // After a sign only a number, function or bracket may follow, so "--3" is refused with
        // code 3, while "2--3" is a subtraction of -3 and gives 5.
        case 5:
            if (token == tok_number) return shift(10);
            if (token == tok_function) return shift(11);
            if (token == tok_open) return shift(9);
            return error(3);
        case 6: return reduce(10);
        case 8: return reduce(12);
        case 10: return reduce(15);
        case 11: return token == tok_open ? shift(20) : error(5);
        case 17: return reduce(9);
        // 19 is the inside of a plain bracket, 28 that of a function call. They differ only in the
        // state that ')' leads to, and so in the rule that later folds them.
        case 19:
        case 28:
            if (token == tok_plus) return shift(12);
            if (token == tok_minus) return shift(13);
            if (token == tok_close) return shift(state == 19 ? 27 : 29);
            return error(6);
        case 21:
        case 22:
            if (token == tok_times) return shift(14);
            if (token == tok_divide) return shift(15);
            return reduce(state == 21 ? 1 : 2);
        case 23: return reduce(4);
        case 24: return reduce(5);
        case 25: return reduce(7);
        case 27: return reduce(14);
        case 29: return reduce(16);
        case 80: return reduce(100);
        default: throw ParserFault("Bad token state");
    }
}

// Entries each rule takes off the stack.
int rule_length(int rule) {
    // Must agree with the popped[] indexes used in reduce_rule: a call takes off four entries
    // (name, '(', argument, ')'), a sign with its operand two, and a rule that only carries a
    // value one.
    switch (rule) {
        case 1: case 2: case 4: case 5: case 7: case 100: case 14: return 3;
        case 9: return 2;
        case 16: return 4;
        default: return 1;
    }
}

char ascii_upper(char c) { return (c >= 'a' && c <= 'z') ? char(c - 'a' + 'A') : c; }
bool is_ascii_digit(char c) { return c >= '0' && c <= '9'; }
bool is_ascii_letter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

constexpr const char* function_names[] = {"ABS", "ATAN", "COS", "EXP", "LN", "ROUND", "SIN", "SQRT", "SQR", "TRUNC"};

// Bounds of the 80-bit extended type: about the logarithm of its largest
// value and about the square root of it.
constexpr long double exp_bound = 11356.0L;
// A square of this bound is 1e4932, still just within the extended range.
constexpr long double sqr_bound = 1e2466L;
// Rounded operands of MOD must fit a 64-bit integer, its lowest value
// -2^63 included; both bounds are exact in the 64-bit mantissa.
constexpr long double int64_lowest = -9223372036854775808.0L;
constexpr long double int64_highest = 9223372036854775807.0L;
bool fits_int64(long double v) { return v >= int64_lowest && v <= int64_highest; }

}  // namespace

// ---- tokenizer

bool TMathParser::match_function_name(const std::string& identifier) {
    // The caller passes the name in capitals. Whole names are compared, so SQR and SQRT cannot be
    // confused whatever their order in the list.
    for (const char* name : function_names) {
        if (identifier == name) {
            current_.function_name = identifier;
            return true;
        }
    }
    return false;
}

bool TMathParser::read_variable(const std::string& identifier) {
    // Without a handler no name is a variable. The handler works on a local value, and current_
    // changes only when it reports the name as found.
    if (!OnGetVar) return false;
    long double value = current_.value;
    bool found = false;
    OnGetVar(*this, identifier, value, found);
    if (found) current_.value = value;
    return found;
}

// Reads the token at scan_index_ into lookahead_. After an accepted token scan_index_ stands
// behind it and token_length_ holds its length, so that the error branch can step back to its
// start. For '!', a bad token and the end of the text the length is 0 and the position stays as it
// is. Only spaces are skipped; a tab is a bad token.
void TMathParser::scan_expression_token() {
    const std::string& s = ParseString;
    const size_t len = s.size();
    // `pos` is 1-based like scan_position but cannot wrap on long texts.
    size_t pos = scan_index_;
    while (pos <= len && s[pos - 1] == ' ') ++pos;
    scan_index_ = pos;
    if (pos > len) {
        lookahead_ = tok_end;
        token_length_ = 0;
        return;
    }
    const char c = ascii_upper(s[pos - 1]);
    if (c == '!') {
        lookahead_ = tok_bang;
        token_length_ = 0;
        return;
    }
    if (is_ascii_digit(c) || c == '.') {
        size_t i = pos;
        // Counted apart from the point so that ".5" and "5." are numbers but "." is not. A second
        // point ends the number.
        size_t digits = 0;
        bool point = false;
        while (i <= len) {
            const char ch = s[i - 1];
            if (is_ascii_digit(ch)) {
                ++digits;
            } else if (ch == '.' && !point) {
                point = true;
            } else {
                break;
            }
            ++i;
        }
        if (digits == 0) {  // a lone "."
            lookahead_ = tok_bad;
            token_length_ = 0;
            return;
        }
        bool negative_exponent = false;
        if (i <= len && (s[i - 1] == 'E' || s[i - 1] == 'e')) {
            ++i;
            if (i <= len && (s[i - 1] == '+' || s[i - 1] == '-')) {
                negative_exponent = s[i - 1] == '-';
                ++i;
            }
            // At most four exponent digits are taken; a fifth is left in the text and becomes a
            // token of its own, which the parser then refuses.
            for (int n = 0; n < 4 && i <= len && is_ascii_digit(s[i - 1]); ++n) ++i;
        }
        std::string text = s.substr(pos - 1, i - pos);
        const size_t padding = text[0] == '.' ? 1 : 0;
        if (padding) text.insert(text.begin(), '0');
        long double value = 0;
        const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
        bool ok = end == text.data() + text.size();
        if (ok && ec == std::errc::result_out_of_range) {
            // Too small to hold reads as zero; too large is no number.
            ok = negative_exponent;
            value = 0;
        } else if (ec != std::errc{}) {
            ok = false;
        }
        if (!ok) {
            // An exponent without digits fails at its "E"; a value beyond the
            // extended range fails behind its last character.
            math_error = true;
            error_code = 7;
            // The padding zero is not in the source text and has to be taken off again: for ".5E"
            // the padded "0.5E" converts 3 characters, so the position is 1 + 3 - 1 = 3, the "E".
            const size_t converted = size_t(end - text.data());
            scan_index_ = converted >= text.size() ? i : pos + converted - padding;
            lookahead_ = tok_bad;
            token_length_ = 0;
            return;
        }
        current_.value = value;
        scan_index_ = i;
        lookahead_ = tok_number;
        token_length_ = uint16_t(std::min<size_t>(i - pos, 65535));
        return;
    }
    if (c >= 'A' && c <= 'Z') {
        size_t i = pos;
        while (i <= len && (is_ascii_letter(s[i - 1]) || is_ascii_digit(s[i - 1]) || s[i - 1] == '_')) ++i;
        // Functions and MOD are looked up in capitals, so their case does not matter, and they win
        // over a variable of the same name. The variable handler gets the name as it was typed.
        const std::string identifier = s.substr(pos - 1, i - pos);
        std::string upper = identifier;
        std::transform(upper.begin(), upper.end(), upper.begin(), ascii_upper);
        scan_index_ = i;
        const uint16_t length = uint16_t(std::min<size_t>(i - pos, 65535));
        if (match_function_name(upper)) {
            lookahead_ = tok_function;
            token_length_ = length;
        } else if (upper == "MOD") {
            lookahead_ = tok_mod;
            token_length_ = length;
        } else if (read_variable(identifier)) {
            lookahead_ = tok_number;
            token_length_ = length;
        } else {
            lookahead_ = tok_bad;
            token_length_ = 0;
        }
        return;
    }
    // The index in this string is the token value, so its order must match tok_plus to tok_close.
    static constexpr char operators[] = "+-*/^()";
    for (uint8_t t = 0; t < 7; ++t) {
        if (c == operators[t]) {
            lookahead_ = t;
            token_length_ = 1;
            scan_index_ = pos + 1;
            return;
        }
    }
    lookahead_ = tok_bad;
    token_length_ = 0;
}

// ---- parse stack

bool TMathParser::push_parse_entry() {
    // A full stack is reported as error code 1, which ends the loop in parse_math_expression; this
    // is how too deeply nested input stops.
    if (stack_top_ >= stack_capacity) {
        error_code = 1;
        return false;
    }
    stack_[stack_top_] = current_;
    ++stack_top_;
    return true;
}

TMathParser::ParseEntry TMathParser::pop_parse_entry() {
    if (stack_top_ == 0) throw ParserFault("Invalid reduction");
    --stack_top_;
    return stack_[stack_top_];
}

void TMathParser::shift_token(uint8_t new_state) {
    // The state goes into current_ beside the value or name the tokenizer left there. The push
    // must come before the next scan, which may overwrite both.
    current_.state = new_state;
    if (!push_parse_entry()) return;
    scan_expression_token();
}

// Called once the rule's entries are off the stack: the state now on top is the one the production
// started from, and together with the kind of result it fixes the next state. For example, a term
// gives 2 at the start but 21 after '+'.
uint8_t TMathParser::goto_state(int rule) const {
    const uint8_t below = stack_[stack_top_ - 1].state;
    const bool operand_states = is_operand_state(below);
    switch (rule) {
        case 1: case 2: case 3:  // E
            if (below == 0) return 1;
            if (below == 9) return 19;
            if (below == 20) return 28;
            break;
        case 4: case 5: case 6:  // T
            if (below == 0 || below == 9 || below == 20) return 2;
            if (below == 12) return 21;
            if (below == 13) return 22;
            break;
        case 7: case 8: case 100:  // F
            if (below == 0 || below == 9 || below == 12 || below == 13 || below == 20) return 3;
            if (below == 14) return 23;
            if (below == 15) return 24;
            if (below == 16) return 25;
            if (below == 40) return 80;
            break;
        case 9: case 10:  // G
            if (operand_states) return 4;
            break;
        case 11: case 12:  // H
            if (below == 5) return 17;
            if (operand_states) return 6;
            break;
        case 13: case 14: case 15: case 16:  // I
            if (below == 5 || operand_states) return 8;
            break;
        default: break;
    }
    throw ParserFault("Bad token state");
}

void TMathParser::reduce_rule(int rule) {
    if (rule == 11 || rule == 13) throw ParserFault("Invalid reduction");
    const int n = rule_length(rule);
    // The bottom entry with state 0 must remain, since goto_state reads the entry below the
    // production.
    if (stack_top_ <= n) throw ParserFault("Invalid reduction");
    // popped[0] is the last entry pushed (the right end of the production).
    ParseEntry popped[4];
    for (int k = 0; k < n; ++k) popped[k] = pop_parse_entry();

    // Zero stands in for the failed value so that parsing goes on and a later syntax error is
    // still found; math_error makes the whole expression fail at the end.
    auto fail = [&]() {
        math_error = true;
        return 0.0L;
    };
    auto checked = [&](long double v) { return std::isfinite(v) ? v : fail(); };

    long double value = 0;
    switch (rule) {
        case 1: value = checked(popped[2].value + popped[0].value); break;
        case 2: value = checked(popped[2].value - popped[0].value); break;
        case 4: value = checked(popped[2].value * popped[0].value); break;
        case 5:
            value = popped[0].value == 0 ? fail() : checked(popped[2].value / popped[0].value);
            break;
        case 7: {
            // powl rather than e^(R ln L): exact where the power is, so that
            // 10^3 is 1000 and not 999.999...
            const long double base = popped[2].value;
            const long double exponent = popped[0].value;
            if (base > 0) {
                // The size of the result is tested through its logarithm first: 10^5000 gives
                // about 11513, beyond the bound, and fails. 10^-5000 fails in the same way instead
                // of becoming 0.
                const long double t = exponent * std::log(base);
                value = (t >= -exp_bound && t <= exp_bound) ? checked(std::pow(base, exponent)) : fail();
            } else if (base == 0 && exponent > 0) {
                value = 0;  // 0^0 and 0^-x stay invalid
            } else {
                value = fail();
            }
            break;
        }
        case 100: {
            // Operands are rounded to whole numbers first, in the default rounding mode with
            // halves going to the even neighbour: 7.5 MOD 3 is 8 MOD 3, which is 2. A divisor such
            // as 0.4 rounds to 0 and fails.
            const long double l = std::nearbyint(popped[2].value);
            const long double r = std::nearbyint(popped[0].value);
            if (r == 0 || !fits_int64(l) || !fits_int64(r)) {
                value = fail();
            } else {
                const auto li = static_cast<int64_t>(l);
                const auto ri = static_cast<int64_t>(r);
                // The lowest 64-bit value divided by -1 overflows, which is undefined for % too,
                // so the remainder 0 is given directly. Otherwise the sign follows the left
                // operand: -7 MOD 3 is -1.
                value = ri == -1 ? 0.0L : static_cast<long double>(li % ri);
            }
            break;
        }
        case 9: value = -popped[0].value; break;
        case 14: value = popped[1].value; break;
        case 16: {
            // Counted from the right end: popped[3] is the function name, popped[2] the '(',
            // popped[1] the argument and popped[0] the ')'.
            const std::string& name = popped[3].function_name;
            const long double x = popped[1].value;
            if (name == "ABS") {
                value = std::fabs(x);
            } else if (name == "ATAN") {
                value = std::atan(x);
            } else if (name == "COS") {
                value = (x >= -9e18L && x <= 9e18L) ? std::cos(x) : fail();
            } else if (name == "EXP") {
                value = (x >= -exp_bound && x <= exp_bound) ? checked(std::exp(x)) : fail();
            } else if (name == "LN") {
                value = x > 0 ? std::log(x) : fail();
            } else if (name == "ROUND") {
                // In the default rounding mode halves go to the even neighbour: ROUND(2.5) is 2
                // and ROUND(3.5) is 4. Arguments beyond a thousand million fail rather than being
                // clipped.
                value = (x >= -1e9L && x <= 1e9L) ? std::nearbyint(x) : fail();
            } else if (name == "SIN") {
                value = (x >= -9e18L && x <= 9e18L) ? std::sin(x) : fail();
            } else if (name == "SQRT") {
                value = x >= 0 ? std::sqrt(x) : fail();
            } else if (name == "SQR") {
                value = (x >= -sqr_bound && x <= sqr_bound) ? checked(x * x) : fail();
            } else if (name == "TRUNC") {
                value = (x >= -1e9L && x <= 1e9L) ? std::trunc(x) : fail();
            } else {
                throw ParserFault("Invalid reduction");
            }
            break;
        }
        default:  // 3, 6, 8, 10, 12, 15: the value is carried
            value = popped[0].value;
            break;
    }
    current_.value = value;
    current_.function_name.clear();
    current_.state = goto_state(rule);
    // Cannot overflow, because at least one entry was taken off before.
    push_parse_entry();
}

// Parses ParseString from the start and sets expression_value, expression_failed, error_code and
// scan_position. A ParserFault passes through to the caller before the result is settled, so
// callers have to catch it.
void TMathParser::parse_math_expression() {
    scan_index_ = 1;
    stack_top_ = 0;
    error_code = 0;
    math_error = false;
    expression_failed = false;
    current_ = ParseEntry{};
    // The entry with state 0 has to be on the stack before the loop, which reads the top state at
    // once. The first token is scanned here because otherwise only a shift scans.
    push_parse_entry();
    scan_expression_token();

    bool finished = false;
    while (!finished && error_code == 0) {
        const Action a = action_for(stack_[stack_top_ - 1].state, lookahead_);
        switch (a.kind) {
            case Act::Shift: shift_token(uint8_t(a.arg)); break;
            case Act::Reduce: reduce_rule(a.arg); break;
            case Act::Accept: finished = true; break;
            case Act::Stop:
                math_error = true;
                finished = true;
                break;
            case Act::Error:
                error_code = uint8_t(a.arg);
                // Goes back to the start of the refused token: in "1+*2" the index is 4 after
                // reading '*', and one less is 3, where the '*' stands.
                scan_index_ -= token_length_;
                break;
        }
    }
    scan_position = uint16_t(std::min<size_t>(scan_index_, 65535));

    // scan_position is set by now, so the handler can read where the error lies; expression_failed
    // and expression_value are settled only after it returns.
    if (error_code != 0 && OnParseError) OnParseError(*this, error_code);
    if (math_error || error_code != 0) {
        expression_failed = true;
        expression_value = 0;
    } else {
        expression_failed = false;
        // On acceptance the stack holds the bottom entry and, above it, the whole expression with
        // its value.
        expression_value = stack_[stack_top_ - 1].value;
    }
}

// ---- numeric field texts

std::string format_general_number(long double value) {
    if (std::isnan(value)) return "NAN";
    if (std::isinf(value)) return value < 0 ? "-INF" : "INF";
    if (value == 0) return "0";  // negative zero too
    char buffer[80];
    // Fifteen significant digits hide the rounding noise of the calculation, so 0.1+0.2 reads 0.3.
    // An exponent appears from 1e15 upwards and below 0.0001.
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 15);
    std::string text(buffer, result.ptr);
    // Rewrites the exponent with a capital E, no plus sign and at least two digits: "1e+15"
    // becomes "1E15", and "1e-05" becomes "1E-05".
    if (const auto e = text.find('e'); e != std::string::npos) {
        std::string exponent = text.substr(e + 1);
        std::string sign;
        if (!exponent.empty() && (exponent[0] == '+' || exponent[0] == '-')) {
            if (exponent[0] == '-') sign = "-";
            exponent.erase(0, 1);
        }
        while (exponent.size() > 2 && exponent[0] == '0') exponent.erase(0, 1);
        while (exponent.size() < 2) exponent.insert(exponent.begin(), '0');
        text = text.substr(0, e) + "E" + sign + exponent;
    }
    if (list_helpers.decimal_separator == ',')
        if (const auto at = text.find('.'); at != std::string::npos) text[at] = ',';
    return text;
}

// A syntax error, a math error and an exception all give "0", so the caller cannot tell a failure
// from a result of zero. No variable handler is set here.
std::string evaluate_expression_text(const std::string& text) {
    TMathParser parser;
    parser.ParseString = text;
    try {
        parser.parse_math_expression();
    } catch (...) {
        record_current_exception("evaluate_expression_text");
        return "0";
    }
    if (parser.expression_failed) return "0";
    return format_general_number(parser.expression_value);
}

// Evaluates what was typed into a numeric field and holds it to minimum..maximum. A failed
// expression comes back as "0" and is then limited like any other value, so with a minimum of 5 it
// ends at 5.
std::string normalise_number_text(const std::string& text, double minimum, double maximum) {
    std::string t = text;
    if (!t.empty() && t != "0" && t != "-") {
        // The tokenizer knows only the point as decimal mark, so "2,5*2" has to become "2.5*2"
        // before it is evaluated.
        std::replace(t.begin(), t.end(), ',', '.');
        t = evaluate_expression_text(t);
    }
    if (list_helpers.decimal_separator == ',') {
        if (const auto at = t.find('.'); at != std::string::npos) t[at] = ',';
    } else {
        if (const auto at = t.find(','); at != std::string::npos) t[at] = '.';
    }
    if (t.empty()) t.push_back('0');
    double v = 0;
    if (!try_convert_text_to_float(t, v)) return "0";
    if (v < minimum || v > maximum) {
        if (v < minimum) v = minimum;
        // Tested after the minimum, so the maximum wins should the two bounds be crossed.
        if (v > maximum) v = maximum;
        return float_to_text(v);
    }
    return t;
}

}  // namespace zk
