// The architecture tools on the started window, driven by clicks on the
// drawing surface: walls and wall chains with their merged outlines (mitred
// corners, T junctions, crossings), the undo step of each placement, doors,
// windows and niches cut into walls, and a room plan through save and load.

#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QToolButton>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "../mainwindow/surface_input_fixture.h"
#include "wall_window_fixture.h"
#include "annotation/hatch_patterns.h"
#include "architecture/wall_family.h"
#include "architecture/wall_geometry.h"
#include "architecture/wall_merge.h"
#include "architecture/wall_objects.h"
#include "files/drawing_reader.h"
#include "files/drawing_writer.h"
#include "mainwindow/main_menu.h"
#include "mainwindow/tool_work.h"
#include "model/edits/edit_scope.h"
#include "model/edits/undo.h"
#include "model/edits/undo_commands.h"
#include "model/settings/settings.h"
#include "model/store/accessors.h"
#include "model/store/attributes.h"
#include "model/store/object_store.h"
#include "model/store/spatial_index.h"

using namespace zk;
using arch::Segment;
using test::describe;
using test::has_segment;
using test::near;

namespace {

class WallsTest : public test::SurfaceInputTest {
protected:
    void SetUp() override {
        SurfaceInputTest::SetUp();
        tool_work = ToolWorkState{};
        arch::wall_tool = arch::WallToolState{};
        start_with_plain_surface();
        if (HasFatalFailure()) return;
        state.display.show_reference_point = 0;
        // Half a millimetre per pixel; at 1:20 a wall of 24 cm is 12 mm (24 pixels) thick.
        state.view.zoom_factor = 0.5;
        state.view.view_origin = {double(state.sheet.sheet_origin_x), double(state.sheet.sheet_origin_y)};
        state.sheet.drawing_scale = 20;
        state.layers.layer_scales[state.layers.current_layer] = 0;
        set_panel("ComboBox14", "24");
        set_panel("ComboBox16", "101");
        window->Figurzeichnen();
    }

    void TearDown() override {
        hatch_patterns.hatch_pattern.reset();
        SurfaceInputTest::TearDown();
    }

    void set_panel(const char* name, const char* text) {
        auto* c = window->findChild<QComboBox*>(name);
        ASSERT_NE(c, nullptr) << name;
        c->setEditText(QString::fromUtf8(text));
    }

    static TPointD world(double x, double y) {
        return {x * state.view.zoom_factor + state.view.view_origin.x, y * state.view.zoom_factor + state.view.view_origin.y};
    }

    static std::vector<int32_t> wall_groups() {
        std::vector<int32_t> starts;
        for (int32_t p = 1; p <= store.object_count; ++p)
            if (arch::read_wall_group(p)) starts.push_back(p);
        return starts;
    }
    static std::vector<int32_t> live_groups_named(const std::string& name) {
        std::vector<int32_t> starts;
        for (int32_t p = 1; p <= store.object_count; ++p)
            if (get_object_kind(p) == kind_group_start && is_object_live(p) && get_group_name(p) == name) starts.push_back(p);
        return starts;
    }
    static std::vector<Segment> outlines_of(int32_t start) {
        std::vector<Segment> result;
        const auto g = arch::read_wall_group(start);
        if (!g) return result;
        for (int32_t p : g->outlines) {
            Segment s;
            get_line_points(p, s.a.x, s.a.y, s.b.x, s.b.y);
            result.push_back(s);
        }
        return result;
    }
    static std::vector<Segment> all_outlines() {
        std::vector<Segment> result;
        for (int32_t g : wall_groups())
            for (const Segment& s : outlines_of(g)) result.push_back(s);
        return result;
    }

    // A chain through the pixel corners, ended with the right button.
    void chain(std::initializer_list<QPoint> corners) {
        press_button("ToolButton145");
        for (QPoint p : corners) click(p);
        right_click(corners.end()[-1]);
        settle();
    }
    void single_wall(QPoint a, QPoint b) {
        press_button("ToolButton135");
        click(a);
        click(b);
        settle();
    }

