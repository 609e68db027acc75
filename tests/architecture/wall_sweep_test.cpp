// Walls meeting at one point at every angle from 1 to 179 degrees: two walls
// at a corner (one running into the point and one out of it, both out of it,
// both into it; a wall shorter than it is thick at either side of the
// corner) and three walls at a point (all leaving it, or a straight run
// with a branch), in every ordered pair of the thicknesses the wall panel
// offers and very thin ones, each set drawn in both orders; and walls drawn
// over each other along one line. Every end of every outline line meets the
// end of another, every part of each wall as it was clicked (the rectangle
// its two points and its thickness give) is filled, and no outline line runs
// through the inside of any such rectangle.
//
// The sweep builds the walls with the routine the wall tools call for each
// segment, at the points the pointer gives on the surface (whole pixels at
// half a millimetre a pixel, 1:20), and reads the outlines and fills back
// from the wall groups in the store. A smaller set is placed with the tool on
// the started window: there the surface also equals a clean redraw, and undo
// and redo of the last wall give back the outlines before and after it.

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "model/edits/undo.h"
#include "model/edits/undo_commands.h"
#include "model/state/state.h"
#include "wall_window_fixture.h"

using namespace zk;
using arch::Segment;
using test::describe;

namespace {

struct Pixel {
    int x = 0, y = 0;
};
// Where the walls are clicked: the left end of the first wall, the point they meet at,
// the right end of a straight run, and the point `length` pixels from the
// meeting point in the direction (screen angle, anticlockwise) given.
constexpr Pixel left_end{70, 200}, meeting{250, 200}, right_end{430, 200};
// Shorter than the thinnest wall of the panel is thick (10 pixels).
constexpr double short_length = 8;
Pixel away(double degrees, double length = 110) {
    const double a = degrees * M_PI / 180;
    return {meeting.x + int(std::lround(length * std::cos(a))), meeting.y - int(std::lround(length * std::sin(a)))};
}

enum class Layout {
    corner_through,  // the first wall runs into the point, the second out of it
    corner_leaving,  // both walls run out of the point
    corner_arriving, // both walls run into it
    three_leaving,   // the first runs into the point, the other two out of it, mirrored
    run_and_branch,  // a straight run of two walls, a third wall leaving the joint
    short_after,     // a wall runs into the point, a short one out of it
    short_before,    // a short wall runs into the point, a long one out of it
    back_over,       // a wall runs into the point, a second one back over part of it
};

// The walls of a layout for the angle between the first wall and the
// second at the point (for a run with a branch: between the run's first
// wall and the branch), as clicked: from, to.
std::vector<std::pair<Pixel, Pixel>> walls_of(Layout layout, int angle) {
    const Pixel second = away(180 - angle), third = away(angle - 180);
    switch (layout) {
    case Layout::corner_through: return {{left_end, meeting}, {meeting, second}};
    case Layout::corner_leaving: return {{meeting, left_end}, {meeting, second}};
    case Layout::corner_arriving: return {{left_end, meeting}, {second, meeting}};
    case Layout::three_leaving: return {{left_end, meeting}, {meeting, second}, {meeting, third}};
    case Layout::run_and_branch: return {{left_end, meeting}, {meeting, right_end}, {meeting, second}};
    case Layout::short_after: return {{left_end, meeting}, {meeting, away(180 - angle, short_length)}};
    case Layout::short_before:
        return {{{meeting.x - int(short_length), meeting.y}, meeting}, {meeting, second}};
    case Layout::back_over: return {{left_end, meeting}, {{meeting.x + 50, meeting.y}, {meeting.x - 100, meeting.y}}};
    }
    return {};
}

struct Junction {
    const char* what;
    Layout layout;
    std::vector<double> thickness;  // cm, one for each wall of the layout
    // Where the walls lie beside their clicked lines; the second wall of a
    // set on one side lies on the other.
    arch::WallSide side = arch::WallSide::centred;
};

// The thicknesses the wall panel offers, cm.
const double panel_thicknesses[] = {36.5, 30, 24, 17.5, 11.5, 10};

// Two walls at a corner in every ordered pair of the panel's thicknesses.
std::vector<Junction> corners_of(Layout layout) {
    std::vector<Junction> all;
    for (double a : panel_thicknesses)
        for (double b : panel_thicknesses) all.push_back({"", layout, {a, b}});
    return all;
}

// Two walls at a corner beyond the panel's pairs: walls of 1.5 mm (3 cm at
// 1:20) and 0.75 mm, walls beside their clicked lines.
const Junction corners[] = {
    {"1.5 mm into 1.5 mm", Layout::corner_through, {3, 3}},
    {"thick into 1.5 mm", Layout::corner_through, {36.5, 3}},
    {"0.75 mm into thick", Layout::corner_through, {1.5, 36.5}},
    {"thick into thin, beside their lines", Layout::corner_through, {36.5, 11.5}, arch::WallSide::right},
    {"thin into thick, beside their lines", Layout::corner_through, {11.5, 36.5}, arch::WallSide::left},
    {"1.5 mm and 1.5 mm leaving", Layout::corner_leaving, {3, 3}},
    {"1.5 mm and 11.5 arriving", Layout::corner_arriving, {3, 11.5}},
    {"a short 1.5 mm wall after a thick one", Layout::short_after, {36.5, 3}},
};

// Three walls at a point.
const Junction threes[] = {
    {"11.5, 24, 36.5 at a point", Layout::three_leaving, {11.5, 24, 36.5}},
    {"36.5, 30, 24 at a point", Layout::three_leaving, {36.5, 30, 24}},
    {"1.5 mm, 10, 17.5 at a point", Layout::three_leaving, {3, 10, 17.5}},
    {"24, 24, 24 at a point", Layout::three_leaving, {24, 24, 24}},
    {"11.5, 24, 36.5 at a point, beside their lines", Layout::three_leaving, {11.5, 24, 36.5}, arch::WallSide::left},
    {"run 36.5 to 11.5, branch 24", Layout::run_and_branch, {36.5, 11.5, 24}},
    {"run 24 to 11.5, branch 1.5 mm", Layout::run_and_branch, {24, 11.5, 3}},
    {"run 11.5 to 11.5, branch 36.5", Layout::run_and_branch, {11.5, 11.5, 36.5}},
};

double distance_to(const Segment& s, TPointD p) {
    const double dx = s.b.x - s.a.x, dy = s.b.y - s.a.y, l2 = dx * dx + dy * dy;
    const double k = l2 > 0 ? std::clamp(((p.x - s.a.x) * dx + (p.y - s.a.y) * dy) / l2, 0.0, 1.0) : 0;
    return std::hypot(s.a.x + k * dx - p.x, s.a.y + k * dy - p.y);
}

// Points on the sides of the fill polygons that no outline line passes
// through and no other wall's fill covers: hatching with no outline there.
std::vector<TPointD> unframed_fill(const std::vector<Segment>& all) {
    constexpr double tolerance = 1e-6;
    const auto bodies = test::wall_bodies();
    const auto side = [](const std::vector<TPointD>& poly, size_t i) {
        return Segment{poly[i], poly[(i + 1) % poly.size()]};
    };
    // Inside the fill or on its edge.
    const auto covers = [&](const std::vector<TPointD>& poly, TPointD p) {
        for (size_t i = 0; i < poly.size(); ++i)
            if (distance_to(side(poly, i), p) <= tolerance) return true;
        return test::deep_inside(poly, p, tolerance);
    };
    std::vector<TPointD> bare;
    for (size_t b = 0; b < bodies.size(); ++b)
        for (size_t i = 0; i < bodies[b].size(); ++i)
            for (double k : {0.25, 0.5, 0.75}) {
                const Segment e = side(bodies[b], i);
                const TPointD p{e.a.x + k * (e.b.x - e.a.x), e.a.y + k * (e.b.y - e.a.y)};
                bool framed = std::any_of(all.begin(), all.end(), [&](const Segment& s) { return distance_to(s, p) <= tolerance; });
                for (size_t o = 0; o < bodies.size() && !framed; ++o) framed = o != b && covers(bodies[o], p);
                if (!framed) bare.push_back(p);
            }
    return bare;
}

// Why the outlines are not closed, leave fill unframed, run through a wall
// as it was clicked, or leave part of one unfilled.
std::string fault_of(const std::vector<Segment>& all, const std::vector<test::ClickedWall>& clicked) {
    // Well below a pixel (half a millimetre), well above the rounding of crossings.
    constexpr double margin = 1e-4;
    const std::vector<TPointD> open = test::open_ends(all);
    std::string text;
    if (!open.empty()) text += "open ends " + describe(open);
    const std::string inside = test::lines_inside(all);
    if (!inside.empty()) text += " inside a fill: " + inside;
    const std::vector<TPointD> bare = unframed_fill(all);
    if (!bare.empty()) text += " fill without an outline at " + describe(bare);
    const std::string through = test::lines_inside_clicked(all, clicked, margin);
    if (!through.empty()) text += " through a wall as clicked: " + through;
    const std::vector<TPointD> unfilled = test::unfilled_points(clicked, 0.5, margin);
    if (!unfilled.empty()) text += " unfilled at " + describe(unfilled);
    if (!text.empty()) text += "\n" + describe(all);
    return text;
}

// Places the walls of a layout, in the order drawn, each by `place` (its
// index in the layout and its clicked ends), and returns the outlines as
// they stood before the last wall.
std::vector<Segment> place_walls(Layout layout, int angle, bool reversed,
                                 const std::function<void(size_t, Pixel, Pixel)>& place) {
    const auto walls = walls_of(layout, angle);
    std::vector<Segment> before;
    for (size_t k = 0; k < walls.size(); ++k) {
        const size_t i = reversed ? walls.size() - 1 - k : k;
        before = test::stored_outlines();
        place(i, walls[i].first, walls[i].second);
    }
    return before;
}

std::string describe_thickness(const Junction& j) {
    std::string text;
    for (double t : j.thickness) text += (text.empty() ? "" : ", ") + std::to_string(t);
    return text + " cm";
}

class WallSweepTest : public ::testing::Test {
protected:
    void SetUp() override {
        test::reset_model();
        fresh();
    }
    // An empty drawing with no history (cheaper than a whole new start, which
    // the sweep would pay thousands of times).
    static void fresh() {
        clear_all_objects();
        reset_undo_history();
        state.layers.current_layer = 1;
        state.view.zoom_factor = 0.5;
        state.view.view_origin = {double(state.sheet.sheet_origin_x), double(state.sheet.sheet_origin_y)};
        state.sheet.drawing_scale = 20;
        state.layers.layer_scales[1] = 0;
    }
    static TPointD world(Pixel p) {
        return {p.x * state.view.zoom_factor + state.view.view_origin.x, p.y * state.view.zoom_factor + state.view.view_origin.y};
    }
    // A wall at the pixels with the thickness (cm) and side given, as the tool
    // builds it; returns it as clicked.
    static test::ClickedWall build(double cm, Pixel from, Pixel to, arch::WallSide side) {
        arch::build_wall(world(from), world(to), arch::panel_length(cm) / 2, side, true);
        // 1:20: a centimetre of the wall is half a millimetre on the sheet.
        return test::clicked_wall(world(from), world(to), cm * 10 / 20, side);
    }
    // Every junction at every angle from 1 to 179 degrees, drawn in both
    // orders: the outlines closed and framing every fill, every wall as
    // clicked filled with no outline through it; undo and redo of the last
    // wall, at every tenth angle, give back the outlines.
    template <class Junctions>
    static void sweep(const Junctions& junctions) {
        for (const Junction& j : junctions)
            for (int angle = 1; angle <= 179; ++angle)
                for (bool reversed : {false, true}) {
                    SCOPED_TRACE(std::string(j.what) + " (" + describe_thickness(j) + "), " + std::to_string(angle) +
                                 " degrees" + (reversed ? ", drawn in reverse" : ""));
                    fresh();
                    std::vector<test::ClickedWall> clicked;
                    const std::vector<Segment> before =
                        place_walls(j.layout, angle, reversed, [&](size_t i, Pixel from, Pixel to) {
                            // A second wall lies on the other side of its line.
                            arch::WallSide side = j.side;
                            if (i == 1 && side != arch::WallSide::centred)
                                side = side == arch::WallSide::left ? arch::WallSide::right : arch::WallSide::left;
                            clicked.push_back(build(j.thickness[i], from, to, side));
                        });
                    const std::vector<Segment> after = test::stored_outlines();
                    const std::string fault = fault_of(after, clicked);
                    ASSERT_TRUE(fault.empty()) << fault;
                    if (angle % 10 != 5) continue;
                    undo_step();
                    ASSERT_TRUE(test::same_outlines(test::stored_outlines(), before)) << describe(test::stored_outlines());
                    redo_step();
                    ASSERT_TRUE(test::same_outlines(test::stored_outlines(), after)) << describe(test::stored_outlines());
                }
    }
};

TEST_F(WallSweepTest, TwoWallsOfEveryPairOfThicknessesCloseAtEveryAngle) { sweep(corners_of(Layout::corner_through)); }

TEST_F(WallSweepTest, TwoWallsLeavingOrArrivingAtAPointCloseAtEveryAngle) {
    sweep(corners_of(Layout::corner_leaving));
    sweep(corners_of(Layout::corner_arriving));
}

TEST_F(WallSweepTest, AWallShorterThanItsThicknessAtACornerClosesAtEveryAngle) {
    sweep(corners_of(Layout::short_after));
    sweep(corners_of(Layout::short_before));
}

TEST_F(WallSweepTest, ThinAndSidewaysWallsAtACornerCloseAtEveryAngle) { sweep(corners); }

TEST_F(WallSweepTest, ThreeWallsAtAPointCloseAtEveryAngle) { sweep(threes); }

// Two walls along one line drawn over each other, in either direction, in
// every ordered pair of the panel's thicknesses, the line turned to several
// directions: one wall, with no line across it where the other begins or ends.
TEST_F(WallSweepTest, WallsDrawnOverEachOtherAlongOneLineMakeOneWall) {
    const struct {
        const char* what;
        double first_from, first_to, second_from, second_to;  // pixels along the line from the meeting point
    } overlaps[] = {
        {"back over the whole first", -180, 0, 0, -180},
        {"back over part of it and beyond", -180, 0, 50, -100},
        {"back within it", -180, 0, -50, -130},
        {"back over it and beyond both ends", -130, 0, 50, -180},
        {"on over part of it", -180, 0, -100, 100},
    };
    for (const auto& o : overlaps)
        for (double a : panel_thicknesses)
            for (double b : panel_thicknesses)
                for (int direction : {0, 30, 90, 135, 200})
                    for (bool reversed : {false, true}) {
                        SCOPED_TRACE(std::string(o.what) + " (" + std::to_string(a) + ", " + std::to_string(b) +
                                     " cm), " + std::to_string(direction) + " degrees" + (reversed ? ", drawn in reverse" : ""));
                        fresh();
                        const double k = direction * M_PI / 180;
                        const auto at = [&](double along) {
                            return Pixel{meeting.x + int(std::lround(along * std::cos(k))),
                                         meeting.y - int(std::lround(along * std::sin(k)))};
                        };
                        const auto first = [&] { return build(a, at(o.first_from), at(o.first_to), arch::WallSide::centred); };
                        const auto second = [&] { return build(b, at(o.second_from), at(o.second_to), arch::WallSide::centred); };
                        std::vector<test::ClickedWall> clicked{reversed ? second() : first()};
                        const std::vector<Segment> middle = test::stored_outlines();
                        clicked.push_back(reversed ? first() : second());
                        const std::vector<Segment> after = test::stored_outlines();
                        const std::string fault = fault_of(after, clicked);
                        ASSERT_TRUE(fault.empty()) << fault;
                        undo_step();
                        ASSERT_TRUE(test::same_outlines(test::stored_outlines(), middle)) << describe(test::stored_outlines());
                        redo_step();
                        ASSERT_TRUE(test::same_outlines(test::stored_outlines(), after)) << describe(test::stored_outlines());
                    }
}

class WallSweepWindowTest : public test::WallWindowTest {
protected:
    static std::string text_of(double cm) {
        std::string t = std::to_string(cm);
        t.erase(t.find_last_not_of('0') + 1);
        if (t.back() == '.') t.pop_back();
        std::replace(t.begin(), t.end(), '.', ',');
        return t;
    }
};

// The junctions as reported, placed with the tool in both orders.
TEST_F(WallSweepWindowTest, TheWallToolLeavesClosedOutlinesACleanSurfaceAndUndoableSteps) {
    const struct {
        Junction junction;
        int angle;
    } cases[] = {
        {{"thick into thin, a slight turn", Layout::corner_through, {36.5, 11.5}}, 172},
        {{"thin into thick, a slight turn", Layout::corner_through, {11.5, 36.5}}, 174},
        {{"11.5, 24 and 36.5, 120 degrees apart", Layout::three_leaving, {11.5, 24, 36.5}}, 120},
        {{"1.5 mm at a 60 degree corner", Layout::corner_through, {3, 3}}, 60},
        {{"thick into thin, bent by 7 degrees", Layout::corner_through, {36.5, 11.5}}, 173},
        {{"thick into thin at a sharp corner", Layout::corner_through, {36.5, 11.5}}, 20},
        {{"24 into 24 at a sharp corner", Layout::corner_through, {24, 24}}, 12},
        {{"a wall shorter than it is thick after a long one", Layout::short_after, {24, 24}}, 60},
        {{"a wall drawn back over part of another", Layout::back_over, {24, 11.5}}, 0},
    };
    for (const auto& c : cases) {
        for (bool reversed : {false, true}) {
            SCOPED_TRACE(std::string(c.junction.what) + (reversed ? ", drawn in reverse" : ""));
            fresh();
            std::vector<test::ClickedWall> clicked;
            const std::vector<Segment> before =
                place_walls(c.junction.layout, c.angle, reversed, [&](size_t i, Pixel from, Pixel to) {
                    wall(text_of(c.junction.thickness[i]).c_str(), {from.x, from.y}, {to.x, to.y});
                    clicked.push_back(test::clicked_wall(world(from.x, from.y), world(to.x, to.y),
                                                         c.junction.thickness[i] * 10 / 20, arch::WallSide::centred));
                });
            const std::vector<Segment> after = all_outlines();
            EXPECT_TRUE(fault_of(after, clicked).empty()) << fault_of(after, clicked);
            expect_no_litter("the walls");
            expect_undo_and_redo(before, after);
        }
    }
}

}  // namespace
