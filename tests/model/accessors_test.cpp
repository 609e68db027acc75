/*
 * Exercises the functions that read and write the fields of stored drawing objects: lines, arcs,
 * polygons, curves, groups, dimensions, texts and pictures. Objects are made through the test
 * helpers, which return a position, and that position is handed to the accessors; where the stored
 * form matters, the record behind it is looked at with record_at. Several accessors pass data
 * through the global state and store (point buffers, text line arrays, current colours) instead of
 * arguments, so a test fills or spoils those before a call and inspects them after it. The fixture
 * resets the model and the services before each test, as both are global.
 */
#include <gtest/gtest.h>

#include <cmath>

#include <QDate>
#include <QImage>

#include "model/edits/creators.h"
#include "model/geometry/geometry.h"
#include "model/state/services.h"
#include "model/state/state.h"
#include "model/store/accessors.h"
#include "model/store/object_store.h"
#include "platform/fonts.h"
#include "platform/picture.h"
#include "test_support.h"
#include "view_lines.h"

using namespace zk;

namespace {

class AccessorsTest : public ::testing::Test {
protected:
    // The model is reset first, as the layer and undo values set afterwards live in the same
    // global state.
    void SetUp() override {
        test::reset_model();
        services = Services{};
        store.undo_step_current = 1;
        // UpdateFlowingTextInPlace depends on this 2: it switches the current layer to 9 and
        // expects the object to stay on the layer it was made on.
        state.layers.current_layer = 2;
        state.layers.current_sub_layer = 3;
    }
    void TearDown() override { services = Services{}; }