    const double h = 6;  // half of 12 mm
};

TEST_F(WallsTest, TheArchitectureButtonsStartTheWallFamily) {
    EXPECT_EQ(tool_family(ToolFamilyId::wall), &arch::wall_family());
    for (const auto& [button, tool] : {std::pair{"ToolButton135", tool_single_wall}, {"ToolButton145", tool_wall_chain},
                                       {"ToolButton147", tool_niche}, {"ToolButton153", tool_door},
                                       {"ToolButton168", tool_window}}) {
        press_button(button);
        EXPECT_EQ(state.tool.tool_state, tool) << button;
    }
}

TEST_F(WallsTest, ASingleWallIsOneGroupWithItsFacesCapsAndFill) {
    hatch_patterns.hatch_pattern = std::make_unique<TMBSchraffur>(create_hatch_pattern());
    hatch_patterns.hatch_pattern->Name = "Ziegel";
    single_wall({100, 200}, {300, 200});
    const auto groups = wall_groups();
    ASSERT_EQ(groups.size(), 1u);
    const auto g = arch::read_wall_group(groups[0]);
    ASSERT_TRUE(g);
    // Clicked left to right, the right face lies below on the screen.
    const TPointD a = world(100, 200), b = world(300, 200);
    EXPECT_TRUE(near(g->f1.a, {a.x, a.y + h}) && near(g->f1.b, {b.x, b.y + h}));
    EXPECT_TRUE(near(g->f2.a, {a.x, a.y - h}) && near(g->f2.b, {b.x, b.y - h}));
    const auto out = outlines_of(groups[0]);
    EXPECT_EQ(out.size(), 4u) << describe(out);
    EXPECT_TRUE(has_segment(out, {a.x, a.y - h}, {a.x, a.y + h}));
    EXPECT_TRUE(has_segment(out, {b.x, b.y - h}, {b.x, b.y + h}));
    ASSERT_GT(g->polygon, 0);
    EXPECT_EQ(load_polygon_to_point_buffer(g->polygon), 7);
    // "schraffiert" is checked at start: the fill bears the current hatch.
    EXPECT_EQ(get_shape_hatch(g->polygon), "Ziegel");
    EXPECT_LE(get_object_line_style(g->polygon), -101);
    // "gefüllt": a plain filled polygon.
    window->findChild<QRadioButton*>("RadioButton5")->click();
    single_wall({100, 300}, {300, 300});
    const auto filled = arch::read_wall_group(wall_groups().at(1));
    ASSERT_TRUE(filled);
    EXPECT_EQ(get_shape_hatch(filled->polygon), "");
    EXPECT_EQ(get_object_line_style(filled->polygon), -1);
    window->findChild<QRadioButton*>("RadioButton6")->click();
    EXPECT_EQ(state.tool.tool_state, tool_single_wall);
    EXPECT_EQ(current_phase(), 1);
    expect_no_litter("a single wall");
}

TEST_F(WallsTest, AClosedRoomOfFourWallsHasCleanMitredCorners) {
    chain({{100, 100}, {300, 100}, {300, 250}, {100, 250}, {100, 100}});
    const auto groups = wall_groups();
    ASSERT_EQ(groups.size(), 4u);
    const TPointD tl = world(100, 100), br = world(300, 250);
    const std::vector<TPointD> outer{{tl.x - h, tl.y - h}, {br.x + h, tl.y - h}, {br.x + h, br.y + h}, {tl.x - h, br.y + h}};
    const std::vector<TPointD> inner{{tl.x + h, tl.y + h}, {br.x - h, tl.y + h}, {br.x - h, br.y - h}, {tl.x + h, br.y - h}};
    const auto all = all_outlines();
    // Each wall keeps its two faces, ending exactly at the junctions; no line
    // crosses a corner.
    EXPECT_EQ(all.size(), 8u) << describe(all);
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_TRUE(has_segment(all, outer[i], outer[(i + 1) % 4])) << "outer " << i << ": " << describe(all);
        EXPECT_TRUE(has_segment(all, inner[i], inner[(i + 1) % 4])) << "inner " << i << ": " << describe(all);
    }
    for (int32_t g : groups) EXPECT_EQ(outlines_of(g).size(), 2u);
    expect_no_litter("the room");
}

