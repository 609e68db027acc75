// The tool palettes on the started window: each button starts its tool with
// its variant, a group brings back its last tool, help mode changes nothing.

#include <map>
#include <set>
#include <string>
#include <vector>

#include <QButtonGroup>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>
#include <QToolBar>
#include <QToolButton>

#include "main_window_fixture.h"
#include "mainwindow/main_menu.h"
#include "mainwindow/tool_palettes.h"
#include "mainwindow/tool_work.h"
#include "platform/diagnostics.h"
#include "platform/folders.h"
#include "test_paths.h"

namespace zk::test {
namespace {

// Clicks the palette buttons of the started window by object name and compares what lands in the
// shared globals state, tool_work and settings with the palette tables or with fixed values. The
// fixture clears tool_work before the window starts and again before it goes, because the
// sub-modes live outside the window and would leak into the next test. The icon tests render the
// SVG files the tables name and compare the pictures of one bar in pairs, first from the files
// alone, later from the icons the window's buttons carry. Both of these take their lists from
// table_bars().
class PaletteTest : public MainWindowTest {
protected:
    void SetUp() override {
        MainWindowTest::SetUp();
        tool_work = ToolWorkState{};
        ASSERT_NE(start(), nullptr);
    }
    void TearDown() override {
        tool_work = ToolWorkState{};
        MainWindowTest::TearDown();
    }
    // Searches the whole widget tree, so a button on a hidden panel is found as well. A missing
    // button fails the test without stopping it and comes back as null, which the caller has to
    // check before using it.
    QToolButton* button(const char* name) {
        auto* b = window->findChild<QToolButton*>(name);
        EXPECT_NE(b, nullptr) << name;
        return b;
    }
    // QToolButton::click() does nothing on a disabled button, so in that case the state keeps its
    // old value and the caller's next check shows it.
    void click(const char* name) {
        if (QToolButton* b = button(name)) b->click();
    }
};

TEST_F(PaletteTest, EveryToolButtonStartsItsToolAndRemembersIt) {
    for (const ToolButtonRow& row : tool_button_rows()) {
        SCOPED_TRACE(row.name);
        QToolButton* b = button(row.name);
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(b->toolTip(), QString::fromUtf8(row.hint));
        EXPECT_EQ(b->property("Tag").toInt(), row.help);
        EXPECT_FALSE(b->icon().isNull());
        // Cleared for each row, so that the number read after the click comes from this button and
        // not from the row before.
        state.tool.tool_state = 0;
        if (!b->isEnabled()) continue;  // the command states hold it (no selection)
        b->click();
        // Rows with this flag must leave the 0 set above untouched; the checks for phase, help
        // topic and group memory do not apply to them.
        if (row.flags & tb_no_action) {
            EXPECT_EQ(state.tool.tool_state, 0);
            continue;
        }
        EXPECT_EQ(state.tool.tool_state, row.tool);
        EXPECT_EQ(current_phase(), 1);
        EXPECT_EQ(state.tool.help_context_id, row.help);
        // A negative slot means the tool is remembered by no group. It has to be ruled out before
        // the cast, since -1 as size_t would index far outside the table.
        if (row.slot >= 0) {
            EXPECT_EQ(state.tool.last_tool_per_group[size_t(row.slot)], row.tool);
        }
        EXPECT_TRUE(b->isChecked());
    }
}

TEST_F(PaletteTest, ButtonsSetTheirSubModes) {
    // A pointer to member lets one table cover different fields of ToolWorkState; the loop reads
    // the field through tool_work.*c.mode.
    struct Case {
        const char* name;
        uint8_t ToolWorkState::*mode;
        uint8_t value;
    };
    // The rows run in this order on one window with no reset between them. ToolButton20 sets
    // multi_line_mode to 1 and ToolButton119 must then bring it back to 0; swapped, the 0 could be
    // just the start value. The same holds for ToolButton123 before ToolButton49.
    const Case cases[] = {
        {"ToolButton20", &ToolWorkState::multi_line_mode, 1},
        {"ToolButton119", &ToolWorkState::multi_line_mode, 0},
        {"ToolButton123", &ToolWorkState::multi_line_closed, 1},
        {"ToolButton49", &ToolWorkState::multi_line_closed, 0},
        {"ToolButton99", &ToolWorkState::dim_chain_vertical, 1},
        {"ToolButton99", &ToolWorkState::dim_chain_horizontal, 0},
        {"ToolButton91", &ToolWorkState::zoom_tool_mode, 2},
        {"ToolButton106", &ToolWorkState::origin_sets_grid_origin, 1},
        {"ToolButton106", &ToolWorkState::origin_sets_user_origin, 0},
        {"ToolButton111", &ToolWorkState::rotate_grid_with_axes, 1},
        {"ToolButton147", &ToolWorkState::niche_mode, 1},
        {"ToolButton157", &ToolWorkState::door_hinge_right, 1},
    };
    for (const Case& c : cases) {
        click(c.name);
        EXPECT_EQ(tool_work.*c.mode, c.value) << c.name;
    }
    // The trimming choices live in SettingsStore, not in ToolWorkState, so they need a member
    // pointer of another type and a loop of their own.
    struct TrimCase {
        const char* name;
        uint8_t SettingsStore::*mode;
        uint8_t value;
    };
    // Again the order counts: ToolButton89 sets trim_both_lines to 1, so the 0 after ToolButton88
    // is a real change.
    for (const TrimCase& c : {TrimCase{"ToolButton89", &SettingsStore::trim_both_lines, 1},
                              TrimCase{"ToolButton88", &SettingsStore::trim_both_lines, 0},
                              TrimCase{"ToolButton94", &SettingsStore::chamfer_trim_mode, 2},
                              TrimCase{"ToolButton96", &SettingsStore::fillet_trim_mode, 1},
                              TrimCase{"ToolButton130", &SettingsStore::trim_both_circles, 1}}) {
        click(c.name);
        EXPECT_EQ(settings.*c.mode, c.value) << c.name;
    }
    // A wall is never a multiple line.
    click("ToolButton20");
    // The click before this one set multi_line_mode to 1, so the 0 read below proves that starting
    // the wall resets it.
    click("ToolButton135");
    EXPECT_EQ(tool_work.multi_line_mode, 0);
}

TEST_F(PaletteTest, OriginButtonsWriteTheirToolAfterTheStart) {
    click("ToolButton119");
    click("ToolButton109");
    EXPECT_EQ(state.tool.tool_state, 134);
    // A value written by the button's handler after the tool start; a handler that set it first
    // would have it overwritten by the start.
    EXPECT_EQ(state.tool.keep_selection_on_tool_start, 0);
    EXPECT_EQ(state.tool.last_tool_per_group[12], 134);
    // The origin group brings the reference point back.
    click("Toolbutton161");
    // Toolbutton161 has left the group in between, so the 134 found after this click must come
    // from the group's memory in slot 12.
    click("Toolbutton159");
    EXPECT_EQ(state.tool.tool_state, 134);
}

TEST_F(PaletteTest, AGroupBringsBackItsLastToolAndShowsOnlyItsBar) {
    click("Toolbutton167");
    click("ToolButton98");  // horizontal chain
    click("Toolbutton161");
    EXPECT_EQ(state.tool.tool_state, 1);
    EXPECT_TRUE(window->findChild<QWidget*>("Linienpanel")->isVisible());
    EXPECT_FALSE(window->findChild<QWidget*>("Messen1panel")->isVisible());
    click("Toolbutton167");
    // Tool 311 alone does not tell which chain variant is meant, so the remembered button has to
    // restore its sub-mode and its checked look too.
    EXPECT_EQ(state.tool.tool_state, 311);
    EXPECT_EQ(tool_work.dim_chain_horizontal, 1);
    EXPECT_TRUE(button("ToolButton98")->isChecked());
    // The zoom group keeps the zoom action chosen last.
    click("Toolbutton23");
    click("ToolButton91");
    click("Toolbutton158");
    EXPECT_EQ(state.tool.tool_state, 100);
    click("Toolbutton23");
    EXPECT_EQ(state.tool.tool_state, 107);
    // ToolButton91 set the mode to 2; it has to survive both the change to tool 100 and the return
    // through the group button.
    EXPECT_EQ(tool_work.zoom_tool_mode, 2);
}

TEST_F(PaletteTest, HelpModeShowsTheTopicAndChangesNothing) {
    click("Toolbutton161");
    click("ToolButton119");
    // Empties the list of shown pages, so that the count at the end covers just the clicks made in
    // help mode.
    take_shown_help_pages();
    window->ToolButton50->click();
    ASSERT_TRUE(is_help_mode());
    // A copy taken after the two set-up clicks; the same memory is expected once help mode has
    // ended.
    const auto before = state.tool.last_tool_per_group;
    click("ToolButton20");
    EXPECT_EQ(state.tool.tool_state, 1);
    // Outside help mode this button sets the mode to 1, so 0 shows that its action was held back.
    EXPECT_EQ(tool_work.multi_line_mode, 0);
    EXPECT_EQ(state.tool.help_context_id, 1317);
    EXPECT_TRUE(button("ToolButton119")->isChecked());
    EXPECT_FALSE(button("ToolButton20")->isChecked());
    EXPECT_TRUE(is_help_mode());  // help mode stays on
    click("Toolbutton167");
    EXPECT_TRUE(window->findChild<QWidget*>("Linienpanel")->isVisible());
    EXPECT_TRUE(button("Toolbutton161")->isChecked());
    // "Mehrfachpolygonzug geschlossen" ends help mode.
    click("ToolButton123");
    EXPECT_FALSE(is_help_mode());
    EXPECT_EQ(state.tool.tool_state, 1);
    EXPECT_EQ(state.tool.last_tool_per_group, before);
    const auto opened = take_shown_help_pages();
    // One page for each of the three clicks in help mode: ToolButton20, Toolbutton167 and
    // ToolButton123. The button that ends help mode therefore still shows its own topic first.
    ASSERT_EQ(opened.size(), 3u);
    EXPECT_TRUE(QString::fromStdString(opened[0]).endsWith("1317.html"));
    EXPECT_TRUE(QString::fromStdString(opened[1]).endsWith("1650.html"));
}

// The buttons name their commands: a caption repeated in another menu (the
// frame cut-out's "&Ausschneiden", the symbol menu's "&Speichern...") never
// takes a button over. A named command carries the button's help topic; a
// button whose commands are missing is disabled.
TEST_F(PaletteTest, ButtonsRunTheCommandsTheyNameAndAreDisabledWithoutThem) {
    for (const CommandButtonRow& row : command_button_rows()) {
        SCOPED_TRACE(row.name);
        QToolButton* b = button(row.name);
        ASSERT_NE(b, nullptr);
        if (!row.command) continue;  // undo and redo run the undo list
        const MenuCommand* command = find_menu_command(row.command);
        const MenuCommand* fallback = row.fallback ? find_menu_command(row.fallback) : nullptr;
        if (command) {
            EXPECT_EQ(command->help_topic, row.help);
            EXPECT_FALSE(is_popup_row(*command));
        }
        if (fallback) {
            EXPECT_FALSE(is_popup_row(*fallback));
        }
        // Checked in this direction alone: a button whose command exists may still be disabled by
        // the current state, for example without a selection.
        if (!command && !fallback) {
            EXPECT_FALSE(b->isEnabled());
        }
    }
}

// ---- the icons

QString icon_path(const std::string& file) { return QString(ZK_DATA_DIR) + "/icons/" + QString::fromStdString(file); }

// The file drawn through Qt SVG at 24 pixels; a null image when it is no SVG.
QImage render_icon(const QString& path) {
    QSvgRenderer svg(path);
    if (!svg.isValid()) return {};
    QImage image(24, 24, QImage::Format_ARGB32_Premultiplied);
    // A new QImage has undefined contents. Without the clear, the alpha count in inked_pixels()
    // and the comparison of pictures would depend on leftover memory.
    image.fill(Qt::transparent);
    QPainter p(&image);
    svg.render(&p);
    return image;
}

// Goes by alpha alone, whatever the colour, so the image needs a transparent background. A pixel
// counts from alpha 65 of 255 upwards, which leaves out the faint edges of antialiasing.
int inked_pixels(const QImage& image) {
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) n += qAlpha(image.pixel(x, y)) > 64;
    return n;
}

// The common part of the different table row types, so that one loop can check them all.
struct TableButton {
    std::string name;
    std::string icon;
};

// The buttons of the palette tables by the bar (panel or tool bar) they sit on.
std::map<std::string, std::vector<TableButton>> table_bars() {
    // Tool group rows name no bar of their own and are filed under "Panel21"; the other rows bring
    // theirs along.
    std::map<std::string, std::vector<TableButton>> bars;
    for (const ToolButtonRow& r : tool_button_rows()) bars[r.panel].push_back({r.name, r.icon});
    for (const ToolGroupRow& r : tool_group_rows()) bars["Panel21"].push_back({r.name, r.icon});
    for (const CommandButtonRow& r : command_button_rows()) bars[r.panel].push_back({r.name, r.icon});
    for (const SwitchButtonRow& r : display_switch_rows()) bars[r.bar].push_back({r.name, r.icon});
    for (const SwitchButtonRow& r : snap_switch_rows()) bars[r.bar].push_back({r.name, r.icon});
    return bars;
}

TEST(PaletteIconTest, EveryButtonOfTheTablesHasItsOwnIconFileThatRenders) {
    // Kept across all bars, so a file name may occur once in all the tables. The list of drawn
    // pictures starts anew for each bar, so two bars may show the same picture.
    std::set<std::string> files;
    size_t buttons = 0;
    for (const auto& [bar, row] : table_bars()) {
        std::vector<std::pair<std::string, QImage>> drawn;
        for (const TableButton& b : row) {
            SCOPED_TRACE(bar + " " + b.name + " " + b.icon);
            ++buttons;
            EXPECT_TRUE(files.insert(b.icon).second) << "one file per button";
            ASSERT_TRUE(QFileInfo::exists(icon_path(b.icon)));
            const QImage image = render_icon(icon_path(b.icon));
            ASSERT_FALSE(image.isNull()) << "not an SVG Qt can draw";
            EXPECT_GT(inked_pixels(image), 25) << "draws next to nothing";
            // A user tells the buttons of one bar apart by their pictures.
            for (const auto& [other, picture] : drawn) EXPECT_NE(image, picture) << "looks like " << other;
            drawn.emplace_back(b.name, image);
        }
    }
    // The 17 stands for the display and snap switches together. Adding or removing a switch row
    // means changing this number.
    EXPECT_EQ(buttons, tool_button_rows().size() + tool_group_rows().size() + command_button_rows().size() + 17);
}

TEST(PaletteIconTest, ADisabledButtonShowsTheIconInQtsDisabledLook) {
    set_icon_folder(std::string(ZK_DATA_DIR) + "/icons");
    const QIcon icon = button_icon("line.svg");
    const QImage normal = icon.pixmap(24, 24).toImage();
    const QImage disabled = icon.pixmap(24, 24, QIcon::Disabled).toImage();
    // Needed before the comparison below, since two empty pictures would also have equal counts.
    ASSERT_GT(inked_pixels(normal), 25);
    // The count ignores colour, so greying leaves it unchanged, while strokes fading to alpha 64
    // or less would lower it.
    EXPECT_EQ(inked_pixels(disabled), inked_pixels(normal)) << "the same drawing";
    EXPECT_NE(disabled, normal) << "in the disabled look";
    // An icon made from a fixed 24 pixel picture would not be scaled up by QIcon and would come
    // back smaller than 96.
    const QImage sharp = icon.pixmap(96, 96).toImage();
    EXPECT_EQ(sharp.size(), QSize(96, 96)) << "drawn at every size from the SVG";
}

TEST(PaletteIconTest, WithoutTheShippedFolderTheProgramFoldersCopyServes) {
    // Puts the copy into the program folder first; the fallback below has nothing to find without
    // it.
    ASSERT_TRUE(install_shipped_data(ZK_DATA_DIR));
    set_icon_folder(program_home() + "/no_such_folder");
    EXPECT_EQ(icon_file_path("line.svg"), program_folder() + "/icons/line.svg");
    EXPECT_FALSE(button_icon("line.svg").isNull());
    // Shows that the shipped folder takes precedence while it has the file, even though the copy
    // still exists, and leaves the setting usable for later tests.
    set_icon_folder(std::string(ZK_DATA_DIR) + "/icons");
    EXPECT_EQ(icon_file_path("line.svg"), std::string(ZK_DATA_DIR) + "/icons/line.svg");
}

TEST(PaletteIconTest, AMissingIconFileIsRecorded) {
    set_icon_folder(std::string(ZK_DATA_DIR) + "/icons");
    EXPECT_TRUE(button_icon("no_such_button.svg").isNull());
    // A missing file gives a null icon and exactly one entry, whose text must contain the file
    // name.
    const std::vector<DiagnosticEntry> entries = take_diagnostic_entries();
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_NE(entries[0].what.find("no_such_button.svg"), std::string::npos);
}

// The bar a button of the started window belongs to: its tool bar panel in the
// row of tool bars, else its tool bar.
std::string bar_of(const QWidget* w) {
    // Climbs from the button's parent towards the window. At each level the child of
    // "Werkzeugpanels" is tried before the tool bar, so a button on a panel gets the panel's name.
    // A button under neither gets the empty string, and such buttons are compared with one another
    // as one bar.
    for (const QWidget* p = w->parentWidget(); p; p = p->parentWidget()) {
        if (p->parentWidget() && p->parentWidget()->objectName() == "Werkzeugpanels") return p->objectName().toStdString();
        if (qobject_cast<const QToolBar*>(p)) return p->objectName().toStdString();
    }
    return {};
}

TEST_F(PaletteTest, EveryIconButtonOfTheWindowShowsItsOwnPicture) {
    std::map<std::string, std::vector<std::pair<std::string, QImage>>> bars;
    std::set<QString> used;
    for (QToolButton* b : window->findChildren<QToolButton*>()) {
        // This property marks the buttons that draw a file from the icon folder; tool buttons
        // without it are passed over.
        const QString file = b->property("icon_file").toString();
        if (file.isEmpty()) continue;
        SCOPED_TRACE(b->objectName().toStdString());
        // Collected here for the last loop, which looks for files in the folder that no button
        // uses.
        used.insert(file);
        ASSERT_FALSE(b->icon().isNull());
        EXPECT_EQ(b->iconSize(), QSize(24, 24));
        EXPECT_TRUE(b->toolTip().size() > 1) << "a German hint";
        const QImage image = b->icon().pixmap(24, 24).toImage();
        EXPECT_GT(inked_pixels(image), 25);
        auto& drawn = bars[bar_of(b)];
        for (const auto& [other, picture] : drawn) EXPECT_NE(image, picture) << "looks like " << other;
        drawn.emplace_back(b->objectName().toStdString(), image);
    }
    // Every table row's button carries the table's file.
    for (const auto& [bar, row] : table_bars())
        for (const TableButton& t : row) EXPECT_EQ(button(t.name.c_str())->property("icon_file").toString().toStdString(), t.icon);
    // The folder ships no picture that no button shows.
    for (const QString& file : QDir(QString(ZK_DATA_DIR) + "/icons").entryList({"*.svg"}, QDir::Files))
        EXPECT_TRUE(used.count(file)) << file.toStdString();
}

TEST_F(PaletteTest, ScreenshotOfThePalettes) {
    window->resize(1280, 800);
    click("Toolbutton161");
    // Lets the pending layout and paint events of the resize and the panel change run before the
    // window is captured.
    QApplication::processEvents();
    const QString dir = QCoreApplication::applicationDirPath() + "/artifacts";
    QDir().mkpath(dir);
    // Checks that the file could be written; the picture is not compared with a reference.
    EXPECT_TRUE(window->grab().save(dir + "/palettes.png"));
}

}  // namespace
}  // namespace zk::test
