// The reader on hand-built files: damaged and odd input loads what it can,
// shows the messages it should and never crashes.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include "file_test_support.h"
#include "files/drawing_file_hooks.h"
#include "files/drawing_reader.h"
#include "files/drawing_writer.h"
#include "model/undo.h"
#include "files/drawing_records.h"
#include "platform/message.h"
#include "platform/picture.h"

namespace zk {
namespace {

std::string tag_bytes(std::initializer_list<int> bytes) {
    std::string s;
    for (int b : bytes) s.push_back(char(b));
    return s;
}
const std::string marker = "{|}";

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
    EXPECT_EQ(state.layer_names[1], "E");
    EXPECT_EQ(state.current_layer, 1);
    EXPECT_EQ(state.sheet_width, 420);
    EXPECT_EQ(state.pen_widths[24], 2500);
    EXPECT_FALSE(state.load_failed);
    EXPECT_FALSE(state.file_io_active);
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
    EXPECT_FALSE(state.load_failed);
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
    state.palette_colours[1] = 7;
    load(test::minimal_file(r.bytes + test::line_record(5, 6, 7, 8) + "Z"));
    ASSERT_EQ(store.object_count, 1);
    EXPECT_EQ(line(1)->x1, 5);
    EXPECT_EQ(state.palette_colours[1], 7u);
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
    EXPECT_TRUE(state.load_failed);
    EXPECT_TRUE(state.load_discard_all);
    EXPECT_TRUE(load("", false).size() == 1u);
}

TEST_F(DrawingReader, CutShortInsideTheSectionsFails) {
    const std::string bytes = test::minimal_file("Z");
    for (size_t n : {size_t(5), size_t(100), size_t(215), bytes.size() - 4}) {
        test::fresh_drawing();
        read_drawing_bytes(bytes.substr(0, n));
        take_shown_messages();
        EXPECT_TRUE(state.load_failed) << n;
        EXPECT_FALSE(state.file_io_active);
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
    EXPECT_EQ(state.pen_widths[24], 24000);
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
    state.view_names[3] = "Drei";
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
    state.insert_mode = 1;
    load(test::minimal_file(q.bytes + test::line_record(5, 6, 7, 8) + "Z"));
    state.insert_mode = 0;
    ASSERT_EQ(store.object_count, 2);
    EXPECT_EQ(state.view_names[1], "Eins");
    EXPECT_EQ(state.view_names[2], "Zwei");
    EXPECT_EQ(state.view_names[3], "Drei");
    EXPECT_EQ(state.named_views[2].zoom, 0.5);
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
    ASSERT_EQ(state.texture_count, 1);
    EXPECT_EQ(state.texture_names[0], "holz.PNG");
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
        if (store.object_count == 3) state.escape_key_down = 1;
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
    EXPECT_FALSE(state.load_failed);
}

TEST_F(DrawingReader, EscapeWithDiscardAllFailsTheLoad) {
    std::string records;
    for (int i = 0; i < 20; ++i) records += test::line_record(i, i, 9, 9);
    drawing_file_hooks.process_events = [] { state.escape_key_down = 1; };
    drawing_file_hooks.ask_load_abort = [] { return LoadAbortChoice::discard_all; };
    load(test::minimal_file(records + "Z"), false);
    EXPECT_TRUE(state.load_failed);
    EXPECT_TRUE(state.load_discard_all);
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
    EXPECT_EQ(state.dimension_settings.line_pen, 0);
    EXPECT_EQ(state.dimension_settings.m_prefix, 0);
    EXPECT_EQ(state.dimension_settings.upper_tolerance, "");
    EXPECT_EQ(state.dimension_settings.filled_terminators, 0);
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
        EXPECT_FALSE(state.file_io_active) << name.toStdString();
    }
}

}  // namespace
}  // namespace zk
