// Commands that change the layer table or the sheet's scale beside the
// objects, on the started window: deleting a layer or a sub-layer, the scale
// of "Zeichnungsoptionen" and the DXF import. Ctrl+Z puts back the table
// entries (name, visibility, protection, scale, sub-layers), the current
// layer, the boxes and the objects exactly as before the command; Ctrl+Y
// exactly as after it; and a save and an open keep what the undo brought
// back.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <tuple>
#include <vector>

#include <QComboBox>
#include <QFile>
#include <QKeyEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTimer>

#include "exchange/import_scale_dialog.h"
#include "mainwindow/command_enabling.h"
#include "mainwindow/layer_commands.h"
#include "mainwindow/spin_edit.h"
#include "model/edits/creators.h"
#include "model/edits/edit_scope.h"
#include "model/edits/step_tables.h"
#include "model/geometry/geometry.h"
#include "model/selection/selection.h"
#include "model/settings/message_texts.h"
#include "model/store/accessors.h"
#include "model/store/groups.h"
#include "model/store/store_check.h"
#include "creator_attributes.h"
#include "surface_input_fixture.h"

namespace zk::test {
namespace {

// A live line: its points and where it stands.
using Line = std::tuple<double, double, double, double, int, int>;

// What the user has of the drawing: the tables, the live objects, the boxes.
struct Seen {
    // The text from tables_text(), so one string comparison covers all the table entries it lists,
    // and a failed check prints them.
    std::string tables;
    // Sorted by seen(), so two drawings with the same lines in another store order still count as
    // equal.
    std::vector<Line> lines;
    int groups = 0;
    // The entries in box order and, unless the box is empty, "@" with the current index as a last
    // item, so a wrong choice in a box fails the comparison too.
    std::vector<std::string> layer_box, sub_layer_box;
    bool operator==(const Seen&) const = default;
};

// Found by GoogleTest through the argument's type. Lines are printed as a count only: when two
// printed values look alike, the difference lies in the coordinates or the layer of a line.
void PrintTo(const Seen& s, std::ostream* os) {
    *os << s.tables << " | " << s.lines.size() << " lines, " << s.groups << " groups | boxes";
    for (const std::string& b : s.layer_box) *os << ' ' << b;
    *os << " /";
    for (const std::string& b : s.sub_layer_box) *os << ' ' << b;
}

// Fixture for commands that change tables and objects together. A test builds layered_drawing(),
// takes seen() before and after its command, and hands both to undo_redo_save_open(), which needs
// the command to be the newest undo step.
class TablesUndoWindowTest : public SurfaceInputTest {
protected:
    void SetUp() override {
        SurfaceInputTest::SetUp();
        start_with_plain_surface();
        // A failed ASSERT inside the call above leaves only that function, so the failure has to
        // be asked for here before the rest relies on a started window.
        if (HasFatalFailure()) return;
        ASSERT_TRUE(folder.isValid());
        state.settings.undo_depth_setting = 100;
        state.settings.save_on_exit = 1;
    }

    std::string path(const std::string& leaf) const { return from_qstring(folder.path()) + "/" + leaf; }

