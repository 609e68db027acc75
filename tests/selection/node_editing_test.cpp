// Node editing on the started window: a click on an object shows its nodes
// as grips, a drag of one grip moves that node and stores it in one undo
// step, a press and release without a move leaves the drawing as it was
// (bit for bit), and after every gesture the surface equals a clean redraw.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAction>
#include <QImage>

#include <cmath>
#include <cstring>
#include <functional>
#include <vector>

#include "../mainwindow/surface_input_fixture.h"
#include "mainwindow/surface.h"
#include "mainwindow/tool_dispatch.h"
#include "model/edits/creators.h"
#include "model/edits/undo.h"
#include "model/edits/undo_commands.h"
#include "model/geometry/object_points.h"
#include "model/selection/selection.h"
#include "model/store/accessors.h"
#include "model/store/attributes.h"
#include "model/store/object_store.h"
#include "platform/diagnostics.h"
#include "render/overlays.h"
#include "selection/node_editing.h"
#include "selection/select_family.h"
#include "tools/snapping/snap_engine.h"
#include "view_lines.h"

using namespace zk;

namespace {

// Fixture for node editing. The drawing lives in the globals `state` and `store`, so most helpers
// here are static and read those directly. D() and fill_buffer() are public because the maker
// functions and the lambdas of drag_cases() call them from outside the class.
class NodeEditingTest : public test::SurfaceInputTest {
protected:
    void SetUp() override {
        SurfaceInputTest::SetUp();
        start_with_plain_surface();
        // A fatal assertion in the base set-up returns from the function it stands in and not from
        // this one, so without this check the set-up would go on without a started window.
        if (HasFatalFailure()) return;
        state.view.sheet_view_on = 0;
        pfeilaktiv();
    }
    void TearDown() override {
        SurfaceInputTest::TearDown();
    }

public:
    // A view pixel in drawing units.
    static TPointD D(double x, double y) {
        // Pixel times zoom plus origin: with zoom 2 and origin 10, pixel 100 is 210 drawing units.
        // Grips are kept in another scale, drawing units divided by the zoom, which gives 105 for
        // the same pixel.
        return {x * state.view.zoom_factor + state.view.view_origin.x, y * state.view.zoom_factor + state.view.view_origin.y};
    }
    static void fill_buffer(const std::vector<TPointD>& view_points) {
        // The point buffer is shared and appending adds to what it holds, so an earlier outline
        // would otherwise run into this one. The points go in as view pixels, unconverted, as the
        // add_view functions that read the buffer expect.
        point_buffer_clear();
        for (const TPointD& p : view_points) point_buffer_append(p.x, p.y);
    }

protected:

    // Moves to the point first, so the press arrives with the pointer already there. The button
    // stays down: the caller has to end the gesture with release() or the right button.
    void press(QPoint p) {
        move(p);
        mouse(QEvent::MouseButtonPress, p, Qt::LeftButton, Qt::LeftButton);
    }
    void release(QPoint p) { mouse(QEvent::MouseButtonRelease, p, Qt::LeftButton, Qt::NoButton); }

