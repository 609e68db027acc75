// The threads the program starts beside the one it works on: the spatial
// index's search for boxes, the store's next table chunk made ready, the
// save's writer and the redraw's bands of its preview. Where the system
// refuses a thread, the memory for one, or memory inside one, the work
// finishes on fewer threads (with the result of every thread) or the command
// stops and says so; the program goes on, and the command run again gives
// what it gives with every thread.

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <string>
#include <thread>
#include <vector>

#include "counted_allocation.h"
#include "files/drawing_reader.h"
#include "files/drawing_writer.h"
#include "mainwindow/command_guard.h"
#include "model/edits/copy_edits.h"
#include "model/edits/undo.h"
#include "model/selection/selection.h"
#include "model/settings/message_texts.h"
#include "model/state/services.h"
#include "model/state/state.h"
#include "model/store/object_store.h"
#include "model/store/spatial_index.h"
#include "platform/diagnostics.h"
#include "platform/large_block.h"
#include "platform/message.h"
#include "render/render_threads.h"
#include "test_paths.h"
#include "test_support.h"
#include "thread_start_seam.h"
#include "view_lines.h"

namespace zk {
namespace {

namespace counted = test::counted_allocation;

// How a thread the program wants is refused.
struct Refusal {
    const char* name;
    long starts = -1;             // threads started before the system refuses the rest (-1: none refused)
    bool memory_inside = false;   // every allocation of the started threads refused
};

const Refusal refusals[] = {
    {"no thread at all", 0},
    {"one thread, then none", 1},
    {"two threads, then none", 2},
    {"memory short inside the threads", -1, true},
};

class RefusedThreads : public ::testing::Test {
protected:
    void SetUp() override {
        test::reset_model();
        take_shown_messages();
        take_diagnostic_entries();
        saved_redraw = parallel_redraw;
        ASSERT_TRUE(hold_shortage_reserve());
    }
    void TearDown() override {
        end_refusal();
        parallel_redraw = saved_redraw;
        take_diagnostic_entries();
        hold_shortage_reserve();
        test::reset_model();
    }

    // Spent first: a refusal goes on as std::bad_alloc, as once the reserve is gone.
    static void begin_refusal(const Refusal& r) {
        release_shortage_reserve();
        test::refuse_thread_starts_after(r.starts);
        counted::refuse_on_other_threads(r.memory_inside);
    }
    static void end_refusal() {
        counted::refuse_on_other_threads(false);
        test::refuse_thread_starts_after(-1);
        counted::disarm();
    }

