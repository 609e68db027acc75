#pragma once
// The tool state machine: which tool family serves a tool number in which
// click phase, and the drawing surface's mouse handlers that route presses,
// moves and releases there. Also the main window's tool operations that the
// other parts of the program call: the common start of a tool, the cancel
// and abort of a construction, the return to the select tool and the logical
// confinement of the pointer.
//
//   ToolRoute, tool_routes, find_tool_route   the routing table (shared with Esc and the coordinate panel's Cancel)
//   current_phase, set_only_phase             the click phase the dispatchers act on, setting it
//   construction_point, set_construction_point   point n of the current tool's construction
//   end_tool_for_panel_cancel                 the coordinate panel's Cancel
//   MouseButton, shift_state_from_qt, held_modifiers   plain event data
//   DispatchHooks, dispatch_hooks             operations of other parts the dispatch calls (unset: skipped)
//   ToolDispatchState, tool_dispatch          the dispatch's own working variables
//   ZeichenflaecheMouseDown / MouseMove / MouseUp
//   startparameter, clr, funktionsabbruch, toolboxcursor, cursorclip, pfeilaktiv, funktionaus,
//   koordinaten, pause, wartecursor
//   set_running_tool, set_surface_moves_resting, set_next_surface_press_ignored, hold_modifier,
//   close_surface_context_menu, hold_only_modifier, release_modifiers_except, end_tool_without_abort,
//   request_select_drag_refresh, keep_tool_on_leaving_surface, set_tool_help_context,
//   reset_last_tools_per_group, end_typed_point_replay, set_dragged_symbol_file, end_symbol_drop
//                                             the tool state that commands of other parts set
//   clamp_to_cursor_area, surface_cursor_for  the pointer's confinement and look
//   progress_gauge_visible
//   adjust_entered_point, note_modify_first_phase, note_modify_second_phase   empty hooks of the families
//   install_tool_dispatch                     routes the surface widget's mouse events here
//                                             (the whole input side: mainwindow/input_dispatch.h)

#include <cstdint>
#include <functional>
#include <span>
#include <string>

#include <QPointer>
#include <Qt>

#include "mainwindow/tool_families.h"
#include "model/state/services.h"
#include "model/store/records.h"
#include "platform/pointer.h"

class QMenu;
class QObject;
class QWidget;

namespace zk {

// ---- routing table

constexpr uint8_t phase_bit(int phase) { return phase >= 1 && phase <= 5 ? uint8_t(1u << (phase - 1)) : 0; }

// One row: the tool numbers first..last and what reaches their family.
struct ToolRoute {
    uint16_t first = 0, last = 0;
    ToolFamilyId family = ToolFamilyId::none;
    uint8_t press_phases = 0;       // phase_bit(n): a left press in phase n reaches the press entry
    uint8_t move_phases = 0;        // phase_bit(n): a move in phase n reaches the track entry
    bool right_press_ends = false;  // a right press in phases 2..5 calls the end entry
    bool clr_clears = false;        // clr calls the clear entry
    bool abort_ends = false;        // funktionsabbruch (and so toolboxcursor) calls the end entry
    bool esc_ends = false;          // Esc ends through the end entry instead of discarding with clr
    bool cancel_ends = false;       // the coordinate-entry panel's Cancel calls the end entry

