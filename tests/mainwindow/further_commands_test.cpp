// Commands of the started window that repeat others from another place: the
// two further close commands ("Sch&ließen" in the file menu, the quit key),
// the picture export from the picture menu, the rotation presets -180 and
// 180 of the select bar, and the hatches' entry of "A&uswahl aller", whose
// state tells the scroll bars whether hatches are on the surface.

#include <gtest/gtest.h>

#include <QAction>
#include <QDialog>
#include <QFileInfo>
#include <QKeySequence>
#include <QMenu>
#include <QScrollBar>
#include <QTimer>
#include <QToolButton>

#include <string>
#include <vector>

#include "mainwindow/command_enabling.h"
#include "mainwindow/form_factory.h"
#include "mainwindow/help.h"
#include "mainwindow/spin_edit.h"
#include "model/edits/creators.h"
#include "model/edits/undo.h"
#include "model/selection/selection.h"
#include "model/store/accessors.h"
#include "model/store/object_store.h"
#include "pictures/picture_export_dialog.h"
#include "render/view.h"
#include "surface_input_fixture.h"
#include "view_lines.h"

using namespace zk;

namespace {

class FurtherCommandsTest : public test::SurfaceInputTest {
protected:
    void trigger(const char* name) {
        QAction* a = window->action(name);
        ASSERT_NE(a, nullptr) << name;
        a->trigger();
    }
    // The visible entries of a menu, by objectName.
    std::vector<std::string> entries(const char* menu) const {
        std::vector<std::string> names;
        if (auto* m = window->findChild<QMenu*>(menu))
            for (QAction* a : m->actions())
                if (a->isVisible() && !a->isSeparator()) names.push_back(a->objectName().toStdString());
        return names;
    }
    void modified_drawing() {
        begin_undo_step();
        stamp_new_object(test::add_view_line(0, 10, 10, 100, 80));
        state.document.drawing_modified = 1;
        state.settings.save_on_exit = 1;
    }
};

TEST_F(FurtherCommandsTest, TheFurtherCloseCommandsAskAsBeendenDoesAndCloseTheWindow) {
    for (const char* name : {"Schlieen1", "Beenden2"}) {
        SCOPED_TRACE(name);
        ASSERT_NE(start(), nullptr);
        // "Sch&ließen" stands in the file menu just above "&Beenden"; the
        // second "Beenden" is the quit key, no menu entry.
        const std::vector<std::string> file = entries("Datei1");
        ASSERT_GE(file.size(), 2u);
        EXPECT_EQ(file[file.size() - 2], "Schlieen1");
        EXPECT_EQ(file.back(), "Beenden1");
        EXPECT_EQ(window->action("Beenden2")->shortcut(), QKeySequence(QStringLiteral("Ctrl+Q")));
        modified_drawing();
        // Cancel at the save question keeps the window and the drawing.
        script_message_answers({MessageResult::Cancel});
        trigger(name);
        EXPECT_EQ(take_shown_messages().size(), 1u);
        EXPECT_TRUE(window->isVisible());
        EXPECT_EQ(state.document.drawing_modified, 1);
        // No closes without saving.
        script_message_answers({MessageResult::No});
        trigger(name);
        EXPECT_EQ(take_shown_messages().size(), 1u);
        EXPECT_FALSE(window->isVisible());
        stop();
    }
}

// "Referenzpunkt" has a page of its own, apart from that of "Zeichen&hilfen".
TEST_F(FurtherCommandsTest, InHelpModeTheseCommandsShowTheirOwnTopicAndDoNothing) {
    start_with_plain_surface();
    ASSERT_FALSE(HasFatalFailure());
    take_shown_help_pages();
    const uint8_t reference_point = state.display.show_reference_point;
    for (auto [name, topic] :
         {std::pair{"Schlieen1", 10114}, {"Beenden2", 10114}, {"Bildspeichern1", 502}, {"Referenzpunkt1", 10713}}) {
        SCOPED_TRACE(name);
        window->ToolButton50->click();
        ASSERT_TRUE(is_help_mode());
        trigger(name);
        EXPECT_FALSE(is_help_mode());
        const std::string page = help_topic_page(topic);
        EXPECT_EQ(take_shown_help_pages(), std::vector<std::string>{page});
        EXPECT_TRUE(QFileInfo::exists(to_qstring(page))) << page;
        EXPECT_TRUE(window->isVisible());
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    }
    EXPECT_EQ(state.display.show_reference_point, reference_point);
    EXPECT_EQ(window->action("Referenzpunkt1")->isChecked(), reference_point != 0);
}

TEST_F(FurtherCommandsTest, BildSpeichernInThePictureMenuOpensThePictureExport) {
    start_with_plain_surface();
    ASSERT_FALSE(HasFatalFailure());
    // Beside the import, the way out of the drawing as a picture.
    const std::vector<std::string> pictures = entries("Bitmap1");
    const auto import = std::find(pictures.begin(), pictures.end(), "Bitmap2");
    ASSERT_NE(import, pictures.end());
    ASSERT_NE(import + 1, pictures.end());
    EXPECT_EQ(*(import + 1), "Bildspeichern1");
    bool shown = false;
    QTimer poll;
    poll.setInterval(5);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* d = dynamic_cast<TBilddialog*>(current_dialog());
        if (shown || !d || !d->isVisible()) return;
        shown = true;
        poll.stop();
        EXPECT_EQ(d->windowTitle(), QStringLiteral("Als Bild oder fürs Web speichern"));
        d->reject();
    });
    poll.start();
    trigger("Bildspeichern1");
    poll.stop();
    EXPECT_TRUE(shown);
    EXPECT_TRUE(take_file_dialog_requests().empty()) << "cancelled: no file asked for";
}

