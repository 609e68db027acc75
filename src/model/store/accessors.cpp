/*
 * Reads and rewrites the typed record behind an object position, one family of routines per kind.
 * A routine first asks for the record through a range and kind check; a null answer makes readers
 * return false, zero or an empty value and writers leave the record alone. Writers that change
 * geometry report the position before they look the record up. Polygon points and flowing-text
 * lines also travel through shared buffers: a loader fills them, and the matching writer takes its
 * data from them, so they must hold the wanted content at that moment. Text corners are not stored
 * but computed from the text's attributes on each request.
 */
#include "model/store/accessors.h"

#include <algorithm>
#include <cmath>

#include <QDate>
#include <QString>

#include "model/geometry/geometry.h"
#include "model/geometry/view_transform.h"
#include "model/state/services.h"
#include "model/store/object_store.h"
#include "platform/fonts.h"
#include "platform/picture.h"

namespace zk {

namespace {

// The record of a position when its kind passes the test, else nullptr.
template <class T, class KindTest>
T* record_of(int32_t p, KindTest is_kind) {
    // Positions count from 1. The range test stands first so that get_object_kind is never asked
    // about a position outside the used part of the store. With 5 positions used, 0 and 6 both end
    // here as nullptr.
    if (p < 1 || p > store.object_positions_used || !is_kind(get_object_kind(p))) return nullptr;
    return record_at<T>(p);
}

// T and kind must belong together: the record type is taken from the template argument, and
// nothing here compares it with the kind.
template <class T>
T* record_of_kind(int32_t p, TObjectKind kind) {
    return record_of<T>(p, [kind](TObjectKind k) { return k == kind; });
}

// Several line kinds share TLineData, so the test is a predicate over kinds and not a comparison
// with one kind.
TLineData* line_record(int32_t p) { return record_of<TLineData>(p, is_line_kind); }
Tpolygondaten* polygon_record(int32_t p) { return record_of<Tpolygondaten>(p, is_polygon_record_kind); }

// Copies a polygon's points into a pair of buffers; the count copied.
int copy_points(const Tpolygondaten& r, std::vector<double>& xs, std::vector<double>& ys) {
    // The smallest of the stored count, both source arrays and both targets limits the copy, so no
    // array is overrun. Stored arrays can be longer than count: set_polygon_points_from_buffer
    // gives a polygon of 3 points 4 entries, and 3 are copied.
    const size_t n = std::min({size_t(r.count), r.x.size(), r.y.size(), xs.size(), ys.size()});
    std::copy_n(r.x.begin(), n, xs.begin());
    std::copy_n(r.y.begin(), n, ys.begin());
    return int(n);
}

// Corners of a text box: anchor, along the text by width, across by height.
TTextCorners box_corners(double x, double y, float angle, double width, double height) {
    // Adding 90 degrees turns the across direction into the along direction. At angle 0 along is
    // (1, 0) and across is (0, 1), so anchor (5, 5), width 40 and height 10 give (5, 5), (45, 5),
    // (45, 15), (5, 15). At 90 degrees along is (0, -1).
    const double along_x = sin_deg(angle + 90), along_y = cos_deg(angle + 90);
    const double across_x = sin_deg(angle), across_y = cos_deg(angle);
    TTextCorners c;
    c[0] = {x, y};
    c[1] = {x + width * along_x, y + width * along_y};
    c[2] = {c[1].x + height * across_x, c[1].y + height * across_y};
    c[3] = {x + height * across_x, y + height * across_y};
    return c;
}

}  // namespace

// ---- lines

bool get_line_points(int32_t p, double& x1, double& y1, double& x2, double& y2) {
    const TLineData* r = line_record(p);
    if (!r) return false;
    x1 = r->x1;
    y1 = r->y1;
    x2 = r->x2;
    y2 = r->y2;
    return true;
}

void set_line_points(int32_t p, double x1, double y1, double x2, double y2) {
    // Called before the record is looked up and while it still holds the old points, as in the
    // other geometry writers.
    note_geometry_changed(p);
    if (TLineData* r = line_record(p)) {
        r->x1 = x1;
        r->y1 = y1;
        r->x2 = x2;
        r->y2 = y2;
    }
}

bool is_line_guide_line(int32_t p) {
    // Asks for kind_line itself instead of using line_record, so another line kind is refused even
    // when its style lies in 50..69.
    const TLineData* r = record_of_kind<TLineData>(p, kind_line);
    return r && r->line_style >= 50 && r->line_style <= 69;
}

// ---- arcs

bool get_arc_geometry(int32_t p, double& centre_x, double& centre_y, double& radius_x, double& radius_y,
                      float& start_angle, float& end_angle, float& rotation) {
    const tbogendaten* r = record_of_kind<tbogendaten>(p, kind_arc);
    if (!r) return false;
    centre_x = r->centre_x;
    centre_y = r->centre_y;
    radius_x = r->radius_x;
    radius_y = r->radius_y;
    start_angle = r->start_angle;
    end_angle = r->end_angle;
    rotation = r->rotation;
    return true;
}

void set_arc_geometry(int32_t p, double centre_x, double centre_y, double radius_x, double radius_y,
                      float start_angle, float end_angle, float rotation) {
    note_geometry_changed(p);
    tbogendaten* r = record_of_kind<tbogendaten>(p, kind_arc);
    if (!r) return;
    // The angles are by-value parameters and are adjusted in place, so this must come before they
    // are stored. The caller's variables keep their values.
    normalise_arc_angles(start_angle, end_angle);
    r->centre_x = centre_x;
    r->centre_y = centre_y;
    r->radius_x = std::fabs(radius_x);
    r->radius_y = std::fabs(radius_y);
    r->start_angle = start_angle;
    r->end_angle = end_angle;
    r->rotation = rotation;
}

// Leaves centre and radii alone. Unlike set_arc_geometry it does not normalise, so the caller
// passes angles in the form the record should hold.
void set_arc_angles(int32_t p, float start_angle, float end_angle, float rotation) {
    note_geometry_changed(p);
    if (tbogendaten* r = record_of_kind<tbogendaten>(p, kind_arc)) {
        r->start_angle = start_angle;
        r->end_angle = end_angle;
        r->rotation = rotation;
    }
}

// ---- polygons

int load_polygon_to_point_buffer(int32_t p) {
    const Tpolygondaten* r = polygon_record(p);
    return r ? copy_points(*r, store.point_buffer_x, store.point_buffer_y) : 0;
}

int load_polygon_points_with_colour(int32_t p) {
    const Tpolygondaten* r = polygon_record(p);
    if (!r) return 0;
    // Set only after the kind test, so a position of another kind leaves the current colour as it
    // was. A result of 0 does not tell the two cases apart: a polygon without points also returns
    // 0 but has set the colour.
    state.attributes.current_polygon_colour = r->colour;
    return copy_points(*r, store.point_buffer_x, store.point_buffer_y);
}

int load_polygon_to_second_buffer(int32_t p) {
    const Tpolygondaten* r = polygon_record(p);
    if (!r) return 0;
    state.attributes.current_polygon_colour = r->colour;
    return copy_points(*r, store.point_buffer_2_x, store.point_buffer_2_y);
}

void set_polygon_points_from_buffer(int32_t p, int n) {
    note_geometry_changed(p);
    Tpolygondaten* r = polygon_record(p);
    if (!r) return;
    // A negative n becomes 0 and leaves an empty polygon with arrays of one entry. The upper limit
    // bounds the reads from the point buffer below.
    n = std::clamp(n, 0, point_buffer_capacity);
    const size_t size = size_t(n) + 1;
    // For n = 3 the arrays get 4 entries; 0..2 come from the buffer and the last stays 0.
    std::vector<double> xs(size, 0.0), ys(size, 0.0);
    std::copy_n(store.point_buffer_x.begin(), n, xs.begin());
    std::copy_n(store.point_buffer_y.begin(), n, ys.begin());
    r->x = std::move(xs);
    r->y = std::move(ys);
    // The byte array is kept as long as the point arrays. Its earlier values are dropped, even
    // when the number of points stays the same.
    r->point_bytes.assign(size, 0);
    r->count = uint16_t(n);
}

// ---- Bezier curves

bool get_bezier_points(int32_t p, TPointD& p1, TPointD& p2, TPointD& p3, TPointD& p4) {
    const Tbezierdaten* r = record_of_kind<Tbezierdaten>(p, kind_bezier);
    if (!r) return false;
    p1 = r->p[0];
    p2 = r->p[1];
    p3 = r->p[2];
    p4 = r->p[3];
    return true;
}

void set_bezier_points(int32_t p, TPointD p1, TPointD p2, TPointD p3, TPointD p4) {
    note_geometry_changed(p);
    if (Tbezierdaten* r = record_of_kind<Tbezierdaten>(p, kind_bezier)) {
        r->p[0] = p1;
        r->p[1] = p2;
        r->p[2] = p3;
        r->p[3] = p4;
    }
}

// ---- dimensions

uint8_t get_dimension_kind(int32_t p) {
    const tmessdaten* r = record_of_kind<tmessdaten>(p, kind_dimension);
    return r ? r->dimension_kind : 0;
}

void move_dimension_base_points(int32_t p, double xa, double ya, double xb, double yb, float angle_offset) {
    const tmessdaten* r = record_of_kind<tmessdaten>(p, kind_dimension);
    if (!r) return;
    // The distance is measured between p1 and p3 before the other overload overwrites both. With
    // p3 = (0, 0) and p1 = (0, 10) it is 10. It is never negative, so the side on which the
    // dimension line lies follows from the angle alone.
    move_dimension_base_points(p, xa, ya, xb, yb, angle_offset, std::hypot(r->p1.x - r->p3.x, r->p1.y - r->p3.y));
}

void move_dimension_base_points(int32_t p, double xa, double ya, double xb, double yb, float angle_offset,
                                double d) {
    note_geometry_changed(p);
    tmessdaten* r = record_of_kind<tmessdaten>(p, kind_dimension);
    if (!r) return;
    const float a = compute_line_angle(xa, ya, xb, yb) + angle_offset;
    const double c = cos_deg(a), s = sin_deg(a);
    r->p3 = {xa, ya};
    r->p4 = {xb, yb};
    // p1 and p2 are p3 and p4 shifted by the same vector, which keeps the dimension line parallel
    // to the measured points. With d = 10 the shift is (10, 0) for a = 0 and (0, -10) for a = 90.
    r->p1 = {xa + c * d, ya - s * d};
    r->p2 = {xb + c * d, yb - s * d};
}

void set_dimension_points(int32_t p, TPointD p1, TPointD p2, TPointD p3, TPointD p4) {
    note_geometry_changed(p);
    tmessdaten* r = record_of_kind<tmessdaten>(p, kind_dimension);
    if (!r) return;
    r->p1 = p1;
    r->p2 = p2;
    r->p3 = p3;
    r->p4 = p4;
}

// ---- groups

std::string get_group_name(int32_t p) {
    const tgruppendaten* r = record_of_kind<tgruppendaten>(p, kind_group_start);
    return r ? r->name : std::string();
}

void set_group_name(int32_t p, const std::string& name) {
    if (tgruppendaten* r = record_of_kind<tgruppendaten>(p, kind_group_start)) r->name = name;
}

bool get_group_box(int32_t p, TBox& box) {
    const tgruppendaten* r = record_of_kind<tgruppendaten>(p, kind_group_start);
    if (!r) return false;
    box = {r->min_x, r->min_y, r->max_x, r->max_y};
    // A side effect on shared state that happens only on success; after a false answer the name of
    // the previous query is still there.
    state.selection.queried_group_name = r->name;
    return true;
}

// ---- single-line texts

bool get_text_position_and_string(int32_t p, double& x, double& y, std::string& text) {
    const Ttextdaten* r = record_of_kind<Ttextdaten>(p, kind_text);
    if (!r) return false;
    x = r->x;
    y = r->y;
    text = r->text;
    return true;
}

bool get_text_attributes(int32_t p, std::string& font_name, float& height, float& second_size, float& angle,
                         TextStyleBytes& style) {
    const Ttextdaten* r = record_of_kind<Ttextdaten>(p, kind_text);
    if (!r) return false;
    font_name = r->font_name;
    height = r->height;
    second_size = r->second_size;
    angle = r->angle;
    style.bold = r->bold;
    style.italic = r->italic;
    style.underline = r->underline;
    // Copies as many bytes as the record holds, so style.extra must be at least as long as
    // style_extra.
    std::copy(std::begin(r->style_extra), std::end(r->style_extra), style.extra);
    return true;
}

bool get_text_corners(int32_t p, TTextCorners& corners) {
    const Ttextdaten* r = record_of_kind<Ttextdaten>(p, kind_text);
    if (!r) return false;
    // Measured in a font ten times the text's cell height (1.38 x the text
    // height in whole units), as the text is laid out.
    const double cell = std::nearbyint(1.38 * double(r->height)) * 10;
    const QSizeF extent = measure_text_at_cell_height(r->font_name, cell, r->bold != 0, r->italic != 0, r->text);
    const double w = extent.width() / 10;
    const double h = extent.height() / 1.38 / 10;
    corners = box_corners(r->x, r->y, r->angle, w, h);
    return true;
}

// ---- flowing texts

bool get_flowing_text_attributes(int32_t p, TFlowingTextAttributes& a) {
    const Tfliestextdaten* r = record_of_kind<Tfliestextdaten>(p, kind_flowing_text);
    if (!r) return false;
    a.font_name = r->font_name;
    a.height = r->height;
    a.box_width = r->box_width;
    a.angle = r->angle;
    a.alignment = r->alignment;
    a.gradient_code = r->gradient_code;
    a.direction_3d = r->direction_3d;
    a.depth_3d = r->depth_3d;
    // The spacing is a percentage of the line height. A raw 0 would put every line on top of the
    // first when flowing_text_corners adds up the height.
    a.line_spacing = r->line_spacing == 0 ? 100 : r->line_spacing;
    return true;
}

namespace {

// The buffers are parameters so that both pairs of shared buffers can be filled by the same code.
bool copy_flowing_text_lines(int32_t p, double& x, double& y, int& n,
                             std::array<std::string, text_buffer_lines>& lines,
                             std::array<std::string, text_buffer_lines>& styles) {
    const Tfliestextdaten* r = record_of_kind<Tfliestextdaten>(p, kind_flowing_text);
    if (!r) return false;
    x = r->x;
    y = r->y;
    n = std::min<int>(r->count, max_flowing_text_lines);
    // Lines count from 1, so entry 0 is not touched. Entries after n keep what an earlier text
    // left there; a reader must stop at n.
    for (int k = 1; k <= n; ++k) {
        const size_t i = size_t(k);
        lines[i] = r->line(k);
        styles[i] = r->style(k);
    }
    return true;
}

}  // namespace

bool get_flowing_text_lines(int32_t p, double& x, double& y, int& n) {
    return copy_flowing_text_lines(p, x, y, n, state.text.text_lines, state.text.text_line_styles);
}

bool get_flowing_text_lines_second_buffers(int32_t p, double& x, double& y, int& n) {
    return copy_flowing_text_lines(p, x, y, n, state.text.text_lines_2, state.text.text_line_styles_2);
}

bool get_flowing_text_lines(int32_t p, double& x, double& y, FlowingTextLines& lines) {
    const Tfliestextdaten* r = record_of_kind<Tfliestextdaten>(p, kind_flowing_text);
    if (!r) return false;
    x = r->x;
    y = r->y;
    // These are views into the record, not copies. They stay valid only while the record and its
    // line arrays are unchanged, so use them before any edit.
    lines.lines = r->lines;
    lines.styles = r->styles;
    lines.count = std::min<int>(r->count, max_flowing_text_lines);
    return true;
}

bool read_flowing_text(int32_t p, StoredFlowingText& t) {
    // The order matters: the corners are computed from the attributes read just before. For
    // another kind the first call fails and t stays unchanged.
    return get_flowing_text_attributes(p, t.attributes) && flowing_text_corners(p, t.attributes, t.corners) &&
           get_flowing_text_lines(p, t.x, t.y, t.lines);
}

bool get_flowing_text_corners(int32_t p, TTextCorners& corners) {
    TFlowingTextAttributes a;
    if (!get_flowing_text_attributes(p, a)) return false;
    state.attributes.flow_line_spacing = a.line_spacing;
    state.attributes.flow_gradient_code = a.gradient_code;
    double x = 0, y = 0;
    int n = 0;
    // Called for its effect on the shared line buffers; x, y and n are not used afterwards. The
    // corners come from the text's own lines, not from these buffers.
    get_flowing_text_lines(p, x, y, n);
    return flowing_text_corners(p, a, corners);
}

int flowing_text_placeholder_row(std::string_view first_line) {
    int matched = -1;
    for (int row = 0; row <= 46; ++row) {
        const std::string name = drawing_info_cell(row, 0);
        // Empty names are skipped, since otherwise an empty first line would match an unnamed row.
        // The loop runs on after a match, so of several rows with the same name the last one wins.
        if (!name.empty() && name == first_line) matched = row;
    }
    return matched;
}

// Takes the attributes from the caller, so corners can be computed for values other than the
// stored ones, while anchor and lines still come from the record.
bool flowing_text_corners(int32_t p, const TFlowingTextAttributes& a, TTextCorners& corners) {
    double x = 0, y = 0;
    FlowingTextLines lines;
    if (!get_flowing_text_lines(p, x, y, lines)) return false;
    const int n = lines.count;

    // Twenty times the line height in drawing units; the divisions by 20 below take the factor out
    // again. Height 10 gives 276.
    const double line_height = 1.38 * double(a.height) * 20;
    double width = a.box_width;

    // A first line that names a drawing-information field is as wide as what
    // the field shows.
    if (n >= 1) {
        const std::string_view first = lines.line(1);
        const int matched = flowing_text_placeholder_row(first);
        if (matched >= 0) {
            QString shown;
            // Unless placeholders are resolved, the text shows the field's name itself. When they
            // are, rows below 34 show the cell in column 1 and later rows show today's date.
            if (state.display.resolve_placeholders != 1)
                shown = QString::fromUtf8(first.data(), qsizetype(first.size()));
            else if (matched < 34)
                shown = QString::fromStdString(drawing_info_cell(matched, 1));
            else
                shown = QDate::currentDate().toString(QStringLiteral("dd.MM.yyyy"));
            // An estimate of 0.6 line heights per character, not a measurement. With height 10,
            // five characters give 5 * 276 * 0.6 / 20 = 41.4. It replaces the box width for this
            // result only; the record keeps its own.
            width = double(shown.size()) * line_height * 0.6 / 20;
        }
    }

    // The first line counts 1.25 line heights and each further one a step scaled by the spacing.
    // Three lines of height 10 at spacing 100 give (552 + 345) / 20 = 44.85.
    const double height = (double(n - 1) * line_height / 100 * a.line_spacing + line_height * 1.25) / 20;
    corners = box_corners(x, y, a.angle, width, height);
    return true;
}

void set_flowing_text_width(int32_t p, int32_t width) {
    note_geometry_changed(p);
    if (Tfliestextdaten* r = record_of_kind<Tfliestextdaten>(p, kind_flowing_text)) r->box_width = float(width);
}

void update_flowing_text_object(int32_t p, const std::string& font_name, int line_count, double x, double y,
                                float width, float height, float angle, uint8_t alignment, TColor colour,
                                TColor second_colour, uint8_t gradient_code, uint8_t direction_3d, uint8_t depth_3d,
                                uint8_t line_spacing) {
    note_geometry_changed(p);
    Tfliestextdaten* r = record_of_kind<Tfliestextdaten>(p, kind_flowing_text);
    if (!r) return;
    const int n = std::clamp(line_count, 0, max_flowing_text_lines);
    r->x = x;
    r->y = y;
    r->take_lines(n, state.text.text_lines, state.text.text_line_styles);
    // The box width is the absolute value, while width below keeps its sign: -50 is stored as 50
    // and -50.
    r->box_width = std::fabs(width);
    r->alignment = alignment;
    r->font_name = font_name;
    r->height = height;
    r->width = width;
    r->angle = angle;
    r->colour = colour;
    r->second_colour = second_colour;
    r->gradient_code = gradient_code;
    r->direction_3d = direction_3d;
    r->depth_3d = depth_3d;
    r->line_spacing = line_spacing;
}

// ---- pictures

bool get_bitmap_corners(int32_t p, TPointD& a, TPointD& b, TPointD& c) {
    const TBitmapData* r = record_of_kind<TBitmapData>(p, kind_bitmap);
    if (!r) return false;
    a = r->corner_a;
    b = r->corner_b;
    c = r->corner_c;
    return true;
}

void set_bitmap_corners(int32_t p, TPointD a, TPointD b, TPointD c) {
    note_geometry_changed(p);
    if (TBitmapData* r = record_of_kind<TBitmapData>(p, kind_bitmap)) {
        r->corner_a = a;
        r->corner_b = b;
        r->corner_c = c;
    }
}

void set_bitmap_mode(int32_t p, uint8_t mode) {
    if (TBitmapData* r = record_of_kind<TBitmapData>(p, kind_bitmap)) r->mode = mode;
}

bool get_bitmap_image(int32_t p, QImage& image, uint8_t& mode) {
    // Not const, because decoding stores its result in the record although this is a read.
    TBitmapData* r = record_of_kind<TBitmapData>(p, kind_bitmap);
    if (!r) return false;
    // Data that is no picture (or too large a picture) is remembered as a
    // null image too, so that it is not decoded again on every paint.
    image = r->decoded.image(r->png_data);
    mode = r->mode;
    return true;
}

bool get_bitmap_object(int32_t p, QImage& image, TPointD& a, TPointD& b, TPointD& c, uint8_t& mode) {
    // Image and mode come first, then the corners. Both calls test the same position and kind, so
    // the outputs are either all set or all left alone.
    if (!get_bitmap_image(p, image, mode)) return false;
    return get_bitmap_corners(p, a, b, c);
}

bool get_bitmap_object_stream(int32_t p, std::string& png_data, TPointD& a, TPointD& b, TPointD& c,
                              uint8_t& mode) {
    const TBitmapData* r = record_of_kind<TBitmapData>(p, kind_bitmap);
    if (!r) return false;
    png_data = r->png_data;
    a = r->corner_a;
    b = r->corner_b;
    c = r->corner_c;
    mode = r->mode;
    return true;
}

void set_bitmap_image(int32_t p, const QImage& image) {
    TBitmapData* r = record_of_kind<TBitmapData>(p, kind_bitmap);
    if (!r) return;
    r->png_data = encode_png(image);
    // Must follow each change of png_data; otherwise get_bitmap_image would go on delivering the
    // picture decoded from the old data.
    r->decoded.clear();
}

// ---- metafiles

bool get_metafile_corners(int32_t p, TPointD& a, TPointD& b, TPointD& c) {
    const TMetafileData* r = record_of_kind<TMetafileData>(p, kind_metafile);
    if (!r) return false;
    a = r->corner_a;
    b = r->corner_b;
    c = r->corner_c;
    return true;
}

void set_metafile_corners(int32_t p, TPointD a, TPointD b, TPointD c) {
    note_geometry_changed(p);
    if (TMetafileData* r = record_of_kind<TMetafileData>(p, kind_metafile)) {
        r->corner_a = a;
        r->corner_b = b;
        r->corner_c = c;
    }
}

bool get_metafile_object(int32_t p, std::string& metafile_data, TPointD& a, TPointD& b, TPointD& c) {
    const TMetafileData* r = record_of_kind<TMetafileData>(p, kind_metafile);
    if (!r) return false;
    metafile_data = r->metafile_data;
    a = r->corner_a;
    b = r->corner_b;
    c = r->corner_c;
    return true;
}

int32_t copy_metafile_object(int32_t p) {
    std::string data;
    TPointD a, b, c;
    if (!get_metafile_object(p, data, a, b, c)) return 0;
    // The new object gets the current object attributes, not those of the source. The data is
    // already a separate copy, so moving it leaves the source intact.
    return add_metafile_object(current_object_attributes(), 0, std::move(data), a, b, c);
}

// ---- selection window

bool is_point_in_selection_window(double x, double y) {
    const TBox& w = state.selection.stretch_window;
    // A point on the border is outside: with a window from 0 to 10, x = 10 fails. A window whose
    // minimum is not below its maximum contains no point, so the corners must be in order.
    return w.min_x < x && x < w.max_x && w.min_y < y && y < w.max_y;
}

}  // namespace zk
