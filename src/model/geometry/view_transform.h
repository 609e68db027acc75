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
//   set_current_view   the one writer of the surface's zoom and origin
//   unit_view          zoom 1 and origin (0, 0), as the readers measure

#include <cmath>
#include <cstdint>
#include <limits>

#include "model/store/records.h"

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
    // The zoom, or 1 where it is not usable (no view yet): what code that
    // must always get a number divides by.
    double safe_zoom() const { return usable() ? zoom : 1.0; }
    // The same view with safe_zoom: its conversions never divide by zero.
    ViewTransform guarded() const {
        ViewTransform v = *this;
        v.zoom = safe_zoom();
        return v;
    }

    // Drawing position -> view pixel (not rounded).
    double pixel_x(double x) const { return (x - origin_x) / zoom; }
    double pixel_y(double y) const { return (y - origin_y) / zoom; }
    TPointD pixel(TPointD p) const { return {pixel_x(p.x), pixel_y(p.y)}; }
    // View pixel -> drawing position.
    double drawing_x(double px) const { return px * zoom + origin_x; }
    double drawing_y(double py) const { return py * zoom + origin_y; }
    TPointD drawing(TPointD p) const { return {drawing_x(p.x), drawing_y(p.y)}; }
    TPointD origin() const { return {origin_x, origin_y}; }
    // Lengths: drawing units -> pixels and back; absolute pixels (the origin
    // left out) are lengths too.
    double pixels(double units) const { return units / zoom; }
    double units(double pixels) const { return pixels * zoom; }
    // The origin in pixels, for absolute pixels -> view pixels.
    double origin_pixels_x() const { return origin_x / zoom; }
    double origin_pixels_y() const { return origin_y / zoom; }
    // Absolute pixels (drawing units divided by the zoom, as the grip points
    // and last_point are held) <-> view pixels and drawing units.
    TPointD absolute(TPointD drawing) const { return {drawing.x / zoom, drawing.y / zoom}; }
    TPointD drawing_of_absolute(TPointD a) const { return {a.x * zoom, a.y * zoom}; }
    TPointD pixel_of_absolute(TPointD a) const { return {a.x - origin_pixels_x(), a.y - origin_pixels_y()}; }
    TPointD absolute_of_pixel(TPointD p) const { return {p.x + origin_pixels_x(), p.y + origin_pixels_y()}; }
    // A drawing position as the whole pixel it falls on.
    int32_t whole_pixel_x(double x) const { return round_canvas_px(pixel_x(x)); }
    int32_t whole_pixel_y(double y) const { return round_canvas_px(pixel_y(y)); }

    bool operator==(const ViewTransform&) const = default;
};

// The view of the drawing surface: zoom_factor, view_origin, user_axes_angle.
ViewTransform current_view();
// Sets zoom_factor and view_origin (the user axes belong to the sheet).
void set_current_view(double zoom, TPointD origin);
// Zoom 1 and origin (0, 0) with the sheet's user axes: the view in which the
// readers measure the boxes of groups, so that what a file brings does not
// depend on the window's view.
ViewTransform unit_view();

}  // namespace zk
