// DXF entities come in as they are drawn, each case written by ezdxf and
// compared with ezdxf's own geometry of it (its paths, flattened; its
// boxes; the even-odd area of a hatch), in model space and in a plain, a
// turned, a mirrored and unevenly scaled blocks (tests skip when
// python3-ezdxf is absent): polyline bulges, the spline edges, islands and
// elliptic edges of hatches, layer names that differ in blanks only,
// arc-length dimensions and splines; and what the program draws of splines
// and Bezier curves, imported or drawn by the user, exported to DXF and
// read back by ezdxf.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <unordered_map>
#include <string>
#include <vector>

#include <QFileInfo>
#include <QImage>
#include <QPrinter>
#include <QProcess>

#include "exchange/cad_import.h"
#include "exchange/dxf_writer.h"
#include "exchange/export_commands.h"
#include "exchange_test_support.h"
#include "ezdxf_support.h"
#include "files/drawing_reader.h"
#include "files/drawing_writer.h"
#include "annotation/dimension_numbers.h"
#include "creator_attributes.h"
#include "model/geometry/curves.h"
#include "model/geometry/geometry.h"
#include "model/geometry/hit_tests.h"
#include "model/settings/dimension_settings.h"
#include "platform/metafile_player.h"
#include "platform/qt_canvas.h"
#include "render/picture_export.h"
#include "render/printing.h"

using namespace zk;
using namespace zk::test;

namespace {

// Where a case's entities lie: in model space, or in block "K" (base point
// (3, -2)) referenced at (40, 30) with the reference's attributes. Each
// placement has its own layer, "P0" to "P5": a file holds a case in every
// placement, and the block's entities, on layer "0", take the layer of the
// reference.
struct Placement {
    const char* what;
    const char* reference;  // Python dict of the reference's attributes; null: model space
};
const Placement placements[] = {
    {"model space", nullptr},
    {"a plain block", "{}"},
    {"a turned block", "{'rotation': 35}"},
    {"a mirrored block", "{'xscale': -1, 'rotation': 20}"},
    {"a block scaled (1, 3)", "{'xscale': 1, 'yscale': 3}"},
    {"a block scaled (2, 0.5) and turned", "{'xscale': 2, 'yscale': 0.5, 'rotation': 35}"},
};
constexpr size_t placement_count = std::size(placements);
std::string placement_layer(size_t k) { return "P" + std::to_string(k); }
// The placements whose transform keeps circles circles.
bool similar(size_t k) { return k < 4; }

// The file body of a case (Python adding entities to `layout`) in every placement.
std::string placed_everywhere(const std::string& body) {
    std::string indented;
    std::istringstream lines(body);
    for (std::string line; std::getline(lines, line);) indented += "    " + line + "\n";
    std::string s = "import math\ndef add(layout):\n" + indented + "    pass\n";
    s += "add(msp)\nfor e in msp: e.dxf.layer = 'P0'\n";
    s += "add(doc.blocks.new('K', base_point=(3, -2)))\n";
    for (size_t k = 1; k < placement_count; ++k)
        s += "msp.add_blockref('K', (40, 30), dxfattribs=dict(" + std::string(placements[k].reference) +
             ", layer='" + placement_layer(k) + "'))\n";
    return s;
}

using Path = std::vector<TPointD>;

// ezdxf's drawing of each file: its paths (hatches: the boundaries its
// style fills), those in a reference mapped by the reference's transform,
// flattened to 1/1000 of their size; the box of all of them.
struct Probe {
    TPointD at;
    bool inside = false;
};
struct Drawn {
    std::vector<Path> paths;
    TBox box;
    // The paths taken as the outlines of a fill: the area inside an odd
    // number of them, and points of a grid well away from them, each inside
    // or not.
    double area = 0;
    std::vector<Probe> probes;
    double size() const { return std::max(box.max_x - box.min_x, box.max_y - box.min_y); }
};

const char* const ezdxf_paths_script = R"(
from ezdxf import path
from ezdxf.math import Vec2, is_point_in_polygon_2d
fill = sys.argv[1] == 'fill'
def entity_paths(e):
    if e.dxftype() == 'HATCH':
        out = []
        for b in e.paths.rendering_paths(e.dxf.hatch_style):
            p = path.from_hatch_boundary_path(b, e.ocs(), e.dxf.elevation.z)
            out += list(p.sub_paths()) if p.has_sub_paths else [p]
        return out
    if e.dxftype() == 'SPLINE':
        # its curve over the knots' whole range, also where they do not start
        # clamped, its chords within 1e-5 of its control points' box
        ct = e.construction_tool()
        xs, ys = [p.x for p in ct.control_points], [p.y for p in ct.control_points]
        return [path.from_vertices(ct.flattening(1e-5 * max(max(xs) - min(xs), max(ys) - min(ys))))]
    try:
        return [path.make_path(e)]
    except TypeError:
        return []
def output(ps):
    rough = [v for p in ps for v in p.flattening(0.01)]
    size = max(max(v.x for v in rough) - min(v.x for v in rough), max(v.y for v in rough) - min(v.y for v in rough))
    flat = [list(p.flattening(size * 1e-3)) for p in ps]
    points = [v for f in flat for v in f]
    x0, y0 = min(v.x for v in points), min(v.y for v in points)
    x1, y1 = max(v.x for v in points), max(v.y for v in points)
    print(len(flat), x0, y0, x1, y1)
    for f in flat:
        print(len(f), ' '.join(repr(v.x) + ' ' + repr(v.y) for v in f))
    if not fill:
        print(0, 0)
        return
    polys = [[Vec2(v) for v in f] for f in flat]
    edges = [(p[i - 1], p[i]) for p in polys for i in range(len(p))]
    # the even-odd area, line by line
    area, lines = 0.0, 1000
    for k in range(lines):
        y = y0 + (y1 - y0) * (k + 0.5) / lines
        xs = sorted(a.x + (y - a.y) * (b.x - a.x) / (b.y - a.y) for a, b in edges if (a.y > y) != (b.y > y))
        area += sum(xs[i + 1] - xs[i] for i in range(0, len(xs) - 1, 2)) * (y1 - y0) / lines
    def near(q):
        for a, b in edges:
            d = b - a
            t = 0 if d.magnitude == 0 else max(0, min(1, (q - a).dot(d) / d.magnitude ** 2))
            if (q - a - d * t).magnitude < 0.02 * size:
                return True
        return False
    probes = []
    for i in range(12):
        for j in range(12):
            q = Vec2(x0 + (x1 - x0) * (i + 0.5) / 12, y0 + (y1 - y0) * (j + 0.5) / 12)
            if not near(q):
                n = sum(1 for p in polys if is_point_in_polygon_2d(q, p) > 0)
                probes.append('%r %r %d' % (q.x, q.y, n % 2))
    print(area, len(probes), ' '.join(probes))
for name in sys.argv[2:]:
    groups = {}
    for e in ezdxf.readfile(name).modelspace():
        if e.dxftype() == 'INSERT':
            m = e.matrix44()
            ps = [p.transform(m) for b in e.block() for p in entity_paths(b)]
        else:
            ps = entity_paths(e)
        groups.setdefault(e.dxf.layer, []).extend(ps)
    for layer in sorted(groups):
        print(layer)
        output(groups[layer])
)";

// Writes the files (path, body: Python given `doc` and `msp`) with ezdxf and
// reads them back: for each file, ezdxf's drawing of each placement.
std::vector<std::vector<Drawn>> ezdxf_drawn(const std::vector<std::pair<std::string, std::string>>& files, bool fill) {
    QStringList args{fill ? "fill" : "lines"};
    std::string script;
    for (const auto& [name, body] : files) {
        args << to_qstring(name);
        script += "doc = ezdxf.new('R2000', setup=True)\nmsp = doc.modelspace()\n" + body + "\ndoc.saveas(sys.argv[" +
                  std::to_string(args.size()) + "])\n";
    }
    const std::string answer = run_ezdxf_script(script + ezdxf_paths_script, args);
    EXPECT_NE(answer.rfind("failed", 0), 0u) << answer;
    std::istringstream in(answer);
    std::vector<std::vector<Drawn>> out;
    for (size_t k = 0; k < files.size(); ++k) {
        std::vector<Drawn> file;
        for (size_t at = 0; at < placement_count; ++at) {
            Drawn d;
            std::string layer;
            size_t paths = 0;
            in >> layer >> paths >> d.box.min_x >> d.box.min_y >> d.box.max_x >> d.box.max_y;
            EXPECT_EQ(layer, placement_layer(at));
            for (size_t i = 0; i < paths && in; ++i) {
                size_t n = 0;
                in >> n;
                Path p(n);
                for (TPointD& q : p) in >> q.x >> q.y;
                d.paths.push_back(std::move(p));
            }
            size_t probes = 0;
            in >> d.area >> probes;
            for (size_t i = 0; i < probes && in; ++i) {
                Probe q;
                int inside = 0;
                in >> q.at.x >> q.at.y >> inside;
                q.inside = inside != 0;
                d.probes.push_back(q);
            }
            EXPECT_TRUE(in) << "ezdxf's answer for file " << k;
            file.push_back(std::move(d));
        }
        out.push_back(std::move(file));
    }
    return out;
}

