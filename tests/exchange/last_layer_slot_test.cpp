// A drawing that uses every slot of the layer table: 64 layers, the first
// and the last of them with all 64 sub-layers named, one line on every
// sub-layer. Written and read back through every format the program writes
// and reads (native, plan as PLA and QRX, MBA, DXF, symbol file): every name
// and every object comes back, the last slot of each list included.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include <QTemporaryDir>

#include "exchange/dxf_reader.h"
#include "exchange/dxf_writer.h"
#include "exchange/mba_reader.h"
#include "exchange/mba_writer.h"
#include "exchange/pla_export.h"
#include "exchange/qrx_file.h"
#include "exchange_test_support.h"
#include "files/drawing_reader.h"
#include "files/drawing_writer.h"
#include "model/edits/edit_scope.h"
#include "model/selection/selection.h"
#include "symbols/symbol_file.h"

using namespace zk;
using namespace zk::test;

namespace {

constexpr int full_layers[] = {1, layer_count};  // the layers whose 64 sub-layers are all named

bool full(int l) { return l == full_layers[0] || l == full_layers[1]; }
int sub_layers_of(int l) { return full(l) ? sub_layer_count : 1; }

void name_every_slot() {
    LayersPart& t = state.layers;
    for (int l = 1; l <= layer_count; ++l) {
        t.layer_names[size_t(l)] = l == 1 ? "Rohbau" : l == layer_count ? "Dach oben" : "Ebene " + std::to_string(l);
        t.layer_visible[size_t(l)] = 1;
        t.layer_active_sub_layer[size_t(l)] = 1;
        for (int s = 1; s <= sub_layers_of(l); ++s) {
            t.sub_layer_names[size_t(l)][size_t(s)] =
                (l == 1 ? "Folie " : "Dachfolie ") + std::to_string(s) + (s == sub_layer_count ? " zuletzt" : "");
            t.sub_layer_visible[size_t(l)][size_t(s)] = 1;
        }
    }
}

// One line on every named sub-layer; no two alike, none a mirror of another.
// Millimetres from the sheet's corner.
struct Line {
    double x1, y1, x2, y2;
};
Line line_of(int l, int s) {
    const double x1 = 10 + 1.5 * l + 0.125 * s, y1 = 20 + 0.75 * s * (l % 3 + 1);
    return {x1, y1, x1 + 3 + s % 7, y1 - 2 - l % 5};
}

void draw_on_every_sub_layer() {
    const double ox = state.sheet.sheet_origin_x, oy = state.sheet.sheet_origin_y;
    begin_undo_step();
    for (int l = 1; l <= layer_count; ++l)
        for (int s = 1; s <= sub_layers_of(l); ++s) {
            state.layers.current_layer = uint8_t(l);
            state.layers.current_sub_layer = uint8_t(s);
            const Line a = line_of(l, s);
            stamp_new_object(add_line_object(test::line_in(0x102030), ox + a.x1, oy + a.y1, ox + a.x2, oy + a.y2));
        }
    // The last slot is the current one.
    state.layers.current_layer = layer_count;
    state.layers.current_sub_layer = sub_layer_count;
    state.layers.layer_active_sub_layer[size_t(layer_count)] = sub_layer_count;
}

// Every live line by the names of its layer and sub-layer and its points from
// the sheet's corner (`with_sub_layer` false: the sub-layer left out).
std::vector<std::string> lines_by_name(bool with_sub_layer = true) {
    std::vector<std::string> out;
    const double ox = state.sheet.sheet_origin_x, oy = state.sheet.sheet_origin_y;
    for (int32_t p = 1; p <= store.object_count; ++p) {
        if (!is_object_live(p) || get_object_kind(p) != kind_line) continue;
        const int l = get_object_layer(p), s = get_object_sub_layer(p);
        double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
        get_line_points(p, x1, y1, x2, y2);
        char b[160];
        std::snprintf(b, sizeof b, " %.4f %.4f %.4f %.4f", x1 - ox, y1 - oy, x2 - ox, y2 - oy);
        out.push_back(state.layers.layer_names[size_t(l)] + " / " +
                      (with_sub_layer ? state.layers.sub_layer_names[size_t(l)][size_t(s)] : std::string()) + b);
    }
    return out;
}

class LastLayerSlot : public ExchangeTest {
protected:
    void SetUp() override {
        ExchangeTest::SetUp();
        // The sheet where opening a drawing puts it: the readers place the
        // objects of the files that count from the sheet's corner there.
        state.sheet.sheet_origin_x = int32_t(std::nearbyint(state.view.drawing_space_width / 2.0 - 210));
        state.sheet.sheet_origin_y = int32_t(std::nearbyint(state.view.drawing_space_height / 2.0 - 148.5));
        name_every_slot();
        draw_on_every_sub_layer();
        names = state.layers.layer_names;
        sub_names = state.layers.sub_layer_names;
        drawn = lines_by_name();
        ASSERT_EQ(drawn.size(), size_t(layer_count - 2 + 2 * sub_layer_count));
    }
    std::string path(const std::string& name) const { return from_qstring(dir.path()) + "/" + name; }
    void expect_every_name() {
        for (int l = 1; l <= layer_count; ++l) {
            EXPECT_EQ(state.layers.layer_names[size_t(l)], names[size_t(l)]) << l;
            for (int s = 1; s <= sub_layer_count; ++s)
                EXPECT_EQ(state.layers.sub_layer_names[size_t(l)][size_t(s)], sub_names[size_t(l)][size_t(s)])
                    << l << "/" << s;
        }
    }
    QTemporaryDir dir;
    decltype(LayersPart::layer_names) names;
    decltype(LayersPart::sub_layer_names) sub_names;
    std::vector<std::string> drawn;
};

TEST_F(LastLayerSlot, NativeAndPlaFilesBringBackEveryLayerAndSubLayerName) {
    struct Format {
        const char* what;
        const char* file;
        bool (*write)(const std::string&);
    };
    const Format formats[] = {{"native", "alle.zkz", write_drawing_file}, {"plan", "alle.pla", write_pla_file}};
    for (const Format& f : formats) {
        SCOPED_TRACE(f.what);
        SetUp();
        const std::string file = path(f.file);
        ASSERT_TRUE(f.write(file));
        fresh_drawing();
        ASSERT_TRUE(read_drawing_file(file));
        EXPECT_EQ(take_shown_messages(), std::vector<std::string>{});
        expect_every_name();
        EXPECT_EQ(lines_by_name(), drawn);
        EXPECT_EQ(state.layers.current_layer, layer_count);
        EXPECT_EQ(state.layers.current_sub_layer, sub_layer_count);
        EXPECT_EQ(state.layers.layer_active_sub_layer[size_t(layer_count)], sub_layer_count);
    }
}

TEST_F(LastLayerSlot, AnMbaFileOfEverySubLayerOpensAgainWhole) {
    const std::string file = path("alle.mba");
    ASSERT_TRUE(write_mba_file(file));
    EXPECT_EQ(take_shown_messages(), std::vector<std::string>{});
    fresh_drawing();
    ASSERT_EQ(read_mba_file(file), ImportOutcome::read);
    EXPECT_EQ(take_shown_messages(), std::vector<std::string>{});
    expect_every_name();
    EXPECT_EQ(lines_by_name(), drawn);
    // The drawing read is one the next export writes alike.
    int failed = 0;
    const std::string again = encode_mba(MbaExportScope::whole_drawing, failed);
    EXPECT_EQ(failed, 0);
    EXPECT_EQ(again, file_bytes(file));
}

TEST_F(LastLayerSlot, TheDxfExportPutsEveryObjectOnTheLayerOfItsLayerAndSubLayer) {
    const std::string file = path("alle.dxf");
    ASSERT_TRUE(export_dxf_file(file));
    EXPECT_EQ(take_shown_messages(), std::vector<std::string>{});
    std::vector<std::string> read;
    CadWalk walk;
    walk.entity = [&](const CadEntity& e) {
        if (e.kind == CadEntityKind::line) read.push_back(e.layer);
    };
    std::string error;
    ASSERT_EQ(read_dxf_file(file, walk, error), CadLoad::read) << error;
    std::vector<std::string> expected;
    for (int l = 1; l <= layer_count; ++l)
        for (int s = 1; s <= sub_layers_of(l); ++s)
            expected.push_back(names[size_t(l)] + " - " + sub_names[size_t(l)][size_t(s)]);
    EXPECT_EQ(read, expected);
    EXPECT_EQ(read.back(), "Dach oben - Dachfolie 64 zuletzt");
}

TEST_F(LastLayerSlot, AQrxPlanKeepsEveryLayerNameAndItsObjects) {
    // QRX knows no sub-layers: every object comes back on the first.
    const std::string file = path("alle.qrx");
    ASSERT_TRUE(write_qrx_file(file));
    fresh_drawing();
    ASSERT_EQ(read_qrx_file(file), ImportOutcome::read);
    EXPECT_EQ(take_shown_messages(), std::vector<std::string>{});
    for (int l = 1; l <= layer_count; ++l) EXPECT_EQ(state.layers.layer_names[size_t(l)], names[size_t(l)]) << l;
    const std::vector<std::string> read = lines_by_name(false);
    fresh_drawing();
    SetUp();
    EXPECT_EQ(read, lines_by_name(false));
    EXPECT_EQ(state.layers.current_layer, layer_count);
}

TEST_F(LastLayerSlot, ASymbolOfTheLastSubLayerLandsOnItAgain) {
    // The lines of the last sub-layer of the last layer, and a group of two of
    // them, saved as a symbol and inserted into the same layer table.
    const double ox = state.sheet.sheet_origin_x, oy = state.sheet.sheet_origin_y;
    state.selection.selection_box = TBox{ox + 1, oy + 2, ox + 9, oy + 5};
    state.attributes.next_group_name = "Letzte";
    stamp_new_object(insert_group_start());
    stamp_new_object(add_line_object(test::line_in(0x405060), ox + 1, oy + 5, ox + 9, oy + 2));
    stamp_new_object(add_line_object(test::line_in(0x405060), ox + 2, oy + 2, ox + 4, oy + 3.5));
    stamp_new_object(insert_group_end());
    deselect_all_quiet();
    for (int32_t p = 1; p <= store.object_count; ++p)
        if (is_object_live(p) && get_object_layer(p) == layer_count && get_object_sub_layer(p) == sub_layer_count)
            set_object_selected(p, 1);
    state.selection.something_selected = 1;
    const std::vector<std::string> chosen = [] {
        std::vector<std::string> out;
        for (const std::string& s : lines_by_name())
            if (s.rfind("Dach oben / Dachfolie 64 zuletzt ", 0) == 0) out.push_back(s);
        return out;
    }();
    ASSERT_EQ(chosen.size(), 3u);
    const std::string file = path("letzte.zks");
    ASSERT_TRUE(write_symbol_file(file, 100));

    fresh_drawing();
    name_every_slot();
    state.layers.current_layer = layer_count;
    state.layers.current_sub_layer = sub_layer_count;
    SymbolReadResult r;
    {
        EditScope scope(EditKind::new_objects);
        r = insert_symbol_file(file);
    }
    ASSERT_EQ(r.status, SymbolReadStatus::ok);
    EXPECT_EQ(r.objects_created, 5);
    int32_t on_last = 0;
    for (int32_t p = 1; p <= store.object_count; ++p) {
        if (!is_object_live(p)) continue;
        if (get_object_kind(p) == kind_group_end) continue;
        EXPECT_EQ(get_object_layer(p), layer_count) << p;
        EXPECT_EQ(get_object_sub_layer(p), sub_layer_count) << p;
        ++on_last;
    }
    EXPECT_EQ(on_last, 4);
    const std::vector<std::string> read = lines_by_name();
    ASSERT_EQ(read.size(), 3u);
    for (const std::string& s : read) EXPECT_EQ(s.rfind("Dach oben / Dachfolie 64 zuletzt ", 0), 0u) << s;
    expect_every_name();
}

}  // namespace
