#include "symbols/symbol_file.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>

#include <QFile>

#include "files/bmp_writer.h"
#include "files/drawing_format.h"
#include "files/drawing_records.h"
#include "files/drawing_sections.h"
#include "files/object_records.h"
#include "files/record_probe.h"
#include "mainwindow/layer_commands.h"
#include "model/edits/creators.h"
#include "model/geometry/drawing_range.h"
#include "model/geometry/view_transform.h"
#include "model/selection/extents.h"
#include "model/selection/selection.h"
#include "model/state/state.h"
#include "model/state/tool_numbers.h"
#include "model/store/accessors.h"
#include "model/store/attributes.h"
#include "model/store/groups.h"
#include "model/store/object_store.h"
#include "platform/codepage.h"
#include "platform/folders.h"
#include "platform/picture.h"
#include "platform/qt_canvas.h"
#include "render/renderer.h"
#include "tools/dimension/dimension_family.h"

namespace zk {

namespace {

// The older magics carry neither textures nor transparency nor picture modes;
// the record layouts are otherwise those of the drawing file.
FileFormat record_format(SymbolMagic m) {
    FileFormat f;
    if (m == SymbolMagic::zelkora) return f;  // "ZEI.01", format word 4: every own field
    f.version = DrawingVersion::NB100;
    f.format_word = 0;
    return f;
}

bool finite(double v) { return std::isfinite(v); }
bool finite(TPointD p) { return std::isfinite(p.x) && std::isfinite(p.y); }
template <class... T>
bool all_finite(T... v) {
    return (finite(v) && ...);
}

constexpr float max_file_angle = 100000;

// Textures are at most 1024 pixels square.
bool usable_texture(const QImage& picture) {
    return !picture.isNull() && picture.width() == picture.height() && picture.width() >= 8 &&
           picture.width() <= 1024;
}

// ---- reading ------------------------------------------------------------------

class SymbolReader {
public:
    SymbolReader(std::string_view bytes, const SymbolHeader& header)
        : in_(bytes), format_(record_format(header.magic)) {
        in_.remember_runs(&runs_);
        in_.seek(header.records_at);
        // Pens beyond the 24 standard ones have no standard pen to go to: they
        // keep the pen of the same number's place as the nearest of the 24.
        for (size_t i = 0; i < header.pen_widths.size() && i < symbol_file_pen_count; ++i) {
            uint8_t pen = uint8_t(i + 1);
            find_nearest_pen(header.pen_widths[i], pen);
            pen_map_[i + 1] = pen;
        }
        mapped_pens_ = std::min<size_t>(header.pen_widths.size(), symbol_file_pen_count);
    }

    SymbolReadResult run();

private:
    void record(uint8_t tag);
    void created(int32_t p);
    void unreadable() { ++result_.left_out.unreadable; }
    void beyond_range() { ++result_.left_out.beyond_range; }
    // What stands at `at` is no record that reads whole: damaged bytes.
    // The reading goes on at the next place whose records read whole;
    // false when there is none (the rest is lost).
    bool mend(size_t at);
    // The place inside the record at `at` (ending at `end`; `next_whole`:
    // the records after it read whole) from which the records it ran on
    // over read whole, when a length of it was hit.
    std::optional<size_t> swallowed(size_t at, size_t end, bool object, bool next_whole, bool names_ok);
    // Where the record at `at` ends when its byte, of no known kind, was an
    // object's tag: the object's record reads whole with that tag, with
    // numbers a drawing holds, and the records after it read whole, or
    // read so with a hit tag of their own (a run of hit tags is told
    // object by object, as the drawing file tells it).
    std::optional<size_t> hit_object_tag(size_t at);
    std::optional<size_t> object_under_hit_tag(size_t at);
    NewObjectAttributes polygon_attributes() const;
    void apply_extras(int32_t p, const ShapeExtras& e);
    int16_t map_texture(int16_t n) const;
    void line(uint8_t tag);
    void arc(bool long_form);
    void point_list(bool spline, bool long_form);
    void bezier(bool long_form);
    void gradient();
    void text();
    void flowing_text();
    void group_start();
    void group_end();
    void picture(bool axis_parallel);
    void metafile(bool axis_parallel);
    void dimension(bool legacy);
    void texture(uint8_t tag);
    void close_group();

