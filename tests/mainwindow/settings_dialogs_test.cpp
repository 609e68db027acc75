// The settings dialogs, drawing options and pens on the started window:
// each opens from its menu entry, takes a changed value on OK into the
// program-wide value and its INI section, changes nothing on Abbrechen, and
// the value comes back at the next start (the program folder kept).

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QToolButton>

#include <functional>

#include <gtest/gtest-spi.h>

#include "main_window_fixture.h"
#include "mainwindow/drawing_options.h"
#include "mainwindow/settings_dialogs.h"
#include "model/edits/creators.h"
#include "model/edits/edit_scope.h"
#include "model/edits/undo.h"
#include "model/edits/undo_commands.h"
#include "model/geometry/drawing_range.h"
#include "model/settings/settings.h"
#include "model/store/object_store.h"
#include "view_lines.h"

namespace zk::test {
namespace {

void click_radio(QWidget* d, const char* name) {
    auto* r = d->findChild<QRadioButton*>(name);
    ASSERT_NE(r, nullptr) << name;
    r->click();
}

class SettingsDialogsTest : public MainWindowTest {
protected:
    static void click(QWidget* d, const char* name) {
        auto* b = d->findChild<QAbstractButton*>(name);
        ASSERT_NE(b, nullptr) << name;
        b->click();
    }
    static void type(QWidget* d, const char* name, const char* text) {
        auto* e = d->findChild<QLineEdit*>(name);
        ASSERT_NE(e, nullptr) << name;
        e->setText(QString::fromUtf8(text));
    }
    void trigger(const char* action) {
        QAction* a = window->action(action);
        ASSERT_NE(a, nullptr) << action;
        a->trigger();
    }
    // Ends the program as the user does and starts it again on the same
    // program folder.
    void restart() {
        state.document.drawing_modified = 0;
        window->close();
        stop();
        ASSERT_NE(start(), nullptr);
    }
};

struct DialogCase {
    const char* action;
    std::function<void(QWidget*)> change;
    std::function<double()> value;  // the program-wide value
    double expected;
    std::function<double()> stored;  // the value as its INI section holds it
    bool stored_at_exit;             // the section is written when the program ends
};

double drawing_aid(double TDrawingAidsOpt::*field) {
    TDrawingAidsOpt o;
    read_ini_drawing_aids(o);
    return o.*field;
}

std::vector<DialogCase> dialog_cases() {
    return {
        {"Zwischenablage1", [](QWidget* d) { click_radio(d, "RadioGroup1_2"); },
         [] { return double(settings.clipboard_export_mode); }, 2,
         [] {
             int32_t m = -1;
             read_ini_clipboard_export(m);
             return double(m);
         },
         false},
        {"Bildschirmdarstellung1", [](QWidget* d) { click_radio(d, "RadioGroup1_2"); },
         [] { return double(state.display.crosshair_colour_choice); }, 2,
         [] {
             TDisplayOpt o;
             read_ini_display_settings(o);
             return double(o.crosshair);
         },
         false},
        // 90 minutes are clamped to 60.
        {"Speichern1", [](QWidget* d) { d->findChild<QLineEdit*>("edit1")->setText("90"); },
         [] { return double(state.settings.autosave_interval); }, 3600000,
         [] {
             TSaveOpt o;
             read_ini_save_options(o);
             return double(o.autosave_interval_ms);
         },
         false},
        // A typed 300 is the largest radius, never a byte that wrapped round.
        {"Fangen1", [](QWidget* d) { d->findChild<QLineEdit*>("edit1")->setText("300"); },
         [] { return double(state.snap.snap_radius_px); }, 20,
         [] {
             TDrawingAidsOpt o;
             read_ini_drawing_aids(o);
             return double(o.snap_radius);
         },
         true},
        // Spacings in sheet millimetres: "Maßstabsabhängig" off, 7 typed.
        {"Raster1",
         [](QWidget* d) {
             auto* real = d->findChild<QCheckBox*>("CheckBox1");
             if (real->isChecked()) real->click();
             d->findChild<QLineEdit*>("edit2")->setText("7");
         },
         [] { return state.snap.grid_spacing_x; }, 7, [] { return drawing_aid(&TDrawingAidsOpt::grid_spacing_x); },
         true},
        {"Auswahl2", [](QWidget* d) { d->findChild<QCheckBox*>("CheckBox3")->click(); },
         [] { return double(settings.selection_scope[3]); }, 1,
         [] {
             TDrawingAidsOpt o;
             read_ini_drawing_aids(o);
             return double(o.selection_scope[2]);
         },
         true},
        {"Projektoptionen1", [](QWidget* d) { click_radio(d, "RadioButton6"); },
         [] { return double(state.sheet.sheet_width * 10000 + state.sheet.sheet_height); }, 297 * 10000 + 210,
         [] {
             TProjektopt o;
             read_ini_project_options(o);
             return double(o.sheet_width * 10000 + o.sheet_height);
         },
         false},
        {"Zeichenstifte1", [](QWidget* d) { d->findChild<QLineEdit*>("edit9")->setText("1,5"); },
         [] { return double(state.sheet.pen_widths[9]); }, 15000,
         [] {
             std::array<int64_t, pen_count> widths{};
             std::array<TColor, pen_count> colours{};
             bool din = false;
             read_ini_pen_table(widths, colours, 24, din);
             return double(widths[9]);
         },
         false},
    };
}

TEST_F(SettingsDialogsTest, EachDialogTakesItsValueOnOkKeepsItOnCancelAndAfterARestart) {
    for (const DialogCase& c : dialog_cases()) {
        SCOPED_TRACE(c.action);
        ASSERT_NE(start(), nullptr);
        const double before = c.value();
        const double stored_before = c.stored();
        ASSERT_NE(before, c.expected);
        // Abbrechen: nothing changes.
        on_dialog([&c](QWidget* d) {
            c.change(d);
            click(d, "Button2");
        });
        trigger(c.action);
        EXPECT_EQ(c.value(), before);
        EXPECT_EQ(c.stored(), stored_before);
        // OK: the value and its section.
        on_dialog([&c](QWidget* d) {
            c.change(d);
            click(d, "Button1");
        });
        trigger(c.action);
        EXPECT_EQ(c.value(), c.expected);
        if (!c.stored_at_exit) {
            EXPECT_EQ(c.stored(), c.expected);
        }
        restart();
        EXPECT_EQ(c.stored(), c.expected);
        EXPECT_EQ(c.value(), c.expected);
        stop();
        QFile::remove(to_qstring(program_ini_path()));
    }
}

// The settings dialogs of the buttons' right clicks.
TEST_F(SettingsDialogsTest, RightClicksOnGridSnapAndSaveButtonsOpenTheirSettings) {
    ASSERT_NE(start(), nullptr);
    for (const auto& [button, dialog] : std::vector<std::pair<const char*, const char*>>{
             {"ToolButton11", "rasterdialog"},
             {"ToolButton44", "fangendialog"},
             {"toolbutton3", "speicherung"},  // whose caption the symbol menu repeats
             {"ToolButton138", "zwischenablage"},
             {"Toolbutton9", "auswahldialog"}}) {
        SCOPED_TRACE(button);
        auto* b = window->findChild<QToolButton*>(button);
        ASSERT_NE(b, nullptr);
        const bool down = b->isChecked();
        std::string shown;
        on_dialog([&shown](QWidget* d) {
            shown = d->objectName().toStdString();
            click(d, "Button2");
        });
        QMouseEvent press(QEvent::MouseButtonPress, QPointF(4, 4), b->mapToGlobal(QPointF(4, 4)), Qt::RightButton,
                          Qt::RightButton, Qt::NoModifier);
        QApplication::sendEvent(b, &press);
        EXPECT_EQ(shown, dialog);
        EXPECT_EQ(b->isChecked(), down);
    }
}

// A dialog that never opens fails the test that waited for it, and its
// action is dropped rather than left to act on a later window.
TEST_F(SettingsDialogsTest, AWaitedDialogThatNeverOpensFailsItsTestAndLeavesNothingPending) {
    ASSERT_NE(start(), nullptr);
    bool acted = false;
    ::testing::TestPartResultArray failures;
    {
        ::testing::ScopedFakeTestPartResultReporter reporter(
            ::testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, &failures);
        on_dialog([&acted](QWidget*) { acted = true; });
        drop_dialog_actions();  // as the test's end does
    }
    ASSERT_EQ(failures.size(), 1);
    EXPECT_NE(std::string(failures.GetTestPartResult(0).message()).find("never opened"), std::string::npos);
    QApplication::processEvents();
    EXPECT_FALSE(acted);
}

// Leaving the snap dialog with snapping off disables the snap buttons; the
// radius field follows the switch.
TEST_F(SettingsDialogsTest, SnapSwitchOffDisablesTheSnapButtons) {
    ASSERT_NE(start(), nullptr);
    ASSERT_TRUE(window->snap_buttons[0]->isEnabled());
    on_dialog([](QWidget* d) {
        click_radio(d, "RadioButton1");
        EXPECT_FALSE(d->findChild<QLineEdit*>("edit1")->isEnabled());
        click(d, "Button1");
    });
    trigger("Fangen1");
    EXPECT_FALSE(settings.snap_enabled);
    EXPECT_FALSE(window->snap_buttons[0]->isEnabled());
}

// Real-world spacing at 1:100 in m: 1 m is 10 sheet millimetres.
TEST_F(SettingsDialogsTest, GridSpacingTypedInRealUnitsIsHeldInSheetMillimetres) {
    ASSERT_NE(start(), nullptr);
    set_unit(3, "m", 0.001);
    state.sheet.drawing_scale = 100;
    on_dialog([](QWidget* d) {
        auto* real = d->findChild<QCheckBox*>("CheckBox1");
        if (!real->isChecked()) real->click();
        d->findChild<QLineEdit*>("edit2")->setText("1");
        real->click();  // back to millimetres: the field shows 10
        EXPECT_EQ(d->findChild<QLineEdit*>("edit2")->text().toStdString().substr(0, 2), "10");
        EXPECT_EQ(d->findChild<QLabel*>("Label5")->text(), "mm");
        real->click();
        click(d, "Button1");
    });
    trigger("Raster1");
    EXPECT_DOUBLE_EQ(state.snap.grid_spacing_x, 10);
    EXPECT_FALSE(settings.grid_follows_scale);
}

// On a layer with a scale of its own the real-world spacing is taken at that
// scale, as the layer change keeps it: 1 m at 1:50 is 20 sheet millimetres.
TEST_F(SettingsDialogsTest, GridSpacingInRealUnitsFollowsTheCurrentLayersScale) {
    ASSERT_NE(start(), nullptr);
    set_unit(3, "m", 0.001);
    state.sheet.drawing_scale = 100;
    state.layers.layer_scales[state.layers.current_layer] = 50;
    on_dialog([](QWidget* d) {
        auto* real = d->findChild<QCheckBox*>("CheckBox1");
        if (!real->isChecked()) real->click();
        d->findChild<QLineEdit*>("edit2")->setText("1");
        click(d, "Button1");
    });
    trigger("Raster1");
    EXPECT_DOUBLE_EQ(state.snap.grid_spacing_x, 20);
}

TEST_F(SettingsDialogsTest, SelectionDialogAllLayersDisablesThePickOption) {
    ASSERT_NE(start(), nullptr);
    on_dialog([](QWidget* d) {
        auto* all = d->findChild<QCheckBox*>("CheckBox3");
        auto* pick = d->findChild<QCheckBox*>("CheckBox4");
        all->setChecked(false);
        EXPECT_TRUE(pick->isEnabled());
        all->click();
        EXPECT_FALSE(pick->isEnabled());
        click(d, "Button2");
    });
    trigger("Auswahl2");
}

// A scale change keeps the objects' real size about the sheet's corner, as
// one undo step, and marks the drawing changed.
TEST_F(SettingsDialogsTest, ScaleChangeRescalesObjectsAsOneUndoStep) {
    ASSERT_NE(start(), nullptr);
    state.sheet.drawing_scale = 100;
    state.layers.layer_scales = {};
    int32_t p = 0;
    {
        EditScope scope(EditKind::new_objects);
        p = test::add_view_line(0, 10, 10, 20, 10);  // view pixels
        stamp_new_object(p);
    }
    const TLineData before = *record_at<TLineData>(p);
    state.document.drawing_modified = 0;
    on_dialog([](QWidget* d) {
        click_radio(d, "RadioButton2");  // 1:50
        click(d, "Button1");
    });
    trigger("Projektoptionen1");
    EXPECT_EQ(state.sheet.drawing_scale, 50);
    // The edited line is the live one; the step keeps the old one for undo.
    const TLineData* line = nullptr;
    for (int32_t q = 1; q <= store.object_count; ++q)
        if (is_object_live(q) && get_object_kind(q) == kind_line) line = record_at<TLineData>(q);
    ASSERT_NE(line, nullptr);
    const double ox = state.sheet.sheet_origin_x, oy = state.sheet.sheet_origin_y;
    EXPECT_NEAR(line->x1 - ox, 2 * (before.x1 - ox), 1e-6);
    EXPECT_NEAR(line->x2 - ox, 2 * (before.x2 - ox), 1e-6);
    EXPECT_NEAR(line->y1 - oy, 2 * (before.y1 - oy), 1e-6);
    // One step takes it back.
    undo_step();
    const TLineData* back = nullptr;
    for (int32_t q = 1; q <= store.object_count; ++q)
        if (is_object_live(q) && get_object_kind(q) == kind_line) back = record_at<TLineData>(q);
    ASSERT_NE(back, nullptr);
    EXPECT_NEAR(back->x1, before.x1, 1e-9);
    EXPECT_NEAR(back->x2, before.x2, 1e-9);
    EXPECT_EQ(state.document.drawing_modified, 1);
}

// A scale that would carry objects beyond the drawing's range is refused:
// the message, the dialog still open, scale and objects as they were; a
// scale that keeps them inside is taken next.
TEST_F(SettingsDialogsTest, AScaleThatWouldCarryObjectsBeyondTheRangeIsRefused) {
    ASSERT_NE(start(), nullptr);
    state.sheet.drawing_scale = 100;
    state.layers.layer_scales = {};
    const double ox = state.sheet.sheet_origin_x, oy = state.sheet.sheet_origin_y;
    {
        EditScope scope(EditKind::new_objects);
        stamp_new_object(add_line_object(current_object_attributes(), ox, oy, ox + 6e6, oy + 10));
    }
    const auto live_x2 = [] {
        std::vector<double> x;
        for (int32_t q = 1; q <= store.object_count; ++q)
            if (is_object_live(q) && get_object_kind(q) == kind_line) x.push_back(record_at<TLineData>(q)->x2);
        return x;
    };
    const int8_t step = store.undo_step_current;
    state.document.drawing_modified = 0;
    bool still_open = false;
    on_dialog([&still_open](QWidget* d) {
        click_radio(d, "RadioButton2");  // 1:50: twice the size, 1.2e7 from the corner
        click(d, "Button1");
        still_open = d->isVisible();
        click(d, "Button2");
    });
    trigger("Projektoptionen1");
    EXPECT_TRUE(still_open);
    EXPECT_EQ(take_shown_messages(), std::vector<std::string>{msg_beyond_drawing_range});
    EXPECT_EQ(state.sheet.drawing_scale, 100);
    EXPECT_EQ(live_x2(), std::vector<double>{ox + 6e6});
    EXPECT_EQ(store.undo_step_current, step);
    EXPECT_EQ(state.document.drawing_modified, 0);

    on_dialog([](QWidget* d) {
        click_radio(d, "RadioButton21");  // 1:1000: a tenth
        click(d, "Button1");
    });
    trigger("Projektoptionen1");
    EXPECT_EQ(take_shown_messages(), std::vector<std::string>{});
    EXPECT_EQ(state.sheet.drawing_scale, 1000);
    EXPECT_EQ(store.undo_step_current, step + 1);
    ASSERT_EQ(live_x2().size(), 1u);
    EXPECT_NEAR(live_x2()[0], state.sheet.sheet_origin_x + 6e5, 1e-6);
}

// The sheet size on OK: a chosen format keeps its exact size whatever unit
// the fields show it in (a field of 3 decimals shows A4 in km as 0); a typed
// size is read in the chosen unit.
TEST_F(SettingsDialogsTest, SheetSizeComesFromTheFormatOrTheFieldsInTheChosenUnit) {
    struct Case {
        const char* unit;
        const char* format;
        const char* width;
        const char* height;
        int32_t sheet_width, sheet_height;
    };
    const Case cases[] = {
        {"RadioGroup1_3", "RadioButton5", nullptr, nullptr, 210, 297},  // km, A4 Hochformat
        {"RadioGroup1_1", "RadioButton14", "25", "30,5", 250, 305},    // cm, typed
        {"RadioGroup1_4", "RadioButton14", "10", "12", 254, 305},      // Inch, typed
    };
    ASSERT_NE(start(), nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.unit);
        on_dialog([&c](QWidget* d) {
            click_radio(d, c.unit);
            click_radio(d, c.format);
            if (c.width) type(d, "edit2", c.width);
            if (c.height) type(d, "edit3", c.height);
            click(d, "Button1");
        });
        trigger("Projektoptionen1");
        EXPECT_EQ(state.sheet.sheet_width, c.sheet_width);
        EXPECT_EQ(state.sheet.sheet_height, c.sheet_height);
    }
}

// Abbrechen in the pen dialog takes back "Normstifte" too.
TEST_F(SettingsDialogsTest, PenDialogCancelKeepsTheStandardPenSwitch) {
    ASSERT_NE(start(), nullptr);
    settings.din_pens = false;
    on_dialog([](QWidget* d) {
        d->findChild<QCheckBox*>("CheckBox1")->click();
        EXPECT_TRUE(settings.din_pens);
        click(d, "Button2");
    });
    trigger("Zeichenstifte1");
    EXPECT_FALSE(settings.din_pens);
}

}  // namespace
}  // namespace zk::test
