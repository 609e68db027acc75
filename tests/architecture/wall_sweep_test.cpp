// Walls meeting at one point at every angle from 1 to 179 degrees: two walls
// at a corner (one running into the point and one out of it, both out of it,
// both into it; a wall shorter than it is thick at either side of the
// corner) and three walls at a point (all leaving it, or a straight run
// with a branch), in every ordered pair of the thicknesses the wall panel
// offers and very thin ones, each set drawn in both orders; and walls drawn
// over each other along one line. Every end of every outline line meets the
// end of another; of each wall as it was clicked (the rectangle its two
// points and its thickness give) nothing is left unfilled and no outline
// line runs through it, but for the corner the mitre cuts off a thicker
// wall at the joint, within the thickest wall's thickness of the point
// where the walls meet. From 90 to 150 degrees, and at a Y of three walls,
// the fills and outlines are exactly the mitre of the walls' faces, worked
// out here from the walls as clicked.
//
// The sweep builds the walls with the routine the wall tools call for each
// segment, at the points the pointer gives on the surface (whole pixels at
// half a millimetre a pixel, 1:20), and reads the outlines and fills back
// from the wall groups in the store. A smaller set is placed with the tool on
// the started window: there the surface also equals a clean redraw, and undo
// and redo of the last wall give back the outlines before and after it.

#include <algorithm>
#include <array>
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

// The mitre of walls meeting at a point, worked out from the walls as
// clicked. Each face of a wall (its clicked line moved across by half its
// thickness, as a line without ends) runs on to where it crosses the face of
// the other wall on the same side of the joint: the two faces towards the
// angle the walls enclose cross each other, and the two outer faces. An end
// that meets no wall stays square. The fill is what lies between a wall's
// faces from end to end, with the middle of each end as the fill keeps it.
TPointD crossing(TPointD p, TPointD u, TPointD q, TPointD v) {
    const double k = ((q.x - p.x) * v.y - (q.y - p.y) * v.x) / (u.x * v.y - u.y * v.x);
    return {p.x + k * u.x, p.y + k * u.y};
}
TPointD middle(TPointD a, TPointD b) { return {(a.x + b.x) / 2, (a.y + b.y) / 2}; }
double apart(TPointD a, TPointD b) { return std::hypot(a.x - b.x, a.y - b.y); }

// The ends of wall w's faces at its clicked point a (or b), lo first, mitred
// against wall o that meets it there, or square.
std::pair<TPointD, TPointD> face_ends(const test::ClickedWall& w, bool at_b, const test::ClickedWall* o) {
    const double length = apart(w.a, w.b);
    const double along = at_b ? length : 0;
    if (!o) return {test::point_of(w, along, w.lo), test::point_of(w, along, w.hi)};
    const TPointD joint = at_b ? w.b : w.a, far_end = at_b ? w.a : w.b;
    const TPointD other_far = apart(o->a, joint) > apart(o->b, joint) ? o->a : o->b;
    // Which face of each wall lies towards the other wall.
    const bool o_on_hi = test::frame_of(w, other_far).across > (w.lo + w.hi) / 2;
    const bool w_on_hi = test::frame_of(*o, far_end).across > (o->lo + o->hi) / 2;
    const TPointD u{(w.b.x - w.a.x) / length, (w.b.y - w.a.y) / length};
    const double other_length = apart(o->a, o->b);
    const TPointD v{(o->b.x - o->a.x) / other_length, (o->b.y - o->a.y) / other_length};
    const auto cross_faces = [&](double w_side, double o_side) {
        return crossing(test::point_of(w, 0, w_side), u, test::point_of(*o, 0, o_side), v);
    };
    const TPointD inner = cross_faces(o_on_hi ? w.hi : w.lo, w_on_hi ? o->hi : o->lo);
    const TPointD outer = cross_faces(o_on_hi ? w.lo : w.hi, w_on_hi ? o->lo : o->hi);
    return o_on_hi ? std::pair{outer, inner} : std::pair{inner, outer};
}

