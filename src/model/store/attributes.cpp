/*
 * Reads and writes the attributes held in an object's typed record, works out the colours it is
 * drawn in, and turns line chains and polygons into points and lines. Callers pass a store
 * position; its kind decides which record is visited, and a kind without the wanted field gives a
 * default or is passed over. One signed line-style byte carries outline, fill and hatch together,
 * so the fill setters recode that byte instead of setting a flag. The draw-colour functions
 * combine these getters with the shared `state`: highlight first, then own or pen colour, then
 * greying. The chain and explode functions both overwrite the store's point buffer.
 */
#include "model/store/attributes.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "model/edits/creators.h"
#include "model/geometry/view_transform.h"
#include "model/settings/list_helpers.h"
#include "model/state/services.h"
#include "model/state/state.h"
#include "model/state/tool_numbers.h"
#include "model/store/accessors.h"
#include "model/store/object_store.h"
#include "model/store/record_visit.h"

namespace zk {

namespace {

// Positions count from 1, which leaves 0 free to mean "no object".
bool valid_position(int32_t p) { return p >= 1 && p <= store.object_positions_used; }

// Calls f with the record of a closed shape of kinds 2..5, and of kind 6 when
// with_gradient is set.
template <class F>
bool visit_shape(int32_t p, F&& f, bool with_gradient = false) {
    if (!valid_position(p)) return false;
    const TObjectKind k = get_object_kind(p);
    if (k < kind_arc || k > kind_spline) {
        // A gradient area is held in a Tpolygondaten, so the record type alone would not keep it
        // out; the kind has to be checked before the visit.
        if (!(with_gradient && k == kind_gradient)) return false;
    }
    // The lambda is instantiated for different record types. The `if constexpr` discards the call
    // for those without the closed-shape fields, so f may name such fields without breaking the
    // build.
    return visit_record(p, [&](auto& r) {
        if constexpr (requires { r.hatch_name; r.transparency; }) f(r);
    });
}

// Stops at the ends of the signed byte instead of wrapping round, which would flip the sign and
// turn a fill or hatch code into an outline one.
int8_t clamp_to_style(int v) { return int8_t(std::clamp(v, -128, 127)); }

// The outline style that a closed shape's style byte codes.
int outline_style_of(int s) {
    // -101 gives 1 and -128 gives 28. Codes from -100 up take the absolute value below, so both -5
    // and 5 give 5.
    if (s <= -101) return -(s + 100);
    return std::abs(s);
}

}  // namespace

// ---- getters

uint8_t get_object_sub_layer(int32_t p) {
    uint8_t sub_layer = state.layers.current_sub_layer;
    // Only a stored 0 is raised to 1. When no record is visited, the current sub-layer is returned
    // as it stands.
    if (visit_record(p, [&](auto& r) { sub_layer = r.sub_layer; }) && sub_layer == 0) sub_layer = 1;
    return sub_layer;
}

int8_t get_object_line_style(int32_t p) {
    int8_t style = 1;
    if (!valid_position(p)) return style;
    const TObjectKind k = get_object_kind(p);
    // Kinds other than lines and closed shapes 2..5 stop here with style 1, whatever fields their
    // record type has.
    if (!is_line_kind(k) && (k < kind_arc || k > kind_spline)) return style;
    visit_record(p, [&](auto& r) {
        if constexpr (requires { r.line_style; }) style = r.line_style;
    });
    return style;
}

uint8_t get_object_pen(int32_t p) {
    uint8_t pen = 1;
    if (!valid_position(p)) return pen;
    const TObjectKind k = get_object_kind(p);
    // Dimensions are answered from line_pen before the kind filter below is reached. The starting
    // value of 1 also serves an invalid position or a missing record.
    if (k == kind_dimension) {
        if (auto* d = record_at<tmessdaten>(p)) pen = d->line_pen;
        return pen;
    }
    if (!is_line_kind(k) && (k < kind_arc || k > kind_spline)) return pen;
    visit_record(p, [&](auto& r) {
        if constexpr (requires { r.pen; }) pen = r.pen;
    });
    return pen;
}

bool get_object_colour(int32_t p, TColor& colour) {
    bool has = false;
    visit_record(p, [&](auto& r) {
        // There is no kind filter here: having a colour field is what decides. Callers that ignore
        // the result must give `colour` a value beforehand, as get_object_draw_colour does.
        if constexpr (requires { r.colour; }) {
            colour = r.colour;
            has = true;
        }
    });
    return has;
}

bool is_guide_line(int32_t p) {
    // The signed code is compared, so an outline style of 55 counts as a guide line while a filled
    // -55 does not.
    const int8_t s = get_object_line_style(p);
    return s >= 50 && s <= 69;
}

// ---- fill coding

void set_shape_filled(int32_t p) {
    if (!valid_position(p)) return;
    const TObjectKind k = get_object_kind(p);
    if (k != kind_arc && k != kind_bezier && k != kind_spline) return;
    // Negating the absolute value makes the call repeatable: 3 becomes -3, and -3 stays -3. A
    // hatched code such as -103 also comes out unchanged.
    visit_shape(p, [](auto& r) { r.line_style = clamp_to_style(-std::abs(int(r.line_style))); });
}

void set_shape_unfilled(int32_t p) {
    if (!valid_position(p)) return;
    const TObjectKind k = get_object_kind(p);
    if (k == kind_bezier) {
        visit_shape(p, [](auto& r) { r.line_style = 1; });
    } else if (k == kind_arc || k == kind_spline) {
        // A hatched code gives back its outline style, not the code's magnitude.
        visit_shape(p, [](auto& r) { r.line_style = clamp_to_style(outline_style_of(r.line_style)); });
    }
}

bool set_shape_hatch(int32_t p, const std::string& name) {
    // Stays false when the visitor never runs, so a false result covers an invalid position or a
    // wrong kind as well as a refused outline style.
    bool accepted = false;
    const bool keep_style =
        state.ops.file_reading && valid_position(p) &&
        (get_object_kind(p) == kind_polygon || get_object_kind(p) == kind_spline);
    visit_shape(p, [&](auto& r) {
        if (name.empty() || keep_style) {
            r.hatch_name = name;
            accepted = true;
            return;
        }
        const int s = r.line_style;
        // Already hatched, so only the name changes. Going on would take -103 for an outline style
        // of 103 and refuse it.
        if (s <= -101) {
            r.hatch_name = name;
            accepted = true;
            return;
        }
        // Outline styles start at 1: a style of 0 (or the filled -100) hatches
        // with a plain outline instead of landing in the filled range.
        int outline = s > 0 ? s : -s;
        if (outline == 0 || outline == 100) outline = 1;
        // Leaves before either field is written, so a refusal changes nothing. Style 28 codes as
        // -128, the lowest value of the byte; 29 would be clamped to the same code and read back
        // as 28.
        if (outline > max_hatched_outline_style) return;
        r.hatch_name = name;
        r.line_style = clamp_to_style(-outline - 100);
        accepted = true;
    });
    return accepted;
}

std::string get_shape_hatch(int32_t p) {
    std::string name;
    visit_shape(p, [&](auto& r) { name = r.hatch_name; });
    return name;
}

void set_shape_border_flag(int32_t p, uint8_t on) {
    visit_shape(p, [&](auto& r) { r.border = on; });
}
uint8_t get_shape_border_flag(int32_t p) {
    uint8_t on = 0;
    visit_shape(p, [&](auto& r) { on = r.border; });
    return on;
}
void set_shape_border_colour(int32_t p, TColor colour) {
    visit_shape(p, [&](auto& r) { r.border_colour = colour; });
}
TColor get_shape_border_colour(int32_t p) {
    TColor colour = 0;
    visit_shape(p, [&](auto& r) { colour = r.border_colour; });
    return colour;
}

void set_shape_texture(int32_t p, int16_t texture, uint8_t percent) {
    visit_shape(p, [&](auto& r) {
        if (texture >= 0) r.texture = texture;
        if (percent != 0) r.texture_percent = percent;
    });
}
void get_shape_texture(int32_t p, int16_t& texture, uint8_t& percent) {
    // For other kinds neither output is written, so callers should set both beforehand.
    visit_shape(p, [&](auto& r) {
        texture = r.texture;
        // The 0 stays in the record and becomes 100 only on reading. set_shape_texture cannot put
        // a 0 back, since it takes 0 as "keep".
        percent = r.texture_percent == 0 ? 100 : r.texture_percent;
    });
}

void set_shape_transparency(int32_t p, uint8_t transparency) {
    // The `true` lets gradient areas through, which the hatch, border and texture functions pass
    // over.
    visit_shape(p, [&](auto& r) { r.transparency = transparency; }, true);
}
uint8_t get_shape_transparency(int32_t p) {
    uint8_t t = 0;
    visit_shape(p, [&](auto& r) { t = r.transparency; }, true);
    return t;
}

// The document flag is a summary of the objects. set_shape_transparency does not touch it, so it
// has to be worked out again after a change. The scan stops at the first live shape with a
// transparency other than 0.
void update_transparency_present() {
    state.document.transparency_present = 0;
    for (int32_t p = 1; p <= store.object_count; ++p) {
        if (!is_closed_shape_kind(get_object_kind(p)) || !is_object_live(p)) continue;
        if (get_shape_transparency(p) != 0) {
            state.document.transparency_present = 1;
            return;
        }
    }
}

// ---- gradients

TGradientKind decode_gradient_code(uint8_t code) {
    // The higher band is tested first because its codes are above 50 too. 153 gives type 3 with
    // both flags, 53 gives type 3 with hls only, and 3 gives type 3 with neither.
    if (code > 150) return {uint8_t(code - 150), true, true};
    if (code > 50) return {uint8_t(code - 50), true, false};
    return {code, false, false};
}

// Only gradient areas and flowing texts answer here. The kind is checked first because record_at
// needs the matching record type. On false both colours keep what the caller put in them.
bool get_gradient_colours(int32_t p, TColor& first, TColor& second) {
    if (!valid_position(p)) return false;
    const TObjectKind k = get_object_kind(p);
    if (k == kind_gradient) {
        if (auto* r = record_at<Tpolygondaten>(p)) {
            first = r->colour;
            second = r->second_colour;
            return true;
        }
    } else if (k == kind_flowing_text) {
        if (auto* r = record_at<Tfliestextdaten>(p)) {
            first = r->colour;
            second = r->second_colour;
            return true;
        }
    }
    return false;
}

bool get_gradient_kind(int32_t p, TGradientKind& kind) {
    if (!valid_position(p) || get_object_kind(p) != kind_gradient) return false;
    auto* r = record_at<Tpolygondaten>(p);
    if (!r) return false;
    kind = decode_gradient_code(r->gradient_code);
    return true;
}

void set_gradient_kind(int32_t p, uint8_t type, bool hls, bool hue_other_way) {
    if (!valid_position(p) || get_object_kind(p) != kind_gradient) return;
    if (auto* r = record_at<Tpolygondaten>(p)) r->gradient_code = encode_gradient_code(type, hls, hue_other_way);
}

// ---- draw colours

namespace {

bool is_highlighted(int32_t p) {
    if (!valid_position(p)) return false;
    // Being selected is enough by itself; a mark counts only while show_selection_window is set.
    return is_object_selected(p) || (get_object_mark(p) != 0 && state.display.show_selection_window);
}

// The draw-colour functions call this only for a choice below 3, so the default branch serves 2.
// From 3 up they skip the highlight and objects keep their ordinary colours.
TColor marked_colour() {
    switch (state.display.marked_colour_choice) {
        case 0: return highlight_red;
        case 1: return highlight_green;
        default: return highlight_blue;
    }
}

TColor pen_screen_colour(uint8_t pen) {
    // A pen number beyond the table takes entry 0 instead of reading past the end.
    return state.sheet.pen_colours[pen < pen_count ? pen : 0];
}

bool own_colours_shown() {
    return state.display.use_pen_widths == 1 || (state.tool.tool_state == tool_information_pick && !state.ops.redraw_running);
}

// Tested ahead of greyed(), so the layer lookups for each object are made only while a greying
// switch is on.
bool greying_on() { return state.layers.grey_inactive_layers == 1 || state.layers.grey_inactive_sub_layers == 1; }

// Objects outside the active layer or sub-layer are drawn grey.
bool greyed(int32_t p) {
    const uint8_t layer = get_object_layer(p);
    const uint8_t sub_layer = get_object_sub_layer(p);
    bool grey = layer != state.layers.current_layer && state.layers.grey_inactive_layers;
    // The layer is checked against layer_count before it indexes the table. A layer counts as
    // having sub-layers once entry 2 has a name; without one, only the layer switch can grey its
    // objects.
    const bool has_sub_layers = layer <= layer_count && !state.layers.sub_layer_names[layer][2].empty();
    if (has_sub_layers &&
        ((layer != state.layers.current_layer && state.layers.grey_inactive_sub_layers == 1) ||
         (sub_layer != state.layers.current_sub_layer && state.layers.grey_inactive_sub_layers)))
        grey = true;
    return grey;
}

}  // namespace

TColor get_object_draw_colour(int32_t p) {
    TColor colour = 0;
    // A highlighted object is never greyed, because greying sits in the other branch. DXF export
    // turns off both, so the colours it gets depend neither on the selection nor on the active
    // layer. Printing turns off only the greying, and symbol file writing only the highlight.
    if (is_highlighted(p) && !state.selection.dimension_text_drag && !state.ops.dxf_export_running &&
        !state.ops.symbol_file_writing && state.display.marked_colour_choice < 3) {
        colour = marked_colour();
    } else {
        if (own_colours_shown())
            get_object_colour(p, colour);
        else
            colour = pen_screen_colour(get_object_pen(p));
        if (greying_on() && !state.ops.printing_active && !state.ops.dxf_export_running && greyed(p)) colour = inactive_grey;
    }
    return colour;
}

TColor get_shape_border_draw_colour(int32_t p) {
    if (is_highlighted(p) && !state.selection.dimension_text_drag && !state.ops.symbol_file_writing &&
        !state.ops.dxf_export_running && state.display.marked_colour_choice < 3)
        return marked_colour();
    // Under pen colours the border takes the same colour as the object itself; border_colour
    // matters only while own colours are shown.
    TColor colour = own_colours_shown() ? get_shape_border_colour(p) : pen_screen_colour(get_object_pen(p));
    if (greying_on() && !state.ops.printing_active && greyed(p)) colour = inactive_grey;
    return colour;
}

void get_gradient_draw_colours(int32_t p, TColor& first, TColor& second) {
    if (is_highlighted(p) && !state.selection.dimension_text_drag && state.display.marked_colour_choice < 3) {
        // Equal ends draw the gradient as one flat colour; greying below uses the same means.
        first = second = marked_colour();
        return;
    }
    get_gradient_colours(p, first, second);
    if (greying_on() && !state.ops.printing_active && greyed(p)) first = second = inactive_grey;
}

// ---- dimension settings refresh

void refresh_dimension_settings(int32_t p) {
    if (!valid_position(p) || get_object_kind(p) != kind_dimension) return;
    tmessdaten* d = record_at<tmessdaten>(p);
    if (!d) return;
    double scale = state.sheet.drawing_scale;
    const uint8_t layer = get_object_layer(p);
    // A layer scale of 0 means that the layer has none of its own, and the sheet's drawing scale
    // stays in force.
    if (layer <= layer_count && state.layers.layer_scales[layer] != 0) scale = state.layers.layer_scales[layer];

    d->text_offset = state.dimension.dim_text_offset;
    // Emptied before the checks, so that no earlier number survives when one of them fails.
    d->number_text.clear();
    const std::string& edited = state.dimension.dimension_edited_value_text;
    if (!edited.empty() && edited != "0") {
        // A text that is no number leaves the dimension showing its measured value.
        double value = 0;
        if (try_convert_text_to_float(edited, value)) {
            // Takes the display unit factor and the scale back out of the typed value: 25 with a
            // factor of 10 and a scale of 0.5 is stored as 25 / 10 / 0.5 = 5. A factor or scale of
            // 0 gives a non-finite result, which the next line keeps out of the text.
            const double stored = value / state.sheet.display_unit_factor / scale;
            if (std::isfinite(stored)) d->number_text = float_to_text(stored);
        }
    }
    d->upper_tolerance = state.attributes.dimension_settings.upper_tolerance;
    d->lower_tolerance = state.attributes.dimension_settings.lower_tolerance;
}

// ---- lines and polygons

namespace {


// A live plain line (kind 1) at a position, or nullptr.
TLineData* chain_line_at(int32_t i) {
    if (!valid_position(i) || get_object_kind(i) != kind_line || !is_object_live(i)) return nullptr;
    return record_at<TLineData>(i);
}

}  // namespace

void chain_lines_to_point_buffer() {
    // Reset before the checks, so an unusable pick leaves an empty buffer and not the points of an
    // earlier call.
    store.point_count = 0;
    const int32_t picked = state.selection.first_picked_pos;
    if (!valid_position(picked) || get_object_kind(picked) != kind_line) return;
    const TLineData* line = record_at<TLineData>(picked);
    if (!line) return;

    // Back to the first line of the chain; undone lines break it.
    double sx = line->x1, sy = line->y1;
    int32_t first = picked;
    for (int32_t i = picked - 1; i >= 1; --i) {
        const TLineData* l = chain_line_at(i);
        // A chain is made of neighbouring positions, each line ending where the next one starts.
        // The compare is exact, without tolerance, so the smallest gap ends the chain. (sx, sy) is
        // the start of the chain found so far.
        if (!l || l->x2 != sx || l->y2 != sy) break;
        sx = l->x1;
        sy = l->y1;
        first = i;
    }

    auto add_line = [](int32_t i, const TLineData& l) {
        // Joints are stored twice: lines A-B and B-C give A, B, B, C. Readers of the buffer must
        // take the points in pairs.
        point_buffer_append(l.x1, l.y1);
        point_buffer_append(l.x2, l.y2);
        set_object_selected(i, 1);
    };
    // The record exists: `first` is either the picked line, checked above, or one that
    // chain_line_at has returned.
    const TLineData& first_line = *record_at<TLineData>(first);
    add_line(first, first_line);
    double ex = first_line.x2, ey = first_line.y2;

    for (int32_t i = first + 1; i <= store.object_count; ++i) {
        const TLineData* l = chain_line_at(i);
        if (!l || l->x1 != ex || l->y1 != ey) break;
        // Points go in by pairs, so room for two is needed. A longer chain is cut here, and its
        // remaining lines are neither added nor selected.
        if (store.point_count + 2 > point_buffer_capacity) break;
        add_line(i, *l);
        ex = l->x2;
        ey = l->y2;
    }
}

void explode_polygon_to_lines(int32_t p, const LineLook& look) {
    const int n = load_polygon_to_point_buffer(p);
    store.point_count = uint16_t(n);
    if (n < 2) return;
    // Whatever `look` does not name comes from the current line attributes. The colour goes in
    // before the insertion; pen, style and sub-layer are written into the new record afterwards.
    NewObjectAttributes a = current_line_attributes();
    a.colour = look.colour;
    // n points give n - 1 lines, so 4 points make 3. No line is added from the last point back to
    // the first.
    for (int k = 0; k + 1 < n; ++k) {
        const int32_t pos = add_line_object(a, store.point_buffer_x[size_t(k)], store.point_buffer_y[size_t(k)],
                                            store.point_buffer_x[size_t(k + 1)], store.point_buffer_y[size_t(k + 1)]);
        // Position 0 means that no line was made; this edge is left out and the others still
        // follow.
        if (pos == 0) continue;
        if (TLineData* line = record_at<TLineData>(pos)) {
            line->pen = look.pen;
            line->line_style = look.line_style;
            line->sub_layer = look.sub_layer;
        }
        set_object_step(pos, store.undo_step_current);
        set_object_prev_step(pos, 0);
    }
}

}  // namespace zk
