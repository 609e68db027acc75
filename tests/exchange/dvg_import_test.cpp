// DVG import on hand-made files: the header's paper, margins, scale, units,
// pens and fonts; every element record; coordinates; texts and groups;
// damaged files; merging.

#include <gtest/gtest.h>

#include "exchange/dvg_import.h"
#include "exchange_test_support.h"
#include "view_lines.h"

namespace zk {
namespace {

using test::ExchangeTest;

// The header values a test may vary, kept as the text that goes into the file, so that a test can
// also put in something that is no number. dvg_header() turns them into bytes, a test may append
// element records such as line_element(), and DvgImport::read() imports the result and collects
// the messages shown. The checks then look at the shared drawing in state and store, which the
// next import in the same test works on again unless fresh_drawing() comes between.
struct Header {
    std::string magic = "Quarvel 2.0 DVG";
    std::string paper = "104";
    std::string orientation = "0";
    // Extra lines straight after the orientation. Empty except for paper 108, where they give the
    // two side lengths.
    std::vector<std::string> custom;
    // A value of -1 here ends the header at this line, see NegativeGEndsTheHeader.
    std::string g = "0";
    // Written with a decimal comma. 0,00005 is read as a drawing scale of 50, so the value counts
    // in millionths.
    std::string scale = "0,0001";
    std::string unit = "0";
    std::string pen_form = "8";
};

// The header has no keys: a value is known only by its position, so adding, dropping or moving a
// line shifts the meaning of those after it.
std::string dvg_header(const Header& h) {
    std::vector<std::string> lines = {h.magic, "Test", "1", "STANDARD.FNT", h.paper, h.orientation};
    lines.insert(lines.end(), h.custom.begin(), h.custom.end());
    // The margins. The sheet loses 5 + 5 in width and 10 + 10 in height, in either orientation: A4
    // on its side becomes 297 - 10 = 287 by 210 - 20 = 190.
    for (const char* l : {"10", "10", "5", "5"}) lines.push_back(l);
    lines.push_back(h.g);
    for (const std::string& l : {std::string("0"), h.scale, std::string("Text"), std::string("0"), h.unit,
                                 std::string("0"), std::string("0"), h.pen_form})
        lines.push_back(l);
    const int rest = h.pen_form == "8" ? 14 : 14;
    // With pen form 8 the first eight lines are 100, 200 up to 800 and the other six are 0. With
    // another form all 14 are 0, so pen widths seen after such an import cannot come from these
    // lines.
    for (int i = 0; i < rest; ++i) lines.push_back(h.pen_form == "8" && i < 8 ? std::to_string(100 * (i + 1)) : "0");
    lines.push_back("250");
    std::string s;
    for (const std::string& l : lines) s += l + "\r\n";
    // As many two-byte entries as the count line before them says. They follow one another without
    // line ends, and element records start right after the last.
    for (int k = 0; k < 250; ++k) s += "N\xFF";
    return s;
}

// A line element from (x1, y1) to (x2, y2) in micrometres.
std::string line_element(int x1, int y1, int x2, int y2) {
    // The record is 13 bytes long: the code, then four numbers of three bytes, lowest byte first.
    // 1000 is 0x3E8 and goes out as E8 03 00; bits above the 24th are dropped.
    std::string s = "\x4c";
    for (int v : {x1, y1, x2, y2}) {
        s.push_back(char(v & 0xFF));
        s.push_back(char((v >> 8) & 0xFF));
        s.push_back(char((v >> 16) & 0xFF));
    }
    return s;
}

class DvgImport : public ExchangeTest {
protected:
    // Each call replaces the messages of the one before, so a test has to check them before it
    // reads again.
    ImportOutcome read(const std::string& bytes) {
        const ImportOutcome o = import_dvg_bytes(bytes);
        messages = take_shown_messages();
        return o;
    }
    // Turns millimetres on the sheet into drawing coordinates. The origin is looked up at the
    // call, so call this after the import.
    static TPointD sheet(double x, double y) {
        return {state.sheet.sheet_origin_x + x, state.sheet.sheet_origin_y + y};
    }
    std::vector<std::string> messages;
};

TEST_F(DvgImport, EveryElementOfTheFixture) {
    ASSERT_EQ(read(test::file_bytes(test::exchange_fixture("every_element.dvg"))), ImportOutcome::read);
    EXPECT_TRUE(messages.empty());
    // A4 turned upright, margins 10, 10, 5, 5.
    EXPECT_EQ(state.sheet.sheet_width, 200);
    EXPECT_EQ(state.sheet.sheet_height, 277);
    EXPECT_EQ(state.sheet.drawing_scale, 100);
    EXPECT_EQ(state.sheet.display_unit, 3);
    EXPECT_EQ(state.sheet.display_unit_name, "m");
    EXPECT_EQ(state.sheet.display_unit_factor, 0.001);
    EXPECT_EQ(state.sheet.pen_widths[1], 1800);
    EXPECT_EQ(state.sheet.pen_widths[8], 20000);
    EXPECT_FLOAT_EQ(state.dimension.current_dimension_settings.text_height, 3.5f);
    for (int l : {1, 2, 64}) EXPECT_EQ(state.layers.layer_names[size_t(l)], "Ebene " + std::to_string(l));
    EXPECT_EQ(state.layers.sub_layer_names[64][1], "Unterebene 1");

    // Objects are numbered from 1 in this order, and the numbers below refer to it: 5 is the first
    // arc, 11 the first gradient, 13 the text, 14 and 17 the group starts.
    const std::vector<int> expected = {kind_line,     kind_line,     kind_line,   kind_line,        kind_arc,
                                       kind_arc,      kind_polygon,  kind_spline, kind_spline,      kind_spline,
                                       kind_gradient, kind_gradient, kind_flowing_text, kind_group_start, kind_line,
                                       kind_group_end, kind_group_start, kind_line, kind_group_end};
    EXPECT_EQ(test::live_kinds(), expected);
    EXPECT_EQ(get_object_layer(1), 2);
    EXPECT_EQ(get_object_layer(5), 1);
    EXPECT_EQ(get_object_pen(1), 2);
    TColor colour = 0;
    ASSERT_TRUE(get_object_colour(1, colour));
    EXPECT_EQ(colour, rgb(255, 0, 0));
    double x1, y1, x2, y2;
    ASSERT_TRUE(get_line_points(1, x1, y1, x2, y2));
    // The getters return drawing coordinates, so the sheet origin has to be added to the file's
    // position.
    EXPECT_EQ((TPointD{x1, y1}), sheet(10, 20));
    // 01 00 80 is 1 µm; 00 00 80 stays 2^23 µm.
    ASSERT_TRUE(get_line_points(4, x1, y1, x2, y2));
    EXPECT_DOUBLE_EQ(x1, sheet(0.001, 0).x);
    EXPECT_DOUBLE_EQ(x2, sheet(8388.608, 0).x);
    // Two "W" records 5 and 3 turn the arc by 3.5 degrees; 900 and 0 give 270 degrees of arc.
    double cx, cy, rx, ry;
    float start, end, rotation;
    ASSERT_TRUE(get_arc_geometry(5, cx, cy, rx, ry, start, end, rotation));
    EXPECT_FLOAT_EQ(rotation, 3.5f);
    // In tenths of a degree 900 is 90, and an end of 0 counts as the full 360: 360 - 90 = 270.
    EXPECT_FLOAT_EQ(end - start, 270);
    EXPECT_EQ(rx, 10);
    EXPECT_EQ(ry, 5);
    EXPECT_EQ(get_object_line_style(5), 1);
    EXPECT_EQ(get_object_line_style(6), -1);  // filled, the style put back after
    EXPECT_EQ(get_object_line_style(7), -1);
    // Style 1 again, as on object 5: the -1 of the filled shapes in between must not stick to the
    // next outline.
    EXPECT_EQ(get_object_line_style(8), 1);
    EXPECT_EQ(get_object_line_style(9), -1);
    // 0x06: a spline through its three points in the order 1, 3, 2.
    EXPECT_EQ(load_polygon_to_point_buffer(10), 3);
    // The point buffer is shared. This has to be read before the next load, for object 11,
    // overwrites it.
    EXPECT_EQ(store.point_buffer_x[1], sheet(160, 0).x);
    // "j" of 12 points keeps 10; the first colour from the record, the second the current one.
    EXPECT_EQ(load_polygon_to_point_buffer(11), 10);
    TColor c1 = 0, c2 = 0;
    ASSERT_TRUE(get_gradient_colours(11, c1, c2));
    EXPECT_EQ(c1, rgb(0, 0, 255));
    EXPECT_EQ(c2, rgb(255, 0, 0));
    TGradientKind g;
    ASSERT_TRUE(get_gradient_kind(11, g));
    EXPECT_EQ(g.type, 2);
    // The text "AB": bold and italic, at the first character's point, no group.
    double x = 0, y = 0;
    int n = 0;
    ASSERT_TRUE(get_flowing_text_lines(13, x, y, n));
    EXPECT_EQ(state.text.text_lines[1], "AB");
    // One digit for each character of the line; 3 stands for bold and italic together.
    EXPECT_EQ(state.text.text_line_styles[1], "33");
    EXPECT_EQ((TPointD{x, y}), sheet(20, 150));
    TFlowingTextAttributes a;
    ASSERT_TRUE(get_flowing_text_attributes(13, a));
    EXPECT_EQ(a.font_name, "Times New Roman");
    EXPECT_FLOAT_EQ(a.height, 3.5f);
    EXPECT_GT(a.box_width, 0);
    // A named group, and the unnamed one the file leaves open, closed at its end.
    EXPECT_EQ(get_group_name(14), "Gruppe123");
    EXPECT_EQ(get_group_name(17), "");
}

// A CR among a text's characters cannot stand in the flowing text it
// becomes: it is taken out, with its style, and the import says so.
TEST_F(DvgImport, ACarriageReturnInATextIsTakenOutAndTold) {
    std::string bytes = test::file_bytes(test::exchange_fixture("every_element.dvg"));
    // The literal is split because "\x02B" would be read as the single hex escape 0x2B.
    const size_t b = bytes.rfind("\x02" "B\xC9");  // the character element of "B", then the text's end
    ASSERT_NE(b, std::string::npos);
    // b is the position of the 0x02, so b + 1 is the letter. One byte replaces another, so the
    // records after it keep their places.
    bytes[b + 1] = '\r';
    ASSERT_EQ(read(bytes), ImportOutcome::read);
    EXPECT_EQ(messages, std::vector<std::string>{"Aus 1 Text wurde das Steuerzeichen CR (Wagenrücklauf) entfernt, "
                                                 "das ein Fließtext nicht enthalten kann."});
    double x = 0, y = 0;
    int n = 0;
    ASSERT_TRUE(get_flowing_text_lines(13, x, y, n));
    EXPECT_EQ(state.text.text_lines[1], "A");
    // Text and styles must stay equally long: "33" loses the digit of the character taken out.
    EXPECT_EQ(state.text.text_line_styles[1], "3");
}

TEST_F(DvgImport, QuotedMagicAndCustomPaper) {
    ASSERT_EQ(read(test::file_bytes(test::exchange_fixture("quoted_magic.dvg"))), ImportOutcome::read);
    EXPECT_EQ(state.sheet.sheet_width, 490);
    EXPECT_EQ(state.sheet.sheet_height, 380);
    EXPECT_EQ(test::live_kinds(), std::vector<int>{kind_line});
}

TEST_F(DvgImport, PaperSizes) {
    struct Case {
        const char* paper;
        const char* orientation;
        std::vector<std::string> custom;
        int width, height;
    };
    // Orientation 1 swaps the sides before the margins come off: 500 by 400 gives 400 - 10 = 390
    // by 500 - 20 = 480. The unknown code 99 ends up with the same sheet as 104.
    for (const Case& c : {Case{"104", "1", {}, 200, 277}, Case{"104", "0", {}, 287, 190},
                          Case{"114", "1", {}, 422, 539}, Case{"108", "1", {"500", "400"}, 390, 480},
                          Case{"99", "0", {}, 287, 190}}) {
        SCOPED_TRACE(c.paper);
        // Without a new drawing, a size left by the case before could pass for the result of this
        // one.
        test::fresh_drawing();
        Header h;
        h.paper = c.paper;
        h.orientation = c.orientation;
        h.custom = c.custom;
        ASSERT_EQ(read(dvg_header(h)), ImportOutcome::read);
        EXPECT_EQ(state.sheet.sheet_width, c.width);
        EXPECT_EQ(state.sheet.sheet_height, c.height);
    }
}

TEST_F(DvgImport, UnitsScaleAndPens) {
    struct Case {
        const char* unit;
        uint8_t code;
    };
    // The file's unit numbers are not the program's codes: 5 becomes 6 and 9 becomes 4. 8 and 12
    // end up at code 1, the same as 0.
    for (const Case& c : {Case{"0", 1}, Case{"3", 3}, Case{"5", 6}, Case{"9", 4}, Case{"12", 1}, Case{"8", 1}}) {
        test::fresh_drawing();
        Header h;
        h.unit = c.unit;
        ASSERT_EQ(read(dvg_header(h)), ImportOutcome::read) << c.unit;
        EXPECT_EQ(state.sheet.display_unit, c.code) << c.unit;
    }
    // A pen block of another form: pens 1 to 4 get their widths, 5 to 8 stay.
    test::fresh_drawing();
    // Set after fresh_drawing() and before the import, so that a width the import leaves alone can
    // be told from one it writes.
    state.sheet.pen_widths[5] = 1234;
    Header h;
    h.pen_form = "7";
    h.scale = "0,00005";
    ASSERT_EQ(read(dvg_header(h)), ImportOutcome::read);
    EXPECT_EQ(state.sheet.pen_widths[1], 2500);
    EXPECT_EQ(state.sheet.pen_widths[4], 7000);
    EXPECT_EQ(state.sheet.pen_widths[5], 1234);
    EXPECT_EQ(state.sheet.drawing_scale, 50);
}

TEST_F(DvgImport, NegativeGEndsTheHeader) {
    Header h;
    h.g = "-1";
    std::string bytes = dvg_header(h);
    // Cuts the header right after the -1 line, the first place where "-1" and a line end occur.
    // The line element behind it must not be read, yet the outcome is still read and not damaged.
    ASSERT_EQ(read(bytes.substr(0, bytes.find("-1\r\n") + 4) + line_element(0, 0, 1000, 1000)), ImportOutcome::read);
    EXPECT_EQ(store.object_count, 0);
    // The lines before the -1 still count: A4 on its side, 297 - 10.
    EXPECT_EQ(state.sheet.sheet_width, 287);
}

TEST_F(DvgImport, WrongMagicAndDamagedFiles) {
    EXPECT_EQ(read("Quarvel 3.0 DVG\r\n"), ImportOutcome::not_this_format);
    EXPECT_EQ(messages, std::vector<std::string>{"Datei enthält keine gültige Zeichnung oder ist defekt!"});
    // A header number that is no number.
    Header h;
    h.scale = "x";
    EXPECT_EQ(read(dvg_header(h)), ImportOutcome::damaged);
    EXPECT_EQ(store.object_count, 0);
    // Codes and sizes beyond any integer.
    for (const char* huge : {"3,5E87", "-1E300"}) {
        Header big;
        big.pen_form = huge;
        EXPECT_EQ(read(dvg_header(big)), ImportOutcome::damaged) << huge;
        // Back to a valid pen form, so that the unit is the only bad value in the second file.
        big = Header{};
        big.unit = huge;
        EXPECT_EQ(read(dvg_header(big)), ImportOutcome::damaged) << huge;
    }
    // A file cut inside a record keeps what came before, and says that the
    // element cut off was left out.
    ASSERT_EQ(read(test::file_bytes(test::exchange_fixture("damaged.dvg"))), ImportOutcome::damaged);
    // One message in two parts joined by a CR: the file is incomplete, and how many objects were
    // left out.
    EXPECT_EQ(messages, std::vector<std::string>{"Die Datei ist unvollständig: Sie endet, bevor die Zeichnung zu Ende ist. Importiert wurde, was bis dahin "
                                                 "lesbar war.\r1 Objekt am Ende der unvollständigen Datei wurde nicht importiert."});
    EXPECT_TRUE(state.ops.load_failed);
    EXPECT_EQ(test::live_kinds(), (std::vector<int>{kind_line, kind_line, kind_line, kind_line, kind_arc}));
    // An import that stops early must also leave the current colour at 0, not at one set by a
    // record.
    EXPECT_EQ(state.attributes.current_colour, 0u);
}

TEST_F(DvgImport, ListsBeyondThePointBufferLeaveTheShapeOut) {
    // The count is stored less one: FF 9F 00 is 40959, for 40960 points. The length 3 is given
    // because the literal ends in a zero byte, which would otherwise be lost.
    std::string e = "\x67" + std::string(12, '\0') + std::string("\xFF\x9F\x00", 3);  // 40960 points
    // Eight bytes for each point, 327680 in all. The import has to step over exactly these to find
    // the line element behind them.
    e += std::string(size_t(40960) * 8, '\0');
    ASSERT_EQ(read(dvg_header(Header{}) + e + line_element(0, 0, 1000, 1000)), ImportOutcome::read);
    EXPECT_EQ(test::live_kinds(), std::vector<int>{kind_line});
}

// Known names map to a Windows font, and lower case is recognised too, or "futura.fnt" would give
// "futura". An unknown name keeps the part before the dot; one without a dot gives an empty
// string.
TEST_F(DvgImport, FontNames) {
    EXPECT_EQ(dvg_font_name("STANDARD.FNT"), "Arial");
    EXPECT_EQ(dvg_font_name("futura.fnt"), "Arial");
    EXPECT_EQ(dvg_font_name("SCRIPT.FNT"), "Times New Roman");
    EXPECT_EQ(dvg_font_name("DRAFT.FNT"), "Courier New");
    EXPECT_EQ(dvg_font_name("GREEK.FNT"), "Symbol");
    EXPECT_EQ(dvg_font_name("EIGENE.FNT"), "EIGENE");
    EXPECT_EQ(dvg_font_name("OHNEPUNKT"), "");
}

TEST_F(DvgImport, MergeAddsObjectsOnly) {
    begin_undo_step();
    // Gives the drawing an object of its own in undo step 1, to be told from the imported one.
    stamp_new_object(test::add_view_line(0, 1, 2, 3, 4));
    state.layers.layer_names[1] = "Mein Plan";
    const int32_t width = state.sheet.sheet_width;
    // Has to be set before the import; it makes the file's objects join the drawing while its
    // sheet is ignored.
    state.ops.insert_mode = 1;
    ASSERT_EQ(read(dvg_header(Header{}) + line_element(0, 0, 1000, 1000)), ImportOutcome::read);
    EXPECT_EQ(state.sheet.sheet_width, width);
    EXPECT_EQ(state.layers.layer_names[1], "Mein Plan");
    EXPECT_EQ(state.layers.layer_names[2], "Ebene 2");
    EXPECT_EQ(get_object_step(1), 1);
    // The import gets an undo step of its own, so it can be undone without touching the line drawn
    // before.
    EXPECT_EQ(get_object_step(2), 2);
    EXPECT_EQ(test::live_kinds(), (std::vector<int>{kind_line, kind_line}));
}

}  // namespace
}  // namespace zk
