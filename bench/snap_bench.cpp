// One snap query at a random pixel among 100,000 and among 1,000,000 mixed
// objects (lines, arcs and circles, rectangles and polylines, curves, texts,
// dimensions, pictures and groups of lines), every snap kind switched on
// (end, mid, quadrant, the three intersections, nearest, grid). The larger
// drawing keeps the density of the smaller one: it covers a larger sheet, as
// a larger plan does. Both are viewed at the same working zoom on a surface
// of 1600 x 1000 pixels; the objects whose box meets the view count as drawn,
// as after a redraw, and the queries fall on random pixels of the view.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <random>

#include <QGuiApplication>
#include <QImage>

#include "empty_drawing.h"
#include "mainwindow/tool_dispatch.h"
#include "mixed_drawing.h"
#include "model/edits/creators.h"
#include "model/edits/transform_edits.h"
#include "model/geometry/view_transform.h"
#include "model/selection/extents.h"
#include "model/selection/selection.h"
#include "model/settings/settings.h"
#include "model/state/state.h"
#include "model/store/object_store.h"
#include "model/store/spatial_index.h"
#include "tools/snapping/snap_engine.h"

using namespace zk;

namespace {

constexpr double zoom = 20;  // drawing units per pixel
constexpr double extent_100k = 40000;

double extent_for(int32_t objects) { return extent_100k * std::sqrt(double(objects) / 100'000.0); }


constexpr int32_t view_width = 1600, view_height = 1000;

// The drawn flags a redraw of the view leaves: objects whose box meets it.
void mark_drawn_in_view() {
    const double x0 = state.view.view_origin.x, y0 = state.view.view_origin.y;
    const double x1 = x0 + view_width * zoom, y1 = y0 + view_height * zoom;
    const ViewTransform view = current_view();
    int32_t drawn = 0;
    for (int32_t p = 1; p <= store.object_count; ++p) {
        state.selection.selection_box = TBox{};
        extend_by_object(view, p, ExtentRule::window);
        const TBox& b = state.selection.selection_box;
        const bool meets = b.max_x >= x0 && b.min_x <= x1 && b.max_y >= y0 && b.min_y <= y1;
        set_object_drawn(p, meets ? 1 : 0);
        drawn += meets;
    }
    std::printf("objects drawn in the view: %d\n", drawn);
}

// Creator arguments are view pixels; the view is set to zoom 1 while building.
void build_drawing(int32_t object_target) {
    bench::start_empty_drawing();
    state.layers.sub_layer_visible[1][1] = 1;
    const double extent = extent_for(object_target);
    bench::add_mixed_objects(object_target, extent, false);
    state.attributes.current_line_style = 1;
    state.view.zoom_factor = zoom;
    // The view in the middle of the drawing.
    state.view.view_origin = {double(int32_t(extent / 2 - view_width * zoom / 2)), double(int32_t(extent / 2 - view_height * zoom / 2))};
    mark_drawn_in_view();
    state.snap.snap_radius_px = 5;
    // A line tool waiting for its second point, every snap kind on.
    state.tool.tool_state = 1;
    set_only_phase(2);
    state.snap.snap_end_points = state.snap.snap_mid_points = state.snap.snap_quadrant_points = 1;
    state.snap.snap_line_intersections = state.snap.snap_line_circle_intersections = state.snap.snap_circle_intersections = 1;
    state.snap.snap_nearest_on_edge = 1;
    state.snap.snap_to_grid = 1;
    settings.snap_enabled = true;
}

struct QueryPoints {
    std::mt19937 rng{777};
    std::uniform_int_distribution<int32_t> px{0, view_width - 1}, py{0, view_height - 1};
    void next(int32_t& x, int32_t& y) {
        x = px(rng);
        y = py(rng);
    }
};

void ensure_drawing(int32_t objects) {
    if (store.object_count < objects || store.object_count > objects + 8) {
        build_drawing(objects);
        std::printf("objects: %d\n", store.object_count);
    }
}

void BM_SnapAtRandomPoint(benchmark::State& st) {
    ensure_drawing(int32_t(st.range(0)));
    QueryPoints points;
    for (auto _ : st) {
        int32_t X = 0, Y = 0;
        double x = 0, y = 0;
        points.next(X, Y);
        find_snap_point(X, Y, x, y);
        benchmark::DoNotOptimize(x);
    }
}
BENCHMARK(BM_SnapAtRandomPoint)->Arg(100'000)->Arg(1'000'000)->Unit(benchmark::kMicrosecond);

double mean_query_us(int32_t objects, int queries) {
    ensure_drawing(objects);
    QueryPoints points;
    const auto t0 = std::chrono::steady_clock::now();
    for (int i = 0; i < queries; ++i) {
        int32_t X = 0, Y = 0;
        double x = 0, y = 0;
        points.next(X, Y);
        find_snap_point(X, Y, x, y);
        benchmark::DoNotOptimize(x);
    }
    const auto t1 = std::chrono::steady_clock::now();
    return std::chrono::duration<double, std::micro>(t1 - t0).count() / queries;
}

}  // namespace

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // The 1,000,000 drawing is the one in memory after the runs: measure it first.
    const double us_1m = mean_query_us(1'000'000, 500);
    // The first query after a change of the drawing: one object in the
    // middle of the order moved by the command (with its undo copy), the
    // index caught up by the query.
    {
        double x = 0, y = 0;
        find_snap_point(view_width / 2, view_height / 2, x, y);
    }
    deselect_all_quiet();
    const int32_t moved = store.object_count / 2;
    set_object_selected(moved, 1);
    state.selection.something_selected = 1;
    edit_move_selection(30, 20);
    deselect_all_quiet();
    const uint64_t builds = spatial_index_builds();
    const auto b0 = std::chrono::steady_clock::now();
    {
        double x = 0, y = 0;
        find_snap_point(view_width / 2, view_height / 2, x, y);
    }
    const double build_ms_1m =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - b0).count();
    const bool rebuilt = spatial_index_builds() != builds;
    const double us_100k = mean_query_us(100'000, 1000);
    std::printf("figure: snap_us = %.1f us\n", us_100k);
    std::printf("goal: snap_us <= 1000\n");
    std::printf("figure: snap_us_1m = %.1f us\n", us_1m);
    std::printf("goal: snap_us_1m <= 5000\n");
    std::printf("figure: snap_first_query_after_change_ms_1m = %.2f ms (%s)\n", build_ms_1m,
                rebuilt ? "index rebuilt" : "index caught up");
    std::printf("goal: snap_first_query_after_change_ms_1m <= 5\n");
    return 0;
}
