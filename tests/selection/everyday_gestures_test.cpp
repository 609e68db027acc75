// The everyday gestures on the started window, through its buttons, menus
// and keys only: drawing a line, a circle and a rectangle, undo and redo,
// picking a line and dragging it, a copy by Ctrl-drag, delete and undo, save
// as and close, a failed open, and Esc in every phase of the tools. After
// every step the surface equals a clean redraw and the surface takes the
// next gesture.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTemporaryDir>

#include <cmath>
#include <string>
#include <vector>

#include "../mainwindow/surface_input_fixture.h"
#include "mainwindow/spin_edit.h"
#include "mainwindow/tool_dispatch.h"
#include "model/geometry/view_transform.h"
#include "model/selection/selection.h"
#include "model/state/tool_numbers.h"
#include "model/store/accessors.h"
#include "model/store/object_store.h"
#include "platform/desktop.h"
#include "platform/message.h"
#include "selection/transform_panels.h"
#include "tools/coordinate_entry/coord_entry_panel.h"
#include "tools/snapping/snap_engine.h"

using namespace zk;

namespace {

class EverydayGesturesTest : public test::SurfaceInputTest {
protected:
    void SetUp() override {
        SurfaceInputTest::SetUp();
        start_with_plain_surface();
        if (HasFatalFailure()) return;
        // A press near the sheet's edges would drag the sheet.
        state.view.sheet_view_on = 0;
        window->activateWindow();
        window->Figurzeichnen();
    }
    void TearDown() override {
        SurfaceInputTest::TearDown();
    }

    void click_button(const char* name) {
        auto* b = window->findChild<QAbstractButton*>(name);
        ASSERT_NE(b, nullptr) << name;
        ASSERT_TRUE(b->isEnabled()) << name;
        b->click();
        settle();
    }
    // A tool as the user takes it: its group's button, then its own.
    void choose(const char* group, const char* tool) {
        click_button(group);
        click_button(tool);
    }
    QWidget* focus() const { return QApplication::focusWidget() ? QApplication::focusWidget() : window.get(); }
    void key_down(int k, Qt::KeyboardModifiers m = Qt::NoModifier) {
        QKeyEvent e(QEvent::KeyPress, k, m);
        QCoreApplication::sendEvent(focus(), &e);
        settle();
    }
    void key_up(int k, Qt::KeyboardModifiers m = Qt::NoModifier) {
        QKeyEvent e(QEvent::KeyRelease, k, m);
        QCoreApplication::sendEvent(focus(), &e);
    }
    void key(int k, Qt::KeyboardModifiers m = Qt::NoModifier) {
        key_down(k, m);
        key_up(k, m);
    }

