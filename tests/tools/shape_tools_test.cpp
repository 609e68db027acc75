// The shape and gradient tools on the started window, driven by their tool
// buttons and synthetic mouse events: the object each construction leaves in
// the store (kind, geometry, fill, hatch, transparency, gradient code), its
// one undo step, what it looks like on the surface, and that refused shapes
// and discarded outlines change nothing.

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QImage>
#include <QSlider>
#include <QToolButton>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "../mainwindow/surface_input_fixture.h"
#include "annotation/hatch_patterns.h"
#include "mainwindow/property_bars.h"
#include "mainwindow/spin_edit.h"
#include "mainwindow/tool_dispatch.h"
#include "mainwindow/tool_families.h"
#include "mainwindow/tool_work.h"
#include "model/edits/creators.h"
#include "model/edits/undo.h"
#include "model/edits/undo_commands.h"
#include "model/state/tool_numbers.h"
#include "model/store/accessors.h"
#include "model/store/attributes.h"
#include "model/store/object_store.h"
#include "render/view.h"
#include "tools/coordinate_entry/coordinate_replay.h"
#include "tools/element/element_family.h"
#include "tools/element/working_values.h"
#include "tools/shapes/gradient_family.h"
#include "tools/shapes/shape_family.h"
#include "tools/shapes/shape_fill.h"
#include "tools/snapping/snap_engine.h"
#include "view_lines.h"

using namespace zk;

namespace {

class ShapeToolsTest : public test::SurfaceInputTest {
protected:
    void SetUp() override {
        SurfaceInputTest::SetUp();
        tool_work = ToolWorkState{};
        texture_choice = TextureChoice{};
        gradient_tool_settings = GradientToolSettings{};
        start_with_plain_surface();
        if (HasFatalFailure()) return;
        state.display.show_reference_point = 0;
        state.attributes.current_line_style = 1;
        state.attributes.current_colour = rgb(255, 0, 0);
        state.attributes.secondary_colour = rgb(0, 0, 255);
        set_fill(0, false);
        window->Figurzeichnen();
    }
    void TearDown() override {
        texture_choice = TextureChoice{};
        hatch_patterns.hatch_pattern.reset();
        SurfaceInputTest::TearDown();
    }

    template <class W> W* get(const char* name) {
        W* w = window->findChild<W*>(name);
        EXPECT_NE(w, nullptr) << name;
        return w;
    }
    void press_button(const char* name) {
        QToolButton* b = get<QToolButton>(name);
        ASSERT_NE(b, nullptr);
        b->click();
    }
    // The shape bar's fill box item and "Rand", as the user sets them.
    void set_fill(int item, bool border) {
        get<QCheckBox>("Randcheckbox")->setChecked(border);
        get<QComboBox>("ComboBox1")->setCurrentIndex(item);
        fill_mode_changed();
    }
    void clicks(const std::vector<QPoint>& points) {
        for (size_t i = 0; i < points.size(); ++i) {
            if (i > 0) move((points[i - 1] + points[i]) / 2);
            click(points[i]);
        }
    }

    static TPointD world(double x, double y) {
        return {x * state.view.zoom_factor + state.view.view_origin.x, y * state.view.zoom_factor + state.view.view_origin.y};
    }
    static double units(double pixels) { return pixels * state.view.zoom_factor; }
    static std::vector<TPointD> polygon_points(int32_t p) {
        std::vector<TPointD> v;
        if (const Tpolygondaten* r = record_at<Tpolygondaten>(p))
            for (size_t i = 0; i < r->count; ++i) v.push_back({r->x[i], r->y[i]});
        return v;
    }
    static void expect_point(TPointD got, TPointD view, const std::string& what, double tolerance = 1e-6) {
        const TPointD want = world(view.x, view.y);
        EXPECT_NEAR(got.x, want.x, units(tolerance) + 1e-9) << what;
        EXPECT_NEAR(got.y, want.y, units(tolerance) + 1e-9) << what;
    }
    static uint8_t gradient_code(int32_t p) {
        const Tpolygondaten* r = record_at<Tpolygondaten>(p);
        return r ? r->gradient_code : 0;
    }
    static int live_count() {
        int n = 0;
        for (int32_t p = 1; p <= store.object_count; ++p) n += is_object_live(p) ? 1 : 0;
        return n;
    }

