/*
 * Copies the program-wide `state` and `line_styles` into plain section structs, writes the
 * document-wide records straight into a ByteWriter, and moves object fields between the store and
 * record structs. A save fills the header first, then the freehand, layer and unit sections, and
 * then calls write_document_records. The functions that gather from the state leave it unchanged;
 * apply_shape_extras goes the other way and sets values on a stored object. Many state tables are
 * counted from 1 while the section vectors start at 0, which is why the loops shift the index by
 * one.
 */
#include "files/drawing_sections.h"

#include <algorithm>
#include <cmath>

#include <QBuffer>
#include <QImageWriter>

#include "model/settings/line_styles.h"
#include "model/state/state.h"
#include "model/store/attributes.h"
#include "model/store/object_store.h"
#include "platform/picture.h"

namespace zk {

DrawingHeader drawing_header_of_state(const FileFormat& f) {
    DrawingHeader h;
    h.format = f;
    h.sheet_view = state.view.sheet_view_on;
    // The clamp has to come before the narrowing cast: a width of 70000 is stored as 65535, where
    // the cast alone would wrap it to 4464. Negative sizes become 0.
    h.sheet_width = uint16_t(std::clamp<int32_t>(state.sheet.sheet_width, 0, 65535));
    h.sheet_height = uint16_t(std::clamp<int32_t>(state.sheet.sheet_height, 0, 65535));
    h.pen_widths = pen_widths_of_state();
    return h;
}

std::vector<double> pen_widths_of_state() {
    std::vector<double> widths(file_pen_count);
    // State slot k lands in element k - 1, and slot 0 is not read. A stored 2500 comes out as
    // 0.25.
    for (size_t k = 1; k <= size_t(file_pen_count); ++k) widths[k - 1] = double(state.sheet.pen_widths[k]) / 10000.0;
    return widths;
}

namespace {

uint32_t rounded_u32(double v) {
    if (!std::isfinite(v) || v <= 0) return 0;
    return v >= 4294967295.0 ? 4294967295u : uint32_t(std::nearbyint(v));
}

}  // namespace

FreehandSection freehand_section_of_state() {
    const TFreehandOpt& o = line_styles.freehand;
    FreehandSection fh;
    fh.overhang_relative = o.overhang_relative ? 1 : 0;
    fh.deflection_factor = rounded_u32(o.factor);
    fh.deflections_per_line = rounded_u32(o.deflection);
    // Only the overhang in force is kept; overhang_relative, set above, tells a reader which of
    // the two kinds the number is.
    fh.overhang = o.overhang_relative ? o.relative_overhang : o.absolute_overhang;
    fh.fast_display = o.accelerated_display ? 1 : 0;
    for (size_t code = 1; code <= size_t(line_style_table_size); ++code) {
        const TLineStyleEntry& e = line_styles.line_style_table[code];
        TLineTypeEntry& t = fh.line_styles[code - 1];
        t.total_length = e.total_length;
        t.element_count = e.length_count;
        t.lengths = e.lengths;
    }
    return fh;
}

LayerTableSection layer_table_of_state() {
    const auto& layers = state.layers;
    LayerTableSection t;
    t.display_mode = layers.layer_display_mode;
    for (size_t l = 1; l <= size_t(layer_count); ++l) {
        // Skipping unnamed layers closes the gaps: with only layers 1 and 3 named, layer 3 becomes
        // the second entry. Sub-layers are packed the same way below.
        if (layers.layer_names[l].empty()) continue;
        LayerEntry& e = t.layers.emplace_back();
        e.name = layers.layer_names[l];
        e.visible = layers.layer_visible[l];
        e.scale = layers.layer_scales[l];
        e.sub_layer_display_mode = layers.sub_layer_display_modes[l];
        e.active_sub_layer = layers.layer_active_sub_layer[l];
        for (size_t s = 1; s <= size_t(sub_layer_count); ++s)
            if (!layers.sub_layer_names[l][s].empty())
                e.sub_layers.push_back({layers.sub_layer_names[l][s], layers.sub_layer_visible[l][s]});
    }
    t.current_layer = layers.current_layer;
    t.current_sub_layer = layers.current_sub_layer;
    return t;
}

UnitSection unit_section_of_state() {
    const TVermassOpt& d = state.attributes.dimension_settings;
    UnitSection u;
    u.unit = state.sheet.display_unit;
    u.unit_factor = state.sheet.display_unit_factor;
    // These values and the switches below are matched by position alone, so reordering a list
    // changes which setting each slot holds.
    u.tolerance_switches = {d.plus_minus_sign, d.tolerance_not_raised, d.approx_sign};
    u.drawing_scale = state.sheet.drawing_scale;
    u.switches = {d.show_unit, d.decimal_imperial, d.radius_prefix, d.diameter_d_prefix, d.diameter_sign,
                  d.degree_sign};
    u.terminator_pen = d.terminator_pen;
    u.line_overshoot = d.line_overshoot;
    u.ext_line_length = d.ext_line_length;
    u.ext_line_overshoot = d.ext_line_overshoot;
    u.terminator_size = d.terminator_size;
    u.symbol_length = d.symbol_length;
    u.line_pen = d.line_pen;
    u.text_height = d.text_height;
    u.font_name = d.font_name;
    return u;
}

namespace {

// What the names of the layer table and the unit section could not hold,
// addressed to them: the k-th layer entry written is read as layer k.
void write_section_additions(ByteWriter& out) {
    // The part of a name left over after the split at 255. It is empty for a name that fits, and
    // then no addition is written.
    const auto rest_of = [](const std::string& name) { return split_file_text(name, 255).rest; };
    // The table holds the named layers and sub-layers only, each counted from 1.
    const LayerTableSection t = layer_table_of_state();
    // k counts table entries, not state layers, so that an addition meets the entry it extends.
    for (uint32_t k = 1; k <= t.layers.size(); ++k) {
        const LayerEntry& l = t.layers[k - 1];
        if (!rest_of(l.name).empty()) out.addition({AdditionTarget::layer_name, k, 0, std::string(rest_of(l.name)), {}, false});
        for (uint32_t s = 1; s <= l.sub_layers.size(); ++s) {
            const std::string& sub = l.sub_layers[s - 1].name;
            if (!rest_of(sub).empty())
                out.addition({AdditionTarget::sub_layer_name, k, s, std::string(rest_of(sub)), {}, false});
        }
    }
    const std::string& font = state.attributes.dimension_settings.font_name;
    // The font belongs to no layer, so both address numbers are 0.
    if (!rest_of(font).empty()) out.addition({AdditionTarget::dimension_font, 0, 0, std::string(rest_of(font)), {}, false});
}

}  // namespace

void write_document_records(ByteWriter& out, int drawing_info_count) {
    const auto& doc = state.document;
    write_section_additions(out);
    for (size_t v = 1; v <= size_t(named_view_slots); ++v) {
        if (doc.view_names[v].empty()) continue;
        {
            // The inner braces end the RecordScope before marker() is called, so the marker comes
            // after the finished record.
            const RecordScope record(out);
            out.u8(tag::named_view);
            out.short_string(doc.view_names[v]);
            out.blob(encode_named_view(doc.named_views[v]));
        }
        out.marker();
    }
    {
        const RecordScope record(out);
        out.u8(tag::drawing_info);
        // A negative count writes no rows. The caller must not ask for more rows than
        // drawing_info_values holds.
        for (size_t row = 0; row < size_t(std::max(drawing_info_count, 0)); ++row)
            out.long_string(doc.drawing_info_values[row]);
    }
    out.marker();
    out.u8(tag::layer_protection);
    // Unlike the layer table, this covers unnamed layers too and starts at sub-layer 0, giving
    // layer_count × (sub_layer_count + 1) values with no count in front.
    for (size_t l = 1; l <= size_t(layer_count); ++l)
        for (size_t s = 0; s <= size_t(sub_layer_count); ++s) out.u8(state.layers.layer_protect[l][s]);
    out.marker();
    out.u8(tag::palette);
    // The count goes out through u8, so palette_size must stay within 255. Slot 0 of the palette
    // is not written.
    out.u8(palette_size);
    for (size_t k = 1; k <= size_t(palette_size); ++k) out.u32(doc.palette_colours[k]);
    out.marker();
}

ObjectAttributes object_attributes_of(int32_t p) {
    ObjectAttributes a;
    a.fixed = is_object_fixed(p) ? 1 : 0;
    // One call supplies both fields: the result says whether the object has a colour, and the
    // colour itself arrives through the argument.
    a.has_colour = get_object_colour(p, a.colour);
    a.layer = get_object_layer(p);
    a.sub_layer = get_object_sub_layer(p);
    a.pen = get_object_pen(p);
    a.line_style = get_object_line_style(p);
    return a;
}

// Mirrors line_kind_of. A new line kind needs a branch in both chains, or it is written as a plain
// line or read back as one.
uint8_t line_tag_of(TObjectKind kind) {
    return kind == kind_hatch_line     ? tag::hatch_line
           : kind == kind_wall_line     ? tag::wall_line
           : kind == kind_wall_aux_line ? tag::wall_aux_line
                                        : tag::line;
}

TObjectKind line_kind_of(uint8_t t) {
    return t == tag::hatch_line      ? kind_hatch_line
           : t == tag::wall_line     ? kind_wall_line
           : t == tag::wall_aux_line ? kind_wall_aux_line
                                     : kind_line;
}

bool arc_record_of(int32_t p, ArcRecord& r) {
    return get_arc_geometry(p, r.centre_x, r.centre_y, r.radius_x, r.radius_y, r.start_angle, r.end_angle,
                            r.rotation);
}

bool text_record_of(int32_t p, TextRecord& r) {
    // Runs only when the position and string were found, so on false the record may be partly
    // filled and must not be used.
    return get_text_position_and_string(p, r.x, r.y, r.text) &&
           get_text_attributes(p, r.font_name, r.height, r.second_size, r.angle, r.style);
}

void flowing_text_fields(const TFlowingTextAttributes& a, FlowingTextRecord& r) {
    r.height = a.height;
    r.box_width = a.box_width;
    r.angle = a.angle;
    r.alignment = a.alignment;
    r.font_name = a.font_name;
}

void shape_extras_of(int32_t p, ShapeExtras& e) {
    e.hatch_name = get_shape_hatch(p);
    e.border = get_shape_border_flag(p);
    e.border_colour = get_shape_border_colour(p);
    get_shape_texture(p, e.texture, e.texture_percent);
    e.transparency = get_shape_transparency(p);
}

namespace {

std::string encode_jpeg(const QImage& image) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpg");
    if (!writer.write(image)) return {};
    // The size is passed explicitly because JPEG data contains zero bytes, which would cut a copy
    // made from the pointer alone.
    return std::string(bytes.constData(), size_t(bytes.size()));
}

}  // namespace

std::string texture_bytes(uint8_t t, const QImage& picture) {
    // The tag chosen here must be the one written with the record, since it decides the encoding.
    return t == tag::texture_jpeg ? encode_jpeg(picture) : encode_png(picture);
}

void apply_shape_extras(int32_t p, const ShapeExtras& e, int16_t texture) {
    set_shape_hatch(p, e.hatch_name);
    set_shape_border_flag(p, e.border);
    set_shape_border_colour(p, e.border_colour);
    // The number comes from the parameter and e.texture is not read, so a caller can translate the
    // numbering without altering the extras.
    set_shape_texture(p, texture, e.texture_percent);
    set_shape_transparency(p, e.transparency);
}

}  // namespace zk
