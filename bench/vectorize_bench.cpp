// The vectorizer's eight merge passes over 30,000 vectors traced from a line
// drawing: random straight lines of one pixel width on a large white
// picture, traced by the run tracer (shallow and steep lines give runs that
// the passes join into slanted vectors), the first 30,000 runs kept.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <random>

#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include "pictures/vectorizer.h"

using namespace zk::pictures;

namespace {

constexpr size_t vector_count = 30000;

// Drawn and traced once, at the first call, and shared from then on. The merge writes into the
// buffer it is given, so callers work on a copy.
const VectorBuffer& traced() {
    static const VectorBuffer buffer = [] {
        QImage picture(3000, 3000, QImage::Format_ARGB32);
        picture.fill(Qt::white);
        std::mt19937 rng(11);
        std::uniform_int_distribution<int> at(0, 2999), colour(0, 2);
        const QColor colours[3] = {Qt::black, Qt::red, Qt::blue};
        VectorBuffer b;
        while (b.pixel_vectors.size() < vector_count) {
            {
                // The painter's scope closes before the trace, so painting on the picture has
                // ended when its pixels are read.
                QPainter p(&picture);
                // Smoothing would add blended shades along the slanted lines; without it the
                // picture holds only white and the three pen colours.
                p.setRenderHint(QPainter::Antialiasing, false);
                for (int i = 0; i < 400; ++i) {
                    p.setPen(QPen(colours[colour(rng)], 1));
                    p.drawLine(at(rng), at(rng), at(rng), at(rng));
                }
            }
            // The picture is not wiped between rounds: after the second it carries 800 lines, all
            // traced again, so the runs of the round before are dropped first.
            b = VectorBuffer{};
            trace_pixel_runs(picture, b, {});
        }
        // The loop ends with at least this many runs, so the resize only cuts and never pads with
        // blank vectors.
        b.pixel_vectors.resize(vector_count);
        return b;
    }();
    return buffer;
}

double merge_ms() {
    // Copied before the clock starts, so the time covers the merge alone.
    VectorBuffer b = traced();
    const auto t0 = std::chrono::steady_clock::now();
    merge_pixel_vectors(b, {});
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    benchmark::DoNotOptimize(b.merged_vector_count);
    return ms;
}

void BM_VectorizeMerge(benchmark::State& st) {
    // Builds the shared buffer before the timed loop begins.
    traced();
    for (auto _ : st) {
        st.PauseTiming();
        VectorBuffer b = traced();
        st.ResumeTiming();
        merge_pixel_vectors(b, {});
        benchmark::DoNotOptimize(b.merged_vector_count);
    }
    st.SetItemsProcessed(st.iterations() * int64_t(vector_count));
}
BENCHMARK(BM_VectorizeMerge)->Unit(benchmark::kMillisecond);

void print_figures() {
    double best = 1e300;
    for (int i = 0; i < 5; ++i) best = std::min(best, merge_ms());
    // merge_ms() hands back only a time, so one more merge, untimed, supplies the count to print.
    VectorBuffer b = traced();
    merge_pixel_vectors(b, {});
    std::printf("vectors merged: %d of %zu\n", b.merged_vector_count, vector_count);
    std::printf("figure: vectorize_merge_ms = %.2f ms\n", best);
    std::printf("goal: vectorize_merge_ms <= 100\n");
}

}  // namespace

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // Takes its own timings, so the figures appear even when a benchmark filter on the command
    // line selects nothing.
    print_figures();
    return 0;
}