    // Runs a construction that must create one object in one new undo step;
    // returns its position.
    int32_t construct(const char* button, const std::vector<QPoint>& points, bool right_click_at_end = false) {
        press_button(button);
        const int live_before = live_count();
        const int8_t step_before = store.undo_step_current;
        clicks(points);
        if (right_click_at_end) {
            move(points.back() + QPoint(0, 40));
            right_click(points.back() + QPoint(0, 40));
        }
        // Undone objects make room for new ones: the new object is the last.
        EXPECT_EQ(live_count(), live_before + 1) << button;
        EXPECT_EQ(store.undo_step_current, step_before + 1) << button;
        const int32_t p = store.object_count;
        EXPECT_EQ(get_object_step(p), store.undo_step_current) << button;
        EXPECT_EQ(get_object_prev_step(p), 0) << button;
        EXPECT_EQ(current_phase(), 1) << button;
        EXPECT_EQ(state.view.crosshair_pos, (TPointD{-1, -1})) << button;
        return p;
    }
};

TEST_F(ShapeToolsTest, TheFamiliesServeTheirToolNumbers) {
    EXPECT_EQ(tool_family(ToolFamilyId::shape), &shape_tools_family());
    EXPECT_EQ(tool_family(ToolFamilyId::gradient), &gradient_tools_family());
    for (uint16_t t : {tool_area_polygon, tool_area_rectangle, tool_area_circle, tool_area_ellipse, tool_area_arc,
                       tool_area_elliptic_arc, tool_area_ring, tool_area_ring_segment, tool_area_circle_three_points,
                       tool_area_arc_three_points, tool_area_bezier_curve, tool_area_spline, tool_area_n_gon,
                       tool_area_segment_three_points, tool_linear_gradient, tool_n_gon_gradient})
        EXPECT_TRUE(element_tool_built(t)) << t;
    EXPECT_FALSE(element_tool_built(tool_shape_20));
}

// Every shape tool, from its button: the object's kind and geometry, filled
// in the current colour, in one undo step that undo takes back.
TEST_F(ShapeToolsTest, EachShapeToolCreatesOneFilledObject) {
    struct Case {
        const char* button;
        std::vector<QPoint> points;
        bool right_click;
        TObjectKind kind;
        std::function<void(int32_t)> check;
    };
    const auto arc = [](int32_t p, TPointD centre, double rx, double ry, float start, float end) {
        double cx, cy, ax, ay;
        float a0, a1, turn;
        ASSERT_TRUE(get_arc_geometry(p, cx, cy, ax, ay, a0, a1, turn));
        expect_point({cx, cy}, centre, "centre", 1e-3);
        EXPECT_NEAR(ax, units(rx), units(1e-3));
        EXPECT_NEAR(ay, units(ry), units(1e-3));
        EXPECT_NEAR(a0, start, 1e-3);
        EXPECT_NEAR(a1, end, 1e-3);
        EXPECT_EQ(turn, 0.0f);
    };
    const auto corners = [](int32_t p, const std::vector<TPointD>& want) {
        const std::vector<TPointD> got = polygon_points(p);
        ASSERT_EQ(got.size(), want.size());
        for (size_t i = 0; i < want.size(); ++i) expect_point(got[i], want[i], "vertex " + std::to_string(i), 1e-2);
    };
    const Case cases[] = {
        {"ToolButton63", {{110, 110}, {150, 130}}, false, kind_polygon,
         [&](int32_t p) { corners(p, {{110, 110}, {150, 110}, {150, 130}, {110, 130}, {110, 110}}); }},
        {"ToolButton64", {{200, 200}, {230, 240}}, false, kind_arc, [&](int32_t p) { arc(p, {200, 200}, 50, 50, 0, 360); }},
        // Point 2 left of and above the centre: both semi-axes positive.
        {"ToolButton68", {{200, 200}, {170, 180}}, false, kind_arc, [&](int32_t p) { arc(p, {200, 200}, 30, 20, 0, 360); }},
        {"ToolButton112", {{100, 100}, {150, 100}}, false, kind_polygon,
         [&](int32_t p) {
             const std::vector<TPointD> v = polygon_points(p);
             ASSERT_EQ(v.size(), 7u);
             expect_point(v[0], {150, 100}, "first corner");
             expect_point(v[1], {125, 56.70}, "second corner, 60 degrees on", 1e-2);
             expect_point(v[6], {150, 100}, "closed");
         }},
        {"ToolButton65", {{200, 200}, {250, 200}, {300, 200}, {200, 100}}, false, kind_arc,
         [&](int32_t p) { arc(p, {200, 200}, 50, 50, 0, 90); }},
        {"ToolButton66", {{150, 150}, {250, 150}, {200, 100}}, false, kind_arc,
         [&](int32_t p) { arc(p, {200, 150}, 50, 50, 0, 360); }},
        // From (150, 150) over the top (200, 100) to (250, 150): 0 .. 180 counter-clockwise.
        {"ToolButton67", {{150, 150}, {200, 100}, {250, 150}}, false, kind_arc,
         [&](int32_t p) { arc(p, {200, 150}, 50, 50, 0, 180); }},
        {"ToolButton113", {{200, 200}, {250, 200}, {220, 200}}, false, kind_polygon,
         [&](int32_t p) {
             const std::vector<TPointD> v = polygon_points(p);
             ASSERT_EQ(v.size(), 723u);
             expect_point(v[0], {200, 250}, "seam below the centre");
             expect_point(v[361], {200, 220}, "inner circle starts below too", 1e-3);
             expect_point(v[722], {200, 250}, "closed");
         }},
        // Start 0 degrees, end 90: outer 0..90 and 90 again, inner 90..0 and 0 again, closing copy.
        {"ToolButton115", {{200, 200}, {250, 200}, {230, 200}, {200, 150}}, false, kind_polygon,
         [&](int32_t p) {
             const std::vector<TPointD> v = polygon_points(p);
             ASSERT_EQ(v.size(), 185u);
             expect_point(v[0], {250, 200}, "outer start");
             expect_point(v[91], {200, 150}, "outer end", 1e-3);
             expect_point(v[92], {200, 170}, "inner end", 1e-3);
             expect_point(v[183], {230, 200}, "inner start", 1e-3);
             expect_point(v[184], {250, 200}, "closed");
         }},
        // The chord (100, 200)-(200, 200), the arc through (150, 250) below it.
        {"ToolButton114", {{100, 200}, {200, 200}, {150, 250}}, false, kind_polygon,
         [&](int32_t p) {
             const std::vector<TPointD> v = polygon_points(p);
             ASSERT_EQ(v.size(), 183u);
             expect_point(v[0], {100, 200}, "arc start", 1e-3);
             expect_point(v[90], {150, 250}, "through the third point", 1e-3);
             expect_point(v[181], {200, 200}, "arc end", 1e-3);
             expect_point(v[182], {100, 200}, "the chord closes", 1e-3);
         }},
        // The clicked vertices only, closed by the store.
        {"ToolButton62", {{100, 100}, {200, 100}, {200, 200}}, true, kind_polygon,
         [&](int32_t p) { corners(p, {{100, 100}, {200, 100}, {200, 200}, {100, 100}}); }},
        // Two vertices and the pointer's last position.
        {"ToolButton127", {{100, 100}, {200, 100}}, true, kind_spline,
         [&](int32_t p) { corners(p, {{100, 100}, {200, 100}, {200, 140}}); }},
        {"ToolButton126", {{100, 200}, {200, 200}, {130, 160}, {170, 150}}, false, kind_bezier,
         [&](int32_t p) {
             TPointD a, b, c, d;
             ASSERT_TRUE(get_bezier_points(p, a, b, c, d));
             expect_point(a, {100, 200}, "start");
             expect_point(b, {130, 160}, "first control point");
             expect_point(c, {170, 150}, "second control point");
             expect_point(d, {200, 200}, "end");
         }},
    };
    get<TFSpinEdit>("FSpinEdit17")->setValue(6);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        const int live_before = live_count();
        const int32_t p = construct(c.button, c.points, c.right_click);
        EXPECT_EQ(get_object_kind(p), c.kind);
        c.check(p);
        EXPECT_EQ(get_object_line_style(p), -1) << "filled in the outline style 1";
        TColor colour = 0;
        ASSERT_TRUE(get_object_colour(p, colour));
        EXPECT_EQ(colour, rgb(255, 0, 0));
        EXPECT_EQ(get_shape_border_flag(p), 0);
        EXPECT_EQ(get_shape_border_colour(p), rgb(0, 0, 255));
        EXPECT_EQ(get_shape_transparency(p), 0);
        EXPECT_EQ(state.attributes.current_line_style, 1) << "the style is restored";
        undo_step();
        EXPECT_EQ(live_count(), live_before);
    }
}

