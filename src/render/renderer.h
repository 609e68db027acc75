#pragma once
// The one drawing path of the program: a range of store positions onto a
// canvas at a view origin and zoom, for every target (surface, back buffer,
// printer, pictures, metafiles, overview).
//
//   RendererState, render_state    the working values of the draw in progress (read by the drawers)
//   draw_objects                   filters, culls and dispatches a range of positions
//   filter_object_for_drawing      whether one object is shown on a target
//   segment_box_visible, group_box_visible, circle_box_visible, polygon_visible,
//   bezier_box_visible, quad_outside_rect, quad_inside_rect
//                                  box tests in view pixels, edges included
//   (pictures and metafiles: picture_drawing.h)
//
// sin_deg and cos_deg live in model/geometry.h.

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include <QImage>

#include "model/accessors.h"
#include "model/records.h"
#include "model/state.h"
#include "model/view_transform.h"
#include "platform/canvas.h"
#include "render/picture_drawing.h"

namespace zk {

struct RendererState {
    // Zoom argument of the draw in progress, drawing units per pixel.
    double render_zoom = 0;
    int32_t render_target_width = 0;
    int32_t render_target_height = 0;
    // Pen widths in pixels for this draw: entry 0 is 1, entry n the width of
    // pen n at render_zoom (rounded; 0 for a pen thinner than half a pixel).
    std::array<int32_t, pen_count> scaled_pen_widths{};
    // Work picture of transparent fills (RGB32), sized by the target; null
    // outside a draw or when the draw needs none. render_work_canvas paints
    // on it (solid pen, clipped to the picture).
    QImage render_work_bitmap;
    std::unique_ptr<Canvas> render_work_canvas;
    int32_t group_draw_depth = 0;
    uint8_t group_draw_visible = 0;
    // Texture hand-over of the closed shape being drawn.
    uint16_t shape_texture_number = 0;
    uint8_t shape_texture_percent = 0;
    // Target and origin of the draw in progress.
    DrawTarget target = DrawTarget::other;
    int32_t origin_x = 0, origin_y = 0;
};
extern RendererState render_state;

// Draws positions first..last (inclusive) of the store onto the canvas, for
// the canvas's target, seen through `view` (its origin the drawing position
// of the target's top-left pixel); target size and clip rectangle in pixels;
// scale: the drawing scale for dimensions on layers without their own.
void draw_objects(Canvas& canvas, int32_t first, int32_t last, const ViewTransform& view, int32_t target_width,
                  int32_t target_height, int32_t clip_left, int32_t clip_top, int32_t clip_right, int32_t clip_bottom,
                  double scale);

// Whether the object at the position is shown on the target; its layer goes
// to `layer`. Keeps the group walk of the draw in progress (render_state).
bool filter_object_for_drawing(int32_t position, DrawTarget target, uint8_t& layer);

// ---- box tests: rectangle l, t, r, b (edges included), points in view pixels

bool segment_box_visible(int32_t left, int32_t top, double x1, double y1, double x2, double y2, int32_t right,
                         int32_t bottom);
inline bool group_box_visible(int32_t left, int32_t top, double x1, double y1, double x2, double y2, int32_t right,
                              int32_t bottom) {
    return segment_box_visible(left, top, x1, y1, x2, y2, right, bottom);
}
bool circle_box_visible(int32_t left, int32_t top, double cx, double cy, double rx, double ry, int32_t right,
                        int32_t bottom);
// Over point buffer entries 0..count-1.
bool polygon_visible(int32_t count, int32_t left, int32_t top, int32_t right, int32_t bottom);
bool bezier_box_visible(int32_t left, int32_t top, double x1, double y1, double x2, double y2, double x3, double y3,
                        double x4, double y4, int32_t right, int32_t bottom);
bool quad_outside_rect(int32_t left, int32_t top, int32_t right, int32_t bottom, TPointD a, TPointD b, TPointD c,
                       TPointD d);
bool quad_inside_rect(int32_t left, int32_t top, int32_t right, int32_t bottom, TPointD a, TPointD b, TPointD c,
                      TPointD d);

}  // namespace zk
