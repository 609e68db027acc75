// Creating and walking a million line objects.

#include <benchmark/benchmark.h>

#include <malloc.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>

#include "model/edits/creators.h"
#include "model/state/state.h"
#include "model/store/object_store.h"

#include "creator_attributes.h"

using namespace zk;

namespace {

constexpr int32_t line_objects = 1'000'000;

// Callers run this before create_lines, so that the count starts again from an empty store and new
// lines land on layer 1, sub-layer 1.
void fresh_store() {
    clear_all_objects();
    reset_object_store();
    state.layers.current_layer = 1;
    state.layers.current_sub_layer = 1;
    state.attributes.current_line_style = 1;
}

void create_lines() {
    for (int32_t i = 0; i < line_objects; ++i) {
        const double d = i;
        stamp_new_object(add_line_object(bench::line_in(0), d, d, d + 1, d + 2));
    }
}

void BM_CreateLines(benchmark::State& st) {
    for (auto _ : st) {
        // Emptying the store of the previous round's million lines stays out of the measured time.
        st.PauseTiming();
        fresh_store();
        st.ResumeTiming();
        create_lines();
    }
    st.SetItemsProcessed(st.iterations() * line_objects);
}
BENCHMARK(BM_CreateLines)->Unit(benchmark::kMillisecond);

void BM_WalkLines(benchmark::State& st) {
    fresh_store();
    create_lines();
    for (auto _ : st) {
        double sum = 0;
        // Object numbers start at 1, so the last one equals object_count.
        for (int32_t p = 1; p <= store.object_count; ++p) {
            // The kind is checked first because record_at is told the record type and reads the
            // object as a line.
            if (!is_line_kind(get_object_kind(p))) continue;
            const TLineData* l = record_at<TLineData>(p);
            sum += l->x2 - l->x1;
        }
        // Keeps the sum in use, or the compiler could drop the whole walk.
        benchmark::DoNotOptimize(sum);
    }
    st.SetItemsProcessed(st.iterations() * line_objects);
}
BENCHMARK(BM_WalkLines)->Unit(benchmark::kMillisecond);

// Resident memory of the process in bytes.
size_t resident_bytes() {
    // The first two fields of statm are total and resident size in pages, hence the page size
    // factor; if the read fails the result is 0.
    std::ifstream statm("/proc/self/statm");
    size_t total = 0, resident = 0;
    statm >> total >> resident;
    return resident * size_t(sysconf(_SC_PAGESIZE));
}

// The figures the goals speak of, measured once outside the benchmark loop.
void print_figures() {
    fresh_store();
    // Memory left from the benchmark runs is dropped and handed back to the system before the
    // first reading; otherwise new lines would fill pages already resident and the difference
    // would come out too small.
    store = ObjectStore{};
    malloc_trim(0);
    const size_t before = resident_bytes();
    reset_object_store();
    state.attributes.current_line_style = 1;
    const auto t0 = std::chrono::steady_clock::now();
    create_lines();
    const auto t1 = std::chrono::steady_clock::now();
    const size_t after = resident_bytes();
    // For example, 80 ms for 1,000,000 lines gives 80 ns per object.
    const double ns = std::chrono::duration<double, std::nano>(t1 - t0).count() / line_objects;
    const double bytes = double(after - before) / line_objects;
    std::printf("figure: store_create_ns_per_object = %.1f ns\n", ns);
    std::printf("figure: store_bytes_per_object = %.1f bytes\n", bytes);
    std::printf("goal: store_create_ns_per_object <= 100\n");
    std::printf("goal: store_bytes_per_object <= 120\n");
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    print_figures();
    return 0;
}
