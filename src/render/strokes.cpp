/*
 * Turns segments, arcs and B-spline curves into canvas calls, in the look a style code picks:
 * solid, dashed, freehand, brushed or, for arcs and curves, filled when the code is negative.
 * Segments and arcs are dispatched by code to one helper per look, while curves go through
 * stroke_bspline, which draws the points computed into state.curve. The freehand looks write
 * jittered control points into store.point_buffer_x and _y and stroke them as a B-spline, so they
 * overwrite what a caller left there. Pixel points gather in the per-thread strokes scratch, which
 * serves one stroke at a time. The preview functions run the same path with the preview option
 * set, which forces the solid look and keeps the caller's pen.
 */
#include "render/strokes.h"

#include <algorithm>
#include <chrono>
#include <cmath>

#include "model/geometry/clipping.h"
#include "model/geometry/curves.h"
#include "model/geometry/geometry.h"
#include "model/state/state.h"
#include "model/state/tool_numbers.h"
#include "model/store/object_store.h"
#include "render/filled_areas.h"
#include "render/render_context.h"

namespace zk {

// Scratch vectors, random generator and stroke counter, one set per thread. The vectors keep their
// capacity between strokes, so each user must clear them before filling.
thread_local StrokesState strokes;

// The 8 by 8 tile that BrushDiscs paints with. It is built on the first call and shared
// afterwards, so callers get a reference that stays valid.
const QImage& brush_bitmap_2() {
    static const QImage picture = [] {
        const char* rows[8] = {"WDWDWWDW", "WBDDDDDW", "DDBDDDDD", "DKBGKDDW",
                               "WWDDDDKD", "DDWKKWDW", "WDKWDDWW", "WDWDWDWG"};
        QImage img(8, 8, QImage::Format_RGB32);
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x) {
                // Letters without a case of their own, W here, keep this white.
                QRgb c = qRgb(255, 255, 255);
                switch (rows[y][x]) {
                    case 'K': c = qRgb(0, 0, 0); break;
                    case 'D': c = qRgb(32, 32, 0); break;
                    case 'G': c = qRgb(64, 64, 0); break;
                    case 'B': c = qRgb(96, 96, 255); break;
                    default: break;
                }
                img.setPixel(x, y, c);
            }
        return img;
    }();
    return picture;
}

// ---- helpers ----------------------------------------------------------------

