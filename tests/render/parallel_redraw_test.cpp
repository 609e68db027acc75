// The whole-view redraw in bands on several threads against the drawing on
// one thread: the same picture to the pixel, for every kind of object.

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include <QImage>

#include "crafted_pictures.h"
#include "model/edits/creators.h"
#include "model/state/state.h"
#include "model/store/attributes.h"
#include "model/store/object_store.h"
#include "model/store/spatial_index.h"
#include "platform/diagnostics.h"
#include "platform/qt_canvas.h"
#include "render/render_threads.h"
#include "render/renderer.h"
#include "render/strokes.h"
#include "creator_attributes.h"
#include "test_support.h"
#include "view_lines.h"

using namespace zk;

namespace {

// Size in pixels of the picture that redraw() draws. every_kind() places its objects relative to
// it: x stays below 380 while sizes reach 60, so some objects run past the right edge at 420 and
// clipping there is compared too.
constexpr int picture_width = 420, picture_height = 300;

// The store is filled once per test, and redraw() then draws that same store into a fresh image
// for a given thread count. The one-thread image is the reference, and the others are compared
// with it pixel by pixel. Model, view state, stroke state and redraw settings are all globals, so
// a test must not add or change objects between the redraws it compares.
class ParallelRedrawTest : public ::testing::Test {
protected:
    void SetUp() override {
        test::reset_model();
        store.undo_step_current = 1;
        state.layers.current_layer = 1;
        state.layers.current_sub_layer = 1;
        state.layers.layer_active_sub_layer[1] = 1;
        state.attributes.current_pen = 0;
        state.display.use_pen_widths = 1;
        state.sheet.pen_widths.fill(2500);
        // Pen 3 is eight times as wide as the other pens. every_kind() gives its lines pens 0 to 3
        // at random, so wide strokes get mixed in among thin ones.
        state.sheet.pen_widths[3] = 20000;
        // Kept as a whole because the tests overwrite the thread count, the object threshold and
        // the counters of this global. TearDown() puts it back so that later tests in the same
        // program start from the settings they expect.
        saved = parallel_redraw;
    }
    void TearDown() override { parallel_redraw = saved; }

    // Passes the position through, so a creator call can be wrapped in place. A position of 0 or
    // less fails the test and is not stamped. The check is an EXPECT because gtest allows ASSERT
    // only in functions that return void.
    static int32_t stamped(int32_t p) {
        EXPECT_GT(p, 0);
        if (p > 0) stamp_new_object(p);
        return p;
    }
    // Replaces the points in the shared buffer. The polygon, spline and gradient creators get no
    // points as arguments, so this has to run right before each of them; without the clear, the
    // points of the previous outline would stay in front of the new ones.
    static void outline(const std::vector<TPointD>& pts) {
        point_buffer_clear();
        for (TPointD q : pts) point_buffer_append(q.x, q.y);
    }