    static int live_count() {
        int n = 0;
        for (int32_t p = 1; p <= store.object_count; ++p) n += is_object_live(p) ? 1 : 0;
        return n;
    }
    static int live_lines() {
        int n = 0;
        for (int32_t p = 1; p <= store.object_count; ++p)
            n += is_object_live(p) && get_object_kind(p) == kind_line ? 1 : 0;
        return n;
    }
    // A live line between the two view points (either way round).
    static bool has_line(QPointF a, QPointF b) {
        const double z = state.view.zoom_factor;
        const auto wx = [&](double x) { return x * z + state.view.view_origin.x; };
        const auto wy = [&](double y) { return y * z + state.view.view_origin.y; };
        const auto near = [&](double u, double v) { return std::abs(u - v) < 1e-6 * std::max(1.0, std::abs(v)); };
        for (int32_t p = 1; p <= store.object_count; ++p) {
            double x1, y1, x2, y2;
            if (!is_object_live(p) || get_object_kind(p) != kind_line || !get_line_points(p, x1, y1, x2, y2)) continue;
            if (near(x1, wx(a.x())) && near(y1, wy(a.y())) && near(x2, wx(b.x())) && near(y2, wy(b.y()))) return true;
            if (near(x1, wx(b.x())) && near(y1, wy(b.y())) && near(x2, wx(a.x())) && near(y2, wy(a.y()))) return true;
        }
        return false;
    }
    // A line drawn with the line tool, the arrow tool taken back with Esc.
    void draw_line(QPoint a, QPoint b) {
        choose("Toolbutton161", "ToolButton119");
        click(a);
        click(b);
        key(Qt::Key_Escape);
    }
    // The surface takes the next gesture: the arrow tool picks the line under
    // `on` (a line enters node editing) and a click on empty space drops it.
    void expect_live_surface(QPoint on, QPoint empty, const std::string& what) {
        SCOPED_TRACE(what);
        EXPECT_EQ(state.tool.snap_suspended, 0);
        if (state.tool.tool_state != tool_select) key(Qt::Key_Escape);
        if (state.tool.tool_state != tool_select) key(Qt::Key_Escape);
        ASSERT_EQ(state.tool.tool_state, tool_select);
        click(empty);
        click(on);
        EXPECT_EQ(state.selection.grip_edit_active, 1) << "the click picked nothing";
        click(empty);
        EXPECT_EQ(state.selection.grip_edit_active, 0);
        expect_no_litter(what.c_str());
    }
};

TEST_F(EverydayGesturesTest, ALineACircleAndARectangleAreDrawnUndoneAndRedone) {
    struct Shape {
        const char* tool;
        QPoint a, b;
        int objects;  // a rectangle is four lines in a group
    };
    const Shape shapes[] = {{"ToolButton119", {100, 100}, {260, 180}, 1},
                            {"ToolButton28", {420, 200}, {470, 230}, 1},
                            {"ToolButton125", {120, 260}, {300, 360}, 6}};
    bool by_key = true;
    for (const Shape& s : shapes) {
        SCOPED_TRACE(s.tool);
        const int before = live_count();
        choose("Toolbutton161", s.tool);
        click(s.a);
        move(s.a + QPoint(30, 20));
        click(s.b);
        move(s.b + QPoint(15, 15));
        EXPECT_EQ(live_count(), before + s.objects);
        key(Qt::Key_Escape);
        EXPECT_EQ(state.tool.tool_state, tool_select);
        expect_no_litter("drawing");
        // Undo and redo by Ctrl+Z and Ctrl+Y, or by the file bar's buttons.
        if (by_key)
            key(Qt::Key_Z, Qt::ControlModifier);
        else
            click_button("ToolButton21");
        EXPECT_EQ(live_count(), before);
        expect_no_litter("undo");
        if (by_key)
            key(Qt::Key_Y, Qt::ControlModifier);
        else
            click_button("ToolButton22");
        EXPECT_EQ(live_count(), before + s.objects);
        expect_no_litter("redo");
        by_key = !by_key;
    }
}

TEST_F(EverydayGesturesTest, APickedLineIsDraggedByItsBody) {
    draw_line({100, 100}, {300, 100});
    ASSERT_TRUE(has_line({100, 100}, {300, 100}));
    const QImage empty = surface();
    click({200, 100});
    ASSERT_EQ(state.selection.grip_edit_active, 1) << "a click on a line edits its nodes";
    // Pressed on the line, not on a grip: the line moves with the pointer.
    drag({150, 100}, {190, 140});
    EXPECT_EQ(state.tool.tool_state, tool_select);
    EXPECT_TRUE(has_line({140, 140}, {340, 140})) << "moved in the store";
    EXPECT_FALSE(has_line({100, 100}, {300, 100}));
    EXPECT_EQ(live_lines(), 1);
    expect_no_litter("a drag of a picked line");
    // Where the line was the surface is empty now, where it is it is drawn.
    EXPECT_EQ(surface().pixel(200, 100), empty.pixel(200, 60));
    EXPECT_NE(surface().pixel(240, 140), empty.pixel(240, 60));
    // One undo step takes it back.
    key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_TRUE(has_line({100, 100}, {300, 100}));
    EXPECT_EQ(live_lines(), 1);
    expect_no_litter("undo of the drag");
}

TEST_F(EverydayGesturesTest, ACtrlDragLeavesTheOriginalAndPlacesACopy) {
    draw_line({100, 100}, {300, 100});
    struct Case {
        const char* how;
        bool window;  // picked by a window (frame) or by a click (node editing)
    };
    for (const Case& c : {Case{"by its frame", true}, Case{"in node editing", false}}) {
        SCOPED_TRACE(c.how);
        const int lines = live_lines();
        if (c.window)
            drag({80, 80}, {320, 120});
        else
            click({200, 100});
        ASSERT_TRUE(state.selection.something_selected || state.selection.grip_edit_active);
        // A modifier's own key event reports the state after it, as the window system gives it.
        key_down(Qt::Key_Control);
        drag({200, 100}, {200, 160});
        key_up(Qt::Key_Control, Qt::ControlModifier);
        EXPECT_EQ(live_lines(), lines + 1);
        EXPECT_TRUE(has_line({100, 100}, {300, 100})) << "the original stays";
        EXPECT_TRUE(has_line({100, 160}, {300, 160})) << "the copy";
        expect_no_litter("a Ctrl-drag copy");
        key(Qt::Key_Z, Qt::ControlModifier);
        EXPECT_EQ(live_lines(), lines);
        expect_no_litter("undo of the copy");
        click({500, 400});
    }
}

TEST_F(EverydayGesturesTest, DeleteAndUndo) {
    draw_line({100, 100}, {300, 100});
    draw_line({100, 200}, {300, 200});
    click({200, 100});
    ASSERT_EQ(state.selection.grip_edit_active, 1);
    key(Qt::Key_Delete);
    EXPECT_FALSE(has_line({100, 100}, {300, 100}));
    EXPECT_TRUE(has_line({100, 200}, {300, 200}));
    expect_no_litter("Del");
    key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_TRUE(has_line({100, 100}, {300, 100}));
    expect_no_litter("undo of the delete");
    // The select bar's button does the same.
    drag({80, 180}, {320, 220});
    click_button("Toolbutton144");
    EXPECT_FALSE(has_line({100, 200}, {300, 200}));
    EXPECT_TRUE(has_line({100, 100}, {300, 100}));
    expect_no_litter("the delete button");
    click_button("ToolButton21");
    EXPECT_TRUE(has_line({100, 200}, {300, 200}));
    expect_no_litter("undo of the delete button");
}

// An imported plot, as the user meets it: undo and redo, picked and dragged
// by its body, Esc in the middle of a drag, deleted, and the close then asks
// to save.
TEST_F(EverydayGesturesTest, AnImportedPlotIsUndoneRedoneDraggedDeletedAndTheCloseAsks) {
    QTemporaryDir folder;
    const QString path = folder.filePath("plan.plt");
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("IN;SP1;PU0,0;PD4000,0,4000,2000,0,2000,0,0;PU;SP0;");
    }
    const auto metafile = [] {
        for (int32_t p = 1; p <= store.object_count; ++p)
            if (is_object_live(p) && get_object_kind(p) == kind_metafile) return p;
        return int32_t(0);
    };
    const auto corner = [&] {
        std::string data;
        TPointD a, b, c;
        return get_metafile_object(metafile(), data, a, b, c) ? a : TPointD{-1, -1};
    };
    script_file_dialog_answers({path.toStdString()});
    window->action("HPGLPlotdatei1")->trigger();
    settle();
    ASSERT_NE(metafile(), 0);
    expect_no_litter("the import");
    const TPointD placed = corner();
    key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(metafile(), 0);
    expect_no_litter("undo of the import");
    key(Qt::Key_Y, Qt::ControlModifier);
    ASSERT_NE(metafile(), 0);
    expect_no_litter("redo of the import");

