// The reader on hand-built files: damaged and odd input loads what it can,
// shows the messages it should and never crashes.

#include <gtest/gtest.h>

#include <array>

#include <QDir>
#include <QFile>

#include <cstring>
#include <new>

#include <QTemporaryDir>

#include "creator_attributes.h"
#include "file_test_support.h"
#include "files/drawing_file_hooks.h"
#include "files/drawing_reader.h"
#include "files/drawing_records.h"
#include "files/drawing_writer.h"
#include "model/edits/creators.h"
#include "model/edits/undo.h"
#include "model/edits/undo_commands.h"
#include "model/store/attributes.h"
#include "model/store/groups.h"
#include "model/store/store_check.h"
#include "platform/message.h"
#include "platform/picture.h"
#include "platform/recording_canvas.h"
#include "render/filled_areas.h"
#include "render/renderer.h"
#include "render/strokes.h"
#include "view_lines.h"
#include "test_paths.h"

namespace zk {
namespace {

std::string tag_bytes(std::initializer_list<int> bytes) {
    std::string s;
    for (int b : bytes) s.push_back(char(b));
    return s;
}
const std::string marker = "{|}";

// A group start 'G': its box, its name, the marker.
std::string group_start_record() {
    ByteWriter w;
    w.u8('G');
    for (double v : {1.0, 1.0, 2.0, 2.0}) w.f64(v);
    w.short_string("g");
    w.marker();
    return w.bytes;
}

class DrawingReader : public ::testing::Test {
protected:
    void SetUp() override {
        test::fresh_drawing();
        drawing_file_hooks = DrawingFileHooks{};
        take_shown_messages();
    }
    void TearDown() override { drawing_file_hooks = DrawingFileHooks{}; }

    // Reads into an empty drawing; the messages shown meanwhile.
    std::vector<std::string> load(const std::string& bytes, bool expect_ok = true) {
        EXPECT_EQ(read_drawing_bytes(bytes), expect_ok);
        return take_shown_messages();
    }
    static TLineData* line(int32_t p) { return record_at<TLineData>(p); }
};

// ---- the fixtures of the brief ---------------------------------------------------

TEST_F(DrawingReader, EmptyDrawingLoadsItsSettingsAndNoObject) {
    EXPECT_TRUE(load(test::minimal_file("Z")).empty());
    EXPECT_EQ(store.object_count, 0);
    EXPECT_EQ(state.layers.layer_names[1], "E");
    EXPECT_EQ(state.layers.current_layer, 1);
    EXPECT_EQ(state.sheet.sheet_width, 420);
    EXPECT_EQ(state.sheet.pen_widths[24], 2500);
    EXPECT_FALSE(state.ops.load_failed);
    EXPECT_FALSE(state.ops.file_io_active);
}

TEST_F(DrawingReader, StrayMarkersAndBraces) {
    // A whole stray marker is passed over; a lone '{' takes two bytes of the
    // next record with it, which is then found again by the scan.
    load(test::minimal_file(marker + test::line_record(1, 2, 3, 4) + "{" + test::line_record(5, 6, 7, 8) +
                            test::line_record(9, 10, 11, 12) + "Z"));
    ASSERT_EQ(store.object_count, 2);
    EXPECT_EQ(line(1)->x1, 1);
    EXPECT_EQ(line(2)->x1, 9);
}

TEST_F(DrawingReader, DamagedRecordsBeforeAGoodOneAreSkipped) {
    std::string bad_marker = test::line_record(1, 2, 3, 4, false) + "{|X";
    std::string unknown_tag = tag_bytes({0x01, 0x02, 0x03});
    std::string cut_arc = tag_bytes({'B', 0, 0, 0});
    load(test::minimal_file(bad_marker + unknown_tag + cut_arc + marker + test::line_record(5, 6, 7, 8) + "Z"));
    ASSERT_EQ(store.object_count, 1);
    EXPECT_EQ(line(1)->x1, 5);
}

// The rest of a long text stands in an addition before the text's record;
// when that record is damaged, the rest goes with it, never to the next
// record that holds a text.
TEST_F(DrawingReader, TheRestOfADamagedTextGoesToNoLaterText) {
    std::string long_text;
    for (int i = 0; i < 60; ++i) long_text += "Ж";  // 36 fit in the field, the rest in the addition
    begin_undo_step();
    stamp_new_object(add_text_object(test::current_in(0), long_text, "Arial", 4800, 4900, 3.5f, 0, 0, {}));
    stamp_new_object(add_text_object(test::current_in(0), "Kurz", "Arial", 4800, 4950, 3.5f, 0, 0, {}));
    int failed = 0;
    const std::string whole = encode_drawing(failed);
    ASSERT_EQ(failed, 0);
    const auto texts = [] {
        std::vector<std::string> t;
        for (int32_t p = 1; p <= store.object_count; ++p)
            if (is_object_live(p) && get_object_kind(p) == kind_text) t.push_back(record_at<Ttextdaten>(p)->text);
        return t;
    };
    test::fresh_drawing();
    load(whole);
    EXPECT_EQ(texts(), (std::vector<std::string>{long_text, "Kurz"}));
    // The long text's tag, right after its addition's marker, made one no
    // reader knows.
    const size_t addition = whole.find("~0,1,0,");
    ASSERT_NE(addition, std::string::npos);
    const size_t tag_at = whole.find(marker, addition) + marker.size();
    ASSERT_EQ(whole[tag_at], char(tag::text));
    std::string damaged = whole;
    damaged[tag_at] = '\x01';
    test::fresh_drawing();
    load(damaged);
    EXPECT_EQ(texts(), std::vector<std::string>{"Kurz"});
}

// The rest of a long layer name goes to the name the file gave; where the
// file's layer table was damaged, to no other name.
TEST_F(DrawingReader, TheRestOfALayerNameGoesToNoNameTheFileDidNotGive) {
    const std::string long_name(300, 'L');
    state.layers.layer_names[1] = long_name;
    int failed = 0;
    const std::string whole = encode_drawing(failed);
    ASSERT_EQ(failed, 0);
    test::fresh_drawing();
    const std::string standing = state.layers.layer_names[1];
    ASSERT_NE(standing, long_name);
    load(whole);
    EXPECT_EQ(state.layers.layer_names[1], long_name);
    // The layer table broken: its first name's length byte says none, so
    // the table is read to its marker and left as it stood.
    const size_t name_at = whole.find(std::string(255, 'L'));
    ASSERT_NE(name_at, std::string::npos);
    ASSERT_EQ(uint8_t(whole[name_at - 1]), 255);
    std::string damaged = whole;
    damaged[name_at - 1] = '\0';
    test::fresh_drawing();
    load(damaged);
    EXPECT_EQ(state.layers.layer_names[1].find(std::string(45, 'L')), std::string::npos)
        << state.layers.layer_names[1];
}

TEST_F(DrawingReader, WithStopAtDamageReadingEndsAtTheFirstDamagedRecord) {
    state.ops.stop_reading_at_damage = 1;
    const auto shown = load(test::minimal_file(test::line_record(1, 2, 3, 4) + tag_bytes({0x01, 0x02, 0x03}) + marker +
                                               test::line_record(5, 6, 7, 8) + "Z"));
    state.ops.stop_reading_at_damage = 0;
    ASSERT_EQ(store.object_count, 1);
    EXPECT_EQ(line(1)->x1, 1);
    EXPECT_TRUE(drawing_read_was_incomplete());
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_NE(shown[0].find("beim ersten beschädigten Datensatz abgebrochen"), std::string::npos);
}

TEST_F(DrawingReader, GroupWithoutEndIsRepaired) {
    ByteWriter g;
    g.u8('G');
    for (double v : {1.0, 2.0, 30.0, 40.0}) g.f64(v);
    g.short_string("Fenster");
    g.marker();
    const auto shown = load(test::minimal_file(g.bytes + test::line_record(1, 2, 30, 40) + "Z"));
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0], "Es sind defekte Gruppen enthalten!\rAnzahl: 1");
    EXPECT_EQ(shown[1], "Es wird versucht, die Zeichnung zu reparieren!");
    ASSERT_EQ(store.object_count, 3);
    EXPECT_EQ(get_object_kind(1), kind_group_start);
    EXPECT_EQ(get_object_kind(3), kind_group_end);
    EXPECT_TRUE(is_object_live(3));
    EXPECT_EQ(record_at<tgruppendaten>(1)->name, "Fenster");
    EXPECT_FALSE(state.ops.load_failed);
}

