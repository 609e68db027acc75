// The tools that pick an object at a press, on the started window with the
// grid snap on as the window starts (a grid point every metre of the 1:100
// plan): each takes the object under the pointer, whichever grid point the
// press snaps to, and each point it places keeps its snap.

#include <gtest/gtest.h>

#include <QAction>
#include <QComboBox>
#include <QImage>
#include <QToolButton>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "../mainwindow/surface_input_fixture.h"
#include "architecture/wall_objects.h"
#include "mainwindow/document_commands.h"
#include "mainwindow/tool_dispatch.h"
#include "model/edits/creators.h"
#include "model/edits/undo.h"
#include "model/geometry/view_transform.h"
#include "model/settings/list_helpers.h"
#include "model/state/tool_numbers.h"
#include "model/store/accessors.h"
#include "model/store/object_store.h"
#include "platform/message.h"
#include "platform/recording_canvas.h"
#include "render_pass.h"
#include "tools/dimension/dimension_family.h"

using namespace zk;

namespace {

constexpr double pick_radius_px = 5;

class PointerPicksTest : public test::SurfaceInputTest {
protected:
    void SetUp() override {
        SurfaceInputTest::SetUp();
        dimension_tool = DimensionToolState{};
        ASSERT_NE(start_shared(), nullptr);
        zf = window->Zeichenflaeche;
        state.window.main_window_active = 1;
        state.tool.dialog_just_closed = 0;
        // What these tests stand on: the window starts snapping to a grid
        // of 10 mm, a metre of the plan at 1:100, and nothing else.
        ASSERT_EQ(state.snap.snap_to_grid, 1);
        ASSERT_EQ(state.snap.grid_spacing_x, 10);
        ASSERT_EQ(state.snap.grid_spacing_y, 10);
        ASSERT_EQ(state.snap.grid_angle, 0);
        ASSERT_EQ(state.sheet.drawing_scale, 100);
        ASSERT_EQ(state.snap.snap_end_points + state.snap.snap_mid_points + state.snap.snap_nearest_on_edge, 0);
        take_shown_messages();
    }

    // A point of the plan in metres (y up) on the start's grid.
    static TPointD metre(double x, double y) {
        return {state.snap.grid_origin_x + 10 * x, state.snap.grid_origin_y - 10 * y};
    }
    static TPointD pixel(TPointD drawing) { return current_view().pixel(drawing); }
    static TPointD px_of(double x, double y) { return pixel(metre(x, y)); }
    static QPoint at(TPointD pixel) { return {int(std::lround(pixel.x)), int(std::lround(pixel.y))}; }

    // A new drawing seen at `per_metre` pixels a metre, the grid column of
    // x = 2 m on a whole pixel (100) and y = 12 m at the top.
    void fresh(double per_metre) {
        new_drawing(*window);
        settle();
        const double zoom = 10 / per_metre;
        set_current_view(zoom, {metre(2, 0).x - 100 * zoom, metre(0, 12).y});
        window->Figurzeichnen();
    }

    int32_t line_m(TPointD a, TPointD b, TColor colour = 0) {
        begin_undo_step();
        const TPointD p = pixel(metre(a.x, a.y)), q = pixel(metre(b.x, b.y));
        const int32_t obj = test::add_view_line(colour, p.x, p.y, q.x, q.y);
        stamp_new_object(obj);
        window->Figurzeichnen();
        return obj;
    }
    int32_t circle_m(TPointD centre, double radius, float start = 0, float end = 360) {
        const TPointD c = px_of(centre.x, centre.y);
        return arc(c.x, c.y, radius * 10 / current_view().zoom, start, end);
    }