    // Every point the store holds, in stored order.
    static std::vector<TPointD> points_of(int32_t p) {
        std::vector<TPointD> out;
        // The callback receives references to the coordinates, and this one just copies them, so
        // reading the points leaves the store as it was.
        for_each_object_point(p, [&](double& x, double& y) { out.push_back({x, y}); });
        return out;
    }
    // The whole store as numbers: positions, kinds, steps, flags and points.
    static std::vector<double> fingerprint() {
        // The two counters and the modified flag come first, so a gesture that adds a position or
        // marks the drawing as changed shows up even if every point is the same.
        std::vector<double> f{double(store.object_count), double(store.object_positions_used),
                              double(state.document.drawing_modified)};
        // Runs over all used positions and not just the live objects, so a record that is added or
        // switched off by an edit changes the result as well.
        for (int32_t p = 1; p <= store.object_positions_used; ++p) {
            f.push_back(get_object_kind(p));
            f.push_back(get_object_step(p));
            f.push_back(is_object_live(p));
            for (const TPointD& q : points_of(p)) {
                f.push_back(q.x);
                f.push_back(q.y);
            }
        }
        return f;
    }
    static bool same_bits(const std::vector<double>& a, const std::vector<double>& b) {
        // The sizes are compared first, which keeps memcmp within both vectors. Comparing bytes is
        // stricter than ==: 0.0 and -0.0 count as different.
        return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(double)) == 0;
    }
    // Returns 0 if nothing is live; if several objects are, it records a failure and returns the
    // last. Tests look the object up again after an edit or an undo instead of relying on the
    // position they created.
    static int32_t only_live_object() {
        int32_t found = 0;
        for (int32_t p = 1; p <= store.object_positions_used; ++p) {
            if (!is_object_live(p)) continue;
            EXPECT_EQ(found, 0) << "more than one live object";
            found = p;
        }
        return found;
    }
    static void expect_points(const std::vector<TPointD>& got, const std::vector<TPointD>& want, const char* what) {
        // Ends this helper alone when the counts differ, which keeps the loop below inside both
        // vectors; the calling test runs on.
        ASSERT_EQ(got.size(), want.size()) << what;
        for (size_t i = 0; i < got.size(); ++i) {
            EXPECT_NEAR(got[i].x, want[i].x, 1e-4) << what << ", point " << i;
            EXPECT_NEAR(got[i].y, want[i].y, 1e-4) << what << ", point " << i;
        }
    }
    // The grip of node i (1-based) in view pixels.
    static QPoint grip(int32_t i) {
        // Nodes count from 1 and the vector from 0.
        const TPointD g = state.selection.grip_points[size_t(i - 1)];
        // Takes the origin's share off again: with zoom 2 and origin 10 a grip at 105 is pixel
        // 100. Rounding matters, since a plain cast would turn 99.9999 into 99.
        return {int(std::lround(g.x - state.view.view_origin.x / state.view.zoom_factor)),
                int(std::lround(g.y - state.view.view_origin.y / state.view.zoom_factor))};
    }
};

// ---- one drag per kind

struct DragCase {
    const char* name;
    // A function and not a finished object, because the list is built when the tests are
    // registered, before any SetUp has run and there is a drawing to add to.
    std::function<int32_t()> make;                 // the object, from view pixels
    QPoint pick;                                   // a click here picks it
    // Can be less than the number of stored points: the closed square stores five points and shows
    // four grips, since its closing point has none of its own.
    int32_t grips;                                 // nodes shown
    // Counts from 1 in grip order, which can differ from stored order: node 2 of the Bezier curve
    // is stored point v[3].
    int32_t node;                                  // the node dragged
    QPoint to;                                     // where it goes
    // The stored points after the drag, from those before.
    std::function<std::vector<TPointD>(std::vector<TPointD>)> expected;
};

// Stamps the object just added and hands its position on, so a maker can add, stamp and return in
// one expression. The tests begin an undo step before they call a maker.
int32_t made(int32_t p) {
    stamp_new_object(p);
    return p;
}

int32_t closed_square() {
    // The fifth point repeats the first, and that repetition is what makes the polygon closed.
    NodeEditingTest::fill_buffer({{100, 100}, {200, 100}, {200, 200}, {100, 200}, {100, 100}});
    return made(test::add_view_polygon());
}
int32_t bezier() { return made(test::add_view_bezier(0, {100, 200}, {130, 120}, {220, 120}, {250, 200})); }
// Corners (100, 100), (200, 100), (100, 180): corner 4 at (200, 180).
int32_t picture() {
    QImage image(8, 8, QImage::Format_RGB32);
    // A new QImage has undefined pixels; filling it makes the picture the same in every run, which
    // the comparisons of surface images rely on.
    image.fill(Qt::gray);
    const double z = state.view.zoom_factor;
    // Unlike the makers that read the point buffer, this one passes corners as drawing units
    // divided by the zoom, so D() is applied first and its result divided below.
    const TPointD a = NodeEditingTest::D(100, 100), b = NodeEditingTest::D(200, 100), c = NodeEditingTest::D(100, 180);
    return made(test::add_view_bitmap(0, image, {a.x / z, a.y / z}, {b.x / z, b.y / z}, {c.x / z, c.y / z}, 0));
}
int32_t metafile() {
    const double z = state.view.zoom_factor;
    const TPointD a = NodeEditingTest::D(100, 100), b = NodeEditingTest::D(200, 100), c = NodeEditingTest::D(100, 180);
    // Takes its three corners in the same scale and order as picture(), so stored point v[2] is
    // corner 3.
    return made(test::add_view_metafile(0, std::string("EMF"), {a.x / z, a.y / z}, {b.x / z, b.y / z}, {c.x / z, c.y / z}));
}
// Measures (100, 200) to (200, 200); its line 30 pixels above.
int32_t dimension() {
    // The ends of the dimension line come first and the measured points after them, so in the
    // stored points v[0] and v[1] are the line, v[2] and v[3] what it measures.
    return made(test::add_view_dimension(2, 0, {100, 170}, {200, 170}, {100, 200}, {200, 200}, {0, 0}));
}