// ---- what the import made, in the file's frame (y up) ----------------------------

TPointD up(double x, double y) { return {x, -y}; }

// Whether the object lies on the sub-layer of that name.
bool on(int32_t p, const std::string& sub_layer) {
    return state.layers.sub_layer_names[get_object_layer(p)][get_object_sub_layer(p)] == sub_layer;
}

// A Bezier curve or a spline as the program draws it: the renderer's curve
// over its points at the finest steps it takes (those of a dashed curve),
// every point on its curve.
Path drawn_curve(int32_t p) {
    Path path;
    if (get_object_kind(p) == kind_bezier) {
        TPointD q[4];
        get_bezier_points(p, q[0], q[1], q[2], q[3]);
        if (!compute_bezier_curve_points(q, 2)) return path;
    } else {
        const int n = load_polygon_to_point_buffer(p);
        if (!compute_bspline_curve(n, 3, bspline_step_count(n, true), false)) return path;
    }
    for (int32_t i = 1; i <= state.curve.curve_point_count; ++i)
        path.push_back(up(state.curve.curve_points_x[size_t(i)], state.curve.curve_points_y[size_t(i)]));
    return path;
}

// The objects added since `from` on a sub-layer as paths: lines, arcs and
// ellipses (by the program's own ellipse points), polygons (closed when
// filled), Bezier curves.
std::vector<Path> drawn_objects(int32_t from, const std::string& sub_layer) {
    std::vector<Path> out;
    for (int32_t p = from + 1; p <= store.object_count; ++p) {
        if (!is_object_live(p) || !on(p, sub_layer)) continue;
        Path path;
        switch (get_object_kind(p)) {
            case kind_line: {
                double a = 0, b = 0, c = 0, d = 0;
                get_line_points(p, a, b, c, d);
                path = {up(a, b), up(c, d)};
                break;
            }
            case kind_arc: {
                double cx = 0, cy = 0, rx = 0, ry = 0;
                float s = 0, e = 0, r = 0;
                get_arc_geometry(p, cx, cy, rx, ry, s, e, r);
                const int steps = std::max(8, int(std::ceil((e - s) * 4)));
                for (int i = 0; i <= steps; ++i) {
                    double x = 0, y = 0;
                    ellipse_point(cx, cy, rx, ry, r, s + (double(e) - s) * i / steps, x, y);
                    path.push_back(up(x, y));
                }
                break;
            }
            case kind_polygon: {
                const int n = load_polygon_to_point_buffer(p);
                for (int i = 0; i < n; ++i) path.push_back(up(store.point_buffer_x[size_t(i)], store.point_buffer_y[size_t(i)]));
                if (get_object_line_style(p) < 0 && !path.empty()) path.push_back(path.front());
                break;
            }
            case kind_bezier:
            case kind_spline: path = drawn_curve(p); break;
            default: continue;
        }
        out.push_back(std::move(path));
    }
    return out;
}

// The segments of paths in cells of a grid, for the distances of many
// points from them: only the cells within `reach` of a point are searched.
class Segments {
public:
    Segments(const std::vector<Path>& paths, double reach) : cell_(reach > 0 ? reach : 1) {
        for (const Path& path : paths) {
            if (path.size() == 1) add(path[0], path[0]);
            for (size_t i = 1; i < path.size(); ++i) add(path[i - 1], path[i]);
        }
    }
    // The distance of p from the nearest segment; beyond 9 times `reach`,
    // a value beyond that.
    double distance(TPointD p) const {
        double best = 1e300;
        for (const int64_t r : {1, 3, 9}) {
            for (int64_t x = index(p.x) - r; x <= index(p.x) + r; ++x)
                for (int64_t y = index(p.y) - r; y <= index(p.y) + r; ++y) {
                    const auto found = cells_.find(key(x, y));
                    if (found == cells_.end()) continue;
                    for (size_t s : found->second)
                        best = std::min(best, segment_distance(p, segments_[s].first, segments_[s].second));
                }
            if (best <= double(r) * cell_) break;
        }
        return best;
    }

private:
    static double segment_distance(TPointD p, TPointD a, TPointD b) {
        const double dx = b.x - a.x, dy = b.y - a.y, l2 = dx * dx + dy * dy;
        const double t = l2 > 0 ? std::clamp(((p.x - a.x) * dx + (p.y - a.y) * dy) / l2, 0.0, 1.0) : 0;
        return std::hypot(p.x - a.x - t * dx, p.y - a.y - t * dy);
    }
    int64_t index(double v) const { return int64_t(std::floor(v / cell_)); }
    static int64_t key(int64_t x, int64_t y) { return x * 1000003 + y; }
    void add(TPointD a, TPointD b) {
        const size_t s = segments_.size();
        segments_.push_back({a, b});
        for (int64_t x = index(std::min(a.x, b.x)); x <= index(std::max(a.x, b.x)); ++x)
            for (int64_t y = index(std::min(a.y, b.y)); y <= index(std::max(a.y, b.y)); ++y) cells_[key(x, y)].push_back(s);
    }
    double cell_;
    std::vector<std::pair<TPointD, TPointD>> segments_;
    std::unordered_map<int64_t, std::vector<size_t>> cells_;
};

TBox box_of(const std::vector<Path>& paths) {
    TBox b{1e300, 1e300, -1e300, -1e300};
    for (const Path& path : paths)
        for (const TPointD& p : path) {
            b.min_x = std::min(b.min_x, p.x);
            b.min_y = std::min(b.min_y, p.y);
            b.max_x = std::max(b.max_x, p.x);
            b.max_y = std::max(b.max_y, p.y);
        }
    return b;
}

// The largest distance of a point of either drawing from the other one,
// exact up to 9 times `reach` (beyond it, some value beyond that).
double deviation(const std::vector<Path>& ours, const std::vector<Path>& theirs, double reach) {
    double worst = 0;
    const Segments our_segments(ours, reach), their_segments(theirs, reach);
    for (const Path& path : theirs)
        for (const TPointD& p : path) worst = std::max(worst, our_segments.distance(p));
    for (const Path& path : ours)
        for (const TPointD& p : path) worst = std::max(worst, their_segments.distance(p));
    return worst;
}

// The box and every point of both drawings within a share of ezdxf's size
// (1 %).
void expect_drawn_alike(const std::vector<Path>& ours, const Drawn& theirs, double share = 0.01) {
    const double tolerance = share * theirs.size();
    ASSERT_GT(tolerance, 0);
    ASSERT_FALSE(ours.empty());
    const TBox got = box_of(ours);
    EXPECT_NEAR(got.min_x, theirs.box.min_x, tolerance);
    EXPECT_NEAR(got.min_y, theirs.box.min_y, tolerance);
    EXPECT_NEAR(got.max_x, theirs.box.max_x, tolerance);
    EXPECT_NEAR(got.max_y, theirs.box.max_y, tolerance);
    EXPECT_LE(deviation(ours, theirs.paths, 2 * tolerance), tolerance);
}

double polygon_area(const Path& p) {
    double a = 0;
    for (size_t i = 0; i < p.size(); ++i) {
        const TPointD& q = p[i];
        const TPointD& r = p[(i + 1) % p.size()];
        a += q.x * r.y - r.x * q.y;
    }
    return a / 2;
}

bool inside(TPointD p, const Path& loop) {
    bool in = false;
    for (size_t i = 0, j = loop.size() - 1; i < loop.size(); j = i++)
        if ((loop[i].y > p.y) != (loop[j].y > p.y) &&
            p.x < (loop[j].x - loop[i].x) * (p.y - loop[i].y) / (loop[j].y - loop[i].y) + loop[i].x)
            in = !in;
    return in;
}