    // Objects of every kind, many of them across the bands' edges; every
    // seventh one selected.
    static void every_kind(int copies) {
        // A fixed seed gives the same sequence of numbers on each run, so a failing picture can be
        // drawn again.
        std::mt19937 random(99);
        // All coordinates come from this one generator, so adding or moving a call shifts every
        // later object.
        auto at = [&](double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(random); };
        QImage picture(6, 4, QImage::Format_RGB32);
        // Red follows the column (0 to 200) and green the row (0 to 180), so no two of the 24
        // pixels are alike and a picture sampled one pixel off in one band shows up in the
        // comparison.
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 6; ++x) picture.setPixel(x, y, qRgb(40 * x, 60 * y, 200));
        TextStyleBytes bold;
        bold.bold = 1;
        for (int i = 0; i < copies; ++i) {
            const double x = at(0, picture_width - 40), y = at(0, picture_height - 40), s = at(10, 60);
            // Channels stay at 199 or less, so a solid object can't be white and get lost to
            // inked_pixels(). The three arguments may be evaluated in any order, so colours can
            // differ between compilers; this does no harm, since both pictures come from the same
            // stored objects.
            const TColor colour = rgb(uint8_t(random() % 200), uint8_t(random() % 200), uint8_t(random() % 200));
            // Lines: solid, dashed, guide, endless guide, brush look; wall and hatch lines.
            for (int8_t style : {int8_t(1), int8_t(2), int8_t(5), int8_t(11), int8_t(52)}) {
                // The five styles share their end points and lie on top of each other, so a band
                // that drew them in another order would give other pixels.
                const int32_t p = stamped(add_line_object(test::line_in(colour), x, y, x + s * 1.3, y + s * 0.7));
                // The style goes into the finished record, since line_in() is given only the
                // colour.
                record_at<TLineData>(p)->line_style = style;
                record_at<TLineData>(p)->pen = uint8_t(random() % 4);
            }
            // With 12 copies this happens for i = 0, 5 and 10. The two points only 3 and 7 units
            // apart give the line its direction.
            if (i % 5 == 0) {
                const int32_t endless = stamped(add_line_object(test::line_in(colour), x, y, x + 3, y + 7));
                record_at<TLineData>(endless)->line_style = 61;
            }
            stamped(test::add_view_wall_line(colour, x, y + s, x + s, y + s));
            stamped(test::add_view_hatch_line(colour, x, y, x + s / 2, y + s));
            // Arcs: open, dashed, filled, transparent.
            state.attributes.current_line_style = 1;
            stamped(test::add_view_arc(colour, x + s / 2, y + s / 2, s / 2, s / 3, 30, 300, 15));
            state.attributes.current_line_style = 3;
            stamped(test::add_view_arc(colour, x + s / 2, y + s / 2, s / 3, s / 3, 0, 360, 0));
            // Style -1 makes the shape filled, here and for the polygons below. It stays in force
            // until the next assignment, so the order of these blocks matters.
            state.attributes.current_line_style = -1;
            const int32_t disc = stamped(test::add_view_arc(colour, x + s, y, s / 3, s / 4, 0, 360, 0));
            // Discs 0, 3, 6 and 9 of 12 become transparent. What lies beneath then shows through,
            // so a disc drawn twice in one band would come out darker or lighter.
            if (i % 3 == 0) set_shape_transparency(disc, 120);
            // Polygons: open, filled, transparent, hatched, bordered.
            state.attributes.current_line_style = 1;
            outline({{x, y}, {x + s, y + s / 4}, {x + s / 2, y + s}, {x - s / 4, y + s / 2}});
            stamped(test::add_view_polygon());
            state.attributes.current_line_style = -1;
            // add_view_polygon() takes no colour, so the colour is handed over through the state.
            state.attributes.current_colour = colour;
            // The first point is repeated as the fifth to close the square.
            outline({{x, y}, {x + s, y}, {x + s, y + s}, {x, y + s}, {x, y}});
            const int32_t filled = stamped(test::add_view_polygon());
            if (i % 2) set_shape_transparency(filled, 90);
            outline({{x + 5, y + 5}, {x + s, y + 10}, {x + s / 2, y + s}, {x + 5, y + 5}});
            // Style -1 and the colour set for the square still apply here; the hatch and the blue
            // border are added to the finished shape.
            const int32_t hatched = stamped(test::add_view_polygon());
            set_shape_hatch(hatched, "Windows-Standard 1");
            set_shape_border_flag(hatched, 1);
            set_shape_border_colour(hatched, rgb(0, 0, 255));
            // Curves.
            state.attributes.current_line_style = 1;
            stamped(test::add_view_bezier(colour, {x, y}, {x + s / 3, y - s / 2}, {x + 2 * s / 3, y + s / 2}, {x + s, y}));
            outline({{x, y + s}, {x + s / 4, y}, {x + s / 2, y + s}, {x + s, y + s / 2}});
            state.attributes.current_line_style = 4;
            stamped(test::add_view_spline());
            // Gradients, one of them transparent.
            outline({{x, y}, {x + s, y}, {x + s, y + s / 2}, {x, y + s / 2}, {x, y}});
            // The kind runs from 1 to 6 and starts over, so 12 copies draw each kind twice. Copies
            // 1, 5 and 9 are made transparent below.
            const int32_t gradient = stamped(test::add_view_gradient(uint8_t(1 + i % 6), colour, rgb(250, 250, 0), i % 2, false));
            if (i % 4 == 1) set_shape_transparency(gradient, 100);
            // Texts: plain, bold and turned; a flowing text.
            stamped(test::add_view_text("Raum " + std::to_string(i), "Arial", x, y + s, 6, 6, float(i % 4) * 30, i % 2 ? bold : TextStyleBytes{}, colour));
            // Lines count from 1, and each style string holds one digit per character: ten for
            // "Zeile eins", four for "zwei". Change a text and its style string must change with
            // it.
            state.text.text_lines[1] = "Zeile eins";
            state.text.text_line_styles[1] = std::string(10, '0');
            state.text.text_lines[2] = "zwei";
            state.text.text_line_styles[2] = std::string(4, '1');
            stamped(test::add_view_flowing_text("Arial", 2, x, y, 60, 5, 0, 0, colour, rgb(0, 200, 0), 0, 0, 0, 100));
            // Flowing texts centred and right-aligned, turned, spaced, with a
            // 3D fan or a gradient, and one whose first line names a variable.
            stamped(test::add_view_flowing_text("Arial", 2, x, y + s / 2, 70, 4, float(i % 3) * 20, uint8_t(1 + i % 2),
                                                colour, rgb(200, 0, 0), uint8_t(i % 3 == 0 ? 1 : i % 3 == 1 ? 52 : 0),
                                                uint8_t(i % 4 == 2 ? 1 + i % 8 : 0), 30, uint8_t(100 + 25 * (i % 3))));
            // Only the first line is replaced; the second still holds "zwei" from above. Odd
            // copies name cell 30, even ones cell 29.
            state.text.text_lines[1] = drawing_info_cell(i % 2 ? 30 : 29, 0);
            state.text.text_line_styles[1] = "";
            stamped(test::add_view_flowing_text("Arial", 2, x + s / 3, y, 50, 5, 0, 0, colour, 0, 0, 0, 0, 0));
            // Dimensions of every kind, in decimal, architect and centimetre
            // numbers, with tolerances, edited numbers and terminators of each kind.
            TVermassOpt& d = state.attributes.dimension_settings;
            // This reference writes straight into the program's settings, which outlast the loop
            // round. Each option is therefore assigned in each round, even when it is empty, or it
            // would keep the value of the copy before.
            d.number_format = uint8_t(std::array{2, 4, 5, 0}[size_t(i % 4)]);
            d.upper_tolerance = i % 3 == 0 ? "0,2" : "";
            // Copies 0 and 6 get both tolerances, 3 and 9 only the upper one, and the rest none,
            // so the three layouts of a number all occur.
            d.lower_tolerance = i % 6 == 0 ? "-0,1" : "";
            d.plus_minus_sign = uint8_t(i % 2);
            d.terminator_kind = uint8_t(i % 4);
            d.filled_terminators = uint8_t(i % 3 == 1);
            d.text_position = uint8_t(i % 3);
            d.show_unit = uint8_t(i % 5 == 0);
            d.degree_sign = 1;
            // Copies 3 and 8 get a typed-in number instead of the measured one.
            state.tool.measure_text = i % 5 == 3 ? "12,5" : "";
            stamped(test::add_view_dimension(2, colour, {x, y + 20}, {x + s, y + 20}, {x, y + 30}, {x + s, y + 30}, {0, 0}));
            // Cleared right away, so that the edited number belongs to the dimension of kind 2
            // only and not to those that follow.
            state.tool.measure_text.clear();
            // Kinds 3 to 6 take turns here, 7 to 9 and 12 to 13 further down. Four copies are thus
            // enough to see each kind from 2 to 13. Kind 6 (i % 4 == 3) is the one that also
            // passes a last point of its own.
            stamped(test::add_view_dimension(uint8_t(3 + i % 4), colour, {x, y + s}, {x + s, y + s * 0.8}, {x, y + s / 2},
                                             {x + s, y + s / 2}, i % 4 == 3 ? TPointD{x + 5, y + s + 15} : TPointD{}));
            stamped(test::add_view_dimension(uint8_t(7 + i % 3), colour, {x, y}, {x + s / 2, y + s / 3},
                                             {x + s / 2, y - s / 3}, {x + s, y - s / 3}, {0, 0}));
            stamped(test::add_view_dimension(10, colour, {x + s / 2, y + s / 2}, {x + s, y + s / 2}, {x + s / 2, y}, {s / 2, 0},
                                             {0, 0}));
            stamped(test::add_view_dimension(11, colour, {x + s, y + s / 2}, {x + s * 1.2, y + s / 2}, {x + s / 2, y},
                                             {x + s / 2, y - s / 5}, {0, 0}));
            stamped(test::add_view_dimension(uint8_t(12 + i % 2), colour, {x, y + s}, {x, y}, {x, y + s / 2},
                                             {x + s, y + s / 3}, {0, 0}));
            // A picture, a metafile.
            stamped(test::add_view_bitmap(0, picture, {x, y}, {x + s, y}, {x, y + s / 2}, 0));
            stamped(test::add_view_metafile(0, test::one_inch_wmf(), {x + s, y}, {x + 2 * s, y}, {x + s, y + s}));
            // A symbol: a named group of lines.
            const int32_t slot = find_free_slot(store.group_records, 1);
            // The symbol is put together by hand: a start object, a record in a free slot, the
            // index entry that ties the two, three lines and an end object. The lines must be
            // added between start and end, because the group is what stands between them.
            const int32_t start = insert_position(kind_group_start);
            tgruppendaten& g = store.group_records.emplace(slot);
            store.object_record_index[size_t(start)] = slot;
            g.name = "Tisch";
            g.layer = g.sub_layer = 1;
            // The box is written by hand and has to enclose the contents. For s = 30 the lines
            // stand at x, x + 10 and x + 20, all within x to x + 30.
            g.min_x = x;
            g.min_y = y;
            g.max_x = x + s;
            g.max_y = y + s;
            stamp_new_object(start);
            for (int k = 0; k < 3; ++k)
                stamped(add_line_object(test::line_in(colour), x + k * s / 3, y, x + k * s / 3, y + s));
            stamp_new_object(insert_position(kind_group_end));
        }
        // Object positions count from 1, so the last one equals object_count and the loop includes
        // it.
        for (int32_t p = 7; p <= store.object_count; p += 7) set_object_selected(p, 1);
    }

