/*
 * Decides whether a click may pick an object, and whether protection or the display closes it.
 * Both answers start from one read of the object's record, which brings the different record types
 * into one form. The pick rules then narrow step by step and the first refusal ends them; they
 * also read the arrow-tool flag in picking_state, which find_object_at_point sets before its walk
 * and clears after it. The closure answer ignores scope, tool and per-kind display switches.
 */
#include "model/selection/picking.h"
#include "model/store/layer_visibility.h"

#include <algorithm>
#include <string>

#include "model/settings/settings.h"
#include "model/state/state.h"
#include "model/state/tool_numbers.h"
#include "model/store/attributes.h"
#include "model/store/object_store.h"

namespace zk {

PickingState picking_state;

namespace {

bool is_guide_style(int8_t s) { return s >= 50 && s <= 69; }

// What the pick rules read of an object, with one look into its record: the
// values get_object_layer, get_object_sub_layer, get_object_line_style and
// get_shape_hatch give.
struct PickAttributes {
    uint8_t layer = 0, sub_layer = 0;
    int8_t style = 1;
    // Points into the object's record and owns nothing, so it must not outlive a change of the
    // store.
    const std::string* hatch = nullptr;
};

// A layer or sub-layer of 0 in the record reads as 1. False tells the caller that the record is
// null and no other field may be read from it.
template <class R>
bool take_layers(const R* r, PickAttributes& a) {
    if (!r) return false;
    a.layer = r->layer == 0 ? 1 : r->layer;
    a.sub_layer = r->sub_layer == 0 ? 1 : r->sub_layer;
    return true;
}

template <class R>
void take_shape(const R* r, PickAttributes& a) {
    if (!take_layers(r, a)) return;
    a.style = r->line_style;
    a.hatch = &r->hatch_name;
}

PickAttributes read_pick_attributes(int32_t p) {
    PickAttributes a;
    // These stay for a kind without a case below, such as a group end, and for a null record. A
    // layer left at 0 would fail the range check in is_object_pickable.
    a.layer = state.layers.current_layer;
    a.sub_layer = state.layers.current_sub_layer;
    switch (get_object_kind(p)) {
        case kind_line:
        case kind_wall_aux_line:
        case kind_wall_line:
        case kind_hatch_line:
        case kind_line_variant:
            if (const TLineData* r = record_at<TLineData>(p); take_layers(r, a)) a.style = r->line_style;
            break;
        case kind_arc: take_shape(record_at<tbogendaten>(p), a); break;
        case kind_polygon:
        case kind_spline: take_shape(record_at<Tpolygondaten>(p), a); break;
        // A gradient shares the polygon's record type but keeps style 1 here, so it never counts
        // as a guide line.
        case kind_gradient: take_layers(record_at<Tpolygondaten>(p), a); break;
        case kind_bezier: take_shape(record_at<Tbezierdaten>(p), a); break;
        case kind_dimension: take_layers(record_at<tmessdaten>(p), a); break;
        case kind_group_start: take_layers(record_at<tgruppendaten>(p), a); break;
        case kind_text: take_layers(record_at<Ttextdaten>(p), a); break;
        case kind_flowing_text: take_layers(record_at<Tfliestextdaten>(p), a); break;
        case kind_bitmap: take_layers(record_at<TBitmapData>(p), a); break;
        case kind_metafile: take_layers(record_at<TMetafileData>(p), a); break;
        default: break;
    }
    return a;
}

}  // namespace

bool is_object_pickable(int32_t position, int32_t group_depth) {
    if (position < 1 || position > store.object_positions_used) return false;
    if (is_object_fixed(position) || !is_object_live(position)) return false;

    const PickAttributes attributes = read_pick_attributes(position);
    const uint8_t layer = attributes.layer;
    // The range check must come before layer_protect is indexed. Entry 0 of a layer's row stands
    // for the whole layer, entries from 1 for its sub-layers.
    if (layer < 1 || layer > layer_count) return false;
    if (state.layers.layer_protect[layer][0]) return false;
    const int8_t style = attributes.style;
    const bool guide = is_guide_style(style);
    const bool on_current = layer == state.layers.current_layer;
    // Other layers' objects: only where they are shown, and only for the
    // arrow tool, the "all layers" scope and the modify and construction tools.
    const bool reaches_other_layers =
        picking_state.pick_with_arrow_tool || settings.selection_scope[3] ||
        state.tool.tool_state == state.tool.last_modify_tool || state.tool.tool_state == state.tool.last_construction_tool;
    // A guide line kept off the layers passes from any layer, without asking whether that layer is
    // shown.
    const bool layer_rule = on_current || (guide && !state.layers.guide_lines_on_layers) ||
                            (reaches_other_layers && layer_shown(layer, guide));
    if (!layer_rule) return false;

    const uint8_t sub_layer = attributes.sub_layer;
    if (sub_layer < 1 || sub_layer > sub_layer_count) return false;
    if (state.layers.layer_protect[layer][sub_layer]) return false;
    // Guide lines skip the scope. With layer 1, sub-layer 2 current, an object on 1/2 asks scope
    // entry 1 and one on 1/1 asks entry 2. On another layer entry 3 or the arrow tool is needed,
    // so the modify and construction tools reach only guide lines there.
    if (!guide) {
        if (on_current) {
            if (!settings.selection_scope[sub_layer == state.layers.current_sub_layer ? 1 : 2]) return false;
        } else if (!settings.selection_scope[3] && !picking_state.pick_with_arrow_tool) {
            return false;
        }
    }
    if (!sub_layer_shown(layer, sub_layer, guide)) return false;

    if (group_depth > 0 && !state.display.show_symbols_groups) return false;

    switch (get_object_kind(position)) {
        case kind_dimension: return state.display.show_dimensions;
        case kind_bitmap:
        case kind_metafile: return state.display.show_bitmaps;
        case kind_text:
        case kind_flowing_text: return state.display.show_texts;
        case kind_gradient: return state.display.show_gradients;
        case kind_hatch_line: return state.display.show_hatches;
        case kind_line: return guide ? state.display.show_guide_lines : state.display.show_lines;
        case kind_bezier:
        case kind_spline:
            if (!state.display.show_curves) return false;
            [[fallthrough]];
        case kind_arc:
        case kind_polygon:
            // A negative style is an area: without a hatch name it follows the fills switch, with
            // one the hatches switch. Style 0 passes with no switch asked here.
            if (style < 0) return !attributes.hatch || attributes.hatch->empty() ? state.display.show_fills : state.display.show_hatches;
            if (style > 0) return state.display.show_lines;
            return true;
        default: return true;
    }
}

// A protected object gets both bits, 3, so a test for either way finds it; one that only the
// display leaves out gets 2. A position or layer out of range counts as open here, though
// is_object_pickable refuses it.
uint8_t object_closure(int32_t position) {
    if (position < 1 || position > store.object_positions_used) return 0;
    const TObjectKind kind = get_object_kind(position);
    if (kind == kind_group_start || kind == kind_group_end) return 0;
    const PickAttributes a = read_pick_attributes(position);
    if (a.layer < 1 || a.layer > layer_count) return 0;
    const LayersPart& t = state.layers;
    if (t.layer_protect[a.layer][0]) return closed_when_protected | closed_when_hidden;
    if (a.sub_layer >= 1 && a.sub_layer <= sub_layer_count && t.layer_protect[a.layer][a.sub_layer])
        return closed_when_protected | closed_when_hidden;
    return layer_and_sub_layer_shown(a.layer, a.sub_layer, is_guide_style(a.style)) ? 0 : closed_when_hidden;
}

bool object_on_closed_layer(int32_t position, Closed by) { return (object_closure(position) & closure_bit(by)) != 0; }

// Looks at the layer settings and not at the objects, so true does not promise that a closed
// object exists.
bool any_closed_layer(Closed by) {
    const LayersPart& t = state.layers;
    // The display always leaves something out but for every layer and
    // sub-layer shown.
    if (by == Closed::protected_or_hidden && t.layer_display_mode != 1) return true;
    for (int l = 1; l <= layer_count; ++l) {
        if (by == Closed::protected_or_hidden && t.sub_layer_display_modes[size_t(l)] != 1) return true;
        for (int s = 0; s <= sub_layer_count; ++s)
            if (t.layer_protect[size_t(l)][size_t(s)]) return true;
    }
    return false;
}

}  // namespace zk