// The filled polygons added since `from` on a sub-layer.
std::vector<Path> filled_pieces(int32_t from, const std::string& sub_layer) {
    std::vector<Path> out;
    for (int32_t p = from + 1; p <= store.object_count; ++p) {
        if (!is_object_live(p) || get_object_kind(p) != kind_polygon || get_object_line_style(p) >= 0 ||
            !on(p, sub_layer))
            continue;
        Path path;
        const int n = load_polygon_to_point_buffer(p);
        for (int i = 0; i < n; ++i) path.push_back(up(store.point_buffer_x[size_t(i)], store.point_buffer_y[size_t(i)]));
        out.push_back(std::move(path));
    }
    return out;
}

// The pieces' area (they do not overlap) within 1 % of ezdxf's even-odd
// area; at every probe, one of them covers it where ezdxf's fill does, and
// none elsewhere.
void expect_filled_alike(const std::vector<Path>& pieces, const Drawn& theirs) {
    double area = 0;
    for (const Path& p : pieces) area += std::abs(polygon_area(p));
    EXPECT_NEAR(area, theirs.area, 0.01 * theirs.area);
    ASSERT_FALSE(theirs.probes.empty());
    for (const Probe& q : theirs.probes) {
        int covered = 0;
        for (const Path& p : pieces) covered += inside(q.at, p);
        EXPECT_EQ(covered, q.inside ? 1 : 0) << "at " << q.at.x << ", " << q.at.y;
    }
}

class DxfDrawnGeometry : public CadReadingTest {
protected:
    void TearDown() override {
        printing = PrintingState{};
        CadReadingTest::TearDown();
    }
    // One file per case, each case in every placement (written by ezdxf_drawn).
    std::vector<std::pair<std::string, std::string>> cases_everywhere(const std::string& stem,
                                                                      const std::vector<std::string>& bodies) {
        std::vector<std::pair<std::string, std::string>> files;
        for (size_t c = 0; c < bodies.size(); ++c)
            files.push_back({path(stem + std::to_string(c) + ".dxf"), placed_everywhere(bodies[c])});
        return files;
    }
    // The file imported into a fresh drawing; no message shown.
    bool import_fresh(const std::string& file) {
        fresh_drawing();
        const bool ok = import(file);
        EXPECT_TRUE(take_shown_messages().empty());
        return ok;
    }
    // The objects of a kind the import added on a placement's sub-layer.
    std::vector<int32_t> added_at(TObjectKind kind, size_t placement) const {
        std::vector<int32_t> out;
        for (int32_t p : added(kind))
            if (on(p, placement_layer(placement))) out.push_back(p);
        return out;
    }
};

// ---- bulges under every block transform ----------------------------------------------

TEST_F(DxfDrawnGeometry, PolylineBulgesBecomeWhatTheBlockTransformMakesOfTheirArcs) {
    NEED_EZDXF();
    struct Case {
        const char* what;
        const char* body;
        int bulges;  // segments with a bulge
    };
    const Case cases[] = {
        {"a half circle", "layout.add_lwpolyline([(0, 0, 0, 0, 1), (10, 0)], format='xyseb')", 1},
        {"bulges 0.4 and -0.7",
         "layout.add_lwpolyline([(0, 0, 0, 0, 0.4), (12, 3, 0, 0, -0.7), (20, -4), (26, 5)], format='xyseb')", 2},
        {"a closed outline bulged on its closing side",
         "layout.add_lwpolyline([(0, 0), (14, 0), (14, 8, 0, 0, 0.3), (0, 8, 0, 0, -2.5)], format='xyseb', close=True)",
         2},
        {"an old polyline with a half circle", "layout.add_polyline2d([(0, 0, 0, 0, 1), (10, 0)], format='xyseb')", 1},
        {"an old polyline with bulges 0.4 and -0.7",
         "layout.add_polyline2d([(0, 0, 0, 0, 0.4), (12, 3, 0, 0, -0.7), (20, -4), (26, 5)], format='xyseb')", 2},
    };
    std::vector<std::string> bodies;
    for (const Case& c : cases) bodies.push_back(c.body);
    const auto files = cases_everywhere("bulge", bodies);
    const std::vector<std::vector<Drawn>> want = ezdxf_drawn(files, false);
    ASSERT_EQ(want.size(), files.size());
    for (size_t c = 0; c < std::size(cases); ++c) {
        ASSERT_TRUE(import_fresh(files[c].first));
        for (size_t k = 0; k < placement_count; ++k) {
            SCOPED_TRACE(std::string(cases[c].what) + " in " + placements[k].what);
            // each bulge an arc or an elliptic arc, whatever the transform
            EXPECT_EQ(added_at(kind_arc, k).size(), size_t(cases[c].bulges));
            expect_drawn_alike(drawn_objects(before, placement_layer(k)), want[c][k]);
        }
    }
}

// ---- hatch boundaries: spline edges and elliptic edges --------------------------------

TEST_F(DxfDrawnGeometry, HatchSplineEdgesFollowTheirCurves) {
    NEED_EZDXF();
    struct Case {
        const char* what;
        const char* body;
        size_t lines;  // lines beside the hatch
    };
    const std::string hatch = "h = layout.add_hatch(color=1)\nh.set_solid_fill()\np = h.paths.add_edge_path()\n";
    const Case cases[] = {
        {"control points of degree 3",
         "p.add_spline(control_points=[(0, 0), (5, 15), (15, 15), (20, 0)], degree=3)\np.add_line((20, 0), (0, 0))", 0},
        {"fit points only, a line beside",
         "p.add_spline(fit_points=[(0, 0), (5, 10), (15, 10), (20, 0)])\np.add_line((20, 0), (0, 0))\n"
         "layout.add_line((0, -5), (20, -5))",
         1},
        {"fit points with end tangents",
         "p.add_spline(fit_points=[(0, 0), (6, 9), (13, 7), (20, 0)], start_tangent=(0, 1), end_tangent=(1, -3))\n"
         "p.add_line((20, 0), (0, 0))",
         0},
        {"a rational quarter circle",
         "p.add_spline(control_points=[(10, 0), (10, 10), (0, 10)], knot_values=[0, 0, 0, 1, 1, 1], "
         "weights=[1, math.sqrt(0.5), 1], degree=2)\np.add_line((0, 10), (0, 0))\np.add_line((0, 0), (10, 0))",
         0},
        {"two spline edges, the second running backwards",
         "p.add_spline(fit_points=[(0, 0), (7, 6), (14, 5), (20, 0)])\n"
         "p.add_spline(fit_points=[(0, 0), (6, -4), (13, -6), (20, 0)])",
         0},
        {"six control points on uneven knots",
         "p.add_spline(control_points=[(0, 0), (2, 8), (8, 12), (14, 3), (18, 9), (22, 0)], "
         "knot_values=[0, 0, 0, 0, 0.2, 0.7, 1, 1, 1, 1], degree=3)\np.add_line((22, 0), (0, 0))",
         0},
    };
    std::vector<std::string> bodies, what;
    for (const Case& c : cases) {
        bodies.push_back(hatch + c.body);
        what.push_back(c.what);
    }
    const auto files = cases_everywhere("spline_edge", bodies);
    const std::vector<std::vector<Drawn>> want = ezdxf_drawn(files, true);
    ASSERT_EQ(want.size(), files.size());
    for (size_t c = 0; c < std::size(cases); ++c) {
        ASSERT_TRUE(import_fresh(files[c].first));
        for (size_t k = 0; k < placement_count; ++k) {
            SCOPED_TRACE(std::string(cases[c].what) + " in " + placements[k].what);
            EXPECT_EQ(added_at(kind_polygon, k).size(), 1u);
            EXPECT_EQ(added_at(kind_line, k).size(), cases[c].lines);
            expect_drawn_alike(drawn_objects(before, placement_layer(k)), want[c][k]);
            expect_filled_alike(filled_pieces(before, placement_layer(k)), want[c][k]);
        }
    }
}

