// The tool state machine: which family entry a press, move, release, right
// press, clr and abort reach for a tool number and click phase, the guards,
// the double click and the tool start.

#include <gtest/gtest.h>

#include <QAction>
#include <QDialog>
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QCoreApplication>
#include <QMenu>
#include <QMouseEvent>
#include <QSignalBlocker>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <set>
#include <string_view>

#include "dispatch_test_support.h"
#include "main_window_fixture.h"
#include "mainwindow/input_dispatch.h"
#include "mainwindow/surface.h"
#include "model/edits/creators.h"
#include "model/edits/undo.h"
#include "model/selection/selection.h"
#include "platform/diagnostics.h"
#include "view_lines.h"

using namespace zk;
using zk::test::DispatchTest;
using zk::test::FamilyCall;
using zk::test::FakeFamily;

namespace {

constexpr ToolFamilyId none = ToolFamilyId::none, E = ToolFamilyId::element, S = ToolFamilyId::shape,
                       Sel = ToolFamilyId::select, M = ToolFamilyId::modify, C = ToolFamilyId::construct,
                       Me = ToolFamilyId::measure, G = ToolFamilyId::gradient, P = ToolFamilyId::picture,
                       T = ToolFamilyId::text, W = ToolFamilyId::wall,
                       Mac = ToolFamilyId::macro;

TEST(ToolRoutes, RowsNeverOverlapAndNumbersWithoutFamilyFindNone) {
    std::set<int> seen;
    for (const ToolRoute& r : tool_routes()) {
        ASSERT_LE(r.first, r.last);
        ASSERT_NE(r.family, ToolFamilyId::none);
        for (int t = r.first; t <= r.last; ++t) EXPECT_TRUE(seen.insert(t).second) << "tool " << t;
    }
    for (uint16_t t : {0, 13, 27, 109, 113, 603, 607, 608, 609, 610, 901, 902, 999})
        EXPECT_EQ(find_tool_route(t), nullptr) << t;
    // The columns where the table makes exceptions.
    EXPECT_FALSE(find_tool_route(39)->clr_clears);
    EXPECT_FALSE(find_tool_route(39)->abort_ends);
    EXPECT_FALSE(find_tool_route(600)->right_press_ends);
    EXPECT_FALSE(find_tool_route(120)->right_press_ends);
    EXPECT_FALSE(find_tool_route(205)->abort_ends);
    EXPECT_FALSE(find_tool_route(450)->clr_clears);
    for (uint16_t t : {300, 305, 311, 315, 700, 705, 132, 133, 134}) EXPECT_FALSE(find_tool_route(t)->abort_ends) << t;
    for (uint16_t t : {9, 25, 35, 39, 107, 311}) EXPECT_TRUE(find_tool_route(t)->esc_ends) << t;
    for (uint16_t t : {8, 26, 312, 100, 501}) EXPECT_FALSE(find_tool_route(t)->esc_ends) << t;
    // The coordinate panel's Cancel: walls and the plain select tool run no
    // end routine; the macro cursor's end answers its request with button 2.
    for (uint16_t t : {700, 701, 100, 120, 130, 604}) EXPECT_FALSE(find_tool_route(t)->cancel_ends) << t;
    for (uint16_t t : {1, 9, 38, 39, 107, 606, 129, 808, 313, 406, 451, 500}) EXPECT_TRUE(find_tool_route(t)->cancel_ends) << t;
}

struct RouteCase {
    uint16_t tool;
    int phase;
    ToolFamilyId press;  // family whose press entry a left press reaches
    ToolFamilyId track;  // family whose track entry a move reaches
};

TEST_F(DispatchTest, PressesAndMovesReachTheFamilyOfToolAndPhase) {
    const RouteCase cases[] = {
        {1, 1, E, E},      {1, 2, E, E},      {1, 3, none, none},  {5, 4, E, E},       {14, 3, E, E},
        {14, 4, none, none}, {39, 1, Mac, Mac}, {135, 2, E, E},      {800, 2, E, E},     {9, 2, S, S},
        {19, 4, S, S},     {23, 3, S, S},     {23, 4, none, none}, {100, 1, Sel, Sel}, {100, 2, none, Sel},
        {107, 2, Sel, Sel}, {110, 1, none, none}, {110, 2, Sel, Sel}, {600, 2, Sel, none}, {606, 2, Sel, Sel},
        {101, 2, M, M},    {121, 2, none, none}, {207, 2, C, none}, {212, 4, C, C},     {805, 3, C, C},
        {300, 3, Me, none}, {300, 4, none, none}, {300, 5, Me, Me}, {311, 4, Me, Me},  {304, 3, none, none},
        {400, 4, none, G}, {404, 3, none, G},  {401, 4, G, G},      {450, 4, P, P},     {451, 3, none, none},
        {500, 2, none, none}, {501, 2, T, T}, {703, 2, W, W},      {13, 1, none, none}, {603, 2, none, none},
        {901, 1, none, none},
    };
    const TPointD tracked{37.5, 12.25};
    for (const RouteCase& c : cases) {
        SCOPED_TRACE("tool " + std::to_string(c.tool) + " phase " + std::to_string(c.phase));
        tool_in_phase(c.tool, c.phase);
        move(200, 150);
        std::vector<FamilyCall> expected;
        if (c.track != none) expected.push_back({c.track, "track", c.phase, 200, 150, c.tool, 0});
        EXPECT_EQ(take_calls(), expected);
        if (c.phase == 1 && c.track == none) {
            EXPECT_EQ(construction_point(1), (TPointD{200, 150}));
        }

        // A press where the last move was takes the point that move left; it
        // does not snap again.
        for (int n = 1; n <= 4; ++n) set_construction_point(n, tracked);
        measure_phase_points()[size_t(c.phase)] = tracked;
        tool_in_phase(c.tool, c.phase);
        left_press(200, 150);
        expected.clear();
        if (c.press != none) expected.push_back({c.press, "press", c.phase, tracked.x, tracked.y, c.tool, 0});
        EXPECT_EQ(take_calls(), expected);
    }
}

// The presses among the calls: a press with no move tracked before it in
// its phase tracks its own position first.
size_t presses_in(const std::vector<FamilyCall>& calls) {
    return size_t(std::count_if(calls.begin(), calls.end(), [](const FamilyCall& c) { return c.entry == "press"; }));
}

TEST_F(DispatchTest, APressSetsTheLastPointFromTheTrackedPoint) {
    tool_in_phase(1, 1);
    move(200, 150);
    left_press(200, 150);
    ASSERT_EQ(take_calls().back(), (FamilyCall{E, "press", 1, 200.25, 150.5, 1, 0}));
    // last_point = view point + view_origin / zoom_factor
    EXPECT_EQ(state.tool.last_point, (TPointD{200.25 + 200, 150.5 + 80}));

    // The colour pick keeps the last point in its first phase.
    state.tool.last_point = {1, 2};
    tool_in_phase(130, 1);
    left_press(5, 5);
    EXPECT_EQ(state.tool.last_point, (TPointD{1, 2}));
}

TEST_F(DispatchTest, PhaseFiveCountsOnlyForTheMeasureTools) {
    tool_in_phase(1, 5);
    EXPECT_EQ(current_phase(), 0);
    move(10, 10);
    left_press(10, 10);
    EXPECT_TRUE(take_calls().empty());
    tool_in_phase(301, 5);
    EXPECT_EQ(current_phase(), 5);
    // Phase 1 set over a later phase replaces it.
    tool_in_phase(5, 3);
    set_only_phase(1);
    EXPECT_EQ(current_phase(), 1);
}

TEST_F(DispatchTest, BlockedInputReachesNoFamily) {
    struct Guard {
        const char* name;
        std::function<void()> set;
        bool blocks_presses;
    };
    // A window switch or a scroll key rests the moves only: the user's first
    // click after them lands.
    const Guard guards[] = {
        {"dialog just closed", [] { state.tool.dialog_just_closed = 1; }, false},
        {"press of a dialog's close", [] { tool_dispatch.dialog_close_press_pending = true; }, true},
        {"typed point replayed", [] { state.tool.snap_suspended = 1; }, true},
        {"operation busy", [] { state.ops.operation_busy = 1; }, true},
        {"window inactive", [] { state.window.main_window_active = 0; }, true},
        {"no drawing", [] { state.layers.current_layer = 0; }, true},
        {"progress gauge", [this] { show_progress_gauge(true); }, true},
        {"file read or written", [] { state.ops.file_io_active = 1; }, true},
    };
    for (const Guard& g : guards) {
        SCOPED_TRACE(g.name);
        tool_in_phase(1, 1);
        tool_dispatch.dialog_close_press_pending = false;
        g.set();
        move(100, 100);
        // Only the dropped press of a dialog's close leaves the moves alone.
        EXPECT_EQ(take_calls().empty(), std::string_view(g.name) != "press of a dialog's close");
        left_press(100, 100);
        const std::vector<FamilyCall> pressed = take_calls();
        EXPECT_EQ(presses_in(pressed), g.blocks_presses ? 0u : 1u);
        if (g.blocks_presses) {
            EXPECT_TRUE(pressed.empty());
        }
        tool_dispatch.dialog_close_press_pending = false;
        SetUp();
    }
    // Moves on the surface's edge or outside are dropped.
    tool_in_phase(1, 2);
    for (auto [x, y] : {std::pair{0, 10}, {10, 0}, {800, 10}, {10, 600}, {-3, 10}}) move(x, y);
    EXPECT_TRUE(take_calls().empty());
    move(799, 599);
    EXPECT_EQ(take_calls().size(), 1u);
    // The transform panels' modes take no moves at all.
    tool_in_phase(609, 1);
    set_construction_point(1, {1, 1});
    move(50, 50);
    EXPECT_EQ(construction_point(1), (TPointD{1, 1}));
}

TEST_F(DispatchTest, RightPressEndsAConstructionOrOpensAContextMenu) {
    // In a later phase: the end entry, open polylines are completed (no abort flag).
    tool_in_phase(8, 3);
    right_press(50, 60);
    EXPECT_EQ(take_calls(), (std::vector<FamilyCall>{{E, "end", 0, 0, 0, 8, 0}}));
    // The rotation (600) has no right-press entry.
    tool_in_phase(600, 2);
    right_press(50, 60);
    EXPECT_TRUE(take_calls().empty());

    // In phase 1 on empty paper: the construction is cleared and the paste menu opens.
    tool_in_phase(1, 1);
    right_press(50, 60);
    EXPECT_EQ(take_calls(), (std::vector<FamilyCall>{{E, "clear", 0, 0, 0, 1, 0}}));
    EXPECT_EQ(popups(), (std::vector<std::string>{"Kontextmenu2"}));
    EXPECT_EQ(popup_points.back(), (std::pair{50, 60}));
    EXPECT_EQ(construction_point(1), (TPointD{50, 60}));
    EXPECT_EQ(state.tool.context_menu_open, 1);
    // The next left press only ends that state.
    left_press(70, 80);
    EXPECT_TRUE(take_calls().empty());
    EXPECT_EQ(state.tool.context_menu_open, 0);
    left_press(70, 80);
    EXPECT_EQ(presses_in(take_calls()), 1u);

    // Origin tools and the macro cursor end instead.
    tool_in_phase(134, 1);
    right_press(5, 5);
    EXPECT_EQ(take_calls().back(), (FamilyCall{Sel, "end", 0, 0, 0, 134, 0}));
    tool_in_phase(39, 1);
    right_press(5, 5);
    EXPECT_EQ(take_calls(), (std::vector<FamilyCall>{{Mac, "end", 0, 0, 0, 39, 0}}));
    EXPECT_TRUE(popups().empty());
}

TEST_F(DispatchTest, RightPressOnAnObjectSelectsItAndOpensTheEditMenu) {
    begin_undo_step();
    // Objects are made from view pixels: a circle round (120, 100), a line along y 40.
    const int32_t circle = test::add_view_arc(0, 120, 100, 30, 30, 0, 360, 0);
    stamp_new_object(circle);
    const int32_t line = test::add_view_line(0, 20, 40, 220, 40);
    stamp_new_object(line);
    bool node_editing = false;
    dispatch_hooks.begin_node_editing = [&] { node_editing = true; };

    tool_in_phase(100, 1);
    right_press(150, 100);  // on the circle's outline
    EXPECT_TRUE(is_object_selected(circle));
    EXPECT_EQ(state.selection.first_picked_pos, circle);
    EXPECT_EQ(state.selection.something_selected, 1);
    EXPECT_FALSE(node_editing);
    EXPECT_EQ(popups(), (std::vector<std::string>{"Kontextmenu"}));

    // A line starts grip editing instead of the selection frame.
    deselect_all();
    right_press(120, 40);
    EXPECT_TRUE(is_object_selected(line));
    EXPECT_TRUE(node_editing);
    EXPECT_EQ(popups(), (std::vector<std::string>{"Kontextmenu"}));
}

TEST_F(DispatchTest, AFailingPressChecksTheStoreAndDropsTheHalfBuiltConstruction) {
    fake(E).throw_on_press = true;
    tool_in_phase(5, 3);
    move(40, 40);
    take_calls();
    state.document.last_integrity_check_tick = 0;
    clear_diagnostics();
    EXPECT_NO_THROW(left_press(40, 40));
    // The fault is recorded, not swallowed.
    EXPECT_EQ(take_diagnostic_entries(),
              (std::vector<DiagnosticEntry>{{"ZeichenflaecheMouseDown", "press failed"}}));
    const auto got = take_calls();
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0].entry, "press");
    EXPECT_EQ(got[1], (FamilyCall{E, "clear", 0, 0, 0, 5, 0}));
    EXPECT_EQ(current_phase(), 1);
}

