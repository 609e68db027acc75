#pragma once
// The boundary of a DXF hatch, read from the entity's pairs: its paths (a
// polyline with bulges, or edges: lines, arcs, elliptic arcs and splines)
// in the order of the file, each with its flags, and the hatch style that
// says which of them bound the fill.
//
//   HatchLoop              one closed outline and the flags of its path
//   HatchBoundary          the pairs of one hatch taken in, its loops given out, a spline edge's fault
//   loops_bounding_fill    the loops a solid fill of the given style lies between

#include <string>
#include <vector>

#include "exchange/cad_entity.h"
#include "exchange/dxf_splines.h"

namespace zk {

struct HatchLoop {
    std::vector<CadVertex> points;  // closed: the last point does not repeat the first
    int flags = 0;                  // 1 external, 2 polyline, 16 outermost
};

class HatchBoundary {
public:
    // Every pair of the hatch in the order of the file.
    void pair(int code, const std::string& value);
    // The loops read (edges joined end to end as they meet), with at least
    // three points each; arcs and curves are stepped into points.
    std::vector<HatchLoop> loops();
    int style() const { return style_; }  // 0 nested, 1 outermost, 2 ignore
    // Why a spline edge read so far is not the curve its own data define
    // (the first such edge's fault); none when every one is.
    SplineFault spline_fault() const { return spline_fault_; }

private:
    struct Edge {
        int type = 0;  // 1 line, 2 arc, 3 elliptic arc, 4 spline
        TPointD first, second;  // 10 and 11
        double value40 = 0, angle50 = 0, angle51 = 0;
        int flag73 = 1;
        DxfSplineData spline;
    };
    struct Path {
        int flags = 0;
        std::vector<CadVertex> vertices;                // a polyline path
        std::vector<std::vector<TPointD>> edge_points;  // an edge path: each edge from its start to its end
    };
    void end_edge();
    std::vector<TPointD> edge_points(const Edge& e);

    bool in_boundary_ = false;
    std::vector<Path> paths_;
    Edge edge_;
    bool in_edge_ = false;
    int style_ = 0;
    SplineFault spline_fault_ = SplineFault::none;
};

// The loops between which a solid fill of `style` lies (the fill covers
// what lies inside an odd number of them): every loop for the nested
// style, those flagged external or outermost for the outermost style, those
// flagged external when islands are ignored. Where the flags pick none, the
// loops' nesting is taken instead: the outermost and, for the outermost
// style, the islands right inside them.
std::vector<std::vector<CadVertex>> loops_bounding_fill(const std::vector<HatchLoop>& loops, int style);

}  // namespace zk
