#include "exchange/pla_export.h"

#include <algorithm>
#include <cmath>
#include <exception>

#include "files/drawing_file_hooks.h"
#include "files/drawing_format.h"
#include "files/drawing_records.h"
#include "files/drawing_writer.h"
#include "model/accessors.h"
#include "model/attributes.h"
#include "model/extents.h"
#include "model/line_styles.h"
#include "model/object_store.h"
#include "model/state.h"
#include "platform/diagnostics.h"
#include "platform/folders.h"
#include "platform/message.h"
#include "render/dimension_evaluation.h"

namespace zk {

namespace {

// "NB1.00" with format word 1.
const FileFormat pla_format{DrawingVersion::NB100, 1};
constexpr int pla_drawing_info_rows = 35;

int32_t rounded_i32(double v) {
    if (!std::isfinite(v)) return 0;
    return int32_t(std::clamp(std::nearbyint(v), -2147483648.0, 2147483647.0));
}

class PlaWriter {
public:
    std::string run();

private:
    void header();
    void display_section();
    void line_style_names();
    void layer_table();
    void settings_section();
    void data_records();
    void objects();
    bool object(int32_t p);
    void dimension(int32_t p);
    ShapeExtras extras(int32_t p) const {
        // Plan files carry hatch and border only: no texture, no transparency.
        ShapeExtras e;
        e.hatch_name = get_shape_hatch(p);
        e.border = get_shape_border_flag(p);
        e.border_colour = get_shape_border_colour(p);
        return e;
    }

