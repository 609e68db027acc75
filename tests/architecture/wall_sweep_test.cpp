// Walls meeting at one point at every angle from 1 to 179 degrees: two walls
// at a corner (one running into the point and one out of it, both out of it,
// both into it) and three walls at a point (all leaving it, or a straight
// run with a branch), in the thicknesses the wall panel offers and a very
// thin one, each set drawn in both orders. Every end of every outline line
// meets the end of another, and no outline runs through a wall's body.
//
// The sweep builds the walls with the routine the wall tools call for each
// segment, at the points the pointer gives on the surface (whole pixels at
// half a millimetre a pixel, 1:20), and reads the outlines back from the
// wall groups in the store. A smaller set is placed with the tool on the
// started window: there the surface also equals a clean redraw, and undo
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

// Two walls at a corner: each of the panel's thicknesses (36.5, 30, 24,
// 17.5, 11.5, 10) beside the next thinner one, thick beside thin either
// way, like beside like, and walls of 1.5 mm (3 cm at 1:20) and 0.75 mm.
const Junction corners[] = {
    {"thick into thin", Layout::corner_through, {36.5, 11.5}},
    {"thin into thick", Layout::corner_through, {11.5, 36.5}},
    {"36.5 into 30", Layout::corner_through, {36.5, 30}},
    {"30 into 24", Layout::corner_through, {30, 24}},
    {"24 into 17.5", Layout::corner_through, {24, 17.5}},
    {"17.5 into 11.5", Layout::corner_through, {17.5, 11.5}},
    {"11.5 into 10", Layout::corner_through, {11.5, 10}},
    {"10 into 36.5", Layout::corner_through, {10, 36.5}},
    {"24 into 24", Layout::corner_through, {24, 24}},
    {"1.5 mm into 1.5 mm", Layout::corner_through, {3, 3}},
    {"thick into 1.5 mm", Layout::corner_through, {36.5, 3}},
    {"0.75 mm into thick", Layout::corner_through, {1.5, 36.5}},
    {"thick into thin, beside their lines", Layout::corner_through, {36.5, 11.5}, arch::WallSide::right},
    {"thick and thin leaving", Layout::corner_leaving, {36.5, 11.5}},
    {"10 and 30 leaving", Layout::corner_leaving, {10, 30}},
    {"1.5 mm and 1.5 mm leaving", Layout::corner_leaving, {3, 3}},
    {"24 and 36.5 arriving", Layout::corner_arriving, {24, 36.5}},
    {"1.5 mm and 11.5 arriving", Layout::corner_arriving, {3, 11.5}},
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

// Why the outlines are not closed, or empty.
std::string fault_of(const std::vector<Segment>& all) {
    const std::vector<TPointD> open = test::open_ends(all);
    std::string text;
    if (!open.empty()) text += "open ends " + describe(open);
    const std::string inside = test::lines_inside(all);
    if (!inside.empty()) text += " inside a wall: " + inside;
    const std::vector<TPointD> bare = unframed_fill(all);
    if (!bare.empty()) text += " fill without an outline at " + describe(bare);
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
    static void build(double cm, Pixel from, Pixel to, arch::WallSide side) {
        arch::build_wall(world(from), world(to), arch::panel_length(cm) / 2, side, true);
    }
    // Every junction at every angle from 1 to 179 degrees, drawn in both
    // orders: the outlines closed and framing every fill; undo and redo of
    // the last wall, at every tenth angle, give back the outlines.
    template <size_t n>
    static void sweep(const Junction (&junctions)[n]) {
        for (const Junction& j : junctions)
            for (int angle = 1; angle <= 179; ++angle)
                for (bool reversed : {false, true}) {
                    SCOPED_TRACE(std::string(j.what) + " (" + describe_thickness(j) + "), " + std::to_string(angle) +
                                 " degrees" + (reversed ? ", drawn in reverse" : ""));
                    fresh();
                    const std::vector<Segment> before =
                        place_walls(j.layout, angle, reversed, [&j](size_t i, Pixel from, Pixel to) {
                            // A second wall lies on the other side of its line.
                            arch::WallSide side = j.side;
                            if (i == 1 && side != arch::WallSide::centred)
                                side = side == arch::WallSide::left ? arch::WallSide::right : arch::WallSide::left;
                            build(j.thickness[i], from, to, side);
                        });
                    const std::vector<Segment> after = test::stored_outlines();
                    const std::string fault = fault_of(after);
                    ASSERT_TRUE(fault.empty()) << fault;
                    if (angle % 10 != 5) continue;
                    undo_step();
                    ASSERT_TRUE(test::same_outlines(test::stored_outlines(), before)) << describe(test::stored_outlines());
                    redo_step();
                    ASSERT_TRUE(test::same_outlines(test::stored_outlines(), after)) << describe(test::stored_outlines());
                }
    }
};

TEST_F(WallSweepTest, TwoWallsAtACornerCloseAtEveryAngle) { sweep(corners); }

TEST_F(WallSweepTest, ThreeWallsAtAPointCloseAtEveryAngle) { sweep(threes); }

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
    };
    for (const auto& c : cases) {
        for (bool reversed : {false, true}) {
            SCOPED_TRACE(std::string(c.junction.what) + (reversed ? ", drawn in reverse" : ""));
            fresh();
            const std::vector<Segment> before =
                place_walls(c.junction.layout, c.angle, reversed, [&](size_t i, Pixel from, Pixel to) {
                    wall(text_of(c.junction.thickness[i]).c_str(), {from.x, from.y}, {to.x, to.y});
                });
            const std::vector<Segment> after = all_outlines();
            EXPECT_TRUE(fault_of(after).empty()) << fault_of(after);
            expect_no_litter("the walls");
            expect_undo_and_redo(before, after);
        }
    }
}

}  // namespace