namespace {

// Coordinates the platform takes without trouble.
constexpr double safe_coord = 32766;

// Edges count as inside. A NaN coordinate fails the comparisons, so contains returns false for it.
struct Rect {
    double l, t, r, b;
    bool contains(double x, double y) const { return x >= l && x <= r && y >= t && y <= b; }
};

// The canvas with a margin wide enough for any pen end: what lies beyond it
// cannot show, so long strokes are walked only where they are seen.
Rect visible_rect(const Canvas& canvas, int32_t w) {
    // The margin grows with the pen: at w = 3 it is 70 pixels, so an 800 pixel wide canvas is
    // covered from -70 to 870.
    const double m = 64 + 2.0 * w;
    return {-m, -m, canvas.width() + m, canvas.height() + m};
}

// A NaN makes its comparison false, so it counts as out of range just like a far-off value.
bool in_safe_range(double x1, double y1, double x2, double y2) {
    return std::fabs(x1) <= safe_coord && std::fabs(y1) <= safe_coord && std::fabs(x2) <= safe_coord &&
           std::fabs(y2) <= safe_coord;
}

// Touches the canvas only for values that differ, so a run of strokes with one pen causes no
// repeated pen changes.
void set_pen(Canvas& canvas, TColor colour, int32_t w) {
    if (canvas.pen_colour() != colour) canvas.set_pen_colour(colour);
    if (canvas.pen_width() != w) canvas.set_pen_width(w);
}

// The distances along (x0, y0) + d·(dx, dy), d in [lo, hi], that lie inside
// the rectangle; lo > hi afterwards when none does.
void clip_distances(double x0, double y0, double dx, double dy, const Rect& r, double& lo, double& hi) {
    // Narrows [lo, hi] to the stretch between two parallel edges. With p = -100, dir = 1 and edges
    // -70 and 870 the stretch is 30 to 970. Each axis can only shrink the range, so one found
    // empty on the first axis stays empty after the second.
    auto axis = [&](double p, double dir, double min, double max) {
        // Parallel to these edges the distance plays no part: the line is either between them
        // throughout, which leaves the range alone, or nowhere, which empties it. This also avoids
        // dividing by zero.
        if (dir == 0) {
            if (p < min || p > max) lo = hi + 1;
            return;
        }
        double t1 = (min - p) / dir, t2 = (max - p) / dir;
        // Walking towards smaller coordinates meets the max edge first.
        if (t1 > t2) std::swap(t1, t2);
        lo = std::max(lo, t1);
        hi = std::min(hi, t2);
    };
    axis(x0, dx, r.l, r.r);
    axis(y0, dy, r.t, r.b);
}

// A two-point line; far-off end points are first cut to the visible part.
void draw_plain_segment(Canvas& canvas, double x1, double y1, double x2, double y2, int32_t w) {
    // Cutting happens before rounding, so round_px and the canvas only get coordinates near the
    // canvas. Segments within range skip the work and keep their exact end points.
    if (!in_safe_range(x1, y1, x2, y2)) {
        const Rect r = visible_rect(canvas, w);
        if (!clip_segment_to_rect(x1, y1, r.l, r.t, r.r, r.b, x2, y2)) return;
    }
    const CanvasPoint pts[2] = {{round_px(x1), round_px(y1)}, {round_px(x2), round_px(y2)}};
    canvas.polyline(pts);
}

// The dash pattern of a code in pixels; its number of lengths (0: none).
int dash_pattern(int code, int32_t w, std::array<double, 6>& pattern) {
    // Rejects codes outside 1..line_style_code_count before they are used as a table index.
    if (code < 1 || code > line_style_code_count) return 0;
    const TLineStyleEntry& e = line_styles.line_style_table[size_t(code)];
    // The count comes from editable data, so it is held to the six slots of the pattern array; a
    // non-finite count means no dashes.
    const int n = std::isfinite(e.length_count) ? std::clamp(int(e.length_count), 0, 6) : 0;
    // A negative length (hand-edited file) would walk backwards for ever.
    for (int i = 0; i < n; ++i) {
        // Lengths are stored in pen widths: 4 with a pen 3 pixels wide gives 12 pixels. Bad or
        // negative entries become 0 but keep their slot, so dashes and gaps do not change places.
        const double v = e.lengths[size_t(i)];
        pattern[size_t(i)] = (std::isfinite(v) && v > 0) ? v * w : 0;
    }
    return n;
}

// The dash walk of a segment (rounded end points). Walked only over the part
// that can show; dashes keep the places they have on the whole segment.
void draw_dashed_segment(Canvas& canvas, int code, int32_t w, double X1, double Y1, double X2, double Y2) {
    std::array<double, 6> pat{};
    const int n = dash_pattern(code, w, pat);
    double largest = 0, sum = 0;
    for (int i = 0; i < n; ++i) {
        largest = std::max(largest, pat[size_t(i)]);
        sum += std::max(pat[size_t(i)], 0.0);
    }
    // Patterns too fine to see are drawn solid. The test also guarantees that one pass of the
    // pattern advances by at least 1.5 pixels, without which the walk below might never end.
    if (n == 0 || largest < 1.5) {
        draw_plain_segment(canvas, X1, Y1, X2, Y2, w);
        return;
    }
    // The length is rounded to whole pixels. Two equal end points give 0, and then the walk draws
    // nothing.
    const double L = std::nearbyint(std::sqrt(((X1 - X2) / 100) * ((X1 - X2) / 100) +
                                              ((Y1 - Y2) / 100) * ((Y1 - Y2) / 100)) *
                                    100);
    // After the turn by 90 degrees the sine is the step in x and the cosine the step in y for one
    // pixel along the segment.
    const float a = compute_line_angle(X1, Y1, X2, Y2);
    const double S = sin_deg(a + 90);
    const double C = cos_deg(a + 90);

    // From here lo and hi bound the distances from the first end point that can show. An empty
    // range means the segment misses the canvas and its margin.
    const Rect r = visible_rect(canvas, w);
    double lo = 0, hi = L;
    clip_distances(X1, Y1, S, C, r, lo, hi);
    if (lo > hi) return;

    // Whole passes of the pattern before the visible part are skipped; an odd
    // number of lengths swaps dash and gap, so its cycle is two passes.
    const double cycle = sum * ((n % 2) ? 2 : 1);
    double d = 0;
    // Starts at a cycle boundary, where the walk is at its first length and in a dash, and one
    // cycle early to leave room for rounding. With a cycle of 20 and lo = 95 it starts at (4 - 1)
    // * 20 = 60.
    if (cycle > 0 && lo > 2 * cycle) d = (std::floor(lo / cycle) - 1) * cycle;

    auto& pts = strokes.points;
    pts.clear();
    // Adds one dash as a pair of points, since canvas.segments is given separate lines and not a
    // chain. A dash that leaves the visible rectangle is clipped first and dropped if nothing
    // remains.
    auto add_dash = [&](double xa, double ya, double xb, double yb) {
        if (!r.contains(xa, ya) || !r.contains(xb, yb)) {
            if (!clip_segment_to_rect(xa, ya, r.l, r.t, r.r, r.b, xb, yb)) return;
        }
        pts.push_back({round_px(xa), round_px(ya)});
        pts.push_back({round_px(xb), round_px(yb)});
    };
    int i = 0;
    bool dash = true;
    // Lengths are taken in turn as dash and gap. With the pattern 10, 5 and L = 32 the dashes run
    // 0 to 10, 15 to 25 and 30 to 32.
    while (d < L) {
        const double len = pat[size_t(i)];
        // Wrapping the index does not reset the dash flag, so with an odd number of lengths the
        // roles swap on every pass.
        i = (i + 1 == n) ? 0 : i + 1;
        if (dash) {
            const double d0 = d;
            if (d0 > hi) break;  // nothing further can show
            d += len;
            // The dash overruns the segment: it is cut at the real end point, not at a computed
            // one, and the walk stops.
            const bool last = d > L;
            // A dash that ends before the visible part is counted but not collected.
            if (d >= lo) {
                const double xs = std::nearbyint(X1 + d0 * S), ys = std::nearbyint(Y1 + d0 * C);
                if (last)
                    add_dash(xs, ys, X2, Y2);
                else
                    add_dash(xs, ys, std::nearbyint(X1 + d * S), std::nearbyint(Y1 + d * C));
            }
            if (last) break;
            dash = false;
        } else {
            d += len;
            // The gap reaches past the end, so there is no further dash to start.
            if (d > L) break;
            dash = true;
        }
    }
    // All dashes go out in one call; when each was clipped away there is none.
    if (!pts.empty()) canvas.segments(pts);
}

// The last digit picks the style, so 52 and 62 both give dashes. Digits 0 and 6 to 9 keep the pen
// style passed in.
PenStyle guide_pen_style(int code, PenStyle current) {
    switch (code % 10) {
        case 1: return PenStyle::solid;
        case 2: return PenStyle::dash;
        case 3: return PenStyle::dot;
        case 4: return PenStyle::dash_dot;
        case 5: return PenStyle::dash_dot_dot;
        default: return current;
    }
}

// Collects polylines of rounded points; one call draws them all.
struct PolylineBuilder {
    std::vector<CanvasPoint>& pts;
    std::vector<int32_t>& counts;
    int32_t open = 0;  // points of the polyline being built

