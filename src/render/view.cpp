/*
 * Moves and zooms the view by setting zoom_factor (drawing units per pixel) and view_origin in the
 * shared state. A zoom keeps the construction under the old view, sets and limits the factor,
 * rescales the held points by old over new factor, places the origin, lets the scroll bar and
 * redraw hooks run, and restores the construction last. That order matters because the pixel
 * conversions read whichever view is current, and a redraw may write to the shared point buffer.
 * The sheet and extents zooms end in zoom_to_rectangle; the stepped zooms hold the surface centre
 * or the pointer's drawing position.
 */
#include "render/view.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <vector>

#include "model/geometry/view_transform.h"
#include "model/state/services.h"
#include "model/state/state.h"
#include "model/store/object_store.h"

namespace zk {

ViewState view_state;

namespace {

SurfaceSize surface() {
    return services.surface_size ? services.surface_size() : SurfaceSize{};
}

void show_first_named_view() { call_hook(services.show_first_named_view); }

// A static inside the function is built on first use, so a keeper can be added during another
// file's static initialisation.
std::vector<ViewChangeKeeper>& view_change_keepers() {
    static std::vector<ViewChangeKeeper> keepers;
    return keepers;
}

// What a zoom must carry over to the new view: the working values of their
// holders, taken before the view changes and written back after it, over
// whatever a redraw left in them, and the point buffer, converted to stay at
// its drawing position.
struct KeptConstruction {
    // Made by the keepers before the change; each writes back what its keeper took.
    std::vector<std::function<void()>> restorers;
    // In drawing units, so the points do not depend on the zoom or origin.
    std::vector<TPointD> buffer;
};

// Call it while the old view is still set: view_to_drawing reads the current zoom and origin, and
// after a change the pixels would convert to wrong positions.
KeptConstruction keep_construction() {
    KeptConstruction k;
    for (const ViewChangeKeeper& keeper : view_change_keepers())
        if (keeper) k.restorers.push_back(keeper());
    int n = std::min<int>(store.point_count, int(store.point_buffer_x.size()));
    k.buffer.resize(size_t(n));
    for (int i = 0; i < n; ++i)
        k.buffer[size_t(i)] = view_to_drawing({store.point_buffer_x[size_t(i)], store.point_buffer_y[size_t(i)]});
    return k;
}

// Call it after the new view is set and the redraw has run. A redraw can overwrite the buffer: a
// flowing text with a gradient puts three of its box corners there.
void restore_construction(const KeptConstruction& k) {
    for (const std::function<void()>& restore : k.restorers)
        if (restore) restore();
    size_t n = std::min(k.buffer.size(), store.point_buffer_x.size());
    for (size_t i = 0; i < n; ++i) {
        TPointD p = drawing_to_view(k.buffer[i]);
        store.point_buffer_x[i] = p.x;
        store.point_buffer_y[i] = p.y;
    }
}

// The last point and the grips are held as drawing units divided by the zoom.
void rescale_held_points(double ratio) {
    // The ratio is old zoom over new. A point at drawing position 100 is held as 50 at zoom 2;
    // going to zoom 1 the ratio is 2 and it becomes 100.
    state.tool.last_point.x *= ratio;
    state.tool.last_point.y *= ratio;
    if (state.selection.grip_edit_active == 1) rescale_grip_points(float(ratio));
}

// ---- the simple extents used while no selection-based extents are installed

void widen(double box[4], double x, double y) {
    // The box is ordered least x, least y, greatest x, greatest y.
    box[0] = std::min(box[0], x);
    box[1] = std::min(box[1], y);
    box[2] = std::max(box[2], x);
    box[3] = std::max(box[3], y);
}

// Null when record_at gives none or, if so asked, when the object lies on another layer; callers
// skip the object then.
template <class T>
T* live_record(int32_t p, bool current_layer_only) {
    T* r = record_at<T>(p);
    if (r && current_layer_only && r->layer != state.layers.current_layer) return nullptr;
    return r;
}

// Starts with an inverted box, so the first point sets both sides. If no object adds a point the
// box stays inverted and the result is false.
bool stored_geometry_box(bool current_layer_only, double box[4]) {
    box[0] = box[1] = 1e9;
    box[2] = box[3] = -1e9;
    // Object positions count from 1, so object_count itself is included.
    for (int32_t p = 1; p <= store.object_count; ++p) {
        if (!is_object_live(p)) continue;
        TObjectKind k = get_object_kind(p);
        if (is_line_kind(k)) {
            if (auto* r = live_record<TLineData>(p, current_layer_only)) {
                widen(box, r->x1, r->y1);
                widen(box, r->x2, r->y2);
            }
        } else if (k == kind_arc) {
            if (auto* r = live_record<tbogendaten>(p, current_layer_only)) {
                // The larger radius is used in both directions, so the box holds the whole ellipse
                // at any rotation, even where the arc covers a part of it. The absolute value
                // keeps a negative radius from turning the box inside out.
                double m = std::max(std::fabs(r->radius_x), std::fabs(r->radius_y));
                widen(box, r->centre_x - m, r->centre_y - m);
                widen(box, r->centre_x + m, r->centre_y + m);
            }
        } else if (is_polygon_record_kind(k)) {
            if (auto* r = live_record<Tpolygondaten>(p, current_layer_only)) {
                // Bounded by both arrays as well as the count, so a count larger than the stored
                // points reads nothing past their end.
                size_t n = std::min({size_t(r->count), r->x.size(), r->y.size()});
                for (size_t i = 0; i < n; ++i) widen(box, r->x[i], r->y[i]);
            }
        } else if (k == kind_bezier) {
            if (auto* r = live_record<Tbezierdaten>(p, current_layer_only))
                for (const TPointD& q : r->p) widen(box, q.x, q.y);
        } else if (k == kind_dimension) {
            if (auto* r = live_record<tmessdaten>(p, current_layer_only)) {
                widen(box, r->p1.x, r->p1.y);
                widen(box, r->p2.x, r->p2.y);
                widen(box, r->p3.x, r->p3.y);
            }
        } else if (k == kind_text) {
            // Counts with its anchor point alone; the width and height of the lettering are not
            // measured.
            if (auto* r = live_record<Ttextdaten>(p, current_layer_only)) widen(box, r->x, r->y);
        } else if (k == kind_flowing_text) {
            if (auto* r = live_record<Tfliestextdaten>(p, current_layer_only)) widen(box, r->x, r->y);
        } else if (k == kind_bitmap) {
            if (auto* r = live_record<TBitmapData>(p, current_layer_only)) {
                widen(box, r->corner_a.x, r->corner_a.y);
                widen(box, r->corner_b.x, r->corner_b.y);
                widen(box, r->corner_c.x, r->corner_c.y);
                // The fourth corner is not stored but follows from the parallelogram: with a (0,
                // 0), b (10, 2) and c (-1, 5) it is (9, 7).
                widen(box, r->corner_b.x + r->corner_c.x - r->corner_a.x,
                      r->corner_b.y + r->corner_c.y - r->corner_a.y);
            }
        } else if (k == kind_metafile) {
            if (auto* r = live_record<TMetafileData>(p, current_layer_only)) {
                widen(box, r->corner_a.x, r->corner_a.y);
                widen(box, r->corner_b.x, r->corner_b.y);
                widen(box, r->corner_c.x, r->corner_c.y);
                widen(box, r->corner_b.x + r->corner_c.x - r->corner_a.x,
                      r->corner_b.y + r->corner_c.y - r->corner_a.y);
            }
        }
    }
    // A single point gives a box without width or height, which still counts as found.
    return box[0] <= box[2] && box[1] <= box[3];
}

}  // namespace

void add_view_change_keeper(ViewChangeKeeper keeper) { view_change_keepers().push_back(std::move(keeper)); }

TPointD view_to_drawing(TPointD pixel) { return current_view().drawing(pixel); }

TPointD drawing_to_view(TPointD drawing) { return current_view().pixel(drawing); }

// Keeps the whole drawing space, measured in view pixels, within max_drawing_space_pixels. Each
// step can only raise the factor, so the height step never breaks the width's limit.
void apply_zoom_in_limit() {
    if (state.view.drawing_space_width / state.view.zoom_factor > max_drawing_space_pixels)
        state.view.zoom_factor = state.view.drawing_space_width / max_drawing_space_pixels;
    if (state.view.drawing_space_height / state.view.zoom_factor > max_drawing_space_pixels)
        state.view.zoom_factor = state.view.drawing_space_height / max_drawing_space_pixels;
}

// Keeps the drawing space at least as large as the surface. A space 8000 units wide on 1000 pixels
// allows a factor of up to 8. Each step can only lower the factor, so both limits hold at the end;
// a side of no size sets none.
void apply_zoom_out_limit() {
    SurfaceSize s = surface();
    if (s.width > 0 && state.view.drawing_space_width / state.view.zoom_factor < s.width)
        state.view.zoom_factor = double(state.view.drawing_space_width) / s.width;
    if (s.height > 0 && state.view.drawing_space_height / state.view.zoom_factor < s.height)
        state.view.zoom_factor = double(state.view.drawing_space_height) / s.height;
}

void rescale_grip_points(float ratio) {
    int32_t n = std::clamp<int32_t>(state.selection.grip_count, 0, int32_t(state.selection.grip_points.size()));
    for (int32_t i = 0; i < n; ++i) {
        state.selection.grip_points[size_t(i)].x *= ratio;
        state.selection.grip_points[size_t(i)].y *= ratio;
    }
}

// The flag stays raised while both hooks run, so code they call can tell this update from a user's
// scrolling. Suppressing the redraw does not suppress the bars.
void sync_scroll_bars() {
    view_state.scroll_bars_syncing = 1;
    SurfaceSize s = surface();
    auto bar = [](int32_t extent_px, double origin) {
        ScrollBarSetting b;
        // Bar values are in drawing units: 800 pixels at zoom 2 give a page of 1600, a large step
        // of 400 and a small step of 400 / 8 + 1 = 51. The added 1 keeps the small step from
        // reaching zero.
        b.page_size = round_i32(extent_px * state.view.zoom_factor);
        b.large_step = round_i32(b.page_size / 4.0);
        b.small_step = round_i32(b.large_step / 8.0 + 1);
        b.position = round_i32(origin);
        return b;
    };
    call_hook(services.set_scroll_bars, bar(s.width, state.view.view_origin.x), bar(s.height, state.view.view_origin.y));
    if (!state.view.redraw_suppressed) call_hook(services.redraw);
    view_state.scroll_bars_syncing = 0;
}

// The zoom stays the same, so the held points need no rescaling; the buffer's pixels do change and
// are converted again. The origin is taken as given, without bounds.
void move_view_origin(double x, double y, const std::function<void()>& redraw) {
    KeptConstruction kept = keep_construction();
    state.view.view_origin.x = x;
    state.view.view_origin.y = y;
    if (redraw) redraw();
    restore_construction(kept);
}

// Needs the final zoom factor to be set, since the visible extent is computed from it.
void zentriere(double x, double y) {
    SurfaceSize s = surface();
    // The upper bound is applied last and wins. If 800 pixels at zoom 2 show 1600 units of a space
    // of 1000, the bound is -600 and the origin becomes -600, not 0.
    auto centred = [](double c, int32_t extent_px, int32_t space) {
        int32_t o = round_i32(c - extent_px / 2.0 * state.view.zoom_factor);
        if (o < 0) o = 0;
        int32_t hi = round_i32(space - extent_px * state.view.zoom_factor);
        if (o > hi) o = hi;
        return o;
    };
    state.view.view_origin.x = centred(x, s.width, state.view.drawing_space_width);
    state.view.view_origin.y = centred(y, s.height, state.view.drawing_space_height);
    sync_scroll_bars();
}

// Takes the corners in drawing units and in any order. A rectangle with a side of 2 units or less,
// or a surface without size, leaves zoom and origin alone, but the bars are still synchronised.
void zoom_to_rectangle(double x1, double y1, double x2, double y2) {
    KeptConstruction kept = keep_construction();
    float z0 = float(state.view.zoom_factor);
    SurfaceSize s = surface();
    if (std::fabs(x2 - x1) > 2 && std::fabs(y2 - y1) > 2 && s.width > 0 && s.height > 0) {
        if (x1 > x2) std::swap(x1, x2);
        if (y1 > y2) std::swap(y1, y2);
        double w = x2 - x1, h = y2 - y1;
        double fx = w / s.width, fy = h / s.height;
        // The larger factor fits both sides. A rectangle of 1000 by 200 on 500 by 400 pixels gives
        // factors 2 and 0.5; at 2 its height takes 100 pixels, so the origin lies 150 pixels, or
        // 300 units, before y1.
        if (fx >= fy) {
            state.view.zoom_factor = fx;
            apply_zoom_in_limit();
            // Read again because the limit may have raised the factor.
            double z = state.view.zoom_factor;
            state.view.view_origin.x = round_i32(x1);
            state.view.view_origin.y = round_i32(y1 - (s.height - h / z) / 2 * z);
        } else {
            state.view.zoom_factor = fy;
            apply_zoom_in_limit();
            double z = state.view.zoom_factor;
            state.view.view_origin.x = round_i32(x1 - (s.width - w / z) / 2 * z);
            state.view.view_origin.y = round_i32(y1);
        }
    }
    float r = float(double(z0) / state.view.zoom_factor);
    rescale_held_points(r);
    sync_scroll_bars();
    restore_construction(kept);
    show_first_named_view();
}

void zoom_to_sheet() {
    zoom_to_rectangle(state.sheet.sheet_origin_x - 15.0, state.sheet.sheet_origin_y - 10.0,
                      double(state.sheet.sheet_origin_x) + state.sheet.sheet_width + 15.0,
                      double(state.sheet.sheet_origin_y) + state.sheet.sheet_height + 10.0);
}

void zoom_to_extents(bool current_layer_only) {
    if (store.object_count == 0) return;
    KeptConstruction kept = keep_construction();
    // The extents hook may change these selection fields while it gathers the box, so they are
    // taken first.
    uint8_t grip_edit_active = state.selection.grip_edit_active;
    uint8_t grip_marks_shown = state.selection.grip_marks_shown;
    int32_t grip_count = state.selection.grip_count;
    int32_t first_picked_pos = state.selection.first_picked_pos;

    double box[4] = {1e9, 1e9, -1e9, -1e9};
    bool found = services.zoom_extents_box ? services.zoom_extents_box(current_layer_only, grip_marks_shown == 0, box)
                                           : stored_geometry_box(current_layer_only, box);
    // A selection of objects that add nothing to the extents (single-line
    // texts) leaves the box empty; the sheet is shown then, not a rectangle
    // of two billion units.
    if (!found || box[0] > box[2] || box[1] > box[3]) {
        box[0] = state.sheet.sheet_origin_x;
        box[1] = state.sheet.sheet_origin_y;
        box[2] = double(state.sheet.sheet_origin_x) + state.sheet.sheet_width;
        box[3] = double(state.sheet.sheet_origin_y) + state.sheet.sheet_height;
    }
    if (grip_marks_shown == 0) call_hook(services.selection_commands_enabled, state.selection.something_selected != 0);

    // Put back before the zoom, because rescale_held_points reads grip_edit_active and grip_count
    // there.
    state.selection.grip_edit_active = grip_edit_active;
    state.selection.grip_marks_shown = grip_marks_shown;
    state.selection.grip_count = grip_count;
    state.selection.first_picked_pos = first_picked_pos;
    // The margin also lets a single point be zoomed to: its box becomes 20 units wide and high,
    // above the 2 units zoom_to_rectangle asks for.
    zoom_to_rectangle(box[0] - 10, box[1] - 10, box[2] + 10, box[3] + 10);
    // zoom_to_rectangle restores what it found after the extents hook ran; this puts back the
    // values from before the hook.
    restore_construction(kept);
}

void zoom_in_centred() {
    KeptConstruction kept = keep_construction();
    SurfaceSize s = surface();
    // The centre in drawing units, taken before the factor changes.
    double cx = s.width / 2.0 * state.view.zoom_factor + state.view.view_origin.x;
    double cy = s.height / 2.0 * state.view.zoom_factor + state.view.view_origin.y;
    state.view.previous_zoom = state.view.zoom_factor;
    float z0 = float(state.view.zoom_factor);
    state.view.zoom_factor = z0 / zoom_step_factor;
    show_first_named_view();
    apply_zoom_in_limit();
    // Computed after the limit, so the points follow the zoom that really took place and not the
    // full step.
    float r = float(double(z0) / state.view.zoom_factor);
    rescale_held_points(r);
    state.view.last_mouse_pos.x = round_i32(state.view.last_mouse_pos.x * double(r));
    state.view.last_mouse_pos.y = round_i32(state.view.last_mouse_pos.y * double(r));
    zentriere(cx, cy);
    restore_construction(kept);
}

void zoom_out_centred() {
    KeptConstruction kept = keep_construction();
    SurfaceSize s = surface();
    double cx = s.width / 2.0 * state.view.zoom_factor + state.view.view_origin.x;
    double cy = s.height / 2.0 * state.view.zoom_factor + state.view.view_origin.y;
    state.view.previous_zoom = state.view.zoom_factor;
    double z0 = state.view.zoom_factor;
    state.view.zoom_factor = z0 * zoom_step_factor;
    show_first_named_view();
    // At the limit this yields the same quotient again while the surface keeps its size, so the
    // exact comparison with previous_zoom below detects that nothing changed.
    apply_zoom_out_limit();
    double r = z0 / state.view.zoom_factor;
    rescale_held_points(r);
    state.view.last_mouse_pos.x = round_i32(state.view.last_mouse_pos.x * r);
    state.view.last_mouse_pos.y = round_i32(state.view.last_mouse_pos.y * r);
    state.view.partial_redraw_pending = 0;
    // At the zoom-out limit nothing changes and nothing is redrawn.
    if (state.view.zoom_factor != state.view.previous_zoom) zentriere(cx, cy);
    restore_construction(kept);
}

namespace {

// The drawing position under the pointer; the pointer's surface position is
// remembered in last_mouse_pos.
TPointD drawing_under_pointer() {
    // Without a pointer position from the hook, the last remembered one serves. Call this before
    // the zoom changes, as the conversion uses the current view.
    int32_t x = 0, y = 0;
    if (services.pointer_surface_pos && services.pointer_surface_pos(x, y)) state.view.last_mouse_pos = {x, y};
    return view_to_drawing({double(state.view.last_mouse_pos.x), double(state.view.last_mouse_pos.y)});
}

// The pointer is not moved on this platform, so a zoom at the pointer keeps
// the drawing position m under it, to the pixel: the origin takes whatever
// fraction of a unit that needs. Kept inside the drawing space as zentriere
// keeps it; then the scroll bars follow and the surface is redrawn.
void keep_under_pointer(TPointD m) {
    const SurfaceSize s = surface();
    const double z = state.view.zoom_factor;
    const auto placed = [z](double at, int32_t pointer_px, int32_t extent_px, int32_t space) {
        // For position 500 under pixel 100 at a new zoom of 2 the origin is 300, since 300 + 100 ×
        // 2 = 500. Where a bound takes effect, the position moves away from the pointer.
        double o = at - pointer_px * z;
        if (o < 0) o = 0;
        const double hi = space - extent_px * z;
        if (o > hi) o = hi;
        return o;
    };
    state.view.view_origin = {placed(m.x, state.view.last_mouse_pos.x, s.width, state.view.drawing_space_width),
                              placed(m.y, state.view.last_mouse_pos.y, s.height, state.view.drawing_space_height)};
    sync_scroll_bars();
}

}  // namespace

void zoom_in_at_cursor(double factor) {
    // Written as a negation so that NaN is refused along with zero and negative factors.
    if (!(factor > 0)) return;
    TPointD m = drawing_under_pointer();
    KeptConstruction kept = keep_construction();
    state.view.previous_zoom = state.view.zoom_factor;
    float z0 = float(state.view.zoom_factor);
    state.view.zoom_factor = z0 / factor;
    show_first_named_view();
    apply_zoom_in_limit();
    // Unlike the centred zooms, last_mouse_pos is not scaled: it is the pointer's pixel, and
    // keep_under_pointer needs it unchanged.
    rescale_held_points(float(double(z0) / state.view.zoom_factor));
    state.view.partial_redraw_pending = 0;
    keep_under_pointer(m);
    restore_construction(kept);
}

void zoom_out_at_cursor(double factor) {
    if (!(factor > 0)) return;
    TPointD m = drawing_under_pointer();
    KeptConstruction kept = keep_construction();
    state.view.previous_zoom = state.view.zoom_factor;
    double z0 = state.view.zoom_factor;
    state.view.zoom_factor = z0 * factor;
    show_first_named_view();
    apply_zoom_out_limit();
    rescale_held_points(z0 / state.view.zoom_factor);
    state.view.partial_redraw_pending = 0;
    // When the limit leaves the factor as it was, the origin, the bars and the surface are left
    // alone; the kept construction is still written back.
    if (state.view.zoom_factor != state.view.previous_zoom) keep_under_pointer(m);
    restore_construction(kept);
}

}  // namespace zk
