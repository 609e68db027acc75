#include "model/geometry/geometry.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "model/state/state.h"
#include "model/store/object_layer.h"
#include "model/store/object_store.h"

namespace zk {

thread_local GeometryState geometry_state;

namespace {

constexpr double rad_to_deg = 180.0 / std::numbers::pi;


}  // namespace

// The results are single precision: a double computation on the angle brought
// into one turn (exact for a float) is accurate enough and far cheaper than
// the extended one, which the renderer calls for every curve step.
float sin_deg(float angle) { return float(std::sin(std::fmod(double(angle), 360.0) * (M_PI / 180.0))); }
float cos_deg(float angle) { return float(std::cos(std::fmod(double(angle), 360.0) * (M_PI / 180.0))); }

int32_t angle_tenths_in_turn(double degrees) {
    if (!std::isfinite(degrees)) return 0;
    return int32_t(std::nearbyint(std::fmod(degrees, 360.0) * 10.0));
}

// ---- direction angles

float compute_line_angle(double x1, double y1, double x2, double y2, double y_stretch) {
    if (x1 == x2 && y1 == y2) return 0;
    const float dx = float(std::fabs(x2 - x1));
    float dy = float(std::fabs(y2 - y1));
    if (y_stretch != 1) dy = float(dy * y_stretch);
    float angle;
    if (dx == 0) {
        angle = y2 < y1 ? 90.0f : 270.0f;
    } else {
        const float a = float(std::atan(double(dy) / double(dx)) * rad_to_deg);
        if (x2 < x1 && y2 < y1)
            angle = 180 - a;
        else if (x2 < x1 && y2 > y1)
            angle = 180 + a;
        else if (x2 > x1 && y2 > y1)
            angle = 360 - a;
        else
            angle = a;
    }
    if (dy == 0 && x2 < x1) angle = 180;
    return angle;
}

float compute_user_line_angle(double x1, double y1, double x2, double y2, double y_stretch) {
    if (state.sheet.user_axes_angle != 0) {
        // Both points turn by the negative axes angle. The centre of the turn
        // does not change a direction, so it is the view's origin rather than
        // the user origin, which keeps far user origins from costing precision.
        const double s = sin_deg(-state.sheet.user_axes_angle);
        const double c = cos_deg(-state.sheet.user_axes_angle);
        auto turn = [&](double& x, double& y) {
            const double dx = x, dy = y;
            x = c * dx + s * dy;
            y = -s * dx + c * dy;
        };
        turn(x1, y1);
        turn(x2, y2);
    }
    return compute_line_angle(x1, y1, x2, y2, y_stretch);
}

// ---- lines

bool intersect_lines(double x1, double y1, double x2, double y2, double x3, double y3, double x4, double y4,
                     double& x, double& y) {
    constexpr double eps = 1e-7;
    x = 0;
    y = 0;
    auto same = [](double ax, double ay, double bx, double by) {
        return std::fabs(ax - bx) < eps && std::fabs(ay - by) < eps;
    };
    auto found = [&](double rx, double ry) {
        if (!std::isfinite(rx) || !std::isfinite(ry) || std::fabs(rx) > 1e8 || std::fabs(ry) > 1e8) {
            x = 0;
            y = 0;
            return false;
        }
        x = rx;
        y = ry;
        return true;
    };

    if (same(x2, y2, x3, y3)) return found(x2, y2);
    if (same(x1, y1, x3, y3)) return found(x1, y1);
    if (same(x1, y1, x4, y4)) return found(x1, y1);
    if (same(x2, y2, x4, y4)) return found(x2, y2);

    const bool a_vertical = !(std::fabs(x1 - x2) > eps);
    const bool b_vertical = !(std::fabs(x3 - x4) > eps);
    if (a_vertical && std::fabs(y3 - y4) < eps) return found(x1, y3);
    if (b_vertical && std::fabs(y1 - y2) < eps) return found(x3, y1);

    const double m1 = a_vertical ? 0 : (y2 - y1) / (x2 - x1);
    const double b1 = y1 - m1 * x1;
    const double m2 = b_vertical ? 0 : (y4 - y3) / (x4 - x3);
    const double b2 = y3 - m2 * x3;
    if (m1 == m2) return false;  // parallel, two vertical lines included

    if (!a_vertical && !b_vertical) {
        const double rx = (b1 - b2) / (m2 - m1);
        return found(rx, m1 * rx + b1);
    }
    if (a_vertical) return found(x1, m2 * x1 + b2);
    return found(x3, m1 * x3 + b1);
}

void project_point_on_line(double x1, double y1, double x2, double y2, double px, double py, double& x, double& y) {
    if (x1 != x2 && y1 != y2) {
        const double m = (y2 - y1) / (x2 - x1);
        const double mp = -1 / m;
        const double b = y1 - m * x1;
        const double bp = py - mp * px;
        x = (b - bp) / (mp - m);
        y = m * x + b;
    }
    // A line whose points coincide takes the second answer.
    if (x1 == x2) {
        x = x1;
        y = py;
    }
    if (y1 == y2) {
        x = px;
        y = y1;
    }
}

// ---- circles and arcs through three points

namespace {

// The direction of p seen from the centre on the screen, 0 <= a < 360.
double screen_angle(TPointD centre, TPointD p) {
    double a = std::atan2(centre.y - p.y, p.x - centre.x) / (std::numbers::pi / 180.0);
    if (a < 0) a += 360;
    if (a >= 360) a -= 360;
    return a;
}

}  // namespace

std::optional<CircleThroughPoints> compute_circle_through_points(TPointD a, TPointD via, TPointD b,
                                                                 double radius_limit) {
    const double bx = via.x - a.x, by = via.y - a.y, cx = b.x - a.x, cy = b.y - a.y;
    const double d = 2 * (bx * cy - by * cx);
    const double b2 = bx * bx + by * by, c2 = cx * cx + cy * cy;
    // On one line, coincident, or so nearly so that the centre is noise.
    if (d == 0 || !std::isfinite(d) || std::fabs(d) <= 1e-12 * (b2 + c2)) return std::nullopt;
    const double ux = (cy * b2 - by * c2) / d, uy = (bx * c2 - cx * b2) / d;
    const double r = std::hypot(ux, uy);
    if (!std::isfinite(r) || r > radius_limit) return std::nullopt;
    CircleThroughPoints circle;
    circle.centre = {a.x + ux, a.y + uy};
    circle.radius = r;
    double start = screen_angle(circle.centre, a), end = screen_angle(circle.centre, b);
    const double middle = screen_angle(circle.centre, via);
    const auto sweep = [](double from, double to) { return std::fmod(to - from + 720, 360); };
    if (sweep(start, middle) > sweep(start, end)) std::swap(start, end);
    if (end <= start) end += 360;
    circle.angles = {start, middle, end};
    return circle;
}

std::array<float, 3> compute_arc_angles_through_points(TPointD c, double x1, double y1, double x2, double y2,
                                                       double x3, double y3) {
    auto angle_of = [&](double x, double y) -> float {
        if (x == c.x) x += 0.1;
        const float a = float(std::atan(std::fabs(c.y - y) / std::fabs(c.x - x)) * rad_to_deg);
        if (x < c.x && y < c.y) return 180 - a;
        if (x < c.x && y > c.y) return 180 + a;
        if (x > c.x && y > c.y) return 360 - a;
        if (x < c.x && y == c.y) return 180;
        return a;
    };
    float a = angle_of(x1, y1);
    const float m = angle_of(x2, y2);
    float b = angle_of(x3, y3);
    // Exchange the ends when the middle point is not on the anticlockwise sweep.
    if ((b < m && m < a) || (a < b && b < m) || (m < a && a < b)) std::swap(a, b);
    return {a, m, b};
}

// ---- B-splines

namespace {

// The open uniform knot vector of n + 1 control points and order k.
int32_t knot_value(int n, int k, int j) {
    if (j < k) return 0;
    if (j <= n) return j - k + 1;
    return n - k + 2;
}

bool bspline_arguments_fit(int n, int k, long double t) {
    if (k < 1 || k > bspline_max_order || n < 0 || n >= point_buffer_capacity) return false;
    if (!(t >= 0) || !(t <= (long double)(n - k + 2))) return false;
    // t lies in [0, n - k + 2] here: the conversion truncates as std::trunc
    // does, without a library call.
    const int s = int(t);
    return s <= n;
}

// The three steps for arguments that fit; s is the whole part of t. K > 0
// fixes the order at compile time (the curves of the drawing are quadratic):
// the same operations in the same order, without the loop tests.
template <int K = 0>
void knots_at(int n, int order, int s) {
    const int k = K > 0 ? K : order;
    for (int j = 0; j < 2 * k; ++j) geometry_state.bspline_knots[size_t(j)] = knot_value(n, k, s + j);
}

template <int K = 0>
void basis_at(int n, int order, long double t, int s) {
    const int k = K > 0 ? K : order;
    const auto& w = geometry_state.bspline_knots;
    auto& N = geometry_state.bspline_basis;
    int j = std::min(k - 1, n - s);
    for (int i = 0; i <= k; ++i) N[size_t(i)] = 0;
    N[size_t(j)] = 1;
    // A term whose knot difference is 0 counts as 0.
    auto ratio = [](long double num, long double den) { return den == 0 ? 0.0L : num / den; };
    for (int f = 2; f <= k; ++f) {
        if (j > 0) --j;
        for (int m = j; m <= k - 2; ++m) {
            const size_t u = size_t(m);
            N[u] = ratio(t - w[u], (long double)(w[u + size_t(f) - 1] - w[u])) * N[u] +
                   ratio(w[u + size_t(f)] - t, (long double)(w[u + size_t(f)] - w[u + 1])) * N[u + 1];
        }
        const size_t last = size_t(k - 1);
        N[last] = ratio(t - w[last], (long double)(w[size_t(k + f - 2)] - w[last])) * N[last];
    }
}

template <int K = 0>
void point_at(int n, int order, int s, double& x, double& y) {
    const int k = K > 0 ? K : order;
    const auto& N = geometry_state.bspline_basis;
    // This thread's buffers, looked up once rather than at every term.
    const std::vector<double>& px = store.point_buffer_x;
    const std::vector<double>& py = store.point_buffer_y;
    long double sx = 0, sy = 0;
    for (int i = s; i <= std::min(n, s + k - 1); ++i) {
        sx += N[size_t(i - s)] * px[size_t(i)];
        sy += N[size_t(i - s)] * py[size_t(i)];
    }
    x = double(sx);
    y = double(sy);
}

}  // namespace

bool build_bspline_knots(int n, int k, long double t) {
    if (!bspline_arguments_fit(n, k, t)) return false;
    knots_at(n, k, int(t));
    return true;
}

bool compute_bspline_basis(int n, int k, long double t) {
    if (!bspline_arguments_fit(n, k, t)) return false;
    basis_at(n, k, t, int(t));
    return true;
}

bool evaluate_bspline_point(int n, int k, long double t, double& x, double& y) {
    if (!bspline_arguments_fit(n, k, t)) return false;
    point_at(n, k, int(t), x, y);
    return true;
}

bool bspline_curve_point(int n, int k, long double t, int& knots_for, double& x, double& y) {
    if (!bspline_arguments_fit(n, k, t)) return false;
    const int s = int(t);
    // The knots depend on the whole part of t alone: a run of points along
    // one curve builds them once per span.
    if (k == 3) {
        if (knots_for != s) knots_at<3>(n, k, s);
        basis_at<3>(n, k, t, s);
        point_at<3>(n, k, s, x, y);
    } else {
        if (knots_for != s) knots_at(n, k, s);
        basis_at(n, k, t, s);
        point_at(n, k, s, x, y);
    }
    knots_for = s;
    return true;
}

// ---- areas

double edge_area_term(int32_t position, double x1, double y1, double x2, double y2) {
    const int layer = position != 0 ? get_object_layer(position) : state.layers.current_layer;
    double s = layer >= 0 && layer <= layer_count ? state.layers.layer_scales[size_t(layer)] : 0;
    if (s == 0) s = state.sheet.drawing_scale;
    const double f = state.sheet.display_unit_factor;
    const double w = std::fabs(x1 - x2) * s * f;
    return w * (y1 * s * f) + w * (y2 - y1) * s * f / 2;
}

double compute_polygon_area(int32_t position, int n) {
    if (n < 2 || n > point_buffer_capacity) return 0;
    auto& px = store.point_buffer_x;
    auto& py = store.point_buffer_y;
    const size_t last = size_t(n - 1);
    double sum = 0;
    auto add_edge = [&](double xa, double ya, double xb, double yb) {
        if (xa > xb)
            sum += edge_area_term(position, xa, ya, xb, yb);
        else if (xa < xb)
            sum -= edge_area_term(position, xa, ya, xb, yb);
    };
    for (size_t i = 0; i < last; ++i) add_edge(px[i], py[i], px[i + 1], py[i + 1]);
    if (px[last] != px[0] || py[last] != py[0]) {
        // The closing edge; the buffer keeps it when there is room.
        if (n < point_buffer_capacity) {
            px[size_t(n)] = px[0];
            py[size_t(n)] = py[0];
        }
        add_edge(px[last], py[last], px[0], py[0]);
    }
    return std::fabs(std::nearbyint(sum * 1000) / 1000);
}

double distance_to_segment(TPointD p, TPointD a, TPointD b) {
    const double dx = b.x - a.x, dy = b.y - a.y;
    const double l2 = dx * dx + dy * dy;
    const double t = l2 > 0 ? std::clamp(((p.x - a.x) * dx + (p.y - a.y) * dy) / l2, 0.0, 1.0) : 0;
    return std::hypot(p.x - (a.x + t * dx), p.y - (a.y + t * dy));
}

}  // namespace zk