    // Layers 1..n with their sub-layers and a few settings away from the
    // defaults; a line on every sub-layer, and a group from the first layer
    // over the last ones.
    void layered_drawing() {
        // A scale of 0 gives the layer none of its own: its objects then follow the drawing scale,
        // which the scale test relies on for layer 1.
        struct Layer {
            const char* name;
            std::vector<const char*> subs;
            double scale;
            uint8_t visible, protect;
        };
        const Layer layers[] = {
            {"Rohbau", {"Wände", "Achsen"}, 0, 1, 0},
            {"Möbel", {"Tische", "Stühle", "Schränke"}, 50, 0, 0},
            {"Elektro", {"Leitungen", "Dosen"}, 20, 1, 1},
        };
        LayersPart& t = state.layers;
        // Names left from the drawing before would show up in tables_text() as further layers or
        // sub-layers, so all of them go before the three are written.
        for (int l = 1; l <= layer_count; ++l) {
            t.layer_names[size_t(l)].clear();
            for (std::string& s : t.sub_layer_names[size_t(l)]) s.clear();
        }
        for (size_t i = 0; i < std::size(layers); ++i) {
            const size_t l = i + 1;
            t.layer_names[l] = layers[i].name;
            t.layer_scales[l] = layers[i].scale;
            t.layer_visible[l] = layers[i].visible;
            t.layer_protect[l].fill(0);
            // Index 0 is the layer's own protection; sub-layers use their own number from 1 up, as
            // the names and the visibility do.
            t.layer_protect[l][0] = layers[i].protect;
            t.sub_layer_display_modes[l] = uint8_t(i % 3);
            for (size_t s = 0; s < layers[i].subs.size(); ++s) {
                t.sub_layer_names[l][s + 1] = layers[i].subs[s];
                // Alternates from hidden: sub-layer 1 gets 0, sub-layer 2 gets 1, sub-layer 3 gets
                // 0. Neighbours differ, so an entry put back into the wrong place is noticed.
                t.sub_layer_visible[l][s + 1] = uint8_t(s % 2);
            }
            t.layer_protect[l][2] = 1;  // sub-layer 2 protected on every layer
            // The last sub-layer of each layer: 2, 3 and 2.
            t.layer_active_sub_layer[l] = uint8_t(layers[i].subs.size());
        }
        t.layer_display_mode = 1;
        t.current_layer = 1;
        t.current_sub_layer = 2;
        {
            EditScope scope(EditKind::new_objects);
            // Counts on across the layers, so the seven lines stand side by side: the first starts
            // 10 right of the sheet's origin, the last 10 + 7 * 6 = 52.
            int k = 0;
            for (size_t i = 0; i < std::size(layers); ++i)
                for (size_t s = 0; s < layers[i].subs.size(); ++s, ++k) {
                    NewObjectAttributes a = line_in(0x112233);
                    a.layer = uint8_t(i + 1);
                    a.sub_layer = uint8_t(s + 1);
                    const double x = state.sheet.sheet_origin_x + 10 + 7 * k, y = state.sheet.sheet_origin_y + 20;
                    stamp_new_object(add_line_object(a, x, y, x + 5, y + 30));
                }
            state.attributes.next_group_name = "Gruppe";
            state.selection.selection_box = TBox{double(state.sheet.sheet_origin_x), 0, 100, 100};
            // What is added between the start and the end record belongs to the group. Its three
            // lines lie on sub-layer 1 of layers 1, 2 and 3, so deleting a layer reaches into a
            // group that also has lines elsewhere. The drawing then has ten lines and one group.
            stamp_new_object(insert_group_start(1, 1));
            NewObjectAttributes a = line_in(0x445566);
            for (uint8_t l = 1; l <= 3; ++l) {
                a.layer = l;
                a.sub_layer = 1;
                stamp_new_object(add_line_object(a, state.sheet.sheet_origin_x + 100, state.sheet.sheet_origin_y + 10 * l,
                                                 state.sheet.sheet_origin_x + 140, state.sheet.sheet_origin_y + 10 * l));
            }
            stamp_new_object(insert_group_end());
        }
        // The tables were written directly, past any command, so the boxes must be filled again
        // before seen() reads them.
        refresh_layer_combo();
        refresh_sublayer_combo();
        window->Figurzeichnen();
        state.document.drawing_modified = 0;
    }

