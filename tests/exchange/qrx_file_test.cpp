// QRX files: the reader on hand-made files (every record, the magic, groups
// left open, pictures, damaged files), the writer, and the round trips
// drawing → QRX → drawing and QRX → drawing → QRX.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>

#include <QTemporaryDir>

#include "exchange/dimension_export.h"
#include "exchange/import_run.h"
#include "exchange/qrx_file.h"
#include "exchange_test_support.h"
#include "files/drawing_format.h"
#include "platform/codepage.h"
#include "platform/recording_canvas.h"
#include "render_pass.h"
#include "view_lines.h"

namespace zk {
namespace {

using test::ExchangeTest;

const std::string msg_no_drawing = "Datei enthält keine gültige Zeichnung oder ist defekt!";

class QrxFile : public ExchangeTest {
protected:
    ImportOutcome read(const std::string& bytes, const std::string& folder = test::exchange_folder()) {
        const ImportOutcome o = read_qrx_bytes(bytes, folder);
        messages = take_shown_messages();
        return o;
    }
    ImportOutcome read_fixture(const std::string& name) { return read(test::file_bytes(test::exchange_fixture(name))); }
    static TPointD sheet(double x, double y) {
        return {state.sheet.sheet_origin_x + x, state.sheet.sheet_origin_y + y};
    }
    std::vector<std::string> messages;
};

TEST_F(QrxFile, EveryRecordOfTheFixture) {
    ASSERT_EQ(read_fixture("every_record.qrx"), ImportOutcome::read);
    EXPECT_TRUE(messages.empty());
    // Orientation 0: width a less the side margins, height b less the top and bottom ones.
    EXPECT_EQ(state.sheet.sheet_width, 410);
    EXPECT_EQ(state.sheet.sheet_height, 277);
    // Ten pens in the file: the first eight are taken.
    EXPECT_EQ(state.sheet.pen_widths[1], 1000);
    EXPECT_EQ(state.sheet.pen_widths[8], 8000);
    EXPECT_EQ(state.sheet.pen_widths[9], 0);
    // 66 layer entries: an empty name becomes "Ebene 2", those beyond 64 are dropped.
    EXPECT_EQ(state.layers.layer_names[1], "Grundriss");
    EXPECT_EQ(state.layers.layer_names[2], "Ebene 2");
    EXPECT_EQ(state.layers.layer_names[64], "L64");
    EXPECT_EQ(state.layers.sub_layer_names[2][1], "Unterebene 1");
    EXPECT_EQ(state.layers.layer_display_mode, 1);
    EXPECT_EQ(state.sheet.display_unit, 3);
    EXPECT_EQ(state.sheet.display_unit_name, "m");
    EXPECT_EQ(state.sheet.drawing_scale, 50);
    EXPECT_EQ(state.sheet.display_precision, 2);

    const std::vector<int> expected = {kind_line,     kind_hatch_line,   kind_wall_line,   kind_wall_aux_line,
                                       kind_line,     kind_bezier,       kind_polygon,     kind_spline,
                                       kind_gradient, kind_arc,          kind_dimension,   kind_flowing_text,
                                       kind_flowing_text, kind_flowing_text, kind_group_start, kind_line,
                                       kind_group_end, kind_group_start, kind_line,        kind_group_end,
                                       kind_bitmap};
    EXPECT_EQ(test::live_kinds(), expected);
    EXPECT_EQ(get_object_layer(1), 2);
    EXPECT_EQ(get_object_layer(5), 64);  // "E" 70
    EXPECT_EQ(get_object_layer(6), 1);
    EXPECT_EQ(get_object_pen(1), 3);
    double x1, y1, x2, y2;
    ASSERT_TRUE(get_line_points(1, x1, y1, x2, y2));
    EXPECT_EQ((TPointD{x1, y1}), sheet(10, 20));
    // "K" holds the points 1, 4, 2, 3.
    TPointD b[4];
    ASSERT_TRUE(get_bezier_points(6, b[0], b[1], b[2], b[3]));
    EXPECT_EQ(b[1], sheet(10, 60));
    EXPECT_EQ(b[3], sheet(30, 50));
    // "M" keeps its tolerance texts.
    const tmessdaten* m = record_at<tmessdaten>(11);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->upper_tolerance, "+0,1");
    EXPECT_EQ(m->lower_tolerance, "-0,1");
    // "T": one left-aligned line whose width follows the text, bold and underlined.
    double x = 0, y = 0;
    int n = 0;
    TFlowingTextAttributes a;
    ASSERT_TRUE(get_flowing_text_lines(12, x, y, n));
    EXPECT_EQ(n, 1);
    EXPECT_EQ(state.text.text_lines[1], "Hallo");
    EXPECT_EQ(state.text.text_line_styles[1], "55555");
    ASSERT_TRUE(get_flowing_text_attributes(12, a));
    EXPECT_EQ(a.alignment, 0);
    EXPECT_GT(a.box_width, 5);
    ASSERT_TRUE(get_flowing_text_lines(13, x, y, n));
    EXPECT_EQ(n, 2);
    EXPECT_EQ(state.text.text_line_styles[2], "1111111");
    ASSERT_TRUE(get_flowing_text_attributes(14, a));
    EXPECT_EQ(a.alignment, 1);
    EXPECT_EQ(a.line_spacing, 100);
    // The group's box follows its members.
    TBox box;
    ASSERT_TRUE(get_group_box(15, box));
    EXPECT_EQ(box.max_x, sheet(9, 9).x);
    // The picture came inside the file.
    std::string png;
    TPointD pa, pb, pc;
    uint8_t mode = 0;
    ASSERT_TRUE(get_bitmap_object_stream(21, png, pa, pb, pc, mode));
    EXPECT_EQ(decode_picture(png).width(), 2);
    EXPECT_EQ(pc, sheet(10, 240));
}

TEST_F(QrxFile, OtherMagicsAreRefused) {
    for (const std::string& magic : {std::string("\x03QRY", 4) + std::string(5, '\0'),
                                    std::string("\x04QRXX", 5) + std::string(4, '\0'), std::string("\x03QR")}) {
        std::string bytes = test::file_bytes(test::exchange_fixture("every_record.qrx"));
        bytes.replace(0, std::min<size_t>(9, magic.size()), magic);
        EXPECT_FALSE(is_qrx_file(bytes.substr(0, magic.size() < 9 ? magic.size() : bytes.size())));
        EXPECT_EQ(read(bytes.substr(0, magic.size() < 9 ? magic.size() : bytes.size())), ImportOutcome::not_this_format);
        EXPECT_EQ(messages, std::vector<std::string>{msg_no_drawing});
        EXPECT_TRUE(state.ops.load_failed);
        EXPECT_EQ(store.object_count, 0);
    }
}

TEST_F(QrxFile, DamagedFileKeepsWhatCameBefore) {
    ASSERT_EQ(read_fixture("damaged.qrx"), ImportOutcome::damaged);
    EXPECT_EQ(messages, std::vector<std::string>{"Die Datei ist unvollständig: Sie endet, bevor die Zeichnung zu Ende ist. Importiert wurde, was bis dahin "
                                                 "lesbar war.\r1 Objekt am Ende der unvollständigen Datei wurde nicht importiert."});
    EXPECT_TRUE(state.ops.load_failed);
    EXPECT_EQ(test::live_kinds().size(), 9u);  // up to the gradient area, the arc cut off
    EXPECT_EQ(state.attributes.current_colour, 0u);
    EXPECT_EQ(state.ops.file_io_active, 0);
}

TEST_F(QrxFile, GroupsLeftOpenAreClosedAtTheEnd) {
    ASSERT_EQ(read_fixture("unclosed_groups.qrx"), ImportOutcome::read);
    EXPECT_EQ(messages, (std::vector<std::string>{"Es sind defekte Gruppen enthalten!\rAnzahl: 2",
                                                  "Es wird versucht, die Zeichnung zu reparieren!"}));
    EXPECT_EQ(test::live_kinds(), (std::vector<int>{kind_group_start, kind_line, kind_group_start, kind_line,
                                                    kind_group_end, kind_group_end}));
}

TEST_F(QrxFile, NamedPictureIsOnlyLookedForBesideTheFile) {
    // "../fehlt.png" names a file outside the folder: only its name counts, and it is missing.
    ASSERT_EQ(read_fixture("missing_picture.qrx"), ImportOutcome::damaged);
    EXPECT_TRUE(state.ops.load_failed);
    EXPECT_EQ(test::live_kinds(), std::vector<int>{kind_line});
    // The same name beside the file is read.
    QTemporaryDir dir;
    QFile::copy(to_qstring(test::exchange_fixture("punkt.png")), dir.path() + "/fehlt.png");
    test::fresh_drawing();
    ASSERT_EQ(read(test::file_bytes(test::exchange_fixture("missing_picture.qrx")), dir.path().toStdString()),
              ImportOutcome::read);
    EXPECT_EQ(test::live_kinds(), (std::vector<int>{kind_line, kind_bitmap, kind_line}));
}

TEST_F(QrxFile, CountsBeyondThePointBufferLeaveTheShapeOut) {
    std::string bytes = test::file_bytes(test::exchange_fixture("empty.qrx"));
    bytes.pop_back();  // the "Z"
    ByteWriter r;
    r.u8('F');
    r.u16(40000);
    for (int i = 0; i < 40000; ++i) r.point({double(i), 0});
    r.u8('L');
    r.point({0, 0});
    r.point({1, 1});
    r.u8('Z');
    ASSERT_EQ(read(bytes + r.bytes), ImportOutcome::read);
    EXPECT_EQ(test::live_kinds(), std::vector<int>{kind_line});
}

// A flowing text's line holds no CR: one inside a line is taken out and
// said; the CR that ends a line, as a paragraph's end, is no loss and is
// not counted.
TEST_F(QrxFile, OnlyTheCarriageReturnsALineLosesAreCounted) {
    const std::string one_cr =
        "Aus 1 Text wurde das Steuerzeichen CR (Wagenrücklauf) entfernt, das ein Fließtext nicht enthalten kann.";
    const struct {
        const char* what;
        std::vector<std::string> file_lines;
        std::vector<std::string> lines;  // as the drawing holds them
        std::vector<std::string> told;
    } cases[] = {
        {"a line ending in CR", {"Raum 1\r"}, {"Raum 1"}, {}},
        {"every line ending in CR", {"Küche\r", "Flur\r"}, {"Küche", "Flur"}, {}},
        {"a CR inside the line", {"Raum\r1"}, {"Raum1"}, {one_cr}},
        {"a CR inside and one at the end", {"Raum\r1\r"}, {"Raum1"}, {one_cr}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        test::fresh_drawing();
        std::string bytes = test::file_bytes(test::exchange_fixture("empty.qrx"));
        bytes.pop_back();  // the "Z"
        ByteWriter r;
        r.u8('d');
        r.point({100, 100});
        r.f32(3.5f);  // height
        r.f32(80);    // width
        r.f32(0);
        r.f32(0);  // angle
        r.u8(0);   // alignment
        r.u8(uint8_t(c.file_lines.size()));
        r.short_string("Arial");
        for (const std::string& line : c.file_lines) r.styled_line(line, std::string(utf8_character_count(line), '0'));
        r.u8('Z');
        ASSERT_EQ(read(bytes + r.bytes), ImportOutcome::read);
        EXPECT_EQ(messages, c.told);
        ASSERT_EQ(test::live_kinds(), std::vector<int>{kind_flowing_text});
        double x = 0, y = 0;
        int n = 0;
        ASSERT_TRUE(get_flowing_text_lines(1, x, y, n));
        EXPECT_EQ(std::vector<std::string>(state.text.text_lines.begin() + 1, state.text.text_lines.begin() + 1 + n),
                  c.lines);
    }
}

// ---- writing --------------------------------------------------------------------------

// Drawing → QRX → drawing: every kind the format holds comes back, on its layer.
TEST_F(QrxFile, RoundTripOfEveryKind) {
    state.layers.layer_names[3] = "Drei";
    state.layers.sub_layer_names[3][1] = "U";
    place_sheet(420, 297);
    test::draw_every_kind();
    state.layers.current_layer = 3;
    begin_undo_step();
    stamp_new_object(test::add_view_line(0x00FFFF, 1, 2, 3, 4));
    state.layers.current_layer = 1;
    const std::vector<std::string> before = test::describe_drawing(false);
    const std::string bytes = encode_qrx();
    test::fresh_drawing();
    ASSERT_EQ(read(bytes), ImportOutcome::read);
    EXPECT_TRUE(messages.empty());
    std::vector<std::string> after = test::describe_drawing(false);
    // Single-line texts come back as flowing texts, whose width the reader measures.
    ASSERT_EQ(after.size(), before.size());
    for (size_t i = 0; i < before.size(); ++i) {
        if (before[i].rfind("kind 10 ", 0) == 0) {
            EXPECT_EQ(after[i].rfind("kind 17 ", 0), 0u);
            continue;
        }
        EXPECT_EQ(after[i], before[i]) << i;
    }
    EXPECT_EQ(state.layers.layer_names[3], "Drei");
    // QRX → drawing → QRX gives the same file.
    const std::string again = encode_qrx();
    test::fresh_drawing();
    ASSERT_EQ(read(again), ImportOutcome::read);
    EXPECT_EQ(encode_qrx(), again);
}

// A number the user placed by hand (the dimension's fifth point) travels in
// the record that follows its "M"; a dimension placed automatically has none.
TEST_F(QrxFile, HandPlacedDimensionNumbersComeBack) {
    place_sheet(420, 297);
    const double ox = state.sheet.sheet_origin_x, oy = state.sheet.sheet_origin_y;
    struct Case {
        uint8_t kind;
        TPointD number;  // (0, 0): placed automatically
    };
    const Case cases[] = {{dim_kind_linear, {ox + 35.125, oy + 61.0625}},
                          {dim_kind_vertical, {ox - 1234.5678901234567, oy + 7.25e-7}},
                          {dim_kind_radius, {}},
                          {dim_kind_angle, {ox + 9999.5, oy - 9999999.0 - oy + 0.5}},
                          {dim_kind_height, {ox + 1e-3, oy + 123456.75}}};
    begin_undo_step();
    for (const Case& c : cases) {
        state.tool.measure_text.clear();
        const TPointD p4 = c.kind == dim_kind_angle ? TPointD{3, 4} : TPointD{ox + 60, oy + 40};
        stamp_new_object(add_dimension_object(test::current_in(0), state.attributes.dimension_settings, {""}, c.kind,
                                              {ox + 10, oy + 50}, {ox + 60, oy + 50}, {ox + 10, oy + 40}, p4,
                                              c.number));
    }
    const std::vector<int32_t> written = test::positions_of(kind_dimension);
    ASSERT_EQ(written.size(), std::size(cases));
    std::vector<TPointD> numbers;
    for (int32_t p : written) numbers.push_back(record_at<tmessdaten>(p)->text_offset);
    EXPECT_EQ(numbers[0], cases[0].number);
    const std::string bytes = encode_qrx();
    test::fresh_drawing();
    ASSERT_EQ(read(bytes), ImportOutcome::read);
    EXPECT_TRUE(messages.empty());
    const std::vector<int32_t> read_back = test::positions_of(kind_dimension);
    ASSERT_EQ(read_back.size(), std::size(cases));
    for (size_t i = 0; i < read_back.size(); ++i) {
        SCOPED_TRACE(int(cases[i].kind));
        const tmessdaten* r = record_at<tmessdaten>(read_back[i]);
        ASSERT_NE(r, nullptr);
        EXPECT_EQ(r->text_offset, numbers[i]);
        EXPECT_EQ(r->dimension_kind, cases[i].kind);
    }
    // And once more: read back, the file it writes is the file it read.
    const std::string again = encode_qrx();
    test::fresh_drawing();
    ASSERT_EQ(read(again), ImportOutcome::read);
    EXPECT_EQ(encode_qrx(), again);
}

// What the drawing of every object shows, call by call: what is drawn and where.
std::vector<std::string> drawn_calls(const ViewTransform& view) {
    RecordingCanvas canvas(1200, 900);
    test::draw_pass(canvas, 1, store.object_count, view, 1200, 900, {0, 0, 1199, 899}, state.sheet.drawing_scale);
    std::vector<std::string> out;
    for (const CanvasCall& c : canvas.calls) {
        std::string s = std::to_string(int(c.op)) + " " + c.text;
        for (const CanvasPoint& q : c.points) s += " " + std::to_string(q.x) + "," + std::to_string(q.y);
        out.push_back(s);
    }
    return out;
}

// The lines and texts of one dimension's export.
struct ExportRecorder : MbaRecordSink {
    std::vector<std::string> records;
    std::vector<std::array<double, 4>> lines;
    void write_mba_line(uint8_t, double x1, double y1, double x2, double y2) override {
        lines.push_back({x1, y1, x2, y2});
        records.push_back("L " + std::to_string(x1) + " " + std::to_string(y1) + " " + std::to_string(x2) + " " +
                          std::to_string(y2));
    }
    void write_mba_text(const std::string& text, const std::string&, double x, double y, double, double a) override {
        records.push_back("T " + text + " " + std::to_string(x) + " " + std::to_string(y) + " " + std::to_string(a));
    }
    void write_mba_arc(uint8_t, bool, double cx, double cy, double rx, double, double s, double e, double) override {
        records.push_back("A " + std::to_string(cx) + " " + std::to_string(cy) + " " + std::to_string(rx) + " " +
                          std::to_string(s) + " " + std::to_string(e));
    }
    int32_t position() const override { return 0; }
};

// A file that holds no place for a number (one written before the place had a
// record of its own, or by another program) brings each dimension in with its
// number where the program puts it: drawn and exported as the same
// dimensions made here with their numbers never moved; an angle's legs and
// number start from its vertex, whatever the sheet's origin.
TEST_F(QrxFile, NumbersWithoutAPlaceInTheFileStandWhereTheProgramPutsThem) {
    place_sheet(420, 297);
    const double ox = state.sheet.sheet_origin_x, oy = state.sheet.sheet_origin_y;
    struct Case {
        uint8_t kind;
        TPointD p1, p2, p3, p4;  // sheet-relative; an angle's p4 is its legs' length
    };
    const Case cases[] = {
        {dim_kind_linear, {20, 50}, {80, 50}, {20, 40}, {80, 40}},
        {dim_kind_horizontal, {20, 70}, {80, 70}, {20, 60}, {80, 65}},
        {dim_kind_vertical, {100, 20}, {100, 80}, {95, 20}, {90, 80}},
        {dim_kind_diameter, {20, 100}, {60, 100}, {20, 100}, {60, 100}},
        {dim_kind_radius, {150, 60}, {180, 60}, {150, 60}, {180, 60}},
        {dim_kind_arrow, {200, 100}, {220, 100}, {230, 80}, {260, 80}},
        {dim_kind_radius_arrow, {200, 140}, {220, 140}, {230, 120}, {260, 120}},
        {dim_kind_diameter_arrow, {200, 180}, {220, 180}, {230, 160}, {200, 160}},
        {dim_kind_angle, {130, 120}, {170, 120}, {130, 80}, {20, 0}},
        {dim_kind_arc_length, {60, 200}, {70, 200}, {20, 160}, {20, 150}},
        {dim_kind_height, {100, 250}, {250, 250}, {170, 250}, {170, 230}},
        {dim_kind_height_filled, {100, 280}, {250, 280}, {170, 280}, {170, 300}},
    };
    state.attributes.dimension_settings.text_height = 5;
    begin_undo_step();
    for (const Case& c : cases) {
        state.tool.measure_text.clear();
        const auto at = [&](TPointD q) { return TPointD{q.x + ox, q.y + oy}; };
        const TPointD p4 = c.kind == dim_kind_angle ? c.p4 : at(c.p4);
        stamp_new_object(add_dimension_object(test::current_in(0), state.attributes.dimension_settings, {""}, c.kind,
                                              at(c.p1), at(c.p2), at(c.p3), p4, {}));
    }
    ASSERT_EQ(test::positions_of(kind_dimension).size(), std::size(cases));
    // Two pixels to the millimetre, the sheet's corner at the top left.
    const auto view = [] {
        return ViewTransform{0.5, double(state.sheet.sheet_origin_x), double(state.sheet.sheet_origin_y), 0};
    };
    const auto exported = [] {
        std::vector<ExportRecorder> out;
        for (int32_t p : test::positions_of(kind_dimension)) {
            out.emplace_back();
            EXPECT_TRUE(write_dimension_mba(out.back(), p));
        }
        return out;
    };
    const std::vector<ExportRecorder> made_export = exported();

    const std::string bytes = encode_qrx();
    test::fresh_drawing();
    ASSERT_EQ(read(bytes), ImportOutcome::read);
    EXPECT_TRUE(messages.empty());
    ASSERT_EQ(test::positions_of(kind_dimension).size(), std::size(cases));
    for (int32_t p : test::positions_of(kind_dimension))
        ASSERT_EQ(record_at<tmessdaten>(p)->text_offset, TPointD{}) << "the file holds no number's place";
    const double rx = state.sheet.sheet_origin_x, ry = state.sheet.sheet_origin_y;
    // Every line of every dimension where the same dimension made here draws it.
    const std::vector<ExportRecorder> read_export = exported();
    ASSERT_EQ(read_export.size(), made_export.size());
    for (size_t i = 0; i < read_export.size(); ++i) EXPECT_EQ(read_export[i].lines, made_export[i].lines) << i;

    // The angle's legs start at its vertex: (130, 120) on the sheet, pixel
    // (260, 240) in the view, in the drawing and in its export.
    const std::vector<std::string> now = drawn_calls(view());
    for (const char* leg : {"260,240 300,240", "260,240 260,200"})
        EXPECT_NE(std::find_if(now.begin(), now.end(),
                               [&](const std::string& s) { return s.find(leg) != std::string::npos; }),
                  now.end())
            << leg;
    const ExportRecorder& angle = read_export[8];
    ASSERT_GE(angle.lines.size(), 2u);
    for (size_t i = 0; i < 2; ++i) {
        EXPECT_NEAR(angle.lines[i][0], rx + 130, 1e-9);
        EXPECT_NEAR(angle.lines[i][1], ry + 120, 1e-9);
    }
}

// Readers that do not know the number's record skip its letter alone and
// then each of its bytes: none of them starts a record. This reader takes
// the record only right after a dimension, and "N" anywhere else, or
// followed by what is no number position, stands for itself.
TEST_F(QrxFile, TheNumberPositionRecordIsSkippedWhereItIsNotOne) {
    place_sheet(420, 297);
    begin_undo_step();
    stamp_new_object(test::add_view_line(0, 1, 2, 3, 4));
    stamp_new_object(test::add_view_line(0, 5, 6, 7, 8));
    std::string bytes = encode_qrx();
    const size_t z = bytes.rfind('Z');
    ASSERT_EQ(z, bytes.size() - 1);
    // After the first line's record: a number position and a stray "N".
    const std::string first_line = bytes.substr(bytes.find('L'), 33);
    const size_t after_first = bytes.find(first_line) + first_line.size();
    const std::string record = std::string("N") + char(12) + "-35.125;61.5" + "N" + char(3) + "x;y";
    for (char c : record)
        if (c != 'N' && c > 0x40) {
            EXPECT_EQ(std::string("LRWOKFAVBMTDdGgYIZECPS").find(c), std::string::npos) << c;
        }
    bytes.insert(after_first, record);
    test::fresh_drawing();
    ASSERT_EQ(read(bytes), ImportOutcome::read);
    EXPECT_TRUE(messages.empty());
    EXPECT_EQ(test::live_kinds(), (std::vector<int>{kind_line, kind_line}));
}

TEST_F(QrxFile, SheetsComeBackTheWayTheyStood) {
    for (TPointI size : {TPointI{420, 297}, TPointI{210, 297}, TPointI{300, 300}}) {
        test::fresh_drawing();
        state.sheet.sheet_width = size.x;
        state.sheet.sheet_height = size.y;
        const std::string bytes = encode_qrx();
        ASSERT_EQ(read(bytes), ImportOutcome::read);
        EXPECT_EQ(state.sheet.sheet_width, size.x);
        EXPECT_EQ(state.sheet.sheet_height, size.y);
    }
}

TEST_F(QrxFile, TextsAndWallsAreWrittenAndRemovedObjectsAreNot) {
    begin_undo_step();
    stamp_new_object(test::add_view_text("Text", "Arial", 10, 10, 3.5f, 0, 0, TextStyleBytes{1, 0, 0, {}}, 0));
    const int32_t wall = test::add_view_line(0, 0, 0, 5, 5);
    set_object_kind(wall, kind_wall_line);
    stamp_new_object(wall);
    begin_undo_step();
    stamp_new_object(test::add_view_line(0, 7, 7, 8, 8));
    undo_step();
    const std::string bytes = encode_qrx();
    test::fresh_drawing();
    ASSERT_EQ(read(bytes), ImportOutcome::read);
    EXPECT_EQ(test::live_kinds(), (std::vector<int>{kind_flowing_text, kind_wall_line}));
    double x = 0, y = 0;
    int n = 0;
    ASSERT_TRUE(get_flowing_text_lines(1, x, y, n));
    EXPECT_EQ(state.text.text_line_styles[1], "1111");
}

TEST_F(QrxFile, FileIsWrittenWholeOrNotAtAll) {
    QTemporaryDir dir;
    const std::string path = dir.path().toStdString() + "/plan.qrx";
    ASSERT_TRUE(write_qrx_file(path));
    EXPECT_TRUE(is_qrx_file(test::file_bytes(path)));
    EXPECT_FALSE(write_qrx_file(dir.path().toStdString() + "/missing/plan.qrx"));
    EXPECT_EQ(take_shown_messages(),
              std::vector<std::string>{"Fehler beim Speichern aufgetreten!\r\n\r\nDer Ordner \"" + dir.path().toStdString() +
                                       "/missing\" existiert nicht.\r\n\r\nEs wurde keine Datei angelegt."});
}

}  // namespace
}  // namespace zk