TEST_F(DrawingReader, GroupEndWithoutStartIsIgnored) {
    // 'Y' alone; its marker is then read as a stray '{'.
    load(test::minimal_file("Y" + marker + test::line_record(1, 2, 3, 4) + "Z"));
    ASSERT_EQ(store.object_count, 1);
    EXPECT_EQ(get_object_kind(1), kind_line);
}

TEST_F(DrawingReader, OversizedCountsAreRefused) {
    ByteWriter r;
    // More points than the point buffer holds, all of them present.
    r.u8('F');
    r.u16(40000);
    r.raw(std::string(40000 * 16, '\0'));
    r.u8(4);
    r.marker();
    // A count far beyond the file.
    r.u8('A');
    r.u16(30000);
    r.raw(std::string(100, '\0'));
    r.marker();
    // A picture blob of 4 GiB.
    r.u8('I');
    for (int i = 0; i < 4; ++i) r.f64(1);
    r.u32(0xFFFFFFFF);
    r.marker();
    // A palette of 46 colours: read and dropped, the stream stays in step.
    r.u8('c');
    r.u8(46);
    for (int i = 0; i < 46; ++i) r.u32(0x112233);
    r.marker();
    // A raw picture wider than a row may be.
    r.u8('i');
    for (int i = 0; i < 4; ++i) r.f64(1);
    r.u16(20000);
    r.u16(2);
    r.marker();
    state.document.palette_colours[1] = 7;
    load(test::minimal_file(r.bytes + test::line_record(5, 6, 7, 8) + "Z"));
    ASSERT_EQ(store.object_count, 1);
    EXPECT_EQ(line(1)->x1, 5);
    EXPECT_EQ(state.document.palette_colours[1], 7u);
}

