// Entry of every test executable: a headless Qt application, a fresh program
// folder and message boxes that answer from a script instead of blocking.

#include <gtest/gtest.h>

#include <QApplication>
#include <QTemporaryDir>

#include <cstdlib>

#include "model/fresh_start.h"
#include "model/object_store.h"
#include "model/state.h"
#include "diagnostics_listener.h"
#include "platform/message.h"
#include "test_support.h"

namespace {
QTemporaryDir* home_dir = nullptr;
}

namespace zk::test {

std::string program_home() { return home_dir->path().toStdString(); }

void reset_model() {
    reset_program_state();
    restore_fresh_store();
}

}  // namespace zk::test

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir home;
    home_dir = &home;
    qputenv("ZELKORA_HOME", home.path().toUtf8());
    QApplication app(argc, argv);
    zk::set_message_headless(true);
    zk::test::reset_model();
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::UnitTest::GetInstance()->listeners().Append(new zk::test::DiagnosticsListener);
    return RUN_ALL_TESTS();
}