TEST_F(DispatchTest, DoubleClickOfTheSelectToolOpensTheInformationPick) {
    uint16_t tool_during_pick = 0;
    struct Pick : FakeFamily {
        using FakeFamily::FakeFamily;
    };
    tool_in_phase(100, 1);
    // Down at 1000, up at 1100, down again at 1300: a double click.
    left_press(300, 200, 1000);
    left_release(300, 200, 1100);
    take_calls();
    state.layers.layer_move_mode = 1;
    left_press(301, 202, 1300);
    auto got = take_calls();
    ASSERT_FALSE(got.empty());
    tool_during_pick = got.back().tool;
    EXPECT_EQ(got.back(), (FamilyCall{Sel, "press", 1, 301, 202, 120, 0}));
    EXPECT_EQ(tool_during_pick, 120);
    EXPECT_EQ(state.tool.tool_state, 100);
    EXPECT_EQ(state.layers.layer_move_mode, 0);

    // Held 150 ms, or pressed again more than 250 ms after the release: two single presses.
    for (auto [up, again] : {std::pair<int64_t, int64_t>{5150, 5200}, {8100, 8351}}) {
        const int64_t down = up < 6000 ? 5000 : 8000;
        left_press(300, 200, down);
        left_release(300, 200, up);
        take_calls();
        left_press(300, 200, again);
        got = take_calls();
        ASSERT_EQ(presses_in(got), 1u);
        EXPECT_EQ(got.back().entry, "press");
        EXPECT_EQ(got.back().tool, 100);
    }
    // While a file is read or written there is no double click.
    state.ops.file_io_active = 1;
    left_press(300, 200, 10000);
    left_release(300, 200, 10050);
    left_press(300, 200, 10100);
    EXPECT_EQ(state.tool.tool_state, 100);
}

