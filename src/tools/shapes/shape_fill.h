#pragma once
// How every new closed shape of the shape tools is filled: the fill mode,
// hatch, border, transparency and texture chosen on the shape bar at the
// moment of creation, applied around the store's creation call in one undo
// step.
//
//   TextureChoice, texture_choice      the texture panel's chosen texture and factor
//   shape_fill_choice                  the fill-mode box item and the transparency slider
//   finish_new_closed_shape            create, fill, stamp and paint one shape
//   apply_current_texture_to_object    the chosen texture into the drawing and the shape

#include <cstdint>
#include <functional>
#include <string>

#include <QImage>

#include "model/edits/creators.h"

namespace zk {

// The texture chosen on the texture panel. An empty path or a null picture
// means none is chosen: texture fills then create shapes without a texture.
struct TextureChoice {
    std::string file_path;
    QImage picture;
    uint8_t factor_percent = 100;  // "Faktor:", 1..250
};
extern TextureChoice texture_choice;

struct ShapeFillChoice {
    int fill_item = 0;               // "Füllmodus": 0 solid, 1 hatch, 2 texture, 3 transparent
    int transparency_position = 10;  // "TrackBar1", 0..20
};
// Read from the shape bar of the window (the defaults without one).
ShapeFillChoice shape_fill_choice();

// The transparency byte of slider position p (0..20): 256 - 12.75 p,
// halves to even, 0 for p = 0.
uint8_t shape_transparency_for_position(int position);

// Runs `create` (a store creation in view pixels) with the current attributes,
// the line style negated so that the shape is stamped as filled, inside one
// undo step, then
// gives the new shape its hatch, border, transparency, texture and border
// colour, stamps it with the step and paints it. Returns its position; 0 when
// the store refused it, and then nothing of the drawing has changed (no undo
// step, no earlier object touched).
int32_t finish_new_closed_shape(const std::function<int32_t(const NewObjectAttributes&)>& create);

// The chosen texture (fill modes 5 and 6) into the drawing's texture list
// (once per file name) and into the shape with the panel's factor; other
// fill modes, or no texture chosen, write texture 0 and keep the factor.
void apply_current_texture_to_object(int32_t position);

}  // namespace zk
