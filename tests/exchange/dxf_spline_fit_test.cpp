// DXF splines the import cannot take as they are, and curves that turn
// sharply within one knot span: a spline whose knots do not fit its control
// points (falling, all equal, too few), whose weight is 0, which has too
// few points for its degree or a degree beyond the highest evaluated, is
// left out and counted in the import's message, also inside a block placed
// twice; the highest degree comes in. A spline with a cusp or a sharp turn
// inside one span is drawn within 0.1 % of its curve both ways: every drawn
// point near the curve and every point of the curve near the drawing, the
// curve evaluated here by de Boor's algorithm. A curve of more spans than
// an object holds goes on in the next object.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <string>
#include <vector>

#include "exchange/cad_import.h"
#include "exchange_test_support.h"
#include "model/geometry/curves.h"
#include "model/store/accessors.h"

using namespace zk;
using namespace zk::test;

namespace {

struct Spline {
    int degree = 3;
    std::vector<double> knots;
    std::vector<TPointD> points;
    std::vector<double> weights;  // none: all 1
};

// The SPLINE entity as a DXF file writes it.
std::string spline_entity(const Spline& s) {
    std::string out = "0\nSPLINE\n8\n0\n70\n" + std::to_string(s.weights.empty() ? 8 : 12) + "\n71\n" +
                      std::to_string(s.degree) + "\n72\n" + std::to_string(s.knots.size()) + "\n73\n" +
                      std::to_string(s.points.size()) + "\n74\n0\n";
    for (double k : s.knots) out += "40\n" + std::to_string(k) + "\n";
    for (size_t i = 0; i < s.points.size(); ++i) {
        out += "10\n" + std::to_string(s.points[i].x) + "\n20\n" + std::to_string(s.points[i].y) + "\n30\n0\n";
        if (!s.weights.empty()) out += "41\n" + std::to_string(s.weights[i]) + "\n";
    }
    return out;
}

const char* const line_entity = "0\nLINE\n8\n0\n10\n0\n20\n0\n11\n40\n21\n30\n";

std::vector<double> clamped_knots(size_t points, int degree) {
    std::vector<double> k(size_t(degree) + 1, 0.0);
    for (size_t i = 1; i + size_t(degree) < points; ++i) k.push_back(double(i));
    k.insert(k.end(), size_t(degree) + 1, double(points - size_t(degree)));
    return k;
}

std::vector<TPointD> wave(size_t n) {
    std::vector<TPointD> out;
    for (size_t i = 0; i < n; ++i) out.push_back({double(i) * 3, 10 * std::sin(double(i) * 0.8)});
    return out;
}

// The point at t of the curve by de Boor's algorithm on weighted points.
TPointD de_boor(const Spline& s, double t) {
    const size_t p = size_t(s.degree), n = s.points.size() - 1;
    const std::vector<double>& u = s.knots;
    size_t k = p;
    while (k < n && !(t < u[k + 1])) ++k;
    struct Weighted {
        double x, y, w;
    };
    std::vector<Weighted> d(p + 1);
    for (size_t j = 0; j <= p; ++j) {
        const TPointD& q = s.points[j + k - p];
        const double w = s.weights.empty() ? 1 : s.weights[j + k - p];
        d[j] = {q.x * w, q.y * w, w};
    }
    for (size_t r = 1; r <= p; ++r)
        for (size_t j = p; j >= r; --j) {
            const double a = (t - u[j + k - p]) / (u[j + 1 + k - r] - u[j + k - p]);
            d[j] = {(1 - a) * d[j - 1].x + a * d[j].x, (1 - a) * d[j - 1].y + a * d[j].y,
                    (1 - a) * d[j - 1].w + a * d[j].w};
        }
    return {d[p].x / d[p].w, d[p].y / d[p].w};
}

double segment_distance(TPointD p, TPointD a, TPointD b) {
    const double dx = b.x - a.x, dy = b.y - a.y, l2 = dx * dx + dy * dy;
    const double t = l2 > 0 ? std::clamp(((p.x - a.x) * dx + (p.y - a.y) * dy) / l2, 0.0, 1.0) : 0;
    return std::hypot(p.x - a.x - t * dx, p.y - a.y - t * dy);
}

double distance(TPointD p, const std::vector<TPointD>& line) {
    double best = 1e300;
    for (size_t i = 1; i < line.size(); ++i) best = std::min(best, segment_distance(p, line[i - 1], line[i]));
    return best;
}

class DxfSplineFit : public CadReadingTest {
protected:
    std::string write(const std::string& name, const std::string& blocks, const std::string& entities) {
        const std::string file = path(name);
        std::ofstream out(file);
        if (!blocks.empty()) out << "0\nSECTION\n2\nBLOCKS\n" << blocks << "0\nENDSEC\n";
        out << "0\nSECTION\n2\nENTITIES\n" << entities << "0\nENDSEC\n0\nEOF\n";
        return file;
    }
    // The drawing of the spline objects the last import added, in the
    // file's frame: the renderer's curve over each one's points, at the
    // finest steps it takes.
    std::vector<std::vector<TPointD>> drawn() const {
        std::vector<std::vector<TPointD>> out;
        for (int32_t p : added(kind_spline)) {
            const int n = load_polygon_to_point_buffer(p);
            if (!compute_bspline_curve(n, 3, bspline_step_count(n, true), false)) continue;
            std::vector<TPointD> line;
            for (int32_t i = 1; i <= state.curve.curve_point_count; ++i)
                line.push_back({state.curve.curve_points_x[size_t(i)], -state.curve.curve_points_y[size_t(i)]});
            out.push_back(std::move(line));
        }
        return out;
    }
};

TEST_F(DxfSplineFit, ASplineItsOwnDataDoNotMakeIsLeftOutAndCountedInTheMessage) {
    const std::string damaged = "1 beschädigtes Objekt (fehlende oder widersprüchliche Angaben) wurde nicht importiert.";
    const std::string unshown = "1 Objekt, das sich nicht darstellen lässt, wurde nicht importiert.";
    const std::vector<TPointD> five = wave(5);
    struct Case {
        const char* what;
        Spline spline;
        std::string message;  // empty: the spline comes in, as one object
    };
    const Case cases[] = {
        {"knots as they should be", {3, clamped_knots(5, 3), five, {}}, ""},
        {"falling knots", {3, {0, 0, 0, 0, 2, 1, 1, 1, 1}, five, {}}, damaged},
        {"all knots equal", {3, std::vector<double>(9, 0.0), five, {}}, damaged},
        {"one knot too few", {3, {0, 0, 0, 0, 1, 2, 2, 2}, five, {}}, damaged},
        {"one knot too many", {3, {0, 0, 0, 0, 1, 1, 2, 2, 2, 2}, five, {}}, damaged},
        {"a weight of 0", {3, clamped_knots(5, 3), five, {1, 1, 0, 1, 1}}, damaged},
        {"too few points for the degree", {5, clamped_knots(5, 4), five, {}}, damaged},
        {"the highest degree", {64, clamped_knots(70, 64), wave(70), {}}, ""},
        {"one degree beyond", {65, clamped_knots(70, 65), wave(70), {}}, unshown},
        {"a hundred degrees beyond", {164, clamped_knots(170, 164), wave(170), {}}, unshown},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fresh_drawing();
        const std::string file = write("spline.dxf", "", std::string(line_entity) + spline_entity(c.spline));
        ASSERT_TRUE(import_cad_file(file));
        const std::vector<std::string> told =
            c.message.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.message};
        EXPECT_EQ(take_shown_messages(), told);
        before = 0;
        EXPECT_EQ(added(kind_line).size(), 1u);
        EXPECT_EQ(added(kind_spline).size(), c.message.empty() ? 1u : 0u);
    }
    // In a block placed twice, it is told twice; the command after it
    // takes a whole spline without a word.
    fresh_drawing();
    const std::string in_block = write(
        "block.dxf",
        "0\nBLOCK\n8\n0\n2\nK\n70\n0\n10\n0\n20\n0\n" + spline_entity(cases[2].spline) + line_entity + "0\nENDBLK\n",
        "0\nINSERT\n8\n0\n2\nK\n10\n0\n20\n0\n0\nINSERT\n8\n0\n2\nK\n10\n50\n20\n0\n41\n2\n42\n3\n");
    ASSERT_TRUE(import_cad_file(in_block));
    EXPECT_EQ(take_shown_messages(),
              std::vector<std::string>{
                  "2 beschädigte Objekte (fehlende oder widersprüchliche Angaben) wurden nicht importiert."});
    fresh_drawing();
    ASSERT_TRUE(import_cad_file(write("whole.dxf", "", spline_entity(cases[0].spline))));
    EXPECT_TRUE(take_shown_messages().empty());
}

