// Texts of DXF files ezdxf writes (tests skip when python3-ezdxf is absent):
// every MTEXT format code of the DXF reference read into the lines it
// stands for, and single-line TEXT in all its alignments, backward and
// upside down, with a width factor, placed where ezdxf places its box; each
// in the model and in a plain, a turned and a mirrored block.

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "exchange_test_support.h"
#include "ezdxf_support.h"

using namespace zk;
using namespace zk::test;

namespace {

class DxfTextCases : public CadReadingTest {
protected:
    // The corners of a flowing text's box as the file means it (y up): the
    // top-left corner, then along the first line, then down its line height.
    static std::vector<TPointD> corners_of(int32_t p) {
        double x = 0, y = 0;
        int n = 0;
        EXPECT_TRUE(get_flowing_text_lines(p, x, y, n));
        TFlowingTextAttributes t;
        EXPECT_TRUE(get_flowing_text_attributes(p, t));
        const double a = double(t.angle) * M_PI / 180, w = t.box_width, down = n * 1.38 * double(t.height);
        const TPointD top_left{x, -y}, along{w * std::cos(a), w * std::sin(a)}, below{down * std::sin(a), -down * std::cos(a)};
        return {top_left, {top_left.x + along.x, top_left.y + along.y},
                {top_left.x + along.x + below.x, top_left.y + along.y + below.y},
                {top_left.x + below.x, top_left.y + below.y}};
    }
    // The largest distance from a corner of one box to the nearest corner of the other.
    static double corner_distance(const std::vector<TPointD>& a, const std::vector<TPointD>& b) {
        double worst = 0;
        for (const auto* from : {&a, &b})
            for (TPointD p : *from) {
                double nearest = 1e300;
                for (TPointD q : (from == &a ? b : a)) nearest = std::min(nearest, std::hypot(p.x - q.x, p.y - q.y));
                worst = std::max(worst, nearest);
            }
        return worst;
    }
    // The lines of a flowing text, without the paragraph ends.
    static std::vector<std::string> lines_of(int32_t p) {
        double x = 0, y = 0;
        int n = 0;
        EXPECT_TRUE(get_flowing_text_lines(p, x, y, n));
        std::vector<std::string> lines;
        for (int i = 1; i <= n; ++i) {
            std::string line = state.text.text_lines[size_t(i)];
            if (!line.empty() && line.back() == '\r') line.pop_back();
            lines.push_back(line);
        }
        return lines;
    }
};

// The references the block of each table is placed by: plain, turned, mirrored.
const char* const block_references =
    "msp.add_blockref('T', (500, 0))\n"
    "msp.add_blockref('T', (500, 500), dxfattribs={'rotation': 30})\n"
    "msp.add_blockref('T', (1000, 0), dxfattribs={'xscale': -1, 'rotation': 20})\n";

TEST_F(DxfTextCases, EveryMtextFormatCodeGivesTheTextItStandsFor) {
    NEED_EZDXF();
    struct Case {
        const char* content;  // as the file holds it
        std::vector<std::string> lines;
    };
    const std::vector<Case> cases = {
        {R"(x\Xy \\ z)", {"x", R"(y \ z)"}},
        {R"(<>\XUnten)", {"<>", "Unten"}},
        {R"(Zeile 1\PZeile 2\PZeile 3)", {"Zeile 1", "Zeile 2", "Zeile 3"}},
        {R"(Spalte 1\NSpalte 2)", {"Spalte 1", "Spalte 2"}},
        {R"(Maß \S3/4; m)", {"Maß 3/4 m"}},
        {R"(\S+0,1^ -0,2;)", {"+0,1/-0,2"}},
        {R"(\S5#8;")", {"5/8\""}},
        {R"(a\~b^Ic)", {"a b c"}},
        {R"(oben^Junten)", {"oben", "unten"}},
        {R"(\\ \{ \})", {R"(\ { })"}},
        {R"({\fArial|b1|i0|c0|p34;fett} {\H2.5x;groß}\H3.5;x)", {"fett großx"}},
        {R"(\W0.8;schmal \Q15;schräg \T1.2;weit)", {"schmal schräg weit"}},
        {R"(\A1;\C1;rot\c16711680; blau)", {"rot blau"}},
        {R"(\LUnter\l \OÜber\o \KDurch\k)", {"Unter Über Durch"}},
        {R"(\pxi-3,l3,t4;Absatz)", {"Absatz"}},
        {R"({\C3;grün}und{\fTimes New Roman|b0;Times})", {"grünundTimes"}},
        {R"(\C1rot;)", {"rot;"}},  // a value without its own ";" ends where the number does
        {R"(\C1rot)", {R"(\C1rot)"}},  // a code no ";" ends is text
    };
    std::string body = "b = doc.blocks.new('T')\n";
    for (size_t k = 0; k < cases.size(); ++k) {
        const std::string y = std::to_string(-20 * int(k));
        for (const char* layout : {"msp", "b"})
            body += std::string(layout) + ".add_mtext(r'''" + cases[k].content + "''', dxfattribs={'insert': (0, " + y +
                    "), 'char_height': 2.5})\n";
    }
    const std::string file = path("mtext.dxf");
    ASSERT_TRUE(write_ezdxf_files({{file, body + block_references}}));
    ASSERT_TRUE(import(file));
    const std::vector<int32_t> texts = added(kind_flowing_text);
    ASSERT_EQ(texts.size(), 4 * cases.size());
    const char* const where[] = {"in the model", "in a plain block", "in a turned block", "in a mirrored block"};
    for (size_t k = 0; k < texts.size(); ++k) {
        const Case& c = cases[k % cases.size()];
        SCOPED_TRACE(std::string(c.content) + " " + where[k / cases.size()]);
        EXPECT_EQ(lines_of(texts[k]), c.lines);
    }
}

