// The MBA reader on hand-made files: the header and layer block with their
// optional lines, every record letter, stray lines, defects, the abort
// question, and merging into a drawing without touching it.

#include <gtest/gtest.h>

#include "exchange/mba_reader.h"
#include "exchange_test_support.h"
#include "view_lines.h"

namespace zk {
namespace {

using test::ExchangeTest;

std::string crlf(std::initializer_list<std::string> lines) {
    std::string s;
    for (const std::string& l : lines) s += l + "\r\n";
    return s;
}

// A header with one layer "E" and sub-layer "U", then the given records.
std::string mba_file(const std::string& records, const std::string& first = "MB") {
    return crlf({first, "V 2.00", "Blattformat", "420", "297", "Stifte", "0", "Planteile", "1", "E", "-1", "0", "1",
                 "1", "U", "-1", "", "", "1", "1", "Bemassung", "1", "1", "0", "0", "0", "100", "0", "0", "0", "0",
                 "0", "0", "***Daten***"}) +
           records;
}

class MbaReader : public ExchangeTest {
protected:
    ImportOutcome read(const std::string& bytes, const std::string& folder = std::string()) {
        const ImportOutcome o = read_mba_bytes(bytes, folder);
        messages = take_shown_messages();
        return o;
    }
    static TPointD sheet() {
        return {double(state.sheet.sheet_origin_x), double(state.sheet.sheet_origin_y)};
    }
    std::vector<std::string> messages;
};

TEST_F(MbaReader, EveryRecordOfTheFixture) {
    ASSERT_EQ(read(test::file_bytes(test::exchange_fixture("every_record.mba")), test::exchange_folder()),
              ImportOutcome::read);
    EXPECT_TRUE(messages.empty());
    EXPECT_FALSE(state.ops.load_failed);
    EXPECT_EQ(mba_version_text(), "V 2.00");

    // Header: sheet, unit (0.0001 becomes 0.001), scale 0 becomes 100, switches.
    EXPECT_EQ(state.sheet.sheet_width, 420);
    EXPECT_EQ(state.sheet.sheet_height, 297);
    EXPECT_EQ(state.sheet.sheet_origin_x, 4790);
    EXPECT_EQ(state.sheet.sheet_origin_y, 4852);
    EXPECT_EQ(state.sheet.user_origin_x, 4810);
    EXPECT_EQ(state.sheet.user_origin_y, 4852 + 297 - 20);
    EXPECT_EQ(state.sheet.display_unit, 3);
    EXPECT_EQ(state.sheet.display_unit_name, "m");
    EXPECT_EQ(state.sheet.display_unit_factor, 0.001);
    EXPECT_EQ(state.sheet.drawing_scale, 100);
    const TCurrentDimensionSettings& c = state.dimension.current_dimension_settings;
    EXPECT_EQ(c.radius_prefix, 1);
    EXPECT_EQ(c.diameter_d_prefix, 0);
    EXPECT_EQ(c.diameter_sign, 1);
    EXPECT_EQ(c.degree_sign, 1);

    // Layers: sub-layer visibility lines may be missing.
    const LayersPart& t = state.layers;
    EXPECT_EQ(t.layer_names[1], "Grundriss");
    EXPECT_EQ(t.sub_layer_names[1][1], "Wände");
    EXPECT_EQ(t.sub_layer_visible[1][1], 1);
    EXPECT_EQ(t.sub_layer_names[1][2], "Möbel");
    EXPECT_EQ(t.sub_layer_visible[1][2], 1);
    EXPECT_EQ(t.sub_layer_names[1][3], "Einrichtung");
    EXPECT_EQ(t.sub_layer_visible[1][3], 0);
    EXPECT_EQ(t.sub_layer_names[1][4], "");
    EXPECT_EQ(t.layer_names[2], "Ansicht");
    EXPECT_EQ(t.layer_visible[2], 0);
    EXPECT_EQ(t.layer_scales[2], 50);
    EXPECT_EQ(t.layer_active_sub_layer[2], 2);
    EXPECT_EQ(t.layer_names[3], "");
    EXPECT_EQ(t.current_layer, 1);
    EXPECT_EQ(t.current_sub_layer, 1);

    // The records, stray lines and a stray group end left out.
    const std::vector<int> expected = {kind_line,    kind_line,         kind_hatch_line,   kind_wall_line,
                                       kind_wall_aux_line, kind_polygon, kind_polygon,      kind_polygon,
                                       kind_spline,  kind_spline,       kind_arc,          kind_arc,
                                       kind_bezier,  kind_bezier,       kind_dimension,    kind_flowing_text,
                                       kind_flowing_text, kind_bitmap,  kind_group_start,  kind_line,
                                       kind_group_end, kind_group_start, kind_line,        kind_group_end};
    EXPECT_EQ(test::live_kinds(), expected);
    for (int32_t p = 1; p <= store.object_count; ++p) EXPECT_EQ(get_object_step(p), 1) << p;
    EXPECT_EQ(store.undo_step_current, 1);

    // (0, 0) of the file is the sheet's top-left corner; "1,5" and "1.5" are one value.
    double x1, y1, x2, y2;
    ASSERT_TRUE(get_line_points(1, x1, y1, x2, y2));
    EXPECT_EQ((TPointD{x1, y1}), sheet());
    ASSERT_TRUE(get_line_points(2, x1, y1, x2, y2));
    EXPECT_EQ(x1, x2);
    EXPECT_EQ(x1, sheet().x + 1.5);
    TColor colour = 0;
    EXPECT_TRUE(get_object_colour(1, colour));
    EXPECT_EQ(colour, 255u);
    EXPECT_EQ(get_object_pen(1), 3);

    // Fill variants: "f" without a hatch name keeps the style; "a" always takes -s-100.
    EXPECT_EQ(get_object_line_style(7), 1);
    EXPECT_EQ(get_shape_hatch(7), "");
    EXPECT_EQ(get_object_line_style(8), -101);
    EXPECT_EQ(get_shape_hatch(8), "ANSI31");
    EXPECT_EQ(get_shape_border_flag(8), 1);
    EXPECT_EQ(get_shape_border_colour(8), 16711680u);
    EXPECT_EQ(get_object_line_style(9), 1);
    EXPECT_EQ(get_object_line_style(10), -101);
    EXPECT_EQ(get_object_line_style(12), -101);
    EXPECT_EQ(get_shape_hatch(12), "ANSI31");
    EXPECT_EQ(get_object_line_style(14), -101);
    EXPECT_EQ(get_shape_border_flag(14), 1);

    // "K": start, end, first and second control point in the file.
    TPointD b[4];
    ASSERT_TRUE(get_bezier_points(13, b[0], b[1], b[2], b[3]));
    EXPECT_EQ(b[0], (TPointD{sheet().x + 200, sheet().y + 40}));
    EXPECT_EQ(b[1], (TPointD{sheet().x + 210, sheet().y + 30}));
    EXPECT_EQ(b[3], (TPointD{sheet().x + 240, sheet().y + 40}));

    // "M" took its settings; the drawing's own are back afterwards.
    const tmessdaten* d = record_at<tmessdaten>(15);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->number_format, 2);
    EXPECT_EQ(d->terminator_pen, 3);
    EXPECT_FLOAT_EQ(d->line_overshoot, 1.5f);
    EXPECT_EQ(state.attributes.dimension_settings, TVermassOpt{});

