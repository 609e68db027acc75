#pragma once
// The hatch fill: a pattern drawn inside an outline, one family of parallel
// lines at a time.
//
//   fill_outline_with_hatch            the pattern inside the outline of the point buffer
//   draw_hatch_family, project_target_corners, sort_crossings   its steps
//
// Sizes of the fill come from the render context: spacings in millimetres
// are divided by the view's zoom (millimetres per pixel of the pass), and the
// families span the target rectangle of the pass.
// The working storage is hatch_fill_storage, one per thread.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "annotation/hatch_patterns.h"
#include "model/store/records.h"
#include "platform/canvas.h"
#include "render/render_context.h"

namespace zk {

// The outline rounded to whole pixels, and the crossings of one hatch line
// (grown as needed, kept between fills).
struct HatchFillStorage {
    std::vector<CanvasPoint> hatch_outline_points;
    uint16_t hatch_outline_count = 0;
    std::vector<double> outline_projection;
    std::vector<double> crossings_x, crossings_y, crossings_key;
    std::vector<uint32_t> crossing_order;
};
// One per thread: the bands of a redraw hatch at the same time.
extern thread_local HatchFillStorage hatch_fill_storage;

// Draws the pattern in `colour` inside the closed outline held in point-buffer
// entries 0..count-1 (pixels of the canvas; a closed outline repeats its first
// point). left..bottom is the outline's box as the callers pass it; the fill
// itself does not need it.
void fill_outline_with_hatch(RenderContext& rc, const TMBSchraffur& pattern, int32_t left, int32_t top, int32_t right,
                             int32_t bottom, uint16_t count, TColor colour);

// One family of parallel hatch lines at `angle` degrees, `period` pixels
// apart, the first `offset` pixels from the target corner where the family
// starts, each line drawn between pairs of outline crossings in line-style
// code `style` and `pen`. Families under one pixel apart are not drawn.
void draw_hatch_family(RenderContext& rc, double angle, double period, double offset, uint8_t style, uint8_t pen,
                       TColor colour);

// Smallest and largest projection y·c − x·s among the target corners
// (0, 0), (W, 0), (W, H), (0, H), and the corner of the smallest.
void project_target_corners(double c, double s, int32_t w, int32_t h, double& smallest, double& largest,
                            double& min_x, double& min_y);

// Orders the first n crossings of the working lists by their key (their
// position along the hatch line), equal keys keeping their order.
void sort_crossings(size_t n);

}  // namespace zk