TEST_F(DxfDrawnGeometry, EllipticHatchEdgesKeepTheirCornersBothWaysRound) {
    NEED_EZDXF();
    struct Case {
        const char* what;
        const char* body;
    };
    const std::string hatch = "h = layout.add_hatch(color=1)\nh.set_solid_fill()\np = h.paths.add_edge_path()\n";
    const Case cases[] = {
        {"clockwise from 120 to 0 degrees, the line after it",
         "p.add_ellipse((0, 0), major_axis=(6, 0), ratio=0.5, start_angle=0, end_angle=120, ccw=False)\n"
         "e = p.edges[-1]\np.add_line(e.start_point, e.end_point)"},
        {"clockwise from 120 to 0 degrees, the line running the other way",
         "p.add_ellipse((0, 0), major_axis=(6, 0), ratio=0.5, start_angle=0, end_angle=120, ccw=False)\n"
         "e = p.edges[-1]\np.add_line(e.end_point, e.start_point)"},
        {"counter-clockwise from 0 to 120 degrees",
         "p.add_ellipse((0, 0), major_axis=(6, 0), ratio=0.5, start_angle=0, end_angle=120, ccw=True)\n"
         "e = p.edges[-1]\np.add_line(e.end_point, e.start_point)"},
        {"clockwise on a turned axis across its start",
         "p.add_ellipse((2, 1), major_axis=(4, 3), ratio=0.4, start_angle=250, end_angle=30, ccw=False)\n"
         "e = p.edges[-1]\np.add_line(e.start_point, e.end_point)"},
        {"counter-clockwise on a turned axis across its start",
         "p.add_ellipse((2, 1), major_axis=(4, 3), ratio=0.4, start_angle=250, end_angle=30, ccw=True)\n"
         "e = p.edges[-1]\np.add_line(e.end_point, e.start_point)"},
        {"two halves, one each way",
         "p.add_ellipse((0, 0), major_axis=(0, 7), ratio=0.6, start_angle=0, end_angle=180, ccw=True)\n"
         "p.add_ellipse((0, 0), major_axis=(0, 7), ratio=0.6, start_angle=180, end_angle=360, ccw=False)"},
        {"a whole ellipse clockwise", "p.add_ellipse((5, 5), major_axis=(5, 2), ratio=0.3, start_angle=0, end_angle=360, ccw=False)"},
        {"a quarter between two lines, clockwise",
         "p.add_line((0, 0), (6, 0))\n"
         "p.add_ellipse((0, 0), major_axis=(6, 0), ratio=0.5, start_angle=0, end_angle=90, ccw=False)\n"
         "p.add_line((0, 3), (0, 0))"},
    };
    std::vector<std::string> bodies;
    for (const Case& c : cases) bodies.push_back(hatch + c.body);
    const auto files = cases_everywhere("ellipse_edge", bodies);
    const std::vector<std::vector<Drawn>> want = ezdxf_drawn(files, true);
    ASSERT_EQ(want.size(), files.size());
    for (size_t c = 0; c < std::size(cases); ++c) {
        ASSERT_TRUE(import_fresh(files[c].first));
        for (size_t k = 0; k < placement_count; ++k) {
            SCOPED_TRACE(std::string(cases[c].what) + " in " + placements[k].what);
            EXPECT_EQ(added_at(kind_polygon, k).size(), 1u);
            expect_drawn_alike(drawn_objects(before, placement_layer(k)), want[c][k]);
            expect_filled_alike(filled_pieces(before, placement_layer(k)), want[c][k]);
        }
    }
}

// ---- hatch islands ----------------------------------------------------------------------

TEST_F(DxfDrawnGeometry, HatchIslandsStayEmptyAsTheHatchStyleSays) {
    NEED_EZDXF();
    struct Case {
        const char* what;
        const char* body;
    };
    const std::string hatch = "h = layout.add_hatch(color=1)\nh.set_solid_fill()\n";
    const std::string square = "def square(x, y, s, flags):\n    h.paths.add_polyline_path([(x, y), (x + s, y), (x + s, y + s), (x, y + s)], flags=flags)\n";
    const Case cases[] = {
        {"a square with an island and an island within it",
         "h.dxf.hatch_style = 0\nsquare(0, 0, 30, 1)\nsquare(5, 5, 20, 16)\nsquare(10, 10, 10, 0)"},
        {"a wall with two window openings",
         "h.dxf.hatch_style = 0\nh.paths.add_polyline_path([(0, 0), (60, 0), (60, 24), (0, 24)], flags=1)\n"
         "h.paths.add_polyline_path([(8, 6), (20, 6), (20, 18), (8, 18)], flags=16)\n"
         "h.paths.add_polyline_path([(34, 6), (52, 6), (52, 18), (34, 18)], flags=16)"},
        {"a round island of two arc edges round a column",
         "h.dxf.hatch_style = 0\nsquare(0, 0, 40, 1)\ne = h.paths.add_edge_path(flags=16)\n"
         "e.add_arc((20, 20), 8, 0, 180)\ne.add_arc((20, 20), 8, 180, 360)"},
        {"only the outermost filled: the island within the island stays empty",
         "h.dxf.hatch_style = 1\nsquare(0, 0, 30, 1)\nsquare(5, 5, 20, 16)\nsquare(10, 10, 10, 0)"},
        {"islands ignored", "h.dxf.hatch_style = 2\nsquare(0, 0, 30, 1)\nsquare(5, 5, 20, 16)\nsquare(10, 10, 10, 0)"},
        {"a rounded outline with an elliptic island",
         "h.dxf.hatch_style = 0\nh.paths.add_polyline_path([(0, 0, 0.4), (40, 0), (40, 20, 0.3), (0, 20)], flags=1)\n"
         "e = h.paths.add_edge_path(flags=16)\ne.add_ellipse((20, 10), major_axis=(9, 3), ratio=0.5)"},
        {"an island on the outer edge",
         "h.dxf.hatch_style = 0\nsquare(0, 0, 30, 1)\nh.paths.add_polyline_path([(0, 10), (10, 10), (10, 20), (0, 20)], flags=16)"},
        {"two islands across each other",
         "h.dxf.hatch_style = 0\nsquare(0, 0, 40, 1)\nsquare(5, 5, 20, 16)\nsquare(15, 15, 20, 16)"},
        {"many islands in rows",
         "h.dxf.hatch_style = 0\nh.paths.add_polyline_path([(0, 0), (100, 0), (100, 60), (0, 60)], flags=1)\n"
         "for i in range(8):\n    for j in range(4):\n        x, y = 4 + 12 * i, 4 + 14 * j\n"
         "        h.paths.add_polyline_path([(x, y), (x + 8, y), (x + 8, y + 9), (x, y + 9)], flags=16)"},
    };
    std::vector<std::string> bodies;
    for (const Case& c : cases) bodies.push_back(hatch + square + c.body);
    const auto files = cases_everywhere("island", bodies);
    const std::vector<std::vector<Drawn>> want = ezdxf_drawn(files, true);
    ASSERT_EQ(want.size(), files.size());
    // 900 - 400 + 100: the ring between the islands stays empty
    EXPECT_NEAR(want[0][0].area, 600, 1.5);
    for (size_t c = 0; c < std::size(cases); ++c) {
        ASSERT_TRUE(import_fresh(files[c].first));
        for (size_t k = 0; k < placement_count; ++k) {
            SCOPED_TRACE(std::string(cases[c].what) + " in " + placements[k].what);
            const Drawn& w = want[c][k];
            const std::vector<Path> pieces = filled_pieces(before, placement_layer(k));
            ASSERT_FALSE(pieces.empty());
            const TBox got = box_of(pieces);
            const double tolerance = 0.01 * w.size();
            EXPECT_NEAR(got.min_x, w.box.min_x, tolerance);
            EXPECT_NEAR(got.min_y, w.box.min_y, tolerance);
            EXPECT_NEAR(got.max_x, w.box.max_x, tolerance);
            EXPECT_NEAR(got.max_y, w.box.max_y, tolerance);
            expect_filled_alike(pieces, w);
        }
    }
}

// ---- islands in every export ------------------------------------------------------------

// The first and last rows and columns of the picture that hold the colour.
struct Found {
    int left = INT32_MAX, top = INT32_MAX, right = -1, bottom = -1;
};
bool reddish(QRgb c) { return qRed(c) > 160 && qGreen(c) < 110 && qBlue(c) < 110; }
Found red_box(const QImage& img) {
    Found f;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if (reddish(img.pixel(x, y))) {
                f.left = std::min(f.left, x);
                f.right = std::max(f.right, x);
                f.top = std::min(f.top, y);
                f.bottom = std::max(f.bottom, y);
            }
    return f;
}

