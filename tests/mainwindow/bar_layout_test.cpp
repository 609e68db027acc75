// The bars of the started window at the usual screen size of 1280 x 800: every
// switch and every control of the shown tool bar is on the screen (none in an
// overflow menu), each switch shows its setting, the status line holds its
// fields in full, and the window keeps its smallest size.

#include <functional>
#include <string>
#include <vector>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QToolBar>
#include <QToolButton>

#include "main_window_fixture.h"
#include "mainwindow/layer_commands.h"
#include "mainwindow/surface.h"
#include "mainwindow/tool_palettes.h"
#include "mainwindow/tool_work.h"
#include "model/settings/settings.h"
#include "render/overlays.h"

namespace zk::test {
namespace {

// Starts the real main window at 1280 x 800, lets its layout settle and compares widget
// rectangles, visibility and checked states with what the bars should show. A test calls
// start_at_usual_size first, since the other helpers look everything up in that window. From there
// it finds widgets by object name, clicks or triggers them, and hands the result to shown_in_full,
// which expect_panel_fits also applies to a whole panel. The state behind the buttons is shared
// with the program, so the tests read and set it directly.
class BarLayoutTest : public MainWindowTest {
protected:
    void TearDown() override {
        // The tool choices are put back here and again before each start, so what one test clicked
        // does not decide which controls the next one finds.
        tool_work = ToolWorkState{};
        MainWindowTest::TearDown();
    }
    // Returns void because the ASSERT macros leave a function with a plain return.
    void start_at_usual_size() {
        tool_work = ToolWorkState{};
        ASSERT_NE(start(), nullptr);
        window->resize(1280, 800);
        settle();
        // A window whose minimum had grown past 1280 x 800 would refuse this size, and the later
        // measurements would then pass on a larger window.
        ASSERT_EQ(window->size(), QSize(1280, 800));
    }
    static void settle() {
        // Handling one layout or resize event can post further ones, so a single round may leave
        // child widgets at their old places.
        for (int i = 0; i < 3; ++i) QApplication::processEvents();
    }
    // A missing name is reported with EXPECT, as ASSERT cannot be used in a function that returns
    // a value; the caller then gets null.
    QToolButton* button(const char* name) {
        auto* b = window->findChild<QToolButton*>(name);
        EXPECT_NE(b, nullptr) << name;
        return b;
    }
    // The widget shows on the window in full: visible, inside the window and
    // inside every widget that holds it (a tool bar cuts off what it cannot fit).
    ::testing::AssertionResult shown_in_full(const QWidget* w) {
        // isVisible is false as well when a parent is hidden, so a control on a closed panel fails
        // here.
        if (!w->isVisible()) return ::testing::AssertionFailure() << w->objectName().toStdString() << " is hidden";
        // The rectangle is in window coordinates, as are the holders below, so that the two can be
        // compared.
        const QRect own(w->mapTo(window.get(), QPoint(0, 0)), w->size());
        for (const QWidget* p = w->parentWidget(); p; p = p->parentWidget()) {
            const QRect holder(p->mapTo(window.get(), QPoint(0, 0)), p->size());
            // For example, a button at x 1270 with width 24 ends at column 1293, past the last
            // window column 1279, and is reported as cut off by the window.
            if (!holder.contains(own))
                return ::testing::AssertionFailure() << w->objectName().toStdString() << " at " << own.x() << ","
                                                     << own.y() << " width " << own.width() << " is cut off by "
                                                     << p->objectName().toStdString();
            // The window itself is still tested before the loop ends; going higher would break
            // mapTo, which needs its target to be the widget or one of its parents.
            if (p == window.get()) break;
        }
        return ::testing::AssertionSuccess();
    }
    // No tool bar of the window puts a button into its overflow menu.
    void expect_no_overflow() {
        for (QToolBar* bar : window->findChildren<QToolBar*>()) {
            if (!bar->isVisible()) continue;
            // This is the object name Qt gives the extension button of a QToolBar, which it shows
            // when the bar has more items than room.
            for (QToolButton* ext : bar->findChildren<QToolButton*>("qt_toolbar_ext_button"))
                EXPECT_FALSE(ext->isVisible()) << bar->objectName().toStdString() << " overflows";
        }
    }
    // Every control that the shown tool bar panel shows.
    void expect_panel_fits(const char* panel_name) {
        SCOPED_TRACE(panel_name);
        auto* panel = window->findChild<QWidget*>(panel_name);
        ASSERT_NE(panel, nullptr);
        ASSERT_TRUE(panel->isVisible());
        // A layout can squeeze a panel without pushing a child over its edge, which the rectangle
        // checks below would not notice.
        EXPECT_GE(panel->width(), panel->sizeHint().width()) << "squeezed";
        int shown = 0;
        for (QWidget* w : panel->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
            // Controls that are hidden for the current tool are skipped, as they take no room.
            if (!w->isVisibleTo(panel)) continue;
            ++shown;
            EXPECT_TRUE(shown_in_full(w));
        }
        // Without this, a panel that shows no control at all would pass.
        EXPECT_GT(shown, 0);
        expect_no_overflow();
    }
};

TEST_F(BarLayoutTest, EverySnapAndDisplaySwitchIsOnTheScreenAtTheUsualSize) {
    start_at_usual_size();
    std::vector<std::string> names;
    for (const SwitchButtonRow& row : display_switch_rows()) names.push_back(row.name);
    for (const SwitchButtonRow& row : snap_switch_rows()) names.push_back(row.name);
    names.push_back("ToolButton83");
    names.push_back("ToolButton50");
    // The two tables must give 17 rows together, plus the two names added above; a new switch row
    // means raising this number.
    EXPECT_EQ(names.size(), 19u);
    for (const std::string& name : names) {
        QToolButton* b = button(name.c_str());
        ASSERT_NE(b, nullptr);
        EXPECT_TRUE(shown_in_full(b));
        EXPECT_TRUE(b->isCheckable()) << name;
        EXPECT_TRUE(b->text().isEmpty()) << name << ": an icon button";
        EXPECT_EQ(b->toolButtonStyle(), Qt::ToolButtonIconOnly) << name;
    }
    // The file bar with its layer boxes and the group column as well.
    for (const CommandButtonRow& row : command_button_rows()) {
        // The std::string makes this a comparison of characters; two plain char pointers would
        // compare addresses.
        if (std::string(row.panel) == "Panel3") {
            EXPECT_TRUE(shown_in_full(button(row.name)));
        }
    }
    // The sub-layer box is shown while the current layer has a second sub-layer.
    state.layers.sub_layer_names[1][2] = "Unterebene 2";
    // The sub-layer name was written straight into the state, so the box has to be refreshed by
    // hand before it is measured.
    refresh_sublayer_combo();
    QApplication::processEvents();
    for (const char* name : {"ComboBox5", "ComboBox8", "TrackBar2"})
        EXPECT_TRUE(shown_in_full(window->findChild<QWidget*>(name)));
    for (const ToolGroupRow& row : tool_group_rows()) EXPECT_TRUE(shown_in_full(button(row.name))) << row.name;
    expect_no_overflow();
}

TEST_F(BarLayoutTest, EveryToolBarWithItsPropertyControlsFitsAtTheUsualSize) {
    start_at_usual_size();
    for (const ToolGroupRow& row : tool_group_rows()) {
        button(row.name)->click();
        settle();
        // Measured after each click, while this group's panel is the one on show.
        expect_panel_fits(row.panel);
    }
    // The widest states: the area bar with border, its pen, transparency and
    // the corner field; the modify bar with the fillet's radius, pen and style.
    button("Toolbutton163")->click();
    button("ToolButton112")->click();
    window->findChild<QCheckBox*>("Randcheckbox")->click();
    auto* mode = window->findChild<QComboBox*>("ComboBox1");
    mode->setCurrentIndex(3);
    // setCurrentIndex does not emit activated, which Qt keeps for a choice by the user, so the
    // signal is sent by hand to reach its handlers.
    emit mode->activated(3);
    settle();
    // Proves that the wide state was really reached; otherwise the fit check could pass on a
    // narrower bar.
    EXPECT_TRUE(window->findChild<QWidget*>("transparenzpanel")->isVisible());
    EXPECT_TRUE(window->findChild<QWidget*>("ComboBox3")->isVisible());
    expect_panel_fits("Flaechen1panel");
    button("Toolbutton166")->click();
    button("ToolButton97")->click();
    settle();
    EXPECT_TRUE(window->findChild<QWidget*>("ComboBox10")->isVisible());
    expect_panel_fits("werkzeug1panel");
    button("Toolbutton166")->click();
    button("ToolButton94")->click();
    settle();
    expect_panel_fits("werkzeug1panel");
    button("Toolbutton159")->click();
    button("ToolButton111")->click();
    settle();
    EXPECT_TRUE(window->findChild<QWidget*>("kdrehpanel")->isVisible());
    expect_panel_fits("Nullpunktpanel");
    button("Toolbutton165")->click();
    button("ToolButton55")->click();
    settle();
    expect_panel_fits("Konstruieren1panel");
}

TEST_F(BarLayoutTest, EachSwitchShowsItsSetting) {
    // Saved down states: every other switch down.
    std::array<uint8_t, 10> display{};
    std::array<uint8_t, 7> snap{};
    // Display starts with up and snap with down: display[0] is 0 and display[1] is 1, while
    // snap[0] is 1 and snap[1] is 0. Both arrays thus hold both values, and a button stuck in one
    // position is found.
    for (size_t i = 0; i < display.size(); ++i) display[i] = i % 2;
    for (size_t i = 0; i < snap.size(); ++i) snap[i] = (i + 1) % 2;
    // Both rows must be written before the window starts, because the saved states are expected on
    // the buttons right after the start.
    ASSERT_TRUE(write_ini_button_states("SichtbarButtons", display));
    ASSERT_TRUE(write_ini_snap_buttons_and_text("FangenButtons", snap, settings.text_settings));
    start_at_usual_size();

    struct Switch {
        const char* name;
        // A function instead of a value, so that the same row reads the live setting before and
        // after the click.
        std::function<uint8_t()> setting;
    };
    // The order matters: the first ten rows match the display array by position, the last seven
    // the snap array.
    const std::vector<Switch> switches = {
        {"ToolButton10", [] { return state.display.rulers_on; }},
        {"ToolButton11", [] { return state.snap.snap_to_grid; }},
        {"ToolButton12", [] { return state.display.show_guide_lines; }},
        {"ToolButton14", [] { return state.display.show_fills; }},
        {"ToolButton15", [] { return state.display.show_hatches; }},
        {"ToolButton16", [] { return state.display.show_texts; }},
        {"ToolButton17", [] { return state.display.show_dimensions; }},
        {"ToolButton18", [] { return state.display.show_bitmaps; }},
        {"ToolButton19", [] { return state.display.use_pen_widths; }},
        {"ToolButton152", [] { return state.display.show_gradients; }},
        {"ToolButton24", [] { return state.snap.snap_end_points; }},
        {"ToolButton25", [] { return state.snap.snap_mid_points; }},
        {"ToolButton26", [] { return state.snap.snap_quadrant_points; }},
        {"ToolButton44", [] { return state.snap.snap_line_intersections; }},
        {"ToolButton45", [] { return state.snap.snap_line_circle_intersections; }},
        {"ToolButton46", [] { return state.snap.snap_circle_intersections; }},
        {"ToolButton47", [] { return state.snap.snap_nearest_on_edge; }},
    };
    for (size_t i = 0; i < switches.size(); ++i) {
        const Switch& s = switches[i];
        SCOPED_TRACE(s.name);
        QToolButton* b = button(s.name);
        ASSERT_NE(b, nullptr);
        // For example, i = 12 is ToolButton26 and reads snap[2], which is 1, so it must start
        // down.
        const bool saved = i < display.size() ? display[i] != 0 : snap[i - display.size()] != 0;
        EXPECT_EQ(b->isChecked(), saved) << "the saved state at the start";
        EXPECT_EQ(b->isChecked(), s.setting() != 0);
        // A click flips the setting, and the button shows it.
        b->setEnabled(true);
        // click() does nothing on a disabled button, hence the enabling just before it.
        b->click();
        EXPECT_EQ(s.setting() != 0, !saved);
        EXPECT_EQ(b->isChecked(), !saved);
        // The snap switches follow the snap scope; each stays visible.
        EXPECT_TRUE(shown_in_full(b));
    }
    // The rulers were saved as off and clicked once in the loop, so the ruler panel has to be
    // visible by now.
    EXPECT_EQ(window->linealobenpanel->isVisible(), state.display.rulers_on != 0);
}

TEST_F(BarLayoutTest, TheNumericInputSwitchShowsWhetherItsPanelIsOpen) {
    start_at_usual_size();
    QToolButton* b = button("ToolButton83");
    QWidget* panel = window->findChild<QWidget*>("Koordinateneingabe");
    ASSERT_NE(panel, nullptr);
    ASSERT_TRUE(b->isCheckable());
    EXPECT_FALSE(panel->isVisible());
    EXPECT_FALSE(b->isChecked());
    b->click();
    EXPECT_TRUE(panel->isVisible());
    EXPECT_TRUE(b->isChecked());
    // F2 closes it: the switch follows.
    window->action("Tastatureingabeanaus1")->trigger();
    EXPECT_FALSE(panel->isVisible());
    EXPECT_FALSE(b->isChecked());
    // Opened by the action and closed by the button this time, so the two ways are also checked in
    // combination.
    window->action("Tastatureingabeanaus1")->trigger();
    EXPECT_TRUE(b->isChecked());
    b->click();
    EXPECT_FALSE(panel->isVisible());
    EXPECT_FALSE(b->isChecked());
    // In help mode the click shows the topic and changes nothing.
    window->ToolButton50->click();
    // Outside help mode the next click would simply open the panel, so the test stops here if the
    // mode did not start.
    ASSERT_TRUE(is_help_mode());
    b->click();
    EXPECT_FALSE(panel->isVisible());
    // A checkable button flips itself on a click, so it stays up only if the help path puts it
    // back.
    EXPECT_FALSE(b->isChecked());
    take_shown_help_pages();
    end_help_mode();
}

TEST_F(BarLayoutTest, TheStatusLineHoldsFiveFullFieldsAtTheUsualSize) {
    start_at_usual_size();
    state.display.coordinate_display = 1;
    // Fixed texts replace the computed position, so the result does not depend on the pointer.
    status_line_hooks.format_status_absolute_position = [] {
        state.window.status_fields = {"X: -12345.678 m", "Y: -12345.678 m", "Länge: 12345.678 m", "Winkel: -123.690°",
                               "Anfangswinkel: 123.690°"};
    };
    refresh_status_line(current_phase());
    // The hooks outlive this function, so the defaults return before anything else refreshes the
    // line.
    status_line_hooks = StatusLineHooks{};
    const QString text = window->statusanzeige->text();
    EXPECT_TRUE(text.contains(QString::fromUtf8("Anfangswinkel: 123.690°")));
    // The search is case-sensitive and includes the minus sign, so the fifth field cannot stand in
    // for the fourth.
    EXPECT_TRUE(text.contains(QString::fromUtf8("Winkel: -123.690°")));
    // The longest line the fields can make still fits the status panel.
    QString longest = "  " + QString(status_field_chars, 'W');
    // Four fields padded with zeros to the full field length follow the first one, which is all W,
    // a very wide letter; three spaces separate them.
    for (int k = 1; k < 5; ++k) longest += "   " + QString::fromUtf8("Anfangswinkel: 123.690°").leftJustified(status_field_chars, '0');
    const QFontMetrics metrics(window->statusanzeige->font());
    EXPECT_LE(metrics.horizontalAdvance(text), window->statusanzeige->contentsRect().width());
    // Measured in the label's own font against the area inside its frame, so a change of font or
    // of status_field_chars shows up here.
    EXPECT_LE(metrics.horizontalAdvance(longest), window->statusanzeige->contentsRect().width());
    EXPECT_TRUE(shown_in_full(window->statusanzeige));
}

TEST_F(BarLayoutTest, TheWindowKeepsItsSmallestSize) {
    start_at_usual_size();
    EXPECT_EQ(window->minimumSize(), QSize(640, 453));
    window->resize(400, 300);
    settle();
    // Qt limits a resize to the minimum size: 400 becomes 640 and 300 becomes 453.
    EXPECT_EQ(window->size(), QSize(640, 453));
    // The drawing surface stays usable there.
    EXPECT_TRUE(window->Zeichenflaeche->isVisible());
    EXPECT_GE(window->Zeichenflaeche->width(), 100);
    EXPECT_GE(window->Zeichenflaeche->height(), 100);
}

TEST_F(BarLayoutTest, ScreenshotAtTheUsualSize) {
    start_at_usual_size();
    const QString dir = QCoreApplication::applicationDirPath() + "/artifacts";
    // save() does not create missing folders, so the path is made first.
    QDir().mkpath(dir);
    EXPECT_TRUE(window->grab().save(dir + "/window_1280x800.png"));
    for (const ToolGroupRow& row : tool_group_rows()) {
        button(row.name)->click();
        settle();
        // Keeps just the top 110 pixel rows for each group, in a file named after its panel so
        // that no picture overwrites another group's.
        EXPECT_TRUE(window->grab(QRect(0, 0, 1280, 110)).save(dir + "/bars_" + row.panel + ".png"));
    }
}

}  // namespace
}  // namespace zk::test
