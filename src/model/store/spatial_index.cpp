#include "model/store/spatial_index.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>
#include <thread>

#include "model/settings/dimension_settings.h"
#include "model/settings/list_helpers.h"
#include "model/settings/settings.h"
#include "model/state/services.h"
#include "model/state/state.h"
#include "model/store/accessors.h"
#include "model/store/object_store.h"
#include "model/store/records.h"
#include "platform/large_block.h"
#include "platform/threads.h"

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

// The per-object arrays of a large drawing take megabytes that are filled
// at once: on large blocks they take a page fault per huge page, not per
// four kilobytes.
template <class T>
using LargeVector = std::vector<T, LargeBlockAllocator<T>>;

struct Index {
    // What the index was built from: a change of any of them that the
    // geometry journal cannot account for means a rebuild.
    bool built = false;
    uint64_t epoch = 0;
    uint32_t change_count = 0;  // store_change_count less the journal's scoped changes
    int32_t object_count = -1, positions_used = -1;
    int8_t undo_current = 0, undo_newest = 0;
    const void* kinds_data = nullptr;

    // Per identity (the store's object_index_ids), so that objects moving
    // to other positions keep their entries; 0 is no object.
    LargeVector<IndexBox> boxes;
    LargeVector<IndexPlace> places;
    LargeVector<uint8_t> pixels;          // view pixels the object may show beyond its box; none without the layout
    uint8_t most_pixels = 0;              // the most of them any identity took since the build
    LargeVector<int32_t> id_pos;          // the position, 0 when gone
    double min_x = 0, min_y = 0;
    std::vector<Level> levels;
    LargeVector<uint32_t> cell_start;     // all levels' cells, one past the end each
    LargeVector<int32_t> cell_items;      // identities, in cell order; 0 where one has left its cell
    // The same for the identities that show pixels beyond their boxes,
    // which questions from a view look for farther out.
    LargeVector<uint32_t> pixel_cell_start;
    LargeVector<int32_t> pixel_cell_items;
    std::vector<int32_t> loose;           // identities kept outside the grid since it was laid out, ascending
    std::vector<int32_t> everywhere_ids;  // identities kept `everywhere`
    std::vector<int32_t> everywhere;      // their positions, ascending
    std::vector<int32_t> markers;         // group starts and ends, ascending
    std::vector<int32_t> depth_from;      // depth_from[i]: the markers i.. counted from the top
    std::vector<std::pair<int32_t, int32_t>> top_groups;
    std::vector<int32_t> answer;
    std::vector<uint64_t> answer_bits;  // positions found, one bit each, for large answers
};
Index index;
bool bypassed = false;

// The pixels an identity shows beyond its box.
uint8_t pixels_of(const Index& x, int32_t id) { return x.pixels.empty() ? 0 : x.pixels[size_t(id)]; }
uint64_t builds = 0;
// Counts every build and catch-up: what is kept per group outside the index
// (which groups are closed) is judged anew after any of them.
uint64_t generation = 0;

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

// The box a layout hook gives (a dimension's, a flowing text's), with the
// pixels its parts of a pixel size reach beyond; false where it may show
// anywhere or reaches too many pixels beyond its box.
bool add_reach(const std::function<bool(int32_t, IndexReach&)>& reach_of, int32_t p, BoxBuilder& b, uint8_t& pixels) {
    IndexReach r;
    if (!reach_of(p, r) || !(r.pixels >= 0 && r.pixels <= max_index_pixels)) return false;
    b.add(r.min_x, r.min_y);
    b.add(r.max_x, r.max_y);
    pixels = uint8_t(std::ceil(r.pixels));
    return true;
}

// The number of a dimension, its tolerances, terminators and extension lines
// lie around its points by at most this much: every length of its layout is
// a size of the record, the number at most a full cell per character.
double dimension_margin(const tmessdaten& d) {
    const double chars = 24.0 + double(d.number_text.size() + d.upper_tolerance.size() + d.lower_tolerance.size());
    const double cell = 1.38 * (std::fabs(double(d.text_height)) + std::fabs(double(d.tolerance_text_height))) + 1;
    return chars * cell + 4 * std::fabs(double(d.terminator_size)) + std::fabs(double(d.line_overshoot)) +
           std::fabs(double(d.ext_line_overshoot)) + std::fabs(double(d.ext_line_length)) + 50;
}

// Whether dimensions are laid out for their boxes (the annotation floor's
// hook is installed), else padded.
bool dimensions_laid_out() { return bool(services.dimension_index_box); }
// Whether flowing texts are laid out for their boxes (the renderer's hook is
// installed), else kept everywhere.
bool flowing_texts_laid_out() { return bool(services.flowing_text_index_box); }
// Whether some objects may show pixels beyond their boxes.
bool pixels_kept() { return dimensions_laid_out() || flowing_texts_laid_out(); }