TEST_F(DxfSplineFit, ACurveThatTurnsSharplyWithinOneSpanIsDrawnAlongItBothWays) {
    const Spline cases[] = {
        // a cusp halfway along the only span
        {3, clamped_knots(4, 3), {{0, 0}, {10, 10}, {0, 10}, {10, 0}}, {}},
        // a turn sharper than the cusp's neighbours, in the middle span of three
        {3, clamped_knots(6, 3), {{0, 0}, {8, 0}, {20, 12}, {4, 12}, {16, 0}, {24, 0}}, {}},
        // a cusp in a span of uneven length, between a short and a long one
        {3, {0, 0, 0, 0, 0.1, 0.3, 1, 1, 1, 1}, {{0, 0}, {2, 4}, {12, 12}, {2, 12}, {12, 2}, {20, 6}}, {}},
        // a weight that pulls the curve into a sharp apex
        {2, clamped_knots(3, 2), {{0, 0}, {10, 20}, {20, 0}}, {1, 60, 1}},
        // a loop within one span of degree 5
        {5, clamped_knots(6, 5), {{0, 0}, {30, 10}, {-10, 20}, {-10, 0}, {30, 10}, {20, 0}}, {}},
    };
    for (size_t c = 0; c < std::size(cases); ++c) {
        SCOPED_TRACE("case " + std::to_string(c));
        const Spline& s = cases[c];
        fresh_drawing();
        ASSERT_TRUE(import(write("turn.dxf", "", spline_entity(s))));
        const std::vector<std::vector<TPointD>> lines = drawn();
        ASSERT_EQ(lines.size(), 1u);
        const std::vector<TPointD>& ours = lines[0];
        std::vector<TPointD> curve;
        const double first = s.knots[size_t(s.degree)], last = s.knots[s.points.size()];
        constexpr int steps = 4000;
        for (int i = 0; i <= steps; ++i) curve.push_back(de_boor(s, first + (last - first) * i / steps));
        double x0 = 1e300, y0 = 1e300, x1 = -1e300, y1 = -1e300;
        for (const TPointD& p : curve) {
            x0 = std::min(x0, p.x);
            x1 = std::max(x1, p.x);
            y0 = std::min(y0, p.y);
            y1 = std::max(y1, p.y);
        }
        const double tolerance = 1e-3 * std::max(x1 - x0, y1 - y0);
        double drawn_off = 0, curve_off = 0;
        for (const TPointD& p : ours) drawn_off = std::max(drawn_off, distance(p, curve));
        for (int i = 0; i <= steps; i += 4) curve_off = std::max(curve_off, distance(curve[size_t(i)], ours));
        EXPECT_LE(drawn_off, tolerance) << "a drawn point away from the curve";
        EXPECT_LE(curve_off, tolerance) << "a point of the curve away from the drawing";
    }
}