    // Makes a text at (100, 50) with a second height of 1.5. The 9 in the extra bytes is a marker:
    // TextAttributesRoundTrip reads it back to show that the whole style is carried, not just the
    // bold flag.
    static int32_t text(const std::string& s, float height, float angle, uint8_t bold = 0) {
        TextStyleBytes style;
        style.bold = bold;
        style.extra[2] = 9;
        return test::add_view_text(s, "Arial", 100, 50, height, 1.5f, angle, style, 0);
    }
    // Fills the global line buffer from index 1, as entry 0 is not used for text, and then lets
    // the creator take the lines from there. With 0 lines the loop writes nothing and the buffer
    // keeps what an earlier call left in it.
    static int32_t flowing_text(int lines, uint8_t spacing) {
        for (int k = 1; k <= lines; ++k) {
            state.text.text_lines[size_t(k)] = "Zeile " + std::to_string(k);
            state.text.text_line_styles[size_t(k)] = "";
        }
        return test::add_view_flowing_text("Arial", lines, 10, 20, 80, 5, 0, 0, 0, 0, 0, 0, 0, spacing);
    }
    // The fill is needed: a QImage made from a size alone has undefined pixels, and a test
    // compares a pixel's colour.
    static QImage picture(int w, int h, QColor colour) {
        QImage image(w, h, QImage::Format_ARGB32);
        image.fill(colour);
        return image;
    }
};

TEST_F(AccessorsTest, LinePointsRoundTripOnEveryLineKind) {
    for (int32_t p : {test::add_view_line(0, 0, 0, 1, 1), test::add_view_wall_line(0, 0, 0, 1, 1),
                      test::add_view_line_variant(0, 0, 0, 1, 1)}) {
        // These values are exact in binary floating point, so they can be compared with EXPECT_EQ
        // after the round trip.
        set_line_points(p, 1.5, 2.5, -3.5, 4.5);
        double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
        ASSERT_TRUE(get_line_points(p, x1, y1, x2, y2));
        EXPECT_EQ(x1, 1.5);
        EXPECT_EQ(y1, 2.5);
        EXPECT_EQ(x2, -3.5);
        EXPECT_EQ(y2, 4.5);
    }
    // Another kind, or no object: no answer and no change.
    const int32_t a = test::add_view_arc(0, 0, 0, 5, 5, 0, 360, 0);
    // The 7 is a sentinel: a getter that wrote its outputs before finding out that the object has
    // no line points would show in x1 at the end.
    double x1 = 7, y1 = 7, x2 = 7, y2 = 7;
    EXPECT_FALSE(get_line_points(a, x1, y1, x2, y2));
    EXPECT_FALSE(get_line_points(0, x1, y1, x2, y2));
    EXPECT_FALSE(get_line_points(999, x1, y1, x2, y2));
    set_line_points(a, 1, 1, 1, 1);
    EXPECT_EQ(x1, 7);
}

TEST_F(AccessorsTest, GuideLineIsAPlainLineInTheGuideStyles) {
    // A new line takes its style from the current one, so the style has to be set before each
    // object is made. Style 60 alone does not make a guide line: the wall line has it too and is
    // still refused, because the kind of object counts as well.
    state.attributes.current_line_style = 60;
    const int32_t guide = test::add_view_line(0, 0, 0, 1, 1);
    const int32_t wall = test::add_view_wall_line(0, 0, 0, 1, 1);
    state.attributes.current_line_style = 1;
    const int32_t plain = test::add_view_line(0, 0, 0, 1, 1);
    EXPECT_TRUE(is_line_guide_line(guide));
    EXPECT_FALSE(is_line_guide_line(wall));
    EXPECT_FALSE(is_line_guide_line(plain));
}

TEST_F(AccessorsTest, ArcGeometry) {
    const int32_t a = test::add_view_arc(0, 0, 0, 5, 5, 0, 360, 0);
    // Two inputs come back normalised: the radius -3 reads as 3, and the end angle 10, being less
    // than the start 350, reads as 370, so that the end lies after the start.
    set_arc_geometry(a, 10, 20, -3, 4, 350, 10, 15);
    double cx, cy, rx, ry;
    float s, e, r;
    ASSERT_TRUE(get_arc_geometry(a, cx, cy, rx, ry, s, e, r));
    EXPECT_EQ(cx, 10);
    EXPECT_EQ(cy, 20);
    EXPECT_EQ(rx, 3);
    EXPECT_EQ(ry, 4);
    EXPECT_EQ(s, 350);
    EXPECT_EQ(e, 370);
    EXPECT_EQ(r, 15);
    // An end angle already beyond the start stays as given, and the rotation is not brought back
    // under 360: 400 reads as 400.
    set_arc_angles(a, 20, 370, 400);
    ASSERT_TRUE(get_arc_geometry(a, cx, cy, rx, ry, s, e, r));
    EXPECT_EQ(s, 20);
    EXPECT_EQ(e, 370);
    EXPECT_EQ(r, 400);
}

TEST_F(AccessorsTest, PolygonPointsThroughTheBuffers) {
    state.attributes.current_colour = rgb(5, 6, 7);
    // The creator takes its points from the point buffer and its colour from the current colour,
    // which is why both are filled first.
    for (TPointD p : {TPointD{1, 2}, TPointD{3, 4}, TPointD{5, 6}, TPointD{7, 8}}) point_buffer_append(p.x, p.y);
    const int32_t poly = test::add_view_polygon();

    store.point_buffer_x[0] = 10;
    store.point_buffer_y[0] = 11;
    store.point_buffer_x[1] = 12;
    store.point_buffer_y[1] = 13;
    store.point_buffer_x[2] = 14;
    store.point_buffer_y[2] = 15;
    // Shrinking from four points to three lowers the count but not the arrays: they keep their
    // size of 4, and the slot no longer used is set to 0. Code that walks the points must
    // therefore go by count, not by the size of the arrays.
    set_polygon_points_from_buffer(poly, 3);
    const Tpolygondaten& rec = *record_at<Tpolygondaten>(poly);
    EXPECT_EQ(rec.count, 3);
    EXPECT_EQ(rec.x.size(), 4u);
    EXPECT_EQ(rec.point_bytes.size(), 4u);
    EXPECT_EQ(rec.x[3], 0);

    // The buffer still holds the values just written to the polygon. Clearing it makes sure that
    // the 14 found below was loaded from the record.
    std::fill(store.point_buffer_x.begin(), store.point_buffer_x.begin() + 4, 0.0);
    state.attributes.current_polygon_colour = 0;
    EXPECT_EQ(load_polygon_to_point_buffer(poly), 3);
    EXPECT_EQ(store.point_buffer_x[2], 14);
    EXPECT_EQ(state.attributes.current_polygon_colour, 0u);
    // The plain load above left the current polygon colour at 0; this variant also copies the
    // object's colour into it.
    EXPECT_EQ(load_polygon_points_with_colour(poly), 3);
    EXPECT_EQ(state.attributes.current_polygon_colour, rgb(5, 6, 7));
    EXPECT_EQ(load_polygon_to_second_buffer(poly), 3);
    EXPECT_EQ(store.point_buffer_2_y[1], 13);

    const int32_t l = test::add_view_line(0, 0, 0, 1, 1);
    // For an object of another kind the answer is 0 points.
    EXPECT_EQ(load_polygon_to_point_buffer(l), 0);
    set_polygon_points_from_buffer(poly, point_buffer_capacity + 10);  // clamped to the buffer
    EXPECT_EQ(record_at<Tpolygondaten>(poly)->count, point_buffer_capacity);
}

TEST_F(AccessorsTest, BezierAndGroupFields) {
    const int32_t b = test::add_view_bezier(0, {0, 0}, {1, 1}, {2, 2}, {3, 3});
    set_bezier_points(b, {9, 8}, {7, 6}, {5, 4}, {3, 2});
    TPointD p1, p2, p3, p4;
    ASSERT_TRUE(get_bezier_points(b, p1, p2, p3, p4));
    EXPECT_EQ(p1, (TPointD{9, 8}));
    EXPECT_EQ(p4, (TPointD{3, 2}));

    // The group is put together by hand: the record goes into a free slot, the object gets a
    // position, and object_record_index ties the two. Without that last link the accessors could
    // not get from the position to the record.
    const int32_t slot = find_free_slot(store.group_records, 1);
    const int32_t g = insert_position(kind_group_start);
    store.group_records.emplace(slot) = tgruppendaten{1, 2, 3, 4, 0, 0, ""};
    store.object_record_index[size_t(g)] = slot;
    set_group_name(g, "Tür");
    EXPECT_EQ(get_group_name(g), "Tür");
    TBox box;
    ASSERT_TRUE(get_group_box(g, box));
    EXPECT_EQ(box.min_x, 1);
    EXPECT_EQ(box.max_y, 4);
    // Reading the group also leaves its name in the selection state, a side effect that callers
    // may meet.
    EXPECT_EQ(state.selection.queried_group_name, "Tür");
}

TEST_F(AccessorsTest, MovingADimensionKeepsTheDistanceOfItsLine) {
    // The dimension line lies at y -10 and its base points at y 0. Once the base points move to y
    // 100, the line must follow to y 90, keeping the distance of 10 on the same side, and its ends
    // must take the new x values 100 and 200.
    const int32_t d = test::add_view_dimension(2, 0, {0, -10}, {50, -10}, {0, 0}, {50, 0}, {0, 0});
    EXPECT_EQ(get_dimension_kind(d), 2);
    move_dimension_base_points(d, 100, 100, 200, 100, 90);
    const tmessdaten& rec = *record_at<tmessdaten>(d);
    EXPECT_EQ(rec.p3, (TPointD{100, 100}));
    EXPECT_EQ(rec.p4, (TPointD{200, 100}));
    EXPECT_NEAR(rec.p1.x, 100, 1e-5);
    EXPECT_NEAR(rec.p1.y, 90, 1e-5);
    EXPECT_NEAR(rec.p2.x, 200, 1e-5);
    EXPECT_NEAR(rec.p2.y, 90, 1e-5);
}

TEST_F(AccessorsTest, TextAttributesRoundTrip) {
    const int32_t t = text("Hallo", 3.5f, 30, 1);
    double x, y;
    std::string s, font;
    ASSERT_TRUE(get_text_position_and_string(t, x, y, s));
    EXPECT_EQ(x, 100);
    EXPECT_EQ(y, 50);
    EXPECT_EQ(s, "Hallo");
    float height, second, angle;
    TextStyleBytes style;
    ASSERT_TRUE(get_text_attributes(t, font, height, second, angle, style));
    EXPECT_EQ(font, "Arial");
    EXPECT_EQ(height, 3.5f);
    EXPECT_EQ(second, 1.5f);
    EXPECT_EQ(angle, 30);
    EXPECT_EQ(style.bold, 1);
    EXPECT_EQ(style.extra[2], 9);
}

// Widths are kept once measured: a text measured again gives the same width
// to the last bit, at any cell height, and the face, the style and the text
// all tell the kept widths apart.
TEST_F(AccessorsTest, KeptTextWidthsAreTheMeasuredOnes) {
    struct Case {
        const char* face;
        bool bold, italic;
        const char* text;
    };
    // The order matters, as the checks at the end pick entries by index: 1 is bold, 3 a longer
    // text, 4 another face and 6 the empty text, each compared with entry 0 or with zero.
    const Case cases[] = {{"Arial", false, false, "Hallo"},     {"Arial", true, false, "Hallo"},
                          {"Arial", false, true, "Hallo"},      {"Arial", false, false, "Halloo"},
                          {"Courier New", false, false, "Hallo"}, {"Arial", false, false, "WWW"},
                          {"Arial", false, false, ""},          {"Arial", false, false, "ä ö ü ß"}};
    std::vector<double> first;
    for (const Case& c : cases) first.push_back(measure_text_at_cell_height(c.face, 50, c.bold, c.italic, c.text).width());
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        EXPECT_EQ(measure_text_at_cell_height(c.face, 50, c.bold, c.italic, c.text).width(), first[i]) << c.text;
        // Doubling the cell height must double the width, so a width depends on the cell height by
        // scaling alone.
        const QSizeF twice = measure_text_at_cell_height(c.face, 100, c.bold, c.italic, c.text);
        EXPECT_DOUBLE_EQ(twice.width(), 2 * first[i]) << c.text;
        EXPECT_EQ(twice.height(), 100);
    }
    EXPECT_NE(first[0], first[1]);  // bold
    EXPECT_NE(first[0], first[3]);
    EXPECT_NE(first[0], first[4]);  // another face
    EXPECT_EQ(first[6], 0);
}

