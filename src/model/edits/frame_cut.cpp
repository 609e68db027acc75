#include "model/edits/frame_cut.h"

#include <algorithm>
#include <cmath>
#include <span>
#include <utility>

#include "model/edits/copy_edits.h"
#include "model/edits/creators.h"
#include "model/edits/edit_scope.h"
#include "model/geometry/clipping.h"
#include "model/geometry/curves.h"
#include "model/geometry/hit_tests.h"
#include "model/selection/closed_objects.h"
#include "model/selection/picking.h"
#include "model/selection/selection.h"
#include "model/state/state.h"
#include "model/store/accessors.h"
#include "model/store/attributes.h"
#include "model/store/object_store.h"

namespace zk {

namespace {

struct Rect {
    double min_x, min_y, max_x, max_y;
    bool contains(double x, double y) const { return min_x <= x && x <= max_x && min_y <= y && y <= max_y; }
};

// The regions around the frame reach this far, so that a cut keeps what lies
// beyond the drawing space.
constexpr double far_away = 1e300;

using Piece = std::vector<TPointD>;
using Pieces = std::vector<Piece>;

bool is_clip_kind(TObjectKind k) {
    return k == kind_line || k == kind_arc || k == kind_polygon || k == kind_bezier || k == kind_spline;
}
bool is_whole_kind(TObjectKind k) {
    return k == kind_bitmap || k == kind_metafile || k == kind_dimension || k == kind_text || k == kind_flowing_text;
}

bool in_any(std::span<const Rect> rects, double x, double y) {
    return std::any_of(rects.begin(), rects.end(), [x, y](const Rect& r) { return r.contains(x, y); });
}

// The runs of an open path inside r. A part whose midpoint lies in one of the
// `taken` rectangles lies on an edge shared with them and was given to that
// rectangle's pieces already.
void clip_path(const double* xs, const double* ys, int n, const Rect& r, std::span<const Rect> taken, bool ring,
               Pieces& out) {
    out.clear();
    Piece run;
    auto flush = [&] {
        if (run.size() >= 2) out.push_back(std::move(run));
        run.clear();
    };
    for (int i = 0; i + 1 < n; ++i) {
        double ax = xs[i], ay = ys[i], bx = xs[i + 1], by = ys[i + 1];
        if (!clip_segment_to_rect(ax, ay, r.min_x, r.min_y, r.max_x, r.max_y, bx, by)) continue;
        if (ax == bx && ay == by) continue;
        if (in_any(taken, (ax + bx) / 2, (ay + by) / 2)) continue;
        // Points inside come out of the clip unchanged, so a run goes on
        // exactly where the part before it ended.
        if (!run.empty() && run.back().x == ax && run.back().y == ay) {
            run.push_back({bx, by});
        } else {
            flush();
            run.push_back({ax, ay});
            run.push_back({bx, by});
        }
    }
    flush();
    if (ring && out.size() >= 2 && out.front().front() == TPointD{xs[0], ys[0]} &&
        out.back().back() == TPointD{xs[n - 1], ys[n - 1]}) {
        Piece joined = std::move(out.back());
        out.pop_back();
        Piece& head = out.front();
        const size_t skip = joined.back() == head.front() ? 1 : 0;
        joined.insert(joined.end(), head.begin() + ptrdiff_t(skip), head.end());
        head = std::move(joined);
    }
}

// The part of a closed area inside r; a part without area is none.
void clip_area(const std::vector<double>& xs, const std::vector<double>& ys, const Rect& r, Pieces& out) {
    out.clear();
    Piece v = clip_polygon_to_rect(xs.data(), ys.data(), int(xs.size()), r.min_x, r.min_y, r.max_x, r.max_y);
    if (v.size() < 3) return;
    double lo_x = v[0].x, hi_x = v[0].x, lo_y = v[0].y, hi_y = v[0].y, twice_area = 0;
    for (size_t i = 0; i < v.size(); ++i) {
        const TPointD& a = v[i];
        const TPointD& b = v[(i + 1) % v.size()];
        lo_x = std::min(lo_x, a.x);
        hi_x = std::max(hi_x, a.x);
        lo_y = std::min(lo_y, a.y);
        hi_y = std::max(hi_y, a.y);
        twice_area += a.x * b.y - b.x * a.y;
    }
    const double w = hi_x - lo_x, h = hi_y - lo_y;
    if (w == 0 || h == 0 || std::fabs(twice_area) <= 1e-9 * w * h) return;
    out.push_back(std::move(v));
}

// The outline of a shape in drawing units, as it is drawn.
struct Outline {
    std::vector<double> xs, ys;
    bool filled = false;  // a closed area, its first point repeated at the end
    bool ring = false;    // an open path that ends where it starts
};

// Curves are cut point for point.
CurveSteps full_resolution_steps() {
    CurveSteps rule;
    rule.full_resolution = true;
    return rule;
}

bool load_outline(int32_t p, Outline& o) {
    o.xs.clear();
    o.ys.clear();
    o.ring = false;
    o.filled = get_object_line_style(p) < 0;
    auto add = [&o](double x, double y) {
        o.xs.push_back(x);
        o.ys.push_back(y);
    };
    auto add_curve = [&add] {
        for (int32_t i = 1; i <= state.curve.curve_point_count; ++i)
            add(state.curve.curve_points_x[size_t(i)], state.curve.curve_points_y[size_t(i)]);
    };
    bool full_arc = false;
    switch (get_object_kind(p)) {
        case kind_polygon: {
            const int n = load_polygon_to_point_buffer(p);
            for (int i = 0; i < n; ++i) add(store.point_buffer_x[size_t(i)], store.point_buffer_y[size_t(i)]);
            break;
        }
        case kind_spline: {
            if (compute_spline_curve_points(p, full_resolution_steps())) add_curve();
            break;
        }
        case kind_bezier: {
            TPointD c[4];
            if (!get_bezier_points(p, c[0], c[1], c[2], c[3])) break;
            if (compute_bezier_curve_points(c, get_object_line_style(p), full_resolution_steps())) add_curve();
            break;
        }
        case kind_arc: {
            double cx, cy, rx, ry;
            float start, end, rotation;
            if (!get_arc_geometry(p, cx, cy, rx, ry, start, end, rotation)) break;
            double x, y;
            // Every 5 degrees from the start, then the end.
            ellipse_point(cx, cy, rx, ry, rotation, start, x, y);
            add(x, y);
            for (double a = double(start) + 5; a < end; a += 5) {
                ellipse_point(cx, cy, rx, ry, rotation, a, x, y);
                add(x, y);
            }
            ellipse_point(cx, cy, rx, ry, rotation, end, x, y);
            add(x, y);
            full_arc = end - start >= 360;
            break;
        }
        default: break;
    }
    if (o.xs.size() < 2) return false;
    const bool closes = o.xs.front() == o.xs.back() && o.ys.front() == o.ys.back();
    if (o.filled) {
        if (!closes) add(o.xs.front(), o.ys.front());
    } else {
        o.ring = closes || full_arc;
    }
    return true;
}

// A box around the whole outline from the stored values alone, so that
// shapes far from the frame need no outline: curves stay within their control
// points, an arc within the circle of its larger radius. False when the
// position gives none.
bool stored_bounds(int32_t p, Rect& box) {
    box = {far_away, far_away, -far_away, -far_away};
    auto add = [&box](double x, double y) {
        box.min_x = std::min(box.min_x, x);
        box.min_y = std::min(box.min_y, y);
        box.max_x = std::max(box.max_x, x);
        box.max_y = std::max(box.max_y, y);
    };
    switch (get_object_kind(p)) {
        case kind_polygon:
        case kind_spline:
            if (const Tpolygondaten* r = record_at<Tpolygondaten>(p)) {
                const size_t n = std::min({size_t(r->count), r->x.size(), r->y.size()});
                for (size_t i = 0; i < n; ++i) add(r->x[i], r->y[i]);
            }
            break;
        case kind_bezier:
            if (const Tbezierdaten* r = record_at<Tbezierdaten>(p))
                for (const TPointD& q : r->p) add(q.x, q.y);
            break;
        case kind_arc:
            if (const tbogendaten* r = record_at<tbogendaten>(p)) {
                const double radius = std::max(std::fabs(r->radius_x), std::fabs(r->radius_y));
                add(r->centre_x - radius, r->centre_y - radius);
                add(r->centre_x + radius, r->centre_y + radius);
            }
            break;
        default: break;
    }
    return box.min_x <= box.max_x;
}

bool boxes_meet(const Rect& a, const Rect& b) {
    return a.min_x <= b.max_x && b.min_x <= a.max_x && a.min_y <= b.max_y && b.min_y <= a.max_y;
}

void clip_outline(const Outline& o, const Rect& r, std::span<const Rect> taken, Pieces& out) {
    if (o.filled)
        clip_area(o.xs, o.ys, r, out);
    else
        clip_path(o.xs.data(), o.ys.data(), int(o.xs.size()), r, taken, o.ring, out);
}

// A piece becomes a polygon; a filled one repeats its first point at the end.
bool piece_fits(const Piece& piece) { return piece.size() + 1 <= size_t(point_buffer_capacity); }

template <class Shape>
void take_shape_attributes(const Shape& s, Tpolygondaten& d, bool filled) {
    d.colour = s.colour;
    d.line_style = s.line_style;
    d.pen = s.pen;
    d.sub_layer = s.sub_layer;
    d.layer = s.layer;
    d.transparency = s.transparency;
    if (filled) {
        d.hatch_name = s.hatch_name;
        d.border = s.border;
        d.border_colour = s.border_colour;
        d.texture = s.texture;
        d.texture_percent = s.texture_percent;
    }
}

int32_t make_polygon_piece(int32_t source, const Piece& piece, bool filled) {
    if (!piece_fits(piece)) return 0;
    Tpolygondaten record;
    switch (get_object_kind(source)) {
        case kind_arc:
            if (const tbogendaten* s = record_at<tbogendaten>(source)) take_shape_attributes(*s, record, filled);
            break;
        case kind_bezier:
            if (const Tbezierdaten* s = record_at<Tbezierdaten>(source)) take_shape_attributes(*s, record, filled);
            break;
        default:
            if (const Tpolygondaten* s = record_at<Tpolygondaten>(source)) take_shape_attributes(*s, record, filled);
            break;
    }
    const size_t n = piece.size() + (filled ? 1 : 0);
    record.x.assign(n + 1, 0.0);
    record.y.assign(n + 1, 0.0);
    record.point_bytes.assign(n + 1, 0);
    for (size_t i = 0; i < piece.size(); ++i) {
        record.x[i] = piece[i].x;
        record.y[i] = piece[i].y;
    }
    if (filled) {
        record.x[n - 1] = piece[0].x;
        record.y[n - 1] = piece[0].y;
    }
    record.count = uint16_t(n);
    const int32_t slot = find_free_slot(store.polygon_records, 1);
    const int32_t q = insert_position(kind_polygon);
    store.polygon_records.emplace(slot) = std::move(record);
    store.object_record_index[size_t(q)] = slot;
    return q;
}

int32_t make_line_piece(int32_t source, double x1, double y1, double x2, double y2) {
    const int32_t q = append_object_copy(source);
    if (q != 0) set_line_points(q, x1, y1, x2, y2);
    return q;
}

void adopt(int32_t q, bool select) {
    stamp_new_object(q);
    if (select) set_object_selected(q, 1);
}

enum class FramePart : uint8_t { none, whole, cut };

struct Cutter {
    Outline outline;
    Pieces pieces;

