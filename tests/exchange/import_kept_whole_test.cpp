// What a DXF file holds that one object of the program cannot take comes in
// whole, in as many objects as it needs: a multi-line text broken into lines
// at its reference width and carried on in further flowing texts below it,
// a hatch boundary of more points than a polygon holds thinned, never cut.
// Every character of a text is there again after a save and an open.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include <QFile>

#include "exchange_test_support.h"
#include "files/drawing_reader.h"
#include "files/drawing_writer.h"

using namespace zk;
using namespace zk::test;

namespace {

class KeptWhole : public CadReadingTest {
protected:
    std::string write(const std::string& name, const std::string& text) {
        const std::string file = path(name);
        QFile f(to_qstring(file));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(text.data(), qint64(text.size()));
        return file;
    }
    // Every flowing text of the drawing in the order of the store, its lines
    // read one after the other, each ended by a line feed.
    static std::string text_of_drawing(std::vector<double>* tops = nullptr) {
        std::string all;
        for (int32_t p = 1; p <= store.object_count; ++p) {
            if (!is_object_live(p) || get_object_kind(p) != kind_flowing_text) continue;
            double x = 0, y = 0;
            int n = 0;
            EXPECT_TRUE(get_flowing_text_lines(p, x, y, n));
            for (int i = 1; i <= n; ++i) all += state.text.text_lines[size_t(i)] + "\n";
            if (tops) tops->push_back(y);
        }
        return all;
    }
    // A save in the program's own format and an open of what it wrote.
    static void save_and_open() {
        int failed = 0;
        const std::string bytes = encode_drawing(failed);
        EXPECT_EQ(failed, 0);
        fresh_drawing();
        take_shown_messages();
        EXPECT_TRUE(read_drawing_bytes(bytes));
        EXPECT_EQ(take_shown_messages(), std::vector<std::string>{});
    }
};

// Where two long texts part: the position and a few bytes of each from there.
std::string first_difference(const std::string& got, const std::string& expected) {
    size_t i = 0;
    while (i < got.size() && i < expected.size() && got[i] == expected[i]) ++i;
    return "at byte " + std::to_string(i) + " of " + std::to_string(got.size()) + " / " +
           std::to_string(expected.size()) + ": \"" + got.substr(i, 40) + "\" where \"" + expected.substr(i, 40) +
           "\" was expected";
}

// An MTEXT as CAD programs write it: its content in chunks of 250 bytes
// (code 3), the rest in code 1; height 2.5, the reference width given.
std::string mtext_file(const std::string& content, double width) {
    std::string out = "0\nSECTION\n2\nENTITIES\n0\nMTEXT\n8\n0\n10\n0\n20\n0\n30\n0\n40\n2.5\n41\n" +
                      std::to_string(width) + "\n71\n1\n";
    size_t at = 0;
    for (; content.size() - at > 250; at += 250) out += "3\n" + content.substr(at, 250) + "\n";
    out += "1\n" + content.substr(at) + "\n0\nENDSEC\n0\nEOF\n";
    return out;
}

TEST_F(KeptWhole, AnMtextOfManyLinesOrCharactersComesInWholeAndStaysAfterASave) {
    struct Case {
        const char* what;
        std::string content;  // as the file holds it
        std::string text;     // what the drawing reads: lines end in a line feed (each a paragraph), or
                              // without them, the lines read one after the other
        double width;
        size_t texts;  // flowing texts it fills
    };
    std::vector<Case> cases;
    {
        // 689 characters of one paragraph, umlauts among them, at a width of 60.
        std::string s;
        for (int i = 0; s.size() < 800; ++i)
            s += "Die Wände des Raums " + std::to_string(i) + " werden mit Gipskarton verkleidet, Fugen gespachtelt. ";
        std::string text;
        size_t chars = 0;
        for (size_t i = 0; chars < 689; ++chars) {
            const size_t n = utf8_sequence_length(static_cast<unsigned char>(s[i]));
            text += s.substr(i, n);
            i += n;
        }
        cases.push_back({"689 characters, width 60", text, text, 60, 1});
    }
    {
        std::string content, text;
        for (int i = 1; i <= 100000; ++i) {
            content += (i > 1 ? "\\PZeile " : "Zeile ") + std::to_string(i);
            text += "Zeile " + std::to_string(i) + "\n";
        }
        cases.push_back({"100,000 lines", content, text, 0, (100000 + 254) / 255});
    }
    {
        // 10 MB in one paragraph, words of a few letters, at a width of 100.
        std::string content;
        content.reserve(10'000'000);
        for (int i = 0; content.size() < 10'000'000; ++i) content += "Wort" + std::to_string(i % 1000) + " ";
        cases.push_back({"10 MB, width 100", content, content, 100, 0});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fresh_drawing();
        take_shown_messages();
        ASSERT_TRUE(import(write("text.dxf", mtext_file(c.content, c.width))));
        EXPECT_EQ(take_shown_messages(), std::vector<std::string>{});
        const std::vector<int32_t> texts = added(kind_flowing_text);
        if (c.texts > 0) EXPECT_EQ(texts.size(), c.texts);
        std::vector<double> tops;
        const auto read = [&c](std::vector<double>* tops_of_texts) {
            std::string t = text_of_drawing(tops_of_texts);
            if (c.text.find('\n') == std::string::npos) std::erase(t, '\n');
            return t;
        };
        const std::string got = read(&tops);
        EXPECT_TRUE(got == c.text) << first_difference(got, c.text);
        // Each text as wide as the reference width holds it (a blank may hang past it).
        for (int32_t p : texts) {
            TFlowingTextAttributes t;
            ASSERT_TRUE(get_flowing_text_attributes(p, t));
            if (c.width > 0) EXPECT_LE(t.box_width, c.width + 1);
            double x = 0, y = 0;
            int n = 0;
            ASSERT_TRUE(get_flowing_text_lines(p, x, y, n));
            EXPECT_LE(n, 255);
        }
        // Each further text begins where the one above it ends: 255 lines
        // of 2.5 × 1.38 below it (the view's y runs downwards).
        for (size_t k = 1; k < tops.size(); ++k) ASSERT_NEAR(tops[k] - tops[k - 1], 255 * 2.5 * 1.38, 1e-6) << k;

        save_and_open();
        const std::string again = read(nullptr);
        EXPECT_TRUE(again == c.text) << first_difference(again, c.text);
    }
}

// The 689 characters at a width of 60 take several lines, each filled up to
// the width: no line would take the next one's first word.
TEST_F(KeptWhole, AParagraphBreaksIntoLinesAtItsWidth) {
    std::string text;
    for (int i = 0; i < 12; ++i) text += "Gipskarton verkleidet, Fugen gespachtelt. ";
    ASSERT_TRUE(import(write("text.dxf", mtext_file(text, 60))));
    const std::vector<int32_t> texts = added(kind_flowing_text);
    ASSERT_EQ(texts.size(), 1u);
    double x = 0, y = 0;
    int n = 0;
    ASSERT_TRUE(get_flowing_text_lines(texts[0], x, y, n));
    EXPECT_GE(n, 6);
    TFlowingTextAttributes t;
    ASSERT_TRUE(get_flowing_text_attributes(texts[0], t));
    EXPECT_GT(t.box_width, 45);
    EXPECT_LE(t.box_width, 61);
    for (int i = 1; i < n; ++i) {
        const std::string& line = state.text.text_lines[size_t(i)];
        EXPECT_EQ(line.back(), ' ') << i;  // broken at a blank, which it keeps
        EXPECT_NE(line.back(), '\r') << i;  // and within its paragraph
    }
}

// A hatch whose edge is a spline of 10,000 control points, stepped into more
// points than a polygon holds: the fill keeps its area. ezdxf 0.18.1's even-
// odd area of this hatch is 213.3333331: path.from_hatch(), each path
// flattened to 0.001 and its area summed (213.33333306621705).
TEST_F(KeptWhole, AHatchBoundaryOfMorePointsThanAPolygonHoldsKeepsItsArea) {
    constexpr int n = 10000;
    std::string f = "0\nSECTION\n2\nENTITIES\n0\nHATCH\n100\nAcDbEntity\n8\n0\n100\nAcDbHatch\n10\n0\n20\n0\n30\n0\n"
                    "210\n0\n220\n0\n230\n1\n2\nSOLID\n70\n1\n71\n0\n91\n1\n92\n1\n93\n4\n"
                    "72\n4\n94\n3\n73\n0\n74\n0\n95\n" + std::to_string(n + 4) + "\n96\n" + std::to_string(n) + "\n";
    char number[40];
    const auto put = [&](int code, double v) {
        std::snprintf(number, sizeof number, "%.17g", v);
        f += std::to_string(code) + "\n" + number + "\n";
    };
    for (int i = 0; i < 4; ++i) put(40, 0);
    for (int i = 1; i < n - 3; ++i) put(40, double(i) / (n - 3));
    for (int i = 0; i < 4; ++i) put(40, 1);
    for (int i = 0; i < n; ++i) {
        const double t = double(i) / (n - 1);
        put(10, 20 * t);
        put(20, 10 + 2 * std::sin(2 * M_PI * 2000 * t) + 4 * t * (1 - t));
    }
    f += "72\n1\n10\n20\n20\n10\n11\n20\n21\n0\n72\n1\n10\n20\n20\n0\n11\n0\n21\n0\n72\n1\n10\n0\n20\n0\n11\n0\n21\n10\n"
         "97\n0\n75\n0\n76\n1\n98\n0\n0\nENDSEC\n0\nEOF\n";
    ASSERT_TRUE(import(write("hatch.dxf", f)));
    double area = 0;
    for (int32_t p : added(kind_polygon)) {
        const int k = load_polygon_to_point_buffer(p);
        double a = 0;
        for (int i = 0; i < k; ++i) {
            const int j = (i + 1) % k;
            a += store.point_buffer_x[size_t(i)] * store.point_buffer_y[size_t(j)] -
                 store.point_buffer_x[size_t(j)] * store.point_buffer_y[size_t(i)];
        }
        area += std::abs(a / 2);
    }
    EXPECT_NEAR(area, 213.3333331, 0.005 * 213.3333331);
}

}  // namespace
