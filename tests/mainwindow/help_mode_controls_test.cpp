// Help mode over every control of the started window: with each tool group
// shown in turn, a mouse click on every visible control (button, check box,
// radio button, box, field, colour field, list, slider, ruler) while "?" is
// down shows the page the control's Tag names (or its bar's), keeps help
// mode on (a few controls end it, as a menu command does) and changes
// nothing: settings, check marks, the store, the selection, the open
// windows and every control stay as they were.

#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QDockWidget>
#include <QElapsedTimer>
#include <QImage>
#include <QTemporaryDir>
#include <QLineEdit>
#include <QMenuBar>
#include <QScrollBar>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWheelEvent>
#include <QTimer>
#include <QToolButton>

#include <functional>
#include <map>
#include <set>

#include "help_mode_fixture.h"
#include "mainwindow/surface.h"
#include "program_fingerprint.h"
#include "widget_input.h"

namespace zk::test {
namespace {

// The page of a control that names none of its own: its bar's.
const std::map<std::string, int32_t> bar_pages = {
    {"pfeilpanel", 1100},         {"Lupenpanel", 1150},       {"Nullpunktpanel", 1200},
    {"Hilfslinienpanel", 1250},   {"Linienpanel", 1300},     {"Flaechen1panel", 1350},
    {"Konstruieren1panel", 1400}, {"werkzeug1panel", 1450},  {"Verlaufpanel", 1500},
    {"Bitmappanel", 1550},        {"Textpanel", 1600},       {"Messen1panel", 1650},
    {"Architekturpanel", 1700},   {"linealobenpanel", 10},   {"lineallinkspanel", 10},
    {"ComboBox5", 10301},         {"ComboBox8", 10401},      {"TrackBar2", 10201},
    {"Farbauswahlpanel", 4},      {"farbPanel", 4},          {"Symbolkatalog", 10501},
    {"Texturkatalog", 532},       {"Schraffurliste", 528},
};

// Controls whose page ends help mode, like a menu command's.
const std::set<std::string> ending_help = {"ToolButton123", "ComboBox4", "FontlistCL"};

bool is_control(const QWidget* w) {
    return qobject_cast<const QAbstractButton*>(w) || qobject_cast<const QComboBox*>(w) ||
           qobject_cast<const QAbstractSpinBox*>(w) || qobject_cast<const QAbstractSlider*>(w) ||
           qobject_cast<const QAbstractItemView*>(w) || qobject_cast<const QLineEdit*>(w) ||
           w->inherits("zk::TLineal") || (w->property("Tag").isValid() && w->property("Tag").toInt() != 0 &&
                                          w->findChildren<QWidget*>().isEmpty());
}

class HelpModeControlsTest : public HelpModeFixture {
protected:
    void SetUp() override {
        HelpModeFixture::SetUp();
        if (HasFatalFailure()) return;
        take_opened_files();
        // The modal window on top, unless it is the main or the help window.
        close_stray_windows([this]() -> std::vector<QWidget*> {
            QWidget* d = QApplication::activeModalWidget();
            if (!d || d == window.get() || d == help_window()) return {};
            return {d};
        });
    }

    // The visible controls of the window, the surface, its scroll bars, the
    // menu bar and "?" left out; a control's own parts are the control.
    std::vector<QWidget*> visible_controls() {
        std::vector<QWidget*> out;
        const auto left_out = [this](QWidget* w) {
            for (QWidget* area : {static_cast<QWidget*>(window->ToolButton50), static_cast<QWidget*>(window->Zeichenflaeche),
                                  static_cast<QWidget*>(window->hscrollbar), static_cast<QWidget*>(window->vscrollbar),
                                  static_cast<QWidget*>(window->menuBar())})
                if (w == area || area->isAncestorOf(w)) return true;
            // "dummy" only holds the keyboard for the surface, out of sight.
            return w->objectName() == "qt_toolbar_ext_button" || w->objectName() == "dummy";
        };
        for (QWidget* w : window->findChildren<QWidget*>()) {
            if (!w->isVisible() || !is_control(w) || left_out(w)) continue;
            bool part = false;
            for (QWidget* p = w->parentWidget(); p && p != window.get(); p = p->parentWidget()) part |= is_control(p);
            if (!part) out.push_back(w);
        }
        return out;
    }