    // What the frame does to a clip kind: nothing (outside, or a touch),
    // contains it whole, or cuts it. For shapes the outline stays loaded.
    FramePart part(int32_t p, const Rect& frame) {
        if (get_object_kind(p) == kind_line) {
            double x1, y1, x2, y2;
            if (!get_line_points(p, x1, y1, x2, y2)) return FramePart::none;
            if (frame.contains(x1, y1) && frame.contains(x2, y2)) return FramePart::whole;
            if (!clip_segment_to_rect(x1, y1, frame.min_x, frame.min_y, frame.max_x, frame.max_y, x2, y2) ||
                (x1 == x2 && y1 == y2))
                return FramePart::none;
            return FramePart::cut;
        }
        Rect box;
        if (!stored_bounds(p, box) || !boxes_meet(box, frame) || !load_outline(p, outline)) return FramePart::none;
        bool inside = true;
        for (size_t i = 0; i < outline.xs.size() && inside; ++i) inside = frame.contains(outline.xs[i], outline.ys[i]);
        if (inside) return FramePart::whole;
        clip_outline(outline, frame, {}, pieces);
        return pieces.empty() ? FramePart::none : FramePart::cut;
    }

    // Whether every piece in every one of the rectangles can be stored; only
    // outlines near the point buffer's size can fail. The outline is loaded.
    bool pieces_fit(std::span<const Rect> rects) {
        if (outline.xs.size() * 2 + 8 < size_t(point_buffer_capacity)) return true;
        for (const Rect& r : rects) {
            clip_outline(outline, r, {}, pieces);
            if (!std::all_of(pieces.begin(), pieces.end(), piece_fits)) return false;
        }
        return true;
    }