    // The whole drawing onto a white picture as the surface draws it.
    static QImage redraw(int threads, DrawTarget target = DrawTarget::back_buffer, CanvasRect clip = {}) {
        // These are the global settings that draw_objects() runs under. A threshold of one object
        // keeps a small drawing from falling back to one thread. The band count is zeroed so that
        // a value left by an earlier redraw can't pass for this one's.
        parallel_redraw.threads = threads;
        parallel_redraw.min_objects = 1;
        parallel_redraw.last_band_count = 0;
        // Stroke state carries over from one drawing to the next. Starting afresh gives each
        // redraw the same beginning, so a difference can only come from the bands.
        strokes = StrokesState{};
        QImage image(picture_width, picture_height, QImage::Format_RGB32);
        image.fill(Qt::white);
        {
            // The inner block ends the canvas, and with it the painting on the image, before the
            // image is returned.
            QtCanvas canvas(image, target);
            // An empty rectangle stands for no clip, which is also the default argument.
            if (clip != CanvasRect{}) canvas.set_clip_rect(clip);
            // At scale 1 a drawing unit is a pixel, so the coordinates from every_kind() can be
            // read off the picture directly.
            RenderContext rc(canvas, ViewTransform{1}, picture_width, picture_height,
                             {0, 0, picture_width, picture_height}, 100);
            draw_objects(rc, 0, store.object_count);
        }
        return image;
    }

