// The MBA writer: the header and layer entries, the restricted records, the
// flattened arcs, the number form, the partial exports, dimensions resolved
// into lines and texts, and the round trips MBA → drawing → MBA.

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

#include <QTemporaryDir>

#include "exchange/dimension_export.h"
#include "exchange/mba_reader.h"
#include "exchange/mba_writer.h"
#include "exchange_test_support.h"
#include "view_lines.h"

namespace zk {
namespace {

using test::ExchangeTest;

// A CRLF at the very end adds no empty last element, because the loop stops once `at` reaches the
// size, while empty lines inside the text are kept as "". The tests rely on both: "Z" has to be
// the last element, and the empty lines that close the layer lists have to keep their places.
std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> out;
    size_t at = 0;
    while (at < text.size()) {
        const size_t end = text.find("\r\n", at);
        // A last piece without CRLF is still returned, so cut-off output shows up in a comparison.
        if (end == std::string::npos) {
            out.push_back(text.substr(at));
            break;
        }
        out.push_back(text.substr(at, end - at));
        at = end + 2;
    }
    return out;
}

// The lines after "***Daten***", up to and without "Z".
std::vector<std::string> data_lines(const std::string& text) {
    const std::vector<std::string> all = lines_of(text);
    auto from = std::find(all.begin(), all.end(), "***Daten***");
    // EXPECT and not ASSERT, since ASSERT returns without a value and only compiles in functions
    // returning void. The missing marker is therefore handled again in the return below.
    EXPECT_NE(from, all.end());
    EXPECT_EQ(all.back(), "Z");
    return from == all.end() ? std::vector<std::string>{} : std::vector<std::string>(from + 1, all.end() - 1);
}

// The lines of the first record led by `letter` among the data lines, `n` lines after the letter.
std::vector<std::string> record(const std::vector<std::string>& data, const std::string& letter, size_t n,
                                size_t skip = 0) {
    // The search compares whole lines and knows nothing of record lengths, so a value line that
    // equals the letter counts as a record too. Choose test data whose texts cannot be mistaken
    // for the letter looked for.
    for (size_t i = 0; i < data.size(); ++i) {
        if (data[i] != letter) continue;
        // `skip` counts the matches to pass over: 0 gives the first record, 1 the second. It wraps
        // around on the match that is taken, which does no harm because the function returns right
        // after.
        if (skip-- > 0) continue;
        // The end is clamped to the data, so a record near the end of the file can come back with
        // fewer than `n` lines. No match gives an empty vector, which texts() uses as its stop
        // signal.
        return std::vector<std::string>(data.begin() + ptrdiff_t(i + 1),
                                        data.begin() + ptrdiff_t(std::min(data.size(), i + 1 + n)));
    }
    return {};
}

// Keeps the order and the repeats of the data lines, so the result serves both for counting
// records and for checking that a kind is absent.
std::vector<std::string> letters(const std::vector<std::string>& data, std::initializer_list<const char*> of) {
    std::vector<std::string> out;
    for (const std::string& l : data)
        for (const char* c : of)
            if (l == c) out.push_back(l);
    return out;
}

// Gives the tests a drawing to fill and encodes it in memory. Objects are added with the current
// layer, sub-layer and attributes, so a test sets those first, opens an undo step with
// objects_step() and then draws.
class MbaWriter : public ExchangeTest {
protected:
    // Each call encodes the drawing as it is at that moment and also fails the test if the encoder
    // reports objects it could not write.
    std::string write(MbaExportScope scope = MbaExportScope::whole_drawing) {
        int failed = 0;
        const std::string bytes = encode_mba(scope, failed);
        EXPECT_EQ(failed, 0);
        return bytes;
    }
    void objects_step() { begin_undo_step(); }
    int32_t line(double x1, double y1, double x2, double y2) {
        const int32_t p = test::add_view_line(0, x1, y1, x2, y2);
        stamp_new_object(p);
        return p;
    }
};

TEST_F(MbaWriter, EmptyDrawingGivesHeaderEmptyLayerEntrySettingsAndZ) {
    std::vector<std::string> expected = {"MB", "V 2.00", "Blattformat", "420", "297", "Stifte", "24"};
    // One line for each of the 24 pens announced just before.
    for (int k = 1; k <= 24; ++k) expected.push_back("0");
    // The empty string after "Planteile", "0" is the closing line of the layer list. It comes at
    // once, because no layer holds an object.
    for (const char* l : {"Planteile", "0", "", "1", "1", "Bemassung", "1", "1", "0", "0", "0", "100", "0", "0", "0",
                          "0", "0", "0", "***Daten***", "Z"})
        expected.push_back(l);
    EXPECT_EQ(lines_of(write()), expected);
}

// Layer 2 and sub-layer "U" have names but no objects. Both drop out of the header, and the
// numbers in the "H" and "E" records have to move up with them, or objects would land on the wrong
// layer when read back.
TEST_F(MbaWriter, UnusedNamedLayersAreLeftOutAndTheNumbersFollow) {
    state.layers.layer_names[2] = "Zwei";
    state.layers.layer_names[3] = "Drei";
    state.layers.sub_layer_names[3][1] = "U";
    state.layers.sub_layer_names[3][2] = "V";
    objects_step();
    line(0, 0, 1, 1);
    state.layers.current_layer = 3;
    state.layers.current_sub_layer = 2;
    line(2, 2, 3, 3);
    const std::vector<std::string> all = lines_of(write());
    auto at = std::find(all.begin(), all.end(), "Planteile");
    ASSERT_NE(at, all.end());
    // Each layer takes five lines (the name first, the active sub-layer last), then two lines per
    // sub-layer and an empty line that closes its sub-layers. That makes 9 + 8 lines for the two
    // layers here, counting the "0" in front of the first.
    const std::vector<std::string> block(at + 1, at + 18);
    EXPECT_EQ(block, (std::vector<std::string>{"0", "Ebene 1", "0", "100", "0", "1", "Unterebene 1", "0", "",
                                               "Drei", "0", "100", "0", "1", "V", "0", ""}));
    EXPECT_EQ(*(at + 18), "");  // layer 4 has no name: the list ends
    const std::vector<std::string> data = data_lines(write());
    // The object of layer 3, sub-layer 2 is written as layer 2, sub-layer 1.
    EXPECT_EQ(record(data, "H", 1, 1), std::vector<std::string>{"2"});
    EXPECT_EQ(record(data, "E", 1), std::vector<std::string>{"1"});
}

TEST_F(MbaWriter, FullCircleIsBAndOtherArcsArePolylines) {
    objects_step();
    stamp_new_object(test::add_view_arc(0, 10, 10, 5, 5, 0, 360, 0));
    stamp_new_object(test::add_view_arc(0, 10, 10, 5, 5, 0, 180, 0));
    // A negative line style marks a filled shape. It must be set before the arc is added, since
    // the object takes the current attributes.
    state.attributes.current_line_style = -1;
    stamp_new_object(test::add_view_arc(0, 30, 30, 4, 4, 0, 90, 0));
    const std::vector<std::string> data = data_lines(write());
    EXPECT_EQ(record(data, "B", 7), (std::vector<std::string>{"10", "10", "5", "5", "0", "360", "0"}));
    // One line for the point count and 34 for 17 coordinate pairs. The half circle is 5 pi = 15.7
    // long and is cut at steps of length 1: the start, 15 inner points and the end make 17.
    const std::vector<std::string> half = record(data, "F", 1 + 34);
    ASSERT_EQ(half.size(), 35u);
    EXPECT_EQ(half[0], "17");
    EXPECT_EQ(half[1], "15");  // the start at 0 degrees
    EXPECT_EQ(half[2], "10");
    // The 16th point is the last inner one, at 15 steps of 360 / (10 pi) degrees: 171.9.
    const double t = 15 * 360 / (10 * 3.14159265358979);
    // Point k has its x at index 2k - 1, so the 16th is at 31. Fifteen steps of length 1 on radius
    // 5 are 3 radians, which gives x = 10 + 5 * cos(3) = 5.05. The tolerance allows for the four
    // decimals in the file.
    EXPECT_NEAR(std::stod(half[31]), 10 + 5 * std::cos(t * 3.14159265358979 / 180), 1e-4);
    EXPECT_EQ(half[33], "5");  // the end at 180 degrees
    EXPECT_EQ(half[34], "10");
    // The filled quarter starts and ends at its centre.
    const std::vector<std::string> quarter = record(data, "F", 1, 1);
    // The point count is read first, and the record is then fetched again at its full length, so
    // the test does not depend on how finely the quarter is divided.
    const std::vector<std::string> points = record(data, "F", 1 + 2 * std::stoul(quarter.at(0)), 1);
    EXPECT_EQ(points[1], "30");
    EXPECT_EQ(points[2], "30");
    EXPECT_EQ(points[points.size() - 2], "30");
    EXPECT_EQ(points.back(), "30");
}

TEST_F(MbaWriter, TextLinesAndRecordsOfKindsWithoutOne) {
    objects_step();
    // A text line that is just "G" would look like a record letter in the file. The writer adds a
    // space, and the style string grows with it, from "1" to "10", to keep one digit per
    // character.
    state.text.text_lines[1] = "G";
    state.text.text_line_styles[1] = "1";
    // The hard break at the end is not written. Its style digit goes too, so eight digits become
    // seven for "Umbruch".
    state.text.text_lines[2] = "Umbruch\r";
    state.text.text_line_styles[2] = "00000000";
    stamp_new_object(test::add_view_flowing_text("Arial", 2, 10, 10, 40, 3.5f, 0, 1, 0, 0, 0, 0, 0, 100));
    // A picture, a group, wall construction and hatch lines: no records of
    // their own; a wall's visible outline line is a line.
    stamp_new_object(test::add_view_bitmap_from_stream(0, test::tiny_png(), {0, 0}, {3, 0}, {0, 2}, 0));
    state.selection.selection_box = TBox{0, 0, 1, 1};
    stamp_new_object(insert_group_start());
    stamp_new_object(insert_group_end());
    // The lines are drawn as ordinary ones and then given another kind. Of the three, one "L" is
    // expected in the file.
    for (TObjectKind k : {kind_wall_line, kind_wall_aux_line, kind_hatch_line}) {
        const int32_t p = line(0, 0, 5, 5);
        set_object_kind(p, k);
    }
    const std::vector<std::string> data = data_lines(write());
    EXPECT_EQ(record(data, "D", 12), (std::vector<std::string>{"10", "10", "3.5", "40", "0", "Arial", "1", "2", "G ",
                                                               "10", "Umbruch", "0000000"}));
    EXPECT_EQ(letters(data, {"L", "F", "B", "T", "I", "G", "Y", "R", "W", "O"}), std::vector<std::string>{"L"});
    EXPECT_EQ(record(data, "L", 4), (std::vector<std::string>{"0", "0", "5", "5"}));
}

// A spline or a Bezier curve whose control points all lie on one point
// keeps its place: a polyline of two equal points, not nothing.
TEST_F(MbaWriter, ACurveOfOnePointGoesOutAsTwoEqualPoints) {
    objects_step();
    const double x = state.sheet.sheet_origin_x + 12.5, y = state.sheet.sheet_origin_y + 7.25;
    // The spline is built from the shared point buffer, so points left over from earlier work must
    // be dropped first.
    store.point_count = 0;
    for (int i = 0; i < 4; ++i) point_buffer_append(x, y);
    ASSERT_GT(add_spline_object(current_object_attributes()), 0);
    stamp_new_object(store.object_count);
    ASSERT_GT(add_bezier_object(current_object_attributes(), {x, y}, {x, y}, {x, y}, {x, y}), 0);
    stamp_new_object(store.object_count);
    const std::vector<std::string> data = data_lines(write());
    // 12.5 and 7.25 are exact in binary and need fewer than four decimals, so the strings can be
    // compared directly.
    const std::vector<std::string> two_points = {"2", "12.5", "7.25", "12.5", "7.25"};
    EXPECT_EQ(record(data, "F", 5), two_points) << "the spline";
    EXPECT_EQ(record(data, "F", 5, 1), two_points) << "the Bezier curve";
}

TEST_F(MbaWriter, NumbersHaveFourDecimalsAndTheLocalesSeparator) {
    state.sheet.drawing_scale = 100;
    objects_step();
    // 12.345678 rounds up to 12.3457. 0.00004 is less than half of the last decimal and becomes
    // "0", without trailing zeros or a sign.
    line(12.345678, 0.00004, 1, 2);
    EXPECT_EQ(record(data_lines(write()), "L", 4), (std::vector<std::string>{"12.3457", "0", "1", "2"}));
    list_helpers.decimal_separator = ',';
    const std::vector<std::string> all = lines_of(write());
    EXPECT_EQ(record(data_lines(write()), "L", 1), std::vector<std::string>{"12,3457"});
    // Whole numbers such as the scale stay free of a separator whatever the locale.
    EXPECT_NE(std::find(all.begin(), all.end(), "100"), all.end());
    // The reader takes either separator.
    const std::string comma = write();
    test::fresh_drawing();
    ASSERT_EQ(read_mba_bytes(comma, ""), ImportOutcome::read);
    double x1, y1, x2, y2;
    ASSERT_TRUE(get_line_points(1, x1, y1, x2, y2));
    EXPECT_NEAR(x1 - state.sheet.sheet_origin_x, 12.3457, 1e-9);
}

// Partial exports follow the current layer and sub-layer at the time of writing, here 2 and 3. The
// exported layer always becomes number 1 in the file.
TEST_F(MbaWriter, CurrentLayerAndSubLayerExports) {
    state.layers.layer_names[2] = "Zwei";
    state.layers.sub_layer_names[2][1] = "A";
    state.layers.sub_layer_names[2][3] = "C";
    objects_step();
    line(0, 0, 1, 1);
    state.layers.current_layer = 2;
    state.layers.current_sub_layer = 1;
    line(1, 1, 2, 2);
    state.layers.current_sub_layer = 3;
    line(2, 2, 3, 3);
    state.layers.layer_active_sub_layer[2] = 3;

    const std::string layer = write(MbaExportScope::current_layer);
    std::vector<std::string> all = lines_of(layer);
    auto at = std::find(all.begin(), all.end(), "Planteile");
    // Starts two lines after "Planteile" to pass over the "0". Sub-layer 2 has no name, so the
    // list closes after "A", and the "1", "1" that follow are the current layer and sub-layer.
    EXPECT_EQ(std::vector<std::string>(at + 2, at + 13),
              (std::vector<std::string>{"Zwei", "0", "100", "0", "3", "A", "0", "", "", "1", "1"}));
    std::vector<std::string> data = data_lines(layer);
    EXPECT_EQ(letters(data, {"L"}).size(), 2u);
    // In the layer export the sub-layers keep their numbers: the second line is still on 3. The
    // export of a single sub-layer below numbers it 1 instead.
    EXPECT_EQ(record(data, "E", 1, 1), std::vector<std::string>{"3"});

    const std::string sub = write(MbaExportScope::current_sub_layer);
    all = lines_of(sub);
    at = std::find(all.begin(), all.end(), "Planteile");
    EXPECT_EQ(std::vector<std::string>(at + 2, at + 12),
              (std::vector<std::string>{"Zwei", "0", "100", "0", "3", "C", "0", "", "", "1"}));
    data = data_lines(sub);
    EXPECT_EQ(letters(data, {"L"}).size(), 1u);
    EXPECT_EQ(record(data, "E", 1), std::vector<std::string>{"1"});
    EXPECT_EQ(record(data, "H", 1), std::vector<std::string>{"1"});
}

// ---- dimensions ---------------------------------------------------------------------

class DimensionExport : public MbaWriter {
protected:
    // The base set-up has to run first, as the values set here would otherwise not be laid over a
    // prepared drawing. The undo step is opened here too, so the tests below can place dimensions
    // straight away.
    void SetUp() override {
        MbaWriter::SetUp();
        TVermassOpt& d = state.attributes.dimension_settings;
        d.number_format = 3;
        d.text_height = 3.5f;
        d.terminator_kind = 0;
        d.line_overshoot = 0;
        objects_step();
    }
    // Places the dimension line from p1 to p2, with the measured points 10 further down, since y
    // grows downwards on the sheet. `at` is the place of a number put by hand; only the test that
    // passes it checks the position of the number.
    int32_t dimension(uint8_t kind, TPointD p1, TPointD p2, TPointD at = {0, 0}) {
        const int32_t p = test::add_view_dimension(kind, 0, p1, p2, {p1.x, p1.y + 10}, {p2.x, p2.y + 10}, at);
        stamp_new_object(p);
        return p;
    }
    // The texts of the "D" records: their lines 1 (x), 2 (y), 5 (angle) and 9 (the text).
    std::vector<std::vector<std::string>> texts() {
        const std::vector<std::string> data = data_lines(write());
        std::vector<std::vector<std::string>> out;
        // Walks through the "D" records by raising the skip count until none is left, so the
        // result has the order in which the texts were written.
        for (size_t k = 0;; ++k) {
            const std::vector<std::string> r = record(data, "D", 10, k);
            if (r.empty()) break;
            out.push_back({r[0], r[1], r[4], r[8]});
        }
        return out;
    }
};

TEST_F(DimensionExport, NumberInTheDrawingUnitAndScaleWithAPoint) {
    list_helpers.decimal_separator = ',';
    state.sheet.drawing_scale = 50;
    set_unit(3, "m", 0.001);
    // 20 on the sheet at scale 50 is 1000, and the unit factor 0.001 makes it 1.000. Format 3
    // gives three decimals, with a point even though the locale's separator is a comma.
    dimension(dim_kind_linear, {10, 50}, {30, 50});
    const auto t = texts();
    ASSERT_EQ(t.size(), 1u);
    EXPECT_EQ(t[0][3], "1.000");
    EXPECT_EQ(t[0][2], "0");
}

TEST_F(DimensionExport, NumbersNeverStandOnTheirHead) {
    dimension(dim_kind_linear, {50, 80}, {50, 20});  // upwards: angle 90
    dimension(dim_kind_linear, {80, 50}, {20, 50});  // leftwards: angle 180 gives 0
    const auto t = texts();
    ASSERT_EQ(t.size(), 2u);
    EXPECT_EQ(t[0][2], "90");
    EXPECT_EQ(t[1][2], "0");
}

TEST_F(DimensionExport, HandPlacedNumberStandsWhereItWasPut) {
    dimension(dim_kind_linear, {10, 50}, {12, 50}, {40, 70});  // far too short for the number
    const auto t = texts();
    ASSERT_EQ(t.size(), 1u);
    EXPECT_EQ(t[0][0], "40");
    EXPECT_EQ(t[0][1], "70");
}

TEST_F(DimensionExport, DiameterSignsAndTolerances) {
    TVermassOpt& d = state.attributes.dimension_settings;
    d.diameter_d_prefix = 1;
    d.diameter_sign = 1;
    d.upper_tolerance = "+0,1";
    d.lower_tolerance = "-0,2";
    d.number_format = 0;
    dimension(dim_kind_diameter, {10, 50}, {60, 50});
    // Set after the dimension was placed, and it still decides the number: the scale is applied on
    // export, while the dimension settings are taken when the dimension is made.
    state.sheet.drawing_scale = 1;
    const auto t = texts();
    ASSERT_EQ(t.size(), 2u);
    // The literal is split because a hex escape takes in all hex digits that follow, and the "D"
    // would become part of it. The file holds the text in code page 1252, hence the conversion
    // before comparing.
    EXPECT_EQ(cp1252_to_utf8(t[0][3]), "\xC3\x98" "D50");
    EXPECT_EQ(t[1][3], "+0,1");  // the lower tolerance is not exported
}

TEST_F(DimensionExport, CentimetreFormatsWriteCentimetres) {
    state.attributes.dimension_settings.number_format = 6;
    state.sheet.drawing_scale = 1;
    // A length of 50 at scale 1 comes out as 5.0, one tenth of the value that format 0 gives for
    // the same length.
    dimension(dim_kind_linear, {10, 50}, {60, 50});
    const auto t = texts();
    ASSERT_EQ(t.size(), 1u);
    EXPECT_EQ(t[0][3], "5.0");
}

TEST_F(DimensionExport, LinesTerminatorsAndExtensionLines) {
    TVermassOpt& d = state.attributes.dimension_settings;
    d.terminator_size = 2;
    d.ext_line_overshoot = 1;
    d.ext_line_length = 3;
    d.terminator_kind = 0;
    dimension(dim_kind_linear, {10, 50}, {110, 50});
    const std::vector<std::string> data = data_lines(write());
    // The dimension line, two lines per arrow head, two extension lines.
    EXPECT_EQ(letters(data, {"L"}).size(), 1u + 4u + 2u);
    EXPECT_EQ(record(data, "L", 4), (std::vector<std::string>{"10", "50", "110", "50"}));
    // The extension line at p1 runs from 1 beyond it, away from its measured point, to 3 back towards it.
    EXPECT_EQ(record(data, "L", 4, 5), (std::vector<std::string>{"10", "49", "10", "53"}));
    // Affects only the dimension placed after it. The first one keeps its arrow heads, so two
    // circles are expected and not four.
    d.terminator_kind = 2;
    dimension(dim_kind_linear, {10, 80}, {110, 80});
    EXPECT_EQ(letters(data_lines(write()), {"B"}).size(), 2u);
}

TEST_F(DimensionExport, ArrowsArcLengthsAndHeightsAreNotExported) {
    for (uint8_t kind : {dim_kind_arrow, dim_kind_arc_length, dim_kind_height}) dimension(kind, {10, 50}, {60, 50});
    const std::vector<std::string> data = data_lines(write());
    EXPECT_TRUE(letters(data, {"L", "D", "F", "B"}).empty());
}

TEST_F(DimensionExport, AngleDimensionLegsArcAndNumber) {
    // As y grows downwards, (20, 30) lies straight above the vertex, at 90 degrees.
    state.attributes.dimension_settings.number_format = 1;
    // Vertex (20, 60), legs along 0 and 90 degrees, leg length 30.
    stamp_new_object(test::add_view_dimension(dim_kind_angle, 0, {20, 60}, {50, 60}, {20, 30}, {30, 0}, {20, 60}));
    const std::vector<std::string> data = data_lines(write());
    EXPECT_EQ(record(data, "L", 4), (std::vector<std::string>{"20", "60", "50", "60"}));
    EXPECT_EQ(record(data, "L", 4, 1), (std::vector<std::string>{"20", "60", "20", "30"}));
    // The arc between the legs is no full circle, so it goes out as a polyline.
    EXPECT_EQ(letters(data, {"F"}).size(), 1u);
    EXPECT_EQ(record(data, "D", 9)[8], "90.0");
}

// ---- round trips ----------------------------------------------------------------------

// MBA → drawing → MBA: every kind goes into the converter's form (single-line
// texts come back as flowing texts, whose width a reader measures anew); from
// there a file comes back unchanged.
TEST_F(MbaWriter, RoundTripOfEveryKindReachesTheWritersForm) {
    test::draw_every_kind();
    std::string text = write();
    // The first pass brings all objects into the kinds the writer knows, the second settles the
    // text widths that were measured on reading. Only then can the file be compared with itself.
    for (int round = 0; round < 2; ++round) {
        test::fresh_drawing();
        ASSERT_EQ(read_mba_bytes(text, ""), ImportOutcome::read);
        text = write();
    }
    const std::vector<int> kinds = test::live_kinds();
    // Lines, polylines, the circle, texts: no curve, dimension or picture kind is left.
    for (int k : kinds)
        EXPECT_TRUE(k == kind_line || k == kind_polygon || k == kind_arc || k == kind_flowing_text) << k;
    EXPECT_EQ(test::positions_of(kind_arc).size(), 1u);
    EXPECT_EQ(test::positions_of(kind_flowing_text).size(), 3u);  // the dimension's number and the two texts
    test::fresh_drawing();
    ASSERT_EQ(read_mba_bytes(text, ""), ImportOutcome::read);
    EXPECT_EQ(write(), text);
}

// The reader's whole record set, read and written again, then read and written once more.
TEST_F(MbaWriter, RoundTripOfEveryRecordLetter) {
    // The folder is needed to find the picture of the "I" record. The later reads pass an empty
    // one, since the writer puts out no picture records.
    ASSERT_EQ(read_mba_bytes(test::file_bytes(test::exchange_fixture("every_record.mba")), test::exchange_folder()),
              ImportOutcome::read);
    const std::string first = write();
    const std::vector<std::string> data = data_lines(first);
    // What the converter is given: lines, polylines, circles and texts only.
    for (const char* l : {"L", "F", "B", "D"}) EXPECT_FALSE(letters(data, {l}).empty()) << l;
    std::string text = first;
    for (int round = 0; round < 2; ++round) {
        test::fresh_drawing();
        ASSERT_EQ(read_mba_bytes(text, ""), ImportOutcome::read);
        text = write();
    }
    test::fresh_drawing();
    ASSERT_EQ(read_mba_bytes(text, ""), ImportOutcome::read);
    EXPECT_EQ(write(), text);
}

TEST_F(MbaWriter, FileIsWrittenWholeOrNotAtAll) {
    objects_step();
    line(0, 0, 1, 1);
    QTemporaryDir dir;
    const std::string path = dir.path().toStdString() + "/plan.mba";
    ASSERT_TRUE(write_mba_file(path));
    EXPECT_EQ(test::file_bytes(path), write());
    // The target folder does not exist, so the call has to return false and report it. The list
    // compared below holds this one message, which also shows that the successful save before it
    // reported nothing.
    EXPECT_FALSE(write_mba_file(dir.path().toStdString() + "/missing/plan.mba"));
    EXPECT_EQ(take_shown_messages(),
              std::vector<std::string>{"Fehler beim Speichern aufgetreten!\r\n\r\nDer Ordner \"" + dir.path().toStdString() +
                                       "/missing\" existiert nicht.\r\n\r\nEs wurde keine Datei angelegt."});
}

}  // namespace
}  // namespace zk