TEST_F(DrawingReader, IndexesFromTheFileAreChecked) {
    ByteWriter r;
    r.u8('H');
    r.u8(200);  // no such layer: layer 1
    r.u8('E');
    r.u8(9);  // no such sub-layer: 1
    r.u8('P');
    r.u8(99);  // no such pen
    r.raw(test::line_record(1, 2, 3, 4));
    r.raw(test::line_record(2e8, 0, 1, 1));  // beyond the drawing space: dropped
    r.u8('N');
    r.u8('L');  // not a fixed flag: the byte is the next tag
    for (double v : {5.0, 6.0, 7.0, 8.0}) r.f64(v);
    r.marker();
    r.u8('Z');
    load(test::minimal_file(r.bytes));
    ASSERT_EQ(store.object_count, 2);
    EXPECT_EQ(line(1)->layer, 1);
    EXPECT_EQ(line(1)->sub_layer, 1);
    EXPECT_LE(line(1)->pen, 24);
    EXPECT_EQ(line(2)->x1, 5);
    EXPECT_FALSE(is_object_fixed(2));
}

TEST_F(DrawingReader, ArcWithAnglesBeyondAnyDrawingIsDropped) {
    ArcRecord arc;
    arc.radius_x = arc.radius_y = 5;
    arc.start_angle = 1e30f;
    arc.end_angle = -1e30f;
    ByteWriter b;
    write_arc_record(b, arc, FileFormat{});
    b.marker();
    load(test::minimal_file(b.bytes + test::line_record(5, 6, 7, 8) + "Z"));
    ASSERT_EQ(store.object_count, 1);
    EXPECT_EQ(get_object_kind(1), kind_line);
}

TEST_F(DrawingReader, UnknownMagicIsNoDrawing) {
    std::string bytes = test::minimal_file("Z");
    bytes[1] = 'X';
    const auto shown = load(bytes, false);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0], "Datei enthält keine gültige Zeichnung oder ist defekt!");
    EXPECT_TRUE(state.ops.load_failed);
    EXPECT_TRUE(state.ops.load_discard_all);
    EXPECT_TRUE(load("", false).size() == 1u);
}

TEST_F(DrawingReader, CutShortInsideTheSectionsFails) {
    const std::string bytes = test::minimal_file("Z");
    for (size_t n : {size_t(5), size_t(100), size_t(215), bytes.size() - 4}) {
        test::fresh_drawing();
        read_drawing_bytes(bytes.substr(0, n));
        take_shown_messages();
        EXPECT_TRUE(state.ops.load_failed) << n;
        EXPECT_FALSE(state.ops.file_io_active);
    }
}

// ---- header --------------------------------------------------------------------------

std::string file_with_preview(const std::string& preview) {
    std::string f = test::minimal_file(test::line_record(1, 2, 3, 4) + "Z");
    // Without preview the header's marker stands right after the 24 pens.
    EXPECT_EQ(f.substr(209, 3), marker);
    ByteWriter size;
    size.u32(uint32_t(preview.size()));
    return f.substr(0, 209) + size.bytes + preview + f.substr(209);
}

TEST_F(DrawingReader, HeaderEndsByThePreviewsStoredSize) {
    // A picture whose last pixels hold the marker's bytes, and pictures of other sizes.
    std::string usual(84726, '\x7B');
    usual.replace(84726 - 6, 3, marker);
    for (const std::string& preview : {usual, std::string(1000, 'x'), std::string(90000, '\0')}) {
        test::fresh_drawing();
        load(file_with_preview(preview));
        ASSERT_EQ(store.object_count, 1) << preview.size();
        EXPECT_EQ(line(1)->x2, 3);
    }
}

TEST_F(DrawingReader, WrongPreviewSizeFallsBackToTheScan) {
    std::string preview(84726, 'p');
    std::string bytes = file_with_preview(preview);
    bytes[209] = char(0x10);  // size no longer leads to the marker
    load(bytes);
    ASSERT_EQ(store.object_count, 1);
}

TEST_F(DrawingReader, ExtraPensAreReadPast) {
    ByteWriter h;
    DrawingHeader header;
    header.sheet_width = 100;
    header.sheet_height = 50;
    for (int k = 1; k <= 30; ++k) header.pen_widths.push_back(k / 10.0);
    write_header(h, header);
    std::string f = test::minimal_file("");
    const std::string rest = f.substr(212);
    load(h.bytes + rest + test::line_record(1, 2, 3, 4) + "Z");
    EXPECT_EQ(state.sheet.pen_widths[24], 24000);
    EXPECT_EQ(store.object_count, 1);
}

// ---- versions -----------------------------------------------------------------------

TEST_F(DrawingReader, OldVersionsAreMovedByTheSheetOrigin) {
    load(test::minimal_file(test::line_record(10, 20, 30, 40, false) + "Z", "oM1.01", 0));
    ASSERT_EQ(store.object_count, 1);
    // Sheet 420 × 297: origin (4790, 4852) with the half rounded to even.
    EXPECT_EQ(line(1)->x1, 4800);
    EXPECT_EQ(line(1)->y1, 4872);
    test::fresh_drawing();
    load(test::minimal_file(test::line_record(10, 20, 30, 40) + "Z"));
    EXPECT_EQ(line(1)->x1, 10);
}

