#include "files/drawing_reader.h"

#include "files/file_byte_source.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <new>
#include <span>
#include <vector>

#include <QFile>
#include <QFileInfo>
#include <QImage>

#include "files/document_files.h"
#include "files/drawing_file_hooks.h"
#include "files/drawing_format.h"
#include "files/drawing_records.h"
#include "files/drawing_sections.h"
#include "files/load_session.h"
#include "files/record_probe.h"
#include "model/edits/creators.h"
#include "model/edits/undo.h"
#include "model/geometry/drawing_range.h"
#include "model/geometry/view_transform.h"
#include "model/selection/extents.h"
#include "model/selection/selection.h"
#include "model/settings/line_styles.h"
#include "model/state/services.h"
#include "model/state/state.h"
#include "model/store/attributes.h"
#include "model/store/groups.h"
#include "model/store/integrity.h"
#include "model/store/object_store.h"
#include "platform/codepage.h"
#include "platform/folders.h"
#include "platform/message.h"
#include "platform/picture.h"

namespace zk {


namespace {

const char* const msg_no_drawing = "Datei enthält keine gültige Zeichnung oder ist defekt!";
const char* const msg_defective_groups = "Es sind defekte Gruppen enthalten!";
const char* const msg_repair = "Es wird versucht, die Zeichnung zu reparieren!";
const char* const msg_incomplete =
    "Die Zeichnung ist unvollständig: Die Datei endet, bevor die Zeichnung zu Ende ist. Geladen wurde, was bis "
    "dahin lesbar war; die Datei selbst bleibt unverändert. Speichern Sie die Zeichnung unter einem neuen Namen.";
const char* const msg_stopped_at_damage =
    "Die Zeichnung ist unvollständig: Das Lesen wurde beim ersten beschädigten Datensatz abgebrochen "
    "(\"Laden im Fehlerfall abbrechen\"). Geladen wurde, was bis dahin lesbar war; die Datei selbst bleibt "
    "unverändert.";
// Old drawings name picture files beside them; none of them is read past this size.
constexpr qint64 max_picture_file_bytes = qint64(256) << 20;

bool last_read_incomplete = false;

constexpr float max_file_angle = 100000;

bool finite(double v) { return std::isfinite(v); }
bool finite(TPointD p) { return std::isfinite(p.x) && std::isfinite(p.y); }
template <class... T>
bool all_finite(T... v) {
    return (finite(v) && ...);
}

// What a record did: nothing to stamp, an object at a position, a damaged
// record to be skipped by the marker scan, or a byte that is the tag of no
// record.
struct Outcome {
    enum Kind : uint8_t { none, object, damaged, unknown } kind = none;
    int32_t position = 0;
};
constexpr Outcome damaged{Outcome::damaged, 0};
constexpr Outcome unknown{Outcome::unknown, 0};

// The tags of the records that make a drawable object (group markers are none).
bool object_tag(uint8_t t) {
    switch (t) {
        case tag::line:
        case tag::hatch_line:
        case tag::wall_line:
        case tag::wall_aux_line:
        case tag::arc:
        case tag::arc_long:
        case tag::polygon:
        case tag::polygon_long:
        case tag::spline:
        case tag::spline_long:
        case tag::bezier:
        case tag::bezier_long:
        case tag::gradient:
        case tag::text:
        case tag::flowing_text:
        case tag::picture:
        case tag::picture_free:
        case tag::raw_picture:
        case tag::raw_picture_free:
        case tag::metafile:
        case tag::metafile_free:
        case tag::dimension:
        case tag::legacy_dimension: return true;
        default: return false;
    }
}

struct SettingsSections {
    bool freehand_read = false;
    FreehandSection freehand;
    bool line_style_names_read = false;
    std::array<std::string, 20> line_style_names;
    bool layers_read = false;
    LayerTableSection layers;
    bool units_read = false;
    UnitSection units;
};
bool parse_settings_sections(ByteReader& in, const FileFormat& format, SettingsSections& s);

class DrawingReader {
public:
    DrawingReader(std::string_view bytes, std::string folder, LoadSession& session)
        : in_(bytes), folder_(std::move(folder)), session_(session) {
        in_.remember_runs(&runs_);
    }
    DrawingReader(ByteSource& source, std::string folder, LoadSession& session)
        : in_(source), folder_(std::move(folder)), session_(session) {
        in_.remember_runs(&runs_);
    }
    bool run();
    // The store could not grow: what was read is kept whole (groups closed,
    // the settings of the window back) and saved as the emergency copy. A
    // merge that no object of the file has come in for yet is refused
    // instead: the drawing stands as it stood, and the merging command says
    // why.
    void out_of_memory();

private:
    // ---- header and sections
    bool read_header_part();
    bool read_sections();
    void apply_layer_table(const LayerTableSection& t);
    void apply_unit_section(const UnitSection& u);

    // ---- record loop
    void record_loop();
    Outcome read_record(uint8_t tag);
    // The record's marker; one byte of it changed or gone is mended when
    // the record after it reads whole (the record before it then too). A
    // marker that ends records swallowed by a damaged length is none.
    bool marker_ok();
    // Whether the record's bytes before its marker at `marker_at` hold a
    // marker that whole records follow: a length of it was hit, and the
    // record ran on over those after it.
    bool swallowed_records(size_t marker_at);
    // Past the marker at the position, or what is left of it.
    void pass_marker();
    size_t record_from_ = 0;  // where the fields of the record being read begin
    // Whether the records from `at` on read whole to the first object's
    // marker (or the end), at most eight of them: the state records an
    // object can have in front of it among them; the drawing stays as it is.
    bool reads_whole(size_t at);
    // Whether the record reads whole with `tag` as if it stood at `at` (a
    // tag that was hit), as reads_whole.
    bool probe_record(size_t at, int tag);
    // Whether the record at the tag's place would read whole with the tag of
    // an object there: the object's tag was hit.
    bool object_tag_hit(size_t tag_at);
    // What stood where a record was due and was none, or a record that
    // could not be read: an addition whose tag was hit, a record just
    // after it, or else what the marker scan passes over, counted.
    void after_damage(uint8_t tag, size_t record_start, Outcome::Kind kind);
    // Whether the bytes from `from` up to `to` end in an addition's bytes
    // and its '.', at least as many of them as there are other bytes before.
    bool addition_rest_before(size_t from, size_t to);
    // Where the last damaged addition's bytes were passed (none: SIZE_MAX).
    size_t damaged_addition_end_ = SIZE_MAX;
    void state_byte_record(uint8_t tag);
    Outcome line_record(uint8_t tag);
    Outcome arc_record(bool long_form);
    Outcome point_list_record(bool spline, bool long_form);
    Outcome bezier_record(bool long_form);
    Outcome gradient_record();
    Outcome text_record();
    Outcome flowing_text_record();
    Outcome group_start_record();
    Outcome group_end_record();
    Outcome picture_record(bool axis_parallel);
    Outcome raw_picture_record(bool axis_parallel);
    Outcome metafile_record(bool axis_parallel);
    Outcome dimension_record(bool legacy);
    Outcome named_view_record();
    Outcome drawing_info_record();
    Outcome layer_protection_record();
    Outcome palette_record();
    Outcome texture_record(uint8_t tag);
    Outcome origins_record();
    Outcome addition_record();
    void apply_shape_extras(int32_t p, const ShapeExtras& e);
    // A new object (position > 0) is stamped at once with the reading's step
    // and the fixed flag: whatever fails after it, it is part of the step,
    // and goes or stays with it. 0 made nothing.
    Outcome made(int32_t position);
    // A record read whole whose values are no numbers or infinite: left out.
    Outcome unreadable() {
        ++left_out_.unreadable;
        return {};
    }
    Outcome nothing_made() {
        ++left_out_.damaged;
        return {};
    }
    int16_t map_texture(int16_t file_number) const;