    // Flattens the tables into one line of text. With the settings of layered_drawing(), layer 2
    // ends in "v0 p0 a3 m1: Tische/v0p0 Stühle/v1p1 Schränke/v0p0]".
    static std::string tables_text() {
        const DrawingTables d = take_drawing_tables();
        std::string s = "current " + std::to_string(d.head.current_layer) + "/" + std::to_string(d.head.current_sub_layer) +
                        " 1:" + std::to_string(d.head.drawing_scale) + " " + d.head.display_unit_name + " sheet " +
                        std::to_string(d.head.sheet_width) + "x" + std::to_string(d.head.sheet_height);
        for (int l = 1; l <= layer_count; ++l) {
            const LayerSlot& e = d.layers[size_t(l)];
            // An unnamed layer counts as absent; whatever settings its slot still holds are not
            // compared.
            if (e.name.empty()) continue;
            s += " [" + std::to_string(l) + " " + e.name + " 1:" + std::to_string(e.scale) + " v" +
                 std::to_string(e.visible) + " p" + std::to_string(e.protect[0]) + " a" +
                 std::to_string(e.active_sub_layer) + " m" + std::to_string(e.sub_layer_display_mode) + ":";
            // Stops at the first empty name, so a gap left amid the sub-layers would hide those
            // behind it and make the text differ.
            for (int k = 1; k <= sub_layer_count && !e.sub_names[size_t(k)].empty(); ++k)
                s += " " + e.sub_names[size_t(k)] + "/v" + std::to_string(e.sub_visible[size_t(k)]) + "p" +
                     std::to_string(e.protect[size_t(k)]);
            s += "]";
        }
        return s;
    }
    // A box that is not found gives an empty list, the same as a box without entries. The index
    // after "@" counts from 0.
    static std::vector<std::string> items(const char* box) {
        std::vector<std::string> out;
        auto* b = Fenster->findChild<QComboBox*>(box);
        if (!b) return out;
        for (int i = 0; i < b->count(); ++i) out.push_back(from_qstring(b->itemText(i)));
        if (b->count() > 0) out.push_back("@" + std::to_string(b->currentIndex()));
        return out;
    }
    static Seen seen() {
        Seen s;
        s.tables = tables_text();
        for (int32_t p = 1; p <= store.object_count; ++p) {
            // Records that are no longer live keep their position in the store, so they have to be
            // passed over.
            if (!is_object_live(p)) continue;
            if (get_object_kind(p) == kind_group_start) ++s.groups;
            if (get_object_kind(p) != kind_line) continue;
            const TLineData* r = record_at<TLineData>(p);
            // Rounded as a file keeps them.
            const auto mm = [](double v) { return std::round(v * 1e4) / 1e4; };
            // Layer or sub-layer 0 is taken as 1, so a line stored with 0 equals the same line
            // stored with 1.
            s.lines.emplace_back(mm(r->x1), mm(r->y1), mm(r->x2), mm(r->y2), std::max(1, int(r->layer)),
                                 std::max(1, int(r->sub_layer)));
        }
        std::sort(s.lines.begin(), s.lines.end());
        s.layer_box = items("ComboBox5");
        s.sub_layer_box = items("ComboBox8");
        return s;
    }

    void key(Qt::Key k, Qt::KeyboardModifiers m = Qt::ControlModifier) {
        // The main window is active again once a dialog closed, as the
        // desktop makes it (the offscreen platform leaves that to us).
        QApplication::setActiveWindow(window.get());
        // As with a real keyboard, the key goes to the widget with the focus, and to the window
        // only if there is none.
        QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : window.get();
        QKeyEvent press(QEvent::KeyPress, k, m);
        // sendEvent handles the event before it returns, so the event may live on the stack;
        // postEvent would take ownership of it.
        QCoreApplication::sendEvent(target, &press);
        QKeyEvent release(QEvent::KeyRelease, k, m);
        QCoreApplication::sendEvent(target, &release);
        settle();
    }
    void trigger(const char* name) {
        QAction* a = window->action(name);
        ASSERT_NE(a, nullptr) << name;
        // Brings the enabled states up to date first. Triggering a disabled action does nothing,
        // so without the check below a command that never ran could go unnoticed.
        command_state_pass();
        ASSERT_TRUE(a->isEnabled()) << name;
        a->trigger();
        settle();
    }

    // Ctrl+Z brings back `before`, Ctrl+Y `after`, Ctrl+Z `before` again;
    // saved and opened, the drawing is `before` still.
    void undo_redo_save_open(const Seen& before, const Seen& after, const std::string& file) {
        // A command that changed nothing would pass every comparison below.
        ASSERT_NE(before, after);
        EXPECT_EQ(seen(), after);
        check_store_integrity();
        EXPECT_EQ(state.ops.store_defect_reported, 0);
        key(Qt::Key_Z);
        EXPECT_EQ(seen(), before) << "undo";
        expect_no_litter("undo");
        key(Qt::Key_Y);
        EXPECT_EQ(seen(), after) << "redo";
        // The second undo shows that the redo left the step usable, and it leaves `before` in
        // place for the save.
        key(Qt::Key_Z);
        EXPECT_EQ(seen(), before) << "undo again";
        check_store_integrity();
        EXPECT_EQ(state.ops.store_defect_reported, 0);
        // The answer must be ready before the command, since the file dialog comes up inside
        // trigger().
        script_file_dialog_answers({path(file)});
        trigger("Sichernunter1");
        take_file_dialog_requests();
        EXPECT_EQ(state.document.drawing_modified, 0);
        // Empties the drawing between save and open, so what is compared below comes from the file
        // and not from memory.
        trigger("Neu1");
        script_file_dialog_answers({path(file)});
        trigger("ffnen1");
        take_file_dialog_requests();
        EXPECT_EQ(seen(), before) << "saved and opened";
        // Covers messages from before this call too, so a caller whose command asks a question
        // takes that message first.
        EXPECT_TRUE(take_shown_messages().empty());
    }