const std::vector<DragCase>& drag_cases() {
    // Built on the first call, so it is ready when the instantiation below asks for its size,
    // whatever the order in which other static objects are set up. References to its cases stay
    // valid for the whole run.
    static const std::vector<DragCase> cases = {
        {"line", [] { return made(test::add_view_line(0, 100, 100, 200, 150)); }, {150, 125}, 2, 1, {120, 60},
         [](std::vector<TPointD> v) {
             v[0] = NodeEditingTest::D(120, 60);
             return v;
         }},
        {"open polyline keeps its last vertex and stays open",
         [] {
             NodeEditingTest::fill_buffer({{100, 100}, {200, 100}, {200, 200}});
             return made(test::add_view_polygon());
         },
         {150, 100}, 3, 3, {250, 220},
         [](std::vector<TPointD> v) {
             // Three points in and three out: the size check in expect_points() would catch a
             // closing point added by the edit.
             v[2] = NodeEditingTest::D(250, 220);
             return v;
         }},
        {"closed polygon: the last node moves, the first point closes it",
         closed_square,
         {150, 100}, 4, 4, {80, 230},
         [](std::vector<TPointD> v) {
             // Node 4 is the last corner, v[3]. The closing point v[4] is left out here and has to
             // stay on the first corner at (100, 100).
             v[3] = NodeEditingTest::D(80, 230);
             return v;
         }},
        {"closed polygon: the first node moves the closing point too",
         closed_square,
         {150, 100}, 4, 1, {90, 70},
         [](std::vector<TPointD> v) {
             // First corner and closing point are two stored points for one grip; moving v[0]
             // alone would open the outline.
             v[0] = v[4] = NodeEditingTest::D(90, 70);
             return v;
         }},
        {"spline",
         [] {
             NodeEditingTest::fill_buffer({{100, 100}, {150, 60}, {200, 100}, {250, 60}, {300, 100}});
             return made(test::add_view_spline());
         },
         {100, 100}, 5, 3, {200, 140},
         [](std::vector<TPointD> v) {
             v[2] = NodeEditingTest::D(200, 140);
             return v;
         }},
        {"gradient area keeps its point count",
         [] {
             NodeEditingTest::fill_buffer({{100, 100}, {200, 100}, {200, 200}, {100, 200}});
             return made(test::add_view_gradient(3, 0x0000ff, 0x00ff00, false, false));
         },
         {150, 150}, 4, 1, {90, 80},
         [](std::vector<TPointD> v) {
             // This outline is stored without a repeated first point, so the first node moves v[0]
             // and no other point follows.
             v[0] = NodeEditingTest::D(90, 80);
             return v;
         }},
        {"Bezier curve: node 3 is the first inner control point",
         bezier, {100, 200}, 4,
         3, {140, 100},
         [](std::vector<TPointD> v) {
             // The grips don't follow the curve's stored order of start, inner, inner, end: node 3
             // is v[1], while node 2 in the next case is v[3].
             v[1] = NodeEditingTest::D(140, 100);
             return v;
         }},
        {"Bezier curve: node 2 is the end point",
         bezier, {100, 200}, 4,
         2, {270, 230},
         [](std::vector<TPointD> v) {
             v[3] = NodeEditingTest::D(270, 230);
             return v;
         }},
        {"picture: corner 4 moves corner 1",
         picture,
         {150, 140}, 4, 4, {220, 190},
         [](std::vector<TPointD> v) {
             // Corner 4 is not stored but follows from the others as corner 2 + corner 3 - corner
             // 1, here (200, 180). With corners 2 and 3 held and corner 4 dropped at (220, 190),
             // corner 1 has to become (80, 90).
             v[0] = NodeEditingTest::D(200 + 100 - 220, 100 + 180 - 190);
             return v;
         }},
        {"picture: corner 2",
         picture,
         {150, 140}, 4, 2, {230, 90},
         [](std::vector<TPointD> v) {
             // A stored corner moves by itself: corners 1 and 3 keep their places, and the derived
             // corner 4 follows to (230, 170).
             v[1] = NodeEditingTest::D(230, 90);
             return v;
         }},
        {"metafile: corner 3", metafile, {150, 140}, 4, 3, {90, 200},
         [](std::vector<TPointD> v) {
             v[2] = NodeEditingTest::D(90, 200);
             return v;
         }},
        {"dimension: node 3 moves its line and is stored",
         dimension,
         {120, 170}, 3, 3, {100, 150},
         [](std::vector<TPointD> v) {
             // Both ends of the line move from y = 170 to y = 150, while the measured points stay
             // at y = 200. The distance between them grows from 30 to 50 pixels.
             v[0] = NodeEditingTest::D(100, 150);
             v[1] = NodeEditingTest::D(200, 150);
             return v;
         }},
        {"dimension: node 1 carries the line along",
         dimension,
         {120, 170}, 3, 1, {100, 100},
         [](std::vector<TPointD> v) {
             // Measured points (100, 100) and (200, 200); the line 30 pixels
             // off them on the side it was, square to them.
             const double s = 30 / std::sqrt(2.0);
             // The measured direction is now (100, 100), so the offset square to it with length 30
             // is (s, -s), with s about 21.2. The line runs from about (121.2, 78.8) to (221.2,
             // 178.8); the second measured point, v[3], stays put.
             v[0] = NodeEditingTest::D(100 + s, 100 - s);
             v[1] = NodeEditingTest::D(200 + s, 200 - s);
             v[2] = NodeEditingTest::D(100, 100);
             return v;
         }},
    };
    return cases;
}