    // The pieces of a clip kind in r, appended, stamped and selected when
    // asked; how many were made.
    int32_t add_pieces(int32_t p, const Rect& r, std::span<const Rect> taken, bool select) {
        int32_t made = 0;
        if (get_object_kind(p) == kind_line) {
            double x1, y1, x2, y2;
            if (!get_line_points(p, x1, y1, x2, y2)) return 0;
            if (!clip_segment_to_rect(x1, y1, r.min_x, r.min_y, r.max_x, r.max_y, x2, y2)) return 0;
            if ((x1 == x2 && y1 == y2) || in_any(taken, (x1 + x2) / 2, (y1 + y2) / 2)) return 0;
            if (const int32_t q = make_line_piece(p, x1, y1, x2, y2)) {
                adopt(q, select);
                ++made;
            }
            return made;
        }
        if (!load_outline(p, outline)) return 0;
        clip_outline(outline, r, taken, pieces);
        for (const Piece& piece : pieces) {
            if (const int32_t q = make_polygon_piece(p, piece, outline.filled)) {
                adopt(q, select);
                ++made;
            }
        }
        return made;
    }
};

bool finite_frame(double x1, double y1, double x2, double y2) {
    return std::isfinite(x1) && std::isfinite(y1) && std::isfinite(x2) && std::isfinite(y2);
}

Rect frame_rect(double x1, double y1, double x2, double y2) {
    return {std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2)};
}

// The depth walk of the window edits: a live group start lowers it, a live
// group end raises it, before the position is examined.
void step_group_depth(int32_t p, int32_t& depth) {
    const TObjectKind k = get_object_kind(p);
    if (k == kind_group_start && is_object_live(p))
        --depth;
    else if (k == kind_group_end && is_object_live(p))
        ++depth;
}

void recount_selection() {
    state.selection.something_selected = 0;
    for (int32_t p = 1; p <= store.object_count; ++p)
        if (is_object_selected(p)) {
            state.selection.something_selected = 1;
            return;
        }
}

void remove_at_current_step(int32_t p) {
    set_object_prev_step(p, get_object_step(p));
    set_object_step(p, int8_t(-store.undo_step_current));
}

}  // namespace

