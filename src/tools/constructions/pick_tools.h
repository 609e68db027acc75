#pragma once
// What the modify and construction families share: they pick objects under
// the pointer, let the first pick blink, and track the pointer with an XOR
// crosshair (and the family's own bands) that is erased by drawing it again
// at the recorded position (state.crosshair_pos, view pixels). Points are
// view pixels unless said; d() gives drawing units, v() view pixels.
//
//   d, v                          view pixels <-> drawing units
//   pick_pixel                    where a press picks: the pointer, or the replayed point
//   picked_line, picked_arc       the store's picks at a pixel
//   start_blink, stop_blink       the blinking first pick
//   xor_crosshair                 the crosshair drawn (or erased) without moving the record
//   inside_cursor_area            the pointer within the confining area
//   track_crosshair_phase1        snap, move the crosshair, confine while inside

#include <cstdint>

#include "model/records.h"
#include "model/state.h"

namespace zk::picks {

TPointD d(TPointD view);
TPointD v(TPointD world);

// The pixel a press picks at: the pointer's last position over the surface,
// or for a typed point that is replayed the point itself.
TPointI pick_pixel(TPointD press_point);

int32_t picked_line(TPointI at);
int32_t picked_line_except(TPointI at, int32_t skip);
int32_t picked_arc(TPointI at);

void start_blink();
// The first pick is drawn normally once more and the blinking ends.
void stop_blink();

void xor_crosshair(TPointD at);
bool inside_cursor_area(int32_t x, int32_t y);

// Phase-1 tracking common to both families: snap input_point1 unless
// snapping is suspended, erase the old crosshair (and whatever `erase` draws
// with it), draw the new one where the pointer lies inside the cursor area.
// Returns whether the crosshair is shown.
bool track_crosshair_phase1(int32_t x, int32_t y, void (*band)(TPointD at));

}  // namespace zk::picks