// The fills of the walls, each mitred at its ends against the wall given
// there (partner[i]: the wall met at a, the wall met at b; -1 for none).
std::vector<std::vector<TPointD>> mitred_fills(const std::vector<test::ClickedWall>& walls,
                                               const std::vector<std::array<int, 2>>& partner) {
    std::vector<std::vector<TPointD>> fills;
    for (size_t i = 0; i < walls.size(); ++i) {
        const auto other = [&](int k) { return partner[i][k] < 0 ? nullptr : &walls[size_t(partner[i][k])]; };
        const auto [a_lo, a_hi] = face_ends(walls[i], false, other(0));
        const auto [b_lo, b_hi] = face_ends(walls[i], true, other(1));
        // A mitre whose face crossings lie twice the thicker wall's thickness
        // apart or more would be cut off across; none is at these corners.
        for (int k : {0, 1})
            if (const test::ClickedWall* o = other(k)) {
                const double longest = 2 * std::max(walls[i].hi - walls[i].lo, o->hi - o->lo);
                EXPECT_LT(k ? apart(b_lo, b_hi) : apart(a_lo, a_hi), longest) << "wall " << i + 1;
            }
        fills.push_back({a_hi, b_hi, middle(b_hi, b_lo), b_lo, a_lo, middle(a_lo, a_hi)});
    }
    return fills;
}

// The same ring of points, from any point in either direction.
bool same_ring(std::vector<TPointD> ring, const std::vector<TPointD>& expected) {
    if (ring.size() == expected.size() + 1 && test::near(ring.front(), ring.back())) ring.pop_back();
    const size_t n = expected.size();
    if (ring.size() != n) return false;
    for (size_t from = 0; from < n; ++from)
        for (int step : {1, -1}) {
            bool same = true;
            for (size_t i = 0; i < n && same; ++i) same = test::near(ring[(from + n + step * int(i)) % n], expected[i]);
            if (same) return true;
        }
    return false;
}

// Whether p, on a line running along d, lies on the edge of what the fills
// cover together: covered just to one side of the line, not to the other.
bool on_edge_of(const std::vector<std::vector<TPointD>>& fills, TPointD p, TPointD d) {
    constexpr double step = 1e-5;
    const double l = std::hypot(d.x, d.y);
    const TPointD side{-d.y / l * step, d.x / l * step};
    const auto covered = [&](TPointD q) {
        return std::any_of(fills.begin(), fills.end(), [&](const auto& f) { return test::deep_inside(f, q, 0); });
    };
    return covered({p.x + side.x, p.y + side.y}) != covered({p.x - side.x, p.y - side.y});
}

// Why the fills and outlines in the store are not the walls' mitre: a fill
// not one of the mitred fills, an outline line off the edge of what those
// cover together or drawn twice, or a piece of that edge without an outline.
std::string mitre_fault(const std::vector<test::ClickedWall>& walls, const std::vector<std::array<int, 2>>& partner) {
    const auto fills = mitred_fills(walls, partner);
    std::string text;
    auto stored = test::wall_bodies();
    for (const auto& f : fills) {
        const auto it = std::find_if(stored.begin(), stored.end(), [&](const auto& s) { return same_ring(s, f); });
        if (it == stored.end()) {
            text += "no fill " + describe(f) + "\n";
            continue;
        }
        stored.erase(it);
    }
    for (const auto& s : stored) text += "a fill " + describe(s) + " beyond the mitre\n";
    const std::vector<Segment> all = test::stored_outlines();
    const auto at = [](const Segment& s, double k) { return TPointD{s.a.x + k * (s.b.x - s.a.x), s.a.y + k * (s.b.y - s.a.y)}; };
    const auto direction = [](const Segment& s) { return TPointD{s.b.x - s.a.x, s.b.y - s.a.y}; };
    for (size_t i = 0; i < all.size(); ++i)
        for (int k = 1; k < 8; ++k) {
            const TPointD p = at(all[i], k / 8.0);
            bool twice = false;
            for (size_t j = 0; j < all.size() && !twice; ++j) twice = j != i && distance_to(all[j], p) <= 1e-6;
            if (!on_edge_of(fills, p, direction(all[i])) || twice) {
                text += "outline " + describe({all[i]}) + (twice ? " drawn twice\n" : " off the edge\n");
                break;
            }
        }
    for (const auto& f : fills)
        for (size_t i = 0; i < f.size(); ++i) {
            const Segment side{f[i], f[(i + 1) % f.size()]};
            for (int k = 1; k < 8; ++k) {
                const TPointD p = at(side, k / 8.0);
                const bool outlined = std::any_of(all.begin(), all.end(), [&](const Segment& s) { return distance_to(s, p) <= 1e-6; });
                if (on_edge_of(fills, p, direction(side)) && !outlined) {
                    text += "no outline along " + describe({side}) + "\n";
                    break;
                }
            }
        }
    if (!text.empty()) text += describe(all);
    return text;
}

