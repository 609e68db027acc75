#pragma once
// Hooks through which the model reaches up to the main window, the renderer
// and the file writer; only for calls upward across the folders (inside one
// folder, and downward, code calls directly). Each hook has one installer:
//   install_main_window_services (mainwindow)  the window's redraw, frames, cursor,
//                                              progress, scroll bars, layers, drawing information
//   install_command_enabling (mainwindow)      selection, picture and undo command states,
//                                              the delete shortcut
//   install_input_dispatch (mainwindow)        cancel_construction
//   install_drawing_file_services (files)      write_emergency_file
//   install_text_services (render)             rewrap_text_buffer
//   install_dimension_services (annotation)    the dimension evaluation, number box and extents
// Tests install their own; an empty hook does nothing. Services::for_each_hook
// walks them all (a test checks that the started program leaves none empty).

#include <functional>
#include <string>

#include "model/geometry/view_transform.h"
#include "model/store/records.h"

namespace zk {

// The visitor of a hook table: each hook's name and whether it is installed.
using HookVisitor = std::function<void(const char* name, bool installed)>;

// ---- view transform and zoom
struct SurfaceSize {
    int32_t width = 0, height = 0;
};
struct ScrollBarSetting {
    int32_t page_size = 0, large_step = 0, small_step = 0, position = 0;
};
// How far an object's drawing reaches at any zoom, for the spatial index.
struct IndexReach {
    double min_x = 0, min_y = 0, max_x = 0, max_y = 0;  // drawing units
    double pixels = 0;                                  // view pixels beyond the box at any zoom
};

struct Services {
    // Full redraw of the drawing surface (the main window's Figurzeichnen).
    std::function<void()> redraw;
    // Paint of one object (objektzeichnen): position, final paint flag.
    std::function<void(int32_t, bool)> paint_object;
    // Enable or disable the commands that act on a selection / on a picture.
    std::function<void(bool)> selection_commands_enabled;
    std::function<void(bool)> bitmap_commands_enabled;
    // Enable or disable the undo and the redo commands.
    std::function<void(bool undo, bool redo)> undo_commands_enabled;
    // Forget the user's named views (new drawing).
    std::function<void()> clear_named_views;
    // The view tabs and menu items follow the names (a view record was read).
    std::function<void()> refresh_view_tabs;
    // Writes the drawing to the given file as the emergency copy; false on failure.
    std::function<bool(const std::string& path)> write_emergency_file;
    // The file name of the open drawing (empty for a new one).
    std::function<std::string()> drawing_file_name;
    // Closes the program after a fault of the store.
    std::function<void()> close_program;

    // ---- undo, integrity check and emergency save
    // The emergency copy above holds the live objects only and no preview
    // picture (skip_preview_picture is set while it is written).
    // Hint of the main window's corner panel (empty: none).
    std::function<void(const std::string& hint)> corner_panel_hint;
    // The corner panel turns red: a defect of the store has been reported.
    std::function<void()> corner_panel_red;
    // The hourglass cursor on (true) or off (false).
    std::function<void(bool on)> wait_cursor;


    // ---- view transform and zoom
    // Client size of the drawing surface in pixels ({0, 0} without a window).
    std::function<SurfaceSize()> surface_size;
    // Page size, steps and position of the horizontal and the vertical scroll
    // bar; called while the view's scroll_bars_syncing flag is set.
    std::function<void(const ScrollBarSetting& h, const ScrollBarSetting& v)> set_scroll_bars;
    // The pointer's position over the drawing surface in pixels; false when unknown.
    std::function<bool(int32_t& x, int32_t& y)> pointer_surface_pos;
    // Shows the first tab of the named views without running its change handler.
    std::function<void()> show_first_named_view;
    // The box the zoom to the extents shows: saves the selection, selects the
    // live objects (of current_layer only, or all), computes their extents with
    // guide_lines_unclipped set, restores the selection (and its extents when
    // recompute_extents). False when nothing was selected. Unset: the view
    // takes a simple box over the stored geometry.
    std::function<bool(bool current_layer_only, bool recompute_extents, double box[4])> zoom_extents_box;