    // Counts instead of using QImage's own comparison, so a failure reports how many pixels
    // differ. The loops run over the size of the first picture; the second must be at least as
    // large.
    static int differing_pixels(const QImage& a, const QImage& b) {
        int n = 0;
        for (int y = 0; y < a.height(); ++y)
            for (int x = 0; x < a.width(); ++x) n += a.pixel(x, y) != b.pixel(x, y);
        return n;
    }
    // Guards against an empty success: two blank pictures are equal as well. A pixel counts as
    // soon as it isn't pure white.
    static int inked_pixels(const QImage& a) {
        int n = 0;
        for (int y = 0; y < a.height(); ++y)
            for (int x = 0; x < a.width(); ++x) n += a.pixel(x, y) != qRgb(255, 255, 255);
        return n;
    }

    ParallelRedraw saved;
};

// Beyond the pixels, the marks in object_drawn must agree, and no redraw may leave a diagnostic.
TEST_F(ParallelRedrawTest, BandsOnSeveralThreadsDrawTheSamePictureAsOneThread) {
    every_kind(12);
    // Done after the objects are created, so the count at the end covers the redraws alone.
    clear_diagnostics();
    struct Case {
        const char* name;
        DrawTarget target;
        CanvasRect clip;  // a partial redraw's clip, or none
    };
    for (const Case& c : {Case{"back buffer", DrawTarget::back_buffer, {}},
                          Case{"surface", DrawTarget::surface, {}},
                          Case{"partial redraw", DrawTarget::back_buffer, {37, 51, 311, 203}}}) {
        SCOPED_TRACE(c.name);
        const QImage one = redraw(1, c.target, c.clip);
        EXPECT_EQ(parallel_redraw.last_band_count, 0);
        // One more than object_count, because entry 0 is copied along with positions 1 to
        // object_count.
        const std::vector<uint8_t> drawn_by_one(store.object_drawn.begin(),
                                                store.object_drawn.begin() + store.object_count + 1);
        for (int threads : {2, 4, 7}) {
            SCOPED_TRACE(threads);
            // The marks of the redraw before would otherwise still be set, and the comparison
            // below would hold even if the threads marked nothing.
            std::fill(store.object_drawn.begin(), store.object_drawn.begin() + store.object_count + 1, 0);
            const QImage many = redraw(threads, c.target, c.clip);
            // Proves that the drawing really was split. Had it stayed on one thread, equal
            // pictures would say nothing about bands.
            EXPECT_GT(parallel_redraw.last_band_count, 1);
            EXPECT_GT(parallel_redraw.last_narrowed, 0);
            EXPECT_EQ(differing_pixels(one, many), 0);
            EXPECT_TRUE(std::equal(drawn_by_one.begin(), drawn_by_one.end(), store.object_drawn.begin()));
        }
        EXPECT_GT(inked_pixels(one), 3000);  // every kind shows
    }
    EXPECT_EQ(diagnostic_count(), 0u);
}