TEST_F(AccessorsTest, TextCornersComeFromTheFontMetrics) {
    const int32_t t = text("Hallo", 3.5f, 0);
    TTextCorners c;
    ASSERT_TRUE(get_text_corners(t, c));
    // Cell height Round(1.38 x 3.5) x 10 = 50 pixels, scaled down by 10.
    const QSizeF extent = measure_text_at_cell_height("Arial", 50, false, false, "Hallo");
    EXPECT_NEAR(c[1].x - c[0].x, extent.width() / 10, 1e-6);
    // The height is divided by 13.8, not by 10 like the width: 10 undoes the enlargement and 1.38
    // turns the cell height back into a letter height, giving 50 / 13.8 = 3.62. Corner 0 is the
    // text's position, 1 lies along the text, 3 across it and 2 opposite.
    EXPECT_NEAR(c[3].y - c[0].y, 50 / 13.8, 1e-5);
    EXPECT_EQ(c[0], (TPointD{100, 50}));
    EXPECT_NEAR(c[2].x, c[1].x, 1e-6);
    EXPECT_NEAR(c[2].y, c[3].y, 1e-6);
    // "Arial" measures as its metric-compatible face, about 2.04 em for "Hallo".
    EXPECT_NEAR(extent.width(),
                measure_text_at_cell_height("Liberation Sans", 50, false, false, "Hallo").width(), 1e-9);
    // The comparison of the two faces would also hold if both measured as zero; these bounds rule
    // that out.
    EXPECT_GT(extent.width() / 10, 8);
    EXPECT_LT(extent.width() / 10, 12);
    // Bold is wider; a longer text is wider.
    EXPECT_GT(measure_text_at_cell_height("Arial", 50, true, false, "Hallo").width(), extent.width());
    EXPECT_GT(measure_text_at_cell_height("Arial", 50, false, false, "Hallo Welt").width(), extent.width());

    // Turned by 90: along the text is up the screen, across it is to the right.
    const int32_t up = text("Hallo", 3.5f, 90);
    ASSERT_TRUE(get_text_corners(up, c));
    EXPECT_NEAR(c[1].x, 100, 1e-5);
    EXPECT_LT(c[1].y, 50);
    EXPECT_GT(c[3].x, 100);
    EXPECT_NEAR(c[3].y, 50, 1e-5);
}

