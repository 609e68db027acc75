#include "exchange/dxf_splines.h"
#include "model/geometry/geometry.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <tuple>

namespace zk {

namespace {

// Degrees beyond the largest CAD programs write are refused: the work per
// point grows with the degree's square.
constexpr int max_degree = 32;
// A knot span is cut into at most this many pieces on the way to the
// tolerance, so that what a span brings stays bounded.
constexpr int max_pieces_per_span = 64;
constexpr int max_point_depth = 7;

bool finite(TPointD p) { return std::isfinite(p.x) && std::isfinite(p.y); }
TPointD operator+(TPointD a, TPointD b) { return {a.x + b.x, a.y + b.y}; }
TPointD operator-(TPointD a, TPointD b) { return {a.x - b.x, a.y - b.y}; }
TPointD operator*(double s, TPointD a) { return {s * a.x, s * a.y}; }
double length(TPointD a) { return std::hypot(a.x, a.y); }
double cross(TPointD a, TPointD b) { return a.x * b.y - a.y * b.x; }

// The knot span [knots[i], knots[i + 1]) of degree..n that holds t; the
// last span that is not empty for t at or beyond the end, the first for t
// at or before the start.
size_t find_span(const NurbsCurve& c, double t) {
    const std::vector<double>& u = c.knots;
    const size_t p = size_t(c.degree), n = c.points.size() - 1;
    if (t >= u[n + 1]) {
        size_t i = n;
        while (i > p && !(u[i] < u[i + 1])) --i;
        return i;
    }
    if (t <= u[p]) {
        size_t i = p;
        while (i < n && !(u[i] < u[i + 1])) ++i;
        return i;
    }
    size_t lo = p, hi = n + 1;  // u[lo] <= t < u[hi]
    while (hi - lo > 1) {
        const size_t mid = (lo + hi) / 2;
        if (t < u[mid])
            hi = mid;
        else
            lo = mid;
    }
    return lo;
}

// The deg + 1 basis functions of degree deg that are not zero on span i at t.
void basis_functions(const std::vector<double>& u, size_t i, double t, int deg, std::vector<double>& out) {
    out.assign(size_t(deg) + 1, 0.0);
    // The differences, kept from call to call: the fit of a curve evaluates it often.
    thread_local std::vector<double> left, right;
    left.assign(size_t(deg) + 1, 0.0);
    right.assign(size_t(deg) + 1, 0.0);
    out[0] = 1;
    for (int j = 1; j <= deg; ++j) {
        left[size_t(j)] = t - u[i + 1 - size_t(j)];
        right[size_t(j)] = u[i + size_t(j)] - t;
        double saved = 0;
        for (int r = 0; r < j; ++r) {
            const double denominator = right[size_t(r) + 1] + left[size_t(j - r)];
            const double temp = denominator != 0 ? out[size_t(r)] / denominator : 0;
            out[size_t(r)] = saved + right[size_t(r) + 1] * temp;
            saved = left[size_t(j - r)] * temp;
        }
        out[size_t(j)] = saved;
    }
}

// The point and the first derivative at t, taken on knot span `span` (the
// derivative at a knot depends on the side it is taken from).
void point_and_derivative(const NurbsCurve& c, size_t span, double t, TPointD& point, TPointD& derivative) {
    const int p = c.degree;
    const std::vector<double>& u = c.knots;
    thread_local std::vector<double> n, lower;
    basis_functions(u, span, t, p, n);
    basis_functions(u, span, t, p - 1, lower);
    TPointD a, da;
    double w = 0, dw = 0;
    for (int j = 0; j <= p; ++j) {
        const size_t i = span - size_t(p) + size_t(j);
        // N'(i, p) = p N(i, p-1) / (u[i+p] - u[i]) - p N(i+1, p-1) / (u[i+p+1] - u[i+1])
        double d = 0;
        if (j >= 1) {
            const double span_left = u[i + size_t(p)] - u[i];
            if (span_left != 0) d += p * lower[size_t(j - 1)] / span_left;
        }
        if (j < p) {
            const double span_right = u[i + size_t(p) + 1] - u[i + 1];
            if (span_right != 0) d -= p * lower[size_t(j)] / span_right;
        }
        const double wi = c.weights[i];
        a = a + (n[size_t(j)] * wi) * c.points[i];
        w += n[size_t(j)] * wi;
        da = da + (d * wi) * c.points[i];
        dw += d * wi;
    }
    if (!(w != 0)) {
        point = c.points[span];
        derivative = {};
        return;
    }
    point = (1 / w) * a;
    derivative = (1 / w) * (da - dw * point);
}

std::vector<double> clamped_uniform_knots(size_t count, int degree) {
    std::vector<double> knots;
    const size_t p = size_t(degree);
    for (size_t i = 0; i <= p; ++i) knots.push_back(0);
    for (size_t i = 1; i + p < count; ++i) knots.push_back(double(i));
    const double end = double(count - p);
    for (size_t i = 0; i <= p; ++i) knots.push_back(end);
    return knots;
}

bool usable_knots(const std::vector<double>& knots, size_t count, int degree) {
    if (knots.size() != count + size_t(degree) + 1) return false;
    for (size_t i = 0; i < knots.size(); ++i) {
        if (!std::isfinite(knots[i])) return false;
        if (i > 0 && knots[i] < knots[i - 1]) return false;
    }
    return knots[size_t(degree)] < knots[count];
}

// Solves A x = b for a matrix whose rows hold values only within `band`
// columns of their diagonal (row r: columns r - band .. r + band), with
// partial pivoting; the rows of `a` are stored from column r - 2 band on so
// that the fill-in of the pivoting has room. False for a singular matrix.
bool solve_banded(std::vector<std::vector<double>>& a, std::vector<TPointD>& b, size_t band) {
    const size_t m = b.size();
    const auto at = [&](size_t r, size_t c) -> double& { return a[r][c + 2 * band - r]; };
    for (size_t k = 0; k < m; ++k) {
        // the pivot among the rows that reach column k
        size_t pivot = k;
        const size_t last_row = std::min(m - 1, k + band);
        for (size_t r = k + 1; r <= last_row; ++r)
            if (std::abs(at(r, k)) > std::abs(at(pivot, k))) pivot = r;
        if (!(std::abs(at(pivot, k)) > 1e-300)) return false;
        const size_t last_column = std::min(m - 1, k + 2 * band);
        if (pivot != k) {
            for (size_t c = k; c <= last_column; ++c) std::swap(at(k, c), at(pivot, c));
            std::swap(b[k], b[pivot]);
        }
        for (size_t r = k + 1; r <= last_row; ++r) {
            const double f = at(r, k) / at(k, k);
            if (f == 0) continue;
            for (size_t c = k; c <= last_column; ++c) at(r, c) -= f * at(k, c);
            b[r] = b[r] - f * b[k];
        }
    }
    for (size_t k = m; k-- > 0;) {
        TPointD s = b[k];
        const size_t last_column = std::min(m - 1, k + 2 * band);
        for (size_t c = k + 1; c <= last_column; ++c) s = s - at(k, c) * b[c];
        b[k] = (1 / at(k, k)) * s;
    }
    return true;
}

// The directions at the ends by five-point interpolation (the method CAD
// programs' curves come closest to): q are the chords with two made-up
// ones before and after, each end tangent a blend of the chords around it
// weighted by how much the chords turn on either side.
std::pair<TPointD, TPointD> estimated_end_tangents(const std::vector<TPointD>& f) {
    const size_t n = f.size();  // at least 3
    std::vector<TPointD> q(n + 3);
    for (size_t k = 1; k < n; ++k) q[k] = f[k] - f[k - 1];
    q[0] = 2 * q[1] - q[2];
    q[n] = 2 * q[n - 1] - q[n - 2];
    q[n + 1] = 2 * q[n] - q[n - 1];
    q[n + 2] = 2 * q[0] - q[1];  // the one before q[0]
    const auto tangent = [&](size_t k) {
        const TPointD before = k == 0 ? q[n + 2] : q[k - 1];
        const double v1 = std::abs(cross(before, q[k])), v2 = std::abs(cross(q[k + 1], q[k + 2]));
        const double alpha = v1 + v2 > 0 ? v1 / (v1 + v2) : 0.5;
        return (1 - alpha) * q[k] + alpha * q[k + 1];
    };
    return {tangent(0), tangent(n - 1)};
}

// The cubic curve through the fit points with the given end derivatives
// (global interpolation, chord-length parameters, the inner parameters as
// knots).
std::optional<NurbsCurve> interpolate(const std::vector<TPointD>& f, TPointD start, TPointD end) {
    const size_t count = f.size();  // N + 1 >= 3
    const size_t N = count - 1;
    std::vector<double> t(count, 0.0);
    double total = 0;
    for (size_t k = 1; k < count; ++k) {
        total += length(f[k] - f[k - 1]);
        t[k] = total;
    }
    if (!(total > 0) || !std::isfinite(total)) return std::nullopt;
    for (double& v : t) v /= total;
    t.back() = 1;
    NurbsCurve c;
    c.degree = 3;
    c.knots.assign(4, 0.0);
    for (size_t k = 1; k < N; ++k) c.knots.push_back(t[k]);
    c.knots.insert(c.knots.end(), 4, 1.0);
    const size_t m = N + 3;  // control points
    c.points.assign(m, TPointD{});
    c.weights.assign(m, 1.0);
    constexpr size_t band = 4;
    std::vector<std::vector<double>> a(m, std::vector<double>(4 * band + 1, 0.0));
    std::vector<TPointD> b(m);
    const auto set = [&](size_t r, size_t col, double v) {
        if (col + 2 * band < r || col > r + band) return false;
        a[r][col + 2 * band - r] = v;
        return true;
    };
    std::vector<double> basis;
    size_t row = 0;
    for (size_t k = 0; k <= N; ++k) {
        const size_t span = find_span(c, t[k]);
        basis_functions(c.knots, span, t[k], 3, basis);
        for (size_t j = 0; j <= 3; ++j)
            if (basis[j] != 0 && !set(row, span - 3 + j, basis[j])) return std::nullopt;
        b[row] = f[k];
        ++row;
        if (k == 0) {
            // P1 - P0 = start × u[4] / 3
            set(row, 0, -1);
            set(row, 1, 1);
            b[row] = (c.knots[4] / 3) * start;
            ++row;
        } else if (k + 1 == N) {
            // P[m-1] - P[m-2] = end × (1 - u[m - 1]) / 3
            set(row, m - 2, -1);
            set(row, m - 1, 1);
            b[row] = ((1 - c.knots[m - 1]) / 3) * end;
            ++row;
        }
    }
    if (N == 1 || row != m) return std::nullopt;
    if (!solve_banded(a, b, band)) return std::nullopt;
    for (const TPointD& p : b)
        if (!finite(p)) return std::nullopt;
    c.points = std::move(b);
    return c;
}

std::optional<NurbsCurve> through_fit_points(const DxfSplineData& s) {
    std::vector<TPointD> f;
    for (const TPointD& p : s.fit_points)
        if (finite(p) && (f.empty() || !(p == f.back()))) f.push_back(p);
    if (f.size() < 2) return std::nullopt;
    if (f.size() == 2) {
        NurbsCurve line;
        line.degree = 1;
        line.points = f;
        line.weights = {1, 1};
        line.knots = {0, 0, 1, 1};
        return line;
    }
    double total = 0;
    for (size_t k = 1; k < f.size(); ++k) total += length(f[k] - f[k - 1]);
    TPointD start, end;
    const bool given = s.start_tangent && s.end_tangent && finite(*s.start_tangent) && finite(*s.end_tangent) &&
                       length(*s.start_tangent) > 0 && length(*s.end_tangent) > 0;
    if (given) {
        start = *s.start_tangent;
        end = *s.end_tangent;
    } else {
        std::tie(start, end) = estimated_end_tangents(f);
    }
    // Derivatives as long as the whole chord.
    const auto scaled = [total](TPointD v, TPointD fallback) {
        if (!(length(v) > 0) || !std::isfinite(length(v))) v = fallback;
        const double l = length(v);
        return l > 0 ? (total / l) * v : TPointD{};
    };
    start = scaled(start, f[1] - f[0]);
    end = scaled(end, f.back() - f[f.size() - 2]);
    return interpolate(f, start, end);
}

}  // namespace

std::optional<NurbsCurve> dxf_spline_curve(const DxfSplineData& s) {
    const size_t count = s.control_points.size();
    const bool points_finite =
        std::all_of(s.control_points.begin(), s.control_points.end(), [](TPointD p) { return finite(p); });
    int degree = s.degree;
    const bool enough = degree >= 1 && degree <= max_degree && count >= size_t(degree) + 1;
    if (points_finite && count >= 2 && (enough || s.fit_points.size() < 2)) {
        NurbsCurve c;
        // Too few points for the degree and nothing else to go by: the
        // highest degree they carry.
        if (!enough) degree = int(std::min<size_t>(count - 1, max_degree));
        c.degree = std::max(1, degree);
        c.points = s.control_points;
        const bool weighted = s.weights.size() == count &&
                              std::all_of(s.weights.begin(), s.weights.end(),
                                          [](double w) { return std::isfinite(w) && w > 0; });
        c.weights = weighted ? s.weights : std::vector<double>(count, 1.0);
        c.knots = enough && usable_knots(s.knots, count, c.degree) ? s.knots : clamped_uniform_knots(count, c.degree);
        return c;
    }
    return through_fit_points(s);
}

TPointD curve_point(const NurbsCurve& c, double t) {
    TPointD p, d;
    point_and_derivative(c, find_span(c, t), t, p, d);
    return p;
}

double curve_size(const NurbsCurve& c) {
    const std::vector<TPointD> points = curve_as_points(c, 1e-3 * control_box_size(c));
    if (points.empty()) return 0;
    double x0 = points[0].x, x1 = x0, y0 = points[0].y, y1 = y0;
    for (const TPointD& p : points) {
        x0 = std::min(x0, p.x);
        x1 = std::max(x1, p.x);
        y0 = std::min(y0, p.y);
        y1 = std::max(y1, p.y);
    }
    return std::max(x1 - x0, y1 - y0);
}

double control_box_size(const NurbsCurve& c) {
    if (c.points.empty()) return 0;
    double x0 = c.points[0].x, x1 = x0, y0 = c.points[0].y, y1 = y0;
    for (const TPointD& p : c.points) {
        x0 = std::min(x0, p.x);
        x1 = std::max(x1, p.x);
        y0 = std::min(y0, p.y);
        y1 = std::max(y1, p.y);
    }
    return std::max(x1 - x0, y1 - y0);
}

namespace {

// The non-empty knot spans within the curve's range: (span index, start, end).
struct Span {
    size_t index;
    double from, to;
};
std::vector<Span> spans_of(const NurbsCurve& c) {
    std::vector<Span> out;
    const size_t p = size_t(c.degree), n = c.points.size() - 1;
    for (size_t i = p; i <= n; ++i)
        if (c.knots[i] < c.knots[i + 1]) out.push_back({i, c.knots[i], c.knots[i + 1]});
    return out;
}

// The program draws an object of its Bezier kind over P0..P3 as its own
// quadratic B-spline with the last point doubled: the quadratic arc from P0
// about P1 to M = (P1 + P2) / 2, the one from M about P2 to N = (P2 + P3) / 2,
// and the straight piece from N to P3; t runs 0..3 over the three. The
// pieces are fitted to that drawing, not to a cubic curve.
struct DrawnWeights {
    double w[4];
};
DrawnWeights drawn_weights(double t) {
    t = std::clamp(t, 0.0, 3.0);
    if (t <= 1) {
        const double s = t, r = 1 - s;
        return {{r * r, 2 * s * r + s * s / 2, s * s / 2, 0}};
    }
    if (t <= 2) {
        const double s = t - 1, r = 1 - s;
        return {{0, r * r / 2, r * r / 2 + 2 * s * r + s * s / 2, s * s / 2}};
    }
    const double s = t - 2, r = 1 - s;
    return {{0, 0, r * r / 2, 1 - r * r / 2}};
}
TPointD drawn_point(const std::array<TPointD, 4>& q, double t) {
    const DrawnWeights b = drawn_weights(t);
    return b.w[0] * q[0] + b.w[1] * q[1] + b.w[2] * q[2] + b.w[3] * q[3];
}

double polyline_distance(TPointD p, const std::vector<TPointD>& line) {
    double best = length(p - line[0]);
    for (size_t i = 1; i < line.size(); ++i) best = std::min(best, distance_to_segment(p, line[i - 1], line[i]));
    return best;
}

// Samples of a piece: of the curve from a to b, and of the drawing.
constexpr int curve_samples = 24;
constexpr int drawn_samples = 12;  // per third of the drawing
constexpr int fit_rounds = 5;

// The drawing's parameter nearest to p, starting from t (a few Newton steps
// on the squared distance).
double nearest_drawn(const std::array<TPointD, 4>& q, TPointD p, double t) {
    for (int k = 0; k < 4; ++k) {
        const double h = 1e-4;
        const TPointD d0 = drawn_point(q, t) - p;
        const TPointD d1 = drawn_point(q, std::min(3.0, t + h)) - p;
        const TPointD dm = drawn_point(q, std::max(0.0, t - h)) - p;
        const double f0 = d0.x * d0.x + d0.y * d0.y, f1 = d1.x * d1.x + d1.y * d1.y, fm = dm.x * dm.x + dm.y * dm.y;
        const double g = (f1 - fm) / (2 * h), c = (f1 - 2 * f0 + fm) / (h * h);
        if (!(c > 0)) break;
        t = std::clamp(t - g / c, 0.0, 3.0);
    }
    return t;
}

// One object of the Bezier kind for the curve from a to b on span `span`:
// its ends on the curve, its handles along the curve's directions there,
// their lengths fitted to the curve by least squares; with the largest
// distance between the drawing and the curve, both ways.
struct DrawnPiece {
    std::array<TPointD, 4> points;
    double error = 0;
};
DrawnPiece fit_drawn_piece(const NurbsCurve& c, size_t span, double a, double b) {
    TPointD p0, d0, p3, d3;
    point_and_derivative(c, span, a, p0, d0);
    point_and_derivative(c, span, b, p3, d3);
    // The curve at twice the samples the fit takes: the fit takes every
    // other one, the check all of them.
    std::vector<TPointD> curve(2 * curve_samples + 1);
    for (int j = 1; j < 2 * curve_samples; ++j) {
        TPointD unused;
        point_and_derivative(c, span, a + (b - a) * j / (2 * curve_samples), curve[size_t(j)], unused);
    }
    curve.front() = p0;
    curve.back() = p3;
    std::array<TPointD, curve_samples + 1> on_curve;
    for (int j = 0; j <= curve_samples; ++j) on_curve[size_t(j)] = curve[size_t(2 * j)];
    const double chord = length(p3 - p0);
    // Directions that vanish (a cusp, doubled control points) are taken
    // from the points just beside the end.
    const auto direction = [&](TPointD d, TPointD from, TPointD towards) {
        const double scale = std::max(chord, length(towards - from));
        if (length(d) * (b - a) > 1e-9 * scale && finite(d)) return (1 / length(d)) * d;
        const TPointD s = towards - from;
        return length(s) > 0 ? (1 / length(s)) * s : TPointD{};
    };
    const TPointD t0 = direction(d0, p0, on_curve[1]);
    const TPointD t3 = direction(d3, on_curve[curve_samples - 1], p3);
    // The handles a cubic would have, to start from.
    double alpha = length(d0) * (b - a) / 3, beta = length(d3) * (b - a) / 3;
    if (!(alpha > 0) || !std::isfinite(alpha)) alpha = chord / 3;
    if (!(beta > 0) || !std::isfinite(beta)) beta = chord / 3;
    const auto make = [&](double al, double be) {
        return std::array<TPointD, 4>{p0, p0 + al * t0, p3 - be * t3, p3};
    };
    std::array<double, curve_samples + 1> at{};
    for (int j = 0; j <= curve_samples; ++j) at[size_t(j)] = 3.0 * j / curve_samples;
    for (int round = 0; round < fit_rounds; ++round) {
        const std::array<TPointD, 4> q = make(alpha, beta);
        // each curve sample's nearest point of the drawing, in order
        for (int j = 1; j < curve_samples; ++j) at[size_t(j)] = nearest_drawn(q, on_curve[size_t(j)], at[size_t(j)]);
        // least squares for the two handle lengths
        double m11 = 0, m12 = 0, m22 = 0, r1 = 0, r2 = 0;
        for (int j = 1; j < curve_samples; ++j) {
            const DrawnWeights w = drawn_weights(at[size_t(j)]);
            const TPointD base = (w.w[0] + w.w[1]) * p0 + (w.w[2] + w.w[3]) * p3 - on_curve[size_t(j)];
            const TPointD u = w.w[1] * t0, v = -w.w[2] * t3;
            m11 += u.x * u.x + u.y * u.y;
            m12 += u.x * v.x + u.y * v.y;
            m22 += v.x * v.x + v.y * v.y;
            r1 -= u.x * base.x + u.y * base.y;
            r2 -= v.x * base.x + v.y * base.y;
        }
        const double det = m11 * m22 - m12 * m12;
        if (!(std::abs(det) > 1e-12 * (m11 * m22 + 1e-300))) break;  // a straight piece: any handles draw it
        const double na = (r1 * m22 - r2 * m12) / det, nb = (m11 * r2 - m12 * r1) / det;
        if (!std::isfinite(na) || !std::isfinite(nb)) break;
        alpha = na;
        beta = nb;
    }
    DrawnPiece piece{make(alpha, beta), 0};
    if (!(alpha > 0) || !(beta > 0)) {
        // Handles turned back make a loop the curve does not have.
        piece.error = std::numeric_limits<double>::infinity();
        return piece;
    }
    // The largest distance either way, between the curve's samples (and
    // the points halfway between them) and the drawing's.
    std::vector<TPointD> drawn;
    for (int k = 0; k <= 3 * drawn_samples; ++k) drawn.push_back(drawn_point(piece.points, double(k) / drawn_samples));
    for (const TPointD& p : curve) piece.error = std::max(piece.error, polyline_distance(p, drawn));
    for (const TPointD& p : drawn) piece.error = std::max(piece.error, polyline_distance(p, curve));
    if (!std::isfinite(piece.error)) piece.error = std::numeric_limits<double>::infinity();
    return piece;
}

// The span from a to b in pieces, each about as long as the tolerance lets
// it be: a piece that does not fit is shortened by what its error says
// (the error grows with the square of the length) until it fits, the next
// one tried a little longer; none shorter than a 64th of the span.
void drawn_pieces(const NurbsCurve& c, size_t span, double a, double b, double tolerance,
                  std::vector<std::array<TPointD, 4>>& out) {
    const double shortest = (b - a) / max_pieces_per_span;
    double from = a, step = b - a;
    while (from < b) {
        if (b - from <= std::max(step, shortest * 1.5)) step = b - from;
        DrawnPiece piece = fit_drawn_piece(c, span, from, from + step);
        while (piece.error > tolerance && step > shortest) {
            const double ratio = std::isfinite(piece.error) ? std::sqrt(tolerance / piece.error) : 0.5;
            step = std::max(shortest, step * std::clamp(0.9 * ratio, 0.2, 0.9));
            piece = fit_drawn_piece(c, span, from, from + step);
        }
        out.push_back(piece.points);
        from = b - from <= step ? b : from + step;
        // The next piece is tried a little longer: the curve may straighten.
        step *= 1.3;
    }
}

// Points after `from` up to and with the point at b.
void chord_points(const NurbsCurve& c, size_t span, double a, TPointD pa, double b, TPointD pb, double tolerance,
                  int depth, std::vector<TPointD>& out) {
    const double mid = (a + b) / 2;
    TPointD pm, unused;
    point_and_derivative(c, span, mid, pm, unused);
    // the middle's distance from the chord
    const TPointD chord = pb - pa;
    const double l = length(chord);
    const double off = l > 0 ? std::abs(cross(chord, pm - pa)) / l : length(pm - pa);
    if (depth >= max_point_depth || off <= tolerance) {
        out.push_back(pb);
        return;
    }
    chord_points(c, span, a, pa, mid, pm, tolerance, depth + 1, out);
    chord_points(c, span, mid, pm, b, pb, tolerance, depth + 1, out);
}

}  // namespace

std::vector<std::array<TPointD, 4>> curve_as_drawn_beziers(const NurbsCurve& c, double tolerance) {
    std::vector<std::array<TPointD, 4>> out;
    for (const Span& s : spans_of(c)) drawn_pieces(c, s.index, s.from, s.to, tolerance, out);
    return out;
}

std::vector<TPointD> curve_as_points(const NurbsCurve& c, double tolerance) {
    std::vector<TPointD> out;
    for (const Span& s : spans_of(c)) {
        TPointD pa, unused;
        point_and_derivative(c, s.index, s.from, pa, unused);
        if (out.empty()) out.push_back(pa);
        // at least four chords per span, as a curve may turn back within one
        constexpr int parts = 4;
        for (int k = 0; k < parts; ++k) {
            const double a = s.from + (s.to - s.from) * k / parts, b = s.from + (s.to - s.from) * (k + 1) / parts;
            TPointD pb;
            point_and_derivative(c, s.index, b, pb, unused);
            chord_points(c, s.index, a, pa, b, pb, tolerance, 0, out);
            pa = pb;
        }
    }
    return out;
}

}  // namespace zk