TEST_F(DispatchTest, ReleaseEndsTheSelectToolsDrags) {
    tool_in_phase(100, 2);
    left_release(30, 40);
    EXPECT_EQ(take_calls(), (std::vector<FamilyCall>{{Sel, "release", 2, 30, 40, 100, 0}}));

    // A grip drag that moved: the last point follows input point 2.
    tool_in_phase(112, 2);
    state.tool.select_drag_moved = 1;
    set_construction_point(2, {10, 20});
    left_release(31, 41);
    EXPECT_EQ(take_calls(), (std::vector<FamilyCall>{{Sel, "release", 2, 31, 41, 112, 0}}));
    EXPECT_EQ(state.tool.last_point, (TPointD{10 + 200, 20 + 80}));
    // Released without moving: the drag is ended.
    state.tool.select_drag_moved = 0;
    left_release(31, 41);
    EXPECT_EQ(take_calls(), (std::vector<FamilyCall>{{Sel, "end", 0, 0, 0, 112, 0}}));
    // Other tools and phases take no release.
    tool_in_phase(1, 2);
    left_release(1, 1);
    tool_in_phase(100, 1);
    left_release(1, 1);
    EXPECT_TRUE(take_calls().empty());
}

TEST_F(DispatchTest, ClrAndAbortReachTheClearAndEndEntriesByTheTable) {
    struct Case {
        uint16_t tool;
        bool clears, aborts;
    };
    for (const Case& c : {Case{1, true, true}, Case{39, false, false}, Case{450, false, true}, Case{132, true, false},
                          Case{133, false, false}, Case{205, true, false}, Case{311, true, false},
                          Case{702, true, false}, Case{120, false, true}, Case{0, false, false}}) {
        SCOPED_TRACE(c.tool);
        tool_in_phase(c.tool, 2);
        state.tool.typed_entry_pending = {1, 1, 0, 0, 0};
        state.view.crosshair_pos = {5, 5};
        clr();
        auto got = take_calls();
        EXPECT_EQ(got.size(), c.clears ? 1u : 0u);
        if (c.clears) {
            EXPECT_EQ(got[0].entry, "clear");
        }
        EXPECT_EQ(state.tool.typed_entry_pending, (std::array<uint8_t, 5>{}));
        EXPECT_EQ(state.view.crosshair_pos, (TPointD{-1, -1}));
        EXPECT_EQ(state.tool.construction_cleared, 1);
        EXPECT_EQ(state.window.blink_stop_request, 1);
        state.window.blink_stop_request = 0;

        funktionsabbruch();
        got = take_calls();
        EXPECT_EQ(got.size(), c.aborts ? 1u : 0u);
        // The end entry sees the abort flag: it only discards.
        if (c.aborts) {
            EXPECT_EQ(got[0], (FamilyCall{got[0].family, "end", 0, 0, 0, c.tool, 1}));
        }
        EXPECT_EQ(state.tool.tool_abort_flag, 0);
    }
}

