#pragma once
// Render contexts for tests that call the drawers directly: every pass made
// on a canvas takes the maker's view, target size, options and pen widths,
// and lives as long as the maker.

#include <array>
#include <cstdint>
#include <deque>
#include <memory>

#include "render/render_context.h"
#include "render/renderer.h"

namespace zk::test {

struct RenderPasses {
    ViewTransform view{1, 0, 0, 0};
    // 0: the canvas's own size.
    int32_t target_width = 0, target_height = 0;
    double scale = 100;
    RenderOptions options;
    // The texture handed over to the closed shape drawn next.
    uint16_t texture = 0;
    uint8_t texture_percent = 100;
    // Pen widths in pixels; unset: as the context scales the drawing's pens.
    bool fixed_pen_widths = true;
    std::array<int32_t, pen_count> pen_widths;

    RenderPasses() { pen_widths.fill(1); }

    RenderContext& on(Canvas& canvas) {
        const int32_t w = target_width > 0 ? target_width : canvas.width();
        const int32_t h = target_height > 0 ? target_height : canvas.height();
        auto rc = std::make_unique<RenderContext>(canvas, view, w, h, CanvasRect{0, 0, w, h}, scale);
        rc->options = options;
        rc->shape_texture_number = texture;
        rc->shape_texture_percent = texture_percent;
        if (fixed_pen_widths) rc->scaled_pen_widths = pen_widths;
        made.push_back(std::move(rc));
        return *made.back();
    }

private:
    std::deque<std::unique_ptr<RenderContext>> made;
};

// One pass of draw_objects over positions first..last, as the program's
// callers make it.
inline void draw_pass(Canvas& canvas, int32_t first, int32_t last, const ViewTransform& view, int32_t w, int32_t h,
                      CanvasRect clip, double scale) {
    RenderContext rc(canvas, view, w, h, clip, scale);
    draw_objects(rc, first, last);
}

}  // namespace zk::test
