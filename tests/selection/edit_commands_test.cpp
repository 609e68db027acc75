// The edit and selection commands on the started window, each driven through
// its QAction (or its panel's buttons) and checked in the store: delete,
// group, order, align, fix, the multiple copies, the transform panels, the
// text properties and the property replacement; each one undo step.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QShortcutEvent>
#include <QTimer>
#include <QToolButton>

#include <cmath>
#include <functional>

#include "../mainwindow/surface_input_fixture.h"
#include "mainwindow/context_menus.h"
#include "mainwindow/main_menu.h"
#include "mainwindow/spin_edit.h"
#include "model/edits/creators.h"
#include "model/edits/undo.h"
#include "model/edits/undo_commands.h"
#include "model/geometry/drawing_range.h"
#include "model/settings/dimension_settings.h"
#include "model/selection/extents.h"
#include "model/selection/picking.h"
#include "model/selection/selection.h"
#include "model/state/services.h"
#include "model/state/tool_numbers.h"
#include "model/store/accessors.h"
#include "model/store/attributes.h"
#include "model/store/groups.h"
#include "model/store/object_store.h"
#include "selection/edit_commands.h"
#include "selection/multiple_copies_dialogs.h"
#include "selection/replace_properties_dialog.h"
#include "selection/text_properties_dialog.h"
#include "selection/transform_panels.h"
#include "view_lines.h"

using namespace zk;

namespace {

// Runs the whole window, so a command takes the same way as from the menu: trigger fires the
// QAction, on_dialog answers the modal dialog it opens, and the result is read back from the
// store. SetUp makes a view pixel, a typed millimetre and a drawing unit one and the same, so the
// coordinates a test creates, types and expects can be compared directly. The y axis points down,
// so a typed positive vertical distance lowers y.
class EditCommandsTest : public test::SurfaceInputTest {
protected:
    void SetUp() override {
        SurfaceInputTest::SetUp();
        ASSERT_NE(start(), nullptr);
        zf = window->Zeichenflaeche;
        // Created objects take view pixels: make them drawing units.
        state.view.zoom_factor = 1;
        state.view.view_origin = {0, 0};
        state.layers.layer_scales[state.layers.current_layer] = 1;  // typed millimetres are drawing units
        set_unit(1, "mm", 1);
        begin_undo_step();
    }

