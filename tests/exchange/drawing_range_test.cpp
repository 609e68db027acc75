// The drawing's range: a drawing whose objects lie inside it passes through
// every format the program writes (native, plan, QRX, MBA, DXF, symbol) and
// comes back exactly; the CAD import leaves out what would lie beyond it
// (or takes the smaller factor it offers) and says how many it left out;
// the readers of the program's own formats leave out objects beyond it and
// say so; move and scale refuse to push objects beyond it.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <functional>

#include <QTemporaryDir>

#include "creator_attributes.h"
#include "exchange/cad_import.h"
#include "exchange/dxf_writer.h"
#include "exchange/mba_reader.h"
#include "exchange/mba_writer.h"
#include "exchange/pla_export.h"
#include "exchange/qrx_file.h"
#include "exchange_test_support.h"
#include "files/drawing_reader.h"
#include "files/drawing_writer.h"
#include "model/edits/copy_edits.h"
#include "model/edits/rotate_mirror.h"
#include "model/edits/transform_edits.h"
#include "model/geometry/drawing_range.h"
#include "model/selection/extents.h"
#include "model/selection/selection.h"
#include "symbols/symbol_file.h"

using namespace zk;
using namespace zk::test;

namespace {

using Line = std::array<double, 4>;

// The live lines of the drawing, whatever their layer, sorted.
std::vector<Line> live_lines() {
    std::vector<Line> out;
    for (int32_t p = 1; p <= store.object_count; ++p) {
        if (!is_object_live(p) || !is_line_kind(get_object_kind(p))) continue;
        Line l{};
        if (get_line_points(p, l[0], l[1], l[2], l[3])) out.push_back(l);
    }
    std::sort(out.begin(), out.end());
    return out;
}

std::string number(double v) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.17g", v);
    return buffer;
}

// A DXF file of LINE entities on layer 0, as CAD programs write the least of one.
std::string dxf_of_lines(std::initializer_list<Line> lines) {
    std::string s = "0\nSECTION\n2\nENTITIES\n";
    for (const Line& l : lines)
        s += "0\nLINE\n8\n0\n10\n" + number(l[0]) + "\n20\n" + number(l[1]) + "\n30\n0\n11\n" + number(l[2]) +
             "\n21\n" + number(l[3]) + "\n31\n0\n";
    return s + "0\nENDSEC\n0\nEOF\n";
}

// The message of an import that left n objects beyond the range out, as the user reads it.
std::string message_left_out(int n) {
    if (n == 1) return "1 Objekt außerhalb des Zeichenbereichs wurde nicht importiert.";
    return std::to_string(n) + " Objekte außerhalb des Zeichenbereichs wurden nicht importiert.";
}

// A fresh drawing with its sheet placed as every reader places it.
void fresh() {
    fresh_drawing();
    place_sheet(420, 297);
}

class DrawingRange : public ExchangeTest {
protected:
    void SetUp() override {
        ExchangeTest::SetUp();
        state.view.zoom_factor = 1;
        state.view.view_origin = {0, 0};
    }
    void TearDown() override {
        state.selection.cad_import_pending = 0;
        script_message_answers({});
        ExchangeTest::TearDown();
    }
    std::string write(const std::string& name, const std::string& text) {
        const std::string path = from_qstring(dir.path()) + "/" + name;
        QFile f(to_qstring(path));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text.data(), qint64(text.size()));
        return path;
    }
    // The user's own line, there before any import.
    Line own_line() {
        const double ox = state.sheet.sheet_origin_x, oy = state.sheet.sheet_origin_y;
        begin_undo_step();
        stamp_new_object(add_line_object(test::line_in(0), ox + 1, oy + 2, ox + 3, oy + 4));
        return {ox + 1, oy + 2, ox + 3, oy + 4};
    }

    // The drawing written in one format into a fresh drawing and read back
    // from it; the messages the reading showed.
    std::vector<std::string> pass_through(const std::string& format) {
        take_shown_messages();
        if (format == "native" || format == "plan") {
            int failed = 0;
            const std::string bytes = format == "native" ? encode_drawing(failed) : encode_pla();
            EXPECT_EQ(failed, 0);
            fresh();
            EXPECT_TRUE(read_drawing_bytes(bytes));
        } else if (format == "QRX") {
            const std::string bytes = encode_qrx();
            fresh();
            EXPECT_EQ(read_qrx_bytes(bytes, ""), ImportOutcome::read);
        } else if (format == "MBA") {
            int failed = 0;
            const std::string bytes = encode_mba(MbaExportScope::whole_drawing, failed);
            EXPECT_EQ(failed, 0);
            fresh();
            EXPECT_EQ(read_mba_bytes(bytes, ""), ImportOutcome::read);
        } else if (format == "DXF") {
            const std::string target = from_qstring(dir.path()) + "/export.dxf";
            QFile::remove(to_qstring(target));
            EXPECT_TRUE(export_dxf_file(target));
            fresh();
            EXPECT_TRUE(import_cad_file(target));
        } else if (format == "symbol") {
            // Written from the selection and inserted with its reference
            // corner where it was, as paste puts it at the paste corner.
            select_all();
            compute_selection_extents();
            const TBox box = state.selection.selection_box;
            const std::string bytes = symbol_bytes_of_selection(100);
            fresh();
            begin_undo_step();
            const SymbolReadResult r = insert_symbol_bytes(bytes, ".ZKS");
            EXPECT_EQ(r.status, SymbolReadStatus::ok);
            move_selection(box.min_x, box.min_y);
            deselect_all_quiet();
        }
        return take_shown_messages();
    }

    QTemporaryDir dir;
};