TEST_F(AccessorsTest, FlowingTextAttributesAndLines) {
    const int32_t t0 = flowing_text(2, 0);
    const int32_t t150 = flowing_text(1, 150);
    TFlowingTextAttributes a;
    ASSERT_TRUE(get_flowing_text_attributes(t0, a));
    // A spacing stored as 0 reads as 100 percent, while 150 below comes back unchanged.
    EXPECT_EQ(a.line_spacing, 100);
    EXPECT_EQ(a.box_width, 80);
    EXPECT_EQ(a.font_name, "Arial");
    ASSERT_TRUE(get_flowing_text_attributes(t150, a));
    EXPECT_EQ(a.line_spacing, 150);

    // Both lines are emptied so that the text found afterwards can only come from the record.
    state.text.text_lines[1] = state.text.text_lines[2] = "";
    double x, y;
    int n = -1;
    ASSERT_TRUE(get_flowing_text_lines(t0, x, y, n));
    EXPECT_EQ(n, 2);
    EXPECT_EQ(state.text.text_lines[2], "Zeile 2");
    // The text was made with an empty style string; on reading, it is filled up to one 0 per
    // character, seven for "Zeile 2".
    EXPECT_EQ(state.text.text_line_styles[2], "0000000");
    ASSERT_TRUE(get_flowing_text_lines_second_buffers(t0, x, y, n));
    EXPECT_EQ(state.text.text_lines_2[1], "Zeile 1");

    const int32_t empty = flowing_text(0, 0);
    state.text.text_lines_2[1] = "bleibt";
    // A text without lines still answers true, with a count of 0, and leaves the buffer alone.
    // Callers must go by the count, as old lines may remain there.
    ASSERT_TRUE(get_flowing_text_lines_second_buffers(empty, x, y, n));
    EXPECT_EQ(n, 0);
    EXPECT_EQ(state.text.text_lines_2[1], "bleibt");

    set_flowing_text_width(t0, 120);
    ASSERT_TRUE(get_flowing_text_attributes(t0, a));
    EXPECT_EQ(a.box_width, 120);
    // Only box_width follows the new width; the record's width field keeps the 80 it was made
    // with.
    EXPECT_EQ(record_at<Tfliestextdaten>(t0)->width, 80);
}

