// The program as it is started (the zelkora executable of this build, on the
// offscreen platform) with another allocator in the process: Debian's
// jemalloc preloaded, a common way to run a Qt program, and heaptrack's heap
// recorder. It opens a drawing, or imports a DXF, named on its command line;
// once it waits for the user, a fatal signal makes it write its emergency
// copy, which must hold what it opened. heaptrack must see the program's
// allocations: it counts about as many calls as valgrind's memcheck counts
// for the same start.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

#include <csignal>
#include <cstdlib>
#include <deque>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>

#include <sys/resource.h>
#include <sys/types.h>

#include "child_program.h"
#include "files/drawing_reader.h"
#include "model/store/object_store.h"
#include "platform/large_block.h"
#include "test_paths.h"
#include "test_support.h"

namespace zk {
namespace {

const char* const jemalloc = "/usr/lib/x86_64-linux-gnu/libjemalloc.so.2";

QString program_path() {
    const QString given = qEnvironmentVariable("ZK_PROGRAM");
    return given.isEmpty() ? QCoreApplication::applicationDirPath() + "/../zelkora" : given;
}

// The state letter and the processor ticks (user and system) of a process.
struct ProcessStat {
    char state = 0;
    long long ticks = 0;
    pid_t parent = 0;
    std::string name;
};

bool read_stat(pid_t pid, ProcessStat& s) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(in, line)) return false;
    const size_t open = line.find('('), close = line.rfind(')');
    if (open == std::string::npos || close == std::string::npos) return false;
    s.name = line.substr(open + 1, close - open - 1);
    std::istringstream rest(line.substr(close + 2));
    long long field = 0, utime = 0, stime = 0;
    rest >> s.state >> s.parent;
    for (int i = 5; i <= 13; ++i) rest >> field;  // process group .. major faults of children
    rest >> utime >> stime;
    s.ticks = utime + stime;
    return bool(rest);
}

// The process named `name` among the descendants of `root` (a tool's script
// starts the program as its child), or `root` itself.
pid_t find_program(pid_t root, const std::string& name) {
    std::map<pid_t, ProcessStat> all;
    for (const QString& entry : QDir("/proc").entryList(QDir::Dirs)) {
        bool number = false;
        const pid_t pid = pid_t(entry.toInt(&number));
        ProcessStat s;
        if (number && read_stat(pid, s)) all[pid] = s;
    }
    for (const auto& [pid, s] : all) {
        if (s.name != name) continue;
        for (pid_t up = pid; up > 1 && all.count(up); up = all[up].parent)
            if (up == root) return pid;
    }
    return 0;
}

// Until the program waits for the user: asleep, and no more than a few ticks
// of processor time over two seconds (the window's timers). False when it
// ended first or did not settle in time.
bool wait_until_waiting(pid_t pid, int seconds) {
    std::deque<long long> ticks;
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < seconds * 1000LL) {
        ProcessStat s;
        if (!read_stat(pid, s) || s.state == 'Z' || s.state == 'X') return false;
        ticks.push_back(s.ticks);
        if (ticks.size() > 9) ticks.pop_front();
        if (ticks.size() == 9 && ticks.back() - ticks.front() <= 4 && s.state == 'S') return true;
        QThread::msleep(250);
    }
    return false;
}

struct ProgramRun {
    QString output;   // stdout and stderr of the program (and the tool)
    bool waited = false;  // it came to wait for the user
    bool ended = false;   // and ended after the signal
};

