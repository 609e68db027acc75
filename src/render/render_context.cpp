/*
 * Sets up what a drawing pass carries along: the canvas, view, clip and scale, pen widths already
 * scaled to the zoom, and an off-screen picture for transparent fills. A context is built either
 * from a canvas and view or from a running pass that moves to another canvas. The constructors do
 * not create the work picture; make_work_picture does so separately, with a size that depends on
 * the target.
 */
#include "render/render_context.h"

#include <algorithm>

#include "annotation/layout_measures.h"
#include "model/geometry/curves.h"
#include "model/store/attributes.h"
#include "platform/qt_canvas.h"

namespace zk {

namespace {

void fill_pen_widths(RenderContext& rc) {
    for (int n = 0; n < pen_count; ++n) rc.scaled_pen_widths[size_t(n)] = scaled_pen_width(n, rc.view.zoom);
}

// Size of the work picture of transparent fills on each target.
void work_picture_size(const RenderContext& rc, int32_t& w, int32_t& h) {
    switch (rc.target) {
        case DrawTarget::back_buffer:
        case DrawTarget::surface:
        case DrawTarget::preview:
        case DrawTarget::symbol_preview:
        case DrawTarget::export_picture:
        case DrawTarget::overview:
            w = rc.canvas.width();
            h = rc.canvas.height();
            return;
        case DrawTarget::printer:
            // The flag is brought up to date before it is read. A full-page picture at printer
            // resolution is costly, so without transparency a token 2 by 2 one is made.
            update_transparency_present();
            if (state.document.transparency_present) {
                w = rc.canvas.width();
                h = rc.canvas.height();
            } else {
                w = h = 2;
            }
            return;
        case DrawTarget::metafile: w = h = 2; return;
        default: w = h = 1; return;
    }
}

}  // namespace

void make_work_picture(RenderContext& rc) {
    int32_t w = 1, h = 1;
    work_picture_size(rc, w, h);
    // Keeps a canvas of no size from giving a null image.
    w = std::max(1, w);
    h = std::max(1, h);
    rc.work_bitmap = QImage(w, h, QImage::Format_RGB32);
    if (rc.work_bitmap.isNull()) return;  // out of memory: transparent fills draw nothing
    // The last row and column lie outside the work canvas's clip and are
    // never painted, but a transparent gradient blends them too: white, they
    // leave the target as it is.
    rc.work_bitmap.fill(Qt::white);
    // The work canvas paints into rc.work_bitmap itself, so that image must stay in place as long
    // as the canvas is used.
    auto work = std::make_unique<QtCanvas>(rc.work_bitmap, DrawTarget::other);
    work->set_pen_style(PenStyle::solid);
    work->set_clip_rect({0, 0, w - 1, h - 1});
    rc.work_canvas = std::move(work);
}

RenderContext::RenderContext(Canvas& c, const ViewTransform& v)
    : RenderContext(c, v, c.width(), c.height(), {0, 0, c.width(), c.height()}, state.sheet.drawing_scale) {}

RenderContext::RenderContext(Canvas& c, const ViewTransform& v, int32_t width, int32_t height, CanvasRect clip_rect,
                             double drawing_scale)
    : canvas(c),
      view(v),
      target_width(width),
      target_height(height),
      clip(clip_rect),
      scale(drawing_scale),
      target(c.target()),
      curve_steps(display_curve_steps()) {
    // Runs in the body because it needs the view's zoom already stored.
    fill_pen_widths(*this);
}

// Moves a pass to another canvas with its view, clip and options unchanged. The target comes from
// the new canvas, and the pen widths are copied since the zoom is the same. The work picture is
// not taken over.
RenderContext::RenderContext(Canvas& other, const RenderContext& pass)
    : canvas(other),
      view(pass.view),
      target_width(pass.target_width),
      target_height(pass.target_height),
      clip(pass.clip),
      scale(pass.scale),
      target(other.target()),
      options(pass.options),
      curve_steps(pass.curve_steps),
      scaled_pen_widths(pass.scaled_pen_widths),
      shape_texture_number(pass.shape_texture_number),
      shape_texture_percent(pass.shape_texture_percent),
      gradient_in_hls(pass.gradient_in_hls),
      gradient_hue_wrap(pass.gradient_hue_wrap) {}

// An unknown pen number falls back to pen 0. The result is at least 1, so a width scaled down to 0
// still draws a line; with pen widths switched off it is 1 for any pen.
int32_t RenderContext::stroke_pen_width(int pen) const {
    if (pen < 0 || pen >= pen_count) pen = 0;
    const int32_t w = state.display.use_pen_widths != 0 ? scaled_pen_widths[size_t(pen)] : 1;
    return std::max(w, 1);
}

}  // namespace zk
