/*
 * Turns a QRX byte stream into objects of the drawing and writes the drawing back as one. A file
 * is a nine-byte magic, a header with sheet, pens, layers and dimension settings, then records
 * that each start with a letter, up to a closing "Z". Colour, layer, pen and line style are
 * records too and hold for the objects after them, so both sides carry running attributes from
 * record to record. Object points are stored relative to the sheet's origin: the reader adds it,
 * the writer subtracts it. Points and text lines pass through shared buffers, which have to be
 * filled right before their use.
 */
#include "exchange/qrx_file.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>

#include <QFile>
#include <QFileInfo>

#include "annotation/dimension_evaluation.h"
#include "files/drawing_format.h"
#include "files/drawing_writer.h"
#include "model/edits/creators.h"
#include "model/geometry/drawing_range.h"
#include "model/settings/message_texts.h"
#include "model/state/state.h"
#include "model/store/accessors.h"
#include "model/store/attributes.h"
#include "model/store/object_store.h"
#include "platform/codepage.h"
#include "platform/folders.h"
#include "platform/message.h"
#include "platform/picture.h"

namespace zk {

namespace {

const char* const msg_defective_groups = "Es sind defekte Gruppen enthalten!";
const char* const msg_repair = "Es wird versucht, die Zeichnung zu reparieren!";
const char* const sheet_name = "Zelkora Blatt";
// The byte 3, the letters "QRX" and five zero bytes: 1 + 3 + 5.
constexpr size_t magic_size = 9;
// The header's own count may be larger; the reader takes in the first eight widths and reads past
// the others.
constexpr int written_pens = 8;
// Two bytes and 18 colours of four bytes, 74 in all. The writer puts them after the current layer;
// the reader passes over them, so the drawing's palette stays as it is.
constexpr int palette_bytes = 2 + 18 * 4;
// The records an addition can stand before.
constexpr std::string_view qrx_text_record_tags = "MTdG";

// ---- reading ------------------------------------------------------------------------------

class QrxReader {
public:
    // bytes_ is a view, so the caller's buffer has to outlive the reader.
    QrxReader(std::string_view bytes, std::string folder)
        : bytes_(bytes), in_(bytes), folder_(std::move(folder)), run_(system_texts.progress_open_drawing) {}
    ImportOutcome run();

private:
    bool read_header();
    void read_settings(bool open);
    // False at a defect (the file ends early, a picture cannot be had).
    bool record(uint8_t tag, bool& end);
    // The origin is still (0, 0) while the header is read; run() sets it afterwards, so a
    // coordinate read through here before that would land unshifted.
    TPointD point() {
        const double x = in_.f64();
        const double y = in_.f64();
        return {x + ox_, y + oy_};
    }
    // Reads count points into the point buffer; false when they do not fit
    // or one lies beyond what the drawing holds (they are read and dropped then).
    bool points(uint16_t n);
    void closed_shape(int32_t p);
    bool picture_record();
    void flowing_text_record(bool extra_float);
    // The rest of a text of the next record or of a layer's name; a damaged
    // one is passed over to its own end, its rest counted lost.
    void addition();
    // Coordinates (where they land in the drawing), lengths and angles the
    // drawing can hold; a record with any other is left out and counted, as
    // one with a value that is no number or infinite.
    bool usable_all(std::initializer_list<double> v) {
        // Both tests run over all values before anything is counted, so a record adds at most one
        // to the tally however many of its values are bad. A value that is no number wins over one
        // out of range.
        bool finite = true, inside = true;
        for (double x : v) {
            finite = finite && std::isfinite(x);
            inside = inside && usable_coordinate(x);
        }
        if (!finite) ++left_out_.unreadable;
        else if (!inside) ++left_out_.beyond_range;
        return finite && inside;
    }
    // The hand-placed number position that may follow a dimension record;
    // (0, 0) when none follows.
    TPointD number_position();

