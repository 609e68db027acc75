// The spatial index on the mixed drawing: picks at random pixels of a
// drawing of 100,000 and of 1,000,000 objects (the larger one spread over ten
// times the area, as a plan of more rooms is), a window selection and a
// drawing of a view that each hold 1 % of the million, the index's size and
// the time of building it once.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <random>

#include <QGuiApplication>
#include <QImage>

#include "mixed_drawing.h"
#include "model/object_store.h"
#include "model/picking.h"
#include "model/selection.h"
#include "model/spatial_index.h"
#include "model/state.h"
#include "platform/qt_canvas.h"
#include "render/renderer.h"

using namespace zk;

namespace {

constexpr double extent_100k = 40000;  // drawing units on each axis
constexpr int view_pixels = 2000;      // the whole drawing fits into this many pixels

using Clock = std::chrono::steady_clock;
double ms_since(Clock::time_point t0) { return std::chrono::duration<double, std::milli>(Clock::now() - t0).count(); }

double extent_of(int32_t objects) { return extent_100k * std::sqrt(double(objects) / 100'000.0); }

void build_drawing(int32_t objects) {
    clear_all_objects();
    reset_object_store();
    store.undo_step_current = 1;
    store.undo_step_newest = 1;
    state.zoom_factor = 1;
    state.view_origin = {0, 0};
    state.current_layer = 1;
    state.current_sub_layer = 1;
    state.layer_active_sub_layer[1] = 1;
    state.layer_visible[1] = 1;
    state.adaptive_curve_steps = 1;
    bench::add_mixed_objects(objects, extent_of(objects), true);
    state.current_line_style = 1;
    state.zoom_factor = extent_of(objects) / view_pixels;
    state.tool_state = 100;
    state.snap_radius_px = 5;
}

// Mean microseconds of a pick at random pixels of the whole drawing.
double pick_us(int picks) {
    std::mt19937 rng(777);
    std::uniform_int_distribution<int32_t> px(0, view_pixels);
    const auto t0 = Clock::now();
    for (int i = 0; i < picks; ++i) {
        int32_t result = 0;
        find_object_at_point(current_view(), px(rng), px(rng), result);
        benchmark::DoNotOptimize(result);
    }
    const double us = ms_since(t0) * 1000 / picks;
    deselect_all_quiet();
    return us;
}

// A square of a tenth of each side, in the middle: 1 % of the drawing.
struct Tenth {
    double x0, y0, side;  // drawing units
};
Tenth middle_tenth(int32_t objects) {
    const double e = extent_of(objects);
    return {e * 0.45, e * 0.45, e * 0.1};
}

double window_select_ms(int32_t objects, int32_t& selected) {
    const Tenth t = middle_tenth(objects);
    const ViewTransform v = current_view();
    const auto t0 = Clock::now();
    select_objects_in_window(v, (t.x0 - v.origin_x) / v.zoom, (t.y0 - v.origin_y) / v.zoom,
                             (t.x0 + t.side - v.origin_x) / v.zoom, (t.y0 + t.side - v.origin_y) / v.zoom);
    const double ms = ms_since(t0);
    selected = 0;
    for (int32_t p = 1; p <= store.object_count; ++p) selected += is_object_selected(p) ? 1 : 0;
    deselect_all_quiet();
    return ms;
}

double render_zoomed_ms(int32_t objects) {
    const Tenth t = middle_tenth(objects);
    constexpr int size = 1000;
    QImage image(size, size, QImage::Format_RGB32);
    const ViewTransform v{t.side / size, t.x0, t.y0};
    double best = 1e300;
    for (int i = 0; i < 5; ++i) {
        image.fill(Qt::white);
        QtCanvas canvas(image, DrawTarget::back_buffer);
        const auto t0 = Clock::now();
        draw_objects(canvas, 0, store.object_count, v, size, size, 0, 0, size, size, 100);
        best = std::min(best, ms_since(t0));
    }
    return best;
}

void BM_Pick1M(benchmark::State& st) {
    std::mt19937 rng(99);
    std::uniform_int_distribution<int32_t> px(0, view_pixels);
    for (auto _ : st) {
        int32_t result = 0;
        find_object_at_point(current_view(), px(rng), px(rng), result);
        benchmark::DoNotOptimize(result);
    }
    deselect_all_quiet();
}
BENCHMARK(BM_Pick1M)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);

    build_drawing(100'000);
    auto t0 = Clock::now();
    refresh_spatial_index();
    const double build_100k = ms_since(t0);
    const double pick_100k = pick_us(2000);

    build_drawing(1'000'000);
    std::printf("objects: %d\n", store.object_count);
    t0 = Clock::now();
    refresh_spatial_index();
    const double build_1m = ms_since(t0);
    const double bytes = spatial_index_bytes() / store.object_count;

    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    const double pick_1m = pick_us(2000);
    int32_t selected = 0;
    double window_ms = 1e300;
    for (int i = 0; i < 5; ++i) window_ms = std::min(window_ms, window_select_ms(1'000'000, selected));
    const double render_ms = render_zoomed_ms(1'000'000);
    // The index's own part of both: the candidates of the window.
    const Tenth t = middle_tenth(1'000'000);
    auto t1 = Clock::now();
    const size_t found = spatial_candidates(t.x0, t.y0, t.x0 + t.side, t.y0 + t.side).size();
    const double candidates_ms = ms_since(t1);
    t1 = Clock::now();
    const size_t with_groups =
        with_enclosing_groups(spatial_candidates(t.x0, t.y0, t.x0 + t.side, t.y0 + t.side), true).size();
    const double groups_ms = ms_since(t1);
    std::printf("window candidates: %zu in %.2f ms, with groups %zu in %.2f ms\n", found, candidates_ms, with_groups,
                groups_ms);

    std::printf("figure: pick_us = %.1f us\n", pick_100k);
    std::printf("figure: pick_us_1m = %.1f us\n", pick_1m);
    std::printf("figure: window_select_ms_1m = %.2f ms\n", window_ms);
    std::printf("figure: window_selected_objects_1m = %d objects\n", selected);
    std::printf("figure: render_zoomed_ms_1m = %.2f ms\n", render_ms);
    std::printf("figure: index_bytes_per_object = %.1f bytes\n", bytes);
    std::printf("figure: index_build_ms = %.1f ms\n", build_100k);
    std::printf("figure: index_build_ms_1m = %.1f ms\n", build_1m);
    std::printf("goal: pick_us <= 50\n");
    std::printf("goal: pick_us_1m <= 200\n");
    std::printf("goal: window_select_ms_1m <= 10\n");
    std::printf("goal: render_zoomed_ms_1m <= 20\n");
    std::printf("goal: index_bytes_per_object <= 40\n");
    return 0;
}
