// Help mode over every command the started window offers: each enabled named
// command, chosen from its menu or reached by its shortcut while help mode
// is on, shows its page (a row without a page of its own its menu's), ends
// help mode and changes nothing: no display switch or drawing aid, no object,
// no selection, no tool, no check mark, no dialog, no message, and the
// surface stays as it was. The sweep runs with nothing selected, with a line
// picked and with a picture picked, so that the commands of a selection and
// of a picture are enabled too.

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QMenu>
#include <QShortcutEvent>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

#include <functional>
#include <sstream>

#include "mainwindow/display_switches.h"
#include "mainwindow/form_factory.h"
#include "mainwindow/main_menu.h"
#include "model/selection/extents.h"
#include "model/selection/selection.h"
#include "model/store/accessors.h"
#include "model/store/object_store.h"
#include "program_fingerprint.h"
#include "surface_input_fixture.h"

namespace zk::test {
namespace {

class HelpModeSweepTest : public SurfaceInputTest {
protected:
    void SetUp() override {
        SurfaceInputTest::SetUp();
        start_with_plain_surface();
        if (HasFatalFailure()) return;
        ASSERT_TRUE(folder.isValid());
        take_shown_help_pages();
        take_file_dialog_requests();
        // A window the command opened by mistake is closed and named, so that
        // the sweep never waits on it.
        QObject::connect(&closer, &QTimer::timeout, &closer, [this] {
            for (QWidget* top : QApplication::topLevelWidgets()) {
                if (top == window.get() || !top->isVisible() || qobject_cast<QMenu*>(top)) continue;
                if (!top->isModal() && top != QApplication::activeModalWidget()) continue;
                opened_windows.push_back(top->objectName().toStdString());
                if (auto* d = qobject_cast<QDialog*>(top))
                    d->reject();
                else
                    top->close();
            }
        });
        closer.start(20);
    }
    void TearDown() override {
        closer.stop();
        if (is_help_mode()) end_help_mode();
        SurfaceInputTest::TearDown();
    }

    // Every enabled named command of the window, with the page help mode
    // shows for it.
    struct Command {
        QAction* action;
        int32_t topic;
    };
    std::vector<Command> enabled_commands() {
        std::vector<Command> out;
        for (QAction* a : window->findChildren<QAction*>()) {
            const QString name = a->objectName();
            if (name.isEmpty() || a->isSeparator() || a->menu() || name.endsWith("_action") || !a->isEnabled()) continue;
            // "Neues Untermenü erstellen..." of the macro menus, made with them.
            if (name.startsWith("NeueGruppeerstellen")) {
                out.push_back({a, 19998});
                continue;
            }
            const MenuCommand* row = find_menu_command(name.toStdString());
            EXPECT_NE(row, nullptr) << name.toStdString() << " is no row of the menu table";
            if (!row) continue;
            out.push_back({a, row->help_topic != no_help_topic ? row->help_topic : 1});
        }
        return out;
    }

    // Asks every enabled command in help mode, through `reach` (a trigger from
    // the menu, or the shortcut as the window's shortcut map delivers it).
    // Returns how many were asked.
    int sweep(const char* state_name, const std::function<bool(QAction*)>& reach) {
        int asked = 0;
        for (const Command& c : enabled_commands()) {
            const std::string name = c.action->objectName().toStdString();
            SCOPED_TRACE(std::string(state_name) + ": " + name);
            const std::string before = program_fingerprint(*window);
            const QImage shown = surface();
            window->ToolButton50->click();
            EXPECT_TRUE(is_help_mode());
            if (!reach(c.action)) {
                end_help_mode();
                continue;
            }
            ++asked;
            settle();
            EXPECT_EQ(take_shown_help_pages(), std::vector<std::string>{help_topic_page(c.topic)});
            EXPECT_FALSE(is_help_mode());
            EXPECT_EQ(program_fingerprint(*window), before);
            EXPECT_TRUE(surface() == shown) << "the surface changed";
            EXPECT_EQ(take_shown_messages(), std::vector<std::string>{});
            EXPECT_TRUE(take_file_dialog_requests().empty());
            EXPECT_TRUE(take_popup_requests().empty());
            EXPECT_EQ(opened_windows, std::vector<std::string>{});
            opened_windows.clear();
            if (is_help_mode()) end_help_mode();
        }
        return asked;
    }