    // Borrows the caller's vectors and empties them, so two builders on the same scratch must not
    // be alive together.
    PolylineBuilder(std::vector<CanvasPoint>& p, std::vector<int32_t>& c) : pts(p), counts(c) {
        pts.clear();
        counts.clear();
    }
    // Closes the polyline in progress and begins another. Repeated calls leave no trace, because
    // finish drops a polyline of a single point.
    void move_to(double x, double y) {
        finish();
        pts.push_back({round_px(x), round_px(y)});
        open = 1;
    }
    void line_to(double x, double y) {
        pts.push_back({round_px(x), round_px(y)});
        ++open;
    }
    void finish() {
        // Keeps the counts in step with the points: their sum equals the number of stored points
        // once a polyline is closed.
        if (open >= 2) {
            counts.push_back(open);
        } else if (open == 1) {
            // A lone point makes no line. Left in place, it would shift the points of every
            // polyline after it.
            pts.pop_back();
        }
        open = 0;
    }
    void draw(Canvas& canvas) {
        finish();
        // A single polyline needs no counts and takes the simpler call; with no polyline nothing
        // is drawn.
        if (counts.size() == 1)
            canvas.polyline(pts);
        else if (!counts.empty())
            canvas.poly_polyline(pts, counts);
    }
};

// The dash rule of arcs and curves over points p[0] (start), p[1..m-1] (the
// steps) and p[m] (end): the length from the last switch grows by the
// distance between points; a step is drawn in a dash and skipped in a gap;
// the end is always drawn to.
template <class PointAt>
void draw_dash_rule(Canvas& canvas, int32_t m, PointAt point_at, const std::array<double, 6>& pat, int n) {
    PolylineBuilder b(strokes.points, strokes.counts);
    double px, py;
    point_at(0, px, py);
    b.move_to(px, py);
    double d = 0;
    int i = 0;
    bool dash = true;
    // In a gap each step moves the start point along, so the next dash begins at the last step of
    // the gap. Dashes therefore start and end on steps, and their precision depends on how close
    // the steps lie.
    for (int32_t k = 1; k < m; ++k) {
        double x, y;
        point_at(k, x, y);
        d += std::hypot(x - px, y - py);
        px = x;
        py = y;
        if (dash)
            b.line_to(x, y);
        else
            b.move_to(x, y);
        // The excess over the length is not carried on: with steps 3 pixels apart and a length of
        // 5, the switch comes at 6 and counting restarts from 0.
        if (d > pat[size_t(i)]) {
            ++i;
            d = 0;
            dash = !dash;
            // Each pass begins with a dash. With an odd number of lengths the last dash of one
            // pass therefore runs into the first of the next, unlike the segment walk, where they
            // swap.
            if (i >= n) {
                i = 0;
                dash = true;
            }
        }
    }
    // Drawn even when the end falls in a gap, so the stroke visibly reaches its end point.
    double x, y;
    point_at(m, x, y);
    b.line_to(x, y);
    b.draw(canvas);
}

// The dash lengths an arc or a curve is drawn with: none (solid) for codes
// without lengths and for codes beyond the table.
int curve_dash_pattern(int code, int32_t w, std::array<double, 6>& pat) {
    // Code 0, which the freehand strokes pass, is among the codes that give a solid curve.
    if (code < 2 || code > line_style_code_count) return 0;
    return dash_pattern(code, w, pat);
}

// A fresh random start for every stroke, so that two strokes of one segment differ.
void restart_random() {
    // The upper half of the clock count is folded into the lower before it is cut to 32 bits. The
    // stroke counter is mixed in so that strokes begun within one clock tick do not simply repeat
    // each other.
    const auto ticks = uint64_t(std::chrono::steady_clock::now().time_since_epoch().count());
    strokes.random = std::minstd_rand(uint32_t(ticks ^ (ticks >> 32) ^ (++strokes.stroke_counter * 2654435761u)));
}

// Gives 0..n-1, so 5 yields 0 to 4; n of 1 or less yields 0. Larger n is capped at 1 << 20, which
// keeps the bound within int32_t.
int32_t random_below(int64_t n) {
    if (n <= 1) return 0;
    std::uniform_int_distribution<int32_t> dist(0, int32_t(std::min<int64_t>(n, 1 << 20) - 1));
    return dist(strokes.random);
}

}  // namespace