    ByteReader in_;
    RunMemo runs_;
    FileFormat format_;
    RecordProbe probe_{RecordCarrier::symbol, format_};
    std::array<uint8_t, symbol_file_pen_count + 1> pen_map_{};
    size_t mapped_pens_ = 0;
    std::vector<int16_t> texture_map_{0};  // file texture k -> drawing texture number (0: dropped)
    int32_t open_groups_ = 0;
    size_t addition_end_ = SIZE_MAX;  // where the last addition's bytes end
    GroupBoxes group_boxes_;
    FlowingTextAttributesRecord flow_;
    SymbolReadResult result_;
    // What the records set for the objects after them: the window's current
    // attributes and dimension settings at the start, the file's after.
    NewObjectAttributes attributes_ = current_object_attributes();
    TVermassOpt dimension_settings_ = state.attributes.dimension_settings;
};

// Every record creates its object whole, so its extent is final here: it
// widens the box of the group it lies in, measured in the unit view like
// every group box of the store.
// The object takes the step first: whatever fails after, it goes with the
// step when the command is taken back.
void SymbolReader::created(int32_t p) {
    // A record read whole whose values make no object (a circle of no
    // radius, a picture that is none): left out, and said.
    if (p <= 0) {
        ++result_.left_out.damaged;
        return;
    }
    stamp_new_object(p);
    set_object_selected(p, 1);
    const TObjectKind kind = get_object_kind(p);
    if (kind != kind_group_start && kind != kind_group_end) group_boxes_.add(unit_view(), p);
    ++result_.objects_created;
    if (result_.first_position == 0) result_.first_position = p;
}

// While a wall tool is active, a polygon takes the secondary colour.
NewObjectAttributes SymbolReader::polygon_attributes() const {
    NewObjectAttributes a = attributes_;
    if (state.tool.tool_state == tool_single_wall || state.tool.tool_state == tool_wall_chain)
        a.colour = state.attributes.secondary_colour;
    return a;
}

int16_t SymbolReader::map_texture(int16_t n) const {
    if (n <= 0) return 0;
    // A texture number no accepted texture record has given stays empty.
    return size_t(n) < texture_map_.size() ? texture_map_[size_t(n)] : 0;
}

void SymbolReader::apply_extras(int32_t p, const ShapeExtras& e) {
    apply_shape_extras(p, e, map_texture(e.texture));
}

void SymbolReader::line(uint8_t t) {
    LineRecord r;
    if (!read_line_record(in_, r)) return;
    if (!all_finite(r.x1, r.y1, r.x2, r.y2)) return unreadable();
    settle_line_style(attributes_);
    const int32_t p = add_line_object(attributes_, r.x1, r.y1, r.x2, r.y2);
    if (p > 0 && t != tag::line) set_object_kind(p, line_kind_of(t));
    created(p);
}

void SymbolReader::arc(bool long_form) {
    ArcRecord r;
    if (!read_arc_record(in_, long_form, r, format_)) return;
    if (!all_finite(r.centre_x, r.centre_y, r.radius_x, r.radius_y, r.start_angle, r.end_angle, r.rotation))
        return unreadable();
    if (std::fabs(r.start_angle) > max_file_angle || std::fabs(r.end_angle) > max_file_angle) return beyond_range();
    const int32_t p = add_arc_object(attributes_, r.centre_x, r.centre_y, r.radius_x, r.radius_y, r.start_angle,
                                     r.end_angle, r.rotation);
    if (p > 0) apply_extras(p, r.extras);
    created(p);
}

void SymbolReader::point_list(bool spline, bool long_form) {
    ShapeExtras extras;
    uint16_t n = 0;
    std::span<double> x(store.point_buffer_x), y(store.point_buffer_y);
    if (!read_point_list_record(in_, long_form, x, y, n, extras, format_)) return;
    for (uint16_t i = 0; i < n; ++i)
        if (!all_finite(x[i], y[i])) return unreadable();
    store.point_count = n;
    const int32_t p = spline ? add_spline_object(attributes_) : add_polygon_object(polygon_attributes());
    store.point_count = 0;
    if (p > 0) apply_extras(p, extras);
    created(p);
}

void SymbolReader::bezier(bool long_form) {
    BezierRecord r;
    if (!read_bezier_record(in_, long_form, r, format_)) return;
    if (!all_finite(r.p[0], r.p[1], r.p[2], r.p[3])) return unreadable();
    const int32_t p = add_bezier_object(attributes_, r.p[0], r.p[1], r.p[2], r.p[3]);
    if (p > 0) apply_extras(p, r.extras);
    created(p);
}

void SymbolReader::gradient() {
    GradientRecord r;
    uint16_t n = 0;
    std::span<double> x(store.point_buffer_x), y(store.point_buffer_y);
    if (!read_gradient_record(in_, r, x, y, n, format_)) return;
    for (uint16_t i = 0; i < n; ++i)
        if (!all_finite(x[i], y[i])) return unreadable();
    store.point_count = n;
    const int32_t p = add_gradient_object(attributes_, r.gradient_code, r.colour_1, r.colour_2, false, false);
    store.point_count = 0;
    if (p > 0) {
        // The code is kept as read, flags and all.
        if (auto* rec = record_at<Tpolygondaten>(p)) rec->gradient_code = r.gradient_code;
        set_shape_transparency(p, r.transparency);
    }
    created(p);
}

void SymbolReader::text() {
    TextRecord r;
    if (!read_text_record(in_, r)) return;
    if (!all_finite(r.x, r.y, r.height, r.second_size, r.angle)) return unreadable();
    created(add_text_object(attributes_, r.text, r.font_name, r.x, r.y, r.height, r.second_size, r.angle, r.style));
}

void SymbolReader::flowing_text() {
    // The program's text-line buffer is lent for the record and given back.
    const auto saved_lines = state.text.text_lines;
    const auto saved_styles = state.text.text_line_styles;
    const uint8_t saved_count = state.text.text_line_count;
    FlowingTextRecord r;
    int n = 0;
    const bool read = read_flowing_text_record(in_, r, n, state.text.text_lines, state.text.text_line_styles);
    if (read && !all_finite(r.x, r.y, r.height, r.box_width, r.angle)) unreadable();
    if (read && all_finite(r.x, r.y, r.height, r.box_width, r.angle)) {
        created(add_flowing_text_object(attributes_, r.font_name, n, r.x, r.y, r.box_width, r.height, r.angle,
                                        r.alignment, flow_.second_colour, flow_.gradient_code, flow_.direction_3d,
                                        flow_.depth_3d, flow_.line_spacing));
    }
    state.text.text_lines = saved_lines;
    state.text.text_line_styles = saved_styles;
    state.text.text_line_count = saved_count;
}

void SymbolReader::group_start() {
    GroupRecord r;
    if (!read_group_record(in_, r)) return;
    state.selection.selection_box = r.box;
    state.attributes.next_group_name = r.name;
    const int32_t p = insert_group_start(attributes_.layer, attributes_.sub_layer);
    created(p);
    // Counted open only once its box is kept: a start whose box found no
    // memory is taken back with the step, and no end is written for it.
    group_boxes_.open(p);
    ++open_groups_;
}

// The group's box is complete with its end and goes into its start record;
// the selection box holds it afterwards, as after a group box update.
void SymbolReader::close_group() {
    --open_groups_;
    created(insert_group_end());
    state.selection.selection_box = group_boxes_.close();
}

void SymbolReader::group_end() {
    if (open_groups_ <= 0) return;  // no open group: ignored
    close_group();
}

void SymbolReader::picture(bool axis_parallel) {
    PictureRecord r;
    QImage image;
    if (!read_raw_picture_record(in_, axis_parallel, r, image)) return;
    const uint8_t mode = format_.has_picture_mode() ? in_.u8() : 0;
    if (in_.failed) return;
    if (!all_finite(r.a, r.b, r.c)) return unreadable();
    if (image.isNull()) return created(0);
    created(add_bitmap_object(attributes_, 0, image, r.a, r.b, r.c, mode));
}

void SymbolReader::metafile(bool axis_parallel) {
    PictureRecord r;
    if (!read_metafile_record(in_, axis_parallel, r)) return;
    if (!all_finite(r.a, r.b, r.c)) return unreadable();
    if (!looks_like_metafile(r.data)) return created(0);
    created(add_metafile_object(attributes_, 0, std::move(r.data), r.a, r.b, r.c));
}

void SymbolReader::dimension(bool legacy) {
    DimensionRecord r;
    if (!read_dimension_record(in_, legacy, r)) return;
    if (!all_finite(r.p1, r.p2, r.p3, r.p4, r.text_position)) return unreadable();
    state.tool.measure_text = r.measure_text;
    apply_dimension_record(r, legacy, dimension_settings_);
    settle_dimension_pens(dimension_settings_);
    // Read while the multiple dimension is the tool, it steps on like the tool's own.
    const DimensionNumber number{r.measure_text, 0, multiple_dimension_step(dimension_settings_.line_spacing)};
    const int32_t p = add_dimension_object(attributes_, dimension_settings_, number, r.dimension_kind, r.p1, r.p2, r.p3,
                                           r.p4, r.text_position);
    if (p > 0) count_multiple_dimension();
    created(p);
}

void SymbolReader::texture(uint8_t t) {
    std::string name = in_.short_string();
    const std::string_view data = in_.blob();
    if (in_.failed) return;
    const QSize size = picture_header_size(data);
    const bool too_large = size.isValid() && (size.width() > 1024 || size.height() > 1024);
    QImage picture = too_large ? QImage() : decode_picture(data, t == tag::texture_png ? "PNG" : "JPG");
    // A picture that is no texture does not count: the next record takes its number.
    if (!usable_texture(picture)) return;
    if (t == tag::texture_png) name = name.substr(0, name.size() >= 4 ? name.size() - 4 : 0) + ".PNG";
    auto& names = state.document.texture_names;
    const auto found = std::find(names.rbegin(), names.rend(), name);
    if (found != names.rend()) {
        texture_map_.push_back(int16_t(names.rend() - found));
        return;
    }
    if (state.document.texture_count >= INT16_MAX) {
        texture_map_.push_back(0);
        return;
    }
    names.push_back(name);
    state.document.texture_pictures.push_back(std::move(picture));
    ++state.document.texture_count;
    texture_map_.push_back(int16_t(state.document.texture_count));
}

void SymbolReader::record(uint8_t t) {
    switch (t) {
        case tag::colour: attributes_.colour = in_.u32(); return;
        case tag::pen: {
            const int8_t v = in_.i8();
            if (in_.failed) return;
            if (v < 1) {
                attributes_.pen = 0;
            } else if (size_t(v) <= mapped_pens_) {
                attributes_.pen = pen_map_[size_t(v)];
            } else {
                // A pen beyond the file's table: the standard pen of that number, if there is one.
                attributes_.pen = uint8_t(std::min<int>(v, symbol_file_pen_count));
            }
            return;
        }
        case tag::line_style: attributes_.line_style = in_.i8(); return;
        case tag::line:
        case tag::hatch_line:
        case tag::wall_line:
        case tag::wall_aux_line: line(t); return;
        case tag::arc: arc(false); return;
        case tag::arc_long: arc(true); return;
        case tag::polygon: point_list(false, false); return;
        case tag::polygon_long: point_list(false, true); return;
        case tag::spline: point_list(true, false); return;
        case tag::spline_long: point_list(true, true); return;
        case tag::bezier: bezier(false); return;
        case tag::bezier_long: bezier(true); return;
        case tag::gradient: gradient(); return;
        case tag::text: text(); return;
        case tag::flowing_text_attributes: {
            FlowingTextAttributesRecord a;
            if (read_flowing_text_attributes_record(in_, a)) flow_ = a;
            return;
        }
        case tag::flowing_text: flowing_text(); return;
        case tag::group_start: group_start(); return;
        case tag::group_end: group_end(); return;
        case tag::picture: picture(true); return;
        case tag::picture_free: picture(false); return;
        case tag::metafile: metafile(true); return;
        case tag::metafile_free: metafile(false); return;
        case tag::dimension_switch_6: {
            uint8_t v = 0;
            if (read_dimension_switch_record(in_, v)) dimension_settings_.m_prefix = v;
            return;
        }
        case tag::dimension_pens: {
            uint8_t a = 0, b = 0;
            if (read_dimension_pens_record(in_, a, b)) {
                dimension_settings_.line_pen = a;
                dimension_settings_.ext_line_pen = b;
            }
            return;
        }
        case tag::legacy_dimension: dimension(true); return;
        case tag::dimension: dimension(false); return;
        case tag::texture_png:
        case tag::texture_jpeg: texture(t); return;
        case tag::stray_marker:  // the marker the flowing text's attributes keep in every carrier
            in_.skip(2);
            return;
        default: return;  // a byte without fields
    }
}

// A record is taken where it reads whole with the object records after it
// (the symbol's records have no markers to tell where one ends): bytes that
// only happen to read as a record, the rest of a damaged one among them,
// are none.
constexpr int objects_read_ahead = 2;

// What a search through damaged bytes may spend on the records it tries:
// a few times the bytes it passes, and a start. Only bytes made to keep it
// busy (a run of places that each read as a long record) reach it: the
// search then ends there, as where nothing reads whole again. The start
// grows with the bytes ahead, since the first place tried alone may read
// all of them (a long run of records before the objects that confirm it),
// and a search ended by that one try would lose a whole rest.
struct SearchBudget {
    size_t from, work_before, ahead;
    SearchBudget(size_t from_, const RecordProbe& probe, size_t data_size)
        : from(from_), work_before(probe.work()), ahead(data_size > from_ ? data_size - from_ : 0) {}
    bool spent(const RecordProbe& probe, size_t at) const {
        constexpr size_t start = size_t(4) << 20, per_byte_ahead = 4, per_byte = 64;
        return probe.work() - work_before > start + per_byte_ahead * ahead + per_byte * (at - from);
    }
};

bool SymbolReader::mend(size_t at) {
    in_.failed = false;
    const SearchBudget budget(at, probe_, in_.size());
    for (size_t q = at + 1; q < in_.size() && !budget.spent(probe_, q); ++q) {
        if (!probe_.reads_whole(in_, q, objects_read_ahead, true)) continue;
        // Bytes an addition holds and nothing else are what is left of a
        // damaged one, whose rest is counted already: no object was there.
        // A byte out of their range among them, none beside another, was
        // hit too (as the reading of a damaged addition takes it).
        bool addition_bytes = at == addition_end_;
        bool out_before = true;
        for (size_t k = at; k < q && addition_bytes; ++k) {
            const int b = in_.peek(k);
            const bool out = b < 0x20 || b > 0x3F;
            addition_bytes = !(out && out_before);
            out_before = out;
        }
        // One byte that is no record, the records after it whole, was put
        // in or changed: nothing was lost, unless it ended a group.
        const bool put_in = q == at + 1 && open_groups_ == 0;
        if (!addition_bytes && !put_in) {
            // What the damaged record's additions held goes with it (the record is told).
            in_.forget_rests();
            ++result_.left_out.damaged;
        } else {
            in_.begin_record();  // a record of no known kind: the rests before it were its own
        }
        in_.seek(q);
        return true;
    }
    // The data ends before a record reads whole again.
    in_.forget_rests();
    ++result_.left_out.cut_short;
    in_.seek(in_.size());
    return false;
}

// A record holding names or texts up to this long is looked through for
// records it ran on over; a longer one only where what follows it is none.
constexpr size_t most_bytes_looked_through = 1024;

std::optional<size_t> SymbolReader::swallowed(size_t at, size_t end, bool object, bool next_whole, bool names_ok) {
    if (end <= at + 1) return std::nullopt;
    const int t = in_.peek(at);
    // Names and texts carry their lengths: one hit runs the record on over
    // those after it (the textures' pictures excepted, whose bytes may read
    // as anything).
    const bool named = t != tag::texture_png && t != tag::texture_jpeg &&
                       symbol_text_record_tags.find(char(t)) != std::string_view::npos;
    if (next_whole && (!named || names_ok || end - at > most_bytes_looked_through)) return std::nullopt;
    // Records whose bytes read whole from a place inside it on, past its
    // end, an object among them inside it (or what follows it is none):
    // bytes at its end that merely lead into the records after it are not.
    const SearchBudget budget(at, probe_, in_.size());
    for (size_t q = at + 1; q < end && !budget.spent(probe_, q); ++q)
        if (probe_.reads_whole(in_, q, objects_read_ahead, true) && probe_.reached() > end &&
            (!next_whole || probe_.first_object_end() <= end))
            return q;
    if (next_whole || !object) return std::nullopt;
    // What follows it reads as no record, but does after it read with
    // another object's tag: the tag was hit.
    for (const uint8_t other : object_record_tags) {
        if (other == t) continue;
        const std::optional<size_t> e = probe_.record_end(in_, at, object, other);
        if (e && object && probe_.reads_whole(in_, *e, objects_read_ahead, true)) return e;
    }
    return std::nullopt;
}

std::optional<size_t> SymbolReader::object_under_hit_tag(size_t at) {
    bool object = false;
    if (!probe_.record_end(in_, at, object) || !probe_.fieldless()) return std::nullopt;
    // The tags of records with fields: a byte put in before a group's end is no hit tag.
    for (const uint8_t t : object_record_tags) {
        const std::optional<size_t> e = probe_.record_end(in_, at, object, t, true);
        if (e && object && *e > at + 1) return e;
    }
    return std::nullopt;
}

std::optional<size_t> SymbolReader::hit_object_tag(size_t at) {
    const std::optional<size_t> e = object_under_hit_tag(at);
    if (!e) return std::nullopt;
    // Records that read whole on their own inside it: it would swallow
    // them; the bytes before them are no object's (the mending decides).
    for (size_t q = at + 1; q < *e; ++q)
        if (probe_.reads_whole(in_, q, objects_read_ahead, true)) return std::nullopt;
    if (probe_.reads_whole(in_, *e, objects_read_ahead, false) || object_under_hit_tag(*e)) return e;
    return std::nullopt;
}

SymbolReadResult SymbolReader::run() {
    bool ended = false;
    while (!in_.at_end()) {
        const size_t at = in_.pos();
        const uint8_t t = in_.u8();
        if (t == tag::addition) {
            // The rest of a text of the next record. A damaged one costs
            // its rest only: the reading goes on after its own bytes.
            Addition a;
            if (!in_.read_addition(a)) {
                in_.failed = false;
                in_.seek(at + 1);
                in_.skip_damaged_addition(symbol_text_record_tags);
            } else if (a.target != AdditionTarget::next_record) {
                in_.lose_rest();  // a symbol has no layers to name
            }
            addition_end_ = in_.pos();
            continue;
        }
        // The tag of an addition hit: its rest is lost, the record after it comes.
        if (t != tag::end && in_.skip_addition_of_hit_tag(symbol_text_record_tags)) continue;
        in_.seek(at);
        // Where the object after it is damaged, the record reads whole on
        // its own with numbers a drawing holds.
        const bool ahead = probe_.reads_whole(in_, at, objects_read_ahead, false);
        if (!ahead && !probe_.reads_whole(in_, at, 1, true)) {
            // A byte of no known kind before records that read whole: a
            // record of no known kind, which takes the rests before it
            // (outside a group: a group's end hit would go unsaid).
            bool object = false;
            if (open_groups_ == 0 && probe_.record_end(in_, at, object) && probe_.fieldless() &&
                probe_.reads_whole(in_, at + 1, objects_read_ahead, false)) {
                in_.seek(at + 1);
                in_.begin_record();
                continue;
            }
            // The tag of an object hit: it is told, the reading goes on after it.
            if (const std::optional<size_t> e = hit_object_tag(at)) {
                in_.forget_rests();
                ++result_.left_out.damaged;
                in_.seek(*e);
                continue;
            }
            if (!mend(at)) break;
            continue;
        }
        // The records after it read whole to an object where the look
        // ahead went past it.
        const size_t end = probe_.first_end();
        const bool object = probe_.first_is_object(), names_ok = probe_.first_names_ok();
        const bool next_whole = (ahead && !probe_.cut_short()) || probe_.reads_whole(in_, end, 1, false);
        // A length of the record hit, so that it ran on over those after
        // it: it is told, they come in.
        if (const std::optional<size_t> q = swallowed(at, end, object, next_whole, names_ok)) {
            in_.forget_rests();
            ++result_.left_out.damaged;
            in_.seek(*q);
            continue;
        }
        in_.u8();
        if (t == tag::end) {
            ended = true;
            break;
        }
        in_.begin_record();
        record(t);
        if (in_.failed) {
            // Read whole on trial, it fails here only where memory does:
            // the reading goes on after it.
            in_.failed = false;
            if (!mend(at)) break;
        }
    }
    if (in_.failed) in_.forget_rests();
    in_.end_records();
    result_.rests_lost = in_.tally.lost;
    while (open_groups_ > 0) close_group();
    result_.status = ended ? SymbolReadStatus::ok : SymbolReadStatus::incomplete;
    return result_;
}

// The group name and number text the records pass on and the load flags,
// given back however the reading ends.
class SymbolReadingFlags {
public:
    SymbolReadingFlags()
        : measure_text_(state.tool.measure_text), group_name_(state.attributes.next_group_name) {}
    ~SymbolReadingFlags() {
        // Moved back: nothing to allocate on the way out.
        state.tool.measure_text.swap(measure_text_);
        state.attributes.next_group_name.swap(group_name_);
    }
    SymbolReadingFlags(const SymbolReadingFlags&) = delete;
    SymbolReadingFlags& operator=(const SymbolReadingFlags&) = delete;

private:
    std::string measure_text_;
    std::string group_name_;
    const OperationFlag file_io_{state.ops.file_io_active};
    const OperationFlag loading_{state.ops.loading_objects};
};

}  // namespace

// ---- header --------------------------------------------------------------------------

std::string upper_extension(std::string_view path) {
    const size_t slash = path.find_last_of("/\\");
    const size_t dot = path.find_last_of('.');
    if (dot == std::string_view::npos || (slash != std::string_view::npos && dot < slash)) return {};
    std::string ext(path.substr(dot));
    for (char& c : ext)
        if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
    return ext;
}

SymbolMagic symbol_magic_of(std::string_view bytes, std::string_view ext) {
    size_t take = 0;
    if (ext == ".ZKS" || ext == ".DET" || ext == ".TMP" || ext == ".SY1")
        take = 14;
    else if (ext == ".SY2")
        take = 16;
    else
        return SymbolMagic::none;
    if (bytes.size() < take) return SymbolMagic::none;
    const size_t n = std::min<size_t>(uint8_t(bytes[0]), take - 1);
    const std::string_view magic = bytes.substr(1, n);
    if (magic == "ZelkoraSymbol") return SymbolMagic::zelkora;
    if (magic == "nimbrl Detail") return SymbolMagic::nimbrl;
    if (magic == "Ombrix Detail") return SymbolMagic::ombrix;
    if (magic == "QVR97 2D SYMBOL") return SymbolMagic::qvr97;
    return SymbolMagic::none;
}

namespace {

// The pens and the scale that follow the preview (its flag byte first,
// where there is a preview), from `at` on, judged as a file of the program
// holds them: a pen's width finite, 0 to 10,000 mm; a scale finite, 0 (none)
// or 0.0001 to 1,000,000. False where they do not read so, or the data ends.
bool read_pens_and_scale(std::string_view bytes, size_t at, bool flag, SymbolHeader& h) {
    ByteReader in(bytes);
    in.seek(at);
    if (flag) in.u8();
    const uint8_t n = in.u8();
    const size_t widths_at = in.pos();
    bool judged = true;
    for (uint8_t k = 0; k < n; ++k) {
        const double w = in.f64();
        judged = judged && std::isfinite(w) && w >= 0 && w <= 10000;
    }
    const double scale = in.f64();
    if (in.failed) return false;
    judged = judged && std::isfinite(scale) && (scale == 0 || (scale >= 0.0001 && scale <= 1e6));
    h.records_at = in.pos();
    h.scale = scale == 0 || !std::isfinite(scale) ? 100 : scale;
    in.seek(widths_at);
    h.pen_widths.resize(n);
    for (double& w : h.pen_widths) w = in.f64();
    return judged;
}

}  // namespace

bool read_symbol_header(std::string_view bytes, std::string_view ext, SymbolHeader& h) {
    h = SymbolHeader{};
    h.magic = symbol_magic_of(bytes, ext);
    if (h.magic == SymbolMagic::none) return false;
    ByteReader in(bytes);
    in.seek(ext == ".SY2" ? 16 : 14);
    if (has_preview(h.magic)) {
        h.preview_at = in.pos() + 4;
        h.preview = std::string(in.blob());
        // The preview's length is the BMP file's own size: where the two
        // differ, or the picture is none, one of them was damaged and the
        // records may stand elsewhere.
        if (!h.preview.empty()) {
            ByteReader bmp(h.preview);
            const bool bmp_magic = bmp.u8() == 'B' && bmp.u8() == 'M';
            h.preview_damaged = !bmp_magic || bmp.u32() != h.preview.size() || bmp.failed;
        }
        if (in.failed) return false;
    }
    const size_t after_preview = in.pos();
    SymbolHeader fields = h;
    const bool judged = read_pens_and_scale(bytes, after_preview, has_preview(h.magic), fields);
    if (fields.records_at == 0) return false;  // the data ends inside the fields
    h.pen_widths = std::move(fields.pen_widths);
    h.scale = fields.scale;
    h.records_at = fields.records_at;
    // Pens and a scale that no file holds: the preview's bytes were hit (some
    // put in, some gone), and its length led elsewhere.
    if (!judged) h.preview_damaged = true;
    h.fields_judged = judged;
    return true;
}

QImage symbol_preview_of(std::string_view bytes, std::string_view ext) {
    SymbolHeader h;
    if (!read_symbol_header(bytes, ext, h) || h.preview.empty()) return {};
    // A preview is a small picture: a header that claims a large one is not decoded.
    const QSize size = picture_header_size(h.preview);
    if (size.isValid() && (size.width() > 1024 || size.height() > 1024)) return {};
    return decode_picture(h.preview, "BMP");
}

void find_nearest_pen(double width_mm, uint8_t& result) {
    double best = 10000;
    for (int i = 1; i <= symbol_file_pen_count; ++i) {
        const double d = std::fabs(double(state.sheet.pen_widths[size_t(i)]) - width_mm * 10000.0) / 10000.0;
        if (d < best) {
            result = uint8_t(i);
            best = d;
        }
    }
}

// ---- reading -------------------------------------------------------------------------

namespace {

// How far from where its length leads the end of a damaged preview is
// looked for: bytes put in or gone inside its pixels move it by as many.
constexpr size_t most_preview_shift = 4096;

// A preview whose bytes were hit: the pens, the scale and the records are
// looked for after each place near where the preview's length leads, the
// nearest first, and taken where the pens and the scale read as a file
// holds them and the records after them read whole.
void find_records_after_damaged_preview(std::string_view bytes, SymbolHeader& h) {
    const size_t led_to = h.preview_at + h.preview.size();
    const FileFormat format = record_format(h.magic);
    RecordProbe probe(RecordCarrier::symbol, format);
    const ByteReader in(bytes);
    const auto records_whole = [&](size_t at) { return at < bytes.size() && probe.reads_whole(in, at, 2, false); };
    SymbolHeader candidate;
    for (size_t shift = 0; shift <= most_preview_shift; ++shift) {
        for (const int sign : {+1, -1}) {
            if (shift == 0 && sign < 0) continue;
            if (sign < 0 && shift > led_to - h.preview_at) continue;
            const size_t at = sign > 0 ? led_to + shift : led_to - shift;
            if (!read_pens_and_scale(bytes, at, true, candidate) || !records_whole(candidate.records_at)) continue;
            h.pen_widths = std::move(candidate.pen_widths);
            h.scale = candidate.scale;
            h.records_at = candidate.records_at;
            h.fields_judged = true;
            return;
        }
    }
}

}  // namespace

SymbolReadResult insert_symbol_bytes(std::string_view bytes, std::string_view ext) {
    SymbolReadResult result;
    SymbolHeader header;
    if (!read_symbol_header(bytes, ext, header)) {
        result.status = symbol_magic_of(bytes, ext) == SymbolMagic::none ? SymbolReadStatus::wrong_format
                                                                         : SymbolReadStatus::incomplete;
        return result;
    }
    if (header.preview_damaged && has_preview(header.magic)) find_records_after_damaged_preview(bytes, header);
    deselect_all_quiet();
    {
        SymbolReadingFlags flags;
        SymbolReader reader(bytes, header);
        result = reader.run();
    }
    result.scale = header.scale;
    // What the damaged header may have cost cannot be counted: the symbol is told as damaged.
    if (header.preview_damaged && result.status == SymbolReadStatus::ok) result.status = SymbolReadStatus::incomplete;
    state.selection.first_picked_pos = result.first_position;
    if (result.status == SymbolReadStatus::ok) state.document.symbol_just_inserted = 1;
    return result;
}

SymbolReadResult insert_symbol_file(const std::string& path) {
    QFile file(to_qstring(path));
    SymbolReadResult result;
    if (!file.open(QIODevice::ReadOnly) || file.size() > max_symbol_file_bytes) return result;
    const QByteArray bytes = file.readAll();
    return insert_symbol_bytes(std::string_view(bytes.constData(), size_t(bytes.size())), upper_extension(path));
}

namespace {

// The sentences of a read, for a file (its path named) or the clipboard.
// The source leads in, as in the program's other messages about a file,
// and what came in shorter follows.
std::string read_message(const SymbolReadResult& r, const std::string* path) {
    // The texts that came in shorter than the file held them, as the
    // drawing's reading tells them.
    LeftOut texts = r.left_out;
    texts.rests_lost = r.rests_lost;
    const std::string shorter = left_out_message(texts, "eingefügt");
    const std::string after = shorter.empty() ? std::string() : "\r" + shorter;
    switch (r.status) {
        case SymbolReadStatus::ok:
            if (shorter.empty()) return {};
            return path ? "Aus der Symboldatei wurde nicht alles eingefügt:\r" + *path + after
                        : "Aus der Zwischenablage wurde nicht alles eingefügt:" + after;
        case SymbolReadStatus::wrong_format:
            return path ? "Falsches Dateiformat:\r" + *path
                        : std::string("Die Zwischenablage enthält Daten in einem falschen Format.");
        case SymbolReadStatus::incomplete:
            return (path ? "Die Symboldatei ist unvollständig oder beschädigt:\r" + *path + "\r"
                         : std::string("Der Inhalt der Zwischenablage ist unvollständig oder beschädigt. ")) +
                   "Eingefügt wurde, was lesbar war." + after;
        case SymbolReadStatus::unreadable:
            return path ? "Die Symboldatei kann nicht gelesen werden:\r" + *path
                        : std::string("Die Zwischenablage kann nicht gelesen werden.");
    }
    return {};
}

}  // namespace

std::string symbol_read_message(const SymbolReadResult& r, const std::string& path) { return read_message(r, &path); }

std::string clipboard_read_message(const SymbolReadResult& r) { return read_message(r, nullptr); }

// ---- writing -------------------------------------------------------------------------

QImage render_symbol_preview() {
    QImage image(symbol_preview_side, symbol_preview_side, QImage::Format_RGB32);
    image.fill(Qt::white);
    compute_selection_extents();
    const TBox box = state.selection.selection_box;
    const double size = std::max(box.max_x - box.min_x, box.max_y - box.min_y);
    if (!(size > 0) || !std::isfinite(size)) return image;
    // Drawn through a view of its own: the objects themselves stay untouched.
    const double zoom = size / 56.0;
    const ViewTransform view{zoom, box.min_x - 2 * zoom, box.min_y - 2 * zoom};
    const uint8_t own = state.ops.symbol_file_writing;
    state.ops.symbol_file_writing = 1;  // selected objects in their own colours
    QtCanvas canvas(image, DrawTarget::symbol_preview);
    RenderContext rc(canvas, view, symbol_preview_side, symbol_preview_side,
                     {0, 0, symbol_preview_side - 2, symbol_preview_side - 2}, state.sheet.drawing_scale);
    draw_objects(rc, 1, store.object_count);
    state.ops.symbol_file_writing = own;
    return image;
}

double current_symbol_scale() { return layer_scale_or_drawing(state.layers.current_layer); }

std::string symbol_bytes_of_selection(double scale, bool even_if_empty) {
    compute_selection_extents();
    const bool empty = !anything_selected();
    if (empty && !even_if_empty) return {};
    const TBox box = empty ? TBox{0, 0, 0, 0} : state.selection.selection_box;
    const OperationFlag writing(state.ops.file_io_active);
    // The records of the drawing file relative to the box's corner, without
    // layers and markers; only filled shapes and polygons keep their hatch,
    // border and texture, the textures travel with the shapes.
    ObjectRecordWriter records({.origin = TPointD{box.min_x, box.min_y},
                                .layer_state_records = false,
                                .extras = ObjectRecordOptions::Extras::filled_shapes,
                                .textures_on_first_use = true,
                                .pictures = ObjectRecordOptions::Pictures::raw_rows,
                                .dimension_markers = false});
    ByteWriter out;
    out.addition_markers = false;  // the records have none
    out.u8(13);
    out.raw(symbol_magic_text);
    out.blob(encode_bmp24(render_symbol_preview()));
    out.u8(0);
    static_assert(symbol_file_pen_count == file_pen_count);
    write_pen_widths(out, pen_widths_of_state());
    out.f64(scale);
    for (int32_t p = 1; p <= store.object_count; ++p) {
        if (!is_object_selected(p) || !is_object_live(p)) continue;
        records.write_state_records(out, p);
        records.write_record(out, p);
    }
    out.u8(tag::end);
    return std::move(out.bytes);
}

bool write_symbol_file(const std::string& path, double scale, int* error) {
    const std::string bytes = symbol_bytes_of_selection(scale);
    if (bytes.empty()) return false;
    return write_file_atomically(path, bytes, error);
}

}  // namespace zk
