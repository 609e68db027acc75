#include <gtest/gtest.h>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>
#include <functional>
#include <algorithm>
#include "architecture/wall_family.h"
#include "architecture/wall_objects.h"
#include "model/state/state.h"
#include "model/store/accessors.h"
#include "model/store/object_store.h"
#include "model/store/attributes.h"
#include "wall_window_fixture.h"

using namespace zk;
using arch::Segment;
using arch::operator+; using arch::operator-; using arch::operator*;

namespace {
std::vector<Segment> outlines() {
    std::vector<Segment> result;
    for (int32_t p = 1; p <= store.object_count; ++p) {
        const auto g = arch::read_wall_group(p);
        if (!g) continue;
        for (int32_t q : g->outlines) {
            Segment s;
            get_line_points(q, s.a.x, s.a.y, s.b.x, s.b.y);
            result.push_back(s);
        }
    }
    return result;
}
void fresh() {
    test::reset_model();
    state.view.zoom_factor = 0.5;
    state.sheet.drawing_scale = 20;
    state.layers.current_layer = 1;
    state.layers.layer_scales[state.layers.current_layer] = 0;
}
TPointD dir(double deg) { return {std::cos(deg * M_PI / 180), -std::sin(deg * M_PI / 180)}; }
}  // namespace


TPointD W(double x, double y) { return {x * 0.5 + state.view.view_origin.x, y * 0.5 + state.view.view_origin.y}; }
void place(double cm, double x1, double y1, double x2, double y2) {
    arch::build_wall(W(x1, y1), W(x2, y2), arch::panel_length(cm) / 2, arch::WallSide::centred, true);
}
struct Pt { double x, y; };
Pt at(double deg, double len, bool round) {
    double x = 250 + len * std::cos(deg * M_PI / 180), y = 200 - len * std::sin(deg * M_PI / 180);
    if (round) x = std::lround(x), y = std::lround(y);
    return {x, y};
}
TEST(WallSweepExplore, Many) {
    const double th[] = {36.5, 30, 24, 17.5, 11.5, 10, 3, 1.5};
    int fails = 0, runs = 0;
    for (int cfg = 0; cfg < 6; ++cfg) {
    int cf = 0;
    for (double ta : th) for (double tb : th) for (int bend = 1; bend <= 179; ++bend) for (int order = 0; order < 2; ++order) {
        if (cfg >= 3 && tb == ta) continue;
        fresh();
        state.view.view_origin = {double(state.sheet.sheet_origin_x), double(state.sheet.sheet_origin_y)};
        Pt B = at(180 - bend, 110, true), C = at(bend - 180, 110, true);
        double tc = cfg >= 3 ? (ta == 36.5 || tb == 36.5 ? (ta == 24 || tb == 24 ? 11.5 : 24) : 36.5) : 0;
        std::vector<std::function<void()>> walls;
        switch (cfg) {
        case 0: walls = {[&]{ place(ta, 70, 200, 250, 200); }, [&]{ place(tb, 250, 200, B.x, B.y); }}; break;
        case 1: walls = {[&]{ place(ta, 250, 200, 70, 200); }, [&]{ place(tb, 250, 200, B.x, B.y); }}; break;
        case 2: walls = {[&]{ place(ta, 70, 200, 250, 200); }, [&]{ place(tb, B.x, B.y, 250, 200); }}; break;
        case 3: walls = {[&]{ place(ta, 70, 200, 250, 200); }, [&]{ place(tb, 250, 200, B.x, B.y); }, [&]{ place(tc, 250, 200, C.x, C.y); }}; break;
        case 4: walls = {[&]{ place(ta, 70, 200, 250, 200); }, [&]{ place(tb, 250, 200, 430, 200); }, [&]{ place(tc, 250, 200, B.x, B.y); }}; break;
        case 5: walls = {[&]{ place(ta, 250, 200, 70, 200); }, [&]{ place(tb, B.x, B.y, 250, 200); }, [&]{ place(tc, C.x, C.y, 250, 200); }}; break;
        }
        if (order) std::reverse(walls.begin(), walls.end());
        for (auto& f : walls) f();
        ++runs;
        auto open = test::open_ends(outlines());
        if (!open.empty()) {
            if (cf++ < 25) printf("cfg %d ta=%g tb=%g tc=%g bend=%d order=%d open=%zu\n", cfg, ta, tb, tc, bend, order, open.size());
            ++fails;
        }
    }
    printf("cfg %d fails %d\n", cfg, cf);
    }
    printf("runs %d fails %d\n", runs, fails);
}

namespace {
class WallSweepWin : public test::WallWindowTest {};
}
TEST_F(WallSweepWin, Reported) {
    for (int bend : {168, 170, 172, 173, 174, 175, 176, 178}) for (int order = 0; order < 2; ++order) {
        new_drawing(*window); set_view(); window->Figurzeichnen(); settle();
        const double a = (180 - bend) * M_PI / 180;
        const QPoint to(250 + int(std::lround(110 * std::cos(a))), 200 - int(std::lround(110 * std::sin(a))));
        if (order == 0) { wall("36.5", {70, 200}, {250, 200}); wall("11.5", {250, 200}, to); }
        else { wall("11.5", {250, 200}, to); wall("36.5", {70, 200}, {250, 200}); }
        auto all = all_outlines();
        auto open = test::open_ends(all);
        printf("bend %d order %d open %zu : %s\n", bend, order, open.size(), test::describe(all).c_str());
    }
}
TEST(WallSweepExplore, One) {
    fresh();
    state.view.view_origin = {double(state.sheet.sheet_origin_x), double(state.sheet.sheet_origin_y)};
    Pt B = at(8, 110, true);
    printf("B %g %g origin %g %g\n", B.x, B.y, state.view.view_origin.x, state.view.view_origin.y);
    place(36.5, 70, 200, 250, 200);
    place(11.5, 250, 200, B.x, B.y);
    printf("%s\n", test::describe(outlines()).c_str());
    printf("cur step %d layer %d\n", store.undo_step_current, state.layers.current_layer);
    for (int32_t p = 1; p <= store.object_count; ++p) printf("%d kind %d step %d layer %d\n", p, int(get_object_kind(p)), store.object_step[p], get_object_layer(p));
}
