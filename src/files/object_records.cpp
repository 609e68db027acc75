/*
 * Turns objects of the store into the bytes of their records. write_record chooses by kind, reads
 * the object's data, moves its positions by the origin and hands the filled record to the write
 * function of that kind; what the options leave out is dropped on the way. Texture numbers build
 * up in the writer from object to object, so one writer has to serve one whole output, its objects
 * in the order of the output. The scratch members are overwritten by later objects, so nothing may
 * keep a view of them.
 */
#include "files/object_records.h"

#include <algorithm>

#include "files/drawing_sections.h"
#include "model/edits/creators.h"
#include "model/state/state.h"
#include "model/store/accessors.h"
#include "model/store/attributes.h"
#include "model/store/object_store.h"

namespace zk {

namespace {

// Both separators count, whatever the platform: "a\b/wood.png" gives "wood.png", and a name
// without a folder comes back unchanged.
std::string file_name_of(const std::string& path) {
    const size_t slash = path.find_last_of("/\\");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

// state_ is built from o_, not from options, which has been moved from by then; this relies on o_
// being declared first. The line and style lists get one entry more than the maximum because entry
// 0 stays unused.
ObjectRecordWriter::ObjectRecordWriter(ObjectRecordOptions options)
    : o_(std::move(options)),
      state_(o_.layer_state_records),
      lines_(size_t(max_flowing_text_lines) + 1),
      styles_(size_t(max_flowing_text_lines) + 1) {}

void ObjectRecordWriter::write_state_records(ByteWriter& out, int32_t p) { state_.write(out, object_attributes_of(p)); }

// The file's own texture number of a drawing texture, its record written in
// front of the first shape that uses it.
int16_t ObjectRecordWriter::file_texture(ByteWriter& out, int16_t t) {
    // Drawing numbers start at 1, and 0 means no texture; a number beyond either list also gives
    // 0.
    if (t < 1) return 0;
    const size_t k = size_t(t - 1);
    const auto& doc = state.document;
    if (k >= doc.texture_names.size() || k >= doc.texture_pictures.size()) return 0;
    const std::string& name = doc.texture_names[k];
    // The search compares full names with their folder, though the record carries the file name
    // alone, so equally named pictures from two folders stay two textures. If shapes use the
    // drawing's textures 5, 2 and 5, they get the numbers 1, 2 and 1, and two records are written.
    const auto found = std::find(textures_.begin(), textures_.end(), name);
    if (found != textures_.end()) return int16_t(found - textures_.begin() + 1);
    const uint8_t tag = texture_tag_for(name);
    const std::string data = texture_bytes(tag, doc.texture_pictures[k]);
    // A texture without bytes takes no number, so the numbers given out keep matching the records
    // written.
    if (data.empty()) return 0;
    write_texture_record(out, tag, file_name_of(name), data);
    textures_.push_back(name);
    return int16_t(textures_.size());
}

// Must run before any byte of the shape's own record is written, since file_texture may put a
// texture record into the same output. The extras are reused from shape to shape, so each case has
// to replace or clear what the last shape left.
void ObjectRecordWriter::extras_of(ByteWriter& out, int32_t p, bool polygon, ShapeExtras& e) {
    switch (o_.extras) {
        case ObjectRecordOptions::Extras::whole: shape_extras_of(p, e); break;
        case ObjectRecordOptions::Extras::hatch_and_border:
            shape_extras_of(p, e);
            // Zeroed ahead of the file_texture call below, which then writes no texture record.
            e.texture = 0;
            e.texture_percent = 0;
            e.transparency = 0;
            break;
        case ObjectRecordOptions::Extras::filled_shapes:
            // A polygon keeps its hatch, border and texture whatever its line style; other shapes
            // keep them only with a negative one.
            if (polygon || get_object_line_style(p) < 0) shape_extras_of(p, e);
            else e = ShapeExtras{};
            e.transparency = get_shape_transparency(p);
            break;
    }
    if (o_.textures_on_first_use) e.texture = file_texture(out, e.texture);
}

void ObjectRecordWriter::outline(int32_t p) {
    // Read from the record itself, not through the thread's point buffer:
    // a save writes its records on a thread of its own, where the buffer
    // would be made at its first use, and with it a destructor registered
    // that a shortage of memory turns into the end of the program.
    const Tpolygondaten* r = is_polygon_record_kind(get_object_kind(p)) ? record_at<Tpolygondaten>(p) : nullptr;
    // The smallest of the stored count, both coordinate lists and the buffer's capacity, so x_ and
    // y_ have equal length and no read passes the end of a list. An object that is no polygon
    // record gives an empty outline.
    const size_t n =
        r ? std::min({size_t(r->count), r->x.size(), r->y.size(), size_t(point_buffer_capacity)}) : size_t(0);
    x_ = r ? std::span<const double>(r->x.data(), n) : std::span<const double>();
    y_ = r ? std::span<const double>(r->y.data(), n) : std::span<const double>();
    // Without an origin the spans point straight into the store's record, so they hold only as
    // long as that record stays unchanged.
    if (!shifted()) return;
    shifted_x_.resize(n);
    shifted_y_.resize(n);
    for (size_t i = 0; i < n; ++i) {
        shifted_x_[i] = x_[i] - o_.origin.x;
        shifted_y_[i] = y_[i] - o_.origin.y;
    }
    // Set only after the copies have their final size, as a resize can move the storage a span
    // points to. With origin (100, 50) the point (130, 70) is written as (30, 20).
    x_ = shifted_x_;
    y_ = shifted_y_;
}

bool ObjectRecordWriter::flowing_text(ByteWriter& out, int32_t p) {
    TFlowingTextAttributes a;
    FlowingTextAttributesRecord d;
    TColor first = 0;
    FlowingTextRecord r;
    const Tfliestextdaten* t = record_at<Tfliestextdaten>(p);
    // All data is fetched before the first write, so a failure here leaves nothing in the output.
    if (!t || !get_flowing_text_attributes(p, a) || !get_gradient_colours(p, first, d.second_colour)) return false;
    const TPointD at = rel({t->x, t->y});
    r.x = at.x;
    r.y = at.y;
    const int n = std::clamp<int>(t->count, 0, max_flowing_text_lines);
    // Entries above n may still hold lines of an earlier text; n goes to the write function along
    // with the lists.
    for (size_t k = 1; k <= size_t(n); ++k) {
        lines_[k] = t->line(int(k));
        styles_[k] = t->style(int(k));
    }
    if (o_.flowing_text_attributes) {
        d.gradient_code = a.gradient_code;
        d.direction_3d = a.direction_3d;
        d.depth_3d = a.depth_3d;
        d.line_spacing = a.line_spacing;
        write_flowing_text_attributes_record(out, d);
        out.marker();
    }
    flowing_text_fields(a, r);
    write_flowing_text_record(out, r, n, lines_, styles_);
    return true;
}

bool ObjectRecordWriter::picture(ByteWriter& out, int32_t p, TObjectKind kind) {
    using Pictures = ObjectRecordOptions::Pictures;
    PictureRecord r;
    if (kind == kind_metafile) {
        if (!get_metafile_object(p, r.data, r.a, r.b, r.c)) return false;
        r.a = rel(r.a);
        r.b = rel(r.b);
        r.c = rel(r.c);
        // The last argument is false only for png_axis_parallel; raw_rows changes bitmaps and
        // leaves metafiles in their own form.
        write_metafile_record(out, r, o_.pictures != Pictures::png_axis_parallel);
        return true;
    }
    if (o_.pictures == Pictures::raw_rows) {
        QImage image;
        if (!get_bitmap_object(p, image, r.a, r.b, r.c, r.mode) || image.isNull()) return false;
        // The form follows the corners in the drawing.
        const bool axis_parallel = is_axis_parallel(r.a, r.b, r.c);
        r.a = rel(r.a);
        r.b = rel(r.b);
        r.c = rel(r.c);
        write_raw_picture_record(out, axis_parallel, r, std::move(image), o_.format);
        return true;
    }
    if (!get_bitmap_object_stream(p, r.data, r.a, r.b, r.c, r.mode)) return false;
    r.a = rel(r.a);
    r.b = rel(r.b);
    r.c = rel(r.c);
    write_picture_record(out, r, o_.format, o_.pictures != Pictures::png_axis_parallel);
    return true;
}

bool ObjectRecordWriter::dimension(ByteWriter& out, int32_t p) {
    // The caller's function gets the object number but not the origin, so any shift is its own
    // task, and the object counts as written whatever it does.
    if (o_.dimension) {
        o_.dimension(out, p);
        return true;
    }
    // The dimension's own settings whole, never the ones in force: tolerances
    // and every switch travel with it, so a copy is the same dimension.
    const tmessdaten* d = record_at<tmessdaten>(p);
    if (!d) return false;
    DimensionRecord r = dimension_record_of(*d);
    r.p1 = rel(r.p1);
    r.p2 = rel(r.p2);
    r.p3 = rel(r.p3);
    // With origin (100, 50) a vector (3, 4) would become (-97, -46) and point another way.
    if (r.dimension_kind != dim_kind_angle) r.p4 = rel(r.p4);  // an angle dimension's fourth point is a vector
    if (r.text_position.x != 0 && r.text_position.y != 0) r.text_position = rel(r.text_position);
    write_dimension_records(out, r, o_.dimension_markers);
    return true;
}

// True means that nothing failed, not that bytes were written: skipped line variants and kinds
// without a record return it too.
bool ObjectRecordWriter::write_record(ByteWriter& out, int32_t p) {
    const FileFormat& f = o_.format;
    const TObjectKind kind = get_object_kind(p);
    switch (kind) {
        case kind_line_variant:  // a line in every respect; it comes back as one
            if (!o_.line_variants) return true;
            [[fallthrough]];
        case kind_line:
        case kind_hatch_line:
        case kind_wall_line:
        case kind_wall_aux_line: {
            LineRecord r;
            if (!get_line_points(p, r.x1, r.y1, r.x2, r.y2)) return false;
            const TPointD a = rel({r.x1, r.y1}), b = rel({r.x2, r.y2});
            write_line_record(out, line_tag_of(kind), {a.x, a.y, b.x, b.y});
            return true;
        }
        case kind_arc: {
            ArcRecord& r = arc_;
            // Shapes are read before extras_of runs, here and in the cases below, so one that
            // cannot be read leaves no texture record behind.
            if (!arc_record_of(p, r)) return false;
            extras_of(out, p, false, r.extras);
            r.centre_x -= o_.origin.x;
            r.centre_y -= o_.origin.y;
            write_arc_record(out, r, f);
            return true;
        }
        case kind_polygon:
        case kind_spline: {
            if (!record_at<Tpolygondaten>(p)) return false;
            extras_of(out, p, kind == kind_polygon, extras_);
            outline(p);
            write_point_list_record(out, kind == kind_spline, x_, y_, extras_, f);
            return true;
        }
        case kind_bezier: {
            BezierRecord& r = bezier_;
            if (!get_bezier_points(p, r.p[0], r.p[1], r.p[2], r.p[3])) return false;
            extras_of(out, p, false, r.extras);
            for (TPointD& q : r.p) q = rel(q);
            write_bezier_record(out, r, f);
            return true;
        }
        case kind_gradient: {
            GradientRecord r;
            TGradientKind g;
            if (!record_at<Tpolygondaten>(p) || !get_gradient_colours(p, r.colour_1, r.colour_2) ||
                !get_gradient_kind(p, g))
                return false;
            // r is new for each gradient, so without the flags its transparency keeps the record's
            // default.
            if (o_.gradient_flags) {
                r.gradient_code = encode_gradient_code(g.type, g.hls, g.hue_other_way);
                r.transparency = get_shape_transparency(p);
            } else {
                r.gradient_code = g.type;
            }
            outline(p);
            write_gradient_record(out, r, x_, y_, f);
            return true;
        }
        case kind_text: {
            TextRecord& r = text_;
            if (!text_record_of(p, r)) return false;
            const TPointD at = rel({r.x, r.y});
            r.x = at.x;
            r.y = at.y;
            write_text_record(out, r);
            return true;
        }
        case kind_flowing_text: return flowing_text(out, p);
        case kind_group_start: {
            GroupRecord& r = group_;
            const tgruppendaten* g = record_at<tgruppendaten>(p);
            if (!g) return false;
            // Both corners move by the same origin, so the box keeps its size.
            const TPointD low = rel({g->min_x, g->min_y}), high = rel({g->max_x, g->max_y});
            r.box = {low.x, low.y, high.x, high.y};
            r.name = g->name;
            write_group_record(out, r);
            return true;
        }
        // The end is a bare tag without data.
        case kind_group_end: out.u8(tag::group_end); return true;
        case kind_bitmap:
        case kind_metafile: return picture(out, p, kind);
        case kind_dimension: return dimension(out, p);
        default: return true;  // kinds without a record of their own
    }
}

}  // namespace zk
