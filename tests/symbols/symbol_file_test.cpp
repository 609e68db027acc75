// Symbol files: the bytes of the header and the records, and the round trip
// of a selection of every kind through a symbol and back.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include <QFile>
#include <QImage>

#include "files/drawing_format.h"
#include "files/drawing_writer.h"
#include "model/edits/creators.h"
#include "model/edits/transform_edits.h"
#include "model/edits/undo.h"
#include "model/selection/extents.h"
#include "model/selection/selection.h"
#include "model/store/accessors.h"
#include "model/store/attributes.h"
#include "model/store/fresh_start.h"
#include "model/store/groups.h"
#include "model/store/object_store.h"
#include "platform/message.h"
#include "platform/picture.h"
#include "platform/recording_canvas.h"
#include "render_pass.h"
#include "test_paths.h"
#include "symbol_test_support.h"
#include "symbols/symbol_file.h"
#include "view_lines.h"

namespace zk {
namespace {

using test::symbol_drawing;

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

QImage rgb_picture(int w, int h) {
    QImage image(w, h, QImage::Format_RGB888);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) image.setPixel(x, y, qRgb(x * 40, y * 60, 200));
    return image;
}

void textures() {
    state.document.texture_names = {"ziegel.PNG", "holz.jpg"};
    state.document.texture_pictures.clear();
    for (int i = 0; i < 2; ++i) {
        QImage t(8, 8, QImage::Format_RGB32);
        t.fill(qRgb(i * 90, 10, 10));
        state.document.texture_pictures.push_back(t);
    }
    state.document.texture_count = 2;
}

// Two lines grouped as "TISCH.ZKS", nothing selected after.
void table_group() {
    deselect_all_quiet();
    for (const double dx : {0.0, 5.0}) {
        const int32_t p = test::add_view_line(3, 20 + dx, 30, 40 + dx, 50 + dx);
        stamp_new_object(p);
        set_object_selected(p, 1);
    }
    compute_selection_extents();
    state.attributes.next_group_name = "TISCH.ZKS";
    group_selection();
    deselect_all_quiet();
}

// Objects of every kind, coordinates in 1/64 steps so that taking the
// reference corner off and adding it again is exact.
void make_every_kind() {
    auto points = [](int n) {
        store.point_count = 0;
        for (int i = 0; i < n; ++i) point_buffer_append(10.5 + i * 3.25, 20.125 - i * 1.5 + (i % 2) * 7);
    };
    auto stamp = [](int32_t p) {
        stamp_new_object(p);
        return p;
    };
    stamp(test::add_view_line(0x00FF00, -128, -64, 300.125, -4.5));
    stamp(test::add_view_line(0x00FF00, 1, 2, 3, 4.25));
    set_object_kind(stamp(test::add_view_line(7, 1, 2, 3, 4)), kind_hatch_line);
    set_object_kind(stamp(test::add_view_line(7, 1, 2, 3, 4)), kind_wall_line);
    set_object_kind(stamp(test::add_view_line(7, 1, 2, 3, 4)), kind_wall_aux_line);
    state.attributes.current_pen = 5;
    stamp(test::add_view_arc(9, 100, 120, 30, 20, 15, 290, 12.5f));
    state.attributes.current_line_style = -103;
    int32_t p = stamp(test::add_view_arc(9, 100, 120, 30, 20, 0, 360, 0));
    set_shape_hatch(p, "Kreuz");
    set_shape_transparency(p, 40);
    state.attributes.current_line_style = -2;
    p = stamp(test::add_view_arc(9, 50, 60, 30, 30, 0, 360, 0));
    set_shape_texture(p, 2, 40);
    set_shape_border_flag(p, 1);
    set_shape_border_colour(p, 0x123456);
    state.attributes.current_line_style = 1;
    points(5);
    stamp(test::add_view_polygon());
    points(7);
    p = stamp(test::add_view_polygon());
    set_shape_texture(p, 1, 60);
    points(6);
    stamp(test::add_view_spline());
    state.attributes.current_pen = 7;
    stamp(test::add_view_bezier(5, {1, 2}, {3, 4.5}, {5, 6}, {7.25, 8}));
    state.attributes.current_line_style = -4;
    p = stamp(test::add_view_bezier(5, {1, 2}, {3, 4.5}, {5, 6}, {7.25, 8}));
    set_shape_texture(p, 2, 0);
    state.attributes.current_line_style = 1;
    points(4);
    set_shape_transparency(stamp(test::add_view_gradient(5, 0x0000FF, 0xFF0000, true, true)), 30);
    TextStyleBytes style{1, 0, 1, {4, 5, 6}};
    stamp(test::add_view_text("Größe 3 m²", "Times New Roman", 50.5, 60.25, 3.5f, 1.25f, 30, style, 0x808080));
    state.text.text_lines[1] = "Erste Zeile";
    state.text.text_line_styles[1] = "11110000000";
    state.text.text_lines[2] = "Zweite";
    state.text.text_line_styles[2] = "222222";
    stamp(test::add_view_flowing_text("Arial", 2, 70, 80, 55.5f, 5, 15, 1, 0x102030, 0x405060, 151, 3, 20, 120));
    stamp(test::add_view_bitmap(0, rgb_picture(3, 2), {10, 20}, {50, 20}, {10, 80}, 1));
    stamp(test::add_view_bitmap(0, rgb_picture(2, 2), {10.5, 5.25}, {50, 4.75}, {9.5, 30}, 0));
    stamp(test::add_view_metafile(0, small_metafile(), {1, 2}, {21, 2}, {1, 12}));
    stamp(test::add_view_metafile(0, small_metafile(), {1, 2}, {21, 3}, {0, 12}));
    // A dimension with tolerances and switches that the legacy record cannot carry.
    TVermassOpt& d = state.attributes.dimension_settings;
    d.line_pen = 5;
    d.ext_line_pen = 6;
    d.terminator_pen = 7;
    d.m_prefix = 1;
    d.filled_terminators = 1;
    d.decimal_imperial = 1;
    d.approx_sign = 1;
    d.plus_minus_sign = 1;
    d.upper_tolerance = "+0,1";
    d.lower_tolerance = "-0,2";
    d.tolerance_text_height = 2.5f;
    d.font_name = "Courier New";
    state.tool.measure_text = "1250";
    stamp(test::add_view_dimension(2, 0x0000FF, {10, 10}, {60, 10}, {10, 20}, {60, 20}, {35, 25}));
    state.tool.measure_text.clear();
    // A group around two lines.
    table_group();
}

std::string drawing_bytes() {
    const uint8_t skip = state.ops.skip_preview_picture;
    state.ops.skip_preview_picture = 1;
    int failed = -1;
    std::string bytes = encode_drawing(failed);
    state.ops.skip_preview_picture = skip;
    return bytes;
}

// Must show: a selection of every kind saved as a symbol and inserted again is
// geometrically equal, attributes and dimension settings included.
TEST(SymbolRoundTrip, SelectionOfEveryKindComesBackEqual) {
    // The dimension settings in force stay those of the drawing, before and after.
    auto settings_in_force = [] {
        state.attributes.current_pen = 3;
        state.attributes.dimension_settings = TVermassOpt{};
        state.attributes.dimension_settings.line_pen = 9;
    };
    symbol_drawing();
    textures();
    begin_undo_step();
    make_every_kind();
    settings_in_force();
    select_all();
    compute_selection_extents();
    EXPECT_EQ(state.selection.selection_box.min_x, -128);
    EXPECT_EQ(state.selection.selection_box.min_y, -64);
    const std::string symbol = symbol_bytes_of_selection(50);
    ASSERT_FALSE(symbol.empty());
    deselect_all_quiet();
    const std::string before = drawing_bytes();
    const int32_t count = store.object_count;

    symbol_drawing();
    textures();
    settings_in_force();
    const TVermassOpt settings = state.attributes.dimension_settings;
    begin_undo_step();
    const SymbolReadResult r = insert_symbol_bytes(symbol, ".ZKS");
    EXPECT_EQ(r.status, SymbolReadStatus::ok);
    EXPECT_EQ(r.scale, 50);
    EXPECT_EQ(r.objects_created, count);
    EXPECT_EQ(store.object_count, count);
    EXPECT_EQ(state.document.symbol_just_inserted, 1);
    EXPECT_EQ(state.document.texture_count, 2);  // both textures were known by name
    // The current attributes and dimension settings are those from before.
    EXPECT_EQ(state.attributes.current_pen, 3);
    EXPECT_TRUE(state.attributes.dimension_settings == settings);
    // Inserted with the reference corner at the origin, every object selected.
    compute_selection_extents();
    EXPECT_EQ(state.selection.selection_box.min_x, 0);
    EXPECT_EQ(state.selection.selection_box.min_y, 0);
    for (int32_t p = 1; p <= count; ++p) EXPECT_TRUE(is_object_selected(p)) << p;
    move_selection(-128, -64);
    deselect_all_quiet();
    const std::string after = drawing_bytes();
    EXPECT_EQ(after.size(), before.size());
    const auto diff = std::mismatch(after.begin(), after.end(), before.begin(), before.end());
    EXPECT_TRUE(after == before) << "first difference at byte " << (diff.first - after.begin());
}

TEST(SymbolFile, HeaderAsWritten) {
    symbol_drawing();
    begin_undo_step();
    set_object_selected(test::add_view_line(1, 100, 200, 150, 230), 1);
    stamp_new_object(1);
    const std::string b = symbol_bytes_of_selection(25);
    ASSERT_GT(b.size(), 19u);
    EXPECT_EQ(uint8_t(b[0]), 13);
    EXPECT_EQ(b.substr(1, 13), "ZelkoraSymbol");
    SymbolHeader h;
    ASSERT_TRUE(read_symbol_header(b, ".ZKS", h));
    EXPECT_EQ(h.magic, SymbolMagic::zelkora);
    ASSERT_EQ(h.pen_widths.size(), 24u);
    EXPECT_DOUBLE_EQ(h.pen_widths[0], 0.2);
    EXPECT_EQ(h.scale, 25);
    const QImage preview = decode_picture(h.preview, "BMP");
    EXPECT_EQ(preview.size(), QSize(64, 64));
    EXPECT_NE(preview.pixel(32, 20), qRgb(255, 255, 255)) << "the line is drawn";
    // The line relative to the reference corner: 'L' 0, 0, 50, 30, then the end.
    ByteReader in(std::string_view(b).substr(h.records_at));
    uint8_t t = in.u8();
    while (t == 'C' || t == 'P' || t == 'S') {
        in.skip(t == 'C' ? 4 : 1);
        t = in.u8();
    }
    EXPECT_EQ(t, 'L');
    EXPECT_EQ(in.f64(), 0);
    EXPECT_EQ(in.f64(), 0);
    EXPECT_EQ(in.f64(), 50);
    EXPECT_EQ(in.f64(), 30);
    EXPECT_EQ(in.u8(), 'Z');
    EXPECT_TRUE(in.at_end());
    // The same bytes under an extension of no symbol format are refused.
    EXPECT_EQ(symbol_magic_of(b, ".TXT"), SymbolMagic::none);
    EXPECT_EQ(symbol_magic_of(b, ".TMP"), SymbolMagic::zelkora);
}

// Hand-made files of the older formats.
std::string old_file(const char* magic, bool preview, uint8_t pens, double scale, const std::string& records) {
    ByteWriter out;
    out.u8(uint8_t(std::strlen(magic)));
    out.raw(magic);
    if (preview) {
        out.u32(0);
        out.u8(0);
    }
    out.u8(pens);
    for (int i = 1; i <= pens; ++i) out.f64(0.1 * i);
    out.f64(scale);
    out.raw(records);
    out.u8('Z');
    return out.bytes;
}

TEST(SymbolFile, OlderHeadersAndOwnFields) {
    // 'k' of a "nimbrl Detail" file ends after the border colour.
    ByteWriter k;
    k.u8('S');
    k.i8(-3);
    k.u8('k');
    for (int i = 0; i < 8; ++i) k.f64(i);
    k.u8(0);  // no hatch name
    k.u8(1);
    k.u32(0x111111);
    k.u8('L');
    for (int i = 0; i < 4; ++i) k.f64(1);
    struct Case {
        const char* magic;
        const char* ext;
        bool preview;
    };
    for (const Case& c : {Case{"nimbrl Detail", ".DET", true}, Case{"Ombrix Detail", ".SY1", false},
                          Case{"QVR97 2D SYMBOL", ".SY2", false}}) {
        SCOPED_TRACE(c.magic);
        symbol_drawing();
        begin_undo_step();
        const std::string f = old_file(c.magic, c.preview, 3, 0, k.bytes);
        const SymbolReadResult r = insert_symbol_bytes(f, c.ext);
        EXPECT_EQ(r.status, SymbolReadStatus::ok);
        EXPECT_EQ(r.scale, 100);  // 0 reads as 100
        ASSERT_EQ(store.object_count, 2);
        EXPECT_EQ(get_object_kind(1), kind_bezier);
        EXPECT_EQ(get_shape_border_colour(1), 0x111111u);
        EXPECT_EQ(get_object_kind(2), kind_line);
    }
}

TEST(SymbolFile, WrongAndDamagedFiles) {
    symbol_drawing();
    begin_undo_step();
    EXPECT_EQ(insert_symbol_bytes("\x0dNotASymbol!!!", ".ZKS").status, SymbolReadStatus::wrong_format);
    EXPECT_EQ(store.object_count, 0);
    // A file cut inside a record after a group start: the group is closed, the line kept.
    ByteWriter rec;
    rec.u8('G');
    for (int i = 0; i < 4; ++i) rec.f64(i);
    rec.short_string("G1");
    rec.u8('L');
    for (int i = 0; i < 4; ++i) rec.f64(2);
    rec.u8('Y');  // a stray group end after the close is ignored
    rec.u8('Y');
    rec.u8('L');
    rec.f64(1);
    std::string f = old_file("Ombrix Detail", false, 1, 50, rec.bytes);
    f.pop_back();  // no end record
    const SymbolReadResult r = insert_symbol_bytes(f, ".DET");
    EXPECT_EQ(r.status, SymbolReadStatus::incomplete);
    ASSERT_EQ(store.object_count, 3);
    EXPECT_EQ(get_object_kind(1), kind_group_start);
    EXPECT_EQ(get_object_kind(3), kind_group_end);
    EXPECT_EQ(state.document.symbol_just_inserted, 0);
    EXPECT_FALSE(symbol_read_message(r, "x.det").empty());
}

// Bytes gone from or put into the preview's pixels move what follows it
// (its length still names the picture's own size): the pens, the scale and
// the records are found where they read as a file holds them, every object
// comes in, and the symbol is told as damaged. Where nothing reads so, what
// was read is told too, never nothing without a word.
TEST(SymbolFile, APreviewWhosePixelsLostOrGainedBytesLeavesTheRecordsWhole) {
    symbol_drawing();
    textures();
    begin_undo_step();
    make_every_kind();
    end_undo_step(store.undo_step_current);
    select_all();
    const std::string whole = symbol_bytes_of_selection(100);
    const int32_t objects = store.object_count;
    SymbolHeader h;
    ASSERT_TRUE(read_symbol_header(whole, ".ZKS", h));
    ASSERT_FALSE(h.preview_damaged);
    const size_t pixels = h.preview_at + 54 + 64 * 32 * 3;  // a row in the picture's middle
    struct Case {
        const char* what;
        int lost, gained;  // bytes
        char value;
    };
    const std::string damaged = "Die Symboldatei ist unvollständig oder beschädigt:\rx.zks\rEingefügt wurde, was lesbar war.";
    for (const Case& c : {Case{"one byte gone", 1, 0, 0}, Case{"three gone", 3, 0, 0}, Case{"17 gone", 17, 0, 0},
                          Case{"one put in", 0, 1, '\x99'}, Case{"five put in", 0, 5, '\x18'},
                          Case{"153 put in", 0, 153, '\x99'}, Case{"two gone, seven put in", 2, 7, 'A'}}) {
        SCOPED_TRACE(c.what);
        std::string bytes = whole;
        bytes.erase(pixels, size_t(c.lost));
        bytes.insert(pixels + 100, size_t(c.gained), c.value);
        clear_all_objects();
        reset_undo_history();
        begin_undo_step();
        const SymbolReadResult r = insert_symbol_bytes(bytes, ".ZKS");
        end_undo_step(store.undo_step_current);
        EXPECT_EQ(r.objects_created, objects);
        EXPECT_EQ(symbol_read_message(r, "x.zks"), damaged);
    }
    // The pens' count and widths hit as well: nothing reads as a file holds
    // it, and the reading says so.
    std::string bytes = whole;
    const size_t after = h.preview_at + h.preview.size();
    std::fill_n(bytes.begin() + std::ptrdiff_t(after), 2 + 8 * 24 + 8, '\xFF');
    clear_all_objects();
    reset_undo_history();
    begin_undo_step();
    const SymbolReadResult r = insert_symbol_bytes(bytes, ".ZKS");
    end_undo_step(store.undo_step_current);
    EXPECT_EQ(r.status, SymbolReadStatus::incomplete);
    EXPECT_EQ(symbol_read_message(r, "x.zks").substr(0, damaged.size()), damaged);
}

// A group's end whose tag was hit is said: its group comes in closed at the
// symbol's end, the objects after it in it, and the message says that
// something of the symbol was damaged. A byte put in outside a group is no
// loss and is not told.
TEST(SymbolFile, AGroupsEndWhoseTagWasHitIsSaid) {
    symbol_drawing();
    begin_undo_step();
    table_group();
    stamp_new_object(test::add_view_line(3, 60, 30, 80, 50));
    end_undo_step(store.undo_step_current);
    select_all();
    const std::string whole = symbol_bytes_of_selection(100);
    SymbolHeader h;
    ASSERT_TRUE(read_symbol_header(whole, ".ZKS", h));
    const size_t end = whole.find('Y', h.records_at);
    ASSERT_NE(end, std::string::npos);
    const auto read = [](const std::string& bytes) {
        clear_all_objects();
        reset_undo_history();
        begin_undo_step();
        const SymbolReadResult r = insert_symbol_bytes(bytes, ".ZKS");
        end_undo_step(store.undo_step_current);
        int lines = 0;
        for (int32_t p = 1; p <= store.object_count; ++p)
            lines += is_object_live(p) && get_object_kind(p) == kind_line ? 1 : 0;
        EXPECT_EQ(lines, 3);
        return symbol_read_message(r, "x.zks");
    };
    for (const char hit : {'\x01', '\xFF', '?'}) {
        SCOPED_TRACE(int(uint8_t(hit)));
        std::string bytes = whole;
        bytes[end] = hit;
        EXPECT_NE(read(bytes), "");
    }
    std::string put_in = whole;
    put_in.insert(end + 1, 1, '\x01');
    EXPECT_EQ(read(put_in), "");
}

TEST(SymbolFile, PensMapToTheNearestStandardPen) {
    symbol_drawing();
    // 0.18, 0.25, 0.35, 0.5 ...
    const int64_t widths[] = {1800, 2500, 3500, 5000};
    for (int i = 0; i < 4; ++i) state.sheet.pen_widths[size_t(i + 1)] = widths[i];
    for (int i = 5; i <= 24; ++i) state.sheet.pen_widths[size_t(i)] = 10000 * i;
    struct Case {
        double width;
        uint8_t pen;
    };
    for (const Case c : {Case{0.25, 2}, Case{0.35, 3}, Case{0.3, 2}, Case{0.18, 1}}) {
        uint8_t pen = 0;
        find_nearest_pen(c.width, pen);
        EXPECT_EQ(pen, c.pen) << c.width;
    }
    uint8_t pen = 77;
    find_nearest_pen(1e9, pen);
    EXPECT_EQ(pen, 77);
    // A 'P' beyond the file's table and a file of more than 24 pens read safely.
    ByteWriter rec;
    rec.u8('P');
    rec.i8(100);
    rec.u8('L');
    for (int i = 0; i < 4; ++i) rec.f64(i);
    begin_undo_step();
    EXPECT_EQ(insert_symbol_bytes(old_file("Ombrix Detail", false, 200, 1, rec.bytes), ".DET").status,
              SymbolReadStatus::ok);
    ASSERT_EQ(store.object_count, 1);
    EXPECT_LE(get_object_pen(1), 24);
}

TEST(SymbolFile, PicturesAndTexturesAsRecords) {
    symbol_drawing();
    textures();
    begin_undo_step();
    set_object_selected(test::add_view_bitmap(0, rgb_picture(3, 2), {10, 20}, {50, 20}, {10, 80}, 0), 1);
    state.attributes.current_line_style = -1;
    for (int i = 0; i < 3; ++i) {
        store.point_count = 0;
        point_buffer_append(0, 0);
        point_buffer_append(10, 0);
        point_buffer_append(10, 10);
        const int32_t p = test::add_view_polygon();
        set_shape_texture(p, 2, 50);
        set_object_selected(p, 1);
    }
    for (int32_t p = 1; p <= store.object_count; ++p) stamp_new_object(p);
    const std::string b = symbol_bytes_of_selection(100);
    SymbolHeader h;
    ASSERT_TRUE(read_symbol_header(b, ".ZKS", h));
    // 'I' with 10, 20, 50, 80 relative to the corner (0, 0); 2 rows of 9 bytes.
    const size_t i = b.find('I', h.records_at);
    ASSERT_NE(i, std::string::npos);
    ByteReader in(std::string_view(b).substr(i + 1));
    EXPECT_EQ(in.f64(), 10);
    EXPECT_EQ(in.f64(), 20);
    EXPECT_EQ(in.f64(), 50);
    EXPECT_EQ(in.f64(), 80);
    EXPECT_EQ(in.u16(), 3);
    EXPECT_EQ(in.u16(), 2);
    const std::string_view rows = in.bytes(18);
    EXPECT_EQ(uint8_t(rows[0]), 200);     // blue of the bottom-left pixel first
    EXPECT_EQ(uint8_t(rows[1]), 60);      // green of row 1
    EXPECT_EQ(in.u8(), 0);                // picture mode
    // One texture record for three shapes.
    size_t records = 0;
    for (size_t at = b.find("holz.jpg"); at != std::string::npos; at = b.find("holz.jpg", at + 1)) ++records;
    EXPECT_EQ(records, 1u);

    // Read into a drawing that knows no texture: it is added once, all three shapes use it.
    symbol_drawing();
    begin_undo_step();
    ASSERT_EQ(insert_symbol_bytes(b, ".ZKS").status, SymbolReadStatus::ok);
    EXPECT_EQ(state.document.texture_count, 1);
    EXPECT_EQ(state.document.texture_names.at(0), "holz.jpg");
    for (int32_t p = 2; p <= 4; ++p) {
        int16_t t = 0;
        uint8_t percent = 0;
        get_shape_texture(p, t, percent);
        EXPECT_EQ(t, 1);
    }
}

TEST(SymbolFile, OversizedTextureIsDroppedAndTheNextTakesItsNumber) {
    symbol_drawing();
    ByteWriter rec;
    auto texture = [&](const char* name, int w, int h) {
        QImage t(w, h, QImage::Format_RGB32);
        t.fill(Qt::red);
        rec.u8('X');
        rec.short_string(name);
        rec.blob(encode_png(t, 1));
    };
    texture("gross.bmp", 1000, 600);
    texture("ziegel.bmp", 16, 16);
    rec.u8('S');
    rec.i8(-1);
    rec.u8('f');
    rec.u16(3);
    for (double v : {0.0, 0.0, 10.0, 0.0, 10.0, 10.0}) rec.f64(v);
    rec.u8(0);
    rec.u8(0);
    rec.u32(0);
    rec.i16(1);  // the file's first accepted texture
    rec.u8(100);
    rec.u8(0);
    begin_undo_step();
    ASSERT_EQ(insert_symbol_bytes(old_file("ZelkoraSymbol", true, 1, 1, rec.bytes), ".ZKS").status,
              SymbolReadStatus::ok);
    ASSERT_EQ(state.document.texture_count, 1);
    EXPECT_EQ(state.document.texture_names.at(0), "ziegel.PNG");
    int16_t t = 0;
    uint8_t percent = 0;
    get_shape_texture(1, t, percent);
    EXPECT_EQ(t, 1);
}

TEST(SymbolFile, FileOnDiskAndLongText) {
    symbol_drawing();
    begin_undo_step();
    const std::string text(300, 'x');
    set_object_selected(test::add_view_text(text, "Arial", 0, 0, 3, 0, 0, {}, 0), 1);
    stamp_new_object(1);
    const std::string path = test::program_home() + "/lang.zks";
    ASSERT_TRUE(write_symbol_file(path, 100));
    // The field holds the first 255 characters (length byte 255), the rest
    // follows in an addition in front of the record: the text comes back whole.
    QFile f(QString::fromStdString(path));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    EXPECT_TRUE(bytes.contains(QByteArray("\xFF") + QByteArray(255, 'x') + QByteArray("\x05" "Arial")));
    symbol_drawing();
    begin_undo_step();
    ASSERT_EQ(insert_symbol_file(path).status, SymbolReadStatus::ok);
    double x = 0, y = 0;
    std::string back;
    ASSERT_TRUE(get_text_position_and_string(1, x, y, back));
    EXPECT_EQ(back, text);
    EXPECT_EQ(insert_symbol_file(test::program_home() + "/fehlt.zks").status, SymbolReadStatus::unreadable);
}

// A symbol whose flowing text is turned by an angle far beyond one turn (a
// fuzzer's find, kept among the fuzz target's samples; its first byte picks
// the extension there): the preview, the drawing and the symbol preview set
// the text turned within one turn, the escapement never beyond ±3600.
TEST(SymbolFile, AFlowingTextTurnedFarBeyondOneTurnIsSetWithinOneTurn) {
    QFile f(QString(zk_test_fixtures_dir()) + "/../../fuzz/samples/symbol_file/text_angle_out_of_range.zks");
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const std::string input = f.readAll().toStdString();
    ASSERT_EQ(input.size(), 1635u);
    ASSERT_EQ(input[0], 0) << "picks \".ZKS\"";
    // Its place and sizes were far below any a drawing holds (7.7e-90 mm),
    // and no record followed it, which reads as damaged bytes: set as a
    // drawing holds them, the angle as found, and the end after it.
    const size_t record = 405, record_end = 451;
    std::string file = input.substr(1, record_end) + "Z";
    ASSERT_EQ(file[record], 'D');
    const double place[2] = {10, 20};
    const float sizes[2] = {5, 50};
    std::memcpy(&file[record + 1], place, sizeof place);
    std::memcpy(&file[record + 17], sizes, sizeof sizes);
    const std::string_view bytes = file;
    symbol_drawing();
    symbol_preview_of(bytes, ".ZKS");
    begin_undo_step();
    const SymbolReadResult r = insert_symbol_bytes(bytes, ".ZKS");
    ASSERT_GT(r.objects_created, 0);
    int32_t text = 0;
    TFlowingTextAttributes a;
    for (int32_t p = 1; p <= store.object_count; ++p)
        if (get_object_kind(p) == kind_flowing_text && get_flowing_text_attributes(p, a)) text = p;
    ASSERT_NE(text, 0);
    EXPECT_FLOAT_EQ(a.angle, -2.93892973e+13f) << "kept as the file has it";
    // The symbol's preview as the writer draws it (its box 56 pixels wide),
    // here on a canvas that records the fonts; and the preview itself.
    compute_selection_extents();
    const TBox box = state.selection.selection_box;
    const double zoom = std::max(box.max_x - box.min_x, box.max_y - box.min_y) / 56.0;
    ASSERT_GT(zoom, 0);
    RecordingCanvas canvas(64, 64, DrawTarget::symbol_preview);
    test::draw_pass(canvas, 1, store.object_count, ViewTransform{zoom, box.min_x - 2 * zoom, box.min_y - 2 * zoom},
                    64, 64, {0, 0, 62, 62}, 100);
    int texts = 0;
    for (const CanvasCall& c : canvas.calls)
        if (c.op == CanvasOp::text_out) {
            ++texts;
            // -29389297287168 degrees are -288 degrees within one turn
            EXPECT_EQ(c.font.escapement, -2880);
        }
    EXPECT_GT(texts, 0);
    EXPECT_EQ(render_symbol_preview().size(), QSize(64, 64));
    take_shown_messages();
}
}  // namespace
}  // namespace zk
