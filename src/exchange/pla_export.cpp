#include "exchange/pla_export.h"

#include <algorithm>
#include <cmath>
#include <exception>

#include "annotation/dimension_evaluation.h"
#include "files/drawing_file_hooks.h"
#include "files/drawing_format.h"
#include "files/drawing_records.h"
#include "files/drawing_sections.h"
#include "files/drawing_writer.h"
#include "model/selection/extents.h"
#include "model/settings/line_styles.h"
#include "model/state/state.h"
#include "model/store/accessors.h"
#include "model/store/attributes.h"
#include "model/store/object_store.h"
#include "platform/diagnostics.h"
#include "platform/folders.h"
#include "platform/message.h"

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
        shape_extras_of(p, e);
        e.texture = 0;
        e.texture_percent = 0;
        e.transparency = 0;
        return e;
    }

    ByteWriter out_;
};

void PlaWriter::header() {
    DrawingHeader h = drawing_header_of_state(pla_format);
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
    write_layer_table(out_, layer_table_of_state());
    out_.marker();
}

void PlaWriter::settings_section() {
    for (size_t k = 13; k <= 30; ++k) out_.u32(state.document.palette_colours[k]);
    const TCurrentDimensionSettings& c = state.dimension.current_dimension_settings;
    // The plan file takes its switches from the current dimension settings.
    UnitSection u = unit_section_of_state();
    u.tolerance_switches = {c.plus_minus_sign, c.tolerance_not_raised, c.approx_sign};
    u.switches = {c.show_unit, c.decimal_imperial, c.radius_prefix, c.diameter_d_prefix, c.diameter_sign,
                  c.degree_sign};
    // The 18 colours stand above: the rest of the section is laid out as in
    // the files that have no colours there.
    write_unit_section(out_, u, FileFormat{DrawingVersion::NB100, 3});
    out_.marker();
}

void PlaWriter::data_records() { write_document_records(out_, pla_drawing_info_rows); }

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
    DimensionRecord r;
    r.p1 = p1;
    r.p2 = p2;
    r.p3 = p3;
    r.p4 = p4;
    r.dimension_kind = kind;
    r.text_position = state.dimension.dim_text_offset;
    r.measure_text = state.dimension.dimension_stored_number;
    r.terminator_kind = c.terminator_kind;
    r.text_position_mode = c.text_position;
    r.font_name = c.font_name;
    r.text_height = c.text_height;
    r.number_format = uint8_t(precision - high);
    r.terminator_size = c.terminator_size;
    r.terminator_pen = c.terminator_pen;
    r.line_overshoot = c.line_overshoot;
    r.ext_line_overshoot = c.ext_line_overshoot;
    r.ext_line_length = c.ext_line_length;
    write_dimension_record(out_, r, true);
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
            write_line_record(out_, line_tag_of(kind), r);
            return true;
        }
        case kind_arc: {
            ArcRecord r;
            if (!arc_record_of(p, r)) return false;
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
            if (!text_record_of(p, r)) return false;
            write_text_record(out_, r);
            return true;
        }
        case kind_flowing_text: {
            TFlowingTextAttributes a;
            FlowingTextRecord r;
            int n = 0;
            if (!get_flowing_text_attributes(p, a) || !get_flowing_text_lines_second_buffers(p, r.x, r.y, n))
                return false;
            flowing_text_fields(a, r);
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
            state_records.write(out_, object_attributes_of(p));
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
    if (!state.selection.grip_marks_shown) compute_selection_extents();
    call_hook(drawing_file_hooks.status_text, std::string());
    call_hook(drawing_file_hooks.progress, 0, 0, false);
    if (!ok) show_message("Fehler beim Speichern aufgetreten!", MessageKind::Error);
    return ok;
}

}  // namespace zk
