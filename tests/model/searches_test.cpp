/*
 * Checks the searches that find an object near a point: pictures, metafiles, lines, the two sides
 * of a wall and wall construction lines. The fixture supplies a drawing and a view, and most
 * searches write a store position into a reference argument, with 0 for no hit. Results start at
 * -1, so an expected 0 also proves that the search wrote its answer. Among equally good hits the
 * object made later wins, which makes the order of creation part of each setup.
 */
#include <gtest/gtest.h>

#include "model/selection/searches.h"
#include "pick_fixtures.h"

using namespace zk;

namespace {

class Searches : public test::PickFixture {};

TEST_F(Searches, TheUpperOfStackedPicturesIsFound) {
    const int32_t big = picture({0, 0}, {200, 0}, {0, 200});
    const int32_t small = picture({40, 40}, {60, 40}, {40, 60});
    // The metafile is made last and covers (50, 50) too, yet the bitmap search must pass over it;
    // the metafile search in turn ignores the pictures.
    const int32_t meta = metafile({0, 0}, {100, 0}, {0, 100});
    int32_t result = -1;
    find_bitmap_at_point(current_view(), 50, 50, result);
    EXPECT_EQ(result, small);
    find_bitmap_at_point(current_view(), 150, 150, result);
    EXPECT_EQ(result, big);
    find_bitmap_at_point(current_view(), 250, 150, result);
    EXPECT_EQ(result, 0);
    // An undone object stays in the store but is dead, so the picture below it becomes the hit.
    undo_object(small);
    find_bitmap_at_point(current_view(), 50, 50, result);
    EXPECT_EQ(result, big);
    find_metafile_at_point(current_view(), 50, 50, result);
    EXPECT_EQ(result, meta);
    find_metafile_at_point(current_view(), 150, 50, result);
    EXPECT_EQ(result, 0);
}

TEST_F(Searches, NearestLine) {
    const int32_t far = line(0, 4, 100, 4);
    const int32_t near = wall_line(0, 2, 100, 2);
    const int32_t above = line(0, 2, 100, 2);
    int32_t result = -1;
    find_nearest_line(current_view(), 50, 0, result);
    EXPECT_EQ(result, above);  // equally near: the upper one
    find_nearest_line(current_view(), 50, 6, result);
    EXPECT_EQ(result, far);
    // The closest line is 16 units away here: there is a limit to the reach, and the nearest line
    // is not returned at any distance.
    find_nearest_line(current_view(), 50, 20, result);
    EXPECT_EQ(result, 0);
    // Only plain lines, never the skipped one.
    find_nearest_line_except(current_view(), 50, 0, result, above);
    EXPECT_EQ(result, far);
    // Only the line at y = 2 is left, 7 units away and out of reach.
    find_nearest_line_except(current_view(), 50, 9, result, far);
    EXPECT_EQ(result, 0);
    (void)near;

    // Endless guide lines are found anywhere across the surface.
    services.surface_size = [] { return SurfaceSize{400, 300}; };
    const int32_t guide = line(10, 200, 20, 200, 62);
    // The pick lies 330 units beyond the end of the drawn piece and 3 units beside its course, so
    // only the extended line can be hit.
    find_nearest_line(current_view(), 350, 203, result);
    EXPECT_EQ(result, guide);
}

TEST_F(Searches, WallLinePairs) {
    state.attributes.current_wall_thickness = 24;
    // One wall: two outline lines of one group running the same way.
    group_start("Wand");
    const int32_t side1 = wall_line(0, 0, 100, 0);
    const int32_t side2 = wall_line(0, 24, 100, 24);
    group_end();
    // A parallel line of another wall is never taken.
    group_start("Wand");
    const int32_t other = wall_line(0, 48, 100, 48);
    group_end();
    int32_t hit = -1, opposite = -1;
    // The opposite side comes before the hit in the argument list. At y = 2 the first side is 2
    // units away, and its partner lies one wall thickness further, at 24.
    find_wall_line_pair(current_view(), 50, 2, opposite, hit);
    EXPECT_EQ(hit, side1);
    EXPECT_EQ(opposite, side2);
    find_wall_line_pair(current_view(), 50, 25, opposite, hit);
    EXPECT_EQ(hit, side2);
    EXPECT_EQ(opposite, side1);
    // The line at 48 has a parallel neighbour exactly one thickness away, but in another group, so
    // the hit stands alone with 0 as its partner.
    find_wall_line_pair(current_view(), 50, 47, opposite, hit);
    EXPECT_EQ(hit, other);
    EXPECT_EQ(opposite, 0);
    find_wall_line_pair(current_view(), 50, 80, opposite, hit);
    EXPECT_EQ(hit, 0);
    EXPECT_EQ(opposite, 0);
}

TEST_F(Searches, WallLinesPairOnlyWhenTheyRunTheSameWayBesideEachOther) {
    struct Case {
        const char* what;
        TPointD a, b;
        bool paired;
    };
    // The limit is one degree: a rise of 1.5 over 100 is about 0.86 degrees and pairs, a rise of 2
    // is about 1.15 and does not. The line on the extension has the right direction but lies ahead
    // of the hit line, not beside it.
    const Case cases[] = {
        {"opposite direction", {100, 24}, {0, 24}, false},
        {"on the extension of the hit line", {200, 0.05}, {300, 0.05}, false},
        {"turned less than a degree", {0, 24}, {100, 25.5}, true},
        {"turned more than a degree", {0, 24}, {100, 26}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Lines from the previous case would still lie under the pick point, so the model is
        // emptied and the fixture set up again for each case.
        test::reset_model();
        SetUp();
        group_start();
        const int32_t hit_line = wall_line(0, 0, 100, 0);
        const int32_t second = wall_line(c.a.x, c.a.y, c.b.x, c.b.y);
        group_end();
        int32_t hit = -1, opposite = -1;
        find_wall_line_pair(current_view(), 50, 1, opposite, hit);
        EXPECT_EQ(hit, hit_line);
        EXPECT_EQ(opposite, c.paired ? second : 0);
    }
    // Directions either side of 0 degrees are a tenth of a degree apart:
    // 359.6 and 0.3 pair up.
    test::reset_model();
    SetUp();
    const double slope = std::tan(0.4 * M_PI / 180);  // 359.6: going down-right on the drawing, y growing
    // One line falls by 0.4 degrees and the other rises by 0.3. Their angles differ by 359.3 as
    // plain numbers but only by 0.7 around the circle, so the comparison has to wrap at 360.
    const int32_t hit_line = wall_line(0, 0, 1000, 1000 * slope);
    const int32_t second = wall_line(0, 50, 1000, 50 - 1000 * std::tan(0.3 * M_PI / 180));
    int32_t hit = -1, opposite = -1;
    find_wall_line_pair(current_view(), 500, int32_t(std::lround(500 * slope)), opposite, hit);
    EXPECT_EQ(hit, hit_line);
    EXPECT_EQ(opposite, second);
}

TEST_F(Searches, WallConstructionLinesNearPoints) {
    state.attributes.current_wall_thickness = 30;
    const int32_t passing = wall_aux_line(0, 100.01, 200, 100.01);
    const int32_t ending = wall_aux_line(100, 100, 100, 300);
    const int32_t elsewhere = wall_aux_line(500, 0, 500, 200);
    const int32_t other_layer = wall_aux_line(0, 400, 200, 400);
    move_to_layer(other_layer, 2);
    int32_t r1 = -1, r2 = -1, r3 = -1;
    // Three points are looked up in one call, each with its own result; the arguments after the
    // first name lines to be skipped.
    find_wall_aux_line_near_point(1, 0, 0, 0, 0, 0, 0, {100, 100}, {501, 100}, {100, 400}, r1, r2, r3);
    EXPECT_EQ(r1, ending);     // an end point beats a line passing 0.01 away
    EXPECT_EQ(r2, elsewhere);  // passing 1 unit away
    EXPECT_EQ(r3, 0);          // the line there is on another layer
    // Skipped and dead lines take no part.
    undo_object(elsewhere);
    find_wall_aux_line_near_point(1, ending, 0, 0, 0, 0, 0, {100, 100}, {501, 100}, {0, 0}, r1, r2, r3);
    EXPECT_EQ(r1, passing);
    EXPECT_EQ(r2, 0);
    EXPECT_EQ(r3, 0);
    // Near means closer than 2 units and within a third of the thickness.
    find_wall_aux_line_near_point(1, ending, 0, 0, 0, 0, 0, {50, 102.5}, {0, 0}, {0, 0}, r1, r2, r3);
    EXPECT_EQ(r1, 0);
    state.attributes.current_wall_thickness = 3;
    // A thickness of 3 lowers the limit to 1, so 1.49 misses and 0.89 hits.
    find_wall_aux_line_near_point(1, ending, 0, 0, 0, 0, 0, {50, 101.5}, {50, 100.9}, {0, 0}, r1, r2, r3);
    EXPECT_EQ(r1, 0);
    EXPECT_EQ(r2, passing);
}

TEST_F(Searches, SameWallPoint) {
    state.attributes.current_wall_thickness = 10;
    // Each axis is compared on its own with half the thickness, and the limit itself is excluded:
    // offsets of 4.9 and 4.9 match although the direct distance is about 6.9, while a single
    // offset of 5 fails.
    EXPECT_TRUE(is_same_wall_point(100, 100, 104.9, 95.1));
    EXPECT_FALSE(is_same_wall_point(100, 100, 105, 100));
    // A coordinate beyond 200000 in size matches nothing, not even itself; exactly 200000 is still
    // accepted, on the negative side too.
    EXPECT_FALSE(is_same_wall_point(200000.5, 0, 200000.5, 0));
    EXPECT_TRUE(is_same_wall_point(-200000, 0, -200000, 0));
}

}  // namespace
