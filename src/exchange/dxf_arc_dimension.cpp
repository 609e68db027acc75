/*
 * Turns the group code and value pairs of one arc dimension into its four points. The caller hands
 * the pairs to pair() in any order and asks shape() after the last one. shape() works in polar
 * form about the centre, with radii from the start and line points and angles from the two ends.
 */
#include "exchange/dxf_arc_dimension.h"

#include <cctype>
#include <cmath>
#include <cstdlib>

namespace zk {

void ArcDimensionPairs::pair(int code, const std::string& value) {
    const double v = std::atof(value.c_str());
    switch (code) {
        case 10: line.x = v; break;
        case 20: line.y = v; break;
        // The x code alone sets the flag, so a lone y code does not make the point count as given.
        case 13: start.x = v, has_start = true; break;
        case 23: start.y = v; break;
        case 14: end.x = v, has_end = true; break;
        case 24: end.y = v; break;
        case 15: centre.x = v, has_centre = true; break;
        case 25: centre.y = v; break;
        case 62: colour = std::atoi(value.c_str()); break;
        case 420: colour24 = std::atoi(value.c_str()); break;
        case 6:
            line_type = value;
            for (char& c : line_type) c = char(std::toupper(static_cast<unsigned char>(c)));
            break;
        case 370: weight = std::atoi(value.c_str()); break;
        default: break;
    }
}

ArcDimensionShape ArcDimensionPairs::shape() const {
    ArcDimensionShape s;
    // Without the arc's ends (or its centre) the file does not say what is
    // measured: reading the missing points as 0 would measure something else.
    if (!has_start || !has_end || !has_centre) {
        s.outcome = ArcDimensionShape::Outcome::incomplete;
        return s;
    }
    const TPointD c = centre;
    const double r = std::hypot(start.x - c.x, start.y - c.y), w = std::hypot(line.x - c.x, line.y - c.y);
    const double a1 = std::atan2(start.y - c.y, start.x - c.x), a2 = std::atan2(end.y - c.y, end.x - c.x);
    // One infinity or NaN among the terms spoils the whole sum, so a single test covers them.
    const bool usable = std::isfinite(r + w + a1 + a2 + c.x + c.y) && r > 0 && w > 0 &&
                        std::hypot(end.x - c.x, end.y - c.y) > 0 && a1 != a2;
    if (!usable) {
        s.outcome = ArcDimensionShape::Outcome::no_arc;
        return s;
    }
    const auto on = [&c](double radius, double a) {
        return TPointD{c.x + radius * std::cos(a), c.y + radius * std::sin(a)};
    };
    // The end gives only its direction: centre (0, 0), start (10, 0), end (0, 20) and line (15, 0)
    // make (10, 0), (15, 0), (0, 10), (0, 15).
    s.points = {on(r, a1), on(w, a1), on(r, a2), on(w, a2)};
    return s;
}

}  // namespace zk
