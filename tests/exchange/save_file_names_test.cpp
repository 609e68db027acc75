// Every save and export command of the started window writes only the file
// its dialog confirmed: a typed ending stays and the filter's suffix goes
// after it ("Haus.neu" -> "Haus.neu.DXF"), so another file of the old
// name-with-suffix-replaced stays byte for byte; where the added suffix
// names a file that exists, the command asks "<name> existiert bereits.
// Ersetzen?" first and "Nein" leaves that file as it was.

#include <gtest/gtest.h>

#include <functional>

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QTimer>
#include <QToolButton>

#include "../mainwindow/main_window_fixture.h"
#include "exchange/dxf_writer.h"
#include "exchange_test_support.h"
#include "macro/macro_editor.h"
#include "mainwindow/colour_palette.h"
#include "model/edits/edit_scope.h"
#include "model/selection/selection.h"
#include "model/selection/extents.h"
#include "pictures/picture_export_dialog.h"
#include "symbols/bill_of_materials.h"
#include "symbols/symbol_commands.h"
#include "tools/dimension/dimension_dialog.h"
#include "tools/text/text_editor.h"
#include "view_lines.h"

namespace zk {
namespace {

using test::MainWindowTest;

const std::string placeholder = "eine andere Datei, die bleiben muss\r\n";

class SaveFileNames : public MainWindowTest {
protected:
    void SetUp() override {
        MainWindowTest::SetUp();
        ASSERT_NE(start(), nullptr);
        ASSERT_TRUE(folder.isValid());
        picture_before = picture_export;
        const double left = state.sheet.sheet_origin_x, top = state.sheet.sheet_origin_y;
        EditScope scope(EditKind::new_objects, false);
        stamp_new_object(test::add_view_line(0, left + 10, top + 10, left + 50, top + 30));
    }
    void TearDown() override {
        if (TStueckliste* list = stueckliste()) list->close();
        picture_export = picture_before;
        MainWindowTest::TearDown();
    }
    std::string path(const std::string& name) const { return from_qstring(folder.path()) + "/" + name; }
    void put(const std::string& name) const {
        QFile f(to_qstring(path(name)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(placeholder.data(), qint64(placeholder.size()));
    }
    std::string bytes(const std::string& name) const { return test::file_bytes(path(name)); }

    // One save or export command: how it is started once its dialog's
    // answer is scripted, the dialog's filter entry chosen and the suffix
    // that filter adds.
    struct Command {
        const char* label;
        std::function<void()> run;
        int filter;
        const char* suffix;
        bool any_case = true;  // the bill of materials takes exactly ".htm"
    };
    std::vector<Command> commands() {
        const auto action = [this](const char* name) {
            return [this, name] {
                QAction* a = window->action(name);
                ASSERT_NE(a, nullptr) << name;
                a->setVisible(true);
                a->trigger();
            };
        };
        // What OK in the picture dialog runs, at a small size.
        const auto picture = [] {
            picture_export.width = 160;
            picture_export.height = 120;
            export_picture_file(PictureEncoding{});
        };
        return {
            {"Speichern unter", action("Sichernunter1"), 1, "ZKZ"},
            {"DXF", action("DXF2"), 1, "DXF"},
            {"DXF, Metafile gewählt", action("DXF2"), 2, "WMF"},
            {"Windows Metafile", action("WMF3"), 1, "WMF"},
            {"Aktuelle Ebene", action("AktuellenPlanteilspeichern1"), 1, "DXF"},
            {"Aktuelle Unterebene", action("AktuelleFoliespeichern1"), 1, "DXF"},
            {"Plan PLA", action("Pla1"), 1, "PLA"},
            {"Plan QRX", action("Pla1"), 2, "QRX"},
            {"Als Bild", picture, 1, "BMP"},
            {"Als Bild, TIFF gewählt", picture, 2, "TIF"},
            {"Stückliste",
             [this] {
                 if (!stueckliste()) window->action("Stckliste1")->trigger();
                 ASSERT_NE(stueckliste(), nullptr);
                 stueckliste()->findChild<QAction*>("Speichern1")->trigger();
             },
             1, "htm", false},
            {"Makroeditor Quelltext",
             [] {
                 Makroeditor->Quelltext->setPlainText(QStringLiteral("0 0 MOVETO 10 0 LINETO"));
                 Makroeditor->SpeichernButton->click();
             },
             1, "PSQ"},
            {"Makroeditor Makro", [] { Makroeditor->SpeichernButton->click(); }, 2, "MAK"},
            {"Farbpalette", [] { SpeedButton2Click(); }, 1, "ZKP"},
            {"Texteditor",
             [] {
                 ASSERT_NE(fTextEditor, nullptr);
                 fTextEditor->RichEdit1->setPlainText(QStringLiteral("Wand"));
                 fTextEditor->Speichern->click();
             },
             1, "rtf"},
            {"Bemaßungseinstellungen",
             [this] {
                 TVermassung* f = dimension_dialog();
                 ASSERT_NE(f, nullptr);
                 QTimer::singleShot(0, f, [f] {
                     f->SpeichernClick();
                     f->reject();
                 });
                 window->action("Vermaung2")->trigger();
             },
             1, "zkb"},
        };
    }
    void run(const Command& c, const std::string& typed) {
        script_file_dialog_choices({{path(typed), c.filter}});
        c.run();
        ASSERT_EQ(take_file_dialog_requests().size(), 1u) << c.label;
    }

    QTemporaryDir folder;
    PictureExportChoice picture_before;
};

TEST_F(SaveFileNames, ATypedEndingStaysAndAnotherFileOfTheReplacedNameStaysByteIdentical) {
    ASSERT_NE(Makroeditor, nullptr);
    int n = 0;
    for (const Command& c : commands()) {
        SCOPED_TRACE(c.label);
        const std::string base = "Haus" + std::to_string(++n);
        // The name the old rule made of "Haus.neu": another drawing, another plan.
        put(base + "." + c.suffix);
        run(c, base + ".neu");
        EXPECT_TRUE(bytes(base + "." + c.suffix) == placeholder) << "the other file was written over";
        const std::string written = bytes(base + ".neu." + c.suffix);
        EXPECT_FALSE(written.empty());
        EXPECT_TRUE(written != placeholder);
        EXPECT_FALSE(QFile::exists(to_qstring(path(base + ".neu"))));
        EXPECT_EQ(take_shown_messages(), std::vector<std::string>{});
        EXPECT_EQ(state.ops.operation_busy, 0);

        // A name ending in the filter's own suffix, in another case, is the
        // file the dialog confirmed: written as typed, no question.
        std::string own = c.suffix;
        if (c.any_case)
            for (char& ch : own) ch = char(ch >= 'a' && ch <= 'z' ? ch - 32 : ch + 32);
        put(base + "b." + own);
        run(c, base + "b." + own);
        EXPECT_TRUE(bytes(base + "b." + own) != placeholder);
        EXPECT_FALSE(bytes(base + "b." + own).empty());
        EXPECT_EQ(take_shown_messages(), std::vector<std::string>{});
    }
}

TEST_F(SaveFileNames, WhereTheAddedSuffixNamesAFileThatExistsTheCommandAsksAndNeinKeepsIt) {
    ASSERT_NE(Makroeditor, nullptr);
    int n = 0;
    for (const Command& c : commands()) {
        SCOPED_TRACE(c.label);
        const std::string base = "Plan" + std::to_string(++n);
        const std::string target = base + "." + c.suffix;
        const std::string question = path(target) + " existiert bereits. Ersetzen?";
        put(target);
        const std::string file_name_before = window->drawing_file_name;
        script_message_answers({MessageResult::No});
        run(c, base);
        EXPECT_EQ(take_shown_messages(), std::vector<std::string>{question});
        EXPECT_TRUE(bytes(target) == placeholder) << "written over after Nein";
        EXPECT_FALSE(QFile::exists(to_qstring(path(base))));
        EXPECT_EQ(window->drawing_file_name, file_name_before);
        EXPECT_EQ(state.ops.operation_busy, 0);

        script_message_answers({MessageResult::Yes});
        run(c, base);
        EXPECT_EQ(take_shown_messages(), std::vector<std::string>{question});
        EXPECT_TRUE(bytes(target) != placeholder);
        EXPECT_FALSE(bytes(target).empty());
        EXPECT_FALSE(QFile::exists(to_qstring(path(base))));
    }
    // The drawing saved under the confirmed name is the drawing's file now.
    EXPECT_EQ(window->drawing_file_name, path("Plan1.ZKZ"));
}

// A folder where the file would go is said to be one: no question about
// replacing it, nothing written into or beside it, the drawing's name kept.
TEST_F(SaveFileNames, AFolderAtTheTargetIsNamedAsAFolderAndNothingIsWritten) {
    ASSERT_NE(Makroeditor, nullptr);
    int n = 0;
    for (const Command& c : commands()) {
        SCOPED_TRACE(c.label);
        const std::string base = "Ordner" + std::to_string(++n);
        const std::string target = base + "." + c.suffix;
        ASSERT_TRUE(QDir(folder.path()).mkpath(to_qstring(target)));
        const std::string file_name_before = window->drawing_file_name;
        // The suffix added to the typed name, and the name typed whole.
        for (const std::string& typed : {base, target}) {
            SCOPED_TRACE(typed);
            script_message_answers({MessageResult::Yes});
            run(c, typed);
            EXPECT_EQ(take_shown_messages(),
                      std::vector<std::string>{"\"" + path(target) + "\" ist ein Ordner. Bitte einen Dateinamen angeben."});
            EXPECT_TRUE(QFileInfo(to_qstring(path(target))).isDir());
            EXPECT_TRUE(QDir(to_qstring(path(target))).isEmpty());
            if (typed == base) {
                EXPECT_FALSE(QFile::exists(to_qstring(path(base))));
            }
            EXPECT_EQ(window->drawing_file_name, file_name_before);
            EXPECT_EQ(state.ops.operation_busy, 0);
        }
    }
    script_message_answers({});
    // The folder's files beside the test: only the folders made above.
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden).size(), 0);
}

// A name that is only an ending (".DXF") names no file: it is said so, and
// neither the hidden ".DXF.DXF" nor ".DXF" is written.
TEST_F(SaveFileNames, ANameThatIsOnlyAnEndingIsRefusedWithAWord) {
    ASSERT_NE(Makroeditor, nullptr);
    for (const Command& c : commands()) {
        SCOPED_TRACE(c.label);
        for (const std::string& typed : {std::string(".") + c.suffix, std::string(".") + QString(c.suffix).toLower().toStdString()}) {
            if (!c.any_case && typed != std::string(".") + c.suffix) continue;
            SCOPED_TRACE(typed);
            run(c, typed);
            EXPECT_EQ(take_shown_messages(),
                      std::vector<std::string>{"\"" + typed + "\" ist nur eine Dateiendung. Bitte einen Dateinamen angeben."});
            EXPECT_EQ(state.ops.operation_busy, 0);
        }
    }
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden).size(), 0) << "a file was written";
    // A hidden name of its own is still a name: ".plan" is saved as ".plan.DXF".
    script_file_dialog_choices({{path(".plan"), 1}});
    window->action("DXF2")->trigger();
    take_file_dialog_requests();
    EXPECT_TRUE(take_shown_messages().empty());
    EXPECT_TRUE(QFile::exists(to_qstring(path(".plan.DXF"))));
}

