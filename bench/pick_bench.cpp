// Picking the object under a random pixel in a drawing of 100,000 mixed
// objects: lines, arcs and circles, rectangles and polylines, curves, texts,
// dimensions, pictures and groups, viewed whole.

#include <benchmark/benchmark.h>

#include <cstdio>

#include <QGuiApplication>
#include <QImage>

#include "empty_drawing.h"
#include "mixed_drawing.h"
#include "random_picks.h"
#include "model/edits/creators.h"
#include "model/selection/pick_search.h"
#include "model/selection/picking.h"
#include "model/selection/selection.h"
#include "model/state/state.h"
#include "model/store/object_store.h"

using namespace zk;

namespace {

constexpr int32_t object_target = 100'000;
constexpr double extent = 40000;  // drawing units on each axis
constexpr double zoom = 20;       // drawing units per pixel: the whole drawing in 2000 pixels


// Creator arguments are view pixels; the view is set to zoom 1 while building.
void build_drawing() {
    bench::start_empty_drawing();
    bench::add_mixed_objects(object_target, extent, true);
    state.attributes.current_line_style = 1;
    state.view.zoom_factor = zoom;
    state.tool.tool_state = 100;
    state.snap.snap_radius_px = 5;
}

void BM_PickAtRandomPoint(benchmark::State& st) { bench::run_random_picks(st, int32_t(extent / zoom)); }
BENCHMARK(BM_PickAtRandomPoint)->Unit(benchmark::kMicrosecond);

void print_figures() {
    const double us = bench::mean_pick_us(int32_t(extent / zoom), 500);
    std::printf("figure: pick_us = %.1f us\n", us);
    std::printf("goal: pick_us <= 50\n");
}

}  // namespace

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    build_drawing();
    std::printf("objects: %d\n", store.object_count);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    print_figures();
    return 0;
}