TEST_F(ShapeToolsTest, ARectangleFollowsTheRotatedAxes) {
    // Turned by 180 degrees the corners are the same, in the other order.
    state.sheet.user_axes_angle = 180;
    const int32_t p = construct("ToolButton63", {{110, 110}, {150, 130}});
    const std::vector<TPointD> v = polygon_points(p);
    ASSERT_EQ(v.size(), 5u);
    const TPointD want[] = {{110, 110}, {110, 130}, {150, 130}, {150, 110}, {110, 110}};
    for (size_t i = 0; i < 5; ++i) expect_point(v[i], want[i], "corner " + std::to_string(i), 1e-3);
}

// The fill settings of the shape bar go into every new shape.
TEST_F(ShapeToolsTest, FillModeHatchBorderAndTransparencyComeFromTheShapeBar) {
    // As the hatch list has chosen it.
    hatch_patterns.hatch_pattern = std::make_unique<TMBSchraffur>(create_hatch_pattern());
    hatch_patterns.hatch_pattern->Name = "Kreuz";
    state.attributes.current_line_style = 3;
    struct Case {
        int item;
        bool border;
        int slider;
        int8_t style;
        std::string hatch;
        uint8_t border_flag, transparency;
    };
    const Case cases[] = {
        {1, true, 10, -103, "Kreuz", 1, 0},  // hatched with border
        {1, false, 10, -103, "Kreuz", 0, 0},
        {0, true, 10, -3, "", 1, 0},
        {3, false, 1, -3, "", 0, 243},  // transparent: 256 - 12.75 p, halves to even
        {3, false, 2, -3, "", 0, 230},
        {3, false, 18, -3, "", 0, 26},  // 26.5: the even neighbour
        {3, false, 10, -3, "", 0, 128},
        {3, false, 20, -3, "", 0, 1},
        {3, false, 0, -3, "", 0, 0},
        {2, true, 5, -3, "", 1, 0},  // texture with border, no texture chosen
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.item) + (c.border ? " border " : " ") + std::to_string(c.slider));
        set_fill(c.item, c.border);
        get<QSlider>("TrackBar1")->setValue(c.slider);
        for (const char* tool : {"ToolButton64", "ToolButton62"}) {
            const bool polygon = tool == std::string("ToolButton62");
            const int32_t p = polygon ? construct(tool, {{200, 200}, {240, 200}, {240, 240}}, true)
                                      : construct(tool, {{200, 200}, {240, 200}});
            EXPECT_EQ(get_object_line_style(p), c.style) << tool;
            EXPECT_EQ(get_shape_hatch(p), c.hatch) << tool;
            EXPECT_EQ(get_shape_border_flag(p), c.border_flag) << tool;
            EXPECT_EQ(get_shape_transparency(p), c.transparency) << tool;
            int16_t texture = -1;
            uint8_t percent = 0;
            get_shape_texture(p, texture, percent);
            EXPECT_EQ(texture, 0) << tool << ": no texture chosen means none";
        }
    }
    EXPECT_EQ(state.document.texture_count, 0);
}