// Why the outlines are not closed, leave fill unframed, run through a wall
// as it was clicked, or leave part of one unfilled. Where walls of different
// thickness meet, the thinner wall's face may cut a corner off the thicker
// one, and at three walls a face and a mitre may cut a sliver: that corner
// stays unfilled and the face or mitre runs through it, within `reach` (the
// thickest wall's thickness) of the point where they meet.
std::string fault_of(const std::vector<Segment>& all, const std::vector<test::ClickedWall>& clicked, TPointD meeting,
                     double reach) {
    // Well below a pixel (half a millimetre), well above the rounding of crossings.
    constexpr double margin = 1e-4;
    const std::vector<TPointD> open = test::open_ends(all);
    std::string text;
    if (!open.empty()) text += "open ends " + describe(open);
    const std::string inside = test::lines_inside(all);
    if (!inside.empty()) text += " inside a fill: " + inside;
    const std::vector<TPointD> bare = unframed_fill(all);
    if (!bare.empty()) text += " fill without an outline at " + describe(bare);
    // The mitres of every two walls with an end at the meeting point.
    std::vector<Segment> mitres;
    for (const test::ClickedWall& w : clicked)
        for (const test::ClickedWall& o : clicked)
            if (&w != &o && (test::near(w.a, meeting) || test::near(w.b, meeting)) &&
                (test::near(o.a, meeting) || test::near(o.b, meeting))) {
                const auto [lo, hi] = face_ends(w, test::near(w.b, meeting), &o);
                if (apart(lo, hi) > margin) mitres.push_back({lo, hi});
            }
    const std::string through = test::lines_inside_clicked(all, clicked, margin, meeting, reach, mitres);
    if (!through.empty()) text += " through a wall as clicked: " + through;
    std::vector<TPointD> unfilled = test::unfilled_points(clicked, 0.5, margin);
    std::erase_if(unfilled, [&](TPointD p) { return std::hypot(p.x - meeting.x, p.y - meeting.y) <= reach + margin; });
    if (!unfilled.empty()) text += " unfilled far from the joint at " + describe(unfilled);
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

// The thickest wall of the junction, in drawing units (1:20: a centimetre of
// the wall is half a millimetre on the sheet).
double thickest(const Junction& j) { return *std::max_element(j.thickness.begin(), j.thickness.end()) * 10 / 20; }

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
    // The wall each wall meets at the meeting point (at whichever of its
    // clicked points lies there), by index.
    static std::vector<std::array<int, 2>> meeting_partners(const std::vector<test::ClickedWall>& walls,
                                                            const std::vector<int>& partner) {
        std::vector<std::array<int, 2>> ends;
        for (size_t i = 0; i < walls.size(); ++i)
            ends.push_back(test::near(walls[i].a, world(meeting)) ? std::array{partner[i], -1} : std::array{-1, partner[i]});
        return ends;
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
                    const std::string fault = fault_of(after, clicked, world(meeting), thickest(j));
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

// From 90 to 150 degrees walls of every ordered pair of the panel's
// thicknesses join in the mitre of their faces: where they differ, the
// thinner wall's face cuts the corner off the thicker one. One wall running
// into the point and the other out of it, both out of it, both into it,
// drawn in either order.
TEST_F(WallSweepTest, FromNinetyTo150DegreesEveryPairJoinsInTheMitreOfItsFaces) {
    const struct {
        Layout layout;
        const char* what;
    } layouts[] = {{Layout::corner_through, "into and out of the point"},
                   {Layout::corner_leaving, "both out of the point"},
                   {Layout::corner_arriving, "both into the point"}};
    for (const auto& [layout, what] : layouts)
        for (double a : panel_thicknesses)
            for (double b : panel_thicknesses)
                for (int angle = 90; angle <= 150; ++angle)
                    for (bool reversed : {false, true}) {
                        SCOPED_TRACE(std::string(what) + ", " + std::to_string(a) + " and " + std::to_string(b) + " cm, " +
                                     std::to_string(angle) + " degrees" + (reversed ? ", drawn in reverse" : ""));
                        fresh();
                        const double thickness[] = {a, b};
                        std::vector<test::ClickedWall> clicked(2);
                        place_walls(layout, angle, reversed, [&](size_t i, Pixel from, Pixel to) {
                            clicked[i] = build(thickness[i], from, to, arch::WallSide::centred);
                        });
                        const std::string fault = mitre_fault(clicked, meeting_partners(clicked, {1, 0}));
                        ASSERT_TRUE(fault.empty()) << fault;
                    }
}

// Three walls 120 degrees apart, the thickest and the thinnest drawn first
// or last: each wall's end joins in the mitre with the wall drawn first of
// the other two, whose face cuts the corner off the thicker wall; the third
// wall's face closes the joint on the other side.
TEST_F(WallSweepTest, AYOfThreeWallsJoinsEachInTheMitreWithTheWallDrawnFirstOfTheOthers) {
    for (const std::vector<double>& thickness : {std::vector<double>{36.5, 11.5, 24}, std::vector<double>{24, 11.5, 36.5}})
        for (bool reversed : {false, true}) {
            SCOPED_TRACE(std::to_string(thickness[0]) + ", " + std::to_string(thickness[1]) + ", " +
                         std::to_string(thickness[2]) + (reversed ? ", drawn in reverse" : ""));
            fresh();
            std::vector<test::ClickedWall> clicked(3);
            place_walls(Layout::three_leaving, 120, reversed, [&](size_t i, Pixel from, Pixel to) {
                clicked[i] = build(thickness[i], from, to, arch::WallSide::centred);
            });
            const std::vector<int> first_of_others = reversed ? std::vector<int>{2, 2, 1} : std::vector<int>{1, 0, 0};
            const std::string fault = mitre_fault(clicked, meeting_partners(clicked, first_of_others));
            ASSERT_TRUE(fault.empty()) << fault;
        }
}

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
                        const std::string fault = fault_of(after, clicked, world(meeting), std::max(a, b) * 10 / 20);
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
            const std::string fault = fault_of(after, clicked, world(meeting.x, meeting.y), thickest(c.junction));
            EXPECT_TRUE(fault.empty()) << fault;
            expect_no_litter("the walls");
            expect_undo_and_redo(before, after);
        }
    }
}