// What the tools and dialogs left in the program's dimension working set,
// number format, measured text, text buffer and flow settings stays as it
// was through a redraw of dimensions and flowing texts, on one thread or many.
TEST_F(ParallelRedrawTest, ARedrawLeavesTheProgramsWorkingSetsAsTheToolsLeftThem) {
    // Comes before the values are set, since creating objects itself writes the text lines, the
    // tolerances and the measured text.
    every_kind(4);
    // A snapshot by value of the globals that drawing a dimension or flowing text might borrow. A
    // field added here also needs its place in now() and a line in expect_equal().
    struct Left {
        TCurrentDimensionSettings settings;
        uint8_t precision;
        std::string measure_text, stored_number, edited_value_text;
        TPointD text_offset;
        uint8_t has_edited, edited_shown;
        std::string line1, line2, styles1;
        uint8_t spacing, direction, depth, gradient;
        std::string logfont_face;

        // The values are matched to the fields by position, so their order must follow the
        // declarations above. Two neighbours of the same type could be swapped without the
        // compiler noticing.
        static Left now() {
            return {state.dimension.current_dimension_settings, state.sheet.display_precision, state.tool.measure_text,
                    state.dimension.dimension_stored_number, state.dimension.dimension_edited_value_text,
                    state.dimension.dim_text_offset, state.dimension.dimension_has_edited_number,
                    state.dimension.dimension_number_edited_shown, state.text.text_lines[1], state.text.text_lines[2],
                    state.text.text_line_styles[1], state.attributes.flow_line_spacing,
                    state.attributes.flow_3d_direction, state.attributes.flow_3d_depth,
                    state.attributes.flow_gradient_code, state.text.text_logfont.face_name};
        }
        // Compares field by field so that a failure names the one that changed. Of the dimension
        // settings only the eight listed here are checked.
        void expect_equal(const Left& o) const {
            EXPECT_EQ(settings.font_name, o.settings.font_name);
            EXPECT_EQ(settings.text_height, o.settings.text_height);
            EXPECT_EQ(settings.upper_tolerance, o.settings.upper_tolerance);
            EXPECT_EQ(settings.lower_tolerance, o.settings.lower_tolerance);
            EXPECT_EQ(settings.text_offset, o.settings.text_offset);
            EXPECT_EQ(settings.measure_value, o.settings.measure_value);
            EXPECT_EQ(settings.pen_width_mm, o.settings.pen_width_mm);
            EXPECT_EQ(settings.terminator_kind, o.settings.terminator_kind);
            EXPECT_EQ(precision, o.precision);
            EXPECT_EQ(measure_text, o.measure_text);
            EXPECT_EQ(stored_number, o.stored_number);
            EXPECT_EQ(edited_value_text, o.edited_value_text);
            EXPECT_EQ(text_offset, o.text_offset);
            EXPECT_EQ(has_edited, o.has_edited);
            EXPECT_EQ(edited_shown, o.edited_shown);
            EXPECT_EQ(line1, o.line1);
            EXPECT_EQ(line2, o.line2);
            EXPECT_EQ(styles1, o.styles1);
            EXPECT_EQ(spacing, o.spacing);
            EXPECT_EQ(direction, o.direction);
            EXPECT_EQ(depth, o.depth);
            EXPECT_EQ(gradient, o.gradient);
            EXPECT_EQ(logfont_face, o.logfont_face);
        }
    };
    // The values differ from what the drawn objects use, such as "Courier" against Arial and
    // "99,9" against "12,5". A redraw that left its own values behind is then noticed; equal
    // values would hide it.
    TCurrentDimensionSettings& c = state.dimension.current_dimension_settings;
    c.font_name = "Courier";
    c.text_height = 9;
    c.upper_tolerance = "+1";
    c.lower_tolerance = "";
    c.text_offset = {3, 4};
    c.measure_value = 17;
    c.pen_width_mm = 0.7;
    c.terminator_kind = 2;
    state.sheet.display_precision = 3;
    state.tool.measure_text = "99,9";
    state.dimension.dimension_stored_number = "7";
    state.dimension.dimension_edited_value_text = "8";
    state.dimension.dim_text_offset = {5, 6};
    state.dimension.dimension_has_edited_number = 1;
    state.dimension.dimension_number_edited_shown = 1;
    state.text.text_lines[1] = "im Editor";
    state.text.text_lines[2] = "getippt";
    state.text.text_line_styles[1] = "111111111";
    state.attributes.flow_line_spacing = 175;
    state.attributes.flow_3d_direction = 3;
    state.attributes.flow_3d_depth = 12;
    state.attributes.flow_gradient_code = 2;
    state.text.text_logfont.face_name = "Times";
    // Taken once, ahead of both redraws, so the second is also held against what the tools left
    // and not against what the first redraw left.
    const Left before = Left::now();
    for (int threads : {1, 4}) {
        SCOPED_TRACE(threads);
        redraw(threads);
        Left::now().expect_equal(before);
    }
}