TEST_F(ShapeToolsTest, TexturesAreEnteredOnceByTheirFileNameWithoutExtension) {
    QImage picture(8, 8, QImage::Format_RGB32);
    picture.fill(Qt::green);
    set_fill(2, false);
    texture_choice.picture = picture;
    texture_choice.factor_percent = 150;
    const auto shape_with = [&](const char* path) {
        texture_choice.file_path = path;
        const int32_t p = construct("ToolButton64", {{200, 200}, {230, 200}});
        int16_t texture = 0;
        uint8_t percent = 0;
        get_shape_texture(p, texture, percent);
        EXPECT_EQ(percent, 150) << path;
        return texture;
    };
    EXPECT_EQ(shape_with("/textures/brick.jpg"), 1);
    EXPECT_EQ(shape_with("/other/Brick.JPG"), 1);
    // Another extension is the same entry; another name is another one.
    EXPECT_EQ(shape_with("/textures/brick.png"), 1);
    EXPECT_EQ(shape_with("/textures/stone.png"), 2);
    EXPECT_EQ(state.document.texture_count, 2);
    ASSERT_EQ(state.document.texture_names.size(), 2u);
    EXPECT_EQ(state.document.texture_names[0], "BRICK.JPG");
    EXPECT_EQ(state.document.texture_names[1], "STONE.PNG");
    ASSERT_EQ(state.document.texture_pictures.size(), 2u);
    EXPECT_EQ(state.document.texture_pictures[1].size(), picture.size());
    // Solid fills write texture 0 and keep the factor.
    set_fill(0, false);
    const int32_t p = construct("ToolButton64", {{200, 200}, {230, 200}});
    set_shape_texture(p, 2, 80);
    apply_current_texture_to_object(p);
    int16_t texture = -1;
    uint8_t percent = 0;
    get_shape_texture(p, texture, percent);
    EXPECT_EQ(texture, 0);
    EXPECT_EQ(percent, 80);
}

// A zero semi-axis or three points on one line: nothing is created, no undo
// step opened, no earlier object filled or stamped, the surface as before.
TEST_F(ShapeToolsTest, RefusedShapesLeaveTheStoreAndTheSurfaceUnchanged) {
    begin_undo_step();
    state.attributes.current_line_style = 2;
    const int32_t earlier = test::add_view_arc(rgb(0, 128, 0), 100, 300, 30, 30, 0, 360, 0);
    stamp_new_object(earlier);
    state.attributes.current_line_style = 1;
    state.document.drawing_modified = 0;
    window->Figurzeichnen();
    set_fill(1, true);
    struct Case {
        const char* button;
        std::vector<QPoint> points;
    };
    const Case cases[] = {
        {"ToolButton68", {{200, 200}, {260, 200}}},              // ellipse, point 2 level with the centre
        {"ToolButton66", {{150, 150}, {250, 150}, {350, 150}}},  // three points on one line
        {"ToolButton67", {{150, 150}, {150, 200}, {150, 250}}},
        {"ToolButton114", {{100, 100}, {200, 200}, {150, 150}}},
    };
    const int8_t earlier_step = get_object_step(earlier);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        press_button(c.button);
        const QImage before = surface();
        const int32_t count = store.object_count;
        const int8_t step = store.undo_step_current;
        clicks(c.points);
        move({5, 5});
        EXPECT_EQ(store.object_count, count);
        EXPECT_EQ(store.undo_step_current, step);
        EXPECT_EQ(state.document.drawing_modified, 0);
        EXPECT_EQ(current_phase(), 1);
        EXPECT_EQ(get_object_step(earlier), earlier_step);
        EXPECT_EQ(get_shape_hatch(earlier), "");
        EXPECT_EQ(get_shape_border_flag(earlier), 0);
        EXPECT_EQ(get_object_line_style(earlier), 2);
        escape();
        EXPECT_EQ(surface(), before);
    }
}

