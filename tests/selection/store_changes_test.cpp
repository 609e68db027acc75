// Every way the user changes the drawing, reached as the user reaches it (a
// menu row, a tool button, a control of the bars, a key, a context menu
// entry, a gesture on the surface): afterwards the drawing is modified, the
// change counter has moved, exactly one undo step holds the change and takes
// it back whole, and closing asks to save. What changes nothing marks
// nothing and opens no step. Each case starts from the same saved drawing,
// opened as the user opens it, with everything selected.
//
// Then the long edits: while a multiple copy runs, keys and clicks that
// arrive wait no turn inside its undo step (only Esc, which stops it).

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAbstractSlider>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QKeyEvent>
#include <QKeySequence>
#include <QMenu>
#include <QPointer>
#include <QMouseEvent>
#include <QPushButton>
#include <QToolButton>
#include <QTemporaryDir>
#include <QTimer>

#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "../mainwindow/surface_input_fixture.h"
#include "files/drawing_file_hooks.h"
#include "files/drawing_writer.h"
#include "mainwindow/command_enabling.h"
#include "mainwindow/context_menus.h"
#include "mainwindow/document_commands.h"
#include "mainwindow/help.h"
#include "mainwindow/main_menu.h"
#include "mainwindow/spin_edit.h"
#include "mainwindow/tool_dispatch.h"
#include "mainwindow/tool_palettes.h"
#include "model/edits/creators.h"
#include "model/edits/edit_scope.h"
#include "model/edits/undo.h"
#include "model/edits/undo_commands.h"
#include "model/geometry/view_transform.h"
#include "model/selection/extents.h"
#include "model/selection/selection.h"
#include "model/settings/message_texts.h"
#include "model/state/services.h"
#include "model/state/tool_numbers.h"
#include "model/store/accessors.h"
#include "model/store/attributes.h"
#include "model/store/object_store.h"
#include "platform/input_gate.h"
#include "selection/replace_properties_dialog.h"
#include "selection/text_properties_dialog.h"
#include "selection/transform_panels.h"
#include "view_lines.h"
#include "test_paths.h"

using namespace zk;

namespace {

// How the history moves with a change.
enum class Steps {
    one,      // one new step, which undo takes back whole
    history,  // undo and redo: the step moves
    none,     // kept by the drawing, not by the history (the fixed flags)
};

// The document rows own the flag themselves (new, open, close, save) or end
// the program.
bool document_row(const MenuCommand& c) { return c.menu && std::string(c.menu) == "Datei1"; }

// A row with neither menu entry nor shortcut is out of the user's reach.
bool reachable(const MenuCommand& c) { return c.menu || *c.shortcut; }

Steps steps_of(const std::string& name) {
    if (name == "Undo1" || name == "Redo1" || name == "ToolButton21" || name == "ToolButton22") return Steps::history;
    if (name == "Fixieren1" || name == "Fixierungaufheben1") return Steps::none;
    return Steps::one;
}

class StoreChangesTest : public test::SurfaceInputTest {
public:  // the cases' lambdas drive the fixture
    void SetUp() override {
        SurfaceInputTest::SetUp();
        start_with_plain_surface();
        if (HasFatalFailure()) return;
        state.settings.save_on_exit = 1;
        // No case compares the surface: the smallest window the bars allow,
        // its surface still above 400 x 300 pixels, makes every redraw of
        // the cases cheaper.
        window->resize(640, 480);
        settle();
        ASSERT_GT(zf->width(), 400);
        ASSERT_GT(zf->height(), 300);
        // The drawing of every kind with a duplicate line and circle, a guide
        // line, a filled transparent polygon and a fixed line, saved where
        // no save of the cases can reach the fixture.
        ASSERT_TRUE(folder.isValid());
        drawing = folder.path().toStdString() + "/alle.ZKZ";
        ASSERT_TRUE(open_drawing_by_name(*window, std::string(ZK_FIXTURES_DIR) + "/drawings/all_kinds.zkz"));
        {
            EditScope scope(EditKind::new_objects);
            for (int i = 0; i < 2; ++i) {
                stamp_new_object(test::add_view_line(0, 400, 400, 480, 430));
                stamp_new_object(test::add_view_arc(0, 600, 400, 30, 30, 0, 360, 0));
            }
            state.attributes.current_line_style = 55;
            stamp_new_object(test::add_view_line(0, 0, 500, 600, 500));
            state.attributes.current_line_style = -1;
            store.point_count = 0;
            for (TPointD p : {TPointD{700, 100}, TPointD{800, 100}, TPointD{750, 180}, TPointD{700, 100}})
                point_buffer_append(p.x, p.y);
            const int32_t filled = test::add_view_polygon();
            stamp_new_object(filled);
            set_shape_transparency(filled, 128);
            state.attributes.current_line_style = 1;
            stamp_new_object(test::add_view_line(0, visible_line[0].x(), visible_line[0].y(), visible_line[1].x(),
                                             visible_line[1].y()));
            stamp_new_object(test::add_view_line(0, 160, 130, 180, 140));  // inside the stretch window below
            const int32_t fixed = test::add_view_line(0, 50, 600, 90, 640);
            stamp_new_object(fixed);
            set_object_fixed(fixed, 1);
        }
        ASSERT_TRUE(write_drawing_file(drawing));
        dirty = true;
    }

