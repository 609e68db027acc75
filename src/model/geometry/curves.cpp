#include "model/geometry/curves.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

#include "model/geometry/geometry.h"
#include "model/state/state.h"
#include "model/state/tool_numbers.h"
#include "model/store/object_store.h"

namespace zk {

void ellipse_point(double cx, double cy, double rx, double ry, float rotation, double t, double& x, double& y) {
    // cos_deg and sin_deg of the same angle, its reduction taken once: the
    // same values, for half the work of the point.
    double sin_t = 0, cos_t = 0;
    sincos(std::fmod(double(float(t)), 360.0) * (M_PI / 180.0), &sin_t, &cos_t);
    const double u = rx * double(float(cos_t));
    const double v = -ry * double(float(sin_t));
    // An arc is walked point by point at one rotation: its sine and cosine
    // are taken once (per thread, as the redraw draws on several).
    thread_local float kept_rotation = 0;
    thread_local double kept_sr = sin_deg(0), kept_cr = cos_deg(0);
    if (!(rotation == kept_rotation) || std::signbit(rotation) != std::signbit(kept_rotation)) {
        kept_rotation = rotation;
        kept_sr = sin_deg(rotation);
        kept_cr = cos_deg(rotation);
    }
    const double sr = kept_sr;
    const double cr = kept_cr;
    x = cx + v * sr + u * cr;
    y = cy + v * cr - u * sr;
}

double arc_angle_step(double rx, double ry, double pixels_per_step, double lo, double hi) {
    const double p = (std::fabs(rx) + std::fabs(ry)) * std::numbers::pi;
    double s = 360;
    if (p >= 1 && pixels_per_step > 0) s = 360 / (p / pixels_per_step);
    if (!(s >= lo)) s = lo;  // NaN too
    if (s > hi) s = hi;
    return s;
}

int32_t arc_step_count(double start, double end, double s) {
    if (!(s > 0) || !std::isfinite(start) || !std::isfinite(end)) return 0;
    if (!(start + s < end)) return 0;
    // A span of more than two turns (bad data) is walked as two turns at
    // most: nothing more can show.
    const double cap = std::min(720.0 / s + 2, 1e6);
    // The first m from 1 with start + (m + 1)·s no longer below end - s (or
    // reaching the cap): estimated from the quotient, then settled by that
    // very test, so that rounding gives the count a step-by-step walk gives.
    const auto goes_on = [&](int32_t k) { return k < cap && start + (k + 1) * s < end - s; };
    double estimate = std::floor((end - s - start) / s) - 1;
    if (!(estimate >= 1)) estimate = 1;
    int32_t m = int32_t(std::clamp(estimate, 1.0, std::ceil(cap)));
    while (m > 1 && !goes_on(m - 1)) --m;
    while (goes_on(m)) ++m;
    return m;
}

void ensure_curve_point_room(int32_t last) {
    const size_t need = size_t(std::max(last, 0)) + 1;
    if (state.curve.curve_points_x.size() < need) {
        // Grow in steps so that a run of growing curves does not reallocate each time.
        const size_t grown = std::max(need, state.curve.curve_points_x.size() * 2);
        state.curve.curve_points_x.resize(grown);
        state.curve.curve_points_y.resize(grown);
    }
}

CurveSteps display_curve_steps() {
    CurveSteps rule;
    rule.full_resolution = state.display.full_resolution_curves != 0;
    return rule;
}

int32_t bspline_step_count(int32_t count, bool dashed, const CurveSteps& rule) {
    if (dashed) return 1024;
    if (!rule.adaptive) return std::max(count, 0);
    double sum = 0;
    // This thread's buffers, looked up once rather than at every point.
    const std::vector<double>& bx = store.point_buffer_x;
    const std::vector<double>& by = store.point_buffer_y;
    const int32_t last = std::min(count, point_buffer_capacity) - 1;
    for (int32_t i = 0; i < last; ++i) {
        const double len = std::hypot(bx[size_t(i + 1)] - bx[size_t(i)], by[size_t(i + 1)] - by[size_t(i)]);
        if (std::isfinite(len)) sum += std::nearbyint(len);
        if (sum > 1e9) break;
    }
    // One far control point is enough to leave the range of any integer.
    int64_t n = int64_t(std::min(sum, 1e9));
    if (!rule.full_resolution) n /= 8;
    n = std::min<int64_t>(n, 1000);
    if (rule.preview_limit) n = std::min<int64_t>(n, 100);
    n = std::max<int64_t>(n, 2 * int64_t(count));
    return int32_t(n);
}

namespace {

// The curve-point buffers as both stepping rules fill them: the last
// control point doubled into point-buffer entry `count`, element 1 the first
// control point, then the points along the curve, and the last control
// point after them.
class CurvePoints {
public:
    explicit CurvePoints(int32_t count)
        : count_(count), bx_(store.point_buffer_x), by_(store.point_buffer_y),
          cx_(state.curve.curve_points_x), cy_(state.curve.curve_points_y) {
        state.curve.curve_point_count = 0;
        if (!fits()) return;
        bx_[size_t(count)] = bx_[size_t(count - 1)];
        by_[size_t(count)] = by_[size_t(count - 1)];
        ensure_curve_point_room(2);
        cx_[1] = bx_[0];
        cy_[1] = by_[0];
    }
    bool fits() const { return count_ >= 1 && count_ < point_buffer_capacity; }
    // Room for `more` points along the curve and the last control point.
    void make_room(int32_t more) { ensure_curve_point_room(next_ + more + 1); }
    // The point at t along the curve of `order` (room made), unless it cannot
    // be evaluated; with `skip_origin` neither one exactly at (0, 0).
    void add(int32_t order, long double t, bool skip_origin) {
        double x = 0, y = 0;
        if (!bspline_curve_point(count_, order, t, knots_for_, x, y)) return;
        if (skip_origin && x == 0 && y == 0) return;
        cx_[size_t(next_)] = x;
        cy_[size_t(next_)] = y;
        ++next_;
    }
    // The last control point after the others; their count.
    int32_t finish() {
        cx_[size_t(next_)] = bx_[size_t(count_ - 1)];
        cy_[size_t(next_)] = by_[size_t(count_ - 1)];
        state.curve.curve_point_count = next_;
        return next_;
    }

private:
    int32_t count_;
    // This thread's buffers, looked up once rather than at every point.
    std::vector<double>& bx_;
    std::vector<double>& by_;
    std::vector<double>& cx_;
    std::vector<double>& cy_;
    int32_t next_ = 2;
    int knots_for_ = -1;
};

}  // namespace

bool compute_bspline_curve(int32_t count, int32_t order, int32_t steps, bool to_point_buffer) {
    CurvePoints curve(count);
    if (!curve.fits()) return false;
    // At most one point per step.
    steps = std::max(steps, 1);
    if (to_point_buffer) steps = std::min(steps, point_buffer_capacity - 3);
    curve.make_room(steps + 1);
    const long double dt = (long double)(count - order + 2) / steps;
    for (int32_t i = 0; i <= steps; ++i) {
        const long double t = i * dt;
        if (!(t < count - 1)) break;
        curve.add(order, t, true);
    }
    const int32_t last = curve.finish();
    if (to_point_buffer) {
        std::vector<double>& bx = store.point_buffer_x;
        std::vector<double>& by = store.point_buffer_y;
        for (int32_t i = 1; i <= last; ++i) {
            bx[size_t(i - 1)] = state.curve.curve_points_x[size_t(i)];
            by[size_t(i - 1)] = state.curve.curve_points_y[size_t(i)];
        }
    }
    return true;
}

namespace {

// Steps of the quadratic arc from a about b to e whose chords, each across
// an equal part of its parameter, stay within `tolerance` of it. A chord
// across 1/n of the arc leaves it by at most |a - 2b + e| / (4 n²); a
// straight arc that runs one way along its chord is its chord.
int32_t arc_steps(TPointD a, TPointD b, TPointD e, double tolerance) {
    if (!(tolerance > 0)) return 1;
    const double cx = e.x - a.x, cy = e.y - a.y;
    const double ux = b.x - a.x, uy = b.y - a.y, vx = e.x - b.x, vy = e.y - b.y;
    const double chord = std::hypot(cx, cy);
    const bool one_way = ux * cx + uy * cy >= 0 && vx * cx + vy * cy >= 0;
    // Running one way, the arc keeps within half of b's distance from the chord.
    if (one_way && chord > 0 && std::fabs(ux * cy - uy * cx) / chord <= 2 * tolerance) return 1;
    const double bend = std::hypot(ux - vx, uy - vy);
    const double n = std::ceil(std::sqrt(bend / (4 * tolerance)));
    // The tolerance is a share of a size the arc's own middle lies within,
    // which bounds the bend; only values that are no numbers come here
    // unbounded.
    return std::isfinite(n) ? int32_t(std::clamp(n, 1.0, 4096.0)) : 1;
}

}  // namespace

bool compute_quadratic_curve_within(int32_t count, double share) {
    CurvePoints curve(count);
    if (!curve.fits()) return false;
    const std::vector<double>& bx = store.point_buffer_x;
    const std::vector<double>& by = store.point_buffer_y;
    // Arc j runs from joint j about control point j + 1 to joint j + 1: the
    // joints are the first and the last control point and, between them,
    // the middles of neighbouring control points (the knots are uniform).
    const auto joint = [&](int32_t j) -> TPointD {
        if (j <= 0) return {bx[0], by[0]};
        if (j >= count - 1) return {bx[size_t(count - 1)], by[size_t(count - 1)]};
        return {(bx[size_t(j)] + bx[size_t(j + 1)]) / 2, (by[size_t(j)] + by[size_t(j + 1)]) / 2};
    };
    // The size: the box of the joints and of the arcs' middles, all on the curve.
    double x0 = bx[0], x1 = bx[0], y0 = by[0], y1 = by[0];
    const auto widen = [&](double x, double y) {
        x0 = std::min(x0, x);
        x1 = std::max(x1, x);
        y0 = std::min(y0, y);
        y1 = std::max(y1, y);
    };
    for (int32_t j = 0; j + 1 < count; ++j) {
        const TPointD a = joint(j), e = joint(j + 1);
        widen(e.x, e.y);
        widen((a.x + 2 * bx[size_t(j + 1)] + e.x) / 4, (a.y + 2 * by[size_t(j + 1)] + e.y) / 4);
    }
    const double tolerance = share * std::max(x1 - x0, y1 - y0);
    for (int32_t j = 0; j + 1 < count; ++j) {
        const int32_t steps = arc_steps(joint(j), {bx[size_t(j + 1)], by[size_t(j + 1)]}, joint(j + 1), tolerance);
        // The last arc ends at the last control point, which follows below.
        const int32_t inner = j + 2 == count ? steps - 1 : steps;
        curve.make_room(inner);
        for (int32_t i = 1; i <= inner; ++i) curve.add(3, j + (long double)i / steps, false);
    }
    curve.finish();
    return true;
}

}  // namespace zk
