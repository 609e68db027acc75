#pragma once
// A closed outline with more points than a polygon object holds, thinned to
// fit: the points whose leaving out changes the outline least go first, one
// at a time, until it fits. Nothing is cut off: the outline still goes all
// the way round, so the area it bounds stays. The work grows as n log n,
// whatever the outline's shape.
//
//   thin_outline   the outline with at most `capacity` points

#include <cstddef>
#include <vector>

#include "model/store/records.h"

namespace zk {

// An outline that fits comes back as it is.
std::vector<TPointD> thin_outline(const std::vector<TPointD>& outline, size_t capacity);

}  // namespace zk