// A bay drawn with the wall chain: a 36.5 wall turns by 45 degrees into an
// 11.5 wall, which runs on out and back at 45 degrees each into a 36.5 wall
// again. Every joint is the mitre of the walls' faces, so the thick wall
// reads as turning into the thin one: its outer face turns at the thin
// wall's outer face, its inner face runs on into the thin wall's.
TEST_F(WallSweepWindowTest, ABayOfAThickWallIntoAThinOneTurnsAsOneWall) {
    const QPoint points[] = {{60, 250}, {160, 250}, {210, 200}, {290, 200}, {340, 250}, {440, 250}};
    const double thickness[] = {36.5, 11.5, 11.5, 11.5, 36.5};
    fresh();
    auto* box = window->findChild<QComboBox*>("ComboBox14");
    ASSERT_NE(box, nullptr);
    press("ToolButton145");
    std::vector<test::ClickedWall> clicked;
    std::vector<Segment> before;
    click(points[0]);
    for (size_t i = 0; i < std::size(thickness); ++i) {
        // Chosen from the panel's list between the clicks.
        const int item = box->findText(QString::fromUtf8(text_of(thickness[i]) + " "));
        ASSERT_GE(item, 0) << thickness[i];
        box->setCurrentIndex(item);
        before = all_outlines();
        click(points[i + 1]);
        settle();
        clicked.push_back(test::clicked_wall(world(points[i].x(), points[i].y()), world(points[i + 1].x(), points[i + 1].y()),
                                             thickness[i] * 10 / 20, arch::WallSide::centred));
    }
    right_click(points[5]);
    settle();
    const std::string fault = mitre_fault(clicked, {{-1, 1}, {0, 2}, {1, 3}, {2, 4}, {3, -1}});
    EXPECT_TRUE(fault.empty()) << fault;
    expect_no_litter("the bay");
    expect_undo_and_redo(before, all_outlines());
}

}  // namespace
