// The started window's commands and bars as the user meets them: the drawing
// information marks the drawing, the kind menus after an open, the pen
// dialog's exact widths, the select bar's line style, the tool-bar switch,
// named views and the layer controls, the scale label, the transparency hint
// and the switches that work in help mode.

#include <gtest/gtest.h>

#include <functional>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSlider>
#include <QTemporaryDir>
#include <QToolBar>
#include <QToolButton>

#include "mainwindow/command_enabling.h"
#include "mainwindow/document_commands.h"
#include "mainwindow/help.h"
#include "mainwindow/layer_commands.h"
#include "mainwindow/named_views.h"
#include "mainwindow/spin_edit.h"
#include "mainwindow/tool_dispatch.h"
#include "model/edits/creators.h"
#include "model/edits/edit_scope.h"
#include "model/edits/undo.h"
#include "model/edits/undo_commands.h"
#include "model/selection/selection.h"
#include "model/settings/list_helpers.h"
#include "model/store/accessors.h"
#include "model/store/attributes.h"
#include "model/store/object_store.h"
#include "model/store/records.h"
#include "surface_input_fixture.h"
#include "view_lines.h"

using namespace zk;

namespace {

// The helpers press commands by their object names, and the tests then read the result straight
// from the global state, settings and object store. Answers for dialogs and message boxes are
// queued before the command that opens them. What was shown is recorded until a take_ call
// collects it, so a test that leaves records behind could upset a later count.
class WindowAuditTest : public zk::test::SurfaceInputTest {
protected:
    // The base SetUp runs first because it prepares what the surface start builds on. A folder
    // that could not be created fails here, and GoogleTest then skips the test body.
    void SetUp() override {
        SurfaceInputTest::SetUp();
        start_with_plain_surface();
        ASSERT_TRUE(folder.isValid());
    }

    // Slots connected directly run before trigger() returns, so dialog and message answers must be
    // in place beforehand. ASSERT_NE leaves only this helper: after a wrong name the test is
    // marked failed, but the caller carries on.
    void trigger(const char* name) {
        QAction* a = window->action(name);
        ASSERT_NE(a, nullptr) << name;
        a->trigger();
    }
    // ASSERT macros need a void function, hence EXPECT here. A wrong name gives false, yet
    // EXPECT_FALSE(visible(...)) cannot hide it, because the missing action is already recorded as
    // a failure.
    bool visible(const char* name) const {
        QAction* a = window->action(name);
        EXPECT_NE(a, nullptr) << name;
        return a && a->isVisible();
    }
    // Searches the whole widget tree below the window by type and object name. On a miss it
    // records a failure and still returns null, so a caller that goes on to use the pointer has to
    // check it.
    template <class W>
    W* child(const char* name) const {
        W* w = window->findChild<W*>(name);
        EXPECT_NE(w, nullptr) << name;
        return w;
    }
    std::string path(const char* name) const { return from_qstring(folder.path()) + "/" + name; }

    // A drawing of one object, saved under `name`.
    void save_drawing_of(const char* name, bool circle) {
        // Starting anew keeps objects of an earlier call out of this file. The modified flag
        // checked at the end matters for the next call too: on a modified drawing this command
        // would stop to ask a question.
        trigger("Neu1");
        {
            // The scope lives only in this inner block, so the edit has ended before the save
            // command below runs.
            EditScope scope(EditKind::new_objects);
            stamp_new_object(circle ? test::add_view_arc(0, 200, 200, 40, 40, 0, 360, 0)
                                    : test::add_view_line(0, 100, 100, 300, 100));
        }
        script_file_dialog_answers({path(name)});
        trigger("Sichernunter1");
        take_file_dialog_requests();
        ASSERT_EQ(state.document.drawing_modified, 0);
    }

    // A second layer with two sub-layers, as the layer dialog leaves it.
    void add_layer_with_two_sub_layers() {
        // Layers and sub-layers count from 1 here. The tables are written directly, so both combo
        // boxes must be refreshed afterwards to show the new names. Layer 2 becomes visible with
        // sub-layer 1 active, but the current layer does not change.
        state.layers.layer_names[2] = "Zwei";
        state.layers.sub_layer_names[2][1] = "A";
        state.layers.sub_layer_names[2][2] = "B";
        state.layers.layer_active_sub_layer[2] = 1;
        state.layers.layer_visible[2] = 1;
        refresh_layer_combo();
        refresh_sublayer_combo();
    }