// Texts and dimensions tall, turned and long enough to cross many bands go
// only to the bands their drawing reaches, which every stand-out of their
// glyphs (slant, 3D fan, underline, a number placed far away) still lies in;
// a turned underlined run draws the same clipped to a band as whole.
TEST_F(ParallelRedrawTest, LargeTextsAndDimensionsDrawOnlyInTheBandsTheyReach) {
    TextStyleBytes plain;
    int i = 0;
    // Eight turns of 45 degrees on a grid of four columns and two rows; i / 4 is meant as
    // whole-number division. For i = 5 the angle is 225 and the place is x = 150, y = 200.
    for (int angle = 0; angle < 360; angle += 45, ++i) {
        const double x = 60 + (i % 4) * 90, y = 50 + (i / 4) * 150;
        state.text.text_lines[1] = "Wohnen und Essen";
        // Sixteen digits for the sixteen characters of the line, changing the style within the
        // line.
        state.text.text_line_styles[1] = std::string("3333300004444400");
        // The literal is split because "c" is a hex digit and would be read as part of the escape
        // before it. In UTF-8 the two special characters take two bytes each, so the 13 characters
        // are 15 bytes, and the style string below has a digit for each byte.
        state.text.text_lines[2] = "K\xC3\xBC" "che 12,5 m\xC2\xB2";
        state.text.text_line_styles[2] = std::string(15, char('0' + i % 4));
        stamped(test::add_view_flowing_text("Arial", 2, x, y, 90, 16, float(angle), uint8_t(i % 3),
                                            rgb(uint8_t(30 * i), 40, 90), rgb(200, 30, 0), 0,
                                            uint8_t(i % 2 ? 1 + i % 8 : 0), 40, uint8_t(100 + 25 * (i % 3))));
        stamped(test::add_view_text("Flur " + std::to_string(i), "Arial", x, y + 30, 14, 14, float(angle), plain,
                                    rgb(0, 90, 0)));
        TVermassOpt& d = state.attributes.dimension_settings;
        d.text_height = 9;
        d.tolerance_text_height = 6;
        // Halves and thirds of the rounds are combined, so dimensions occur with both tolerances,
        // with either one alone and with none.
        d.upper_tolerance = i % 2 ? "0,25" : "";
        d.lower_tolerance = i % 3 ? "-0,1" : "";
        d.text_position = uint8_t(i % 3);
        // Odd rounds, which are kinds 4 and 6, pass a point 70 units below the dimension's lower
        // points. Bands chosen from the measured points alone would miss what is drawn there.
        stamped(test::add_view_dimension(uint8_t(3 + i % 4), rgb(0, 0, 160), {x, y}, {x + 70, y + 20}, {x, y + 40},
                                         {x + 70, y + 40}, i % 2 ? TPointD{x + 20, y + 110} : TPointD{}));
        stamped(test::add_view_dimension(11, rgb(120, 0, 0), {x + 60, y + 30}, {x + 80, y + 30}, {x + 20, y - 10},
                                         {x + 20, y - 30}, {0, 0}));
    }
    const QImage one = redraw(1);
    // On one thread there are no bands to narrow an object to. The count above 0 in the loop below
    // shows that narrowing did take place when the pictures are compared.
    EXPECT_EQ(parallel_redraw.last_narrowed, 0);
    for (int threads : {2, 4, 7}) {
        SCOPED_TRACE(threads);
        const QImage many = redraw(threads);
        EXPECT_GT(parallel_redraw.last_narrowed, 0);
        EXPECT_EQ(differing_pixels(one, many), 0);
    }
    EXPECT_GT(inked_pixels(one), 3000);
}

