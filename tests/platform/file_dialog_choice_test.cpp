// The filter the user chooses in a file dialog and the suffix it stands for:
// the scripted side answers with a chosen filter, a plain answer leaves the
// first one chosen, and a name typed without a suffix gets the chosen one.

#include <gtest/gtest.h>

#include "platform/desktop.h"
#include "platform/message.h"

using namespace zk;

namespace {

const char* const two = "Quelltext (*.PSQ *.psq);;Makro (*.MAK *.mak)";

TEST(FileDialogChoice, TheScriptNamesTheChosenFilterAndAPlainAnswerTakesTheFirst) {
    ASSERT_TRUE(message_headless());
    take_file_dialog_requests();
    script_file_dialog_choices({{"/a/b", 2}, {"", 2}, {"/a/c", 7}});
    EXPECT_EQ(ask_file_choice(FileDialogKind::Save, "Speichern unter", "/a", two), (FileDialogChoice{"/a/b", 2}));
    EXPECT_EQ(ask_file_choice(FileDialogKind::Save, "Speichern unter", "/a", two).path, "");  // cancelled
    // A filter the dialog does not offer cannot have been chosen: the first.
    EXPECT_EQ(ask_file_choice(FileDialogKind::Save, "Speichern unter", "/a", two), (FileDialogChoice{"/a/c", 1}));
    script_file_dialog_answers({"/a/d"});
    EXPECT_EQ(ask_file_choice(FileDialogKind::Save, "Speichern unter", "/a", two), (FileDialogChoice{"/a/d", 1}));
    EXPECT_EQ(ask_file_choice(FileDialogKind::Save, "Speichern unter", "/a", two), (FileDialogChoice{}));  // used up
    script_file_dialog_choices({{"/a/e.mak", 2}});
    EXPECT_EQ(ask_file_name(FileDialogKind::Save, "Speichern unter", "/a", two), "/a/e.mak");
    const std::vector<FileDialogRequest> asked = take_file_dialog_requests();
    ASSERT_EQ(asked.size(), 6u);
    EXPECT_EQ(asked[0], (FileDialogRequest{FileDialogKind::Save, "Speichern unter", "/a", two}));
}

TEST(FileDialogChoice, TheSuffixOfAFilterIsItsFirstPattern) {
    const struct {
        const char* filter;
        int index;
        const char* suffix;
    } cases[] = {
        {two, 1, "PSQ"},
        {two, 2, "MAK"},
        {two, 3, ""},
        {two, 0, ""},
        {"HTML-Datei (*.htm)", 1, "htm"},
        {"Autocad (*.DXF *.dxf);;Windows-Metafile (*.WMF *.wmf)", 2, "WMF"},
        {"CAD-Dateien (*.DXF,*.DWG) (*.DWG *.DXF)", 1, "DWG"},  // the patterns stand in the last parentheses
        {"Alle Dateien (*)", 1, ""},
        {"Alle Dateien (*.*)", 1, ""},
        {"", 1, ""},
    };
    for (const auto& c : cases) EXPECT_EQ(filter_suffix(c.filter, c.index), c.suffix) << c.filter << " " << c.index;
}

TEST(FileDialogChoice, ANameWithoutSuffixGetsTheChosenFiltersSuffix) {
    const struct {
        const char* path;
        int index;
        const char* written;
    } cases[] = {
        {"/p/makro", 2, "/p/makro.MAK"},
        {"/p/makro", 1, "/p/makro.PSQ"},
        {"/p/makro.", 2, "/p/makro.MAK"},
        {"/p/makro.psq", 2, "/p/makro.psq"},  // a typed suffix stays
        {"/p/makro.txt", 2, "/p/makro.txt.MAK"},  // another ending stays, the suffix follows
        {"/p.d/makro", 2, "/p.d/makro.MAK"},  // a dot in a folder is no suffix
        {"/p/.makro", 1, "/p/.makro.PSQ"},
        {"", 1, ""},
    };
    for (const auto& c : cases) EXPECT_EQ(with_chosen_suffix(c.path, two, c.index), c.written) << c.path;
    EXPECT_EQ(with_chosen_suffix("/p/x", "Alle Dateien (*)", 1), "/p/x");
}

}  // namespace
