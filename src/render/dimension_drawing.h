#pragma once
// Drawing of dimensions in view pixels, after evaluate_dimension has loaded
// the dimension's settings into a working set and the renderer has
// converted its points.
//
//   draw_terminator               one terminator: arrow, slash, circle or none
//   draw_linear_dimension         kinds 2..6: lengths, distances, diameters, radii
//   draw_dimension_arrow          kinds 7..9: leader with shoulder
//   draw_height_dimension         kinds 12, 13: height marks
//   draw_angle_dimension          kind 10: angle symbol
//   draw_arc_length_dimension     kind 11: dimension arc
//   draw_dimension_of_kind        the drawer of a dimension kind
//   prepare_dimension_drawing     text offset to pixels, pen in force
//
// Every drawer takes: the render context (its canvas, the view's zoom and
// whether the pass erases), the working set it reads, dimension kind, p1..p4 (view pixels; for kind 10
// p4.x is the symbol's leg length), the object's pen and colour and the scale
// in force for the dimension's layer.
// Each leaves the canvas font as it found it, the brush solid, and the
// measure value of the working set 0.

#include <cstdint>

#include "annotation/dimension_evaluation.h"
#include "annotation/dimension_layout.h"
#include "model/store/records.h"

namespace zk {

class Canvas;
struct RenderContext;

// Tip at (x, y); `angle` (degrees, anticlockwise on the screen) is the
// direction from the tip into the terminator's body; size in pixels. Arrows
// are filled in the brush colour when filled_terminators of the program's
// working set is set.
void draw_terminator(Canvas& canvas, uint8_t terminator_kind, double x, double y, double angle, double size);

void draw_linear_dimension(RenderContext& rc, const DimensionInForce& w, uint8_t kind, TPointD p1, TPointD p2, TPointD p3, TPointD p4,
                           uint8_t pen, TColor colour, double scale);
void draw_dimension_arrow(RenderContext& rc, const DimensionInForce& w, uint8_t kind, TPointD p1, TPointD p2, TPointD p3, TPointD p4,
                          uint8_t pen, TColor colour, double scale);
void draw_height_dimension(RenderContext& rc, const DimensionInForce& w, uint8_t kind, TPointD p1, TPointD p2, TPointD p3, TPointD p4,
                           uint8_t pen, TColor colour, double scale);
void draw_angle_dimension(RenderContext& rc, const DimensionInForce& w, uint8_t kind, TPointD p1, TPointD p2, TPointD p3, TPointD p4,
                          uint8_t pen, TColor colour, double scale);
void draw_arc_length_dimension(RenderContext& rc, const DimensionInForce& w, uint8_t kind, TPointD p1, TPointD p2, TPointD p3, TPointD p4,
                               uint8_t pen, TColor colour, double scale);
// Below 7 linear, 7..9 arrows, 10 angle, 11 arc length, above 11 heights.
void draw_dimension_of_kind(RenderContext& rc, const DimensionInForce& w, uint8_t kind, TPointD p1, TPointD p2, TPointD p3, TPointD p4,
                            uint8_t pen, TColor colour, double scale);

// What the renderer does between evaluation and drawing: the evaluated text
// offset divided by the zoom, the object pen's width in millimetres and the
// pen of the dimension's lines into the working set (the program's when none is given).
void prepare_dimension_drawing(double zoom, double pen_width_mm, double pen);
void prepare_dimension_drawing(TCurrentDimensionSettings& in_force, double zoom, double pen_width_mm, double pen);

}  // namespace zk
