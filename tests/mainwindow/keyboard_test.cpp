// Keys of the main window: Esc ends or discards constructions, Enter
// confirms the coordinate panel, scroll, zoom and layer keys act only while
// the dummy holds the focus, and the modifier flags.

#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScrollBar>
#include <QLineEdit>
#include <QWidget>

#include "dispatch_test_support.h"
#include "mainwindow/command_guard.h"
#include "mainwindow/status_bar.h"
#include "mainwindow/tool_dispatch.h"
#include "model/edits/creators.h"
#include "model/edits/undo.h"
#include "model/state/services.h"
#include "model/state/state.h"
#include "platform/diagnostics.h"
#include "platform/message.h"
#include "view_lines.h"

#include <QLabel>

using namespace zk;
using zk::test::DispatchTest;
using zk::test::FamilyCall;

namespace {

constexpr ToolFamilyId E = ToolFamilyId::element, S = ToolFamilyId::shape, Sel = ToolFamilyId::select,
                       Me = ToolFamilyId::measure, Mac = ToolFamilyId::macro;

class KeyboardTest : public DispatchTest {
protected:
    void SetUp() override {
        DispatchTest::SetUp();
        root = std::make_unique<QWidget>();
        root->setObjectName("Fenster");
        root->resize(400, 300);
        other = new QLineEdit(root.get());
        other->setObjectName("ComboBox6");
        // The window's scroll bars, far from their ends: the scroll keys move them.
        for (const char* name : {"hscrollbar", "vscrollbar"}) {
            auto* bar = new QScrollBar(root.get());
            bar->setObjectName(name);
            bar->setRange(-100000, 100000);
            bar->setValue(0);
        }
        install_keyboard(root.get());
        root->show();
        QApplication::setActiveWindow(root.get());
        setdummyfocus();
    }
    void TearDown() override {
        uninstall_keyboard();
        root.reset();
        DispatchTest::TearDown();
    }

    bool key(uint16_t vk, ShiftState shift = 0) { return FormKeyDown(vk, shift); }

    // How far the scroll bars moved since the last call.
    std::pair<int32_t, int32_t> scrolled() {
        const int h = root->findChild<QScrollBar*>("hscrollbar")->value();
        const int v = root->findChild<QScrollBar*>("vscrollbar")->value();
        const std::pair<int32_t, int32_t> step{h - scroll_bars_at.first, v - scroll_bars_at.second};
        scroll_bars_at = {h, v};
        return step;
    }
    void remove_scroll_bars() {
        delete root->findChild<QScrollBar*>("hscrollbar");
        delete root->findChild<QScrollBar*>("vscrollbar");
    }

