#pragma once
// The curves of DXF splines (SPLINE entities and the spline edges of hatch
// boundaries) as the file defines them: non-uniform rational B-splines of
// any degree, given by control points, knots and weights, or by fit points
// that the curve passes through.
//
//   NurbsCurve            control points, weights and knots of one curve
//   DxfSplineData         what the file gives of a spline
//   SplineFault           what keeps a spline's own data from making its curve
//   dxf_spline_curve      the curve a spline stands for (fit points interpolated as CAD programs do)
//   curve_point           a point of the curve
//   curve_as_drawn_splines  objects of the program's spline kind whose drawing lies within a share of the curve's size
//   curve_as_points       points along the curve within a tolerance
//   control_box_size      the larger side of the control points' box

#include <array>
#include <cstdint>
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

// The highest degree a curve is evaluated at: the work per point grows with
// the square of the degree.
inline constexpr int max_spline_degree = 64;

// Why the curve of a spline is not the one its own data define: `damaged`
// when its knots do not fit its control points (too few or too many, not
// rising, or no range between them), when a weight is not above 0 or when
// there are too few points for its degree; `too_high` when its degree lies
// beyond max_spline_degree; `none` when the curve is the spline's own.
enum class SplineFault : uint8_t { none, damaged, too_high };

// From the control points when there are enough for the degree: the file's
// knots when they fit, else clamped uniform ones; its weights when every
// point has one above 0. Else from the fit points: the cubic curve through
// them with chord-length parameters and the file's end tangents, or tangents
// estimated from five points at each end, as CAD programs build it (two fit
// points give their line). Nothing when neither makes a curve. `fault` says
// when the curve is not the one the control points define (fit points that
// make the curve are no fault).
std::optional<NurbsCurve> dxf_spline_curve(const DxfSplineData& spline, SplineFault* fault = nullptr);

TPointD curve_point(const NurbsCurve& curve, double t);

// The curve from first() to last() as the control points of objects of the
// program's spline kind, whose drawing (the quadratic B-spline on uniform
// knots over the points with the last one doubled, see
// compute_bspline_curve) lies within `share` of the curve's size: one object
// for the whole curve, unless it turns a corner (a knot as often as the
// degree: one object on either side) or needs more points than an object
// holds. A curve of degree 1 gives its corners instead, one list for the
// whole curve. Nothing for a curve without a range.
struct DrawnSplines {
    std::vector<std::vector<TPointD>> objects;
    bool straight = false;  // degree 1: each list the corners of a polyline
};
DrawnSplines curve_as_drawn_splines(const NurbsCurve& curve, double share);

// Points along the curve from its start to its end, each chord within
// `tolerance` of the curve.
std::vector<TPointD> curve_as_points(const NurbsCurve& curve, double tolerance);

// The larger side of the box round the control points, which holds the curve.
double control_box_size(const NurbsCurve& curve);

}  // namespace zk
