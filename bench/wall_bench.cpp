// The wall outline merge of one layer, as every wall placed runs it: a plan
// of rooms (a grid of walls of two thicknesses meeting at corners, T and
// crossing junctions), a zigzag of walls of alternating thickness at sharp
// corners, where the ends go back to square ends because a mitre would
// leave part of a wall bare, and rows of bays, where a thick wall turns by
// 45 degrees into a thin one and back, mitred with the corner cut off the
// thick wall.

#include <benchmark/benchmark.h>

#include <cmath>

#include "architecture/wall_geometry.h"
#include "architecture/wall_merge.h"
#include "architecture/wall_objects.h"
#include "empty_drawing.h"
#include "model/edits/edit_scope.h"
#include "model/store/object_store.h"

using namespace zk;

namespace {

void wall(TPointD a, TPointD b, double thickness) {
    arch::WallAttributes look;
    look.layer = 1;
    look.sub_layer = 1;
    arch::build_wall_group(arch::wall_faces_of(a, b, thickness / 2, arch::WallSide::centred), look);
}

enum Plan { rooms, zigzag, bays };

// rooms: a grid of n by n rooms of 200 units; zigzag: n * n walls of 100
// units turning back at 15 degrees, 18.25 and 5.75 units thick by turns;
// bays: n rows of n bays, each a wall 18.25 units thick turning by 45
// degrees into one 5.75 thick, out 50, along 60 and back, then on thick.
void build_plan(Plan plan, int n) {
    bench::start_empty_drawing();
    EditScope scope(EditKind::new_objects, false);
    if (plan == bays) {
        for (int i = 0; i < n; ++i) {
            TPointD p{1000, 1000.0 + 300 * i};
            const auto to = [&](double dx, double dy, double thickness) {
                const TPointD q{p.x + dx, p.y + dy};
                wall(p, q, thickness);
                p = q;
            };
            for (int j = 0; j < n; ++j) {
                to(100, 0, 18.25);
                to(50, -50, 5.75);
                to(60, 0, 5.75);
                to(50, 50, 5.75);
            }
            to(100, 0, 18.25);
        }
    } else if (plan == rooms) {
        for (int i = 0; i <= n; ++i)
            for (int j = 0; j < n; ++j) {
                const double t = i % n == 0 ? 18.25 : 5.75;
                wall({1000.0 + 200 * j, 1000.0 + 200 * i}, {1200.0 + 200 * j, 1000.0 + 200 * i}, t);
                wall({1000.0 + 200 * i, 1000.0 + 200 * j}, {1000.0 + 200 * i, 1200.0 + 200 * j}, t);
            }
    } else {
        const double a = 15 * M_PI / 180;
        TPointD p{1000, 1000};
        for (int k = 0; k < n * n; ++k) {
            const TPointD q{p.x + 100 * std::cos(a / 2) * (k % 2 ? -1 : 1) + (k % 2 ? 0 : 30), p.y + 100 * std::sin(a / 2)};
            wall(p, q, k % 2 ? 18.25 : 5.75);
            p = q;
        }
    }
    arch::merge_layer_walls(1);
}

void BM_MergeLayerWalls(benchmark::State& st) {
    build_plan(Plan(st.range(0)), int(st.range(1)));
    for (auto _ : st) {
        EditScope scope(EditKind::new_objects, false);
        benchmark::DoNotOptimize(arch::merge_layer_walls(1));
    }
}
BENCHMARK(BM_MergeLayerWalls)
    ->ArgNames({"plan", "n"})
    ->Args({rooms, 10})
    ->Args({rooms, 30})
    ->Args({zigzag, 10})
    ->Args({zigzag, 30})
    ->Args({bays, 10})
    ->Args({bays, 30})
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