// A name of dots and white space only (of any script), with or without the
// ending, names no file either: neither the hidden ".ZKZ" that "." would
// give, nor "   .ZKZ", nor a name of a no-break or an ideographic space.
TEST_F(SaveFileNames, ANameOfDotsAndWhiteSpaceOnlyIsRefusedWithAWord) {
    ASSERT_NE(Makroeditor, nullptr);
    // "%" stands for the route's own ending, "%l" for it in lower case.
    const char* const names[] = {
        "   ", "  .%", " ", "\t", ".", "..", "...", ". .", " . ", "..%", ". .%l",
        "\u00A0", "\u3000", "\u00A0.%", "\u3000.%l", "\u00A0\u3000", ".\u2003.", "\u2028", "\u202F.%",
    };
    for (const Command& c : commands()) {
        SCOPED_TRACE(c.label);
        for (const char* pattern : names) {
            std::string typed = pattern;
            const std::string lower = QString(c.suffix).toLower().toStdString();
            if (const size_t at = typed.find("%l"); at != std::string::npos)
                typed.replace(at, 2, c.any_case ? lower : std::string(c.suffix));
            if (const size_t at = typed.find('%'); at != std::string::npos) typed.replace(at, 1, c.suffix);
            SCOPED_TRACE("\"" + typed + "\"");
            run(c, typed);
            EXPECT_EQ(take_shown_messages(),
                      std::vector<std::string>{"\"" + typed + "\" ist kein Dateiname. Bitte einen Dateinamen angeben."});
            EXPECT_EQ(state.ops.operation_busy, 0);
        }
    }
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden).size(), 0) << "a file was written";
    // The sentences as the user reads them, for "." and a no-break space.
    run(commands().front(), ".");
    EXPECT_EQ(take_shown_messages(),
              std::vector<std::string>{"\".\" ist kein Dateiname. Bitte einen Dateinamen angeben."});
    run(commands().front(), "\u00A0.ZKZ");
    EXPECT_EQ(take_shown_messages(),
              std::vector<std::string>{"\"\u00A0.ZKZ\" ist kein Dateiname. Bitte einen Dateinamen angeben."});
    // Blanks and dots around a name are part of a name.
    for (const char* typed : {" plan ", "..plan", "\u00A0plan", "plan.."}) {
        SCOPED_TRACE(typed);
        script_file_dialog_choices({{path(typed), 1}});
        window->action("DXF2")->trigger();
        take_file_dialog_requests();
        EXPECT_TRUE(take_shown_messages().empty());
    }
    EXPECT_TRUE(QFile::exists(to_qstring(path(" plan .DXF"))));
    EXPECT_TRUE(QFile::exists(to_qstring(path("..plan.DXF"))));
    EXPECT_TRUE(QFile::exists(to_qstring(path("\u00A0plan.DXF"))));
    EXPECT_TRUE(QFile::exists(to_qstring(path("plan..DXF"))));
}

