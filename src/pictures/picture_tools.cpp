/*
 * Moves, scales and crops a placed picture from clicked points. A picture lies between three
 * corners A, B and C; the free functions turn positions into picture coordinates and back and
 * derive new corners from them. The tool family collects the points in picture_points phase by
 * phase, two clicks for a crop and four for a fit. Between clicks track() moves a band that is
 * erased by drawing it again, so the phase and position must be those it was drawn with. The last
 * click computes the result, writes it through edit_picture_object and redraws the drawing.
 */
#include "pictures/picture_tools.h"

#include <algorithm>
#include <cmath>

#include "mainwindow/fenster.h"
#include "mainwindow/tool_dispatch.h"
#include "mainwindow/tool_families.h"
#include "model/geometry/view_transform.h"
#include "model/selection/searches.h"
#include "model/state/state.h"
#include "model/state/tool_numbers.h"
#include "model/store/accessors.h"
#include "model/store/object_store.h"
#include "pictures/picture_commands.h"
#include "platform/canvas.h"
#include "render/overlays.h"
#include "tools/element/element_common.h"
#include "tools/snapping/snap_engine.h"

namespace zk::pictures {

// Solves p - a = s(b - a) + t(c - a) by Cramer's rule, so turned and slanted pictures work too,
// and scales s by w and t by h. With a (0,0), b (10,0), c (0,5) and 200 by 100 pixels, the
// position (5,1) gives u = 100, v = 20. Positions off the picture give values below 0 or above w
// or h; the callers clamp or test them.
std::optional<TPointD> picture_pixel_of(TPointD p, TPointD a, TPointD b, TPointD c, int w, int h) {
    const double ux = b.x - a.x, uy = b.y - a.y, vx = c.x - a.x, vy = c.y - a.y;
    const double det = ux * vy - uy * vx;
    // Written as a negated "greater than" so that a NaN determinant is turned away as well.
    if (w < 1 || h < 1 || !(std::fabs(det) > 1e-12)) return std::nullopt;
    const double dx = p.x - a.x, dy = p.y - a.y;
    return TPointD{(dx * vy - dy * vx) / det * w, (ux * dy - uy * dx) / det * h};
}

// The inverse of picture_pixel_of. It divides by w and h, so neither may be 0.
TPointD picture_point_at(double u, double v, TPointD a, TPointD b, TPointD c, int w, int h) {
    return {a.x + (b.x - a.x) * u / w + (c.x - a.x) * v / h, a.y + (b.y - a.y) * u / w + (c.y - a.y) * v / h};
}

// Each factor is the distance on the picture divided by the distance at the target, so 2 means
// half the size. Signs are dropped, so a fit never mirrors. A distance of 0 on either side gives
// 1, which keeps the later division by the factor valid.
TPointD fit_factors(TPointD p1, TPointD p2, TPointD p3, TPointD p4) {
    const auto factor = [](double from, double to) {
        const double n = std::fabs(from), d = std::fabs(to);
        return n == 0 || d == 0 ? 1.0 : n / d;
    };
    // P1 (0,0), P2 (10,0), P3 (0,0), P4 (5,0) give fx = 2 and, for lack of a vertical distance, fy
    // = 1; the step below then raises fy to 2.
    double fx = factor(p2.x - p1.x, p4.x - p3.x), fy = factor(p2.y - p1.y, p4.y - p3.y);
    // Points set apart in one direction only scale the picture in proportion.
    if (fx == 1 && fy != 1)
        fx = fy;
    else if (fy == 1 && fx != 1)
        fy = fx;
    return {fx, fy};
}

// Scaling about A moves P1 as well, so the shift is measured from the scaled P1. With A (0,0), B
// (10,0), C (0,4), f (2,2), P1 (2,2) and P3 (5,5), P1 scales to (1,1), the shift is (4,4) and the
// corners become (4,4), (9,4) and (4,6).
std::array<TPointD, 3> fit_picture_corners(const std::array<TPointD, 3>& corners, TPointD f, TPointD p1, TPointD p3) {
    const TPointD a = corners[0];
    const auto scaled = [&](TPointD q) { return TPointD{a.x + (q.x - a.x) / f.x, a.y + (q.y - a.y) / f.y}; };
    const TPointD p1s = scaled(p1);
    const TPointD shift{p3.x - p1s.x, p3.y - p1s.y};
    std::array<TPointD, 3> out{a, scaled(corners[1]), scaled(corners[2])};
    for (TPointD& q : out) q = {q.x + shift.x, q.y + shift.y};
    return out;
}

// Works in picture coordinates, so the cut follows the picture's own edges even when it is turned.
// Everything that can fail is checked before the edit begins.
bool crop_picture(int32_t p, TPointD from, TPointD to) {
    QImage picture;
    TPointD a, b, c;
    uint8_t mode = 0;
    // The range test has to come first: the calls after it take p as an object number.
    if (p < 1 || p > store.object_count || get_object_kind(p) != kind_bitmap ||
        !get_bitmap_object(p, picture, a, b, c, mode) || picture.isNull())
        return false;
    const int w = picture.width(), h = picture.height();
    const auto u1 = picture_pixel_of(from, a, b, c, w, h), u2 = picture_pixel_of(to, a, b, c, w, h);
    if (!u1 || !u2) return false;
    // Corners clicked in any order: the part between them, within the picture.
    const double u_min = std::clamp(std::min(u1->x, u2->x), 0.0, double(w));
    // Clamping keeps the crop from growing the picture: u values of -12 and 250 on a width of 200
    // become 0 and 200.
    const double u_max = std::clamp(std::max(u1->x, u2->x), 0.0, double(w));
    const double v_min = std::clamp(std::min(u1->y, u2->y), 0.0, double(h));
    const double v_max = std::clamp(std::max(u1->y, u2->y), 0.0, double(h));
    const int left = round_i32(u_min), right = round_i32(u_max), top = round_i32(v_min), bottom = round_i32(v_max);
    // Two corners within the same pixel column or row leave nothing: u from 3.2 to 3.4 rounds to 3
    // and 3.
    if (right - left < 1 || bottom - top < 1) return false;
    const QImage kept = picture.copy(left, top, right - left, bottom - top);
    if (kept.isNull()) return false;
    // Top left, top right and bottom left of the kept part, the same order as A, B and C; the
    // fourth corner follows from these.
    const TPointD na = picture_point_at(u_min, v_min, a, b, c, w, h);
    const TPointD nb = picture_point_at(u_max, v_min, a, b, c, w, h);
    const TPointD nc = picture_point_at(u_min, v_max, a, b, c, w, h);
    // The change goes to the number handed to the callback, not to p.
    return edit_picture_object(p, [&](int32_t live) {
        set_bitmap_image(live, kept);
        set_bitmap_corners(live, na, nb, nc);
    });
}

namespace {

using element::band_canvas;
using element::no_point;
using element::px;

bool fitting() { return state.tool.tool_state == tool_picture_fit; }

// The cross of 20 pixels and the circle about a point.
void marker(Canvas& c, TPointD at) {
    const int32_t x = px(at.x), y = px(at.y);
    c.move_to(x - 10, y);
    c.line_to(x + 10, y);
    c.move_to(x, y - 10);
    c.line_to(x, y + 10);
    c.ellipse({x - 7, y - 7, x + 8, y + 8});
}

// Converted anew on each call from the stored drawing units, so the result fits the view as it is
// now.
std::array<TPointD, 3> corners_in_view() {
    const ViewTransform view = current_view();
    std::array<TPointD, 3> v{};
    for (size_t i = 0; i < 3; ++i) v[i] = view.pixel(picture_tool.bitmap_tool_corners[i]);
    return v;
}

// The points the tool has collected, in drawing units: P1 on the picture,
// P2 (the crop's far corner, or the fit's second point on the picture), P3
// and P4 where P1 and P2 go. The bands are drawn in the view they are seen in.
struct PicturePoints {
    std::array<TPointD, 4> p{};
};
// Shared by track(), press() and the band. A successful first click sets P1 and P2; P3 and P4 keep
// old values until their own phases write them.
PicturePoints picture_points;

// n counts from 1, as in P1 to P4.
TPointD point_px(int n) { return current_view().pixel(picture_points.p[size_t(n - 1)]); }

// The crop's outline from P1 to the moving corner, along the picture's edges.
void crop_outline(Canvas& c, TPointD at) {
    // Goes through picture coordinates to find the two missing corners: one takes u from the
    // moving point and v from P1, the other the reverse. The size cancels out again and only must
    // not be 0.
    const auto [a, b, cc] = corners_in_view();
    const TPointD p1 = point_px(1);
    const int w = std::max(1, picture_tool.picture_size.width()), h = std::max(1, picture_tool.picture_size.height());
    const auto u1 = picture_pixel_of(p1, a, b, cc, w, h), u2 = picture_pixel_of(at, a, b, cc, w, h);
    if (!u1 || !u2) return;
    const TPointD q1 = picture_point_at(u2->x, u1->y, a, b, cc, w, h);
    const TPointD q2 = picture_point_at(u1->x, u2->y, a, b, cc, w, h);
    element::path(c, {p1, q1, at, q2, p1});
}

// The band of a phase with `at` (view pixels) as the moving point; drawn
// twice it is gone.
void band(int phase, TPointD at) {
    // no_point means that no band is on the screen, so there is nothing to take away.
    if (at == no_point) return;
    element::xor_crosshair(at);
    Canvas* c = band_canvas();
    if (!c || phase < 2) return;
    // The band of a phase reads only the points fixed before it, never the one being moved.
    // track() can therefore change the moving point between erasing and drawing without leaving
    // traces.
    const TPointD p1 = point_px(1), p2 = point_px(2), p3 = point_px(3);
    if (phase == 2) {
        if (fitting())
            marker(*c, p1);
        else
            crop_outline(*c, at);
    } else if (phase == 3) {
        marker(*c, p1);
        marker(*c, p2);
        element::segment(*c, p1, at);
    } else {
        marker(*c, p1);
        marker(*c, p2);
        marker(*c, p3);
        element::segment(*c, p1, p3);
        element::segment(*c, p2, at);
    }
    call_hook(overlay_targets.surface_changed);
}

// Must run while the points and the phase are still those of the last drawing. Resetting the
// position afterwards keeps the next band() call from drawing the old band again.
void erase_band(int phase) {
    if (phase == 1)
        element::erase_crosshair();
    else
        band(phase, state.view.crosshair_pos);
    state.view.crosshair_pos = no_point;
    call_hook(overlay_targets.surface_changed);
}

// The whole drawing, the changed object's old and new place alike.
void redraw_all() {
    if (Fenster) Fenster->Figurzeichnen();
}

bool on_picked_object(TPointD pixel) {
    const auto [a, b, c] = corners_in_view();
    // The outline in view pixels: u, v within 0..1 of the edges.
    const auto uv = picture_pixel_of(pixel, a, b, c, 1, 1);
    // Corners that span no area give no value and count as a miss.
    return uv && uv->x >= 0 && uv->x <= 1 && uv->y >= 0 && uv->y <= 1;
}

class PictureToolFamily final : public TToolFamily {
public:
    // Takes the old band away at the remembered position, updates the moving point, then draws the
    // new band and remembers where.
    std::optional<TPointD> track(int phase, const ToolInput& in) override {
        if (phase == 1) return element::track_crosshair_before_click(in, false);
        const TPointD at = element::snapped_point(in);
        band(phase, state.view.crosshair_pos);
        TPointD& point = picture_points.p[size_t(std::clamp(phase, 1, 4) - 1)];
        // The second point stays on the picked object, judged by the pointer.
        if (phase != 2 || on_picked_object(in.pointer)) point = in.view.drawing(at);
        // Taken from the stored point rather than from the snapped one: when the pointer leaves
        // the picture in phase 2, the band stays at the last accepted place, which is also what
        // the click will use.
        const TPointD shown = in.view.pixel(point);
        band(phase, shown);
        state.view.crosshair_pos = shown;
        return shown;
    }

