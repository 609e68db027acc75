#pragma once
// The program-wide state, in named parts (view, sheet, attributes, layers,
// display, snap, tool, selection, document, ops, settings, text, curve,
// dimension, render, window), each written by one owner named at its struct.
// One instance (`state`); tests restore it with `state = ProgramState{}`, or
// one part with `state.view = {}`.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "model/settings/dimension_settings.h"
#include "model/state/tool_numbers.h"
#include "model/store/per_thread.h"
#include "model/store/records.h"

namespace zk {

inline constexpr int layer_count = 64;
inline constexpr int sub_layer_count = 64;
inline constexpr int pen_count = 25;
inline constexpr int text_buffer_lines = 256;  // entries 1..255 used
inline constexpr int curve_point_capacity = 1024;

struct TPointI {
    int32_t x = 0;
    int32_t y = 0;
    bool operator==(const TPointI&) const = default;
};

// Minimum x, minimum y, maximum x, maximum y in drawing units.
struct TBox {
    double min_x = 1e9, min_y = 1e9, max_x = -1e9, max_y = -1e9;
};

struct TRectI {
    int32_t left = 0, top = 0, right = 0, bottom = 0;
};

// The shared font description from which every rotated or styled font is
// made (set_text_logfont): the fields of the platform's logical font record.
struct TLogFont {
    int32_t height = 0;  // negative: character height in pixels
    int32_t width = 0;
    int32_t escapement = 0;  // tenths of a degree
    int32_t orientation = 0;
    int32_t weight = 0;
    uint8_t italic = 0, underline = 0, strike_out = 0, char_set = 0;
    uint8_t out_precision = 0, clip_precision = 0, quality = 0, pitch_and_family = 0;
    std::string face_name;  // at most 31 characters
};

// One named view of the drawing (views 1..12): where the user looked, what
// was shown and which layers were active. Arrays by layer use 1..64.
struct TNamedView {
    TPointI origin;
    double zoom = 1;
    // show_fills, show_hatches, show_texts, show_dimensions, show_bitmaps,
    // show_gradients, sheet_border_shown, use_pen_widths, show_guide_lines,
    // show_edited_dimensions, resolve_placeholders
    std::array<uint8_t, 11> switches{};
    std::array<uint8_t, 65> layer_visible{};
    std::array<std::array<uint8_t, 65>, 65> sub_layer_visible{};
    uint8_t layer_display_mode = 0;
    std::array<uint8_t, 65> sub_layer_display_modes{};
    std::array<uint8_t, 65> layer_active_sub_layer{};
    uint8_t current_sub_layer = 0, current_layer = 0;
    bool operator==(const TNamedView&) const = default;
};

// ---- the parts of the program-wide state ----------------------------------
// Each part has one owner, the code that writes it; everything else reads.
// A test restores one part with one assignment (`state.view = {}`).

// The drawing surface's view. Owner: the view (render/view, mainwindow/view_commands).
struct ViewPart {
    double zoom_factor = 1.0;  // drawing units per pixel
    // Drawing position of the top-left pixel: whole units from the scroll
    // bars and the centring, fractions from the zoom at the pointer.
    TPointD view_origin;
    double previous_zoom = 0;  // the zoom before the last zoom step
    int32_t drawing_space_width = 10000;
    int32_t drawing_space_height = 10000;
    uint8_t sheet_view_on = 0;
    uint8_t partial_redraw_pending = 0;
    TRectI repaint_rect;
    TPointD crosshair_pos{-1, -1};
    TPointI last_mouse_pos;             // last pointer position over the surface, pixels
    uint8_t redraw_suppressed = 0;      // sync_scroll_bars leaves the redraw out
    TPointI last_redraw_size;           // surface width and height at the end of the last full redraw
    uint8_t draw_to_back_buffer = 1;    // fast refresh: redraws go to the back buffer
    // Tick spacings of the last ruler paint, pixels.
    double ruler_minor_step = 0, ruler_mid_step = 0, ruler_label_step = 0;
    uint8_t keep_selection_for_zoom = 0;
};

// Sheet, scale, unit of measure, pens and user axes of the drawing. Owner:
// the drawing options (mainwindow), the origin tool and the file reader.
struct SheetPart {
    int32_t sheet_width = 0;
    int32_t sheet_height = 0;
    int32_t sheet_origin_x = 0;
    int32_t sheet_origin_y = 0;
    double drawing_scale = 100;
    uint8_t display_unit = 1;  // set with set_unit, together with its factor and name
    double display_unit_factor = 1;
    std::string display_unit_name = "mm";
    uint8_t display_precision = 2;
    // Pens 0..24, widths in ten-thousandths of a millimetre.
    std::array<int64_t, pen_count> pen_widths{};
    std::array<TColor, pen_count> pen_colours{8421504};  // pen 0 is grey
    double user_origin_x = 0, user_origin_y = 0;
    float user_axes_angle = 0;
};

// The attributes new objects get. Owner: the property bars and palettes.
struct AttributesPart {
    int8_t current_line_style = 1;
    uint8_t current_pen = 0;
    TColor current_colour = 0;
    TColor secondary_colour = 0;
    TColor current_polygon_colour = 0;
    uint8_t fill_mode = 1;
    uint8_t guide_line_mode = 1;  // 1 guide lines drawn as straight lines ("Hilfsgeraden")
    // Dimension settings in force for new dimensions.
    TVermassOpt dimension_settings;
    uint8_t flow_line_spacing = 100, flow_3d_direction = 0, flow_3d_depth = 0, flow_gradient_code = 0;
    uint8_t gradient_in_hls = 0, gradient_hue_wrap = 0;
    double current_wall_thickness = 0;  // drawing units, set by the wall tools
    std::string next_group_name;        // name of the next group start
};

// Layers 1..64 and their sub-layers 1..64. Owner: the layer commands and
// dialogs (mainwindow) and the file reader.
// The names of every sub-layer of every layer, nearly all empty: a copy
// leaves a pair of empty names alone instead of assigning one to the other
// (4225 string assignments made every fresh start cost more than the rest
// of the state together).
struct SubLayerNames : std::array<std::array<std::string, sub_layer_count + 1>, layer_count + 1> {
    SubLayerNames() = default;
    SubLayerNames(const SubLayerNames&) = default;
    SubLayerNames(SubLayerNames&&) = default;
    SubLayerNames& operator=(SubLayerNames&&) = default;
    SubLayerNames& operator=(const SubLayerNames& other) {
        for (size_t l = 0; l < size(); ++l)
            for (size_t s = 0; s < (*this)[l].size(); ++s) {
                std::string& to = (*this)[l][s];
                const std::string& from = other[l][s];
                if (!to.empty() || !from.empty()) to = from;
            }
        return *this;
    }
};

struct LayersPart {
    uint8_t current_layer = 0;
    uint8_t current_sub_layer = 0;
    std::array<std::string, layer_count + 1> layer_names{};
    std::array<double, layer_count + 1> layer_scales{};
    std::array<uint8_t, layer_count + 1> layer_visible{};
    std::array<uint8_t, layer_count + 1> layer_active_sub_layer{};
    uint8_t layer_display_mode = 0;
    SubLayerNames sub_layer_names{};
    std::array<std::array<uint8_t, sub_layer_count + 1>, layer_count + 1> sub_layer_visible{};
    std::array<uint8_t, layer_count + 1> sub_layer_display_modes{};
    // [layer][0] protects layer 1..64, [layer][s] its sub-layer s
    std::array<std::array<uint8_t, 65>, 65> layer_protect{};
    uint8_t layer_move_mode = 0;
    uint8_t layer_move_sub_layer_only = 0;  // layer_move_mode takes current_sub_layer of current_layer only
    uint8_t grey_inactive_layers = 0, grey_inactive_sub_layers = 0;
    uint8_t guide_lines_on_layers = 0;  // check box CheckBox10 "Hilfslinien auf Ebenen"
    uint8_t exclude_guide_lines = 0;    // layer and sub-layer selections leave guide lines out
};

// What is shown and how. Owner: the display switches and their settings
// section (mainwindow).
struct DisplayPart {
    uint8_t show_lines = 1, show_dimensions = 1, show_fills = 1, show_curves = 1, show_hatches = 1,
            show_texts = 1, show_bitmaps = 1, show_gradients = 1, show_guide_lines = 1,
            show_symbols_groups = 1;
    uint8_t use_pen_widths = 1;
    uint8_t sheet_border_shown = 0;
    uint8_t crosshair_colour_choice = 0, ref_point_colour_choice = 0, drawing_colour_choice = 0,
            marked_colour_choice = 0;
    TColor picked_highlight_colour = 0;
    uint8_t show_reference_point = 0;
    uint8_t show_selection_window = 0;
    uint8_t resolve_placeholders = 0;
    uint8_t show_transparency = 1;               // display switch "Transparenz"
    uint8_t show_borders_of_hidden_hatches = 0;  // "Bei ausgeblendeten Schraffuren": "Objektränder anzeigen"
    uint8_t coordinate_display = 1;
    uint8_t show_sizes = 0, crosshair_mode = 0;
    uint8_t rulers_on = 1;  // display button ToolButton10
    uint8_t show_render_time = 0;
    uint8_t full_resolution_curves = 0;
};

// Grid and snap switches. Owner: the snap buttons and the grid and snap
// dialogs (mainwindow).
struct SnapPart {
    double grid_spacing_x = 10, grid_spacing_y = 10;
    double grid_origin_x = 0, grid_origin_y = 0;
    float grid_angle = 0;
    uint8_t snap_radius_px = 5;
    uint8_t snap_to_grid = 1;  // the grid switch, display button ToolButton11
    // Snap buttons ToolButton24, 25, 26, 44, 45, 46, 47.
    uint8_t snap_end_points = 0, snap_mid_points = 0, snap_quadrant_points = 0, snap_line_intersections = 0,
            snap_line_circle_intersections = 0, snap_circle_intersections = 0, snap_nearest_on_edge = 0;
};

// The running tool and what it has collected. Owner: the tool dispatch
// (mainwindow) and the tool families.
struct ToolPart {
    uint16_t tool_state = tool_none;
    TPointD last_point;
    std::string measure_text;
    double current_measure_value = 0;
    uint8_t text_typing_active = 0;
    uint8_t dialog_just_closed = 0;
    uint8_t shift_held = 0, ctrl_held = 0, alt_held = 0;
    // Tool states last chosen on the modify-tools and construction-tools palettes.
    int32_t last_modify_tool = 0, last_construction_tool = 0;
    uint8_t typed_point_replay = 0;
    // Last tool of each tool group; slots 10 and 11 are unused.
    std::array<int32_t, 13> last_tool_per_group{tool_line, tool_single_wall, tool_area_polygon, tool_linear_gradient, tool_picture_fit, tool_trim_lines, tool_perpendicular, tool_flowing_text, tool_measure_distance, tool_free_guide, tool_none, tool_none, tool_origin};
    uint8_t tool_abort_flag = 0;            // 1 only while funktionsabbruch runs an end entry
    uint8_t context_menu_open = 0;          // the surface opened Kontextmenu or Kontextmenu2
    uint8_t ignore_next_surface_press = 0;  // the overview window closed: its click is not a drawing input
    uint8_t snap_suspended = 0;             // a typed point is replayed: the surface takes no presses
    // The area the tools confine the pointer to, surface pixels (right and
    // bottom exclusive); only confining while cursor_area_active.
    uint8_t cursor_area_active = 0;
    TRectI cursor_area;
    uint8_t keep_tool_on_leave = 0;  // the crosshair switch: leaving the surface keeps the tool
    uint8_t keep_selection_on_tool_start = 0;
    std::array<uint8_t, 5> typed_entry_pending{};  // click phases 1..5 at index 0..4
    uint16_t pick_cycle_counter = 1;  // which of the objects under the cursor is picked next
    uint8_t construction_cleared = 0;  // clr ran; read by the modify and construct families
    uint8_t select_drag_moved = 0;     // the pointer moved after a grip or selection press
    uint8_t select_drag_refresh = 0;   // F8: the drag feedback is drawn anew
    uint8_t typing_returns_to_select = 0;
    // A symbol dragged from the symbol list onto the surface.
    std::string dragged_symbol_file;
    uint8_t drag_in_progress = 0, symbol_drag_inserted = 0;
    int8_t symbol_drag_undo_current = 0, symbol_drag_undo_newest = 0;
    int32_t help_context_id = 0;  // help topic of the tool button pressed last
};

// The most grips an edited object shows: one per point of the largest point buffer.
inline constexpr int32_t grip_capacity = 32768;

// What is selected and the facts the commands derive from it. Owner: the
// selection routines (model/selection) and the arrow tool.
struct SelectionPart {
    uint8_t something_selected = 0;
    int32_t selected_count = 0;
    TBox selection_box;
    TBox secondary_box;
    TBox stretch_window;
    uint8_t marked_objects_present = 0;
    std::array<uint8_t, 3> large_selection_previews{};
    uint8_t flowing_text_in_selection = 0;
    int32_t selected_item_count = 0;    // top-level items: objects outside groups, each group once
    int32_t selected_single_group = 0;  // group start of a selection that is one group
    uint8_t gradient_in_selection = 0, fillable_in_selection = 0, metafile_in_selection = 0;
    uint8_t saved_something_selected = 0;
    uint8_t partial_move_mode = 0;
    uint8_t selection_frame_shown = 0;
    std::string queried_group_name;
    // A merge or import has appended objects behind the first
    // count_before_cad_import positions; the next press ends it.
    uint8_t cad_import_pending = 0;
    int32_t count_before_cad_import = 0;
    // The objects the pick routines and the arrow tool took: the first and
    // second picked, the picture under the bitmap tools.
    int32_t first_picked_pos = 0, second_picked_pos = 0;
    int32_t selected_bitmap_object = 0;
    uint8_t dimension_text_drag = 0;  // the arrow tool drags a dimension's text
    // The grips of the object being edited: its nodes as drawing units divided
    // by the zoom, grip_count entries used (at most grip_capacity); the vector
    // holds what was written into it, no more.
    int32_t grip_count = 0;
    uint8_t grip_edit_active = 0;
    uint8_t grip_marks_shown = 0;
    std::vector<TPointD> grip_points;
};

// The open drawing as a document: changed or not, and what it carries
// beside the objects. Owner: the edit scope (modified, change counter) and
// the document commands and file reader/writer (the rest).
struct DocumentPart {
    uint8_t drawing_modified = 0;
    // Raised by every change of the drawing, so the command-state pass scans
    // the store again.
    uint32_t store_change_count = 0;
    int32_t last_snapshot_state = -1;
    uint8_t transparency_present = 0;
    uint8_t symbol_just_inserted = 0;
    int32_t autosave_count = 0;
    int64_t autosave_start_tick = 0, last_integrity_check_tick = 0;  // ms of the monotonic clock
    std::string autosave_file_name, backup_file_name;  // the files the last automatic save made
    std::array<std::string, 13> view_names{};  // named views 1..12; a view exists while named
    std::array<TNamedView, 13> named_views{};
    std::array<TColor, 46> palette_colours{};  // 1..45
    std::vector<std::string> texture_names;  // file names of the drawing's textures
    std::vector<QImage> texture_pictures;    // texture number n is entry n - 1
    int32_t texture_count = 0;
    // The values of the 47 variables (rows 0..46) that the drawing file
    // carries and placeholder texts show.
    std::array<std::string, 47> drawing_info_values{};
};

// Long operations and file operations in progress, and their guards. Owner:
// the operation that sets a flag clears it (an RAII guard where it can).
struct OperationsPart {
    uint8_t operation_busy = 0;
    uint8_t abort_requested = 0;
    uint8_t file_reading = 0;
    uint8_t import_group_closing = 0, group_box_update_running = 0;
    uint8_t integrity_check_running = 0, store_defect_reported = 0, skip_preview_picture = 0;
    // The emergency copy is being written: only the emergency save's own
    // messages appear meanwhile.
    uint8_t emergency_save_running = 0;
    // An unexpected end (std::terminate, a fatal signal) began writing the
    // emergency copy: a second one on the way writes nothing. Never cleared.
    uint8_t termination_copy_started = 0;
    uint8_t dxf_export_running = 0, symbol_file_writing = 0;
    uint8_t printing_active = 0, redraw_running = 0;
    uint8_t metafile_export_running = 0;
    uint8_t save_current_layer_running = 0, save_current_sub_layer_running = 0;
    uint8_t insert_mode = 0;  // the reader merges instead of opening
    uint8_t load_failed = 0, load_discard_all = 0, load_discard_rest = 0;
    // file_io_active: a drawing or symbol file is being read or written. The
    // readers and writers let window messages through meanwhile; everything
    // that must not run then (edits, presses, the integrity check, a second
    // save) tests this one flag.
    uint8_t file_io_active = 0, loading_objects = 0;
    uint8_t escape_key_down = 0;  // the main window's key filter: Esc is down
    uint8_t wall_merge_running = 0;
    // A macro runs, or waits for a point: it works in the drawing on the
    // screen, which nothing may replace or write meanwhile (the macro runner).
    uint8_t macro_run_active = 0;
    uint8_t rescaling_for_scale_change = 0;  // scale_selection runs for a changed drawing or layer scale
    // Set from the diagnostics window: the drawing reader stops at the first
    // damaged record instead of looking for the next good one.
    uint8_t stop_reading_at_damage = 0;
};

// Holds one flag of the operations part set while a command runs and puts
// back what it held before on every way out, an exception included, so that
// no failed command leaves the program believing it still runs.
//   OperationFlag io(state.ops.file_io_active);
class OperationFlag {
public:
    explicit OperationFlag(uint8_t& flag, uint8_t value = 1) noexcept : flag_(flag), before_(flag) { flag_ = value; }
    ~OperationFlag() { flag_ = before_; }
    OperationFlag(const OperationFlag&) = delete;
    OperationFlag& operator=(const OperationFlag&) = delete;

private:
    uint8_t& flag_;
    const uint8_t before_;
};

// Mirror of the program's settings sections that are not parts above.
// Owner: the settings store (model/settings) and the settings dialogs.
struct SettingsPart {
    uint8_t undo_depth_setting = 50;
    // Saving settings in force (section "Speichern").
    uint8_t autosave_enabled = 1, make_backup = 1, autosave_delete_on_close = 0;
    int32_t autosave_interval = 600000;  // ms
    uint8_t save_on_exit = 1;            // 0 save without asking, 1 ask, 2 do not save
    uint8_t print_mode = 0;
    uint8_t running_on_nt = 1;
    uint8_t ignore_printer_offsets = 0;
    int32_t scanner_source = -1;
    // Data folders and scratch files named at start-up.
    std::string symbol_info_folder, macro_menu_file;
    std::string clipboard_temp_file, clipboard_temp_file_2, picture_temp_file, preview_picture_file;
};

// The text-line buffers through which multi-line texts pass, and the
// attributes of measuring and re-wrapping them. Owner: the text tools, the
// text editor and the readers that fill the buffers.
struct TextPart {
    // Entries 1..255.
    std::array<std::string, text_buffer_lines> text_lines{};
    std::array<std::string, text_buffer_lines> text_line_styles{};
    uint8_t text_line_count = 0;
    std::array<std::string, text_buffer_lines> text_lines_2{};
    std::array<std::string, text_buffer_lines> text_line_styles_2{};
    int32_t text_wrap_width = 0;         // pixels
    uint16_t text_font_height_px = 0;    // font of measuring and re-wrapping
    uint16_t text_angle_tenths = 0;      // escapement while measuring
    uint8_t text_alignment = 0;          // 0 left, 1 centred, 2 right
    std::string text_face_name;          // face of measure_buffer_line and re-wrap
    std::string text_font_name;          // face of measure_styled_text
    uint8_t text_line_spacing = 100;     // percent
    uint8_t text_3d_direction = 0;       // 0 none, 1..8
    uint8_t text_3d_depth = 10;          // percent
    uint8_t text_gradient_mode = 0;
    uint8_t text_editor_cancelled = 0;
    uint8_t text_style_bold = 0, text_style_italic = 0, text_style_underline = 0;
    TLogFont text_logfont;
    int32_t edited_text_object = 0;  // flowing text open in the text editor
};

// Curve points (entries 1..curve_point_count). They start with room for
// 1024 points and grow when a curve needs more (a dashed curve takes 1026, a
// curve of many control points twice their number). Owner: the curve
// routines; each thread has its own (the redraw steps curves on several).
struct CurvePart {
    PerThreadVector<double, struct CurvePointsX, curve_point_capacity + 1> curve_points_x;
    PerThreadVector<double, struct CurvePointsY, curve_point_capacity + 1> curve_points_y;
    PerThreadValue<int32_t, struct CurvePointCount> curve_point_count;
};

// The working set of the dimension evaluated last (the number format in
// force is display_precision). Owner: the dimension evaluation.
struct DimensionPart {
    TCurrentDimensionSettings current_dimension_settings;
    uint8_t dimension_raw_evaluation = 0;       // the stored number is wanted unchanged
    uint8_t dimension_has_edited_number = 0;
    std::string dimension_stored_number;        // the record's number_text as stored
    uint8_t dimension_number_edited_shown = 0;  // the number is drawn in the edit colour
    double measure_distance = 0;                // radius of the last arc-length text, drawing units
    TPointD dim_text_offset;                    // number position of the evaluated dimension
    std::string dimension_edited_value_text;    // edited number in the current unit and scale
    TPointD dimension_number_anchor;  // top-left corner of the last number box, drawing units
};

// How guide lines are taken by the extents and the view clipping. Owner:
// the extents and the zoom to the extents.
struct RenderPart {
    uint8_t guide_lines_unclipped = 0;        // extents take endless guide lines unclipped
    // Left by clip_guide_line_to_view for the line it was given last.
    uint8_t guide_line_clipped = 0, guide_line_flag = 0, endless_guide_line_flag = 0;
};

// The main window's own run-time state. Owner: the main window (mainwindow).
struct WindowPart {
    uint8_t main_window_active = 0;  // the main window has the focus
    uint8_t blink_phase = 0, blink_stop_request = 0;
    std::array<std::string, 5> status_fields{};  // the status line's fields, each cut at status_field_chars characters
    uint8_t primary_swatch_shown = 0, secondary_swatch_shown = 0;
};

struct ProgramState {
    ViewPart view;
    SheetPart sheet;
    AttributesPart attributes;
    LayersPart layers;
    DisplayPart display;
    SnapPart snap;
    ToolPart tool;
    SelectionPart selection;
    DocumentPart document;
    OperationsPart ops;
    SettingsPart settings;
    TextPart text;
    CurvePart curve;
    DimensionPart dimension;
    RenderPart render;
    WindowPart window;
};

extern ProgramState state;

void reset_autosave_count();

// ---- the display unit
// A unit of measure: its code (1 mm, 2 cm, 3 m, 4 km, 5 in, 6 ft, 7 yd, 8 mls,
// 9 nautical miles), its name and the factor from millimetres to it.
struct UnitOfMeasure {
    uint8_t code = 1;
    double factor = 1;
    std::string name = "mm";
    bool operator==(const UnitOfMeasure&) const = default;
};
// The program's display unit (display_unit, display_unit_factor and
// display_unit_name); set_unit is the one place that changes it, all three together.
UnitOfMeasure current_unit();
void set_unit(uint8_t code, const std::string& name, double factor);

// ---- drawing information
inline constexpr int drawing_info_row_count = 47;
// Column 0 the variable name ("$MaszStab"), 1 its value in this drawing, 2
// its German description; empty outside rows 0..46 and columns 0..2. The
// hook services.drawing_info_cell, when set, stands in for the whole table.
std::string drawing_info_cell(int row, int column);
void set_drawing_info_value(int row, const std::string& value);

}  // namespace zk