// Outlined polygons and open curves go only to the bands their box (grown by
// half the widest pen) reaches: drawn in every line style (freehand, brush,
// guide and dashed looks among them), with pens up to 20 pixels wide, at
// sharp turns and across every band edge, they draw the picture one thread
// draws.
TEST_F(ParallelRedrawTest, OutlinesAndOpenCurvesOfEveryLineStyleStayInTheBandsOfTheirBoxes) {
    std::mt19937 random(7);
    auto at = [&](double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(random); };
    // Thirteen styles, three shapes and four pens have no common factor, so the combinations
    // repeat only after 13 * 3 * 4 = 156 objects and the 240 drawn cover them all. A fourteenth
    // style would share the factor 2 with the pens and leave half the combinations out.
    const std::vector<int8_t> styles{0, 1, 2, 3, 4, 7, 10, 11, 20, 32, 50, 52, 55};
    // Pens 0 and 1 keep the thin width from SetUp(), so thin and very wide strokes are both tried
    // against the grown boxes.
    state.sheet.pen_widths[2] = 120000;
    state.sheet.pen_widths[3] = 200000;
    for (int i = 0; i < 240; ++i) {
        const int8_t style = styles[size_t(i) % styles.size()];
        const TColor colour = rgb(uint8_t(random() % 200), uint8_t(random() % 200), uint8_t(random() % 200));
        // y starts above the picture and can end below it, so boxes reaching past the first and
        // last band occur too.
        const double x = at(10, picture_width - 60), y = at(-10, picture_height - 20), s = at(4, 50);
        state.attributes.current_pen = uint8_t(i % 4);
        state.attributes.current_colour = colour;
        state.attributes.current_line_style = style;
        switch (i % 3) {
            case 0:
                // A zigzag whose sharp turns would stand out far, were they mitred.
                outline({{x, y}, {x + s, y + 2}, {x, y + 4}, {x + s, y + s / 3}, {x + 2, y + s}});
                stamped(test::add_view_polygon());
                break;
            case 1:
                // The inner control points lie up to s above and 2 * s below the start, so the
                // curve bends sharply and its control points span far more than its ends.
                stamped(test::add_view_bezier(colour, {x, y}, {x + s, y - s}, {x - s / 2, y + 2 * s}, {x + s, y + s / 3}));
                break;
            default:
                // The points jump up, down and back to the left, which makes the spline swing out
                // between them.
                outline({{x, y}, {x + s / 3, y + s}, {x + s / 2, y - s / 2}, {x + s, y + s / 4}, {x + s / 4, y + 3}});
                stamped(test::add_view_spline());
        }
    }
    clear_diagnostics();
    const QImage one = redraw(1);
    for (int threads : {3, 7}) {
        SCOPED_TRACE(threads);
        const QImage many = redraw(threads);
        EXPECT_GT(parallel_redraw.last_band_count, 2);
        EXPECT_EQ(differing_pixels(one, many), 0);
    }
    EXPECT_GT(inked_pixels(one), 5000);
    EXPECT_EQ(diagnostic_count(), 0u);
}

