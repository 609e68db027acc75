#include "annotation/dimension_numbers.h"

#include <gtest/gtest.h>

#include "model/settings/list_helpers.h"
#include "model/state/state.h"
#include "test_support.h"

namespace zk {
namespace {

class DimensionNumbersTest : public ::testing::Test {
protected:
    void SetUp() override {
        test::reset_model();
        saved_separator_ = list_helpers.decimal_separator;
        list_helpers.decimal_separator = ',';
        state.sheet.drawing_scale = 1;
        state.dimension.current_dimension_settings = TCurrentDimensionSettings{};
    }
    void TearDown() override { list_helpers.decimal_separator = saved_separator_; }

    static void unit(uint8_t code, const char* name) {
        state.sheet.display_unit = code;
        state.sheet.display_unit_factor = 1;  // lengths pass through unchanged
        state.sheet.display_unit_name = std::string(name);
    }

    char saved_separator_ = '.';
};

struct LengthCase {
    uint8_t unit;
    uint8_t precision;
    uint8_t kind;
    double length;
    const char* expected;
};

TEST_F(DimensionNumbersTest, LengthTextsOfTheExamples) {
    const LengthCase cases[] = {
        // metric, ties to even, no trailing zeros, German separator
        {1, 0, 2, 12.5, "12"},
        {1, 0, 2, 13.5, "14"},
        {1, 2, 2, 12.5, "12,5"},
        {1, 3, 2, 12.3456, "12,346"},
        {1, 4, 2, 12.3456, "12,3456"},  // architect style: no rounding beyond ten-thousandths
        {1, 2, 2, 0, "0"},
        // inches in quarters
        {5, 0, 2, 2.5, "2 1/2"},
        {5, 0, 2, 0.25, " 1/4"},
        {5, 0, 2, 2.999, "3"},
        {5, 0, 2, 2.9995, "3"},
        {5, 0, 2, 0, "0"},
        // finer fractions, reduced by halving
        {5, 1, 2, 2.0625, "2 1/16"},
        {5, 1, 2, 2.125, "2 1/8"},
        {5, 3, 2, 0.5, " 1/2"},
        {5, 2, 2, 1.015625, "1 1/64"},
        // yards and nautical miles: the plain fraction form, no marks
        {7, 0, 2, 2.75, "2 3/4"},
        {8, 0, 2, 2.75, "2 3/4"},
        // feet and inches; 12 inches are carried into the feet, and no inch
        // sign stands without a number
        {6, 0, 2, 5.5, "5'-6\""},
        {6, 0, 2, 5.0, "5'-"},
        {6, 0, 2, 3.0, "3'-"},
        {6, 0, 2, 0.5, "6\""},
        {6, 0, 2, 5.999, "6'-"},
        {6, 0, 2, 5.9995, "6'-"},
        {6, 0, 2, 0.999, "1'-"},
        {6, 1, 2, 5.998, "6'-"},
        {6, 0, 2, 5.98, "5'-11 3/4\""},
        {6, 0, 2, 2.5625, "2'-6 3/4\""},
        {6, 0, 2, 0.01, "0"},
        {6, 0, 2, 1.01, "1'-"},
        {6, 1, 2, 1.01, "1'- 1/8\""},
        {6, 0, 2, 0.02, " 1/4\""},
        {6, 0, 2, 0.96, "11 1/2\""},
        {6, 0, 2, 0.985, "11 3/4\""},
        {6, 0, 2, 0.99, "1'-"},
    };
    for (const LengthCase& c : cases) {
        unit(c.unit, "u");
        state.sheet.display_precision = c.precision;
        EXPECT_EQ(compose_dimension_text(c.kind, 0, 0, c.length, 0), c.expected)
            << "unit " << int(c.unit) << " precision " << int(c.precision) << " length " << c.length;
    }
}

TEST_F(DimensionNumbersTest, DecimalEnglishUnitsUnitNameAndScale) {
    unit(5, "in");
    state.sheet.display_precision = 2;
    state.dimension.current_dimension_settings.decimal_imperial = 1;
    EXPECT_EQ(compose_dimension_text(2, 0, 0, 2.5, 0), "2,5");

    unit(1, "mm");
    state.dimension.current_dimension_settings.show_unit = 1;
    EXPECT_EQ(compose_dimension_text(2, 0, 0, 0, 0), "0 mm");
    // The drawing scale, not a layer's, multiplies the distance on the sheet.
    state.sheet.drawing_scale = 50;
    state.layers.layer_scales[1] = 20;
    EXPECT_EQ(compose_dimension_text(2, 0, 0, 3, 4), "250 mm");
}

TEST_F(DimensionNumbersTest, PrefixesFollowTheKinds) {
    unit(1, "mm");
    state.sheet.display_precision = 2;
    TCurrentDimensionSettings& c = state.dimension.current_dimension_settings;
    c.radius_prefix = c.diameter_d_prefix = c.diameter_sign = c.m_prefix = c.approx_sign = 1;
    EXPECT_EQ(compose_dimension_text(5, 0, 0, 12.5, 0), "~M\xC3\x98" "D12,5");
    EXPECT_EQ(compose_dimension_text(9, 0, 0, 12.5, 0), "~M\xC3\x98" "D12,5");
    EXPECT_EQ(compose_dimension_text(6, 0, 0, 6.25, 0), "~MR6,25");
    EXPECT_EQ(compose_dimension_text(8, 0, 0, 6.25, 0), "~MR6,25");
    EXPECT_EQ(compose_dimension_text(2, 0, 0, 6.25, 0), "~M6,25");
    EXPECT_EQ(compose_dimension_text(12, 0, 0, 6.25, 0), "~M6,25");
}

TEST_F(DimensionNumbersTest, NegativeValuesKeepTheirSign) {
    state.sheet.display_precision = 0;
    state.sheet.display_unit = 5;
    EXPECT_EQ(format_imperial_fraction(-25000), "-2 1/2");
    EXPECT_EQ(format_imperial_fraction(-2500), "- 1/4");
    EXPECT_EQ(format_imperial_fraction(-5), "0");  // nothing to show, no lone minus
    EXPECT_EQ(format_imperial_fraction(INT64_MIN), format_imperial_fraction(-9000000000000000000));
    state.sheet.display_unit = 6;
    EXPECT_EQ(format_imperial_fraction(-55000), "-5'-6\"");
    EXPECT_EQ(format_imperial_fraction(-59990), "-6'-");
    EXPECT_EQ(format_imperial_fraction(-100), "0");  // neither a lone inch sign nor a lone minus
    // The decimal form rounds halves to even on both sides of zero.
    EXPECT_EQ(format_decimal_value(round_by_precision(-125000, 0)), "-12");
    EXPECT_EQ(format_decimal_value(round_by_precision(-135000, 0)), "-14");
    EXPECT_EQ(format_decimal_value(round_by_precision(-123450, 1)), "-12,3");
}

TEST_F(DimensionNumbersTest, AngleTexts) {
    state.sheet.display_precision = 0;
    TCurrentDimensionSettings& c = state.dimension.current_dimension_settings;
    c.degree_sign = 1;
    // Screen y grows downwards: (0, -10) lies at 90 degrees.
    EXPECT_EQ(compose_angle_text(10, 0, 0, 10, 0, 0, -10, 0, 0), "90\xC2\xBA");
    EXPECT_FLOAT_EQ(dimension_numbers.measure_angle_start, 0);
    EXPECT_FLOAT_EQ(dimension_numbers.measure_angle_end, 90);
    EXPECT_FLOAT_EQ(dimension_numbers.measure_angle_mid, 45);
    EXPECT_EQ(compose_angle_text(10, 0, 0, 0, -10, 10, 0, 0, 0), "270\xC2\xBA");
    // No unit factor, no scale, no "M", no unit name; "~" in front.
    state.sheet.display_unit_factor = 0.001;
    state.sheet.drawing_scale = 100;
    c.m_prefix = c.show_unit = c.approx_sign = 1;
    c.degree_sign = 0;
    state.sheet.display_precision = 1;
    EXPECT_EQ(compose_angle_text(10, 0, 0, 10, 0, 10, -10, 0, 0), "~45");
}

TEST_F(DimensionNumbersTest, ArcLengthTexts) {
    unit(1, "mm");
    state.sheet.display_precision = 2;
    state.dimension.current_dimension_settings.show_unit = 1;
    // A quarter circle of radius 10 about (0, 0): 15.7079...
    EXPECT_EQ(compose_arc_length_text(11, 10, 0, 20, 0, 0, -10, 0, -20), "15,71mm");
    EXPECT_DOUBLE_EQ(state.dimension.measure_distance, 10);
    // Parallel lines have no centre: a length of 0, no radius.
    EXPECT_EQ(compose_arc_length_text(11, 10, 0, 20, 0, 10, 5, 20, 5), "0mm");
    EXPECT_DOUBLE_EQ(state.dimension.measure_distance, 0);
}

TEST_F(DimensionNumbersTest, SettingsOfNewDimensionsForThePreview) {
    state.attributes.dimension_settings.number_format = 1;
    state.attributes.dimension_settings.radius_prefix = 1;
    state.attributes.dimension_settings.upper_tolerance = "+0,1";
    load_new_dimension_settings();
    EXPECT_EQ(state.sheet.display_precision, 1);
    EXPECT_EQ(state.dimension.current_dimension_settings.radius_prefix, 1);
    EXPECT_EQ(state.dimension.current_dimension_settings.upper_tolerance, "+0,1");
}

}  // namespace
}  // namespace zk