    // Picked by a click inside, then dragged by its body.
    const ViewTransform view = current_view();
    const QPoint inside(int(std::lround(view.pixel_x(placed.x + 40))), int(std::lround(view.pixel_y(placed.y + 20))));
    click(inside);
    drag(inside, inside + QPoint(40, 30));
    EXPECT_NEAR(corner().x - placed.x, 40 * view.zoom, 1e-6);
    EXPECT_NEAR(corner().y - placed.y, 30 * view.zoom, 1e-6);
    expect_no_litter("a drag of the plot");
    key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_NEAR(corner().x, placed.x, 1e-6);
    EXPECT_NEAR(corner().y, placed.y, 1e-6);

    // Esc in the middle of a drag leaves it where it was.
    click(inside);
    drag(inside, inside + QPoint(40, 30), false);
    key(Qt::Key_Escape);
    mouse(QEvent::MouseButtonRelease, inside + QPoint(40, 30), Qt::LeftButton, Qt::NoButton);
    EXPECT_NEAR(corner().x, placed.x, 1e-6);
    EXPECT_NEAR(corner().y, placed.y, 1e-6);
    expect_no_litter("Esc in a drag of the plot");

    click(inside);
    key(Qt::Key_Delete);
    EXPECT_EQ(metafile(), 0);
    expect_no_litter("delete of the plot");
    take_shown_messages();
    script_message_answers({MessageResult::Cancel});
    EXPECT_FALSE(window->close()) << "Cancel keeps the window";
    const std::vector<std::string> shown = take_shown_messages();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0], "Wollen Sie die aktuelle Zeichnung jetzt speichern?");
}