    QTemporaryDir folder;
};

// Deleting the last named layer, a layer amid others, sub-layer 2 amid
// others and the first sub-layer of the last layer.
TEST_F(TablesUndoWindowTest, UndoOfALayerOrSubLayerDeletionBringsBackItsEntryWithItsObjects) {
    struct Case {
        const char* name;
        // Made current before the command, which acts on the current entry. Of the ten lines,
        // layer 3 holds three, layer 2 four, sub-layer 2 of layer 2 one, and sub-layer 1 of layer
        // 3 two.
        uint8_t layer, sub_layer;
        const char* command;
    };
    const Case cases[] = {
        {"the last named layer", 3, 1, "AktuelleEbenelschen1"},
        {"a layer amid others", 2, 3, "AktuelleEbenelschen1"},
        {"sub-layer 2", 2, 2, "AktuelleUnterebenelschen1"},
        {"sub-layer 1 of the last layer", 3, 1, "AktuelleUnterebenelschen1"},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        trigger("Neu1");
        layered_drawing();
        // The layer first, since the sub-layer number is meant within the current layer.
        PlanteilaktivierenClick(c.layer);
        folieaktivierenClick(c.sub_layer);
        settle();
        const Seen before = seen();
        const int8_t step = store.undo_step_current;
        script_message_answers({MessageResult::Yes});
        trigger(c.command);
        EXPECT_EQ(take_shown_messages().size(), 1u);
        // Tables and objects share this step; with two, a single Ctrl+Z would bring back only part
        // of `before`.
        EXPECT_EQ(store.undo_step_current, step + 1) << "one step";
        const Seen after = seen();
        EXPECT_LT(after.lines.size(), before.lines.size());
        undo_redo_save_open(before, after, "ebenen" + std::to_string(++n) + ".ZKZ");
        if (HasFatalFailure()) return;
    }
}

// The scale of "Zeichnungsoptionen" with its rescaling, and a unit and a
// sheet changed in the same OK: one step. A line of 1414 mm at 1:100 stays
// 1414 mm at 1:50; undo gives 1:100 back with the line as it was.
TEST_F(TablesUndoWindowTest, UndoOfAScaleChangeBringsBackScaleUnitSheetAndSizesAsOneStep) {
    trigger("Neu1");
    layered_drawing();
    state.sheet.drawing_scale = 100;
    set_unit(1, "mm", 1);
    {
        EditScope scope(EditKind::new_objects);
        NewObjectAttributes a = line_in(0);
        a.layer = 1;
        a.sub_layer = 1;
        stamp_new_object(add_line_object(a, state.sheet.sheet_origin_x + 10, state.sheet.sheet_origin_y + 10,
                                         state.sheet.sheet_origin_x + 20, state.sheet.sheet_origin_y + 20));
    }
    // Only the line added above has equal width and height; those of layered_drawing() measure 5
    // by 30 or 40 by 0. If the rescaling bent it, the result would be 0 and the check would fail.
    const auto real_length_of_longest_diagonal = [] {
        double best = 0;
        for (int32_t p = 1; p <= store.object_count; ++p) {
            if (!is_object_live(p) || get_object_kind(p) != kind_line) continue;
            const TLineData* r = record_at<TLineData>(p);
            if (r->x2 - r->x1 == r->y2 - r->y1)
                best = std::max(best, std::hypot(r->x2 - r->x1, r->y2 - r->y1) * layer_scale_or_drawing(r->layer));
        }
        return best;
    };
    EXPECT_NEAR(real_length_of_longest_diagonal(), 1414.2136, 1e-3);
    const Seen before = seen();
    const int8_t step = store.undo_step_current;
    // Set up before the command, because the dialog is open while trigger() runs. The OK click
    // comes last, after all three choices.
    on_dialog([](QWidget* d) {
        d->findChild<QRadioButton*>("RadioButton2")->click();  // 1:50
        d->findChild<QRadioButton*>("RadioGroup1_1")->click();  // cm
        d->findChild<QRadioButton*>("RadioButton8")->click();  // A3 quer
        d->findChild<QAbstractButton*>("Button1")->click();
    });
    trigger("Projektoptionen1");
    EXPECT_EQ(store.undo_step_current, step + 1) << "one step";
    EXPECT_EQ(state.sheet.drawing_scale, 50);
    EXPECT_EQ(state.sheet.display_unit_name, "cm");
    // The 14.14 mm on the sheet must have become 28.28 mm, as 28.28 * 50 gives the same 1414 mm.
    EXPECT_NEAR(real_length_of_longest_diagonal(), 1414.2136, 1e-3);
    const Seen after = seen();
    undo_redo_save_open(before, after, "massstab.ZKZ");
    EXPECT_EQ(state.sheet.drawing_scale, 100);
    EXPECT_NEAR(real_length_of_longest_diagonal(), 1414.2136, 1e-3);
}

// A DXF import brings a layer named after the file, its CAD layers as
// sub-layers, makes it current and lists it; undo takes all of it back
// with the objects, redo brings both.
TEST_F(TablesUndoWindowTest, UndoOfADxfImportTakesBackItsLayersAndRedoBringsThem) {
    const std::string dxf = path("drei.dxf");
    {
        QFile f(to_qstring(dxf));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // Three horizontal lines of length 100 at heights 0, 10 and 20. Each names its CAD layer
        // only in its own group 8, as the file has no layer table.
        f.write("0\nSECTION\n2\nENTITIES\n"
                "0\nLINE\n8\nWand\n10\n0\n20\n0\n11\n100\n21\n0\n"
                "0\nLINE\n8\nTisch\n10\n0\n20\n10\n11\n100\n21\n10\n"
                "0\nLINE\n8\nTuer\n10\n0\n20\n20\n11\n100\n21\n20\n"
                "0\nENDSEC\n0\nEOF\n");
    }
    trigger("Neu1");
    layered_drawing();
    // Away from the first layer, so the undo has to bring back 2/3 and not merely a default.
    PlanteilaktivierenClick(2);
    folieaktivierenClick(3);
    settle();
    const Seen before = seen();
    // Both rounds start from the same `before`: the first ends with an undo, and the second must
    // find layer 4 free again and give the same result.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round == 0 ? "first import" : "the import again after its undo");
        const int8_t step = store.undo_step_current;
        // The scale dialog: factor 1, the layer's scale 1:25.
        bool shown = false;
        QTimer poll;
        poll.setInterval(5);
        QObject::connect(&poll, &QTimer::timeout, [&] {
            // The timer keeps firing while the dialog is open; `shown` lets the clicks happen
            // once.
            if (shown || !importformat->isVisible()) return;
            shown = true;
            importformat->factor_buttons[3]->click();
            importformat->Planmass->setValue(25);
            importformat->BitBtn1->click();
        });
        poll.start();
        script_file_dialog_answers({dxf});
        trigger("DXFDWG1");
        poll.stop();
        take_file_dialog_requests();
        EXPECT_TRUE(shown);
        EXPECT_EQ(store.undo_step_current, step + 1) << "one step";
        // Layers 1 to 3 are named, so the import takes the next one.
        EXPECT_EQ(state.layers.layer_names[4], "drei.dxf");
        EXPECT_EQ(state.layers.current_layer, 4);
        EXPECT_EQ(state.layers.layer_scales[4], 25);
        EXPECT_EQ(items("ComboBox8"), (std::vector<std::string>{"Wand", "Tisch", "Tuer", "@2"}));
        const Seen after = seen();
        EXPECT_EQ(after.lines.size(), before.lines.size() + 3);
        if (round == 0) {
            key(Qt::Key_Z);
            EXPECT_EQ(seen(), before) << "undo";
            key(Qt::Key_Y);
            EXPECT_EQ(seen(), after) << "redo";
            key(Qt::Key_Z);
            EXPECT_EQ(seen(), before) << "undo again";
        } else {
            undo_redo_save_open(before, after, "import.ZKZ");
        }
    }
}

}  // namespace
}  // namespace zk::test
