/*
 * Finds the picture, metafile, line or pair of wall lines under a view pixel, and the wall aux
 * lines close to three drawing points. Each search takes the positions near the place from the
 * spatial index and then tests them exactly. The pixel searches walk these backwards, from the top
 * down, and ask is_object_pickable; the search by drawing points walks upwards and asks only for
 * kind, layer, liveness and the positions to skip. A result of 0 means that nothing was found.
 */
#include "model/selection/searches.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "model/geometry/geometry.h"
#include "model/geometry/hit_tests.h"
#include "model/selection/picking.h"
#include "model/state/state.h"
#include "model/store/accessors.h"
#include "model/store/attributes.h"
#include "model/store/object_store.h"
#include "model/store/spatial_index.h"

namespace zk {

namespace {

// The positions whose box comes within the pick radius (and two pixels
// more) of the pixel, ascending: nothing farther off passes these searches.
std::vector<int32_t> candidates_near(const ViewTransform& view, int32_t x, int32_t y, double r) {
    if (store.object_count <= 0) return {};
    // The index is asked in drawing units: a radius of 5 pixels becomes a reach of 7, converted by
    // the view. The absolute value keeps the box the right way round.
    const double ux = view.drawing_x(x), uy = view.drawing_y(y), reach = std::fabs(view.units(std::fabs(r) + 2));
    return spatial_candidates(ux - reach, uy - reach, ux + reach, uy + reach, std::fabs(view.zoom), std::fabs(r) + 2);
}

// The topmost picture (or metafile) whose parallelogram holds the pixel.
template <class GetCorners>
void find_picture(const ViewTransform& view, int32_t x, int32_t y, int32_t& result, TObjectKind wanted,
                  GetCorners get_corners) {
    result = 0;
    if (!view.usable()) return;
    const double r = pick_radius();
    double best = r;
    const std::vector<int32_t> candidates = candidates_near(view, x, y, r);
    for (auto at = candidates.rbegin(); at != candidates.rend(); ++at) {
        const int32_t p = *at;
        if (get_object_kind(p) != wanted || !is_object_pickable(p, group_depth_at(p))) continue;
        TPointD a, b, c;
        if (!get_corners(p, a, b, c)) continue;
        // The polygon test reads the shared point buffer, so whatever the buffer held before is
        // lost.
        point_buffer_clear();
        point_buffer_append(a.x, a.y);
        point_buffer_append(b.x, b.y);
        // The fourth corner must stand between b and c, or the outline would cross itself: a
        // (0,0), b (4,0) and c (0,3) give (4,3).
        point_buffer_append(b.x + c.x - a.x, b.y + c.y - a.y);
        point_buffer_append(c.x, c.y);
        // Every hit scores half the radius, so the first one met, the topmost, stays the winner.
        // With a radius of 0 nothing is found, as 0 is not below 0.
        if (is_point_in_buffer_polygon(view, 4, x, y) && r / 2 < best) {
            best = r / 2;
            result = p;
        }
    }
}

void nearest_line(const ViewTransform& view, int32_t x, int32_t y, int32_t& result, bool wall_lines_too, int32_t skip) {
    result = 0;
    if (!view.usable()) return;
    const double r = pick_radius();
    double best = r;
    const std::vector<int32_t> candidates = candidates_near(view, x, y, r);
    for (auto at = candidates.rbegin(); at != candidates.rend(); ++at) {
        const int32_t p = *at;
        const TObjectKind k = get_object_kind(p);
        if (p == skip || !(k == kind_line || (wall_lines_too && k == kind_wall_line))) continue;
        if (!is_object_pickable(p, group_depth_at(p))) continue;
        double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
        if (!get_line_points(p, x1, y1, x2, y2)) continue;
        clip_guide_line_to_view(view, p, x1, y1, x2, y2);
        x1 = view.pixel_x(x1);
        y1 = view.pixel_y(y1);
        x2 = view.pixel_x(x2);
        y2 = view.pixel_y(y2);
        double fx = 0, fy = 0;
        project_point_on_line(x1, y1, x2, y2, x, y, fx, fy);
        // The foot lies on the endless line, so it must also fall within the segment's box,
        // widened by one pixel. For a line from (0,0) to (10,0), a click at (12,3) has its foot at
        // (12,0) and is passed over; (11,3) still counts, at distance 3.
        if (fx < std::min(x1, x2) - 1 || fx > std::max(x1, x2) + 1) continue;
        if (fy < std::min(y1, y2) - 1 || fy > std::max(y1, y2) + 1) continue;
        const double d = std::hypot(x - fx, y - fy);
        // The strict comparison leaves equally near lines to the topmost one, and a line exactly
        // at the radius does not count.
        if (d < best && d <= r) {
            best = d;
            result = p;
        }
    }
}

// Directions closer than a degree, 359.6 and 0.3 included.
bool same_direction(double a1, double a2) {
    // 359.6 and 0.3 differ by 359.3, which folds to 0.7 and passes; opposite directions such as 0
    // and 180 do not.
    double d = std::fmod(std::fabs(a1 - a2), 360.0);
    if (d > 180) d = 360 - d;
    return d < 1;
}

bool wall_line_direction(int32_t p, double& x1, double& y1, double& x2, double& y2, double& angle) {
    if (!get_line_points(p, x1, y1, x2, y2)) return false;
    angle = compute_user_line_angle(x1, y1, x2, y2);
    return true;
}

// Whether the line at i runs the way of the hit line and lies beside it.
bool is_opposite_side(int32_t i, int32_t hit, double a1, double hx1, double hy1, double hx2, double hy2) {
    // Depth 0 is passed even for a line in a group, so the display switch for groups does not rule
    // it out.
    if (i == hit || get_object_kind(i) != kind_wall_line || !is_object_pickable(i, 0)) return false;
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0, a2 = 0;
    if (!wall_line_direction(i, x1, y1, x2, y2, a2) || !same_direction(a1, a2)) return false;
    double fx = 0, fy = 0;
    project_point_on_line(hx1, hy1, hx2, hy2, x1, y1, fx, fy);
    // Measured from this line's first point to the endless line through the hit one. At 0.1
    // drawing units or less both count as lying on one line, not as two sides.
    return std::hypot(x1 - fx, y1 - fy) > 0.1;
}

}  // namespace

void find_bitmap_at_point(const ViewTransform& view, int32_t x, int32_t y, int32_t& result) {
    find_picture(view, x, y, result, kind_bitmap,
                 [](int32_t p, TPointD& a, TPointD& b, TPointD& c) { return get_bitmap_corners(p, a, b, c); });
}

void find_metafile_at_point(const ViewTransform& view, int32_t x, int32_t y, int32_t& result) {
    find_picture(view, x, y, result, kind_metafile,
                 [](int32_t p, TPointD& a, TPointD& b, TPointD& c) { return get_metafile_corners(p, a, b, c); });
}

void find_nearest_line(const ViewTransform& view, int32_t x, int32_t y, int32_t& result) {
    nearest_line(view, x, y, result, true, 0);
}

void find_nearest_line_except(const ViewTransform& view, int32_t x, int32_t y, int32_t& result, int32_t skip) {
    nearest_line(view, x, y, result, false, skip);
}

// The topmost wall line under the pixel becomes hit; then its neighbours in store order are
// searched for a line of the same direction. The first that fits is taken, not the nearest, and
// hit stays set when none does.
void find_wall_line_pair(const ViewTransform& view, int32_t x, int32_t y, int32_t& opposite, int32_t& hit) {
    hit = 0;
    opposite = 0;
    if (store.object_count <= 0 || !view.usable()) return;
    auto px = [](double v) { return std::nearbyint(v); };
    const std::vector<int32_t> candidates = candidates_near(view, x, y, pick_radius());
    for (auto at = candidates.rbegin(); at != candidates.rend(); ++at) {
        const int32_t p = *at;
        if (get_object_kind(p) != kind_wall_line || !is_object_pickable(p, 0)) continue;
        double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
        if (!get_line_points(p, x1, y1, x2, y2)) continue;
        if (is_point_near_segment(x, y, px(view.pixel_x(x1)), px(view.pixel_y(y1)), px(view.pixel_x(x2)),
                                  px(view.pixel_y(y2)))) {
            hit = p;
            break;
        }
    }
    if (hit == 0) return;
    double hx1 = 0, hy1 = 0, hx2 = 0, hy2 = 0, a1 = 0;
    if (!wall_line_direction(hit, hx1, hy1, hx2, hy2, a1)) return;

    // Within the group that holds the hit line: down to its start ...
    for (int32_t i = hit; i >= 1; --i) {
        if (is_opposite_side(i, hit, a1, hx1, hy1, hx2, hy2)) {
            opposite = i;
            return;
        }
        // Looks one position ahead after testing the line at i, so the first member behind the
        // start marker is still considered.
        if (i > 1 && get_object_kind(i - 1) == kind_group_start) break;
    }
    // ... then up to its end.
    for (int32_t i = hit + 1; i <= store.object_count; ++i) {
        if (get_object_kind(i) == kind_group_end) break;
        if (is_opposite_side(i, hit, a1, hx1, hy1, hx2, hy2)) {
            opposite = i;
            return;
        }
    }
}

void find_wall_aux_line_near_point(uint8_t layer, int32_t skip1, int32_t skip2, int32_t skip3, int32_t skip4,
                                   int32_t skip5, int32_t skip6, TPointD p1, TPointD p2, TPointD p3, int32_t& r1,
                                   int32_t& r2, int32_t& r3) {
    r1 = r2 = r3 = 0;
    const std::array<int32_t, 6> skipped{skip1, skip2, skip3, skip4, skip5, skip6};
    const std::array<TPointD, 3> points{p1, p2, p3};
    std::array<int32_t*, 3> results{&r1, &r2, &r3};
    // The best distance so far for each point: 0 once an end point has matched. A near line must
    // lie closer than 2 units and within a third of the thickness, so a thickness of 3 allows 1
    // unit, while at 30 the limit of 2 decides.
    std::array<double, 3> best{2.0, 2.0, 2.0};
    const double reach = state.attributes.current_wall_thickness / 3;
    if (store.object_count <= 0) return;
    // Nothing whose box stays farther than an end-point match (half the
    // thickness) or a near line (2 units) from the points can be found.
    const double margin = std::max(state.attributes.current_wall_thickness / 2, 2.0) + 1;
    double min_x = p1.x, min_y = p1.y, max_x = p1.x, max_y = p1.y;
    for (const TPointD& q : points) {
        min_x = std::min(min_x, q.x), min_y = std::min(min_y, q.y);
        max_x = std::max(max_x, q.x), max_y = std::max(max_y, q.y);
    }
    const std::vector<int32_t> candidates =
        spatial_candidates(min_x - margin, min_y - margin, max_x + margin, max_y + margin);
    for (int32_t p : candidates) {
        if (best[0] <= 0 && best[1] <= 0 && best[2] <= 0) break;
        if (get_object_kind(p) != kind_wall_aux_line || !is_object_live(p)) continue;
        if (get_object_layer(p) != layer || std::find(skipped.begin(), skipped.end(), p) != skipped.end()) continue;
        double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
        if (!get_line_points(p, x1, y1, x2, y2)) continue;
        for (size_t k = 0; k < 3; ++k) {
            if (!(best[k] > 0)) continue;
            const TPointD q = points[k];
            // An end-point match replaces a near line found earlier, and the first such match in
            // the walk keeps the point. One line may serve several points.
            if (is_same_wall_point(x1, y1, q.x, q.y) || is_same_wall_point(x2, y2, q.x, q.y)) {
                *results[k] = p;
                best[k] = 0;
                continue;
            }
            double fx = 0, fy = 0;
            project_point_on_line(x1, y1, x2, y2, q.x, q.y, fx, fy);
            if (fx < std::min(x1, x2) - 1 || fx > std::max(x1, x2) + 1) continue;
            if (fy < std::min(y1, y2) - 1 || fy > std::max(y1, y2) + 1) continue;
            const double d = std::hypot(q.x - fx, q.y - fy);
            if (d < best[k] && d <= reach) {
                *results[k] = p;
                best[k] = d;
            }
        }
    }
}

bool is_same_wall_point(double x1, double y1, double x2, double y2) {
    constexpr double limit = 200000;
    // Written as a negated range test so that NaN fails too.
    for (double v : {x1, y1, x2, y2})
        if (!(v >= -limit && v <= limit)) return false;
    const double half = state.attributes.current_wall_thickness / 2;
    // Each axis is compared on its own: with a thickness of 20, points 9 apart in both x and y
    // match, though they lie about 12.7 apart, while 10 on one axis is too far. At thickness 0 not
    // even equal points match.
    return std::fabs(x1 - x2) < half && std::fabs(y1 - y2) < half;
}

}  // namespace zk