// The square of 30 with its island of 20 and the island of 10 within, as a
// picture shows it: red where ezdxf fills, and the ring between the
// islands empty, no line of the fill's colour across it.
void expect_ring_empty(const QImage& img, const char* target) {
    SCOPED_TRACE(target);
    ASSERT_FALSE(img.isNull());
    const Found f = red_box(img);
    ASSERT_GT(f.right - f.left, 60) << "the fill is drawn";
    const double sx = (f.right - f.left) / 30.0, sy = (f.bottom - f.top) / 30.0;
    EXPECT_NEAR(sx, sy, 0.05 * sx) << "a square";
    // (u, v) in the file's units, v upwards
    const auto at = [&](double u, double v) { return img.pixel(int(f.left + u * sx), int(f.bottom - v * sy)); };
    for (const auto& [u, v] : {std::pair{2.5, 15.0}, {15.0, 15.0}, {15.0, 2.5}, {27.5, 27.5}, {12.0, 18.0}})
        EXPECT_TRUE(reddish(at(u, v))) << "filled at " << u << ", " << v;
    // every pixel of the ring, well inside it
    int red_in_ring = 0;
    for (double u = 5.6; u <= 24.4; u += 0.1)
        for (double v = 5.6; v <= 24.4; v += 0.1) {
            const bool ring = !(u > 9.4 && u < 20.6 && v > 9.4 && v < 20.6);
            if (ring && reddish(at(u, v))) ++red_in_ring;
        }
    EXPECT_EQ(red_in_ring, 0);
}