TEST_F(EverydayGesturesTest, AChangeAfterSaveAsMakesTheCloseAskToSave) {
    QTemporaryDir folder;
    const std::string name = folder.path().toStdString() + "/plan";
    draw_line({100, 100}, {300, 100});
    script_file_dialog_answers({name});
    window->action("Sichernunter1")->trigger();
    ASSERT_TRUE(QFileInfo::exists(to_qstring(name + ".ZKZ")));
    take_shown_messages();
    // Closing now asks nothing.
    EXPECT_EQ(state.document.drawing_modified, 0);
    draw_line({100, 200}, {300, 200});
    script_message_answers({MessageResult::Cancel});
    EXPECT_FALSE(window->close()) << "Cancel keeps the window";
    const std::vector<std::string> shown = take_shown_messages();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0], "Wollen Sie die aktuelle Zeichnung jetzt speichern?");
    EXPECT_TRUE(has_line({100, 200}, {300, 200}));
}

TEST_F(EverydayGesturesTest, AFailedOpenKeepsTheDrawing) {
    QTemporaryDir folder;
    const QString bad = folder.path() + "/kaputt.ZKZ";
    QFile f(bad);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("no drawing at all");
    f.close();
    draw_line({100, 100}, {300, 100});
    const int count = live_count();
    // The drawing is not saved: the open asks first; No goes on without saving.
    script_message_answers({MessageResult::No, MessageResult::Ok});
    script_file_dialog_answers({from_qstring(bad)});
    take_shown_messages();
    key(Qt::Key_O, Qt::ControlModifier);
    const std::vector<std::string> shown = take_shown_messages();
    ASSERT_FALSE(shown.empty());
    EXPECT_NE(shown.back().find("keine gültige Zeichnung"), std::string::npos) << shown.back();
    EXPECT_EQ(live_count(), count);
    EXPECT_TRUE(has_line({100, 100}, {300, 100}));
    expect_no_litter("a failed open");
}

// A new drawing shows nothing of the old one: no object, no marker, no band.
TEST_F(EverydayGesturesTest, ANewDrawingStartsFromACleanSurface) {
    for (const bool sheet : {false, true}) {
        SCOPED_TRACE(sheet ? "sheet view" : "no sheet view");
        state.view.sheet_view_on = sheet;
        window->Figurzeichnen();
        draw_line({100, 100}, {300, 100});
        choose("Toolbutton161", "ToolButton119");
        click({150, 200});
        move({250, 260});
        // The drawing is not saved: No goes on without saving.
        script_message_answers({MessageResult::No});
        click_button("ToolButton1");
        EXPECT_EQ(live_count(), 0);
        expect_no_litter("a new drawing");
        draw_line({100, 300}, {300, 300});
        expect_live_surface({200, 300}, {560, 420}, "a line in the new drawing");
        script_message_answers({MessageResult::No});
        click_button("ToolButton1");
    }
}

