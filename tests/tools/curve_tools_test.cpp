// The polyline, multiple-line, circle, ellipse, arc, Bezier and spline tools
// on the started window, driven by synthetic mouse and key events: the object
// each creates, its undo step, the degenerate input that creates nothing, the
// joints of multiple polylines, and that no band outlives Esc.

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "../mainwindow/surface_input_fixture.h"
#include "mainwindow/surface.h"
#include "mainwindow/tool_dispatch.h"
#include "mainwindow/tool_work.h"
#include "model/edits/creators.h"
#include "model/edits/undo.h"
#include "model/edits/undo_commands.h"
#include "model/geometry/geometry.h"
#include "model/store/accessors.h"
#include "model/store/attributes.h"
#include "model/store/object_store.h"
#include "tools/element/circles_arcs.h"
#include "tools/element/element_family.h"
#include "tools/element/polylines.h"
#include "tools/snapping/snap_engine.h"
#include "tools/tool_setup.h"
#include "view_lines.h"

using namespace zk;

namespace {

// Shared ground for the tests below: a tool is started through its window action, fed with clicks,
// moves and an ending event, and its result is then read back from the global store. The picture
// check compares what the widget shows with the finished drawing in the back buffer.
class CurveToolsTest : public test::SurfaceInputTest {
protected:
    void SetUp() override {
        SurfaceInputTest::SetUp();
        // The tool work state is global and survives the window, so it is reset before the window
        // starts and again in TearDown(), which keeps one test's half-done construction out of the
        // next.
        tool_work = ToolWorkState{};
        start_with_plain_surface();
        // A fatal assertion inside the start helper leaves only that helper, so the failure flag
        // has to be tested here before window is dereferenced.
        if (HasFatalFailure()) return;
        state.display.show_reference_point = 0;
        window->Figurzeichnen();
    }
    void TearDown() override {
        tool_work = ToolWorkState{};
        SurfaceInputTest::TearDown();
    }

    // Adds no move() of its own between the points; a test that needs a rubber band under a
    // travelling pointer sends the moves itself.
    void clicks(const std::vector<QPoint>& points) {
        for (const QPoint& p : points) click(p);
    }
    // The pointer goes there first.
    void right_click(QPoint p) {
        move(p);
        // The qualified name is needed: this method hides the base one, and an unqualified call
        // would recurse without end.
        SurfaceInputTest::right_click(p);
    }
    // The assertion returns from this helper alone. If the action is missing, the calling test
    // records the failure and runs on with whatever tool was active before.
    void start_by_command(const std::string& name) {
        QAction* a = window->action(name.c_str());
        ASSERT_NE(a, nullptr) << name;
        a->trigger();
    }
    // Cut to the widget's size because QImage comparison also compares dimensions. If surface()
    // equals this image, nothing is painted over the finished drawing, which is how the tests
    // detect a leftover band.
    QImage drawing() const { return zf->back_buffer().copy(0, 0, zf->width(), zf->height()); }

