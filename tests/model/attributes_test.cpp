/*
 * Exercises the functions that read and change the look of objects in the drawing model, from
 * layer, pen and line style up to the colour finally drawn, together with group boxes, line chains
 * and the splitting of polygons. Objects live in the global store and the settings in the global
 * state, so a test sets the current values first, creates an object through a fixture helper, and
 * hands the returned position to the function under test. State set early in a test stays in force
 * for its later steps, and many expectations depend on that order. The fixture resets the model
 * before a test and empties the services before and after it.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>

#include "model/edits/creators.h"
#include "model/state/services.h"
#include "model/state/state.h"
#include "model/store/accessors.h"
#include "model/store/attributes.h"
#include "model/store/groups.h"
#include "model/store/object_store.h"
#include "test_support.h"
#include "view_lines.h"

using namespace zk;

namespace {

// Objects are addressed by positions counted from 1, in the order of creation after a reset.
// Position 0 is out of range.
class AttributesTest : public ::testing::Test {
protected:
    void SetUp() override {
        test::reset_model();
        services = Services{};
        // New objects carry the current undo step, so those made here have step 1 and count as
        // live. Tests take an object out again by giving it step 0 or -1.
        store.undo_step_current = 1;
        // Layer 3, sub-layer 4, pen 5 and line style 2 all differ, so a getter that reads the
        // wrong field fails its expectation.
        state.layers.current_layer = 3;
        state.layers.current_sub_layer = 4;
        state.attributes.current_pen = 5;
        state.attributes.current_line_style = 2;
        state.attributes.current_colour = rgb(10, 20, 30);
    }
    void TearDown() override { services = Services{}; }

    // Returns the position it was given, so that a helper can create, stamp and return an object
    // in one expression.
    static int32_t stamped(int32_t p) {
        stamp_new_object(p);
        return p;
    }
    static int32_t line(double x1, double y1, double x2, double y2) {
        return stamped(test::add_view_line(state.attributes.current_colour, x1, y1, x2, y2));
    }
    static int32_t arc() { return stamped(test::add_view_arc(state.attributes.current_colour, 50, 50, 10, 10, 0, 360, 0)); }
    // The three vertices travel through the shared point buffer and not as arguments, so they must
    // be appended before the add call. Any kind other than polygon or spline gives a gradient area
    // from rgb(1, 1, 1) to rgb(2, 2, 2), the two colours the gradient tests expect.
    static int32_t polygon_of_kind(TObjectKind kind) {
        for (TPointD p : {TPointD{0, 0}, TPointD{10, 0}, TPointD{10, 10}}) point_buffer_append(p.x, p.y);
        if (kind == kind_polygon) return stamped(test::add_view_polygon());
        if (kind == kind_spline) return stamped(test::add_view_spline());
        return stamped(test::add_view_gradient(1, rgb(1, 1, 1), rgb(2, 2, 2), false, false));
    }
    static int32_t bezier() {
        return stamped(test::add_view_bezier(state.attributes.current_colour, {0, 0}, {1, 1}, {2, 1}, {3, 0}));
    }
    // Builds the record by hand: a free slot is looked up, the position inserted, the record
    // placed in that slot and the slot entered in object_record_index. Without that last entry
    // nothing would tie the position to its record.
    static int32_t group_start() {
        const int32_t slot = find_free_slot(store.group_records, 1);
        const int32_t p = insert_position(kind_group_start);
        store.group_records.emplace(slot).layer = state.layers.current_layer;
        store.object_record_index[size_t(p)] = slot;
        return stamped(p);
    }
    // Unlike group_start this adds a position without a record, so whatever is asked about a group
    // end has to come from elsewhere.
    static int32_t group_end() { return stamped(insert_position(kind_group_end)); }
    static int32_t bitmap() {
        QImage image(4, 3, QImage::Format_RGB32);
        image.fill(Qt::red);
        return stamped(test::add_view_bitmap(0, image, {0, 0}, {4, 0}, {0, 3}, 0));
    }
};

TEST_F(AttributesTest, GettersDispatchByKind) {
    const int32_t l = line(0, 0, 1, 1);
    const int32_t a = arc();
    const int32_t g = polygon_of_kind(kind_gradient);
    // A dimension takes its pen from the dimension settings and not from current_pen, hence 7 and
    // not 5 in the expectation below.
    state.attributes.dimension_settings.line_pen = 7;
    const int32_t d = stamped(test::add_view_dimension(2, rgb(9, 8, 7), {0, 0}, {10, 0}, {0, 0}, {10, 0}, {0, 0}));
    const int32_t gs = group_start();
    const int32_t ge = group_end();
    const int32_t b = bitmap();

    for (int32_t p : {l, a}) {
        EXPECT_EQ(get_object_layer(p), 3);
        EXPECT_EQ(get_object_sub_layer(p), 4);
        EXPECT_EQ(get_object_pen(p), 5);
        EXPECT_EQ(get_object_line_style(p), 2);
    }
    // A gradient area answers 1 for pen and line style although the current values were 5 and 2
    // when it was made.
    EXPECT_EQ(get_object_pen(g), 1);
    EXPECT_EQ(get_object_line_style(g), 1);
    EXPECT_EQ(get_object_pen(d), 7);
    EXPECT_EQ(get_object_line_style(d), 1);

    TColor c = 42;
    // Of the two colours of a gradient area the first is delivered.
    EXPECT_TRUE(get_object_colour(g, c));
    EXPECT_EQ(c, rgb(1, 1, 1));
    EXPECT_TRUE(get_object_colour(d, c));
    EXPECT_EQ(c, rgb(9, 8, 7));
    // The value 42 is a marker: for a bitmap, a group start and a group end the getter returns
    // false and must leave the caller's variable alone, which the check for 42 below proves.
    c = 42;
    EXPECT_FALSE(get_object_colour(b, c));
    EXPECT_FALSE(get_object_colour(gs, c));
    EXPECT_FALSE(get_object_colour(ge, c));
    EXPECT_EQ(c, 42u);

    // A group end has no record: the current layer; a stored 0 reads as 1.
    state.layers.current_layer = 9;
    state.layers.current_sub_layer = 8;
    EXPECT_EQ(get_object_layer(ge), 9);
    EXPECT_EQ(get_object_sub_layer(ge), 8);
    // The zeros are written straight into the record, because the line was created with layer 3
    // and sub-layer 4.
    record_at<TLineData>(l)->layer = 0;
    record_at<TLineData>(l)->sub_layer = 0;
    EXPECT_EQ(get_object_layer(l), 1);
    EXPECT_EQ(get_object_sub_layer(l), 1);
    // Out of range positions get the defaults, never a crash.
    EXPECT_EQ(get_object_layer(0), 9);
    EXPECT_EQ(get_object_line_style(store.object_count + 5), 1);
}

TEST_F(AttributesTest, GuideLines) {
    // Whether a line is a guide follows from the style it was created with: 55 makes one, 70 does
    // not. The first line is still a guide after the current style has moved on to 70.
    state.attributes.current_line_style = 55;
    const int32_t guide = line(0, 0, 1, 1);
    state.attributes.current_line_style = 70;
    const int32_t plain = line(0, 0, 1, 1);
    EXPECT_TRUE(is_guide_line(guide));
    EXPECT_FALSE(is_guide_line(plain));
}

// A hatch is kept in the line style as -(style + 100), so 3 and -103 belong together, and a filled
// -5 becomes -105. Style 0 is treated as 1 and gives -101, as does -100, while -120 already lies
// in the range and stays. The largest style that fits is 28, giving -128, the lowest value of a
// signed byte; 29 would need -129 and is refused.
TEST_F(AttributesTest, HatchMovesTheStyleIntoTheHatchedRange) {
    struct Case { int8_t style; int8_t want; bool accepted; };
    for (Case c : {Case{3, -103, true}, Case{-5, -105, true}, Case{-120, -120, true}, Case{28, -128, true},
                   Case{-28, -128, true}, Case{0, -101, true}, Case{-100, -101, true}, Case{29, 29, false},
                   Case{-29, -29, false}, Case{55, 55, false}}) {
        state.attributes.current_line_style = c.style;
        const int32_t a = arc();
        // The cast makes a failure message show a number, since an int8_t is streamed as a
        // character.
        EXPECT_EQ(set_shape_hatch(a, "ANSI31"), c.accepted) << int(c.style);
        EXPECT_EQ(get_object_line_style(a), c.want) << int(c.style);
        // A refused hatch must leave the name empty as well as the style unchanged, so that the
        // two never disagree.
        EXPECT_EQ(get_shape_hatch(a), c.accepted ? "ANSI31" : "") << int(c.style);
    }
}

TEST_F(AttributesTest, EmptyHatchNameOnlyClearsTheName) {
    state.attributes.current_line_style = 3;
    const int32_t a = arc();
    ASSERT_TRUE(set_shape_hatch(a, "X"));
    // The call succeeds and the name goes, but the style stays at -103. Getting the outline style
    // 3 back is the work of set_shape_unfilled.
    EXPECT_TRUE(set_shape_hatch(a, ""));
    EXPECT_EQ(get_shape_hatch(a), "");
    EXPECT_EQ(get_object_line_style(a), -103);
}

TEST_F(AttributesTest, HatchWhileReadingKeepsTheStyleOfPolygonsAndSplines) {
    const int32_t poly = polygon_of_kind(kind_polygon);
    const int32_t spline = polygon_of_kind(kind_spline);
    const int32_t a = arc();
    const int32_t bz = bezier();
    const int32_t grad = polygon_of_kind(kind_gradient);
    // The flag is raised after the shapes exist, so it affects the hatch calls alone. The name is
    // stored for all four, but only the arc and the bezier move from 2 to -102.
    state.ops.file_reading = 1;
    for (int32_t p : {poly, spline, a, bz}) EXPECT_TRUE(set_shape_hatch(p, "H"));
    EXPECT_EQ(get_object_line_style(poly), 2);
    EXPECT_EQ(get_object_line_style(spline), 2);
    EXPECT_EQ(get_object_line_style(a), -102);
    EXPECT_EQ(get_object_line_style(bz), -102);
    EXPECT_EQ(get_shape_hatch(poly), "H");
    // A gradient area takes no hatch: the call returns false and the name stays empty.
    EXPECT_FALSE(set_shape_hatch(grad, "H"));
    EXPECT_EQ(get_shape_hatch(grad), "");
}

TEST_F(AttributesTest, FillAndUnfill) {
    state.attributes.current_line_style = 3;
    const int32_t a = arc();
    const int32_t bz = bezier();
    const int32_t sp = polygon_of_kind(kind_spline);
    const int32_t poly = polygon_of_kind(kind_polygon);
    // Filling is stored as the negated line style, so 3 becomes -3 for the arc, the bezier and the
    // spline.
    for (int32_t p : {a, bz, sp, poly}) set_shape_filled(p);
    EXPECT_EQ(get_object_line_style(a), -3);
    EXPECT_EQ(get_object_line_style(bz), -3);
    EXPECT_EQ(get_object_line_style(sp), -3);
    EXPECT_EQ(get_object_line_style(poly), 3);  // polygons fill by other means
    for (int32_t p : {a, bz, sp}) set_shape_unfilled(p);
    EXPECT_EQ(get_object_line_style(a), 3);
    // A bezier does not regain its former style: -3 becomes 1, whereas the arc and the spline turn
    // -3 back into 3.
    EXPECT_EQ(get_object_line_style(bz), 1);
    EXPECT_EQ(get_object_line_style(sp), 3);

    // Zero has no negative counterpart, so an arc of style 0 keeps 0 when it is filled.
    state.attributes.current_line_style = 0;
    const int32_t zero = arc();
    set_shape_filled(zero);
    EXPECT_EQ(get_object_line_style(zero), 0);

    // A hatched shape gives back its outline style; -128 does not wrap.
    record_at<tbogendaten>(a)->line_style = -128;
    set_shape_unfilled(a);
    EXPECT_EQ(get_object_line_style(a), 28);
    // Unfilling has left 28 in the record, so -128 is written again. Filling a hatched shape must
    // not disturb its hatch.
    record_at<tbogendaten>(a)->line_style = -128;
    set_shape_filled(a);
    EXPECT_EQ(get_object_line_style(a), -128);
}

TEST_F(AttributesTest, ShapeAttributesRoundTripPerKind) {
    const int32_t shapes[] = {arc(), polygon_of_kind(kind_polygon), bezier(), polygon_of_kind(kind_spline)};
    for (int32_t p : shapes) {
        set_shape_border_flag(p, 1);
        set_shape_border_colour(p, rgb(4, 5, 6));
        set_shape_texture(p, 12, 40);
        set_shape_transparency(p, 70);
        EXPECT_EQ(get_shape_border_flag(p), 1) << int(get_object_kind(p));
        EXPECT_EQ(get_shape_border_colour(p), rgb(4, 5, 6));
        // Both variables start with values that differ from the expected ones, so the checks show
        // that the getter really wrote them.
        int16_t texture = -1;
        uint8_t percent = 0;
        get_shape_texture(p, texture, percent);
        EXPECT_EQ(texture, 12);
        EXPECT_EQ(percent, 40);
        // A negative texture and a zero percent keep what is stored.
        set_shape_texture(p, -1, 0);
        get_shape_texture(p, texture, percent);
        EXPECT_EQ(texture, 12);
        EXPECT_EQ(percent, 40);
        EXPECT_EQ(get_shape_transparency(p), 70);
    }
    // Gradient areas take a transparency only; lines none of these.
    const int32_t g = polygon_of_kind(kind_gradient);
    const int32_t l = line(0, 0, 1, 1);
    // The setters accept these kinds without complaint and store nothing, and the getters then
    // answer 0.
    for (int32_t p : {g, l}) {
        set_shape_border_flag(p, 1);
        set_shape_border_colour(p, 7);
        set_shape_texture(p, 3, 50);
        EXPECT_EQ(get_shape_border_flag(p), 0);
        EXPECT_EQ(get_shape_border_colour(p), 0u);
    }
    set_shape_transparency(g, 30);
    set_shape_transparency(l, 30);
    EXPECT_EQ(get_shape_transparency(g), 30);
    EXPECT_EQ(get_shape_transparency(l), 0);

    // A stored percent of 0 is delivered as 100.
    const int32_t fresh = arc();
    int16_t texture = -1;
    uint8_t percent = 0;
    get_shape_texture(fresh, texture, percent);
    EXPECT_EQ(texture, 0);
    EXPECT_EQ(percent, 100);
}

// Of two arcs one gets transparency 10. While its step is -1 the flag stays 0, and back at step 1
// the flag turns 1. The update is called before each check, so the test does not rely on the
// setter to refresh the flag.
TEST_F(AttributesTest, TransparencyPresentCountsLiveShapesOnly) {
    const int32_t a = arc();
    arc();
    update_transparency_present();
    EXPECT_EQ(state.document.transparency_present, 0);
    set_shape_transparency(a, 10);
    set_object_step(a, -1);  // undone
    update_transparency_present();
    EXPECT_EQ(state.document.transparency_present, 0);
    set_object_step(a, 1);
    update_transparency_present();
    EXPECT_EQ(state.document.transparency_present, 1);
}

// One byte holds both the type and the two flags. Up to 50 the code is the type itself; from 51 to
// 150 it means HLS with type code - 50; above 150 it means HLS with the hue running the other way
// and type code - 150. So 150 gives type 100 and 151 gives type 1, and the cases sit on both sides
// of each border.
TEST_F(AttributesTest, GradientCodes) {
    struct Case { uint8_t code, type; bool hls, hue; };
    for (Case c : {Case{160, 10, true, true}, Case{151, 1, true, true}, Case{150, 100, true, false},
                   Case{100, 50, true, false}, Case{51, 1, true, false}, Case{50, 50, false, false},
                   Case{0, 0, false, false}}) {
        const TGradientKind k = decode_gradient_code(c.code);
        EXPECT_EQ(k.type, c.type) << int(c.code);
        EXPECT_EQ(k.hls, c.hls) << int(c.code);
        EXPECT_EQ(k.hue_other_way, c.hue) << int(c.code);
    }
    const int32_t g = polygon_of_kind(kind_gradient);
    set_gradient_kind(g, 4, true, true);
    TGradientKind k;
    ASSERT_TRUE(get_gradient_kind(g, k));
    EXPECT_EQ(k.type, 4);
    EXPECT_TRUE(k.hls);
    EXPECT_TRUE(k.hue_other_way);
    // The hue direction is stored only with HLS.
    set_gradient_kind(g, 4, false, true);
    ASSERT_TRUE(get_gradient_kind(g, k));
    EXPECT_FALSE(k.hls);
    EXPECT_FALSE(k.hue_other_way);

    const int32_t a = arc();
    // Filled with a recognisable type beforehand: for an object that is no gradient area the
    // getter returns false and leaves the 9 in place.
    k = {9, true, false};
    EXPECT_FALSE(get_gradient_kind(a, k));
    EXPECT_EQ(k.type, 9);

    TColor first = 0, second = 0;
    ASSERT_TRUE(get_gradient_colours(g, first, second));
    EXPECT_EQ(first, rgb(1, 1, 1));
    EXPECT_EQ(second, rgb(2, 2, 2));
}

TEST_F(AttributesTest, DrawColourHighlightAndOwnColours) {
    state.sheet.pen_colours[5] = rgb(0, 0, 99);
    const int32_t l = line(0, 0, 1, 1);
    // With this at 1 an object shows its own colour. At 0 the line would take the colour of pen 5,
    // set above to a different value so that a mix-up shows.
    state.display.use_pen_widths = 1;
    set_object_selected(l, 1);
    state.display.marked_colour_choice = 3;  // "Nicht einfärben"
    EXPECT_EQ(get_object_draw_colour(l), rgb(10, 20, 30));
    struct Case { uint8_t choice; TColor colour; };
    // Choices 0 to 2 each replace the colour of a selected object by a fixed one, while choice 3
    // above left it alone.
    for (Case c : {Case{0, 255}, Case{1, 32768}, Case{2, 16711680}}) {
        state.display.marked_colour_choice = c.choice;
        EXPECT_EQ(get_object_draw_colour(l), c.colour);
    }
    // Objects keep their colours while a DXF file is written.
    state.ops.dxf_export_running = 1;
    EXPECT_EQ(get_object_draw_colour(l), rgb(10, 20, 30));
    state.ops.dxf_export_running = 0;

    // The secondary mark highlights only while the selection window is shown.
    set_object_selected(l, 0);
    set_object_mark(l, 1);
    EXPECT_EQ(get_object_draw_colour(l), rgb(10, 20, 30));
    state.display.show_selection_window = 1;
    EXPECT_EQ(get_object_draw_colour(l), 16711680u);
}

TEST_F(AttributesTest, DrawColourFromPens) {
    state.sheet.pen_colours[4] = rgb(0, 99, 0);
    state.attributes.current_pen = 4;
    const int32_t l = line(0, 0, 1, 1);
    // Now the pen decides: the line gets the table entry of pen 4 in place of its own rgb(10, 20,
    // 30).
    state.display.use_pen_widths = 0;
    EXPECT_EQ(get_object_draw_colour(l), rgb(0, 99, 0));
    state.tool.tool_state = 120;  // information pick
    EXPECT_EQ(get_object_draw_colour(l), rgb(10, 20, 30));
    // A running redraw outranks the pick. tool_state is still 120, yet the pen colour comes back.
    state.ops.redraw_running = 1;
    EXPECT_EQ(get_object_draw_colour(l), rgb(0, 99, 0));
    // A pen number beyond the table does not read past it.
    record_at<TLineData>(l)->pen = 200;
    EXPECT_EQ(get_object_draw_colour(l), state.sheet.pen_colours[0]);
}

TEST_F(AttributesTest, GreyingOfInactiveLayersAndSubLayers) {
    state.display.use_pen_widths = 1;
    state.layers.current_layer = 3;
    const int32_t on3 = line(0, 0, 1, 1);
    state.layers.current_layer = 2;
    state.layers.current_sub_layer = 5;
    const int32_t on2sub5 = line(0, 0, 1, 1);
    // From here layer 2 and sub-layer 1 are current: the first line lies on another layer, the
    // second on the current layer but on sub-layer 5.
    state.layers.current_sub_layer = 1;

    state.layers.grey_inactive_layers = 1;
    EXPECT_EQ(get_object_draw_colour(on3), inactive_grey);
    EXPECT_EQ(get_object_draw_colour(on2sub5), rgb(10, 20, 30));
    // Printing switches the greying off, so paper shows the real colours whatever layer is
    // current.
    state.ops.printing_active = 1;
    EXPECT_EQ(get_object_draw_colour(on3), rgb(10, 20, 30));
    state.ops.printing_active = 0;

    state.layers.grey_inactive_layers = 0;
    state.layers.grey_inactive_sub_layers = 1;
    EXPECT_EQ(get_object_draw_colour(on2sub5), rgb(10, 20, 30));  // layer 2 has no sub-layers
    // Sub-layer greying takes hold once the layer has a named sub-layer. The name goes to
    // sub-layer 2, neither the line's 5 nor the current 1, so one name anywhere in the layer is
    // enough here.
    state.layers.sub_layer_names[2][2] = "Zweite";
    EXPECT_EQ(get_object_draw_colour(on2sub5), inactive_grey);
    state.layers.current_sub_layer = 5;
    EXPECT_EQ(get_object_draw_colour(on2sub5), rgb(10, 20, 30));
}

TEST_F(AttributesTest, BorderAndGradientDrawColours) {
    state.display.use_pen_widths = 1;
    const int32_t a = arc();
    set_shape_border_colour(a, rgb(7, 7, 7));
    EXPECT_EQ(get_shape_border_draw_colour(a), rgb(7, 7, 7));
    set_object_selected(a, 1);
    state.display.marked_colour_choice = 3;
    EXPECT_EQ(get_shape_border_draw_colour(a), rgb(7, 7, 7));
    // The border follows the same highlight choice as the object's own colour: 3 keeps it, 1
    // replaces it.
    state.display.marked_colour_choice = 1;
    EXPECT_EQ(get_shape_border_draw_colour(a), 32768u);
    // The border greys even while a DXF file is written; printing stops it.
    set_object_selected(a, 0);
    state.layers.grey_inactive_layers = 1;
    // The arc was made on layer 3, so making layer 1 current turns it inactive.
    state.layers.current_layer = 1;
    state.ops.dxf_export_running = 1;
    EXPECT_EQ(get_shape_border_draw_colour(a), inactive_grey);
    state.ops.printing_active = 1;
    EXPECT_EQ(get_shape_border_draw_colour(a), rgb(7, 7, 7));
    state.ops.printing_active = 0;
    state.ops.dxf_export_running = 0;

    // Greying is still on from above, so layer 3 must be current again before the gradient can
    // show its own colours.
    state.layers.current_layer = 3;
    const int32_t g = polygon_of_kind(kind_gradient);
    TColor first = 0, second = 0;
    get_gradient_draw_colours(g, first, second);
    EXPECT_EQ(first, rgb(1, 1, 1));
    EXPECT_EQ(second, rgb(2, 2, 2));
    // The highlight choice is still 1. Both ends get the same colour, so a marked area appears
    // uniform, and greying below works the same way.
    set_object_selected(g, 1);
    get_gradient_draw_colours(g, first, second);
    EXPECT_EQ(first, 32768u);
    EXPECT_EQ(second, 32768u);
    set_object_selected(g, 0);
    state.layers.current_layer = 1;
    get_gradient_draw_colours(g, first, second);
    EXPECT_EQ(first, inactive_grey);
    EXPECT_EQ(second, inactive_grey);
}

TEST_F(AttributesTest, RefreshDimensionSettings) {
    state.layers.current_layer = 6;
    const int32_t d = stamped(test::add_view_dimension(2, 0, {0, 0}, {10, 0}, {0, 0}, {10, 0}, {0, 0}));
    // The scales, offset, tolerances and edited text are set after the dimension exists, so what
    // the record holds below comes from the refresh and not from creation.
    state.layers.layer_scales[6] = 50;
    state.sheet.drawing_scale = 100;
    state.sheet.display_unit_factor = 0.001;
    state.dimension.dim_text_offset = {12, 34};
    state.attributes.dimension_settings.upper_tolerance = "+0,1";
    state.attributes.dimension_settings.lower_tolerance = "-0,2";
    // The text uses a decimal comma. The expected 1250 is 62.5 / 50 / 0.001, using the scale of
    // layer 6; the sheet's scale of 100 would give 625.
    state.dimension.dimension_edited_value_text = "62,5";
    refresh_dimension_settings(d);
    const tmessdaten& rec = *record_at<tmessdaten>(d);
    EXPECT_EQ(rec.text_offset, (TPointD{12, 34}));
    EXPECT_DOUBLE_EQ(std::stod(rec.number_text), 1250);
    EXPECT_EQ(rec.upper_tolerance, "+0,1");
    EXPECT_EQ(rec.lower_tolerance, "-0,2");
    // The sheet's own scale must be unchanged afterwards, although the value was worked out with
    // that of the layer.
    EXPECT_EQ(state.sheet.drawing_scale, 100);

    // Empty text, zero and text that is no number each leave the number text empty. The first
    // round removes the 1250 from above, so the record is really cleared.
    for (const char* text : {"", "0", "keine Zahl"}) {
        state.dimension.dimension_edited_value_text = text;
        refresh_dimension_settings(d);
        EXPECT_EQ(record_at<tmessdaten>(d)->number_text, "") << text;
    }
}

// The group's box comes from the real extents of its live members: a member
// left out or a dead or outside object taken in shows in the box.
using GroupBoxTest = AttributesTest;

// The alias gives this test the same fixture under a suite name of its own. The box joins (0,
// 0)-(10, 5) with (20, -3)-(25, 1) from the inner group, giving x from 0 to 25 and y from -3 to 5.
// The line before the group would pull the minimum to -100 and the dead one would push the maximum
// to 600.
TEST_F(GroupBoxTest, BoxOfANestedGroupsLiveMembers) {
    const int32_t before = line(-100, -100, -90, -90);
    const int32_t gs = group_start();
    const int32_t a = line(0, 0, 10, 5);
    const int32_t inner = group_start();
    const int32_t b = line(20, -3, 25, 1);
    const int32_t inner_end = group_end();
    const int32_t dead = line(500, 500, 600, 600);
    set_object_step(dead, 0);
    const int32_t ge = group_end();
    // One object outside the group and the group end are selected beforehand, because the update
    // must hand back a selection it did not make itself.
    set_object_selected(before, 1);
    set_object_selected(ge, 1);

    // The update is called with the position of the group end, and the box is then read from the
    // group start.
    update_group_box(ge);

    (void)a;
    (void)b;
    (void)inner;
    (void)inner_end;
    TBox box;
    ASSERT_TRUE(get_group_box(gs, box));
    EXPECT_EQ(box.min_x, 0);
    EXPECT_EQ(box.min_y, -3);
    EXPECT_EQ(box.max_x, 25);
    EXPECT_EQ(box.max_y, 5);
    // The selection is back as it was.
    for (int32_t p = 1; p <= store.object_count; ++p)
        EXPECT_EQ(is_object_selected(p), p == before || p == ge) << p;
    EXPECT_EQ(state.ops.group_box_update_running, 0);
}

TEST_F(GroupBoxTest, AWalkThatFindsNoGroupStartWritesNothing) {
    const int32_t gs = group_start();
    record_at<tgruppendaten>(gs)->min_x = 77;
    // The walk goes back from the group end in search of a live start. It passes this one, reaches
    // the front without a match, and the 77 must survive.
    set_object_step(gs, -1);  // undone: not the start of this group
    line(0, 0, 10, 10);
    const int32_t ge = group_end();
    update_group_box(ge);
    EXPECT_EQ(record_at<tgruppendaten>(gs)->min_x, 77);
    // A group end at position 1 walks nowhere.
    test::reset_model();
    // The reset replaces the state prepared by SetUp, so the undo step has to be set again before
    // an object is stamped.
    store.undo_step_current = 1;
    update_group_box(group_end());
    // There is nothing to compare here; the test passes if the call returns.
    SUCCEED();
}

TEST_F(GroupBoxTest, ImportClosingLeavesTheMembersSelected) {
    const int32_t gs = group_start();
    record_at<tgruppendaten>(gs)->min_x = 77;
    const int32_t a = line(0, 0, 10, 10);
    const int32_t dead = line(5, 5, 6, 6);
    set_object_step(dead, 0);
    const int32_t ge = group_end();
    // With this flag up the update selects what lies between the two ends, dead objects included,
    // and writes no box, so the 77 stays. The call also takes the flag down, so it holds for a
    // single closing.
    state.ops.import_group_closing = 1;
    update_group_box(ge);
    EXPECT_TRUE(is_object_selected(a));
    EXPECT_TRUE(is_object_selected(dead));
    EXPECT_FALSE(is_object_selected(gs));
    EXPECT_FALSE(is_object_selected(ge));
    EXPECT_EQ(record_at<tgruppendaten>(gs)->min_x, 77);
    EXPECT_EQ(state.ops.import_group_closing, 0);
}

TEST_F(AttributesTest, ChainOfLinesThroughThePickedOne) {
    state.view.zoom_factor = 2;
    state.view.view_origin = {100, 200};
    // Drawing units A(100,200) B(120,200) C(120,240) D(140,240), given as view
    // pixels (d - origin) / 2; the buffer takes them in drawing units, whatever the view.
    line(0, 0, 10, 0);
    const int32_t middle = line(10, 0, 10, 20);
    line(10, 20, 20, 20);
    const int32_t other = line(50, 50, 60, 60);
    // The pick is the middle line, so the chain has to grow at both ends and still come out in
    // order from A to D.
    state.selection.first_picked_pos = middle;
    chain_lines_to_point_buffer();
    // Each line contributes both its ends, so three lines give six points and the joints B and C
    // appear twice.
    ASSERT_EQ(store.point_count, 6);
    const double want_x[] = {100, 120, 120, 120, 120, 140};
    const double want_y[] = {200, 200, 200, 240, 240, 240};
    for (int i = 0; i < 6; ++i) {
        EXPECT_DOUBLE_EQ(store.point_buffer_x[size_t(i)], want_x[i]) << i;
        EXPECT_DOUBLE_EQ(store.point_buffer_y[size_t(i)], want_y[i]) << i;
    }
    for (int32_t p = 1; p <= 3; ++p) EXPECT_TRUE(is_object_selected(p));
    EXPECT_FALSE(is_object_selected(other));
}

// The undone middle line was the sole link between the other two. The chain therefore stops after
// the first line with its two points, and the live third line is not reached.
TEST_F(AttributesTest, UndoneLinesBreakTheChain) {
    const int32_t first = line(0, 0, 10, 0);
    const int32_t undone = line(10, 0, 10, 20);
    line(10, 20, 20, 20);
    set_object_step(undone, -1);
    state.selection.first_picked_pos = first;
    chain_lines_to_point_buffer();
    EXPECT_EQ(store.point_count, 2);
    EXPECT_FALSE(is_object_selected(undone));
}

TEST_F(AttributesTest, ExplodePolygonIntoLines) {
    state.view.zoom_factor = 2;
    state.view.view_origin = {100, 200};
    for (TPointD p : {TPointD{0, 0}, TPointD{10, 0}, TPointD{10, 10}, TPointD{0, 10}, TPointD{0, 0}})
        point_buffer_append(p.x, p.y);
    const int32_t poly = stamped(test::add_view_polygon());
    // Raised after the polygon was made, so the new lines can be told apart by step 3.
    store.undo_step_current = 3;
    const uint8_t current_pen = state.attributes.current_pen;
    // In order the braces hold pen, line style, colour and sub-layer, as the checks in the loop
    // show. Five points with the last equal to the first give four lines, placed directly behind
    // the polygon, which keeps its position.
    explode_polygon_to_lines(poly, {7, 4, 255, 2});
    ASSERT_EQ(store.object_count, poly + 4);
    double x1, y1, x2, y2;
    // The second line is the edge from (10, 0) to (10, 10) in view pixels. Doubled and moved by
    // the origin it runs from (120, 200) to (120, 220).
    ASSERT_TRUE(get_line_points(poly + 2, x1, y1, x2, y2));
    EXPECT_EQ(x1, 120);
    EXPECT_EQ(y1, 200);
    EXPECT_EQ(x2, 120);
    EXPECT_EQ(y2, 220);
    for (int32_t p = poly + 1; p <= poly + 4; ++p) {
        EXPECT_EQ(get_object_kind(p), kind_line);
        EXPECT_EQ(get_object_step(p), 3);
        EXPECT_EQ(get_object_prev_step(p), 0);
        // In the look given; the current attributes of new objects stay.
        EXPECT_EQ(get_object_pen(p), 7);
        EXPECT_EQ(get_object_line_style(p), 4);
        EXPECT_EQ(get_object_sub_layer(p), 2);
        TColor colour = 0;
        get_object_colour(p, colour);
        EXPECT_EQ(colour, TColor(255));
    }
    // The lines were made with pen 7, but the pen for later objects must still be the one saved
    // before the call.
    EXPECT_EQ(state.attributes.current_pen, current_pen);
    // Nothing for fewer than two points or another kind.
    const int32_t count = store.object_count;
    explode_polygon_to_lines(poly + 1, {});
    EXPECT_EQ(store.object_count, count);
}

}  // namespace
