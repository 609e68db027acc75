/*
 * Finds the main window's widgets by object name through the shared KeyboardState and returns the
 * focus to the dummy; while its pointers are null, lookups give nullptr and focus requests do
 * nothing.
 */
#include "mainwindow/keyboard_focus.h"

#include <QApplication>
#include <QLineEdit>
#include <QWidget>

namespace zk {

KeyboardState keyboard;

QWidget* keyboard_window_widget(const char* name) {
    if (!keyboard.main_window) return nullptr;
    return keyboard.main_window->findChild<QWidget*>(QString::fromUtf8(name));
}

bool keyboard_widget_shown(const char* name) {
    QWidget* w = keyboard_window_widget(name);
    return w && w->isVisible();
}

void setdummyfocus() {
    if (QLineEdit* d = keyboard.dummy) d->setFocus();
}

bool dummy_has_focus() {
    QLineEdit* d = keyboard.dummy;
    if (!d) return false;
    if (QApplication::focusWidget() == d) return true;
    // QApplication::focusWidget() is null while the application is inactive; the window still
    // remembers which child holds its focus.
    return d->window() && d->window()->focusWidget() == d;
}

void focus_after_surface_press() {
    if (keyboard_widget_shown("Linienpanel")) {
        if (QWidget* w = keyboard_window_widget("ComboBox6")) w->setFocus();
    } else if (!keyboard_widget_shown("Messen1panel") && keyboard_widget_shown("Textpanel")) {
        if (QWidget* w = keyboard_window_widget("FontlistCL")) w->setFocus();
    }
    setdummyfocus();
}

}  // namespace zk