    // Turns widget pixels into stored coordinates. The zoom factor is world units per pixel, so a
    // length of 50 pixels is expected as 50 * z(), and y keeps its downward direction.
    static TPointD world(double x, double y) {
        return {x * state.view.zoom_factor + state.view.view_origin.x, y * state.view.zoom_factor + state.view.view_origin.y};
    }
    static double z() { return state.view.zoom_factor; }
    static int live_count() {
        // Positions in the store are counted from 1 up to and including object_count. Undone
        // objects must drop out of this count, so it can show that an undo took effect.
        int n = 0;
        for (int32_t p = 1; p <= store.object_count; ++p) n += is_object_live(p) ? 1 : 0;
        return n;
    }
    // The pen is kept along with the end points because the closed multiple polyline test uses it
    // to tell which entry a line belongs to.
    struct Line {
        TPointD a, b;
        uint8_t pen;
    };
    // The live lines created after position `after`, in drawing order.
    static std::vector<Line> lines_after(int32_t after) {
        // Group markers and dead objects are skipped, so index 0 is the first live line after the
        // given position and the indexes do not match store positions.
        std::vector<Line> out;
        for (int32_t p = after + 1; p <= store.object_count; ++p) {
            if (!is_object_live(p) || get_object_kind(p) != kind_line) continue;
            Line l;
            get_line_points(p, l.a.x, l.a.y, l.b.x, l.b.y);
            l.pen = get_object_pen(p);
            out.push_back(l);
        }
        return out;
    }
    // Semi-axes are in world units and have to be divided by z() to get pixels; the three angles
    // are in degrees, held as float.
    struct Arc {
        TPointD centre;
        double rx = 0, ry = 0;
        float start = 0, end = 0, rotation = 0;
    };
    static Arc arc_at(int32_t p) {
        Arc a;
        // A non-fatal check, since gtest's fatal assertions cannot be used in a function that
        // returns a value.
        EXPECT_EQ(get_object_kind(p), kind_arc);
        get_arc_geometry(p, a.centre.x, a.centre.y, a.rx, a.ry, a.start, a.end, a.rotation);
        return a;
    }

};

// Absolute tolerance in world units for coordinates and lengths. Angles are stored as float and
// get EXPECT_FLOAT_EQ or a wider tolerance instead.
constexpr double tol = 1e-6;

// The do/while makes it one statement, usable as a loop body without braces. The last argument is
// left without parentheses so that a chain such as "middle " << i continues the message stream. A
// braced point passed as an argument needs parentheses round it, or the preprocessor splits it at
// its comma.
#define EXPECT_POINT(p, q, what)              \
    do {                                      \
        EXPECT_NEAR((p).x, (q).x, tol) << what; \
        EXPECT_NEAR((p).y, (q).y, tol) << what; \
    } while (0)

TEST_F(CurveToolsTest, EveryStartCommandStartsItsToolWithItsFlags) {
    for (const ElementStartCommand& c : element_start_commands) {
        start_by_command(c.object_name);
        EXPECT_EQ(state.tool.tool_state, c.tool) << c.object_name;
        EXPECT_EQ(current_phase(), 1) << c.object_name;
        EXPECT_TRUE(element_tool_built(c.tool)) << c.object_name;
    }
    // Expected flags after each command. The multiple line carries the same pair as the closed
    // multiple polyline, so the two flags alone do not tell those tools apart.
    const struct {
        const char* name;
        uint8_t multi, closed;
    } flags[] = {{"Werkzeug_Polygonzug", 0, 0},
                 {"Werkzeug_MehrfachpolygonzugOffen", 1, 0},
                 {"Werkzeug_MehrfachpolygonzugGeschlossen", 1, 1},
                 {"Werkzeug_Mehrfachlinie", 1, 1}};
    for (const auto& f : flags) {
        start_by_command(f.name);
        EXPECT_EQ(tool_work.multi_line_mode, f.multi) << f.name;
        EXPECT_EQ(tool_work.multi_line_closed, f.closed) << f.name;
    }
    // The line button clears the multiple mode again.
    start_by_command("Werkzeug_Linie");
    // The last row of the loop left the mode at 1, so a zero here shows a real change and not just
    // the initial value.
    EXPECT_EQ(tool_work.multi_line_mode, 0);
}

// One row per tool: its clicks, the single arc or curve it makes and the check
// of that object's geometry; each is one undo step that undo takes away.
TEST_F(CurveToolsTest, EachCurveToolCreatesItsObjectInOneUndoStep) {
    const double s30 = 0.5, c30 = std::sqrt(3.0) / 2;
    // The points are widget pixels, axes is the angle of the user axes in degrees, and check gets
    // the store position of the new object.
    struct Case {
        const char* command;
        float axes;
        std::vector<QPoint> points;
        TObjectKind kind;
        std::function<void(int32_t)> check;
    };
    const std::vector<Case> cases = {
        {"Werkzeug_KreisMittelpunkt", 0, {{100, 100}, {130, 140}}, kind_arc,
         [](int32_t p) {
             // The second click lies 30 right of and 40 below the centre, so the radius is
             // hypot(30, 40) = 50 pixels.
             const Arc a = arc_at(p);
             EXPECT_POINT(a.centre, world(100, 100), "centre");
             EXPECT_NEAR(a.rx, 50 * z(), tol);
             EXPECT_NEAR(a.ry, 50 * z(), tol);
             EXPECT_EQ(a.start, 0);
             EXPECT_EQ(a.end, 360);
         }},
        {"Werkzeug_KreisZweiPunkte", 0, {{100, 100}, {200, 100}}, kind_arc,
         [](int32_t p) {
             // The two clicks are the ends of a diameter: the centre is their midpoint (150, 100)
             // and the radius half of 100.
             const Arc a = arc_at(p);
             EXPECT_POINT(a.centre, world(150, 100), "centre");
             EXPECT_NEAR(a.rx, 50 * z(), tol);
         }},
        {"Werkzeug_KreisDreiPunkte", 0, {{100, 150}, {150, 100}, {200, 150}}, kind_arc,
         [](int32_t p) {
             const Arc a = arc_at(p);
             EXPECT_POINT(a.centre, world(150, 150), "centre");
             EXPECT_NEAR(a.rx, 50 * z(), tol);
             // Only the sweep is checked here, so this construction may begin its full circle at
             // any angle.
             EXPECT_EQ(a.end - a.start, 360);
         }},
        // Level chord and a slanted one: the circle passes through all three points exactly.
        {"Werkzeug_KreisDreiPunkte", 0, {{103, 207}, {161, 131}, {247, 207}}, kind_arc,
         [](int32_t p) {
             // The centre is not worked out by hand; the distance from the stored centre to each
             // of the three clicks is compared with the stored radius, to a tighter tolerance than
             // elsewhere.
             const Arc a = arc_at(p);
             for (const TPointD q : {world(103, 207), world(161, 131), world(247, 207)})
                 EXPECT_NEAR(std::hypot(q.x - a.centre.x, q.y - a.centre.y), a.rx, 1e-9);
         }},
        {"Werkzeug_EllipseMittelpunkt", 0, {{200, 200}, {260, 230}}, kind_arc,
         [](int32_t p) {
             // The second click is a corner of the box round the ellipse, so its offsets of 60 and
             // 30 pixels are the semi-axes themselves.
             const Arc a = arc_at(p);
             EXPECT_POINT(a.centre, world(200, 200), "centre");
             EXPECT_NEAR(a.rx, 60 * z(), tol);
             EXPECT_NEAR(a.ry, 30 * z(), tol);
             EXPECT_EQ(a.rotation, 0);
         }},
        // Under user axes turned by 30 degrees the second click is the corner of
        // the turned box: P1 + rx * (user x) + ry * (user y) = P2.
        {"Werkzeug_EllipseMittelpunkt", 30, {{200, 200}, {240, 140}}, kind_arc,
         [=](int32_t p) {
             // The second click is 40 right and 60 up. Projected on axes turned by 30 degrees,
             // that gives rx = 34.64 + 30 = 64.64 and ry = -20 + 51.96 = 31.96 pixels. Turning
             // these back must land on (240, 140) again, with the minus signs in y because screen
             // y grows downwards.
             const Arc a = arc_at(p);
             EXPECT_POINT(a.centre, world(200, 200), "centre");
             EXPECT_FLOAT_EQ(a.rotation, 30);
             const double rx = a.rx / z(), ry = a.ry / z();
             EXPECT_NEAR(rx, 40 * c30 + 60 * s30, 1e-9);
             EXPECT_NEAR(ry, -40 * s30 + 60 * c30, 1e-9);
             const TPointD corner{200 + rx * c30 - ry * s30, 200 - rx * s30 - ry * c30};
             EXPECT_NEAR(corner.x, 240, 1e-9);
             EXPECT_NEAR(corner.y, 140, 1e-9);
         }},
        {"Werkzeug_EllipseRechteck", 0, {{100, 100}, {200, 150}}, kind_arc,
         [](int32_t p) {
             // The clicks are opposite corners of the bounding box of 100 x 50, which puts the
             // centre at (150, 125) and gives semi-axes of 50 and 25.
             const Arc a = arc_at(p);
             EXPECT_POINT(a.centre, world(150, 125), "centre");
             EXPECT_NEAR(a.rx, 50 * z(), tol);
             EXPECT_NEAR(a.ry, 25 * z(), tol);
         }},
        // Start ray up (90 degrees), end ray left (180 degrees).
        {"Werkzeug_KreisbogenGegenuhrzeigersinn", 0, {{200, 200}, {250, 200}, {200, 190}, {190, 200}}, kind_arc,
         [](int32_t p) {
             // The second click alone sets the radius. The last two lie just 10 pixels from the
             // centre and supply directions, counted counter-clockwise from the right as seen on
             // the screen.
             const Arc a = arc_at(p);
             EXPECT_POINT(a.centre, world(200, 200), "centre");
             EXPECT_NEAR(a.rx, 50 * z(), tol);
             EXPECT_FLOAT_EQ(a.start, 90);
             EXPECT_FLOAT_EQ(a.end, 180);
         }},
        // End ray right of the start: the end angle becomes 360, three quarters.
        {"Werkzeug_KreisbogenGegenuhrzeigersinn", 0, {{200, 200}, {250, 200}, {200, 190}, {210, 200}}, kind_arc,
         [](int32_t p) {
             const Arc a = arc_at(p);
             EXPECT_FLOAT_EQ(a.start, 90);
             EXPECT_FLOAT_EQ(a.end, 360);
         }},
        // The clockwise arc from 90 to 180 is stored counter-clockwise from 180
        // round to 90: the same three quarters through 0 and 270 degrees.
        {"Werkzeug_KreisbogenUhrzeigersinn", 0, {{200, 200}, {250, 200}, {200, 190}, {190, 200}}, kind_arc,
         [](int32_t p) {
             const Arc a = arc_at(p);
             // The remainder allows for angles stored a full turn higher, such as 180 to 450,
             // which reduces to 180 and 90. The difference of 270 is then needed to fix the sweep,
             // which the reduced angles no longer show.
             EXPECT_NEAR(std::fmod(double(a.start), 360.0), 180, 1e-4);
             EXPECT_NEAR(std::fmod(double(a.end), 360.0), 90, 1e-4);
             EXPECT_NEAR(a.end - a.start, 270, 1e-4);
         }},
        {"Werkzeug_EllipsenbogenGegenuhrzeigersinn", 0, {{200, 200}, {260, 230}, {200, 170}, {140, 200}}, kind_arc,
         [](int32_t p) {
             const Arc a = arc_at(p);
             EXPECT_NEAR(a.rx, 60 * z(), tol);
             EXPECT_NEAR(a.ry, 30 * z(), tol);
             EXPECT_FLOAT_EQ(a.start, 90);
             EXPECT_FLOAT_EQ(a.end, 180);
         }},
        {"Werkzeug_EllipsenbogenUhrzeigersinn", 0, {{200, 200}, {260, 230}, {200, 170}, {140, 200}}, kind_arc,
         [](int32_t p) {
             const Arc a = arc_at(p);
             EXPECT_NEAR(std::fmod(double(a.start), 360.0), 180, 1e-4);
             EXPECT_NEAR(std::fmod(double(a.end), 360.0), 90, 1e-4);
             EXPECT_NEAR(a.end - a.start, 270, 1e-4);
         }},
        // Elliptic rays are parametric angles: a ray at 45 degrees on the screen
        // of a 60 x 30 ellipse meets it at the parameter atan(2).
        {"Werkzeug_EllipsenbogenGegenuhrzeigersinn", 0, {{200, 200}, {260, 230}, {210, 190}, {140, 200}}, kind_arc,
         [](int32_t p) {
             const Arc a = arc_at(p);
             // The ray goes 10 right and 10 up; stretching the vertical part by 60 / 30 gives
             // atan2(20, 10), about 63.43 degrees, where a plain screen angle would give 45.
             EXPECT_NEAR(a.start, std::atan(2.0) * 180 / M_PI, 1e-3);
         }},
        // Under turned user axes the rays are parametric angles of the turned
        // ellipse: measured from the user x axis, the vertical part stretched by rx / ry.
        {"Werkzeug_EllipsenbogenGegenuhrzeigersinn", 30, {{200, 200}, {240, 140}, {226, 184}, {185, 174}}, kind_arc,
         [=](int32_t p) {
             const Arc a = arc_at(p);
             EXPECT_FLOAT_EQ(a.rotation, 30);
             const double rx = a.rx / z(), ry = a.ry / z();
             // Takes a screen offset with y downwards, turns it into the user axes with y upwards
             // and stretches it into the parameter. For (26, -16) this gives ux = 30.52 and uy =
             // 0.86, stretched to 1.73, so about 3.2 degrees; (-15, -26) comes out just below 90.
             const auto param = [&](double dx, double dy) {
                 const double ux = dx * c30 - dy * s30, uy = -dx * s30 - dy * c30;
                 double t = std::atan2(uy * rx / ry, ux) * 180 / M_PI;
                 // atan2 returns negative values for the lower half, so a full turn is added to
                 // compare with angles counted from 0 to 360.
                 return t < 0 ? t + 360 : t;
             };
             EXPECT_NEAR(a.start, param(26, -16), 1e-3);
             EXPECT_NEAR(a.end, param(-15, -26), 1e-3);
             EXPECT_GT(a.end, a.start);
         }},
        // One end, a point on the arc (top), the other end.
        {"Werkzeug_KreisbogenDreiPunkte", 0, {{100, 150}, {150, 100}, {200, 150}}, kind_arc,
         [](int32_t p) {
             // The first click is the left end at 180 degrees and the last the right end at 0, yet
             // the arc is stored from 0 to 180. The point between decides which half is kept, not
             // the click order.
             const Arc a = arc_at(p);
             EXPECT_POINT(a.centre, world(150, 150), "centre");
             EXPECT_FLOAT_EQ(a.start, 0);
             EXPECT_FLOAT_EQ(a.end, 180);
         }},
        // Points on the lower half: the arc runs from the right end through the bottom.
        {"Werkzeug_KreisbogenDreiPunkte", 0, {{200, 150}, {150, 200}, {100, 150}}, kind_arc,
         [](int32_t p) {
             // The right end has to be stored as 360 and not 0, so that the end angle stays above
             // the start angle of 180.
             const Arc a = arc_at(p);
             EXPECT_FLOAT_EQ(a.start, 180);
             EXPECT_FLOAT_EQ(a.end, 360);
         }},
        {"Werkzeug_Bezierkurve", 0, {{100, 100}, {200, 100}, {125, 150}, {160, 60}}, kind_bezier,
         [](int32_t p) {
             // The click order differs from the stored order: both curve ends are clicked first
             // and then the handles, while the store gives start, first handle, second handle,
             // end.
             TPointD a, b, c, d;
             ASSERT_TRUE(get_bezier_points(p, a, b, c, d));
             EXPECT_POINT(a, world(100, 100), "start");
             EXPECT_POINT(b, world(125, 150), "first handle");
             EXPECT_POINT(c, world(160, 60), "second handle");
             EXPECT_POINT(d, world(200, 100), "end");
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.command) + " axes " + std::to_string(c.axes));
        state.sheet.user_axes_angle = c.axes;
        start_by_command(c.command);
        // Both values are taken afresh for each case after the tool has started, so the checks
        // measure this construction alone.
        const int live_before = live_count();
        const int8_t step_before = store.undo_step_current;
        for (size_t i = 0; i < c.points.size(); ++i) {
            // Tested before each click, including the last, so a tool that creates its object one
            // click too early is caught.
            EXPECT_EQ(live_count(), live_before) << "before click " << i + 1;
            // The pointer first hovers 3 pixels right of and 2 above the next point. The band is
            // thus drawn for another place than the click, and a tool that used the hover position
            // would give wrong geometry.
            if (i > 0) move(c.points[i] + QPoint(3, -2));
            click(c.points[i]);
        }
        ASSERT_EQ(live_count(), live_before + 1);
        // Exactly one live object was added, so the last position in the store is the new one.
        const int32_t p = store.object_count;
        EXPECT_EQ(get_object_kind(p), c.kind);
        EXPECT_EQ(get_object_step(p), store.undo_step_current);
        EXPECT_EQ(store.undo_step_current, step_before + 1);
        c.check(p);
        // After its last click the tool must be waiting for a first point again, without a new
        // start command.
        EXPECT_EQ(current_phase(), 1);
        EXPECT_EQ(surface(), drawing()) << "no band left";
        undo_step();
        EXPECT_EQ(live_count(), live_before);
    }
    // The angle is global state and the last case need not have left it at zero.
    state.sheet.user_axes_angle = 0;
}

TEST_F(CurveToolsTest, TheBezierSecondHandleMirrorsTheFirstUntilThePointerMoves) {
    start_by_command("Werkzeug_Bezierkurve");
    clicks({{100, 100}, {200, 100}, {125, 150}});
    EXPECT_EQ(current_phase(), 4);
    // The first handle is reflected through the midpoint (150, 100) of the chord: 100 + 200 - 125
    // = 175 and 100 + 100 - 150 = 50, in widget pixels.
    EXPECT_EQ(construction_point(4), (TPointD{175, 50}));
    // Press and release are sent directly at the third click's position, without a move from the
    // test. The handle stored must therefore be the mirrored (175, 50) and not the clicked (125,
    // 150).
    mouse(QEvent::MouseButtonPress, {125, 150}, Qt::LeftButton, Qt::LeftButton);
    mouse(QEvent::MouseButtonRelease, {125, 150}, Qt::LeftButton, Qt::NoButton);
    TPointD a, b, c, d;
    ASSERT_TRUE(get_bezier_points(store.object_count, a, b, c, d));
    EXPECT_POINT(b, world(125, 150), "first handle");
    EXPECT_POINT(c, world(175, 50), "mirrored second handle");
}

TEST_F(CurveToolsTest, ASplineTakesThePointerAtItsEndAsLastControlPoint) {
    // Esc does not discard a spline: it finishes it just as the right button does, so both endings
    // must give the same three control points.
    for (const bool by_escape : {false, true}) {
        start_by_command("Werkzeug_Spline");
        const int live_before = live_count();
        clicks({{100, 100}, {150, 130}});
        move({210, 90});
        if (by_escape)
            escape();
        else
            right_click({210, 90});
        ASSERT_EQ(live_count(), live_before + 1) << by_escape;
        const int32_t p = store.object_count;
        EXPECT_EQ(get_object_kind(p), kind_spline);
        // The call fills the store's shared point buffer and returns the number of points. The
        // assertion is fatal because the loop below would otherwise read entries that do not
        // belong to this spline.
        ASSERT_EQ(load_polygon_to_point_buffer(p), 3);
        const TPointD expected[] = {world(100, 100), world(150, 130), world(210, 90)};
        for (int i = 0; i < 3; ++i)
            EXPECT_POINT((TPointD{store.point_buffer_x[size_t(i)], store.point_buffer_y[size_t(i)]}), expected[i],
                         "control point " << i);
        EXPECT_EQ(surface(), drawing());
        undo_step();
        EXPECT_EQ(live_count(), live_before);
    }
}

TEST_F(CurveToolsTest, APlainPolylineMakesOneUndoStepPerSegmentAndEscKeepsThem) {
    start_by_command("Werkzeug_Polygonzug");
    const int32_t before = store.object_count;
    const int8_t step = store.undo_step_current;
    clicks({{100, 100}, {200, 100}, {200, 180}});
    move({150, 220});
    escape();
    const std::vector<Line> lines = lines_after(before);
    // Three clicks give two segments. The pointer at (150, 220) adds no third one when Esc ends
    // the line, unlike the spline.
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_POINT(lines[0].a, world(100, 100), "");
    EXPECT_POINT(lines[1].a, world(200, 100), "the second segment starts where the first ended");
    EXPECT_POINT(lines[1].b, world(200, 180), "");
    // One step for each segment, so the first undo below removes the second segment alone and
    // leaves the other standing.
    EXPECT_EQ(store.undo_step_current, step + 2);
    EXPECT_EQ(surface(), drawing());
    undo_step();
    EXPECT_EQ(lines_after(before).size(), 1u);
    undo_step();
    EXPECT_EQ(lines_after(before).size(), 0u);
}

TEST_F(CurveToolsTest, AClosedPlainPolylineGetsItsClosingLineAtTheEnd) {
    // No button of its own: the walls' return to the line tools gives it.
    tool_work.multi_line_mode = 0;
    // Both flags are set before the tool starts, and starting it by number must leave them alone,
    // or no closing line would appear.
    tool_work.multi_line_closed = 1;
    start_tool(8);
    const int32_t before = store.object_count;
    clicks({{100, 100}, {200, 100}, {200, 180}});
    right_click({250, 250});
    const std::vector<Line> lines = lines_after(before);
    // Two drawn segments and the closing one; the position of the right click becomes no vertex.
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_POINT(lines[2].a, world(200, 180), "from the last click");
    EXPECT_POINT(lines[2].b, world(100, 100), "back to the first");
    // Esc gives no closing line; neither does a single segment.
    for (const bool two_segments : {true, false}) {
        // The tool is not started again: after each ending it must take the next click as a first
        // point, still with the closed flag set.
        const int32_t b2 = store.object_count;
        clicks({{100, 100}, {200, 100}});
        if (two_segments) {
            click({200, 180});
            escape();
        } else {
            // With a single segment a closing line would merely retrace it, so the count stays at
            // one.
            right_click({250, 250});
        }
        EXPECT_EQ(lines_after(b2).size(), two_segments ? 2u : 1u);
    }
}

TEST_F(CurveToolsTest, AMultipleLineIsAGroupOfTheMiddleLineAndFiveParallels) {
    start_by_command("Werkzeug_Mehrfachlinie");
    const int32_t before = store.object_count;
    const int8_t step = store.undo_step_current;
    clicks({{100, 200}, {200, 200}});
    // Eight positions: the group start, the middle line, five parallels and the group end.
    ASSERT_EQ(store.object_count, before + 8);
    EXPECT_EQ(get_object_kind(before + 1), kind_group_start);
    EXPECT_EQ(get_object_kind(before + 8), kind_group_end);
    const int8_t styles[] = {1, 1, 2, 3, 4, 5};
    for (int i = 0; i < 6; ++i) {
        const int32_t p = before + 2 + i;
        double x1, y1, x2, y2;
        ASSERT_TRUE(get_line_points(p, x1, y1, x2, y2));
        // The factor (i > 0) makes the expected offset of entry 0 zero whatever distance its
        // setting holds, since it is the middle line.
        const double d = settings.multi_line_settings.multi_line_distance[size_t(i)] * (i > 0);
        // The line runs to the right, so its left side is up on the screen, which means a smaller
        // y.
        EXPECT_NEAR(y1, world(100, 200).y - d, tol) << i << ": above the middle line on the screen";
        EXPECT_NEAR(y2, y1, tol) << i;
        EXPECT_NEAR(x1, world(100, 200).x, tol) << i;
        EXPECT_EQ(get_object_line_style(p), styles[i]) << i;
        EXPECT_EQ(get_object_step(p), store.undo_step_current);
    }
    EXPECT_EQ(store.undo_step_current, step + 1);
    EXPECT_EQ(state.attributes.current_line_style, 1) << "the current style is back";
    EXPECT_EQ(surface(), drawing());
}

// Every entry's parallels form closed loops: each line's end is the start of
// another line of the same entry, and each lies at its distance from a middle line.
TEST_F(CurveToolsTest, AClosedMultiplePolylineOfFourSegmentsJoinsEveryParallel) {
    auto& m = settings.multi_line_settings;
    // Four entries shown on four segments give the 16 lines expected below.
    m.multi_line_shown = {1, 1, 1, 1, 0, 0};
    // Different pens per entry let the finished lines be sorted by entry. The current pen is set
    // to 7, which none of them uses, so the check at the end can tell that it was restored.
    m.multi_line_pen = {1, 2, 3, 4, 5, 6};
    m.multi_line_distance = {0, 4, 9, 13.5, 0, 0};
    state.attributes.current_pen = 7;
    start_by_command("Werkzeug_MehrfachpolygonzugGeschlossen");
    const int32_t before = store.object_count;
    const int8_t step = store.undo_step_current;
    const std::vector<QPoint> v = {{120, 120}, {300, 140}, {280, 260}, {110, 230}};
    // The first vertex is not clicked again; the right click has to add the segment from the
    // fourth vertex back to the first, and its own position must not count.
    clicks(v);
    move({400, 300});
    right_click({400, 300});
    EXPECT_EQ(store.undo_step_current, step + 1);
    EXPECT_EQ(get_object_kind(before + 1), kind_group_start);
    EXPECT_EQ(get_object_kind(store.object_count), kind_group_end);
    const std::vector<Line> lines = lines_after(before);
    ASSERT_EQ(lines.size(), 16u) << "four middle lines and three times four parallels";
    std::vector<Line> middle;
    for (const Line& l : lines)
        if (l.pen == 1) middle.push_back(l);
    ASSERT_EQ(middle.size(), 4u);
    for (int i = 0; i < 4; ++i) {
        EXPECT_POINT(middle[size_t(i)].a, world(v[size_t(i)].x(), v[size_t(i)].y()), "middle " << i);
        // The remainder wraps the last segment round: segment 3 ends at vertex 0.
        EXPECT_POINT(middle[size_t(i)].b, world(v[size_t((i + 1) % 4)].x(), v[size_t((i + 1) % 4)].y()),
                     "middle " << i);
    }
    for (uint8_t pen = 2; pen <= 4; ++pen) {
        std::vector<Line> entry;
        for (const Line& l : lines)
            if (l.pen == pen) entry.push_back(l);
        ASSERT_EQ(entry.size(), 4u) << int(pen);
        // Pens were numbered one above the entry index, so pen 2 reads the distance of entry 1,
        // which is 4.
        const double d = m.multi_line_distance[pen - 1];
        for (const Line& l : entry) {
            int meets = 0;
            for (const Line& o : entry)
                meets += std::hypot(l.b.x - o.a.x, l.b.y - o.a.y) < 1e-6 ? 1 : 0;
            // Zero would mean a gap at the joint, and more than one a doubled line.
            EXPECT_EQ(meets, 1) << "entry " << int(pen) << ": every joint meets its neighbour";
            // Parallel to one middle line at the entry's distance, on its left.
            int parallel = 0;
            for (const Line& c : middle) {
                const double dx = c.b.x - c.a.x, dy = c.b.y - c.a.y, len = std::hypot(dx, dy);
                // The cross product divided by the length is the signed distance from the middle
                // line. For a line running right and a parallel 4 above it this is -4, so adding d
                // = 4 gives zero. Both ends are tested, because one end alone could also match a
                // line that crosses at an angle.
                const double cross1 = (dx * (l.a.y - c.a.y) - dy * (l.a.x - c.a.x)) / len;
                const double cross2 = (dx * (l.b.y - c.a.y) - dy * (l.b.x - c.a.x)) / len;
                // World y grows downwards with the view: left of the direction is a negative cross product.
                if (std::fabs(cross1 + d) < 1e-6 && std::fabs(cross2 + d) < 1e-6) ++parallel;
            }
            EXPECT_EQ(parallel, 1) << "entry " << int(pen);
        }
    }
    EXPECT_EQ(state.attributes.current_pen, 7) << "the current pen is back";
    EXPECT_EQ(surface(), drawing());
}

TEST_F(CurveToolsTest, AnOpenMultiplePolylineEndsWhereTheParallelsCrossAndOpenAtTheEnds) {
    start_by_command("Werkzeug_MehrfachpolygonzugOffen");
    const int32_t before = store.object_count;
    clicks({{100, 100}, {200, 100}, {200, 200}});
    move({350, 300});
    right_click({350, 300});
    const std::vector<Line> lines = lines_after(before);
    // Two segments of six entries. They are stored segment by segment, so entry 1 is found at
    // index 1 for the first segment and at 6 + 1 = 7 for the second.
    ASSERT_EQ(lines.size(), 12u) << "the pointer at the right click adds no vertex";
    // Entry 1 (distance 5): left of the direction, that is above the first
    // segment and right of the second (which runs down the screen).
    const double d = settings.multi_line_settings.multi_line_distance[1];
    const Line& first = lines[1];
    EXPECT_POINT(first.a, (TPointD{world(100, 100).x, world(100, 100).y - d}), "open start");
    // The first parallel lies d above y = 100 and the second d to the right of x = 200, so they
    // cross at a corner moved by d in both directions. The open ends are moved by d at right
    // angles to their own segment only.
    EXPECT_POINT(first.b, (TPointD{world(200, 100).x + d, world(200, 100).y - d}), "joint");
    const Line& second = lines[7];
    EXPECT_POINT(second.a, first.b, "the second starts at the joint");
    EXPECT_POINT(second.b, (TPointD{world(200, 200).x + d, world(200, 200).y}), "open end");
}

// Collinear consecutive segments and a U-turn have parallel offsets: the
// parallels keep their unjoined ends.
TEST_F(CurveToolsTest, ParallelsThatDoNotCrossKeepTheirUnjoinedEnds) {
    settings.multi_line_settings.multi_line_shown = {1, 1, 0, 0, 0, 0};
    // The function is called directly with view points, so the distance, which is kept in world
    // units, is divided by the zoom factor.
    const double d = settings.multi_line_settings.multi_line_distance[1] / state.view.zoom_factor;
    struct Case {
        const char* what;
        std::vector<TPointD> v;
        // Where the first segment's parallel has to end and the second's to begin. In the U-turn
        // the direction reverses and the left side with it, so the two lie d above and d below the
        // line.
        TPointD end1, start2;
    };
    const Case cases[] = {
        {"collinear", {{100, 100}, {150, 100}, {200, 100}}, {150, 100 - d}, {150, 100 - d}},
        {"U-turn", {{100, 100}, {200, 100}, {120, 100}}, {200, 100 - d}, {200, 100 + d}},
    };
    for (const Case& c : cases) {
        const std::vector<MultiLineSegment> lines = multi_polyline_lines(c.v, false);
        ASSERT_EQ(lines.size(), 4u) << c.what;
        EXPECT_POINT(lines[1].b, c.end1, c.what);
        EXPECT_POINT(lines[3].a, c.start2, c.what);
        // The vertices all have x of 100 or more, so a point within 50 of the origin could only
        // come from a crossing that was never computed.
        for (const MultiLineSegment& s : lines)
            for (const TPointD p : {s.a, s.b}) EXPECT_GT(std::hypot(p.x, p.y), 50) << c.what << ": never (0, 0)";
    }
}

// Degenerate input: nothing is created, no undo step is opened, and no earlier
// construction's circle is taken instead.
TEST_F(CurveToolsTest, DegenerateInputCreatesNothing) {
    // A valid circle first leaves its values behind for a later construction.
    start_by_command("Werkzeug_KreisDreiPunkte");
    clicks({{100, 150}, {150, 100}, {200, 150}});
    struct Case {
        const char* what;
        const char* command;
        std::vector<QPoint> points;
        bool right_click_after = false;
        // Does nothing by default, so the loop can call it for every case; it runs after the
        // settings are restored and before the tool starts.
        std::function<void()> prepare = [] {};
    };
    const Case cases[] = {
        {"three points on a horizontal line", "Werkzeug_KreisDreiPunkte", {{100, 100}, {150, 100}, {220, 100}}},
        {"three points on a vertical line", "Werkzeug_KreisDreiPunkte", {{100, 100}, {100, 160}, {100, 220}}},
        {"three points on a slanted line", "Werkzeug_KreisDreiPunkte", {{100, 100}, {140, 130}, {220, 190}}},
        {"third point on the first", "Werkzeug_KreisDreiPunkte", {{100, 100}, {140, 130}, {100, 100}}},
        {"arc through three points on a line", "Werkzeug_KreisbogenDreiPunkte", {{100, 100}, {150, 100}, {220, 100}}},
        {"arc through three slanted points", "Werkzeug_KreisbogenDreiPunkte", {{100, 100}, {140, 130}, {220, 190}}},
        {"ellipse on the centre's row", "Werkzeug_EllipseMittelpunkt", {{100, 100}, {160, 100}}},
        {"ellipse on the centre's column", "Werkzeug_EllipseMittelpunkt", {{100, 100}, {100, 160}}},
        {"flat bounding box", "Werkzeug_EllipseRechteck", {{100, 100}, {200, 100}}},
        {"elliptic arc with a zero semi-axis", "Werkzeug_EllipsenbogenGegenuhrzeigersinn",
         {{100, 100}, {160, 100}, {100, 80}, {80, 100}}},
        {"clockwise elliptic arc with a zero semi-axis", "Werkzeug_EllipsenbogenUhrzeigersinn",
         {{100, 100}, {100, 160}, {100, 80}, {80, 100}}},
        {"multiple line with no entry shown", "Werkzeug_Mehrfachlinie", {{100, 100}, {200, 150}}, false,
         [] { settings.multi_line_settings.multi_line_shown = {0, 0, 0, 0, 0, 0}; }},
        {"multiple polyline with no entry shown", "Werkzeug_MehrfachpolygonzugOffen",
         {{100, 100}, {200, 150}, {250, 100}}, true,
         [] { settings.multi_line_settings.multi_line_shown = {0, 0, 0, 0, 0, 0}; }},
        {"multiple polyline of one point", "Werkzeug_MehrfachpolygonzugGeschlossen", {{100, 100}}, true},
        {"spline of one point", "Werkzeug_Spline", {{100, 100}}, true},
        {"plain polyline of one point", "Werkzeug_Polygonzug", {{100, 100}}, true},
    };
    const TMultiLineOpt saved = settings.multi_line_settings;
    for (const Case& c : cases) {
        // Restored before each case, or the rows that hide all entries would also make the rows
        // after them create nothing, for the wrong reason.
        settings.multi_line_settings = saved;
        c.prepare();
        start_by_command(c.command);
        const int32_t count = store.object_count;
        const int8_t step = store.undo_step_current;
        clicks(c.points);
        if (c.right_click_after) right_click({300, 250});
        // Group markers take store positions too, so an empty group left behind would raise this
        // count.
        EXPECT_EQ(store.object_count, count) << c.what;
        EXPECT_EQ(store.undo_step_current, step) << c.what;
        // A refused construction still ends, and the tool goes back to waiting for its first
        // point.
        EXPECT_EQ(current_phase(), 1) << c.what;
        EXPECT_EQ(surface(), drawing()) << c.what;
    }
}

TEST_F(CurveToolsTest, TheExactCircumcircleAndItsRefusals) {
    const std::optional<CircleThroughPoints> circle = compute_circle_through_points({0, 50}, {50, 0}, {100, 50});
    ASSERT_TRUE(circle);
    EXPECT_EQ(circle->centre, (TPointD{50, 50}));
    EXPECT_EQ(circle->radius, 50);
    // Refused are three points on a slanted line, a repeated first point and three points a
    // billionth apart. The result is an optional, so a caller has to test it before reading the
    // centre.
    for (const auto& pts : std::vector<std::array<TPointD, 3>>{{{{0, 0}, {1, 1}, {5, 5}}},
                                                              {{{3, 0}, {3, 0}, {8, 2}}},
                                                              {{{0, 0}, {1e-9, 0}, {2e-9, 0}}}})
        EXPECT_FALSE(compute_circle_through_points(pts[0], pts[1], pts[2]));
}

// Esc or the right button in every phase of every tool leaves the surface
// showing only the drawing.
TEST_F(CurveToolsTest, NoBandOutlivesEscOrTheRightButton) {
    begin_undo_step();
    // Gives the drawing some content, so that a surface merely wiped blank would not pass for a
    // clean one.
    stamp_new_object(test::add_view_line(rgb(255, 0, 0), 50, 60, 400, 60));
    window->Figurzeichnen();
    const std::vector<QPoint> path = {{110, 90}, {180, 140}, {150, 200}, {90, 170}};
    for (const ElementStartCommand& c : element_start_commands) {
        for (size_t phase = 2; phase <= 4; ++phase) {
            for (const bool by_escape : {true, false}) {
                start_by_command(c.object_name);
                move({100, 100});
                // Reaching a phase takes one click fewer than its number: two clicks for phase 3.
                for (size_t i = 0; i + 1 < phase; ++i) click(path[i]);
                // A tool with fewer phases has finished and begun again by now. After three
                // clicks, a circle made with two stands in phase 2 and not 4, so this combination
                // is skipped.
                if (current_phase() != int(phase)) continue;  // the tool has fewer phases
                move({200, 160});
                // The second move makes the tool replace the band of the first, so a stale band
                // from the earlier position would show up as well.
                move({210, 175});
                // Proves that a band was visible; without this the comparison after the ending
                // would also pass for a tool that draws none.
                EXPECT_NE(surface(), drawing()) << c.object_name << " phase " << phase;
                if (by_escape)
                    escape();
                else
                    right_click({210, 175});
                // The drawing is read again after the ending, because some tools add an object
                // when they are ended and that object belongs in both images.
                EXPECT_EQ(surface(), drawing()) << c.object_name << " phase " << phase << (by_escape ? " Esc" : " right");
                EXPECT_EQ(state.view.crosshair_pos, (TPointD{-1, -1}));
            }
        }
    }
}

}  // namespace