    // ---- group boxes
    void extend_open_group(int32_t p);
    void close_group_box();

    // ---- end
    void repair_groups();
    void finish();

    // Coordinates of the old versions are measured from the sheet's corner.
    TPointD shift(TPointD p) const { return {p.x + offset_x_, p.y + offset_y_}; }

    ByteReader in_;
    RunMemo runs_;
    std::string folder_;
    LoadSession& session_;
    FileFormat format_;
    RecordProbe probe_{RecordCarrier::drawing_file, format_};
    bool stop_ = false;
    bool stopped_at_damage_ = false;
    bool fixed_ = false;
    int32_t group_depth_ = 0;
    int32_t open_groups_ = 0;
    // The groups open at this point of the file: each object's extent is
    // measured once, into its innermost group.
    GroupBoxes group_boxes_;
    int view_slot_ = 0;
    FlowingTextAttributesRecord flow_attributes_;
    int pictures_too_large_ = 0;
    // Objects left out: read whole but lying beyond the drawing's range or
    // holding values that are no numbers, or cut off by the end of the file.
    LeftOut left_out_;
    bool end_reached_ = false;  // the end tag was read
    int32_t objects_before_ = 0;  // the store's object count when the reading began
    // The names this file gave (an addition's rest goes to no other): how
    // many layers, how many sub-layers of each, the dimensions' font.
    size_t layers_named_ = 0;
    std::array<size_t, layer_count + 1> sub_layers_named_{};
    bool dimension_font_named_ = false;
    double offset_x_ = 0, offset_y_ = 0;
    // Texture k of the file (from 1) is number texture_map_[k] of the drawing (0: dropped).
    std::vector<int16_t> texture_map_{0};