    // The pen is no argument of the creator: it is read from the current attributes while the line
    // is made and stamped, so it is set before both calls. It goes back to 0 afterwards, or every
    // later object of the test would inherit it.
    static int32_t line(double x1, double y1, double x2, double y2, uint8_t pen = 0) {
        state.attributes.current_pen = pen;
        const int32_t p = test::add_view_line(0, x1, y1, x2, y2);
        stamp_new_object(p);
        state.attributes.current_pen = 0;
        return p;
    }
    static int32_t flowing_text(double x, double y, float width, float height) {
        state.text.text_lines[1] = "Zelkora";
        state.text.text_line_styles[1] = "0001000";
        const int32_t p = test::add_view_flowing_text("Arial", 1, x, y, width, height, 0, 0, 0, 0, 0, 0, 0, 100);
        stamp_new_object(p);
        return p;
    }
    // Adds to the selection and clears nothing: objects marked earlier stay marked. The extents
    // are worked out again at the end, because the marks alone do not move the selection box that
    // aligning, scaling and the other commands measure from.
    static void select(std::initializer_list<int32_t> positions) {
        for (int32_t p : positions) set_object_selected(p, 1);
        compute_selection_extents();
    }
    // Gives the line's two ends in their stored order, in spite of the member names: min_x, min_y
    // is the first end and max_x, max_y the second. A line drawn or turned right to left has min_x
    // above max_x, so callers that want the left end take std::min of both.
    static TBox ends(int32_t p) {
        TBox b{};
        EXPECT_TRUE(get_line_points(p, b.min_x, b.min_y, b.max_x, b.max_y));
        return b;
    }
    // The live object of that kind whose first point has this y: positions
    // move when an edit keeps its undo copies.
    static int32_t live_at(TObjectKind kind, double y) {
        // Goes up from position 1, the first in the store, and returns the first match, so the
        // lowest of several objects with the same y. The y is compared exactly, which holds for
        // the whole numbers the tests use. Only lines and flowing texts have their y read here;
        // for another kind y1 would stay 0. Without a match the test fails and 0 comes back, which
        // is no position.
        for (int32_t p = 1; p <= store.object_count; ++p) {
            if (!is_object_live(p) || get_object_kind(p) != kind) continue;
            double x1 = 0, y1 = 0, x2, y2;
            int n;
            if (kind == kind_line) get_line_points(p, x1, y1, x2, y2);
            if (kind == kind_flowing_text) get_flowing_text_lines(p, x1, y1, n);
            if (y1 == y) return p;
        }
        ADD_FAILURE() << "nothing live at y " << y;
        return 0;
    }
    // Deleted objects keep their place in the store, so object_count does not tell how many there
    // are; only the live ones are counted.
    static int live_count() {
        int n = 0;
        for (int32_t p = 1; p <= store.object_count; ++p) n += is_object_live(p);
        return n;
    }
    // Runs the command through its QAction, enabled for the call.
    void trigger(const char* name) {
        // A disabled QAction ignores trigger(), so it is enabled first. What then stops a command
        // is its own check and not the state of the menu. A command with a dialog returns only
        // after the dialog is closed, so on_dialog has to be called before this.
        QAction* a = window->action(name);
        ASSERT_NE(a, nullptr) << name;
        a->setEnabled(true);
        a->trigger();
    }
    // Uses EXPECT and not ASSERT because ASSERT can only stand in a function returning void. A
    // missing child is therefore reported by name and then returned as null.
    template <class T>
    static T* child(QWidget* parent, const char* name) {
        T* w = parent->findChild<T*>(name);
        EXPECT_NE(w, nullptr) << name;
        return w;
    }
    // Only puts the text in. The check made on leaving a field is not part of this; the test of
    // the offset fields calls OnExit itself for it.
    static void type(TFSpinEdit* f, const char* text) { f->setText(text); }
};

// ---- the popup menus of the surface

// Their entries are rows of the menu table, prepared for the picked object
// before the menu opens; each ends the popup's state before its command.
TEST_F(EditCommandsTest, TheEditPopupIsBuiltFromTheMenuTableAndFollowsThePickedObject) {
    QMenu& menu = *context_menus.Kontextmenu;
    // The entry must be the very QAction the window holds under that name, not a second one with
    // the same text. Enabling, captions and the command are thus shared, and what the popup shows
    // cannot drift away from what the window runs.
    for (const char* name : {"Ausschneiden2", "Kopieren2", "Einfgen2", "Drehen2", "SpiegelnmitKopie1",
                             "SpiegelnohneKopie1", "Duplizieren2", "Lschen2", "Information1", "Gruppieren2",
                             "Gruppeauflsen2", "Texteditieren1"}) {
        SCOPED_TRACE(name);
        const MenuCommand* row = find_menu_command(name);
        ASSERT_NE(row, nullptr);
        EXPECT_STREQ(row->menu, "Kontextmenu");
        EXPECT_EQ(menu_item(menu, name), window->action(name));
    }
    EXPECT_FALSE(menu_item(menu, "Einfgen2")->isVisible());
    for (const char* name : {"N_Kontext1", "N_Kontext2", "N_Texteditieren"})
        EXPECT_TRUE(menu_item(menu, name) && menu_item(menu, name)->isSeparator()) << name;
    EXPECT_NE(menu_item(*context_menus.Kontextmenu2, "Einfgen3"), nullptr);
    EXPECT_NE(menu_item(*context_menus.bereichpopup, "Ausschneiden4"), nullptr);
    // Typed text has its menu in the text editor's window, none on the surface.
    EXPECT_EQ(window->findChild<QMenu*>("TextPopUp"), nullptr);

    const auto enabled = [&](const char* n) { return menu_item(menu, n)->isEnabled(); };
    const auto visible = [&](const char* n) { return menu_item(menu, n)->isVisible(); };
    const auto caption = [&](const char* n) { return menu_item(menu, n)->text().toStdString(); };

    // Nothing picked: no text edit, no ungrouping.
    state.selection.first_picked_pos = 0;
    state.selection.selected_item_count = 0;
    // The preparation reads first_picked_pos and selected_item_count at the moment of the call.
    // The menu does not follow later changes by itself, so each state below is set first and the
    // popup prepared again before it is looked at.
    prepare_edit_popup(menu);
    EXPECT_FALSE(visible("Texteditieren1"));
    EXPECT_FALSE(visible("N_Texteditieren"));
    EXPECT_FALSE(enabled("Gruppeauflsen2"));
    EXPECT_FALSE(enabled("Information1"));
    EXPECT_TRUE(enabled("Drehen2"));

    // A picked line: its information.
    const int32_t a = line(10, 10, 90, 10);
    state.selection.first_picked_pos = a;
    state.selection.selected_item_count = 1;
    prepare_edit_popup(menu);
    EXPECT_TRUE(enabled("Information1"));
    EXPECT_FALSE(enabled("Gruppieren2"));

    // A flowing text alone: edit it, mirror its position.
    const int32_t text = flowing_text(10, 40, 100, 5);
    state.selection.first_picked_pos = text;
    // selected_item_count is still 1 from the line before, and that makes this a text picked
    // alone. The information entry, enabled a moment ago for the line, has to be switched off
    // again by the same call.
    prepare_edit_popup(menu);
    EXPECT_EQ(caption("Gruppeauflsen2"), "Gruppe auflösen");
    EXPECT_TRUE(visible("Texteditieren1"));
    EXPECT_FALSE(enabled("Information1"));
    EXPECT_EQ(caption("SpiegelnmitKopie1"), "Position spiegeln mit Kopie");

    // Two items: they can be grouped.
    state.selection.first_picked_pos = a;
    state.selection.selected_item_count = 2;
    prepare_edit_popup(menu);
    EXPECT_TRUE(enabled("Gruppieren2"));
    // The caption was changed for the text and must come back here, so the preparation has to
    // write it in both cases and not only when a text is picked.
    EXPECT_EQ(caption("SpiegelnmitKopie1"), "Spiegeln mit Kopie");

    // An entry ends the popup's state and runs its command: the picked line
    // is deleted in one step.
    select({a});
    state.selection.first_picked_pos = a;
    // The popup is not really opened; its state is set by hand as an open menu would leave it. The
    // entry has to clear it, and the selection made above is what the delete command then works
    // on.
    state.tool.context_menu_open = 1;
    const int8_t step = store.undo_step_current;
    menu_item(menu, "Lschen2")->trigger();
    EXPECT_EQ(state.tool.context_menu_open, 0);
    EXPECT_FALSE(is_object_live(a));
    EXPECT_EQ(store.undo_step_current, step + 1);
}

// ---- delete

// "Alles", with or without a selection shown before, its objects drawn in the
// marked colour or not: the old selection is not repainted on its own first,
// and the surface ends as a clean redraw with everything marked and the XOR
// frame drawn once (drawn twice it would be gone).
TEST_F(EditCommandsTest, SelectAllRedrawsOnceAndDrawsItsFrameOnce) {
    const int32_t a = line(10, 10, 60, 40), b = line(200, 150, 320, 220);
    for (const uint8_t marked_colour : {0, 3})
    for (const bool selected_before : {false, true}) {
        SCOPED_TRACE(std::string(selected_before ? "a selection shown before" : "nothing selected before") +
                     ", marked colour choice " + std::to_string(marked_colour));
        state.display.marked_colour_choice = marked_colour;
        deselect_all_quiet();
        state.tool.tool_state = tool_select;
        if (selected_before) {
            select({a});
            state.selection.something_selected = 1;
        }
        window->Figurzeichnen();
        ASSERT_EQ(state.selection.selection_frame_shown, selected_before ? 1 : 0);
        const int8_t step = store.undo_step_current, newest = store.undo_step_newest;
        int separate_redraws = 0;
        // The hook is wrapped to count the redraws asked for while still passing them on, with a
        // test for an empty function because none may be installed. The wrapper refers to locals
        // of this round, so the old hook has to be put back before the round ends.
        const auto redraw = services.redraw;
        services.redraw = [&] {
            ++separate_redraws;
            if (redraw) redraw();
        };
        trigger("Alles1");
        services.redraw = redraw;
        EXPECT_EQ(separate_redraws, 0);
        EXPECT_TRUE(is_object_selected(a));
        EXPECT_TRUE(is_object_selected(b));
        EXPECT_EQ(state.selection.selection_frame_shown, 1);
        // Selecting is no edit: neither the current nor the newest undo step may move, so a redo
        // that was possible before stays possible.
        EXPECT_EQ(store.undo_step_current, step);
        EXPECT_EQ(store.undo_step_newest, newest);
        expect_no_litter("Alles");
    }
}

TEST_F(EditCommandsTest, DeleteFromTheMenuAndTheContextMenuTakesTheSameChecksAndOneStep) {
    create_context_menus(window.get());
    struct Case {
        const char* what;
        std::function<void()> run;
    };
    const Case entries[] = {
        {"&Löschen", [this] { trigger("MarkiertenBereich1"); }},
        {"context menu Löschen", [] { menu_item(*context_menus.Kontextmenu, "Lschen2")->trigger(); }},
    };
    for (const Case& c : entries) {
        SCOPED_TRACE(c.what);
        const int32_t a = line(0, 0, 10, 0), b = line(0, 10, 10, 10);
        select({a});
        // While a file is read or written nothing is deleted.
        state.ops.file_io_active = 1;
        c.run();
        EXPECT_TRUE(is_object_live(a));
        state.ops.file_io_active = 0;
        const int8_t step = store.undo_step_current;
        c.run();
        EXPECT_FALSE(is_object_live(a));
        EXPECT_TRUE(is_object_live(b));
        EXPECT_EQ(store.undo_step_current, step + 1);
        EXPECT_EQ(state.selection.something_selected, 0);
        EXPECT_EQ(current_phase(), 1);
        undo_step();
        EXPECT_TRUE(is_object_live(a));
        // Should the line come back from undo still marked, the next entry's delete would take it
        // along with its own line, so the mark is removed.
        set_object_selected(a, 0);
    }
}

TEST_F(EditCommandsTest, DeleteAllOfAKindRemovesOnlyThatKindInOneStep) {
    const int32_t a = line(0, 0, 10, 0), t = flowing_text(0, 20, 40, 2.5);
    const int8_t step = store.undo_step_current;
    // Nothing is selected: this command looks for its kind in the whole drawing and leaves the
    // line alone. A second call finds no text, and an undo step that holds no change must not be
    // opened, so the number stays at step + 1.
    trigger("LschenallerTexte1");
    EXPECT_TRUE(is_object_live(a));
    EXPECT_FALSE(is_object_live(t));
    EXPECT_EQ(store.undo_step_current, step + 1);
    // None of the kind left: no step.
    trigger("LschenallerTexte1");
    EXPECT_EQ(store.undo_step_current, step + 1);
}

// ---- group, order, align, fix

TEST_F(EditCommandsTest, GroupAndUngroupAreOneStepEach) {
    const int32_t a = line(0, 0, 10, 0), b = line(0, 10, 10, 10);
    select({a, b});
    const int8_t step = store.undo_step_current;
    // Abbrechen in the naming dialog groups nothing.
    on_dialog([](QWidget* d) { child<QAbstractButton>(d, "CancelButton")->click(); });
    trigger("Gruppieren1");
    EXPECT_EQ(store.undo_step_current, step);
    // Selected anew so that the second try does not depend on what the cancelled command left
    // marked.
    select({a, b});
    on_dialog([](QWidget* d) {
        child<QLineEdit>(d, "Edit1")->setText(QString::fromUtf8("Tür"));
        child<QAbstractButton>(d, "OKButton")->click();
    });
    trigger("Gruppieren1");
    EXPECT_EQ(store.undo_step_current, step + 1);
    int starts = 0;
    for (int32_t p = 1; p <= store.object_count; ++p)
        if (is_object_live(p) && get_object_kind(p) == kind_group_start) {
            ++starts;
            EXPECT_EQ(get_group_name(p), "Tür");
        }
    EXPECT_EQ(starts, 1);
    // The positions a and b may no longer be right after the grouping, so every live object is
    // selected instead: the two lines and the group's own start and end objects.
    for (int32_t p = 1; p <= store.object_count; ++p) set_object_selected(p, is_object_live(p));
    compute_selection_extents();
    trigger("Gruppeauflsen1");
    EXPECT_EQ(store.undo_step_current, step + 2);
    starts = 0;
    for (int32_t p = 1; p <= store.object_count; ++p)
        starts += is_object_live(p) && (get_object_kind(p) == kind_group_start || get_object_kind(p) == kind_group_end);
    EXPECT_EQ(starts, 0);
    // The start and the end of a group are objects of their own in the store. Ungrouping takes
    // these two away, and of the four live objects the two lines remain.
    EXPECT_EQ(live_count(), 2);
}

TEST_F(EditCommandsTest, TheGroupChoiceOffersEachOuterDrawnGroupOfTheLayerOnceAndSelectsTheChosenOne) {
    const uint8_t layer = state.layers.current_layer;
    // A group of one line, on a layer, with a name; returns its start.
    auto group = [](const char* name, uint8_t on_layer, double y) {
        // The layer, like the name, is taken from the current state while the objects are created,
        // so it is switched for the time of the creation and then put back. Start, line and end
        // are made one after another and lie at start, start + 1 and start + 2, which the check of
        // the selection relies on.
        const uint8_t current = state.layers.current_layer;
        state.layers.current_layer = on_layer;
        state.attributes.next_group_name = name;
        const int32_t start = insert_group_start();
        stamp_new_object(start);
        line(0, y, 10, y);
        stamp_new_object(insert_group_end());
        state.layers.current_layer = current;
        return start;
    };
    const int32_t table = group("Tisch", layer, 0);
    // A group inside another one is no choice of its own.
    state.attributes.next_group_name = "Haus";
    const int32_t house = insert_group_start();
    stamp_new_object(house);
    group("Stuhl", layer, 10);
    stamp_new_object(insert_group_end());
    // This group is drawn, stands on the layer and lies in no other group, yet it is missing from
    // the expected list: the name alone keeps it out. The next two drop out for another layer and
    // for an empty name, and the second "Tisch" adds no second entry.
    group("Mauerlinien", layer, 20);
    group("Schrank", uint8_t(layer + 1), 30);
    group("", layer, 40);
    const int32_t second_table = group("Tisch", layer, 50);
    const int32_t hidden = group("Bild", layer, 60);
    // The redraw sets the drawn marks, so the mark of the last group can only be cleared after it.
    // In the other order the redraw would mark the group again and it would be offered.
    window->Figurzeichnen();
    set_object_drawn(hidden, 0);  // not drawn in the last redraw

    // Filled while the dialog is open, because the list is gone when trigger returns. The expected
    // order is that in which the groups stand in the store, not the alphabet, so row 0 is "Tisch".
    QStringList offered;
    on_dialog([&](QWidget* d) {
        EXPECT_EQ(d->objectName(), "gruppenauswahl");
        EXPECT_EQ(d->windowTitle(), "Gruppe auswählen");
        auto* list = child<QListWidget>(d, "ListBox1");
        for (int i = 0; i < list->count(); ++i) offered << list->item(i)->text();
        list->setCurrentRow(0);
        child<QPushButton>(d, "BitBtn1")->click();
    });
    trigger("Gruppe1");
    EXPECT_EQ(offered, (QStringList{"Tisch", "Haus"}));
    // Both groups of that name, whole, and nothing else.
    for (int32_t p = 1; p <= store.object_count; ++p) {
        const bool in_table = (p >= table && p <= table + 2) || (p >= second_table && p <= second_table + 2);
        EXPECT_EQ(is_object_selected(p), in_table) << p;
    }
    EXPECT_EQ(edit_commands.chosen_group_name, "Tisch");

    // Cancel chooses nothing, not even the name of the last use.
    deselect_all();
    on_dialog([&](QWidget* d) {
        // "Haus" is highlighted before the cancel, so a name read from the list without regard to
        // how the dialog was closed would show up in the checks below.
        child<QListWidget>(d, "ListBox1")->setCurrentRow(1);
        child<QPushButton>(d, "BitBtn2")->click();
    });
    trigger("Gruppe1");
    EXPECT_TRUE(edit_commands.chosen_group_name.empty());
    for (int32_t p = 1; p <= store.object_count; ++p) EXPECT_FALSE(is_object_selected(p)) << p;
}

TEST_F(EditCommandsTest, OrderBringsTheSelectionToTheFrontOrBack) {
    line(0, 0, 1, 0);
    const int32_t b = line(0, 5, 1, 5);
    line(0, 9, 1, 9);
    select({b});
    const int8_t step = store.undo_step_current;
    trigger("Nachvornebringen1");
    EXPECT_EQ(store.undo_step_current, step + 1);
    // The order in the store is the drawing order: the last live object lies in front, the first
    // at the back. The line with y 5 starts in the middle, so both commands have to move it. It is
    // known by its y, since its position changes with the order.
    int32_t last = 0, first = 0;
    for (int32_t p = 1; p <= store.object_count; ++p)
        if (is_object_live(p)) {
            if (!first) first = p;
            last = p;
        }
    EXPECT_DOUBLE_EQ(ends(last).min_y, 5);
    // Selects the line at its new place; the position b from before the first command no longer
    // stands for it.
    for (int32_t p = 1; p <= store.object_count; ++p) set_object_selected(p, p == last);
    compute_selection_extents();
    trigger("Nachhintenbringen1");
    EXPECT_EQ(store.undo_step_current, step + 2);
    for (int32_t p = 1; p <= store.object_count; ++p)
        if (is_object_live(p)) {
            EXPECT_DOUBLE_EQ(ends(p).min_y, 5);
            break;
        }
}

TEST_F(EditCommandsTest, AlignEntriesBringEachObjectToTheirSideOfTheSelection) {
    struct Case {
        const char* name;
        double a_x1, b_x1;  // expected left ends
    };
    // Together the lines span x from 0 to 30, one being 10 wide and the other 20. On the right
    // their left ends are 30 - 10 = 20 and 30 - 20 = 10; centred on x = 15 they are 15 - 5 = 10
    // and 15 - 10 = 5.
    const Case cases[] = {{"Links1", 0, 0}, {"Rechts1", 20, 10}, {"Horizontalzentriert1", 10, 5}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int32_t a = line(0, 0, 10, 0), b = line(10, 10, 30, 10);
        select({a, b});
        const int8_t step = store.undo_step_current;
        trigger(c.name);
        EXPECT_EQ(store.undo_step_current, step + 1);
        EXPECT_DOUBLE_EQ(std::min(ends(a).min_x, ends(a).max_x), c.a_x1);
        EXPECT_DOUBLE_EQ(std::min(ends(b).min_x, ends(b).max_x), c.b_x1);
        trigger("LschenallerLinien1");
    }
}

TEST_F(EditCommandsTest, FixFixesAndDropsTheSelectionUntilTheFixIsLifted) {
    const int32_t a = line(0, 0, 10, 0);
    select({a});
    trigger("Fixieren1");
    EXPECT_TRUE(is_object_fixed(a));
    EXPECT_FALSE(is_object_selected(a));
    EXPECT_EQ(state.selection.something_selected, 0);
    // Fixing has already dropped the line from the selection, so lifting it has to work with
    // nothing selected.
    trigger("Fixierungaufheben1");
    EXPECT_FALSE(is_object_fixed(a));
}

TEST_F(EditCommandsTest, FrameCopyTakesThePartInsideTheSelectionWindowAndEndsThePartialMove) {
    const int32_t a = line(0, 0, 100, 0);
    select({a});
    const int8_t step = store.undo_step_current;
    trigger("Kopieren5");  // the switch is off: nothing
    EXPECT_EQ(store.undo_step_current, step);
    trigger("Verschiebenteilmarkierter1");
    EXPECT_EQ(state.selection.partial_move_mode, 1);
    EXPECT_EQ(state.display.show_selection_window, 1);
    EXPECT_TRUE(window->action("Verschiebenteilmarkierter1")->isChecked());
    // The window covers x from 20 to 40 of a line running from 0 to 100, so the copy is the piece
    // between these two. It is added as the last object of the store and the long line stays
    // whole. Which end of the piece comes first is left open by the checks.
    state.selection.stretch_window = TBox{20, -10, 40, 10};
    trigger("Kopieren5");
    EXPECT_EQ(store.undo_step_current, step + 1);
    EXPECT_EQ(state.selection.partial_move_mode, 0);
    EXPECT_EQ(state.display.show_selection_window, 0);
    EXPECT_FALSE(window->action("Verschiebenteilmarkierter1")->isChecked());
    const TBox piece = ends(store.object_count);
    EXPECT_DOUBLE_EQ(std::min(piece.min_x, piece.max_x), 20);
    EXPECT_DOUBLE_EQ(std::max(piece.min_x, piece.max_x), 40);
    EXPECT_TRUE(is_object_live(live_at(kind_line, 0)));
}

// ---- multiple copies

TEST_F(EditCommandsTest, MultipleCopiesOfEachTypeInOneStep) {
    struct Case {
        const char* command;
        std::function<void(QWidget*)> fill;
        std::vector<TPointD> starts;  // the copies' first ends, in order
    };
    const Case cases[] = {
        {"Linear1",
         [](QWidget* d) {
             // Three copies, each a further 10 to the right and 5 up. Up means a smaller y, so
             // copy k starts at (10k, -5k), the third at (30, -15).
             type(child<TFSpinEdit>(d, "edit1"), "3");
             type(child<TFSpinEdit>(d, "edit2"), "10");
             type(child<TFSpinEdit>(d, "edit3"), "5");
             child<QAbstractButton>(d, "BitBtn1")->click();
         },
         {{10, -5}, {20, -10}, {30, -15}}},
        {"Matrix1",
         [](QWidget* d) {
             // Two further columns 10 apart and one further row 20 up make 3 x 2 = 6 places. The
             // source already fills the first, which leaves five copies, made row by row.
             type(child<TFSpinEdit>(d, "edit1"), "2");
             type(child<TFSpinEdit>(d, "edit2"), "10");
             type(child<TFSpinEdit>(d, "edit3"), "1");
             type(child<TFSpinEdit>(d, "edit4"), "20");
             child<QAbstractButton>(d, "BitBtn1")->click();
         },
         {{10, 0}, {20, 0}, {0, -20}, {10, -20}, {20, -20}}},
        {"Radial1",
         [](QWidget* d) {
             // With the box checked the copies share the full circle with the source: 360 / (3 +
             // 1) = 90 degrees each. The middle of the line, (11, 0), travels to (0, -11), (-11,
             // 0) and (0, 11). The line stays level and 2 long, so each start lies 1 to the left
             // of that, the first at (-1, -11).
             type(child<TFSpinEdit>(d, "edit1"), "3");
             child<QCheckBox>(d, "CheckBox1")->setChecked(true);
             static_cast<Tzirkulardialog*>(d)->items[2]->setChecked(true);  // "den Nullpunkt"
             child<QAbstractButton>(d, "BitBtn1")->click();
         },
         // The line (10, 0)-(12, 0) round the origin by 90° each, keeping its direction.
         {{-1, -11}, {-12, 0}, {-1, 11}}},
        {"Rotation1",
         [](QWidget* d) {
             // Here the line itself turns too, so its start (10, 0) goes to (0, 10). A positive 90
             // would lead up to (0, -10), and 270 leads to the opposite side. Had the line kept
             // its direction, the copy would start at (-1, 11).
             type(child<TFSpinEdit>(d, "edit1"), "1");
             child<QCheckBox>(d, "CheckBox1")->setChecked(false);
             type(child<TFSpinEdit>(d, "edit2"), "-90");  // used as 270
             static_cast<Tzirkulardialog*>(d)->items[2]->setChecked(true);
             child<QAbstractButton>(d, "BitBtn1")->click();
         },
         {{0, 10}}},
    };
    // The circular cases turn about the user's origin, so it has to be (0, 0) for the expected
    // points to hold.
    state.sheet.user_origin_x = state.sheet.user_origin_y = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        const bool round = std::string(c.command) == "Radial1" || std::string(c.command) == "Rotation1";
        const int32_t source = round ? line(10, 0, 12, 0) : line(0, 0, 1, 0);
        select({source});
        const int8_t step = store.undo_step_current;
        const int32_t before = store.object_count;
        const int live_before = live_count();
        on_dialog(c.fill);
        trigger(c.command);
        // The copies are appended behind the source, which keeps its position. The count is an
        // ASSERT because the loop below reads exactly the positions before + 1 onwards.
        ASSERT_EQ(store.object_count, before + int32_t(c.starts.size()));
        EXPECT_EQ(store.undo_step_current, step + 1);
        for (size_t k = 0; k < c.starts.size(); ++k) {
            const TBox e = ends(before + 1 + int32_t(k));
            EXPECT_NEAR(e.min_x, c.starts[k].x, 1e-6) << "copy " << k + 1;
            EXPECT_NEAR(e.min_y, c.starts[k].y, 1e-6) << "copy " << k + 1;
        }
        EXPECT_TRUE(is_object_selected(source));
        EXPECT_EQ(state.tool.tool_state == tool_radial_copy || state.tool.tool_state == tool_radial_rotate, false);
        undo_step();
        EXPECT_EQ(live_count(), live_before);
        // The source is live again as the only line of this round. It is unmarked and deleted so
        // that the next command copies its own source only and counts from a clean drawing.
        set_object_selected(source, 0);
        trigger("LschenallerLinien1");
    }
}

