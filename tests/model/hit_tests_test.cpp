/*
 * Checks which pixels hit an object and how well. The lower tests call the segment and polygon
 * geometry directly; the others build an object with the pick fixtures and ask either
 * test_object_at_point, which works in view pixels and reports scores to a PickSink, or
 * hit_test_object, which answers yes or no in absolute pixels. The pick radius is 5 pixels
 * throughout. View, point buffer and services are global, so tests that change the view or build
 * several objects have to mind the order of these steps.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "model/geometry/hit_tests.h"
#include "model/store/accessors.h"
#include "pick_fixtures.h"
#include "view_lines.h"

using namespace zk;

namespace {

// Collects every hit a per-kind test reports.
class Recorder : public PickSink {
public:
    // Only stores the score; choosing among several is left to best().
    bool hit(double score) override {
        scores.push_back(score);
        return false;
    }
    std::vector<double> scores;
    // The lowest score wins. With nothing recorded this gives 1e9, so score_at asks for an empty
    // list first.
    double best() const {
        double b = 1e9;
        for (double s : scores) b = std::min(b, s);
        return b;
    }
};

class HitTests : public test::PickFixture {
protected:
    // The best score of the object at a view pixel, or -1 when it is not hit.
    static double score_at(int32_t p, int32_t x, int32_t y) {
        // A fresh recorder for each call keeps earlier scores out. Distances are not negative, so
        // -1 cannot be mistaken for a hit.
        Recorder r;
        test_object_at_point(current_view(), p, x, y, r);
        return r.scores.empty() ? -1 : r.best();
    }
    // The four corners run round the square without repeating the first, so callers pass the count
    // 4 and the closing edge is implied.
    static void square_in_buffer(double x0, double y0, double size) {
        fill_buffer({{x0, y0}, {x0 + size, y0}, {x0 + size, y0 + size}, {x0, y0 + size}});
    }
};

TEST_F(HitTests, SegmentToleranceAndEnds) {
    struct Case {
        double x, y, x1, y1, x2, y2;
        bool hit;
        double distance;
    };
    // The distance is measured at right angles to the line, so (101, 0) scores 0 although it lies
    // past the end, and (30, 33) against the diagonal scores 3 / sqrt(2) = 2.121. Along the line
    // only one pixel beyond an end is allowed. For a segment of no length, (11, 14) gives 4, the
    // vertical part alone and not the direct distance of 4.12.
    const Case cases[] = {
        {50, 5, 0, 0, 100, 0, true, 5},      // exactly the radius away
        {50, 6, 0, 0, 100, 0, false, 0},     // one pixel further
        {101, 0, 0, 0, 100, 0, true, 0},     // one pixel beyond the end, on its extension
        {102, 0, 0, 0, 100, 0, false, 0},    // two pixels beyond
        {-1, 3, 0, 0, 100, 0, true, 3},      // one pixel before the start
        {3, 50, 0, 0, 0, 100, true, 3},      // vertical segment
        {30, 33, 0, 0, 60, 60, true, 2.121}, // slanted
        {11, 14, 10, 10, 10, 10, true, 4},   // a segment of no length: within a pixel of it
        {12, 10, 10, 10, 10, 10, false, 0},  // two pixels beside it
        {10, 16, 10, 10, 10, 10, false, 0},  // beyond the radius
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << "," << c.y << " to " << c.x1 << "," << c.y1 << "-" << c.x2 << ","
                                        << c.y2);
        EXPECT_EQ(is_point_near_segment(c.x, c.y, c.x1, c.y1, c.x2, c.y2), c.hit);
        // The distance is a side result of the call just made, so it must be read before the next
        // one. A miss leaves 10 there, not the measured distance: the point 6 pixels away also
        // gives 10.
        EXPECT_NEAR(hit_test_state.last_hit_distance, c.hit ? c.distance : 10, 0.01);
    }
}

TEST_F(HitTests, PolygonEdgesCountLikeTheWindowSystemsRegions) {
    square_in_buffer(0, 0, 10);
    struct Case {
        int32_t x, y;
        bool inside;
    };
    // Left and top edges belong to the polygon, right and bottom ones do not. A square from 0 to
    // 10 thus covers the pixels 0 to 9 each way, and two squares sharing an edge never both claim
    // it.
    const Case cases[] = {{5, 5, true},  {0, 5, true},   {5, 0, true},   {0, 0, true},  {9, 9, true},
                          {10, 5, false}, {5, 10, false}, {10, 10, false}, {-1, 5, false}, {5, -1, false}};
    for (const Case& c : cases)
        EXPECT_EQ(is_point_in_buffer_polygon(current_view(), 4, c.x, c.y), c.inside) << c.x << "," << c.y;
    // Fewer than three points enclose nothing.
    EXPECT_FALSE(is_point_in_buffer_polygon(current_view(), 2, 5, 0));
}

TEST_F(HitTests, PolygonTestUsesEvenOddAndTheView) {
    // A pentagram: its tips are inside, its centre is covered twice and so outside.
    point_buffer_clear();
    // Steps of 144 degrees skip a tip each time, so the edges cross and run round the centre
    // twice.
    for (int k = 0; k < 5; ++k) {
        // The first tip, at 90 degrees, is (50, 10), because y is subtracted; the point (50, 15)
        // tested below lies just inside it.
        const double a = (90 + 144 * k) * M_PI / 180;
        point_buffer_append(50 + 40 * std::cos(a), 50 - 40 * std::sin(a));
    }
    EXPECT_TRUE(is_point_in_buffer_polygon(current_view(), 5, 50, 15));
    EXPECT_FALSE(is_point_in_buffer_polygon(current_view(), 5, 50, 50));

    // Drawing units (100, 200)-(120, 220) at zoom 2 are the view pixels (0, 0)-(10, 10).
    state.view.zoom_factor = 2;
    state.view.view_origin = {100, 200};
    // Pixel 15 would be inside a square of 20 drawing units, but at zoom 2 the square is only 10
    // pixels wide, so the second check fails if the zoom is left out.
    square_in_buffer(100, 200, 20);
    EXPECT_TRUE(is_point_in_buffer_polygon(current_view(), 4, 5, 5));
    EXPECT_FALSE(is_point_in_buffer_polygon(current_view(), 4, 15, 5));
}

TEST_F(HitTests, PerKindJustInsideAndJustOutsideTheTolerance) {
    struct Case {
        std::string what;
        std::function<int32_t()> make;
        int32_t x, y;
        double score;  // -1: not hit
    };
    // The score for a point inside an area, whatever its place there. An outline nearer than 2.5
    // pixels therefore beats a filled shape, and one further away loses to it.
    const double area = 2.5;  // half the radius
    // Outlines score their distance: (154, 100) is 54 from the centre of a circle of radius 50 and
    // scores 4, while 156 is 6 off and misses. Filled shapes give the area score inside and
    // nothing outside, so (152, 100) misses the filled circle though it is only 2 pixels off.
    // Angles run from the right over the top, hence (110, 90) lies in the quarter from 0 to 90. A
    // polyline that returns to its first point counts as an area, an open one only by its
    // segments.
    const std::vector<Case> cases = {
        {"line at the radius", [] { return line(0, 0, 100, 0); }, 50, 5, 5},
        {"line beyond", [] { return line(0, 0, 100, 0); }, 50, 6, -1},
        {"wall line", [] { return wall_line(0, 0, 100, 0); }, 50, 4, 4},
        {"hatch line", [] { return stamped(test::add_view_hatch_line(0, 0, 0, 100, 0)); }, 50, 3, 3},
        {"wall construction line: never", [] { return wall_aux_line(0, 0, 100, 0); }, 50, 0, -1},
        {"line variant: never", [] { return stamped(test::add_view_line_variant(0, 0, 0, 100, 0)); }, 50, 0, -1},
        {"circle outline near", [] { return arc(100, 100, 50, 50, 0, 360); }, 154, 100, 4},
        {"circle outline beyond", [] { return arc(100, 100, 50, 50, 0, 360); }, 156, 100, -1},
        {"circle outline inside", [] { return arc(100, 100, 50, 50, 0, 360); }, 100, 100, -1},
        {"filled circle inside", [] { return arc(100, 100, 50, 50, 0, 360, -1); }, 100, 100, area},
        {"filled circle outside", [] { return arc(100, 100, 50, 50, 0, 360, -1); }, 152, 100, -1},
        {"filled quarter: its sector", [] { return arc(100, 100, 50, 50, 0, 90, -1); }, 110, 90, area},
        {"filled quarter: not the rest", [] { return arc(100, 100, 50, 50, 0, 90, -1); }, 90, 110, -1},
        {"arc: its last piece", [] { return arc(100, 100, 50, 50, 0, 89); }, 102, 53, 3},
        {"filled polygon inside", [] { return polygon({{0, 0}, {100, 0}, {100, 100}, {0, 100}}, -1); }, 50, 50,
         area},
        {"filled polygon outside", [] { return polygon({{0, 0}, {100, 0}, {100, 100}, {0, 100}}, -1); }, 102, 50,
         -1},
        {"closed outline polygon inside",
         [] { return polygon({{0, 0}, {100, 0}, {100, 100}, {0, 100}, {0, 0}}); }, 50, 50, area},
        {"open polyline: not its closing triangle", [] { return polygon({{0, 0}, {100, 0}, {100, 100}}); }, 60,
         30, -1},
        {"open polyline: its segment", [] { return polygon({{0, 0}, {100, 0}, {100, 100}}); }, 103, 50, 3},
        {"two-point polyline", [] { return polygon({{0, 0}, {100, 0}}); }, 50, 3, 3},
        {"gradient: rectangular inner square",
         [] {
             // Four outer corners, then the four of the inner square. The pixel (50, 50) lies in
             // the inner one and counts as inside here, unlike in hit_test_object, which is
             // checked further down.
             return gradient({{0, 0}, {100, 0}, {100, 100}, {0, 100}, {25, 25}, {75, 25}, {75, 75}, {25, 75}}, 2);
         },
         50, 50, area},
        {"Bezier outline", [] { return bezier({0, 0}, {30, 0}, {70, 0}, {100, 0}); }, 50, 5, 5},
        {"Bezier outline beyond", [] { return bezier({0, 0}, {30, 0}, {70, 0}, {100, 0}); }, 50, 6, -1},
        {"filled Bezier", [] { return bezier({0, 0}, {0, 100}, {100, 100}, {100, 0}, -1); }, 50, 10, area},
        {"filled Bezier outside", [] { return bezier({0, 0}, {0, 100}, {100, 100}, {100, 0}, -1); }, 50, -3, -1},
        {"spline outline", [] { return spline({{0, 0}, {50, 0}, {100, 0}, {150, 0}}); }, 75, 4, 4},
        {"spline outline beyond", [] { return spline({{0, 0}, {50, 0}, {100, 0}, {150, 0}}); }, 75, 6, -1},
        {"rotated picture inside", [] { return picture({0, 0}, {100, 50}, {-50, 100}); }, 25, 75, area},
        {"rotated picture outside", [] { return picture({0, 0}, {100, 50}, {-50, 100}); }, 80, 10, -1},
        {"metafile inside", [] { return metafile({0, 0}, {100, 0}, {0, 50}); }, 99, 49, area},
        {"metafile outside", [] { return metafile({0, 0}, {100, 0}, {0, 50}); }, 100, 25, -1},
        {"length dimension", [] { return dimension(2, {0, 0}, {100, 0}, {0, 20}, {100, 20}); }, 50, 5, 5},
        {"dimension arrow leader", [] { return dimension(7, {0, 0}, {20, 0}, {50, 50}, {90, 50}); }, 30, 28,
         1.87},
        {"radius arrow", [] { return dimension(8, {0, 0}, {20, 0}, {50, 50}, {90, 50}); }, 35, 25, 0},
        {"height mark", [] { return dimension(12, {0, 0}, {0, 10}, {10, 10}, {60, 40}); }, 40, 13, 3},
        {"angle legs", [] { return dimension(10, {0, 0}, {10, 0}, {0, -10}, {50, 0}, {200, 200}); }, 225, 203, 3},
        {"angle second leg", [] { return dimension(10, {0, 0}, {10, 0}, {0, -10}, {50, 0}, {200, 200}); }, 202,
         170, 2},
        {"arc length arc", [] { return dimension(11, {50, 0}, {100, 0}, {0, -50}, {0, -100}); }, 71, -71, 0.5},
        {"group start: never", [] { return group_start("g", {0, 0, 100, 100}); }, 50, 50, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        test::reset_model();
        // The framework runs SetUp once per test, not per row, so each row repeats it to start
        // from the same empty model.
        SetUp();
        const int32_t p = c.make();
        ASSERT_GT(p, 0);
        const double s = score_at(p, c.x, c.y);
        // A miss is compared exactly. Hits get half a pixel of tolerance, which still keeps an
        // expected 0 apart from the -1 of a miss.
        if (c.score < 0)
            EXPECT_EQ(s, -1);
        else
            EXPECT_NEAR(s, c.score, 0.5);
    }
}

TEST_F(HitTests, AnArcShorterThanOneStepIsNotHitBeyondItsEnd) {
    // Radius 50 walks in steps of 5.7 degrees; the arc runs 2 degrees. At 20
    // pixels a unit the point at 5.7 degrees lies 65 pixels off the arc, the
    // point at 2.6 degrees just inside the circle 10 pixels beyond the sector.
    struct Case {
        const char* what;
        int8_t style;
        int32_t x, y;
        bool hit;
    };
    const Case cases[] = {
        {"outline: where a whole step would end", 1, 195, 100, false},
        {"outline: its end", 1, 199, 165, true},
        {"filled: beyond its end", -1, 198, 155, false},
        {"filled: inside", -1, 190, 190, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        test::reset_model();
        SetUp();
        const int32_t p = arc(100, 100, 50, 50, 0, 2, c.style);
        // Changed only once the arc stands, so its numbers are plain drawing units. View pixel 195
        // is then x = 140 + 195 * 0.05 = 149.75, and pixel 100 is y = 95, the point at 5.7 degrees
        // on the circle.
        state.view.zoom_factor = 0.05;
        state.view.view_origin = {140, 90};
        EXPECT_EQ(score_at(p, c.x, c.y) >= 0, c.hit);
        // The next row must build its arc in the plain view again.
        state.view.zoom_factor = 1;
        state.view.view_origin = {0, 0};
    }
}

TEST_F(HitTests, TextsAreHitInsideTheirTurnedBox) {
    for (float angle : {0.0f, 30.0f, 135.0f}) {
        SCOPED_TRACE(angle);
        test::reset_model();
        SetUp();
        const int32_t p = text("Zelkora", 200, 200, 10, angle);
        TTextCorners c;
        ASSERT_TRUE(get_text_corners(p, c));
        // Corners 0 and 2 lie opposite each other, so their midpoint is the centre of the box at
        // any angle.
        const double cx = (c[0].x + c[2].x) / 2, cy = (c[0].y + c[2].y) / 2;
        EXPECT_EQ(score_at(p, int32_t(std::lround(cx)), int32_t(std::lround(cy))), 2.5);
        // Beyond the far corner along the diagonal.
        const double fx = c[2].x + (c[2].x - c[0].x) * 0.2, fy = c[2].y + (c[2].y - c[0].y) * 0.2;
        EXPECT_EQ(score_at(p, int32_t(std::lround(fx)), int32_t(std::lround(fy))), -1);
    }
}

TEST_F(HitTests, GroupMarkersAndOtherKindsAreNeverHit) {
    group_start("g", {0, 0, 100, 100});
    const int32_t end = group_end();
    // The pixel is in the middle of the rectangle given to the group, so a marker that took part
    // in picking would show up here.
    EXPECT_EQ(score_at(end, 50, 50), -1);
    EXPECT_FALSE(hit_test_object(current_view(), 50, 50, end));
}

TEST_F(HitTests, EndlessGuideLinesAreCutToTheSurface) {
    services.surface_size = [] { return SurfaceSize{200, 100}; };
    // The two lines differ only in the last argument: with 60 the line is endless, with 55 it is a
    // guide line that keeps its stored ends.
    const int32_t endless = line(10, 50, 20, 50, 60);
    const int32_t guide = line(10, 50, 20, 50, 55);
    double x1 = 10, y1 = 50, x2 = 20, y2 = 50;
    // The four coordinates are passed by reference and come back changed. The checks use min and
    // max because the order of the new ends does not matter.
    clip_guide_line_to_view(current_view(), endless, x1, y1, x2, y2);
    EXPECT_EQ(std::min(x1, x2), 0);
    EXPECT_EQ(std::max(x1, x2), 200);
    EXPECT_EQ(state.render.guide_line_clipped, 1);
    EXPECT_EQ(state.render.endless_guide_line_flag, 1);
    // Found anywhere along the surface, not only between its stored ends.
    EXPECT_EQ(score_at(endless, 150, 52), 2);
    EXPECT_EQ(score_at(guide, 150, 52), -1);

    // Cleared by hand, so that a 1 left over from the endless line cannot be taken for a result of
    // the second call.
    state.render.guide_line_clipped = 0;
    x1 = 10, x2 = 20;
    clip_guide_line_to_view(current_view(), guide, x1, y1, x2, y2);
    EXPECT_EQ(x1, 10);
    EXPECT_EQ(x2, 20);
    EXPECT_EQ(state.render.guide_line_flag, 1);
    EXPECT_EQ(state.render.endless_guide_line_flag, 0);
    EXPECT_EQ(state.render.guide_line_clipped, 0);
}

TEST_F(HitTests, HitTestObjectIsStrictAndWorksInAbsolutePixels) {
    const int32_t l = line(0, 0, 100, 0);
    EXPECT_FALSE(hit_test_object(current_view(), 50, 5, l));  // the radius itself is not within it
    EXPECT_TRUE(hit_test_object(current_view(), 50, 4, l));
    const int32_t dim = dimension(2, {0, 200}, {100, 200}, {0, 220}, {100, 220});
    EXPECT_TRUE(hit_test_object(current_view(), 50, 205, dim));  // straight dimension lines: at most the radius
    // The pixel (40, 300) lies on the line of this height mark. In the table above
    // test_object_at_point hits the same kind near that line, but hit_test_object does not.
    const int32_t height = dimension(12, {0, 0}, {0, 10}, {10, 300}, {60, 330});
    EXPECT_FALSE(hit_test_object(current_view(), 40, 300, height));
    // A rectangular gradient is only tested with all its points here.
    const int32_t g = gradient({{0, 400}, {100, 400}, {100, 500}, {0, 500}, {25, 425}, {75, 425}, {75, 475}, {25, 475}},
                               2);
    // With all eight points in one even-odd polygon, a ray from (50, 450) to the right crosses the
    // inner edge at 75 and the outer one at 100, so the middle is outside. From (10, 410) it meets
    // only the outer edge.
    EXPECT_FALSE(hit_test_object(current_view(), 50, 450, g));
    EXPECT_TRUE(hit_test_object(current_view(), 10, 410, g));

    // Drawing (1000, 1000)-(1200, 1000) at zoom 2 lies at absolute pixels (500, 500)-(600, 500),
    // whatever the view origin.
    state.view.zoom_factor = 2;
    state.view.view_origin = {800, 900};
    // The fixture takes view pixels, so this line must be made after the view is set: 800 + 100 *
    // 2 = 1000. Absolute pixels divide by the zoom without taking off the origin, which gives 500.
    const int32_t far = line(100, 50, 200, 50);
    ASSERT_EQ(record_at<TLineData>(far)->x1, 1000);
    EXPECT_TRUE(hit_test_object(current_view(), 550, 503, far));
    EXPECT_FALSE(hit_test_object(current_view(), 450, 500, far));
    const int32_t box = polygon({{100, 100}, {200, 100}, {200, 200}, {100, 200}}, -1);  // drawing 1000..1200
    EXPECT_TRUE(hit_test_object(current_view(), 550, 600, box));
    EXPECT_FALSE(hit_test_object(current_view(), 650, 600, box));
}

TEST_F(HitTests, DimensionNumberBoxStartsADragOnlyOnTheCurrentLayer) {
    // The renderer's layout puts the number of this dimension into (40, -20)-(60, -8).
    services.dimension_number_box = [](uint8_t, TPointD, TPointD, TPointD, TPointD) {
        // The service hands the box over in the shared point buffer, here closed by repeating its
        // first corner.
        fill_buffer({{40, -20}, {60, -20}, {60, -8}, {40, -8}, {40, -20}});
        return true;
    };
    const int32_t d = dimension(3, {0, 0}, {100, 0}, {0, 20}, {100, 20});
    // One recorder serves all three calls, so its empty list at the end shows that none of them
    // reported a score.
    Recorder r;
    // The pixel is 15 away from the dimension line at y = 0, beyond the radius, so only the number
    // box can answer.
    EXPECT_EQ(test_object_at_point(current_view(), d, 50, -15, r), PickTestResult::number_box);
    state.tool.shift_held = 1;
    EXPECT_EQ(test_object_at_point(current_view(), d, 50, -15, r), PickTestResult::done);
    state.tool.shift_held = 0;
    move_to_layer(d, 2);
    EXPECT_EQ(test_object_at_point(current_view(), d, 50, -15, r), PickTestResult::done);
    EXPECT_TRUE(r.scores.empty());
    // hit_test_object never looks at the number.
    move_to_layer(d, 1);
    // The dimension is back on layer 1, so its layer cannot be the reason for this miss.
    EXPECT_FALSE(hit_test_object(current_view(), 50, -15, d));
}

}  // namespace
