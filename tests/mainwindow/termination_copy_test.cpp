// The emergency copy at an end the program did not choose: it holds every
// edit the user finished, saved or not, and takes back only an edit that was
// under way. A real std::terminate() or a fatal signal, on the interface
// thread or on another one, writes it once, whole, and always from the
// interface thread; the program then ends with the signal's own status.

#include <gtest/gtest.h>

#include <QAction>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <pthread.h>
#include <sys/resource.h>

#include <array>
#include <csignal>
#include <cstdio>
#include <exception>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "files/drawing_reader.h"
#include "main_window_fixture.h"
#include "mainwindow/command_guard.h"
#include "model/edits/creators.h"
#include "model/edits/edit_scope.h"
#include "model/edits/transform_edits.h"
#include "model/selection/extents.h"
#include "model/selection/selection.h"
#include "model/store/accessors.h"
#include "platform/diagnostics.h"
#include "platform/large_block.h"
#include "view_lines.h"

namespace zk {
namespace {

using Line = std::array<double, 4>;

// The live lines of the drawing, in drawing order.
std::vector<Line> live_lines() {
    std::vector<Line> out;
    for (int32_t p = 1; p <= store.object_count; ++p) {
        if (!is_object_live(p) || get_object_kind(p) != kind_line) continue;
        Line l{};
        if (get_line_points(p, l[0], l[1], l[2], l[3])) out.push_back(l);
    }
    return out;
}

// The lines of a drawing file, read into a fresh store.
std::vector<Line> lines_of_file(const std::string& path) {
    test::reset_model();
    if (!read_drawing_file(path)) return {{-1, -1, -1, -1}};
    take_shown_messages();
    return live_lines();
}

void add_line(double x1, double y1, double x2, double y2) {
    EditScope scope(EditKind::new_objects);
    stamp_new_object(test::add_view_line(0, x1, y1, x2, y2));
}

// The drawing the user starts from and saves: three lines.
void draw_the_plan() {
    add_line(10, 10, 50, 40);
    add_line(60, 10, 90, 40);
    add_line(10, 60, 90, 60);
}

void select_line(int32_t which) {
    deselect_all_quiet();
    int32_t n = 0;
    for (int32_t p = 1; p <= store.object_count; ++p)
        if (is_object_live(p) && get_object_kind(p) == kind_line && ++n == which) set_object_selected(p, 1);
    compute_selection_extents();
}

// The user's edits after the save, each a finished command: a new line, a
// move of the first line (an edit in place), the second line deleted.
void edit(int which, TFenster& window) {
    switch (which) {
        case 0: add_line(20, 80, 70, 90); break;
        case 1:
            select_line(1);
            ASSERT_TRUE(edit_move_selection(5, 7));
            break;
        case 2: {
            select_line(2);
            QAction* remove = window.action("MarkiertenBereich1");
            ASSERT_NE(remove, nullptr);
            remove->setEnabled(true);
            remove->trigger();
            break;
        }
        default: FAIL() << which;
    }
}

// ---- the copy holds every finished edit

// What is under way when the end comes.
enum class UnderWay { nothing, a_new_line, a_change_of_the_tables };

struct Unsaved {
    const char* name;
    int finished;         // edits finished after the save
    UnderWay under_way;   // one more, still under way at the end
};

void PrintTo(const Unsaved& u, std::ostream* os) { *os << u.name; }

class TerminationCopyHolds : public test::MainWindowTest, public ::testing::WithParamInterface<Unsaved> {
protected:
    void TearDown() override {
        take_diagnostic_entries();
        hold_memory_reserve();
        MainWindowTest::TearDown();
    }
};

TEST_P(TerminationCopyHolds, EveryFinishedEdit) {
    const Unsaved u = GetParam();
    ASSERT_NE(start_shared(), nullptr);
    int closed = 0;
    services.close_program = [&closed] { ++closed; };
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const std::string plan = from_qstring(folder.path()) + "/plan.ZKZ";
    draw_the_plan();
    script_file_dialog_answers({plan});
    window->action("Sichernunter1")->trigger();
    take_file_dialog_requests();
    for (int i = 0; i < u.finished; ++i) edit(i, *window);
    take_shown_messages();
    const std::vector<Line> finished = live_lines();
    ASSERT_EQ(finished.size(), size_t(3 + (u.finished >= 1) - (u.finished >= 3)));

    const std::string copy = from_qstring(folder.path()) + "/Notsicherung.zkz";
    const std::string layer_1 = state.layers.layer_names[1];
    const double scale = state.sheet.drawing_scale;
    if (u.under_way != UnderWay::nothing) {
        // The end comes while a command has its step open: a new line, or
        // a layer renamed, a layer made and the scale changed with one.
        const bool tables = u.under_way == UnderWay::a_change_of_the_tables;
        EditScope scope(EditKind::new_objects, true, tables ? Tables::kept : Tables::untouched);
        if (tables) {
            state.layers.layer_names[1] = "Moebel";
            state.layers.layer_names[2] = "Elektro";
            state.sheet.drawing_scale = scale / 2;
        }
        stamp_new_object(test::add_view_line(0, 1, 1, 99, 99));
        EXPECT_TRUE(write_termination_copy());
    } else {
        EXPECT_TRUE(write_termination_copy());
    }
    EXPECT_EQ(closed, 1);
    EXPECT_EQ(take_shown_messages(),
              std::vector<std::string>{"Schwerwiegender Systemfehler! Der Plan wird unter " + copy +
                                       " gespeichert und das Programm beendet!"});
    EXPECT_EQ(lines_of_file(copy), finished);
    // The copy's tables are the finished drawing's.
    EXPECT_EQ(state.layers.layer_names[1], layer_1);
    EXPECT_EQ(state.layers.layer_names[2], "");
    EXPECT_EQ(state.sheet.drawing_scale, scale);
}

INSTANTIATE_TEST_SUITE_P(Edits, TerminationCopyHolds,
                         ::testing::Values(Unsaved{"none_unsaved", 0, UnderWay::nothing},
                                           Unsaved{"one_unsaved", 1, UnderWay::nothing},
                                           Unsaved{"three_unsaved", 3, UnderWay::nothing},
                                           Unsaved{"three_unsaved_and_one_under_way", 3, UnderWay::a_new_line},
                                           Unsaved{"one_unsaved_and_a_change_of_the_tables_under_way", 1,
                                                   UnderWay::a_change_of_the_tables}),
                         [](const ::testing::TestParamInfo<Unsaved>& info) { return std::string(info.param.name); });

// ---- real ends, in a process of their own

// The folder a death test's child works in: made by the test, and named to
// the child through the environment, since the child runs the test again
// from its start.
class SharedFolder {
public:
    SharedFolder() {
        path_ = qEnvironmentVariable(key);
        if (!path_.isEmpty()) return;
        made_ = std::make_unique<QTemporaryDir>();
        path_ = made_->path();
        qputenv(key, path_.toUtf8());
    }
    ~SharedFolder() {
        if (made_) qunsetenv(key);
    }
    std::string file(const char* leaf) const { return from_qstring(path_) + "/" + leaf; }

private:
    static constexpr const char* key = "ZK_TEST_TERMINATION_FOLDER";
    QString path_;
    std::unique_ptr<QTemporaryDir> made_;
};

// How the program ends in the child.
enum class End { terminate, segv, fpe, bus, ill };
enum class Where { interface_thread, worker_thread };

struct FatalEnd {
    const char* name;
    End end;
    Where where;
    int status;  // the signal the program ends with
    // Right after the copy is written, the program fails again (another
    // std::terminate, or a second fatal signal).
    bool second_fault = false;
};

void PrintTo(const FatalEnd& f, std::ostream* os) { *os << f.name; }

void end_the_program(End end) {
    switch (end) {
        case End::terminate: std::terminate();
        case End::segv: std::raise(SIGSEGV); break;
        case End::fpe: std::raise(SIGFPE); break;
        case End::bus: std::raise(SIGBUS); break;
        case End::ill: std::raise(SIGILL); break;
    }
}

std::string text_of(const std::vector<Line>& lines) {
    std::string out;
    char buffer[128];
    for (const Line& l : lines) {
        std::snprintf(buffer, sizeof buffer, "%.17g %.17g %.17g %.17g\n", l[0], l[1], l[2], l[3]);
        out += buffer;
    }
    return out;
}

void append(const std::string& path, const char* line) {
    if (FILE* f = std::fopen(path.c_str(), "a")) {
        std::fputs(line, f);
        std::fclose(f);
    }
}

std::string read_all(const std::string& path) {
    QFile f(to_qstring(path));
    return f.open(QIODevice::ReadOnly) ? f.readAll().toStdString() : std::string();
}

class TerminationCopyDeathTest : public test::MainWindowTest, public ::testing::WithParamInterface<FatalEnd> {
protected:
    // The child: the drawing saved, three edits after the save, then the end.
    [[noreturn]] void run_child(const FatalEnd& f, const SharedFolder& folder) {
        const rlimit no_core{0, 0};
        setrlimit(RLIMIT_CORE, &no_core);
        if (start() == nullptr) std::_Exit(3);
        draw_the_plan();
        script_file_dialog_answers({folder.file("plan.ZKZ")});
        window->action("Sichernunter1")->trigger();
        take_file_dialog_requests();
        for (int i = 0; i < 3; ++i) edit(i, *window);
        if (HasFailure()) std::_Exit(4);
        // What the copy must hold: the drawing as the finished edits left it.
        append(folder.file("expected.txt"), text_of(live_lines()).c_str());
        // Each write of the copy notes the thread it ran on; with a second
        // fault, the program fails again right after the copy is written.
        const pthread_t interface = pthread_self();
        const std::string log = folder.file("writes.log");
        const bool again = f.second_fault;
        const End second = f.end == End::terminate ? End::terminate : End::bus;
        services.write_emergency_file = [real = services.write_emergency_file, interface, log, again,
                                         second](const std::string& p) {
            append(log, pthread_equal(pthread_self(), interface) ? "interface\n" : "other thread\n");
            const bool written = real(p);
            if (again) end_the_program(second);
            return written;
        };
        if (f.where == Where::interface_thread) {
            end_the_program(f.end);
        } else {
            std::thread worker([&f] { end_the_program(f.end); });
            worker.join();
        }
        std::_Exit(5);
    }
};

TEST_P(TerminationCopyDeathTest, TheInterfaceThreadWritesTheCopyOnceWholeAndTheProgramEndsWithTheSignal) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const FatalEnd f = GetParam();
    const SharedFolder folder;
    for (const char* leaf : {"writes.log", "expected.txt", "Notsicherung.zkz"}) QFile::remove(to_qstring(folder.file(leaf)));
    EXPECT_EXIT(run_child(f, folder), ::testing::KilledBySignal(f.status), "");

