#pragma once
// The main window's keys, seen before its controls get them: Esc and Enter,
// scrolling with the arrow and numeric-pad keys, the zoom and layer keys, F8
// and the modifier flags; and the hidden edit `dummy` that holds the keyboard
// focus while the drawing surface is used.
//
//   VirtualKey, virtual_key_from_qt        the keys as the window system's virtual-key codes
//   KeyboardHooks, keyboard_hooks          commands of other parts the keys run
//   FormKeyDown, FormKeyUp                 the key handlers
//   escape_key                             the Esc rule
//   scroll_step_x, scroll_step_y           one scroll key's step in drawing units
//   install_keyboard                       the key preview, the dummy and its handlers on a window
//   (the keyboard's state and the dummy's focus: mainwindow/keyboard_focus.h)

#include <cstdint>
#include <functional>

#include <Qt>

#include "mainwindow/keyboard_focus.h"
#include "model/state/services.h"

class QWidget;

namespace zk {

// 16-bit virtual-key codes.
enum VirtualKey : uint16_t {
    vk_none = 0,
    vk_return = 0x0D,
    vk_shift = 0x10,
    vk_control = 0x11,
    vk_menu = 0x12,  // Alt
    vk_escape = 0x1B,
    vk_prior = 0x21,  // Page Up
    vk_next = 0x22,   // Page Down
    vk_end = 0x23,
    vk_home = 0x24,
    vk_left = 0x25,
    vk_up = 0x26,
    vk_right = 0x27,
    vk_down = 0x28,
    vk_numpad0 = 0x60,  // .. vk_numpad9 = 0x69
    vk_multiply = 0x6A,
    vk_add = 0x6B,
    vk_subtract = 0x6D,
    vk_divide = 0x6F,
    vk_f8 = 0x77,
};
constexpr uint16_t vk_numpad(int digit) { return uint16_t(vk_numpad0 + digit); }

// The virtual-key code of a Qt key; keys of the numeric pad (Qt's keypad
// modifier) give the pad codes while they are digits or operators, as the
// window system does with Num Lock on. vk_none for keys the window ignores.
uint16_t virtual_key_from_qt(int qt_key, Qt::KeyboardModifiers modifiers);

struct KeyboardHooks {
    // OK of the coordinate-entry panel (Button2Click).
    std::function<void()> coord_entry_ok;

    // Calls visit(name, installed) for every hook above.
    void for_each_hook(const HookVisitor& visit) const;
};
extern KeyboardHooks keyboard_hooks;

// shift: the modifiers held with the key (the button flags are ignored).
// Returns true when the window used the key, so that no control gets it.
bool FormKeyDown(uint16_t key, ShiftState shift);
// shift: the modifiers still held after the release.
void FormKeyUp(uint16_t key, ShiftState shift);

// Esc outside a context menu: the select tool from phase 1, then the
// construction ends or is discarded (the routing table's Esc column).
void escape_key();

// max(1, round(surface client width (height) × the zoom / 8)).
int32_t scroll_step_x();
int32_t scroll_step_y();

// Previews the keys of every control of the window, creates the dummy in the
// window's status bar when the window has none, and connects dummyChange,
// dummyExit and Edit1Enter.
void install_keyboard(QWidget* main_window);
void uninstall_keyboard();

}  // namespace zk