TEST_F(AccessorsTest, FlowingTextCorners) {
    const int32_t t = flowing_text(3, 150);
    state.text.text_lines[1] = "";
    TTextCorners c;
    ASSERT_TRUE(get_flowing_text_corners(t, c));
    // Asking for the corners also loads the text's lines and spacing into the global state,
    // overwriting what was there.
    EXPECT_EQ(state.attributes.flow_line_spacing, 150);
    EXPECT_EQ(state.text.text_lines[1], "Zeile 1");
    const double line_height = 1.38 * 5 * 20;
    // The line height is 1.38 x 5 x 20 = 138. The first two lines count 1.5 times that, the last
    // one 1.25 times: (414 + 172.5) / 20 = 29.325, which puts the lower corners at y 49.325.
    const double height = (2 * line_height / 100 * 150 + line_height * 1.25) / 20;
    EXPECT_EQ(c[0], (TPointD{10, 20}));
    EXPECT_NEAR(c[1].x, 90, 1e-5);
    EXPECT_NEAR(c[3].y, 20 + height, 1e-5);
}

TEST_F(AccessorsTest, FlowingTextNamingADrawingInformationFieldTakesItsWidth) {
    state.document.drawing_info_values = {};
    set_drawing_info_value(12, "Musterstraße 1");  // "$ProjAdresse1"
    const double line_height = 1.38 * 5 * 20;
    auto width_of = [&](int32_t p) {
        TTextCorners c;
        EXPECT_TRUE(get_flowing_text_corners(p, c));
        return c[1].x - c[0].x;
    };
    const int32_t field = flowing_text(1, 0);
    record_at<Tfliestextdaten>(field)->lines[1] = "$ProjAdresse1";
    state.display.resolve_placeholders = 1;
    // The value has 14 characters, though more bytes in UTF-8 because of the ß: 14 x 138 x 0.6 /
    // 20 = 57.96. With placeholders switched off, the 13 characters of the name give 53.82. The
    // box width of 80 plays no part in either.
    EXPECT_NEAR(width_of(field), 14 * line_height * 0.6 / 20, 1e-5);  // the value, in characters
    state.display.resolve_placeholders = 0;
    EXPECT_NEAR(width_of(field), 13 * line_height * 0.6 / 20, 1e-5);  // the name

    state.text.text_lines[1] = "$ZweiteAenderungDatum";
    state.text.text_line_styles[1] = "";
    const int32_t date = test::add_view_flowing_text("Arial", 1, 10, 20, 80, 5, 0, 0, 0, 0, 0, 0, 0, 0);
    state.display.resolve_placeholders = 1;
    // No value is set for this field, and its width is that of a date: ten characters, so 10 x 138
    // x 0.6 / 20 = 41.4. Only the length enters, so the day itself does not matter.
    const double date_length = double(QDate::currentDate().toString("dd.MM.yyyy").size());
    EXPECT_NEAR(width_of(date), date_length * line_height * 0.6 / 20, 1e-5);

    // A line that names no field leaves the text at its box width.
    const int32_t plain = flowing_text(2, 0);
    record_at<Tfliestextdaten>(plain)->lines[1] = "Kein Feld";
    EXPECT_NEAR(width_of(plain), 80, 1e-5);
}

