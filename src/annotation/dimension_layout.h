#pragma once
// Where a dimension's number stands. The drawers and the model's hit tests
// and extents take it from here, so that what is clicked and selected is
// what is drawn.
//
//   dimension_font_pixels              a text height in millimetres as font pixels
//   dimension_pen_pixels               the pixel width of a dimension pen
//   dimension_has_tolerances, dimension_tolerances_raised   the tolerances in force
//   LinearNumberLayout                 kinds 2..6: number, tolerances, arrangement, lines
//   lay_out_linear_number
//   extension_line_ends                the two ends of an extension line
//   AngleNumberLayout                  kind 10: legs and number
//   lay_out_angle_number
//   ArcLengthNumberLayout              kind 11: arc and number
//   lay_out_arc_length_number, compute_laid_out_arc_length_anchor
//   ArrowNumberLayout                  kinds 7..9: the number on the leader's shoulder
//   lay_out_arrow_number, compute_laid_out_arrow_anchor
//   HeightNumberLayout                 kinds 12, 13: mark and number
//   lay_out_height_number, compute_laid_out_height_anchor
//   remember_dimension_scale           the layer scale of the dimension just evaluated
//   compute_laid_out_number_box        the number's box into the point buffer (model hook)
//   compute_laid_out_linear_extents    selection_box widened by a linear dimension (model hook)
//   compute_laid_out_angle_extents     selection_box widened by an angle dimension (model hook)
//
// Layouts are in view pixels, as the drawers work; the model hooks take the
// stored points in drawing units through the surface view (the extents
// through the view they are given).

#include <cstdint>
#include <string>

#include "annotation/dimension_evaluation.h"
#include "model/geometry/view_transform.h"
#include "model/store/records.h"

