#pragma once
// Gradient areas (kind 6) and the gradient glyphs of flowing texts: a
// sequence of filled shapes whose colour steps from a start colour to an end
// colour, in RGB or in HLS (with the hue taken either way round the circle),
// opaque or blended into the target with a weight.
//
// Every routine reads its outline from point-buffer entries 0..count-1 (view
// pixels) and the colour model from the render context (gradient_in_hls,
// gradient_hue_wrap); the buffer is left as it was.
//
//   GradientColourSteps             the colour of step i of n
//   gradient_step_count             the step count of the linear, rectangular and 242-point radial types
//   draw_linear_gradient            type 1: strips across a parallelogram P0, P1, P2
//   draw_rectangular_gradient       type 2: outer quadrilateral 0..3 to inner 4..7
//   draw_polygon_gradient           types 3 and 5: vertices shrinking towards the centre (last point)
//   draw_spline_gradient            type 4: the same as closed filled B-splines
//   draw_ring_gradient              type 6: outer ring to inner ring (121 + 121 or 36 + 36 points)
//   draw_gradient_of_type           the routine of a gradient type
//   draw_transparent_gradient       the gradient painted into the work picture and blended

#include <cstdint>

#include "model/store/records.h"

namespace zk {

struct RenderContext;

// Colour stepping from c1 towards c2 in n steps, by the model in force.
class GradientColourSteps {
public:
    GradientColourSteps(TColor c1, TColor c2, bool hls, bool hue_wrap);
    // Largest channel difference: red or hue first, then the others.
    int first_difference() const;
    int largest_other_difference() const;
    TColor colour(int i, int n) const;

private:
    bool hls_;
    double a_[3], delta_[3];  // red, green, blue, or hue, lightness, saturation
};

// n = |first difference| (2 when below 3), at least the other differences,
// at most `length` pixels, at least 2.
int gradient_step_count(const GradientColourSteps& steps, double length);

void draw_linear_gradient(RenderContext& rc, int count, TColor c1, TColor c2);
void draw_rectangular_gradient(RenderContext& rc, int count, TColor c1, TColor c2);
void draw_polygon_gradient(RenderContext& rc, int count, TColor c1, TColor c2);
void draw_spline_gradient(RenderContext& rc, int count, TColor c1, TColor c2);
void draw_ring_gradient(RenderContext& rc, int count, TColor c1, TColor c2);
// Types 1..6; any other type draws nothing.
void draw_gradient_of_type(RenderContext& rc, uint8_t type, int count, TColor c1, TColor c2);

// weight 1..255: the share of the gradient in each blended pixel. The work
// picture of the pass is used, or one of the canvas's size.
void draw_transparent_gradient(RenderContext& rc, uint8_t type, int count, TColor c1, TColor c2, uint8_t weight);

}  // namespace zk