TEST_F(ShapeToolsTest, FewVerticesOrAnAbortCreateNoArea) {
    struct Case {
        const char* button;
        std::vector<QPoint> points;
        bool abort;
    };
    const Case cases[] = {
        {"ToolButton62", {{100, 100}, {200, 100}}, false},  // two vertices make no polygon
        {"ToolButton127", {{100, 100}}, false},             // one makes no spline area
        {"ToolButton62", {{100, 100}, {200, 100}, {200, 200}}, true},
        {"ToolButton127", {{100, 100}, {200, 100}, {200, 200}}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        press_button(c.button);
        const QImage before = surface();
        const int32_t count = store.object_count;
        const int8_t step = store.undo_step_current;
        clicks(c.points);
        move({250, 250});
        if (c.abort)
            funktionsabbruch();
        else
            right_click({250, 250});
        EXPECT_EQ(store.object_count, count);
        EXPECT_EQ(store.undo_step_current, step);
        EXPECT_EQ(current_phase(), 1);
        move({5, 5});
        escape();
        EXPECT_EQ(surface(), before);
    }
}

// The vertex collection stops at the point buffer's room; the outline that
// was collected is still completed.
TEST_F(ShapeToolsTest, APolygonStopsTakingVerticesWhenTheBufferIsFull) {
    press_button("ToolButton62");
    click({100, 100});
    auto& points = tool_work.collected_points;
    points.resize(size_t(point_buffer_capacity) - 3, TPointD{150, 150});
    points.back() = {120, 100};
    set_construction_point(1, points.back());
    click({300, 300});
    EXPECT_EQ(points.size(), size_t(point_buffer_capacity) - 3);
    const int32_t before = store.object_count;
    right_click({300, 300});
    ASSERT_EQ(store.object_count, before + 1);
    EXPECT_EQ(polygon_points(store.object_count).size(), size_t(point_buffer_capacity) - 2);
}

// Outlines collected click by click, with a zoom between the clicks: every
// vertex lands on the drawing point it was clicked at, not on the pixel it had
// before the zoom.
TEST_F(ShapeToolsTest, OutlineVerticesStayOnTheirDrawingPointsThroughAZoom) {
    struct Case {
        const char* button;
        TObjectKind kind;
        bool pointer_is_vertex;  // the right button takes the pointer's point as the last vertex
        bool closing_click;      // a last press closes the outline after the right button
    };
    const Case cases[] = {
        {"ToolButton62", kind_polygon, false, false},   // polygon area
        {"ToolButton127", kind_spline, true, false},    // spline area
        {"ToolButton85", kind_spline, true, false},     // spline
        {"ToolButton141", kind_gradient, true, true},   // polygon gradient
        {"ToolButton151", kind_gradient, true, true},   // spline gradient
    };
    for (const Case& c : cases) {
        press_button(c.button);
        const int32_t before = store.object_count;
        std::vector<TPointD> want;
        const auto take = [&](QPoint q) {
            click(q);
            want.push_back(world(q.x(), q.y()));
        };
        take({100, 100});
        take({220, 120});
        zoom_in_centred();
        settle();
        take({260, 240});
        move({150, 260});
        right_click({150, 260});
        if (c.pointer_is_vertex) want.push_back(world(150, 260));
        if (c.closing_click) take({120, 200});
        ASSERT_EQ(store.object_count, before + 1) << c.button;
        EXPECT_EQ(get_object_kind(store.object_count), c.kind) << c.button;
        // The filled polygon area closes its outline.
        if (c.kind == kind_polygon) want.push_back(want.front());
        const std::vector<TPointD> got = polygon_points(store.object_count);
        ASSERT_EQ(got.size(), want.size()) << c.button;
        for (size_t i = 0; i < want.size(); ++i) {
            EXPECT_NEAR(got[i].x, want[i].x, 1e-6) << c.button << " vertex " << i;
            EXPECT_NEAR(got[i].y, want[i].y, 1e-6) << c.button << " vertex " << i;
        }
        EXPECT_EQ(current_phase(), 1) << c.button;
    }
}

// A radius taken by a click, then a zoom, then the clicks that finish the
// shape: the shape has the radius in drawing units that the click took, not
// the pixels it had before the zoom.
TEST_F(ShapeToolsTest, ARadiusTakenBeforeAZoomKeepsItsDrawingLength) {
    struct Case {
        const char* button;  // nullptr: the element tool `tool`, started as its button does
        uint16_t tool;
        int clicks_after_zoom;
    };
    const Case cases[] = {
        {nullptr, tool_arc_ccw, 2},          // arc: radius, then start and end angle
        {"ToolButton65", 0, 2},              // arc area
        {"ToolButton113", 0, 1},             // ring: the inner radius after the zoom
        {"ToolButton115", 0, 2},             // ring segment
    };
    const ViewTransform initial = current_view();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button ? c.button : "arc tool");
        if (c.button)
            press_button(c.button);
        else
            start_tool(c.tool);
        const int32_t before = store.object_count;
        const TPointD centre = world(200, 200);
        const double radius = units(50);
        click({200, 200});
        move({230, 200});
        click({250, 200});
        zoom_in_centred();
        settle();
        ASSERT_NE(units(50), radius);
        // The later points 20 pixels from the centre in the new view: along
        // the x axis, then straight up.
        const TPointD at = current_view().pixel(centre);
        const QPoint c_px(int(std::lround(at.x)), int(std::lround(at.y)));
        const QPoint later[] = {c_px + QPoint(20, 0), c_px + QPoint(0, -20)};
        for (int i = 0; i < c.clicks_after_zoom; ++i) {
            move(later[i] + QPoint(2, -2));
            click(later[i]);
        }
        ASSERT_EQ(store.object_count, before + 1);
        const int32_t p = store.object_count;
        if (get_object_kind(p) == kind_arc) {
            double cx, cy, rx, ry;
            float start, end, turn;
            ASSERT_TRUE(get_arc_geometry(p, cx, cy, rx, ry, start, end, turn));
            EXPECT_NEAR(cx, centre.x, 1e-6);
            EXPECT_NEAR(cy, centre.y, 1e-6);
            EXPECT_NEAR(rx, radius, 1e-6);
            EXPECT_NEAR(ry, radius, 1e-6);
        } else {
            // The ring's outline starts on the outer circle: straight below the
            // centre for the ring, at the start angle (0) for the segment.
            const std::vector<TPointD> v = polygon_points(p);
            ASSERT_FALSE(v.empty());
            EXPECT_NEAR(std::hypot(v[0].x - centre.x, v[0].y - centre.y), radius, 1e-6);
        }
        EXPECT_EQ(current_phase(), 1);
        set_current_view(initial.zoom, initial.origin());
        window->Figurzeichnen();
    }
}