    // The live objects as the drawing file holds them (at step 0 the writer
    // would write the dead ones too).
    static std::string objects_in_file() {
        EXPECT_GT(store.undo_step_current, 0);
        // Objects without a record (group ends) are written on the current
        // layer: the comparison holds it still. The writer's progress stays
        // off the window.
        const DrawingFileHooks hooks = drawing_file_hooks;
        drawing_file_hooks = DrawingFileHooks{};
        const uint8_t skip = state.ops.skip_preview_picture, layer = state.layers.current_layer,
                      sub_layer = state.layers.current_sub_layer;
        state.ops.skip_preview_picture = 1;
        state.layers.current_layer = state.layers.current_sub_layer = 1;
        int failed = 0;
        const std::string all = encode_drawing(failed);
        const int32_t count = store.object_count;
        store.object_count = 0;
        const std::string head = encode_drawing(failed);
        store.object_count = count;
        state.ops.skip_preview_picture = skip;
        state.layers.current_layer = layer;
        state.layers.current_sub_layer = sub_layer;
        drawing_file_hooks = hooks;
        EXPECT_EQ(all.compare(0, head.size() - 1, head, 0, head.size() - 1), 0);
        return all.substr(head.size() - 1) + layer_table();
    }

    // The layer table the file's head holds: a new or renamed layer changes
    // the drawing without touching an object.
    static std::string layer_table() {
        const LayersPart& t = state.layers;
        std::string s;
        for (size_t n = 1; n < t.layer_names.size(); ++n) {
            s += t.layer_names[n] + '|' + std::to_string(t.layer_scales[n]) + '|';
            for (const std::string& name : t.sub_layer_names[n]) s += name + ',';
            for (const auto p : t.layer_protect[n]) s += char('0' + p);
            s += '\n';
        }
        return s;
    }

    // The arrow tool with everything selected; after a case that changed
    // the drawing, the saved drawing opened again as the user opens it.
    void start_case() {
        if (QWidget* popup = QApplication::activePopupWidget()) popup->close();
        if (is_help_mode()) end_help_mode();
        cancel_open_transform_panel(true);
        if (state.selection.partial_move_mode) trigger("Verschiebenteilmarkierter1");
        if (state.ops.operation_busy || state.tool.tool_state != tool_select) pfeilaktiv();
        if (dirty || state.document.drawing_modified) {
            script_message_answers({MessageResult::No});  // the change of the case before goes
            script_file_dialog_answers({drawing});
            ffnen1Click(*window);
            ASSERT_EQ(state.document.drawing_modified, 0);
            ASSERT_EQ(window->drawing_file_name, drawing);
            dirty = false;
        }
        pfeilaktiv();
        select_all_unredrawn();
        command_state_pass();
        window->Timer1Timer();  // the press after the open dialog counts again
        QApplication::setActiveWindow(window.get());  // as after any dialog the case closed
        state.window.main_window_active = 1;
        take_shown_messages();
        take_file_dialog_requests();
    }

    // Everything selected as "Alles" leaves it (its frame shown, the arrow
    // tool), without its redraws of the whole drawing (one for the old
    // selection going, one for the new): no case here compares the surface,
    // and those redraws were the larger part of a case's time. The row
    // itself is one of the menu rows the table runs.
    static void select_all_unredrawn() {
        clr();
        deselect_all_quiet();
        select_all();
        compute_selection_extents();
        state.selection.stretch_window = state.selection.selection_box;
        state.view.partial_redraw_pending = 0;
        // What a redraw leaves: the frame drawn anew, no grip marks.
        state.selection.selection_frame_shown = 0;
        state.selection.grip_marks_shown = 0;
        if (state.selection.something_selected) Fenster->rahmenzeichnen();
        pfeilaktiv();
    }

    void run_row(const char* name) {
        const MenuCommand* c = find_menu_command(name);
        ASSERT_NE(c, nullptr) << name;
        run_menu_command(*window, *c);
    }

    // Runs `act` with the first dialog it opens handled by `fill` (without
    // one, confirmed as it stands); a dialog that stays open is cancelled,
    // then closed, and every popup menu is closed.
    static void with_dialogs(const std::function<void()>& act, const std::function<void(QWidget*)>& fill) {
        QTimer closer;
        std::map<QWidget*, int> seen;
        bool filled = false;
        QObject::connect(&closer, &QTimer::timeout, [&] {
            if (QWidget* popup = QApplication::activePopupWidget()) popup->close();
            QWidget* modal = QApplication::activeModalWidget();
            if (!modal) return;
            const int n = seen[modal]++;
            auto* dialog = qobject_cast<QDialog*>(modal);
            if (n == 0 && fill && !filled) {
                filled = true;
                fill(modal);
            } else if (dialog && n == 0) {
                dialog->accept();
            } else if (dialog && n < 3) {
                dialog->reject();
            } else {
                modal->close();
            }
        });
        closer.start(0);
        act();
        closer.stop();
    }

