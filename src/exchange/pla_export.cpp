/*
 * Encodes the drawing held in state and store into one byte buffer and then puts that buffer on
 * disk. A PlaWriter appends section after section to its buffer, and the order of the calls in
 * run() is the order of the sections in the file. The shared helpers supply what the sections
 * hold, and the steps here overwrite the fields this format takes from elsewhere. Objects come
 * last, one position after the other, followed by the end tag. The file is written only once the
 * whole buffer exists.
 */
#include "exchange/pla_export.h"

#include <algorithm>
#include <array>
#include <cmath>

#include <QFileInfo>

#include "annotation/dimension_evaluation.h"
#include "files/drawing_file_hooks.h"
#include "files/drawing_format.h"
#include "files/drawing_records.h"
#include "files/drawing_sections.h"
#include "files/drawing_writer.h"
#include "files/object_records.h"
#include "model/selection/extents.h"
#include "model/settings/line_styles.h"
#include "model/state/state.h"
#include "model/store/accessors.h"
#include "model/store/attributes.h"
#include "model/store/object_store.h"
#include "platform/codepage.h"
#include "platform/folders.h"
#include "platform/message.h"

namespace zk {

namespace {

// "NB1.00" with format word 1.
const FileFormat pla_format{DrawingVersion::NB100, 1};
constexpr int pla_drawing_info_rows = 35;

// Rounds to the nearest whole number and limits it to the range of int32_t before the cast, which
// would be undefined outside it: 3e9 becomes 2147483647. NaN would pass through the clamp, so it
// is caught first; infinities give 0 as well, not the limit.
int32_t rounded_i32(double v) {
    if (!std::isfinite(v)) return 0;
    return int32_t(std::clamp(std::nearbyint(v), -2147483648.0, 2147483647.0));
}

// The dimension as the settings in force evaluate it, in the legacy record.
void write_evaluated_dimension(ByteWriter& out, int32_t p) {
    TPointD p1, p2, p3, p4;
    uint8_t kind = 0;
    // Leaves before the first byte is appended, so a dimension that cannot be evaluated adds
    // nothing here.
    if (!evaluate_dimension(p, 0, 0, p1, p2, p3, p4, kind)) return;
    const TCurrentDimensionSettings& c = state.dimension.current_dimension_settings;
    const uint8_t precision = state.sheet.display_precision;
    // The precision is split over two bytes: 0 or 5 goes out ahead of the record, the rest into
    // number_format. Precision 7 gives 5 and 2, precision 3 gives 0 and 3; the sum of the two is
    // the precision again, so both must change together.
    const uint8_t high = precision >= 5 ? 5 : 0;
    out.u8(tag::legacy_byte);
    out.u8(high);
    out.marker();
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
    write_dimension_record(out, r, true);
}

// Every step works on the same out_, so the steps cannot be reordered or repeated without changing
// the file's layout.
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