TEST_F(EditCommandsTest, OffsetFieldsAreShownAndCheckedInTheLayerScale) {
    state.layers.layer_scales[state.layers.current_layer] = 50;
    state.sheet.drawing_scale = 100;
    select({line(0, 0, 1, 0)});
    for (const char* command : {"Linear1", "Matrix1"}) {
        SCOPED_TRACE(command);
        on_dialog([](QWidget* d) {
            auto* f = child<TFSpinEdit>(d, "edit2");
            EXPECT_FLOAT_EQ(f->MaxValue, 50000);
            // The limit is 1000 times the scale: 50,000 for the layer's 1:50 and 100,000 for the
            // drawing's 1:100. 70,000 lies between the two, so it is cut back only when the
            // layer's scale is the one used.
            type(f, "70000");
            f->OnExit();
            EXPECT_FLOAT_EQ(f->Value(), 50000);  // not the drawing scale's 100000
            child<QAbstractButton>(d, "BitBtn2")->click();
        });
        trigger(command);
    }
}

TEST_F(EditCommandsTest, CancelledCopiesDialogMakesNothing) {
    select({line(0, 0, 1, 0)});
    const int32_t before = store.object_count;
    on_dialog([](QWidget* d) { child<QAbstractButton>(d, "BitBtn2")->click(); });
    trigger("Linear1");
    on_dialog([](QWidget* d) { child<QAbstractButton>(d, "BitBtn2")->click(); });
    trigger("Radial1");
    EXPECT_EQ(store.object_count, before);
    // The circular copies have tool states of their own, so a cancel there has to bring back the
    // select tool besides making no objects.
    EXPECT_EQ(state.tool.tool_state, tool_select);
}

