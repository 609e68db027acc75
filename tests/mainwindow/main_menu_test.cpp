// The menu table on the started window: every command a user needs is
// reachable from what the window shows.

#include <gtest/gtest.h>

#include <set>
#include <string>

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QToolButton>

#include "main_window_fixture.h"
#include "mainwindow/layer_commands.h"
#include "mainwindow/main_menu.h"
#include "mainwindow/tool_palettes.h"

using namespace zk;
using zk::test::MainWindowTest;

namespace {

// Commands the program keeps out of sight on purpose: the developer's test
// menu, hidden items that work by their shortcuts, the entries the "Datei"
// menu shows only when they apply ("Plan..." once the test menu's switch or
// the settings file turned the plan export on).
const std::set<std::string> hidden_on_purpose = {
    "Debugger1", "SchnellerRefresh1", "LangsamerRefresh1", "AlternativeDruckroutineeinschalten1",
    "Testobjekteerzeugen1", "Kontexthilfe1", "NchstesObjektsuchen1", "Mauerseitewechsell1",
    "Tastatureingabeanaus1", "Normalansicht1", "GesamteZeichnung2", "PlanSchlieen1", "Zuladen1",
    "SpeichernbeimBeenden1", "Datei11", "Datei21", "Datei31", "Datei41", "Datei51", "Datei61",
    "Pla1", "Planspeicherneinschalten1", "Wndeberechnen1", "NchsterEbene1", "VorherigeEbene1",
    "Sichtbarkeitwechseln1", "Sichtbarkeitwechseln2",
    "DXF3",  // "DXF importieren...": hidden, the CAD import stands in the import menu
    "Konvertieren1", "Einschalten1",  // the symbol converter: shown by its shortcut
    // Shortcuts of the drawing aids: Ctrl+W, F6, F3, F7.
    "Winkelraster1", "Fadenkreuz2", "Fangeneinaus1", "Hilfslinie1",
    // The second "Beenden": the quit key Ctrl+Q.
    "Beenden2",
    // The items of the named views, shown once a view of that number is named.
    "Ansicht1aufrufen1", "Ansicht1aufrufen2", "Ansicht1aufrufen3", "Ansicht4aufrufen1", "Ansicht5aufrufen1",
    "Ansicht6aufrufen1", "Ansicht7aufrufen1", "Ansicht8aufrufen1", "Ansicht9aufrufen1", "Ansicht10aufrufen1",
    "Ansicht11aufrufen1", "Ansicht12aufrufen1",
};

// The generated layer and sub-layer entries of slots not in use are hidden.
bool unused_slot_entry(const std::string& name) {
    return name.rfind("Planteil", 0) == 0 || name.rfind("Folie", 0) == 0;
}

class MainMenuTest : public MainWindowTest {
protected:
    void SetUp() override {
        MainWindowTest::SetUp();
        ASSERT_NE(start(), nullptr);
    }

    // The actions of the shown menus, submenus included.
    static void walk(const QList<QAction*>& actions, std::set<QAction*>& reached) {
        for (QAction* a : actions) {
            if (!a->isVisible()) continue;
            reached.insert(a);
            if (QMenu* sub = a->menu()) walk(sub->actions(), reached);
        }
    }
};

TEST_F(MainMenuTest, NoCommandIsReachableOnlyThroughTheHiddenMenu) {
    // The sub-layer commands show while the current layer has a second sub-layer.
    state.layers.sub_layer_names[1][2] = "Unterebene 2";
    refresh_sublayer_combo();
    std::set<QAction*> shown;
    walk(window->menuBar()->actions(), shown);
    std::set<std::string> by_button;
    for (const ToolButtonRow& b : tool_button_rows())
        if (b.start_command && window->findChild<QToolButton*>(b.name)) by_button.insert(b.start_command);
    for (const CommandButtonRow& b : command_button_rows()) {
        if (!window->findChild<QToolButton*>(b.name)) continue;
        for (const char* name : {b.command, b.fallback})
            if (name) by_button.insert(name);
    }
    for (const MenuCommand* c : main_menu_commands()) {
        SCOPED_TRACE(c->name);
        QAction* a = window->action(c->name);
        ASSERT_NE(a, nullptr);
        if (hidden_on_purpose.count(c->name) || unused_slot_entry(c->name)) continue;
        if (is_popup_row(*c)) {
            // Reached through its popup menu.
            const auto* popup = window->findChild<QMenu*>(c->menu);
            ASSERT_NE(popup, nullptr);
            EXPECT_TRUE(popup->actions().contains(a)) << c->caption << " is missing from " << c->menu;
            continue;
        }
        EXPECT_TRUE(shown.count(a) || by_button.count(c->name))
            << c->caption << " is reachable only through a hidden menu or not at all";
    }
    // The hidden test menu keeps only what is hidden on purpose.
    auto* test_menu = window->findChild<QMenu*>("Test1");
    ASSERT_NE(test_menu, nullptr);
    EXPECT_FALSE(test_menu->menuAction()->isVisible());
    for (QAction* a : test_menu->actions()) {
        if (a->isSeparator()) continue;
        EXPECT_TRUE(hidden_on_purpose.count(a->objectName().toStdString())) << a->objectName().toStdString();
    }
}

TEST_F(MainMenuTest, TheFreehandAndDimensionSettingsStandInTheOptionsMenu) {
    auto* options = window->findChild<QMenu*>("Optionen1");
    ASSERT_NE(options, nullptr);
    EXPECT_TRUE(options->menuAction()->isVisible());
    for (const char* name : {"Linienstilbearbeiten1", "Vermaung2"}) {
        QAction* a = window->action(name);
        ASSERT_NE(a, nullptr) << name;
        EXPECT_TRUE(options->actions().contains(a)) << name;
        EXPECT_TRUE(a->isVisible()) << name;
    }
}

// The menus and items keep the names the rest of the program (enabling,
// locking, help) knows them by.
TEST_F(MainMenuTest, MenusAndHiddenItemsCarryTheirNames) {
    struct Menu {
        const char* name;
        const char* caption;
        const char* parent;
    };
    for (const Menu& m : {Menu{"Planteile1", "&Ebenen", nullptr}, Menu{"Ebenen1", "&Unterebenen", nullptr},
                          Menu{"Farben1", "Farben bearbeiten", "Bitmap1"}}) {
        SCOPED_TRACE(m.name);
        auto* menu = window->findChild<QMenu*>(m.name);
        ASSERT_NE(menu, nullptr);
        EXPECT_EQ(menu->title(), QString::fromUtf8(m.caption));
        if (m.parent) {
            auto* parent = window->findChild<QMenu*>(m.parent);
            ASSERT_NE(parent, nullptr);
            EXPECT_TRUE(parent->actions().contains(menu->menuAction()));
        } else {
            EXPECT_TRUE(window->menuBar()->actions().contains(menu->menuAction()));
        }
    }
    QAction* wall_side = window->action("Mauerseitewechsell1");
    ASSERT_NE(wall_side, nullptr);
    EXPECT_EQ(wall_side->shortcut(), QKeySequence("Ctrl+M"));
    // Text dropped on the window goes through its drop target.
    EXPECT_NE(window->findChild<QObject*>("DropTextTarget1"), nullptr);
}

}  // namespace