TEST_F(DispatchTest, LeavingTheSurfaceAbortsOnlyToolsThatAllowIt) {
    // Measure tools, walls, the macro cursor, 132-134 and 205 keep running.
    for (uint16_t tool : {301, 702, 39, 133, 205}) {
        tool_in_phase(tool, 2);
        cursorclip(true);
        toolboxcursor();
        EXPECT_EQ(state.tool.cursor_area_active, 0);
        EXPECT_TRUE(take_calls().empty()) << tool;
    }
    tool_in_phase(8, 2);
    toolboxcursor();  // no cursor area: nothing
    EXPECT_TRUE(take_calls().empty());
    cursorclip(true);
    toolboxcursor();
    EXPECT_EQ(take_calls(), (std::vector<FamilyCall>{{E, "end", 0, 0, 0, 8, 1}}));
    // The crosshair switch keeps the tool until the next clr.
    cursorclip(true);
    state.tool.keep_tool_on_leave = 1;
    toolboxcursor();
    EXPECT_TRUE(take_calls().empty());
}

TEST_F(DispatchTest, TheCursorAreaConfinesPositionsWithoutMovingThePointer) {
    const auto hidden = [] { return pointer_shape(tool_dispatch.surface) == PointerShape::hidden; };
    state.display.crosshair_mode = 1;
    tool_in_phase(100, 2);
    cursorclip(true);
    EXPECT_TRUE(hidden());  // under the crosshair
    EXPECT_EQ(state.tool.cursor_area.right, 800);
    EXPECT_EQ(state.tool.cursor_area.bottom, 600);
    // A release beyond the edge is taken at the edge.
    left_release(-40, 900);
    EXPECT_EQ(take_calls(), (std::vector<FamilyCall>{{Sel, "release", 2, 0, 599, 100, 0}}));
    cursorclip(true);  // already taken: nothing changes
    EXPECT_TRUE(hidden());
    cursorclip(false);
    EXPECT_FALSE(hidden());
    left_release(-40, 900);
    EXPECT_EQ(take_calls().back().x, -40);
    // The text tool keeps its pointer under the crosshair.
    tool_in_phase(501, 1);
    cursorclip(true);
    EXPECT_FALSE(hidden());
    cursorclip(false);
    // While a typed point is replayed the whole screen is the area.
    state.tool.snap_suspended = 1;
    cursorclip(true);
    int x = -40, y = 900;
    clamp_to_cursor_area(x, y);
    EXPECT_EQ(x, -40);
}

