#include "exchange/dxf_splines.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <tuple>

namespace zk {

namespace {

constexpr int max_degree = max_spline_degree;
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

// The point at t alone, on knot span `span`.
TPointD point_on_span(const NurbsCurve& c, size_t span, double t) {
    const int p = c.degree;
    thread_local std::vector<double> n;
    basis_functions(c.knots, span, t, p, n);
    TPointD a;
    double w = 0;
    for (int j = 0; j <= p; ++j) {
        const size_t i = span - size_t(p) + size_t(j);
        const double f = n[size_t(j)] * c.weights[i];
        a = a + f * c.points[i];
        w += f;
    }
    return w != 0 ? (1 / w) * a : c.points[span];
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

std::optional<NurbsCurve> dxf_spline_curve(const DxfSplineData& s, SplineFault* fault) {
    SplineFault found = SplineFault::none;
    const size_t count = s.control_points.size();
    const bool points_finite =
        std::all_of(s.control_points.begin(), s.control_points.end(), [](TPointD p) { return finite(p); });
    int degree = s.degree;
    const bool enough = degree >= 1 && degree <= max_degree && count >= size_t(degree) + 1;
    std::optional<NurbsCurve> out;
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
        const bool own_knots = enough && usable_knots(s.knots, count, c.degree);
        c.knots = own_knots ? s.knots : clamped_uniform_knots(count, c.degree);
        if (s.degree > max_degree)
            found = SplineFault::too_high;
        else if (!own_knots || (!weighted && !s.weights.empty()))
            found = SplineFault::damaged;
        out = std::move(c);
    } else {
        out = through_fit_points(s);
        if (!out) found = SplineFault::damaged;
    }
    if (fault) *fault = found;
    return out;
}

TPointD curve_point(const NurbsCurve& c, double t) {
    TPointD p, d;
    point_and_derivative(c, find_span(c, t), t, p, d);
    return p;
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

// ---- the program's spline kind ------------------------------------------------
//
// The program draws an object of its spline kind over Q0..Qn as the
// quadratic B-spline on the knots 0, 0, 0, 1, 2, ..., n - 1, n - 1, n - 1
// over Q0..Qn and Qn once more: the quadratic arc from Q0 about Q1 to
// (Q1 + Q2) / 2, from there about Q2 to (Q2 + Q3) / 2, ..., the last one
// about Q[n-1] to (Q[n-1] + Qn) / 2, and straight on to Qn.
//
// A piece [a, b] of the curve gives the quadratic arc that stands for the
// cubic through its ends with its derivatives there (C' times b - a), whose
// middle control point is
//     M = (C(a) + C(b)) / 2 + (b - a) (C'(a) - C'(b)) / 4.
// Where two pieces of equal length meet on a curve of degree 3 or less,
// (M[i-1] + M[i]) / 2 is exactly the point where they meet, so the pieces'
// points M, in order, are the object's inner points: Q0 is the curve's
// start, Qn its end. Each span of the curve is cut into pieces of equal
// length, as many as its fit needs, but for the curve's last piece: it is
// half as long, and ends half its own length before the end, where the
// straight end of the drawing stands for the stretch left (the shorter
// that stretch, the less the straight end leaves the curve).

// A knot span is cut into at most this many pieces on the way to the
// tolerance, so that what a span brings stays bounded.
constexpr size_t max_pieces_per_span = 64;
// Spans per object, and points an object may hold: the renderer steps a
// curve in twice as many steps as it has points.
constexpr size_t spans_per_object = 8192;
constexpr size_t max_object_points = 16384;

TPointD middle(TPointD a, TPointD b) { return 0.5 * (a + b); }
double dot(TPointD a, TPointD b) { return a.x * b.x + a.y * b.y; }

// The drawing of an object of the spline kind over q (at least 3 points):
// span j of q.size() - 1 for s in [j, j + 1].
class DrawnSpline {
public:
    explicit DrawnSpline(const std::vector<TPointD>& q) : q_(q) {}
    size_t spans() const { return q_.size() - 1; }
    // The distance of p from the drawing near s0 (within one span either
    // side): Newton steps on the squared distance.
    double distance_near(TPointD p, double s0) const {
        const double lo = std::max(0.0, s0 - 1), hi = std::min(double(spans()), s0 + 1);
        double s = s0, best = std::numeric_limits<double>::infinity();  // squared
        for (int step = 0; step < 4; ++step) {
            TPointD a, b, e;
            const double t = controls(s, a, b, e);
            const double r = 1 - t;
            const TPointD d = (r * r) * a + (2 * r * t) * b + (t * t) * e - p;
            best = std::min(best, dot(d, d));
            const TPointD d1 = 2 * (r * (b - a) + t * (e - b));
            const TPointD d2 = 2 * (a - 2 * b + e);
            double h = dot(d1, d1) + dot(d, d2);
            if (!(h > 0)) h = dot(d1, d1);
            if (!(h > 0)) break;
            s = std::clamp(s - dot(d, d1) / h, lo, hi);
        }
        TPointD a, b, e;
        const double t = controls(s, a, b, e), r = 1 - t;
        const TPointD d = (r * r) * a + (2 * r * t) * b + (t * t) * e - p;
        return std::sqrt(std::min(best, dot(d, d)));
    }

private:
    // The arc's control points at s; the parameter within its span.
    double controls(double s, TPointD& a, TPointD& b, TPointD& e) const {
        const size_t n = q_.size() - 1;
        const size_t j = std::min(size_t(std::max(0.0, s)), n - 1);
        const TPointD& q1 = q_[j + 1];
        const TPointD& q2 = q_[std::min(j + 2, n)];
        a = j == 0 ? q_[0] : middle(q_[j], q1);
        b = q1;
        e = middle(q1, q2);
        return std::clamp(s - double(j), 0.0, 1.0);
    }
    const std::vector<TPointD>& q_;
};

struct Evaluated {
    TPointD p, d;
};
Evaluated evaluate(const NurbsCurve& c, size_t span, double t) {
    Evaluated e;
    point_and_derivative(c, span, t, e.p, e.d);
    return e;
}

// One stretch of the curve that becomes one object: its spans, in order.
class SegmentFit {
public:
    SegmentFit(const NurbsCurve& c, std::vector<Span> spans, std::vector<size_t> pieces, double tolerance)
        : c_(c), spans_(std::move(spans)), tolerance_(tolerance), pieces_(std::move(pieces)) {}

    // The object's points, each span cut into as many pieces as its fit
    // needs (at most max_pieces_per_span).
    std::vector<TPointD> run() {
        for (int round = 0; round < 12; ++round) {
            build();
            if (!refine()) break;
        }
        return points_;
    }

private:
    struct Piece {
        size_t span;  // in spans_
        double a, b;
    };

    void build() {
        parts_.clear();
        for (size_t i = 0; i < spans_.size(); ++i) {
            const Span& s = spans_[i];
            const bool last = i + 1 == spans_.size();
            const double k = double(pieces_[i]);
            // the last piece of the curve half as long as the others
            const double h = (s.to - s.from) / (last ? k - 0.25 : k);
            for (size_t m = 0; m < pieces_[i]; ++m) {
                const double a = s.from + h * double(m);
                const bool final = m + 1 == pieces_[i];
                parts_.push_back({i, a, final ? (last ? a + h / 2 : s.to) : a + h});
            }
        }
        points_.clear();
        points_.reserve(parts_.size() + 2);
        starts_.clear();
        starts_.reserve(parts_.size());
        Evaluated from{};
        for (size_t i = 0; i < parts_.size(); ++i) {
            const Piece& p = parts_[i];
            const size_t span = spans_[p.span].index;
            if (i == 0 || parts_[i - 1].span != p.span) from = evaluate(c_, span, p.a);
            const Evaluated to = evaluate(c_, span, p.b);
            if (i == 0) points_.push_back(from.p);
            starts_.push_back(from.p);
            points_.push_back(middle(from.p, to.p) + ((p.b - p.a) / 4) * (from.d - to.d));
            from = to;
        }
        const Span& last = spans_.back();
        points_.push_back(evaluate(c_, last.index, last.to).p);
    }

    // Measures each span's parts_ against the drawing and cuts those that
    // are off by more than the tolerance finer; false when none is.
    bool refine() {
        for (const TPointD& p : points_)
            if (!finite(p)) return false;
        const DrawnSpline drawn(points_);
        // Only spans whose pieces or whose neighbours' pieces changed are
        // measured again: the others' drawing is what it was.
        std::vector<double> error(spans_.size(), 0.0);
        std::vector<char> again(spans_.size(), 0);
        for (size_t i = 0; i < spans_.size(); ++i)
            again[i] = measured_.empty() || measured_[i] != pieces_[i] || (i > 0 && measured_[i - 1] != pieces_[i - 1]) ||
                       (i + 1 < spans_.size() && measured_[i + 1] != pieces_[i + 1]);
        for (size_t i = 0; i < parts_.size(); ++i) {
            const Piece& p = parts_[i];
            if (!again[p.span]) continue;
            const size_t span = spans_[p.span].index;
            double& e = error[p.span];
            e = std::max(e, drawn.distance_near(starts_[i], double(i)));
            for (const double t : {0.25, 0.5, 0.75})
                e = std::max(e, drawn.distance_near(point_on_span(c_, span, p.a + (p.b - p.a) * t), double(i) + t));
        }
        // The straight end against the stretch it stands for.
        if (again.back()) {
            const Piece& p = parts_.back();
            const Span& s = spans_.back();
            for (const double t : {1.0 / 3, 2.0 / 3})
                error.back() = std::max(error.back(), drawn.distance_near(point_on_span(c_, s.index, p.b + (s.to - p.b) * t),
                                                                          double(parts_.size()) + t));
        }
        measured_ = pieces_;
        bool cut = false;
        for (size_t i = 0; i < spans_.size(); ++i) {
            if (!(error[i] > tolerance_) || pieces_[i] >= max_pieces_per_span) continue;
            // The error of a piece falls with the cube of its length.
            const double ratio = std::isfinite(error[i]) ? std::cbrt(error[i] / tolerance_) : 4.0;
            const double wanted = std::ceil(double(pieces_[i]) * std::min(ratio, 4.0));
            pieces_[i] = std::clamp(size_t(wanted), pieces_[i] + 1, max_pieces_per_span);
            cut = true;
        }
        return cut;
    }

    const NurbsCurve& c_;
    std::vector<Span> spans_;
    double tolerance_;
    std::vector<size_t> pieces_;   // per span
    std::vector<size_t> measured_;  // the pieces per span last measured
    std::vector<Piece> parts_;
    std::vector<TPointD> points_, starts_;
};

// The points of the objects for spans [from, to) of the curve: one object,
// or two halves when the fit needs more points than one holds.
void fit_objects(const NurbsCurve& c, const std::vector<Span>& spans, const std::vector<size_t>& pieces, size_t from,
                 size_t to, double tolerance, std::vector<std::vector<TPointD>>& out) {
    std::vector<TPointD> points =
        SegmentFit(c, std::vector<Span>(spans.begin() + long(from), spans.begin() + long(to)),
                   std::vector<size_t>(pieces.begin() + long(from), pieces.begin() + long(to)), tolerance)
            .run();
    if (points.size() > max_object_points && to - from > 1) {
        const size_t half = from + (to - from) / 2;
        fit_objects(c, spans, pieces, from, half, tolerance, out);
        fit_objects(c, spans, pieces, half, to, tolerance, out);
        return;
    }
    if (points.size() >= 3) out.push_back(std::move(points));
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

DrawnSplines curve_as_drawn_splines(const NurbsCurve& c, double share) {
    DrawnSplines out;
    const std::vector<Span> spans = spans_of(c);
    if (spans.empty()) return out;
    if (c.degree == 1) {
        out.straight = true;
        std::vector<TPointD> corners{curve_point(c, spans.front().from)};
        for (const Span& s : spans) {
            TPointD p, unused;
            point_and_derivative(c, s.index, s.to, p, unused);
            corners.push_back(p);
        }
        out.objects.push_back(std::move(corners));
        return out;
    }
    // Four points of each span, at its ends and its thirds: their box, which
    // the curve's own holds, is the size the tolerance is a share of; their
    // third difference tells how far a span bends from a quadratic arc
    // (that of a cubic's Bezier points is 4.5 times theirs, and the arc of a
    // piece leaves the cubic by √3 / 36 of it), and so into how many pieces
    // it is cut first.
    double x0 = std::numeric_limits<double>::infinity(), y0 = x0, x1 = -x0, y1 = -x0;
    std::vector<double> bend(spans.size());
    for (size_t i = 0; i < spans.size(); ++i) {
        const Span& s = spans[i];
        TPointD q[4], unused;
        for (int k = 0; k < 4; ++k) {
            point_and_derivative(c, s.index, s.from + (s.to - s.from) * k / 3, q[k], unused);
            x0 = std::min(x0, q[k].x);
            x1 = std::max(x1, q[k].x);
            y0 = std::min(y0, q[k].y);
            y1 = std::max(y1, q[k].y);
        }
        bend[i] = 4.5 * std::sqrt(3.0) / 36 * length(q[3] - 3 * q[2] + 3 * q[1] - q[0]);
    }
    const double tolerance = share * std::max(x1 - x0, y1 - y0);
    if (!std::isfinite(tolerance)) return out;
    std::vector<size_t> pieces(spans.size());
    for (size_t i = 0; i < spans.size(); ++i) {
        // a fifth more than a cubic's pieces take: the curve's last piece is
        // shorter, and a span between spans of other lengths fits less well
        const double k = tolerance > 0 ? std::ceil(1.2 * std::cbrt(bend[i] / tolerance)) : 1;
        pieces[i] = std::isfinite(k) ? std::clamp(size_t(k), size_t(1), max_pieces_per_span) : size_t(1);
    }
    // One object from corner to corner: a knot as often as the degree ends
    // the curve's smoothness there.
    size_t first = 0;
    for (size_t i = 1; i <= spans.size(); ++i) {
        bool corner = false;
        if (i < spans.size()) {
            const auto run = std::equal_range(c.knots.begin(), c.knots.end(), spans[i].from);
            corner = run.second - run.first >= c.degree;
        }
        if (i == spans.size() || corner || i - first >= spans_per_object) {
            fit_objects(c, spans, pieces, first, i, tolerance, out.objects);
            first = i;
        }
    }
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
