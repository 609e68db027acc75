// What one run may hold: the bytes of its stack and variables together stay
// within one budget. A program that copies large texts again and again stops
// with the limit's error long before the machine's memory is at stake, and
// what it drew before stays in the drawing as one undo step.

#include <gtest/gtest.h>

#include <string>

#include "macro_test_support.h"
#include "model/edits/undo.h"
#include "model/edits/undo_commands.h"

namespace zk::test {
namespace {

class MacroRunLimitsTest : public ::testing::Test {
protected:
    void SetUp() override {
        reset_macro_model();
        take_shown_messages();
    }
    void TearDown() override {
        take_shown_messages();
        list_helpers.decimal_separator = system_decimal_separator();
    }
    MacroInterpreter m;
};

// A text of 2^20 characters: "x" doubled twenty times.
constexpr const char* megabyte = "(x) 20 { DUP STRADD } ";

TEST_F(MacroRunLimitsTest, CopiesOfLargeTextsStopAtTheBudgetWithTheLimitsError) {
    struct Case {
        std::string source;
        const char* token;
    };
    const Case cases[] = {
        {std::string(megabyte) + "300 { DUP }", "DUP"},
        {std::string(megabyte) + "300 { 1 MULTIDUP }", "MULTIDUP"},
        // Variables hold their copies too: v0, v1, ... each a megabyte; the
        // stack never holds more than two, so only the variables' bytes stop it.
        {std::string(megabyte) + "/n 0 DEF 300 { DUP (/v) n STRADD EXCH DEF n 1 ADD /n EXCH DEF }", "DUP"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.source);
        reset_macro_model();
        EXPECT_EQ(run_source(m, c.source), MacroRunStatus::ended);
        EXPECT_EQ(m.last_error().code, int(MacroErrorCode::limit_reached));
        EXPECT_EQ(m.last_error().message, std::string("Speichergrenze überschritten bei ") + c.token);
        EXPECT_LE(m.held_bytes(), MacroInterpreter::max_run_bytes);
        // Far fewer steps than the program asked for.
        EXPECT_LT(m.steps(), 2000);
        const auto shown = take_shown_messages();
        ASSERT_EQ(shown.size(), 1u);
    }
}

TEST_F(MacroRunLimitsTest, TheHeldBytesFollowPushesPopsAndVariables) {
    run_source(m, "(abc) (de)");
    const size_t two = m.held_bytes();
    run_source(m, "(abc) (de) POP");
    const size_t one = m.held_bytes();
    EXPECT_EQ(two - one, MacroInterpreter::entry_bytes("de"));
    run_source(m, "(abc) (de) CLEAR");
    const size_t none = m.held_bytes();
    EXPECT_EQ(one - none, MacroInterpreter::entry_bytes("abc"));
    // A variable written again holds only its new value.
    run_source(m, "/v (long value) DEF /v (s) DEF");
    const size_t short_value = m.held_bytes();
    run_source(m, "/v (s) DEF");
    EXPECT_EQ(m.held_bytes(), short_value);
    EXPECT_EQ(m.last_error().code, 0);
}

TEST_F(MacroRunLimitsTest, TheDrawingMadeBeforeTheStopStaysAsOneUndoStep) {
    const int8_t before = store.undo_step_current;
    run_source(m, std::string("0 0 MOVETO 10 0 LINETO ") + megabyte + "300 { DUP } 10 10 LINETO");
    EXPECT_EQ(m.last_error().code, int(MacroErrorCode::limit_reached));
    EXPECT_EQ(store_text(), "L 0,0 10,0 s1");
    EXPECT_EQ(store.undo_step_current, before + 1);
    EXPECT_EQ(state.document.drawing_modified, 1);
    undo_step();
    EXPECT_EQ(store_text(), "");
    take_shown_messages();
}

TEST_F(MacroRunLimitsTest, ANewRunStartsWithAnEmptyBudget) {
    run_source(m, std::string(megabyte) + "300 { DUP }");
    EXPECT_EQ(m.last_error().code, int(MacroErrorCode::limit_reached));
    take_shown_messages();
    run_source(m, std::string(megabyte) + "20 { DUP }");
    EXPECT_EQ(m.last_error().code, 0);
    EXPECT_EQ(m.stack().size(), 21u);
}

}  // namespace
}  // namespace zk::test
