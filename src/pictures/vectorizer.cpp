#include "pictures/vectorizer.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <unordered_map>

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

namespace {

using V = TPixelVector;

// One merge pass: the vectors of its class join the later vector whose start
// (pass 2: end) lies next to their end (pass 2: start) as `fits` says. The
// offsets name every position `fits` accepts, relative to that point, so
// that the candidates are looked up instead of searched for.
struct MergePass {
    uint8_t direction;
    bool (*fits)(const V& i, const V& j);
    bool takes_end;
    std::array<int8_t, 2> dx, dy;
};

const std::array<MergePass, 8> merge_passes = {{
    {run_horizontal, [](const V& i, const V& j) { return (j.start_x == i.end_x || j.start_x == i.end_x + 1) && j.start_y == i.end_y + 1; }, false, {0, 1}, {1, 1}},
    {run_horizontal, [](const V& i, const V& j) { return (j.end_x == i.start_x || j.end_x == i.start_x - 1) && j.end_y == i.start_y + 1; }, true, {0, -1}, {1, 1}},
    {run_vertical, [](const V& i, const V& j) { return j.start_x == i.end_x + 1 && (j.start_y == i.end_y || j.start_y == i.end_y + 1); }, false, {1, 1}, {0, 1}},
    {run_vertical, [](const V& i, const V& j) { return j.start_x == i.end_x - 1 && (j.start_y == i.end_y || j.start_y == i.end_y + 1); }, false, {-1, -1}, {0, 1}},
    {run_down_right, [](const V& i, const V& j) { return (j.start_x == i.end_x || j.start_x == i.end_x + 1) && (j.start_y == i.end_y || j.start_y == i.end_y + 1); }, false, {0, 1}, {0, 1}},
    {run_down_right, [](const V& i, const V& j) { return (j.start_x == i.end_x || j.start_x == i.end_x + 1) && (j.start_y == i.end_y || j.start_y == i.end_y - 1); }, false, {0, 1}, {0, -1}},
    {run_down_left, [](const V& i, const V& j) { return (j.start_x == i.end_x || j.start_x == i.end_x - 1) && (j.start_y == i.end_y || j.start_y == i.end_y + 1); }, false, {0, -1}, {0, 1}},
    {run_down_right, [](const V& i, const V& j) { return (j.start_x == i.end_x || j.start_x == i.end_x - 1) && (j.start_y == i.end_y || j.start_y == i.end_y - 1); }, false, {0, -1}, {0, -1}},
}};

// Where a vector waits to be joined in a pass (its start, pass 2 its end)
// with its colour: only vectors of one colour join.
struct EndKey {
    int32_t x, y;
    QRgb colour;
    bool operator==(const EndKey&) const = default;
};

struct EndKeyHash {
    size_t operator()(const EndKey& k) const {
        uint64_t h = (uint64_t(uint32_t(k.x)) << 32) ^ uint64_t(uint32_t(k.y));
        h ^= uint64_t(k.colour) * 0x9E3779B97F4A7C15ull;
        h ^= h >> 29;
        h *= 0xBF58476D1CE4E5B9ull;
        h ^= h >> 32;
        return size_t(h);
    }
};

// The vectors of a pass that may still be joined, by their waiting end, each
// list in buffer order.
class EndIndex {
public:
    void add(const EndKey& key, uint32_t i) {
        std::vector<uint32_t>& list = lists_[key];
        list.insert(std::lower_bound(list.begin(), list.end(), i), i);
    }
    void remove(const EndKey& key, uint32_t i) {
        auto it = lists_.find(key);
        if (it == lists_.end()) return;
        std::vector<uint32_t>& list = it->second;
        auto at = std::lower_bound(list.begin(), list.end(), i);
        if (at != list.end() && *at == i) list.erase(at);
    }
    const std::vector<uint32_t>* find(const EndKey& key) const {
        auto it = lists_.find(key);
        return it == lists_.end() || it->second.empty() ? nullptr : &it->second;
    }
    void clear_and_reserve(size_t n) {
        lists_.clear();
        lists_.reserve(n);
    }

private:
    std::unordered_map<EndKey, std::vector<uint32_t>, EndKeyHash> lists_;
};

EndKey waiting_end(const V& v, bool takes_end) {
    return takes_end ? EndKey{v.end_x, v.end_y, v.colour} : EndKey{v.start_x, v.start_y, v.colour};
}

}  // namespace

// Each pass walks the vectors in buffer order as the joins need (a vector
// joined into a later one hands that one its start, which a still later
// vector may meet), but finds the later vectors that fit through an index of
// their waiting ends instead of comparing with every one of them.
void merge_pixel_vectors(VectorBuffer& buffer, const MergeStep& step) {
    std::vector<V>& v = buffer.pixel_vectors;
    const size_t count = v.size();
    EndIndex index;
    std::vector<uint32_t> candidates;
    for (int p = 0; p < 8; ++p) {
        const MergePass& pass = merge_passes[size_t(p)];
        size_t in_class = 0;
        for (const V& x : v) in_class += x.direction == pass.direction && !x.merged;
        index.clear_and_reserve(in_class);
        for (size_t k = 0; k < count; ++k)
            if (v[k].direction == pass.direction && !v[k].merged) index.add(waiting_end(v[k], pass.takes_end), uint32_t(k));
        for (size_t i = 0; i + 1 < count; ++i) {
            if (step && !step(p + 1, i, count)) return;
            V& a = v[i];
            if (a.direction != pass.direction || a.merged) continue;
            // Only later vectors are joined: the index holds none before this one.
            index.remove(waiting_end(a, pass.takes_end), uint32_t(i));
            const int64_t rx = pass.takes_end ? a.start_x : a.end_x;
            const int64_t ry = pass.takes_end ? a.start_y : a.end_y;
            candidates.clear();
            for (int8_t dx : {pass.dx[0], pass.dx[1]}) {
                for (int8_t dy : {pass.dy[0], pass.dy[1]}) {
                    const int64_t x = rx + dx, y = ry + dy;
                    if (x < INT32_MIN || x > INT32_MAX || y < INT32_MIN || y > INT32_MAX) continue;
                    if (const std::vector<uint32_t>* list = index.find({int32_t(x), int32_t(y), a.colour}))
                        candidates.insert(candidates.end(), list->begin(), list->end());
                }
            }
            if (candidates.empty()) continue;
            std::sort(candidates.begin(), candidates.end());
            candidates.erase(std::unique(candidates.begin(), candidates.end()), candidates.end());
            buffer.merge_pairs_examined += int64_t(candidates.size());
            for (uint32_t k : candidates) {
                V& b = v[k];
                if (b.merged || std::abs(b.length - a.length) >= 3 || !pass.fits(a, b)) continue;
                index.remove(waiting_end(b, pass.takes_end), k);
                if (pass.takes_end) {
                    b.end_x = a.end_x;
                    b.end_y = a.end_y;
                } else {
                    b.start_x = a.start_x;
                    b.start_y = a.start_y;
                }
                index.add(waiting_end(b, pass.takes_end), k);
                if (!a.merged) ++buffer.merged_vector_count;
                a.merged = 1;
            }
        }
    }
}

}  // namespace zk::pictures