    EXPECT_EQ(read_all(folder.file("writes.log")), "interface\n");
    const std::string expected = read_all(folder.file("expected.txt"));
    ASSERT_FALSE(expected.empty());
    EXPECT_EQ(text_of(lines_of_file(folder.file("Notsicherung.zkz"))), expected);
}

INSTANTIATE_TEST_SUITE_P(
    Ends, TerminationCopyDeathTest,
    ::testing::Values(FatalEnd{"terminate_on_the_interface_thread", End::terminate, Where::interface_thread, SIGABRT},
                      FatalEnd{"terminate_on_a_worker_thread", End::terminate, Where::worker_thread, SIGABRT},
                      FatalEnd{"terminate_twice", End::terminate, Where::interface_thread, SIGABRT, true},
                      FatalEnd{"segv_on_the_interface_thread_and_a_fault_after_the_copy", End::segv,
                               Where::interface_thread, SIGSEGV, true},
                      FatalEnd{"fpe_on_a_worker_thread", End::fpe, Where::worker_thread, SIGFPE},
                      FatalEnd{"ill_on_a_worker_thread_and_a_fault_after_the_copy", End::ill, Where::worker_thread,
                               SIGILL, true}),
    [](const ::testing::TestParamInfo<FatalEnd>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace zk
