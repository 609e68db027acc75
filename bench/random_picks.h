#pragma once
// Picks at random view pixels of a square view, the same sequence in every
// run: the benchmark loop and the mean time of a fixed number of picks.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <random>

#include "model/geometry/view_transform.h"
#include "model/selection/pick_search.h"
#include "model/selection/selection.h"

namespace zk::bench {

// Random view pixels 0..pixels in x and y.
struct PickPoints {
    explicit PickPoints(int32_t pixels) : px{0, pixels} {}
    std::mt19937 rng{777};
    std::uniform_int_distribution<int32_t> px;
    void next(int32_t& x, int32_t& y) {
        x = px(rng);
        y = px(rng);
    }
};

// One pick a benchmark iteration; the share of picks that hit an object as
// the counter "hit_ratio".
inline void run_random_picks(benchmark::State& st, int32_t pixels) {
    PickPoints points(pixels);
    int64_t hits = 0;
    for (auto _ : st) {
        int32_t x = 0, y = 0, result = 0;
        points.next(x, y);
        find_object_at_point(current_view(), x, y, result);
        hits += result != 0;
        benchmark::DoNotOptimize(result);
    }
    deselect_all_quiet();
    st.counters["hit_ratio"] = double(hits) / double(st.iterations());
}

// The mean time of `picks` picks, microseconds.
inline double mean_pick_us(int32_t pixels, int picks) {
    PickPoints points(pixels);
    const auto t0 = std::chrono::steady_clock::now();
    for (int i = 0; i < picks; ++i) {
        int32_t x = 0, y = 0, result = 0;
        points.next(x, y);
        find_object_at_point(current_view(), x, y, result);
        benchmark::DoNotOptimize(result);
    }
    const auto t1 = std::chrono::steady_clock::now();
    deselect_all_quiet();
    return std::chrono::duration<double, std::micro>(t1 - t0).count() / picks;
}

}  // namespace zk::bench
