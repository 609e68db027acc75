// The program started with memory refused on the threads it starts itself
// (the printer query, the redraw's bands, the spatial index's helpers): an
// allocator preloaded behind the program's malloc refuses the first two
// allocations of each such thread, or every one of them. The window comes up
// with the drawing named on the command line, or the program says why it
// cannot, within 30 seconds; it never waits for good. And an allocator
// whose dlsym itself takes more memory than the program's early pool holds
// still finds memory while the program looks it up.
//
// The program is this test program started again (the child below): the
// start-up main() runs, with message boxes answered from the script and
// each one printed, and it reports when it waits for the user.

#include <gtest/gtest.h>

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "mainwindow/fenster.h"
#include "mainwindow/startup.h"
#include "model/store/object_store.h"
#include "platform/large_block.h"
#include "platform/message.h"
#include "child_program.h"
#include "test_paths.h"

namespace zk {
namespace {

constexpr const char* child_variable = "ZK_REFUSED_AT_START_CHILD";

// ---- the child: the program's start, to the moment it waits for the user

TEST(RefusedAtStartChild, StartsTheWindowWhenStartedByTheTest) {
    const QByteArray drawing = qgetenv(child_variable);
    if (drawing.isEmpty()) GTEST_SKIP() << "started by RefusedAtStart only";
    set_message_headless(true);
    StartOptions options;
    options.shipped_data = ZK_DATA_DIR;
    options.arguments = {"zelkora", QString::fromLocal8Bit(drawing)};
    std::unique_ptr<TFenster> window(start_program(options));
    const auto say_messages = [] {
        for (const std::string& m : take_shown_messages()) std::printf("message: %s\n", m.c_str());
        std::fflush(stdout);
    };
    if (!window) {
        say_messages();
        std::printf("ended\n");
        std::fflush(stdout);
        return;
    }
    // Waiting for the user: the event loop about to block with the drawing shown.
    bool painted = false;
    QObject::connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock, window.get(), [&] {
        if (!painted && store.object_count > 0) {
            painted = true;
            QTimer::singleShot(200, [&] {
                say_messages();
                std::printf("waiting for the user, %d objects\n", store.object_count);
                std::fflush(stdout);
                QCoreApplication::exit(0);
            });
        }
    });
    QApplication::exec();
    window.reset();
}

// ---- the test

class RefusedAtStart : public ::testing::Test {
protected:
    void SetUp() override {
        if (!system_allocations_watched()) GTEST_SKIP() << "the sanitizer's allocator stands in front of any other";
        ASSERT_TRUE(folder.isValid());
        drawing = folder.filePath("plan.zkz");
        ASSERT_TRUE(QFile::copy(QString(ZK_FIXTURES_DIR) + "/drawings/all_kinds.zkz", drawing));
    }

    struct Run {
        bool came_up = false, said_why = false, ended = false;
        QString output;
    };

    // The child with `preload` in front of the C library and the given
    // variables, for at most `seconds`.
    Run start(const QString& preload, const QStringList& variables, int seconds) {
        Run r;
        QProcess child;
        QStringList all = variables;
        all << QString(child_variable) + "=" + drawing;
        test::set_up_child(child, "RefusedAtStartChild.*", all, preload);
        child.setProcessChannelMode(QProcess::MergedChannels);
        child.start();
        if (!child.waitForStarted(30000)) return r;
        r.ended = child.waitForFinished(seconds * 1000);
        if (!r.ended) {
            child.kill();
            child.waitForFinished();
        }
        r.output = QString::fromLocal8Bit(child.readAll());
        r.came_up = r.output.contains("waiting for the user");
        r.said_why = r.output.contains("message: ") && r.output.contains("\nended\n");
        return r;
    }

    QTemporaryDir folder;
    QString drawing;
};

TEST_F(RefusedAtStart, TheWindowComesUpOrTheProgramSaysWhyWithinThirtySeconds) {
    const QString preload = QStringLiteral(ZK_REFUSING_ALLOCATOR);
    if (!QFileInfo::exists(preload)) GTEST_SKIP() << "the refusing allocator was not built";
    const struct {
        const char* what;
        QStringList variables;
    } rows[] = {
        {"the first two allocations of each of its threads refused", {"ZK_REFUSE_OWN_THREADS_FIRST=2"}},
        {"every allocation of its threads refused", {"ZK_REFUSE_OWN_THREADS_ALL=1"}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        QElapsedTimer took;
        took.start();
        const Run r = start(preload, row.variables, 30);
        EXPECT_TRUE(r.ended) << "still waiting after 30 s\n" << r.output.toStdString();
        EXPECT_TRUE(r.came_up || r.said_why) << r.output.toStdString();
        std::printf("%s: %s in %.1f s\n", row.what, r.came_up ? "the window came up" : "the program said why it ended",
                    double(took.elapsed()) / 1000);
        for (const QString& line : r.output.split('\n'))
            if (line.startsWith("message: ") || line.startsWith("waiting")) std::printf("  %s\n", qPrintable(line));
    }
}

TEST_F(RefusedAtStart, AnAllocatorWhoseLookUpTakesMoreThanTheEarlyPoolStillGetsMemory) {
    const QString preload = QStringLiteral(ZK_HUNGRY_DLSYM);
    if (!QFileInfo::exists(preload)) GTEST_SKIP() << "the hungry dlsym library was not built";
    const Run r = start(preload, {}, 60);
    EXPECT_TRUE(r.ended);
    EXPECT_FALSE(r.output.contains("no memory while the allocator is being found")) << r.output.toStdString();
    EXPECT_TRUE(r.came_up) << r.output.toStdString();
}

}  // namespace
}  // namespace zk
