#pragma once
// Attribute edits of the selection: each writes one attribute into every
// selected object that carries it, and the property replacement changes pens,
// line styles, colours, text heights and fonts only where they equal an old
// value (or everywhere with `all`). Each edit is one undo step of its own,
// unless an AttributeEditBatch is open: then the batch's one step covers
// all edits made while it stands (a palette click that sets colour, gradient
// and border colour; the replace-properties dialog). An edit that would change
// nothing opens no step at all. Edits that the palette and the lists make
// leave the repaint area of the selection for the redraw.
//
//   AttributeEditBatch, attribute_edit_state
//   apply_pen_to_selection, apply_line_style_to_selection, apply_colour_to_selection,
//   apply_border_colour_to_selection, swap_selection_colours, apply_transparency_to_selection,
//   apply_gradient_colours_to_selection, apply_texture_to_selection, apply_hatch_to_selection
//   apply_sublayer_to_selection, move_selection_to_layer
//   apply_text_format_to_selection, rewrap_flowing_text, set_flowing_text_alignment, set_flowing_text_line_spacing
//   apply_dimension_dialog_to_selection
//   replace_pen_in_selection, replace_line_style_in_selection, replace_colours_in_selection,
//   replace_text_height_in_selection, replace_font_in_selection
//
// Every function returns whether it changed anything.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "model/store/records.h"

namespace zk {

class EditScope;

struct AttributeEditState {
    // Set while an AttributeEditBatch stands: the edits open no step of their own.
    uint8_t suppress_undo_snapshot = 0;
};
extern AttributeEditState attribute_edit_state;

// One undo step for several attribute edits of the selection. A batch of
// the edits below alone (`edits_only`) in which none changed anything leaves
// no step and the drawing unmarked; a batch whose caller also changes the
// objects itself keeps its step unless told otherwise, or says so with
// note_changed().
class AttributeEditBatch {
public:
    enum Content { edits_only, with_direct_changes };
    explicit AttributeEditBatch(Content content = with_direct_changes);
    ~AttributeEditBatch();
    AttributeEditBatch(const AttributeEditBatch&) = delete;
    AttributeEditBatch& operator=(const AttributeEditBatch&) = delete;

