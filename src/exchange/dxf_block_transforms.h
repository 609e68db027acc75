#pragma once
// The transforms of the DXF import: a block reference's placing, an entity's
// plane (its extrusion) seen from above, and what they make of each kind of
// entity. A transform that is not similar (a reference scaled unevenly, a
// tilted plane) turns circles and arcs into elliptic ones: the bulges of a
// polyline then come as elliptic arcs of their own.
//
//   Affine                 x' = a x + c y + e, y' = b x + d y + f
//   DxfBulgeArc, bulge_arc the arc a bulged polyline segment stands for
//   has_bulges             whether a polyline has a bulged segment
//   with_elliptic_arcs     a bulged polyline under a transform that is not similar, in pieces
//   ellipse_of_conjugates  an ellipse given by two conjugate diameters, as its principal axes
//   transform_entity       an entity in coordinates the transform maps onto the drawing
//   cross                  the cross product of two plane vectors

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "exchange/cad_entity.h"

namespace zk {

inline constexpr double deg_per_rad = 180.0 / std::numbers::pi;

// x' = a x + c y + e, y' = b x + d y + f
struct Affine {
    double a = 1, b = 0, c = 0, d = 1, e = 0, f = 0;
    TPointD map(double x, double y) const { return {a * x + c * y + e, b * x + d * y + f}; }
    TPointD map_vector(double x, double y) const { return {a * x + c * y, b * x + d * y}; }
    double det() const { return a * d - b * c; }
    Affine then(const Affine& o) const {  // first this, then o
        return {o.a * a + o.c * b, o.b * a + o.d * b, o.a * c + o.c * d, o.b * c + o.d * d, o.a * e + o.c * f + o.e,
                o.b * e + o.d * f + o.f};
    }
    bool identity() const { return a == 1 && b == 0 && c == 0 && d == 1 && e == 0 && f == 0; }
    // A rotation, uniform scale and possibly a mirror: circles stay circles.
    bool similar() const {
        const double s = std::abs(det());
        if (!(s > 0) || !std::isfinite(s)) return false;
        const double tol = 1e-9 * std::max({std::abs(a), std::abs(b), std::abs(c), std::abs(d)});
        return (std::abs(a - d) <= tol && std::abs(b + c) <= tol) || (std::abs(a + d) <= tol && std::abs(b - c) <= tol);
    }
    double scale() const { return std::sqrt(std::abs(det())); }
    double rotation_deg() const { return std::atan2(b, a) * deg_per_rad; }
};

// The arc a bulged segment from a to b stands for (tan of a quarter of its
// included angle): its centre, radius, the angle from the centre to a and
// the included angle (radians, counter-clockwise when positive). False for
// a segment without length or bulge.
struct DxfBulgeArc {
    TPointD centre;
    double radius = 0, from = 0, sweep = 0;
};
bool bulge_arc(const CadVertex& a, const CadVertex& b, DxfBulgeArc& arc);

bool has_bulges(const CadEntity& e);

// A polyline under a transform that is not similar: its straight runs
// as polylines, each bulged segment as the elliptic arc the transform
// makes of its circular one. The pieces come in the polyline's order.
std::vector<CadEntity> with_elliptic_arcs(const CadEntity& e, const Affine& m);

// The ellipse centre + major cos t + minor sin t (t from `from` to `to`
// degrees, increasing) as the entity's principal axes: the major axis,
// the ratio and the parameter range counter-clockwise from the major
// axis. False when nothing of it is left to see.
bool ellipse_of_conjugates(CadEntity& e, TPointD p, TPointD q, double from, double to);

// A text's direction and up side as they lie in the drawing: seen from
// behind (up on the right of the direction), the text would read
// mirrored. It is kept readable with its up side where it was, so it
// runs the other way from its anchor and left and right alignment swap.
void orient_text(CadEntity& e, TPointD run, TPointD up);

// A text in coordinates that m maps onto the drawing.
void place_text(CadEntity& e, const Affine& m);

// The entity in coordinates that m maps onto the drawing; arcs, circles and
// ellipses under a transform that is not similar become polylines. False
// when nothing of it is left.
bool transform_entity(CadEntity& e, const Affine& m);

inline double cross(TPointD a, TPointD b) { return a.x * b.y - a.y * b.x; }

}  // namespace zk
