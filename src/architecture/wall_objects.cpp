/*
 * Writes walls into the object store as groups of plain objects, reads such groups back, and takes
 * objects out so that undo still works. A filled record goes through put, which stores it in the
 * table of its type and ties it to a new position. Building and reading a wall group depend on the
 * same member order, since nothing in the construction lines themselves tells a face from the
 * middle line. store.object_count serves both as the insertion cursor and as the limit of the
 * reading scan, so a living InsertAt affects both.
 */
#include "architecture/wall_objects.h"

#include <algorithm>

#include "annotation/hatch_patterns.h"
#include "model/edits/creators.h"
#include "model/state/state.h"
#include "model/store/accessors.h"
#include "model/store/attributes.h"
#include "model/store/object_store.h"

namespace zk::arch {

InsertAt::InsertAt(int32_t position) {
    store.object_count = std::clamp(position, 0, store.object_positions_used);
}

// Moves to the end as it stands now, not to a saved value, so objects added meanwhile are
// included. With two nested instances, the end of the inner one also ends the outer one's
// placement.
InsertAt::~InsertAt() { store.object_count = store.object_positions_used; }

namespace {

template <class T>
int32_t put(TObjectKind kind, const T& record) {
    RecordTable<T>& table = record_table<T>();
    const int32_t slot = find_free_slot(table, 1);
    const int32_t p = insert_position(kind);
    table.emplace(slot) = record;
    // The position must be tied to its slot before the calls below, which receive only the
    // position.
    store.object_record_index[size_t(p)] = slot;
    note_geometry_changed(p);
    stamp_new_object(p);
    return p;
}

}  // namespace

void set_polygon_points(Tpolygondaten& r, const std::vector<TPointD>& outline) {
    r.x.clear();
    r.y.clear();
    for (const TPointD& p : outline) {
        r.x.push_back(p.x);
        r.y.push_back(p.y);
    }
    // The spare entry the record keeps for closing in place.
    if (!outline.empty()) {
        r.x.push_back(outline.front().x);
        r.y.push_back(outline.front().y);
    }
    r.point_bytes.assign(r.x.size(), 0);
    // Counts the outline as passed, without the spare entry: the 7 points from build_wall_group
    // give count 7 and arrays of 8.
    r.count = uint16_t(outline.size());
}

int32_t put_line(TObjectKind kind, const TLineData& line) { return put(kind, line); }
int32_t put_polygon(const Tpolygondaten& polygon) { return put(kind_polygon, polygon); }
int32_t put_arc(const tbogendaten& arc) { return put(kind_arc, arc); }

int32_t put_group_start(const std::string& name, uint8_t layer, uint8_t sub_layer, TBox box) {
    tgruppendaten g;
    g.min_x = box.min_x, g.min_y = box.min_y, g.max_x = box.max_x, g.max_y = box.max_y;
    g.layer = layer;
    g.sub_layer = sub_layer;
    g.name = name;
    return put(kind_group_start, g);
}

int32_t put_group_end() {
    const int32_t p = insert_position(kind_group_end);
    // A group end has no record, so no table slot is taken.
    store.object_record_index[size_t(p)] = 0;
    stamp_new_object(p);
    return p;
}

void remove_in_current_step(int32_t p) {
    const int8_t c = store.undo_step_current;
    if (get_object_step(p) == c && get_object_prev_step(p) == 0) {
        // Made in this step: nothing to bring back.
        delete_object_at(p);
        return;
    }
    // The old step must be saved before it is overwritten: an object made in step 3 and removed in
    // step 5 ends with previous step 3 and step -5. A second call would save -5 instead and lose
    // the 3.
    set_object_prev_step(p, get_object_step(p));
    set_object_step(p, int8_t(-c));
    set_object_selected(p, 0);
}

std::optional<WallGroup> read_wall_group(int32_t start) {
    if (start < 1 || start > store.object_count || get_object_kind(start) != kind_group_start ||
        !is_object_live(start) || get_group_name(start) != wall_group_name)
        return std::nullopt;
    WallGroup w;
    w.start = start;
    int32_t depth = 1;
    int32_t lines[3] = {0, 0, 0};
    int found = 0;
    for (int32_t p = start + 1; p <= store.object_count; ++p) {
        // Removed members stay in the store under a negative step, so they are skipped before
        // group starts and ends are counted.
        if (!is_object_live(p)) continue;
        const TObjectKind k = get_object_kind(p);
        if (k == kind_group_start) {
            ++depth;
            continue;
        }
        if (k == kind_group_end) {
            if (--depth == 0) {
                w.end = p;
                break;
            }
            continue;
        }
        // Members of nested groups do not belong to the wall itself.
        if (depth != 1) continue;
        if (k == kind_wall_aux_line && found < 3)
            lines[found++] = p;
        else if (k == kind_polygon && w.polygon == 0)
            w.polygon = p;
        else if (k == kind_wall_line)
            w.outlines.push_back(p);
    }
    // A missing polygon (0) or an empty outline list is accepted; only the construction lines and
    // the group end are required.
    if (found < 3 || w.end == 0) return std::nullopt;
    w.face1 = lines[0], w.face2 = lines[1], w.middle = lines[2];
    const auto seg = [](int32_t p, Segment& s) { return get_line_points(p, s.a.x, s.a.y, s.b.x, s.b.y); };
    if (!seg(w.face1, w.f1) || !seg(w.face2, w.f2) || !seg(w.middle, w.mid)) return std::nullopt;
    return w;
}

WallAttributes current_wall_attributes(bool hatched) {
    WallAttributes a;
    a.colour = state.attributes.current_colour;
    a.fill_colour = state.attributes.secondary_colour;
    // At least 1, because build_wall_group negates the style for the polygon and 0 would have no
    // negative form.
    a.line_style = std::max<int8_t>(state.attributes.current_line_style, 1);
    a.pen = state.attributes.current_pen;
    a.layer = state.layers.current_layer;
    a.sub_layer = state.layers.current_sub_layer;
    if (hatched)
        if (const TMBSchraffur* h = get_hatch_pattern()) a.hatch = h->Name;
    return a;
}

TBox box_of(const std::vector<TPointD>& points) {
    TBox b;
    for (const TPointD& p : points) {
        b.min_x = std::min(b.min_x, p.x);
        b.min_y = std::min(b.min_y, p.y);
        b.max_x = std::max(b.max_x, p.x);
        b.max_y = std::max(b.max_y, p.y);
    }
    return b;
}

int32_t build_wall_group(const WallFaces& f, const WallAttributes& a) {
    const TPointD r1 = f.right.a, r2 = f.right.b, l1 = f.left.a, l2 = f.left.b;
    const TPointD m1 = midpoint(r1, l1), m2 = midpoint(r2, l2);
    const int32_t start = put_group_start(wall_group_name, a.layer, a.sub_layer, box_of({r1, r2, l1, l2}));
    const auto line = [&](TObjectKind kind, TPointD p, TPointD q) {
        TLineData d;
        d.x1 = p.x, d.y1 = p.y, d.x2 = q.x, d.y2 = q.y;
        d.colour = a.colour;
        d.line_style = a.line_style;
        d.pen = a.pen;
        d.layer = a.layer;
        d.sub_layer = a.sub_layer;
        return put_line(kind, d);
    };
    // read_wall_group assigns face1, face2 and middle by this order.
    line(kind_wall_aux_line, r1, r2);
    line(kind_wall_aux_line, l1, l2);
    line(kind_wall_aux_line, f.middle.a, f.middle.b);
    Tpolygondaten poly;
    // Runs around the wall through both end midpoints: faces (0,0)-(4,0) and (0,2)-(4,2) add (4,1)
    // and (0,1).
    set_polygon_points(poly, {r1, r2, m2, l2, l1, m1, r1});
    poly.colour = a.fill_colour;
    poly.line_style = int8_t(-a.line_style);
    poly.pen = a.pen;
    poly.layer = a.layer;
    poly.sub_layer = a.sub_layer;
    poly.border = 0;
    poly.border_colour = a.colour;
    const int32_t polygon = put_polygon(poly);
    if (!a.hatch.empty()) set_shape_hatch(polygon, a.hatch);
    line(kind_wall_line, r1, r2);
    line(kind_wall_line, r2, l2);
    line(kind_wall_line, l1, l2);
    line(kind_wall_line, l1, r1);
    put_group_end();
    return start;
}

}  // namespace zk::arch
