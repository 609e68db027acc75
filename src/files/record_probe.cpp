#include "files/record_probe.h"

#include <algorithm>
#include <cmath>
#include <span>

#include "files/drawing_records.h"
#include "model/geometry/drawing_range.h"
#include "model/state/state.h"
#include "model/store/object_store.h"

namespace zk {

namespace {

// Far beyond the drawing's range: no file of the program holds a number
// this large (one beyond the range, but not this far, is read and told).
constexpr double most_file_value = 1e12;

// How values are judged: `bounded` as above; `no_number_whole`: a value
// that is no number, or infinite, reads too. A reader takes such a record
// and tells its object as one of values that are no numbers, as the
// drawing file's reader does: a symbol has no markers to show that the
// records after it are whole, but such values come from a drawing, seldom
// from damaged bytes (their bytes are one pattern in two thousand).
struct Judge {
    bool bounded = true;
    bool no_number_whole = false;
};

// A number as the program keeps one: 0 or not below 1e-30 in size, and
// below most_file_value when asked.
bool value(double v, Judge j) {
    if (!std::isfinite(v)) return j.no_number_whole;
    const double a = std::fabs(v);
    return (a == 0 || a >= 1e-30) && (!j.bounded || a < most_file_value);
}

bool point(TPointD p, Judge j) { return value(p.x, j) && value(p.y, j); }

// An angle: any size (one far beyond a turn is brought into it, or told),
// but 0 or not below 1e-30 (a float's bytes shifted by one mostly read as
// far smaller).
bool angle(float a, Judge j) {
    if (!std::isfinite(a)) return j.no_number_whole;
    return a == 0 || std::fabs(a) >= 1e-30f;
}

// A float field of a size (a height, a width, an overshoot): a number the
// program keeps, 0 or not below a billionth (and inside the drawing's range
// when asked). The
// bytes of anything else mostly read as far smaller or larger numbers.
bool size_field(float v, Judge j) {
    if (!std::isfinite(v)) return j.no_number_whole;
    const float a = std::fabs(v);
    return (a == 0 || a >= 1e-9f) && (!j.bounded || a < float(drawing_range));
}

// A name (a font's, a group's, a hatch's) or a text as the program mostly
// writes one: no control character, a font's of a length a font's name has.
// The numbers of records a name ran on over, its length hit, mostly hold
// such bytes (a text that holds one is only looked at closer).
bool name_ok(const std::string& name, size_t most = 255) {
    if (name.size() > most) return false;
    for (const char c : name)
        if (uint8_t(c) < 0x20) return false;
    return true;
}
constexpr size_t most_font_name = 96;  // 32 characters of three bytes

bool holds(const LineRecord& r, Judge j) { return point({r.x1, r.y1}, j) && point({r.x2, r.y2}, j); }

bool holds(const ArcRecord& r, Judge j) {
    return point({r.centre_x, r.centre_y}, j) && point({r.radius_x, r.radius_y}, j) && angle(r.start_angle, j) &&
           angle(r.end_angle, j) && angle(r.rotation, j);
}

bool holds(const BezierRecord& r, Judge j) {
    for (const TPointD& p : r.p)
        if (!point(p, j)) return false;
    return true;
}

bool holds(const TextRecord& r, Judge j) {
    return point({r.x, r.y}, j) && size_field(r.height, j) && size_field(r.second_size, j) && angle(r.angle, j);
}

bool holds(const FlowingTextRecord& r, Judge j) {
    return point({r.x, r.y}, j) && size_field(r.height, j) && size_field(r.box_width, j) && angle(r.angle, j);
}

bool holds(const GroupRecord& r, Judge j) {
    // Its box: coordinates; in a search, its low corner below its high one
    // (a box not set holds 1e6 low and -1e6 high, moved as the drawing is).
    const TBox& b = r.box;
    const bool ordered = b.min_x <= b.max_x && b.min_y <= b.max_y;
    const bool not_set = std::fabs(b.max_x - b.min_x + 2e6) < 1 && std::fabs(b.max_y - b.min_y + 2e6) < 1;
    return point({b.min_x, b.min_y}, j) && point({b.max_x, b.max_y}, j) && (!j.bounded || ordered || not_set);
}

bool holds(const DimensionRecord& r, Judge j) {
    const bool sizes = size_field(r.text_height, j) && size_field(r.terminator_size, j) &&
                       size_field(r.line_overshoot, j) && size_field(r.ext_line_overshoot, j) &&
                       size_field(r.ext_line_length, j) && size_field(r.tolerance_text_height, j);
    return sizes && point(r.p1, j) && point(r.p2, j) && point(r.p3, j) && point(r.p4, j) &&
           point(r.text_position, j);
}

bool holds(const PictureRecord& r, Judge j) { return point(r.a, j) && point(r.b, j) && point(r.c, j); }

bool holds(std::span<const double> x, std::span<const double> y, uint16_t n, Judge j) {
    for (uint16_t i = 0; i < n; ++i)
        if (!value(x[i], j) || !value(y[i], j)) return false;
    return true;
}

}  // namespace

bool holds_file_values(const LineRecord& r, bool bounded) { return holds(r, Judge{bounded}); }
bool holds_file_values(const ArcRecord& r, bool bounded) { return holds(r, Judge{bounded}); }
bool holds_file_values(const BezierRecord& r, bool bounded) { return holds(r, Judge{bounded}); }
bool holds_file_values(const TextRecord& r, bool bounded) { return holds(r, Judge{bounded}); }
bool holds_file_values(const FlowingTextRecord& r, bool bounded) { return holds(r, Judge{bounded}); }
bool holds_file_values(const GroupRecord& r, bool bounded) { return holds(r, Judge{bounded}); }
bool holds_file_values(const DimensionRecord& r, bool bounded) { return holds(r, Judge{bounded}); }
bool holds_file_values(const PictureRecord& r, bool bounded) { return holds(r, Judge{bounded}); }
bool holds_file_values(std::span<const double> x, std::span<const double> y, uint16_t n, bool bounded) {
    return holds(x, y, n, Judge{bounded});
}

RecordProbe::RecordProbe(RecordCarrier carrier, const FileFormat& format) : carrier_(carrier), format_(format) {}

std::optional<size_t> RecordProbe::record_end(const ByteReader& in, size_t at, bool& object, int forced_tag) {
    const Tried r = tried(in, at, forced_tag);
    object = r.object;
    return r.end > 0 ? std::optional<size_t>(r.end) : std::nullopt;
}

RecordProbe::Tried RecordProbe::tried(const ByteReader& in, size_t at, int forced_tag) {
    ByteReader& p = probe_reader_;
    in.probe_into(p, at);
    fieldless_ = false;
    names_ok_ = true;
    bool object = false;
    const std::optional<size_t> end = record_end_in(p, at, object, forced_tag);
    ran_out_ = !end && p.failed && p.at_end();
    // What was read, not what was passed over unread (a picture's bytes).
    const size_t read = p.reached() > at ? p.reached() - at : 0;
    work_ += read > p.skipped() ? read - p.skipped() : 0;
    Tried r;
    r.end = end && *end > at ? *end : 0;
    r.object = object;
    r.names_ok = names_ok_;
    r.fieldless = fieldless_;
    r.ran_out = ran_out_;
    return r;
}

namespace {

// The byte at a place before the data's end, without a reader where the
// window holds it: every place of a search asks for it.
int byte_at(const ByteReader& in, size_t at) {
    const int b = in.held_byte(at);
    return b >= 0 ? b : in.probe(at).u8();
}

// A place that holds neither a record's tag nor the opening of an addition
// whose tag was hit: a look at its two bytes tells that no record starts
// there, in every carrier.
bool no_tag_at(const ByteReader& in, size_t at) {
    const int t = byte_at(in, at), next = at + 1 < in.size() ? byte_at(in, at + 1) : -1;
    const auto digit = [](int b) { return b >= '0' && b <= '3'; };
    const bool tag_byte = (t >= 'A' && t <= 'Z') || (t >= 'a' && t <= 'z') || t == tag::picture_free ||
                          t == tag::raw_picture_free || t == tag::dimension_switch_6 || t == tag::stray_marker ||
                          t == tag::addition;
    return !tag_byte && !digit(t) && !digit(next);
}

}  // namespace

RecordProbe::Tried RecordProbe::no_record_at(size_t at) {
    // What tried() reads there, told without a reader: its one byte, which
    // the symbol's reader passes over and the drawing's takes for none.
    ++work_;
    names_ok_ = true;
    ran_out_ = false;
    fieldless_ = carrier_ == RecordCarrier::symbol;
    Tried r;
    r.end = fieldless_ ? at + 1 : 0;
    r.fieldless = fieldless_;
    return r;
}

RecordProbe::Tried RecordProbe::tried_once(const ByteReader& in, size_t at) {
    // Only a place that holds a record's tag, or the opening of an addition
    // whose tag was hit, costs more than a look at its byte.
    if (at < in.size() && no_tag_at(in, at)) return no_record_at(at);
    // Kept in a table of fixed size, a place in the slot its number leads
    // to (a later place may take the slot: it is then tried again). Places
    // side by side take slots side by side: a search goes through them in
    // turn, and finds their slots in the cache.
    const size_t key = at * 2 + (bounded_ ? 1 : 0);
    if (kept_.empty()) kept_.resize(size_t(1) << kept_bits);
    Kept& slot = kept_[key & ((size_t(1) << kept_bits) - 1)];
    if (slot.key == key) {
        fieldless_ = slot.record.fieldless;
        names_ok_ = slot.record.names_ok;
        ran_out_ = slot.record.ran_out;
        return slot.record;
    }
    slot.record = tried(in, at, -1);
    slot.key = key;
    return slot.record;
}

std::optional<size_t> RecordProbe::record_end_in(ByteReader& p, size_t at, bool& object, int forced_tag) {
    object = false;
    if (p.at_end()) return std::nullopt;
    const Judge judge{bounded_, carrier_ == RecordCarrier::symbol && !bounded_};
    const bool markers = carrier_ == RecordCarrier::drawing_file && format_.has_markers();
    const uint8_t t = forced_tag >= 0 ? (p.u8(), uint8_t(forced_tag)) : p.u8();
    // Without markers, the symbol's reader passes a damaged addition (its
    // rest told) and reads on after it: so does the probe.
    if (carrier_ == RecordCarrier::symbol) {
        if (t != tag::end && t != tag::addition && p.skip_addition_of_hit_tag(symbol_text_record_tags)) return p.pos();
        if (t == tag::addition && !p.probe(p.pos()).skim_addition()) {
            p.skip_damaged_addition(symbol_text_record_tags);
            return p.pos() > at ? std::optional<size_t>(p.pos()) : std::nullopt;
        }
    }
    // The record's end: its marker read where the carrier has them.
    const auto ended = [&](bool ok) -> std::optional<size_t> {
        if (!ok || p.failed) return std::nullopt;
        if (markers && !p.marker()) return std::nullopt;
        return p.pos();
    };
    // A byte the symbol's reader knows no record of: it passes over it.
    const auto fieldless = [&] {
        fieldless_ = true;
        return std::optional<size_t>(at + 1);
    };
    const auto made = [&](bool ok) {
        object = true;
        return ended(ok);
    };
    // An arc or a curve: its values, and the name of its hatch.
    const auto shape = [&](bool ok, const auto& r) {
        names_ok_ = name_ok(r.extras.hatch_name);
        return made(ok && holds(r, judge));
    };
    const auto blob_ok = [&] {
        const uint32_t n = p.u32();
        return !p.failed && n <= p.remaining() && p.skip(n);
    };
    if (x_.empty()) {
        x_.resize(point_buffer_capacity);
        y_.resize(point_buffer_capacity);
        lines_.resize(state.text.text_lines.size());
        styles_.resize(state.text.text_line_styles.size());
    }
    std::span<double> x(x_), y(y_);
    uint16_t n = 0;
    const auto points_ok = [&] { return holds(x, y, n, judge); };
    // A point list's count and first point, `ahead` bytes after the count,
    // judged before the whole list is read: bytes of anything else mostly
    // read as a count of thousands of points, or a first point of no drawing.
    const auto first_point_ok = [&](size_t ahead) {
        ByteReader q = p.probe(p.pos());
        const size_t count = q.u16();
        if (q.failed || count * 16 + ahead > q.remaining()) {
            p.skip(p.remaining() + 1);  // the data's end cuts it short
            return false;
        }
        if (count == 0) return true;
        q.skip(ahead);
        const double px = q.f64(), py = q.f64();
        return value(px, judge) && value(py, judge);
    };
    const bool drawing = carrier_ == RecordCarrier::drawing_file;
    // The records that set the state for the objects after them: no marker.
    const auto state_record = [&] { return p.failed ? std::nullopt : std::optional<size_t>(p.pos()); };
    switch (t) {
        case tag::end: return p.pos();
        case tag::colour: p.u32(); return state_record();
        case tag::pen:
        case tag::line_style: p.u8(); return state_record();
        case tag::layer:
        case tag::sub_layer:
        case tag::legacy_byte:
            if (!drawing) return fieldless();
            p.u8();
            return state_record();
        case tag::fixed:
            if (!drawing) return fieldless();
            // Another byte than 0 or 1 is the next tag.
            if (const uint8_t v = p.u8(); v != 0 && v != 1 && !p.failed) p.seek(p.pos() - 1);
            return state_record();
        case tag::stray_marker:
            if (p.u8() != '|' || p.u8() != '}' || p.failed) return std::nullopt;
            return p.pos();
        case tag::addition: return p.skim_addition() ? ended(true) : std::nullopt;
        case tag::line:
        case tag::hatch_line:
        case tag::wall_line:
        case tag::wall_aux_line: {
            LineRecord r;
            return made(read_line_record(p, r) && holds(r, judge));
        }
        case tag::arc:
        case tag::arc_long: {
            ArcRecord r;
            return shape(read_arc_record(p, t == tag::arc_long, r, format_), r);
        }
        case tag::polygon:
        case tag::polygon_long:
        case tag::spline:
        case tag::spline_long: {
            ShapeExtras extras;
            const bool long_form = t == tag::polygon_long || t == tag::spline_long;
            if (!first_point_ok(0)) return made(false);
            const bool ok = read_point_list_record(p, long_form, x, y, n, extras, format_);
            names_ok_ = name_ok(extras.hatch_name);
            return made(ok && points_ok());
        }
        case tag::bezier:
        case tag::bezier_long: {
            BezierRecord r;
            return shape(read_bezier_record(p, t == tag::bezier_long, r, format_), r);
        }
        case tag::gradient: {
            GradientRecord r;
            if (!first_point_ok(1 + 4 + 4)) return made(false);
            const bool ok = read_gradient_record(p, r, x, y, n, format_);
            return made(ok && points_ok());
        }
        case tag::text: {
            TextRecord r;
            const bool ok = read_text_record(p, r);
            names_ok_ = name_ok(r.font_name, most_font_name) && name_ok(r.text);
            return made(ok && holds(r, judge));
        }
        case tag::flowing_text_attributes: {
            FlowingTextAttributesRecord r;
            return ended(read_flowing_text_attributes_record(p, r));
        }
        case tag::flowing_text: {
            // Its numbers before its lines: the bytes of anything else
            // mostly read as numbers no drawing holds, and as lines of
            // thousands of bytes.
            {
                ByteReader q = p.probe(p.pos());
                FlowingTextRecord r;
                r.x = q.f64();
                r.y = q.f64();
                r.height = q.f32();
                r.box_width = q.f32();
                r.angle = q.f32();
                if (q.failed) p.skip(p.remaining() + 1);  // the data's end cuts it short
                if (q.failed || !holds(r, judge)) return made(false);
            }
            FlowingTextRecord r;
            int lines = 0;
            const bool ok = read_flowing_text_record(p, r, lines, lines_, styles_);
            names_ok_ = name_ok(r.font_name, most_font_name);
            for (int k = 1; k <= lines && ok && size_t(k) < lines_.size(); ++k)
                names_ok_ = names_ok_ && name_ok(lines_[size_t(k)]);
            return made(ok && holds(r, judge));
        }
        case tag::group_start: {
            GroupRecord r;
            const bool ok = read_group_record(p, r);
            names_ok_ = name_ok(r.name);
            return made(ok && holds(r, judge));
        }
        case tag::group_end: return made(true);
        case tag::picture:
        case tag::picture_free:
        case tag::raw_picture:
        case tag::raw_picture_free: {
            const bool axis_parallel = t == tag::picture || t == tag::raw_picture;
            const bool raw = !drawing || t == tag::raw_picture || t == tag::raw_picture_free;
            if (!drawing && (t == tag::raw_picture || t == tag::raw_picture_free)) return fieldless();
            if (drawing && !raw && !format_.pictures_inline()) return std::nullopt;
            PictureRecord r;
            read_corners(p, axis_parallel, r);
            bool ok = !p.failed && holds(r, judge);
            if (raw) {
                const size_t w = p.u16(), h = p.u16();
                ok = ok && !p.failed && w * 3 <= 32768 && w * 3 * h <= p.remaining() && p.skip(w * 3 * h);
                // The mode follows raw rows in the symbol file, where its format has it.
                if (!drawing && format_.has_picture_mode()) p.u8();
                // In the drawing file these records end with a marker in every version.
                if (drawing) {
                    object = true;
                    return ok && !p.failed && p.marker() ? std::optional<size_t>(p.pos()) : std::nullopt;
                }
                return made(ok);
            }
            ok = ok && blob_ok();
            if (format_.has_picture_mode()) p.u8();
            return made(ok);
        }
        case tag::metafile:
        case tag::metafile_free: {
            // Its bytes are looked at, not copied: their length may be anything.
            PictureRecord r;
            read_corners(p, t == tag::metafile, r);
            const uint32_t n = p.u32();
            if (!p.failed && n > p.remaining()) p.skip(n);  // the data's end cuts it short
            if (p.failed) return made(false);
            const std::string_view head = p.bytes(std::min<size_t>(n, 44));
            const bool metafile = looks_like_metafile(head);
            p.skip(n - head.size());
            return made(!p.failed && holds(r, judge) && metafile);
        }
        case tag::dimension_switch_6: {
            uint8_t v = 0;
            return ended(read_dimension_switch_record(p, v));
        }
        case tag::dimension_pens: {
            uint8_t a = 0, b = 0;
            return ended(read_dimension_pens_record(p, a, b));
        }
        case tag::dimension:
        case tag::legacy_dimension: {
            DimensionRecord r;
            const bool ok = read_dimension_record(p, t == tag::legacy_dimension, r);
            names_ok_ = name_ok(r.font_name, most_font_name) && name_ok(r.measure_text) && name_ok(r.tolerance_1) &&
                        name_ok(r.tolerance_2);
            return made(ok && holds(r, judge));
        }
        case tag::texture_png:
        case tag::texture_jpeg: {
            p.short_bytes();
            return ended(!p.failed && blob_ok());
        }
        case tag::named_view:
            if (!drawing) return fieldless();
            p.short_bytes();
            return ended(blob_ok());
        case tag::drawing_info:
            if (!drawing) return fieldless();
            for (int k = 0; k < format_.drawing_info_count() && !p.failed; ++k)
                p.bytes(p.u16());
            return ended(true);
        case tag::layer_protection:
            if (!drawing) return fieldless();
            p.skip(size_t(layer_count) * (sub_layer_count + 1));
            return ended(true);
        case tag::palette: {
            if (!drawing) return fieldless();
            const uint8_t n = p.u8();
            p.skip(size_t(n) * 4);
            return ended(n <= palette_size);
        }
        case tag::origins:
            if (!drawing) return fieldless();
            p.skip(4 * 8 + 2 * 4);
            return ended(true);
        default: return drawing ? std::nullopt : fieldless();
    }
}

bool RecordProbe::reads_whole(const ByteReader& in, size_t at, int objects, bool bounded, int most_records) {
    bounded_ = bounded;
    reached_ = first_object_end_ = first_end_ = at;
    cut_short_ = false;
    first_object_ = false;
    first_names_ok_ = true;
    if (carrier_ == RecordCarrier::symbol && !bounded) return along_the_run(in, at, objects, most_records);
    return walk(in, at, objects, bounded, most_records);
}

bool RecordProbe::walk(const ByteReader& in, size_t at, int objects, bool bounded, int most_records) {
    const bool markers = carrier_ == RecordCarrier::drawing_file && format_.has_markers();
    // No record starts at a byte of no known kind: the first place of a
    // search is mostly such a byte.
    if (at < in.size() && no_tag_at(in, at)) return false;
    int found = 0;
    for (int k = 0; k < most_records; ++k) {
        if (at >= in.size()) return false;
        // The end: anywhere in a file with markers, else only as the last byte.
        if (byte_at(in, at) == tag::end) return markers || at + 1 == in.size();
        const Tried r = tried_once(in, at);
        // A record the data's end cuts short after whole ones: the data
        // was cut there, what came before reads whole.
        if (r.end == 0 && r.ran_out && found > 0) return cut_short_ = true;
        if (r.end == 0) return false;
        // The program writes no byte of no known kind: one stands where
        // damage is. No search may take a place with one, nor stand where
        // one is due; past others it holds the object before it whole, or
        // was put in before the first.
        if (r.fieldless && (bounded || k == 0)) return false;
        if (r.fieldless && found > 0) return cut_short_ = true;
        reached_ = r.end;
        if (k == 0) {
            first_end_ = r.end;
            first_object_ = r.object;
            first_names_ok_ = r.names_ok;
        }
        if (r.object && found == 0) first_object_end_ = r.end;
        if (r.object && ++found >= objects) return true;
        at = r.end;
    }
    // As many records as were asked for read whole: where one is due that
    // is enough; a search needs an object among them.
    return found > 0 || !bounded;
}

bool RecordProbe::along_the_run(const ByteReader& in, size_t at, int objects, int most_records) {
    // The records before `at` are behind the reading; a place that is no
    // record's start in the run begins a run of its own.
    const auto starts_at = [&](size_t i) { return run_[i].start == at; };
    size_t drop = 0;
    while (drop < run_.size() && run_[drop].start < at) ++drop;
    const bool inside = drop < run_.size() ? starts_at(drop) : (!run_.empty() && run_.back().record.end == at);
    if (!inside) {
        run_.clear();
        run_objects_.clear();
        run_fieldless_.clear();
        run_tail_ = RunTail::unknown;
        run_first_number_ = 0;
    } else {
        for (size_t i = 0; i < drop; ++i) run_.pop_front();
        run_first_number_ += drop;
        while (!run_objects_.empty() && run_objects_.front() < run_first_number_) run_objects_.pop_front();
        while (!run_fieldless_.empty() && run_fieldless_.front() < run_first_number_) run_fieldless_.pop_front();
    }
    for (;;) {
        bool whole = false;
        if (answer_from_run(at, in.size(), objects, most_records, whole)) return whole;
        // One more record after the run's last.
        const size_t next = run_.empty() ? at : run_.back().record.end;
        if (next >= in.size()) {
            run_tail_ = RunTail::past_end;
            continue;
        }
        if (byte_at(in, next) == tag::end) {
            run_tail_ = RunTail::end_tag;
            continue;
        }
        // A run begun afresh is mostly a search's: its places are kept.
        const Tried r = inside ? tried(in, next, -1) : tried_once(in, next);
        if (r.end == 0) {
            run_tail_ = RunTail::no_record;
            run_tail_ran_out_ = r.ran_out;
            continue;
        }
        const size_t number = run_first_number_ + run_.size();
        run_.push_back({next, r});
        if (r.object) run_objects_.push_back(number);
        if (r.fieldless) run_fieldless_.push_back(number);
    }
}

bool RecordProbe::answer_from_run(size_t at, size_t data_size, int objects, int most_records, bool& whole) {
    // The reading of walk(), record by record, told from the run at once.
    // It ends at the first of these places in the run (indexes): as many
    // records as were asked for; the object that completes the count; a
    // byte of no known kind after an object; the run's end, where what
    // stands after it decides.
    constexpr size_t none = SIZE_MAX;
    const size_t n = run_.size();
    if (n > 0 && run_[0].record.fieldless) {
        whole = false;  // a byte of no known kind where one is due
        return true;
    }
    const auto index = [&](size_t number) { return number - run_first_number_; };
    const size_t most = size_t(most_records);
    const size_t first_object = run_objects_.empty() ? none : index(run_objects_.front());
    const size_t last_object =
        run_objects_.size() >= size_t(objects) ? index(run_objects_[size_t(objects) - 1]) : none;
    size_t cut = none;
    if (first_object != none) {
        const auto f = std::upper_bound(run_fieldless_.begin(), run_fieldless_.end(), run_objects_.front());
        if (f != run_fieldless_.end()) cut = index(*f);
    }
    const size_t tail = run_tail_ == RunTail::unknown ? none : n;
    const size_t stop = std::min({most, last_object, cut, tail});
    if (stop == none || stop > n) return false;  // the run is too short to tell
    size_t taken = stop;
    if (stop == most) {
        whole = true;
    } else if (stop == last_object) {
        taken = stop + 1;
        whole = true;
    } else if (stop == cut) {
        whole = cut_short_ = true;
    }
    const size_t found = size_t(std::lower_bound(run_objects_.begin(), run_objects_.end(), run_first_number_ + taken) -
                                run_objects_.begin());
    if (stop == tail && stop != most) {
        const size_t after = n > 0 ? run_.back().record.end : at;
        switch (run_tail_) {
            // The end tag counts only as the data's last byte.
            case RunTail::end_tag: whole = after + 1 == data_size; break;
            // A record the data's end cuts short after whole ones: the data
            // was cut there, what came before reads whole.
            case RunTail::no_record: whole = cut_short_ = run_tail_ran_out_ && found > 0; break;
            case RunTail::past_end:
            case RunTail::unknown: whole = false; break;
        }
    }
    if (taken > 0) {
        reached_ = run_[taken - 1].record.end;
        first_end_ = run_[0].record.end;
        first_object_ = run_[0].record.object;
        first_names_ok_ = run_[0].record.names_ok;
        if (first_object != none && first_object < taken) first_object_end_ = run_[first_object].record.end;
    }
    return true;
}

}  // namespace zk