    std::unique_ptr<QWidget> root;
    QLineEdit* other = nullptr;
    std::pair<int32_t, int32_t> scroll_bars_at{0, 0};
};

TEST_F(KeyboardTest, EscDiscardsOrEndsTheConstructionByTheTable) {
    struct Case {
        uint16_t tool;
        int phase;
        std::vector<FamilyCall> calls;
        uint16_t tool_after;
    };
    const std::vector<Case> cases = {
        // A polyline in phase 2 is discarded; the tool stays in phase 1.
        {8, 2, {{E, "clear", 0, 0, 0, 8, 0}}, 8},
        // An open spline, a filled polygon and a spline area are completed;
        // the macro cursor, the dimension chain and the zoom tool end.
        {25, 2, {{E, "end", 0, 0, 0, 25, 0}}, 25},
        {9, 3, {{S, "end", 0, 0, 0, 9, 0}}, 9},
        {35, 2, {{S, "end", 0, 0, 0, 35, 0}}, 35},
        {311, 4, {{Me, "end", 0, 0, 0, 311, 0}}, 311},
        {107, 2, {{Sel, "end", 0, 0, 0, 107, 0}}, 107},
        // A grip, move or node drag ends: in phase 1 of its drag state no press would reach the tool.
        {112, 2, {{Sel, "end", 0, 0, 0, 112, 0}}, 112},
        {119, 2, {{Sel, "end", 0, 0, 0, 119, 0}}, 119},
        {606, 2, {{Sel, "end", 0, 0, 0, 606, 0}}, 606},
        {39, 1, {{Mac, "end", 0, 0, 0, 39, 0}}, 39},
        // Phase 1 returns to the select tool as its group button does: the
        // old tool clears its crosshair while its number is still set, the
        // select tool starts (clr) and Esc then clears it once more.
        {8, 1, {{E, "clear", 0, 0, 0, 8, 0}, {Sel, "clear", 0, 0, 0, 100, 0}, {Sel, "clear", 0, 0, 0, 100, 0}}, 100},
        {25, 1, {{E, "clear", 0, 0, 0, 25, 0}, {Sel, "clear", 0, 0, 0, 100, 0}, {Sel, "clear", 0, 0, 0, 100, 0}}, 100},
        // A guide line in phase 1 is ended first.
        {800, 1,
         {{E, "end", 0, 0, 0, 800, 0}, {E, "clear", 0, 0, 0, 800, 0}, {Sel, "clear", 0, 0, 0, 100, 0},
          {Sel, "clear", 0, 0, 0, 100, 0}},
         100},
        // The measure tool 312 (not the chain 311) is discarded.
        {312, 3, {{Me, "clear", 0, 0, 0, 312, 0}}, 312},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("tool " + std::to_string(c.tool) + " phase " + std::to_string(c.phase));
        tool_in_phase(c.tool, c.phase);
        EXPECT_TRUE(key(vk_escape));
        EXPECT_EQ(take_calls(), c.calls);
        EXPECT_EQ(state.tool.tool_state, c.tool_after);
        if (c.calls.back().entry == "clear") {
            EXPECT_EQ(current_phase(), 1);
        }
    }
}

TEST_F(KeyboardTest, EscAfterAContextMenuOnlyClosesThatState) {
    tool_in_phase(8, 2);
    state.tool.context_menu_open = 1;
    EXPECT_TRUE(key(vk_escape));
    EXPECT_EQ(state.tool.context_menu_open, 0);
    EXPECT_TRUE(take_calls().empty());
    EXPECT_EQ(current_phase(), 2);
    // Whatever has the focus.
    other->setFocus();
    key(vk_escape);
    EXPECT_EQ(take_calls().size(), 1u);
}

TEST_F(KeyboardTest, ScrollKeysMoveByAnEighthOfTheSurface) {
    state.view.zoom_factor = 0.5;  // 800 × 600 pixels show 400 × 300 units
    const std::pair<uint16_t, std::pair<int, int>> keys[] = {
        {vk_left, {-50, 0}},        {vk_numpad(4), {-50, 0}},  {vk_right, {50, 0}},  {vk_numpad(6), {50, 0}},
        {vk_up, {0, -38}},          {vk_numpad(8), {0, -38}},  {vk_down, {0, 38}},   {vk_numpad(2), {0, 38}},
        {vk_numpad(7), {-50, -38}}, {vk_numpad(9), {50, -38}}, {vk_numpad(1), {-50, 38}}, {vk_numpad(3), {50, 38}},
    };
    for (const auto& [vk, step] : keys) {
        state.tool.dialog_just_closed = 0;
        EXPECT_TRUE(key(vk)) << vk;
        EXPECT_EQ(scrolled(), step) << vk;
        EXPECT_EQ(state.tool.dialog_just_closed, 1) << vk;
    }
    // Never below one unit.
    state.view.zoom_factor = 0.001;
    key(vk_right);
    EXPECT_EQ(scrolled(), (std::pair{1, 0}));
    // Another control has the focus: the keys are its own.
    other->setFocus();
    EXPECT_FALSE(key(vk_left));
    EXPECT_EQ(scrolled(), (std::pair{0, 0}));
}

TEST_F(KeyboardTest, WithoutScrollBarsTheViewItselfMoves) {
    remove_scroll_bars();
    state.view.zoom_factor = 1;
    state.view.view_origin = {100, 5};
    key(vk_left);   // 100 units
    key(vk_up);     // 75 units, stops at the edge
    EXPECT_EQ(state.view.view_origin, (TPointD{0, 0}));
}

TEST_F(KeyboardTest, ScrollKeysCarryTheRunningConstructionAlong) {
    remove_scroll_bars();
    state.view.zoom_factor = 2;
    state.view.view_origin = {400, 200};
    set_construction_point(1, {10, 20});  // view pixels: drawing (420, 240)
    key(vk_right);
    ASSERT_NE(state.view.view_origin, (TPointD{400, 200}));
    EXPECT_DOUBLE_EQ(construction_point(1).x * 2 + state.view.view_origin.x, 420);
    EXPECT_DOUBLE_EQ(construction_point(1).y * 2 + state.view.view_origin.y, 240);
}

TEST_F(KeyboardTest, ZoomAndLayerKeys) {
    remove_scroll_bars();
    state.view.zoom_factor = 1;
    key(vk_add);
    EXPECT_LT(state.view.zoom_factor, 1);  // closer
    EXPECT_EQ(state.tool.cursor_area_active, 1);  // "+" takes the cursor area
    EXPECT_EQ(state.tool.dialog_just_closed, 1);
    const double closer = state.view.zoom_factor;
    key(vk_subtract);
    EXPECT_GT(state.view.zoom_factor, closer);
    // Numpad 0 shows the current layer's objects.
    begin_undo_step();
    stamp_new_object(test::add_view_line(0, 1000, 1000, 1100, 1000));
    const double before = state.view.zoom_factor;
    key(vk_numpad(0));
    EXPECT_NE(state.view.zoom_factor, before);

    // Page Up and Page Down switch to the neighbouring layer that exists and
    // leave the mouse alone.
    std::vector<int> activated;
    services.activate_layer = [&](uint8_t layer) { activated.push_back(layer); };
    state.tool.dialog_just_closed = 0;
    key(vk_prior);  // layer 2 does not exist
    key(vk_next);   // nor layer 0
    EXPECT_TRUE(activated.empty());
    state.layers.layer_names[2] = "Ebene 2";
    key(vk_prior);
    state.layers.current_layer = 2;
    key(vk_next);
    EXPECT_EQ(activated, (std::vector<int>{2, 1}));
    EXPECT_EQ(state.tool.dialog_just_closed, 0);
}

TEST_F(KeyboardTest, EnterConfirmsTheCoordinatePanelWhileItIsShown) {
    int ok = 0;
    bool panel = false;
    keyboard_hooks.coord_entry_ok = [&] { ++ok; };
    overlay_targets.coord_entry_visible = [&] { return panel; };
    tool_in_phase(1, 1);
    EXPECT_FALSE(key(vk_return));
    panel = true;
    other->setFocus();  // whatever has the focus
    EXPECT_TRUE(key(vk_return));
    tool_in_phase(501, 1);  // the on-surface text takes its own Enter
    EXPECT_FALSE(key(vk_return));
    EXPECT_EQ(ok, 1);
    EXPECT_EQ(state.tool.dialog_just_closed, 0);
}

TEST_F(KeyboardTest, F8RedrawsTheDragOfASelectionMove) {
    int toggled = 0;
    dispatch_hooks.toggle_select_drag_band = [&] { ++toggled; };
    state.view.last_mouse_pos = {120, 90};
    tool_in_phase(119, 2);
    key(vk_f8);
    EXPECT_EQ(toggled, 1);
    EXPECT_EQ(state.tool.select_drag_refresh, 1);
    EXPECT_EQ(take_calls(), (std::vector<FamilyCall>{{Sel, "track", 2, 120, 90, 119, 0}}));
    EXPECT_EQ(state.tool.dialog_just_closed, 0);
    tool_in_phase(100, 2);
    EXPECT_FALSE(key(vk_f8));
}

TEST_F(KeyboardTest, ModifierFlagsHoldOnlyForOneModifierAlone) {
    key(vk_shift, shift_flag);
    EXPECT_EQ(std::tuple(state.tool.shift_held, state.tool.ctrl_held, state.tool.alt_held), std::tuple(1, 0, 0));
    key(vk_control, shift_flag | ctrl_flag);  // Shift with Ctrl: neither
    EXPECT_EQ(std::tuple(state.tool.shift_held, state.tool.ctrl_held, state.tool.alt_held), std::tuple(0, 0, 0));
    FormKeyUp(vk_shift, ctrl_flag);  // Ctrl remains alone, but only a press sets it
    EXPECT_EQ(state.tool.ctrl_held, 0);
    key(vk_control, ctrl_flag);
    FormKeyUp(vk_shift, ctrl_flag);
    EXPECT_EQ(state.tool.ctrl_held, 1);
    FormKeyUp(vk_control, 0);
    EXPECT_EQ(state.tool.ctrl_held, 0);
    EXPECT_EQ(keyboard.recorded_shift, 0);
    key(vk_menu, alt_flag | left_flag);  // buttons do not count
    EXPECT_EQ(state.tool.alt_held, 1);

    // While text is typed on the surface the keys belong to the text.
    state.tool.text_typing_active = 1;
    tool_in_phase(8, 2);
    EXPECT_FALSE(key(vk_escape));
    EXPECT_FALSE(key(vk_left));
    EXPECT_TRUE(take_calls().empty());
    key(vk_shift, shift_flag);
    EXPECT_EQ(state.tool.shift_held, 1);
}

TEST_F(KeyboardTest, EscWhileADrawingIsReadAsksTheReaderToStop) {
    state.ops.file_io_active = 1;
    key(vk_escape);
    EXPECT_EQ(state.ops.escape_key_down, 1);
    state.ops.escape_key_down = 0;
    state.ops.file_io_active = 0;
    key(vk_escape);
    EXPECT_EQ(state.ops.escape_key_down, 0);
}

TEST_F(KeyboardTest, KeysOfTheWindowsControlsPassThePreviewOnce) {
    tool_in_phase(8, 2);
    QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : root.get();
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &press);
    EXPECT_EQ(take_calls(), (std::vector<FamilyCall>{{E, "clear", 0, 0, 0, 8, 0}}));
    // As the window system reports them: the state before the event; Qt
    // gives the state after it.
    QKeyEvent shift(QEvent::KeyPress, Qt::Key_Shift, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &shift);
    EXPECT_EQ(state.tool.shift_held, 1);
    QKeyEvent up(QEvent::KeyRelease, Qt::Key_Shift, Qt::ShiftModifier);
    QCoreApplication::sendEvent(target, &up);
    EXPECT_EQ(state.tool.shift_held, 0);
}

