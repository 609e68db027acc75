#pragma once
// The architecture tools (tool numbers 701..705): single walls and wall
// chains, niches and slots, doors and windows. One tool family: the
// dispatcher's press and move entries take the snapped point, convert it to
// drawing units and hand it, with the modifiers and the view, to the entries
// below; the construction is kept in drawing units.
//
//   WallToolState, wall_tool            the family's working values
//   WallFamily, wall_family             the TToolFamily of 700..705
//   wall_press, wall_track              the click and move entries (drawing units)
//   end_wall_tool, clear_wall_overlays  right button / cancel
//   switch_wall_side                    "Mauerseite wechseln"
//   read_wall_panel                     the panel's thickness and widths, drawing units
//   build_wall, place_opening           one wall segment / one opening as one undo step

#include <cstdint>
#include <vector>

#include "architecture/wall_geometry.h"
#include "mainwindow/tool_dispatch.h"
#include "mainwindow/tool_families.h"
#include "model/geometry/view_transform.h"
#include "model/store/records.h"

namespace zk::arch {

// What the surface shows of the running construction, in whole pixels, so
// that drawing it again erases exactly what was drawn.
struct WallBand {
    bool shown = false;
    TPointD cross{-1, -1};
    std::vector<std::vector<TPointD>> paths;
};

struct WallToolState {
    WallSide side = WallSide::centred;
    double half_thickness = 0;  // drawing units
    double door_width = 0, window_width = 0;  // drawing units
    TPointD first;                             // the first click (drawing units)
    // The picked wall of an opening: the face near the cursor and the one
    // opposite with the same extent, the outline line picked.
    Segment near_face, far_face;
    double wall_thickness = 0;    // between the faces
    TPointD normal{0, 1};         // unit vector from the far face through the near face
    int32_t picked_line = 0;
    WallBand band;
    // A first click of an opening tool found no wall outline: the status line
    // says what the tool expects until the next click or the tool's end.
    bool pick_hint_shown = false;
};

// The status line after a first click of an opening tool that found no wall.
inline constexpr const char* wall_pick_hint = "Bitte auf eine Außenlinie der Wand klicken";
extern WallToolState wall_tool;

class WallFamily : public TToolFamily {
public:
    void press(int phase, const ToolInput& in) override;
    std::optional<TPointD> track(int phase, const ToolInput& in) override;
    void end() override;
    void clear() override;
    TToolPoints* points() override;
};
WallFamily& wall_family();

// at: the snapped point, cursor: the pointer (both drawing units). The
// opening tools pick the wall under the pointer: a snap (to the grid, say)
// may move the point off the outline the user clicked on.
void wall_press(int phase, TPointD at, TPointD cursor, ShiftState modifiers, const ViewTransform& view);
void wall_track(int phase, TPointD at, TPointD cursor, ShiftState modifiers, const ViewTransform& view);
void end_wall_tool();
void clear_wall_overlays();
void switch_wall_side();

// The panel's values converted with the current layer's scale; a text that is
// no positive number gives the fallback, which the box then shows.
double read_wall_thickness_cm();
double read_door_width_cm();
double read_window_width_cm();
double panel_length(double cm);  // drawing units

// One wall segment from p1 to p2 with the current attributes, merged into
// the layer's walls: one undo step. Returns the group start (0: nothing built).
int32_t build_wall(TPointD p1, TPointD p2, double half_thickness, WallSide side, bool hatched);

// The opening of the current tool (703 niche or slot, 704 door, 705 window)
// into the picked wall (wall_tool) for the cursor: one undo step. Returns the
// group start.
int32_t place_opening(TPointD cursor, const ViewTransform& view);
// Picks the wall face under the point (drawing units); false when none.
bool pick_wall_face(TPointD at, const ViewTransform& view);

}  // namespace zk::arch
