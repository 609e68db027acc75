#include "model/spatial_index.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "model/accessors.h"
#include "model/object_store.h"
#include "model/records.h"
#include "model/state.h"

namespace zk {

namespace {

// A grid of cells of one size; every boxed position sits in exactly one cell
// of one level: the finest level whose cells are at least as large as its
// box, in the cell holding its box's centre. A question therefore looks half
// a cell beyond its box on each level and never meets a position twice.
struct Level {
    double cell = 1;
    int32_t nx = 1, ny = 1;
    size_t first_cell = 0;  // into cell_start
};

struct Index {
    // What the index was built from: a change of any of them that the
    // geometry journal cannot account for means a rebuild.
    bool built = false;
    uint64_t epoch = 0;
    uint32_t change_count = 0;  // store_change_count less the journal's scoped changes
    int32_t object_count = -1, positions_used = -1;
    int8_t undo_current = 0, undo_newest = 0;
    const void* kinds_data = nullptr;

    std::vector<IndexBox> boxes;          // per position, 1..object_count
    std::vector<IndexPlace> places;       // per position
    double min_x = 0, min_y = 0;
    std::vector<Level> levels;
    std::vector<uint32_t> cell_start;     // all levels' cells, one past the end each
    std::vector<int32_t> cell_items;      // positions, in cell order; 0 where one has left its cell
    std::vector<int32_t> loose;           // ascending: positions kept outside the grid since the build
    std::vector<int32_t> everywhere;      // ascending
    std::vector<int32_t> markers;         // group starts and ends, ascending
    std::vector<int32_t> depth_from;      // depth_from[i]: the markers i.. counted from the top
    std::vector<std::pair<int32_t, int32_t>> top_groups;
    std::vector<int32_t> answer;
};
Index index;
bool bypassed = false;
uint64_t builds = 0;

constexpr int max_levels = 24;

float down(double v) {
    float f = float(v);
    if (double(f) > v) f = std::nextafter(f, -std::numeric_limits<float>::infinity());
    return f;
}
float up(double v) {
    float f = float(v);
    if (double(f) < v) f = std::nextafter(f, std::numeric_limits<float>::infinity());
    return f;
}

struct BoxBuilder {
    double min_x = std::numeric_limits<double>::infinity(), min_y = min_x;
    double max_x = -min_x, max_y = -min_x;
    bool any = false, bad = false;
    void add(double x, double y) {
        if (!std::isfinite(x) || !std::isfinite(y)) {
            bad = true;
            return;
        }
        any = true;
        min_x = std::min(min_x, x);
        min_y = std::min(min_y, y);
        max_x = std::max(max_x, x);
        max_y = std::max(max_y, y);
    }
    void add(TPointD q) { add(q.x, q.y); }
    void add_around(double x, double y, double r) {
        r = std::fabs(r);
        add(x - r, y - r);
        add(x + r, y + r);
    }
    IndexPlace finish(IndexBox& box) const {
        if (bad) return IndexPlace::everywhere;
        if (!any) return IndexPlace::none;
        box = {down(min_x), down(min_y), up(max_x), up(max_y)};
        if (!std::isfinite(box.min_x) || !std::isfinite(box.min_y) || !std::isfinite(box.max_x) ||
            !std::isfinite(box.max_y))
            return IndexPlace::everywhere;
        return IndexPlace::boxed;
    }
};

// The number of a dimension, its tolerances, terminators and extension lines
// lie around its points by at most this much: every length of its layout is
// a size of the record, the number at most a full cell per character.
double dimension_margin(const tmessdaten& d) {
    const double chars = 24.0 + double(d.number_text.size() + d.upper_tolerance.size() + d.lower_tolerance.size());
    const double cell = 1.38 * (std::fabs(double(d.text_height)) + std::fabs(double(d.tolerance_text_height))) + 1;
    return chars * cell + 4 * std::fabs(double(d.terminator_size)) + std::fabs(double(d.line_overshoot)) +
           std::fabs(double(d.ext_line_overshoot)) + std::fabs(double(d.ext_line_length)) + 50;
}

}  // namespace

IndexBox outward_index_box(double min_x, double min_y, double max_x, double max_y) {
    return IndexBox{down(min_x), down(min_y), up(max_x), up(max_y)};
}

IndexPlace index_box_of(int32_t p, IndexBox& box) {
    BoxBuilder b;
    switch (get_object_kind(p)) {
        case kind_line:
        case kind_wall_aux_line:
        case kind_wall_line:
        case kind_hatch_line:
        case kind_line_variant: {
            const TLineData* r = record_at<TLineData>(p);
            if (!r) return IndexPlace::none;
            // Endless guide lines reach across whatever is shown.
            if (r->line_style >= 60 && r->line_style <= 69) return IndexPlace::everywhere;
            b.add(r->x1, r->y1);
            b.add(r->x2, r->y2);
            break;
        }
        case kind_arc: {
            const tbogendaten* r = record_at<tbogendaten>(p);
            if (!r) return IndexPlace::none;
            // Every point of an ellipse, turned any way, lies within its larger radius.
            b.add_around(r->centre_x, r->centre_y, std::max(std::fabs(r->radius_x), std::fabs(r->radius_y)));
            break;
        }
        case kind_polygon:
        case kind_spline:
        case kind_gradient: {
            const Tpolygondaten* r = record_at<Tpolygondaten>(p);
            if (!r) return IndexPlace::none;
            const size_t n = std::min({size_t(r->count), r->x.size(), r->y.size()});
            for (size_t i = 0; i < n; ++i) b.add(r->x[i], r->y[i]);
            break;
        }
        case kind_bezier: {
            const Tbezierdaten* r = record_at<Tbezierdaten>(p);
            if (!r) return IndexPlace::none;
            for (const TPointD& q : r->p) b.add(q);
            break;
        }
        case kind_text: {
            const Ttextdaten* r = record_at<Ttextdaten>(p);
            TTextCorners c;
            if (!r || !get_text_corners(p, c)) return IndexPlace::none;
            // The text's box as it is laid out, picked and selected, grown by
            // a cell for what its glyphs draw beyond their advance.
            const double cell = std::fabs(1.38 * double(r->height)) + 1;
            for (const TPointD& q : c) b.add_around(q.x, q.y, cell);
            break;
        }
        case kind_bitmap:
        case kind_metafile: {
            TPointD a, c1, c2;
            const bool got = get_object_kind(p) == kind_bitmap ? get_bitmap_corners(p, a, c1, c2)
                                                               : get_metafile_corners(p, a, c1, c2);
            if (!got) return IndexPlace::none;
            b.add(a);
            b.add(c1);
            b.add(c2);
            b.add(c1.x + c2.x - a.x, c1.y + c2.y - a.y);
            break;
        }
        case kind_dimension: {
            const tmessdaten* d = record_at<tmessdaten>(p);
            if (!d) return IndexPlace::none;
            const uint8_t k = d->dimension_kind;
            if (k < 2 || k > 13 || k == 11) return IndexPlace::everywhere;
            const bool hand = d->text_offset.x != 0 || d->text_offset.y != 0;
            if (k == 10) {
                b.add_around(d->text_offset.x, d->text_offset.y, d->p4.x);
                b.add_around(d->p1.x, d->p1.y, std::hypot(d->p4.x - d->p1.x, d->p4.y - d->p1.y));
                b.add(d->p1);
                b.add(d->p2);
                b.add(d->p3);
            } else {
                for (const TPointD& q : {d->p1, d->p2, d->p3, d->p4}) b.add(q);
                if (hand) b.add(d->text_offset);
            }
            if (b.any && !b.bad) {
                const double m = dimension_margin(*d);
                const double x0 = b.min_x, y0 = b.min_y, x1 = b.max_x, y1 = b.max_y;
                b.add(x0 - m, y0 - m);
                b.add(x1 + m, y1 + m);
            }
            break;
        }
        case kind_flowing_text: return IndexPlace::everywhere;  // its layout decides
        default: return IndexPlace::none;                       // group markers, unknown kinds
    }
    return b.finish(box);
}

namespace {

uint32_t unscoped_change_count() { return state.document.store_change_count - geometry_journal.scoped_changes; }

void forget_journal() {
    GeometryJournal& j = geometry_journal;
    j.positions.clear();
    j.unnamed = false;
    j.kinds_before_growth = j.kinds_after_growth = nullptr;
}

// Past this many positions outside the grid the questions slow down more
// than a rebuild costs.
size_t loose_limit(int32_t n) { return 1024 + size_t(std::max(n, 0)) / 32; }

bool index_in_step() {
    const Index& x = index;
    return x.built && x.epoch == store_geometry_epoch && x.change_count == unscoped_change_count() &&
           x.object_count == store.object_count && x.positions_used == store.object_positions_used &&
           x.undo_current == store.undo_step_current && x.undo_newest == store.undo_step_newest &&
           x.kinds_data == static_cast<const void*>(store.object_kinds.data());
}

int32_t cell_coordinate(double v, double origin, double cell, int32_t count) {
    const double c = std::floor((v - origin) / cell);
    if (!(c >= 0)) return 0;
    if (c >= double(count - 1)) return count - 1;
    return int32_t(c);
}

void note_built_from_store();

// The cell a boxed position is kept in (the grid must have levels).
size_t home_cell(const IndexBox& b) {
    const Index& x = index;
    const double size = std::max(double(b.max_x) - double(b.min_x), double(b.max_y) - double(b.min_y));
    const double cx = (double(b.min_x) + double(b.max_x)) / 2, cy = (double(b.min_y) + double(b.max_y)) / 2;
    size_t l = 0;
    while (l + 1 < x.levels.size() && x.levels[l].cell < size) ++l;
    const Level& lv = x.levels[l];
    return lv.first_cell + size_t(cell_coordinate(cy, x.min_y, lv.cell, lv.ny)) * size_t(lv.nx) +
           size_t(cell_coordinate(cx, x.min_x, lv.cell, lv.nx));
}

// The depth a walk from the top has counted on reaching each marker, and the
// outermost groups.
void count_group_depths(int32_t n) {
    Index& x = index;
    x.depth_from.assign(x.markers.size() + 1, 0);
    for (size_t i = x.markers.size(); i-- > 0;) {
        const int32_t p = x.markers[i];
        int32_t d = 0;
        if (is_object_live(p)) d = get_object_kind(p) == kind_group_end ? 1 : -1;
        x.depth_from[i] = x.depth_from[i + 1] + d;
    }

    x.top_groups.clear();
    int32_t nesting = 0;
    for (const int32_t m : x.markers) {
        if (get_object_kind(m) == kind_group_start) {
            if (nesting == 0) x.top_groups.push_back({m, n + 1});
            ++nesting;
        } else if (nesting > 0 && --nesting == 0) {
            x.top_groups.back().second = m;
        }
    }

}


// The box of position 0, where a position that left its cell leaves its
// entry: it meets nothing.
IndexBox no_box() {
    const float inf = std::numeric_limits<float>::infinity();
    return IndexBox{inf, inf, -inf, -inf};
}

void build_index() {
    ++builds;
    Index& x = index;
    const int32_t n = std::max(store.object_count, 0);
    // Room for the objects drawn next, caught up without moving the arrays.
    const size_t room = size_t(n) + 1 + loose_limit(n);
    x.boxes.reserve(room);
    x.places.reserve(room);
    x.boxes.resize(size_t(n) + 1);
    x.places.assign(size_t(n) + 1, IndexPlace::none);
    x.everywhere.clear();
    x.markers.clear();
    x.levels.clear();
    x.cell_start.clear();
    x.cell_items.clear();
    x.loose.clear();

    double min_x = std::numeric_limits<double>::infinity(), min_y = min_x, max_x = -min_x, max_y = -min_x;
    double size_sum = 0;
    int32_t boxed = 0;
    for (int32_t p = 1; p <= n; ++p) {
        const TObjectKind k = get_object_kind(p);
        if (k == kind_group_start || k == kind_group_end) x.markers.push_back(p);
        IndexBox& b = x.boxes[size_t(p)];
        b = IndexBox{};
        const IndexPlace place = index_box_of(p, b);
        x.places[size_t(p)] = place;
        if (place == IndexPlace::everywhere) x.everywhere.push_back(p);
        if (place != IndexPlace::boxed) continue;
        ++boxed;
        min_x = std::min(min_x, double(b.min_x));
        min_y = std::min(min_y, double(b.min_y));
        max_x = std::max(max_x, double(b.max_x));
        max_y = std::max(max_y, double(b.max_y));
        size_sum += std::max(double(b.max_x) - double(b.min_x), double(b.max_y) - double(b.min_y));
    }

    count_group_depths(n);

    if (boxed > 0) {
        const double w = std::max(max_x - min_x, 1e-9), h = std::max(max_y - min_y, 1e-9);
        // The finest cells: about two positions each, and no smaller than
        // the usual object, so that most positions sit on the finest level.
        double cell = std::sqrt(w * h / std::max(1.0, double(boxed) / 2));
        cell = std::max(cell, size_sum / boxed);
        const double cells_limit = 2.0 * double(boxed) + 16;
        while ((w / cell + 1) * (h / cell + 1) > cells_limit) cell *= 2;
        x.min_x = min_x;
        x.min_y = min_y;
        size_t cells = 0;
        for (int l = 0; l < max_levels; ++l) {
            Level lv;
            lv.cell = cell;
            lv.nx = int32_t(std::min(std::floor(w / cell) + 1, 65536.0));
            lv.ny = int32_t(std::min(std::floor(h / cell) + 1, 65536.0));
            lv.first_cell = cells;
            cells += size_t(lv.nx) * size_t(lv.ny);
            x.levels.push_back(lv);
            if (lv.nx == 1 && lv.ny == 1) break;
            cell *= 2;
        }
        // The top level holds whatever is larger than every finer cell.
        Level& top = x.levels.back();
        top.cell = std::max({top.cell, w, h}) * 2;
        x.cell_start.assign(cells + 1, 0);
        std::vector<uint32_t> home(size_t(n) + 1, 0);
        for (int32_t p = 1; p <= n; ++p) {
            if (x.places[size_t(p)] != IndexPlace::boxed) continue;
            const size_t c = home_cell(x.boxes[size_t(p)]);
            home[size_t(p)] = uint32_t(c);
            ++x.cell_start[c + 1];
        }
        for (size_t c = 1; c < x.cell_start.size(); ++c) x.cell_start[c] += x.cell_start[c - 1];
        x.cell_items.resize(x.cell_start.back());
        std::vector<uint32_t> fill(x.cell_start.begin(), x.cell_start.end() - 1);
        for (int32_t p = 1; p <= n; ++p)
            if (x.places[size_t(p)] == IndexPlace::boxed) x.cell_items[fill[home[size_t(p)]]++] = p;
    }

    x.boxes[0] = no_box();
    note_built_from_store();
}

void note_built_from_store() {
    Index& x = index;
    x.epoch = store_geometry_epoch;
    x.change_count = unscoped_change_count();
    x.object_count = store.object_count;
    x.positions_used = store.object_positions_used;
    x.undo_current = store.undo_step_current;
    x.undo_newest = store.undo_step_newest;
    x.kinds_data = store.object_kinds.data();
    x.built = true;
    forget_journal();
}


// Takes a position out of the grid cell its old box put it in; false when it
// was not there (it was kept outside the grid already).
bool take_out_of_grid(int32_t p, const IndexBox& old_box) {
    Index& x = index;
    if (x.levels.empty()) return false;
    const size_t c = home_cell(old_box);
    for (uint32_t k = x.cell_start[c], e = x.cell_start[c + 1]; k < e; ++k)
        if (x.cell_items[k] == p) {
            x.cell_items[k] = 0;
            return true;
        }
    return false;
}

void insert_sorted(std::vector<int32_t>& v, int32_t p) {
    const auto at = std::lower_bound(v.begin(), v.end(), p);
    if (at == v.end() || *at != p) v.insert(at, p);
}
bool erase_sorted(std::vector<int32_t>& v, int32_t p) {
    const auto at = std::lower_bound(v.begin(), v.end(), p);
    if (at == v.end() || *at != p) return false;
    v.erase(at);
    return true;
}

// Brings the index in step with the changes the journal names: the boxes of
// the named positions are recomputed, and a position whose box changed
// leaves its cell for the short list kept outside the grid (new positions
// start there). The grid itself stays as built. False, with the index as it
// was, when the journal cannot account for every change; a rebuild follows.
bool catch_up_index() {
    Index& x = index;
    GeometryJournal& j = geometry_journal;
    if (!x.built || j.unnamed || x.change_count != unscoped_change_count()) return false;
    const void* kinds = store.object_kinds.data();
    if (kinds != x.kinds_data && !(j.kinds_before_growth == x.kinds_data && j.kinds_after_growth == kinds))
        return false;
    const int32_t n = store.object_count, old_n = x.object_count;
    if (n != store.object_positions_used || x.positions_used != old_n || n < old_n) return false;
    std::vector<int32_t>& changed = j.positions;
    std::sort(changed.begin(), changed.end());
    changed.erase(std::unique(changed.begin(), changed.end()), changed.end());
    if (!changed.empty() && (changed.front() < 1 || changed.back() > n)) return false;
    // Every new position must have been named as it was appended.
    const size_t appended = size_t(changed.end() - std::upper_bound(changed.begin(), changed.end(), old_n));
    if (appended != size_t(n - old_n)) return false;
    if (x.loose.size() + changed.size() > loose_limit(n)) return false;

    x.boxes.resize(size_t(n) + 1);
    x.places.resize(size_t(n) + 1, IndexPlace::none);
    bool groups_changed = x.undo_current != store.undo_step_current || x.undo_newest != store.undo_step_newest;
    std::vector<int32_t> moved;
    for (const int32_t p : changed) {
        const TObjectKind k = get_object_kind(p);
        const bool marker = k == kind_group_start || k == kind_group_end;
        const bool was_marker = std::binary_search(x.markers.begin(), x.markers.end(), p);
        if (marker && !was_marker) insert_sorted(x.markers, p);
        if (!marker && was_marker) erase_sorted(x.markers, p);
        groups_changed = groups_changed || marker || was_marker;

        const bool is_new = p > old_n;
        const IndexPlace was = is_new ? IndexPlace::none : x.places[size_t(p)];
        const IndexBox old_box = is_new ? IndexBox{} : x.boxes[size_t(p)];
        IndexBox b{};
        const IndexPlace place = index_box_of(p, b);
        if (!is_new && was == place && (place != IndexPlace::boxed || b == old_box)) continue;
        if (was == IndexPlace::everywhere) erase_sorted(x.everywhere, p);
        if (place == IndexPlace::everywhere) insert_sorted(x.everywhere, p);
        if (was == IndexPlace::boxed) take_out_of_grid(p, old_box);
        x.boxes[size_t(p)] = b;
        x.places[size_t(p)] = place;
        if (place == IndexPlace::boxed) moved.push_back(p);
    }
    if (!moved.empty()) {
        const size_t kept = x.loose.size();
        x.loose.insert(x.loose.end(), moved.begin(), moved.end());
        std::inplace_merge(x.loose.begin(), x.loose.begin() + std::ptrdiff_t(kept), x.loose.end());
        x.loose.erase(std::unique(x.loose.begin(), x.loose.end()), x.loose.end());
    }
    // Positions that left the grid and then stopped being boxed go.
    std::erase_if(x.loose, [&](int32_t p) { return x.places[size_t(p)] != IndexPlace::boxed; });
    if (groups_changed) {
        count_group_depths(n);
    } else if (!x.top_groups.empty() && x.top_groups.back().second == old_n + 1) {
        // Only the last outermost group can be open; it now runs to the new end.
        x.top_groups.back().second = n + 1;
    }
    note_built_from_store();
    return true;
}

}  // namespace

void refresh_spatial_index() {
    if (!index_in_step() && !catch_up_index()) build_index();
}

const std::vector<int32_t>& spatial_candidates(double min_x, double min_y, double max_x, double max_y) {
    refresh_spatial_index();
    Index& x = index;
    std::vector<int32_t>& out = x.answer;
    out.clear();
    if (bypassed) {
        for (int32_t p = 1; p <= store.object_count; ++p) out.push_back(p);
        return out;
    }
    const IndexBox q = outward_index_box(min_x, min_y, max_x, max_y);
    if (!(q.min_x <= q.max_x && q.min_y <= q.max_y)) {
        // A box of no extent (or not a number) meets only what is everywhere.
        out = x.everywhere;
        return out;
    }
    for (const Level& lv : x.levels) {
        // A position's box reaches at most half a cell beyond its home cell.
        const double half = lv.cell / 2;
        const int32_t i0 = cell_coordinate(double(q.min_x) - half, x.min_x, lv.cell, lv.nx);
        const int32_t i1 = cell_coordinate(double(q.max_x) + half, x.min_x, lv.cell, lv.nx);
        const int32_t j0 = cell_coordinate(double(q.min_y) - half, x.min_y, lv.cell, lv.ny);
        const int32_t j1 = cell_coordinate(double(q.max_y) + half, x.min_y, lv.cell, lv.ny);
        for (int32_t j = j0; j <= j1; ++j) {
            const size_t row = lv.first_cell + size_t(j) * size_t(lv.nx);
            for (uint32_t k = x.cell_start[row + size_t(i0)], e = x.cell_start[row + size_t(i1) + 1]; k < e; ++k) {
                const int32_t p = x.cell_items[k];
                if (x.boxes[size_t(p)].meets(q)) out.push_back(p);
            }
        }
    }
    for (const int32_t p : x.loose)
        if (x.boxes[size_t(p)].meets(q)) out.push_back(p);
    out.insert(out.end(), x.everywhere.begin(), x.everywhere.end());
    std::sort(out.begin(), out.end());
    return out;
}

int32_t group_depth_at(int32_t position) {
    refresh_spatial_index();
    const Index& x = index;
    const size_t i = size_t(std::lower_bound(x.markers.begin(), x.markers.end(), position) - x.markers.begin());
    return x.depth_from[i];
}

bool index_may_reach(int32_t position, const IndexBox& box) {
    const Index& x = index;
    if (bypassed || position < 1 || size_t(position) >= x.places.size()) return true;
    return x.places[size_t(position)] != IndexPlace::boxed || x.boxes[size_t(position)].meets(box);
}

bool index_box_strictly_inside(int32_t position, double min_x, double min_y, double max_x, double max_y) {
    const Index& x = index;
    if (bypassed || position < 1 || size_t(position) >= x.places.size() ||
        x.places[size_t(position)] != IndexPlace::boxed)
        return false;
    const IndexBox& b = x.boxes[size_t(position)];
    return double(b.min_x) > min_x && double(b.max_x) < max_x && double(b.min_y) > min_y && double(b.max_y) < max_y;
}

const std::vector<std::pair<int32_t, int32_t>>& top_level_groups() {
    refresh_spatial_index();
    return index.top_groups;
}

const std::vector<int32_t>& group_marker_positions() {
    refresh_spatial_index();
    return index.markers;
}

std::vector<int32_t> with_enclosing_groups(std::vector<int32_t> found, bool ends,
                                           const std::function<bool(int32_t)>& take_start) {
    const std::vector<int32_t>& markers = group_marker_positions();
    std::vector<int32_t> out;
    out.reserve(found.size() + 16);
    // The live group starts around the walk, innermost last: whether each is
    // taken, and whether it and every one outside it are.
    struct Open {
        int32_t start;
        bool taken, covered;
    };
    std::vector<Open> open;
    const auto take_open = [&] {
        for (size_t i = open.size(); i-- > 0 && !open[i].covered;) {
            open[i].covered = true;
            if (!open[i].taken) out.push_back(open[i].start);
            open[i].taken = true;
        }
    };
    size_t f = 0;
    for (const int32_t m : markers) {
        for (; f < found.size() && found[f] <= m; ++f) {
            out.push_back(found[f]);
            take_open();
        }
        if (!is_object_live(m)) continue;
        if (get_object_kind(m) == kind_group_start) {
            const bool taken = take_start && take_start(m);
            open.push_back({m, taken, false});
            if (taken) out.push_back(m);
        } else if (!open.empty()) {
            if (ends && open.back().taken) out.push_back(m);
            open.pop_back();
        }
    }
    for (; f < found.size(); ++f) {
        out.push_back(found[f]);
        take_open();
    }
    std::sort(out.begin(), out.end());
    out.erase(std::unique(out.begin(), out.end()), out.end());
    return out;
}

std::string compare_spatial_index() {
    refresh_spatial_index();
    const Index& x = index;
    const int32_t n = std::max(store.object_count, 0);
    if (x.boxes.size() != size_t(n) + 1) return "index holds " + std::to_string(x.boxes.size() - 1) + " positions";
    size_t marker = 0, everywhere = 0;
    int32_t depth = 0;
    for (int32_t p = 1; p <= n; ++p) {
        const TObjectKind k = get_object_kind(p);
        if (k == kind_group_start || k == kind_group_end) {
            if (marker >= x.markers.size() || x.markers[marker] != p)
                return "group marker at " + std::to_string(p) + " missing";
            ++marker;
        }
        IndexBox b;
        const IndexPlace place = index_box_of(p, b);
        if (place != x.places[size_t(p)] || (place == IndexPlace::boxed && !(b == x.boxes[size_t(p)])))
            return "box of position " + std::to_string(p) + " out of step";
        if (place == IndexPlace::everywhere) {
            if (everywhere >= x.everywhere.size() || x.everywhere[everywhere] != p)
                return "position " + std::to_string(p) + " missing among the unbounded";
            ++everywhere;
        }
    }
    if (marker != x.markers.size()) return "group markers beyond the store";
    if (everywhere != x.everywhere.size()) return "unbounded positions beyond the store";
    for (int32_t p = n; p >= 1; --p) {
        const TObjectKind k = get_object_kind(p);
        if ((k == kind_group_end || k == kind_group_start) && is_object_live(p)) depth += k == kind_group_end ? 1 : -1;
        if (group_depth_at(p) != depth) return "group depth at " + std::to_string(p) + " out of step";
    }
    std::vector<std::pair<int32_t, int32_t>> tops;
    int32_t nesting = 0;
    for (int32_t p = 1; p <= n; ++p) {
        const TObjectKind k = get_object_kind(p);
        if (k == kind_group_start) {
            if (nesting++ == 0) tops.push_back({p, n + 1});
        } else if (k == kind_group_end && nesting > 0 && --nesting == 0) {
            tops.back().second = p;
        }
    }
    if (tops != x.top_groups) return "outermost groups out of step";
    // Every boxed position sits in one cell.
    std::vector<uint8_t> seen(size_t(n) + 1, 0);
    for (const int32_t p : x.cell_items) {
        if (p == 0) continue;  // left its cell
        if (p < 1 || p > n || seen[size_t(p)]) return "grid entry " + std::to_string(p) + " wrong";
        seen[size_t(p)] = 1;
    }
    for (const int32_t p : x.loose) {
        if (p < 1 || p > n || seen[size_t(p)]) return "entry " + std::to_string(p) + " outside the grid wrong";
        seen[size_t(p)] = 1;
    }
    if (!std::is_sorted(x.loose.begin(), x.loose.end())) return "positions outside the grid out of order";
    for (int32_t p = 1; p <= n; ++p)
        if ((x.places[size_t(p)] == IndexPlace::boxed) != (seen[size_t(p)] != 0))
            return "grid misses position " + std::to_string(p);
    return {};
}

void set_spatial_index_bypassed(bool on) { bypassed = on; }

uint64_t spatial_index_builds() { return builds; }

double spatial_index_bytes() {
    const Index& x = index;
    return double(x.boxes.capacity() * sizeof(IndexBox) + x.places.capacity() * sizeof(IndexPlace) +
                  x.cell_start.capacity() * sizeof(uint32_t) + x.cell_items.capacity() * sizeof(int32_t) +
                  x.everywhere.capacity() * sizeof(int32_t) + x.loose.capacity() * sizeof(int32_t) + x.markers.capacity() * sizeof(int32_t) +
                  x.depth_from.capacity() * sizeof(int32_t) + x.levels.capacity() * sizeof(Level));
}

}  // namespace zk
