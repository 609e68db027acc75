/*
 * Checks that object creators take colour, line style, pen and layers from the NewObjectAttributes
 * handed to them and leave the current ones in the global state alone. A table of lambdas creates
 * objects of many kinds, and visit_record reads the stamped fields back from whatever record type
 * lies behind each position. The other tests do the same for a dimension's number and settings,
 * and show when asking for line attributes writes to the state. The model is global, so SetUp
 * resets it before each test.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include <QImage>

#include "model/edits/creators.h"
#include "model/state/state.h"
#include "model/store/accessors.h"
#include "model/store/attributes.h"
#include "model/store/object_store.h"
#include "model/store/record_visit.h"
#include "platform/picture.h"
#include "test_support.h"

using namespace zk;

namespace {

// The current attributes differ from the given ones in every field: a
// creator that reads the current ones shows it.
class GivenAttributes : public ::testing::Test {
protected:
    void SetUp() override {
        test::reset_model();
        state.attributes.current_colour = rgb(1, 2, 3);
        state.attributes.secondary_colour = rgb(4, 5, 6);
        state.attributes.current_line_style = 2;
        state.attributes.current_pen = 7;
        state.layers.current_layer = 2;
        state.layers.current_sub_layer = 3;
        state.tool.tool_state = 701;  // a wall tool: no creator looks at it
    }
    // In order: colour, line style, pen, layer, sub-layer. The style is negative so that the table
    // can tell creators that keep it from those that turn it into 1.
    static NewObjectAttributes given() { return {rgb(200, 100, 50), -4, 11, 9, 12}; }
    // Polygon, spline and gradient take their points from the shared point buffer, so their rows
    // call this right before the creator. Clearing first keeps points of an earlier row out of the
    // new object.
    static void buffer() {
        point_buffer_clear();
        point_buffer_append(0, 0);
        point_buffer_append(10, 0);
        point_buffer_append(10, 10);
    }
    void expect_current_unchanged() const {
        EXPECT_EQ(state.attributes.current_colour, rgb(1, 2, 3));
        EXPECT_EQ(state.attributes.current_line_style, 2);
        EXPECT_EQ(state.attributes.current_pen, 7);
        EXPECT_EQ(state.layers.current_layer, 2);
        EXPECT_EQ(state.layers.current_sub_layer, 3);
    }
};

// Holds the fields copied out of a record, whose type is known only inside the visiting lambda.
struct Stamp {
    TColor colour;
    int8_t line_style;
    uint8_t pen, layer, sub_layer;
};

TEST_F(GivenAttributes, EveryCreatorStampsTheAttributesItIsGiven) {
    const NewObjectAttributes a = given();
    // A QImage built from a size has undefined pixels until it is filled.
    QImage image(4, 4, QImage::Format_RGB32);
    image.fill(Qt::white);
    struct Case {
        const char* name;
        std::function<int32_t()> create;
        bool outline;  // takes colour, style and pen besides the layers
        int8_t style;  // the style it keeps
    };
    // Rows run in this order and positions count from 1, so the text in the seventh row gets
    // position 7, which the colour check at the end relies on. A new row above it would shift that
    // number.
    const Case cases[] = {
        {"line", [&] { return add_line_object(a, 0, 0, 5, 5); }, true, 1},  // a line has no fill
        {"wall line", [&] { return add_wall_line_object(a, 0, 0, 5, 5); }, true, 1},
        {"arc", [&] { return add_arc_object(a, 0, 0, 5, 3, 0, 90, 30); }, true, -4},
        {"polygon", [&] { buffer(); return add_polygon_object(a); }, true, -4},
        {"spline", [&] { buffer(); return add_spline_object(a); }, true, -4},
        {"bezier", [&] { return add_bezier_object(a, {0, 0}, {1, 2}, {3, 2}, {4, 0}); }, true, -4},
        {"text", [&] { return add_text_object(a, "Raum", "Arial", 1, 2, 3.5f, 0, 0, {}); }, false, 0},
        {"flowing text", [&] {
             // The words come from state.text and not from the call, so entry 1 of both arrays has
             // to be set before the creator runs.
             state.text.text_lines[1] = "Raum";
             state.text.text_line_styles[1] = "0000";
             return add_flowing_text_object(a, "Arial", 1, 1, 2, 30, 3.5f, 0, 0, 0, 0, 0, 0, 100);
         }, false, 0},
        {"gradient", [&] { buffer(); return add_gradient_object(a, 2, rgb(9, 9, 9), rgb(8, 8, 8), false, false); },
         false, 0},
        {"picture", [&] { return add_bitmap_object(a, 0, image, {0, 0}, {4, 0}, {0, 4}, 0); }, false, 0},
        {"metafile", [&] { return add_metafile_object(a, 0, std::string("x"), {0, 0}, {4, 0}, {0, 4}); }, false, 0},
        {"dimension", [&] { return add_dimension_object(a, state.attributes.dimension_settings, {}, 2, {0, 0},
                                                        {10, 0}, {0, 5}, {10, 5}, {}); }, false, 0},
    };
    for (const Case& c : cases) {
        const int32_t p = c.create();
        ASSERT_GT(p, 0) << c.name;
        Stamp s{};
        visit_record(p, [&](auto& r) {
            s.layer = r.layer;
            s.sub_layer = r.sub_layer;
            // Some records lack these members. The condition is settled at compile time for the
            // type of r, so the block is dropped for such a record instead of failing to compile;
            // its Stamp then keeps the zeros.
            if constexpr (requires { r.pen; r.line_style; r.colour; }) {
                s.colour = r.colour;
                s.line_style = r.line_style;
                s.pen = r.pen;
            }
        });
        EXPECT_EQ(s.layer, 9) << c.name;
        EXPECT_EQ(s.sub_layer, 12) << c.name;
        if (c.outline) {
            EXPECT_EQ(s.colour, rgb(200, 100, 50)) << c.name;
            EXPECT_EQ(s.line_style, c.style) << c.name;
            EXPECT_EQ(s.pen, 11) << c.name;
        }
        expect_current_unchanged();
    }
    TColor colour = 0;
    ASSERT_TRUE(get_object_colour(7, colour));  // the text
    EXPECT_EQ(colour, rgb(200, 100, 50));
}

// What a dimension shows besides its geometry comes with the call; the
// settings given are taken, their pens brought into range in the record only.
TEST_F(GivenAttributes, ADimensionTakesItsNumberAndSettingsFromTheCall) {
    TVermassOpt d = state.attributes.dimension_settings;
    d.line_pen = 30;
    d.text_height = 7;
    d.ext_line_length = 2.5f;
    d.line_spacing = 10;
    // A decoy: a creator that read the tool state would store "99", above all in the row whose
    // text is empty.
    state.tool.measure_text = "99";
    struct Case {
        DimensionNumber number;
        std::string text;
        double value;
        float ext_line_length;
    };
    // The third number is added to the extension line length of the settings: 2.5 + 20 gives 22.5.
    // Text and value are stored independently, so "3,5" goes with the value 0 and an empty text
    // stays empty beside 45.
    const Case cases[] = {
        {{"12", 7, 0}, "12", 7, 2.5f},
        {{"", 45, 20}, "", 45, 22.5f},
        {{"3,5", 0, 10}, "3,5", 0, 12.5f},
    };
    for (const Case& c : cases) {
        const int32_t p = add_dimension_object(given(), d, c.number, 2, {0, 0}, {10, 0}, {0, 5}, {10, 5}, {});
        ASSERT_GT(p, 0);
        const tmessdaten& r = *record_at<tmessdaten>(p);
        EXPECT_EQ(r.number_text, c.text);
        EXPECT_EQ(r.measure_value, c.value);
        EXPECT_EQ(r.ext_line_length, c.ext_line_length);
        EXPECT_EQ(r.line_pen, 3);
        EXPECT_EQ(r.text_height, 7);
        EXPECT_EQ(r.colour, rgb(200, 100, 50));
    }
    EXPECT_EQ(d.line_pen, 30);
    EXPECT_EQ(state.tool.measure_text, "99");
    expect_current_unchanged();
}

// The current attributes for a line settle a filled shape's style, for what
// follows too; the plain current ones leave it.
TEST_F(GivenAttributes, TheCurrentLineAttributesSettleAFilledStyle) {
    struct Case {
        int8_t current, line, after;
    };
    // Styles of 0 and below become 1, both in the result and in the state; 5 stays 5.
    for (const Case& c : {Case{-3, 1, 1}, Case{0, 1, 1}, Case{5, 5, 5}}) {
        state.attributes.current_line_style = c.current;
        // Has to come before current_line_attributes(), which overwrites the current style that is
        // compared here.
        EXPECT_EQ(current_object_attributes().line_style, c.current);
        EXPECT_EQ(state.attributes.current_line_style, c.current);
        const NewObjectAttributes a = current_line_attributes();
        EXPECT_EQ(a.line_style, c.line);
        EXPECT_EQ(state.attributes.current_line_style, c.after);
        EXPECT_EQ(a.colour, rgb(1, 2, 3));
        EXPECT_EQ(a.pen, 7);
        EXPECT_EQ(a.layer, 2);
        EXPECT_EQ(a.sub_layer, 3);
    }
}

}  // namespace