TEST_F(ShapeToolsTest, BandsLeaveNoMarkAfterEscOrTheRightButton) {
    // Each tool stopped one point short of its shape, with the band of its last phase shown.
    const std::pair<const char*, std::vector<QPoint>> cases[] = {
        {"ToolButton63", {{200, 200}}},
        {"ToolButton64", {{200, 200}}},
        {"ToolButton68", {{200, 200}}},
        {"ToolButton112", {{200, 200}}},
        {"ToolButton65", {{200, 200}, {250, 230}, {260, 150}}},
        {"ToolButton79", {{200, 200}, {250, 230}, {260, 150}}},
        {"ToolButton113", {{200, 200}, {250, 230}}},
        {"ToolButton115", {{200, 200}, {250, 230}, {260, 150}}},
        {"ToolButton66", {{200, 200}, {250, 230}}},
        {"ToolButton67", {{200, 200}, {250, 230}}},
        {"ToolButton114", {{200, 200}, {250, 230}}},
        {"ToolButton126", {{200, 200}, {250, 230}, {260, 150}}},
        {"ToolButton86", {{200, 200}, {250, 230}}},
        {"ToolButton117", {{200, 200}, {250, 230}, {220, 210}}},
        {"ToolButton150", {{200, 200}, {250, 230}, {220, 210}}},
        {"ToolButton149", {{200, 200}}},
        {"ToolButton13", {{200, 200}}},
    };
    for (const auto& [button, points] : cases) {
        for (const bool by_escape : {true, false}) {
            SCOPED_TRACE(std::string(button) + (by_escape ? " Esc" : " right button"));
            press_button(button);
            const QImage before = surface();
            const int32_t count = store.object_count;
            clicks(points);
            move({270, 170});
            move({280, 160});
            EXPECT_NE(surface(), before);
            if (by_escape)
                escape();
            else
                right_click({280, 160});
            EXPECT_EQ(store.object_count, count);
            EXPECT_EQ(current_phase(), 1);
            EXPECT_EQ(surface(), before);
        }
    }
}

