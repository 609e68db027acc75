// A DXF export that is complete is never thrown away because the file
// system refused to take the file's mode (a stick or a share that holds no
// modes): the file is there, no error box, only a note in the diagnostics log.

#include <gtest/gtest.h>

#include <QAction>
#include <QDir>
#include <QTemporaryDir>

#include "../mainwindow/main_window_fixture.h"
#include "exchange_test_support.h"
#include "model/edits/edit_scope.h"
#include "platform/diagnostics.h"
#include "view_lines.h"

namespace zk {
namespace {

using test::MainWindowTest;

class ExportFileMode : public MainWindowTest {
protected:
    void SetUp() override {
        MainWindowTest::SetUp();
        ASSERT_NE(start(), nullptr);
        ASSERT_TRUE(folder.isValid());
        const double left = state.sheet.sheet_origin_x, top = state.sheet.sheet_origin_y;
        EditScope scope(EditKind::new_objects, false);
        stamp_new_object(test::add_view_line(0, left + 10, top + 10, left + 50, top + 30));
    }
    void TearDown() override {
        script_refused_file_modes(false);
        MainWindowTest::TearDown();
    }
    std::string path(const char* name) const { return from_qstring(folder.path()) + "/" + name; }
    QTemporaryDir folder;
};

TEST_F(ExportFileMode, ARefusedModeNeverFailsAFinishedDxfExport) {
    const struct {
        const char* action;
        const char* typed;
        const char* written;
    } cases[] = {
        {"DXF2", "strasse", "strasse.DXF"},
        {"AktuellenPlanteilspeichern1", "ebene", "ebene.DXF"},
        {"AktuelleFoliespeichern1", "folie.dxf", "folie.dxf"},
    };
    script_refused_file_modes(true);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.action);
        script_file_dialog_answers({path(c.typed)});
        window->action(c.action)->trigger();
        take_file_dialog_requests();
        EXPECT_EQ(take_shown_messages(), std::vector<std::string>{});
        const std::string bytes = test::file_bytes(path(c.written));
        EXPECT_NE(bytes.find("ENTITIES"), std::string::npos);
        const std::vector<DiagnosticEntry> noted = take_diagnostic_entries();
        ASSERT_EQ(noted.size(), 1u);
        EXPECT_EQ(noted[0].where, "file mode");
    }
    // Only the exports are in the folder: no scratch file stayed.
    QStringList files = QDir(folder.path()).entryList(QDir::Files | QDir::Hidden);
    files.sort();
    EXPECT_EQ(files, (QStringList{"ebene.DXF", "folie.dxf", "strasse.DXF"}));
    EXPECT_EQ(state.ops.operation_busy, 0);
}

}  // namespace
}  // namespace zk
