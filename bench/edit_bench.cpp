// Moving and rotating a selection of a million lines, each command with its
// undo step taken and undone again.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <functional>

#include "model/edits/creators.h"
#include "model/edits/rotate_mirror.h"
#include "model/edits/transform_edits.h"
#include "model/edits/undo.h"
#include "model/edits/undo_commands.h"
#include "model/state/state.h"
#include "model/store/object_store.h"

#include "creator_attributes.h"

using namespace zk;

namespace {

constexpr int32_t line_objects = 1'000'000;

// A million lines, all selected, made in the first undo step.
void selected_lines() {
    clear_all_objects();
    reset_object_store();
    state.layers.current_layer = 1;
    state.layers.current_sub_layer = 1;
    state.attributes.current_line_style = 1;
    reset_undo_history();
    begin_undo_step();
    for (int32_t i = 0; i < line_objects; ++i) {
        const double d = i;
        const int32_t p = add_line_object(bench::line_in(0), d, d, d + 1, d + 2);
        stamp_new_object(p);
        store.object_selected[size_t(p)] = 1;
    }
    // The flags above are written straight into the store, so the note that something is selected
    // has to be set by hand.
    state.selection.something_selected = 1;
}

bool move_command() { return edit_move_selection(3.5, -2.25); }
bool rotate_command() { return edit_rotate_selection(500, 250, 30); }

// Building the million lines is kept off the clock. The command and its undo are timed together,
// and one pass counts as a million items.
void run_with_undo(benchmark::State& st, bool (*command)()) {
    for (auto _ : st) {
        st.PauseTiming();
        selected_lines();
        st.ResumeTiming();
        benchmark::DoNotOptimize(command());
        undo_step();
    }
    st.SetItemsProcessed(st.iterations() * line_objects);
}

void BM_MoveSelectionAndUndo(benchmark::State& st) { run_with_undo(st, move_command); }
// The count is fixed because the library otherwise repeats until enough timed work has gathered,
// and each pass also pays for the untimed rebuild.
BENCHMARK(BM_MoveSelectionAndUndo)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_RotateSelectionAndUndo(benchmark::State& st) { run_with_undo(st, rotate_command); }
BENCHMARK(BM_RotateSelectionAndUndo)->Unit(benchmark::kMillisecond)->Iterations(3);

// ns per object of one command and its undo, the best of three runs.
double ns_per_object(bool (*command)()) {
    double best = 1e300;
    for (int run = 0; run < 3; ++run) {
        selected_lines();
        const auto t0 = std::chrono::steady_clock::now();
        // The warning goes to stderr, apart from the figures on stdout. The run still counts, so a
        // figure printed after it is not to be relied on.
        if (!command()) std::fprintf(stderr, "the command changed nothing\n");
        undo_step();
        const auto t1 = std::chrono::steady_clock::now();
        best = std::min(best, std::chrono::duration<double, std::nano>(t1 - t0).count() / line_objects);
    }
    return best;
}

void print_figures() {
    const double move = ns_per_object(move_command);
    const double rotate = ns_per_object(rotate_command);
    std::printf("figure: edit_move_ns_per_object = %.1f ns\n", move);
    std::printf("figure: edit_rotate_ns_per_object = %.1f ns\n", rotate);
    std::printf("goal: edit_move_ns_per_object <= 150\n");
    std::printf("goal: edit_rotate_ns_per_object <= 150\n");
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // Runs whatever benchmark filter was given, since it does its own timing outside the library.
    print_figures();
    return 0;
}
