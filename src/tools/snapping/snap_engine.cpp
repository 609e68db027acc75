/*
 * Moves a cursor position in view pixels onto a nearby point of the drawing, the grid or an angle
 * step. find_snap_point runs a call: it sets the snap box, has mark_candidates list the objects
 * near the cursor, and lets main_pass and then snap_to_intersections look for points on them.
 * After that the user origin, the previous point, the grid and the selection grips compete, and
 * the angle grid may turn the result. All of these share snap_state, whose best distance decides
 * between them, so the order of the steps is part of the result.
 */
#include "tools/snapping/snap_engine.h"

#include <algorithm>
#include <initializer_list>
#include <utility>
#include <cmath>

#include <QCoreApplication>

#include "mainwindow/tool_dispatch.h"
#include "mainwindow/tool_work.h"
#include "model/edits/creators.h"
#include "model/edits/edit_scope.h"
#include "model/geometry/clipping.h"
#include "model/geometry/geometry.h"
#include "model/geometry/hit_tests.h"
#include "model/geometry/intersections.h"
#include "model/geometry/view_transform.h"
#include "model/settings/settings.h"
#include "model/state/services.h"
#include "model/state/state.h"
#include "model/state/tool_numbers.h"
#include "model/store/accessors.h"
#include "model/store/attributes.h"
#include "model/store/layer_visibility.h"
#include "model/store/object_store.h"
#include "model/store/spatial_index.h"
#include "platform/clock.h"
#include "tools/element/working_values.h"

