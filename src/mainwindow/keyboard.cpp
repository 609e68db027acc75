#include "mainwindow/keyboard.h"

#include <algorithm>
#include <cmath>

#include <QApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMainWindow>
#include <QScrollBar>
#include <QStatusBar>
#include <QWidget>

#include "mainwindow/command_enabling.h"
#include "mainwindow/command_guard.h"
#include "mainwindow/tool_dispatch.h"
#include "model/geometry/view_transform.h"
#include "model/state/services.h"
#include "model/state/state.h"
#include "model/state/tool_numbers.h"
#include "render/overlays.h"
#include "render/view.h"

namespace zk {

KeyboardHooks keyboard_hooks;

namespace {

bool coord_entry_visible() {
    if (overlay_targets.coord_entry_visible) return overlay_targets.coord_entry_visible();
    return keyboard_widget_shown("Koordinateneingabe");
}

void scroll(int32_t dx, int32_t dy) {
    QScrollBar* h = nullptr;
    QScrollBar* v = nullptr;
    if (keyboard.main_window) {
        h = keyboard.main_window->findChild<QScrollBar*>(QStringLiteral("hscrollbar"));
        v = keyboard.main_window->findChild<QScrollBar*>(QStringLiteral("vscrollbar"));
    }
    if (h && v) {
        // Their change handlers move the view.
        if (dx) h->setValue(h->value() + dx);
        if (dy) v->setValue(v->value() + dy);
        return;
    }
    // As the scroll bars do: the running construction keeps its drawing positions.
    const ViewTransform view = current_view();
    move_view_origin(std::clamp(view.origin_x + dx, 0.0, double(state.view.drawing_space_width)),
                     std::clamp(view.origin_y + dy, 0.0, double(state.view.drawing_space_height)), [] { sync_scroll_bars(); });
}

void step_layer(int direction) {
    const int layer = int(state.layers.current_layer) + direction;
    if (layer < 1 || layer > layer_count || state.layers.layer_names[size_t(layer)].empty()) return;
    call_hook(services.activate_layer, uint8_t(layer));
}

// Each of the Shift, Ctrl and Alt flags is 1 while exactly that modifier is held.
void set_modifier_flags(ShiftState modifiers) {
    hold_only_modifier(modifiers);
}

// The scroll and zoom keys, only while the dummy holds the focus. True when
// the key is one of them.
bool scroll_or_zoom_key(uint16_t key) {
    const int32_t sx = scroll_step_x(), sy = scroll_step_y();
    switch (key) {
        case vk_left:
        case vk_numpad(4): scroll(-sx, 0); break;
        case vk_right:
        case vk_numpad(6): scroll(sx, 0); break;
        case vk_up:
        case vk_numpad(8): scroll(0, -sy); break;
        case vk_down:
        case vk_numpad(2): scroll(0, sy); break;
        case vk_numpad(7): scroll(-sx, -sy); break;
        case vk_numpad(9): scroll(sx, -sy); break;
        case vk_numpad(1): scroll(-sx, sy); break;
        case vk_numpad(3): scroll(sx, sy); break;
        case vk_numpad(0): zoom_to_extents(true); break;
        case vk_add:
            zoom_in_centred();
            cursorclip(true);
            break;
        case vk_subtract: zoom_out_centred(); break;
        case vk_multiply: zoom_in_at_cursor(zoom_step_factor); break;
        case vk_divide: zoom_out_at_cursor(zoom_step_factor); break;
        default: return false;
    }
    // Mouse moves rest until Timer1 clears it.
    set_surface_moves_resting(true);
    return true;
}

// Maps the modifier a released key was to its flag.
ShiftState flag_of_modifier_key(int qt_key) {
    switch (qt_key) {
        case Qt::Key_Shift: return shift_flag;
        case Qt::Key_Control: return ctrl_flag;
        case Qt::Key_Alt: return alt_flag;
        default: return 0;
    }
}

// The key preview of the main window: every key of its controls passes here
// first, once (at the control that has the focus).
class KeyPreviewFilter : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        const QEvent::Type type = event->type();
        if (type != QEvent::KeyPress && type != QEvent::KeyRelease) return false;
        auto* widget = qobject_cast<QWidget*>(watched);
        QWidget* main = keyboard.main_window;
        if (!widget || !main || widget->window() != main) return false;
        QWidget* focus = QApplication::focusWidget();
        if (focus ? watched != focus : watched != main) return false;
        auto* k = static_cast<QKeyEvent*>(event);
        const uint16_t key = virtual_key_from_qt(k->key(), k->modifiers());
        ShiftState modifiers = shift_state_from_qt(k->modifiers(), Qt::NoButton);
        // A key may finish a construction or run a command: a failure (memory
        // that ran out) ends with the key, never in Qt's event loop.
        if (type == QEvent::KeyPress) {
            bool handled = true;
            run_guarded("FormKeyDown", [&] { handled = FormKeyDown(key, modifiers); });
            return handled;
        }
        if (k->isAutoRepeat()) return false;
        modifiers &= ShiftState(~flag_of_modifier_key(k->key()));
        run_guarded("FormKeyUp", [&] { FormKeyUp(key, modifiers); });
        return false;
    }
};