TEST_F(DxfDrawnGeometry, HatchIslandsStayEmptyInTheDrawingFileThePictureTheMetafileAndThePrint) {
    NEED_EZDXF();
    const std::string file = path("ring.dxf");
    ASSERT_TRUE(write_ezdxf_files(
        {{file,
          "h = msp.add_hatch()\nh.set_solid_fill(color=1)\nh.dxf.hatch_style = 0\n"
          "for x, s in ((0, 30), (5, 20), (10, 10)):\n"
          "    h.paths.add_polyline_path([(x, x), (x + s, x), (x + s, x + s), (x, x + s)], flags=1 if x == 0 else 16)\n"}}));
    ASSERT_TRUE(import_fresh(file));
    const auto area_of = [this] {
        double a = 0;
        for (int32_t p : added(kind_polygon)) {
            EXPECT_LT(get_object_line_style(p), 0);
            Path path;
            const int n = load_polygon_to_point_buffer(p);
            for (int i = 0; i < n; ++i) path.push_back({store.point_buffer_x[size_t(i)], store.point_buffer_y[size_t(i)]});
            a += std::abs(polygon_area(path));
        }
        return a;
    };
    EXPECT_NEAR(area_of(), 600, 1e-6);
    // The sheet round the import (x 0..30, y -30..0 in drawing units).
    state.sheet.sheet_origin_x = -10;
    state.sheet.sheet_origin_y = -40;
    state.sheet.sheet_width = 50;
    state.sheet.sheet_height = 50;
    const size_t pieces = added(kind_polygon).size();

    // the picture export
    ViewTransform view;
    view.zoom = 0.1;  // ten pixels to the millimetre
    view.origin_x = -10;
    view.origin_y = -40;
    expect_ring_empty(render_drawing_to_bitmap(view, 500, 500), "picture");

    // the metafile, played back
    const std::string emf = metafile_bytes_of_drawing(MetafileKind::emf);
    ASSERT_FALSE(emf.empty());
    QImage played(500, 500, QImage::Format_RGB32);
    played.fill(Qt::white);
    {
        QtCanvas canvas(played, DrawTarget::other);
        play_metafile(canvas, emf, {0, 0, 500, 500});
    }
    expect_ring_empty(played, "metafile");

    // the print, as a PDF fitted to its page
    printing.print_fit_to_page = 1;
    const QString pdf = to_qstring(path("ring.pdf"));
    {
        QPrinter printer(QPrinter::ScreenResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setResolution(300);
        printer.setPageSize(QPageSize(QPageSize::A4));
        printer.setFullPage(true);
        printer.setOutputFileName(pdf);
        EXPECT_EQ(print_drawing(printer, "ring", false), 1);
    }
    QProcess raster;
    raster.start("pdftoppm", {"-r", "50", "-aa", "no", "-aaVector", "no", "-singlefile", pdf, to_qstring(path("ring"))});
    if (raster.waitForFinished(60000) && raster.exitCode() == 0)
        expect_ring_empty(QImage(to_qstring(path("ring.ppm"))), "print");
    else
        ADD_FAILURE() << "pdftoppm did not run";

    // the drawing file, written and read again
    const std::string zkz = path("ring.zkz");
    ASSERT_TRUE(write_drawing_file(zkz));
    fresh_drawing();
    before = 0;
    ASSERT_TRUE(read_drawing_file(zkz));
    EXPECT_EQ(added(kind_polygon).size(), pieces);
    EXPECT_NEAR(area_of(), 600, 1e-3);
    expect_ring_empty(render_drawing_to_bitmap(view, 500, 500), "picture of the drawing read again");
    EXPECT_TRUE(take_shown_messages().empty());
}

// ---- splines --------------------------------------------------------------------------

struct SplineCase {
    const char* what;
    const char* body;
    size_t objects;  // of the spline kind; 0: degree 1, lines, one per span
};
// The spline table: P four points, W(n) n points along a wave.
const char* const spline_points =
    "P = [(0, 0), (5, 8), (10, -3), (20, 4)]\n"
    "def W(n):\n    return [(i * 3, 10 * math.sin(i * 0.8) + 3 * math.cos(i * 2.1)) for i in range(n)]\n";
const SplineCase spline_cases[] = {
    {"the points as control points", "layout.add_open_spline(P)", 1},
    {"the points as fit points", "layout.add_spline(P)", 1},
    {"control and fit points together",
     "s = layout.add_spline(P)\nc = layout.add_spline_control_frame([(0, 0), (4, 6), (12, -2), (20, 4)])\n"
     "s.control_points = c.control_points\ns.knots = c.knots\nlayout.delete_entity(c)",
     1},
    {"fit points with end tangents",
     "s = layout.add_spline([(0, 0), (6, 9), (13, 7), (17, 2), (24, 5)])\ns.dxf.start_tangent = (0, 1, 0)\n"
     "s.dxf.end_tangent = (1, 0, 0)",
     1},
    {"a rational curve", "layout.add_rational_spline([(0, 0), (5, 10), (12, -4), (20, 6), (26, 0)], [1, 3, 0.5, 2, 1])",
     1},
    {"degree 2 on uneven knots",
     "layout.add_open_spline([(0, 0), (4, 9), (9, 9), (13, 0), (20, 3)], degree=2, knots=[0, 0, 0, 0.1, 0.7, 1, 1, 1])",
     1},
    {"a closed curve", "layout.add_spline().set_closed([(0, 0, 0), (10, 0, 0), (12, 8, 0), (3, 10, 0)])", 1},
    {"a periodic curve: uniform knots that do not start clamped",
     "layout.add_open_spline(W(8), degree=3, knots=list(range(12)))", 1},
    {"multiple knots: a corner where a knot stands as often as the degree",
     "layout.add_open_spline(W(8), degree=3, knots=[0, 0, 0, 0, 1, 1, 1, 2, 3, 3, 3, 3])", 2},
    {"a double knot", "layout.add_open_spline(W(8), degree=3, knots=[0, 0, 0, 0, 1, 2, 2, 3, 4, 4, 4, 4])", 1},
    {"degree 1", "layout.add_open_spline([(0, 0), (5, 5), (10, 0), (15, 5)], degree=1)", 0},
    {"a wave of many fit points", "layout.add_spline([(i * 2, 4 * math.sin(i * 0.7)) for i in range(15)])", 1},
    {"degree 5", "layout.add_open_spline(W(9), degree=5)", 1},
    {"degree 11", "layout.add_open_spline(W(16), degree=11)", 1},
    {"degree 12", "layout.add_open_spline(W(16), degree=12)", 1},
    {"degree 12, rational", "layout.add_rational_spline(W(14), [1 + (i % 4) for i in range(14)], degree=12)", 1},
    {"degree 30", "layout.add_open_spline(W(36), degree=30)", 1},
    {"degree 32", "layout.add_open_spline(W(40), degree=32)", 1},
    {"degree 40", "layout.add_open_spline(W(46), degree=40)", 1},
    {"degree 40, rational", "layout.add_rational_spline(W(44), [1 + (i % 3) for i in range(44)], degree=40)", 1},
};

TEST_F(DxfDrawnGeometry, SplinesComeInAsOneSplineObjectEachAlongTheirCurves) {
    NEED_EZDXF();
    std::vector<std::string> bodies;
    for (const SplineCase& c : spline_cases) bodies.push_back(std::string(spline_points) + c.body);
    const auto files = cases_everywhere("spline", bodies);
    const std::vector<std::vector<Drawn>> want = ezdxf_drawn(files, false);
    ASSERT_EQ(want.size(), files.size());
    for (size_t c = 0; c < std::size(spline_cases); ++c) {
        ASSERT_TRUE(import_fresh(files[c].first));
        EXPECT_TRUE(added(kind_bezier).empty());
        for (size_t k = 0; k < placement_count; ++k) {
            SCOPED_TRACE(std::string(spline_cases[c].what) + " in " + placements[k].what);
            EXPECT_EQ(added_at(kind_spline, k).size(), spline_cases[c].objects);
            EXPECT_EQ(added_at(kind_line, k).size(), spline_cases[c].objects == 0 ? 3u : 0u);
            // as the program draws them, within 0.1 % of the curve's size
            expect_drawn_alike(drawn_objects(before, placement_layer(k)), want[c][k], 0.001);
        }
    }
}

// ---- curves exported ---------------------------------------------------------------------

// A polyline of an exported file as ezdxf reads it: the sub-layer part of
// its layer's name and its points (a closed one with its first point again
// at its end).
struct Polyline {
    std::string sub_layer;
    Path points;
};

// The lines and polylines of exported files as ezdxf reads them, each file's
// in its order (a line as a polyline of two points).
std::vector<std::vector<Polyline>> exported_polylines(const std::vector<std::string>& files) {
    QStringList args;
    for (const std::string& f : files) args << to_qstring(f);
    const std::string answer = run_ezdxf_script(
        "for name in sys.argv[1:]:\n"
        "    for e in ezdxf.readfile(name).modelspace():\n"
        "        if e.dxftype() == 'LINE':\n"
        "            ps = [e.dxf.start, e.dxf.end]\n"
        "        elif e.dxftype() in ('POLYLINE', 'LWPOLYLINE'):\n"
        "            ps = list(e.points()) if e.dxftype() == 'POLYLINE' else [(p[0], p[1]) for p in e.get_points()]\n"
        "            if e.is_closed: ps.append(ps[0])\n"
        "        else:\n"
        "            continue\n"
        "        layer = e.dxf.layer.split(' - ')[-1].replace(' ', '_')\n"
        "        print(layer, len(ps), ' '.join('%r %r' % (p[0], p[1]) for p in ps))\n"
        "    print('.')\n",
        args);
    EXPECT_NE(answer.rfind("failed", 0), 0u) << answer;
    std::vector<std::vector<Polyline>> out(1);
    std::istringstream in(answer);
    for (std::string layer; in >> layer;) {
        if (layer == ".") {
            out.emplace_back();
            continue;
        }
        Polyline p{layer, {}};
        size_t n = 0;
        in >> n;
        p.points.resize(n);
        for (TPointD& q : p.points) in >> q.x >> q.y;
        out.back().push_back(std::move(p));
    }
    out.pop_back();
    EXPECT_EQ(out.size(), files.size());
    out.resize(files.size());
    return out;
}

// A point of the drawing in the exported file's frame: from the sheet's
// bottom-left corner, upwards.
TPointD in_file(TPointD drawn) {
    return {drawn.x - state.sheet.sheet_origin_x, state.sheet.sheet_height + drawn.y + state.sheet.sheet_origin_y};
}

// A curve (a spline or a Bezier curve) as the program draws it, in the
// exported file's frame: the renderer's curve, and its first and its last
// control point, where it starts and ends.
struct CurveDrawn {
    Path path;
    TPointD first, last;
};
CurveDrawn curve_in_file(int32_t p) {
    CurveDrawn c;
    c.path = drawn_curve(p);
    for (TPointD& q : c.path) q = in_file(q);
    if (get_object_kind(p) == kind_bezier) {
        TPointD q[4];
        get_bezier_points(p, q[0], q[1], q[2], q[3]);
        c.first = q[0];
        c.last = q[3];
    } else {
        const int n = load_polygon_to_point_buffer(p);
        c.first = {store.point_buffer_x[0], store.point_buffer_y[0]};
        c.last = {store.point_buffer_x[size_t(std::max(n, 1) - 1)], store.point_buffer_y[size_t(std::max(n, 1) - 1)]};
    }
    c.first = in_file(up(c.first.x, c.first.y));
    c.last = in_file(up(c.last.x, c.last.y));
    return c;
}

// Each curve against the polyline the export wrote for it: every point of
// either within 0.1 % of the curve's size of the other, from the curve's
// start to its end (both to the four decimals the export writes), no point
// twice in a row.
void expect_curves_exported_as_drawn(const std::vector<CurveDrawn>& curves, const std::vector<Path>& polylines) {
    ASSERT_EQ(polylines.size(), curves.size());
    for (size_t i = 0; i < curves.size(); ++i) {
        SCOPED_TRACE("curve " + std::to_string(i));
        const CurveDrawn& c = curves[i];
        const Path& out = polylines[i];
        ASSERT_FALSE(c.path.empty());
        ASSERT_GE(out.size(), 2u);
        const TBox box = box_of({c.path});
        const double tolerance = 0.001 * std::max(box.max_x - box.min_x, box.max_y - box.min_y);
        EXPECT_LE(deviation({c.path}, {out}, 2 * tolerance), tolerance);
        EXPECT_NEAR(out.front().x, c.first.x, 0.6e-4);
        EXPECT_NEAR(out.front().y, c.first.y, 0.6e-4);
        EXPECT_NEAR(out.back().x, c.last.x, 0.6e-4);
        EXPECT_NEAR(out.back().y, c.last.y, 0.6e-4);
        for (size_t k = 1; k < out.size(); ++k)
            EXPECT_FALSE(out[k] == out[k - 1]) << "point " << k << " twice: " << out[k].x << ", " << out[k].y;
    }
}

// What the program draws of the same curves goes out as drawn: exported to
// DXF and read back by ezdxf, every point of the file's lines and polylines
// within 0.1 % of the drawing's size of the drawing, and every drawn point
// as near the file's; each spline object its own polyline, along its curve.
TEST_F(DxfDrawnGeometry, SplinesGoOutToDxfAsTheProgramDrawsThem) {
    NEED_EZDXF();
    std::vector<std::string> bodies;
    for (const SplineCase& c : spline_cases) bodies.push_back(std::string(spline_points) + c.body);
    const auto files = cases_everywhere("spline_out", bodies);
    ASSERT_TRUE(write_ezdxf_files(files));
    // Each case imported and exported; what the program drew of it, by
    // placement: its paths and its curves in the file's frame.
    struct Drawing {
        std::vector<Path> paths;
        std::vector<CurveDrawn> curves;
    };
    std::vector<std::vector<Drawing>> drawn(files.size());
    std::vector<std::string> exported;
    for (size_t c = 0; c < files.size(); ++c) {
        ASSERT_TRUE(import_fresh(files[c].first));
        exported.push_back(path("spline_out" + std::to_string(c) + "_export.dxf"));
        ASSERT_TRUE(export_dxf_file(exported.back()));
        for (size_t k = 0; k < placement_count; ++k) {
            Drawing d;
            d.paths = drawn_objects(before, placement_layer(k));
            for (Path& path : d.paths)
                for (TPointD& q : path) q = in_file(q);
            for (int32_t p : added_at(kind_spline, k)) d.curves.push_back(curve_in_file(p));
            drawn[c].push_back(std::move(d));
        }
    }
    const std::vector<std::vector<Polyline>> files_read = exported_polylines(exported);
    for (size_t c = 0; c < files.size(); ++c) {
        for (size_t k = 0; k < placement_count; ++k) {
            SCOPED_TRACE(std::string(spline_cases[c].what) + " in " + placements[k].what);
            std::vector<Path> ours;
            for (const Polyline& p : files_read[c])
                if (p.sub_layer == placement_layer(k)) ours.push_back(p.points);
            const Drawing& d = drawn[c][k];
            const TBox box = box_of(d.paths);
            const double tolerance = 0.001 * std::max(box.max_x - box.min_x, box.max_y - box.min_y);
            ASSERT_FALSE(ours.empty());
            EXPECT_LE(deviation(d.paths, ours, 2 * tolerance), tolerance);
            if (spline_cases[c].objects > 0) expect_curves_exported_as_drawn(d.curves, ours);
        }
    }
}

// The user's own splines and Bezier curves go out the same way: each its
// own polyline, along its curve within 0.1 % of its size, from its first
// control point to its last, no point twice in a row; a curve that is one
// point as two equal points.
TEST_F(DxfDrawnGeometry, SplinesAndBezierCurvesDrawnByTheUserGoOutToDxfAsTheProgramDrawsThem) {
    NEED_EZDXF();
    struct Case {
        const char* what;
        bool bezier;
        std::vector<TPointD> points;  // from the sheet's top-left corner, y down
    };
    std::vector<TPointD> wave, many;
    for (int i = 0; i < 9; ++i) wave.push_back({20.0 + 6 * i, 60 + 12 * std::sin(i * 1.1)});
    for (int i = 0; i < 120; ++i) many.push_back({10.0 + 3.3 * i, 150 + 25 * std::sin(i * 0.37) + 9 * std::cos(i * 1.9)});
    const std::vector<Case> cases = {
        {"a spline of four points", false, {{20, 20}, {30, 5}, {45, 30}, {60, 15}}},
        {"a spline of two points, straight", false, {{70, 20}, {110, 40}}},
        {"a spline of three points", false, {{120, 20}, {140, 0.5}, {160, 20}}},
        {"a spline through a point given twice and one given three times", false,
         {{170, 20}, {180, 5}, {180, 5}, {195, 25}, {210, 10}, {210, 10}, {210, 10}, {225, 30}}},
        {"a closed spline", false, {{240, 20}, {260, 5}, {280, 25}, {255, 40}, {240, 20}}},
        {"a spline whose middle point lies far out", false, {{290, 30}, {300, 28}, {305, 200}, {310, 28}, {320, 30}}},
        {"a wave of nine points", false, wave},
        {"a wave of 120 points across the sheet", false, many},
        {"a tiny spline", false, {{330, 10}, {330.2, 10.4}, {330.5, 10.1}, {330.9, 10.5}}},
        {"a Bezier curve bent one way", true, {{20, 230}, {30, 200}, {60, 200}, {70, 230}}},
        {"a Bezier curve bent both ways", true, {{80, 230}, {95, 190}, {110, 270}, {125, 230}}},
        {"a Bezier curve with a loop", true, {{140, 230}, {200, 200}, {130, 200}, {190, 240}}},
        {"a Bezier curve on one line running back", true, {{210, 230}, {260, 230}, {200, 230}, {240, 230}}},
        {"a Bezier curve with its first control point on its start", true, {{270, 230}, {270, 230}, {300, 200}, {310, 240}}},
        {"a Bezier curve with its points turned and mirrored", true, {{400, 280}, {380, 250}, {350, 290}, {330, 260}}},
        {"a Bezier curve across the whole sheet", true, {{5, 290}, {150, -200}, {270, 500}, {415, 5}}},
        // Curves that are one point keep their place: two equal points.
        {"a spline whose points all lie on one point", false, {{350, 100}, {350, 100}, {350, 100}}},
        {"a Bezier curve whose points all lie on one point", true, {{360, 120}, {360, 120}, {360, 120}, {360, 120}}},
    };
    const double ox = state.sheet.sheet_origin_x, oy = state.sheet.sheet_origin_y;
    begin_undo_step();
    std::vector<int32_t> curves;
    for (const Case& c : cases) {
        std::vector<TPointD> q;
        for (const TPointD& p : c.points) q.push_back({ox + p.x, oy + p.y});
        int32_t p = 0;
        if (c.bezier) {
            p = add_bezier_object(current_object_attributes(), q[0], q[1], q[2], q[3]);
        } else {
            store.point_count = 0;
            for (const TPointD& r : q) point_buffer_append(r.x, r.y);
            p = add_spline_object(current_object_attributes());
        }
        ASSERT_GT(p, 0) << c.what;
        stamp_new_object(p);
        curves.push_back(p);
    }
    const std::string file = path("curves.dxf");
    ASSERT_TRUE(export_dxf_file(file));
    EXPECT_TRUE(take_shown_messages().empty());
    const std::vector<std::vector<Polyline>> exported = exported_polylines({file});
    std::vector<Path> polylines;
    for (const Polyline& p : exported[0]) polylines.push_back(p.points);
    ASSERT_EQ(polylines.size(), cases.size());
    for (size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].what);
        const std::vector<TPointD>& q = cases[i].points;
        if (std::all_of(q.begin(), q.end(), [&](const TPointD& r) { return r == q.front(); })) {
            const TPointD at = curve_in_file(curves[i]).first;
            ASSERT_EQ(polylines[i].size(), 2u);
            for (const TPointD& r : polylines[i]) {
                EXPECT_NEAR(r.x, at.x, 0.6e-4);
                EXPECT_NEAR(r.y, at.y, 0.6e-4);
            }
            continue;
        }
        expect_curves_exported_as_drawn({curve_in_file(curves[i])}, {polylines[i]});
    }
}