    std::string_view bytes_;
    ByteReader in_;
    std::string folder_;
    ImportRun run_;
    // The sheet's origin, added to file coordinates; taken from the drawing once the header has
    // been applied.
    double ox_ = 0, oy_ = 0;
    LeftOut left_out_;
    int32_t carriage_returns_ = 0;  // texts whose CRs a flowing text could not take
    // Layers that took their name from the file (its rest may follow).
    std::array<bool, layer_count + 1> named_from_file_{};
};

// A dimension whose number the user placed by hand carries the position in
// a record of its own right after its "M": the letter "N", a length byte
// and the two sheet-relative coordinates as text, "x;y". Readers that do not
// know the record skip its letter and then each of its bytes, none of which
// is a record letter (digits, ".", "-", "+", "e", ";"), and the length (at
// most 63) is none either.
constexpr uint8_t number_position_tag = 'N';
// Record letters start at "A", which is 65, so a length byte up to 63 cannot be taken for one.
constexpr size_t max_number_position_text = 63;

// Seventeen significant digits bring a double back exactly. A finite number takes at most 24
// characters this way, so a pair with its semicolon takes at most 49 and stays within the 63 a
// record may hold.
std::string number_position_text(double x, double y) {
    char buffer[80];
    std::snprintf(buffer, sizeof buffer, "%.17g;%.17g", x, y);
    return buffer;
}

// Both halves must be numbers to their last character: "12.5;-3" passes, "12.5;" and "1;2;3" do
// not. The outputs count only when the result is true, since x may already be set when the second
// half fails.
bool parse_number_position(std::string_view text, double& x, double& y) {
    const size_t semicolon = text.find(';');
    if (semicolon == std::string_view::npos) return false;
    // from_chars takes no leading plus sign, so one is removed first.
    const auto read = [](std::string_view t, double& v) {
        if (!t.empty() && t.front() == '+') t.remove_prefix(1);
        const auto [end, error] = std::from_chars(t.data(), t.data() + t.size(), v);
        return error == std::errc{} && end == t.data() + t.size() && !t.empty();
    };
    return read(text.substr(0, semicolon), x) && read(text.substr(semicolon + 1), y);
}

// Looks ahead for the optional record and goes back to where it started when there is none. It
// clears the reader's failure flag on the way, so the caller must have checked that flag for its
// own fields before calling.
TPointD QrxReader::number_position() {
    const size_t at = in_.pos();
    if (in_.at_end() || in_.u8() != number_position_tag) {
        in_.seek(at);
        in_.failed = false;
        return {};
    }
    const uint8_t n = in_.u8();
    const std::string_view text = in_.bytes(n);
    double x = 0, y = 0;
    // The character test comes before the parsing because from_chars would also accept words such
    // as "inf" and "nan".
    if (in_.failed || n > max_number_position_text ||
        text.find_first_not_of("0123456789.-+e;") != std::string_view::npos || !parse_number_position(text, x, y)) {
        // Not the record: the letter stands for itself.
        in_.seek(at);
        in_.failed = false;
        return {};
    }
    return {x + ox_, y + oy_};
}

// Called with the tag byte already read. A rest for the next record stays with the byte reader,
// one for a layer's name is appended at once, and any other is counted as lost.
void QrxReader::addition() {
    // The place just behind the tag, from which a damaged addition is passed over.
    const size_t at = in_.pos();
    Addition a;
    if (!in_.read_addition(a)) {
        // Damaged: past its own bytes, the rest lost; the record after it comes as it stands.
        in_.failed = false;
        in_.seek(at);
        in_.skip_damaged_addition(qrx_text_record_tags);
        return;
    }
    if (a.target == AdditionTarget::next_record) return;  // kept for the record after it
    // The layer number comes from the file, so its range is checked before it indexes the names; 0
    // or a number above layer_count leaves the pointer null.
    std::string* name = a.target == AdditionTarget::layer_name && a.first >= 1 && a.first <= uint32_t(layer_count)
                            ? &state.layers.layer_names[a.first]
                            : nullptr;
    // Only to a name this file gave.
    if (name && !name->empty() && named_from_file_[a.first])
        in_.append_rest(*name, a);
    else
        in_.lose_rest();
}

// Reads the whole header whether the file is opened or merged, since the first record starts right
// behind it. Sheet, pen widths and settings are applied only when opening; layer names are offered
// in both cases. False comes back only when the data ended early, which run() relies on to tell a
// cut file from a damaged one.
bool QrxReader::read_header() {
    const bool open = !run_.merging();
    // run() has already checked the magic.
    in_.skip(magic_size);
    in_.short_bytes();  // the sheet's name
    const uint16_t a = in_.u16();
    const uint16_t b = in_.u16();
    const uint8_t orientation = in_.u8();
    uint16_t m[4];
    for (uint16_t& v : m) v = in_.u16();
    if (in_.failed) return false;
    if (open) {
        // The third and fourth margins come off the width, the first two off the height. With 420
        // and 297, orientation 0 and margins 10, 10, 20, 10 the sheet becomes 390 by 277; with any
        // other orientation the two sizes change places first.
        if (orientation == 0)
            place_sheet(int64_t(a) - m[2] - m[3], int64_t(b) - m[0] - m[1]);
        else
            place_sheet(int64_t(b) - m[2] - m[3], int64_t(a) - m[0] - m[1]);
    }
    const uint8_t pens = in_.u8();
    // Each width is read even when it is not kept, otherwise the layer count behind them would be
    // read from the wrong place.
    for (int k = 1; k <= pens; ++k) {
        const double w = in_.f64();
        // Widths are kept as whole ten-thousandths: 0.25 becomes 2500. The test for a finite value
        // has to come before the conversion, as turning a NaN into an integer is undefined.
        if (open && k <= written_pens && std::isfinite(w) && w >= 0 && w <= 1e6)
            state.sheet.pen_widths[size_t(k)] = int64_t(std::nearbyint(w * 10000));
    }
    const uint16_t layers = in_.u16();
    if (open) {
        // Names of the drawing that was open before must not remain on layers the file does not
        // name.
        for (int l = 1; l <= layer_count; ++l) {
            state.layers.layer_names[size_t(l)].clear();
            for (int s = 1; s <= sub_layer_count; ++s) state.layers.sub_layer_names[size_t(l)][size_t(s)].clear();
        }
        state.layers.layer_display_mode = 1;
    }
    for (int k = 1; k <= layers; ++k) {
        std::string name = in_.short_string();
        // Both flags are read only to get past them; a layer that takes its name from the file is
        // made visible further down.
        in_.u8();  // visible
        in_.u8();  // protected
        if (in_.failed) return false;
        // A file may list more layers than the drawing has; the surplus entries are read and
        // dropped.
        if (k > layer_count) continue;
        // An unnamed layer gets the standard prefix and its number, so the third one ends in "3".
        if (name.empty()) name = system_texts.text_layer_prefix + std::to_string(k);
        // When the name is not taken, the layer's visibility, scale and sub-layers stay untouched,
        // and a later addition cannot lengthen its name.
        if (!name_layer(k, name, run_.merging())) continue;
        named_from_file_[size_t(k)] = true;
        state.layers.layer_visible[size_t(k)] = 1;
        state.layers.layer_scales[size_t(k)] = 0;
        name_sub_layer(k, 1, system_texts.text_sub_layer_prefix + "1", false);
        state.layers.sub_layer_visible[size_t(k)][1] = 1;
        state.layers.layer_active_sub_layer[size_t(k)] = 1;
    }
    uint8_t current = in_.u8();
    // An impossible current layer falls back to 1, as objects before the first "E" record are
    // created on it.
    if (current < 1 || current > layer_count) current = 1;
    if (open) run_.keep_layers(current, 1);
    run_.attributes.layer = current;
    run_.attributes.sub_layer = 1;
    in_.skip(palette_bytes);
    read_settings(open);
    return !in_.failed;
}

// Works on a copy and commits only after the last field has been read, so a file cut off in here
// leaves the drawing's settings as they were. When merging, the fields are read just to reach the
// first record.
void QrxReader::read_settings(bool open) {
    TCurrentDimensionSettings c = state.dimension.current_dimension_settings;
    const uint8_t unit = in_.u8();
    const double factor = in_.f64();
    const uint8_t auto_position = in_.u8();
    c.terminator_kind = in_.u8();
    const uint8_t precision = in_.u8();
    c.plus_minus_sign = in_.u8();
    c.tolerance_not_raised = in_.u8();
    c.approx_sign = in_.u8();
    const double scale = in_.f64();
    // Matches the two zero bytes the writer puts after the scale.
    in_.skip(2);
    c.show_unit = in_.u8();
    c.decimal_imperial = in_.u8();
    c.radius_prefix = in_.u8();
    c.diameter_d_prefix = in_.u8();
    c.diameter_sign = in_.u8();
    c.degree_sign = in_.u8();
    in_.f64();  // width of the dimension lines
    in_.f64();  // width of the extension lines
    c.text_height = float(in_.f64());
    c.tolerance_text_height = float(in_.f64());
    in_.f64();  // two lengths of the working set that nothing here draws with
    in_.f64();
    c.terminator_size = float(in_.f64());
    c.filled_terminators = in_.u8();
    c.text_position = in_.u8();
    // Nothing above this line has touched the drawing's state.
    if (in_.failed || !open) return;
    UnitOfMeasure u = current_unit();
    // A code outside 1 to 9 keeps the current unit, and a code without a name of its own keeps the
    // current name.
    if (unit >= 1 && unit <= 9) {
        u.code = unit;
        if (!unit_name_of(unit).empty()) u.name = unit_name_of(unit);
    }
    // A zero, negative or infinite factor is ignored and the current one stays.
    if (std::isfinite(factor) && factor > 0) u.factor = factor;
    set_unit(u.code, u.name, u.factor);
    if (precision <= 8) state.sheet.display_precision = precision;
    run_.dimension_settings.auto_text_position = auto_position;
    // A scale that is no number, infinite or below 0.0001 becomes 100.
    state.sheet.drawing_scale = std::isfinite(scale) && scale >= 0.0001 ? scale : 100;
    // The two choices are capped at their highest known values, 3 and 2, so that an odd byte in
    // the file cannot select something that does not exist.
    c.terminator_kind = std::min<uint8_t>(c.terminator_kind, 3);
    c.text_position = std::min<uint8_t>(c.text_position, 2);
    state.dimension.current_dimension_settings = c;
}

// Fills the shared buffer from index 0 but leaves store.point_count alone; the caller sets it once
// it has accepted the points.
bool QrxReader::points(uint16_t n) {
    const bool fits = n <= point_buffer_capacity;
    bool finite = true, inside = true;
    for (uint16_t i = 0; i < n; ++i) {
        const TPointD q = point();
        finite = finite && std::isfinite(q.x) && std::isfinite(q.y);
        inside = inside && usable_coordinate(q.x) && usable_coordinate(q.y);
        // The reading goes on without storing, so that all 16 bytes of each point are consumed and
        // the reader ends at the next record.
        if (!fits) continue;
        store.point_buffer_x[i] = q.x;
        store.point_buffer_y[i] = q.y;
    }
    // A record cut off by the end of the file is counted where the reading stops.
    if (in_.failed) return false;
    if (!finite) ++left_out_.unreadable;
    else if (!inside) ++left_out_.beyond_range;
    return fits && finite && inside;
}

// Common end of the arc, Bézier, polygon and spline records. Their records carry no border flag,
// hatch or texture, so these are set outright. A result of 0 or less from the creator means there
// is no object to set them on.
void QrxReader::closed_shape(int32_t p) {
    run_.stamp(p);
    if (p <= 0) return;
    set_shape_border_flag(p, 0);
    set_shape_hatch(p, std::string());
    set_shape_texture(p, 0, 0);
}

// Serves "D" and "d", which differ by one float before the angle. A cut record returns with the
// reader's failure flag set, which the caller has to test.
void QrxReader::flowing_text_record(bool extra_float) {
    const TPointD at = point();
    const float height = in_.f32();
    const float width = in_.f32();
    if (extra_float) in_.f32();
    const float angle = in_.f32();
    const uint8_t alignment = in_.u8();
    const uint8_t n = in_.u8();
    const std::string font = in_.short_string();
    bool lost_cr = false;
    // Lines go into the shared text buffers counting from 1; the creator below is handed only
    // their number, so they have to be in place before it is called.
    for (int i = 1; i <= n; ++i) {
        in_.styled_line(state.text.text_lines[size_t(i)], state.text.text_line_styles[size_t(i)]);
        // The call stands left of the "||" on purpose: the other way round, the first line that
        // lost a CR would keep the later lines from being treated.
        lost_cr = take_out_carriage_returns(state.text.text_lines[size_t(i)], &state.text.text_line_styles[size_t(i)],
                                            true) || lost_cr;
    }
    // The failure test comes first, so a record cut off by the end of the file is not also counted
    // for its values.
    if (in_.failed || !usable_all({at.x, at.y, height, width, angle})) return;
    // Counts texts, not lines: a text that lost CRs in three lines adds one.
    carriage_returns_ += lost_cr;
    // An alignment above 2 is replaced by 0.
    run_.stamp(add_flowing_text_object(run_.attributes, font, n, at.x, at.y, width, height, angle,
                                       alignment <= 2 ? alignment : 0, 0, 0, 0, 0, 100));
}

// False means the picture cannot be had, which ends the import as damaged, or that the data ran
// out; run() tells the two apart by the failure flag. An empty name means the picture's bytes
// follow in the record.
bool QrxReader::picture_record() {
    const TPointD a = point();
    const TPointD b = point();
    const std::string name = in_.short_string();
    const uint32_t count = in_.u32();
    std::string data;
    if (name.empty()) {
        // The count comes from the file, so the bytes are copied only after the reader has
        // confirmed that they are there.
        const std::string_view bytes = in_.bytes(count);
        if (in_.failed) return false;
        data.assign(bytes);
        // Decoded only as a test; the object gets the encoded bytes as they came.
        if (decode_picture(data).isNull()) return false;
    } else {
        if (in_.failed) return false;
        // Only the name counts: the picture lies beside the file, never elsewhere.
        const std::string file = from_qstring(QFileInfo(to_qstring(name)).fileName());
        if (file.empty() || folder_.empty()) return false;
        QFile f(to_qstring(folder_ + "/" + file));
        if (!f.open(QIODevice::ReadOnly)) return false;
        const QByteArray bytes = f.readAll();
        data.assign(bytes.constData(), size_t(bytes.size()));
        if (decode_picture(data).isNull()) return false;
    }
    // Unusable corners leave out just this picture: it has been counted, and true lets the import
    // go on with the next record.
    if (!usable_all({a.x, a.y, b.x, b.y})) return true;
    // The file gives two opposite corners, the object wants three. From (10, 20) and (60, 50) come
    // (10, 20), (60, 20) and (10, 50), a box parallel to the axes.
    run_.stamp(
        add_bitmap_object_from_stream(run_.attributes, 0, std::move(data), a, TPointD{b.x, a.y}, TPointD{a.x, b.y}, 0));
    return true;
}

// Handles one record whose letter has already been read. In the cases below, "break" after a
// failed check means the object is left out and reading continues; "return false" ends the import.
// The order of the reads is the file's layout and must match QrxWriter::object.
bool QrxReader::record(uint8_t tag, bool& end) {
    NewObjectAttributes& at = run_.attributes;
    switch (tag) {
        case 'E': {
            const uint8_t l = in_.u8();
            // Layer 0 becomes 1, a number too high the last layer.
            at.layer = uint8_t(std::clamp<int>(l, 1, layer_count));
            break;
        }
        case 'C': at.colour = in_.u32(); break;
        case 'P': at.pen = std::min<uint8_t>(in_.u8(), pen_count - 1); break;
        case 'S': at.line_style = in_.i8(); break;
        case 'L':
        case 'R':
        case 'W':
        case 'O': {
            const TPointD a = point();
            const TPointD b = point();
            // A cut record leaves here, before its values are judged; run() counts it as cut
            // short.
            if (in_.failed) return false;
            if (!usable_all({a.x, a.y, b.x, b.y})) break;
            settle_line_style(at);
            const int32_t p = add_line_object(at, a.x, a.y, b.x, b.y);
            run_.stamp(p);
            // The four letters share one layout and one creator; only the kind is changed
            // afterwards, and only on an object that came about.
            if (p > 0 && tag == 'R') set_object_kind(p, kind_hatch_line);
            if (p > 0 && tag == 'W') set_object_kind(p, kind_wall_line);
            if (p > 0 && tag == 'O') set_object_kind(p, kind_wall_aux_line);
            break;
        }
        case 'K': {
            // The file gives both end points before the two control points. The declarators are
            // evaluated from left to right, so their order here is the file's order.
            const TPointD p1 = point(), p4 = point(), p2 = point(), p3 = point();
            if (in_.failed) return false;
            if (!usable_all({p1.x, p1.y, p2.x, p2.y, p3.x, p3.y, p4.x, p4.y})) break;
            closed_shape(add_bezier_object(at, p1, p2, p3, p4));
            break;
        }
        case 'F':
        case 'A': {
            const uint16_t n = in_.u16();
            const bool fits = points(n);
            if (in_.failed) return false;
            if (!fits || n == 0) break;
            // The creators take their points from the shared buffer, so the count is set just for
            // the call and put back to 0 afterwards.
            store.point_count = n;
            closed_shape(tag == 'A' ? add_spline_object(at) : add_polygon_object(at));
            store.point_count = 0;
            break;
        }
        case 'V': {
            // The point count stands in front of the type and the two colours, not directly before
            // the points.
            const uint16_t n = in_.u16();
            const uint8_t type = in_.u8();
            const TColor c1 = in_.u32();
            const TColor c2 = in_.u32();
            const bool fits = points(n);
            if (in_.failed) return false;
            if (!fits || n == 0) break;
            store.point_count = n;
            run_.stamp(add_gradient_object(at, type, c1, c2, false, false));
            store.point_count = 0;
            break;
        }
        case 'B': {
            const TPointD c = point();
            const double rx = in_.f64(), ry = in_.f64();
            const float start = in_.f32(), finish = in_.f32(), rotation = in_.f32();
            if (in_.failed) return false;
            if (!usable_all({c.x, c.y, rx, ry, start, finish, rotation})) break;
            closed_shape(add_arc_object(at, c.x, c.y, rx, ry, start, finish, rotation));
            break;
        }
        case 'M': {
            const TPointD p1 = point(), p2 = point(), p3 = point();
            // Read without the origin, because the kind that decides whether this is a point or a
            // vector comes only after it.
            const double v4x = in_.f64(), v4y = in_.f64();
            const uint8_t kind = in_.u8();
            const double value = in_.f64();
            const std::string text = in_.short_string();
            const std::string upper = in_.short_string();
            const std::string lower = in_.short_string();
            if (in_.failed) return false;
            // An angle dimension's fourth point is a vector; any other is a
            // point, checked where it lands.
            const TPointD p4 = kind == dim_kind_angle ? TPointD{v4x, v4y} : TPointD{v4x + ox_, v4y + oy_};
            // Read before the dimension is judged, so that a following "N" record is consumed even
            // when the dimension itself is left out. Without one, (0, 0) passes the check.
            const TPointD placed = number_position();
            if (!usable_all({p1.x, p1.y, p2.x, p2.y, p3.x, p3.y, p4.x, p4.y, placed.x, placed.y, value}) ||
                kind < 2 || kind > 13)
                break;
            state.tool.measure_text = text;
            TVermassOpt& d = run_.dimension_settings;
            // The tolerances go into the run's settings, which last from record to record; each
            // dimension overwrites both, so none inherits those of the one before.
            d.upper_tolerance = upper;
            d.lower_tolerance = lower;
            settle_dimension_pens(d);
            run_.stamp(add_dimension_object(at, d, {text, value}, kind, p1, p2, p3, p4, placed));
            break;
        }
        case 'T': {
            const TPointD p = point();
            const float height = in_.f32();
            in_.f32();
            const float angle = in_.f32();
            const uint8_t bold = in_.u8(), italic = in_.u8(), underline = in_.u8();
            in_.skip(3);
            std::string text = in_.short_string();
            const std::string font = in_.short_string();
            if (in_.failed) return false;
            if (!usable_all({p.x, p.y, height, angle})) break;
            // The one-line text comes in as a flowing text: its CRs cannot.
            carriage_returns_ += take_out_carriage_returns(text, nullptr, false);
            // One digit holds the three styles as a sum of 1, 2 and 4: bold and underlined gives
            // "5".
            const char digit = char('0' + (bold ? 1 : 0) + (italic ? 2 : 0) + (underline ? 4 : 0));
            state.text.text_lines[1] = text;
            // The style line needs one digit per character, not per byte. "Maß" is four bytes in
            // UTF-8 but three characters, so it gets "555" and not a fourth digit.
            size_t characters = 0;
            for (size_t i = 0; i < text.size(); i += utf8_sequence_length(static_cast<unsigned char>(text[i])))
                ++characters;
            state.text.text_line_styles[1] = std::string(characters, digit);
            // The record has no box width, so it is worked out from the line just stored; text and
            // styles must be in the buffers before this call.
            const float width = float(flowing_text_box_width(1, font, height, angle, 1.38));
            run_.stamp(add_flowing_text_object(at, font, 1, p.x, p.y, width, height, angle, 0, 0, 0, 0, 0, 0));
            break;
        }
        case 'D':
        case 'd':
            flowing_text_record(tag == 'd');
            if (in_.failed) return false;
            break;
        case 'G':
        case 'g': {
            TBox box;
            // The box is taken without adding the origin, just as the writer puts it out.
            box.min_x = in_.f64();
            box.min_y = in_.f64();
            box.max_x = in_.f64();
            box.max_y = in_.f64();
            const std::string name = in_.short_string();
            if (tag == 'g') {
                // "g" has 36 further bytes after the name, 4 and four times 8, which are passed
                // over.
                in_.skip(4);
                in_.skip(4 * 8);
            }
            if (in_.failed) return false;
            run_.group_start(box, name);
            break;
        }
        case 'Y': run_.group_end(true); break;
        case 'I': return picture_record();
        case 'Z': end = true; break;
        default: break;  // not a record: the byte alone is skipped
    }
    return !in_.failed;
}

// Checks the format, reads the header, then takes records until "Z", a user's stop, the end of the
// data or a defect. Whatever was read up to then is handed to the run's finish together with the
// message, so a cut file still brings in its intact records.
ImportOutcome QrxReader::run() {
    if (!is_qrx_file(bytes_)) {
        state.ops.load_failed = 1;
        show_message(msg_not_a_drawing, MessageKind::Error);
        return ImportOutcome::not_this_format;
    }
    bool defect = !read_header();
    bool cut = false;
    if (!defect) {
        // Taken only now, since opening a file places the sheet in read_header and the origin has
        // to be that of the new sheet.
        ox_ = state.sheet.sheet_origin_x;
        oy_ = state.sheet.sheet_origin_y;
        run_.begin_objects();
        bool end = false;
        while (!end) {
            run_.progress(in_.pos(), in_.size());
            // Leaves both cut and defect false, so a stop by the user is not reported as a broken
            // file.
            if (run_.stop_now()) break;
            if (in_.at_end()) {
                cut = true;  // no "Z": cut off between two records
                break;
            }
            const uint8_t tag = in_.u8();
            // An addition belongs to something else and is handled before the record switch, which
            // does not know its tag.
            if (tag == tag::addition) {
                addition();
                continue;
            }
            // The tag of an addition hit: its rest is lost, the record after it comes.
            if (in_.skip_addition_of_hit_tag(qrx_text_record_tags)) continue;
            in_.begin_record();
            if (!record(tag, end)) {
                // The data ends inside the record: its object is cut off.
                // Otherwise the record holds what cannot be had (a picture).
                if (in_.failed) {
                    cut = true;
                    // Only records that would have become one of these objects are counted; a cut
                    // inside a "C" or a "G" loses no such object.
                    if (std::string_view("LRWOKFAVBMTDdI").find(char(tag)) != std::string_view::npos)
                        ++left_out_.cut_short;
                } else {
                    defect = true;
                }
                break;
            }
        }
    } else if (in_.failed) {
        // read_header fails only when the data runs out, so the file is told to be incomplete
        // rather than damaged.
        defect = false;
        cut = true;  // the header itself is cut off
    }
    // Groups still open at the end are reported with their number, but not after the user has
    // chosen to abort.
    if (run_.depth() > 0 && !run_.abort_chosen()) {
        show_message(std::string(msg_defective_groups) + "\rAnzahl: " + std::to_string(run_.depth()),
                     MessageKind::Error);
        show_message(msg_repair, MessageKind::Error);
    }
    // The rests the records have not taken; those of a record the data
    // ends inside go with its object, which is told.
    if (in_.failed) in_.forget_rests();
    in_.failed = false;
    // Has to come before the tally is read, as the rests still waiting are settled here.
    in_.end_records();
    left_out_.rests_lost = in_.tally.lost;
    std::string told = left_out_message(left_out_, "importiert");
    if (carriage_returns_ > 0) told += (told.empty() ? "" : "\r") + carriage_returns_text(carriage_returns_);
    if (defect || cut) {
        // Damage outranks a cut and is shown as an error; a file that merely ends early gives a
        // warning. What was left out is added below in the same message.
        std::string message = defect ? system_texts.msg_file_damaged : std::string(msg_file_incomplete);
        if (!told.empty()) message += "\r" + told;
        return run_.finish(true, message, defect ? MessageKind::Error : MessageKind::Warning);
    }
    const ImportOutcome outcome = run_.finish(false, std::string());
    // When the user discards the import, a list of what it left out would be pointless.
    if (!told.empty() && outcome != ImportOutcome::discarded) show_message(told, MessageKind::Warning);
    return outcome;
}

// ---- writing ------------------------------------------------------------------------------

class QrxWriter {
public:
    std::string run();

private:
    void header();
    void settings();
    void object(int32_t p);
    // The reverse of QrxReader::point: x first, relative to the sheet's origin.
    void point(TPointD p) {
        out_.f64(p.x - ox_);
        out_.f64(p.y - oy_);
    }
    void points(int n) {
        for (int i = 0; i < n; ++i) point({store.point_buffer_x[size_t(i)], store.point_buffer_y[size_t(i)]});
    }