    // A bay of two 36.5 walls through the grid points, as the user clicks it.
    void bay() {
        auto* thickness = window->findChild<QComboBox*>("ComboBox14");
        ASSERT_NE(thickness, nullptr);
        thickness->setEditText(QStringLiteral("36,5"));
        press_button("ToolButton145");
        for (const TPointD& m : {TPointD{2, 3}, TPointD{2, 7}, TPointD{4, 9}}) click(at(px_of(m.x, m.y)));
        right_click(at(px_of(4, 9)));
        settle();
        pfeilaktiv();
    }
    struct Seg {
        TPointD a, b;
    };
    static std::vector<Seg> wall_faces() {
        std::vector<Seg> faces;
        for (int32_t p = 1; p <= store.object_count; ++p)
            if (const auto g = arch::read_wall_group(p))
                for (const int32_t q : g->outlines) {
                    Seg s;
                    get_line_points(q, s.a.x, s.a.y, s.b.x, s.b.y);
                    faces.push_back(s);
                }
        return faces;
    }
    // The foot of q on the endless line through s.
    static TPointD foot(const Seg& s, TPointD q) {
        const double dx = s.b.x - s.a.x, dy = s.b.y - s.a.y;
        const double k = ((q.x - s.a.x) * dx + (q.y - s.a.y) * dy) / (dx * dx + dy * dy);
        return {s.a.x + k * dx, s.a.y + k * dy};
    }
    static double distance(TPointD a, TPointD b) { return std::hypot(a.x - b.x, a.y - b.y); }
    // The outline line running in direction (dx, dy) nearest to q.
    static Seg face_along(double dx, double dy, TPointD q) {
        Seg best{};
        double nearest = 1e300;
        for (const Seg& s : wall_faces()) {
            const double sx = s.b.x - s.a.x, sy = s.b.y - s.a.y, l = std::hypot(sx, sy);
            if (l < 5 || std::fabs(sx * dy - sy * dx) / l > 1e-6 * std::hypot(dx, dy)) continue;
            const double d = distance(foot(s, q), q);
            if (d < nearest) nearest = d, best = s;
        }
        EXPECT_LT(nearest, 1e300) << "no wall face along (" << dx << ", " << dy << ")";
        return best;
    }

    static const tmessdaten* dimension(int32_t p) {
        return p >= 1 && p <= store.object_count && get_object_kind(p) == kind_dimension ? record_at<tmessdaten>(p)
                                                                                            : nullptr;
    }
    // The number the dimension shows, as drawing it writes it.
    std::string drawn_number(int32_t p) {
        RecordingCanvas canvas(zf->width(), zf->height());
        test::draw_pass(canvas, p, p, current_view(), zf->width(), zf->height(), {0, 0, zf->width(), zf->height()},
                        state.sheet.drawing_scale);
        for (const CanvasCall& c : canvas.calls)
            if (c.op == CanvasOp::text_out && !c.text.empty()) return c.text;
        return "<nothing drawn>";
    }
    static std::string dec(std::string number) {
        std::replace(number.begin(), number.end(), '.', list_helpers.decimal_separator);
        return number;
    }
    static void expect_at(TPointD got, TPointD want, const std::string& what) {
        EXPECT_NEAR(got.x, want.x, 1e-6) << what;
        EXPECT_NEAR(got.y, want.y, 1e-6) << what;
    }

    // A scene of objects off the grid at 28.75 pixels a metre: two crossing
    // lines, two overlapping circles, an arc and a picture. A pointer on one
    // of them at the points below snaps to a grid point 11 to 20 pixels away.
    enum Obj { L1, L2, C1, C2, A, B, object_total };
    struct Click {
        Obj on;
        TPointD m;  // the pointer, on the object (metres)
    };
    static Click on_rim(Obj o, TPointD c, double degrees) {
        const double r = degrees * M_PI / 180;
        return Click{o, {c.x + 1.3 * std::cos(r), c.y + 1.3 * std::sin(r)}};
    }
    const Click l1{L1, {2.3, 3.4}}, l1b{L1, {3.3, 3.4}}, l2{L2, {4.6, 5.3}};
    const Click c1 = on_rim(C1, {9.4, 3.4}, 225), c1b = on_rim(C1, {9.4, 3.4}, 325), c2 = on_rim(C2, {9.4, 5.2}, 30),
                a = on_rim(A, {2.4, 8.4}, 130), b{B, {14.4, 2.6}};
    const TColor colour = rgb(30, 140, 220);  // of L1, drawn in line style 3
    std::array<int32_t, object_total> o{};
    std::array<Seg, object_total> before{};

    // A line by its ends, an arc by its angles and centre.
    Seg shape(Obj k) const {
        Seg now{};
        if (get_object_kind(o[k]) == kind_line) {
            get_line_points(o[k], now.a.x, now.a.y, now.b.x, now.b.y);
        } else if (get_object_kind(o[k]) == kind_arc) {
            double cx, cy, rx, ry;
            float s, e, rot;
            get_arc_geometry(o[k], cx, cy, rx, ry, s, e, rot);
            now = {{double(s), double(e)}, {cx, cy}};
        }
        return now;
    }
    bool changed(Obj k) const {
        const Seg now = shape(k);
        return !is_object_live(o[k]) || distance(now.a, before[k].a) > 1e-9 || distance(now.b, before[k].b) > 1e-9;
    }
    bool centre_is(Obj k) const { return distance(dimension_tool.centre, shape(k).b) < 1e-9; }

