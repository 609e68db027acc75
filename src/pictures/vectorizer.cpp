#include "pictures/vectorizer.h"

#include <array>
#include <cmath>
#include <cstdlib>

namespace zk::pictures {

namespace {

constexpr QRgb white = 0x00FFFFFFu;

// The picture's pixels as RGB without alpha, row by row.
class Pixels {
public:
    explicit Pixels(const QImage& picture) : w_(picture.width()), h_(picture.height()) {
        const QImage argb = picture.convertToFormat(QImage::Format_ARGB32);
        data_.resize(size_t(w_) * size_t(h_));
        for (int y = 0; y < h_; ++y) {
            const auto* line = reinterpret_cast<const QRgb*>(argb.constScanLine(y));
            for (int x = 0; x < w_; ++x) data_[index(x, y)] = line[x] & 0x00FFFFFFu;
        }
    }
    int width() const { return w_; }
    int height() const { return h_; }
    bool inside(int x, int y) const { return x >= 0 && y >= 0 && x < w_ && y < h_; }
    QRgb at(int x, int y) const { return data_[index(x, y)]; }
    void set(int x, int y, QRgb c) { data_[index(x, y)] = c; }

private:
    size_t index(int x, int y) const { return size_t(y) * size_t(w_) + size_t(x); }
    int w_, h_;
    std::vector<QRgb> data_;
};

int32_t truncated_length(int dx, int dy) { return int32_t(std::sqrt(double(dx) * dx + double(dy) * dy)); }

}  // namespace

void add_pixel_vector(VectorBuffer& buffer, int32_t start_x, int32_t start_y, int32_t end_x, int32_t end_y,
                      int32_t length, uint8_t direction, QRgb colour) {
    buffer.pixel_vectors.push_back({start_x, start_y, end_x, end_y, direction, length, colour & 0x00FFFFFFu, 0});
}

bool colours_similar(QRgb a, QRgb b) {
    return std::abs(qRed(a) - qRed(b)) < 24 && std::abs(qGreen(a) - qGreen(b)) < 24 && std::abs(qBlue(a) - qBlue(b)) < 24;
}

int colour_distance(QRgb a, QRgb b) {
    return std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) + std::abs(qBlue(a) - qBlue(b));
}

std::optional<int64_t> covered_pixel_count(const QImage& picture, const RowStep& row) {
    const QImage argb = picture.convertToFormat(QImage::Format_ARGB32);
    int64_t count = 0;
    const int h = argb.height();
    for (int y = 0; y < h; ++y) {
        if (row && !row(y, h)) return std::nullopt;
        const auto* line = reinterpret_cast<const QRgb*>(argb.constScanLine(y));
        for (int x = 0; x < argb.width(); ++x)
            if ((line[x] & 0x00FFFFFFu) != white) ++count;
    }
    return count;
}

bool uses_area_tracer(int64_t covered, QSize size) {
    const double all = double(size.width()) * double(size.height());
    return all > 0 && double(covered) / all * 100.0 > 25.0;
}

void trace_pixel_runs(const QImage& picture, VectorBuffer& buffer, const RowStep& row) {
    const Pixels unchanged(picture);
    Pixels remaining = unchanged;
    const int w = unchanged.width(), h = unchanged.height();
    struct Walk {
        int dx, dy;
        uint8_t direction;
    };
    static constexpr std::array<Walk, 4> walks = {
        {{1, 0, run_horizontal}, {0, 1, run_vertical}, {1, 1, run_down_right}, {-1, 1, run_down_left}}};
    for (int y = 1; y < h; ++y) {
        // The run tracer is not stopped half-way: it only shows its progress.
        if (row) row(y, h);
        for (int x = 1; x < w; ++x) {
            const QRgb trace = remaining.at(x, y);
            if (trace == white) continue;
            const auto matches = [&](int px, int py) {
                return remaining.at(px, py) == trace || unchanged.at(px, py) == trace;
            };
            int best_count = 1, end_x = x, end_y = y;
            uint8_t direction = run_horizontal;
            for (const Walk& walk : walks) {
                // A down-left run stops before column 1 and starts only from column 2.
                if (walk.dx < 0 && x < 2) continue;
                int k = 1;
                for (;; ++k) {
                    const int px = x + walk.dx * k, py = y + walk.dy * k;
                    if (!remaining.inside(px, py) || (walk.dx < 0 && px < 2) || !matches(px, py)) break;
                }
                const int count = k;  // the matching pixels plus the first
                if (count > best_count) {
                    best_count = count;
                    end_x = x + walk.dx * (k - 1);
                    end_y = y + walk.dy * (k - 1);
                    direction = walk.direction;
                }
            }
            // Erased from the remaining copy: the first pixel and the run to its end.
            const int steps = std::max(std::abs(end_x - x), std::abs(end_y - y));
            const int sx = end_x > x ? 1 : end_x < x ? -1 : 0, sy = end_y > y ? 1 : 0;
            for (int i = 0; i <= steps; ++i) remaining.set(x + sx * i, y + sy * i, white);
            add_pixel_vector(buffer, x, y, end_x, end_y, truncated_length(x - end_x, y - end_y), direction, trace);
        }
    }
}