    // ---- renderer
    // The progress bar Fortschrittsanzeige2 of a full draw: the first call
    // shows it; percent 0..100.
    std::function<void(int percent)> show_render_progress;
    // End of a full draw: the status panel's text cleared, the progress bar
    // hidden and set to 0.
    std::function<void()> end_render_progress;
    // A plain copy of the back buffer onto the surface during a long redraw.
    std::function<void()> copy_back_buffer_to_surface;

    // ---- hit tests, picking, extents and selection: the main window
    // clr: cancels the construction in progress of the current tool family.
    std::function<void()> cancel_construction;
    // rahmenzeichnen, rahmenloeschen: draws / erases the selection frame.
    std::function<void()> draw_selection_frame;
    std::function<void()> erase_selection_frame;
    // pause: waits the milliseconds with window messages processed meanwhile.
    std::function<void(int32_t milliseconds)> pause;
    // pfeilaktiv: the arrow tool (tool state 100, first click phase).
    std::function<void()> activate_arrow_tool;
    // The command of a layer's entry in the layer menu (layer 1..64).
    std::function<void(uint8_t layer)> activate_layer;
    // Erases the grip marks of the edited object from the surface.
    std::function<void()> erase_grip_marks;
    // The menu item MarkiertenBereich1 gets the shortcut "Entf".
    std::function<void()> set_delete_shortcut;

    // ---- hit tests, picking, extents and selection: the dimension
    // evaluation and layout of the annotation floor above. Unset, the model
    // takes the stored points alone.
    // evaluate_dimension: loads the dimension into the working set (the text
    // offset less the given view origin) and gives its points and kind.
    std::function<bool(int32_t position, double origin_x, double origin_y, TPointD& p1, TPointD& p2, TPointD& p3,
                       TPointD& p4, uint8_t& dimension_kind)>
        evaluate_dimension;
    // compute_dimension_number_box for the dimension just evaluated (kinds
    // 2..6): the corners A, B, C, D and A again of its number's box, laid out
    // as the dimension drawing lays it out at the surface zoom, into point-buffer
    // entries 0..4 in drawing units (point_count 5), A also into
    // dimension_number_anchor. False when it has no box.
    std::function<bool(uint8_t kind, TPointD p1, TPointD p2, TPointD p3, TPointD p4)> dimension_number_box;
    // compute_linear_dimension_extents (kinds 2..6) and
    // compute_angle_dimension_extents (kind 10) for the dimension just
    // evaluated: every point of its layout, laid out in the view given, goes
    // to extend_selection_bounds. The kind chooses the layout.
    std::function<void(const ViewTransform& view, uint8_t kind, TPointD p1, TPointD p2, TPointD p3, TPointD p4)>
        dimension_extents;
    // The spatial index's box of the dimension at a position: what it shows
    // or is picked by at any zoom, in drawing units, and the view pixels its
    // parts of a pixel size reach beyond; false: it may show anywhere.
    std::function<bool(int32_t position, IndexReach& reach)> dimension_index_box;
    // The same for the flowing text at a position: the box of everything it
    // draws at any zoom, as the renderer lays it out, and the view pixels
    // its parts of a pixel size (the 3D copies) reach beyond; false: it may
    // show anywhere (a line that shows a drawing-information value).
    std::function<bool(int32_t position, IndexReach& reach)> flowing_text_index_box;

    // ---- tool dispatch
    // The main window's automatic save: saves when it is on and its interval
    // has passed (called at every tool start).
    std::function<void()> autosave;

    // ---- long edits: the multiple copies and the duplicate searches
    // The text of the status panel statusanzeige.
    std::function<void(const std::string& text)> status_text;
    // The progress gauge Fortschrittsanzeige2: percent 0..100, shown or hidden.
    std::function<void(int percent, bool visible)> progress_gauge;
    // Lets the pending window messages run; Esc may set abort_requested meanwhile.
    std::function<void()> process_events;
    // ---- editing the selection
    // set_text_font_and_rewrap: re-flows text_lines 1..text_line_count at
    // text_wrap_width in a font of height_px pixels of `face`; false when the
    // result would not fit the buffer (the buffer stays as it was).
    std::function<bool(int16_t height_px, const std::string& face)> rewrap_text_buffer;

    // Calls visit(name, installed) for every hook above.
    void for_each_hook(const HookVisitor& visit) const;
};

extern Services services;

template <class F, class... Args>
void call_hook(const F& hook, Args&&... args) {
    if (hook) hook(std::forward<Args>(args)...);
}

}  // namespace zk