    // Positions run from 1 to object_count inclusive. Some may hold objects that are no longer
    // live, for instance after an undo or a delete, so object_count alone would be too high.
    static int live_count() {
        int n = 0;
        for (int32_t p = 1; p <= store.object_count; ++p) n += is_object_live(p) ? 1 : 0;
        return n;
    }
    // Draw, undo, redo, Esc half-way, drag, delete and close, each leaving the
    // surface as a clean redraw of the store.
    void everyday_gestures(const std::string& after) {
        // The trace adds the name of the preceding command to each failure reported below, which
        // tells the cases of the last test apart.
        SCOPED_TRACE("after " + after);
        // The user's next click goes to the main window again.
        QApplication::setActiveWindow(window.get());
        settle();
        state.window.main_window_active = 1;
        // The press that closed a dialog is over.
        tool_dispatch.dialog_close_press_pending = false;
        trigger("Werkzeug_Linie");
        // Counts are compared with this start value because a case may leave objects behind. After
        // "an open" one arc is live: before is 1, the drawn line makes 2, undo 1, redo 2, and the
        // delete brings it back to 1.
        const int before = live_count();
        const uint16_t tool_now = state.tool.tool_state;
        click({150, 100});
        click({350, 150});
        settle();
        ASSERT_EQ(live_count(), before + 1) << "a line drawn with tool " << tool_now;
        expect_no_litter("drawing");
        trigger("Undo1");
        EXPECT_EQ(live_count(), before);
        expect_no_litter("undo");
        trigger("Redo1");
        EXPECT_EQ(live_count(), before + 1);
        expect_no_litter("redo");
        // The line tool is still active, so this click sets a first point without choosing the
        // tool again. Esc before the second point must leave neither an object nor a remnant of
        // the preview.
        click({150, 250});
        move({300, 260});
        escape();
        EXPECT_EQ(live_count(), before + 1);
        expect_no_litter("Esc half-way");
        pfeilaktiv();
        settle();
        // The point lies on the line just drawn: halfway from (150, 100) to (350, 150) is (250,
        // 125). If the end points above change, this click and the drag below must change with
        // them.
        click({250, 125});
        ASSERT_EQ(state.selection.grip_edit_active, 1) << "the line picked";
        const int32_t picked = state.selection.first_picked_pos;
        ASSERT_NE(picked, 0);
        // The start height is copied before the drag, since the edit may change the record or put
        // the line at another position.
        const double y = record_at<TLineData>(picked)->y1;
        drag({250, 125}, {250, 165});
        settle();
        // The search covers every live line instead of relying on the picked position after the
        // edit. A single live line whose y1 differs from the noted value is enough to satisfy it.
        bool moved = false;
        for (int32_t p = 1; p <= store.object_count; ++p)
            if (is_object_live(p) && get_object_kind(p) == kind_line) moved = moved || record_at<TLineData>(p)->y1 != y;
        EXPECT_TRUE(moved) << "dragged";
        expect_no_litter("the drag");
        // Brings the commands' enabled states up to date with the selection before the delete
        // command is triggered.
        command_state_pass();
        trigger("MarkiertenBereich1");
        EXPECT_EQ(live_count(), before);
        expect_no_litter("the delete");
        // The drawing has unsaved edits, so closing it asks a question. The answer No is queued
        // first, and the empty store checked below gives the next case a clean start.
        script_message_answers({MessageResult::No});
        PlanSchlieen1Click(*window);
        take_shown_messages();
        EXPECT_EQ(store.object_count, 0);
    }
    QTemporaryDir folder;
};

TEST_F(WindowAuditTest, DrawingInformationChangedByOkMarksTheDrawing) {
    state.document.drawing_modified = 0;
    // The counter is compared as well as the flag: an OK without a change must leave both alone,
    // and an OK with a change must raise the counter by exactly one.
    const uint32_t changes = state.document.store_change_count;
    // OK with nothing changed: the drawing stays as it was.
    on_dialog([](QWidget* d) { d->findChild<QPushButton*>("Button1")->click(); });
    trigger("Projektdatenbearbeiten1");
    EXPECT_EQ(state.document.drawing_modified, 0);
    EXPECT_EQ(state.document.store_change_count, changes);

    on_dialog([](QWidget* d) {
        d->findChild<QLineEdit*>("Edit1")->setText("Haus Meier");
        d->findChild<QPushButton*>("Button1")->click();
    });
    trigger("Projektdatenbearbeiten1");
    EXPECT_EQ(state.document.drawing_info_values[9], "Haus Meier");
    EXPECT_EQ(state.document.drawing_modified, 1);
    EXPECT_EQ(state.document.store_change_count, changes + 1);

    // Cancel keeps the value and the flag.
    state.document.drawing_modified = 0;
    on_dialog([](QWidget* d) {
        d->findChild<QLineEdit*>("Edit1")->setText("Anders");
        d->findChild<QPushButton*>("Button2")->click();
    });
    trigger("Projektdatenbearbeiten1");
    EXPECT_EQ(state.document.drawing_info_values[9], "Haus Meier");
    EXPECT_EQ(state.document.drawing_modified, 0);

    // Typed into a saved drawing, the data is not lost at "Neu": the question comes.
    on_dialog([](QWidget* d) {
        d->findChild<QLineEdit*>("Edit1")->setText("Haus Schulz");
        d->findChild<QPushButton*>("Button1")->click();
    });
    trigger("Projektdatenbearbeiten1");
    // Cancel makes the command give up, so the typed value must still be there afterwards. Exactly
    // one message proves that the question was asked.
    script_message_answers({MessageResult::Cancel});
    trigger("Neu1");
    EXPECT_EQ(take_shown_messages().size(), 1u);
    EXPECT_EQ(state.document.drawing_info_values[9], "Haus Schulz");
    // The cancelled command left the drawing modified, so the flag is cleared by hand and the test
    // does not end with unsaved data.
    state.document.drawing_modified = 0;
}

TEST_F(WindowAuditTest, TheKindMenusFollowTheOpenedDrawing) {
    // Both files are written before the first open. The circle drawing is then the current one, so
    // opening the line drawing really has to change which menu entries are enabled.
    save_drawing_of("linie.ZKZ", false);
    save_drawing_of("kreis.ZKZ", true);
    script_file_dialog_answers({path("linie.ZKZ")});
    trigger("ffnen1");
    // The enabled states are read only after this pass, which brings them up to date with the
    // opened drawing.
    command_state_pass();
    EXPECT_TRUE(window->action("AuswahlallerLinien1")->isEnabled());
    EXPECT_FALSE(window->action("AuswahlallerKreiseEllipsen1")->isEnabled());
    script_file_dialog_answers({path("kreis.ZKZ")});
    trigger("ffnen1");
    command_state_pass();
    EXPECT_FALSE(window->action("AuswahlallerLinien1")->isEnabled());
    EXPECT_FALSE(window->action("LschenallerLinien1")->isEnabled());
    EXPECT_TRUE(window->action("AuswahlallerKreiseEllipsen1")->isEnabled());
    take_file_dialog_requests();
}

TEST_F(WindowAuditTest, PenDialogKeepsTheWidthsTheUserLeftExactly) {
    // Widths are stored in units of 0.0001 mm, so 1250 is 0.125 mm, and the 0.7 mm typed below
    // becomes 7000. A field that rounded its text to fewer decimals would write back a different
    // number on OK.
    state.sheet.pen_widths[12] = 1250;  // 0.125 mm
    state.sheet.pen_widths[13] = 10;    // 0.001 mm
    state.sheet.pen_widths[14] = 3333;
    settings.din_pens = false;
    on_dialog([](QWidget* d) {
        auto* f12 = d->findChild<TFSpinEdit*>("edit12");
        auto* f13 = d->findChild<TFSpinEdit*>("edit13");
        // Inside the lambda a failed ASSERT leaves only the lambda, before OK is clicked. The test
        // function itself is not ended by it.
        ASSERT_NE(f12, nullptr);
        EXPECT_EQ(f12->text(), to_qstring(float_to_text(0.125)));
        EXPECT_EQ(f13->text(), to_qstring(float_to_text(0.001)));
        // Passing through a field changes nothing.
        f12->OnExit();
        EXPECT_EQ(f12->text(), to_qstring(float_to_text(0.125)));
        d->findChild<TFSpinEdit*>("edit14")->setText(to_qstring(float_to_text(0.7)));
        d->findChild<QPushButton*>("Button1")->click();
    });
    trigger("Zeichenstifte1");
    EXPECT_EQ(state.sheet.pen_widths[12], 1250);
    EXPECT_EQ(state.sheet.pen_widths[13], 10);
    EXPECT_EQ(state.sheet.pen_widths[14], 7000);
}

TEST_F(WindowAuditTest, SelectBarLineStyleChangesTheClickedLineInOneStep) {
    const int32_t p = line(100, 200, 400, 200);
    pfeilaktiv();
    click(QPoint(250, 200));
    settle();
    ASSERT_TRUE(is_object_selected(p) || state.selection.grip_edit_active);
    auto* box = child<QComboBox>("ComboBox13");
    ASSERT_TRUE(box->isVisibleTo(window.get()));
    const int8_t step = store.undo_step_current;
    box->setCurrentIndex(3);
    // setCurrentIndex does not emit activated, which Qt keeps for a choice made by the user, so
    // the signal is sent by hand.
    emit box->activated(3);
    // The live line carries the new style, in one undo step.
    int32_t live = 0;
    // The edited line is looked up again instead of trusting position p. With one live object in
    // the drawing, the last live position found is that line.
    for (int32_t q = 1; q <= store.object_count; ++q)
        if (is_object_live(q)) live = q;
    ASSERT_NE(live, 0);
    // The list index counts from 0 and the style from 1, so entry 3 gives style 4. The undo below
    // must bring back style 1.
    EXPECT_EQ(get_object_line_style(live), 4);
    EXPECT_EQ(store.undo_step_current, step + 1);
    expect_no_litter("the line style");
    escape();
    undo_step();
    for (int32_t q = 1; q <= store.object_count; ++q) {
        if (is_object_live(q)) {
            EXPECT_EQ(get_object_line_style(q), 1);
        }
    }
    redo_step();
    for (int32_t q = 1; q <= store.object_count; ++q) {
        if (is_object_live(q)) {
            EXPECT_EQ(get_object_line_style(q), 4);
        }
    }
    // undo_step and redo_step are called directly here, not through their menu commands, so the
    // surface is redrawn explicitly before it is checked.
    window->Figurzeichnen();
    expect_no_litter("undo and redo");
}

TEST_F(WindowAuditTest, ToolBarSwitchHidesAndShowsTheBar) {
    QAction* a = window->action("Symbolleiste1");
    ASSERT_TRUE(a->isChecked());
    trigger("Symbolleiste1");
    EXPECT_FALSE(a->isChecked());
    // The switched-off bar is squeezed to a height of one pixel, so the test looks at the maximum
    // height and not at visibility.
    EXPECT_EQ(window->ToolBar1->maximumHeight(), 1);
    trigger("Symbolleiste1");
    EXPECT_TRUE(a->isChecked());
    EXPECT_GT(window->ToolBar1->maximumHeight(), 1);
}

TEST_F(WindowAuditTest, RecallingANamedViewRefreshesLayerMenusAndPlaceholderCheck) {
    add_layer_with_two_sub_layers();
    // The view is stored with layer 2, sub-layer 2 and placeholders unresolved. All three are then
    // changed, so the recall has something to bring back.
    PlanteilaktivierenClick(2);
    folieaktivierenClick(2);
    state.display.resolve_placeholders = 0;
    state.document.view_names[1] = "Zwei";
    store_named_view(1);

    PlanteilaktivierenClick(1);
    trigger("Projektdaten1");  // placeholders resolved now: no check
    // These two checks make sure the menus really left the stored state. Otherwise the
    // expectations after the recall could pass without a refresh.
    ASSERT_FALSE(window->action("Projektdaten1")->isChecked());
    ASSERT_FALSE(visible("AktuelleUnterebenelschen1"));

    recall_named_view(1);
    EXPECT_EQ(state.layers.current_layer, 2);
    EXPECT_EQ(state.layers.current_sub_layer, 2);
    EXPECT_TRUE(window->action("Planteil2")->isChecked());
    EXPECT_FALSE(window->action("Planteil1")->isChecked());
    EXPECT_TRUE(visible("Folie2"));
    EXPECT_TRUE(window->action("Folie2")->isChecked());
    EXPECT_TRUE(visible("AktuelleUnterebenelschen1"));
    EXPECT_TRUE(window->action("AktuelleUnterebenelschen1")->isEnabled());
    EXPECT_EQ(state.display.resolve_placeholders, 0);
    EXPECT_TRUE(window->action("Projektdaten1")->isChecked());
    // The combo boxes count from 0, so layer 2 and sub-layer 2 both stand at index 1.
    EXPECT_EQ(child<QComboBox>("ComboBox5")->currentIndex(), 1);
    EXPECT_EQ(child<QComboBox>("ComboBox8")->currentIndex(), 1);
}

TEST_F(WindowAuditTest, TheScaleLabelShowsTheCurrentLayersScale) {
    state.sheet.drawing_scale = 100;
    refresh_layer_combo();
    auto* label = child<QLabel>("Panel1");
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->toolTip(), "Aktueller Maßstab");
    EXPECT_EQ(label->text(), "M 1:100");
    add_layer_with_two_sub_layers();
    state.layers.layer_scales[2] = 20;
    PlanteilaktivierenClick(2);
    EXPECT_EQ(label->text(), "M 1:20");
    // Layer 2 is still current, so a refresh is enough to update the label. The expected text goes
    // through float_to_text to get the same decimal sign and digits as the program.
    state.layers.layer_scales[2] = 2.5;
    refresh_layer_combo();
    EXPECT_EQ(label->text(), to_qstring("M 1:" + float_to_text(2.5)));
    PlanteilaktivierenClick(1);
    EXPECT_EQ(label->text(), "M 1:100");
}