// Checks when drawing must not be split: too few objects, or a target that is an export picture.
// The last case uses the same drawing with neither obstacle, which shows that the first two are
// what held it back.
TEST_F(ParallelRedrawTest, SmallDrawingsAndOtherTargetsStayOnOneThread) {
    every_kind(1);
    struct Case {
        const char* name;
        DrawTarget target;
        int32_t min_objects;
        // Only zero or not zero counts: 1 stands for "more than one band", not for exactly one.
        int expected_bands;
    };
    for (const Case& c : {Case{"few objects", DrawTarget::back_buffer, 100000, 0},
                          Case{"export picture", DrawTarget::export_picture, 1, 0},
                          Case{"many", DrawTarget::back_buffer, 1, 1}}) {
        SCOPED_TRACE(c.name);
        // Drawn here directly because redraw() would set the threshold to 1 and so undo the first
        // case.
        parallel_redraw.threads = 4;
        parallel_redraw.min_objects = c.min_objects;
        parallel_redraw.last_band_count = 0;
        QImage image(200, 100, QImage::Format_RGB32);
        image.fill(Qt::white);
        // Declared after the image, so it is destroyed first and never outlives what it paints on.
        QtCanvas canvas(image, c.target);
        RenderContext rc(canvas, ViewTransform{1}, 200, 100, {0, 0, 200, 100}, 100);
        draw_objects(rc, 0, store.object_count);
        if (c.expected_bands == 0)
            EXPECT_EQ(parallel_redraw.last_band_count, 0);
        else
            EXPECT_GT(parallel_redraw.last_band_count, 1);
    }
}

}  // namespace
