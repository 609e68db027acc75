// The picture display switch and the edges of the renderer's box tests, each
// on its own, so that a fault in any one of them shows.

#include <gtest/gtest.h>

#include <QImage>

#include <string>
#include <vector>

#include "model/edits/creators.h"
#include "model/state/services.h"
#include "model/state/state.h"
#include "model/store/object_store.h"
#include "platform/recording_canvas.h"
#include "render/renderer.h"
#include "render_pass.h"
#include "test_support.h"
#include "view_lines.h"

using namespace zk;

namespace {

// Objects go into the shared store and filter_object_for_drawing is asked about one at a time, so
// an answer shows the effect of the display switches without a draw. The picture and the line
// serve as each other's control.
class PictureSwitchTest : public ::testing::Test {
protected:
    void SetUp() override {
        test::reset_model();
        services = Services{};
        store.undo_step_current = 1;
        state.view.zoom_factor = 1;
        state.view.view_origin = {0, 0};
        state.layers.current_layer = 1;
        state.layers.current_sub_layer = 1;
        state.layers.layer_active_sub_layer[1] = 1;
        state.attributes.current_line_style = 1;
    }
    static int32_t picture() {
        QImage image(4, 3, QImage::Format_RGB32);
        image.fill(Qt::red);
        const int32_t p = test::add_view_bitmap(0, image, {10, 10}, {50, 10}, {10, 40}, 0);
        stamp_new_object(p);
        return p;
    }
    static int32_t line() {
        const int32_t p = test::add_view_line(rgb(0, 0, 255), 0, 60, 90, 60);
        stamp_new_object(p);
        return p;
    }
    static bool shown(int32_t p, DrawTarget target = DrawTarget::surface) {
        RecordingCanvas canvas(100, 100, target);
        RenderContext rc(canvas, ViewTransform{1});
        uint8_t layer = 0;
        return filter_object_for_drawing(rc, p, layer);
    }
};

TEST_F(PictureSwitchTest, PicturesFollowTheirSwitchAndOnlyIt) {
    const int32_t pic = picture();
    const int32_t ln = line();
    ASSERT_GT(pic, 0);
    // Unlike hidden hatches, a hidden picture stays away from the printer too.
    for (DrawTarget target : {DrawTarget::surface, DrawTarget::back_buffer, DrawTarget::printer}) {
        SCOPED_TRACE(int(target));
        state.display.show_bitmaps = 1;
        EXPECT_TRUE(shown(pic, target));
        state.display.show_bitmaps = 0;
        EXPECT_FALSE(shown(pic, target));
        EXPECT_TRUE(shown(ln, target));  // the switch hides pictures alone
    }
    // The other switches leave pictures alone.
    state.display.show_bitmaps = 1;
    // With the other switches off the line goes and the picture stays; the line's answer shows
    // that they took effect.
    state.display.show_lines = state.display.show_fills = state.display.show_hatches = state.display.show_texts = state.display.show_dimensions =
        state.display.show_curves = state.display.show_gradients = 0;
    EXPECT_TRUE(shown(pic));
    EXPECT_FALSE(shown(ln));

    // A full draw leaves a hidden picture out and hands it to the picture
    // drawer once shown.
    auto pictures_drawn = [&](bool on) {
        state.display.show_bitmaps = on;
        // A new canvas for each call, so the counts of the two draws do not add up.
        RecordingCanvas canvas(100, 100, DrawTarget::surface);
        test::draw_pass(canvas, 0, store.object_count, ViewTransform{1}, 100, 100, {0, 0, 100, 100}, 100);
        // Upright pictures are stretched, turned ones transformed.
        return canvas.count(CanvasOp::draw_picture) + canvas.count(CanvasOp::draw_picture_parallelogram);
    };
    EXPECT_EQ(pictures_drawn(false), 0u);
    EXPECT_EQ(pictures_drawn(true), 1u);
}

// ---- box tests: every edge of the rectangle 0, 0, 100, 100 is included, a
// shape a tenth of a pixel beyond it is not.

enum class Edge { top, bottom, left, right };

// A point `along` the edge (0..100) and `out` pixels outside it (negative: inside).
TPointD at_edge(Edge e, double along, double out) {
    // y grows downwards, so outside the top is negative: top with 10 and 0.1 gives (10, -0.1),
    // while bottom gives (10, 100.1).
    switch (e) {
        case Edge::top: return {along, 0 - out};
        case Edge::bottom: return {along, 100 + out};
        case Edge::left: return {0 - out, along};
        case Edge::right: return {100 + out, along};
    }
    return {};
}

TEST(RendererBoxEdges, EachEdgeIsIncludedAndNothingBeyond) {
    test::reset_model();
    struct Check {
        const char* name;
        // A plain function pointer is enough because the lambdas below capture nothing; they work
        // from their arguments and, for the polygon, the shared point buffer.
        bool (*visible)(Edge e, double out);  // whether the shape counts as in view
    };
    const Check checks[] = {
        {"segment",
         [](Edge e, double out) {
             // The segment runs along the edge with both ends at the same distance, so at 0.1
             // nothing of it reaches the rectangle.
             const TPointD a = at_edge(e, 10, out), b = at_edge(e, 50, out);
             return segment_box_visible(0, 0, a.x, a.y, b.x, b.y, 100, 100);
         }},
        {"circle",
         [](Edge e, double out) {
             // The centre is moved out by the radius of 10, so the rim is what stands at `out`:
             // for 0.1 the centre is 10.1 outside and the nearest point 0.1.
             const TPointD c = at_edge(e, 50, out + 10);
             return circle_box_visible(0, 0, c.x, c.y, 10, 4, 100, 100);
         }},
        {"bezier",
         [](Edge e, double out) {
             // The inner control points lie 5 and 7 pixels farther out, so the two ends decide the
             // near side of the box.
             const TPointD a = at_edge(e, 10, out), b = at_edge(e, 30, out + 5), c = at_edge(e, 50, out + 7),
                           d = at_edge(e, 70, out);
             return bezier_box_visible(0, 0, a.x, a.y, b.x, b.y, c.x, c.y, d.x, d.y, 100, 100);
         }},
        {"quad not outside",
         [](Edge e, double out) {
             // The function answers for the opposite case, hence the negation. The near side is at
             // `out`, the far one 20 pixels beyond.
             return !quad_outside_rect(0, 0, 100, 100, at_edge(e, 10, out), at_edge(e, 50, out),
                                       at_edge(e, 10, out + 20), at_edge(e, 50, out + 20));
         }},
        {"quad inside",
         [](Edge e, double out) {
             // Three corners stand well inside, 20 or 30 pixels from the edge, so the first alone
             // decides: one corner beyond the edge is enough to fail.
             return quad_inside_rect(0, 0, 100, 100, at_edge(e, 10, out), at_edge(e, 50, -20), at_edge(e, 10, -30),
                                     at_edge(e, 50, -30));
         }},
        {"polygon",
         [](Edge e, double out) {
             // polygon_visible takes its corners from the shared buffer, which is emptied first
             // because appending adds to what is there. One corner touches the edge, the other two
             // are 10 pixels beyond.
             point_buffer_clear();
             for (TPointD q : {at_edge(e, 50, out), at_edge(e, 40, out + 10), at_edge(e, 60, out + 10)})
                 point_buffer_append(q.x, q.y);
             return polygon_visible(3, 0, 0, 100, 100);
         }},
    };
    const std::pair<Edge, const char*> edges[] = {
        {Edge::top, "top"}, {Edge::bottom, "bottom"}, {Edge::left, "left"}, {Edge::right, "right"}};
    for (const Check& c : checks)
        for (auto [edge, edge_name] : edges) {
            // The trace names the shape and the edge, since all 24 pairs share the same two
            // checks.
            SCOPED_TRACE(std::string(c.name) + " at the " + edge_name + " edge");
            EXPECT_TRUE(c.visible(edge, 0));
            EXPECT_FALSE(c.visible(edge, 0.1));
        }
}

}  // namespace
