#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <stdexcept>
#include <string_view>

#include <QAction>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QKeySequence>
#include <QMenu>
#include <QPointer>
#include <QToolButton>

#include "main_window_fixture.h"
#include "mainwindow/form_factory.h"
#include "mainwindow/main_menu.h"
#include "mainwindow/tool_palettes.h"
#include "mainwindow/surface.h"
#include "platform/diagnostics.h"
#include "test_paths.h"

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
    register_dialog_factory("speicherung", nullptr);  // a known name whose module made no dialog
    EXPECT_FALSE(create_dialog_by_name("speicherung"));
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

// A form that cannot be made is told in German, and the program goes on
// without it: no emergency save, the next form is made.
TEST_F(FormFactoryTest, ADialogThatCannotBeMadeIsToldAndTheProgramGoesOn) {
    struct Case {
        std::function<QWidget*(QWidget*)> factory;
        const char* diagnostic;
        std::string told;
    };
    const Case cases[] = {
        {[](QWidget*) -> QWidget* { throw std::bad_alloc(); }, "std::bad_alloc",
         "Nicht genügend Arbeitsspeicher! Der Befehl wurde abgebrochen, die Zeichnung ist so geblieben, wie sie vor "
         "dem Befehl war."},
        {[](QWidget*) -> QWidget* { throw std::runtime_error("Schrift fehlt"); }, "Schrift fehlt",
         "Das Formular \"Stifte\" konnte nicht angelegt werden."},
    };
    int written = 0, closed = 0;
    services.write_emergency_file = [&](const std::string&) { return ++written > 0; };
    services.close_program = [&] { ++closed; };
    for (const Case& c : cases) {
        register_dialog_factory("stifte", c.factory);
        clear_diagnostics();
        EXPECT_FALSE(create_dialog_by_name("Stifte"));
        EXPECT_EQ(current_dialog(), nullptr);
        const std::vector<DiagnosticEntry> faults = take_diagnostic_entries();
        ASSERT_EQ(faults.size(), 1u);
        EXPECT_EQ(faults[0].where, "create_dialog_by_name");
        EXPECT_NE(faults[0].what.find(c.diagnostic), std::string::npos) << faults[0].what;
        EXPECT_EQ(take_shown_messages(), std::vector<std::string>{c.told});
        EXPECT_EQ(written, 0);
        EXPECT_EQ(closed, 0);
        EXPECT_EQ(state.ops.skip_preview_picture, 0);
        EXPECT_TRUE(create_dialog_by_name("info"));
    }
}

// ---- help mode

class HelpTest : public MainWindowTest {
protected:
    void SetUp() override {
        MainWindowTest::SetUp();
        ASSERT_NE(start(), nullptr);
    }
};

TEST_F(HelpTest, EveryMenuCommandShowsItsTopicAndEndsHelpMode) {
    int dialogs_made = 0;
    register_dialog_factory("info", [&](QWidget* parent) {
        ++dialogs_made;
        return new QDialog(parent);
    });
    for (const MenuCommand* row : main_menu_commands()) {
        const MenuCommand& command = *row;
        SCOPED_TRACE(command.name);
        QAction* a = window->action(command.name);
        ASSERT_NE(a, nullptr);
        // A command disabled in this state ("Zeichnung speichern" of an
        // unnamed drawing) is enabled for the check: the help is the same.
        a->setEnabled(true);
        const uint8_t back_buffer = state.view.draw_to_back_buffer;
        window->ToolButton50->click();
        ASSERT_TRUE(is_help_mode());
        a->trigger();
        // Switches, shortcut-only commands and the pictures menu's colour
        // and resolution items as well: the page, and nothing run.
        EXPECT_FALSE(is_help_mode());
        EXPECT_EQ(take_shown_help_pages(), std::vector<std::string>{help_topic_page(command.help_topic)});
        // The command itself did not run.
        EXPECT_TRUE(window->isVisible());
        EXPECT_EQ(state.view.draw_to_back_buffer, back_buffer);
        EXPECT_TRUE(take_shown_messages().empty());
    }
    EXPECT_EQ(dialogs_made, 0);
    register_dialog_factory("info", nullptr);
}

TEST_F(HelpTest, WithoutTheHelpPagesATopicTellsWhereTheyShouldBe) {
    ASSERT_TRUE(QDir(to_qstring(help_state.help_folder)).removeRecursively());
    window->ToolButton50->click();
    window->action("Beenden1")->trigger();
    EXPECT_FALSE(is_help_mode());
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(take_shown_messages(),
              std::vector<std::string>{"Hilfe-Datei nicht gefunden\r" + program_folder() + "/help/index.html"});
    EXPECT_TRUE(take_shown_help_pages().empty());
    // A topic without a page of its own is said, then the contents open.
    ASSERT_TRUE(install_shipped_data(ZK_DATA_DIR));
    show_help_topic(987654);
    EXPECT_EQ(take_shown_help_pages(), std::vector<std::string>{program_folder() + "/help/index.html"});
    EXPECT_EQ(take_shown_messages(), std::vector<std::string>{"Die Hilfeseite \"" + program_folder() +
                                                              "/help/987654.html\" kann nicht angezeigt werden."});
}

