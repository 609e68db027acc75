/*
 * Drives the layer menu actions and their modal dialogs the way a user would, then checks the
 * outcome in the layer table, the object store, the menus and boxes, and the pixels of the drawing
 * surface. A dialog's answers are queued before the action is triggered, because the trigger does
 * not return until the dialog has closed; answers to message boxes are queued beforehand in the
 * same way. The cases work on the global state, store and settings, which the fixture prepares
 * anew for each case. Objects are numbered from 1, and dead records stay among the live ones, so
 * searches filter by liveness.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTimer>

#include "files/drawing_writer.h"
#include "mainwindow/document_commands.h"
#include "mainwindow/layer_commands.h"
#include "mainwindow/layer_dialogs.h"
#include "mainwindow/tool_dispatch.h"
#include "model/edits/creators.h"
#include "model/edits/edit_scope.h"
#include "model/edits/transform_edits.h"
#include "model/edits/undo.h"
#include "model/edits/undo_commands.h"
#include "model/geometry/drawing_range.h"
#include "model/selection/pick_search.h"
#include "model/selection/picking.h"
#include "model/selection/selection.h"
#include "model/state/tool_numbers.h"
#include "model/store/attributes.h"
#include "model/store/layer_visibility.h"
#include "model/store/object_store.h"
#include "model/store/records.h"
#include "surface_input_fixture.h"
#include "view_lines.h"

using namespace zk;

namespace {

// The two constants are the same red in two byte orders: TColor keeps red in the lowest byte
// (255), QRgb holds alpha, red, green, blue from the top. Lines are drawn with the first and
// counted on the surface with the second.
constexpr TColor red = 255;
constexpr QRgb qt_red = 0xFFFF0000;

// Fixture for cases on a fresh window with a drawing scale of 1:100. It pairs helpers that answer
// a dialog with helpers that draw a line on a given layer and look for it in the store, on the
// surface or through a pick.
class LayerCommandsTest : public zk::test::SurfaceInputTest {
protected:
    void SetUp() override {
        SurfaceInputTest::SetUp();
        // The layer windows keep their lists from the last case.
        fresh_window = true;
        start_with_plain_surface();
        // The base of the scale arithmetic below: a layer scale of 0 means the drawing scale
        // applies, so a layer changed from 0 to 1:50 grows by 100 / 50 = 2.
        state.sheet.drawing_scale = 100;
    }

    // Runs `fill` on the modal dialog `name` once the action opened it.
    void with_dialog(const char* name, std::function<void(QDialog*)> fill) {
        // Reset for each dialog, so that a later check of the flag speaks of this dialog and not
        // of an earlier one.
        seen = false;
        // The timer fires once an event loop runs, which is the modal dialog's own loop inside the
        // trigger; hence this call must come before the trigger. The name is captured as a pointer
        // and has to live until then, as the string literals passed here do.
        QTimer::singleShot(0, [this, name, fill] {
            auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            if (!d) return;
            if (d->objectName() != name) {
                // An unexpected dialog is closed so that the trigger returns instead of waiting
                // for input; the flag stays false and tells the test.
                d->reject();
                return;
            }
            // Set before the fill, so it says that the dialog came up even when a failed ASSERT
            // leaves the fill early.
            seen = true;
            fill(d);
        });
    }
    void trigger(const char* action) {
        QAction* a = window->action(action);
        // A failed ASSERT leaves this helper only; the calling test goes on.
        ASSERT_NE(a, nullptr) << action;
        a->trigger();
    }
    static void ok(QDialog* d) { d->findChild<QPushButton*>("BitBtn1")->click(); }
    template <class W>
    static W* in(QDialog* d, const char* name) {
        W* w = d->findChild<W*>(name);
        // EXPECT and not ASSERT: ASSERT needs a function returning void, and this one hands the
        // widget back.
        EXPECT_NE(w, nullptr) << name;
        return w;
    }

    // "&Neue Ebene..." with that name; sub-layers 2.. as given.
    void new_layer(const std::string& name, std::vector<std::string> more_subs = {}, int scale_button = -1) {
        with_dialog("planteilneu", [=](QDialog* d) {
            in<QLineEdit>(d, "Edit1")->setText(QString::fromStdString(name));
            // The first extra name belongs to sub-layer 2, so box and field numbers are offset: k
            // = 0 is CheckBox2 with Edit4, k = 1 is CheckBox3 with Edit5. Going upwards follows
            // the dialog, where checking one box enables the next.
            for (size_t k = 0; k < more_subs.size(); ++k) {
                in<QCheckBox>(d, ("CheckBox" + std::to_string(k + 2)).c_str())->setChecked(true);
                in<QLineEdit>(d, ("Edit" + std::to_string(k + 4)).c_str())->setText(QString::fromStdString(more_subs[k]));
            }
            // The index counts from 0 while the buttons count from 1: 3 is RadioButton4, the scale
            // 1:50. At -1 the check box stays set and the layer keeps scale 0. The box is cleared
            // first because the scale buttons are disabled while it is checked.
            if (scale_button >= 0) {
                in<QCheckBox>(d, "CheckBox1")->setChecked(false);
                in<QRadioButton>(d, ("RadioButton" + std::to_string(scale_button + 1)).c_str())->setChecked(true);
            }
            ok(d);
        });
        trigger("NeueEbene1");
        EXPECT_TRUE(seen);
    }

    // Draws a red line at height y on the given layer by making that layer current for a moment.
    // The fields are written directly and not through the activation command, so menus, lengths
    // and selection see no layer change. Returns the number of the new object.
    int32_t line_on(uint8_t layer, uint8_t sub, double y) {
        const uint8_t l = state.layers.current_layer, s = state.layers.current_sub_layer;
        state.layers.current_layer = layer;
        state.layers.current_sub_layer = sub;
        int32_t p = 0;
        {
            // The scope ends with its block, before the former layer is put back, so the edit is
            // finished while the target layer is still current.
            EditScope scope(EditKind::new_objects);
            p = test::add_view_line(red, 100, y, 300, y);
            stamp_new_object(p);
        }
        state.layers.current_layer = l;
        state.layers.current_sub_layer = s;
        // Repaints, so that the surface shows the line when a test reads its pixels.
        window->Figurzeichnen();
        return p;
    }
    // Covers the columns 100 to 299, the span of the lines from line_on, so the count is at most
    // 200. Only the exact colour counts; the tests ask for more than 150 to leave room for the
    // line's ends and shades.
    static int red_in_row(const QImage& image, int y) {
        int n = 0;
        for (int x = 100; x < 300; ++x) n += image.pixel(x, y) == qt_red ? 1 : 0;
        return n;
    }
    int live_on_layer(uint8_t layer) const {
        int n = 0;
        // Runs up to and including the object count, since numbering starts at 1. The liveness
        // test leaves out records that exist merely as undo history.
        for (int32_t p = 1; p <= store.object_count; ++p) n += is_object_live(p) && get_object_layer(p) == layer;
        return n;
    }

    // The arrow tool's search for the object under a surface pixel.
    static int32_t pick_at(int x, int y) {
        // Stays 0 when nothing is hit, which is no valid object number.
        int32_t found = 0;
        find_object_at_point(current_view(), x, y, found);
        // Clears any selection, so that one pick does not influence the next step of a test.
        deselect_all_quiet();
        return found;
    }

    bool seen = false;
};

TEST_F(LayerCommandsTest, NewLayerDialogMakesTheLayerWithItsSubLayersScaleMenuAndBox) {
    EXPECT_FALSE(window->action("Planteil2")->isVisible());
    // Two extra names give sub-layers 2 and 3 beside the first one, and button index 3 gives the
    // scale 1:50.
    new_layer("Wände", {"Putz", ""}, 3);
    // A reference, so the checks after the second new layer read the changed table as well.
    const LayersPart& t = state.layers;
    EXPECT_EQ(t.layer_names[2], "Wände");
    EXPECT_EQ(t.sub_layer_names[2][1], "Unterebene 1");
    EXPECT_EQ(t.sub_layer_names[2][2], "Putz");
    EXPECT_EQ(t.sub_layer_names[2][3], "Unterebene 3");  // an empty field takes the default name
    EXPECT_TRUE(t.sub_layer_names[2][4].empty());
    EXPECT_EQ(t.layer_scales[2], 50);
    EXPECT_EQ(t.current_layer, 2);
    EXPECT_EQ(t.current_sub_layer, 1);
    EXPECT_EQ(state.document.drawing_modified, 1);
    QAction* entry = window->action("Planteil2");
    EXPECT_TRUE(entry->isVisible());
    EXPECT_TRUE(entry->isChecked());
    EXPECT_FALSE(window->action("Planteil1")->isChecked());
    EXPECT_EQ(entry->text(), QString("Wände"));
    auto* box = window->findChild<QComboBox*>("ComboBox5");
    // The box lists the layer the drawing started with and the new one; its index counts from 0,
    // so 1 stands for layer 2.
    EXPECT_EQ(box->count(), 2);
    EXPECT_EQ(box->currentIndex(), 1);
    // Three sub-layers: the sub-layer controls are shown.
    EXPECT_EQ(window->findChild<QComboBox*>("ComboBox8")->count(), 3);
    EXPECT_TRUE(window->action("AktuelleUnterebenelschen1")->isVisible());

    // A layer with a single sub-layer hides them (but not "&Neue Unterebene...").
    new_layer("", {});
    EXPECT_EQ(t.layer_names[3], "Ebene 3");
    EXPECT_EQ(t.layer_scales[3], 0);  // "Zeichnungsmaßstab" stays checked
    EXPECT_FALSE(window->action("AktuelleUnterebenelschen1")->isVisible());
    EXPECT_TRUE(window->action("NeueUnterebene1")->isVisible());
}

TEST_F(LayerCommandsTest, TheSubLayerBoxesOfTheNewLayerDialogOpenOneAfterTheOther) {
    with_dialog("planteilneu", [this](QDialog* d) {
        // Field k is Edit(k + 2), the same offset new_layer uses.
        auto box = [d](int k) { return d->findChild<QCheckBox*>("CheckBox" + QString::number(k)); };
        auto field = [d](int k) { return d->findChild<QLineEdit*>("Edit" + QString::number(k + 2)); };
        EXPECT_TRUE(box(2)->isEnabled());
        EXPECT_FALSE(box(3)->isEnabled());
        EXPECT_FALSE(field(2)->isEnabled());
        // The order matters: box 3 is still disabled at this point and opens once box 2 is
        // checked, and so on up to box 5, which opens box 6.
        for (int k = 2; k <= 5; ++k) box(k)->setChecked(true);
        EXPECT_TRUE(field(5)->isEnabled());
        EXPECT_TRUE(box(6)->isEnabled());
        box(3)->setChecked(false);
        EXPECT_FALSE(field(3)->isEnabled());
        // Unchecking box 3 reaches all the boxes after it: 4 and 5 lose their check marks, and 4
        // to 6 are disabled again.
        for (int k = 4; k <= 7; ++k) {
            EXPECT_FALSE(box(k)->isChecked()) << k;
            EXPECT_FALSE(box(k)->isEnabled()) << k;
            EXPECT_FALSE(field(k)->isEnabled()) << k;
        }
        // The scale buttons are grey while the drawing scale applies.
        EXPECT_FALSE(d->findChild<QRadioButton*>("RadioButton5")->isEnabled());
        d->findChild<QCheckBox*>("CheckBox1")->setChecked(false);
        EXPECT_TRUE(d->findChild<QRadioButton*>("RadioButton5")->isEnabled());
        ok(d);
    });
    trigger("NeueEbene1");
    EXPECT_TRUE(seen);
    // Only box 2 was still checked at OK, and its field was never filled in, so the layer has two
    // sub-layers and the second carries the default name.
    EXPECT_EQ(state.layers.sub_layer_names[2][2], "Unterebene 2");
    EXPECT_TRUE(state.layers.sub_layer_names[2][3].empty());
}

TEST_F(LayerCommandsTest, EditLayerDialogRenamesProtectsAndRescalesInOneUndoStep) {
    const int32_t p = line_on(1, 1, 150);
    // A copy, not a pointer into the store: the values are needed after the rescale and the undo
    // have changed the records.
    const TLineData before = *record_at<TLineData>(p);
    const int8_t step_before = store.undo_step_current;
    with_dialog("planteilneu1", [this](QDialog* d) {
        EXPECT_EQ(in<QLineEdit>(d, "Edit1")->text(), QString("Ebene 1"));
        // Checked means that the drawing scale applies, which is the layer scale 0 the undo has to
        // bring back below.
        EXPECT_TRUE(in<QCheckBox>(d, "CheckBox1")->isChecked());
        in<QLineEdit>(d, "Edit1")->setText("Grundriss");
        in<QCheckBox>(d, "CheckBox1")->setChecked(false);
        in<QRadioButton>(d, "RadioButton4")->setChecked(true);  // 1:50
        ok(d);
    });
    trigger("AktuelleEbenebearbeiten1");
    ASSERT_TRUE(seen);
    EXPECT_EQ(state.layers.layer_names[1], "Grundriss");
    EXPECT_EQ(window->action("Planteil1")->text(), QString("Grundriss"));
    EXPECT_EQ(state.layers.layer_scales[1], 50);
    // From 1:100 to 1:50: twice the size about the sheet's top-left corner.
    const int32_t q = [] {
        // The line is looked up again, so the test does not depend on its keeping the number p
        // through the edit.
        for (int32_t i = 1; i <= store.object_count; ++i)
            if (is_object_live(i) && get_object_kind(i) == kind_line) return i;
        return 0;
    }();
    ASSERT_GT(q, 0);
    const TLineData after = *record_at<TLineData>(q);
    const double ox = state.sheet.sheet_origin_x, oy = state.sheet.sheet_origin_y;
    // Distances from the sheet origin double: a point 30 to the right of it ends 60 to the right.
    // The origin itself is the fixed point.
    EXPECT_NEAR(after.x1 - ox, 2 * (before.x1 - ox), 1e-6);
    EXPECT_NEAR(after.y2 - oy, 2 * (before.y2 - oy), 1e-6);
    // Name, scale and moved objects share a single step, so one undo is enough to take them all
    // back.
    EXPECT_EQ(store.undo_step_current, step_before + 1);
    // Undo brings back the objects with the layer's name and scale.
    undo_step();
    int32_t live = 0;
    for (int32_t i = 1; i <= store.object_count; ++i)
        if (is_object_live(i)) {
            ++live;
            EXPECT_NEAR(record_at<TLineData>(i)->x1, before.x1, 1e-9);
            EXPECT_NEAR(record_at<TLineData>(i)->y1, before.y1, 1e-9);
        }
    // Exactly one live line: the enlarged state must not remain beside the restored one.
    EXPECT_EQ(live, 1);
    EXPECT_EQ(state.layers.layer_names[1], "Ebene 1");
    EXPECT_EQ(state.layers.layer_scales[1], 0);
    redo_step();
    EXPECT_EQ(state.layers.layer_names[1], "Grundriss");
    EXPECT_EQ(state.layers.layer_scales[1], 50);

    // Protected: the layer's objects can no longer be picked.
    with_dialog("planteilneu1", [this](QDialog* d) {
        in<QCheckBox>(d, "CheckBox8")->setChecked(true);
        ok(d);
    });
    trigger("AktuelleEbenebearbeiten1");
    // Index 0 holds the protection of the layer as a whole; a sub-layer's protection stands under
    // its own number.
    EXPECT_EQ(state.layers.layer_protect[1][0], 1);
    EXPECT_EQ(state.layers.layer_scales[1], 50);  // unchanged scale: nothing rescaled
    for (int32_t i = 1; i <= store.object_count; ++i)
        if (is_object_live(i)) {
            EXPECT_FALSE(is_object_pickable(i, 0));
        }
}

// A layer scale that would carry the layer's objects beyond the drawing's
// range changes nothing of the layer (name and protection neither) and says
// why; a scale that keeps them inside is taken next.
TEST_F(LayerCommandsTest, ALayerScaleThatWouldCarryObjectsBeyondTheRangeIsRefused) {
    const double ox = state.sheet.sheet_origin_x, oy = state.sheet.sheet_origin_y;
    {
        EditScope scope(EditKind::new_objects);
        // Drawing coordinates this time. The line fits as it is, but at twice the size its far end
        // would lie at ox + 12e6, which is beyond the range.
        stamp_new_object(add_line_object(current_object_attributes(), ox, oy, ox + 6e6, oy + 10));
    }
    const int8_t step = store.undo_step_current;
    // Returns the ends of all live lines, so a comparison also notices a line that was lost or
    // duplicated.
    const auto live_x2 = [] {
        std::vector<double> x;
        for (int32_t q = 1; q <= store.object_count; ++q)
            if (is_object_live(q) && get_object_kind(q) == kind_line) x.push_back(record_at<TLineData>(q)->x2);
        return x;
    };
    const auto scale_to = [this](const char* button, const char* name) {
        with_dialog("planteilneu1", [this, button, name](QDialog* d) {
            in<QLineEdit>(d, "Edit1")->setText(name);
            in<QCheckBox>(d, "CheckBox1")->setChecked(false);
            in<QRadioButton>(d, button)->setChecked(true);
            ok(d);
        });
        trigger("AktuelleEbenebearbeiten1");
    };
    scale_to("RadioButton4", "Grundriss");  // 1:50: twice the size
    EXPECT_EQ(take_shown_messages(), std::vector<std::string>{msg_beyond_drawing_range});
    EXPECT_EQ(state.layers.layer_scales[1], 0);
    EXPECT_EQ(state.layers.layer_names[1], "Ebene 1");
    EXPECT_EQ(live_x2(), std::vector<double>{ox + 6e6});
    // A refused change must not leave an empty step in the undo history either.
    EXPECT_EQ(store.undo_step_current, step);

    // From 1:100 to 1:1000 the factor is 0.1, so the far end comes in from 6e6 to 6e5.
    scale_to("RadioButton6", "Grundriss");  // 1:1000: a tenth
    EXPECT_EQ(take_shown_messages(), std::vector<std::string>{});
    EXPECT_EQ(state.layers.layer_scales[1], 1000);
    EXPECT_EQ(state.layers.layer_names[1], "Grundriss");
    ASSERT_EQ(live_x2().size(), 1u);
    EXPECT_NEAR(live_x2()[0], ox + 6e5, 1e-6);
}

// The check weighs what the rescaling moves: a guide line far out, which a
// layer's rescaling leaves where it is, does not refuse the new scale.
TEST_F(LayerCommandsTest, AGuideLineTheRescaleLeavesAloneDoesNotRefuseIt) {
    // The case rests on this setting: with guide lines tied to layers, the far line could be moved
    // by the rescale.
    ASSERT_EQ(state.layers.guide_lines_on_layers, 0);
    const double ox = state.sheet.sheet_origin_x, oy = state.sheet.sheet_origin_y;
    const int8_t style = state.attributes.current_line_style;
    // A style from 50 upwards makes the line a guide line, the same limit the loop at the end uses
    // to tell the two lines apart.
    state.attributes.current_line_style = 55;
    {
        EditScope scope(EditKind::new_objects);
        stamp_new_object(add_line_object(current_object_attributes(), ox + 6e6, oy, ox + 6e6 + 10, oy));
    }
    // Put back before the next line is drawn, so that one is an ordinary line which the rescale
    // does move.
    state.attributes.current_line_style = style;
    const int32_t near_line = line_on(1, 1, 150);
    const TLineData near_before = *record_at<TLineData>(near_line);
    with_dialog("planteilneu1", [this](QDialog* d) {
        in<QCheckBox>(d, "CheckBox1")->setChecked(false);
        in<QRadioButton>(d, "RadioButton4")->setChecked(true);  // 1:50: twice the size
        ok(d);
    });
    trigger("AktuelleEbenebearbeiten1");
    EXPECT_EQ(take_shown_messages(), std::vector<std::string>{});
    EXPECT_EQ(state.layers.layer_scales[1], 50);
    std::vector<double> guide_x, near_x;
    for (int32_t q = 1; q <= store.object_count; ++q) {
        if (!is_object_live(q) || get_object_kind(q) != kind_line) continue;
        const TLineData* r = record_at<TLineData>(q);
        (r->line_style >= 50 ? guide_x : near_x).push_back(r->x1);
    }
    // Compared exactly: the guide line must not have moved at all, whereas the near line is
    // allowed rounding.
    EXPECT_EQ(guide_x, std::vector<double>{ox + 6e6});
    ASSERT_EQ(near_x.size(), 1u);
    EXPECT_NEAR(near_x[0] - ox, 2 * (near_before.x1 - ox), 1e-6);
}

TEST_F(LayerCommandsTest, HiddenLayersVanishFromTheSurfaceAndFromPicking) {
    // The new layer becomes current, which is what hides the line on layer 1 in display mode 0.
    new_layer("Zwei");
    const int32_t p = line_on(1, 1, 200);
    window->Figurzeichnen();
    // Current layer 2, display mode 0: layer 1 is not shown.
    EXPECT_EQ(red_in_row(surface(), 200), 0);
    EXPECT_FALSE(layer_shown(1, false));

    // "&Sichtbare Ebenen...": the chosen layers, layer 1 among them.
    with_dialog("planteile", [this](QDialog* d) {
        EXPECT_FALSE(in<QListWidget>(d, "ListBox1")->isEnabled());
        // The list takes part only in the mode of chosen layers, so it opens with this button.
        in<QRadioButton>(d, "RadioButton3")->setChecked(true);
        auto* list = in<QListWidget>(d, "ListBox1");
        EXPECT_TRUE(list->isEnabled());
        ASSERT_EQ(list->count(), 2);
        // List rows count from 0, so this is layer 1.
        list->item(0)->setSelected(true);
        ok(d);
    });
    trigger("SichtbareEbenen1");
    EXPECT_EQ(state.layers.layer_display_mode, 2);
    EXPECT_EQ(state.layers.layer_visible[1], 1);
    EXPECT_GT(red_in_row(surface(), 200), 150);
    // The scope "all layers" lets a pick reach the shown layers.
    settings.selection_scope[3] = true;
    state.view.sheet_view_on = 0;
    window->Figurzeichnen();
    EXPECT_TRUE(is_object_pickable(p, 0));
    pfeilaktiv();
    EXPECT_EQ(pick_at(200, 200), p);
    escape();
    deselect_all_quiet();

    // Deselected in the list: gone from the surface, the pick finds nothing.
    with_dialog("planteile", [this](QDialog* d) {
        // The dialog opens in the mode set before, so the list can be changed without choosing the
        // button again.
        in<QListWidget>(d, "ListBox1")->item(0)->setSelected(false);
        ok(d);
    });
    trigger("SichtbareEbenen1");
    EXPECT_EQ(state.layers.layer_visible[1], 0);
    EXPECT_EQ(red_in_row(surface(), 200), 0);
    pfeilaktiv();
    EXPECT_EQ(pick_at(200, 200), 0);
    EXPECT_FALSE(is_object_pickable(p, 0));

    // Ctrl+H steps the mode: 2 -> 0 -> 1 (all layers).
    trigger("Sichtbarkeitwechseln1");
    trigger("Sichtbarkeitwechseln1");
    EXPECT_EQ(state.layers.layer_display_mode, 1);
    // Shown again although the layer's own flag is still 0: in mode 1 that flag plays no part.
    EXPECT_GT(red_in_row(surface(), 200), 150);
    EXPECT_EQ(window->action("Sichtbarkeitwechseln1")->shortcut(), QKeySequence("Ctrl+H"));
}

TEST_F(LayerCommandsTest, HiddenSubLayersFollowTheSameRuleEverywhere) {
    new_layer("L", {"Zwei"});
    const int32_t p = line_on(2, 2, 220);
    window->Figurzeichnen();
    // Sub-layer 1 is active, mode 0: sub-layer 2 is not shown, even with its flag set.
    state.layers.sub_layer_visible[2][2] = 1;
    window->Figurzeichnen();
    EXPECT_EQ(red_in_row(surface(), 220), 0);
    EXPECT_FALSE(is_object_pickable(p, 0));
    with_dialog("folien", [this](QDialog* d) {
        in<QRadioButton>(d, "RadioButton2")->setChecked(true);
        ok(d);
    });
    trigger("SichtbareUnterebenen1");
    // Each layer keeps a display mode for its sub-layers, here that of layer 2.
    EXPECT_EQ(state.layers.sub_layer_display_modes[2], 1);
    EXPECT_GT(red_in_row(surface(), 220), 150);
    EXPECT_TRUE(sub_layer_shown(2, 2, false));
}

TEST_F(LayerCommandsTest, DeletingALayerRenumbersAndUndoBringsBackItsHistory) {
    new_layer("Zwei");
    new_layer("Drei");
    // The stored heights serve as marks for recognising the lines later, when undo and renumbering
    // have changed layer numbers. They are read back from the records because line_on takes view
    // coordinates.
    const double y_first = record_at<TLineData>(line_on(1, 1, 100))->y1;
    const int32_t on2 = line_on(2, 1, 120);
    const double y_before_move = record_at<TLineData>(on2)->y1;
    // An edit in place on layer 2 leaves a copy in the history.
    store.object_selected[size_t(on2)] = true;
    // A selection made by hand needs both the object's flag and this general one.
    state.selection.something_selected = 1;
    edit_move_selection(0, 5);
    deselect_all_quiet();
    line_on(3, 1, 140);
    // Written directly, so no object is rescaled; the value is there to show that the scale moves
    // down together with its layer.
    state.layers.layer_scales[3] = 20;

    PlanteilaktivierenClick(2);
    ASSERT_EQ(state.layers.current_layer, 2);
    // "Nein": nothing happens.
    script_message_answers({MessageResult::No});
    trigger("AktuelleEbenelschen1");
    EXPECT_EQ(take_shown_messages(), std::vector<std::string>{"Wollen Sie die aktuelle Ebene wirklich löschen?"});
    EXPECT_EQ(state.layers.layer_names[2], "Zwei");

    script_message_answers({MessageResult::Yes});
    trigger("AktuelleEbenelschen1");
    // Layer 3 takes the place of the deleted layer 2 with its name, scale and objects, and the
    // last entry becomes empty. The current number stays 2 but now means "Drei".
    EXPECT_EQ(state.layers.layer_names[2], "Drei");
    EXPECT_EQ(state.layers.layer_scales[2], 20);
    EXPECT_TRUE(state.layers.layer_names[3].empty());
    EXPECT_EQ(state.layers.current_layer, 2);
    EXPECT_FALSE(window->action("Planteil3")->isVisible());
    EXPECT_EQ(window->findChild<QComboBox*>("ComboBox5")->count(), 2);
    EXPECT_EQ(live_on_layer(1), 1);
    EXPECT_EQ(live_on_layer(2), 1);  // the former layer 3's line
    EXPECT_EQ(live_on_layer(3), 0);
    // However far back the user goes, every object stands on a layer the
    // table has at that step, the layer it was drawn on: the line moved on
    // the deleted layer comes back with the undo of the deletion as it
    // stood, then with the undo of the move as it was before, on "Zwei"
    // each time; the other lines stay on theirs.
    bool revived = false, returned = false;
    // Goes back to the very first step and checks the live objects after each undo, not just the
    // final state.
    while (store.undo_step_current > 0) {
        undo_step();
        for (int32_t p = 1; p <= store.object_count; ++p)
            if (is_object_live(p)) {
                const double y = record_at<TLineData>(p)->y1;
                const std::string& name = state.layers.layer_names[get_object_layer(p)];
                EXPECT_FALSE(name.empty()) << "at step " << int(store.undo_step_current);
                if (y == y_before_move + 5) {
                    returned = true;
                    EXPECT_EQ(name, "Zwei");
                }
                if (y == y_before_move) {
                    revived = true;
                    EXPECT_EQ(name, "Zwei");
                }
                if (y == y_first) {
                    EXPECT_EQ(get_object_layer(p), 1);
                }
            }
    }
    // The name checks above run only when a line with the right height turns up. These flags prove
    // that both states, moved and not yet moved, really appeared.
    EXPECT_TRUE(returned);
    EXPECT_TRUE(revived);
    while (store.undo_step_current < store.undo_step_newest) redo_step();
    EXPECT_EQ(live_on_layer(1), 1);
    EXPECT_EQ(live_on_layer(2), 1);

    // The last layer deleted: the layer below becomes current.
    script_message_answers({MessageResult::Yes});
    // After the redo, layer 2 is the highest layer and no other can move into its place, so the
    // current number has to fall to 1.
    trigger("AktuelleEbenelschen1");
    EXPECT_EQ(state.layers.current_layer, 1);
    EXPECT_EQ(live_on_layer(2), 0);
}

TEST_F(LayerCommandsTest, SubLayersAreCreatedRenamedProtectedAndDeleted) {
    with_dialog("folieneu", [this](QDialog* d) {
        EXPECT_EQ(in<QLineEdit>(d, "Edit1")->text(), QString("Unterebene 2"));
        in<QLineEdit>(d, "Edit1")->setText("Möbel");
        ok(d);
    });
    trigger("NeueUnterebene1");
    ASSERT_TRUE(seen);
    EXPECT_EQ(state.layers.sub_layer_names[1][2], "Möbel");
    EXPECT_EQ(state.layers.current_sub_layer, 2);
    EXPECT_TRUE(window->action("Folie2")->isChecked());
    EXPECT_TRUE(window->action("AktuelleUnterebenelschen1")->isVisible());

    with_dialog("folieneu1", [this](QDialog* d) {
        EXPECT_EQ(in<QLineEdit>(d, "Edit1")->text(), QString("Möbel"));
        in<QLineEdit>(d, "Edit1")->setText("Einrichtung");
        in<QCheckBox>(d, "CheckBox1")->setChecked(true);
        ok(d);
    });
    trigger("AktuelleUnterebenebearbeiten1");
    EXPECT_EQ(state.layers.sub_layer_names[1][2], "Einrichtung");
    EXPECT_EQ(state.layers.layer_protect[1][2], 1);
    // Protection keeps the line from being picked, not from being drawn here.
    const int32_t p = line_on(1, 2, 150);
    EXPECT_FALSE(is_object_pickable(p, 0));

    // The sub-layer entry activates it; the delete takes its objects.
    folieaktivierenClick(1);
    // Sub-layer 1 was activated just before, so the menu entry has a real change to make.
    window->action("Folie2")->trigger();
    EXPECT_EQ(state.layers.current_sub_layer, 2);
    script_message_answers({MessageResult::Yes});
    trigger("AktuelleUnterebenelschen1");
    EXPECT_EQ(take_shown_messages(), std::vector<std::string>{"Wollen Sie die aktuelle Unterebene wirklich löschen?"});
    EXPECT_TRUE(state.layers.sub_layer_names[1][2].empty());
    EXPECT_EQ(state.layers.current_sub_layer, 1);
    // The only line on layer 1 was the one on the deleted sub-layer.
    EXPECT_EQ(live_on_layer(1), 0);
    EXPECT_FALSE(window->action("AktuelleUnterebenelschen1")->isVisible());

    // The only sub-layer of layer 2 deleted: layer 2 goes with it, no second question.
    new_layer("Zwei");
    script_message_answers({MessageResult::Yes});
    trigger("AktuelleUnterebenelschen1");
    // The messages of the earlier deletion were already taken, so this counts the questions of
    // this deletion alone.
    EXPECT_EQ(take_shown_messages().size(), 1u);
    EXPECT_TRUE(state.layers.layer_names[2].empty());
    EXPECT_EQ(state.layers.current_layer, 1);
}

TEST_F(LayerCommandsTest, MovingTheCurrentLayerTakesAllItsObjects) {
    new_layer("Zwei", {"B"});
    // One line for each outcome: a on the current sub-layer, b on the same layer but another
    // sub-layer, other on a different layer.
    const int32_t a = line_on(2, 1, 100), b = line_on(2, 2, 140), other = line_on(1, 1, 180);
    trigger("AktuelleEbeneverschieben1");
    EXPECT_EQ(state.layers.layer_move_mode, 1);
    EXPECT_EQ(state.layers.layer_move_sub_layer_only, 0);
    EXPECT_TRUE(store.object_selected[size_t(a)]);
    EXPECT_TRUE(store.object_selected[size_t(b)]);
    EXPECT_FALSE(store.object_selected[size_t(other)]);
    EXPECT_EQ(state.tool.tool_state, tool_select);
    escape();
    // Without this, b would still be selected from the first command and the last check would fail
    // for the wrong reason.
    deselect_all_quiet();
    trigger("AktuelleUnterebeneverschieben1");
    EXPECT_EQ(state.layers.layer_move_sub_layer_only, 1);
    EXPECT_TRUE(store.object_selected[size_t(a)]);
    EXPECT_FALSE(store.object_selected[size_t(b)]);
}

TEST_F(LayerCommandsTest, SteppingAndTheTransferDialogOnALayerChange) {
    new_layer("Zwei");
    trigger("VorherigeEbene1");
    EXPECT_EQ(state.layers.current_layer, 1);
    // Stepping stops at the first layer, and below at the last one; it does not wrap around.
    trigger("VorherigeEbene1");
    EXPECT_EQ(state.layers.current_layer, 1);
    trigger("NchsterEbene1");
    EXPECT_EQ(state.layers.current_layer, 2);
    trigger("NchsterEbene1");
    EXPECT_EQ(state.layers.current_layer, 2);

    const int32_t p = line_on(1, 1, 150);
    // Activated while nothing is selected, so the transfer dialog does not come up yet.
    PlanteilaktivierenClick(1);
    store.object_selected[size_t(p)] = true;
    state.selection.something_selected = 1;
    with_dialog("TPlanteilaktivieren", [this](QDialog* d) {
        EXPECT_TRUE(in<QRadioButton>(d, "RadioGroup1_2")->isChecked());  // starts on "Nein"
        // The first choice takes the selected objects along to the new layer.
        in<QRadioButton>(d, "RadioGroup1_0")->setChecked(true);
        ok(d);
    });
    window->action("Planteil2")->trigger();
    EXPECT_TRUE(seen);
    EXPECT_EQ(state.layers.current_layer, 2);
    EXPECT_EQ(get_object_layer(p), 2);
    EXPECT_EQ(state.selection.something_selected, 0);

    // The next change with a selection starts on the choice made last.
    store.object_selected[size_t(p)] = true;
    state.selection.something_selected = 1;
    with_dialog("TPlanteilaktivieren", [this](QDialog* d) {
        EXPECT_TRUE(in<QRadioButton>(d, "RadioGroup1_0")->isChecked());
        // Leaving by the second button keeps the line on layer 2, even though the preset choice
        // would have transferred it.
        d->findChild<QPushButton*>("BitBtn2")->click();
    });
    window->action("Planteil1")->trigger();
    EXPECT_TRUE(seen);
    EXPECT_EQ(get_object_layer(p), 2);
}

TEST_F(LayerCommandsTest, ActivationKeepsRealSizesOfGridAndConstructionLengths) {
    new_layer("M50", {}, 3);  // 1:50
    PlanteilaktivierenClick(1);   // 1:100 (drawing scale)
    settings.grid_follows_scale = false;
    settings.fillet_radius = 10;
    state.snap.grid_spacing_x = 5;
    state.snap.grid_spacing_y = 7;
    window->action("Planteil2")->trigger();
    // Going from 1:100 to 1:50 doubles lengths given in sheet measure: 10 becomes 20.
    EXPECT_DOUBLE_EQ(settings.fillet_radius, 20);
    EXPECT_DOUBLE_EQ(state.snap.grid_spacing_x, 10);
    // Not 14: the y spacing follows the x spacing, whose 5 became 10, and its own former 7 is
    // dropped.
    EXPECT_DOUBLE_EQ(state.snap.grid_spacing_y, 10);
}

TEST_F(LayerCommandsTest, LayersSurviveSaveAndLoad) {
    new_layer("Wände", {"Putz"}, 3);
    new_layer("Möbel");
    state.layers.layer_visible[1] = 1;
    state.layers.layer_display_mode = 2;
    line_on(2, 2, 150);
    QTemporaryDir dir;
    const std::string path = dir.filePath("ebenen.zkz").toStdString();
    ASSERT_TRUE(write_drawing_file(path));
    // Cleared so that the new drawing finds nothing unsaved.
    state.document.drawing_modified = 0;
    new_drawing(*window);
    // The empty table shows that the values checked after loading come from the file and are not
    // left over in memory.
    EXPECT_TRUE(state.layers.layer_names[2].empty());
    EXPECT_FALSE(window->action("Planteil2")->isVisible());
    ASSERT_TRUE(open_drawing_by_name(*window, path));
    EXPECT_EQ(state.layers.layer_names[2], "Wände");
    EXPECT_EQ(state.layers.layer_names[3], "Möbel");
    EXPECT_EQ(state.layers.sub_layer_names[2][2], "Putz");
    EXPECT_EQ(state.layers.layer_scales[2], 50);
    EXPECT_EQ(state.layers.layer_visible[1], 1);
    EXPECT_EQ(state.layers.layer_display_mode, 2);
    EXPECT_EQ(window->action("Planteil3")->text(), QString("Möbel"));
    EXPECT_TRUE(window->action("Planteil3")->isVisible());
    EXPECT_EQ(window->findChild<QComboBox*>("ComboBox5")->count(), 3);
    // The line was drawn on layer 2 while layer 3 was current, so its layer number must have been
    // stored with the object.
    EXPECT_EQ(live_on_layer(2), 1);
}

}  // namespace
