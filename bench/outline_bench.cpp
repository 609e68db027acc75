// Thinning an outline of more points than a polygon holds (a hatch boundary
// stepped from a long spline) to the point buffer: a circle, and a spiral,
// where a rule that splits at the farthest point peels one point per pass.

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "exchange/outline_thinning.h"
#include "model/store/object_store.h"

using namespace zk;

namespace {

std::vector<TPointD> shape(bool spiral, size_t n) {
    std::vector<TPointD> v(n);
    for (size_t i = 0; i < n; ++i) {
        const double t = double(i) / double(n);
        const double r = spiral ? 10 + 1000 * t : 1000;
        const double a = 2 * M_PI * t * (spiral ? 200 : 1);
        v[i] = {r * std::cos(a), r * std::sin(a)};
    }
    return v;
}

void BM_ThinOutline(benchmark::State& st) {
    const std::vector<TPointD> v = shape(st.range(0) != 0, size_t(st.range(1)));
    for (auto _ : st) benchmark::DoNotOptimize(thin_outline(v, point_buffer_capacity));
    st.SetItemsProcessed(int64_t(st.iterations()) * st.range(1));
}
BENCHMARK(BM_ThinOutline)
    ->ArgNames({"spiral", "points"})
    ->Args({0, 100000})
    ->Args({1, 100000})
    ->Args({1, 1000000})
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
