#pragma once
// The small modal dialog in which a tool asks for one number. The caller
// sets the caption, the fields (prompt, unit and, when wanted, the starting
// text) and the bounds, shows it modally and reads number_input_value: 0
// means cancelled (or 0 entered). Closing the window by its close box
// cancels as "A&bbrechen" does.
//
//   NumberInputState, number_input          number_input_value, number_input_min, number_input_max
//   NumberInputFields                       what the dialog's controls show
//   TEingabefenster, Eingabefenster         the dialog and its one instance
//   register_number_input_dialog            makes it one of the windows created at start-up

#include <string>

#include <QDialog>

#include "mainwindow/dialog_binding.h"

class QLabel;
class QPushButton;

namespace zk {

class TFSpinEdit;

struct NumberInputState {
    double number_input_value = 0;
    double number_input_min = 0, number_input_max = 0;
};
extern NumberInputState number_input;

struct NumberInputFields {
    std::string prompt;  // Label1
    std::string unit;    // Label2
    std::string text;    // edit1: the starting text; after "&OK" the checked number
};

class TEingabefenster : public QDialog {
public:
    explicit TEingabefenster(QWidget* parent = nullptr);

    QLabel* Label1 = nullptr;
    TFSpinEdit* edit1 = nullptr;  // step 0.5, 3 decimals
    QLabel* Label2 = nullptr;
    QPushButton* Button1 = nullptr;  // "&OK"
    QPushButton* BitBtn2 = nullptr;  // "A&bbrechen"
    // The bounds the field shows (its spin range), the caller's bounds rounded.
    double edit1_min = 0, edit1_max = 0;
    // Copied into the controls when the dialog shows, out on "&OK".
    NumberInputFields fields;

    void FormShow();
    void Button1Click();
    void BitBtn2Click();

    // Shows the dialog modally; number_input_value afterwards.
    double run();

protected:
    void showEvent(QShowEvent* event) override;
    void done(int result) override;
    void closeEvent(QCloseEvent* event) override;

private:
    DialogBinding binding_{this};
};

extern TEingabefenster* Eingabefenster;

void register_number_input_dialog();

}  // namespace zk
