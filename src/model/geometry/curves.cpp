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

bool compute_bspline_curve(int32_t count, int32_t order, int32_t steps, bool to_point_buffer) {
    state.curve.curve_point_count = 0;
    if (count < 1 || count >= point_buffer_capacity) return false;
    // This thread's buffers, looked up once rather than at every point.
    std::vector<double>& bx = store.point_buffer_x;
    std::vector<double>& by = store.point_buffer_y;
    bx[size_t(count)] = bx[size_t(count - 1)];
    by[size_t(count)] = by[size_t(count - 1)];

    // Elements 1 (first control point), 2 .. steps + 2 (at most one point per
    // step), and the last control point after them.
    steps = std::max(steps, 1);
    if (to_point_buffer) steps = std::min(steps, point_buffer_capacity - 3);
    ensure_curve_point_room(steps + 3);
    std::vector<double>& cx = state.curve.curve_points_x;
    std::vector<double>& cy = state.curve.curve_points_y;

    cx[1] = bx[0];
    cy[1] = by[0];
    int32_t next = 2;
    const long double dt = (long double)(count - order + 2) / steps;
    int knots_for = -1;
    for (int32_t i = 0; i <= steps; ++i) {
        const long double t = i * dt;
        if (!(t < count - 1)) break;
        double x = 0, y = 0;
        if (!bspline_curve_point(count, order, t, knots_for, x, y)) continue;
        if (x == 0 && y == 0) continue;
        cx[size_t(next)] = x;
        cy[size_t(next)] = y;
        ++next;
    }
    cx[size_t(next)] = bx[size_t(count - 1)];
    cy[size_t(next)] = by[size_t(count - 1)];
    state.curve.curve_point_count = next;

    if (to_point_buffer) {
        for (int32_t i = 1; i <= next; ++i) {
            bx[size_t(i - 1)] = cx[size_t(i)];
            by[size_t(i - 1)] = cy[size_t(i)];
        }
    }
    return true;
}

}  // namespace zk