    ByteWriter out_;
};

void PlaWriter::header() {
    DrawingHeader h = drawing_header_of_state(pla_format);
    // A preview that cannot be made leaves the file without one.
    if (!state.ops.skip_preview_picture) h.preview = preview_or_none("plan export: preview");
    write_header(out_, h);
}

void PlaWriter::display_section() {
    FreehandSection fh = freehand_section_of_state();
    // The palette is read from entry 1 but the section's array from 0, so entry 1 lands in
    // colours[0]; palette entry 0 is not copied.
    for (size_t k = 1; k <= fh.colours.size(); ++k) fh.colours[k - 1] = state.document.palette_colours[k];
    fh.scale_field_shown = 1;
    // The plan file rounds the deflections to signed numbers.
    fh.deflection_factor = uint32_t(rounded_i32(get_freehand_deflection_factor()));
    // The cast keeps the bit pattern of a negative number: -1 goes out as 0xFFFFFFFF, the same
    // four bytes as the signed value.
    fh.deflections_per_line = uint32_t(rounded_i32(get_freehand_deflection_count()));
    write_freehand_section(out_, fh, pla_format);
    out_.marker();
}

void PlaWriter::line_style_names() {
    std::array<std::string, 20> names;
    // The names in line_styles are read from index 1 as well, so name 1 becomes names[0] and name
    // 20 becomes names[19].
    for (size_t k = 1; k <= names.size(); ++k) names[k - 1] = line_styles.user_line_style_names[k];
    write_line_style_names(out_, names);
    out_.marker();
}

void PlaWriter::layer_table() {
    write_layer_table(out_, layer_table_of_state());
    out_.marker();
}

void PlaWriter::settings_section() {
    const TCurrentDimensionSettings& c = state.dimension.current_dimension_settings;
    // The plan file takes its switches from the current dimension settings.
    UnitSection u = unit_section_of_state();
    // Both lists go by position: a switch moved within its braces would be stored as a different
    // switch.
    u.tolerance_switches = {c.plus_minus_sign, c.tolerance_not_raised, c.approx_sign};
    u.switches = {c.show_unit, c.decimal_imperial, c.radius_prefix, c.diameter_d_prefix, c.diameter_sign,
                  c.degree_sign};
    // Palette entries 13 to 30 fill colours[0] to colours[17]; the subtraction must follow the
    // loop's start.
    for (size_t k = 13; k <= 30; ++k) u.colours[k - 13] = state.document.palette_colours[k];
    write_unit_section(out_, u, pla_format);
    out_.marker();
}

void PlaWriter::data_records() { write_document_records(out_, pla_drawing_info_rows); }

void PlaWriter::objects() {
    // The plan file's records: no line variants, no textures, no
    // transparency, gradients by their type, flowing texts without their
    // attributes, every picture in the axis-parallel form.
    ObjectRecordWriter records({.format = pla_format,
                                .line_variants = false,
                                .extras = ObjectRecordOptions::Extras::hatch_and_border,
                                .gradient_flags = false,
                                .flowing_text_attributes = false,
                                .pictures = ObjectRecordOptions::Pictures::png_axis_parallel,
                                .dimension = write_evaluated_dimension});
    int last_percent = -1;
    const int32_t n = store.object_count;
    for (int32_t p = 1; p <= n; ++p) {
        if (is_object_live(p)) {
            show_save_progress(p, last_percent);
            records.write_state_records(out_, p);
            // Taken after the state records, so a failed object loses only its own record while
            // the state records written ahead of it stay in the buffer.
            const size_t before = out_.bytes.size();
            // A record that cannot be written leaves nothing half-written.
            if (!records.write_record(out_, p)) out_.bytes.resize(before);
        }
        // Written for deleted and failed objects too, so there is one marker per position from 1
        // to n. With object 2 deleted, object 3 still stands between the second and the third
        // marker and keeps its number.
        out_.marker();
    }
}

std::string PlaWriter::run() {
    header();
    display_section();
    line_style_names();
    layer_table();
    settings_section();
    show_save_started();
    data_records();
    objects();
    out_.u8(tag::end);
    // The buffer is moved out, which makes a writer good for one run; encode_pla() creates a new
    // one for each file.
    return std::move(out_.bytes);
}

}  // namespace

std::string encode_pla() {
    const OperationFlag io(state.ops.file_io_active);
    PlaWriter writer;
    return writer.run();
}

bool write_pla_file(const std::string& path) {
    // Asked before the write, because the text of a failure message depends on whether there was a
    // file at this path beforehand.
    const bool old_file_exists = QFileInfo::exists(to_qstring(path));
    const std::string bytes = encode_pla();
    int error = 0;
    const bool ok = write_file_atomically(path, bytes, &error);
    if (!state.selection.grip_marks_shown) compute_selection_extents();
    // Status text and progress are reset on success and on failure alike, and before the message
    // is shown.
    call_hook(drawing_file_hooks.status_text, std::string());
    call_hook(drawing_file_hooks.progress, 0, 0, false);
    if (!ok) show_message(save_failed_text_of(path, error, old_file_exists), MessageKind::Error);
    return ok;
}

}  // namespace zk