TEST_F(DrawingReader, NoMarkerAfterPenWidthsInOldVersions) {
    for (const char* magic : {"Ombrix", "oMbrix", "oM1.02"}) {
        test::fresh_drawing();
        load(test::minimal_file(test::line_record(1, 2, 3, 4, false) + "Z", magic, 0));
        EXPECT_EQ(store.object_count, 1) << magic;
    }
}

// ---- undo, merge, abort ------------------------------------------------------------

TEST_F(DrawingReader, OneUndoRemovesTheWholeDrawing) {
    ByteWriter j;
    j.u8('J');
    for (double v : {1.0, 2.0, 21.0, 12.0}) j.f64(v);
    ByteWriter wmf;
    wmf.u16(1);
    wmf.u16(9);
    wmf.raw(std::string(20, '\0'));
    j.blob(wmf.bytes);
    j.marker();
    load(test::minimal_file(test::line_record(1, 2, 3, 4) + j.bytes + test::line_record(5, 6, 7, 8) + "Z"));
    ASSERT_EQ(store.object_count, 3);
    EXPECT_EQ(get_object_kind(2), kind_metafile);
    EXPECT_EQ(test::live_objects(), 3);
    undo_step();
    EXPECT_EQ(test::live_objects(), 0);
    redo_step();
    EXPECT_EQ(test::live_objects(), 3);
}

TEST_F(DrawingReader, MergeAppendsInANewStepAndKeepsOtherViews) {
    load(test::minimal_file(test::line_record(1, 2, 3, 4) + "Z"));
    state.document.view_names[3] = "Drei";
    ByteWriter q;
    for (const char* name : {"Eins", "Zwei"}) {
        TNamedView v;
        v.zoom = 0.5;
        v.current_layer = 1;
        q.u8('Q');
        q.short_string(name);
        q.blob(encode_named_view(v));
        q.marker();
    }
    EXPECT_TRUE(read_drawing_bytes(test::minimal_file(q.bytes + test::line_record(5, 6, 7, 8) + "Z"), std::string(),
                                   ReadMode::merge));
    take_shown_messages();
    ASSERT_EQ(store.object_count, 2);
    EXPECT_EQ(state.document.view_names[1], "Eins");
    EXPECT_EQ(state.document.view_names[2], "Zwei");
    EXPECT_EQ(state.document.view_names[3], "Drei");
    EXPECT_EQ(state.document.named_views[2].zoom, 0.5);
    undo_step();
    EXPECT_EQ(test::live_objects(), 1);
}

TEST_F(DrawingReader, DroppedTexturesDoNotShiftTheOthers) {
    auto texture = [](const char* name, int w, int h) {
        QImage image(w, h, QImage::Format_RGB32);
        image.fill(Qt::red);
        ByteWriter x;
        x.u8('X');
        x.short_string(name);
        x.blob(encode_png(image, 1));
        x.marker();
        return x.bytes;
    };
    ArcRecord arc;
    arc.radius_x = arc.radius_y = 5;
    arc.extras.texture = 2;
    ByteWriter b;
    write_arc_record(b, arc, FileFormat{});
    b.marker();
    load(test::minimal_file(texture("flach.bmp", 16, 8) + texture("holz.bmp", 16, 16) + b.bytes + "Z"));
    ASSERT_EQ(state.document.texture_count, 1);
    EXPECT_EQ(state.document.texture_names[0], "holz.PNG");
    ASSERT_EQ(store.object_count, 1);
    EXPECT_EQ(record_at<tbogendaten>(1)->texture, 1);
}

TEST_F(DrawingReader, EscapeWithDiscardRestStopsWhenTheGroupIsClosed) {
    ByteWriter g;
    g.u8('G');
    for (double v : {0.0, 0.0, 9.0, 9.0}) g.f64(v);
    g.short_string("");
    g.marker();
    std::string records = g.bytes;
    for (int i = 0; i < 20; ++i) records += test::line_record(i, i, 9, 9);
    records += "Y" + marker;
    for (int i = 0; i < 20; ++i) records += test::line_record(i, 1, 2, 3);
    drawing_file_hooks.process_events = [] {
        if (store.object_count == 3) state.ops.escape_key_down = 1;
    };
    int asked = 0;
    drawing_file_hooks.ask_load_abort = [&] {
        ++asked;
        return LoadAbortChoice::discard_rest;
    };
    EXPECT_TRUE(load(test::minimal_file(records + "Z")).empty());
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(store.object_count, 22);  // the group, its 20 lines and its end
    EXPECT_EQ(get_object_kind(22), kind_group_end);
    EXPECT_FALSE(state.ops.load_failed);
}

TEST_F(DrawingReader, EscapeWithDiscardAllFailsTheLoad) {
    std::string records;
    for (int i = 0; i < 20; ++i) records += test::line_record(i, i, 9, 9);
    drawing_file_hooks.process_events = [] { state.ops.escape_key_down = 1; };
    drawing_file_hooks.ask_load_abort = [] { return LoadAbortChoice::discard_all; };
    load(test::minimal_file(records + "Z"), false);
    EXPECT_TRUE(state.ops.load_failed);
    EXPECT_TRUE(state.ops.load_discard_all);
}

