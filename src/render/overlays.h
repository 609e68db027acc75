#pragma once
// The marks of the drawing surface that are not objects: rulers, grid dots,
// the status line, the selection frame with its handles, the grip squares,
// the crosshair, the origin marker and the reference point marker. Most are
// drawn in XOR or NOT mode, so that drawing the same figure again removes it.
//
// The surface is two pictures (see OverlayTargets): the back buffer holds the
// drawing, the surface picture what the window shows. Marks drawn "on the
// surface" go into the surface picture only; a copy of the back buffer over
// it wipes them all.
//
//   OverlayTargets, overlay_targets   the pictures and canvases the marks go to (set by the main window)
//   StatusLineHooks, status_line_hooks the status formatters of the tools
//   mark_colour                        pen colour of a mark colour choice
//   RulerSteps, compute_ruler_steps, ruler_steps_for   tick spacings and label step of the rulers
//   ruler_label_text                   the text of one ruler label
//   draw_rulers                        both rulers
//   rulers_stale, draw_rulers_if_stale the rulers painted for another view (a paint skipped while busy)
//   paint_ruler_pictures, paint_top_ruler_on, paint_left_ruler_on   the rulers for the present view
//   draw_grid                          the grid dots
//   refresh_status_line                the status line text
//   draw_selection_frame, erase_selection_frame
//   draw_grip_marks, erase_grip_marks
//   draw_xor_crosshair
//   draw_origin_marker, draw_reference_point_marker
//   xor_surface                        the surface with the rubber bands' XOR pen
//   is_object_displayable              whether an object is shown (layers, undo step, display switches)

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "model/geometry/view_transform.h"
#include "model/state/services.h"
#include "platform/canvas.h"

class QImage;

namespace zk {

struct OverlayTargets {
    // Canvases over the two pictures. They live as long as the pictures and
    // keep their pen, brush and mode between calls: the tools draw their
    // rubber bands on `surface` with the pen state the marks leave behind.
    Canvas* surface = nullptr;
    Canvas* back_buffer = nullptr;
    // (The back buffer is copied over the surface picture through
    // services.copy_back_buffer_to_surface, as the renderer copies it.)
    // The surface picture changed: the window shows it anew.
    std::function<void()> surface_changed;

    // Ruler pictures. The top ruler's picture begins `ruler_top_origin`
    // pixels left of the ruler's own x 0 (the corner left of it shows the
    // unit name); the left ruler's picture begins at its own origin.
    QImage* ruler_top = nullptr;
    QImage* ruler_left = nullptr;
    int32_t ruler_top_origin = 0;
    // Screen position of the surface's client origin less that of each
    // ruler's origin (x for the top ruler, y for the left one).
    int32_t surface_offset_x = 0, surface_offset_y = 0;
    // The ruler pictures changed.
    std::function<void()> rulers_changed;

    // The caption of the status panel statusanzeige.
    std::function<void(const std::string& text)> set_status_text;
    // The coordinate-entry panel Koordinateneingabe is shown.
    std::function<bool()> coord_entry_visible;

    // Calls visit(name, installed) for every hook above.
    void for_each_hook(const HookVisitor& visit) const;
};
extern OverlayTargets overlay_targets;

// The room of one status field, in characters: a measure's label and its
// number both show in full ("Anfangswinkel: 123.690°"); only an unusually long
// number shortens its label.
inline constexpr int status_field_chars = 28;

// The status formatters of the tools: each fills state.window.status_fields.
struct StatusLineHooks {
    std::function<void()> format_status_absolute_position;
    std::function<void()> format_status_relative_position;
    std::function<void()> format_status_measures_before_first;
    std::function<void()> format_status_measures_after_first;
    std::function<void()> format_status_measures_after_second;
    std::function<void()> format_status_measures_after_third;
    // While the coordinate-entry panel is shown: its fields show the current point.
    std::function<void()> fill_coord_entry_fields;

    // Calls visit(name, installed) for every hook above.
    void for_each_hook(const HookVisitor& visit) const;
};
extern StatusLineHooks status_line_hooks;

// Colour choice 0 aqua, 1 fuchsia, 2 yellow, 3 and above white: in XOR mode
// over white they show red, green, blue and black.
CanvasColor mark_colour(uint8_t choice);

struct RulerSteps {
    double minor = 0, mid = 0, label = 0;  // pixels
    double value_step = 0;                 // what the label value grows by per label step
};
// For the view's zoom and the drawing scale, display unit and number form in force.
RulerSteps compute_ruler_steps(const ViewTransform& view);
// The same for z drawing units (times the scale the labels count in) per
// pixel: metric minor ticks at least `metric_minor_min` pixels apart; the
// other units as `unit_mm` millimetres, in decimal or binary-fraction steps
// as the number form says.
RulerSteps ruler_steps_for(double z, double unit_mm, double metric_minor_min);
// One label text for the value v under the display unit in force.
std::string ruler_label_text(double v, const RulerSteps& steps, bool left_ruler);

// Both rulers for the present view, unless an operation is busy (then they
// are stale until painted).
void draw_rulers();
// Whether the rulers show another view, unit, scale or origin than the
// present one, or a paint was skipped; when so, draw_rulers_if_stale
// paints them (while they are shown and no operation is busy): the end of
// every command, event and tick calls it, so that no change of the view
// leaves the rulers behind.
bool rulers_stale();
void draw_rulers_if_stale();
// The rulers for the present view onto pictures or canvases of their size
// (what draw_rulers paints the window's rulers with).
void paint_ruler_pictures(QImage& top, QImage& left);
void paint_top_ruler_on(Canvas& c, int32_t width, int32_t height);
void paint_left_ruler_on(Canvas& c, int32_t width, int32_t height);
void draw_grid();
// The status line for the running tool awaiting point `phase` (1..5, 0 none):
// the sizes shown follow the points it has.
void refresh_status_line(int phase);

void draw_selection_frame();
void erase_selection_frame();
void draw_grip_marks();
void erase_grip_marks();

// (x, y): surface pixels.
void draw_xor_crosshair(double x, double y);

void draw_origin_marker();
// In XOR on the canvas of the drawing (the back buffer in fast refresh, then
// copied over the surface), or on the surface itself when asked.
void draw_reference_point_marker(bool on_surface = false);

// The surface canvas with the pen of rubber bands (set_xor_pen), in `colour`
// when one is given; null before the window made its pictures.
Canvas* xor_surface(std::optional<CanvasColor> colour = std::nullopt);

bool is_object_displayable(int32_t position);

}  // namespace zk
