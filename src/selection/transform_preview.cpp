/*
 * Inverts pixels along the outline that the selected objects would have after a pending mirror,
 * scale, turn or move. draw_transform_preview walks the object store and hands each object
 * concerned to a Previewer, which reads its geometry, transforms it in drawing units, converts it
 * to pixels and adds the mouse offset last. The resulting segments go straight into the picture's
 * memory when its format allows, and otherwise collect until flush sends them to the canvas.
 * Polygons and curves pass through the point buffer in the shared store, so its contents do not
 * survive a run. A second run with the same parameters, selection and view takes the outline away
 * again, so a caller has to erase before it changes any of these.
 */
#include "selection/transform_preview.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cmath>
#include <numbers>

#include "model/edits/rotate_mirror.h"
#include "model/geometry/clipping.h"
#include "model/geometry/geometry.h"
#include "model/geometry/hit_tests.h"
#include "model/geometry/view_transform.h"
#include "model/settings/dimension_settings.h"
#include "model/settings/settings.h"
#include "model/state/services.h"
#include "model/store/accessors.h"
#include "model/store/attributes.h"
#include "model/store/object_store.h"
#include "platform/canvas.h"
#include "render/overlays.h"

#include <QImage>

namespace zk {

namespace {

constexpr double deg = std::numbers::pi / 180.0;

// Rounds to a whole pixel, with halves going to the even neighbour in the default rounding mode.
// Infinite and NaN values become 0, and the clamp keeps the cast within int32_t; even the
// difference of two clamped values, at most 2e9, still fits.
int32_t px(double v) {
    if (!std::isfinite(v)) return 0;
    return static_cast<int32_t>(std::nearbyint(std::clamp(v, -1.0e9, 1.0e9)));
}

// The pixels of the segment from a to b, its end pixel left out (so that
// the segments of an outline meet without a pixel drawn twice), inverted
// in the picture. The raster engine's own XOR path costs a thread dispatch
// per batch of spans; a selection of thousands of objects would not follow
// the mouse. Inverting is its own inverse, so drawing the same outline
// again restores every pixel.
void invert_line(QImage& image, CanvasPoint a, CanvasPoint b) {
    const int w = image.width(), h = image.height();
    if (a.x == b.x && a.y == b.y) return;
    // Far-off ends are cut to the picture first, so that they cost nothing.
    int x = a.x, y = a.y, ex = b.x, ey = b.y;
    // With both ends in the picture, every pixel between them is in it too, so the loop can skip
    // its bounds test.
    const bool inside = std::min(x, ex) >= 0 && std::min(y, ey) >= 0 && std::max(x, ex) < w && std::max(y, ey) < h;
    if (!inside) {
        double x1 = a.x, y1 = a.y, x2 = b.x, y2 = b.y;
        // The clip rectangle is a pixel larger than the picture, so a cut end may round to a place
        // just outside. That is why the loop still tests each pixel of a cut segment.
        if (!clip_segment_to_rect(x1, y1, -1, -1, w + 1, h + 1, x2, y2)) return;
        x = int(std::lround(x1));
        y = int(std::lround(y1));
        ex = int(std::lround(x2));
        ey = int(std::lround(y2));
    }
    // Integer line stepping with dy held negative. Each pass moves one pixel along the longer
    // side, so running max(dx, -dy) passes stops just before the end pixel. From (0,0) to (3,1),
    // err starts at 2 and the three passes invert (0,0), (1,0) and (2,1), leaving (3,1) to the
    // next segment.
    const int dx = std::abs(ex - x), dy = -std::abs(ey - y);
    const int sx = x < ex ? 1 : -1, sy = y < ey ? 1 : -1;
    int err = dx + dy;
    uchar* bits = image.bits();
    const qsizetype stride = image.bytesPerLine();
    const int steps = std::max(dx, -dy);
    for (int i = 0; i < steps; ++i) {
        // The unsigned casts turn negative coordinates into huge ones, so one comparison covers
        // both edges. The mask flips the three colour bytes and leaves the unused top byte of the
        // pixel alone.
        if (inside || (unsigned(x) < unsigned(w) && unsigned(y) < unsigned(h)))
            reinterpret_cast<uint32_t*>(bits + y * stride)[x] ^= 0x00FFFFFFu;
        const int e2 = 2 * err;
        if (e2 >= dy) {
            err += dy;
            x += sx;
        }
        if (e2 <= dx) {
            err += dx;
            y += sy;
        }
    }
}

// One preview run: the transformation, the view conversion and the canvas.
class Previewer {
public:
    // Keeps references to the transformation and the canvas, so both must outlive the object. The
    // mirror direction and the turn are worked out here once instead of for each object.
    Previewer(const PreviewTransform& t, double dx, double dy, Canvas& c, QImage* raster)
        : t_(t), dx_(dx), dy_(dy), c_(c), raster_(raster) {
        const TBox& a = t.mirror_axis;
        // The same direction the mirror itself takes: screen angles of the
        // axis in drawing units, a zero-length axis standing for the vertical.
        alpha_ = a.min_x == a.max_x && a.min_y == a.max_y ? 90.0f
                                                          : compute_line_angle(a.min_x, a.min_y, a.max_x, a.max_y);
        turn_ = make_turn(t.rotation_centre.x, t.rotation_centre.y, t.rotation_angle);
    }

