#pragma once
// Line and curve strokes in view pixels: straight segments, circles, ellipses
// and elliptical arcs, Bezier curves and B-splines, in a pen, a colour and a
// line-style code (solid, dash patterns of the line-style table, the freehand
// look, the bitmap brush, guide-line pen styles). Closed shapes with a
// negative code go to draw_filled_polygon with their fill attributes.
//
//   brush_bitmap_2             the bitmap brush's picture
//   draw_styled_line           one segment
//   draw_styled_arc            circle, ellipse or arc (filled or hatched for codes below 0)
//   draw_bezier_curve, draw_spline_curve, draw_bspline_curve
//   draw_freehand_segment, draw_freehand_arc, draw_brush_segment, draw_brush_arc
//   draw_preview_arc, draw_preview_bezier, draw_preview_bspline   the tools' rubber bands
//
// They draw through the render context (its canvas, pen widths, curve steps
// and the preview look) and read the switch use_pen_widths. The curve
// evaluation itself is in model/geometry/curves.h; the line-style table and the
// freehand settings are the drawing's, in model/settings/line_styles.h.

#include <array>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include <QImage>

#include "model/settings/line_styles.h"
#include "model/settings/settings.h"
#include "model/store/records.h"
#include "platform/canvas.h"
#include "render/render_context.h"

namespace zk {

struct StrokesState {
    // Working storage, kept between strokes so that drawing does not allocate.
    std::vector<CanvasPoint> points;
    std::vector<int32_t> counts;
    std::minstd_rand random;
    uint32_t stroke_counter = 0;
};
// One per thread: the tiles of a redraw stroke at the same time.
extern thread_local StrokesState strokes;

// The 8 × 8 brush picture of the bitmap-brush look.
const QImage& brush_bitmap_2();

void draw_styled_line(RenderContext& rc, uint8_t pen, double x1, double y1, double x2, double y2, int8_t line_style,
                      TColor colour);

// The ellipse with centre (cx, cy) and radii rx, ry, turned by `rotation`,
// from angle `start` to `end` (end above start; a full ellipse is 0 to 360).
void draw_styled_arc(RenderContext& rc, uint8_t pen, double cx, double cy, double rx, double ry, float start,
                     float end, float rotation, int8_t line_style, TColor colour, const std::string& hatch_name = {},
                     uint8_t border = 0, TColor border_colour = 0, uint8_t transparency = 0);

// The B-spline of order 3 over the four control points (put into point-buffer
// entries 0..3), its last point doubled: from point 1 to point 4.
void draw_bezier_curve(RenderContext& rc, uint8_t pen, double x1, double y1, double x2, double y2, double x3,
                       double y3, double x4, double y4, int8_t line_style, TColor colour,
                       const std::string& hatch_name = {}, uint8_t border = 0, TColor border_colour = 0,
                       uint8_t transparency = 0);
void draw_spline_curve(RenderContext& rc, int32_t count, int32_t order, uint8_t pen, int8_t line_style, TColor colour,
                       const std::string& hatch_name = {}, uint8_t border = 0, TColor border_colour = 0,
                       uint8_t transparency = 0);
// The curve over point-buffer entries 0..count-1, stepped by the context's
// rule. Its points are left in the curve-point buffers
// (compute_bspline_curve); codes below 0 also leave the outline in the point
// buffer.
void draw_bspline_curve(RenderContext& rc, int32_t count, int32_t order, uint8_t pen, int8_t line_style,
                        TColor colour, const std::string& hatch_name = {}, uint8_t border = 0,
                        TColor border_colour = 0, uint8_t transparency = 0);

// The looks of codes 10 (freehand: a randomly jittered curve, a fresh random start each
// stroke) and 11 (bitmap brush: patterned discs of diameter w).
void draw_freehand_segment(RenderContext& rc, uint8_t pen, double x1, double y1, double x2, double y2, TColor colour);
void draw_freehand_arc(RenderContext& rc, uint8_t pen, double cx, double cy, double rx, double ry, float start,
                       float end, float rotation, TColor colour);
void draw_brush_segment(Canvas& canvas, int32_t w, double x1, double y1, double x2, double y2);
void draw_brush_arc(Canvas& canvas, int32_t w, double cx, double cy, double rx, double ry, float start, float end,
                    float rotation);

// The tools' rubber bands in view pixels: one-pixel solid strokes in the pen
// the canvas has (the XOR pen on the surface). The spline preview keeps to
// at most 100 steps while the spline tool runs.
void draw_preview_arc(Canvas& canvas, double cx, double cy, double rx, double ry, float start, float end,
                      float rotation);
void draw_preview_bezier(Canvas& canvas, TPointD p1, TPointD p2, TPointD p3, TPointD p4);
void draw_preview_bspline(Canvas& canvas, int32_t count, int32_t order);

}  // namespace zk