    bool presses_in(int phase) const { return (press_phases & phase_bit(phase)) != 0; }
    bool moves_in(int phase) const { return (move_phases & phase_bit(phase)) != 0; }
};

std::span<const ToolRoute> tool_routes();
// The row of a tool number; nullptr for numbers that reach no family (0,
// 13, 27, 109, 113, 603, 608-610, 901, 902 and every number not listed).
const ToolRoute* find_tool_route(uint16_t tool);
// The registered family of the tool and its row, nullptr when there is none.
TToolFamily* family_for_tool(uint16_t tool, const ToolRoute** route = nullptr);

// The click phase of the running tool, 1..5 (5 only for the measure tools
// 300..315); 0 when it awaits no point.
int current_phase();
// The running tool awaits point `phase` (1..5) next; any other number: no point.
void set_only_phase(int phase);

// Point n (1..4) of the construction of the current tool as a view pixel of
// the surface, and set from one: the points of the family that serves the
// tool (TToolFamily::points), or the dispatcher's own for a family that
// keeps none. A move leaves the point it tracked there and a press at the
// same position takes it from there; the coordinate entry and the status
// line go through these.
TPointD construction_point(int n);
void set_construction_point(int n, TPointD pixel);
// The point the tool has set for `phase` of the current tool stands until
// the pointer moves: a press with no move before takes it, wherever it lands.
void hold_point_until_move(int phase);
// The same point in drawing units.
TPointD construction_at(int n);
void set_construction_at(int n, TPointD at);

// A pick of the object at the position hands it to node editing: lines,
// polygons, Bezier curves, splines, dimensions, pictures, metafiles and
// gradient areas of gradient type 3, 4 or 5.
bool enters_node_editing(int32_t position);

// Cancel of the coordinate-entry panel: the end entry of the family serving
// tool_state where the table says so, then the panel's pending flags lowered.
void end_tool_for_panel_cancel();

// ---- event data

enum class MouseButton : uint8_t { left, right, middle };

ShiftState shift_state_from_qt(Qt::KeyboardModifiers modifiers, Qt::MouseButtons buttons);
// The modifier keys held now (shift_held, ctrl_held, alt_held): those of a
// point that reaches a family without a mouse event (a typed point).
ShiftState held_modifiers();

// Look of the pointer over the surface.
using SurfaceCursor = PointerShape;

// Operations of the tool families, bars and windows above the dispatch that
// it calls. Unset hooks are skipped.
struct DispatchHooks {
    // Text family: end the typing and store the text.
    std::function<void()> commit_typed_text;
    // Select family: start grip editing of first_picked_pos; XOR the drag band.
    std::function<void()> begin_node_editing;
    std::function<void()> toggle_select_drag_band;
    // Symbol list: insert the dragged symbol at the pointer (selected, tool 119).
    std::function<void()> insert_dragged_symbol;
    // Tool palettes: show the edit tool group and press the select button.
    std::function<void()> press_select_button;
    // Tool parameter bars: fill a panel before it is shown (the window shows
    // or hides the panel of that name itself).
    std::function<void(const char* name)> prepare_parameter_panel;
    // The coordinate-entry panel, while shown, is laid out for the tool just started.
    std::function<void()> layout_coord_entry_panel;
    // An open move, scale, rotate or mirror panel is cancelled: its preview
    // erased, the panel closed and the command surface unlocked; back to the
    // select tool, or (a tool being started) the tool number left as it is.
    std::function<void(bool back_to_select_tool)> cancel_transform_panel;
    // The line-style window draws its previews anew from the line-type table.
    std::function<void()> render_line_previews;
    // The overview window, while shown, mirrors an object just painted on
    // the surface (erase: painted white).
    std::function<void(int32_t position, bool erase)> paint_object_in_overview;
    // Macros: the window closes, and a macro run going on or waiting ends
    // first (its undo step closes and marks what it drew). False when the
    // run is in the middle of a slice that let the window's messages through:
    // it stops at its next item and closes the window again once ended.
    std::function<bool()> end_macro_run;

