// On the started window: a save that failed is reported with its cause and
// leaves nothing set, so Save, Save as and a press on the surface work at
// once afterwards.

#include <gtest/gtest.h>

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include "files/document_files.h"
#include "main_window_fixture.h"
#include "model/edits/creators.h"
#include "model/edits/undo.h"
#include "model/state/state.h"
#include "platform/codepage.h"
#include "platform/desktop.h"
#include "platform/message.h"
#include "view_lines.h"

using namespace zk;
using zk::test::MainWindowTest;

namespace {

class SaveAfterFailureTest : public MainWindowTest {
protected:
    void SetUp() override {
        MainWindowTest::SetUp();
        ASSERT_NE(start(), nullptr);
        ASSERT_TRUE(dir.isValid());
    }
    std::string path(const std::string& name) const { return from_qstring(dir.path()) + "/" + name; }
    void run(const char* action) {
        QAction* a = window->action(action);
        ASSERT_NE(a, nullptr) << action;
        a->trigger();
    }
    void draw_lines(int n, double offset = 0) {
        begin_undo_step();
        for (int i = 0; i < n; ++i) stamp_new_object(test::add_view_line(0, offset + i, 10, offset + i + 50, 80));
        state.document.drawing_modified = 1;
    }
    void save_as(const std::string& name) {
        script_file_dialog_answers({name});
        run("Sichernunter1");
        take_file_dialog_requests();
    }

    QTemporaryDir dir;
};

TEST_F(SaveAfterFailureTest, SaveAndSaveAsWorkRightAfterAFailedSave) {
    draw_lines(3);
    save_as(path("weg/plan"));
    EXPECT_EQ(take_shown_messages(),
              std::vector<std::string>{"Fehler beim Speichern aufgetreten!\r\n\r\nDer Ordner \"" + path("weg") +
                                       "\" existiert nicht.\r\n\r\nEs wurde keine Datei angelegt."});
    EXPECT_EQ(state.ops.file_io_active, 0);
    EXPECT_EQ(state.ops.operation_busy, 0);
    EXPECT_EQ(state.document.drawing_modified, 1);

    save_as(path("plan"));
    EXPECT_TRUE(take_shown_messages().empty());
    EXPECT_TRUE(is_good_drawing_file(path("plan.ZKZ")));
    EXPECT_EQ(state.document.drawing_modified, 0);

    // Save under the drawing's own name after one more change.
    draw_lines(2, 100);
    run("Sichern1");
    EXPECT_TRUE(take_shown_messages().empty());
    EXPECT_EQ(state.document.drawing_modified, 0);
    EXPECT_EQ(state.ops.operation_busy, 0);
    EXPECT_TRUE(is_good_drawing_file(path("plan.ZKZ")));
}

}  // namespace
