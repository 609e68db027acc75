#pragma once
// The windows a macro run talks through: the input window `TDateneingabe`
// (INPUT and the naming of the macro menus) and the run-time dialog
// "Makrodialog" that BEGINDIALOG ... ENDDIALOG describe; and the opening of a
// dialog's help file, which asks the user first and takes only documents
// inside the macro folder.
//
//   TDateneingabe, Dateneingabe, ask_text     the input window and its one instance
//   register_input_window                      made with the windows of the start-up
//   TMakrodialog, run_macro_dialog             a described dialog, shown modally
//   open_macro_help_file                       the help button's file, after confirmation

#include <string>
#include <vector>

#include <QDialog>

#include "mainwindow/dialog_binding.h"
#include "macro/macro_interpreter.h"

class QLabel;
class QLineEdit;
class QPushButton;

namespace zk {

class TDateneingabe : public QDialog {
public:
    explicit TDateneingabe(QWidget* parent = nullptr);

    QLabel* Frage = nullptr;
    QLineEdit* Antwort = nullptr;
    QPushButton* OK = nullptr;  // "&OK"
    // The answer in the field: shown with the window, read back when it closes.
    std::string answer;

protected:
    void showEvent(QShowEvent* event) override;

private:
    DialogBinding binding_{this};
};

extern TDateneingabe* Dateneingabe;

// Sets the caption and the question, empties the answer, shows the window
// modally and returns the answer (also when the window was closed otherwise).
std::string ask_text(const std::string& caption, const std::string& question);
// The same; true when "&OK" closed the window, false for Esc or its close box.
bool ask_text(const std::string& caption, const std::string& question, std::string& answer);

void register_input_window();

// The dialog "Makrodialog" as BEGINDIALOG ... ENDDIALOG describe it: its
// fields start as described and are copied out by the closing button.
class TMakrodialog : public QDialog {
public:
    TMakrodialog(const MacroDialog& dialog, QWidget* parent = nullptr);
    // What the closing button took; button 0 when the dialog was closed otherwise.
    MacroDialogResult result;

private:
    void collect(int button);

    int radio_ = -1;  // the checked radio button, -1 for none
    std::vector<std::string> edits_;
    std::vector<float> spins_;
    std::vector<uint8_t> checks_;
    std::vector<int> combos_;  // 0-based, -1 for none
    DialogBinding binding_{this};
};

// Builds the dialog and shows it modally; what its closing button set.
MacroDialogResult run_macro_dialog(const MacroDialog& dialog, QWidget* parent);

// The file of the help button, in the macro folder. Only a document (a page,
// a text, a PDF or a picture) inside the macro folder is offered, and only
// opened when the user agrees; anything else is refused with a message.
void open_macro_help_file(const std::string& name);

}  // namespace zk