TEST_F(DxfTextCases, EveryTextAlignmentBackwardUpsideDownAndNarrowSitsInTheBoxAnIndependentReaderGivesIt) {
    NEED_EZDXF();
    // "HUND": its letters are as wide as the text is high in the sans face
    // the import sets it in, as ezdxf's font without metrics takes every
    // letter; so its box and ezdxf's agree to far less than a letter.
    struct Alignment {
        const char* what;
        int h, v;  // codes 72 and 73
    };
    const Alignment alignments[] = {
        {"left", 0, 0},          {"centred", 1, 0},        {"right", 2, 0},          {"aligned", 3, 0},
        {"middle", 4, 0},        {"fit", 5, 0},            {"bottom left", 0, 1},    {"bottom centre", 1, 1},
        {"bottom right", 2, 1},  {"middle left", 0, 2},    {"middle centre", 1, 2},  {"middle right", 2, 2},
        {"top left", 0, 3},      {"top centre", 1, 3},     {"top right", 2, 3},
    };
    struct Case {
        std::string what;
        int h, v, flags;
        double width;
    };
    std::vector<Case> cases;
    for (const Alignment& a : alignments)
        for (int flags : {0, 2, 4, 6})
            for (double width : {1.0, 0.75})
                cases.push_back({std::string(a.what) + (flags & 2 ? ", backward" : "") +
                                     (flags & 4 ? ", upside down" : "") + (width != 1 ? ", narrow" : ""),
                                 a.h, a.v, flags, width});
    std::string body =
        "import math\n"
        "b = doc.blocks.new('T')\n"
        "def text(layout, x, y, h, v, flags, width):\n"
        "    at = {'height': 2.5, 'rotation': 15, 'width': width, 'text_generation_flag': flags,\n"
        "          'halign': h, 'valign': v, 'insert': (x, y), 'align_point': (x, y)}\n"
        "    if h in (3, 5):\n"
        "        at['align_point'] = (x + 12 * math.cos(math.radians(15)), y + 12 * math.sin(math.radians(15)))\n"
        "    layout.add_text('HUND', dxfattribs=at)\n";
    for (size_t k = 0; k < cases.size(); ++k) {
        const Case& c = cases[k];
        for (const char* layout : {"msp", "b"})
            body += "text(" + std::string(layout) + ", " + std::to_string(30 * int(k % 10)) + ", " +
                    std::to_string(-20 * int(k / 10)) + ", " + std::to_string(c.h) + ", " + std::to_string(c.v) + ", " +
                    std::to_string(c.flags) + ", " + std::to_string(c.width) + ")\n";
    }
    const std::string file = path("text.dxf");
    ASSERT_TRUE(write_ezdxf_files({{file, body + block_references}}));
    // ezdxf's box of each text (its corners) and the width of one letter, in the order the import takes them
    std::istringstream boxes(run_ezdxf_script(
        "from ezdxf import disassemble\n"
        "doc = ezdxf.readfile(sys.argv[1])\n"
        "def box(e):\n"
        "    v = list(disassemble.make_primitive(e).vertices())[:4]\n"
        "    print(' '.join(repr(c) for p in v for c in (p.x, p.y)), repr(v[0].distance(v[1]) / 4))\n"
        "for e in doc.modelspace():\n"
        "    for t in (e.virtual_entities() if e.dxftype() == 'INSERT' else [e]): box(t)\n",
        {to_qstring(file)}));
    ASSERT_TRUE(import(file));
    const std::vector<int32_t> texts = added(kind_flowing_text);
    ASSERT_EQ(texts.size(), 4 * cases.size());
    const char* const where[] = {"in the model", "in a plain block", "in a turned block", "in a mirrored block"};
    for (size_t k = 0; k < texts.size(); ++k) {
        SCOPED_TRACE(cases[k % cases.size()].what + " " + where[k / cases.size()]);
        std::vector<TPointD> want(4);
        double letter = 0;
        for (TPointD& p : want) boxes >> p.x >> p.y;
        boxes >> letter;
        ASSERT_TRUE(boxes) << "ezdxf's box";
        ASSERT_GT(letter, 1);
        EXPECT_EQ(lines_of(texts[k]), std::vector<std::string>{"HUND"});
        // every corner within a letter of ezdxf's, the middle within half a
        // letter (the program's line box sits on the base line, ezdxf's
        // reaches below it by its descent)
        const std::vector<TPointD> got = corners_of(texts[k]);
        EXPECT_LT(corner_distance(got, want), letter);
        TPointD mid_got{0, 0}, mid_want{0, 0};
        for (int i = 0; i < 4; ++i) {
            mid_got = {mid_got.x + got[i].x / 4, mid_got.y + got[i].y / 4};
            mid_want = {mid_want.x + want[i].x / 4, mid_want.y + want[i].y / 4};
        }
        EXPECT_LT(std::hypot(mid_got.x - mid_want.x, mid_got.y - mid_want.y), letter / 2);
    }
    std::string rest;
    EXPECT_FALSE(boxes >> rest) << rest;
}

}  // namespace