TEST_F(WindowAuditTest, AreaBarTransparencyHintFollowsTheSlider) {
    auto* slider = child<QSlider>("TrackBar1");
    ASSERT_NE(slider, nullptr);
    // One slider step is 5 percent: 10 gives 50%, 3 gives 15% and 20 gives 100%. The last line of
    // the test puts the slider back to 10, its value at the start.
    EXPECT_EQ(slider->toolTip(), "Transparenz 50%");
    slider->setValue(3);
    EXPECT_EQ(slider->toolTip(), "Transparenz 15%");
    slider->setValue(20);
    EXPECT_EQ(slider->toolTip(), "Transparenz 100%");
    slider->setValue(10);
}

TEST_F(WindowAuditTest, SubLayerCommandsShowOnlyWithASecondSubLayer) {
    const char* names[] = {"AktuelleFoliespeichern1", "AktiveUnterebene1", "AktuelleUnterebenelschen1",
                           "SichtbareUnterebenen1"};
    // A new drawing: one layer with one sub-layer.
    trigger("Neu1");
    for (const char* name : names) EXPECT_FALSE(visible(name)) << name;
    EXPECT_TRUE(visible("NeueUnterebene1"));
    add_layer_with_two_sub_layers();
    PlanteilaktivierenClick(2);
    for (const char* name : names) EXPECT_TRUE(visible(name)) << name;
    PlanteilaktivierenClick(1);
    for (const char* name : names) EXPECT_FALSE(visible(name)) << name;
    // No separator of the hidden group is left standing on its own.
    auto* menu = window->findChild<QMenu*>("Ebenen1");
    ASSERT_NE(menu, nullptr);
    // Hidden entries are skipped and a visible command resets the run. Separator, hidden group,
    // separator therefore counts as 2 and fails, while a separator between visible commands counts
    // as 1.
    int separators_in_a_row = 0, most = 0;
    for (QAction* a : menu->actions()) {
        if (!a->isVisible()) continue;
        separators_in_a_row = a->isSeparator() ? separators_in_a_row + 1 : 0;
        most = std::max(most, separators_in_a_row);
    }
    EXPECT_LE(most, 1);
}

