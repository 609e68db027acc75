// The CAD import offers what it reads: its menu entry and dialog name DXF
// alone, its filter lists DXF files only; a DWG or CGM file picked anyway
// (typed into the dialog) is refused with the message that says what to do,
// and the drawing stays as it was.

#include <gtest/gtest.h>

#include <QAction>
#include <QFile>
#include <QTemporaryDir>

#include "../mainwindow/main_window_fixture.h"
#include "exchange/cad_import.h"
#include "model/store/object_store.h"

namespace zk {
namespace {

using test::MainWindowTest;

class CadImportOffer : public MainWindowTest {
protected:
    void SetUp() override {
        MainWindowTest::SetUp();
        ASSERT_NE(start(), nullptr);
        ASSERT_TRUE(folder.isValid());
    }
    QTemporaryDir folder;
};

TEST_F(CadImportOffer, TheCommandOffersDxfAndRefusesDwgAndCgmAsBefore) {
    QAction* import = window->action("DXFDWG1");
    ASSERT_NE(import, nullptr);
    EXPECT_EQ(import->text(), "DXF...");
    const struct {
        const char* name;
        const char* message;
    } refused[] = {{"plan.dwg", msg_dwg_refused}, {"PLAN.DWG", msg_dwg_refused}, {"grafik.cgm", msg_cgm_refused}};
    for (const auto& r : refused) {
        SCOPED_TRACE(r.name);
        const std::string file = from_qstring(folder.path()) + "/" + r.name;
        QFile f(to_qstring(file));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("AC1018 not readable here");
        f.close();
        const int32_t count = store.object_count;
        const std::string second_layer = state.layers.layer_names[2];
        script_file_dialog_answers({file});
        import->trigger();
        const std::vector<FileDialogRequest> asked = take_file_dialog_requests();
        ASSERT_EQ(asked.size(), 1u);
        EXPECT_EQ(asked[0].kind, FileDialogKind::Open);
        EXPECT_EQ(asked[0].caption, "DXF importieren");
        EXPECT_EQ(asked[0].filter, "DXF-Dateien (*.DXF *.dxf)");
        EXPECT_EQ(asked[0].filter.find("DWG"), std::string::npos);
        EXPECT_EQ(asked[0].filter.find("CGM"), std::string::npos);
        EXPECT_EQ(take_shown_messages(), std::vector<std::string>({r.message}));
        EXPECT_EQ(store.object_count, count);
        EXPECT_EQ(state.layers.layer_names[2], second_layer);
    }
}

}  // namespace
}  // namespace zk
