#pragma once
// Extents of the selection, of the drawing after an import and of the object
// whose grips are edited, with the counts and flags that decide which
// commands of the main window are enabled.
//
//   extend_selection_bounds, extend_secondary_bounds   the two accumulators
//   ExtentRule, extend_by_object                       the points of one object by kind
//   compute_selection_extents                          boxes, counts, flags, command states
//   compute_drawing_extents                            the same boxes after a CAD import
//   compute_edited_object_bounds                       the box of the edited object
//   compute_linear_dimension_extents, compute_angle_dimension_extents
//                                                      one dimension as it is laid out
//   GroupBoxes                                         nested group boxes measured bottom-up

#include <cstdint>
#include <vector>

#include "model/geometry/view_transform.h"
#include "model/state/state.h"
#include "model/store/records.h"

namespace zk {

void extend_selection_bounds(double x, double y);
void extend_secondary_bounds(double x, double y);

// Which points of an object count, by who asks:
//   selection  the selection box: the outline points, text and picture
//              corners, dimensions as they are laid out; group markers nothing
//   drawing    the same without guide lines (styles of 50 and above)
//   window     the window selection: also the group start's stored box, and
//              dimensions by their stored points
//   secondary  the box of objects a window caught in part: lines, arcs,
//              polygons, gradient areas and curves only
enum class ExtentRule { selection, drawing, window, secondary };

// Widens selection_box (secondary_box for the secondary rule) by the points of
// the object at a position; curves and arcs are computed, not drawn.
void extend_by_object(const ViewTransform& view, int32_t position, ExtentRule rule);

// These read the view of the drawing surface (current_view) once; the
// selection's extents also in a view given (what a reader measures in).
void compute_selection_extents();
void compute_selection_extents(const ViewTransform& view);
void compute_drawing_extents();
void compute_edited_object_bounds();

// Widen selection_box by one dimension; the dimension must have been
// evaluated just before (evaluate_dimension_points).
void compute_linear_dimension_extents(const ViewTransform& view, uint8_t kind, TPointD p1, TPointD p2, TPointD p3,
                                      TPointD p4);
void compute_angle_dimension_extents(const ViewTransform& view, uint8_t kind, TPointD p1, TPointD p2, TPointD p3,
                                     TPointD p4);

// The boxes of nested groups in one walk over the store: every object widens
// the box of its innermost open group once, and a group that closes widens
// the group around it, which gives each group the box a measure of all its
// members (at every depth) gives. The boxes follow the selection rule; an
// empty group keeps TBox{}.
class GroupBoxes {
public:
    // Room for one more open group: the open() after it takes no memory, so
    // that a reader can put a group start into the store, stamp it and count
    // it open with nothing between that may fail.
    void make_room();
    // A group starts at `start`; `stored`: its box goes into its record when it closes.
    void open(int32_t start, bool stored = true);
    // The object at p (no group marker) lies in the innermost open group;
    // its extent as measured in `view`.
    void add(const ViewTransform& view, int32_t p);
    // The innermost open group ends: its box, also stored when asked at the
    // open and by `store` (a reader that keeps the box its file gave says
    // false: the box still widens the group around it). TBox{} when no group
    // is open.
    TBox close(bool store = true);
    bool any_open() const { return !open_.empty(); }
    // Open groups whose box is stored.
    int32_t stored_open() const { return stored_open_; }

private:
    struct Open {
        int32_t start;
        TBox box;
        bool stored;
    };
    std::vector<Open> open_;
    int32_t stored_open_ = 0;
};

}  // namespace zk