// Starts `command` (the program, or a tool with the program among its
// arguments), waits until the program waits for the user, and sends it the
// fatal signal.
ProgramRun run_to_its_copy(const QString& command, const QStringList& arguments, const QProcessEnvironment& environment,
                    const QString& folder, const std::string& program_name, int seconds) {
    ProgramRun r;
    QProcess process;
    process.setProgram(command);
    process.setArguments(arguments);
    process.setProcessEnvironment(environment);
    process.setWorkingDirectory(folder);
    process.setProcessChannelMode(QProcess::MergedChannels);
    test::without_core_file(process);
    process.start();
    if (!process.waitForStarted(30000)) return r;
    pid_t program = 0;
    QElapsedTimer clock;
    clock.start();
    while (program == 0 && clock.elapsed() < 30000 && process.state() == QProcess::Running) {
        program = find_program(pid_t(process.processId()), program_name);
        if (program == 0) QThread::msleep(50);
    }
    r.waited = program != 0 && wait_until_waiting(program, seconds);
    if (program != 0) ::kill(program, SIGSEGV);
    r.ended = process.waitForFinished(seconds * 1000);
    if (!r.ended) process.kill(), process.waitForFinished();
    r.output = QString::fromLocal8Bit(process.readAll());
    return r;
}

// What the copy holds: objects by kind.
std::map<int, int> objects_by_kind(const std::string& path) {
    test::reset_model();
    std::map<int, int> kinds;
    if (!read_drawing_file(path)) return kinds;
    for (int32_t p = 1; p <= store.object_count; ++p)
        if (is_object_live(p)) ++kinds[int(get_object_kind(p))];
    test::reset_model();
    return kinds;
}

constexpr int dxf_lines = 240, dxf_circles = 30, dxf_texts = 12;

// A ground plan of lines, circles and texts (umlauts among them).
void write_dxf(const QString& path) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    std::ostringstream out;
    out << "0\nSECTION\n2\nENTITIES\n";
    for (int i = 0; i < dxf_lines; ++i)
        out << "0\nLINE\n8\nWand\n10\n" << i % 20 * 5 << "\n20\n" << i / 20 * 5 << "\n11\n" << i % 20 * 5 + 4
            << "\n21\n" << i / 20 * 5 + 2 << "\n";
    for (int i = 0; i < dxf_circles; ++i) out << "0\nCIRCLE\n8\nMöbel\n10\n" << i * 3 << "\n20\n70\n40\n1.5\n";
    for (int i = 0; i < dxf_texts; ++i)
        out << "0\nTEXT\n8\nBeschriftung\n10\n" << i * 8 << "\n20\n80\n40\n2.5\n1\nKüche " << i << "\n";
    out << "0\nENDSEC\n0\nEOF\n";
    f.write(QByteArray::fromStdString(out.str()));
}

class StartedProgram : public ::testing::Test {
protected:
    void SetUp() override {
        if (!system_allocations_watched()) GTEST_SKIP() << "the sanitizer's allocator stands in front of any other";
        ASSERT_TRUE(QFileInfo(program_path()).isExecutable()) << program_path().toStdString();
        ASSERT_TRUE(folder.isValid());
        ASSERT_TRUE(QDir(folder.path()).mkdir("home"));
        drawing = folder.filePath("plan.zkz");
        ASSERT_TRUE(QFile::copy(QString(ZK_FIXTURES_DIR) + "/drawings/all_kinds.zkz", drawing));
        dxf = folder.filePath("grundriss.dxf");
        write_dxf(dxf);
        environment = QProcessEnvironment::systemEnvironment();
        environment.insert("QT_QPA_PLATFORM", "offscreen");
        environment.insert("ZELKORA_HOME", folder.filePath("home"));
        environment.remove("LD_PRELOAD");
    }

    std::string copy_path() const { return folder.filePath("Notsicherung.zkz").toStdString(); }

    // The program's run ended in its emergency copy, which holds `expected`.
    void expect_copy_of(const ProgramRun& r, const std::map<int, int>& expected, const std::string& name) {
        EXPECT_TRUE(r.waited) << name << ": it never came to wait for the user\n" << r.output.toStdString();
        EXPECT_TRUE(r.ended) << name;
        EXPECT_TRUE(r.output.contains("zelkora: fatal signal, writing the emergency copy"))
            << name << "\n" << r.output.toStdString();
        EXPECT_EQ(objects_by_kind(copy_path()), expected) << name << "\n" << r.output.toStdString();
        QFile::remove(QString::fromStdString(copy_path()));
    }

