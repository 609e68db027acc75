// Every object kind in every record form: written, read back, compared field by field.

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <type_traits>

#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include "file_test_support.h"
#include "files/drawing_reader.h"
#include "files/drawing_writer.h"
#include "model/edits/creators.h"
#include "model/edits/undo.h"
#include "model/store/attributes.h"
#include "model/store/groups.h"
#include "platform/message.h"
#include "platform/picture.h"
#include "platform/recording_canvas.h"
#include "render/text_rendering.h"
#include "view_lines.h"

namespace zk {
namespace {

// Builds drawings in the global store and state, encodes them to bytes, reads those back and
// checks what arrives. Each entry of a case list pairs a function that creates objects with the
// tag their first record must carry. One parameterised test runs each case alone, and another puts
// them all into one drawing to compare the saved file with the bytes made in memory. For the field
// checks, the written store is moved aside before the reader fills a fresh one. This constant
// marks the origins record, so a test looking for a tag must set it as user_origin_x before
// encoding.
constexpr double origin_probe = 1234.0625;

// The tag of the first object record: after the origins record, past the state records.
uint8_t first_object_tag(const std::string& bytes) {
    // The probe is the tag 'n' followed by the eight bytes of origin_probe as they lie in memory,
    // so the search needs the writer to store the double in that same byte order. If the probe is
    // not found the result is 0, a tag no case expects.
    std::string probe(1, 'n');
    probe.append(reinterpret_cast<const char*>(&origin_probe), 8);
    const size_t at = bytes.find(probe);
    if (at == std::string::npos) return 0;
    // The origins record takes 44 bytes counted from its tag. After it, 'C' is skipped with four
    // bytes of value and the other state tags with one: a 'C' at 100 and a 'P' at 105 put the
    // answer at 107. If the bytes run out, at() throws and the test fails instead of reading past
    // the end.
    size_t p = at + 44;
    for (;;) {
        const uint8_t t = uint8_t(bytes.at(p));
        if (t == 'C')
            p += 5;
        else if (t == 'N' || t == 'H' || t == 'E' || t == 'P' || t == 'S')
            p += 2;
        else
            return t;
    }
}

std::string png_picture(int w, int h) {
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(qRgb(10, 200, 30));
    return encode_png(image, 9);
}

// A Windows metafile header and its end record.
std::string small_metafile() {
    // Sizes in this format count 16-bit words. The header is 18 bytes, hence the 9; the end record
    // is 6 bytes, hence the 3, which is also the largest record size. Together they make the 12
    // words given as the file size, so adding a record means changing that total too.
    ByteWriter out;
    out.u16(1);
    out.u16(9);
    out.u16(0x0300);
    out.u32(12);
    out.u16(0);
    out.u32(3);
    out.u16(0);
    out.u32(3);
    out.u16(0);
    return out.bytes;
}

// The arguments steer which record form the writer picks: with no hatch, border or texture an arc,
// polygon or spline goes out in its short form, and any one of them forces the long one.
// Transparency is set in both, so the short form has to carry it as well.
void set_extras(int32_t p, const char* hatch, uint8_t border, int16_t texture) {
    if (hatch) set_shape_hatch(p, hatch);
    set_shape_border_flag(p, border);
    // The short form carries no border colour: it matters only with a border.
    if (hatch || border || texture) set_shape_border_colour(p, 0x123456);
    if (texture) set_shape_texture(p, texture, 40);
    set_shape_transparency(p, 77);
}

// The tag is the expected first byte of the record for the first object that make creates. A case
// that creates several objects, such as the group, has only its first tag checked.
struct Case {
    const char* name;
    uint8_t tag;
    std::function<void()> make;  // creates the objects at the current step
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of Case.
// Without it a failing test would show its parameter as raw bytes.
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

// Where a kind has two forms, the geometry or the extras decide between them. Picture corners
// (10,5), (50,5), (10,30) line up with the axes and expect 'I', while (10.4,5.2), (50,4.8),
// (9.6,30) are slightly turned and expect 0xD6. Line-like kinds start as plain lines and have
// their kind changed afterwards, since they share the line record.
std::vector<Case> cases() {
    auto points = [](int n) {
        // The buffer is emptied first so that points from an earlier case do not join this shape.
        // The values are exact in binary, which lets them be compared without a tolerance: the
        // first two points are (10.5, 20.125) and (13.75, 25.625).
        store.point_count = 0;
        for (int i = 0; i < n; ++i) point_buffer_append(10.5 + i * 3.25, 20.125 - i * 1.5 + (i % 2) * 7);
    };
    return {
        {"line", 'L', [] { test::add_view_line(0x00FF00, 1.5, 2.25, 300.125, -4.5); }},
        {"hatch_line", 'R', [] { set_object_kind(test::add_view_line(7, 1, 2, 3, 4), kind_hatch_line); }},
        {"wall_line", 'W', [] { set_object_kind(test::add_view_line(7, 1, 2, 3, 4), kind_wall_line); }},
        {"wall_aux_line", 'O', [] { set_object_kind(test::add_view_line(7, 1, 2, 3, 4), kind_wall_aux_line); }},
        {"arc_short", 'B', [] { set_extras(test::add_view_arc(9, 100, 120, 30, 20, 15, 290, 12.5f), nullptr, 0, 0); }},
        {"arc_hatch", 'b',
         [] {
             // add_view_arc has no argument for the line style, so the shared attribute is changed
             // before the call. It stays changed afterwards.
             state.attributes.current_line_style = -103;
             set_extras(test::add_view_arc(9, 100, 120, 30, 20, 0, 360, 0), "Windows-Standard 1", 0, 0);
         }},
        {"arc_border", 'b', [] { set_extras(test::add_view_arc(9, 100, 120, 30, 30, 0, 360, 0), nullptr, 1, 0); }},
        {"arc_texture", 'b',
         [] {
             state.attributes.current_line_style = -2;
             set_extras(test::add_view_arc(9, 100, 120, 30, 30, 0, 360, 0), nullptr, 0, 2);
         }},
        {"polygon_short", 'F', [&] {
             points(5);
             set_extras(test::add_view_polygon(), nullptr, 0, 0);
         }},
        {"polygon_long", 'f', [&] {
             state.attributes.current_line_style = -105;
             points(7);
             set_extras(test::add_view_polygon(), "Kreuz", 1, 1);
         }},
        {"spline_short", 'A', [&] {
             points(6);
             test::add_view_spline();
         }},
        {"spline_long", 'a', [&] {
             points(4);
             set_extras(test::add_view_spline(), nullptr, 1, 0);
         }},
        {"bezier_short", 'K', [] { test::add_view_bezier(5, {1, 2}, {3, 4.5}, {5, 6}, {7.25, 8}); }},
        {"bezier_long", 'k', [] {
             state.attributes.current_line_style = -4;
             set_extras(test::add_view_bezier(5, {1, 2}, {3, 4.5}, {5, 6}, {7.25, 8}), nullptr, 0, 3);
         }},
        {"gradient", 'V', [&] {
             points(4);
             set_shape_transparency(test::add_view_gradient(5, 0x0000FF, 0xFF0000, true, true), 30);
         }},
        {"text", 'T', [] {
             // The three extra bytes differ from one another, so a swapped order would show in the
             // comparison.
             TextStyleBytes style{1, 0, 1, {4, 5, 6}};
             test::add_view_text("Größe 3 m²", "Times New Roman", 50.5, 60.25, 3.5f, 1.25f, 30, style, 0x808080);
         }},
        {"flowing_text", 'd', [] {
             state.text.text_lines[1] = "Erste Zeile";
             // Lines and styles are indexed from 1, and a style string has one character for each
             // byte of its line: 11 for this one.
             state.text.text_line_styles[1] = "11110000000";
             state.text.text_lines[2] = "Zweite äöü";
             // The length is taken from the string because umlauts need two bytes each in UTF-8:
             // ten characters, but 13 bytes and so 13 style characters.
             state.text.text_line_styles[2] = std::string(std::string("Zweite äöü").size(), '2');
             test::add_view_flowing_text("Arial", 2, 70, 80, 55.5f, 5, 15, 1, 0x102030, 0x405060, 151, 3, 20, 120);
         }},
        {"group", 'G', [] {
             // insert_group_start takes no arguments, so the box and name must be in the state
             // before it is called. The line created inside the group runs from corner to corner
             // of this box.
             state.selection.selection_box = TBox{1, 2, 30, 40};
             state.attributes.next_group_name = "Tür";
             insert_group_start();
             stamp_new_object(store.object_count);
             stamp_new_object(test::add_view_line(1, 1, 2, 30, 40));
             insert_group_end();
         }},
        {"picture_axis_parallel", 'I',
         [] { test::add_view_bitmap_from_stream(0, png_picture(4, 3), {10, 5}, {50, 5}, {10, 30}, 1); }},
        {"picture_free", 0xD6,
         [] { test::add_view_bitmap_from_stream(0, png_picture(2, 2), {10.4, 5.2}, {50, 4.8}, {9.6, 30}, 0); }},
        {"metafile_axis_parallel", 'J', [] { test::add_view_metafile(0, small_metafile(), {1, 2}, {21, 2}, {1, 12}); }},
        {"metafile_free", 'j', [] { test::add_view_metafile(0, small_metafile(), {1, 2}, {21, 3}, {0, 12}); }},
        {"dimension", 0xE4, [] {
             // The settings are changed through a reference to the shared state, so they outlast
             // this case. The three pens get different numbers so that a mix-up between them would
             // be noticed.
             TVermassOpt& d = state.attributes.dimension_settings;
             d.line_pen = 5;
             d.ext_line_pen = 6;
             d.terminator_pen = 7;
             d.m_prefix = 1;
             d.filled_terminators = 1;
             d.decimal_imperial = 1;
             d.approx_sign = 1;
             d.upper_tolerance = "+0,1";
             d.lower_tolerance = "-0,2";
             d.font_name = "Courier New";
             state.tool.measure_text = "1250";
             test::add_view_dimension(2, 0x0000FF, {10, 10}, {60, 10}, {10, 20}, {60, 20}, {35, 25});
             // Cleared again so that the text does not reach objects created later, which matters
             // when all cases run in one drawing.
             state.tool.measure_text.clear();
         }},
    };
}

// ---- field comparisons

void expect_same(const TLineData& a, const TLineData& b) {
    // These overloads compare doubles exactly, with no tolerance: a coordinate must come back as
    // the same value it had in the store.
    EXPECT_EQ(a.x1, b.x1);
    EXPECT_EQ(a.y1, b.y1);
    EXPECT_EQ(a.x2, b.x2);
    EXPECT_EQ(a.y2, b.y2);
    EXPECT_EQ(a.colour, b.colour);
    EXPECT_EQ(a.line_style, b.line_style);
    EXPECT_EQ(a.pen, b.pen);
    EXPECT_EQ(a.layer, b.layer);
    EXPECT_EQ(a.sub_layer, b.sub_layer);
}

// Works for any record type that has these field names; arcs, polygons and Bézier curves use it.
template <class T>
void expect_same_extras(const T& a, const T& b) {
    EXPECT_EQ(a.hatch_name, b.hatch_name);
    EXPECT_EQ(a.border, b.border);
    EXPECT_EQ(a.border_colour, b.border_colour);
    EXPECT_EQ(a.texture, b.texture);
    // A percent of 0 means 100.
    EXPECT_EQ(a.texture_percent == 0 ? 100 : a.texture_percent, b.texture_percent == 0 ? 100 : b.texture_percent);
    EXPECT_EQ(a.transparency, b.transparency);
}

void expect_same(const tbogendaten& a, const tbogendaten& b) {
    EXPECT_EQ(a.centre_x, b.centre_x);
    EXPECT_EQ(a.centre_y, b.centre_y);
    EXPECT_EQ(a.radius_x, b.radius_x);
    EXPECT_EQ(a.radius_y, b.radius_y);
    EXPECT_EQ(a.start_angle, b.start_angle);
    EXPECT_EQ(a.end_angle, b.end_angle);
    EXPECT_EQ(a.rotation, b.rotation);
    EXPECT_EQ(a.line_style, b.line_style);
    EXPECT_EQ(a.pen, b.pen);
    EXPECT_EQ(a.colour, b.colour);
    EXPECT_EQ(a.layer, b.layer);
    EXPECT_EQ(a.sub_layer, b.sub_layer);
    expect_same_extras(a, b);
}

void expect_same(const Tpolygondaten& a, const Tpolygondaten& b) {
    // An ASSERT leaves only this function, which is enough to keep the loop from indexing past the
    // shorter point list.
    ASSERT_EQ(a.count, b.count);
    for (size_t i = 0; i < a.count; ++i) {
        EXPECT_EQ(a.x[i], b.x[i]);
        EXPECT_EQ(a.y[i], b.y[i]);
    }
    EXPECT_EQ(a.colour, b.colour);
    EXPECT_EQ(a.second_colour, b.second_colour);
    EXPECT_EQ(a.gradient_code, b.gradient_code);
    EXPECT_EQ(a.line_style, b.line_style);
    EXPECT_EQ(a.pen, b.pen);
    EXPECT_EQ(a.layer, b.layer);
    EXPECT_EQ(a.sub_layer, b.sub_layer);
    expect_same_extras(a, b);
}

void expect_same(const Tbezierdaten& a, const Tbezierdaten& b) {
    for (int i = 0; i < 4; ++i) EXPECT_EQ(a.p[i], b.p[i]);
    EXPECT_EQ(a.line_style, b.line_style);
    EXPECT_EQ(a.pen, b.pen);
    EXPECT_EQ(a.colour, b.colour);
    EXPECT_EQ(a.layer, b.layer);
    expect_same_extras(a, b);
}

void expect_same(const tmessdaten& a, const tmessdaten& b) {
    EXPECT_EQ(a.p1, b.p1);
    EXPECT_EQ(a.p2, b.p2);
    EXPECT_EQ(a.p3, b.p3);
    EXPECT_EQ(a.p4, b.p4);
    EXPECT_EQ(a.text_offset, b.text_offset);
    EXPECT_EQ(a.dimension_kind, b.dimension_kind);
    EXPECT_EQ(a.colour, b.colour);
    EXPECT_EQ(a.layer, b.layer);
    EXPECT_EQ(a.number_text, b.number_text);
    EXPECT_EQ(a.upper_tolerance, b.upper_tolerance);
    EXPECT_EQ(a.lower_tolerance, b.lower_tolerance);
    EXPECT_EQ(a.terminator_kind, b.terminator_kind);
    EXPECT_EQ(a.text_position, b.text_position);
    EXPECT_EQ(a.font_name, b.font_name);
    EXPECT_EQ(a.text_height, b.text_height);
    EXPECT_EQ(a.tolerance_text_height, b.tolerance_text_height);
    EXPECT_EQ(a.number_format, b.number_format);
    EXPECT_EQ(a.line_pen, b.line_pen);
    EXPECT_EQ(a.ext_line_pen, b.ext_line_pen);
    EXPECT_EQ(a.terminator_size, b.terminator_size);
    EXPECT_EQ(a.terminator_pen, b.terminator_pen);
    EXPECT_EQ(a.line_overshoot, b.line_overshoot);
    EXPECT_EQ(a.ext_line_overshoot, b.ext_line_overshoot);
    EXPECT_EQ(a.ext_line_length, b.ext_line_length);
    // The eleven flags are gathered into byte arrays and checked together. A failure therefore
    // says that some flag differs, not which one, and a new flag has to be added at the same place
    // in both arrays.
    const uint8_t sa[] = {a.filled_terminators, a.radius_prefix, a.diameter_d_prefix, a.m_prefix, a.diameter_sign,
                          a.show_unit, a.degree_sign, a.plus_minus_sign, a.tolerance_not_raised, a.approx_sign,
                          a.decimal_imperial};
    const uint8_t sb[] = {b.filled_terminators, b.radius_prefix, b.diameter_d_prefix, b.m_prefix, b.diameter_sign,
                          b.show_unit, b.degree_sign, b.plus_minus_sign, b.tolerance_not_raised, b.approx_sign,
                          b.decimal_imperial};
    EXPECT_EQ(0, std::memcmp(sa, sb, sizeof sa));
}

void expect_same(const tgruppendaten& a, const tgruppendaten& b) {
    EXPECT_EQ(a.min_x, b.min_x);
    EXPECT_EQ(a.min_y, b.min_y);
    EXPECT_EQ(a.max_x, b.max_x);
    EXPECT_EQ(a.max_y, b.max_y);
    EXPECT_EQ(a.name, b.name);
    EXPECT_EQ(a.layer, b.layer);
}

void expect_same(const Ttextdaten& a, const Ttextdaten& b) {
    EXPECT_EQ(a.x, b.x);
    EXPECT_EQ(a.y, b.y);
    EXPECT_EQ(a.text, b.text);
    EXPECT_EQ(a.font_name, b.font_name);
    EXPECT_EQ(a.height, b.height);
    EXPECT_EQ(a.second_size, b.second_size);
    EXPECT_EQ(a.angle, b.angle);
    EXPECT_EQ(a.bold, b.bold);
    EXPECT_EQ(a.italic, b.italic);
    EXPECT_EQ(a.underline, b.underline);
    EXPECT_EQ(0, std::memcmp(a.style_extra, b.style_extra, 3));
    EXPECT_EQ(a.colour, b.colour);
    EXPECT_EQ(a.layer, b.layer);
}

void expect_same(const Tfliestextdaten& a, const Tfliestextdaten& b) {
    EXPECT_EQ(a.x, b.x);
    EXPECT_EQ(a.y, b.y);
    ASSERT_EQ(a.count, b.count);
    // Counts from 1 up to and including count, matching the way the text lines are filled; entry 0
    // is not compared.
    for (size_t k = 1; k <= a.count; ++k) {
        EXPECT_EQ(a.lines[k], b.lines[k]);
        EXPECT_EQ(a.styles[k], b.styles[k]);
    }
    EXPECT_EQ(a.box_width, b.box_width);
    EXPECT_EQ(a.alignment, b.alignment);
    EXPECT_EQ(a.font_name, b.font_name);
    EXPECT_EQ(a.height, b.height);
    EXPECT_EQ(a.angle, b.angle);
    EXPECT_EQ(a.colour, b.colour);
    EXPECT_EQ(a.second_colour, b.second_colour);
    EXPECT_EQ(a.gradient_code, b.gradient_code);
    EXPECT_EQ(a.direction_3d, b.direction_3d);
    EXPECT_EQ(a.depth_3d, b.depth_3d);
    EXPECT_EQ(a.line_spacing, b.line_spacing);
    EXPECT_EQ(a.layer, b.layer);
}

template <class P>
void expect_same_corners(const P& a, const P& b) {
    EXPECT_EQ(a.corner_a, b.corner_a);
    EXPECT_EQ(a.corner_b, b.corner_b);
    EXPECT_EQ(a.corner_c, b.corner_c);
    EXPECT_EQ(a.layer, b.layer);
    EXPECT_EQ(a.sub_layer, b.sub_layer);
}
void expect_same(const TBitmapData& a, const TBitmapData& b) {
    expect_same_corners(a, b);
    // The encoded bytes are compared, not the pixels, so a picture that was decoded and encoded
    // again on the way could fail even if it looked the same.
    EXPECT_EQ(a.png_data, b.png_data);
    EXPECT_EQ(a.mode, b.mode);
}
void expect_same(const TMetafileData& a, const TMetafileData& b) {
    expect_same_corners(a, b);
    EXPECT_EQ(a.metafile_data, b.metafile_data);
}

// Each branch returns a different table type, which only works because if constexpr drops the
// branches not taken. The last branch catches whatever type is left, so a new record type needs
// its own branch here; without one the return type does not match and the code does not compile.
template <class T>
RecordTable<T>& table_in(ObjectStore& s) {
    if constexpr (std::is_same_v<T, TLineData>) return s.line_records;
    else if constexpr (std::is_same_v<T, tbogendaten>) return s.arc_records;
    else if constexpr (std::is_same_v<T, Tpolygondaten>) return s.polygon_records;
    else if constexpr (std::is_same_v<T, Tbezierdaten>) return s.bezier_records;
    else if constexpr (std::is_same_v<T, tmessdaten>) return s.dimension_records;
    else if constexpr (std::is_same_v<T, tgruppendaten>) return s.group_records;
    else if constexpr (std::is_same_v<T, Ttextdaten>) return s.text_records;
    else if constexpr (std::is_same_v<T, Tfliestextdaten>) return s.flowing_text_records;
    else if constexpr (std::is_same_v<T, TBitmapData>) return s.bitmap_records;
    else return s.metafile_records;
}

// The record at p of the written store `old` and of the store read back.
template <class T>
void compare_record(ObjectStore& old, int32_t p) {
    // The two sides are looked up differently: the old store is passed in and indexed by hand,
    // while record_at reads the global store, which by now holds the drawing read back.
    const T* a = table_in<T>(old).get(old.object_record_index[size_t(p)]);
    const T* b = record_at<T>(p);
    ASSERT_TRUE(a && b);
    expect_same(*a, *b);
}

void compare_object(ObjectStore& old, int32_t p) {
    // The kind has to agree before anything else, since it selects the record type for both sides.
    // Kinds not listed in the switch get no field comparison, only the checks on kind, fixed flag
    // and being live.
    ASSERT_EQ(old.object_kinds[size_t(p)], get_object_kind(p)) << "position " << p;
    EXPECT_EQ(old.object_fixed[size_t(p)], store.object_fixed[size_t(p)]);
    EXPECT_TRUE(is_object_live(p));
    switch (get_object_kind(p)) {
        case kind_line:
        case kind_hatch_line:
        case kind_wall_line:
        case kind_wall_aux_line: compare_record<TLineData>(old, p); break;
        case kind_arc: compare_record<tbogendaten>(old, p); break;
        case kind_polygon:
        case kind_spline:
        case kind_gradient: compare_record<Tpolygondaten>(old, p); break;
        case kind_bezier: compare_record<Tbezierdaten>(old, p); break;
        case kind_dimension: compare_record<tmessdaten>(old, p); break;
        case kind_group_start: compare_record<tgruppendaten>(old, p); break;
        case kind_text: compare_record<Ttextdaten>(old, p); break;
        case kind_flowing_text: compare_record<Tfliestextdaten>(old, p); break;
        case kind_bitmap: compare_record<TBitmapData>(old, p); break;
        case kind_metafile: compare_record<TMetafileData>(old, p); break;
        default: break;
    }
}

class DrawingRoundTrip : public ::testing::TestWithParam<Case> {};

TEST_P(DrawingRoundTrip, ReadsBackWhatWasWritten) {
    test::fresh_drawing();
    // Must be set before encoding, or first_object_tag finds no origins record and returns 0.
    state.sheet.user_origin_x = origin_probe;
    state.attributes.current_colour = 0x0A0B0C;
    state.attributes.current_pen = 4;
    state.attributes.current_line_style = 3;
    // Names, pictures and texture_count describe the same three textures and have to agree. The
    // cases with a texture refer to numbers 1 to 3.
    state.document.texture_names = {"a.png", "b.jpg", "c.png"};
    for (int i = 0; i < 3; ++i) {
        QImage t(8, 8, QImage::Format_RGB32);
        t.fill(qRgb(i * 40, 0, 0));
        state.document.texture_pictures.push_back(t);
    }
    state.document.texture_count = 3;
    begin_undo_step();
    GetParam().make();
    for (int32_t p = 1; p <= store.object_count; ++p) stamp_new_object(p);
    // Only the first object is fixed, so in a case with several objects the flag must also come
    // back unset on the others.
    set_object_fixed(1, 1);

    // Starts at -1 so that the check for 0 passes only if encode_drawing really sets it.
    int failed = -1;
    const std::string bytes = encode_drawing(failed);
    EXPECT_EQ(failed, 0);
    EXPECT_EQ(first_object_tag(bytes), GetParam().tag);

    // The reader fills the global store, so the written one is moved out to keep it for
    // comparison. The count is taken from the moved copy, and fresh_drawing must run before the
    // global store is used again.
    ObjectStore old = std::move(store);
    const int32_t written = old.object_count;
    test::fresh_drawing();
    ASSERT_TRUE(read_drawing_bytes(bytes));
    // Checked before the loop so that each position compared exists in both stores.
    ASSERT_EQ(store.object_count, written);
    for (int32_t p = 1; p <= written; ++p) compare_object(old, p);
    EXPECT_EQ(state.document.texture_count, 3);
    EXPECT_TRUE(take_shown_messages().empty());
}

// The case names become part of the test names, so each must be unique and use only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(EveryRecordForm, DrawingRoundTrip, ::testing::ValuesIn(cases()),
                         [](const auto& info) { return std::string(info.param.name); });


// A file saved with its preview drawn while the records are written holds
// the bytes of the same drawing written part after part: every kind, its
// preview, the group names and flowing-text lines read beside the drawing.
TEST(DrawingRoundTripOf, TheFileSavedBesideItsPreviewIsTheDrawingWrittenInOrder) {
    test::fresh_drawing();
    state.sheet.sheet_origin_x = 0;
    state.sheet.sheet_origin_y = 0;
    state.layers.layer_display_mode = 1;  // every layer and sub-layer shown
    state.layers.sub_layer_display_modes[1] = 1;
    state.sheet.user_origin_x = origin_probe;
    begin_undo_step();
    // The cases run one after another in the same state, so settings changed by one, such as the
    // line style, are still in force for those after it.
    for (const Case& c : cases()) c.make();
    for (int32_t p = 1; p <= store.object_count; ++p) stamp_new_object(p);
    state.ops.skip_preview_picture = 0;
    int failed = -1;
    const std::string in_order = encode_drawing(failed);
    EXPECT_EQ(failed, 0);
    // The preview is expected as a complete BMP at a fixed place in the file. If anything written
    // before it changes length, this cut no longer starts at the picture and the load fails.
    const QImage preview = QImage::fromData(QByteArray::fromStdString(in_order.substr(213, 84726)), "BMP");
    ASSERT_FALSE(preview.isNull());
    // Counts pixels that are not pure white, to rule out a preview that loads but is blank. Two
    // empty previews would otherwise pass the byte comparison below.
    int drawn = 0;
    for (int y = 0; y < preview.height(); ++y)
        for (int x = 0; x < preview.width(); ++x) drawn += preview.pixel(x, y) != qRgb(255, 255, 255);
    EXPECT_GT(drawn, 50);

    QTemporaryDir dir;
    const std::string path = dir.filePath("plan.zkz").toStdString();
    ASSERT_TRUE(write_drawing_file(path));
    // Declared after the temporary folder, so it is closed before the folder is removed.
    QFile file(QString::fromStdString(path));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray saved = file.readAll();
    // Compared inside EXPECT_TRUE so that a mismatch does not print both files in full. The size
    // is passed because the bytes contain zeros.
    EXPECT_TRUE(std::string(saved.constData(), size_t(saved.size())) == in_order);
    EXPECT_TRUE(take_shown_messages().empty());
    EXPECT_FALSE(state.ops.file_io_active);
}

// A line of kind 15 is a line in every respect: it is saved as one and comes
// back as one.
TEST(DrawingRoundTripOf, LineVariantComesBackAsALine) {
    test::fresh_drawing();
    state.sheet.user_origin_x = origin_probe;
    begin_undo_step();
    const int32_t p = test::add_view_line(0x123456, 5000, 4000, 5050.5, 4100.25);
    set_object_kind(p, kind_line_variant);
    stamp_new_object(p);
    int failed = -1;
    const std::string bytes = encode_drawing(failed);
    EXPECT_EQ(failed, 0);
    EXPECT_EQ(first_object_tag(bytes), 'L');
    test::fresh_drawing();
    ASSERT_TRUE(read_drawing_bytes(bytes));
    ASSERT_EQ(store.object_count, 1);
    EXPECT_EQ(get_object_kind(1), kind_line);
    const TLineData* l = record_at<TLineData>(1);
    ASSERT_NE(l, nullptr);
    // Putting the four coordinates into arrays gives one check that prints all of them when it
    // fails.
    EXPECT_EQ((std::array<double, 4>{l->x1, l->y1, l->x2, l->y2}),
              (std::array<double, 4>{5000, 4000, 5050.5, 4100.25}));
}

// The drawing information travels with the drawing, and flowing-text
// placeholders show its values.
TEST(DrawingRoundTripOf, DrawingInformationSurvivesAndFillsPlaceholders) {
    test::fresh_drawing();
    state.document.drawing_info_values[0] = "Müller";
    state.document.drawing_info_values[9] = "Neubau Lindenstraße";
    state.document.drawing_info_values[46] = "01.02.2026";
    // A copy, because fresh_drawing and the reader both work on the original.
    const auto written = state.document.drawing_info_values;
    int failed = -1;
    const std::string bytes = encode_drawing(failed);
    test::fresh_drawing();
    // Entry 5 was not filled before writing. Giving it a value now shows that reading replaces the
    // whole list and does not just overwrite the entries that hold text.
    state.document.drawing_info_values[5] = "vom vorigen Plan";
    ASSERT_TRUE(read_drawing_bytes(bytes));
    EXPECT_EQ(state.document.drawing_info_values, written);

    // With the scale of layer 1 at 0, the scale placeholder is expected to show that of the
    // drawing: 50 becomes "M 1:50".
    state.sheet.drawing_scale = 50;
    state.layers.layer_scales[1] = 0;
    struct Case {
        const char* line;
        std::string shown;
    };
    // The first three placeholders draw on entries 9, 0 and 46 set above. The last is an unknown
    // name, which must stay in the text unchanged.
    const Case cases[] = {
        {"$ProjName", "Neubau Lindenstraße"},
        {"$BauhName", "Müller"},
        {"$VierteAenderungDatum", "01.02.2026"},
        {"$MaszStab", "M 1:50"},
        {"$Unbekannt", "$Unbekannt"},
    };
    for (const Case& c : cases) {
        // The line is resolved in place, so it has to be set anew on each pass.
        state.text.text_lines[1] = c.line;
        RecordingCanvas printer(100, 100, DrawTarget::printer);
        resolve_placeholder_line(printer);
        EXPECT_EQ(state.text.text_lines[1], c.shown) << c.line;
    }
    // On screen with the placeholders shown: the description between "$".
    state.display.resolve_placeholders = 0;
    state.text.text_lines[1] = "$MaszStab";
    RecordingCanvas screen(100, 100, DrawTarget::back_buffer);
    resolve_placeholder_line(screen);
    EXPECT_EQ(state.text.text_lines[1], "$Maßstab$");
}

}  // namespace
}  // namespace zk
