// The CAD import and the DXF export: DXF fixtures written by ezdxf (tests
// that need them skip when python3-ezdxf is absent) import with the objects
// each entity stands for; exported drawings pass ezdxf's audit with as many
// entities as objects; import → export → import keeps the geometry; HPGL and
// SVG readers; DWG and CGM refused.

#include <gtest/gtest.h>

#include <cmath>
#include <algorithm>
#include <map>
#include <memory>
#include <set>
#include <sstream>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include "exchange/cad_import.h"
#include "exchange/dxf_codes.h"
#include "exchange/dxf_reader.h"
#include "exchange/dxf_writer.h"
#include "exchange/hpgl_reader.h"
#include "exchange/svg_reader.h"

#include <dxflib/dl_dxf.h>
#include "exchange_test_support.h"
#include "ezdxf_support.h"
#include "test_paths.h"

using namespace zk;
using namespace zk::test;

namespace {

// The fixtures, written once per test program.
const QTemporaryDir* fixture_folder() {
    static std::unique_ptr<QTemporaryDir> dir = [] {
        auto d = std::make_unique<QTemporaryDir>();
        if (ezdxf_python().empty()) return std::unique_ptr<QTemporaryDir>();
        QProcess p;
        p.start(QString::fromStdString(ezdxf_python()),
                {QString(ZK_FIXTURES_DIR) + "/../exchange/make_dxf_fixtures.py", d->path()});
        if (!p.waitForFinished(120000) || p.exitCode() != 0) {
            ADD_FAILURE() << p.readAllStandardError().toStdString();
            return std::unique_ptr<QTemporaryDir>();
        }
        return d;
    }();
    return dir.get();
}

std::string fixture(const std::string& name) { return from_qstring(fixture_folder()->path()) + "/" + name + ".dxf"; }

// ezdxf's answer about a DXF file: "errors entities" or a failure text.
std::string ezdxf_audit(const std::string& path) {
    QProcess p;
    p.start(QString::fromStdString(ezdxf_python()),
            {"-c",
             "import sys, ezdxf\n"
             "doc = ezdxf.readfile(sys.argv[1])\n"
             "a = doc.audit()\n"
             "for e in a.errors: print('ERR', e.message, file=sys.stderr)\n"
             "print(len(a.errors), len(doc.modelspace()))\n",
             to_qstring(path)});
    if (!p.waitForFinished(60000)) return "timeout";
    return p.readAllStandardOutput().trimmed().toStdString() + p.readAllStandardError().toStdString();
}

// Here the fixtures must have been written too.
#undef NEED_EZDXF
#define NEED_EZDXF()                                                                \
    do {                                                                            \
        if (!fixture_folder()) GTEST_SKIP() << "python3-ezdxf is not installed";    \
    } while (0)

class CadImportTest : public ExchangeTest {
protected:
    void SetUp() override {
        ExchangeTest::SetUp();
        state.selection.cad_import_pending = 0;
    }
    void TearDown() override {
        state.selection.cad_import_pending = 0;
        ExchangeTest::TearDown();
    }
    bool import(const std::string& path) { return importer.importieren(path); }
    // The kinds of the objects the import added.
    std::map<int, int> added_kinds() const {
        std::map<int, int> n;
        for (int32_t p = before + 1; p <= store.object_count; ++p)
            if (is_object_live(p)) ++n[get_object_kind(p)];
        return n;
    }
    Tdwgdialog importer;
    int32_t before = 0;
};

struct Expected {
    const char* fixture;
    std::map<int, int> kinds;
};

TEST_F(CadImportTest, EveryEntityTypeGivesItsObjects) {
    NEED_EZDXF();
    const std::vector<Expected> table = {
        {"line", {{kind_line, 1}}},
        // three straight sides, the closing one included, and the bulged side as an arc
        {"closed_polyline", {{kind_line, 3}, {kind_arc, 1}}},
        {"open_polyline", {{kind_line, 3}}},
        {"arc", {{kind_arc, 1}}},
        {"circle", {{kind_arc, 1}}},
        {"ellipse", {{kind_arc, 1}}},
        // a cubic curve over one knot span: one curve of the program's spline kind
        {"spline", {{kind_spline, 1}}},
        {"text", {{kind_flowing_text, 1}}},
        {"mtext", {{kind_flowing_text, 1}}},
        {"hatch", {{kind_polygon, 2}}},
        {"insert", {{kind_line, 1}, {kind_arc, 1}}},
        {"solid", {{kind_polygon, 1}}},
    };
    for (const Expected& e : table) {
        fresh_drawing();
        before = store.object_count;
        EXPECT_TRUE(import(fixture(e.fixture))) << e.fixture;
        std::map<int, int> kinds = added_kinds();
        for (const auto& [kind, count] : e.kinds)
            if (count == -1 && kinds[kind] > 0) kinds[kind] = -1;
        EXPECT_EQ(kinds, e.kinds) << e.fixture;
        EXPECT_TRUE(take_shown_messages().empty()) << e.fixture;
    }
}

TEST_F(CadImportTest, GeometryIsTurnedOverAndBlockTransformsAreResolved) {
    NEED_EZDXF();
    ASSERT_TRUE(import(fixture("line")));
    double x1, y1, x2, y2;
    ASSERT_TRUE(get_line_points(store.object_count, x1, y1, x2, y2));
    EXPECT_EQ(std::vector<double>({x1, y1, x2, y2}), std::vector<double>({0, 0, 10, -5}));

    fresh_drawing();
    ASSERT_TRUE(import(fixture("circle")));
    double cx, cy, rx, ry;
    float a0, a1, rot;
    ASSERT_TRUE(get_arc_geometry(store.object_count, cx, cy, rx, ry, a0, a1, rot));
    EXPECT_EQ(std::vector<double>({cx, cy, rx, ry, a0, a1, rot}), std::vector<double>({20, -20, 10, 10, 0, 360, 0}));

    // The block's unit line from (0,0) to (1,0), scaled by 2 and turned by
    // 90 degrees at (50, 50), runs from (50, 50) up to (50, 52).
    fresh_drawing();
    ASSERT_TRUE(import(fixture("insert")));
    const std::vector<int32_t> lines = positions_of(kind_line);
    ASSERT_EQ(lines.size(), 1u);
    ASSERT_TRUE(get_line_points(lines[0], x1, y1, x2, y2));
    EXPECT_NEAR(x1, 50, 1e-9);
    EXPECT_NEAR(y1, -50, 1e-9);
    EXPECT_NEAR(x2, 50, 1e-9);
    EXPECT_NEAR(y2, -52, 1e-9);
    const std::vector<int32_t> arcs = positions_of(kind_arc);
    ASSERT_EQ(arcs.size(), 1u);
    ASSERT_TRUE(get_arc_geometry(arcs[0], cx, cy, rx, ry, a0, a1, rot));
    EXPECT_NEAR(rx, 1, 1e-9);
    // The circle on layer "0" lies on the reference's layer; the by-block line takes its colour.
    EXPECT_EQ(state.layers.sub_layer_names[2][get_object_sub_layer(arcs[0])], "B");
    TColor c = 0;
    ASSERT_TRUE(get_object_colour(lines[0], c));
    EXPECT_EQ(c, aci_colour(3));
}

TEST_F(CadImportTest, ClosedPolylineGetsItsClosingSegmentAndBulgeArc) {
    NEED_EZDXF();
    ASSERT_TRUE(import(fixture("closed_polyline")));
    const std::vector<int32_t> arcs = positions_of(kind_arc);
    ASSERT_EQ(arcs.size(), 1u);
    double cx, cy, rx, ry;
    float a0, a1, rot;
    ASSERT_TRUE(get_arc_geometry(arcs[0], cx, cy, rx, ry, a0, a1, rot));
    // bulge 1 from (10, 0) to (10, 10): a half circle of radius 5 about (10, 5), to the right
    EXPECT_NEAR(cx, 10, 1e-9);
    EXPECT_NEAR(cy, -5, 1e-9);
    EXPECT_NEAR(rx, 5, 1e-9);
    EXPECT_NEAR(a0, -90, 1e-4);
    EXPECT_NEAR(a1, 90, 1e-4);
    // the closing segment from (0, 10) back to (0, 0)
    bool closing = false;
    for (int32_t p : positions_of(kind_line)) {
        double x1, y1, x2, y2;
        get_line_points(p, x1, y1, x2, y2);
        closing = closing || (x1 == 0 && y1 == 0 && x2 == 0 && y2 == -10);
    }
    EXPECT_TRUE(closing);
}

TEST_F(CadImportTest, EllipseTextsAndDimensionKeepTheirShape) {
    NEED_EZDXF();
    ASSERT_TRUE(import(fixture("ellipse")));
    double cx, cy, rx, ry;
    float a0, a1, rot;
    ASSERT_TRUE(get_arc_geometry(store.object_count, cx, cy, rx, ry, a0, a1, rot));
    EXPECT_NEAR(ry, 5, 1e-9) << "the major axis (4, 3)";
    EXPECT_NEAR(rx, 2.5, 1e-9);
    EXPECT_NEAR(rot, std::atan2(3.0, 4.0) * 180 / M_PI - 90, 1e-4);
    EXPECT_NEAR(a1 - a0, 180, 1e-3);

    fresh_drawing();
    ASSERT_TRUE(import(fixture("mtext")));
    double x, y;
    int n = 0;
    ASSERT_TRUE(get_flowing_text_lines(store.object_count, x, y, n));
    ASSERT_EQ(n, 2);
    EXPECT_EQ(state.text.text_lines[1], "Zeile1");
    EXPECT_EQ(state.text.text_lines[2], "Zeile2");

    fresh_drawing();
    before = store.object_count;
    ASSERT_TRUE(import(fixture("dimension")));
    std::map<int, int> kinds = added_kinds();
    EXPECT_GE(kinds[kind_line], 3) << "extension and dimension lines";
    EXPECT_EQ(kinds[kind_flowing_text], 1) << "the number";
    // every entity of a dimension lies on the dimension's layer
    for (int32_t p = before + 1; p <= store.object_count; ++p)
        EXPECT_EQ(state.layers.sub_layer_names[2][get_object_sub_layer(p)], "B");
}

TEST_F(CadImportTest, LayersBecomeSubLayersAndColoursAndLineTypesAreResolved) {
    NEED_EZDXF();
    state.layers.layer_names[2] = "Grundriss";
    state.layers.layer_names[3] = "Möbel";
    ASSERT_TRUE(import(fixture("layers")));
    EXPECT_EQ(importer.import_layer(), 4);
    EXPECT_EQ(state.layers.layer_names[4], "layers.dxf");
    EXPECT_EQ(state.layers.current_layer, 4);
    std::vector<int> subs;
    for (int32_t p : positions_of(kind_line)) subs.push_back(get_object_sub_layer(p));
    EXPECT_EQ(subs, std::vector<int>({1, 2, 1}));
    EXPECT_EQ(state.layers.sub_layer_names[4][1], "A");
    EXPECT_EQ(state.layers.sub_layer_names[4][2], "B");

    fresh_drawing();
    ASSERT_TRUE(import(fixture("attributes")));
    const std::vector<int32_t> lines = positions_of(kind_line);
    ASSERT_EQ(lines.size(), 5u);
    std::vector<TColor> colours;
    std::vector<int> styles;
    for (int32_t p : lines) {
        TColor c = 0;
        get_object_colour(p, c);
        colours.push_back(c);
        styles.push_back(get_object_line_style(p));
    }
    // ACI 1, a true colour, layer B's blue by layer, then black (ACI 7) by layer 0
    EXPECT_EQ(colours, std::vector<TColor>({rgb(255, 0, 0), rgb(10, 200, 30), rgb(0, 0, 255), 0, 0}));
    // continuous, layer B's dashes, dots, dash-dot
    EXPECT_EQ(styles, std::vector<int>({1, 1, 2, 4, 6}));
}

TEST_F(CadImportTest, ExtensionsPickTheReaderAndDwgAndCgmAreRefused) {
    const std::vector<std::pair<std::string, CadFileKind>> table = {
        {"a.dxf", CadFileKind::dxf},   {"plan.DWG", CadFileKind::dwg}, {"p.hpgl2", CadFileKind::hpgl},
        {"p.PLT", CadFileKind::hpgl},  {"s.svg", CadFileKind::svg},    {"c.cgm", CadFileKind::cgm},
        {"x.dxf2", CadFileKind::unknown},
    };
    for (const auto& [name, kind] : table) EXPECT_EQ(cad_file_kind(name), kind) << name;

    const int32_t count = store.object_count;
    const std::string first = state.layers.layer_names[2];
    EXPECT_FALSE(import("/nowhere/plan.DWG"));
    EXPECT_EQ(take_shown_messages(), std::vector<std::string>({msg_dwg_refused}));
    EXPECT_FALSE(import("/nowhere/plan.cgm"));
    EXPECT_EQ(take_shown_messages(), std::vector<std::string>({msg_cgm_refused}));
    EXPECT_EQ(store.object_count, count);
    EXPECT_EQ(state.layers.layer_names[2], first) << "nothing changed";

    // An unknown extension leaves no new, empty layer either.
    EXPECT_FALSE(import("/nowhere/plan.dxf2"));
    EXPECT_EQ(state.layers.layer_names[2], first);
    // Nor does a DXF file that cannot be read (said so).
    EXPECT_FALSE(import("/nowhere/plan.dxf"));
    EXPECT_EQ(take_shown_messages().size(), 1u);
    EXPECT_EQ(state.layers.layer_names[2], first);
    EXPECT_EQ(store.object_count, count);

    // No free layer: a message, nothing else.
    for (int l = 1; l <= layer_count; ++l) state.layers.layer_names[size_t(l)] = std::string("L").append(std::to_string(l));
    EXPECT_FALSE(import("/nowhere/plan.dxf"));
    EXPECT_EQ(take_shown_messages(), std::vector<std::string>({msg_no_free_layer}));
}

TEST_F(CadImportTest, AnUnreadableFileKeepsWhatCameBeforeWithAMessage) {
    QTemporaryDir dir;
    const std::string path = from_qstring(dir.path()) + "/bad.dxf";
    {
        QFile f(to_qstring(path));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("0\nSECTION\n2\nENTITIES\n0\nLINE\n8\n0\n10\n1\n20\n2\n11\n3\n21\n4\n0\nLINE\nkein Code\nx\n");
    }
    EXPECT_TRUE(import(path));
    EXPECT_EQ(positions_of(kind_line).size(), 1u);
    EXPECT_EQ(take_shown_messages().size(), 1u);
}

TEST_F(CadImportTest, ALargeImportShowsProgressAndCanBeDiscarded) {
    NEED_EZDXF();
    int progress_calls = 0;
    drawing_file_hooks.progress = [&](int, int32_t, bool) { ++progress_calls; };
    ASSERT_TRUE(import(fixture("many")));
    EXPECT_EQ(positions_of(kind_line).size(), 20000u);
    EXPECT_GT(progress_calls, 5);

    fresh_drawing();
    const int32_t count = store.object_count;
    drawing_file_hooks.process_events = [] { state.ops.escape_key_down = 1; };
    drawing_file_hooks.ask_load_abort = [] { return LoadAbortChoice::discard_all; };
    EXPECT_FALSE(import(fixture("many")));
    for (int32_t p = count + 1; p <= store.object_count; ++p)
        EXPECT_FALSE(is_object_live(p)) << "everything read was taken back";
}

TEST_F(CadImportTest, HpglAndSvgReadersGiveTheirEntities) {
    std::vector<CadEntity> got;
    CadWalk walk;
    walk.entity = [&](const CadEntity& e) { got.push_back(e); };
    std::string error;
    ASSERT_EQ(read_hpgl_bytes("IN;SP2;PU0,0;PD400,0,400,400;PU;CI200;LT2;PD0,0;LBHallo\x03", walk, error),
              CadLoad::read);
    ASSERT_EQ(got.size(), 4u);
    EXPECT_EQ(got[0].kind, CadEntityKind::polyline);
    ASSERT_EQ(got[0].vertices.size(), 3u);
    EXPECT_DOUBLE_EQ(got[0].vertices[2].y, 10) << "400 plotter units are 10 mm";
    EXPECT_EQ(got[0].layer, "Stift 2");
    EXPECT_EQ(got[1].kind, CadEntityKind::circle);
    EXPECT_DOUBLE_EQ(got[1].radius, 5);
    EXPECT_EQ(got[2].dash_class, 1);
    EXPECT_EQ(got[3].kind, CadEntityKind::text);
    EXPECT_EQ(got[3].text_lines, std::vector<std::string>({"Hallo"}));

    got.clear();
    const std::string svg =
        R"(<svg xmlns="http://www.w3.org/2000/svg" width="100mm" height="50mm" viewBox="0 0 100 50">)"
        R"(<g id="Wände" stroke="#ff0000"><line x1="0" y1="0" x2="10" y2="0"/></g>)"
        R"(<circle cx="20" cy="20" r="5" stroke="black" fill="none"/>)"
        R"(<path d="M0 10 L10 10 L10 20 Z" stroke="blue" stroke-dasharray="4 2"/>)"
        R"(<text x="1" y="40" font-size="5">Text</text></svg>)";
    ASSERT_EQ(read_svg_bytes(svg, walk, error), CadLoad::read);
    ASSERT_EQ(got.size(), 4u);
    EXPECT_EQ(got[0].layer, "Wände");
    EXPECT_EQ(got[0].colour, rgb(255, 0, 0));
    EXPECT_NEAR(got[0].vertices[1].x, 10, 1e-9) << "millimetres";
    EXPECT_NEAR(got[0].vertices[1].y, 0, 1e-9);
    EXPECT_EQ(got[1].kind, CadEntityKind::circle);
    EXPECT_NEAR(got[1].centre.y, -20, 1e-9) << "y up";
    EXPECT_TRUE(got[2].closed);
    EXPECT_EQ(got[2].dash_class, 1);
    EXPECT_EQ(got[3].text_lines, std::vector<std::string>({"Text"}));
    EXPECT_EQ(read_svg_bytes("kein svg", walk, error), CadLoad::unreadable);
}

// DXF text of code and value pairs: blocks (name, then their entities) and
// the model space's entities.
std::string dxf_file(const std::vector<std::pair<std::string, std::string>>& blocks, const std::string& entities) {
    std::string s = "0\nSECTION\n2\nBLOCKS\n";
    for (const auto& [name, items] : blocks)
        s += "0\nBLOCK\n8\n0\n2\n" + name + "\n70\n0\n10\n0\n20\n0\n30\n0\n" + items + "0\nENDBLK\n";
    return s + "0\nENDSEC\n0\nSECTION\n2\nENTITIES\n" + entities + "0\nENDSEC\n0\nEOF\n";
}

// A reference to a block with an array of columns × rows copies.
std::string dxf_insert(const std::string& block, int columns, int rows) {
    return "0\nINSERT\n8\n0\n2\n" + block + "\n10\n0\n20\n0\n70\n" + std::to_string(columns) + "\n71\n" +
           std::to_string(rows) + "\n44\n1\n45\n1\n";
}

TEST_F(CadImportTest, BlockReferencesThatNeverEndAreCutOrRefused) {
    const std::string line = "0\nLINE\n8\n0\n10\n0\n20\n0\n11\n1\n21\n1\n";
    // A drawing of many references within the program's limit reads whole:
    // 600,000 lines from 60 copies of a 100 × 100 array.
    {
        const std::string dxf = dxf_file({{"C", line}, {"B", dxf_insert("C", 100, 100)}}, dxf_insert("B", 10, 6));
        size_t lines = 0;
        CadWalk walk;
        walk.entity = [&](const CadEntity& e) { lines += e.kind == CadEntityKind::line; };
        std::istringstream in(dxf);
        std::string error;
        EXPECT_EQ(read_dxf_stream(in, dxf.size(), walk, error), CadLoad::read) << error;
        EXPECT_EQ(lines, 600'000u);
    }
    // A lower limit than the program's keeps the refused cases short; the
    // cases within bounds stay far below either.
    struct LowerLimit {
        size_t kept = dxf_reference_item_limit;
        LowerLimit() { dxf_reference_item_limit = 500'000; }
        ~LowerLimit() { dxf_reference_item_limit = kept; }
    } lower;
    struct Case {
        const char* what;
        std::string dxf;
        CadLoad load;
        size_t lines;  // placed; for a refused file an upper bound
    };
    const Case cases[] = {
        {"nested arrays within bounds", dxf_file({{"C", line}, {"B", dxf_insert("C", 2, 2)}}, dxf_insert("B", 3, 1)),
         CadLoad::read, 12},
        {"a block holding itself is not placed again inside itself",
         dxf_file({{"A", line + dxf_insert("A", 100, 100)}}, dxf_insert("A", 1, 1)), CadLoad::read, 1},
        {"a cycle over two blocks",
         dxf_file({{"A", line + dxf_insert("B", 1, 1)}, {"B", line + dxf_insert("A", 100, 100)}}, dxf_insert("A", 1, 1)),
         CadLoad::read, 2},
        // 10^8 lines from a few hundred bytes
        {"nested arrays asking for too much",
         dxf_file({{"C", line}, {"B", dxf_insert("C", 100, 100)}}, dxf_insert("B", 100, 100)), CadLoad::unreadable,
         1'000'000},
        // empty copies cost time too: 10^8 of them
        {"nested arrays of an empty block", dxf_file({{"C", ""}, {"B", dxf_insert("C", 100, 100)}}, dxf_insert("B", 100, 100)),
         CadLoad::unreadable, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        size_t lines = 0;
        CadWalk walk;
        walk.entity = [&](const CadEntity& e) { lines += e.kind == CadEntityKind::line; };
        std::istringstream in(c.dxf);
        std::string error;
        EXPECT_EQ(read_dxf_stream(in, c.dxf.size(), walk, error), c.load) << error;
        if (c.load == CadLoad::read) {
            EXPECT_EQ(lines, c.lines);
        } else {
            EXPECT_LE(lines, c.lines);
            EXPECT_NE(error.find("beschädigt"), std::string::npos) << error;
        }
    }
}

TEST_F(CadImportTest, DxfPointCountsBeyondThePointsThatFollowAreCut) {
    // Counts that would have the reader make room for hundreds of millions
    // of points before the two or four that follow.
    struct Case {
        const char* entity;
        CadEntityKind kind;
        size_t points;
    };
    const Case cases[] = {
        {"0\nLWPOLYLINE\n8\n0\n90\n500000000\n70\n0\n10\n1\n20\n2\n10\n3\n20\n4\n", CadEntityKind::polyline, 2},
        {"0\nSPLINE\n8\n0\n71\n3\n72\n500000000\n73\n500000000\n74\n500000000\n40\n0\n40\n0\n40\n0\n40\n0\n40\n1\n"
         "40\n1\n40\n1\n40\n1\n10\n0\n20\n0\n10\n1\n20\n1\n10\n2\n20\n0\n10\n3\n20\n1\n",
         CadEntityKind::spline, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.entity);
        std::vector<CadEntity> got;
        CadWalk walk;
        walk.entity = [&](const CadEntity& e) { got.push_back(e); };
        const std::string dxf = dxf_file({}, c.entity);
        std::istringstream in(dxf);
        std::string error;
        ASSERT_EQ(read_dxf_stream(in, dxf.size(), walk, error), CadLoad::read) << error;
        ASSERT_EQ(got.size(), 1u);
        EXPECT_EQ(got[0].kind, c.kind);
        EXPECT_EQ(c.kind == CadEntityKind::spline ? got[0].points.size() : got[0].vertices.size(), c.points);
    }
}

// Fills the stack below the caller with one number, so that what a reader
// finds unset in its own frame afterwards is that number.
[[gnu::noinline]] void paint_stack(int value) {
    volatile int area[64 * 1024];
    for (volatile int& slot : area) slot = value;
}

// A parser made in memory that held an entity kind (here filled with the
// kinds of a line, a circle and a text) reads the file as one made in clean
// memory: nothing the file does not hold comes before its first entity.
TEST_F(CadImportTest, DxfReadingDoesNotDependOnWhatTheMemoryHeldBefore) {
    const std::string dxf = dxf_file({}, "0\nCIRCLE\n8\nWand\n10\n30\n20\n40\n40\n5\n");
    for (const int kind : {DL_ENTITY_LINE, DL_ENTITY_CIRCLE, DL_ENTITY_TEXT}) {
        SCOPED_TRACE(kind);
        std::vector<CadEntity> got;
        CadWalk walk;
        walk.entity = [&](const CadEntity& e) { got.push_back(e); };
        std::istringstream in(dxf);
        std::string error;
        paint_stack(kind);
        ASSERT_EQ(read_dxf_stream(in, dxf.size(), walk, error), CadLoad::read) << error;
        ASSERT_EQ(got.size(), 1u);
        EXPECT_EQ(got[0].kind, CadEntityKind::circle);
        EXPECT_EQ(got[0].layer, "Wand");
    }
}

TEST_F(CadImportTest, SvgArcsBeyondTheNumbersBecomeStraightSegments) {
    // Radii that overflow to infinity: the arc's centre cannot be found.
    const char* const arcs[] = {"M0 0 A1e999 1 0 0 1 10 10", "M0 0 A1 1e999 0 1 0 10 10",
                                "M0 0 A1e999 1e999 0 0 1 10 10"};
    for (const char* d : arcs) {
        SCOPED_TRACE(d);
        std::vector<CadEntity> got;
        CadWalk walk;
        walk.entity = [&](const CadEntity& e) { got.push_back(e); };
        std::string error;
        const std::string svg = std::string(R"(<svg><path stroke="black" d=")") + d + R"("/></svg>)";
        ASSERT_EQ(read_svg_bytes(svg, walk, error), CadLoad::read) << error;
        ASSERT_EQ(got.size(), 1u);
        EXPECT_EQ(got[0].vertices.size(), 2u) << "from the start straight to the end";
        for (const CadVertex& v : got[0].vertices) EXPECT_FALSE(std::isnan(v.x) || std::isnan(v.y));
    }
}

TEST_F(CadImportTest, SvgPathWithNumbersAfterItsCloseEndsThere) {
    std::vector<CadEntity> got;
    CadWalk walk;
    walk.entity = [&](const CadEntity& e) { got.push_back(e); };
    std::string error;
    ASSERT_EQ(read_svg_bytes(R"(<svg><path stroke="black" d="M0 0 L10 0 L10 10 Z 3 4 L 1 1"/></svg>)", walk, error),
              CadLoad::read)
        << error;
    ASSERT_EQ(got.size(), 1u);
    EXPECT_TRUE(got[0].closed);
    EXPECT_EQ(got[0].vertices.size(), 3u) << "what follows the error is left out";
}

TEST_F(CadImportTest, TextCodesAreDecoded) {
    EXPECT_EQ(mtext_lines("{\\fArial|b0;Zeile}\\P\\H2.5x;zwei\\~drei"), std::vector<std::string>({"Zeile", "zwei drei"}));
    EXPECT_EQ(special_characters("%%c10 %%d %%p1"), "\u00D810 \u00B0 \u00B11");
    EXPECT_EQ(dxf_text("\xe4\\U+00DF"), "\u00E4\u00DF") << "a cp1252 byte and an escape";
    EXPECT_EQ(classify_dashes({}), 0);
    EXPECT_EQ(classify_dashes({2.5, -1}), 1);
    EXPECT_EQ(classify_dashes({0, -1}), 2);
    EXPECT_EQ(classify_dashes({2.5, -1, 0, -1}), 3);
    EXPECT_EQ(nearest_aci(rgb(255, 0, 0)), 1);
    EXPECT_EQ(nearest_aci(0), 7);
}

// ---- the export ------------------------------------------------------------------------

// Live objects by kind with their boxes relative to the drawing's corner.
std::multiset<std::string> geometry_signature(int32_t from) {
    TBox all;
    std::vector<std::pair<int, TBox>> boxes;
    for (int32_t p = from + 1; p <= store.object_count; ++p) {
        if (!is_object_live(p)) continue;
        const TObjectKind k = get_object_kind(p);
        TBox b;
        double x1, y1, x2, y2;
        if (get_line_points(p, x1, y1, x2, y2)) {
            b = {std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2)};
        } else {
            double cx, cy, rx, ry;
            float a0, a1, r;
            if (get_arc_geometry(p, cx, cy, rx, ry, a0, a1, r)) b = {cx - rx, cy - ry, cx + rx, cy + ry};
        }
        if (k == kind_flowing_text) {
            double x, y;
            int n;
            get_flowing_text_lines(p, x, y, n);
            b = {x, y, x, y};
        }
        all = {std::min(all.min_x, b.min_x), std::min(all.min_y, b.min_y), std::max(all.max_x, b.max_x),
               std::max(all.max_y, b.max_y)};
        boxes.push_back({k, b});
    }
    std::multiset<std::string> out;
    const auto r = [](double v) { return std::to_string(std::lround(v * 100)); };
    for (const auto& [k, b] : boxes)
        out.insert(std::to_string(k) + ":" + r(b.min_x - all.min_x) + "," + r(b.min_y - all.min_y) + "," +
                   r(b.max_x - all.min_x) + "," + r(b.max_y - all.min_y));
    return out;
}

class DxfExportTest : public CadImportTest {
protected:
    std::string out(const std::string& name) const { return from_qstring(dir.path()) + "/" + name; }
    QTemporaryDir dir;
};

TEST_F(DxfExportTest, ExportPassesTheAuditWithOneEntityPerObject) {
    NEED_EZDXF();
    draw_every_kind();
    const std::string path = out("alles.dxf");
    ASSERT_TRUE(export_dxf_file(path));
    EXPECT_TRUE(take_shown_messages().empty());
    // lines (the plain, the group's and the wall outline), two arcs, the
    // polygon, spline, Bezier curve, the dimension's lines and texts, both texts
    int written = 0;
    const std::string mba = [] {
        int failed = 0;
        return encode_mba(MbaExportScope::whole_drawing, failed);
    }();
    for (size_t i = mba.find("***Daten***"); i < mba.size();) {
        const size_t e = mba.find("\r\n", i);
        const std::string line = mba.substr(i, e - i);
        if (line == "L" || line == "F" || line == "B" || line == "D" || line == "T") ++written;
        i = e == std::string::npos ? mba.size() : e + 2;
    }
    EXPECT_EQ(ezdxf_audit(path), "0 " + std::to_string(written));
    EXPECT_GT(written, 10);
}

TEST_F(DxfExportTest, ImportExportImportIsGeometricallyStable) {
    NEED_EZDXF();
    ASSERT_TRUE(import(fixture("mixed")));
    const std::multiset<std::string> first = geometry_signature(0);
    int32_t count = 0;
    for (int32_t p = 1; p <= store.object_count; ++p) count += is_object_live(p) ? 1 : 0;
    ASSERT_TRUE(export_dxf_file(out("eins.dxf")));
    EXPECT_EQ(ezdxf_audit(out("eins.dxf")), "0 " + std::to_string(count));

    fresh_drawing();
    before = store.object_count;
    ASSERT_TRUE(import(out("eins.dxf")));
    const std::multiset<std::string> second = geometry_signature(before);
    // Lines, circles and texts come back as they were; arcs and splines as polylines.
    for (const char* kind : {"1:", "17:"}) {
        std::multiset<std::string> a, b;
        for (const std::string& s : first) if (s.rfind(kind, 0) == 0) a.insert(s);
        for (const std::string& s : second) if (s.rfind(kind, 0) == 0) b.insert(s);
        if (std::string(kind) == "17:") EXPECT_EQ(a, b);
        else for (const std::string& s : a) EXPECT_EQ(b.count(s), 1u) << s;
    }
    ASSERT_TRUE(export_dxf_file(out("zwei.dxf")));
    fresh_drawing();
    before = store.object_count;
    ASSERT_TRUE(import(out("zwei.dxf")));
    // A second round changes nothing, but for a value the MBA text between
    // rounds carries with its decimals, which may then round the other way
    // at the signature's last place.
    std::multiset<std::string> third = geometry_signature(before);
    ASSERT_EQ(third.size(), second.size());
    const auto parts = [](const std::string& s) {
        std::vector<long> v;
        std::string k = s.substr(0, s.find(':'));
        for (size_t i = s.find(':') + 1; i < s.size();) {
            size_t e = s.find(',', i);
            if (e == std::string::npos) e = s.size();
            v.push_back(std::stol(s.substr(i, e - i)));
            i = e + 1;
        }
        return std::pair{k, v};
    };
    for (const std::string& s : second) {
        const auto [kind, v] = parts(s);
        const auto alike = std::find_if(third.begin(), third.end(), [&](const std::string& t) {
            const auto [tk, tv] = parts(t);
            if (tk != kind || tv.size() != v.size()) return false;
            for (size_t i = 0; i < v.size(); ++i)
                if (std::abs(tv[i] - v[i]) > 1) return false;
            return true;
        });
        ASSERT_NE(alike, third.end()) << s << ": a second round changes nothing";
        third.erase(alike);
    }
}

TEST_F(DxfExportTest, ExportOpensInLibreCad) {
    const QString librecad = QStandardPaths::findExecutable("librecad");
    if (librecad.isEmpty()) GTEST_SKIP() << "librecad is not installed";
    draw_every_kind();
    ASSERT_TRUE(export_dxf_file(out("alles.dxf")));
    // LibreCAD prints what it could read; a file it cannot read never ends there.
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    p.setProcessEnvironment(env);
    p.start(librecad, {"dxf2pdf", "-a", "-o", to_qstring(out("alles.pdf")), to_qstring(out("alles.dxf"))});
    ASSERT_TRUE(p.waitForFinished(120000)) << "LibreCAD did not finish";
    EXPECT_EQ(p.exitCode(), 0);
    EXPECT_GT(QFileInfo(to_qstring(out("alles.pdf"))).size(), 1000);
}

// A pen width far beyond the widest line weight (as a hand-edited MBA text
// may hold) is written as the widest weight, 2.11 mm.
TEST_F(DxfExportTest, AFarTooWidePenIsTheWidestLineWeight) {
    draw_every_kind();  // its first line is drawn with pen 2
    int failed = 0;
    std::string mba = encode_mba(MbaExportScope::whole_drawing, failed);
    ASSERT_EQ(failed, 0);
    // "Stifte", the count, then one width per line: pen 2 becomes 1e300 mm.
    const size_t pens = mba.find("Stifte\r\n");
    ASSERT_NE(pens, std::string::npos);
    size_t at = pens;
    for (int k = 0; k < 3; ++k) at = mba.find("\r\n", at) + 2;
    mba.replace(at, mba.find("\r\n", at) - at, "1e300");
    ASSERT_TRUE(convert_mba_to_dxf(mba, out("breit.dxf")));
    QFile file(QString::fromStdString(out("breit.dxf")));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromLatin1(file.readAll()).split('\n');
    std::set<int> weights;
    for (qsizetype i = 0; i + 1 < lines.size(); ++i)
        if (lines[i].trimmed() == "370") weights.insert(lines[i + 1].trimmed().toInt());
    EXPECT_TRUE(weights.count(211)) << "the wide pen's line";
    for (int w : weights) EXPECT_TRUE(w == -3 || (w >= 0 && w <= 211)) << w;
}

TEST_F(DxfExportTest, AFailedConversionIsReportedAndLeavesNoFile) {
    EXPECT_FALSE(convert_mba_to_dxf("kein MBA", out("x.dxf")));
    EXPECT_EQ(take_shown_messages(), std::vector<std::string>({"DXF-Export-Error 1"}));
    EXPECT_FALSE(QFile::exists(to_qstring(out("x.dxf"))));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 0) << "no scratch file left";
    EXPECT_EQ(dxf_export_file_name("plan.txt"), "plan.txt.DXF");
    EXPECT_EQ(dxf_export_file_name("plan.dxf"), "plan.dxf");
}

}  // namespace