    std::map<int, int> imported() const {
        return {{int(kind_line), dxf_lines}, {int(kind_arc), dxf_circles}, {int(kind_flowing_text), dxf_texts}};
    }

    QTemporaryDir folder;
    QString drawing, dxf;
    QProcessEnvironment environment;
};

// Heavier than the program alone: valgrind's start takes a minute and more
// on a loaded machine.
constexpr int settle_seconds = 300;

TEST_F(StartedProgram, WithJemallocPreloadedItOpensADrawingAndImportsADxf) {
    if (!QFileInfo::exists(jemalloc)) GTEST_SKIP() << "libjemalloc2 is not installed";
    const std::map<int, int> opened = objects_by_kind(drawing.toStdString());
    ASSERT_FALSE(opened.empty());
    QProcessEnvironment preloaded = environment;
    preloaded.insert("LD_PRELOAD", jemalloc);
    for (const auto& [file, expected] : {std::pair{drawing, opened}, std::pair{dxf, imported()}}) {
        const ProgramRun r = run_to_its_copy(program_path(), {file}, preloaded, folder.path(), "zelkora", settle_seconds);
        expect_copy_of(r, expected, file.toStdString());
    }
}

// "calls to allocation functions: 385390 (47803/s)"
long heaptrack_calls(const QString& recording) {
    QProcess print;
    print.start("heaptrack_print", {recording});
    if (!print.waitForFinished(120000)) return -1;
    const QString text = QString::fromLocal8Bit(print.readAll());
    const QRegularExpressionMatch m = QRegularExpression(R"(calls to allocation functions: (\d+))").match(text);
    return m.hasMatch() ? m.captured(1).toLong() : -1;
}

// "total heap usage: 367,105 allocs, 295,358 frees, ..."
long valgrind_allocations(const QString& output) {
    const QRegularExpressionMatch m = QRegularExpression(R"(total heap usage: ([\d,]+) allocs)").match(output);
    return m.hasMatch() ? m.captured(1).remove(',').toLong() : -1;
}

TEST_F(StartedProgram, HeaptrackRecordsItsAllocationsAsValgrindCountsThem) {
    if (QStandardPaths::findExecutable("heaptrack").isEmpty() ||
        QStandardPaths::findExecutable("heaptrack_print").isEmpty())
        GTEST_SKIP() << "heaptrack is not installed";
    const std::map<int, int> opened = objects_by_kind(drawing.toStdString());
    long recorded = 0;
    for (const auto& [file, expected] : {std::pair{drawing, opened}, std::pair{dxf, imported()}}) {
        const QString recording = folder.filePath("heaptrack");
        const ProgramRun r = run_to_its_copy("heaptrack", {"-o", recording, program_path(), file}, environment, folder.path(),
                                      "zelkora", settle_seconds);
        expect_copy_of(r, expected, file.toStdString() + " under heaptrack");
        const QStringList made = QDir(folder.path()).entryList({"heaptrack*"}, QDir::Files);
        ASSERT_EQ(made.size(), 1) << made.join(" ").toStdString();
        recorded = heaptrack_calls(folder.filePath(made[0]));
        QFile::remove(folder.filePath(made[0]));
        // Its start alone makes tens of thousands.
        EXPECT_GT(recorded, 20000) << file.toStdString();
    }
    if (QStandardPaths::findExecutable("valgrind").isEmpty()) GTEST_SKIP() << "valgrind is not installed";
    const ProgramRun r = run_to_its_copy("valgrind", {"--undef-value-errors=no", program_path(), dxf}, environment,
                                  folder.path(), "memcheck-amd64-", settle_seconds);
    expect_copy_of(r, imported(), "the DXF under valgrind");
    const long counted = valgrind_allocations(r.output);
    ASSERT_GT(counted, 0) << r.output.toStdString();
    std::printf("allocation calls of the DXF import: heaptrack %ld, valgrind %ld\n", recorded, counted);
    EXPECT_LE(std::abs(recorded - counted), counted / 10);
}

}  // namespace
}  // namespace zk