    // The caller changed an object itself inside the batch.
    void note_changed() { changed_ = true; }

private:
    std::unique_ptr<EditScope> scope_;
    uint8_t suppressed_before_;
    bool changed_;
    uint32_t changes_before_;
};

// ---- attributes of lines and shapes

// Lines other than guide lines; arcs, polygons, splines and Bezier curves
// whose pen is below 128.
bool apply_pen_to_selection(uint8_t pen);
// Lines (guide lines only with `from_object_dialog`, the information dialog
// of one object); polygons and splines keep their filled or hatched coding;
// filled and hatched arcs and Bezier curves keep their style.
bool apply_line_style_to_selection(int8_t line_style, bool from_object_dialog = false);
// Lines, arcs, polygons, splines, Bezier curves, dimensions, texts and flowing texts.
bool apply_colour_to_selection(TColor colour);
// Arcs, polygons, splines and Bezier curves.
bool apply_border_colour_to_selection(TColor colour);
// Colour and border colour of shapes with a border; the two colours of gradient areas.
bool swap_selection_colours();
// Arcs, polygons, splines, Bezier curves and gradient areas.
bool apply_transparency_to_selection(uint8_t transparency);
// Gradient areas and flowing texts; an empty value keeps the colour.
bool apply_gradient_colours_to_selection(std::optional<TColor> first, std::optional<TColor> second);
// A negative texture keeps the number, a percent of 0 the percent; shapes
// without a texture only with `include_untextured`.
bool apply_texture_to_selection(int16_t texture, uint8_t percent, bool include_untextured);
// The pattern of the shapes that are hatched; shapes without a hatch get none.
bool apply_hatch_to_selection(const std::string& pattern_name);

// ---- layers

// Every selected object with a record.
bool apply_sublayer_to_selection(uint8_t sub_layer);
// Every selected object with a record goes to `layer`. Its sub-layer becomes
// `sub_layer`, or with `keep_sub_layer_name` the sub-layer of the target
// layer that has the object's old sub-layer name (an unnamed one of the
// target takes that name; when all 64 are named otherwise, sub-layer 64).
bool move_selection_to_layer(uint8_t layer, uint8_t sub_layer, bool keep_sub_layer_name);

// ---- texts

struct TextFormat {
    std::string font_name;
    float height = 0;  // mm
    float angle = 0;
    bool bold = false, italic = false, underline = false;
    // What flowing texts take: the controls the user changed.
    bool font_changed = false, height_changed = false, angle_changed = false;
};
// Single-line texts take style, font and height; flowing texts what changed,
// after which each changed flowing text is laid out anew (rewrap_flowing_text).
bool apply_text_format_to_selection(const TextFormat& format);
// Flows a flowing text's lines anew into its box width, at its own font and
// height, through the renderer's re-wrap (services.rewrap_text_buffer; the
// widths are measured in pixels of the current view). False when it cannot
// be laid out (no such text, no re-wrap installed, more lines than it holds):
// the text then keeps its lines. Takes no undo snapshot.
bool rewrap_flowing_text(int32_t position);
bool set_flowing_text_alignment(uint8_t alignment);  // 0 left, 1 centred, 2 right
bool set_flowing_text_line_spacing(uint8_t percent);

// ---- dimensions: the dimension dialog's transfer. An empty value is a
// control the user left undecided: that setting stays as each dimension has it.
struct DimensionTransfer {
    std::optional<uint8_t> text_position;
    bool reset_text_offsets = false;  // with text_position: the number goes back to its automatic place
    std::optional<uint8_t> number_format, terminator_kind;
    std::optional<uint8_t> filled_terminators, radius_prefix, diameter_d_prefix, m_prefix, diameter_sign,
        show_unit, degree_sign, plus_minus_sign, tolerance_not_raised, approx_sign, decimal_imperial;
    std::optional<uint8_t> line_pen, ext_line_pen, terminator_pen;
    std::optional<std::string> font_name;
    std::optional<float> line_overshoot, terminator_size, ext_line_overshoot, ext_line_length, text_height,
        tolerance_text_height;
    std::optional<double> symbol_length;  // angle dimensions only
    std::optional<std::string> upper_tolerance, lower_tolerance;
};
bool apply_dimension_dialog_to_selection(const DimensionTransfer& transfer);

// ---- property replacement

struct PenStyleCategories {
    bool plain_lines = false;  // "Linien" (guide lines never)
    bool wall_lines = false;   // "Wandlinien"
    bool curves = false;       // "Kurven": Bezier curves and splines
    bool arcs = false;         // "Bögen"
};
bool replace_pen_in_selection(uint8_t old_pen, uint8_t new_pen, const PenStyleCategories& categories, bool all);
// Under `all`, filled and hatched arcs, splines and Bezier curves keep their style.
bool replace_line_style_in_selection(int8_t old_style, int8_t new_style, const PenStyleCategories& categories,
                                     bool all);

struct ColourCategories {
    bool lines = false;            // "Linien"
    bool guide_lines = false;      // "Hilfslinien"
    bool wall_lines = false;       // "Wandlinien"
    bool unfilled_arcs = false;    // "ungefüllten Bögen"
    bool unfilled_curves = false;  // "ungefüllten Kurven"
    bool filled_polygons = false;  // "gefüllten Polygonen"
    bool filled_arcs = false;      // "gefüllten Bögen"
    bool filled_curves = false;    // "gefüllten Kurven"
    bool all_hatches = false;      // "allen Schraffuren"
    bool all_borders = false;      // "allen Rändern"
    bool texts = false;            // "Texten": flowing texts
    bool dimensions = false;       // "Bemaßungen"
    bool all_fills = false;        // "allen Füllungen": the three filled categories
};
bool replace_colours_in_selection(TColor old_colour, TColor new_colour, const ColourCategories& categories,
                                  bool all);
// Heights in mm, compared to three decimals. A flowing text's box width grows
// with its height; one of no height keeps its width.
bool replace_text_height_in_selection(bool all, bool flowing_texts, double old_height, double new_height,
                                      bool dimensions);
bool replace_font_in_selection(const std::string& old_font, const std::string& new_font, bool dimensions,
                               bool flowing_texts, bool all);

}  // namespace zk
