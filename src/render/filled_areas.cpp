/*
 * Draws one outline from the shared point buffer as a line, a hatched area, or a solid, textured
 * or blended fill. The sign and size of the line-style code pick the mode; for hatches and fills
 * the outline is first closed and clipped in the buffer itself. It is then rounded into the
 * calling thread's fill_storage.points, which the later steps read instead of taking points as
 * arguments, so the rounding has to come before the box or the blend. A blended fill paints its
 * shape into a coverage picture and mixes that into the target's pixels.
 */
#include "render/filled_areas.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <mutex>

#include <QPainter>

#include "model/geometry/clipping.h"
#include "model/geometry/curves.h"
#include "model/state/state.h"
#include "model/store/object_store.h"
#include "platform/folders.h"
#include "platform/qt_canvas.h"
#include "render/render_context.h"
#include "render/strokes.h"

namespace zk {

FilledAreasState filled_areas;
thread_local FillStorage fill_storage;

namespace {

// Held from the test for a missing pattern until the copy is taken, so that two bands cannot both
// create it, and none can load another name between this band's load and its copy.
std::mutex hatch_pattern_lock;

// Hatch lines are drawn on these targets, and for the selection alone, even
// while hatches are switched off.
bool hatches_always_shown(const RenderContext& rc) {
    const DrawTarget t = rc.target;
    return t == DrawTarget::printer || t == DrawTarget::symbol_preview || t == DrawTarget::hatch_list ||
           rc.options.selection_only || state.ops.metafile_export_running != 0;
}

// Closes the outline (the clipper and the polygon fill take the edges between
// consecutive points) and clips it to the target with a margin of 50 pixels.
int32_t close_and_clip_outline(const RenderContext& rc, int32_t n) {
    auto& bx = store.point_buffer_x;
    auto& by = store.point_buffer_y;
    // The closing point goes to index n, so a completely full buffer stays as it is. A square
    // given as 4 points becomes 5; one whose last point already equals the first stays at 5.
    if (n >= 2 && n < point_buffer_capacity && (bx[size_t(n - 1)] != bx[0] || by[size_t(n - 1)] != by[0])) {
        bx[size_t(n)] = bx[0];
        by[size_t(n)] = by[0];
        ++n;
    }
    const DrawTarget t = rc.target;
    if (t == DrawTarget::hatch_list) return n;
    double right = 250, bottom = 250;
    if (t != DrawTarget::hatch_dialog_preview) {
        right = rc.target_width + 50.0;
        bottom = rc.target_height + 50.0;
    }
    int count = 0;
    if (!clip_buffer_polygon_to_rect(n, count, -50, -50, right, bottom)) return n;  // too long: left as it is
    // Callers take the result as a number of points. Below 3 the hatch draws nothing, below 2 the
    // solid fill draws nothing.
    return count + 1;
}

// Replaces the thread's rounded outline and leaves the fractions in the point buffer. A negative n
// gives an empty list.
void round_outline(int32_t n) {
    auto& pts = fill_storage.points;
    pts.resize(size_t(std::max(n, 0)));
    for (int32_t i = 0; i < n; ++i)
        pts[size_t(i)] = {round_px(store.point_buffer_x[size_t(i)]), round_px(store.point_buffer_y[size_t(i)])};
}

// The edges are inclusive: right and bottom are the largest coordinates themselves, so a width in
// pixels is right - left + 1. Without points the box stays inverted, with left greater than right.
CanvasRect outline_box() {
    CanvasRect box{INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN};
    for (const CanvasPoint& p : fill_storage.points) {
        box.left = std::min(box.left, p.x);
        box.top = std::min(box.top, p.y);
        box.right = std::max(box.right, p.x);
        box.bottom = std::max(box.bottom, p.y);
    }
    return box;
}

// Outline only: a polyline through the points as they are (an open polyline
// stays open; far-off points are cut to the visible part edge by edge).
void draw_outline(Canvas& canvas, int32_t n) {
    const auto& bx = store.point_buffer_x;
    const auto& by = store.point_buffer_y;
    // One coordinate beyond 32766 in either direction sends the whole outline down the
    // edge-by-edge path; a NaN fails the comparison and goes there too.
    bool safe = true;
    for (int32_t i = 0; i < n && safe; ++i)
        safe = std::fabs(bx[size_t(i)]) <= 32766 && std::fabs(by[size_t(i)]) <= 32766;
    if (safe) {
        round_outline(n);
        canvas.polyline(fill_storage.points);
        return;
    }
    // The cut lies outside the canvas by more than the pen's width, so that the ends made by
    // cutting stay out of sight. A pen 10 pixels wide gives a margin of 84.
    const double m = 64 + 2.0 * canvas.pen_width();
    auto& pts = fill_storage.points;
    pts.clear();
    // Cut edges may no longer meet, so each one is stored as its own pair of points and drawn as a
    // separate segment. The n points give n - 1 edges, with none from the last point back to the
    // first.
    for (int32_t i = 0; i + 1 < n; ++i) {
        double x1 = bx[size_t(i)], y1 = by[size_t(i)], x2 = bx[size_t(i + 1)], y2 = by[size_t(i + 1)];
        if (!clip_segment_to_rect(x1, y1, -m, -m, canvas.width() + m, canvas.height() + m, x2, y2)) continue;
        pts.push_back({round_px(x1), round_px(y1)});
        pts.push_back({round_px(x2), round_px(y2)});
    }
    if (!pts.empty()) canvas.segments(pts);
}

void draw_hatched(RenderContext& rc, int32_t n, int32_t w, TColor colour, const std::string& hatch_name,
                  uint8_t border, TColor border_colour) {
    Canvas& canvas = rc.canvas;
    const bool always = hatches_always_shown(rc);
    // Hidden hatches may still show their borders: in that case the routine goes on as far as the
    // border polyline and ends at the second test of show_hatches.
    if (state.display.show_hatches == 0 && state.display.show_borders_of_hidden_hatches == 0 && !always) return;
    canvas.set_pen_colour(border_colour);
    canvas.set_pen_width(w);
    canvas.set_pen_style(PenStyle::solid);
    if (n < 3) return;
    round_outline(n);
    const CanvasRect box = outline_box();
    if (border == 1) canvas.polyline(fill_storage.points);
    if (state.display.show_hatches == 0 && !always) return;
    // The subtraction is done in 64 bits because the rounded coordinates can lie far apart. An
    // area at most 2 pixels wide or high keeps its border but gets no hatch lines.
    if (int64_t(box.right) - box.left <= 2 || int64_t(box.bottom) - box.top <= 2) return;

    // The pattern is loaded under the lock and drawn from a copy.
    std::unique_lock<std::mutex> pattern_turn(hatch_pattern_lock);
    auto& fa = filled_areas;
    if (!fa.hatch_pattern_of_renderer) {
        fa.hatch_pattern_of_renderer = std::make_unique<TMBSchraffur>(create_hatch_pattern());
        set_hatch_ini_file(*fa.hatch_pattern_of_renderer, program_folder() + "/Schraffur.ini");
        load_hatch_pattern(*fa.hatch_pattern_of_renderer, hatch_name);
        fa.reload_hatch_pattern = 0;
    } else {
        TMBSchraffur& pattern = *fa.hatch_pattern_of_renderer;
        if (fa.reload_hatch_pattern != 0) {
            fa.reload_hatch_pattern = 0;
            // The pattern is both the source of the name and the object being loaded, so the name
            // is passed as a separate string.
            load_hatch_pattern(pattern, std::string(pattern.Name));
        }
        // A name of a single space keeps whatever pattern was loaded last.
        if (hatch_name != " " && hatch_name != pattern.Name) load_hatch_pattern(pattern, hatch_name);
    }

    const TMBSchraffur pattern = *fa.hatch_pattern_of_renderer;
    pattern_turn.unlock();
    fill_outline_with_hatch(rc, pattern, box.left, box.top, box.right, box.bottom, uint16_t(n),
                            colour);
}

// The texture tile of the shape being drawn, scaled to s × s pixels at the
// pass's zoom; null when the texture number has no picture.
const QImage* texture_tile(const RenderContext& rc) {
    // Texture numbers count from 1, and 0 means no texture. The returned pointer refers to the
    // thread's one cached tile, so a later call for another texture or size changes what it shows.
    auto& fa = fill_storage;
    const uint16_t number = rc.shape_texture_number;
    // The drawing's own list, as the reader and the texture dialog fill it.
    if (number == 0 || number > state.document.texture_pictures.size()) return nullptr;
    const QImage& source = state.document.texture_pictures[number - 1];
    if (source.isNull()) return nullptr;
    // At zoom 1 and 100 percent the tile is 64 pixels wide; at zoom 2 and 50 percent it is 64 / 2
    // * 50 / 100 = 16. A size that is not finite becomes 2.
    const double size = std::nearbyint(64 / rc.view.safe_zoom() * rc.shape_texture_percent / 100);
    const int32_t s = int32_t(std::clamp(std::isfinite(size) ? size : 2.0, 2.0, 1024.0));
    // The cache key is compared as well as the number, since another picture may have been put
    // under the same number.
    if (fa.tile.isNull() || fa.tile_texture != number || fa.tile_size != s || fa.tile_source != source.cacheKey()) {
        fa.tile = source.scaled(s, s, Qt::IgnoreAspectRatio, Qt::FastTransformation);
        fa.tile_texture = number;
        fa.tile_size = s;
        fa.tile_source = source.cacheKey();
    }
    return &fa.tile;
}

void draw_transparent(Canvas& canvas, int32_t w, uint8_t border, uint8_t transparency) {
    const auto& pts = fill_storage.points;
    QImage* target = canvas.raster_image();
    if (!target) {
        // Printers and vector targets cannot be read back: an alpha fill.
        if (auto* qt = dynamic_cast<QtCanvas*>(&canvas)) {
            // The opacity belongs to the canvas's own painter and would also fade whatever is
            // drawn next, so it is set back right after the polygon.
            qt->painter().setOpacity(transparency / 255.0);
            canvas.polygon(pts);
            qt->painter().setOpacity(1.0);
        } else {
            canvas.polygon(pts);
        }
        return;
    }
    CanvasRect box = outline_box();
    // A wide border reaches beyond the outline, so the box grows by the pen width on each side.
    // The sums are made in 64 bits and held to the int32_t range.
    if (border == 1 && w > 1) {
        box.left = int32_t(std::max<int64_t>(int64_t(box.left) - w, INT32_MIN));
        box.top = int32_t(std::max<int64_t>(int64_t(box.top) - w, INT32_MIN));
        box.right = int32_t(std::min<int64_t>(int64_t(box.right) + w, INT32_MAX));
        box.bottom = int32_t(std::min<int64_t>(int64_t(box.bottom) + w, INT32_MAX));
    }
    box.left = std::max(box.left, 0);
    box.top = std::max(box.top, 0);
    box.right = std::min(box.right, target->width() - 1);
    box.bottom = std::min(box.bottom, target->height() - 1);
    if (box.right <= 0 || box.bottom <= 0 || box.left > box.right || box.top > box.bottom) return;

    // What the fill covers, drawn with the pen and brush of the fill over a
    // transparent picture of the box: every covered pixel is blended, a white
    // fill included.
    auto& mask = fill_storage.coverage;
    const int32_t bw = box.right - box.left + 1, bh = box.bottom - box.top + 1;
    // The coverage picture only grows: after boxes of 300 x 20 and 100 x 50 it is 300 x 50. It can
    // therefore be larger than the box, and just the part in use is cleared, drawn on and blended.
    if (mask.width() < bw || mask.height() < bh)
        mask = QImage(std::max(bw, mask.width()), std::max(bh, mask.height()), QImage::Format_ARGB32_Premultiplied);
    for (int32_t y = 0; y < bh; ++y) std::fill_n(reinterpret_cast<QRgb*>(mask.scanLine(y)), bw, QRgb(0));
    {
        // This canvas lives in a block of its own, so that drawing on the mask has ended before
        // its pixels are read.
        QtCanvas work(mask, DrawTarget::other);
        work.set_pen_colour(canvas.pen_colour());
        work.set_pen_width(canvas.pen_width());
        work.set_pen_style(canvas.pen_style());
        work.set_brush_colour(canvas.brush_colour());
        work.set_brush_style(BrushStyle::solid);
        work.set_clip_rect({0, 0, bw, bh});
        auto& shifted = strokes.points;
        shifted.resize(pts.size());
        for (size_t i = 0; i < pts.size(); ++i)
            shifted[i] = {int32_t(int64_t(pts[i].x) - box.left), int32_t(int64_t(pts[i].y) - box.top)};
        work.polygon(shifted);
    }
    // The blend writes straight into the image, past the canvas, so the clip rectangle has to be
    // applied here. The box is inclusive and the limit exclusive, hence the + 1.
    const CanvasRect clip = canvas.clip_rect();
    blend_coverage_into_image(*target, mask, box.left, box.top, transparency,
                              {std::max(clip.left, box.left), std::max(clip.top, box.top),
                               std::min(clip.right, box.right + 1), std::min(clip.bottom, box.bottom + 1)});
}

}  // namespace

void blend_coverage_into_image(QImage& target, const QImage& coverage, int32_t left, int32_t top,
                               uint8_t transparency, const CanvasRect& limit) {
    if (target.depth() != 32 || coverage.format() != QImage::Format_ARGB32_Premultiplied) return;
    // The range is half-open. Taking the maximum with left and top also keeps the coverage indices
    // x - left and y - top from going negative.
    const int32_t x0 = std::max({limit.left, left, 0});
    const int32_t y0 = std::max({limit.top, top, 0});
    const int32_t x1 = std::min({limit.right, left + coverage.width(), target.width()});
    const int32_t y1 = std::min({limit.bottom, top + coverage.height(), target.height()});
    for (int32_t y = y0; y < y1; ++y) {
        auto* row = reinterpret_cast<QRgb*>(target.scanLine(y));
        const auto* cov = reinterpret_cast<const QRgb*>(coverage.constScanLine(y - top));
        for (int32_t x = x0; x < x1; ++x) {
            const QRgb c = cov[x - left];
            const int a = qAlpha(c);
            if (a == 0) continue;
            // The drawn colour (un-premultiplied) and its weight.
            const int weight = (transparency * a + 127) / 255;
            // With transparency 128 and coverage 128 the weight is 64; a drawn 200 over 100 then
            // gives (200 * 64 + 100 * 191) / 255, rounded to 125.
            const QRgb drawn = a == 255 ? c : qUnpremultiply(c);
            const QRgb under = row[x];
            auto mix = [&](int d, int u) {
                return int(std::nearbyint((d * weight + u * (255 - weight)) / 255.0));
            };
            row[x] = qRgba(mix(qRed(drawn), qRed(under)), mix(qGreen(drawn), qGreen(under)),
                           mix(qBlue(drawn), qBlue(under)), qAlpha(under));
        }
    }
}

void draw_filled_polygon(RenderContext& rc, uint16_t count, uint8_t pen, int8_t line_style, TColor colour,
                         const std::string& hatch_name, uint8_t border, TColor border_colour, uint8_t transparency) {
    Canvas& canvas = rc.canvas;
    int32_t n = std::min<int32_t>(count, point_buffer_capacity);
    const int32_t w = rc.stroke_pen_width(pen);
    const int code = line_style;

    // This mode runs before the closing and clipping, so the point buffer stays unchanged. The pen
    // style is not set here: the outline takes the one the canvas already has. Every way out of
    // the routine leaves the pen solid.
    if (code > 0) {
        canvas.set_pen_colour(colour);
        canvas.set_pen_width(w);
        draw_outline(canvas, n);
        canvas.set_pen_style(PenStyle::solid);
        return;
    }
    n = close_and_clip_outline(rc, n);
    if (code <= -101) {
        draw_hatched(rc, n, w, colour, hatch_name, border, border_colour);
        canvas.set_pen_style(PenStyle::solid);
        return;
    }
    if (n < 2) {
        canvas.set_pen_style(PenStyle::solid);
        return;
    }
    round_outline(n);
    const QImage* tile = texture_tile(rc);
    if (border == 1) {
        canvas.set_pen_width(w);
        canvas.set_pen_colour(border_colour);
        canvas.set_pen_style(PenStyle::solid);
    } else {
        canvas.set_pen_width(1);
        canvas.set_pen_colour(colour);
        // Without a border a plain fill is edged in its own colour, but a textured one gets no
        // pen, as a line in the fill colour would show around the picture.
        canvas.set_pen_style(tile ? PenStyle::clear : PenStyle::solid);
    }
    if (tile) {
        // Tiles are anchored to the canvas corner and not to the shape, so equal tiles in
        // neighbouring shapes line up.
        canvas.set_brush_origin({0, 0});
        canvas.set_brush_pattern(*tile);
        canvas.polygon(fill_storage.points);
        canvas.clear_brush_pattern();
    } else {
        canvas.set_brush_colour(colour);
        canvas.set_brush_style(BrushStyle::solid);
        // Here 0 means opaque, not invisible. Textured fills do not look at the transparency.
        if (transparency == 0)
            canvas.polygon(fill_storage.points);
        else
            draw_transparent(canvas, w, border, transparency);
    }
    canvas.set_pen_style(PenStyle::solid);
}

}  // namespace zk