// The parameter is an index into drag_cases(), so a failing test is named by a number; the trace
// set in the test body adds the case's name.
class NodeDragTest : public NodeEditingTest, public ::testing::WithParamInterface<size_t> {};

// Takes one object through pick, press without a move, drag and undo in a row. Each stage starts
// from what the one before left, so the order matters.
TEST_P(NodeDragTest, ADragStoresTheNodeAPressWithoutMoveChangesNothingAndUndoRestores) {
    const DragCase& c = drag_cases()[GetParam()];
    SCOPED_TRACE(c.name);
    begin_undo_step();
    const int32_t p = c.make();
    ASSERT_NE(p, 0);
    window->Figurzeichnen();
    // Read before the first gesture, because it serves twice: as the input for the expected points
    // and as the exact reference for the undo.
    const std::vector<TPointD> before = points_of(p);

    click(c.pick);
    ASSERT_EQ(state.selection.first_picked_pos, p);
    ASSERT_EQ(state.selection.grip_edit_active, 1) << "a pick starts node editing";
    ASSERT_EQ(state.selection.grip_count, c.grips);
    EXPECT_EQ(state.selection.grip_marks_shown, 1);
    expect_no_litter("the pick");

    // Press and release on the grip without a move.
    const std::vector<double> untouched = fingerprint();
    // Taken once and used for the drag as well, which works because a press and release without a
    // move has to leave the grip where it is.
    const QPoint from = grip(c.node);
    press(from);
    // Shows that the press really took hold of the grip. Without this, a press that missed would
    // pass the unchanged-store check below for the wrong reason.
    EXPECT_EQ(state.tool.tool_state, tool_node_drag);
    release(from);
    EXPECT_EQ(state.tool.tool_state, tool_select);
    EXPECT_TRUE(same_bits(fingerprint(), untouched)) << "a press and release changed the store";
    EXPECT_EQ(state.selection.grip_edit_active, 1);
    expect_no_litter("a press and release");

    drag(from, c.to);
    EXPECT_EQ(state.tool.tool_state, tool_select);
    EXPECT_EQ(state.document.drawing_modified, 1);
    EXPECT_EQ(state.selection.grip_edit_active, 1) << "node editing stays on";
    const int32_t edited = only_live_object();
    ASSERT_NE(edited, 0);
    // The expected function takes its vector by value, so `before` is still untouched when the
    // undo is compared with it.
    expect_points(points_of(edited), c.expected(before), "after the drag");
    EXPECT_EQ(grip(c.node), c.to) << "the grip stays where it was dropped";
    expect_no_litter("the drag");

    // A single undo has to bring the shape back, so a drag that was stored in two steps would fail
    // here.
    undo_step();
    const int32_t restored = only_live_object();
    ASSERT_NE(restored, 0);
    const std::vector<TPointD> after_undo = points_of(restored);
    ASSERT_EQ(after_undo.size(), before.size());
    // Compared bit for bit, without the 1e-4 tolerance used after the drag: undo has to give back
    // the stored numbers, not recompute them. The size check above keeps memcmp within both
    // vectors.
    EXPECT_EQ(std::memcmp(after_undo.data(), before.data(), before.size() * sizeof(TPointD)), 0)
        << "undo restores the shape";
}

// The range leaves out its end, so the indices run from 0 to size - 1, and a case added to the
// list is picked up by itself.
INSTANTIATE_TEST_SUITE_P(PerKind, NodeDragTest, ::testing::Range<size_t>(0, drag_cases().size()));