    void scene() {
        fresh(28.75);
        const TColor start_colour = state.attributes.current_colour;
        const int8_t start_style = state.attributes.current_line_style;
        state.attributes.current_line_style = 3;
        o[L1] = line_m({0.6, 3.4}, {12.6, 3.4}, colour);
        state.attributes.current_line_style = start_style;
        o[L2] = line_m({4.6, 0.6}, {4.6, 6.6});
        o[C1] = circle_m({9.4, 3.4}, 1.3);
        o[C2] = circle_m({9.4, 5.2}, 1.3);
        o[A] = circle_m({2.4, 8.4}, 1.3, 0, 150);
        QImage image(40, 30, QImage::Format_RGB32);
        image.fill(Qt::white);
        begin_undo_step();
        o[B] = add_bitmap_object(current_object_attributes(), 0, image, metre(14.3, 1.3), metre(18.3, 1.3),
                                 metre(14.3, 4.3), 0);
        stamp_new_object(o[B]);
        window->Figurzeichnen();
        for (int k = 0; k < object_total; ++k) before[size_t(k)] = shape(Obj(k));
        state.attributes.current_colour = start_colour;
    }
    void start_tool(const char* name) {
        if (window->findChild<QToolButton*>(name))
            press_button(name);
        else
            trigger(name);
    }
    // The premise of a press on the scene: the grid point it snaps to lies
    // beyond the pick radius of the object under the pointer.
    void expect_snap_beyond_pick(const Click& c) const {
        const TPointD g = metre(std::round(c.m.x), std::round(c.m.y));
        double d = 1e300;
        if (c.on == L1) d = std::fabs(g.y - metre(0, 3.4).y);
        if (c.on == L2) d = std::fabs(g.x - metre(4.6, 0).x);
        if (c.on == C1 || c.on == C2 || c.on == A) d = std::fabs(distance(g, shape(c.on).b) - 13);
        EXPECT_GT(d / current_view().zoom, pick_radius_px) << "object " << c.on;
    }
};

const double zooms[] = {16, 28.75};  // pixels a metre

TEST_F(PointerPicksTest, TheAngleBetweenTheInnerFacesOfABayAndBetweenSlantedLinesIsDrawn) {
    for (const double per_metre : zooms) {
        SCOPED_TRACE(std::to_string(per_metre) + " px a metre");
        fresh(per_metre);
        bay();
        ASSERT_FALSE(wall_faces().empty());
        // The inner faces: the bay turns right from (2, 7) to (4, 9).
        const Seg upright = face_along(0, 1, metre(3, 5)), slanted = face_along(1, -1, metre(3, 5));
        press_button("ToolButton103");
        const int32_t count = store.object_count;
        // Exactly on each face, beside the grid point of the wall's axis
        // that the press snaps to.
        click(at(pixel(foot(upright, metre(2, 5)))));
        ASSERT_EQ(current_phase(), 2);
        click(at(pixel(foot(slanted, metre(3, 8)))));
        ASSERT_EQ(current_phase(), 3);
        // The number goes to the grid point nearest the press.
        click(at(px_of(3, 5)) + QPoint(4, -3));
        ASSERT_EQ(store.object_count, count + 1);
        const tmessdaten* d = dimension(count + 1);
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(d->dimension_kind, dim_kind_angle);
        EXPECT_EQ(drawn_number(count + 1), dec("135.00"));
        expect_at(d->text_offset, metre(3, 5), "the number's place, snapped");

        // Two drawn lines from (9, 3) at 30 and 165 degrees, each clicked
        // where the nearest grid point lies beyond the pick radius.
        const double a = 30 * M_PI / 180, b = 165 * M_PI / 180;
        line_m({9, 3}, {9 + 4 * std::cos(a), 3 + 4 * std::sin(a)});
        line_m({9, 3}, {9 + 4 * std::cos(b), 3 + 4 * std::sin(b)});
        press_button("ToolButton103");
        click(at(px_of(9 + 1.5 * std::cos(a), 3 + 1.5 * std::sin(a))));
        ASSERT_EQ(current_phase(), 2);
        click(at(px_of(9 + 2.5 * std::cos(b), 3 + 2.5 * std::sin(b))));
        ASSERT_EQ(current_phase(), 3);
        click(at(px_of(9, 5)) + QPoint(-3, 4));
        ASSERT_EQ(store.object_count, count + 4);
        EXPECT_EQ(drawn_number(count + 4), dec("135.00"));
        expect_at(dimension(count + 4)->p1, metre(9, 3), "vertex");
        expect_at(dimension(count + 4)->text_offset, metre(9, 5), "the number's place, snapped");
        EXPECT_TRUE(take_shown_messages().empty());
    }
}

// A leg is taken on the side of the vertex where the user clicked it, also
// when the press snaps onto the vertex itself or beyond it.
TEST_F(PointerPicksTest, TheAngleTakesEachLegOnTheSideTheUserClicked) {
    fresh(28.75);
    // Two lines crossing at the grid point (5, 5).
    line_m({5, 2}, {5, 8});
    line_m({3, 4.2}, {9, 6.6});
    press_button("ToolButton103");
    click(at(px_of(5, 6.4)));
    ASSERT_EQ(current_phase(), 2);
    // Left of the vertex, 9.3 pixels from it: the press snaps onto the vertex.
    click(at(px_of(4.7, 4.88)));
    ASSERT_EQ(current_phase(), 3);
    click(at(px_of(4, 7)));
    ASSERT_EQ(store.object_count, 3);
    expect_at(dimension(3)->p2, metre(5, 8), "the first leg, upwards");
    expect_at(dimension(3)->p3, metre(3, 4.2), "the second leg, to the left");
    EXPECT_EQ(drawn_number(3), dec("111.80"));

    // The first press alike: above the vertex, it snaps onto the vertex, or
    // (the vertex off the grid) onto the grid point below it. The upright
    // line runs so that the snapped point would take the lower end.
    const struct {
        double vertex_y, click_y;
        TPointD from, to;
        const char* what;
    } first_presses[] = {{5, 5.3, {5, 8}, {5, 2}, "onto the vertex"}, {5.3, 5.45, {5, 2}, {5, 8}, "beyond the vertex"}};
    for (const auto& c : first_presses) {
        SCOPED_TRACE(c.what);
        fresh(28.75);
        line_m(c.from, c.to);
        line_m({3, c.vertex_y - 0.8}, {9, c.vertex_y + 1.6});
        press_button("ToolButton103");
        click(at(px_of(5, c.click_y)));
        ASSERT_EQ(current_phase(), 2);
        click(at(px_of(3.5, c.vertex_y - 0.6)));
        ASSERT_EQ(current_phase(), 3);
        click(at(px_of(4, 7)));
        ASSERT_EQ(store.object_count, 3);
        expect_at(dimension(3)->p2, metre(5, 8), "the first leg, upwards");
        expect_at(dimension(3)->p3, metre(3, c.vertex_y - 0.8), "the second leg, to the left");
    }
}

TEST_F(PointerPicksTest, RadiusDiameterAndArcLengthTakeTheCircleOrArcUnderThePointer) {
    struct Case {
        const char* button;
        bool arc;             // the arc from 0 to 150 degrees, else the whole circle
        double rim_degrees;   // where the pointer meets the rim
        uint8_t kind;
        const char* number;   // metres
    };
    // The circle about (9.4, 3.4) and the arc about (2.4, 8.4), radius 1.3 m,
    // are clicked where no grid point lies within the pick radius.
    const Case cases[] = {
        {"ToolButton101", false, 225, dim_kind_radius, "1.30"},
        {"ToolButton102", false, 225, dim_kind_diameter, "2.60"},
        {"ToolButton69", true, 130, dim_kind_arc_length, "3.40"},
    };
    for (const double per_metre : zooms)
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.button) + " at " + std::to_string(per_metre) + " px a metre");
            fresh(per_metre);
            const TPointD centre = c.arc ? TPointD{2.4, 8.4} : TPointD{9.4, 3.4};
            c.arc ? circle_m(centre, 1.3, 0, 150) : circle_m(centre, 1.3);
            const int32_t count = store.object_count;
            press_button(c.button);
            const double r = c.rim_degrees * M_PI / 180;
            click(at(px_of(centre.x + 1.3 * std::cos(r), centre.y + 1.3 * std::sin(r))));
            if (c.kind != dim_kind_radius) {
                ASSERT_EQ(current_phase(), 2);
                // The dimension line or arc goes through a grid point.
                click(at(px_of(centre.x + 2, centre.y + 1)) + QPoint(3, 3));
            }
            ASSERT_EQ(store.object_count, count + 1);
            const tmessdaten* d = dimension(count + 1);
            ASSERT_NE(d, nullptr);
            EXPECT_EQ(d->dimension_kind, c.kind);
            EXPECT_EQ(drawn_number(count + 1), dec(c.number));
            EXPECT_EQ(current_phase(), 1);
        }
}