    void press(int phase, const ToolInput& in) override {
        switch (phase) {
            case 1: first_click(in); break;
            case 2: second_click(); break;
            case 3:
                erase_band(3);
                picture_points.p[2] = in.at;
                set_only_phase(4);
                break;
            case 4: fourth_click(in); break;
            default: break;
        }
    }

    void end() override {
        // Comes before the phase is set back, since the phase decides which band is erased.
        erase_band(current_phase());
        set_only_phase(1);
        cursorclip(false);
        store.point_count = 0;
    }

private:
    // Picks the object and stores its corners for the later phases. Both selections are cleared
    // first, so at most one of them is set afterwards.
    void first_click(const ToolInput& in) {
        erase_band(1);
        picture_points.p[0] = in.at;
        picture_tool.selected_metafile_object = 0;
        state.selection.selected_bitmap_object = 0;
        // The picture under the pointer; P1 keeps its snap.
        const int32_t X = px(in.pointer.x), Y = px(in.pointer.y);
        int32_t picked = 0;
        find_bitmap_at_point(in.view, X, Y, picked);
        state.selection.selected_bitmap_object = picked;
        TPointD a, b, c;
        bool found = false;
        if (picked) {
            QImage image;
            uint8_t mode = 0;
            found = get_bitmap_object(picked, image, a, b, c, mode) && !image.isNull();
            // The pixel size serves the crop's outline.
            picture_tool.picture_size = image.size();
        } else if (fitting()) {
            // Only a fit looks for metafiles, and only where no bitmap was found; the crop needs
            // pixels to cut.
            find_metafile_at_point(in.view, X, Y, picked);
            picture_tool.selected_metafile_object = picked;
            found = picked && get_metafile_corners(picked, a, b, c);
            picture_tool.picture_size = QSize(1, 1);
        }
        if (!found) {
            state.selection.selected_bitmap_object = 0;
            picture_tool.selected_metafile_object = 0;
            set_only_phase(1);
            return;
        }
        picture_tool.bitmap_tool_corners = {a, b, c};
        // P2 starts on P1, so a second click without a move is still defined: a crop then leaves
        // less than a pixel and changes nothing, and a fit gets both factors 1 and only moves the
        // picture.
        picture_points.p[1] = picture_points.p[0];
        set_only_phase(2);
        cursorclip(true);
    }

