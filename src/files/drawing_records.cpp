/*
 * Converts single records of the record stream between structures and bytes. A write function and
 * its read partner handle the same fields in the same order with no field names or lengths around
 * them, so a change on one side needs the same change on the other. The tag decides the layout:
 * the writer picks it from the data, and the reader gets that choice back as `long_form`,
 * `axis_parallel` or `legacy`. FileFormat adds or drops fields by version and must be the same on
 * both sides. Readers fill the record first and check the reader's failed flag afterwards, so a
 * record is usable only when they return true. Only StateRecordWriter carries anything from one
 * call to the next.
 */
#include "files/drawing_records.h"

#include <algorithm>
#include <cmath>

namespace zk {

// ---- state records ----------------------------------------------------------------

void StateRecordWriter::write(ByteWriter& out, const ObjectAttributes& a) {
    // Each value is compared with the one written last, so two red objects in a row yield one
    // colour record. The starting values make the first object write its layer 1, since layer_
    // begins at 0, while an unfixed first object writes nothing for fixed. One writer must serve
    // one stream from its start, or values would be left out that the stream never received.
    if (layers_ && a.fixed != fixed_) {
        out.u8(tag::fixed);
        out.u8(a.fixed);
        fixed_ = a.fixed;
    }
    // An object without a colour leaves colour_ alone, so the next coloured object is still
    // compared with the colour really in the stream.
    if (a.has_colour && a.colour != colour_) {
        out.u8(tag::colour);
        out.u32(a.colour);
        colour_ = a.colour;
    }
    if (layers_ && a.layer != layer_) {
        out.u8(tag::layer);
        out.u8(a.layer);
        layer_ = a.layer;
    }
    if (layers_ && a.sub_layer != sub_layer_) {
        out.u8(tag::sub_layer);
        out.u8(a.sub_layer);
        sub_layer_ = a.sub_layer;
    }
    if (a.pen != pen_) {
        out.u8(tag::pen);
        out.u8(a.pen);
        pen_ = a.pen;
    }
    if (a.line_style != line_style_) {
        out.u8(tag::line_style);
        out.i8(a.line_style);
        line_style_ = a.line_style;
    }
}

// ---- closed-shape extras ----------------------------------------------------------

bool needs_long_form(const ShapeExtras& e) { return !e.hatch_name.empty() || e.border != 0 || e.texture != 0; }

namespace {

// Transparency stands outside the long part because both forms carry it when the format knows it.
// A border colour or texture percentage alone does not lead to the long form, so without hatch,
// border or texture neither is stored.
void write_extras(ByteWriter& out, bool long_form, const ShapeExtras& e, const FileFormat& f) {
    if (long_form) {
        out.short_string(e.hatch_name);
        out.u8(e.border);
        out.u32(e.border_colour);
        // A texture also selects the long form in a format without texture fields; the hatch and
        // border are then written and the texture is dropped.
        if (f.has_texture_fields()) {
            out.i16(e.texture);
            out.u8(e.texture_percent == 0 ? 100 : e.texture_percent);
        }
    }
    if (f.has_transparency()) out.u8(e.transparency);
}

// The reset clears what a reused record held before, so fields absent from the short form or an
// older format come out as 0 or empty.
void read_extras(ByteReader& in, bool long_form, ShapeExtras& e, const FileFormat& f) {
    e = ShapeExtras{};
    if (long_form) {
        e.hatch_name = in.short_string();
        e.border = in.u8();
        e.border_colour = in.u32();
        if (f.has_texture_fields()) {
            e.texture = in.i16();
            e.texture_percent = in.u8();
        }
    }
    if (f.has_transparency()) e.transparency = in.u8();
}

// Two different refusals: a count beyond the caller's buffers returns false without marking the
// reader as failed, and nothing of the points is consumed. A count the data cannot hold also sets
// the failed flag. A point takes 16 bytes, so n = 3 needs 48 bytes remaining. Checking first keeps
// a damaged count from filling the buffers with values that were never in the file.
bool read_points(ByteReader& in, std::span<double> x, std::span<double> y, uint16_t n) {
    if (n > x.size() || n > y.size()) return false;
    if (size_t(n) * 16 > in.remaining()) {
        in.failed = true;
        return false;
    }
    for (uint16_t i = 0; i < n; ++i) {
        x[i] = in.f64();
        y[i] = in.f64();
    }
    return true;
}

// Runs over the length of x alone; y must be at least as long.
void write_points(ByteWriter& out, std::span<const double> x, std::span<const double> y) {
    for (size_t i = 0; i < x.size(); ++i) {
        out.f64(x[i]);
        out.f64(y[i]);
    }
}

}  // namespace

// ---- textures -------------------------------------------------------------------------

void write_texture_record(ByteWriter& out, uint8_t tag, const std::string& name, const std::string& data) {
    // The tag comes from the caller and is not checked against the name here.
    const RecordScope record(out);
    out.u8(tag);
    out.short_string(name);
    out.blob(data);
}

// ---- object records ---------------------------------------------------------------

void write_line_record(ByteWriter& out, uint8_t tag, const LineRecord& r) {
    // The line kinds share this layout and differ only in the tag, which the caller chooses.
    out.u8(tag);
    out.f64(r.x1);
    out.f64(r.y1);
    out.f64(r.x2);
    out.f64(r.y2);
}

bool read_line_record(ByteReader& in, LineRecord& r) {
    r.x1 = in.f64();
    r.y1 = in.f64();
    r.x2 = in.f64();
    r.y2 = in.f64();
    return !in.failed;
}

void write_arc_record(ByteWriter& out, const ArcRecord& r, const FileFormat& f) {
    const RecordScope record(out);
    // The same answer must pick both the tag and the extras' layout, because the reader learns the
    // form from the tag alone.
    const bool long_form = needs_long_form(r.extras);
    out.u8(long_form ? tag::arc_long : tag::arc);
    out.f64(r.centre_x);
    out.f64(r.centre_y);
    out.f64(r.radius_x);
    out.f64(r.radius_y);
    out.f32(r.start_angle);
    out.f32(r.end_angle);
    out.f32(r.rotation);
    write_extras(out, long_form, r.extras, f);
}

bool read_arc_record(ByteReader& in, bool long_form, ArcRecord& r, const FileFormat& f) {
    r.centre_x = in.f64();
    r.centre_y = in.f64();
    r.radius_x = in.f64();
    r.radius_y = in.f64();
    r.start_angle = in.f32();
    r.end_angle = in.f32();
    r.rotation = in.f32();
    read_extras(in, long_form, r.extras, f);
    return !in.failed;
}

void write_point_list_record(ByteWriter& out, bool spline, std::span<const double> x, std::span<const double> y,
                             const ShapeExtras& extras, const FileFormat& f) {
    const RecordScope record(out);
    const bool long_form = needs_long_form(extras);
    out.u8(spline ? (long_form ? tag::spline_long : tag::spline) : (long_form ? tag::polygon_long : tag::polygon));
    // The count field has 16 bits, so a list of 70000 points is cut to its first 65535. Without
    // the limit the count would wrap to 4464 while all the points followed, and the reader would
    // take the rest for other fields. Here too y must have at least n entries.
    const size_t n = std::min<size_t>(x.size(), 65535);
    out.u16(uint16_t(n));
    write_points(out, x.first(n), y.first(n));
    write_extras(out, long_form, extras, f);
}

bool read_point_list_record(ByteReader& in, bool long_form, std::span<double> x, std::span<double> y, uint16_t& n,
                            ShapeExtras& extras, const FileFormat& f) {
    // n is set before it is checked, so after a false return it may be larger than the buffers and
    // must not be used as an index.
    n = in.u16();
    if (in.failed || !read_points(in, x, y, n)) return false;
    read_extras(in, long_form, extras, f);
    return !in.failed;
}

void write_bezier_record(ByteWriter& out, const BezierRecord& r, const FileFormat& f) {
    const RecordScope record(out);
    const bool long_form = needs_long_form(r.extras);
    out.u8(long_form ? tag::bezier_long : tag::bezier);
    // The end points go first, then the two inner control points: p[0], p[3], p[1], p[2]. The
    // reader assigns in this same order, which restores the store's order.
    out.point(r.p[0]);
    out.point(r.p[3]);
    out.point(r.p[1]);
    out.point(r.p[2]);
    write_extras(out, long_form, r.extras, f);
}

bool read_bezier_record(ByteReader& in, bool long_form, BezierRecord& r, const FileFormat& f) {
    r.p[0] = in.point();
    r.p[3] = in.point();
    r.p[1] = in.point();
    r.p[2] = in.point();
    read_extras(in, long_form, r.extras, f);
    return !in.failed;
}

void write_gradient_record(ByteWriter& out, const GradientRecord& r, std::span<const double> x,
                           std::span<const double> y, const FileFormat& f) {
    // A gradient has no long form and no ShapeExtras; its transparency follows the points
    // directly. The count comes before the colours, so it is read well before the points it
    // belongs to.
    out.u8(tag::gradient);
    const size_t n = std::min<size_t>(x.size(), 65535);
    out.u16(uint16_t(n));
    out.u8(r.gradient_code);
    out.u32(r.colour_1);
    out.u32(r.colour_2);
    write_points(out, x.first(n), y.first(n));
    if (f.has_transparency()) out.u8(r.transparency);
}

bool read_gradient_record(ByteReader& in, GradientRecord& r, std::span<double> x, std::span<double> y, uint16_t& n,
                          const FileFormat& f) {
    n = in.u16();
    r.gradient_code = in.u8();
    r.colour_1 = in.u32();
    r.colour_2 = in.u32();
    // The failed flag is tested before the points, so a count taken from a cut-off header is never
    // used.
    if (in.failed || !read_points(in, x, y, n)) return false;
    // Set to 0 for formats without the field, so that a reused record does not keep an earlier
    // value.
    r.transparency = f.has_transparency() ? in.u8() : 0;
    return !in.failed;
}

void write_text_record(ByteWriter& out, const TextRecord& r) {
    const RecordScope record(out);
    out.u8(tag::text);
    out.f64(r.x);
    out.f64(r.y);
    out.f32(r.height);
    out.f32(r.second_size);
    out.f32(r.angle);
    out.u8(r.style.bold);
    out.u8(r.style.italic);
    out.u8(r.style.underline);
    // The extra style bytes have no count in the file; both sides loop over the same array, so its
    // size is part of the format.
    for (uint8_t b : r.style.extra) out.u8(b);
    out.short_string(r.text);
    out.short_string(r.font_name);
}

bool read_text_record(ByteReader& in, TextRecord& r) {
    r.x = in.f64();
    r.y = in.f64();
    r.height = in.f32();
    r.second_size = in.f32();
    r.angle = in.f32();
    r.style.bold = in.u8();
    r.style.italic = in.u8();
    r.style.underline = in.u8();
    for (uint8_t& b : r.style.extra) b = in.u8();
    r.text = in.short_string();
    r.font_name = in.short_string();
    return !in.failed;
}

void write_flowing_text_attributes_record(ByteWriter& out, const FlowingTextAttributesRecord& r) {
    out.u8(tag::flowing_text_attributes);
    out.u32(r.second_colour);
    out.u8(r.gradient_code);
    out.u8(r.direction_3d);
    out.u8(r.depth_3d);
    // Only writing replaces 0 by 100. The read function hands over the stored byte as it is, so a
    // 0 in a file arrives as 0.
    out.u8(r.line_spacing == 0 ? 100 : r.line_spacing);
}

bool read_flowing_text_attributes_record(ByteReader& in, FlowingTextAttributesRecord& r) {
    r.second_colour = in.u32();
    r.gradient_code = in.u8();
    r.direction_3d = in.u8();
    r.depth_3d = in.u8();
    r.line_spacing = in.u8();
    return !in.failed;
}

void write_flowing_text_record(ByteWriter& out, const FlowingTextRecord& r, int n, std::span<const std::string> lines,
                               std::span<const std::string> styles) {
    const RecordScope record(out);
    // The last usable index is one below the shorter buffer's size, as entry 0 is unused: with 10
    // lines, 8 styles and n = 9, seven lines are written. 255 is the most the count byte holds.
    // Both buffers need at least one entry, because std::clamp requires its upper bound not to be
    // below 0.
    n = std::clamp(n, 0, std::min<int>(255, int(std::min(lines.size(), styles.size())) - 1));
    out.u8(tag::flowing_text);
    out.f64(r.x);
    out.f64(r.y);
    out.f32(r.height);
    // The width is stored without its sign, so a negative box width comes back positive.
    out.f32(std::fabs(r.box_width));
    out.f32(r.angle);
    out.u8(r.alignment);
    out.u8(uint8_t(n));
    out.short_string(r.font_name);
    for (int k = 1; k <= n; ++k) out.styled_line(lines[size_t(k)], styles[size_t(k)]);
}

bool read_flowing_text_record(ByteReader& in, FlowingTextRecord& r, int& n, std::span<std::string> lines,
                              std::span<std::string> styles) {
    r.x = in.f64();
    r.y = in.f64();
    r.height = in.f32();
    r.box_width = in.f32();
    r.angle = in.f32();
    r.alignment = in.u8();
    n = in.u8();
    r.font_name = in.short_string();
    // Index n itself is filled, so n = 7 needs buffers of at least 8 entries. A larger count is
    // refused before any line is read, with the reader standing after the font name.
    if (in.failed || size_t(n) >= lines.size() || size_t(n) >= styles.size()) return false;
    // Stops at the first failed line; the entries after it keep what the buffers held before.
    for (int k = 1; k <= n && !in.failed; ++k) in.styled_line(lines[size_t(k)], styles[size_t(k)]);
    return !in.failed;
}

void write_group_record(ByteWriter& out, const GroupRecord& r) {
    const RecordScope record(out);
    out.u8(tag::group_start);
    out.f64(r.box.min_x);
    out.f64(r.box.min_y);
    out.f64(r.box.max_x);
    out.f64(r.box.max_y);
    out.short_string(r.name);
}

bool read_group_record(ByteReader& in, GroupRecord& r) {
    r.box.min_x = in.f64();
    r.box.min_y = in.f64();
    r.box.max_x = in.f64();
    r.box.max_y = in.f64();
    r.name = in.short_string();
    return !in.failed;
}

// The comparison is exact, without a tolerance: B must share A's y and C must share A's x.
// A(0,10), B(20,10), C(0,0) passes. The smallest deviation selects the free form, which is what
// lets the short form leave out b.y and c.x without loss.
bool is_axis_parallel(const TPointD& a, const TPointD& b, const TPointD& c) { return a.y == b.y && a.x == c.x; }

namespace {

// The short form holds four numbers instead of six. b.y and c.x are not written, as the reader
// takes them from A; for corners that are not axis-parallel they are lost.
void write_corners(ByteWriter& out, bool axis_parallel, const PictureRecord& r) {
    if (axis_parallel) {
        out.f64(r.a.x);
        out.f64(r.a.y);
        out.f64(r.b.x);
        out.f64(r.c.y);
    } else {
        out.point(r.a);
        out.point(r.b);
        out.point(r.c);
    }
}

}  // namespace

void read_corners(ByteReader& in, bool axis_parallel, PictureRecord& r) {
    if (axis_parallel) {
        // The declarations are evaluated from left to right, which keeps the reads in file order.
        // The values 0, 10, 20, 0 give A(0,10), B(20,10) and C(0,0).
        const double x1 = in.f64(), y1 = in.f64(), x2 = in.f64(), y3 = in.f64();
        r.a = {x1, y1};
        r.b = {x2, y1};
        r.c = {x1, y3};
    } else {
        r.a = in.point();
        r.b = in.point();
        r.c = in.point();
    }
}

void write_picture_record(ByteWriter& out, const PictureRecord& r, const FileFormat& f, bool turned_form) {
    // Without `turned_form` the corners are not tested at all: a turned picture gets the upright
    // tag and comes back as the upright rectangle from A to B's x and C's y.
    const bool axis_parallel = !turned_form || is_axis_parallel(r.a, r.b, r.c);
    out.u8(axis_parallel ? tag::picture : tag::picture_free);
    write_corners(out, axis_parallel, r);
    out.blob(r.data);
    if (f.has_picture_mode()) out.u8(r.mode);
}

void write_raw_picture_record(ByteWriter& out, bool axis_parallel, const PictureRecord& r, QImage image,
                              const FileFormat& f) {
    // Whole pixels that fit a row of 32768 bytes: 10922 pixels take 32766 bytes, and one more
    // would make 32769, which read_raw_picture_record refuses. Scaling keeps the proportions, and
    // the corners stay as given, so the picture's place in the drawing does not change.
    constexpr int max_width = 32768 / 3;
    if (image.width() > max_width) image = image.scaledToWidth(max_width, Qt::SmoothTransformation);
    // The loop below relies on three bytes per pixel in the order red, green, blue, whatever
    // format the image came in.
    image = image.convertToFormat(QImage::Format_RGB888);
    out.u8(axis_parallel ? tag::picture : tag::picture_free);
    write_corners(out, axis_parallel, r);
    // The sizes are 16-bit fields. An image higher than 65535 rows loses its lower rows. A null
    // image gives 0 by 0 and no rows, which the reader turns back into a null image.
    const int w = std::min(image.width(), 65535), h = std::min(image.height(), 65535);
    out.u16(uint16_t(w));
    out.u16(uint16_t(h));
    std::string row(size_t(w) * 3, '\0');
    for (int y = h - 1; y >= 0; --y) {
        // Each row is fetched by its own address because QImage pads its rows to a multiple of
        // four bytes; the file's rows are packed.
        const uchar* line = image.constScanLine(y);
        for (int x = 0; x < w; ++x) {
            // The file holds blue, green, red, so the first and third bytes change places.
            row[size_t(3 * x)] = char(line[3 * x + 2]);
            row[size_t(3 * x + 1)] = char(line[3 * x + 1]);
            row[size_t(3 * x + 2)] = char(line[3 * x]);
        }
        out.raw(row);
    }
    if (f.has_picture_mode()) out.u8(r.mode);
}

// The mode byte comes after the blob and has to be consumed when the format has it, or the next
// read would start one byte early.
bool read_picture_record(ByteReader& in, bool axis_parallel, PictureRecord& r, const FileFormat& f) {
    read_corners(in, axis_parallel, r);
    r.data = std::string(in.blob());
    r.mode = f.has_picture_mode() ? in.u8() : 0;
    return !in.failed;
}

bool read_picture_name_record(ByteReader& in, PictureRecord& r, std::string& file_name) {
    // This form knows only upright corners. It leaves r.data untouched: only the name is returned,
    // and getting the picture is up to the caller.
    read_corners(in, true, r);
    file_name = in.short_string();
    r.mode = 0;
    return !in.failed;
}

// Fills only the corners and the image; r.data and r.mode keep their values. The mode byte that
// write_raw_picture_record may append is not consumed, so the reader then stands in front of it.
bool read_raw_picture_record(ByteReader& in, bool axis_parallel, PictureRecord& r, QImage& image) {
    read_corners(in, axis_parallel, r);
    const uint16_t w = in.u16();
    const uint16_t h = in.u16();
    const size_t row = size_t(w) * 3;
    // A row holds at most 32768 bytes; the rows must be in the file.
    if (in.failed || row > 32768 || row * h > in.remaining()) {
        in.failed = true;
        return false;
    }
    image = QImage();
    // An empty size is a valid record without pixels: true with a null image, so callers must test
    // the image as well as the result.
    if (w == 0 || h == 0) return true;
    image = QImage(w, h, QImage::Format_RGB888);
    if (image.isNull()) {
        // When Qt cannot create the image, its pixels are passed over so that reading goes on
        // after this record. The result can still be true, with a null image.
        in.skip(row * h);
        return !in.failed;
    }
    // The first row in the file is the bottom one, so it goes to the highest scan line. The check
    // above has already made sure that all h rows are present.
    for (int y = h - 1; y >= 0; --y) {
        const std::string_view bgr = in.bytes(row);
        uchar* line = image.scanLine(y);
        for (size_t x = 0; x < w; ++x) {
            line[3 * x] = uchar(bgr[3 * x + 2]);
            line[3 * x + 1] = uchar(bgr[3 * x + 1]);
            line[3 * x + 2] = uchar(bgr[3 * x]);
        }
    }
    return !in.failed;
}

void write_metafile_record(ByteWriter& out, const PictureRecord& r, bool turned_form) {
    // The same choice of form as for pictures, but a metafile has no mode byte, and so its layout
    // does not depend on the format.
    const bool axis_parallel = !turned_form || is_axis_parallel(r.a, r.b, r.c);
    out.u8(axis_parallel ? tag::metafile : tag::metafile_free);
    write_corners(out, axis_parallel, r);
    out.blob(r.data);
}

bool read_metafile_record(ByteReader& in, bool axis_parallel, PictureRecord& r) {
    read_corners(in, axis_parallel, r);
    r.data = std::string(in.blob());
    return !in.failed;
}

// Tests the start of the data only; the rest of the metafile may still be damaged. Data shorter
// than four bytes is never taken for one.
bool looks_like_metafile(std::string_view d) {
    ByteReader in(d);
    const uint32_t first = in.u32();
    if (in.failed) return false;
    if (first == 0x9AC6CDD7u) return true;  // placeable metafile
    // The size test must come first, since substr throws when its start lies beyond the end.
    if (first == 1 && d.size() >= 44 && d.substr(40, 4) == " EMF") return true;
    // The same first four bytes are read again, now as two 16-bit fields. A first value of 1
    // without the EMF mark cannot pass here, as one of its halves is 0 and both fields must be
    // non-zero. Nine header words are 18 bytes, hence the smallest size accepted.
    in.seek(0);
    const uint16_t type = in.u16();
    const uint16_t header_words = in.u16();
    return !in.failed && (type == 1 || type == 2) && header_words == 9 && d.size() >= 18;
}

// ---- dimensions -------------------------------------------------------------------

DimensionRecord dimension_record_of(const tmessdaten& d) {
    DimensionRecord r;
    r.p1 = d.p1;
    r.p2 = d.p2;
    r.p3 = d.p3;
    r.p4 = d.p4;
    r.dimension_kind = d.dimension_kind;
    // The names cross over here: the record's text_position is the point from text_offset, while
    // the settings' text_position goes into text_position_mode.
    r.text_position = d.text_offset;
    r.measure_text = d.number_text;
    r.terminator_kind = d.terminator_kind;
    r.text_position_mode = d.text_position;
    r.font_name = d.font_name;
    r.text_height = d.text_height;
    r.number_format = d.number_format;
    r.terminator_size = d.terminator_size;
    r.terminator_pen = d.terminator_pen;
    r.line_overshoot = d.line_overshoot;
    r.ext_line_overshoot = d.ext_line_overshoot;
    r.ext_line_length = d.ext_line_length;
    r.tolerance_1 = d.upper_tolerance;
    r.tolerance_2 = d.lower_tolerance;
    r.tolerance_text_height = d.tolerance_text_height;
    // The order is that of the bytes in the file and must match the pointer table in
    // apply_dimension_record. Swapping two entries in one place only would exchange two settings
    // without any error.
    r.switches = {d.filled_terminators, d.radius_prefix,   d.diameter_d_prefix,    d.diameter_sign, d.show_unit,
                  d.degree_sign,        d.plus_minus_sign, d.tolerance_not_raised, d.approx_sign,   d.decimal_imperial};
    r.switch_6 = d.m_prefix;
    r.line_pen = d.line_pen;
    r.ext_line_pen = d.ext_line_pen;
    return r;
}

// Takes over settings only: the points, the kind, the measure text, switch_6 and the pens in the
// record are not applied here.
void apply_dimension_record(const DimensionRecord& r, bool legacy, TVermassOpt& s) {
    s.terminator_kind = r.terminator_kind;
    s.text_position = r.text_position_mode;
    // A record without a font name gets Arial, so the settings never end up with an empty one.
    s.font_name = r.font_name.empty() ? std::string("Arial") : r.font_name;
    s.text_height = r.text_height;
    s.number_format = r.number_format;
    s.terminator_size = r.terminator_size;
    s.terminator_pen = r.terminator_pen;
    s.line_overshoot = r.line_overshoot;
    s.ext_line_overshoot = r.ext_line_overshoot;
    s.ext_line_length = r.ext_line_length;
    // A legacy record never filled the fields below, so the settings keep their present tolerances
    // and switches instead of being overwritten with defaults.
    if (legacy) return;
    s.upper_tolerance = r.tolerance_1;
    s.lower_tolerance = r.tolerance_2;
    s.tolerance_text_height = r.tolerance_text_height;
    // Slot i receives byte i of the record; switches[4], for example, goes to show_unit.
    uint8_t* const sw[10] = {&s.filled_terminators, &s.radius_prefix,   &s.diameter_d_prefix,
                             &s.diameter_sign,      &s.show_unit,       &s.degree_sign,
                             &s.plus_minus_sign,    &s.tolerance_not_raised, &s.approx_sign,
                             &s.decimal_imperial};
    for (size_t i = 0; i < 10; ++i) *sw[i] = r.switches[i];
}

void write_dimension_records(ByteWriter& out, const DimensionRecord& r, bool markers) {
    // The switch and the pens go ahead of the dimension they belong to, so a reader has both by
    // the time it meets the dimension itself. Markers stand only between the three records; the
    // one after the last is left to the caller.
    out.u8(tag::dimension_switch_6);
    out.u8(r.switch_6);
    if (markers) out.marker();
    out.u8(tag::dimension_pens);
    out.u8(r.line_pen);
    out.u8(r.ext_line_pen);
    if (markers) out.marker();
    write_dimension_record(out, r);
}

void write_dimension_record(ByteWriter& out, const DimensionRecord& r, bool legacy) {
    const RecordScope record(out);
    out.u8(legacy ? tag::legacy_dimension : tag::dimension);
    out.point(r.p1);
    out.point(r.p2);
    out.point(r.p3);
    out.point(r.p4);
    out.u8(r.dimension_kind);
    out.point(r.text_position);
    out.short_string(r.measure_text);
    out.u8(r.terminator_kind);
    out.u8(r.text_position_mode);
    out.short_string(r.font_name);
    out.f32(r.text_height);
    out.u8(r.number_format);
    out.f32(r.terminator_size);
    out.u8(r.terminator_pen);
    out.f32(r.line_overshoot);
    out.f32(r.ext_line_overshoot);
    out.f32(r.ext_line_length);
    // The legacy layout ends here. read_dimension_record must stop at the same field, or it would
    // take the following record's bytes for tolerances.
    if (legacy) return;
    out.short_string(r.tolerance_1);
    out.short_string(r.tolerance_2);
    out.f32(r.tolerance_text_height);
    for (uint8_t b : r.switches) out.u8(b);
}

bool read_dimension_switch_record(ByteReader& in, uint8_t& switch_6) {
    // The output is overwritten even if the read fails, so it should be applied only after a true
    // result.
    switch_6 = in.u8();
    return !in.failed;
}

bool read_dimension_pens_record(ByteReader& in, uint8_t& line_pen, uint8_t& ext_line_pen) {
    line_pen = in.u8();
    ext_line_pen = in.u8();
    return !in.failed;
}

bool read_dimension_record(ByteReader& in, bool legacy, DimensionRecord& r) {
    r.p1 = in.point();
    r.p2 = in.point();
    r.p3 = in.point();
    r.p4 = in.point();
    r.dimension_kind = in.u8();
    r.text_position = in.point();
    r.measure_text = in.short_string();
    r.terminator_kind = in.u8();
    r.text_position_mode = in.u8();
    r.font_name = in.short_string();
    r.text_height = in.f32();
    r.number_format = in.u8();
    r.terminator_size = in.f32();
    r.terminator_pen = in.u8();
    r.line_overshoot = in.f32();
    r.ext_line_overshoot = in.f32();
    r.ext_line_length = in.f32();
    // For a legacy record the tolerances and switches in r are not reset; they keep what the
    // caller passed in. The pens and switch_6 are not touched in either form, as they come from
    // their own records.
    if (!legacy) {
        r.tolerance_1 = in.short_string();
        r.tolerance_2 = in.short_string();
        r.tolerance_text_height = in.f32();
        for (uint8_t& b : r.switches) b = in.u8();
    }
    return !in.failed;
}

}  // namespace zk