// ---- segments ---------------------------------------------------------------

void draw_styled_line(RenderContext& rc, uint8_t pen, double x1, double y1, double x2, double y2, int8_t line_style,
                      TColor colour) {
    Canvas& canvas = rc.canvas;
    // The table looks and the guide lines use these rounded ends, while the freehand and brush
    // looks get the original ones and round them themselves.
    const double X1 = std::nearbyint(x1), Y1 = std::nearbyint(y1), X2 = std::nearbyint(x2), Y2 = std::nearbyint(y2);
    // Infinite or NaN ends draw nothing and leave the pen untouched.
    if (!std::isfinite(X1) || !std::isfinite(Y1) || !std::isfinite(X2) || !std::isfinite(Y2)) return;
    const int32_t w = rc.stroke_pen_width(pen);
    set_pen(canvas, colour, w);
    const int code = line_style;
    // The special codes are tested before the range of the table, as 10 and 11 would otherwise be
    // open to being taken for dash patterns. Code 0 and negative codes draw nothing for a segment.
    if (code == 1) {
        draw_plain_segment(canvas, X1, Y1, X2, Y2, w);
    } else if (code >= 50 && code <= 69) {
        // Guide lines use the pen styles of the canvas instead of the dash table. Pen and brush
        // style go back to solid afterwards, whatever they were before; the pen mode stays at
        // copy.
        canvas.set_pen_style(guide_pen_style(code, canvas.pen_style()));
        canvas.set_brush_style(BrushStyle::clear);
        canvas.set_pen_mode(PenMode::copy);
        draw_plain_segment(canvas, X1, Y1, X2, Y2, w);
        canvas.set_brush_style(BrushStyle::solid);
        canvas.set_pen_style(PenStyle::solid);
    } else if (code == 10) {
        draw_freehand_segment(rc, pen, x1, y1, x2, y2, colour);
    } else if (code == 11) {
        draw_brush_segment(canvas, w, x1, y1, x2, y2);
    } else if (code >= 2 && code <= line_style_code_count) {
        draw_dashed_segment(canvas, code, w, X1, Y1, X2, Y2);
    }
}

// ---- arcs -------------------------------------------------------------------

