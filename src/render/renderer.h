#pragma once
// The one drawing path of the program: a range of store positions onto a
// render context (canvas, view, target size and kind, clip, scale), for every
// target (surface, back buffer, printer, pictures, metafiles, overview).
//
//   draw_objects                   filters, culls and dispatches a range of positions
//   draw_flowing_text_at           one flowing text, as draw_objects draws it
//   filter_object_for_drawing      whether one object is shown on a target
//   segment_box_visible, group_box_visible, circle_box_visible, polygon_visible,
//   bezier_box_visible, quad_outside_rect, quad_inside_rect
//                                  box tests in view pixels, edges included
//   (the context: render_context.h; pictures and metafiles: picture_drawing.h)
//
// sin_deg and cos_deg live in model/geometry/geometry.h.

#include <cstdint>

#include "model/geometry/view_transform.h"
#include "model/state/state.h"
#include "model/store/accessors.h"
#include "model/store/records.h"
#include "platform/canvas.h"
#include "render/picture_drawing.h"
#include "render/render_context.h"

namespace zk {

// Draws positions first..last (inclusive) of the store through the context:
// its view (the origin the drawing position of the target's top-left pixel),
// target size, clip rectangle, scale and options. The context's working
// values are set up for the pass.
void draw_objects(RenderContext& rc, int32_t first, int32_t last);

// The flowing text at the position as draw_objects draws it, unfiltered.
void draw_flowing_text_at(RenderContext& rc, int32_t position);

// Whether the object at the position is shown on the context's target; its
// layer goes to `layer`. Keeps the group walk of the pass in the context.
bool filter_object_for_drawing(RenderContext& rc, int32_t position, uint8_t& layer);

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
