// Entry of every test executable: the program's application class, headless, a fresh program
// folder and message boxes that answer from a script instead of blocking.
//
// The application is made by a test environment, which GoogleTest sets up
// only when the filter and the shard leave tests to run: listing the tests
// and a shard with nothing to do start no Qt.

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QMimeData>
#include <QDir>
#include <QDirIterator>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <filesystem>
#include <link.h>
#include <map>
#include <memory>
#include <sys/stat.h>
#include <vector>

#include "diagnostics_listener.h"
#include "macro/macro_runner.h"
#include "mainwindow/fenster.h"
#include "mainwindow/guarded_application.h"
#include "mainwindow/command_guard.h"
#include "mainwindow/help.h"
#include "mainwindow/help_window.h"
#include "mainwindow/load_abort_dialog.h"
#include "mainwindow/tool_dispatch.h"
#include "mainwindow/widget_fills.h"
#include "model/settings/settings.h"
#include "model/state/services.h"
#include "model/state/state.h"
#include "model/store/fresh_start.h"
#include "model/store/store_check.h"
#include "model/store/object_store.h"
#include "platform/clipboard.h"
#include "platform/clock.h"
#include "platform/desktop.h"
#include "platform/diagnostics.h"
#include "platform/folders.h"
#include "platform/message.h"
#include "platform/popup_menu.h"
#include "platform/scanner.h"
#include "test_paths.h"
#include "test_support.h"
#include "tools/dimension/dimension_family.h"
#include "tools/element/working_values.h"
#include "window_globals.h"

#if defined(__SANITIZE_ADDRESS__)
#define ZK_TEST_LEAK_CHECK 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ZK_TEST_LEAK_CHECK 1
#endif
#endif

#ifdef ZK_TEST_LEAK_CHECK
#include <sanitizer/lsan_interface.h>

namespace {

// glib's constructor makes a table that lives until the process ends, while
// the dynamic loader sets up the libraries before main. Reported, it would
// be matched against the suppressions at exit, and the matching symbolizes
// its stack, reading the debug information of every module: half a
// CPU-second and more for each test program. What the libraries'
// constructors allocate stays out of the leak check instead: the program's
// first initialiser turns the check off, and the executable's own first
// constructor, which runs after every library's, turns it on again.
void leak_check_off() { __lsan_disable(); }
__attribute__((section(".preinit_array"), used)) void (*const leak_check_off_first)() = &leak_check_off;
__attribute__((constructor(101))) void leak_check_on() { __lsan_enable(); }

}  // namespace
#endif

namespace {

QTemporaryDir* home_dir = nullptr;
std::vector<std::function<void()>> end_of_run;

// The program folder as every test finds it: the shipped files and the
// scanner's empty configuration. What a test wrote there goes, what it
// changed or removed comes back, so that no test reads what another left.
class ProgramFolder {
public:
    void take(const std::filesystem::path& root) {
        root_ = root;
        kept_.clear();
        std::error_code ec;
        for (auto it = std::filesystem::recursive_directory_iterator(root_, ec);
             !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec))
            if (const auto seen = look(it->path())) kept_[it->path().lexically_relative(root_)] = *seen;
    }