namespace {

void draw_solid_arc(Canvas& canvas, double CX, double CY, double RX, double RY, float start, float end,
                    float rotation) {
    // The step s is in degrees, and m steps of it are taken from the start angle; the end angle is
    // added separately below.
    const double s = arc_angle_step(RX, RY, 3, 1, 20);
    const int32_t m = arc_step_count(start, end, s);
    PolylineBuilder b(strokes.points, strokes.counts);
    double x, y;
    ellipse_point(CX, CY, RX, RY, rotation, start, x, y);
    b.move_to(x, y);
    CanvasPoint last = b.pts.back();
    for (int32_t i = 1; i <= m; ++i) {
        ellipse_point(CX, CY, RX, RY, rotation, double(start) + i * s, x, y);
        const CanvasPoint p{round_px(x), round_px(y)};
        // Neighbouring steps of a small arc can round to one pixel, and such repeats add nothing
        // to the line.
        if (p == last) continue;
        b.line_to(x, y);
        last = p;
    }
    // Added without the repeat test, so the polyline has at least two points and even an arc that
    // shrinks to one pixel reaches the canvas.
    ellipse_point(CX, CY, RX, RY, rotation, end, x, y);
    b.line_to(x, y);
    b.draw(canvas);
}

void draw_dashed_arc(Canvas& canvas, int code, int32_t w, double CX, double CY, double RX, double RY, float start,
                     float end, float rotation) {
    std::array<double, 6> pat{};
    const int n = curve_dash_pattern(code, w, pat);
    if (n == 0) {
        draw_solid_arc(canvas, CX, CY, RX, RY, start, end, rotation);
        return;
    }
    const double s = arc_angle_step(RX, RY, w, 0.5, 10);
    // The extra point is the exact end: 9 steps give m = 10, with the start at 0, steps at 1 to 9
    // and the end at 10.
    const int32_t m = arc_step_count(start, end, s) + 1;  // points 1..m-1 are the steps, m the end
    auto point_at = [&](int32_t k, double& x, double& y) {
        const double t = k == 0 ? double(start) : (k == m ? double(end) : double(start) + k * s);
        ellipse_point(CX, CY, RX, RY, rotation, t, x, y);
    };
    draw_dash_rule(canvas, m, point_at, pat, n);
}

// The filled shape of an arc: the outline of whole pixels (plain fills) or the
// exact outline handed to draw_filled_polygon.
void draw_filled_arc(RenderContext& rc, uint8_t pen, double cx, double cy, double rx, double ry, float start,
                     float end, float rotation, int8_t code, TColor colour, const std::string& hatch_name,
                     uint8_t border, TColor border_colour, uint8_t transparency) {
    Canvas& canvas = rc.canvas;
    // The sweep decides, not the angles themselves: 90 to 450 is a full turn as well. Anything
    // else is closed through the centre as a sector.
    const bool full = double(end) - double(start) == 360;
    // Only a fill without hatch, border, transparency or texture can go straight to the canvas;
    // the rest needs draw_filled_polygon.
    if (hatch_name.empty() && border != 1 && transparency == 0 && rc.shape_texture_number == 0) {
        canvas.set_pen_colour(colour);
        canvas.set_brush_colour(colour);
        canvas.set_brush_style(BrushStyle::solid);
        canvas.set_pen_width(1);
        const double CX = std::nearbyint(cx), CY = std::nearbyint(cy), RX = std::nearbyint(rx),
                     RY = std::nearbyint(ry);
        // The canvas ellipse has no angles, so a rotated ellipse, or a full turn from another
        // start, takes the polygon route below.
        if (rotation == 0 && start == 0 && end == 360) {
            canvas.ellipse({round_px(CX - RX), round_px(CY - RY), round_px(CX + RX), round_px(CY + RY)});
            return;
        }
        const double s = arc_angle_step(RX, RY, 1, 1, 20);
        const int32_t m = arc_step_count(start, end, s);
        auto& pts = strokes.points;
        pts.clear();
        auto add = [&](double t) {
            double x, y;
            ellipse_point(CX, CY, RX, RY, rotation, t, x, y);
            pts.push_back({round_px(x), round_px(y)});
        };
        // A sector begins and ends at the centre: for 0 to 90 degrees the outline is centre,
        // start, steps, end, centre.
        if (!full) pts.push_back({round_px(CX), round_px(CY)});
        add(start);
        for (int32_t i = 1; i <= m; ++i) add(double(start) + i * s);
        add(end);
        if (!full) pts.push_back({round_px(CX), round_px(CY)});
        canvas.polygon(pts);
        return;
    }
    const double s = arc_angle_step(rx, ry, 1, 1, 20);
    const int32_t m = arc_step_count(start, end, s);
    // This outline keeps fractions of a pixel and goes into the shared point buffer, from which
    // draw_filled_polygon takes its k points. Whatever the buffer held before is overwritten.
    auto& bx = store.point_buffer_x;
    auto& by = store.point_buffer_y;
    int32_t k = 0;
    auto add = [&](double x, double y) {
        // Points beyond the capacity are dropped instead of being written past the end of the
        // buffer.
        if (k >= point_buffer_capacity) return;
        bx[size_t(k)] = x;
        by[size_t(k)] = y;
        ++k;
    };
    auto add_at = [&](double t) {
        double x, y;
        ellipse_point(cx, cy, rx, ry, rotation, t, x, y);
        add(x, y);
    };
    if (!full) add(cx, cy);
    add_at(start);
    for (int32_t i = 1; i <= m; ++i) add_at(double(start) + i * s);
    add_at(end);
    // A full turn closes on its own first point, with no line to the centre.
    if (full)
        add(bx[0], by[0]);
    else
        add(cx, cy);
    draw_filled_polygon(rc, uint16_t(k), pen, code, colour, hatch_name, border, border_colour, transparency);
}

}  // namespace

// Draws an arc from start to end, angles in degrees, of an ellipse turned by rotation. Hatch,
// border and transparency matter only for negative codes, which fill; code 0 draws nothing.
void draw_styled_arc(RenderContext& rc, uint8_t pen, double cx, double cy, double rx, double ry, float start,
                     float end, float rotation, int8_t line_style, TColor colour, const std::string& hatch_name,
                     uint8_t border, TColor border_colour, uint8_t transparency) {
    Canvas& canvas = rc.canvas;
    if (!std::isfinite(cx) || !std::isfinite(cy) || !std::isfinite(rx) || !std::isfinite(ry)) return;
    int code = line_style;
    int32_t w = 1;
    // A preview is solid whatever code was passed, and the pen stays as the caller set it, since
    // rubber bands are drawn with the tool's own pen settings.
    if (rc.options.preview) {
        code = 1;
    } else {
        // A pen number past the table falls back to pen 0.
        if (pen >= pen_count) pen = 0;
        w = rc.stroke_pen_width(pen);
        canvas.set_pen_colour(colour);
        canvas.set_brush_style(BrushStyle::clear);
        canvas.set_pen_width(w);
    }
    const double CX = std::nearbyint(cx), CY = std::nearbyint(cy), RX = std::nearbyint(rx), RY = std::nearbyint(ry);
    // Codes 11 and 10 must be tested before code >= 2, which would send them to the dashed arc.
    if (code == 11) {
        draw_brush_arc(canvas, w, cx, cy, rx, ry, start, end, rotation);
    } else if (code == 10) {
        draw_freehand_arc(rc, pen, cx, cy, rx, ry, start, end, rotation, colour);
    } else if (code == 1) {
        draw_solid_arc(canvas, CX, CY, RX, RY, start, end, rotation);
    } else if (code >= 2) {
        draw_dashed_arc(canvas, code, w, CX, CY, RX, RY, start, end, rotation);
    } else if (code < 0) {
        draw_filled_arc(rc, pen, cx, cy, rx, ry, start, end, rotation, int8_t(code), colour, hatch_name, border,
                        border_colour, transparency);
    }
}

