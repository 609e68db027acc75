/*
 * Decides whether a point in pixels hits an object of the drawing, and rules out distant objects
 * cheaply beforehand. A test dispatches on the object's kind, compares its extent in drawing units
 * with the pick point, then either walks its outline as pixel segments or loads a closed outline
 * into the store's point buffer for an even-odd test. Picking works in view pixels and hands each
 * hit's score to a sink that may end some of the walks; the test of a single object works in
 * absolute pixels and just records that something was hit. The point buffer, the curve points in
 * the state and the last hit distance are shared working storage, so a helper that fills one must
 * run directly before the test that reads it.
 */
#include "model/geometry/hit_tests.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "model/geometry/clipping.h"
#include "model/geometry/curves.h"
#include "model/geometry/geometry.h"
#include "model/geometry/view_transform.h"
#include "model/settings/dimension_settings.h"
#include "model/selection/picking.h"
#include "model/state/services.h"
#include "model/state/state.h"
#include "model/store/accessors.h"
#include "model/store/attributes.h"
#include "model/store/object_store.h"

namespace zk {

// The segment tests write this: the distance on a hit, twice the pick radius on a miss, so a
// radius of 5 leaves 10 behind. Area tests leave it untouched, so after an area hit it still holds
// an older segment's value.
HitTestState hit_test_state;

namespace {

// Whole pixels far enough inside 64-bit products of two differences.
constexpr double pixel_limit = 1073741824.0;  // 2^30

// The clamp keeps differences within 2^31 and their products within 2^62, which the integer
// crossing test in is_point_in_buffer_polygon relies on to stay inside 64 bits.
int64_t whole_pixel(double v) { return round_i32(std::clamp(v, -pixel_limit, pixel_limit)); }

double rounded(double v) { return double(whole_pixel(v)); }

// Drawing units to pixels: view pixels with the view origin, absolute pixels
// with origin (0, 0).
using Frame = ViewTransform;

// Keeps zoom and axes angle but puts the origin at zero, so pixels no longer depend on scrolling.
// Only hit_test_object uses it; ObjectTester::area has to convert back to view pixels.
Frame absolute_frame(const ViewTransform& view) { return {view.zoom, 0, 0, view.axes_angle}; }

// The segment test; d is the distance on a hit.
bool segment_distance(double x, double y, double x1, double y1, double x2, double y2, double r, bool strict,
                      double& d) {
    double fx = 0, fy = 0;
    // The foot is taken on the infinite line. For a segment of a single point
    // project_point_on_line answers (x, y1), so the box below limits the horizontal offset to one
    // pixel while the vertical offset is measured against the radius.
    project_point_on_line(x1, y1, x2, y2, x, y, fx, fy);
    // The foot may lie at most one pixel past the ends. For (0,0)-(10,0) and radius 3 the point
    // (11,3) has its foot at (11,0) and distance 3: a hit when the test is not strict, a miss when
    // it is. The point (12,0) misses although it is just 2 pixels from the end.
    if (fx < std::min(x1, x2) - 1 || fx > std::max(x1, x2) + 1) return false;
    if (fy < std::min(y1, y2) - 1 || fy > std::max(y1, y2) + 1) return false;
    d = std::hypot(x - fx, y - fy);
    return strict ? d < r : d <= r;
}

// Box of drawing points. An outline built from them stays inside it.
struct UnitBox {
    // Starts inverted, so the first point added sets all four bounds and a box without points is
    // near nothing.
    double min_x = 1e300, min_y = 1e300, max_x = -1e300, max_y = -1e300;
    void add(double x, double y) {
        min_x = std::min(min_x, x);
        min_y = std::min(min_y, y);
        max_x = std::max(max_x, x);
        max_y = std::max(max_y, y);
    }
};

// The pick point in drawing units with the distance beyond an outline's
// points within which it can still hit the outline: half a pixel of rounding,
// the segment test's box of one pixel and the radius. Far objects are passed
// over in drawing units, without a division.
struct Reach {
    double ux = 0, uy = 0, reach = 0;
    static Reach of(double x, double y, const Frame& f) {
        // The added 2 pixels cover the half pixel of rounding and the one-pixel box with some to
        // spare. A negative radius counts as 0 here, so it cannot shrink the reach. Radius 5 gives
        // 7 pixels, converted to drawing units.
        return {f.drawing_x(x), f.drawing_y(y), f.units(std::max(pick_radius(), 0.0) + 2)};
    }
    bool near(const UnitBox& b) const {
        return ux >= b.min_x - reach && ux <= b.max_x + reach && uy >= b.min_y - reach && uy <= b.max_y + reach;
    }
    // Within `radius` drawing units of (x, y) on both axes, plus the reach.
    bool within(double x, double y, double radius) const {
        // A square test rather than a circle: it may let through an object that the exact test
        // then refuses, which costs time but loses no hit.
        const double d = radius + reach;
        return std::fabs(ux - x) <= d && std::fabs(uy - y) <= d;
    }
};

// A text's box lies within this distance of its anchor on both axes: no
// glyph advances more than three cell heights per byte of the text, and the
// box is one cell height across.
double text_reach(const Ttextdaten& r) {
    // Height 10 gives a cell of 14.8; four bytes of text then reach 13 * 14.8 = 192.4 units.
    // Counting bytes instead of characters can only enlarge the reach for multi-byte text.
    const double cell = std::fabs(1.38 * double(r.height)) + 1;
    return (3 * double(r.text.size()) + 1) * cell;
}

// Lines of these styles are extended to the view when tested, so their stored end points say
// nothing about where they can be hit, and the distance pre-checks must not be applied to them.
bool is_endless_style(int8_t s) { return s >= 60 && s <= 69; }

// One test of one object: the point, the frame, and where the hits go.
class ObjectTester {
public:
    // In object mode the first hit settles the question and no sink is needed; otherwise every hit
    // goes to the sink. The frame must match the unit of x and y: the view itself for view pixels,
    // absolute_frame for absolute ones. The pick radius is read once, here.
    ObjectTester(const ViewTransform& view, double x, double y, Frame frame, bool object_mode, PickSink* sink)
        : view_(view), x_(x), y_(y), f_(frame), object_mode_(object_mode), sink_(sink), r_(pick_radius()),
          reach_(Reach::of(x, y, frame)) {}

