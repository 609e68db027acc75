#pragma once
// What the element family shares with its tool groups (polylines, circles and
// arcs, curves): the band pen and figures, the click phases and the creation
// helpers, and the seam through which the family hands a group its clicks,
// bands and end. The construction's points are kept in drawing units; the
// bands and figures work in view pixels of the surface's view.
//
//   construction, point_px, set_point_px      the construction's points 1..4
//   px, band_canvas, segment, path, x_mark    band drawing
//   xor_crosshair, inside_cursor_area, surface_size   crosshair and pointer
//   paint, add_drawn_line                     creation
//   pixel_at, pixels_of, drawing_of           points between drawing units and view pixels
//   hand_off_to_coord_entry                   a clicked point held in the coordinate-entry panel
//   create_line_group_of                      lines as one group in one undo step
//   EntryAttributes, with_attributes          pen, style, colour of one created line
//   ElementToolGroup                          serves, figure, click, end of one group
//   polyline_tools, circle_arc_tools, curve_tools   the groups

#include <cstdint>
#include <functional>
#include <vector>

#include "mainwindow/tool_dispatch.h"
#include "model/edits/creators.h"
#include "model/state/services.h"
#include "model/store/records.h"
#include "platform/canvas.h"

namespace zk::element {

inline constexpr TPointD no_point{-1, -1};

// The points of the construction (drawing units), one set for the family and
// every group it serves: one tool runs at a time.
TToolPoints& construction();
// Point n as a view pixel of the surface's view, and set from one.
TPointD point_px(int n);
void set_point_px(int n, TPointD pixel);

int32_t px(double v);
// The pen of every band: XOR, one pixel, no fill; nullptr without a surface.
Canvas* band_canvas();
void segment(Canvas& c, TPointD a, TPointD b);
void path(Canvas& c, const std::vector<TPointD>& points);
// The 11-pixel X mark about the point.
void x_mark(Canvas& c, TPointD at);

// The crosshair drawn whatever the dialog flag says, so that drawing it
// again always erases it, and without touching the recorded position.
void xor_crosshair(TPointD at);
// Whether the pointer lies strictly inside the cursor area less its last row and column.
bool inside_cursor_area(int32_t x, int32_t y);
// The lone crosshair of a tool that waits for its first click: erased, and
// drawn at the snapped pointer (on whole units when asked), clipped to the
// cursor area.
void erase_crosshair();
// Returns the snapped point (view pixels): the one a click takes now.
TPointD track_crosshair_before_click(const ToolInput& in, bool whole_units);
// The point a press would take for the pointer of a move: snapped, or the
// point itself while snapping is held off (a typed point replayed).
TPointD snapped_point(const ToolInput& in);
// The drawing surface's size: the window's, else the surface picture's.
SurfaceSize surface_size();

void paint(int32_t position, bool final);
// A line between two view pixels of the surface's view, in the given
// attributes (add_line_object takes drawing units).
int32_t add_drawn_line(const NewObjectAttributes& attributes, TPointD a, TPointD b);
// Points between drawing units and view pixels of the surface's view: the
// collected vertices are held in drawing units, outlines computed from the
// band's pixels are converted once when they are created.
std::vector<TPointD> pixels_of(const std::vector<TPointD>& drawing);
TPointD pixel_at(TPointD drawing);
TPointD drawing_at(TPointD pixel);
std::vector<TPointD> drawing_of(const std::vector<TPointD>& pixels);
// The coordinate-entry panel takes the point of the click phase instead of
// the tool (its field for it is shown, no typed point is being replayed):
// the point becomes last_point, waits in the panel (typed_entry_pending) and
// the panel's OK replays it later. False when the tool takes the click.
bool hand_off_to_coord_entry(int phase);
// One group in one undo step: its box spans `corners`, and make_line(i) for
// i = 0..count-1 creates its lines (0 for a line not made). Nothing for count 0.
void create_line_group_of(const std::vector<TPointD>& corners, size_t count,
                          const std::function<int32_t(size_t i)>& make_line);

// A tool group of the element family. The family does the common part of a
// click (hand-off to the coordinate-entry panel, erasing the band, the
// ignored second click on the first point) before `click`, and erases the band
// before `end`.
struct ElementToolGroup {
    bool (*serves)(uint16_t tool);
    // The band of the phase (2..4) with `at` as the moving point. Drawn a
    // second time at the same point it erases itself: it may set working
    // values (radii, angles) but only from the state and `at`.
    void (*figure)(Canvas& c, int phase, TPointD at);
    // The point of the phase has been taken (phase 1: the family has moved to
    // phase 2 already); the group creates, collects or moves on.
    void (*click)(int phase);
    // Right button, the panel's Cancel, Esc where it completes, abort
    // (aborted: discard only). The family returns to phase 1 afterwards.
    void (*end)(bool aborted);
};

const ElementToolGroup& polyline_tools();
const ElementToolGroup& circle_arc_tools();
const ElementToolGroup& curve_tools();

// Tool groups of other tool subsystems that follow the same conduct (the
// shape and gradient tools): the family serves their tools as its own. A
// group's end may move the click phase itself (an outline closed by the
// right button waits for one more point); otherwise the family returns to
// phase 1.
void register_element_tool_group(const ElementToolGroup* group);
void unregister_element_tool_group(const ElementToolGroup* group);

// Shared by the groups' bands and creations.
// The points and `extra` into point-buffer entries 0..n (room for one more kept).
int32_t fill_point_buffer(const std::vector<TPointD>& points, const TPointD* extra);
// The arc or ellipse drawn as a preview (the rubber-band look): centre and
// radii in drawing units, drawn in the surface's view.
void preview_arc(Canvas& c, TPointD centre, double rx, double ry, double start, double end, double rotation);
// The circle through a, via and b (drawing units) into element_work()'s arc_centre and the
// working radii, and the counter-clockwise arc from one end through `via` to
// the other into its angles[0] and [2]; false, nothing written, for points
// on one line.
bool arc_through_points(TPointD a, TPointD via, TPointD b);

}  // namespace zk::element