// ---- curves -----------------------------------------------------------------

namespace {

// The curve stroke, stepped by `rule`.
void stroke_bspline(RenderContext& rc, const CurveSteps& rule, int32_t count, int32_t order, uint8_t pen,
                    int8_t line_style, TColor colour, const std::string& hatch_name, uint8_t border,
                    TColor border_colour, uint8_t transparency) {
    Canvas& canvas = rc.canvas;
    int code = line_style;
    int32_t w = 1;
    if (rc.options.preview) {
        code = 1;
    } else {
        w = rc.stroke_pen_width(pen);
        canvas.set_pen_colour(colour);
        canvas.set_pen_width(w);
    }
    const bool filled = code < 0;
    // Reads the control points from the point buffer and leaves the curve in state.curve. When it
    // reports failure nothing is drawn, though the pen has already been set.
    if (!compute_bspline_curve(count, order, bspline_step_count(count, code >= 2, rule), filled)) return;
    const int32_t m = state.curve.curve_point_count;
    if (filled) {
        draw_filled_polygon(rc, uint16_t(m), pen, int8_t(code), colour, hatch_name, border, border_colour,
                            transparency);
        return;
    }
    // Curve points are counted from 1, so valid entries are 1..m.
    const auto& cx = state.curve.curve_points_x;
    const auto& cy = state.curve.curve_points_y;
    std::array<double, 6> pat{};
    const int n = curve_dash_pattern(code, w, pat);
    if (n == 0) {
        PolylineBuilder b(strokes.points, strokes.counts);
        b.move_to(cx[1], cy[1]);
        CanvasPoint last = b.pts.back();
        for (int32_t i = 2; i <= m; ++i) {
            const CanvasPoint p{round_px(cx[size_t(i)]), round_px(cy[size_t(i)])};
            // Repeated pixels are skipped except at the last point, which keeps a curve within one
            // pixel from losing its only line.
            if (p == last && i < m) continue;
            b.line_to(cx[size_t(i)], cy[size_t(i)]);
            last = p;
        }
        b.draw(canvas);
        return;
    }
    // Shifts the dash rule's count from 0 to the curve's count from 1: for m = 50, point 0 reads
    // entry 1 and point 49, the end, reads entry 50.
    auto point_at = [&](int32_t k, double& x, double& y) {
        x = cx[size_t(k + 1)];
        y = cy[size_t(k + 1)];
    };
    draw_dash_rule(canvas, m - 1, point_at, pat, n);
}

// The freehand look steps its curve once per control point unless the
// accelerated display is off.
CurveSteps freehand_steps(const RenderContext& rc) {
    // Works on a copy, so the context's own step rule is unchanged for the strokes that follow.
    CurveSteps rule = rc.curve_steps;
    rule.adaptive = !line_styles.freehand.accelerated_display;
    return rule;
}

}  // namespace

// Stroked as a B-spline of order 3 over four control points. These replace entries 0..3 of the
// shared point buffer, so a caller must not keep points of its own there.
void draw_bezier_curve(RenderContext& rc, uint8_t pen, double x1, double y1, double x2, double y2, double x3,
                       double y3, double x4, double y4, int8_t line_style, TColor colour,
                       const std::string& hatch_name, uint8_t border, TColor border_colour, uint8_t transparency) {
    auto& bx = store.point_buffer_x;
    auto& by = store.point_buffer_y;
    bx[0] = x1, by[0] = y1;
    bx[1] = x2, by[1] = y2;
    bx[2] = x3, by[2] = y3;
    bx[3] = x4, by[3] = y4;
    draw_bspline_curve(rc, 4, 3, pen, line_style, colour, hatch_name, border, border_colour, transparency);
}

void draw_spline_curve(RenderContext& rc, int32_t count, int32_t order, uint8_t pen, int8_t line_style, TColor colour,
                       const std::string& hatch_name, uint8_t border, TColor border_colour, uint8_t transparency) {
    draw_bspline_curve(rc, count, order, pen, line_style, colour, hatch_name, border, border_colour, transparency);
}

// The control points must be in the point buffer, from entry 0 on, before the call.
void draw_bspline_curve(RenderContext& rc, int32_t count, int32_t order, uint8_t pen, int8_t line_style,
                        TColor colour, const std::string& hatch_name, uint8_t border, TColor border_colour,
                        uint8_t transparency) {
    stroke_bspline(rc, rc.curve_steps, count, order, pen, line_style, colour, hatch_name, border, border_colour,
                   transparency);
}

// ---- freehand and brush looks -----------------------------------------------