TEST_F(DispatchTest, SurfaceCursorFollowsToolAndSheetEdge) {
    const auto shown = [] { return pointer_shape(tool_dispatch.surface); };
    state.view.zoom_factor = 1;
    state.view.view_origin = {0, 0};
    state.view.sheet_view_on = 1;
    state.sheet.sheet_origin_x = 100;
    state.sheet.sheet_origin_y = 50;
    state.sheet.sheet_width = 400;
    state.sheet.sheet_height = 300;
    tool_in_phase(100, 1);
    EXPECT_EQ(surface_cursor_for(102, 200), SurfaceCursor::sheet_edge);
    EXPECT_EQ(surface_cursor_for(200, 348), SurfaceCursor::sheet_edge);
    EXPECT_EQ(surface_cursor_for(103, 200), SurfaceCursor::arrow);
    EXPECT_EQ(surface_cursor_for(98, 40), SurfaceCursor::arrow);  // beyond the top edge's ends
    move(102, 200);
    EXPECT_EQ(shown(), SurfaceCursor::sheet_edge);
    move(200, 200);
    EXPECT_EQ(shown(), SurfaceCursor::arrow);
    tool_in_phase(107, 1);
    EXPECT_EQ(surface_cursor_for(102, 200), SurfaceCursor::zoom);
    state.tool.snap_suspended = 1;
    EXPECT_EQ(surface_cursor_for(102, 200), SurfaceCursor::no_entry);
    // The main window's own hourglass shows over the surface too.
    set_pointer_shape(main_window.get(), PointerShape::hourglass);
    EXPECT_EQ(surface_cursor_for(102, 200), SurfaceCursor::hourglass);
}

TEST_F(DispatchTest, PhaseOneMovesDropTheSelectionExceptForSelectingTools) {
    begin_undo_step();
    const int32_t p = test::add_view_line(0, 20, 40, 220, 40);
    stamp_new_object(p);
    for (auto [tool, keeps] : {std::pair<uint16_t, bool>{100, true}, {601, true}, {1, false}}) {
        set_object_selected(p, 1);
        state.selection.something_selected = 1;
        tool_in_phase(tool, 1);
        move(10, 10);
        EXPECT_EQ(state.selection.something_selected != 0, keeps) << tool;
    }
}