    // Draws one object by its kind. marked_only means the object is not selected but carries a
    // mark; lines and polygons then move just their points inside the selection window, while the
    // other kinds are drawn whole with the full offset.
    void object(int32_t p, bool marked_only) {
        switch (get_object_kind(p)) {
            case kind_line:
            case kind_hatch_line: line(p, marked_only); break;
            case kind_arc: arc(p); break;
            case kind_polygon:
            case kind_gradient: polygon(p, marked_only); break;
            case kind_spline: spline(p); break;
            case kind_bezier: bezier(p); break;
            case kind_text:
            case kind_flowing_text: text(p); break;
            case kind_bitmap:
            case kind_metafile: picture(p); break;
            case kind_dimension: dimension(p); break;
            default: break;  // group markers, walls: nothing
        }
    }

private:
    // Transforms a point in place, in drawing units. A scale stretches the distance from the fix
    // point: with the fix point at 10 and a factor of 2, x = 13 goes to 16. A move changes nothing
    // here because its displacement is the pixel offset that view adds.
    void apply(double& x, double& y) const {
        switch (t_.kind) {
            case PreviewTransform::mirror: {
                const TBox& a = t_.mirror_axis;
                mirror_point_about_line(x, y, a.min_x, a.min_y, a.max_x, a.max_y);
                break;
            }
            case PreviewTransform::scale:
                x = t_.scale_fix_point.x + (x - t_.scale_fix_point.x) * t_.scale_factors.x;
                y = t_.scale_fix_point.y + (y - t_.scale_fix_point.y) * t_.scale_factors.y;
                break;
            case PreviewTransform::rotate: turn_point(turn_, x, y); break;
            case PreviewTransform::move: break;
        }
    }
    // The offset is in pixels and is added after the transformation, so it is neither scaled nor
    // turned. It is added before rounding, which keeps the sum to a single rounding.
    CanvasPoint view(double x, double y, bool offset = true) const {
        return {px(view_.pixel_x(x) + (offset ? dx_ : 0)), px(view_.pixel_y(y) + (offset ? dy_ : 0))};
    }
    // Segments are gathered and drawn in one call at the end: a call per
    // segment costs the raster engine a dispatch each.
    void segment(CanvasPoint a, CanvasPoint b) {
        // On this path the pixels change at once and nothing is left for flush to draw.
        if (raster_) {
            invert_line(*raster_, a, b);
            return;
        }
        segments_.push_back(a);
        segments_.push_back(b);
    }
    void polyline(const std::vector<CanvasPoint>& v) {
        for (size_t i = 1; i < v.size(); ++i) segment(v[i - 1], v[i]);
    }
    void move_to(CanvasPoint p) { pen_ = p; }
    void line_to(CanvasPoint p) {
        segment(pen_, p);
        pen_ = p;
    }

public:
    // Sends the gathered end points, two to a segment. Without this call at the end of a run, an
    // outline drawn through the canvas would not appear.
    void flush() {
        if (segments_.size() >= 2) c_.segments(segments_);
        segments_.clear();
    }

private:
    // A stretched point: inside the window it follows the offset.
    void stretch_point(double& x, double& y) const {
        // The test uses the point's original place, so this must run before apply. The pixel
        // offset is turned back into drawing units here, and callers then leave it out of view, or
        // it would count twice.
        if (is_point_in_selection_window(x, y)) {
            x += view_.units(dx_);
            y += view_.units(dy_);
        }
    }

