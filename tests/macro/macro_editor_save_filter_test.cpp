// The macro editor's "Speichern" writes what the file type chosen in the save
// dialog says: "Makro (*.MAK)" with a name typed without a suffix writes the
// compiled program as ".MAK", "Quelltext (*.PSQ)" the source as ".PSQ"; a
// name typed with a suffix of either type keeps what that suffix promises;
// any other ending stays, the chosen type's suffix after it.

#include <gtest/gtest.h>

#include <QFile>
#include <QPlainTextEdit>
#include <QToolButton>

#include "../mainwindow/main_window_fixture.h"
#include "macro/macro_editor.h"

namespace zk::test {
namespace {

class MacroEditorSaveFilter : public MainWindowTest {
protected:
    void SetUp() override {
        MainWindowTest::SetUp();
        ASSERT_NE(start(), nullptr);
        ASSERT_NE(Makroeditor, nullptr);
        Makroeditor->Quelltext->setPlainText(QStringLiteral("0 0 MOVETO 10 0 LINETO"));
    }
    void save(const std::string& typed, int filter_index) {
        script_file_dialog_choices({{typed, filter_index}});
        Makroeditor->SpeichernButton->click();
    }
    static std::string bytes_of(const std::string& path) {
        QFile f(to_qstring(path));
        if (!f.open(QIODevice::ReadOnly)) return {};
        return f.readAll().toStdString();
    }
    // The compiled program: one item a line.
    static bool is_program(const std::string& path) {
        return bytes_of(path).rfind("0\r\n0\r\nMOVETO\r\n10\r\n0\r\nLINETO\r\n", 0) == 0;
    }
    static bool is_source(const std::string& path) { return bytes_of(path) == "0 0 MOVETO 10 0 LINETO\r\n"; }
    std::string home() const { return program_home(); }
};

TEST_F(MacroEditorSaveFilter, TheChosenTypeDecidesWhatANameWithoutSuffixGets) {
    save(home() + "/kreis", 2);
    EXPECT_TRUE(is_program(home() + "/kreis.MAK"));
    EXPECT_FALSE(QFile::exists(to_qstring(home() + "/kreis.PSQ")));
    EXPECT_FALSE(QFile::exists(to_qstring(home() + "/kreis")));
    save(home() + "/quelle", 1);
    EXPECT_TRUE(is_source(home() + "/quelle.PSQ"));
    EXPECT_FALSE(QFile::exists(to_qstring(home() + "/quelle.MAK")));
    // A typed suffix keeps its promise whatever type was left chosen.
    save(home() + "/typ.psq", 2);
    EXPECT_TRUE(is_source(home() + "/typ.psq"));
    save(home() + "/typ2.mak", 1);
    EXPECT_TRUE(is_program(home() + "/typ2.mak"));
    // Another ending stays, the chosen type's suffix after it.
    save(home() + "/anders.txt", 2);
    EXPECT_TRUE(is_program(home() + "/anders.txt.MAK"));
    EXPECT_FALSE(QFile::exists(to_qstring(home() + "/anders.txt")));
    EXPECT_TRUE(take_shown_messages().empty());
    // The dialog offers both types, the source first.
    const std::vector<FileDialogRequest> asked = take_file_dialog_requests();
    ASSERT_EQ(asked.size(), 5u);
    EXPECT_EQ(asked[0].caption, "Speichern unter");
    EXPECT_EQ(asked[0].filter, "Quelltext (*.PSQ *.psq);;Makro (*.MAK *.mak)");
}

}  // namespace
}  // namespace zk::test
