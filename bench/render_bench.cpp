// Drawing 100,000 lines of mixed pens and line styles at full-sheet zoom into
// a 1920 x 1080 picture, through draw_objects (in bands on every core, and on
// one thread) and, for comparison, as plain QPainter calls on one thread with
// the same pens and dash patterns; a million short thin lines, the whole
// drawing in view, both ways; and 8,000 dimensions with 3,000 flowing texts,
// both ways.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include <sys/resource.h>

#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include "model/edits/creators.h"
#include "model/state/state.h"
#include "model/store/object_store.h"
#include "platform/qt_canvas.h"
#include "render/render_threads.h"
#include "render/renderer.h"
#include "render/strokes.h"
#include "creator_attributes.h"
#include "sheet_lines.h"

using namespace zk;
using namespace zk::bench;

namespace {

void draw_frame(QImage& image, const Frame& f) {
    image.fill(Qt::white);
    QtCanvas canvas(image, DrawTarget::back_buffer);
    RenderContext rc(canvas, ViewTransform{f.zoom, double(f.origin_x), double(f.origin_y)}, image_width, image_height,
                     {0, 0, image_width, image_height}, 100);
    draw_objects(rc, 0, store.object_count);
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
        int w = int(std::lround(double(state.sheet.pen_widths[l.pen]) / f.zoom / 10000.0));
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

void BM_RenderDrawObjectsOneThread(benchmark::State& st) {
    Fixture& f = fixture();
    parallel_redraw.threads = 1;
    for (auto _ : st) draw_frame(f.image, f.frame);
    parallel_redraw.threads = 0;
    st.SetItemsProcessed(st.iterations() * line_objects);
}
BENCHMARK(BM_RenderDrawObjectsOneThread)->Unit(benchmark::kMillisecond);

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

// A million short thin lines (1 to 4 units, the thinnest pen, solid) over
// the sheet, the whole drawing in view as "zoom to sheet" shows it.
Frame make_short_lines(int32_t count) {
    Frame f = make_drawing();
    start_empty_drawing();
    state.display.use_pen_widths = 1;
    std::copy(std::begin(pen_table), std::end(pen_table), state.sheet.pen_widths.begin());
    std::mt19937 random(815);
    bench::scatter_lines(random, count, 1, 4, [](int32_t p) {
        TLineData* l = record_at<TLineData>(p);
        l->line_style = 1;
        l->pen = 1;
        stamp_new_object(p);
    });
    return f;
}

// Dimensions of every family and two-line flowing texts over the sheet, the
// whole sheet in view: the drawers that measure and set text.
constexpr int32_t dimension_objects = 8000, flowing_text_objects = 3000;

Frame make_dimensions_and_texts() {
    Frame f = make_drawing();
    start_empty_drawing();
    state.display.use_pen_widths = 1;
    std::copy(std::begin(pen_table), std::end(pen_table), state.sheet.pen_widths.begin());
    std::mt19937 random(2024);
    auto uniform = [&](double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(random); };
    state.attributes.dimension_settings.number_format = 2;
    state.tool.measure_text.clear();
    for (int32_t i = 0; i < dimension_objects; ++i) {
        const double x = state.sheet.sheet_origin_x + uniform(0, state.sheet.sheet_width - 40);
        const double y = state.sheet.sheet_origin_y + uniform(0, state.sheet.sheet_height - 20);
        const double s = uniform(8, 40);
        const TColor colour = colours[random() % 8];
        int32_t p = 0;
        switch (i % 5) {
            case 0:
                p = add_dimension_object(bench::current_in(colour), state.attributes.dimension_settings,
                                         {state.tool.measure_text}, 2, {x, y}, {x + s, y}, {x, y + 5}, {x + s, y + 5},
                                         {});
                break;
            case 1:
                p = add_dimension_object(bench::current_in(colour), state.attributes.dimension_settings,
                                         {state.tool.measure_text}, 7, {x, y}, {x + s / 2, y + s / 3},
                                         {x + s / 2, y - 5}, {x + s, y - 5}, {});
                break;
            case 2:
                p = add_dimension_object(bench::current_in(colour), state.attributes.dimension_settings,
                                         {state.tool.measure_text}, 10, {x, y}, {x + s, y}, {x + s / 2, y + s / 2},
                                         {s / 2, 0}, {});
                break;
            case 3:
                p = add_dimension_object(bench::current_in(colour), state.attributes.dimension_settings,
                                         {state.tool.measure_text}, 11, {x + s, y}, {x + s * 1.2, y}, {x, y + s},
                                         {x, y + s * 1.2}, {});
                break;
            default:
                p = add_dimension_object(bench::current_in(colour), state.attributes.dimension_settings,
                                         {state.tool.measure_text}, 12, {x, y}, {x, y + s}, {x, y + s / 2},
                                         {x + s, y + s / 3}, {});
                break;
        }
        stamp_new_object(p);
    }
    for (int32_t i = 0; i < flowing_text_objects; ++i) {
        state.text.text_lines[1] = "Raum " + std::to_string(i);
        state.text.text_line_styles[1] = std::string(state.text.text_lines[1].size(), i % 2 ? '1' : '0');
        state.text.text_lines[2] = "Fl\xC3\xA4" "che 12,5 m\xC2\xB2";
        state.text.text_line_styles[2].clear();
        const double x = state.sheet.sheet_origin_x + uniform(0, state.sheet.sheet_width - 30);
        const double y = state.sheet.sheet_origin_y + uniform(0, state.sheet.sheet_height - 10);
        stamp_new_object(add_flowing_text_object(bench::current_in(colours[random() % 8]), "Arial", 2, x, y, 30, 2.5f,
                                                 float(i % 4) * 15, uint8_t(i % 3), 0, 0, 0, 0, 100));
    }
    return f;
}

// Processor time of the whole process (every thread), milliseconds.
double process_cpu_ms() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return (double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) * 1000.0) +
           double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1000.0;
}

