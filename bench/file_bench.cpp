// Saving and loading a drawing of 100,000 mixed objects as a native drawing file.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>

#include "files/drawing_reader.h"
#include "files/drawing_writer.h"
#include "model/edits/creators.h"
#include "model/edits/undo.h"
#include "model/state/state.h"
#include "model/store/attributes.h"
#include "model/store/groups.h"
#include "model/store/object_store.h"
#include "model/store/spatial_index.h"
#include "platform/message.h"
#include "render/render_threads.h"
#include "symbols/symbol_file.h"

#include "creator_attributes.h"
#include "process_figures.h"

using namespace zk;

namespace {

constexpr int32_t mixed_objects = 100'000;

void fresh_drawing() {
    clear_all_objects();
    reset_object_store();
    state.sheet.sheet_width = 420;
    state.sheet.sheet_height = 297;
    state.sheet.sheet_origin_x = 4790;
    state.sheet.sheet_origin_y = 4852;
    state.layers.layer_names[1] = "Ebene 1";
    state.layers.sub_layer_names[1][1] = "Unterebene 1";
    state.layers.layer_names[2] = "Ebene 2";
    state.layers.sub_layer_names[2][1] = "Unterebene 1";
    state.layers.current_layer = 1;
    state.layers.current_sub_layer = 1;
    // Every layer and sub-layer shown, so that the preview draws the whole
    // drawing whichever layer the last object was made on.
    state.layers.layer_display_mode = 1;
    state.layers.sub_layer_display_modes[1] = 1;
    state.layers.sub_layer_display_modes[2] = 1;
    state.attributes.current_line_style = 1;
    state.attributes.current_pen = 2;
}

// Per ten objects: five lines, two arcs, a polygon of six points, a text and
// a Bezier curve, on two layers in three colours.
void make_drawing() {
    fresh_drawing();
    begin_undo_step();
    for (int32_t i = 0; i < mixed_objects; ++i) {
        const double x = 4800 + (i % 400), y = 4860 + (i / 400) % 280;
        state.layers.current_layer = uint8_t(1 + (i / 1000) % 2);
        state.attributes.current_colour = TColor((i / 100) % 3) * 0x40;
        int32_t p = 0;
        switch (i % 10) {
            case 0:
            case 1:
            case 2:
            case 3:
            case 4: p = add_line_object(bench::line_in(state.attributes.current_colour), x, y, x + 5, y + 2.5); break;
            case 5:
            case 6:
                p = add_arc_object(bench::current_in(state.attributes.current_colour), x, y, 3, 2, 0, 270, 0);
                break;
            case 7:
                store.point_count = 0;
                for (int k = 0; k < 6; ++k) point_buffer_append(x + k, y + (k % 2) * 3);
                p = add_polygon_object(current_object_attributes());
                break;
            case 8:
                p = add_text_object(bench::current_in(state.attributes.current_colour), "Raum 1.01", "Arial", x, y,
                                    3.5f, 0, 0, {});
                break;
            default:
                p = add_bezier_object(bench::current_in(state.attributes.current_colour), {x, y}, {x + 1, y + 3},
                                      {x + 2, y + 3}, {x + 3, y});
        }
        stamp_new_object(p);
    }
}

struct Measured {
    double save_s = 0, load_s = 0;
    size_t bytes = 0;
};

// With `shown`, the drawing's spatial index is in step before the save, as
// the window's redraw after every edit leaves it; else the save's preview
// builds it.
Measured save_and_load(const std::string& path, bool shown) {
    Measured m;
    make_drawing();
    if (shown) refresh_spatial_index();
    const auto t0 = std::chrono::steady_clock::now();
    if (!write_drawing_file(path)) std::fprintf(stderr, "save failed\n");
    const auto t1 = std::chrono::steady_clock::now();
    m.bytes = size_t(QFile(QString::fromStdString(path)).size());
    fresh_drawing();
    const auto t2 = std::chrono::steady_clock::now();
    if (!read_drawing_file(path)) std::fprintf(stderr, "load failed\n");
    const auto t3 = std::chrono::steady_clock::now();
    if (store.object_count != mixed_objects) std::fprintf(stderr, "loaded %d objects\n", store.object_count);
    m.save_s = std::chrono::duration<double>(t1 - t0).count();
    m.load_s = std::chrono::duration<double>(t3 - t2).count();
    return m;
}

std::string bench_path() {
    static QTemporaryDir dir;
    return dir.filePath("bench.zkz").toStdString();
}

void BM_SaveDrawing(benchmark::State& st) {
    make_drawing();
    for (auto _ : st) write_drawing_file(bench_path());
    st.SetItemsProcessed(st.iterations() * mixed_objects);
}
BENCHMARK(BM_SaveDrawing)->Unit(benchmark::kMillisecond);

void BM_LoadDrawing(benchmark::State& st) {
    make_drawing();
    write_drawing_file(bench_path());
    for (auto _ : st) {
        st.PauseTiming();
        fresh_drawing();
        st.ResumeTiming();
        read_drawing_file(bench_path());
    }
    st.SetItemsProcessed(st.iterations() * mixed_objects);
}
BENCHMARK(BM_LoadDrawing)->Unit(benchmark::kMillisecond);

// The same drawing as a symbol file inserted (as "Laden" and Ctrl+V read it).
void BM_InsertSymbol(benchmark::State& st) {
    make_drawing();
    for (int32_t p = 1; p <= store.object_count; ++p)
        set_object_selected(p, 1);
    const std::string bytes = symbol_bytes_of_selection(100);
    for (auto _ : st) {
        st.PauseTiming();
        fresh_drawing();
        begin_undo_step();
        st.ResumeTiming();
        benchmark::DoNotOptimize(insert_symbol_bytes(bytes, ".ZKS").objects_created);
        st.PauseTiming();
        end_undo_step(store.undo_step_current);
        st.ResumeTiming();
    }
    st.SetItemsProcessed(st.iterations() * mixed_objects);
}
BENCHMARK(BM_InsertSymbol)->Unit(benchmark::kMillisecond);

void BM_SaveRecords(benchmark::State& st) {
    make_drawing();
    state.ops.skip_preview_picture = 1;
    for (auto _ : st) write_drawing_file(bench_path());
    state.ops.skip_preview_picture = 0;
    st.SetItemsProcessed(st.iterations() * mixed_objects);
}
BENCHMARK(BM_SaveRecords)->Unit(benchmark::kMillisecond);

// threads: 1 draws on the calling thread alone, 0 on one thread per core.
// The CPU time is that of every thread.
void BM_PreviewPicture(benchmark::State& st) {
    make_drawing();
    const ParallelRedraw saved = parallel_redraw;
    parallel_redraw.threads = int(st.range(0));
    for (auto _ : st) benchmark::DoNotOptimize(render_preview_picture());
    parallel_redraw = saved;
    st.SetItemsProcessed(st.iterations() * mixed_objects);
}
BENCHMARK(BM_PreviewPicture)->ArgName("threads")->Arg(1)->Arg(0)->MeasureProcessCPUTime()->UseRealTime()->Unit(benchmark::kMillisecond);

// A damaged file: groups nested `depth` deep, none closed, ten lines in
// each. The reader closes them all and gives each its box.
double read_open_groups_s(int depth) {
    fresh_drawing();
    state.ops.skip_preview_picture = 1;
    begin_undo_step();
    for (int g = 0; g < depth; ++g) {
        state.selection.selection_box = TBox{};
        stamp_new_object(insert_group_start());
        for (int k = 0; k < 10; ++k) {
            const double x = 4800 + g % 300, y = 4860 + k;
            stamp_new_object(add_line_object(bench::line_in(0), x, y, x + 5, y + 2));
        }
    }
    write_drawing_file(bench_path());
    state.ops.skip_preview_picture = 0;
    double best = 1e9;
    for (int round = 0; round < 3; ++round) {
        fresh_drawing();
        const auto t0 = std::chrono::steady_clock::now();
        read_drawing_file(bench_path());
        best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
    }
    if (store.object_count != depth * 12) std::fprintf(stderr, "read %d objects\n", store.object_count);
    return best;
}

// A drawing file whose one text carries 50 MB of rest in its addition (100
// MB of file): the time its reading takes, and how far the resident memory
// rises above what it was before (the text itself included).
void read_long_addition(double& seconds, double& peak_rise_mb) {
    QTemporaryDir dir;
    const std::string path = dir.filePath("addition.zkz").toStdString();
    {
        fresh_drawing();
        state.ops.skip_preview_picture = 1;
        begin_undo_step();
        stamp_new_object(add_text_object(bench::current_in(0), std::string(300, 'a'), "Arial", 4800, 4900, 3.5f, 0, 0,
                                         TextStyleBytes{}));
        int failed = 0;
        std::string bytes = encode_drawing(failed);
        state.ops.skip_preview_picture = 0;
        const size_t at = bytes.find("~0,1,0,") + 7, dot = bytes.find('.', at);
        std::string halves;
        halves.reserve(size_t(100) << 20);
        while (halves.size() < (size_t(100) << 20)) halves += "61";
        bytes.replace(at, dot - at, halves);
        QFile f(QString::fromStdString(path));
        f.open(QIODevice::WriteOnly | QIODevice::Truncate);
        f.write(bytes.data(), qint64(bytes.size()));
    }
    fresh_drawing();
    // The peak starts again from what is resident now.
    if (QFile clear("/proc/self/clear_refs"); clear.open(QIODevice::WriteOnly)) clear.write("5");
    const double before = bench::status_mb("VmRSS:");
    const auto t0 = std::chrono::steady_clock::now();
    read_drawing_file(path);
    seconds = bench::seconds_since(t0);
    peak_rise_mb = bench::status_mb("VmHWM:") - before;
    fresh_drawing();
}

// The figures the goals speak of: the best of five rounds.
void print_figures() {
    Measured best, cold;
    best.save_s = best.load_s = cold.save_s = 1e9;
    for (int round = 0; round < 5; ++round) {
        const Measured m = save_and_load(bench_path(), true);
        best.save_s = std::min(best.save_s, m.save_s);
        best.load_s = std::min(best.load_s, m.load_s);
        best.bytes = m.bytes;
        cold.save_s = std::min(cold.save_s, save_and_load(bench_path(), false).save_s);
    }
    std::printf("figure: file_save_objects_per_s = %.0f objects/s (the drawing shown: its index in step)\n",
                mixed_objects / best.save_s);
    std::printf("figure: file_save_unshown_objects_per_s = %.0f objects/s (the save builds the index)\n",
                mixed_objects / cold.save_s);
    // The parts of a save: the preview picture drawn, and the records written.
    make_drawing();
    refresh_spatial_index();
    double preview_s = 1e9, records_s = 1e9;
    for (int round = 0; round < 3; ++round) {
        auto t0 = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(render_preview_picture());
        preview_s = std::min(preview_s, std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
        state.ops.skip_preview_picture = 1;
        t0 = std::chrono::steady_clock::now();
        write_drawing_file(bench_path());
        records_s = std::min(records_s, std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
        state.ops.skip_preview_picture = 0;
    }
    std::printf("figure: file_save_preview_ms = %.1f ms\n", preview_s * 1000);
    std::printf("figure: file_save_records_objects_per_s = %.0f objects/s (the save without its preview)\n",
                mixed_objects / records_s);
    std::printf("figure: file_load_objects_per_s = %.0f objects/s\n", mixed_objects / best.load_s);
    std::printf("figure: file_bytes_per_object = %.1f bytes\n", double(best.bytes) / mixed_objects);
    std::printf("figure: file_load_open_groups_ms = %.1f ms (a damaged file: 2,000 groups nested, none closed)\n",
                read_open_groups_s(2000) * 1000);
    std::printf("goal: file_save_objects_per_s >= 3000000\n");
    std::printf("goal: file_load_objects_per_s >= 1000000\n");
}

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    set_message_headless(true);
    // Measured first, before the drawings of the benchmarks raise the memory.
    double long_s = 0, long_mb = 0;
    read_long_addition(long_s, long_mb);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    print_figures();
    std::printf("figure: file_load_100mb_addition_s = %.2f s (one text, 50 MB of rest)\n", long_s);
    std::printf("figure: file_load_100mb_addition_peak_rise_mb = %.0f MB\n", long_mb);
    return 0;
}