    ByteWriter out_;
};

void PlaWriter::header() {
    DrawingHeader h;
    h.format = pla_format;
    h.sheet_view = state.view.sheet_view_on;
    h.sheet_width = uint16_t(std::clamp(state.sheet.sheet_width, 0, 65535));
    h.sheet_height = uint16_t(std::clamp(state.sheet.sheet_height, 0, 65535));
    h.pen_widths.resize(file_pen_count);
    for (size_t k = 1; k <= size_t(file_pen_count); ++k)
        h.pen_widths[k - 1] = double(state.sheet.pen_widths[k]) / 10000.0;
    if (!state.ops.skip_preview_picture) {
        // A preview that cannot be made leaves the file without one.
        try {
            h.preview = render_preview_picture();
        } catch (const std::exception&) {
            record_current_exception("plan export: preview");
            h.preview.clear();
        }
    }
    write_header(out_, h);
}

void PlaWriter::display_section() {
    for (size_t k = 1; k <= 12; ++k) out_.u32(state.document.palette_colours[k]);
    out_.u8(1);  // the status line's scale field is shown
    out_.u8(is_freehand_overhang_relative() ? 1 : 0);
    out_.i32(rounded_i32(get_freehand_deflection_factor()));
    out_.i32(rounded_i32(get_freehand_deflection_count()));
    out_.f64(get_freehand_overhang());
    out_.u8(line_styles.freehand.accelerated_display ? 1 : 0);
    for (size_t code = 1; code <= size_t(line_style_table_size); ++code) {
        const TLineStyleEntry& e = line_styles.line_style_table[code];
        out_.f64(e.total_length);
        out_.f64(e.length_count);
        for (double l : e.lengths) out_.f64(l);
    }
    out_.marker();
}

void PlaWriter::line_style_names() {
    for (size_t k = 1; k <= 20; ++k) out_.short_string(line_styles.user_line_style_names[k]);
    out_.marker();
}

void PlaWriter::layer_table() {
    LayerTableSection t;
    t.display_mode = state.layers.layer_display_mode;
    for (size_t l = 1; l <= size_t(layer_count); ++l) {
        if (state.layers.layer_names[l].empty()) continue;
        LayerEntry& e = t.layers.emplace_back();
        e.name = state.layers.layer_names[l];
        e.visible = state.layers.layer_visible[l];
        e.scale = state.layers.layer_scales[l];
        e.sub_layer_display_mode = state.layers.sub_layer_display_modes[l];
        e.active_sub_layer = state.layers.layer_active_sub_layer[l];
        for (size_t s = 1; s <= size_t(sub_layer_count); ++s)
            if (!state.layers.sub_layer_names[l][s].empty())
                e.sub_layers.push_back({state.layers.sub_layer_names[l][s], state.layers.sub_layer_visible[l][s]});
    }
    t.current_layer = state.layers.current_layer;
    t.current_sub_layer = state.layers.current_sub_layer;
    write_layer_table(out_, t);
    out_.marker();
}

void PlaWriter::settings_section() {
    for (size_t k = 13; k <= 30; ++k) out_.u32(state.document.palette_colours[k]);
    const TCurrentDimensionSettings& c = state.dimension.current_dimension_settings;
    const TVermassOpt& d = state.attributes.dimension_settings;
    UnitSection u;
    u.unit = state.sheet.display_unit;
    u.unit_factor = state.sheet.display_unit_factor;
    u.tolerance_switches = {c.plus_minus_sign, c.tolerance_not_raised, c.approx_sign};
    u.drawing_scale = state.sheet.drawing_scale;
    u.switches = {c.show_unit, c.decimal_imperial, c.radius_prefix, c.diameter_d_prefix, c.diameter_sign,
                  c.degree_sign};
    u.terminator_pen = d.terminator_pen;
    u.line_overshoot = d.line_overshoot;
    u.ext_line_length = d.ext_line_length;
    u.ext_line_overshoot = d.ext_line_overshoot;
    u.terminator_size = d.terminator_size;
    u.symbol_length = d.symbol_length;
    u.line_pen = d.line_pen;
    u.text_height = d.text_height;
    u.font_name = d.font_name;
    // The 18 colours stand above: the rest of the section is laid out as in
    // the files that have no colours there.
    write_unit_section(out_, u, FileFormat{DrawingVersion::NB100, 3});
    out_.marker();
}

void PlaWriter::data_records() {
    for (size_t v = 1; v <= size_t(named_view_slots); ++v) {
        if (state.document.view_names[v].empty()) continue;
        out_.u8(tag::named_view);
        out_.short_string(state.document.view_names[v]);
        out_.blob(encode_named_view(state.document.named_views[v]));
        out_.marker();
    }
    out_.u8(tag::drawing_info);
    for (size_t row = 0; row < size_t(pla_drawing_info_rows); ++row)
        out_.long_string(state.document.drawing_info_values[row]);
    out_.marker();
    out_.u8(tag::layer_protection);
    for (size_t l = 1; l <= size_t(layer_count); ++l)
        for (size_t s = 0; s <= size_t(sub_layer_count); ++s) out_.u8(state.layers.layer_protect[l][s]);
    out_.marker();
    out_.u8(tag::palette);
    out_.u8(palette_size);
    for (size_t k = 1; k <= size_t(palette_size); ++k) out_.u32(state.document.palette_colours[k]);
    out_.marker();
}

void PlaWriter::dimension(int32_t p) {
    TPointD p1, p2, p3, p4;
    uint8_t kind = 0;
    if (!evaluate_dimension(p, 0, 0, p1, p2, p3, p4, kind)) return;
    const TCurrentDimensionSettings& c = state.dimension.current_dimension_settings;
    const uint8_t precision = state.sheet.display_precision;
    const uint8_t high = precision >= 5 ? 5 : 0;
    out_.u8(tag::legacy_byte);
    out_.u8(high);
    out_.marker();
    out_.u8(tag::legacy_dimension);
    out_.point(p1);
    out_.point(p2);
    out_.point(p3);
    out_.point(p4);
    out_.u8(kind);
    out_.point(state.dimension.dim_text_offset);
    out_.short_string(state.dimension.dimension_stored_number);
    out_.u8(c.terminator_kind);
    out_.u8(c.text_position);
    out_.short_string(c.font_name);
    out_.f32(c.text_height);
    out_.u8(uint8_t(precision - high));
    out_.f32(c.terminator_size);
    out_.u8(c.terminator_pen);
    out_.f32(c.line_overshoot);
    out_.f32(c.ext_line_overshoot);
    out_.f32(c.ext_line_length);
}

bool PlaWriter::object(int32_t p) {
    const FileFormat& f = pla_format;
    const TObjectKind kind = get_object_kind(p);
    switch (kind) {
        case kind_line:
        case kind_hatch_line:
        case kind_wall_line:
        case kind_wall_aux_line: {
            LineRecord r;
            if (!get_line_points(p, r.x1, r.y1, r.x2, r.y2)) return false;
            const uint8_t t = kind == kind_hatch_line     ? tag::hatch_line
                              : kind == kind_wall_line     ? tag::wall_line
                              : kind == kind_wall_aux_line ? tag::wall_aux_line
                                                           : tag::line;
            write_line_record(out_, t, r);
            return true;
        }
        case kind_arc: {
            ArcRecord r;
            if (!get_arc_geometry(p, r.centre_x, r.centre_y, r.radius_x, r.radius_y, r.start_angle, r.end_angle,
                                  r.rotation))
                return false;
            r.extras = extras(p);
            write_arc_record(out_, r, f);
            return true;
        }
        case kind_polygon:
        case kind_spline: {
            if (!record_at<Tpolygondaten>(p)) return false;
            const size_t n = size_t(load_polygon_to_point_buffer(p));
            write_point_list_record(out_, kind == kind_spline, std::span<const double>(store.point_buffer_x).first(n),
                                    std::span<const double>(store.point_buffer_y).first(n), extras(p), f);
            return true;
        }
        case kind_bezier: {
            BezierRecord r;
            if (!get_bezier_points(p, r.p[0], r.p[1], r.p[2], r.p[3])) return false;
            r.extras = extras(p);
            write_bezier_record(out_, r, f);
            return true;
        }
        case kind_gradient: {
            GradientRecord r;
            TGradientKind g;
            if (!record_at<Tpolygondaten>(p) || !get_gradient_colours(p, r.colour_1, r.colour_2) ||
                !get_gradient_kind(p, g))
                return false;
            r.gradient_code = g.type;  // the two flags of the gradient have no place here
            const size_t n = size_t(load_polygon_to_point_buffer(p));
            write_gradient_record(out_, r, std::span<const double>(store.point_buffer_x).first(n),
                                  std::span<const double>(store.point_buffer_y).first(n), f);
            return true;
        }
        case kind_dimension: dimension(p); return true;
        case kind_text: {
            TextRecord r;
            if (!get_text_position_and_string(p, r.x, r.y, r.text) ||
                !get_text_attributes(p, r.font_name, r.height, r.second_size, r.angle, r.style))
                return false;
            write_text_record(out_, r);
            return true;
        }
        case kind_flowing_text: {
            TFlowingTextAttributes a;
            FlowingTextRecord r;
            int n = 0;
            if (!get_flowing_text_attributes(p, a) || !get_flowing_text_lines_second_buffers(p, r.x, r.y, n))
                return false;
            r.height = a.height;
            r.box_width = a.box_width;
            r.angle = a.angle;
            r.alignment = a.alignment;
            r.font_name = a.font_name;
            write_flowing_text_record(out_, r, n, state.text.text_lines_2, state.text.text_line_styles_2);
            return true;
        }
        case kind_group_start: {
            GroupRecord r;
            if (!get_group_box(p, r.box)) return false;
            r.name = state.selection.queried_group_name;
            write_group_record(out_, r);
            return true;
        }
        case kind_group_end: out_.u8(tag::group_end); return true;
        case kind_bitmap:
        case kind_metafile: {
            std::string data;
            TPointD a, b, c;
            uint8_t mode = 0;
            const bool ok = kind == kind_bitmap ? get_bitmap_object_stream(p, data, a, b, c, mode)
                                                : get_metafile_object(p, data, a, b, c);
            if (!ok) return false;
            out_.u8(kind == kind_bitmap ? tag::picture : tag::metafile);
            out_.f64(a.x);
            out_.f64(a.y);
            out_.f64(b.x);
            out_.f64(c.y);
            out_.blob(data);
            return true;
        }
        default: return true;  // kind 15 and others: the state records only
    }
}

void PlaWriter::objects() {
    StateRecordWriter state_records;
    int last_percent = -1;
    const int32_t n = store.object_count;
    for (int32_t p = 1; p <= n; ++p) {
        if (is_object_live(p)) {
            const int percent = int(std::nearbyint(double(p) / double(n) * 100.0));
            if (percent != last_percent) {
                last_percent = percent;
                call_hook(drawing_file_hooks.progress, percent, p, true);
                call_hook(drawing_file_hooks.process_events);
            }
            ObjectAttributes a;
            a.fixed = is_object_fixed(p) ? 1 : 0;
            a.has_colour = get_object_colour(p, a.colour);
            a.layer = get_object_layer(p);
            a.sub_layer = get_object_sub_layer(p);
            a.pen = get_object_pen(p);
            a.line_style = get_object_line_style(p);
            state_records.write(out_, a);
            const size_t before = out_.bytes.size();
            // A record that cannot be written leaves nothing half-written.
            if (!object(p)) out_.bytes.resize(before);
        }
        out_.marker();
    }
}

std::string PlaWriter::run() {
    header();
    display_section();
    line_style_names();
    layer_table();
    settings_section();
    call_hook(drawing_file_hooks.status_text, std::string("  Zeichnung speichern... "));
    call_hook(drawing_file_hooks.progress, 0, 0, true);
    call_hook(drawing_file_hooks.process_events);
    data_records();
    objects();
    out_.u8(tag::end);
    return std::move(out_.bytes);
}

}  // namespace

std::string encode_pla() {
    const uint8_t io_before = state.ops.file_io_active;
    state.ops.file_io_active = 1;
    PlaWriter writer;
    std::string bytes;
    try {
        bytes = writer.run();
    } catch (...) {
        state.ops.file_io_active = io_before;
        throw;
    }
    state.ops.file_io_active = io_before;
    return bytes;
}

bool write_pla_file(const std::string& path) {
    const std::string bytes = encode_pla();
    const bool ok = write_file_atomically(path, bytes);
    if (!state.tool.grip_marks_shown) compute_selection_extents();
    call_hook(drawing_file_hooks.status_text, std::string());
    call_hook(drawing_file_hooks.progress, 0, 0, false);
    if (!ok) show_message("Fehler beim Speichern aufgetreten!", MessageKind::Error);
    return ok;
}

}  // namespace zk