// Saving the selection as a symbol names the same mistakes.
TEST_F(SaveFileNames, TheSymbolSaveNamesAFolderAndANameThatIsOnlyAnEnding) {
    ASSERT_TRUE(QDir(folder.path()).mkpath("Sym.ZKS"));
    select_all();
    compute_selection_extents();
    const struct {
        const char* typed;
        std::string said;
    } cases[] = {
        {"Sym.ZKS", "\"" + path("Sym.ZKS") + "\" ist ein Ordner. Bitte einen Dateinamen angeben."},
        {".ZKS", "\".ZKS\" ist nur eine Dateiendung. Bitte einen Dateinamen angeben."},
        {".zks", "\".zks\" ist nur eine Dateiendung. Bitte einen Dateinamen angeben."},
        {"   .ZKS", "\"   .ZKS\" ist kein Dateiname. Bitte einen Dateinamen angeben."},
        {"  ", "\"  \" ist kein Dateiname. Bitte einen Dateinamen angeben."},
        {".", "\".\" ist kein Dateiname. Bitte einen Dateinamen angeben."},
        {"..zks", "\"..zks\" ist kein Dateiname. Bitte einen Dateinamen angeben."},
        {"\u00A0", "\"\u00A0\" ist kein Dateiname. Bitte einen Dateinamen angeben."},
        {"\u3000.ZKS", "\"\u3000.ZKS\" ist kein Dateiname. Bitte einen Dateinamen angeben."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        script_file_dialog_answers({path(c.typed)});
        Definieren1Click(*window);
        take_file_dialog_requests();
        EXPECT_EQ(take_shown_messages(), std::vector<std::string>{c.said});
    }
    EXPECT_TRUE(QDir(to_qstring(path("Sym.ZKS"))).isEmpty());
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden).size(), 0);
}