    // Runs one way of changing (or not changing) the drawing and checks the
    // rules above on what it did; `must_change`: the case is there to change
    // the drawing.
    void check(const std::string& what, const std::function<void()>& act, Steps steps = Steps::one,
               bool must_change = false, const std::function<void(QWidget*)>& fill = {},
               const std::function<void()>& prepare = {}) {
        SCOPED_TRACE(what);
        start_case();
        if (HasFatalFailure()) return;
        if (prepare) prepare();
        const std::string before = objects_in_file();
        const uint32_t changes = state.document.store_change_count;
        const int8_t current = store.undo_step_current, newest = store.undo_step_newest;
        with_dialogs(act, fill);
        QApplication::processEvents();
        const std::string after = objects_in_file();
        if (after == before) {
            EXPECT_FALSE(must_change) << "the case changed nothing";
            EXPECT_EQ(state.document.drawing_modified, 0) << "marked with nothing changed";
            EXPECT_EQ(state.document.store_change_count, changes) << "counted with nothing changed";
            EXPECT_EQ(store.undo_step_current, current) << "a step with nothing changed";
            EXPECT_EQ(store.undo_step_newest, newest) << "a step with nothing changed";
            if (state.document.drawing_modified || store.undo_step_current != current) dirty = true;
            return;
        }
        dirty = true;
        ++changes_seen;
        changed.insert(what);
        EXPECT_EQ(state.document.drawing_modified, 1) << "changed but not marked";
        EXPECT_NE(state.document.store_change_count, changes) << "changed but not counted";
        switch (steps) {
            case Steps::one:
                EXPECT_EQ(store.undo_step_current, current + 1) << "one step";
                EXPECT_EQ(store.undo_step_newest, current + 1) << "one step";
                break;
            case Steps::history: EXPECT_NE(store.undo_step_current, current); break;
            case Steps::none:
                EXPECT_EQ(store.undo_step_current, current);
                EXPECT_EQ(store.undo_step_newest, newest);
                break;
        }
        // Closing asks, and Cancel keeps the window open.
        script_message_answers({MessageResult::Cancel});
        take_shown_messages();
        EXPECT_FALSE(window->FormCloseQuery()) << "closed without asking";
        EXPECT_EQ(take_shown_messages(), std::vector<std::string>{system_texts.msg_save_drawing_question});
        if (steps == Steps::one && store.undo_step_current == current + 1) {
            undo_step();
            EXPECT_TRUE(objects_in_file() == before) << "undo takes the change back whole";
        }
    }