    ByteWriter out_ = [] {
        ByteWriter w;
        w.addition_markers = false;  // records without markers
        return w;
    }();
    // Read once when the writer is created, so all points of a file are relative to the same
    // origin.
    double ox_ = state.sheet.sheet_origin_x, oy_ = state.sheet.sheet_origin_y;
};

// Field by field the counterpart of QrxReader::read_header; a change in one needs the same change
// in the other.
void QrxWriter::header() {
    out_.u8(3);
    out_.raw("QRX");
    for (int i = 0; i < 5; ++i) out_.u8(0);
    out_.short_string(sheet_name);
    // Clamped before narrowing, as a side above 65535 would otherwise wrap round to a small
    // number.
    const uint16_t w = uint16_t(std::clamp(state.sheet.sheet_width, 0, 65535));
    const uint16_t h = uint16_t(std::clamp(state.sheet.sheet_height, 0, 65535));
    // A sheet taller than wide is the paper turned: the sizes are given
    // turned back, so that a reader turning them again gets the sheet.
    if (w > h) {
        out_.u16(w);
        out_.u16(h);
        out_.u8(0);
    } else {
        // A sheet 297 wide and 420 high is written as 420, 297, 1; the reader swaps them and has
        // 297 by 420 again. A square sheet also takes this branch.
        out_.u16(h);
        out_.u16(w);
        out_.u8(1);
    }
    // The four margins are zero, so the reader subtracts nothing from the sizes above.
    for (int i = 0; i < 4; ++i) out_.u16(0);
    out_.u8(written_pens);
    for (int k = 1; k <= written_pens; ++k) out_.f64(double(state.sheet.pen_widths[size_t(k)]) / 10000.0);
    // All layers are written, unnamed ones too, because the reader numbers them by their place in
    // the list.
    out_.u16(layer_count);
    for (int l = 1; l <= layer_count; ++l) {
        out_.short_string(state.layers.layer_names[size_t(l)]);
        out_.u8(state.layers.layer_visible[size_t(l)]);
        out_.u8(state.layers.layer_protect[size_t(l)][0]);
    }
    out_.u8(state.layers.current_layer);
    // These two bytes and the 18 colours are the block that the reader skips as palette_bytes.
    out_.u16(0);
    for (int k = 1; k <= 18; ++k) out_.u32(state.document.palette_colours[size_t(k)]);
}

// Must keep the order of QrxReader::read_settings. The signs, prefixes and terminator kind come
// from the current dimension settings; heights, terminator size, filling and text position come
// from the attributes' dimension settings.
void QrxWriter::settings() {
    const TVermassOpt& d = state.attributes.dimension_settings;
    const TCurrentDimensionSettings& c = state.dimension.current_dimension_settings;
    // A pen number out of range takes the width of pen 0 instead of reading past the array.
    auto pen_mm = [](uint8_t pen) { return double(state.sheet.pen_widths[pen < pen_count ? pen : 0]) / 10000.0; };
    out_.u8(state.sheet.display_unit);
    out_.f64(state.sheet.display_unit_factor);
    out_.u8(d.auto_text_position);
    out_.u8(c.terminator_kind);
    out_.u8(state.sheet.display_precision);
    out_.u8(c.plus_minus_sign);
    out_.u8(c.tolerance_not_raised);
    out_.u8(c.approx_sign);
    out_.f64(state.sheet.drawing_scale);
    out_.u16(0);
    out_.u8(c.show_unit);
    out_.u8(c.decimal_imperial);
    out_.u8(c.radius_prefix);
    out_.u8(c.diameter_d_prefix);
    out_.u8(c.diameter_sign);
    out_.u8(c.degree_sign);
    out_.f64(pen_mm(d.line_pen));
    out_.f64(pen_mm(c.ext_line_pen));
    out_.f64(d.text_height);
    out_.f64(d.tolerance_text_height);
    // Fill the places of the two lengths that the reader reads and drops.
    out_.f64(2.0);
    out_.f64(0.0);
    out_.f64(d.terminator_size);
    out_.u8(d.filled_terminators);
    out_.u8(d.text_position);
}

// Each case fetches all it needs before it writes its letter, so an object whose data cannot be
// had leaves no half record behind. The running colour, layer, pen and style have been written by
// run() already.
void QrxWriter::object(int32_t p) {
    switch (get_object_kind(p)) {
        case kind_line:
        case kind_line_variant:
        case kind_hatch_line:
        case kind_wall_line:
        case kind_wall_aux_line: {
            const TObjectKind k = get_object_kind(p);
            double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
            if (!get_line_points(p, x1, y1, x2, y2)) return;
            // The line variant has no letter of its own and is written as "L", so it comes back as
            // a plain line.
            out_.u8(k == kind_hatch_line ? 'R' : k == kind_wall_line ? 'W' : k == kind_wall_aux_line ? 'O' : 'L');
            point({x1, y1});
            point({x2, y2});
            return;
        }
        case kind_arc: {
            double cx = 0, cy = 0, rx = 0, ry = 0;
            float start = 0, end = 0, rotation = 0;
            if (!get_arc_geometry(p, cx, cy, rx, ry, start, end, rotation)) return;
            out_.u8('B');
            point({cx, cy});
            out_.f64(rx);
            out_.f64(ry);
            out_.f32(start);
            out_.f32(end);
            out_.f32(rotation);
            return;
        }
        case kind_polygon:
        case kind_spline: {
            if (!record_at<Tpolygondaten>(p)) return;
            // Fills the shared point buffer that points(n) writes from; nothing else may load that
            // buffer in between.
            const int n = load_polygon_to_point_buffer(p);
            out_.u8(get_object_kind(p) == kind_spline ? 'A' : 'F');
            out_.u16(uint16_t(n));
            points(n);
            return;
        }
        case kind_gradient: {
            TColor c1 = 0, c2 = 0;
            TGradientKind g;
            if (!record_at<Tpolygondaten>(p) || !get_gradient_colours(p, c1, c2) || !get_gradient_kind(p, g)) return;
            const int n = load_polygon_to_point_buffer(p);
            out_.u8('V');
            out_.u16(uint16_t(n));
            out_.u8(g.type);
            out_.u32(c1);
            out_.u32(c2);
            points(n);
            return;
        }
        case kind_bezier: {
            TPointD q[4];
            if (!get_bezier_points(p, q[0], q[1], q[2], q[3])) return;
            out_.u8('K');
            // End points first, then the control points, as the reader expects them.
            point(q[0]);
            point(q[3]);
            point(q[1]);
            point(q[2]);
            return;
        }
        case kind_dimension: {
            const tmessdaten* d = record_at<tmessdaten>(p);
            TPointD p1, p2, p3, p4;
            uint8_t kind = 0;
            if (!d || !evaluate_dimension(p, 0, 0, p1, p2, p3, p4, kind)) return;
            // Opened before the letter and kept to the end of the record. The kinds that have such
            // a scope are those listed in qrx_text_record_tags, the ones an addition can belong
            // to.
            const RecordScope record(out_);
            out_.u8('M');
            point(p1);
            point(p2);
            point(p3);
            // For an angle the fourth point is a vector, which must not be shifted by the origin.
            if (kind == dim_kind_angle) {
                out_.f64(p4.x);
                out_.f64(p4.y);
            } else {
                point(p4);
            }
            out_.u8(kind);
            // The dimension's own value and texts as stored, never the evaluated ones.
            out_.f64(d->measure_value);
            out_.short_string(d->number_text);
            out_.short_string(d->upper_tolerance);
            out_.short_string(d->lower_tolerance);
            // (0, 0) stands for a number that was not placed by hand, and then no "N" record is
            // written.
            if (d->text_offset.x != 0 || d->text_offset.y != 0) {
                const std::string text = number_position_text(d->text_offset.x - ox_, d->text_offset.y - oy_);
                if (text.size() <= max_number_position_text) {
                    out_.u8(number_position_tag);
                    out_.u8(uint8_t(text.size()));
                    out_.raw(text);
                }
            }
            return;
        }
        case kind_text: {
            double x = 0, y = 0;
            std::string text, font;
            float height = 0, second = 0, angle = 0;
            TextStyleBytes style;
            if (!get_text_position_and_string(p, x, y, text) ||
                !get_text_attributes(p, font, height, second, angle, style))
                return;
            const RecordScope record(out_);
            out_.u8('T');
            point({x, y});
            out_.f32(height);
            out_.f32(second);
            out_.f32(angle);
            out_.u8(style.bold ? 1 : 0);
            out_.u8(style.italic ? 1 : 0);
            out_.u8(style.underline ? 1 : 0);
            for (uint8_t b : style.extra) out_.u8(b);
            out_.short_string(text);
            out_.short_string(font);
            return;
        }
        case kind_flowing_text: {
            TFlowingTextAttributes a;
            double x = 0, y = 0;
            int n = 0;
            // Loads the lines into the second set of text buffers, so the first set, which the
            // reader fills, is left alone.
            if (!get_flowing_text_attributes(p, a) || !get_flowing_text_lines_second_buffers(p, x, y, n)) return;
            const RecordScope record(out_);
            out_.u8('d');
            point({x, y});
            out_.f32(a.height);
            out_.f32(a.box_width);
            // The additional float that sets "d" apart from "D"; the reader drops it.
            out_.f32(0);
            out_.f32(a.angle);
            out_.u8(a.alignment);
            out_.u8(uint8_t(n));
            out_.short_string(a.font_name);
            for (int i = 1; i <= n; ++i)
                out_.styled_line(state.text.text_lines_2[size_t(i)], state.text.text_line_styles_2[size_t(i)]);
            return;
        }
        case kind_group_start: {
            TBox box;
            if (!get_group_box(p, box)) return;
            const RecordScope record(out_);
            out_.u8('G');
            out_.f64(box.min_x);
            out_.f64(box.min_y);
            out_.f64(box.max_x);
            out_.f64(box.max_y);
            out_.short_string(state.selection.queried_group_name);
            return;
        }
        case kind_group_end: out_.u8('Y'); return;
        case kind_bitmap: {
            std::string png;
            TPointD a, b, c;
            uint8_t mode = 0;
            if (!get_bitmap_object_stream(p, png, a, b, c, mode)) return;
            // The picture travels inside the file: no name, its PNG bytes.
            out_.u8('I');
            point(a);
            // Only two opposite corners travel: the x of the second corner and the y of the third
            // make the one facing a.
            point({b.x, c.y});
            // The empty name tells the reader that the picture's length and bytes follow.
            out_.short_string("");
            out_.blob(png);
            return;
        }
        default: return;  // metafiles have no record
    }
}

// Writes header and settings, then the rests of long layer names, then the live objects in store
// order. The rests must follow the header, because the reader appends them only to names it has
// already been given.
std::string QrxWriter::run() {
    header();
    settings();
    // What the layer names of the header could not hold.
    for (int l = 1; l <= layer_count; ++l) {
        const std::string& name = state.layers.layer_names[size_t(l)];
        const std::string_view rest = split_file_text(name, 255).rest;
        if (!rest.empty()) out_.addition({AdditionTarget::layer_name, uint32_t(l), 0, std::string(rest), {}, false});
    }
    // Starting values that stand for nothing written yet; layer numbers start at 1, so the first
    // object brings its "E" record with it.
    int64_t colour = -1;
    int layer = 0, pen = 127, style = 127;
    for (int32_t p = 1; p <= store.object_count; ++p) {
        // Objects taken back or deleted are no part of the drawing.
        if (!is_object_live(p)) continue;
        TColor c = 0;
        // Attributes are written only when they change: three red lines and a blue one give "C",
        // three times "L", "C" and "L". They have to precede the object, as the reader applies
        // them to what follows.
        if (get_object_colour(p, c) && int64_t(c) != colour) {
            out_.u8('C');
            out_.u32(c);
            colour = c;
        }
        // Readers take "E" as the layer: the object's layer goes there.
        const int l = get_object_layer(p);
        if (l != layer) {
            out_.u8('E');
            out_.u8(uint8_t(l));
            layer = l;
        }
        const int pp = get_object_pen(p);
        if (pp != pen) {
            out_.u8('P');
            out_.u8(uint8_t(pp));
            pen = pp;
        }
        const int s = get_object_line_style(p);
        if (s != style) {
            out_.u8('S');
            out_.i8(int8_t(s));
            style = s;
        }
        object(p);
    }
    // Without this letter the reader takes the file as cut off.
    out_.u8('Z');
    // Moves the bytes out, so a writer serves for one run only.
    return std::move(out_.bytes);
}

}  // namespace

// The size is tested first, so the accesses behind it stay within the data. Of the nine bytes only
// the first four are compared; the five after them may hold anything.
bool is_qrx_file(std::string_view bytes) {
    return bytes.size() >= magic_size && uint8_t(bytes[0]) == 3 && bytes.substr(1, 3) == "QRX";
}

ImportOutcome read_qrx_bytes(std::string_view bytes, const std::string& folder) {
    QrxReader reader(bytes, folder);
    return reader.run();
}

ImportOutcome read_qrx_file(const std::string& path) { return read_import_file(path, &read_qrx_bytes); }

std::string encode_qrx() {
    QrxWriter writer;
    return writer.run();
}

bool write_qrx_file(const std::string& path) {
    // Asked before the write, since the message for a failed save depends on whether a file stood
    // there beforehand.
    const bool old_file_exists = QFileInfo::exists(to_qstring(path));
    int error = 0;
    if (!write_file_atomically(path, encode_qrx(), &error)) {
        show_message(save_failed_text_of(path, error, old_file_exists), MessageKind::Error);
        return false;
    }
    return true;
}

}  // namespace zk
