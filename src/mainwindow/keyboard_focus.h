#pragma once
// The keyboard's state and the hidden edit `dummy` that holds the keyboard
// focus while the drawing surface is used. The surface's mouse handlers hand
// the focus back here; the key handlers (mainwindow/keyboard.h) sit above
// them and set this state up.
//
//   KeyboardState, keyboard                recorded shift state, the window and its dummy
//   keyboard_window_widget, keyboard_widget_shown   a child of the main window by name
//   setdummyfocus, dummy_has_focus, focus_after_surface_press

#include <QPointer>

#include "mainwindow/tool_families.h"

class QLineEdit;
class QObject;
class QWidget;

namespace zk {

struct KeyboardState {
    ShiftState recorded_shift = 0;  // shift state of the last key press; 0 after a release
    QPointer<QWidget> main_window;
    QPointer<QLineEdit> dummy;
    QPointer<QObject> key_filter;
};
extern KeyboardState keyboard;

// A child widget of the main window by object name; nullptr without a window.
QWidget* keyboard_window_widget(const char* name);
bool keyboard_widget_shown(const char* name);

void setdummyfocus();
bool dummy_has_focus();
// A press on the surface: the line-style or font list takes the focus on its
// way (so that it takes over what was typed into it), then the dummy.
void focus_after_surface_press();

}  // namespace zk
