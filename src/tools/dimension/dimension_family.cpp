/*
 * Runs the interactive measuring and dimensioning tools as a sequence of click phases 1 to 5. A
 * press goes to the handler of its phase, a move to the tracking function of the same phase; both
 * share the working values in `dimension_tool`. `figure` and its helpers build the preview band
 * and, as a side effect, leave the points and distances the clicks use, so several clicks run it
 * again for their own point before they read them. `finish` then creates the dimension at once or
 * parks it for phase 5, where its number is placed by hand. A band leaves the screen by being
 * drawn a second time, so `erase_band` must run before the band or the phase changes.
 */
#include "tools/dimension/dimension_family.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <utility>

#include "annotation/dimension_numbers.h"
#include "mainwindow/tool_dispatch.h"
#include "mainwindow/tool_work.h"
#include "model/edits/creators.h"
#include "model/edits/edit_scope.h"
#include "model/geometry/geometry.h"
#include "model/geometry/view_transform.h"
#include "model/selection/pick_search.h"
#include "model/selection/picking.h"
#include "model/selection/searches.h"
#include "model/settings/message_texts.h"
#include "model/state/services.h"
#include "model/state/state.h"
#include "model/state/tool_numbers.h"
#include "model/store/accessors.h"
#include "model/store/object_store.h"
#include "platform/canvas.h"
#include "render/overlays.h"
#include "tools/coordinate_entry/coordinate_replay.h"
#include "tools/element/element_common.h"
#include "tools/snapping/snap_engine.h"