void trace_colour_areas(const QImage& picture, VectorBuffer& buffer, const RowStep& row) {
    Pixels px(picture);
    const int w = px.width(), h = px.height();
    // Each phase counts its own rows for the progress; `phase` tells the caller which.
    const auto phase_rows = [&](int phase, auto&& body) {
        for (int y = 2; y < h; ++y) {
            for (int x = 2; x < w; ++x) body(x, y);
            if (row && !row(phase * h + y, 3 * h)) return;
        }
    };
    // 1. Smoothing: a pixel unlike all four edge neighbours takes the nearest
    // one's colour (above, left, right, below on equal distances). A pixel on
    // the picture's edge has a neighbour missing and is left as it is.
    phase_rows(0, [&](int x, int y) {
        static constexpr std::array<std::array<int, 2>, 4> edge = {{{0, -1}, {-1, 0}, {1, 0}, {0, 1}}};
        const QRgb c = px.at(x, y);
        int best = -1, best_distance = 0;
        for (int i = 0; i < 4; ++i) {
            const int nx = x + edge[size_t(i)][0], ny = y + edge[size_t(i)][1];
            if (!px.inside(nx, ny)) return;
            const QRgb n = px.at(nx, ny);
            if (n == c) return;
            const int d = colour_distance(c, n);
            if (best < 0 || d < best_distance) {
                best = i;
                best_distance = d;
            }
        }
        px.set(x, y, px.at(x + edge[size_t(best)][0], y + edge[size_t(best)][1]));
    });
    // A thin line of the trace colour crosses (x, y) when exactly one pair of
    // the pixels above and below facing each other through it is similar.
    const auto crossed = [&](int x, int y, QRgb trace) {
        const auto similar = [&](int nx, int ny) { return px.inside(nx, ny) && colours_similar(px.at(nx, ny), trace); };
        const bool ul = similar(x - 1, y - 1), u = similar(x, y - 1), ur = similar(x + 1, y - 1);
        const bool dl = similar(x - 1, y + 1), d = similar(x, y + 1), dr = similar(x + 1, y + 1);
        const int count = ul + u + ur + dl + d + dr;
        return count == 2 && ((u && d) || (ur && dl) || (ul && dr));
    };
    // 2. Horizontal runs of two pixels and more.
    phase_rows(1, [&](int x, int y) {
        const QRgb trace = px.at(x, y);
        if (trace == white) return;
        int end = x;
        while (end + 1 < w && colours_similar(px.at(end + 1, y), trace)) ++end;
        if (end == x) return;
        add_pixel_vector(buffer, x, y, end, y, 0, run_horizontal, trace);
        px.set(x, y, white);
        for (int i = x + 1; i <= end; ++i)
            if (!crossed(i, y, trace)) px.set(i, y, white);
    });
    // 3. Vertical runs, single pixels included.
    phase_rows(2, [&](int x, int y) {
        const QRgb trace = px.at(x, y);
        if (trace == white) return;
        int end = y;
        while (end + 1 < h && colours_similar(px.at(x, end + 1), trace)) ++end;
        add_pixel_vector(buffer, x, y, x, end, 0, run_vertical, trace);
        for (int i = y; i <= end; ++i) px.set(x, i, white);
    });
}

void merge_pixel_vectors(VectorBuffer& buffer, const MergeStep& step) {
    using V = TPixelVector;
    struct Pass {
        uint8_t direction;
        bool (*fits)(const V& i, const V& j);
        bool takes_end;
    };
    static const std::array<Pass, 8> passes = {{
        {run_horizontal, [](const V& i, const V& j) { return (j.start_x == i.end_x || j.start_x == i.end_x + 1) && j.start_y == i.end_y + 1; }, false},
        {run_horizontal, [](const V& i, const V& j) { return (j.end_x == i.start_x || j.end_x == i.start_x - 1) && j.end_y == i.start_y + 1; }, true},
        {run_vertical, [](const V& i, const V& j) { return j.start_x == i.end_x + 1 && (j.start_y == i.end_y || j.start_y == i.end_y + 1); }, false},
        {run_vertical, [](const V& i, const V& j) { return j.start_x == i.end_x - 1 && (j.start_y == i.end_y || j.start_y == i.end_y + 1); }, false},
        {run_down_right, [](const V& i, const V& j) { return (j.start_x == i.end_x || j.start_x == i.end_x + 1) && (j.start_y == i.end_y || j.start_y == i.end_y + 1); }, false},
        {run_down_right, [](const V& i, const V& j) { return (j.start_x == i.end_x || j.start_x == i.end_x + 1) && (j.start_y == i.end_y || j.start_y == i.end_y - 1); }, false},
        {run_down_left, [](const V& i, const V& j) { return (j.start_x == i.end_x || j.start_x == i.end_x - 1) && (j.start_y == i.end_y || j.start_y == i.end_y + 1); }, false},
        {run_down_right, [](const V& i, const V& j) { return (j.start_x == i.end_x || j.start_x == i.end_x - 1) && (j.start_y == i.end_y || j.start_y == i.end_y - 1); }, false},
    }};
    std::vector<V>& v = buffer.pixel_vectors;
    const size_t count = v.size();
    for (int p = 0; p < 8; ++p) {
        const Pass& pass = passes[size_t(p)];
        for (size_t i = 0; i + 1 < count; ++i) {
            if (step && !step(p + 1, i, count)) return;
            V& a = v[i];
            if (a.direction != pass.direction || a.merged) continue;
            for (size_t k = i + 1; k < count; ++k) {
                V& b = v[k];
                if (b.direction != pass.direction || b.merged || b.colour != a.colour || std::abs(b.length - a.length) >= 3)
                    continue;
                if (!pass.fits(a, b)) continue;
                if (pass.takes_end) {
                    b.end_x = a.end_x;
                    b.end_y = a.end_y;
                } else {
                    b.start_x = a.start_x;
                    b.start_y = a.start_y;
                }
                if (!a.merged) ++buffer.merged_vector_count;
                a.merged = 1;
            }
        }
    }
}

}  // namespace zk::pictures
