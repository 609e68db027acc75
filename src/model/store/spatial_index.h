#pragma once
// The spatial index of the object store: a box per object in drawing units
// (so that zoom and scroll never touch it) in a grid of several cell sizes,
// and the group markers with the depth a walk from the top meets at each.
// The searches take their candidates here and keep their own rules and
// drawing order; the index only leaves out what cannot be hit.
//
// A dimension is kept under the box of its layout at any zoom (laid out by
// the annotation floor through services.dimension_index_box; padded around
// its stored points without it) and the view pixels its parts of a pixel
// size reach beyond that box; a question from a view finds it as far as
// they reach. A change of what the layout reads beyond the record (scales,
// unit, pens, the decimal separator) finds every box anew. A flowing text
// is kept so under the box of what the renderer draws of it
// (services.flowing_text_index_box), everywhere without it.
//
// The index keeps its entries by the objects' identities (the store's
// object_index_ids), which travel with the objects when positions move, and
// follows the store through its geometry journal: the objects named as
// changed get new boxes, the objects taken out leave, and the positions from
// the lowest one whose object changed learn their objects anew. Every edit
// is caught up so, in time of what it touched; only a load, a clear, or a
// change that named nothing (a command without a step of its own, a command
// that failed half-way) has it rebuilt in one pass over the store.
//
//   IndexBox, index_box_of           the box one position is kept under, and the pixels beyond it
//   refresh_spatial_index            brings the index in step with the store
//   spatial_candidates               positions whose box meets a box, ascending
//   group_depth_at                   the group depth of a walk from the top at a position
//   index_may_reach                  one position against a box, for the drawing's culling
//   kept_index_place                 the place and box one position is kept under
//   group_marker_positions           the positions of group starts and ends, ascending
//   top_level_groups                 the outermost groups, start and end
//   with_enclosing_groups            found positions with the groups around them
//   compare_spatial_index            the index against a full recomputation
//   spatial_index_bytes              what the index holds, for measurements
//   spatial_index_builds             how often it was built whole, for measurements
//   set_spatial_index_bypassed       the full walk instead, for comparisons

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace zk {

// A box in drawing units, rounded outwards to floats.
struct IndexBox {
    float min_x = 0, min_y = 0, max_x = 0, max_y = 0;
    bool meets(const IndexBox& o) const {
        return min_x <= o.max_x && o.min_x <= max_x && min_y <= o.max_y && o.min_y <= max_y;
    }
    bool operator==(const IndexBox&) const = default;
};

// The box in floats that holds the given one.
IndexBox outward_index_box(double min_x, double min_y, double max_x, double max_y);

enum class IndexPlace : uint8_t {
    none,       // nothing to find: group markers, empty slots, objects without points
    boxed,      // found where its box lies
    everywhere  // a candidate of every question: endless guide lines, boxes not finite, flowing texts not laid out
};

// An object kept boxed shows at most this many view pixels beyond its box
// (a dimension's parts of a pixel size); one that would show more is kept
// everywhere. The drawing's culling grows its questions by more than this.
inline constexpr int max_index_pixels = 30;

// The box that holds everything of the object at a position that a pick, a
// search, a window selection or the drawing can reach (before the pick
// radius is added), and the view pixels it may show beyond it at any zoom.
IndexPlace index_box_of(int32_t position, IndexBox& box);
IndexPlace index_box_of(int32_t position, IndexBox& box, uint8_t& pixels);

void refresh_spatial_index();

// The positions (1..object_count, ascending) whose box meets the box given in
// drawing units, with every position kept `everywhere`. The vector is the
// index's own and lives until the next question.
const std::vector<int32_t>& spatial_candidates(double min_x, double min_y, double max_x, double max_y);
// The same for a question of a view of `units_per_pixel` that has grown its
// box by `granted_pixels` already: an object that shows more pixels beyond
// its box is found as far as they reach.
const std::vector<int32_t>& spatial_candidates(double min_x, double min_y, double max_x, double max_y,
                                               double units_per_pixel, double granted_pixels);

// The depth a walk from object_count down to `position` has counted when it
// reaches it, the marker at the position included: live group ends count up,
// live group starts down.
int32_t group_depth_at(int32_t position);

// Whether the object at a position may show anything within the box (drawing
// units): false only for a position kept boxed whose box misses it. Asks
// nothing of the store; refresh_spatial_index first.
bool index_may_reach(int32_t position, const IndexBox& box);
// How the position is kept and, when boxed, under which box; `everywhere`
// for a position the index does not know (anything may reach anywhere).
// Asks nothing of the store; refresh_spatial_index first.
IndexPlace kept_index_place(int32_t position, IndexBox& box);
// Whether the position is kept boxed and its box lies strictly inside the
// box given (drawing units): everything of the object lies inside then.
bool index_box_strictly_inside(int32_t position, double min_x, double min_y, double max_x, double max_y);
const std::vector<int32_t>& group_marker_positions();

// The groups outside any other group as a walk from position 1 counting
// markers by kind meets them: start and end (object_count + 1 when the group
// is not closed), ascending.
const std::vector<std::pair<int32_t, int32_t>>& top_level_groups();

// The positions `found` (ascending) with the live group start of every group
// around one of them, and of every group whose start `take_start` accepts,
// and with `ends`, the live end matching each start taken; ascending. A walk
// over these meets the groups as the walk over all positions does, as far
// as the found positions can tell.
std::vector<int32_t> with_enclosing_groups(std::vector<int32_t> found, bool ends,
                                           const std::function<bool(int32_t)>& take_start = {});

// Empty when the index (once refreshed) equals a full recomputation, else
// what differs first.
std::string compare_spatial_index();

double spatial_index_bytes();
uint64_t spatial_index_builds();

// While bypassed, every position is a candidate of every question: the full
// walk, for comparing results with and without the index.
void set_spatial_index_bypassed(bool on);

}  // namespace zk