// dummyExit and Edit1Enter. The dummy also lets every shortcut through: an
// edit would claim Delete, Home, Ctrl+C and the like for itself, and the
// menu commands must keep them while the surface is used.
class FocusFilter : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::ShortcutOverride && watched == keyboard.dummy) return true;
        if (event->type() == QEvent::FocusOut && watched == keyboard.dummy) dummy_exit();
        if (event->type() == QEvent::FocusIn && watched->objectName() == QLatin1String("Edit1")) Edit1Enter();
        return false;
    }

private:
    static void dummy_exit() {
        if (!coord_entry_visible()) return;
        static constexpr const char* fields[3][2] = {
            {"x1eingabe", "GroupBox1"}, {"x2eingabe", "GroupBox2"}, {"x3eingabe", "GroupBox3"}};
        for (const auto& f : fields) {
            QWidget* field = keyboard_window_widget(f[0]);
            QWidget* group = keyboard_window_widget(f[1]);
            if (field && field->isEnabled() && field->isVisible() && (!group || group->isVisible())) {
                field->setFocus();
                return;
            }
        }
    }
};

}  // namespace

uint16_t virtual_key_from_qt(int qt_key, Qt::KeyboardModifiers modifiers) {
    if (modifiers & Qt::KeypadModifier) {
        if (qt_key >= Qt::Key_0 && qt_key <= Qt::Key_9) return vk_numpad(qt_key - Qt::Key_0);
        switch (qt_key) {
            case Qt::Key_Asterisk: return vk_multiply;
            case Qt::Key_Plus: return vk_add;
            case Qt::Key_Minus: return vk_subtract;
            case Qt::Key_Slash: return vk_divide;
            default: break;
        }
    }
    switch (qt_key) {
        case Qt::Key_Return:
        case Qt::Key_Enter: return vk_return;
        case Qt::Key_Escape: return vk_escape;
        case Qt::Key_Shift: return vk_shift;
        case Qt::Key_Control: return vk_control;
        case Qt::Key_Alt: return vk_menu;
        case Qt::Key_PageUp: return vk_prior;
        case Qt::Key_PageDown: return vk_next;
        case Qt::Key_End: return vk_end;
        case Qt::Key_Home: return vk_home;
        case Qt::Key_Left: return vk_left;
        case Qt::Key_Up: return vk_up;
        case Qt::Key_Right: return vk_right;
        case Qt::Key_Down: return vk_down;
        case Qt::Key_F8: return vk_f8;
        default: return vk_none;
    }
}

int32_t scroll_step_x() {
    const SurfaceSize size = services.surface_size ? services.surface_size() : SurfaceSize{};
    return std::max<int32_t>(1, int32_t(std::lround(current_view().units(size.width) / 8)));
}

int32_t scroll_step_y() {
    const SurfaceSize size = services.surface_size ? services.surface_size() : SurfaceSize{};
    return std::max<int32_t>(1, int32_t(std::lround(current_view().units(size.height) / 8)));
}