TEST_F(AccessorsTest, UpdateFlowingTextInPlace) {
    const int32_t t = flowing_text(1, 0);
    state.document.drawing_modified = 0;
    state.view.zoom_factor = 2;
    // The update must not move the object to the current layer: the record is expected to stay on
    // 2.
    state.layers.current_layer = 9;
    state.text.text_lines[1] = "neu";
    state.text.text_line_styles[1] = "111";
    state.text.text_lines[2] = "zwei";
    state.text.text_line_styles[2] = "0000";
    // Drawing units, whatever the zoom.
    update_flowing_text_object(t, "Courier New", 2, 10, 12, -40, 7, 15, 2, rgb(1, 2, 3), rgb(4, 5, 6), 60, 1, 2, 120);
    const Tfliestextdaten& r = *record_at<Tfliestextdaten>(t);
    EXPECT_EQ(r.x, 10);
    EXPECT_EQ(r.y, 12);
    EXPECT_EQ(r.count, 2);
    EXPECT_EQ(r.lines[1], "neu");
    EXPECT_EQ(r.styles[1], "111");
    // A negative width is stored twice: box_width takes its size, 40, and width keeps the sign,
    // -40.
    EXPECT_EQ(r.box_width, 40);
    EXPECT_EQ(r.width, -40);
    EXPECT_EQ(r.font_name, "Courier New");
    EXPECT_EQ(r.gradient_code, 60);
    EXPECT_EQ(r.line_spacing, 120);
    EXPECT_EQ(r.layer, 2);
    // Marking the drawing is the edit scope's part (the text properties' batch).
    EXPECT_EQ(state.document.drawing_modified, 0);
}

