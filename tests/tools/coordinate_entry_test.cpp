// The coordinate-entry panel and the status-line measures: the per-state
// table, the status field texts, the typed-point conversions and, on the
// started window, typed points replayed into the running tool.

#include <gtest/gtest.h>

#include "mainwindow/tool_dispatch.h"
#include "model/state.h"
#include "model/tool_numbers.h"
#include "test_support.h"
#include "tools/coordinate_entry/coordinate_replay.h"

using namespace zk;

namespace {

class CoordEntryTableTest : public ::testing::Test {
protected:
    void SetUp() override {
        test::reset_model();
        saved_rows = coord_entry_rows;
        coord_entry_rows = CoordEntryRows{};
    }
    void TearDown() override {
        coord_entry_rows = saved_rows;
        test::reset_model();
    }
    CoordEntryRows saved_rows;
};

TEST_F(CoordEntryTableTest, TheLatestRowForAStateWins) {
    EXPECT_EQ(find_coord_entry(tool_line), nullptr);
    CoordEntryRow a;
    a.groups[0].caption = "a";
    register_coord_entry(1, 10, a);
    CoordEntryRow b;
    b.groups[0].caption = "b";
    register_coord_entry(3, 3, b);
    ASSERT_NE(find_coord_entry(1), nullptr);
    EXPECT_EQ(find_coord_entry(1)->groups[0].caption, "a");
    EXPECT_EQ(find_coord_entry(3)->groups[0].caption, "b");
    EXPECT_EQ(find_coord_entry(3)->first, 3);
    EXPECT_EQ(find_coord_entry(11), nullptr);
}

TEST_F(CoordEntryTableTest, StandardRowsFollowTheToolsSteps) {
    struct Case {
        uint16_t tool;
        EntryField field1, field2, field3;
        bool shown2, shown3;
        uint8_t press, move;
        const char* caption1;
    };
    using F = EntryField;
    const uint8_t p1 = phase_bit(1), p2 = phase_bit(2), p3 = phase_bit(3), p4 = phase_bit(4);
    const Case cases[] = {
        {tool_line, F::point, F::point, F::point, true, false, p1 | p2, p1 | p2, "1.) Startpunkt"},
        {tool_circle_centre_radius, F::point, F::radius, F::point, true, false, p1 | p2, p1 | p2, "1.) Mittelpunkt"},
        {tool_arc_ccw, F::point, F::radius, F::angles, true, true, p1 | p2 | p3 | p4, p1 | p2 | p3 | p4,
         "1.) Mittelpunkt"},
        {tool_elliptic_arc_cw, F::point, F::radii, F::angles, true, true, p1 | p2 | p3 | p4, p1 | p2 | p3 | p4,
         "1.) Mittelpunkt"},
        {tool_bezier_curve, F::point, F::point, F::mouse_only, true, true, p1 | p2 | p3 | p4, p1 | p2,
         "1.) Startpunkt"},
        {tool_n_gon, F::point, F::point, F::point, true, false, p1 | p2, p1 | p2, "1.) Mittelpunkt"},
        {tool_rotate_axes, F::mouse_only, F::mouse_only, F::point, false, false, 0, p1 | p2, "Funktion ausführen"},
        {tool_free_guide, F::point, F::point, F::point, true, false, p1 | p2, 0, "1.) Startpunkt"},
        {tool_trim_lines, F::mouse_only, F::mouse_only, F::point, true, false, p1 | p2, p1 | p2,
         "1.) Erste Linie wählen"},
        {tool_perpendicular, F::mouse_only, F::length, F::point, true, false, p1 | p2, p1 | p2, "1.) Linie wählen"},
        {tool_select, F::mouse_only, F::mouse_only, F::point, false, false, p1, p1, "Selektieren"},
    };
    for (const Case& c : cases) {
        const CoordEntryRow row = standard_coord_entry_row(c.tool);
        SCOPED_TRACE(c.tool);
        EXPECT_EQ(row.groups[0].field, c.field1);
        EXPECT_EQ(row.groups[1].field, c.field2);
        EXPECT_EQ(row.groups[2].field, c.field3);
        EXPECT_EQ(row.groups[1].shown, c.shown2);
        EXPECT_EQ(row.groups[2].shown, c.shown3);
        EXPECT_EQ(row.press_phases, c.press);
        EXPECT_EQ(row.move_phases, c.move);
        EXPECT_EQ(row.groups[0].caption, c.caption1);
    }
}

TEST_F(CoordEntryTableTest, AStatusFieldShortensItsLabelNeverTheDigits) {
    struct Case {
        const char* label;
        const char* value;
        const char* expected;
    };
    const Case cases[] = {
        {"X: ", "12.3 mm", "X: 12.3 mm"},
        {"Anfangswinkel: ", "123.4°", "Anfangswinkel 123.4°"},    // 20 would cut the degree sign
        {"Anfangswinkel: ", "1.2°", "Anfangswinkel: 1.2°"},        // fits as it is
        {"Länge: ", "123456789012345.6 mm", "123456789012345.6 mm"},  // no room left for a label
        {"Radius: ", "1234567890.123 mm", "Ra 1234567890.123 mm"},
    };
    for (const Case& c : cases) {
        set_status_field(3, c.label, c.value);
        EXPECT_EQ(state.status_fields[2], c.expected) << c.label << c.value;
    }
}

TEST_F(CoordEntryTableTest, NumberFormsFollowTheUnitsName) {
    set_unit(1, "mm", 1);
    EXPECT_EQ(status_number(12.34), "12.3");
    EXPECT_EQ(status_number(-0.01), "0.0");
    EXPECT_EQ(status_angle(123.456), "123.5°");
    set_unit(2, "cm", 0.1);
    EXPECT_EQ(status_number(2.5), "2.50");
    set_unit(3, "m", 0.001);
    EXPECT_EQ(status_number(-2.5), "-2.500");
    // The dimension texts' precision is left alone.
    EXPECT_EQ(state.display_precision, ProgramState{}.display_precision);
}

}  // namespace