TEST_F(PointerPicksTest, APressNearNothingPicksNothingWhereverItSnapsAndPlacedPointsKeepTheirSnap) {
    fresh(28.75);
    // A line along the grid row y = 2, a circle through grid points, an arc
    // whose top is a grid point: each press lies 7 pixels beside one of
    // them, and snaps onto it.
    line_m({1, 2}, {6, 2});
    circle_m({9, 3}, 1);
    circle_m({3, 7}, 1, 0, 180);
    const QPoint beside_line = at(px_of(3, 2)) + QPoint(0, 7), beside_circle = at(px_of(10, 3)) + QPoint(7, 0),
                 beside_arc = at(px_of(3, 8)) + QPoint(0, -7);
    const struct {
        const char* button;
        QPoint press;
    } cases[] = {
        {"ToolButton102", beside_circle}, {"ToolButton101", beside_circle}, {"ToolButton69", beside_arc},
        {"ToolButton70", beside_line},    {"ToolButton71", beside_circle},  {"ToolButton80", beside_circle},
        {"ToolButton103", beside_line},
    };
    const int32_t count = store.object_count;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.button);
        press_button(c.button);
        click(c.press);
        EXPECT_EQ(current_phase(), 1);
        EXPECT_EQ(store.object_count, count);
        EXPECT_TRUE(take_shown_messages().empty());
    }

    // The angle tool's second press as well: beside the second leg.
    line_m({1, 2}, {1, 6});
    press_button("ToolButton103");
    click(at(px_of(3, 2)));
    ASSERT_EQ(current_phase(), 2);
    click(at(px_of(1, 4)) + QPoint(7, 0));
    EXPECT_EQ(current_phase(), 1);
    EXPECT_EQ(store.object_count, count + 1);

    // A wall's axis and its fill are no legs: a press on the axis, its faces
    // 5.25 pixels away at this zoom, picks nothing.
    bay();
    const int32_t walls = store.object_count;
    const QPoint on_axis = at(px_of(2, 5));
    ASSERT_EQ(on_axis.x(), 100);
    for (const Seg& f : wall_faces())
        ASSERT_GT(distance(pixel(foot(f, metre(2, 5))), TPointD{100, double(on_axis.y())}), pick_radius_px)
            << "a face within the pick radius";
    press_button("ToolButton103");
    click(on_axis);
    EXPECT_EQ(current_phase(), 1);
    EXPECT_EQ(store.object_count, walls);
    EXPECT_TRUE(take_shown_messages().empty());

    // The points a dimension measures are the snapped ones.
    press_button("ToolButton92");
    click(at(px_of(7, 8)) + QPoint(5, -4));
    click(at(px_of(9, 8)) + QPoint(-6, 3));
    click(at(px_of(8, 10)) + QPoint(2, 2));
    ASSERT_EQ(store.object_count, walls + 1);
    expect_at(dimension(walls + 1)->p3, metre(7, 8), "first measured point");
    expect_at(dimension(walls + 1)->p4, metre(9, 8), "second measured point");
}

