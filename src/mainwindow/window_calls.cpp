/*
 * Forwards drawing, selection-frame, back-buffer and status calls to the window in Fenster,
 * testing that pointer anew at each call, so no caller has to check it first.
 */
#include "mainwindow/window_calls.h"

#include <QLabel>

#include "mainwindow/fenster.h"
#include "mainwindow/surface.h"
#include "platform/codepage.h"

namespace zk {

void redraw_main_window() {
    if (Fenster) Fenster->Figurzeichnen();
}

void paint_object_on_main_window(int32_t position, bool final) {
    if (Fenster) Fenster->objektzeichnen(position, final);
}

void draw_main_selection_frame() {
    if (Fenster) Fenster->rahmenzeichnen();
}

void erase_main_selection_frame() {
    if (Fenster) Fenster->rahmenloeschen();
}

// Only Fenster is tested: its Zeichenflaeche, and likewise statusanzeige below, must exist
// whenever Fenster is set.
void show_main_back_buffer() {
    if (Fenster) Fenster->Zeichenflaeche->copy_back_buffer_to_surface();
}

SurfaceSize main_window_surface_size() {
    if (!Fenster) return {};
    return SurfaceSize{Fenster->Zeichenflaeche->width(), Fenster->Zeichenflaeche->height()};
}

void show_main_status_text(const std::string& text) {
    if (Fenster) Fenster->statusanzeige->setText(to_qstring(text));
}

}  // namespace zk