TEST_F(AccessorsTest, PictureIsDecodedOncePerChange) {
    const int32_t p = test::add_view_bitmap(0, picture(4, 3, Qt::red), {1, 2}, {5, 2}, {1, 5}, 1);
    QImage image;
    TPointD a, b, c;
    uint8_t mode = 0;
    ASSERT_TRUE(get_bitmap_object(p, image, a, b, c, mode));
    EXPECT_EQ(image.size(), QSize(4, 3));
    EXPECT_EQ(a, (TPointD{1, 2}));
    EXPECT_EQ(c, (TPointD{1, 5}));
    EXPECT_EQ(mode, 1);

    // The second call takes the kept picture: spoiling the data shows nothing.
    TBitmapData& rec = *record_at<TBitmapData>(p);
    const std::string data = rec.png_data;
    rec.png_data = "kaputt";
    ASSERT_TRUE(get_bitmap_image(p, image, mode));
    EXPECT_EQ(image.size(), QSize(4, 3));
    // The valid data goes back before the setter is tested, so that the spoilt string cannot
    // affect what follows.
    rec.png_data = data;

    set_bitmap_image(p, picture(7, 2, Qt::blue));
    // The setter encodes the new picture into png_data and drops the kept decoded one. Without
    // that drop the next read would still return the 4 x 3 picture.
    EXPECT_FALSE(rec.decoded.held());
    EXPECT_EQ(decode_picture(rec.png_data).size(), QSize(7, 2));
    ASSERT_TRUE(get_bitmap_image(p, image, mode));
    EXPECT_EQ(image.size(), QSize(7, 2));
    EXPECT_EQ(image.pixelColor(0, 0), QColor(Qt::blue));

    std::string stream;
    ASSERT_TRUE(get_bitmap_object_stream(p, stream, a, b, c, mode));
    EXPECT_EQ(stream, rec.png_data);
    set_bitmap_corners(p, {0, 0}, {1, 0}, {0, 1});
    set_bitmap_mode(p, 0);
    ASSERT_TRUE(get_bitmap_corners(p, a, b, c));
    EXPECT_EQ(b, (TPointD{1, 0}));
    EXPECT_EQ(rec.mode, 0);
}

TEST_F(AccessorsTest, DataThatIsNoPictureGivesAnEmptyImage) {
    const int32_t p = test::add_view_bitmap_from_stream(0, "kein PNG", {0, 0}, {1, 0}, {0, 1}, 0);
    // The image starts out valid, so a null image afterwards shows that the getter replaced it.
    // The answer is true all the same: the object exists, only its data cannot be decoded, and
    // callers have to check the image itself.
    QImage image(5, 5, QImage::Format_RGB32);
    uint8_t mode = 9;
    ASSERT_TRUE(get_bitmap_image(p, image, mode));
    EXPECT_TRUE(image.isNull());
    const int32_t empty = test::add_view_bitmap_from_stream(0, "", {0, 0}, {1, 0}, {0, 1}, 0);
    ASSERT_TRUE(get_bitmap_image(empty, image, mode));
    EXPECT_TRUE(image.isNull());
}

TEST_F(AccessorsTest, MetafileCopy) {
    state.view.zoom_factor = 2;
    // The length is given because the data contains a zero byte; built from the literal alone, the
    // string would end after "EMF". The same comparison on the copy shows that the data passes
    // through whole.
    const int32_t m = test::add_view_metafile(0, std::string("EMF\0data", 8), {1, 2}, {3, 2}, {1, 4});
    set_metafile_corners(m, {10, 20}, {30, 20}, {10, 40});
    const int32_t copy = copy_metafile_object(m);
    // The copy takes the next position after the original. Its corners must equal the original's
    // although the zoom is 2, so nothing is scaled on the way.
    ASSERT_EQ(copy, m + 1);
    std::string data;
    TPointD a, b, c;
    ASSERT_TRUE(get_metafile_object(copy, data, a, b, c));
    EXPECT_EQ(data, std::string("EMF\0data", 8));
    EXPECT_EQ(a, (TPointD{10, 20}));
    EXPECT_EQ(b, (TPointD{30, 20}));
    EXPECT_EQ(c, (TPointD{10, 40}));
    EXPECT_EQ(copy_metafile_object(test::add_view_line(0, 0, 0, 1, 1)), 0);
}

TEST_F(AccessorsTest, SelectionWindowIsStrictlyInside) {
    state.selection.stretch_window = {0, 0, 10, 10};
    EXPECT_TRUE(is_point_in_selection_window(5, 5));
    // Points on an edge count as outside: x = 0 lies on one side of the window, and y = 10 below
    // on another.
    EXPECT_FALSE(is_point_in_selection_window(0, 5));
    EXPECT_FALSE(is_point_in_selection_window(5, 10));
    EXPECT_FALSE(is_point_in_selection_window(11, 5));
}

}  // namespace