TEST_F(WallsTest, AWallEndingOnTheSideOfAnotherOpensItsFace) {
    single_wall({100, 200}, {400, 200});
    single_wall({250, 200}, {250, 350});
    ASSERT_EQ(wall_groups().size(), 2u);
    const TPointD a = world(100, 200), b = world(400, 200), c = world(250, 350);
    const auto all = all_outlines();
    // The lower face of the first wall is open where the second joins.
    EXPECT_TRUE(has_segment(all, {a.x, a.y + h}, {c.x - h, a.y + h})) << describe(all);
    EXPECT_TRUE(has_segment(all, {c.x + h, a.y + h}, {b.x, b.y + h})) << describe(all);
    EXPECT_TRUE(has_segment(all, {a.x, a.y - h}, {b.x, b.y - h})) << describe(all);
    // The second wall's faces end on that face, with no line across.
    EXPECT_TRUE(has_segment(all, {c.x - h, a.y + h}, {c.x - h, c.y}) || has_segment(all, {c.x + h, a.y + h}, {c.x + h, c.y}))
        << describe(all);
    EXPECT_FALSE(has_segment(all, {c.x - h, a.y + h}, {c.x + h, a.y + h})) << describe(all);
    // First wall: two caps, the upper face, the lower face in two; second: its cap and faces.
    EXPECT_EQ(all.size(), 5u + 3u) << describe(all);
}

TEST_F(WallsTest, CrossingWallsCutEachOthersOutlines) {
    single_wall({100, 200}, {400, 200});
    single_wall({250, 100}, {250, 300});
    const auto all = all_outlines();
    // Four caps and eight face pieces: no outline runs through the crossing.
    EXPECT_EQ(all.size(), 12u) << describe(all);
    const TPointD m = world(250, 200);
    for (const Segment& s : all) {
        const TPointD mid = arch::midpoint(s.a, s.b);
        EXPECT_FALSE(std::fabs(mid.x - m.x) < h - 1e-6 && std::fabs(mid.y - m.y) < h - 1e-6) << describe(all);
    }
}

TEST_F(WallsTest, EachPlacementIsOneUndoStepAndUndoGivesTheOtherWallsTheirOutlinesBack) {
    single_wall({100, 200}, {400, 200});
    const auto before = all_outlines();
    const int8_t step = store.undo_step_current;
    const int32_t count = store.object_count;
    single_wall({250, 200}, {250, 350});
    EXPECT_EQ(store.undo_step_current, step + 1);
    EXPECT_NE(all_outlines().size(), before.size());
    undo_step();
    EXPECT_EQ(store.undo_step_current, step);
    const auto after_undo = all_outlines();
    ASSERT_EQ(after_undo.size(), before.size()) << describe(after_undo);
    for (const Segment& s : before) EXPECT_TRUE(has_segment(after_undo, s.a, s.b)) << describe(after_undo);
    redo_step();
    EXPECT_EQ(wall_groups().size(), 2u);
    EXPECT_EQ(all_outlines().size(), 8u) << describe(all_outlines());
    (void)count;
    // A chain of three clicks: two segments, two steps; one undo takes the second.
    const int8_t chain_step = store.undo_step_current;
    chain({{100, 400}, {300, 400}, {300, 500}});
    EXPECT_EQ(store.undo_step_current, chain_step + 2);
    undo_step();
    EXPECT_EQ(wall_groups().size(), 3u);
}