const char* const every_format[] = {"native", "plan", "QRX", "MBA", "DXF", "symbol"};

// ---- the CAD import and every format after it --------------------------------------------------

TEST_F(DrawingRange, ALineAtEveryDistanceComesBackThroughEveryFormatOrTheImportLeftItOut) {
    struct Case {
        double value;
        bool along_x;
        bool offered;  // placed at the sheet's bottom-left corner it would reach beyond the range
        bool kept;     // it fits into the range with the rest: the placing stops at the range's edge
    };
    const Case cases[] = {{9.9e6, true, false, true},  {9.9e6, false, false, true},  {1.2e7, true, true, true},
                          {1.2e7, false, true, true},  {1.99e7, true, true, true},   {-1.99e7, false, true, true},
                          {2e7, true, true, false},    {3.25e7, true, true, false},  {3.25e7, false, true, false},
                          {1e8, true, true, false},    {1e8, false, true, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.along_x ? "x = " : "y = ") + number(c.value));
        fresh();
        const Line own = own_line();
        const Line far = c.along_x ? Line{0, 0, c.value, 0} : Line{0, 0, 0, c.value};
        const std::string path = write("strasse.dxf", dxf_of_lines({{0, 0, 10, 10}, far}));
        take_shown_messages();
        ASSERT_TRUE(import_cad_file(path));
        std::vector<std::string> shown = take_shown_messages();
        const std::vector<Line> imported = live_lines();
        if (c.offered) {
            // The smaller factor was offered and declined.
            ASSERT_FALSE(shown.empty());
            EXPECT_NE(shown[0].find("über den Zeichenbereich hinaus"), std::string::npos) << shown[0];
            shown.erase(shown.begin());
        }
        if (c.kept) {
            EXPECT_EQ(shown, std::vector<std::string>{});
            ASSERT_EQ(imported.size(), 3u);
        } else {
            // The far line stays out; the short one is placed at the corner.
            EXPECT_EQ(shown, std::vector<std::string>{message_left_out(1)});
            ASSERT_EQ(imported.size(), 2u);
            const double ox = state.sheet.sheet_origin_x, bottom = state.sheet.sheet_origin_y + state.sheet.sheet_height;
            EXPECT_NE(std::find(imported.begin(), imported.end(), Line{ox, bottom, ox + 10, bottom - 10}), imported.end());
        }
        // The user's line stays as it was.
        EXPECT_NE(std::find(imported.begin(), imported.end(), own), imported.end());
        for (const Line& l : imported)
            for (double v : l) EXPECT_TRUE(inside_drawing_range(v)) << v;

        for (const char* format : every_format) {
            SCOPED_TRACE(format);
            // From the imported drawing each time.
            fresh();
            begin_undo_step();
            for (const Line& l : imported) stamp_new_object(add_line_object(test::line_in(0), l[0], l[1], l[2], l[3]));
            std::vector<std::string> again = pass_through(format);
            // The DXF comes in through the import again: wider than the
            // range lets it lie at the sheet's corner, it is offered the
            // smaller factor again (declined), and stops at the range's edge
            // where it stood.
            if (std::string(format) == "DXF" && c.offered && c.kept && !again.empty() &&
                again[0].find("über den Zeichenbereich hinaus") != std::string::npos)
                again.erase(again.begin());
            EXPECT_EQ(again, std::vector<std::string>{});
            if (std::string(format) != "symbol") {
                EXPECT_EQ(live_lines(), imported);
                continue;
            }
            // A symbol keeps its objects relative to its corner: near the
            // range's edge the sum back may differ in the last bit.
            const std::vector<Line> back = live_lines();
            ASSERT_EQ(back.size(), imported.size());
            for (size_t i = 0; i < back.size(); ++i)
                for (size_t k = 0; k < 4; ++k) EXPECT_NEAR(back[i][k], imported[i][k], 1e-8);
        }
    }
}

