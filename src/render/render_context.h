#pragma once
// What one drawing pass draws with: the canvas, the view, the target's size
// and clip, the drawing scale of dimensions, the target kind and what the
// caller asks of the pass, together with the working values of the pass.
// Every drawer of the renderer takes it and reads neither the view nor the
// target from the program-wide state, so that passes over different targets
// (or over tiles of one target) do not meet.
//
//   RenderOptions       what the caller asks: erase, picked highlight, selection only, tool preview
//   RenderContext       canvas, view, target size and kind, clip, scale, options; working values
//   make_work_picture   the pass's work picture of transparent fills, white, sized by the target

#include <array>
#include <cstdint>
#include <memory>

#include <QImage>

#include "model/geometry/curves.h"
#include "model/geometry/view_transform.h"
#include "model/state/state.h"
#include "platform/canvas.h"

namespace zk {

struct RenderOptions {
    // Objects are drawn white, which erases them (a picked object blinking).
    bool erase = false;
    // Screen colours give way to the picked-object highlight colour.
    bool highlight_picked = false;
    // Only selected objects pass the filter (the selection printed or copied).
    bool selection_only = false;
    // The tools' rubber-band look: every stroke one pixel wide and solid, in
    // the pen the canvas has.
    bool preview = false;
};

struct RenderContext {
    // The whole canvas as target and clip; dimensions at the drawing scale.
    RenderContext(Canvas& canvas, const ViewTransform& view);
    // Target size and clip rectangle (edges included) in pixels; `scale`:
    // the drawing scale for dimensions on layers without their own.
    RenderContext(Canvas& canvas, const ViewTransform& view, int32_t target_width, int32_t target_height,
                  CanvasRect clip, double scale);
    // The same pass on another canvas (a work picture): view, sizes, scale,
    // options and pen widths carried over.
    RenderContext(Canvas& other, const RenderContext& pass);
    RenderContext(const RenderContext&) = delete;
    RenderContext& operator=(const RenderContext&) = delete;

    Canvas& canvas;
    ViewTransform view;
    int32_t target_width = 0, target_height = 0;
    // Left, top, right, bottom in pixels, edges included.
    CanvasRect clip;
    double scale = 100;
    DrawTarget target = DrawTarget::other;
    RenderOptions options;
    // How finely curves are stepped: the display's rule, and in the preview
    // look the spline tool's limit.
    CurveSteps curve_steps;

    // ---- working values of the pass
    // Pen widths in pixels at the view's zoom, entry 0 one pixel.
    std::array<int32_t, pen_count> scaled_pen_widths{};
    // Work picture of transparent fills (RGB32), sized by the target; null
    // when the pass needs none. work_canvas paints on it (solid pen, clipped
    // to the picture).
    QImage work_bitmap;
    std::unique_ptr<Canvas> work_canvas;
    // The pass wants a work picture: made when the first transparent
    // gradient asks for it, so that a pass without one allocates and
    // clears no target-sized picture.
    bool work_picture_due = false;
    // The group walk of the filter.
    int32_t group_draw_depth = 0;
    uint8_t group_draw_visible = 0;
    // Texture hand-over of the closed shape being drawn.
    uint16_t shape_texture_number = 0;
    uint8_t shape_texture_percent = 0;
    // Colour model of the gradient being drawn: steps in HLS, the hue taken
    // the other way round the circle.
    bool gradient_in_hls = false;
    bool gradient_hue_wrap = false;

    // The pen's width in pixels for this pass: its scaled width while pen
    // widths are shown, else 1; at least 1. Pens outside 0..24 count as 0.
    int32_t stroke_pen_width(int pen) const;
    bool screen() const { return is_screen_target(target); }
};

// Gives the pass its work picture (RGB32, white, sized by the target, with a
// canvas clipped to it); an allocation that fails leaves none.
void make_work_picture(RenderContext& rc);

}  // namespace zk