// A curve of as many spans as an object holds comes in as one object; one
// span more goes on in a second object that starts where the first ends.
// Both run from the curve's start to its end.
TEST_F(DxfSplineFit, ACurveOfOneSpanMoreThanAnObjectHoldsGoesOnInASecondObject) {
    const struct {
        size_t spans;
        size_t objects;
    } cases[] = {{8192, 1}, {8193, 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.spans) + " spans");
        // Degree 2: each span is one quadratic arc, which the fit takes as it is.
        Spline s{2, clamped_knots(c.spans + 2, 2), {}, {}};
        for (size_t i = 0; i < c.spans + 2; ++i) s.points.push_back({double(i), 40 * std::sin(double(i) * 0.002)});
        fresh_drawing();
        ASSERT_TRUE(import(write("lang.dxf", "", spline_entity(s))));
        const std::vector<std::vector<TPointD>> lines = drawn();
        ASSERT_EQ(lines.size(), c.objects);
        // An object's ends are points of the curve (a span is one unit long).
        const auto near = [](TPointD p, TPointD q) { return std::hypot(p.x - q.x, p.y - q.y) <= 1e-3; };
        EXPECT_TRUE(near(lines.front().front(), de_boor(s, 0))) << "the curve's start";
        EXPECT_TRUE(near(lines.back().back(), de_boor(s, double(c.spans)))) << "the curve's end";
        if (c.objects == 2) {
            EXPECT_TRUE(near(lines[0].back(), de_boor(s, 8192))) << "the first object ends after 8,192 spans";
            EXPECT_TRUE(near(lines[1].front(), de_boor(s, 8192))) << "the second starts there";
        }
    }
}

}  // namespace
