// The spatial index on the mixed drawing: picks at random pixels of a
// drawing of 100,000 and of 1,000,000 objects (the larger one spread over ten
// times the area, as a plan of more rooms is), a window selection and a
// drawing of a view that each hold 1 % of the million, the index's size and
// the time of building it once.

#include <benchmark/benchmark.h>

#include <chrono>
#include <ctime>
#include <cmath>
#include <cstdio>
#include <functional>
#include <random>

#include <QGuiApplication>
#include <QImage>

#include "creator_attributes.h"
#include "empty_drawing.h"
#include "mixed_drawing.h"
#include "model/edits/creators.h"
#include "model/edits/transform_edits.h"
#include "model/edits/undo.h"
#include "model/edits/undo_commands.h"
#include "model/selection/pick_search.h"
#include "model/selection/picking.h"
#include "model/selection/selection.h"
#include "model/state/state.h"
#include "model/store/accessors.h"
#include "model/store/object_store.h"
#include "model/store/spatial_index.h"
#include "platform/qt_canvas.h"
#include "render/renderer.h"

using namespace zk;

namespace {

constexpr double extent_100k = 40000;  // drawing units on each axis
constexpr int view_pixels = 2000;      // the whole drawing fits into this many pixels

using Clock = std::chrono::steady_clock;
double ms_since(Clock::time_point t0) { return std::chrono::duration<double, std::milli>(Clock::now() - t0).count(); }

double extent_of(int32_t objects) { return extent_100k * std::sqrt(double(objects) / 100'000.0); }

void build_drawing(int32_t objects) {
    bench::start_empty_drawing();
    state.layers.layer_visible[1] = 1;
    bench::add_mixed_objects(objects, extent_of(objects), true);
    state.attributes.current_line_style = 1;
    state.view.zoom_factor = extent_of(objects) / view_pixels;
    state.tool.tool_state = 100;
    state.snap.snap_radius_px = 5;
}

// Mean microseconds of a pick at random pixels of the whole drawing.
double pick_us(int picks) {
    std::mt19937 rng(777);
    std::uniform_int_distribution<int32_t> px(0, view_pixels);
    const auto t0 = Clock::now();
    for (int i = 0; i < picks; ++i) {
        int32_t result = 0;
        find_object_at_point(current_view(), px(rng), px(rng), result);
        benchmark::DoNotOptimize(result);
    }
    const double us = ms_since(t0) * 1000 / picks;
    deselect_all_quiet();
    return us;
}

// A square of a tenth of each side, in the middle: 1 % of the drawing.
struct Tenth {
    double x0, y0, side;  // drawing units
};
Tenth middle_tenth(int32_t objects) {
    const double e = extent_of(objects);
    return {e * 0.45, e * 0.45, e * 0.1};
}

double window_select_ms(int32_t objects, int32_t& selected) {
    const Tenth t = middle_tenth(objects);
    const ViewTransform v = current_view();
    const auto t0 = Clock::now();
    select_objects_in_window(v, (t.x0 - v.origin_x) / v.zoom, (t.y0 - v.origin_y) / v.zoom,
                             (t.x0 + t.side - v.origin_x) / v.zoom, (t.y0 + t.side - v.origin_y) / v.zoom);
    const double ms = ms_since(t0);
    selected = 0;
    for (int32_t p = 1; p <= store.object_count; ++p) selected += is_object_selected(p) ? 1 : 0;
    deselect_all_quiet();
    return ms;
}

double render_zoomed_ms(int32_t objects) {
    const Tenth t = middle_tenth(objects);
    constexpr int size = 1000;
    QImage image(size, size, QImage::Format_RGB32);
    const ViewTransform v{t.side / size, t.x0, t.y0};
    double best = 1e300;
    for (int i = 0; i < 5; ++i) {
        image.fill(Qt::white);
        QtCanvas canvas(image, DrawTarget::back_buffer);
        const auto t0 = Clock::now();
        RenderContext rc(canvas, v, size, size, {0, 0, size, size}, 100);
        draw_objects(rc, 0, store.object_count);
        best = std::min(best, ms_since(t0));
    }
    return best;
}

// ---- the alternative measured against the grid: a packed R-tree (sort-tile-
// recursive, 16 entries a node) over the same boxes, asked the same questions.
struct PackedRTree {
    struct Node {
        IndexBox box;
        int32_t first, count;  // children: nodes of the level below, or items on the leaf level
    };
    std::vector<std::pair<IndexBox, int32_t>> items;
    std::vector<std::vector<Node>> levels;  // levels[0]: leaves

    static IndexBox unite(const IndexBox& a, const IndexBox& b) {
        return {std::min(a.min_x, b.min_x), std::min(a.min_y, b.min_y), std::max(a.max_x, b.max_x),
                std::max(a.max_y, b.max_y)};
    }
    template <class T, class BoxOf>
    static std::vector<Node> pack(std::vector<T>& v, BoxOf box_of) {
        constexpr size_t fan = 16;
        const auto cx = [&](const T& t) { return box_of(t).min_x + box_of(t).max_x; };
        const auto cy = [&](const T& t) { return box_of(t).min_y + box_of(t).max_y; };
        std::sort(v.begin(), v.end(), [&](const T& a, const T& b) { return cx(a) < cx(b); });
        const size_t nodes = (v.size() + fan - 1) / fan;
        const size_t slices = size_t(std::ceil(std::sqrt(double(nodes))));
        const size_t per_slice = slices * fan;
        for (size_t i = 0; i < v.size(); i += per_slice)
            std::sort(v.begin() + long(i), v.begin() + long(std::min(v.size(), i + per_slice)),
                      [&](const T& a, const T& b) { return cy(a) < cy(b); });
        std::vector<Node> out;
        for (size_t i = 0; i < v.size(); i += fan) {
            Node n{box_of(v[i]), int32_t(i), int32_t(std::min(fan, v.size() - i))};
            for (size_t k = i + 1; k < i + size_t(n.count); ++k) n.box = unite(n.box, box_of(v[k]));
            out.push_back(n);
        }
        return out;
    }
    void build() {
        items.clear();
        levels.clear();
        for (int32_t p = 1; p <= store.object_count; ++p) {
            IndexBox b;
            if (index_box_of(p, b) == IndexPlace::boxed) items.push_back({b, p});
        }
        levels.push_back(pack(items, [](const std::pair<IndexBox, int32_t>& t) { return t.first; }));
        while (levels.back().size() > 1) {
            std::vector<Node> below = levels.back();
            levels.push_back(pack(below, [](const Node& n) { return n.box; }));
            levels[levels.size() - 2] = below;  // packed in the order the parents point to
        }
    }
    void query(const IndexBox& q, std::vector<int32_t>& out) const {
        out.clear();
        std::vector<std::pair<size_t, int32_t>> stack;  // level, node
        for (int32_t i = 0; i < int32_t(levels.back().size()); ++i) stack.push_back({levels.size() - 1, i});
        while (!stack.empty()) {
            const auto [level, i] = stack.back();
            stack.pop_back();
            const Node& n = levels[level][size_t(i)];
            if (!n.box.meets(q)) continue;
            for (int32_t k = n.first; k < n.first + n.count; ++k) {
                if (level == 0) {
                    if (items[size_t(k)].first.meets(q)) out.push_back(items[size_t(k)].second);
                } else {
                    stack.push_back({level - 1, k});
                }
            }
        }
        std::sort(out.begin(), out.end());
    }
    double bytes() const {
        double b = double(items.capacity() * sizeof(items[0]));
        for (const auto& l : levels) b += double(l.capacity() * sizeof(Node));
        return b;
    }
};

void compare_with_rtree() {
    PackedRTree tree;
    auto t0 = Clock::now();
    tree.build();
    const double build_ms = ms_since(t0);
    const ViewTransform v = current_view();
    const double reach = v.units(7);
    std::mt19937 rng(5);
    std::uniform_real_distribution<double> at(0, extent_of(store.object_count));
    std::vector<TPointD> points(20000);
    for (TPointD& q : points) q = {at(rng), at(rng)};
    std::vector<int32_t> out;
    size_t total_tree = 0, total_grid = 0;
    t0 = Clock::now();
    for (const TPointD& q : points) {
        tree.query(outward_index_box(q.x - reach, q.y - reach, q.x + reach, q.y + reach), out);
        total_tree += out.size();
    }
    const double tree_us = ms_since(t0) * 1000 / double(points.size());
    t0 = Clock::now();
    for (const TPointD& q : points)
        total_grid += spatial_candidates(q.x - reach, q.y - reach, q.x + reach, q.y + reach).size();
    const double grid_us = ms_since(t0) * 1000 / double(points.size());
    const Tenth t = middle_tenth(store.object_count);
    t0 = Clock::now();
    tree.query(outward_index_box(t.x0, t.y0, t.x0 + t.side, t.y0 + t.side), out);
    const double tree_window_ms = ms_since(t0);
    t0 = Clock::now();
    const size_t grid_window = spatial_candidates(t.x0, t.y0, t.x0 + t.side, t.y0 + t.side).size();
    const double grid_window_ms = ms_since(t0);
    std::printf("figure: rtree_build_ms_1m = %.1f ms (boxes computed again inside)\n", build_ms);
    std::printf("figure: rtree_point_query_us_1m = %.2f us (grid %.2f us; %zu and %zu candidates)\n", tree_us,
                grid_us, total_tree, total_grid);
    std::printf("figure: rtree_window_query_ms_1m = %.2f ms (grid %.2f ms; %zu and %zu candidates)\n",
                tree_window_ms, grid_window_ms, out.size(), grid_window);
    std::printf("figure: rtree_bytes_per_object = %.1f bytes (grid index in all %.1f)\n",
                tree.bytes() / store.object_count, spatial_index_bytes() / store.object_count);
}

// The processor time of this thread: on a machine shared with other work
// the wall time of a few milliseconds says more of the others than of us.
double thread_cpu_ms() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1000 + double(t.tv_nsec) / 1e6;
}
double last_pick_cpu_ms = 0;

// One pick at a random pixel, the index brought in step first: the time of both.
double one_pick_us(std::mt19937& rng) {
    std::uniform_int_distribution<int32_t> px(0, view_pixels);
    const int32_t x = px(rng), y = px(rng);
    const double cpu0 = thread_cpu_ms();
    const auto t0 = Clock::now();
    int32_t result = 0;
    find_object_at_point(current_view(), x, y, result);
    benchmark::DoNotOptimize(result);
    const double us = ms_since(t0) * 1000;
    last_pick_cpu_ms = thread_cpu_ms() - cpu0;
    deselect_all_quiet();
    return us;
}

// A line drawn into the drawing, then a pick: mean of several.
double update_after_line_us() {
    std::mt19937 rng(31);
    std::uniform_real_distribution<double> at(0, extent_of(store.object_count));
    refresh_spatial_index();
    double sum = 0;
    constexpr int rounds = 20;
    for (int i = 0; i < rounds; ++i) {
        const double x = at(rng), y = at(rng);
        stamp_new_object(add_line_object(bench::line_in(0), x, y, x + 40, y + 25));
        sum += one_pick_us(rng);
    }
    return sum / rounds;
}

// Every hundredth object moved by the geometry setters (as a drag preview
// moves them), then a pick.
double update_after_setter_move_ms() {
    std::mt19937 rng(32);
    refresh_spatial_index();
    for (int32_t p = 1; p <= store.object_count; p += 100) {
        double x1, y1, x2, y2;
        if (get_line_points(p, x1, y1, x2, y2)) set_line_points(p, x1 + 300, y1 + 200, x2 + 300, y2 + 200);
        else if (get_object_kind(p) == kind_arc) {
            const tbogendaten* a = record_at<tbogendaten>(p);
            set_arc_geometry(p, a->centre_x + 300, a->centre_y + 200, a->radius_x, a->radius_y, a->start_angle,
                             a->end_angle, a->rotation);
        }
    }
    return one_pick_us(rng) / 1000;
}

// Every hundredth object selected and moved by the command (with its undo
// copies), then a pick.
double update_after_move_1pct_ms() {
    std::mt19937 rng(33);
    refresh_spatial_index();
    for (int32_t p = 1; p <= store.object_count; p += 100) set_object_selected(p, 1);
    state.selection.something_selected = 1;
    edit_move_selection(300, 200);
    deselect_all_quiet();
    return one_pick_us(rng) / 1000;
}

// The commands below, each followed by a pick that brings the index in
// step: the time of that pick (the index's part) and of the command itself,
// the mean of several rounds, and whether any rebuilt the index.
struct Timed {
    double update_ms = 0, command_ms = 0, update_cpu_ms = 0;
};
struct Update {
    Timed move, undo, del, purge;
    uint64_t rebuilds = 0;
};

void time_command(Timed& t, int rounds, const std::function<void()>& command, std::mt19937& rng) {
    const auto t0 = Clock::now();
    command();
    deselect_all_quiet();
    t.command_ms += ms_since(t0) / rounds;
    t.update_ms += one_pick_us(rng) / 1000 / rounds;
    t.update_cpu_ms += last_pick_cpu_ms / rounds;
}

Update update_after_commands() {
    std::mt19937 rng(34);
    std::uniform_int_distribution<int32_t> middle(store.object_count / 4, store.object_count * 3 / 4);
    refresh_spatial_index();
    const uint64_t builds = spatial_index_builds();
    Update u;
    constexpr int rounds = 5;
    const auto select_some = [&](int count) {
        for (int i = 0; i < count;) {
            const int32_t p = middle(rng);
            if (is_object_live(p)) set_object_selected(p, 1), ++i;
        }
        state.selection.something_selected = 1;
    };
    for (int i = 0; i < rounds; ++i) {
        // One object amid the drawing order moved: its undo copy goes in after it.
        time_command(u.move, rounds, [&] {
            select_some(1);
            edit_move_selection(300, 200);
        }, rng);
        time_command(u.undo, rounds, [] { undo_step(); }, rng);
        // The delete command: a hundred objects out of the drawing, kept for undo.
        time_command(u.del, rounds, [&] {
            select_some(100);
            delete_selection_undoably();
        }, rng);
        // A hundred runs of objects taken out of the store, positions closing up.
        time_command(u.purge, rounds, [&] {
            select_some(100);
            delete_selected_objects();
        }, rng);
    }
    u.rebuilds = spatial_index_builds() - builds;
    return u;
}

// Every tenth group gets a member on layer 2, which is protected: picks
// and commands meet closed groups (the display shows every layer).
void close_some_groups() {
    int32_t groups = 0;
    for (int32_t p = 1; p < store.object_count; ++p) {
        if (get_object_kind(p) != kind_group_start || groups++ % 10 != 0) continue;
        if (TLineData* r = record_at<TLineData>(p + 1)) r->layer = 2;
    }
    state.layers.layer_display_mode = 1;
    state.layers.layer_protect[2][0] = 1;
    note_geometry_changed();
    refresh_spatial_index();
}

// The same groups closed the fifth way instead: their member on layer 2
// moves to its second sub-layer, which the display leaves out (layer 2
// shows only its active first one, as every new layer does).
void hide_the_closed_members_sub_layer() {
    int32_t groups = 0;
    for (int32_t p = 1; p < store.object_count; ++p) {
        if (get_object_kind(p) != kind_group_start || groups++ % 10 != 0) continue;
        if (TLineData* r = record_at<TLineData>(p + 1); r && r->layer == 2) r->sub_layer = 2;
    }
    state.layers.layer_protect[2][0] = 0;
    state.layers.layer_active_sub_layer[2] = 1;
    state.layers.sub_layer_display_modes[2] = 0;
    note_geometry_changed();
    refresh_spatial_index();
}

void BM_Pick1M(benchmark::State& st) {
    std::mt19937 rng(99);
    std::uniform_int_distribution<int32_t> px(0, view_pixels);
    for (auto _ : st) {
        int32_t result = 0;
        find_object_at_point(current_view(), px(rng), px(rng), result);
        benchmark::DoNotOptimize(result);
    }
    deselect_all_quiet();
}
BENCHMARK(BM_Pick1M)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);

