/*
 * Tests the clipping of segments and polygons to a rectangle, the extension of a line across the
 * view and the coordinate limits for drawing. Small cases come from tables with worked results,
 * while polygon areas are compared with a second, independent clipper defined here. Most polygons
 * are loaded into the store's shared point buffer, clipped in place and read back from there, so
 * the model is reset before each test. Clipping reports the number of distinct vertices, whereas
 * store.point_count also includes the closing point.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "model/geometry/clipping.h"
#include "model/store/object_store.h"
#include "test_support.h"

using namespace zk;

namespace {

class ClippingTest : public ::testing::Test {
protected:
    void SetUp() override { test::reset_model(); }
};

TEST_F(ClippingTest, Outcodes) {
    // The code is a sum of bits: 1 for x below the minimum, 2 for x above the maximum, 4 for y
    // below the minimum, 8 for y above the maximum. So (11, 11) gives 2 + 8 = 10. Points on the
    // border, such as (0, 0) and (10, 10), count as inside.
    struct Case { double x, y; uint8_t code; };
    for (Case c : {Case{5, 5, 0}, Case{0, 0, 0}, Case{10, 10, 0}, Case{5, 11, 8}, Case{5, -1, 4}, Case{11, 5, 2},
                   Case{-1, 5, 1}, Case{11, 11, 10}, Case{-1, -1, 5}, Case{-1, 11, 9}, Case{11, -1, 6}}) {
        EXPECT_EQ(compute_clip_outcode(c.x, c.y, 0, 0, 10, 10), c.code) << c.x << "," << c.y;
    }
}

TEST_F(ClippingTest, SegmentClipTable) {
    struct Case {
        const char* what;
        double in[4];
        bool accepted;
        double out[4];
    };
    const Case cases[] = {
        {"inside", {1, 2, 8, 9}, true, {1, 2, 8, 9}},
        {"left of the rectangle", {-5, 1, -1, 9}, false, {}},
        {"inside to the right", {5, 5, 15, 5}, true, {5, 5, 10, 5}},
        {"through both sides", {-10, 5, 20, 5}, true, {0, 5, 10, 5}},
        {"through top and bottom", {5, -10, 5, 20}, true, {5, 0, 5, 10}},
        {"diagonal from corner to corner outside", {-5, -5, 15, 15}, true, {0, 0, 10, 10}},
        {"on an edge", {0, 2, 0, 8}, true, {0, 2, 0, 8}},
    };
    for (const Case& c : cases) {
        double x1 = c.in[0], y1 = c.in[1], x2 = c.in[2], y2 = c.in[3];
        // The ends are passed by reference on either side of the rectangle, the first before it
        // and the second after it, and are overwritten with the clipped segment.
        EXPECT_EQ(clip_segment_to_rect(x1, y1, 0, 0, 10, 10, x2, y2), c.accepted) << c.what;
        // After a rejection the ends may hold anything, so they are not compared.
        if (!c.accepted) continue;
        EXPECT_NEAR(x1, c.out[0], 1e-12) << c.what;
        EXPECT_NEAR(y1, c.out[1], 1e-12) << c.what;
        EXPECT_NEAR(x2, c.out[2], 1e-12) << c.what;
        EXPECT_NEAR(y2, c.out[3], 1e-12) << c.what;
    }
}

TEST_F(ClippingTest, SegmentPastACornerIsRejectedAfterMoving) {
    // The ends lie below and right of the rectangle; the line x + y = 25
    // passes outside its corner (10, 10).
    double x1 = 5, y1 = 20, x2 = 20, y2 = 5;
    EXPECT_FALSE(clip_segment_to_rect(x1, y1, 0, 0, 10, 10, x2, y2));
}

TEST_F(ClippingTest, SegmentWithNonFiniteEndsTerminates) {
    // Arithmetic on infinities can yield NaN, and comparisons with NaN are false, so a loop that
    // waits for both ends to be inside might never finish. Only the return matters here, not the
    // result.
    double x1 = -INFINITY, y1 = 5, x2 = INFINITY, y2 = NAN;
    (void)clip_segment_to_rect(x1, y1, 0, 0, 10, 10, x2, y2);
    SUCCEED();
}

TEST_F(ClippingTest, ExtendLineAcrossTheView) {
    struct Case {
        const char* what;
        double in[4];
        double out[4];
    };
    // The slanted line rises 1 in 2, so it meets x = 0 at y = 50 and x = 800 at y = 450. The
    // diagonal leaves the view through the corner (0, 0), which does not count, and at (600, 600),
    // so just one end is replaced. Where no crossing is found the ends stay as they were.
    const Case cases[] = {
        {"horizontal through the middle", {100, 300, 200, 300}, {0, 300, 800, 300}},
        {"vertical", {400, 100, 400, 120}, {400, 0, 400, 600}},
        {"slanted", {100, 100, 200, 150}, {0, 50, 800, 450}},
        {"along the top edge: no strict crossing", {100, 0, 200, 0}, {100, 0, 200, 0}},
        {"through a corner: not taken there", {100, 100, 200, 200}, {600, 600, 200, 200}},
        {"a point", {100, 100, 100, 100}, {100, 100, 100, 100}},
        {"outside the view", {900, 0, 1000, 50}, {900, 0, 1000, 50}},
    };
    for (const Case& c : cases) {
        double x1 = c.in[0], y1 = c.in[1], x2 = c.in[2], y2 = c.in[3];
        extend_line_to_rect(x1, y1, 0, 0, 800, 600, x2, y2);
        EXPECT_NEAR(x1, c.out[0], 1e-9) << c.what;
        EXPECT_NEAR(y1, c.out[1], 1e-9) << c.what;
        EXPECT_NEAR(x2, c.out[2], 1e-9) << c.what;
        EXPECT_NEAR(y2, c.out[3], 1e-9) << c.what;
    }
}

double shoelace(const std::vector<TPointD>& p) {
    double s = 0;
    for (size_t i = 0; i < p.size(); ++i) {
        const TPointD& a = p[i];
        // The index wraps round, so the outline need not be closed. A repeated first point adds
        // nothing to the sum.
        const TPointD& b = p[(i + 1) % p.size()];
        s += a.x * b.y - b.x * a.y;
    }
    // Dropping the sign makes clockwise and anticlockwise outlines comparable.
    return std::fabs(s) / 2;
}

// Sutherland-Hodgman, as an independent measure of the clipped area.
std::vector<TPointD> reference_clip(std::vector<TPointD> poly, double xmin, double ymin, double xmax, double ymax) {
    // Handles one side of the rectangle per call. It replaces poly with its result, so the next
    // side works on what the previous one left.
    auto clip_edge = [&](auto inside, auto cross) {
        std::vector<TPointD> out;
        for (size_t i = 0; i < poly.size(); ++i) {
            const TPointD a = poly[i], b = poly[(i + 1) % poly.size()];
            // An edge that enters adds the crossing and then its end, one that stays inside adds
            // its end, and one that leaves adds the crossing alone.
            if (inside(b)) {
                if (!inside(a)) out.push_back(cross(a, b));
                out.push_back(b);
            } else if (inside(a)) {
                out.push_back(cross(a, b));
            }
        }
        poly = out;
    };
    auto at_x = [](double x) {
        // Called only for edges whose ends lie on different sides, so b.x - a.x is never zero.
        // From (2, 2) to (14, 5) at x = 10 the result is y = 2 + 3 * 8 / 12 = 4.
        return [x](TPointD a, TPointD b) { return TPointD{x, a.y + (b.y - a.y) * (x - a.x) / (b.x - a.x)}; };
    };
    auto at_y = [](double y) {
        return [y](TPointD a, TPointD b) { return TPointD{a.x + (b.x - a.x) * (y - a.y) / (b.y - a.y), y}; };
    };
    clip_edge([&](TPointD p) { return p.x >= xmin; }, at_x(xmin));
    clip_edge([&](TPointD p) { return p.x <= xmax; }, at_x(xmax));
    clip_edge([&](TPointD p) { return p.y >= ymin; }, at_y(ymin));
    clip_edge([&](TPointD p) { return p.y <= ymax; }, at_y(ymax));
    return poly;
}

// Puts a polygon into the point buffer, closed by repeating its first point.
int load_closed(const std::vector<TPointD>& poly) {
    // The polygon must not be empty, since its first point is read again at the end. The result
    // counts the closing point, and store.point_count is left for the caller to set.
    int n = 0;
    for (const TPointD& p : poly) {
        store.point_buffer_x[size_t(n)] = p.x;
        store.point_buffer_y[size_t(n)] = p.y;
        ++n;
    }
    store.point_buffer_x[size_t(n)] = poly[0].x;
    store.point_buffer_y[size_t(n)] = poly[0].y;
    return n + 1;
}

// Given the vertex count from the clipper, this leaves out the closing point that follows in the
// buffer.
std::vector<TPointD> buffer_points(int count) {
    std::vector<TPointD> out;
    for (int i = 0; i < count; ++i) out.push_back({store.point_buffer_x[size_t(i)], store.point_buffer_y[size_t(i)]});
    return out;
}

TEST_F(ClippingTest, PolygonContainingTheRectangleGivesItsCorners) {
    int count = -1;
    ASSERT_TRUE(clip_buffer_polygon_to_rect(load_closed({{-5, -5}, {15, -5}, {15, 15}, {-5, 15}}), count, 0, 0, 10,
                                            10));
    ASSERT_EQ(count, 4);
    // Four vertices plus the closing point, which is why index 4 must repeat index 0 below.
    EXPECT_EQ(store.point_count, 5);
    std::vector<TPointD> got = buffer_points(count);
    // Looks for each corner anywhere in the list, since the starting corner is not part of the
    // contract tested here.
    for (TPointD corner : {TPointD{0, 0}, TPointD{10, 0}, TPointD{10, 10}, TPointD{0, 10}})
        EXPECT_NE(std::find(got.begin(), got.end(), corner), got.end()) << corner.x << "," << corner.y;
    EXPECT_EQ(store.point_buffer_x[4], store.point_buffer_x[0]);
    EXPECT_EQ(store.point_buffer_y[4], store.point_buffer_y[0]);
}

TEST_F(ClippingTest, PolygonOutsideOnOneSideGivesNoVertex) {
    int count = -1;
    // An empty result is still a success: the call returns true with count 0. The false return
    // belongs to results that do not fit the buffer.
    ASSERT_TRUE(clip_buffer_polygon_to_rect(load_closed({{20, 1}, {30, 1}, {30, 9}, {20, 9}}), count, 0, 0, 10, 10));
    EXPECT_EQ(count, 0);
    EXPECT_EQ(store.point_count, 1);
}

TEST_F(ClippingTest, PolygonInsideKeepsItsVertices) {
    int count = -1;
    ASSERT_TRUE(clip_buffer_polygon_to_rect(load_closed({{2, 2}, {8, 2}, {8, 8}, {2, 8}}), count, 0, 0, 10, 10));
    ASSERT_EQ(count, 4);
    const std::vector<TPointD> got = buffer_points(count);
    // The order is kept but the list starts at the end of the first edge, so (2, 2) moves from
    // first to last place.
    EXPECT_EQ(got, (std::vector<TPointD>{{8, 2}, {8, 8}, {2, 8}, {2, 2}}));
}

TEST_F(ClippingTest, ClippedAreasMatchAReferenceClipper) {
    struct Case {
        const char* what;
        std::vector<TPointD> poly;
    };
    const Case cases[] = {
        {"square over one corner", {{5, 5}, {15, 5}, {15, 15}, {5, 15}}},
        {"vertex on the clip edge", {{2, 2}, {10, 5}, {2, 8}}},
        {"apex beyond the clip edge", {{2, 2}, {14, 5}, {2, 8}}},
        {"turning around a corner", {{-5, 4}, {4, -5}, {6, 6}}},
        {"crossing the rectangle", {{-5, 4}, {15, 4}, {15, 6}, {-5, 6}}},
        {"around two corners", {{-3, -3}, {13, -1}, {5, 14}}},
        {"clockwise", {{5, 15}, {15, 15}, {15, 5}, {5, 5}}},
        {"concave", {{-2, -2}, {12, -2}, {12, 12}, {5, 3}, {-2, 12}}},
        {"edge along the clip edge", {{0, 2}, {0, 8}, {-6, 5}}},
    };
    for (const Case& c : cases) {
        int count = -1;
        ASSERT_TRUE(clip_buffer_polygon_to_rect(load_closed(c.poly), count, 0, 0, 10, 10)) << c.what;
        const std::vector<TPointD> got = buffer_points(count);
        // The area alone would not reveal a vertex that strayed outside without changing the sum,
        // so the bounds are checked separately.
        for (TPointD p : got) {
            EXPECT_GE(p.x, -1e-9) << c.what;
            EXPECT_LE(p.x, 10 + 1e-9) << c.what;
            EXPECT_GE(p.y, -1e-9) << c.what;
            EXPECT_LE(p.y, 10 + 1e-9) << c.what;
        }
        // Areas are compared and not vertex lists, because two correct clippers may start at
        // different points or add extra points along an edge.
        const double want = shoelace(reference_clip(c.poly, 0, 0, 10, 10));
        EXPECT_NEAR(got.empty() ? 0 : shoelace(got), want, 1e-9) << c.what;
    }
}

// A comb whose teeth cross the rectangle's top edge: two or more clipped
// vertices per tooth edge.
std::vector<TPointD> comb(int teeth) {
    std::vector<TPointD> poly;
    // A comb of 3000 teeth has 3000 * 2 + 3 = 6003 points. Clipping at y = 0 swaps each tip for
    // two crossings, so a tooth yields three points and the result has about 9000.
    for (int i = 0; i < teeth; ++i) {
        poly.push_back({double(i), 5});
        poly.push_back({i + 0.5, -5});
    }
    poly.push_back({double(teeth), 5});
    poly.push_back({double(teeth), 20});
    poly.push_back({0, 20});
    return poly;
}

TEST_F(ClippingTest, LongOutlinesAreNotCutShort) {
    const std::vector<TPointD> poly = comb(3000);
    std::vector<double> xs, ys;
    for (TPointD p : poly) {
        xs.push_back(p.x);
        ys.push_back(p.y);
    }
    xs.push_back(poly[0].x);
    ys.push_back(poly[0].y);
    // This variant takes plain arrays and returns a vector, so the length of its result is not
    // tied to the point buffer.
    const std::vector<TPointD> out = clip_polygon_to_rect(xs.data(), ys.data(), int(xs.size()), 0, 0, 3000, 10);
    EXPECT_GT(out.size(), 5000u);
    EXPECT_NEAR(shoelace(out), shoelace(reference_clip(poly, 0, 0, 3000, 10)), 1e-6);
}

TEST_F(ClippingTest, OutlineLargerThanThePointBufferIsRefused) {
    // Two points per tooth, three more and the closing one just fit into the buffer. The clipped
    // outline, at about three points per tooth, does not.
    const std::vector<TPointD> poly = comb(point_buffer_capacity / 2 - 2);
    const int n = load_closed(poly);
    ASSERT_LE(n, point_buffer_capacity);
    store.point_count = uint16_t(n);
    int count = -1;
    EXPECT_FALSE(clip_buffer_polygon_to_rect(n, count, 0, 0, 100000, 10));
    EXPECT_EQ(count, 0);
    // A refusal must come before the buffer is written: the count is 0, but the original outline
    // is still there for the caller.
    EXPECT_EQ(store.point_count, n);
    EXPECT_EQ(store.point_buffer_x[1], poly[1].x);
}

TEST_F(ClippingTest, GdiCoordinateRange) {
    // The accepted range is -32767 to 32766, one short of the signed 16-bit limits at either end.
    // One value outside it among the four is enough for a refusal.
    EXPECT_TRUE(check_gdi_coord_range(32766, -32767, 0, 100));
    EXPECT_FALSE(check_gdi_coord_range(32767, 0, 0, 0));
    EXPECT_FALSE(check_gdi_coord_range(0, -32768, 0, 0));
    EXPECT_FALSE(check_gdi_coord_range(0, 0, 0, 40000));
}

}  // namespace