namespace zk {

class Canvas;

// height × 1.38 / zoom, rounded, at most the 16-bit font height.
int32_t dimension_font_pixels(double height_mm, double zoom);
// The pen's width in pixels at the zoom (as the renderer scales pens), or 1
// when widths are not shown.
int32_t dimension_pen_pixels(int pen, double zoom);
// An upper or a lower tolerance is in force; both, or a single one that is raised.
bool dimension_has_tolerances(const TCurrentDimensionSettings& in_force);
bool dimension_tolerances_raised(const TCurrentDimensionSettings& in_force);

struct LinearNumberLayout {
    std::string number;          // the number text
    TPointD P1, P2, m;           // dimension line ends (whole pixels) and middle
    double L = 0;                // its length, rounded
    double a = 0, a0 = 0;        // direction of P1→P2; text direction (never upside down)
    TPointD d, u, n;             // unit vectors of a, of a0, and a0 turned to the top of the text
    bool flipped = false;        // a0 is a + 180
    bool hand = false;           // the number was placed by hand
    bool arrows = false;         // the terminators are arrows
    int32_t th = 0, th2 = 0;     // font pixels of the number and of the tolerances
    double ts = 0, ov = 0, eov = 0, elen = 0, pw = 0;  // terminator, overshoots, line pen
    bool number_drawn = false;   // th > 3
    double tw = 0, tht = 0;      // the number's pixel size (0 when not drawn)
    bool tolerances = false;
    double tw2 = 0, th2t = 0, tolerance_width = 0;
    bool outside = false;        // the number stands beyond the dimension line
    TPointD S;                   // start of the number on the dimension line
    TPointD number_corner, upper_corner, lower_corner;  // top-left corners of the texts
    double overshoot = 0;        // length of the overshoot lines
    bool overshoot_drawn = false;  // kinds 2..5 draw them at both ends
};

// Lays out the number of a linear dimension (kinds 2..6) as its drawer draws
// it: points and text_offset (top-left corner of a hand-placed number, (0, 0)
// when automatic) in view pixels, zoom usable. Reads the working set `w` (and
// applies its "±" rule); measures on the canvas and gives its font back.
// The number is written in the dimension's unit.
LinearNumberLayout lay_out_linear_number(const DimensionInForce& w, Canvas& canvas, uint8_t kind, TPointD p1,
                                         TPointD p2, TPointD p3, TPointD p4, double zoom, double scale,
                                         TPointD text_offset);

// The extension line at the dimension line's end `end` towards the measured
// point: from `end` + e × eov to `end` − e × elen, e the unit vector from
// measured to end, or d turned a quarter turn clockwise when both are one pixel.
void extension_line_ends(const LinearNumberLayout& l, TPointD end, TPointD measured, TPointD& from, TPointD& to);

struct AngleNumberLayout {
    std::string number;
    double a1 = 0, a2 = 0;       // leg directions, a2 raised by 360 when below a1
    TPointD V;                   // the vertex of the symbol
    double R = 0;                // leg length
    double text_angle = 0;
    int32_t th = 0;
    double tw = 0, tht = 0;
    TPointD corner;              // top-left corner of the number
};

// Lays out an angle dimension (kind 10) as its drawer draws it: p1..p3 in
// view pixels, p4.x the leg length in pixels, V the symbol's position.
AngleNumberLayout lay_out_angle_number(const DimensionInForce& w, Canvas& canvas, uint8_t kind, TPointD p1,
                                       TPointD p2, TPointD p3, TPointD p4, double zoom, double scale, TPointD V);

struct ArcLengthNumberLayout {
    std::string number;
    TPointD C;                   // where the radial lines cross: the arc's centre
    double a1 = 0, a2 = 0;       // directions of the ends, a2 raised by 360 when below a1
    double am = 0;               // direction of the arc's middle
    double W = 0;                // radius of the dimension arc, whole pixels
    double text_angle = 0;       // never upside down
    bool flipped = false;        // the text is turned half round: "above" lies towards the centre
    bool on_line = false;        // the number stands on the dimension arc
    int32_t th = 0;
    double tw = 0, tht = 0;      // the number's pixel size
    TPointD corner;              // top-left corner of the number
};

// Lays out an arc-length dimension (kind 11) as its drawer draws it: p1..p4
// in view pixels (the radial lines p1 p2 and p3 p4, p4 on the dimension
// arc). False when the radial lines do not cross: nothing is drawn.
bool lay_out_arc_length_number(const DimensionInForce& w, Canvas& canvas, uint8_t kind, TPointD p1, TPointD p2,
                               TPointD p3, TPointD p4, double zoom, double scale, ArcLengthNumberLayout& out);

// The top-left corner of the number of the arc-length dimension just
// evaluated (points in drawing units), in drawing units, rounded to whole
// pixels of the surface's view as the number is drawn there. False when its
// radial lines do not cross or the view's zoom is unusable.
bool compute_laid_out_arc_length_anchor(TPointD p1, TPointD p2, TPointD p3, TPointD p4, TPointD& anchor);

struct ArrowNumberLayout {
    std::string number;
    int32_t th = 0;
    double tw = 0, tht = 0;      // the number's pixel size
    TPointD corner;              // top-left corner of the number
};

// Lays out the number of a leader arrow (kinds 7..9) as its drawer draws it:
// p1..p4 in view pixels, the shoulder from p3 to p4; the number stands at
// the shoulder's far end, on or above it.
ArrowNumberLayout lay_out_arrow_number(const DimensionInForce& w, Canvas& canvas, uint8_t kind, TPointD p1,
                                       TPointD p2, TPointD p3, TPointD p4, double zoom, double scale);
// The top-left corner of the number of the leader arrow just evaluated, as
// compute_laid_out_height_anchor gives a height mark's.
bool compute_laid_out_arrow_anchor(uint8_t kind, TPointD p1, TPointD p2, TPointD p3, TPointD p4, TPointD& anchor);

struct HeightNumberLayout {
    std::string number;
    TPointD foot;                // the mark's tip: p4 dropped onto the line through p3 across p1-p2
    TPointD corner1, corner2;    // the triangle's other corners
    int32_t th = 0;
    double tw = 0, tht = 0;      // the number's pixel size
    TPointD corner;              // top-left corner of the number
};

// Lays out a height mark (kinds 12, 13) as its drawer draws it: p1..p4 in
// view pixels; its number stands beside the triangle, above it when the
// mark points down, below when it points up.
HeightNumberLayout lay_out_height_number(const DimensionInForce& w, Canvas& canvas, uint8_t kind, TPointD p1,
                                         TPointD p2, TPointD p3, TPointD p4, double zoom, double scale);

// The top-left corner of the number of the height mark just evaluated
// (points in drawing units), in drawing units, rounded to whole pixels of
// the surface's view as the number is drawn there. False when the view's
// zoom is unusable.
bool compute_laid_out_height_anchor(uint8_t kind, TPointD p1, TPointD p2, TPointD p3, TPointD p4, TPointD& anchor);

// Notes the layer scale of the dimension evaluated at `position`, which its
// number is measured with until the next evaluation.
void remember_dimension_scale(int32_t position);

// compute_dimension_number_box for the dimension just evaluated: the corners
// A, B, C, D, A of its number's box in drawing units into point-buffer
// entries 0..4 (point_count 5), A into dimension_number_anchor. False for
// other kinds and an unusable zoom.
bool compute_laid_out_number_box(uint8_t kind, TPointD p1, TPointD p2, TPointD p3, TPointD p4);

// compute_linear_dimension_extents and compute_angle_dimension_extents for
// the dimension just evaluated: every point of its layout widens selection_box.
void compute_laid_out_linear_extents(const ViewTransform& view, uint8_t kind, TPointD p1, TPointD p2, TPointD p3,
                                     TPointD p4);
void compute_laid_out_angle_extents(const ViewTransform& view, uint8_t kind, TPointD p1, TPointD p2, TPointD p3,
                                    TPointD p4);

}  // namespace zk
