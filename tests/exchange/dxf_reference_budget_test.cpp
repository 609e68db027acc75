// The budget of what a DXF import may create is one for the whole file:
// every top-level block reference spends of it, whatever it brings (copies,
// objects, vertices, hatch boundary vertices, nested references), so that a
// file of many references, each small, that together ask for more than the
// budget is refused as a whole, and the drawing stays as it was. DXF files
// are written by ezdxf (the tests skip where it is not installed).

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "exchange/cad_import.h"
#include "exchange/dxf_reader.h"
#include "model/edits/undo_commands.h"
#include "exchange_test_support.h"
#include "ezdxf_support.h"

using namespace zk;
using namespace zk::test;

namespace {

// The blocks every fixture may reference (the budget's cost of one copy in
// brackets: the copy, each object and each vertex):
//   P   a polyline of 40 vertices                         (1 + 41 = 42)
//   L   a line                                             (1 + 3 = 4)
//   N   two references to L                                (1 + 2 × (1 + 4) = 11)
//   H   a hatch of two boundary paths of 50 vertices each  (1 + 1 + 100 = 102)
//   HH  a reference to H                                   (1 + 1 + 102 = 104)
const char* const blocks_script = R"(
p = doc.blocks.new('P')
p.add_lwpolyline([(i * 0.25, (i * 7) % 5) for i in range(40)])
l = doc.blocks.new('L')
l.add_line((0, 0), (3, 1))
n = doc.blocks.new('N')
n.add_blockref('L', (0, 0))
n.add_blockref('L', (5, 2))
h = doc.blocks.new('H')
hatch = h.add_hatch(color=3)
hatch.set_solid_fill()
hatch.paths.add_polyline_path([(i, (i * i) % 7) for i in range(50)], is_closed=True)
hatch.paths.add_polyline_path([(100 + i, 20 + (i * 3) % 11) for i in range(50)], is_closed=True)
hh = doc.blocks.new('HH')
hh.add_blockref('H', (2, 3))
)";

// Writes one DXF per (path, model space script) with the blocks above.
bool write_fixtures(const std::vector<std::pair<std::string, std::string>>& files) {
    std::vector<std::pair<std::string, std::string>> with_blocks;
    for (const auto& [target, body] : files) with_blocks.emplace_back(target, blocks_script + body);
    return write_ezdxf_files(with_blocks);
}

// `count` references to `block` along a row, each an array of columns × rows.
std::string references(const char* block, int count, int columns = 1, int rows = 1) {
    return "for k in range(" + std::to_string(count) + "):\n    r = msp.add_blockref('" + block +
           "', (k * 13.5, 2 + k % 3))\n" +
           (columns * rows > 1 ? "    r.grid(size=(" + std::to_string(rows) + ", " + std::to_string(columns) +
                                     "), spacing=(4, 6))\n"
                               : std::string());
}

struct Placed {
    size_t entities = 0, lines = 0, polylines = 0, hatches = 0;
};

CadLoad read_file(const std::string& file, Placed& placed, std::string& error) {
    CadWalk walk;
    walk.entity = [&](const CadEntity& e) {
        ++placed.entities;
        placed.lines += e.kind == CadEntityKind::line;
        placed.polylines += e.kind == CadEntityKind::polyline;
        placed.hatches += e.kind == CadEntityKind::hatch;
    };
    return read_dxf_file(file, walk, error);
}

class DxfReferenceBudget : public UnitViewImportTest {
protected:
    void SetUp() override {
        UnitViewImportTest::SetUp();
        dxf_reference_item_limit = 10'000;
    }
    void TearDown() override {
        dxf_reference_item_limit = kept_limit;
        UnitViewImportTest::TearDown();
    }
    const size_t kept_limit = dxf_reference_item_limit;
};