TEST_F(DispatchTest, ASymbolDraggedOntoTheSurfaceBecomesASelectionMove) {
    bool inserted = false;
    dispatch_hooks.insert_dragged_symbol = [&] { inserted = true; };
    tool_in_phase(1, 1);
    state.tool.dragged_symbol_file = "/tmp/x.zks";
    move(50, 50);  // no button held: an ordinary move
    EXPECT_FALSE(inserted);
    take_calls();
    move(50, 50, left_flag);
    EXPECT_TRUE(inserted);
    EXPECT_EQ(state.tool.tool_state, 119);
    EXPECT_EQ(current_phase(), 2);
    EXPECT_EQ(state.tool.symbol_drag_inserted, 1);
    EXPECT_TRUE(state.tool.dragged_symbol_file.empty());
    EXPECT_EQ(take_calls(), (std::vector<FamilyCall>{{E, "clear", 0, 0, 0, 1, 0}}));
}

TEST_F(DispatchTest, StartparameterStartsTheToolChecksTheStoreAndSaves) {
    int autosaves = 0;
    services.autosave = [&] { ++autosaves; };
    std::vector<QWidget*> panels;
    for (const char* name : {"Abrundenpanel", "ComboBox10", "ComboBox11", "fasenpanel", "winkelpanel"})
        panels.push_back(window_control(name));
    state.document.last_integrity_check_tick = now - 20000;
    tool_in_phase(102, 3);
    state.view.crosshair_pos = {3, 3};
    state.layers.layer_move_mode = 1;
    startparameter();
    EXPECT_EQ(current_phase(), 1);
    EXPECT_EQ(state.view.crosshair_pos, (TPointD{-1, -1}));
    EXPECT_EQ(state.layers.layer_move_mode, 0);
    EXPECT_EQ(take_calls(), (std::vector<FamilyCall>{{M, "clear", 0, 0, 0, 102, 0}}));
    EXPECT_EQ(state.document.last_integrity_check_tick, now);
    EXPECT_EQ(autosaves, 1);
    // The fillet tool's panels show, the others' are hidden.
    const auto shown = [](QWidget* w) { return !w->isHidden(); };
    EXPECT_EQ(std::vector<bool>({shown(panels[0]), shown(panels[1]), shown(panels[2]), shown(panels[3]),
                                 shown(panels[4])}),
              std::vector<bool>({true, true, true, false, false}));

    // Within 15 s no second check; no automatic save during a merge.
    const int64_t checked = now;
    now += 15000;
    set_scripted_clock(now);
    state.selection.cad_import_pending = 1;
    startparameter();
    EXPECT_EQ(state.document.last_integrity_check_tick, checked);
    EXPECT_EQ(autosaves, 1);
    now += 1;
    set_scripted_clock(now);
    state.selection.cad_import_pending = 0;
    state.tool.tool_state = 119;
    startparameter();
    EXPECT_EQ(state.document.last_integrity_check_tick, now);
    EXPECT_EQ(autosaves, 1);

    // Mirroring (601, 602) keeps its construction.
    take_calls();
    tool_in_phase(601, 2);
    startparameter();
    EXPECT_TRUE(take_calls().empty());
}

TEST_F(DispatchTest, StartingAGroupsRememberedToolShowsItsHiddenObjects) {
    int redraws = 0;
    services.redraw = [&] { ++redraws; };
    const auto switches = [] {
        const DisplayPart& d = state.display;
        return std::vector<int>{d.show_guide_lines, d.show_fills, d.show_hatches, d.show_texts};
    };
    state.display.show_guide_lines = 0;
    state.display.show_fills = 0;
    state.display.show_hatches = 0;
    state.display.show_texts = 0;
    state.tool.tool_state = 8;  // no group's remembered tool
    startparameter();
    EXPECT_EQ(switches(), (std::vector<int>{0, 0, 0, 0}));
    state.tool.tool_state = 802;  // the guide-line group's remembered tool
    startparameter();
    EXPECT_EQ(switches(), (std::vector<int>{1, 0, 0, 0}));
    EXPECT_EQ(redraws, 1);
    state.tool.tool_state = 9;  // the area group's, filled
    state.attributes.fill_mode = 1;
    startparameter();
    EXPECT_EQ(switches(), (std::vector<int>{1, 1, 0, 0}));
    state.attributes.fill_mode = 3;  // hatched
    startparameter();
    EXPECT_EQ(switches(), (std::vector<int>{1, 1, 1, 0}));
    // A switch that is on already is left alone: no redraw.
    startparameter();
    EXPECT_EQ(redraws, 3);
}