    void restore() {
        namespace fs = std::filesystem;
        std::error_code ec;
        std::vector<fs::path> extra;
        std::map<fs::path, bool> found;
        for (auto it = fs::recursive_directory_iterator(root_, ec); !ec && it != fs::recursive_directory_iterator();
             it.increment(ec)) {
            const fs::path relative = it->path().lexically_relative(root_);
            const auto k = kept_.find(relative);
            auto seen = look(it->path());
            if (k == kept_.end() || !seen || seen->dir != k->second.dir) {
                extra.push_back(it->path());
                if (seen && seen->dir) it.disable_recursion_pending();
                continue;
            }
            // A folder a test made unreadable or unwritable is opened again
            // before its contents are walked.
            if (seen->dir && seen->mode != k->second.mode) {
                ::chmod(it->path().c_str(), k->second.mode & 07777);
                seen->mode = k->second.mode;
            }
            found[relative] = seen->same_as(k->second);
        }
        for (const fs::path& p : extra) {
            make_writable(p);
            fs::remove_all(p, ec);
        }
        for (auto& [relative, was] : kept_) {
            const auto f = found.find(relative);
            if (f != found.end() && f->second) continue;
            const fs::path target = root_ / relative;
            if (was.dir) {
                fs::create_directories(target, ec);
                ::chmod(target.c_str(), was.mode & 07777);
            } else {
                make_writable(target);
                fs::remove(target, ec);
                fs::create_directories(target.parent_path(), ec);
                const fs::path source = fs::path(ZK_DATA_DIR) / relative;
                if (fs::exists(source))
                    fs::copy_file(source, target, ec);
                else
                    QFile(QString::fromStdString(target.string())).open(QIODevice::WriteOnly);  // dll.conf
            }
            if (const auto now = look(target)) was = *now;
        }
    }

private:
    struct Seen {
        bool dir = false;
        mode_t mode = 0;
        off_t size = 0;
        ino_t inode = 0;
        timespec modified{};
        bool same_as(const Seen& o) const {
            return dir == o.dir && mode == o.mode &&
                   (dir || (size == o.size && inode == o.inode && modified.tv_sec == o.modified.tv_sec &&
                            modified.tv_nsec == o.modified.tv_nsec));
        }
    };
    static std::optional<Seen> look(const std::filesystem::path& p) {
        struct stat st {};
        if (::lstat(p.c_str(), &st) != 0) return std::nullopt;
        Seen s;
        s.dir = S_ISDIR(st.st_mode);
        s.mode = st.st_mode;
        s.size = st.st_size;
        s.inode = st.st_ino;
        s.modified = st.st_mtim;
        return s;
    }
    // A file in a folder a test made read-only can only go once the folder
    // lets it.
    void make_writable(const std::filesystem::path& p) const {
        for (std::filesystem::path up = p.parent_path(); up.string().size() >= root_.string().size();
             up = up.parent_path()) {
            ::chmod(up.c_str(), 0700);
            if (up == root_ || up == up.parent_path()) break;
        }
        struct stat st {};
        if (::lstat(p.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
            std::error_code ec;
            ::chmod(p.c_str(), 0700);
            for (auto it = std::filesystem::recursive_directory_iterator(p, ec);
                 !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec))
                if (it->is_directory(ec)) ::chmod(it->path().c_str(), 0700);
        }
    }

    std::filesystem::path root_;
    std::map<std::filesystem::path, Seen> kept_;
};

// What the run's start left beside the program state (see begin_test).
struct RunStart {
    ProgramFolder folder;
    zk::SettingsStore settings;
    zk::Services services;
    zk::HelpState help;
    zk::test::WindowGlobals globals;
};
RunStart* run_start = nullptr;

class QtEnvironment : public ::testing::Environment {
public:
    QtEnvironment(int& argc, char** argv) : argc_(argc), argv_(argv) {}

    void SetUp() override {
        home_ = std::make_unique<QTemporaryDir>();
        home_dir = home_.get();
        qputenv("ZELKORA_HOME", home_->path().toUtf8());
        // No scanner backend of this machine is opened by a test that reaches
        // the scanner commands; the scanner test names its own.
        QFile dll_conf(home_->path() + "/dll.conf");
        if (dll_conf.open(QIODevice::WriteOnly)) dll_conf.close();
        qputenv("SANE_CONFIG_DIR", home_->path().toUtf8());
        // The program's own application: every event a test sends passes
        // the guard it passes in the program.
        app_ = std::make_unique<zk::GuardedApplication>(argc_, argv_);
        zk::set_message_headless(true);
        // Every test run holds the spatial index against a recomputation at
        // each integrity check, whatever the build type.
        zk::set_spatial_index_check(true);
        zk::test::reset_model();
        // Every test finds the shipped files in the program folder, whether
        // or not a test before it started the window that brings them.
        zk::test::fill_program_home();
        start_ = std::make_unique<RunStart>();
        start_->folder.take(home_->path().toStdString());
        start_->settings = zk::settings;
        start_->services = zk::services;
        start_->help = zk::help_state;
        start_->globals.take();
        run_start = start_.get();
    }
    void TearDown() override {
        // The last test's program is no program that ends here.
        zk::remove_termination_copy();
        for (auto it = end_of_run.rbegin(); it != end_of_run.rend(); ++it) (*it)();
        end_of_run.clear();
        run_start = nullptr;
        start_.reset();
        keep_plugins_loaded();
        app_.reset();
        home_dir = nullptr;
        home_.reset();
    }

private:
    // Qt unloads its plugins with the application; the leak check at exit
    // then cannot name the image codecs' own caches, and the suppressions of
    // system libraries cannot match them. Pinned, they keep their names.
    static void keep_plugins_loaded() {
        dl_iterate_phdr(
            [](dl_phdr_info* info, size_t, void*) {
                if (info->dlpi_name && std::strstr(info->dlpi_name, "/plugins/"))
                    dlopen(info->dlpi_name, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
                return 0;
            },
            nullptr);
    }

    int& argc_;
    char** argv_;
    std::unique_ptr<QTemporaryDir> home_;
    std::unique_ptr<QApplication> app_;
    std::unique_ptr<RunStart> start_;
};

// Starts every test from what the run's start left (see begin_test).
class FreshStartListener : public ::testing::EmptyTestEventListener {
public:
    void OnTestStart(const ::testing::TestInfo&) override { zk::test::begin_test(); }
};

}  // namespace