// Ten lines near the origin and seven objects far beyond the range (more
// than the range's width from them): the far ones are left out and counted
// first, and the placing goes by the ten, which land at the sheet's corner,
// whatever the far ones would have asked.
TEST_F(DrawingRange, StrayObjectsDoNotPushTheRestOut) {
    std::string entities;
    for (int i = 0; i < 10; ++i)
        entities += "0\nLINE\n8\n0\n10\n" + std::to_string(i * 10) + "\n20\n0\n30\n0\n11\n" +
                    std::to_string(i * 10 + 5) + "\n21\n50\n31\n0\n";
    for (const double x : {3e7, 3.5e7, 4e7, 5e7})
        entities += "0\nLINE\n8\n0\n10\n" + number(x) + "\n20\n0\n30\n0\n11\n" + number(x + 1) + "\n21\n1\n31\n0\n";
    entities += "0\nCIRCLE\n8\n0\n10\n-4e7\n20\n0\n30\n0\n40\n5\n";
    entities += "0\nLINE\n8\n0\n10\n0\n20\n-6e7\n30\n0\n11\n1\n21\n-6e7\n31\n0\n";
    entities += "0\nTEXT\n8\n0\n10\n0\n20\n2.5e7\n30\n0\n40\n3\n1\nFern\n";
    const std::string path = write("streuner.dxf", "0\nSECTION\n2\nENTITIES\n" + entities + "0\nENDSEC\n0\nEOF\n");
    fresh();
    script_message_answers({MessageResult::No});
    ASSERT_TRUE(import_cad_file(path));
    const std::vector<std::string> shown = take_shown_messages();
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_NE(shown[0].find("über den Zeichenbereich hinaus"), std::string::npos) << shown[0];
    EXPECT_EQ(shown[1], message_left_out(7));
    const std::vector<Line> lines = live_lines();
    ASSERT_EQ(lines.size(), 10u);
    EXPECT_EQ(live_kinds().size(), 10u);
    const double ox = state.sheet.sheet_origin_x, bottom = state.sheet.sheet_origin_y + state.sheet.sheet_height;
    EXPECT_EQ(lines.front(), (Line{ox, bottom, ox + 5, bottom - 50}));
    EXPECT_EQ(lines.back(), (Line{ox + 90, bottom, ox + 95, bottom - 50}));

    // Taken, the offered factor brings them all inside, at the corner.
    fresh();
    script_message_answers({MessageResult::Yes});
    ASSERT_TRUE(import_cad_file(path));
    EXPECT_EQ(take_shown_messages().size(), 1u);
    EXPECT_EQ(live_kinds().size(), 17u);
}

