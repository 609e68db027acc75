// GETLINE after a pick: every variable it fills, from a line in the middle
// of the drawing whose colour has three different channels, a pen and a line
// style that are not the first ones; and what a pick of nothing leaves.

#include <gtest/gtest.h>

#include <string>

#include "creator_attributes.h"
#include "macro_test_support.h"
#include "model/edits/creators.h"
#include "model/edits/undo.h"

namespace zk::test {
namespace {

// Plays the user's side of GETLINE: each test draws lines, runs the macro until it waits for a
// pick, hands over an answer with resume and runs it on to its end. The variables and the stack
// are then compared with the line that was picked. The lines are given in sheet coordinates, while
// the expected values are measured from the user origin with y upwards. The helper line works
// through the shared current attributes, so each call changes the pen and style that are current
// afterwards.
class GetlineColourTest : public ::testing::Test {
protected:
    void SetUp() override {
        reset_macro_model();
        // At zoom 1 with the view origin at zero, a view point in an answer has the same numbers
        // as the sheet point it hits.
        state.view.zoom_factor = 1;
        state.view.view_origin = {0, 0};
        take_shown_messages();
    }
    void TearDown() override {
        take_shown_messages();
        // The separator is shared state that outlives the test, so it is set back to the system's.
        list_helpers.decimal_separator = system_decimal_separator();
    }
    int32_t line(TColor colour, uint8_t pen, int8_t style, double x1, double y1, double x2, double y2) {
        state.attributes.current_pen = pen;
        state.attributes.current_line_style = style;
        const int32_t p = add_line_object(test::line_in(colour), x1, y1, x2, y2);
        stamp_new_object(p);
        return p;
    }
    std::string var(const std::string& name) const { return m.variable(name).value_or("<none>"); }
    MacroInterpreter m;
};

TEST_F(GetlineColourTest, APickedLineGivesItsEndsPenStyleAndEachColourChannel) {
    state.sheet.pen_widths[3] = 3500;  // 0.35 mm
    state.sheet.pen_widths[5] = 7000;
    begin_undo_step();
    line(rgb(200, 100, 50), 5, 2, 0, 0, 10, 10);
    // The middle one of three is picked: red 10, green 20, blue 30.
    const int32_t picked = line(rgb(10, 20, 30), 3, 4, 120, 180, 150, 140);
    // This call leaves pen 1 and style 1 current, so the expected style 4 can only come from the
    // picked object itself.
    line(rgb(1, 2, 3), 1, 1, 300, 300, 310, 310);

    ASSERT_EQ(run_source(m, "GETLINE"), MacroRunStatus::waiting);
    ASSERT_TRUE(m.waiting_for_line());
    // The view point (130, 170) becomes cursor 130 - 100 = 30 and 200 - 170 = 30. resume only
    // delivers the answer; the run call after it carries the macro on.
    m.resume({1, {130, 170}, picked});
    ASSERT_EQ(m.run(10'000), MacroRunStatus::ended);
    EXPECT_EQ(stack_text(m), std::to_string(picked));
    EXPECT_EQ(var("linered"), "10");
    EXPECT_EQ(var("linegreen"), "20");
    EXPECT_EQ(var("lineblue"), "30");
    // Pen 3 is 3500 wide, and 3500 / 10000 gives 0.35 mm; pen 5 would give 0.7.
    EXPECT_EQ(num(MacroInterpreter::number(var("linewidth"))), "0.35");
    EXPECT_EQ(var("linestyle"), "4");
    // The user origin lies at (100, 200), y pointing up.
    EXPECT_EQ(num(MacroInterpreter::number(var("linex1"))), "20");
    EXPECT_EQ(num(MacroInterpreter::number(var("liney1"))), "20");
    EXPECT_EQ(num(MacroInterpreter::number(var("linex2"))), "50");
    EXPECT_EQ(num(MacroInterpreter::number(var("liney2"))), "60");
    EXPECT_EQ(num(MacroInterpreter::number(var("cursorx"))), "30");
    EXPECT_EQ(num(MacroInterpreter::number(var("cursory"))), "30");
    EXPECT_EQ(var("mousebutton"), "1");
}

TEST_F(GetlineColourTest, EachChannelAloneLandsInItsOwnVariable) {
    struct Case {
        TColor colour;
        const char* red;
        const char* green;
        const char* blue;
    };
    // The pure colours show up swapped channels, and the last row has three different values at
    // once.
    const Case cases[] = {
        {rgb(255, 0, 0), "255", "0", "0"},
        {rgb(0, 255, 0), "0", "255", "0"},
        {rgb(0, 0, 255), "0", "0", "255"},
        {rgb(1, 128, 254), "1", "128", "254"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.colour);
        reset_macro_model();
        begin_undo_step();
        const int32_t p = line(c.colour, 1, 1, 110, 190, 140, 190);
        ASSERT_EQ(run_source(m, "GETLINE"), MacroRunStatus::waiting);
        m.resume({1, {120, 190}, p});
        ASSERT_EQ(m.run(10'000), MacroRunStatus::ended);
        EXPECT_EQ(var("linered"), c.red);
        EXPECT_EQ(var("linegreen"), c.green);
        EXPECT_EQ(var("lineblue"), c.blue);
    }
}

TEST_F(GetlineColourTest, APickOfNothingGivesZeroEnds) {
    begin_undo_step();
    line(rgb(10, 20, 30), 1, 1, 110, 190, 140, 190);
    ASSERT_EQ(run_source(m, "GETLINE"), MacroRunStatus::waiting);
    // Object 0 means nothing was hit. The cursor is still reported: 300 - 100 = 200 and 200 - 250
    // = -50, below the origin.
    m.resume({1, {300, 250}, 0});
    ASSERT_EQ(m.run(10'000), MacroRunStatus::ended);
    EXPECT_EQ(stack_text(m), "0");
    for (const char* name : {"linex1", "liney1", "linex2", "liney2"}) EXPECT_EQ(var(name), "0") << name;
    EXPECT_EQ(num(MacroInterpreter::number(var("cursorx"))), "200");
    EXPECT_EQ(num(MacroInterpreter::number(var("cursory"))), "-50");
}

}  // namespace
}  // namespace zk::test
