// DXF entities come in as they are drawn, each case written by ezdxf and
// compared with ezdxf's own geometry of it (its paths, flattened; its
// boxes; the even-odd area of a hatch), in model space and in a plain, a
// turned, a mirrored and unevenly scaled blocks (tests skip when
// python3-ezdxf is absent): polyline bulges, the spline edges, islands and
// elliptic edges of hatches, layer names that differ in blanks only,
// arc-length dimensions and splines.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <sstream>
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
#include "model/geometry/curves.h"
#include "model/geometry/geometry.h"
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
            case kind_bezier: {
                TPointD q[4];
                get_bezier_points(p, q[0], q[1], q[2], q[3]);
                for (int i = 0; i <= 64; ++i) {
                    const double t = i / 64.0, s = 1 - t;
                    const double x = s * s * s * q[0].x + 3 * s * s * t * q[1].x + 3 * s * t * t * q[2].x + t * t * t * q[3].x;
                    const double y = s * s * s * q[0].y + 3 * s * s * t * q[1].y + 3 * s * t * t * q[2].y + t * t * t * q[3].y;
                    path.push_back(up(x, y));
                }
                break;
            }
            default: continue;
        }
        out.push_back(std::move(path));
    }
    return out;
}

double distance_to(TPointD p, const std::vector<Path>& paths) {
    double best = 1e300;
    for (const Path& path : paths) {
        if (path.size() == 1) best = std::min(best, std::hypot(p.x - path[0].x, p.y - path[0].y));
        for (size_t i = 1; i < path.size(); ++i) {
            const TPointD a = path[i - 1], b = path[i];
            const double dx = b.x - a.x, dy = b.y - a.y, l2 = dx * dx + dy * dy;
            const double t = l2 > 0 ? std::clamp(((p.x - a.x) * dx + (p.y - a.y) * dy) / l2, 0.0, 1.0) : 0;
            best = std::min(best, std::hypot(p.x - a.x - t * dx, p.y - a.y - t * dy));
        }
    }
    return best;
}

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

// The largest distance of a point of either drawing from the other one.
double deviation(const std::vector<Path>& ours, const std::vector<Path>& theirs) {
    double worst = 0;
    for (const Path& path : theirs)
        for (const TPointD& p : path) worst = std::max(worst, distance_to(p, ours));
    for (const Path& path : ours)
        for (const TPointD& p : path) worst = std::max(worst, distance_to(p, theirs));
    return worst;
}

// The box and every point of both drawings within 1 % of ezdxf's size.
void expect_drawn_alike(const std::vector<Path>& ours, const Drawn& theirs) {
    const double tolerance = 0.01 * theirs.size();
    ASSERT_GT(tolerance, 0);
    ASSERT_FALSE(ours.empty());
    const TBox got = box_of(ours);
    EXPECT_NEAR(got.min_x, theirs.box.min_x, tolerance);
    EXPECT_NEAR(got.min_y, theirs.box.min_y, tolerance);
    EXPECT_NEAR(got.max_x, theirs.box.max_x, tolerance);
    EXPECT_NEAR(got.max_y, theirs.box.max_y, tolerance);
    EXPECT_LE(deviation(ours, theirs.paths), tolerance);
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

}  // namespace
