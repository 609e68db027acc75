#include "model/edits/rotate_mirror.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "model/edits/edit_participants.h"
#include "model/edits/edit_scope.h"
#include "model/geometry/geometry.h"
#include "model/geometry/object_points.h"
#include "model/geometry/view_transform.h"
#include "model/selection/extents.h"
#include "model/selection/selection.h"
#include "model/state/state.h"
#include "model/state/tool_numbers.h"
#include "model/store/accessors.h"
#include "model/store/object_store.h"

namespace zk {

namespace {

bool finite(std::initializer_list<double> values) {
    return std::all_of(values.begin(), values.end(), [](double v) { return std::isfinite(v); });
}

// The angle brought into -360..360, its sign kept.
double reduce_turn_angle(double angle) {
    while (angle > 360) angle -= 360;
    while (angle < -360) angle += 360;
    return angle;
}

// An arc rotation or text angle after a turn: above 360 comes down, a
// negative result stays negative.
float turned_angle(float angle, double by) {
    float a = float(double(angle) + by);
    while (a > 360) a -= 360;
    return a;
}

// An angle after a mirror about a line at direction s: 2s - a, brought back
// once from either side.
float mirrored_angle(float a, float s) {
    float m = 2 * s - a;
    if (m < 0) m += 360;
    if (m > 360) m -= 360;
    return m;
}

// The stored box of every group whose end marker is selected becomes the box
// of its live members, as they stand now. One walk over the store for all
// groups, nested ones included: each group's box is merged into the group
// around it.
void refresh_selected_group_boxes() {
    const int32_t n = store.object_count;
    // Which group starts belong to a selected end.
    std::vector<uint8_t> wanted(size_t(n) + 1, 0);
    std::vector<int32_t> starts;
    for (int32_t p = 1; p <= n; ++p) {
        if (!is_object_live(p)) continue;
        const TObjectKind k = get_object_kind(p);
        if (k == kind_group_start) {
            starts.push_back(p);
        } else if (k == kind_group_end && !starts.empty()) {
            if (is_object_selected(p)) wanted[size_t(starts.back())] = 1;
            starts.pop_back();
        }
    }

    const ViewTransform view = current_view();
    GroupBoxes boxes;
    for (int32_t p = 1; p <= n; ++p) {
        if (!is_object_live(p)) continue;
        const TObjectKind k = get_object_kind(p);
        if (k == kind_group_start) {
            boxes.open(p, wanted[size_t(p)] != 0);
        } else if (k == kind_group_end) {
            boxes.close();
        } else if (boxes.stored_open() > 0) {
            boxes.add(view, p);
        }
    }
}

// ---- turning

void turn(const TTurn& t, TPointD& q) { turn_point(t, q.x, q.y); }

void rotate_dimension(tmessdaten& r, const TTurn& t) {
    const TPointD p3 = r.p3, p4 = r.p4;
    turn(t, r.p1);
    turn(t, r.p2);
    turn(t, r.p3);
    const uint8_t kind = r.dimension_kind;
    if (kind == 7 || kind == 8 || kind == 9) {
        // The shoulder of an arrow stays horizontal, as long and on the same side.
        r.p4 = {r.p3.x + (p4.x - p3.x), r.p3.y};
    } else if (kind != 10) {
        turn(t, r.p4);
    }
    if (r.text_offset.x != 0 || r.text_offset.y != 0) {
        // A hand-placed number of a linear dimension goes back to its automatic place.
        if (kind >= 2 && kind <= 6)
            r.text_offset = {0, 0};
        else
            turn(t, r.text_offset);
    }
}

// Turns one object; true for a group end, whose group's box must follow.
bool rotate_one(int32_t p, const TTurn& t, double angle, bool pictures) {
    const TObjectKind k = get_object_kind(p);
    switch (k) {
        case kind_arc:
            if (tbogendaten* r = record_at<tbogendaten>(p)) {
                turn_point(t, r->centre_x, r->centre_y);
                r->rotation = turned_angle(r->rotation, angle);
            }
            return false;
        case kind_text:
            if (Ttextdaten* r = record_at<Ttextdaten>(p)) {
                turn_point(t, r->x, r->y);
                r->angle = turned_angle(r->angle, angle);
            }
            return false;
        case kind_flowing_text:
            if (Tfliestextdaten* r = record_at<Tfliestextdaten>(p)) {
                turn_point(t, r->x, r->y);
                r->angle = turned_angle(r->angle, angle);
            }
            return false;
        case kind_dimension:
            if (tmessdaten* r = record_at<tmessdaten>(p)) rotate_dimension(*r, t);
            return false;
        case kind_group_start: return false;  // its box follows at the group end
        case kind_group_end: return true;
        case kind_bitmap:
        case kind_metafile:
            if (!pictures) return false;
            break;
        default: break;
    }
    for_each_object_point(p, [&t](double& x, double& y) { turn_point(t, x, y); });
    return false;
}

void turn_grip_points(const TTurn& t) {
    if (state.selection.grip_marks_shown != 1 || state.tool.tool_state == tool_radial_copy ||
        state.tool.tool_state == tool_radial_rotate)
        return;
    const ViewTransform v = current_view();
    const TTurn view{v.pixels(t.cx), v.pixels(t.cy), t.s, t.c};
    const int32_t n = std::clamp<int32_t>(state.selection.grip_count, 0, int32_t(state.selection.grip_points.size()));
    for (int32_t i = 0; i < n; ++i) turn(view, state.selection.grip_points[size_t(i)]);
}

// ---- mirroring

bool is_about_horizontal(float v) { return (v > -1 && v < 1) || (v > 179 && v < 181); }
bool is_about_vertical(float v) { return (v > 89 && v < 91) || (v > 269 && v < 271); }

struct Mirror {
    double x1, y1, x2, y2;
    float s;  // direction of the line
    void operator()(double& x, double& y) const { mirror_point_about_line(x, y, x1, y1, x2, y2); }
    void operator()(TPointD& q) const { mirror_point_about_line(q.x, q.y, x1, y1, x2, y2); }
    TPointD image(TPointD q) const {
        (*this)(q);
        return q;
    }
};

void mirror_arc(tbogendaten& r, const Mirror& m) {
    m(r.centre_x, r.centre_y);
    r.rotation = mirrored_angle(r.rotation, m.s);
    float a = 360 - r.start_angle, b = 360 - r.end_angle;
    if (a < 0 || b < 0) {
        a += 360;
        b += 360;
    }
    if (a > 720 || b > 720) {
        a -= 360;
        b -= 360;
    }
    // The arc runs the other way round.
    r.start_angle = b;
    r.end_angle = a;
}

void mirror_flowing_text(int32_t p, Tfliestextdaten& r, const Mirror& m) {
    TTextCorners c;
    if (!get_flowing_text_corners(p, c)) return;
    const float a = r.angle;
    // A text along or across an axis-parallel line keeps its angle: only its
    // box is mirrored, and it stays readable.
    TPointD anchor;
    if (is_about_horizontal(a) && is_about_vertical(m.s))
        anchor = m.image(c[1]);
    else if (is_about_horizontal(a) && is_about_horizontal(m.s))
        anchor = m.image(c[3]);
    else if (is_about_vertical(a) && is_about_vertical(m.s))
        anchor = m.image(c[3]);
    else if (is_about_vertical(a) && is_about_horizontal(m.s))
        anchor = m.image(c[1]);
    else {
        anchor = m.image(c[3]);
        r.angle = mirrored_angle(a, m.s);
    }
    r.x = anchor.x;
    r.y = anchor.y;
}

// Mirrors one object; true for a group end.
bool mirror_one(int32_t p, const Mirror& m) {
    switch (get_object_kind(p)) {
        case kind_arc:
            if (tbogendaten* r = record_at<tbogendaten>(p)) mirror_arc(*r, m);
            return false;
        case kind_text:
            if (Ttextdaten* r = record_at<Ttextdaten>(p)) {
                TTextCorners c;
                if (!get_text_corners(p, c)) return false;
                const TPointD anchor = m.image(c[3]);
                r->x = anchor.x;
                r->y = anchor.y;
                r->angle = mirrored_angle(r->angle, m.s);
            }
            return false;
        case kind_flowing_text:
            if (Tfliestextdaten* r = record_at<Tfliestextdaten>(p)) mirror_flowing_text(p, *r, m);
            return false;
        case kind_group_start: return false;
        case kind_group_end: return true;
        default: break;
    }
    for_each_object_point(p, [&m](double& x, double& y) { m(x, y); });
    return false;
}

}  // namespace

TTurn make_turn(double cx, double cy, double angle) {
    TTurn t{cx, cy, 0, 1};
    const double a = std::fmod(angle, 360.0);
    const double quarters = a / 90;
    if (quarters == std::floor(quarters)) {
        // Quarter turns exactly, so that four of them give back the start.
        static constexpr double sines[4] = {0, 1, 0, -1};
        const int q = ((int(quarters) % 4) + 4) % 4;
        t.s = sines[q];
        t.c = sines[(q + 1) % 4];
    } else {
        const double r = a * (std::numbers::pi / 180);
        t.s = std::sin(r);
        t.c = std::cos(r);
    }
    return t;
}

void rotate_selection(double cx, double cy, double angle) {
    if (!finite({cx, cy, angle})) return;
    angle = reduce_turn_angle(angle);
    const TTurn t = make_turn(cx, cy, angle);
    bool groups = false;
    const int32_t n = store.object_count;
    for (int32_t p = 1; p <= n; ++p) {
        if (!store.object_selected[size_t(p)]) continue;
        if (is_line_kind(get_object_kind(p))) {
            // The hot path: a selection of many lines.
            if (TLineData* r = record_at<TLineData>(p)) {
                turn_point(t, r->x1, r->y1);
                turn_point(t, r->x2, r->y2);
            }
            continue;
        }
        groups |= rotate_one(p, t, angle, true);
    }
    if (groups) refresh_selected_group_boxes();
    turn_grip_points(t);
}

void rotate_object(int32_t position, double cx, double cy, double angle) {
    if (position < 1 || position > store.object_count || !is_object_selected(position)) return;
    if (!finite({cx, cy, angle})) return;
    angle = reduce_turn_angle(angle);
    const TTurn t = make_turn(cx, cy, angle);
    if (rotate_one(position, t, angle, false)) refresh_selected_group_boxes();
    turn_grip_points(t);
}

void mirror_point_about_line(double& x, double& y, double x1, double y1, double x2, double y2) {
    double fx, fy;  // the foot of the point on the line
    if (x1 == x2) {
        fx = x1;
        fy = y;
    } else if (y1 == y2) {
        fx = x;
        fy = y1;
    } else {
        const double dx = x2 - x1, dy = y2 - y1;
        const double t = ((x - x1) * dx + (y - y1) * dy) / (dx * dx + dy * dy);
        fx = x1 + t * dx;
        fy = y1 + t * dy;
    }
    x = 2 * fx - x;
    y = 2 * fy - y;
}

void mirror_selection(double x1, double y1, double x2, double y2) {
    if (!finite({x1, y1, x2, y2})) return;
    // Two equal points mirror about the vertical line through them; the
    // angles follow the same line.
    const float s = x1 == x2 && y1 == y2 ? 90.0f : compute_line_angle(x1, y1, x2, y2);
    const Mirror m{x1, y1, x2, y2, s};
    bool groups = false;
    const int32_t n = store.object_count;
    for (int32_t p = 1; p <= n; ++p)
        if (store.object_selected[size_t(p)]) groups |= mirror_one(p, m);
    if (groups) refresh_selected_group_boxes();
    if (state.selection.grip_marks_shown == 1) {
        const ViewTransform view = current_view();
        const int32_t count =
            std::clamp<int32_t>(state.selection.grip_count, 0, int32_t(state.selection.grip_points.size()));
        for (int32_t i = 0; i < count; ++i) {
            TPointD& g = state.selection.grip_points[size_t(i)];
            double x = view.units(g.x), y = view.units(g.y);
            m(x, y);
            g = {view.pixels(x), view.pixels(y)};
        }
    }
}

// ---- the commands

bool edit_rotate_selection(double cx, double cy, double angle) {
    if (!finite({cx, cy, angle}) || std::fmod(angle, 360.0) == 0 || !anything_selected()) return false;
    EditScope scope(EditKind::in_place);
    rotate_selection(cx, cy, angle);
    compute_selection_extents();
    return scope.kept_inside_drawing_range();
}

bool edit_rotate_object(int32_t position, double cx, double cy, double angle) {
    if (!finite({cx, cy, angle}) || std::fmod(angle, 360.0) == 0) return false;
    if (position < 1 || position > store.object_count || !is_object_selected(position)) return false;
    const TObjectKind k = get_object_kind(position);
    if (k == kind_bitmap || k == kind_metafile || k == kind_group_start) return false;
    const int32_t rank = selection_rank(position);
    EditScope scope(EditKind::in_place);
    if (scope.abandoned()) return false;
    rotate_object(nth_selected_position(rank), cx, cy, angle);
    compute_selection_extents();
    return scope.kept_inside_drawing_range();
}

bool edit_mirror_selection(double x1, double y1, double x2, double y2) {
    if (!finite({x1, y1, x2, y2}) || (x1 == x2 && y1 == y2) || !anything_selected()) return false;
    EditScope scope(EditKind::in_place);
    mirror_selection(x1, y1, x2, y2);
    compute_selection_extents();
    return scope.kept_inside_drawing_range();
}

}  // namespace zk
