#include "render/hatch_fill.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "model/geometry/curves.h"
#include "model/state/state.h"
#include "model/store/object_store.h"
#include "render/strokes.h"

namespace zk {

thread_local HatchFillStorage hatch_fill_storage;

void project_target_corners(double c, double s, int32_t w, int32_t h, double& smallest, double& largest,
                            double& min_x, double& min_y) {
    const double corners[4][2] = {{0, 0}, {double(w), 0}, {double(w), double(h)}, {0, double(h)}};
    for (int k = 0; k < 4; ++k) {
        const double x = corners[k][0], y = corners[k][1];
        const double p = y * c - x * s;
        if (k == 0 || p < smallest) {
            smallest = p;
            min_x = x;
            min_y = y;
        }
        if (k == 0 || p > largest) largest = p;
    }
}

void sort_crossings(size_t n) {
    auto& hp = hatch_fill_storage;
    auto& order = hp.crossing_order;
    order.resize(n);
    for (size_t i = 0; i < n; ++i) order[i] = uint32_t(i);
    std::stable_sort(order.begin(), order.end(),
                     [&](uint32_t a, uint32_t b) { return hp.crossings_key[a] < hp.crossings_key[b]; });
}

void draw_hatch_family(RenderContext& rc, double angle, double period, double offset, uint8_t style, uint8_t pen,
                       TColor colour) {
    // Under one pixel apart the lines merge into a fill and their number has
    // no bound: such a family is left out.
    if (!(period >= 1) || !std::isfinite(period) || !std::isfinite(offset)) return;
    auto& hp = hatch_fill_storage;
    // In extended precision, so that edges parallel to lines at multiples of
    // 90 degrees fall under the parallel threshold below.
    const long double phi = (360.0L - angle) * std::numbers::pi_v<long double> / 180.0L;
    const double c = double(std::cos(phi)), s = double(std::sin(phi));
    // The lines' positions follow from the smallest projection alone.
    double smallest = 0, largest = 0, kx = 0, ky = 0;
    project_target_corners(c, s, rc.target_width, rc.target_height, smallest, largest, kx, ky);
    const double limit = (largest - smallest) - period / 2;
    const int32_t edges = int32_t(hp.hatch_outline_count) - 1;
    const auto& q = hp.hatch_outline_points;
    const uint8_t line_pen = rc.target == DrawTarget::hatch_list ? 0 : pen;
    const int8_t code = int8_t(std::min<int>(style, hatch_max_style_index + 1));

    // Each outline point's projection across the lines, worked out once, so
    // that the two edges meeting at a point judge it by the same number: a
    // line through a point where the outline passes on meets it once.
    auto& proj = hp.outline_projection;
    if (proj.size() < size_t(std::max(edges + 1, 0))) proj.resize(size_t(edges + 1));
    for (int32_t k = 0; k <= edges; ++k) proj[size_t(k)] = double(q[size_t(k)].y) * c - double(q[size_t(k)].x) * s;

    // Lines before the target's corner cannot show: whole periods are
    // skipped up to it, keeping the family's place.
    double t = offset;
    if (t < -period) t += std::ceil((-period - t) / period) * period;
    int64_t lines_left = 4000000;
    do {
        // The projection of the point at distance t from the corner.
        const double line = smallest + t;
        size_t n = 0;
        for (int32_t k = 1; k <= edges; ++k) {
            const double p0 = proj[size_t(k - 1)], p1 = proj[size_t(k)];
            const double d = p1 - p0;
            if (std::fabs(d) <= 1.05e-15) continue;  // parallel to the hatch lines
            // 0 <= u < 1: an edge owns its start point, not its end point.
            if (d > 0 ? !(p0 <= line && line < p1) : !(p1 < line && line <= p0)) continue;
            const double u = (line - p0) / d;
            if (hp.crossings_x.size() <= n) {
                hp.crossings_x.resize(n + 64);
                hp.crossings_y.resize(n + 64);
                hp.crossings_key.resize(n + 64);
            }
            const double q0x = q[size_t(k - 1)].x, q0y = q[size_t(k - 1)].y;
            const double x = q0x + u * (q[size_t(k)].x - q0x), y = q0y + u * (q[size_t(k)].y - q0y);
            hp.crossings_x[n] = x;
            hp.crossings_y[n] = y;
            hp.crossings_key[n] = x * c + y * s;  // position along the hatch line
            ++n;
        }
        if (n >= 2) {
            // Pairs are taken in order along the line, whatever its angle.
            sort_crossings(n);
            const auto& order = hp.crossing_order;
            for (size_t i = 0; i + 1 < n; i += 2) {
                const uint32_t a = order[i], b = order[i + 1];
                draw_styled_line(rc, line_pen, hp.crossings_x[a], hp.crossings_y[a], hp.crossings_x[b],
                                 hp.crossings_y[b], code, colour);
            }
        }
        t += period;
    } while (t < limit && --lines_left > 0);
}

void fill_outline_with_hatch(RenderContext& rc, const TMBSchraffur& pattern, int32_t /*left*/, int32_t /*top*/,
                             int32_t /*right*/, int32_t /*bottom*/, uint16_t count, TColor colour) {
    // Millimetres per pixel: the list of hatch patterns shows four pixels per millimetre.
    const double divisor = rc.target == DrawTarget::hatch_list ? 0.25 : rc.view.zoom;
    if (!(divisor > 0) || !std::isfinite(divisor)) return;

    auto& hp = hatch_fill_storage;
    const int32_t n = std::min<int32_t>(count, point_buffer_capacity);
    if (hp.hatch_outline_points.size() < size_t(n)) hp.hatch_outline_points.resize(size_t(n));
    for (int32_t i = 0; i < n; ++i)
        hp.hatch_outline_points[size_t(i)] = {round_px(store.point_buffer_x[size_t(i)]),
                                              round_px(store.point_buffer_y[size_t(i)])};
    hp.hatch_outline_count = uint16_t(n);

    const bool scaled = pattern.Masstab == 1;
    if (scaled && !(state.sheet.drawing_scale > 0)) return;
    for (int d = 1; d <= hatch_direction_count; ++d) {
        if (rc.target == DrawTarget::hatch_dialog_preview && hatch_patterns.preview_combined == 0 &&
            d != hatch_patterns.preview_tab)
            continue;
        const TSchraffurRichtung& dir = pattern.Richtung[size_t(d)];
        double period = 0;
        bool any = false;
        for (int j = 1; j <= hatch_line_count; ++j)
            if (dir.Linien[size_t(j)].Aktiv != 0) {
                period += dir.Linien[size_t(j)].Abstand;
                any = true;
            }
        if (!any) continue;
        if (scaled) period /= state.sheet.drawing_scale;
        double cumulated = 0;
        for (int j = 1; j <= hatch_line_count; ++j) {
            const TSchraffurLinie& line = dir.Linien[size_t(j)];
            if (line.Aktiv != 1) continue;
            cumulated += line.Abstand;
            const double offset = scaled ? cumulated / state.sheet.drawing_scale : cumulated;
            draw_hatch_family(rc, dir.Winkel, period / divisor, offset / divisor,
                              uint8_t(std::min<int>(line.Art, hatch_max_style_index) + 1),
                              std::min<uint8_t>(line.Stiftdicke, uint8_t(pen_count - 1)), colour);
        }
    }
}
}  // namespace zk