// ---- a blink cancelled before the pick

// A modify tool's pick blinks through the blink timer; the tool is left
// while it blinks, the arrow tool picks the same line and a press and release
// on its end grip puts the reference point marker there. The blink ends with
// the tool: no later tick of the timer (late on a slow machine) paints the
// arrow tool's pick onto the surface, over its grip and the marker.
TEST_F(NodeEditingTest, ABlinkEndsWithItsToolAndNoLateTickPaintsTheNextPick) {
    // The assertions return from this lambda and not from the test, which goes on after a missing
    // button.
    const auto click_button = [this](const char* name) {
        auto* b = window->findChild<QAbstractButton*>(name);
        ASSERT_NE(b, nullptr) << name;
        ASSERT_TRUE(b->isEnabled()) << name;
        b->click();
    };
    struct Way {
        const char* what;
        bool erased_phases;           // the pick is erased and drawn, or drawn highlighted
        std::function<void()> leave;  // with the trim tool's pick blinking
    };
    const std::vector<Way> ways = {
        {"Esc", true, [this] { escape(); }},
        {"another tool", false, [&] {
             click_button("Toolbutton161");
             click_button("ToolButton119");
         }},
        {"a switch to another program and back", true, [this] {
             window->FormDeactivate();
             window->AppDeactivate();
             window->ApplicationActivate();
         }},
    };
    begin_undo_step();
    const int32_t p = made(test::add_view_line(0, 100, 100, 300, 100));
    window->Figurzeichnen();
    for (const Way& way : ways) {
        SCOPED_TRACE(way.what);
        // Set before the tool picks anything, so the whole blink runs in one mode. The three ways
        // between them cover both modes.
        settings.picked_blink_mode = way.erased_phases;
        click_button("Toolbutton166");
        click_button("ToolButton88");
        // Queued work has to be done before the click below, since the event loop stands still
        // from there on and the timer is ticked by hand.
        settle();
        ASSERT_EQ(state.tool.tool_state, tool_trim_lines);
        // From here on the message loop does not run: the timer ticks only
        // where the test says so.
        click({200, 100});
        ASSERT_EQ(state.selection.first_picked_pos, p);
        ASSERT_TRUE(window->Timer5->isActive()) << "the pick blinks";
        // One tick by hand, so the tool is left in the middle of a blink and not just at its
        // start.
        window->Timer5Timer();
        way.leave();
        EXPECT_FALSE(window->Timer5->isActive()) << "the blink outlived its tool";
        // Not every way of leaving ends in the arrow tool: switching to another tool leaves that
        // one active, and Esc then leads back.
        if (state.tool.tool_state != tool_select) escape();
        ASSERT_EQ(state.tool.tool_state, tool_select);

        // The same line is picked again, so first_picked_pos is valid once more. That is the
        // situation in which a tick left over from the trim tool would find something to paint.
        click({200, 100});
        ASSERT_EQ(state.selection.first_picked_pos, p);
        ASSERT_EQ(state.selection.grip_edit_active, 1);
        const QPoint end = grip(1);
        press(end);
        release(end);
        // The bars the tools changed are laid out and the surface repainted
        // for its new size, as the message loop would, but no timer runs but
        // the blink timer's next tick, had it been left running.
        for (int round = 0; round < 3; ++round) {
            // Naming the event types delivers just those and leaves timers alone. Handling one
            // event can queue another, hence several rounds.
            QApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
            QApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
            if (window->repainttimer->isActive()) window->repainttimerTimer();
        }
        if (window->Timer5->isActive()) window->Timer5Timer();
        // Has to be copied before the redraw, which would wipe out the very marks the comparison
        // looks for.
        const QImage now = surface();
        window->Figurzeichnen();
        EXPECT_TRUE(now == zf->surface_image()) << "marks left after the tick";
        EXPECT_EQ(state.document.drawing_modified, 0);
        escape();
        // Clicks far from the line at y = 100, so the next way starts with nothing selected.
        click({560, 420});
        settle();
    }
}

// ---- kinds reached without a pick