    // Calls visit(name, installed) for every hook above.
    void for_each_hook(const HookVisitor& visit) const;
};
extern DispatchHooks dispatch_hooks;

// The dispatch's own working variables.
struct ToolDispatchState {
    // The point the running tool awaits next, 1..5; 0 none. It belongs to
    // the tool, not to the installed window: installing the dispatch keeps it.
    uint8_t phase = 0;
    // Double click of the select tool, from the event timestamps (ms).
    int64_t left_press_time = 0, left_release_time = 0;
    bool left_press_with_select_tool = false;
    bool left_released_since_press = false;
    bool pointer_hidden = false;
    // A dialog window closed since the last Timer1 tick: the next press on the
    // surface may be the rest of the click that closed it and is dropped. A
    // window switch does not set it, so the first click after one lands.
    bool dialog_close_press_pending = false;
    SurfaceCursor surface_cursor = SurfaceCursor::arrow;
    // The tool and phase whose point the last move tracked, and where that
    // move was (surface pixels); phase 0 once a press has taken it. A press
    // finding another tool, phase or position here tracks its own position
    // first. tracked_point_held: the tool set the point itself
    // (hold_point_until_move), and a press takes it wherever it lands.
    uint16_t tracked_tool = 0;
    int tracked_phase = 0;
    int tracked_x = 0, tracked_y = 0;
    bool tracked_point_held = false;
    // The construction's points (drawing units) of a family that keeps none
    // of its own: the points its moves tracked and the coordinate entry placed.
    TToolPoints points;
    // The installed window and its surface.
    QPointer<QWidget> main_window;
    QPointer<QWidget> surface;
    QPointer<QObject> surface_filter;
};
extern ToolDispatchState tool_dispatch;

// Presses that a double click takes: the button released within this time of
// going down, and down again within the second time of the release.
inline constexpr int64_t double_click_release_ms = 150;
inline constexpr int64_t double_click_repress_ms = 250;
// A tool start runs the integrity check at most this often.
inline constexpr int64_t integrity_check_interval_ms = 15000;

// The progress gauge of a long operation ("Fortschrittsanzeige" or
// "Fortschrittsanzeige2" of the installed window) is shown: the surface takes
// no input.
bool progress_gauge_visible();

// ---- the surface's handlers (x, y: surface pixels; timestamp: ms of the event)

void ZeichenflaecheMouseDown(MouseButton button, ShiftState shift, int x, int y, int64_t timestamp);
void ZeichenflaecheMouseMove(ShiftState shift, int x, int y);
void ZeichenflaecheMouseUp(MouseButton button, ShiftState shift, int x, int y, int64_t timestamp);

// ---- tool operations

void startparameter();
void clr();
void funktionsabbruch();
void toolboxcursor();
void cursorclip(bool on);
// The group start at `start` and everything up to its own group end.
void select_group_from_start(int32_t start);
void pfeilaktiv();
// A symbol file named in dragged_symbol_file was dropped on the surface: it is
// inserted (insert_dragged_symbol) and hangs at the pointer in the move state.
void drop_dragged_symbol();
void funktionaus();
// The running tool's number, set by a command that runs a tool of its own
// (a pick, a panel, a macro's point request) or puts one back; the rest of
// a tool start is startparameter's.
void set_running_tool(uint16_t tool);
// A dialog closed, the window moved or a scroll key went: the surface's
// moves rest (no crosshair, no tracking) until the next redraw, Timer1 tick
// or surface event lifts it.
void set_surface_moves_resting(bool resting);
// The next press on the surface is no drawing input (the click that gave
// the focus back from a window over it).
void set_next_surface_press_ignored(bool ignored);
// A modifier key went down in a window over the surface; the main window's
// key handling lets it go again.
void hold_modifier(ShiftFlag key);
// A command of the surface's context menu runs: the menu's state ends.
void close_surface_context_menu();
// The keys held now: each of the Shift, Ctrl and Alt flags is held while
// exactly that modifier is; a key going up releases every flag but the one
// the remaining modifiers are.
void hold_only_modifier(ShiftState modifiers);
void release_modifiers_except(ShiftState remaining);
// The family's end entry as a finish, not an abort (Esc where the route ends).
void end_tool_without_abort(TToolFamily& family);
// F8 during a drag: the drag feedback is drawn anew at the next move.
void request_select_drag_refresh();
// The crosshair switch: leaving the surface keeps the running tool.
void keep_tool_on_leaving_surface();
// The help topic of the tool button pressed last.
void set_tool_help_context(int32_t id);
// The tool groups' last tools as a fresh start has them; no typed point is
// being replayed.
void reset_last_tools_per_group();
void end_typed_point_replay();
// A symbol file dragged from the symbol list onto the surface, and the end
// of its drop.
void set_dragged_symbol_file(const std::string& file);
void end_symbol_drop();
void koordinaten();
void pause(int32_t milliseconds);
void wartecursor(bool on);

// While the cursor area is active (and no typed point is replayed), the
// positions the tools see stay inside it: the pointer is never moved.
void clamp_to_cursor_area(int& x, int& y);
// The look of the pointer at a surface position for the current tool.
SurfaceCursor surface_cursor_for(int x, int y);

// Empty hooks called by the tool families.
void adjust_entered_point(double& x, double& y);
void note_modify_first_phase();
void note_modify_second_phase();

// Routes the mouse events of the window's "Zeichenflaeche" to the handlers
// above and keeps the window for the built-in hook behaviour.
void install_tool_dispatch(QWidget* main_window);
void uninstall_tool_dispatch();

}  // namespace zk
