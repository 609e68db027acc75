#pragma once
// The ten tool families as the dispatcher sees them: the entry points each
// offers (`TToolFamily`) and the registry through which the dispatcher finds
// the family that serves a tool number. The families themselves live in the
// tool subsystems and register themselves at start-up; a family that is not
// registered is skipped by the dispatcher.
//
//   ToolFamilyId, tool_family_name       the ten families
//   ShiftFlag, ShiftState                the modifiers and buttons of an event
//   ToolInput                            what a press, a move or a release hands a family
//   TToolPoints                          the points a family has collected (drawing units)
//   TToolFamily                          press, track, release, end and clear entries
//   ToolFamilyRegistry, tool_families    one slot per family
//   register_tool_family, tool_family
//   measure_phase_points                 the measure tools' tracked points 1..5 (view pixels)

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>

#include "model/geometry/view_transform.h"
#include "model/store/records.h"

namespace zk {

enum class ToolFamilyId : uint8_t {
    none = 0,
    element,    // lines, polylines, rectangles, circles, arcs, curves, splines, 135, 800-802
    shape,      // filled and special shapes
    select,     // arrow tool, zoom, grip drags, picks, rotate, mirror, node drag
    modify,     // trim, fillet, chamfer, divide
    construct,  // constructions 200-212, guide-line constructions 803-808
    measure,    // measuring and dimensioning 300-315
    gradient,   // gradient areas 400-406
    picture,    // picture fit and crop 450, 451
    text,       // flowing text 500, on-surface text 501
    wall,       // rooms, walls, niches, doors, windows 700-705
    macro,      // the point a waiting macro asks for: 39
};
inline constexpr int tool_family_count = 12;  // none included

inline const char* tool_family_name(ToolFamilyId id) {
    static constexpr const char* names[tool_family_count] = {"none",      "element", "shape",   "select",
                                                             "modify",    "construct", "measure", "gradient",
                                                             "picture",   "text",    "wall",    "macro"};
    const auto i = static_cast<size_t>(id);
    return i < size_t(tool_family_count) ? names[i] : "?";
}

enum ShiftFlag : uint8_t {
    shift_flag = 1,
    alt_flag = 2,
    ctrl_flag = 4,
    left_flag = 8,
    right_flag = 16,
    middle_flag = 32,
};
using ShiftState = uint8_t;
inline constexpr ShiftState modifier_flags = shift_flag | alt_flag | ctrl_flag;

// One pointer event as a family receives it. For a press the point is the
// press's own position as the family's track entry snapped it, as for a move
// there (or a typed point, or a point the tool holds until the pointer
// moves); for a move and a release it is the pointer itself, which the
// family snaps.
struct ToolInput {
    TPointD at;          // drawing units
    TPointD pixel;       // the same point as a view pixel (fractional): where overlays are drawn
    ShiftState modifiers = 0;
    ViewTransform view;  // the view the point was taken in
    // The view pixel under the pointer before snapping moved it to `pixel`:
    // where a tool looks for the object the user clicked on.
    TPointD pointer;

    // The input of a view pixel in a view.
    static ToolInput of_pixel(TPointD pixel, ShiftState modifiers, const ViewTransform& view) {
        return {view.drawing(pixel), pixel, modifiers, view, pixel};
    }
    // The input of a drawing position in a view.
    static ToolInput of_drawing(TPointD at, ShiftState modifiers, const ViewTransform& view) {
        const TPointD pixel = view.pixel(at);
        return {at, pixel, modifiers, view, pixel};
    }
};

// The points 1..4 a family has collected for its construction (the last one
// may be the moving point), in drawing units: a change of the view leaves
// them where they are in the drawing. The coordinate entry and the status
// line reach them through the family (TToolFamily::points).
struct TToolPoints {
    std::array<TPointD, 4> at{};