// What the layout of dimensions reads beyond their records: a change of any
// of them finds every dimension's box anew. Compared bit for bit (a scale
// that is not a number stays the same).
struct LayoutInputs {
    bool laid_out = false;
    bool texts_laid_out = false;
    std::array<double, layer_count + 1> layer_scales{};
    std::array<int64_t, pen_count> pen_widths{};
    double drawing_scale = 0, unit_factor = 0, leader_gap = 0;
    std::string unit_name;
    uint8_t unit = 0, use_pen_widths = 0, raw = 0;
    char separator = 0;
    bool show_edited = false;
};

LayoutInputs layout_inputs_now() {
    LayoutInputs in;
    in.laid_out = dimensions_laid_out();
    in.texts_laid_out = flowing_texts_laid_out();
    if (!in.laid_out) return in;
    in.layer_scales = state.layers.layer_scales;
    in.pen_widths = state.sheet.pen_widths;
    in.drawing_scale = state.sheet.drawing_scale;
    in.unit_factor = state.sheet.display_unit_factor;
    in.leader_gap = state.dimension.current_dimension_settings.dimension_leader_gap;
    in.unit_name = state.sheet.display_unit_name;
    in.unit = state.sheet.display_unit;
    in.use_pen_widths = state.display.use_pen_widths;
    in.raw = state.dimension.dimension_raw_evaluation;
    in.separator = list_helpers.decimal_separator;
    in.show_edited = settings.show_edited_dimensions;
    return in;
}

bool same_bits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

LayoutInputs layout_inputs_built;  // what the index's boxes were found with

bool layout_inputs_unchanged(const LayoutInputs& in) {
    if (in.laid_out != dimensions_laid_out() || in.texts_laid_out != flowing_texts_laid_out()) return false;
    if (!in.laid_out) return true;
    return std::memcmp(in.layer_scales.data(), state.layers.layer_scales.data(), sizeof in.layer_scales) == 0 &&
           std::memcmp(in.pen_widths.data(), state.sheet.pen_widths.data(), sizeof in.pen_widths) == 0 &&
           same_bits(in.drawing_scale, state.sheet.drawing_scale) &&
           same_bits(in.unit_factor, state.sheet.display_unit_factor) &&
           same_bits(in.leader_gap, state.dimension.current_dimension_settings.dimension_leader_gap) &&
           in.unit == state.sheet.display_unit && in.use_pen_widths == state.display.use_pen_widths &&
           in.raw == state.dimension.dimension_raw_evaluation && in.separator == list_helpers.decimal_separator &&
           in.show_edited == settings.show_edited_dimensions && in.unit_name == state.sheet.display_unit_name;
}

}  // namespace

IndexBox outward_index_box(double min_x, double min_y, double max_x, double max_y) {
    return IndexBox{down(min_x), down(min_y), up(max_x), up(max_y)};
}

IndexPlace index_box_of(int32_t p, IndexBox& box) {
    uint8_t pixels = 0;
    return index_box_of(p, box, pixels);
}

IndexPlace index_box_of(int32_t p, IndexBox& box, uint8_t& pixels) {
    pixels = 0;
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
            if (dimensions_laid_out()) {
                // The box of its layout, with the pixels its parts of a
                // pixel size reach beyond; many of them: kept everywhere.
                if (!add_reach(services.dimension_index_box, p, b, pixels)) return IndexPlace::everywhere;
                break;
            }
            const uint8_t k = d->dimension_kind;
            if (k < 2 || k > 13 || k == 11) return IndexPlace::everywhere;
            const bool hand = d->text_offset.x != 0 || d->text_offset.y != 0;
            if (k == 10) {
                const TPointD symbol = angle_symbol_place(*d);
                b.add_around(symbol.x, symbol.y, d->p4.x);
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
        case kind_flowing_text: {
            // The box of everything its layout draws, with the pixels its 3D
            // copies reach beyond; without the layout, or with many such
            // pixels: kept everywhere.
            if (!flowing_texts_laid_out() || !add_reach(services.flowing_text_index_box, p, b, pixels))
                return IndexPlace::everywhere;
            break;
        }
        default: return IndexPlace::none;                       // group markers, unknown kinds
    }
    return b.finish(box);
}