    bool any_hit() const { return hit_; }
    bool object_mode() const { return object_mode_; }
    const ViewTransform& view() const { return view_; }
    const Frame& frame() const { return f_; }
    double px() const { return x_; }
    double py() const { return y_; }
    bool near(const UnitBox& b) const { return reach_.near(b); }
    bool within(double x, double y, double radius) const { return reach_.within(x, y, radius); }

    // A segment in pixels. True when the walk along the object may stop.
    bool segment(double x1, double y1, double x2, double y2, bool straight_dimension_line = false) {
        hit_test_state.last_hit_distance = 2 * r_;
        // Object mode demands a distance below the radius, except on the straight lines of
        // dimensions, where a distance equal to the radius still counts. Picking accepts equality
        // everywhere.
        const bool strict = object_mode_ && !straight_dimension_line;
        double d = 0;
        if (!segment_distance(x_, y_, x1, y1, x2, y2, r_, strict, d)) return false;
        hit_test_state.last_hit_distance = d;
        return report(d);
    }
    // A segment in drawing units, its ends rounded to pixels.
    bool segment_units(TPointD a, TPointD b, bool straight_dimension_line = false) {
        // Both ends are rounded before the test, so neighbouring segments that share a drawing
        // point also share the same whole pixel and leave no gap between them.
        return segment(rounded(f_.pixel_x(a.x)), rounded(f_.pixel_y(a.y)), rounded(f_.pixel_x(b.x)),
                       rounded(f_.pixel_y(b.y)), straight_dimension_line);
    }
    // The first n point-buffer points as an area.
    bool area(int n) {
        int32_t vx = 0, vy = 0;
        // The polygon test maps the buffer through the view, origin included, so an absolute pick
        // point must first lose the view's origin. Without the subtraction a scrolled view would
        // test the wrong place.
        if (object_mode_) {
            vx = int32_t(whole_pixel(x_ - view_.origin_pixels_x()));
            vy = int32_t(whole_pixel(y_ - view_.origin_pixels_y()));
        } else {
            vx = int32_t(whole_pixel(x_));
            vy = int32_t(whole_pixel(y_));
        }
        if (!is_point_in_buffer_polygon(view_, n, vx, vy)) return false;
        // An area has no distance to report, so it scores half the radius: a segment closer than
        // that has the smaller score, a segment farther away the larger one.
        return report(r_ / 2);
    }

private:
    // The result means "stop walking". Object mode stops at once; with a sink the sink decides,
    // and without one the walk goes on. The hit is recorded before that decision, so any_hit holds
    // whatever the sink answers.
    bool report(double score) {
        hit_ = true;
        if (object_mode_) return true;
        return sink_ ? sink_->hit(score) : false;
    }

