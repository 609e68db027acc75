#pragma once
// The view a drawing is seen through: drawing units per pixel, the drawing
// position of the top-left pixel and the angle of the user axes. Drawing and
// hit-testing code take it as an argument; only the view commands own the
// values (in `state`), and current_view() reads them once at the top.
//
//   round_i32          the one rounding of a double to a whole pixel or count
//   round_canvas_px    the same, held inside the range canvases are given
//   ViewTransform      pixel <-> drawing conversions of one view
//   current_view       the view of the drawing surface, from the state

#include <cmath>
#include <cstdint>
#include <limits>

#include "model/records.h"

namespace zk {

// Nearest integer, halves to even (the default rounding mode). Values beyond
// the 32-bit range, infinities included, are held at its ends; NaN gives 0.
inline int32_t round_i32(double v) {
    if (std::isnan(v)) return 0;
    const double r = std::nearbyint(v);
    if (r >= double(std::numeric_limits<int32_t>::max())) return std::numeric_limits<int32_t>::max();
    if (r <= double(std::numeric_limits<int32_t>::min())) return std::numeric_limits<int32_t>::min();
    return int32_t(r);
}

// A whole pixel by the same rule, held within ±1e9 so that marks drawn a few
// pixels around it never overflow, however wild the view.
inline int32_t round_canvas_px(double v) {
    constexpr int32_t limit = 1000000000;
    const int32_t r = round_i32(v);
    return r < -limit ? -limit : r > limit ? limit : r;
}

struct ViewTransform {
    double zoom = 1;      // drawing units per pixel
    double origin_x = 0;  // drawing position of the top-left pixel
    double origin_y = 0;
    float axes_angle = 0;  // user axes, degrees anticlockwise

    // A zoom that pixels can be computed with.
    bool usable() const { return zoom > 0 && std::isfinite(zoom); }

    // Drawing position -> view pixel (not rounded).
    double pixel_x(double x) const { return (x - origin_x) / zoom; }
    double pixel_y(double y) const { return (y - origin_y) / zoom; }
    TPointD pixel(TPointD p) const { return {pixel_x(p.x), pixel_y(p.y)}; }
    // View pixel -> drawing position.
    double drawing_x(double px) const { return px * zoom + origin_x; }
    double drawing_y(double py) const { return py * zoom + origin_y; }
    TPointD drawing(TPointD p) const { return {drawing_x(p.x), drawing_y(p.y)}; }
    // Lengths: drawing units -> pixels and back; absolute pixels (the origin
    // left out) are lengths too.
    double pixels(double units) const { return units / zoom; }
    double units(double pixels) const { return pixels * zoom; }
    // The origin in pixels, for absolute pixels -> view pixels.
    double origin_pixels_x() const { return origin_x / zoom; }
    double origin_pixels_y() const { return origin_y / zoom; }

    bool operator==(const ViewTransform&) const = default;
};

// The view of the drawing surface: zoom_factor, view_origin, user_axes_angle.
ViewTransform current_view();

}  // namespace zk
