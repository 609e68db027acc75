#include "exchange/fill_pieces.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace zk {

namespace {

// An edge of an outline that is not level, from its lower end to its upper.
struct Edge {
    TPointD low, high;
    double x_at(double y) const {
        if (y <= low.y) return low.x;
        if (y >= high.y) return high.x;
        return low.x + (high.x - low.x) * (y - low.y) / (high.y - low.y);
    }
};

// A piece being built from the trapezoids of the strips it runs through:
// its left side from the bottom up, its right side from the bottom up.
struct OpenPiece {
    size_t left = 0, right = 0;  // the edges that bound it in the strip last reached
    double left_x = 0, right_x = 0;  // at the top of that strip
    std::vector<TPointD> left_side, right_side;
};

struct Box {
    double min_x = 0, min_y = 0, max_x = 0, max_y = 0;
    bool apart(const Box& o) const {
        return o.min_x > max_x || o.max_x < min_x || o.min_y > max_y || o.max_y < min_y;
    }
};

Box box_of(const std::vector<TPointD>& points) {
    Box b{points[0].x, points[0].y, points[0].x, points[0].y};
    for (const TPointD& p : points) {
        b.min_x = std::min(b.min_x, p.x);
        b.max_x = std::max(b.max_x, p.x);
        b.min_y = std::min(b.min_y, p.y);
        b.max_y = std::max(b.max_y, p.y);
    }
    return b;
}

std::vector<TPointD> closed_piece(OpenPiece& p, double y) {
    p.left_side.push_back({p.left_x, y});
    p.right_side.push_back({p.right_x, y});
    std::vector<TPointD> out = std::move(p.left_side);
    out.insert(out.end(), p.right_side.rbegin(), p.right_side.rend());
    // corners that meet (a piece that starts or ends in a point) once
    std::vector<TPointD> clean;
    for (const TPointD& q : out)
        if (clean.empty() || !(q == clean.back())) clean.push_back(q);
    while (clean.size() > 1 && clean.back() == clean.front()) clean.pop_back();
    return clean;
}

// The area inside an odd number of the outlines, swept upwards strip by
// strip: between two heights where an outline has a corner or two edges
// cross, the edges keep their order, and each pair of them from the left
// bounds a trapezoid of the area. A trapezoid whose bottom is the top of
// one below continues that piece; any other starts a new one.
std::vector<std::vector<TPointD>> swept_pieces(const std::vector<std::vector<TPointD>>& outlines, double extent) {
    std::vector<Edge> edges;
    std::vector<double> levels;
    for (const std::vector<TPointD>& o : outlines)
        for (size_t i = 0; i < o.size(); ++i) {
            const TPointD a = o[i], b = o[(i + 1) % o.size()];
            levels.push_back(a.y);
            if (a.y == b.y) continue;
            edges.push_back(a.y < b.y ? Edge{a, b} : Edge{b, a});
        }
    std::sort(levels.begin(), levels.end());
    levels.erase(std::unique(levels.begin(), levels.end()), levels.end());
    std::sort(edges.begin(), edges.end(), [](const Edge& a, const Edge& b) { return a.low.y < b.low.y; });
    const double eps = 1e-9 * extent;

    std::vector<std::vector<TPointD>> out;
    std::vector<OpenPiece> open;
    std::vector<size_t> active;
    struct Keyed {
        double x, x_top;
        size_t edge;
        bool operator<(const Keyed& o) const { return x != o.x ? x < o.x : x_top < o.x_top; }
    };
    std::vector<Keyed> keyed;
    size_t next_edge = 0;
    size_t cuts_left = 4 * edges.size() + 1024;
    for (size_t k = 0; k + 1 < levels.size(); ++k) {
        double y0 = levels[k];
        const double top = levels[k + 1];
        // the edges that span this strip
        std::erase_if(active, [&](size_t e) { return edges[e].high.y <= y0; });
        size_t starting = 0;
        while (next_edge < edges.size() && edges[next_edge].low.y <= y0) {
            if (edges[next_edge].high.y > y0) {
                active.push_back(next_edge);
                ++starting;
            }
            ++next_edge;
        }
        // Strips are cut where two edges cross (as often as the edges back;
        // past that, crossing edges bound a twisted trapezoid).
        while (y0 < top) {
            double y1 = top;
            // In order just above y0. The order of the strip below mostly
            // holds: a few edges that start here or that crossed move in.
            const double mid0 = y0 + (top - y0) * 1e-6;
            keyed.clear();
            for (size_t e : active) keyed.push_back({edges[e].x_at(mid0), edges[e].x_at(top), e});
            if (starting > 16) {
                std::sort(keyed.begin(), keyed.end());
            } else {
                for (size_t i = 1; i < keyed.size(); ++i)
                    for (size_t j = i; j > 0 && keyed[j] < keyed[j - 1]; --j) std::swap(keyed[j], keyed[j - 1]);
            }
            starting = 0;
            for (size_t i = 0; i < keyed.size(); ++i) active[i] = keyed[i].edge;
            for (size_t i = 0; i + 1 < active.size(); ++i) {
                const Edge& a = edges[active[i]];
                const Edge& b = edges[active[i + 1]];
                const double d0 = b.x_at(y0) - a.x_at(y0), d1 = b.x_at(y1) - a.x_at(y1);
                if (d1 < -eps && d0 > -eps && cuts_left > 0) {
                    const double y = y0 + (y1 - y0) * std::max(d0, 0.0) / (d0 - d1);
                    if (y > y0 + eps && y < y1) y1 = y;
                }
            }
            if (y1 < top) --cuts_left;
            // this strip's trapezoids, left to right, continuing the pieces below where they meet
            std::vector<OpenPiece> now;
            size_t below = 0;
            for (size_t i = 0; i + 1 < active.size(); i += 2) {
                const size_t l = active[i], r = active[i + 1];
                const double lx = edges[l].x_at(y0), rx = edges[r].x_at(y0);
                while (below < open.size() && open[below].right_x < rx - eps &&
                       !(std::abs(open[below].left_x - lx) <= eps && std::abs(open[below].right_x - rx) <= eps)) {
                    out.push_back(closed_piece(open[below], y0));
                    ++below;
                }
                OpenPiece piece;
                if (below < open.size() && std::abs(open[below].left_x - lx) <= eps &&
                    std::abs(open[below].right_x - rx) <= eps) {
                    piece = std::move(open[below]);
                    ++below;
                    // a corner where the side turns onto another edge
                    if (piece.left != l) piece.left_side.push_back({lx, y0});
                    if (piece.right != r) piece.right_side.push_back({rx, y0});
                } else {
                    piece.left_side.push_back({lx, y0});
                    piece.right_side.push_back({rx, y0});
                }
                piece.left = l;
                piece.right = r;
                piece.left_x = edges[l].x_at(y1);
                piece.right_x = edges[r].x_at(y1);
                now.push_back(std::move(piece));
            }
            for (; below < open.size(); ++below) out.push_back(closed_piece(open[below], y0));
            open = std::move(now);
            y0 = y1;
        }
    }
    const double last = levels.empty() ? 0 : levels.back();
    for (OpenPiece& p : open) out.push_back(closed_piece(p, last));
    std::erase_if(out, [](const std::vector<TPointD>& p) { return p.size() < 3; });
    return out;
}

}  // namespace

std::vector<std::vector<TPointD>> even_odd_pieces(const std::vector<std::vector<TPointD>>& given) {
    std::vector<std::vector<TPointD>> outlines;
    std::vector<Box> boxes;
    for (const std::vector<TPointD>& o : given) {
        if (o.size() < 3) continue;
        if (!std::all_of(o.begin(), o.end(), [](TPointD p) { return std::isfinite(p.x) && std::isfinite(p.y); }))
            continue;
        boxes.push_back(box_of(o));
        outlines.push_back(o);
    }
    // Outlines apart from each other are pieces of their own.
    bool all_apart = true;
    for (size_t i = 0; i < boxes.size() && all_apart; ++i)
        for (size_t j = i + 1; j < boxes.size() && all_apart; ++j) all_apart = boxes[i].apart(boxes[j]);
    if (all_apart) return outlines;
    double extent = 0;
    for (const Box& b : boxes)
        extent = std::max({extent, std::abs(b.min_x), std::abs(b.max_x), std::abs(b.min_y), std::abs(b.max_y)});
    return swept_pieces(outlines, std::max(extent, 1.0));
}

}  // namespace zk