// A key that runs out of memory in what it starts (here the layer switch of
// Page Up) ends with that key: the user is told, and the next key works.
// So too after a press on the surface whose release another window took (a
// popup its press opened): the buttons are up, no gesture waits for them.
TEST_F(KeyboardTest, AKeyThatRunsOutOfMemoryEndsWithTheKey) {
    int next = 0;
    bool short_of_memory = true;
    const auto activate_before = services.activate_layer;
    const size_t above = size_t(state.layers.current_layer) + 1;
    if (state.layers.layer_names[above].empty()) state.layers.layer_names[above] = "Oben";
    services.activate_layer = [&](uint8_t) {
        if (short_of_memory) throw std::bad_alloc();
        ++next;
    };
    QWidget* surface = main_window->findChild<QWidget*>("Zeichenflaeche");
    ASSERT_NE(surface, nullptr);
    for (const bool release_elsewhere : {false, true}) {
        SCOPED_TRACE(release_elsewhere ? "after a press released elsewhere" : "alone");
        short_of_memory = true;
        next = 0;
        if (release_elsewhere) {
            QMouseEvent press(QEvent::MouseButtonPress, QPointF(50, 40), QPointF(50, 40), Qt::RightButton,
                              Qt::RightButton, Qt::NoModifier);
            QCoreApplication::sendEvent(surface, &press);
            QMouseEvent release(QEvent::MouseButtonRelease, QPointF(5, 5), QPointF(5, 5), Qt::RightButton,
                                Qt::NoButton, Qt::NoModifier);
            QCoreApplication::sendEvent(other, &release);
            setdummyfocus();
        }
        take_shown_messages();
        take_diagnostic_entries();
        QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : root.get();
        QKeyEvent page_up(QEvent::KeyPress, Qt::Key_PageUp, Qt::NoModifier);
        QCoreApplication::sendEvent(target, &page_up);
        EXPECT_EQ(take_shown_messages(), std::vector<std::string>{msg_out_of_memory});
        EXPECT_EQ(take_diagnostic_entries(),
                  (std::vector<DiagnosticEntry>{{"FormKeyDown", "Arbeitsspeicher erschöpft"}}));

        short_of_memory = false;
        QKeyEvent again(QEvent::KeyPress, Qt::Key_PageUp, Qt::NoModifier);
        QCoreApplication::sendEvent(target, &again);
        EXPECT_EQ(next, 1);
        EXPECT_TRUE(take_shown_messages().empty());
    }
    services.activate_layer = activate_before;
}

