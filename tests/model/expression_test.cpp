/*
 * Feeds texts to TMathParser and compares value, failure flag, error code and scan position with
 * tables of expected results. The helper evaluate() uses a new parser for each text, so no case
 * depends on the one before; the error handler test reuses one parser for two texts. The remaining
 * checks cover the text helpers, which return formatted numbers and depend on a global decimal
 * separator.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "model/geometry/expression.h"
#include "model/settings/list_helpers.h"

using namespace zk;

namespace {

// The parser is local to evaluate(), so its results are copied out here before it goes.
struct Evaluated {
    bool failed;
    long double value;
    int code;
    int position;
};

// Text and handler must be set before the parse call. Without a handler a name such as x cannot be
// resolved, which the error table expects as code 3.
Evaluated evaluate(const std::string& text, TMathParser::TGetVarEvent get_var = nullptr) {
    TMathParser p;
    p.ParseString = text;
    p.OnGetVar = std::move(get_var);
    p.parse_math_expression();
    return {p.expression_failed, p.expression_value, p.error_code, p.scan_position};
}

struct ValueCase {
    const char* text;
    long double value;
};

TEST(ExpressionTest, ValuesFollowPrecedenceAndAssociativity) {
    const long double pi = std::numbers::pi_v<long double>;
    // Powers group from the right, so 2^3^2 is 2^9 = 512, while 2-3-4 is -5 from the left. MOD
    // takes the sign of its left side and binds looser than a power: 2 MOD 3^2 is 2 MOD 9 = 2.
    // ROUND sends halves to the even neighbour, 2.5 to 2 and 3.5 to 4.
    const std::vector<ValueCase> cases = {
        {"1+2*3", 7},          {"2-3-4", -5},          {"4/2/2", 1},           {"2^3^2", 512},
        {"2^-2", 0.25L},       {"10 MOD 3", 1},        {"-7 MOD 3", -1},       {"7 MOD -3", 1},
        {"10 MOD 3 MOD 2", 1}, {"2^3 MOD 5", 3},       {"2 MOD 3^2", 2},       {"10 MOD 3 * 2", 2},
        {"1 + 10 MOD 3", 2},   {"ROUND(2.5)", 2},      {"ROUND(3.5)", 4},      {"TRUNC(-2.7)", -2},
        {"sin(0)", 0},         {"ATAN(1)*4", pi},      {".5+1", 1.5L},         {"1.5e+2*2", 300},
        {"2*-3", -6},          {"-(2+3)", -5},         {"-sqrt(4)", -2},       {"1+(2+(3+(4+5)))", 15},
        {"  ( 1 + 2 ) * 3 ", 9}, {"ABS(-2.5)", 2.5L},  {"SQR(3)", 9},          {"EXP(0)+LN(1)", 1},
        {"cos(0)", 1},         {"1.", 1},              {"3e2", 300},           {"7 mod 2", 1},
    };
    for (const auto& c : cases) {
        const Evaluated r = evaluate(c.text);
        EXPECT_FALSE(r.failed) << c.text;
        EXPECT_EQ(r.code, 0) << c.text;
        // The tolerance grows with the expected value but never drops below 1e-12, so cases
        // expecting 0 still have some room. For 512 it is 5.12e-10.
        EXPECT_NEAR(double(r.value), double(c.value), 1e-12 * std::max(1.0, std::fabs(double(c.value)))) << c.text;
    }
}

// Integral powers are exact, so that what follows them (TRUNC, a difference)
// sees the true value; MOD takes every 64-bit integer.
TEST(ExpressionTest, PowersAreExactAndModTakesTheWhole64BitRange) {
    // 999999999999999999 has no exact double and would round to 10^18, making that difference 0
    // and not 1. The smallest 64-bit integer MOD -1 has a quotient outside the 64-bit range, yet
    // the remainder has to be 0.
    const std::vector<ValueCase> cases = {
        {"10^3", 1000},
        {"TRUNC(10^3)", 1000},
        {"1000-10^3", 0},
        {"TRUNC(10^9)", 1000000000},
        {"ROUND(10^9)", 1000000000},
        {"0^2", 0},
        {"0^0.5", 0},
        {"2^10", 1024},
        {"2^-3*8", 1},
        {"10^18 - 999999999999999999", 1},
        {"-9223372036854775808 MOD 10", -8},
        {"9223372036854775807 MOD 10", 7},
        {"-9223372036854775808 MOD -1", 0},
        {"-9223372036854775808 MOD 9223372036854775807", -1},
        {"10 MOD -9223372036854775808", 10},
    };
    for (const auto& c : cases) {
        const Evaluated r = evaluate(c.text);
        EXPECT_FALSE(r.failed) << c.text;
        EXPECT_EQ(r.value, c.value) << c.text;  // exact, not near
    }
    EXPECT_EQ(evaluate_expression_text("10^3"), "1000");
    EXPECT_EQ(evaluate_expression_text("TRUNC(10^9)"), "1000000000");
}

struct ErrorCase {
    const char* text;
    int code;      // 0: a calculation that fails without an error code
    int position;  // 0: not pinned
};

TEST(ExpressionTest, MalformedTextsAndInvalidCalculationsFail) {
    // Positions count from 1: in "2*10 MOD 3" the M is character 6, and "(1+2" fails at 5, just
    // behind its end. Three nested brackets still evaluate in the value table above; the four here
    // give code 1. Code 0 marks texts that parse but cannot be calculated, such as 3/0.
    const std::vector<ErrorCase> cases = {
        {"2*10 MOD 3", 4, 6}, {"1.2.3", 4, 4},   {"1,5", 4, 2},     {"ABS 3", 5, 5},   {"(1+2", 6, 5},
        {"1+2)", 4, 4},       {"--2", 3, 2},     {"+2", 3, 1},      {"", 3, 1},        {"x+1", 3, 0},
        {"1+", 3, 3},         {"2 3", 4, 3},     {".", 3, 1},       {"1e+", 7, 2},     {"1e9999", 7, 7},
        {"3 $", 4, 3},        {"SQRTX(4)", 3, 0}, {"1+(2+(3+(4+(5+6))))", 1, 0},
        {"5 MOD 0.4", 0, 0},  {"3/0", 0, 0},     {"0^0", 0, 0},     {"-2^2", 0, 0},    {"SQRT(-1)", 0, 0},
        {"LN(0)", 0, 0},      {"!", 0, 0},       {"EXP(11357)", 0, 0}, {"ROUND(2e9)", 0, 0},
        {"TRUNC(-1e10)", 0, 0}, {"1e4000*1e4000", 0, 0}, {"1e30 MOD 7", 0, 0}, {"SQR(1e2467)", 0, 0},
        {"0^-1", 0, 0},       {"10^5000", 0, 0}, {"10^-5000", 0, 0}, {"9223372036854775808 MOD 10", 0, 0},
        {"10 MOD -9223372036854775809", 0, 0},
    };
    for (const auto& c : cases) {
        const Evaluated r = evaluate(c.text);
        EXPECT_TRUE(r.failed) << c.text;
        // A failed evaluation must leave 0 as its value, not a partial result.
        EXPECT_EQ(r.value, 0) << c.text;
        EXPECT_EQ(r.code, c.code) << c.text;
        if (c.position) {
            EXPECT_EQ(r.position, c.position) << c.text;
        }
    }
}

TEST(ExpressionTest, ErrorHandlerIsToldTheCode) {
    TMathParser p;
    std::vector<int> told;
    p.OnParseError = [&](TMathParser&, int code) { told.push_back(code); };
    p.ParseString = "(1+2";
    p.parse_math_expression();
    p.ParseString = "3/0";  // an invalid calculation is no parse error
    p.parse_math_expression();
    // One entry after two failing parses shows that the handler was called for the missing bracket
    // alone.
    EXPECT_EQ(told, std::vector<int>{6});
}

TEST(ExpressionTest, VariablesComeFromTheHandler) {
    std::vector<std::string> asked;
    // For a name it does not know the handler leaves found untouched, and the parser is expected
    // to take that as unknown. The handler is copied into the parser, but asked is captured by
    // reference, so the names still arrive here.
    auto get_var = [&](TMathParser&, const std::string& name, long double& value, bool& found) {
        asked.push_back(name);
        if (name == "x") {
            value = 41;
            found = true;
        }
    };
    Evaluated r = evaluate("x+1", get_var);
    EXPECT_FALSE(r.failed);
    EXPECT_EQ(r.value, 42);
    r = evaluate("y_2+1", get_var);
    EXPECT_EQ(r.code, 3);
    EXPECT_EQ(r.position, 4);  // an unknown name has no length: the error sits behind it
    EXPECT_EQ(asked, (std::vector<std::string>{"x", "y_2"}));
}

TEST(ExpressionTest, ExtendedRangeIsUsed) {
    // Beyond double, inside the 80-bit extended range.
    Evaluated r = evaluate("1e400/1e399");
    EXPECT_FALSE(r.failed);
    EXPECT_NEAR(double(r.value), 10, 1e-12);
    // The largest extended value is about 1.19e4932, and e^11356 is about 7e4931. One more in the
    // exponent overflows, which the error table checks with 11357.
    r = evaluate("EXP(11356)");
    EXPECT_FALSE(r.failed);
    EXPECT_TRUE(std::isfinite(r.value));
}

TEST(ExpressionTest, FieldTextsEvaluateClampAndUseTheLocaleSeparator) {
    // The separator is global, so it is put back at the end for later tests. EXPECT does not leave
    // the loop on failure, so that line is reached.
    const char saved = list_helpers.decimal_separator;
    struct Case {
        char separator;
        const char* text;
        double min, max;
        const char* shown;
    };
    // Comma and point are both read whatever the separator; only the output follows it. Text that
    // gives no number counts as 0 and is then clamped: "3*" becomes 1 in the range 1 to 60, and
    // "-" becomes 0 in the range -5 to 5.
    const std::vector<Case> cases = {
        {',', "2,5", -100, 100, "2,5"},       {',', "1.5", -100, 100, "1,5"},   {'.', "2,5", -100, 100, "2.5"},
        {',', "2*(3+4)", 0, 100, "14"},        {',', "3*", 1, 60, "1"},          {',', "", 1, 60, "1"},
        {',', "-", -5, 5, "0"},                {',', "0", -5, 5, "0"},           {',', "500", 0, 100, "100"},
        {',', "-7,25", -5, 5, "-5"},           {'.', "1/3", -1, 1, "0.333333333333333"},
        {'.', "0.00001", -1, 1, "1E-05"},      {'.', "12.500", -2e9, 2e9, "12.5"}, {',', "-0.000", -1, 1, "0"},
    };
    for (const auto& c : cases) {
        list_helpers.decimal_separator = c.separator;
        EXPECT_EQ(normalise_number_text(c.text, c.min, c.max), c.shown) << c.text << " with " << c.separator;
    }
    list_helpers.decimal_separator = saved;
}

}  // namespace
