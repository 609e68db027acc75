#pragma once
// The select bar's numeric panels for moving, scaling, turning and mirroring
// the selection. While a panel is open the selection's outline shows in XOR
// where the transformation would take it, the command surface is locked, and
// its execute button applies the transformation as one undo step; cancel
// erases the outline and changes nothing.
//
//   TransformPanel, TransformPanelState, transform_panel_state   the pending parameters
//   open_transform_panel         one of the four buttons (a panel that is open is cancelled first)
//   cancel_open_transform_panel  what grouping and undo run before they act
//   execute_transform_panel, cancel_transform_panel   the panels' buttons
//   choose_rotation_pivot, choose_scale_fix_point, choose_mirror_axis   the three choosers (pixel in the chooser)
//   box_point                    the pivot and fix-point codes 0..8 on a box
//   panelmodusein, panelmodusaus lock and unlock the command surface
//   install_transform_panels     the four panels built hidden in the select bar
//   uninstall_transform_panels

#include <cstdint>

#include "model/state/state.h"

namespace zk {

class TFenster;

enum class TransformPanel : uint8_t { none, rotate, move, scale, mirror };

struct TransformPanelState {
    TransformPanel open = TransformPanel::none;
    // The pending turn, stored negated; 360: no preview.
    float rotation_angle = 360;
    TPointD rotation_centre;
    uint8_t rotation_pivot_choice = 0;  // kept between openings
    TPointD move_offset;                // drawing units, y down
    TPointD scale_factors{1, 1};
    TPointD scale_fix_point;
    uint8_t scale_fix_choice = 0;       // kept between openings
    TPointD scale_base_size;            // display units at the layer's scale
    uint8_t scale_last_edited = 0;      // 0 width, 1 height
    TBox mirror_axis{0, 0, 0, 0};       // all 0: none chosen
    // A size was typed for a side of no extent, sizing absolutely.
    bool scale_zero_base = false;
    bool preview_shown = false;
};
extern TransformPanelState transform_panel_state;

// The point of a pivot or fix-point code on a box (0 centre, 1..8 corners and
// side middles); codes above 8 give none.
bool box_point(const TBox& box, uint8_t code, TPointD& point);

void open_transform_panel(TransformPanel panel);
// Cancels the open panel as a transform button does (the tool stays) or as
// its cancel button does (back to the select tool).
void cancel_open_transform_panel(bool back_to_select_tool = true);
void execute_transform_panel();
void cancel_transform_panel();

// Pixel positions inside the choosers (39 × 27 and 27 × 27).
void choose_rotation_pivot(int x, int y);
void choose_scale_fix_point(int x, int y);
void choose_mirror_axis(int x, int y);

void panelmodusein();
void panelmodusaus();

void install_transform_panels();
void uninstall_transform_panels();

}  // namespace zk
