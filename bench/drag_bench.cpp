// One preview update while a selection of 10,000 objects is dragged: the
// outlines at the old offset are erased (drawn again in XOR) and drawn at the
// new one, on a 1920 x 1080 surface picture.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <random>

#include <QGuiApplication>
#include <QImage>

#include "creator_attributes.h"
#include "empty_drawing.h"
#include "model/edits/creators.h"
#include "model/geometry/view_transform.h"
#include "model/state/state.h"
#include "model/store/object_store.h"
#include "platform/qt_canvas.h"
#include "render/overlays.h"
#include "selection/transform_preview.h"

using namespace zk;

namespace {

constexpr int32_t selected_objects = 10'000;
constexpr int image_width = 1920, image_height = 1080;

// Lines, with every tenth object a circle or an arc, all selected, spread
// over the visible part of the drawing (laid out in view pixels, created in
// drawing units).
void make_drawing() {
    bench::start_empty_drawing();
    state.view.zoom_factor = 0.25;
    state.view.view_origin = {4700, 4800};
    const ViewTransform view = current_view();
    std::mt19937 random(4711);
    auto uniform = [&](double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(random); };
    for (int32_t i = 0; i < selected_objects; ++i) {
        const double x = uniform(0, image_width), y = uniform(0, image_height);
        int32_t p = 0;
        if (i % 10 == 0) {
            const double rx = uniform(5, 80), ry = uniform(5, 80);
            p = add_arc_object(bench::current_in(0), view.drawing_x(x), view.drawing_y(y), view.units(rx),
                               view.units(ry), i % 20 == 0 ? 0.0f : 30.0f, i % 20 == 0 ? 360.0f : 250.0f, 0);
        } else {
            const double x2 = x + uniform(-120, 120), y2 = y + uniform(-120, 120);
            p = add_line_object(bench::line_in(0), view.drawing_x(x), view.drawing_y(y), view.drawing_x(x2),
                                view.drawing_y(y2));
        }
        stamp_new_object(p);
        set_object_selected(p, 1);
    }
}

struct Fixture {
    Fixture() {
        make_drawing();
        image.fill(Qt::white);
        overlay_targets.surface = &canvas;
    }
    QImage image = QImage(image_width, image_height, QImage::Format_RGB32);
    QtCanvas canvas{image, DrawTarget::surface};
    PreviewTransform move;
    double offset = 0;
};

Fixture& fixture() {
    static Fixture f;
    return f;
}

// Erase the outlines at the last offset, draw them at the next.
void update(Fixture& f) {
    draw_transform_preview(f.move, f.offset, f.offset / 2);
    f.offset += 1;
    draw_transform_preview(f.move, f.offset, f.offset / 2);
}

void BM_DragPreviewUpdate(benchmark::State& st) {
    Fixture& f = fixture();
    draw_transform_preview(f.move, f.offset, f.offset / 2);
    for (auto _ : st) update(f);
    draw_transform_preview(f.move, f.offset, f.offset / 2);
    st.SetItemsProcessed(st.iterations() * selected_objects);
}
BENCHMARK(BM_DragPreviewUpdate)->Unit(benchmark::kMillisecond);

void print_figures() {
    Fixture& f = fixture();
    double best = 1e300;
    draw_transform_preview(f.move, f.offset, f.offset / 2);
    for (int i = 0; i < 9; ++i) {
        const auto t0 = std::chrono::steady_clock::now();
        update(f);
        best = std::min(best, std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
    }
    draw_transform_preview(f.move, f.offset, f.offset / 2);
    std::printf("figure: drag_preview_ms = %.2f ms\n", best);
    std::printf("goal: drag_preview_ms <= 16\n");
}

}  // namespace

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    print_figures();
    overlay_targets.surface = nullptr;
    return 0;
}
