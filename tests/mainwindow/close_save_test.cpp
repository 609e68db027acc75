// The close of an unsaved, never named drawing runs the save dialog through
// the platform layer: the same path with and without a screen.

#include <gtest/gtest.h>

#include <QFileInfo>
#include <QTemporaryDir>

#include "main_window_fixture.h"
#include "model/edits/creators.h"
#include "model/edits/undo.h"
#include "view_lines.h"

using namespace zk;
using zk::test::MainWindowTest;

namespace {

class CloseSaveTest : public MainWindowTest {};

TEST_F(CloseSaveTest, AnUnnamedDrawingAsksForItsNameAndStaysOpenWhenTheDialogIsCancelled) {
    QTemporaryDir folder;
    const std::string chosen = folder.path().toStdString() + "/plan";
    struct Case {
        std::vector<std::string> dialog_answers;
        bool closes;
    };
    for (const Case& c : {Case{{}, false}, Case{{chosen}, true}}) {
        SCOPED_TRACE(c.closes);
        ASSERT_NE(start(), nullptr);
        begin_undo_step();
        stamp_new_object(test::add_view_line(0, 10, 10, 100, 80));
        state.document.drawing_modified = 1;
        state.settings.save_on_exit = 1;
        script_message_answers({MessageResult::Yes});
        script_file_dialog_answers(c.dialog_answers);
        EXPECT_EQ(window->close(), c.closes);
        EXPECT_EQ(take_file_dialog_requests(),
                  (std::vector<FileDialogRequest>{
                      {FileDialogKind::Save, "Zeichnung speichern", "", "Zelkora Zeichnung (*.ZKZ)"}}));
        EXPECT_EQ(window->save_cancelled, !c.closes);
        // The chosen name gets the drawing's extension.
        EXPECT_EQ(QFileInfo::exists(to_qstring(chosen + ".ZKZ")), c.closes);
        stop();
    }
}

}  // namespace
