#pragma once
// What the renderer paints of one object, held against the box the spatial
// index keeps for it, and what a click finds through the index.

#include <gtest/gtest.h>

#include <QImage>

#include <cmath>
#include <cstdint>

#include "model/geometry/view_transform.h"
#include "model/selection/pick_search.h"
#include "model/selection/picking.h"
#include "model/selection/selection.h"
#include "model/state/state.h"
#include "model/store/spatial_index.h"
#include "platform/qt_canvas.h"
#include "render_pass.h"

namespace zk::test {

// The index's box of the object at p and the pixels beyond it; the box the
// index keeps is the one it finds for the object anew.
inline IndexBox kept_box(int32_t p, double& pixels) {
    refresh_spatial_index();
    IndexBox box;
    EXPECT_EQ(kept_index_place(p, box), IndexPlace::boxed);
    IndexBox again;
    uint8_t px = 0;
    EXPECT_EQ(index_box_of(p, again, px), IndexPlace::boxed);
    EXPECT_EQ(again, box);
    pixels = px;
    return box;
}

// A view at `zoom` that shows the box with `margin` pixels around it, and
// the size of its picture.
struct Frame {
    ViewTransform view;
    int32_t width = 0, height = 0;
};

inline Frame frame_around(const IndexBox& b, double zoom, double margin) {
    Frame f;
    f.view = ViewTransform{zoom, double(b.min_x) - margin * zoom, double(b.min_y) - margin * zoom};
    f.width = int32_t(std::ceil((double(b.max_x) - double(b.min_x)) / zoom + 2 * margin));
    f.height = int32_t(std::ceil((double(b.max_y) - double(b.min_y)) / zoom + 2 * margin));
    return f;
}

// The object at p alone as the renderer paints it on white.
inline QImage draw_alone(int32_t p, const Frame& f) {
    QImage image(f.width, f.height, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        QtCanvas canvas(image, DrawTarget::other);
        draw_pass(canvas, p, p, f.view, f.width, f.height, {0, 0, f.width, f.height}, 1);
    }
    return image;
}

struct Ink {
    int inked = 0;    // pixels painted
    int outside = 0;  // of them, those beyond the box
};

// The painted pixels of a picture drawn in `view`, and those of them outside
// `box` grown by `pixels` (a pixel counts as inside where it touches it).
inline Ink ink_beyond(const QImage& image, const ViewTransform& view, const IndexBox& box, double pixels) {
    const double x0 = view.pixel_x(box.min_x) - pixels, x1 = view.pixel_x(box.max_x) + pixels;
    const double y0 = view.pixel_y(box.min_y) - pixels, y1 = view.pixel_y(box.max_y) + pixels;
    Ink ink;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            if ((image.pixel(x, y) & 0xFFFFFF) == 0xFFFFFF) continue;
            ++ink.inked;
            if (x + 1 < x0 || x > x1 || y + 1 < y0 || y > y1) ++ink.outside;
        }
    return ink;
}

// The object at p drawn at `zoom`, its box and 40 pixels around it in view:
// it paints, and nothing it paints lies beyond the box grown by `pixels`.
// A picture too large to draw is a fatal failure of this check alone.
inline void expect_painted_within(int32_t p, const IndexBox& box, double pixels, double zoom) {
    const Frame f = frame_around(box, zoom, pixels + 40);
    ASSERT_LT(double(f.width) * f.height, 12e6);
    const Ink ink = ink_beyond(draw_alone(p, f), f.view, box, pixels);
    EXPECT_GT(ink.inked, 0);
    EXPECT_EQ(ink.outside, 0);
}

// What a click at pixel (x, y) of `view` picks through the index and through
// the walk over every object, each from no selection and no pick before it,
// and whether it took a dimension's number to drag.
struct Picks {
    int32_t with_index = -1, walked = -1;
    uint8_t drag_with_index = 0, drag_walked = 0;
};

inline Picks pick_both_ways(const ViewTransform& view, int32_t x, int32_t y) {
    Picks picks;
    for (const bool bypass : {false, true}) {
        set_spatial_index_bypassed(bypass);
        deselect_all_quiet();
        picking_state = PickingState{};
        state.selection.dimension_text_drag = 0;
        int32_t result = 0;
        find_object_at_point(view, x, y, result);
        (bypass ? picks.walked : picks.with_index) = result;
        (bypass ? picks.drag_walked : picks.drag_with_index) = state.selection.dimension_text_drag;
    }
    set_spatial_index_bypassed(false);
    return picks;
}

}  // namespace zk::test