void draw_freehand_segment(RenderContext& rc, uint8_t pen, double x1, double y1, double x2, double y2,
                           TColor colour) {
    const double X1 = std::nearbyint(x1), Y1 = std::nearbyint(y1), X2 = std::nearbyint(x2), Y2 = std::nearbyint(y2);
    const float a = compute_line_angle(X1, Y1, X2, Y2);
    const double S = sin_deg(a + 90), C = cos_deg(a + 90);
    const double L = std::nearbyint(std::hypot(X1 - X2, Y1 - Y2));
    const double f = get_freehand_deflection_factor();
    // The deflection is the number of possible shifts in pixels: F = 5 moves a point by 0 to 4,
    // and F of 0 or 1 leaves the line straight.
    const int64_t F = std::isfinite(f) ? int64_t(std::clamp(std::nearbyint(f), 0.0, 1e6)) : 0;
    // The curve's order is its number of control points, which the B-spline
    // tables hold up to 512.
    const double nd = get_freehand_deflection_count();
    // N counts the points between the two ends. Four more are added below, so N is capped at
    // bspline_max_order - 4 to keep the order within the tables.
    const int32_t N = std::isfinite(nd) ? int32_t(std::clamp(std::nearbyint(nd), 0.0, double(bspline_max_order - 4))) : 0;
    // With L = 100 and N = 3 the spacing is 25, giving points at 0, 25, 50, 75 and 100 and, with
    // the two overhanging ends, 7 = N + 4 control points.
    const double B = L / (N + 1);
    const double overhang = get_freehand_overhang();
    double O = 0;
    // A relative overhang divides the length: 20 on a line of 100 pixels gives 5 pixels, and 0
    // means none. An absolute one is converted through the view, and is left at 0 when the view is
    // not usable.
    if (is_freehand_overhang_relative()) {
        if (overhang != 0) O = L / overhang;
    } else if (rc.view.usable()) {
        O = rc.view.pixels(overhang);
    }
    if (!std::isfinite(O)) O = 0;

    restart_random();
    auto& bx = store.point_buffer_x;
    auto& by = store.point_buffer_y;
    auto put = [&](int32_t k, double x, double y) {
        // One random value serves both axes, added to x and taken from y, so points shift along a
        // single diagonal.
        const int32_t j = random_below(F);
        bx[size_t(k)] = x + j;
        by[size_t(k)] = y - j;
    };
    // The first control point lies O pixels before the start and the last one O pixels past the
    // end, which lets the stroke shoot over both.
    put(0, X1 - std::nearbyint(O * S), Y1 - std::nearbyint(O * C));
    for (int32_t k = 0; k <= N + 1; ++k)
        put(k + 1, std::nearbyint(X1 + k * B * S), std::nearbyint(Y1 + k * B * C));
    put(N + 3, X2 + std::nearbyint(O * S), Y2 + std::nearbyint(O * C));

    // The order equals the number of control points. Code 0 has no dash lengths, so the curve
    // comes out solid.
    stroke_bspline(rc, freehand_steps(rc), N + 4, N + 4, pen, 0, colour, {}, 0, 0, 0);
}

void draw_freehand_arc(RenderContext& rc, uint8_t pen, double cx, double cy, double rx, double ry, float start,
                       float end, float rotation, TColor colour) {
    restart_random();
    const double CX = std::nearbyint(cx), CY = std::nearbyint(cy), RX = std::nearbyint(rx), RY = std::nearbyint(ry);
    auto& bx = store.point_buffer_x;
    auto& by = store.point_buffer_y;
    int32_t m = 0;
    bool have_previous = false;
    CanvasPoint previous;
    // At most two turns (bad angles) in steps of 9 degrees.
    const double last_t = std::min(double(end) - 9, double(start) + 720);
    for (double t = start; t < last_t; t += 9) {
        double x, y;
        ellipse_point(CX, CY, RX, RY, rotation, t, x, y);
        const CanvasPoint p{round_px(x), round_px(y)};
        // Compared before the random shift, so steps of a tiny arc that round to the same pixel
        // give one control point.
        if (have_previous && p == previous) continue;
        previous = p;
        have_previous = true;
        const int32_t j = random_below(5);
        bx[size_t(m)] = p.x + j;
        by[size_t(m)] = p.y - j;
        ++m;
    }
    double x, y;
    ellipse_point(CX, CY, RX, RY, rotation, end, x, y);
    // The end is shifted by up to 19 pixels against 4 for the other points, so a closed circle
    // does not meet its start exactly.
    const int32_t j = random_below(20);
    bx[size_t(m)] = std::nearbyint(x) + j;
    by[size_t(m)] = std::nearbyint(y) - j;
    ++m;
    store.point_count = uint16_t(m);

    stroke_bspline(rc, freehand_steps(rc), m, std::max(m - 1, 2), pen, 0, colour, {}, 0, 0, 0);
}

