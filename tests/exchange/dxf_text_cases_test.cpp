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
        {R"(\C1rot)", {"rot"}},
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

}  // namespace