namespace {

uint32_t unscoped_change_count() { return state.document.store_change_count - geometry_journal.scoped_changes; }

void forget_journal() {
    GeometryJournal& j = geometry_journal;
    j.ids.clear();
    j.removed_ids.clear();
    j.first_moved = INT32_MAX;
    j.unnamed = false;
    j.kinds_before_growth = j.kinds_after_growth = nullptr;
}

// Past this many identities outside the grid the questions slow down more
// than laying the grid out again costs.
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

// The cell a boxed identity is kept in (the grid must have levels).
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

// The box of identity 0, where an identity that left its cell leaves its
// entry: it meets nothing.
IndexBox no_box() {
    const float inf = std::numeric_limits<float>::infinity();
    return IndexBox{inf, inf, -inf, -inf};
}

// The per-identity arrays hold `id`.
void make_room_for(int32_t id) {
    Index& x = index;
    if (size_t(id) < x.id_pos.size()) return;
    const size_t n = size_t(id) + 1;
    x.boxes.resize(n, IndexBox{});
    x.places.resize(n, IndexPlace::none);
    if (!x.pixels.empty()) x.pixels.resize(n, 0);
    x.id_pos.resize(n, 0);
}

// The positions of the identities kept everywhere, ascending.
void place_everywhere() {
    Index& x = index;
    x.everywhere.clear();
    for (const int32_t id : x.everywhere_ids) x.everywhere.push_back(x.id_pos[size_t(id)]);
    std::sort(x.everywhere.begin(), x.everywhere.end());
}

// Lays the grid out anew over the boxes the index holds (the store is not
// asked): every boxed identity of a position 1..object_count in one cell.
void lay_out_grid() {
    Index& x = index;
    const int32_t n = std::max(store.object_count, 0);
    const int32_t* ids = store.object_index_ids.data();
    x.levels.clear();
    x.cell_start.clear();
    x.cell_items.clear();
    x.pixel_cell_start.clear();
    x.pixel_cell_items.clear();
    x.loose.clear();
    double min_x = std::numeric_limits<double>::infinity(), min_y = min_x, max_x = -min_x, max_y = -min_x;
    double size_sum = 0;
    int32_t boxed = 0;
    bool any_pixels = false;
    for (int32_t p = 1; p <= n; ++p) {
        const int32_t id = ids[p];
        if (x.places[size_t(id)] != IndexPlace::boxed) continue;
        const IndexBox& b = x.boxes[size_t(id)];
        ++boxed;
        any_pixels = any_pixels || pixels_of(x, id) != 0;
        min_x = std::min(min_x, double(b.min_x));
        min_y = std::min(min_y, double(b.min_y));
        max_x = std::max(max_x, double(b.max_x));
        max_y = std::max(max_y, double(b.max_y));
        size_sum += std::max(double(b.max_x) - double(b.min_x), double(b.max_y) - double(b.min_y));
    }
    if (boxed == 0) return;
    const double w = std::max(max_x - min_x, 1e-9), h = std::max(max_y - min_y, 1e-9);
    // The finest cells: about two objects each, and no smaller than the
    // usual object, so that most objects sit on the finest level.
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
    if (any_pixels) x.pixel_cell_start.assign(cells + 1, 0);
    LargeVector<uint32_t> home(size_t(n) + 1, 0);
    for (int32_t p = 1; p <= n; ++p) {
        const int32_t id = ids[p];
        if (x.places[size_t(id)] != IndexPlace::boxed) continue;
        const size_t c = home_cell(x.boxes[size_t(id)]);
        home[size_t(p)] = uint32_t(c);
        ++(pixels_of(x, id) != 0 ? x.pixel_cell_start : x.cell_start)[c + 1];
    }
    for (LargeVector<uint32_t>* start : {&x.cell_start, &x.pixel_cell_start})
        for (size_t c = 1; c < start->size(); ++c) (*start)[c] += (*start)[c - 1];
    x.cell_items.resize(x.cell_start.back());
    LargeVector<uint32_t> fill(x.cell_start.begin(), x.cell_start.end() - 1);
    LargeVector<uint32_t> pixel_fill;
    if (any_pixels) {
        x.pixel_cell_items.resize(x.pixel_cell_start.back());
        pixel_fill.assign(x.pixel_cell_start.begin(), x.pixel_cell_start.end() - 1);
    }
    for (int32_t p = 1; p <= n; ++p) {
        const int32_t id = ids[p];
        if (x.places[size_t(id)] != IndexPlace::boxed) continue;
        if (pixels_of(x, id) != 0)
            x.pixel_cell_items[pixel_fill[home[size_t(p)]]++] = id;
        else
            x.cell_items[fill[home[size_t(p)]]++] = id;
    }
}

// From this many objects on, a whole build finds their boxes on several threads.
constexpr int32_t parallel_build_from = 100'000;

// The texts' and the laid-out dimensions' boxes come from the font engine,
// which is asked on this thread only.
bool boxed_on_this_thread(TObjectKind k) {
    return k == kind_text || (k == kind_dimension && dimensions_laid_out()) ||
           (k == kind_flowing_text && flowing_texts_laid_out());
}

// The boxes and places of positions 1..n (numbered by their positions), on
// several threads, except those boxed on this thread. A share whose thread
// the system refused, or whose thread met a refused allocation, is found
// here afterwards; what fails here goes on to the caller.
void find_boxes_in_parallel(int32_t n) {
    if (n < parallel_build_from) return;
    Index* const x = &index;
    const auto find = [x](int32_t from, int32_t to) {
        uint8_t none = 0;
        for (int32_t p = from; p <= to; ++p)
            if (!boxed_on_this_thread(get_object_kind(p)))
                x->places[size_t(p)] =
                    index_box_of(p, x->boxes[size_t(p)], x->pixels.empty() ? none : x->pixels[size_t(p)]);
    };
    constexpr int32_t most_threads = 8;
    const int32_t threads = int32_t(std::clamp(std::thread::hardware_concurrency(), 1u, unsigned(most_threads)));
    const int32_t share = n / threads + 1;
    const auto share_from = [share](int32_t t) { return t * share + 1; };
    const auto share_to = [share, n](int32_t t) { return std::min(n, (t + 1) * share); };
    // Held in place, without the heap; every helper is joined before they go,
    // whatever this thread meets.
    struct Helpers {
        std::array<std::thread, most_threads> threads;
        std::array<std::atomic<bool>, most_threads> done{};
        ~Helpers() {
            for (std::thread& h : threads)
                if (h.joinable()) h.join();
        }
    } helpers;
    for (int32_t t = 1; t < threads; ++t) {
        const bool started = start_thread(helpers.threads[size_t(t)], [&find, &helpers, &share_from, &share_to, t] {
            try {
                find(share_from(t), share_to(t));
                helpers.done[size_t(t)] = true;
            } catch (...) {
                // Left to the calling thread.
            }
        });
        if (!started) break;
    }
    find(1, share_to(0));
    for (int32_t t = 1; t < threads; ++t) {
        if (helpers.threads[size_t(t)].joinable()) helpers.threads[size_t(t)].join();
        if (!helpers.done[size_t(t)]) find(share_from(t), share_to(t));
    }
}

// The whole index from the store: after a load, a clear, or a change that
// named nothing. The objects are numbered afresh by their positions.
void build_index() {
    ++builds;
    Index& x = index;
    // A build that stops midway (memory short) leaves nothing to catch up
    // from: the next refresh builds it whole.
    x.built = false;
    ObjectStore& s = store;
    const int32_t n = std::max(s.object_count, 0);
    const int32_t used = std::max(s.object_positions_used, n);
    GeometryJournal& j = geometry_journal;
    for (int32_t p = 1; p <= used; ++p) s.object_index_ids[size_t(p)] = p;
    j.next_id = used + 1;
    j.free_ids.clear();
    // Room for the objects drawn next, caught up without moving the arrays.
    const size_t room = size_t(used) + 1 + loose_limit(n);
    x.boxes.reserve(room);
    x.places.reserve(room);
    x.id_pos.reserve(room);
    x.boxes.assign(size_t(used) + 1, IndexBox{});
    x.places.assign(size_t(used) + 1, IndexPlace::none);
    // Only laid-out dimensions and flowing texts show pixels beyond their boxes.
    if (pixels_kept()) {
        x.pixels.reserve(room);
        x.pixels.assign(size_t(used) + 1, 0);
    } else {
        LargeVector<uint8_t>().swap(x.pixels);
    }
    uint8_t none = 0;
    x.id_pos.assign(size_t(used) + 1, 0);
    x.everywhere_ids.clear();
    x.markers.clear();
    find_boxes_in_parallel(n);
    for (int32_t p = 1; p <= n; ++p) {
        const TObjectKind k = get_object_kind(p);
        if (k == kind_group_start || k == kind_group_end) x.markers.push_back(p);
        x.id_pos[size_t(p)] = p;
        if (boxed_on_this_thread(k) || n < parallel_build_from)
            x.places[size_t(p)] = index_box_of(p, x.boxes[size_t(p)], x.pixels.empty() ? none : x.pixels[size_t(p)]);
        if (x.places[size_t(p)] == IndexPlace::everywhere) x.everywhere_ids.push_back(p);
    }
    x.most_pixels = 0;
    for (int32_t p = 1; p <= n; ++p) x.most_pixels = std::max(x.most_pixels, pixels_of(x, p));
    x.everywhere = x.everywhere_ids;
    count_group_depths(n);
    lay_out_grid();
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
    layout_inputs_built = layout_inputs_now();
    x.built = true;
    ++generation;
    forget_journal();
}

// Takes an identity out of the grid cell its old box put it in; false when
// it was not there (it was kept outside the grid already).
bool take_out_of_grid(int32_t id, const IndexBox& old_box) {
    Index& x = index;
    if (x.levels.empty()) return false;
    const size_t c = home_cell(old_box);
    for (uint32_t k = x.cell_start[c], e = x.cell_start[c + 1]; k < e; ++k)
        if (x.cell_items[k] == id) {
            x.cell_items[k] = 0;
            return true;
        }
    if (x.pixel_cell_start.empty()) return false;
    for (uint32_t k = x.pixel_cell_start[c], e = x.pixel_cell_start[c + 1]; k < e; ++k)
        if (x.pixel_cell_items[k] == id) {
            x.pixel_cell_items[k] = 0;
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
void erase_value(std::vector<int32_t>& v, int32_t id) {
    const auto at = std::find(v.begin(), v.end(), id);
    if (at != v.end()) v.erase(at);
}

// An identity leaves its place in the index (its box stays for the grid).
void unplace(int32_t id) {
    Index& x = index;
    const IndexPlace was = x.places[size_t(id)];
    if (was == IndexPlace::boxed) take_out_of_grid(id, x.boxes[size_t(id)]);
    if (was == IndexPlace::everywhere) erase_value(x.everywhere_ids, id);
    x.places[size_t(id)] = IndexPlace::none;
}

// Brings the index in step with what the journal names, in time of the
// objects named and of the positions from the lowest one that moved: the
// objects taken out leave the index (their identities are given back to the
// store), the moved ones get their new positions, the named ones their new
// boxes; an object whose box changed leaves its cell for the short list
// kept outside the grid (new objects start there), and the grid is laid out
// anew from the boxes held once that list grows long. False, with the index
// as it was, when the journal cannot account for every change; a rebuild
// follows.
bool catch_up_index() {
    Index& x = index;
    GeometryJournal& j = geometry_journal;
    ObjectStore& s = store;
    if (!x.built || j.unnamed || x.change_count != unscoped_change_count()) return false;
    const void* kinds = s.object_kinds.data();
    if (kinds != x.kinds_data && !(j.kinds_before_growth == x.kinds_data && j.kinds_after_growth == kinds))
        return false;
    const int32_t n = s.object_count, old_n = x.object_count;
    if (n != s.object_positions_used || x.positions_used != old_n || n < 0) return false;
    const int32_t* ids = s.object_index_ids.data();
    const int32_t start = std::min({j.first_moved, old_n + 1, n + 1});

    // The objects taken out.
    for (const int32_t id : j.removed_ids) {
        if (id < 1 || size_t(id) >= x.id_pos.size() || x.id_pos[size_t(id)] == 0) continue;
        unplace(id);
        x.id_pos[size_t(id)] = 0;
        j.free_ids.push_back(id);
    }
    // The positions from the lowest one that moved: identities new to the
    // index and those that moved learn their positions.
    for (int32_t p = start; p <= n; ++p) {
        const int32_t id = ids[p];
        if (size_t(id) >= x.id_pos.size()) make_room_for(id);
        x.id_pos[size_t(id)] = p;
    }
    // The named objects: their boxes, their marker and everywhere entries.
    std::vector<int32_t>& changed = j.ids;
    std::sort(changed.begin(), changed.end());
    changed.erase(std::unique(changed.begin(), changed.end()), changed.end());
    bool groups_changed = x.undo_current != s.undo_step_current || x.undo_newest != s.undo_step_newest;
    bool everywhere_changed = start <= std::max(old_n, n);
    bool loose_changed = !j.removed_ids.empty();
    for (const int32_t id : changed) {
        if (id < 1 || size_t(id) >= x.id_pos.size()) continue;
        const int32_t p = x.id_pos[size_t(id)];
        if (p < 1 || p > n || ids[p] != id) continue;  // gone
        const TObjectKind k = get_object_kind(p);
        const bool marker = k == kind_group_start || k == kind_group_end;
        if (p < start) {
            // Positions from `start` on are counted anew below.
            const bool was_marker = std::binary_search(x.markers.begin(), x.markers.end(), p);
            if (marker && !was_marker) insert_sorted(x.markers, p);
            if (!marker && was_marker) erase_sorted(x.markers, p);
            groups_changed = groups_changed || was_marker;
        }
        groups_changed = groups_changed || marker;

        const IndexPlace was = x.places[size_t(id)];
        IndexBox b{};
        uint8_t px = 0;
        const IndexPlace place = index_box_of(p, b, px);
        x.most_pixels = std::max(x.most_pixels, px);
        if (was == place && (place != IndexPlace::boxed || (b == x.boxes[size_t(id)] && px == pixels_of(x, id))))
            continue;
        unplace(id);
        loose_changed = true;
        x.boxes[size_t(id)] = b;
        x.places[size_t(id)] = place;
        if (!x.pixels.empty()) x.pixels[size_t(id)] = px;
        if (place == IndexPlace::boxed) x.loose.push_back(id);
        if (place == IndexPlace::everywhere) x.everywhere_ids.push_back(id);
        everywhere_changed = everywhere_changed || was == IndexPlace::everywhere || place == IndexPlace::everywhere;
    }
    if (loose_changed) {
        // Identities that left the grid twice, or that went, once.
        std::sort(x.loose.begin(), x.loose.end());
        x.loose.erase(std::unique(x.loose.begin(), x.loose.end()), x.loose.end());
        std::erase_if(x.loose, [&](int32_t id) { return x.places[size_t(id)] != IndexPlace::boxed; });
    }
    if (start <= std::max(old_n, n)) {
        // The markers from `start` on, counted from the store's kinds.
        const auto from = std::lower_bound(x.markers.begin(), x.markers.end(), start);
        const size_t kept = size_t(from - x.markers.begin());
        std::vector<int32_t>& before = x.answer;  // scratch until the next question
        before.assign(from, x.markers.end());
        x.markers.erase(from, x.markers.end());
        const TObjectKind* kind = s.object_kinds.data();
        for (int32_t p = start; p <= n; ++p)
            if (kind[p] == kind_group_start || kind[p] == kind_group_end) x.markers.push_back(p);
        groups_changed = groups_changed || !std::equal(before.begin(), before.end(), x.markers.begin() + std::ptrdiff_t(kept),
                                                       x.markers.end());
    }
    if (everywhere_changed) place_everywhere();
    if (groups_changed) {
        count_group_depths(n);
    } else if (!x.top_groups.empty() && x.top_groups.back().second == old_n + 1) {
        // Only the last outermost group can be open; it now runs to the new end.
        x.top_groups.back().second = n + 1;
    }
    const bool regrid = x.loose.size() > loose_limit(n);
    note_built_from_store();
    if (regrid) lay_out_grid();
    return true;
}

}  // namespace

void refresh_spatial_index() {
    // A change of what dimensions are laid out with moves every one of them.
    if (index.built && !layout_inputs_unchanged(layout_inputs_built)) {
        build_index();
        return;
    }
    if (!index_in_step() && !catch_up_index()) build_index();
}

namespace {

// Positions 1..n into ascending order. Many of them (a view of the whole
// drawing) are put there through one bit per position, which takes a pass
// over the bits instead of a sort.
void put_in_order(std::vector<int32_t>& positions, int32_t n, std::vector<uint64_t>& bits) {
    if (positions.size() < 4096 || positions.size() < size_t(n) / 16) {
        std::sort(positions.begin(), positions.end());
        return;
    }
    bits.assign(size_t(n) / 64 + 1, 0);
    size_t marked = 0;
    for (const int32_t p : positions) {
        uint64_t& word = bits[size_t(p) / 64];
        const uint64_t bit = uint64_t(1) << (size_t(p) % 64);
        marked += (word & bit) == 0;
        word |= bit;
    }
    if (marked != positions.size()) {
        // A position found twice stays twice, as the sort keeps it.
        std::sort(positions.begin(), positions.end());
        return;
    }
    positions.clear();
    for (size_t w = 0; w < bits.size(); ++w)
        for (uint64_t word = bits[w]; word != 0; word &= word - 1)
            positions.push_back(int32_t(w * 64 + size_t(std::countr_zero(word))));
}

}  // namespace

const std::vector<int32_t>& spatial_candidates(double min_x, double min_y, double max_x, double max_y) {
    return spatial_candidates(min_x, min_y, max_x, max_y, 0, 0);
}

const std::vector<int32_t>& spatial_candidates(double min_x, double min_y, double max_x, double max_y,
                                               double units_per_pixel, double granted_pixels) {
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
    // The objects that show more pixels beyond their boxes than the question
    // grants are asked with the box grown by the pixels they lack.
    const double step = std::isfinite(units_per_pixel) && units_per_pixel > 0 ? units_per_pixel : 0;
    const double lacking = step > 0 ? std::max(0.0, double(x.most_pixels) - std::max(granted_pixels, 0.0)) : 0;
    const double grow = lacking * step;
    const IndexBox reach = grow > 0 ? outward_index_box(double(q.min_x) - grow, double(q.min_y) - grow,
                                                        double(q.max_x) + grow, double(q.max_y) + grow)
                                    : q;
    const uint8_t* pixels = x.pixels.data();
    const double granted = std::max(granted_pixels, 0.0);
    const auto meets = [&](int32_t id) {
        const IndexBox& b = x.boxes[size_t(id)];
        if (b.meets(q)) return true;
        if (grow <= 0 || double(pixels[size_t(id)]) <= granted || !b.meets(reach)) return false;
        const double g = (double(pixels[size_t(id)]) - granted) * step;
        return double(b.min_x) - g <= double(q.max_x) && double(q.min_x) <= double(b.max_x) + g &&
               double(b.min_y) - g <= double(q.max_y) && double(q.min_y) <= double(b.max_y) + g;
    };
    const int32_t* ids = store.object_index_ids.data();
    const int32_t n = store.object_count;
    // An identity's position, as long as the store holds it there.
    const auto take = [&](int32_t id) {
        const int32_t p = x.id_pos[size_t(id)];
        if (p >= 1 && p <= n && ids[p] == id) out.push_back(p);
    };
    // The cells a question looks at on a level: an object's box reaches at
    // most half a cell beyond its home cell.
    struct CellRange {
        int32_t i0, i1, j0, j1;
    };
    const auto range_on = [&](const Level& lv, const IndexBox& r) {
        const double half = lv.cell / 2;
        return CellRange{cell_coordinate(double(r.min_x) - half, x.min_x, lv.cell, lv.nx),
                         cell_coordinate(double(r.max_x) + half, x.min_x, lv.cell, lv.nx),
                         cell_coordinate(double(r.min_y) - half, x.min_y, lv.cell, lv.ny),
                         cell_coordinate(double(r.max_y) + half, x.min_y, lv.cell, lv.ny)};
    };
    const bool every_cell = std::all_of(x.levels.begin(), x.levels.end(), [&](const Level& lv) {
        const CellRange r = range_on(lv, q);
        return r.i0 == 0 && r.j0 == 0 && r.i1 == lv.nx - 1 && r.j1 == lv.ny - 1;
    });
    if (every_cell) {
        // A question over every cell (a view of the whole drawing) meets
        // every identity the grid and the loose list keep: taken in the
        // order of positions, with no sort after, and the positions kept
        // everywhere merged in.
        for (int32_t p = 1; p <= n; ++p) {
            const int32_t id = ids[p];
            if (id < 1 || size_t(id) >= x.id_pos.size() || x.id_pos[size_t(id)] != p) continue;
            if (x.places[size_t(id)] == IndexPlace::boxed && meets(id)) out.push_back(p);
        }
        const size_t boxed = out.size();
        out.insert(out.end(), x.everywhere.begin(), x.everywhere.end());
        std::inplace_merge(out.begin(), out.begin() + std::ptrdiff_t(boxed), out.end());
        return out;
    }
    const auto scan = [&](const LargeVector<uint32_t>& start, const LargeVector<int32_t>& items, const IndexBox& r) {
        if (items.empty()) return;
        for (const Level& lv : x.levels) {
            const auto [i0, i1, j0, j1] = range_on(lv, r);
            for (int32_t j = j0; j <= j1; ++j) {
                const size_t row = lv.first_cell + size_t(j) * size_t(lv.nx);
                for (uint32_t k = start[row + size_t(i0)], e = start[row + size_t(i1) + 1]; k < e; ++k) {
                    const int32_t id = items[k];
                    if (meets(id)) take(id);
                }
            }
        }
    };
    scan(x.cell_start, x.cell_items, q);
    scan(x.pixel_cell_start, x.pixel_cell_items, reach);
    for (const int32_t id : x.loose)
        if (meets(id)) take(id);
    out.insert(out.end(), x.everywhere.begin(), x.everywhere.end());
    put_in_order(out, n, x.answer_bits);
    return out;
}

int32_t group_depth_at(int32_t position) {
    refresh_spatial_index();
    const Index& x = index;
    const size_t i = size_t(std::lower_bound(x.markers.begin(), x.markers.end(), position) - x.markers.begin());
    return x.depth_from[i];
}

namespace {

// The identity the index keeps for a position, or 0 when it keeps none there.
int32_t kept_id(int32_t position) {
    const Index& x = index;
    if (position < 1 || position > store.object_count) return 0;
    const int32_t id = store.object_index_ids[size_t(position)];
    if (id < 1 || size_t(id) >= x.id_pos.size() || x.id_pos[size_t(id)] != position) return 0;
    return id;
}

}  // namespace

bool index_may_reach(int32_t position, const IndexBox& box) {
    const Index& x = index;
    const int32_t id = bypassed ? 0 : kept_id(position);
    if (id == 0) return true;
    return x.places[size_t(id)] != IndexPlace::boxed || x.boxes[size_t(id)].meets(box);
}

IndexPlace kept_index_place(int32_t position, IndexBox& box) {
    const Index& x = index;
    const int32_t id = bypassed ? 0 : kept_id(position);
    if (id == 0) return IndexPlace::everywhere;
    box = x.boxes[size_t(id)];
    return x.places[size_t(id)];
}

bool index_box_strictly_inside(int32_t position, double min_x, double min_y, double max_x, double max_y) {
    const Index& x = index;
    const int32_t id = bypassed ? 0 : kept_id(position);
    if (id == 0 || x.places[size_t(id)] != IndexPlace::boxed) return false;
    const IndexBox& b = x.boxes[size_t(id)];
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
    if (markers.empty()) {
        // No group anywhere: the positions found are the walk.
        if (!std::is_sorted(found.begin(), found.end())) std::sort(found.begin(), found.end());
        found.erase(std::unique(found.begin(), found.end()), found.end());
        return found;
    }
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
    const int32_t* ids = store.object_index_ids.data();
    size_t marker = 0, everywhere = 0;
    int32_t depth = 0;
    std::vector<uint8_t> present(x.id_pos.size(), 0);
    for (int32_t p = 1; p <= n; ++p) {
        const int32_t id = ids[p];
        if (id < 1 || size_t(id) >= x.id_pos.size() || x.id_pos[size_t(id)] != p || present[size_t(id)])
            return "object at " + std::to_string(p) + " not found by its identity";
        present[size_t(id)] = 1;
        const TObjectKind k = get_object_kind(p);
        if (k == kind_group_start || k == kind_group_end) {
            if (marker >= x.markers.size() || x.markers[marker] != p)
                return "group marker at " + std::to_string(p) + " missing";
            ++marker;
        }
        IndexBox b;
        uint8_t px = 0;
        const IndexPlace place = index_box_of(p, b, px);
        if (place != x.places[size_t(id)] ||
            (place == IndexPlace::boxed && (!(b == x.boxes[size_t(id)]) || px != pixels_of(x, id))))
            return "box of position " + std::to_string(p) + " out of step";
        if (px > x.most_pixels) return "pixels of position " + std::to_string(p) + " beyond the most kept";
        if (place == IndexPlace::everywhere) {
            if (everywhere >= x.everywhere.size() || x.everywhere[everywhere] != p)
                return "position " + std::to_string(p) + " missing among the unbounded";
            ++everywhere;
        }
    }
    for (size_t id = 1; id < x.id_pos.size(); ++id)
        if (!present[id] && (x.id_pos[id] != 0 || x.places[id] != IndexPlace::none))
            return "identity " + std::to_string(id) + " of no object kept";
    if (marker != x.markers.size()) return "group markers beyond the store";
    if (everywhere != x.everywhere.size() || everywhere != x.everywhere_ids.size())
        return "unbounded positions beyond the store";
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
    // Every boxed object sits in one cell, or in the list outside the grid.
    std::vector<uint8_t> seen(x.id_pos.size(), 0);
    for (const auto* items : {&x.cell_items, &x.pixel_cell_items})
        for (const int32_t id : *items) {
            if (id == 0) continue;  // left its cell
            if (id < 1 || size_t(id) >= seen.size() || !present[size_t(id)] || seen[size_t(id)] ||
                (pixels_of(x, id) != 0) != (items == &x.pixel_cell_items))
                return "grid entry " + std::to_string(id) + " wrong";
            seen[size_t(id)] = 1;
        }
    for (const int32_t id : x.loose) {
        if (id < 1 || size_t(id) >= seen.size() || !present[size_t(id)] || seen[size_t(id)])
            return "entry " + std::to_string(id) + " outside the grid wrong";
        seen[size_t(id)] = 1;
    }
    if (!std::is_sorted(x.loose.begin(), x.loose.end())) return "objects outside the grid out of order";
    for (int32_t p = 1; p <= n; ++p)
        if ((x.places[size_t(ids[p])] == IndexPlace::boxed) != (seen[size_t(ids[p])] != 0))
            return "grid misses position " + std::to_string(p);
    return {};
}

void set_spatial_index_bypassed(bool on) { bypassed = on; }

uint64_t spatial_index_builds() { return builds; }

uint64_t spatial_index_generation() { return generation; }

double spatial_index_bytes() {
    const Index& x = index;
    return double(x.boxes.capacity() * sizeof(IndexBox) + x.places.capacity() * sizeof(IndexPlace) +
                  x.pixels.capacity() * sizeof(uint8_t) +
                  x.id_pos.capacity() * sizeof(int32_t) +
                  x.cell_start.capacity() * sizeof(uint32_t) + x.cell_items.capacity() * sizeof(int32_t) +
                  x.pixel_cell_start.capacity() * sizeof(uint32_t) + x.pixel_cell_items.capacity() * sizeof(int32_t) +
                  x.everywhere.capacity() * sizeof(int32_t) + x.loose.capacity() * sizeof(int32_t) + x.markers.capacity() * sizeof(int32_t) +
                  x.depth_from.capacity() * sizeof(int32_t) + x.levels.capacity() * sizeof(Level));
}

}  // namespace zk
