// "Speichern" of the bill of materials window: a name typed without a suffix
// gets ".htm", the suffix of the dialog's filter, and the page is written; a
// name with another ending keeps it, ".htm" after it.

#include <gtest/gtest.h>

#include <QAction>
#include <QFile>

#include "../mainwindow/main_window_fixture.h"
#include "symbols/bill_of_materials.h"
#include "symbols/symbol_commands.h"

namespace zk::test {
namespace {

class BillOfMaterialsSave : public MainWindowTest {
protected:
    void SetUp() override {
        MainWindowTest::SetUp();
        ASSERT_NE(start(), nullptr);
        window->action("Stckliste1")->trigger();
        list = stueckliste();
        ASSERT_NE(list, nullptr);
    }
    void TearDown() override {
        if (list) list->close();
        MainWindowTest::TearDown();
    }
    void save(const std::string& typed) {
        script_file_dialog_answers({typed});
        list->findChild<QAction*>("Speichern1")->trigger();
    }
    TStueckliste* list = nullptr;
};

TEST_F(BillOfMaterialsSave, ANameWithoutSuffixIsSavedAsHtm) {
    const std::string base = program_home() + "/liste";
    save(base);
    QFile f(to_qstring(base + ".htm"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_TRUE(f.readAll().contains("<html>"));
    EXPECT_FALSE(QFile::exists(to_qstring(base)));
    EXPECT_TRUE(take_shown_messages().empty());
    const std::vector<FileDialogRequest> asked = take_file_dialog_requests();
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].caption, "Stückliste Speichern");
    EXPECT_EQ(asked[0].filter, "HTML-Datei (*.htm)");
    // Another ending stays, ".htm" after it.
    save(base + ".txt");
    EXPECT_FALSE(QFile::exists(to_qstring(base + ".txt")));
    EXPECT_TRUE(QFile::exists(to_qstring(base + ".txt.htm")));
    EXPECT_TRUE(take_shown_messages().empty());
    // ".HTM" is the filter's own ending in another case: kept, and refused
    // since the page is written only to a name ending exactly in ".htm".
    save(base + ".HTM");
    EXPECT_FALSE(QFile::exists(to_qstring(base + ".HTM")));
    const std::vector<std::string> shown = take_shown_messages();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_NE(shown[0].find(".htm"), std::string::npos);
}

}  // namespace
}  // namespace zk::test