namespace zk::test {

std::string program_home() { return home_dir->path().toStdString(); }

void reset_model() {
    reset_program_state();
    element_work() = WorkingValues{};
    dimension_tool.measure_points = {};
    measure_phase_points() = {};
    restore_fresh_store();
    // The running tool's click phase is kept by the tool dispatch.
    set_only_phase(0);
}

void fill_program_home() {
    static bool filled = false;
    if (filled) return;
    filled = true;
    const QDir source{QString(ZK_DATA_DIR)};
    const QDir target(home_dir->path());
    QDirIterator it(source.path(), QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString from = it.next();
        const QString to = target.filePath(source.relativeFilePath(from));
        if (QFileInfo::exists(to)) continue;
        QDir().mkpath(QFileInfo(to).path());
        QFile::copy(from, to);
    }
}

void let_event_loops_run_again() {
    bool ran = false;
    QEventLoop probe;
    QTimer::singleShot(0, &probe, [&] {
        ran = true;
        probe.quit();
    });
    probe.exec();
    if (ran) return;
    // Only the application's own loop clears the request to quit.
    QTimer::singleShot(0, qApp, [] { QCoreApplication::exit(0); });
    QCoreApplication::exec();
}

void at_end_of_run(std::function<void()> done) { end_of_run.push_back(std::move(done)); }

void begin_test() {
    if (!run_start) return;
    // The desktop's scripted side: answers not used up, requests not taken.
    script_message_answers({});
    take_shown_messages();
    script_file_dialog_answers({});
    script_file_dialog_choices({});
    take_file_dialog_requests();
    take_opened_files();
    refuse_desktop_opening(false);
    take_shown_help_pages();
    // The help window a test opened stays with that test.
    if (THilfefenster* help = help_window()) help->hide();
    script_colour_answers({});
    take_colour_requests();
    script_print_answers({});
    take_print_requests();
    script_popup_choices({});
    take_popup_requests();
    script_scanner_source_answers({});
    script_load_abort_answers({});
    script_refused_file_modes(false);
    script_batch_write_error(0);
    release_clock();
    // The clipboard belongs to the process under the offscreen platform.
    if (const QMimeData* data = QGuiApplication::clipboard()->mimeData(); data && !data->formats().isEmpty())
        clear_clipboard();
    // A macro run a test left going would go on in the next one.
    if (macro_runner().active()) macro_runner().end_now();
    // What a started program left beyond its state: the lists waiting for a
    // refill, the count of its saves, its handlers of an unexpected end.
    forget_widget_fills();
    forget_drawings_saved();
    remove_termination_copy();
    // A window kept for later tests (tests/mainwindow/main_window_fixture.h)
    // is no program's window until a test takes it again.
    Fenster = nullptr;
    run_start->globals.restore();
    reset_model();
    settings = run_start->settings;
    services = run_start->services;
    help_state = run_start->help;
    run_start->folder.restore();
    clear_diagnostics();
}

}  // namespace zk::test

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::AddGlobalTestEnvironment(new QtEnvironment(argc, argv));
    ::testing::UnitTest::GetInstance()->listeners().Append(new FreshStartListener);
    ::testing::UnitTest::GetInstance()->listeners().Append(new zk::test::DiagnosticsListener);
    return RUN_ALL_TESTS();
}
