// The save commands of the exchange on the started window write by the
// filter the user chose in the dialog: a name typed without a suffix gets
// the chosen filter's, a name with a suffix of the other format writes that
// format, and the drawing keeps its own file name.

#include <gtest/gtest.h>

#include <QAction>
#include <QFile>
#include <QTemporaryDir>

#include "../mainwindow/main_window_fixture.h"
#include "exchange/exchange_commands.h"
#include "exchange/qrx_file.h"
#include "exchange_test_support.h"
#include "model/edits/edit_scope.h"
#include "model/store/object_store.h"
#include "platform/metafile_player.h"
#include "view_lines.h"

namespace zk {
namespace {

using test::MainWindowTest;

class ExportFilterChoice : public MainWindowTest {
protected:
    void SetUp() override {
        MainWindowTest::SetUp();
        ASSERT_NE(start(), nullptr);
        ASSERT_TRUE(folder.isValid());
        const double left = state.sheet.sheet_origin_x, top = state.sheet.sheet_origin_y;
        EditScope scope(EditKind::new_objects, false);
        stamp_new_object(test::add_view_line(0, left + 10, top + 10, left + 50, top + 30));
    }
    std::string path(const char* name) const { return from_qstring(folder.path()) + "/" + name; }
    bool exists(const char* name) const { return QFile::exists(to_qstring(path(name))); }
    void run(const char* action, const char* name, int filter_index) {
        script_file_dialog_choices({{path(name), filter_index}});
        QAction* a = window->action(action);
        ASSERT_NE(a, nullptr) << action;
        a->trigger();
    }
    static bool is_dxf(const std::string& bytes) { return bytes.find("ENTITIES") != std::string::npos; }
    QTemporaryDir folder;
};

TEST_F(ExportFilterChoice, TheMetafileAndDxfCommandsWriteByTheChosenFilter) {
    window->drawing_file_name = "eigen.ZKZ";
    const struct {
        const char* action;
        const char* typed;
        int filter;  // the entry chosen in the dialog, the command's own first
        const char* written;
        bool dxf;
    } cases[] = {
        {"WMF3", "a", 2, "a.DXF", true},
        {"WMF3", "b", 1, "b.WMF", false},
        {"WMF3", "c.txt", 2, "c.txt.DXF", true},
        {"DXF2", "d.wmf", 1, "d.wmf", false},
        {"DXF2", "e", 2, "e.WMF", false},
        {"DXF2", "f", 1, "f.DXF", true},
        {"AktuellenPlanteilspeichern1", "g", 2, "g.WMF", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.action) + " " + c.typed);
        run(c.action, c.typed, c.filter);
        const std::string bytes = test::file_bytes(path(c.written));
        ASSERT_FALSE(bytes.empty());
        if (c.dxf)
            EXPECT_TRUE(is_dxf(bytes));
        else
            EXPECT_EQ(metafile_kind(bytes), MetafileKind::wmf);
        EXPECT_EQ(state.ops.operation_busy, 0);
    }
    // Nothing was written under the name the command alone would have given.
    EXPECT_FALSE(exists("a.WMF"));
    EXPECT_FALSE(exists("d.DXF"));
    EXPECT_FALSE(exists("e.DXF"));
    EXPECT_EQ(window->drawing_file_name, "eigen.ZKZ");
    // "&DXF..." offers both formats, DXF first.
    const std::vector<FileDialogRequest> asked = take_file_dialog_requests();
    ASSERT_EQ(asked.size(), std::size(cases));
    EXPECT_EQ(asked[3].caption, "Zeichnung exportieren");
    EXPECT_EQ(asked[3].filter, "Autocad (*.DXF *.dxf);;Windows-Metafile (*.WMF *.wmf)");
    EXPECT_EQ(asked[0].filter, "Windows-Metafile (*.WMF *.wmf);;Autocad (*.DXF *.dxf)");
    EXPECT_TRUE(take_shown_messages().empty());
}

TEST_F(ExportFilterChoice, ThePlanExportWritesQrxWhenItsFilterIsChosen) {
    window->action("Pla1")->setVisible(true);
    run("Pla1", "plan", 2);
    EXPECT_TRUE(is_qrx_file(test::file_bytes(path("plan.QRX"))));
    EXPECT_FALSE(exists("plan.PLA"));
    run("Pla1", "anders.txt", 2);
    EXPECT_TRUE(is_qrx_file(test::file_bytes(path("anders.txt.QRX"))));
    run("Pla1", "plan2", 1);
    EXPECT_TRUE(exists("plan2.PLA"));
    EXPECT_FALSE(exists("plan2.QRX"));
    // A typed suffix of either format wins over the filter.
    run("Pla1", "plan3.pla", 2);
    EXPECT_TRUE(exists("plan3.pla"));
    EXPECT_FALSE(exists("plan3.QRX"));
    EXPECT_EQ(state.ops.operation_busy, 0);
    EXPECT_TRUE(take_shown_messages().empty());
}

TEST(PlanExportNameByFilter, OtherEndingsStayAndTheChosenFiltersSuffixFollows) {
    EXPECT_EQ(plan_export_file_name("/a/plan", 2), "/a/plan.QRX");
    EXPECT_EQ(plan_export_file_name("/a/plan.txt", 2), "/a/plan.txt.QRX");
    EXPECT_EQ(plan_export_file_name("/a/plan.txt", 1), "/a/plan.txt.PLA");
    EXPECT_EQ(plan_export_file_name("/a/plan.Pla", 2), "/a/plan.Pla");
}

}  // namespace
}  // namespace zk