// Every tool whose press picks an object, clicked on it where the press
// snaps to a grid point beyond the pick radius: the object under the
// pointer is the one taken.
TEST_F(PointerPicksTest, EveryPickingToolTakesTheObjectUnderThePointer) {
    struct Row {
        const char* tool;           // the button or menu command that starts it
        std::vector<Click> clicks;  // the presses; each picks
        std::function<bool()> took;
    };
    const auto first = [&](Obj k) { return [this, k] { return state.selection.first_picked_pos == o[k]; }; };
    const auto second = [&](Obj k) { return [this, k] { return state.selection.second_picked_pos == o[k]; }; };
    const auto change = [&](std::vector<Obj> ks) {
        return [this, ks] { return std::all_of(ks.begin(), ks.end(), [this](Obj k) { return changed(k); }); };
    };
    const auto in_phase_2_at = [&](Obj k) { return [this, k] { return current_phase() == 2 && centre_is(k); }; };
    const auto picture = [&] { return current_phase() == 2 && state.selection.selected_bitmap_object == o[B]; };
    const Row rows[] = {
        // measure and dimension tools: 304, 305, 306, 307, 308, 309, 310
        {"ToolButton102", {c1}, in_phase_2_at(C1)},
        {"ToolButton101", {c1}, [&] { return dimension(store.object_count) && centre_is(C1); }},
        {"ToolButton69", {a}, in_phase_2_at(A)},
        {"ToolButton70", {l1}, [&] { return current_phase() == 2 && distance(dimension_tool.leader_start, metre(6.6, 3.4)) < 1e-9; }},
        {"ToolButton71", {c1}, in_phase_2_at(C1)},
        {"ToolButton80", {c1}, in_phase_2_at(C1)},
        {"ToolButton103", {l1, l2}, [&] { return current_phase() == 3 && distance(dimension_tool.centre, metre(4.6, 3.4)) < 1e-9; }},
        // modify tools: 101, 102, 103 trimming both, 104, 105 both, 106, 123, 125, 126, 127
        {"ToolButton89", {l1, l2}, change({L1, L2})},
        {"ToolButton97", {l1, l2}, change({L1, L2})},
        {"ToolButton94", {l1, l2}, change({L1, L2})},
        {"ToolButton128", {l1, c1}, change({L1})},
        {"ToolButton130", {c1, c2}, change({C1, C2})},
        {"ToolButton5", {c1, l1}, change({C1})},
        {"ToolButton132", {l1}, change({L1})},
        {"ToolButton60", {a}, change({A})},
        {"ToolButton131", {l1, l1b}, change({L1})},
        {"ToolButton133", {c1, c1b}, change({C1})},
        // constructions: 200, 209, 201, 208, 204, 212, 202, 203, 205, 206, 805, 807
        {"ToolButton53", {l1}, first(L1)},
        {"ToolButton121", {l1}, first(L1)},
        {"ToolButton54", {l1}, first(L1)},
        {"ToolButton55", {l1}, first(L1)},
        {"ToolButton56", {l1}, first(L1)},
        {"ToolButton116", {l1, l2}, [&] { return current_phase() == 3 && state.selection.second_picked_pos == o[L2]; }},
        {"ToolButton57", {c1}, first(C1)},
        {"ToolButton58", {c1, c2}, second(C2)},
        {"ToolButton59", {c1, c2}, second(C2)},
        {"ToolButton61", {c1}, first(C1)},
        {"ToolButton41", {l1}, first(L1)},
        {"ToolButton42", {l1}, first(L1)},
        // 803 as the window starts, making endless guide lines: the move
        // finds the line under the pointer, the press makes its guide
        {"ToolButton43", {l1}, [&] { return store.object_count == object_total + 1; }},
        // pictures: 450, 451
        {"ToolButton154", {b}, picture},
        {"ToolButton155", {b}, picture},
        // the arrow tool: a click in 100, the colour and property picks 130, 131
        {"Toolbutton9", {l1}, [&] { return is_object_selected(o[L1]); }},
        {"Farbeauswhlen1", {l1}, [&] { return state.attributes.current_colour == colour; }},
        {"Eigenschaftenbernehmen1", {l1},
         [&] { return state.attributes.current_colour == colour && state.attributes.current_line_style == 3; }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.tool);
        scene();
        start_tool(row.tool);
        for (const Click& c : row.clicks) {
            expect_snap_beyond_pick(c);
            click(at(px_of(c.m.x, c.m.y)));
        }
        EXPECT_TRUE(row.took());
        pfeilaktiv();
    }
}

