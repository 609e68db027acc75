/*
 * Moves, stretches, scales and aligns stored objects by rewriting the coordinates in their
 * records. The plain operations loop over store positions and hand each chosen object to a routine
 * for its kind, while the edit_ commands check the input, open an EditScope, call the plain
 * operation and then recompute the selection extents. Both levels work on the shared store and
 * state: the selection flags choose the objects, stretch_window travels with a move, and aligning
 * uses selection_box as scratch space as well as input. Order matters in the commands: objects are
 * added to the selection before the scope opens and released after it, and positions held from
 * before may have shifted.
 */
#include "model/edits/transform_edits.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "model/edits/attribute_edits.h"
#include "model/edits/edit_participants.h"
#include "model/edits/edit_scope.h"
#include "model/geometry/curves.h"
#include "model/geometry/drawing_range.h"
#include "model/geometry/expression.h"
#include "model/geometry/geometry.h"
#include "model/geometry/object_points.h"
#include "model/geometry/view_transform.h"
#include "model/selection/extents.h"
#include "model/selection/picking.h"
#include "model/selection/selection.h"
#include "model/settings/list_helpers.h"
#include "model/settings/settings.h"
#include "model/state/services.h"
#include "model/state/state.h"
#include "model/store/accessors.h"
#include "model/store/attributes.h"
#include "model/store/object_store.h"
#include "platform/message.h"