TEST_F(WindowAuditTest, SwitchesAndShortcutOnlyTogglesShowTheirHelpInHelpMode) {
    // Collects pages shown earlier, so that the counts below cover only this test.
    take_shown_help_pages();
    const bool snap = settings.snap_enabled;
    const uint8_t guides = state.display.show_guide_lines;
    const bool angle_grid = settings.angle_grid_on;
    const uint8_t crosshair = state.display.crosshair_mode;
    for (const char* name : {"Fangeneinaus1", "Fadenkreuz2", "Hilfslinie1", "Hilfslinien2", "Winkelraster1"}) {
        SCOPED_TRACE(name);
        // Showing the help of a menu command ends help mode, so the mode has to be switched on
        // again for every name.
        window->ToolButton50->click();
        ASSERT_TRUE(is_help_mode());
        trigger(name);
        EXPECT_FALSE(is_help_mode());
        EXPECT_EQ(take_shown_help_pages().size(), 1u);
    }
    EXPECT_EQ(settings.snap_enabled, snap);
    EXPECT_EQ(state.display.crosshair_mode, crosshair);
    EXPECT_EQ(state.display.show_guide_lines, guides);
    EXPECT_EQ(settings.angle_grid_on, angle_grid);
    // The tool button "Hilfslinien sichtbar" shows its topic and keeps help
    // mode on, as every tool button does.
    window->ToolButton50->click();
    auto* guide_button = child<QToolButton>("ToolButton12");
    ASSERT_NE(guide_button, nullptr);
    guide_button->click();
    EXPECT_EQ(state.display.show_guide_lines, guides);
    // A click flips a checkable button by itself, even when only help is shown. The button must be
    // set back to match the unchanged setting.
    EXPECT_EQ(guide_button->isChecked(), state.display.show_guide_lines != 0);
    EXPECT_EQ(take_shown_help_pages(), std::vector<std::string>{help_topic_page(10708)});
    EXPECT_TRUE(is_help_mode());
    // Every other switch shows its help too.
    trigger("Symbolleiste1");
    EXPECT_FALSE(is_help_mode());
    EXPECT_EQ(take_shown_help_pages(), std::vector<std::string>{help_topic_page(10715)});
    EXPECT_TRUE(window->action("Symbolleiste1")->isChecked());
    // Out of help mode the button toggles.
    guide_button->click();
    EXPECT_NE(state.display.show_guide_lines, guides);
    // The second click switches the guide lines back to where the test found them.
    guide_button->click();
}