// What the user sees: the solid fill in the current colour, the hatch lines
// with the background between them, and the gradient from the first colour
// to the second.
TEST_F(ShapeToolsTest, TheSurfaceShowsFillHatchAndGradient) {
    QImage shown;
    const auto colour_at = [&](int x, int y) { return QColor(shown.pixel(x, y)); };
    construct("ToolButton63", {{100, 100}, {180, 160}});
    shown = surface();
    EXPECT_EQ(colour_at(140, 130), QColor(255, 0, 0));
    EXPECT_EQ(colour_at(120, 110), QColor(255, 0, 0));

    set_fill(1, false);
    construct("ToolButton63", {{250, 100}, {330, 160}});
    shown = surface();
    int red = 0, background = 0;
    for (int y = 110; y < 150; ++y)
        for (int x = 260; x < 320; ++x) {
            const QColor c = colour_at(x, y);
            if (c == QColor(255, 0, 0)) ++red;
            if (c == colour_at(400, 280)) ++background;
        }
    EXPECT_GT(red, 0) << "hatch lines";
    EXPECT_GT(background, 0) << "the background between them";

    // A linear gradient from (100, 200) to (300, 200), 60 pixels high.
    press_button("ToolButton86");
    const int32_t before = store.object_count;
    clicks({{100, 200}, {300, 200}, {200, 260}});
    ASSERT_EQ(store.object_count, before + 1);
    shown = surface();
    const QColor near_start = colour_at(110, 230), near_end = colour_at(290, 230);
    EXPECT_GT(near_start.red(), near_start.blue());
    EXPECT_GT(near_end.blue(), near_end.red());
}

// ---- gradients

TEST_F(ShapeToolsTest, EachGradientToolCreatesOneArea) {
    struct Case {
        const char* button;
        std::vector<QPoint> points;
        bool right_click_before_last;
        uint8_t code;
        size_t count;
        std::vector<std::pair<size_t, TPointD>> vertices;
    };
    const Case cases[] = {
        {"ToolButton86", {{100, 100}, {200, 100}, {150, 140}}, false, 1, 5,
         {{0, {100, 100}}, {1, {200, 100}}, {2, {200, 140}}, {3, {100, 140}}, {4, {100, 100}}}},
        {"ToolButton117", {{100, 100}, {300, 250}, {150, 150}, {250, 200}}, false, 2, 8,
         {{1, {300, 100}}, {3, {100, 250}}, {4, {150, 150}}, {5, {250, 150}}, {7, {150, 200}}}},
        // Straight below the centre first, counter-clockwise on the screen, then the centre.
        {"ToolButton149", {{200, 200}, {230, 240}}, false, 5, 37,
         {{0, {200, 250}}, {9, {250, 200}}, {18, {200, 150}}, {36, {200, 200}}}},
        {"ToolButton150", {{200, 200}, {250, 200}, {210, 190}, {230, 190}}, false, 6, 72,
         {{0, {200, 250}}, {36, {210, 210}}, {45, {230, 190}}}},
        {"ToolButton13", {{200, 200}, {250, 200}}, false, 3, 5,
         {{0, {250, 200}}, {3, {250, 200}}, {4, {200, 200}}}},
        // Two presses, the right button at the pointer, one more press.
        {"ToolButton141", {{100, 100}, {200, 100}, {150, 200}}, true, 3, 4,
         {{0, {100, 100}}, {1, {200, 100}}, {3, {150, 200}}}},
        {"ToolButton151", {{100, 100}, {200, 100}, {150, 200}}, true, 4, 4, {{0, {100, 100}}, {3, {150, 200}}}},
    };
    get<TFSpinEdit>("FSpinEdit19")->setValue(3);
    gradient_tool_settings.transparency_position = 2;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        press_button(c.button);
        const int8_t step = store.undo_step_current;
        const int live_before = live_count();
        for (size_t i = 0; i < c.points.size(); ++i) {
            if (i + 1 == c.points.size() && c.right_click_before_last) {
                move({220, 160});
                right_click({220, 160});
                EXPECT_EQ(live_count(), live_before) << "the outline waits for its last point";
                EXPECT_EQ(current_phase(), 3);
            }
            if (i > 0) move((c.points[i - 1] + c.points[i]) / 2);
            click(c.points[i]);
        }
        ASSERT_EQ(live_count(), live_before + 1);
        const int32_t p = store.object_count;
        EXPECT_EQ(get_object_kind(p), kind_gradient);
        EXPECT_EQ(gradient_code(p), c.code);
        EXPECT_EQ(get_shape_transparency(p), 230);
        TColor first = 0, second = 0;
        ASSERT_TRUE(get_gradient_colours(p, first, second));
        EXPECT_EQ(first, rgb(255, 0, 0));
        EXPECT_EQ(second, rgb(0, 0, 255));
        EXPECT_EQ(store.undo_step_current, step + 1);
        EXPECT_EQ(get_object_step(p), store.undo_step_current);
        EXPECT_EQ(current_phase(), 1);
        const std::vector<TPointD> v = polygon_points(p);
        ASSERT_EQ(v.size(), c.count);
        for (const auto& [i, want] : c.vertices) expect_point(v[i], want, "vertex " + std::to_string(i), 1e-3);
        if (c.right_click_before_last) expect_point(v[2], {220, 160}, "the pointer at the right button");
        undo_step();
        EXPECT_EQ(live_count(), live_before);
    }
}