TEST_F(DrawingReader, DimensionRecordsLeaveTheFilesDefaultsInForce) {
    DimensionRecord d;
    d.p2 = {50, 0};
    d.dimension_kind = 2;
    d.switch_6 = 1;
    d.line_pen = 9;
    d.ext_line_pen = 8;
    d.tolerance_1 = "+1";
    d.switches.fill(1);
    ByteWriter r;
    write_dimension_records(r, d);
    r.marker();
    load(test::minimal_file(r.bytes + "Z"));
    ASSERT_EQ(store.object_count, 1);
    const tmessdaten* m = record_at<tmessdaten>(1);
    EXPECT_EQ(m->line_pen, 9);
    EXPECT_EQ(m->ext_line_pen, 8);
    EXPECT_EQ(m->m_prefix, 1);
    EXPECT_EQ(m->font_name, "Arial");  // written empty
    EXPECT_EQ(m->upper_tolerance, "+1");
    // The settings in force are the file's section values again.
    EXPECT_EQ(state.attributes.dimension_settings.line_pen, 0);
    EXPECT_EQ(state.attributes.dimension_settings.m_prefix, 0);
    EXPECT_EQ(state.attributes.dimension_settings.upper_tolerance, "");
    EXPECT_EQ(state.attributes.dimension_settings.filled_terminators, 0);
}

// ---- the fixture files ------------------------------------------------------------------

TEST_F(DrawingReader, EveryFixtureFileLoadsWithoutCrash) {
    const QDir dir(QString(ZK_FIXTURES_DIR) + "/drawings");
    const QStringList files = dir.entryList(QDir::Files);
    EXPECT_GE(files.size(), 5);
    for (const QString& name : files) {
        test::fresh_drawing();
        read_drawing_file((dir.path() + "/" + name).toStdString());
        take_shown_messages();
        EXPECT_FALSE(state.ops.file_io_active) << name.toStdString();
    }
}


// ---- the window may run while a drawing loads ------------------------------------

// Scrolling and zooming while the reader lets the window's messages through
// moves no object; the user's view is what stays afterwards.
TEST_F(DrawingReader, ViewChangesDuringALoadMoveNoObject) {
    std::string records;
    constexpr int lines = 2000;
    for (int i = 0; i < lines; ++i) records += test::line_record(5000 + i, 4000 + i, 5100 + i, 4200 - i);
    int calls = 0;
    std::vector<uint8_t> busy;
    drawing_file_hooks.process_events = [&] {
        ++calls;
        busy.push_back(state.ops.file_io_active);
        state.view.view_origin = {double(4800 + calls), 120};  // arrow keys, scroll bars
        state.view.zoom_factor = 2.5;                   // the zoom wheel
    };
    EXPECT_TRUE(load(test::minimal_file(records + "Z")).empty());
    ASSERT_GT(calls, 50);
    ASSERT_EQ(store.object_count, lines);
    for (int i = 0; i < lines; ++i) {
        const TLineData* l = line(i + 1);
        ASSERT_NE(l, nullptr);
        ASSERT_EQ(l->x1, 5000 + i) << i;
        ASSERT_EQ(l->y1, 4000 + i) << i;
        ASSERT_EQ(l->x2, 5100 + i) << i;
        ASSERT_EQ(l->y2, 4200 - i) << i;
    }
    EXPECT_EQ(state.view.view_origin, (TPointD{double(4800 + calls), 120}));
    EXPECT_EQ(state.view.zoom_factor, 2.5);
    // Every message passed while the file operation was marked as running,
    // except the last one at the very end.
    for (size_t k = 0; k + 1 < busy.size(); ++k) EXPECT_EQ(busy[k], 1) << k;
    EXPECT_FALSE(state.ops.file_io_active);
}

// A group's box is measured at zoom 1 and origin (0, 0), whatever view the
// window shows: here an endless guide line, which the box takes as far as
// the view reaches. Reading leaves the window's zoom alone.
TEST_F(DrawingReader, GroupBoxesDoNotFollowTheWindowsZoom) {
    std::string records = group_start_record();
    records += std::string("S") + char(60);  // an endless guide line
    records += test::line_record(100, 100, 200, 150);
    records += "Y" + marker + "Z";
    const auto box_read_at = [&](double zoom) {
        test::fresh_drawing();
        services.surface_size = [] { return SurfaceSize{800, 600}; };
        state.view.zoom_factor = zoom;
        EXPECT_TRUE(load(test::minimal_file(records)).empty());
        services.surface_size = nullptr;
        EXPECT_EQ(state.view.zoom_factor, zoom);
        const tgruppendaten* g = record_at<tgruppendaten>(1);
        return g ? std::array<double, 4>{g->min_x, g->min_y, g->max_x, g->max_y} : std::array<double, 4>{};
    };
    const std::array<double, 4> at_one = box_read_at(1);
    // The line runs across the 800 pixels of the unit view.
    EXPECT_EQ(at_one[0], 0);
    EXPECT_EQ(at_one[2], 800);
    EXPECT_EQ(box_read_at(2.5), at_one);
}