// The DXF converter itself, given a folder: its error number and what it means.
TEST_F(SaveFileNames, TheDxfExportIntoAFolderSaysItIsAFolder) {
    ASSERT_TRUE(QDir(folder.path()).mkpath("plan.DXF"));
    EXPECT_FALSE(export_dxf_file(path("plan.DXF")));
    EXPECT_EQ(take_shown_messages(),
              std::vector<std::string>{"DXF-Export-Error 3\r\"" + path("plan.DXF") +
                                       "\" ist ein Ordner. Bitte einen Dateinamen angeben."});
    EXPECT_TRUE(QDir(to_qstring(path("plan.DXF"))).isEmpty());
}

// Every name the file system takes is written on every route, also over a
// file of that name and at its limit of 255 bytes (a scratch file named
// after it would be longer); a name one byte beyond, and a folder that is
// not there, are refused with their cause after the route's own sentence.
TEST_F(SaveFileNames, EveryNameTheFileSystemTakesIsWrittenAndARefusalNamesItsCause) {
    ASSERT_NE(Makroeditor, nullptr);
    struct Route {
        std::string label;
        std::function<void(const std::string& typed)> save;
        std::string suffix;
        // The message, "%p" standing for the path and "%c" for the cause.
        std::string said;
    };
    const std::string save = "Fehler beim Speichern aufgetreten!\r\n\r\n%c\r\n\r\nEs wurde keine Datei angelegt.";
    const std::vector<std::string> sentences = {
        save,
        "DXF-Export-Error 3\r%c",
        "Die Datei kann nicht geschrieben werden.\r%p\r%c",
        "Die Datei kann nicht geschrieben werden.\r%p\r%c",
        "DXF-Export-Error 3\r%c",
        "DXF-Export-Error 3\r%c",
        save,
        save,
        "Die Datei kann nicht geschrieben werden.\r%p\r%c",
        "Die Datei kann nicht geschrieben werden.\r%p\r%c",
        "Die Stückliste kann nicht gespeichert werden.\r%p\r%c",
        "Die Datei \"%p\" konnte nicht gespeichert werden.\r%c",
        "Die Datei \"%p\" konnte nicht gespeichert werden.\r%c",
        "Die Farbpalette konnte nicht gespeichert werden.\r%c",
        "Die Datei %p konnte nicht gespeichert werden.\r%c",
        "Die Datei konnte nicht gespeichert werden: %p\r%c",
    };
    std::vector<Route> routes;
    const std::vector<Command> dialogs = commands();
    ASSERT_EQ(dialogs.size(), sentences.size());
    for (size_t k = 0; k < dialogs.size(); ++k) {
        const Command& c = dialogs[k];
        routes.push_back({c.label, [this, c](const std::string& typed) { run(c, typed); }, c.suffix, sentences[k]});
    }
    routes.push_back({"Zeichnung speichern",
                      [this](const std::string& typed) {
                          window->drawing_file_name = path(typed);
                          window->save_command_enabled = true;
                          window->action("Sichern1")->trigger();
                      },
                      "ZKZ", save});
    routes.push_back({"Symbol speichern",
                      [this](const std::string& typed) {
                          select_all();
                          compute_selection_extents();
                          script_file_dialog_answers({path(typed)});
                          Definieren1Click(*window);
                          ASSERT_EQ(take_file_dialog_requests().size(), 1u);
                      },
                      "ZKS", "Das Symbol kann nicht gespeichert werden.\r%p\r%c"});

    const auto umlauts = [](int n) { return from_qstring(QString(n, QChar(0xE4))); };
    const std::string missing = from_qstring(folder.path()) + "/fehlt";
    QStringList written;
    for (const Route& r : routes) {
        SCOPED_TRACE(r.label);
        const std::string dot_suffix = "." + r.suffix;
        // 251 and 255 bytes, the second over a file of that name.
        for (const std::string& typed : {umlauts(123) + "a" + dot_suffix, umlauts(125) + "a" + dot_suffix}) {
            SCOPED_TRACE(typed.size());
            const bool over = typed.size() == 255;
            if (over) put(typed);
            r.save(typed);
            EXPECT_EQ(take_shown_messages(), std::vector<std::string>{});
            const std::string bytes = this->bytes(typed);
            EXPECT_FALSE(bytes.empty());
            EXPECT_TRUE(bytes != placeholder);
            written << to_qstring(typed);
        }
        // One byte beyond the limit, and a name in a folder that is not there.
        const std::string beyond = umlauts(126) + dot_suffix;
        ASSERT_EQ(beyond.size(), 256u);
        const struct {
            std::string typed, cause;
        } refused[] = {
            {beyond, "Dieser Name ist zu lang für das Dateisystem:\r" + beyond},
            {"fehlt/plan" + dot_suffix, "Der Ordner \"" + missing + "\" existiert nicht."},
        };
        for (const auto& c : refused) {
            SCOPED_TRACE(c.typed);
            r.save(c.typed);
            std::string said = r.said;
            said.replace(said.find("%c"), 2, c.cause);
            if (const size_t at = said.find("%p"); at != std::string::npos) said.replace(at, 2, path(c.typed));
            EXPECT_EQ(take_shown_messages(), std::vector<std::string>{said});
            EXPECT_FALSE(QFileInfo::exists(to_qstring(path(c.typed))));
        }
        EXPECT_EQ(state.ops.operation_busy, 0);
    }
    EXPECT_FALSE(QFileInfo::exists(to_qstring(missing)));
    // Nothing beside the files written: no scratch file stayed (the saves
    // over a drawing keep its backup copy).
    QStringList files = QDir(folder.path()).entryList(QDir::Files | QDir::Hidden);
    files.removeIf([](const QString& f) { return f.endsWith(".BAK"); });
    files.sort();
    written.removeDuplicates();
    written.sort();
    EXPECT_EQ(files, written);
}

