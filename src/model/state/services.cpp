/*
 * Defines the shared table of hooks and the walk that reports which of them are installed.
 * Installers assign members of the one services object, and callers read those same members, so a
 * hook must be assigned before a call through it has any effect. The walk pairs a fixed name with
 * the state of each member, and the size check after it ties the member count to the 39 names
 * listed.
 */
#include "model/state/services.h"

namespace zk {

// Starts with each hook empty; call_hook skips an empty one, while calling it directly throws
// std::bad_function_call.
Services services;

// Runs no hook, so it can be called before installation. The visitor itself must not be empty, as
// it is called unconditionally.
void Services::for_each_hook(const HookVisitor& visit) const {
    // The bool conversion is true once a target is assigned. The name is a string literal, so a
    // visitor may keep the pointer.
    visit("redraw", bool(redraw));
    visit("paint_object", bool(paint_object));
    visit("selection_commands_enabled", bool(selection_commands_enabled));
    visit("bitmap_commands_enabled", bool(bitmap_commands_enabled));
    visit("undo_commands_enabled", bool(undo_commands_enabled));
    visit("clear_named_views", bool(clear_named_views));
    visit("refresh_view_tabs", bool(refresh_view_tabs));
    visit("write_emergency_file", bool(write_emergency_file));
    visit("drawing_file_name", bool(drawing_file_name));
    visit("close_program", bool(close_program));
    visit("corner_panel_hint", bool(corner_panel_hint));
    visit("corner_panel_red", bool(corner_panel_red));
    visit("wait_cursor", bool(wait_cursor));
    visit("surface_size", bool(surface_size));
    visit("set_scroll_bars", bool(set_scroll_bars));
    visit("pointer_surface_pos", bool(pointer_surface_pos));
    visit("show_first_named_view", bool(show_first_named_view));
    visit("zoom_extents_box", bool(zoom_extents_box));
    visit("show_render_progress", bool(show_render_progress));
    visit("end_render_progress", bool(end_render_progress));
    visit("copy_back_buffer_to_surface", bool(copy_back_buffer_to_surface));
    visit("cancel_construction", bool(cancel_construction));
    visit("draw_selection_frame", bool(draw_selection_frame));
    visit("erase_selection_frame", bool(erase_selection_frame));
    visit("pause", bool(pause));
    visit("activate_arrow_tool", bool(activate_arrow_tool));
    visit("activate_layer", bool(activate_layer));
    visit("erase_grip_marks", bool(erase_grip_marks));
    visit("set_delete_shortcut", bool(set_delete_shortcut));
    visit("evaluate_dimension", bool(evaluate_dimension));
    visit("dimension_number_box", bool(dimension_number_box));
    visit("dimension_extents", bool(dimension_extents));
    visit("dimension_index_box", bool(dimension_index_box));
    visit("flowing_text_index_box", bool(flowing_text_index_box));
    visit("autosave", bool(autosave));
    visit("status_text", bool(status_text));
    visit("progress_gauge", bool(progress_gauge));
    visit("process_events", bool(process_events));
    visit("rewrap_text_buffer", bool(rewrap_text_buffer));
}
// Every member is a hook: one added without its line above fails here.
static_assert(sizeof(Services) == 39 * sizeof(std::function<void()>));

}  // namespace zk
