#include <gtest/gtest.h>

#include <stdexcept>

#include <QDialog>
#include <QPointer>
#include <QToolButton>

#include "main_window_fixture.h"
#include "mainwindow/form_factory.h"
#include "mainwindow/surface.h"

using namespace zk;
using zk::test::MainWindowTest;

namespace {

class FormFactoryTest : public MainWindowTest {
protected:
    void SetUp() override {
        MainWindowTest::SetUp();
        ASSERT_NE(start(), nullptr);
        for (const char* name : {"info", "stifte", "projektoptionen"})
            register_dialog_factory(name, [this, name](QWidget* parent) {
                ++made;
                auto* d = new QDialog(parent);
                d->setObjectName(name);
                return d;
            });
    }
    void TearDown() override {
        for (const char* name : {"info", "stifte", "projektoptionen"}) register_dialog_factory(name, nullptr);
        MainWindowTest::TearDown();
    }
    int made = 0;
};

TEST_F(FormFactoryTest, OneDialogAtATimeByNameInAnyCase) {
    ASSERT_TRUE(create_dialog_by_name("Projektoptionen"));
    QPointer<QWidget> options = current_dialog();
    ASSERT_TRUE(options);
    EXPECT_EQ(options->objectName(), "projektoptionen");
    EXPECT_FALSE(options->isVisible());

    ASSERT_TRUE(create_dialog_by_name("STIFTE"));
    EXPECT_TRUE(options.isNull());  // the options window was freed first
    EXPECT_EQ(current_dialog()->objectName(), "stifte");

    QPointer<QWidget> pens = current_dialog();
    EXPECT_FALSE(create_dialog_by_name("unbekannt"));
    EXPECT_EQ(current_dialog(), nullptr);
    EXPECT_TRUE(pens.isNull());
    EXPECT_FALSE(create_dialog_by_name("parallelinfos"));
    EXPECT_FALSE(create_dialog_by_name("gruppeninfo"));  // known, not built yet
    EXPECT_TRUE(create_dialog_by_name("info"));
    EXPECT_TRUE(free_current_dialog());
    EXPECT_EQ(current_dialog(), nullptr);
    EXPECT_EQ(made, 3);
}

TEST_F(FormFactoryTest, ADialogStillShowingIsFreedOnlyAfterItClosed) {
    ASSERT_TRUE(create_dialog_by_name("stifte"));
    QPointer<QWidget> pens = current_dialog();
    pens->show();
    // The pens dialog opens another one from its own handler.
    ASSERT_TRUE(create_dialog_by_name("info"));
    EXPECT_FALSE(pens.isNull());
    EXPECT_TRUE(pens->isVisible());
    pens->hide();
    ASSERT_TRUE(create_dialog_by_name("projektoptionen"));
    EXPECT_TRUE(pens.isNull());
}

TEST_F(FormFactoryTest, ADialogThatCannotBeMadeEndsInTheEmergencySave) {
    register_dialog_factory("stifte", [](QWidget*) -> QWidget* { throw std::bad_alloc(); });
    int written = 0;
    services.write_emergency_file = [&](const std::string&) { return ++written > 0; };
    services.close_program = [] {};
    EXPECT_FALSE(create_dialog_by_name("Stifte"));
    EXPECT_EQ(current_dialog(), nullptr);
    const std::vector<std::string> shown = take_shown_messages();
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown[0], "FATAL ERROR: Can not create Form Stifte");
    EXPECT_EQ(written, 1);
}

// ---- help mode

class HelpTest : public MainWindowTest {
protected:
    void SetUp() override {
        MainWindowTest::SetUp();
        ASSERT_NE(start(), nullptr);
    }
};

TEST_F(HelpTest, MenuCommandsShowTheirTopicAndEndHelpMode) {
    window->ToolButton50->click();
    ASSERT_TRUE(is_help_mode());
    window->Beenden1Click();
    EXPECT_FALSE(is_help_mode());
    EXPECT_TRUE(window->isVisible());  // not closed
    EXPECT_EQ(take_shown_messages(),
              std::vector<std::string>{"Hilfe-Datei nicht gefunden\r" + program_folder() + "/Zelkora_II.chm"});
}

TEST_F(HelpTest, ToolButtonsShowTheirTopicAndKeepHelpMode) {
    write_file_atomically(program_folder() + "/Zelkora_II.chm", "help");
    std::vector<int32_t> topics;
    help_state.open_help_file = [&](const std::string&, int32_t topic) {
        topics.push_back(topic);
        return true;
    };
    window->ToolButton50->click();
    QToolButton* grid = window->display_buttons[1];
    const bool grid_on = grid->isChecked();
    grid->click();
    window->snap_buttons[0]->click();
    EXPECT_EQ(grid->isChecked(), grid_on);  // the button did not toggle
    EXPECT_EQ(state.snap_to_grid, grid_on ? 1 : 0);
    EXPECT_TRUE(is_help_mode());
    EXPECT_EQ(topics, (std::vector<int32_t>{527, 507}));
    EXPECT_EQ(state.help_context_id, 507);
    window->Kontexthilfe1Click();
    EXPECT_EQ(topics.back(), 507);
    // A click on the drawing surface ends help mode.
    emit window->Zeichenflaeche->clicked();
    EXPECT_FALSE(is_help_mode());
    // Out of help mode the button works.
    grid->click();
    EXPECT_EQ(state.snap_to_grid, grid_on ? 0 : 1);
}

TEST_F(HelpTest, InfoOpensTheAboutBoxThroughTheFactory) {
    int made = 0;
    register_dialog_factory("info", [&](QWidget* parent) {
        ++made;
        return new QWidget(parent, Qt::Window);
    });
    window->Info1Click();
    EXPECT_EQ(made, 1);
    ASSERT_NE(current_dialog(), nullptr);
    EXPECT_TRUE(current_dialog()->isVisible());
    current_dialog()->hide();
    register_dialog_factory("info", nullptr);
    // In help mode it shows its topic instead.
    window->ToolButton50->click();
    window->Info1Click();
    EXPECT_EQ(made, 1);
    EXPECT_FALSE(is_help_mode());
}

}  // namespace
