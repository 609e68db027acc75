#pragma once
// The objects that make up walls and openings in the store, written and
// read in drawing units: records put in at an explicit place, removal in
// the undo step under way, and the wall group ("Mauerlinien") with its
// construction lines, fill polygon and outline lines.
//
//   InsertAt                     new objects go directly after a position while it lives
//   set_polygon_points           the point arrays of a polygon record
//   put_line, put_polygon, put_arc, put_group_start, put_group_end   one object, stamped with the current step
//   remove_in_current_step       an object leaves the drawing within the current step
//   WallGroup, read_wall_group   the live members of a wall group
//   WallAttributes, current_wall_attributes   pen, colour, style, layers, fill of new walls
//   build_wall_group             one wall segment as a group (inside the caller's edit scope)
//   wall_group_name              "Mauerlinien"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "architecture/wall_geometry.h"
#include "model/state/state.h"
#include "model/store/records.h"

namespace zk::arch {

inline constexpr const char* wall_group_name = "Mauerlinien";

// While it lives, objects made are inserted directly after `position` (in
// the order made); at its end the cursor stands at the end of the store
// again, also when the insertion failed half-way.
class InsertAt {
public:
    explicit InsertAt(int32_t position);
    ~InsertAt();
    InsertAt(const InsertAt&) = delete;
    InsertAt& operator=(const InsertAt&) = delete;
};

// The polygon's points: the outline given, closed by its first point again
// (the count leaves the repeat out when the outline does not repeat it).
void set_polygon_points(Tpolygondaten& polygon, const std::vector<TPointD>& outline);

int32_t put_line(TObjectKind kind, const TLineData& line);
int32_t put_polygon(const Tpolygondaten& polygon);
int32_t put_arc(const tbogendaten& arc);
int32_t put_group_start(const std::string& name, uint8_t layer, uint8_t sub_layer, TBox box);
int32_t put_group_end();

// Objects made in the current step are taken out of the store; older ones
// are marked removed in the current step, so that undo brings them back.
void remove_in_current_step(int32_t position);

struct WallGroup {
    int32_t start = 0;                        // the group start
    int32_t face1 = 0, face2 = 0, middle = 0;  // construction lines (kind 11)
    int32_t polygon = 0;                      // fill polygon (kind 3)
    std::vector<int32_t> outlines;            // live outline lines (kind 12) among its members
    int32_t end = 0;                          // the group end
    Segment f1, f2, mid;
};

// The wall group starting at `start` when it is a live group named
// "Mauerlinien" holding three live construction lines.
std::optional<WallGroup> read_wall_group(int32_t start);

struct WallAttributes {
    TColor colour = 0, fill_colour = 0;
    int8_t line_style = 1;
    uint8_t pen = 0, layer = 1, sub_layer = 0;
    std::string hatch;  // empty: filled
};
WallAttributes current_wall_attributes(bool hatched);

// The group of one wall segment at the end of the store: group start, right
// face, left face, middle line, fill polygon, four outline lines, group end,
// all stamped with the current undo step. Returns the group start.
int32_t build_wall_group(const WallFaces& faces, const WallAttributes& a);

// The box around the points.
TBox box_of(const std::vector<TPointD>& points);

}  // namespace zk::arch