// ---- arc-length dimensions --------------------------------------------------------------

TEST_F(DxfDrawnGeometry, ArcLengthDimensionsComeInAsTheProgramsArcLengthDimensions) {
    NEED_EZDXF();
    struct Case {
        const char* what;
        const char* body;
        bool drawn;  // ezdxf renders the dimension's block
    };
    const Case cases[] = {
        {"a quarter from three points, a line beside it",
         "layout.add_line((0, -3), (12, -3))\n"
         "layout.add_arc_dim_3p(base=(0, 14), center=(0, 0), p1=(10, 0), p2=(0, 10)).render()",
         true},
        {"across the start angle from centre, radius and angles",
         "layout.add_line((0, -3), (12, -3))\n"
         "layout.add_arc_dim_cra(center=(5, 5), radius=6, start_angle=300, end_angle=60, distance=3).render()",
         true},
        {"without a drawing of its own",
         "layout.add_line((0, -3), (12, -3))\n"
         "layout.add_arc_dim_3p(base=(0, 14), center=(0, 0), p1=(10, 0), p2=(-6, 8))",
         false},
    };
    std::vector<std::string> bodies;
    for (const Case& c : cases) bodies.push_back(c.body);
    const auto files = cases_everywhere("arcdim", bodies);
    // ezdxf's measured arc of each placement: its centre, radius, the radius
    // of the dimension arc, its length and its middle.
    std::string script;
    QStringList args;
    for (const auto& [name, body] : files) {
        args << to_qstring(name);
        script += "doc = ezdxf.new('R2000', setup=True)\nmsp = doc.modelspace()\n" + body + "\ndoc.saveas(sys.argv[" +
                  std::to_string(args.size()) + "])\n";
    }
    script += R"(
import math
from ezdxf.math import Matrix44, Vec3
for name in sys.argv[1:]:
    for e in sorted(ezdxf.readfile(name).modelspace(), key=lambda e: e.dxf.layer):
        if e.dxftype() == 'INSERT':
            found = [(d, e.matrix44()) for d in e.block() if d.dxftype() == 'ARC_DIMENSION']
        elif e.dxftype() == 'ARC_DIMENSION':
            found = [(e, Matrix44())]
        else:
            continue
        for d, m in found:
            c, s, t, l = Vec3(d.dxf.defpoint4), Vec3(d.dxf.defpoint2), Vec3(d.dxf.defpoint3), Vec3(d.dxf.defpoint)
            a1, a2 = math.atan2(s.y - c.y, s.x - c.x), math.atan2(t.y - c.y, t.x - c.x)
            span = (a2 - a1) % math.tau
            r = (s - c).magnitude
            mid = c + Vec3(math.cos(a1 + span / 2), math.sin(a1 + span / 2)) * r
            scale = m.transform_direction((1, 0, 0)).magnitude
            C, M = m.transform(c), m.transform(mid)
            print(e.dxf.layer, C.x, C.y, r * scale, (l - c).magnitude * scale, r * span * scale, M.x, M.y)
)";
    std::istringstream answer(run_ezdxf_script(script, args));
    for (size_t c = 0; c < std::size(cases); ++c) {
        ASSERT_TRUE(import_fresh(files[c].first));
        EXPECT_EQ(importer.left_out().unshown, cases[c].drawn ? 0 : 2)
            << "those in the distorting blocks left out and counted";
        EXPECT_EQ(importer.left_out().total(), importer.left_out().unshown);
        for (size_t k = 0; k < placement_count; ++k) {
            SCOPED_TRACE(std::string(cases[c].what) + " in " + placements[k].what);
            std::string layer;
            TPointD centre, middle;
            double radius = 0, line_radius = 0, length = 0;
            answer >> layer >> centre.x >> centre.y >> radius >> line_radius >> length >> middle.x >> middle.y;
            ASSERT_TRUE(answer) << "ezdxf's answer";
            ASSERT_EQ(layer, placement_layer(k));
            const std::vector<int32_t> dimensions = added_at(kind_dimension, k);
            if (!similar(k)) {
                // No dimension measures the elliptic arc: the file's drawing
                // of the dimension comes in where it has one (its arc as
                // lines along the elliptic one), beside the line.
                EXPECT_TRUE(dimensions.empty());
                if (cases[c].drawn)
                    EXPECT_GT(added_at(kind_line, k).size(), 10u);
                else
                    EXPECT_EQ(added_at(kind_line, k).size(), 1u);
                continue;
            }
            EXPECT_EQ(added_at(kind_line, k).size(), 1u) << "the line beside it";
            ASSERT_EQ(dimensions.size(), 1u);
            const tmessdaten* d = record_at<tmessdaten>(dimensions[0]);
            ASSERT_NE(d, nullptr);
            EXPECT_EQ(d->dimension_kind, dim_kind_arc_length);
            // the program's reading: the arc about where p1p2 and p3p4 meet,
            // counter-clockwise from p1 to p3 on the screen
            double cx = 0, cy = 0;
            ASSERT_TRUE(intersect_lines(d->p1.x, d->p1.y, d->p2.x, d->p2.y, d->p3.x, d->p3.y, d->p4.x, d->p4.y, cx, cy));
            const TPointD at = up(cx, cy), p1 = up(d->p1.x, d->p1.y), p2 = up(d->p2.x, d->p2.y), p3 = up(d->p3.x, d->p3.y);
            const double a1 = std::atan2(p1.y - at.y, p1.x - at.x), a2 = std::atan2(p3.y - at.y, p3.x - at.x);
            const double span = std::fmod(a2 - a1 + 4 * M_PI, 2 * M_PI);
            const double r = std::hypot(p1.x - at.x, p1.y - at.y);
            const double tolerance = 1e-6 * (1 + std::abs(centre.x) + std::abs(centre.y) + radius);
            EXPECT_NEAR(at.x, centre.x, tolerance);
            EXPECT_NEAR(at.y, centre.y, tolerance);
            EXPECT_NEAR(r, radius, tolerance);
            EXPECT_NEAR(std::hypot(p2.x - at.x, p2.y - at.y), line_radius, tolerance);
            EXPECT_NEAR(r * span, length, 1e-5 * length);
            EXPECT_NEAR(at.x + r * std::cos(a1 + span / 2), middle.x, tolerance);
            EXPECT_NEAR(at.y + r * std::sin(a1 + span / 2), middle.y, tolerance);
            // as the program measures it
            compose_arc_length_text(dim_kind_arc_length, d->p1.x, d->p1.y, d->p2.x, d->p2.y, d->p3.x, d->p3.y,
                                    d->p4.x, d->p4.y);
            EXPECT_NEAR(state.dimension.measure_distance, radius, tolerance);
        }
    }
}

