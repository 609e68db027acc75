/*
 * Collects the points of the Bezier curve and the spline, previews them and creates the objects.
 * The Bezier curve passes through the fixed click phases and lives in the construction's points,
 * while the spline stays in phase 2 and appends clicks to tool_work.collected_points until end
 * creates it and empties the list. Spline preview and creation both pass their points through the
 * store's point buffer by way of fill_point_buffer.
 */
#include "tools/element/curves.h"

#include "mainwindow/tool_dispatch.h"
#include "mainwindow/tool_work.h"
#include "model/edits/creators.h"
#include "model/edits/edit_scope.h"
#include "model/state/state.h"
#include "model/state/tool_numbers.h"
#include "model/store/object_store.h"
#include "render/strokes.h"
#include "tools/element/element_common.h"
#include "tools/element/element_family.h"

namespace zk {

namespace {

using namespace element;

bool serves(uint16_t tool) { return tool == tool_bezier_curve || tool == tool_spline; }
// The spline area collects and shows its points as the spline does.
bool collects_spline(uint16_t tool) { return tool == tool_spline || tool == tool_area_spline; }

// Reflects the handle through the midpoint of the chord: for (0, 0), (10, 0) and the handle (2, 4)
// the midpoint is (5, 0) and the result (8, -4).
TPointD mirrored_handle(TPointD p1, TPointD p2, TPointD handle) {
    const TPointD m{(p1.x + p2.x) / 2, (p1.y + p2.y) / 2};
    return {m.x - (handle.x - m.x), m.y - (handle.y - m.y)};
}

void preview_bezier(Canvas& c, TPointD a, TPointD h1, TPointD h2, TPointD b) {
    draw_preview_bezier(c, a, h1, h2, b);
    path(c, {a, h1, h2, b});
}

void figure(Canvas& c, int phase, TPointD at) {
    const TPointD p1 = point_px(1);
    if (collects_spline(state.tool.tool_state)) {
        if (phase != 2) return;
        const auto& points = tool_work.collected_points;
        if (points.size() < 2) {
            segment(c, p1, at);
            return;
        }
        // The buffer is filled with pixels here and with drawing units in end, so neither may rely
        // on what the other left in it.
        const int32_t n = fill_point_buffer(pixels_of(points), &at);
        draw_preview_bspline(c, n, 3);
        return;
    }
    // Bezier curve: start P1, end P2, first handle P3, second handle P4.
    const TPointD p2 = point_px(2);
    if (phase == 2) {
        segment(c, p1, at);
    } else if (phase == 3) {
        const TPointD p4 = mirrored_handle(p1, p2, at);
        // Storing point 4 while drawing does not disturb the erasing pass, because it depends only
        // on the two ends and `at`.
        set_point_px(4, p4);
        preview_bezier(c, p1, at, p4, p2);
    } else if (phase == 4) {
        preview_bezier(c, p1, point_px(3), at, p2);
    }
}

void create_bezier() {
    EditScope scope(EditKind::new_objects, false);
    const TToolPoints& at = construction();
    // The clicks took both ends before the handles, hence the order 1, 3, 4, 2.
    const int32_t p = add_bezier_object(current_object_attributes(), at[1], at[3], at[4], at[2]);
    if (p == 0) {
        scope.abandon();
        return;
    }
    stamp_new_object(p);
    paint(p, true);
}

void click(int phase) {
    auto& points = tool_work.collected_points;
    if (collects_spline(state.tool.tool_state)) {
        if (phase == 1) {
            // Replaces whatever the list held, so a new curve starts with point 1 alone.
            points.assign(1, construction()[1]);
            return;
        }
        set_only_phase(2);
        // The buffer's room is the spline's limit: further points are not taken.
        if (points.size() + 3 >= size_t(point_buffer_capacity)) return;
        points.push_back(construction()[2]);
        // Point 1 follows the last point collected, so the family's check for a second click on
        // the same spot compares with that one.
        construction()[1] = construction()[2];
        return;
    }
    switch (phase) {
        case 2: set_only_phase(3); break;
        case 3:
            // Until the pointer moves, the second handle mirrors the first.
            set_point_px(4, mirrored_handle(point_px(1), point_px(2), point_px(3)));
            hold_point_until_move(4);
            set_only_phase(4);
            break;
        case 4:
            set_only_phase(1);
            create_bezier();
            break;
        default: break;
    }
}

void end(bool aborted) {
    auto& points = tool_work.collected_points;
    if (state.tool.tool_state == tool_spline && !aborted && points.size() > 1) {
        // The pointer's last position is the last control point.
        const TPointD last = construction()[2];
        const int32_t n = fill_point_buffer(points, &last);
        // add_spline_object is given only the attributes, so the buffer and point_count must be
        // filled before the call.
        store.point_count = uint16_t(n);
        EditScope scope(EditKind::new_objects, false);
        const int32_t p = add_spline_object(current_object_attributes());
        if (p == 0) {
            scope.abandon();
        } else {
            stamp_new_object(p);
            paint(p, true);
        }
    }
    // Runs on abort and after a failed creation too, so no points leak into the next curve.
    points.clear();
}

}  // namespace

void start_bezier_tool() { start_tool(tool_bezier_curve); }
void start_spline_tool() { start_tool(tool_spline); }

namespace element {

// Copies without converting, so the caller chooses the units. Points beyond the room are dropped,
// and the count returned covers only those written.
int32_t fill_point_buffer(const std::vector<TPointD>& points, const TPointD* extra) {
    int32_t n = 0;
    for (const TPointD& p : points) {
        if (n + 2 >= point_buffer_capacity) break;
        store.point_buffer_x[size_t(n)] = p.x;
        store.point_buffer_y[size_t(n)] = p.y;
        ++n;
    }
    if (extra && n + 2 < point_buffer_capacity) {
        store.point_buffer_x[size_t(n)] = extra->x;
        store.point_buffer_y[size_t(n)] = extra->y;
        ++n;
    }
    return n;
}

const ElementToolGroup& curve_tools() {
    static const ElementToolGroup group{&serves, &figure, &click, &end};
    return group;
}

}  // namespace element

}  // namespace zk