TEST_F(NodeEditingTest, AHeightDimensionMovesOnlyTheDraggedPoint) {
    begin_undo_step();
    const int32_t p = made(test::add_view_dimension(12, 0, {100, 100}, {100, 60}, {200, 100}, {230, 60}, {0, 0}));
    ASSERT_NE(p, 0);
    // Leftovers of an earlier dimension must not reach a height dimension.
    node_editing.dimension_line_angle_offset = 77;
    node_editing.dimension_line_distance = 13;
    // Selects the object by hand instead of clicking. The picked position and the selected flag
    // have to be set before begin_node_editing(), which takes no object as an argument.
    state.selection.first_picked_pos = p;
    set_object_selected(p, 1);
    begin_node_editing();
    window->Figurzeichnen();
    ASSERT_EQ(state.selection.grip_edit_active, 1);
    ASSERT_EQ(state.selection.grip_count, 3);
    // Three grips for the first, third and fourth points given above; the second, (100, 60), has
    // none. That is why the drag of grip 3 below is expected in want[3].
    EXPECT_EQ(grip(1), QPoint(100, 100));
    EXPECT_EQ(grip(2), QPoint(200, 100));
    EXPECT_EQ(grip(3), QPoint(230, 60));
    const std::vector<TPointD> before = points_of(p);

    const std::vector<double> untouched = fingerprint();
    press(grip(1));
    release(grip(1));
    EXPECT_TRUE(same_bits(fingerprint(), untouched));

    drag(grip(1), {100, 80});
    std::vector<TPointD> want = before;
    want[0] = D(100, 80);
    expect_points(points_of(only_live_object()), want, "P1 moved alone");
    expect_no_litter("the drag");
    drag(grip(3), {260, 40});
    // `want` still holds the first drag, so this also checks that the second drag leaves P1 where
    // the first one put it.
    want[3] = D(260, 40);
    expect_points(points_of(only_live_object()), want, "P4 moved alone");
    expect_no_litter("the second drag");
}

TEST_F(NodeEditingTest, WhatEntersNodeEditingAndWithWhichGrips) {
    begin_undo_step();
    const uint8_t style = uint8_t(state.attributes.current_line_style);
    // The line takes the current style when it is added, so the style is switched just for this
    // line and put back before the other objects are made.
    state.attributes.current_line_style = 61;
    const int32_t endless = made(test::add_view_line(0, 50, 50, 300, 80));
    state.attributes.current_line_style = int8_t(style);
    const int32_t angle = made(test::add_view_dimension(10, 0, {100, 300}, {200, 300}, {100, 250}, {40, 0}, {0, 0}));
    NodeEditingTest::fill_buffer({{100, 100}, {200, 100}, {150, 180}});
    const int32_t linear_gradient = made(test::add_view_gradient(1, 0x0000ff, 0x00ff00, false, false));
    window->Figurzeichnen();

    struct Case {
        int32_t position;
        bool enters;
        int32_t grips;
        const char* what;
    };
    for (const Case& c : {Case{endless, true, 0, "an endless guide line: on, nothing to drag"},
                          Case{angle, false, 0, "an angle dimension"},
                          Case{linear_gradient, false, 0, "a linear gradient area"}}) {
        deselect_all();
        // Cleared for each case, so a count found afterwards comes from this case and not from the
        // one before.
        state.selection.grip_count = 0;
        state.selection.first_picked_pos = c.position;
        set_object_selected(c.position, 1);
        // A pick hands every dimension over; angle dimensions keep their frame there.
        EXPECT_EQ(enters_node_editing(c.position), c.position != linear_gradient) << c.what;
        // This call decides more narrowly than enters_node_editing(): for the angle dimension that
        // one says yes, yet node editing stays off here.
        begin_node_editing();
        EXPECT_EQ(state.selection.grip_edit_active, c.enters ? 1 : 0) << c.what;
        EXPECT_EQ(state.selection.grip_count, c.grips) << c.what;
    }
    deselect_all();
    window->Figurzeichnen();
    expect_no_litter("the angle dimension's frame");
}

TEST_F(NodeEditingTest, ErasedGripsGiveBackTheDrawingUnderThem) {
    begin_undo_step();
    // A filled square: every grip square lies over its outline and its fill.
    fill_buffer({{100, 100}, {200, 100}, {200, 200}, {100, 200}, {100, 100}});
    state.attributes.current_polygon_colour = 0x0000ff;
    const int32_t p = made(test::add_view_polygon());
    window->Figurzeichnen();
    // Taken after the drawing and before the grips, as the picture the erasing has to restore
    // without a redraw.
    const QImage clean = surface();
    state.selection.first_picked_pos = p;
    set_object_selected(p, 1);
    begin_node_editing();
    ASSERT_EQ(state.selection.grip_marks_shown, 1);
    // Makes sure the grips were drawn at all; otherwise the comparison after erasing would hold
    // trivially.
    ASSERT_NE(surface(), clean);
    erase_grip_marks();
    EXPECT_EQ(state.selection.grip_marks_shown, 0);
    EXPECT_TRUE(surface() == clean) << "the erased grips left marks";
    // Erasing takes the marks off the surface; the mode itself is ended here by hand.
    state.selection.grip_edit_active = 0;
}

