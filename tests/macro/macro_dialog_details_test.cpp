// Details of the run-time dialogs and the editor: a dialog colour set inside
// a definition colours the labels, radio buttons and check boxes made after
// it; a picture is looked for in the program folder while no macro folder is
// chosen; the editor shows the line a compile or a check has reached.

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QPlainTextEdit>
#include <QRadioButton>

#include "macro/macro_dialogs.h"
#include "macro/macro_editor.h"
#include "macro_test_support.h"
#include "platform/folders.h"

namespace zk::test {
namespace {

// Runs macros that define dialogs against a host that records each dialog instead of showing it,
// so colours and picture paths can be checked without a user. One test then builds the real dialog
// window from a recorded definition and compares the palettes of its widgets. The last two tests
// need no host: they follow the line numbers reported while a source is compiled or checked, first
// through the callback and then in the editor's status panel.
class DialogRecorder : public MacroHost {
public:
    MacroDialogResult show_dialog(const MacroDialog& dialog) override {
        shown.push_back(dialog);
        // The empty result lets the run go on at once, as no window waits for a button.
        return {};
    }
    std::vector<MacroDialog> shown;
};

class MacroDialogDetails : public ::testing::Test {
protected:
    void SetUp() override {
        reset_macro_model();
        take_shown_messages();
        m.set_host(&host);
        kept_folder = settings.paths.macro_folder;
    }
    void TearDown() override {
        settings.paths.macro_folder = kept_folder;
        // A message left over fails the test, so a test that provokes one has to take it itself.
        EXPECT_TRUE(take_shown_messages().empty());
        list_helpers.decimal_separator = system_decimal_separator();
    }
    // Declared before the interpreter, which is given its address: members are destroyed in
    // reverse order, so the host outlives m.
    DialogRecorder host;
    MacroInterpreter m;
    std::string kept_folder;
};

// Red lies in the lowest byte and blue in the third: rgb(0, 0, 255) is 0xFF0000.
TColor rgb(int r, int g, int b) { return TColor(r) | TColor(g) << 8 | TColor(b) << 16; }

TEST_F(MacroDialogDetails, AColourSetInsideTheDefinitionColoursTheControlsMadeAfterIt) {
    run_source(m,
               "255 0 0 SETDIALOGCOLOR (Farben) 200 150 BEGINDIALOG "
               "(rot) 5 5 LABEL (Knopf) 5 30 BUTTON "
               "0 0 255 SETDIALOGCOLOR (blau) 5 55 LABEL (Wahl) 5 80 RADIOBUTTON (Haken) 5 105 CHECKBOX "
               "0 255 0 SETDIALOGCOLOR (gruen) 5 130 LABEL ENDDIALOG");
    ASSERT_EQ(m.last_error().code, 0) << m.last_error().message;
    ASSERT_EQ(host.shown.size(), 1u);
    // A reference into the recorder's vector; another run would append to it and could leave d
    // dangling.
    const MacroDialog& d = host.shown[0];
    EXPECT_EQ(d.colour, rgb(255, 0, 0));  // the window: the colour at BEGINDIALOG
    const std::vector<std::pair<std::string, TColor>> expected = {
        {"rot", rgb(255, 0, 0)},  {"Knopf", rgb(255, 0, 0)}, {"blau", rgb(0, 0, 255)},
        {"Wahl", rgb(0, 0, 255)}, {"Haken", rgb(0, 0, 255)}, {"gruen", rgb(0, 255, 0)},
    };
    // Compared before the loop, which indexes the controls by the expected entries.
    ASSERT_EQ(d.controls.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(d.controls[i].text, expected[i].first);
        EXPECT_EQ(d.controls[i].colour, expected[i].second) << expected[i].first;
    }

    // The window paints each control in its own colour.
    TMakrodialog dialog(d, nullptr);
    // A widget that is not found gives an invalid colour, so the comparison fails instead of
    // reading through null.
    const auto window_colour = [](QWidget* w) { return w ? w->palette().color(QPalette::Window) : QColor(); };
    EXPECT_EQ(window_colour(&dialog), QColor(255, 0, 0));
    EXPECT_EQ(window_colour(dialog.findChild<QLabel*>("Label1")), QColor(255, 0, 0));
    // The names count per kind of control: "blau" is the third control made but the second label.
    EXPECT_EQ(window_colour(dialog.findChild<QLabel*>("Label2")), QColor(0, 0, 255));
    EXPECT_EQ(window_colour(dialog.findChild<QRadioButton*>("RadioButton1")), QColor(0, 0, 255));
    EXPECT_EQ(window_colour(dialog.findChild<QCheckBox*>("CheckBox1")), QColor(0, 0, 255));
    EXPECT_EQ(window_colour(dialog.findChild<QLabel*>("Label3")), QColor(0, 255, 0));
}

TEST_F(MacroDialogDetails, WithoutAMacroFolderPicturesComeFromTheProgramFolder) {
    QImage picture(4, 4, QImage::Format_RGB32);
    picture.fill(Qt::blue);
    // The picture must exist before the run, because a missing file ends in error 6, as the second
    // run shows.
    ASSERT_TRUE(picture.save(QString::fromStdString(program_folder() + "/bild_programm.png")));
    settings.paths.macro_folder.clear();
    run_source(m, "(t) 100 80 BEGINDIALOG (bild_programm.png) 0 0 4 4 0 IMAGE ENDDIALOG");
    EXPECT_EQ(m.last_error().code, 0) << m.last_error().message;
    ASSERT_EQ(host.shown.size(), 1u);
    ASSERT_EQ(host.shown[0].controls.size(), 1u);
    // The control holds the full path, not the bare name written in the macro.
    EXPECT_EQ(host.shown[0].controls[0].text, program_folder() + "/bild_programm.png");
    // Still a missing file where there is none, named with its full path.
    run_source(m, "(t) 100 80 BEGINDIALOG (fehlt.png) 0 0 4 4 0 IMAGE ENDDIALOG");
    EXPECT_EQ(m.last_error().code, 6);
    EXPECT_EQ(m.last_error().message, "Fehlende Datei: " + program_folder() + "/fehlt.png");
    take_shown_messages();
    QFile::remove(QString::fromStdString(program_folder() + "/bild_programm.png"));
}

TEST(MacroLineProgress, CompilingTellsEachLineThatIsNotEmpty) {
    std::vector<int> lines;
    compile_macro_source(QStringLiteral("1 2 ADD\n\n3 4\r\n% nur ein Kommentar\n\n"), [&](int line) { lines.push_back(line); });
    EXPECT_EQ(lines, (std::vector<int>{0, 2, 3}));
}

TEST(MacroLineProgress, TheEditorShowsTheLineOfTheCompileAndOfTheCheck) {
    TMakroeditor editor(nullptr);
    editor.Quelltext->setPlainText("1 2 ADD\n\n3 4 MUL\n");
    editor.compile();
    EXPECT_EQ(editor.Statuspanel->text().toStdString(), " Compiliere Zeile: 2");
    editor.CheckBox2->setChecked(true);
    // setChecked emits no clicked signal, so the handler is called directly.
    editor.CheckBox2Click();
    EXPECT_EQ(editor.Statuspanel->text().toStdString(), " Prüfe Zeile: 2");
}

}  // namespace
}  // namespace zk::test
