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
#include "model/store/accessors.h"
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

    static std::string bytes_of(const std::string& file) {
        QFile f(to_qstring(file));
        return f.open(QIODevice::ReadOnly) ? f.readAll().toStdString() : std::string();
    }
    static int live_objects() {
        int n = 0;
        for (int32_t p = 1; p <= store.object_count; ++p) n += is_object_live(p) ? 1 : 0;
        return n;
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

// A "Speichern unter" that failed leaves everything that names the drawing's
// file as it was: the file name, the caption, the recent files and the
// drawing information; the next "Speichern" writes the old file, and the
// information in it names that file.
TEST_F(SaveAfterFailureTest, AFailedSaveAsLeavesTheDrawingsNameAndInformation) {
    draw_lines(3);
    save_as(path("alt"));
    ASSERT_TRUE(is_good_drawing_file(path("alt.ZKZ")));
    const auto info = state.document.drawing_info_values;
    ASSERT_EQ(info[11], "alt.ZKZ");  // "$ProjDateiName"
    const QString caption = window->windowTitle();
    const auto recent = settings.recent_files;
    const std::string old_bytes = bytes_of(path("alt.ZKZ"));

    draw_lines(2, 100);
    save_as(path("weg/neu"));
    EXPECT_EQ(take_shown_messages().size(), 1u);
    EXPECT_EQ(window->drawing_file_name, path("alt.ZKZ"));
    EXPECT_EQ(window->windowTitle(), caption);
    EXPECT_EQ(settings.recent_files, recent);
    EXPECT_EQ(state.document.drawing_info_values, info);
    EXPECT_EQ(state.document.drawing_modified, 1);

    run("Sichern1");
    EXPECT_TRUE(take_shown_messages().empty());
    EXPECT_FALSE(QFileInfo::exists(to_qstring(path("weg"))));
    const std::string new_bytes = bytes_of(path("alt.ZKZ"));
    EXPECT_TRUE(is_good_drawing_file(path("alt.ZKZ")));
    EXPECT_NE(new_bytes, old_bytes);
    EXPECT_EQ(state.document.drawing_modified, 0);
    // Read back: five lines, and the information names the file they are in.
    state.document.drawing_info_values = {};
    script_file_dialog_answers({path("alt.ZKZ")});
    run("ffnen1");
    take_file_dialog_requests();
    EXPECT_EQ(state.document.drawing_info_values[11], "alt.ZKZ");
    EXPECT_EQ(live_objects(), 5);
}

}  // namespace
