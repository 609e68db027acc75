// The headless side of the file dialogs and the desktop's handler.

#include <gtest/gtest.h>

#include "platform/desktop.h"
#include "platform/message.h"

using namespace zk;

namespace {

TEST(Desktop, FileDialogsAnswerFromTheScriptInOrderThenCancel) {
    // The answers below are scripted, so the test stops here if dialogs would really open.
    ASSERT_TRUE(message_headless());
    // Drops requests recorded before this test, so the count of four below covers its own dialogs
    // alone.
    take_file_dialog_requests();
    script_file_dialog_answers({"/a/one.zkz", "", "/a/three.zkz"});
    EXPECT_EQ(ask_file_name(FileDialogKind::Open, "Öffnen", "/a", "*.zkz"), "/a/one.zkz");
    EXPECT_EQ(ask_file_name(FileDialogKind::Save, "Speichern", "x.zkz", ""), "");  // cancelled
    EXPECT_EQ(ask_file_name(FileDialogKind::Save, "Speichern", "", ""), "/a/three.zkz");
    EXPECT_EQ(ask_file_name(FileDialogKind::Open, "Öffnen", "", ""), "");  // script used up: cancel
    const std::vector<FileDialogRequest> asked = take_file_dialog_requests();
    // Four requests for three answers: a dialog that finds the script used up is still recorded.
    ASSERT_EQ(asked.size(), 4u);
    EXPECT_EQ(asked[0], (FileDialogRequest{FileDialogKind::Open, "Öffnen", "/a", "*.zkz"}));
    EXPECT_EQ(asked[1].kind, FileDialogKind::Save);
    // Taking the requests also empties the list.
    EXPECT_TRUE(take_file_dialog_requests().empty());
}

TEST(Desktop, OpenedFilesAreRecordedNotOpened) {
    // Clears what was recorded earlier, because the comparison below expects exactly these two
    // paths in call order.
    take_opened_files();
    EXPECT_TRUE(open_with_desktop("/help/index.html"));
    EXPECT_TRUE(open_with_desktop("/help/2.html"));
    EXPECT_EQ(take_opened_files(), (std::vector<std::string>{"/help/index.html", "/help/2.html"}));
    EXPECT_TRUE(take_opened_files().empty());
}

}  // namespace
