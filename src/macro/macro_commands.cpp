// The stack, arithmetic, text, comparison and logic commands. Operands are
// named bottom to top: a is the lower, b the top; a command replaces its
// operands by its result.

#include "macro/macro_commands.h"

#include <cmath>
#include <cstdint>
#include <limits>
#include <numbers>

#include "macro/macro_interpreter.h"
#include "model/geometry/geometry.h"

namespace zk {

// Puts a command into the slot of its keyword, replacing what was there. A keyword without an
// index is passed over silently.
void set_macro_command(MacroCommandTable& table, const char* keyword, MacroCommand command) {
    const int i = macro_keyword_index(keyword);
    if (i >= 0) table[size_t(i)] = command;
}

namespace {

using M = MacroInterpreter;
// One degree in radians. The trigonometric commands multiply their argument by it, and the inverse
// ones divide their result by it, so macros work in degrees.
constexpr double deg = std::numbers::pi / 180.0;

// True is -1, with all bits set, so that the bitwise commands also serve as logic: ~(-1) is 0 and
// ~0 is -1.
const char* truth(bool b) { return b ? "-1" : "0"; }

// round() of the language: halves to the even neighbour.
double round_even(double v) { return std::nearbyint(v); }

// Shape of the one-operand commands: check the height, compute, then put the formatted result in
// place of the operand. If need() refuses, the command changes nothing itself.
template <class F>
void unary(M& m, const std::string& t, F f) {
    if (!m.need(1, t)) return;
    m.replace(1, M::format(f(M::number(m.top()))));
}

// The lower entry is the first argument: with 7 pushed before 3, SUB computes 7 - 3 = 4.
template <class F>
void binary(M& m, const std::string& t, F f) {
    if (!m.need(2, t)) return;
    const double a = M::number(m.top(1)), b = M::number(m.top(0));
    m.replace(2, M::format(f(a, b)));
}

// The divisions: error 9 when the divisor is written "0".
template <class F>
void division(M& m, const std::string& t, F f) {
    if (!m.need(2, t)) return;
    // The test is on the text of the divisor, before any conversion, and returns without replacing
    // the operands.
    if (m.top() == "0") {
        m.fail(MacroErrorCode::division_by_zero, t);
        return;
    }
    binary(m, t, f);
}

// Compares as numbers, unlike EQ and NE, which compare the texts.
template <class F>
void comparison(M& m, const std::string& t, F f) {
    if (!m.need(2, t)) return;
    m.replace(2, truth(f(M::number(m.top(1)), M::number(m.top(0)))));
}

// Both operands are taken as 32-bit integers, so the results are whole numbers and are written
// without M::format.
template <class F>
void bitwise(M& m, const std::string& t, F f) {
    if (!m.need(2, t)) return;
    const int32_t a = M::integer(m.top(1)), b = M::integer(m.top(0));
    m.replace(2, std::to_string(f(a, b)));
}

// The integral part, towards zero.
double integral(double v) { return std::trunc(v); }

}  // namespace

// Fills the table slots for these keywords. The commands capture nothing, so they don't depend on
// this call's table reference staying alive.
void add_calculation_commands(MacroCommandTable& table) {
    const auto set = [&](const char* k, MacroCommand c) { set_macro_command(table, k, c); };

    // ---- stack
    set("DUP", [](M& m, const std::string& t) {
        if (m.need(1, t)) m.push(m.top());
    });
    set("POP", [](M& m, const std::string& t) {
        if (m.need(1, t)) m.drop(1);
    });
    set("EXCH", [](M& m, const std::string& t) {
        if (!m.need(2, t)) return;
        // The top is popped first, so b is the former top. Pushing b and then a leaves a on top: 1
        // 2 becomes 2 1.
        std::string b = m.pop(), a = m.pop();
        m.push(std::move(b));
        m.push(std::move(a));
    });
    set("MULTIDUP", [](M& m, const std::string& t) {
        if (!m.need(1, t)) return;
        const double n = integral(M::number(m.top()));
        // The count itself is on the stack, so height() - 1 entries can be copied. Comparing as
        // doubles keeps a huge count from being converted to size_t.
        if (n >= 1 && n > double(m.height() - 1)) {
            m.fail(MacroErrorCode::too_few_parameters, t);
            return;
        }
        m.drop(1);
        // A count below 1 is removed and nothing is copied.
        if (n < 1) return;
        // With A B C 2 on the stack, count is 2 and first is 3 - 2 = 1, so B and C are pushed
        // again in their order. The start is fixed beforehand because the height grows with each
        // push.
        const size_t count = size_t(n), first = m.height() - count;
        for (size_t i = 0; i < count && !m.stop_requested(); ++i) m.push(m.stack()[first + i]);
    });

    // ---- arithmetic
    set("ADD", [](M& m, const std::string& t) { binary(m, t, [](double a, double b) { return a + b; }); });
    set("SUB", [](M& m, const std::string& t) { binary(m, t, [](double a, double b) { return a - b; }); });
    set("MUL", [](M& m, const std::string& t) { binary(m, t, [](double a, double b) { return a * b; }); });
    set("DIV", [](M& m, const std::string& t) { division(m, t, [](double a, double b) { return a / b; }); });
    set("IDIV", [](M& m, const std::string& t) {
        // Rounds towards zero: -7 by 2 gives -3.
        division(m, t, [](double a, double b) { return integral(a / b); });
    });
    set("MOD", [](M& m, const std::string& t) {
        // The remainder takes the sign of the dividend and loses its fraction: -7 and 2 give -7 +
        // 6 = -1, while 7.5 and 2 give 1.5, cut to 1.
        division(m, t, [](double a, double b) { return integral(a - integral(a / b) * b); });
    });
    set("MAX", [](M& m, const std::string& t) { binary(m, t, [](double a, double b) { return a > b ? a : b; }); });
    set("MIN", [](M& m, const std::string& t) { binary(m, t, [](double a, double b) { return a >= b ? b : a; }); });
    set("ROUND", [](M& m, const std::string& t) {
        binary(m, t, [](double a, double n) {
            // n is the number of decimals and may be negative: 1234 with -2 is scaled to 12.34,
            // rounded to 12 and scaled back to 1200. With n = 0, 2.5 becomes 2.
            const double f = std::pow(10.0, n);
            return round_even(a * f) / f;
        });
    });
    set("STRADD", [](M& m, const std::string& t) {
        // Joins the texts without any conversion, the lower one first.
        if (!m.need(2, t)) return;
        m.replace(2, m.top(1) + m.top(0));
    });
    set("ABS", [](M& m, const std::string& t) { unary(m, t, [](double x) { return std::fabs(x); }); });
    set("NEG", [](M& m, const std::string& t) { unary(m, t, [](double x) { return -x; }); });
    set("INC", [](M& m, const std::string& t) { unary(m, t, [](double x) { return x + 1; }); });
    set("DEC", [](M& m, const std::string& t) { unary(m, t, [](double x) { return x - 1; }); });
    set("SIN", [](M& m, const std::string& t) { unary(m, t, [](double x) { return std::sin(x * deg); }); });
    set("COS", [](M& m, const std::string& t) { unary(m, t, [](double x) { return std::cos(x * deg); }); });
    set("TAN", [](M& m, const std::string& t) {
        unary(m, t, [](double x) { return std::sin(x * deg) / std::cos(x * deg); });
    });
    set("ASIN", [](M& m, const std::string& t) { unary(m, t, [](double x) { return std::asin(x) / deg; }); });
    set("ACOS", [](M& m, const std::string& t) { unary(m, t, [](double x) { return std::acos(x) / deg; }); });
    set("ATN", [](M& m, const std::string& t) { unary(m, t, [](double x) { return std::atan(x) / deg; }); });
    set("SQR", [](M& m, const std::string& t) { unary(m, t, [](double x) { return std::sqrt(x); }); });
    set("LOG", [](M& m, const std::string& t) { unary(m, t, [](double x) { return std::log(x); }); });
    set("LOG10", [](M& m, const std::string& t) { unary(m, t, [](double x) { return std::log10(x); }); });
    set("LOG2", [](M& m, const std::string& t) { unary(m, t, [](double x) { return std::log2(x); }); });
    set("INT", [](M& m, const std::string& t) { unary(m, t, integral); });
    set("RND", [](M& m, const std::string& t) {
        if (!m.need(1, t)) return;
        const double n = round_even(M::number(m.top()));
        // The limit is checked before the conversion to an integer; a larger value leaves the
        // command by an exception with the operand still in place.
        if (n > double(std::numeric_limits<int32_t>::max())) throw std::range_error("RND");
        int64_t r = 0;
        // A value of 6 draws from 0 to 5. Below 1 the result is 0 and the random generator isn't
        // used.
        if (n >= 1) r = std::uniform_int_distribution<int64_t>(0, int64_t(n) - 1)(m.random());
        m.replace(1, std::to_string(r));
    });
    set("ODD", [](M& m, const std::string& t) {
        if (!m.need(1, t)) return;
        // fmod takes the sign of its first argument, so -3 gives -1; fabs lets negative odd
        // numbers count. The operand is rounded first, which makes 2.5 even.
        m.replace(1, truth(std::fabs(std::fmod(round_even(M::number(m.top())), 2.0)) == 1));
    });
    set("EVEN", [](M& m, const std::string& t) {
        if (!m.need(1, t)) return;
        m.replace(1, truth(std::fmod(round_even(M::number(m.top())), 2.0) == 0));
    });
    set("!", [](M& m, const std::string& t) {
        if (!m.need(1, t)) return;
        const double n = integral(M::number(m.top()));
        // Beyond 170! the product leaves the range of a double.
        if (n < 0 || n > 170) {
            // The operand is replaced before the error is raised, so -1 is already on the stack
            // when fail() runs.
            m.replace(1, "-1");
            m.fail(MacroErrorCode::invalid_parameter, t);
            return;
        }
        double product = 1;
        // Starting at 2 leaves 0! and 1! at 1. A fraction was cut off above, so 5.9 gives 5! =
        // 120.
        for (int i = 2; i <= int(n); ++i) product *= i;
        m.replace(1, M::format(product));
    });
    set("DISTANCE", [](M& m, const std::string& t) {
        if (!m.need(4, t)) return;
        // The points were pushed as x1 y1 x2 y2, so x1 lies deepest at top(3). For 0 0 3 4 the
        // result is 5.
        const double x1 = M::number(m.top(3)), y1 = M::number(m.top(2)), x2 = M::number(m.top(1)),
                     y2 = M::number(m.top(0));
        m.replace(4, M::format(std::hypot(x1 - x2, y1 - y2)));
    });
    set("ANGLE", [](M& m, const std::string& t) {
        if (!m.need(4, t)) return;
        const double x1 = M::number(m.top(3)), y1 = M::number(m.top(2)), x2 = M::number(m.top(1)),
                     y2 = M::number(m.top(0));
        // Both y values are negated, so the geometry function sees the points mirrored at the x
        // axis.
        m.replace(4, M::format(double(compute_user_line_angle(x1, -y1, x2, -y2))));
    });

    // ---- comparison and logic
    set("EQ", [](M& m, const std::string& t) {
        if (!m.need(2, t)) return;
        // Equality is that of the texts, so it works for words as well, but two spellings of the
        // same number differ.
        m.replace(2, truth(m.top(1) == m.top(0)));
    });
    set("NE", [](M& m, const std::string& t) {
        if (!m.need(2, t)) return;
        m.replace(2, truth(m.top(1) != m.top(0)));
    });
    set("GT", [](M& m, const std::string& t) { comparison(m, t, [](double a, double b) { return a > b; }); });
    set("GE", [](M& m, const std::string& t) { comparison(m, t, [](double a, double b) { return a >= b; }); });
    set("LT", [](M& m, const std::string& t) { comparison(m, t, [](double a, double b) { return a < b; }); });
    set("LE", [](M& m, const std::string& t) { comparison(m, t, [](double a, double b) { return a <= b; }); });
    set("AND", [](M& m, const std::string& t) { bitwise(m, t, [](int32_t a, int32_t b) { return a & b; }); });
    set("OR", [](M& m, const std::string& t) { bitwise(m, t, [](int32_t a, int32_t b) { return a | b; }); });
    set("XOR", [](M& m, const std::string& t) { bitwise(m, t, [](int32_t a, int32_t b) { return a ^ b; }); });
    set("EQV", [](M& m, const std::string& t) { bitwise(m, t, [](int32_t a, int32_t b) { return ~b ^ a; }); });
    set("NOT", [](M& m, const std::string& t) {
        if (!m.need(1, t)) return;
        // Flips all 32 bits: -1 and 0 change places, but 5 becomes -6, which is not 0.
        m.replace(1, std::to_string(~M::integer(m.top())));
    });
}

}  // namespace zk
