/*
 * Draws small in-memory drawings with the renderer and checks which objects appear, in which
 * colours, and what state the pass and the canvas are left in. A fixture resets the program-wide
 * `store`, `state` and `services`, its helpers append objects and hand back their positions, and
 * `draw_range` wraps a position range in a `RenderContext` for `draw_objects`. A recording canvas
 * shows the calls made, while a `QtCanvas` on an image shows the resulting pixels. Because the
 * model is global, a test sets its switches after the reset and before the draw. The box tests at
 * the end call the visibility functions directly, without a canvas.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <stdexcept>
#include <string_view>
#include <string>
#include <vector>

#include <QImage>

#include "annotation/layout_measures.h"
#include "model/edits/creators.h"
#include "model/state/services.h"
#include "model/state/state.h"
#include "model/store/attributes.h"
#include "model/store/object_store.h"
#include "platform/diagnostics.h"
#include "platform/qt_canvas.h"
#include "platform/recording_canvas.h"
#include "render/renderer.h"
#include "test_support.h"
#include "view_lines.h"

using namespace zk;

namespace {

constexpr TColor red = rgb(255, 0, 0);
constexpr TColor green = rgb(0, 128, 0);
constexpr TColor blue = rgb(0, 0, 255);
constexpr TColor orange = rgb(250, 140, 20);

// Owns the options and the last pass of a test; the objects themselves live in the global store.
// The helpers therefore work on whatever the store holds at that moment, and a test that resets
// the model halfway must run `SetUp` again before it adds objects.
class RendererTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Must come first: the assignments below put the test's defaults into the state that has
        // just been reset.
        test::reset_model();
        services = Services{};
        // Objects made at step 1 count as live. A test makes one count as undone by giving it step
        // 2, which lies beyond this value.
        store.undo_step_current = 1;
        state.view.zoom_factor = 1;
        state.view.view_origin = {0, 0};
        state.layers.current_layer = 1;
        state.layers.current_sub_layer = 1;
        // Layers 1 and 2 both have sub-layer 1 active, so a line made with the default `sub_layer`
        // lies on the active sub-layer of either one.
        state.layers.layer_active_sub_layer[1] = 1;
        state.layers.layer_active_sub_layer[2] = 1;
        state.attributes.current_line_style = 1;
        state.attributes.current_pen = 0;
    }

    // The view line is created first, then its record is overwritten with the layer, sub-layer and
    // style wanted, and stamped last. The tests use style 1 for an ordinary line and 51, 55 and 61
    // for guide lines, of which 61 is endless. The result is the object's position in the store,
    // not the index of its record.
    int32_t line(double x1, double y1, double x2, double y2, TColor colour = red, uint8_t layer = 1,
                 uint8_t sub_layer = 1, int8_t style = 1) {
        const int32_t p = test::add_view_line(colour, x1, y1, x2, y2);
        TLineData* l = record_at<TLineData>(p);
        l->layer = layer;
        l->sub_layer = sub_layer;
        l->line_style = style;
        stamp_new_object(p);
        return p;
    }

    // Assembles a group start by hand: a free record slot, a marker position, and the link between
    // them. The box is taken as given and not computed from the members, so a test can give a
    // group a box that disagrees with its contents.
    int32_t group_start(const std::string& name, TBox box) {
        const int32_t slot = find_free_slot(store.group_records, 1);
        const int32_t p = insert_position(kind_group_start);
        tgruppendaten& g = store.group_records.emplace(slot);
        // Ties the marker position to the record just created; without this entry the name and box
        // could not be found from the position.
        store.object_record_index[size_t(p)] = slot;
        g.name = name;
        g.min_x = box.min_x;
        g.min_y = box.min_y;
        g.max_x = box.max_x;
        g.max_y = box.max_y;
        g.layer = g.sub_layer = 1;
        stamp_new_object(p);
        return p;
    }
    // The end marker gets a position and a stamp but no record, unlike the start marker.
    int32_t group_end() {
        const int32_t p = insert_position(kind_group_end);
        stamp_new_object(p);
        return p;
    }

    // The outline travels through the shared point buffer, so the buffer is cleared before the
    // points are appended. Callers close the outline themselves by repeating the first point at
    // the end. A transparency of 0 gives an opaque fill.
    int32_t filled_polygon(std::vector<TPointD> pts, TColor colour, uint8_t transparency) {
        point_buffer_clear();
        for (TPointD q : pts) point_buffer_append(q.x, q.y);
        // Style -1 means no outline, so what the canvas shows comes from the fill. The current
        // style goes back to 1 after the polygon is made; `current_colour` is left at the
        // polygon's colour.
        state.attributes.current_line_style = -1;
        state.attributes.current_colour = colour;
        const int32_t p = test::add_view_polygon();
        state.attributes.current_line_style = 1;
        Tpolygondaten* r = record_at<Tpolygondaten>(p);
        r->colour = colour;
        r->line_style = -1;
        r->layer = r->sub_layer = 1;
        set_shape_transparency(p, transparency);
        stamp_new_object(p);
        return p;
    }

    // A pass with the fixture's options, kept for a look afterwards.
    RenderContext& make_pass(Canvas& c, const ViewTransform& view, int32_t w, int32_t h, CanvasRect clip) {
        // Replaces the previous pass, so a reference returned by an earlier call is dead from here
        // on. The options are handed over at this point, which is why tests change `options`
        // before they draw.
        pass = std::make_unique<RenderContext>(c, view, w, h, clip, 100);
        pass->options = options;
        return *pass;
    }
    // A draw of positions first..last; clip = target unless given.
    void draw_range(Canvas& c, int32_t first, int32_t last, const ViewTransform& view, int32_t w, int32_t h,
                    CanvasRect clip = {}) {
        // A default rectangle stands for "not given" and becomes the whole target, so a
        // deliberately empty clip cannot be requested through this helper.
        if (clip == CanvasRect{}) clip = {0, 0, w, h};
        draw_objects(make_pass(c, view, w, h, clip), first, last);
    }
    // Full draw of the store at zoom 1, origin 0, clip = target.
    void draw_all(Canvas& c) { draw_range(c, 0, store.object_count, ViewTransform{1}, c.width(), c.height()); }
    // Whether the filter shows the object on a target.
    static bool shown_on(int32_t p, DrawTarget target) {
        // Uses a canvas and context of its own, so the answer depends on the global state but not
        // on the fixture's `options`. The layer variable is there because the filter takes one;
        // its value is not looked at.
        RecordingCanvas canvas(100, 100, target);
        RenderContext rc(canvas, ViewTransform{1});
        uint8_t layer = 0;
        return filter_object_for_drawing(rc, p, layer);
    }

    // The test framework builds a new fixture object for each test, so changes made here do not
    // carry over to the next one.
    RenderOptions options;
    // Outlives the draw so that its fields can be checked afterwards, and is reachable from
    // callbacks while the draw is running. The canvas it was made for is a local of the test and
    // may be gone earlier.
    std::unique_ptr<RenderContext> pass;

    // Pen colours of the strokes a recording shows, in order.
    static std::vector<CanvasColor> stroke_colours(const RecordingCanvas& c) {
        // Collects one colour per stroke call, so an object that needed two calls would appear
        // twice. Fills, texts and rectangles are left out, which lets tests compare the list with
        // the drawing order of their lines.
        std::vector<CanvasColor> out;
        for (const CanvasCall& call : c.calls)
            if (call.op == CanvasOp::polyline || call.op == CanvasOp::segments ||
                call.op == CanvasOp::poly_polyline || call.op == CanvasOp::line_to)
                out.push_back(call.pen_colour);
        return out;
    }

    // Format_RGB32 stores an alpha of 255 in its pixels, as `qRgb` does, so `pixel()` results can
    // be compared with `qRgb` values directly.
    static QImage white_image(int w = 100, int h = 100) {
        QImage img(w, h, QImage::Format_RGB32);
        img.fill(Qt::white);
        return img;
    }
};

// ---- drawing into pictures

TEST_F(RendererTest, HiddenLayersAreNotDrawn) {
    // One line on the current layer 1 and one on layer 2. The pixels read later, (50, 20) and (50,
    // 60), are the middles of these lines.
    line(10, 20, 90, 20, red, 1);
    line(10, 60, 90, 60, blue, 2);
    struct Case {
        uint8_t mode, layer2_visible;
        bool blue_drawn;
    };
    // Mode 0 shows the current layer alone, even with layer 2 marked visible. Mode 1 shows layer 2
    // although it is marked hidden, and mode 2 follows `layer_visible`, hence the two cases that
    // differ in that flag alone.
    for (Case c : {Case{0, 1, false}, Case{1, 0, true}, Case{2, 0, false}, Case{2, 1, true}}) {
        SCOPED_TRACE(int(c.mode) * 10 + c.layer2_visible);
        state.layers.layer_display_mode = c.mode;
        state.layers.layer_visible[2] = c.layer2_visible;
        QImage img = white_image();
        {
            // The inner block ends the canvas before the pixels are read, so painting on the image
            // is finished by then.
            QtCanvas canvas(img, DrawTarget::export_picture);
            draw_all(canvas);
        }
        EXPECT_EQ(img.pixel(50, 20), qRgb(255, 0, 0));  // the current layer always
        EXPECT_EQ(img.pixel(50, 60), c.blue_drawn ? qRgb(0, 0, 255) : qRgb(255, 255, 255));
    }
}

// Two crossing lines and a filled polygon overlap one another. Inverting a pixel twice with the
// same value gives the old value back, so the second draw has to touch exactly the pixels of the
// first, with the same colours.
TEST_F(RendererTest, DrawingTheSameFigureTwiceInXorRestoresThePicture) {
    line(5, 5, 95, 90, red);
    line(5, 90, 95, 5, green);
    filled_polygon({{20, 20}, {80, 30}, {50, 80}, {20, 20}}, blue, 0);
    QImage img = white_image();
    {
        // Paints a band between y = 40 and y = 60 so that the figure lies on two different
        // background colours. The block closes this canvas before the next one opens on the same
        // image.
        QtCanvas back(img, DrawTarget::other);
        back.set_brush_colour(canvas_rgb(200, 200, 0));
        back.fill_rect({0, 40, 100, 60});  // something under the figure
    }
    const QImage before = img.copy();
    QtCanvas canvas(img, DrawTarget::surface);
    canvas.set_pen_mode(PenMode::xor_pen);
    draw_all(canvas);
    // Without this check, a draw that painted nothing would pass the comparison after the second
    // draw.
    EXPECT_NE(img, before);
    draw_all(canvas);
    EXPECT_EQ(img, before);
}

TEST_F(RendererTest, TransparencyIsDroppedWhereTheTargetAsks) {
    const int32_t p = filled_polygon({{10, 10}, {90, 10}, {90, 90}, {10, 90}, {10, 10}}, red, 128);
    struct Case {
        DrawTarget target;
        bool selected;
        uint8_t show_transparency;
        bool opaque;
    };
    state.display.marked_colour_choice = 1;  // selected objects are tinted green on the screen
    // The metafile gets an opaque fill whatever the switch says. The surface drops transparency
    // when `show_transparency` is 0 or the object is selected, while an exported picture keeps it
    // even for a selected object.
    for (Case c : {Case{DrawTarget::export_picture, false, 1, false}, Case{DrawTarget::metafile, false, 1, true},
                   Case{DrawTarget::surface, false, 1, false}, Case{DrawTarget::surface, false, 0, true},
                   Case{DrawTarget::surface, true, 1, true}, Case{DrawTarget::export_picture, true, 1, false}}) {
        SCOPED_TRACE(int(c.target) * 100 + c.selected * 10 + c.show_transparency);
        set_object_selected(p, c.selected);
        state.display.show_transparency = c.show_transparency;
        QImage img = white_image();
        {
            QtCanvas canvas(img, c.target);
            draw_all(canvas);
        }
        const QRgb inside = img.pixel(50, 50);
        // The colour an opaque fill would have. Selection tints on the surface alone; the exported
        // picture keeps the stored red for a selected object as well.
        const QRgb fill = (c.selected && c.target == DrawTarget::surface) ? qRgb(0, 128, 0) : qRgb(255, 0, 0);
        if (c.opaque) {
            EXPECT_EQ(inside, fill);
        } else {
            // A transparent red over white is some mixture of the two. The test leaves its exact
            // value open and asks only that it is neither the full fill colour here nor, in the
            // check below, untouched paper.
            EXPECT_NE(inside, fill);
        }
        EXPECT_NE(inside, qRgb(255, 255, 255));
    }
}

// ---- colours by target

TEST_F(RendererTest, ScreenTargetsUseDrawColoursOthersStoredColours) {
    // The three lines stand for three colour rules: selected, on an inactive layer, and plain.
    // They are drawn in this order, so the expected lists further down read the same way.
    const int32_t selected = line(0, 10, 50, 10, orange);
    line(0, 20, 50, 20, orange, 2);  // inactive layer
    line(0, 30, 50, 30, orange);
    set_object_selected(selected, 1);
    // Mode 1 keeps the line on layer 2 in the drawing. Otherwise it would be filtered out and
    // could not show the grey of an inactive layer.
    state.layers.layer_display_mode = 1;
    state.layers.grey_inactive_layers = 1;
    state.display.marked_colour_choice = 0;
    struct Case {
        DrawTarget target;
        uint8_t erase;
        std::vector<CanvasColor> want;
    };
    const CanvasColor grey = inactive_grey;
    // Highlight, grey and erase white are expected on `surface` and `back_buffer`. The other
    // targets keep the stored orange, and the printer does so even with `erase` set.
    for (const Case& c :
         {Case{DrawTarget::surface, 0, {highlight_red, grey, orange}},
          Case{DrawTarget::back_buffer, 0, {highlight_red, grey, orange}},
          Case{DrawTarget::surface, 1, {canvas_white, canvas_white, canvas_white}},
          Case{DrawTarget::printer, 0, {orange, orange, orange}}, Case{DrawTarget::printer, 1, {orange, orange, orange}},
          Case{DrawTarget::preview, 0, {orange, orange, orange}},
          Case{DrawTarget::export_picture, 0, {orange, orange, orange}},
          Case{DrawTarget::overview, 0, {orange, orange, orange}}, Case{DrawTarget::other, 0, {orange, orange, orange}}}) {
        SCOPED_TRACE(int(c.target) * 10 + c.erase);
        options.erase = c.erase != 0;
        RecordingCanvas canvas(100, 100, c.target);
        draw_all(canvas);
        EXPECT_EQ(stroke_colours(canvas), c.want);
    }
    // A picked object blinking in the highlight colour: on the screen only,
    // over every other colour rule.
    options = {};
    // The option applies to the whole pass, not to a single object, so the selected, the grey and
    // the plain line are all expected in the highlight colour.
    options.highlight_picked = true;
    state.display.picked_highlight_colour = rgb(1, 2, 3);
    for (DrawTarget t : {DrawTarget::surface, DrawTarget::back_buffer, DrawTarget::printer}) {
        RecordingCanvas canvas(100, 100, t);
        draw_all(canvas);
        const CanvasColor want = is_screen_target(t) ? rgb(1, 2, 3) : orange;
        EXPECT_EQ(stroke_colours(canvas), std::vector<CanvasColor>(3, want)) << int(t);
    }
}

TEST_F(RendererTest, TexturesAreLeftOutOfShapesShownInTheMarkingColour) {
    const int32_t p = test::add_view_arc(red, 50, 50, 20, 20, 0, 360, 0);
    record_at<tbogendaten>(p)->line_style = -1;
    record_at<tbogendaten>(p)->layer = record_at<tbogendaten>(p)->sub_layer = 1;
    set_shape_texture(p, 3, 50);
    stamp_new_object(p);
    set_object_selected(p, 1);
    struct Case {
        DrawTarget target;
        uint8_t choice;
        uint16_t texture;
    };
    // On the surface, colour choice 0 replaces the shape's own look and the texture number becomes
    // 0, while choice 3 leaves texture 3 in place. The printer knows no marking colour and keeps
    // the texture even with choice 0.
    for (Case c : {Case{DrawTarget::surface, 0, 0}, Case{DrawTarget::surface, 3, 3}, Case{DrawTarget::printer, 0, 3}}) {
        SCOPED_TRACE(int(c.target) * 10 + c.choice);
        state.display.marked_colour_choice = c.choice;
        RecordingCanvas canvas(100, 100, c.target);
        RenderContext& rc = make_pass(canvas, ViewTransform{1}, 100, 100, {0, 0, 100, 100});
        // 99 is neither of the expected results, so a draw that never sets the field cannot pass
        // by accident. This is also why the pass is made here by hand instead of through
        // `draw_range`.
        rc.shape_texture_number = 99;
        draw_objects(rc, 0, store.object_count);
        EXPECT_EQ(rc.shape_texture_number, c.texture);
    }
}

// ---- filters

TEST_F(RendererTest, OnlyLiveObjectsAreDrawnAndPositionZeroNever) {
    const int32_t undone = line(0, 10, 50, 10, red);
    line(0, 20, 50, 20, green);
    set_object_step(undone, 2);  // beyond undo_step_current
    EXPECT_FALSE(shown_on(0, DrawTarget::surface));
    EXPECT_FALSE(shown_on(undone, DrawTarget::surface));
    RecordingCanvas canvas(100, 100, DrawTarget::surface);
    // The range starts at 0, so the walk itself meets position zero and has to pass over it. Real
    // objects count from 1, which makes the green line object 2.
    draw_all(canvas);
    EXPECT_EQ(stroke_colours(canvas), std::vector<CanvasColor>{green});
    EXPECT_FALSE(is_object_drawn(undone));
    EXPECT_TRUE(is_object_drawn(2));
}

// Nothing in this test clears a drawn flag, so the targets that must leave it alone come first and
// the one that sets it comes last.
TEST_F(RendererTest, DrawnFlagsAreSetOnlyOnScreenTargets) {
    const int32_t p = line(0, 10, 50, 10);
    for (DrawTarget t : {DrawTarget::printer, DrawTarget::overview, DrawTarget::export_picture}) {
        RecordingCanvas canvas(100, 100, t);
        draw_all(canvas);
        EXPECT_FALSE(is_object_drawn(p));
    }
    RecordingCanvas canvas(100, 100, DrawTarget::back_buffer);
    draw_all(canvas);
    EXPECT_TRUE(is_object_drawn(p));
}

TEST_F(RendererTest, SubLayersGuideLinesAndDisplaySwitches) {
    const int32_t active = line(0, 10, 50, 10, red, 1, 1);
    const int32_t other_sub = line(0, 20, 50, 20, red, 1, 2);
    // Lies on neither the current layer nor its active sub-layer, so it can pass the filter only
    // by the special rule for guide lines.
    const int32_t guide_other_layer = line(0, 30, 50, 30, red, 2, 5, 55);
    const int32_t hatch_line = test::add_view_hatch_line(red, 0, 40, 50, 40);
    stamp_new_object(hatch_line);
    record_at<TLineData>(hatch_line)->layer = record_at<TLineData>(hatch_line)->sub_layer = 1;
    auto shown = [](int32_t p) { return shown_on(p, DrawTarget::surface); };
    state.layers.layer_display_mode = 0;
    // The index is the layer. For layer 1, mode 0 shows the active sub-layer alone, mode 2 follows
    // `sub_layer_visible[layer][sub_layer]`, and mode 1 shows sub-layers even when their flag is
    // 0.
    state.layers.sub_layer_display_modes[1] = 0;
    EXPECT_TRUE(shown(active));
    EXPECT_FALSE(shown(other_sub));
    state.layers.sub_layer_display_modes[1] = 2;
    EXPECT_FALSE(shown(other_sub));
    state.layers.sub_layer_visible[1][2] = 1;
    EXPECT_TRUE(shown(other_sub));
    state.layers.sub_layer_display_modes[1] = 1;
    state.layers.sub_layer_visible[1][2] = 0;
    EXPECT_TRUE(shown(other_sub));

    // A guide line on a hidden layer shows unless "Hilfslinien auf Ebenen" is checked.
    EXPECT_TRUE(shown(guide_other_layer));
    state.layers.guide_lines_on_layers = 1;
    EXPECT_FALSE(shown(guide_other_layer));
    // Put back before the next switch is tried, so that the following refusal can come from
    // `show_guide_lines` alone.
    state.layers.guide_lines_on_layers = 0;
    state.display.show_guide_lines = 0;
    EXPECT_FALSE(shown(guide_other_layer));
    state.display.show_guide_lines = 1;
    // Guide lines have a switch of their own: turning ordinary lines off hides `active` but not
    // the guide line.
    state.display.show_lines = 0;
    EXPECT_TRUE(shown(guide_other_layer));
    EXPECT_FALSE(shown(active));
    state.display.show_lines = 1;

    // Hatch lines pass the filter but are drawn only while hatches are shown.
    state.display.show_hatches = 0;
    RecordingCanvas canvas(100, 100, DrawTarget::surface);
    // The range holds the hatch line alone, so the recording stays empty if that line draws
    // nothing. The drawn flag is set all the same: it tells that an object passed the filter, not
    // that it left ink.
    draw_range(canvas, hatch_line, hatch_line, ViewTransform{1}, 100, 100);
    EXPECT_TRUE(canvas.calls.empty());
    EXPECT_TRUE(is_object_drawn(hatch_line));
}

TEST_F(RendererTest, FilledAndHatchedShapesFollowTheirSwitches) {
    const int32_t circle = test::add_view_arc(red, 50, 50, 20, 20, 0, 360, 0);
    tbogendaten* a = record_at<tbogendaten>(circle);
    a->layer = a->sub_layer = 1;
    // Without an outline the circle has nothing to show but its fill, so switching fills off hides
    // it altogether.
    a->line_style = -1;
    stamp_new_object(circle);
    auto shown = [&] { return shown_on(circle, DrawTarget::surface); };
    state.display.show_fills = 0;
    EXPECT_FALSE(shown());
    state.display.show_fills = 1;
    EXPECT_TRUE(shown());
    // An assertion, because the steps below depend on the hatch having been set. `a` is used again
    // after this call, which relies on the record staying in its place.
    ASSERT_TRUE(set_shape_hatch(circle, "Beton"));
    state.display.show_fills = 0;  // hatched shapes do not need the fills
    EXPECT_TRUE(shown());
    // Fills and hatches are both off now. The next switch brings the shape back for the sake of
    // its border, although its own line style is still -1.
    state.display.show_hatches = 0;
    EXPECT_FALSE(shown());
    state.display.show_borders_of_hidden_hatches = 1;
    EXPECT_TRUE(shown());
    // Turns the shape into the opposite case: an outline, no hatch, and fills still off. With
    // lines off as well, nothing is left to show.
    a->line_style = 1;
    a->hatch_name.clear();
    state.display.show_lines = 0;
    EXPECT_FALSE(shown());
}

TEST_F(RendererTest, SelectionOnlyTargetsAndLayerExports) {
    const int32_t sel = line(0, 10, 50, 10, red, 1);
    line(0, 20, 50, 20, green, 2);
    const int32_t sel_other_layer = line(0, 30, 50, 30, blue, 2);
    set_object_selected(sel, 1);
    set_object_selected(sel_other_layer, 1);
    state.layers.layer_display_mode = 1;
    auto colours = [&](DrawTarget t) {
        RecordingCanvas canvas(100, 100, t);
        draw_all(canvas);
        return stroke_colours(canvas);
    };
    // Selection counts across layers: the blue line is on layer 2 but still belongs to the result,
    // while the unselected green one between them drops out.
    const std::vector<CanvasColor> selected_only{red, blue};
    EXPECT_EQ(colours(DrawTarget::symbol_preview), selected_only);
    EXPECT_EQ(colours(DrawTarget::printer).size(), 3u);
    // The selection printed or copied, on any target.
    options.selection_only = true;
    for (DrawTarget t : {DrawTarget::printer, DrawTarget::export_picture, DrawTarget::other})
        EXPECT_EQ(colours(t), selected_only) << int(t);
    options.selection_only = false;

    state.ops.metafile_export_running = 1;
    // The display mode is still 1 and would show both layers, so the shorter lists come from the
    // save flags. With layer 2 current, green and blue remain; selection no longer matters.
    state.ops.save_current_layer_running = 1;
    state.layers.current_layer = 2;
    EXPECT_EQ(colours(DrawTarget::metafile), (std::vector<CanvasColor>{green, blue}));
    state.ops.save_current_layer_running = 0;
    state.ops.save_current_sub_layer_running = 1;
    state.layers.current_sub_layer = 1;
    // Moves the blue line off the current sub-layer 1, which leaves green as the one line that
    // matches both the layer and the sub-layer.
    record_at<TLineData>(sel_other_layer)->sub_layer = 7;
    EXPECT_EQ(colours(DrawTarget::metafile), (std::vector<CanvasColor>{green}));
}

TEST_F(RendererTest, NamedGroupsHideWithSymbolsAndGroupsOutsideSkipOnlyOnTheBackBuffer) {
    // The positions are 1 to 3 for the named group with its line and end marker, 4 to 6 for the
    // unnamed group, and 7 for the free line. The flag checks on 1 and 4 below therefore look at
    // the two start markers.
    group_start("Tür", TBox{0, 0, 60, 60});
    line(0, 10, 50, 10, red);
    group_end();
    group_start("", TBox{0, 0, 60, 60});
    line(0, 20, 50, 20, green);
    group_end();
    line(0, 30, 50, 30, blue);
    auto colours = [&](DrawTarget t) {
        RecordingCanvas canvas(100, 100, t);
        draw_all(canvas);
        return stroke_colours(canvas);
    };
    EXPECT_EQ(colours(DrawTarget::surface), (std::vector<CanvasColor>{red, green, blue}));
    state.display.show_symbols_groups = 0;
    // The surface draw above has set the flags, so without clearing them the hidden group would
    // still count as drawn.
    for (int32_t p = 1; p <= store.object_count; ++p) set_object_drawn(p, 0);  // as a full redraw does
    EXPECT_EQ(colours(DrawTarget::surface), (std::vector<CanvasColor>{green, blue}));
    EXPECT_FALSE(is_object_drawn(1));  // the marker of the hidden group too
    EXPECT_TRUE(is_object_drawn(4));

    // A group wholly outside the target: its member line reaches into the view.
    test::reset_model();
    SetUp();
    // The box from 500 to 600 lies off the 100 by 100 target, yet the member line runs through it
    // at y = 10. The back buffer goes by the box and skips the group; the surface draws the line.
    group_start("", TBox{500, 500, 600, 600});
    line(0, 10, 50, 10, red);
    group_end();
    line(0, 20, 50, 20, green);
    EXPECT_EQ(colours(DrawTarget::back_buffer), std::vector<CanvasColor>{green});
    EXPECT_EQ(colours(DrawTarget::surface), (std::vector<CanvasColor>{red, green}));
}

// ---- culling and guide lines

TEST_F(RendererTest, LinesOutsideTheClipAreCulledExceptOnThePrinter) {
    line(200, 10, 300, 10, red);
    line(10, 10, 50, 50, green);
    auto colours = [&](DrawTarget t) {
        RecordingCanvas canvas(100, 100, t);
        draw_all(canvas);
        return stroke_colours(canvas);
    };
    EXPECT_EQ(colours(DrawTarget::surface), std::vector<CanvasColor>{green});
    EXPECT_EQ(colours(DrawTarget::printer), (std::vector<CanvasColor>{red, green}));
    // A smaller clip rectangle culls the second line too.
    RecordingCanvas canvas(100, 100, DrawTarget::surface);
    // The clip starts at 60 in both directions, and the green line ends at (50, 50), so its box
    // lies wholly before the clip although it is inside the target.
    draw_range(canvas, 0, store.object_count, ViewTransform{1}, 100, 100, {60, 60, 100, 100});
    EXPECT_TRUE(stroke_colours(canvas).empty());
}

TEST_F(RendererTest, EndlessGuideLinesCrossTheWholeTargetOnePixelWide) {
    state.sheet.pen_widths[3] = 50000;  // 5 mm
    // In pixels this line's own ends are (-500 + 1000) / 10 = 50 and (-400 + 1000) / 10 = 60, far
    // short of the target's edges. The finite guide line lands at y = (5000 + 450) / 10 = 545,
    // below the 100 pixel target, and is culled.
    const int32_t endless = line(-500, -400, -400, -400, red, 1, 1, 61);
    const int32_t finite = line(-500, 5000, -400, 5000, green, 1, 1, 51);
    record_at<TLineData>(endless)->pen = 3;
    record_at<TLineData>(finite)->pen = 3;
    RecordingCanvas canvas(200, 100, DrawTarget::surface);
    draw_range(canvas, 0, store.object_count, ViewTransform{10, -1000, -450}, 200, 100);
    ASSERT_EQ(stroke_colours(canvas), std::vector<CanvasColor>{red});
    const CanvasCall& call = canvas.calls.back();
    EXPECT_EQ(call.pen_width, 1);
    ASSERT_EQ(call.points.size(), 2u);
    // Horizontal at y = (-400 + 450) / 10 = 5, from edge to edge.
    EXPECT_EQ(call.points[0].y, 5);
    // Taken as minimum and maximum because the direction in which the line is drawn does not
    // matter.
    EXPECT_EQ(std::min(call.points[0].x, call.points[1].x), 0);
    EXPECT_EQ(std::max(call.points[0].x, call.points[1].x), 200);
}

// Everything a drawer needs comes with the pass: what the surface's view in
// the program-wide state says does not change a draw at another view (a
// printed page, a picture, a tile).
TEST_F(RendererTest, ADrawDependsOnTheViewOfItsPassAlone) {
    state.layers.layer_display_mode = 1;
    state.sheet.pen_widths.fill(5000);
    state.display.use_pen_widths = 1;
    QImage texture(16, 16, QImage::Format_RGB32);
    texture.fill(Qt::green);
    state.document.texture_pictures = {texture};
    line(10, 10, 90, 60, red, 1, 1, 61);  // an endless guide line
    const int32_t textured = filled_polygon({{20, 20}, {80, 20}, {80, 70}, {20, 20}}, blue, 0);
    set_shape_texture(textured, 1, 100);
    const int32_t dimension = test::add_view_dimension(2, red, {10, 80}, {70, 80}, {10, 90}, {70, 90}, {0, 0});
    record_at<tmessdaten>(dimension)->text_offset = {35, 60};  // placed by hand
    stamp_new_object(dimension);
    // Changes the view in the global state but passes the same `ViewTransform` both times. Any
    // difference between two results must therefore come from a drawer that read the state instead
    // of its pass.
    const auto draw_at = [&](double zoom, TPointD origin) {
        state.view.zoom_factor = zoom;
        state.view.view_origin = origin;
        auto canvas = std::make_unique<RecordingCanvas>(200, 150, DrawTarget::export_picture);
        draw_range(*canvas, 0, store.object_count, ViewTransform{0.5, -3.5, 2.25}, 200, 150);
        return canvas;
    };
    const auto a = draw_at(1, {0, 0});
    const auto b = draw_at(37.5, {-1234.5, 987.25});
    // Guards against an empty comparison. The size check after it is an assertion as well, because
    // the loop indexes both recordings with the same `i`.
    ASSERT_GT(a->calls.size(), 4u);
    ASSERT_EQ(a->calls.size(), b->calls.size());
    for (size_t i = 0; i < a->calls.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(a->calls[i].op, b->calls[i].op);
        EXPECT_EQ(a->calls[i].points, b->calls[i].points);
        EXPECT_EQ(a->calls[i].rect, b->calls[i].rect);
        EXPECT_EQ(a->calls[i].pen_width, b->calls[i].pen_width);
        EXPECT_EQ(a->calls[i].font, b->calls[i].font);
    }
}

TEST_F(RendererTest, PenWidthsAreScaledOncePerDraw) {
    state.sheet.pen_widths[1] = 5000;
    state.sheet.pen_widths[2] = 12000;
    state.sheet.pen_widths[24] = 4;
    RecordingCanvas canvas(10, 10, DrawTarget::surface);
    // Building the context is enough to fill the table; no draw is needed. The stored width
    // divided by 10000 and by the zoom gives pixels: 5000 / 10000 / 0.1 = 5 and 12000 / 10000 /
    // 0.1 = 12, while a width of 4 gives 0.004 and becomes 0.
    const RenderContext rc(canvas, ViewTransform{0.1});
    EXPECT_EQ(rc.scaled_pen_widths[0], 1);
    EXPECT_EQ(rc.scaled_pen_widths[1], 5);
    EXPECT_EQ(rc.scaled_pen_widths[2], 12);
    EXPECT_EQ(rc.scaled_pen_widths[24], 0);
    EXPECT_EQ(rc.target_width, 10);
    // The dimension layout scales its pens by the same rule, from the zoom alone.
    for (int pen : {0, 1, 2, 24}) EXPECT_EQ(scaled_pen_width(pen, 0.1), rc.scaled_pen_widths[size_t(pen)]) << pen;
    EXPECT_EQ(scaled_pen_width(25, 0.1), 1);  // beyond the table: one pixel
    EXPECT_EQ(scaled_pen_width(-1, 0.1), 1);
}

// ---- the walk itself

// The renderer draws texts, dimensions and gradients itself: no window and
// no hook is installed here (the fixture clears the services).
TEST_F(RendererTest, TextsDimensionsAndGradientsAreDrawnWithoutAWindow) {
    state.layers.layer_display_mode = 1;
    state.display.show_texts = state.display.show_dimensions = state.display.show_gradients = 1;
    state.sheet.pen_widths.fill(2500);
    const int32_t text = test::add_view_text("Zelkora", "Arial", 10, 10, 8, 8, 0, TextStyleBytes{}, red);
    record_at<Ttextdaten>(text)->layer = record_at<Ttextdaten>(text)->sub_layer = 1;
    stamp_new_object(text);
    const int32_t dimension = test::add_view_dimension(2, red, {10, 60}, {80, 60}, {10, 70}, {80, 70}, {0, 0});
    ASSERT_GT(dimension, 0);
    stamp_new_object(dimension);
    // The gradient takes its outline from the shared buffer, so points left by earlier objects
    // must be gone first.
    point_buffer_clear();
    for (TPointD q : {TPointD{10, 10}, TPointD{90, 10}, TPointD{90, 90}, TPointD{10, 90}})
        point_buffer_append(q.x, q.y);
    const int32_t gradient = test::add_view_gradient(3, red, green, false, false);
    ASSERT_GT(gradient, 0);
    stamp_new_object(gradient);

    struct Case {
        const char* name;
        int32_t position;
        CanvasOp op;  // what the object's drawer must put on the canvas
    };
    for (const Case& c : {Case{"text", text, CanvasOp::text_out}, Case{"dimension", dimension, CanvasOp::text_out},
                          Case{"gradient", gradient, CanvasOp::polygon}}) {
        SCOPED_TRACE(c.name);
        for (DrawTarget target : {DrawTarget::surface, DrawTarget::printer, DrawTarget::export_picture}) {
            RecordingCanvas canvas(100, 100, target);
            // The range covers one position, so the expected call can only come from that object's
            // own drawer.
            draw_range(canvas, c.position, c.position, ViewTransform{1}, 100, 100);
            EXPECT_GT(canvas.count(c.op), 0u) << int(target);
        }
    }
    // And onto pixels: a picture export of the three shows ink.
    QImage image(100, 100, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        QtCanvas canvas(image, DrawTarget::export_picture);
        draw_range(canvas, 0, store.object_count, ViewTransform{1}, 100, 100);
    }
    int inked = 0;
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 100; ++x) inked += image.pixel(x, y) != qRgb(255, 255, 255);
    EXPECT_GT(inked, 100);
}

// A recording canvas that runs `on_text` before each text output: the
// renderer's own text drawers are observed (or made to fail) through it.
struct TextProbeCanvas : RecordingCanvas {
    using RecordingCanvas::RecordingCanvas;
    std::function<void(Canvas&)> on_text;
    // The hook runs before the call is recorded, so a hook that throws leaves no text output in
    // the recording.
    void text_out(int32_t x, int32_t y, std::string_view utf8) override {
        if (on_text) on_text(*this);
        RecordingCanvas::text_out(x, y, utf8);
    }
};

TEST_F(RendererTest, AFailingObjectCostsOnlyItselfAndLeavesTheCanvasAsItWas) {
    line(0, 10, 50, 10, red);
    const int32_t text = test::add_view_text("x", "Arial", 10, 10, 5, 5, 0, TextStyleBytes{}, red);
    record_at<Ttextdaten>(text)->layer = record_at<Ttextdaten>(text)->sub_layer = 1;
    stamp_new_object(text);
    line(0, 20, 50, 20, green);
    TextProbeCanvas canvas(100, 100, DrawTarget::surface);
    // Disturbs the pen before failing, so the checks below can tell whether the renderer puts the
    // canvas state back after an exception and not just after a normal return.
    canvas.on_text = [](Canvas& c) {
        c.set_pen_mode(PenMode::xor_pen);
        c.set_pen_style(PenStyle::dot);
        throw std::runtime_error("no font");
    };
    draw_all(canvas);
    // Green comes after the failing text in the store, so its presence shows that the walk went
    // on.
    ASSERT_EQ(stroke_colours(canvas), (std::vector<CanvasColor>{red, green}));
    EXPECT_EQ(canvas.calls.back().pen_mode, PenMode::copy);
    EXPECT_EQ(canvas.pen_style(), PenStyle::solid);
    EXPECT_EQ(take_diagnostic_entries(), (std::vector<DiagnosticEntry>{{"draw_objects: object", "no font"}}));
}

TEST_F(RendererTest, ProgressWorkPictureAndFrameOfAFullDraw) {
    for (int i = 0; i < 20; ++i) line(0, i, 50, i, red);
    std::vector<int> progress;
    int ended = 0, copies = 0;
    services.show_render_progress = [&](int v) { progress.push_back(v); };
    services.end_render_progress = [&] { ++ended; };
    services.copy_back_buffer_to_surface = [&] { ++copies; };
    QSize work_size;
    bool work_due = false;
    // Called from the text output, that is, in the middle of a draw. It looks up `pass` at that
    // moment and so sees the pass in use, including fields that are reset when the draw ends.
    const auto note_work_size = [&](Canvas&) {
        work_size = pass->work_bitmap.size();
        work_due = pass->work_picture_due;
    };
    const int32_t text = test::add_view_text("x", "Arial", 10, 10, 5, 5, 0, TextStyleBytes{}, red);
    record_at<Ttextdaten>(text)->layer = record_at<Ttextdaten>(text)->sub_layer = 1;
    stamp_new_object(text);

    TextProbeCanvas canvas(120, 80, DrawTarget::back_buffer);
    canvas.on_text = note_work_size;
    draw_all(canvas);
    ASSERT_FALSE(progress.empty());
    EXPECT_EQ(progress.front(), 0);
    EXPECT_EQ(progress.back(), 100);
    EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end()));
    EXPECT_EQ(ended, 1);
    // The copies fall after objects 5, 10, 15 and 20. The 21st begins a new count that is never
    // filled, so it brings no fifth copy.
    EXPECT_EQ(copies, 4);  // 21 objects: a copy after every 5 drawn (more than a fifth of the range)
    // A full draw may use a work picture, but makes none until a transparent
    // gradient asks for it.
    EXPECT_TRUE(work_due);
    EXPECT_TRUE(work_size.isEmpty());
    EXPECT_TRUE(pass->work_bitmap.isNull());
    EXPECT_FALSE(pass->work_picture_due);  // over with the draw
    // The frame is the last call of the draw, so no object can paint over it. Its clear brush
    // leaves the drawing inside untouched.
    const CanvasCall& frame = canvas.calls.back();
    EXPECT_EQ(frame.op, CanvasOp::rectangle);
    EXPECT_EQ(frame.rect, (CanvasRect{0, 0, 120, 80}));
    EXPECT_EQ(frame.brush_style, BrushStyle::clear);
    EXPECT_EQ(frame.pen_colour, canvas_black);

    // One object: no progress, no work picture unless it is transparent.
    progress.clear();
    work_size = QSize(-5, -5);
    TextProbeCanvas single(120, 80, DrawTarget::surface);
    single.on_text = note_work_size;
    draw_range(single, text, text, ViewTransform{1}, 120, 80);
    EXPECT_TRUE(progress.empty());
    EXPECT_EQ(ended, 1);
    EXPECT_TRUE(work_size.isEmpty());
    // `work_due` was left true by the full draw, so finding it false here also shows that the hook
    // ran for this single object.
    EXPECT_FALSE(work_due);
    EXPECT_EQ(single.count(CanvasOp::rectangle), 0u);
}

TEST_F(RendererTest, WorkPictureSizeFollowsTheTarget) {
    int width = -1;
    const int32_t text = test::add_view_text("x", "Arial", 10, 10, 5, 5, 0, TextStyleBytes{}, red);
    record_at<Ttextdaten>(text)->layer = record_at<Ttextdaten>(text)->sub_layer = 1;
    stamp_new_object(text);
    auto work_width = [&](DrawTarget t) {
        // Reset on each call, so a draw in which the text never reaches the hook returns -1 and
        // not the width from the call before.
        width = -1;
        TextProbeCanvas canvas(300, 200, t);
        // A pass makes its work picture only when a transparent gradient
        // asks for one; made here, it has the target's size.
        canvas.on_text = [&](Canvas&) {
            EXPECT_TRUE(pass->work_bitmap.isNull());
            make_work_picture(*pass);
            width = pass->work_bitmap.width();
        };
        draw_all(canvas);
        return width;
    };
    // The canvas is 300 wide. With nothing transparent in the store, printer and metafile get by
    // with a width of 2 and `other` with 1, while the overview and the back buffer get the full
    // width.
    EXPECT_EQ(work_width(DrawTarget::printer), 2);
    EXPECT_EQ(work_width(DrawTarget::metafile), 2);
    EXPECT_EQ(work_width(DrawTarget::other), 1);
    EXPECT_EQ(work_width(DrawTarget::overview), 300);
    EXPECT_EQ(work_width(DrawTarget::back_buffer), 300);
    // The printer needs a page-sized one once some shape is transparent.
    filled_polygon({{1, 1}, {5, 1}, {5, 5}, {1, 1}}, red, 100);
    // The text stands before the polygon in the store, so the hook measures the work picture
    // before the walk reaches the transparent shape. The size must therefore not depend on the
    // objects drawn so far.
    EXPECT_EQ(work_width(DrawTarget::printer), 300);
}

// ---- box tests

TEST(RendererBoxTest, BoxTestsIncludeTheEdges) {
    // The arguments are the rectangle's left and top, the two end points, then its right and
    // bottom. The segment ends at x = 0, exactly on the left edge, and counts as visible; ending
    // at -0.1 it does not.
    EXPECT_TRUE(segment_box_visible(0, 0, -5, 10, 0, 20, 100, 100));
    EXPECT_FALSE(segment_box_visible(0, 0, -5, 10, -0.1, 20, 100, 100));
    EXPECT_TRUE(segment_box_visible(0, 0, -50, -50, 150, 150, 100, 100));
    EXPECT_FALSE(segment_box_visible(0, 0, 10, 101, 90, 150, 100, 100));
    // The centre at x = -10 with a horizontal radius of 10 just reaches the edge at 0. Moved to
    // -10.5, the circle ends at -0.5 and is outside.
    EXPECT_TRUE(circle_box_visible(0, 0, -10, 50, 10, 3, 100, 100));
    EXPECT_TRUE(circle_box_visible(0, 0, 50, -10, 3, -10, 100, 100));  // negative radius counts by size
    EXPECT_FALSE(circle_box_visible(0, 0, -10.5, 50, 10, 3, 100, 100));
    // The test looks at the box around the four points, here -10 to 200 by -10 to 50, which
    // overlaps the rectangle although none of the points lies inside it.
    EXPECT_TRUE(bezier_box_visible(0, 0, -10, -10, 200, -10, -10, 50, -10, -10, 100, 100));
    EXPECT_FALSE(bezier_box_visible(0, 0, -10, -10, 200, -10, 300, -10, -10, -1, 100, 100));  // all above
    EXPECT_FALSE(bezier_box_visible(0, 0, -10, -10, -1, 200, -3, 50, -10, -10, 100, 100));    // all left
    const TPointD a{-10, -10}, b{-1, -10}, c{-10, 50}, d{-1, 50};
    // The sense is reversed here: true means wholly outside. All four corners have x below 0;
    // moving one of them to x = 0 puts it on the edge, and the quad no longer counts as outside.
    EXPECT_TRUE(quad_outside_rect(0, 0, 100, 100, a, b, c, d));
    EXPECT_FALSE(quad_outside_rect(0, 0, 100, 100, a, {0, -10}, c, d));
    EXPECT_TRUE(quad_inside_rect(0, 0, 100, 100, {0, 0}, {100, 0}, {0, 100}, {100, 100}));
    EXPECT_FALSE(quad_inside_rect(0, 0, 100, 100, {0, 0}, {100.5, 0}, {0, 100}, {100, 100}));
}

TEST(RendererBoxTest, PolygonVisibleFindsInsidePointsAndSpanningOutlines) {
    test::reset_model();
    auto visible = [](std::vector<TPointD> pts) {
        // `polygon_visible` receives just a count and the rectangle; the points reach it through
        // the global buffer, which must hold this polygon alone.
        point_buffer_clear();
        for (TPointD p : pts) point_buffer_append(p.x, p.y);
        return polygon_visible(int32_t(pts.size()), 0, 0, 100, 100);
    };
    EXPECT_TRUE(visible({{-10, -10}, {50, 50}, {-10, 60}}));
    EXPECT_TRUE(visible({{-10, -10}, {110, -10}, {110, 110}, {-10, 110}}));  // encloses the rectangle
    // Both ends are outside, one above and one below, so the outline has to be recognised by its
    // crossing and not by a point inside.
    EXPECT_TRUE(visible({{50, -10}, {60, 110}}));
    EXPECT_TRUE(visible({{-10, -10}, {-20, 50}, {-5, 110}}));  // spans top to bottom: kept, cheaply
    // Like the polygon above it lies left of the rectangle, but it reaches down to 90 and not past
    // 100, so it does not span the height and is rejected.
    EXPECT_FALSE(visible({{-10, -10}, {-20, 50}, {-5, 90}}));
    EXPECT_FALSE(visible({}));
}

}  // namespace
