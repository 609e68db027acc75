/*
 * Checks the conversion between stored millimetres and the lengths and coordinates a user reads
 * and types. The fixture puts the global state at a neutral scale, and each test then changes
 * scale, unit, origin or axis angle before it formats, parses or does both. Stored values are
 * multiplied by the scale and the unit factor on the way out and divided by them on the way back.
 * The round trips rely on both directions reading the same global state, so nothing may change it
 * between formatting and parsing.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "model/geometry/user_coordinates.h"
#include "model/settings/list_helpers.h"
#include "model/state/state.h"
#include "test_support.h"

using namespace zk;

namespace {

class UserCoordinatesTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The reset comes first so that it cannot undo the values set below it. Layer 1 is made
        // current because LengthTexts gives that layer a scale of its own.
        test::reset_model();
        saved_separator = list_helpers.decimal_separator;
        list_helpers.decimal_separator = ',';
        state.layers.current_layer = 1;
        state.sheet.drawing_scale = 1;
        state.sheet.display_unit_factor = 1;
    }
    // The separator is global, so it is put back for whatever test runs next.
    void TearDown() override { list_helpers.decimal_separator = saved_separator; }
    char saved_separator = '.';
};

// Display units per millimetre of mm, cm, m, km, inch, foot, yard, mile and
// nautical mile.
const std::vector<double> unit_factors = {1,           0.1,         0.001,           1e-6,          1 / 25.4,
                                          1 / 305.0,   1 / 914.0,   1 / 1609000.0,   1 / 1852000.0};

// Shown length is stored length times scale times unit factor: 10 * 100 * 0.001 gives 1. At most
// three decimals are kept and trailing zeros dropped, so 0.0004 shows as 0 and 1.23456 as 1,235.
TEST_F(UserCoordinatesTest, LengthTexts) {
    state.sheet.drawing_scale = 100;
    state.sheet.display_unit_factor = 0.001;
    EXPECT_EQ(format_length_text(10), "1");
    list_helpers.decimal_separator = '.';
    EXPECT_EQ(format_length_text(10), "1");

    state.sheet.drawing_scale = 1;
    state.sheet.display_unit_factor = 1;
    EXPECT_EQ(format_length_text(12.5), "12.5");
    list_helpers.decimal_separator = ',';
    EXPECT_EQ(format_length_text(12.5), "12,5");
    EXPECT_EQ(format_length_text(3), "3");
    EXPECT_EQ(format_length_text(0.0004), "0");
    EXPECT_EQ(format_length_text(1.23456), "1,235");

    // The current layer's own scale wins over the drawing scale.
    state.sheet.drawing_scale = 100;
    EXPECT_EQ(format_length_text(10), "1000");
    state.layers.layer_scales[1] = 50;
    EXPECT_EQ(format_length_text(10), "500");

    // Beyond the range the bound is shown.
    state.sheet.display_unit_factor = 1;
    // 5 * 1e9 is 5e9, past the bound of 2e9 in either sign.
    state.layers.layer_scales[1] = 1e9;
    EXPECT_EQ(format_length_text(5), "2000000000");
    EXPECT_EQ(format_length_text(-5), "-2000000000");
    state.layers.layer_scales[1] = 1e20;  // beyond a 64-bit whole number of millionths
    EXPECT_EQ(format_length_text(5), "2000000000");
}

TEST_F(UserCoordinatesTest, UserYAxisPointsUpAndAxesTurn) {
    state.sheet.user_origin_x = 20;
    state.sheet.user_origin_y = 280;
    std::string x, y;
    // The stored y grows downwards, so 270 lies 280 - 270 = 10 above the origin.
    format_user_coords_text(30, 270, x, y);
    EXPECT_EQ(x, "10");
    EXPECT_EQ(y, "10");

    state.sheet.user_axes_angle = 90;
    double ux = 0, uy = 0;
    // With the axes turned by 90 degrees, one millimetre to the right of the origin lies on the
    // negative user y axis, hence (0, -1).
    world_to_user_coords(21, 280, ux, uy);
    EXPECT_NEAR(ux, 0, 1e-6);
    EXPECT_NEAR(uy, -1, 1e-6);
    format_user_coords_text(21, 280, x, y);
    EXPECT_EQ(x, "0");
    EXPECT_EQ(y, "-1");
    double wx = 0, wy = 0;
    parse_user_coords_text(x, y, wx, wy);
    EXPECT_NEAR(wx, 21, 1e-9);
    EXPECT_NEAR(wy, 280, 1e-9);

    // Far outside, the point shows as the bound.
    state.sheet.user_axes_angle = 0;
    state.sheet.drawing_scale = 1e6;
    // (1000 - 20) * 1e6 is 9.8e8. Coordinates stop at 2e7, a smaller bound than the one for
    // lengths.
    format_user_coords_text(1000, 280, x, y);
    EXPECT_EQ(x, "20000000");
}

TEST_F(UserCoordinatesTest, ParsingIsTheExactInverseUnderEveryUnitAndTurn) {
    state.sheet.user_origin_x = 20;
    state.sheet.user_origin_y = 280;
    state.sheet.drawing_scale = 100;
    const std::vector<float> angles = {0, 30, 90, -47.5f, 183.25f};
    const std::vector<std::pair<double, double>> points = {{20, 280}, {137.25, 12.5}, {-3, 9000}, {5000.125, 4321}};
    const std::vector<std::pair<const char*, const char*>> texts = {{"12,345", "-7,5"}, {"0", "1"}, {"-0,125", "1000"}};
    for (double f : unit_factors) {
        for (float a : angles) {
            state.sheet.display_unit_factor = f;
            state.sheet.user_axes_angle = a;
            // With the factor 1e-6 and scale 100 one user unit is 10000 stored mm, so the
            // tolerances below must grow with the unit.
            const double user_unit = 1 / (f * state.sheet.drawing_scale);  // stored mm per user unit
            for (auto [x, y] : points) {
                // Doubles: back to the same point.
                double ux = 0, uy = 0;
                world_to_user_coords(x, y, ux, uy);
                char bx[64], by[64];
                // Seventeen significant digits carry a double through text without loss. The point
                // written here is read although the separator is set to a comma.
                std::snprintf(bx, sizeof bx, "%.17g", ux);
                std::snprintf(by, sizeof by, "%.17g", uy);
                double wx = 0, wy = 0;
                parse_user_coords_text(bx, by, wx, wy);
                EXPECT_NEAR(wx, x, 1e-9 * std::max(1.0, std::fabs(x))) << f << " " << a;
                EXPECT_NEAR(wy, y, 1e-9 * std::max(1.0, std::fabs(y))) << f << " " << a;
                // Texts: back within the three decimals they show.
                std::string tx, ty;
                format_user_coords_text(x, y, tx, ty);
                parse_user_coords_text(tx, ty, wx, wy);
                // Rounding moves each axis by up to 0.0005 units, together at most about 0.00071,
                // which stays below 0.0008.
                EXPECT_LE(std::hypot(wx - x, wy - y), 0.0008 * user_unit) << f << " " << a << " " << tx << " " << ty;
            }
            // A shown text gives a point that shows as the same text.
            for (auto [tx, ty] : texts) {
                double wx = 0, wy = 0;
                parse_user_coords_text(tx, ty, wx, wy);
                std::string sx, sy;
                format_user_coords_text(wx, wy, sx, sy);
                EXPECT_EQ(sx, tx) << f << " " << a;
                EXPECT_EQ(sy, ty) << f << " " << a;
            }
            // Lengths likewise.
            for (double length : {0.0, 1.0, 12.5, 4999.999}) {
                const std::string text = format_length_text(length);
                EXPECT_NEAR(convert_text_to_float(text) * user_unit, length, 0.0005 * user_unit + 1e-9) << text;
            }
        }
    }
}

TEST_F(UserCoordinatesTest, ParsingAcceptsEitherSeparatorAndRefusesNonNumbers) {
    state.sheet.user_origin_x = 20;
    state.sheet.user_origin_y = 280;
    double x = -1, y = -1;
    parse_user_coords_text("1.5", "2,5", x, y);
    EXPECT_DOUBLE_EQ(x, 21.5);
    EXPECT_DOUBLE_EQ(y, 277.5);
    parse_user_coords_text("", "", x, y);
    EXPECT_DOUBLE_EQ(x, 20);
    EXPECT_DOUBLE_EQ(y, 280);
    // Marker values show whether a failed parse touched its outputs. In the second call the x text
    // is valid, so x may be stored only once y has been read too.
    x = y = -1;
    EXPECT_THROW(parse_user_coords_text("1+2", "0", x, y), ConversionError);
    EXPECT_THROW(parse_user_coords_text("0", "abc", x, y), ConversionError);
    EXPECT_EQ(x, -1);
    EXPECT_EQ(y, -1);
}

}  // namespace
