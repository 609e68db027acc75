/*
 * Draws picture and metafile objects of the drawing onto a canvas, each placed by three corners:
 * a, the end b of its first edge and the end c of its second. The canvas target and the object's
 * selection decide the path: printers get whole pictures or tiles, metafile targets an untinted
 * parallelogram, the rest a stretch or a keyed transfer through draw_placed. Selected objects are
 * recoloured on screen by tint_bitmap_for_selection, and a key colour must be taken after that
 * tint to match. Two colour conversions between RGB and HSL stand apart from this.
 */
#include "render/picture_drawing.h"

#include <algorithm>
#include <cmath>

#include "model/geometry/curves.h"
#include "model/geometry/view_transform.h"
#include "model/state/state.h"
#include "model/store/object_store.h"
#include "platform/metafile_player.h"
#include "platform/qt_canvas.h"

namespace zk {

PictureDrawingState picture_drawing;

namespace {

// Largest side of the picture a rotated metafile is drawn into.
constexpr double max_rotated_metafile_side = 3200;

// Clamps before narrowing, since a value rounded to 256 would otherwise wrap to 0.
uint8_t byte_of(double v) { return uint8_t(std::clamp(round_i32(v * 255), 0, 255)); }

CanvasPoint rounded(TPointD p) { return {round_px(p.x), round_px(p.y)}; }

bool is_picture_kind(TObjectKind k) { return k == kind_bitmap || k == kind_metafile; }

// The raster commands are enabled while the selection is exactly one picture
// or metafile object.
bool raster_commands_enabled() {
    // Positions count from 1, and the range test comes before the kind lookup so that no position
    // outside the store is asked for.
    const int32_t p = state.selection.first_picked_pos;
    return state.selection.selected_item_count == 1 && p >= 1 && p <= store.object_positions_used &&
           is_picture_kind(get_object_kind(p));
}

// A selected picture is shown in the marking colour only when it is not the
// whole selection.
bool tint_on_target(const Canvas& canvas, int32_t position) {
    return is_screen_target(canvas.target()) && position >= 1 && position <= store.object_positions_used &&
           is_object_selected(position) && state.selection.something_selected && !raster_commands_enabled() &&
           state.display.marked_colour_choice < 3;
}

// Axis-parallel, mirrored or not: one stretch into the rectangle.
void stretch(Canvas& canvas, const QImage& picture, TPointD a, TPointD b, TPointD c, bool use_key, CanvasColor key) {
    // Only a.x, b.x, a.y and c.y matter here. A mirrored picture arrives with b.x < a.x or c.y <
    // a.y, and the rectangle is passed on in that order.
    canvas.draw_picture(picture, CanvasRect{round_px(a.x), round_px(a.y), round_px(b.x), round_px(c.y)}, use_key,
                        key);
}

void draw_placed(Canvas& canvas, const QImage& picture, TPointD a, TPointD b, TPointD c, bool use_key,
                 CanvasColor key) {
    // Compared in whole pixels, so a slope too small to move a corner to another pixel still takes
    // the plain stretch.
    if (round_px(a.x) == round_px(c.x) && round_px(a.y) == round_px(b.y)) {
        stretch(canvas, picture, a, b, c, use_key, key);
        return;
    }
    // Turned or sheared: one transformed transfer, clipped by the canvas, so
    // that a far-zoomed picture costs no more than its visible part. Only a
    // transparent picture has a key colour: an opaque one shows every pixel.
    canvas.draw_picture_parallelogram(picture, rounded(a), rounded(b), rounded(c), use_key, key);
}

void print_tiles(Canvas& canvas, const QImage& picture, TPointD a, TPointD b, TPointD c) {
    const int32_t w = picture.width(), h = picture.height();
    // Target units per picture pixel, negative along a mirrored axis.
    const double sx = (b.x - a.x) / w, sy = (c.y - a.y) / h;
    for (int32_t oy = 0; oy < h; oy += printer_tile_size) {
        for (int32_t ox = 0; ox < w; ox += printer_tile_size) {
            const int32_t tw = std::min(printer_tile_size, w - ox), th = std::min(printer_tile_size, h - oy);
            const QImage tile = picture.copy(ox, oy, tw, th);
            // Each edge is computed from the picture's origin, not from the previous tile's width.
            // A tile's right edge and its neighbour's left edge are thus the same rounded number,
            // leaving neither gap nor overlap.
            print_bitmap(canvas, tile, round_px(ox * sx + a.x), round_px(oy * sy + a.y),
                         round_px((ox + tw) * sx + a.x), round_px((oy + th) * sy + a.y));
        }
    }
}

}  // namespace

// Hue is counted from blue: blue 0, magenta 60, red 120, yellow 180, green 240, cyan 300.
// Lightness and saturation run from 0 to 255. convert_hsl_to_rgb expects the same scale.
Hsl convert_rgb_to_hsl(uint8_t red, uint8_t green, uint8_t blue) {
    const double r = red / 255.0, g = green / 255.0, b = blue / 255.0;
    const double mx = std::max({r, g, b}), mn = std::min({r, g, b});
    const double l = (mx + mn) / 2, d = mx - mn;
    Hsl out;
    out.lightness = round_i32(l * 255);
    // Greys leave here with hue and saturation as Hsl initialises them; the divisions by d below,
    // and by 2 - mx - mn for white, would otherwise divide by zero.
    if (d == 0) return out;
    const double s = l <= 0.5 ? d / (mx + mn) : d / (2 - mx - mn);
    const double rr = (mx - r) / d, gg = (mx - g) / d, bb = (mx - b) / d;
    double h = 0;
    if (r == mx)
        h = g == mn ? 1 + bb : 3 - gg;
    else if (g == mx)
        h = b == mn ? 3 + rr : 5 - bb;
    else
        h = r == mn ? 5 + gg : 1 - rr;
    // Pure blue gives 5 + 1 = 6, which folds to 0. Rounding can still yield 360 just below that,
    // which the way back treats like 0.
    h = h >= 6 ? 0 : h * 60;
    out.hue = round_i32(h);
    out.saturation = round_i32(s * 255);
    return out;
}

TColor convert_hsl_to_rgb(int hue, int lightness, int saturation) {
    const double l = lightness / 255.0, s = saturation / 255.0;
    if (s <= 0) return rgb(byte_of(l), byte_of(l), byte_of(l));
    const double m2 = l <= 0.5 ? l + l * s : l + s - l * s;
    const double m1 = 2 * l - m2;
    // One channel's level along the hue circle: rising from m1 to m2 up to 60, flat to 180,
    // falling to 240, then m1. The channels read it at offsets 0, 240 and 120. Hue 180 reads 180,
    // 60 (420 - 360) and 300, giving m2, m2, m1: yellow.
    auto v = [&](double x) {
        if (x > 360) x -= 360;
        if (x < 60) return m1 + (m2 - m1) * x / 60;
        if (x < 180) return m2;
        if (x < 240) return m1 + (m2 - m1) * (240 - x) / 60;
        return m1;
    };
    return rgb(byte_of(v(hue)), byte_of(v(hue + 240)), byte_of(v(hue + 120)));
}

// Recolours the caller's picture in place, keeping alpha, so transparent pixels of an overlay stay
// transparent. Choices above 2 leave it alone, as the choice also indexes the colour channel.
void tint_bitmap_for_selection(QImage& picture) {
    const int channel = state.display.marked_colour_choice;
    if (channel > 2 || picture.isNull()) return;
    // The loop below reads scan lines as 32-bit QRgb values, so other formats are converted first.
    if (picture.format() != QImage::Format_RGB32 && picture.format() != QImage::Format_ARGB32 &&
        picture.format() != QImage::Format_ARGB32_Premultiplied)
        picture = picture.convertToFormat(picture.hasAlphaChannel() ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    if (picture.isNull()) return;
    for (int y = 0; y < picture.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(picture.scanLine(y));
        for (int x = 0; x < picture.width(); ++x) {
            const QRgb px = line[x];
            // The weights add up to 256, so white keeps the grey value 255.
            const int g = (77 * qRed(px) + 151 * qGreen(px) + 28 * qBlue(px)) >> 8;
            // Dark greys go from black to the full marking colour, light ones on towards white:
            // 100 gives 200 and 0, 200 gives 255 and 144.
            const int main = g < 128 ? 2 * g : 255, other = g < 128 ? 0 : 2 * g - 256;
            int c[3] = {other, other, other};
            c[channel] = main;
            line[x] = qRgba(c[0], c[1], c[2], qAlpha(px));
        }
    }
}

void print_bitmap(Canvas& canvas, const QImage& picture, int32_t left, int32_t top, int32_t right, int32_t bottom) {
    if (picture.isNull()) return;
    // Printers take the picture as 24-bit colour.
    const QImage rgb = picture.format() == QImage::Format_RGB32 ? picture
                                                                : picture.convertToFormat(QImage::Format_RGB32);
    canvas.draw_picture(rgb, CanvasRect{left, top, right, bottom});
}

void draw_bitmap_object(Canvas& canvas, int32_t position, TColor, uint8_t mode, QImage& picture, TPointD a, TPointD b,
                        TPointD c) {
    if (picture.isNull()) return;
    // This needs exactly equal coordinates, not equal pixels. Turned or transparent pictures on a
    // printer go on to draw_placed.
    if (canvas.target() == DrawTarget::printer && mode == 0 && a.x == c.x && a.y == b.y) {
        if (picture_drawing.printer_takes_large_bitmaps)
            print_bitmap(canvas, picture, round_px(a.x), round_px(a.y), round_px(b.x), round_px(c.y));
        else
            print_tiles(canvas, picture, a, b, c);
        return;
    }
    if (canvas.target() == DrawTarget::metafile) {
        canvas.draw_picture_parallelogram(picture, rounded(a), rounded(b), rounded(c));
        return;
    }
    // The key is read before a tint changes the picture's colours.
    const CanvasColor key = from_qrgb(picture.pixel(0, picture.height() - 1));
    if (tint_on_target(canvas, position)) tint_bitmap_for_selection(picture);
    // For mode 1 the bottom left pixel names the transparent colour. It is read again because the
    // tint may have recoloured it, and the old value would no longer match the background.
    const CanvasColor key_now = mode == 1 ? from_qrgb(picture.pixel(0, picture.height() - 1)) : key;
    draw_placed(canvas, picture, a, b, c, mode == 1, key_now);
}

void draw_metafile_object(Canvas& canvas, int32_t position, std::string_view metafile, TPointD a, TPointD b,
                          TPointD c) {
    if (metafile_kind(metafile) == MetafileKind::none) return;
    if (round_px(a.y) == round_px(b.y) && round_px(a.x) == round_px(c.x)) {
        const CanvasRect dest{round_px(a.x), round_px(a.y), round_px(b.x), round_px(c.y)};
        const bool selected = position >= 1 && position <= store.object_positions_used &&
                              is_object_selected(position);
        if (is_screen_target(canvas.target()) && selected && canvas.width() > 0 && canvas.height() > 0) {
            // On a transparent picture of the target's size, tinted, then laid over.
            QImage over(canvas.width(), canvas.height(), QImage::Format_ARGB32_Premultiplied);
            if (over.isNull()) return;
            over.fill(Qt::transparent);
            {
                // The inner block ends this canvas before the picture under it is tinted and
                // drawn.
                QtCanvas on(over, DrawTarget::other);
                play_metafile(on, metafile, dest);
            }
            if (state.display.marked_colour_choice < 3) tint_bitmap_for_selection(over);
            canvas.draw_picture(over, CanvasRect{0, 0, over.width(), over.height()});
            return;
        }
        play_metafile(canvas, metafile, dest);
        return;
    }
    // Turned or sheared metafiles are drawn only with this setting on; otherwise nothing appears.
    if (!state.settings.running_on_nt) return;
    // Each side is capped on its own: edges of 5000 and 1000 give a 3200 by 1000 picture, which
    // the parallelogram transfer stretches back to the full size.
    const double w = std::min(std::hypot(b.x - a.x, b.y - a.y), max_rotated_metafile_side);
    const double h = std::min(std::hypot(c.x - a.x, c.y - a.y), max_rotated_metafile_side);
    const int32_t wi = std::max(1, round_px(w)), hi = std::max(1, round_px(h));
    QImage picture(wi, hi, QImage::Format_RGB32);
    if (picture.isNull()) return;
    picture.fill(Qt::white);
    {
        QtCanvas on(picture, DrawTarget::other);
        play_metafile(on, metafile, CanvasRect{0, 0, wi, hi});
    }
    if (canvas.target() == DrawTarget::metafile) {
        canvas.draw_picture_parallelogram(picture, rounded(a), rounded(b), rounded(c));
        return;
    }
    CanvasColor key = canvas_white;
    if (tint_on_target(canvas, position)) {
        tint_bitmap_for_selection(picture);
        // Tinting one white pixel finds the key by the same arithmetic. White does not stay white:
        // with choice 0 it becomes 255, 254, 254, so an untinted key would miss the background.
        QImage background(1, 1, QImage::Format_RGB32);
        background.fill(Qt::white);
        tint_bitmap_for_selection(background);
        key = from_qrgb(background.pixel(0, 0));
    }
    // The key is always used here, so white painted by the metafile itself counts as background
    // too.
    draw_placed(canvas, picture, a, b, c, true, key);
}

}  // namespace zk
