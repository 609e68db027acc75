// The program as it runs under a shortage that lasts two to five seconds
// on every thread, beneath its malloc (the interface thread's, Qt's own and
// the redraw's among them): during a drag of a group, during Ctrl+S, and
// ended by exit() from another thread, as a library ends it.
// The program is this test program started again as the window (the child
// below), which makes its events as the window system makes them. Each
// run: the program goes on, or it ends (Qt's own code cannot always go on
// without memory) and leaves a whole emergency copy that holds the drawing.
//
// ZK_LASTING_RUNS sets the runs of each (default 5).

#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QThread>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <random>
#include <string>
#include <thread>

#include <sys/resource.h>

#include "../mainwindow/main_window_fixture.h"
#include "child_program.h"
#include "files/document_files.h"
#include "files/drawing_reader.h"
#include "files/drawing_writer.h"
#include "model/edits/creators.h"
#include "model/edits/undo.h"
#include "model/selection/selection.h"
#include "mainwindow/surface.h"
#include "model/store/groups.h"
#include "platform/large_block.h"
#include "view_lines.h"

namespace zk::test {
namespace {

constexpr const char* route_variable = "ZK_LASTING_ROUTE";
constexpr const char* folder_variable = "ZK_LASTING_FOLDER";
constexpr const char* millis_variable = "ZK_LASTING_MS";

// ---- the child: the window under the shortage

class LastingShortageChild : public MainWindowTest {};

TEST_F(LastingShortageChild, RunsOnceWhenStartedByTheTest) {
    const QByteArray route = qgetenv(route_variable);
    if (route.isEmpty()) GTEST_SKIP() << "started by LastingShortage only";
    const QString folder = QString::fromLocal8Bit(qgetenv(folder_variable));
    const int millis = qEnvironmentVariableIntValue(millis_variable);
    ASSERT_NE(start(), nullptr);
    ASSERT_TRUE(open_drawing_by_name(*window, from_qstring(QDir(folder).filePath("plan.ZKZ"))));
    // A change since the open: the drawing is unsaved.
    begin_undo_step();
    stamp_new_object(add_view_line(0, 30, 30, 90, 60));
    end_undo_step(store.undo_step_current);
    state.document.drawing_modified = 1;
    QWidget* zf = window->Zeichenflaeche;
    const auto send = [zf](QEvent::Type type, QPoint p, Qt::MouseButton button, Qt::MouseButtons buttons) {
        QMouseEvent e(type, QPointF(p), QPointF(zf->mapToGlobal(p)), button, buttons, Qt::NoModifier);
        QCoreApplication::sendEvent(zf, &e);
    };
    // The arrow tool; the group under the pointer pressed.
    if (QAction* a = window->action("Alles1")) a->trigger();
    const QPoint at(zf->width() / 2, zf->height() / 2);
    std::fputs("begin\n", stdout);
    std::fflush(stdout);
    QElapsedTimer lasting;
    if (route == "drag") {
        send(QEvent::MouseMove, at, Qt::NoButton, Qt::NoButton);
        send(QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton);
        lasting.start();
        refuse_every_allocation(true);
        for (int i = 0; lasting.elapsed() < millis; ++i) {
            // The window system's event is made before the program sees it.
            refuse_every_allocation(false);
            const QPoint p = at + QPoint(i % 50, i % 30);
            QMouseEvent move(QEvent::MouseMove, QPointF(p), QPointF(zf->mapToGlobal(p)), Qt::NoButton,
                             Qt::LeftButton, Qt::NoModifier);
            refuse_every_allocation(true);
            QCoreApplication::sendEvent(zf, &move);
            try {
                QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            } catch (const std::bad_alloc&) {
            }
        }
        refuse_every_allocation(false);
        send(QEvent::MouseButtonRelease, at + QPoint(40, 20), Qt::LeftButton, Qt::NoButton);
    } else if (route == "exit") {
        // A library that cannot go on without memory ends the process with
        // exit(), from a thread of its own (Qt's display connection does).
        std::thread([] { std::exit(1); }).detach();
        QThread::sleep(30);
    } else {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_S, Qt::ControlModifier, "\x13");
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_S, Qt::ControlModifier, "\x13");
        lasting.start();
        refuse_every_allocation(true);
        QCoreApplication::sendEvent(QApplication::focusWidget() ? QApplication::focusWidget() : window.get(), &press);
        QCoreApplication::sendEvent(QApplication::focusWidget() ? QApplication::focusWidget() : window.get(),
                                    &release);
        while (lasting.elapsed() < millis) {
            try {
                QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            } catch (const std::bad_alloc&) {
            }
        }
        refuse_every_allocation(false);
    }
    QCoreApplication::processEvents();
    std::printf("goes on, %d objects\n", store.object_count);
    std::fflush(stdout);
}