// The picture export's next dialog starts with the last name less its
// suffix only: the kept ending and a dot in a folder stay.
TEST_F(SaveFileNames, TheNextPictureExportProposesTheLastNameWithoutItsSuffix) {
    ASSERT_TRUE(QDir(folder.path()).mkpath("v1.2"));
    picture_export.width = 160;
    picture_export.height = 120;
    script_file_dialog_choices({{path("v1.2/Bild.neu"), 1}});
    EXPECT_TRUE(export_picture_file(PictureEncoding{}));
    EXPECT_TRUE(QFile::exists(to_qstring(path("v1.2/Bild.neu.BMP"))));
    script_file_dialog_choices({});
    EXPECT_FALSE(export_picture_file(PictureEncoding{}));  // the dialog cancelled
    const std::vector<FileDialogRequest> asked = take_file_dialog_requests();
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_EQ(asked[1].start_name, path("v1.2/Bild.neu"));
    EXPECT_TRUE(take_shown_messages().empty());
}

TEST(SaveFileNameRule, TheFiltersSuffixGoesAfterATypedEnding) {
    const char* const two = "Quelltext (*.PSQ *.psq);;Makro (*.MAK *.mak)";
    const struct {
        const char* path;
        const char* filter;
        int index;
        const char* written;
    } cases[] = {
        {"/p/Haus.neu", "Autocad (*.DXF *.dxf)", 1, "/p/Haus.neu.DXF"},
        {"/p/Haus.dxf", "Autocad (*.DXF *.dxf)", 1, "/p/Haus.dxf"},
        {"/p/Plan 1.5", "Autocad (*.DXF *.dxf)", 1, "/p/Plan 1.5.DXF"},
        {"/p/Logo.v2", "Windows-Metafile (*.WMF *.wmf)", 1, "/p/Logo.v2.WMF"},
        {"/p/Haus.", "Zelkora Zeichnung (*.ZKZ)", 1, "/p/Haus.ZKZ"},
        {"/p/Haus.zkz", "Zelkora Zeichnung (*.ZKZ)", 1, "/p/Haus.zkz"},
        {"/p/Haus.ZEI", "Zelkora Zeichnung (*.ZKZ)", 1, "/p/Haus.ZEI.ZKZ"},
        {"/v1.2/plan", "Zelkora Zeichnung (*.ZKZ)", 1, "/v1.2/plan.ZKZ"},
        {"/p/.plan", "Zelkora Zeichnung (*.ZKZ)", 1, "/p/.plan.ZKZ"},
        {"/p/x.mak", two, 1, "/p/x.mak"},  // the other format of the same dialog: its own ending
        {"/p/x.txt", two, 2, "/p/x.txt.MAK"},
        {"/p/x.txt", "Alle Dateien (*)", 1, "/p/x.txt"},
    };
    for (const auto& c : cases) EXPECT_EQ(with_chosen_suffix(c.path, c.filter, c.index), c.written) << c.path;
    EXPECT_EQ(with_added_suffix("/p/Bau.alt", "QRX"), "/p/Bau.alt.QRX");
    EXPECT_EQ(with_added_suffix("/p/Bau.qrx", "QRX"), "/p/Bau.qrx");
}

}  // namespace
}  // namespace zk