TEST_F(WallsTest, ADoorCutsTheOpeningAndDrawsItsSwing) {
    single_wall({100, 200}, {400, 200});
    const int8_t step = store.undo_step_current;
    press_button("ToolButton153");
    // Pick the lower face, then place the door below the wall.
    const int face_y = int(std::lround(200 + h / state.view.zoom_factor));
    click({200, face_y});
    EXPECT_EQ(current_phase(), 2);
    click({200, face_y + 40});
    EXPECT_EQ(store.undo_step_current, step + 1);
    const auto doors = live_groups_named("Tür");
    ASSERT_EQ(doors.size(), 1u);
    int arcs = 0, lines = 0, polygons = 0;
    double radius = 0;
    TPointD opening;
    for (int32_t p = doors[0] + 1; get_object_kind(p) != kind_group_end; ++p) {
        const TObjectKind k = get_object_kind(p);
        if (k == kind_arc) {
            ++arcs;
            double cx, cy, rx, ry;
            float s, e, r;
            get_arc_geometry(p, cx, cy, rx, ry, s, e, r);
            radius = rx;
            EXPECT_NEAR(e - s, 90, 1e-3);
        }
        if (k == kind_line) ++lines;
        if (k == kind_polygon) {
            ++polygons;
            ASSERT_EQ(load_polygon_to_point_buffer(p), 5);
            opening = {(store.point_buffer_x[0] + store.point_buffer_x[1]) / 2, 0};
        }
    }
    EXPECT_EQ(arcs, 1);
    EXPECT_EQ(lines, 3);
    EXPECT_EQ(polygons, 1);
    EXPECT_NEAR(radius, 1010.0 / 20, 1e-9);
    // The wall's outline is hidden inside the opening and shows beside it.
    window->Figurzeichnen();
    const QImage img = surface();
    const int opening_x = int(std::lround(current_view().pixel_x(opening.x)));
    const QRgb in_opening = img.pixel(opening_x, face_y);
    const QRgb beside = img.pixel(350, face_y);
    EXPECT_EQ(qRed(in_opening), 255) << std::hex << in_opening;
    EXPECT_NE(beside, in_opening);
    expect_no_litter("the door");
    undo_step();
    EXPECT_TRUE(live_groups_named("Tür").empty());
}

TEST_F(WallsTest, AWindowAndANicheArePlacedIntoAWall) {
    single_wall({100, 200}, {500, 200});
    const int face_y = int(std::lround(200 + h / state.view.zoom_factor));
    press_button("ToolButton168");
    click({150, face_y});
    click({150, face_y + 10});
    EXPECT_EQ(live_groups_named("Fenster").size(), 1u);
    press_button("ToolButton147");
    click({400, face_y});
    click({440, face_y - 5});
    EXPECT_EQ(live_groups_named("Mauerdurchbruch").size(), 1u);
    // A click beside every wall picks nothing and stays in the first phase.
    press_button("ToolButton153");
    click({300, 400});
    EXPECT_EQ(current_phase(), 1);
    EXPECT_TRUE(live_groups_named("Tür").empty());
}

TEST_F(WallsTest, ARoomPlanSurvivesSaveAndLoad) {
    chain({{100, 100}, {300, 100}, {300, 250}, {100, 250}, {100, 100}});
    press_button("ToolButton153");
    const int face_y = int(std::lround(250 + h / state.view.zoom_factor));
    click({180, face_y});
    click({180, face_y + 30});
    const auto before = all_outlines();
    ASSERT_EQ(before.size(), 8u);
    QTemporaryDir dir;
    const std::string path = dir.path().toStdString() + "/raum.zkz";
    ASSERT_TRUE(write_drawing_file(path));
    clear_all_objects();
    ASSERT_TRUE(read_drawing_file(path));
    EXPECT_EQ(wall_groups().size(), 4u);
    EXPECT_EQ(live_groups_named("Tür").size(), 1u);
    const auto after = all_outlines();
    ASSERT_EQ(after.size(), before.size()) << describe(after);
    for (const Segment& s : before) EXPECT_TRUE(has_segment(after, s.a, s.b)) << describe(after);
    // Merging the loaded walls again changes nothing.
    {
        EditScope scope(EditKind::new_objects, false);
        EXPECT_FALSE(arch::merge_layer_walls(state.layers.current_layer));
        scope.abandon();
    }
}

TEST_F(WallsTest, ThePreviewFollowsThePointerAndEscOrTheRightButtonLeaveNothingBehind) {
    const QImage clean = surface();
    press_button("ToolButton145");
    click({100, 100});
    move({200, 150});
    EXPECT_NE(surface(), clean);
    escape();
    EXPECT_EQ(current_phase(), 1);
    expect_no_litter("Esc after the first click");
    EXPECT_TRUE(wall_groups().empty());
    click({100, 100});
    click({300, 100});
    move({300, 200});
    right_click({300, 200});
    EXPECT_EQ(current_phase(), 1);
    EXPECT_EQ(wall_groups().size(), 1u);
    expect_no_litter("the right button in a chain");
    // The door's preview goes with Esc too.
    press_button("ToolButton153");
    click({200, int(std::lround(100 + h / state.view.zoom_factor))});
    move({200, 160});
    escape();
    expect_no_litter("Esc while placing a door");
}

