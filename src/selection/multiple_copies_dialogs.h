#pragma once
// The dialogs of "&Mehrfachkopie" and the commands that run after them:
// "&Linear..." (a row of copies), "&Matrix..." (a grid), "&Radial..." and
// "R&otation..." (copies round a centre, one dialog). The typed offsets are
// in the shown unit at the current layer's scale; the dialogs convert them
// into drawing units with that one scale on show, on leaving a field and on
// "&OK". The fields show the remembered values (multiple_copies_state) and
// "&OK" keeps what the user typed for the next showing.
//
//   MultipleCopies                          the four commands
//   MultipleCopiesState, multiple_copies_state   the dialogs' results and remembered fields
//   TLineardialog, Tmatrixdialog, Tzirkulardialog
//   run_multiple_copies                     the menu command: dialog, copies in one undo step, redraw

#include <cstdint>

#include <QDialog>

#include "mainwindow/dialog_binding.h"

class QButtonGroup;
class QCheckBox;
class QLabel;
class QPushButton;
class QRadioButton;

namespace zk {

class TFSpinEdit;

enum class MultipleCopies : uint8_t { linear, matrix, radial, rotation };

struct MultipleCopiesState {
    int32_t linear_count = 0;
    double linear_dx = 0, linear_dy = 0;  // drawing units, dy down
    int32_t matrix_nx = 0, matrix_ny = 0;
    double matrix_dx = 0, matrix_dy = 0;
    int32_t radial_count = 0;
    float radial_angle = 0;
    // Remembered fields.
    double linear_fields[3] = {1, 1, 1};
    double matrix_fields[4] = {1, 2, 3, 4};
    int32_t radial_field_count = 3;
    double radial_field_angle = 90;
    bool radial_full_circle = true;
    int radial_centre_item = 1;  // 0 selection centre, 1 reference point, 2 user origin
};
extern MultipleCopiesState multiple_copies_state;

// The layer scale S: the current layer's, or the drawing's when that is 0.
double multiple_copies_layer_scale();

class TLineardialog : public QDialog {
public:
    explicit TLineardialog(QWidget* parent = nullptr);
    TFSpinEdit *edit1, *edit2, *edit3;
    QLabel *Label4, *Label5;
    QPushButton *BitBtn1, *BitBtn2, *BitBtn3;
    void BitBtn1Click();

private:
    DialogBinding binding_{this};
};

class Tmatrixdialog : public QDialog {
public:
    explicit Tmatrixdialog(QWidget* parent = nullptr);
    TFSpinEdit *edit1, *edit2, *edit3, *edit4;
    QLabel *Label5, *Label6;
    QPushButton *BitBtn1, *BitBtn2, *BitBtn3;
    void BitBtn1Click();

private:
    DialogBinding binding_{this};
};

class Tzirkulardialog : public QDialog {
public:
    explicit Tzirkulardialog(QWidget* parent = nullptr);
    TFSpinEdit *edit1, *edit2;
    QCheckBox* CheckBox1;
    QRadioButton* items[3];
    QButtonGroup* RadioGroup1;
    QPushButton *BitBtn1, *BitBtn2, *BitBtn3;
    void BitBtn1Click();

private:
    DialogBinding binding_{this};
};

void run_multiple_copies(MultipleCopies kind);
// Makes the three dialogs known to the form factory.
void register_multiple_copies_dialogs();

}  // namespace zk
