#include "exchange/dxf_hatch_boundary.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <numbers>

#include "model/geometry/geometry.h"

namespace zk {

namespace {

constexpr double pi = std::numbers::pi;
// Arcs are stepped in at most 4 degrees: a chord then stays within 0.06 %
// of the radius and within 0.9 % of its own length from the arc.
constexpr double max_arc_step = 4 * pi / 180;
// A spline edge is stepped until its chords lie within this share of its
// control polygon's size.
constexpr double spline_tolerance = 1e-3;

bool finite(double v) { return std::isfinite(v); }
double number(const std::string& value) {
    const double v = std::atof(value.c_str());
    return finite(v) ? v : 0;
}

// The codes a boundary is made of; the first other code ends it.
bool boundary_code(int code) {
    switch (code) {
        case 10: case 20: case 11: case 21: case 12: case 22: case 13: case 23:
        case 40: case 42: case 50: case 51: case 72: case 73: case 74:
        case 92: case 93: case 94: case 95: case 96: case 97: case 330:
            return true;
        default: return false;
    }
}

// The points of an arc about c from angle `from` (radians) over `sweep`
// (signed), both ends included; `point` gives the curve's point at an angle.
template <class Point>
void step_curve(std::vector<TPointD>& out, double from, double sweep, Point point) {
    if (!finite(from) || !finite(sweep)) return;
    const int steps = std::clamp(int(std::ceil(std::abs(sweep) / max_arc_step)), 1, 90);
    for (int i = 0; i <= steps; ++i) out.push_back(point(from + sweep * i / steps));
}

// The counter-clockwise span from a to b (radians): a whole turn when they
// lie a whole turn apart, 0 when they are equal.
double ccw_span(double a, double b) {
    const double d = b - a;
    if (d == 0) return 0;
    const double turns = d / (2 * pi);
    if (std::abs(turns) >= 1 - 1e-12 && std::abs(turns - std::round(turns)) < 1e-12) return 2 * pi;
    double s = std::fmod(d, 2 * pi);
    if (s < 0) s += 2 * pi;
    return s;
}

// An ellipse's parameter at the angle a (radians) seen from its centre.
double angle_to_parameter(double ratio, double a) { return std::atan2(std::sin(a) / ratio, std::cos(a)); }

// A polyline path's outline with its bulged segments stepped into points.
std::vector<TPointD> polyline_points(const std::vector<CadVertex>& v) {
    std::vector<TPointD> out;
    const size_t n = v.size();
    for (size_t i = 0; i < n; ++i) {
        const CadVertex& a = v[i];
        const CadVertex& b = v[(i + 1) % n];
        const double theta = 4 * std::atan(a.bulge);
        const double dx = b.x - a.x, dy = b.y - a.y, d = std::hypot(dx, dy);
        if (a.bulge == 0 || !(d > 0) || !finite(theta)) {
            out.push_back({a.x, a.y});
            continue;
        }
        // the centre lies on the chord's perpendicular bisector
        const double h = d / 2 / std::tan(theta / 2);
        const double cx = (a.x + b.x) / 2 - dy / d * h, cy = (a.y + b.y) / 2 + dx / d * h;
        const double r = std::hypot(a.x - cx, a.y - cy);
        step_curve(out, std::atan2(a.y - cy, a.x - cx), theta,
                   [&](double t) { return TPointD{cx + r * std::cos(t), cy + r * std::sin(t)}; });
        out.pop_back();  // the next segment starts there
    }
    return out;
}

bool near(TPointD a, TPointD b, double tolerance) { return std::hypot(a.x - b.x, a.y - b.y) <= tolerance; }


}  // namespace

void HatchBoundary::pair(int code, const std::string& value) {
    if (code == 91) {
        in_boundary_ = true;
        return;
    }
    if (code == 75) style_ = std::clamp(std::atoi(value.c_str()), 0, 2);
    if (!in_boundary_) return;
    if (!boundary_code(code)) {
        end_edge();
        in_boundary_ = false;
        return;
    }
    if (code == 92) {
        end_edge();
        paths_.emplace_back();
        paths_.back().flags = std::atoi(value.c_str());
        return;
    }
    if (paths_.empty()) return;
    Path& path = paths_.back();
    const double v = number(value);
    if (path.flags & 2) {
        // a polyline path: 72 has bulges, 73 closed, 93 count, vertices 10/20 with 42
        if (code == 10) {
            path.vertices.push_back({v, 0, 0});
        } else if (code == 20 && !path.vertices.empty()) {
            path.vertices.back().y = v;
        } else if (code == 42 && !path.vertices.empty()) {
            path.vertices.back().bulge = v;
        }
        return;
    }
    if (code == 72) {
        end_edge();
        edge_ = Edge{};
        edge_.type = std::atoi(value.c_str());
        in_edge_ = true;
        return;
    }
    if (!in_edge_) return;
    Edge& e = edge_;
    if (e.type == 4) {
        DxfSplineData& s = e.spline;
        switch (code) {
            case 94: s.degree = std::atoi(value.c_str()); break;
            case 40: s.knots.push_back(v); break;
            case 42: s.weights.push_back(v); break;
            case 10: s.control_points.push_back({v, 0}); break;
            case 20: if (!s.control_points.empty()) s.control_points.back().y = v; break;
            case 11: s.fit_points.push_back({v, 0}); break;
            case 21: if (!s.fit_points.empty()) s.fit_points.back().y = v; break;
            case 12: s.start_tangent = TPointD{v, 0}; break;
            case 22: if (s.start_tangent) s.start_tangent->y = v; break;
            case 13: s.end_tangent = TPointD{v, 0}; break;
            case 23: if (s.end_tangent) s.end_tangent->y = v; break;
            default: break;
        }
        return;
    }
    switch (code) {
        case 10: e.first.x = v; break;
        case 20: e.first.y = v; break;
        case 11: e.second.x = v; break;
        case 21: e.second.y = v; break;
        case 40: e.value40 = v; break;
        case 50: e.angle50 = v; break;
        case 51: e.angle51 = v; break;
        case 73: e.flag73 = std::atoi(value.c_str()); break;
        default: break;
    }
}

std::vector<TPointD> HatchBoundary::edge_points(const Edge& e) {
    std::vector<TPointD> out;
    switch (e.type) {
        case 1: out = {e.first, e.second}; break;
        case 2:
        case 3: {
            // Clockwise arcs keep their angles as the complements of the
            // counter-clockwise arc they run back along.
            const bool ccw = e.flag73 != 0;
            const double s = (ccw ? e.angle50 : 360 - e.angle51) * pi / 180;
            const double t = (ccw ? e.angle51 : 360 - e.angle50) * pi / 180;
            const TPointD c = e.first;
            if (e.type == 2) {
                const double r = e.value40;
                if (!(std::abs(r) > 0)) break;
                step_curve(out, s, ccw_span(s, t),
                           [&](double a) { return TPointD{c.x + r * std::cos(a), c.y + r * std::sin(a)}; });
            } else {
                // The angles are those of the points seen from the centre, not the parameters.
                const TPointD major = e.second;
                const double ratio = e.value40;
                if (!(std::hypot(major.x, major.y) > 0) || !(ratio > 0)) break;
                const TPointD minor{-major.y * ratio, major.x * ratio};
                double span = ccw_span(s, t);
                const double from = angle_to_parameter(ratio, s);
                if (span > 0 && span < 2 * pi) span = ccw_span(from, angle_to_parameter(ratio, t));
                step_curve(out, from, span, [&](double a) {
                    return TPointD{c.x + major.x * std::cos(a) + minor.x * std::sin(a),
                                   c.y + major.y * std::cos(a) + minor.y * std::sin(a)};
                });
            }
            if (!ccw) std::reverse(out.begin(), out.end());
            break;
        }
        case 4: {
            SplineFault fault = SplineFault::none;
            const std::optional<NurbsCurve> curve = dxf_spline_curve(e.spline, &fault);
            if (spline_fault_ == SplineFault::none) spline_fault_ = fault;
            // A curve the edge's own data do not make is not stepped: the
            // hatch goes (and is told) as a whole.
            if (curve && fault == SplineFault::none)
                out = curve_as_points(*curve, spline_tolerance * control_box_size(*curve));
            break;
        }
        default: break;
    }
    std::erase_if(out, [](TPointD p) { return !finite(p.x) || !finite(p.y); });
    return out;
}

void HatchBoundary::end_edge() {
    if (!in_edge_) return;
    in_edge_ = false;
    if (paths_.empty()) return;
    std::vector<TPointD> points = edge_points(edge_);
    if (!points.empty()) paths_.back().edge_points.push_back(std::move(points));
}

std::vector<HatchLoop> HatchBoundary::loops() {
    end_edge();
    std::vector<HatchLoop> out;
    const auto add = [&out](std::vector<TPointD> points, int flags) {
        // the closing point is implied
        while (points.size() > 1 && points.back() == points.front()) points.pop_back();
        if (points.size() < 3) return;
        HatchLoop loop;
        loop.flags = flags;
        for (const TPointD& p : points) loop.points.push_back({p.x, p.y, 0});
        out.push_back(std::move(loop));
    };
    for (const Path& path : paths_) {
        if (path.flags & 2) {
            add(polyline_points(path.vertices), path.flags);
            continue;
        }
        // Edges joined as they meet: each edge may run either way along the
        // outline; where one meets none, a gap is bridged, or a closed loop
        // ends and the next begins.
        double extent = 0;
        for (const auto& edge : path.edge_points)
            for (const TPointD& p : edge) extent = std::max({extent, std::abs(p.x), std::abs(p.y)});
        const double tolerance = 1e-9 * (1 + extent);
        std::vector<TPointD> loop;
        for (const std::vector<TPointD>& edge : path.edge_points) {
            const auto append = [&loop](auto first, auto last) { loop.insert(loop.end(), first + 1, last); };
            if (loop.empty()) {
                loop = edge;
            } else if (near(loop.back(), edge.front(), tolerance)) {
                append(edge.begin(), edge.end());
            } else if (near(loop.back(), edge.back(), tolerance)) {
                append(edge.rbegin(), edge.rend());
            } else if (near(loop.front(), edge.back(), tolerance)) {
                std::vector<TPointD> joined = edge;
                joined.insert(joined.end(), loop.begin() + 1, loop.end());
                loop = std::move(joined);
            } else if (near(loop.front(), edge.front(), tolerance)) {
                std::reverse(loop.begin(), loop.end());
                append(edge.begin(), edge.end());
            } else if (loop.size() > 2 && near(loop.front(), loop.back(), tolerance)) {
                add(std::move(loop), path.flags);
                loop = edge;
            } else {
                loop.insert(loop.end(), edge.begin(), edge.end());
            }
        }
        add(std::move(loop), path.flags);
    }
    paths_.clear();
    return out;
}

std::vector<std::vector<CadVertex>> loops_bounding_fill(const std::vector<HatchLoop>& loops, int style) {
    std::vector<std::vector<CadVertex>> out;
    if (style == 1 || style == 2) {
        const int wanted = style == 1 ? (1 | 16) : 1;
        for (const HatchLoop& l : loops)
            if (l.flags & wanted) out.push_back(l.points);
        if (!out.empty()) return out;
        // No loop flagged: how deep each lies in the others.
        for (size_t i = 0; i < loops.size(); ++i) {
            const CadVertex& v = loops[i].points.front();
            int depth = 0;
            for (size_t j = 0; j < loops.size(); ++j)
                if (j != i && inside_outline({v.x, v.y}, loops[j].points)) ++depth;
            if (depth <= (style == 1 ? 1 : 0)) out.push_back(loops[i].points);
        }
        return out;
    }
    for (const HatchLoop& l : loops) out.push_back(l.points);
    return out;
}

}  // namespace zk
