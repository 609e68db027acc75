#pragma once
// The windows a macro run talks through: the input window `TDateneingabe`
// (INPUT and the naming of the macro menus) and the run-time dialog
// "Makrodialog" that BEGINDIALOG ... ENDDIALOG describe; and the opening of a
// dialog's help file, which asks the user first and takes only documents
// inside the macro folder.
//
//   TDateneingabe, Dateneingabe, ask_text     the input window and its one instance
//   register_input_window                      made with the windows of the start-up
//   run_macro_dialog                           shows a described dialog modally
//   open_macro_help_file                       the help button's file, after confirmation

#include <string>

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

void register_input_window();

// The dialog "Makrodialog": built from the description, shown modally; what
// its closing button set, button 0 when it was closed otherwise.
MacroDialogResult run_macro_dialog(const MacroDialog& dialog, QWidget* parent);

// The file of the help button, in the macro folder. Only a document (a page,
// a text, a PDF or a picture) inside the macro folder is offered, and only
// opened when the user agrees; anything else is refused with a message.
void open_macro_help_file(const std::string& name);

}  // namespace zk