TEST(VirtualKeys, QtKeysMapToTheWindowSystemsCodes) {
    EXPECT_EQ(virtual_key_from_qt(Qt::Key_9, Qt::KeypadModifier), vk_numpad(9));
    EXPECT_EQ(virtual_key_from_qt(Qt::Key_9, Qt::NoModifier), vk_none);
    EXPECT_EQ(virtual_key_from_qt(Qt::Key_PageUp, Qt::KeypadModifier), vk_prior);  // pad 9 without Num Lock
    EXPECT_EQ(virtual_key_from_qt(Qt::Key_Plus, Qt::KeypadModifier), vk_add);
    EXPECT_EQ(virtual_key_from_qt(Qt::Key_Plus, Qt::NoModifier), vk_none);
    EXPECT_EQ(virtual_key_from_qt(Qt::Key_Asterisk, Qt::KeypadModifier), vk_multiply);
    EXPECT_EQ(virtual_key_from_qt(Qt::Key_Enter, Qt::KeypadModifier), vk_return);
    EXPECT_EQ(virtual_key_from_qt(Qt::Key_Left, Qt::NoModifier), vk_left);
    EXPECT_EQ(virtual_key_from_qt(Qt::Key_F8, Qt::NoModifier), vk_f8);
}

TEST_F(KeyboardTest, TheDummyNeverKeepsTextNorTakesShortcuts) {
    ASSERT_NE(keyboard.dummy, nullptr);
    keyboard.dummy->setText("abc");
    EXPECT_TRUE(keyboard.dummy->text().isEmpty());
    EXPECT_TRUE(dummy_has_focus());
    // Delete and Ctrl+C stay with the menu commands ("&Löschen", "&Kopieren").
    for (auto [key, modifiers] : {std::pair{Qt::Key_Delete, Qt::NoModifier}, {Qt::Key_C, Qt::ControlModifier}}) {
        QKeyEvent override_event(QEvent::ShortcutOverride, key, modifiers);
        override_event.ignore();
        QCoreApplication::sendEvent(keyboard.dummy, &override_event);
        EXPECT_FALSE(override_event.isAccepted()) << key;
        // An ordinary edit claims them.
        QKeyEvent again(QEvent::ShortcutOverride, key, modifiers);
        again.ignore();
        QCoreApplication::sendEvent(other, &again);
        EXPECT_TRUE(again.isAccepted()) << key;
    }
}