TEST_F(ShapeToolsTest, GradientCodeCarriesTheColourModelAndTransparencyTheSlider) {
    struct Case {
        uint8_t hls, ccw;
        int slider;
        uint8_t code, transparency;
    };
    const Case cases[] = {{0, 0, 0, 5, 0},   {1, 0, 1, 55, 243}, {1, 1, 20, 155, 1},
                          {0, 1, 10, 5, 128}};  // the box alone, in RGB, changes nothing
    for (const Case& c : cases) {
        gradient_tool_settings = {c.hls, c.ccw, c.slider};
        press_button("ToolButton149");
        clicks({{200, 200}, {240, 200}});
        EXPECT_EQ(gradient_code(store.object_count), c.code);
        EXPECT_EQ(get_shape_transparency(store.object_count), c.transparency);
    }
}

// An abort (another tool chosen, a dialog opened) discards an open polygon
// or spline outline, also one the right button has closed: the next press
// starts a new outline instead of completing the old one.
TEST_F(ShapeToolsTest, AnAbortDiscardsAnOpenGradientOutline) {
    for (const char* button : {"ToolButton141", "ToolButton151"}) {
        for (const bool closed_first : {false, true}) {
            SCOPED_TRACE(std::string(button) + (closed_first ? " closed" : " open"));
            press_button(button);
            const QImage before = surface();
            const int32_t count = store.object_count;
            clicks({{100, 100}, {200, 100}, {200, 200}});
            move({150, 220});
            if (closed_first) right_click({150, 220});
            funktionsabbruch();
            EXPECT_EQ(store.object_count, count);
            EXPECT_EQ(current_phase(), 1);
            EXPECT_TRUE(tool_work.collected_points.empty());
            click({300, 300});
            EXPECT_EQ(store.object_count, count) << "a press starts a new outline";
            EXPECT_EQ(current_phase(), 2);
            right_click({320, 300});
            right_click({320, 300});
            EXPECT_EQ(store.object_count, count);
            escape();
            EXPECT_EQ(surface(), before);
        }
    }
}

TEST_F(ShapeToolsTest, TheRightButtonInALaterPhaseDiscardsTheGradient) {
    for (const char* button : {"ToolButton117", "ToolButton150"}) {
        SCOPED_TRACE(button);
        press_button(button);
        const QImage before = surface();
        const int32_t count = store.object_count;
        clicks({{100, 100}, {300, 250}, {150, 150}});
        move({250, 200});
        right_click({250, 200});
        EXPECT_EQ(store.object_count, count);
        EXPECT_EQ(current_phase(), 1);
        escape();
        EXPECT_EQ(surface(), before);
    }
}

// A radius or semi-axes typed into the coordinate-entry panel become point 2
// before the replayed press, so the shape takes the typed size.
TEST_F(ShapeToolsTest, TypedRadiiBecomeTheSecondPoint) {
    struct Case {
        uint16_t tool;
        double rx, ry;
        TPointD point2;
    };
    const Case cases[] = {{tool_area_circle, 40, 40, {240, 200}},
                          {tool_circular_gradient, 25, 25, {225, 200}},
                          {tool_area_ellipse, 30, 20, {230, 180}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tool);
        const CoordEntryRow* row = find_coord_entry(c.tool);
        ASSERT_NE(row, nullptr);
        ASSERT_TRUE(row->prepare);
        EXPECT_TRUE(row->press_phases & phase_bit(2));
        state.tool.tool_state = c.tool;
        set_construction_point(1, {200, 200});
        // The typed radii are held in drawing units.
        element_work().radius_x = current_view().units(c.rx);
        element_work().radius_y = current_view().units(c.ry);
        row->prepare(2, false);
        EXPECT_NEAR(construction_point(2).x, c.point2.x, 1e-9);
        EXPECT_NEAR(construction_point(2).y, c.point2.y, 1e-9);
    }
}

TEST(ShapeOutlines, RingSegmentWrapsItsEndAngle) {
    // Start 300, end 30 taken as 390: the outer arc runs through 0.
    const std::vector<TPointD> v = ring_segment_outline({0, 0}, 100, 50, 300, 390, 0);
    ASSERT_EQ(v.size(), size_t(91 + 1 + 91 + 1 + 1));
    EXPECT_NEAR(v[60].x, 100, 1e-9);  // 360 degrees
    EXPECT_NEAR(v[60].y, 0, 1e-9);
    EXPECT_EQ(v.back(), v.front());
}

}  // namespace
