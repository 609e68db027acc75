// A solid DXF hatch whose boundary paths carry no "external" or "outermost"
// flag, as many writers leave them: the hatch style still decides which
// islands stay empty, judged by how the paths lie in each other. The area is
// read off the picture the renderer paints.

#include <gtest/gtest.h>

#include <QFile>
#include <QImage>

#include "exchange_test_support.h"
#include "render/picture_export.h"

using namespace zk;
using namespace zk::test;

namespace {

struct Square {
    double x, y, side;
};

// A boundary path of the square: an edge path of four lines (flags 0) or a
// closed polyline path (flags 2, the polyline bit alone).
std::string path_of(const Square& s, bool polyline) {
    const double xs[4] = {s.x, s.x + s.side, s.x + s.side, s.x};
    const double ys[4] = {s.y, s.y, s.y + s.side, s.y + s.side};
    const auto n = [](double v) { return std::to_string(v) + "\n"; };
    std::string out;
    if (polyline) {
        out = "92\n2\n72\n0\n73\n1\n93\n4\n";
        for (int i = 0; i < 4; ++i) out += "10\n" + n(xs[i]) + "20\n" + n(ys[i]);
    } else {
        out = "92\n0\n93\n4\n";
        for (int i = 0; i < 4; ++i)
            out += "72\n1\n10\n" + n(xs[i]) + "20\n" + n(ys[i]) + "11\n" + n(xs[(i + 1) % 4]) + "21\n" +
                   n(ys[(i + 1) % 4]);
    }
    return out + "97\n0\n";
}

// A red solid hatch of the squares in this order; extrusion (0, 0, -1)
// when mirrored.
std::string hatch_dxf(const std::vector<Square>& squares, int style, bool polyline, bool mirrored) {
    std::string s = "0\nSECTION\n2\nENTITIES\n0\nHATCH\n8\n0\n62\n1\n10\n0\n20\n0\n30\n0\n210\n0\n220\n0\n230\n";
    s += mirrored ? "-1\n" : "1\n";
    s += "2\nSOLID\n70\n1\n71\n0\n91\n" + std::to_string(squares.size()) + "\n";
    for (const Square& q : squares) s += path_of(q, polyline);
    s += "75\n" + std::to_string(style) + "\n76\n1\n98\n0\n0\nENDSEC\n0\nEOF\n";
    return s;
}

bool reddish(QRgb c) { return qRed(c) > 160 && qGreen(c) < 110 && qBlue(c) < 110; }

class DxfHatchIslands : public CadReadingTest {};

// The square of 30 with an island of 20 and an island of 10 within it.
// The areas by hand: nested (style 0) fills the outline and the innermost
// island, 900 - 400 + 100 = 600; outermost (style 1) keeps the outline and
// the island right inside it, 900 - 400 = 500; ignoring islands (style 2)
// fills the outline whole, 900.
TEST_F(DxfHatchIslands, UnflaggedPathsFillAsTheHatchStyleSays) {
    const Square outer{0, 0, 30}, island{5, 5, 20}, inner{10, 10, 10};
    struct Case {
        int style;
        bool polyline, mirrored, innermost_first;
        double area;
    };
    const Case cases[] = {
        {0, false, false, false, 600}, {1, false, false, false, 500}, {2, false, false, false, 900},
        {0, true, false, false, 600},  {1, true, false, false, 500},  {2, true, false, false, 900},
        // the paths listed from the innermost out; the hatch's plane mirrored
        {1, false, false, true, 500},  {2, true, false, true, 900},   {1, true, true, false, 500},
        {2, false, true, true, 900},
    };
    // Ten pixels to the file's unit, the view round (-50..50, -50..50).
    ViewTransform view;
    view.zoom = 0.1;
    view.origin_x = -50;
    view.origin_y = -50;
    for (const Case& c : cases) {
        SCOPED_TRACE("style " + std::to_string(c.style) + (c.polyline ? ", polyline paths" : ", edge paths") +
                     (c.mirrored ? ", mirrored" : "") + (c.innermost_first ? ", innermost first" : ""));
        std::vector<Square> squares{outer, island, inner};
        if (c.innermost_first) std::reverse(squares.begin(), squares.end());
        const std::string file = path("unflagged.dxf");
        {
            QFile f(to_qstring(file));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(QByteArray::fromStdString(hatch_dxf(squares, c.style, c.polyline, c.mirrored)));
        }
        fresh_drawing();
        ASSERT_TRUE(import(file));
        EXPECT_TRUE(take_shown_messages().empty());
        const QImage picture = render_drawing_to_bitmap(view, 1000, 1000);
        ASSERT_FALSE(picture.isNull());
        int red = 0, left = INT32_MAX, right = -1;
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x)
                if (reddish(picture.pixel(x, y))) {
                    ++red;
                    left = std::min(left, x);
                    right = std::max(right, x);
                }
        EXPECT_NEAR(right - left, 300, 3) << "the outline of 30 is filled";
        // A pixel is a hundredth of a square unit; the outlines (240 units
        // long) may take a pixel's width more or less, 24 square units.
        EXPECT_NEAR(red / 100.0, c.area, 24);
    }
}

}  // namespace