TEST_F(KeyboardTest, LeavingTheDummyWhileThePanelIsShownFocusesTheFirstField) {
    auto* group = new QWidget(root.get());
    group->setObjectName("GroupBox1");
    auto* x1 = new QLineEdit(group);
    x1->setObjectName("x1eingabe");
    group->show();
    bool panel = false;
    overlay_targets.coord_entry_visible = [&] { return panel; };
    other->setFocus();
    EXPECT_EQ(root->focusWidget(), other);
    setdummyfocus();
    panel = true;
    other->setFocus();
    EXPECT_EQ(root->focusWidget(), x1);
    // A disabled field is passed over.
    setdummyfocus();
    x1->setEnabled(false);
    other->setFocus();
    EXPECT_EQ(root->focusWidget(), other);
}

TEST_F(KeyboardTest, TheStatusBarShowsItsNoticeAndTheEmptyPanelFreesThePointer) {
    auto* status = new QLabel(root.get());
    status->setObjectName("statusanzeige");
    auto* empty = new QWidget(root.get());
    empty->setObjectName("Leerpanel");
    install_status_bar(root.get());
    StatuszeileMouseMove();
    EXPECT_EQ(status->text().toStdString(), std::string("  ") + status_bar_notice);
    status->clear();
    show_progress_gauge(true);
    StatuszeileMouseMove();
    EXPECT_TRUE(status->text().isEmpty());

    cursorclip(true);
    QMouseEvent over(QEvent::MouseMove, QPointF(2, 2), QPointF(2, 2), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(empty, &over);
    EXPECT_EQ(state.tool.cursor_area_active, 0);
    uninstall_status_bar();
}

}  // namespace