namespace zk {

// One shared set of working values for all tools here; moves write it and clicks read it, so its
// contents count for the current tool and phase alone.
DimensionToolState dimension_tool;

namespace {

using element::band_canvas;
using element::px;

// Marks "no crosshair on the surface" in `state.view.crosshair_pos`; `erase_band` compares with
// exactly this value.
constexpr TPointD no_point{-1, -1};
constexpr double deg = std::numbers::pi / 180.0;
// The two UTF-8 bytes of the sign, spelled out so that the result doesn't depend on the encoding
// the source is read in.
constexpr const char* superscript_two = "\xC2\xB2";  // ²

DimensionToolState& t() { return dimension_tool; }
TVermassOpt& opt() { return state.attributes.dimension_settings; }
uint16_t tool() { return state.tool.tool_state; }

TPointD operator+(TPointD a, TPointD b) { return {a.x + b.x, a.y + b.y}; }
TPointD operator-(TPointD a, TPointD b) { return {a.x - b.x, a.y - b.y}; }
TPointD operator*(double k, TPointD a) { return {k * a.x, k * a.y}; }
double length(TPointD a) { return std::hypot(a.x, a.y); }

// The results keep their fractions; `px` turns them into whole pixels when a band is built.
TPointD to_px(TPointD drawing) { return current_view().pixel(drawing); }
TPointD to_dr(TPointD pixel) { return current_view().drawing(pixel); }
// The surface view, its zoom usable.
ViewTransform view() { return current_view().guarded(); }

// The unit vector of a direction in degrees, anticlockwise as seen on the
// screen (y grows downwards).
TPointD direction(double degrees) { return {std::cos(degrees * deg), -std::sin(degrees * deg)}; }

// The two tools that go on after the first dimension: each further click in phase 4 adds another
// one.
bool is_chain_tool() { return tool() == tool_dimension_chain || tool() == tool_multiple_dimension; }
// The three tools whose figure is a leader of start, knee and horizontal end, taken in phases 1 to
// 3.
bool is_arrow_tool() {
    return tool() == tool_length_arrow || tool() == tool_radius_arrow || tool() == tool_diameter_arrow;
}

// ---- bands

void add_segment(MeasureBand& b, TPointD a, TPointD c) { b.segments.push_back({px(a.x), px(a.y), px(c.x), px(c.y)}); }
void add_segment_dr(MeasureBand& b, TPointD a, TPointD c) { add_segment(b, to_px(a), to_px(c)); }
// The points are stored as whole pixels, so erasing runs over exactly the pixels that drawing
// touched, even if the view has changed since.
void add_path(MeasureBand& b, const std::vector<TPointD>& pixels) {
    std::vector<std::array<int32_t, 2>> path;
    path.reserve(pixels.size());
    for (const TPointD& p : pixels) path.push_back({px(p.x), px(p.y)});
    b.paths.push_back(std::move(path));
}

// Serves for showing and for erasing alike, so it must depend on nothing but the stored band;
// anything read from the current tool would make the second pass miss the first.
void draw(const MeasureBand& b) {
    // A negative coordinate means the band has no crosshair; its lines are drawn all the same.
    if (b.cross.x >= 0 && b.cross.y >= 0) {
        // Drawn and erased alike whatever happened in between.
        const uint8_t dialog_closed = state.tool.dialog_just_closed;
        const TPointD recorded = state.view.crosshair_pos;
        state.tool.dialog_just_closed = 0;
        draw_xor_crosshair(b.cross.x, b.cross.y);
        state.tool.dialog_just_closed = dialog_closed;
        // Put back so that `show_band` and `erase_band` alone decide what the recorded position
        // says about the band.
        state.view.crosshair_pos = recorded;
    }
    Canvas* c = band_canvas();
    if (!c) return;
    for (const auto& s : b.segments) {
        c->move_to(s[0], s[1]);
        c->line_to(s[2], s[3]);
    }
    for (const auto& path : b.paths) {
        // An empty path has no first point to move to.
        if (path.empty()) continue;
        c->move_to(path[0][0], path[0][1]);
        for (size_t i = 1; i < path.size(); ++i) c->line_to(path[i][0], path[i][1]);
    }
    if (b.arc)
        c->arc(CanvasRect{b.arc_left, b.arc_top, b.arc_right, b.arc_bottom}, CanvasPoint{b.arc_ends[0], b.arc_ends[1]},
               CanvasPoint{b.arc_ends[2], b.arc_ends[3]});
    call_hook(overlay_targets.surface_changed);
}

void erase_band() {
    // A full redraw in between took the band away with the other marks and
    // said so by forgetting the crosshair: drawing it again would bring it back.
    if (t().band.shown && !(state.view.crosshair_pos == no_point)) draw(t().band);
    // Emptied even when nothing was redrawn, so a second call in a row finds no band and draws
    // nothing. Click handlers and `end_measure_tool` can therefore call this without asking
    // whether a band is up.
    t().band = MeasureBand{};
    state.view.crosshair_pos = no_point;
}

void show_band(MeasureBand b) {
    // The old band has to go while its stored pixels are still there; after the assignment below
    // it could no longer be drawn away.
    erase_band();
    b.shown = true;
    t().band = std::move(b);
    draw(t().band);
    // Set after drawing, because `draw` restores the former position. From here on the recorded
    // crosshair tells `erase_band` that the band is still on the surface.
    state.view.crosshair_pos = t().band.cross;
}

// The outermost pixels count as outside: an area from 0 to 100 accepts 1 to 98. A pointer held at
// the edge is thus treated as leaving.
bool inside_cursor_area(int32_t x, int32_t y) {
    const TRectI& a = state.tool.cursor_area;
    return x > a.left && y > a.top && x < a.right - 1 && y < a.bottom - 1;
}

void confine(int32_t X, int32_t Y) {
    if (!state.tool.cursor_area_active) cursorclip(true);
    if (!inside_cursor_area(X, Y)) cursorclip(false);
}

// Whether the snap engine took the point from an object rather than leaving
// the cursor or putting it on the grid.
bool snapped_to_object(int32_t X, int32_t Y, TPointD p) {
    // An unmoved cursor was not caught by anything.
    if (p.x == X && p.y == Y) return false;
    // The grid point is worked out again in view pixels and compared exactly. This holds for an
    // unturned grid alone, where x and y can be rounded independently of each other.
    if (state.snap.snap_to_grid && state.snap.grid_angle == 0) {
        const ViewTransform v = view();
        const double gx = round_to_grid(X, v.pixel_x(state.snap.grid_origin_x), v.pixels(state.snap.grid_spacing_x));
        const double gy = round_to_grid(Y, v.pixel_y(state.snap.grid_origin_y), v.pixels(state.snap.grid_spacing_y));
        if (p.x == gx && p.y == gy) return false;
    }
    return true;
}

// The snapped cursor of the phase, view pixels; kept when a typed point is replayed.
TPointD snap_cursor(int phase, int32_t X, int32_t Y) {
    // A reference, so the snap engine writes straight into the point of this phase; `phase` must
    // be a valid index of `measure_points`.
    TPointD& p = dimension_tool.measure_points[size_t(phase)];
    if (!state.tool.snap_suspended) {
        find_snap_point(X, Y, p.x, p.y);
        // Decides in phase 3 whether the dimension line keeps the exact distance of the snapped
        // point or goes to a whole one.
        t().snapped_to_object = snapped_to_object(X, Y, p);
    }
    return p;
}

// ---- geometry of the phases (drawing units unless said)

// The dimension line parallel to m1-m2 through the cursor's side at a whole
// distance (exact when `exact`); leaves foot, offsets, distance, position.
void place_dimension_line(TPointD m1, TPointD m2, TPointD cursor, bool exact, TPointD& u) {
    DimensionToolState& w = t();
    TPointD f = m1;
    // Two equal points span no line to project on; the foot then stays at m1.
    if (!(m1 == m2)) project_point_on_line(m1.x, m1.y, m2.x, m2.y, cursor.x, cursor.y, f.x, f.y);
    // Example: m1 (0,0), m2 (100,0) and the cursor at (30,12.4) give the foot (30,0) and the
    // offsets (-30,0) and (70,0). The distance becomes 12, u (0,1) and the position (30,12), so
    // position plus offsets are the line's ends (0,12) and (100,12).
    w.foot = f;
    w.offset1 = m1 - f;
    w.offset2 = m2 - f;
    const double d = length(cursor - f);
    // `nearbyint` follows the current rounding mode; by default a half goes to the even neighbour,
    // so 12.5 gives 12 and 13.5 gives 14.
    w.distance = exact ? d : std::nearbyint(d);
    // The chain tools take this as `chain_angle` on the third click, so that later links lie on
    // the same side. The angle tool uses the same field for its first side.
    w.angle_start = compute_line_angle(f.x, f.y, cursor.x, cursor.y);
    // With the cursor on the measured line there is no direction to normalise; the stand-by vector
    // avoids a division by zero, and at distance 0 it doesn't move the position.
    u = d > 0 ? (1.0 / d) * (cursor - f) : TPointD{1, 0};
    w.position = f + w.distance * u;
}

// Extension lines through both ends along u and the lengthened dimension line.
void dimension_line_band(MeasureBand& b, TPointD e1, TPointD e2, TPointD u, bool extension_lines) {
    if (extension_lines) {
        // Each line starts a little beyond the dimension line and runs back towards the measured
        // points by the set length; it need not reach them.
        for (const TPointD& e : {e1, e2})
            add_segment_dr(b, e + double(opt().ext_line_overshoot) * u, e - double(opt().ext_line_length) * u);
    }
    const double len = length(e2 - e1);
    // Ends that coincide give a zero vector, so the overshoot below adds nothing instead of
    // dividing by zero.
    const TPointD along = len > 0 ? (1.0 / len) * (e2 - e1) : TPointD{0, 0};
    const double over = opt().line_overshoot;
    add_segment_dr(b, e1 - over * along, e2 + over * along);
}

// Rebuilt from the stored angle rather than from the cursor, so moving across the measured line in
// phase 4 doesn't flip the chain to the other side.
TPointD chain_direction() { return direction(t().chain_angle); }

// The phase's dimension line figure: m1-m2 the measured line, cursor in drawing units.
MeasureBand dimension_line_figure(TPointD m1, TPointD m2, TPointD cursor, bool exact, int phase) {
    MeasureBand b;
    TPointD u;
    // Must come first: the ends below are read from the position and offsets it leaves.
    place_dimension_line(m1, m2, cursor, exact, u);
    const TPointD e1 = t().position + t().offset1, e2 = t().position + t().offset2;
    b.cross = to_px(t().position);
    // The phase's point moves from the cursor to the rounded place on the dimension line, where
    // the crosshair is shown too.
    dimension_tool.measure_points[size_t(phase)] = b.cross;
    // At distance 0 the dimension line lies on the measured line and the extension lines are left
    // out.
    dimension_line_band(b, e1, e2, u, t().distance != 0);
    return b;
}

// The points of a circle's rim at `degrees` from the centre.
TPointD rim(TPointD centre, double r, double degrees) { return centre + r * direction(degrees); }

// Arc-length tool: the dimension arc through the cursor's distance.
MeasureBand arc_length_figure(TPointD cursor) {
    DimensionToolState& w = t();
    // The arc keeps a whole distance from the picked one and doesn't go inside it. With radius 50,
    // a cursor 57.3 from the centre gives offset 7 and arc radius 57; a cursor at 40 gives offset
    // 0 and radius 50.
    double offset = std::nearbyint(length(w.centre - cursor) - w.radius);
    if (offset < 0) offset = 0;
    w.arc_radius = w.radius + offset;
    // The ends of the dimension arc. The ends of the picked arc itself stay in a1 and b1, which
    // the first click sets.
    w.a2 = rim(w.centre, w.arc_radius, w.arc_start);
    w.b2 = rim(w.centre, w.arc_radius, w.arc_end);
    MeasureBand b;
    const TPointD c = to_px(w.centre);
    const double r = view().pixels(w.arc_radius);
    // An arc smaller than half a pixel in radius is not drawn; its extension lines still are.
    b.arc = r >= 0.5;
    b.arc_left = px(c.x - r);
    b.arc_top = px(c.y - r);
    b.arc_right = px(c.x + r);
    b.arc_bottom = px(c.y + r);
    const TPointD s = to_px(w.a2), e = to_px(w.b2);
    b.arc_ends = {px(s.x), px(s.y), px(e.x), px(e.y)};
    for (const float a : {w.arc_start, w.arc_end})
        add_segment_dr(b, rim(w.centre, w.arc_radius + opt().ext_line_overshoot, a),
                       rim(w.centre, w.arc_radius - opt().ext_line_length, a));
    return b;
}

// The outline of the number box: anchor, anchor + W·t, anchor + W·t − H·n, anchor − H·n.
void number_box(MeasureBand& b, TPointD anchor, TPointD along, TPointD across) {
    // Both sizes are in view pixels, so anchor and directions must be given in pixels as well.
    const double W = dimension_numbers.measure_text_width, H = dimension_numbers.measure_text_height;
    add_path(b, {anchor, anchor + W * along, anchor + W * along - H * across, anchor - H * across, anchor});
}

// The box along the line a-b (pixels), turned so that the number reads upright.
void upright_box(MeasureBand& b, TPointD anchor, TPointD a, TPointD c) {
    float angle = compute_line_angle(a.x, a.y, c.x, c.y);
    // Directions that would put the number upside down are turned by half a circle: 180 becomes
    // 360 and reads left to right, 270 becomes 450 and reads upwards just as 90 does. The limit of
    // 271 rather than 270 keeps nearly vertical lines reading upwards too.
    if (angle > 90 && angle < 271) angle += 180;
    const double r = double(angle) * deg;
    // At angle 0 this is along (1,0) and across (0,-1). The box then extends right and down from
    // the anchor, which makes the anchor its upper left corner.
    number_box(b, anchor, {std::cos(r), -std::sin(r)}, {-std::sin(r), -std::cos(r)});
}

// Leader of an arrow: start, knee, end (drawing units).
TPointD leader_start() { return tool() == tool_length_arrow ? t().leader_start : t().a2; }

// Phase 5: the number placed by hand at the cursor (pixels).
MeasureBand number_figure(TPointD cursor) {
    DimensionToolState& w = t();
    const PendingDimension& pd = w.pending;
    MeasureBand b;
    b.cross = cursor;
    const double H = dimension_numbers.measure_text_height, W = dimension_numbers.measure_text_width;
    switch (tool()) {
        case tool_measure_area: number_box(b, cursor, {1, 0}, {0, -1}); break;
        case tool_diameter_dimension:
        case tool_radius_dimension: {
            const TPointD a = to_px(pd.p1), c = to_px(pd.p2);
            add_segment(b, a, c);
            upright_box(b, cursor, a, c);
            break;
        }
        case tool_length_arrow:
        case tool_radius_arrow:
        case tool_diameter_arrow: {
            const TPointD s = to_px(leader_start()), k = to_px(pd.p3), e = to_px(pd.p4);
            add_path(b, {s, k, e});
            // The leader's last part is horizontal at the knee's height, so the foot is simply the
            // cursor's x on that height. The click reads this foot to work out where the number
            // goes.
            w.text_foot = {cursor.x, k.y};
            add_segment(b, cursor, w.text_foot);
            // How far above the leader the top of the box lies, in text heights. With H = 20,
            // position 0 puts the box from 22 to 2 pixels above the line, position 1 from 10 above
            // to 10 below, position 2 from 2 to 22 below.
            double kf = 0;
            bool known = true;
            switch (opt().text_position) {
                case 0: kf = 1.1; break;
                case 1: kf = 0.5; break;
                case 2: kf = -0.1; break;
                default: known = false; break;
            }
            const TPointD anchor = known ? TPointD{w.text_foot.x, w.text_foot.y - kf * H} : TPointD{0, 0};
            upright_box(b, anchor, k, e);
            break;
        }
        case tool_arc_length_dimension: {
            const MeasureBand arc = arc_length_figure(to_dr(cursor));
            b.arc = arc.arc;
            b.arc_left = arc.arc_left;
            b.arc_top = arc.arc_top;
            b.arc_right = arc.arc_right;
            b.arc_bottom = arc.arc_bottom;
            b.arc_ends = arc.arc_ends;
            b.segments = arc.segments;
            const TPointD cd = to_dr(cursor);
            // The angle from the centre to the cursor; the click passes on this value instead of
            // the cursor point.
            w.text_angle = compute_line_angle(w.centre.x, w.centre.y, cd.x, cd.y);
            const double a = w.text_angle;
            // `r` points outwards and `along` is the tangent in reading direction: at the top of
            // the circle (90 degrees) they are (0,-1) and (1,0).
            const TPointD r = direction(a), along{std::sin(a * deg), std::cos(a * deg)};
            const double h = view().units(H);
            // The box extends inwards from its anchor by one text height, so starting half a
            // height outside centres it on the arc.
            double rho = w.arc_radius + 0.5 * h;
            // Here the number stands above the arc as seen on the screen. At 90 degrees `turned`
            // is 360 and the box lies from 1.1 down to 0.1 heights outside the arc. At 270 degrees
            // `turned` is 180 and it lies from 0.1 to 1.1 heights inside, which at the bottom of a
            // circle is again above.
            if (opt().text_position == 0) {
                double turned = a + 270;
                if (turned > 360) turned -= 360;
                rho = (turned > 135 && turned < 315) ? w.arc_radius - 0.1 * h : w.arc_radius + 1.1 * h;
            }
            const TPointD anchor = to_px(w.centre + rho * r);
            add_path(b, {anchor - (W / 2) * along, anchor + (W / 2) * along, anchor + (W / 2) * along - H * r,
                         anchor - (W / 2) * along - H * r, anchor - (W / 2) * along});
            break;
        }
        default: {  // linear dimensions, chains, multiple dimensions
            const TPointD a = to_px(pd.p1), c = to_px(pd.p2);
            add_segment(b, a, c);
            TPointD f = a;
            if (!(a == c)) project_point_on_line(a.x, a.y, c.x, c.y, cursor.x, cursor.y, f.x, f.y);
            // The line from the cursor to this foot shows which dimension line the number belongs
            // to.
            w.text_foot = f;
            add_segment(b, cursor, f);
            upright_box(b, cursor, a, c);
            break;
        }
    }
    return b;
}

// The band of a phase (2..5) with the phase's point `p` (view pixels); may
// move the point and leaves the working values the press uses.
MeasureBand figure(int phase, TPointD p) {
    DimensionToolState& w = t();
    const TPointD cursor = to_dr(p);
    MeasureBand b;
    b.cross = p;
    // Phase 5 has its own figures, which work in pixels because the number's size is measured in
    // pixels.
    if (phase == 5) return number_figure(p);
    switch (tool()) {
        case tool_diameter_dimension:
            // a1 and a2 are opposite rim points, so the diameter is treated as a measured line
            // with a dimension line parallel to it.
            if (phase == 2) return dimension_line_figure(w.a1, w.a2, cursor, false, phase);
            break;
        case tool_arc_length_dimension:
            if (phase == 2) {
                MeasureBand arc = arc_length_figure(cursor);
                // The arc figure sets no crosshair of its own; it stays at the snapped cursor.
                arc.cross = p;
                return arc;
            }
            break;
        case tool_length_arrow:
        case tool_radius_arrow:
        case tool_diameter_arrow:
            if (phase == 2) {
                add_segment_dr(b, leader_start(), cursor);
            } else if (phase == 3) {
                // The horizontal end runs in steps of 10 drawing units, with a sign for its side.
                // With the knee at x = 100, a cursor at 137 gives 40 and the end 140; a cursor at
                // 63 gives -40 and the end 60.
                w.distance = 10 * std::nearbyint((cursor.x - w.knee.x) / 10);
                w.end_point = {w.knee.x + w.distance, w.knee.y};
                b.cross = to_px(w.end_point);
                // The phase's point follows the rounded end, so crosshair and point agree.
                dimension_tool.measure_points[3] = b.cross;
                add_segment_dr(b, leader_start(), w.knee);
                add_segment_dr(b, w.knee, w.end_point);
            }
            break;
        case tool_angle_dimension:
            if (phase == 3) {
                // The symbol length is a drawing length, but the arms are added to a pixel
                // position.
                const double len = view().pixels(opt().symbol_length);
                add_segment(b, p, p + len * direction(w.angle_start));
                add_segment(b, p, p + len * direction(w.angle_end));
            }
            break;
        case tool_measure_area: {
            std::vector<TPointD> path;
            path.reserve(w.area_corners.size() + 1);
            for (const TPointD& c : w.area_corners) path.push_back(to_px(c));
            // The cursor is the last point of an open path; the side back to the first corner is
            // not drawn while corners are being taken.
            path.push_back(p);
            add_path(b, path);
            break;
        }
        default:  // linear, chains, multiple
            if (phase == 2) {
                TPointD end = p;
                const TPointD first = to_px(w.first);
                // A horizontal or vertical chain straightens the shown line here without moving
                // the crosshair. The second click applies the same rule to the stored point, so
                // both places must change together.
                if (tool() == tool_dimension_chain && tool_work.dim_chain_horizontal) end.y = first.y;
                if (tool() == tool_dimension_chain && tool_work.dim_chain_vertical) end.x = first.x;
                add_segment(b, first, end);
            } else if (phase == 3) {
                return dimension_line_figure(w.first, w.second, cursor, w.snapped_to_object, phase);
            } else if (phase == 4) {
                // The cursor's foot on the first measured line is the next measured point, so all
                // points of a chain lie on one line.
                TPointD f = w.first;
                if (!(w.first == w.second))
                    project_point_on_line(w.first.x, w.first.y, w.second.x, w.second.y, cursor.x, cursor.y, f.x, f.y);
                w.foot = f;
                const TPointD u = chain_direction();
                // A multiple dimension measures from the first point each time, a chain from the
                // point before. With first (0,0), second (40,0), distance 12, u (0,1) and the next
                // foot at (100,0), the chain link runs from (40,12) to (100,12), the multiple
                // dimension from (0,12) to (100,12).
                const TPointD base = tool() == tool_multiple_dimension ? w.first : w.chain_previous;
                w.b1 = base + w.distance * u;
                w.b2 = f + w.distance * u;
                if (tool() == tool_multiple_dimension) {
                    // The extension lines begin at the level fixed on the third click and end at
                    // the current dimension line, so they grow as the lines stack up.
                    add_segment_dr(b, w.b2, f + w.chain_extension_base * u);
                    add_segment_dr(b, w.first + w.chain_extension_base * u, w.b1);
                }
                add_segment_dr(b, w.b1, w.b2);
            }
            break;
    }
    return b;
}

// ---- finishing

void back_to_phase_1() {
    set_only_phase(1);
    // Forgets the crosshair, so `erase_band` will not draw a band away until `show_band` has
    // recorded a new one. Callers must have erased the old band before.
    state.view.crosshair_pos = no_point;
}

void after_created(bool chain) {
    if (chain) {
        // Stacks the next line one spacing further out: distance 12 with spacing 10 goes on at 22.
        // A chain keeps its distance, so that its links stay in one line.
        if (tool() == tool_multiple_dimension) t().distance += opt().line_spacing;
        // Stays ready for the next point; the sequence lasts until the tool is ended.
        set_only_phase(4);
    } else {
        set_only_phase(1);
    }
    state.view.crosshair_pos = no_point;
}

// A finished construction: created at once, or its number follows the cursor.
void finish(uint8_t kind, TPointD p1, TPointD p2, TPointD p3, TPointD p4, bool chain, TPointD angle_number = {}) {
    const uint8_t mode = opt().auto_text_position;
    // Modes 0 and 2 create the dimension at once. Modes 1 and 3 compose and measure the number
    // first, because phase 5 needs the size of its box. Below mode 2 the composed text is dropped
    // again after measuring.
    if (mode > 0) {
        state.tool.measure_text = compose_number_for(kind, p1, p2, p3, p4);
        if ((mode == 1 || mode == 3) && overlay_targets.surface)
            measure_dimension_text_size(*overlay_targets.surface, kind);
        if (mode < 2) state.tool.measure_text.clear();
    }
    // An angle is created at once in every mode, since its third click already gave the number's
    // place.
    if (kind == dim_kind_angle || mode == 0 || mode == 2) {
        create_dimension(kind, p1, p2, p3, p4, kind == dim_kind_angle ? angle_number : TPointD{});
        after_created(chain);
        return;
    }
    // The points are copied, because the moves of phase 5 go on changing the working values.
    t().pending = PendingDimension{kind, p1, p2, p3, p4, chain};
    if (chain) ++t().chain_pending;
    set_only_phase(5);
    state.view.crosshair_pos = no_point;
}

// The picked circle or arc under the pointer, circular only.
bool pick_circle(TPointD pointer, bool whole_circle_refused) {
    int32_t found = 0;
    // `found` stays 0 when no arc lies under the pointer.
    find_arc_at_point(current_view(), px(pointer.x), px(pointer.y), found);
    if (found <= 0) return false;
    double cx, cy, rx, ry;
    float start, end, rotation;
    if (!get_arc_geometry(found, cx, cy, rx, ry, start, end, rotation)) return false;
    // An ellipse has no single radius to measure. The negated comparison also refuses a radius
    // that is not a number.
    if (rx != ry || !(rx > 0)) return false;
    // A full circle, such as 0 to 360 degrees, has no two ends between which an arc length could
    // be measured.
    if (whole_circle_refused && (start == end || start == end - 360)) return false;
    DimensionToolState& w = t();
    // Written after the last test, so a refused pick leaves the working values as they were.
    w.centre = {cx, cy};
    w.radius = w.arc_radius = rx;
    w.arc_start = start;
    w.arc_end = end;
    w.arc_rotation = rotation;
    return true;
}

// The circle points in the click's direction rounded to 15 degrees (A2) and opposite (A1).
void circle_points_towards(TPointD click) {
    DimensionToolState& w = t();
    const float a = compute_line_angle(w.centre.x, w.centre.y, click.x, click.y);
    // Adding half a step before cutting off rounds to the nearest multiple of 15: 52 gives 59.5 /
    // 15, cut to 3, so 45; 53 gives 60.5 / 15, cut to 4, so 60.
    const double rounded = 15 * std::trunc((double(a) + 7.5) / 15);
    w.a2 = rim(w.centre, w.radius, rounded);
    w.a1 = rim(w.centre, w.radius, rounded + 180);
}

// The line under the pointer.
bool pick_line(TPointD pointer, TPointD& a, TPointD& b, int32_t& which) {
    which = 0;
    find_nearest_line(current_view(), px(pointer.x), px(pointer.y), which);
    // An index of 0 means no line was found; a and b are not to be used then.
    if (which <= 0) return false;
    return get_line_points(which, a.x, a.y, b.x, b.y);
}

// Kept from the first to the second click of the angle tool, which refuses to pick the same line
// twice.
int32_t first_angle_line = 0;
// The unsnapped pointer of the first click in drawing units; which side of the vertex it lies on
// can be told only after the second line is known.
TPointD first_angle_click;

// The end of a picked line on the clicked side of the vertex. The side is
// that of the pointer on the line: a snapped point may lie on the vertex or
// beyond it.
TPointD ray_point(TPointD vertex, TPointD end1, TPointD end2, TPointD click) {
    const auto strictly_between = [](double v, double a, double c) {
        return v > std::min(a, c) && v < std::max(a, c);
    };
    // One axis is enough, since on a horizontal or vertical line the other has no extent. With
    // vertex (0,0), end1 (100,0) and end2 (-50,0), a click at (30,2) lies between 0 and 100 in x
    // and chooses end1; a click at (-20,2) chooses end2.
    return strictly_between(click.x, vertex.x, end1.x) || strictly_between(click.y, vertex.y, end1.y) ? end1 : end2;
}

// The area of the corners in the current unit and its text.
void close_area() {
    DimensionToolState& w = t();
    // One entry of the shared buffer is left free for the closing corner; the second click keeps
    // the same limit while corners are collected.
    const size_t n = std::min(w.area_corners.size(), size_t(point_buffer_capacity - 1));
    for (size_t i = 0; i < n; ++i) {
        store.point_buffer_x[i] = w.area_corners[i].x;
        store.point_buffer_y[i] = w.area_corners[i].y;
    }
    store.point_count = uint16_t(n);
    // Fewer than three corners enclose nothing and count as 0. The point count is set just for
    // this calculation and goes back to 0, so the shared buffer is left empty.
    const double area = n >= 3 ? compute_polygon_area(0, int(n)) : 0.0;
    store.point_count = 0;
    state.tool.measure_text =
        format_decimal_value(round_ten_thousandths(area)) + " " + state.sheet.display_unit_name + superscript_two;
    if (overlay_targets.surface) measure_dimension_text_size(*overlay_targets.surface, 0);
    // Kept separately, because `create_area_text` clears `measure_text` before it makes the text
    // object.
    w.area_text = state.tool.measure_text;
    // The corners are done; the next click places the text.
    set_only_phase(5);
    state.view.crosshair_pos = no_point;
}

void create_area_text(TPointD at) {
    EditScope scope(EditKind::new_objects, false);
    state.tool.measure_text.clear();
    state.text.text_lines[1] = t().area_text;
    state.text.text_line_styles[1].assign(1, '0');
    // The click comes in view pixels while the text object is stored in drawing units; the
    // measured width is converted in the same way below.
    const TPointD d = current_view().drawing(at);
    const int32_t p = add_flowing_text_object(current_object_attributes(), opt().font_name, 1, d.x, d.y,
                                              float(current_view().units(dimension_numbers.measure_text_width)),
                                              opt().text_height, 0, 0, 0, 0, 0, 0, 100);
    // Position 0 means no object was made, so the edit is dropped and nothing is stamped or
    // painted.
    if (p == 0) {
        scope.abandon();
        return;
    }
    stamp_new_object(p);
    element::paint(p, true);
}

}  // namespace

// ---- entry points

std::string compose_number_for(uint8_t kind, TPointD p1, TPointD p2, TPointD p3, TPointD p4) {
    load_new_dimension_settings();
    // The points have a different meaning by kind: for an angle p1 is the vertex and p2 and p3 lie
    // on its sides, an arc length uses all four, and the other kinds take p1 and p2 alone.
    switch (kind) {
        case dim_kind_angle: return compose_angle_text(kind, p1.x, p1.y, p2.x, p2.y, p3.x, p3.y, 0, 0, overlay_targets.surface);
        case dim_kind_arc_length: return compose_arc_length_text(kind, p1.x, p1.y, p2.x, p2.y, p3.x, p3.y, p4.x, p4.y);
        default: return compose_dimension_text(kind, p1.x, p1.y, p2.x, p2.y);
    }
}

int32_t add_tool_dimension(const NewObjectAttributes& attributes, uint8_t kind, TPointD p1, TPointD p2, TPointD p3,
                           TPointD p4, TPointD p5) {
    TVermassOpt& d = state.attributes.dimension_settings;
    // Text and value are read from the tool state, so callers must set or clear them before this
    // call.
    const DimensionNumber number{state.tool.measure_text, state.tool.current_measure_value,
                                 multiple_dimension_step(d.line_spacing)};
    const int32_t p = add_dimension_object(attributes, d, number, kind, p1, p2, p3, p4, p5);
    if (p == 0) return 0;
    settle_dimension_pens(d);
    // Used up by this dimension; left standing, it would be handed on to the next one.
    state.tool.current_measure_value = 0;
    // Counted after the object was added, so the first dimension has step 0, the second one
    // spacing and the third two. A failed creation returns earlier and doesn't count.
    count_multiple_dimension();
    return p;
}

double multiple_dimension_step(double line_spacing) {
    // With spacing 10 and a counter of 2 this gives 20; other tools don't stack their lines and
    // get 0.
    return tool() == tool_multiple_dimension ? t().multi_dimension_counter * line_spacing : 0;
}

void count_multiple_dimension() {
    if (tool() == tool_multiple_dimension) ++t().multi_dimension_counter;
}

int32_t create_dimension(uint8_t kind, TPointD p1, TPointD p2, TPointD p3, TPointD p4, TPointD p5) {
    EditScope scope(EditKind::new_objects, false);
    // Cleared before adding, since `add_tool_dimension` passes on whatever text stands here.
    state.tool.measure_text.clear();
    // The angle's vector and the number's place come as view pixels.
    const ViewTransform view = current_view();
    // For an angle, p4.x carries the symbol length in pixels, as the third click passes it; for
    // other kinds p4 is already a drawing point.
    const TPointD v4 = kind == dim_kind_angle ? TPointD{view.units(p4.x), view.units(p4.y)} : p4;
    // A zero in either coordinate means the number was not placed by hand, and the number's place
    // stays (0,0).
    const TPointD number = p5.x == 0 || p5.y == 0 ? TPointD{} : view.drawing(p5);
    const int32_t p = add_tool_dimension(current_object_attributes(), kind, p1, p2, p3, v4, number);
    state.tool.current_measure_value = 0;
    if (p == 0) {
        // Nothing was made: no undo step, nothing stamped.
        scope.abandon();
        return 0;
    }
    stamp_new_object(p);
    element::paint(p, true);
    return p;
}

// x and y are the point of this phase, `pointer` the place used for picking objects: a snapped
// point may lie away from the line or circle that is meant.
void handle_measure_first_click(double x, double y, TPointD pointer) {
    DimensionToolState& w = t();
    erase_band();
    cursorclip(false);
    // A new first click starts a new series, so the count of stacked dimensions must begin at 0
    // again.
    w.multi_dimension_counter = 0;
    w.chain_pending = 0;
    const TPointD p{x, y};
    dimension_tool.measure_points[1] = p;
    switch (tool()) {
        case tool_measure_distance:
        case tool_dimension_chain:
        case tool_multiple_dimension:
            w.first = to_dr(p);
            set_only_phase(2);
            break;
        case tool_diameter_dimension:
        case tool_radius_dimension:
        case tool_radius_arrow:
        case tool_diameter_arrow:
            // Without a circle under the pointer the tool waits for another first click.
            if (!pick_circle(pointer, false)) return back_to_phase_1();
            circle_points_towards(to_dr(p));
            // A radius needs no further construction: it runs from the centre to the rim point, so
            // dimension line and measured line are the same pair of points.
            if (tool() == tool_radius_dimension) {
                finish(dim_kind_radius, w.centre, w.a2, w.centre, w.a2, false);
                return;
            }
            set_only_phase(2);
            break;
        case tool_arc_length_dimension:
            // Full circles are refused here, because the two ends set below would coincide.
            if (!pick_circle(pointer, true)) return back_to_phase_1();
            w.a1 = rim(w.centre, w.radius, w.arc_start);
            w.b1 = rim(w.centre, w.radius, w.arc_end);
            set_only_phase(2);
            break;
        case tool_length_arrow: {
            int32_t line = 0;
            if (!pick_line(pointer, w.a1, w.a2, line)) return back_to_phase_1();
            w.leader_start = 0.5 * (w.a1 + w.a2);
            set_only_phase(2);
            break;
        }
        case tool_angle_dimension:
            if (!pick_line(pointer, w.a1, w.a2, first_angle_line)) return back_to_phase_1();
            // Taken from the pointer rather than the snapped point, which may lie on the vertex
            // and would then not tell the side.
            first_angle_click = to_dr(pointer);
            set_only_phase(2);
            break;
        case tool_measure_area:
            w.area_corners.clear();
            w.area_corners.push_back(to_dr(p));
            set_only_phase(2);
            break;
        default: return back_to_phase_1();
    }
    state.view.crosshair_pos = no_point;
}

// Depending on the tool, this click finishes the dimension, leads to phase 3 or, for an area, adds
// a corner and stays in phase 2.
void handle_measure_second_click(double x, double y, TPointD pointer) {
    DimensionToolState& w = t();
    erase_band();
    const TPointD p{x, y};
    switch (tool()) {
        case tool_measure_distance:
        case tool_dimension_chain:
        case tool_multiple_dimension:
            w.second = to_dr(p);
            // The straightening the band showed, now applied to the stored point.
            if (tool() == tool_dimension_chain && tool_work.dim_chain_horizontal) w.second.y = w.first.y;
            if (tool() == tool_dimension_chain && tool_work.dim_chain_vertical) w.second.x = w.first.x;
            set_only_phase(3);
            break;
        case tool_diameter_dimension:
            // Called for the values it leaves, here position and offsets; the returned band is not
            // shown.
            figure(2, p);
            finish(dim_kind_diameter, w.position + w.offset1, w.position + w.offset2, w.a1, w.a2, false);
            return;
        case tool_arc_length_dimension:
            figure(2, p);
            finish(dim_kind_arc_length, w.a1, w.a2, w.b1, w.b2, false);
            return;
        case tool_length_arrow:
        case tool_radius_arrow:
        case tool_diameter_arrow:
            w.knee = to_dr(p);
            set_only_phase(3);
            break;
        case tool_angle_dimension: {
            int32_t second = 0;
            // Two different lines are needed for an angle; picking the first one again starts the
            // tool over.
            if (!pick_line(pointer, w.b1, w.b2, second) || second == first_angle_line) return back_to_phase_1();
            TPointD v;
            // Lines without an intersection have no vertex to measure at.
            if (!intersect_lines(w.a1.x, w.a1.y, w.a2.x, w.a2.y, w.b1.x, w.b1.y, w.b2.x, w.b2.y, v.x, v.y))
                return back_to_phase_1();
            w.centre = v;
            // Each line is reduced to the end on the clicked side, which decides which of the
            // angles at the crossing is measured.
            w.a1 = ray_point(v, w.a1, w.a2, first_angle_click);
            w.b1 = ray_point(v, w.b1, w.b2, to_dr(pointer));
            w.angle_start = compute_line_angle(v.x, v.y, w.a1.x, w.a1.y);
            w.angle_end = compute_line_angle(v.x, v.y, w.b1.x, w.b1.y);
            // Keeps the end at or above the start: 300 and 40 become 300 and 400.
            if (w.angle_end < w.angle_start) w.angle_end += 360;
            set_only_phase(3);
            break;
        }
        case tool_measure_area:
            // The last entry of the buffer stays free for the closing corner.
            if (w.area_corners.size() < size_t(point_buffer_capacity - 1)) w.area_corners.push_back(to_dr(p));
            // Stays in phase 2 for more corners until `end_measure_tool` closes the area.
            set_only_phase(2);
            break;
        default: return back_to_phase_1();
    }
    state.view.crosshair_pos = no_point;
}

void handle_measure_third_click(double x, double y) {
    DimensionToolState& w = t();
    erase_band();
    const TPointD p{x, y};
    switch (tool()) {
        case tool_measure_distance:
            // Brings position and offsets up to the clicked point before they are read in the next
            // line.
            figure(3, p);
            finish(dim_kind_linear, w.position + w.offset1, w.position + w.offset2, w.first, w.second, false);
            return;
        case tool_dimension_chain:
        case tool_multiple_dimension: {
            TPointD u;
            place_dimension_line(w.first, w.second, to_dr(p), w.snapped_to_object, u);
            // Fixes the side of the whole chain from this click.
            w.chain_angle = w.angle_start;
            // Distance 12 and an extension length of 5 give level 7, where the extension lines of
            // a multiple dimension begin; it stays the same while the distance grows.
            w.chain_extension_base = w.distance - opt().ext_line_length;
            // The next chain link starts where the first one ended.
            w.chain_previous = w.second;
            finish(dim_kind_linear, w.position + w.offset1, w.position + w.offset2, w.first, w.second, true);
            return;
        }
        case tool_length_arrow:
        case tool_radius_arrow:
        case tool_diameter_arrow: {
            figure(3, p);
            // A radius arrow measures from the centre, a diameter arrow from the opposite rim
            // point, and a length arrow from the first end of the picked line.
            const TPointD p1 = tool() == tool_radius_arrow ? w.centre : w.a1;
            const uint8_t kind = tool() == tool_length_arrow  ? dim_kind_arrow
                                 : tool() == tool_radius_arrow ? dim_kind_radius_arrow
                                                               : dim_kind_diameter_arrow;
            finish(kind, p1, w.a2, w.knee, w.end_point, false);
            return;
        }
        case tool_angle_dimension:
            // The symbol length goes in as pixels because `create_dimension` converts it back; the
            // clicked point, also in pixels, is the number's place.
            finish(dim_kind_angle, w.centre, w.a1, w.b1, {view().pixels(opt().symbol_length), 0}, false, p);
            return;
        default: return back_to_phase_1();
    }
}

// Adds one more link or stacked dimension; `finish` with the chain flag comes back to this phase.
void handle_measure_fourth_click(double x, double y) {
    DimensionToolState& w = t();
    if (!is_chain_tool()) return;
    erase_band();
    figure(4, {x, y});
    // Must be read before `chain_previous` moves on to the new foot below.
    const TPointD previous = tool() == tool_multiple_dimension ? w.first : w.chain_previous;
    const TPointD b1 = w.b1, b2 = w.b2, f = w.foot;
    w.chain_previous = f;
    finish(dim_kind_linear, b1, b2, previous, f, true);
}

void handle_measure_fifth_click(double x, double y) {
    DimensionToolState& w = t();
    erase_band();
    const TPointD p{x, y};
    // An area has no pending dimension, just a finished text that is placed at the click.
    if (tool() == tool_measure_area) {
        create_area_text(p);
        w.area_corners.clear();
        back_to_phase_1();
        return;
    }
    // Kind 0 marks that no construction is waiting for its number.
    if (w.pending.kind == 0) return back_to_phase_1();
    // The number box of this very point, not of whatever band was drawn last.
    figure(5, p);
    const PendingDimension pd = w.pending;
    // Taken out before creating, so the same construction can't be created by a second click.
    w.pending = PendingDimension{};
    TPointD number{};
    if (is_arrow_tool()) {
        // For arrows the number's place is passed as a distance from the leader's end. With the
        // end at 200, the knee at 100, the foot at 150 and a width of 40, it is 150 + 40 - 200 =
        // -10 pixels, converted to drawing units. For a leader running left, the foot minus the
        // end is taken.
        const double end_x = to_px(pd.p4).x, knee_x = to_px(pd.p3).x;
        state.tool.current_measure_value = current_view().units(
            end_x > knee_x ? w.text_foot.x + dimension_numbers.measure_text_width - end_x : w.text_foot.x - end_x);
    } else if (tool() == tool_arc_length_dimension) {
        // The arc-length number is placed by its angle alone, not by a point.
        state.tool.current_measure_value = w.text_angle;
    } else {
        number = p;
    }
    create_dimension(pd.kind, pd.p1, pd.p2, pd.p3, pd.p4, number);
    // A chain goes back to phase 4 for its next point, the others to phase 1.
    after_created(pd.chain);
}

void track_measure_before_first_click(int32_t X, int32_t Y) {
    TPointD& p = dimension_tool.measure_points[1];
    // During a replay of a typed point the point set by `DimensionFamily::track` stands and must
    // not be snapped again.
    if (!state.tool.snap_suspended) find_snap_point(X, Y, p.x, p.y);
    erase_band();
    if (!state.tool.cursor_area_active) cursorclip(true);
    if (inside_cursor_area(X, Y)) {
        MeasureBand b;
        b.cross = p;
        show_band(std::move(b));
    } else {
        // Outside the cursor area no crosshair is drawn; the old one was erased above.
        state.view.crosshair_pos = no_point;
        cursorclip(false);
    }
    koordinaten();
}

namespace {
void track_later_phase(int phase, int32_t X, int32_t Y) {
    // Snapping comes first because the figure starts from the snapped point; the figure may then
    // move that point further, for example to a whole distance.
    const TPointD p = snap_cursor(phase, X, Y);
    show_band(figure(phase, p));
    confine(X, Y);
    koordinaten();
}
}  // namespace

void track_measure_after_first_click(int32_t X, int32_t Y) { track_later_phase(2, X, Y); }
void track_measure_after_second_click(int32_t X, int32_t Y) { track_later_phase(3, X, Y); }
void track_measure_after_third_click(int32_t X, int32_t Y) { track_later_phase(4, X, Y); }
void track_measure_after_fourth_click(int32_t X, int32_t Y) { track_later_phase(5, X, Y); }

void end_measure_tool() {
    // While corners are being taken, ending closes the area and leads on to placing its text.
    // Ending again from phase 5 takes the path below and gives the text up.
    if (tool() == tool_measure_area && current_phase() == 2) {
        erase_band();
        close_area();
        return;
    }
    erase_band();
    DimensionToolState& w = t();
    // Everything half done is dropped, so that a later click can't finish a construction that was
    // given up.
    w.pending = PendingDimension{};
    w.chain_pending = 0;
    w.area_corners.clear();
    state.tool.measure_text.clear();
    state.tool.current_measure_value = 0;
    back_to_phase_1();
    cursorclip(false);
}

// Takes just the band away; phase and working values stay, so the next move shows it again.
void clear_measure_overlays() { erase_band(); }

void DimensionFamily::press(int phase, const ToolInput& in) {
    const double x = in.pixel.x, y = in.pixel.y;
    switch (phase) {
        // The first two phases also get the raw pointer, since circles and lines are picked there;
        // the later ones need the point alone.
        case 1: handle_measure_first_click(x, y, in.pointer); break;
        case 2: handle_measure_second_click(x, y, in.pointer); break;
        case 3: handle_measure_third_click(x, y); break;
        case 4: handle_measure_fourth_click(x, y); break;
        case 5: handle_measure_fifth_click(x, y); break;
        default: break;
    }
}

std::optional<TPointD> DimensionFamily::track(int phase, const ToolInput& in) {
    const double x = in.pixel.x, y = in.pixel.y;
    // Whole pixels serve for snapping and the cursor area; a typed point keeps its fractions
    // below.
    const int32_t X = px(x), Y = px(y);
    // A typed point replayed as a move is taken exactly, unsnapped.
    if (state.tool.snap_suspended && phase >= 1 && phase <= 5) dimension_tool.measure_points[size_t(phase)] = {x, y};
    switch (phase) {
        case 1:
            // A return to phase 1 that left a later flag set is made whole here.
            set_only_phase(1);
            track_measure_before_first_click(X, Y);
            break;
        case 2: track_measure_after_first_click(X, Y); break;
        case 3: track_measure_after_second_click(X, Y); break;
        case 4: track_measure_after_third_click(X, Y); break;
        case 5: track_measure_after_fourth_click(X, Y); break;
        default: break;
    }
    return std::nullopt;
}

void DimensionFamily::end() { end_measure_tool(); }
void DimensionFamily::clear() { clear_measure_overlays(); }

DimensionFamily& dimension_family() {
    static DimensionFamily family;
    return family;
}

void start_dimension_tool(uint16_t tool_number, uint8_t chain_horizontal, uint8_t chain_vertical) {
    clr();
    // The two flags belong to the chain tool alone; other tools leave them as they are, and the
    // code above asks for the tool before it reads them.
    if (tool_number == tool_dimension_chain) {
        tool_work.dim_chain_horizontal = chain_horizontal;
        tool_work.dim_chain_vertical = chain_vertical;
    }
    state.tool.tool_state = tool_number;
    set_only_phase(1);
    startparameter();
}

void dimension_status_measures(int phase) {
    const DimensionToolState& w = t();
    const auto length_and_angle = [](TPointD from, TPointD to) {
        set_status_field(3, system_texts.label_length, status_drawing_length(length(to - from)));
        set_status_field(4, system_texts.label_angle, status_angle(compute_line_angle(from.x, from.y, to.x, to.y)));
    };
    // Every measure point is a view position, the first as the later ones.
    const TPointD cursor = to_dr(dimension_tool.measure_points[size_t(std::clamp(phase, 1, 5))]);
    switch (phase) {
        case 2:
            // Each measure repeats what the band of this phase shows: the leader, the distance of
            // the diameter line, the side from the last corner, or the line from the first point.
            if (is_arrow_tool())
                length_and_angle(leader_start(), cursor);
            else if (tool() == tool_diameter_dimension)
                set_status_field(3, system_texts.label_distance, status_drawing_length(w.distance));
            else if (tool() == tool_measure_area && !w.area_corners.empty())
                length_and_angle(w.area_corners.back(), cursor);
            else if (tool() == tool_measure_distance || is_chain_tool())
                length_and_angle(w.first, cursor);
            break;
        case 3:
            if (is_arrow_tool())
                set_status_field(3, system_texts.label_length, status_drawing_length(std::fabs(w.distance)));
            else if (tool() == tool_measure_distance || is_chain_tool()) {
                set_status_field(3, system_texts.label_length, status_drawing_length(length(w.second - w.first)));
                set_status_field(4, system_texts.label_distance, status_drawing_length(w.distance));
            }
            break;
        case 4:
            if (is_chain_tool()) {
                // The same base point as in `figure`, so the shown length fits the dimension that
                // a click would create.
                const TPointD base = tool() == tool_multiple_dimension ? w.first : w.chain_previous;
                set_status_field(3, system_texts.label_length, status_drawing_length(length(w.foot - base)));
                set_status_field(4, system_texts.label_distance, status_drawing_length(w.distance));
            }
            break;
        default: break;
    }
}

void register_dimension_coord_entries() {
    // A second start of the window replaces the rows of the first.
    std::erase_if(coord_entry_rows.rows, [](const CoordEntryRow& r) {
        return r.first >= tool_measure_distance && r.last <= tool_measure_area;
    });
    for (uint16_t tool_number = tool_measure_distance; tool_number <= tool_measure_area; ++tool_number) {
        // These two numbers lie within the range but get no row here.
        if (tool_number == 302 || tool_number == tool_measure_303) continue;
        // A copy of the standard row for each tool, in which just the measures are replaced.
        CoordEntryRow row = standard_coord_entry_row(tool_number);
        row.measures = dimension_status_measures;
        register_coord_entry(tool_number, tool_number, std::move(row));
    }
}

}  // namespace zk