// Objects beyond the range as the file has them, but within the range's
// width of the rest, can lie inside with it: placed at the sheet's corner
// they would reach beyond, so the drawing moves only as far as the range
// lets it (the corner is where it would go; the range is what it keeps).
TEST_F(DrawingRange, ADrawingThatFitsTheRangeIsKeptWholeAndStopsAtItsEdge) {
    struct Case {
        const char* what;
        std::vector<Line> lines;  // as the DXF has them, y up
    };
    const Case cases[] = {
        {"two lines at x = +-6e6, as the program exports a drawing that wide", {{-6e6, 0, -6e6, 10}, {6e6, 0, 6e6, 10}}},
        {"near lines and seven at 1.5e7",
         {{0, 0, 10, 10}, {5, 5, 20, 0}, {1.5e7, 0, 1.5e7 + 1, 1}, {1.5e7, 5, 1.5e7 + 1, 6}, {1.5e7, 9, 1.5e7 + 1, 10},
          {1.5e7, 12, 1.5e7 + 1, 13}, {1.5e7, 20, 1.5e7 + 1, 21}, {1.5e7, 30, 1.5e7 + 1, 31}, {1.5e7, 40, 1.5e7 + 1, 41}}},
        {"a drawing as high as the range, but for a ten-thousandth", {{0, -9999999.99995, 0, 9999999.99995}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string entities;
        for (const Line& l : c.lines)
            entities += "0\nLINE\n8\n0\n10\n" + number(l[0]) + "\n20\n" + number(l[1]) + "\n30\n0\n11\n" +
                        number(l[2]) + "\n21\n" + number(l[3]) + "\n31\n0\n";
        const std::string path = write("weit.dxf", "0\nSECTION\n2\nENTITIES\n" + entities + "0\nENDSEC\n0\nEOF\n");
        fresh();
        script_message_answers({MessageResult::No});
        ASSERT_TRUE(import_cad_file(path));
        const std::vector<std::string> shown = take_shown_messages();
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_NE(shown[0].find("über den Zeichenbereich hinaus"), std::string::npos) << shown[0];
        const std::vector<Line> lines = live_lines();
        ASSERT_EQ(lines.size(), c.lines.size());
        double max_x = -1e300, min_y = 1e300, max_y = -1e300;
        for (const Line& l : lines) {
            for (double v : l) EXPECT_TRUE(inside_drawing_range(v)) << v;
            max_x = std::max({max_x, l[0], l[2]});
            min_y = std::min({min_y, l[1], l[3]});
            max_y = std::max({max_y, l[1], l[3]});
        }
        // Each line as the file has it, moved by one and the same offset.
        std::vector<Line> file = c.lines;
        for (Line& l : file) l = {l[0], -l[1], l[2], -l[3]};
        std::sort(file.begin(), file.end());
        const double dx = lines[0][0] - file[0][0], dy = lines[0][1] - file[0][1];
        for (size_t i = 0; i < lines.size(); ++i)
            for (size_t k = 0; k < 4; ++k) EXPECT_NEAR(lines[i][k], file[i][k] + (k % 2 == 0 ? dx : dy), 1e-6);
        // Moved right up to the range's edge, within a ten-thousandth.
        const double ox = state.sheet.sheet_origin_x, bottom = state.sheet.sheet_origin_y + state.sheet.sheet_height;
        if (max_x > 9e6) {
            EXPECT_GT(max_x, drawing_range - 2e-4);
        } else {
            EXPECT_EQ(std::min(lines.front()[0], lines.front()[2]), ox);
        }
        if (max_y - min_y > 1.9e7) {
            EXPECT_GT(max_y, drawing_range - 2e-4);
        } else {
            EXPECT_EQ(max_y, bottom);
        }
    }
}

// A drawing the program exported as DXF comes back whole: at the range's
// edge (its MBA step would round 9,999,999.99996 onto 1e7, and keeps the
// last ten-thousandth inside instead) and wider than 1e7, with the offered
// factor declined (the drawing stops at the range's edge) or taken.
TEST_F(DrawingRange, ADrawingExportedAsDxfComesBackWhole) {
    struct Case {
        const char* what;
        std::vector<Line> lines;
    };
    const double e = 9999999.99996;
    const Case cases[] = {
        {"at the range's edge", {{-e, -e, e, e}, {e, -e, -e, e}, {-e, 0, e, 0}, {0, -9999999.9999, 0, 9999999.9999}}},
        {"wider than 1e7", {{-6e6, 0, -6e6 + 10, 10}, {6e6, 0, 6e6 + 10, 10}, {0, -5.5e6, 0, 5.5e6}}},
        {"one line from one edge to the other", {{-9999999.5, 100, 9999999.5, 100}}},
    };
    for (const Case& c : cases) {
        for (const MessageResult answer : {MessageResult::No, MessageResult::Yes}) {
            SCOPED_TRACE(std::string(c.what) + (answer == MessageResult::Yes ? ", factor taken" : ", factor declined"));
            fresh();
            begin_undo_step();
            for (const Line& l : c.lines) stamp_new_object(add_line_object(test::line_in(0), l[0], l[1], l[2], l[3]));
            const std::string target = from_qstring(dir.path()) + "/export.dxf";
            QFile::remove(to_qstring(target));
            ASSERT_TRUE(export_dxf_file(target));
            fresh();
            script_message_answers({answer});
            take_shown_messages();
            ASSERT_TRUE(import_cad_file(target));
            const std::vector<std::string> shown = take_shown_messages();
            // The offer only: nothing left out.
            ASSERT_EQ(shown.size(), 1u);
            EXPECT_NE(shown[0].find("über den Zeichenbereich hinaus"), std::string::npos) << shown[0];
            const std::vector<Line> lines = live_lines();
            ASSERT_EQ(lines.size(), c.lines.size());
            for (const Line& l : lines)
                for (double v : l) EXPECT_TRUE(inside_drawing_range(v)) << v;
            // The same drawing, moved (and scaled by the factor taken):
            // compare the lines' lengths.
            std::vector<double> lengths, expected;
            for (const Line& l : lines) lengths.push_back(std::hypot(l[2] - l[0], l[3] - l[1]));
            const double f = answer == MessageResult::Yes ? 0.1 : 1;
            for (const Line& l : c.lines) expected.push_back(f * std::hypot(l[2] - l[0], l[3] - l[1]));
            std::sort(lengths.begin(), lengths.end());
            std::sort(expected.begin(), expected.end());
            for (size_t i = 0; i < lengths.size(); ++i) EXPECT_NEAR(lengths[i], expected[i], 1e-3 * f);
        }
    }
}

TEST_F(DrawingRange, TheOfferedSmallerFactorBringsTheWholeDrawingInside) {
    fresh();
    const std::string path = write("strasse.dxf", dxf_of_lines({{0, 0, 10, 10}, {0, 0, 3.25e7, 0}}));
    script_message_answers({MessageResult::Yes});
    ASSERT_TRUE(import_cad_file(path));
    const std::vector<std::string> shown = take_shown_messages();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_NE(shown[0].find("Mit dem Faktor 0.1 importieren?"), std::string::npos) << shown[0];
    const std::vector<Line> lines = live_lines();
    ASSERT_EQ(lines.size(), 2u);
    const double ox = state.sheet.sheet_origin_x, bottom = state.sheet.sheet_origin_y + state.sheet.sheet_height;
    EXPECT_EQ(lines[0], (Line{ox, bottom, ox + 1, bottom - 1}));
    EXPECT_EQ(lines[1], (Line{ox, bottom, ox + 3.25e6, bottom}));
}

TEST_F(DrawingRange, ValuesNoFactorBringsInsideAreLeftOutOfTheCadImport) {
    struct Case {
        const char* what;
        std::string dxf;
        bool added;
        size_t lines;  // the user's line included
    };
    const Case cases[] = {
        {"a line to 1e300 beside a short one", dxf_of_lines({{0, 0, 10, 10}, {0, 0, 1e300, 0}}), true, 2},
        {"a line from -1e300 beside a short one", dxf_of_lines({{-1e300, 5, 10, 10}, {0, 0, 10, 0}}), true, 2},
        {"a circle of radius 1e300 beside a short line",
         "0\nSECTION\n2\nENTITIES\n0\nCIRCLE\n8\n0\n10\n5\n20\n5\n30\n0\n40\n1e300\n" +
             dxf_of_lines({{0, 0, 10, 10}}).substr(std::string("0\nSECTION\n2\nENTITIES\n").size()),
         true, 2},
        {"only a line to 1e300", dxf_of_lines({{0, 0, 1e300, 1e300}}), false, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fresh();
        const Line own = own_line();
        const std::string path = write("weit.dxf", c.dxf);
        take_shown_messages();
        EXPECT_EQ(import_cad_file(path), c.added);
        EXPECT_EQ(take_shown_messages(), std::vector<std::string>{message_left_out(1)});
        const std::vector<Line> lines = live_lines();
        EXPECT_EQ(lines.size(), c.lines);
        EXPECT_NE(std::find(lines.begin(), lines.end(), own), lines.end());
        EXPECT_EQ(live_kinds().size(), c.lines);
        // The next command works on the drawing as it stands.
        select_all();
        EXPECT_TRUE(edit_move_selection(5, 5));
        EXPECT_EQ(take_shown_messages(), std::vector<std::string>{});
    }
}

TEST_F(DrawingRange, TheHpglAndSvgImportsKeepTheRangeToo) {
    struct Case {
        const char* name;
        std::string text;
        size_t messages;  // the declined offer of a smaller factor, then the count
    };
    const Case cases[] = {
        // 2e9 plotter units of 0.025 mm: 5e7 mm.
        {"weit.plt", "IN;SP1;PU0,0;PD400,400;PU0,0;PD2000000000,0;", 2},
        // 1e15 pixels: beyond what any factor brings inside, left out unasked.
        {"weit.svg",
         "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"100mm\" height=\"100mm\" viewBox=\"0 0 100 100\">"
         "<line x1=\"0\" y1=\"0\" x2=\"10\" y2=\"10\" stroke=\"black\"/>"
         "<line x1=\"0\" y1=\"0\" x2=\"1e15\" y2=\"0\" stroke=\"black\"/></svg>",
         1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fresh();
        const Line own = own_line();
        const std::string path = write(c.name, c.text);
        take_shown_messages();
        ASSERT_TRUE(import_cad_file(path));
        const std::vector<std::string> shown = take_shown_messages();
        ASSERT_EQ(shown.size(), c.messages);
        EXPECT_EQ(shown.back(), message_left_out(1));
        const std::vector<Line> lines = live_lines();
        EXPECT_EQ(lines.size(), 2u);
        EXPECT_NE(std::find(lines.begin(), lines.end(), own), lines.end());
        for (const Line& l : lines)
            for (double v : l) EXPECT_TRUE(inside_drawing_range(v)) << v;
    }
}

// ---- the program's own formats -----------------------------------------------------------------

TEST_F(DrawingRange, TheRangeHoldsToItsEdgeOnTheLargestSheetInEveryFormat) {
    // The sheet's origin lies 11384 below zero: the files' sheet-relative
    // values of these points reach beyond 1e7. (A DXF import places what it
    // brings at the sheet's corner; the table above passes DXF.)
    for (const char* format : {"native", "plan", "QRX", "MBA", "symbol"}) {
        SCOPED_TRACE(format);
        fresh();
        state.sheet.sheet_width = 32767;
        state.sheet.sheet_height = 32767;
        place_sheet(32767, 32767);
        ASSERT_EQ(state.sheet.sheet_origin_x, -11384);
        const double edge = 9999999.5;
        begin_undo_step();
        stamp_new_object(add_line_object(test::line_in(0), -edge, -edge, edge, edge));
        stamp_new_object(add_line_object(test::line_in(0), edge, -edge, -edge, edge));
        const std::vector<Line> before = live_lines();
        EXPECT_EQ(pass_through(format), std::vector<std::string>{});
        EXPECT_EQ(live_lines(), before);
    }
}

TEST_F(DrawingRange, ReadersOfTheProgramsFormatsLeaveOutObjectsBeyondTheRangeAndSaySo) {
    // A drawing as an older program could hold it: a line at x = 5e7 (which
    // the drawing file's x limit let through), a line at y = 1.2e7, a circle
    // of radius 2e7 and a polygon through x = -3.25e7, between two lines inside.
    struct Format {
        const char* name;
        const char* told;
    };
    for (const Format f : {Format{"native", "5 Objekte außerhalb des Zeichenbereichs wurden nicht geladen."},
                           Format{"plan", "5 Objekte außerhalb des Zeichenbereichs wurden nicht geladen."},
                           Format{"QRX", "5 Objekte außerhalb des Zeichenbereichs wurden nicht importiert."}}) {
        SCOPED_TRACE(f.name);
        fresh();
        const double ox = state.sheet.sheet_origin_x, oy = state.sheet.sheet_origin_y;
        begin_undo_step();
        stamp_new_object(add_line_object(test::line_in(0), ox, oy, ox + 10, oy + 10));
        stamp_new_object(add_line_object(test::line_in(0), 5e7, oy, 5e7 + 1, oy));
        stamp_new_object(add_line_object(test::line_in(0), ox, 1.2e7, ox, 1.2e7 + 1));
        stamp_new_object(add_arc_object(test::line_in(0), ox, oy, 2e7, 2e7, 0, 360, 0));
        store.point_count = 0;
        for (TPointD q : {TPointD{ox, oy}, TPointD{-3.25e7, oy}, TPointD{ox, oy + 5}}) point_buffer_append(q.x, q.y);
        stamp_new_object(add_polygon_object(current_object_attributes()));
        store.point_count = 0;
        // A dimension whose fourth point lies just past the range: the file
        // holds it relative to the sheet's corner, inside the range.
        stamp_new_object(add_dimension_object(test::line_in(0), state.attributes.dimension_settings, {}, 2, {ox, oy},
                                              {ox + 10, oy}, {ox, oy + 5}, {1e7 + 100, oy + 5}, {}));
        stamp_new_object(add_line_object(test::line_in(0), ox + 20, oy, ox + 30, oy));
        const std::vector<std::string> shown = pass_through(f.name);
        EXPECT_EQ(shown, std::vector<std::string>{f.told});
        const std::vector<Line> expected = {{ox, oy, ox + 10, oy + 10}, {ox + 20, oy, ox + 30, oy}};
        EXPECT_EQ(live_lines(), expected);
        EXPECT_EQ(live_kinds(), (std::vector<int>{kind_line, kind_line}));
    }
}

TEST_F(DrawingRange, AnMbaRecordWithAValueBeyondTheRangeIsLeftOutWhereItLandsNotWhereItStands) {
    // Sheet 420 x 297: the origin lies at 4790, 4852. A file value of
    // 9,995,000 lands at 9,999,790, inside; 9,996,000 lands beyond.
    const std::string head =
        "MB\r\nV 2.00\r\nBlattformat\r\n420\r\n297\r\nStifte\r\n0\r\nPlanteile\r\n1\r\nA\r\n-1\r\n0\r\n1\r\n1\r\n"
        "a\r\n-1\r\n\r\n\r\n1\r\n1\r\nBemassung\r\n1\r\n1\r\n0\r\n0\r\n0\r\n100\r\n0\r\n0\r\n0\r\n0\r\n0\r\n0\r\n"
        "***Daten***\r\n";
    fresh();
    ASSERT_EQ(read_mba_bytes(head + "L\r\n0\r\n0\r\n9995000\r\n0\r\nZ\r\n", ""), ImportOutcome::read);
    EXPECT_EQ(take_shown_messages(), std::vector<std::string>{});
    ASSERT_EQ(live_lines().size(), 1u);
    EXPECT_EQ(live_lines()[0][2], 9995000.0 + state.sheet.sheet_origin_x);
    fresh();
    EXPECT_EQ(read_mba_bytes(head + "L\r\n0\r\n0\r\n9996000\r\n0\r\nZ\r\n", ""), ImportOutcome::read);
    EXPECT_EQ(take_shown_messages(), std::vector<std::string>{message_left_out(1)});
    EXPECT_TRUE(live_lines().empty());
}

// ---- the bound itself -----------------------------------------------------------------------------

// The bound lies outside the range: an object that would land exactly on
// +1e7 or -1e7 is refused (move, scale) or left out and counted (every
// reader), and one that lands on the largest value inside (the bound's
// neighbour towards zero) is taken.
TEST_F(DrawingRange, TheBoundItselfIsOutsideAndItsNeighbourInside) {
    const double r = drawing_range;
    const double largest = std::nextafter(r, 0.0);
    ASSERT_LT(largest, r);
    ASSERT_EQ(largest - 5e6 + 5e6, largest);

    // ---- move and scale: the command is refused, or done.
    struct Command {
        const char* what;
        Line line;
        std::function<bool()> command;
        bool done;
    };
    const Command commands[] = {
        {"move onto +1e7", {4e6, 100, 5e6, 100}, [] { return edit_move_selection(5e6, 0); }, false},
        {"move onto the largest value", {4e6, 100, 5e6, 100}, [=] { return edit_move_selection(largest - 5e6, 0); }, true},
        {"move onto -1e7", {100, 0, 200, 0}, [] { return edit_move_selection(0, -1e7); }, false},
        {"move onto the smallest value", {100, 0, 200, 0}, [=] { return edit_move_selection(0, -largest); }, true},
        {"scale onto +1e7", {1, 100, 5e6, 100}, [] { return edit_scale_selection(2, 2); }, false},
        {"scale onto the largest value", {1, 100, largest / 2, 100}, [] { return edit_scale_selection(2, 2); }, true},
        {"scale onto -1e7", {-2.5e6, 100, 1, 100}, [] { return edit_scale_selection(4, 4); }, false},
        {"scale onto the smallest value", {-largest / 4, 100, 1, 100}, [] { return edit_scale_selection(4, 4); }, true},
    };
    for (const Command& c : commands) {
        SCOPED_TRACE(c.what);
        fresh();
        begin_undo_step();
        stamp_new_object(add_line_object(test::line_in(0), c.line[0], c.line[1], c.line[2], c.line[3]));
        select_all();
        take_shown_messages();
        EXPECT_EQ(c.command(), c.done);
        EXPECT_EQ(take_shown_messages(),
                  c.done ? std::vector<std::string>{} : std::vector<std::string>{msg_beyond_drawing_range});
        const std::vector<Line> lines = live_lines();
        ASSERT_EQ(lines.size(), 1u);
        if (!c.done) {
            EXPECT_EQ(lines[0], c.line);
        }
        // Done, the line reaches the largest value inside.
        double reach = 0;
        for (double v : lines[0]) reach = std::max(reach, std::fabs(v));
        if (c.done) {
            EXPECT_EQ(reach, largest);
        }
        deselect_all_quiet();
    }

    // ---- the readers of the program's formats: the line is left out, or read.
    for (const bool on_bound : {true, false}) {
        const double v = on_bound ? r : largest;
        for (const char* format : {"native", "plan", "QRX", "MBA"}) {
            SCOPED_TRACE(std::string(format) + (on_bound ? ", on the bound" : ", on the largest value"));
            fresh();
            const double ox = state.sheet.sheet_origin_x, oy = state.sheet.sheet_origin_y;
            begin_undo_step();
            stamp_new_object(add_line_object(test::line_in(0), ox, oy, ox + 10, oy + 10));
            stamp_new_object(add_line_object(test::line_in(0), ox, oy, v, oy));
            stamp_new_object(add_line_object(test::line_in(0), ox, oy, ox, -v));
            std::string bytes;
            if (std::string(format) == "MBA") {
                // Written as this value, sheet-relative, in the fewest digits that give it back.
                const auto text = [](double d) {
                    char buffer[64];
                    std::snprintf(buffer, sizeof buffer, "%.17g", d);
                    return std::string(buffer);
                };
                bytes = "MB\r\nV 2.00\r\nBlattformat\r\n420\r\n297\r\nStifte\r\n0\r\nPlanteile\r\n1\r\nA\r\n-1\r\n0\r\n1\r\n1\r\n"
                        "a\r\n-1\r\n\r\n\r\n1\r\n1\r\nBemassung\r\n1\r\n1\r\n0\r\n0\r\n0\r\n100\r\n0\r\n0\r\n0\r\n0\r\n"
                        "0\r\n0\r\n***Daten***\r\nL\r\n0\r\n0\r\n10\r\n10\r\nL\r\n0\r\n0\r\n" +
                        text(v - ox) + "\r\n0\r\nL\r\n0\r\n0\r\n0\r\n" + text(-v - oy) + "\r\nZ\r\n";
                ASSERT_EQ(std::stod(text(v - ox)) + ox, v);
                ASSERT_EQ(std::stod(text(-v - oy)) + oy, -v);
            } else if (std::string(format) == "QRX") {
                bytes = encode_qrx();
            } else {
                int failed = 0;
                bytes = std::string(format) == "native" ? encode_drawing(failed) : encode_pla();
            }
            fresh();
            take_shown_messages();
            if (std::string(format) == "QRX")
                read_qrx_bytes(bytes, "");
            else if (std::string(format) == "MBA")
                read_mba_bytes(bytes, "");
            else
                read_drawing_bytes(bytes);
            const std::string told = std::string(format) == "native" || std::string(format) == "plan"
                                         ? "2 Objekte außerhalb des Zeichenbereichs wurden nicht geladen."
                                         : "2 Objekte außerhalb des Zeichenbereichs wurden nicht importiert.";
            EXPECT_EQ(take_shown_messages(),
                      on_bound ? std::vector<std::string>{told} : std::vector<std::string>{});
            const std::vector<Line> lines = live_lines();
            EXPECT_EQ(lines.size(), on_bound ? 1u : 3u);
            if (!on_bound) {
                EXPECT_NE(std::find(lines.begin(), lines.end(), Line{ox, oy, largest, oy}), lines.end());
                EXPECT_NE(std::find(lines.begin(), lines.end(), Line{ox, oy, ox, -largest}), lines.end());
            }
        }
    }

    // ---- the CAD import: a drawing spanning the range's width exactly
    // cannot lie inside it: what lies on the bounds is left out, the rest
    // placed at the corner. A hair less wide, it stays whole.
    for (const bool on_bound : {true, false}) {
        SCOPED_TRACE(on_bound ? "DXF spanning exactly 2e7" : "DXF a hair less wide");
        const double v = on_bound ? r : largest;
        const std::string path = write("grenze.dxf", dxf_of_lines({{0, 0, 10, 10}, {-v, 0, -v, 5}, {v, 0, v, 5}}));
        fresh();
        script_message_answers({MessageResult::No});
        take_shown_messages();
        ASSERT_TRUE(import_cad_file(path));
        std::vector<std::string> shown = take_shown_messages();
        ASSERT_FALSE(shown.empty());
        shown.erase(shown.begin());  // the offer of a smaller factor
        EXPECT_EQ(shown, on_bound ? std::vector<std::string>{message_left_out(2)} : std::vector<std::string>{});
        const std::vector<Line> lines = live_lines();
        ASSERT_EQ(lines.size(), on_bound ? 1u : 3u);
        const double ox = state.sheet.sheet_origin_x, bottom = state.sheet.sheet_origin_y + state.sheet.sheet_height;
        if (on_bound) {
            EXPECT_EQ(lines[0], (Line{ox, bottom, ox + 10, bottom - 10}));
        }
        for (const Line& l : lines)
            for (double x : l) EXPECT_TRUE(inside_drawing_range(x)) << x;
    }
}

// ---- commands that move objects ---------------------------------------------------------------

// Each command that moves, turns, mirrors or copies the selection: one that
// would leave an object beyond the range is not done (the copies' commands
// give no result; their effect is checked).
TEST_F(DrawingRange, CommandsRefuseToPushObjectsBeyondTheRange) {
    struct Case {
        const char* what;
        std::function<bool()> command;
        bool done;
    };
    const Case cases[] = {
        {"move right by 1.2e7", [] { return edit_move_selection(1.2e7, 0); }, false},
        {"move up by 1e8", [] { return edit_move_selection(0, -1e8); }, false},
        {"scale by 3000", [] { return edit_scale_selection(3000, 3000); }, false},
        {"mirror by the scale -1, 1", [] { return edit_scale_selection(-1, 1); }, true},
        {"move right by 9e6", [] { return edit_move_selection(9e6, 0); }, true},
        // The sheet's origin lies near (4790, 4852).
        {"turn half round a centre 6e6 to the left", [] { return edit_rotate_selection(-6e6, 0, 180); }, false},
        {"turn half round a centre far up right", [] { return edit_rotate_selection(6e6, 6e6, 180); }, false},
        {"turn half round the sheet's corner", [] { return edit_rotate_selection(0, 0, 180); }, true},
        {"mirror about a slanted line far off", [] { return edit_mirror_selection(-1.2e7, 0, -1.1e7, 1e6); }, false},
        {"mirror about a vertical line 4e6 to the left", [] { return edit_mirror_selection(-4e6, 0, -4e6, 1); }, true},
        {"three copies 4e6 apart to the right",
         [] {
             copy_selection_linear(3, 4e6, 0);
             return false;
         },
         false},
        {"the whole drawing 1.2e7 to the left (a sheet drag)", [] { return move_whole_drawing(-1.2e7, 0); }, false},
        {"a matrix of 2 x 2 copies 3e6 apart",
         [] {
             copy_selection_matrix(2, 2, 3e6, 3e6);
             return true;
         },
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fresh();
        const double ox = state.sheet.sheet_origin_x, oy = state.sheet.sheet_origin_y;
        begin_undo_step();
        stamp_new_object(add_line_object(test::line_in(0), ox, oy, ox + 10, oy + 10));
        stamp_new_object(add_arc_object(test::line_in(0), ox, oy, 5000, 5000, 0, 360, 0));
        select_all();
        // After the selection, one line that is not selected.
        stamp_new_object(add_line_object(test::line_in(0), ox + 50, oy, ox + 60, oy));
        const std::vector<Line> before = live_lines();
        const int8_t step = store.undo_step_current;
        // Grips shown on the selection turn and mirror with it.
        state.selection.grip_marks_shown = 1;
        state.selection.grip_count = 1;
        state.selection.grip_points = {TPointD{10, 20}};
        take_shown_messages();
        EXPECT_EQ(c.command(), c.done);
        if (c.done) {
            EXPECT_EQ(take_shown_messages(), std::vector<std::string>{});
            EXPECT_NE(live_lines(), before);
            continue;
        }
        EXPECT_EQ(take_shown_messages(), std::vector<std::string>{msg_beyond_drawing_range});
        EXPECT_EQ(live_lines(), before);
        ASSERT_EQ(state.selection.grip_points.size(), 1u);
        EXPECT_EQ(state.selection.grip_points[0].x, 10);
        EXPECT_EQ(state.selection.grip_points[0].y, 20);
        EXPECT_EQ(store.undo_step_current, step);
        EXPECT_EQ(state.document.drawing_modified, 0);
        // The selection stays as it was, and the next command within the
        // range is done on it alone.
        EXPECT_TRUE(edit_move_selection(10, 0));
        ASSERT_EQ(live_lines().size(), 2u);
        EXPECT_EQ(live_lines()[0][0], before[0][0] + 10);
        EXPECT_EQ(live_lines()[1], before[1]);
    }
}

}  // namespace

namespace {

// An import after an undo: opening the import's step drops the undone
// objects, so the new ones stand at lower positions than the count before
// the command. The import is kept, and what its placing puts beyond the
// range is still left out (the far line comes first in the file).
TEST_F(DrawingRange, AnImportAfterAnUndoIsKeptAndItsPlacingStillLeavesOutWhatLiesBeyond) {
    fresh();
    const double ox = state.sheet.sheet_origin_x, oy = state.sheet.sheet_origin_y;
    begin_undo_step();
    for (int i = 0; i < 5; ++i) stamp_new_object(add_line_object(test::line_in(0), ox, oy + i, ox + 10, oy + i));
    undo_step();
    ASSERT_EQ(live_lines().size(), 0u);
    const std::string path = write("strasse.dxf", dxf_of_lines({{0, 0, 2.5e7, 0}, {0, 0, 10, 10}}));
    script_message_answers({MessageResult::No});
    ASSERT_TRUE(import_cad_file(path));
    const std::vector<std::string> shown = take_shown_messages();
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[1], "1 Objekt außerhalb des Zeichenbereichs wurde nicht importiert.");
    ASSERT_EQ(live_lines().size(), 1u);
    EXPECT_EQ(live_lines()[0][2] - live_lines()[0][0], 10);
}

}  // namespace