    void trigger(const char* name) {
        command_state_pass();
        QAction* a = window->action(name);
        ASSERT_NE(a, nullptr) << name;
        a->trigger();
    }
    void press(const char* name) {
        command_state_pass();
        auto* b = window->findChild<QAbstractButton*>(name);
        ASSERT_NE(b, nullptr) << name;
        b->click();
    }
    void click_at(QPoint p) { click(p); }
    void key(int k, Qt::KeyboardModifiers mods) {
        QWidget* focus = QApplication::focusWidget() ? QApplication::focusWidget() : window.get();
        QKeyEvent press(QEvent::KeyPress, k, mods);
        QCoreApplication::sendEvent(focus, &press);
        QKeyEvent release(QEvent::KeyRelease, k, mods);
        QCoreApplication::sendEvent(focus, &release);
    }
    // The view pixel of a drawing point.
    static QPoint at(double x, double y) {
        const TPointD p = current_view().pixel({x, y});
        return QPoint(int(std::lround(p.x)), int(std::lround(p.y)));
    }
    void drag(QPoint from, QPoint to, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        state.tool.ctrl_held = (mods & Qt::ControlModifier) ? 1 : 0;
        move(from);
        mouse(QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
        for (int i = 1; i <= 3; ++i) mouse(QEvent::MouseMove, from + (to - from) * i / 3, Qt::NoButton, Qt::LeftButton);
        mouse(QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton);
        state.tool.ctrl_held = 0;
    }
    void choose_tool(uint16_t tool) {
        for (const ToolButtonRow& r : tool_button_rows())
            if (r.tool == tool) {
                press(r.name);
                return;
            }
        FAIL() << "no button for tool " << tool;
    }

    template <class T>
    static T* child(QWidget* parent, const char* name) {
        T* w = parent->findChild<T*>(name);
        EXPECT_NE(w, nullptr) << name;
        return w;
    }
    static void type(QWidget* parent, const char* name, const char* text) {
        if (auto* f = child<TFSpinEdit>(parent, name)) f->setText(text);
    }
    // A dialog's number fields typed, then "OK" (BitBtn1).
    static std::function<void(QWidget*)> typed_then_ok(std::vector<std::pair<const char*, const char*>> fields) {
        return [fields](QWidget* d) {
            for (const auto& [name, text] : fields) type(d, name, text);
            press_in(d, "BitBtn1");
        };
    }
    static void press_in(QWidget* parent, const char* name) {
        if (auto* b = child<QAbstractButton>(parent, name)) b->click();
    }

    // A line where the surface shows it (view pixels of the opened drawing),
    // and a window over its first end and a short line beside that end.
    const QPoint visible_line[2] = {QPoint(150, 120), QPoint(250, 170)};
    const QPoint stretch_window[2] = {QPoint(140, 110), QPoint(200, 160)};

    // The visible line alone selected, its frame shown.
    void pick_visible_line() {
        run_row("Auswahlaufheben1");
        const TPointD a = current_view().drawing({double(visible_line[0].x()), double(visible_line[0].y())});
        for (int32_t p = 1; p <= store.object_count; ++p) {
            double x1, y1, x2, y2;
            if (is_object_live(p) && get_object_kind(p) == kind_line && get_line_points(p, x1, y1, x2, y2) &&
                std::abs(x1 - a.x) < 1e-6 && std::abs(y1 - a.y) < 1e-6)
                set_object_selected(p, 1);
        }
        compute_selection_extents();
        ASSERT_EQ(state.selection.something_selected, 1);
        window->rahmenzeichnen();
    }

    // With "Verschieben teilmarkierter Objekte" on, the window selects the
    // short line and marks the long one, whose first end lies in it.
    void select_with_stretch_window() {
        run_row("Auswahlaufheben1");
        if (!state.selection.partial_move_mode) trigger("Verschiebenteilmarkierter1");
        ASSERT_EQ(state.selection.partial_move_mode, 1);
        drag(stretch_window[0], stretch_window[1]);
        ASSERT_EQ(state.selection.something_selected, 1);
    }
    // The long line's ends, drawing units.
    TBox visible_line_now() const {
        const TPointD b = current_view().drawing({double(visible_line[1].x()), double(visible_line[1].y())});
        for (int32_t p = 1; p <= store.object_count; ++p) {
            TBox e{};
            if (is_object_live(p) && get_object_kind(p) == kind_line &&
                get_line_points(p, e.min_x, e.min_y, e.max_x, e.max_y) && std::abs(e.max_x - b.x) < 1e-6 &&
                std::abs(e.max_y - b.y) < 1e-6)
                return e;
        }
        ADD_FAILURE() << "the long line is gone";
        return {};
    }
    QTemporaryDir folder;
    std::string drawing;
    bool dirty = true;
    int changes_seen = 0;
    std::set<std::string> changed;  // the cases that changed the drawing
};

// The tables over every row run as slices (every n-th row), so that the
// slices spread over the test shards and no single one sets the run's length.
constexpr size_t slice_count = 4;

class StoreChangesSlice : public StoreChangesTest, public ::testing::WithParamInterface<size_t> {
public:
    // The slice takes the cases whose running number falls to it.
    bool mine(size_t& number) const { return number++ % slice_count == GetParam(); }
    // The window's controls fall to a slice by their name, so that a control
    // added to a bar moves no other control into another slice.
    bool mine(const std::string& name) const {
        uint32_t h = 2166136261u;
        for (const unsigned char c : name) h = (h ^ c) * 16777619u;
        return h % slice_count == GetParam();
    }
};

INSTANTIATE_TEST_SUITE_P(Slices, StoreChangesSlice, ::testing::Range<size_t>(0, slice_count));

TEST_P(StoreChangesSlice, EveryMenuRow) {
    size_t number = 0;
    for (const MenuCommand* c : main_menu_commands()) {
        if (document_row(*c) || !reachable(*c) || !mine(number)) continue;
        check(std::string("menu ") + c->name, [&] { trigger(c->name); }, steps_of(c->name));
    }
    EXPECT_GT(changes_seen, 15 / int(slice_count));  // more than 15 in all
}

TEST_P(StoreChangesSlice, EveryButtonAndBarControl) {
    std::vector<std::string> document_commands;
    for (const MenuCommand* c : main_menu_commands())
        if (document_row(*c)) document_commands.push_back(c->name);
    // A case may close a dialog for good and take its buttons with it.
    const QList<QAbstractButton*> buttons = window->findChildren<QAbstractButton*>();
    for (const QPointer<QAbstractButton>& b : std::vector<QPointer<QAbstractButton>>(buttons.begin(), buttons.end())) {
        if (!b) continue;
        QWidget* up = b;
        while (up && !qobject_cast<QDialog*>(up)) up = up->parentWidget();
        if (up) continue;
        const std::string name = b->objectName().toStdString();
        if (name.empty()) continue;
        bool document = false;
        for (const CommandButtonRow& r : command_button_rows())
            if (name == r.name && r.command)
                for (const std::string& command : document_commands) document = document || command == r.command;
        if (document || !mine(name)) continue;
        check("button " + name, [&] {
            command_state_pass();
            if (b->isEnabled()) b->click();
        }, steps_of(name));
    }
    for (QComboBox* box : window->findChildren<QComboBox*>()) {
        if (box->count() < 2 || !mine(box->objectName().toStdString())) continue;
        check("list " + box->objectName().toStdString(), [box] {
            const int i = (box->currentIndex() + 1) % box->count();
            box->setCurrentIndex(i);
            emit box->activated(i);
        });
    }
    for (QAbstractSlider* slider : window->findChildren<QAbstractSlider*>()) {
        if (!slider->objectName().startsWith("TrackBar") || !mine(slider->objectName().toStdString())) continue;
        check("slider " + slider->objectName().toStdString(), [slider] {
            slider->setValue(slider->value() == slider->maximum() ? slider->minimum() : slider->maximum());
        });
    }
    EXPECT_GT(changes_seen, 3 / int(slice_count));  // more than 3 in all
}

TEST_P(StoreChangesSlice, EveryKey) {
    size_t number = 0;
    std::set<std::string> ran;
    std::vector<QKeySequence> document_keys;
    for (const MenuCommand* c : main_menu_commands())
        if (document_row(*c) && *c->shortcut) document_keys.emplace_back(QString::fromUtf8(c->shortcut));
    std::vector<int> keys = {Qt::Key_Delete, Qt::Key_Backspace, Qt::Key_Insert, Qt::Key_Return, Qt::Key_Space,
                             Qt::Key_Escape, Qt::Key_Tab,       Qt::Key_Left,   Qt::Key_Right,  Qt::Key_Up,
                             Qt::Key_Down,   Qt::Key_PageUp,    Qt::Key_PageDown, Qt::Key_Home, Qt::Key_End,
                             Qt::Key_Plus,   Qt::Key_Minus};
    for (int k = Qt::Key_F1; k <= Qt::Key_F12; ++k) keys.push_back(k);
    for (int k = Qt::Key_A; k <= Qt::Key_Z; ++k) keys.push_back(k);
    for (int k = Qt::Key_0; k <= Qt::Key_9; ++k) keys.push_back(k);
    const Qt::KeyboardModifiers modifiers[] = {Qt::NoModifier, Qt::ControlModifier, Qt::ShiftModifier,
                                               Qt::AltModifier, Qt::ControlModifier | Qt::ShiftModifier};
    for (Qt::KeyboardModifiers mods : modifiers)
        for (int k : keys) {
            const QKeySequence sequence(QKeyCombination(mods, Qt::Key(k)));
            bool document = false;
            for (const QKeySequence& d : document_keys) document = document || d == sequence;
            if (document || !mine(number)) continue;
            const std::string name = sequence.toString().toStdString();
            ran.insert(name);
            check("key " + name, [&] { key(k, mods); },
                  name == "Ctrl+Z" || name == "Ctrl+Y" ? Steps::history : Steps::one);
        }
    // Del, Ctrl+D and Ctrl+G at least change the drawing, in whichever slice they fall.
    for (const std::string name : {"Del", "Ctrl+D", "Ctrl+G"})
        if (ran.count(name)) {
            EXPECT_TRUE(changed.count("key " + name)) << name;
        }
}

// The commands whose change needs more than the drawing with everything
// selected: each is there to change it.
TEST_F(StoreChangesTest, CommandsWithTheirInput) {
    const auto select_only = [](TObjectKind kind) {
        deselect_all_quiet();
        for (int32_t p = 1; p <= store.object_count; ++p)
            if (is_object_live(p) && get_object_kind(p) == kind) {
                set_object_selected(p, 1);
                break;
            }
        compute_selection_extents();
    };
    // The group and the objects after it selected: the group is picked
    // first among several items, as the menu's entry wants.
    const auto group_picked = [] {
        bool from_group = false;
        for (int32_t p = 1; p <= store.object_count; ++p) {
            from_group = from_group || get_object_kind(p) == kind_group_start;
            set_object_selected(p, from_group && is_object_live(p) ? 1 : 0);
        }
        compute_selection_extents();
    };
    struct Case {
        const char* what;
        std::function<void(StoreChangesTest&)> act;
        std::function<void(QWidget*)> fill;
        Steps steps = Steps::one;
        std::function<void(StoreChangesTest&)> prepare = {};
    };
    const Case cases[] = {
        {"Linear1", [](StoreChangesTest& t) { t.trigger("Linear1"); },
         typed_then_ok({{"edit1", "3"}, {"edit2", "10"}, {"edit3", "5"}})},
        {"Matrix1", [](StoreChangesTest& t) { t.trigger("Matrix1"); },
         typed_then_ok({{"edit1", "2"}, {"edit2", "10"}, {"edit3", "1"}, {"edit4", "20"}})},
        {"Radial1", [](StoreChangesTest& t) { t.trigger("Radial1"); }, typed_then_ok({{"edit1", "3"}})},
        {"Rotation1", [](StoreChangesTest& t) { t.trigger("Rotation1"); }, typed_then_ok({{"edit1", "2"}})},
        {"DoppeltenLinien1", [](StoreChangesTest& t) {
             script_message_answers({MessageResult::Yes});
             t.trigger("DoppeltenLinien1");
         }, [](QWidget* d) { press_in(d, "BitBtn1"); }},
        {"DoppeltenKreiseEllipsen1", [](StoreChangesTest& t) {
             script_message_answers({MessageResult::Yes});
             t.trigger("DoppeltenKreiseEllipsen1");
         }, [](QWidget* d) { press_in(d, "BitBtn1"); }},
        {"Gruppeauflsen1", [group_picked](StoreChangesTest& t) {
             group_picked();
             t.trigger("Gruppeauflsen1");
         }, {}},
        {"Nachvornebringen1", [select_only](StoreChangesTest& t) {
             select_only(kind_line);
             t.trigger("Nachvornebringen1");
         }, {}},
        {"Nachhintenbringen1", [select_only](StoreChangesTest& t) {
             select_only(kind_flowing_text);
             t.trigger("Nachhintenbringen1");
         }, {}},
        {"Kopieren5", [](StoreChangesTest& t) {
             t.trigger("Verschiebenteilmarkierter1");
             t.trigger("Kopieren5");
         }, {}},
        {"Fixierungaufheben1", [](StoreChangesTest& t) { t.trigger("Fixierungaufheben1"); }, {}, Steps::none},
        {"Eigenschaftenersetzen1", [](StoreChangesTest& t) { t.trigger("Eigenschaftenersetzen1"); },
         [](QWidget* d) {
             auto* f = static_cast<TEigenschaftendialog*>(d);
             f->ComboBox1->setCurrentIndex(0);
             f->ComboBox2->setCurrentIndex(5);
             f->ComboBox3->setCurrentIndex(f->ComboBox3->findText("Linien"));
             f->CheckBox4->setChecked(true);
             f->BitBtn2->click();
         }},
        {"Texteigenschaften1", [](StoreChangesTest& t) { t.trigger("Texteigenschaften1"); },
         [](QWidget* d) {
             auto* f = static_cast<TTextEigenschaften*>(d);
             f->SpeedButton6->click();  // right
             f->CheckBox2->setChecked(true);
             f->BitBtn1->click();
         }},
        {"Drehpanel1", [](StoreChangesTest& t) {
             t.trigger("Drehpanel1");
             type(Fenster, "FSpinEdit11", "90");
             t.press("SpeedButton23");
         }, {}},
        {"Verschiebenpanel1", [](StoreChangesTest& t) {
             t.trigger("Verschiebenpanel1");
             type(Fenster, "FSpinEdit12", "5");
             t.press("SpeedButton25");
         }, {}},
        {"Skalierenpanel1", [](StoreChangesTest& t) {
             t.trigger("Skalierenpanel1");
             type(Fenster, "FSpinEdit14", "200");
             t.press("SpeedButton27");
         }, {}},
        {"Spiegelnpanel1", [](StoreChangesTest& t) {
             t.trigger("Spiegelnpanel1");
             // The axis: the left edge.
             QWidget* chooser = Fenster->findChild<QWidget*>("Image17");
             ASSERT_NE(chooser, nullptr);
             QMouseEvent e(QEvent::MouseButtonPress, QPointF(2, 13), QPointF(2, 13), Qt::LeftButton, Qt::LeftButton,
                           Qt::NoModifier);
             QCoreApplication::sendEvent(chooser, &e);
             t.press("SpeedButton29");
         }, {}},
        // A delete, as if saved afterwards: its undo and redo change the saved drawing.
        {"Undo1 after a delete", [](StoreChangesTest& t) { t.trigger("Undo1"); }, {}, Steps::history,
         [](StoreChangesTest& t) {
             t.trigger("MarkiertenBereich1");
             state.document.drawing_modified = 0;
         }},
        {"Redo1 after an undo", [](StoreChangesTest& t) { t.trigger("Redo1"); }, {}, Steps::history,
         [](StoreChangesTest& t) {
             t.trigger("MarkiertenBereich1");
             t.trigger("Undo1");
             state.document.drawing_modified = 0;
         }},
    };
    for (const Case& c : cases)
        check(std::string("with input ") + c.what, [&] { c.act(*this); }, c.steps, true, c.fill,
              c.prepare ? std::function<void()>([&] { c.prepare(*this); }) : std::function<void()>());
}

TEST_F(StoreChangesTest, EveryContextMenuEntry) {
    for (QMenu* menu : {context_menus.Kontextmenu.data(), context_menus.Kontextmenu2.data(),
                        context_menus.bereichpopup.data()}) {
        ASSERT_NE(menu, nullptr);
        for (QAction* a : menu->actions()) {
            if (a->isSeparator() || a->objectName().isEmpty()) continue;
            const std::string name = a->objectName().toStdString();
            check("context " + name, [a] { a->trigger(); });
        }
    }
}

// Gestures of the arrow tool and the drawing tools.
TEST_F(StoreChangesTest, Gestures) {
    struct Case {
        const char* what;
        std::function<void(StoreChangesTest&)> act;
    };
    const auto pick = [](StoreChangesTest& t) { t.pick_visible_line(); };
    const auto centre = [] {
        const TBox& b = state.selection.selection_box;
        return at((b.min_x + b.max_x) / 2, (b.min_y + b.max_y) / 2);
    };
    const Case cases[] = {
        {"drag the selection", [=](StoreChangesTest& t) {
             pick(t);
             t.drag(centre(), centre() + QPoint(40, 20));
         }},
        {"Ctrl-drag a copy", [=](StoreChangesTest& t) {
             pick(t);
             t.drag(centre(), centre() + QPoint(40, 20), Qt::ControlModifier);
         }},
        {"Ctrl-drag a copy with partly marked objects", [](StoreChangesTest& t) {
             t.select_with_stretch_window();
             const QPoint inside = (t.stretch_window[0] + t.stretch_window[1]) / 2;
             t.drag(inside, inside + QPoint(0, 40), Qt::ControlModifier);
         }},
        {"drag with partly marked objects", [](StoreChangesTest& t) {
             t.select_with_stretch_window();
             const QPoint inside = (t.stretch_window[0] + t.stretch_window[1]) / 2;
             t.drag(inside, inside + QPoint(0, 40));
         }},
        {"drag a grip", [=](StoreChangesTest& t) {
             pick(t);
             const TBox& b = state.selection.selection_box;
             t.drag(at(b.max_x, b.max_y), at(b.max_x, b.max_y) + QPoint(30, 30));
         }},
        {"a line", [](StoreChangesTest& t) {
             t.choose_tool(tool_line);
             t.click_at(QPoint(60, 220));
             t.click_at(QPoint(160, 260));
         }},
        {"a rectangle", [](StoreChangesTest& t) {
             t.choose_tool(tool_rectangle);
             t.click_at(QPoint(60, 220));
             t.click_at(QPoint(160, 260));
         }},
        {"a circle", [](StoreChangesTest& t) {
             t.choose_tool(tool_circle_centre_radius);
             t.click_at(QPoint(100, 240));
             t.click_at(QPoint(130, 240));
         }},
    };
    for (const Case& c : cases) check(std::string("gesture ") + c.what, [&] { c.act(*this); }, Steps::one, true);
}

// A Ctrl-drag with "Verschieben teilmarkierter Objekte" copies the selection
// and stretches the partly marked originals; undo takes both back.
TEST_F(StoreChangesTest, UndoOfACtrlDragCopyWithPartlyMarkedObjectsRestoresTheStretchedOriginals) {
    start_case();
    ASSERT_FALSE(HasFatalFailure());
    select_with_stretch_window();
    ASSERT_FALSE(HasFatalFailure());
    const TBox before = visible_line_now();
    const int8_t step = store.undo_step_current;
    const QPoint inside = (stretch_window[0] + stretch_window[1]) / 2;
    drag(inside, inside + QPoint(0, 40), Qt::ControlModifier);
    const TBox stretched = visible_line_now();
    EXPECT_EQ(stretched.min_x, before.min_x);
    EXPECT_NEAR(stretched.min_y, before.min_y + current_view().units(40), 1e-6) << "the end in the window moved";
    EXPECT_EQ(stretched.max_y, before.max_y) << "the end outside stayed";
    EXPECT_EQ(store.undo_step_current, step + 1);
    trigger("Undo1");
    const TBox back = visible_line_now();
    EXPECT_EQ(back.min_y, before.min_y) << "undo leaves the original stretched";
    EXPECT_EQ(back.max_y, before.max_y);
}

// The user's complaint: a saved drawing, Ctrl+A, Del, close: the question
// comes, and Cancel keeps the drawing with the delete.
TEST_F(StoreChangesTest, SelectAllDeleteCloseAsksToSave) {
    start_case();
    ASSERT_FALSE(HasFatalFailure());
    const int32_t live_before = [] {
        int32_t n = 0;
        for (int32_t p = 1; p <= store.object_count; ++p) n += is_object_live(p);
        return n;
    }();
    ASSERT_GT(live_before, 5);
    key(Qt::Key_A, Qt::ControlModifier);
    key(Qt::Key_Delete, Qt::NoModifier);
    int32_t live = 0;
    for (int32_t p = 1; p <= store.object_count; ++p) live += is_object_live(p);
    EXPECT_LT(live, live_before);
    script_message_answers({MessageResult::Cancel});
    EXPECT_FALSE(window->close());
    EXPECT_EQ(take_shown_messages(), std::vector<std::string>{system_texts.msg_save_drawing_question});
    EXPECT_TRUE(window->isVisible());
}

// ---- long edits

// A linear copy of the visible line, 20 copies; `arriving` runs when the copy
// first lets the window messages run, as keys and clicks the user sends
// meanwhile arrive then.
void copy_twenty_while(StoreChangesTest& t, const std::function<void()>& arriving) {
    const auto run_messages = services.process_events;
    bool arrived = false;
    services.process_events = [&] {
        if (!arrived) {
            arrived = true;
            // The window is active again once the copies dialog has gone.
            QApplication::setActiveWindow(Fenster);
            arriving();
        }
        run_messages();
    };
    StoreChangesTest::with_dialogs([&] { t.trigger("Linear1"); },
                                   StoreChangesTest::typed_then_ok({{"edit1", "20"}, {"edit2", "10"}, {"edit3", "0"}}));
    services.process_events = run_messages;
    EXPECT_TRUE(arrived);
}

int live_objects() {
    int n = 0;
    for (int32_t p = 1; p <= store.object_count; ++p) n += is_object_live(p);
    return n;
}

// Keys, shortcuts and clicks that arrive while a multiple copy runs start
// nothing inside its undo step (an undo there would stamp the rest of the
// copies into the step before); Esc stops the copy. Either way the copy is
// one step that undo takes back whole.
TEST_F(StoreChangesTest, WhileALongCopyRunsOnlyEscIsTaken) {
    // Keys go to the drawing surface, where the user works.
    const auto post_key = [this](int k, Qt::KeyboardModifiers mods) {
        QCoreApplication::postEvent(zf, new QKeyEvent(QEvent::KeyPress, k, mods));
        QCoreApplication::postEvent(zf, new QKeyEvent(QEvent::KeyRelease, k, mods));
    };
    const auto post_click = [](const char* button) {
        QWidget* b = Fenster->findChild<QWidget*>(button);
        ASSERT_NE(b, nullptr) << button;
        const QPointF at(b->width() / 2.0, b->height() / 2.0);
        QCoreApplication::postEvent(b, new QMouseEvent(QEvent::MouseButtonPress, at, b->mapToGlobal(at),
                                                       Qt::LeftButton, Qt::LeftButton, Qt::NoModifier));
        QCoreApplication::postEvent(b, new QMouseEvent(QEvent::MouseButtonRelease, at, b->mapToGlobal(at),
                                                       Qt::LeftButton, Qt::NoButton, Qt::NoModifier));
    };
    struct Case {
        const char* what;
        std::function<void()> arriving;
        bool stops;
    };
    const Case cases[] = {
        {"a queued Ctrl+Z", [&] { post_key(Qt::Key_Z, Qt::ControlModifier); }, false},
        {"Del", [&] { post_key(Qt::Key_Delete, Qt::NoModifier); }, false},
        {"Ctrl+D, a second copy", [&] { post_key(Qt::Key_D, Qt::ControlModifier); }, false},
        {"a click on the delete button", [&] { post_click("Toolbutton144"); }, false},
        {"a click on the undo button", [&] { post_click("ToolButton21"); }, false},
        {"Esc", [&] { post_key(Qt::Key_Escape, Qt::NoModifier); }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        dirty = true;
        start_case();
        ASSERT_FALSE(HasFatalFailure());
        // A step before the copy that an undo inside it would take back.
        trigger("LschenallerKreiseEllipsen1");
        ASSERT_EQ(state.document.drawing_modified, 1);
        pick_visible_line();
        ASSERT_FALSE(HasFatalFailure());
        const std::string before = objects_in_file();
        const int live = live_objects();
        const int8_t step = store.undo_step_current;
        copy_twenty_while(*this, c.arriving);
        QApplication::processEvents();  // what arrived runs now or never, but after the copy
        EXPECT_FALSE(input_gate_open());
        EXPECT_EQ(state.ops.operation_busy, 0);
        const int made = live_objects() - live;
        if (c.stops) {
            EXPECT_GT(made, 0);
            EXPECT_LT(made, 20) << "Esc stops the copy";
        } else if (store.undo_step_current == step + 1) {
            EXPECT_EQ(made, 20);
        }
        // What arrived may have run after the copy (a step of its own); the
        // copy's step is whole.
        while (store.undo_step_current > step + 1) trigger("Undo1");
        EXPECT_EQ(store.undo_step_current, step + 1);
        EXPECT_EQ(live_objects() - live, c.stops ? made : 20);
        trigger("Undo1");
        EXPECT_TRUE(objects_in_file() == before) << "undo takes the copy back whole";
    }
}

}  // namespace