std::vector<std::vector<TPointD>> clip_open_path_to_rect(const double* xs, const double* ys, int n, double xmin,
                                                         double ymin, double xmax, double ymax, bool ring) {
    Pieces out;
    if (n >= 2) clip_path(xs, ys, n, Rect{xmin, ymin, xmax, ymax}, {}, ring, out);
    return out;
}

void copy_inside_frame(double x1, double y1, double x2, double y2) {
    if (!finite_frame(x1, y1, x2, y2)) return;
    const Rect frame = frame_rect(x1, y1, x2, y2);
    EditScope scope(EditKind::new_objects);
    // The frame finds its objects itself; what is kept selected of closed
    // objects goes as every other command's scope lets go of it.
    release_closed_to_edits();
    save_selection();
    const int32_t count = store.object_count;
    // The frame finds its objects itself: nothing closed, nor any of a
    // closed group, is copied (onto its closed layer).
    const std::vector<uint8_t> closed = closed_positions(Closed::protected_or_hidden);
    Cutter cutter;
    int32_t made = 0;
    int32_t depth = 0;
    for (int32_t i = 1; i <= count; ++i) {
        set_object_mark(i, 0);
        step_group_depth(i, depth);
        if (!is_object_pickable(i, depth) || (!closed.empty() && closed[size_t(i)])) continue;
        const TObjectKind k = get_object_kind(i);
        if (is_clip_kind(k)) {
            switch (cutter.part(i, frame)) {
                case FramePart::whole:
                    if (const int32_t q = append_object_copy(i)) {
                        adopt(q, true);
                        ++made;
                    }
                    break;
                case FramePart::cut: made += cutter.add_pieces(i, frame, {}, true); break;
                case FramePart::none: break;
            }
        } else if (is_whole_kind(k) && is_object_selected(i)) {
            if (const int32_t q = append_object_copy(i)) {
                adopt(q, true);
                ++made;
            }
        }
        set_object_selected(i, 0);
    }
    if (made == 0) {
        restore_selection();
        scope.abandon();
        recount_selection();
        return;
    }
    recount_selection();
}