namespace {

// Brush pattern on, pen clear in copy mode for the discs; put back after.
struct BrushDiscs {
    Canvas& canvas;
    PenStyle style;
    PenMode mode;
    explicit BrushDiscs(Canvas& c) : canvas(c), style(c.pen_style()), mode(c.pen_mode()) {
        canvas.set_brush_pattern(brush_bitmap_2());
        canvas.set_pen_style(PenStyle::clear);
        canvas.set_pen_mode(PenMode::copy);
    }
    // Runs on every way out, including the early returns of draw_brush_segment. The pattern is
    // cleared, not put back to an earlier one.
    ~BrushDiscs() {
        canvas.set_pen_style(style);
        canvas.set_pen_mode(mode);
        canvas.clear_brush_pattern();
    }
    // Takes the top left corner of the disc's box, not its centre.
    void disc(int32_t left, int32_t top, int32_t w) { canvas.ellipse({left, top, left + w, top + w}); }
};

}  // namespace

void draw_brush_segment(Canvas& canvas, int32_t w, double x1, double y1, double x2, double y2) {
    BrushDiscs discs(canvas);
    // Keeps half, the distance between discs, at 1 pixel or more.
    w = std::max(w, 2);
    const double X1 = std::nearbyint(x1), Y1 = std::nearbyint(y1), X2 = std::nearbyint(x2), Y2 = std::nearbyint(y2);
    const float a = compute_line_angle(x1, y1, x2, y2);
    const double S = sin_deg(a + 90), C = cos_deg(a + 90);
    const double L = std::nearbyint(std::hypot(X1 - X2, Y1 - Y2));
    if (!std::isfinite(L)) return;
    // Discs overlap by half their width. With L = 100 and w = 8, k is 2 * 12 = 24, so discs 0 to
    // 24 stand 4 pixels apart and the last is centred at 96. A line shorter than w gets a single
    // disc.
    const double k = 2 * std::floor(L / w);
    const double half = w / 2.0;
    // Only the discs that can show.
    double lo = 0, hi = k * half;
    clip_distances(X1, Y1, S, C, visible_rect(canvas, w), lo, hi);
    if (lo > hi) return;
    // One disc more on each side of the visible range covers rounding, held to 0..k so that none
    // lies beyond the ends of the row.
    const double first = std::max(0.0, std::floor(lo / half) - 1);
    const double last = std::min(k, std::ceil(hi / half) + 1);
    for (double i = first; i <= last; ++i)
        discs.disc(round_px(X1 + i * half * S - half), round_px(Y1 + i * half * C - half), w);
}

void draw_brush_arc(Canvas& canvas, int32_t w, double cx, double cy, double rx, double ry, float start, float end,
                    float rotation) {
    BrushDiscs discs(canvas);
    w = std::max(w, 1);
    const double CX = std::nearbyint(cx), CY = std::nearbyint(cy), RX = std::nearbyint(rx), RY = std::nearbyint(ry);
    const double s = arc_angle_step(RX, RY, 1, 1, 20);
    const int32_t m = arc_step_count(start, end, s);
    bool have_previous = false;
    CanvasPoint previous;
    for (int32_t i = 1; i <= m; ++i) {
        double x, y;
        ellipse_point(CX, CY, RX, RY, rotation, double(start) + i * s, x, y);
        const CanvasPoint p{round_px(x), round_px(y)};
        // Stamping the same pixel again would only repeat the disc just drawn.
        if (have_previous && p == previous) continue;
        previous = p;
        have_previous = true;
        discs.disc(p.x, p.y, w);
    }
    // The end is stamped separately, so even an arc without steps leaves one disc.
    double x, y;
    ellipse_point(CX, CY, RX, RY, rotation, end, x, y);
    discs.disc(round_px(x), round_px(y), w);
}

// ---- the tools' rubber bands -------------------------------------------------

namespace {

// A pass of the preview look on the canvas: the points are pixels already.
struct PreviewPass {
    // Holds the context for one rubber band, with a default view because no conversion from store
    // coordinates is wanted.
    RenderContext rc;
    explicit PreviewPass(Canvas& canvas) : rc(canvas, ViewTransform{}) {
        rc.options.preview = true;
        // The step limit for previews applies only while the spline tool is active.
        rc.curve_steps.preview_limit = state.tool.tool_state == tool_spline;
    }
};

}  // namespace

// The pen number 0, code 1 and colour 0 are placeholders: in a preview the canvas keeps the pen it
// came with.
void draw_preview_arc(Canvas& canvas, double cx, double cy, double rx, double ry, float start, float end,
                      float rotation) {
    PreviewPass pass(canvas);
    draw_styled_arc(pass.rc, 0, cx, cy, rx, ry, start, end, rotation, 1, 0);
}

// Goes through draw_bezier_curve and so overwrites the first four entries of the point buffer.
void draw_preview_bezier(Canvas& canvas, TPointD p1, TPointD p2, TPointD p3, TPointD p4) {
    PreviewPass pass(canvas);
    draw_bezier_curve(pass.rc, 0, p1.x, p1.y, p2.x, p2.y, p3.x, p3.y, p4.x, p4.y, 1, 0);
}

// Draws from the control points already in the point buffer; nothing is copied in here.
void draw_preview_bspline(Canvas& canvas, int32_t count, int32_t order) {
    PreviewPass pass(canvas);
    draw_bspline_curve(pass.rc, count, order, 0, 1, 0);
}

}  // namespace zk