TEST_F(DxfDrawnGeometry, AnArcLengthDimensionNoObjectShowsIsCountedInTheMessage) {
    NEED_EZDXF();
    const std::string file = path("verzerrt.dxf");
    ASSERT_TRUE(write_ezdxf_files(
        {{file,
          "b = doc.blocks.new('K')\nb.add_arc_dim_3p(base=(0, 14), center=(0, 0), p1=(10, 0), p2=(0, 10))\n"
          "msp.add_blockref('K', (0, 0), dxfattribs={'xscale': 1, 'yscale': 3})\n"}}));
    fresh_drawing();
    EXPECT_FALSE(import(file));
    EXPECT_EQ(take_shown_messages(),
              std::vector<std::string>{"1 Objekt, das sich nicht darstellen lässt, wurde nicht importiert."});
    EXPECT_EQ(store.object_count, 0);
}

// ---- layer names ----------------------------------------------------------------------

TEST_F(DxfDrawnGeometry, LayerNamesThatDifferInBlanksStayApartAndThoseDxfTakesForOneComeTogether) {
    NEED_EZDXF();
    struct Case {
        const char* what;
        const char* first;
        const char* second;
        bool apart;
    };
    const Case cases[] = {
        {"a blank at the end", "Wand", "Wand ", true},
        {"a blank in front", " Wand", "Wand", true},
        {"two blanks at the end against one", "Wand  ", "Wand ", true},
        {"two blanks inside against one", "a  b", "a b", true},
        {"letters of another case", "Wand", "WAND", false},
        {"umlauts of another case", "Stürze", "STÜRZE", false},
    };
    // Each case: a line on either layer (only the first in the layer table),
    // in model space and, on layer "0", in a block referenced on either,
    // plain, turned, mirrored and unevenly scaled.
    std::vector<std::pair<std::string, std::string>> files;
    for (const Case& c : cases) {
        const std::string a = QByteArray(c.first).toHex().toStdString(), b = QByteArray(c.second).toHex().toStdString();
        files.push_back(
            {path("namen" + std::to_string(files.size()) + ".dxf"),
             "A, B = bytes.fromhex('" + a + "').decode(), bytes.fromhex('" + b + "').decode()\n"
             "doc.layers.add(A)\n"
             "msp.add_line((0, 0), (10, 0), dxfattribs={'layer': A})\n"
             "msp.add_line((0, 1), (10, 1), dxfattribs={'layer': B})\n"
             "k = doc.blocks.new('K')\nk.add_line((0, 2), (10, 2))\n"
             "for t in ({}, {'rotation': 35}, {'xscale': -1, 'rotation': 20}, {'xscale': 2, 'yscale': 0.5}):\n"
             "    for name in (A, B):\n"
             "        msp.add_blockref('K', (0, 0), dxfattribs=dict(t, layer=name))\n"});
    }
    ASSERT_TRUE(write_ezdxf_files(files));
    for (size_t c = 0; c < std::size(cases); ++c) {
        SCOPED_TRACE(cases[c].what);
        ASSERT_TRUE(import_fresh(files[c].first));
        const std::vector<int32_t> lines = added(kind_line);
        ASSERT_EQ(lines.size(), 10u);
        std::vector<std::string> names, want;
        for (int32_t p : lines) names.push_back(state.layers.sub_layer_names[get_object_layer(p)][get_object_sub_layer(p)]);
        for (int i = 0; i < 5; ++i) {
            want.push_back(cases[c].first);
            want.push_back(cases[c].apart ? cases[c].second : cases[c].first);
        }
        EXPECT_EQ(names, want);
    }
}

TEST_F(DxfDrawnGeometry, SubLayersThatDifferInBlanksComeBackApartFromTheExport) {
    NEED_EZDXF();
    // 25 sub-layers, some told apart by blanks only, some by case only
    std::vector<std::string> names = {"Wand", "Wand ", " Wand", "Wand  ", "WAND", "wand ", "Tür", "Tür ", "TÜR",
                                      "a b", "a  b", "a b ", " a b", "Öffnung", "Öffnung ", "ÖFFNUNG", "x", "x ",
                                      "X", " x", "  x", "Decke", "Decke ", "DECKE ", "Decke   "};
    ASSERT_EQ(names.size(), 25u);
    state.layers.layer_names[1] = "Plan";
    begin_undo_step();
    for (size_t s = 0; s < names.size(); ++s) {
        state.layers.sub_layer_names[1][s + 1] = names[s];
        NewObjectAttributes a = line_in(0);
        a.layer = 1;
        a.sub_layer = uint8_t(s + 1);
        const double ox = state.sheet.sheet_origin_x, oy = state.sheet.sheet_origin_y;
        stamp_new_object(add_line_object(a, ox + 10, oy + 10 + double(s), ox + 50, oy + 10 + double(s)));
    }
    const std::string file = path("blanks.dxf");
    ASSERT_TRUE(export_dxf_file(file));
    // ezdxf finds 25 layers in use
    EXPECT_EQ(run_ezdxf_script("doc = ezdxf.readfile(sys.argv[1])\n"
                               "print(len(set(e.dxf.layer.upper() for e in doc.modelspace())))\n",
                               {to_qstring(file)}),
              "25");
    fresh_drawing();
    ASSERT_TRUE(import(file));
    std::vector<std::string> got;
    for (int32_t p : added(kind_line))
        got.push_back(state.layers.sub_layer_names[get_object_layer(p)][get_object_sub_layer(p)]);
    ASSERT_EQ(got.size(), 25u);
    std::set<std::string> distinct(got.begin(), got.end());
    EXPECT_EQ(distinct.size(), 25u);
    for (size_t s = 0; s < names.size(); ++s) EXPECT_EQ(got[s].rfind("Plan - " + names[s], 0), 0u) << got[s];
}

}  // namespace
