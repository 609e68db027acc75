#pragma once
// Object attributes beside the geometry, dispatched by kind, and the colours
// objects are drawn in.
//
// Line-style byte of closed shapes (kinds 2..6): 1 and above outline only;
// -1..-100 filled (outline style = the absolute value); -101 and below hatched
// (outline style = -(code + 100)), so hatched outlines reach style 28 at most.
//
//   get_object_layer, get_object_sub_layer, get_object_line_style, get_object_pen, get_object_colour
//   is_guide_line
//   fill coding          set_shape_filled, set_shape_unfilled, set_shape_hatch / get_shape_hatch
//   shape attributes     border flag and colour, texture, transparency, update_transparency_present
//   gradients            get_gradient_colours, get_gradient_kind, set_gradient_kind, decode_gradient_code
//   draw colours         get_object_draw_colour, get_shape_border_draw_colour, get_gradient_draw_colours
//   helpers              refresh_dimension_settings, chain_lines_to_point_buffer,
//                        explode_polygon_to_lines

#include <cstdint>
#include <string>

#include "model/geometry/view_transform.h"
#include "model/store/object_layer.h"
#include "model/store/records.h"

namespace zk {

inline constexpr TColor highlight_red = 255;
inline constexpr TColor highlight_green = 32768;
inline constexpr TColor highlight_blue = 16711680;
inline constexpr TColor inactive_grey = 12632256;

inline constexpr int max_hatched_outline_style = 28;

// ---- kind-dispatched getters; a stored layer or sub-layer 0 is delivered as 1
// (get_object_layer: model/store/object_layer.h)

uint8_t get_object_sub_layer(int32_t p);  // kinds without a record: current_sub_layer
int8_t get_object_line_style(int32_t p);  // 1 for kinds without a style
uint8_t get_object_pen(int32_t p);        // dimensions: their line pen; 1 for kinds without a pen
// False, and colour unchanged, for kinds without a colour (groups, pictures, metafiles).
bool get_object_colour(int32_t p, TColor& colour);

bool is_guide_line(int32_t p);  // line style 50..69

// ---- fill coding of closed shapes

void set_shape_filled(int32_t p);    // kinds 2, 4, 5
void set_shape_unfilled(int32_t p);  // kinds 2, 5 keep their outline style; Bezier curves get 1
// Kinds 2..5. An empty name clears the hatch and leaves the style. A non-empty
// name moves the style into the hatched range (for polygons and splines not
// while a file is read, which brings its own style); an outline style above 28
// cannot be coded as hatched and the hatch is refused (false, nothing changed).
bool set_shape_hatch(int32_t p, const std::string& name);
std::string get_shape_hatch(int32_t p);

void set_shape_border_flag(int32_t p, uint8_t on);
uint8_t get_shape_border_flag(int32_t p);
void set_shape_border_colour(int32_t p, TColor colour);
TColor get_shape_border_colour(int32_t p);
// A negative texture keeps the stored one, a percent of 0 the stored percent.
void set_shape_texture(int32_t p, int16_t texture, uint8_t percent);
void get_shape_texture(int32_t p, int16_t& texture, uint8_t& percent);  // percent 0 delivered as 100
void set_shape_transparency(int32_t p, uint8_t transparency);           // kinds 2..6
uint8_t get_shape_transparency(int32_t p);
void update_transparency_present();

// ---- gradients (kinds 6 and 17)

struct TGradientKind {
    uint8_t type = 0;
    bool hls = false;
    bool hue_other_way = false;
};
TGradientKind decode_gradient_code(uint8_t code);
bool get_gradient_colours(int32_t p, TColor& first, TColor& second);
bool get_gradient_kind(int32_t p, TGradientKind& kind);  // kind 6; others leave it unchanged
void set_gradient_kind(int32_t p, uint8_t type, bool hls, bool hue_other_way);

// ---- colours to draw with: selection highlight, pen colours, greying

TColor get_object_draw_colour(int32_t p);
TColor get_shape_border_draw_colour(int32_t p);
void get_gradient_draw_colours(int32_t p, TColor& first, TColor& second);

// ---- helpers over attributes and groups

// A dimension takes the evaluated dimension's number position, edited number
// and the tolerances in force.
void refresh_dimension_settings(int32_t p);
// The chain of lines (kind 1) through first_picked_pos into the point buffer in
// drawing units, two points per line, each line selected.
void chain_lines_to_point_buffer();
// How the lines of explode_polygon_to_lines look.
struct LineLook {
    uint8_t pen = 0;
    int8_t line_style = 1;
    TColor colour = 0;
    uint8_t sub_layer = 1;
};
// One new line per edge of a polygon, spline or gradient area, in `look`;
// the object itself stays.
void explode_polygon_to_lines(int32_t p, const LineLook& look);

}  // namespace zk
