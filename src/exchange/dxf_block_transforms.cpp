/*
 * Carries CAD entities through an affine transform. transform_entity maps the point lists first,
 * then the kind decides: arcs, circles and ellipses keep their kind under a similar transform and
 * go through flatten_arc under another, texts go through place_text and orient_text. Bulges stay
 * circular there, so a bulged polyline under a transform that is not similar belongs in
 * with_elliptic_arcs, still in its own coordinates, which uses bulge_arc and
 * ellipse_of_conjugates.
 */
#include "exchange/dxf_block_transforms.h"


namespace zk {

namespace {

// Samples the curve in the entity's own coordinates and maps each sample, so e.centre must not be
// mapped yet. Angles are degrees, and a range passing 0 is unrolled: 350 to 10 becomes 350 to 370.
void flatten_arc(CadEntity& e, const Affine& m, double rx, double ry, double rot_deg, double from,
                        double to) {
    // an arc or ellipse under a distorting transform becomes a polyline
    if (to < from) to += 360;
    // Steps span at most 5 degrees: 90 degrees give 18 steps and 19 vertices, while 12 degrees
    // still get the minimum of 4 steps.
    const int steps = std::max(4, int(std::ceil((to - from) / 5.0)));
    const double rot = rot_deg / deg_per_rad;
    std::vector<CadVertex> v;
    for (int i = 0; i <= steps; ++i) {
        const double t = (from + (to - from) * i / steps) / deg_per_rad;
        const double x = rx * std::cos(t), y = ry * std::sin(t);
        const TPointD p = m.map(e.centre.x + x * std::cos(rot) - y * std::sin(rot),
                                e.centre.y + x * std::sin(rot) + y * std::cos(rot));
        v.push_back({p.x, p.y, 0});
    }
    e.kind = CadEntityKind::polyline;
    e.closed = false;
    e.vertices = std::move(v);
}

}  // namespace

bool bulge_arc(const CadVertex& a, const CadVertex& b, DxfBulgeArc& arc) {
    arc.sweep = 4 * std::atan(a.bulge);
    const double dx = b.x - a.x, dy = b.y - a.y, d = std::hypot(dx, dy);
    if (a.bulge == 0 || !(d > 0) || !std::isfinite(arc.sweep)) return false;
    // the centre lies on the chord's perpendicular bisector
    const double h = d / 2 / std::tan(arc.sweep / 2);
    // The sign of h picks the side of the chord: from (0, 0) to (2, 0) a sweep of 90 degrees gives
    // h = 1 and the centre (1, 1), a sweep of -90 gives (1, -1).
    arc.centre = {(a.x + b.x) / 2 - dy / d * h, (a.y + b.y) / 2 + dx / d * h};
    arc.radius = std::hypot(a.x - arc.centre.x, a.y - arc.centre.y);
    arc.from = std::atan2(a.y - arc.centre.y, a.x - arc.centre.x);
    return std::isfinite(arc.radius) && std::isfinite(arc.from);
}


bool has_bulges(const CadEntity& e) {
    // The last vertex's bulge counts only when closed, for the segment back to the first. For an
    // empty open polyline this count wraps round, and the loop's second test stops it from reading
    // anything.
    const size_t segments = e.closed ? e.vertices.size() : e.vertices.size() - 1;
    for (size_t i = 0; i < segments && i < e.vertices.size(); ++i)
        if (e.vertices[i].bulge != 0) return true;
    return false;
}

std::vector<CadEntity> with_elliptic_arcs(const CadEntity& e, const Affine& m) {
    std::vector<CadEntity> pieces;
    CadEntity run = e;
    run.vertices.clear();
    run.closed = false;
    const auto end_run = [&]() {
        if (run.vertices.size() >= 2) pieces.push_back(run);
        run.vertices.clear();
    };
    const std::vector<CadVertex>& v = e.vertices;
    const size_t n = v.size();
    const size_t segments = e.closed ? n : n - 1;
    const auto mapped = [&m](const CadVertex& q) {
        const TPointD p = m.map(q.x, q.y);
        return CadVertex{p.x, p.y, 0};
    };
    for (size_t i = 0; i < segments; ++i) {
        const CadVertex& a = v[i];
        const CadVertex& b = v[(i + 1) % n];
        DxfBulgeArc arc;
        if (!bulge_arc(a, b, arc)) {
            // Within a run the previous segment has already added this vertex.
            if (run.vertices.empty()) run.vertices.push_back(mapped(a));
            run.vertices.push_back(mapped(b));
            continue;
        }
        end_run();
        // centre + r cos t (1, 0) + r sin t (0, 1), t over the arc's angles, as the transform maps it
        CadEntity ellipse = e;
        ellipse.kind = CadEntityKind::ellipse;
        ellipse.vertices.clear();
        ellipse.closed = false;
        ellipse.centre = m.map(arc.centre.x, arc.centre.y);
        // ellipse_of_conjugates takes an increasing range, so a clockwise arc is entered from its
        // far end: 180 degrees with a sweep of -180 becomes 0 to 180.
        const double from = arc.sweep > 0 ? arc.from : arc.from + arc.sweep;
        if (ellipse_of_conjugates(ellipse, m.map_vector(arc.radius, 0), m.map_vector(0, arc.radius),
                                  from * deg_per_rad, (from + std::abs(arc.sweep)) * deg_per_rad))
            pieces.push_back(std::move(ellipse));
    }
    end_run();
    return pieces;
}

bool ellipse_of_conjugates(CadEntity& e, TPointD p, TPointD q, double from, double to) {
    if (!std::isfinite(p.x + p.y + q.x + q.y + from + to)) return false;
    // The parameter shift to the principal axes.
    const double t0 = 0.5 * std::atan2(2 * (p.x * q.x + p.y * q.y), (p.x * p.x + p.y * p.y) - (q.x * q.x + q.y * q.y));
    // With t = u + t0 the curve is a cos u + b sin u, a and b perpendicular. For p (1, 0) and q
    // (0, 2), t0 is 90 degrees, a is (0, 2), b is (-1, 0), and t from 0 to 90 becomes u from -90
    // to 0.
    const double c = std::cos(t0), s = std::sin(t0);
    TPointD a{p.x * c + q.x * s, p.y * c + q.y * s}, b{q.x * c - p.x * s, q.y * c - p.y * s};
    double shift = t0 * deg_per_rad;
    if (std::hypot(b.x, b.y) > std::hypot(a.x, a.y)) {
        // a cos u + b sin u = b cos(u - 90) + (-a) sin(u - 90)
        const TPointD na = b, nb{-a.x, -a.y};
        a = na;
        b = nb;
        shift += 90;
    }
    const double major = std::hypot(a.x, a.y);
    if (!(major > 1e-12)) return false;
    double start = from - shift, end = to - shift;
    if (cross(a, b) < 0) {
        // The parameter runs clockwise: the same points counter-clockwise.
        const double s2 = -end, e2 = -start;
        start = s2;
        end = e2;
    }
    // Nothing is written before the last check, so a false return leaves e as it was. The centre
    // is left to the caller.
    e.major_axis = a;
    e.radius = major;
    e.ratio = std::hypot(b.x, b.y) / major;
    e.start_angle = start;
    e.end_angle = end;
    return true;
}

bool transform_entity(CadEntity& e, const Affine& m) {
    const bool mirrored = m.det() < 0;
    // This has to come before the switch: flatten_arc stores vertices already mapped, which would
    // otherwise be mapped twice.
    for (TPointD& p : e.points) p = m.map(p.x, p.y);
    for (CadVertex& v : e.vertices) {
        const TPointD p = m.map(v.x, v.y);
        v = {p.x, p.y, mirrored ? -v.bulge : v.bulge};
    }
    for (auto& loop : e.loops)
        for (CadVertex& v : loop) {
            const TPointD p = m.map(v.x, v.y);
            v = {p.x, p.y, mirrored ? -v.bulge : v.bulge};
        }
    switch (e.kind) {
        case CadEntityKind::arc:
        case CadEntityKind::circle:
            if (!m.similar()) {
                const double from = e.kind == CadEntityKind::circle ? 0 : e.start_angle;
                const double to = e.kind == CadEntityKind::circle ? 360 : e.end_angle;
                flatten_arc(e, m, e.radius, e.radius, 0, from, to);
                if (e.kind == CadEntityKind::polyline && to - from >= 360) e.closed = true;
                return true;
            }
            e.centre = m.map(e.centre.x, e.centre.y);
            e.radius *= m.scale();
            if (e.kind == CadEntityKind::arc) {
                const double r = m.rotation_deg();
                // A mirror sends the direction t to r - t, so the ends trade places to stay
                // counter-clockwise: for x' = -x, r is 180 and 0 to 90 becomes 90 to 180.
                if (mirrored) {
                    const double s = r - e.end_angle, t = r - e.start_angle;
                    e.start_angle = s;
                    e.end_angle = t;
                } else {
                    e.start_angle += r;
                    e.end_angle += r;
                }
            }
            return true;
        case CadEntityKind::ellipse: {
            if (!m.similar()) {
                const double rot = std::atan2(e.major_axis.y, e.major_axis.x) * deg_per_rad;
                flatten_arc(e, m, e.radius, e.radius * e.ratio, rot, e.start_angle, e.end_angle);
                return true;
            }
            e.centre = m.map(e.centre.x, e.centre.y);
            e.major_axis = m.map_vector(e.major_axis.x, e.major_axis.y);
            e.radius = std::hypot(e.major_axis.x, e.major_axis.y);
            // The angles count from the major axis, which has turned with the transform, so no
            // rotation is added and only a mirror changes them.
            if (mirrored) {
                const double s = -e.end_angle, t = -e.start_angle;
                e.start_angle = s;
                e.end_angle = t;
            }
            return true;
        }
        case CadEntityKind::text:
            place_text(e, m);
            return true;
        case CadEntityKind::arc_length_dimension:
            // Mirrored, the arcs run the other way round: their ends swap.
            if (mirrored && e.points.size() == 4) {
                std::swap(e.points[0], e.points[2]);
                std::swap(e.points[1], e.points[3]);
            }
            return true;
        default: return true;
    }
}

void orient_text(CadEntity& e, TPointD run, TPointD up) {
    if (cross(run, up) < 0) {
        // The direction is the up side turned a quarter clockwise: run (-1, 0) with up (0, 1)
        // gives 0 degrees, and alignment 0 becomes 2 while 1 stays.
        e.rotation = std::atan2(-up.x, up.y) * deg_per_rad;
        if (e.h_align != 1) e.h_align = uint8_t(2 - e.h_align);
    } else {
        e.rotation = std::atan2(run.y, run.x) * deg_per_rad;
    }
}

void place_text(CadEntity& e, const Affine& m) {
    const double t = e.rotation / deg_per_rad;
    const TPointD run = m.map_vector(std::cos(t), std::sin(t)), up = m.map_vector(-std::sin(t), std::cos(t));
    e.anchor = m.map(e.anchor.x, e.anchor.y);
    // Height follows the square root of the area scale, widths the stretch along the text: a level
    // text stretched 4 times in x only gets twice the height and 4 times the span.
    e.height *= m.scale();
    e.span *= std::hypot(run.x, run.y);
    e.wrap_width *= std::hypot(run.x, run.y);
    orient_text(e, run, up);
}

}  // namespace zk