    TPointD& operator[](int n) { return at[size_t(std::clamp(n, 1, 4) - 1)]; }
    const TPointD& operator[](int n) const { return at[size_t(std::clamp(n, 1, 4) - 1)]; }
    // Point n as a view pixel of a view, and set from one.
    TPointD pixel(int n, const ViewTransform& view) const { return view.pixel((*this)[n]); }
    void set_pixel(int n, TPointD pixel, const ViewTransform& view) { (*this)[n] = view.drawing(pixel); }
};

// The entry points of one family.
class TToolFamily {
public:
    virtual ~TToolFamily() = default;
    // Accept point n of the construction (phase 1..5). The select family's
    // phase-1 entry is its mouse-down entry, its phase-2 entry its mouse-up
    // entry (handle_select_mouse_down, handle_select_mouse_up).
    virtual void press(int phase, const ToolInput& in) = 0;
    // Mouse move in phase 1 (tracking before the first point) or in phase n
    // (tracking after point n - 1): snap, crosshair, rubber band. Returns the
    // view pixel a press in this phase would take now (the snapped point),
    // which the dispatcher hands to that press; nothing where the family
    // leaves the tracked point as it was.
    virtual std::optional<TPointD> track(int phase, const ToolInput& in) = 0;
    // Release of a mouse button; only the select family has an entry
    // (handle_select_mouse_up).
    virtual void release(const ToolInput& in) { (void)in; }
    // Right button, Esc, abort: finish or discard the construction; while
    // state.tool.tool_abort_flag is 1 it only discards.
    virtual void end() = 0;
    // clr: erase the family's overlays and forget the crosshair. The picture
    // family has none.
    virtual void clear() {}
    // The points the family collects, where the coordinate entry puts typed
    // values and the status line measures; nullptr for a family that keeps
    // none the entry or the status line could use.
    virtual TToolPoints* points() { return nullptr; }
    // The view pixels a family tracks for the click phases 1..5 (index 1..5)
    // in place of construction points: the measure tools'; nullptr for others.
    virtual std::array<TPointD, 6>* phase_points() { return nullptr; }
};

// The registered families, not owned.
struct ToolFamilyRegistry {
    std::array<TToolFamily*, tool_family_count> families{};
};
inline ToolFamilyRegistry tool_families;

inline void register_tool_family(ToolFamilyId id, TToolFamily* family) {
    const auto i = static_cast<size_t>(id);
    if (id != ToolFamilyId::none && i < tool_families.families.size()) tool_families.families[i] = family;
}

// nullptr for none and for a family not registered.
inline TToolFamily* tool_family(ToolFamilyId id) {
    const auto i = static_cast<size_t>(id);
    return i < tool_families.families.size() ? tool_families.families[i] : nullptr;
}

// The points the measure family tracks; while no family that keeps them is
// registered, a set of the dispatcher's own.
inline std::array<TPointD, 6>& measure_phase_points() {
    static std::array<TPointD, 6> unregistered{};
    TToolFamily* family = tool_family(ToolFamilyId::measure);
    std::array<TPointD, 6>* points = family ? family->phase_points() : nullptr;
    return points ? *points : unregistered;
}

// The tool groups' entry points, which the window calls when it starts and
// closes. The window declares them and the tool groups (src/tools/tool_setup.cpp,
// src/selection/selection_setup.cpp) define them, so that the tool groups build
// on the window and never the reverse.
class TFenster;
void install_tools(TFenster& window);
void uninstall_tools();
void install_select_tool();
void uninstall_select_tool();
// The select bar's transform panels, built hidden once the bar stands.
void install_select_bar_panels();
// The architecture tools (src/architecture/architecture_setup.cpp).
void install_architecture_tools(TFenster& window);
void uninstall_architecture_tools();
// Symbol files, catalogue panel, bill of materials (src/symbols/symbol_commands.cpp).
void install_symbols(TFenster& window);
void uninstall_symbols();
// The picture commands, tools and overview window (src/pictures/pictures_setup.cpp).
void install_pictures(TFenster& window);
void uninstall_pictures();

}  // namespace zk