TEST_F(DispatchTest, ClrEndsTypingAndLayerMoves) {
    bool committed = false;
    dispatch_hooks.commit_typed_text = [&] { committed = true; };
    tool_in_phase(501, 2);
    state.tool.text_typing_active = 1;
    state.tool.typing_returns_to_select = 1;
    clr();
    EXPECT_TRUE(committed);
    EXPECT_EQ(state.tool.text_typing_active, 0);
    EXPECT_EQ(state.tool.tool_state, 100);  // typing began at the select tool
    EXPECT_EQ(command_enabling.current.shortcut("MarkiertenBereich1"), "Del");

    begin_undo_step();
    const int32_t p = test::add_view_line(0, 20, 40, 220, 40);
    stamp_new_object(p);
    set_object_selected(p, 1);
    state.layers.layer_move_mode = 1;
    state.view.keep_selection_for_zoom = 1;
    clr();
    EXPECT_EQ(state.layers.layer_move_mode, 0);
    EXPECT_TRUE(is_object_selected(p));
    state.layers.layer_move_mode = 1;
    state.view.keep_selection_for_zoom = 0;
    clr();
    EXPECT_FALSE(is_object_selected(p));
}

TEST_F(DispatchTest, PanelCancelRunsTheEndRoutineByTheTable) {
    tool_in_phase(8, 2);
    state.tool.typed_entry_pending = {0, 1, 0, 0, 0};
    end_tool_for_panel_cancel();
    EXPECT_EQ(take_calls(), (std::vector<FamilyCall>{{E, "end", 0, 0, 0, 8, 0}}));
    EXPECT_EQ(state.tool.typed_entry_pending, (std::array<uint8_t, 5>{}));
    tool_in_phase(701, 2);
    end_tool_for_panel_cancel();
    EXPECT_TRUE(take_calls().empty());
}

TEST_F(DispatchTest, PfeilaktivReturnsToTheSelectToolInPhaseOne) {
    bool button = false;
    dispatch_hooks.press_select_button = [&] { button = true; };
    tool_in_phase(5, 3);
    set_only_phase(1);
    pfeilaktiv();
    EXPECT_TRUE(button);
    EXPECT_EQ(state.tool.tool_state, 100);
    EXPECT_EQ(current_phase(), 1);
    funktionaus();
    EXPECT_EQ(state.tool.tool_state, 0);
}

// The surface widget's own mouse events reach the handlers.
TEST_F(DispatchTest, MouseEventsOfTheSurfaceWidgetReachTheFamilies) {
    QWidget window;
    window.setObjectName("Fenster");
    auto* surface = new QWidget(&window);
    surface->setObjectName("Zeichenflaeche");
    surface->resize(800, 600);
    install_tool_dispatch(&window);
    tool_in_phase(1, 1);

    const auto send = [surface](QEvent::Type type, QPointF p, Qt::MouseButton button, Qt::MouseButtons buttons,
                                ulong time) {
        QMouseEvent e(type, p, surface->mapToGlobal(p), button, buttons, Qt::NoModifier);
        e.setTimestamp(time);
        QCoreApplication::sendEvent(surface, &e);
    };
    send(QEvent::MouseMove, {120, 80}, Qt::NoButton, Qt::NoButton, 10);
    send(QEvent::MouseButtonPress, {120, 80}, Qt::LeftButton, Qt::LeftButton, 20);
    send(QEvent::MouseButtonRelease, {120, 80}, Qt::LeftButton, Qt::NoButton, 60);
    EXPECT_EQ(take_calls(), (std::vector<FamilyCall>{{E, "track", 1, 120, 80, 1, 0},
                                                     {E, "press", 1, 120.25, 80.5, 1, 0}}));

    // The second press of a double click arrives as a double-click event.
    tool_in_phase(100, 1);
    send(QEvent::MouseButtonPress, {200, 100}, Qt::LeftButton, Qt::LeftButton, 1000);
    send(QEvent::MouseButtonRelease, {200, 100}, Qt::LeftButton, Qt::NoButton, 1080);
    take_calls();
    send(QEvent::MouseButtonDblClick, {200, 100}, Qt::LeftButton, Qt::LeftButton, 1200);
    EXPECT_EQ(take_calls().back(), (FamilyCall{Sel, "press", 1, 200, 100, 120, 0}));
    uninstall_tool_dispatch();
}

// ---- the input side on the started main window

class InputWiringTest : public zk::test::MainWindowTest {
protected:
    void SetUp() override {
        MainWindowTest::SetUp();
        dispatch_hooks = DispatchHooks{};
        keyboard_hooks = KeyboardHooks{};
        ASSERT_NE(start(), nullptr);
        install_input_dispatch(window.get());
        for (int i = 1; i < tool_family_count; ++i) {
            families[size_t(i)] = std::make_unique<FakeFamily>(ToolFamilyId(i), calls);
            register_tool_family(ToolFamilyId(i), families[size_t(i)].get());
        }
        take_popup_requests();
        state.tool.dialog_just_closed = 0;
        state.window.main_window_active = 1;
    }
    void TearDown() override {
        uninstall_input_dispatch();
        tool_families = ToolFamilyRegistry{};
        dispatch_hooks = DispatchHooks{};
        MainWindowTest::TearDown();
    }