// Every case holds many references, none near the budget of 10,000 alone;
// the sums of their costs decide.
TEST_F(DxfReferenceBudget, ManySmallReferencesSpendOneBudgetForTheWholeFile) {
    NEED_EZDXF();
    struct Case {
        const char* what;
        std::string body;
        bool read;
        Placed placed;  // what a file read whole hands on
    };
    const std::vector<Case> cases = {
        {"238 polyline references: 9,996", references("P", 238), true, {238, 0, 238, 0}},
        {"239 polyline references: 10,038", references("P", 239), false, {}},
        {"400 polyline references: 16,800", references("P", 400), false, {}},
        // 150 × 42 + 100 × 11 + 60 × 6 × 4 = 8,840
        {"polylines, nested lines and line arrays: 8,840",
         references("P", 150) + references("N", 100) + references("L", 60, 3, 2), true, {710, 560, 150, 0}},
        // The hatches' boundary vertices bring the same past it: + 20 × 104.
        {"the same and 20 references to a block of a hatch of 100 boundary vertices: 10,920",
         references("P", 150) + references("N", 100) + references("L", 60, 3, 2) + references("HH", 20), false, {}},
        // 98 × 102 = 9,996; 99 × 102 = 10,098
        {"98 hatch references", references("H", 98), true, {98, 0, 0, 98}},
        {"99 hatch references", references("H", 99), false, {}},
        {"12 hatch references, each an array of 3 × 3: 11,016", references("H", 12, 3, 3), false, {}},
    };
    std::vector<std::pair<std::string, std::string>> files;
    for (size_t k = 0; k < cases.size(); ++k)
        files.push_back({path("budget" + std::to_string(k) + ".dxf"), cases[k].body});
    ASSERT_TRUE(write_fixtures(files));
    for (size_t k = 0; k < cases.size(); ++k) {
        const Case& c = cases[k];
        SCOPED_TRACE(c.what);
        Placed placed;
        std::string error;
        const CadLoad load = read_file(files[k].first, placed, error);
        if (c.read) {
            EXPECT_EQ(load, CadLoad::read) << error;
            EXPECT_EQ(placed.entities, c.placed.entities);
            EXPECT_EQ(placed.lines, c.placed.lines);
            EXPECT_EQ(placed.polylines, c.placed.polylines);
            EXPECT_EQ(placed.hatches, c.placed.hatches);
        } else {
            EXPECT_EQ(load, CadLoad::unreadable);
            EXPECT_EQ(error, "Die DXF-Datei ist beschädigt (die Blockreferenzen ergeben zu viele Elemente).");
        }
    }
}

// The import of such a file changes nothing and says why; the user's own
// last step is still the one undo takes back, and the next import, of a
// file within the budget, reads whole.
TEST_F(DxfReferenceBudget, ARefusedImportLeavesTheDrawingAndTheNextImportReadsWhole) {
    NEED_EZDXF();
    const std::string over = path("zu_viel.dxf"), within = path("genug.dxf");
    ASSERT_TRUE(write_fixtures({{over, references("P", 200) + references("HH", 30)},  // 8,400 + 3,120
                                {within, references("P", 200) + references("H", 15)}}));  // 8,400 + 1,530
    const double ox = state.sheet.sheet_origin_x, oy = state.sheet.sheet_origin_y;
    state.layers.layer_names[2] = "Zweite";
    state.layers.sub_layer_names[2][1] = "Unterebene 1";
    state.layers.current_layer = 2;
    begin_undo_step();
    stamp_new_object(add_line_object(test::line_in(0x00AA00), ox + 12, oy + 7, ox + 31, oy + 19));
    begin_undo_step();
    stamp_new_object(add_line_object(test::line_in(0x0000AA), ox + 40, oy + 3, ox + 45, oy + 28));
    const std::vector<std::string> drawing = describe_drawing();
    const LayersPart layers = state.layers;
    const int8_t step = store.undo_step_current;

    Tdwgdialog importer;
    EXPECT_FALSE(importer.importieren(over));
    EXPECT_EQ(take_shown_messages(), std::vector<std::string>{"Die DXF-Datei ist beschädigt (die Blockreferenzen ergeben zu viele Elemente)."});
    EXPECT_EQ(describe_drawing(), drawing);
    EXPECT_EQ(state.layers.layer_names, layers.layer_names);
    EXPECT_EQ(state.layers.sub_layer_names, layers.sub_layer_names);
    EXPECT_EQ(state.layers.current_layer, layers.current_layer);
    EXPECT_EQ(state.layers.current_sub_layer, layers.current_sub_layer);
    EXPECT_EQ(store.undo_step_current, step);
    state.selection.cad_import_pending = 0;

    // Undo takes back the user's second line, not a step of the refused import.
    undo_step();
    EXPECT_EQ(describe_drawing(), std::vector<std::string>{drawing[0]});
    redo_step();
    EXPECT_EQ(describe_drawing(), drawing);

    // The budget is the file's: the next file spends its own.
    Tdwgdialog next;
    EXPECT_TRUE(next.importieren(within));
    EXPECT_EQ(take_shown_messages(), std::vector<std::string>{});
    // 200 polylines and 15 hatches, each one object or more, beside the two lines.
    EXPECT_GE(live_objects(), 2 + 200 + 15);
    EXPECT_EQ(state.layers.layer_names[3], "genug.dxf");
}

}  // namespace