// Every group box the reader stores is the one a group box update measures
// afterwards, for nested groups closed in the file and for nested groups the
// repair closes: each object counts in every group around it.
TEST_F(DrawingReader, NestedGroupBoxesEqualAGroupBoxUpdate) {
    ArcRecord arc;
    arc.centre_x = 50;
    arc.centre_y = 60;
    arc.radius_x = 7;
    arc.radius_y = 3;
    arc.end_angle = 270;
    arc.rotation = 30;
    BezierRecord bezier;
    bezier.p[0] = {-5, 2};
    bezier.p[1] = {-9, 40};
    bezier.p[2] = {3, 41};
    bezier.p[3] = {8, 0};
    ByteWriter curves;
    write_arc_record(curves, arc, FileFormat{});
    curves.marker();
    const std::string arc_bytes = curves.bytes;
    curves.bytes.clear();
    write_bezier_record(curves, bezier, FileFormat{});
    curves.marker();
    const std::string bezier_bytes = curves.bytes;
    const std::string end = "Y" + marker;
    const std::string g = group_start_record();
    struct Case {
        const char* name;
        std::string records;
        size_t repaired;  // groups left open in the file
    };
    const Case cases[] = {
        {"closed", g + test::line_record(1, 2, 3, 4) + g + arc_bytes + g + bezier_bytes + end + end + g + end +
                       test::line_record(-20, 0, 0, 90) + end + "Z",
         0},
        {"empty inner groups only", g + g + end + g + end + end + "Z", 0},
        {"left open", g + test::line_record(1, 2, 3, 4) + g + arc_bytes + g + g + bezier_bytes + end + "Z", 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::fresh_drawing();
        const auto shown = load(test::minimal_file(c.records));
        EXPECT_EQ(shown.size(), c.repaired > 0 ? 2u : 0u);
        std::vector<std::array<double, 4>> read, updated;
        const auto boxes = [](std::vector<std::array<double, 4>>& out) {
            for (int32_t p = 1; p <= store.object_count; ++p)
                if (const tgruppendaten* r = get_object_kind(p) == kind_group_start ? record_at<tgruppendaten>(p) : nullptr)
                    out.push_back({r->min_x, r->min_y, r->max_x, r->max_y});
        };
        boxes(read);
        for (int32_t p = 1; p <= store.object_count; ++p)
            if (get_object_kind(p) == kind_group_end) update_group_box(p, unit_view());
        boxes(updated);
        ASSERT_FALSE(read.empty());
        EXPECT_EQ(read, updated);
    }
    // The outermost group of the closed case holds everything inside it.
    test::fresh_drawing();
    load(test::minimal_file(cases[0].records));
    const tgruppendaten* outer = record_at<tgruppendaten>(1);
    ASSERT_NE(outer, nullptr);
    EXPECT_EQ(outer->min_x, -20);
    EXPECT_EQ(outer->max_y, 90);
    EXPECT_GT(outer->max_x, 56);  // the arc's right end, 50 + 6.2
}

// The integrity check run from the window while a drawing is read or written
// holds back: positions are in motion then.
TEST_F(DrawingReader, IntegrityCheckHoldsBackWhileAFileIsReadOrWritten) {
    int emergency_copies = 0;
    services.write_emergency_file = [&](const std::string&) { return ++emergency_copies > 0; };
    state.ops.skip_preview_picture = 0;
    int checks = 0;
    drawing_file_hooks.process_events = [&] {
        if (!state.ops.file_io_active) return;
        ++checks;
        // A group start without its end yet: what a load looks like halfway.
        check_store_integrity();
    };
    begin_undo_step();
    stamp_new_object(test::add_view_line(0, 1, 1, 2, 2));
    state.selection.selection_box = TBox{1, 1, 2, 2};
    stamp_new_object(insert_group_start());
    QTemporaryDir dir;
    const std::string path = dir.filePath("halb.zkz").toStdString();
    ASSERT_TRUE(write_drawing_file(path));
    EXPECT_GT(checks, 0);
    EXPECT_EQ(emergency_copies, 0);
    EXPECT_TRUE(take_shown_messages().empty());

    test::fresh_drawing();
    services.write_emergency_file = [&](const std::string&) { return ++emergency_copies > 0; };
    state.ops.skip_preview_picture = 0;
    checks = 0;
    std::string records = group_start_record();
    for (int i = 0; i < 300; ++i) records += test::line_record(i, i, i + 1, i + 1);
    records += "Y" + marker + "Z";
    EXPECT_TRUE(load(test::minimal_file(records)).empty());
    EXPECT_GT(checks, 0);
    EXPECT_EQ(emergency_copies, 0);
}

// A store that cannot grow during a load ends in the emergency copy and its
// message; the exception does not reach the window's event loop.
TEST_F(DrawingReader, OutOfMemoryDuringALoadEndsInTheEmergencyCopy) {
    QTemporaryDir dir;
    const std::string drawing = dir.filePath("plan.zkz").toStdString();
    std::vector<std::string> copies;
    int closed = 0;
    services.drawing_file_name = [&] { return drawing; };
    services.write_emergency_file = [&](const std::string& path) {
        copies.push_back(path);
        return true;
    };
    services.close_program = [&] { ++closed; };
    state.ops.skip_preview_picture = 0;
    state.view.zoom_factor = 3;
    state.tool.tool_state = 100;
    int calls = 0;
    drawing_file_hooks.process_events = [&] {
        if (++calls == 20) throw std::bad_alloc();
    };
    std::string records = group_start_record();
    for (int i = 0; i < 300; ++i) records += test::line_record(i, i, i + 1, i + 1);
    records += "Y" + marker + "Z";
    std::vector<std::string> shown;
    EXPECT_NO_THROW(shown = load(test::minimal_file(records), false));
    const std::string copy = dir.path().toStdString() + "/Notsicherung.zkz";
    EXPECT_EQ(copies, std::vector<std::string>{copy});
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0], "Schwerwiegender Systemfehler! Der Plan wird unter " + copy +
                            " gespeichert und das Programm beendet!");
    EXPECT_EQ(closed, 1);
    EXPECT_TRUE(state.ops.load_discard_all);  // no "damaged file" message on top
    // What was read stays whole: its group is closed.
    EXPECT_GT(store.object_count, 2);
    EXPECT_EQ(get_object_kind(store.object_count), kind_group_end);
    EXPECT_FALSE(state.ops.file_io_active);
    EXPECT_FALSE(state.ops.loading_objects);
    EXPECT_FALSE(state.ops.file_reading);
    EXPECT_EQ(state.view.zoom_factor, 3);
    EXPECT_EQ(state.tool.tool_state, 100);
}

