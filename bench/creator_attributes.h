#pragma once
// The attributes the benchmarks give the creators: the current ones in a
// colour of their choosing, as a tool passes them.

#include "model/edits/creators.h"

namespace zk::bench {

inline NewObjectAttributes current_in(TColor colour) {
    NewObjectAttributes a = current_object_attributes();
    a.colour = colour;
    return a;
}

// For a line, which settles a filled shape's current style to 1 as a tool's line does.
inline NewObjectAttributes line_in(TColor colour) {
    NewObjectAttributes a = current_line_attributes();
    a.colour = colour;
    return a;
}

}  // namespace zk::bench