TEST_F(WindowAuditTest, EverydayGesturesAfterEachTouchedCommand) {
    struct Case {
        const char* name;
        std::function<void()> run;
    };
    // The cases share one window and run in this order. Each is followed by the full round of
    // gestures, which closes the drawing, so the next case starts with an empty store.
    const Case cases[] = {
        {"the drawing information", [this] {
             on_dialog([](QWidget* d) {
                 d->findChild<QLineEdit*>("Edit1")->setText("Haus");
                 d->findChild<QPushButton*>("Button1")->click();
             });
             trigger("Projektdatenbearbeiten1");
         }},
        {"the pen dialog", [this] {
             on_dialog([](QWidget* d) {
                 d->findChild<TFSpinEdit*>("edit14")->setText(to_qstring(float_to_text(0.7)));
                 d->findChild<QPushButton*>("Button1")->click();
             });
             trigger("Zeichenstifte1");
         }},
        {"an open", [this] {
             save_drawing_of("offen.ZKZ", true);
             script_file_dialog_answers({path("offen.ZKZ")});
             trigger("ffnen1");
             take_file_dialog_requests();
         }},
        {"the select bar", [this] {
             line(100, 400, 400, 400);
             pfeilaktiv();
             click({250, 400});
             auto* box = child<QComboBox>("ComboBox13");
             box->setCurrentIndex(2);
             emit box->activated(2);
             escape();
         }},
        {"the tool-bar switch", [this] {
             trigger("Symbolleiste1");
             trigger("Symbolleiste1");
         }},
        {"a named view", [this] {
             state.document.view_names[2] = "Ansicht";
             store_named_view(2);
             recall_named_view(2);
         }},
        {"switches in help mode", [this] {
             window->ToolButton50->click();
             trigger("Hilfslinie1");
             // The first command has ended help mode, so it is switched on again for the second
             // one. Without this click the guide lines would really be toggled.
             window->ToolButton50->click();
             trigger("Hilfslinien2");
             take_shown_help_pages();
         }},
    };
    for (const Case& c : cases) {
        c.run();
        settle();
        everyday_gestures(c.name);
        // A failed ASSERT leaves only everyday_gestures, possibly before the drawing is closed.
        // Stopping here keeps the remaining cases from failing on what was left behind.
        if (HasFatalFailure()) return;
    }
}

}  // namespace
