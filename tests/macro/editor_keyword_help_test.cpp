// The macro editor's help button: with a keyword chosen in the list
// "Befehle" it opens that keyword's page, with none the editor's page, which
// leads on to the language.

#include <gtest/gtest.h>

#include <QAction>
#include <QFileInfo>
#include <QItemSelectionModel>
#include <QListWidget>
#include <QToolButton>

#include "../mainwindow/surface_input_fixture.h"
#include "macro/macro_editor.h"
#include "macro/macro_language.h"
#include "macro/macro_runner.h"
#include "mainwindow/help.h"
#include "platform/desktop.h"

namespace zk::test {
namespace {

class EditorKeywordHelpTest : public SurfaceInputTest {
protected:
    void SetUp() override {
        SurfaceInputTest::SetUp();
        start_with_plain_surface();
        if (HasFatalFailure()) return;
        ASSERT_NE(Makroeditor, nullptr);
        window->action("Editor1")->trigger();
        ASSERT_TRUE(Makroeditor->isVisible());
        take_shown_help_pages();
    }
    void TearDown() override {
        macro_runner().end_now();
        SurfaceInputTest::TearDown();
    }
};

TEST_F(EditorKeywordHelpTest, TheChosenKeywordsPageOpensAndWithoutOneTheEditorsPage) {
    QListWidget* list = Makroeditor->Memo1;
    ASSERT_EQ(list->count(), macro_keyword_count);
    // Nothing chosen yet: the editor's page; a current row that is not chosen
    // (as the list sets when it takes the focus) chooses nothing either.
    Makroeditor->HilfeButton->click();
    EXPECT_EQ(take_shown_help_pages(), std::vector<std::string>{help_topic_page(19999)});
    list->setCurrentRow(5, QItemSelectionModel::NoUpdate);
    Makroeditor->HilfeButton->click();
    EXPECT_EQ(take_shown_help_pages(), std::vector<std::string>{help_topic_page(19999)});
    // The first keyword, one from the middle and the last; each page is shipped.
    for (const char* keyword : {"!", "BOX", "MOVETO", "XOR"}) {
        SCOPED_TRACE(keyword);
        const int row = macro_keyword_index(keyword);
        ASSERT_GE(row, 0);
        list->setCurrentRow(row);
        Makroeditor->HilfeButton->click();
        const std::string page = help_topic_page(20000 + row);
        EXPECT_TRUE(QFileInfo::exists(QString::fromStdString(page)));
        EXPECT_EQ(take_shown_help_pages(), std::vector<std::string>{page});
    }
}

}  // namespace
}  // namespace zk::test
