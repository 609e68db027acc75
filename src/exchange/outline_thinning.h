#pragma once
// A closed outline with more points than a polygon object holds, thinned to
// fit: the points that lie within a tolerance of the line between their
// neighbours kept out, the tolerance the curve's own stepping used first and
// doubled only as far as the fit needs. Nothing is cut off: the outline
// still goes all the way round, so the area it bounds stays.
//
//   thin_outline   the outline with at most `capacity` points

#include <cstddef>
#include <vector>

#include "model/store/records.h"

namespace zk {

// tolerance: the distance a left-out point may lie from the thinned outline
// at first (0 or less: a thousandth of the outline's size). An outline that
// fits comes back as it is.
std::vector<TPointD> thin_outline(const std::vector<TPointD>& outline, size_t capacity, double tolerance);

}  // namespace zk
