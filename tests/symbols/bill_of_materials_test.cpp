// The bill of materials: counting placed symbols, their metadata, the HTML export.

#include <gtest/gtest.h>

#include <QFile>

#include "model/edits/creators.h"
#include "model/edits/undo.h"
#include "model/edits/undo_commands.h"
#include "model/selection/extents.h"
#include "model/selection/selection.h"
#include "model/store/groups.h"
#include "platform/codepage.h"
#include "symbol_test_support.h"
#include "symbols/bill_of_materials.h"
#include "view_lines.h"

namespace zk {
namespace {

// A group named `name` around one line, in its own undo step.
int32_t place_group(const std::string& name) {
    begin_undo_step();
    // Whatever was selected before would otherwise go into the group along with the new line.
    deselect_all_quiet();
    const int32_t p = test::add_view_line(1, 0, 0, 10, 10);
    stamp_new_object(p);
    set_object_selected(p, 1);
    compute_selection_extents();
    // The name has to be set before group_selection runs, as that call is given no name of its
    // own.
    state.attributes.next_group_name = name;
    group_selection();
    deselect_all_quiet();
    return store.object_count;
}

// Run before write_symbol_info, so that the metadata goes into the test's own home and the lists
// built afterwards look for it there.
void info_folder() {
    state.settings.symbol_info_folder = test::program_home() + "/Symbolinformationen/";
}

TEST(BillOfMaterials, CountsPlacedSymbolsWithTheirMetadata) {
    test::symbol_drawing();
    info_folder();
    SymbolInfo info;
    info.name = "Stuhl";
    info.weight = "2,5";
    info.weight_unit = 1;
    info.price = "10";
    info.currency = 0;
    ASSERT_TRUE(write_symbol_info("STUHL", info));
    EXPECT_TRUE(read_symbol_info("stuhl") == info);  // names without regard to case

    place_group("STUHL.ZKS");
    std::vector<BomRow> rows = stuecklistefuellen(false);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].count, 1);
    EXPECT_EQ(rows[0].weight, "2,5kg");
    EXPECT_EQ(rows[0].price, "10€");
    place_group("STUHL.ZKS");
    place_group("STUHL.ZKS");
    place_group("Tisch");  // not a symbol file
    rows = stuecklistefuellen(false);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].count, 3);
    EXPECT_EQ(rows[0].description[0], "Stuhl");
    // Totals are count times the single amount: 3 x 2.5 = 7.5 and 3 x 10 = 30, written with a
    // decimal comma and without needless decimals.
    EXPECT_EQ(rows[0].weight, "7,5kg");
    EXPECT_EQ(rows[0].price, "30€");
    // The last one undone is no longer counted.
    undo_step();
    // The first undo took back "Tisch", which this list leaves out; this one takes back the third
    // STUHL.ZKS, so 3 becomes 2. One redo brings back just that symbol.
    undo_step();
    EXPECT_EQ(stuecklistefuellen(false).at(0).count, 2);
    redo_step();
    EXPECT_EQ(stuecklistefuellen(false).at(0).count, 3);
}

TEST(BillOfMaterials, NamedGroupsDropALeadingPieceCount) {
    test::symbol_drawing();
    info_folder();
    place_group("2 Stuhl");
    place_group("Stuhl");
    place_group("Tür links");
    const std::vector<BomRow> rows = stuecklistefuellen(true);
    // "2 Stuhl" loses its number and falls into the row of "Stuhl". The count of 2 comes from the
    // two groups; the typed 2 is not added, which would give 3. "Tür links" was placed last and so
    // comes first.
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].name, "Tür links");
    EXPECT_EQ(rows[1].name, "Stuhl");
    EXPECT_EQ(rows[1].count, 2);
}

TEST(BillOfMaterials, WeightThatIsNoNumberLeavesTheColumnEmpty) {
    test::symbol_drawing();
    info_folder();
    SymbolInfo info;
    info.weight = "schwer";
    info.price = "1.5";
    ASSERT_TRUE(write_symbol_info("BANK", info));
    place_group("BANK.ZKS");
    const std::vector<BomRow> rows = stuecklistefuellen(false);
    ASSERT_EQ(rows.size(), 1u);
    // Each column stands alone: the unreadable weight blanks only its own cell, while the price,
    // read with a point, is shown with a comma.
    EXPECT_EQ(rows[0].weight, "");
    EXPECT_EQ(rows[0].price, "1,5€");
}

// Must show: the HTML export of a group named <script> shows it as text.
TEST(BillOfMaterials, HtmlExportEscapesEveryCell) {
    test::symbol_drawing();
    info_folder();
    place_group("<script>alert(1)</script>");
    place_group("A & B \"C\"");
    // Neither name ends in .ZKS, so only the list of all named groups (true) holds them.
    const std::vector<BomRow> rows = stuecklistefuellen(true);
    ASSERT_EQ(rows.size(), 2u);
    const std::string path = test::program_home() + "/liste.htm";
    std::string message;
    ASSERT_TRUE(export_bill_of_materials(path, rows, true, true, "<b>plan.zkz", message)) << message;
    QFile f(to_qstring(path));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The file is in code page 1252, while the literals compared below are UTF-8; without the
    // conversion the "ü" in the title would not match.
    const std::string page = cp1252_to_utf8(f.readAll().toStdString());
    EXPECT_EQ(page.find("<script>"), std::string::npos);
    EXPECT_NE(page.find("<td>&lt;script&gt;alert(1)&lt;/script&gt;&nbsp;</td>"), std::string::npos);
    EXPECT_NE(page.find("A &amp; B &quot;C&quot;"), std::string::npos);
    EXPECT_NE(page.find("<title>Stückliste &lt;b&gt;plan.zkz</title>\r\n"), std::string::npos);
    // A header row and two data rows.
    size_t rows_in_table = 0;
    // The search resumes one character past each hit, so that no tag is counted twice.
    for (size_t at = page.find("<tr>"); at != std::string::npos; at = page.find("<tr>", at + 1)) ++rows_in_table;
    EXPECT_EQ(rows_in_table, 3u);
    // Without the details only two cells a row.
    const std::string short_page = bill_of_materials_html(rows, true, false, "");
    EXPECT_EQ(short_page.find("Bezeichnung"), std::string::npos);

    // Capitals in the extension: nothing written, and the user is told.
    const std::string upper_path = test::program_home() + "/liste.HTM";
    // The same rows were written to liste.htm above, so only the spelling of the suffix can cause
    // this refusal.
    EXPECT_FALSE(export_bill_of_materials(upper_path, rows, true, true, "", message));
    EXPECT_FALSE(message.empty());
    EXPECT_FALSE(QFile::exists(to_qstring(upper_path)));
}

TEST(BillOfMaterials, Amounts) {
    struct Case {
        const char* text;
        std::optional<double> value;
    };
    // Comma and point both serve as the decimal mark. Empty text gives no value rather than 0, and
    // "1,2,3" is rejected whole instead of being read as far as 1.2.
    for (const Case& c : {Case{"2,5", 2.5}, Case{"2.5", 2.5}, Case{"10", 10.0}, Case{"", std::nullopt},
                          Case{"abc", std::nullopt}, Case{"1,2,3", std::nullopt}})
        EXPECT_EQ(parse_amount(c.text), c.value) << c.text;
    EXPECT_EQ(format_amount(7.5), "7,5");
    EXPECT_EQ(format_amount(30), "30");
    // Folder and suffix both go, and the letters keep their case.
    EXPECT_EQ(symbol_base_name("/a/b/TISCH.ZKS"), "TISCH");
}

}  // namespace
}  // namespace zk