    // The attributes and dimension settings the records set for the objects
    // after them: the file's own, apart from those of the window. The layers
    // start from the drawing's current ones, the rest from the window's.
    NewObjectAttributes attributes_ = current_object_attributes();
    TVermassOpt dimension_settings_ = state.attributes.dimension_settings;
};

// ---- header and sections ----------------------------------------------------------

bool DrawingReader::read_header_part() {
    DrawingHeader h;
    bool fields_read = false;
    const HeaderStatus status = read_header(in_, h, fields_read);
    if (status == HeaderStatus::bad_magic) {
        show_message(msg_no_drawing, MessageKind::Error);
        state.ops.load_failed = 1;
        state.ops.load_discard_all = 1;
        return false;
    }
    format_ = h.format;
    if (format_.has_sheet_view_byte() && h.sheet_view != state.view.sheet_view_on && fields_read) {
        state.view.sheet_view_on = h.sheet_view;
    }
    if (fields_read) {
        state.sheet.sheet_width = h.sheet_width;
        state.sheet.sheet_height = h.sheet_height;
        state.sheet.sheet_origin_x = int32_t(std::nearbyint(state.view.drawing_space_width / 2.0 - h.sheet_width / 2.0));
        state.sheet.sheet_origin_y = int32_t(std::nearbyint(state.view.drawing_space_height / 2.0 - h.sheet_height / 2.0));
        state.sheet.user_origin_x = state.sheet.sheet_origin_x + 20;
        state.sheet.user_origin_y = state.sheet.sheet_origin_y + state.sheet.sheet_height - 20;
        state.snap.grid_origin_x = state.sheet.user_origin_x;
        state.snap.grid_origin_y = state.sheet.user_origin_y;
        set_current_view(current_view().zoom, {0, 0});
        for (size_t k = 1; k <= h.pen_widths.size() && k <= size_t(file_pen_count); ++k) {
            const double w = h.pen_widths[k - 1];
            if (std::isfinite(w) && w >= 0 && w <= 1e6) state.sheet.pen_widths[k] = int64_t(std::nearbyint(w * 10000));
        }
    }
    if (format_.sheet_relative()) {
        offset_x_ = state.sheet.sheet_origin_x;
        offset_y_ = state.sheet.sheet_origin_y;
    }
    if (status != HeaderStatus::ok) {
        state.ops.load_failed = 1;
        return false;
    }
    return true;
}

// Closes a section: its marker, or after damage the next marker from the
// section's start. False when the file ended while scanning.
bool close_section(ByteReader& in, const FileFormat& format, size_t start, bool& ok) {
    if (ok && (!format.has_markers() || in.marker()) && !in.failed) return true;
    ok = false;
    in.failed = false;
    in.seek(start);
    return scan_for_marker(in);
}

// The settings sections that follow the header, read before any of them
// reaches the drawing. False when the file ends before they do.
bool parse_settings_sections(ByteReader& in, const FileFormat& format, SettingsSections& s) {
    if (format.has_freehand_section()) {
        const size_t start = in.pos();
        s.freehand_read = read_freehand_section(in, s.freehand, format);
        if (!close_section(in, format, start, s.freehand_read)) return false;
    }
    if (format.has_line_style_names_section()) {
        const size_t start = in.pos();
        bool ok = true;
        // The names count as read even when their marker is missing.
        if (format.has_legacy_blocks()) s.line_style_names_read = ok = read_line_style_names(in, s.line_style_names);
        if (format.has_markers() && !close_section(in, format, start, ok)) return false;
    }
    {
        const size_t start = in.pos();
        s.layers_read = read_layer_table(in, s.layers);
        if (!close_section(in, format, start, s.layers_read)) return false;
    }
    {
        const size_t start = in.pos();
        s.units_read = read_unit_section(in, s.units, format);
        if (!close_section(in, format, start, s.units_read)) return false;
    }
    return true;
}

bool DrawingReader::read_sections() {
    SettingsSections s;
    if (!parse_settings_sections(in_, format_, s)) return false;
    if (s.freehand_read) {
        TFreehandOpt& o = line_styles.freehand;
        o.overhang_relative = s.freehand.overhang_relative == 1;
        o.factor = s.freehand.deflection_factor;
        o.deflection = s.freehand.deflections_per_line;
        if (std::isfinite(s.freehand.overhang)) {
            o.absolute_overhang = s.freehand.overhang;
            o.relative_overhang = s.freehand.overhang;
        }
        o.accelerated_display = s.freehand.fast_display != 0;
        if (s.freehand.has_line_styles) {
            for (int k = 0; k < line_style_table_size; ++k) {
                const TLineTypeEntry& e = s.freehand.line_styles[size_t(k)];
                bool usable = std::isfinite(e.total_length) && std::isfinite(e.element_count) &&
                              e.element_count >= 0 && e.element_count <= 6;
                for (double l : e.lengths) usable = usable && std::isfinite(l);
                if (usable) line_styles.line_style_table[size_t(k + 1)] = {e.total_length, e.element_count, e.lengths};
            }
        }
    }
    if (s.line_style_names_read)
        for (int k = 0; k < 20; ++k) line_styles.user_line_style_names[size_t(k + 1)] = s.line_style_names[size_t(k)];
    if (s.layers_read) apply_layer_table(s.layers);
    if (s.units_read) apply_unit_section(s.units);
    // The defaults read here are the drawing's: the dimension records go on
    // from them.
    dimension_settings_ = state.attributes.dimension_settings;
    return true;
}

void DrawingReader::apply_layer_table(const LayerTableSection& t) {
    if (!session_.merging()) {
        for (int l = 1; l <= layer_count; ++l) {
            state.layers.layer_names[size_t(l)].clear();
            for (int s = 1; s <= sub_layer_count; ++s) state.layers.sub_layer_names[size_t(l)][size_t(s)].clear();
        }
    }
    state.layers.layer_display_mode = t.display_mode;
    layers_named_ = t.layers.size();
    for (size_t k = 0; k < t.layers.size(); ++k) {
        const LayerEntry& e = t.layers[k];
        const size_t l = k + 1;
        state.layers.layer_names[l] = e.name;
        state.layers.layer_visible[l] = e.visible;
        state.layers.layer_scales[l] = std::isfinite(e.scale) && e.scale >= 0 ? e.scale : 0;
        state.layers.sub_layer_display_modes[l] = e.sub_layer_display_mode;
        state.layers.layer_active_sub_layer[l] =
            e.active_sub_layer >= 1 && e.active_sub_layer <= sub_layer_count ? e.active_sub_layer : 1;
        for (int s = 1; s <= sub_layer_count; ++s) state.layers.sub_layer_names[l][size_t(s)].clear();
        sub_layers_named_[l] = e.sub_layers.size();
        for (size_t s = 0; s < e.sub_layers.size(); ++s) {
            state.layers.sub_layer_names[l][s + 1] = e.sub_layers[s].name;
            state.layers.sub_layer_visible[l][s + 1] = e.sub_layers[s].visible;
        }
    }
    uint8_t layer = t.current_layer;
    if (layer < 1 || layer > layer_count || state.layers.layer_names[layer].empty()) layer = 1;
    uint8_t sub = t.current_sub_layer;
    if (sub < 1 || sub > sub_layer_count || state.layers.sub_layer_names[layer][sub].empty()) sub = 1;
    state.layers.current_layer = layer;
    state.layers.current_sub_layer = sub;
}

void DrawingReader::apply_unit_section(const UnitSection& u) {
    UnitOfMeasure unit = current_unit();
    if (u.unit >= 1 && u.unit <= 9) {
        unit.code = u.unit;
        const std::string name = unit_name_of(u.unit);
        if (!name.empty()) unit.name = name;
    }
    if (std::isfinite(u.unit_factor) && u.unit_factor > 0) unit.factor = u.unit_factor;
    set_unit(unit.code, unit.name, unit.factor);
    TVermassOpt& d = state.attributes.dimension_settings;
    d.plus_minus_sign = u.tolerance_switches[0];
    d.tolerance_not_raised = u.tolerance_switches[1];
    d.approx_sign = u.tolerance_switches[2];
    state.sheet.drawing_scale = std::isfinite(u.drawing_scale) && u.drawing_scale >= 0.0001 ? u.drawing_scale : 100;
    d.show_unit = u.switches[0];
    d.decimal_imperial = u.switches[1];
    d.radius_prefix = u.switches[2];
    d.diameter_d_prefix = u.switches[3];
    d.diameter_sign = u.switches[4];
    d.degree_sign = u.switches[5];
    if (u.has_dimension_defaults) {
        d.terminator_pen = u.terminator_pen;
        d.line_overshoot = u.line_overshoot;
        d.ext_line_length = u.ext_line_length;
        d.ext_line_overshoot = u.ext_line_overshoot;
        d.terminator_size = u.terminator_size;
        d.symbol_length = u.symbol_length;
        d.line_pen = u.line_pen;
        d.text_height = u.text_height;
        if (!u.font_name.empty()) {
            d.font_name = u.font_name;
            dimension_font_named_ = true;
        }
    }
}

// ---- record loop ---------------------------------------------------------------------

void DrawingReader::record_loop() {
    // The smallest common object, a line, takes 36 bytes with its tag and
    // marker: room for that many objects, so that the arrays are not moved
    // while they fill.
    reserve_object_storage(int32_t(std::min<size_t>(size_t(store.object_count) + in_.remaining() / 36, INT32_MAX)));
    for (;;) {
        in_.release_views();  // nothing of the records before is held
        session_.show_progress(in_.pos(), in_.size());
        if (in_.at_end()) break;
        const uint8_t tag = in_.u8();
        const size_t record_start = in_.pos();
        // The end tag is the data's last byte: one with more after it, where
        // the data ends with the end tag or records follow, is a damaged
        // byte, and the reading goes on.
        if (tag == tag::end && (in_.at_end() || (in_.peek(in_.size() - 1) != tag::end && !reads_whole(record_start)))) {
            end_reached_ = true;
            break;
        }
        if (tag == tag::end) {
            after_damage(tag, record_start, Outcome::unknown);
            if (stop_) break;
            continue;
        }
        // A stray marker is no record: the rests stay for the one after it.
        if (tag != tag::addition && tag != tag::stray_marker) in_.begin_record();
        record_from_ = record_start;
        Outcome r = read_record(tag);
        // A byte put in right after the tag: the record reads whole after it.
        if (r.kind == Outcome::damaged && format_.has_markers() && probe_record(record_start, tag)) {
            in_.after_probe();
            in_.failed = false;
            in_.seek(record_start + 1);
            record_from_ = record_start + 1;
            r = read_record(tag);
        } else if (r.kind == Outcome::damaged) {
            in_.after_probe();
        }
        if (r.kind == Outcome::damaged || r.kind == Outcome::unknown) {
            after_damage(tag, record_start, r.kind);
        } else if (r.kind == Outcome::object && !object_inside_drawing_range(r.position)) {
            delete_object_at(r.position);
            ++left_out_.beyond_range;
        } else if (r.kind == Outcome::object) {
            extend_open_group(r.position);
        }
        if (stop_) break;
        if (session_.stop_requested() && group_depth_ == 0) break;
    }
}

// How far before the marker a damaged record's end is looked for: a record
// between is mostly small, and a damaged long one is not searched through.
constexpr size_t most_bytes_searched = size_t(1) << 20;
// What the search may spend on the records it tries: a few times the bytes
// it passes, and a start. Only bytes made to keep it busy (places that each
// read as a long record) reach it: the reading then goes on at the marker.
constexpr size_t search_work_start = size_t(4) << 20, search_work_per_byte = 64;

void DrawingReader::after_damage(uint8_t tag, size_t record_start, Outcome::Kind kind) {
    in_.failed = false;
    if (state.ops.stop_reading_at_damage) {
        in_.forget_rests();
        stopped_at_damage_ = true;
        stop_ = true;
        return;
    }
    // The tag of an addition hit: its rest is lost, the record it stands
    // before comes as it is.
    in_.seek(record_start);
    if (in_.skip_addition_of_hit_tag(drawing_text_record_tags)) {
        in_.keep_rests_for_next();
        pass_marker();
        return;
    }
    // A byte that is no tag, left by a damaged marker or put in: the record
    // after it reads whole.
    if (kind == Outcome::unknown) {
        for (size_t at = record_start; at < record_start + 3; ++at) {
            if (!reads_whole(at)) continue;
            in_.keep_rests_for_next();
            in_.seek(at);
            return;
        }
    }
    in_.seek(record_start);
    bool found = scan_for_marker(in_);
    // The marker found may lie behind records whose own marker was hit (a
    // byte put into it) or whose tag a byte put in stands before: the
    // reading goes on at the first place before it whose records read
    // whole, so that they are not passed over.
    if (found && format_.has_markers()) {
        const size_t marker_end = in_.pos();
        const size_t from =
            marker_end - record_start > most_bytes_searched ? marker_end - most_bytes_searched : record_start;
        const size_t work_before = probe_.work();
        for (size_t q = from; q + 3 < marker_end; ++q) {
            if (probe_.work() - work_before > search_work_start + search_work_per_byte * (q - from)) {
                in_.seek(marker_end);
                break;
            }
            if (!reads_whole(q)) continue;
            in_.seek(q);
            break;
        }
    }
    // A byte of no known kind before the marker's remains holds no record:
    // nothing is lost, its rests stay for the record after it. Longer, it
    // held a record, taken for the object that most records are. A group's
    // start counts too: its group is gone, the members come in on their own.
    // A record of another kind that fails may be an object whose tag was
    // hit. Where the record after the tag reads whole, the tag was put in.
    const bool tag_put_in = in_.pos() == record_start;
    // Where a damaged addition ended at damaged bytes (zeroed, say) that the
    // rest of its own bytes follow up to its '.': no record was there, only
    // the addition's rest, which is told already.
    const bool rest_of_addition = found && kind == Outcome::unknown && record_start - 1 == damaged_addition_end_ &&
                                  in_.pos() >= record_start + 3 && addition_rest_before(record_start - 1, in_.pos() - 3);
    const bool lost_record = !tag_put_in && !rest_of_addition && (object_tag(tag) || tag == tag::group_start ||
                                             (kind == Outcome::unknown && in_.pos() - record_start > 3) ||
                                             (kind == Outcome::damaged && object_tag_hit(record_start - 1)));
    if (kind == Outcome::unknown && !lost_record)
        in_.keep_rests_for_next();
    else
        in_.forget_rests();  // they go with the record, which is told (or was no object)
    if (!found) {
        stop_ = true;
        // The data ends inside the object's record: the object is cut off.
        if (lost_record) ++left_out_.cut_short;
    } else if (lost_record) {
        // The reading goes on after the record; the object it held is told.
        ++left_out_.damaged;
    }
}

bool DrawingReader::addition_rest_before(size_t from, size_t to) {
    const size_t here = in_.pos();
    size_t k = to;
    if (k > from && in_.peek(k - 1) == '.') {
        --k;
        while (k > from && in_.peek(k - 1) >= 0x20 && in_.peek(k - 1) <= 0x3F) --k;
    }
    in_.seek(here);
    // The addition's own bytes are at least as many as the damaged ones before them.
    return k < to && to - 1 - k >= k - from;
}

constexpr size_t most_fields_looked_through = size_t(64) << 10;

bool DrawingReader::swallowed_records(size_t marker_at) {
    if (marker_at <= record_from_ || marker_at > in_.size()) return false;
    const size_t here = in_.pos();
    in_.seek(marker_at);
    std::string_view fields = in_.bytes_before(record_from_);
    in_.seek(here);
    // A record that crossed into the next window of a streamed file: one
    // of short fields (a long one is a picture's or an addition's, whose
    // lengths are no names').
    if (fields.size() != marker_at - record_from_) {
        if (marker_at - record_from_ > most_fields_looked_through) return false;
        ByteReader p = in_.probe(record_from_);
        fields = p.bytes(marker_at - record_from_);
        in_.after_probe();
    }
    const std::string_view marker(marker_bytes, sizeof marker_bytes);
    for (size_t m = fields.find(marker); m != std::string_view::npos; m = fields.find(marker, m + 1)) {
        // The end tag after it proves nothing: a text may hold "{|}Z".
        const size_t after = record_from_ + m + marker.size();
        if (in_.peek(after) != tag::end && reads_whole(after)) return true;
    }
    return false;
}

bool DrawingReader::marker_ok() {
    if (!format_.has_markers()) return true;
    const size_t at = in_.pos();
    if (in_.marker()) {
        if (!swallowed_records(at)) return true;
        in_.seek(at);
        return false;
    }
    if (in_.failed && at >= in_.size()) return false;
    in_.failed = false;
    const int m0 = in_.peek(at), m1 = in_.peek(at + 1), m2 = in_.peek(at + 2), m3 = in_.peek(at + 3);
    // One byte changed: two of three in place, the record after it behind
    // the third. One gone: two of them in order, the record right after.
    // One put in: the three in order with it among or before them.
    const int in_place = (m0 == '{') + (m1 == '|') + (m2 == '}');
    const bool changed = in_place == 2;
    const bool gone = (m0 == '|' && m1 == '}') || (m0 == '{' && m1 == '}') || (m0 == '{' && m1 == '|');
    const bool put_in = m3 == '}' && ((m0 == '{' && (m1 == '|' || m2 == '|')) || (m1 == '{' && m2 == '|'));
    // The record after it reads whole, or would with an object's tag (its
    // tag hit too: that object is told when it is read).
    const auto follows = [&](size_t next) { return reads_whole(next) || object_tag_hit(next); };
    bool mended = false;
    if (changed && follows(at + 3)) {
        in_.seek(at + 3);
        mended = true;
    } else if (gone && follows(at + 2)) {
        in_.seek(at + 2);
        mended = true;
    } else if (put_in && follows(at + 4)) {
        in_.seek(at + 4);
        mended = true;
    }
    if (mended && swallowed_records(at)) {
        in_.seek(at);
        return false;
    }
    if (!mended) in_.seek(at + 3 <= in_.size() ? at + 3 : in_.size());
    return mended;
}

void DrawingReader::pass_marker() {
    if (!format_.has_markers() || in_.at_end()) return;
    const size_t at = in_.pos();
    if (marker_ok()) return;
    in_.failed = false;
    in_.seek(at);
    // What stands of a marker: "{", "{|" (a cut may leave part of one).
    for (const char m : marker_bytes) {
        if (in_.at_end()) return;
        const size_t here = in_.pos();
        if (in_.u8() != uint8_t(m)) {
            in_.seek(here);
            return;
        }
    }
}

bool DrawingReader::reads_whole(size_t at) {
    const bool whole = probe_.reads_whole(in_, at, 1, false, 8);
    in_.after_probe();
    return whole;
}

bool DrawingReader::object_tag_hit(size_t tag_at) {
    bool hit = false;
    bool object = false;
    for (const uint8_t t : object_record_tags)
        if (!hit) hit = probe_.record_end(in_, tag_at, object, t).has_value();
    in_.after_probe();
    return hit;
}

bool DrawingReader::probe_record(size_t at, int forced_tag) {
    // The record with that tag, and where it sets only the state, the
    // records after it up to an object.
    bool object = false;
    const std::optional<size_t> end = probe_.record_end(in_, at, object, forced_tag);
    const bool whole = end && (object || probe_.reads_whole(in_, *end, 1, false, 7));
    in_.after_probe();
    return whole;
}

void DrawingReader::state_byte_record(uint8_t tag) {
    const uint8_t v = in_.u8();
    if (in_.failed) return;
    if (tag == tag::layer) {
        attributes_.layer = v >= 1 && v <= layer_count && !state.layers.layer_names[v].empty() ? v : 1;
    } else if (tag == tag::sub_layer) {
        attributes_.sub_layer =
            v >= 1 && v <= sub_layer_count && !state.layers.sub_layer_names[attributes_.layer][v].empty() ? v : 1;
    } else if (tag == tag::pen) {
        attributes_.pen = v < pen_count ? v : 1;
    } else if (tag == tag::line_style) {
        attributes_.line_style = int8_t(v);
    }
}

Outcome DrawingReader::made(int32_t p) {
    // A record read whole whose values make no object (an arc of no
    // radius, a picture that is none): left out, and said.
    if (p <= 0) return nothing_made();
    set_object_step(p, store.undo_step_current);
    set_object_prev_step(p, 0);
    set_object_fixed(p, fixed_ ? 1 : 0);
    return Outcome{Outcome::object, p};
}

Outcome DrawingReader::read_record(uint8_t t) {
    switch (t) {
        case tag::colour:
            attributes_.colour = in_.u32();
            return in_.failed ? damaged : Outcome{};
        case tag::layer:
        case tag::sub_layer:
        case tag::pen:
        case tag::line_style:
            state_byte_record(t);
            return in_.failed ? damaged : Outcome{};
        case tag::fixed: {
            const uint8_t v = in_.u8();
            if (in_.failed) return damaged;
            if (v == 0 || v == 1)
                fixed_ = v == 1;
            else
                in_.seek(in_.pos() - 1);  // the byte is the next tag
            return {};
        }
        case tag::legacy_byte:
            in_.u8();
            return in_.failed ? damaged : Outcome{};
        case tag::line:
        case tag::hatch_line:
        case tag::wall_line:
        case tag::wall_aux_line: return line_record(t);
        case tag::arc: return arc_record(false);
        case tag::arc_long: return arc_record(true);
        case tag::polygon: return point_list_record(false, false);
        case tag::polygon_long: return point_list_record(false, true);
        case tag::spline: return point_list_record(true, false);
        case tag::spline_long: return point_list_record(true, true);
        case tag::bezier: return bezier_record(false);
        case tag::bezier_long: return bezier_record(true);
        case tag::gradient: return gradient_record();
        case tag::text: return text_record();
        case tag::flowing_text_attributes: {
            FlowingTextAttributesRecord a;
            if (!read_flowing_text_attributes_record(in_, a) || !marker_ok()) return damaged;
            flow_attributes_ = a;
            return {};
        }
        case tag::flowing_text: return flowing_text_record();
        case tag::group_start: return group_start_record();
        case tag::group_end: return group_end_record();
        case tag::picture:
            if (!format_.pictures_inline()) {
                PictureRecord r;
                std::string name;
                if (!read_picture_name_record(in_, r, name)) return damaged;
                if (!all_finite(r.a, r.b, r.c)) return unreadable();
                // Only the name: the picture lies in the drawing's own folder.
                const QString base = QFileInfo(to_qstring(name)).fileName();
                if (base.isEmpty() || folder_.empty()) return {};
                QFile file(to_qstring(folder_) + "/" + base);
                // A picture file larger than any picture that can be shown is not read in.
                if (!file.open(QIODevice::ReadOnly) || file.size() > max_picture_file_bytes) return {};
                const QByteArray bytes = file.readAll();
                const std::string_view data(bytes.constData(), size_t(bytes.size()));
                if (picture_too_large(data)) {
                    ++pictures_too_large_;
                    return {};
                }
                const QImage image = decode_picture(data, "PNG");
                if (image.isNull()) return {};
                return made(add_bitmap_object(attributes_, 0, image, shift(r.a), shift(r.b), shift(r.c), 0));
            }
            return picture_record(true);
        case tag::picture_free: return picture_record(false);
        case tag::raw_picture: return raw_picture_record(true);
        case tag::raw_picture_free: return raw_picture_record(false);
        case tag::metafile: return metafile_record(true);
        case tag::metafile_free: return metafile_record(false);
        case tag::dimension_switch_6: {
            uint8_t v = 0;
            if (!read_dimension_switch_record(in_, v) || !marker_ok()) return damaged;
            dimension_settings_.m_prefix = v;
            return {};
        }
        case tag::dimension_pens: {
            uint8_t line_pen = 0, ext_line_pen = 0;
            if (!read_dimension_pens_record(in_, line_pen, ext_line_pen) || !marker_ok()) return damaged;
            dimension_settings_.line_pen = line_pen;
            dimension_settings_.ext_line_pen = ext_line_pen;
            return {};
        }
        case tag::dimension: return dimension_record(false);
        case tag::legacy_dimension: return dimension_record(true);
        case tag::named_view: return named_view_record();
        case tag::drawing_info: return drawing_info_record();
        case tag::layer_protection: return layer_protection_record();
        case tag::palette: return palette_record();
        case tag::texture_png:
        case tag::texture_jpeg: return texture_record(t);
        case tag::origins: return origins_record();
        case tag::stray_marker:
            // An addition's tag hit, not a marker.
            if (in_.addition_opening_at(in_.pos())) return unknown;
            in_.skip(2);
            return in_.failed ? damaged : Outcome{};
        case tag::addition: return addition_record();
        default: return unknown;
    }
}

Outcome DrawingReader::line_record(uint8_t t) {
    LineRecord r;
    if (!read_line_record(in_, r) || !marker_ok()) return damaged;
    if (!all_finite(r.x1, r.y1, r.x2, r.y2)) return unreadable();
    if (!holds_file_values(r, false)) return damaged;
    const TPointD a = shift({r.x1, r.y1}), b = shift({r.x2, r.y2});
    auto inside = [](TPointD p) { return inside_drawing_range(p.x) && inside_drawing_range(p.y); };
    if (!inside(a) || !inside(b)) {
        ++left_out_.beyond_range;
        return {};
    }
    settle_line_style(attributes_);
    const Outcome o = made(add_line_object(attributes_, a.x, a.y, b.x, b.y));
    if (o.position > 0 && t != tag::line) set_object_kind(o.position, line_kind_of(t));
    return o;
}

int16_t DrawingReader::map_texture(int16_t n) const {
    if (n <= 0) return n;
    if (size_t(n) < texture_map_.size()) return texture_map_[size_t(n)];
    // A texture whose record has not come yet keeps its place after those the
    // drawing had.
    const int32_t v = n - int32_t(texture_map_.size() - 1) + state.document.texture_count;
    return int16_t(std::clamp<int32_t>(v, 0, INT16_MAX));
}

void DrawingReader::apply_shape_extras(int32_t p, const ShapeExtras& e) {
    zk::apply_shape_extras(p, e, map_texture(e.texture));
}

Outcome DrawingReader::arc_record(bool long_form) {
    ArcRecord r;
    if (!read_arc_record(in_, long_form, r, format_) || !marker_ok()) return damaged;
    if (!all_finite(r.centre_x, r.centre_y, r.radius_x, r.radius_y, r.start_angle, r.end_angle, r.rotation))
        return unreadable();
    if (!holds_file_values(r, false)) return damaged;
    // The angles are brought into range in steps of 360 degrees: a value far
    // beyond any drawing's would take that forever.
    if (std::fabs(r.start_angle) > max_file_angle || std::fabs(r.end_angle) > max_file_angle) {
        ++left_out_.beyond_range;
        return {};
    }
    const TPointD c = shift({r.centre_x, r.centre_y});
    const Outcome o =
        made(add_arc_object(attributes_, c.x, c.y, r.radius_x, r.radius_y, r.start_angle, r.end_angle, r.rotation));
    if (o.position > 0) apply_shape_extras(o.position, r.extras);
    return o;
}

Outcome DrawingReader::point_list_record(bool spline, bool long_form) {
    ShapeExtras extras;
    uint16_t n = 0;
    std::span<double> x(store.point_buffer_x), y(store.point_buffer_y);
    if (!read_point_list_record(in_, long_form, x, y, n, extras, format_) || !marker_ok()) return damaged;
    for (uint16_t i = 0; i < n; ++i)
        if (!all_finite(x[i], y[i])) return unreadable();
    if (!holds_file_values(x, y, n, false)) return damaged;
    for (uint16_t i = 0; i < n; ++i) {
        x[i] += offset_x_;
        y[i] += offset_y_;
    }
    store.point_count = n;
    const Outcome o = made(spline ? add_spline_object(attributes_) : add_polygon_object(attributes_));
    store.point_count = 0;
    if (o.position > 0) apply_shape_extras(o.position, extras);
    return o;
}

Outcome DrawingReader::bezier_record(bool long_form) {
    BezierRecord r;
    if (!read_bezier_record(in_, long_form, r, format_) || !marker_ok()) return damaged;
    if (!all_finite(r.p[0], r.p[1], r.p[2], r.p[3])) return unreadable();
    if (!holds_file_values(r, false)) return damaged;
    const Outcome o =
        made(add_bezier_object(attributes_, shift(r.p[0]), shift(r.p[1]), shift(r.p[2]), shift(r.p[3])));
    if (o.position > 0) apply_shape_extras(o.position, r.extras);
    return o;
}

Outcome DrawingReader::gradient_record() {
    GradientRecord r;
    uint16_t n = 0;
    std::span<double> x(store.point_buffer_x), y(store.point_buffer_y);
    if (!read_gradient_record(in_, r, x, y, n, format_) || !marker_ok()) return damaged;
    for (uint16_t i = 0; i < n; ++i)
        if (!all_finite(x[i], y[i])) return unreadable();
    if (!holds_file_values(x, y, n, false)) return damaged;
    for (uint16_t i = 0; i < n; ++i) {
        x[i] += offset_x_;
        y[i] += offset_y_;
    }
    store.point_count = n;
    const Outcome o = made(add_gradient_object(attributes_, r.gradient_code, r.colour_1, r.colour_2, false, false));
    store.point_count = 0;
    if (o.position > 0) set_shape_transparency(o.position, r.transparency);
    return o;
}

Outcome DrawingReader::text_record() {
    TextRecord r;
    if (!read_text_record(in_, r) || !marker_ok()) return damaged;
    if (!all_finite(r.x, r.y, r.height, r.second_size, r.angle)) return unreadable();
    if (!holds_file_values(r, false)) return damaged;
    const TPointD at = shift({r.x, r.y});
    return made(
        add_text_object(attributes_, r.text, r.font_name, at.x, at.y, r.height, r.second_size, r.angle, r.style));
}

Outcome DrawingReader::flowing_text_record() {
    FlowingTextRecord r;
    int n = 0;
    if (!read_flowing_text_record(in_, r, n, state.text.text_lines, state.text.text_line_styles) || !marker_ok())
        return damaged;
    if (!all_finite(r.x, r.y, r.height, r.box_width, r.angle)) return unreadable();
    if (!holds_file_values(r, false)) return damaged;
    const TPointD at = shift({r.x, r.y});
    const FlowingTextAttributesRecord& a = flow_attributes_;
    return made(add_flowing_text_object(attributes_, r.font_name, n, at.x, at.y, r.box_width, r.height, r.angle,
                                        r.alignment, a.second_colour, a.gradient_code, a.direction_3d, a.depth_3d,
                                        a.line_spacing));
}

Outcome DrawingReader::group_start_record() {
    GroupRecord r;
    // A start that cannot be read makes no group, and so none to close: its
    // end is then ignored rather than left without a start.
    if (!read_group_record(in_, r) || !marker_ok() || !holds_file_values(r, false)) return damaged;
    state.selection.selection_box = TBox{r.box.min_x + offset_x_, r.box.min_y + offset_y_, r.box.max_x + offset_x_,
                               r.box.max_y + offset_y_};
    state.attributes.next_group_name = r.name;
    // Room for its box first: once the start is in the store and stamped,
    // nothing may fail before it counts as open, so that whatever happens
    // next (a failure too) closes it.
    group_boxes_.make_room();
    const Outcome o = made(insert_group_start(attributes_.layer, attributes_.sub_layer));
    ++group_depth_;
    ++open_groups_;
    group_boxes_.open(o.position);
    return o;
}

Outcome DrawingReader::group_end_record() {
    if (group_depth_ <= 0) return {};  // no open group: the tag alone is ignored
    if (!marker_ok()) return damaged;
    const Outcome o = made(insert_group_end());
    --group_depth_;
    --open_groups_;
    close_group_box();
    return o;
}

// ---- group boxes -----------------------------------------------------------------

// The object read at p widens the box of the group it lies in, measured in
// the unit view like every group box of the store; the group markers
// themselves have no extent.
void DrawingReader::extend_open_group(int32_t p) {
    if (!group_boxes_.any_open()) return;
    const TObjectKind kind = get_object_kind(p);
    if (kind != kind_group_start && kind != kind_group_end) group_boxes_.add(unit_view(), p);
}

// The innermost open group has just got its end: its box is complete and
// goes into its start record. The selection box holds it afterwards, as
// after a group box update.
void DrawingReader::close_group_box() { state.selection.selection_box = group_boxes_.close(); }

Outcome DrawingReader::picture_record(bool axis_parallel) {
    PictureRecord r;
    if (!read_picture_record(in_, axis_parallel, r, format_) || !marker_ok()) return damaged;
    if (!all_finite(r.a, r.b, r.c)) return unreadable();
    if (!holds_file_values(r, false)) return damaged;
    if (r.data.empty()) return nothing_made();
    // Kept as it is (the drawing loses nothing when saved), but not shown.
    if (picture_too_large(r.data)) ++pictures_too_large_;
    return made(
        add_bitmap_object_from_stream(attributes_, 0, std::move(r.data), shift(r.a), shift(r.b), shift(r.c), r.mode));
}

Outcome DrawingReader::raw_picture_record(bool axis_parallel) {
    PictureRecord r;
    QImage image;
    // These records end with a marker in every version.
    if (!read_raw_picture_record(in_, axis_parallel, r, image) || !in_.marker()) return damaged;
    if (!all_finite(r.a, r.b, r.c)) return unreadable();
    if (!holds_file_values(r, false)) return damaged;
    if (image.isNull()) return nothing_made();
    return made(add_bitmap_object(attributes_, 0, image, shift(r.a), shift(r.b), shift(r.c), 0));
}

Outcome DrawingReader::metafile_record(bool axis_parallel) {
    PictureRecord r;
    if (!read_metafile_record(in_, axis_parallel, r) || !marker_ok()) return damaged;
    if (!all_finite(r.a, r.b, r.c)) return unreadable();
    if (!holds_file_values(r, false)) return damaged;
    if (!looks_like_metafile(r.data)) return nothing_made();
    // The metafile joins the step of the whole drawing.
    return made(add_metafile_object(attributes_, 0, std::move(r.data), shift(r.a), shift(r.b), shift(r.c)));
}

Outcome DrawingReader::dimension_record(bool legacy) {
    DimensionRecord r;
    if (!read_dimension_record(in_, legacy, r) || !marker_ok()) return damaged;
    if (!all_finite(r.p1, r.p2, r.p3, r.p4, r.text_position)) return unreadable();
    if (!holds_file_values(r, false)) return damaged;
    state.tool.measure_text = r.measure_text;
    apply_dimension_record(r, legacy, dimension_settings_);
    settle_dimension_pens(dimension_settings_);
    // An angle dimension's fourth point is a vector; (0, 0) places the number automatically.
    const TPointD p4 = r.dimension_kind == 10 ? r.p4 : shift(r.p4);
    const TPointD text =
        r.text_position.x == 0 || r.text_position.y == 0 ? r.text_position : shift(r.text_position);
    return made(add_dimension_object(attributes_, dimension_settings_, {r.measure_text}, r.dimension_kind, shift(r.p1),
                                     shift(r.p2), shift(r.p3), p4, text));
}

Outcome DrawingReader::named_view_record() {
    const std::string name = in_.short_string();
    const std::string_view block = in_.blob();
    if (in_.failed || !marker_ok()) return damaged;
    if (view_slot_ >= named_view_slots) return {};  // more than twelve: dropped
    TNamedView view;
    if (!decode_named_view(block, view)) return {};
    ++view_slot_;
    if (!name.empty()) state.document.view_names[size_t(view_slot_)] = name;
    state.document.named_views[size_t(view_slot_)] = view;
    call_hook(services.refresh_view_tabs);
    return {};
}

Outcome DrawingReader::drawing_info_record() {
    const int n = format_.drawing_info_count();
    std::vector<std::string> values(static_cast<size_t>(n));
    for (std::string& v : values) v = in_.long_string();
    if (in_.failed || !marker_ok()) return damaged;
    for (int row = 0; row < n; ++row) set_drawing_info_value(row, values[size_t(row)]);
    return {};
}

Outcome DrawingReader::layer_protection_record() {
    const std::string_view flags = in_.bytes(size_t(layer_count) * (sub_layer_count + 1));
    if (in_.failed || !marker_ok()) return damaged;
    size_t i = 0;
    for (int l = 1; l <= layer_count; ++l)
        for (int s = 0; s <= sub_layer_count; ++s) state.layers.layer_protect[size_t(l)][size_t(s)] = uint8_t(flags[i++]);
    return {};
}

Outcome DrawingReader::palette_record() {
    const uint8_t n = in_.u8();
    // No file holds more colours than the palette has: a larger count is a
    // damaged byte, and the records it would take in are read as records.
    if (n > palette_size) return damaged;
    std::vector<TColor> colours(n);
    for (TColor& c : colours) c = in_.u32();
    if (in_.failed || !marker_ok()) return damaged;
    for (size_t k = 0; k < n; ++k)
        state.document.palette_colours[k + 1] = colours[k];
    return {};
}

Outcome DrawingReader::texture_record(uint8_t t) {
    std::string name = in_.short_string();
    const std::string_view data = in_.blob();
    if (in_.failed || !marker_ok()) return damaged;
    // Textures are at most 1024 pixels square: a larger picture is not decoded.
    const QSize size = picture_header_size(data);
    const bool too_large = size.isValid() && (size.width() > 1024 || size.height() > 1024);
    QImage picture = too_large ? QImage() : decode_picture(data, t == tag::texture_png ? "PNG" : "JPG");
    const bool usable = !picture.isNull() && picture.width() == picture.height() && picture.width() >= 8 &&
                        picture.width() <= 1024 && state.document.texture_count < INT16_MAX;
    if (!usable) {
        texture_map_.push_back(0);
        return {};
    }
    if (t == tag::texture_png) name = name.substr(0, name.size() >= 4 ? name.size() - 4 : 0) + ".PNG";
    state.document.texture_names.push_back(name);
    state.document.texture_pictures.push_back(std::move(picture));
    ++state.document.texture_count;
    texture_map_.push_back(int16_t(state.document.texture_count));
    return {};
}

// The rest of a text that its field could not hold: for the next record's
// field (kept by the byte reader), or for a name of the settings sections.
// A damaged one costs only its rest: the reading goes on after its own
// bytes, not at the next marker, which lies past the record it stands for.
Outcome DrawingReader::addition_record() {
    const size_t at = in_.pos();
    Addition a;
    if (!in_.read_addition(a)) {
        in_.failed = false;
        in_.seek(at);
        in_.skip_damaged_addition(drawing_text_record_tags);
        pass_marker();
        damaged_addition_end_ = in_.pos();
        return {};
    }
    // Whole, but without its marker (or part of it): the next record follows.
    pass_marker();
    auto& layers = state.layers;
    // Only to a name this file gave: where its section was damaged, the
    // names standing are another drawing's or the defaults.
    const bool layer = a.first >= 1 && a.first <= uint32_t(layer_count) && a.first <= layers_named_;
    switch (a.target) {
        case AdditionTarget::layer_name:
            if (layer && !layers.layer_names[a.first].empty())
                in_.append_rest(layers.layer_names[a.first], a);
            else
                in_.lose_rest();
            break;
        case AdditionTarget::sub_layer_name:
            if (layer && a.second >= 1 && a.second <= uint32_t(sub_layer_count) &&
                a.second <= sub_layers_named_[a.first] && !layers.sub_layer_names[a.first][a.second].empty())
                in_.append_rest(layers.sub_layer_names[a.first][a.second], a);
            else
                in_.lose_rest();
            break;
        case AdditionTarget::dimension_font:
            if (dimension_font_named_ && !state.attributes.dimension_settings.font_name.empty()) {
                in_.append_rest(state.attributes.dimension_settings.font_name, a);
                dimension_settings_.font_name = state.attributes.dimension_settings.font_name;
            } else {
                in_.lose_rest();
            }
            break;
        case AdditionTarget::next_record: break;
    }
    return {};
}

Outcome DrawingReader::origins_record() {
    OriginsRecord r;
    r.user_origin_x = in_.f64();
    r.user_origin_y = in_.f64();
    r.grid_origin_x = in_.f64();
    r.grid_origin_y = in_.f64();
    r.grid_angle = in_.f32();
    r.user_axes_angle = in_.f32();
    if (in_.failed || !marker_ok()) return damaged;
    if (!all_finite(r.user_origin_x, r.user_origin_y, r.grid_origin_x, r.grid_origin_y, r.grid_angle,
                    r.user_axes_angle))
        return {};
    state.sheet.user_origin_x = r.user_origin_x + offset_x_;
    state.sheet.user_origin_y = r.user_origin_y + offset_y_;
    state.snap.grid_origin_x = r.grid_origin_x + offset_x_;
    state.snap.grid_origin_y = r.grid_origin_y + offset_y_;
    state.snap.grid_angle = r.grid_angle;
    state.sheet.user_axes_angle = r.user_axes_angle;
    return {};
}

// ---- end -------------------------------------------------------------------------------

void DrawingReader::repair_groups() {
    if (open_groups_ <= 0 || state.ops.load_discard_all) return;
    if (!state.ops.load_discard_rest) {
        show_message(std::string(msg_defective_groups) + "\rAnzahl: " + std::to_string(open_groups_),
                     MessageKind::Error);
        show_message(msg_repair, MessageKind::Error);
    }
    // A group left open would make the drawing's structure defective: close
    // every one, also when the rest of the file was discarded.
    for (; open_groups_ > 0; --open_groups_) {
        const int32_t p = insert_group_end();
        set_object_step(p, store.undo_step_current);
        set_object_prev_step(p, 0);
        close_group_box();
    }
    state.ops.load_failed = 0;
}

void DrawingReader::finish() {
    deselect_all_quiet();
    state.selection.something_selected = 0;
    session_.end_reading();
}

void DrawingReader::out_of_memory() {
    if (session_.merging() && store.object_count == objects_before_) {
        try {
            finish();
        } catch (const std::bad_alloc&) {
            session_.release_reading();
        }
        state.ops.load_failed = 1;
        // Nothing to keep and nothing damaged to tell.
        state.ops.load_discard_all = 1;
        return;
    }
    try {
        state.ops.load_discard_rest = 1;  // the groups are closed without asking
        repair_groups();
        state.ops.load_failed = 1;
        finish();
    } catch (const std::bad_alloc&) {
        session_.release_reading();
        state.ops.load_failed = 1;
    }
    // The emergency save shows its own message, writes the copy and closes
    // the program through the window's normal path.
    emergency_save_and_quit();
    // The file is not damaged: the opening command has nothing to add.
    state.ops.load_discard_all = 1;
}

bool DrawingReader::run() {
    objects_before_ = store.object_count;
    // Step 1: flags, the texture list of a drawing being opened.
    session_.begin_reading();
    if (!session_.merging()) {
        state.document.texture_names.clear();
        state.document.texture_pictures.clear();
        state.document.texture_count = 0;
        state.document.drawing_info_values = {};
    }
    call_hook(drawing_file_hooks.status_text, std::string("  Zeichnung öffnen... "));
    call_hook(drawing_file_hooks.progress, 0, 0, true);
    call_hook(drawing_file_hooks.process_events);

    if (!read_header_part() || !read_sections()) {
        if (!state.ops.load_discard_all) state.ops.load_failed = 1;
        finish();
        return false;
    }

    // Step 14: one undo step for everything read; the objects start on the
    // drawing's current layer.
    attributes_.layer = state.layers.current_layer;
    attributes_.sub_layer = state.layers.current_sub_layer;
    if (!session_.merging()) {
        store.undo_step_current = 0;
        store.undo_step_newest = 0;
    }
    begin_undo_step();
    // The reading's step is under way until the reading ends, however it ends.
    struct StepEnd {
        int8_t step = store.undo_step_current;
        ~StepEnd() { end_undo_step(step); }
    } step_end;
    state.ops.load_discard_rest = 0;
    state.ops.load_discard_all = 0;

    record_loop();
    in_.end_records();
    left_out_.rests_lost = in_.tally.lost;
    // Reading stopped where the data ended, short of the drawing's end: what
    // came before stays, and the user learns that the rest is missing.
    const bool stopped_by_user = session_.stop_requested();
    last_read_incomplete = !end_reached_ && !stopped_by_user;
    // What was left out, and why, in one message with the end that came too soon.
    std::string told = state.ops.load_discard_all ? std::string() : left_out_message(left_out_, "geladen");
    if (last_read_incomplete) {
        const std::string incomplete = stopped_at_damage_ ? msg_stopped_at_damage : msg_incomplete;
        told = told.empty() ? incomplete : incomplete + "\r" + told;
    }
    if (!told.empty()) show_message(told, MessageKind::Warning);
    if (pictures_too_large_ > 0 && !state.ops.load_discard_all)
        show_message("Die Zeichnung enthält " + std::to_string(pictures_too_large_) +
                         " Bild(er), die zu groß für den Arbeitsspeicher sind: Sie bleiben in der Zeichnung "
                         "erhalten, werden aber nicht angezeigt.",
                     MessageKind::Warning);

    repair_groups();
    finish();
    return !state.ops.load_failed;
}

DrawingCheck check_drawing(ByteReader& in) {
    DrawingHeader header;
    bool fields_read = false;
    const HeaderStatus status = read_header(in, header, fields_read);
    if (status == HeaderStatus::bad_magic) return DrawingCheck::not_a_drawing;
    if (status != HeaderStatus::ok) return DrawingCheck::damaged;
    SettingsSections sections;
    return parse_settings_sections(in, header.format, sections) ? DrawingCheck::readable : DrawingCheck::damaged;
}

bool run_reader(DrawingReader& reader) {
    last_read_incomplete = false;
    try {
        return reader.run();
    } catch (const std::bad_alloc&) {
        reader.out_of_memory();
        return false;
    }
}

}  // namespace

bool drawing_read_was_incomplete() { return last_read_incomplete; }

DrawingCheck check_drawing_bytes(std::string_view bytes) {
    ByteReader in(bytes);
    return check_drawing(in);
}

std::optional<DrawingCheck> check_drawing_file(const std::string& path) {
    FileByteSource source(path);
    if (!source.is_open()) return std::nullopt;
    ByteReader in(source);
    return check_drawing(in);
}

bool read_drawing_bytes(std::string_view bytes, const std::string& folder, ReadMode mode) {
    LoadSession session(mode);
    DrawingReader reader(bytes, folder, session);
    return run_reader(reader);
}

bool read_drawing_file(const std::string& path, LoadSession& session) {
    // What killed saves of this drawing and of its copies left beside it
    // goes now (the program's own scratch copies only).
    remove_scratch_copies_of_drawing(path);
    FileByteSource source(path);
    if (!source.is_open()) {
        state.ops.load_failed = 1;
        return false;
    }
    DrawingReader reader(source, from_qstring(source.absolute_folder()), session);
    return run_reader(reader);
}

bool read_drawing_file(const std::string& path, ReadMode mode) {
    LoadSession session(mode);
    return read_drawing_file(path, session);
}

}  // namespace zk
