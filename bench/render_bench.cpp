// Drawing 100,000 lines of mixed pens and line styles at full-sheet zoom into
// a 1920 x 1080 picture, through draw_objects and, for comparison, as plain
// QPainter calls with the same pens and dash patterns.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <random>
#include <vector>

#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include "model/creators.h"
#include "model/object_store.h"
#include "model/state.h"
#include "platform/qt_canvas.h"
#include "render/renderer.h"
#include "render/strokes.h"

using namespace zk;

namespace {

constexpr int32_t line_objects = 100'000;
constexpr int image_width = 1920, image_height = 1080;

// Pen widths of a usual pen table, ten-thousandths of a millimetre.
constexpr int64_t pen_table[] = {0,    1300, 1800, 2500, 3500, 5000, 7000, 10000, 14000, 20000, 1300, 1800, 2500,
                                 3500, 5000, 7000, 10000, 1300, 1800, 2500, 3500, 5000, 7000, 10000, 14000};
constexpr TColor colours[] = {rgb(0, 0, 0),   rgb(200, 0, 0),   rgb(0, 128, 0),   rgb(0, 0, 200),
                              rgb(128, 64, 0), rgb(0, 128, 128), rgb(128, 0, 128), rgb(90, 90, 90)};

struct Frame {
    double zoom = 1;
    int32_t origin_x = 0, origin_y = 0;
};

// An A3 sheet in the middle of the drawing space, fitted into the picture as
// "zoom to sheet" fits it: 15 units of margin left and right, 10 above and below.
Frame make_drawing() {
    clear_all_objects();
    reset_object_store();
    store.undo_step_current = 1;
    state.zoom_factor = 1;
    state.view_origin = {0, 0};
    state.current_layer = 1;
    state.current_sub_layer = 1;
    state.layer_active_sub_layer[1] = 1;
    state.use_pen_widths = 1;
    std::copy(std::begin(pen_table), std::end(pen_table), state.pen_widths.begin());
    state.sheet_width = 420;
    state.sheet_height = 297;
    state.sheet_origin_x = (10000 - 420) / 2;
    state.sheet_origin_y = (10000 - 297) / 2;

    std::mt19937 random(4711);
    auto uniform = [&](double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(random); };
    for (int32_t i = 0; i < line_objects; ++i) {
        const double x1 = state.sheet_origin_x + uniform(0, state.sheet_width);
        const double y1 = state.sheet_origin_y + uniform(0, state.sheet_height);
        const double length = uniform(1, 60), angle = uniform(0, 6.283185307179586);
        const int32_t p = add_line_object(colours[random() % 8], x1, y1, x1 + length * std::cos(angle),
                                          y1 + length * std::sin(angle));
        TLineData* l = record_at<TLineData>(p);
        const unsigned kind = random() % 10;  // half solid, the rest dashed, some in user styles
        l->line_style = int8_t(kind < 5 ? 1 : kind < 9 ? 2 + random() % 8 : 12 + random() % 20);
        l->pen = uint8_t(random() % pen_count);
        stamp_new_object(p);
    }

    Frame f;
    const double w = state.sheet_width + 30.0, h = state.sheet_height + 20.0;
    f.zoom = std::max(w / image_width, h / image_height);
    f.origin_x = int32_t(std::lround(state.sheet_origin_x - 15 - (image_width * f.zoom - w) / 2));
    f.origin_y = int32_t(std::lround(state.sheet_origin_y - 10 - (image_height * f.zoom - h) / 2));
    return f;
}

void draw_frame(QImage& image, const Frame& f) {
    image.fill(Qt::white);
    QtCanvas canvas(image, DrawTarget::back_buffer);
    draw_objects(canvas, 0, store.object_count, ViewTransform{f.zoom, double(f.origin_x), double(f.origin_y)},
                 image_width, image_height, 0, 0, image_width, image_height, 100);
}

// The same segments as plain QPainter calls: one pen per line (set when it
// changes), the line style's lengths as Qt's dash pattern (both count in pen
// widths), the end points rounded as the strokes round them.
struct PlainLine {
    QLine line;
    QPen pen;
};

std::vector<PlainLine> plain_lines(const Frame& f) {
    std::vector<PlainLine> out;
    out.reserve(size_t(line_objects));
    for (int32_t p = 1; p <= store.object_count; ++p) {
        const TLineData& l = *record_at<TLineData>(p);
        auto px = [&](double v, int32_t o) { return int(std::lround((v - o) / f.zoom)); };
        int w = int(std::lround(double(state.pen_widths[l.pen]) / f.zoom / 10000.0));
        w = std::max(w, 1);
        QPen pen(to_qcolor(l.colour));
        if (w <= 1) {
            pen.setWidth(0);
            pen.setCapStyle(Qt::FlatCap);
        } else {
            pen.setWidth(w);
            pen.setCapStyle(Qt::RoundCap);
            pen.setJoinStyle(Qt::RoundJoin);
        }
        const TLineStyleEntry& e = line_styles.line_style_table[size_t(l.line_style)];
        const int n = int(e.length_count);
        double largest = 0;
        for (int i = 0; i < n; ++i) largest = std::max(largest, e.lengths[size_t(i)] * w);
        if (n > 0 && largest >= 1.5) {
            QList<qreal> pattern;
            for (int i = 0; i < n; ++i) pattern << std::max(e.lengths[size_t(i)], 0.01);
            if (n % 2) pattern << pattern;  // an odd pattern swaps dash and gap on its second pass
            pen.setDashPattern(pattern);
        }
        out.push_back({QLine(px(l.x1, f.origin_x), px(l.y1, f.origin_y), px(l.x2, f.origin_x), px(l.y2, f.origin_y)),
                       pen});
    }
    return out;
}

void draw_plain(QImage& image, const std::vector<PlainLine>& lines) {
    image.fill(Qt::white);
    QPainter painter(&image);
    const QPen* current = nullptr;
    for (const PlainLine& l : lines) {
        if (!current || *current != l.pen) {
            painter.setPen(l.pen);
            current = &l.pen;
        }
        painter.drawLine(l.line);
    }
}

struct Fixture {
    Frame frame = make_drawing();
    std::vector<PlainLine> plain = plain_lines(frame);
    QImage image = QImage(image_width, image_height, QImage::Format_RGB32);
};

Fixture& fixture() {
    static Fixture f;
    return f;
}

void BM_RenderDrawObjects(benchmark::State& st) {
    Fixture& f = fixture();
    for (auto _ : st) draw_frame(f.image, f.frame);
    st.SetItemsProcessed(st.iterations() * line_objects);
}
BENCHMARK(BM_RenderDrawObjects)->Unit(benchmark::kMillisecond);

void BM_RenderPlainQPainter(benchmark::State& st) {
    Fixture& f = fixture();
    for (auto _ : st) draw_plain(f.image, f.plain);
    st.SetItemsProcessed(st.iterations() * line_objects);
}
BENCHMARK(BM_RenderPlainQPainter)->Unit(benchmark::kMillisecond);

template <class F>
double milliseconds(F&& f) {
    const auto t0 = std::chrono::steady_clock::now();
    f();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
}

// The figures, with both ways timed in turn in the same run; the best of
// several frames each, so that a busy machine hurts both alike.
void print_figures() {
    Fixture& f = fixture();
    double ours = 1e300, plain = 1e300;
    for (int i = 0; i < 7; ++i) {
        ours = std::min(ours, milliseconds([&] { draw_frame(f.image, f.frame); }));
        plain = std::min(plain, milliseconds([&] { draw_plain(f.image, f.plain); }));
    }
    std::printf("figure: render_ms_per_frame = %.1f ms\n", ours);
    std::printf("figure: render_plain_qpainter_ms_per_frame = %.1f ms\n", plain);
    std::printf("figure: render_ratio_to_qpainter = %.2f\n", ours / plain);
    std::printf("goal: render_ratio_to_qpainter <= 1.5\n");
}

}  // namespace

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    print_figures();
    return 0;
}