    // The page the user should get: the control's Tag, else its bar's.
    static int32_t expected_page(QWidget* control) {
        if (auto it = bar_pages.find(control->objectName().toStdString()); it != bar_pages.end()) return it->second;
        if (control->property("Tag").toInt() != 0) return control->property("Tag").toInt();
        for (QWidget* p = control->parentWidget(); p; p = p->parentWidget())
            if (auto it = bar_pages.find(p->objectName().toStdString()); it != bar_pages.end()) return it->second;
        return 0;
    }

    static std::string label(QWidget* w) {
        std::string name = w->objectName().toStdString();
        if (name.empty()) name = std::string(w->metaObject()->className()) + " in " + w->parentWidget()->objectName().toStdString();
        return name;
    }

    // A left click where the user clicks: on the part under the middle.
    static void click_middle(QWidget* control, Qt::MouseButton button = Qt::LeftButton) {
        QPoint at = control->rect().center();
        QWidget* target = control;
        if (auto* view = qobject_cast<QAbstractItemView*>(control)) {
            target = view->viewport();
            at = target->rect().center();
        } else if (QWidget* part = control->childAt(at)) {
            at = part->mapFrom(control, at);
            target = part;
        }
        mouse_click(target, at, button);
    }
};

TEST_F(HelpModeControlsTest, EveryVisibleControlShowsItsPageAndChangesNothing) {
    std::set<QWidget*> asked;
    std::vector<std::string> without_page;
    auto* groups = window->findChild<QWidget*>("Panel21");
    ASSERT_NE(groups, nullptr);
    std::vector<QToolButton*> group_buttons;
    for (QToolButton* b : groups->findChildren<QToolButton*>()) group_buttons.push_back(b);
    ASSERT_GE(group_buttons.size(), 13u);
    // Each group shown in turn, then a few settings that show more fields:
    // HLS gradients, a border on areas, transparent areas.
    std::vector<std::pair<std::string, std::function<void()>>> steps;
    for (QToolButton* group : group_buttons)
        steps.emplace_back("group " + group->objectName().toStdString(), [group] { mouse_click(group); });
    const auto click_named = [this](const char* name) {
        return [this, name] {
            QWidget* w = window->findChild<QWidget*>(name);
            ASSERT_NE(w, nullptr) << name;
            mouse_click(w);
        };
    };
    steps.emplace_back("HLS gradients", [this, click_named] {
        click_named("Toolbutton164")();
        click_named("vHLS")();
    });
    steps.emplace_back("areas with a border", [this, click_named] {
        click_named("Toolbutton163")();
        click_named("Randcheckbox")();
    });
    steps.emplace_back("transparent areas", [this] {
        auto* mode = window->findChild<QComboBox*>("ComboBox1");
        mode->setCurrentIndex(3);
        emit mode->activated(3);
    });
    for (const auto& [step_name, step] : steps) {
        SCOPED_TRACE(step_name);
        step();
        // The command-state pass follows the new tool (its timer ticks every 100 ms).
        QElapsedTimer waited;
        waited.start();
        while (waited.elapsed() < 150) QApplication::processEvents();
        settle();
        ASSERT_FALSE(is_help_mode());
        for (QWidget* control : visible_controls()) {
            if (!asked.insert(control).second) continue;
            const std::string name = label(control);
            SCOPED_TRACE(name);
            const int32_t page = expected_page(control);
            if (page == 0) {
                without_page.push_back(name);
                continue;
            }
            const std::string before = window_fingerprint(*window);
            mouse_click(window->ToolButton50);
            ASSERT_TRUE(is_help_mode());
            click_middle(control);
            settle();
            EXPECT_EQ(take_shown_help_pages(), std::vector<std::string>{help_topic_page(page)});
            EXPECT_EQ(is_help_mode(), ending_help.count(name) == 0);
            if (is_help_mode()) mouse_click(window->ToolButton50);
            EXPECT_FALSE(is_help_mode());
            EXPECT_EQ(changed_lines(before, window_fingerprint(*window)), "");
            expect_nothing_asked();
            EXPECT_TRUE(take_colour_requests().empty());
            EXPECT_TRUE(take_opened_files().empty());
        }
    }
    EXPECT_EQ(without_page, std::vector<std::string>{});
    EXPECT_GE(asked.size(), 178u);
    // Those named as acting in help mode before are among them.
    for (const char* name : {"Randcheckbox", "RadioButton1", "RadioButton2", "Hilfsliniencheckbox", "CheckBox10", "vHLS",
                             "CheckBox9", "FettCL", "KursivCL", "underlineCL", "zentriertcl", "rechtsbuendigcl",
                             "RadioButton5", "RadioButton6", "CheckBox11", "hlfarbenpanel", "SpeedButton39",
                             "SpeedButton1", "SpeedButton2", "SpeedButton3", "TrackBar1", "ComboBox3"}) {
        auto* w = window->findChild<QWidget*>(name);
        EXPECT_TRUE(w && asked.count(w)) << name << " was not asked";
    }
}

// The other ways to work a control: right click (a button's settings
// dialog), a key on the focused control, the wheel over a box.
TEST_F(HelpModeControlsTest, RightClickKeysAndWheelOnAControlChangeNothing) {
    mouse_click(window->findChild<QToolButton*>("Toolbutton163"));  // the area bar
    settle();
    auto* mode = window->findChild<QComboBox*>("ComboBox1");
    auto* select = window->findChild<QToolButton*>("Toolbutton9");
    ASSERT_TRUE(mode && select);
    ASSERT_TRUE(mode->isVisible());
    const std::string before = window_fingerprint(*window);
    mouse_click(window->ToolButton50);

    click_middle(select, Qt::RightButton);
    settle();
    EXPECT_EQ(take_shown_help_pages(), std::vector<std::string>{help_topic_page(1101)});

    mode->setFocus();
    for (int key : {Qt::Key_Space, Qt::Key_Return}) {
        key_click(mode, key);
        EXPECT_EQ(take_shown_help_pages(), std::vector<std::string>{help_topic_page(1350)}) << key;
    }
    key_click(mode, Qt::Key_Down);
    key_click(mode, Qt::Key_F4);
    EXPECT_TRUE(take_shown_help_pages().empty());
    QWheelEvent wheel(QPointF(5, 5), mode->mapToGlobal(QPointF(5, 5)), {}, QPoint(0, -120), Qt::NoButton, {},
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(mode, &wheel);
    settle();
    EXPECT_TRUE(is_help_mode());
    mouse_click(window->ToolButton50);
    EXPECT_EQ(changed_lines(before, window_fingerprint(*window)), "");
    EXPECT_EQ(opened_windows, std::vector<std::string>{});
    EXPECT_EQ(take_shown_messages(), std::vector<std::string>{});

    // Out of help mode the same box works again.
    key_click(mode, Qt::Key_Down);
    settle();
    EXPECT_NE(window_fingerprint(*window), before);
}

// A double click in help mode on a control that acts on one (a tool
// button, an entry of a list or box, a colour field): only the control's
// page shows, once, and the window stays as it was, also where the press
// ended help mode and the rest of the double click came after it.
TEST_F(HelpModeControlsTest, ADoubleClickOnAControlOnlyShowsItsPage) {
    const auto group = [this](const char* button) {
        return [this, button] { mouse_click(window->findChild<QToolButton*>(button)); };
    };
    // The catalogue panels, the one named in front; a texture to list.
    QTemporaryDir textures;
    ASSERT_TRUE(textures.isValid());
    QImage stone(16, 16, QImage::Format_RGB32);
    stone.fill(Qt::gray);
    ASSERT_TRUE(stone.save(textures.filePath("stein.png")));
    settings.paths.path_textures = textures.path().toStdString();
    const auto panel = [this](const char* name, bool floating = false) {
        return [this, name, floating] {
            QAction* catalogue = window->action("Symbolmanager1");
            if (!catalogue->isChecked()) catalogue->trigger();
            auto* dock = window->findChild<QDockWidget*>(name);
            ASSERT_NE(dock, nullptr) << name;
            dock->setFloating(floating);
            dock->show();
            dock->raise();
        };
    };
    const struct {
        const char* what;
        std::function<void()> show;
        const char* control;
    } cases[] = {
        {"a tool button", group("Toolbutton161"), "ToolButton119"},
        {"a tool button that ends help mode", group("Toolbutton161"), "ToolButton123"},
        {"a box that ends help mode", group("Toolbutton165"), "ComboBox4"},
        {"the font list, which ends help mode", group("Toolbutton162"), "FontlistCL"},
        {"a box", group("Toolbutton163"), "ComboBox1"},
        {"a colour field", group("Toolbutton160"), "hlfarbenpanel"},
        {"a colour of the palette", group("Toolbutton158"), "farbPanel"},
        {"an entry of the symbol list", panel("Symbolkatalog"), "Symbollistbox"},
        {"an entry of the hatch list", panel("Schraffurliste"), "schraffurlistbox"},
        {"an entry of the texture list", panel("Texturkatalog"), "Texturkatalog/texturListBox"},
        {"an entry of the symbol list, its panel pulled out", panel("Symbolkatalog", true), "Symbollistbox"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        c.show();
        settle();
        // "panel/control": the control of that name inside the panel.
        const QStringList path = QString(c.control).split('/');
        QWidget* control = window.get();
        for (const QString& name : path) control = control ? control->findChild<QWidget*>(name) : nullptr;
        ASSERT_NE(control, nullptr) << c.control;
        ASSERT_TRUE(control->isVisible()) << c.control;
        // Where the user double-clicks: an entry of a list, the part under
        // the middle of anything else.
        QWidget* target = control;
        QPoint at = control->rect().center();
        if (auto* view = qobject_cast<QAbstractItemView*>(control)) {
            ASSERT_GT(view->model()->rowCount(), 0) << c.control;
            target = view->viewport();
            at = view->visualRect(view->model()->index(0, 0)).center();
        } else if (QWidget* part = control->childAt(at)) {
            at = part->mapFrom(control, at);
            target = part;
        }
        const std::string before = window_fingerprint(*window);
        mouse_click(window->ToolButton50);
        ASSERT_TRUE(is_help_mode());
        send_mouse(target, QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton);
        send_mouse(target, QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton);
        send_mouse(target, QEvent::MouseButtonDblClick, at, Qt::LeftButton, Qt::LeftButton);
        send_mouse(target, QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton);
        settle();
        EXPECT_EQ(take_shown_help_pages(), std::vector<std::string>{help_topic_page(expected_page(control))});
        EXPECT_EQ(is_help_mode(), ending_help.count(control->objectName().toStdString()) == 0);
        if (is_help_mode()) mouse_click(window->ToolButton50);
        EXPECT_EQ(changed_lines(before, window_fingerprint(*window)), "");
        expect_nothing_asked();
        EXPECT_TRUE(take_colour_requests().empty());
    }
    // After help mode ended on a press, the next click is the control's own.
    mouse_click(window->findChild<QToolButton*>("Toolbutton161"));
    auto* closed_polyline = window->findChild<QToolButton*>("ToolButton123");
    mouse_click(window->ToolButton50);
    mouse_click(closed_polyline);
    take_shown_help_pages();
    const std::string before = window_fingerprint(*window);
    mouse_click(closed_polyline);
    settle();
    EXPECT_NE(window_fingerprint(*window), before);
    EXPECT_TRUE(take_shown_help_pages().empty());
}

}  // namespace
}  // namespace zk::test
