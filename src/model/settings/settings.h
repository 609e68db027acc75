#pragma once
// The settings store: one section of the program's INI file per settings
// area, each with its reader and writer. Every call opens the file, handles
// its own keys with literal defaults and closes it again; a writer touches
// only its own section. A value that does not read gives that key's default,
// and counts and table indexes are kept in range, so that one bad value never
// stops the start-up.

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "model/settings/dimension_settings.h"
#include "model/state/state.h"
#include "model/store/records.h"

namespace zk {

// ---- settings records -------------------------------------------------------

// "Projektoptionen": the defaults of a new drawing.
struct TProjektopt {
    int16_t sheet_width = 390;  // mm
    int16_t sheet_height = 270;
    int32_t unit_index = 3;  // display unit code 1..9
    std::string unit_name = "m";
    double unit_factor = 0.001;
    double scale = 100;
    bool operator==(const TProjektopt&) const = default;
};

// "Werkzeugeinstellungen".
struct TToolSettingsOpt {
    double fillet_radius = 5;
    double chamfer_length = 5;
    bool blink_mode = false;
    TColor highlight_colour = 65280;
    bool only_active = false;
    bool operator==(const TToolSettingsOpt&) const = default;
};

// "Zeichenhilfen".
struct TDrawingAidsOpt {
    uint8_t coordinate_display = 1;  // 0 none, 1 cartesian, 2 polar
    bool show_sizes = true;
    bool crosshair = true;
    bool show_user_origin = true;
    bool sheet_border = true;
    bool layout_mode = true;
    double grid_spacing_x = 10;
    double grid_spacing_y = 10;
    double grid_angle = 0;
    bool grid_follows_scale = false;
    bool angle_grid_on = false;
    double angle_grid_step = 15;
    bool angle_grid_always = false;
    bool orthogonal = false;
    bool length_grid = false;
    bool snap_on = true;
    uint8_t snap_radius = 5;  // 1..20 pixels
    bool snap_scope_sublayer = true;
    bool snap_scope_layer = true;
    bool snap_scope_all_layers = true;
    std::array<bool, 3> selection_scope{true, true, false};  // "a1".."a3"
    bool pick_activates_layer = true;
    bool edited_dimensions_shown = false;
    bool groups_shown = true;
    bool placeholders_resolved = false;
    TColor primary_colour = 0;
    TColor secondary_colour = 16581375;
    bool reference_point_shown = true;
    bool operator==(const TDrawingAidsOpt&) const = default;
};

// "Skalierungs-Maßstab oder Blattformat einstellen".
struct TImportUnitOpt {
    int32_t unit_index = 0;
    double factor = 1000;
    bool operator==(const TImportUnitOpt&) const = default;
};

// "Speichern", with what the same reader takes from "PLA-Export".
struct TSaveOpt {
    bool autosave_on = true;
    int32_t autosave_interval_ms = 600000;
    bool backup_copy = true;
    bool delete_autosave = false;
    int32_t at_exit_mode = 1;  // 0 save without asking, 1 ask, 2 do not save
    // "aktiv" of "PLA-Export": the main window shows its PLA export command.
    bool pla_export_active = false;
    bool operator==(const TSaveOpt&) const = default;
};

// "FreihandLinien".
struct TFreehandOpt {
    double relative_overhang = 10;
    double absolute_overhang = 3;
    double deflection = 8;
    double factor = 3;
    bool overhang_relative = false;
    bool accelerated_display = true;
    bool operator==(const TFreehandOpt&) const = default;
};

// "Hilfslinien".
struct TGuideLineOpt {
    uint8_t kind = 5;  // 1..5
    bool movable = true;
    TColor colour = 0;
    double division = 50;  // percent
    double angle = 45;     // degrees
    bool operator==(const TGuideLineOpt&) const = default;
};

// "BitmapSpeichern": codes of the picture export dialog.
struct TBitmapExportOpt {
    int32_t width = 640;
    int32_t height = 480;
    uint8_t resolution = 4;
    uint8_t format = 0;
    uint8_t colours = 0;
    uint8_t quality = 0;
    bool operator==(const TBitmapExportOpt&) const = default;
};

// "Texteinstellungen", read and written with "FangenButtons".
struct TTextSettingsOpt {
    std::string default_font = "Arial";
    std::string default_height_text = "3,5";
    bool operator==(const TTextSettingsOpt&) const = default;
};

// "Standardpfade": folders written with "/".
struct TDefaultPathsOpt {
    std::string path_drawings;
    std::string path_import;
    std::string path_bitmaps;
    std::string path_symbols;
    std::array<std::string, 3> path_libraries;
    std::string path_textures;
    std::array<std::string, 3> path_textures_more;
    std::string macro_folder;
    bool operator==(const TDefaultPathsOpt&) const = default;
};

// "Darstellung": colour choices 0 red, 1 green, 2 blue, 3 black / not tinted.
struct TDisplayOpt {
    uint8_t crosshair = 0;
    uint8_t reference_point = 0;
    uint8_t objects = 2;
    uint8_t marking = 3;
    bool operator==(const TDisplayOpt&) const = default;
};

// "Mehrfachlinien": entry 0 the middle line, 1..5 the parallel lines.
struct TMultiLineOpt {
    std::array<uint8_t, 6> multi_line_shown{1, 1, 1, 1, 1, 1};
    std::array<double, 6> multi_line_distance{0, 5, 10, 15, 20, 25};
    std::array<uint8_t, 6> multi_line_pen{1, 1, 1, 1, 1, 1};
    std::array<uint8_t, 6> multi_line_style{1, 1, 2, 3, 4, 5};
    std::array<uint32_t, 6> multi_line_colour{};
    bool operator==(const TMultiLineOpt&) const = default;
};

// "Architektur": the texts of the architecture bar's boxes, held as typed.
struct TArchitectureOpt {
    std::string wall_thickness = "36.5";  // cm
    std::string door_width = "101";
    std::string window_width = "126";
    bool hatched = true;
    bool operator==(const TArchitectureOpt&) const = default;
};

inline constexpr int recent_file_count = 6;
inline constexpr int snap_button_count = 7;
inline constexpr int display_button_count = 10;

// ---- the settings in force that ProgramState does not hold ---------------------

struct SettingsStore {
    // "Standardpfade"
    TDefaultPathsOpt paths;
    // "Dateien": the list as stored, and the files of it that exist.
    std::array<std::string, recent_file_count> recent_files{};
    std::vector<std::string> recent_files_existing;
    int32_t clipboard_export_mode = 0;
    bool din_pens = true;
    // "Zeichenhilfen" beyond the variables of ProgramState
    bool show_user_origin = true;
    bool grid_follows_scale = false;
    bool angle_grid_on = false;
    double angle_grid_step = 15;
    bool angle_grid_always = false;
    bool orthogonal_mode = false;
    bool length_grid_on = false;
    bool snap_enabled = true;
    bool snap_scope_sublayer = true, snap_scope_layer = true, snap_scope_all_layers = true;
    std::array<bool, 4> selection_scope{false, true, true, false};  // entries 1..3
    bool pick_activates_layer = true;
    bool show_edited_dimensions = false;
    // "Werkzeugeinstellungen"
    double fillet_radius = 5;
    double chamfer_length = 5;
    bool picked_blink_mode = false;
    // "Hilfslinien" and the construction panel
    uint8_t guide_line_kind = 5;
    bool guide_lines_movable = true;
    TColor guide_line_colour = 0;
    double guide_line_division = 50;
    double guide_line_angle = 45;
    double construction_angle = 45;
    double construction_division = 50;
    TMultiLineOpt multi_line_settings;
    // texts, in ten-thousandths of a millimetre
    std::array<int64_t, 8> standard_text_heights{18000, 25000, 35000, 50000, 70000, 100000, 140000, 200000};
    int64_t default_text_height = 35000;
    uint8_t text_editor_line_spacing = 100;  // percent
    // default_text_font and default_text_height_text, read and written with
    // the snap buttons by the main window
    TTextSettingsOpt text_settings;
    uint8_t metafile_converter_setting = 1;
    uint8_t dxf_converter_setting = 0;
    // start values of the main window and the tools
    uint8_t rulers_at_scale = 1;
    uint8_t snap_search_busy = 1;
    uint8_t coordinate_panel_position = 1;
    uint8_t trim_both_lines = 0, trim_both_circles = 0, fillet_trim_mode = 0, chamfer_trim_mode = 0;
    // defaults of the architecture bar, which the main window shows
    TArchitectureOpt architecture;
};

extern SettingsStore settings;

// ---- the file ---------------------------------------------------------------

// The program's INI file.
std::string get_ini_file_name();

// ---- readers and writers --------------------------------------------------------
// Each returns true when it ran and false, touching nothing, when there is no
// file name; a writer also returns false when the file could not be written
// (the old file then stays). A reader starts from the defaults of its keys.

bool read_ini_project_options(TProjektopt& options);
bool write_ini_project_options(const TProjektopt& options);

// Pens 0..last_pen (at most 24); pen 0's width is 0 and not read.
bool read_ini_pen_table(std::array<int64_t, pen_count>& widths, std::array<TColor, pen_count>& colours,
                        int last_pen, bool& din_pens);
bool write_ini_pen_table(const std::array<int64_t, pen_count>& widths,
                         const std::array<TColor, pen_count>& colours, int last_pen, bool din_pens);

bool read_ini_tool_settings(TToolSettingsOpt& options);

bool read_ini_dimension_settings(TVermassOpt& options);
bool write_ini_dimension_settings(const TVermassOpt& options);

// "Button0".. of the section hold whether each tool button is down; missing
// keys read as false. The text defaults come with them.
bool read_ini_snap_buttons_and_text(std::string_view section, std::span<uint8_t> buttons_down,
                                    TTextSettingsOpt& text);
bool write_ini_snap_buttons_and_text(std::string_view section, std::span<const uint8_t> buttons_down,
                                     const TTextSettingsOpt& text);
// As above without the text settings; missing keys read as true.
bool read_ini_button_states(std::string_view section, std::span<uint8_t> buttons_down);
bool write_ini_button_states(std::string_view section, std::span<const uint8_t> buttons_down);

bool read_ini_recent_files(std::span<std::string> files);
bool write_ini_recent_files(std::span<const std::string> files);

bool read_ini_drawing_aids(TDrawingAidsOpt& options);
bool write_ini_drawing_aids(const TDrawingAidsOpt& options);

bool read_ini_import_unit(TImportUnitOpt& options);
bool write_ini_import_unit(const TImportUnitOpt& options);

// Keys the record does not name default to the record's values as passed in
// ("Standard_Symbole", "Texturen").
bool read_ini_default_paths(TDefaultPathsOpt& paths);
bool write_ini_default_paths(const TDefaultPathsOpt& paths);

// Also sets state.settings.print_mode from "Funktion" of "Drucken". The writer writes
// "Speichern" only.
bool read_ini_save_options(TSaveOpt& options);
bool write_ini_save_options(const TSaveOpt& options);

bool read_ini_freehand_settings(TFreehandOpt& options);
bool write_ini_freehand_settings(const TFreehandOpt& options);

bool read_ini_guide_line_settings(TGuideLineOpt& options);
bool write_ini_guide_line_settings(const TGuideLineOpt& options);

bool read_ini_bitmap_export(TBitmapExportOpt& options);
bool write_ini_bitmap_export(const TBitmapExportOpt& options);

// 10, 50 or 100 steps.
bool read_ini_undo_steps(uint8_t& depth);
bool write_ini_undo_steps(uint8_t depth);

bool read_ini_grey_settings(uint8_t& grey_layers, uint8_t& grey_sub_layers);
bool write_ini_grey_settings(bool grey_layers, bool grey_sub_layers);

bool read_ini_clipboard_export(int32_t& mode);
bool write_ini_clipboard_export(int32_t mode);

bool read_ini_display_settings(TDisplayOpt& options);
bool write_ini_display_settings(const TDisplayOpt& options);

bool read_ini_multi_line_settings(TMultiLineOpt& options);

bool read_ini_architecture(TArchitectureOpt& options);
bool write_ini_architecture(const TArchitectureOpt& options);

// ---- the drawing aids between the record and the variables in force ----------

TDrawingAidsOpt current_drawing_aids();
void apply_drawing_aids(const TDrawingAidsOpt& options);

// Reads the start-up sections into ProgramState and `settings` and sets the
// fixed start values, in the program's start-up order. The main window then
// shows what belongs to its controls (architecture bar, guide-line and
// construction panels, texture list) from `settings`.
void load_all_settings();

// The sheet centred in the drawing space, the user and grid origins 20 mm
// inside its lower left corner: part of load_all_settings, repeated by the
// window start-up once the project options are applied.
void place_sheet_and_user_origin();

}  // namespace zk