void cut_inside_frame(double x1, double y1, double x2, double y2) {
    if (!finite_frame(x1, y1, x2, y2)) return;
    const Rect frame = frame_rect(x1, y1, x2, y2);
    // Below, above, right and left of the frame; each later one leaves out
    // what lies on an edge it shares with the frame or an earlier one.
    const Rect around[4] = {{frame.min_x, frame.max_y, frame.max_x, far_away},
                            {frame.min_x, -far_away, frame.max_x, frame.min_y},
                            {frame.max_x, -far_away, far_away, far_away},
                            {-far_away, -far_away, frame.min_x, far_away}};
    const Rect all[5] = {frame, around[0], around[1], around[2], around[3]};

    EditScope scope(EditKind::new_objects);
    // As for the copy: a kept selection of closed objects goes.
    release_closed_to_edits();
    const int32_t count = store.object_count;
    // Nothing closed, nor any of a closed group, is cut or taken out.
    const std::vector<uint8_t> closed = closed_positions(Closed::protected_or_hidden);
    enum : uint8_t { untouched, contained, cut, selected_whole };
    std::vector<uint8_t> role(size_t(count) + 1, untouched);
    Cutter cutter;
    int32_t depth = 0;
    for (int32_t i = 1; i <= count; ++i) {
        set_object_mark(i, 0);
        step_group_depth(i, depth);
        if (!is_object_pickable(i, depth) || (!closed.empty() && closed[size_t(i)])) continue;
        const TObjectKind k = get_object_kind(i);
        if (is_clip_kind(k)) {
            const FramePart part = cutter.part(i, frame);
            if (part == FramePart::whole) role[size_t(i)] = contained;
            // An object whose pieces could not all be stored stays whole.
            if (part == FramePart::cut && (k == kind_line || cutter.pieces_fit(all))) role[size_t(i)] = cut;
        } else if (is_whole_kind(k) && is_object_selected(i)) {
            role[size_t(i)] = selected_whole;
        }
    }

    int32_t made = 0;
    for (int pass = 0; pass < 4; ++pass) {
        const std::span<const Rect> taken(all, size_t(pass) + 1);
        for (int32_t i = 1; i <= count; ++i)
            if (role[size_t(i)] == cut) made += cutter.add_pieces(i, around[pass], taken, false);
    }
    for (int32_t i = 1; i <= count; ++i) {
        int32_t made_here = 0;
        switch (role[size_t(i)]) {
            case contained:
            case selected_whole:
                if (const int32_t q = append_object_copy(i)) {
                    adopt(q, true);
                    made_here = 1;
                }
                break;
            case cut: made_here = cutter.add_pieces(i, frame, {}, true); break;
            default: break;
        }
        if (made_here == 0) continue;
        made += made_here;
        remove_at_current_step(i);
        set_object_selected(i, 0);
        set_object_mark(i, 0);
    }
    if (made == 0) {
        scope.abandon();
        recount_selection();
        return;
    }
    recount_selection();
}

}  // namespace zk