    void sweep_both_ways(const char* state_name) {
        const int from_menu = sweep(state_name, [](QAction* a) {
            a->trigger();
            return true;
        });
        EXPECT_GT(from_menu, 150) << "commands asked from their menus";
        const int by_key = sweep(state_name, [](QAction* a) {
            if (a->shortcut().isEmpty()) return false;
            QShortcutEvent shortcut(a->shortcut(), 0);
            QCoreApplication::sendEvent(a, &shortcut);
            return true;
        });
        EXPECT_GT(by_key, 20) << "commands asked by their shortcuts";
    }

    QTemporaryDir folder;
    QTimer closer;
    std::vector<std::string> opened_windows;
};

TEST_F(HelpModeSweepTest, EveryEnabledCommandShowsItsPageAndChangesNothing) {
    line(200, 200, 400, 200);
    line(200, 250, 400, 300);
    settle();
    sweep_both_ways("nothing selected");

    // A line picked by the arrow tool: the commands of one object under its grips.
    click({300, 200});
    settle();
    ASSERT_TRUE(state.selection.grip_edit_active);
    sweep_both_ways("a line picked");
    escape();

    // Both lines in a selection window: the commands of a selection.
    drag({180, 180}, {420, 320});
    settle();
    ASSERT_TRUE(state.selection.something_selected);
    sweep_both_ways("two lines selected");

    // A picture imported and picked: the colour and resolution items too.
    QImage image(40, 20, QImage::Format_RGB32);
    image.fill(Qt::red);
    const QString path = folder.filePath("bild.png");
    ASSERT_TRUE(image.save(path));
    script_file_dialog_answers({path.toStdString()});
    window->action("Bitmap2")->trigger();
    settle();
    take_file_dialog_requests();
    ASSERT_NE(state.selection.selected_bitmap_object, 0);
    for (const char* name : {"N104", "N1012", "N801", "N101", "Invertieren1"})
        EXPECT_TRUE(window->action(name)->isEnabled()) << name;
    sweep_both_ways("a picture picked");
}

// The switches named in the menu "Sichtbare Elemente" and the shortcut-only
// toggles, one by one: the page of their menu, the switch as it was.
TEST_F(HelpModeSweepTest, SwitchesAndShortcutOnlyCommandsShowTheirMenusPage) {
    struct Case {
        const char* name;
        int32_t topic;
        std::function<int()> value;
    };
    const Case cases[] = {
        {"Hilfslinien2", 10708, [] { return int(state.display.show_guide_lines); }},
        {"Hilfslinie1", 10712, [] { return int(state.display.show_guide_lines); }},
        {"Winkelraster1", 10712, [] { return int(settings.angle_grid_on); }},
        {"Fadenkreuz2", 10712, [] { return int(state.display.crosshair_mode); }},
        {"Fangeneinaus1", 10712, [] { return int(settings.snap_enabled); }},
        {"Menspeichern1", 19998, [] { return 0; }},
        {"Menstrukturladen1", 19998, [] { return 0; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QAction* a = window->action(c.name);
        ASSERT_NE(a, nullptr);
        const int before = c.value();
        const bool checked = a->isChecked();
        window->ToolButton50->click();
        a->trigger();
        EXPECT_EQ(take_shown_help_pages(), std::vector<std::string>{help_topic_page(c.topic)});
        EXPECT_FALSE(is_help_mode());
        EXPECT_EQ(c.value(), before);
        EXPECT_EQ(a->isChecked(), checked);
        // Out of help mode the command works again.
        a->trigger();
        EXPECT_TRUE(take_shown_help_pages().empty());
        if (std::string(c.name) != "Menspeichern1" && std::string(c.name) != "Menstrukturladen1") {
            EXPECT_NE(c.value(), before);
            a->trigger();
        }
        EXPECT_EQ(c.value(), before);
    }
}

}  // namespace
}  // namespace zk::test
