#pragma once
// The arc-length dimension of a DXF file (ARC_DIMENSION, which libdxflib
// does not know), read from the entity's own pairs.
//
//   ArcDimensionPairs   the pairs of one ARC_DIMENSION taken in
//   ArcDimensionShape   what they make: the dimension's four points, or why there is none

#include <string>

#include "exchange/cad_entity.h"

namespace zk {

// What one ARC_DIMENSION makes: its points, or why it is left out.
struct ArcDimensionShape {
    enum class Outcome : uint8_t {
        usable,
        incomplete,  // a point it is measured by is missing from the file
        no_arc,      // the points make no arc (no dimension of the program shows it)
    } outcome = Outcome::usable;
    // The arc's ends on the measured arc and on the dimension line: start on
    // the arc, start on the line, end on the arc, end on the line.
    std::vector<TPointD> points;
};

struct ArcDimensionPairs {
    TPointD line, start, end, centre;  // 10, 13, 14, 15
    bool has_start = false, has_end = false, has_centre = false;
    std::string block, layer;  // 2, 8 (the layer as the file spells it)
    int colour = 256, colour24 = -1, weight = -1;
    std::string line_type = "BYLAYER";  // upper case

    // One pair of the entity; the block name and the layer are given by the caller.
    void pair(int code, const std::string& value);
    // The arc about the centre (15) from the point 13 counter-clockwise to
    // the direction of 14, measured on the arc through the point 10.
    ArcDimensionShape shape() const;
};

}  // namespace zk
