#pragma once
// The macro editor `TMakroeditor` ("Makroeditor"): the source with its
// colouring, the files, the keyword list with its help, the debug view of
// stack, variables and program list, and the button that runs the macro.
//
//   MacroHighlighter                the colouring of the source, line by line
//   TMakroeditor, Makroeditor       the window and its one instance
//   register_macro_editor           made with the windows of the start-up
//   MacroEditorState, macro_editor  the file run from a macro menu and the editor's own list

#include <string>

#include <QPointer>
#include <QStringList>
#include <QSyntaxHighlighter>
#include <QWidget>

#include "macro/macro_language.h"

class QCheckBox;
class QLabel;
class QListWidget;
class QMenu;
class QPlainTextEdit;
class QTableWidget;
class QTimer;
class QToolButton;

namespace zk {

class MacroHighlighter : public QSyntaxHighlighter {
public:
    using QSyntaxHighlighter::QSyntaxHighlighter;

protected:
    void highlightBlock(const QString& text) override;
};

class TMakroeditor : public QWidget {
public:
    explicit TMakroeditor(QWidget* parent = nullptr);

    // ---- controls
    QToolButton* NeuButton = nullptr;           // "Neu"
    QToolButton* OeffnenButton = nullptr;       // "Öffnen"
    QToolButton* SpeichernButton = nullptr;     // "Speichern"
    QToolButton* AusschneidenButton = nullptr;  // "Ausschneiden"
    QToolButton* KopierenButton = nullptr;      // "Kopieren"
    QToolButton* EinfuegenButton = nullptr;     // "Einfügen"
    QToolButton* Button1 = nullptr;             // "Makro ausführen"
    QCheckBox* CheckBox2 = nullptr;             // "Quelltextprüfung"
    QCheckBox* CheckBox1 = nullptr;             // "Debugmodus"
    QPlainTextEdit* Quelltext = nullptr;
    // The source's popup: the main window's Quelltextmenu, rows of the menu
    // table ("&Ausschneiden", "&Kopieren", "&Einfügen"); none without a window.
    QMenu* Kontextmenu() const;
    QListWidget* Memo1 = nullptr;               // the keywords
    QToolButton* HilfeButton = nullptr;         // "&Hilfe"
    QWidget* Panel4 = nullptr;                  // the debug panel
    QTableWidget* Stack = nullptr;
    QTableWidget* Variablen = nullptr;
    QListWidget* Programm = nullptr;
    QLabel* Label10 = nullptr;                  // "Laufzeit"
    QLabel* Statuspanel = nullptr;
    QTimer* Timer1 = nullptr;                   // the status line 500 ms after the last edit
    MacroHighlighter* highlighter = nullptr;

    // ---- handlers
    void NeuClick();
    void OeffnenClick();
    void SpeichernClick();
    void CheckBox1Click();  // "Debugmodus"
    void CheckBox2Click();  // "Quelltextprüfung"
    void HilfeClick();      // help on the selected keyword
    // "Makro ausführen" (own_button) or a macro menu entry, which names the
    // macro folder to go back to when the run ends: starts a run.
    void Button1Click(bool own_button, const std::string* restore_folder = nullptr);
    void update_edit_buttons();

    // The program list shown in "Programm", and the debug grids of the last run.
    void show_program(const MacroProgram& program);
    void show_debug_grids();
    // The source compiled into the program list, as a run or a ".MAK" save does.
    MacroProgram compile();

    std::string open_file_name;  // the open dialog's file name

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void status_line();
    void colour_all();
    void run_ended();
    void hide_for_run();
    bool hidden_for_run_ = false;
};

extern TMakroeditor* Makroeditor;

void register_macro_editor();

struct MacroEditorState {
    std::string macro_file_to_run;  // set while a macro menu entry runs
    QStringList Programmbackup;     // the editor's own program list meanwhile
};
extern MacroEditorState macro_editor;

}  // namespace zk
