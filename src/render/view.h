#pragma once
// The view of the drawing surface: drawing units per pixel (`zoom_factor`) and
// the drawing position of the top-left pixel (`view_origin`), and every
// operation that changes them by zooming. A zoom carries the construction in
// progress (tool points, point buffer, grips) over to the new view so that it
// keeps its place in the drawing; the holders of other working values register
// a keeper that carries theirs.
//
//   view_to_drawing, drawing_to_view     the transform: w = p × zoom + origin
//   zoom_to_rectangle, zoom_to_sheet     fit a rectangle / the sheet into the surface
//   zoom_to_extents                      the drawing's (or the current layer's) extents
//   zoom_in_centred, zoom_out_centred    menu steps about the surface centre
//   zoom_in_at_cursor, zoom_out_at_cursor  steps that keep the point under the pointer where it is
//   apply_zoom_in_limit, apply_zoom_out_limit
//   rescale_grip_points
//   zentriere                            centre the view on a drawing position
//   sync_scroll_bars                     scroll bars in line with the view, then redraw
//   move_view_origin                     a scroll: new origin, the construction carried along
//   ViewChangeKeeper, add_view_change_keeper   working values a zoom or scroll carries over
//
// The window is reached through the hooks of model/state/services.h: surface_size,
// set_scroll_bars, pointer_surface_pos, show_first_named_view, redraw and
// zoom_extents_box.

#include <cstdint>
#include <functional>

#include "model/store/records.h"

namespace zk {

struct ViewState {
    // Set while sync_scroll_bars sets the scroll bars: their change handlers
    // then leave their own redraw out.
    uint8_t scroll_bars_syncing = 0;
};
extern ViewState view_state;

// The drawing space never spans more than this many pixels.
inline constexpr double max_drawing_space_pixels = 800000;
// Factor of the menu's and the keyboard's zoom steps.
inline constexpr double zoom_step_factor = 1.414;

TPointD view_to_drawing(TPointD pixel);
TPointD drawing_to_view(TPointD drawing);

// Two opposite corners in drawing units, in any order. A rectangle of 2 units
// or less in either direction keeps the view (and still redraws).
void zoom_to_rectangle(double x1, double y1, double x2, double y2);
// The sheet with 15 units of margin left and right and 10 above and below.
void zoom_to_sheet();
// The bounding box of the live objects (of current_layer only when asked)
// plus 10 units; the sheet plus 10 units when there is nothing to show.
// Does nothing when the store holds no objects.
void zoom_to_extents(bool current_layer_only);

void zoom_in_centred();
void zoom_out_centred();
void zoom_in_at_cursor(double factor);
void zoom_out_at_cursor(double factor);

void apply_zoom_in_limit();
void apply_zoom_out_limit();

// Working values that a zoom or a scroll must carry over unchanged (a running
// tool's, in drawing units), over whatever its redraw leaves in them: the
// keeper takes them before the view changes and returns what puts them back
// afterwards. Registered once by their holder, kept for the program's run.
using ViewChangeKeeper = std::function<std::function<void()>()>;
void add_view_change_keeper(ViewChangeKeeper keeper);

// Multiplies x and y of the first grip_count grip points by ratio.
void rescale_grip_points(float ratio);

// Puts the drawing position (x, y) at the centre of the surface, kept inside
// the drawing space, then sync_scroll_bars.
void zentriere(double x, double y);

void sync_scroll_bars();

// Sets the view origin (a scroll bar moved) and runs `redraw`; the working
// points and the point buffer keep their drawing positions.
void move_view_origin(double x, double y, const std::function<void()>& redraw);

}  // namespace zk