// ---- a file laid out byte by byte ------------------------------------------------

// Built from the format's layout alone, with none of the program's own
// header or section routines, so that a fault shared by writer and reader
// shows here.
TEST_F(DrawingReader, HandLaidOutFileReadsAsTheLayoutSays) {
    std::string f;
    auto u8 = [&](int v) { f.push_back(char(uint8_t(v))); };
    auto u16 = [&](uint16_t v) { u8(v & 0xFF), u8(v >> 8); };
    auto u32 = [&](uint32_t v) {
        for (int i = 0; i < 4; ++i) u8(int((v >> (8 * i)) & 0xFF));
    };
    auto f64 = [&](double v) {
        uint64_t b;
        std::memcpy(&b, &v, 8);
        for (int i = 0; i < 8; ++i) u8(int((b >> (8 * i)) & 0xFF));
    };
    auto f32 = [&](float v) {
        uint32_t b;
        std::memcpy(&b, &v, 4);
        u32(b);
    };
    auto str = [&](std::string_view cp1252) {
        u8(int(cp1252.size()));
        f.append(cp1252);
    };
    auto mark = [&] { f += "{|}"; };

    // Magic: length byte, six characters, two reserved bytes.
    f += std::string("\x06ZEI.01\x00\x00", 9);
    u16(4);    // format word
    u8(0);     // sheet view
    u16(594);  // sheet width
    u16(420);  // sheet height
    u8(24);    // pens
    for (int k = 1; k <= 24; ++k) f64(k * 0.05);
    ASSERT_EQ(f.size(), 209u);
    mark();  // no preview
    // Freehand section.
    u8(1);
    u32(7);
    u32(9);
    f64(2.5);
    u8(0);
    mark();
    // Layer table: one layer with one sub-layer.
    u8(1);
    str("Grundriss");
    u8(1);
    f64(50);
    u8(1);
    u8(1);
    str("W\xE4nde");  // Windows-1252
    u8(1);
    u8(0);  // end of the sub-layers
    u8(0);  // end of the layers
    u8(1);
    u8(1);
    mark();
    // Units and dimension defaults.
    u8(3);  // "m"
    f64(0.001);
    u8(1), u8(0), u8(0);
    f64(50);
    u8(0), u8(0);
    for (int k = 0; k < 6; ++k) u8(k % 2);
    u8(3);
    f32(1.5f), f32(2.5f), f32(3.5f), f32(4.5f);
    f64(5.5);
    u8(2);
    f32(3.5f);
    str("Arial");
    mark();
    // One line and the end.
    u8('L');
    f64(5000), f64(4900), f64(5100.5), f64(4950.25);
    mark();
    u8('Z');

    EXPECT_TRUE(load(f).empty());
    EXPECT_EQ(state.sheet.sheet_width, 594);
    EXPECT_EQ(state.sheet.sheet_height, 420);
    EXPECT_EQ(state.sheet.pen_widths[1], 500);
    EXPECT_EQ(state.sheet.pen_widths[24], 12000);
    EXPECT_EQ(line_styles.freehand.factor, 7);
    EXPECT_EQ(line_styles.freehand.deflection, 9);
    EXPECT_TRUE(line_styles.freehand.overhang_relative);
    EXPECT_EQ(line_styles.freehand.relative_overhang, 2.5);
    EXPECT_EQ(state.layers.layer_names[1], "Grundriss");
    EXPECT_EQ(state.layers.layer_scales[1], 50);
    EXPECT_EQ(state.layers.sub_layer_names[1][1], "Wände");
    EXPECT_EQ(state.sheet.display_unit, 3);
    EXPECT_EQ(state.sheet.display_unit_factor, 0.001);
    EXPECT_EQ(state.sheet.drawing_scale, 50);
    EXPECT_EQ(state.attributes.dimension_settings.terminator_pen, 3);
    EXPECT_EQ(state.attributes.dimension_settings.symbol_length, 5.5);
    EXPECT_EQ(state.attributes.dimension_settings.font_name, "Arial");
    ASSERT_EQ(store.object_count, 1);
    EXPECT_EQ(line(1)->x1, 5000);
    EXPECT_EQ(line(1)->y1, 4900);
    EXPECT_EQ(line(1)->x2, 5100.5);
    EXPECT_EQ(line(1)->y2, 4950.25);
}