    // P2 is the point the last move kept on the picture (P1 before any move).
    void second_click() {
        erase_band(2);
        if (fitting()) {
            set_only_phase(3);
            return;
        }
        // The crop ends here with its second click; only the fit goes on to phases 3 and 4.
        set_only_phase(1);
        crop_picture(state.selection.selected_bitmap_object, picture_points.p[0], picture_points.p[1]);
        redraw_all();
    }

    void fourth_click(const ToolInput& in) {
        erase_band(4);
        picture_points.p[3] = in.at;
        set_only_phase(1);
        const auto& [p1, p2, p3, p4] = picture_points.p;
        const TPointD f = fit_factors(p1, p2, p3, p4);
        const auto corners = fit_picture_corners(picture_tool.bitmap_tool_corners, f, p1, p3);
        // first_click sets at most one of the two numbers, so the other is the fallback for a
        // metafile.
        const int32_t p = state.selection.selected_bitmap_object ? state.selection.selected_bitmap_object
                                                            : picture_tool.selected_metafile_object;
        edit_picture_object(p, [&](int32_t live) {
            if (get_object_kind(live) == kind_bitmap)
                set_bitmap_corners(live, corners[0], corners[1], corners[2]);
            else
                set_metafile_corners(live, corners[0], corners[1], corners[2]);
        });
        redraw_all();
    }
};

}  // namespace

// One instance for the whole run, so its address can be registered and later compared.
TToolFamily& picture_tool_family() {
    static PictureToolFamily family;
    return family;
}

}  // namespace zk::pictures
