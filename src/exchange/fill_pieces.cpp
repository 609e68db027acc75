#include "exchange/fill_pieces.h"

#include <algorithm>
#include <cmath>

#include <QPainterPath>
#include <QPolygonF>

namespace zk {

namespace {

// A strip is cut again round an island left inside it at most this often;
// each cut runs through an island, so it rarely takes more than one.
constexpr int max_cut_depth = 12;

struct Box {
    double min_x = 0, min_y = 0, max_x = 0, max_y = 0;
    bool holds(const Box& o) const {
        return o.min_x >= min_x && o.max_x <= max_x && o.min_y >= min_y && o.max_y <= max_y;
    }
    bool apart(const Box& o) const {
        return o.min_x > max_x || o.max_x < min_x || o.min_y > max_y || o.max_y < min_y;
    }
};

template <class Points>
Box box_of(const Points& points) {
    Box b{points[0].x(), points[0].y(), points[0].x(), points[0].y()};
    for (const auto& p : points) {
        b.min_x = std::min(b.min_x, p.x());
        b.max_x = std::max(b.max_x, p.x());
        b.min_y = std::min(b.min_y, p.y());
        b.max_y = std::max(b.max_y, p.y());
    }
    return b;
}

// Whether an outline lies inside another: its box inside the other's and
// the middle of its first edge inside the other outline.
bool inside(const QPolygonF& inner, const Box& inner_box, const QPolygonF& outer, const Box& outer_box) {
    if (!outer_box.holds(inner_box) || inner.size() < 2) return false;
    const QPointF probe = (inner[0] + inner[1]) / 2;
    return outer.containsPoint(probe, Qt::OddEvenFill);
}

QPainterPath region_of(const std::vector<QPolygonF>& outlines, const std::vector<Box>& boxes, double from_y,
                       double to_y) {
    QPainterPath region;
    region.setFillRule(Qt::OddEvenFill);
    for (size_t i = 0; i < outlines.size(); ++i) {
        // outlines outside the strip change nothing within it
        if (boxes[i].max_y < from_y || boxes[i].min_y > to_y) continue;
        region.addPolygon(outlines[i]);
        region.closeSubpath();
    }
    return region;
}

// The area between the y levels `cuts` (ascending, the first and last
// beyond the outlines) in pieces without holes.
void strip_pieces(const std::vector<QPolygonF>& outlines, const std::vector<Box>& boxes, const Box& all,
                  const std::vector<double>& cuts, int depth, std::vector<std::vector<TPointD>>& out) {
    for (size_t k = 0; k + 1 < cuts.size(); ++k) {
        const double from_y = cuts[k], to_y = cuts[k + 1];
        if (!(to_y > from_y)) continue;
        QPainterPath strip;
        strip.addRect(QRectF(QPointF(all.min_x - 1, from_y), QPointF(all.max_x + 1, to_y)));
        const QPainterPath piece = region_of(outlines, boxes, from_y, to_y).intersected(strip);
        std::vector<QPolygonF> parts;
        std::vector<Box> part_boxes;
        for (QPolygonF& p : piece.toSubpathPolygons()) {
            if (p.size() > 1 && p.front() == p.back()) p.removeLast();
            if (p.size() < 3) continue;
            part_boxes.push_back(box_of(p));
            parts.push_back(std::move(p));
        }
        // A part inside another is an island the cuts missed (outlines that
        // cross each other make such): the strip is cut again through it.
        double again = std::nan("");
        for (size_t i = 0; i < parts.size() && std::isnan(again) && depth < max_cut_depth; ++i)
            for (size_t j = 0; j < parts.size(); ++j)
                if (i != j && inside(parts[i], part_boxes[i], parts[j], part_boxes[j])) {
                    again = (part_boxes[i].min_y + part_boxes[i].max_y) / 2;
                    break;
                }
        if (!std::isnan(again) && again > from_y && again < to_y) {
            strip_pieces(outlines, boxes, all, {from_y, again, to_y}, depth + 1, out);
            continue;
        }
        for (const QPolygonF& p : parts) {
            std::vector<TPointD> points;
            points.reserve(size_t(p.size()));
            for (const QPointF& q : p) points.push_back({q.x(), q.y()});
            out.push_back(std::move(points));
        }
    }
}

}  // namespace

std::vector<std::vector<TPointD>> even_odd_pieces(const std::vector<std::vector<TPointD>>& given) {
    std::vector<QPolygonF> outlines;
    std::vector<Box> boxes;
    for (const std::vector<TPointD>& o : given) {
        if (o.size() < 3) continue;
        QPolygonF p;
        p.reserve(qsizetype(o.size()));
        for (const TPointD& q : o) p.append(QPointF(q.x, q.y));
        boxes.push_back(box_of(p));
        outlines.push_back(std::move(p));
    }
    // Outlines apart from each other are pieces of their own.
    bool all_apart = true;
    for (size_t i = 0; i < boxes.size() && all_apart; ++i)
        for (size_t j = i + 1; j < boxes.size() && all_apart; ++j) all_apart = boxes[i].apart(boxes[j]);
    if (all_apart) {
        std::vector<std::vector<TPointD>> out;
        for (const std::vector<TPointD>& o : given)
            if (o.size() >= 3) out.push_back(o);
        return out;
    }
    Box all = boxes[0];
    for (const Box& b : boxes) {
        all.min_x = std::min(all.min_x, b.min_x);
        all.max_x = std::max(all.max_x, b.max_x);
        all.min_y = std::min(all.min_y, b.min_y);
        all.max_y = std::max(all.max_y, b.max_y);
    }
    // A cut across the middle of every outline inside another.
    std::vector<double> cuts = {all.min_y - 1, all.max_y + 1};
    for (size_t i = 0; i < outlines.size(); ++i)
        for (size_t j = 0; j < outlines.size(); ++j)
            if (i != j && inside(outlines[i], boxes[i], outlines[j], boxes[j])) {
                cuts.push_back((boxes[i].min_y + boxes[i].max_y) / 2);
                break;
            }
    std::sort(cuts.begin(), cuts.end());
    cuts.erase(std::unique(cuts.begin(), cuts.end()), cuts.end());
    std::vector<std::vector<TPointD>> out;
    strip_pieces(outlines, boxes, all, cuts, 0, out);
    return out;
}

}  // namespace zk
