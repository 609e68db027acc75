#pragma once
// The curves of DXF splines (SPLINE entities and the spline edges of hatch
// boundaries) as the file defines them: non-uniform rational B-splines of
// any degree, given by control points, knots and weights, or by fit points
// that the curve passes through.
//
//   NurbsCurve            control points, weights and knots of one curve
//   DxfSplineData         what the file gives of a spline
//   dxf_spline_curve      the curve a spline stands for (fit points interpolated as CAD programs do)
//   curve_point           a point of the curve
//   curve_as_drawn_beziers  objects of the Bezier kind whose drawing lies within a tolerance of the curve
//   curve_as_points       points along the curve within a tolerance
//   control_box_size, curve_size  the larger side of the control points' box, of the curve's

#include <array>
#include <optional>
#include <vector>

#include "model/store/records.h"

namespace zk {

struct NurbsCurve {
    int degree = 3;
    std::vector<TPointD> points;
    std::vector<double> weights;  // one per point, all above 0
    std::vector<double> knots;    // points + degree + 1, not decreasing
    // The parameter range the curve covers.
    double first() const { return knots[size_t(degree)]; }
    double last() const { return knots[points.size()]; }
};

struct DxfSplineData {
    int degree = 3;
    std::vector<TPointD> control_points;
    std::vector<double> knots;
    std::vector<double> weights;
    std::vector<TPointD> fit_points;
    // Directions at the first and the last fit point; used when both are given.
    std::optional<TPointD> start_tangent, end_tangent;
};

// From the control points when there are enough for the degree: the file's
// knots when they fit, else clamped uniform ones; its weights when every
// point has one above 0. Else from the fit points: the cubic curve through
// them with chord-length parameters and the file's end tangents, or tangents
// estimated from five points at each end, as CAD programs build it (two fit
// points give their line). Nothing when neither makes a curve.
std::optional<NurbsCurve> dxf_spline_curve(const DxfSplineData& spline);

TPointD curve_point(const NurbsCurve& curve, double t);

// The curve from first() to last() as the control points of objects of the
// program's Bezier kind whose drawing (two quadratic arcs and a straight
// end, see compute_bezier_curve_points) lies within `tolerance` of the
// curve, each a piece of a knot span, halved until it fits; at most 64
// pieces per span.
std::vector<std::array<TPointD, 4>> curve_as_drawn_beziers(const NurbsCurve& curve, double tolerance);

// Points along the curve from its start to its end, each chord within
// `tolerance` of the curve.
std::vector<TPointD> curve_as_points(const NurbsCurve& curve, double tolerance);

// The larger side of the box round the control points, which holds the curve.
double control_box_size(const NurbsCurve& curve);
// The larger side of the curve's own box.
double curve_size(const NurbsCurve& curve);

}  // namespace zk
