#include "tools/constructions/construct_family.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <optional>
#include <utility>
#include <vector>

#include <QLabel>
#include <QLineEdit>

#include "mainwindow/fenster.h"
#include "mainwindow/parameter_fields.h"
#include "mainwindow/spin_edit.h"
#include "mainwindow/tool_dispatch.h"
#include "mainwindow/tool_work.h"
#include "model/edits/constructions.h"
#include "model/edits/creators.h"
#include "model/edits/edit_scope.h"
#include "model/geometry/clipping.h"
#include "model/geometry/expression.h"
#include "model/geometry/geometry.h"
#include "model/geometry/hit_tests.h"
#include "model/geometry/view_transform.h"
#include "model/settings/settings.h"
#include "model/state/services.h"
#include "model/state/state.h"
#include "model/state/tool_numbers.h"
#include "model/store/accessors.h"
#include "platform/canvas.h"
#include "platform/codepage.h"
#include "platform/message.h"
#include "render/overlays.h"
#include "render/strokes.h"
#include "tools/common/number_input_dialog.h"
#include "tools/constructions/pick_tools.h"
#include "tools/coordinate_entry/coordinate_replay.h"
#include "tools/coordinate_entry/status_measures.h"
#include "tools/element/element_common.h"
#include "tools/element/working_values.h"
#include "tools/snapping/snap_engine.h"

