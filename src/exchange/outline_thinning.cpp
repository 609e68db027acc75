#include "exchange/outline_thinning.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace zk {

namespace {

double distance_to_segment(TPointD p, TPointD a, TPointD b) {
    const double dx = b.x - a.x, dy = b.y - a.y;
    const double len2 = dx * dx + dy * dy;
    double t = len2 > 0 ? ((p.x - a.x) * dx + (p.y - a.y) * dy) / len2 : 0;
    t = std::clamp(t, 0.0, 1.0);
    return std::hypot(p.x - (a.x + t * dx), p.y - (a.y + t * dy));
}

// Marks the points of the closed outline that stay at this tolerance
// (Douglas and Peucker's rule, its two halves split at the point farthest
// from the first). Without recursion: an outline of a million points needs
// no deep stack.
std::vector<TPointD> thinned(const std::vector<TPointD>& v, double tolerance) {
    const size_t n = v.size();
    size_t far = 0;
    double far_d = -1;
    for (size_t i = 1; i < n; ++i) {
        const double d = std::hypot(v[i].x - v[0].x, v[i].y - v[0].y);
        if (d > far_d) far_d = d, far = i;
    }
    std::vector<char> keep(n, 0);
    keep[0] = keep[far] = 1;
    // Spans of the outline between two kept points (the second taken modulo n).
    std::vector<std::pair<size_t, size_t>> spans = {{0, far}, {far, n}};
    while (!spans.empty()) {
        const auto [from, to] = spans.back();
        spans.pop_back();
        if (to - from < 2) continue;
        const TPointD a = v[from], b = v[to % n];
        size_t worst = from;
        double worst_d = tolerance;
        for (size_t i = from + 1; i < to; ++i) {
            const double d = distance_to_segment(v[i], a, b);
            if (d > worst_d) worst_d = d, worst = i;
        }
        if (worst == from) continue;
        keep[worst] = 1;
        spans.push_back({from, worst});
        spans.push_back({worst, to});
    }
    std::vector<TPointD> out;
    for (size_t i = 0; i < n; ++i)
        if (keep[i]) out.push_back(v[i]);
    return out;
}

}  // namespace

std::vector<TPointD> thin_outline(const std::vector<TPointD>& outline, size_t capacity, double tolerance) {
    if (outline.size() <= capacity || capacity < 3) return outline;
    double min_x = outline[0].x, max_x = min_x, min_y = outline[0].y, max_y = min_y;
    for (const TPointD& p : outline) {
        min_x = std::min(min_x, p.x), max_x = std::max(max_x, p.x);
        min_y = std::min(min_y, p.y), max_y = std::max(max_y, p.y);
    }
    const double size = std::hypot(max_x - min_x, max_y - min_y);
    double t = tolerance > 0 ? tolerance : 1e-3 * size;
    if (!(t > 0) || !std::isfinite(t)) t = 1e-12;
    for (int round = 0; round < 64; ++round, t *= 2) {
        std::vector<TPointD> out = thinned(outline, t);
        if (out.size() <= capacity) return out;
    }
    // Never reached for an outline of finite points; kept for the bound.
    std::vector<TPointD> out;
    for (size_t i = 0; i < capacity; ++i) out.push_back(outline[i * outline.size() / capacity]);
    return out;
}

}  // namespace zk
