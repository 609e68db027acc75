// The start with the help pages as shipped, and with them missing.

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>

#include "main_window_fixture.h"
#include "test_paths.h"

using namespace zk;
using zk::test::MainWindowTest;

namespace {

// The window is not started in advance: each test starts it itself, so the second can take the
// help pages away first.
class HelpStartupTest : public MainWindowTest {};

TEST_F(HelpStartupTest, TheShippedDataStartsWithoutAnyMessage) {
    ASSERT_NE(start(), nullptr);
    EXPECT_TRUE(start_messages.empty());
    EXPECT_EQ(help_state.help_file, program_folder() + "/help/index.html");
    // The path alone proves little, since the program also names it when the file is missing, as
    // the next test shows.
    EXPECT_TRUE(QFileInfo::exists(to_qstring(help_state.help_file)));
}

TEST_F(HelpStartupTest, MissingHelpPagesAreToldAtTheStartWhichGoesOn) {
    ASSERT_TRUE(install_shipped_data(ZK_DATA_DIR));
    // Has to happen before the start, which is when the missing page is reported.
    ASSERT_TRUE(QDir(to_qstring(program_folder() + "/help")).removeRecursively());
    StartOptions options;  // nothing copied in: the help stays missing
    options.arguments = {"zelkora"};
    window.reset(start_with(options));
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(take_shown_messages(),
              std::vector<std::string>{"Hilfe-Datei nicht gefunden\r" + program_folder() + "/help/index.html"});
    EXPECT_TRUE(window->isVisible());
}

}  // namespace