    void line(int32_t p, bool marked_only) {
        double x1, y1, x2, y2;
        if (!get_line_points(p, x1, y1, x2, y2)) return;
        const int8_t style = get_object_line_style(p);
        // Endless guide lines run from edge to edge of the surface.
        if (style >= 60 && style <= 69) clip_guide_line_to_view(view_, p, x1, y1, x2, y2);
        const bool guide = style >= 50;
        // Guide lines, styles 50 and up, ignore the mouse offset while the settings hold them
        // fixed, though apply still acts on them.
        bool offset = !(guide && !settings.guide_lines_movable);
        if (marked_only) {
            stretch_point(x1, y1);
            stretch_point(x2, y2);
            offset = false;
        }
        apply(x1, y1);
        apply(x2, y2);
        segment(view(x1, y1, offset), view(x2, y2, offset));
    }

    void polygon(int32_t p, bool marked_only) {
        const int n = load_polygon_to_point_buffer(p);
        // An empty polygon must stop here, because closing the outline below reads the first
        // point.
        if (n < 1) return;
        points_.clear();
        for (int i = 0; i < n; ++i) {
            double x = store.point_buffer_x[size_t(i)], y = store.point_buffer_y[size_t(i)];
            if (marked_only) stretch_point(x, y);
            apply(x, y);
            points_.push_back(view(x, y, !marked_only));
        }
        // Repeating the first pixel point closes the ring, as polyline joins neighbours only.
        points_.push_back(points_.front());
        polyline(points_);
    }

    void curve(int n) {
        // Control points, already in view pixels, in point buffer 0..n-1.
        if (n < 2) return;
        move_to({px(store.point_buffer_x[0]), px(store.point_buffer_y[0])});
        if (n > 2) {
            // The parameter runs from 0 to n - 2 in 10 * (n - 1) steps. Four control points give
            // 30 steps of 2/30 each; the test on t leaves out the upper end, which the closing
            // line_to supplies.
            const long double h = (long double)(n - 2) / (10.0L * (n - 1));
            long double t = 0;
            for (int step = 0; step <= 10 * (n - 1); ++step) {
                if (t < n - 2) {
                    // A failed evaluation, or a result of exactly (0, 0), counts as no point, and
                    // the line runs on to the next good one.
                    double x = 0, y = 0;
                    if (build_bspline_knots(n - 1, 3, t) && compute_bspline_basis(n - 1, 3, t) &&
                        evaluate_bspline_point(n - 1, 3, t, x, y) && !(x == 0 && y == 0))
                        line_to({px(x), px(y)});
                }
                t += h;
            }
        }
        line_to({px(store.point_buffer_x[size_t(n - 1)]), px(store.point_buffer_y[size_t(n - 1)])});
    }
    // Overwrites buffer entry i with rounded view pixels, the form curve expects. The coordinates
    // arrive by value, so spline can pass the very entry being replaced.
    void to_buffer(int i, double x, double y) {
        apply(x, y);
        const CanvasPoint v = view(x, y);
        store.point_buffer_x[size_t(i)] = v.x;
        store.point_buffer_y[size_t(i)] = v.y;
    }
    void spline(int32_t p) {
        const int n = load_polygon_to_point_buffer(p);
        // The upper bound leaves four entries of the spline table size spare; a spline with more
        // points shows nothing.
        if (n < 2 || n > bspline_table_size - 4) return;
        for (int i = 0; i < n; ++i) to_buffer(i, store.point_buffer_x[size_t(i)], store.point_buffer_y[size_t(i)]);
        curve(n);
    }
    void bezier(int32_t p) {
        TPointD q[4];
        if (!get_bezier_points(p, q[0], q[1], q[2], q[3])) return;
        for (int i = 0; i < 4; ++i) to_buffer(i, q[i].x, q[i].y);
        curve(4);
    }