namespace zk {

namespace {

bool finite(double a, double b) { return std::isfinite(a) && std::isfinite(b); }

// The destructor switches the hook off on early returns and exceptions too. Copying is deleted so
// that one switch-on is matched by one switch-off.
struct WaitCursor {
    WaitCursor() { call_hook(services.wait_cursor, true); }
    ~WaitCursor() { call_hook(services.wait_cursor, false); }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};

// The window travels with the points it enclosed, so a further drag still finds them inside it.
void shift_stretch_window(double dx, double dy) {
    TBox& w = state.selection.stretch_window;
    w.min_x += dx;
    w.max_x += dx;
    w.min_y += dy;
    w.max_y += dy;
}

bool is_guide_line_record(const TLineData& r) { return r.line_style >= 50 && r.line_style <= 69; }

// An object that layer_move_mode takes along with the selection.
bool on_moved_layer(int32_t p) {
    if (!is_object_live(p)) return false;
    const TObjectKind k = get_object_kind(p);
    if (k == kind_group_end) return false;
    if (get_object_layer(p) != state.layers.current_layer) return false;
    // The sub-layer is compared only while layer_move_sub_layer_only is 1; with other values the
    // whole current layer qualifies.
    return state.layers.layer_move_sub_layer_only != 1 || get_object_sub_layer(p) == state.layers.current_sub_layer;
}

// ---- scaling, by kind

// An arc mirrored by a negative factor runs over the mirrored angles.
void mirror_arc_angles(tbogendaten& r, double sx, double sy) {
    // Without a negative factor nothing is mirrored, and an arc of 360 degrees or more covers the
    // same outline after mirroring, so both keep their angles.
    if ((sx >= 0 && sy >= 0) || r.end_angle - r.start_angle >= 360) return;
    float s = r.start_angle, e = r.end_angle;
    if (sx < 0 && sy < 0) {
        s += 180;
        e += 180;
    } else if (sx < 0) {
        // Mirroring reverses the direction, so the old end becomes the new start and start stays
        // below end. With sx negative, 30 to 80 becomes 100 to 150.
        const float t = 180 - e;
        e = 180 - s;
        s = t;
    } else {
        // With sy negative, 30 to 80 becomes -80 to -30, which the loop below turns into 280 to
        // 330.
        const float t = -e;
        e = -s;
        s = t;
    }
    // Both angles shift together, so the span is kept and only the start is brought into 0 to 360.
    // The end may pass 360: -10 to 60 becomes 350 to 420.
    while (s < 0) {
        s += 360;
        e += 360;
    }
    while (s >= 360) {
        s -= 360;
        e -= 360;
    }
    r.start_angle = s;
    r.end_angle = e;
}

// A turned arc cannot stay an arc under unequal factors: it becomes a spline
// through points of its outline every 10 degrees and its end point.
void scale_turned_arc_to_spline(int32_t p, double sx, double sy) {
    const tbogendaten* arc = record_at<tbogendaten>(p);
    if (!arc) return;
    // The arc's slot is noted now because the object's record index is overwritten below, and the
    // slot is still needed to free the record.
    const int32_t arc_slot = store.object_record_index[size_t(p)];
    RecordTable<Tpolygondaten>& table = store.polygon_records;
    const int32_t slot = find_free_slot(table, table.lowest_free_hint());
    Tpolygondaten& r = table.emplace(slot);
    r.x.assign(256, 0);
    r.y.assign(256, 0);
    r.point_bytes.assign(256, 0);
    const double s = arc->start_angle, e = arc->end_angle;
    // The start point and the bound of 254 in the loop leave room for the end point, so at most
    // 255 of the 256 entries are filled.
    uint16_t n = 0;
    auto take = [&](double a) {
        double x = 0, y = 0;
        // The point already includes the arc's rotation, so multiplying its coordinates is enough
        // and the spline needs no angle of its own.
        ellipse_point(arc->centre_x, arc->centre_y, arc->radius_x, arc->radius_y, arc->rotation, a, x, y);
        r.x[n] = sx * x;
        r.y[n] = sy * y;
        ++n;
    };
    take(s);
    // Inner points only before the end: an arc shorter than one step gets none.
    for (double a = s + 10; a < e && n < 254; a += 10) take(a);
    // The loop stops strictly before the end angle, so the end point is not doubled: 0 to 20 gives
    // points at 0, 10 and 20, and 0 to 25 gives 0, 10, 20 and 25.
    take(e);
    r.count = n;
    r.colour = arc->colour;
    r.sub_layer = arc->sub_layer;
    r.layer = arc->layer;
    r.pen = arc->pen;
    r.line_style = arc->line_style;
    r.hatch_name = arc->hatch_name;
    r.border = arc->border;
    r.border_colour = arc->border_colour;
    r.texture = arc->texture;
    r.texture_percent = arc->texture_percent;  // the texture keeps its look
    r.transparency = arc->transparency;
    // The arc record may go only after its last field has been copied. Kind and record index then
    // change together, since the index counts in the table that belongs to the kind. The object
    // keeps its position.
    store.arc_records.free(arc_slot);
    set_object_kind(p, kind_spline);
    store.object_record_index[size_t(p)] = slot;
}

void scale_arc(int32_t p, double sx, double sy) {
    tbogendaten* r = record_at<tbogendaten>(p);
    if (!r) return;
    // A rotation other than 0 leads here whatever the factors are. The arc record is freed in the
    // call, so r must not be used afterwards.
    if (r->rotation != 0) {
        scale_turned_arc_to_spline(p, sx, sy);
        return;
    }
    r->centre_x *= sx;
    r->centre_y *= sy;
    // Radii stay positive; the sign of a factor is carried by the angles instead.
    r->radius_x = std::fabs(sx * r->radius_x);
    r->radius_y = std::fabs(sy * r->radius_y);
    mirror_arc_angles(*r, sx, sy);
}

void scale_dimension(int32_t p, double sx, double sy) {
    tmessdaten* r = record_at<tmessdaten>(p);
    if (!r) return;
    auto scale = [sx, sy](TPointD& q) {
        q.x *= sx;
        q.y *= sy;
    };
    const uint8_t kind = r->dimension_kind;
    scale(r->p1);
    scale(r->p2);
    scale(r->p3);
    // A length has no direction to choose between the factors, so it takes their geometric mean: 2
    // and 8 give 4.
    if (kind == 10) {
        // p4 of an angle dimension is a length.
        const double f = std::sqrt(std::fabs(sx * sy));
        r->p4.x *= f;
        r->p4.y *= f;
    } else {
        scale(r->p4);
    }
    if (r->text_offset.x != 0 || r->text_offset.y != 0) scale(r->text_offset);
    // The text height changes only while the drawing's scale is being changed and the setting asks
    // for it; an ordinary scaling leaves it. It follows the vertical factor alone.
    if (state.ops.rescaling_for_scale_change == 1 && state.attributes.dimension_settings.text_height_scaled)
        r->text_height = float(std::fabs(sy) * r->text_height);
    // The written number follows only when both factors agree, as unequal ones give no single
    // factor for a measured length. A text of 12.5 under factor 2 is written anew from 25; a
    // product that overflows leaves the text alone.
    if (kind >= 2 && kind <= 6 && sx == sy && !r->number_text.empty()) {
        // An edited number that is no number stays as it is.
        double value = 0;
        if (try_convert_text_to_float(r->number_text, value) && std::isfinite(sx * value))
            r->number_text = format_general_number(static_cast<long double>(sx * value));
    }
}

// Brings an angle back by whole turns: 450 gives 90 and -30 gives 330. The angle must be finite,
// or the steps of 360 would never end.
float reduced_angle(float a) {
    while (a >= 360) a -= 360;
    while (a < 0) a += 360;
    return a;
}

void scale_text(int32_t p, double sx, double sy) {
    Ttextdaten* r = record_at<Ttextdaten>(p);
    if (!r) return;
    r->x *= sx;
    r->y *= sy;
    // Equal factors keep the proportions, so height and angle suffice and the corners need not be
    // computed.
    if (sx == sy) {
        r->height = float(std::fabs(sx) * r->height);
        // A negative factor turns the text half round about the origin.
        if (sx < 0) r->angle = reduced_angle(r->angle + 180);
        return;
    }
    // Unequal factors change the length, height and direction of the text, so these are measured
    // on its corners before and after scaling. The anchor is already scaled here, which does no
    // harm because only differences between corners are used.
    TTextCorners c;
    if (!get_text_corners(p, c)) return;
    auto length = [](TPointD a, TPointD b) {
        const double d = std::hypot(b.x - a.x, b.y - a.y);
        return d == 0 ? 1.0 : d;
    };
    // Corner 0 to 1 runs along the text and 0 to 3 across it. A zero length counts as 1, which
    // keeps the divisions below defined.
    const double along = length(c[0], c[1]), across = length(c[0], c[3]);
    const double ratio = along / across;
    for (TPointD& q : c) {
        q.x *= sx;
        q.y *= sy;
    }
    const double along2 = length(c[0], c[1]), across2 = length(c[0], c[3]);
    r->angle = reduced_angle(compute_line_angle(c[0].x, c[0].y, c[1].x, c[1].y));
    r->height = float(r->height * across2 / across);
    // The change in proportions goes into second_size, a percentage in which 0 stands for 100. A
    // level text 100 long and 20 high under factors 2 and 1 goes from ratio 5 to 10, so q is 2: 0
    // becomes 200 and 150 becomes 300.
    const double q = (along2 / across2) / ratio;
    r->second_size = float(r->second_size == 0 ? 100 * q : r->second_size * q);
}

void scale_flowing_text(int32_t p, double sx, double sy) {
    Tfliestextdaten* r = record_at<Tfliestextdaten>(p);
    if (!r) return;
    r->x *= sx;
    r->y *= sy;
    TTextCorners c;
    if (!get_flowing_text_corners(p, c)) return;
    // Two corners are enough here: the edge between them gives both the new angle and the new box
    // width.
    for (TPointD* q : {&c[0], &c[1]}) {
        q->x *= sx;
        q->y *= sy;
    }
    // Under equal factors height and width grow alike, so the line breaks can stay. Under unequal
    // ones the height is kept and the text is wrapped again below.
    if (sx == sy) r->height = float(std::fabs(sx) * r->height);
    double width = std::hypot(c[1].x - c[0].x, c[1].y - c[0].y);
    if (width == 0) width = 1;
    r->angle = reduced_angle(compute_line_angle(c[0].x, c[0].y, c[1].x, c[1].y));
    r->box_width = float(width);
    if (sx == sy) return;

    // Unequal factors: the lines flow anew into the new box width.
    rewrap_flowing_text(p);
}

void scale_object(int32_t p, double sx, double sy) {
    auto scale = [sx, sy](double& x, double& y) {
        x *= sx;
        y *= sy;
    };
    // Kinds that hold lengths, angles or texts beside their points need their own routine; for the
    // rest, multiplying the points is the whole job.
    switch (get_object_kind(p)) {
        case kind_arc: scale_arc(p, sx, sy); return;
        case kind_dimension: scale_dimension(p, sx, sy); return;
        case kind_text: scale_text(p, sx, sy); return;
        case kind_flowing_text: scale_flowing_text(p, sx, sy); return;
        case kind_group_start:
            if (tgruppendaten* g = record_at<tgruppendaten>(p)) {
                // Only the stored box of the group is scaled here; its members are scaled as
                // selected objects in their own right. A side from 10 to 30 under -1 comes out as
                // -10 to -30 and is swapped to -30 to -10.
                for_each_object_point(p, scale);
                // A negative factor swaps the sides of the box.
                if (g->min_x > g->max_x) std::swap(g->min_x, g->max_x);
                if (g->min_y > g->max_y) std::swap(g->min_y, g->max_y);
            }
            return;
        default: for_each_object_point(p, scale); return;
    }
}

// ---- aligning

TBox object_box(int32_t p) {
    // The shared selection_box serves as the accumulator and is overwritten, so the caller has to
    // keep the real box and put it back.
    state.selection.selection_box = TBox{};
    extend_by_object(current_view(), p, ExtentRule::selection);
    return state.selection.selection_box;
}

bool align_offset(uint8_t code, const TBox& all, const TBox& b, double& dx, double& dy) {
    dx = dy = 0;
    // An object without points (a group end, an empty text) has no box to align.
    if (b.min_x > b.max_x || b.min_y > b.max_y) return false;
    // With the selection spanning 0 to 100 and an object 20 to 40 in x, left gives -20, right
    // gives 60 and the horizontal centre gives 50 - 30 = 20.
    switch (code) {
        case align_left: dx = all.min_x - b.min_x; break;
        case align_top: dy = all.min_y - b.min_y; break;
        case align_right: dx = all.max_x - b.max_x; break;
        case align_bottom: dy = all.max_y - b.max_y; break;
        case align_horizontal_centre: dx = (all.min_x + all.max_x) / 2 - (b.min_x + b.max_x) / 2; break;
        case align_vertical_centre: dy = (all.min_y + all.max_y) / 2 - (b.min_y + b.max_y) / 2; break;
        default: return false;
    }
    // An object already in line yields a zero offset and counts as not moved, which lets the
    // command tell that nothing changed.
    return std::isfinite(dx) && std::isfinite(dy) && (dx != 0 || dy != 0);
}

// Returns whether anything moved.
bool align_selection_impl(uint8_t code) {
    if (code < align_left || code > align_vertical_centre) return false;
    // Kept as a copy because object_box overwrites the shared box during the loop; it is restored
    // at the end.
    const TBox all = state.selection.selection_box;
    if (all.min_x > all.max_x || all.min_y > all.max_y) return false;
    bool moved = false;
    int32_t level = 0;
    // These outlive a single pass: the offset found at an outermost group start is reused for its
    // members until that group ends.
    double dx = 0, dy = 0;
    bool group_moves = false;
    for (int32_t p = 1; p <= store.object_count; ++p) {
        if (!is_object_selected(p)) continue;
        const TObjectKind k = get_object_kind(p);
        bool moves = false;
        if (k == kind_group_start && level == 0) {
            // A group and everything nested in it moves by the offset of its box.
            TBox box;
            group_moves = get_group_box(p, box) && align_offset(code, all, box, dx, dy);
            moves = group_moves;
            level = 1;
        } else if (level > 0) {
            // Nested starts and ends are counted so that only the outermost end brings the level
            // back to 0. That end still takes the group's decision, as it is handled in this
            // branch.
            if (k == kind_group_start) ++level;
            if (k == kind_group_end) --level;
            moves = group_moves;
        } else {
            moves = align_offset(code, all, object_box(p), dx, dy);
        }
        if (moves) {
            move_object(p, dx, dy);
            moved = true;
        }
    }
    state.selection.selection_box = all;
    return moved;
}

}  // namespace

void move_object(int32_t p, double dx, double dy) {
    // The bound is object_positions_used rather than object_count, so copies kept for undo can be
    // moved too.
    if (p < 1 || p > store.object_positions_used) return;
    for_each_object_point(p, [dx, dy](double& x, double& y) {
        x += dx;
        y += dy;
    });
}

namespace {

// One object of a move; guide lines only when `guides_move`.
void move_one(int32_t p, double dx, double dy, bool guides_move) {
    // Lines are shifted here directly because their record has to be read anyway to tell guide
    // lines apart.
    if (is_line_kind(get_object_kind(p))) {
        TLineData* r = record_at<TLineData>(p);
        if (!r || (!guides_move && is_guide_line_record(*r))) return;
        r->x1 += dx;
        r->y1 += dy;
        r->x2 += dx;
        r->y2 += dy;
        return;
    }
    move_object(p, dx, dy);
}

}  // namespace

void move_selection(double dx, double dy) {
    if (!finite(dx, dy)) return;
    const WaitCursor wait;
    const bool layer_mode = state.layers.layer_move_mode == 1;
    const bool guides_move = settings.guide_lines_movable && !layer_mode;
    const int32_t n = store.object_count;
    // A layer moved whole leaves what lies on its protected or hidden
    // sub-layers where it is, with the groups that hold such objects (the
    // rescaling of a scale change moves the selection only).
    const std::vector<uint8_t> stays =
        layer_mode && !state.ops.rescaling_for_scale_change ? closed_positions(Closed::protected_only) : std::vector<uint8_t>();
    for (int32_t p = 1; p <= n; ++p) {
        // In layer mode unselected objects of the layer come along as well, found by the layer
        // test and not by the selection flag.
        if (!store.object_selected[size_t(p)] && !(layer_mode && on_moved_layer(p))) continue;
        if (!stays.empty() && stays[size_t(p)]) continue;
        move_one(p, dx, dy, guides_move);
    }
    shift_stretch_window(dx, dy);
}

bool move_whole_drawing(double dx, double dy) {
    if (!finite(dx, dy) || (dx == 0 && dy == 0)) return false;
    const bool guides_move = settings.guide_lines_movable && state.layers.layer_move_mode != 1;
    // Follows the same guide line rule as move_one, so a guide line that will stay put cannot make
    // the range check fail.
    const auto moves = [guides_move](int32_t p) {
        if (guides_move || !is_line_kind(get_object_kind(p))) return true;
        const TLineData* r = record_at<TLineData>(p);
        return r && !is_guide_line_record(*r);
    };
    if (!objects_stay_inside_drawing_range(moves, 1, dx, 1, dy)) {
        show_message(msg_beyond_drawing_range, MessageKind::Warning);
        return false;
    }
    // Declared before the scope and therefore destroyed after it, so the wait cursor also covers
    // the closing of the scope.
    const WaitCursor wait;
    // The history's copies move along, so the drag is no step of its own.
    EditScope scope(EditKind::no_step, false);
    // Runs past object_count up to object_positions_used, which takes in the history's copies.
    for (int32_t p = 1; p <= store.object_positions_used; ++p) move_one(p, dx, dy, guides_move);
    shift_stretch_window(dx, dy);
    return true;
}

void move_points_in_window(double dx, double dy) {
    if (!finite(dx, dy)) return;
    // Goes down at a group start and up at its end, so it is 0 outside groups and -1 inside an
    // outermost one. It is counted before any object is skipped, or an unselected group start
    // would upset the depth of what follows.
    int32_t depth = 0;
    const int32_t n = store.object_count;
    auto shift = [dx, dy](double& x, double& y) {
        if (!is_point_in_selection_window(x, y)) return;
        x += dx;
        y += dy;
    };
    // The partly marked objects are found by the window, not the selection:
    // what is closed, or part of a closed group, keeps its points.
    const ClosedJudge closed(Closed::protected_or_hidden);
    for (int32_t p = 1; p <= n; ++p) {
        const TObjectKind k = get_object_kind(p);
        if (is_object_live(p)) {
            if (k == kind_group_start) --depth;
            if (k == kind_group_end) ++depth;
        }
        if (!is_object_selected(p) && !get_object_mark(p)) continue;
        if (!is_object_pickable(p, depth) || closed.closed(p)) continue;
        if (is_line_kind(k) || is_polygon_record_kind(k))
            for_each_object_point(p, shift);
        else
            move_object(p, dx, dy);
    }
    // Must come after the loop: the points are tested against the window in its old place.
    shift_stretch_window(dx, dy);
}

void set_dimension_text_offset(int32_t position, double x, double y) {
    if (position < 1 || position > store.object_positions_used || !finite(x, y)) return;
    if (get_object_kind(position) != kind_dimension) return;
    if (tmessdaten* r = record_at<tmessdaten>(position)) r->text_offset = {x, y};
}

void scale_selection(double sx, double sy) {
    if (!finite(sx, sy)) return;
    // An arc that turns into a spline keeps its position, so the loop neither skips nor repeats an
    // object.
    for (int32_t p = 1; p <= store.object_count; ++p)
        if (is_object_selected(p)) scale_object(p, sx, sy);
}

void align_selection(uint8_t code) { align_selection_impl(code); }

// ---- the commands

bool edit_move_selection(double dx, double dy) {
    if (!finite(dx, dy) || (dx == 0 && dy == 0)) return false;
    TemporarySelection along;
    const bool layer_mode = state.layers.layer_move_mode == 1;
    // In layer mode the layer's objects join the selection for a while, so that the range check
    // and the step take them in. A result of 0 means there is nothing to move.
    if (along.include([layer_mode](int32_t p) { return layer_mode && on_moved_layer(p); }) == 0) return false;
    if (!selection_stays_inside_drawing_range(1, dx, 1, dy)) {
        show_message(msg_beyond_drawing_range, MessageKind::Warning);
        return false;
    }
    EditScope scope(EditKind::in_place);
    if (scope.abandoned()) return false;
    // Released only once the step is open. move_selection finds the layer's objects by itself, and
    // the extents are then those of the user's own selection.
    along.release();
    move_selection(dx, dy);
    compute_selection_extents();
    return true;
}

bool edit_stretch_selection(double dx, double dy) {
    if (!finite(dx, dy) || (dx == 0 && dy == 0)) return false;
    TemporarySelection marked;
    if (marked.include([](int32_t p) { return get_object_mark(p) != 0 && is_object_live(p); }) == 0) return false;
    EditScope scope(EditKind::in_place);
    if (scope.abandoned()) return false;
    marked.release();
    move_points_in_window(dx, dy);
    compute_selection_extents();
    // Stretching shifts some points and leaves others, so the range is judged on the finished
    // result here and not beforehand as for a move.
    return scope.kept_inside_drawing_range();
}

bool edit_set_dimension_text_offset(int32_t position, double x, double y) {
    if (position < 1 || position > store.object_count || !finite(x, y)) return false;
    if (get_object_kind(position) != kind_dimension || !is_object_live(position)) return false;
    TemporarySelection one;
    one.include([position](int32_t p) { return p == position; });
    // Opening a step can shift positions, since undo copies are placed behind the selected runs.
    // With objects 1 and 3 selected, the copy of 1 pushes object 3 to position 4, yet it is still
    // the second selected one, so the rank finds it again.
    const int32_t rank = selection_rank(position);
    EditScope scope(EditKind::in_place);
    if (scope.abandoned()) return false;
    const int32_t now = nth_selected_position(rank);
    one.release();
    set_dimension_text_offset(now, x, y);
    compute_selection_extents();
    return true;
}

bool edit_scale_selection(double sx, double sy) {
    if (!finite(sx, sy) || (sx == 1 && sy == 1) || !anything_selected()) return false;
    // Checked before the scope opens, so a refusal leaves no undo step behind.
    if (!selection_stays_inside_drawing_range(sx, 0, sy, 0)) {
        show_message(msg_beyond_drawing_range, MessageKind::Warning);
        return false;
    }
    EditScope scope(EditKind::in_place);
    scale_selection(sx, sy);
    compute_selection_extents();
    return true;
}

bool edit_align_selection(uint8_t code) {
    if (code < align_left || code > align_vertical_centre || !anything_selected()) return false;
    // The alignment measures against selection_box, so it has to be current before the operation
    // reads it.
    compute_selection_extents();
    EditScope scope(EditKind::in_place);
    const bool moved = align_selection_impl(code);
    if (!moved) {
        // Whether anything moves is known only after trying, with the step already open;
        // abandoning it avoids an undo step without effect.
        scope.abandon();
        return false;
    }
    compute_selection_extents();
    return true;
}

}  // namespace zk
