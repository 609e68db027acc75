// Picking the object under a random pixel in a drawing of 100,000 mixed
// objects: lines, arcs and circles, rectangles and polylines, curves, texts,
// dimensions, pictures and groups, viewed whole.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <random>

#include <QGuiApplication>
#include <QImage>

#include "model/creators.h"
#include "model/object_store.h"
#include "model/picking.h"
#include "model/selection.h"
#include "model/state.h"

using namespace zk;

namespace {

constexpr int32_t object_target = 100'000;
constexpr double extent = 40000;  // drawing units on each axis
constexpr double zoom = 20;       // drawing units per pixel: the whole drawing in 2000 pixels

void stamp(int32_t p) { stamp_new_object(p); }

// Creator arguments are view pixels; the view is set to zoom 1 while building.
void build_drawing() {
    clear_all_objects();
    reset_object_store();
    store.undo_step_current = 1;
    store.undo_step_newest = 1;
    state.zoom_factor = 1;
    state.view_origin = {0, 0};
    state.current_layer = 1;
    state.current_sub_layer = 1;
    state.layer_active_sub_layer[1] = 1;
    state.adaptive_curve_steps = 1;
    std::mt19937 rng(12345);
    std::uniform_real_distribution<double> pos(0, extent);
    std::uniform_real_distribution<double> size(20, 400);
    std::uniform_int_distribution<int> pick(0, 99);
    QImage image(8, 8, QImage::Format_RGB32);
    image.fill(Qt::gray);

    while (store.object_count < object_target) {
        const double x = pos(rng), y = pos(rng), s = size(rng);
        const int k = pick(rng);
        if (k < 50) {
            state.current_line_style = int8_t(1 + k % 3);
            stamp(add_line_object(0, x, y, x + s, y + s / 3));
        } else if (k < 62) {
            state.current_line_style = k % 2 ? -1 : 1;
            stamp(add_arc_object(0, x, y, s / 2, s / 3, 0, k % 3 ? 360 : 120, 0));
        } else if (k < 74) {
            point_buffer_clear();
            point_buffer_append(x, y);
            point_buffer_append(x + s, y);
            point_buffer_append(x + s, y + s / 2);
            point_buffer_append(x, y + s / 2);
            if (k % 2) point_buffer_append(x, y);  // closed outline; else an open polyline
            state.current_line_style = k % 4 == 0 ? -1 : 1;
            stamp(add_polygon_object());
        } else if (k < 79) {
            state.current_line_style = 1;
            stamp(add_bezier_object(0, {x, y}, {x + s / 3, y - s / 2}, {x + 2 * s / 3, y + s / 2}, {x + s, y}));
        } else if (k < 82) {
            point_buffer_clear();
            for (int i = 0; i < 6; ++i) point_buffer_append(x + i * s / 5, y + (i % 2) * s / 4);
            state.current_line_style = 1;
            stamp(add_spline_object());
        } else if (k < 87) {
            stamp(add_text_object("Raum " + std::to_string(store.object_count), "Arial", x, y, 50, 0, float(k % 4) * 30,
                                  TextStyleBytes{}, 0));
        } else if (k < 90) {
            state.measure_text.clear();
            stamp(add_dimension_object(2, 0, {x, y}, {x + s, y}, {x, y + 30}, {x + s, y + 30}, {0, 0}));
        } else if (k < 91) {
            stamp(add_bitmap_object(0, image, {x, y}, {x + s, y}, {x, y + s}, 0));
        } else {
            // A small group of lines, as a symbol would be.
            const int32_t slot = find_free_slot(store.group_records, 1);
            const int32_t g = insert_position(kind_group_start);
            tgruppendaten& rec = store.group_records.emplace(slot);
            store.object_record_index[size_t(g)] = slot;
            rec.layer = 1;
            rec.sub_layer = 1;
            rec.min_x = x;
            rec.min_y = y;
            rec.max_x = x + s;
            rec.max_y = y + s;
            stamp(g);
            state.current_line_style = 1;
            for (int i = 0; i < 4; ++i) stamp(add_line_object(0, x + i * s / 4, y, x + i * s / 4, y + s));
            stamp(insert_position(kind_group_end));
        }
    }
    state.current_line_style = 1;
    state.zoom_factor = zoom;
    state.tool_state = 100;
    state.snap_radius_px = 5;
}

// Random view pixels over the whole drawing.
struct PickPoints {
    std::mt19937 rng{777};
    std::uniform_int_distribution<int32_t> px{0, int32_t(extent / zoom)};
    void next(int32_t& x, int32_t& y) {
        x = px(rng);
        y = px(rng);
    }
};

void BM_PickAtRandomPoint(benchmark::State& st) {
    PickPoints points;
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
BENCHMARK(BM_PickAtRandomPoint)->Unit(benchmark::kMicrosecond);

void print_figures() {
    PickPoints points;
    constexpr int picks = 500;
    const auto t0 = std::chrono::steady_clock::now();
    for (int i = 0; i < picks; ++i) {
        int32_t x = 0, y = 0, result = 0;
        points.next(x, y);
        find_object_at_point(current_view(), x, y, result);
        benchmark::DoNotOptimize(result);
    }
    const auto t1 = std::chrono::steady_clock::now();
    deselect_all_quiet();
    const double us = std::chrono::duration<double, std::micro>(t1 - t0).count() / picks;
    std::printf("figure: pick_us = %.1f us\n", us);
    std::printf("goal: pick_us <= 2000\n");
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