// The dimensions and flowing texts alone, on the given number of threads
// (0: one per core); the lines come back afterwards for the figures.
void BM_RenderDimensionsAndTexts(benchmark::State& st) {
    Fixture& f = fixture();
    f.frame = make_dimensions_and_texts();
    parallel_redraw.threads = int(st.range(0));
    const double cpu0 = process_cpu_ms();
    for (auto _ : st) draw_frame(f.image, f.frame);
    st.counters["process_cpu_ms"] = (process_cpu_ms() - cpu0) / double(st.iterations());
    parallel_redraw.threads = 0;
    f.frame = make_drawing();
    st.SetItemsProcessed(st.iterations() * (dimension_objects + flowing_text_objects));
}
BENCHMARK(BM_RenderDimensionsAndTexts)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

// The best of several frames drawn with the given number of threads.
double best_frame_ms(Fixture& f, int threads, int frames) {
    parallel_redraw.threads = threads;
    double best = 1e300;
    for (int i = 0; i < frames; ++i) best = std::min(best, milliseconds([&] { draw_frame(f.image, f.frame); }));
    parallel_redraw.threads = 0;
    return best;
}

// Processor time per frame, every thread counted, with 2 threads, all, and
// one: what the bands cost beyond one thread's drawing, and what two cores
// gain.
void print_processor_times(Fixture& f, const char* name) {
    for (int threads : {0, 2, 1}) {
        const double c0 = process_cpu_ms();
        const double ms = best_frame_ms(f, threads, 3);
        const double c1 = process_cpu_ms();
        std::printf("figure: %s_threads_%d = %.1f ms (best wall %.1f ms)\n", name,
                    threads == 0 ? redraw_thread_count() : threads, (c1 - c0) / 3, ms);
    }
}

// The figures, every way timed in turn in the same run; the best of several
// frames each, so that a busy machine hurts all alike.
void print_figures() {
    Fixture& f = fixture();
    double ours = 1e300, one = 1e300, plain = 1e300;
    for (int i = 0; i < 7; ++i) {
        ours = std::min(ours, best_frame_ms(f, 0, 1));
        one = std::min(one, best_frame_ms(f, 1, 1));
        plain = std::min(plain, milliseconds([&] { draw_plain(f.image, f.plain); }));
    }
    std::printf("figure: render_threads = %d\n", redraw_thread_count());
    std::printf("figure: render_ms_per_frame = %.1f ms\n", ours);
    std::printf("figure: render_ms_per_frame_one_thread = %.1f ms\n", one);
    std::printf("figure: render_plain_qpainter_ms_per_frame = %.1f ms\n", plain);
    std::printf("figure: render_ratio_to_qpainter = %.2f\n", ours / plain);
    std::printf("figure: render_ratio_to_qpainter_one_thread = %.2f\n", one / plain);
    std::printf("goal: render_ratio_to_qpainter <= 0.5\n");
    print_processor_times(f, "render_cpu_ms_per_frame");

    f.frame = make_short_lines(1'000'000);
    double full = 1e300, full_one = 1e300;
    for (int i = 0; i < 5; ++i) {
        full = std::min(full, best_frame_ms(f, 0, 1));
        full_one = std::min(full_one, best_frame_ms(f, 1, 1));
    }
    print_processor_times(f, "render_full_cpu_ms_1m");
    std::printf("figure: render_full_ms_1m = %.1f ms\n", full);
    std::printf("figure: render_full_ms_1m_one_thread = %.1f ms\n", full_one);
    std::printf("goal: render_full_ms_1m <= 150\n");

    f.frame = make_dimensions_and_texts();
    double dims = 1e300, dims_one = 1e300;
    for (int i = 0; i < 3; ++i) {
        dims = std::min(dims, best_frame_ms(f, 0, 1));
        dims_one = std::min(dims_one, best_frame_ms(f, 1, 1));
    }
    std::printf("figure: render_dimensions_ms = %.1f ms\n", dims);
    std::printf("figure: render_dimensions_ms_one_thread = %.1f ms\n", dims_one);
}

}  // namespace

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    // Before Initialize, which takes its flags out of argv.
    const bool filtered = std::any_of(argv + 1, argv + argc, [](const char* a) {
        return std::string_view(a).starts_with("--benchmark_filter");
    });
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // A filtered run looks at its benchmarks alone; the figures take the
    // whole set of drawings.
    if (!filtered) print_figures();
    return 0;
}