    // "T": one line, no styles, its width measured; "D": a hard break and a "G" line.
    int n = 0;
    double x = 0, y = 0;
    ASSERT_TRUE(get_flowing_text_lines(16, x, y, n));
    EXPECT_EQ(n, 1);
    EXPECT_EQ(state.text.text_lines[1], "Hallo");
    EXPECT_EQ(state.text.text_line_styles[1], "00000");
    TFlowingTextAttributes a;
    ASSERT_TRUE(get_flowing_text_attributes(16, a));
    EXPECT_EQ(a.alignment, 0);
    EXPECT_GT(a.box_width, 5);
    ASSERT_TRUE(get_flowing_text_lines(17, x, y, n));
    EXPECT_EQ(n, 3);
    EXPECT_EQ(state.text.text_lines[2], "Zeile zwei");
    EXPECT_EQ(state.text.text_lines[3], "G");
    ASSERT_TRUE(get_flowing_text_attributes(17, a));
    EXPECT_EQ(a.alignment, 2);
    EXPECT_EQ(a.box_width, 50);

    // "I": the stored path is elsewhere; the picture beside the file is found.
    TPointD pa, pb, pc;
    ASSERT_TRUE(get_bitmap_corners(18, pa, pb, pc));
    EXPECT_EQ(pa, (TPointD{sheet().x + 10, sheet().y + 220}));
    EXPECT_EQ(pc, (TPointD{sheet().x + 10, sheet().y + 240}));

