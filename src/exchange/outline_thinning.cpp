#include "exchange/outline_thinning.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <queue>
#include <utility>

namespace zk {

namespace {

// Twice the area of the triangle a point makes with its two neighbours: what
// the outline's area changes by when the point is left out.
double effective_area(TPointD prev, TPointD p, TPointD next) {
    const double a = std::fabs((next.x - prev.x) * (p.y - prev.y) - (p.x - prev.x) * (next.y - prev.y));
    return std::isfinite(a) ? a : std::numeric_limits<double>::infinity();
}

}  // namespace

std::vector<TPointD> thin_outline(const std::vector<TPointD>& outline, size_t capacity) {
    const size_t n = outline.size();
    if (n <= capacity || capacity < 3) return outline;
    // Visvalingam and Whyatt's rule on the closed outline: the point whose
    // leaving out changes the area least goes first, its neighbours are
    // weighed anew. A heap keeps every step at log n, whatever the shape
    // (a spiral costs no more than a circle).
    std::vector<size_t> prev(n), next(n);
    std::vector<double> area(n);
    for (size_t i = 0; i < n; ++i) {
        prev[i] = (i + n - 1) % n;
        next[i] = (i + 1) % n;
    }
    using Entry = std::pair<double, size_t>;
    std::priority_queue<Entry, std::vector<Entry>, std::greater<>> heap;
    for (size_t i = 0; i < n; ++i) {
        area[i] = effective_area(outline[prev[i]], outline[i], outline[next[i]]);
        heap.push({area[i], i});
    }
    std::vector<char> gone(n, 0);
    size_t left = n;
    while (left > capacity && !heap.empty()) {
        const auto [a, i] = heap.top();
        heap.pop();
        // An entry made before the point was weighed anew, or of a point gone.
        if (gone[i] || a != area[i]) continue;
        gone[i] = 1;
        --left;
        const size_t p = prev[i], q = next[i];
        next[p] = q;
        prev[q] = p;
        // A neighbour never weighs less than the point that went before it:
        // otherwise the outline would be worn away at one place.
        for (const size_t k : {p, q}) {
            area[k] = std::max(a, effective_area(outline[prev[k]], outline[k], outline[next[k]]));
            heap.push({area[k], k});
        }
    }
    std::vector<TPointD> out;
    out.reserve(left);
    for (size_t i = 0; i < n; ++i)
        if (!gone[i]) out.push_back(outline[i]);
    return out;
}

}  // namespace zk