// A press that comes with no move of its own (the pointer rested elsewhere
// when the last move came) still looks under its own position.
TEST_F(PointerPicksTest, APressWithoutAMoveOfItsOwnPicksUnderItsOwnPosition) {
    const struct {
        const char* tool;
        Click on;
        std::function<bool()> took;
    } rows[] = {
        {"ToolButton102", c1, [&] { return current_phase() == 2 && centre_is(C1); }},
        {"ToolButton88", l1, [&] { return state.selection.first_picked_pos == o[L1]; }},
        {"ToolButton53", l1, [&] { return state.selection.first_picked_pos == o[L1]; }},
        {"ToolButton155", b, [&] { return state.selection.selected_bitmap_object == o[B]; }},
        {"Farbeauswhlen1", l1, [&] { return state.attributes.current_colour == colour; }},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.tool);
        scene();
        start_tool(row.tool);
        move(at(px_of(20, 10)));
        const QPoint p = at(px_of(row.on.m.x, row.on.m.y));
        mouse(QEvent::MouseButtonPress, p, Qt::LeftButton, Qt::LeftButton);
        mouse(QEvent::MouseButtonRelease, p, Qt::LeftButton, Qt::NoButton);
        EXPECT_TRUE(row.took());
        pfeilaktiv();
    }
}

}  // namespace