// Esc in each phase of a tool: the band goes, and the surface takes the next
// gesture. The tools run in slices (every third tool), so that the slices
// spread over the test shards.
constexpr size_t esc_slice_count = 3;

class EscInEveryPhase : public EverydayGesturesTest, public ::testing::WithParamInterface<size_t> {};

INSTANTIATE_TEST_SUITE_P(Slices, EscInEveryPhase, ::testing::Range<size_t>(0, esc_slice_count));

TEST_P(EscInEveryPhase, OfTheToolsLeavesALiveSurface) {
    // The line the liveness check picks, and a second one for the picks of the tools.
    line(100, 120, 300, 120);
    line(100, 120, 100, 320);
    const QPoint on_line{200, 120}, empty{560, 420};
    struct Tool {
        const char* group;
        const char* button;
        std::vector<QPoint> points;  // the presses of one construction; Esc before each
    };
    const std::vector<Tool> tools = {
        {"Toolbutton161", "ToolButton119", {{280, 220}, {400, 260}}},              // line
        {"Toolbutton161", "ToolButton125", {{280, 220}, {400, 260}}},              // rectangle
        {"Toolbutton161", "ToolButton28", {{320, 260}, {360, 260}}},               // circle
        {"Toolbutton161", "ToolButton33", {{320, 260}, {360, 260}, {330, 230}, {300, 260}}},  // arc
        {"Toolbutton161", "ToolButton122", {{280, 220}, {400, 260}, {420, 330}}},  // polyline
        {"Toolbutton161", "ToolButton85", {{280, 220}, {400, 260}}},               // spline
        {"Toolbutton161", "ToolButton82", {{280, 220}, {400, 260}, {300, 300}, {420, 330}}},  // Bezier curve
        {"Toolbutton163", "ToolButton62", {{280, 220}, {400, 260}, {300, 330}}},   // area polygon
        {"Toolbutton163", "ToolButton63", {{280, 220}, {400, 260}}},               // area rectangle
        {"Toolbutton164", "ToolButton86", {{280, 220}, {400, 260}, {300, 330}}},   // linear gradient
        {"Toolbutton160", "ToolButton40", {{280, 220}, {400, 260}}},               // guide line
        {"Toolbutton165", "ToolButton53", {{160, 120}, {160, 240}}},               // perpendicular
        {"Toolbutton166", "ToolButton88", {{160, 120}, {100, 200}}},               // trim
        {"Toolbutton167", "ToolButton92", {{280, 220}, {400, 220}, {400, 260}}},   // distance dimension
        {"Toolbutton23", "ToolButton7", {{280, 220}}},                             // zoom window
    };
    for (size_t n = GetParam(); n < tools.size(); n += esc_slice_count) {
        const Tool& t = tools[n];
        for (size_t phase = 1; phase <= t.points.size(); ++phase) {
            SCOPED_TRACE(std::string(t.button) + " phase " + std::to_string(phase));
            choose(t.group, t.button);
            for (size_t i = 0; i + 1 < phase; ++i) click(t.points[i]);
            // The zoom window is a drag: its Esc comes with the button held.
            if (std::string(t.button) == "ToolButton7") {
                move(t.points[0]);
                mouse(QEvent::MouseButtonPress, t.points[0], Qt::LeftButton, Qt::LeftButton);
                mouse(QEvent::MouseMove, t.points[0] + QPoint(40, 30), Qt::NoButton, Qt::LeftButton);
                key(Qt::Key_Escape);
                mouse(QEvent::MouseButtonRelease, t.points[0] + QPoint(40, 30), Qt::LeftButton, Qt::NoButton);
            } else {
                move(t.points[phase - 1] + QPoint(7, 5));
                move(t.points[phase - 1]);
                key(Qt::Key_Escape);
            }
            expect_no_litter("Esc");
            expect_live_surface(on_line, empty, "after Esc");
        }
    }
}