TEST_F(WallsTest, ShiftKeepsTheWallHorizontalOrVertical) {
    press_button("ToolButton135");
    click({100, 100});
    state.tool.shift_held = 1;
    move({300, 130});
    mouse(QEvent::MouseButtonPress, {300, 130}, Qt::LeftButton, Qt::LeftButton);
    mouse(QEvent::MouseButtonRelease, {300, 130}, Qt::LeftButton, Qt::NoButton);
    state.tool.shift_held = 0;
    const auto g = arch::read_wall_group(wall_groups().at(0));
    ASSERT_TRUE(g);
    EXPECT_DOUBLE_EQ(g->mid.a.y, g->mid.b.y);
    EXPECT_DOUBLE_EQ(g->mid.b.x, world(300, 0).x);
}

TEST_F(WallsTest, TheHingeSideChoosesWhereTheDoorOpensAndHowItsArcRuns) {
    single_wall({100, 200}, {500, 200});
    const int face_y = int(std::lround(200 + h / state.view.zoom_factor));
    for (const char* button : {"ToolButton153", "ToolButton157"}) {
        press_button(button);
        click({300, face_y});
        click({300, face_y + 30});
    }
    const auto doors = live_groups_named("Tür");
    ASSERT_EQ(doors.size(), 2u);
    std::vector<std::pair<float, float>> angles;
    std::vector<double> centres;
    for (int32_t d : doors)
        for (int32_t p = d + 1; get_object_kind(p) != kind_group_end; ++p)
            if (get_object_kind(p) == kind_arc) {
                double cx, cy, rx, ry;
                float s, e, r;
                get_arc_geometry(p, cx, cy, rx, ry, s, e, r);
                angles.push_back({s, e});
                centres.push_back(cx);
            }
    ASSERT_EQ(angles.size(), 2u);
    // Both hinge at the foot of the pointer and swing out below the wall
    // (270 degrees on the screen), one towards each side.
    EXPECT_DOUBLE_EQ(centres[0], world(300, 0).x);
    EXPECT_DOUBLE_EQ(centres[1], world(300, 0).x);
    EXPECT_NEAR(angles[0].first, 180, 1e-3);
    EXPECT_NEAR(angles[0].second, 270, 1e-3);
    EXPECT_NEAR(angles[1].first, 270, 1e-3);
    EXPECT_NEAR(angles[1].second, 360, 1e-3);
}

// With the grid snap the window starts with, a click on a wall's outline
// snaps to a grid point that may lie off the outline (on the wall's middle
// line here): the opening tools still take the outline under the pointer.
// A click beside every wall says in the status line what the tool expects,
// and the hint stays while the pointer moves, until the next click.
TEST_F(WallsTest, WithTheStartingGridSnapTheOpeningToolsTakeTheOutlineUnderThePointer) {
    state.snap = test::SharedWindow::get().state.snap;
    settings.angle_grid_on = test::SharedWindow::get().settings.angle_grid_on;
    ASSERT_EQ(state.snap.snap_to_grid, 1) << "the window starts with the grid snap on";
    single_wall({100, 200}, {500, 200});
    ASSERT_EQ(wall_groups().size(), 1u);
    // The lower face, where the wall was snapped to.
    double face_y_units = -1e300;
    for (const Segment& s : outlines_of(wall_groups()[0]))
        if (s.a.y == s.b.y) face_y_units = std::max(face_y_units, s.a.y);
    const int face_y = int(std::lround(current_view().pixel_y(face_y_units)));
    QLabel* status = window->statusanzeige;
    ASSERT_NE(status, nullptr);
    const struct {
        const char* button;
        const char* group;
        int x;
    } tools[] = {{"ToolButton153", "Tür", 200}, {"ToolButton168", "Fenster", 300}, {"ToolButton147", "Mauerdurchbruch", 400}};
    for (const auto& t : tools) {
        SCOPED_TRACE(t.button);
        press_button(t.button);
        click({t.x, face_y});
        // The snap moved the point off the face the pointer is on.
        ASSERT_NE(current_view().pixel_y(arch::wall_tool.first.y), double(face_y));
        EXPECT_EQ(current_phase(), 2) << "the outline under the pointer is taken";
        EXPECT_NE(status->text().toStdString(), arch::wall_pick_hint);
        click({t.x + 20, face_y + 40});
        EXPECT_EQ(current_phase(), 1);
        EXPECT_EQ(live_groups_named(t.group).size(), 1u);
        expect_no_litter(t.group);

        // Beside every wall: nothing but the hint.
        const int32_t count = store.object_count;
        click({t.x, 400});
        EXPECT_EQ(current_phase(), 1);
        EXPECT_EQ(store.object_count, count);
        EXPECT_EQ(status->text().toStdString(), arch::wall_pick_hint);
        move({t.x + 5, 410});
        EXPECT_EQ(status->text().toStdString(), arch::wall_pick_hint);
        // The next click on a wall takes it, and the hint goes.
        click({t.x + 10, face_y});
        EXPECT_EQ(current_phase(), 2);
        EXPECT_NE(status->text().toStdString(), arch::wall_pick_hint);
        escape();
        settle();
        EXPECT_EQ(current_phase(), 1);
    }
    // Another tool takes the hint away with it.
    press_button("ToolButton153");
    click({300, 400});
    ASSERT_EQ(status->text().toStdString(), arch::wall_pick_hint);
    press_button("ToolButton135");
    EXPECT_NE(status->text().toStdString(), arch::wall_pick_hint);
}

