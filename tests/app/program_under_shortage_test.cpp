// The program as it runs (the zelkora executable of this build, on the
// offscreen platform) with memory refused beneath its malloc by a preloaded
// allocator: at its start, with a drawing on its command line. Each row
// within 30 seconds: the window comes up (its interface thread waits for
// the user in its event loop, a box's among them) or the program says it
// cannot start and ends; it never hangs (its interface thread waiting on a
// lock) and never ends without a word. The sentence it tells is read where
// it says it beside the box (its standard error).

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QThread>

#include <csignal>
#include <cstdio>
#include <fstream>
#include <string>

#include <sys/resource.h>

#include "child_program.h"
#include "platform/large_block.h"
#include "test_paths.h"

namespace zk {
namespace {

QString program_path() {
    const QString given = qEnvironmentVariable("ZK_PROGRAM");
    return given.isEmpty() ? QCoreApplication::applicationDirPath() + "/../zelkora" : given;
}

// The processor ticks of a process, and its state letter.
bool ticks_of(qint64 pid, char& state, long long& ticks) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(in, line)) return false;
    const size_t close = line.rfind(')');
    if (close == std::string::npos) return false;
    std::istringstream rest(line.substr(close + 2));
    long long field = 0, utime = 0, stime = 0;
    rest >> state;
    for (int i = 4; i <= 13; ++i) rest >> field;
    rest >> utime >> stime;
    ticks = utime + stime;
    return bool(rest);
}

// Where the interface thread waits in the kernel: "poll…" in an event
// loop, "futex…" on a lock.
std::string waiting_in(qint64 pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/wchan");
    std::string where;
    std::getline(in, where);
    return where;
}

struct Outcome {
    bool came_up = false;  // waiting for the user in an event loop
    bool hung = false;     // waiting on a lock for good
    bool ended = false;
    int exit_code = 0;
    QString output;
};

class ProgramUnderShortage : public ::testing::Test {
protected:
    void SetUp() override {
        if (!system_allocations_watched()) GTEST_SKIP() << "the sanitizer's allocator stands in front of any other";
        preload = QStringLiteral(ZK_REFUSING_ALLOCATOR);
        if (!QFileInfo::exists(preload)) GTEST_SKIP() << "the refusing allocator was not built";
        ASSERT_TRUE(QFileInfo(program_path()).isExecutable()) << program_path().toStdString();
        ASSERT_TRUE(folder.isValid());
        ASSERT_TRUE(QDir(folder.path()).mkdir("home"));
        drawing = folder.filePath("plan.zkz");
        ASSERT_TRUE(QFile::copy(QString(ZK_FIXTURES_DIR) + "/drawings/all_kinds.zkz", drawing));
    }

    // The program with the allocator's `variables`, for at most `seconds`.
    Outcome start(const QStringList& variables, int seconds) {
        Outcome r;
        QProcess process;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QT_QPA_PLATFORM", "offscreen");
        env.insert("ZELKORA_HOME", folder.filePath("home"));
        env.insert("LD_PRELOAD", preload);
        for (const QString& v : variables) env.insert(v.section('=', 0, 0), v.section('=', 1));
        process.setProcessEnvironment(env);
        process.setProgram(program_path());
        process.setArguments({drawing});
        process.setWorkingDirectory(folder.path());
        process.setProcessChannelMode(QProcess::MergedChannels);
        test::without_core_file(process);
        process.start();
        if (!process.waitForStarted(30000)) return r;
        const qint64 pid = process.processId();
        QElapsedTimer clock;
        clock.start();
        long long first = -1;
        int still = 0;
        while (clock.elapsed() < seconds * 1000LL && process.state() == QProcess::Running) {
            char state = 0;
            long long ticks = 0;
            if (!ticks_of(pid, state, ticks)) break;
            // Asleep for two seconds with hardly a tick: waiting.
            if (state == 'S' && first >= 0 && ticks - first <= 4) {
                if (++still >= 8) {
                    const std::string where = waiting_in(pid);
                    r.came_up = where.find("poll") != std::string::npos;
                    r.hung = where.find("futex") != std::string::npos;
                    if (r.came_up || r.hung) break;
                }
            } else {
                still = 0;
                first = ticks;
            }
            if (first < 0) first = ticks;
            process.waitForFinished(250);
        }
        r.ended = process.state() != QProcess::Running;
        if (!r.ended) {
            process.kill();
            process.waitForFinished(10000);
        } else {
            r.exit_code = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
        }
        r.output = QString::fromLocal8Bit(process.readAll());
        return r;
    }

    QString preload;
    QTemporaryDir folder;
    QString drawing;
};

const QString start_sentence =
    "zelkora: told: Nicht genügend Arbeitsspeicher! Das Programm wurde gestartet, aber der Arbeitsspeicher ist knapp.";
const QString cannot_start = "zelkora: told: Der Arbeitsspeicher reicht nicht aus. Das Programm wird beendet!";

TEST_F(ProgramUnderShortage, TheStartComesUpOrSaysItCannotNeverHangsAndNeverEndsWithoutAWord) {
    struct Row {
        const char* what;
        QStringList variables;
        bool start_sentence;  // the start's sentence is told
    };
    const Row rows[] = {
        {"the first two allocations of each of its own threads refused", {"ZK_REFUSE_OWN_THREADS_FIRST=2"}, true},
        {"the 30,000th and the 60,000th allocation refused", {"ZK_REFUSE_NTH=30000,60000"}, false},
        {"one allocation in 10,000 refused", {"ZK_REFUSE_EVERY=10000"}, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        QElapsedTimer took;
        took.start();
        const Outcome r = start(row.variables, 30);
        const std::string out = r.output.toStdString();
        EXPECT_FALSE(r.hung) << out;
        EXPECT_FALSE(r.output.contains("terminate called")) << out;
        const bool said_it_cannot = r.ended && r.output.contains(cannot_start);
        // A library that does not look at what its allocation gave (fontconfig,
        // as the first paint loads the fonts) may fault on a refusal the
        // reserve no longer covers: the program ends through its fatal end,
        // saying so, never without a word.
        const bool ended_saying_so = r.ended && r.output.contains("zelkora: fatal signal, writing the emergency copy");
        EXPECT_TRUE(r.came_up || said_it_cannot || (ended_saying_so && !row.start_sentence))
            << (r.ended ? "ended" : "neither up nor ended") << "\n" << out;
        if (row.start_sentence) {
            EXPECT_TRUE(r.output.contains(start_sentence)) << out;
        }
        // No command was given: no sentence of one.
        EXPECT_FALSE(r.output.contains("Der Befehl wurde")) << out;
        std::printf("%s: %s in %.1f s\n", row.what,
                    r.came_up          ? "the window came up"
                    : said_it_cannot   ? "it said it cannot start"
                    : ended_saying_so  ? "it ended through its fatal end"
                                       : "neither",
                    double(took.elapsed()) / 1000);
        for (const QString& line : r.output.split('\n'))
            if (line.startsWith("zelkora: told: ")) std::printf("  %s\n", qPrintable(line));
    }
}

}  // namespace
}  // namespace zk