TEST_F(NodeEditingTest, AnAltDragMovesTheObjectAndItsGripsGoAlong) {
    begin_undo_step();
    made(test::add_view_line(0, 100, 100, 200, 150));
    window->Figurzeichnen();
    click({150, 125});
    ASSERT_EQ(state.selection.grip_edit_active, 1);
    state.tool.alt_held = 1;
    // The press lies in the middle of the line, 50 pixels across from either grip, so it takes the
    // object and not a node. The shift of (30, 40) then applies to both ends.
    drag({150, 125}, {180, 165});
    // The flag is set directly and not by a key event, so it has to be taken back here too, or
    // later gestures would count as Alt drags.
    state.tool.alt_held = 0;
    EXPECT_EQ(state.tool.tool_state, tool_select);
    expect_points(points_of(only_live_object()), {D(130, 140), D(230, 190)}, "moved");
    EXPECT_EQ(state.selection.grip_edit_active, 1);
    EXPECT_EQ(grip(1), QPoint(130, 140));
    EXPECT_EQ(grip(2), QPoint(230, 190));
    expect_no_litter("the Alt drag");
}

TEST_F(NodeEditingTest, TheRightButtonDuringADragLeavesTheObjectAndItsGrips) {
    begin_undo_step();
    const int32_t p = made(test::add_view_line(0, 100, 100, 200, 150));
    window->Figurzeichnen();
    click({150, 125});
    ASSERT_EQ(state.selection.grip_edit_active, 1);
    const std::vector<double> untouched = fingerprint();
    const QImage clean = surface();
    press({100, 100});
    // After the last move the feedback runs from (140, 90) to (200, 150) and crosses (170, 120).
    // The stored line passes x = 170 at y = 135, so the pixel probed below can change only through
    // the feedback.
    for (QPoint q : {QPoint(120, 110), QPoint(140, 90)}) mouse(QEvent::MouseMove, q, Qt::NoButton, Qt::LeftButton);
    // The feedback runs from the pointer to the other end, (200, 150).
    EXPECT_NE(surface().pixel(170, 120), clean.pixel(170, 120)) << "the dragged line is shown";
    // Comes while the left button is still down, so it interrupts the drag before any release
    // could store it.
    right_click({140, 90});
    EXPECT_EQ(state.tool.tool_state, tool_select);
    EXPECT_TRUE(same_bits(fingerprint(), untouched));
    EXPECT_EQ(grip(1), QPoint(100, 100)) << "the grip is back on the stored point";
    expect_no_litter("the right button");
    (void)p;
}

TEST_F(NodeEditingTest, AClosedOutlineFillingThePointBufferNeverGrowsPastIt) {
    // 32767 corners and the closing point: the buffer's whole capacity.
    std::vector<TPointD> points;
    // Makes one point less than the capacity, leaving room for the closing point. They wrap every
    // 200 in x and alternate between two rows, so many nodes share a place: i = 0 and i = 400 are
    // both at (100, 100).
    for (int i = 0; i + 1 < point_buffer_capacity; ++i) points.push_back({100.0 + (i % 200), 100.0 + (i / 200) % 2});
    points.push_back(points.front());
    begin_undo_step();
    fill_buffer(points);
    const int32_t p = made(test::add_view_polygon());
    ASSERT_EQ(load_polygon_to_point_buffer(p), point_buffer_capacity);
    state.selection.first_picked_pos = p;
    set_object_selected(p, 1);
    begin_node_editing();
    // One less than the buffer holds, because the closing point takes a place in it without having
    // a grip.
    ASSERT_EQ(state.selection.grip_count, point_buffer_capacity - 1);
    EXPECT_EQ(node_capacity(), point_buffer_capacity - 1) << "no room for another node";
    window->Figurzeichnen();

    // A drag of a node (the last of those under the press) stores the
    // outline again, closed, in the whole buffer.
    const QPoint first = grip(1);
    drag(first, first + QPoint(0, 40));
    const int32_t edited = only_live_object();
    // The call also refills the point buffer, which the next two lines read.
    ASSERT_EQ(load_polygon_to_point_buffer(edited), point_buffer_capacity);
    // Compared exactly: the closing point has to be the same number as the first, not merely close
    // to it.
    EXPECT_EQ(store.point_buffer_x[0], store.point_buffer_x[size_t(point_buffer_capacity - 1)]);
    EXPECT_EQ(store.point_buffer_y[0], store.point_buffer_y[size_t(point_buffer_capacity - 1)]);

    // A node too many (as an insert past the capacity would leave it) is not stored.
    const std::vector<double> before = fingerprint();
    // The press comes before the extra node, so the list grows while the drag is under way, as an
    // insert would make it.
    press(grip(2));
    state.selection.grip_points.resize(size_t(point_buffer_capacity));
    state.selection.grip_points[size_t(point_buffer_capacity - 1)] = state.selection.grip_points[0];
    // The count has to match the enlarged vector. A full buffer of nodes plus the closing point
    // would be one point more than the buffer takes, so the release must store nothing.
    state.selection.grip_count = point_buffer_capacity;
    mouse(QEvent::MouseMove, grip(2) + QPoint(0, 30), Qt::NoButton, Qt::LeftButton);
    release(grip(2) + QPoint(0, 30));
    // Put back by hand, since the extra node belongs to no stored point and the redraw below
    // should work with the real count.
    state.selection.grip_count = point_buffer_capacity - 1;
    EXPECT_TRUE(same_bits(fingerprint(), before)) << "nothing stored";
    EXPECT_EQ(take_diagnostic_entries().size(), 1u);
    window->Figurzeichnen();
}

