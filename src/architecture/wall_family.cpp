/*
 * Runs the interactive drawing of walls, niches, doors and windows as a two-click construction.
 * WallFamily takes the dispatcher's points, keeps them in wall_points and passes them to
 * wall_press and wall_track, which share the working values in wall_tool. The first click stores
 * the start point or picks a wall, moves show a preview band, and the second click writes objects
 * to the store. The band is removed by drawing it a second time, so it has to be erased before the
 * values or the view marks it depends on are changed. Openings are computed from the two faces of
 * the picked wall and the unit normal between them.
 */
#include "architecture/wall_family.h"

#include <algorithm>
#include <cmath>
#include <string>

#include <QComboBox>
#include <QRadioButton>

#include "annotation/dimension_numbers.h"
#include "architecture/wall_merge.h"
#include "architecture/wall_objects.h"
#include "mainwindow/fenster.h"
#include "mainwindow/tool_work.h"
#include "mainwindow/window_calls.h"
#include "model/edits/edit_scope.h"
#include "model/selection/searches.h"
#include "model/selection/selection.h"
#include "model/settings/settings.h"
#include "model/state/services.h"
#include "model/state/state.h"
#include "model/state/tool_numbers.h"
#include "model/store/accessors.h"
#include "model/store/attributes.h"
#include "model/store/object_store.h"
#include "platform/canvas.h"
#include "render/overlays.h"
#include "tools/element/element_common.h"
#include "tools/snapping/snap_engine.h"

