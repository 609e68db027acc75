/*
 * Checks the functions that add objects to the store: which values they keep, which they normalise
 * and which they refuse. The fixture sets a zoom of 2, an origin of 100, 200 and distinctive
 * attributes, so a stored number shows whether it was converted. Lines, arcs and polygons take
 * drawing units directly, while the add_view helpers start from view coordinates. A creator
 * returns the position of the new object, or 0 when it refuses, and the tests read the record at
 * that position. The point buffer, the text lines and the dimension settings are shared state that
 * some creators also change.
 */
#include <gtest/gtest.h>

#include <QImage>

#include <cmath>
#include <limits>

#include "model/edits/creators.h"
#include "model/state/state.h"
#include "model/store/accessors.h"
#include "model/store/object_store.h"
#include "platform/picture.h"
#include "test_support.h"
#include "creator_attributes.h"
#include "view_lines.h"

using namespace zk;

namespace {

class CreatorsTest : public ::testing::Test {
protected:
    void SetUp() override {
        test::reset_model();
        // View points turn into value * 2 + origin, so 3, 4 becomes 106, 208. With zoom 1 and
        // origin 0 a missing or doubled conversion would go unnoticed.
        state.view.zoom_factor = 2.0;
        state.view.view_origin = {100, 200};
        state.layers.current_layer = 3;
        state.layers.current_sub_layer = 4;
        state.attributes.current_pen = 5;
        state.attributes.current_line_style = 1;
        state.attributes.current_colour = rgb(1, 2, 3);
        // Differs from the current colour, so a test can tell which of the two was stored.
        state.attributes.secondary_colour = rgb(9, 9, 9);
        dimension_tool.multi_dimension_counter = 0;  // the multiple dimension's count lives with its tool
    }
};

// Lines take drawing units whatever the view: the value given is the value stored.
TEST_F(CreatorsTest, LineTakesDrawingUnitsAndStampsCurrentAttributes) {
    // A line has no filled form: the negative style is stored as 1, and the current style itself
    // is set to 1 as well, which the next object will see.
    state.attributes.current_line_style = -5;
    int32_t p = add_line_object(test::line_in(rgb(255, 0, 0)), 0.1, 2, 3, 4.7);
    ASSERT_EQ(p, 1);
    const TLineData& l = *record_at<TLineData>(p);
    // Exact comparison is intended: 0.1 must come back as the same double, without passing through
    // a float or the zoom.
    EXPECT_EQ(l.x1, 0.1);
    EXPECT_EQ(l.y1, 2);
    EXPECT_EQ(l.x2, 3);
    EXPECT_EQ(l.y2, 4.7);
    EXPECT_EQ(l.colour, rgb(255, 0, 0));
    EXPECT_EQ(l.line_style, 1);
    EXPECT_EQ(state.attributes.current_line_style, 1);
    EXPECT_EQ(l.pen, 5);
    EXPECT_EQ(l.layer, 3);
    EXPECT_EQ(l.sub_layer, 4);
}

TEST_F(CreatorsTest, LineVariantsTakeTheirKinds) {
    // The four creators share one signature and one record type; only the kind stored with the
    // object differs.
    struct Case { int32_t (*create)(const NewObjectAttributes&, double, double, double, double); TObjectKind kind; };
    for (Case c : {Case{add_wall_aux_line_object, kind_wall_aux_line}, Case{add_wall_line_object, kind_wall_line},
                   Case{add_hatch_line_object, kind_hatch_line}, Case{add_line_variant_object, kind_line_variant}}) {
        int32_t p = c.create(test::line_in(0), 0, 0, 1, 1);
        EXPECT_EQ(get_object_kind(p), c.kind);
        EXPECT_NE(record_at<TLineData>(p), nullptr);
    }
}

// Arcs take drawing units whatever the view, and their angles are normalised.
TEST_F(CreatorsTest, ArcTakesDrawingUnitsAndNormalisesAngles) {
    struct Case { float s, e, want_s, want_e; };
    // Equal angles mean a full circle, 0 to 360. An end before the start gains a turn, so 350, 10
    // becomes 350, 370. Angles beyond one turn are brought down together, 400, 420 to 40, 60, and
    // a span of two turns is cut to one.
    for (Case c : {Case{90, 90, 0, 360}, Case{350, 10, 350, 370}, Case{400, 420, 40, 60}, Case{0, 720, 0, 360},
                   Case{30, 60, 30, 60}}) {
        int32_t p = add_arc_object(test::current_in(0), 1.5, -2.25, 5, -3, c.s, c.e, 0);
        ASSERT_GT(p, 0);
        const tbogendaten& a = *record_at<tbogendaten>(p);
        EXPECT_EQ(a.start_angle, c.want_s) << c.s << " " << c.e;
        EXPECT_EQ(a.end_angle, c.want_e) << c.s << " " << c.e;
        EXPECT_EQ(a.centre_x, 1.5);
        EXPECT_EQ(a.centre_y, -2.25);
        EXPECT_EQ(a.radius_x, 5);
        // Passed in as -3; the sign of a radius is dropped.
        EXPECT_EQ(a.radius_y, 3);
    }
}

// Far and non-finite angles end in one turn instead of stepping for ever; every
// caller (creator and geometry setter) goes through the same routine.
TEST(ArcAngleNormalisation, FarAndNonFiniteAnglesEndInOneTurn) {
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Floats of this size lie 1024 apart, so adding or subtracting 360 rounds back to the same
    // value. A loop that steps by whole turns would make no progress here.
    const float turns = 360.0f * 33554432.0f;  // 2^25 whole turns, exact as a float
    struct Case { float s, e, want_s, want_e; };
    // A non-finite angle at either end gives the full circle. In the last two rows, 999990 and
    // 1000000 both lose 2777 turns (999720) and become 270 and 280, while -400, -380 stays as it
    // is: negative angles are not lifted into 0 to 360.
    const Case cases[] = {
        {turns, 90, 0, 90},         // end before a far start: the span modulo 360
        {-turns, 90, 0, 90},        // far negative start
        {0, turns, 0, 360},         // whole turns only: the full circle, as 0..720 gives
        {30, turns, 30, 360},       // far end, whole turns from 0: 30..360
        {30, -turns, 30, 360},      // far end before the start
        {1e30f, 1e30f, 0, 360},     // equal far angles
        {inf, 10, 0, 360},
        {10, inf, 0, 360},
        {-inf, 0, 0, 360},
        {0, -inf, 0, 360},
        {nan, 10, 0, 360},
        {10, nan, 0, 360},
        // below a million degrees the plain steps stand
        {999990, 1000000, 270, 280},
        {-400, -380, -400, -380},
    };
    for (const Case& c : cases) {
        // Copies, because normalise_arc_angles() changes its arguments in place and the messages
        // need the original values.
        float s = c.s, e = c.e;
        normalise_arc_angles(s, e);
        EXPECT_EQ(s, c.want_s) << c.s << " " << c.e;
        EXPECT_EQ(e, c.want_e) << c.s << " " << c.e;
    }
    // Whatever the far angles, the result is a proper arc.
    for (float s0 : {8.6e9f, -8.6e9f, 1e20f, -3.4e38f, 123.5f})
        for (float e0 : {9.1e9f, -1e12f, 3.4e38f, 0.25f}) {
            float s = s0, e = e0;
            normalise_arc_angles(s, e);
            EXPECT_TRUE(std::isfinite(s) && std::isfinite(e)) << s0 << " " << e0;
            // The end never lies before the start, nor more than one turn behind it.
            EXPECT_GE(e - s, 0) << s0 << " " << e0;
            EXPECT_LE(e - s, 360) << s0 << " " << e0;
            // At least one of the two angles is below 360, so the pair is not left a whole turn
            // too high.
            EXPECT_TRUE(s < 360 || e < 360) << s0 << " " << e0;
        }
}

TEST_F(CreatorsTest, FarArcAnglesFromTheCreatorAndTheSetter) {
    // An infinite end makes the pair a full circle, whatever the start.
    const int32_t p = add_arc_object(test::current_in(0), 0, 0, 5, 5, 1e10f, std::numeric_limits<float>::infinity(), 0);
    ASSERT_GT(p, 0);
    EXPECT_EQ(record_at<tbogendaten>(p)->start_angle, 0);
    EXPECT_EQ(record_at<tbogendaten>(p)->end_angle, 360);
    set_arc_geometry(p, 0, 0, 5, 5, 45, 8.6e9f, 0);
    const tbogendaten& a = *record_at<tbogendaten>(p);
    EXPECT_EQ(a.start_angle, 45);
    // Only the range is checked: the end must lie within one turn after 45, so at most at 405.
    // Floats near 8.6e9 are 1024 apart, which leaves no exact direction to expect.
    EXPECT_GT(a.end_angle, 45);
    EXPECT_LE(a.end_angle, 405);
}

TEST_F(CreatorsTest, RefusedCreationsReturnZeroAndLeaveThePreviousObjectAlone) {
    store.undo_step_current = 1;
    // The only object that gets stored. It is stamped with step 1, so a wrong stamp after the
    // switch to step 2 would be visible.
    stamp_new_object(add_line_object(test::line_in(0), 0, 0, 1, 1));
    store.undo_step_current = 2;
    state.document.drawing_modified = 0;
    // Refused for its zero radius. The 0 returned is passed to stamp_new_object() on purpose,
    // which must not take it for the latest object.
    int32_t arc = add_arc_object(test::current_in(0), 5, 5, 0, 3, 0, 360, 0);
    EXPECT_EQ(arc, 0);
    EXPECT_EQ(state.document.drawing_modified, 0);
    stamp_new_object(arc);
    // Refused as well: the points to be measured coincide.
    int32_t dim = test::add_view_dimension(2, 0, {1, 1}, {1, 1}, {0, 0}, {0, 0}, {0, 0});
    EXPECT_EQ(dim, 0);
    stamp_new_object(dim);
    // With an empty point buffer there is nothing to make a polygon of.
    point_buffer_clear();
    EXPECT_EQ(add_polygon_object(current_object_attributes()), 0);
    EXPECT_EQ(store.object_count, 1);
    EXPECT_EQ(get_object_step(1), 1);  // not re-stamped by the refused creations
}

TEST_F(CreatorsTest, FilledPolygonIsClosedOpenPolylineIsNot) {
    // Styles below 1 are filled. For those the creator repeats the first point at the end, so
    // three points are stored as four; style 1 keeps its three.
    for (int8_t style : {int8_t(-1), int8_t(1)}) {
        state.attributes.current_line_style = style;
        point_buffer_append(0, 0);
        point_buffer_append(10, 0);
        point_buffer_append(10, 10);
        int32_t p = add_polygon_object(current_object_attributes());
        const Tpolygondaten& poly = *record_at<Tpolygondaten>(p);
        EXPECT_EQ(poly.count, style < 1 ? 4 : 3);
        if (style < 1) {
            EXPECT_EQ(poly.x[3], poly.x[0]);
            EXPECT_EQ(poly.y[3], poly.y[0]);
        }
        EXPECT_EQ(poly.x[1], 10);  // drawing units, whatever the view
        EXPECT_EQ(poly.colour, state.attributes.current_colour);
        // The creator empties the buffer, so the second pass starts with its own three points and
        // not with six.
        EXPECT_EQ(store.point_count, 0);
    }
}

TEST_F(CreatorsTest, WallPolygonsTakeTheSecondaryColour) {
    state.tool.tool_state = 701;
    point_buffer_append(0, 0);
    point_buffer_append(1, 0);
    // The colour comes from the attributes handed in: rgb(9, 9, 9) is stored although the current
    // colour is rgb(1, 2, 3).
    EXPECT_EQ(record_at<Tpolygondaten>(add_polygon_object(test::current_in(state.attributes.secondary_colour)))->colour,
              state.attributes.secondary_colour);
}

TEST_F(CreatorsTest, SplineKeepsTheBufferGradientEmptiesIt) {
    state.attributes.current_line_style = -1;
    point_buffer_append(0, 0);
    point_buffer_append(1, 0);
    point_buffer_append(1, 1);
    int32_t s = add_spline_object(current_object_attributes());
    EXPECT_EQ(record_at<Tpolygondaten>(s)->count, 3);  // never closed
    // The spline leaves its points in the buffer, and the gradient below is made from the same
    // three without appending them again.
    EXPECT_EQ(store.point_count, 3);
    int32_t g = add_gradient_object(current_object_attributes(), 5, rgb(1, 0, 0), rgb(0, 1, 0), true, true);
    const Tpolygondaten& gr = *record_at<Tpolygondaten>(g);
    EXPECT_EQ(get_object_kind(g), kind_gradient);
    // 5 for the base code, 50 for the first flag and 100 for the second. The second counts only
    // together with the first: 3 with the second flag alone stays 3, and with the first alone it
    // becomes 53.
    EXPECT_EQ(gr.gradient_code, 155);
    EXPECT_EQ(gr.second_colour, rgb(0, 1, 0));
    EXPECT_EQ(store.point_count, 0);
    EXPECT_EQ(encode_gradient_code(3, false, true), 3);
    EXPECT_EQ(encode_gradient_code(3, true, false), 53);
}

TEST_F(CreatorsTest, DimensionSnapshotsTheSettingsInForce) {
    // The creator reads the text, the measured value and the settings from shared state, so they
    // have to be in place before the call.
    state.tool.measure_text = "12";
    state.tool.current_measure_value = 7;
    state.attributes.dimension_settings.line_pen = 30;
    state.attributes.dimension_settings.text_height = 5;
    state.attributes.dimension_settings.degree_sign = 1;
    int32_t p = test::add_view_dimension(2, 0, {0, 0}, {10, 0}, {0, 5}, {3, 4}, {0, 120});
    const tmessdaten& d = *record_at<tmessdaten>(p);
    EXPECT_EQ(d.text_offset, (TPointD{0, 0}));
    // The measured length is scaled by the zoom, 7 * 2, and the shared value is then cleared so
    // the next dimension does not inherit it.
    EXPECT_EQ(d.measure_value, 14);
    EXPECT_EQ(state.tool.current_measure_value, 0);
    EXPECT_EQ(d.number_text, "12");
    // A pen of 30 is stored as 3, and the settings are corrected along with the record.
    EXPECT_EQ(d.line_pen, 3);
    EXPECT_EQ(state.attributes.dimension_settings.line_pen, 3);
    EXPECT_EQ(d.text_height, 5);
    EXPECT_EQ(d.degree_sign, 1);
    EXPECT_EQ(d.p4, (TPointD{106, 208}));

    state.tool.current_measure_value = 45;
    // For this kind the measured value is an angle and is stored unscaled. The fourth point is
    // only multiplied by the zoom, whereas the text offset is treated as a place: 5 * 2 + 100 and
    // 6 * 2 + 200.
    int32_t angle = test::add_view_dimension(10, 0, {0, 0}, {10, 0}, {0, 5}, {3, 4}, {5, 6});
    const tmessdaten& a = *record_at<tmessdaten>(angle);
    EXPECT_EQ(a.p4, (TPointD{6, 8}));  // a vector, no origin
    EXPECT_EQ(a.measure_value, 45);
    EXPECT_EQ(a.text_offset, (TPointD{110, 212}));
}

TEST_F(CreatorsTest, MultipleDimensionsStepTheirExtensionLines) {
    // In this tool state each further dimension adds the line spacing to its extension line: 2.5
    // for the first, 2.5 + 10 for the second. The counter kept between the calls supplies the
    // step.
    state.tool.tool_state = 312;
    state.attributes.dimension_settings.ext_line_length = 2.5f;
    state.attributes.dimension_settings.line_spacing = 10;
    int32_t a = test::add_view_dimension(2, 0, {0, 0}, {1, 0}, {}, {}, {});
    int32_t b = test::add_view_dimension(2, 0, {0, 0}, {1, 0}, {}, {}, {});
    EXPECT_EQ(record_at<tmessdaten>(a)->ext_line_length, 2.5f);
    EXPECT_EQ(record_at<tmessdaten>(b)->ext_line_length, 12.5f);
    EXPECT_EQ(dimension_tool.multi_dimension_counter, 2);
}

TEST_F(CreatorsTest, FlowingTextLinesAndStylesKeptInStep) {
    // The four lines cover a style string that is too short, a carriage return at the end, one in
    // the middle, and a short style combined with a carriage return.
    state.text.text_lines[1] = "abc";
    state.text.text_line_styles[1] = "1";
    state.text.text_lines[2] = "ab\r";
    state.text.text_line_styles[2] = "121";
    state.text.text_lines[3] = "a\rb";
    state.text.text_line_styles[3] = "123";
    state.text.text_lines[4] = "abc\r";
    state.text.text_line_styles[4] = "12";
    int32_t p = test::add_view_flowing_text("Arial", 4, 1, 1, -50, 3.5f, 0, 1, 0, 0, 0, 0, 0, 100);
    const Tfliestextdaten& t = *record_at<Tfliestextdaten>(p);
    EXPECT_EQ(t.count, 4);
    // Filled up to the length of the text with zeros.
    EXPECT_EQ(t.styles[1], "100");
    EXPECT_EQ(t.lines[2], "ab");
    EXPECT_EQ(t.styles[2], "12");
    EXPECT_EQ(t.lines[3], "ab");
    // The digit belonging to the removed carriage return goes with it: of 1, 2, 3 the middle one
    // is dropped, so b keeps its 3.
    EXPECT_EQ(t.styles[3], "13");
    EXPECT_EQ(t.lines[4], "abc");
    // The style was shorter than its line, and its second digit is not kept: "12" ends up like the
    // "1" of the first line.
    EXPECT_EQ(t.styles[4], "100");
    // The box takes the absolute value, while width keeps the sign it was given. Neither is
    // multiplied by the zoom.
    EXPECT_EQ(t.box_width, 50);
    EXPECT_EQ(t.width, -50);
    EXPECT_EQ(state.text.text_lines[2], "ab");  // the buffer itself is updated
}

TEST_F(CreatorsTest, TextAndPictureCreators) {
    TextStyleBytes style;
    style.bold = 1;
    style.extra[2] = 7;
    int32_t t = test::add_view_text("Grüße", "Arial", 1, 1, 3.5f, 2, 45, style, rgb(0, 0, 255));
    const Ttextdaten& tx = *record_at<Ttextdaten>(t);
    EXPECT_EQ(tx.text, "Grüße");
    // 1 * 2 + 100: the text position is a place and includes the origin.
    EXPECT_EQ(tx.x, 102);
    EXPECT_EQ(tx.bold, 1);
    EXPECT_EQ(tx.style_extra[2], 7);

    QImage img(4, 3, QImage::Format_RGB32);
    img.fill(Qt::red);
    int32_t b = test::add_view_bitmap(0, img, {1, 1}, {5, 1}, {1, 4}, 1);
    const TBitmapData& bm = *record_at<TBitmapData>(b);
    EXPECT_EQ(bm.corner_b, (TPointD{10, 2}));  // × zoom, no origin
    EXPECT_EQ(bm.mode, 1);
    // Creating a picture stores only the encoded data; no decoded image is held yet.
    EXPECT_FALSE(bm.decoded.held());
    // Decodes the stored bytes again to show that size and colour survive the encoding.
    QImage back = decode_picture(bm.png_data);
    EXPECT_EQ(back.size(), img.size());
    EXPECT_EQ(back.pixelColor(2, 2), QColor(Qt::red));
    EXPECT_EQ(bm.layer, 3);
}

}  // namespace
