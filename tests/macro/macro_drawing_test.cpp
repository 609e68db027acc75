// The drawing and attribute commands: small programs and the store they
// leave, the one undo step of a run, and the attributes they set.

#include <gtest/gtest.h>

#include <array>
#include <string>

#include "macro_test_support.h"
#include "model/edits/creators.h"
#include "model/edits/edit_scope.h"
#include "model/edits/undo.h"
#include "model/edits/undo_commands.h"
#include "model/geometry/drawing_range.h"
#include "render/picture_drawing.h"
#include "tools/element/working_values.h"
#include "view_lines.h"

namespace zk::test {
namespace {

// Runs small macro programs against a freshly reset drawing and compares what they leave with
// expected text, numbers and attributes. Objects are read back through store_text, which prints
// them in user coordinates, while direct looks at records and at the pen position see sheet
// coordinates. The interpreter belongs to the fixture, but the store, the sheet, the attributes
// and the pen position are globals that outlive a run, so they must be reset before a test and
// before each table case. Tests that call run_source twice without a reset do so to see what one
// run hands on to the next.
class MacroDrawingTest : public ::testing::Test {
protected:
    void SetUp() override {
        reset_macro_model();
        // Drops messages left by earlier tests; otherwise a test that compares the exact list of
        // shown messages would count them too.
        take_shown_messages();
    }
    void TearDown() override {
        take_shown_messages();
        // The separator is global, so it is put back here lest a later test read or write numbers
        // with the one used in this test.
        list_helpers.decimal_separator = system_decimal_separator();
    }
    // Runs the source on a fresh store and pen position.
    std::string draw(const std::string& source) {
        // The reset also puts the pen back to the user origin, which is why a case without MOVETO,
        // such as the Courier New one, expects its text at 0,0.
        reset_macro_model();
        run_source(m, source);
        // A non-fatal check: after a failed run the store is still returned, so the caller's
        // comparison reports as well.
        EXPECT_EQ(m.last_error().message, "") << source;
        return store_text();
    }
    MacroInterpreter m;
};

struct StoreCase {
    const char* source;
    // Expected objects in drawing order, joined by "; ". L is a line, A an arc with centre, radii
    // and angles, P and S carry their point count, and G...{ to } encloses a group. The number
    // after s is the style, negative for a filled shape; h names the hatch and b gives the border
    // colour.
    const char* store;
};

TEST_F(MacroDrawingTest, ProgramsLeaveTheirObjects) {
    // AREA and the splines take their points from the top of the stack, so the last one written
    // comes first: 0 0 10 0 10 10 gives 10,10 10,0 0,0, and AREA repeats the first point to close,
    // making P4 out of 3. Border colours hold red in the lowest byte: 1 2 3 is 1 + 2*256 + 3*65536
    // = 197121.
    const StoreCase cases[] = {
        {"0 0 MOVETO 10 0 LINETO 10 5 LINETO CLOSEPATH", "L 0,0 10,0 s1; L 10,0 10,5 s1; L 10,5 0,0 s1"},
        {"2 3 MOVETO 4 0 RLINETO 1 1 RMOVETO 0 -2 RLINETO", "L 2,3 6,3 s1; L 7,4 7,2 s1"},
        {"0 0 MOVETO 10 5 BOX", "L 0,0 10,0 s1; L 10,0 10,5 s1; L 10,5 0,5 s1; L 0,5 0,0 s1"},
        {"1 1 MOVETO 2 3 RBOX", "L 1,1 3,1 s1; L 3,1 3,4 s1; L 3,4 1,4 s1; L 1,4 1,1 s1"},
        {"0 0 MOVETO 10 5 FBOX", "P5 s-1 0,0 10,0 10,5 0,5 0,0"},
        {"1 1 MOVETO 2 2 RFBOX", "P5 s-1 1,1 3,1 3,3 1,3 1,1"},
        {"5 5 MOVETO 2 CIRCLE", "A 5,5 r2,2 0..360 s1"},
        {"5 5 MOVETO 2 FCIRCLE", "A 5,5 r2,2 0..360 s-1"},
        {"5 5 MOVETO 4 2 ELLIPSE", "A 5,5 r4,2 0..360 s1"},
        {"0 0 5 0 90 ARC 0 0 5 0 90 ARCN", "A 0,0 r5,5 0..90 s1; A 0,0 r5,5 90..360 s1"},
        {"0 0 5 0 90 PIE", "A 0,0 r5,5 0..90 s-1"},
        {"0 0 MOVETO 5 5 10 0 CURVETO 12 0 LINETO", "S3 s1 0,0 5,5 10,0; L 10,0 12,0 s1"},
        {"0 0 10 0 10 10 3 AREA", "P4 s-1 10,10 10,0 0,0 10,10"},
        {"1 1 2 2 2 SPLINE", "S2 s1 2,2 1,1"},
        {"1 1 2 2 3 0 3 FSPLINE", "S3 s-1 3,0 2,2 1,1"},
        {"3 4 MOVETO (Hallo) SHOW", "T 3,4 'Hallo' Arial 3.5"},
        {"(Courier New) SETFONT 5 SCALEFONT (x) SHOW", "T 0,0 'x' Courier New 5"},
        {"0 0 10 0 5 8 MEASURELINE", "D2 0,8 10,8 0,0 10,0"},
        {"(Tür) BEGINGROUP 0 0 MOVETO 1 1 RBOX ENDGROUP 5 5 LINETO",
         "GTür{; L 0,0 1,0 s1; L 1,0 1,1 s1; L 1,1 0,1 s1; L 0,1 0,0 s1; }; L 1,1 5,5 s1"},
        // Fill, hatch and border settings
        {"(Kreuz) SETPATTERN -1 SETBORDER 255 0 0 SETBORDERCOLOR 4 2 FELLIPSE 4 2 ELLIPSE 1 FCIRCLE 1 CIRCLE",
         "A 0,0 r4,2 0..360 s-101 hKreuz b255; A 0,0 r4,2 0..360 s1 b0; A 0,0 r1,1 0..360 s-101 hKreuz b255; "
         "A 0,0 r1,1 0..360 s1"},
        {"-1 SETBORDER 1 2 3 SETBORDERCOLOR 1 1 2 2 2 SPLINE 3 3 4 4 CURVETO",
         "S2 s1 2,2 1,1 b197121; S3 s1 0,0 3,3 4,4 b0"},
        {"5 SETDASH 0 0 MOVETO 1 0 LINETO 2 CIRCLE 2 FCIRCLE 0 SETPATTERN 1 1 1 AREA",
         "L 0,0 1,0 s5; A 1,0 r2,2 0..360 s5; A 1,0 r2,2 0..360 s-5"},
        // Creators that refuse make nothing: a radius of 0, a dimension of two equal points.
        {"0 CIRCLE 0 FCIRCLE 0 0 0 0 10 ARC 1 1 1 1 5 5 MEASURELINE", ""},
    };
    for (const StoreCase& c : cases) {
        SCOPED_TRACE(c.source);
        EXPECT_EQ(draw(c.source), c.store);
    }
}

// A macro's arcs take their angles as values: the working angles of an arc
// tool the user is in the middle of stay as they were.
TEST_F(MacroDrawingTest, ArcsLeaveTheToolsWorkingAnglesAlone) {
    // ARCN covers the rest of the circle: it starts at the second angle and ends at the first plus
    // a full turn, so 30 120 becomes 120..390.
    for (const StoreCase c : {StoreCase{"0 0 5 30 120 ARC", "A 0,0 r5,5 30..120 s1"},
                              StoreCase{"0 0 5 30 120 ARCN", "A 0,0 r5,5 120..390 s1"},
                              StoreCase{"0 0 5 30 120 PIE", "A 0,0 r5,5 30..120 s-1"}}) {
        SCOPED_TRACE(c.source);
        reset_macro_model();
        // Marker values that differ from the angles in the cases, so a command that wrote its own
        // angles here would show.
        element_work().angles = {11, 22, 33};
        run_source(m, c.source);
        EXPECT_EQ(m.last_error().message, "");
        EXPECT_EQ(store_text(), c.store);
        EXPECT_EQ(element_work().angles, (std::array<float, 3>{11, 22, 33}));
    }
}

TEST_F(MacroDrawingTest, RectanglesAndArcsFollowTurnedUserAxes) {
    reset_macro_model();
    // Must follow the reset, which would otherwise undo the turn.
    state.sheet.user_axes_angle = 90;
    run_source(m, "0 0 MOVETO 10 5 BOX 0 0 5 0 90 ARC");
    // In user coordinates nothing changes; on the sheet the arc turned with the axes.
    EXPECT_EQ(store_text(), "L 0,0 10,0 s1; L 10,0 10,5 s1; L 10,5 0,5 s1; L 0,5 0,0 s1; A 0,0 r5,5 90..180 s1");
    // The user origin lies at 100,200 on the sheet, where y grows downwards. With the axes turned
    // by 90 degrees the user point 10,0 is 10 above it, at 100,190; unturned it would be 110,200.
    EXPECT_NEAR(record_at<TLineData>(1)->x2, 100, 1e-4);
    EXPECT_NEAR(record_at<TLineData>(1)->y2, 190, 1e-4);
}

TEST_F(MacroDrawingTest, TheCurrentPointStaysWhereARunEnded) {
    run_source(m, "5 5 MOVETO 10 5 LINETO");
    // No MOVETO and no reset: the line can start at 10,5 only because the pen position outlived
    // the first run.
    run_source(m, "10 10 LINETO");
    EXPECT_EQ(store_text(), "L 5,5 10,5 s1; L 10,5 10,10 s1");
    // BOX moves it to its corner, FBOX leaves it.
    run_source(m, "0 0 MOVETO 2 2 FBOX 3 3 LINETO");
    EXPECT_NEAR(macro_draw.current_point.x, 103, 1e-9);
    run_source(m, "0 0 MOVETO 2 2 BOX");
    EXPECT_NEAR(macro_draw.current_point.x, 102, 1e-9);
    // User y 2 is sheet y 200 - 2 = 198.
    EXPECT_NEAR(macro_draw.current_point.y, 198, 1e-9);
}

TEST_F(MacroDrawingTest, ARunIsOneUndoStep) {
    const int8_t before = store.undo_step_current;
    run_source(m, "0 0 MOVETO 10 0 LINETO 5 CIRCLE (a) BEGINGROUP 1 1 RBOX ENDGROUP (t) SHOW");
    EXPECT_EQ(store.undo_step_current, before + 1);
    EXPECT_EQ(state.document.drawing_modified, 1);
    // Object positions count from 1. Each object must carry the run's step, or undo would leave
    // part of the drawing behind.
    for (int32_t p = 1; p <= store.object_count; ++p) EXPECT_EQ(get_object_step(p), store.undo_step_current);
    undo_step();
    EXPECT_EQ(store_text(), "");
    redo_step();
    // One line, one circle, six records for the group (its start, four box lines, its end) and one
    // text make 9.
    EXPECT_EQ(store.object_count, 9);
}

TEST_F(MacroDrawingTest, ARunThatMakesNothingLeavesNoStepAndNoUserObjectInIt) {
    // The user's own line, in a step of its own.
    {
        // The scope closes at the end of the block, before the macro runs, so the user's line and
        // the run cannot share a step.
        EditScope scope(EditKind::new_objects, false);
        stamp_new_object(test::add_view_line(0, 0, 0, 50, 50));
    }
    const int8_t user_step = get_object_step(1);
    // Cleared because the user's line may have set it; a 1 found after the run would then come
    // from the run.
    state.document.drawing_modified = 0;
    run_source(m, "0 0 MOVETO 0 CIRCLE 0 0 ELLIPSE 1 1 1 1 5 5 MEASURELINE 1 1 1 AREA");
    EXPECT_EQ(store.object_count, 1);
    EXPECT_EQ(get_object_step(1), user_step);
    // The run's unused step is given back. Were the counter left one higher, the user would meet
    // an undo step that does nothing.
    EXPECT_EQ(store.undo_step_current, user_step);
    EXPECT_EQ(state.document.drawing_modified, 0);
}

// A run that draws beyond the drawing's range is taken back whole, with the
// message: no file could carry such an object back. The next run draws.
TEST_F(MacroDrawingTest, ARunThatDrawsBeyondTheRangeIsTakenBackAndSaysWhy) {
    const int8_t before = store.undo_step_current;
    state.document.drawing_modified = 0;
    run_source(m, "0 0 MOVETO 10 0 LINETO 0 0 MOVETO 0 -12000000 LINETO");
    // The list must match exactly: one message for the whole run. The first line lies within the
    // range and is removed all the same.
    EXPECT_EQ(take_shown_messages(), std::vector<std::string>{msg_beyond_drawing_range});
    EXPECT_EQ(store_text(), "");
    EXPECT_EQ(store.undo_step_current, before);
    EXPECT_EQ(state.document.drawing_modified, 0);
    run_source(m, "0 0 MOVETO 10 0 LINETO");
    EXPECT_EQ(take_shown_messages(), std::vector<std::string>{});
    EXPECT_EQ(store_text(), "L 0,0 10,0 s1");
}

TEST_F(MacroDrawingTest, AGroupHoldsOnlyWhatTheMacroDrewInIt) {
    {
        EditScope scope(EditKind::new_objects, false);
        const int32_t p = test::add_view_line(0, 0, 0, 50, 50);
        stamp_new_object(p);
        set_object_selected(p, 1);  // selected by the user before the run
    }
    run_source(m, "(G) BEGINGROUP 0 0 MOVETO 1 0 LINETO ENDGROUP");
    // The user's line stands before the group although it was selected when ENDGROUP ran; grouping
    // by selection alone would have drawn it in.
    EXPECT_EQ(store_text(), "L -100,200 -50,150 s1; GG{; L 0,0 1,0 s1; }");
    for (int32_t p = 1; p <= store.object_count; ++p) EXPECT_FALSE(is_object_selected(p)) << p;
    // An empty group makes no group.
    run_source(m, "(H) BEGINGROUP ENDGROUP");
    // Still the user's line, the group's start, its line and its end: the empty group left not
    // even its two end records.
    EXPECT_EQ(store.object_count, 4);
}

TEST_F(MacroDrawingTest, AFilledShapeGivesTheUserHisLineStyleBack) {
    // Dash 40 shows only in the fill, as s-40; the line keeps style 1. The box starts at 1,0,
    // where LINETO left the pen.
    run_source(m, "40 SETDASH 0 0 MOVETO 1 0 LINETO 2 2 FBOX");
    EXPECT_EQ(state.attributes.current_line_style, 1);
    EXPECT_EQ(store_text(), "L 0,0 1,0 s1; P5 s-40 1,0 2,0 2,2 1,2 1,0");
    state.attributes.current_line_style = 3;
    run_source(m, "1 1 1 0 90 PIE");
    // A style other than the default 1 tells giving the old value back from merely setting 1.
    EXPECT_EQ(state.attributes.current_line_style, 3);
}

struct AttributeCase {
    const char* source;
    int pen, line_style, dash;
    // Red sits in the lowest byte, so 255 128 0 is 0x0080FF.
    TColor colour;
    int error;
};

TEST_F(MacroDrawingTest, AttributeCommandsSetTheCurrentAttributes) {
    // A refused value falls back to the default instead of keeping the earlier setting: after 7
    // SETPEN the failing x SETPEN leaves pen 1. Dash and colour parts keep only 8 bits: 200
    // SETDASH reads back as 200 - 256 = -56, and 256 1 513 becomes red 0, green 1, blue 1.
    const AttributeCase cases[] = {
        {"5 SETPEN", 5, 1, 1, 0, 0},
        {"30 SETPEN -1 SETPEN", 1, 1, 1, 0, 0},
        {"7 SETPEN x SETPEN", 1, 1, 1, 0, 5},
        {"3 SETDASH", 1, 3, 3, 0, 0},
        {"40 SETDASH", 1, 1, 40, 0, 0},
        {"200 SETDASH", 1, 1, -56, 0, 0},
        {"3 SETDASH 2.5 SETDASH", 1, 1, 1, 0, 5},
        {"0 SETGRAY", 1, 1, 1, 0xFFFFFF, 0},
        {"50 SETGRAY", 1, 1, 1, 0x808080, 0},
        {"100 SETGRAY", 1, 1, 1, 0, 0},
        {"255 128 0 RGBCOLOR", 1, 1, 1, 0x0080FF, 0},
        {"256 1 513 RGBCOLOR", 1, 1, 1, 0x010100, 0},
        {"0 255 255 CMYCOLOR", 1, 1, 1, 0x0000FF, 0},
        {"1 2 x RGBCOLOR", 1, 1, 1, 0, 5},
    };
    for (const AttributeCase& c : cases) {
        SCOPED_TRACE(c.source);
        reset_macro_model();
        run_source(m, c.source);
        EXPECT_EQ(state.attributes.current_pen, c.pen);
        EXPECT_EQ(state.attributes.current_line_style, c.line_style);
        EXPECT_EQ(m.dash, c.dash);
        EXPECT_EQ(state.attributes.current_colour, c.colour);
        EXPECT_EQ(m.last_error().code, c.error);
        take_shown_messages();
    }
    // Lightness and saturation in percent, hue in degrees of one turn.
    const TColor blue = convert_hsl_to_rgb(240, int(std::nearbyint(2.55 * 50)), int(std::nearbyint(2.55 * 100)));
    run_source(m, "240 50 100 HLSCOLOR");
    EXPECT_EQ(state.attributes.current_colour, blue);
    // Hue wraps at a full turn: 600 - 360 = 240, hence the same blue.
    run_source(m, "600 50 100 HLSCOLOR");
    EXPECT_EQ(state.attributes.current_colour, blue);
}

TEST_F(MacroDrawingTest, TextAndPenSettings) {
    // Pen numbers start at 1, the literal list at 0. A width of 0.45 compares as 4500 and is
    // nearer to pen 4 (5000) than to pen 3 (3500); 1.9 is nearest to pen 8 (20000).
    for (int pen = 1; pen <= 8; ++pen) state.sheet.pen_widths[size_t(pen)] = std::array{1800, 2500, 3500, 5000, 7000, 10000, 14000, 20000}[size_t(pen - 1)];
    run_source(m, "0.45 FINDPEN 1.9 FINDPEN 0 FINDPEN (Times) SETFONT 5 SCALEFONT 3 SETTEXTSTYLE 270 TEXTROTATE");
    EXPECT_EQ(stack_text(m), "4 8 9");  // no width: pens 9.. have none, the first of them is nearest
    EXPECT_EQ(m.font_name, "Times");
    EXPECT_EQ(m.text_height, 5);
    EXPECT_EQ(m.text_style, 3);
    EXPECT_EQ(m.text_angle, 270);
    // Values out of range end at the defaults 3.5, 0 and 0, not at the nearest permitted value.
    run_source(m, "2000 SCALEFONT 0.001 SCALEFONT 9 SETTEXTSTYLE 400 TEXTROTATE");
    EXPECT_EQ(m.text_height, 3.5);
    EXPECT_EQ(m.text_style, 0);
    EXPECT_EQ(m.text_angle, 0);
    struct Failing {
        const char* source;
        int code;
        // What remains differs by command: FINDPEN replaces the bad operand with 0, SCALEFONT and
        // TEXTROTATE consume it, and SETTEXTSTYLE fails with 13 and leaves it. The x left there is
        // gone in the next case, as a run starts with an empty stack.
        const char* stack;
    };
    for (const Failing& f : {Failing{"x FINDPEN", 5, "0"}, Failing{"8 SCALEFONT x SCALEFONT", 5, ""},
                             Failing{"x SETTEXTSTYLE", 13, "x"}, Failing{"45 TEXTROTATE x TEXTROTATE", 5, ""}}) {
        SCOPED_TRACE(f.source);
        run_source(m, f.source);
        EXPECT_EQ(m.last_error().code, f.code);
        EXPECT_EQ(stack_text(m), f.stack);
    }
    EXPECT_EQ(m.text_angle, 0);
    take_shown_messages();
}

TEST_F(MacroDrawingTest, TextWidthGrowsWithTheHeightAndTheScale) {
    run_source(m, "(Zelkora) TEXTWIDTH 7 SCALEFONT (Zelkora) TEXTWIDTH");
    // Fatal on purpose, since the next line reads both entries.
    ASSERT_EQ(m.stack().size(), 2u);
    const double small = std::stod(m.stack()[0]), large = std::stod(m.stack()[1]);
    EXPECT_GT(small, 1);
    // Height 7 is twice the default 3.5, so the width about doubles.
    EXPECT_NEAR(large / small, 2.0, 0.15);
    state.sheet.drawing_scale = 10;
    run_source(m, "(Zelkora) TEXTWIDTH");
    // The factor is 10, not 20: the height 7 set in the first run does not carry over into this
    // one.
    EXPECT_NEAR(std::stod(m.stack()[0]) / small, 10.0, 0.5);
}

TEST_F(MacroDrawingTest, MeasureGivesTheAreaInUserUnits) {
    run_source(m, "0 0 10 0 10 5 0 5 4 MEASURE");
    EXPECT_EQ(stack_text(m), "50");
    EXPECT_EQ(store.object_count, 0);
    state.sheet.drawing_scale = 10;
    run_source(m, "0 0 10 0 10 5 3 MEASURE");
    // The triangle has 10 * 5 / 2 = 25. Unlike TEXTWIDTH, the area does not change with the
    // drawing scale, because its points are already in user units.
    EXPECT_EQ(stack_text(m), "25");
}

}  // namespace
}  // namespace zk::test