    build_drawing(100'000);
    auto t0 = Clock::now();
    refresh_spatial_index();
    const double build_100k = ms_since(t0);
    const double pick_100k = pick_us(2000);

    build_drawing(1'000'000);
    std::printf("objects: %d\n", store.object_count);
    t0 = Clock::now();
    refresh_spatial_index();
    const double build_1m = ms_since(t0);
    const double bytes = spatial_index_bytes() / store.object_count;

    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    const double pick_1m = pick_us(2000);
    int32_t selected = 0;
    double window_ms = 1e300;
    for (int i = 0; i < 5; ++i) window_ms = std::min(window_ms, window_select_ms(1'000'000, selected));
    const double render_ms = render_zoomed_ms(1'000'000);
    // The index's own part of both: the candidates of the window.
    const Tenth t = middle_tenth(1'000'000);
    auto t1 = Clock::now();
    const size_t found = spatial_candidates(t.x0, t.y0, t.x0 + t.side, t.y0 + t.side).size();
    const double candidates_ms = ms_since(t1);
    t1 = Clock::now();
    const size_t with_groups =
        with_enclosing_groups(spatial_candidates(t.x0, t.y0, t.x0 + t.side, t.y0 + t.side), true).size();
    const double groups_ms = ms_since(t1);
    std::printf("window candidates: %zu in %.2f ms, with groups %zu in %.2f ms\n", found, candidates_ms, with_groups,
                groups_ms);

    compare_with_rtree();
    const uint64_t builds_before = spatial_index_builds();
    const double after_line_us = update_after_line_us();
    const uint64_t builds_after_lines = spatial_index_builds() - builds_before;
    const double after_setter_move_ms = update_after_setter_move_ms();
    const double after_move_1pct_ms = update_after_move_1pct_ms();
    const Update update = update_after_commands();
    std::printf("figure: pick_us = %.1f us\n", pick_100k);
    std::printf("figure: pick_us_1m = %.1f us\n", pick_1m);
    std::printf("figure: window_select_ms_1m = %.2f ms\n", window_ms);
    std::printf("figure: window_selected_objects_1m = %d objects\n", selected);
    std::printf("figure: render_zoomed_ms_1m = %.2f ms\n", render_ms);
    std::printf("figure: index_bytes_per_object = %.1f bytes\n", bytes);
    std::printf("figure: index_build_ms = %.1f ms\n", build_100k);
    std::printf("figure: index_build_ms_1m = %.1f ms\n", build_1m);
    std::printf("figure: index_update_after_line_us_1m = %.1f us (%llu rebuilds in 20 lines)\n", after_line_us,
                static_cast<unsigned long long>(builds_after_lines));
    std::printf("figure: index_update_after_setter_move_ms_1m = %.2f ms\n", after_setter_move_ms);
    std::printf("figure: index_update_after_move_1pct_ms_1m = %.2f ms\n", after_move_1pct_ms);
    const std::pair<const char*, const Timed*> updates[] = {
        {"move", &update.move}, {"undo", &update.undo}, {"delete", &update.del}, {"removal_of_runs", &update.purge}};
    for (const auto& [name, t] : updates) {
        std::printf("figure: index_update_after_%s_ms_1m = %.2f ms (the command itself %.1f ms)\n", name,
                    t->update_ms, t->command_ms);
        std::printf("figure: index_update_after_%s_cpu_ms_1m = %.2f ms (processor time of the pick)\n", name,
                    t->update_cpu_ms);
    }
    std::printf("figure: index_rebuilds_in_the_updates = %llu\n", static_cast<unsigned long long>(update.rebuilds));
    close_some_groups();
    const Update closed = update_after_commands();
    const std::pair<const char*, const Timed*> closed_updates[] = {
        {"move", &closed.move}, {"undo", &closed.undo}, {"delete", &closed.del}};
    for (const auto& [name, t] : closed_updates) {
        std::printf("figure: index_update_after_%s_closed_layer_ms_1m = %.2f ms (the command itself %.1f ms)\n", name,
                    t->update_ms, t->command_ms);
        std::printf("figure: index_update_after_%s_closed_layer_cpu_ms_1m = %.2f ms\n", name, t->update_cpu_ms);
    }
    hide_the_closed_members_sub_layer();
    const Update hidden = update_after_commands();
    const std::pair<const char*, const Timed*> hidden_updates[] = {
        {"move", &hidden.move}, {"undo", &hidden.undo}, {"delete", &hidden.del}};
    for (const auto& [name, t] : hidden_updates) {
        std::printf("figure: index_update_after_%s_hidden_sub_layer_ms_1m = %.2f ms (the command itself %.1f ms)\n",
                    name, t->update_ms, t->command_ms);
        std::printf("figure: index_update_after_%s_hidden_sub_layer_cpu_ms_1m = %.2f ms\n", name, t->update_cpu_ms);
    }
    std::printf("goal: pick_us <= 50\n");
    std::printf("goal: pick_us_1m <= 200\n");
    std::printf("goal: window_select_ms_1m <= 10\n");
    std::printf("goal: render_zoomed_ms_1m <= 20\n");
    std::printf("goal: index_bytes_per_object <= 40\n");
    std::printf("goal: index_update_after_line_us_1m <= 1000\n");
    std::printf("goal: index_update_after_move_ms_1m <= 5\n");
    std::printf("goal: index_update_after_undo_ms_1m <= 5\n");
    std::printf("goal: index_update_after_delete_ms_1m <= 5\n");
    std::printf("goal: index_update_after_move_closed_layer_ms_1m <= 5\n");
    std::printf("goal: index_update_after_undo_closed_layer_ms_1m <= 5\n");
    std::printf("goal: index_update_after_delete_closed_layer_ms_1m <= 5\n");
    std::printf("goal: index_update_after_move_hidden_sub_layer_ms_1m <= 5\n");
    std::printf("goal: index_update_after_undo_hidden_sub_layer_ms_1m <= 5\n");
    std::printf("goal: index_update_after_delete_hidden_sub_layer_ms_1m <= 5\n");
    return 0;
}
