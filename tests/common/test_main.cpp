// Entry of every test executable: a headless Qt application, a fresh program
// folder and message boxes that answer from a script instead of blocking.
//
// The application is made by a test environment, which GoogleTest sets up
// only when the filter and the shard leave tests to run: listing the tests
// and a shard with nothing to do start no Qt.

#include <gtest/gtest.h>

#include <QApplication>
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
#include <link.h>
#include <memory>
#include <vector>

#include "diagnostics_listener.h"
#include "mainwindow/tool_dispatch.h"
#include "model/state/state.h"
#include "model/store/fresh_start.h"
#include "model/store/store_check.h"
#include "model/store/object_store.h"
#include "platform/message.h"
#include "test_paths.h"
#include "test_support.h"
#include "tools/dimension/dimension_family.h"
#include "tools/element/working_values.h"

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
        app_ = std::make_unique<QApplication>(argc_, argv_);
        zk::set_message_headless(true);
        // Every test run holds the spatial index against a recomputation at
        // each integrity check, whatever the build type.
        zk::set_spatial_index_check(true);
        zk::test::reset_model();
    }
    void TearDown() override {
        for (auto it = end_of_run.rbegin(); it != end_of_run.rend(); ++it) (*it)();
        end_of_run.clear();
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

}  // namespace zk::test

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::AddGlobalTestEnvironment(new QtEnvironment(argc, argv));
    ::testing::UnitTest::GetInstance()->listeners().Append(new zk::test::DiagnosticsListener);
    return RUN_ALL_TESTS();
}