// ---- the test

// Objects by kind of a drawing file; empty when it cannot be read whole.
std::map<int, int> kinds_of(const std::string& path) {
    reset_model();
    std::map<int, int> kinds;
    if (!is_good_drawing_file(path) || !read_drawing_file(path)) return kinds;
    for (int32_t p = 1; p <= store.object_count; ++p)
        if (is_object_live(p)) ++kinds[int(get_object_kind(p))];
    reset_model();
    return kinds;
}

TEST(LastingShortage, TheProgramGoesOnOrEndsWithItsEmergencyCopyHoldingTheDrawing) {
    if (!system_allocations_watched()) GTEST_SKIP() << "the sanitizer's allocator stands in front of the system's";
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const std::string plan = from_qstring(folder.filePath("plan.ZKZ"));
    ASSERT_TRUE(QFile::copy(QString(ZK_FIXTURES_DIR) + "/drawings/all_kinds.zkz", to_qstring(plan)));
    std::map<int, int> opened = kinds_of(plan);
    ASSERT_FALSE(opened.empty());
    ++opened[int(kind_line)];  // the line drawn since
    const int runs = qEnvironmentVariableIntValue("ZK_LASTING_RUNS") > 0 ? qEnvironmentVariableIntValue("ZK_LASTING_RUNS")
                                                                           : 5;
    std::mt19937 random(20261218);
    const QString copy = folder.filePath("Notsicherung.zkz");
    for (const char* route : {"drag", "save", "exit"}) {
        int went_on = 0, ended_with_copy = 0;
        for (int run = 0; run < runs; ++run) {
            SCOPED_TRACE(std::string(route) + " " + std::to_string(run + 1));
            QFile::remove(copy);
            const int millis = std::uniform_int_distribution<int>(2000, 5000)(random);
            QProcess child;
            set_up_child(child, "LastingShortageChild.*",
                         {QString(route_variable) + "=" + route, QString(folder_variable) + "=" + folder.path(),
                          QString(millis_variable) + "=" + QString::number(millis)});
            child.setWorkingDirectory(folder.path());
            child.setProcessChannelMode(QProcess::MergedChannels);
            without_core_file(child);
            child.start();
            ASSERT_TRUE(child.waitForStarted(30000));
            const bool ended = child.waitForFinished(120000);
            if (!ended) child.kill(), child.waitForFinished();
            const QString out = QString::fromLocal8Bit(child.readAll());
            ASSERT_TRUE(ended) << out.toStdString();
            if (out.contains("goes on, ")) {
                ++went_on;
            } else {
                EXPECT_EQ(kinds_of(from_qstring(copy)), opened) << "no whole copy of the drawing\n" << out.toStdString();
                ++ended_with_copy;
            }
        }
        std::printf("%s under a lasting shortage on every thread: %d runs, %d went on, %d ended with the copy\n", route,
                    runs, went_on, ended_with_copy);
    }
}

}  // namespace
}  // namespace zk::test