TEST_F(EverydayGesturesTest, EscDuringEachArrowToolDragLeavesTheArrowToolWorking) {
    line(100, 120, 300, 120);
    line(150, 200, 350, 260);
    const QPoint on_line{200, 120}, empty{560, 420};
    struct Drag {
        const char* what;
        QPoint pick_from, pick_to;  // how the line is picked first (from == to: a click)
        QPoint from, to;
    };
    const Drag drags[] = {
        {"a window", {}, {}, {400, 300}, {480, 360}},
        {"a move", {130, 180}, {370, 280}, {250, 230}, {280, 270}},
        {"a corner grip", {130, 180}, {370, 280}, {350, 260}, {390, 300}},
        {"a node grip", {250, 230}, {250, 230}, {150, 200}, {130, 170}},
        {"a picked line's body", {250, 230}, {250, 230}, {250, 230}, {270, 250}},
    };
    for (const Drag& d : drags) {
        SCOPED_TRACE(d.what);
        if (d.pick_from != d.pick_to)
            drag(d.pick_from, d.pick_to);
        else if (!d.pick_from.isNull())
            click(d.pick_from);
        const int lines = live_lines();
        drag(d.from, d.to, false);
        key(Qt::Key_Escape);
        mouse(QEvent::MouseButtonRelease, d.to, Qt::LeftButton, Qt::NoButton);
        EXPECT_EQ(state.tool.tool_state, tool_select);
        EXPECT_EQ(live_lines(), lines);
        EXPECT_TRUE(has_line({150, 200}, {350, 260})) << "Esc changes nothing";
        expect_no_litter("Esc during the drag");
        expect_live_surface(on_line, empty, "after Esc");
    }
}

// With the coordinate-entry panel shown a clicked point waits in the panel;
// Esc drops it and gives the surface back.
TEST_F(EverydayGesturesTest, EscWhileThePanelHoldsAClickedPointLeavesALiveSurface) {
    line(100, 120, 300, 120);
    const QPoint on_line{200, 120}, empty{560, 420};
    key(Qt::Key_F2);
    ASSERT_TRUE(coord_entry_panel_shown());
    for (int phase = 1; phase <= 2; ++phase) {
        SCOPED_TRACE(phase);
        choose("Toolbutton161", "ToolButton119");
        if (phase == 2) {
            click({280, 220});
            click_button("Button2");  // OK takes the held point
            ASSERT_EQ(current_phase(), 2);
        }
        click({400, 260});
        ASSERT_EQ(state.tool.snap_suspended, 1) << "the point waits in the panel";
        key(Qt::Key_Escape);
        EXPECT_EQ(state.tool.snap_suspended, 0);
        expect_no_litter("Esc with a held point");
        expect_live_surface(on_line, empty, "after Esc");
    }
    // F2 hides the panel and leaves the surface as a clean redraw, in each
    // phase of a tool and with the sheet shown or not.
    for (const bool sheet : {false, true}) {
        for (int phase = 1; phase <= 2; ++phase) {
            SCOPED_TRACE(std::string(sheet ? "sheet view" : "no sheet view") + ", phase " + std::to_string(phase));
            state.view.sheet_view_on = sheet;
            window->Figurzeichnen();
            if (!coord_entry_panel_shown()) key(Qt::Key_F2);
            choose("Toolbutton161", "ToolButton119");
            if (phase == 2) {
                click({280, 220});
                click_button("Button2");
            }
            move({300, 300});
            move({310, 305});
            key(Qt::Key_F2);
            EXPECT_FALSE(coord_entry_panel_shown());
            expect_no_litter("F2 hiding the panel");
            move({320, 310});
            move({330, 320});
            key(Qt::Key_F2);
            EXPECT_TRUE(coord_entry_panel_shown());
            expect_no_litter("F2 showing the panel");
            key(Qt::Key_F2);
            state.view.sheet_view_on = 0;
            window->Figurzeichnen();
            expect_live_surface(on_line, empty, "after F2");
        }
    }
}