// ---- textures --------------------------------------------------------------------

// The fill draws from the texture list the reader fills.
TEST_F(DrawingReader, TexturesOfALoadedDrawingAreDrawn) {
    QImage picture(8, 8, QImage::Format_RGB32);
    picture.fill(Qt::green);
    ByteWriter w;
    w.u8('X');
    w.short_string("gras.png");
    w.blob(encode_png(picture, 9));
    w.marker();
    EXPECT_TRUE(load(test::minimal_file(w.bytes + "Z")).empty());
    ASSERT_EQ(state.document.texture_count, 1);

    RecordingCanvas canvas(100, 100);
    RenderContext rc(canvas, ViewTransform{1});
    rc.shape_texture_number = 1;
    rc.shape_texture_percent = 100;
    const double xs[] = {10, 60, 60, 10, 10}, ys[] = {10, 10, 60, 60, 10};
    for (int i = 0; i < 5; ++i) {
        store.point_buffer_x[size_t(i)] = xs[i];
        store.point_buffer_y[size_t(i)] = ys[i];
    }
    draw_filled_polygon(rc, 5, 0, -1, 0xFF, "", 0, 0, 0);
    ASSERT_FALSE(canvas.calls.empty());
    EXPECT_EQ(canvas.calls[0].brush_style, BrushStyle::pattern);
}

// ---- what the marker's bytes and a stray tag are told as ------------------------------------

// A drawing of a line, the text, a line: its bytes as the writer writes them.
std::string drawing_with_text(const std::string& text) {
    test::fresh_drawing();
    begin_undo_step();
    stamp_new_object(add_line_object(test::current_in(0), 4800, 4800, 4900, 4800));
    stamp_new_object(add_text_object(test::current_in(0), text, "Arial", 4800, 4900, 3.5f, 0, 0, {}));
    stamp_new_object(add_line_object(test::current_in(0), 4800, 4850, 4900, 4850));
    end_undo_step(store.undo_step_current);
    int failed = 0;
    const std::string bytes = encode_drawing(failed);
    EXPECT_EQ(failed, 0);
    test::fresh_drawing();
    return bytes;
}

std::vector<std::string> contents() {
    std::vector<std::string> out;
    for (int32_t p = 1; p <= store.object_count; ++p) {
        if (!is_object_live(p)) continue;
        const TObjectKind kind = get_object_kind(p);
        if (kind == kind_text)
            out.push_back(record_at<Ttextdaten>(p)->text);
        else
            out.push_back(kind == kind_line ? "Linie" : "Art " + std::to_string(kind));
    }
    return out;
}

// A text that holds the marker's bytes, with the end tag after them, is a
// text: it and the record after it come in, and nothing is told.
TEST_F(DrawingReader, ATextHoldingTheMarkersBytesIsReadAsTheText) {
    for (const std::string text : {"{|}Z", "a{|}Zb", "{|}Z{|}Z", "{|}L{|}"}) {
        SCOPED_TRACE(text);
        EXPECT_EQ(load(drawing_with_text(text)), std::vector<std::string>{});
        EXPECT_EQ(contents(), (std::vector<std::string>{"Linie", text, "Linie"}));
    }
}

// Damage that costs no object is told as none: an object's tag put in
// between two whole records, a byte put in inside a record's marker (or
// before it); everything comes in.
TEST_F(DrawingReader, DamageThatCostsNoObjectTellsNoneLost) {
    const std::string whole = drawing_with_text("Kurz");
    // The first line's numbers and its marker: the next record begins after it.
    ByteWriter numbers;
    for (const double v : {4800.0, 4800.0, 4900.0, 4800.0}) numbers.f64(v);
    const size_t line_at = whole.find(numbers.bytes);
    ASSERT_NE(line_at, std::string::npos);
    const size_t text = line_at + numbers.bytes.size() + 3;
    ASSERT_EQ(whole.substr(text - 3, 3), marker);
    struct Row {
        const char* what;
        std::string bytes;
    };
    const auto put_in = [&](size_t at, const std::string& b) {
        std::string out = whole;
        return out.insert(at, b);
    };
    const Row rows[] = {
        {"a line's tag between two records", put_in(text, "L")},
        {"a text's tag between two records", put_in(text, "T")},
        {"a byte after the marker's \"{\"", put_in(text - 2, "x")},
        {"a byte after the marker's \"|\"", put_in(text - 1, "x")},
        {"a byte before the marker", put_in(text - 3, "x")},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        EXPECT_EQ(load(r.bytes), std::vector<std::string>{});
        EXPECT_EQ(contents(), (std::vector<std::string>{"Linie", "Kurz", "Linie"}));
    }
}

}  // namespace
}  // namespace zk
