#pragma once
// What the modify and construction families share: they pick objects under
// the pointer, let the first pick blink, and track the pointer with an XOR
// crosshair (and the family's own bands) that is erased by drawing it again
// at the recorded position (state.view.crosshair_pos, view pixels). Points are
// view pixels unless said; ViewTransform converts them.
//
//   pick_pixel                    where a press picks: the pointer, or the replayed point
//   picked_line, picked_arc       the store's picks at a pixel
//   start_blink, stop_blink       the blinking first pick
//   track_crosshair_phase1        snap, move the crosshair, confine while inside

#include <cstdint>

#include "mainwindow/tool_families.h"
#include "model/state/state.h"
#include "model/store/records.h"

namespace zk::picks {

// The pixel a press picks at: where the user pressed, before the snap moved
// the point (a typed point that is replayed comes as its own pointer).
TPointI pick_pixel(const ToolInput& in);

int32_t picked_line(TPointI at);
int32_t picked_line_except(TPointI at, int32_t skip);
int32_t picked_arc(TPointI at);

void start_blink();
// The first pick is drawn normally once more and the blinking ends.
void stop_blink();

// Phase-1 tracking common to both families: snap the pointer unless
// snapping is suspended, erase the old band (`band` at the recorded
// position), and where the pointer lies inside the cursor area let `update`
// (if any) prepare the new band for the snapped point and draw it there.
struct Phase1Track {
    TPointD at;          // the snapped point (view pixels): the one a press takes
    bool shown = false;  // the band is drawn
};
Phase1Track track_crosshair_phase1(const ToolInput& in, void (*band)(TPointD at),
                                   void (*update)(int32_t x, int32_t y, TPointD at) = nullptr);

}  // namespace zk::picks