    // Groups on layer 2: "Y" takes the members' box, "X" keeps the box of its "G".
    EXPECT_EQ(get_object_layer(19), 2);
    TBox box;
    ASSERT_TRUE(get_group_box(19, box));
    EXPECT_EQ(box.max_x, sheet().x + 9);
    ASSERT_TRUE(get_group_box(22, box));
    EXPECT_EQ(box.max_x, sheet().x + 100);
    EXPECT_EQ(state.selection.queried_group_name, "Kasten");
}

// Header edge cases, one file each.
TEST_F(MbaReader, FirstLineMustBeExactlyMb) {
    for (const char* first : {"MB ", "mb", "Mb", ""}) {
        SCOPED_TRACE(first);
        test::fresh_drawing();
        EXPECT_EQ(read(mba_file(crlf({"L", "0", "0", "1", "1", "Z"}), first)), ImportOutcome::not_this_format);
        EXPECT_EQ(store.object_count, 0);
        EXPECT_EQ(messages, std::vector<std::string>{"Datei enthält keine gültige Zeichnung oder ist defekt!"});
        EXPECT_FALSE(is_mba_file(mba_file("", first)));
    }
}

TEST_F(MbaReader, SixtyFourLayersAndSubLayersNeedNoClosingLine) {
    std::string layers;
    for (int l = 1; l <= 64; ++l) {
        layers += crlf({std::string("Ebene ").append(std::to_string(l)), "-1", "0", "1", "1"});
        const int subs = l == 1 ? 64 : 1;
        for (int s = 1; s <= subs; ++s) layers += crlf({std::string("S").append(std::to_string(s)), "-1"});
        if (subs < 64) layers += crlf({""});
    }
    const std::string file = crlf({"MB", "V 2.00", "Blattformat", "100", "100", "Stifte", "0", "Planteile", "1"}) +
                             layers +
                             crlf({"64", "2", "Bemassung", "1", "1", "0", "0", "0", "100", "0", "0", "0", "0", "0",
                                   "0", "***Daten***", "H", "64", "L", "0", "0", "1", "1", "Z"});
    ASSERT_EQ(read(file), ImportOutcome::read);
    EXPECT_EQ(state.layers.layer_names[64], "Ebene 64");
    EXPECT_EQ(state.layers.sub_layer_names[1][64], "S64");
    EXPECT_EQ(state.layers.current_layer, 64);
    EXPECT_EQ(state.layers.current_sub_layer, 2);
    EXPECT_EQ(get_object_layer(1), 64);
}

TEST_F(MbaReader, UnitCodesWithoutNameKeepTheNameBefore) {
    for (const char* code : {"4", "8"}) {
        test::fresh_drawing();
        set_unit(1, "mm", 1);
        std::string file = mba_file(crlf({"Z"}));
        file.replace(file.find("Bemassung\r\n1\r\n1"), 15, std::string("Bemassung\r\n") + code + "\r\n1");
        ASSERT_EQ(read(file), ImportOutcome::read) << code;
        EXPECT_EQ(state.sheet.display_unit, std::stoi(code));
        EXPECT_EQ(state.sheet.display_unit_name, "mm");
    }
}

TEST_F(MbaReader, RecordsEdgeCases) {
    const std::string records = crlf({
        "S", "1 rest of the line",  // the integer reader skips the rest
        "5",                        // a stray line that looks like a number
        "L", "0", "0", "1", "1",
        "V", "2", "1", "255", "0", "0", "0", "5", "5",  // read and dropped
        "L", "2", "2", "3", "3",
        "H", "70",                  // beyond the table: the last layer
        "P", "99",                  // beyond the pens: the last pen
        "L", "4", "4", "5", "5",
        "Z",
        "L", "9", "9", "9", "9",    // after the end nothing is read
    });
    ASSERT_EQ(read(mba_file(records)), ImportOutcome::read);
    EXPECT_EQ(test::live_kinds(), (std::vector<int>{kind_line, kind_line, kind_line}));
    EXPECT_EQ(get_object_pen(3), 24);
    // Layer 64 had no name: the objects on it stay reachable, on the lowest
    // layer without a name, so that no gap opens in the named layers.
    EXPECT_EQ(get_object_layer(3), 2);
    EXPECT_EQ(state.layers.layer_names[2], "Ebene 2");
    EXPECT_EQ(state.layers.layer_names[64], "");
}

TEST_F(MbaReader, DamagedFileKeepsWhatWasReadAndNamesTheRecord) {
    ASSERT_EQ(read(test::file_bytes(test::exchange_fixture("damaged.mba"))), ImportOutcome::damaged);
    EXPECT_EQ(messages, std::vector<std::string>{"Die gewählte Austauschdatei ist fehlerhaft und kann nicht "
                                                 "verwendet werden. CodeFeld: L"});
    EXPECT_TRUE(state.ops.load_failed);
    // The line before the defect and its group, closed.
    EXPECT_EQ(test::live_kinds(), (std::vector<int>{kind_line, kind_group_start, kind_group_end}));
    EXPECT_EQ(state.attributes.dimension_settings, TVermassOpt{});
    EXPECT_EQ(state.ops.file_io_active, 0);
}

// The writer ends every file with "Z": one without it was cut off.
TEST_F(MbaReader, FileEndingWithoutZKeepsItsRecordsAndSaysItIsIncomplete) {
    ASSERT_EQ(read(mba_file(crlf({"L", "0", "0", "1", "1"}))), ImportOutcome::damaged);
    EXPECT_EQ(messages, std::vector<std::string>{"Die Datei ist unvollständig: Sie endet, bevor die Zeichnung zu Ende "
                                                 "ist. Importiert wurde, was bis dahin lesbar war."});
    EXPECT_EQ(store.object_count, 1);
    // Cut inside a record: that object is counted as left out.
    test::fresh_drawing();
    EXPECT_EQ(read(mba_file(crlf({"L", "0", "0", "1", "1", "L", "0"}))), ImportOutcome::damaged);
    EXPECT_EQ(messages, std::vector<std::string>{"Die Datei ist unvollständig: Sie endet, bevor die Zeichnung zu Ende ist. Importiert wurde, was bis dahin "
                                                 "lesbar war.\r1 Objekt am Ende der unvollständigen Datei wurde nicht importiert."});
    EXPECT_EQ(store.object_count, 1);
}

TEST_F(MbaReader, CountsBeyondThePointBufferAreADefect) {
    EXPECT_EQ(read(mba_file(crlf({"F", "40000", "0", "0"}))), ImportOutcome::damaged);
    EXPECT_EQ(read(mba_file(crlf({"F", "-1", "Z"}))), ImportOutcome::damaged);
    EXPECT_EQ(store.object_count, 0);
}

// Esc inside a group: the reading goes on to the group's end, then stops.
TEST_F(MbaReader, AbortWaitsForTheEndOfTheGroup) {
    std::string records = crlf({"G", "0", "0", "1", "1", "g"});
    for (int i = 0; i < 200; ++i) records += crlf({"L", "0", "0", std::to_string(i), "1"});
    records += crlf({"Y"});
    for (int i = 0; i < 200; ++i) records += crlf({"L", "0", "0", std::to_string(i), "1"});
    records += crlf({"Z"});
    int calls = 0;
    drawing_file_hooks.process_events = [&] {
        if (++calls == 10) state.ops.escape_key_down = 1;
    };
    drawing_file_hooks.ask_load_abort = [] { return LoadAbortChoice::discard_rest; };
    ASSERT_EQ(read(mba_file(records)), ImportOutcome::read);
    const std::vector<int> kinds = test::live_kinds();
    ASSERT_EQ(kinds.size(), 202u);
    EXPECT_EQ(kinds.back(), kind_group_end);
}

TEST_F(MbaReader, DiscardAllTakesBackWhatWasRead) {
    std::string records;
    for (int i = 0; i < 300; ++i) records += crlf({"L", "0", "0", std::to_string(i), "1"});
    drawing_file_hooks.process_events = [] { state.ops.escape_key_down = 1; };
    drawing_file_hooks.ask_load_abort = [] { return LoadAbortChoice::discard_all; };
    EXPECT_EQ(read(mba_file(records)), ImportOutcome::discarded);
    EXPECT_TRUE(state.ops.load_failed);
    EXPECT_TRUE(test::live_kinds().empty());
}

// Merging: the drawing keeps its sheet, names, objects and their history.
TEST_F(MbaReader, MergeLeavesTheDrawingAsItWas) {
    state.sheet.sheet_width = 594;
    state.sheet.sheet_height = 420;
    state.sheet.sheet_origin_x = 1000;
    state.sheet.sheet_origin_y = 2000;
    begin_undo_step();
    stamp_new_object(test::add_view_line(0, 1, 2, 3, 4));
    begin_undo_step();
    stamp_new_object(test::add_view_line(0, 5, 6, 7, 8));
    state.ops.insert_mode = 1;
    ASSERT_EQ(read(test::file_bytes(test::exchange_fixture("every_record.mba")), test::exchange_folder()),
              ImportOutcome::read);
    EXPECT_EQ(state.sheet.sheet_width, 594);
    EXPECT_EQ(state.sheet.sheet_origin_x, 1000);
    EXPECT_EQ(state.layers.layer_names[1], "Ebene 1");  // the drawing's name stays
    EXPECT_EQ(state.layers.layer_names[2], "Ansicht");  // a layer the drawing had not named
    EXPECT_EQ(get_object_step(1), 1);
    EXPECT_EQ(get_object_step(2), 2);
    double x1, y1, x2, y2;
    ASSERT_TRUE(get_line_points(1, x1, y1, x2, y2));
    EXPECT_EQ((std::vector<double>{x1, y1, x2, y2}), (std::vector<double>{1, 2, 3, 4}));
    // The merged objects: one further step, placed on the drawing's sheet.
    EXPECT_EQ(store.undo_step_current, 3);
    EXPECT_EQ(get_object_step(3), 3);
    ASSERT_TRUE(get_line_points(3, x1, y1, x2, y2));
    EXPECT_EQ((TPointD{x1, y1}), (TPointD{1000, 2000}));
    // Undo takes the merge back and nothing else.
    undo_step();
    EXPECT_EQ(test::live_kinds(), (std::vector<int>{kind_line, kind_line}));
}

TEST_F(MbaReader, FailedMergeKeepsTheDrawing) {
    begin_undo_step();
    stamp_new_object(test::add_view_line(0, 1, 2, 3, 4));
    state.ops.insert_mode = 1;
    EXPECT_EQ(read(test::file_bytes(test::exchange_fixture("damaged.mba"))), ImportOutcome::damaged);
    EXPECT_EQ(get_object_step(1), 1);
    EXPECT_EQ(state.layers.layer_names[1], "Ebene 1");
    EXPECT_EQ(test::live_kinds().front(), kind_line);
    EXPECT_EQ(read(mba_file("", "nicht MB")), ImportOutcome::not_this_format);
    EXPECT_EQ(store.undo_step_current, 2);
    EXPECT_EQ(test::live_kinds().size(), 4u);
}

}  // namespace
}  // namespace zk