TEST_F(WallsTest, WaendeBerechnenMergesWallsThatWereNeverMerged) {
    // Two walls made without the tools' merge: the corner is crossed by caps.
    {
        EditScope scope(EditKind::new_objects, false);
        const arch::WallAttributes a = arch::current_wall_attributes(false);
        arch::build_wall_group(arch::wall_faces_of(world(100, 100), world(300, 100), h, arch::WallSide::centred), a);
        arch::build_wall_group(arch::wall_faces_of(world(300, 100), world(300, 300), h, arch::WallSide::centred), a);
    }
    EXPECT_EQ(all_outlines().size(), 8u);
    const int8_t step = store.undo_step_current;
    const MenuCommand* cmd = find_menu_command("Wndeberechnen1");
    ASSERT_NE(cmd, nullptr);
    cmd->handler(*window);
    EXPECT_EQ(store.undo_step_current, step + 1);
    EXPECT_EQ(all_outlines().size(), 6u) << describe(all_outlines());
    // Nothing left to do: no step.
    cmd->handler(*window);
    EXPECT_EQ(store.undo_step_current, step + 1);
    undo_step();
    EXPECT_EQ(all_outlines().size(), 8u);
}

TEST_F(WallsTest, PanelTextsThatAreNoNumberFallBack) {
    const struct {
        const char* text;
        double cm;
    } cases[] = {{"17,5 ", 17.5}, {" 17.5", 17.5}, {"abc", 36.5}, {"", 36.5}, {"0", 36.5}, {"-3", 36.5}};
    for (const auto& c : cases) {
        set_panel("ComboBox14", c.text);
        EXPECT_DOUBLE_EQ(arch::read_wall_thickness_cm(), c.cm) << c.text;
    }
    EXPECT_EQ(window->findChild<QComboBox*>("ComboBox14")->currentText().toStdString(), "36,5");
    // 1:100 with a layer of its own scale of 1:50.
    state.layers.layer_scales[state.layers.current_layer] = 50;
    EXPECT_DOUBLE_EQ(arch::panel_length(36.5), 7.3);
}

TEST_F(WallsTest, SwitchingTheWallSidePutsTheWallBesideTheClickedLine) {
    press_button("ToolButton135");
    const MenuCommand* cmd = find_menu_command("Mauerseitewechsell1");
    ASSERT_NE(cmd, nullptr);
    cmd->handler(*window);
    EXPECT_EQ(arch::wall_tool.side, arch::WallSide::right);
    click({100, 300});
    click({300, 300});
    const auto g = arch::read_wall_group(wall_groups().at(0));
    ASSERT_TRUE(g);
    const TPointD a = world(100, 300);
    // The clicked line is the left face; the wall lies below it on the screen.
    EXPECT_TRUE(near(g->f2.a, a));
    EXPECT_TRUE(near(g->f1.a, {a.x, a.y + 2 * h}));
    cmd->handler(*window);
    cmd->handler(*window);
    EXPECT_EQ(arch::wall_tool.side, arch::WallSide::centred);
}

}  // namespace