namespace zk {

SnapState snap_state;

namespace {

// The capture radius in view pixels, a signed byte of 1..20.
int snap_radius() { return std::clamp(int(int8_t(state.snap.snap_radius_px)), 1, 20); }

// The surface view, its zoom usable.
ViewTransform view() { return current_view().guarded(); }

// Without a pointer service the coordinates stay as they were and the answer is false; the
// intersection search then has no pointer to compare with and runs to its end.
bool read_pointer(int32_t& x, int32_t& y) {
    if (services.pointer_surface_pos) return services.pointer_surface_pos(x, y);
    return false;
}

bool any_point_switch() {
    return state.snap.snap_end_points || state.snap.snap_mid_points || state.snap.snap_quadrant_points ||
           state.snap.snap_line_intersections || state.snap.snap_line_circle_intersections ||
           state.snap.snap_circle_intersections || state.snap.snap_nearest_on_edge;
}

bool any_intersection_switch() {
    return state.snap.snap_line_intersections || state.snap.snap_line_circle_intersections ||
           state.snap.snap_circle_intersections;
}

bool is_snap_line_kind(TObjectKind k) { return k == kind_line || k == kind_wall_line; }

// The end points of a line object in world units, endless guide lines cut to the view.
bool clipped_line_points(int32_t p, double& x1, double& y1, double& x2, double& y2) {
    const TLineData* r = record_at<TLineData>(p);
    if (!r) return false;
    x1 = r->x1;
    y1 = r->y1;
    x2 = r->x2;
    y2 = r->y2;
    // The cut piece stands for the whole guide line from here on, so its ends and its midpoint
    // depend on the part of the drawing in view.
    if (r->line_style >= 60 && r->line_style <= 69) clip_guide_line_to_view(current_view(), p, x1, y1, x2, y2);
    return true;
}

// The point of the ellipse at parameter angle t (degrees), world units.
TPointD ellipse_point(const tbogendaten& a, double t) {
    TPointD q;
    precise_ellipse_point(a.centre_x, a.centre_y, std::fabs(a.radius_x), std::fabs(a.radius_y), a.rotation, t, q.x,
                          q.y);
    return q;
}

// The best-candidate bookkeeping of one call, in view pixels.
struct PointTest {
    // rx and ry refer to the caller's result, so an accepted offer changes the snapped point at
    // once. The best distance itself lives in snap_state, where the later steps of the same call
    // go on comparing with it.
    double cx, cy;  // cursor, view pixels
    int radius;
    double& rx;
    double& ry;
    // Accepts a point no farther than the radius and strictly nearer than the best so far, so
    // among equally near points the first one offered stays. With radius 8, offers at distances 5,
    // 5 and 3 are accepted, refused and accepted.
    bool offer(double px, double py) {
        const double d = std::hypot(px - cx, py - cy);
        if (d < snap_state.snap_best_distance && d <= radius) {
            snap_state.snap_best_distance = d;
            rx = px;
            ry = py;
            return true;
        }
        return false;
    }
    bool offer_world(TPointD w) {
        const TPointD p = view().pixel(w);
        return offer(p.x, p.y);
    }
};

// The box of every point an object outside groups can offer (its end
// points, vertices, control points, corners, measured points, or the whole
// ellipse of an arc), world units. False for kinds that offer no point. An
// endless guide line's box is that of its piece in the view.
bool object_point_box(int32_t p, TObjectKind k, TBox& box) {
    const auto span = [&box](std::initializer_list<TPointD> points) {
        // The folding needs a default TBox that starts out empty, its minimum above and its
        // maximum below the points to come. The polygon case below starts from its first vertex
        // instead.
        box = TBox{};
        for (const TPointD& q : points) {
            box.min_x = std::min(box.min_x, q.x);
            box.min_y = std::min(box.min_y, q.y);
            box.max_x = std::max(box.max_x, q.x);
            box.max_y = std::max(box.max_y, q.y);
        }
        return true;
    };
    switch (k) {
        case kind_line:
        case kind_wall_line: {
            double x1, y1, x2, y2;
            return clipped_line_points(p, x1, y1, x2, y2) && span({{x1, y1}, {x2, y2}});
        }
        case kind_arc: {
            const tbogendaten* a = record_at<tbogendaten>(p);
            if (!a) return false;
            // A square with the larger radius as half side holds the ellipse at whatever rotation:
            // radii 30 and 10 give a box 60 units wide and high. It also holds the centre and the
            // quadrant points, which main_pass offers even for a short arc.
            const double r = std::max(std::fabs(a->radius_x), std::fabs(a->radius_y));
            return span({{a->centre_x - r, a->centre_y - r}, {a->centre_x + r, a->centre_y + r}});
        }
        case kind_polygon:
        case kind_spline:
        case kind_gradient: {
            const Tpolygondaten* r = record_at<Tpolygondaten>(p);
            if (!r) return false;
            // The stored count is limited by both coordinate arrays, so a record whose count runs
            // ahead of its data is read only as far as x and y both reach.
            const size_t n = std::min<size_t>(r->count, std::min(r->x.size(), r->y.size()));
            if (n == 0) return false;
            box = TBox{r->x[0], r->y[0], r->x[0], r->y[0]};
            for (size_t i = 1; i < n; ++i) {
                box.min_x = std::min(box.min_x, r->x[i]);
                box.max_x = std::max(box.max_x, r->x[i]);
                box.min_y = std::min(box.min_y, r->y[i]);
                box.max_y = std::max(box.max_y, r->y[i]);
            }
            return true;
        }
        case kind_bezier: {
            TPointD q1, q2, q3, q4;
            // Only the first and last points enter the box because main_pass offers only these
            // two; the curve may bulge out of the box without losing a snap point.
            return get_bezier_points(p, q1, q2, q3, q4) && span({q1, q4});
        }
        case kind_dimension: {
            const tmessdaten* d = record_at<tmessdaten>(p);
            return d && span({d->p1, d->p2});
        }
        case kind_bitmap: {
            TPointD c1, c2, c3;
            // The fourth corner completes the parallelogram from the corner c1 that c2 and c3
            // share: (0,0), (4,0) and (0,3) give (4,3). This holds for a turned bitmap too.
            return get_bitmap_corners(p, c1, c2, c3) && span({c1, c2, c3, {c2.x + c3.x - c1.x, c2.y + c3.y - c1.y}});
        }
        default: return false;
    }
}

bool object_box_touches_snap_box(int32_t p, TObjectKind k) {
    TBox b;
    return object_point_box(p, k, b) && box_touches_snap_box(b.min_x, b.min_y, b.max_x, b.max_y);
}

bool offers_no_point(TObjectKind k) { return k == kind_text || k == kind_hatch_line || k == kind_flowing_text; }

// ---- large drawings through the store's spatial index
//
// The index proposes the positions whose box meets the snap box; the
// outermost groups are judged by their stored box and give all their
// members. Each proposal gets the same verdict as in the walk over all
// positions, from its present geometry and drawn flag.

// Positions whose verdict the last indexed call set.
std::vector<int32_t> indexed_verdicts;

// Marks the candidates without walking the drawing. First the flags set by the previous indexed
// call are cleared, then the members of the outermost groups that meet the snap box are gathered,
// then the objects outside groups that the spatial index proposes. The two sources do not overlap,
// because a proposal lying inside an outermost group is passed over.
void mark_candidates_indexed() {
    std::vector<int32_t>& out = snap_state.candidates;
    out.clear();
    // The remembered positions may lie beyond the end of a store that has shrunk since the last
    // call, so each is checked before its flag is written.
    for (const int32_t p : indexed_verdicts)
        if (p >= 1 && p <= store.object_positions_used) set_snap_candidate(p, 0);
    indexed_verdicts.clear();

    const SnapState& s = snap_state;
    const bool moving_selection = state.tool.tool_state == tool_move_selection;
    const auto offered = [&](int32_t p) { return !(moving_selection && is_object_selected(p)); };
    const std::vector<std::pair<int32_t, int32_t>>& groups = top_level_groups();
    // A pair holds the positions of a group's start and end markers; what lies between them
    // belongs to the group. Markers of nested groups are skipped, but their members are taken,
    // judged by the outermost box and their own drawn flag.
    for (const auto& [start, end] : groups) {
        const tgruppendaten* g = record_at<tgruppendaten>(start);
        if (!is_object_drawn(start) || !g || !box_touches_snap_box(g->min_x, g->min_y, g->max_x, g->max_y)) continue;
        for (int32_t q = start + 1; q < end && q <= store.object_count; ++q) {
            const TObjectKind kq = get_object_kind(q);
            if (kq == kind_group_start || kq == kind_group_end || offers_no_point(kq)) continue;
            if (offered(q) && is_object_drawn(q)) out.push_back(q);
        }
    }
    for (const int32_t p :
         spatial_candidates(s.snap_box_min_x, s.snap_box_min_y, s.snap_box_max_x, s.snap_box_max_y)) {
        const TObjectKind k = get_object_kind(p);
        if (k == kind_group_start || k == kind_group_end || offers_no_point(k)) continue;
        // Inside an outermost group its group decides.
        auto it = std::upper_bound(groups.begin(), groups.end(), std::pair<int32_t, int32_t>{p, 0});
        // The bound is the first group starting after p, so the one before it is the only group
        // that can contain p; this needs the groups in ascending order. With groups (10,20) and
        // (30,35), position 15 falls back on (10,20) and is skipped, while 25 lies past 20 and is
        // judged by itself.
        if (it != groups.begin() && p < std::prev(it)->second) continue;
        if (is_object_drawn(p) && offered(p) && object_box_touches_snap_box(p, k)) out.push_back(p);
    }
    // Groups and single objects were gathered separately; sorting restores the order of positions
    // that the full walk yields. That order settles which of two equally near points wins.
    std::sort(out.begin(), out.end());
    for (const int32_t p : out) set_snap_candidate(p, 1);
    indexed_verdicts = out;
}

// Candidate pass: the verdict for every position, and the candidates in order.
void mark_candidates() {
    if (store.object_count >= snap_state.index_threshold) {
        mark_candidates_indexed();
        return;
    }
    // The walk below writes the flag of every position up to the object count, so the list kept
    // for the indexed way has nothing left to undo.
    indexed_verdicts.clear();
    std::vector<int32_t>& out = snap_state.candidates;
    out.clear();
    const int32_t n = store.object_count;
    const bool moving_selection = state.tool.tool_state == tool_move_selection;
    int depth = 0;
    bool group_verdict = false;
    // These pointers hold only while the store's arrays keep their size; nothing in the loop may
    // add or remove objects.
    const TObjectKind* kinds = store.object_kinds.data();
    const uint8_t* drawn = store.object_drawn.data();
    uint8_t* verdicts = store.object_snap_candidate.data();
    for (int32_t p = 1; p <= n; ++p) {
        const TObjectKind k = kinds[p];
        bool yes = false;
        if (k == kind_group_start) {
            // Only a group start at depth 0 is judged; nested starts merely raise the depth. In
            // start, start, line, end, end the line is met at depth 2 and takes the verdict of the
            // outer group.
            if (depth == 0) {
                group_verdict = false;
                if (drawn[p]) {
                    const tgruppendaten* g = record_at<tgruppendaten>(p);
                    group_verdict = g && box_touches_snap_box(g->min_x, g->min_y, g->max_x, g->max_y);
                }
            }
            ++depth;
        } else if (k == kind_group_end) {
            // An end marker without a start leaves the depth at 0; a negative depth would make the
            // next group start look nested and leave it unjudged.
            if (depth > 0) --depth;
        } else if (offers_no_point(k)) {
            // never snapped to
        } else if (moving_selection && store.object_selected[size_t(p)]) {
            // the selection being moved offers no points
        } else if (depth > 0) {
            yes = group_verdict && drawn[p];
        } else if (drawn[p]) {
            yes = object_box_touches_snap_box(p, k);
        }
        verdicts[p] = yes ? 1 : 0;
        if (yes) out.push_back(p);
    }
}

// Offers the points and edges of each candidate that is_object_snappable admits. It expects the
// candidates to be marked and the best distance to be set for this call, in pixels. Edges of lines
// and polygons are tried before the points of the same object, and the reduced edge score
// described below lets those points still win.
void main_pass(PointTest& t) {
    const bool end = state.snap.snap_end_points, mid = state.snap.snap_mid_points, quad = state.snap.snap_quadrant_points,
               nearest = state.snap.snap_nearest_on_edge;
    const int radius = t.radius;
    // An accepted edge point leaves the score at radius − 1, so that a point
    // of another kind nearer than that still wins.
    const auto offer_edge = [&](double x1, double y1, double x2, double y2) {
        double fx, fy;
        project_point_on_line(x1, y1, x2, y2, t.cx, t.cy, fx, fy);
        // The projection may fall beyond the ends of the segment, so the foot must lie in the
        // segment's box widened by one pixel. That pixel also absorbs rounding on upright and
        // level segments, whose box has no width or height. For a segment from (10,50) to (60,50),
        // a foot at x 61 passes and one at 62 does not.
        if (fx < std::min(x1, x2) - 1 || fx > std::max(x1, x2) + 1) return;
        if (fy < std::min(y1, y2) - 1 || fy > std::max(y1, y2) + 1) return;
        const double d = std::hypot(fx - t.cx, fy - t.cy);
        if (d < snap_state.snap_best_distance && d <= radius) {
            t.rx = fx;
            t.ry = fy;
            // With radius 8, an edge 2 pixels away is scored 7: an end point 6 pixels away then
            // replaces it, one 7.5 pixels away does not.
            snap_state.snap_best_distance = radius - 1;
        }
    };
    for (const int32_t p : snap_state.candidates) {
        if (!is_object_snappable(p)) continue;
        const TObjectKind k = get_object_kind(p);
        if (nearest && is_snap_line_kind(k)) {
            double x1, y1, x2, y2;
            if (clipped_line_points(p, x1, y1, x2, y2)) offer_edge(view().pixel_x(x1), view().pixel_y(y1), view().pixel_x(x2), view().pixel_y(y2));
        } else if (nearest && k == kind_polygon) {
            if (const Tpolygondaten* r = record_at<Tpolygondaten>(p)) {
                const int n = std::min<int>(r->count, int(std::min(r->x.size(), r->y.size())));
                for (int i = 0; i + 1 < n; ++i)
                    offer_edge(view().pixel_x(r->x[size_t(i)]), view().pixel_y(r->y[size_t(i)]), view().pixel_x(r->x[size_t(i + 1)]),
                               view().pixel_y(r->y[size_t(i + 1)]));
            }
        }
        if (is_snap_line_kind(k)) {
            if (!end && !mid) continue;
            double x1, y1, x2, y2;
            if (!clipped_line_points(p, x1, y1, x2, y2)) continue;
            if (end) {
                t.offer_world({x1, y1});
                t.offer_world({x2, y2});
            }
            if (mid) t.offer_world({(x1 + x2) / 2, (y1 + y2) / 2});
            continue;
        }
        switch (k) {
            case kind_dimension:
                if (end) {
                    TPointD p1, p2, p3, p4, offset;
                    uint8_t dim_kind = 0;
                    if (evaluate_dimension_points(current_view(), p, p1, p2, p3, p4, dim_kind, offset)) {
                        // Only an accepted offer raises the flag, which find_snap_point clears at
                        // the start of each call. The other points returned by the evaluation are
                        // not offered.
                        if (t.offer_world(p1)) snap_state.snapped_to_dimension = 1;
                        if (t.offer_world(p2)) snap_state.snapped_to_dimension = 1;
                    }
                }
                break;
            case kind_bitmap:
                if (end) {
                    TPointD c1, c2, c3;
                    if (get_bitmap_corners(p, c1, c2, c3)) {
                        t.offer_world(c1);
                        t.offer_world(c2);
                        t.offer_world(c3);
                        t.offer_world({c2.x + c3.x - c1.x, c2.y + c3.y - c1.y});
                    }
                }
                break;
            case kind_arc:
                if (const tbogendaten* a = record_at<tbogendaten>(p)) {
                    // A full turn, such as 0 to 360, has no end points; its start would otherwise
                    // be offered as a point like the end of an arc. An arc from 0 to 90 offers
                    // both ends.
                    if (end && a->start_angle + 360 != a->end_angle) {
                        t.offer_world(ellipse_point(*a, a->start_angle));
                        t.offer_world(ellipse_point(*a, a->end_angle));
                    }
                    // For arcs the midpoint switch means the centre, not the middle of the curve.
                    // The quadrant points after it are taken at fixed parameter angles without
                    // regard to where the arc starts and ends.
                    if (mid) t.offer_world({a->centre_x, a->centre_y});
                    if (quad)
                        for (const double q : {0.0, 90.0, 180.0, 270.0}) t.offer_world(ellipse_point(*a, q));
                }
                break;
            case kind_polygon:
            case kind_spline:
            case kind_gradient:
                if (const Tpolygondaten* r = record_at<Tpolygondaten>(p)) {
                    const int n = std::min<int>(r->count, int(std::min(r->x.size(), r->y.size())));
                    if (end)
                        for (int i = 0; i < n; ++i) t.offer_world({r->x[size_t(i)], r->y[size_t(i)]});
                    // Sides run from point i to point i + 1, so the closing side has a midpoint
                    // only where the outline repeats its first point at the end. Splines and
                    // gradients offer their stored points but no midpoints.
                    if (mid && k == kind_polygon)
                        for (int i = 0; i + 1 < n; ++i)
                            t.offer_world({(r->x[size_t(i)] + r->x[size_t(i + 1)]) / 2,
                                           (r->y[size_t(i)] + r->y[size_t(i + 1)]) / 2});
                }
                break;
            case kind_bezier:
                if (end) {
                    TPointD b1, b2, b3, b4;
                    if (get_bezier_points(p, b1, b2, b3, b4)) {
                        t.offer_world(b1);
                        t.offer_world(b4);
                    }
                }
                break;
            default: break;
        }
    }
}

// The corners of either box may come in any order, and boxes that merely touch count as
// overlapping. Ranges 0 to 5 and 5 to 9 meet, 0 to 5 and 6 to 9 do not.
bool boxes_overlap(double ax1, double ay1, double ax2, double ay2, double bx1, double by1, double bx2, double by2) {
    return std::max(ax1, ax2) >= std::min(bx1, bx2) && std::min(ax1, ax2) <= std::max(bx1, bx2) &&
           std::max(ay1, ay2) >= std::min(by1, by2) && std::min(ay1, ay2) <= std::max(by1, by2);
}

bool overlaps_pick_window(double x1, double y1, double x2, double y2) {
    const SnapState& s = snap_state;
    return boxes_overlap(x1, y1, x2, y2, s.pick_window_min_x, s.pick_window_min_y, s.pick_window_max_x,
                         s.pick_window_max_y);
}

// The arc's box: its centre ± the larger radius.
void arc_box(const tbogendaten& a, double& x1, double& y1, double& x2, double& y2) {
    const double r = std::max(std::fabs(a.radius_x), std::fabs(a.radius_y));
    x1 = a.centre_x - r;
    x2 = a.centre_x + r;
    y1 = a.centre_y - r;
    y2 = a.centre_y + r;
}

bool within(double v, double a, double b, double tolerance) {
    return v >= std::min(a, b) - tolerance && v <= std::max(a, b) + tolerance;
}

}  // namespace

// Rounds c to the nearest multiple of g counted from o, with halves going away from o. With o 0
// and g 5, 17 gives 15, 18 gives 20, and -12.5 gives -15. The two branches are needed because
// truncation goes towards zero on both sides. A spacing that is zero, negative or not finite
// returns c unchanged.
double round_to_grid(double c, double o, double g) {
    if (!(g > 0) || !std::isfinite(g)) return c;
    const double steps = c > o ? std::trunc((c - o + g / 2) / g) : std::trunc((c - o - g / 2) / g);
    return o + steps * g;
}

// A box misses only if both its corners lie beyond the same side of the snap box. The corners may
// therefore come in any order, and touching a side counts as a hit.
bool box_touches_snap_box(double x1, double y1, double x2, double y2) {
    const SnapState& s = snap_state;
    if (y1 < s.snap_box_min_y && y2 < s.snap_box_min_y) return false;
    if (y1 > s.snap_box_max_y && y2 > s.snap_box_max_y) return false;
    if (x1 < s.snap_box_min_x && x2 < s.snap_box_min_x) return false;
    if (x1 > s.snap_box_max_x && x2 > s.snap_box_max_x) return false;
    return true;
}

// Tests against the pick window, which snap_to_intersections must have set, and not against the
// snap box fields. An end strictly inside settles it at once; a segment lying wholly beyond one
// side is refused next.
bool segment_crosses_snap_box(double x1, double y1, double x2, double y2) {
    const SnapState& s = snap_state;
    const double xmin = s.pick_window_min_x, xmax = s.pick_window_max_x, ymin = s.pick_window_min_y,
                 ymax = s.pick_window_max_y;
    const auto inside = [&](double x, double y) { return x > xmin && x < xmax && y > ymin && y < ymax; };
    if (inside(x1, y1) || inside(x2, y2)) return true;
    if ((x1 > xmax && x2 > xmax) || (x1 < xmin && x2 < xmin) || (y1 < ymin && y2 < ymin) || (y1 > ymax && y2 > ymax))
        return false;
    // An upright or level segment that is left at this point must meet the window: with a window
    // from 0 to 10 both ways, x = 5 from y -5 to 15 runs straight through it.
    if (x1 == x2 || y1 == y2) return true;
    // A slanted segment: whether any part of it lies in the window. (Testing
    // only one or two edges for a crossing misses a segment that enters and
    // leaves through corners, such as a diagonal of the window.)
    return clip_segment_to_rect(x1, y1, xmin, ymin, xmax, ymax, x2, y2);
}

// An object passes four hurdles in turn: it is a marked, live candidate, its layer is in scope,
// its sub-layer is in scope, and the display switch for its kind is on. The candidate flag comes
// from mark_candidates, so an answer is meaningful only after that pass for the same cursor
// position.
bool is_object_snappable(int32_t p) {
    if (p < 1 || p > store.object_positions_used || !is_snap_candidate(p)) return false;
    const TObjectKind k = get_object_kind(p);
    if (k == kind_group_start || k == kind_group_end || k == kind_hatch_line) return false;
    // Objects of undone steps are not on the screen: they offer nothing.
    if (!is_object_live(p)) return false;

    const uint8_t L = get_object_layer(p);
    const uint8_t S = get_object_sub_layer(p);
    const bool guide = is_guide_line(p);
    const uint8_t cur_layer = state.layers.current_layer, cur_sub = state.layers.current_sub_layer;
    const bool scope_sub = settings.snap_scope_sublayer, scope_layer = settings.snap_scope_layer,
               scope_all = settings.snap_scope_all_layers;
    // The range tests come before layer_shown and sub_layer_shown in the conditions below, so
    // those are asked only about numbers that exist.
    const bool layer_ok = L >= 1 && L <= layer_count;

    // Objects on the current layer and guide lines on whatever layer pass with one of the three
    // scope switches on. Other objects need the all-layers switch and a shown layer: with layer 1
    // current, an object on layer 3 fails under the sub-layer or layer scope.
    bool in_layer_scope = false;
    if ((L == cur_layer || guide) && (scope_sub || scope_layer || scope_all))
        in_layer_scope = true;
    else if (scope_all && layer_ok && layer_shown(L, guide))
        in_layer_scope = true;
    if (!in_layer_scope) return false;

    const bool sub_ok = layer_ok && S >= 1 && S <= sub_layer_count;
    const bool shown = sub_ok && sub_layer_shown(L, S, guide);
    // The sub-layer scope takes the current sub-layer and all guide lines without asking whether
    // they are shown; the other two require a shown sub-layer. The all-layers switch adds only
    // layers other than the current one here, so objects on the current layer depend on the first
    // two switches.
    bool in_sub_scope = false;
    if (((S == cur_sub && L == cur_layer) || guide) && scope_sub)
        in_sub_scope = true;
    else if (shown && L == cur_layer && scope_layer)
        in_sub_scope = true;
    else if (shown && L != cur_layer && scope_all)
        in_sub_scope = true;
    if (!in_sub_scope) return false;

    // Bezier curves and splines leave this switch by break and must also pass the line, fill or
    // hatch test below. The kinds that return here are decided by their one display switch.
    switch (k) {
        case kind_bezier:
        case kind_spline:
            if (!state.display.show_curves) return false;
            break;
        case kind_dimension: return state.display.show_dimensions != 0;
        case kind_bitmap: return state.display.show_bitmaps != 0;
        case kind_gradient: return state.display.show_gradients != 0;
        case kind_text: return state.display.show_texts != 0;
        case kind_line:
        case kind_wall_line: return guide ? state.display.show_guide_lines != 0 : state.display.show_lines != 0;
        default: break;
    }
    if (k == kind_arc || k == kind_bezier || k == kind_spline || k == kind_polygon) {
        const int8_t style = get_object_line_style(p);
        // A negative line style marks a filled shape. Its hatch name then chooses the switch:
        // without a name the shape counts as a fill, with one as a hatch.
        if (style < 0) return get_shape_hatch(p).empty() ? state.display.show_fills != 0 : state.display.show_hatches != 0;
        return state.display.show_lines != 0;
    }
    return true;
}

// Looks for crossings of lines and arcs near the world point (Xw, Yw) and writes the best one to x
// and y in view pixels. Distances are compared in world units, so the caller must convert the best
// distance before the call and back afterwards. If nothing better turns up, x and y keep the point
// found earlier.
void snap_to_intersections(double& x, double& y, double Xw, double Yw) {
    SnapState& s = snap_state;
    const double R = s.snap_radius_world;
    s.pick_window_min_x = Xw - R;
    s.pick_window_max_x = Xw + R;
    s.pick_window_min_y = Yw - R;
    s.pick_window_max_y = Yw + R;
    s.intersection_search_abandoned = false;
    int64_t clock = tick_ms();
    const int radius = snap_radius();

    const bool line_line = state.snap.snap_line_intersections, line_arc = state.snap.snap_line_circle_intersections,
               arc_arc = state.snap.snap_circle_intersections;
    const auto accept = [&](double px, double py) {
        if (!std::isfinite(px) || !std::isfinite(py)) return;
        const double d = std::hypot(px - Xw, py - Yw);
        // A crossing has to beat the best point already found as well as lie inside the radius, so
        // a nearer end point or midpoint keeps its place.
        if (d < s.snap_best_distance && d < R) {
            s.snap_best_distance = d;
            x = view().pixel_x(px);
            y = view().pixel_y(py);
        }
    };
    // The crossing of two objects found step-wise lies on both to rounding:
    // a line's own extent is checked with that much room.
    constexpr double on_line = 1e-7;

    // The list is changed in place during the search: lines that cannot matter are negated. The
    // next candidate pass builds it anew.
    std::vector<int32_t>& list = s.candidates;
    const size_t n = list.size();
    for (size_t i = 0; i + 1 < n; ++i) {
        const int32_t p = list[i];
        if (p <= 0) continue;
        const TObjectKind kp = get_object_kind(p);
        if (!is_snap_line_kind(kp) && kp != kind_arc) continue;
        if (!is_object_snappable(p)) continue;

        // The clock is looked at once per outer object. When the time box has run out, the search
        // stops only if the pointer has moved more than the radius along either axis since the
        // call began; otherwise it gets another time box. Whatever was found before stopping stays
        // in x and y.
        if (tick_ms() - clock > snap_time_box_ms) {
            int32_t cx = 0, cy = 0;
            if (s.snap_cursor_known && read_pointer(cx, cy) &&
                (std::abs(cx - s.snap_cursor_at_start_x) > radius || std::abs(cy - s.snap_cursor_at_start_y) > radius)) {
                s.intersection_search_abandoned = true;
                return;
            }
            clock = tick_ms();
        }

        const bool p_line = is_snap_line_kind(kp);
        double px1 = 0, py1 = 0, px2 = 0, py2 = 0;
        if (p_line) {
            if (!(line_line || line_arc) || !clipped_line_points(p, px1, py1, px2, py2)) continue;
        } else {
            if (!(line_arc || arc_arc)) continue;
            const tbogendaten* a = record_at<tbogendaten>(p);
            if (!a) continue;
            arc_box(*a, px1, py1, px2, py2);
        }
        // A crossing inside the window lies on both objects, so a first object whose box misses
        // the window spares the whole inner loop.
        if (!overlaps_pick_window(px1, py1, px2, py2)) continue;

        for (size_t j = i + 1; j < n; ++j) {
            const int32_t q = list[j];
            if (q <= 0) continue;
            const TObjectKind kq = get_object_kind(q);
            const bool q_line = is_snap_line_kind(kq);
            if (!q_line && kq != kind_arc) continue;
            if (!is_object_snappable(q)) continue;
            if (p_line && q_line) {
                if (!line_line) continue;
                double qx1, qy1, qx2, qy2;
                if (!clipped_line_points(q, qx1, qy1, qx2, qy2)) continue;
                // A line outside the window cannot supply a crossing inside it, whatever its
                // partner. Negating its entry keeps it out of both loops from now on, and clearing
                // its flag makes is_object_snappable refuse it too.
                if (!segment_crosses_snap_box(qx1, qy1, qx2, qy2)) {
                    // Out of the rest of this search.
                    set_snap_candidate(q, 0);
                    list[j] = -q;
                    continue;
                }
                double ix, iy;
                if (!intersect_lines(px1, py1, px2, py2, qx1, qy1, qx2, qy2, ix, iy)) continue;
                // The crossing must lie within the extents of both segments, with one world unit
                // of room, so lines that would only meet when extended are not offered.
                if (within(ix, px1, px2, 1) && within(iy, py1, py2, 1) && within(ix, qx1, qx2, 1) &&
                    within(iy, qy1, qy2, 1))
                    accept(ix, iy);
            } else if (p_line || q_line) {
                if (!line_arc) continue;
                // The pair may come in either order in the list; from here on the line and the arc
                // are told apart by kind rather than by position.
                const int32_t line = p_line ? p : q;
                const int32_t arc = p_line ? q : p;
                double lx1, ly1, lx2, ly2, bx1, by1, bx2, by2;
                const tbogendaten* a = record_at<tbogendaten>(arc);
                if (!a || !clipped_line_points(line, lx1, ly1, lx2, ly2)) continue;
                arc_box(*a, bx1, by1, bx2, by2);
                // The second object's box must meet the window and the first one's box.
                if (!boxes_overlap(bx1, by1, bx2, by2, lx1, ly1, lx2, ly2)) continue;
                if (!(p_line ? overlaps_pick_window(bx1, by1, bx2, by2) : overlaps_pick_window(lx1, ly1, lx2, ly2)))
                    continue;
                const StepwiseIntersections r = intersect_line_arc_stepwise(line, arc);
                for (int k = 0; k < r.stored(); ++k) {
                    const TPointD q = r.points[size_t(k)];
                    if (within(q.x, lx1, lx2, on_line) && within(q.y, ly1, ly2, on_line)) accept(q.x, q.y);
                }
            } else {
                if (!arc_arc) continue;
                const tbogendaten* b = record_at<tbogendaten>(q);
                if (!b) continue;
                double bx1, by1, bx2, by2;
                arc_box(*b, bx1, by1, bx2, by2);
                if (!overlaps_pick_window(bx1, by1, bx2, by2) || !boxes_overlap(bx1, by1, bx2, by2, px1, py1, px2, py2))
                    continue;
                // Two ellipses cross up to four times: every crossing is offered.
                const StepwiseIntersections r = intersect_arcs_stepwise(p, q);
                for (int k = 0; k < r.stored(); ++k) accept(r.points[size_t(k)].x, r.points[size_t(k)].y);
            }
        }
    }
}

// Takes the cursor X, Y in view pixels and returns the snapped point in x and y, also in view
// pixels. The result starts as the cursor itself, and each later step overwrites it only when its
// point wins. The best distance is left in snap_state, where the angle grid at the end reads it to
// learn whether a point was found.
void find_snap_point(int32_t X, int32_t Y, double& x, double& y) {
    SnapState& s = snap_state;
    s.snapped_to_dimension = 0;
    s.snap_cursor_known = read_pointer(s.snap_cursor_at_start_x, s.snap_cursor_at_start_y);
    const ViewTransform v = view();
    const int radius = snap_radius();
    const double R = v.units(radius);
    s.snap_radius_world = R;
    const uint16_t tool = state.tool.tool_state;
    x = X;
    y = Y;

    // Objects, origin, previous point and grid are considered only when snapping is on with the
    // grid or at least one point switch. The trim tools and the zoom tool never take this path;
    // the select tool takes it only with something selected or a grip edit under way.
    const bool object_path =
        settings.snap_enabled && !(tool >= tool_trim_lines && tool <= tool_trim_circles) && tool != tool_zoom &&
        (tool != tool_select || state.selection.something_selected || state.selection.grip_edit_active) &&
        (state.snap.snap_to_grid || any_point_switch());
    const double Xw = v.drawing_x(X), Yw = v.drawing_y(Y);
    if (object_path) {
        s.snap_best_distance = snap_nothing_found;
        PointTest t{double(X), double(Y), radius, x, y};
        if (any_point_switch()) {
            s.snap_box_min_x = Xw - R;
            s.snap_box_max_x = Xw + R;
            s.snap_box_min_y = Yw - R;
            s.snap_box_max_y = Yw + R;
            mark_candidates();
            if (state.snap.snap_end_points || state.snap.snap_mid_points || state.snap.snap_quadrant_points ||
                state.snap.snap_nearest_on_edge)
                main_pass(t);
            if (any_intersection_switch()) {
                // The mark for nothing found must not be scaled: it is recognised by exact
                // comparison here, after the search and further down.
                if (s.snap_best_distance != snap_nothing_found) s.snap_best_distance = v.units(s.snap_best_distance);
                snap_to_intersections(x, y, Xw, Yw);
                if (s.snap_best_distance != snap_nothing_found) s.snap_best_distance = v.pixels(s.snap_best_distance);
            }
        }
        // The user origin, tested in world units.
        {
            const double d = std::hypot(state.sheet.user_origin_x - Xw, state.sheet.user_origin_y - Yw);
            // The score is kept in pixels, so it is converted for the comparison in world units.
            // Like an edge, an accepted origin scores radius - 1 and can still be beaten by a
            // somewhat nearer point.
            if (d < v.units(s.snap_best_distance) && d <= R) {
                s.snap_best_distance = radius - 1;
                x = v.pixel_x(state.sheet.user_origin_x);
                y = v.pixel_y(state.sheet.user_origin_y);
            }
        }
        // The previous point.
        const TPointD last = v.pixel_of_absolute(state.tool.last_point);
        const double lx = last.x, ly = last.y;
        // A previous point that has no finite place in the view is left out of both tests.
        const bool last_finite = std::isfinite(lx) && std::isfinite(ly);
        if (last_finite) {
            const double d = std::hypot(lx - X, ly - Y);
            if (d < s.snap_best_distance && d <= radius) {
                s.snap_best_distance = radius - 1;
                x = lx;
                y = ly;
            }
        }
        if (state.snap.snap_to_grid) {
            const double gx = v.pixels(state.snap.grid_spacing_x), gy = v.pixels(state.snap.grid_spacing_y);
            const double ox = v.pixel_x(state.snap.grid_origin_x), oy = v.pixel_y(state.snap.grid_origin_y);
            double grid_x, grid_y;
            if (state.snap.grid_angle == 0) {
                grid_x = round_to_grid(X, ox, gx);
                grid_y = round_to_grid(Y, oy, gy);
            } else {
                // The cursor is turned about the grid origin into the grid's own directions,
                // rounded there and turned back. With an angle of 90, spacing 10 and a cursor 12
                // pixels below the origin, the turned offset is (12, 0), rounds to (10, 0) and
                // comes back as 10 pixels below.
                const double a = double(state.snap.grid_angle) * M_PI / 180;
                const double ca = std::cos(a), sa = std::sin(a);
                const double dx = X - ox, dy = Y - oy;
                const double rx = ox + dx * ca + dy * sa, ry = oy + dy * ca - dx * sa;
                const double gx_r = round_to_grid(rx, ox, gx), gy_r = round_to_grid(ry, oy, gy);
                const double ex = gx_r - ox, ey = gy_r - oy;
                // Turned back by +angle.
                grid_x = ox + ex * ca - ey * sa;
                grid_y = oy + ey * ca + ex * sa;
            }
            const double d = std::hypot(grid_x - X, grid_y - Y);
            // The radius sets no limit for the grid: if no other point was found, the cursor goes
            // to the nearest grid point however far away it is.
            if (std::isfinite(d) && d < s.snap_best_distance) {
                s.snap_best_distance = d;
                x = grid_x;
                y = grid_y;
            }
        }
        // The previous point again: it also beats a grid point farther away.
        if (last_finite) {
            // With radius 8 and the previous point 4 pixels away, the first test scored it 7, so a
            // grid point at distance 5 took over; this second test compares the true 4 with 5 and
            // puts the previous point back.
            const double d = std::hypot(lx - X, ly - Y);
            if (d < s.snap_best_distance && d <= radius) {
                s.snap_best_distance = d;
                x = lx;
                y = ly;
            }
        }
        // The grips are the four corners and four side midpoints of the selection box, held in
        // world units. They compete only while the select tool is active.
        if (state.selection.something_selected && tool == tool_select) {
            const TBox& b = state.selection.selection_box;
            const double mx = (b.min_x + b.max_x) / 2, my = (b.min_y + b.max_y) / 2;
            const TPointD grips[8] = {{b.min_x, b.min_y}, {b.min_x, b.max_y}, {b.max_x, b.min_y}, {b.max_x, b.max_y},
                                      {b.min_x, my},      {mx, b.max_y},      {mx, b.min_y},      {b.max_x, my}};
            for (const TPointD& g : grips) {
                const double d = std::hypot(g.x - Xw, g.y - Yw);
                if (d < v.units(s.snap_best_distance) && d <= R) {
                    s.snap_best_distance = radius - 1;
                    x = v.pixel_x(g.x);
                    y = v.pixel_y(g.y);
                }
            }
        }
        if (s.snap_best_distance == snap_nothing_found) {
            x = X;
            y = Y;
        }
    } else {
        x = X;
        y = Y;
        if (state.display.rulers_on && settings.snap_enabled && !(tool >= tool_select && tool <= tool_trim_circles) && tool != tool_zoom) {
            // The step is divided by ten until it is at most 10 pixels: 40 becomes 4, and 250
            // becomes 25 and then 2.5. Rounding starts from the user origin.
            double step = state.view.ruler_minor_step;
            // A ruler not painted yet has no step to round to.
            if (step > 0 && std::isfinite(step)) {
                while (step > 10) step /= 10;
                x = round_to_grid(x, v.pixel_x(state.sheet.user_origin_x), step);
                y = round_to_grid(y, v.pixel_y(state.sheet.user_origin_y), step);
            }
        }
        // Zero differs from the mark for nothing found, so after this path the turn about the
        // previous point further down needs the setting that always applies the angle grid.
        s.snap_best_distance = 0;
    }

    // Angle grid.
    if ((tool >= tool_measure_first && tool <= tool_measure_block_last) || tool == tool_move_selection || tool == tool_zoom || tool == tool_construct_angle || tool == tool_perpendicular || tool == tool_select)
        return;
    const double step = settings.angle_grid_step;
    if (!settings.angle_grid_on || !(step > 0) || !std::isfinite(step)) return;
    // Keeps the distance from the base and rounds the direction to the nearest step: with step 15,
    // an angle of 52 becomes 45 and 53 becomes 60. With the length grid the distance is rounded
    // too, to the horizontal grid spacing whatever the direction: 37 pixels at spacing 10 become
    // 40.
    const auto turn_about = [&](TPointD base, bool length_grid) {
        float a = compute_line_angle(base.x, base.y, x, y, line_angle_stretch());
        a = float(std::trunc((double(a) + step / 2) / step) * step);
        double q = std::hypot(x - base.x, y - base.y);
        if (length_grid) {
            const double g = v.pixels(state.snap.grid_spacing_x);
            if (g > 0 && std::isfinite(g)) q = std::trunc((q + g / 2) / g) * g;
        }
        // The added 90 degrees fits the screen's downward y axis: angle 0 gives sine 1 and cosine
        // 0, a point to the right, and angle 90 gives 0 and -1, a point above.
        x = base.x + q * double(sin_deg(a + 90));
        y = base.y + q * double(cos_deg(a + 90));
    };
    // Past the second point the grid turns about the last click; so it does
    // while the polygon and spline gradients collect their outline's vertices
    // after the second, their closing press waiting.
    const int phase = current_phase();
    const bool collecting_outline = (tool == tool_polygon_gradient || tool == tool_spline_gradient) && phase == 2 &&
                                    tool_work.collected_points.size() >= 2;
    // This turn applies even when a point was snapped to, unlike the one below, which yields to a
    // found point unless the angle grid is set to apply always.
    if (tool != tool_area_arc && (phase == 3 || phase == 4 || collecting_outline)) {
        turn_about(tool_work.last_click_point, false);
    } else if (phase != 1 && (s.snap_best_distance == snap_nothing_found || settings.angle_grid_always) &&
               (!state.snap.snap_to_grid || settings.orthogonal_mode)) {
        const TPointD base = v.pixel_of_absolute(state.tool.last_point);
        // In phase 1 this is not reached. With grid snapping on it applies only in orthogonal
        // mode, and there the length is left unrounded.
        turn_about(base, settings.length_grid_on && !settings.orthogonal_mode);
    }
}

// Draws rows times columns small crosses of two lines each, so 10 by 10 makes 200 lines, all under
// one edit scope. Each cross spans 7 by 5 view pixels and starts one pixel from its neighbour, so
// the crosses overlap heavily.
void create_test_objects(int32_t rows, int32_t columns) {
    EditScope scope(EditKind::new_objects, false);
    const ViewTransform v = current_view();
    const auto line = [&](double x1, double y1, double x2, double y2) {
        stamp_new_object(add_line_object(current_line_attributes(), v.drawing_x(x1), v.drawing_y(y1), v.drawing_x(x2),
                                         v.drawing_y(y2)));
    };
    for (int32_t i = 0; i < rows; ++i) {
        for (int32_t j = 0; j < columns; ++j) {
            line(j, i, j + 7, i + 5);
            line(j, i + 5, j + 7, i);
        }
        // Pending events are handled after each row, so the window keeps responding during a long
        // run; they are handled while the edit scope is still open.
        QCoreApplication::processEvents();
    }
}

}  // namespace zk