TEST_F(FurtherCommandsTest, TheRotationPresetsStandInTheStartedWindowAndSetTheAngle) {
    // A window of its own: nothing has opened a transform panel yet.
    fresh_window = true;
    start_with_plain_surface();
    ASSERT_FALSE(HasFatalFailure());
    auto* minus = window->findChild<QToolButton*>("SpeedButton14");
    auto* plus = window->findChild<QToolButton*>("SpeedButton22");
    ASSERT_NE(minus, nullptr);
    ASSERT_NE(plus, nullptr);
    EXPECT_EQ(minus->text(), "-180");
    EXPECT_EQ(plus->text(), "180");
    // Hidden with their panel until "Drehen" opens it.
    auto* panel = window->findChild<QWidget*>("Drehpanel");
    ASSERT_NE(panel, nullptr);
    EXPECT_FALSE(panel->isVisible());

    const int32_t p = line(100, 100, 200, 150);
    click({150, 125});
    ASSERT_EQ(state.selection.first_picked_pos, p);
    trigger("Drehpanel1");
    settle();
    ASSERT_TRUE(panel->isVisible());
    auto* angle = window->findChild<TFSpinEdit*>("FSpinEdit11");
    ASSERT_NE(angle, nullptr);
    minus->click();
    EXPECT_EQ(angle->text().replace(',', '.').toDouble(), -180);
    plus->click();
    EXPECT_EQ(angle->text().replace(',', '.').toDouble(), 180);
    // Executed, the line is turned half round about its middle.
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    get_line_points(p, x1, y1, x2, y2);
    auto* execute = window->findChild<QToolButton*>("SpeedButton23");
    ASSERT_NE(execute, nullptr);
    execute->click();
    settle();
    int32_t turned = 0;
    for (int32_t q = 1; q <= store.object_count; ++q)
        if (is_object_live(q) && get_object_kind(q) == kind_line) turned = q;
    ASSERT_NE(turned, 0);
    double u1 = 0, v1 = 0, u2 = 0, v2 = 0;
    get_line_points(turned, u1, v1, u2, v2);
    EXPECT_NEAR(u1, x2, 1e-6);
    EXPECT_NEAR(v1, y2, 1e-6);
    EXPECT_NEAR(u2, x1, 1e-6);
    EXPECT_NEAR(v2, y1, 1e-6);
    EXPECT_FALSE(panel->isVisible());
}

// The hatches' entry of "A&uswahl aller" is enabled exactly while the drawing
// holds a hatched shape.
TEST_F(FurtherCommandsTest, TheHatchesEntryOfSelectAllIsEnabledWhileAHatchedShapeExists) {
    start_with_plain_surface();
    ASSERT_FALSE(HasFatalFailure());
    QAction* hatches = window->action("Schraffuren3");
    ASSERT_NE(hatches, nullptr);
    auto* select_all = window->findChild<QMenu*>("Auswahlaller1");
    ASSERT_NE(select_all, nullptr);
    EXPECT_TRUE(select_all->actions().contains(hatches));
    EXPECT_EQ(hatches->text(), "&Schraffuren");
    EXPECT_EQ(window->action("AuswahlallerSchraffuren1"), nullptr);
    ASSERT_NE(window->action("LschenallerSchraffuren1"), nullptr);

    line(100, 100, 300, 200);
    command_state_pass();
    EXPECT_FALSE(hatches->isEnabled());
    begin_undo_step();
    const int32_t hatched = test::add_view_arc(0, 500, 400, 30, 30, 0, 360, 0);
    record_at<tbogendaten>(hatched)->line_style = -101;
    record_at<tbogendaten>(hatched)->hatch_name = "ANSI31";
    stamp_new_object(hatched);
    ++state.document.store_change_count;
    command_state_pass();
    EXPECT_TRUE(hatches->isEnabled());
    EXPECT_TRUE(window->action("LschenallerSchraffuren1")->isEnabled());
    // It selects the hatched shapes.
    hatches->trigger();
    EXPECT_TRUE(is_object_selected(hatched));
    EXPECT_EQ(state.selection.selected_item_count, 1);
}

}  // namespace