    void arc(int32_t p) {
        double cx, cy, rx, ry;
        float start, end, rotation;
        if (!get_arc_geometry(p, cx, cy, rx, ry, start, end, rotation)) return;
        apply(cx, cy);
        if (t_.kind == PreviewTransform::mirror) mirror_arc_angles(alpha_, start, end, rotation);
        if (t_.kind == PreviewTransform::rotate) rotation = float(rotation + t_.rotation_angle);
        if (t_.kind == PreviewTransform::scale) {
            // The radii take the size of the factors without their sign, so a negative factor
            // cannot make a radius negative.
            rx *= std::fabs(t_.scale_factors.x);
            ry *= std::fabs(t_.scale_factors.y);
        }
        const CanvasPoint centre = view(cx, cy);
        const int32_t rxp = px(view_.pixels(rx)), ryp = px(view_.pixels(ry));
        const double cr = std::cos(rotation * deg), sr = std::sin(rotation * deg);
        // Gives the pixel at angle a on the ellipse. v is negated because pixel rows run
        // downwards, and the pair is then turned by the rotation: radius 10, rotation 90 and a = 0
        // land 10 pixels straight above the centre.
        const auto at = [&](double a) {
            const double u = rxp * std::cos(a * deg), v = -ryp * std::sin(a * deg);
            return CanvasPoint{px(centre.x + u * cr + v * sr), px(centre.y + v * cr - u * sr)};
        };
        CanvasPoint last = at(start);
        move_to(last);
        // The 5 degree steps by turning (cos, sin) on: no trigonometry per step.
        const double c5 = std::cos(5 * deg), s5 = std::sin(5 * deg);
        double ca = std::cos(start * deg), sa = std::sin(start * deg);
        double a = start;
        int guard = 0;
        do {
            a += 5;
            // The new cosine waits in c because the sine on the next line still needs the old one.
            const double c = ca * c5 - sa * s5;
            sa = sa * c5 + ca * s5;
            ca = c;
            const double u = rxp * ca, v = -ryp * sa;
            const CanvasPoint q{px(centre.x + u * cr + v * sr), px(centre.y + v * cr - u * sr)};
            // On small arcs several steps fall on one pixel; dropping the repeats avoids segments
            // without length.
            if (!(q.x == last.x && q.y == last.y)) {
                line_to(q);
                last = q;
            }
        } while (end - 5 > a && ++guard < 1000);
        // The loop stops within 5 degrees of the end, and this line lands on it exactly. From 0 to
        // 90 the steps reach 85 and this adds 90.
        line_to(at(end));
    }