namespace zk::arch {

WallToolState wall_tool;

namespace {

// Points 1 and 2 of the running wall or opening, drawing units: where the
// status line measures them.
TToolPoints wall_points;

// Stands for "no crosshair": draw skips a cross with a negative coordinate, and erase_band takes
// this value in the view as a sign that the band is already gone from the surface.
constexpr TPointD no_point{-1, -1};
constexpr TColor white = 0xFFFFFF;

uint16_t tool() { return state.tool.tool_state; }
bool is_wall_tool() { return tool() == tool_single_wall || tool() == tool_wall_chain; }
bool is_opening_tool() { return tool() == tool_niche || tool() == tool_door || tool() == tool_window; }

// ---- the panel

std::string trimmed(std::string s) {
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.pop_back();
    size_t i = 0;
    while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
    return s.substr(i);
}

// A positive number from the text, else the fallback, which the box shows.
double read_panel(std::string& text, const char* box, double fallback, const char* fallback_text) {
    // Text that cannot be parsed ends as 0 and so takes the same path as zero, negative and
    // non-finite numbers: the fallback is used.
    double v = 0;
    try {
        v = parse_float_either_separator(trimmed(text));
    } catch (...) {
        v = 0;
    }
    if (std::isfinite(v) && v > 0) return v;
    if (Fenster)
        if (auto* c = Fenster->findChild<QComboBox*>(box)) c->setEditText(QString::fromUtf8(fallback_text));
    // text refers to the settings string itself, so the fallback replaces the bad entry there too.
    // The box shows "36,5" while the setting holds "36.5".
    text = fallback_text;
    for (char& ch : text)
        if (ch == ',') ch = '.';
    return fallback;
}

// The current layer's scale comes first, then the sheet's, then 1. The result is not 0, which
// panel_length and place_opening need because they divide by it.
double layer_scale() {
    const uint8_t l = state.layers.current_layer;
    const double s = l < state.layers.layer_scales.size() ? state.layers.layer_scales[l] : 0;
    return s != 0 ? s : (state.sheet.drawing_scale != 0 ? state.sheet.drawing_scale : 1);
}

// The first click reads both opening widths whatever the tool. Moves reread just the value of the
// active tool, so a change on the panel shows in the band at the next move. Walls keep half the
// thickness, since that is what wall_faces_of takes.
void read_panel_for_tool(bool first_click) {
    WallToolState& w = wall_tool;
    if (first_click || tool() == tool_window) w.window_width = panel_length(read_window_width_cm());
    if (first_click || tool() == tool_door) w.door_width = panel_length(read_door_width_cm());
    if (is_wall_tool()) w.half_thickness = panel_length(read_wall_thickness_cm()) / 2;
}

// ---- the band

void draw(const WallBand& b) {
    if (b.cross.x >= 0 && b.cross.y >= 0) element::xor_crosshair(b.cross);
    Canvas* c = element::band_canvas();
    if (!c) return;
    for (const auto& p : b.paths) element::path(*c, p);
    call_hook(overlay_targets.surface_changed);
}

// Leaves an empty band whose shown flag is false, so calling it again draws nothing. That lets
// press, track, end and clear all call it without asking first.
void erase_band() {
    // A full redraw in between took the band with it and forgot the crosshair.
    if (wall_tool.band.shown && !(state.view.crosshair_pos == no_point)) draw(wall_tool.band);
    wall_tool.band = WallBand{};
    state.view.crosshair_pos = no_point;
}

// The old band has to go first, while its points are still held. The new paths are rounded before
// they are stored, so the later erase repeats the same pixels.
void show_band(WallBand b) {
    erase_band();
    b.shown = true;
    for (auto& path : b.paths)
        for (TPointD& p : path) p = {double(element::px(p.x)), double(element::px(p.y))};
    wall_tool.band = std::move(b);
    draw(wall_tool.band);
    state.view.crosshair_pos = wall_tool.band.cross;
}

// ---- openings

TPointD along_face(const WallToolState& w) {
    // The normal turned by a quarter: (0, 1) gives (-1, 0). Swapping the faces of a door flips the
    // normal and with it this direction.
    const TPointD v = w.normal;
    return {-v.y, v.x};
}

// The placement rule: the opening F .. F + W s stays on the face.
TPointD place_on_face(TPointD f, TPointD s, double width, const Segment& face) {
    // s is the unit direction in which the opening extends from f, along the face or against it.
    // On a face from 0 to 1000 with width 200 and s towards b, f at 900 would end at 1100, so f
    // moves back to 800. With s towards a, f at 100 would end at -100, so f moves to 200.
    const TPointD d = face.b - face.a;
    const double len = length(d);
    // A face without length has no direction to measure along, and dividing by its length would
    // fail, so f stays as it is.
    if (!(len > 0)) return f;
    const TPointD e = (1.0 / len) * d;
    const auto at = [&](TPointD p) { return dot(p - face.a, e); };
    const double toward_e2 = dot(s, e);
    if (toward_e2 < 0 && at(f + width * s) < 0) f = face.a - width * s;
    else if (toward_e2 >= 0 && at(f) < 0) f = face.a;
    if (toward_e2 > 0 && at(f + width * s) > len) f = face.b - width * s;
    else if (toward_e2 <= 0 && at(f) > len) f = face.b;
    return f;
}

double line_distance(const Segment& s, TPointD p) { return distance(p, foot_on_line(s.a, s.b, p)); }

// The thickness is the perpendicular distance from the near face's start to the line of the far
// face. With the near face at y = 7.3 and the far one at y = 0, the thickness is 7.3 and the
// normal (0, 1). Coinciding faces get a stand-by normal and thickness 0, which pick_wall_face
// rejects.
void measure_faces(WallToolState& w) {
    const TPointD f0 = foot_on_line(w.far_face.a, w.far_face.b, w.near_face.a);
    const TPointD v = w.near_face.a - f0;
    w.wall_thickness = length(v);
    w.normal = w.wall_thickness > 0 ? (1.0 / w.wall_thickness) * v : TPointD{0, 1};
    // The far face with exactly the near face's extent.
    w.far_face = {w.near_face.a - w.wall_thickness * w.normal, w.near_face.b - w.wall_thickness * w.normal};
}

// The door opens to the side of the wall where the cursor is.
void door_face_towards(TPointD cursor) {
    WallToolState& w = wall_tool;
    // On a tie the faces stay as they are, so a cursor on the wall's centre line does not make the
    // door flip.
    if (line_distance(w.near_face, cursor) > line_distance(w.far_face, cursor)) {
        std::swap(w.near_face, w.far_face);
        // The normal has to turn together with the swap, because the opening code reaches the far
        // side as near point minus thickness times normal.
        w.normal = -1.0 * w.normal;
    }
}

// How far a cover must reach beyond a face to hide the wall line there: half the pen's width plus
// a small margin taken from the view. A stored width of 5000 is 0.5 mm and adds 0.25.
double pen_overhang(uint8_t pen, const ViewTransform& view) {
    const double width_mm = pen < state.sheet.pen_widths.size() ? double(state.sheet.pen_widths[pen]) / 10000 : 0;
    return width_mm * 0.5 + view.units(2);
}

struct OpeningFigure {
    std::vector<std::vector<TPointD>> paths;  // drawing units
};

// Gives the outline for the band, with the same placement calls as place_opening, so the preview
// and the built opening agree. Change the two together.
OpeningFigure opening_figure(TPointD cursor) {
    const WallToolState& w = wall_tool;
    const TPointD u = along_face(w), v = w.normal;
    const double t = w.wall_thickness;
    OpeningFigure fig;
    if (tool() == tool_door) {
        const TPointD s = tool_work.door_hinge_right ? -1.0 * u : u;
        const TPointD f = place_on_face(foot_on_line(w.near_face.a, w.near_face.b, cursor), s, w.door_width, w.near_face);
        const double wd = w.door_width;
        // The last stroke runs from the far corner through f to the end of the open leaf, so it
        // draws the jamb and the leaf in one line.
        fig.paths.push_back({f, f + wd * s, f + wd * s - t * v, f - t * v, f + wd * v});
    } else if (tool() == tool_window) {
        const TPointD f = place_on_face(foot_on_line(w.near_face.a, w.near_face.b, cursor), u, w.window_width, w.near_face);
        const double wd = w.window_width;
        fig.paths.push_back({f, f + wd * u, f + wd * u - t * v, f - t * v, f});
        fig.paths.push_back({f + wd * u - (t / 2) * v, f - (t / 2) * v});
    } else {
        const TPointD f = foot_on_line(w.near_face.a, w.near_face.b, w.first);
        const TPointD g = foot_on_line(w.near_face.a, w.near_face.b, cursor);
        // The depth follows the cursor's distance from the face but ends at the far face: in a
        // wall 7.3 thick, 3 stays 3 and 9 becomes 7.3.
        const double d = std::min(distance(cursor, g), t);
        fig.paths.push_back({g, f, f - d * v, g - d * v, g});
    }
    return fig;
}

// ---- building

TLineData line_look(TColor colour, uint8_t pen, int8_t style) {
    TLineData d;
    d.colour = colour;
    d.pen = pen;
    // Styles below 1 are raised to 1, as in put_cover, where the sign of the style is used as
    // well.
    d.line_style = std::max<int8_t>(style, 1);
    d.layer = state.layers.current_layer;
    d.sub_layer = state.layers.current_sub_layer;
    return d;
}

int32_t put_segment(TPointD a, TPointD b, const TLineData& look) {
    TLineData d = look;
    d.x1 = a.x, d.y1 = a.y, d.x2 = b.x, d.y2 = b.y;
    return put_line(kind_line, d);
}

// Puts a white, borderless polygon over the wall. Its style is stored negated and is at least 1 in
// size, so 0 becomes -1 and 3 becomes -3. The callers put it before the opening's own lines, which
// then follow it in the store.
void put_cover(const std::vector<TPointD>& pts, int8_t style, uint8_t pen) {
    Tpolygondaten poly;
    set_polygon_points(poly, pts);
    poly.colour = white;
    poly.line_style = int8_t(-std::max<int8_t>(style, 1));
    poly.pen = pen;
    poly.layer = state.layers.current_layer;
    poly.sub_layer = state.layers.current_sub_layer;
    poly.border = 0;
    poly.border_colour = 0;
    put_polygon(poly);
}

// "schraffiert" on the panel; the settings' value without a window.
bool hatched_walls() {
    if (Fenster)
        if (auto* b = Fenster->findChild<QRadioButton*>("RadioButton6")) return b->isChecked();
    return settings.architecture.hatched;
}

void redraw() {
    if (Fenster) Fenster->Figurzeichnen();
    else redraw_main_window();
}

void show_pick_hint() {
    wall_tool.pick_hint_shown = true;
    show_main_status_text(wall_pick_hint);
}

// The status line goes back to what it shows while the pointer moves.
void drop_pick_hint() {
    // Without this check, ending a tool would wipe a status text that does not come from the pick
    // hint.
    if (!wall_tool.pick_hint_shown) return;
    wall_tool.pick_hint_shown = false;
    show_main_status_text("");
}

}  // namespace

double read_wall_thickness_cm() { return read_panel(settings.architecture.wall_thickness, "ComboBox14", 36.5, "36,5"); }
double read_door_width_cm() { return read_panel(settings.architecture.door_width, "ComboBox16", 101, "101"); }
double read_window_width_cm() { return read_panel(settings.architecture.window_width, "ComboBox17", 126, "126"); }
// Centimetres become millimetres and are divided by the scale: 36.5 cm at a scale of 50 gives 365
// / 50 = 7.3 drawing units.
double panel_length(double cm) { return cm * 10 / layer_scale(); }

int32_t build_wall(TPointD p1, TPointD p2, double half_thickness, WallSide side, bool hatched) {
    // Two clicks on the same point build nothing. Leaving here, before the scope is opened, keeps
    // the selection and the undo steps untouched.
    if (p1 == p2) return 0;
    deselect_all();
    EditScope scope(EditKind::new_objects, false);
    const int32_t start = build_wall_group(wall_faces_of(p1, p2, half_thickness, side), current_wall_attributes(hatched));
    // Merging happens while the scope is still open, so the new wall and the changed outlines are
    // undone together.
    merge_layer_walls(state.layers.current_layer);
    return start;
}

// Looks for an outline line and its opposite at the given point, rounded to pixels. wall_tool is
// written after both lines have been read, so a miss leaves the earlier pick in place. The result
// is false as well when the two lines coincide.
bool pick_wall_face(TPointD at, const ViewTransform& view) {
    WallToolState& w = wall_tool;
    int32_t opposite = 0, hit = 0;
    deselect_all();
    find_wall_line_pair(view, round_i32(view.pixel_x(at.x)), round_i32(view.pixel_y(at.y)), opposite, hit);
    if (hit == 0 || opposite == 0) return false;
    Segment n, f;
    if (!get_line_points(hit, n.a.x, n.a.y, n.b.x, n.b.y) || !get_line_points(opposite, f.a.x, f.a.y, f.b.x, f.b.y))
        return false;
    w.near_face = n;
    w.far_face = f;
    w.picked_line = hit;
    measure_faces(w);
    return w.wall_thickness > 0;
}

int32_t place_opening(TPointD cursor, const ViewTransform& view) {
    WallToolState& w = wall_tool;
    // The line was picked at the first click, so its number is checked against the store again
    // before its attributes are read.
    if (w.picked_line < 1 || w.picked_line > store.object_count) return 0;
    if (tool() == tool_door) door_face_towards(cursor);
    const TPointD u = along_face(w), v = w.normal;
    const double t = w.wall_thickness;
    const int32_t picked = w.picked_line;
    // The jambs take the look of the picked wall, while the leaf, arc and panes take the current
    // attributes.
    TColor wall_colour = 0;
    get_object_colour(picked, wall_colour);
    const uint8_t wall_pen = get_object_pen(picked);
    const int8_t wall_style = get_object_line_style(picked);
    const TColor colour = state.attributes.current_colour;
    const uint8_t pen = state.attributes.current_pen;
    const int8_t style = state.attributes.current_line_style;
    const double scale = layer_scale();
    deselect_all();
    EditScope scope(EditKind::new_objects, false);
    std::vector<TPointD> corners;
    const char* name = "Mauerdurchbruch";
    // The members are made first at the end of the store, then the group's
    // start goes in front of them with their box.
    const int32_t before = store.object_count;
    if (tool() == tool_door) {
        name = "Tür";
        const double wd = w.door_width;
        // The hinge sits at a. A right hinge reverses the direction, so the opening extends from a
        // to the other side.
        const TPointD s = tool_work.door_hinge_right ? -1.0 * u : u;
        const TPointD a = place_on_face(foot_on_line(w.near_face.a, w.near_face.b, cursor), s, wd, w.near_face);
        const TPointD b = a + wd * s, c = b - t * v, d = a - t * v, l = a + wd * v;
        const double k = pen_overhang(wall_pen, view);
        // The cover reaches k beyond both faces, so the wall's outline disappears across the
        // opening. The jambs are drawn anew afterwards.
        put_cover({a + k * v, b + k * v, c - k * v, d - k * v, a + k * v}, 1, pen);
        put_segment(b, c, line_look(wall_colour, wall_pen, 1));
        put_segment(d, a, line_look(wall_colour, wall_pen, 1));
        put_segment(a, l, line_look(colour, pen, style));
        double alpha = screen_angle(a, b), beta = screen_angle(a, l);
        double from = alpha, to = beta;
        if (tool_work.door_hinge_right) from = beta, to = alpha;
        // The arc's end must not lie below its start: from 270 to 0 becomes 270 to 360. A right
        // hinge has exchanged the two angles before, because the leaf then lies on the other side
        // of the swing.
        if (to < from) to += 360;
        tbogendaten arc;
        arc.centre_x = a.x, arc.centre_y = a.y;
        arc.radius_x = arc.radius_y = wd;
        arc.start_angle = float(from), arc.end_angle = float(to);
        arc.colour = colour;
        arc.pen = 0;
        arc.line_style = std::max<int8_t>(style, 1);
        arc.layer = state.layers.current_layer;
        arc.sub_layer = state.layers.current_sub_layer;
        put_arc(arc);
        // The leaf's end and the outer corner of the swing are included so that the group's box
        // encloses the arc too, not just the hole in the wall.
        corners = {a, b, c, d, l, a + wd * s + wd * v};
    } else if (tool() == tool_window) {
        name = "Fenster";
        const double wd = w.window_width;
        const TPointD a = place_on_face(foot_on_line(w.near_face.a, w.near_face.b, cursor), u, wd, w.near_face);
        const TPointD b = a + wd * u, c = b - t * v, d = a - t * v;
        // At a scale of 50 the pane depth is 100 / 50 = 2 and the inset 2.4. A wall thinner than
        // twice the pane depth limits it: thickness 3 gives 1.5.
        const double pane = std::min(t / 2, 100 / scale), inset = 120 / scale;
        const double k = pen_overhang(wall_pen, view);
        put_cover({a + k * v, b + k * v, c - k * v, d - k * v, a + k * v}, style, pen);
        const TLineData look = line_look(colour, pen, style);
        put_segment(a, b, look);
        put_segment(c, d, look);
        const double near_pane = t / 2 - pane / 2, far_pane = t / 2 + pane / 2;
        put_segment(a - near_pane * v, b - near_pane * v, look);
        put_segment(a - far_pane * v, b - far_pane * v, look);
        put_segment(a - near_pane * v + inset * u, a - far_pane * v + inset * u, look);
        put_segment(b - near_pane * v - inset * u, b - far_pane * v - inset * u, look);
        put_segment(b, c, line_look(wall_colour, wall_pen, style));
        put_segment(d, a, line_look(wall_colour, wall_pen, style));
        corners = {a, b, c, d};
    } else {
        const TPointD f = foot_on_line(w.near_face.a, w.near_face.b, w.first);
        const TPointD g = foot_on_line(w.near_face.a, w.near_face.b, cursor);
        const double depth = std::min(distance(cursor, g), t);
        const TPointD a = g, b = f, c = f - depth * v, d = g - depth * v;
        const double k = pen_overhang(pen, view);
        // When the depth reaches the far face, the cover extends beyond that face as well to hide
        // its line. Otherwise it ends at the bottom of the recess and leaves the wall behind it
        // alone.
        const bool through = depth >= t;
        put_cover({a + k * v, b + k * v, through ? c - k * v : c, through ? d - k * v : d, a + k * v}, style, pen);
        // In this mode the front edge stays visible as a line in the current colour, and so does
        // the back edge of a full-depth opening. In the other modes the front gets no line and a
        // full-depth back edge is drawn in white.
        const bool niche = tool_work.niche_mode == 1;
        if (niche) put_segment(a, b, line_look(colour, pen, wall_style));
        if (through)
            put_segment(c, d, niche ? line_look(colour, pen, wall_style) : line_look(white, wall_pen, wall_style));
        else
            put_segment(c, d, line_look(wall_colour, wall_pen, wall_style));
        put_segment(b, c, line_look(wall_colour, wall_pen, wall_style));
        put_segment(d, a, line_look(wall_colour, wall_pen, wall_style));
        corners = {a, b, c, d};
    }
    int32_t start = 0;
    {
        // The block ends the insert position before put_group_end runs, so the start lands in
        // front of the members and the end behind them.
        InsertAt at(before);
        start = put_group_start(name, state.layers.current_layer, state.layers.current_sub_layer, box_of(corners));
    }
    put_group_end();
    return start;
}

// Phase 1 starts a construction and phase 2 finishes it; other phases do nothing. The band is
// erased at the start of both, before the tool values change.
void wall_press(int phase, TPointD at, TPointD cursor, ShiftState modifiers, const ViewTransform& view) {
    (void)modifiers;
    WallToolState& w = wall_tool;
    if (phase == 1) {
        erase_band();
        set_only_phase(2);
        read_panel_for_tool(true);
        if (is_opening_tool()) {
            w.first = at;
            if (!pick_wall_face(cursor, view)) {
                // A miss returns the tool to phase 1, so the next click tries to pick again. The
                // cursor has not been clipped yet at this point.
                set_only_phase(1);
                show_pick_hint();
                return;
            }
            drop_pick_hint();
            if (tool() == tool_door) door_face_towards(at);
        } else {
            w.first = at;
        }
        cursorclip(true);
        return;
    }
    if (phase != 2) return;
    erase_band();
    cursorclip(false);
    if (is_wall_tool()) {
        const TPointD p1 = w.first;
        const int32_t built = build_wall(p1, at, w.half_thickness, w.side, hatched_walls());
        if (tool() == tool_wall_chain) {
            set_only_phase(2);
            // In a chain the end of this wall is the start of the next. If nothing was built, as
            // with a repeated click on one point, the old start stays valid.
            if (built) w.first = at;
            cursorclip(true);
        } else {
            set_only_phase(1);
        }
        deselect_all();
        redraw();
        return;
    }
    set_only_phase(1);
    if (is_opening_tool()) {
        place_opening(at, view);
        deselect_all();
        redraw();
    }
}

void wall_track(int phase, TPointD at, TPointD cursor, ShiftState modifiers, const ViewTransform& view) {
    WallToolState& w = wall_tool;
    const TPointD cross = view.pixel(at);
    if (phase == 1) {
        koordinaten();
        // The hint stays over the coordinates until the next click.
        if (w.pick_hint_shown) show_main_status_text(wall_pick_hint);
        if (!state.tool.cursor_area_active) cursorclip(true);
        const TPointD c = view.pixel(cursor);
        // Outside the drawing area the band is removed and the clipping released, and no new
        // crosshair is drawn until the pointer is back.
        if (!element::inside_cursor_area(element::px(c.x), element::px(c.y))) {
            erase_band();
            cursorclip(false);
            return;
        }
        WallBand b;
        b.cross = cross;
        show_band(std::move(b));
        return;
    }
    if (phase != 2) return;
    TPointD p = at;
    // Shift holds the wall horizontal or vertical, whichever the pointer is nearer to: from (0, 0)
    // with the pointer at (80, 30), y is held at 0. Equal distances give a vertical wall. The
    // pointer decides the direction, the snapped point the length.
    if (is_wall_tool() && (modifiers & shift_flag)) {
        if (std::fabs(cursor.x - w.first.x) > std::fabs(cursor.y - w.first.y))
            p.y = w.first.y;
        else
            p.x = w.first.x;
        // The straightened point replaces the snapped one, so the coordinates shown match the
        // band.
        wall_points[2] = p;
    }
    // The old figure goes with the values it was drawn with; then the panel.
    erase_band();
    read_panel_for_tool(false);
    WallBand b;
    b.cross = view.pixel(p);
    if (is_wall_tool()) {
        // The two faces are joined into one closed outline, with the left one run backwards so
        // that the ends connect without crossing.
        const WallFaces f = wall_faces_of(w.first, p, w.half_thickness, w.side);
        b.paths.push_back({view.pixel(f.right.a), view.pixel(f.right.b), view.pixel(f.left.b), view.pixel(f.left.a),
                           view.pixel(f.right.a)});
    } else if (is_opening_tool()) {
        if (tool() == tool_door) door_face_towards(p);
        for (const auto& path : opening_figure(p).paths) {
            std::vector<TPointD> px;
            for (const TPointD& q : path) px.push_back(view.pixel(q));
            b.paths.push_back(std::move(px));
        }
    }
    show_band(std::move(b));
    koordinaten();
}

// The hint and band are taken away while the tool number still tells which tool is ending; a chain
// also gets a full redraw.
void end_wall_tool() {
    drop_pick_hint();
    deselect_all();
    erase_band();
    set_only_phase(1);
    cursorclip(false);
    if (tool() == tool_wall_chain) {
        redraw();
        deselect_all();
    }
    point_buffer_clear();
}

void clear_wall_overlays() {
    erase_band();
    drop_pick_hint();
}

void switch_wall_side() {
    if (!is_wall_tool()) return;
    const bool second = current_phase() == 2;
    if (second) erase_band();
    // Steps through the three sides in a circle: 0, 1, 2, then 0 again. The band was erased with
    // the old side, and the next move draws it with the new one.
    wall_tool.side = WallSide((uint8_t(wall_tool.side) + 1) % 3);
    if (second) state.view.crosshair_pos = no_point;
}

// ---- the family on the dispatcher

void WallFamily::press(int phase, const ToolInput& in) {
    if (tool() < tool_single_wall || tool() > tool_window) return;
    // Other phases are not stored, because wall_points is used here for points 1 and 2.
    if (phase >= 1 && phase <= 2) wall_points[phase] = in.at;
    wall_press(phase, in.at, in.view.drawing(in.pointer), in.modifiers, in.view);
}

std::optional<TPointD> WallFamily::track(int phase, const ToolInput& in) {
    if (tool() < tool_single_wall || tool() > tool_window) return std::nullopt;
    if (phase < 1 || phase > 2) return std::nullopt;
    const int32_t X = element::px(in.pixel.x), Y = element::px(in.pixel.y);
    // The snapped point goes where the status line reads it during the move.
    wall_points[phase] = in.view.drawing(element::snapped_point(in));
    // The snapped point decides where the wall goes, while the pointer's whole pixel, converted
    // separately, serves the area check and the Shift direction.
    wall_track(phase, wall_points[phase], in.view.drawing({double(X), double(Y)}), in.modifiers, in.view);
    // The point is kept in the wall's points, where the press finds it.
    return std::nullopt;
}

TToolPoints* WallFamily::points() { return &wall_points; }

void WallFamily::end() { end_wall_tool(); }

void WallFamily::clear() { clear_wall_overlays(); }

WallFamily& wall_family() {
    // One instance for the whole program, so its address can be compared to tell whether this
    // family is the one registered.
    static WallFamily family;
    return family;
}

}  // namespace zk::arch
