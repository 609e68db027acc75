// The bill of materials away from its first row and its default units:
// three symbols placed in turns, each with a weight unit and a currency of
// its own, one named with its folder; every field of every row.

#include <gtest/gtest.h>

#include "model/edits/creators.h"
#include "model/edits/undo.h"
#include "model/selection/extents.h"
#include "model/selection/selection.h"
#include "model/store/groups.h"
#include "symbol_test_support.h"
#include "symbols/bill_of_materials.h"
#include "view_lines.h"

namespace zk {
namespace {

void place_group(const std::string& name) {
    begin_undo_step();
    deselect_all_quiet();
    const int32_t p = test::add_view_line(1, 0, 0, 10, 10);
    stamp_new_object(p);
    set_object_selected(p, 1);
    compute_selection_extents();
    state.attributes.next_group_name = name;
    group_selection();
    deselect_all_quiet();
}

SymbolInfo info(const char* name, const char* description, const char* material, const char* weight, int unit,
                const char* price, int currency) {
    SymbolInfo i;
    i.name = name;
    i.description = description;
    i.material = material;
    i.weight = weight;
    i.weight_unit = unit;
    i.price = price;
    i.currency = currency;
    return i;
}

TEST(BillOfMaterialsRows, EveryRowCarriesItsCountTextsAndTotalsInItsOwnUnits) {
    test::symbol_drawing();
    state.settings.symbol_info_folder = test::program_home() + "/Symbolinformationen/";
    ASSERT_TRUE(write_symbol_info("LAMPE", info("Lampe", "Stehlampe", "Messing", "0,25", 0, "1.5", 1)));
    ASSERT_TRUE(write_symbol_info("REGAL", info("Regal", "Wandregal", "Eiche", "1,2", 2, "100", 2)));
    ASSERT_TRUE(write_symbol_info("SOFA", info("Sofa", "Dreisitzer", "Leder", "7", 1, "2,05", 3)));
    // Placed in turns; the list runs from the newest back.
    for (const char* name : {"LAMPE.ZKS", "Symbole/Moebel/SOFA.ZKS", "REGAL.ZKS", "LAMPE.ZKS", "REGAL.ZKS", "Tisch",
                             "REGAL.ZKS"})
        place_group(name);
    const std::vector<BomRow> rows = stuecklistefuellen(false);
    struct Row {
        int count;
        const char* name;
        const char* texts[3];
        const char* weight;
        const char* price;
    };
    const Row expected[] = {
        {3, "REGAL.ZKS", {"Regal", "Wandregal", "Eiche"}, "3,6t", "300£"},
        {2, "LAMPE.ZKS", {"Lampe", "Stehlampe", "Messing"}, "0,5g", "3$"},
        {1, "Symbole/Moebel/SOFA.ZKS", {"Sofa", "Dreisitzer", "Leder"}, "7kg", "2,05SF"},
    };
    ASSERT_EQ(rows.size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(rows[i].count, expected[i].count);
        EXPECT_EQ(rows[i].name, expected[i].name);
        for (int k = 0; k < 3; ++k) EXPECT_EQ(rows[i].description[k], expected[i].texts[k]) << k;
        EXPECT_EQ(rows[i].weight, expected[i].weight);
        EXPECT_EQ(rows[i].price, expected[i].price);
    }
    // With every named group the plain group joins, counted, without metadata.
    const std::vector<BomRow> all = stuecklistefuellen(true);
    ASSERT_EQ(all.size(), 4u);
    EXPECT_EQ(all[1].name, "Tisch");
    EXPECT_EQ(all[1].count, 1);
    EXPECT_EQ(all[1].description[0], "");
    EXPECT_EQ(all[1].weight, "");
    EXPECT_EQ(all[1].price, "");
    EXPECT_EQ(all[2].name, "LAMPE.ZKS");
    EXPECT_EQ(all[2].price, "3$");
}

}  // namespace
}  // namespace zk