    ParallelRedraw saved_redraw;
};

// Line i of the grid: its start point, a drawing unit apart from the next.
struct GridLine {
    double x, y;
};
constexpr int grid_columns = 400;
GridLine grid_line(int i) { return {double(i % grid_columns) * 3, double(i / grid_columns) * 3}; }

// 100,000 lines and more: the index finds their boxes on several threads.
constexpr int grid_lines = 100'001;

void draw_grid() {
    begin_undo_step();
    for (int i = 0; i < grid_lines; ++i) {
        const GridLine g = grid_line(i);
        stamp_new_object(test::add_view_line(0, g.x, g.y, g.x + 1, g.y + 2));
    }
}

// The index as a pick asks it: each line is found around its own start
// point (every 61st line, and the last), and the question over all of the
// drawing finds every line once.
void expect_every_line_found(const std::string& name) {
    std::vector<int> asked;
    for (int i = 0; i < grid_lines; i += 61) asked.push_back(i);
    asked.push_back(grid_lines - 1);
    int missed = 0;
    for (const int i : asked) {
        const GridLine g = grid_line(i);
        const std::vector<int32_t>& found = spatial_candidates(g.x - 0.2, g.y - 0.2, g.x + 0.2, g.y + 0.2);
        missed += std::find(found.begin(), found.end(), int32_t(i + 1)) == found.end();
    }
    EXPECT_EQ(missed, 0) << name;
    EXPECT_EQ(spatial_candidates(-1e6, -1e6, 1e6, 1e6).size(), size_t(grid_lines)) << name;
}

// The drawing made and its index searched whole with threads refused: every
// line is there and found; the threads left were all the search had.
TEST_F(RefusedThreads, TheIndexSearchAndTheStoreGrowthFinishOnFewerThreads) {
    if (std::thread::hardware_concurrency() < 2) GTEST_SKIP() << "one core: the search starts no thread";
    for (const Refusal& r : refusals) {
        test::reset_model();
        begin_refusal(r);
        // The line table grows chunk by chunk, the next made ready on a thread.
        draw_grid();
        const uint64_t builds = spatial_index_builds();
        run_guarded("Suche", [] { refresh_spatial_index(); });
        const long refused = test::thread_starts_refused();
        end_refusal();
        EXPECT_EQ(spatial_index_builds(), builds + 1) << r.name;
        if (r.starts >= 0) EXPECT_GT(refused, 0) << r.name;
        EXPECT_EQ(store.object_count, grid_lines) << r.name;
        EXPECT_EQ(take_shown_messages(), std::vector<std::string>{}) << r.name;
        EXPECT_EQ(take_diagnostic_entries().size(), 0u) << r.name;
        expect_every_line_found(r.name);
    }
}

// Every allocation of the search refused in turn on this thread (the memory
// for a helper thread among them), with the reserve spent: the search
// finishes on the threads it got, or the command stops with the sentence;
// the next search finds every line.
TEST_F(RefusedThreads, EveryStepOfTheIndexSearchRefusedFinishesOrStopsTheCommand) {
    if (std::thread::hardware_concurrency() < 2) GTEST_SKIP() << "one core: the search starts no thread";
    draw_grid();
    refresh_spatial_index();
    const auto search = [] {
        note_geometry_changed();  // a change that named nothing: searched whole
        run_guarded("Suche", [] { refresh_spatial_index(); });
    };
    constexpr long plenty = long(1) << 40;
    test::refuse_thread_starts_after(-1);
    counted::arm(plenty);
    search();
    const long steps = plenty - counted::countdown.load();
    counted::disarm();
    const long all_threads = test::threads_started();
    ASSERT_GT(all_threads, 0);
    hold_shortage_reserve();
    int stopped = 0, fewer_threads = 0;
    for (long n = 0; n < steps; ++n) {
        test::refuse_thread_starts_after(-1);
        counted::arm(n);  // the reserve's part spent
        search();
        counted::disarm();
        ASSERT_TRUE(counted::fired()) << n;
        const std::vector<std::string> shown = take_shown_messages();
        take_diagnostic_entries();
        if (shown.empty()) {
            fewer_threads += test::threads_started() < all_threads;
        } else {
            ++stopped;
            EXPECT_EQ(shown, std::vector<std::string>{msg_out_of_memory}) << n;
        }
        hold_shortage_reserve();
        refresh_spatial_index();
        expect_every_line_found("step " + std::to_string(n));
        if (HasFailure()) break;
    }
    std::printf("index search: %ld allocations, %d refusals stopped it, %d finished it on fewer threads\n", steps,
                stopped, fewer_threads);
    EXPECT_GT(fewer_threads, 0);
}

// A rebuild of the index (the scale its dimensions are laid out with
// changed) stopped halfway at any step: with the scale back as it was, the
// index is built whole again, never taken as built from the half it holds.
TEST_F(RefusedThreads, AnIndexRebuildStoppedHalfwayIsBuiltWholeNextTime) {
    draw_grid();
    // Dimensions laid out for their boxes: the scale is one of their inputs.
    services.dimension_index_box = [](int32_t, IndexReach&) { return false; };
    state.sheet.drawing_scale = 100;
    refresh_spatial_index();
    const auto rebuild_at_another_scale = [] {
        state.sheet.drawing_scale = 50;
        run_guarded("Massstab", [] { refresh_spatial_index(); });
        state.sheet.drawing_scale = 100;
    };
    constexpr long plenty = long(1) << 40;
    counted::arm(plenty);
    rebuild_at_another_scale();
    const long steps = plenty - counted::countdown.load();
    counted::disarm();
    refresh_spatial_index();
    int stopped = 0;
    for (long n = 0; n < steps; ++n) {
        counted::arm(n);  // the reserve's part spent
        rebuild_at_another_scale();
        counted::disarm();
        stopped += !take_shown_messages().empty();
        take_diagnostic_entries();
        hold_shortage_reserve();
        refresh_spatial_index();
        expect_every_line_found("step " + std::to_string(n));
        if (HasFailure()) break;
    }
    EXPECT_GT(stopped, 0);
    services.dimension_index_box = nullptr;
}

// The save of a drawing whose preview is drawn in bands on several threads
// while another thread writes the records: with threads refused, the file
// holds the bytes of a save with every thread; with memory short inside
// them, the save fails with its sentence and the old file stays. Each row
// begins with none of the threads the redraws keep, so that it asks the
// system for them.
TEST_F(RefusedThreads, TheSaveAndItsPreviewFinishOnFewerThreadsOrFailWithTheirSentence) {
    ASSERT_TRUE(read_drawing_file(std::string(ZK_FIXTURES_DIR) + "/drawings/all_kinds.zkz"));
    state.layers.layer_display_mode = 1;
    state.sheet.sheet_origin_x = -10;
    state.sheet.sheet_origin_y = -10;
    select_all();
    copy_selection_matrix(2, 4, 140, 29);
    deselect_all_quiet();
    const int32_t objects = store.object_count;
    state.ops.skip_preview_picture = 0;
    parallel_redraw.min_objects = 1;
    QTemporaryDir folder;
    const std::string path = folder.filePath("plan.zkz").toStdString();
    const auto file = [&] {
        QFile f(QString::fromStdString(path));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    parallel_redraw.threads = 6;
    ASSERT_TRUE(write_drawing_file(path));
    const QByteArray every_thread = file();
    ASSERT_FALSE(every_thread.isEmpty());
    ASSERT_GT(parallel_redraw.last_band_count, 1);
    take_shown_messages();
    for (const Refusal& r : refusals) {
        stop_redraw_threads();
        QFile::remove(QString::fromStdString(path));
        ASSERT_TRUE(QFile(QString::fromStdString(path)).open(QIODevice::WriteOnly));  // an old file, empty
        begin_refusal(r);
        set_diagnostics_echo(false);  // the bands' refused objects, recorded one by one
        const bool saved = write_drawing_file(path);
        set_diagnostics_echo(true);
        const long refused = test::thread_starts_refused();
        end_refusal();
        hold_shortage_reserve();
        const std::vector<std::string> shown = take_shown_messages();
        take_diagnostic_entries();
        if (!r.memory_inside) {
            EXPECT_GT(refused, 0) << r.name;
            EXPECT_TRUE(saved) << r.name;
            EXPECT_TRUE(file() == every_thread) << r.name;
            EXPECT_EQ(shown, std::vector<std::string>{}) << r.name;
        } else {
            // The writer takes memory for the records it writes.
            EXPECT_FALSE(saved) << r.name;
            EXPECT_TRUE(file().isEmpty()) << r.name << ": the old file stays";
            EXPECT_EQ(shown, std::vector<std::string>{"Fehler beim Speichern aufgetreten!\r\n\r\nDer Arbeitsspeicher "
                                                      "reicht nicht aus.\r\n\r\nDie bisherige Datei ist unverändert."})
                << r.name;
        }
    }
    // Saved again with every thread: the same bytes, the same drawing.
    ASSERT_TRUE(write_drawing_file(path));
    EXPECT_TRUE(file() == every_thread);
    EXPECT_EQ(take_shown_messages(), std::vector<std::string>{});
    test::reset_model();
    ASSERT_TRUE(read_drawing_file(path));
    EXPECT_EQ(store.object_count, objects);
}

// A task of the redraw that fails on any of its threads: the tasks not yet
// begun are left out and the failure arrives on the calling thread, which
// goes on.
TEST_F(RefusedThreads, ARedrawTaskThatFailsOnAnyThreadStopsTheRedrawOnTheCallingThread) {
    parallel_redraw.threads = 4;
    for (const int failing : {0, 1, 37, 199}) {
        std::atomic<int> ran{0};
        bool arrived = false;
        try {
            run_redraw_tasks(200, [&](int i) {
                if (i == failing) throw std::bad_alloc();
                ++ran;
            });
        } catch (const std::bad_alloc&) {
            arrived = true;
        }
        EXPECT_TRUE(arrived) << failing;
        EXPECT_LT(ran.load(), 200) << failing;
        // The threads serve the next redraw.
        std::atomic<int> all{0};
        run_redraw_tasks(200, [&](int) { ++all; });
        EXPECT_EQ(all.load(), 200) << failing;
    }
}

}  // namespace
}  // namespace zk