    // Transforms the four corners in place and joins them in order, so the caller's array is
    // changed.
    void closed(TPointD q[4]) {
        CanvasPoint v[5];
        for (int i = 0; i < 4; ++i) {
            apply(q[i].x, q[i].y);
            v[i] = view(q[i].x, q[i].y);
        }
        v[4] = v[0];
        for (int i = 1; i < 5; ++i) segment(v[i - 1], v[i]);
    }
    // Text is shown as the frame of its corners, not as letters; if the corners cannot be had,
    // nothing is drawn.
    void text(int32_t p) {
        TTextCorners k;
        const bool got = get_object_kind(p) == kind_text ? get_text_corners(p, k) : get_flowing_text_corners(p, k);
        if (!got) return;
        TPointD q[4] = {k[0], k[1], k[2], k[3]};
        closed(q);
    }
    void picture(int32_t p) {
        TPointD a, b, c;
        const bool got =
            get_object_kind(p) == kind_bitmap ? get_bitmap_corners(p, a, b, c) : get_metafile_corners(p, a, b, c);
        if (!got) return;
        // Pictures are not mirrored.
        if (t_.kind != PreviewTransform::mirror) {
            apply(a.x, a.y);
            apply(b.x, b.y);
            apply(c.x, c.y);
        }
        // The fourth corner completes the parallelogram as b + c - a: a (0,0), b (4,0) and c (0,3)
        // give (4,3). Taking it after the transformation is sound because all the transformations
        // keep parallels parallel.
        const TPointD d{b.x - a.x + c.x, b.y - a.y + c.y};
        const CanvasPoint va = view(a.x, a.y), vb = view(b.x, b.y), vc = view(c.x, c.y), vd = view(d.x, d.y);
        segment(va, vb);
        segment(va, vc);
        segment(vc, vd);
        segment(vb, vd);
    }

    // Dimensions turn and mirror with the selection; a scale leaves them as
    // they are (their numbers and terminators keep their size).
    void dimension_point(TPointD& q) const {
        if (t_.kind != PreviewTransform::scale) apply(q.x, q.y);
    }
    void dimension(int32_t p) {
        TPointD p1, p2, p3, p4, text;
        uint8_t kind = 0;
        if (!evaluate_dimension_points(view_, p, p1, p2, p3, p4, kind, text)) return;
        // The fourth point is left out here because for an angle dimension its x is a length,
        // which must not be transformed as a place.
        for (TPointD* q : {&p1, &p2, &p3}) dimension_point(*q);
        if (kind == dim_kind_angle) {
            // The fourth point holds the rays' length; the rays start at the
            // number's place.
            text = {text.x + view_.origin_x, text.y + view_.origin_y};
            dimension_point(text);
            const CanvasPoint from = view(text.x, text.y);
            const int32_t r = px(view_.pixels(p4.x));
            // Both directions are measured from the already transformed points, so the rays follow
            // a turn or mirror without further work.
            for (const float a : {compute_line_angle(p1.x, p1.y, p2.x, p2.y), compute_line_angle(p1.x, p1.y, p3.x, p3.y)})
                segment(from, {px(from.x + r * std::cos(a * deg)), px(from.y - r * std::sin(a * deg))});
            return;
        }
        dimension_point(p4);
        // These comparisons depend on the numeric order of the dimension kinds; renumbering them
        // would send kinds to the wrong branch.
        if (kind <= dim_kind_radius) {
            segment(view(p1.x, p1.y), view(p2.x, p2.y));
        } else if (kind <= dim_kind_diameter_arrow) {
            CanvasPoint start = view(p2.x, p2.y);
            // The arrow kind starts halfway between the first two points, in pixels: 10 and 21
            // give 15.5, which px rounds to 16.
            if (kind == dim_kind_arrow) {
                const CanvasPoint a = view(p1.x, p1.y), b = start;
                start = {px((a.x + b.x) / 2.0), px((a.y + b.y) / 2.0)};
            }
            move_to(start);
            line_to(view(p3.x, p3.y));
            line_to(view(p4.x, p4.y));
        } else if (kind == dim_kind_arc_length) {
            double cx = 0, cy = 0;
            // The arc's centre is where the lines through p1, p2 and p3, p4 meet; without such a
            // point the dimension shows nothing.
            if (!intersect_lines(p1.x, p1.y, p2.x, p2.y, p3.x, p3.y, p4.x, p4.y, cx, cy)) return;
            const CanvasPoint c = view(cx, cy);
            const double r = std::nearbyint(view_.pixels(std::hypot(p4.x - cx, p4.y - cy)));
            const double a1 = compute_line_angle(cx, cy, p1.x, p1.y);
            double a2 = compute_line_angle(cx, cy, p3.x, p3.y);
            // Keeps the sweep going forwards across 0 degrees. With a1 = 350 and a2 = 20, a2
            // becomes 380; the steps draw to 360 and 370, and the last line reaches 380.
            if (a2 < a1) a2 += 360;
            const auto at = [&](double a) {
                return CanvasPoint{px(c.x + r * std::cos(a * deg)), px(c.y - r * std::sin(a * deg))};
            };
            move_to(at(a1));
            double a = a1;
            int guard = 0;
            do {
                a += 10;
                line_to(at(a));
            } while (a2 - 10 > a && ++guard < 100);
            line_to(at(a2));
            for (const auto& [u, v] : {std::pair{p1, p2}, {p3, p4}}) {
                const CanvasPoint from = view(u.x, u.y), to = view(v.x, v.y);
                if (from.x != to.x || from.y != to.y) segment(from, to);
            }
        }
        // Height dimensions show nothing.
    }

