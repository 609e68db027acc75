#include "tools/element/polylines.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "mainwindow/tool_work.h"
#include "model/edits/creators.h"
#include "model/edits/edit_scope.h"
#include "model/geometry/geometry.h"
#include "model/geometry/view_transform.h"
#include "model/settings/settings.h"
#include "model/state/state.h"
#include "model/state/tool_numbers.h"
#include "model/store/groups.h"
#include "model/store/object_store.h"
#include "tools/element/element_common.h"
#include "tools/element/element_family.h"

namespace zk {

namespace {

using namespace element;

bool is_multi_tool(uint16_t tool) { return (tool == tool_line || tool == tool_polyline) && tool_work.multi_line_mode; }

bool serves(uint16_t tool) { return tool == tool_polyline || (tool == tool_line && tool_work.multi_line_mode); }

const TMultiLineOpt& multi() { return settings.multi_line_settings; }

// The offset of parallel `entry` of the segment a -> b: left of the direction
// of drawing as seen on the screen for a positive distance.
TPointD offset(TPointD a, TPointD b, int entry) {
    const double d = current_view().guarded().pixels(multi().multi_line_distance[size_t(entry)]);
    const double dx = b.x - a.x, dy = b.y - a.y;
    const double len = std::hypot(dx, dy);
    if (!(len > 0) || !std::isfinite(d)) return {0, 0};
    return {d * dy / len, -d * dx / len};
}

// A line in the pen, style and colour of its entry.
int32_t add_entry_line(const MultiLineSegment& s) {
    const size_t i = size_t(s.entry);
    NewObjectAttributes look = current_object_attributes();
    look.colour = multi().multi_line_colour[i];
    look.pen = multi().multi_line_pen[i];
    look.line_style = int8_t(multi().multi_line_style[i]);
    return add_drawn_line(look, s.a, s.b);
}

// The lines as one group in one undo step; nothing for no lines.
void create_multi_group(const std::vector<MultiLineSegment>& lines) {
    std::vector<TPointD> corners;
    corners.reserve(2 * lines.size());
    for (const MultiLineSegment& s : lines) {
        corners.push_back(s.a);
        corners.push_back(s.b);
    }
    create_line_group_of(corners, lines.size(), [&](size_t i) { return add_entry_line(lines[i]); });
}

// One line between drawing positions.
void create_plain_line(TPointD a, TPointD b) {
    EditScope scope(EditKind::new_objects, false);
    const int32_t p = add_line_object(current_line_attributes(), a.x, a.y, b.x, b.y);
    if (p == 0) {
        scope.abandon();
        return;
    }
    stamp_new_object(p);
    paint(p, true);
}

// Room for one more vertex: the path goes through the shared point buffer
// when it is written or drawn.
bool room_for_vertex() { return tool_work.collected_points.size() + 2 < size_t(point_buffer_capacity); }

void figure(Canvas& c, int phase, TPointD at) {
    if (phase != 2) return;
    const TPointD p1 = point_px(1);
    const auto& points = tool_work.collected_points;
    if (is_multi_tool(state.tool.tool_state)) {
        std::vector<TPointD> v;
        if (state.tool.tool_state == tool_polyline) v = pixels_of(points);
        if (v.empty()) v.push_back(p1);
        v.push_back(at);
        const bool closed = state.tool.tool_state == tool_polyline && tool_work.multi_line_closed;
        for (const MultiLineSegment& s : multi_polyline_lines(v, closed)) segment(c, s.a, s.b);
        return;
    }
    segment(c, p1, at);
    if (tool_work.multi_line_closed && points.size() > 1) segment(c, at, current_view().guarded().pixel(points.front()));
}

void click(int phase) {
    auto& points = tool_work.collected_points;
    if (phase == 1) {
        points.assign(1, construction()[1]);
        return;
    }
    if (phase != 2) return;
    const TPointD p1 = point_px(1), p2 = point_px(2);
    if (state.tool.tool_state == tool_line) {
        set_only_phase(1);
        create_multi_group(multi_polyline_lines({p1, p2}, false));
        return;
    }
    // Polylines stay in phase 2; the next segment starts at the point just clicked.
    set_only_phase(2);
    if (!room_for_vertex()) return;
    if (!tool_work.multi_line_mode) create_plain_line(construction()[1], construction()[2]);
    points.push_back(construction()[2]);
    set_point_px(1, p2);
}

void end(bool aborted) {
    auto& points = tool_work.collected_points;
    if (!aborted && state.tool.tool_state == tool_polyline) {
        if (tool_work.multi_line_mode) {
            if (points.size() >= 2)
                create_multi_group(multi_polyline_lines(pixels_of(points), tool_work.multi_line_closed != 0));
        } else if (tool_work.multi_line_closed && points.size() >= 3) {
            // Two points make one segment: closing it would only double it.
            create_plain_line(construction()[1], points.front());
        }
    }
    points.clear();
}

}  // namespace

std::vector<MultiLineSegment> multi_polyline_lines(const std::vector<TPointD>& vertices, bool closed) {
    // A vertex repeated at once makes no segment (and has no direction).
    std::vector<TPointD> v;
    v.reserve(vertices.size());
    for (const TPointD& p : vertices)
        if (v.empty() || !(p == v.back())) v.push_back(p);
    if (closed && v.size() > 1 && v.back() == v.front()) v.pop_back();
    std::vector<MultiLineSegment> out;
    const size_t m = v.size();
    if (m < 2) return out;
    const bool closed_path = closed && m >= 3;
    const size_t open_segments = m - 1;
    const size_t segments = open_segments + (closed_path ? 1 : 0);
    auto seg_start = [&](size_t k) { return v[k]; };
    auto seg_end = [&](size_t k) { return v[(k + 1) % m]; };

    // Per entry: the joined parallels of every segment (the closing one last).
    std::array<std::vector<MultiLineSegment>, 6> parallels;
    for (int i = 1; i <= 5; ++i) {
        if (multi().multi_line_shown[size_t(i)] != 1) continue;
        auto& o = parallels[size_t(i)];
        o.resize(segments);
        for (size_t k = 0; k < segments; ++k) {
            const TPointD a = seg_start(k), b = seg_end(k), u = offset(a, b, i);
            o[k] = {{a.x + u.x, a.y + u.y}, {b.x + u.x, b.y + u.y}, i};
        }
        // The joint of segment k with segment n is one point, taken by both.
        auto join = [&](size_t k, size_t n) {
            double x, y;
            if (!intersect_lines(o[k].a.x, o[k].a.y, o[k].b.x, o[k].b.y, o[n].a.x, o[n].a.y, o[n].b.x, o[n].b.y, x,
                                 y))
                return;
            o[k].b = o[n].a = {x, y};
        };
        for (size_t k = 0; k + 1 < segments; ++k) join(k, k + 1);
        if (closed_path) join(segments - 1, 0);
    }

    const bool middle = multi().multi_line_shown[0] == 1;
    for (size_t k = 0; k < open_segments; ++k) {
        const bool last = k + 1 == open_segments;
        if (middle) out.push_back({seg_start(k), seg_end(k), 0});
        if (closed_path && last && middle) out.push_back({v[m - 1], v[0], 0});
        for (int i = 1; i <= 5; ++i) {
            const auto& o = parallels[size_t(i)];
            if (o.empty()) continue;
            out.push_back(o[k]);
            if (closed_path && last) out.push_back(o[segments - 1]);
        }
    }
    return out;
}

void start_multi_line_tool() {
    tool_work.multi_line_mode = 1;
    start_tool(tool_line);
}

void start_polyline_tool(bool multi_lines, bool closed) {
    tool_work.multi_line_mode = multi_lines ? 1 : 0;
    tool_work.multi_line_closed = closed ? 1 : 0;
    start_tool(tool_polyline);
}

namespace element {

const ElementToolGroup& polyline_tools() {
    static const ElementToolGroup group{&serves, &figure, &click, &end};
    return group;
}

}  // namespace element

}  // namespace zk
