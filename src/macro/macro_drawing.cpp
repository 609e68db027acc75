// The drawing and attribute commands. Macro coordinates are user coordinates:
// the drawing's unit of measure at full size, measured from the user origin
// along the user axes, y pointing up. Objects are created through the
// store's creators as the drawing tools create them, in the run's one undo
// step; each is painted as soon as it exists.

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

#include "macro/macro_commands.h"
#include "macro/macro_interpreter.h"
#include "model/edits/creators.h"
#include "model/geometry/geometry.h"
#include "model/geometry/user_coordinates.h"
#include "model/geometry/view_transform.h"
#include "model/selection/extents.h"
#include "model/selection/selection.h"
#include "model/settings/list_helpers.h"
#include "model/state/state.h"
#include "model/state/tool_numbers.h"
#include "model/store/accessors.h"
#include "model/store/attributes.h"
#include "model/store/groups.h"
#include "model/store/object_store.h"
#include "platform/codepage.h"
#include "render/picture_drawing.h"
#include "render/text_rendering.h"
#include "tools/dimension/dimension_family.h"

namespace zk {

namespace {

using M = MacroInterpreter;

// Thrown when a coordinate or length comes out infinite or as no number. The commands below do not
// catch it, so it ends a command at once; where operands are converted before they are dropped,
// they are still on the stack then.
struct BadNumber {};

TPointD finite_point(double x, double y) {
    if (!std::isfinite(x) || !std::isfinite(y)) throw BadNumber{};
    return {x, y};
}

// A point given as two texts, in drawing units.
TPointD point_of(const std::string& x, const std::string& y) {
    double px = 0, py = 0;
    parse_user_coords_text(x, y, px, py);
    return finite_point(px, py);
}

// An offset given as two texts, in drawing units.
TPointD offset_of(const std::string& dx, const std::string& dy) {
    // The conversion treats the pair as a position and so includes the user origin; taking the
    // origin off leaves the scaled and turned offset. With origin (100, 50), level axes and a
    // factor of 1, the offset 10 0 converts to (110, 50) and returns (10, 0).
    const TPointD p = point_of(dx, dy);
    return finite_point(p.x - state.sheet.user_origin_x, p.y - state.sheet.user_origin_y);
}

// A length (radius) given as text, in drawing units.
double length_of(const std::string& text) {
    // The factor leads from drawing units to user units, so reading a length divides by it: "5" at
    // factor 0.1 is 50 drawing units. The check also catches a division by zero.
    const double v = M::number(text) / user_length_factor();
    if (!std::isfinite(v)) throw BadNumber{};
    return v;
}

TPointD plus(TPointD a, TPointD b) { return {a.x + b.x, a.y + b.y}; }

// A drawing point in user coordinates and back, so that rectangles lie
// along the user axes.
TPointD user_of(TPointD d) {
    TPointD u;
    world_to_user_coords(d.x, d.y, u.x, u.y);
    return u;
}
TPointD drawing_of_user(double ux, double uy) {
    TPointD d;
    user_offset_to_world(ux, uy, state.sheet.user_origin_x, state.sheet.user_origin_y, d.x, d.y);
    return finite_point(d.x, d.y);
}

// The four corners of the rectangle with opposite corners a and b (drawing
// units), sides along the user axes: a, (b's x, a's y), b, (a's x, b's y).
std::array<TPointD, 4> rectangle(TPointD a, TPointD b) {
    // The corners a and b pass through unchanged; the other two are found in user coordinates,
    // where the sides are level. With axes turned by 90 degrees about the origin, (0, 0) and (4,
    // 2) give the corners (0, 0), (0, 2), (4, 2), (0 + 4, 0).
    const TPointD ua = user_of(a), ub = user_of(b);
    return {a, drawing_of_user(ub.x, ua.y), b, drawing_of_user(ua.x, ub.y)};
}

// Turns an angle measured from the user x axis into one measured in the drawing: 30 with axes
// turned by 15 gives 45.
float screen_angle(double user_angle) {
    return float(user_angle + double(state.sheet.user_axes_angle));
}

// ---- the shape settings

void fill_setup(M& m, int32_t p) {
    // Gives object p the fill that SETPATTERN, SETBORDER and SETBORDERCOLOR left behind. Texture
    // and transparency have no command here and are reset.
    set_shape_hatch(p, m.hatch_name);
    set_shape_border_colour(p, macro_draw.border_colour);
    set_shape_border_flag(p, macro_draw.fill_border ? 1 : 0);
    set_shape_texture(p, 0, 0);
    set_shape_transparency(p, 0);
}

// The counterpart for unfilled shapes: the hatch name is emptied, and the caller decides on the
// border instead of the macro's settings being read here.
void outline_setup(int32_t p, bool border, TColor border_colour) {
    set_shape_hatch(p, "");
    set_shape_border_colour(p, border_colour);
    set_shape_border_flag(p, border ? 1 : 0);
}

using Create = std::function<int32_t(const NewObjectAttributes&)>;

// Creates an object with the given attributes in the run's step; settings(p)
// runs before it is painted.
void make_as(M& m, const NewObjectAttributes& attributes, const Create& create,
             const std::function<void(int32_t)>& settings = {}) {
    // The step must be open before create runs, because create already adds the object to the
    // store.
    m.open_undo_step();
    m.take_object(create(attributes), settings);
}

// With the current attributes.
void make(M& m, const Create& create, const std::function<void(int32_t)>& settings = {}) {
    make_as(m, current_object_attributes(), create, settings);
}

// A filled shape is made in the fill style -dash.
void make_filled(M& m, const Create& create) {
    NewObjectAttributes a = current_object_attributes();
    // Uses m.dash and not the current line style. The two can differ: SETDASH with 40 sets the
    // dash to 40 but leaves the line style alone, so a filled shape is made with -40.
    a.line_style = int8_t(-int(m.dash));
    make_as(m, a, create, [&m](int32_t p) { fill_setup(m, p); });
}

int32_t line(const NewObjectAttributes& a, TPointD p, TPointD q) { return add_line_object(a, p.x, p.y, q.x, q.y); }

int32_t arc(const NewObjectAttributes& a, TPointD centre, double rx, double ry, float start, float end,
            float rotation) {
    return add_arc_object(a, centre.x, centre.y, rx, ry, start, end, rotation);
}

// The outline into the point buffer.
bool fill_point_buffer(const std::vector<TPointD>& points) {
    // The point buffer is shared through store, and the polygon and spline creators are handed
    // attributes alone, so it must be filled just before they are called. Too many points return
    // false and leave the buffer as it was.
    if (points.size() > size_t(point_buffer_capacity)) return false;
    store.point_count = 0;
    for (const TPointD& d : points) point_buffer_append(d.x, d.y);
    return true;
}

// While a wall tool is active, a polygon takes the secondary colour.
int32_t polygon(NewObjectAttributes a, const std::vector<TPointD>& points) {
    // Returns 0, meaning no object, for fewer than two points or more than the buffer holds. The
    // attributes are taken by value since the colour may be changed for this one object.
    if (points.size() < 2 || !fill_point_buffer(points)) return 0;
    if (state.tool.tool_state == tool_single_wall || state.tool.tool_state == tool_wall_chain)
        a.colour = state.attributes.secondary_colour;
    return add_polygon_object(a);
}

int32_t spline(const NewObjectAttributes& a, const std::vector<TPointD>& points) {
    if (points.size() < 2 || !fill_point_buffer(points)) return 0;
    return add_spline_object(a);
}

// x1 y1 ... xn yn n: the points, the pair pushed last first. False (after
// reporting) when the count is no integer the buffer holds or the stack runs out.
bool take_points(M& m, const std::string& t, std::vector<TPointD>& points) {
    // The count lies on top and is removed first. For 0 0 10 0 10 5 3 the result is (10, 5), (10,
    // 0), (0, 0). A count of zero or less succeeds with no points, and the shape functions then
    // make nothing.
    if (!m.need(1, t)) return false;
    const int32_t n = M::integer(m.top());
    m.drop(1);
    if (n >= point_buffer_capacity) {
        m.fail(MacroErrorCode::invalid_parameter, t);
        return false;
    }
    for (int32_t i = 0; i < n; ++i) {
        if (!m.need(2, t)) return false;
        // y was pushed after x and so comes off first; the order of these two pops matters.
        const std::string y = m.pop(), x = m.pop();
        points.push_back(point_of(x, y));
    }
    return true;
}

// Text widths of large fonts are measured at a size the font engine handles
// and scaled; widths grow with the size.
constexpr int32_t largest_measured_size = 2000;
int32_t scaled_width(int32_t size, const std::function<int32_t(int32_t)>& measure) {
    if (size <= largest_measured_size) return measure(size);
    // For size 5000 with 800 measured at size 2000 the result is 800 * 5000 / 2000 = 2000.
    return int32_t(std::lround(double(measure(largest_measured_size)) * size / largest_measured_size));
}

// The integer operand of an attribute command; error 5 when it is none.
bool attribute_integer(M& m, const std::string& t, const std::string& text, int32_t& value) {
    if (M::try_integer(text, value)) return true;
    m.fail(MacroErrorCode::invalid_parameter, t);
    return false;
}

// Keeps the low byte of each part, so 256 counts as 0 and -1 as 255. Red goes lowest: 255, 128, 0
// gives 0x0080FF.
TColor colour_of_bytes(int32_t r, int32_t g, int32_t b) {
    return TColor(uint32_t(r) & 0xFF) | (TColor(uint32_t(g) & 0xFF) << 8) | (TColor(uint32_t(b) & 0xFF) << 16);
}

// Three integer operands r g b of a colour command, removed; false after error 5.
bool colour_operands(M& m, const std::string& t, int32_t& r, int32_t& g, int32_t& b) {
    if (!m.need(3, t)) return false;
    // The chain stops at the first operand that is no integer, so one command reports one error at
    // most. The three operands are dropped either way, which leaves the stack the same height
    // after success and failure.
    const bool ok = attribute_integer(m, t, m.top(2), r) && attribute_integer(m, t, m.top(1), g) &&
                    attribute_integer(m, t, m.top(0), b);
    m.drop(3);
    return ok;
}

// The standard pen (1..24) whose width is nearest to the width in mm; the
// lower one on a tie; `fallback` when none lies within 10000 mm.
int32_t find_nearest_pen(double width_mm, int32_t fallback) {
    int32_t best = fallback;
    double best_distance = 10000;
    for (int pen = 1; pen < pen_count; ++pen) {
        // Pen widths are stored in ten-thousandths of a millimetre, so 3500 is 0.35 mm. The strict
        // comparison below keeps the earlier pen when two are equally near.
        const double d = std::fabs(double(state.sheet.pen_widths[size_t(pen)]) / 10000.0 - width_mm);
        if (d < best_distance) {
            best_distance = d;
            best = pen;
        }
    }
    return best;
}

// ---- path commands

void moveto(M& m, const std::string& t) {
    if (!m.need(2, t)) return;
    // top(0) is the operand pushed last, which is y, and top(1) is x. Setting both points starts a
    // new path, and CLOSEPATH will return here.
    const TPointD p = point_of(m.top(1), m.top(0));
    m.drop(2);
    macro_draw.current_point = macro_draw.path_start = p;
}

void rmoveto(M& m, const std::string& t) {
    if (!m.need(2, t)) return;
    const TPointD d = offset_of(m.top(1), m.top(0));
    m.drop(2);
    // The offset counts from the current point: (10, 10) moved by (5, 0) gives (15, 10). The sum
    // is checked again because two finite numbers can still overflow.
    macro_draw.current_point = macro_draw.path_start = finite_point(macro_draw.current_point.x + d.x, macro_draw.current_point.y + d.y);
}

void line_to(M& m, TPointD end) {
    // The line is created from the old current point, so that point may move on only afterwards.
    // Lines take the line attributes, where the other shapes start from the object attributes.
    make_as(m, current_line_attributes(), [&](const auto& a) { return line(a, macro_draw.current_point, end); });
    macro_draw.current_point = end;
}

void lineto(M& m, const std::string& t) {
    if (!m.need(2, t)) return;
    const TPointD p = point_of(m.top(1), m.top(0));
    m.drop(2);
    line_to(m, p);
}

void rlineto(M& m, const std::string& t) {
    if (!m.need(2, t)) return;
    const TPointD d = offset_of(m.top(1), m.top(0));
    m.drop(2);
    line_to(m, finite_point(macro_draw.current_point.x + d.x, macro_draw.current_point.y + d.y));
}

// Takes no operands. The current point ends on the start of the path, which itself stays, so
// further lines can be closed to the same place.
void closepath(M& m, const std::string&) { line_to(m, macro_draw.path_start); }

void box_to(M& m, TPointD corner) {
    // The corners are fixed before the loop. The outline becomes four separate line objects, the
    // last joining corner 3 to corner 0 through the remainder, and the current point moves to the
    // opposite corner.
    const auto c = rectangle(macro_draw.current_point, corner);
    for (size_t i = 0; i < 4; ++i)
        make_as(m, current_line_attributes(), [&](const auto& a) { return line(a, c[i], c[(i + 1) % 4]); });
    macro_draw.current_point = corner;
}

// Makes one polygon instead of four lines and, unlike the outlined box, leaves the current point
// where it was.
void filled_box_to(M& m, TPointD corner) {
    const auto c = rectangle(macro_draw.current_point, corner);
    make_filled(m, [&](const auto& a) { return polygon(a, {c.begin(), c.end()}); });
}

void box(M& m, const std::string& t) {
    if (!m.need(2, t)) return;
    const TPointD p = point_of(m.top(1), m.top(0));
    m.drop(2);
    box_to(m, p);
}

void rbox(M& m, const std::string& t) {
    if (!m.need(2, t)) return;
    const TPointD d = offset_of(m.top(1), m.top(0));
    m.drop(2);
    box_to(m, plus(macro_draw.current_point, d));
}

void fbox(M& m, const std::string& t) {
    if (!m.need(2, t)) return;
    const TPointD p = point_of(m.top(1), m.top(0));
    m.drop(2);
    filled_box_to(m, p);
}

void rfbox(M& m, const std::string& t) {
    if (!m.need(2, t)) return;
    const TPointD d = offset_of(m.top(1), m.top(0));
    m.drop(2);
    filled_box_to(m, plus(macro_draw.current_point, d));
}

// ---- circles, ellipses, arcs

void circle(M& m, const std::string& t) {
    if (!m.need(1, t)) return;
    const double r = length_of(m.top());
    m.drop(1);
    // The border flag is off here whatever SETBORDER says, while ELLIPSE follows that setting. The
    // centre is the current point, which does not move.
    make(m, [&](const auto& a) { return arc(a, macro_draw.current_point, r, r, 0, 360, 0); },
         [](int32_t p) { outline_setup(p, false, 0); });
}

void fcircle(M& m, const std::string& t) {
    if (!m.need(1, t)) return;
    const double r = length_of(m.top());
    m.drop(1);
    make_filled(m, [&](const auto& a) { return arc(a, macro_draw.current_point, r, r, 0, 360, 0); });
}

void ellipse(M& m, const std::string& t) {
    if (!m.need(2, t)) return;
    const double rx = length_of(m.top(1)), ry = length_of(m.top(0));
    m.drop(2);
    make(m,
         [&](const auto& a) {
             // The radii lie along the user axes, so the ellipse is turned with them; a circle
             // looks the same at any turn and passes 0.
             return arc(a, macro_draw.current_point, rx, ry, 0, 360, state.sheet.user_axes_angle);
         },
         [](int32_t p) { outline_setup(p, macro_draw.fill_border, 0); });
}

void fellipse(M& m, const std::string& t) {
    if (!m.need(2, t)) return;
    const double rx = length_of(m.top(1)), ry = length_of(m.top(0));
    m.drop(2);
    make_filled(m, [&](const auto& a) {
        return arc(a, macro_draw.current_point, rx, ry, 0, 360, state.sheet.user_axes_angle);
    });
}

// x y r a1 a2 of ARC, ARCN and PIE. The angles go straight to the arc: the
// interactive tools' working angles stay as the user left them.
struct ArcOperands {
    TPointD centre;
    double r = 0;
    float a1 = 0, a2 = 0;
};
// Reads the five operands from the bottom up as centre, radius and angles, and converts them
// before any are dropped. The angles are plain numbers and take no length factor; the callers add
// the turn of the axes.
bool arc_operands(M& m, const std::string& t, ArcOperands& a) {
    if (!m.need(5, t)) return false;
    a.centre = point_of(m.top(4), m.top(3));
    a.r = length_of(m.top(2));
    const double a1 = M::number(m.top(1)), a2 = M::number(m.top(0));
    m.drop(5);
    a.a1 = float(a1);
    a.a2 = float(a2);
    return true;
}

void arc_command(M& m, const std::string& t) {
    ArcOperands a;
    if (!arc_operands(m, t, a)) return;
    // With user axes turned by 30, the angles 0 and 90 make an arc from 30 to 120.
    make(m, [&](const auto& at) { return arc(at, a.centre, a.r, a.r, screen_angle(a.a1), screen_angle(a.a2), 0); });
}

void arcn(M& m, const std::string& t) {
    ArcOperands a;
    if (!arc_operands(m, t, a)) return;
    // Start and end are exchanged: the operands 0 and 90 run from 90 to 0, which covers the other
    // part of the circle.
    make(m, [&](const auto& at) { return arc(at, a.centre, a.r, a.r, screen_angle(a.a2), screen_angle(a.a1), 0); });
}

void pie(M& m, const std::string& t) {
    ArcOperands a;
    if (!arc_operands(m, t, a)) return;
    NewObjectAttributes filled = current_object_attributes();
    // The fill comes from the current line style, not from m.dash as in the other filled shapes:
    // style 2 becomes -2.
    filled.line_style = int8_t(-int(filled.line_style));
    make_as(m, filled,
            [&](const auto& at) {
                return arc(at, a.centre, a.r, a.r, screen_angle(a.a1), screen_angle(a.a2), 0);
            },
            [&m](int32_t p) { fill_setup(m, p); });
}

// ---- curves and areas

void curveto(M& m, const std::string& t) {
    if (!m.need(4, t)) return;
    const TPointD p1 = point_of(m.top(3), m.top(2)), p2 = point_of(m.top(1), m.top(0));
    m.drop(4);
    // A spline object with three points, the current one first. The current point moves to the
    // last only after the spline is made, because the creation reads it.
    make(m, [&](const auto& a) { return spline(a, {macro_draw.current_point, p1, p2}); },
         [](int32_t p) { outline_setup(p, macro_draw.fill_border, 0); });
    macro_draw.current_point = p2;
}

void spline_command(M& m, const std::string& t) {
    std::vector<TPointD> points;
    if (!take_points(m, t, points)) return;
    // Differs from CURVETO in taking the border colour the macro set. The current point plays no
    // part and stays.
    make(m, [&](const auto& a) { return spline(a, points); },
         [](int32_t p) { outline_setup(p, macro_draw.fill_border, macro_draw.border_colour); });
}

void fspline(M& m, const std::string& t) {
    std::vector<TPointD> points;
    if (!take_points(m, t, points)) return;
    make_filled(m, [&](const auto& a) { return spline(a, points); });
}

void area(M& m, const std::string& t) {
    std::vector<TPointD> points;
    if (!take_points(m, t, points)) return;
    // Goes through polygon, so an active wall tool changes the colour here and in the filled boxes
    // too.
    make_filled(m, [&](const auto& a) { return polygon(a, points); });
}

// ---- texts

void show(M& m, const std::string& t) {
    if (!m.need(1, t)) return;
    // One line of a flowing text holds what the drawing file keeps of it.
    const std::string text = file_name_text(m.pop());
    state.text.text_lines[1] = text;
    const char digit = char('0' + std::clamp(m.text_style, 0, 7));
    // One style digit for each character, not for each byte: "Tür" in style 1 takes "111",
    // although it is four bytes long in UTF-8.
    state.text.text_line_styles[1] = std::string(utf8_character_count(text), digit);
    const TPointD v = macro_draw.current_point;
    const std::string face = m.font_name;
    const double height = m.text_height, angle = m.text_angle;
    make(m, [&](const auto& a) {
        return add_flowing_text_object(a, face, 1, v.x, v.y, 100, float(height), float(angle), 0, 0, 0, 0, 0, 100);
    }, [&](int32_t p) {
        // The box as wide as the line, in millimetres.
        const int32_t size = int32_t(std::lround(height * text_font_factor * 100));
        const int32_t tenths = angle_tenths_in_turn(angle);
        const int32_t w = scaled_width(size, [&](int32_t s) {
            return measure_styled_text_line(measuring_canvas(), 1, face, s, tenths);
        });
        set_flowing_text_width(p, int32_t(std::lround(w / 100.0)));
    });
}

// Leaves the text on the stack while measuring, since the measuring function reads m.top(), and
// replaces it with the width at the end.
void textwidth(M& m, const std::string& t) {
    if (!m.need(1, t)) return;
    const int style = m.text_style;
    const int32_t size = int32_t(std::lround(157 * m.text_height));
    const int32_t w = scaled_width(size, [&](int32_t s) {
        // The three low bits of the style are handed over one by one, so style 5 sets the first
        // and the third flag.
        set_text_logfont(-s, 0, int32_t(std::lround(m.text_angle)), style & 1, style & 2, style & 4, m.font_name);
        Canvas& c = measuring_canvas();
        const CanvasFont kept = c.font();
        c.set_font(canvas_font_from_logfont(state.text.text_logfont));
        const int32_t width = c.text_width(m.top());
        // The measuring canvas is shared, so the font found on it is put back before returning.
        c.set_font(kept);
        return width;
    });
    // Hundredths become drawing units and then user units: 1250 at factor 0.1 gives 1.25.
    m.replace(1, M::format(w * user_length_factor() / 100.0));
}

// ---- dimensions and measuring

void measureline(M& m, const std::string& t) {
    if (!m.need(6, t)) return;
    const TPointD p1 = point_of(m.top(5), m.top(4)), p2 = point_of(m.top(3), m.top(2)),
                  p3 = point_of(m.top(1), m.top(0));
    m.drop(6);
    TPointD f;
    // The third point only fixes how far the dimension line lies from the measured points. For (0,
    // 0), (10, 0) and (4, 3) the foot is (4, 0) and the shift (0, 3), so the dimension line runs
    // from (0, 3) to (10, 3).
    project_point_on_line(p1.x, p1.y, p2.x, p2.y, p3.x, p3.y, f.x, f.y);
    const TPointD shift = finite_point(p3.x - f.x, p3.y - f.y);
    state.tool.measure_text.clear();
    make(m, [&](const auto& a) {
        // Made while the multiple dimension is the tool, it steps on like the tool's own.
        TVermassOpt& d = state.attributes.dimension_settings;
        const DimensionNumber number{std::string(), 0, multiple_dimension_step(d.line_spacing)};
        const int32_t p =
            add_dimension_object(a, d, number, 2, plus(p1, shift), plus(p2, shift), p1, p2, TPointD{0, 0});
        // With no object made, the pens are not settled and the multiple dimension is not counted
        // on.
        if (p == 0) return p;
        settle_dimension_pens(d);
        count_multiple_dimension();
        return p;
    });
}

void measure(M& m, const std::string& t) {
    std::vector<TPointD> points;
    if (!take_points(m, t, points)) return;
    // Overwrites the shared point buffer. take_points has already refused counts the buffer cannot
    // hold, so the points are appended without another check.
    store.point_count = 0;
    for (const TPointD& p : points) point_buffer_append(p.x, p.y);
    m.push(M::format(compute_polygon_area(0, int(points.size()))));
}

// ---- groups

void begingroup(M& m, const std::string& t) {
    if (!m.need(1, t)) return;
    m.group_name = file_name_text(m.pop());
    m.grouping = true;
    m.group_members.clear();
}

// Groups by way of the selection: the recorded objects that still exist are selected, and the
// selection is turned into a group. The user's earlier selection is not restored. If none of them
// is left, no group is made, but the grouping still ends.
void endgroup(M& m, const std::string& t) {
    if (!m.grouping) {
        m.fail(MacroErrorCode::endgroup_without_group, t);
        return;
    }
    // The group holds what the macro drew since BEGINGROUP, not what the
    // user had selected before.
    deselect_all_quiet();
    bool any = false;
    for (int32_t p : m.group_members) {
        // Numbers were noted when the objects were made, so one may since have been deleted or lie
        // beyond the present end.
        if (p < 1 || p > store.object_count || !is_object_live(p)) continue;
        set_object_selected(p, 1);
        any = true;
    }
    if (any) {
        m.open_undo_step();
        // The name travels through shared state and must be in place before group_selection runs.
        state.attributes.next_group_name = m.group_name;
        compute_selection_extents();
        group_selection(true);
        note_geometry_changed();
        m.note_change();
        // The group's two markers: the end at the top, the start where the
        // walk down from it comes back to depth 0.
        const int32_t end = store.object_count;
        size_t bytes = object_held_bytes(end);
        for (int32_t p = end, depth = 0; p >= 1; --p) {
            const TObjectKind k = get_object_kind(p);
            // Walking down, an end marker opens a level and a start marker closes one. For a group
            // holding another, the depth goes 1, 2, 1, 0, so the inner start does not stop the
            // search.
            depth += k == kind_group_end ? 1 : k == kind_group_start ? -1 : 0;
            if (depth == 0) {
                bytes += object_held_bytes(p);
                break;
            }
        }
        m.charge(bytes);
    }
    deselect_all();
    m.grouping = false;
    m.group_members.clear();
}

// ---- attributes

void setpen(M& m, const std::string& t) {
    if (!m.need(1, t)) return;
    int32_t n = 1;
    if (!attribute_integer(m, t, m.top(), n)) n = 1;
    m.drop(1);
    if (n >= 0 && n < pen_count) state.attributes.current_pen = uint8_t(n);
}

void setdash(M& m, const std::string& t) {
    if (!m.need(1, t)) return;
    int32_t n = 1;
    if (!attribute_integer(m, t, m.top(), n)) n = 1;
    m.drop(1);
    // Keeps the low byte as a signed value, so 200 becomes -56. Only 1 to 31 also becomes the
    // current line style, as the next line tests.
    m.dash = int8_t(uint8_t(uint32_t(n) & 0xFF));
    if (n >= 1 && n <= 31) state.attributes.current_line_style = int8_t(n);
}

void setgray(M& m, const std::string& t) {
    if (!m.need(1, t)) return;
    int32_t p = 0;
    const bool ok = attribute_integer(m, t, m.top(), p);
    m.drop(1);
    if (!ok) return;
    // The operand is the percentage of black: 0 gives 255 (white), 20 gives 255 - 51 = 204, and
    // 100 gives 0. An operand that is no integer has already left the colour untouched.
    const int32_t v = int32_t(std::nearbyint(255 - 2.55 * p));
    state.attributes.current_colour = colour_of_bytes(v, v, v);
}

void rgbcolor(M& m, const std::string& t) {
    int32_t r = 0, g = 0, b = 0;
    if (colour_operands(m, t, r, g, b)) state.attributes.current_colour = colour_of_bytes(r, g, b);
}

void cmycolor(M& m, const std::string& t) {
    int32_t c = 0, mg = 0, y = 0;
    // Each part is the complement of its operand on a scale of 0 to 255: 0 0 255 gives red 255,
    // green 255, blue 0, which is yellow.
    if (colour_operands(m, t, c, mg, y)) state.attributes.current_colour = colour_of_bytes(255 - c, 255 - mg, 255 - y);
}

void hlscolor(M& m, const std::string& t) {
    int32_t h = 0, l = 0, s = 0;
    if (!colour_operands(m, t, h, l, s)) return;
    // The hue in one turn: the colour model takes 0..360.
    const int hue = int(((int64_t(h) % 360) + 360) % 360);
    // Turns percent into the 0 to 255 scale, so 20 becomes 51. The limit keeps a huge operand
    // within the range of int, where the conversion would otherwise be undefined.
    const auto percent = [](int32_t v) { return int(std::clamp(std::nearbyint(2.55 * v), -1e6, 1e6)); };
    state.attributes.current_colour = convert_hsl_to_rgb(hue, percent(l), percent(s));
}

void setbordercolor(M& m, const std::string& t) {
    int32_t r = 0, g = 0, b = 0;
    if (colour_operands(m, t, r, g, b)) macro_draw.border_colour = colour_of_bytes(r, g, b);
}

void setborder(M& m, const std::string& t) {
    if (!m.need(1, t)) return;
    // Compares text, not value: exactly "0" switches the border off, and "0.0" switches it on.
    macro_draw.fill_border = m.pop() != "0";
}

void setpattern(M& m, const std::string& t) {
    if (!m.need(1, t)) return;
    std::string name = m.pop();
    // A single space or "0" stands for no pattern and is stored as an empty name, which the next
    // filled shape picks up.
    if (name == " " || name == "0") name.clear();
    m.hatch_name = file_name_text(name);
}

void findpen(M& m, const std::string& t) {
    if (!m.need(1, t)) return;
    double w = 0;
    if (!try_convert_text_to_float(m.top(), w) || !std::isfinite(w)) {
        // The result is put in place before the error is reported, so the command leaves one value
        // on the stack in either case. "0" is also the answer when no pen is near enough.
        m.replace(1, "0");
        m.fail(MacroErrorCode::invalid_parameter, t);
        return;
    }
    m.replace(1, std::to_string(find_nearest_pen(w, 0)));
}

void setfont(M& m, const std::string& t) {
    if (!m.need(1, t)) return;
    m.font_name = file_name_text(m.pop());
}

void scalefont(M& m, const std::string& t) {
    if (!m.need(1, t)) return;
    double h = 3.5;
    const bool ok = try_convert_text_to_float(m.top(), h) && std::isfinite(h);
    m.drop(1);
    if (!ok) {
        m.text_height = 3.5;
        m.fail(MacroErrorCode::invalid_parameter, t);
        return;
    }
    // Heights outside 0.01 to 1000 fall back to 3.5 without an error; only text that is no finite
    // number reports one.
    m.text_height = h < 0.01 || h > 1000 ? 3.5 : h;
}

void settextstyle(M& m, const std::string& t) {
    if (!m.need(1, t)) return;
    // Fractions are cut off, so 3.7 selects style 3. Values outside 0 to 7 are ignored and the
    // former style stays.
    const double n = std::trunc(M::number(m.top()));
    m.drop(1);
    if (n >= 0 && n < 8) m.text_style = int(n);
}

void textrotate(M& m, const std::string& t) {
    if (!m.need(1, t)) return;
    double a = 0;
    const bool ok = try_convert_text_to_float(m.top(), a) && std::isfinite(a);
    m.drop(1);
    if (!ok) {
        m.text_angle = 0;
        m.fail(MacroErrorCode::invalid_parameter, t);
        return;
    }
    // An angle beyond one turn is not reduced but set to 0: 400 gives 0, not 40. Both -360 and 360
    // are accepted.
    m.text_angle = a < -360 || a > 360 ? 0 : a;
}

}  // namespace

// The commands above have internal linkage and are reached through this table alone, so a new one
// needs a row here as well as its function.
void add_drawing_commands(MacroCommandTable& table) {
    const std::pair<const char*, MacroCommand> rows[] = {
        {"MOVETO", moveto},       {"RMOVETO", rmoveto},   {"LINETO", lineto},
        {"RLINETO", rlineto},     {"CLOSEPATH", closepath}, {"BOX", box},
        {"RBOX", rbox},           {"FBOX", fbox},         {"RFBOX", rfbox},
        {"CIRCLE", circle},       {"FCIRCLE", fcircle},   {"ELLIPSE", ellipse},
        {"FELLIPSE", fellipse},   {"ARC", arc_command},   {"ARCN", arcn},
        {"PIE", pie},             {"CURVETO", curveto},   {"SPLINE", spline_command},
        {"FSPLINE", fspline},     {"AREA", area},         {"SHOW", show},
        {"TEXTWIDTH", textwidth}, {"MEASURELINE", measureline}, {"MEASURE", measure},
        {"BEGINGROUP", begingroup}, {"ENDGROUP", endgroup}, {"SETPEN", setpen},
        {"SETDASH", setdash},     {"SETGRAY", setgray},   {"RGBCOLOR", rgbcolor},
        {"CMYCOLOR", cmycolor},   {"HLSCOLOR", hlscolor}, {"SETBORDERCOLOR", setbordercolor},
        {"SETBORDER", setborder}, {"SETPATTERN", setpattern}, {"FINDPEN", findpen},
        {"SETFONT", setfont},     {"SCALEFONT", scalefont}, {"SETTEXTSTYLE", settextstyle},
        {"TEXTROTATE", textrotate},
    };
    for (const auto& [keyword, command] : rows) set_macro_command(table, keyword, command);
}

}  // namespace zk
