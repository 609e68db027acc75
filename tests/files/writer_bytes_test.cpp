// The three writers of the record stream (the drawing file, the plan export
// and the symbol file) on one drawing with every object kind, turned,
// mirrored, filled, textured, with dimensions and flowing text, compared byte
// for byte with the files in tests/fixtures/writers. The files were written
// by the disabled test below:
//   test_files --gtest_also_run_disabled_tests --gtest_filter='WriterBytes.DISABLED_*'
// A change of these bytes is a change of the file formats: it needs a reason.

#include <gtest/gtest.h>

#include <QFile>

#include "annotation/dimension_numbers.h"
#include "exchange/pla_export.h"
#include "file_test_support.h"
#include "files/drawing_format.h"
#include "files/drawing_writer.h"
#include "creator_attributes.h"
#include "model/edits/creators.h"
#include "model/edits/undo.h"
#include "model/settings/line_styles.h"
#include "model/store/attributes.h"
#include "model/store/groups.h"
#include "platform/codepage.h"
#include "platform/folders.h"
#include "symbols/symbol_file.h"
#include "test_paths.h"

namespace zk {
namespace {

// Comparing and capturing both build their paths here, so the disabled test overwrites exactly the
// files that the comparison reads.
std::string fixture_path(const std::string& name) { return std::string(ZK_FIXTURES_DIR) + "/writers/" + name; }

// A file that can't be opened gives an empty string, which the comparing test rejects before it
// looks at any bytes. The length is passed along because the contents are binary and a zero byte
// must not end the string.
std::string file_bytes(const std::string& path) {
    QFile f(to_qstring(path));
    if (!f.open(QIODevice::ReadOnly)) return {};
    const QByteArray b = f.readAll();
    return std::string(b.constData(), size_t(b.size()));
}

// Diagonal stripes, one pixel of the first colour to two of the second along a row. With side 3
// the top row is a, b, b, which reads differently backwards, so a row written in reverse shows up
// in the bytes.
QImage pattern(int side, QRgb a, QRgb b) {
    QImage image(side, side, QImage::Format_RGB32);
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) image.setPixel(x, y, (x + y) % 3 == 0 ? a : b);
    return image;
}

// The smallest complete metafile: a header and the end record. Sizes count 16-bit words: the
// header's 18 bytes are the 9, the end record's 6 bytes are the 3, which is also the largest
// record, and both together are the 12. A record added here changes the total and perhaps the
// largest size.
std::string small_metafile() {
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

// Sets the global attributes, which stay in force for all objects added until the next call.
// Moving a creator across such a call therefore changes the captured bytes. The line style is a
// signed byte, so -103 just about fits.
void attributes(uint8_t layer, uint8_t sub_layer, uint8_t pen, int8_t line_style) {
    state.layers.current_layer = layer;
    state.layers.current_sub_layer = sub_layer;
    state.attributes.current_pen = pen;
    state.attributes.current_line_style = line_style;
}

// Replaces the contents of the point buffer. The creators for polygons, splines and gradients get
// no points as arguments, so this call has to come right before them.
void points(std::initializer_list<TPointD> list) {
    store.point_count = 0;
    for (const TPointD& q : list) point_buffer_append(q.x, q.y);
}

// Every kind, on two layers, with fixed, deleted and unselected objects
// among them: the symbol file takes the selection.
void every_kind_drawing() {
    // The line styles and dimension numbers are globals of their own beside the state and are
    // reset here as well, so that the drawing is the same no matter which case or test ran before.
    test::fresh_drawing();
    line_styles = LineStylesState{};
    dimension_numbers = DimensionNumbersState{};
    // A width of its own for each pen, 2000 for pen 1 and 3000 for pen 2, so that a mix-up of pens
    // changes the bytes.
    for (int i = 1; i < pen_count; ++i) state.sheet.pen_widths[size_t(i)] = 1000 * i + 1000;
    state.layers.layer_names[2] = "Möbel";
    state.layers.sub_layer_names[2][1] = "Tische";
    // Number 2 is left without a name on purpose of the data: the names of layer 2 have a gap
    // between sub-layers 1 and 3, and 3 is hidden as well.
    state.layers.sub_layer_names[2][3] = "Stühle";
    state.layers.sub_layer_visible[2][3] = 0;
    state.layers.layer_scales[2] = 50;
    // Names, pictures and the count belong together: two of each, and the shapes below refer to
    // textures 1 and 2.
    state.document.texture_names = {"/texturen/holz.png", "/texturen/stein.jpg"};
    state.document.texture_pictures = {pattern(8, 0xFF8B4513, 0xFFDEB887), pattern(16, 0xFF808080, 0xFFC0C0C0)};
    state.document.texture_count = 2;
    // Colours count from 1. The factor gives the three bytes different values, 0x010203 and then
    // 0x020406, so both a shifted entry and swapped channels can be seen.
    for (size_t k = 1; k <= size_t(palette_size); ++k) state.document.palette_colours[k] = TColor(k * 0x010203);
    line_styles.freehand.overhang_relative = true;
    line_styles.freehand.relative_overhang = 12.5;
    line_styles.freehand.factor = 2.6;
    line_styles.freehand.deflection = 7.4;
    line_styles.user_line_style_names[1] = "Strichpunkt";
    state.layers.layer_protect[2][3] = 1;
    state.document.view_names[2] = "Küche";
    state.document.drawing_info_values[0] = "Wohnhaus";
    state.sheet.user_origin_x = 12.5;
    state.snap.grid_angle = 15;
    state.attributes.dimension_settings.upper_tolerance = "+0,2";
    state.attributes.dimension_settings.lower_tolerance = "-0,1";
    state.attributes.dimension_settings.diameter_sign = 1;
    state.attributes.dimension_settings.terminator_kind = 1;
    begin_undo_step();

    attributes(1, 1, 2, 1);
    add_line_object(test::line_in(0xFF), 1, 2, 30, 40);
    set_object_fixed(add_line_object(test::line_in(0xFF), -5, -6, 7.25, 8), 1);
    add_line_variant_object(test::line_in(0xFF00), 3, 4, 5, 6);
    attributes(2, 3, 5, 3);
    add_hatch_line_object(test::line_in(0xFF00), 10, 10, 20, 20);
    add_wall_line_object(test::line_in(0x123456), 0, 50, 100, 50);
    add_wall_aux_line_object(test::line_in(0x123456), 0, 55, 100, 55);
    // Added like any other line for now; its position is kept because the mark that makes it
    // deleted can only be set after the stamping at the end.
    const int32_t deleted = add_line_object(test::line_in(0x7F7F7F), 9, 9, 99, 99);

    // Turned and mirrored arcs, filled with a hatch, a border and a texture.
    attributes(2, 1, 4, -103);
    // The angles run from 270 to 45, so the first is greater than the second. The position in p is
    // used again for later shapes, so the setters for an arc must come before the next assignment.
    int32_t p = add_arc_object(test::current_in(0xFF0000), 50, 50, 10, 5, 270, 45, 30);
    set_shape_hatch(p, "Kreuz");
    set_shape_border_flag(p, 1);
    set_shape_border_colour(p, 0x00FF00);
    set_shape_texture(p, 1, 60);
    set_shape_transparency(p, 40);
    attributes(1, 1, 3, 2);
    p = add_arc_object(test::current_in(0xFF0000), -20, 30, 8, 8, 10, 200, -150);
    set_shape_hatch(p, "Linien");
    // Not filled, with a border and a texture of their own.
    p = add_arc_object(test::current_in(0x00FF00), 70, -30, 12, 4, 300, 60, 200);
    set_shape_border_flag(p, 1);
    set_shape_texture(p, 2, 30);

    // Polygons: filled with the second texture, unfilled with a hatch; a spline.
    attributes(1, 1, 2, -1);
    // The first point is repeated at the end, which closes the outline. The polygon after it has
    // three points and stays open.
    points({{0, 0}, {40, 0}, {40, 30}, {0, 30}, {0, 0}});
    p = add_polygon_object(current_object_attributes());
    set_shape_texture(p, 2, 0);
    set_shape_border_flag(p, 1);
    set_shape_transparency(p, 25);
    // Line style 2 in place of -1 is what makes the next polygon an unfilled one.
    attributes(1, 1, 2, 2);
    points({{0, 0}, {-10, 5}, {-20, -5}});
    p = add_polygon_object(current_object_attributes());
    set_shape_hatch(p, "Ziegel");
    points({{0, 0}, {10, 20}, {20, -20}, {30, 0}});
    add_spline_object(current_object_attributes());
    points({{5, 5}, {15, 25}, {25, -15}});
    p = add_spline_object(current_object_attributes());
    set_shape_border_flag(p, 1);
    set_shape_border_colour(p, 0x0000FF);
    set_shape_texture(p, 1, 80);

    attributes(1, 1, 6, -2);
    p = add_bezier_object(test::current_in(0x0000FF), {0, 0}, {10, 20}, {20, 20}, {30, 0});
    set_shape_transparency(p, 70);
    attributes(1, 1, 2, 1);
    add_bezier_object(test::current_in(0x0000FF), {30, 0}, {20, -20}, {10, -20}, {0, 0});

    points({{0, 0}, {30, 0}, {30, 30}});
    // The two gradients differ in their last flag as well as in kind and colours, so both of its
    // values get into the files.
    p = add_gradient_object(current_object_attributes(), 3, 0xFF, 0xFF00, true, true);
    set_shape_transparency(p, 10);
    points({{0, 0}, {-30, 0}, {-30, -30}});
    add_gradient_object(current_object_attributes(), 2, 0x00FFFF, 0xFF00FF, true, false);

    TextStyleBytes bold;
    bold.bold = 1;
    add_text_object(test::current_in(0), "Grundriss Erdgeschoß", "Arial", 10, 200, 5, 0, 30, bold);
    TextStyleBytes mirrored;
    mirrored.italic = 1;
    mirrored.extra[0] = 1;
    // The number after the height is the negative height here, where the text before has 0, so a
    // lost sign changes the bytes.
    add_text_object(test::current_in(0xFF), "gespiegelt", "Times New Roman", -10, 180, 3.5f, -3.5f, 180, mirrored);

    state.text.text_lines[1] = "Erste Zeile";
    // Eleven digits for the eleven characters of "Erste Zeile". The second line has text but an
    // empty style string, so both forms are written.
    state.text.text_line_styles[1] = "10000000000";
    state.text.text_lines[2] = "Zweite Zeile mit ä";
    state.text.text_line_styles[2] = "";
    add_flowing_text_object(test::current_in(0xFF), "Arial", 2, 20, 220, 40, 3.5f, 15, 1, 0xFF00, 2, 1, 3, 0);
    state.text.text_lines[1] = "Schräg";
    // The count passed is 1, so the second line still standing in the state is not asked for.
    add_flowing_text_object(test::current_in(0), "Arial", 1, -20, 120, -30, 2.5f, 200, 2, 0, 0, 0, 0, 150);

    // The group start takes its box and name from the state, so both are set first, and the name
    // once more before the inner group. The first of the two ends below closes "Flügel", the
    // second "Tür".
    state.selection.selection_box = TBox{0, 0, 10, 10};
    state.attributes.next_group_name = "Tür";
    insert_group_start();
    add_line_object(test::line_in(0), 0, 0, 10, 10);
    state.attributes.next_group_name = "Flügel";
    insert_group_start();
    add_arc_object(test::current_in(0), 5, 5, 5, 5, 0, 90, 45);
    insert_group_end();
    insert_group_end();

    // The corners of this picture are parallel to the axes. Those of the next span the sides
    // (20,10) and (-5,-10), which are not at right angles, so it is skewed.
    add_bitmap_object(current_object_attributes(), 0, pattern(5, 0xFF0000FF, 0xFFFFFF00),
                      {100, 130}, {130, 130}, {100, 100}, 1);
    add_bitmap_object(current_object_attributes(), 0, pattern(3, 0xFF00FF00, 0xFF000000),
                      {100, 100}, {120, 110}, {95, 90}, 0);
    add_metafile_object(current_object_attributes(), 0, small_metafile(), {0, 80}, {40, 80}, {0, 60});
    // Skewed in the same way: its sides are (40,10) and (-5,-20), against (40,0) and (0,-20) for
    // the upright one above.
    add_metafile_object(current_object_attributes(), 0, small_metafile(), {0, 80}, {40, 90}, {-5, 60});

    attributes(2, 1, 2, 1);
    // The number 100 is the distance between the measured points (0,300) and (100,300). This
    // dimension alone carries the tolerances; they are cleared before the others are added.
    add_dimension_object(test::current_in(0), state.attributes.dimension_settings, DimensionNumber{"", 100},
                         dim_kind_linear, {0, 300}, {100, 300}, {0, 310}, {100, 310}, {0, 0});
    state.attributes.dimension_settings.upper_tolerance.clear();
    state.attributes.dimension_settings.lower_tolerance.clear();
    add_dimension_object(test::current_in(0xFF), state.attributes.dimension_settings, DimensionNumber{"", 0},
                         dim_kind_horizontal, {10, 10}, {60, 40}, {10, 70}, {60, 70}, {30, 75});
    add_dimension_object(test::current_in(0), state.attributes.dimension_settings, DimensionNumber{"", 45},
                         dim_kind_angle, {0, 0}, {10, 0}, {0, 10}, {5, 5}, {0, 0});
    // The one dimension here whose number also has a text; its value 5 is the distance from
    // (50,50) to (55,50).
    add_dimension_object(test::current_in(0), state.attributes.dimension_settings, DimensionNumber{"R 5", 5},
                         dim_kind_radius, {50, 50}, {55, 50}, {60, 50}, {65, 50}, {0, 0});
    const int32_t unselected = add_line_object(test::line_in(0x00FF00), 500, 500, 600, 600);

    // Runs over all positions, group starts and ends included. The deleted line gets selected too,
    // so the selection alone doesn't tell it apart from live objects.
    for (int32_t q = 1; q <= store.object_count; ++q) {
        stamp_new_object(q);
        set_object_selected(q, q != unselected ? 1 : 0);
    }
    // Has to follow the loop, which stamps this line as a new object like the rest. A step after
    // the current one is what takes it out of the drawing.
    set_object_step(deleted, int8_t(store.undo_step_current + 1));
}

// The symbol file without its preview picture: the preview is drawn with the
// fonts of the machine.
std::string without_preview(const std::string& symbol) {
    // The picture is a blob behind the first 14 bytes. Reading it moves the position to its end,
    // whatever its length, so the bytes on both sides can be joined. A change to the fields before
    // the picture has to adjust both 14s.
    ByteReader in(symbol);
    in.seek(14);
    in.blob();
    return symbol.substr(0, 14) + symbol.substr(in.pos());
}

// The failure count is checked with EXPECT because ASSERT can't be used in a function that returns
// a value.
std::string drawing_file() {
    int failed = 0;
    std::string bytes = encode_drawing(failed);
    EXPECT_EQ(failed, 0);
    return bytes;
}
std::string plan_file() { return encode_pla(); }
// Writes what is selected, so it depends on the selection made at the end of every_kind_drawing.
std::string symbol_file() { return symbol_bytes_of_selection(50); }

// The writers take no drawing; they work on the global model, which has to be built before the
// call. The compared function cuts away what may differ between machines and is applied to both
// sides of a comparison.
struct WriterCase {
    const char* file;
    std::string (*write)();
    std::string (*compared)(const std::string&);
};
std::string whole(const std::string& bytes) { return bytes; }

// The order matters: the test of the second run picks its cases by the indices 0 and 2.
const WriterCase writer_cases[] = {
    {"every_kind.zkz", drawing_file, whole},
    {"every_kind.pla", plan_file, whole},
    {"every_kind.zks", symbol_file, without_preview},
};

TEST(WriterBytes, EveryKindAsCaptured) {
    for (const WriterCase& c : writer_cases) {
        SCOPED_TRACE(c.file);
        // Built anew for each writer, so that nothing one of them changes in the model reaches the
        // next.
        every_kind_drawing();
        const std::string expected = file_bytes(fixture_path(c.file));
        // Stops at a missing or empty file, where a comparison would say nothing useful.
        ASSERT_FALSE(expected.empty());
        const std::string written = c.write();
        EXPECT_EQ(c.compared(written).size(), c.compared(expected).size());
        // Compared with == inside EXPECT_TRUE so that a failure gives one position instead of
        // printing two binary files. The form of mismatch with four iterators stops at the end of
        // the shorter one.
        EXPECT_TRUE(c.compared(written) == c.compared(expected)) << "first difference at byte "
            << std::mismatch(written.begin(), written.end(), expected.begin(), expected.end()).first - written.begin();
    }
}

// The drawing file and the symbol file leave the drawing as it was: a second
// run writes the same bytes. (The plan export's settings section follows the
// dimension evaluated last, so it is not among them.)
TEST(WriterBytes, SecondRunWritesTheSameBytes) {
    for (const WriterCase& c : {writer_cases[0], writer_cases[2]}) {
        SCOPED_TRACE(c.file);
        every_kind_drawing();
        // The drawing is not rebuilt between the two runs; that is the point, since a change made
        // by the first would show in the second.
        const std::string first = c.write();
        EXPECT_TRUE(c.compared(c.write()) == c.compared(first));
    }
}

// Stores the complete bytes, the preview of the symbol file included; the preview is cut out when
// comparing, not here.
TEST(WriterBytes, DISABLED_WriteCapturedFiles) {
    for (const WriterCase& c : writer_cases) {
        every_kind_drawing();
        ASSERT_TRUE(write_file_atomically(fixture_path(c.file), c.write()));
    }
}

}  // namespace
}  // namespace zk
