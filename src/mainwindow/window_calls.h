#pragma once
// The main window's surface and status bar as the parts of the window's own
// library call them (the tools, the select tool, the pictures, the macros,
// the exchange commands): directly, on the open window; without one, nothing
// happens. The model below reaches the same through its hooks.
//
//   redraw_main_window              the full redraw (Figurzeichnen)
//   paint_object_on_main_window     one object (objektzeichnen)
//   draw_main_selection_frame       the selection frame (rahmenzeichnen)
//   erase_main_selection_frame      its removal (rahmenloeschen)
//   show_main_back_buffer           the back buffer copied over the surface image
//   main_window_surface_size        the surface's size in pixels
//   show_main_status_text           the status bar's text

#include <cstdint>
#include <string>

#include "model/state/services.h"

namespace zk {

void redraw_main_window();
void paint_object_on_main_window(int32_t position, bool final);
void draw_main_selection_frame();
void erase_main_selection_frame();
void show_main_back_buffer();
// 0 × 0 without a window.
SurfaceSize main_window_surface_size();
void show_main_status_text(const std::string& text);

}  // namespace zk