    // Kept apart from f_, which differs from it in object mode: the view serves clipping, the
    // polygon test and dimension evaluation, the frame converts segments to pixels.
    const ViewTransform view_;
    double x_, y_;
    Frame f_;
    bool object_mode_;
    PickSink* sink_;
    double r_;
    Reach reach_;
    bool hit_ = false;
};

// Writes without a bounds check and leaves store.point_count alone; the caller keeps i below the
// buffer's capacity and passes or sets the count itself.
void set_buffer_point(int i, double x, double y) {
    store.point_buffer_x[size_t(i)] = x;
    store.point_buffer_y[size_t(i)] = y;
}

// ---- lines

void test_line(ObjectTester& t, int32_t p) {
    const TLineData* r = record_at<TLineData>(p);
    if (!r) return;
    double x1 = r->x1, y1 = r->y1, x2 = r->x2, y2 = r->y2;
    if (is_endless_style(r->line_style)) {
        // Works on the local copies of the end points, so the stored line keeps its own. The call
        // also sets the guide line flags in the render state.
        clip_guide_line_to_view(t.view(), p, x1, y1, x2, y2);
    } else {
        UnitBox box;
        box.add(x1, y1);
        box.add(x2, y2);
        if (!t.near(box)) return;
    }
    t.segment_units({x1, y1}, {x2, y2});
}

// ---- arcs, circles and ellipses

// The outline as a polygon in the point buffer, drawing units: a sector with
// its centre unless the arc is a whole turn.
int build_arc_polygon(double cx, double cy, double rx, double ry, float start, float end, float rotation) {
    // The samples are appended, so leftovers of an earlier outline must go first. With the centre
    // added before and after them the ring closes as a pie slice; a full turn needs no centre,
    // which would cut a notch into the outline.
    point_buffer_clear();
    const bool whole_turn = end - start == 360;
    if (!whole_turn) point_buffer_append(cx, cy);
    for_each_arc_sample(cx, cy, rx, ry, start, end, rotation, [](double x, double y) { point_buffer_append(x, y); });
    if (!whole_turn) point_buffer_append(cx, cy);
    return store.point_count;
}

// Chords from the start, the samples of for_each_arc_sample; the walk stops
// once the tester says so. The last chord up to the end angle is part of the walk.
void walk_arc_chords(ObjectTester& t, double cx, double cy, double rx, double ry, float start, float end,
                     float rotation) {
    const Frame& f = t.frame();
    // The step follows from the radii in drawing units, so zooming in lengthens the chords on the
    // screen instead of adding more of them.
    const double step = arc_walk_step(rx, ry);
    // Bounds the loop at two full turns whatever the stored angles are: step 18 allows 42 rounds,
    // step 1 allows 722.
    const int limit = int(720 / step) + 2;
    // The rotation is constant along the arc, so its sine and cosine are taken once; otherwise
    // this is the computation of arc_walk_point, rounded to pixels.
    const double sr = sin_deg(rotation), cr = cos_deg(rotation);
    auto pixel = [&](double a, double& x, double& y) {
        const double u = rx * cos_deg(float(a)), v = -ry * sin_deg(float(a));
        x = rounded(f.pixel_x(cx + u * cr + v * sr));
        y = rounded(f.pixel_y(cy + v * cr - u * sr));
    };
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    pixel(start, x0, y0);
    double a = start;
    bool stop = false;
    // No chord beyond the end: an arc shorter than a step is one chord.
    for (int n = 0; !stop && a + step < double(end) && n < limit; ++n) {
        a += step;
        pixel(a, x1, y1);
        stop = t.segment(x0, y0, x1, y1);
        x0 = x1;
        y0 = y1;
    }
    if (stop) return;
    // Closes the gap the loop leaves. From 0 to 90 with step 18 the loop draws chords up to 72 and
    // stops because 72 + 18 is not below 90; this fifth chord runs from 72 to exactly 90.
    pixel(end, x1, y1);
    t.segment(x0, y0, x1, y1);
}

void test_arc(ObjectTester& t, int32_t p) {
    double cx = 0, cy = 0, rx = 0, ry = 0;
    float start = 0, end = 0, rotation = 0;
    if (!get_arc_geometry(p, cx, cy, rx, ry, start, end, rotation)) return;
    // The larger radius bounds the ellipse in any rotation, and a sector's centre lies inside the
    // same square.
    if (!t.within(cx, cy, std::max(std::fabs(rx), std::fabs(ry)))) return;
    // A negative line style selects the filled test, here and for curves: the inside counts, not
    // just the outline.
    if (get_object_line_style(p) < 0)
        t.area(build_arc_polygon(cx, cy, rx, ry, start, end, rotation));
    else
        walk_arc_chords(t, cx, cy, rx, ry, start, end, rotation);
}

// ---- polygons, polylines, gradient areas

const Tpolygondaten* polygon_points(int32_t p, int& n) {
    const Tpolygondaten* r = record_at<Tpolygondaten>(p);
    if (!r) return nullptr;
    // The stored count is not relied on alone: the smallest of it, both coordinate arrays and the
    // buffer's capacity bounds every later index. On a missing record n keeps the caller's value.
    n = int(std::min({size_t(r->count), r->x.size(), r->y.size(), size_t(point_buffer_capacity)}));
    return r;
}

bool polygon_near(const ObjectTester& t, const Tpolygondaten& r, int n) {
    UnitBox box;
    for (int i = 0; i < n; ++i) box.add(r.x[size_t(i)], r.y[size_t(i)]);
    return t.near(box);
}

void test_polygon(ObjectTester& t, int32_t p) {
    int n = 0;
    const Tpolygondaten* r = polygon_points(p, n);
    if (!r || n < 1 || !polygon_near(t, *r, n)) return;
    // A polyline drawn as an outline that does not come back to its start
    // has no area: it is hit on its segments, as it is drawn.
    const bool open = r->x[0] != r->x[size_t(n - 1)] || r->y[0] != r->y[size_t(n - 1)];
    if (get_object_line_style(p) >= 1 && (open || n < 3)) {
        for (int i = 0; i + 1 < n; ++i) {
            const bool stop = t.segment_units({r->x[size_t(i)], r->y[size_t(i)]},
                                              {r->x[size_t(i + 1)], r->y[size_t(i + 1)]});
            // Only object mode ends the walk early. When picking, the sink's answer is ignored
            // here and the remaining segments are still offered, so it can receive several scores
            // for one polyline.
            if (stop && t.object_mode()) return;
        }
        return;
    }
    t.area(load_polygon_to_point_buffer(p));
}

void test_gradient(ObjectTester& t, int32_t p) {
    int n = 0;
    const Tpolygondaten* r = polygon_points(p, n);
    if (!r || n < 1 || !polygon_near(t, *r, n)) return;
    n = load_polygon_to_point_buffer(p);
    // The whole outline is tested first and settles object mode. Picking goes on with the parts
    // below, so one gradient may report more than one hit.
    if (t.area(n) && t.object_mode()) return;
    if (t.object_mode()) return;
    TGradientKind g;
    if (!get_gradient_kind(p, g)) return;
    switch (g.type) {
        case 6: {  // outer and inner ring: the inner one fills the ring's hole
            const int half = n / 2;
            // Moves the second half to the front, where the area test reads. Copying upwards is
            // sound because each target lies below its source: with 10 points, entries 5 to 9 go
            // to 0 to 4.
            for (int i = half; i < n; ++i)
                set_buffer_point(i - half, store.point_buffer_x[size_t(i)], store.point_buffer_y[size_t(i)]);
            t.area(n - half);
            break;
        }
        case 3:
        case 4:
        case 5: t.area(n - 1); break;
        case 2:
            // Two separate four-point areas, entries 0 to 3 and 4 to 7. Both need all eight
            // points, so a shorter outline keeps just the test of the whole.
            if (n >= 8) {
                t.area(4);
                for (int i = 0; i < 4; ++i)
                    set_buffer_point(i, store.point_buffer_x[size_t(i + 4)], store.point_buffer_y[size_t(i + 4)]);
                t.area(4);
            }
            break;
        default: break;
    }
}

// ---- Bezier curves and splines

// The curve points (in the tester's pixels when in_pixels, else drawing units)
// as a filled area or as segments.
void test_curve_points(ObjectTester& t, int8_t style, bool in_pixels) {
    // The curve points count from 1, while the point buffer counts from 0; the loops below shift
    // by one.
    const int32_t count = state.curve.curve_point_count;
    const Frame& f = t.frame();
    if (t.object_mode() && count <= 3) return;
    if (style < 0) {
        // One entry beyond the curve is needed for the closing point, hence count + 1 against the
        // capacity.
        if (count < 1 || count + 1 > point_buffer_capacity) return;
        for (int32_t i = 1; i <= count; ++i) {
            double x = state.curve.curve_points_x[size_t(i)], y = state.curve.curve_points_y[size_t(i)];
            // The area test expects drawing units in the buffer and applies the view itself, so
            // points already in pixels are converted back through the same frame that produced
            // them.
            if (in_pixels) {
                x = f.drawing_x(x);
                y = f.drawing_y(y);
            }
            set_buffer_point(i - 1, x, y);
        }
        set_buffer_point(count, store.point_buffer_x[0], store.point_buffer_y[0]);
        store.point_count = uint16_t(count + 1);
        t.area(count + 1);
        return;
    }
    if (count < 4) return;
    auto px = [&](int32_t i, double& x, double& y) {
        x = state.curve.curve_points_x[size_t(i)];
        y = state.curve.curve_points_y[size_t(i)];
        if (!in_pixels) {
            x = f.pixel_x(x);
            y = f.pixel_y(y);
        }
        x = rounded(x);
        y = rounded(y);
    };
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    px(1, x0, y0);
    for (int32_t i = 2; i <= count; ++i) {
        px(i, x1, y1);
        if (t.segment(x0, y0, x1, y1) && t.object_mode()) return;
        x0 = x1;
        y0 = y1;
    }
}

void test_bezier(ObjectTester& t, int32_t p) {
    TPointD c[4];
    if (!get_bezier_points(p, c[0], c[1], c[2], c[3])) return;
    // The curve stays inside the hull of its control points.
    UnitBox box;
    for (const TPointD& q : c) box.add(q.x, q.y);
    if (!t.near(box)) return;
    const Frame& f = t.frame();
    // The control points are turned into pixels before the curve is computed, which is why the
    // curve is tested with in_pixels set. The box check above needs them in drawing units and so
    // must come first.
    for (TPointD& q : c) q = f.pixel(q);
    const int8_t style = get_object_line_style(p);
    if (!compute_bezier_curve_points(c, style)) return;
    if (!t.object_mode() && state.curve.curve_point_count <= 3) return;
    test_curve_points(t, style, true);
}

void test_spline(ObjectTester& t, int32_t p) {
    int n = 0;
    const Tpolygondaten* r = polygon_points(p, n);
    if (!r || n < 1 || !polygon_near(t, *r, n)) return;
    // Computes in drawing units, unlike the Bezier test, so test_curve_points converts each point
    // to pixels.
    if (!compute_spline_curve_points(p)) return;
    test_curve_points(t, get_object_line_style(p), false);
}

// ---- dimensions

TPointD midpoint(TPointD a, TPointD b) { return {(a.x + b.x) / 2, (a.y + b.y) / 2}; }

// Chords of one degree along the arc of radius w about m from angle a1 to a2,
// walked while the angle stays below a2 − 1; drawing units.
void walk_dimension_arc(ObjectTester& t, TPointD m, double w, double a1, double a2) {
    auto at = [&](double a) {
        return TPointD{m.x + w * cos_deg(float(a)), m.y - w * sin_deg(float(a))};
    };
    // Written negated so that an angle that is no number is refused as well; the limit keeps
    // damaged angles from causing an endless walk.
    if (!(a2 - a1 < 1000)) return;
    TPointD prev = at(a1);
    // From 0 to 90 the last chord is the one from 88 to 89. A sweep of one degree or less has no
    // chord at all.
    for (double a = a1; a < a2 - 1; a += 1) {
        const TPointD next = at(a + 1);
        if (t.segment_units(prev, next) && t.object_mode()) return;
        prev = next;
    }
}

// The arc of an arc-length dimension: about the crossing of p1p2 and p3p4,
// through p4, from the direction of p1 to that of p3.
bool arc_length_geometry(TPointD p1, TPointD p2, TPointD p3, TPointD p4, TPointD& m, double& w, double& a1,
                         double& a2) {
    // The crossing is the arc's centre. Parallel lines have none, and the caller then tests just
    // the straight lines.
    if (!intersect_lines(p1.x, p1.y, p2.x, p2.y, p3.x, p3.y, p4.x, p4.y, m.x, m.y)) return false;
    w = std::hypot(p4.x - m.x, p4.y - m.y);
    a1 = compute_line_angle(m.x, m.y, p1.x, p1.y);
    a2 = compute_line_angle(m.x, m.y, p3.x, p3.y);
    // Makes the sweep run anticlockwise through zero: 350 and 20 become 350 and 380, an arc of 30
    // degrees.
    if (a2 < a1) a2 += 360;
    return true;
}

PickTestResult test_dimension(ObjectTester& t, int32_t p) {
    TPointD p1, p2, p3, p4, offset;
    uint8_t kind = 0;
    if (!evaluate_dimension_points(t.view(), p, p1, p2, p3, p4, kind, offset)) return PickTestResult::done;
    const bool object_mode = t.object_mode();
    // Lets a segment's answer end the dimension's test in object mode only; when picking, the
    // other lines are offered too.
    auto stop = [&](bool s) { return s && object_mode; };
    switch (kind) {
        case 2:
        case 3:
        case 4:
        case 5:
        case 6:
            if (stop(t.segment_units(p1, p2, true))) return PickTestResult::done;
            // The order matters: compute_dimension_number_box must succeed before the five buffer
            // points are read as the number's box. Only a pick without shift, on an object of the
            // current layer, answers number_box, and the line p1-p2 may already have reported a
            // hit by then.
            if (!object_mode && !state.tool.shift_held && compute_dimension_number_box(kind, p1, p2, p3, p4) &&
                is_point_in_buffer_polygon(t.view(), 5, int32_t(whole_pixel(t.px())), int32_t(whole_pixel(t.py()))) &&
                get_object_layer(p) == state.layers.current_layer)
                return PickTestResult::number_box;
            break;
        case 7:
            if (stop(t.segment_units(p3, p4, true))) break;
            t.segment_units(p3, midpoint(p1, p2), true);
            break;
        case 8:
        case 9:
            if (stop(t.segment_units(p3, p4, true))) break;
            t.segment_units(p3, p2, true);
            break;
        case 10: {
            const double a1 = compute_line_angle(p1.x, p1.y, p2.x, p2.y);
            double a2 = compute_line_angle(p1.x, p1.y, p3.x, p3.y);
            if (object_mode) {
                // Only the walk needs the second angle above the first; the picking branch uses
                // each angle on its own as a direction.
                if (a2 < a1) a2 += 360;
                walk_dimension_arc(t, p1, std::hypot(p4.x - p1.x, p4.y - p1.y), a1, a2);
                break;
            }
            const Frame& f = t.frame();
            // The offset is scaled but not shifted, since evaluate_dimension_points takes the view
            // origin off the stored place. The centre and the leg offsets are rounded separately,
            // so both legs start on the same pixel.
            const double cx = rounded(f.pixels(offset.x)), cy = rounded(f.pixels(offset.y));
            const double len = f.pixels(p4.x);
            for (double a : {a1, a2}) {
                const double ex = cx + rounded(cos_deg(float(a)) * len);
                const double ey = cy - rounded(sin_deg(float(a)) * len);
                t.segment(cx, cy, ex, ey, true);
            }
            break;
        }
        case 11: {
            TPointD m;
            double w = 0, a1 = 0, a2 = 0;
            if (arc_length_geometry(p1, p2, p3, p4, m, w, a1, a2)) {
                // walk_dimension_arc returns nothing, so a hit on the arc is recognised by any_hit
                // changing from false to true.
                const bool before = t.any_hit();
                walk_dimension_arc(t, m, w, a1, a2);
                if (object_mode && t.any_hit() && !before) break;
            }
            if (stop(t.segment_units(p1, p2, true))) break;
            t.segment_units(p3, p4, true);
            break;
        }
        case 12:
        case 13:
            // A horizontal line at the height of p3 reaching to the x of p4. In object mode these
            // two kinds are not hit at all.
            if (!object_mode) t.segment_units(p3, {p4.x, p3.y}, true);
            break;
        default: break;
    }
    return PickTestResult::done;
}

// ---- texts, pictures, metafiles

void test_corners(ObjectTester& t, const TTextCorners& c) {
    for (int i = 0; i < 4; ++i) set_buffer_point(i, c[size_t(i)].x, c[size_t(i)].y);
    // The fifth entry repeats the first corner. The polygon test closes a ring by itself, and the
    // repeat adds an edge of no length that toggles nothing.
    set_buffer_point(4, c[0].x, c[0].y);
    store.point_count = 5;
    t.area(5);
}

void test_picture(ObjectTester& t, TPointD a, TPointD b, TPointD c) {
    set_buffer_point(0, a.x, a.y);
    set_buffer_point(1, b.x, b.y);
    // The fourth corner completes the parallelogram: (0,0), (10,0) and (0,5) give (10,5). It must
    // stand between b and c, or the ring would cross itself and half the picture would be missed.
    set_buffer_point(2, b.x + c.x - a.x, b.y + c.y - a.y);
    set_buffer_point(3, c.x, c.y);
    store.point_count = 4;
    t.area(4);
}

PickTestResult test_by_kind(ObjectTester& t, int32_t p) {
    switch (get_object_kind(p)) {
        case kind_line:
        case kind_wall_line:
        case kind_hatch_line: test_line(t, p); break;
        case kind_arc: test_arc(t, p); break;
        case kind_polygon: test_polygon(t, p); break;
        case kind_gradient: test_gradient(t, p); break;
        case kind_bezier: test_bezier(t, p); break;
        case kind_spline: test_spline(t, p); break;
        // The one kind whose answer is passed on, because it alone can return number_box.
        case kind_dimension: return test_dimension(t, p);
        case kind_text: {
            // Measuring a text is dear: texts far from the point are passed over first.
            const Ttextdaten* r = record_at<Ttextdaten>(p);
            if (!r || !t.within(r->x, r->y, text_reach(*r))) break;
            TTextCorners c;
            if (get_text_corners(p, c)) test_corners(t, c);
            break;
        }
        case kind_flowing_text: {
            TTextCorners c;
            if (get_flowing_text_corners(p, c)) test_corners(t, c);
            break;
        }
        case kind_bitmap: {
            TPointD a, b, c;
            if (get_bitmap_corners(p, a, b, c)) test_picture(t, a, b, c);
            break;
        }
        case kind_metafile: {
            TPointD a, b, c;
            if (get_metafile_corners(p, a, b, c)) test_picture(t, a, b, c);
            break;
        }
        default: break;  // group markers, wall construction lines, line variants
    }
    return PickTestResult::done;
}

}  // namespace

// Read as a signed byte, so a stored 255 counts as -1. With a negative radius no segment can be
// hit, since a distance is at least 0.
double pick_radius() { return double(int8_t(state.snap.snap_radius_px)); }

// The segment test for callers without an object: coordinates are taken as given, without
// rounding, and a distance equal to the radius hits.
bool is_point_near_segment(double x, double y, double x1, double y1, double x2, double y2) {
    const double r = pick_radius();
    hit_test_state.last_hit_distance = 2 * r;
    double d = 0;
    if (!segment_distance(x, y, x1, y1, x2, y2, r, false, d)) return false;
    hit_test_state.last_hit_distance = d;
    return true;
}

// The buffer holds drawing units, x and y are view pixels. It reads the first n entries and
// ignores store.point_count; fewer than three points or an unusable view give false.
bool is_point_in_buffer_polygon(const ViewTransform& view, int n, int32_t x, int32_t y) {
    n = std::min(n, point_buffer_capacity);
    if (n < 3) return false;
    if (!view.usable()) return false;
    const auto& bx = store.point_buffer_x;
    const auto& by = store.point_buffer_y;
    double min_x = 1e7, min_y = 1e7, max_x = -1e7, max_y = -1e7;
    for (int i = 0; i < n; ++i) {
        min_x = std::min(min_x, bx[size_t(i)]);
        max_x = std::max(max_x, bx[size_t(i)]);
        min_y = std::min(min_y, by[size_t(i)]);
        max_y = std::max(max_y, by[size_t(i)]);
    }
    const double r = pick_radius();
    // A quick refusal around the outline's box. The margin of one radius adds no hits, because the
    // ring test below still decides exactly.
    if (!(view.pixel_x(min_x) - r < x && x < view.pixel_x(max_x) + r)) return false;
    if (!(view.pixel_y(min_y) - r < y && y < view.pixel_y(max_y) + r)) return false;

    // Even-odd over the ring of whole pixels, exact in integers: an edge
    // counts on the scan line y when y lies in [its upper end, its lower
    // end), and a crossing at or left of x toggles.
    const int64_t px = whole_pixel(double(x)), py = whole_pixel(double(y));
    // Starting from the last point makes the closing edge the first one tested, so the ring need
    // not repeat its first point.
    int64_t xa = whole_pixel(view.pixel_x(bx[size_t(n - 1)])), ya = whole_pixel(view.pixel_y(by[size_t(n - 1)]));
    bool inside = false;
    for (int i = 0; i < n; ++i) {
        const int64_t xb = whole_pixel(view.pixel_x(bx[size_t(i)])), yb = whole_pixel(view.pixel_y(by[size_t(i)]));
        if ((ya <= py) != (yb <= py)) {
            const int64_t dy = yb - ya;
            const int64_t lhs = (py - ya) * (xb - xa);
            const int64_t rhs = (px - xa) * dy;
            // Compares the crossing's x with px after multiplying by dy, which turns the
            // comparison round when dy is negative. For the square 0 to 4, px = 4 toggles at both
            // sides and is outside, while px = 0 toggles once and is inside.
            if (dy > 0 ? lhs <= rhs : lhs >= rhs) inside = !inside;
        }
        xa = xb;
        ya = yb;
    }
    return inside;
}

double arc_walk_step(double radius_x, double radius_y) {
    // An approximate circumference, exact for a circle. The step then aims at chords 5 units long:
    // radius 50 gives about 314 and 5.7 degrees. A circumference up to 100 ends at the cap of 18
    // degrees, one from 1800 upwards at the floor of 1.
    const double c = (std::fabs(radius_x) + std::fabs(radius_y)) * std::numbers::pi;
    double step = 18;
    if (c >= 1) step = 360 / (c / 5);
    if (!(step >= 1)) step = 1;  // NaN too
    return std::min(step, 18.0);
}

void arc_walk_point(double cx, double cy, double rx, double ry, float rotation, double angle, double& x,
                    double& y) {
    const double u = rx * cos_deg(float(angle));
    // Negative because y grows downwards while angles run anticlockwise on the screen. With both
    // radii 10, angle 0 and rotation 90 the result is (cx, cy - 10), straight above the centre.
    const double v = -ry * sin_deg(float(angle));
    const double sr = sin_deg(rotation), cr = cos_deg(rotation);
    x = cx + u * cr + v * sr;
    y = cy + v * cr - u * sr;
}

void clip_guide_line_to_view(const ViewTransform& view, int32_t position, double& x1, double& y1, double& x2,
                             double& y2) {
    const int8_t style = get_object_line_style(position);
    // Both flags are set before any early return, so they describe this line even when it is left
    // unclipped.
    state.render.guide_line_flag = style >= 50;
    state.render.endless_guide_line_flag = style >= 60 && style <= 69;
    if (!state.render.endless_guide_line_flag || state.render.guide_lines_unclipped) return;
    const SurfaceSize size = services.surface_size ? services.surface_size() : SurfaceSize{};
    if (size.width <= 0 || size.height <= 0 || !view.usable()) return;
    const double left = view.origin_x, top = view.origin_y;
    const double a = x1, b = y1, c = x2, d = y2;
    extend_line_to_rect(x1, y1, left, top, left + view.units(size.width), top + view.units(size.height), x2, y2);
    // Raised when the extension moved an end point, but not cleared here, so it tells whether any
    // line was changed since it was last reset elsewhere.
    if (x1 != a || y1 != b || x2 != c || y2 != d) state.render.guide_line_clipped = 1;
}

bool compute_bezier_curve_points(const TPointD control[4], int8_t line_style, const CurveSteps& rule) {
    // Overwrites the first four buffer entries, so an outline kept there is lost. The curve comes
    // back in state.curve, in the unit of the control points.
    for (int i = 0; i < 4; ++i) set_buffer_point(i, control[i].x, control[i].y);
    return compute_bspline_curve(4, 3, bspline_step_count(4, line_style >= 2, rule), false) &&
           state.curve.curve_point_count > 0;
}

bool compute_spline_curve_points(int32_t position, const CurveSteps& rule) {
    if (get_object_kind(position) != kind_spline) return false;
    const int n = load_polygon_points_with_colour(position);
    if (n < 1) {
        // Without this the curve of the object before would still be in the state and could be
        // taken for this one's. A position of another kind returns earlier and leaves the count as
        // it was.
        state.curve.curve_point_count = 0;
        return false;
    }
    return compute_bspline_curve(n, 3, bspline_step_count(n, get_object_line_style(position) >= 2, rule), false) &&
           state.curve.curve_point_count > 0;
}

bool evaluate_dimension_points(const ViewTransform& view, int32_t position, TPointD& p1, TPointD& p2, TPointD& p3,
                               TPointD& p4, uint8_t& dimension_kind, TPointD& text_offset) {
    if (position < 1 || position > store.object_positions_used || get_object_kind(position) != kind_dimension)
        return false;
    if (services.evaluate_dimension) {
        if (!services.evaluate_dimension(position, view.origin_x, view.origin_y, p1, p2, p3, p4, dimension_kind))
            return false;
        // The callback has no parameter for the offset, so it is fetched from the current
        // dimension settings after the call. The branch without the callback writes its own result
        // there too, leaving the settings filled either way.
        text_offset = state.dimension.current_dimension_settings.text_offset;
        return true;
    }
    const tmessdaten* d = record_at<tmessdaten>(position);
    if (!d) return false;
    p1 = d->p1;
    p2 = d->p2;
    p3 = d->p3;
    p4 = d->p4;
    dimension_kind = d->dimension_kind;
    text_offset = dimension_kind == dim_kind_angle ? angle_symbol_place(*d) : d->text_offset;
    // Makes the offset relative to the view's origin. A zero offset of another kind stays zero
    // instead of becoming minus the origin; the four points are not shifted.
    if (dimension_kind == dim_kind_angle || text_offset.x != 0 || text_offset.y != 0) {
        text_offset.x -= view.origin_x;
        text_offset.y -= view.origin_y;
    }
    state.dimension.current_dimension_settings.text_offset = text_offset;
    return true;
}

bool compute_dimension_number_box(uint8_t kind, TPointD p1, TPointD p2, TPointD p3, TPointD p4) {
    if (kind < 2 || kind > 6 || !services.dimension_number_box) return false;
    return services.dimension_number_box(kind, p1, p2, p3, p4);
}

HitProbe::HitProbe(const ViewTransform& view, int32_t x, int32_t y) : usable_(view.usable()) {
    // The reach is worked out once for all objects under the same pick point. A later change of
    // the view or the pick radius is not noticed, so a new probe is needed then.
    const Reach r = Reach::of(x, y, view);
    ux_ = r.ux;
    uy_ = r.uy;
    reach_ = r.reach;
}

// False rules the object out; true merely says the full test is worth running. The checks must
// therefore stay at least as generous as those tests, and a new kind in test_by_kind needs a case
// here or it is passed over.
bool HitProbe::may_hit(int32_t position) const {
    if (!usable_ || position < 1 || position > store.object_count) return false;
    const Reach reach{ux_, uy_, reach_};
    UnitBox box;
    switch (get_object_kind(position)) {
        case kind_line:
        case kind_wall_line:
        case kind_hatch_line: {
            const TLineData* r = record_at<TLineData>(position);
            if (!r) return false;
            // Mirrors test_line, which extends such lines to the view before testing them.
            if (is_endless_style(r->line_style)) return true;
            box.add(r->x1, r->y1);
            box.add(r->x2, r->y2);
            return reach.near(box);
        }
        case kind_arc: {
            const tbogendaten* r = record_at<tbogendaten>(position);
            return r && reach.within(r->centre_x, r->centre_y, std::max(std::fabs(r->radius_x), std::fabs(r->radius_y)));
        }
        case kind_polygon:
        case kind_spline:
        case kind_gradient: {
            int n = 0;
            const Tpolygondaten* r = polygon_points(position, n);
            if (!r || n < 1) return false;
            // The x values first: most outlines lie beside the point and
            // their y values need not be read at all.
            double lo = r->x[0], hi = lo;
            for (int i = 1; i < n; ++i) {
                lo = std::min(lo, r->x[size_t(i)]);
                hi = std::max(hi, r->x[size_t(i)]);
            }
            if (!(reach.ux >= lo - reach.reach && reach.ux <= hi + reach.reach)) return false;
            for (int i = 0; i < n; ++i) box.add(r->x[size_t(i)], r->y[size_t(i)]);
            return reach.near(box);
        }
        case kind_bezier: {
            const Tbezierdaten* r = record_at<Tbezierdaten>(position);
            if (!r) return false;
            for (const TPointD& q : r->p) box.add(q.x, q.y);
            return reach.near(box);
        }
        case kind_text: {
            const Ttextdaten* r = record_at<Ttextdaten>(position);
            return r && reach.within(r->x, r->y, text_reach(*r));
        }
        case kind_bitmap:
        case kind_metafile: {
            TPointD a, b, c;
            // Both kinds give three corners; the fourth is completed below as in test_picture,
            // since a turned picture can reach beyond the other three.
            const bool got = get_object_kind(position) == kind_bitmap ? get_bitmap_corners(position, a, b, c)
                                                                      : get_metafile_corners(position, a, b, c);
            if (!got) return false;
            for (TPointD q : {a, b, c, TPointD{b.x + c.x - a.x, b.y + c.y - a.y}}) box.add(q.x, q.y);
            return reach.near(box);
        }
        case kind_dimension:
        case kind_flowing_text: return true;  // their layout decides
        default: return false;                // group markers, wall construction lines, line variants
    }
}

PickTestResult test_object_at_point(const ViewTransform& view, int32_t position, int32_t x, int32_t y, PickSink& sink) {
    if (position < 1 || position > store.object_count || !view.usable()) return PickTestResult::done;
    // Picking: the view serves as the frame too, so x and y are view pixels and the sink receives
    // the scores.
    ObjectTester t(view, x, y, view, false, &sink);
    return test_by_kind(t, position);
}

bool test_arc_at_point(const ViewTransform& view, int32_t position, int32_t x, int32_t y) {
    if (position < 1 || position > store.object_count || !view.usable()) return false;
    double cx = 0, cy = 0, rx = 0, ry = 0;
    float start = 0, end = 0, rotation = 0;
    if (!get_arc_geometry(position, cx, cy, rx, ry, start, end, rotation)) return false;
    if (get_object_line_style(position) < 0) {
        // The pick radius becomes drawing units and widens both radii, so a filled arc is also hit
        // slightly outside its curve. The area test in test_arc does not widen them.
        const double grow = view.units(pick_radius());
        return is_point_in_buffer_polygon(view, build_arc_polygon(cx, cy, rx + grow, ry + grow, start, end, rotation),
                                          x, y);
    }
    // The walk ends at the first chord that hits.
    class FirstHit : public PickSink {
    public:
        // Answering true ends walk_arc_chords at once; the score is dropped because any_hit is all
        // that is asked.
        bool hit(double) override { return true; }
    } sink;
    ObjectTester t(view, x, y, view, false, &sink);
    walk_arc_chords(t, cx, cy, rx, ry, start, end, rotation);
    return t.any_hit();
}

bool hit_test_object(const ViewTransform& view, double x, double y, int32_t position) {
    struct Reset {
        // Runs on every way out, the early refusal included, so the arrow tool's mark lasts for
        // one call at most.
        ~Reset() { picking_state.pick_with_arrow_tool = 0; }
    } reset;
    if (position < 1 || position > store.object_count || !view.usable()) return false;
    // Here x and y are absolute pixels. The missing sink is harmless, because object mode returns
    // from report before a sink would be used.
    ObjectTester t(view, x, y, absolute_frame(view), true, nullptr);
    test_by_kind(t, position);
    return t.any_hit();
}

}  // namespace zk