TEST_F(NodeEditingTest, TheEditCommandsRemoveOrDuplicateTheGrabbedNode) {
    struct Case {
        const char* command;
        std::vector<TPointD> stored;  // view pixels
    };
    // The lists include the closing point. Removing node 2 leaves three corners; duplicating it
    // gives two nodes at (220, 90), where the pointer has dragged it by then.
    const Case cases[] = {
        {"MarkiertenBereich1", {{100, 100}, {200, 200}, {100, 200}, {100, 100}}},
        {"Duplizieren1", {{100, 100}, {220, 90}, {220, 90}, {200, 200}, {100, 200}, {100, 100}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        deselect_all();
        begin_undo_step();
        const int32_t p = closed_square();
        window->Figurzeichnen();
        click({150, 100});
        ASSERT_EQ(state.selection.first_picked_pos, p);
        ASSERT_EQ(state.selection.grip_count, 4);
        press(grip(2));
        // The move comes before the command, so the command meets a node already away from its
        // stored place.
        mouse(QEvent::MouseMove, {220, 90}, Qt::NoButton, Qt::LeftButton);
        QAction* action = window->findChild<QAction*>(c.command);
        ASSERT_NE(action, nullptr);
        action->trigger();
        EXPECT_EQ(state.tool.tool_state, tool_node_drag) << "the drag goes on";
        release({220, 90});
        std::vector<TPointD> want;
        for (const TPointD& v : c.stored) want.push_back(D(v.x, v.y));
        // Reads the points through the picked position, so the selection has to have followed the
        // object to wherever the edit stored it.
        expect_points(points_of(state.selection.first_picked_pos), want, "stored");
        expect_no_litter("the node command");
        // One undo takes back the node command and the drag together.
        undo_step();
        expect_points(points_of(only_live_object()), {D(100, 100), D(200, 100), D(200, 200), D(100, 200), D(100, 100)},
                      "undo");
        // The next case starts from an empty drawing.
        delete_selection_undoably();
        // Whatever the undo left unselected is caught here, so only_live_object() finds a single
        // object in the next case.
        select_all();
        delete_selection_undoably();
    }
}

TEST_F(NodeEditingTest, OfTwoGripsUnderThePressTheLaterOneIsTaken) {
    state.selection.grip_count = 2;
    const double ox = state.view.view_origin.x / state.view.zoom_factor, oy = state.view.view_origin.y / state.view.zoom_factor;
    // The grips are set without any object behind them. The origin's share is added because
    // node_grip_at() takes view pixels while grips are kept in drawing units divided by the zoom.
    state.selection.grip_points = {{100 + ox, 100 + oy}, {105 + ox, 100 + oy}};
    // The square reaches 4 pixels to each side, so x = 102 lies within both grips, 2 pixels from
    // the first and 3 from the second, and the later one wins.
    EXPECT_EQ(node_grip_at(102, 100), 2);
    EXPECT_EQ(node_grip_at(97, 104), 1);
    EXPECT_EQ(node_grip_at(95, 100), 0) << "5 pixels off is outside the 9 x 9 square";
    // Exactly 4 pixels off in both directions still counts: the corner of the second grip's
    // square.
    EXPECT_EQ(node_grip_at(109, 96), 2);
    // No object backs these grips, so they are dropped before the tear-down.
    state.selection.grip_count = 0;
}

}  // namespace