void escape_key() {
    const int phase = current_phase();
    if (phase == 1 && (state.tool.tool_state == tool_horizontal_guide || state.tool.tool_state == tool_vertical_guide)) {
        if (TToolFamily* element = tool_family(ToolFamilyId::element)) element->end();
    }
    // The endless perpendicular and angled guide lines show their preview before the first press.
    if (phase == 1 && (state.tool.tool_state == tool_perpendicular_guide || state.tool.tool_state == tool_angled_guide)) {
        if (TToolFamily* construct = tool_family(ToolFamilyId::construct)) construct->end();
    }
    if (phase == 1 && state.tool.tool_state != tool_macro_point) pfeilaktiv();
    const ToolRoute* route = nullptr;
    TToolFamily* family = family_for_tool(state.tool.tool_state, &route);
    if (family && route->esc_ends) {
        end_tool_without_abort(*family);
    } else {
        clr();
        set_only_phase(1);
    }
    // A point the panel held for the discarded construction no longer holds
    // the surface: the panel's layout for phase 1 lifts it.
    call_hook(dispatch_hooks.layout_coord_entry_panel);
}

bool FormKeyDown(uint16_t key, ShiftState shift) {
    const ShiftState modifiers = shift & modifier_flags;
    keyboard.recorded_shift = modifiers;
    set_modifier_flags(modifiers);
    // A drawing being read stops at the next record.
    if (key == vk_escape && (state.ops.file_io_active || state.ops.loading_objects)) state.ops.escape_key_down = 1;
    if (state.tool.text_typing_active) return false;

    switch (key) {
        case vk_return:
            if (state.tool.tool_state == tool_surface_text || !coord_entry_visible()) return false;
            call_hook(keyboard_hooks.coord_entry_ok);
            return true;
        case vk_escape:
            if (state.tool.context_menu_open) {
                close_surface_context_menu();
                return true;
            }
            escape_key();
            return true;
        default: break;
    }
    if (!dummy_has_focus()) return false;
    switch (key) {
        case vk_f8:
            if (state.tool.tool_state != tool_move_selection) return false;
            call_hook(dispatch_hooks.toggle_select_drag_band);
            state.view.crosshair_pos = {-1, -1};
            request_select_drag_refresh();
            ZeichenflaecheMouseMove(keyboard.recorded_shift, state.view.last_mouse_pos.x, state.view.last_mouse_pos.y);
            return true;
        case vk_prior: step_layer(1); return true;
        case vk_next: step_layer(-1); return true;
        default: return scroll_or_zoom_key(key);
    }
}

void FormKeyUp(uint16_t /*key*/, ShiftState shift) {
    keyboard.recorded_shift = 0;
    const ShiftState remaining = shift & modifier_flags;
    release_modifiers_except(remaining);
}

void install_keyboard(QWidget* main_window) {
    uninstall_keyboard();
    if (!main_window) return;
    keyboard.main_window = main_window;

    auto* dummy = main_window->findChild<QLineEdit*>(QStringLiteral("dummy"));
    if (!dummy) {
        QWidget* parent = main_window;
        if (auto* mw = qobject_cast<QMainWindow*>(main_window)) parent = mw->statusBar();
        dummy = new QLineEdit(parent);
        dummy->setObjectName("dummy");
        // Out of sight but able to hold the focus: a hidden widget cannot.
        dummy->setFrame(false);
        dummy->setFixedSize(1, 1);
        dummy->setStyleSheet(QStringLiteral("background: transparent; color: transparent; border: none;"));
        dummy->setAttribute(Qt::WA_MacShowFocusRect, false);
        dummy->move(0, 0);
        dummy->show();
    }
    keyboard.dummy = dummy;
    // dummyChange: it never keeps text.
    QObject::connect(dummy, &QLineEdit::textChanged, dummy, [dummy](const QString& text) {
        if (!text.isEmpty()) dummy->clear();
    });

    auto* focus_filter = new FocusFilter(main_window);
    dummy->installEventFilter(focus_filter);
    if (QWidget* edit1 = keyboard_window_widget("Edit1")) edit1->installEventFilter(focus_filter);

    auto* filter = new KeyPreviewFilter(main_window);
    qApp->installEventFilter(filter);
    keyboard.key_filter = filter;
}

void uninstall_keyboard() {
    if (QObject* filter = keyboard.key_filter) {
        qApp->removeEventFilter(filter);
        delete filter;
    }
    keyboard = KeyboardState{};
}

void KeyboardHooks::for_each_hook(const HookVisitor& visit) const {
    visit("coord_entry_ok", bool(coord_entry_ok));
}
// Every member is a hook: one added without its line above fails here.
static_assert(sizeof(KeyboardHooks) == 1 * sizeof(std::function<void()>));

}  // namespace zk