TEST_F(HelpTest, ToolButtonsShowTheirTopicAndKeepHelpMode) {
    window->ToolButton50->click();
    QToolButton* grid = window->display_buttons[1];
    const bool grid_on = grid->isChecked();
    grid->click();
    window->snap_buttons[0]->click();
    EXPECT_EQ(grid->isChecked(), grid_on);  // the button did not toggle
    EXPECT_EQ(state.snap.snap_to_grid, grid_on ? 1 : 0);
    EXPECT_TRUE(is_help_mode());
    EXPECT_EQ(take_shown_help_pages(), (std::vector<std::string>{help_topic_page(527), help_topic_page(507)}));
    EXPECT_EQ(state.tool.help_context_id, 507);
    window->ToolButton50->click();  // out of help mode: F1 shows the last tool's topic
    window->action("Kontexthilfe1")->trigger();
    EXPECT_EQ(take_shown_help_pages(), std::vector<std::string>{help_topic_page(507)});
    // A click on the drawing surface ends help mode.
    window->ToolButton50->click();
    emit window->Zeichenflaeche->clicked();
    EXPECT_FALSE(is_help_mode());
    // Out of help mode the button works.
    grid->click();
    EXPECT_EQ(state.snap.snap_to_grid, grid_on ? 0 : 1);
}

// Each help topic of a command or button has a shipped page that names it.
TEST_F(HelpTest, EveryTopicTheWindowUsesHasAShippedPageNamingTheCommand) {
    const auto page_text = [](int32_t topic) {
        QFile f(QString(ZK_DATA_DIR) + "/help/" + (topic == 1 ? QString("index") : QString::number(topic)) + ".html");
        if (!f.open(QIODevice::ReadOnly)) return QString();
        return QString::fromUtf8(f.readAll());
    };
    for (const MenuCommand* row : main_menu_commands()) {
        const MenuCommand& command = *row;
        if (command.help_topic == no_help_topic) continue;
        const QString caption = QString::fromUtf8(command.caption).remove('&');
        // "&&" stands for the "&" a page may write as "&amp;".
        const QString with_ampersand =
            QString::fromUtf8(command.caption).replace("&&", "\x01").remove('&').replace("\x01", "&amp;");
        const QString text = page_text(command.help_topic);
        EXPECT_TRUE(text.contains(caption) || text.contains(with_ampersand))
            << command.name << " topic " << command.help_topic;
    }
    int buttons = 0;
    for (QToolButton* b : window->findChildren<QToolButton*>()) {
        if (!b->property("Tag").isValid()) continue;
        ++buttons;
        EXPECT_TRUE(page_text(b->property("Tag").toInt()).contains(b->toolTip()))
            << b->objectName().toStdString() << " topic " << b->property("Tag").toInt();
    }
    // The snap and display switches and every palette button.
    EXPECT_EQ(buttons, int(17 + tool_button_rows().size() + tool_group_rows().size() + command_button_rows().size()));
    // The contents links every page.
    const QString contents = page_text(1);
    for (const QString& file : QDir(QString(ZK_DATA_DIR) + "/help").entryList({"*.html"})) {
        if (file == "index.html") continue;
        EXPECT_TRUE(contents.contains("href=\"" + file + "\"")) << file.toStdString();
    }
}

// ---- the menu table

TEST_F(HelpTest, TheMenuBarIsBuiltFromTheTable) {
    std::set<std::string> names;
    for (const MenuCommand* row : main_menu_commands()) {
        const MenuCommand& command = *row;
        SCOPED_TRACE(command.name);
        EXPECT_TRUE(names.insert(command.name).second) << "twice in the table";
        EXPECT_EQ(find_menu_command(command.name), &command);
        QAction* a = window->action(command.name);
        ASSERT_NE(a, nullptr);
        // The generated layer and sub-layer entries take the names of their layers.
        const bool generated = std::string(command.name).rfind("Planteil", 0) == 0 ||
                               std::string(command.name).rfind("Folie", 0) == 0;
        if (!generated) {
            EXPECT_EQ(a->text(), QString::fromUtf8(command.caption));
        }
        EXPECT_EQ(a->shortcut(), QKeySequence(QString::fromUtf8(command.shortcut), QKeySequence::PortableText));
        EXPECT_EQ(command.shortcut[0] == '\0', a->shortcut().isEmpty()) << "shortcut text not understood";
        // Every command has a page, its own or its menu's.
        EXPECT_GT(command.help_topic, 0);
        if (command.menu) {
            auto* menu = window->findChild<QMenu*>(QString::fromUtf8(command.menu));
            ASSERT_NE(menu, nullptr) << command.menu;
            EXPECT_TRUE(menu->actions().contains(a));
        }
        // Shortcuts of hidden entries work through the window.
        EXPECT_TRUE(window->actions().contains(a));
    }
    EXPECT_EQ(find_menu_command("NoSuchCommand1"), nullptr);
    // Every action of the window is a row of the table or a menu's own action.
    for (QAction* a : window->findChildren<QAction*>(QString(), Qt::FindDirectChildrenOnly)) {
        const std::string name = a->objectName().toStdString();
        if (name.empty() || a->objectName().endsWith("_action")) continue;
        EXPECT_TRUE(names.count(name)) << name << " is not in the menu table";
    }
    for (const MenuHeading& menu : main_menus())
        EXPECT_NE(window->findChild<QMenu*>(QString::fromUtf8(menu.name)), nullptr) << menu.name;
    // Out of help mode a row runs its handler: F5's redraw, Ctrl+Shift+F6's slow redraw.
    window->action("LangsamerRefresh1")->trigger();
    EXPECT_EQ(state.view.draw_to_back_buffer, 0);
    window->action("SchnellerRefresh1")->trigger();
    EXPECT_EQ(state.view.draw_to_back_buffer, 1);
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
    window->action("Info1")->trigger();
    EXPECT_EQ(made, 1);
    EXPECT_FALSE(is_help_mode());
}

}  // namespace
