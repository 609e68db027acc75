/*
 * Turns geometry plus an attribute value into a stored object. Each add function first refuses
 * input it cannot use. Then create() takes a record slot and a position, links the two and hands
 * back the empty record to fill, so a refusal leaves the store as it was. Polygon, spline and
 * gradient read their points from the store's shared point buffer, and flowing text reads and
 * tidies the shared text lines, so the caller must fill those first. The undo step is not set on
 * the way: stamp_new_object does that afterwards with the returned position.
 */
#include "model/edits/creators.h"

#include <algorithm>
#include <cmath>

#include "model/geometry/view_transform.h"
#include "model/state/state.h"
#include "model/store/object_store.h"
#include "platform/codepage.h"
#include "platform/picture.h"

namespace zk {

namespace {

// Takes a slot and a position and puts a fresh record there.
template <class T>
std::pair<int32_t, T*> create(TObjectKind kind, int32_t start_slot = 1) {
    RecordTable<T>& table = record_table<T>();
    const int32_t slot = find_free_slot(table, start_slot);
    const int32_t pos = insert_position(kind);
    T& rec = table.emplace(slot);
    // From here on the position leads to its record. The slot counts only within the table of T,
    // so kind and T must belong together.
    store.object_record_index[size_t(pos)] = slot;
    // The pointer goes straight into the table, so the creators fill the record in place and need
    // no second look-up.
    return {pos, &rec};
}

// The shared body of the five line creators. They all store a TLineData record and differ only in
// the kind written at the position.
int32_t create_line(TObjectKind kind, NewObjectAttributes a, double x1, double y1, double x2, double y2) {
    // Appending many lines: start the slot search at the previous line's slot.
    int32_t start = 1;
    // The last object's slot is a useful hint only if that object is a plain line, since another
    // kind's index may belong to another table. With the last line in slot 500 the search begins
    // at 500 instead of 1.
    if (store.object_count >= 1 && get_object_kind(store.object_count) == kind_line)
        start = store.object_record_index[size_t(store.object_count)];
    // The attributes came by value, so a filled shape's style such as -2 becomes 1 in this record
    // only and the caller's copy keeps it.
    settle_line_style(a);
    auto [pos, rec] = create<TLineData>(kind_line, start);
    rec->x1 = x1;
    rec->y1 = y1;
    rec->x2 = x2;
    rec->y2 = y2;
    rec->colour = a.colour;
    rec->line_style = a.line_style;
    rec->pen = a.pen;
    rec->sub_layer = a.sub_layer;
    rec->layer = a.layer;
    // The position was inserted as a plain line; a wall, hatch or other variant gets its own kind
    // once the record is filled.
    if (kind != kind_line) set_object_kind(pos, kind);
    return pos;
}

// The buffer's first point_count points (drawing units) into a polygon record.
void fill_points_from_buffer(Tpolygondaten& rec, bool close_filled, int8_t line_style) {
    const int n = store.point_count;
    // One entry more than there are points leaves room for the closing point. Without a closing
    // point the spare entry stays unused, so readers must go by count and not by the size of the
    // arrays.
    rec.x.resize(size_t(n) + 1);
    rec.y.resize(size_t(n) + 1);
    rec.point_bytes.assign(size_t(n) + 1, 0);
    for (int i = 0; i < n; ++i) {
        rec.x[size_t(i)] = store.point_buffer_x[size_t(i)];
        rec.y[size_t(i)] = store.point_buffer_y[size_t(i)];
    }
    int count = n;
    // A filled outline (style below 1) must end where it starts. Three different points in style 0
    // give a count of 4, while five points whose last equals the first stay five. The test n > 0
    // protects the access to point n - 1.
    if (close_filled && n > 0 && line_style < 1 &&
        (rec.x[size_t(n - 1)] != rec.x[0] || rec.y[size_t(n - 1)] != rec.y[0])) {
        rec.x[size_t(n)] = rec.x[0];
        rec.y[size_t(n)] = rec.y[0];
        count = n + 1;
    }
    rec.count = uint16_t(count);
}

// Beyond this the normalisation's steps of 360 would be many.
constexpr float far_arc_angle = 1e6f;

// Separate from stamp_look for the records that take their colour from elsewhere or have none,
// such as gradients, texts and pictures.
void stamp_layers(auto& rec, const NewObjectAttributes& a) {
    rec.sub_layer = a.sub_layer;
    rec.layer = a.layer;
}

// Colour, style, pen and layers: what an outlined shape takes.
void stamp_look(auto& rec, const NewObjectAttributes& a) {
    rec.colour = a.colour;
    rec.line_style = a.line_style;
    rec.pen = a.pen;
    stamp_layers(rec, a);
}

}  // namespace

// Works in place and keeps the direction from start to end: 350 and 10 become 350 and 370. A
// negative start is left alone, so -90 and 90 stay as they are.
void normalise_arc_angles(float& s, float& e) {
    // An angle that is no finite number points nowhere: the whole turn.
    if (s == e || !std::isfinite(s) || !std::isfinite(e)) {
        s = 0;
        e = 360;
        return;
    }
    // The steps of 360 below would take long for far angles and never end
    // where adding 360 no longer changes a float (from about 8.6e9). Such
    // angles are first brought into one turn, keeping the span the steps
    // would leave: start within one turn of 0, end the start plus the span
    // taken into (0, 360] when it is longer, or into [0, 360) when the end
    // lies before the start.
    if (std::fabs(s) >= far_arc_angle || std::fabs(e) >= far_arc_angle) {
        // The span is taken in double before either angle is reduced, as it could not be recovered
        // afterwards. Angles 1000000 and 1000090 have span 90; the start reduces to 280, giving
        // 280 and 370.
        double span = double(e) - double(s);
        if (span > 360) {
            // A span of whole turns, such as 720, leaves the remainder 0 and would shrink to
            // nothing, so it is set to one full turn.
            span = std::fmod(span, 360.0);
            if (span == 0) span = 360;
        } else if (span < 0) {
            // fmod keeps the sign of its first argument: a span of -450 leaves -90, which becomes
            // 270.
            span = std::fmod(span, 360.0);
            if (span < 0) span += 360;
        }
        const double start = std::fmod(double(s), 360.0);
        s = float(start);
        e = float(start + span);
    }
    while (s > e) e += 360;
    // Both angles move together, which keeps the span. The loop ends as soon as the start is below
    // 360, so the end may stay beyond it: 400 and 750 become 40 and 390.
    while (s >= 360 && e >= 360) {
        s -= 360;
        e -= 360;
    }
    while (e - s > 360) e -= 360;
}

NewObjectAttributes current_object_attributes() {
    // The values follow the field order of NewObjectAttributes, layer before sub-layer. Both are
    // uint8_t, so swapping them would still compile.
    return {state.attributes.current_colour, state.attributes.current_line_style, state.attributes.current_pen,
            state.layers.current_layer, state.layers.current_sub_layer};
}

NewObjectAttributes current_line_attributes() {
    NewObjectAttributes a = current_object_attributes();
    settle_line_style(a);
    // The creators settle only their own copy of the style, so the change has to be written back
    // here to reach the next shape.
    state.attributes.current_line_style = a.line_style;
    return a;
}

void settle_line_style(NewObjectAttributes& attributes) {
    if (attributes.line_style <= 0) attributes.line_style = 1;
}

void settle_dimension_pens(TVermassOpt& d) {
    // Pens are unsigned, so the upper limit is the only test needed: 24 stays, 25 becomes 3.
    for (uint8_t* pen : {&d.line_pen, &d.ext_line_pen, &d.terminator_pen})
        if (*pen > 24) *pen = 3;
}

uint8_t encode_gradient_code(uint8_t gradient_type, bool hls, bool hue_other_way) {
    // Type 2 gives 2, with HLS 52, and 152 the other way about. Without HLS hue_other_way has no
    // effect. The three ranges stay apart only while the type is below 50.
    return uint8_t(gradient_type + (hls ? 50 : 0) + (hls && hue_other_way ? 100 : 0));
}

void stamp_new_object(int32_t position) {
    // Creators return 0 when they refuse, so their result can be passed on without a check.
    if (position <= 0) return;
    set_object_step(position, store.undo_step_current);
    // A new object has no earlier step. A deletion later keeps the object's step in this field, as
    // delete_layer_number does.
    set_object_prev_step(position, 0);
}

int32_t add_line_object(const NewObjectAttributes& attributes, double x1, double y1, double x2, double y2) {
    return create_line(kind_line, attributes, x1, y1, x2, y2);
}
int32_t add_wall_aux_line_object(const NewObjectAttributes& attributes, double x1, double y1, double x2, double y2) {
    return create_line(kind_wall_aux_line, attributes, x1, y1, x2, y2);
}
int32_t add_wall_line_object(const NewObjectAttributes& attributes, double x1, double y1, double x2, double y2) {
    return create_line(kind_wall_line, attributes, x1, y1, x2, y2);
}
int32_t add_hatch_line_object(const NewObjectAttributes& attributes, double x1, double y1, double x2, double y2) {
    return create_line(kind_hatch_line, attributes, x1, y1, x2, y2);
}
int32_t add_line_variant_object(const NewObjectAttributes& attributes, double x1, double y1, double x2, double y2) {
    return create_line(kind_line_variant, attributes, x1, y1, x2, y2);
}

int32_t add_arc_object(const NewObjectAttributes& attributes, double centre_x, double centre_y, double radius_x,
                       double radius_y, float start_angle, float end_angle, float rotation) {
    // A negative radius counts by its size. The zero test comes before create(), so a refused arc
    // takes up neither slot nor position.
    const double rx = std::fabs(radius_x);
    const double ry = std::fabs(radius_y);
    if (rx == 0 || ry == 0) return 0;
    normalise_arc_angles(start_angle, end_angle);
    auto [pos, rec] = create<tbogendaten>(kind_arc);
    rec->centre_x = centre_x;
    rec->centre_y = centre_y;
    rec->radius_x = rx;
    rec->radius_y = ry;
    rec->start_angle = start_angle;
    rec->end_angle = end_angle;
    rec->rotation = rotation;
    stamp_look(*rec, attributes);
    rec->transparency = 0;
    return pos;
}

int32_t add_polygon_object(const NewObjectAttributes& attributes) {
    if (store.point_count == 0) return 0;
    auto [pos, rec] = create<Tpolygondaten>(kind_polygon);
    fill_points_from_buffer(*rec, true, attributes.line_style);
    stamp_look(*rec, attributes);
    // The points are in the record now; emptying the buffer keeps them out of the next shape.
    store.point_count = 0;
    return pos;
}

int32_t add_spline_object(const NewObjectAttributes& attributes) {
    if (store.point_count == 0) return 0;
    auto [pos, rec] = create<Tpolygondaten>(kind_spline);
    // A spline gets no closing point, even in a filled style. The buffer is not emptied here, so
    // its points are still there after the call.
    fill_points_from_buffer(*rec, false, attributes.line_style);
    stamp_look(*rec, attributes);
    return pos;
}

int32_t add_gradient_object(const NewObjectAttributes& attributes, uint8_t gradient_type, TColor first_colour,
                            TColor second_colour, bool hls, bool hue_other_way) {
    if (store.point_count == 0) return 0;
    auto [pos, rec] = create<Tpolygondaten>(kind_gradient);
    fill_points_from_buffer(*rec, false, attributes.line_style);
    // Both colours come from the arguments, so only the layers are stamped; line style and pen
    // keep what the fresh record holds.
    rec->colour = first_colour;
    rec->second_colour = second_colour;
    rec->gradient_code = encode_gradient_code(gradient_type, hls, hue_other_way);
    stamp_layers(*rec, attributes);
    store.point_count = 0;
    return pos;
}

// Nothing is refused here: even four equal points make an object.
int32_t add_bezier_object(const NewObjectAttributes& attributes, TPointD p1, TPointD p2, TPointD p3, TPointD p4) {
    auto [pos, rec] = create<Tbezierdaten>(kind_bezier);
    rec->p[0] = p1;
    rec->p[1] = p2;
    rec->p[2] = p3;
    rec->p[3] = p4;
    stamp_look(*rec, attributes);
    return pos;
}

int32_t add_dimension_object(const NewObjectAttributes& attributes, const TVermassOpt& settings,
                             const DimensionNumber& number, uint8_t dimension_kind, TPointD p1, TPointD p2, TPointD p3,
                             TPointD p4, TPointD p5) {
    if (p1 == p2) return 0;
    auto [pos, rec] = create<tmessdaten>(kind_dimension);
    rec->p1 = p1;
    rec->p2 = p2;
    rec->p3 = p3;
    rec->p4 = p4;
    rec->measure_value = number.measured_value;
    // A zero in either coordinate means automatic placement and is stored as (0, 0), so (0, 12)
    // and (12, 0) end up the same.
    rec->text_offset = (p5.x == 0 || p5.y == 0) ? TPointD{0, 0} : p5;
    rec->dimension_kind = dimension_kind;
    rec->colour = attributes.colour;
    stamp_layers(*rec, attributes);
    rec->number_text = number.text;

    // Pens are settled in a copy, as the caller's settings are const and may serve further
    // dimensions.
    TVermassOpt d = settings;
    settle_dimension_pens(d);
    rec->upper_tolerance = d.upper_tolerance;
    rec->lower_tolerance = d.lower_tolerance;
    rec->terminator_kind = d.terminator_kind;
    rec->text_position = d.text_position;
    rec->font_name = d.font_name;
    rec->text_height = d.text_height;
    rec->tolerance_text_height = d.tolerance_text_height;
    rec->number_format = d.number_format;
    rec->line_pen = d.line_pen;
    rec->ext_line_pen = d.ext_line_pen;
    rec->terminator_size = d.terminator_size;
    rec->terminator_pen = d.terminator_pen;
    rec->line_overshoot = d.line_overshoot;
    rec->ext_line_overshoot = d.ext_line_overshoot;
    rec->filled_terminators = d.filled_terminators;
    rec->radius_prefix = d.radius_prefix;
    rec->diameter_d_prefix = d.diameter_d_prefix;
    rec->m_prefix = d.m_prefix;
    rec->diameter_sign = d.diameter_sign;
    rec->show_unit = d.show_unit;
    rec->degree_sign = d.degree_sign;
    rec->plus_minus_sign = d.plus_minus_sign;
    rec->tolerance_not_raised = d.tolerance_not_raised;
    rec->approx_sign = d.approx_sign;
    rec->decimal_imperial = d.decimal_imperial;
    // For a settings length of 5 and an offset of 7 the record gets 12. The settings keep 5, so
    // the caller must pass the full offset for each dimension of a series.
    rec->ext_line_length =
        number.ext_line_offset == 0 ? d.ext_line_length : float(d.ext_line_length + number.ext_line_offset);
    return pos;
}

int32_t add_text_object(const NewObjectAttributes& attributes, const std::string& text, const std::string& font_name,
                        double x, double y, float height, float second_size, float angle, const TextStyleBytes& style) {
    auto [pos, rec] = create<Ttextdaten>(kind_text);
    rec->x = x;
    rec->y = y;
    rec->text = text;
    rec->font_name = font_name;
    rec->height = height;
    rec->second_size = second_size;
    rec->angle = angle;
    rec->bold = style.bold;
    rec->italic = style.italic;
    rec->underline = style.underline;
    // Copies all three extra bytes, so style_extra in the record must have room for at least
    // three.
    std::copy(std::begin(style.extra), std::end(style.extra), rec->style_extra);
    rec->colour = attributes.colour;
    stamp_layers(*rec, attributes);
    return pos;
}

int32_t add_flowing_text_object(const NewObjectAttributes& attributes, const std::string& font_name, int line_count,
                                double x, double y, float width, float height, float angle, uint8_t alignment,
                                TColor second_colour, uint8_t gradient_code, uint8_t direction_3d, uint8_t depth_3d,
                                uint8_t line_spacing) {
    // A negative count gives a text without lines, and a count beyond the limit is cut to it.
    // Lines are numbered from 1.
    const int n = std::clamp(line_count, 0, max_flowing_text_lines);
    auto [pos, rec] = create<Tfliestextdaten>(kind_flowing_text);
    for (int k = 1; k <= n; ++k) {
        // These are references into the shared buffer: the tidying below changes the buffer
        // itself, and the caller finds it changed afterwards.
        std::string& line = state.text.text_lines[size_t(k)];
        std::string& style = state.text.text_line_styles[size_t(k)];
        // A stored line break (CR) is taken out of the line and its style digit
        // with it (one digit per character).
        const size_t cr = line.find('\r');
        if (cr != std::string::npos && cr + 1 == line.size()) {
            line.pop_back();
            if (!style.empty()) style.pop_back();
        } else if (cr != std::string::npos) {
            // The CR is found by byte but styles count characters, so its character index is
            // needed, and before the erase. In a line with ä, CR and b the CR is at byte 2 but
            // character 1, so style digit 1 goes.
            const size_t at = utf8_character_count(line, cr);
            line.erase(cr, 1);
            if (at < style.size()) style.erase(at, 1);
        }
        // Afterwards there is exactly one digit per character: five characters with style 11 get
        // 11000, and surplus digits are cut off.
        const size_t chars = utf8_character_count(line);
        if (style.size() > chars)
            style.resize(chars);
        else
            style.append(chars - style.size(), '0');
    }
    // Must follow the loop, so that the record receives lines and styles of matching length.
    rec->take_lines(n, state.text.text_lines, state.text.text_line_styles);
    rec->x = x;
    rec->y = y;
    // The box takes the size of the width while the width field keeps its sign: -80 is stored as
    // 80 and -80.
    rec->box_width = std::fabs(width);
    rec->width = width;
    rec->height = height;
    rec->angle = angle;
    rec->alignment = alignment;
    rec->font_name = font_name;
    rec->colour = attributes.colour;
    rec->second_colour = second_colour;
    rec->gradient_code = gradient_code;
    rec->direction_3d = direction_3d;
    rec->depth_3d = depth_3d;
    rec->line_spacing = line_spacing;
    stamp_layers(*rec, attributes);
    return pos;
}

namespace {

void place_corners(auto& rec, TPointD a, TPointD b, TPointD c) {
    rec.corner_a = a;
    rec.corner_b = b;
    rec.corner_c = c;
}

}  // namespace

int32_t add_bitmap_object(const NewObjectAttributes& attributes, int32_t reserved, const QImage& image, TPointD a,
                          TPointD b, TPointD c, uint8_t mode) {
    // An image is encoded to PNG first and then takes the same way as ready data, so both kinds of
    // call fill the record alike.
    return add_bitmap_object_from_stream(attributes, reserved, encode_png(image), a, b, c, mode);
}

int32_t add_bitmap_object_from_stream(const NewObjectAttributes& attributes, int32_t reserved, std::string png_data,
                                      TPointD a, TPointD b, TPointD c, uint8_t mode) {
    auto [pos, rec] = create<TBitmapData>(kind_bitmap);
    rec->reserved = reserved;
    rec->png_data = std::move(png_data);
    // Only the PNG data is stored at creation; the decoded copy starts out empty.
    rec->decoded.clear();
    rec->mode = mode;
    place_corners(*rec, a, b, c);
    stamp_layers(*rec, attributes);
    return pos;
}

int32_t add_metafile_object(const NewObjectAttributes& attributes, int32_t reserved, std::string metafile_data,
                            TPointD a, TPointD b, TPointD c) {
    auto [pos, rec] = create<TMetafileData>(kind_metafile);
    rec->reserved = reserved;
    // The data goes in as given, without being decoded or checked, so empty data makes an object
    // too.
    rec->metafile_data = std::move(metafile_data);
    place_corners(*rec, a, b, c);
    stamp_layers(*rec, attributes);
    return pos;
}

}  // namespace zk