namespace zk {

namespace {

using namespace picks;

// The surface's view, read at each conversion: a construction's points and
// geometry are drawing units, its bands and picks view pixels.
ViewTransform view() { return current_view(); }
using element::no_point;
using element::surface_size;
using element::xor_crosshair;

constexpr double deg = std::numbers::pi / 180.0;

TPointD operator+(TPointD a, TPointD b) { return {a.x + b.x, a.y + b.y}; }
TPointD operator-(TPointD a, TPointD b) { return {a.x - b.x, a.y - b.y}; }
TPointD operator*(double k, TPointD a) { return {k * a.x, k * a.y}; }
double distance(TPointD a, TPointD b) { return std::hypot(b.x - a.x, b.y - a.y); }

double theta(TPointD a, TPointD b) { return direction_angle(a, b); }
TPointD direction(double angle) { return {std::cos(angle * deg), -std::sin(angle * deg)}; }

// The working values of the running construction.
struct ConstructWork {
    TPointD ref1, ref2;        // the reference line, drawing units
    TPointD foot;              // foot of point 1 on it (200, 209), the division point (211, 808)
    TPointD first_click;       // point 1, drawing units
    TPointD off_a, off_b;      // parallels: the reference ends less the foot of point 2
    TPointD vertex;            // 212: the crossing of the two lines
    double bisector = 0;       // 212: the bisector's direction
    TPointD point3;            // 212: the fixed start of the bisector segment, drawing units
    TPointD offset_point;      // 805, 807 segments: the parallel's offset point, drawing units
    double line_direction = 0; // 805, 807 segments: the reference line's direction
    // 803, 804 endless: the previewed guide line (view), while a line is under the pointer.
    bool guide_preview = false;
    // 803, 804: the line was picked in segment mode; the construction keeps
    // that geometry to its second press whatever mode is switched to between.
    bool guide_segment_pick = false;
    TPointD guide_a, guide_b;
    // Circle constructions.
    TPointD centre;
    double radius1 = 0, radius2 = 0, ratio = 1;
    float start = 0, end = 360, rotation = 0;
};
ConstructWork work;

// The points 1..4 of the construction, drawing units; as view pixels of the
// surface's view where the bands and picks need them.
TToolPoints construction_points;
TPointD point_px(int n) { return construction_points.pixel(n, current_view().guarded()); }
void set_point_px(int n, TPointD pixel) { construction_points.set_pixel(n, pixel, current_view().guarded()); }

// ---- tools and modes

bool endless_mode() { return state.attributes.guide_line_mode == 1; }
uint16_t tool() { return state.tool.tool_state; }
bool is_guide_tool(uint16_t t) { return t >= tool_perpendicular_guide && t <= tool_guide_808; }

// Point 2 slides onto the perpendicular through the foot.
bool perpendicular_tool(uint16_t t) {
    return t == tool_perpendicular || t == tool_construct_211 || t == tool_guide_808 ||
           (t == tool_perpendicular_guide && work.guide_segment_pick);
}
// Point 2 slides onto the line at the set angle through the foot.
bool angled_tool(uint16_t t) { return t == tool_construct_angle || (t == tool_angled_guide && work.guide_segment_pick); }
bool parallel_tool(uint16_t t) {
    return t == tool_parallel || t == tool_parallel_at_distance || t == tool_parallel_guide ||
           t == tool_parallel_guide_at_distance;
}
bool division_tool(uint16_t t) { return t == tool_middle_line || t == tool_middle_guide; }
bool one_press_guide(uint16_t t) {
    return (t == tool_perpendicular_guide || t == tool_angled_guide) && endless_mode();
}
bool circle_tool(uint16_t t) {
    return t == tool_tangent_to_circle || t == tool_tangent_to_two_circles || t == tool_tangent_arc ||
           t == tool_concentric;
}
bool picks_line_first(uint16_t t) {
    return perpendicular_tool(t) || angled_tool(t) || parallel_tool(t) || t == tool_parallelogram ||
           t == tool_angle_bisector;
}

double field_value(const char* name, double fallback) {
    if (Fenster)
        if (auto* field = Fenster->findChild<TFSpinEdit*>(name)) return field->Value();
    return fallback;
}

double set_angle() {
    return tool() == tool_construct_angle ? field_value("FSpinEdit6", settings.construction_angle)
                                          : field_value("FSpinEdit1", settings.guide_line_angle);
}
double division_ratio() {
    return tool() == tool_middle_line ? field_value("FSpinEdit7", settings.construction_division)
                                      : field_value("FSpinEdit2", settings.guide_line_division);
}
// An angle along the reference line gives no crossing with it.
bool angle_usable(double angle) { return std::isfinite(angle) && std::fmod(std::fabs(angle), 180.0) != 0; }

// ---- geometry on the reference line (drawing units)

TPointD foot_on_reference(TPointD p) {
    TPointD f;
    project_point_on_line(work.ref1.x, work.ref1.y, work.ref2.x, work.ref2.y, p.x, p.y, f.x, f.y);
    return f;
}

// Where the line through p at the set angle to the reference line meets it.
std::optional<TPointD> angled_foot(TPointD p) {
    const double a = theta(work.ref1, work.ref2) + set_angle();
    const TPointD q = p + 100.0 * direction(a);
    TPointD x;
    if (!intersect_lines(work.ref1.x, work.ref1.y, work.ref2.x, work.ref2.y, p.x, p.y, q.x, q.y, x.x, x.y))
        return std::nullopt;
    return x;
}

// Point 2 (view) moved parallel to the reference line until its
// perpendicular or angled projection falls on the foot.
TPointD constrained_point2(TPointD at) {
    const uint16_t t = tool();
    if (!perpendicular_tool(t) && !angled_tool(t)) return at;
    const TPointD p = view().drawing(at);
    std::optional<TPointD> projected;
    if (perpendicular_tool(t))
        projected = foot_on_reference(p);
    else
        projected = angled_foot(p);
    if (!projected) return at;
    return view().guarded().pixel(p - (*projected - work.foot));
}

// The parallel copy of the reference segment through p; sets the offsets.
std::pair<TPointD, TPointD> parallel_through(TPointD p) {
    const TPointD wp = foot_on_reference(p);
    work.off_a = work.ref1 - wp;
    work.off_b = work.ref2 - wp;
    return {p + work.off_a, p + work.off_b};
}

// A point on the line through `anchor` in direction b (or b + 180, the side
// of `at`), as far from the anchor as `at` is. View pixels or drawing units
// alike: the view only scales and shifts.
TPointD along_direction(TPointD anchor, double b, TPointD at) {
    const double length = distance(anchor, at);
    const double t = theta(anchor, at);
    double dd = b;
    const double diff = std::fabs(t - b);
    if (diff > 90 && diff < 270) dd = b + 180;
    return anchor + length * direction(dd);
}

// The endless line through p in the direction (view), cut at the surface's border.
bool endless_line(TPointD p, double angle, TPointD& a, TPointD& b) {
    const SurfaceSize size = surface_size();
    const double reach = 2.0 * (std::fabs(double(size.width)) + std::fabs(double(size.height))) + 100;
    const TPointD u = direction(angle);
    a = p + reach * u;
    b = p - reach * u;
    return clip_segment_to_rect(a.x, a.y, 0, 0, size.width, size.height, b.x, b.y);
}

// The division point of the segment from point 1 to at (view).
TPointD division_point(TPointD at) {
    const TPointD p1 = point_px(1);
    return p1 + (division_ratio() / 100.0) * (at - p1);
}

// ---- creation

struct NewLine {
    TPointD a, b;  // drawing units
};

enum class LineKind { plain, guide_segment, endless_guide };

// The lines in one undo step, each stamped and drawn; guide lines in the
// guide lines' colour, style and pen 0. Lines of no length are left out.
void create_lines(const std::vector<NewLine>& lines, LineKind kind) {
    const ViewTransform view = current_view().guarded();
    EditScope scope(EditKind::new_objects, false);
    std::vector<int32_t> made;
    {
        NewObjectAttributes look = current_object_attributes();
        if (kind != LineKind::plain) {
            const int guide_kind = std::clamp<int>(settings.guide_line_kind, 1, 5);
            look.line_style = int8_t(guide_kind + (kind == LineKind::endless_guide ? 60 : 50));
            look.pen = 0;
            look.colour = settings.guide_line_colour;
        }
        for (const NewLine& l : lines) {
            if (!(view.pixels(distance(l.a, l.b)) > 1e-9)) continue;
            const int32_t p = add_line_object(look, l.a.x, l.a.y, l.b.x, l.b.y);
            stamp_new_object(p);
            if (p) made.push_back(p);
        }
    }
    if (made.empty()) {
        scope.abandon();
        return;
    }
    for (size_t i = 0; i < made.size(); ++i) element::paint(made[i], i + 1 == made.size());
}

// A line between drawing positions.
void create_drawing_line(TPointD a, TPointD b, LineKind kind = LineKind::plain) { create_lines({{a, b}}, kind); }
// A line between view pixels (points the pointer gave).
void create_line(TPointD a, TPointD b, LineKind kind = LineKind::plain) {
    const ViewTransform v = view();
    create_drawing_line(v.drawing(a), v.drawing(b), kind);
}

// A line of the tool: a guide segment or endless guide line for the guide tools.
LineKind kind_of_result() {
    if (!is_guide_tool(tool())) return LineKind::plain;
    return endless_mode() ? LineKind::endless_guide : LineKind::guide_segment;
}

// ---- bands (each drawn a second time at the same point erases itself)

// The preview shows only while drawn in endless mode; it is erased as it
// was drawn, whatever the mode is now.
void figure_phase1(Canvas& c) {
    if (!work.guide_preview) return;
    c.set_pen_colour(mark_colour(state.display.drawing_colour_choice));
    element::segment(c, work.guide_a, work.guide_b);
}

void figure_phase2(Canvas& c, TPointD at) {
    const uint16_t t = tool();
    if (perpendicular_tool(t) || angled_tool(t)) {
        element::segment(c, at, view().guarded().pixel(work.foot));
    } else if (parallel_tool(t)) {
        const auto [a, b] = parallel_through(view().drawing(at));
        element::segment(c, view().guarded().pixel(a), view().guarded().pixel(b));
    } else if (t == tool_parallelogram) {
        const TPointD p = view().drawing(at), side = work.ref2 - work.ref1;
        element::path(c, {view().guarded().pixel(work.ref1), at, view().guarded().pixel(p + side), view().guarded().pixel(work.ref2)});
    } else if (division_tool(t)) {
        const TPointD p1 = point_px(1);
        element::segment(c, p1, at);
        TPointD a, b;
        if (distance(p1, at) > 0 && endless_line(division_point(at), theta(p1, at) + 90, a, b))
            element::segment(c, a, b);
    } else if (t == tool_tangent_to_circle) {
        const TPointD p = view().drawing(at);
        const auto tangent = compute_tangent_point(work.centre.x, work.centre.y, work.radius1, p.x, p.y, work.first_click);
        if (tangent) element::segment(c, at, view().guarded().pixel(*tangent));
    } else if (t == tool_concentric) {
        const ViewTransform view = current_view().guarded();
        const double r = distance(work.centre, view.drawing(at));
        const TPointD centre = view.pixel(work.centre);
        draw_preview_arc(c, centre.x, centre.y, view.pixels(r), view.pixels(r * work.ratio), work.start, work.end,
                         work.rotation);
    }
}

// The start of the third phase's segment: the angle's vertex or the offset point.
TPointD phase3_start() { return tool() == tool_angle_bisector ? work.vertex : work.offset_point; }
TPointD phase3_anchor() { return view().guarded().pixel(phase3_start()); }
double phase3_direction() { return tool() == tool_angle_bisector ? work.bisector : work.line_direction; }

void draw_band(int phase, TPointD at) {
    TPointD cross = at;
    if (phase == 3) cross = along_direction(phase3_anchor(), phase3_direction(), at);
    const TPointD bisector_start = view().guarded().pixel(work.point3);
    if (phase == 4) cross = along_direction(bisector_start, work.bisector, at);
    xor_crosshair(cross);
    Canvas* c = element::band_canvas();
    if (!c) return;
    switch (phase) {
        case 1: figure_phase1(*c); break;
        case 2: figure_phase2(*c, at); break;
        case 3: element::segment(*c, phase3_anchor(), cross); break;
        case 4: element::segment(*c, bisector_start, cross); break;
        default: break;
    }
    call_hook(overlay_targets.surface_changed);
}

void toggle_band(int phase) {
    if (!(state.view.crosshair_pos == no_point)) draw_band(phase, state.view.crosshair_pos);
}

void band_phase1(TPointD at) { draw_band(1, at); }

// ---- picks

bool pick_reference_line(TPointI at) {
    const int32_t line = picked_line(at);
    if (line == 0) return false;
    double x1, y1, x2, y2;
    if (!get_line_points(line, x1, y1, x2, y2)) return false;
    clip_guide_line_to_view(current_view(), line, x1, y1, x2, y2);
    if (!(std::hypot(x2 - x1, y2 - y1) > 0)) return false;
    state.selection.first_picked_pos = line;
    work.ref1 = {x1, y1};
    work.ref2 = {x2, y2};
    return true;
}

void move_marker_to(TPointD world) {
    draw_reference_point_marker();
    state.tool.last_point = current_view().guarded().absolute(world);
    draw_reference_point_marker();
}

// The endless preview of 803 and 804: the line under the pointer gives the foot.
void update_guide_preview(int32_t x, int32_t y, TPointD at) {
    work.guide_preview = false;
    if (!one_press_guide(tool())) return;
    const uint16_t t = tool();
    if (t == tool_angled_guide && !angle_usable(set_angle())) return;
    state.selection.first_picked_pos = 0;
    work.first_click = view().drawing(at);
    if (!pick_reference_line({x, y})) return;
    state.selection.first_picked_pos = 0;
    work.foot = foot_on_reference(work.first_click);
    move_marker_to(work.foot);
    const double w = t == tool_perpendicular_guide ? 90 : set_angle();
    work.guide_preview = endless_line(view().guarded().pixel(work.foot), theta(work.ref1, work.ref2) + w, work.guide_a, work.guide_b);
}

bool pick_circle(TPointI at) {
    const int32_t arc = picked_arc(at);
    if (arc == 0) return false;
    double cx, cy, rx, ry;
    float s, e, rot;
    if (!get_arc_geometry(arc, cx, cy, rx, ry, s, e, rot)) return false;
    rx = std::fabs(rx);
    ry = std::fabs(ry);
    const uint16_t t = tool();
    if (t == tool_tangent_to_circle || t == tool_concentric) {
        // Near-circles count as circles; ellipses do not.
        if (!(rx > 0) || !(ry > 0) || std::fabs(rx - ry) > 0.1) return false;
    }
    state.selection.first_picked_pos = arc;
    work.centre = {cx, cy};
    work.radius1 = rx;
    work.radius2 = ry;
    work.ratio = rx > 0 ? ry / rx : 1;
    work.start = s;
    work.end = e;
    work.rotation = rot;
    return true;
}

// ---- clicks

void back_to_phase1() {
    set_only_phase(1);
    state.view.crosshair_pos = no_point;
}

void first_click(TPointI at) {
    if (element::hand_off_to_coord_entry(1)) return;
    toggle_band(1);
    state.tool.typed_entry_pending[0] = 0;
    state.selection.first_picked_pos = 0;
    state.selection.second_picked_pos = 0;
    set_only_phase(2);
    state.view.crosshair_pos = no_point;
    element::band_canvas();
    work.first_click = construction_points[1];
    const uint16_t t = tool();
    // The band erased above showed the preview; it goes with this press.
    const bool shown_preview = work.guide_preview;
    work.guide_preview = false;
    work.guide_segment_pick = is_guide_tool(t) && !endless_mode();
    if (one_press_guide(t)) {
        back_to_phase1();
        if (shown_preview) create_line(work.guide_a, work.guide_b, LineKind::endless_guide);
        return;
    }
    bool picked = true;
    if (picks_line_first(t)) {
        picked = (!angled_tool(t) || angle_usable(set_angle())) && pick_reference_line(at);
        if (picked && (perpendicular_tool(t) || angled_tool(t))) {
            work.foot = foot_on_reference(work.first_click);
            move_marker_to(work.foot);
        }
        if (picked && t == tool_angle_bisector) start_blink();
    } else if (circle_tool(t)) {
        picked = pick_circle(at);
        if (picked && (t == tool_tangent_to_two_circles || t == tool_tangent_arc)) start_blink();
    }
    if (!picked) {
        state.selection.first_picked_pos = 0;
        back_to_phase1();
        return;
    }
    cursorclip(true);
}

// 208 and 807: the typed distance (drawing units), 0 for none. With Ctrl
// the number dialog asks for it.
double typed_distance() {
    const bool guide = tool() == tool_parallel_guide_at_distance;
    double& kept = guide ? tool_work.parallel_distance : tool_work.parallel_distance2;
    const double f = state.sheet.display_unit_factor != 0 ? state.sheet.display_unit_factor : 1.0;
    const double s = length_scale() != 0 ? length_scale() : 1.0;
    if (state.tool.ctrl_held && Eingabefenster) {
        state.tool.ctrl_held = 0;
        number_input.number_input_min = -1000 * f * s;
        number_input.number_input_max = 1000 * f * s;
        number_input.number_input_value = kept * f * s;
        Eingabefenster->setWindowTitle(QString::fromUtf8("Abstand paralleler Linien"));
        Eingabefenster->fields = {"Abstand zur Referenzlinie", state.sheet.display_unit_name,
                                  format_general_number(kept * f * s)};
        const double value = Eingabefenster->run();
        kept = value / f / s;
        // The guide bar's fixed distance offers the distance typed last.
        if (kept != 0 && std::isfinite(kept)) tool_work.parallel_distance = kept;
        return kept;
    }
    const double value = field_value(guide ? "FSpinEdit3" : "FSpinEdit5", kept * f * s);
    kept = value / f / s;
    tool_work.number_input_value = value;
    // The guide bar's field at 0: the press would make nothing without a word.
    if (guide && value == 0)
        show_message("Der Abstand zur Referenzlinie ist 0: Es wird keine Hilfslinie erzeugt.", MessageKind::Information);
    return kept;
}

// Point 2 moved to the typed distance from the reference line, on the
// pointer's side (the other side for a negative distance). False for 0.
bool move_to_typed_distance(TPointD& p) {
    const double length = typed_distance();
    if (length == 0 || !std::isfinite(length)) return false;
    const TPointD wp = foot_on_reference(p);
    double t = theta(wp, p);
    if (!(distance(wp, p) > 0)) t = theta(work.ref1, work.ref2) + 90;
    p = wp + length * direction(t);
    return true;
}

void parallel_second_click(TPointD p) {
    const uint16_t t = tool();
    if ((t == tool_parallel_at_distance || t == tool_parallel_guide_at_distance) && !move_to_typed_distance(p)) return;
    if ((t == tool_parallel_guide || t == tool_parallel_guide_at_distance) && !endless_mode()) {
        // Guide segment: the offset point is fixed, press 3 gives its length.
        work.offset_point = p;
        work.line_direction = theta(work.ref1, work.ref2);
        set_only_phase(3);
        return;
    }
    const auto [a, b] = parallel_through(p);
    create_drawing_line(a, b, kind_of_result());
}

void bisector_second_click(TPointI at) {
    const int32_t second = picked_line(at);
    state.selection.second_picked_pos = second;
    double a1x, a1y, b1x, b1y, a2x, a2y, b2x, b2y;
    TPointD x;
    const bool found = second != 0 && second != state.selection.first_picked_pos &&
                       get_line_points(state.selection.first_picked_pos, a1x, a1y, b1x, b1y) &&
                       get_line_points(second, a2x, a2y, b2x, b2y) &&
                       intersect_lines(a1x, a1y, b1x, b1y, a2x, a2y, b2x, b2y, x.x, x.y);
    if (!found) {
        stop_blink();
        state.selection.second_picked_pos = 0;
        return;
    }
    work.vertex = x;
    TPointD f1, f2;
    const TPointD c1 = work.first_click, c2 = construction_points[2];
    project_point_on_line(a1x, a1y, b1x, b1y, c1.x, c1.y, f1.x, f1.y);
    project_point_on_line(a2x, a2y, b2x, b2y, c2.x, c2.y, f2.x, f2.y);
    double a1 = theta(x, f1), a2 = theta(x, f2);
    if (a1 > 180 && a2 < 180) a2 += 360;
    work.bisector = (a1 + a2) / 2;
    set_only_phase(3);
}

void two_circle_second_click(TPointI at) {
    stop_blink();
    TwoObjectPick pick;
    pick.first = state.selection.first_picked_pos;
    pick.second = picked_arc(at);
    pick.first_click = work.first_click;
    pick.second_click = view().drawing({double(at.x), double(at.y)});
    state.selection.second_picked_pos = pick.second;
    if (pick.second == 0 || pick.second == pick.first) return;
    if (tool() == tool_tangent_to_two_circles)
        add_tangent_line_to_circles(pick, state.attributes.current_colour);
    else
        add_tangent_arc_to_circles(pick, state.attributes.current_colour);
}

void concentric_second_click(TPointD p) {
    const double r = distance(work.centre, p);
    if (!(r > 0)) return;
    EditScope scope(EditKind::new_objects, false);
    const int32_t arc = add_arc_object(current_object_attributes(), work.centre.x, work.centre.y, r, r, work.start,
                                       work.end, work.rotation);
    if (arc == 0) {
        scope.abandon();
        return;
    }
    stamp_new_object(arc);
    element::paint(arc, true);
}

void tangent_second_click(TPointD p) {
    const auto tangent = compute_tangent_point(work.centre.x, work.centre.y, work.radius1, p.x, p.y, work.first_click);
    // A point on or inside the circle has no tangent.
    if (tangent) create_drawing_line(p, *tangent);
}

void second_click(TPointI at) {
    // With the coordinate-entry panel shown the point waits for its OK, and the band stays.
    if (element::hand_off_to_coord_entry(2)) return;
    toggle_band(2);
    state.tool.typed_entry_pending[1] = 0;
    back_to_phase1();
    const uint16_t t = tool();
    // A replayed point is put on its constraint here; a tracked one is there already.
    set_point_px(2, constrained_point2(point_px(2)));
    const TPointD p2 = point_px(2), p = construction_points[2];
    if (perpendicular_tool(t) || angled_tool(t)) {
        // The angled guide line has a second press only as a segment.
        create_drawing_line(p, work.foot, t == tool_angled_guide ? LineKind::guide_segment : kind_of_result());
        if (t == tool_construct_211) state.tool.tool_state = tool_middle_line;
        if (t == tool_guide_808) state.tool.tool_state = tool_middle_guide;
    } else if (parallel_tool(t)) {
        parallel_second_click(p);
    } else if (t == tool_parallelogram) {
        const TPointD side = work.ref2 - work.ref1;
        create_lines({{work.ref1, p}, {p, p + side}, {p + side, work.ref2}}, LineKind::plain);
    } else if (division_tool(t)) {
        const TPointD p1 = point_px(1);
        if (distance(p1, p2) > 0) {
            const TPointD dp = division_point(p2);
            TPointD a, b;
            if (t == tool_middle_guide && endless_mode()) {
                if (endless_line(dp, theta(p1, p2) + 90, a, b)) create_line(a, b, LineKind::endless_guide);
            } else {
                work.foot = view().drawing(dp);
                work.ref1 = view().drawing(p1);
                work.ref2 = view().drawing(p2);
                state.tool.tool_state = t == tool_middle_line ? tool_construct_211 : tool_guide_808;
                set_only_phase(2);
            }
        }
    } else if (t == tool_angle_bisector) {
        bisector_second_click(at);
    } else if (t == tool_tangent_to_circle) {
        tangent_second_click(p);
    } else if (t == tool_tangent_to_two_circles || t == tool_tangent_arc) {
        two_circle_second_click(at);
    } else if (t == tool_concentric) {
        concentric_second_click(p);
    }
    state.view.crosshair_pos = no_point;
    element::band_canvas();
    if (current_phase() == 1) cursorclip(false);
}

void third_click() {
    if (element::hand_off_to_coord_entry(3)) return;
    toggle_band(3);
    state.tool.typed_entry_pending[2] = 0;
    const TPointD start = phase3_start();
    const TPointD end = along_direction(start, phase3_direction(), construction_points[3]);
    state.view.crosshair_pos = no_point;
    if (tool() == tool_angle_bisector) {
        work.point3 = end;
        construction_points[3] = end;
        set_only_phase(4);
        return;
    }
    back_to_phase1();
    cursorclip(false);
    create_drawing_line(start, end, LineKind::guide_segment);
}

void fourth_click() {
    if (element::hand_off_to_coord_entry(4)) return;
    toggle_band(4);
    state.tool.typed_entry_pending[3] = 0;
    back_to_phase1();
    stop_blink();
    const TPointD end = along_direction(work.point3, work.bisector, construction_points[4]);
    construction_points[4] = end;
    cursorclip(false);
    create_drawing_line(work.point3, end);
}

// ---- tracking

TPointD track_phase1(const ToolInput& in) {
    const Phase1Track t = track_crosshair_phase1(in, band_phase1, update_guide_preview);
    if (!t.shown) work.guide_preview = false;
    return t.at;
}

void track_later(int phase, const ToolInput& in) {
    TPointD p = element::snapped_point(in);
    if (phase == 2) p = constrained_point2(p);
    set_point_px(phase, p);
    p = point_px(phase);
    toggle_band(phase);
    draw_band(phase, p);
    koordinaten();
    state.view.crosshair_pos = p;
}

// The typed length of 200 and 209: point 2 that far from the foot along
// the perpendicular or the angled line (the other way for a negative length).
void typed_length_along_construction(int phase, bool) {
    if (phase != 2) return;
    const double turn = tool() == tool_construct_angle ? set_angle() : 90;
    const double a = theta(work.ref1, work.ref2) + turn;
    set_construction_point(2, view().guarded().pixel(work.foot + coord_entry_typed.length * direction(a)));
}

// The division perpendicular waits for its segment again.
void leave_division_state() {
    if (state.tool.tool_state == tool_construct_211) state.tool.tool_state = tool_middle_line;
    if (state.tool.tool_state == tool_guide_808) state.tool.tool_state = tool_middle_guide;
}

}  // namespace

void ConstructFamily::press(int phase, const ToolInput& in) {
    if (phase >= 1 && phase <= 4) construction_points[phase] = in.at;
    switch (phase) {
        case 1: first_click(pick_pixel(in)); break;
        case 2: second_click(pick_pixel(in)); break;
        case 3: third_click(); break;
        case 4: fourth_click(); break;
        default: break;
    }
}

std::optional<TPointD> ConstructFamily::track(int phase, const ToolInput& in) {
    if (phase == 1) {
        // A return to phase 1 that left a later flag set is made whole here.
        set_only_phase(1);
        leave_division_state();
        return track_phase1(in);
    }
    if (phase >= 2 && phase <= 4) track_later(phase, in);
    // The point is kept in the construction's points, where the press finds it.
    return std::nullopt;
}

TToolPoints* ConstructFamily::points() { return &construction_points; }

void ConstructFamily::end() {
    const int phase = current_phase();
    if (phase >= 1 && phase <= 4) toggle_band(phase);
    back_to_phase1();
    cursorclip(false);
    stop_blink();
    leave_division_state();
    work.guide_preview = false;
    work.guide_segment_pick = false;
}

void ConstructFamily::clear() {
    const int phase = current_phase();
    if (phase >= 1 && phase <= 4) toggle_band(phase);
    state.view.crosshair_pos = no_point;
    leave_division_state();
    work.guide_preview = false;
}

namespace {

// What the status line measures point 2 from (view pixels): the tangent
// point of 202, for the others the foot of point 2 on the reference line.
std::optional<TPointD> measure_base() {
    const TPointD p = construction_points[2];
    if (tool() != tool_tangent_to_circle) return view().guarded().pixel(foot_on_reference(p));
    const auto tangent = compute_tangent_point(work.centre.x, work.centre.y, work.radius1, p.x, p.y, work.first_click);
    if (!tangent) return std::nullopt;
    return view().guarded().pixel(*tangent);
}

double measured_length() {
    const std::optional<TPointD> base = measure_base();
    return base ? distance(*base, point_px(2)) : 0.0;
}

// The length from the reference line ("Länge: ", "Abstand: ") while point 2
// is tracked; the tangent also shows its angle.
void construct_measures(int phase) {
    const uint16_t t = tool();
    if (phase != 2) {
        standard_status_measures(phase);
        return;
    }
    const bool distance_from_line = t == tool_parallel || t == tool_parallelogram || t == tool_parallel_guide;
    set_status_field(3, distance_from_line ? status_distance_label() : status_length_label(),
                     status_view_length(measured_length()));
    if (t == tool_tangent_to_circle)
        if (const std::optional<TPointD> base = measure_base())
            set_status_field(4, status_angle_label(),
                             status_angle(compute_user_line_angle(base->x, base->y, point_px(2).x,
                                                                  point_px(2).y, line_angle_stretch())));
}

}  // namespace

void register_construct_coord_entries() {
    register_standard_coord_entries(tool_perpendicular, tool_angle_bisector);
    register_standard_coord_entries(tool_perpendicular_guide, tool_guide_808);
    for (const uint16_t t : {tool_perpendicular, tool_parallel, tool_tangent_to_circle, tool_parallelogram,
                             tool_construct_211, tool_parallel_guide, tool_guide_808}) {
        CoordEntryRow row = standard_coord_entry_row(t);
        row.measures = construct_measures;
        // The panel shows the length from the line as the point a click would give.
        if (t == tool_perpendicular || t == tool_parallel || t == tool_parallel_guide)
            row.fill_fields = [](int phase, std::string& x_text, std::string& y_text) {
                if (phase != 2) return false;
                x_text = status_view_length(measured_length(), false);
                y_text.clear();
                return true;
            };
        // A typed length: point 2 lies that far from the foot along the
        // perpendicular (the other way for a negative length).
        if (t == tool_perpendicular) row.prepare = typed_length_along_construction;
        register_coord_entry(t, t, std::move(row));
    }
    CoordEntryRow angled = standard_coord_entry_row(tool_construct_angle);
    angled.prepare = typed_length_along_construction;
    register_coord_entry(tool_construct_angle, tool_construct_angle, std::move(angled));
    // A typed radius for the concentric copy (drawing units).
    CoordEntryRow concentric = standard_coord_entry_row(tool_concentric);
    concentric.prepare = [](int phase, bool) {
        if (phase == 2) set_construction_at(2, work.centre + TPointD{element_work().radius_x, 0});
    };
    register_coord_entry(tool_concentric, tool_concentric, std::move(concentric));
}

ConstructFamily& construct_family() {
    static ConstructFamily family;
    return family;
}

}  // namespace zk
