// The plan export: the PLA layout byte for byte where the native reader
// depends on it, the records, pictures and metafiles from memory, and the
// native reader reading the file back.

#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

#include "exchange/import_run.h"
#include "exchange/pla_export.h"
#include "exchange_test_support.h"
#include "files/drawing_format.h"
#include "files/drawing_records.h"
#include "files/drawing_reader.h"
#include "view_lines.h"

namespace zk {
namespace {

using test::ExchangeTest;

// Closes the sections and records checked below; the tests measure offsets against its three
// bytes.
const std::string marker = "{|}";
// Magic, format word, sheet view, sheet, pen count and 24 widths.
constexpr size_t header_size = 9 + 2 + 1 + 4 + 1 + 24 * 8;

// The smallest well-formed Windows metafile: an 18-byte header and the end record. Sizes are
// counted in 16-bit words, so the header says 9 for itself, 12 for the whole and 3 for the largest
// record, which is the end record of 6 bytes. A record added here has to raise the 12, and the
// largest size if it is longer.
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

// Moves on by one byte after each hit, so overlapping occurrences count too.
size_t count(const std::string& bytes, const std::string& what) {
    size_t n = 0;
    for (size_t at = bytes.find(what); at != std::string::npos; at = bytes.find(what, at + 1)) ++n;
    return n;
}

class PlaExport : public ExchangeTest {
protected:
    // The object part: after the palette record "c", up to the end tag.
    static std::string objects_of(const std::string& bytes) {
        // Searched from the back, because layer names and drawing texts ahead of the palette may
        // hold the same two bytes.
        const size_t c = bytes.rfind(std::string("c") + char(45));
        EXPECT_NE(c, std::string::npos);
        // Skips 185 bytes: the tag and its count, 45 colours of four bytes, and the closing
        // marker.
        return bytes.substr(c + 2 + 45 * 4 + 3);
    }
};

TEST_F(PlaExport, HeaderSectionsAndEnd) {
    // Widths are held in ten-thousandths of the file's unit: 1800 is read back as 0.18 below.
    // Entry 1 is the first one written.
    state.sheet.pen_widths[1] = 1800;
    const std::string b = encode_pla();
    // The length is given because the text holds zero bytes: a count of 6, six characters and two
    // zeros make the 9.
    EXPECT_EQ(b.substr(0, 9), std::string("\x06NB1.00\0\0", 9));
    EXPECT_EQ(b.substr(9, 2), std::string("\x01\x00", 2));
    EXPECT_EQ(b[11], 0);  // sheet view
    EXPECT_EQ(uint8_t(b[16]), 24);
    ByteReader in(b);
    // The first width follows the count byte at 16.
    in.seek(17);
    EXPECT_DOUBLE_EQ(in.f64(), 0.18);
    // Without a preview the marker follows the pen widths.
    EXPECT_EQ(b.substr(header_size, 3), marker);
    EXPECT_EQ(b.back(), 'Z');
    // Display section (12 colours, scale field, freehand, 31 line styles of 8 doubles), names, layers, settings.
    const size_t display = header_size + 3;
    // The section takes 48 + 19 + 31 * 64 = 2051 bytes, so a field added to it or widened moves
    // the marker off this place.
    EXPECT_EQ(b.substr(display + 12 * 4 + 1 + 1 + 4 + 4 + 8 + 1 + 31 * 64, 3), marker);
}

TEST_F(PlaExport, PreviewIsTheBitmapTheNativeReaderExpects) {
    // Switches the preview on; the bitmap then stands between the pen widths and the first marker,
    // behind its four-byte length.
    state.ops.skip_preview_picture = 0;
    const std::string b = encode_pla();
    ByteReader in(b);
    in.seek(header_size);
    EXPECT_EQ(in.u32(), 84726u);
    EXPECT_EQ(b.substr(header_size + 4, 2), "BM");
    EXPECT_EQ(b.substr(header_size + 4 + 84726, 3), marker);
    test::fresh_drawing();
    EXPECT_TRUE(read_drawing_bytes(b));
}

TEST_F(PlaExport, LayerTableHoldsTheNamedLayersOnly) {
    // Layer 2 stays unnamed, so the table has a gap to close: the third layer must follow the
    // first directly.
    state.layers.layer_names[3] = "Drei";
    state.layers.sub_layer_names[3][2] = "S";
    const std::string b = encode_pla();
    ByteWriter expected;
    expected.u8(0);  // display mode
    expected.short_string("Ebene 1");
    expected.u8(0);
    expected.f64(0);
    expected.u8(0);
    expected.u8(0);
    expected.short_string("Unterebene 1");
    expected.u8(0);
    expected.u8(0);
    expected.short_string("Drei");
    expected.u8(0);
    expected.f64(0);
    expected.u8(0);
    expected.u8(0);
    expected.short_string("S");
    expected.u8(0);
    expected.u8(0);
    expected.u8(0);  // end of the table
    expected.u8(1);
    expected.u8(1);
    expected.marker();
    EXPECT_NE(b.find(expected.bytes), std::string::npos);
    // The native reader takes them as layers 1 and 2.
    test::fresh_drawing();
    ASSERT_TRUE(read_drawing_bytes(b));
    EXPECT_EQ(state.layers.layer_names[2], "Drei");
}

TEST_F(PlaExport, NamedViewsDrawingInformationProtectionAndPalette) {
    // View 5 gets an empty name and should drop out, leaving 11 of the 12.
    for (int v = 1; v <= 12; ++v) state.document.view_names[size_t(v)] = v == 5 ? "" : "Ansicht " + std::to_string(v);
    state.document.drawing_info_values[0] = "Plan1";
    // The file carries rows 0 to 34, so row 40 has no place in it.
    state.document.drawing_info_values[40] = "not in a plan file";
    const std::string b = encode_pla();
    size_t views = 0;
    for (int v = 1; v <= 12; ++v) {
        const std::string name = std::string("Ansicht ") + std::to_string(v);
        // The length byte and the four bytes after the name keep "Ansicht 1" from also matching
        // inside "Ansicht 10".
        views += count(b, std::string("Q") + std::string(1, char(name.size())) + name + std::string("\xE0\x10\0\0", 4));
    }
    EXPECT_EQ(views, 11u);  // the view without a name writes nothing
    ByteWriter info;
    info.u8('p');
    info.u16(5);
    info.raw("Plan1");
    // An empty row still writes its zero length, which keeps the 35 rows in step.
    for (int row = 1; row < 35; ++row) info.u16(0);
    info.marker();
    info.u8('U');
    EXPECT_NE(b.find(info.bytes), std::string::npos);
    EXPECT_EQ(b.find("not in a plan file"), std::string::npos);
    EXPECT_NE(b.find(std::string("c") + char(45)), std::string::npos);
}

// The three lines share their attributes, so the state records stand once, ahead of the first
// line. The fourth line is undone but keeps its place in the object sequence as a bare marker.
TEST_F(PlaExport, StateRecordsOnceAndRemovedObjectsOnlyTheirMarker) {
    begin_undo_step();
    for (int i = 0; i < 3; ++i) stamp_new_object(test::add_view_line(0x123456, i, 0, i + 1, 1));
    begin_undo_step();
    stamp_new_object(test::add_view_line(0x123456, 9, 9, 10, 10));
    undo_step();
    const std::string objects = objects_of(encode_pla());
    ByteWriter expected;
    expected.u8('C');
    expected.u32(0x123456);
    expected.u8('H');
    expected.u8(1);
    expected.u8('E');
    expected.u8(1);
    expected.u8('P');
    expected.u8(2);
    expected.u8('S');
    expected.u8(1);
    for (int i = 0; i < 3; ++i) {
        write_line_record(expected, 'L', LineRecord{double(i), 0, double(i + 1), 1});
        expected.marker();
    }
    expected.marker();  // the line taken back
    expected.u8('Z');
    // Compares the whole object part, so a repeated state record or a leftover of the undone line
    // fails here.
    EXPECT_EQ(objects, expected.bytes);
}

TEST_F(PlaExport, DimensionsAndShapesInTheirPlanRecords) {
    begin_undo_step();
    // Format 6 is split across two records: 5 in "m" and the remaining 1 in "M".
    state.attributes.dimension_settings.number_format = 6;
    stamp_new_object(test::add_view_dimension(2, 0, {10, 10}, {60, 10}, {10, 20}, {60, 20}, {0, 0}));
    const int32_t hatched = test::add_view_arc(0, 100, 100, 5, 5, 0, 360, 0);
    set_shape_hatch(hatched, "ANSI31");
    stamp_new_object(hatched);
    stamp_new_object(test::add_view_arc(0, 120, 100, 5, 5, 0, 360, 0));
    const std::string objects = objects_of(encode_pla());
    // "m" with 5, its marker, "M" with the precision less 5.
    const size_t m = objects.find(std::string("m\x05") + marker + "M");
    ASSERT_NE(m, std::string::npos);
    // After "M": four points, the kind, the number position, the empty text, terminator, position
    // mode, "Arial" and the text height.
    const size_t precision_at = m + 6 + 4 * 16 + 1 + 16 + 1 + 1 + 1 + 6 + 4;
    // The offset comes to 100 bytes past "m": 6 up to and including "M", then 94 of fields before
    // the precision.
    EXPECT_EQ(uint8_t(objects[precision_at]), 1);
    // The literal is split because the A would otherwise be read as another hex digit of the
    // escape.
    EXPECT_NE(objects.find("\x06" "ANSI31"), std::string::npos);
    // The hatched circle is "b", the plain one "B".
    ByteWriter plain;
    write_arc_record(plain, ArcRecord{120, 100, 5, 5, 0, 360, 0, {}}, FileFormat{DrawingVersion::NB100, 1});
    EXPECT_NE(objects.find(plain.bytes), std::string::npos);
    EXPECT_EQ(plain.bytes[0], 'B');
}

TEST_F(PlaExport, PicturesAndMetafilesTravelFromMemory) {
    QTemporaryDir dir;
    const QString cwd = QDir::currentPath();
    // Working inside the empty folder makes a helper file written to a relative path show up in
    // the listing below.
    QDir::setCurrent(dir.path());
    begin_undo_step();
    stamp_new_object(test::add_view_bitmap_from_stream(0, test::tiny_png(), {0, 0}, {3, 0}, {0, 2}, 0));
    stamp_new_object(test::add_view_bitmap_from_stream(0, test::tiny_png(), {5, 0}, {8, 0}, {5, 2}, 0));
    stamp_new_object(test::add_view_metafile(0, small_metafile(), {1, 2}, {21, 2}, {1, 12}));
    const std::string path = dir.path().toStdString() + "/plan.pla";
    ASSERT_TRUE(write_pla_file(path));
    QDir::setCurrent(cwd);
    // Nothing beside the file but the file.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"plan.pla"});
    const std::string objects = objects_of(test::file_bytes(path));
    ByteWriter picture;
    picture.u8('I');
    // The record holds two opposite corners: x comes from the second point given and y from the
    // third, so (0,0), (3,0), (0,2) become 0, 0, 3, 2.
    for (double v : {0.0, 0.0, 3.0, 2.0}) picture.f64(v);
    picture.blob(test::tiny_png());
    EXPECT_NE(objects.find(picture.bytes), std::string::npos);
    ByteWriter metafile;
    metafile.u8('J');
    for (double v : {1.0, 2.0, 21.0, 12.0}) metafile.f64(v);
    metafile.blob(small_metafile());
    EXPECT_NE(objects.find(metafile.bytes), std::string::npos);
}

// Drawing → PLA → the native reader: the objects come back.
TEST_F(PlaExport, NativeReaderReadsThePlanBack) {
    place_sheet(420, 297);
    test::draw_every_kind();
    begin_undo_step();
    stamp_new_object(test::add_view_metafile(0, small_metafile(), {1, 2}, {21, 2}, {1, 12}));
    // Taken before the drawing is cleared, since the reader fills the same global state.
    const std::vector<std::string> before = test::describe_drawing();
    const std::string bytes = encode_pla();
    test::fresh_drawing();
    ASSERT_TRUE(read_drawing_bytes(bytes));
    EXPECT_TRUE(take_shown_messages().empty());
    EXPECT_EQ(test::describe_drawing(), before);
}

TEST_F(PlaExport, FailedWriteIsReported) {
    QTemporaryDir dir;
    EXPECT_FALSE(write_pla_file(dir.path().toStdString() + "/missing/plan.pla"));
    EXPECT_EQ(take_shown_messages(),
              std::vector<std::string>{"Fehler beim Speichern aufgetreten!\r\n\r\nDer Ordner \"" + dir.path().toStdString() +
                                       "/missing\" existiert nicht.\r\n\r\nEs wurde keine Datei angelegt."});
    // The failed write must also leave the busy flag cleared.
    EXPECT_EQ(state.ops.file_io_active, 0);
}

}  // namespace
}  // namespace zk
