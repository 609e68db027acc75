/*
 * Cuts segments, lines and polygon outlines to an axis-parallel rectangle. The segment clipper
 * steers by outcodes, recomputing the code of whichever end it has just moved. The polygon clipper
 * uses no outcodes: it compares the parameters at which each edge enters and leaves the x and y
 * strips. The buffer variant runs the shared point buffer through the polygon clipper and writes
 * the result back. The minima must not exceed the maxima, as nothing here swaps them.
 */
#include "model/geometry/clipping.h"

#include <algorithm>
#include <limits>

#include "model/geometry/geometry.h"
#include "model/store/object_store.h"

namespace zk {

uint8_t compute_clip_outcode(double x, double y, double xmin, double ymin, double xmax, double ymax) {
    uint8_t code = 0;
    if (y > ymax)
        code = 8;
    else if (y < ymin)
        code = 4;
    if (x > xmax)
        code |= 2;
    else if (x < xmin)
        code |= 1;
    return code;
}

bool clip_segment_to_rect(double& x1, double& y1, double xmin, double ymin, double xmax, double ymax, double& x2,
                          double& y2) {
    uint8_t c1 = compute_clip_outcode(x1, y1, xmin, ymin, xmax, ymax);
    uint8_t c2 = compute_clip_outcode(x2, y2, xmin, ymin, xmax, ymax);
    // Each round puts one end on an edge line, so four rounds per end settle
    // any finite segment; the bound only guards against non-finite input.
    for (int round = 0; round < 16; ++round) {
        if (c1 == 0 && c2 == 0) return true;
        // A shared bit puts both ends beyond one edge. Past this test the other end is not beyond
        // the edge being cut, so the divisor below is not zero.
        if (c1 & c2) return false;
        // In a rectangle 0..10, (-5,5)-(15,5) has codes 1 and 2: the first round moves end 1 to
        // (0,5), the second moves end 2 to (10,5).
        const uint8_t c = c1 != 0 ? c1 : c2;
        double x, y;
        if (c & 8) {
            x = x1 + (x2 - x1) * (ymax - y1) / (y2 - y1);
            y = ymax;
        } else if (c & 4) {
            x = x1 + (x2 - x1) * (ymin - y1) / (y2 - y1);
            y = ymin;
        } else if (c & 2) {
            y = y1 + (y2 - y1) * (xmax - x1) / (x2 - x1);
            x = xmax;
        } else {
            y = y1 + (y2 - y1) * (xmin - x1) / (x2 - x1);
            x = xmin;
        }
        if (c == c1) {
            x1 = x;
            y1 = y;
            c1 = compute_clip_outcode(x1, y1, xmin, ymin, xmax, ymax);
        } else {
            x2 = x;
            y2 = y;
            c2 = compute_clip_outcode(x2, y2, xmin, ymin, xmax, ymax);
        }
    }
    return false;
}

void extend_line_to_rect(double& x1, double& y1, double xmin, double ymin, double xmax, double ymax, double& x2,
                         double& y2) {
    if (x1 == x2 && y1 == y2) return;  // a point has no direction to extend in
    bool first = true;
    // The first crossing found replaces end 1, the next end 2. The edges are tried in a fixed
    // order, so the segment's direction may come out reversed.
    auto take = [&](double x, double y) {
        if (first) {
            x1 = x;
            y1 = y;
            first = false;
        } else {
            x2 = x;
            y2 = y;
        }
    };
    double x, y;
    if (intersect_lines(x1, y1, x2, y2, xmin, ymin, xmax, ymin, x, y) && xmin < x && x < xmax) take(x, y);
    if (intersect_lines(x1, y1, x2, y2, xmin, ymax, xmax, ymax, x, y) && xmin < x && x < xmax) take(x, y);
    if (intersect_lines(x1, y1, x2, y2, xmin, ymin, xmin, ymax, x, y) && ymin < y && y < ymax) take(x, y);
    if (intersect_lines(x1, y1, x2, y2, xmax, ymin, xmax, ymax, x, y) && ymin < y && y < ymax) take(x, y);
}

std::vector<TPointD> clip_polygon_to_rect(const double* xs, const double* ys, int n, double xmin, double ymin,
                                          double xmax, double ymax) {
    constexpr double inf = std::numeric_limits<double>::infinity();
    std::vector<TPointD> out;
    if (n < 2) return out;
    out.reserve(size_t(n) + 4);
    // Each edge emits its end point but not its start, which the edge before it has emitted; this
    // is why the outline must come in closed.
    for (int i = 0; i + 1 < n; ++i) {
        const double x0 = xs[i], y0 = ys[i];
        const double dx = xs[i + 1] - x0;
        const double dy = ys[i + 1] - y0;

        double xin, xout, yin, yout;
        // An edge with dx == 0 outside the strip takes the side it lies on as xout, so that
        // turning vertices land on that side.
        if (dx > 0 || (dx == 0 && x0 > xmax)) {
            xin = xmin;
            xout = xmax;
        } else {
            xin = xmax;
            xout = xmin;
        }
        if (dy > 0 || (dy == 0 && y0 > ymax)) {
            yin = ymin;
            yout = ymax;
        } else {
            yin = ymax;
            yout = ymin;
        }

        // Without movement in x the edge either never leaves the strip (inf) or is never in it
        // (-inf).
        const double t_out_x = dx != 0 ? (xout - x0) / dx : (xmin <= x0 && x0 <= xmax ? inf : -inf);
        const double t_out_y = dy != 0 ? (yout - y0) / dy : (ymin <= y0 && y0 <= ymax ? inf : -inf);
        const double t_out1 = std::min(t_out_x, t_out_y);
        const double t_out2 = std::max(t_out_x, t_out_y);
        if (!(t_out2 > 0)) continue;

        const double t_in_x = dx != 0 ? (xin - x0) / dx : -inf;
        const double t_in_y = dy != 0 ? (yin - y0) / dy : -inf;
        const double t_in2 = std::max(t_in_x, t_in_y);

        // One strip is left before the other is entered. In 0..10, (5,-10)-(20,5) leaves x at 1/3
        // and enters y at 2/3, giving the corner (10,0).
        if (t_out1 < t_in2) {
            // The edge passes outside a corner: the corner is on the outline.
            if (0 < t_out1 && t_out1 <= 1) {
                if (t_in_x < t_in_y)
                    out.push_back({xout, yin});
                else
                    out.push_back({xin, yout});
            }
        } else if (0 < t_out1 && t_in2 <= 1) {
            if (0 < t_in2) {
                if (t_in_x > t_in_y)
                    out.push_back({xin, y0 + t_in_x * dy});
                else
                    out.push_back({x0 + t_in_y * dx, yin});
            }
            if (t_out1 < 1) {
                if (t_out_x < t_out_y)
                    out.push_back({xout, y0 + t_out_x * dy});
                else
                    out.push_back({x0 + t_out_y * dx, yout});
            } else {
                out.push_back({xs[i + 1], ys[i + 1]});
            }
        }
        // The edge ends beyond both leaving sides, so the outline turns at their corner:
        // (5,5)-(20,30) in 0..10 leaves at (8,10), then adds (10,10).
        if (0 < t_out2 && t_out2 <= 1) out.push_back({xout, yout});
    }
    return out;
}

bool clip_buffer_polygon_to_rect(int n, int& count, double xmin, double ymin, double xmax, double ymax) {
    count = 0;
    n = std::clamp(n, 0, point_buffer_capacity);
    // The result goes to a vector of its own, since it can outgrow the input and would overwrite
    // points still to be read.
    const std::vector<TPointD> out =
        clip_polygon_to_rect(store.point_buffer_x.data(), store.point_buffer_y.data(), n, xmin, ymin, xmax, ymax);
    if (out.size() + 1 > size_t(point_buffer_capacity)) return false;
    for (size_t i = 0; i < out.size(); ++i) {
        store.point_buffer_x[i] = out[i].x;
        store.point_buffer_y[i] = out[i].y;
    }
    // The first vertex closes the outline; with no vertex the entry keeps what
    // the buffer held, as before.
    if (!out.empty()) {
        store.point_buffer_x[out.size()] = out[0].x;
        store.point_buffer_y[out.size()] = out[0].y;
    }
    // An empty outline still sets point_count to 1, while count is 0 and the result true.
    store.point_count = uint16_t(out.size() + 1);
    count = int(out.size());
    return true;
}

bool check_gdi_coord_range(int32_t a, int32_t b, int32_t c, int32_t d) {
    auto fits = [](int32_t v) { return v > -32768 && v < 32767; };
    return fits(a) && fits(b) && fits(c) && fits(d);
}

}  // namespace zk