    const PreviewTransform& t_;
    double dx_, dy_;
    float alpha_ = 0;
    TTurn turn_{};
    Canvas& c_;
    // The surface view, its zoom usable.
    const ViewTransform view_ = current_view().guarded();
    std::vector<CanvasPoint> points_;
    std::vector<CanvasPoint> segments_;
    CanvasPoint pen_{};
    QImage* raster_ = nullptr;
};

}  // namespace


// Mirrors an arc's angles about an axis at alpha degrees. Mirroring reverses the sense of
// rotation, so start and end swap roles, and both shift by 360 together to keep the sweep. With
// alpha 90, an arc from 0 to 90 without rotation becomes 270 to 360 with rotation 180, which is
// the quarter from 90 to 180.
void mirror_arc_angles(float alpha, float& start, float& end, float& rotation) {
    float r = 2 * alpha - rotation;
    if (r < 0) r += 360;
    if (r > 360) r -= 360;
    rotation = r;
    float a = 360 - start, b = 360 - end;
    if (a < 0 || b < 0) {
        a += 360;
        b += 360;
    }
    if (a > 720 || b > 720) {
        a -= 360;
        b -= 360;
    }
    start = b;
    end = a;
}

// Toggles the outline for an offset of dx, dy pixels. Without an XOR surface or any objects it
// returns before touching anything.
void draw_transform_preview(const PreviewTransform& t, double dx, double dy) {
    Canvas* c = xor_surface(canvas_white);
    if (!c) return;
    if (store.object_count < 1) return;
    // The renderer's scratch buffer is ours for the run; its caller's count stays.
    const uint16_t saved_count = store.point_count;
    const auto run = [&](Canvas& target, QImage* raster) {
        Previewer preview(t, dx, dy, target, raster);
        for (int32_t p = 1; p <= store.object_count; ++p) {
            if (!is_object_live(p)) continue;
            const bool selected = is_object_selected(p);
            // Selection takes precedence over a mark, so no object is drawn twice, which would
            // cancel its own outline.
            const bool marked = !selected && t.stretch && get_object_mark(p);
            if (selected || marked) preview.object(p, marked);
        }
        preview.flush();
    };
    QImage* surface = c->raster_image();
    // Direct inversion treats each pixel as 32 bits, so a picture in any other format goes through
    // the canvas instead.
    if (surface && (surface->format() != QImage::Format_RGB32 || surface->isNull())) surface = nullptr;
    run(*c, surface);
    store.point_count = saved_count;
    // Runs after both drawing paths, since pixels written directly into the image bypass the
    // canvas calls.
    call_hook(overlay_targets.surface_changed);
}

}  // namespace zk
