// Picking on a plan rich in dimensions: a drawing of 1,000,000 objects of
// which every tenth is a linear dimension, the rest lines, spread over the
// area the index benchmark gives a million objects, viewed whole. Every pick
// asks the spatial index for the candidates under the pixel, so what a
// dimension's box covers beyond its drawn layout is paid for here; the
// candidates found per pick are printed beside the time.

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>

#include <QGuiApplication>

#include "annotation/dimension_layout.h"
#include "annotation/dimension_services.h"
#include "creator_attributes.h"
#include "empty_drawing.h"
#include "model/edits/creators.h"
#include "model/selection/pick_search.h"
#include "model/selection/picking.h"
#include "model/selection/selection.h"
#include "model/state/state.h"
#include "model/store/accessors.h"
#include "model/store/object_store.h"
#include "model/store/spatial_index.h"
#include "random_picks.h"

using namespace zk;

namespace {

constexpr int32_t object_target = 1'000'000;
constexpr double extent = 40000 * 3.16227766;  // drawing units on each axis: ten times the area of 100,000
constexpr int view_pixels = 2000;              // the whole drawing fits into this many pixels


// Creator arguments are view pixels; the view stands at zoom 1 while building.
void build_drawing() {
    bench::start_empty_drawing();
    // Dimensions are evaluated, laid out and indexed as the started program does.
    install_dimension_services();
    state.layers.layer_visible[1] = 1;
    std::mt19937 rng(4242);
    std::uniform_real_distribution<double> pos(0, extent);
    std::uniform_real_distribution<double> size(20, 400);
    std::uniform_int_distribution<int> pick(0, 9);
    while (store.object_count < object_target) {
        const double x = pos(rng), y = pos(rng), s = size(rng);
        if (pick(rng) == 0) {
            state.tool.measure_text.clear();
            stamp_new_object(add_dimension_object(bench::current_in(0), state.attributes.dimension_settings,
                                                  {state.tool.measure_text}, 2, {x, y}, {x + s, y}, {x, y + 30},
                                                  {x + s, y + 30}, {0, 0}));
        } else {
            state.attributes.current_line_style = 1;
            stamp_new_object(add_line_object(bench::line_in(0), x, y, x + s, y + s / 3));
        }
    }
    state.attributes.current_line_style = 1;
    state.view.zoom_factor = extent / view_pixels;
    state.tool.tool_state = 100;
    state.snap.snap_radius_px = 5;
}

void BM_PickOnDimensionRichDrawing(benchmark::State& st) { bench::run_random_picks(st, view_pixels); }
BENCHMARK(BM_PickOnDimensionRichDrawing)->Unit(benchmark::kMicrosecond);

void print_figures() {
    constexpr int picks = 500;
    const double us = bench::mean_pick_us(view_pixels, picks);
    // What the index hands a pick: the objects within the pick radius and
    // two pixels of the pixel, and the dimensions among them.
    bench::PickPoints again(view_pixels);
    const ViewTransform view = current_view();
    const double reach = view.units(double(state.snap.snap_radius_px) + 2);
    double candidates = 0, dimensions = 0;
    for (int i = 0; i < picks; ++i) {
        int32_t x = 0, y = 0;
        again.next(x, y);
        const double ux = view.drawing_x(x), uy = view.drawing_y(y);
        for (const int32_t p : spatial_candidates(ux - reach, uy - reach, ux + reach, uy + reach, view.zoom,
                                                  double(state.snap.snap_radius_px) + 2)) {
            ++candidates;
            dimensions += get_object_kind(p) == kind_dimension;
        }
    }
    std::printf("figure: pick_us_1m_dimensions = %.1f us\n", us);
    std::printf("figure: pick_candidates_1m_dimensions = %.1f objects (%.1f dimensions)\n", candidates / picks,
                dimensions / picks);
    std::printf("goal: pick_us_1m_dimensions <= 50\n");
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
