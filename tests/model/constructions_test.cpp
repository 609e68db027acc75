/*
 * Exercises the geometric constructions (trimming, fillets, chamfers, tangents, arcs through
 * points, cutting, dividing and closing) against one global drawing store. A typical test resets
 * the store, adds input objects through the fixture, runs a construction with the picked positions
 * and click points, and reads the surviving objects back in drawing order. Successful
 * constructions mostly go through a helper that also undoes and redoes them, while refused ones
 * are compared against a full dump of the store. Expected values assume y growing downwards and
 * angles in degrees running counter-clockwise on the screen, so 90 degrees points to smaller y.
 * Because model, services, undo history and messages are shared globals, each case has to start
 * from a reset.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <array>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "model/edits/constructions.h"
#include "model/edits/creators.h"
#include "model/edits/undo.h"
#include "model/edits/undo_commands.h"
#include "model/geometry/intersections.h"
#include "model/settings/message_texts.h"
#include "model/state/services.h"
#include "model/state/state.h"
#include "model/store/accessors.h"
#include "model/store/object_store.h"
#include "platform/message.h"
#include "test_support.h"
#include "tools/element/working_values.h"
#include "view_lines.h"

using namespace zk;

namespace {

// Compared as a whole string with what the constructions show when they return parallel_lines, so
// a change of wording in the loaded message texts has to be repeated here.
const std::string parallel_text = "Die gewählte Funktion kann bei parallel verlaufenden Linien nicht angewendet werden.";

// A line as start and end point. The order matters to expect_seg, which compares start with start
// and end with end; expect_same_segment accepts both directions.
struct Seg {
    double x1, y1, x2, y2;
};

// Fixture over the global model. Objects are handled by their position in the store, which the
// helpers return and the constructions take in a TwoObjectPick.
class Constructions : public ::testing::Test {
public:
    // The undo step is opened last, after the history has been reset, so the objects a test adds
    // next do not share a step with the construction under test. run_undoable depends on this:
    // undoing the construction must leave its input objects standing. The return value of
    // take_shown_messages is dropped because the call serves here to empty the list.
    void SetUp() override {
        test::reset_model();
        services = Services{};
        undo_state = UndoState{};
        reset_undo_history();
        load_message_texts();
        take_shown_messages();
        state.layers.current_layer = 1;
        state.layers.current_sub_layer = 1;
        begin_undo_step();
    }
    // Drops callbacks a test has installed. The redraw counter, for one, refers to a local
    // variable of its test and must not be called once that variable is gone.
    void TearDown() override { services = Services{}; }
    // An empty drawing again, cheaper than a new store: for tables of cases.
    void fresh() {
        // Repeats the part of SetUp that a case can disturb; layers and loaded texts stay as they
        // are. The modified flag goes back to 0 so that run_undoable can see the construction set
        // it to 1, and a new undo step is opened last, as in SetUp.
        clear_all_objects();
        reset_undo_history();
        services = Services{};
        state.document.drawing_modified = 0;
        take_shown_messages();
        begin_undo_step();
    }

    int32_t line(Seg s) {
        const int32_t p = test::add_view_line(0, s.x1, s.y1, s.x2, s.y2);
        stamp_new_object(p);
        return p;
    }
    // Angles are in degrees and default to a full turn, with the radii measured along the axes
    // turned by rot. Angles are float while centre and radii are double, which is why tests that
    // compute points from angles use wider tolerances than 1e-9.
    int32_t arc(double cx, double cy, double rx, double ry, float start = 0, float end = 360, float rot = 0) {
        const int32_t p = test::add_view_arc(0, cx, cy, rx, ry, start, end, rot);
        stamp_new_object(p);
        return p;
    }
    int32_t circle(double cx, double cy, double r) { return arc(cx, cy, r, r); }

    static Seg seg_at(int32_t p) {
        Seg s{};
        get_line_points(p, s.x1, s.y1, s.x2, s.y2);
        return s;
    }
    // The live objects of kind k in drawing order.
    std::vector<int32_t> live_of_kind(TObjectKind k) {
        // Positions start at 1, since 0 stands for no object. Tests index the result directly and
        // so rely on its order: the first input line is expected at index 0 even when it alone was
        // trimmed, and a newly added chamfer line or arc comes after the inputs.
        std::vector<int32_t> v;
        for (int32_t p = 1; p <= store.object_count; ++p)
            if (is_object_live(p) && get_object_kind(p) == k) v.push_back(p);
        return v;
    }
    // Every position with its step bytes and geometry: to see that nothing changed.
    std::string dump_store() {
        std::ostringstream o;
        o.precision(17);
        o << store.object_count << '/' << store.object_positions_used << " step " << int(store.undo_step_current)
          << '/' << int(store.undo_step_newest) << " mod " << int(state.document.drawing_modified) << '\n';
        // Runs to object_positions_used, where dump_live stops at object_count, and does not skip
        // dead objects. Together with the step numbers in the heading this shows a construction
        // that merely opened an undo step or left a dead object behind.
        for (int32_t p = 1; p <= store.object_positions_used; ++p) o << describe(p, true) << '\n';
        return o.str();
    }
    // The live drawing: what undo and redo must bring back.
    std::string dump_live() {
        std::ostringstream o;
        // Positions and step bytes are left out of the text, so two dumps are equal when the same
        // kinds and geometry follow in the same order, whatever undo and redo did to the
        // bookkeeping.
        for (int32_t p = 1; p <= store.object_count; ++p)
            if (is_object_live(p)) o << describe(p, false) << '\n';
        return o.str();
    }
    std::string describe(int32_t p, bool steps) {
        std::ostringstream o;
        // Twelve significant digits bound what both dumps can tell apart; a smaller change in a
        // coordinate goes unnoticed. Colour and layer are not printed either, so a test that cares
        // about them has to look at the record itself, as the corner fillet does for the colour.
        o.precision(12);
        o << int(get_object_kind(p));
        if (steps) o << " [" << int(get_object_step(p)) << ',' << int(get_object_prev_step(p)) << ']';
        // A record is read as a line or an arc only if it exists and the kind at that position
        // agrees. Objects of other kinds contribute just their kind number.
        if (const TLineData* l = record_at<TLineData>(p); l && is_line_kind(get_object_kind(p)))
            o << ' ' << l->x1 << ' ' << l->y1 << ' ' << l->x2 << ' ' << l->y2;
        if (const tbogendaten* a = record_at<tbogendaten>(p); a && get_object_kind(p) == kind_arc)
            o << ' ' << a->centre_x << ' ' << a->centre_y << ' ' << a->radius_x << ' ' << a->radius_y << ' '
              << a->start_angle << ' ' << a->end_angle << ' ' << a->rotation;
        return o.str();
    }
    // Looks at dead positions as well as live ones, so a NaN or infinity written to an object that
    // was later discarded is found too. The rotation of arcs is not examined.
    bool store_has_non_finite() {
        for (int32_t p = 1; p <= store.object_positions_used; ++p) {
            if (const TLineData* l = record_at<TLineData>(p); l && is_line_kind(get_object_kind(p)))
                for (double v : {l->x1, l->y1, l->x2, l->y2})
                    if (!std::isfinite(v)) return true;
            if (const tbogendaten* a = record_at<tbogendaten>(p); a && get_object_kind(p) == kind_arc)
                for (double v : {a->centre_x, a->centre_y, a->radius_x, a->radius_y, double(a->start_angle),
                                 double(a->end_angle)})
                    if (!std::isfinite(v)) return true;
        }
        return false;
    }

    // Runs a construction and checks that it is one undo step.
    void run_undoable(const std::function<ConstructionResult()>& op) {
        // The dump taken before holds the input objects, so one undo must take back the whole
        // construction and nothing more: too little or too much undone both make the texts differ.
        // The redo at the end leaves the constructed state in place for the caller to inspect. A
        // failed ASSERT leaves just this helper, and the calling test continues.
        const std::string before = dump_live();
        ASSERT_EQ(op(), ConstructionResult::done);
        const std::string after = dump_live();
        EXPECT_NE(after, before);
        EXPECT_EQ(state.document.drawing_modified, 1);
        undo_step();
        EXPECT_EQ(dump_live(), before);
        redo_step();
        EXPECT_EQ(dump_live(), after);
    }
};

void expect_seg(const Seg& s, Seg e, double tol = 1e-9) {
    EXPECT_NEAR(s.x1, e.x1, tol);
    EXPECT_NEAR(s.y1, e.y1, tol);
    EXPECT_NEAR(s.x2, e.x2, tol);
    EXPECT_NEAR(s.y2, e.y2, tol);
}

// The same segment, its ends in either order.
void expect_same_segment(const Seg& s, Seg e, double tol = 1e-6) {
    const bool same = std::hypot(s.x1 - e.x1, s.y1 - e.y1) < tol && std::hypot(s.x2 - e.x2, s.y2 - e.y2) < tol;
    const bool swapped = std::hypot(s.x1 - e.x2, s.y1 - e.y2) < tol && std::hypot(s.x2 - e.x1, s.y2 - e.y1) < tol;
    EXPECT_TRUE(same || swapped) << s.x1 << ',' << s.y1 << " - " << s.x2 << ',' << s.y2;
}

// Distance to the infinite line through l, not to the segment: the cross product of direction and
// offset, divided by the length. For l from (0, 0) to (10, 0) and the point (3, 4) that is |10*4 -
// 0*3| / 10 = 4. The ends of l must differ, or the division is by zero.
double distance_to_line(double px, double py, Seg l) {
    const double dx = l.x2 - l.x1, dy = l.y2 - l.y1;
    return std::fabs(dx * (py - l.y1) - dy * (px - l.x1)) / std::hypot(dx, dy);
}

TEST_F(Constructions, TrimLinesKeepTheClickedSide) {
    struct Case {
        const char* name;
        Seg first, second;
        // click2 matters just for cases with both set; otherwise it stays at (0, 0) and the second
        // line must come back unchanged.
        TPointD click1, click2;
        bool both;
        Seg expected1, expected2;
    };
    // The side is judged along the line, so the click need not lie on it: the foot of (2, 2.5) on
    // the diagonal is (2.25, 2.25), before the crossing at (5, 5), and the start is kept. The same
    // operation lengthens: with the crossing at x = 6 beyond the end at x = 4, the end moves out
    // to 6. The lines keep their direction here, unlike with fillets.
    const std::vector<Case> cases = {
        {"click left of the crossing", {0, 0, 10, 0}, {5, -5, 5, 5}, {2, 0}, {}, false, {0, 0, 5, 0}, {5, -5, 5, 5}},
        {"click right of the crossing", {0, 0, 10, 0}, {5, -5, 5, 5}, {8, 0}, {}, false, {5, 0, 10, 0}, {5, -5, 5, 5}},
        {"both lines", {0, 0, 10, 0}, {5, -5, 5, 5}, {8, 0}, {5, 3}, true, {5, 0, 10, 0}, {5, 0, 5, 5}},
        {"slanting, click beside the line", {0, 0, 10, 10}, {0, 10, 10, 0}, {2, 2.5}, {}, false, {0, 0, 5, 5},
         {0, 10, 10, 0}},
        {"lengthened to a crossing beyond the end", {0, 0, 4, 0}, {6, -5, 6, 5}, {1, 0}, {}, false, {0, 0, 6, 0},
         {6, -5, 6, 5}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fresh();
        const int32_t a = line(c.first), b = line(c.second);
        run_undoable([&] { return trim_lines_to_intersection({a, b, c.click1, c.click2}, c.both); });
        const auto lines = live_of_kind(kind_line);
        ASSERT_EQ(lines.size(), 2u);
        expect_seg(seg_at(lines[0]), c.expected1);
        expect_seg(seg_at(lines[1]), c.expected2);
        EXPECT_TRUE(take_shown_messages().empty());
    }
}

TEST_F(Constructions, FilletOfTheCornerExample) {
    const int32_t a = line({0, 0, 10, 0}), b = line({0, 0, 0, 10});
    // Mode 2 trims both lines. At a right angle the touching points lie one radius from the
    // corner, at (2, 0) and (0, 2), which puts the centre at (2, 2).
    run_undoable([&] { return fillet_lines({a, b, {8, 0}, {0, 8}}, 2, 2, 255); });
    const auto lines = live_of_kind(kind_line);
    ASSERT_EQ(lines.size(), 2u);
    // A line trimmed by a fillet comes back with its far end first and the touching point second,
    // so this one is reversed from (0, 0) - (10, 0). The tangency test below relies on that when
    // it takes x2, y2 as the new end.
    expect_seg(seg_at(lines[0]), {10, 0, 2, 0});
    expect_seg(seg_at(lines[1]), {0, 10, 0, 2});
    const auto arcs = live_of_kind(kind_arc);
    ASSERT_EQ(arcs.size(), 1u);
    const tbogendaten* r = record_at<tbogendaten>(arcs[0]);
    EXPECT_NEAR(r->centre_x, 2, 1e-9);
    EXPECT_NEAR(r->centre_y, 2, 1e-9);
    EXPECT_NEAR(r->radius_x, 2, 1e-9);
    EXPECT_EQ(r->colour, 255u);
    // The short arc that faces the corner: its middle lies towards (0, 0).
    double mx, my;
    // Seen from the centre, (2, 0) lies at 90 degrees and (0, 2) at 180, so the middle is at 135
    // degrees: 2 - 2 * 0.7071 = 0.586 in both coordinates. The 270 degree arc between the same
    // ends would have its middle on the far side.
    precise_ellipse_point(r->centre_x, r->centre_y, 2, 2, 0, (r->start_angle + r->end_angle) / 2, mx, my);
    EXPECT_NEAR(mx, 2 - std::sqrt(2.0), 1e-6);
    EXPECT_NEAR(my, 2 - std::sqrt(2.0), 1e-6);
    EXPECT_NEAR(r->end_angle - r->start_angle, 90, 1e-4);
}

TEST_F(Constructions, FilletArcsAreTangentToBothLines) {
    // Corners of many openings and turns; the lines' far ends are kept.
    const double radius = 3;
    for (double turn : {0.0, 17.0, 90.0, 200.0, 333.0}) {
        for (double opening : {10.0, 30.0, 60.0, 90.0, 120.0, 150.0, 175.0}) {
            SCOPED_TRACE(std::to_string(turn) + "/" + std::to_string(opening));
            fresh();
            // The lines must be long enough for the sharpest corner: at an opening of 10 degrees
            // the touching point is 3 / tan(5°), about 34.3, from the corner, which fits into 80.
            // A larger radius or smaller opening here needs longer lines.
            const double c = 100, l = 80;
            auto end_at = [&](double angle) {
                // The sine is subtracted because y grows downwards; this keeps the angles in the
                // same sense as those of the arcs.
                return TPointD{c + l * std::cos(angle * M_PI / 180), c - l * std::sin(angle * M_PI / 180)};
            };
            const TPointD e1 = end_at(turn), e2 = end_at(turn + opening);
            // One line runs into the corner and the other out of it, so the fillet has to find the
            // shared end whichever way a line was drawn.
            const Seg s1{e1.x, e1.y, c, c}, s2{c, c, e2.x, e2.y};  // sharing the corner point
            const int32_t a = line(s1), b = line(s2);
            const TPointD k1{(e1.x + c) / 2, (e1.y + c) / 2}, k2{(e2.x + c) / 2, (e2.y + c) / 2};
            ASSERT_EQ(fillet_lines({a, b, k1, k2}, radius, 2, 0), ConstructionResult::done);
            const auto arcs = live_of_kind(kind_arc);
            ASSERT_EQ(arcs.size(), 1u);
            const tbogendaten* r = record_at<tbogendaten>(arcs[0]);
            EXPECT_NEAR(r->radius_x, radius, 1e-6);
            EXPECT_NEAR(distance_to_line(r->centre_x, r->centre_y, s1), radius, 1e-6);
            EXPECT_NEAR(distance_to_line(r->centre_x, r->centre_y, s2), radius, 1e-6);
            // The arc's ends are the trimmed lines' new ends.
            const auto lines = live_of_kind(kind_line);
            const Seg n1 = seg_at(lines[0]), n2 = seg_at(lines[1]);
            double sx, sy, ex, ey;
            precise_ellipse_point(r->centre_x, r->centre_y, radius, radius, 0, r->start_angle, sx, sy);
            precise_ellipse_point(r->centre_x, r->centre_y, radius, radius, 0, r->end_angle, ex, ey);
            // The arc runs counter-clockwise from start to end, so which line it starts at depends
            // on how the corner is turned. Both pairings are accepted, but each arc end must meet
            // a different line.
            const bool ends_match = (std::hypot(sx - n1.x2, sy - n1.y2) < 1e-5 && std::hypot(ex - n2.x2, ey - n2.y2) < 1e-5) ||
                                    (std::hypot(sx - n2.x2, sy - n2.y2) < 1e-5 && std::hypot(ex - n1.x2, ey - n1.y2) < 1e-5);
            EXPECT_TRUE(ends_match);
            // The radii at the touching points are perpendicular to the lines, so the sweep is
            // what the opening lacks to 180 degrees: an opening of 60 gives an arc of 120. This
            // also rules out the long way round.
            EXPECT_NEAR(r->end_angle - r->start_angle, 180 - opening, 1e-3);
            EXPECT_FALSE(store_has_non_finite());
        }
    }
}

TEST_F(Constructions, FilletAndChamferTrimModes) {
    struct Case {
        bool chamfer;
        // 0 leaves both lines as they are, 1 trims the first and 2 trims both. The connection is
        // added in each mode.
        uint8_t mode;
        Seg expected1, expected2, connection;  // connection: the chamfer line or the arc's ends
    };
    // The chamfer is given by the length of its own line, not by the distance cut from the corner.
    // At a right angle 2 * sqrt(2) takes 2 off each line, which gives the same connection from (2,
    // 0) to (0, 2) as the fillet of radius 2, so both share one set of expected points.
    const double c = 2 * std::sqrt(2.0);
    const std::vector<Case> cases = {
        {false, 0, {0, 0, 10, 0}, {0, 0, 0, 10}, {2, 0, 0, 2}},
        {false, 1, {10, 0, 2, 0}, {0, 0, 0, 10}, {2, 0, 0, 2}},
        {true, 0, {0, 0, 10, 0}, {0, 0, 0, 10}, {2, 0, 0, 2}},
        {true, 1, {10, 0, 2, 0}, {0, 0, 0, 10}, {2, 0, 0, 2}},
        {true, 2, {10, 0, 2, 0}, {0, 10, 0, 2}, {2, 0, 0, 2}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(std::string(k.chamfer ? "chamfer" : "fillet") + " mode " + std::to_string(k.mode));
        fresh();
        const int32_t a = line({0, 0, 10, 0}), b = line({0, 0, 0, 10});
        const TwoObjectPick pick{a, b, {8, 0}, {0, 8}};
        run_undoable([&] { return k.chamfer ? chamfer_lines(pick, c, k.mode, 0) : fillet_lines(pick, 2, k.mode, 0); });
        const auto lines = live_of_kind(kind_line);
        // A chamfer adds a third line behind the two picked ones, while a fillet adds an arc and
        // leaves the number of lines at two.
        ASSERT_EQ(lines.size(), k.chamfer ? 3u : 2u);
        expect_seg(seg_at(lines[0]), k.expected1);
        expect_seg(seg_at(lines[1]), k.expected2);
        if (k.chamfer) {
            expect_same_segment(seg_at(lines[2]), k.connection);
        } else {
            const tbogendaten* r = record_at<tbogendaten>(live_of_kind(kind_arc).at(0));
            Seg ends{};
            precise_ellipse_point(r->centre_x, r->centre_y, 2, 2, 0, r->start_angle, ends.x1, ends.y1);
            precise_ellipse_point(r->centre_x, r->centre_y, 2, 2, 0, r->end_angle, ends.x2, ends.y2);
            expect_same_segment(ends, k.connection, 1e-5);
        }
    }
}

TEST_F(Constructions, TrimLineAtArc) {
    struct Case {
        const char* name;
        Seg line;
        double start, end;  // the arc about (0, 0) with radius 10
        TPointD click;
        Seg expected;
    };
    // The line x = 5 meets the circle where the cosine is 0.5, at 60 and 300 degrees, so y is
    // -8.66 and 8.66. The quarter arc from 0 to 90 holds just the upper crossing, and the lower
    // one must not cut.
    const double h = 10 * std::sin(M_PI / 3);  // 8.66...
    // A click between two crossings keeps the piece between them, cutting both ends. A click
    // outside keeps the piece on its side up to the nearer crossing: from 15, the crossing at 10
    // counts and the one at -10 does not.
    const std::vector<Case> cases = {
        {"click between the crossings", {-20, 0, 20, 0}, 0, 360, {1, 0}, {-10, 0, 10, 0}},
        {"click outside: the nearer crossing cuts", {-20, 0, 20, 0}, 0, 360, {15, 0}, {10, 0, 20, 0}},
        {"click outside on the other end", {-20, 0, 20, 0}, 0, 360, {-15, 0}, {-20, 0, -10, 0}},
        {"one crossing with a quarter arc", {5, -20, 5, 20}, 0, 90, {5, -15}, {5, -20, 5, -h}},
        {"a crossing on the axis is a crossing", {0, -20, 0, 20}, 0, 180, {0, -15}, {0, -20, 0, -10}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fresh();
        const int32_t l = line(c.line);
        const int32_t a = arc(0, 0, 10, 10, float(c.start), float(c.end));
        run_undoable([&] { return trim_line_at_arc({l, a, c.click, {}}); });
        expect_same_segment(seg_at(live_of_kind(kind_line).at(0)), c.expected, 1e-6);
    }
}

TEST_F(Constructions, TrimCirclesKeepTheClickedPartAlsoThroughZero) {
    struct Case {
        const char* name;
        TPointD click1, click2;
        bool both;
        // Sweeps are compared instead of end angles because a part through 0 runs past 360:
        // clicking (10, 0) on the first circle keeps 300 to 420, a sweep of 120. An untrimmed
        // second circle is expected as start 0 and sweep 360.
        double start1, sweep1, start2, sweep2;
    };
    // Circles of radius 10 about (0, 0) and (10, 0) cross at 60° and 300°
    // about the first centre, 120° and 240° about the second.
    const std::vector<Case> cases = {
        {"part through 180", {-10, 0}, {}, false, 60, 240, 0, 360},
        {"part through 0", {10, 0}, {}, false, 300, 120, 0, 360},
        {"both circles", {-10, 0}, {20, 0}, true, 60, 240, 240, 240},
        {"both, the inner parts", {10, 0}, {0, 0}, true, 300, 120, 120, 120},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fresh();
        const int32_t a = circle(0, 0, 10), b = circle(10, 0, 10);
        run_undoable([&] { return trim_arcs_at_intersection({a, b, c.click1, c.click2}, c.both); });
        const auto arcs = live_of_kind(kind_arc);
        ASSERT_EQ(arcs.size(), 2u);
        const tbogendaten* r1 = record_at<tbogendaten>(arcs[0]);
        const tbogendaten* r2 = record_at<tbogendaten>(arcs[1]);
        // Brings a start stored a full turn higher back below 360. The remainder keeps its sign,
        // so a start stored as -60 would not pass for 300; starts must not be negative.
        EXPECT_NEAR(std::fmod(r1->start_angle, 360.0f), c.start1, 1e-3);
        EXPECT_NEAR(r1->end_angle - r1->start_angle, c.sweep1, 1e-3);
        EXPECT_NEAR(std::fmod(r2->start_angle, 360.0f), c.start2, 1e-3);
        EXPECT_NEAR(r2->end_angle - r2->start_angle, c.sweep2, 1e-3);
    }
}

TEST_F(Constructions, TrimArcAtLineAlsoForTurnedEllipses) {
    {
        const int32_t a = circle(0, 0, 10), l = line({5, -20, 5, 20});
        run_undoable([&] { return trim_arc_at_line({a, l, {-10, 0}, {}}); });
        const tbogendaten* r = record_at<tbogendaten>(live_of_kind(kind_arc).at(0));
        EXPECT_NEAR(r->start_angle, 60, 1e-3);
        EXPECT_NEAR(r->end_angle, 300, 1e-3);
    }
    // A turned ellipse: the new ends lie on the line, and the clicked side stays.
    fresh();
    // The angles of a turned ellipse are not predicted here. They are turned back into points,
    // which must lie on x = 4.
    const int32_t a = arc(0, 0, 20, 10, 0, 360, 30), l = line({4, -30, 4, 30});
    run_undoable([&] { return trim_arc_at_line({a, l, {-18, 0}, {}}); });
    const tbogendaten* r = record_at<tbogendaten>(live_of_kind(kind_arc).at(0));
    EXPECT_FLOAT_EQ(r->rotation, 30);
    double x, y;
    precise_ellipse_point(0, 0, 20, 10, 30, r->start_angle, x, y);
    EXPECT_NEAR(x, 4, 1e-4);
    precise_ellipse_point(0, 0, 20, 10, 30, r->end_angle, x, y);
    EXPECT_NEAR(x, 4, 1e-4);
    // Half the sum lies on the kept part just when the end angle is stored larger than the start,
    // as with 60 and 300, whose middle is 180. Storing the end below the start would fail here
    // even if both points were right.
    precise_ellipse_point(0, 0, 20, 10, 30, (r->start_angle + r->end_angle) / 2, x, y);
    EXPECT_LT(x, 4);
}

TEST_F(Constructions, TangentPoint) {
    // The arguments are centre, radius, outside point and a click that chooses between the two
    // solutions. With r = 5 and distance d = 13 the touching points are at x = r * r / d = 25/13
    // and y = 5 * 12 / 13 = 60/13 to either side, 12 being the tangent's length.
    const auto upper = compute_tangent_point(0, 0, 5, 13, 0, {2, -5});
    ASSERT_TRUE(upper.has_value());
    EXPECT_NEAR(upper->x, 25.0 / 13, 1e-9);
    EXPECT_NEAR(upper->y, -60.0 / 13, 1e-9);
    const auto lower = compute_tangent_point(0, 0, 5, 13, 0, {2, 5});
    ASSERT_TRUE(lower.has_value());
    EXPECT_NEAR(lower->y, 60.0 / 13, 1e-9);
    // Equally near: the second, the upper one on the screen.
    EXPECT_NEAR(compute_tangent_point(0, 0, 5, 13, 0, {0, 0})->y, -60.0 / 13, 1e-9);
    // On or inside the circle: none.
    EXPECT_FALSE(compute_tangent_point(0, 0, 5, 5, 0, {}).has_value());
    EXPECT_FALSE(compute_tangent_point(0, 0, 5, 1, 1, {}).has_value());
    // A circle of radius 0 is refused even though the point lies outside it.
    EXPECT_FALSE(compute_tangent_point(0, 0, 0, 1, 1, {}).has_value());
}

TEST_F(Constructions, TangentLinesOfTwoCircles) {
    struct Case {
        const char* name;
        double x1, r1, x2, r2;  // centres on the x axis
        TPointD click;
        bool upper;  // the tangent above (smaller y)
    };
    // Just the click on the first circle chooses the side; the second click is left at (0, 0).
    // Overlapping circles still have outer tangents as long as neither lies inside the other: the
    // centres are 6 apart and the radii differ by 1.
    const std::vector<Case> cases = {
        {"equal circles, click above", 0, 5, 20, 5, {0, -6}, true},
        {"equal circles, click below", 0, 5, 20, 5, {0, 6}, false},
        {"small then large", 0, 2, 20, 6, {0, -3}, true},
        {"large then small", 0, 6, 20, 2, {0, 7}, false},
        {"overlapping circles", 0, 5, 6, 4, {0, -6}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fresh();
        const int32_t a = circle(c.x1, 0, c.r1), b = circle(c.x2, 0, c.r2);
        run_undoable([&] { return add_tangent_line_to_circles({a, b, c.click, {}}, 0); });
        const auto lines = live_of_kind(kind_line);
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_EQ(get_object_step(lines[0]), store.undo_step_current);
        const Seg t = seg_at(lines[0]);
        EXPECT_NEAR(distance_to_line(c.x1, 0, t), c.r1, 1e-9);
        EXPECT_NEAR(distance_to_line(c.x2, 0, t), c.r2, 1e-9);
        EXPECT_EQ((t.y1 + t.y2) / 2 < 0, c.upper);
        // The ends are the touching points.
        const double d1 = std::min(std::hypot(t.x1 - c.x1, t.y1), std::hypot(t.x2 - c.x1, t.y2));
        EXPECT_NEAR(d1, c.r1, 1e-9);
    }
}

TEST_F(Constructions, TangentHalfCircle) {
    const int32_t a = circle(0, 0, 2), b = circle(20, 0, 3);
    run_undoable([&] { return add_tangent_arc_to_circles({a, b, {}, {}}, 0); });
    const auto arcs = live_of_kind(kind_arc);
    ASSERT_EQ(arcs.size(), 3u);
    const tbogendaten* r = record_at<tbogendaten>(arcs[2]);
    // The half circle spans the gap between the facing sides: the first circle ends at x = 2 and
    // the second begins at 17, so the centre is at 9.5 and the radius is 7.5. From 180 to 360
    // degrees it is the lower half on the screen.
    EXPECT_NEAR(r->centre_x, 9.5, 1e-9);
    EXPECT_NEAR(r->centre_y, 0, 1e-9);
    EXPECT_NEAR(r->radius_x, 7.5, 1e-9);
    EXPECT_NEAR(r->start_angle, 180, 1e-4);
    EXPECT_NEAR(r->end_angle, 360, 1e-4);
}

// The construction commands hand their results to the drawing only: the
// interactive tools' working state (centre, radii, angles of a three-point
// arc in progress) is the same before and after each.
TEST_F(Constructions, ConstructionsLeaveTheToolsWorkingStateAlone) {
    struct Case {
        const char* what;
        // The input objects are made inside the call, after fresh() has emptied the drawing; made
        // while the table is built, they would be cleared before use.
        std::function<bool()> run;  // true: it did construct
    };
    const auto done = ConstructionResult::done;
    // A braced list is evaluated from left to right, so l[0] is the horizontal line, to which the
    // click k1 belongs.
    const auto two_lines = [&] { return std::array{line({0, 0, 10, 0}), line({0, 0, 0, 10})}; };
    const TPointD k1{8, 0}, k2{0, 8};
    const Case cases[] = {
        {"trim", [&] { const auto l = two_lines(); return trim_lines_to_intersection({l[0], l[1], k1, k2}, true) == done; }},
        {"fillet", [&] { const auto l = two_lines(); return fillet_lines({l[0], l[1], k1, k2}, 2, 2, 0) == done; }},
        {"fillet, no trim", [&] { const auto l = two_lines(); return fillet_lines({l[0], l[1], k1, k2}, 2, 0, 0) == done; }},
        {"chamfer", [&] { const auto l = two_lines(); return chamfer_lines({l[0], l[1], k1, k2}, 2, 2, 0) == done; }},
        {"tangent arc", [&] { return add_tangent_arc_to_circles({circle(0, 0, 2), circle(20, 0, 3), {}, {}}, 0) == done; }},
        {"arc through points", [&] { return add_arc_through_points({0, 0}, {5, -5}, {10, 0}, 0) != 0; }},
    };
    for (const Case& c : cases) {
        fresh();
        // Marker values that differ from the centres, radii and angles these cases construct, so a
        // write to the working state shows up in the comparisons below.
        element_work().arc_centre = {-1, -2};
        element_work().radius = element_work().radius_x = element_work().radius_y = element_work().radius2 = 99;
        element_work().angles = {11, 22, 33};
        EXPECT_TRUE(c.run()) << c.what;
        EXPECT_EQ(element_work().arc_centre, (TPointD{-1, -2})) << c.what;
        EXPECT_EQ(element_work().radius, 99) << c.what;
        EXPECT_EQ(element_work().radius_x, 99) << c.what;
        EXPECT_EQ(element_work().radius_y, 99) << c.what;
        EXPECT_EQ(element_work().radius2, 99) << c.what;
        EXPECT_EQ(element_work().angles, (std::array<float, 3>{11, 22, 33})) << c.what;
    }
}

TEST_F(Constructions, ArcThroughThreePointsIsExactAndRefusesPointsOnOneLine) {
    const int32_t p = add_arc_through_points({0, 0}, {5, -5}, {10, 0}, 0);  // a horizontal chord
    ASSERT_NE(p, 0);
    const tbogendaten* r = record_at<tbogendaten>(p);
    EXPECT_NEAR(r->centre_x, 5, 1e-12);
    EXPECT_NEAR(r->centre_y, 0, 1e-12);
    EXPECT_NEAR(r->radius_x, 5, 1e-12);
    // The arc is stored counter-clockwise, so it starts at the last point, (10, 0), and ends at
    // the first, (0, 0). The order in which the points were given is not kept.
    EXPECT_NEAR(r->start_angle, 0, 1e-5);  // through the top: 0 to 180
    EXPECT_NEAR(r->end_angle, 180, 1e-5);
    const int32_t count = store.object_count;
    // A slanting line, a vertical one, three equal points, and a first point equal to the last:
    // none of these fixes a single circle. The result is then 0, the position that stands for no
    // object.
    for (auto pts : std::vector<std::array<TPointD, 3>>{{{{0, 0}, {1, 1}, {2, 2}}},
                                                        {{{0, 0}, {0, 1}, {0, 2}}},
                                                        {{{3, 3}, {3, 3}, {3, 3}}},
                                                        {{{0, 0}, {4, 0}, {0, 0}}}})
        EXPECT_EQ(add_arc_through_points(pts[0], pts[1], pts[2], 0), 0);
    EXPECT_EQ(store.object_count, count);
}

TEST_F(Constructions, ImpossibleCasesCreateNothingAndReportIt) {
    using R = ConstructionResult;
    using Make = std::function<TwoObjectPick(Constructions&)>;
    using Run = std::function<R(const TwoObjectPick&)>;
    struct Case {
        const char* name;
        Make make;
        Run run;
        R expected;
    };
    auto lines = [](Seg a, Seg b) -> Make {
        // The ends are captured by copy because the returned function runs long after the
        // parameters of the outer one are gone. The clicks are the start of the first line and the
        // end of the second.
        return [=](Constructions& t) { return TwoObjectPick{t.line(a), t.line(b), {a.x1, a.y1}, {b.x2, b.y2}}; };
    };
    auto circles = [](double x1, double r1, double x2, double r2) -> Make {
        return [=](Constructions& t) { return TwoObjectPick{t.circle(x1, 0, r1), t.circle(x2, 0, r2), {x1 + r1, 0}, {x2 + r2, 0}}; };
    };
    const Run trim = [](const TwoObjectPick& p) { return trim_lines_to_intersection(p, true); };
    const Run fillet = [](const TwoObjectPick& p) { return fillet_lines(p, 2, 2, 0); };
    const Run fillet_0 = [](const TwoObjectPick& p) { return fillet_lines(p, 2, 0, 0); };
    const Run chamfer = [](const TwoObjectPick& p) { return chamfer_lines(p, 2, 2, 0); };
    const Run line_at_arc = [](const TwoObjectPick& p) { return trim_line_at_arc(p); };
    const Run arc_at_line = [](const TwoObjectPick& p) { return trim_arc_at_line(p); };
    const Run trim_circles = [](const TwoObjectPick& p) { return trim_arcs_at_intersection(p, true); };
    const Run tangent = [](const TwoObjectPick& p) { return add_tangent_line_to_circles(p, 0); };
    const Run half_circle = [](const TwoObjectPick& p) { return add_tangent_arc_to_circles(p, 0); };

    // Lines in one direction count as parallel even if they share an end, and so does a rise of
    // 1e-12 over a length of 10. Everything else is impossible: the line y = 5 meets the full
    // circle at 210 and 330 degrees, outside the arc from 0 to 180; a line that touches gives one
    // point, where trimming an arc needs two; and circles of radius 5 that are 10 apart leave no
    // gap for a half circle.
    const std::vector<Case> cases = {
        {"trim parallel", lines({0, 0, 10, 0}, {0, 5, 10, 5}), trim, R::parallel_lines},
        {"fillet parallel", lines({0, 0, 10, 0}, {0, 5, 10, 5}), fillet, R::parallel_lines},
        {"chamfer parallel", lines({0, 0, 10, 0}, {0, 5, 10, 5}), chamfer, R::parallel_lines},
        {"fillet collinear, shared end, same way", lines({0, 0, 10, 0}, {0, 0, 20, 0}), fillet, R::parallel_lines},
        {"fillet collinear, shared end, no trim", lines({0, 0, 10, 0}, {0, 0, 20, 0}), fillet_0, R::parallel_lines},
        {"chamfer collinear, shared end, same way", lines({0, 0, 10, 0}, {0, 0, 20, 0}), chamfer, R::parallel_lines},
        {"fillet collinear, continuing", lines({0, 0, 10, 0}, {10, 0, 20, 0}), fillet, R::parallel_lines},
        {"trim collinear, shared end", lines({0, 0, 10, 0}, {10, 0, 20, 0}), trim, R::parallel_lines},
        {"fillet almost parallel", lines({0, 0, 10, 0}, {0, 1, 10, 1 + 1e-12}), fillet, R::parallel_lines},
        {"fillet radius 0", lines({0, 0, 10, 0}, {0, 0, 0, 10}),
         [](const TwoObjectPick& p) { return fillet_lines(p, 0, 2, 0); }, R::impossible},
        {"fillet radius NaN", lines({0, 0, 10, 0}, {0, 0, 0, 10}),
         [](const TwoObjectPick& p) { return fillet_lines(p, NAN, 2, 0); }, R::impossible},
        {"chamfer length -1", lines({0, 0, 10, 0}, {0, 0, 0, 10}),
         [](const TwoObjectPick& p) { return chamfer_lines(p, -1, 2, 0); }, R::impossible},
        {"fillet with a line of no length", lines({3, 3, 3, 3}, {0, 0, 0, 10}), fillet, R::impossible},
        {"the same line twice", [](Constructions& t) { const int32_t a = t.line({0, 0, 10, 0}); return TwoObjectPick{a, a, {}, {}}; },
         trim, R::impossible},
        {"a circle where a line is needed", [](Constructions& t) { return TwoObjectPick{t.circle(0, 0, 5), t.line({0, 0, 10, 0}), {}, {}}; },
         trim, R::impossible},
        {"line missing the circle", [](Constructions& t) { return TwoObjectPick{t.line({-20, 20, 20, 20}), t.circle(0, 0, 10), {}, {}}; },
         line_at_arc, R::impossible},
        {"line missing the arc", [](Constructions& t) { return TwoObjectPick{t.line({-20, 5, 20, 5}), t.arc(0, 0, 10, 10, 0, 180), {}, {}}; },
         line_at_arc, R::impossible},
        {"arc at a line missing it", [](Constructions& t) { return TwoObjectPick{t.circle(0, 0, 10), t.line({-20, 20, 20, 20}), {}, {}}; },
         arc_at_line, R::impossible},
        {"arc at a line touching it", [](Constructions& t) { return TwoObjectPick{t.circle(0, 0, 10), t.line({-20, 10, 20, 10}), {}, {}}; },
         arc_at_line, R::impossible},
        {"equal concentric circles", circles(0, 10, 0, 10), trim_circles, R::impossible},
        {"circles apart", circles(0, 5, 20, 5), trim_circles, R::impossible},
        {"circle inside circle", circles(0, 10, 1, 2), trim_circles, R::impossible},
        {"ellipse where a circle is needed", [](Constructions& t) { return TwoObjectPick{t.arc(0, 0, 10, 5), t.circle(8, 0, 5), {}, {}}; },
         trim_circles, R::impossible},
        {"tangent of equal concentric circles", circles(0, 10, 0, 10), tangent, R::impossible},
        {"tangent of a circle inside another", circles(0, 10, 1, 2), tangent, R::impossible},
        {"tangent of circles touching inside", circles(0, 10, 8, 2), tangent, R::impossible},
        {"half circle of concentric circles", circles(0, 10, 0, 4), half_circle, R::impossible},
        {"half circle of circles touching outside", circles(0, 5, 10, 5), half_circle, R::impossible},
        {"half circle of a circle inside another", circles(0, 10, 1, 2), half_circle, R::impossible},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fresh();
        // Keeps the store from holding just the picked objects, so that a refused construction
        // which changed some other object would show in the dump.
        line({100, 100, 200, 100});  // something else in the drawing
        const TwoObjectPick pick = c.make(*this);
        // Cleared after the inputs have been made, so the flag in the dump is 0 beforehand and a
        // refused construction that marks the drawing as modified is noticed.
        state.document.drawing_modified = 0;
        const std::string before = dump_store();
        int redraws = 0;
        // Installed after the inputs exist, so that drawing them is not counted. A refusal must
        // not cause a redraw.
        services.redraw = [&] { ++redraws; };
        EXPECT_EQ(c.run(pick), c.expected);
        EXPECT_EQ(dump_store(), before);
        EXPECT_EQ(redraws, 0);
        // Parallel lines are the one refusal that the user is told about, with exactly one
        // message. The impossible cases stay silent and are reported through the result alone.
        const std::vector<std::string> shown = take_shown_messages();
        if (c.expected == R::parallel_lines)
            EXPECT_EQ(shown, std::vector<std::string>{parallel_text});
        else
            EXPECT_TRUE(shown.empty());
    }
}

}  // namespace

namespace {

TEST_F(Constructions, CutLinePieceKeepsWithinTheOldLine) {
    struct Case {
        const char* what;
        // The points are dropped perpendicularly onto the line, so (20, 5) and (60, -5) cut
        // between x = 20 and x = 60. Their order does not matter, and a foot beyond an end is
        // limited to that end: 60 and 130 leave 0 to 60. If the feet lie beyond opposite ends, the
        // whole line goes and nothing is left.
        TPointD a, b;  // drawing units, along the line y = 0 from 0 to 100 unless said
        std::vector<Seg> left;
    };
    const std::vector<Case> cases = {
        {"inside", {20, 5}, {60, -5}, {{0, 0, 20, 0}, {60, 0, 100, 0}}},
        {"reversed", {60, 0}, {20, 0}, {{0, 0, 20, 0}, {60, 0, 100, 0}}},
        {"second foot beyond the end", {60, 0}, {130, 0}, {{0, 0, 60, 0}}},
        {"first foot before the start", {-30, 0}, {40, 0}, {{40, 0, 100, 0}}},
        {"both beyond", {-10, 0}, {120, 0}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fresh();
        const int32_t l = line({0, 0, 100, 0});
        const std::string before = dump_live();
        ASSERT_TRUE(cut_line_piece(l, c.a, c.b));
        const std::vector<int32_t> lines = live_of_kind(kind_line);
        ASSERT_EQ(lines.size(), c.left.size());
        // The remaining pieces keep the old line's direction and follow in its order, the piece at
        // the start first.
        for (size_t i = 0; i < lines.size(); ++i) expect_seg(seg_at(lines[i]), c.left[i]);
        undo_step();
        EXPECT_EQ(dump_live(), before);
    }
    // Both feet at one point, or both beyond the same end: nothing to cut.
    fresh();
    const int32_t l = line({0, 0, 100, 0});
    const std::string before = dump_store();
    // The points lie on opposite sides of the line, but both have their foot at (30, 0), so the
    // piece between them has no length. A refusal must leave even the undo steps untouched, hence
    // the full dump.
    EXPECT_FALSE(cut_line_piece(l, {30, 4}, {30, -4}));
    EXPECT_FALSE(cut_line_piece(l, {120, 0}, {150, 0}));
    EXPECT_EQ(dump_store(), before);
}

TEST_F(Constructions, DivideLineAndCloseArcRefuseWhatTheyCannotDo) {
    const int32_t l = line({0, 0, 90, 0});
    const int32_t a = arc(0, 0, 30, 20, 0, 90, 15);
    const std::string before = dump_store();
    // Fewer than two parts is no division, so 1 is refused like 0. The next two calls pass an
    // object of the wrong kind: an arc to divide, and a line to close.
    EXPECT_FALSE(divide_line(l, 1));
    EXPECT_FALSE(divide_line(l, 0));
    EXPECT_FALSE(divide_line(a, 3));
    EXPECT_FALSE(close_arc(l));
    // A piece of an ellipse, of a rotated arc, or at one angle twice.
    EXPECT_FALSE(cut_circle_piece(a, {10, -10}, {0, -20}));
    const int32_t c = circle(200, 200, 50);
    const std::string with_circle = dump_store();
    // Both points lie to the right of the centre (200, 200), at distances 50 and 100 but at the
    // same angle 0, so they mark no piece.
    EXPECT_FALSE(cut_circle_piece(c, {250, 200}, {300, 200}));
    EXPECT_EQ(dump_store(), with_circle);
    EXPECT_NE(before, with_circle);
    // An ellipse arc closes into its whole ellipse, keeping radii and rotation.
    ASSERT_TRUE(close_arc(a));
    const std::vector<int32_t> arcs = live_of_kind(kind_arc);
    ASSERT_EQ(arcs.size(), 2u);
    double cx, cy, rx, ry;
    float s, e, rot;
    // The closed ellipse may stand before or after the untouched circle, so it is found as the arc
    // that is not c instead of by a fixed index.
    ASSERT_TRUE(get_arc_geometry(arcs[0] == c ? arcs[1] : arcs[0], cx, cy, rx, ry, s, e, rot));
    EXPECT_EQ(s, 0);
    EXPECT_EQ(e, 360);
    EXPECT_EQ(rot, 15);
    EXPECT_EQ(rx, 30);
    EXPECT_EQ(ry, 20);
}

}  // namespace