    void mouse(QEvent::Type type, QPoint p, Qt::MouseButton button, Qt::MouseButtons buttons) {
        QWidget* surface = window->Zeichenflaeche;
        QMouseEvent e(type, QPointF(p), QPointF(surface->mapToGlobal(p)), button, buttons, Qt::NoModifier);
        e.setTimestamp(ulong(time += 5000));
        QCoreApplication::sendEvent(surface, &e);
    }

    std::vector<FamilyCall> calls;
    std::array<std::unique_ptr<FakeFamily>, tool_family_count> families;
    ulong time = 0;
};

TEST_F(InputWiringTest, TheStartedWindowRoutesItsSurfaceKeysAndTimer) {
    // The window started in the select tool.
    EXPECT_EQ(state.tool.tool_state, 100);
    ASSERT_GE(state.layers.current_layer, 1);

    state.tool.tool_state = 1;
    set_only_phase(1);
    mouse(QEvent::MouseMove, {40, 30}, Qt::NoButton, Qt::NoButton);
    mouse(QEvent::MouseButtonPress, {40, 30}, Qt::LeftButton, Qt::LeftButton);
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0], (FamilyCall{ToolFamilyId::element, "track", 1, 40, 30, 1, 0}));
    EXPECT_EQ(calls[1], (FamilyCall{ToolFamilyId::element, "press", 1, 40.25, 30.5, 1, 0}));
    calls.clear();

    // The surface's press gave the focus to the dummy; Esc discards the construction.
    ASSERT_NE(keyboard.dummy, nullptr);
    set_only_phase(2);
    QWidget* focus = QApplication::focusWidget() ? QApplication::focusWidget() : window.get();
    QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QCoreApplication::sendEvent(focus, &esc);
    EXPECT_EQ(calls, (std::vector<FamilyCall>{{ToolFamilyId::element, "clear", 0, 0, 0, 1, 0}}));
    EXPECT_EQ(current_phase(), 1);

    // A right press on empty paper opens the paste-only menu.
    mouse(QEvent::MouseButtonPress, {60, 60}, Qt::RightButton, Qt::RightButton);
    EXPECT_EQ(take_popup_requests(), (std::vector<PopupRequest>{{"Kontextmenu2", 60, 60}}));

    // The command-state timer decides the undo display.
    begin_undo_step();
    stamp_new_object(test::add_view_line(0, 10, 10, 50, 10));
    window->Timer6Timer();
    EXPECT_EQ(command_enabling.current.text("Panel_undoanzeige"), "1");
    EXPECT_TRUE(window->action("Undo1") == nullptr || window->action("Undo1")->isEnabled());
}

TEST_F(InputWiringTest, TheFirstClickAfterAWindowSwitchLandsOnlyTheClickClosingADialogIsDropped) {
    // The test ticks Timer1 itself: on a loaded machine its 500 ms pass
    // while the dialog shows and would clear the flag under test.
    const QSignalBlocker timer1_ticks_only_here(window->Timer1);
    const auto press_lands = [this] {
        state.tool.tool_state = 1;
        set_only_phase(1);
        calls.clear();
        mouse(QEvent::MouseButtonPress, {41, 31}, Qt::LeftButton, Qt::LeftButton);
        mouse(QEvent::MouseButtonRelease, {41, 31}, Qt::LeftButton, Qt::NoButton);
        const bool landed = std::any_of(calls.begin(), calls.end(), [](const FamilyCall& c) { return c.entry == "press"; });
        calls.clear();
        return landed;
    };
    // Switching back to the program or to the window: the first click counts.
    window->AppDeactivate();
    window->ApplicationActivate();
    EXPECT_TRUE(press_lands());
    window->FormDeactivate();
    window->FormActivate();
    EXPECT_TRUE(press_lands());

    // A dialog that closes: the press that follows is the rest of its click.
    const auto open_and_close_dialog = [this] {
        QDialog dialog(window.get());
        dialog.show();
        QApplication::processEvents();
        dialog.hide();
        QApplication::processEvents();
        // The window manager's activation is no part of this.
        state.window.main_window_active = 1;
    };
    open_and_close_dialog();
    EXPECT_EQ(state.tool.dialog_just_closed, 1);
    EXPECT_FALSE(press_lands());
    EXPECT_TRUE(press_lands());
    // Once Timer1 has ticked the next press counts again.
    open_and_close_dialog();
    window->Timer1Timer();
    EXPECT_TRUE(press_lands());
}

}  // namespace
