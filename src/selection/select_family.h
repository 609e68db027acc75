#pragma once
// The arrow tool's family: picking by click, Shift toggling, window
// selection with the rubber band, the drags that start on the selection
// frame (scaling by the eight grips, moving and Ctrl-copying the selection)
// and the zoom tool. Points are view pixels. Every mark (crosshair, rubber
// band, drag frame) is drawn in XOR on the surface picture from recorded
// positions and erased by drawing it again, so none outlives a release, Esc,
// the right button or an abort.
//
//   (SelectToolState, select_tool and the repaint area: selection/select_tool_state.h)
//   SelectFamily, select_family        the TToolFamily of tool numbers 100..135, 600..606
//   FrameRect, selection_frame_rect    the frame in view pixels (rounded)
//   frame_grip_state                   which drag state a press on the frame starts
//   scale_factor_for_grip              the factor a grip drag released at a point gives
//   start_mirror_tool                  the mirror axis by two presses
//   start_zoom_tool                    the zoom tool, returning to the tool before it
//   install_select_family, uninstall_select_family   the family registered, its dispatch hooks
//   (the select tool with its commands and dialogs: install_select_tool, selection_setup.cpp)

#include <cstddef>
#include <cstdint>

#include "mainwindow/tool_families.h"
#include "model/geometry/view_transform.h"
#include "model/state/state.h"
#include "model/store/records.h"
#include "selection/select_tool_state.h"

namespace zk {

class SelectFamily : public TToolFamily {
public:
    // Phase 1: handle_select_mouse_down; phase 2 (a second press while a
    // drag runs): handle_select_mouse_up.
    void press(int phase, const ToolInput& in) override;
    std::optional<TPointD> track(int phase, const ToolInput& in) override;
    void release(const ToolInput& in) override;
    void end() override;
    void clear() override;
    TToolPoints* points() override;
};
SelectFamily& select_family();

// The frame in view pixels: selection_box, or stretch_window while the
// window frame is shown (its corners in the order dragged), rounded to whole
// pixels, halves to even.
struct FrameRect {
    double left = 0, top = 0, right = 0, bottom = 0;
};
FrameRect selection_frame_rect();

// The drag state a press at (px, py) on the frame starts: 110..118 for the
// grips (tested in the fixed order, zones strict), 119 inside the frame, 0
// outside. box_width / box_height: the selection box's extent in drawing
// units (a grip of a zero extent is not offered). middle_grips_off: the
// selection holds a flowing text, whose frame shows no side-middle grips.
uint16_t frame_grip_state(const FrameRect& f, double px, double py, double box_width, double box_height,
                          bool middle_grips_off);

// The factor of a grip drag (states 110..118) released at the drawing
// point (X, Y) for the box; 0 when the box has no extent in the axis used.
double scale_factor_for_grip(uint16_t grip_state, const TBox& box, double X, double Y);

// The mirror by two presses (601), or of a copy (602).
void start_mirror_tool(bool copy);

// The zoom tool with its mode; the running tool is kept to return to.
void start_zoom_tool(uint8_t mode);

// Registers the family and sets the dispatch's hooks it serves; and back.
void install_select_family();
void uninstall_select_family();

}  // namespace zk
