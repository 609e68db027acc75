/*
 * Builds colour gradients from plain polygons of one colour each, starting with the first colour.
 * The linear type lays strips side by side; the other types paint ever smaller shapes over each
 * other, moving from the outer outline towards an inner one or a centre point. Each routine copies
 * its points from the shared point buffer into the thread's working storage, asks for a step count
 * that suits the colours or the size in pixels, and takes each step's colour from
 * GradientColourSteps. The transparent variant draws the same steps on a white work picture and
 * then blends the pixels that are not white into the canvas.
 */
#include "render/gradient_fills.h"
#include "render/picture_drawing.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include <QImage>

#include "model/geometry/view_transform.h"
#include "model/state/state.h"
#include "model/store/object_store.h"
#include "platform/canvas.h"
#include "platform/qt_canvas.h"
#include "render/curves.h"
#include "render/render_context.h"
#include "render/strokes.h"

namespace zk {

namespace {

// Working storage kept between gradients, so that drawing does not allocate.
struct GradientFillsState {
    std::vector<TPointD> outline;  // the point buffer as the routine found it
    // The polygon of the step being drawn, rebuilt for each step.
    std::vector<CanvasPoint> shape;
    QImage own_work_picture;  // when no draw in progress provides one
};
// One per thread: the bands of a redraw fill gradients at the same time.
thread_local GradientFillsState gradient_fills;

constexpr int max_polygon_steps = 255;

// ---- outline and steps

int clamp_count(int count) { return std::clamp(count, 0, int(point_buffer_capacity)); }

// Copies point-buffer entries 0..count-1, so that routines that use the
// buffer themselves (the spline fill) leave it as they found it.
const std::vector<TPointD>& take_outline(int count) {
    // The returned reference points to the thread's one outline vector, so the next call
    // overwrites it. The count must already lie within the buffer's capacity.
    auto& o = gradient_fills.outline;
    o.resize(size_t(count));
    for (int i = 0; i < count; ++i) o[size_t(i)] = {store.point_buffer_x[size_t(i)], store.point_buffer_y[size_t(i)]};
    return o;
}

// Gives from at t = 0 and to at t = 1; between x = 10 and x = 30, t = 0.25 gives 15.
TPointD towards(TPointD from, TPointD to, double t) { return {from.x + (to.x - from.x) * t, from.y + (to.y - from.y) * t}; }
double distance(TPointD a, TPointD b) { return std::hypot(a.x - b.x, a.y - b.y); }
CanvasPoint px(TPointD p) { return {round_px(p.x), round_px(p.y)}; }

void begin_fill(Canvas& canvas, PenStyle pen_style) {
    canvas.set_pen_width(0);
    canvas.set_pen_style(pen_style);
    canvas.set_pen_mode(PenMode::copy);
    canvas.set_brush_style(BrushStyle::solid);
}

// Pen and brush get the same colour, so a solid pen widens each step a little over its neighbour
// and covers the joint, while a clear pen leaves the bare fill.
void fill_step(Canvas& canvas, TColor colour, const std::vector<CanvasPoint>& shape) {
    canvas.set_pen_colour(colour);
    canvas.set_brush_colour(colour);
    canvas.polygon(shape);
}

GradientColourSteps colour_steps(const RenderContext& rc, TColor c1, TColor c2) {
    return GradientColourSteps(c1, c2, rc.gradient_in_hls, rc.gradient_hue_wrap);
}

// The step count of types 3, 4, 5 and of the 36-point rings: a pixel length
// held to 2..255.
int length_step_count(double length) {
    return std::clamp(round_px(length), 2, max_polygon_steps);
}

// ---- the routines, with the pen style the caller wants for the outlines

void linear(RenderContext& rc, int count, TColor c1, TColor c2, PenStyle pen_style) {
    Canvas& canvas = rc.canvas;
    // Three points describe the whole parallelogram: p0 to p1 is the direction in which the colour
    // changes, p1 to p2 the side along which it stays the same. Further points are ignored.
    if (clamp_count(count) < 3) return;
    const auto& o = take_outline(3);
    const TPointD p0 = o[0], p1 = o[1], p2 = o[2];
    const TPointD across{p2.x - p1.x, p2.y - p1.y};
    const GradientColourSteps steps = colour_steps(rc, c1, c2);
    const int n = gradient_step_count(steps, std::nearbyint(distance(p0, p1)));
    begin_fill(canvas, pen_style);
    auto& shape = gradient_fills.shape;
    for (int i = 0; i < n; ++i) {
        // With p0 = (0, 0), p1 = (100, 0), p2 = (100, 50) and 10 steps, step 3 covers x from 30 to
        // 40 and y from 0 to 50. The end of one strip and the start of the next come from the same
        // fraction, so they round to the same pixels and leave no gap.
        const TPointD a = towards(p0, p1, double(i) / n), b = towards(p0, p1, double(i + 1) / n);
        shape = {px(a), px(b), px({b.x + across.x, b.y + across.y}), px({a.x + across.x, a.y + across.y})};
        fill_step(canvas, steps.colour(i, n), shape);
    }
}

void rectangular(RenderContext& rc, int count, TColor c1, TColor c2, PenStyle pen_style) {
    Canvas& canvas = rc.canvas;
    // Points 0..3 are the outer corners and 4..7 the inner ones; corner k moves towards corner k +
    // 4.
    if (clamp_count(count) < 8) return;
    const auto& o = take_outline(8);
    double length = 0;
    // The longest of the four corner paths limits the step count, so that steps are not thinner
    // than a pixel there.
    for (int k = 0; k < 4; ++k) length = std::max(length, distance(o[size_t(k)], o[size_t(k + 4)]));
    const GradientColourSteps steps = colour_steps(rc, c1, c2);
    const int n = gradient_step_count(steps, std::nearbyint(length));
    begin_fill(canvas, pen_style);
    auto& shape = gradient_fills.shape;
    // Step 0 fills the whole outer shape and each later one paints over its middle, so the order
    // must run from outside to inside. The last step also covers the area within the inner
    // corners.
    for (int i = 0; i < n; ++i) {
        shape.clear();
        for (int k = 0; k < 4; ++k) shape.push_back(px(towards(o[size_t(k)], o[size_t(k + 4)], double(i) / n)));
        fill_step(canvas, steps.colour(i, n), shape);
    }
}

// Vertices 0..count-2 and the centre (the last point); the step count from
// their bounding box.
int polygon_steps(const std::vector<TPointD>& o, int vertices) {
    // Only the vertices enter the box, not the centre. At least one vertex must be there, which
    // the callers ensure by asking for a count of 2 or more.
    double min_x = o[0].x, max_x = o[0].x, min_y = o[0].y, max_y = o[0].y;
    for (int k = 1; k < vertices; ++k) {
        min_x = std::min(min_x, o[size_t(k)].x);
        max_x = std::max(max_x, o[size_t(k)].x);
        min_y = std::min(min_y, o[size_t(k)].y);
        max_y = std::max(max_y, o[size_t(k)].y);
    }
    return length_step_count(std::max(max_x - min_x, max_y - min_y));
}

void polygon(RenderContext& rc, int count, TColor c1, TColor c2, PenStyle pen_style) {
    Canvas& canvas = rc.canvas;
    count = clamp_count(count);
    if (count < 2) return;
    const auto& o = take_outline(count);
    const int vertices = count - 1;
    // The last point of the outline is the centre, towards which all the others move; it is not a
    // corner itself.
    const TPointD centre = o[size_t(vertices)];
    const int n = polygon_steps(o, vertices);
    const GradientColourSteps steps = colour_steps(rc, c1, c2);
    begin_fill(canvas, pen_style);
    auto& shape = gradient_fills.shape;
    for (int i = 0; i < n; ++i) {
        shape.clear();
        for (int k = 0; k < vertices; ++k) shape.push_back(px(towards(o[size_t(k)], centre, double(i) / n)));
        fill_step(canvas, steps.colour(i, n), shape);
    }
}

void spline(RenderContext& rc, int count, TColor c1, TColor c2, PenStyle pen_style) {
    Canvas& canvas = rc.canvas;
    count = clamp_count(count);
    if (count < 2) return;
    const auto& o = take_outline(count);
    const int vertices = count - 1;
    const TPointD centre = o[size_t(vertices)];
    const int n = polygon_steps(o, vertices);
    const GradientColourSteps steps = colour_steps(rc, c1, c2);
    // The steps are plain fills, drawn on a pass of their own: no texture of
    // the shape drawn before, never the rubber-band look.
    RenderContext steps_pass(canvas, rc);
    steps_pass.shape_texture_number = 0;
    steps_pass.options.preview = false;
    for (int i = 0; i < n; ++i) {
        // Set again for every step, because the curve routine works on the same canvas in between
        // and may leave other settings behind.
        begin_fill(canvas, pen_style);
        const TColor colour = steps.colour(i, n);
        canvas.set_pen_colour(colour);
        canvas.set_brush_colour(colour);
        // The curve routine gets its points through the shared buffer, so each step's shrunken
        // outline is written there. It is computed from the copy; otherwise the shrinking would
        // add up from step to step.
        for (int k = 0; k < vertices; ++k) {
            const TPointD p = towards(o[size_t(k)], centre, double(i) / n);
            store.point_buffer_x[size_t(k)] = p.x;
            store.point_buffer_y[size_t(k)] = p.y;
        }
        draw_spline_curve(steps_pass, vertices, 3, 0, -1, colour);
    }
    // Puts the caller's points back, the centre included.
    for (int k = 0; k < count; ++k) {
        store.point_buffer_x[size_t(k)] = o[size_t(k)].x;
        store.point_buffer_y[size_t(k)] = o[size_t(k)].y;
    }
}

void ring(RenderContext& rc, int count, TColor c1, TColor c2, PenStyle pen_style) {
    Canvas& canvas = rc.canvas;
    count = clamp_count(count);
    // A count of 242 means two rings of 121 points; any other count is read as two rings of 36 and
    // needs at least 72 points. The outer ring comes first, and point k belongs to point m + k of
    // the inner one.
    const int m = count == 242 ? 121 : 36;
    if (count < 2 * m) return;
    const auto& o = take_outline(2 * m);
    auto pair_distance = [&](int k) { return distance(o[size_t(k)], o[size_t(m + k)]); };
    const GradientColourSteps steps = colour_steps(rc, c1, c2);
    int n = 0;
    // The fine ring limits its steps by the colours as well as by the distance; the 36-point ring
    // goes by the distance alone. Both take the longest of four distances spread around the ring.
    if (m == 121) {
        const double length = std::max({pair_distance(0), pair_distance(29), pair_distance(59), pair_distance(89)});
        n = gradient_step_count(steps, std::nearbyint(length));
    } else {
        // Corresponding outer and inner points a quarter turn apart.
        n = length_step_count(std::max({pair_distance(0), pair_distance(9), pair_distance(18), pair_distance(27)}));
    }
    begin_fill(canvas, pen_style);
    auto& shape = gradient_fills.shape;
    for (int i = 0; i < n; ++i) {
        shape.clear();
        for (int k = 0; k < m; ++k) shape.push_back(px(towards(o[size_t(k)], o[size_t(m + k)], double(i) / n)));
        fill_step(canvas, steps.colour(i, n), shape);
    }
}

// Types 3 and 5 share one routine. A type outside 1..6 draws nothing.
void gradient_of_type(RenderContext& rc, uint8_t type, int count, TColor c1, TColor c2, PenStyle pen_style) {
    switch (type) {
        case 1: linear(rc, count, c1, c2, pen_style); break;
        case 2: rectangular(rc, count, c1, c2, pen_style); break;
        case 3:
        case 5: polygon(rc, count, c1, c2, pen_style); break;
        case 4: spline(rc, count, c1, c2, pen_style); break;
        case 6: ring(rc, count, c1, c2, pen_style); break;
        default: break;
    }
}

// A weight of 255 gives the gradient alone and 0 the target alone. With weight 51, a gradient
// value of 200 over 100 gives (51 * 200 + 204 * 100) / 255 = 120.
uint8_t blend(int weight, int gradient, int target) {
    return uint8_t(std::clamp(round_i32((weight * gradient + (255 - weight) * target) / 255.0), 0, 255));
}

constexpr QRgb white_pixel = 0xFFFFFFFF;

// Blends the non-white pixels of rows top..bottom, columns left..right of the
// work picture into the target picture (both in the same pixel frame).
void blend_rows(const QImage& work, QImage& target, int weight, int left, int top, int right, int bottom) {
    // All four edges are inclusive, hence the - 1 on the sizes. The limits cover both pictures, as
    // one pixel position is used to index each of them.
    right = std::min({right, work.width() - 1, target.width() - 1});
    bottom = std::min({bottom, work.height() - 1, target.height() - 1});
    left = std::max(left, 0);
    top = std::max(top, 0);
    for (int y = top; y <= bottom; ++y) {
        const QRgb* from = reinterpret_cast<const QRgb*>(work.constScanLine(y));
        QRgb* to = reinterpret_cast<QRgb*>(target.scanLine(y));
        for (int x = left; x <= right; ++x) {
            // White marks what the gradient did not paint, so white pixels of the gradient itself
            // leave the target as it is too. The alpha byte is filled in first so that it has no
            // say in the comparison.
            if ((from[x] | 0xFF000000) == white_pixel) continue;
            const QRgb g = from[x], t = to[x];
            to[x] = qRgb(blend(weight, qRed(g), qRed(t)), blend(weight, qGreen(g), qGreen(t)),
                         blend(weight, qBlue(g), qBlue(t)));
        }
    }
}

}  // namespace

// ---- colour stepping

GradientColourSteps::GradientColourSteps(TColor c1, TColor c2, bool hls, bool hue_wrap) : hls_(hls) {
    if (!hls) {
        a_[0] = colour_red(c1), a_[1] = colour_green(c1), a_[2] = colour_blue(c1);
        delta_[0] = double(colour_red(c2)) - a_[0];
        delta_[1] = double(colour_green(c2)) - a_[1];
        delta_[2] = double(colour_blue(c2)) - a_[2];
        return;
    }
    const Hsl h1 = convert_rgb_to_hsl(colour_red(c1), colour_green(c1), colour_blue(c1)),
              h2 = convert_rgb_to_hsl(colour_red(c2), colour_green(c2), colour_blue(c2));
    double hue1 = h1.hue, hue2 = h2.hue;
    // From hue 350 to 10 the plain difference is -340; with the wrap the second hue becomes 370
    // and the difference 20. Two equal hues give a full turn: 30 and 30 become 390 and 30.
    if (hue_wrap) {
        // The other way round the circle.
        if (hue1 <= hue2)
            hue1 += 360;
        else
            hue2 += 360;
    }
    // The order is hue, lightness, saturation, and colour() reads the entries back in that order.
    // The first hue may be 360 or more here, since the remainder is taken only when a step's
    // colour is made.
    a_[0] = hue1, a_[1] = h1.lightness, a_[2] = h1.saturation;
    delta_[0] = hue2 - hue1;
    delta_[1] = double(h2.lightness) - h1.lightness;
    delta_[2] = double(h2.saturation) - h1.saturation;
}

// The difference in red, or in hue when stepping through HLS, cut to a whole number.
int GradientColourSteps::first_difference() const { return int(std::fabs(delta_[0])); }

int GradientColourSteps::largest_other_difference() const {
    return int(std::max(std::fabs(delta_[1]), std::fabs(delta_[2])));
}

// Step 0 is the first colour, and the last step stops one short of the second: a channel going
// from 0 to 200 in 4 steps takes 0, 50, 100 and 150. An n of 0 gives the first colour.
TColor GradientColourSteps::colour(int i, int n) const {
    const double t = n > 0 ? double(i) / n : 0;
    if (!hls_) {
        auto channel = [&](int k) { return uint8_t(std::clamp(round_i32(a_[k] + delta_[k] * t), 0, 255)); };
        return rgb(channel(0), channel(1), channel(2));
    }
    // Hues wrap round the circle: 370 is 10, -5 is 355.
    int hue = round_i32(a_[0] + delta_[0] * t) % 360;
    // The remainder keeps the sign of a negative hue in C++, so it is lifted by one full turn.
    if (hue < 0) hue += 360;
    const int lightness = std::clamp(round_i32(a_[1] + delta_[1] * t), 0, 255);
    const int saturation = std::clamp(round_i32(a_[2] + delta_[2] * t), 0, 255);
    return convert_hsl_to_rgb(hue, lightness, saturation);
}

// Uses as many steps as the largest colour difference, but no more than there are pixels.
// Differences of 40 and 100 over a length of 60 give 60 steps; over 500 they give 100. The result
// is at least 2, also for a length that is zero or not finite.
int gradient_step_count(const GradientColourSteps& steps, double length) {
    int n = steps.first_difference();
    if (n < 3) n = 2;
    n = std::max(n, steps.largest_other_difference());
    const double limit = std::isfinite(length) ? std::max(length, 0.0) : 0.0;
    if (n > limit) n = int(limit);
    return std::max(n, 2);
}

// ---- public routines

void draw_linear_gradient(RenderContext& rc, int count, TColor c1, TColor c2) {
    // These public routines outline each step with a solid pen in its own colour;
    // draw_transparent_gradient is the one that asks for a clear pen.
    linear(rc, count, c1, c2, PenStyle::solid);
}
void draw_rectangular_gradient(RenderContext& rc, int count, TColor c1, TColor c2) {
    rectangular(rc, count, c1, c2, PenStyle::solid);
}
void draw_polygon_gradient(RenderContext& rc, int count, TColor c1, TColor c2) {
    polygon(rc, count, c1, c2, PenStyle::solid);
}
void draw_spline_gradient(RenderContext& rc, int count, TColor c1, TColor c2) {
    spline(rc, count, c1, c2, PenStyle::solid);
}
void draw_ring_gradient(RenderContext& rc, int count, TColor c1, TColor c2) {
    ring(rc, count, c1, c2, PenStyle::solid);
}

void draw_gradient_of_type(RenderContext& rc, uint8_t type, int count, TColor c1, TColor c2) {
    gradient_of_type(rc, type, count, c1, c2, PenStyle::solid);
}

void draw_transparent_gradient(RenderContext& rc, uint8_t type, int count, TColor c1, TColor c2, uint8_t weight) {
    Canvas& canvas = rc.canvas;
    count = clamp_count(count);
    if (count < 1) return;

    // The work picture must cover the canvas; without one of the pass (or
    // with a smaller one) the gradient gets one of its own.
    QImage* work = nullptr;
    Canvas* work_canvas = nullptr;
    // Owns the canvas on the thread's picture until the routine returns; work_canvas merely points
    // to it. It stays empty when the pass's work canvas is used.
    std::unique_ptr<QtCanvas> own_canvas;
    // The pass may have put off making its work picture, so it is made here, when a gradient first
    // needs it.
    if (!rc.work_canvas && rc.work_picture_due) make_work_picture(rc);
    if (rc.work_canvas && rc.work_bitmap.width() >= canvas.width() && rc.work_bitmap.height() >= canvas.height()) {
        work = &rc.work_bitmap;
        work_canvas = rc.work_canvas.get();
    } else {
        QImage& own = gradient_fills.own_work_picture;
        // The picture is kept for the next gradient and remade when the canvas size differs. At
        // least 1 x 1 is asked for, since a QImage of size zero would be null.
        if (own.width() != canvas.width() || own.height() != canvas.height())
            own = QImage(std::max(canvas.width(), 1), std::max(canvas.height(), 1), QImage::Format_RGB32);
        own_canvas = std::make_unique<QtCanvas>(own, DrawTarget::other);
        work = &own;
        work_canvas = own_canvas.get();
    }

    // The box follows the points as given. Its left edge is not used further on: clearing and
    // blending start at column 0.
    double min_x = store.point_buffer_x[0], max_x = min_x, min_y = store.point_buffer_y[0], max_y = min_y;
    for (int i = 1; i < count; ++i) {
        min_x = std::min(min_x, store.point_buffer_x[size_t(i)]);
        max_x = std::max(max_x, store.point_buffer_x[size_t(i)]);
        min_y = std::min(min_y, store.point_buffer_y[size_t(i)]);
        max_y = std::max(max_y, store.point_buffer_y[size_t(i)]);
    }
    const int top = std::max(round_px(min_y), 0);
    const int right = std::min(round_px(max_x), work->width() - 1);
    const int bottom = std::min(round_px(max_y), work->height() - 1);
    const bool back_buffer = canvas.target() == DrawTarget::back_buffer;

    work_canvas->set_pen_colour(canvas_white);
    work_canvas->set_pen_style(PenStyle::solid);
    work_canvas->set_pen_mode(PenMode::copy);
    work_canvas->set_brush_colour(canvas_white);
    work_canvas->set_brush_style(BrushStyle::solid);
    // On the back buffer just the shape's rows are blended later, so clearing those with a margin
    // is enough: rows 100..200 with right at 300 clear the rectangle (0, 90, 311, 211). Other
    // targets blend the whole picture, so all of it must be white first, or remains of an earlier
    // gradient would show.
    if (back_buffer)
        work_canvas->fill_rect({0, top - 10, right + 11, bottom + 11});
    else
        work_canvas->fill_rect({0, 0, work->width(), work->height()});
    {
        RenderContext on_work(*work_canvas, rc);
        gradient_of_type(on_work, type, count, c1, c2, PenStyle::clear);
    }
    // The work canvas may belong to the pass and be used again, so it does not keep the clear pen.
    work_canvas->set_pen_style(PenStyle::solid);

    // The shape ends at or before the first column or row, so there is nothing to blend.
    if (right < 1 || bottom < 1) return;
    QImage* target = canvas.raster_image();
    if (back_buffer && target) {
        // The last row and column belong to the shape too.
        blend_rows(*work, *target, weight, 0, top, right, bottom);
        return;
    }
    if (target) {
        blend_rows(*work, *target, weight, 0, 0, work->width() - 1, work->height() - 1);
        return;
    }
    // A canvas without a raster image is blended through its own pixel calls, within the smaller
    // of the two sizes.
    const int w = std::min(work->width(), canvas.width()), h = std::min(work->height(), canvas.height());
    for (int y = 0; y < h; ++y) {
        const QRgb* from = reinterpret_cast<const QRgb*>(work->constScanLine(y));
        for (int x = 0; x < w; ++x) {
            if ((from[x] | 0xFF000000) == white_pixel) continue;
            const CanvasColor t = canvas.pixel(x, y);
            canvas.set_pixel(x, y,
                             canvas_rgb(blend(weight, qRed(from[x]), colour_red(t)),
                                        blend(weight, qGreen(from[x]), colour_green(t)),
                                        blend(weight, qBlue(from[x]), colour_blue(t))));
        }
    }
}

}  // namespace zk