// Choosing another tool takes the band of the one running off the surface.
TEST_F(EverydayGesturesTest, AnotherToolTakesTheBandOfTheRunningOne) {
    struct Switch {
        const char* group;
        const char* from;
        const char* to;
    };
    const Switch switches[] = {
        {"Toolbutton163", "ToolButton62", "ToolButton63"},   // area polygon, then area rectangle
        {"Toolbutton163", "ToolButton64", "ToolButton68"},   // full circle, then ellipse
        {"Toolbutton164", "ToolButton86", "ToolButton117"},  // linear, then rectangular gradient
        {"Toolbutton164", "ToolButton141", "ToolButton149"}, // polygon, then circular gradient
        {"Toolbutton161", "ToolButton81", "ToolButton82"},   // elliptic arc, then Bezier curve
    };
    for (const Switch& s : switches) {
        SCOPED_TRACE(std::string(s.from) + " to " + s.to);
        choose(s.group, s.from);
        click({280, 220});
        move({380, 260});
        move({400, 280});
        click_button(s.to);
        expect_no_litter("the tool switch");
        key(Qt::Key_Escape);
        key(Qt::Key_Escape);
    }
}

// An open move, scale or rotate panel is cancelled by what acts on the
// selection or the tool: its preview goes and the surface is unlocked.
TEST_F(EverydayGesturesTest, AnOpenTransformPanelGoesBeforeTheNextCommand) {
    draw_line({100, 100}, {300, 100});
    const auto pick = [&] { drag({80, 80}, {320, 120}); };
    const auto type = [&](const char* field, const char* text) {
        auto* f = window->findChild<TFSpinEdit*>(field);
        ASSERT_NE(f, nullptr) << field;
        f->setFocus();
        f->setText(QString::fromUtf8(text));
    };
    const auto expect_closed = [&](const char* what) {
        SCOPED_TRACE(what);
        EXPECT_EQ(transform_panel_state.open, TransformPanel::none);
        for (const char* panel : {"Verschiebenpanel", "Skalierenpanel", "Drehpanel"})
            if (QWidget* w = window->findChild<QWidget*>(panel)) {
                EXPECT_FALSE(w->isVisible()) << panel;
            }
        EXPECT_TRUE(window->findChild<QAbstractButton*>("Toolbutton161")->isEnabled()) << "the surface is unlocked";
        expect_no_litter(what);
    };
    const QImage before = surface();

    // "Löschen" deletes what the panel showed, and the preview goes.
    pick();
    click_button("Toolbutton36");
    type("FSpinEdit12", "20");
    EXPECT_FALSE(surface() == before) << "the preview shows";
    click_button("Toolbutton144");
    EXPECT_FALSE(has_line({100, 100}, {300, 100}));
    expect_closed("Löschen");
    click_button("ToolButton21");
    ASSERT_TRUE(has_line({100, 100}, {300, 100}));

    // "Markieren" returns to the arrow tool.
    pick();
    click_button("Toolbutton72");
    type("FSpinEdit14", "200");
    click_button("Toolbutton9");
    EXPECT_EQ(state.tool.tool_state, tool_select);
    EXPECT_TRUE(has_line({100, 100}, {300, 100}));
    expect_closed("Markieren");

    // A press on the surface cancels a rotation.
    pick();
    click_button("Toolbutton77");
    type("FSpinEdit11", "30");
    click({400, 300});
    EXPECT_EQ(state.tool.tool_state, tool_select);
    EXPECT_TRUE(has_line({100, 100}, {300, 100}));
    expect_closed("a press during a rotation");

    // Undo goes after the panel (a second line gives the step to undo).
    draw_line({100, 200}, {300, 200});
    pick();
    click_button("Toolbutton36");
    type("FSpinEdit13", "15");
    click_button("ToolButton21");
    EXPECT_EQ(state.tool.tool_state, tool_select);
    EXPECT_FALSE(has_line({100, 200}, {300, 200}));
    EXPECT_TRUE(has_line({100, 100}, {300, 100}));
    expect_closed("undo");
}

}  // namespace
