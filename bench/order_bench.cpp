// Moving a scattered selection of a million objects to the back and to the front.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>

#include "model/edits/creators.h"
#include "model/edits/drawing_order.h"
#include "model/state/state.h"
#include "model/store/object_store.h"

#include "creator_attributes.h"

using namespace zk;

namespace {

// Times two reordering commands on one store of a million lines, first as registered benchmarks
// and then as single timed runs printed as figures. Each benchmark and the figures refill the
// global store first, so none depends on what ran before it.
constexpr int32_t line_objects = 1'000'000;

// Every third object selected: a third of a million runs.
void fill_store() {
    clear_all_objects();
    reset_object_store();
    state.layers.current_layer = 1;
    state.layers.current_sub_layer = 1;
    state.attributes.current_line_style = 1;
    for (int32_t i = 0; i < line_objects; ++i) {
        const double d = i;
        const int32_t p = add_line_object(bench::line_in(0), d, d, d + 1, d + 2);
        stamp_new_object(p);
        // Indices 0, 3, 6 up to 999,999 match, so 333,334 lines are selected, with two unselected
        // ones between neighbours.
        if (i % 3 == 0) set_object_selected(p, 1);
    }
    state.selection.something_selected = 1;
}

void BM_SendToBack(benchmark::State& st) {
    fill_store();
    // Filling happens once, outside the timed loop, so a later iteration starts from the order the
    // previous one left.
    for (auto _ : st) send_selection_to_back();
    // The rate counts the whole store, not just the selected third.
    st.SetItemsProcessed(st.iterations() * line_objects);
}
BENCHMARK(BM_SendToBack)->Unit(benchmark::kMillisecond);

void BM_BringToFront(benchmark::State& st) {
    fill_store();
    for (auto _ : st) bring_selection_to_front();
    st.SetItemsProcessed(st.iterations() * line_objects);
}
BENCHMARK(BM_BringToFront)->Unit(benchmark::kMillisecond);

void print_figures() {
    fill_store();
    const auto t0 = std::chrono::steady_clock::now();
    send_selection_to_back();
    const auto t1 = std::chrono::steady_clock::now();
    // Starts from the order the send to back has just produced, not from a fresh scatter.
    bring_selection_to_front();
    const auto t2 = std::chrono::steady_clock::now();
    std::printf("figure: order_send_to_back_ms = %.1f ms\n", std::chrono::duration<double, std::milli>(t1 - t0).count());
    std::printf("figure: order_bring_to_front_ms = %.1f ms\n",
                std::chrono::duration<double, std::milli>(t2 - t1).count());
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    print_figures();
    return 0;
}
