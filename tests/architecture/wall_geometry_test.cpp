// The plane geometry of walls: faces from the clicked line and the wall
// side, crossings with a found flag, the closing of a wall end (mitre, long
// mitre cut off, open continuation) and the cutting of outlines by a body.

#include <gtest/gtest.h>

#include <cmath>
#include <optional>

#include "architecture/wall_geometry.h"

using namespace zk;
using namespace zk::arch;

namespace {

void expect_point(TPointD a, TPointD b, const char* what) {
    EXPECT_NEAR(a.x, b.x, 1e-9) << what;
    EXPECT_NEAR(a.y, b.y, 1e-9) << what;
}

// A wall of thickness 10 along the x axis up to (100, 0), and a second wall
// of the same thickness leaving that point turned back by `degrees`: the
// crossings of their faces, and the second wall's start and normal.
struct TurnedBack {
    std::optional<TPointD> i1, i2;
    TPointD p, n;
};
TurnedBack turned_back(double degrees) {
    const double a = degrees * 3.14159265358979323846 / 180;
    const TPointD dir{-std::cos(a), -std::sin(a)};
    const TPointD n{-dir.y, dir.x};
    const TPointD p{100, 0};
    return {line_crossing({0, 5}, {100, 5}, p + 5.0 * n, p + 5.0 * n + dir),
            line_crossing({0, -5}, {100, -5}, p - 5.0 * n, p - 5.0 * n + dir), p, n};
}

TEST(WallGeometryTest, TheWallSideSetsWhereTheFacesLie) {
    // Clicked left to right (y grows down the screen): right is below.
    const struct {
        WallSide side;
        double right, left, middle;
    } cases[] = {{WallSide::centred, 5, -5, 0}, {WallSide::right, 10, 0, 5}, {WallSide::left, 0, -10, -5}};
    for (const auto& c : cases) {
        const WallFaces f = wall_faces_of({0, 0}, {100, 0}, 5, c.side);
        expect_point(f.right.a, {0, c.right}, "right");
        expect_point(f.left.b, {100, c.left}, "left");
        expect_point(f.middle.a, {0, c.middle}, "middle");
    }
    // Upwards on the screen the right lies to the right.
    const WallFaces up = wall_faces_of({0, 0}, {0, -100}, 5, WallSide::centred);
    expect_point(up.right.a, {5, 0}, "up");
}

TEST(WallGeometryTest, ScreenAnglesRunAnticlockwise) {
    EXPECT_DOUBLE_EQ(screen_angle({0, 0}, {1, 0}), 0);
    EXPECT_DOUBLE_EQ(screen_angle({0, 0}, {0, -1}), 90);
    EXPECT_DOUBLE_EQ(screen_angle({0, 0}, {-1, 0}), 180);
    EXPECT_DOUBLE_EQ(screen_angle({0, 0}, {0, 1}), 270);
    EXPECT_DOUBLE_EQ(screen_angle({3, 3}, {3, 3}), 0);
}

TEST(WallGeometryTest, ParallelLinesHaveNoCrossingWhereverTheOriginLies) {
    EXPECT_FALSE(line_crossing({0, 0}, {10, 0}, {0, 5}, {10, 5}));
    EXPECT_FALSE(line_crossing({1e5, 1e5}, {1e5 + 10, 1e5}, {1e5, 1e5 + 5}, {1e5 + 10, 1e5 + 5}));
    EXPECT_FALSE(line_crossing({0, 0}, {0, 0}, {0, 5}, {10, 5}));
    const auto c = line_crossing({0, 0}, {10, 10}, {0, 10}, {10, 0});
    ASSERT_TRUE(c);
    expect_point(*c, {5, 5}, "crossing");
}

TEST(WallGeometryTest, ARightAngledCornerMitresAcrossTheJoint) {
    // Wall along x ending at (100, 0), thickness 10, faces at y = 5 and y = -5;
    // the other wall runs up from there (faces x = 105 and x = 95).
    WallEnd e{{100, 5}, {100, -5}, {0, 5}, {0, -5}, {100, 0}};
    mitre_wall_end(e, TPointD{105, 5}, TPointD{95, -5}, 10, true);
    expect_point(e.e1, {105, 5}, "outer");
    expect_point(e.e2, {95, -5}, "inner");
    expect_point(e.mid, {100, 0}, "mid");
}

TEST(WallGeometryTest, ALongMitreIsCutOffAtTwiceTheThickness) {
    const double t = 10;
    // The other wall turns back at 30 degrees: the face crossings lie far apart.
    const TurnedBack w = turned_back(30);
    const auto &i1 = w.i1, &i2 = w.i2;
    ASSERT_TRUE(i1 && i2);
    ASSERT_GE(distance(*i1, *i2), 2 * t);
    WallEnd e{{100, 5}, {100, -5}, {0, 5}, {0, -5}, {100, 0}};
    mitre_wall_end(e, i1, i2, t, true);
    // The cut runs across at 2t from the inner crossing, square to the mitre:
    // the outer face ends on it, short of its crossing.
    const bool face1_inner = distance({0, 5}, *i1) < distance({0, -5}, *i2);
    const TPointD inner = face1_inner ? *i1 : *i2, outer = face1_inner ? *i2 : *i1;
    const TPointD outer_end = face1_inner ? e.e2 : e.e1;
    EXPECT_NEAR(distance(e.mid, inner), 2 * t, 1e-9);
    EXPECT_NEAR(dot(outer_end - e.mid, outer - inner), 0, 1e-9);
    EXPECT_GT(distance(outer_end, outer), 1);
    // Without long mitres the faces simply end at the crossings.
    WallEnd plain{{100, 5}, {100, -5}, {0, 5}, {0, -5}, {100, 0}};
    mitre_wall_end(plain, i1, i2, t, false);
    expect_point(plain.e1, *i1, "plain");
    expect_point(plain.e2, *i2, "plain");
}

TEST(WallGeometryTest, AtASharpCornerTheCutLiesBeyondEveryCornerOfTheWalls) {
    const double t = 10;
    // The other wall turns back at 12 degrees: at 2t from the inner crossing
    // the cut would run through both walls.
    const TurnedBack w = turned_back(12);
    const auto &i1 = w.i1, &i2 = w.i2;
    const TPointD p = w.p, n = w.n;
    ASSERT_TRUE(i1 && i2);
    const std::vector<TPointD> corners{{100, 5}, {100, -5}, p + 5.0 * n, p - 5.0 * n};
    WallEnd e{{100, 5}, {100, -5}, {0, 5}, {0, -5}, {100, 0}};
    mitre_wall_end(e, i1, i2, t, true, corners);
    const bool face1_inner = distance({0, 5}, *i1) < distance({0, -5}, *i2);
    const TPointD inner = face1_inner ? *i1 : *i2, outer = face1_inner ? *i2 : *i1;
    const TPointD along = (1.0 / distance(inner, outer)) * (outer - inner);
    const double cut = dot(e.mid - inner, along);
    EXPECT_GT(cut, 2 * t);
    for (TPointD c : corners) EXPECT_LE(dot(c - inner, along), cut + 1e-9) << c.x << ", " << c.y;
    // The outermost corner lies on the cut.
    double reach = 0;
    for (TPointD c : corners) reach = std::max(reach, dot(c - inner, along));
    EXPECT_NEAR(cut, reach, 1e-9);
    const TPointD outer_end = face1_inner ? e.e2 : e.e1;
    EXPECT_NEAR(dot(outer_end - e.mid, along), 0, 1e-9);
}

TEST(WallGeometryTest, AStraightContinuationStaysOpenAndAFarCrossingIsNotThisEnd) {
    WallEnd e{{100, 5}, {100, -5}, {0, 5}, {0, -5}, {100, 0}};
    mitre_wall_end(e, std::nullopt, std::nullopt, 10, true);
    expect_point(e.e1, {100, 5}, "unchanged");
    // A crossing beyond the wall's other end belongs to that end.
    mitre_wall_end(e, TPointD{-50, 5}, TPointD{-60, -5}, 10, true);
    expect_point(e.e1, {100, 5}, "unchanged");
}

TEST(WallGeometryTest, ABodyCutsOnlyWhatPassesThroughIt) {
    const std::vector<TPointD> body{{40, -5}, {60, -5}, {60, 5}, {40, 5}};
    const struct {
        Segment s;
        bool cut;
        double s0, s1;
    } cases[] = {
        {{{0, 0}, {100, 0}}, true, 0.4, 0.6},     // through
        {{{0, 5}, {100, 5}}, true, 0.4, 0.6},     // along an edge: the opening of a T
        {{{0, 6}, {100, 6}}, false, 0, 0},        // beside
        {{{0, 0}, {40, 0}}, false, 0, 0},         // touching its side
        {{{60, 5}, {60, 50}}, false, 0, 0},       // leaving from a corner
        {{{50, 0}, {50, 50}}, true, 0, 0.1},      // starting inside
    };
    for (const auto& c : cases) {
        const auto r = convex_cut(c.s, body, 0.5);
        ASSERT_EQ(bool(r), c.cut) << c.s.a.x << "," << c.s.a.y;
        if (r) {
            EXPECT_NEAR(r->first, c.s0, 1e-12);
            EXPECT_NEAR(r->second, c.s1, 1e-12);
        }
    }
}

TEST(WallGeometryTest, CutsLeavePiecesBesideThem) {
    const Segment s{{0, 0}, {100, 0}};
    auto pieces = segment_less_intervals(s, {{0.4, 0.6}}, 1e-9);
    ASSERT_EQ(pieces.size(), 2u);
    expect_point(pieces[0].b, {40, 0}, "first");
    expect_point(pieces[1].a, {60, 0}, "second");
    EXPECT_EQ(segment_less_intervals(s, {{0, 1}}, 1e-9).size(), 0u);
    EXPECT_EQ(segment_less_intervals(s, {{0.5, 1}, {0, 0.2}}, 1e-9).size(), 1u);
    EXPECT_EQ(segment_less_intervals(s, {}, 1e-9).size(), 1u);
}

}  // namespace
