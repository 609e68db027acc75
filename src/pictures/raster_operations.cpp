/*
 * Changes the colours of a picture in place, either pixel by pixel or by looking at the eight
 * neighbours, and also scales pictures down. Each colour command is a small lambda handed to one
 * of two row walkers, which own the loops, the progress call and the stop. The walkers read scan
 * lines as QRgb, so an image has to pass through to_working_copy first. Alpha passes through the
 * colour rules untouched.
 */
#include "pictures/raster_operations.h"

#include <algorithm>
#include <cmath>

#include "render/picture_drawing.h"

namespace zk::pictures {

namespace {

constexpr QRgb white_rgb = 0x00FFFFFFu;

QRgb rgb_of(QRgb p) { return p & 0x00FFFFFFu; }
// Each of r, g and b must already lie in 0..255: a larger or negative value would spill into the
// next channel or into alpha.
QRgb with_alpha_of(QRgb p, int r, int g, int b) { return (p & 0xFF000000u) | (QRgb(r) << 16) | (QRgb(g) << 8) | QRgb(b); }

// Nearest integer, halves to even.
int rounded(float v) { return int(std::nearbyint(v)); }
int clamp_channel(float v) { return rounded(std::clamp(v, 0.0f, 255.0f)); }

// The point rules: row y from 0, every pixel through `change`.
template <class F>
bool each_pixel(QImage& image, const RowStep& row, F change) {
    const int w = image.width(), h = image.height();
    for (int y = 0; y < h; ++y) {
        if (row && !row(y, h)) return false;
        // The non-const scanLine detaches shared pixel data, so other QImage objects sharing it
        // keep their old pixels.
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < w; ++x) line[x] = change(line[x]);
    }
    return true;
}

// The neighbour filters: rows 1..h-2 of the unchanged copy are tested, the
// result written into `image`; the percentage counts rows from 1.
template <class F>
bool each_inner_pixel(QImage& image, const RowStep& row, F decide) {
    // A deep copy, because decisions must not see results: written in place, a changed pixel would
    // count as a neighbour of the next one.
    const QImage source = image.copy();
    const int w = image.width(), h = image.height();
    for (int y = 1; y < h - 1; ++y) {
        if (row && !row(y, h)) return false;
        const auto* above = reinterpret_cast<const QRgb*>(source.constScanLine(y - 1));
        const auto* here = reinterpret_cast<const QRgb*>(source.constScanLine(y));
        const auto* below = reinterpret_cast<const QRgb*>(source.constScanLine(y + 1));
        auto* out = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 1; x < w - 1; ++x) {
            // Upper-left first, then clockwise; the edge neighbours are 1, 3, 4, 6.
            const QRgb n[8] = {rgb_of(above[x - 1]), rgb_of(above[x]), rgb_of(above[x + 1]), rgb_of(here[x - 1]),
                               rgb_of(here[x + 1]),  rgb_of(below[x - 1]), rgb_of(below[x]), rgb_of(below[x + 1])};
            out[x] = decide(here[x], n);
        }
    }
    return true;
}

}  // namespace

QImage to_working_copy(const QImage& picture) {
    if (picture.isNull()) return {};
    return picture.convertToFormat(QImage::Format_ARGB32);
}

uint8_t level_of(uint8_t channel) {
    // Steps of 16, mostly upwards: 1 gives 0.5625, so 16. Exact multiples hit a half and go to the
    // even step: 0 stays 0, 16 becomes 32, 32 stays 32. From 240 on the result is 256, hence the
    // cap.
    const int v = 16 * int(std::nearbyint(channel / 16.0 + 0.5));
    return uint8_t(std::min(v, 255));
}

bool convert_bitmap_to_grey(QImage& image, const RowStep& row) {
    return each_pixel(image, row, [](QRgb p) {
        // The weights add up to 256, so the shift by 8 keeps white at 255.
        const auto g = uint16_t((77 * qRed(p) + 151 * qGreen(p) + 28 * qBlue(p)) >> 8);
        return with_alpha_of(p, g, g, g);
    });
}

bool reduce_bitmap_levels(QImage& image, const RowStep& row) {
    return each_pixel(image, row, [](QRgb p) {
        return with_alpha_of(p, level_of(uint8_t(qRed(p))), level_of(uint8_t(qGreen(p))), level_of(uint8_t(qBlue(p))));
    });
}

bool invert_bitmap(QImage& image, const RowStep& row) {
    return each_pixel(image, row, [](QRgb p) { return with_alpha_of(p, 255 - qRed(p), 255 - qGreen(p), 255 - qBlue(p)); });
}

bool shift_bitmap_hsl(QImage& image, float hue, float lightness, float saturation, const RowStep& row) {
    return each_pixel(image, row, [&](QRgb p) {
        const Hsl c = convert_rgb_to_hsl(uint8_t(qRed(p)), uint8_t(qGreen(p)), uint8_t(qBlue(p)));
        float h = float(c.hue) + hue;
        // One turn at most is taken off or added: 350 + 20 becomes 10, while exactly 360 stays.
        if (h > 360) h -= 360;
        if (h < 0) h += 360;
        const TColor out = convert_hsl_to_rgb(rounded(h), clamp_channel(float(c.lightness) + lightness),
                                              clamp_channel(float(c.saturation) + saturation));
        return with_alpha_of(p, colour_red(out), colour_green(out), colour_blue(out));
    });
}

bool shift_bitmap_rgb(QImage& image, float red, float green, float blue, const RowStep& row) {
    return each_pixel(image, row, [&](QRgb p) {
        return with_alpha_of(p, clamp_channel(float(qRed(p)) + red), clamp_channel(float(qGreen(p)) + green),
                             clamp_channel(float(qBlue(p)) + blue));
    });
}

bool remove_single_pixels(QImage& image, const RowStep& row) {
    return each_inner_pixel(image, row, [](QRgb self, const QRgb* n) {
        const QRgb c = n[0];
        // One differing neighbour is enough to keep the pixel, so two odd pixels side by side
        // protect each other.
        for (int i = 1; i < 8; ++i)
            if (n[i] != c) return self;
        return rgb_of(self) != c ? (self & 0xFF000000u) | c : self;
    });
}

bool convert_areas_to_outlines(QImage& image, const RowStep& row) {
    return each_inner_pixel(image, row, [](QRgb self, const QRgb* n) {
        const QRgb c = rgb_of(self);
        if (c == white_rgb) return self;
        int all = 0, edges = 0;
        for (int i = 0; i < 8; ++i)
            if (n[i] == c) {
                ++all;
                if (i == 1 || i == 3 || i == 4 || i == 6) ++edges;
            }
        // One missing corner still counts as inside (7 matches, 4 edges); one missing edge
        // neighbour does not (7 matches, 3 edges), so the pixel stays as outline.
        const bool inner = all == 8 || (all >= 7 && edges == 4);
        return inner ? (self & 0xFF000000u) | white_rgb : self;
    });
}

QSize reduced_size(QSize size, int percent) {
    // A small picture at a fifth would have no pixels left; one stays.
    const int w = int(std::nearbyint(size.width() / 100.0 * percent));
    const int h = int(std::nearbyint(percent * (size.height() / 100.0)));
    return {std::max(w, 1), std::max(h, 1)};
}

QImage scale_bitmap_percent(const QImage& image, int percent) {
    if (image.isNull()) return {};
    // Both sides are already rounded separately: 100 x 2 at 20 percent is 20 x 1, which keeping
    // the ratio could not fill.
    return image.scaled(reduced_size(image.size(), percent), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

}  // namespace zk::pictures
