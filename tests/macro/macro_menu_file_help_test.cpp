// Saving and loading the macro menu file have no help page of their own: in
// help mode they show the page of the macro menus, which tells what they do,
// and neither write nor read the file.

#include <gtest/gtest.h>

#include <QAction>
#include <QFile>
#include <QToolButton>

#include "../mainwindow/main_window_fixture.h"
#include "mainwindow/help.h"
#include "mainwindow/main_menu.h"
#include "model/state/state.h"
#include "platform/codepage.h"
#include "platform/desktop.h"

namespace zk::test {
namespace {

class MacroMenuFileHelp : public MainWindowTest {
protected:
    void SetUp() override {
        MainWindowTest::SetUp();
        ASSERT_NE(start(), nullptr);
    }
    void TearDown() override {
        if (is_help_mode()) end_help_mode();
        MainWindowTest::TearDown();
    }
};

TEST_F(MacroMenuFileHelp, InHelpModeTheyShowTheMenusPageAndDoNothing) {
    for (const char* name : {"Menspeichern1", "Menstrukturladen1"}) {
        SCOPED_TRACE(name);
        const MenuCommand* row = find_menu_command(name);
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(row->help_topic, 19998);
    }
    const std::string file = state.settings.macro_menu_file;
    QFile::remove(to_qstring(file));
    window->ToolButton50->click();
    ASSERT_TRUE(is_help_mode());
    window->action("Menspeichern1")->trigger();
    EXPECT_EQ(take_shown_help_pages(), std::vector<std::string>{help_topic_page(19998)});
    EXPECT_FALSE(is_help_mode());
    EXPECT_FALSE(QFile::exists(to_qstring(file))) << "saved in help mode";
    window->ToolButton50->click();
    window->action("Menstrukturladen1")->trigger();
    EXPECT_EQ(take_shown_help_pages(), std::vector<std::string>{help_topic_page(19998)});
    EXPECT_FALSE(is_help_mode());
    EXPECT_TRUE(take_shown_messages().empty());
    // Out of help mode the save writes the file.
    window->action("Menspeichern1")->trigger();
    EXPECT_TRUE(QFile::exists(to_qstring(file)));
    EXPECT_TRUE(take_shown_help_pages().empty());
}

}  // namespace
}  // namespace zk::test