// ---- the transform panels

class TransformPanelTest : public EditCommandsTest {
public:
    // Public, like the helpers after it, because the panel cases call them through a reference to
    // this class, which a test derived from it could not do with protected members. The button is
    // enabled first, since click() does nothing on a disabled one.
    void press(const char* button) {
        auto* b = window->findChild<QAbstractButton*>(button);
        ASSERT_NE(b, nullptr) << button;
        b->setEnabled(true);
        b->click();
    }
    TFSpinEdit* field(const char* name) { return window->findChild<TFSpinEdit*>(name); }
    // Sends a mouse press straight to the little picture in which the reference point is chosen; x
    // and y are pixels inside that widget. (2, 2) hits the top left corner, (13, 13) the centre
    // and (2, 13) the middle of the left edge. sendEvent returns after the press is handled, so
    // the choice stands for the next input.
    void chooser(const char* name, int x, int y) {
        QWidget* w = window->findChild<QWidget*>(name);
        ASSERT_NE(w, nullptr) << name;
        QMouseEvent e(QEvent::MouseButtonPress, QPointF(x, y), QPointF(x, y), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
        QCoreApplication::sendEvent(w, &e);
    }
};

TEST_F(TransformPanelTest, EachPanelAppliesItsTransformationInOneStep) {
    struct Case {
        const char* button;
        std::function<void(TransformPanelTest&)> input;
        const char* execute;
        TBox expected;  // the line's ends afterwards
    };
    const Case cases[] = {
        {"Toolbutton36", [](TransformPanelTest& t) {
             // Each end moves by (5, -3): (10, 0) to (15, -3) and (20, 10) to (25, 7).
             type(t.field("FSpinEdit12"), "5");
             type(t.field("FSpinEdit13"), "3");  // up on the screen
         }, "SpeedButton25", {15, -3, 25, 7}},
        {"Toolbutton72", [](TransformPanelTest& t) {
             // The corner (10, 0) stays. With the proportions kept, the one typed 200 % counts for
             // both directions, so the second end goes from 10 right and 10 down to 20 right and
             // 20 down, at (30, 20).
             t.chooser("Image16", 2, 2);  // fix point: the top left corner
             t.press("SpeedButton31");    // keep proportions
             type(t.field("FSpinEdit14"), "200");
         }, "SpeedButton27", {10, 0, 30, 20}},
        {"Toolbutton77", [](TransformPanelTest& t) {
             // Seen from the centre the first end lies at (-5, -5), up and to the left. A quarter
             // turn against the clock on the screen brings it to (-5, 5), which is (10, 10), and
             // the other end to (20, 0).
             t.chooser("Image15", 13, 13);  // about the centre (15, 5)
             type(t.field("FSpinEdit11"), "90");
         }, "SpeedButton23", {10, 10, 20, 0}},
        {"Toolbutton146", [](TransformPanelTest& t) {
             // The first end lies on the mirror axis and stays; the second, 10 to the right of it,
             // lands 10 to the left at x = 0.
             t.chooser("Image17", 2, 13);  // the left edge x = 10
         }, "SpeedButton29", {10, 0, 0, 10}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        const int32_t a = line(10, 0, 20, 10);
        select({a});
        const int8_t step = store.undo_step_current;
        press(c.button);
        EXPECT_NE(transform_panel_state.open, TransformPanel::none);
        // The surface is locked while the panel is open: every menu but help.
        QAction* file_menu = window->findChild<QAction*>("Datei1_action");
        ASSERT_NE(file_menu, nullptr);
        for (const char* menu : {"Datei1_action", "Bearbeiten1_action", "Planteile1_action", "Ebenen1_action",
                                 "Auswahl1_action", "Anzeige1_action", "Symbole1_action", "Bitmap1_action",
                                 "Optionen1_action", "Makros1_action"}) {
            QAction* heading = window->findChild<QAction*>(menu);
            ASSERT_NE(heading, nullptr) << menu;
            EXPECT_FALSE(heading->isEnabled()) << menu;
        }
        c.input(*this);
        press(c.execute);
        EXPECT_EQ(transform_panel_state.open, TransformPanel::none);
        EXPECT_TRUE(file_menu->isEnabled());
        EXPECT_EQ(state.tool.tool_state, tool_select);
        EXPECT_EQ(store.undo_step_current, step + 1);
        // A transformation may put the line at another position, so it is looked up as the last
        // live object of the store. That works because each round ends by deleting everything,
        // which leaves the next round's line as the only live one.
        const TBox got = ends([&] {
            for (int32_t p = store.object_count; p >= 1; --p)
                if (is_object_live(p)) return p;
            return a;
        }());
        EXPECT_NEAR(got.min_x, c.expected.min_x, 1e-6);
        EXPECT_NEAR(got.min_y, c.expected.min_y, 1e-6);
        EXPECT_NEAR(got.max_x, c.expected.max_x, 1e-6);
        EXPECT_NEAR(got.max_y, c.expected.max_y, 1e-6);
        trigger("Alles1");
        trigger("MarkiertenBereich1");
    }
}

TEST_F(TransformPanelTest, CancelLeavesTheDrawingAndTheSurfaceAsTheyWere) {
    const int32_t a = line(10, 0, 20, 10);
    select({a});
    window->Figurzeichnen();
    // Taken after a redraw with the line selected, so the picture holds the selection as well.
    // After the cancel the surface has to match it pixel for pixel, which a leftover of the
    // preview would break.
    const QImage clean = surface();
    const int8_t step = store.undo_step_current;
    press("Toolbutton36");
    type(field("FSpinEdit12"), "7");
    EXPECT_NE(surface(), clean);  // the preview shows
    press("SpeedButton26");
    EXPECT_EQ(surface(), clean);
    EXPECT_EQ(store.undo_step_current, step);
    EXPECT_DOUBLE_EQ(ends(a).min_x, 10);
}

TEST_F(TransformPanelTest, AZeroScaleOrAZeroBaseSizeIsRefusedWithAMessage) {
    const int32_t a = line(10, 5, 30, 5);  // no height
    select({a});
    const int8_t step = store.undo_step_current;
    script_message_answers({MessageResult::Ok, MessageResult::Ok});
    // A typed 0 %.
    press("Toolbutton72");
    type(field("FSpinEdit14"), "0");
    press("SpeedButton27");
    // A height typed for a line of no height, sizing absolutely.
    press("Toolbutton72");
    // Switches from per cent to absolute sizes, where the factor is the typed size divided by the
    // present one. For this line that is 10 / 0, hence the checks below that the ends are still
    // finite numbers.
    window->findChild<QRadioButton*>("RadioButton4")->setChecked(true);
    type(field("FSpinEdit15"), "10");
    press("SpeedButton27");
    EXPECT_EQ(take_shown_messages().size(), 2u);
    EXPECT_EQ(store.undo_step_current, step);
    const TBox e = ends(a);
    EXPECT_TRUE(std::isfinite(e.min_y) && std::isfinite(e.max_y));
    EXPECT_DOUBLE_EQ(e.min_x, 10);
    EXPECT_DOUBLE_EQ(e.max_x, 30);
}

TEST_F(TransformPanelTest, APanelThatWouldPushTheSelectionBeyondTheDrawingsRangeRefusesWithAMessage) {
    const int32_t a = line(9000000, 0, 9500000, 10);
    select({a});
    const int8_t step = store.undo_step_current;
    // Empties the list of messages, so that the comparison below sees those of this test alone.
    take_shown_messages();
    // Moved right by 1,200,000; scaled to 300 % about its top-left corner.
    press("Toolbutton36");
    // The right end decides. The move would take it to 9,500,000 + 1,200,000 = 10,700,000, and
    // tripling the width of 500,000 from the left end to 9,000,000 + 1,500,000 = 10,500,000; both
    // are refused whole, without a step. The later move by 400,000 ends at 9,900,000 and is done.
    type(field("FSpinEdit12"), "1200000");
    press("SpeedButton25");
    press("Toolbutton72");
    chooser("Image16", 2, 2);
    press("SpeedButton31");
    type(field("FSpinEdit14"), "300");
    press("SpeedButton27");
    EXPECT_EQ(take_shown_messages(), (std::vector<std::string>{msg_beyond_drawing_range, msg_beyond_drawing_range}));
    EXPECT_EQ(store.undo_step_current, step);
    EXPECT_EQ(ends(a).min_x, 9000000);
    EXPECT_EQ(ends(a).max_x, 9500000);
    // The next move, within the range, is done on the same selection.
    press("Toolbutton36");
    type(field("FSpinEdit12"), "400000");
    press("SpeedButton25");
    EXPECT_EQ(take_shown_messages(), std::vector<std::string>{});
    EXPECT_EQ(store.undo_step_current, step + 1);
    EXPECT_EQ(ends(a).max_x, 9900000);
}

// Dimensions far out, scaled to 200 % about the selection's top-left corner:
// they stay inside the range, so the scale is done. Only the angle
// dimension keeps a length in its fourth point (its symbol's legs, which
// double); every other kind keeps a point there, which moves with the rest.
TEST_F(TransformPanelTest, DimensionsFarOutAreScaledWhenTheyStayInside) {
    // Far enough out that a point doubled like a length would land at 10,200,000, millions away
    // from the rest. Scaled about the corner, all points stay within some hundred units of x.
    constexpr double x = 5100000;
    struct Case {
        const char* what;
        uint8_t kind;
        TPointD p1, p2, p3, p4;
        TPointD number{};  // the angle's symbol stands here
    };
    const Case cases[] = {
        {"distance", dim_kind_linear, {x, 100}, {x + 200, 100}, {x, 150}, {x + 200, 150}},
        {"horizontal", dim_kind_horizontal, {x, 100}, {x + 200, 100}, {x, 150}, {x + 200, 170}},
        {"vertical", dim_kind_vertical, {x + 20, 100}, {x + 20, 300}, {x + 60, 100}, {x + 60, 300}},
        {"radius", dim_kind_radius, {x, 100}, {x + 150, 100}, {x, 100}, {x + 150, 100}},
        {"diameter", dim_kind_diameter, {x, 100}, {x + 150, 100}, {x, 100}, {x + 150, 100}},
        {"radius arrow", dim_kind_radius_arrow, {x, 100}, {x + 150, 100}, {x + 180, 60}, {x + 260, 60}},
        {"arc length", dim_kind_arc_length, {x, 100}, {x + 20, 100}, {x + 100, 200}, {x + 100, 220}},
        {"height", dim_kind_height, {x, 100}, {x + 100, 100}, {x, 150}, {x + 50, 300}},
        {"angle", dim_kind_angle, {x + 50, 300}, {x + 250, 300}, {x + 50, 100}, {60, 0}, {x + 70, 280}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        deselect_all();
        // A chain of three for the distance kind, one of each other.
        std::vector<int32_t> made;
        for (int i = 0; i < (c.kind == dim_kind_linear ? 3 : 1); ++i) {
            // Each further link stands 200 to the right, the width of one, so the chain joins end
            // to end. The angle's fourth point is left as it is, since it holds the length of the
            // legs and no place.
            const auto on = [i](TPointD q) { return TPointD{q.x + 200.0 * i, q.y}; };
            const bool vector = c.kind == dim_kind_angle;
            made.push_back(test::add_view_dimension(c.kind, 0, on(c.p1), on(c.p2), on(c.p3), vector ? c.p4 : on(c.p4),
                                                    c.number));
            ASSERT_GT(made.back(), 0);
            stamp_new_object(made.back());
        }
        for (int32_t p : made) set_object_selected(p, 1);
        compute_selection_extents();
        const TBox box = state.selection.selection_box;
        const int8_t step = store.undo_step_current;
        take_shown_messages();
        press("Toolbutton72");
        chooser("Image16", 2, 2);
        // The button that keeps the proportions is not pressed here, so both directions get their
        // own value.
        type(field("FSpinEdit14"), "200");
        type(field("FSpinEdit15"), "200");
        press("SpeedButton27");
        EXPECT_EQ(take_shown_messages(), std::vector<std::string>{});
        ASSERT_EQ(store.undo_step_current, step + 1);
        // Each point doubles its distance from one fixed point, the same for
        // every point of every dimension; the angle's legs double.
        std::vector<const tmessdaten*> now;
        // The scaled dimensions are still selected, and that is how they are found again, as their
        // positions may have changed. The points of the case belong to the first of them, which
        // the checks below use.
        for (int32_t p = 1; p <= store.object_count; ++p)
            if (is_object_live(p) && get_object_kind(p) == kind_dimension && is_object_selected(p))
                now.push_back(record_at<tmessdaten>(p));
        ASSERT_EQ(now.size(), made.size());
        const ViewTransform view = current_view();
        // Works the centre of the scaling back out of one point. Doubling gives after = f + 2 (was
        // - f), so f = 2 was - after: a point that went from 150 to 200 was scaled about 100. The
        // point before is given in view pixels and is first turned into drawing units.
        const auto fixed = [&](TPointD before, TPointD after) {
            const TPointD was = view.drawing(before);
            return TPointD{2 * was.x - after.x, 2 * was.y - after.y};
        };
        const TPointD f = fixed(c.p1, now[0]->p1);
        EXPECT_NEAR(f.x, box.min_x, 1e-6);
        for (const auto& [before, after] : {std::pair{c.p2, now[0]->p2}, std::pair{c.p3, now[0]->p3}}) {
            EXPECT_NEAR(fixed(before, after).x, f.x, 1e-6);
            EXPECT_NEAR(fixed(before, after).y, f.y, 1e-6);
        }
        if (c.kind == dim_kind_angle) {
            EXPECT_NEAR(now[0]->p4.x, 2 * view.units(60), 1e-9);
        } else {
            EXPECT_NEAR(fixed(c.p4, now[0]->p4).x, f.x, 1e-6);
            EXPECT_NEAR(fixed(c.p4, now[0]->p4).y, f.y, 1e-6);
        }
        // Undo puts the dimensions back where they were.
        trigger("Undo1");
        EXPECT_EQ(store.undo_step_current, step);
    }
}

TEST_F(TransformPanelTest, OpeningAnotherPanelCancelsTheFirstWithoutReturningToTheSelectTool) {
    select({line(10, 0, 20, 10)});
    press("Toolbutton77");
    type(field("FSpinEdit11"), "45");
    // Only one panel can be open, as the state holds a single value for it. The rotation with its
    // typed 45 degrees is dropped on the way, but the tool must end as that of the new panel: the
    // return to the select tool belongs to a cancel by the user, as with the last button below.
    press("Toolbutton72");
    EXPECT_EQ(transform_panel_state.open, TransformPanel::scale);
    EXPECT_EQ(state.tool.tool_state, tool_scale_panel);
    EXPECT_FALSE(window->findChild<QWidget*>("Drehpanel")->isVisible());
    press("SpeedButton28");
    EXPECT_EQ(state.tool.tool_state, tool_select);
}

TEST_F(TransformPanelTest, ShortcutsOfTheLockedMenusDoNothingWhileAPanelIsOpen) {
    const int32_t a = line(10, 0, 20, 10);
    select({a});
    press("Toolbutton36");
    ASSERT_NE(transform_panel_state.open, TransformPanel::none);
    const int8_t step = store.undo_step_current;
    for (const char* name : {"MarkiertenBereich1", "Undo1"}) {
        SCOPED_TRACE(name);
        QAction* action = window->action(name);
        ASSERT_NE(action, nullptr);
        // The shortcut as the window's shortcut map delivers it to an enabled action.
        action->setEnabled(true);
        QShortcutEvent shortcut(action->shortcut(), 0);
        QCoreApplication::sendEvent(action, &shortcut);
        EXPECT_TRUE(is_object_live(a));
        EXPECT_EQ(store.undo_step_current, step);
        EXPECT_NE(transform_panel_state.open, TransformPanel::none);
    }
    press("SpeedButton26");
    // Unlocked, the same shortcut runs its command.
    QShortcutEvent shortcut(window->action("MarkiertenBereich1")->shortcut(), 0);
    // The event is sent in the same way as above and now deletes the line, which shows that it was
    // the open panel that held the command back and not the way of sending.
    QCoreApplication::sendEvent(window->action("MarkiertenBereich1"), &shortcut);
    EXPECT_FALSE(is_object_live(a));
}

// ---- text properties and property replacement

TEST_F(EditCommandsTest, TextPropertiesApplyToEverySelectedFlowingTextInOneStep) {
    const int32_t t1 = flowing_text(0, 0, 40, 2.5), t2 = flowing_text(0, 50, 30, 5), t3 = flowing_text(0, 90, 20, 10);
    // Selected along with the texts although it has no text properties: the command has to pass
    // over it.
    const int32_t other = line(0, 0, 5, 5);
    select({t1, t2, t3, other});
    state.text.text_style_bold = 0;
    const int8_t step = store.undo_step_current;
    on_dialog([](QWidget* d) {
        auto* f = static_cast<TTextEigenschaften*>(d);
        // The fields alone change nothing: each setting goes with a check box that says whether it
        // is applied. The run with the spacing of 0 further down checks one box only and leaves
        // the other properties out.
        f->Texthoehe->setEditText("5");
        f->SpeedButton1->click();  // bold
        f->CheckBox1->setChecked(true);
        type(f->SpinEdit1, "300");
        f->CheckBox3->setChecked(true);
        f->SpeedButton6->click();  // right
        f->CheckBox2->setChecked(true);
        f->BitBtn1->click();
    });
    trigger("Texteigenschaften1");
    EXPECT_EQ(store.undo_step_current, step + 1);
    struct Want {
        // This is the y of the text and not its position, which may change when the edit keeps the
        // old text for undo; live_at finds the object from it.
        int32_t p;
        float width;
    };
    // The width w / (h + 0.01) * (h' + 0.1): 40 / 2.51 * 5.1 = 81.27.
    for (const Want w : {Want{0, 81.27f}, Want{50, 30.5389f}, Want{90, 10.1898f}}) {
        const int32_t p = live_at(kind_flowing_text, w.p);
        TFlowingTextAttributes a;
        ASSERT_TRUE(get_flowing_text_attributes(p, a));
        EXPECT_FLOAT_EQ(a.height, 5);
        // For the other two texts: 30 / 5.01 * 5.1 = 30.5389 and 20 / 10.01 * 5.1 = 10.1898. A
        // text of 10 gets smaller and its box narrower with it.
        EXPECT_NEAR(a.box_width, w.width, 5e-3);
        EXPECT_EQ(a.alignment, 2);
        EXPECT_EQ(a.line_spacing, 255);  // the most a text keeps
        double x, y;
        int n;
        // Called for its effect as well: it loads the lines of this text into the shared buffer,
        // from which the style is read next. Without it the check would see the styles of another
        // text.
        ASSERT_TRUE(get_flowing_text_lines(p, x, y, n));
        EXPECT_EQ(state.text.text_line_styles[1], "1111111");
    }
    EXPECT_EQ(state.text.text_style_bold, 0);  // the current style is unchanged
    EXPECT_EQ(state.selection.something_selected, 0);
    undo_step();
    TFlowingTextAttributes a;
    ASSERT_TRUE(get_flowing_text_attributes(live_at(kind_flowing_text, 0), a));
    EXPECT_FLOAT_EQ(a.height, 2.5);
    EXPECT_FLOAT_EQ(a.box_width, 40);

    // A spacing of 0 is kept as 0, which a text reads as 100 %.
    select({live_at(kind_flowing_text, 0)});
    on_dialog([](QWidget* d) {
        auto* f = static_cast<TTextEigenschaften*>(d);
        type(f->SpinEdit1, "0");
        f->CheckBox3->setChecked(true);
        f->BitBtn1->click();
    });
    trigger("Texteigenschaften1");
    const int32_t spaced = live_at(kind_flowing_text, 0);
    // Looks at the stored record itself, because the accessor used next already turns the 0 into
    // 100.
    EXPECT_EQ(record_at<Tfliestextdaten>(spaced)->line_spacing, 0);
    ASSERT_TRUE(get_flowing_text_attributes(spaced, a));
    EXPECT_EQ(a.line_spacing, 100);
}

TEST_F(EditCommandsTest, TextRotationTurnsEachTextRelativeToItsAngleAndCancelChangesNothing) {
    const int32_t t1 = flowing_text(100, 0, 40, 2.5), t2 = flowing_text(100, 50, 30, 5);
    select({t1, t2});
    state.sheet.user_origin_x = state.sheet.user_origin_y = 0;
    const int8_t step = store.undo_step_current;
    on_dialog([](QWidget* d) {
        auto* f = static_cast<TTextEigenschaften*>(d);
        f->SpeedButton1->click();  // bold, then cancelled
        f->BitBtn2->click();
    });
    // The function handed to on_dialog runs only inside trigger, so this still comes before the
    // click on bold. The cancelled click must not reach the current style.
    state.text.text_style_bold = 0;
    trigger("Texteigenschaften1");
    EXPECT_EQ(store.undo_step_current, step);
    EXPECT_EQ(state.text.text_style_bold, 0);
    on_dialog([](QWidget* d) {
        auto* f = static_cast<TTextEigenschaften*>(d);
        // A second showing starts again about the own centre, left aligned.
        EXPECT_TRUE(f->RadioButton1->isChecked());
        EXPECT_TRUE(f->SpeedButton4->isChecked());
        f->RadioButton3->click();  // about the origin
        f->Textwinkel->setEditText("90");
        f->CheckBox4->setChecked(true);
        f->BitBtn1->click();
    });
    trigger("Texteigenschaften1");
    EXPECT_EQ(store.undo_step_current, step + 1);
    int turned = 0;
    for (int32_t p = 1; p <= store.object_count; ++p) {
        if (!is_object_live(p) || get_object_kind(p) != kind_flowing_text) continue;
        TFlowingTextAttributes a;
        ASSERT_TRUE(get_flowing_text_attributes(p, a));
        // Brings the angle into 0 to 360 before comparing, so that a quarter turn stored as -270
        // counts as 90 too.
        EXPECT_NEAR(std::fmod(a.angle + 360.0, 360.0), 90, 1e-3);
        double x, y;
        int n;
        ASSERT_TRUE(get_flowing_text_lines(p, x, y, n));
        // About the origin a start at (100, 0) comes to x = 0 and one at (100, 50) to a distance
        // of 50, both below 60. Turned about their own centres the texts would have stayed near x
        // = 100.
        EXPECT_LT(std::fabs(x), 60);  // round the origin, away from x = 100
        ++turned;
    }
    // The loop checks whatever it finds; the count makes sure that it found both texts.
    EXPECT_EQ(turned, 2);
}

TEST_F(EditCommandsTest, ReplacingAPenChangesMatchingSelectedLinesInOneStep) {
    // The lines cover the cases one by one: two with the pen to be replaced, one selected with
    // another pen, and below one with the right pen that is not selected. Only the first two may
    // change.
    const int32_t a = line(0, 0, 1, 0, 3), b = line(0, 1, 1, 1, 3), c = line(0, 2, 1, 2, 4);
    line(0, 3, 1, 3, 3);  // not selected
    select({a, b, c});
    const int8_t step = store.undo_step_current;
    on_dialog([](QWidget* d) {
        auto* f = static_cast<TEigenschaftendialog*>(d);
        // Only lines are selected: "Bögen", "Kurven" and "Wandlinien" are not offered.
        EXPECT_EQ(f->ComboBox3->count(), 3);
        EXPECT_EQ(f->ComboBox3->findText(QString::fromUtf8("Bögen")), -1);
        EXPECT_EQ(f->ComboBox9->count(), 1);
        ASSERT_GT(f->ComboBox1->count(), 5);
        // The row in the list is the number of the pen: 3 is looked for and 5 put in its place.
        f->ComboBox1->setCurrentIndex(3);
        f->ComboBox2->setCurrentIndex(5);
        // The kinds offered depend on what is selected, so the row is found by its text and not by
        // a number.
        f->ComboBox3->setCurrentIndex(f->ComboBox3->findText("Linien"));
        f->BitBtn2->click();
    });
    trigger("Eigenschaftenersetzen1");
    EXPECT_EQ(store.undo_step_current, step + 1);
    EXPECT_EQ(get_object_pen(live_at(kind_line, 0)), 5);
    EXPECT_EQ(get_object_pen(live_at(kind_line, 1)), 5);
    EXPECT_EQ(get_object_pen(live_at(kind_line, 2)), 4);
    EXPECT_EQ(get_object_pen(live_at(kind_line, 3)), 3);
    EXPECT_EQ(state.selection.something_selected, 0);
    undo_step();
    EXPECT_EQ(get_object_pen(live_at(kind_line, 0)), 3);
    EXPECT_EQ(get_object_pen(live_at(kind_line, 1)), 3);
}

TEST_F(EditCommandsTest, TheDuplicateSearchRunsOnlyAfterOkAndKeepsItsScope) {
    line(0, 0, 10, 0);
    line(0, 0, 10, 0);
    on_dialog([](QWidget* d) { child<QAbstractButton>(d, "BitBtn2")->click(); });
    trigger("DoppeltenLinien1");
    EXPECT_EQ(live_count(), 2);
    EXPECT_TRUE(take_shown_messages().empty());
    // Prepared for the question the search asks before it deletes. One of the two equal lines has
    // to stay.
    script_message_answers({MessageResult::Yes});
    on_dialog([](QWidget* d) {
        EXPECT_EQ(d->windowTitle(), QString::fromUtf8("Doppelte Linien löschen"));
        static_cast<QDialog*>(d)->findChildren<QRadioButton*>()[1]->setChecked(true);
        child<QAbstractButton>(d, "BitBtn1")->click();
    });
    trigger("DoppeltenLinien1");
    EXPECT_EQ(live_count(), 1);
    take_shown_messages();
    on_dialog([](QWidget* d) {
        // This is the search for circles, another command than the one the choice was made in:
        // both share the remembered scope. Closing the window counts as no OK, so no search
        // follows.
        EXPECT_TRUE(static_cast<QDialog*>(d)->findChildren<QRadioButton*>()[1]->isChecked());
        d->close();
    });
    trigger("DoppeltenKreiseEllipsen1");
}

// ---- the node commands and F9

TEST(NodeCommands, RemoveKeepsThreeNodesAndDuplicateStaysInsideTheList) {
    // Nodes count from 1, so entry 0 is unused and a list of 6 entries holds at most five nodes.
    // Node 2, with x = 2, is the grabbed one.
    double xs[6] = {0, 1, 2, 3, 4, 0}, ys[6] = {0, 10, 20, 30, 40, 0};
    int32_t n = 4;
    NodeList nodes{xs, ys, &n, 6, 2};
    EXPECT_TRUE(remove_grabbed_node(nodes));
    EXPECT_EQ(n, 3);
    EXPECT_EQ(xs[2], 3);
    EXPECT_EQ(xs[3], 4);
    EXPECT_FALSE(remove_grabbed_node(nodes));  // three remain
    // The copy goes in right behind the grabbed node and the rest moves up: the x values 1, 3, 4
    // become 1, 3, 3, 4. A second copy makes five nodes, and the next try is refused before it
    // could write past the arrays.
    EXPECT_TRUE(duplicate_grabbed_node(nodes));
    EXPECT_EQ(n, 4);
    EXPECT_EQ(xs[2], 3);
    EXPECT_EQ(xs[3], 3);
    EXPECT_EQ(xs[4], 4);
    EXPECT_TRUE(duplicate_grabbed_node(nodes));
    EXPECT_EQ(n, 5);
    EXPECT_FALSE(duplicate_grabbed_node(nodes));  // the list is full
    EXPECT_EQ(n, 5);
}

TEST_F(EditCommandsTest, F9StepsThroughTheObjectsOfTheLastPick) {
    const int32_t a = line(0, 0, 10, 0), b = line(0, 0, 10, 0), c = line(0, 0, 10, 0);
    picking_state.pick_candidates[1] = c;
    picking_state.pick_candidates[2] = b;
    picking_state.pick_candidates[3] = a;
    // The candidates start at entry 1 and the count is one past the last, so three objects give 4.
    // Each call goes one entry on and from the last back to the first, hence c, b, a and c again.
    picking_state.pick_candidate_count = 4;
    picking_state.last_pick_point = {123, 45};
    std::vector<int32_t> seen;
    for (int i = 0; i < 4; ++i) {
        trigger("NchstesObjektsuchen1");
        seen.push_back(state.selection.first_picked_pos);
        int selected = 0;
        // Going on to the next object also has to release the one before, or the selection would
        // grow with each press.
        for (int32_t p : {a, b, c}) selected += is_object_selected(p);
        EXPECT_EQ(selected, 1);
    }
    EXPECT_EQ(seen, (std::vector<int32_t>{c, b, a, c}));
    picking_state.pick_candidate_count = 2;  // one object: nothing happens
    picking_state.last_pick_point = {1, 1};
    trigger("NchstesObjektsuchen1");
    EXPECT_EQ(state.selection.first_picked_pos, c);
}

TEST_F(EditCommandsTest, F9TakesTheKindsWithNodesToNodeEditing) {
    // The polygon is made from the shared point buffer and not from arguments, so whatever was
    // left in it has to go first.
    point_buffer_clear();
    for (auto [x, y] : {std::pair{50.0, 50.0}, {90.0, 50.0}, {90.0, 90.0}}) point_buffer_append(x, y);
    const int32_t polygon = test::add_view_polygon();
    stamp_new_object(polygon);
    const int32_t circle = test::add_view_arc(0, 70, 70, 20, 20, 0, 360, 0);
    stamp_new_object(circle);
    const int32_t a_line = line(50, 70, 90, 70);
    const int32_t text = flowing_text(60, 60, 30, 2.5);
    const struct {
        int32_t position;
        bool nodes;
    } cases[] = {{polygon, true}, {circle, false}, {a_line, true}, {text, false}};
    // An empty list has the count 1, the next free entry. Each object is written there and the
    // count raised after it, so four objects leave it at 5.
    picking_state.pick_candidate_count = 1;
    for (const auto& c : cases) picking_state.pick_candidates[size_t(picking_state.pick_candidate_count++)] = c.position;
    picking_state.last_pick_point = {70, 70};
    for (const auto& c : cases) {
        trigger("NchstesObjektsuchen1");
        ASSERT_EQ(state.selection.first_picked_pos, c.position);
        // The kinds with and without nodes take turns, so node editing has to be switched off
        // again for the circle and the text as well as on for the others.
        EXPECT_EQ(state.selection.grip_edit_active, c.nodes ? 1 : 0) << c.position;
        if (c.nodes) {
            EXPECT_GE(state.selection.grip_count, 2) << c.position;
        }
    }
}

}  // namespace
